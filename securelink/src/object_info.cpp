// Object infos and their stream forms.
#include "securelink/objectinfo.h"

#include <pkiapi/dbrecords.h>
#include <pkicore/asn1base.h>

#include "securelink/castream.h"
#include "securelink/errors.h"

TLyXObjectInfo::TLyXObjectInfo(const TLyX509Base& object)
    : objectClass_(static_cast<std::uint16_t>(object.getClass())), id_(object.getKeyIDStr()) {}

TLyXObjectInfo::TLyXObjectInfo(const TLyXDBDescriptor& descriptor)
    : objectClass_(static_cast<std::uint16_t>(descriptor.objectClass)),
      id_(descriptor.text(lyxFldId)) {}

void TLyXObjectInfo::clear() {
    objectClass_ = lyxClassCertificate;
    id_.clear();
}

TCString TLyXObjectInfo::caption() const {
    return getLyXCaption(objectClass_, false);
}

TCString TLyXObjectInfo::gi_caption() const {
    return getLyXGI_caption(objectClass_);
}

TResult TLyXObjectInfo::strmWrite(TCCAStream& stream) const {
    return isErrorCode(stream.writeUInt16(objectClass_)) || isErrorCode(stream.writeString(id_))
               ? kSrvErrWrite
               : kResultOk;
}

TResult TLyXObjectInfo::strmRead(TCCAStream& stream) {
    return isErrorCode(stream.readUInt16(objectClass_)) || isErrorCode(stream.readString(id_))
               ? kSrvErrRead
               : kResultOk;
}

TLyXObjectNtfInfo::TLyXObjectNtfInfo(const TLyXDBDescriptor& record, std::uint16_t kind)
    : TLyXObjectInfo(record), kind_(kind), record_(kind == 2 ? &record : nullptr) {}

TResult TLyXObjectNtfInfo::strmWrite(TCCAStream& stream) const {
    const TResult result = TLyXObjectInfo::strmWrite(stream);
    return isErrorCode(result) ? result : stream.writeUInt16(kind_);
}

TResult TLyXObjectNtfInfo::strmRead(TCCAStream& stream) {
    const TResult result = TLyXObjectInfo::strmRead(stream);
    return isErrorCode(result) ? result : stream.readUInt16(kind_);
}
