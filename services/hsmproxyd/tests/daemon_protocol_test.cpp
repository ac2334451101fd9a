// hsmproxyd spoken to byte by byte: well-formed calls, and malformed, truncated and oversized
// frames, which get an error response or a closed connection and never take the daemon down.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstring>

#include "hsmproxy/rpc/message.h"
#include "hsmproxy/rpc/protocol.h"
#include "pkcs11_backend.h"
#include "tools.h"
#include "unique_fd.h"

namespace hsmproxyd {
namespace {

using hsmproxy::RpcMessage;

// Plays the client side of the socket without the real client library, so a test decides every
// byte that goes out. Construction connects and sends eight bytes that have no length header; what
// a test sends afterwards starts at a frame boundary.
class RawClient {
  public:
    explicit RawClient(const std::string& path) : socket_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copying at most one byte less than the array into a zeroed address keeps the path
        // terminated.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        // After 20 seconds a blocked recv fails, so a daemon that neither answers nor closes makes
        // the test fail instead of hanging it.
        timeval timeout{20, 0};
        setsockopt(socket_.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        connected_ =
            ::connect(socket_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        const unsigned char applicationId[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        sendRaw(applicationId, sizeof applicationId);
    }
    bool connected() const { return connected_; }

    void sendRaw(const void* data, size_t length) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error that the assertion
        // reports, where SIGPIPE would end the whole test program. The assertion returns from this
        // helper only; the calling test goes on with the failure recorded.
        ASSERT_EQ(static_cast<ssize_t>(length), send(socket_.get(), data, length, MSG_NOSIGNAL));
    }
    // The length header is computed from the bytes actually in the message, so a frame sent this
    // way is well formed on the outside whatever its content.
    void sendFrame(const hsmproxy::RpcBuffer& message) {
        unsigned char header[4];
        hsmproxy::rpcFrameHeader(static_cast<std::uint32_t>(message.used()), header);
        sendRaw(header, sizeof header);
        sendRaw(message.data(), message.used());
    }
    // False when the daemon closed the connection instead.
    bool receive(RpcMessage& response) {
        // MSG_WAITALL gathers all four bytes even if they arrive in pieces. A short count means
        // the stream ended, failed or timed out, so false covers these too, as well as a body that
        // is cut short or does not parse.
        unsigned char header[4];
        if (recv(socket_.get(), header, sizeof header, MSG_WAITALL) != 4) {
            return false;
        }
        const std::uint32_t length = hsmproxy::rpcFrameLength(header);
        response.reset();
        // The space has to exist before recv writes straight into the buffer, and the bytes count
        // as used only after extend; the parser would otherwise see an empty message.
        response.buffer.reserve(length);
        if (recv(socket_.get(), response.buffer.data(), length, MSG_WAITALL) !=
            static_cast<ssize_t>(length)) {
            return false;
        }
        response.buffer.extend(length);
        return hsmproxy::rpcMessageParse(response, hsmproxy::kRpcResponse);
    }
    // Only an orderly end of stream gives 0. An unread byte gives 1 and a timeout or a reset gives
    // -1, so the response must have been read in full before this is asked.
    bool closedByPeer() {
        unsigned char byte;
        return recv(socket_.get(), &byte, 1, 0) == 0;
    }

  private:
    UniqueFd socket_;
    bool connected_ = false;
};

CK_ULONG errorOf(RpcMessage& response) {
    // If the code cannot be read, the result stays CKR_OK, which matches none of the errors the
    // tests expect.
    CK_ULONG rv = CKR_OK;
    EXPECT_EQ(hsmproxy::kRpcCallError, response.callId);
    EXPECT_TRUE(response.readUlong(rv));
    return rv;
}

// gtest builds a new fixture for each test, so each one has its own daemon. The request and
// response messages are reused within a test, and each use overwrites the previous content.
class DaemonProtocol : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running, so no test sees an empty path
        // or a null backend.
        if (const auto missing = pkcs11test::missingTools(); !missing.empty()) {
            GTEST_SKIP() << missing;
        }
        // The frame limit of 65536 bytes is what the oversized cases below are measured against.
        backend_ = std::make_unique<pkcs11test::Pkcs11Backend>(
            pkcs11test::Backend::local, std::vector<std::string>{"--max-frame", "65536"});
        ASSERT_EQ("", backend_->error());
        path_ = backend_->daemon().address();
        ASSERT_TRUE(request_.init(hsmproxy::rpcDefaultAllocator));
        ASSERT_TRUE(response_.init(hsmproxy::rpcDefaultAllocator));
    }

    // The daemon still answers a fresh connection.
    void expectStillServing() {
        RawClient client(path_);
        ASSERT_TRUE(client.connected());
        hsmproxy::rpcMessagePrepare(request_, hsmproxy::kRpcCall_C_GetInfo, hsmproxy::kRpcRequest);
        client.sendFrame(request_.buffer);
        ASSERT_TRUE(client.receive(response_));
        EXPECT_EQ(hsmproxy::kRpcCall_C_GetInfo, response_.callId);
    }

    std::unique_ptr<pkcs11test::Pkcs11Backend> backend_;
    std::string path_;
    RpcMessage request_;
    RpcMessage response_;
};

TEST_F(DaemonProtocol, InitializeChecksTheProtocolIdentifier) {
    RawClient client(path_);
    ASSERT_TRUE(client.connected());
    hsmproxy::rpcMessagePrepare(request_, hsmproxy::kRpcCall_C_Initialize, hsmproxy::kRpcRequest);
    request_.writeByteArray(hsmproxy::kRpcProtocolIdentifier.data(),
                            hsmproxy::kRpcProtocolIdentifier.size());
    client.sendFrame(request_.buffer);
    ASSERT_TRUE(client.receive(response_));
    EXPECT_EQ(hsmproxy::kRpcCall_C_Initialize, response_.callId);
    // Nothing is left to read once the header is parsed: a successful C_Initialize response
    // carries no values.
    EXPECT_EQ(response_.parsed, response_.buffer.used());

    auto wrong = hsmproxy::kRpcProtocolIdentifier;
    // The length stays the same and only the last character differs, so comparing lengths would
    // not be enough to refuse it.
    wrong.back() = '2';
    hsmproxy::rpcMessagePrepare(request_, hsmproxy::kRpcCall_C_Initialize, hsmproxy::kRpcRequest);
    request_.writeByteArray(wrong.data(), wrong.size());
    client.sendFrame(request_.buffer);
    ASSERT_TRUE(client.receive(response_));
    EXPECT_EQ(CKR_DEVICE_ERROR, errorOf(response_));
    EXPECT_TRUE(client.closedByPeer());
}

TEST_F(DaemonProtocol, MalformedRequestsGetAnErrorAndTheConnectionCloses) {
    // The bytes are a four-byte call id, a four-byte signature length, the signature and then the
    // values, where a 'u' takes eight bytes and a byte array has a flag byte and a four-byte
    // length. So the C_GetSlotInfo case holds three of the eight bytes of its slot, and the byte
    // array case announces 50 bytes and brings two. In the attribute buffers case each length is
    // 0x9C40, or 40000: either fits in a frame of 65536, but together they ask for 80000.
    struct Case {
        const char* name;
        std::vector<unsigned char> message;
    } cases[] = {
        {"error code in a request", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"call id 68", {0, 0, 0, 68, 0, 0, 0, 0}},
        {"no signature", {0, 0, 0, 3}},
        {"signature 'u' where 'ay' is expected", {0, 0, 0, 1, 0, 0, 0, 1, 'u'}},
        {"C_GetSlotInfo without its slot", {0, 0, 0, 5, 0, 0, 0, 1, 'u', 0, 0, 0}},
        {"C_GetInfo with trailing bytes", {0, 0, 0, 3, 0, 0, 0, 0, 9}},
        {"byte array running past the end",
         {0, 0, 0, 1, 0, 0, 0, 2, 'a', 'y', 1, 0, 0, 0, 50, 1, 2}},
        {"attribute buffers asking for more than a frame",
         {0, 0, 0, 27, 0, 0, 0,    4,    'u', 'u', 'f', 'A', 0, 0, 0,    0,
          0, 0, 0, 1,  0, 0, 0,    0,    0,   0,   0,   2,   0, 0, 0,    2,
          0, 0, 0, 3,  0, 0, 0x9C, 0x40, 0,   0,   0,   3,   0, 0, 0x9C, 0x40}},
        {"attribute count beyond the data",
         {0, 0, 0, 29, 0, 0, 0, 3, 'u', 'a', 'A', 0, 0, 0, 0, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    // A new connection for each case is needed because the daemon closes the old one after its
    // error response.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(path_);
        ASSERT_TRUE(client.connected());
        // The bytes are added as they stand, without rpcMessagePrepare, which would write a proper
        // call id and signature. The frame length is still right, so the content alone is what the
        // daemon refuses.
        hsmproxy::RpcBuffer message;
        message.init(0, hsmproxy::rpcDefaultAllocator);
        message.addRaw(c.message.data(), c.message.size());
        client.sendFrame(message);
        ASSERT_TRUE(client.receive(response_));
        EXPECT_EQ(CKR_DEVICE_ERROR, errorOf(response_));
        EXPECT_TRUE(client.closedByPeer());
    }
    expectStillServing();
}

TEST_F(DaemonProtocol, OversizedAndTruncatedFramesNeverTakeTheDaemonDown) {
    {
        RawClient client(path_);
        // Announces 2147483647 bytes and sends none of them, so the error response has to come
        // from the header alone.
        const unsigned char huge[4] = {0x7F, 0xFF, 0xFF, 0xFF};
        client.sendRaw(huge, sizeof huge);
        ASSERT_TRUE(client.receive(response_));
        EXPECT_EQ(CKR_DEVICE_ERROR, errorOf(response_));
        EXPECT_TRUE(client.closedByPeer());
    }
    {
        RawClient client(path_);
        // The header promises 100 bytes and four follow; the end of the block then closes the
        // socket in the middle of the message.
        const unsigned char partial[] = {0, 0, 0, 100, 0, 0, 0, 3};
        client.sendRaw(partial, sizeof partial);
    }
    {
        RawClient client(path_);
        // Half a length header, then the connection ends.
        const unsigned char header[] = {0, 0};
        client.sendRaw(header, sizeof header);
    }
    // The two truncated clients leave without waiting for a response, so a fresh connection is
    // what shows that the daemon survived them.
    expectStillServing();
}

// In contrast to a malformed message, a bad parameter in a whole frame costs the caller an error
// and not the connection.
TEST_F(DaemonProtocol, AParameterThatCannotBeDecodedIsTheCallersError) {
    RawClient client(path_);
    hsmproxy::rpcMessagePrepare(request_, hsmproxy::kRpcCall_C_DigestInit, hsmproxy::kRpcRequest);
    request_.writeUlong(1);
    // An RSA-PSS parameter too short for its structure is refused.
    request_.buffer.addUint32(CKM_RSA_PKCS_PSS);
    // An RSA-PSS parameter holds three numbers (hash, mask function, salt length), and eight bytes
    // are too few for them. They are added directly to the buffer, so they go out as written.
    const unsigned char shortParameter[] = {0, 0, 0, 0, 0, 0, 0, 1};
    request_.buffer.addByteArray(shortParameter, sizeof shortParameter);
    client.sendFrame(request_.buffer);
    ASSERT_TRUE(client.receive(response_));
    EXPECT_EQ(CKR_MECHANISM_PARAM_INVALID, errorOf(response_));
    // The request was whole: the connection goes on.
    hsmproxy::rpcMessagePrepare(request_, hsmproxy::kRpcCall_C_GetInfo, hsmproxy::kRpcRequest);
    // Sent on the same client as the refused call, which shows that the daemon is still at a frame
    // boundary.
    client.sendFrame(request_.buffer);
    ASSERT_TRUE(client.receive(response_));
    EXPECT_EQ(hsmproxy::kRpcCall_C_GetInfo, response_.callId);
}

TEST_F(DaemonProtocol, SocketIsOwnerOnlyAndGoesWithTheDaemon) {
    struct stat info {};
    ASSERT_EQ(0, stat(path_.c_str(), &info));
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // The mask keeps the group and other bits: 0600 leaves 0 and passes, while 0660 would leave
    // 060.
    EXPECT_EQ(0u, info.st_mode & 077);
    expectStillServing();
    EXPECT_EQ(0, backend_->daemon().stop());
    // The path exists while the daemon serves and must be gone after it stops.
    EXPECT_NE(0, stat(path_.c_str(), &info));
    // The workers stopped cleanly too (a sanitizer's report would show here).
    EXPECT_EQ(std::string::npos, backend_->daemon().log().find("abnormally"))
        << backend_->daemon().log();
}

}  // namespace
}  // namespace hsmproxyd
