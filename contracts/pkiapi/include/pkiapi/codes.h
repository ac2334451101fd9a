// Result codes of the key-container library (facility 0x800000, shared with the PKI core).
//
// The shared codes (lyxcodes.h) keep their meaning here; this library's own conditions use the
// block 0x0200..0x02FF:
//   0xC0800201 kLyXWrongPassword     the password does not open the container
//   0xC0800202 kLyXNotContainer      the data are not a key container (truncated or foreign)
//   0xC0800203 kLyXNotFileContainer  the operation needs a file container
//   0xC0800204 kLyXNoMatchingRequest the certificate answers none of the stored requests
//   0xC0800205 kLyXUnknownDevice     the path names no supported device type
//   0xC0800206 kLyXTokenNoContainer  the token holds no key container objects
//   0xC0800207 kLyXNoConfirmingKey   no current key with a certificate to confirm requests
//   0xC0800208 kLyXObjectAbsent      the container holds no object of the asked kind
//   0xC0800209 kLyXKeyMismatch       a certificate does not belong to the container's key
//   0xC080020A kLyXNotInUpdate       endUpdate or cancelUpdate without beginUpdate
//   0xC080020B kLyXDeviceUnsupported the operation is not available for this device
//   0xC080020C kLyXContainerChanged  another program replaced the container file since it was
//                                    read (nothing written: load it again)
//   0xC080020D kLyXUnsupportedEncryption the file's encryption (or MAC) is of an algorithm that
//                                    cannot be used here (RC2 without OpenSSL's legacy provider)
#pragma once

#include <pkicore/lyxcodes.h>

constexpr TResult kLyXWrongPassword = 0xC0800201u;
constexpr TResult kLyXNotContainer = 0xC0800202u;
constexpr TResult kLyXNotFileContainer = 0xC0800203u;
constexpr TResult kLyXNoMatchingRequest = 0xC0800204u;
constexpr TResult kLyXUnknownDevice = 0xC0800205u;
constexpr TResult kLyXTokenNoContainer = 0xC0800206u;
constexpr TResult kLyXNoConfirmingKey = 0xC0800207u;
constexpr TResult kLyXObjectAbsent = 0xC0800208u;
constexpr TResult kLyXKeyMismatch = 0xC0800209u;
constexpr TResult kLyXNotInUpdate = 0xC080020Au;
constexpr TResult kLyXDeviceUnsupported = 0xC080020Bu;
constexpr TResult kLyXContainerChanged = 0xC080020Cu;
constexpr TResult kLyXUnsupportedEncryption = 0xC080020Du;

// The keys are not yet due (LyX_NeedChangeDefaultKeys); an early change may be made.
constexpr TResult kLyXNotDue = 0;

// Text of one of this library's own codes, translated; empty for other codes.
TCString pkiapiCodeText(TResult code);

// Registers the texts of the facility (the PKI core's and this library's) and of the token
// driver with baselib; repeated calls are harmless.
void registerPkiApiMessages();
