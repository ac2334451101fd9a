// Device paths and the tokens they name.
#pragma once

#include <tokenstore/p11slot.h>

#include <baselib/result.h>
#include <baselib/types.h>

namespace pkiapi {

// The tokenstore media type of a device type code; -1 for the file type and unknown codes.
int mediaTypeOf(int deviceType);
// Finds the slot of the token a device path names. kLyXUnknownDevice for a path of no device
// type, kP11TokenNotFound when no connected token has that name.
TResult findDeviceSlot(const TCString& path, TCP11Slot& slot);

}  // namespace pkiapi
