// The login record, the handshake block on a stream, the frame encryption rules and the
// server's key-agreement key, without sockets.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include <baselib/types.h>
#include <pkicore/lyxcodes.h>
#include <pkicore/osslptr.h>

#include "securelink/errors.h"
#include "securelink/extserver.h"
#include "securelink/loginrecords.h"
#include "securelink/query.h"
#include "securelink/querycodes.h"
#include "session_cipher.h"

namespace {

constexpr std::uint32_t kEchoDataCodeForTest = cmSendReceive;

TEST(LoginRecord, NamesAreCutOnCharacterBoundariesAndTheUserWordsJoin) {
    // 70 two-byte characters: 140 bytes, of which 63 whole characters (126 bytes) fit.
    std::string longName;
    for (int i = 0; i < 70; ++i) {
        longName += "Ж";
    }
    const TCClientLoginInfo record(longName.c_str(), 0x11, 0x89ABCDEFu, 0x01234567u);
    EXPECT_EQ(126u, std::strlen(record.clientName));
    EXPECT_EQ(longName.substr(0, 126), record.getClientName());
    // Packed fields are read by value: a reference to them would be misaligned.
    const std::uint64_t userId = record.userId;
    const std::uint32_t options = record.loginOptions;
    const std::uint16_t revision = record.clientRevision;
    EXPECT_EQ(0x0123456789ABCDEFull, userId);
    EXPECT_EQ(0x11u, options);
    EXPECT_EQ(securelinkRevision(), revision);
    char host[HOST_NAME_MAX + 1] = {};
    ::gethostname(host, sizeof host - 1);
    EXPECT_EQ(TCString(host).substr(0, 63), record.getComputerName());

    // A peer's record without terminators still reads as bounded texts.
    TCClientLoginInfo hostile;
    std::memset(hostile.clientName, 'A', sizeof hostile.clientName);
    std::memset(hostile.computerName, 'B', sizeof hostile.computerName);
    EXPECT_EQ(128u, hostile.getClientName().size());
    EXPECT_EQ(64u, hostile.getComputerName().size());
}

TEST(AutificateInfo, TravelsAsTheBlockThenTheSignatureAndRefusesShortOrLongData) {
    TLyXAutificateInfo sent;
    const TCSBaseKey key(std::string(91, '\x04').data(), 91);
    ASSERT_EQ(kResultOk, sent.data.setPubKey(key, kAutificateDHParamId));
    std::memcpy(sent.data.gamma, "12345678", 8);
    // An empty signature record cannot be written.
    TCMemoryIOStream withoutSignature;
    EXPECT_EQ(kSrvErrWrite, sent.writeTo(withoutSignature));

    pkicore::EvpPkeyPtr signer(EVP_EC_gen("P-256"));
    const std::uint8_t keyId[] = {1, 2, 3, 4};
    ASSERT_EQ(kResultOk, sent.sign.sign(&sent.data, sizeof sent.data, signer.get(),
                                        TCIdentifier(keyId, sizeof keyId)));
    std::vector<std::uint8_t> der;
    ASSERT_EQ(kResultOk, sent.sign.toDER(der));
    TCMemoryIOStream stream;
    ASSERT_EQ(kResultOk, sent.writeTo(stream));
    EXPECT_EQ(sizeof(TLyXAutificateData) + der.size(), stream.size());
    EXPECT_EQ(0, std::memcmp(stream.data(), &sent.data, sizeof sent.data));

    stream.seek(0);
    TLyXAutificateInfo received;
    ASSERT_EQ(kResultOk, received.readFrom(stream));
    TCSBaseKey receivedKey;
    ASSERT_EQ(kResultOk, received.data.getPubKey(receivedKey));
    EXPECT_TRUE(receivedKey == key);
    EXPECT_EQ(0, std::memcmp(received.data.gamma, "12345678", 8));
    EXPECT_EQ(sent.sign.signatureValue(), received.sign.signatureValue());

    for (const std::size_t cut : {std::size_t{10}, sizeof(TLyXAutificateData) + 5}) {
        SCOPED_TRACE(cut);
        TCMemoryIOStream shortStream(stream.data(), cut);
        EXPECT_EQ(kSrvErrRead, TLyXAutificateInfo().readFrom(shortStream));
    }

    // A key length above the field comes only from a peer, and is refused before use.
    received.data.pubKeyLength = 300;
    TCSBaseKey untouched;
    EXPECT_EQ(kSrvErrBadAuthData, received.data.getPubKey(untouched));
    EXPECT_TRUE(untouched.empty());
    EXPECT_EQ(kLyXBadParameter, sent.data.setPubKey(TCSBaseKey(nullptr, 257), 1070));
}

TEST(SessionCipher, OnlyDataPayloadsAreTransformedAndEachDirectionHasItsOwnKey) {
    const TCSBaseKey workKey(std::string(32, '\x42').data(), 32);
    const std::uint8_t gamma[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::unique_ptr<TLyXVerdan> clientOut, clientIn, serverOut, serverIn;
    ASSERT_EQ(kResultOk,
              initSessionCiphers(workKey, gamma, TLyXChannel::clientToServer, clientOut, clientIn));
    ASSERT_EQ(kResultOk,
              initSessionCiphers(workKey, gamma, TLyXChannel::serverToClient, serverOut, serverIn));

    const std::string text = "полезная нагрузка";
    const auto frame = [&](std::uint32_t code, const std::string& payload) {
        auto query = std::make_unique<TCVerdanSocketQuery>();
        query->setData(payload.data(), static_cast<unsigned>(payload.size()));
        query->data()->control.code = code;
        return query;
    };
    // Empty payloads and login frames pass unchanged, and use none of the stream.
    auto empty = frame(kEchoDataCodeForTest, "");
    auto login = frame(cmAuthResponce | kQueryFlagLogged, text);
    ASSERT_EQ(kResultOk, transformQueryPayload(clientOut.get(), empty.get()));
    ASSERT_EQ(kResultOk, transformQueryPayload(clientOut.get(), login.get()));
    EXPECT_EQ(0u, empty->dataSize());
    EXPECT_EQ(text, std::string(reinterpret_cast<char*>(login->payload()), text.size()));

    auto upstream = frame(kEchoDataCodeForTest, text);
    auto downstream = frame(kEchoDataCodeForTest, text);
    ASSERT_EQ(kResultOk, transformQueryPayload(clientOut.get(), upstream.get()));
    ASSERT_EQ(kResultOk, transformQueryPayload(serverOut.get(), downstream.get()));
    EXPECT_NE(0, std::memcmp(upstream->payload(), text.data(), text.size()));
    // The same plaintext, gamma and work key: different keystreams per direction.
    EXPECT_NE(0, std::memcmp(upstream->payload(), downstream->payload(), text.size()));
    ASSERT_EQ(kResultOk, transformQueryPayload(serverIn.get(), upstream.get()));
    ASSERT_EQ(kResultOk, transformQueryPayload(clientIn.get(), downstream.get()));
    EXPECT_EQ(text, std::string(reinterpret_cast<char*>(upstream->payload()), text.size()));
    EXPECT_EQ(text, std::string(reinterpret_cast<char*>(downstream->payload()), text.size()));
}

TEST(ExtServer, TheKeyAgreementKeyServesOneParameterSetOnly) {
    TLyExtServer server;
    TResult result = 0;
    const TCSBaseKey* key = server.getDhPubKey(kAutificateDHParamId, result);
    ASSERT_NE(nullptr, key);
    EXPECT_EQ(kResultOk, result);
    EXPECT_GT(key->length(), 0u);
    EXPECT_LE(key->length(), kAutificatePubKeyCapacity);
    EXPECT_EQ(key, server.getDhPubKey(kAutificateDHParamId, result));
    EXPECT_EQ(nullptr, server.getDhPubKey(1071, result));
    EXPECT_EQ(kLyXDHParamMismatch, result);
}

}  // namespace
