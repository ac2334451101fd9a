// TLyXDBDescriptorList.
#include "securelink/descriptorlist.h"

#include "securelink/castream.h"
#include "serial_match.h"

TResult TLyXDBDescriptorList::read(TCCAStream& stream) {
    return stream.readLyXDBList(*this);
}

TResult TLyXDBDescriptorList::write(TCCAStream& stream) {
    return stream.writeLyXDBList(*this);
}

TLyXDBDescriptor* TLyXDBDescriptorList::byID(unsigned objectClass, const char* serial) const {
    return bySerial(objectClass, serial);
}

TLyXDBDescriptor* TLyXDBDescriptorList::bySerial(unsigned objectClass, const char* serial) const {
    for (const auto& item : *this) {
        if (item->objectClass == objectClass && hasSerial(*item, serial)) {
            return item.get();
        }
    }
    return nullptr;
}
