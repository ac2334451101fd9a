// Result codes of the PKI core library (facility 0x800000, shared with the key-container library).
//
// Numbering of the condition (low 16 bits):
//   0x0001..0x00FF  codes shared with the key-container library (the values callers test)
//   0x0100..0x017F  certificates, requests, lists, chains, revocation lists (this file's owner)
//   0x0180..0x01FF  configuration, profiles, key agreement, cipher (reserved for those modules;
//                   they add their codes here, in that block)
#pragma once

#include <baselib/messages.h>
#include <baselib/result.h>

#include <string>

constexpr std::uint32_t kLyXFacility = 0x800000u;

// Shared with the key-container library.
constexpr TResult kLyXDueStartConfirmed = 0x80800001u;  // keys due, a start certificate confirms
constexpr TResult kLyXDueSelfConfirmed = 0x80800002u;   // keys due, the own key confirms
constexpr TResult kLyXFileRead = 0xC0800002u;           // a file could not be read
constexpr TResult kLyXFileWrite = 0xC0800003u;          // a file could not be written
constexpr TResult kLyXBufferTooSmall = 0xC0800006u;     // the caller's buffer is too small
constexpr TResult kLyXNoContainer = 0xC0800007u;        // no container, or it is empty
constexpr TResult kLyXNoDer = 0xC080000Cu;              // the object has no DER form (empty)
constexpr TResult kLyXBadDer = 0xC080000Du;             // DER truncated, garbage or of another type
constexpr TResult kLyXBadChecksum = 0xC080000Eu;        // a checksum does not match
constexpr TResult kLyXWrongClass = 0xC0800011u;    // unknown object class, or not the one expected
constexpr TResult kLyXNoKeys = 0xC0800019u;        // no keys of that purpose
constexpr TResult kLyXBadHandle = 0xC080001Du;     // a handle that designates no live object
constexpr TResult kLyXExpired = 0xC080001Fu;       // a certificate (or revocation list) has expired
constexpr TResult kLyXCancelled = 0xC0800024u;     // the user cancelled
constexpr TResult kLyXCertNotFound = 0xC080002Au;  // a wanted certificate is missing
constexpr TResult kLyXChainBroken = 0xC0800031u;   // a certificate's issuer is not in the chain
constexpr TResult kLyXBadParameter = 0xC0800032u;  // a parameter is not accepted
constexpr TResult kLyXShortWrite = 0xC0800033u;    // a stream took fewer bytes than given
constexpr TResult kLyXBadEncoding = 0xC0800049u;   // Base64 or PEM text that does not decode

// Certificates, requests, lists, chains, revocation lists.
constexpr TResult kLyXNotYetValid = 0xC0800100u;   // a certificate is not valid yet
constexpr TResult kLyXBadSignature = 0xC0800101u;  // a signature does not verify
constexpr TResult kLyXNotCA = 0xC0800102u;         // an issuer lacks the CA flag or key usage
constexpr TResult kLyXRevoked = 0xC0800103u;  // a certificate is on its issuer's revocation list
constexpr TResult kLyXCrlInvalid =
    0xC0800104u;  // a revocation list is expired, not yet valid or badly signed
constexpr TResult kLyXUntrustedRoot = 0xC0800105u;  // the chain ends in no self-signed certificate
constexpr TResult kLyXVerifyFailed = 0xC0800106u;   // path validation failed for another reason
constexpr TResult kLyXPathLength = 0xC0800107u;     // a path length constraint is exceeded
constexpr TResult kLyXKeyIdMismatch = 0xC0800108u;  // authority and subject key identifiers differ
constexpr TResult kLyXEmptyChain = 0xC0800109u;     // the chain holds no certificate
constexpr TResult kLyXCryptoFailure = 0xC080010Au;  // making a key, request or signature failed
constexpr TResult kLyXBadRequest = 0xC080010Bu;  // a request's own signature or content is invalid
constexpr TResult kLyXNotSigned = 0xC080010Cu;   // a signed object carries no signer
constexpr TResult kLyXSignerNotFound = 0xC080010Du;  // the certificate of a signer is not at hand
constexpr TResult kLyXConfirmerNotValid =
    0xC080010Eu;  // a request's confirming certificate is not valid now
constexpr TResult kLyXConfirmerUntrusted =
    0xC080010Fu;  // a request's confirming certificate does not chain to the CA of its kind
constexpr TResult kLyXHolderMismatch =
    0xC0800110u;  // a request names another holder than its confirming certificate

// Text of one of the codes above, translated; empty for codes this library does not own.
std::string pkicoreCodeText(TResult code);

// Registers the facility's text function with baselib (short name "LyX"): it gives this library's
// texts (both blocks) and, for any other code of the facility, the text of `containerTexts` (the
// key-container library's own codes; may be empty). Registering again replaces the function.
TResult LyX_RegisterFacilityTexts(TFacilityTextFunc containerTexts);
