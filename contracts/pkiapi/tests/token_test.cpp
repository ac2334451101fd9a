// Token containers on a hermetic SoftHSM2 token: loading, key change inside an update bracket,
// certificates back, cancel, bad tokens and modules, and the device calls.
#include "containerfixture.h"
#include "softhsm_fixture.h"
#include "tokencontainer.h"

#include <tokenstore/tokenstore.h>

#include <baselib/translation.h>

#include <openssl/sha.h>

#include <algorithm>
#include <fstream>
#include <tuple>

namespace {

using testcontainer::object;

// Every object of the token as (class, label, id, value); values of keys are not readable.
using TokenObject = std::tuple<CK_OBJECT_CLASS, TCString, TCP11Bytes, TCP11Bytes>;

class TokenContainerTest : public SoftHsmFixture {
  protected:
    void SetUp() override {
        SoftHsmFixture::SetUp();
        // A skip in the base SetUp returns from that function alone. Without this check the code
        // below would go on and look for a token that was not made.
        if (IsSkipped()) {
            return;
        }
        registerPkiApiMessages();
        testpki::CertSpec caSpec;
        caSpec.commonName = "Token CA";
        caSpec.ca = true;
        ca_ = testpki::makeCert(caSpec);
        ASSERT_TRUE(initTokenWithTool("holder"));
        TCP11Slot slot;
        ASSERT_TRUE(findSlot("holder", slot));
        // This form, "$:" followed by the token's name, is what the library takes as a container
        // path on a device. A file path has no such prefix.
        path_ = "$:" + slot.getTokenName();
        ASSERT_NO_FATAL_FAILURE(tokencontainer::writeContainer(slot, kUserPin, ca_, 5));
    }

    void TearDown() override {
        // Device lists keep their module loaded until the PKCS#11 layer is shut down.
        doneP11Lib();
        SoftHsmFixture::TearDown();
    }

    // What the token holds, read through a session of its own (no container may be open).
    std::vector<TokenObject> tokenObjects(const std::string& label = "holder") {
        TCP11Slot slot;
        EXPECT_TRUE(findSlot(label, slot));
        TCP11Token token;
        EXPECT_EQ(token.startSession(slot, false), 0u);
        // PKCS#11 shows private objects only after login, so without it the private keys would be
        // missing from the snapshot.
        EXPECT_EQ(token.login(kUserPin, false), 0u);
        std::vector<TokenObject> objects;
        for (CK_OBJECT_CLASS objectClass :
             {CKO_PRIVATE_KEY, CKO_PUBLIC_KEY, CKO_CERTIFICATE, CKO_DATA}) {
            TCP11ObjectFilter filter;
            filter.objectClass = objectClass;
            std::vector<CK_OBJECT_HANDLE> found;
            EXPECT_EQ(token.findObjects(filter, found), 0u);
            for (CK_OBJECT_HANDLE handle : found) {
                // The handle is left out of the entry on purpose: PKCS#11 does not promise the
                // same handle in another session, and two snapshots of an unchanged token could
                // then differ.
                TokenObject entry{objectClass, {}, {}, {}};
                // The results of the read calls are not checked. An attribute that cannot be read
                // leaves its field empty, and the snapshots still compare.
                token.readLabel(handle, std::get<1>(entry));
                token.readId(handle, std::get<2>(entry));
                if (objectClass == CKO_CERTIFICATE || objectClass == CKO_DATA) {
                    token.readValue(handle, std::get<3>(entry));
                }
                objects.push_back(std::move(entry));
            }
        }
        // The order in which a token finds its objects is not fixed. Sorting makes two snapshots
        // equal whenever their contents are, so tests can compare them with a plain ==.
        std::sort(objects.begin(), objects.end());
        return objects;
    }

    static std::size_t countLabelled(const std::vector<TokenObject>& objects,
                                     const TCString& label) {
        return static_cast<std::size_t>(
            std::count_if(objects.begin(), objects.end(),
                          [&label](const TokenObject& o) { return std::get<1>(o) == label; }));
    }

    // Made at changedAt_: the token's keys sign the requests at that time.
    void changeKeys(TLyX509Csp& csp) {
        std::vector<unsigned char> sign(0x4000), ka(0x4000);
        unsigned signLength = 0x4000, kaLength = 0x4000;
        ASSERT_EQ(csp.LyX_ChangeDefaultKeysEx(0x38000, sign.data(), &signLength, ka.data(),
                                              &kaLength, changedAt_),
                  0u);
        // Only the bytes that the call reports as used are copied; the rest of each 16384-byte
        // buffer is filler. The members keep the requests after csp is closed, for comparison with
        // what a later load finds.
        signRequest_.assign(sign.begin(), sign.begin() + signLength);
        kaRequest_.assign(ka.begin(), ka.begin() + kaLength);
    }

    testpki::TempDir dir_;
    testpki::Issued ca_;
    std::string path_;
    std::vector<unsigned char> signRequest_, kaRequest_;
    // Three days back, 3 * 86400 = 259200 seconds, is far enough from the clock to show that the
    // signing time in a request comes from this argument. As a constant member it is fixed once
    // per test, so both requests carry the same time.
    const std::time_t changedAt_ = std::time(nullptr) - 3 * 86400;
};

TEST_F(TokenContainerTest, LoadsWithTheRightPinAndRefusesAWrongOneUntouched) {
    const auto before = tokenObjects();
    {
        TLyX509Csp csp;
        // The wrong PIN comes first and the same object is then loaded again, which shows that a
        // refusal leaves it usable.
        EXPECT_EQ(csp.load(path_, "wrong-pin"), kLyXWrongPassword);
        EXPECT_TRUE(csp.empty());
        ASSERT_EQ(csp.load(path_, kUserPin), 0u);
        EXPECT_FALSE(csp.container()->isFile());
        EXPECT_EQ(csp.commonName(), "Token holder");
        ASSERT_NE(csp.getSelfCrt(), nullptr);
        EXPECT_EQ(csp.LyX_NeedChangeDefaultKeys(14, nullptr), kLyXDueSelfConfirmed);

        TLyXSign sign;
        const char data[] = "login block";
        ASSERT_EQ(csp.signData(data, sizeof data, sign), 0u);
        EXPECT_EQ(csp.verifyData(data, sizeof data, sign, *csp.getSelfCrt()), 0u);
        // sizeof counts the terminating zero, so 12 bytes were signed. Checking 11 of them must
        // fail, which shows that the signature covers the data to its last byte.
        EXPECT_NE(csp.verifyData(data, sizeof data - 1, sign, *csp.getSelfCrt()), 0u);
    }
    // The block above has closed the container, as tokenObjects requires. Loading, a refused PIN
    // and signing must all leave the token as it was.
    EXPECT_EQ(tokenObjects(), before);
}

TEST_F(TokenContainerTest, CertificateOfAnotherKeyIsRefused) {
    {
        TCP11Slot slot;
        ASSERT_TRUE(findSlot("holder", slot));
        TCP11Token token;
        ASSERT_EQ(token.startSession(slot, true), 0u);
        ASSERT_EQ(token.login(kUserPin, false), 0u);
        TCP11ObjectFilter filter;
        // The class is needed besides the label, because the key pair carries "lyx-sign" too.
        filter.objectClass = CKO_CERTIFICATE;
        filter.label = "lyx-sign";
        CK_OBJECT_HANDLE stored = CK_INVALID_HANDLE;
        ASSERT_EQ(token.findObject(filter, stored), 0u);
        TCP11Bytes id;
        // The id has to be read before the object is destroyed. The new certificate gets the same
        // id and label and the same holder name, so it still looks like the key's partner and
        // differs in its public key.
        ASSERT_EQ(token.readId(stored, id), 0u);
        ASSERT_EQ(token.destroyObject(stored), 0u);
        pkicore::EvpPkeyPtr stranger = makeLyXKeyPair();
        const std::vector<unsigned char> der = tokencontainer::certificateFor(
            ca_, {.commonName = "Token holder", .profile = 1}, stranger.get());
        ASSERT_EQ(token.createCertificate("lyx-sign", id, TCP11Bytes(der.begin(), der.end())), 0u);
    }
    // The snapshot is taken after the exchange, so it shows whether the refused load changed
    // anything, not what the test did itself.
    const auto before = tokenObjects();
    TLyX509Csp csp;
    EXPECT_EQ(csp.load(path_, kUserPin), kLyXKeyMismatch);
    EXPECT_TRUE(csp.empty());
    EXPECT_EQ(tokenObjects(), before);
}

// The sessions of one token share their login: it must check each PIN and outlive each holder.
TEST_F(TokenContainerTest, ContainersOfOneTokenShareTheLoginSoundly) {
    // The first container is held by pointer so that it can be closed in the middle of the test,
    // while the second is still open.
    auto first = std::make_unique<TLyX509Csp>();
    ASSERT_EQ(first->load(path_, kUserPin), 0u);
    TLyX509Csp second;
    // In PKCS#11 the login belongs to the application and the token, not to one session. With the
    // first container logged in, a wrong PIN could be taken as already accepted, so the second
    // load must have it checked.
    EXPECT_EQ(second.load(path_, "wrong-pin"), kLyXWrongPassword);
    EXPECT_TRUE(second.empty());
    ASSERT_EQ(second.load(path_, kUserPin), 0u);
    // Closing the first container must not log the token out under the second one, which signs
    // right afterwards.
    first.reset();
    TLyXSign sign;
    EXPECT_EQ(second.signData("x", 1, sign), 0u);
}

TEST_F(TokenContainerTest, RemovedTokenFailsWithoutDamage) {
    TLyX509Csp csp;
    ASSERT_EQ(csp.load(path_, kUserPin), 0u);
    // SoftHSM2 keeps its tokens as files, so emptying the folder acts like pulling out the device
    // while the container is open.
    std::filesystem::remove_all(directory() / "tokens");
    std::filesystem::create_directories(directory() / "tokens");
    TResult code = csp.LyX_ChangeDefaultKeysEx(0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(isErrorCode(code)) << std::hex << code;
    // The failed key change must not leave a request behind in memory.
    EXPECT_EQ(csp.reqCount(), 0);
    TLyXSign sign;
    code = csp.signData("x", 1, sign);
    EXPECT_TRUE(isErrorCode(code)) << std::hex << code;
}

TEST_F(TokenContainerTest, KeyChangeEndToEndInsideAnUpdateBracket) {
    const auto before = tokenObjects();
    std::string oldKeyId;
    // Both values are declared outside the block because they are needed after csp is closed: the
    // bare request for issuing the certificate, the old key id for comparison.
    std::vector<unsigned char> signBare;
    {
        TLyX509Csp csp;
        ASSERT_EQ(csp.load(path_, kUserPin), 0u);
        oldKeyId = csp.getSelfCrt()->getKeyIDStr();
        ASSERT_EQ(csp.beginUpdate(), 0u);
        ASSERT_NO_FATAL_FAILURE(changeKeys(csp));
        ASSERT_FALSE(signRequest_.empty());
        ASSERT_FALSE(kaRequest_.empty());
        // The bare request is taken while the update is still open, so the new objects are already
        // readable from the container before the commit.
        signBare = object(csp, kLyXObjSignRequestBare);
        ASSERT_EQ(csp.endUpdate(false), 0u);
    }
    const auto committed = tokenObjects();
    EXPECT_EQ(countLabelled(committed, "lyx-new-sign"), 3u) << "key pair and request";
    EXPECT_EQ(countLabelled(committed, "lyx-new-ka"), 3u);
    // No object may still carry the draft label once the update has ended.
    EXPECT_EQ(countLabelled(committed, "lyx-draft"), 0u);

    // The requests made on the token pass openssl's CMS and PKCS#10 checks.
    testcontainer::expectOpensslAccepts(dir_, signRequest_, signBare);
    EXPECT_EQ(testcontainer::signingTime(signRequest_), changedAt_);
    EXPECT_EQ(testcontainer::signingTime(kaRequest_), changedAt_);

    std::string newKeyId;
    {
        TLyX509Csp reloaded;
        // This object knows nothing of the key change except what is stored on the token, so equal
        // bytes below show that both requests were saved whole.
        ASSERT_EQ(reloaded.load(path_, kUserPin), 0u);
        ASSERT_EQ(reloaded.reqCount(), 2);
        EXPECT_EQ(object(reloaded, kLyXObjSignRequest), signRequest_);
        EXPECT_EQ(object(reloaded, kLyXObjKaRequest), kaRequest_);
        testcontainer::expectOpensslAccepts(dir_, kaRequest_,
                                            object(reloaded, kLyXObjKaRequestBare));
        ASSERT_NE(reloaded.getSelfReq(), nullptr);
        EXPECT_TRUE(reloaded.getSelfReq()->confirmedBySelf());

        // A certificate issued by the openssl command line replaces the old signature key.
        const std::string issued = testcontainer::issueWithOpenssl(dir_, ca_, signBare);
        ASSERT_FALSE(issued.empty());
        ASSERT_EQ(
            reloaded.putStorageCertificate(issued.data(), static_cast<unsigned>(issued.size())),
            0u);
        newKeyId = reloaded.getSelfCrt()->getKeyIDStr();
        // Installing the certificate makes the new key current at once, in the same object and
        // without another load.
        EXPECT_NE(newKeyId, oldKeyId);
    }
    {
        TLyX509Csp third;
        ASSERT_EQ(third.load(path_, kUserPin), 0u);
        EXPECT_EQ(third.getSelfCrt()->getKeyIDStr(), newKeyId);
        // Two requests were pending and the signature certificate has used up one. The key
        // agreement request still waits for its own.
        EXPECT_EQ(third.reqCount(), 1);
        TLyXSign sign;
        const char data[] = "after the change";
        ASSERT_EQ(third.signData(data, sizeof data, sign), 0u);
        EXPECT_EQ(third.verifyData(data, sizeof data, sign, *third.getSelfCrt()), 0u);
    }
    // The replaced key pair is gone, its certificate kept as retired.
    const auto installed = tokenObjects();
    // The three objects are the new private key, the new public key and the issued certificate,
    // now under the label that the old set had.
    EXPECT_EQ(countLabelled(installed, "lyx-sign"), 3u);
    EXPECT_EQ(countLabelled(installed, "lyx-retired"), 1u);
    EXPECT_EQ(countLabelled(installed, "lyx-new-sign"), 0u);
    EXPECT_EQ(countLabelled(installed, "lyx-new-ka"), 3u);
    // The new certificate, the new key-agreement pair with its request, and the commit record.
    EXPECT_EQ(countLabelled(installed, "lyx-commit"), 1u);
    // The new signature pair takes the place of the old one, and the old certificate stays under
    // its new label, so these cancel out. What is added is 1 certificate, 3 key agreement objects
    // and 1 commit record, five in all.
    EXPECT_EQ(installed.size(), before.size() + 1 + 3 + 1);
}

TEST_F(TokenContainerTest, CancelLeavesTheTokenUnchanged) {
    const auto before = tokenObjects();
    {
        TLyX509Csp csp;
        ASSERT_EQ(csp.load(path_, kUserPin), 0u);
        ASSERT_EQ(csp.beginUpdate(), 0u);
        ASSERT_NO_FATAL_FAILURE(changeKeys(csp));
        // The cancel comes after both key pairs and requests have been made, so it has real work
        // to undo. The snapshot comparison afterwards would reveal a leftover draft or commit
        // record as well.
        ASSERT_EQ(csp.container()->cancelUpdate(), 0u);
        EXPECT_EQ(csp.reqCount(), 0);
    }
    EXPECT_EQ(tokenObjects(), before);
}

TEST_F(TokenContainerTest, TokenWithoutContainerObjectsGivesItsCode) {
    ASSERT_TRUE(initTokenWithTool("bare"));
    TCP11TokenStorage::closeAll();  // the module reads its token list when it starts
    TCP11Slot slot;
    ASSERT_TRUE(findSlot("bare", slot));
    TLyX509Csp csp;
    // Loading and LyX_FileExistsEx report the same empty token with different codes. A token that
    // is not there at all has a third one, so callers can tell the cases apart.
    EXPECT_EQ(csp.load("$:" + slot.getTokenName(), kUserPin), kLyXTokenNoContainer);
    EXPECT_TRUE(csp.empty());
    EXPECT_EQ(csp.load("$:no such token", kUserPin), kP11TokenNotFound);
    EXPECT_EQ(LyX_FileExistsEx("$:" + slot.getTokenName(), kUserPin, 0), kLyXNoKeys);
    EXPECT_EQ(LyX_FileExistsEx(path_, kUserPin, 0), 0u);
    EXPECT_TRUE(tokenObjects("bare").empty());
}

TEST_F(TokenContainerTest, ModulePathsThatDoNotLoadGiveCodes) {
    const auto before = tokenObjects();
    const std::string notAModule = dir_.file("not-a-module.so");
    // The stream is a temporary, so the text is written and the file closed by the end of this
    // statement, before the module path is used.
    std::ofstream(notAModule) << "plain text";
    for (const std::string& module : {dir_.file("missing.so"), notAModule}) {
        // A module that is already loaded stays in use, so it must be closed first or the changed
        // path would have no effect.
        TCP11TokenStorage::closeAll();
        setP11ModulePath(kP11MediaHSM, module);
        TLyX509Csp csp;
        EXPECT_EQ(csp.load(path_, kUserPin), kP11ModuleNotLoaded) << module;
        EXPECT_TRUE(csp.empty());
        TCStringList devices;
        EXPECT_EQ(LyX_GetDevicesList("$:", devices, 0), 0);
    }
    // The working module has to be set again before tokenObjects, which needs it to find the
    // token.
    TCP11TokenStorage::closeAll();
    setP11ModulePath(kP11MediaHSM, modulePath());
    EXPECT_EQ(tokenObjects(), before);
}

TEST_F(TokenContainerTest, InitLoadsTheConfiguredModuleAndDoneReleasesIt) {
    // SetUp has already used the module, so it is released first to let initP11Lib do the loading
    // that is tested here.
    doneP11Lib();
    ASSERT_EQ(initP11Lib(), 0u) << "media type 1 has no module: skipped";
    // Loaded by initP11Lib: a setting changed afterwards no longer decides which module serves.
    setP11ModulePath(kP11MediaHSM, dir_.file("missing.so"));
    // A weak pointer watches the module without keeping it loaded. The shared storage is confined
    // to the block for the same reason: a hold left in the test would keep the module alive past
    // doneP11Lib.
    std::weak_ptr<TCP11Lib> module;
    {
        std::shared_ptr<TCP11TokenStorage> storage;
        ASSERT_EQ(TCP11TokenStorage::open(kP11MediaHSM, storage), 0u);
        EXPECT_TRUE(storage->library()->isLoaded());
        EXPECT_EQ(storage->library()->modulePath(), modulePath());
        module = storage->library();
    }
    // Device lists hold their slots, and the slots the module.
    TCStringList devices;
    EXPECT_GE(LyX_GetDevicesList("$:", devices, 0), 1);
    doneP11Lib();
    // The pointer expires when the last owner lets go, so this also covers the slots held since
    // the device list was read.
    EXPECT_TRUE(module.expired());

    // A configured module that does not load is reported, and nothing stays loaded.
    EXPECT_EQ(initP11Lib(), kP11ModuleNotLoaded);
    TLyX509Csp csp;
    EXPECT_EQ(csp.load(path_, kUserPin), kP11ModuleNotLoaded);
}

struct ProgressLog {
    std::vector<std::string> texts;
    int ends = 0;
};

TEST_F(TokenContainerTest, DevicesListProgressAndCleaning) {
    TCStringList devices;
    ASSERT_GE(LyX_GetDevicesList("$:", devices, 0), 1);
    bool listed = false;
    // Other slots may be listed too, so the test looks for its own path and does not expect a
    // certain position or count.
    for (std::size_t i = 0; i < devices.count(); ++i) {
        listed = listed || devices[i] == path_;
    }
    EXPECT_TRUE(listed) << path_;
    EXPECT_EQ(LyX_GetContainerType(path_), kLyXDeviceHSM);
    EXPECT_EQ(LyX_IsFileContainer(path_), 0);

    ProgressLog log;
    // Lambdas that capture nothing convert to plain function pointers, so the log is handed over
    // as the data pointer and cast back inside them.
    LyX_SetDevPogress([](const char* text,
                         void* data) { static_cast<ProgressLog*>(data)->texts.push_back(text); },
                      [](void* data) { ++static_cast<ProgressLog*>(data)->ends; }, &log);
    {
        TLyX509Csp csp;
        ASSERT_EQ(csp.load(path_, kUserPin), 0u);
    }
    // The callbacks hold the address of a local variable, so they are taken away before the test
    // ends. It also keeps the calls below out of the log.
    LyX_SetDevPogress(nullptr, nullptr, nullptr);
    ASSERT_FALSE(log.texts.empty());
    EXPECT_EQ(log.texts.front(), vdnTranslateString("Чтение контейнера ключей с носителя"));
    // One load may report several texts but must signal its end exactly once.
    EXPECT_EQ(log.ends, 1);

    const auto before = tokenObjects();
    EXPECT_EQ(LyX_CleanStorage(path_, "wrong-pin"), kLyXWrongPassword);
    EXPECT_EQ(tokenObjects(), before);
    EXPECT_EQ(LyX_CleanStorage(path_, kUserPin), 0u);
    // Cleaning removes the objects but not the token: it is still found by its label and accepts
    // the PIN, or this snapshot could not be read.
    EXPECT_TRUE(tokenObjects().empty());
    TLyX509Csp csp;
    EXPECT_EQ(csp.load(path_, kUserPin), kLyXTokenNoContainer);
}

}  // namespace
