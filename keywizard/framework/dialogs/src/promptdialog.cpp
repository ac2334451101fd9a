#include "dialogs/promptdialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <cstring>

#include "baselib/messages.h"
#include "baselib/passwords.h"
#include "components/historyedit.h"
#include "dialogs/containerprompt.h"
#include "dialogs/deviceprogress.h"
#include "dialogs/modalresults.h"
#include "dialogs/passwordrules.h"
#include "dialogs/promptframe.h"
#include "dialogs/promptrules.h"
#include "dialogs/quickfill.h"
#include "dialogs/secretfield.h"
#include "dialogs/wipe.h"
#include "dialogs/wizarddialogs.h"
#include "framework/dialogowner.h"
#include "framework/tcolor.h"
#include "framework/translate.h"

TNctxLoadPaswordPrompt::TNctxLoadPaswordPrompt(QWidget* owner, const QString& title)
    : QDialog(owner) {
    setObjectName(QStringLiteral("NctxLoadPaswordPrompt"));
    std::shared_ptr<TCKeyDevices> devices = keyDevices();
    devices->setProgress([](const TCString& text) { showDeviceProgress(text); },
                         [] { endDeviceProgress(); });
    setWindowTitle(title);

    auto* layout = new QVBoxLayout(this);
    auto* pnl1 = new QWidget(this);
    auto* pnl1Layout = new QVBoxLayout(pnl1);
    pnl1Layout->setContentsMargins(0, 0, 0, 0);
    frame_ = new TCtxPtromptFrame(pnl1, devices);
    pnl1Layout->addWidget(frame_);
    layout->addWidget(pnl1);

    auto* passwordRow = new QHBoxLayout;
    Label1_ = new QLabel(vdnTranslateStringW("Пароль "), this);
    PasswordEdit_ = new QLineEdit(this);
    QFont bold = PasswordEdit_->font();
    bold.setBold(true);
    PasswordEdit_->setFont(bold);
    PasswordEdit_->setEchoMode(QLineEdit::Password);
    Label1_->setBuddy(PasswordEdit_);
    pnl2_ = new QLabel(vdnTranslateStringW("УКР"), this);
    pnl2_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnl2_->setAlignment(Qt::AlignCenter);
    pnl2_->setMinimumWidth(40);
    passwordRow->addWidget(Label1_);
    passwordRow->addWidget(PasswordEdit_, 1);
    passwordRow->addWidget(pnl2_);
    layout->addLayout(passwordRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button1_ = new QPushButton(vdnTranslateStringW("&Выполнить"), this);
    Button1_->setDefault(true);
    Button1_->setEnabled(false);
    Button2_ = new QPushButton(vdnTranslateStringW("&Отменить"), this);
    buttons->addWidget(Button1_);
    buttons->addWidget(Button2_);
    layout->addLayout(buttons);
    connect(Button1_, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2_, &QPushButton::clicked, this, [this] { done(kModalCancel); });
    connect(PasswordEdit_, &QLineEdit::textChanged, this, [this] { passwordChanged(); });
    frame_->OnPathChange = [this] { passwordChanged(); };

    Timer1_ = new QTimer(this);
    Timer1_->setInterval(200);
    connect(Timer1_, &QTimer::timeout, this, [this] { timerTick(); });
    timerTick();
    Timer1_->start();

    int maxLength = 0;
    testPassword_ = getPassMinMax(minLength_, maxLength);
    PasswordEdit_->setMaxLength(passwordFieldLength(maxLength));
    passwordChanged();

    auto addHotKey = [this](Qt::Key key, std::function<void()> action) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | key), this);
        connect(shortcut, &QShortcut::activated, this, std::move(action));
    };
    addHotKey(Qt::Key_1, [this] { fillPassword(testPassword_); });
    addHotKey(Qt::Key_2, [this] { frame_->switchHistoryEntry(); });
    addHotKey(Qt::Key_3, [this] { fillPassword(quickFillPasswords().openPassword); });
}

TNctxLoadPaswordPrompt::~TNctxLoadPaswordPrompt() {
    wipeField(PasswordEdit_);
    wipeString(testPassword_);
}

void TNctxLoadPaswordPrompt::setPasswordVisible(bool visible) {
    if (!visible && passwordVisible_) {
        const int shrink = PasswordEdit_->sizeHint().height() + 10;
        Label1_->hide();
        PasswordEdit_->hide();
        pnl2_->hide();
        adjustSize();
        resize(width(), std::max(minimumSizeHint().height(), height() - shrink));
        Button1_->setEnabled(true);
    }
    passwordVisible_ = visible;
    Label1_->setVisible(visible);
    PasswordEdit_->setVisible(visible);
    pnl2_->setVisible(visible);
}

void TNctxLoadPaswordPrompt::fillPassword(TCString password) {
    if (!password.empty()) {
        PasswordEdit_->setText(QString::fromUtf8(password));
    }
    wipeString(password);
}

void TNctxLoadPaswordPrompt::passwordChanged() {
    const QString pathText = QString::fromUtf8(frame_->path());
    frame_->setToolTip(pathText);
    TCString password = secretText(PasswordEdit_);
    Button1_->setEnabled(promptOkEnabled(passwordVisible_, password, minLength_, frame_->path()));
    wipeString(password);
}

void TNctxLoadPaswordPrompt::timerTick() {
    const TCString layoutName = getKBLayoutNameSN3();
    pnl2_->setText(QString::fromUtf8(layoutName).toUpper());
    QPalette palette = pnl2_->palette();
    palette.setColor(QPalette::WindowText, fromTColor(layoutName == "eng" ? kClBlack : kClMaroon));
    pnl2_->setPalette(palette);
    Button1_->setEnabled(!frame_->path().empty());
}

void TNctxLoadPaswordPrompt::Button1Click() {
    TCString password = passwordVisible_ ? secretText(PasswordEdit_) : TCString();
    const int result = frame_->validate(kModalOk, password.c_str());
    wipeString(password);
    if (result != 0) {
        done(result);
    }
}

bool promptKeyContainer(const char* title, char* pathOut, char* passwordBuffer, std::uint32_t flags,
                        const char* historyName, int keyKind) {
    QWidget* owner = dialogOwner();
    TNctxLoadPaswordPrompt dialog(owner, QString::fromUtf8(title));
    if (passwordBuffer == nullptr) {
        flags |= PROMPT_NO_PASSWORD;
    } else if (flags & PROMPT_WRITE) {
        dialog.passwordEdit()->setText(QString::fromUtf8(passwordBuffer));
    }
    dialog.setPasswordVisible((flags & PROMPT_NO_PASSWORD) == 0);
    dialog.frame()->setKeyKind(keyKind);
    dialog.frame()->setFlags(flags);
    dialog.frame()->fillDeviceTypes();
    dialog.frame()->init(historyName != nullptr ? historyName : "");
    dialog.passwordChanged();
    dialog.frame()->historyEdit()->setFocus();
    centreOnOwner(&dialog, owner);
    if (dialog.exec() != kModalOk) {
        return false;
    }
    const TCString& accepted = dialog.frame()->acceptedPath();
    const std::size_t length = std::min(accepted.size(), kContainerPathSize - 1);
    std::memcpy(pathOut, accepted.data(), length);
    pathOut[length] = '\0';
    if (dialog.passwordVisible() && passwordBuffer != nullptr) {
        TCString password = secretText(dialog.passwordEdit());
        checkPasswLen8(password, passwordBuffer, kPromptPasswordSize);
        wipeString(password);
    }
    return true;
}

TResult loadContainerWithPrompt(const char* what, const TCContainerLoad& load, std::uint32_t flags,
                                char* passwordBuffer, const char* historyName) {
    TCQtWizardDialogs dialogs;
    return dialogs.loadContainerWithPrompt(what, load, flags, passwordBuffer, historyName);
}

void TNctxLoadPaswordPrompt::reject() {
    done(kModalCancel);
}
