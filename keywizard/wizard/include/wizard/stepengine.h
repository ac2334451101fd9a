// The wizard's fixed sequence of steps, without widgets: the window feeds it the "execute"
// presses and page links and shows what it reports.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>

#include "baselib/result.h"
#include "baselib/types.h"
#include "wizard/requestfiles.h"
#include "wizard/stepdialogs.h"
#include "wizard/wizardcontainer.h"
#include "wizard/wizardservice.h"

constexpr int kFinalStep = 4;
// The mask used when the key check leaves none.
constexpr std::uint32_t kDefaultChangeMask = 0x38000;
// Kind flag of a key-management administrator's certificate.
constexpr std::uint32_t kAdministratorKindFlag = 0x2000000;

// Which step controls are visible.
struct TCStepControls {
    bool viewCheck = false;     // chk1
    bool viewRequests = false;  // chk1 captioned for the request review
    bool saveRequest = false;   // btnSaveReq and actSaveReq
    bool sendRequest = false;
    bool checkStatus = false;
    bool fromFile = false;
    bool print = false;
};

// What the window does after "execute".
enum class TCStepOutcome { Next, StayOnStep, Close };

// The commands a step page's links carry.
enum class TCPageCommand { None, DoStep, Exit, ToFile, FromFile, Resend, Status, ViewCerts, Print };
TCPageCommand pageCommandFor(const TCString& link);

// The requests of freshly made keys, with their owner.
struct TCNewRequests;

class TCWizardSteps {
  public:
    TCWizardSteps(TCWizardContainer& container, TCStepDialogs& dialogs);
    ~TCWizardSteps();
    TCWizardSteps(const TCWizardSteps&) = delete;
    TCWizardSteps& operator=(const TCWizardSteps&) = delete;

    // The time the certificates are judged and new keys made at; the system clock unless set.
    void setClock(std::function<std::time_t()> clock) { clock_ = std::move(clock); }
    // The registration service, or null for file mode; not owned.
    void setService(TCWizardService* service) { service_ = service; }

    int step() const { return step_; }
    bool certValid() const { return certValid_; }
    bool onlineIssue() const { return onlineIssue_; }
    std::uint32_t changeMask() const { return changeMask_; }
    // The "view before registration" check box (chk1).
    bool viewBeforeRegister() const { return viewBeforeRegister_; }
    void setViewBeforeRegister(bool on) { viewBeforeRegister_ = on; }

    // Runs the current step; the step moves on for Next.
    TCStepOutcome execute();

    // The page of the current step: the step, plus 0x10 for steps 2 and 3, plus 0x100 more with
    // a service.
    int pageNumber() const;
    // "<appDir>/steps/chk_step<page in upper-case hex>.html" with the language suffix.
    TCString pagePath(const TCString& appDir) const;
    // The red page shown when the step page cannot be read.
    TCString missingPageHtml(const TCString& path) const;
    TCStepControls controls() const;

    bool analyseContainer();
    bool generateKeys();
    bool obtainCertificates();
    bool sendRequests();
    bool issueCertificates();
    // "Send again" and "request status".
    void resendRequests();
    void showRequestStatus();

    TCRequestFiles& requestFiles() { return files_; }

  private:
    bool loadCheckedContainer();
    bool decideOnDueKeys(TResult code);
    bool makeNewKeys(TCNewRequests& made);
    bool handOverRequests(const TCNewRequests& made);
    int clientKinds() const;
    // The container's update, a failure reported.
    bool beginUpdate();
    void cancelUpdate();
    void reportKeyChangeFailure(TResult code, const TCString& owner);
    void clearContainerPassword();

    TCWizardContainer& container_;
    TCStepDialogs& dialogs_;
    TCWizardService* service_ = nullptr;
    std::function<std::time_t()> clock_ = [] { return std::time(nullptr); };
    TCRequestFiles files_;
    std::array<char, kPasswordBufferSize> containerPassword_{};
    int step_ = 0;
    std::uint32_t changeMask_ = 0;
    bool certValid_ = false;
    bool onlineIssue_ = false;
    bool viewBeforeRegister_ = true;
};
