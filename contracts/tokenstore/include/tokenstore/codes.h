// Result codes of the token driver (facility 0xA00000, short name "P11").
//
// Own conditions (errors, 0xC0A00001..0xC0A000FF):
//   0xC0A00001 kP11NoModulePath      no PKCS#11 module is configured for the media type
//   0xC0A00002 kP11ModuleNotLoaded   the module file could not be loaded (dlopen failed)
//   0xC0A00003 kP11NoFunctionList    the file is not a PKCS#11 module (no C_GetFunctionList)
//   0xC0A00004 kP11LibraryNotReady   the module is not loaded or already unloaded
//   0xC0A00005 kP11SlotNotFound      no such slot, or the slot holds no token
//   0xC0A00006 kP11TokenNotFound     no connected token has the given name
//   0xC0A00007 kP11NoSession         the operation needs an open session
//   0xC0A00008 kP11ObjectNotFound    no object on the token matches
//   0xC0A00009 kP11BadKeyData        a public key or a certificate could not be decoded
//   0xC0A0000A kP11CryptoFailed      a software step of a token operation failed
//   0xC0A0000B kP11EmptyPin          a PIN that must be given is empty (e.g. no start PIN set)
//   0xC0A0000C kP11BadArgument       an argument is out of range (empty label, unknown option)
//   0xC0A0000D kP11TokenNotInitialized  the token in the slot has not been initialised
//
// PKCS#11 return values: a module's CKR value rv below 0x8000 becomes 0xC0A08000 | rv (so
// CKR_PIN_INCORRECT, 0xA0, is 0xC0A080A0); vendor-defined values become kP11VendorError. The text
// of such a code names the CKR constant and says what it means.
//
// isTokenEmpty's "keys found" answer, 0x80C00001, is a warning fixed by the callers' contract; it
// lies outside this facility and carries its details in the text that isTokenEmpty returns.
#pragma once

#include <p11-kit/pkcs11.h>

#include "baselib/result.h"
#include "baselib/types.h"

constexpr std::uint32_t kP11Facility = 0xA00000;

constexpr TResult kP11NoModulePath = makeErrorCode(kP11Facility, 0x01);
constexpr TResult kP11ModuleNotLoaded = makeErrorCode(kP11Facility, 0x02);
constexpr TResult kP11NoFunctionList = makeErrorCode(kP11Facility, 0x03);
constexpr TResult kP11LibraryNotReady = makeErrorCode(kP11Facility, 0x04);
constexpr TResult kP11SlotNotFound = makeErrorCode(kP11Facility, 0x05);
constexpr TResult kP11TokenNotFound = makeErrorCode(kP11Facility, 0x06);
constexpr TResult kP11NoSession = makeErrorCode(kP11Facility, 0x07);
constexpr TResult kP11ObjectNotFound = makeErrorCode(kP11Facility, 0x08);
constexpr TResult kP11BadKeyData = makeErrorCode(kP11Facility, 0x09);
constexpr TResult kP11CryptoFailed = makeErrorCode(kP11Facility, 0x0A);
constexpr TResult kP11EmptyPin = makeErrorCode(kP11Facility, 0x0B);
constexpr TResult kP11BadArgument = makeErrorCode(kP11Facility, 0x0C);
constexpr TResult kP11TokenNotInitialized = makeErrorCode(kP11Facility, 0x0D);

constexpr std::uint32_t kP11ReturnValueBase = 0x8000;
constexpr TResult kP11VendorError = makeErrorCode(kP11Facility, 0x7FFF);

// The token holds keys (isTokenEmpty); a warning, so it still counts as success.
constexpr TResult kP11TokenHasKeys = 0x80C00001u;

// The system code of a PKCS#11 return value (CKR_OK gives 0).
TResult p11ResultCode(CK_RV rv);
// The PKCS#11 return value carried by a code, or CKR_OK when the code carries none.
CK_RV p11ReturnValueOf(TResult code);
// The name of a return value ("CKR_PIN_INCORRECT"; "CKR_0x..." for unknown values).
TCString p11ReturnValueName(CK_RV rv);

// The text of a code of this facility in the current language; "" for codes of other facilities.
TCString getTokenStoreErrorText(TResult code);

// Registers the facility's texts with baselib's message registry; repeated calls are harmless.
void registerTokenStoreMessages();
