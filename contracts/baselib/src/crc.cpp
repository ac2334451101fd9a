#include "baselib/crc.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// zlib's CRC-32 over any length.
uLong zlibCrc32(uLong crc, const Bytef* bytes, std::size_t length) {
    // zlib takes the length as uInt; feed larger buffers in pieces.
    while (length > 0) {
        const auto piece =
            static_cast<uInt>(std::min<std::size_t>(length, std::numeric_limits<uInt>::max()));
        crc = crc32(crc, bytes, piece);
        bytes += piece;
        length -= piece;
    }
    return crc;
}

#if defined(__x86_64__)
// The frames of a connection are checked on both ends, so the CRC runs on every byte twice:
// carry-less multiplication folds 64 bytes a step (the method of Intel's "Fast CRC Computation
// for Generic Polynomials Using PCLMULQDQ"), or 128 bytes a step in 256-bit registers where the
// CPU has VPCLMULQDQ, with the same values as zlib.
constexpr std::size_t kFoldMinimum = 64;
constexpr std::size_t kWideFoldMinimum = 128;

bool haveCarrylessMultiply() {
    static const bool supported =
        __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return supported;
}

bool haveWideCarrylessMultiply() {
    static const bool supported = haveCarrylessMultiply() && __builtin_cpu_supports("vpclmulqdq") &&
                                  __builtin_cpu_supports("avx2");
    return supported;
}

// x^(4*128+64) mod P, x^(4*128) mod P: folds a 128-bit lane over the next 64 bytes.
alignas(16) constexpr std::uint64_t kFold512[] = {0x0154442bd4, 0x01c6e41596};

__attribute__((target("pclmul,sse4.1"))) inline __m128i load(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// x times the folding constants, added to the next block.
__attribute__((target("pclmul,sse4.1"))) inline __m128i fold(__m128i x, __m128i k, __m128i next) {
    const __m128i low = _mm_clmulepi64_si128(x, k, 0x00);
    const __m128i high = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

// Folds the 64 bytes held in x1..x4 over the rest of the buffer (length a multiple of 16) and
// reduces them to the inverted CRC.
__attribute__((target("pclmul,sse4.1"))) std::uint32_t foldLanes(__m128i x1, __m128i x2, __m128i x3,
                                                                 __m128i x4,
                                                                 const unsigned char* buf,
                                                                 std::size_t length) {
    // x^(128+64), x^128; x^64; the Barrett constants.
    alignas(16) static const std::uint64_t k3k4[] = {0x01751997d0, 0x00ccaa009e};
    alignas(16) static const std::uint64_t k5k0[] = {0x0163cd6124, 0x0000000000};
    alignas(16) static const std::uint64_t poly[] = {0x01db710641, 0x01f7011641};

    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold512));
    while (length >= 64) {
        x1 = fold(x1, k, load(buf));
        x2 = fold(x2, k, load(buf + 16));
        x3 = fold(x3, k, load(buf + 32));
        x4 = fold(x4, k, load(buf + 48));
        buf += 64;
        length -= 64;
    }
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(k3k4));
    x1 = fold(x1, k, x2);
    x1 = fold(x1, k, x3);
    x1 = fold(x1, k, x4);
    while (length >= 16) {
        x1 = fold(x1, k, load(buf));
        buf += 16;
        length -= 16;
    }

    // 128 bits to 64, then Barrett reduction to 32.
    const __m128i mask32 = _mm_setr_epi32(~0, 0, ~0, 0);
    __m128i x = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k, 0x10));
    k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k5k0));
    x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, mask32), k, 0x00),
                      _mm_srli_si128(x, 4));
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(poly));
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, mask32), k, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), k, 0x00);
    return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(x, t), 1));
}

// length >= 64 and a multiple of 16; crc is the inverted running value.
__attribute__((target("pclmul,sse4.1"))) std::uint32_t foldCrc32(const unsigned char* buf,
                                                                 std::size_t length,
                                                                 std::uint32_t crc) {
    const __m128i x1 = _mm_xor_si128(load(buf), _mm_cvtsi32_si128(static_cast<int>(crc)));
    return foldLanes(x1, load(buf + 16), load(buf + 32), load(buf + 48), buf + 64, length - 64);
}

#define PKI_WIDE_FOLD_TARGET __attribute__((target("vpclmulqdq,avx2,pclmul,sse4.1")))

PKI_WIDE_FOLD_TARGET inline __m256i wideLoad(const unsigned char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Both 128-bit lanes of x times the folding constants, added to the next 32 bytes.
PKI_WIDE_FOLD_TARGET inline __m256i wideFold(__m256i x, __m256i k, __m256i next) {
    const __m256i low = _mm256_clmulepi64_epi128(x, k, 0x00);
    const __m256i high = _mm256_clmulepi64_epi128(x, k, 0x11);
    return _mm256_xor_si256(_mm256_xor_si256(high, low), next);
}

// length >= 128 and a multiple of 16; crc is the inverted running value. Eight 128-bit lanes
// fold 128 bytes a step, then pair up into the four lanes of the 64-byte fold.
PKI_WIDE_FOLD_TARGET std::uint32_t wideFoldCrc32(const unsigned char* buf, std::size_t length,
                                                 std::uint32_t crc) {
    // x^(8*128+64) mod P, x^(8*128) mod P.
    alignas(16) static const std::uint64_t kFold1024[] = {0x01e88ef372, 0x014a7fe880};

    __m256i y1 = _mm256_xor_si256(wideLoad(buf),
                                  _mm256_setr_epi32(static_cast<int>(crc), 0, 0, 0, 0, 0, 0, 0));
    __m256i y2 = wideLoad(buf + 32);
    __m256i y3 = wideLoad(buf + 64);
    __m256i y4 = wideLoad(buf + 96);
    buf += 128;
    length -= 128;
    __m256i k =
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(kFold1024)));
    while (length >= 128) {
        y1 = wideFold(y1, k, wideLoad(buf));
        y2 = wideFold(y2, k, wideLoad(buf + 32));
        y3 = wideFold(y3, k, wideLoad(buf + 64));
        y4 = wideFold(y4, k, wideLoad(buf + 96));
        buf += 128;
        length -= 128;
    }
    k = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(kFold512)));
    y3 = wideFold(y1, k, y3);
    y4 = wideFold(y2, k, y4);
    return foldLanes(_mm256_castsi256_si128(y3), _mm256_extracti128_si256(y3, 1),
                     _mm256_castsi256_si128(y4), _mm256_extracti128_si256(y4, 1), buf, length);
}
#undef PKI_WIDE_FOLD_TARGET
#endif

constexpr std::uint32_t kCastagnoliReflected = 0x82F63B78u;

constexpr std::array<std::uint32_t, 256> makeCrc32cTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1u) ? (crc >> 1) ^ kCastagnoliReflected : crc >> 1;
        }
        table[i] = crc;
    }
    return table;
}

constexpr auto kCrc32cTable = makeCrc32cTable();

}  // namespace

std::uint32_t zCrc32(const void* data, std::size_t length, std::uint32_t previous) {
    const auto* bytes = static_cast<const Bytef*>(data);
#if defined(__x86_64__)
    if (length >= kFoldMinimum && haveCarrylessMultiply()) {
        const std::size_t folded = length & ~std::size_t{15};
        const auto folding =
            folded >= kWideFoldMinimum && haveWideCarrylessMultiply() ? wideFoldCrc32 : foldCrc32;
        previous = ~folding(bytes, folded, ~previous);
        bytes += folded;
        length -= folded;
    }
#endif
    return static_cast<std::uint32_t>(zlibCrc32(previous, bytes, length));
}

std::uint32_t zCrc32c(const void* data, std::size_t length, std::uint32_t seed) {
    std::uint32_t crc = ~seed;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < length; ++i) {
        crc = kCrc32cTable[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
    }
    return ~crc;
}
