// Reads string records from the input until one fails, writes the ones read into a new stream
// and checks that this gives back the bytes they were read from; a failed read leaves its output
// alone.
#include "fuzzcheck.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "baselib/files.h"

using pkifuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TCMemoryIOStream input(data, size);
    TCMemoryIOStream rewritten;
    const TCString untouched = "\x01untouched";
    TResult result = kResultOk;
    std::size_t start = 0;
    for (;;) {
        start = input.position();
        TCString record = untouched;
        result = readString(readMemStrmCbk, &input, record);
        if (result != kResultOk) {
            require(record == untouched);
            require(result != kErrBadFormat || input.position() == start + 4);
            break;
        }
        require(input.position() == start + 4 + record.size());
        require(writeString(writeMemStrmCbk, &rewritten, record) == kResultOk);
    }
    require(result == kErrFileRead || result == kErrBadFormat);
    require(rewritten.size() == start &&
            (start == 0 || std::memcmp(rewritten.data(), data, start) == 0));
    return 0;
}
