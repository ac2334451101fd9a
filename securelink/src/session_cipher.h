// The payload encryption of a session, shared by both ends: one running cipher per direction.
#pragma once

#include <cstdint>
#include <memory>

#include <baselib/result.h>
#include <pkicore/basekey.h>
#include <pkicore/gostcipher.h>

class TCVerdanSocketQuery;

// Both ciphers of one end, algorithm 1066 on the work key and the gamma: outgoing encrypts on
// outgoingChannel's key, incoming decrypts on the other direction's.
TResult initSessionCiphers(const TCSBaseKey& workKey, const std::uint8_t* gamma,
                           TLyXChannel outgoingChannel, std::unique_ptr<TLyXVerdan>& outgoing,
                           std::unique_ptr<TLyXVerdan>& incoming);

// The frame's padded payload through the cipher in place. Nothing for an empty payload, a
// login frame, or before the ciphers exist.
TResult transformQueryPayload(TLyXVerdan* cipher, TCVerdanSocketQuery* query);
