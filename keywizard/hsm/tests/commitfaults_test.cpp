// A key change on a token whose module fails one chosen call while the new keys or the new
// certificate are committed: afterwards the token holds one complete key set, the old or the new
// one, and a later load (as the wizard's prompt makes it) finds it and signs with it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "pkiapi/container.h"
#include "pkiapi/devices.h"
#include "softhsm_fixture.h"
#include "tokencontainer.h"
#include "tokenstore/tokenstore.h"

namespace {

using ArmFunction = void (*)(const char*, long);
using FiredFunction = int (*)();

struct FaultCase {
    const char* function;
    long nth;
};

std::string caseName(const ::testing::TestParamInfo<FaultCase>& info) {
    return std::string(info.param.function + 2) + "_" + std::to_string(info.param.nth);
}

class CommitFaultTest : public SoftHsmFixture, public ::testing::WithParamInterface<FaultCase> {
  protected:
    void SetUp() override {
        SoftHsmFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        const char* faultModule = std::getenv("FAULT_P11_MODULE");
        ASSERT_NE(faultModule, nullptr);
        setenv("FAULT_P11_TARGET", modulePath().c_str(), 1);
        module_ = dlopen(faultModule, RTLD_NOW);
        ASSERT_NE(module_, nullptr) << dlerror();
        arm_ = reinterpret_cast<ArmFunction>(dlsym(module_, "faultP11Arm"));
        fired_ = reinterpret_cast<FiredFunction>(dlsym(module_, "faultP11Fired"));
        ASSERT_TRUE(arm_ && fired_);
        setP11ModulePath(kP11MediaHSM, faultModule);

        testpki::CertSpec caSpec;
        caSpec.commonName = "Token CA";
        caSpec.ca = true;
        ca_ = testpki::makeCert(caSpec);
        ASSERT_TRUE(initTokenWithTool("holder"));
        TCP11Slot slot;
        ASSERT_TRUE(findSlot("holder", slot));
        path_ = "$:" + slot.getTokenName();
        ASSERT_NO_FATAL_FAILURE(tokencontainer::writeContainer(slot, kUserPin, ca_, 5));
    }

    void TearDown() override {
        if (arm_ != nullptr) {
            arm_(nullptr, 0);
        }
        doneP11Lib();
        SoftHsmFixture::TearDown();
        if (module_ != nullptr) {
            dlclose(module_);
        }
    }

    // New keys and their requests, committed; the bare signature request. With a fault (the call
    // to fail in the commit) committed receives the commit's result and nothing is returned.
    std::vector<unsigned char> makeNewKeys(const FaultCase* fault = nullptr,
                                           TResult* committed = nullptr) {
        TLyX509Csp csp;
        EXPECT_EQ(csp.load(path_, kUserPin), 0u);
        oldKeyId_ = csp.getSelfCrt()->getKeyIDStr();
        EXPECT_EQ(csp.beginUpdate(), 0u);
        std::vector<unsigned char> sign(0x4000), ka(0x4000);
        unsigned signLength = 0x4000, kaLength = 0x4000;
        EXPECT_EQ(
            csp.LyX_ChangeDefaultKeysEx(0x38000, sign.data(), &signLength, ka.data(), &kaLength),
            0u);
        if (fault != nullptr) {
            arm_(fault->function, fault->nth);
        }
        const TResult ended = csp.endUpdate(false);
        arm_(nullptr, 0);
        if (committed != nullptr) {
            *committed = ended;
            return {};
        }
        EXPECT_EQ(ended, 0u);
        std::vector<unsigned char> bare(0x4000);
        unsigned length = 0x4000;
        EXPECT_EQ(csp.LyX_GetX509Object(bare.data(), &length, kLyXObjSignRequestBare), 0u);
        bare.resize(length);
        return bare;
    }

    // Loads the token's container and checks that it is one whole key set.
    void expectOneCompleteSet(const std::string& newKeyId, bool& isNew) {
        TLyX509Csp csp;
        ASSERT_EQ(csp.load(path_, kUserPin), 0u);
        ASSERT_NE(csp.getSelfCrt(), nullptr);
        const std::string current = csp.getSelfCrt()->getKeyIDStr();
        isNew = current == newKeyId;
        if (isNew) {
            EXPECT_EQ(csp.reqCount(), 1) << "the key-agreement request still waits";
        } else {
            EXPECT_EQ(current, oldKeyId_);
            EXPECT_EQ(csp.reqCount(), 2) << "both requests of the old set";
        }
        TLyXSign sign;
        const char data[] = "after a failed commit";
        ASSERT_EQ(csp.signData(data, sizeof data, sign), 0u);
        EXPECT_EQ(csp.verifyData(data, sizeof data, sign, *csp.getSelfCrt()), 0u);
    }

    // Every object of the token, seen through a session of its own.
    std::size_t tokenObjectCount() {
        TCP11Slot slot;
        EXPECT_TRUE(findSlot("holder", slot));
        TCP11Token token;
        EXPECT_EQ(token.startSession(slot, false), 0u);
        EXPECT_EQ(token.login(kUserPin, false), 0u);
        std::vector<CK_OBJECT_HANDLE> found;
        EXPECT_EQ(token.findObjects({}, found), 0u);
        return found.size();
    }

    void* module_ = nullptr;
    ArmFunction arm_ = nullptr;
    FiredFunction fired_ = nullptr;
    testpki::Issued ca_;
    std::string path_;
    std::string oldKeyId_;
};

TEST_P(CommitFaultTest, TheTokenKeepsOneCompleteKeySet) {
    const std::vector<unsigned char> request = makeNewKeys();
    ASSERT_FALSE(request.empty());
    const std::vector<unsigned char> issued =
        tokencontainer::certificateForRequest(ca_, request, true);
    std::string newKeyId;
    {
        TLyX509 cert;
        ASSERT_EQ(cert.fromDER(issued.data(), issued.size()), 0u);
        newKeyId = cert.getKeyIDStr();
    }
    TResult committed = 0;
    {
        TLyX509Csp csp;
        ASSERT_EQ(csp.load(path_, kUserPin), 0u);
        arm_(GetParam().function, GetParam().nth);
        committed = csp.putStorageCertificate(issued.data(), static_cast<unsigned>(issued.size()));
        arm_(nullptr, 0);
    }
    ASSERT_TRUE(fired_() != 0 || GetParam().nth > 50) << "the armed call did not come";
    // Objects are created before the switch: a failure there keeps the old set and fails the
    // commit. Relabelling and destroying come after it: the new set stands, the commit
    // succeeded, and what was left undone the next commit does.
    const bool beforeSwitch = fired_() != 0 && std::string(GetParam().function) == "C_CreateObject";
    if (beforeSwitch) {
        EXPECT_TRUE(isErrorCode(committed)) << std::hex << committed;
    } else {
        EXPECT_EQ(committed, 0u);
    }
    bool isNew = false;
    ASSERT_NO_FATAL_FAILURE(expectOneCompleteSet(newKeyId, isNew));
    EXPECT_EQ(isNew, !beforeSwitch);

    // The next commit leaves nothing of the failed one behind: once both certificates are in,
    // the token holds two key pairs with their certificates, the CA's, the two retired ones and
    // one commit record.
    {
        TLyX509Csp csp;
        ASSERT_EQ(csp.load(path_, kUserPin), 0u);
        if (!isNew) {
            ASSERT_EQ(
                csp.putStorageCertificate(issued.data(), static_cast<unsigned>(issued.size())), 0u);
        }
        std::vector<unsigned char> bare(0x4000);
        unsigned length = 0x4000;
        ASSERT_EQ(csp.LyX_GetX509Object(bare.data(), &length, kLyXObjKaRequestBare), 0u);
        bare.resize(length);
        const auto kaCert = tokencontainer::certificateForRequest(ca_, bare, false);
        ASSERT_EQ(csp.putStorageCertificate(kaCert.data(), static_cast<unsigned>(kaCert.size())),
                  0u);
    }
    EXPECT_EQ(tokenObjectCount(), 2u * 3 + 1 + 2 + 1);
}

// The call of the commit that fails, counted from the first; the last one never comes.
const FaultCase kFaultCases[] = {
    {"C_DestroyObject", 1},     {"C_DestroyObject", 2},   {"C_DestroyObject", 3},
    {"C_DestroyObject", 4},     {"C_DestroyObject", 5},   {"C_SetAttributeValue", 1},
    {"C_SetAttributeValue", 2}, {"C_CreateObject", 1},    {"C_CreateObject", 2},
    {"C_CreateObject", 3},      {"C_DestroyObject", 100},
};
INSTANTIATE_TEST_SUITE_P(Calls, CommitFaultTest, ::testing::ValuesIn(kFaultCases), caseName);

class NewKeysCommitFaultTest : public CommitFaultTest {};

// The commit of new keys: before the switch the token keeps the current keys alone, after it
// the current keys with the new ones waiting for their certificates.
TEST_P(NewKeysCommitFaultTest, TheTokenKeepsOneCompleteKeySet) {
    TResult committed = 0;
    makeNewKeys(&GetParam(), &committed);
    ASSERT_TRUE(fired_() != 0) << "the armed call did not come";
    const bool beforeSwitch = std::string(GetParam().function) == "C_CreateObject";
    EXPECT_EQ(isErrorCode(committed), beforeSwitch) << std::hex << committed;
    TLyX509Csp csp;
    ASSERT_EQ(csp.load(path_, kUserPin), 0u);
    ASSERT_NE(csp.getSelfCrt(), nullptr);
    EXPECT_EQ(csp.getSelfCrt()->getKeyIDStr(), oldKeyId_);
    EXPECT_EQ(csp.reqCount(), beforeSwitch ? 0 : 2);
    TLyXSign sign;
    const char data[] = "after a failed commit of new keys";
    ASSERT_EQ(csp.signData(data, sizeof data, sign), 0u);
    EXPECT_EQ(csp.verifyData(data, sizeof data, sign, *csp.getSelfCrt()), 0u);
}

// Its calls: the record of the labelled container, two requests and the new record are
// created, four key objects relabelled, the first record destroyed.
const FaultCase kNewKeysFaultCases[] = {
    {"C_CreateObject", 1},      {"C_CreateObject", 2},      {"C_CreateObject", 4},
    {"C_SetAttributeValue", 1}, {"C_SetAttributeValue", 3}, {"C_DestroyObject", 1},
};
INSTANTIATE_TEST_SUITE_P(Calls, NewKeysCommitFaultTest, ::testing::ValuesIn(kNewKeysFaultCases),
                         caseName);

}  // namespace
