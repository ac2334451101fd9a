/*
 * Builds the wizard's main window and connects it with the step engine: a page of HTML on the
 * left, buttons beside it and an event view below. The constructor makes the widgets; startUp()
 * must follow, since it loads the configuration, connects the registration service if one is
 * configured and shows the first page. From then on a click or a page link runs the current step
 * through steps_. Afterwards updateActions() and showStepPage() bring the buttons and the page
 * into line with the engine, which alone knows the step.
 */
#include "chkmain.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QMutex>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "baselib/datadir.h"
#include "baselib/files.h"
#include "baselib/logging.h"
#include "baselib/messages.h"
#include "baselib/passwords.h"
#include "baselib/translation.h"
#include "components/eventview.h"
#include "dialogs/deviceoptions.h"
#include "dialogs/quickfill.h"
#include "framework/compstorage.h"
#include "framework/configuration.h"
#include "framework/formtranslator.h"
#include "framework/guistyle.h"
#include "framework/messageview.h"
#include "framework/translate.h"
#include "jcmp/jcmpclient.h"
#include "online/jcmpwizardservice.h"
#include "pki_version.h"
#include "pkicore/cfgmacros.h"
#include "splitpanel.h"
#include "wizard/startup.h"

namespace {

// The debug output the main window's event view asks of the base library.
constexpr unsigned kEventViewDbgFilter = 0x80000000u;

// Guards the factory below. Both places that use it, setServiceClientFactory() and startUp(), hold
// this lock while they do.
QMutex factoryLock;
// Returns a reference so that setServiceClientFactory() can replace the function kept inside.
// Until that happens it makes the ordinary TCJcmpWizardService.
TCServiceClientFactory& serviceClientFactory() {
    static TCServiceClientFactory factory = [](TLyX509Csp& csp, const TCString& baseUrl,
                                               const TCString& trustedCaFile) {
        return std::make_unique<TCJcmpWizardService>(csp, baseUrl, trustedCaFile);
    };
    return factory;
}

constexpr int kHtmlFontSize = 14;
// A lower limit only: buildComponents() widens the panel when a caption needs more room.
constexpr int kButtonPanelWidth = 146;
constexpr int kEventsKept = 100;
constexpr int kPasswordMinLength = 8;
constexpr int kPasswordMaxLength = 32;

// Shows messages of the base library in a window box. It is a free function because the library
// takes a plain function pointer; the text is read as UTF-8, and a nonzero isError selects the
// error icon.
void showLibraryMessage(const char* text, int isError, std::uintptr_t helpContext) {
    MessageView(QString::fromUtf8(text), isError ? mkError : mkInformation,
                msgButton(MsgButton::Ok), static_cast<int>(helpContext));
}

}  // namespace

// Affects windows whose startUp() runs later. A window that already has its client keeps it.
void setServiceClientFactory(TCServiceClientFactory factory) {
    QMutexLocker locker(&factoryLock);
    serviceClientFactory() = std::move(factory);
}

// Leaves the window without configuration, service or page. Those steps can fail, and a
// constructor could not report it, so startUp() does them and returns the result.
TCHKForm::TCHKForm(TCWizardDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), stepDialogs_(dialogs, csp_, this) {
    setObjectName(QStringLiteral("CHKForm"));
    buildComponents();
    // HSM tokens are offered both when a container is opened and when one is written.
    setDeviceOptions(kDevOptHsmRead | kDevOptHsmWrite);
}

// The client was created with csp_, so it is released here in the body, while all other members
// still exist.
TCHKForm::~TCHKForm() {
    jcmpClient_.reset();
}

void TCHKForm::buildComponents() {
    setWindowTitle(vdnTranslateStringW("Модуль генерации  ключей"));
    resize(916, 506);

    pnl1_ = new TCSplitPanel;
    pnl1_->setObjectName(QStringLiteral("pnl1"));
    auto* top = new QHBoxLayout(pnl1_);
    top->setContentsMargins(0, 0, 0, 0);
    htmlvwrLite1_ = new QTextBrowser;
    htmlvwrLite1_->setObjectName(QStringLiteral("htmlvwrLite1"));
    // The links of a page are commands for the wizard. If the browser opened them itself, it would
    // try to leave the page instead of leaving them to the click handler.
    htmlvwrLite1_->setOpenLinks(false);
    htmlvwrLite1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont pageFont(QStringLiteral("Times New Roman"));
    pageFont.setPointSize(kHtmlFontSize);
    htmlvwrLite1_->document()->setDefaultFont(pageFont);
    applyStyleBackground(htmlvwrLite1_);
    connect(htmlvwrLite1_, &QTextBrowser::anchorClicked, this, &TCHKForm::htmlvwrLite1HotSpotClick);
    top->addWidget(htmlvwrLite1_, 1);

    auto* pnl2 = new QWidget;
    pnl2->setObjectName(QStringLiteral("pnl2"));
    auto* buttons = new QVBoxLayout(pnl2);
    btn1_ = new QPushButton(vdnTranslateStringW("Выполнить"));
    btn1_->setObjectName(QStringLiteral("btn1"));
    btn1_->setToolTip(vdnTranslateStringW("Выполнить текущий шаг"));
    btn1_->setDefault(true);
    connect(btn1_, &QPushButton::clicked, this, &TCHKForm::btn1Click);
    btn2_ = new QPushButton(vdnTranslateStringW("Выйти"));
    btn2_->setObjectName(QStringLiteral("btn2"));
    btn2_->setToolTip(vdnTranslateStringW("Выйти из программы"));
    btn2_->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(btn2_, &QPushButton::clicked, this, &TCHKForm::btn2Click);
    chk1_ = new QCheckBox(vdnTranslateStringW("Просмотр сертификата"));
    chk1_->setObjectName(QStringLiteral("chk1"));
    chk1_->setToolTip(
        vdnTranslateStringW("Включает просмотр загруженного сертификата перед регистрацией"));
    chk1_->setChecked(true);
    // The engine hears of the box only through this signal. It also fires when the box is changed
    // by code, as the viewcerts link does.
    connect(chk1_, &QCheckBox::toggled, this,
            [this](bool on) { steps_.setViewBeforeRegister(on); });
    // One width for every step, wide enough for either caption of the check box.
    int panelWidth = kButtonPanelWidth;
    for (const char* caption : {"Просмотр запросов", "Просмотр сертификата"}) {
        // The size hint depends on the caption set at the moment, so each caption is put in and
        // measured in turn. If the wider one needs 150 pixels and the margins are 9 on each side,
        // the panel becomes 168 wide instead of 146. The usual caption is restored after the loop.
        chk1_->setText(vdnTranslateStringW(caption));
        const QMargins margins = buttons->contentsMargins();
        panelWidth =
            std::max(panelWidth, chk1_->sizeHint().width() + margins.left() + margins.right());
    }
    chk1_->setText(vdnTranslateStringW("Просмотр сертификата"));
    pnl2->setFixedWidth(panelWidth);
    buttons->addWidget(btn1_);
    buttons->addWidget(btn2_);
    buttons->addSpacing(8);
    buttons->addWidget(chk1_);

    actSaveReq_ = new QAction(vdnTranslateStringW("Сохранить в файл"), this);
    actSaveReq_->setToolTip(vdnTranslateStringW("Повторно сохранить запрос на сертификат  в файл"));
    connect(actSaveReq_, &QAction::triggered, this, &TCHKForm::actSaveReqExecute);
    actSendReq_ = new QAction(vdnTranslateStringW("Отправить повторно"), this);
    actSendReq_->setToolTip(
        vdnTranslateStringW("Повторно отправить запрос на сертификат для регистрации на сервере"));
    connect(actSendReq_, &QAction::triggered, this, &TCHKForm::actSendReqExecute);
    actCheckStatus_ = new QAction(vdnTranslateStringW("Статус запроса"), this);
    actCheckStatus_->setToolTip(
        vdnTranslateStringW("Проверить статус запроса  через службу регистрации."));
    connect(actCheckStatus_, &QAction::triggered, this, &TCHKForm::actCheckStatusExecute);
    actFromFile_ = new QAction(vdnTranslateStringW("Загрузить из файла"), this);
    actFromFile_->setToolTip(
        vdnTranslateStringW("Зарегистрировать сертификат(ы), переданные Вам в виде файла"));
    connect(actFromFile_, &QAction::triggered, this, &TCHKForm::actFromFileExecute);
    actPrint_ = new QAction(vdnTranslateStringW("Печатать"), this);
    actPrint_->setToolTip(vdnTranslateStringW("Распечатать образцы запросов на сертификат"));
    connect(actPrint_, &QAction::triggered, this, &TCHKForm::actPrintExecute);

    // The buttons copy text and tooltip from their actions here, so the actions must have both by
    // now.
    buttons->addWidget(addActionButton(actSaveReq_, "btnSaveReq"));
    buttons->addWidget(addActionButton(actFromFile_, "btnFromFile"));
    buttons->addWidget(addActionButton(actPrint_, "btnPrint"));
    buttons->addWidget(addActionButton(actSendReq_, "btnSendReq"));
    buttons->addWidget(addActionButton(actCheckStatus_, "btnCheckStatus"));
    buttons->addStretch(1);
    top->addWidget(pnl2);

    evntvw1_ = new TEventView;
    evntvw1_->setObjectName(QStringLiteral("evntvw1"));
    evntvw1_->setEventCount(kEventsKept);
    evntvw1_->setRtlLoggin(true);
    evntvw1_->setRtlDbgFilter(kEventViewDbgFilter);

    spl1_ = new QSplitter(Qt::Vertical);
    spl1_->setObjectName(QStringLiteral("spl1"));
    spl1_->addWidget(pnl1_);
    spl1_->addWidget(evntvw1_);
    // Extra height goes to the page when the window grows. The two sizes below add up to 506, the
    // height set at the top.
    spl1_->setStretchFactor(0, 1);
    spl1_->setSizes({367, 506 - 367});
    setCentralWidget(spl1_);

    auto* storage = new TCCompStorage(this);
    storage->RegKey = QStringLiteral("Software\\Verdan\\LyX509\\changeKeys");
    storage->StorePosition = true;
    // These entries consist of an object name and a property. Renaming chk1 or pnl1 without
    // changing them here would cut the link to the stored values.
    storage->SetStoredProps({QStringLiteral("chk1.Checked"), QStringLiteral("pnl1.Height")});

    // The main translator: with markers it also translates the windows that have none.
    auto* translator = new TCFormTranslator(this);
    translator->setObjectName(QStringLiteral("cfrmtransl1"));
    translator->DefLanguageID = kLangRussian;
    translator->setPropsToChange(QStringLiteral("Caption,Hint,Items"));
    translator->Active = true;
    translator->UseMarkers = true;
    // Comes last, when the widgets exist and the translator's own properties are set.
    translator->loaded();
}

// Makes a button that stands for an action: a click triggers the action, and the action's
// visibility is copied to the button whenever the action reports a change. Other code should
// therefore show or hide the action, not the button. A new action counts as visible while the
// button starts hidden; the two agree from the first time the action is hidden. The button has no
// parent until the caller adds it to the layout.
QPushButton* TCHKForm::addActionButton(QAction* action, const char* name) {
    auto* button = new QPushButton(action->text());
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(action->toolTip());
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, button,
            [button, action] { button->setVisible(action->isVisible()); });
    button->setVisible(false);
    return button;
}

// Prepares everything the steps need and shows the page of step 0. It returns false when the main
// configuration cannot be loaded; the holder has then already seen why, and the caller should end
// the program without showing the window.
bool TCHKForm::startUp() {
    registerPathMacros(nullptr);
    // Set before anything is loaded, so that messages from the library during the loading already
    // appear in a window box.
    qmrSetShowMessageFunc(showLibraryMessage, 0);
    registerCAFacility();
    const TCString program = getModuleFileName();
    appDir_ = getMainPathName();
    if (!loadConfiguration(mainConfigPath(), false)) {
        MessageView(QString::fromStdString(BLIB_lastMesage()) + QLatin1Char('!'), mkError,
                    msgButton(MsgButton::Ok));
        return false;
    }
    // Beside the program in a build tree; installed, with the rest of the configuration.
    if (!loadObjectIds(appDir_)) {
        loadObjectIds(getCFGMacroValue("XCFG"));
    }

    const TCString settings = programSettingsPath(program, PKI_INSTALL_SYSCONF_DIR);
    // The test passwords of the hot keys exist only where a tester configured them.
    setPassMinMax(kPasswordMinLength, kPasswordMaxLength,
                  readProgramSetting(settings, "QuickFillPassword"));
    setQuickFillPasswords({readProgramSetting(settings, "QuickFillPassword2"),
                           readProgramSetting(settings, "QuickFillPassword3"),
                           readProgramSetting(settings, "QuickFillOpenPassword")});
    const TCString url = readRegistrationServiceUrl(settings);
    // Without a URL the engine gets no service and the requests and certificates travel as files.
    if (!url.empty()) {
        registerJcmpFacility();
        // Held until the end of the block, and so also while the factory runs. A factory must not
        // call setServiceClientFactory(), because this mutex is not recursive and the call would
        // wait forever.
        QMutexLocker locker(&factoryLock);
        jcmpClient_ = serviceClientFactory()(csp_, url, readRegistrationServiceCaFile(settings));
        // The engine receives a plain pointer; jcmpClient_ remains the owner and has to live as
        // long as the engine uses it.
        steps_.setService(jcmpClient_.get());
    }
    btn1_->setText(vdnTranslateStringW("&Начать"));
    // There is nothing to abort before the first step; btn1Click() brings the button back.
    btn2_->hide();
    updateActions();
    showStepPage();
    return true;
}

// Runs the current step and then follows the engine. The captions are left alone on the final
// step, so the exit caption given after step 3 stays.
void TCHKForm::btn1Click() {
    if (steps_.step() != kFinalStep) {
        btn1_->setText(vdnTranslateStringW("&Выполнить"));
        btn2_->setText(vdnTranslateStringW("&Прекратить"));
        btn2_->show();
    }
    // Kept because execute() may move the engine on; the test below needs the step that was run,
    // not the one reached.
    const int before = steps_.step();
    const TCStepOutcome outcome = steps_.execute();
    // The window is closing, so the buttons and the page are no longer refreshed.
    if (outcome == TCStepOutcome::Close) {
        close();
        return;
    }
    // Only a completed step 3 turns the first button into the exit and hides the second. If the
    // engine stays on step 3, for instance after a cancelled file dialog, both keep their captions
    // and the step can be run again.
    if (before == 3 && outcome == TCStepOutcome::Next) {
        btn1_->setText(vdnTranslateStringW("В&ыйти"));
        btn2_->hide();
    }
    updateActions();
    showStepPage();
}

void TCHKForm::btn2Click() {
    close();
}

// Lets a page offer the same commands as the buttons, through the same handlers. A link that is no
// command gives None and is ignored.
void TCHKForm::htmlvwrLite1HotSpotClick(const QUrl& link) {
    switch (pageCommandFor(link.toString().toStdString())) {
        case TCPageCommand::DoStep:
            btn1Click();
            break;
        case TCPageCommand::Exit:
            btn2Click();
            break;
        case TCPageCommand::ToFile:
            actSaveReqExecute();
            break;
        case TCPageCommand::FromFile:
            actFromFileExecute();
            break;
        case TCPageCommand::Resend:
            actSendReqExecute();
            break;
        case TCPageCommand::Status:
            actCheckStatusExecute();
            break;
        case TCPageCommand::ViewCerts:
            // Goes through the check box rather than to the engine, so that the tick on the screen
            // and the engine's setting change together.
            chk1_->setChecked(!chk1_->isChecked());
            break;
        case TCPageCommand::Print:
            actPrintExecute();
            break;
        case TCPageCommand::None:
            break;
    }
}

// Saving, loading and printing go through the engine's requestFiles(), while sending and asking
// for the status are calls on the engine itself. None of these handlers refreshes the page or the
// buttons.
void TCHKForm::actSaveReqExecute() {
    steps_.requestFiles().saveRequests();
}
void TCHKForm::actSendReqExecute() {
    steps_.resendRequests();
}
void TCHKForm::actCheckStatusExecute() {
    steps_.showRequestStatus();
}
void TCHKForm::actFromFileExecute() {
    steps_.requestFiles().loadCertificatesFromFiles();
}
void TCHKForm::actPrintExecute() {
    steps_.requestFiles().printRequests();
}

// Shows the page file for the engine's present step and language, reading it anew each time. If it
// cannot be opened, a short text from the engine takes its place, so the window is never left with
// the page of an earlier step.
void TCHKForm::showStepPage() {
    const TCString path = steps_.pagePath(getSharedDataDir());
    QFile page(QString::fromStdString(path));
    if (page.open(QIODevice::ReadOnly)) {
        htmlvwrLite1_->setHtml(QString::fromUtf8(page.readAll()));
    } else {
        htmlvwrLite1_->setHtml(QString::fromStdString(steps_.missingPageHtml(path)));
    }
}

// Has to run after each change of step. Setting an action's visibility also moves its button,
// through the connection made in addActionButton(). The check box has no action and is set
// directly; the panel is already wide enough for either caption.
void TCHKForm::updateActions() {
    const TCStepControls shown = steps_.controls();
    chk1_->setVisible(shown.viewCheck);
    chk1_->setText(
        vdnTranslateStringW(shown.viewRequests ? "Просмотр запросов" : "Просмотр сертификата"));
    actSaveReq_->setVisible(shown.saveRequest);
    actSendReq_->setVisible(shown.sendRequest);
    actCheckStatus_->setVisible(shown.checkStatus);
    actFromFile_->setVisible(shown.fromFile);
    actPrint_->setVisible(shown.print);
}
