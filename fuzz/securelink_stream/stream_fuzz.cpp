// Runs the stream's readers over the input: the first byte picks the order of the readers, the
// rest is the stream. The same bytes are then read back as a stream file (from a memory file).
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <pkicore/asn1base.h>
#include <pkicore/x509.h>

#include <pkiapi/dbrecords.h>

#include "securelink/castream.h"
#include "securelink/descriptorlist.h"
#include "securelink/objectinfo.h"
#include "securelink/objlist.h"

namespace {

// Feeds arbitrary bytes to the stream's parsing methods and discards what they return, so only a
// crash or a sanitizer report counts as a result. The entry point fills one stream and passes it
// to runReader up to 14 times; the readers share its position and settings, so each starts where
// the one before it stopped. readAsFile then takes the path through a file, with a fresh stream
// and one fixed reader.
constexpr int kReaders = 14;

// Expects 0 to 13: cases 0 to 12 are explicit and 13 falls to default, so a new case needs
// kReaders raised with it.
void runReader(TCCAStream& stream, int reader) {
    switch (reader) {
        case 0: {
            char text[17];
            stream.read_c_str(text, sizeof text);
            break;
        }
        case 1: {
            std::uint8_t buffer[33];
            unsigned capacity = sizeof buffer;
            stream.readBuffer(buffer, capacity);
            break;
        }
        case 2: {
            TCString text;
            stream.readString(text);
            break;
        }
        case 3: {
            TCStringList list;
            stream.readStringList(list);
            break;
        }
        case 4: {
            TLyX509Base* object = nullptr;
            // The object belongs to the caller only after kResultOk, so it is deleted here on that
            // path alone.
            if (stream.readX509Obj(object) == kResultOk) {
                delete object;
            }
            break;
        }
        case 5: {
            TLyX509 certificate;
            stream.readX509Object(&certificate);
            break;
        }
        case 6: {
            TLyX509BaseList list;
            stream.readX509ObjList(list);
            break;
        }
        case 7: {
            TLyXDBDescriptor descriptor;
            stream.readLyXDBDescriptor(descriptor);
            break;
        }
        case 8: {
            TLyXDBFilter filter;
            stream.readLyXDBFilter(filter);
            break;
        }
        case 9: {
            TLyXDBDescriptorList list;
            stream.readLyXDBList(list);
            break;
        }
        case 10: {
            TLyXObjList list(2);
            stream.readLyXDBList(list);
            break;
        }
        case 11: {
            TLyXObjectNtfList list;
            stream.readObjectInfoList(list);
            break;
        }
        case 12: {
            // The ignored-field masks change which fields the records take.
            std::uint64_t ignored = 0;
            stream.readRaw(&ignored, sizeof ignored);
            // The mask stays set on the stream for later readers: a first byte of 12 runs this
            // case before all others, while 0 leaves only reader 13 after it.
            stream.setIgnoredDBFields(ignored);
            break;
        }
        default: {
            std::uint32_t value = 0;
            stream.readUInt32(value);
            break;
        }
    }
}

void readAsFile(const std::uint8_t* data, std::size_t size) {
    const int fd = memfd_create("securelink-stream", MFD_CLOEXEC);
    if (fd < 0) {
        return;
    }
    if (write(fd, data, size) == static_cast<ssize_t>(size)) {
        // A memfd has no directory entry, so its /proc link supplies the path; opening it starts
        // at offset 0 despite the write, and fd must stay open until then.
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        TCCAStream stream;
        if (stream.readFromFile(path.c_str()) == kResultOk) {
            runReader(stream, 10);
        }
    }
    close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Without a first byte, data[0] would be out of bounds and size - 1 would wrap.
    if (size < 1) {
        return 0;
    }
    TCCAStream stream;
    stream.writeRaw(data + 1, size - 1);
    stream.seek(0);
    const int first = data[0] % kReaders;
    // Wraps round so that no reader runs twice: 26 % 14 = 12 gives 12, 13, 0 and on to 11, unless
    // the bytes run out.
    for (int step = 0; step < kReaders && stream.remaining() > 0; ++step) {
        runReader(stream, (first + step) % kReaders);
    }
    readAsFile(data, size);
    return 0;
}
