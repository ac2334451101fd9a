// The entry points' checks, the lifecycle and the pool, against a fake daemon.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "c_boundary.h"
#include "entry_points.h"
#include "fake_daemon.h"
#include "module_entry.h"
#include "pool.h"
#include "test_support.h"

namespace hsmproxy {
namespace {

using test::answerEmpty;
using test::FakeDaemon;
using test::functions;
using test::initializeAt;
using test::LogCapture;

// A host gets its pointers to the other functions from this list, so it must be available before
// C_Initialize. The last check makes sure that the list holds the wrapped function and not the
// bare rpc_ one, whose exceptions would escape into the host.
TEST(EntryPointsTest, FunctionListNeedsNoInitialisation) {
    LogCapture log;
    EXPECT_EQ(rpc_C_GetFunctionList(nullptr), CKR_ARGUMENTS_BAD);
    EXPECT_TRUE(log.has("'list' not true at C_GetFunctionList"));
    CK_FUNCTION_LIST_PTR list = functions();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->version.major, 2);
    EXPECT_EQ(list->version.minor, 20);
    EXPECT_EQ(list->C_WaitForSlotEvent, &CBoundary<&rpc_C_WaitForSlotEvent>::call);
}

// Fixes the order of the checks as well as their results. C_WaitForSlotEvent looks at its slot
// pointer, and C_Finalize at its reserved pointer, before the module's state, so bad arguments
// give CKR_ARGUMENTS_BAD even when nothing is initialised. The log quotes the condition that
// failed.
TEST(EntryPointsTest, CallsBeforeInitialisation) {
    LogCapture log;
    CK_INFO info;
    EXPECT_EQ(functions()->C_GetInfo(&info), CKR_CRYPTOKI_NOT_INITIALIZED);
    EXPECT_TRUE(log.has("'pkcs11_initialized' not true at rpc_C_GetInfo"));
    EXPECT_EQ(functions()->C_WaitForSlotEvent(0, nullptr, nullptr), CKR_ARGUMENTS_BAD);
    EXPECT_TRUE(log.has("'slot' not true at rpc_C_WaitForSlotEvent"));
    EXPECT_EQ(functions()->C_Finalize(nullptr), CKR_CRYPTOKI_NOT_INITIALIZED);
    int reserved = 0;
    EXPECT_EQ(functions()->C_Finalize(&reserved), CKR_ARGUMENTS_BAD);
    EXPECT_TRUE(log.has("'! reserved' not true at rpc_C_Finalize"));
}

// Each attempt must fail without leaving the module initialised, or the next one would get
// CKR_CRYPTOKI_ALREADY_INITIALIZED instead of the code it expects.
TEST(EntryPointsTest, InitialiseArgumentChecks) {
    ::unsetenv("HSMPROXY_SOCKET");
    // With the variable unset and no arguments, nothing names a daemon to connect to.
    EXPECT_EQ(functions()->C_Initialize(nullptr), CKR_FUNCTION_NOT_SUPPORTED);

    LogCapture log;
    // All zero means neither mutex callbacks nor leave to use the system's locks, and the module
    // needs the latter.
    CK_C_INITIALIZE_ARGS noLocking{};
    EXPECT_EQ(functions()->C_Initialize(&noLocking), CKR_CANT_LOCK);
    EXPECT_TRUE(log.has("can't do without os locking"));

    // The callbacks must be given all together or not at all. One alone is refused even though the
    // flag allows system locks.
    CK_C_INITIALIZE_ARGS partial{};
    partial.flags = CKF_OS_LOCKING_OK;
    partial.CreateMutex = [](void**) -> CK_RV { return CKR_OK; };
    EXPECT_EQ(functions()->C_Initialize(&partial), CKR_ARGUMENTS_BAD);
    EXPECT_TRUE(log.has("invalid set of mutex calls supplied"));

    // The address itself is accepted as a form; it is the missing key file that stops the call. An
    // address that can't be reached gives CKR_DEVICE_ERROR, as the next test shows.
    std::string tls = "socket=tls://127.0.0.1:1";
    ::unsetenv("HSMPROXY_TLS_PSK_FILE");
    CK_C_INITIALIZE_ARGS args{};
    args.flags = CKF_OS_LOCKING_OK;
    args.pReserved = tls.data();
    EXPECT_EQ(functions()->C_Initialize(&args), CKR_FUNCTION_NOT_SUPPORTED);
    EXPECT_TRUE(log.has("can't handle tls:// path without a tls-psk file"));
}

// The connection is meant to fail, because the logged error then shows the path that was tried:
// the value from the environment with ".pkcs11" added. The 7 in the check below is the length of
// "/daemon".
TEST(EntryPointsTest, EnvironmentAddressGetsTheSuffix) {
    FakeDaemon daemon(answerEmpty);
    // The daemon listens on ".../daemon"; give the environment a path that needs the suffix.
    ASSERT_EQ(daemon.path().rfind("/daemon"), daemon.path().size() - 7);
    ::setenv("HSMPROXY_SOCKET", (daemon.path() + "-absent").c_str(), 1);
    LogCapture log;
    EXPECT_EQ(functions()->C_Initialize(nullptr), CKR_DEVICE_ERROR);
    EXPECT_TRUE(log.has("couldn't connect to: " + daemon.path() +
                        "-absent.pkcs11: No such file or directory"));
    ::unsetenv("HSMPROXY_SOCKET");
}

// Holds the answer to the first C_Initialize until released; answers the others at once.
struct HeldInitialize {
    // Guards both flags. The one condition variable serves both directions, the daemon's arrival
    // and the test's release, so every waiter tests its own flag.
    std::mutex mutex;
    std::condition_variable changed;
    bool arrived = false;
    bool released = false;

    // The wait gives up the mutex, so a second C_Initialize can enter, finds `arrived` set and is
    // answered at once. That second request is the forked child's, and it must get through while
    // the first is still held.
    bool answer(RpcMessage& request, RpcMessage& response) {
        if (request.callId == kRpcCall_C_Initialize) {
            std::unique_lock lock(mutex);
            if (!arrived) {
                arrived = true;
                changed.notify_all();
                changed.wait(lock, [this] { return released; });
            }
        }
        return answerEmpty(request, response);
    }
    void waitArrived() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return arrived; });
    }
    void release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
};

// A host application forks while another of its threads waits in C_Initialize: the child, which
// has no such thread, must still be able to initialise (a stuck child hangs this test).
TEST(EntryPointsTest, ChildForkedDuringAnInitialisationCanInitialise) {
    // Declared before the daemon so that it is destroyed after it, since the handler keeps a
    // reference to it.
    HeldInitialize held;
    FakeDaemon daemon([&held](RpcMessage& request, RpcMessage& response) {
        return held.answer(request, response);
    });
    CK_RV parentRv = CKR_GENERAL_ERROR;
    std::thread initializing([&] { parentRv = initializeAt(daemon.path()); });
    // Once the request has reached the daemon, the other thread is known to be inside
    // C_Initialize. Forking earlier could miss the state under test.
    held.waitArrived();
    const pid_t child = fork();
    // The child reports through its exit status and leaves by _exit. A normal return would run the
    // rest of the test in the child, and destroying its copy of the joinable thread object would
    // end it with std::terminate.
    if (child == 0) {
        const CK_RV rv = initializeAt(daemon.path());
        _exit(rv == CKR_OK && functions()->C_Finalize(nullptr) == CKR_OK ? 0 : 1);
    }
    int status = -1;
    // The child is awaited before the release, so it has to succeed while the parent's call is
    // still held. A failed fork is only noted here: an ASSERT at this point would return with the
    // thread unjoined, which terminates the whole program.
    const bool forked = child > 0 && waitpid(child, &status, 0) == child;
    held.release();
    initializing.join();
    ASSERT_TRUE(forked);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(parentRv, CKR_OK);
    EXPECT_EQ(functions()->C_Finalize(nullptr), CKR_OK);
}

// Runs each test between a successful C_Initialize and a C_Finalize against a daemon of its own.
// TearDown doesn't check its result, as tests may have stopped the daemon or finalised the module
// already. Derived fixtures change what the daemon answers and how it writes the answer.
class ConnectedTest : public ::testing::Test {
  protected:
    explicit ConnectedTest(FakeDaemon::Handler answer = answerEmpty,
                           FakeDaemon::Sender deliver = test::sendWhole)
        : daemon_(std::move(answer), std::move(deliver)) {}
    void SetUp() override { ASSERT_EQ(initializeAt(daemon_.path()), CKR_OK); }
    void TearDown() override { functions()->C_Finalize(nullptr); }
    FakeDaemon daemon_;
};

// The second C_Initialize must be refused inside the module: the daemon's record still holds a
// single call afterwards.
TEST_F(ConnectedTest, InitialiseSendsTheProtocolIdentifierOnce) {
    LogCapture log;
    EXPECT_EQ(initializeAt(daemon_.path()), CKR_CRYPTOKI_ALREADY_INITIALIZED);
    EXPECT_TRUE(log.has("C_Initialize called twice for same process"));
    EXPECT_EQ(daemon_.calls(), std::vector<uint32_t>{kRpcCall_C_Initialize});
    CK_INFO info;
    EXPECT_EQ(functions()->C_GetInfo(&info), CKR_DEVICE_ERROR);  // empty answer: bad signature
}

// A forked child shares the parent's application identifier until it initialises itself: its
// C_Finalize (an exit handler, say) must not end the parent's logins and sessions at the daemon.
TEST_F(ConnectedTest, FinalizeInAForkedChildLeavesTheParentsApplicationAlone) {
    // The child starts with a copy of the parent's initialised state, yet C_Finalize must treat it
    // as not initialised. The exit status carries the result back, since a failed EXPECT in the
    // child would not show in the parent.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        _exit(functions()->C_Finalize(nullptr) == CKR_CRYPTOKI_NOT_INITIALIZED ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // A C_Finalize sent by the child would be listed here after the parent's C_Initialize. The
    // child has ended by now, so it can't send one later.
    EXPECT_EQ(daemon_.calls(), std::vector<uint32_t>{kRpcCall_C_Initialize});
}

// Every call here must be refused by the module alone. The return codes can't prove that by
// themselves, so the last line checks that the daemon has seen nothing since C_Initialize.
TEST_F(ConnectedTest, ChecksBeforeConnectingSendNothing) {
    LogCapture log;
    CK_ATTRIBUTE attribute{CKA_LABEL, nullptr, 0};
    CK_OBJECT_HANDLE object = 0;
    CK_MECHANISM mechanism{CKM_EC_KEY_PAIR_GEN, nullptr, 0};
    unsigned char byte = 0;
    CK_FUNCTION_LIST_PTR f = functions();
    EXPECT_EQ(f->C_SignUpdate(1, &byte, 0), CKR_ARGUMENTS_BAD);
    EXPECT_TRUE(log.has("'part_len' not true at rpc_C_SignUpdate"));
    EXPECT_EQ(f->C_CreateObject(0, &attribute, 1, &object), CKR_SESSION_HANDLE_INVALID);
    EXPECT_TRUE(log.has("'session != CK_INVALID_HANDLE' not true at rpc_C_CreateObject"));
    EXPECT_EQ(f->C_GenerateKeyPair(0, &mechanism, &attribute, 1, &attribute, 1, &object, &object),
              CKR_SESSION_HANDLE_INVALID);
    // A null private template is refused even with a count of 0. The session is now 1, so the
    // session check no longer hides this one.
    EXPECT_EQ(f->C_GenerateKeyPair(1, &mechanism, &attribute, 1, nullptr, 0, &object, &object),
              CKR_ARGUMENTS_BAD);
    EXPECT_TRUE(log.has("'priv_template' not true at rpc_C_GenerateKeyPair"));
    EXPECT_EQ(f->C_GenerateRandom(1, nullptr, 4), CKR_ARGUMENTS_BAD);
    EXPECT_TRUE(log.has("'random_data' not true at rpc_C_GenerateRandom"));
    // The null data with a length of 3 is what stops this call. A null length pointer alone does
    // not keep the request from being sent, as OutputLengthsFollowTheBufferRules shows.
    EXPECT_EQ(f->C_Sign(1, nullptr, 3, &byte, nullptr), CKR_ARGUMENTS_BAD);  // no message
    unsigned char opaque[4] = {};
    // A vendor mechanism with parameter bytes that the module can't interpret is refused here and
    // not passed on as it is.
    CK_MECHANISM unknown{CKM_VENDOR_DEFINED | 7, opaque, sizeof opaque};
    EXPECT_EQ(f->C_SignInit(1, &unknown, 2), CKR_MECHANISM_PARAM_INVALID);
    EXPECT_EQ(daemon_.calls(), std::vector<uint32_t>{kRpcCall_C_Initialize});
}

// A daemon with two slots, a signer with a 4-byte signature, and a GetInfo that records the IV.
bool answerToken(RpcMessage& request, RpcMessage& response) {
    // The request is read in sequence, so each case must read its fields in the order the module
    // wrote them, including those it doesn't use, such as the session. Each response must be
    // prepared before anything is written to it.
    switch (request.callId) {
        case kRpcCall_C_GetSlotList: {
            CK_BYTE present = 0;
            CK_ULONG capacity = 0;
            request.readByte(present);
            request.readUlongBuffer(capacity);
            const CK_ULONG slots[2] = {1, 5};
            rpcMessagePrepare(response, request.callId, kRpcResponse);
            // A null array sends the count without the items. A capacity of 0 or 1 therefore gets
            // just the number 2, from which the module tells the host how much room it needs.
            return response.writeUlongArray(capacity >= 2 ? slots : nullptr, 2);
        }
        case kRpcCall_C_Sign: {
            CK_ULONG session = 0;
            RpcByteView data;
            RpcOutputBuffer output;
            request.readUlong(session);
            request.readByteArrayView(data);
            request.readByteBuffer(output);
            const CK_BYTE signature[4] = {9, 8, 7, 6};
            rpcMessagePrepare(response, request.callId, kRpcResponse);
            // The same rule for bytes: without a buffer, or with one under 4 bytes, only the
            // length 4 goes back.
            bool fits = !output.bufferNull && output.length >= sizeof signature;
            return response.writeByteArray(fits ? signature : nullptr, sizeof signature);
        }
        case kRpcCall_C_EncryptInit: {
            CK_ULONG session = 0;
            RpcMechanism mechanism;
            request.readUlong(session);
            CK_RV rv = request.readMechanism(mechanism);
            const CK_MECHANISM* m = mechanism.get();
            // The order of the tests matters: the parameter is looked at only after it was read
            // without error and is known to be 16 bytes long. Byte 15 is the last, so finding 0xEE
            // there shows that the parameter arrived at full length.
            bool ivArrived = rv == CKR_OK && m->ulParameterLen == 16 &&
                             static_cast<const CK_BYTE*>(m->pParameter)[15] == 0xEE;
            if (!ivArrived) {
                return rpcMessagePrepareError(response, CKR_MECHANISM_PARAM_INVALID);
            }
            return rpcMessagePrepare(response, request.callId, kRpcResponse);
        }
        case kRpcCall_C_Login:
            // An error answer is still a complete response, unlike the closed connection in the
            // next case. The tests below rely on the difference.
            return rpcMessagePrepareError(response, CKR_PIN_INCORRECT);
        case kRpcCall_C_GetSessionInfo:
            return false;  // closes the connection after the request
        default:
            return answerEmpty(request, response);
    }
}

class TokenTest : public ConnectedTest {
  protected:
    TokenTest() : ConnectedTest(answerToken) {}
};

// Null buffers ask for the size and succeed; buffers that are too small fail but still report the
// size. With room for one slot, the call gives CKR_BUFFER_TOO_SMALL and raises count from 1 to 2.
TEST_F(TokenTest, OutputLengthsFollowTheBufferRules) {
    CK_FUNCTION_LIST_PTR f = functions();
    CK_ULONG count = 0;
    EXPECT_EQ(f->C_GetSlotList(CK_FALSE, nullptr, &count), CKR_OK);
    EXPECT_EQ(count, 2u);
    CK_SLOT_ID one[1];
    count = 1;
    EXPECT_EQ(f->C_GetSlotList(CK_FALSE, one, &count), CKR_BUFFER_TOO_SMALL);
    EXPECT_EQ(count, 2u);

    unsigned char data[3] = {1, 2, 3};
    // The first C_Sign sets this to 4, and the second passes it back as the capacity of the
    // buffer, which is why it is not set again between them.
    CK_ULONG length = 0;
    EXPECT_EQ(f->C_Sign(1, data, sizeof data, nullptr, &length), CKR_OK);
    EXPECT_EQ(length, 4u);
    unsigned char signature[4] = {};
    EXPECT_EQ(f->C_Sign(1, data, sizeof data, signature, &length), CKR_OK);
    EXPECT_EQ(signature[0], 9);
    // A null length pointer: the daemon signs, then the call is refused.
    EXPECT_EQ(f->C_Sign(1, data, sizeof data, signature, nullptr), CKR_ARGUMENTS_BAD);
    EXPECT_EQ(daemon_.calls().back(), kRpcCall_C_Sign);
}

// The daemon refuses C_EncryptInit unless the IV came through, so CKR_OK here also vouches for the
// encoding of the mechanism. The failed login must then return the daemon's own code and put the
// connection back in the pool.
TEST_F(TokenTest, MechanismParameterAndDaemonErrorsPassThrough) {
    CK_FUNCTION_LIST_PTR f = functions();
    unsigned char iv[16] = {};
    iv[15] = 0xEE;
    CK_MECHANISM cbc{CKM_AES_CBC_PAD, iv, sizeof iv};
    EXPECT_EQ(f->C_EncryptInit(1, &cbc, 2), CKR_OK);
    unsigned char pin[4] = {'0', '0', '0', '0'};
    EXPECT_EQ(f->C_Login(1, CKU_USER, pin, sizeof pin), CKR_PIN_INCORRECT);
    EXPECT_EQ(poolIdleCount(), 1u) << "a daemon error leaves the connection usable";
}

TEST_F(TokenTest, BrokenConnectionIsNotPooled) {
    // C_Initialize leaves one idle connection. The next call takes it, so the daemon's hang-up
    // hits a pooled connection and not a fresh one.
    ASSERT_EQ(poolIdleCount(), 1u);
    int before = daemon_.connections();
    LogCapture log;
    CK_SESSION_INFO info;
    EXPECT_EQ(functions()->C_GetSessionInfo(1, &info), CKR_DEVICE_ERROR);
    EXPECT_TRUE(log.has("couldn't receive data: daemon closed connection"));
    EXPECT_EQ(poolIdleCount(), 0u);
    CK_ULONG count = 0;
    EXPECT_EQ(functions()->C_GetSlotList(CK_FALSE, nullptr, &count), CKR_OK);
    // Exactly one more connection shows that the broken one was dropped and that the next call
    // opened its own without an error reaching the host.
    EXPECT_EQ(daemon_.connections(), before + 1);
}

// A daemon that has gone must not keep a host from shutting down. The failure to tell it is
// logged, C_Finalize still gives CKR_OK, and the module really ends up uninitialised.
TEST_F(TokenTest, FinalizeWithoutDaemonSucceeds) {
    daemon_.stop();
    LogCapture log;
    EXPECT_EQ(functions()->C_Finalize(nullptr), CKR_OK);
    EXPECT_TRUE(log.has("finalizing the daemon returned an error: 48"));
    CK_INFO info;
    EXPECT_EQ(functions()->C_GetInfo(&info), CKR_CRYPTOKI_NOT_INITIALIZED);
}

// A byte that depends on its position, so a byte out of place shows.
unsigned char patternByte(size_t at) {
    // Since 31 and 251 have no common factor, 251 positions in a row give 251 different values: 0
    // gives 7, 1 gives 38, and 7 returns at 251. A shift by 64 or 4096 bytes, or any other
    // distance that is not a multiple of 251, therefore changes what is read.
    return static_cast<unsigned char>((at * 31 + 7) % 251);
}

// Answers C_GenerateRandom with as many pattern bytes as were asked for.
bool answerPattern(RpcMessage& request, RpcMessage& response) {
    // Other calls need an answer too, above all the C_Initialize in SetUp.
    if (request.callId != kRpcCall_C_GenerateRandom) {
        return answerEmpty(request, response);
    }
    CK_ULONG session = 0;
    RpcOutputBuffer output;
    request.readUlong(session);
    request.readByteBuffer(output);
    std::vector<unsigned char> bytes(output.length);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = patternByte(i);
    }
    rpcMessagePrepare(response, request.callId, kRpcResponse);
    return response.writeByteArray(bytes.data(), bytes.size());
}

// A daemon whose way of writing each response the test chooses before its call.
class FramingTest : public ConnectedTest {
  protected:
    // The base class, and with it the daemon, is built before deliverMutex_ and deliver_, which
    // the lambda uses. This holds as long as nothing asks the daemon for a response before SetUp,
    // when the members exist.
    FramingTest()
        : ConnectedTest(answerPattern, [this](int fd, const std::vector<unsigned char>& frame) {
              std::lock_guard lock(deliverMutex_);
              return deliver_(fd, frame);
          }) {}

    // The daemon holds the same mutex while it writes a response, so this waits for a delivery in
    // progress and takes effect from the next one.
    void deliverWith(FakeDaemon::Sender deliver) {
        std::lock_guard lock(deliverMutex_);
        deliver_ = std::move(deliver);
    }

    // Asks for `length` random bytes and checks every byte that came back.
    void expectPattern(CK_ULONG length) {
        std::vector<unsigned char> out(length);
        ASSERT_EQ(functions()->C_GenerateRandom(1, out.data(), length), CKR_OK);
        for (size_t i = 0; i < out.size(); ++i) {
            ASSERT_EQ(out[i], patternByte(i)) << "at byte " << i;
        }
    }

    std::mutex deliverMutex_;
    FakeDaemon::Sender deliver_ = test::sendWhole;
};

// Writes the frame in pieces cut at `cuts`, each read by the module before the next is written.
FakeDaemon::Sender sendInPieces(std::vector<size_t> cuts) {
    // Cuts of 1, 3 and 4 give pieces of 1, 2 and 1 bytes and then the rest. They must rise and
    // stay within the frame, as the sizes are unsigned differences and would wrap round. The list
    // is copied because the sender outlives this function.
    return [cuts](int fd, const std::vector<unsigned char>& frame) {
        size_t from = 0;
        for (size_t cut : cuts) {
            if (!test::sendThenWaitRead(fd, frame.data() + from, cut - from)) {
                return false;
            }
            from = cut;
        }
        return test::sendThenWaitRead(fd, frame.data() + from, frame.size() - from);
    };
}

TEST_F(FramingTest, ResponseArrivingInPiecesIsJoined) {
    struct PieceCase {
        const char* name;
        CK_ULONG randomLength;
        std::vector<size_t> cuts;  // offsets into the frame, its 4-byte length first
    };
    // The response buffer starts at 64 bytes: the first cases outgrow it after part of the body
    // has arrived into it.
    const std::vector<PieceCase> cases = {
        {"length split", 300, {2}},
        {"length split twice, then the body", 300, {1, 3, 4}},
        {"length alone, then the body", 300, {4}},
        {"body split", 300, {4 + 20, 4 + 200}},
        {"large body in one write", 1 << 20, {}},
        {"large body after a split length", 1 << 20, {3}},
        {"small body after a large one", 16, {2, 4 + 5}},
    };
    ASSERT_FALSE(cases.empty());
    for (const PieceCase& c : cases) {
        SCOPED_TRACE(c.name);
        deliverWith(c.cuts.empty() ? FakeDaemon::Sender(test::sendWhole) : sendInPieces(c.cuts));
        expectPattern(c.randomLength);
    }
    // Reading too little or too much of any frame would have spoilt the connection for the next
    // call and forced a second one.
    EXPECT_EQ(daemon_.connections(), 1) << "every response ended where its frame did";
    EXPECT_EQ(poolIdleCount(), 1u);
}

// The first frame is complete and correct, yet the call must fail. If the connection went back to
// the pool with the extra frame unread, the next call on it would take that frame as its own
// answer.
TEST_F(FramingTest, DaemonSendingAFrameTooManyBreaksTheConnection) {
    ASSERT_EQ(poolIdleCount(), 1u);
    deliverWith([](int fd, const std::vector<unsigned char>& frame) {
        // Both frames go out in one write, so the surplus can already be waiting when the module
        // reads the first.
        std::vector<unsigned char> twice(frame);
        twice.insert(twice.end(), frame.begin(), frame.end());
        return test::sendWhole(fd, twice);
    });
    LogCapture log;
    unsigned char out[8];
    EXPECT_EQ(functions()->C_GenerateRandom(1, out, sizeof out), CKR_DEVICE_ERROR);
    EXPECT_TRUE(log.has("couldn't receive data: more data than the response frame"));
    EXPECT_EQ(poolIdleCount(), 0u);

    // Put back before the next call, which would otherwise get two frames again and fail in the
    // same way.
    deliverWith(test::sendWhole);
    expectPattern(sizeof out);
    EXPECT_EQ(daemon_.connections(), 2) << "the next call opened a connection of its own";
}

// Holds every C_GetSlotList until nine are waiting, so nine connections are in use at once.
struct Gate {
    std::mutex mutex;
    std::condition_variable allHere;
    int waiting = 0;
};
// Global because the handler is a plain function with no state of its own. The count is never
// reset, so once nine calls have come, later ones pass without waiting.
Gate g_slotGate;

bool answerAfterNine(RpcMessage& request, RpcMessage& response) {
    if (request.callId == kRpcCall_C_GetSlotList) {
        std::unique_lock lock(g_slotGate.mutex);
        ++g_slotGate.waiting;
        g_slotGate.allHere.notify_all();
        // Each arrival wakes all the waiters, but the test for nine lets none go before the ninth.
        // Waiting gives up the mutex, without which the second call could not be counted.
        g_slotGate.allHere.wait(lock, [] { return g_slotGate.waiting >= 9; });
        rpcMessagePrepare(response, request.callId, kRpcResponse);
        return response.writeUlongArray(nullptr, 0);
    }
    return answerEmpty(request, response);
}

class PoolTest : public ConnectedTest {
  protected:
    PoolTest() : ConnectedTest(answerAfterNine) {}
};

// The connection left by C_Initialize serves one caller and eight more are opened, which makes
// nine. As the calls end, the pool takes connections back up to its limit and the one left over
// must be closed.
TEST_F(PoolTest, NineCallsAtOnceLeaveEightPooled) {
    std::vector<std::thread> callers;
    // Starting from an error code makes a result that was never written show up as a failure. Each
    // thread writes its own element, so no lock is needed.
    std::vector<CK_RV> results(9, CKR_GENERAL_ERROR);
    for (int i = 0; i < 9; ++i) {
        // The index is captured by value because the loop changes it while the threads are
        // starting.
        callers.emplace_back([&results, i] {
            CK_ULONG count = 0;
            results[i] = functions()->C_GetSlotList(CK_FALSE, nullptr, &count);
        });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    for (CK_RV rv : results) {
        EXPECT_EQ(rv, CKR_OK);
    }
    EXPECT_EQ(daemon_.connections(), 9);
    EXPECT_EQ(poolIdleCount(), kPoolLimit);
}

}  // namespace
}  // namespace hsmproxy
