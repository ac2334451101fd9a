// TCCAStream: object infos and their lists.
#include "securelink/castream.h"
#include "securelink/errors.h"
#include "securelink/objectinfo.h"

// Moves object infos through the stream: a single info serialises itself, and a list is a 32-bit
// count followed by that many infos. Both list directions stop at the first error code.
TResult TCCAStream::writeLyXObjectInfo(const TLyXObjectInfo& info) {
    return info.strmWrite(*this);
}

TResult TCCAStream::readLyXObjectInfo(TLyXObjectInfo& info) {
    return info.strmRead(*this);
}

TResult TCCAStream::writeObjectInfoList(const TLyXObjectInfoList& list) {
    TResult result = writeUInt32(static_cast<std::uint32_t>(list.count()));
    for (std::size_t i = 0; i < list.count() && !isErrorCode(result); ++i) {
        result = writeLyXObjectInfo(*list.at(i));
    }
    return result;
}

// Items are appended to whatever the list already holds. An item that fails to read is dropped,
// while those read before it stay.
TResult TCCAStream::readObjectInfoList(TLyXObjectInfoList& list) {
    std::uint32_t count = 0;
    TResult result = readUInt32(count);
    for (std::uint32_t i = 0; i < count && !isErrorCode(result); ++i) {
        std::unique_ptr<TLyXObjectInfo> item = list.newItem();
        result = readLyXObjectInfo(*item);
        if (!isErrorCode(result)) {
            list.add(std::move(item));
        }
    }
    return result;
}
