#include "dialogs/passworddialog.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include "baselib/passwords.h"
#include "dialogs/modalresults.h"
#include "dialogs/passwordrules.h"
#include "dialogs/secretfield.h"
#include "dialogs/wipe.h"
#include "framework/dialogowner.h"
#include "framework/messageview.h"
#include "framework/translate.h"

namespace {

QLineEdit* makePasswordEdit(QWidget* parent, int maxLength) {
    auto* edit = new QLineEdit(parent);
    QFont bold = edit->font();
    bold.setBold(true);
    edit->setFont(bold);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(maxLength);
    edit->setMinimumWidth(220);
    return edit;
}

}  // namespace

TMakePasswordForm::TMakePasswordForm(QWidget* owner, const QString& title)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("MakePasswordForm"));
    setWindowTitle(title);
    int maxLength = 0;
    testPassword_ = getPassMinMax(minLength_, maxLength);
    const int fieldLength = passwordFieldLength(maxLength);

    auto* grid = new QGridLayout(this);
    auto* Label1 = new QLabel(vdnTranslateStringW("&Пароль "), this);
    PasswordEdit_ = makePasswordEdit(this, fieldLength);
    Label1->setBuddy(PasswordEdit_);
    auto* Label2 = new QLabel(vdnTranslateStringW("По&дтверждение"), this);
    PasswordConfirm_ = makePasswordEdit(this, fieldLength);
    Label2->setBuddy(PasswordConfirm_);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(PasswordEdit_, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(PasswordConfirm_, 1, 1);

    auto* layoutCaption = new QLabel(
        vdnTranslateStringW("Раскладка") + QLatin1Char('\n') + vdnTranslateStringW("клавиатуры"),
        this);
    StaticText1_ = new QLabel(this);
    StaticText1_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StaticText1_->setAlignment(Qt::AlignCenter);
    StaticText1_->setStyleSheet(QStringLiteral("QLabel { color: navy; font-weight: bold; }"));
    StaticText1_->setText(QString::fromUtf8(getKBLayoutName()));
    grid->addWidget(layoutCaption, 2, 0);
    grid->addWidget(StaticText1_, 2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button1_ = new QPushButton(vdnTranslateStringW("&Сохранить"), this);
    Button1_->setDefault(true);
    Button2_ = new QPushButton(vdnTranslateStringW("&Отменить"), this);
    buttons->addWidget(Button1_);
    buttons->addWidget(Button2_);
    grid->addLayout(buttons, 3, 0, 1, 2);
    connect(Button1_, &QPushButton::clicked, this, [this] { done(kModalOk); });
    connect(Button2_, &QPushButton::clicked, this, [this] { done(kModalCancel); });
    Button1_->setEnabled(minLength_ == 0);

    connect(PasswordEdit_, &QLineEdit::textChanged, this, [this] { editChanged(PasswordEdit_); });
    connect(PasswordConfirm_, &QLineEdit::textChanged, this,
            [this] { editChanged(PasswordConfirm_); });

    Timer1_ = new QTimer(this);
    Timer1_->setInterval(200);
    connect(Timer1_, &QTimer::timeout, this,
            [this] { StaticText1_->setText(QString::fromUtf8(getKBLayoutName())); });
    Timer1_->start();

    for (int digit = 1; digit <= 3; ++digit) {
        auto* shortcut = new QShortcut(
            QKeySequence(Qt::CTRL | Qt::ALT | static_cast<Qt::Key>(Qt::Key_0 + digit)), this);
        connect(shortcut, &QShortcut::activated, this,
                [this, digit] { fillBoth(passwordHotKeyFill(digit, testPassword_)); });
    }
}

TMakePasswordForm::~TMakePasswordForm() {
    wipeField(PasswordEdit_);
    wipeField(PasswordConfirm_);
    wipeString(testPassword_);
}

void TMakePasswordForm::editChanged(QLineEdit* changed) {
    QLineEdit* other = changed == PasswordEdit_ ? PasswordConfirm_ : PasswordEdit_;
    TCString changedText = secretText(changed);
    TCString otherText = secretText(other);
    Button1_->setEnabled(passwordSaveEnabled(changedText, otherText, minLength_));
    wipeString(changedText);
    wipeString(otherText);
}

void TMakePasswordForm::fillBoth(TCString password) {
    if (password.empty()) {
        return;
    }
    PasswordEdit_->setText(QString::fromUtf8(password));
    PasswordConfirm_->setText(QString::fromUtf8(password));
    wipeString(password);
}

void TMakePasswordForm::done(int result) {
    if (result == kModalOk) {
        TCString password = secretText(PasswordEdit_);
        const bool acceptable = passwordAcceptable(password, testPassword_);
        wipeString(password);
        if (!acceptable) {
            MessageViewBox(this, vdnTranslateStringW("Пароль имеет плохое качество!"),
                           vdnTranslateStringW("Ошибка"), 0x10);
            PasswordEdit_->setFocus();
            return;
        }
    }
    QDialog::done(result);
}

void TMakePasswordForm::reject() {
    done(kModalCancel);
}

int askNewPassword(char* passwordOut, const char* title, QWidget* owner) {
    QWidget* parent = owner != nullptr ? owner : dialogOwner();
    TMakePasswordForm form(parent, vdnTranslateStringW(title));
    centreOnOwner(&form, parent);
    if (form.exec() != kModalOk) {
        return 1;
    }
    TCString password = secretText(form.passwordEdit());
    // The fields hold at most the maximum in characters, which the buffer takes whole; the copy
    // is the prompt's, so the container opens again with what was typed here.
    checkPasswLen8(password, passwordOut, kPasswordBufferSize);
    wipeString(password);
    return 0;
}
