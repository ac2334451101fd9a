// Scripted stand-ins for the container, the dialogs and the service of the step engine.
#pragma once

#include <openssl/crypto.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "pkicore/lyxcodes.h"
#include "pkicore/x509.h"
#include "wizard/stepdialogs.h"
#include "wizard/wizardcontainer.h"
#include "wizard/wizardservice.h"

// Tests fill the public fields to script the answers and read the counters and copies afterwards.
// Updates are only counted: cancelling one does not undo anything recorded.
class FakeContainer : public TCWizardContainer {
  public:
    // Left empty, it makes getSelfCrt return null, which leads loadCheckedContainer to reject the
    // container.
    std::unique_ptr<TLyX509> self;
    std::unique_ptr<TLyX509> request;  // stands for the stored request (its owner and key id)
    std::unique_ptr<TLyX509> agreementRequest;  // a second stored request, when set
    TCStringList ids;
    std::vector<std::string> heldKeyIds;
    // The default 0 is the engine's answer for keys that are not yet due.
    TResult needCode = 0;
    std::uint32_t needMask = 0;
    // True makes makeNewKeys ask for a new password; set it to false to test a container without
    // that step.
    bool file = true;
    TCString path = "/data/keys.pfx";
    TResult addCode = 0;
    TResult endCode = 0;  // what committing an update gives
    TResult beginCode = 0, cancelCode = 0;
    int begins = 0, ends = 0, cancels = 0;
    std::string oldPassword, newPassword;
    std::vector<std::string> stored;  // key ids of registered certificates
    std::vector<unsigned char> signatureObject{1, 2, 3};

    const TLyX509* getSelfCrt() const override { return self.get(); }
    const TLyX509Base* getSelfReq() const override { return request.get(); }
    TCString commonName() const override { return "Іван Петренко"; }
    bool isFile() const override { return file; }
    TCString fileName() const override { return path; }
    std::time_t judgedAt = 0;  // the time the check was asked for
    TResult needChangeDefaultKeys(std::uint32_t& mask, std::time_t at) override {
        judgedAt = at;
        mask = needMask;
        return needCode;
    }
    TResult changePassword(const char* oldOne, const char* newOne) override {
        // Copied into strings, since the engine wipes both buffers afterwards and a kept pointer
        // would show only zeros.
        oldPassword = oldOne;
        newPassword = newOne;
        return 0;
    }
    // Writes short markers and sets the lengths to 3 and 2, so a test can recognise each request
    // where it ends up. The mask is ignored: both requests are made every time.
    TResult changeDefaultKeys(std::uint32_t, unsigned char* sig, int& sigLength, unsigned char* ka,
                              int& kaLength, std::time_t) override {
        std::memcpy(sig, "SIG", 3);
        sigLength = 3;
        std::memcpy(ka, "KA", 2);
        kaLength = 2;
        return 0;
    }
    TResult getX509Object(unsigned char* buffer, int& length, int kind) override {
        // Only kind 2 has an object here; clearing signatureObject makes that one fail too. The
        // incoming length is not compared, so the caller's buffer must hold the whole object.
        if (kind != 2 || signatureObject.empty())
            return 0xC0800208u;
        std::memcpy(buffer, signatureObject.data(), signatureObject.size());
        length = static_cast<int>(signatureObject.size());
        return 0;
    }
    // The comma operator counts the call first and then gives the scripted code, so failed calls
    // are counted as well.
    TResult beginUpdate() override { return ++begins, beginCode; }
    TResult endUpdate() override { return ++ends, endCode; }
    TResult cancelUpdate() override { return ++cancels, cancelCode; }
    TCStringList requestIds() const override { return ids; }
    int reqCount() const override { return (request ? 1 : 0) + (agreementRequest ? 1 : 0); }
    // Positions are fixed: agreementRequest is index 1 even if request is empty. Set it only
    // together with request, so that reqCount and the indexes agree.
    const TLyX509Base* getReqAt(int index) const override {
        return index == 0 ? request.get() : index == 1 ? agreementRequest.get() : nullptr;
    }
    // Really parses the bytes, so a test needs a well-formed certificate here; addCode has no
    // effect on this path.
    TResult putStorageCertificate(const unsigned char* der, int length) override {
        TLyX509 certificate;
        if (isErrorCode(certificate.fromDER(der, static_cast<std::size_t>(length))))
            return 0xC0800001u;
        stored.push_back(certificate.getKeyIDStr());
        return 0;
    }
    // Looks only in heldKeyIds, so a certificate recorded in stored is not found unless the test
    // lists its key id here too.
    bool findCert(const TLyX509& certificate) const override {
        for (const auto& id : heldKeyIds)
            if (id == certificate.getKeyIDStr())
                return true;
        return false;
    }
    TResult addCertificate(const TLyX509& certificate) override {
        // A scripted error leaves stored untouched, so tests can tell refused certificates from
        // registered ones.
        if (isErrorCode(addCode))
            return addCode;
        stored.push_back(certificate.getKeyIDStr());
        return 0;
    }
};

// Answers in order; every call is recorded as "kind: text".
class FakeDialogs : public TCStepDialogs {
  public:
    // One result per prompt. An empty queue means cancel, which also ends the engine's loop of
    // repeated prompts.
    std::deque<TResult> loads;
    std::deque<bool> checks, confirms, chains;
    std::deque<std::string> files;  // "" = cancel
    bool passwordEntered = true;
    int review = 1;
    std::string loadPassword = "old-secret";
    std::vector<std::string> calls;

    TResult loadContainer(const char*, char* password) override {
        calls.push_back("load");
        if (loads.empty())
            return kLyXCancelled;
        const TResult code = loads.front();
        loads.pop_front();
        // The password is written even when the scripted code is an error, as if the user had
        // typed a wrong one. loadPassword must fit the engine's buffer with its terminator.
        std::strcpy(password, loadPassword.c_str());
        return code;
    }
    bool checkObject(const TLyX509Base&, const TCString& what) override {
        calls.push_back("check: " + what);
        return next(checks);
    }
    int reviewRequests(const TCString&) override {
        calls.push_back("review");
        return review;
    }
    bool askNewPassword(char* password, const TCString&) override {
        calls.push_back("password");
        if (passwordEntered)
            std::strcpy(password, "new-secret-1");
        return passwordEntered;
    }
    void message(const TCString& text, TCStepMessageKind) override {
        calls.push_back("message: " + text);
    }
    void failure(TResult code, const TCString& what) override {
        char hex[16];
        // Eight hexadecimal digits, so 0xC0800208 is recorded as "failure C0800208: " followed by
        // the text.
        std::snprintf(hex, sizeof(hex), "%08X", code);
        calls.push_back("failure " + std::string(hex) + ": " + what);
    }
    bool confirm(const TCString& text) override {
        calls.push_back("confirm: " + text);
        return next(confirms);
    }
    void notice(const TCString& text, const TCString&) override {
        calls.push_back("notice: " + text);
    }
    bool askRequestFileToSave(TCString& path, const TCString&) override {
        // Recorded before nextFile overwrites path, so the entry holds the name the engine
        // suggested, not the one chosen.
        calls.push_back("save: " + path);
        return nextFile(path);
    }
    bool openFileDialog(TCString& path, const TCString&, const TCString&,
                        const TCString& extension) override {
        calls.push_back("open: " + extension);
        return nextFile(path);
    }
    bool showCertChain(const TCXCertsChain&) override {
        calls.push_back("chain");
        return next(chains);
    }
    void printObjects(const std::vector<const TLyX509Base*>& objects, int copies) override {
        std::string owners;
        // Collects key ids despite the variable's name; two objects in one copy give "print 1: id1
        // id2".
        for (const TLyX509Base* object : objects) owners += " " + object->getKeyIDStr();
        calls.push_back("print " + std::to_string(copies) + ":" + owners);
    }
    void showHtmlPage(const TCString&, const TCString& caption) override {
        calls.push_back("page: " + caption);
    }
    // Runs the operation at once, which the engine relies on when it reads results set by its
    // lambdas. "capture" is recorded before whatever the operation itself records.
    void runWithLogCapture(const std::function<void()>& operation) override {
        calls.push_back("capture");
        operation();
    }
    // The error boxes, "failure <code>: what".
    std::vector<std::string> failures() const {
        std::vector<std::string> shown;
        for (const auto& call : calls)
            if (call.rfind("failure ", 0) == 0)
                shown.push_back(call);
        return shown;
    }
    // Matches the start of an entry, so "confirm" finds a question whatever its text.
    bool called(const std::string& prefix) const {
        for (const auto& call : calls)
            if (call.rfind(prefix, 0) == 0)
                return true;
        return false;
    }

  private:
    // An unscripted question is answered with a refusal, so a test must queue each approval it
    // expects to need.
    static bool next(std::deque<bool>& answers) {
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // An empty queue and a queued "" both mean cancel and leave path unchanged; the "" is used up,
    // so the next dialog gets the following entry.
    bool nextFile(TCString& path) {
        if (files.empty() || files.front().empty()) {
            if (!files.empty())
                files.pop_front();
            return false;
        }
        path = files.front();
        files.pop_front();
        return true;
    }
};

class FakeService : public TCWizardService {
  public:
    std::uint32_t restrictions = 0;
    TResult registerCode = 0;
    int registered = 0;
    // -1 shows that registerAll was not called, as distinct from the 0 that resendRequests passes.
    int registeredKinds = -1;
    TResult getIssuingRestrictions(std::uint32_t& value) override {
        value = restrictions;
        return 0;
    }
    TResult registerAll(int kinds) override {
        ++registered;
        registeredKinds = kinds;
        return registerCode;
    }
    TResult issueAll(int) override { return 0; }
    // Equal, non-zero counts make obtainCertificates succeed; nothing is put into the container.
    TResult fetchCertificates(int& seen, int& stored, int) override {
        seen = 2;
        stored = 2;
        return 0;
    }
    // Not empty, because showRequestStatus skips the page for an empty table.
    TCString statusTable() override { return "<table></table>"; }
};
