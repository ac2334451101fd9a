// GOST 28147-89, CFB-64 with CryptoPro key meshing, S-box param-Z: published vectors, the GOST
// provider of the openssl command line as a second implementation, frame splitting, directions.
#include "pkicore/gostcipher.h"
#include "pkicore/corecodes.h"
#include "pkicore/lyxcodes.h"
#include "pkicore/random.h"
#include "scratchdir.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Uses EXPECT because the fatal ASSERT macros cannot be used in a function that returns a value; a
// generator failure still fails the calling test.
Bytes randomBytes(std::size_t length) {
    Bytes bytes(length);
    EXPECT_EQ(LyX_GenRandom(bytes.data(), bytes.size()), kResultOk);
    return bytes;
}

// Runs one message through a fresh cipher, so each call starts at the beginning of the stream. The
// data is taken by value and changed in place, which leaves the caller's copy intact for
// comparison. initRaw takes the 32-byte key as it is, while init, used further down, derives a
// direction key first.
Bytes transformed(const Bytes& key, const Bytes& gamma, int direction, Bytes data) {
    TLyXG28147Verdan cipher;
    EXPECT_EQ(cipher.initRaw(key.data(), direction, gamma.data()), kResultOk);
    EXPECT_EQ(cipher.transform(data.data(), data.size()), kResultOk);
    return data;
}

// The Magma key of GOST R 34.12-2015 (RFC 8891) in GOST 28147-89 byte order: each 32-bit key
// word little-endian; blocks are the Magma blocks with their bytes reversed.
const Bytes kMagmaKey =
    pkitest::unhex("ccddeeff8899aabb4455667700112233f3f2f1f0f7f6f5f4fbfaf9f8fffefdfc");

// All values are hex in GOST 28147-89 byte order, that is, with the bytes of the published blocks
// reversed: P1 92def06b3c130a59 is written 590a133c6bf0de92.
struct PublishedVector {
    const char* source;
    const char* gamma;
    const char* plain;
    const char* cipher;
};

// The first CFB block is the encrypted gamma XORed with the plaintext. In the second vector P1 xor
// C1 is 49e910895a8336da, which must be the encryption of 1234567890abcdef. The published IV there
// goes on past the eight bytes used here, so just the first block is compared.
TEST(GostCipher, FirstCfbBlockMatchesPublishedVectors) {
    const PublishedVector vectors[] = {
        // RFC 8891 A.1 / GOST R 34.12-2015 A.2: E(fedcba9876543210) = 4ee901e5c2d8ca3d; with
        // that block as the gamma and zero plaintext the first CFB block is the encryption.
        {"RFC 8891 A.1", "1032547698badcfe", "0000000000000000", "3dcad8c2e501e94e"},
        // GOST R 34.13-2015 A.2.4 (CFB): IV 1234567890abcdef..., P1 92def06b3c130a59,
        // C1 db37e0e266903c83.
        {"GOST R 34.13-2015 A.2.4", "efcdab9078563412", "590a133c6bf0de92", "833c9066e2e037db"},
    };
    ASSERT_GT(std::size(vectors), 0u);
    for (const auto& vector : vectors) {
        SCOPED_TRACE(vector.source);
        const Bytes gamma = pkitest::unhex(vector.gamma);
        const Bytes plain = pkitest::unhex(vector.plain);
        const Bytes encrypted = transformed(kMagmaKey, gamma, kLyXEncrypt, plain);
        EXPECT_EQ(pkitest::hex(encrypted.data(), encrypted.size()), vector.cipher);
        EXPECT_EQ(transformed(kMagmaKey, gamma, kLyXDecrypt, encrypted), plain);
    }
}

// Compares the cipher with the openssl command line; the test parameter is the message length in
// bytes.
class GostCipherAgainstOpenssl : public ::testing::TestWithParam<std::size_t> {
  protected:
    // openssl enc -gost89 of the GOST provider (CFB with CryptoPro meshing), param-Z S-box.
    bool opensslGost(const Bytes& key, const Bytes& gamma, const Bytes& in, bool decrypt,
                     Bytes& out) {
        const std::string input = dir_.file("in.bin");
        const std::string output = dir_.file("out.bin");
        pkitest::writeBytes(input, in.data(), in.size());
        // The variable in front of the command sets the S-box for that one process and needs a
        // POSIX shell. Error output is dropped because the caller judges by the result alone.
        const std::string command =
            "CRYPT_PARAMS=id-tc26-gost-28147-param-Z " + pkitest::opensslCommand() +
            " enc -gost89 -provider gostprov -provider default" + (decrypt ? " -d" : "") + " -K " +
            pkitest::hex(key.data(), key.size()) + " -iv " +
            pkitest::hex(gamma.data(), gamma.size()) + " -in " + input + " -out " + output +
            " 2>/dev/null";
        // On failure out stays as it was, so the caller must check the result before using it.
        if (!pkitest::run(command)) {
            return false;
        }
        out = pkitest::readBytes(output);
        return true;
    }

    pkitest::ScratchDir dir_;
};

TEST_P(GostCipherAgainstOpenssl, SameBytesBothWays) {
    const Bytes key = randomBytes(32);
    const Bytes gamma = randomBytes(8);
    const Bytes plain = randomBytes(GetParam());
    Bytes theirs;
    // The first call doubles as a probe: if it fails, the provider is taken to be missing and the
    // test is skipped. Once it has succeeded, the later decryption call is asserted, since a
    // failure there can no longer be put down to a missing provider.
    if (!opensslGost(key, gamma, plain, false, theirs)) {
        GTEST_SKIP() << "openssl with the GOST provider (libengine-gost-openssl) is not usable";
    }
    const Bytes ours = transformed(key, gamma, kLyXEncrypt, plain);
    EXPECT_EQ(ours, theirs);

    Bytes decrypted;
    // Each side also decrypts what the other produced. This matters because in CFB the feedback is
    // the ciphertext, which is the output when encrypting but the input when decrypting.
    ASSERT_TRUE(opensslGost(key, gamma, ours, true, decrypted));
    EXPECT_EQ(decrypted, plain);
    EXPECT_EQ(transformed(key, gamma, kLyXDecrypt, theirs), plain);
}

// Below, at and past the 1024-byte meshing points.
INSTANTIATE_TEST_SUITE_P(Lengths, GostCipherAgainstOpenssl,
                         ::testing::Values(8, 1016, 1024, 1032, 2048, 4104, 8200));

TEST(GostCipher, FramesOfAnySizeGiveTheSameStream) {
    const Bytes key = randomBytes(32);
    const Bytes gamma = randomBytes(8);
    const Bytes plain = randomBytes(8 * 700);  // crosses five meshing points
    const Bytes whole = transformed(key, gamma, kLyXEncrypt, plain);

    // The fixed seed repeats the same frame sizes on every run with the same standard library, so
    // a failure can be reproduced.
    std::mt19937 pick(20240611);
    for (int round = 0; round < 20; ++round) {
        TLyXG28147Verdan encryptor;
        TLyXG28147Verdan decryptor;
        ASSERT_EQ(encryptor.initRaw(key.data(), kLyXEncrypt, gamma.data()), kResultOk);
        ASSERT_EQ(decryptor.initRaw(key.data(), kLyXDecrypt, gamma.data()), kResultOk);
        Bytes data = plain;
        std::size_t offset = 0;
        while (offset < data.size()) {
            // Frames run from 0 to 300 blocks, up to 2400 bytes, so one call may be empty or cross
            // several meshing points. The total of 5600 bytes is a multiple of 8, so the shortened
            // last frame still consists of whole blocks.
            const std::size_t blocks = std::uniform_int_distribution<std::size_t>(0, 300)(pick);
            const std::size_t frame = std::min(blocks * 8, data.size() - offset);
            ASSERT_EQ(encryptor.transform(data.data() + offset, frame), kResultOk);
            // The ciphertext has to be compared here, before the decryptor overwrites the same
            // bytes in place.
            EXPECT_TRUE(std::equal(data.begin() + offset, data.begin() + offset + frame,
                                   whole.begin() + offset));
            ASSERT_EQ(decryptor.transform(data.data() + offset, frame), kResultOk);
            offset += frame;
        }
        ASSERT_EQ(data, plain);
    }
}

TEST(GostCipher, RefusesPartialBlocksAndUseBeforeInit) {
    TLyXG28147Verdan cipher;
    Bytes data(16, 0x5A);
    EXPECT_EQ(cipher.transform(data.data(), data.size()), kLyXNotInitialized);
    EXPECT_FALSE(cipher.ready());

    const Bytes key = randomBytes(32);
    const Bytes gamma = randomBytes(8);
    ASSERT_EQ(cipher.initRaw(key.data(), kLyXEncrypt, gamma.data()), kResultOk);
    EXPECT_EQ(cipher.algID(), kLyXAlgG28147);
    // 12 bytes are one and a half blocks. The call must refuse them before touching anything: the
    // first whole block stays unencrypted too, as the next check shows.
    EXPECT_EQ(cipher.transform(data.data(), 12), kLyXNotWholeBlocks);
    EXPECT_EQ(data, Bytes(16, 0x5A));
    // The refused call did not advance the stream.
    Bytes after = data;
    // The result must equal that of a fresh cipher, which proves that the stream still stands at
    // its start.
    ASSERT_EQ(cipher.transform(after.data(), after.size()), kResultOk);
    EXPECT_EQ(after, transformed(key, gamma, kLyXEncrypt, data));
}

TEST(SessionCipher, DirectionKeysFollowTheAgreement) {
    // The random bytes are a temporary that is gone after this statement, so the key must hold its
    // own copy.
    const TCSBaseKey workKey(randomBytes(32).data(), 32);
    const Bytes gamma = randomBytes(8);
    const Bytes plain = randomBytes(64);

    // Client's outgoing and server's incoming share the client-to-server key.
    TLyXG28147Verdan clientOut;
    TLyXG28147Verdan serverIn;
    TLyXG28147Verdan serverOut;
    ASSERT_EQ(clientOut.init(kLyXAlgG28147, workKey, kLyXEncrypt, gamma.data(),
                             TLyXChannel::clientToServer),
              kResultOk);
    ASSERT_EQ(serverIn.init(kLyXAlgG28147, workKey, kLyXDecrypt, gamma.data(),
                            TLyXChannel::clientToServer),
              kResultOk);
    ASSERT_EQ(serverOut.init(kLyXAlgG28147, workKey, kLyXEncrypt, gamma.data(),
                             TLyXChannel::serverToClient),
              kResultOk);
    Bytes upstream = plain;
    Bytes downstream = plain;
    ASSERT_EQ(clientOut.transform(upstream.data(), upstream.size()), kResultOk);
    ASSERT_EQ(serverOut.transform(downstream.data(), downstream.size()), kResultOk);
    // Both ciphers got the same work key, gamma and plaintext, so equal output would mean equal
    // direction keys. XORing two such messages would then cancel the keystream of the first block.
    EXPECT_NE(upstream, downstream) << "the two directions must not share a keystream";
    ASSERT_EQ(serverIn.transform(upstream.data(), upstream.size()), kResultOk);
    EXPECT_EQ(upstream, plain);

    // The direction key is HKDF-SHA256(work key, info "LyX-c2s"), as the openssl command line
    // computes it.
    pkitest::ScratchDir dir;
    const std::string keyFile = dir.file("c2s.hex");
    const std::string command = pkitest::opensslCommand() +
                                " kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt hexkey:" +
                                pkitest::hex(workKey.data(), workKey.length()) +
                                " -kdfopt info:LyX-c2s HKDF > " + keyFile + " 2>/dev/null";
    // The agreement checks above have already run by now; only the comparison with openssl's own
    // derivation is skipped.
    if (!pkitest::run(command)) {
        GTEST_SKIP() << "openssl kdf is not available";
    }
    std::vector<std::uint8_t> text = pkitest::readBytes(keyFile);
    std::string digits;
    // The tool prints the key as text with separators between the bytes; keeping just the hex
    // digits, in lower case, gives unhex one continuous string.
    for (auto c : text) {
        if (std::isxdigit(c)) {
            digits.push_back(static_cast<char>(std::tolower(c)));
        }
    }
    const Bytes c2sKey = pkitest::unhex(digits);
    // transformed hands over a bare pointer without a length, so a short key must stop the test
    // here.
    ASSERT_EQ(c2sKey.size(), 32u);
    Bytes expected = plain;
    // Encrypts with openssl's derived key through initRaw, bypassing the derivation in init. The
    // fresh cipher below starts from the work key, so equal output shows that init derives the
    // same key.
    expected = transformed(c2sKey, gamma, kLyXEncrypt, expected);
    Bytes again = plain;
    TLyXG28147Verdan fresh;
    ASSERT_EQ(
        fresh.init(kLyXAlgG28147, workKey, kLyXEncrypt, gamma.data(), TLyXChannel::clientToServer),
        kResultOk);
    ASSERT_EQ(fresh.transform(again.data(), again.size()), kResultOk);
    EXPECT_EQ(again, expected);
}

TEST(SessionCipher, RefusesWhatItCannotRun) {
    const Bytes gamma(8, 1);
    TLyXG28147Verdan cipher;
    // Both the algorithm and the 8-byte key are wrong here, and the algorithm must be reported.
    // The next call keeps the short key with a known algorithm and gets kLyXBadParameter.
    EXPECT_EQ(cipher.init(1, TCSBaseKey(gamma.data(), 8), kLyXEncrypt, gamma.data(),
                          TLyXChannel::clientToServer),
              kLyXUnknownAlgorithm);
    EXPECT_EQ(cipher.init(kLyXAlgG28147, TCSBaseKey(gamma.data(), 8), kLyXEncrypt, gamma.data(),
                          TLyXChannel::clientToServer),
              kLyXBadParameter);
    const TCSBaseKey workKey(randomBytes(32).data(), 32);
    // The key is valid from here on, so the refusals are due to the direction, 7 being neither
    // encrypt nor decrypt, and then to the null gamma.
    EXPECT_EQ(cipher.init(kLyXAlgG28147, workKey, 7, gamma.data(), TLyXChannel::clientToServer),
              kLyXBadParameter);
    EXPECT_EQ(
        cipher.init(kLyXAlgG28147, workKey, kLyXEncrypt, nullptr, TLyXChannel::clientToServer),
        kLyXBadParameter);
    // None of the refused calls may leave the cipher half set up.
    EXPECT_FALSE(cipher.ready());

    EXPECT_NE(LyX_CreateVerdan(kLyXAlgG28147), nullptr);
    EXPECT_EQ(LyX_CreateVerdan(1), nullptr);
}

}  // namespace
