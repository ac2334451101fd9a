// Reads the input as a zone-marked time text; an accepted text must give a valid calendar time
// that survives being written in every zone-marked form and read back.
#include "fuzzcheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "baselib/timeutil.h"

using pkifuzz::require;

// Kyiv's rules written out (no zone database needed), so local texts cross summer time and
// findings reproduce on any machine.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TZ", "EET-2EEST,M3.5.0/3,M10.5.0/4", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TCWinSysTime time;
    if (!TCWinSysTime::fromTextDateTimeZ(text, time)) {
        return 0;
    }
    require(time.isValid());
    for (const bool utc : {true, false}) {
        TCWinSysTime again;
        require(TCWinSysTime::fromTextDateTimeZ(time.toTextDateTimeZ(utc, true), again) &&
                again == time);
    }
    return 0;
}
