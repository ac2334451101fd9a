/*
 * Runs a key-change wizard as a small state machine: execute does the work of the current step_,
 * then advances it, keeps it, or tells the caller to close. Step 1 loads a container and decides
 * whether its keys may be changed, step 2 generates keys and hands over the requests, and step 3
 * obtains the certificates. Step 1 leaves changeMask_, certValid_ and onlineIssue_ behind, and the
 * later steps use them to choose between the service and files. The container password read in
 * step 1 stays in containerPassword_ for step 2, which wipes it after use.
 */
#include "wizard/stepengine.h"

#include <openssl/crypto.h>

#include <vector>

#include "baselib/files.h"
#include "baselib/logging.h"
#include "baselib/messages.h"
#include "baselib/timeutil.h"
#include "baselib/translation.h"
#include "pkicore/lyxcodes.h"
#include "pkicore/x509.h"
#include "wizard/stepfailure.h"

namespace {

// Answers of the key check.
constexpr TResult kKeysNotDue = 0;
// decideOnDueKeys pairs this code with kRestrictStartConfirmed and the next one with
// kRestrictSelfConfirmed; neither of them stops the key change by itself.
constexpr TResult kDueStartConfirmed = 0x80800001u;
constexpr TResult kDueSelfConfirmed = 0x80800002u;

// 16384 bytes for each request, used both to size the buffers and as the starting value of their
// lengths.
constexpr int kRequestBufferSize = 0x4000;

// The wiped buffer of a new password.
struct TCPasswordBuffer {
    std::array<char, kPasswordBufferSize> text{};
    // OPENSSL_cleanse is used because a plain memset on a dying object may be optimised away.
    ~TCPasswordBuffer() { OPENSSL_cleanse(text.data(), text.size()); }
};

TCString endOfValidity(const TLyX509& certificate) {
    return dateStr(certificate.getNotAfter_time(true), false);
}

}  // namespace

TCPageCommand pageCommandFor(const TCString& link) {
    // Only the link is folded, so a new name must be entered here already in folded form or it
    // would not match.
    static const std::pair<const char*, TCPageCommand> commands[] = {
        {"dostep", TCPageCommand::DoStep},       {"exit", TCPageCommand::Exit},
        {"tofile", TCPageCommand::ToFile},       {"fromfile", TCPageCommand::FromFile},
        {"resend", TCPageCommand::Resend},       {"status", TCPageCommand::Status},
        {"viewcerts", TCPageCommand::ViewCerts}, {"print", TCPageCommand::Print},
    };
    const TCString folded = tcs::foldCase(link);
    for (const auto& [name, command] : commands) {
        if (folded == name)
            return command;
    }
    return TCPageCommand::None;
}

// The lambda reads viewBeforeRegister_ at the time of the call, so files_ sees later changes of
// the flag. It captures this, which ties files_ to this very object.
TCWizardSteps::TCWizardSteps(TCWizardContainer& container, TCStepDialogs& dialogs)
    : container_(container),
      dialogs_(dialogs),
      files_(container, dialogs, [this] { return viewBeforeRegister_; }) {}

// Covers the runs that never reach generateKeys, such as closing after step 1 or skipping straight
// to step 3.
TCWizardSteps::~TCWizardSteps() {
    clearContainerPassword();
}

// Wipes the full buffer instead of stopping at the terminator, so the tail of a longer earlier
// password goes too.
void TCWizardSteps::clearContainerPassword() {
    OPENSSL_cleanse(containerPassword_.data(), containerPassword_.size());
}

// Failures in steps 1 and 2 close the wizard, while a failure in step 3 leaves step_ alone so that
// the user can try again. The increment at the end also serves the skip: analyseContainer sets
// step_ to 2 and it becomes 3 here, without generateKeys having run.
TCStepOutcome TCWizardSteps::execute() {
    switch (step_) {
        case 0:
            break;
        case 1:
            if (!analyseContainer())
                return TCStepOutcome::Close;
            break;
        case 2:
            if (!generateKeys())
                return TCStepOutcome::Close;
            break;
        case 3:
            if (!obtainCertificates())
                return TCStepOutcome::StayOnStep;
            break;
        // Reached with step_ 4, after step 3 has succeeded: the next call closes the wizard.
        default:
            return TCStepOutcome::Close;
    }
    ++step_;
    return TCStepOutcome::Next;
}

// Steps 2 and 3 have separate pages for work with and without a service. Step 2 gives 0x12 without
// one and 0x112 with one; other steps use their plain number.
int TCWizardSteps::pageNumber() const {
    if (step_ != 2 && step_ != 3)
        return step_;
    return step_ + 0x10 + (service_ ? 0x100 : 0);
}

// The number is printed in hexadecimal, so step 3 with a service asks for chk_step113.html, to
// which the language suffix is then applied.
TCString TCWizardSteps::pagePath(const TCString& appDir) const {
    return trAddFNLangSuffix(tcs::format("%s/steps/chk_step%X.html", appDir.c_str(), pageNumber()));
}

// Shows step_ itself, since the page number would read as 18 or 274 for step 2. A translation must
// keep %d before %s, because the arguments are passed in that order.
TCString TCWizardSteps::missingPageHtml(const TCString& path) const {
    return tcs::format(
        vdnTranslateString(
            "<font color=\"red\"><H1>Шаг № %d</H1>Ошибка загрузки файла \"%s\"</font>"),
        step_, path.c_str());
}

TCStepControls TCWizardSteps::controls() const {
    TCStepControls shown;
    switch (step_) {
        case 1:
            shown.viewCheck = true;
            break;
        case 2:
            shown.viewCheck = true;
            shown.viewRequests = true;
            break;
        case 3:
            shown.saveRequest = true;
            shown.print = true;
            // Sending by hand makes sense only if the service takes requests under a still valid
            // certificate; with online issue the requests are not sent separately.
            shown.sendRequest = service_ && certValid_ && !onlineIssue_;
            shown.checkStatus = shown.sendRequest;
            // Without a service obtainCertificates already reads files as its normal work, so the
            // extra control is shown only when there is one.
            shown.fromFile = service_ != nullptr;
            break;
        default:
            break;
    }
    return shown;
}

// Asks again until a container is accepted or the user cancels. A true result guarantees that
// getSelfCrt is not null, and analyseContainer and decideOnDueKeys dereference it on that ground.
bool TCWizardSteps::loadCheckedContainer() {
    for (;;) {
        // Each attempt starts with an empty buffer, so the password of a rejected container is not
        // carried over to the next one.
        clearContainerPassword();
        const TResult loaded = dialogs_.loadContainer("личных ключей", containerPassword_.data());
        // Tested ahead of isErrorCode, so that cancelling ends the loop instead of prompting
        // again.
        if (loaded == kLyXCancelled)
            return false;
        // The prompt has shown why the load failed; what the container held before is not this
        // container.
        if (isErrorCode(loaded))
            continue;
        const TLyX509* certificate = container_.getSelfCrt();
        if (!certificate) {
            dialogs_.message(
                vdnTranslateString("Загруженный контейнер не содержит ключей, подлежащих смене!"),
                TCStepMessageKind::Error);
            continue;
        }
        if (viewBeforeRegister_) {
            const char* what = certificate->isStart() ? "Контроль загруженного стартового"
                                                      : "Контроль загруженного";
            if (!dialogs_.checkObject(*certificate, vdnTranslateString(what)))
                continue;
        }
        return true;
    }
}

// Returning false closes the wizard. On true, step_ is either still 1, leading to key generation,
// or 2, leading past it.
bool TCWizardSteps::analyseContainer() {
    changeMask_ = 0;
    if (!loadCheckedContainer())
        return false;
    const TLyX509& certificate = *container_.getSelfCrt();
    if (certificate.kindFlags() & kAdministratorKindFlag) {
        dialogs_.message(vdnTranslateString("Ключи администраторов средств управления ключами "
                                            "смене при помощи данной программы не подлежат!"),
                         TCStepMessageKind::Error);
        return false;
    }
    // The mask is filled by reference and kept for step 2; if it stays zero, makeNewKeys
    // substitutes the default.
    const TResult code = container_.needChangeDefaultKeys(changeMask_, clock_());
    if (code == kKeysNotDue) {
        // Set here because the return for existing requests below bypasses decideOnDueKeys, which
        // otherwise sets this flag.
        certValid_ = true;
        if (container_.getSelfReq()) {
            // Key generation is skipped: execute moves on from step 2 to step 3.
            step_ = 2;
            dialogs_.message(vdnTranslateString("Загруженный контейнер уже содержит запросы на "
                                                "сертфикат\nЭтап генерации очередных ключей (Шаг "
                                                "№2) будет пропущен."),
                             TCStepMessageKind::Warning);
            return true;
        }
        const TCString question =
            tcs::format(vdnTranslateString("Сертификат действующих ключей загруженного "
                                           "контейнера окончит действие %s.\nВы хотите выполнить "
                                           "ДОСРОЧНУЮ смену ключей?"),
                        endOfValidity(certificate).c_str());
        if (!dialogs_.confirm(question))
            return false;
    }
    // Also reached with kKeysNotDue, once the user has agreed to an early change.
    if (!decideOnDueKeys(code))
        return false;
    // Requests made earlier may already be at the registration or have their certificates
    // issued: offer to obtain those before new keys replace them.
    if (container_.getSelfReq() &&
        dialogs_.confirm(vdnTranslateString(
            "Загруженный контейнер уже содержит запросы на сертфикат\nПерейти к получению "
            "сертификатов на них (Шаг №3)?\nПри отказе будут сгенерированы новые ключи.")))
        step_ = 2;  // key generation is skipped: execute moves on to step 3
    return true;
}

// Works out onlineIssue_ and certValid_ for the later steps, and returns false if the change must
// not go on or the user declines it.
bool TCWizardSteps::decideOnDueKeys(TResult code) {
    std::uint32_t needed = 0;
    switch (code) {
        case kKeysNotDue:
            needed = kRestrictEarlyChange;
            break;
        case kDueStartConfirmed:
            needed = kRestrictStartConfirmed;
            break;
        case kDueSelfConfirmed:
            needed = kRestrictSelfConfirmed;
            break;
        // needed stays 0, so the first half of the onlineIssue_ test holds by itself and
        // kRestrictOnlineIssue alone decides.
        case kLyXExpired:
            break;
        default:
            reportStepFailure(dialogs_, code,
                              vdnTranslateString("Анализ загруженного контейнера ключей"));
            return false;
    }
    std::uint32_t restrictions = 0;
    // A failed query counts as no bits set, which turns online issue off and leaves the route of
    // registering requests and fetching certificates.
    if (service_ && isErrorCode(service_->getIssuingRestrictions(restrictions)))
        restrictions = 0;
    // The bits act as grants here: an early change with only kRestrictOnlineIssue set gives false,
    // and with kRestrictEarlyChange set as well gives true.
    onlineIssue_ = (restrictions & needed) == needed && (restrictions & kRestrictOnlineIssue);

    const TLyX509& certificate = *container_.getSelfCrt();
    // The certificate is tested on its own, whatever the code was. Only kLyXExpired counts as
    // expired; other results leave certValid_ true.
    const bool expired = certificate.isExpired_l(clock_()) == kLyXExpired;
    certValid_ = !expired;
    if (!expired)
        return true;
    // An expired start certificate ends the wizard without a question, unlike an ordinary one,
    // which can still be changed by way of files.
    if (certificate.isStart()) {
        reportStepFailure(
            dialogs_, kLyXExpired,
            vdnTranslateString("Анализ стартового сертификата ключей в загруженном контейнере"));
        return false;
    }
    // The wording for a service announces the file route because handOverRequests sends nothing
    // once certValid_ is false. Both texts need exactly one %s, for the end date.
    const char* question =
        service_ ? "Сертификат действующих ключей загруженного контейнера УЖЕ ОКОНЧИЛ ДЕЙСТВИЕ "
                   "%s.\nВы можете провести смену ключей только путем регистрации файлов "
                   "запросов у администратора регистрации.\nВыполнить процедру смены ключей?"
                 : "Сертификат действующих ключей загруженного контейнера УЖЕ ОКОНЧИЛ ДЕЙСТВИЕ "
                   "%s.\nВыполнить процедру смены ключей?";
    return dialogs_.confirm(
        tcs::format(vdnTranslateString(question), endOfValidity(certificate).c_str()));
}

// Carries the results of makeNewKeys to handOverRequests. The vectors have their full size from
// the start because changeDefaultKeys writes through data(), which cannot grow them.
struct TCNewRequests {
    std::vector<unsigned char> signature = std::vector<unsigned char>(kRequestBufferSize);
    std::vector<unsigned char> agreement = std::vector<unsigned char>(kRequestBufferSize);
    int signatureLength = kRequestBufferSize;
    int agreementLength = kRequestBufferSize;
    TCString owner;
};

// Keeps the password change and the new keys inside one container update. If makeNewKeys fails or
// the user refuses, the update is cancelled; if endUpdate fails, the error is shown and no request
// is handed over.
bool TCWizardSteps::generateKeys() {
    TCNewRequests made;
    if (!beginUpdate()) {
        clearContainerPassword();
        return false;
    }
    const bool ok = makeNewKeys(made);
    // Done before ok is looked at, so that success and failure both leave the buffer wiped.
    clearContainerPassword();
    if (!ok) {
        cancelUpdate();
        return false;
    }
    // The requests leave the program only once their keys are stored: a request whose keys were
    // lost could never be used.
    const TResult code = container_.endUpdate();
    if (isErrorCode(code)) {
        reportKeyChangeFailure(code, made.owner);
        return false;
    }
    return handOverRequests(made);
}

bool TCWizardSteps::beginUpdate() {
    const TResult code = container_.beginUpdate();
    if (isErrorCode(code))
        reportStepFailure(dialogs_, code, vdnTranslateString("Начало изменения контейнера"));
    return !isErrorCode(code);
}

// A failure here is shown but not returned, as generateKeys is already on its way to returning
// false.
void TCWizardSteps::cancelUpdate() {
    const TResult code = container_.cancelUpdate();
    if (isErrorCode(code))
        reportStepFailure(dialogs_, code, vdnTranslateString("Отмена изменения контейнера"));
}

void TCWizardSteps::reportKeyChangeFailure(TResult code, const TCString& owner) {
    reportStepFailure(
        dialogs_, code,
        tcs::format(vdnTranslateString("Смена ключей, владелец - \"%s\""), owner.c_str()));
}

// Asks for the new password, makes the keys, then lets the user review the requests. False means a
// failure already reported or a refusal; the caller cancels the update for both.
bool TCWizardSteps::makeNewKeys(TCNewRequests& made) {
    const TLyX509* certificate = container_.getSelfCrt();
    // Read before the keys change, so that an error message can still name the owner.
    made.owner = certificate ? TCString(certificate->ownerName()) : TCString();
    // Only a container kept in a file gets a new password. containerPassword_ must still hold the
    // old one here, and newPassword is wiped when this block ends.
    if (container_.isFile()) {
        TCPasswordBuffer newPassword;
        if (!dialogs_.askNewPassword(newPassword.text.data(),
                                     vdnTranslateString("Смена пароля шифрования контейнера")))
            return false;
        const TResult code =
            container_.changePassword(containerPassword_.data(), newPassword.text.data());
        if (isErrorCode(code)) {
            reportStepFailure(dialogs_, code,
                              vdnTranslateString("Смена пароля шифрования контейнера"));
            return false;
        }
    }
    // Stored in the member, not a local, because clientKinds and handOverRequests read the mask
    // afterwards.
    if (changeMask_ == 0)
        changeMask_ = kDefaultChangeMask;

    const TResult code =
        container_.changeDefaultKeys(changeMask_, made.signature.data(), made.signatureLength,
                                     made.agreement.data(), made.agreementLength, clock_());
    if (isErrorCode(code)) {
        reportKeyChangeFailure(code, made.owner);
        return false;
    }
    // An answer other than 1 counts as refusal and so discards the keys just made.
    return !viewBeforeRegister_ ||
           dialogs_.reviewRequests(vdnTranslateString("Контроль запросов на сертификат")) == 1;
}

bool TCWizardSteps::handOverRequests(const TCNewRequests& made) {
    if (service_ && certValid_)
        return sendRequests();
    return files_.saveAfterKeyGeneration(made.signature.data(), made.signatureLength,
                                         made.agreement.data(), made.agreementLength, changeMask_,
                                         made.owner, requestFilesBase(container_));
}

// Translates the change mask into the bits registerAll and issueAll take: 1 for the signature key,
// 2 for the agreement key, 3 for both.
int TCWizardSteps::clientKinds() const {
    int kinds = 0;
    if (changeMask_ & kChangeSignatureKey)
        kinds |= 1;
    if (changeMask_ & kChangeAgreementKey)
        kinds |= 2;
    return kinds;
}

// With online issue nothing is sent and the result is true, leaving the work to step 3. A failed
// transfer also returns true: the keys are already stored, and step 3 lets the user resend or save
// the requests.
bool TCWizardSteps::sendRequests() {
    if (!service_ || onlineIssue_)
        return onlineIssue_;
    bool ok = false;
    // ok is captured by reference, so the operation must have run by the time runWithLogCapture
    // returns; starting from false, an operation that did not run counts as failed.
    dialogs_.runWithLogCapture([&] { ok = !isErrorCode(service_->registerAll(clientKinds())); });
    if (!ok) {
        dialogs_.notice(vdnTranslateString("В процессе передачи запросов возникла ошибка.\nНа "
                                           "следующем шаге Вы можете повторить передачу, "
                                           "либо\nсохранить запрос(ы) в файл(ы) для передачи на "
                                           "регистрацию\nальтернативным способом."),
                        vdnTranslateString("Предупреждение"));
    }
    return true;
}

bool TCWizardSteps::issueCertificates() {
    if (!service_ || !onlineIssue_)
        return false;
    bool ok = false;
    dialogs_.runWithLogCapture([&] { ok = !isErrorCode(service_->issueAll(clientKinds())); });
    return ok;
}

// With a service, endUpdate runs even after an incomplete result, so certificates that did arrive
// are kept while the wizard stays on this step.
bool TCWizardSteps::obtainCertificates() {
    if (!service_)
        return files_.loadCertificatesFromFiles();
    if (!beginUpdate())
        return false;
    bool result = false;
    if (onlineIssue_) {
        result = issueCertificates();
    } else {
        int seen = 0;
        int stored = 0;
        dialogs_.runWithLogCapture(
            [&] { service_->fetchCertificates(seen, stored, kFetchCheckStatus); });
        // Success needs at least one certificate and none left behind: 2 seen and 2 stored passes,
        // while 2 and 1, or 0 and 0, keep the user here.
        result = stored != 0 && stored == seen;
    }
    const TResult code = container_.endUpdate();
    if (isErrorCode(code)) {
        reportRegistrationFailure(dialogs_, code);
        return false;
    }
    return result;
}

// Leaves step_ and the flags as they are, so it can be repeated while the user remains on step 3.
void TCWizardSteps::resendRequests() {
    if (!service_ || onlineIssue_)
        return;
    dialogs_.runWithLogCapture([&] { service_->registerAll(0); });
}

void TCWizardSteps::showRequestStatus() {
    if (!service_)
        return;
    const TCString html = service_->statusTable();
    if (!html.empty())
        dialogs_.showHtmlPage(html, vdnTranslateString("Текущий статус запросов на сертификат"));
}
