/*
 * Changes a container's keys with nobody at the screen by driving the wizard's steps with prepared
 * answers. The passwords are read first; then the run checks that the service answers, executes
 * the steps up to step 3 and tries to obtain the certificates until they are issued, the service
 * gives an error or the waiting time is over. The outcome is written to the report and returned as
 * the exit status.
 */
#include "renew.h"

#include <chrono>
#include <thread>

#include "baselib/messages.h"
#include "baselib/translation.h"
#include "clientcodes.h"
#include "containeraccess.h"
#include "online/cspcontainer.h"
#include "online/jcmpwizardservice.h"
#include "pkiapi/container.h"
#include "unattendeddialogs.h"
#include "wizard/stepengine.h"

namespace {

// How often --wait asks the service again.
constexpr auto kPollInterval = std::chrono::seconds(1);

int reportFailure(TCCommandReport& report, TResult code, const TCString& text) {
    report.setResult(code, text);
    report.addText("status", "failed");
    return kRenewFailed;
}

// Members are built in the order they are declared, and later ones are given earlier ones: csp_
// has to precede container_, dialogs_ and service_, and steps_ needs container_ and dialogs_.
// options_ is a reference, so the caller's options must outlive the run.
class TCRenewRun {
  public:
    TCRenewRun(const TCClientOptions& options, const TCRenewAnswers& answers)
        : options_(options),
          container_(csp_),
          dialogs_(csp_, answers),
          service_(csp_, options.url, TCString()),
          steps_(container_, dialogs_) {
        steps_.setService(&service_);
        // Nobody looks at the certificate or the requests before they go.
        steps_.setViewBeforeRegister(false);
    }

    int run(TCCommandReport& report);

  private:
    bool serviceReachable();
    // Steps 0 to 2: false when the steps stopped before step 3.
    bool reachObtaining();
    bool obtain() { return steps_.execute() == TCStepOutcome::Next; }
    int fail(TCCommandReport& report);

    const TCClientOptions& options_;
    TLyX509Csp csp_;
    TCCspContainer container_;
    TCUnattendedDialogs dialogs_;
    TCJcmpWizardService service_;
    TCWizardSteps steps_;
    // Set only by serviceReachable; while it is 0, fail looks for the cause elsewhere.
    TResult failure_ = 0;
    TCString failureText_;
};

// Before any key is made: without the service the new keys could not be sent anywhere.
bool TCRenewRun::serviceReachable() {
    TCString message;
    if (const TResult code = applyTrustedCa(options_, service_.client(), message);
        isErrorCode(code)) {
        failure_ = code;
        failureText_ = message;
        return false;
    }
    std::uint32_t restrictions = 0;
    // The value received is not used; the call is made to see whether the service answers.
    const TResult code = service_.getIssuingRestrictions(restrictions);
    if (!isErrorCode(code))
        return true;
    failure_ = code;
    failureText_ = resultMessage(service_.client(), code);
    return false;
}

bool TCRenewRun::reachObtaining() {
    steps_.execute();  // the start page
    // Requests made earlier (keys not yet due, or due and waiting at the service) skip step 2.
    if (steps_.execute() != TCStepOutcome::Next)
        return false;
    // The order matters: if step 3 is already reached, another execute would start obtaining
    // certificates here, before run has counted the requests.
    return steps_.step() == 3 || steps_.execute() == TCStepOutcome::Next;
}

// Takes the first cause it finds: the service check, the dialogs' stop code, the last library
// message, the client's last code. If none gives a code, kJcmpCancelled is used, so a failure is
// not reported with 0.
int TCRenewRun::fail(TCCommandReport& report) {
    TResult code = failure_ ? failure_ : dialogs_.stopCode();
    TCString text = failure_ ? failureText_ : dialogs_.stopText();
    const TResult serviceCode = service_.client().lastCode();
    if (code == 0 && isErrorCode(BLIB_lastMessageCode())) {
        code = BLIB_lastMessageCode();
        text = BLIB_lastMesage();
    } else if (code == 0 && isErrorCode(serviceCode)) {
        code = serviceCode;
        text = resultMessage(service_.client(), serviceCode);
    } else if (code == 0) {
        code = kJcmpCancelled;
        text = BLIB_GetTextMessage(code);
    }
    return reportFailure(report, code, text);
}

int TCRenewRun::run(TCCommandReport& report) {
    if (!serviceReachable())
        return fail(report);
    if (!reachObtaining())
        return fail(report);

    // Counted before the first attempt, so the drop afterwards gives the stored figure: 3 before
    // and 1 left reports 2.
    const int requests = csp_.reqCount();
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(options_.waitSeconds);
    bool issued = obtain();
    if (!issued && isErrorCode(service_.client().lastCode()) && !steps_.onlineIssue()) {
        // Requests whose registration failed on an earlier run are unknown to the service: they
        // go again, as the wizard's "send again" sends them.
        steps_.resendRequests();
        issued = obtain();
    }
    // A pause starts only if it would end by the deadline, so --wait 0 never enters the loop. A
    // service error ends the waiting early.
    while (!issued && !isErrorCode(service_.client().lastCode()) &&
           std::chrono::steady_clock::now() + kPollInterval <= deadline) {
        std::this_thread::sleep_for(kPollInterval);
        issued = obtain();
    }
    report.addNumber("requests", requests);
    report.addNumber("stored", requests - csp_.reqCount());
    if (issued) {
        report.setResult(0, vdnTranslateString("Новые сертификаты сохранены в контейнере"));
        report.addText("status", "issued");
        return kRenewIssued;
    }
    // Not issued and no service error means the requests are still pending, which has its own exit
    // status.
    const TResult code = service_.client().lastCode();
    if (isErrorCode(code))
        return fail(report);
    report.setResult(code, vdnTranslateString("Запросы зарегистрированы и ожидают рассмотрения"));
    report.addText("status", "waiting");
    return kRenewWaiting;
}

}  // namespace

int runRenew(const TCClientOptions& options, TCCommandReport& report) {
    TCSecret password;
    TCSecret newPassword;
    TCString message;
    if (!readContainerPassword(options, password, message) ||
        (!options.newPasswordFile.empty() &&
         !readPasswordFile(options.newPasswordFile, newPassword, message)))
        return reportFailure(report, kJcmpCancelled, message);
    TCRenewAnswers answers;
    answers.containerPath = options.containerPath;
    // The answers point at the local passwords, which stay alive until the run has returned.
    answers.password = &password;
    answers.newPassword = options.newPasswordFile.empty() ? nullptr : &newPassword;
    answers.early = options.early;
    TCRenewRun renew(options, answers);
    return renew.run(report);
}
