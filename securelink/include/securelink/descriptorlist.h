// A plain list of descriptors that it owns.
#pragma once

#include <pkiapi/dbrecords.h>

#include <baselib/result.h>
#include <baselib/types.h>

#include "securelink/securelink_export.h"

class TCCAStream;

class SECURELINK_EXPORT TLyXDBDescriptorList : public TCCollection<TLyXDBDescriptor> {
  public:
    using TCCollection<TLyXDBDescriptor>::TCCollection;

    // The descriptor-list form: the number of descriptors held (read) or written (write).
    TResult read(TCCAStream& stream);
    TResult write(TCCAStream& stream);

    // The first descriptor of that class word whose serial number is the text.
    TLyXDBDescriptor* byID(unsigned objectClass, const char* serial) const;
    TLyXDBDescriptor* bySerial(unsigned objectClass, const char* serial) const;
};
