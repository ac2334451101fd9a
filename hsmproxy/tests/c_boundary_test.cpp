// No exception leaves the module: an allocation that fails inside an entry point gives
// CKR_HOST_MEMORY, any other exception CKR_GENERAL_ERROR, and the module goes on working.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "c_boundary.h"
#include "entry_points.h"
#include "fake_daemon.h"
#include "module_entry.h"
#include "test_support.h"

namespace {

// Armed on one thread at a time: every allocation there fails.
thread_local bool g_failAllocations = false;

}  // namespace

// This replaces the allocator of the whole test program, so unarmed it must keep the standard's
// rules: a size of 0 still needs a pointer that is not null, hence malloc(1), and failure is
// thrown, not returned.
void* operator new(std::size_t size) {
    if (g_failAllocations) {
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
// Memory now comes from malloc, so both the plain and the sized form must be replaced to give it
// back through free.
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace hsmproxy {
namespace {

using test::FakeDaemon;
using test::functions;
using test::initializeAt;

// The flag is thread-local, so other threads go on allocating while the call fails. It is cleared
// before the caller's EXPECT_EQ looks at the result, because gtest allocates when it builds a
// message. The call has to return and not throw, or the flag would stay set.
template <typename Call>
CK_RV withAllocationsFailing(Call&& call) {
    g_failAllocations = true;
    const CK_RV rv = call();
    g_failAllocations = false;
    return rv;
}

// The daemon closes every connection once it has answered, so each call opens a new one.
bool answerThenClose(int fd, const std::vector<unsigned char>& frame) {
    test::sendWhole(fd, frame);
    return false;
}

// Each test starts with an initialised module. TearDown ignores the result of C_Finalize, so a
// test may finalise the module itself.
class AllocationFailureTest : public ::testing::Test {
  protected:
    AllocationFailureTest() : daemon_(test::answerEmpty, answerThenClose) {}
    void SetUp() override { ASSERT_EQ(initializeAt(daemon_.path()), CKR_OK); }
    void TearDown() override { functions()->C_Finalize(nullptr); }
    FakeDaemon daemon_;
};

TEST_F(AllocationFailureTest, EveryShapeOfEntryPointGivesHostMemory) {
    using EntryCall = CK_RV (*)(CK_FUNCTION_LIST_PTR);
    struct EntryCase {
        const char* name;
        EntryCall call;
    };
    // The arguments are static because the lambdas below become plain function pointers, which
    // can't capture locals.
    static CK_BYTE bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    static CK_ULONG length = sizeof bytes;
    static CK_ULONG ulongs[4];
    static CK_ATTRIBUTE attribute{CKA_LABEL, bytes, sizeof bytes};
    static CK_MECHANISM mechanism{CKM_SHA256, nullptr, 0};
    static CK_OBJECT_HANDLE handle;
    static CK_INFO info;
    static CK_TOKEN_INFO token;
    static CK_SESSION_INFO session;
    // The arguments have to get past the checks made before any work is done: a session of 0, for
    // instance, would give CKR_SESSION_HANDLE_INVALID and the allocation would never be reached.
    // The calls need not make sense to a daemon, since none should succeed.
    const std::vector<EntryCase> cases = {
        {"C_GetInfo", [](CK_FUNCTION_LIST_PTR f) { return f->C_GetInfo(&info); }},
        {"C_GetSlotList",
         [](CK_FUNCTION_LIST_PTR f) { return f->C_GetSlotList(CK_TRUE, ulongs, &length); }},
        {"C_GetTokenInfo", [](CK_FUNCTION_LIST_PTR f) { return f->C_GetTokenInfo(0, &token); }},
        {"C_WaitForSlotEvent",
         [](CK_FUNCTION_LIST_PTR f) { return f->C_WaitForSlotEvent(0, ulongs, nullptr); }},
        {"C_OpenSession",
         [](CK_FUNCTION_LIST_PTR f) {
             return f->C_OpenSession(0, CKF_SERIAL_SESSION, nullptr, nullptr, &handle);
         }},
        {"C_CloseSession", [](CK_FUNCTION_LIST_PTR f) { return f->C_CloseSession(1); }},
        {"C_GetSessionInfo",
         [](CK_FUNCTION_LIST_PTR f) { return f->C_GetSessionInfo(1, &session); }},
        {"C_Login",
         [](CK_FUNCTION_LIST_PTR f) { return f->C_Login(1, CKU_USER, bytes, sizeof bytes); }},
        {"C_CreateObject",
         [](CK_FUNCTION_LIST_PTR f) { return f->C_CreateObject(1, &attribute, 1, &handle); }},
        {"C_GetAttributeValue",
         [](CK_FUNCTION_LIST_PTR f) { return f->C_GetAttributeValue(1, 2, &attribute, 1); }},
        {"C_FindObjects",
         [](CK_FUNCTION_LIST_PTR f) { return f->C_FindObjects(1, ulongs, 4, &length); }},
        {"C_DestroyObject", [](CK_FUNCTION_LIST_PTR f) { return f->C_DestroyObject(1, 2); }},
        {"C_SignInit", [](CK_FUNCTION_LIST_PTR f) { return f->C_SignInit(1, &mechanism, 2); }},
        {"C_DigestInit", [](CK_FUNCTION_LIST_PTR f) { return f->C_DigestInit(1, &mechanism); }},
        {"C_Sign", [](CK_FUNCTION_LIST_PTR f) { return f->C_Sign(1, bytes, 4, bytes, &length); }},
        {"C_SignUpdate",
         [](CK_FUNCTION_LIST_PTR f) { return f->C_SignUpdate(1, bytes, sizeof bytes); }},
        {"C_DigestFinal",
         [](CK_FUNCTION_LIST_PTR f) { return f->C_DigestFinal(1, bytes, &length); }},
        {"C_Verify", [](CK_FUNCTION_LIST_PTR f) { return f->C_Verify(1, bytes, 4, bytes, 4); }},
        {"C_GenerateKeyPair",
         [](CK_FUNCTION_LIST_PTR f) {
             return f->C_GenerateKeyPair(1, &mechanism, &attribute, 1, &attribute, 1, &handle,
                                         &handle);
         }},
        {"C_WrapKey",
         [](CK_FUNCTION_LIST_PTR f) { return f->C_WrapKey(1, &mechanism, 2, 3, bytes, &length); }},
        {"C_GenerateRandom",
         [](CK_FUNCTION_LIST_PTR f) { return f->C_GenerateRandom(1, bytes, sizeof bytes); }},
    };
    ASSERT_FALSE(cases.empty());
    CK_FUNCTION_LIST_PTR f = functions();
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Waiting here keeps a case from starting while the connection of the case before, or of
        // C_Initialize, is still being closed.
        ASSERT_TRUE(daemon_.waitUntilNoConnection());
        // Several calls take this as an output too, so it is set again in case one of them changed
        // it.
        length = sizeof bytes;
        EXPECT_EQ(withAllocationsFailing([&] { return c.call(f); }), CKR_HOST_MEMORY);
    }
    // One ordinary call with allocation working again shows that the failures left no lock held
    // and no broken state behind.
    ASSERT_TRUE(daemon_.waitUntilNoConnection());
    EXPECT_EQ(f->C_Logout(1), CKR_OK) << "the module works on after the failures";
}

TEST_F(AllocationFailureTest, FailedInitialisationLeavesTheModuleUninitialised) {
    // SetUp has already initialised the module, and a second C_Initialize would be refused before
    // it reached the failure under test.
    ASSERT_EQ(functions()->C_Finalize(nullptr), CKR_OK);
    // The string is built before allocations are made to fail, and it must outlive the call
    // because pReserved points into it.
    std::string arguments = "socket=" + daemon_.path();
    CK_C_INITIALIZE_ARGS args{};
    args.flags = CKF_OS_LOCKING_OK;
    args.pReserved = arguments.data();
    CK_FUNCTION_LIST_PTR f = functions();
    EXPECT_EQ(withAllocationsFailing([&] { return f->C_Initialize(&args); }), CKR_HOST_MEMORY);
    CK_INFO info;
    // Both results are needed: a half-finished start could pass for initialised here, or make the
    // next C_Initialize answer CKR_CRYPTOKI_ALREADY_INITIALIZED.
    EXPECT_EQ(functions()->C_GetInfo(&info), CKR_CRYPTOKI_NOT_INITIALIZED);
    EXPECT_EQ(initializeAt(daemon_.path()), CKR_OK);
}

// Has the shape of an entry point that takes a session, so CBoundary can wrap it like a real one.
CK_RV throwsLogicError(CK_SESSION_HANDLE) {
    throw std::logic_error("a fault of the module");
}

// Calls the wrapper directly, so neither a daemon nor an initialised module is needed. The text of
// the exception must reach the log, as the return code alone doesn't tell one fault from another.
TEST(CBoundaryTest, OtherExceptionsGiveGeneralError) {
    test::LogCapture log;
    EXPECT_EQ(CBoundary<&throwsLogicError>::call(1), CKR_GENERAL_ERROR);
    EXPECT_TRUE(log.has("call failed: a fault of the module"));
}

}  // namespace
}  // namespace hsmproxy
