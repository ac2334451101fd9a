// Result codes of the configuration, macro, profile, identifier, key-agreement, cipher and
// signature-record parts of the PKI core library: facility 0x800000, conditions 0x0180..0x01FF
// (the block lyxcodes.h keeps for them). Codes shared with the rest of the library
// (kLyXBadParameter, kLyXBufferTooSmall, kLyXBadSignature, kLyXCryptoFailure, ...) are in
// lyxcodes.h.
#pragma once

#include <baselib/result.h>

#include <string>

// XML files and macros.
constexpr TResult kLyXXmlFileMissing =
    0xC0800180u;  // the XML file does not exist or cannot be read
constexpr TResult kLyXXmlNotWellFormed = 0xC0800181u;  // the file is not well-formed XML
constexpr TResult kLyXXmlWrongRoot = 0xC0800182u;  // the document element is not the one expected
constexpr TResult kLyXUnknownMacro = 0xC0800183u;  // a "$NAME$" names no registered macro
constexpr TResult kLyXMacroLoop = 0xC0800184u;     // macros expand into each other without end
constexpr TResult kLyXBadMacroName = 0xC0800185u;  // an empty name or one holding '$'

// Profiles and object identifiers.
constexpr TResult kLyXNoProfileSection = 0xC0800188u;  // the configuration has no "core\profiles"
constexpr TResult kLyXBadProfile = 0xC0800189u;        // a profile entry without a valid number
constexpr TResult kLyXBadObjectId = 0xC080018Au;  // an identifier's OID or names are not accepted

// Key agreement, random numbers, the session cipher.
constexpr TResult kLyXUnknownAlgorithm = 0xC0800190u;  // no cipher of that algorithm number
constexpr TResult kLyXUnknownCurve = 0xC0800191u;      // no named curve for that parameter number
constexpr TResult kLyXNotInitialized = 0xC0800192u;    // the object has no key yet
constexpr TResult kLyXNotWholeBlocks =
    0xC0800193u;  // the data is not a whole number of 8-byte blocks
constexpr TResult kLyXCipherFailure = 0xC0800194u;   // the cipher library refused the operation
constexpr TResult kLyXRandomFailure = 0xC0800195u;   // no random bytes could be had
constexpr TResult kLyXPeerKeyTooLong = 0xC0800196u;  // a peer's public key longer than 256 bytes
constexpr TResult kLyXBadPeerKey =
    0xC0800197u;  // a peer's public key that is no valid point of the curve
constexpr TResult kLyXKeyDerivation =
    0xC0800198u;  // the shared secret or work key could not be derived

// Signature records.
constexpr TResult kLyXBadSignRecord = 0xC08001A0u;  // a signature record that does not decode
constexpr TResult kLyXSignAlgorithm =
    0xC08001A1u;  // a signature record of an algorithm we do not accept
constexpr TResult kLyXSignKeyIdMismatch =
    0xC08001A2u;  // the record names another signer than the certificate

// Translated text of one of the codes above; empty for any other code. The facility's text
// function asks here for this block.
std::string pkicoreCfgCodeText(TResult code);
