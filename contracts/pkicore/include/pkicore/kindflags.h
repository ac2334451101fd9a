// Kind flags of a certificate or request (TLyX509Base::kindFlags), read from its contents.
//
//   bit  value      set when
//    B   1 << B     the extended key usage carries our role identifier <arc>.2.B (any B in 0..31);
//                   the named roles below are such bits, so a CA can grant them without other marks
//    0   0x1        start certificate (role <arc>.2.0): a one-time certificate that confirms the
//                   holder's first request
//    1   0x2        self-signed (subject equals issuer and the key verifies its own signature)
//   10   0x400      certification authority (basic constraints CA:TRUE)
//   11   0x800      signs revocation lists (key usage cRLSign)
//   13   0x2000     server (extended key usage serverAuth)
//   14   0x4000     client (extended key usage clientAuth)
//   15   0x8000     non-repudiation (key usage nonRepudiation / contentCommitment)
//   16   0x10000    key agreement or key transport (key usage keyAgreement or keyEncipherment)
//   17   0x20000    signature (key usage digitalSignature)
//   25   0x2000000  key-management administrator (role <arc>.2.25)
#pragma once

#include <cstdint>

constexpr std::uint32_t lyxKindStart = 0x1u;
constexpr std::uint32_t lyxKindSelfSigned = 0x2u;
constexpr std::uint32_t lyxKindCA = 0x400u;
constexpr std::uint32_t lyxKindCrlSigner = 0x800u;
constexpr std::uint32_t lyxKindServer = 0x2000u;
constexpr std::uint32_t lyxKindClient = 0x4000u;
constexpr std::uint32_t lyxKindNonRepudiation = 0x8000u;
constexpr std::uint32_t lyxKindKeyAgreement = 0x10000u;
constexpr std::uint32_t lyxKindSignature = 0x20000u;
constexpr std::uint32_t lyxKindKeyAdmin = 0x2000000u;

constexpr int lyxRoleBitStart = 0;
constexpr int lyxRoleBitKeyAdmin = 25;
