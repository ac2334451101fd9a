// The wizard's main window: the page of the current step, the "execute" and "exit" buttons, the
// step controls and the event log.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>

#include "online/cspcontainer.h"
#include "pkiapi/container.h"
#include "windowdialogs.h"
#include "wizard/stepengine.h"
#include "wizard/wizardservice.h"

class QAction;
class QCheckBox;
class QPushButton;
class QSplitter;
class TCSplitPanel;
class QTextBrowser;
class QUrl;
class TEventView;
class TCWizardDialogs;

// Makes the registration-service client on the window's container for a base URL and the CA
// certificate file its chains must verify to; the jCMP client unless a test puts in another.
using TCServiceClientFactory = std::function<std::unique_ptr<TCWizardService>(
    TLyX509Csp& csp, const TCString& baseUrl, const TCString& trustedCaFile)>;
void setServiceClientFactory(TCServiceClientFactory factory);

class TCHKForm : public QMainWindow {
    Q_OBJECT
  public:
    // dialogs: the shared dialogs the steps ask (the real windows, or a test's script).
    explicit TCHKForm(TCWizardDialogs& dialogs, QWidget* parent = nullptr);
    ~TCHKForm() override;

    // Everything between the window's creation and the message loop; false stops the program.
    bool startUp();

    void btn1Click();
    void btn2Click();
    void htmlvwrLite1HotSpotClick(const QUrl& link);
    void actSaveReqExecute();
    void actSendReqExecute();
    void actCheckStatusExecute();
    void actFromFileExecute();
    void actPrintExecute();

    void showStepPage();
    void updateActions();

    TLyX509Csp& csp() { return csp_; }
    const TCWizardSteps& steps() const { return steps_; }
    const TCString& appDir() const { return appDir_; }
    QTextBrowser* htmlView() const { return htmlvwrLite1_; }
    QPushButton* executeButton() const { return btn1_; }
    QPushButton* exitButton() const { return btn2_; }
    QCheckBox* viewCheck() const { return chk1_; }

  private:
    void buildComponents();
    QPushButton* addActionButton(QAction* action, const char* name);

    TLyX509Csp csp_;
    TCCspContainer container_{csp_};
    TCWindowStepDialogs stepDialogs_;
    TCWizardSteps steps_{container_, stepDialogs_};
    std::unique_ptr<TCWizardService> jcmpClient_;
    TCString appDir_;

    QTextBrowser* htmlvwrLite1_ = nullptr;
    QPushButton* btn1_ = nullptr;
    QPushButton* btn2_ = nullptr;
    QCheckBox* chk1_ = nullptr;
    QSplitter* spl1_ = nullptr;
    TCSplitPanel* pnl1_ = nullptr;
    TEventView* evntvw1_ = nullptr;
    QAction* actSaveReq_ = nullptr;
    QAction* actSendReq_ = nullptr;
    QAction* actCheckStatus_ = nullptr;
    QAction* actFromFile_ = nullptr;
    QAction* actPrint_ = nullptr;
};
