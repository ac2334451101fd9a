/*
 * Asks for a token's name and administrator PIN before initialization. Every edit of either PIN
 * field goes through updateOk, which enables the OK button only while the two entries agree; the
 * name is checked later, when that button is clicked. A timer keeps the keyboard layout indicator
 * current, since the PIN characters are masked. The caller runs the dialog modally and then reads
 * name and soPin while it still exists, because destruction wipes the fields.
 */
#include "hsm/hsmtokenpropsdlg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "baselib/passwords.h"
#include "components/compoundhistoryedit.h"
#include "dialogs/modalresults.h"
#include "dialogs/secretfield.h"
#include "dialogs/wipe.h"
#include "framework/messageview.h"
#include "framework/tcolor.h"
#include "framework/translate.h"
#include "hsm/hsmtokenwork.h"

namespace {

QLineEdit* makePinEdit(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

}  // namespace

THsmTokenPropsDlg::THsmTokenPropsDlg(QWidget* owner, const TCHSMTokens& tokens,
                                     const TCHSMTokenDescriptor& edited)
    : QDialog(owner), tokens_(tokens), edited_(edited) {
    setObjectName(QStringLiteral("HsmTokenPropsDlg"));
    setWindowTitle(vdnTranslateStringW("Инициализация HSM-токена"));
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    chedt1_ = new TCompoundHistoryEdit(this);
    chedt1_->setObjectName(QStringLiteral("chedt1"));
    // The key and value name say where the history is kept, so they are set before loadHistory.
    chedt1_->RegInfo().Key = QStringLiteral("Software\\Verdan\\HsmTokenPropsDlg");
    chedt1_->RegInfo().ValueName = QStringLiteral("chedt1");
    chedt1_->setMaxHistCount(20);
    chedt1_->setRowsVisible(3);
    chedt1_->setSaveHistory(true);
    chedt1_->loadHistory();
    chedt1_->setUCTextValue(QString::fromUtf8(edited.nick));
    chedt1_->setMinimumWidth(280);
    fields->addRow(vdnTranslateStringW("Название слота"), chedt1_);
    edt3_ = new QLineEdit(QString::fromUtf8(edited.tokenName), this);
    edt3_->setReadOnly(true);
    fields->addRow(vdnTranslateStringW("Имя носителя"), edt3_);
    edt1_ = makePinEdit(this);
    fields->addRow(vdnTranslateStringW("Пароль администратора"), edt1_);
    edt2_ = makePinEdit(this);
    fields->addRow(vdnTranslateStringW("Подтверждение"), edt2_);
    layout->addLayout(fields);

    auto* buttons = new QHBoxLayout;
    pnl3_ = new QLabel(vdnTranslateStringW("УКР"), this);
    pnl3_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnl3_->setAlignment(Qt::AlignCenter);
    pnl3_->setMinimumWidth(40);
    buttons->addWidget(pnl3_);
    buttons->addStretch();
    OKBtn_ = new QPushButton(vdnTranslateStringW("Выполнить"), this);
    OKBtn_->setDefault(true);
    OKBtn_->setEnabled(false);
    CancelBtn_ = new QPushButton(vdnTranslateStringW("Отменить"), this);
    buttons->addWidget(OKBtn_);
    buttons->addWidget(CancelBtn_);
    layout->addLayout(buttons);

    connect(edt1_, &QLineEdit::textChanged, this, [this] { updateOk(); });
    connect(edt2_, &QLineEdit::textChanged, this, [this] { updateOk(); });
    connect(OKBtn_, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn_, &QPushButton::clicked, this, [this] { done(kModalCancel); });

    int minLength = 0;
    int maxLength = 0;
    testPassword_ = getPassMinMax(minLength, maxLength);
    // Ctrl+Alt+1: the configured test password into both PIN fields.
    auto* quickFill = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1), this);
    // Filling the fields emits textChanged, so updateOk runs here just as it does for typing, and
    // the button ends up enabled because both fields hold the same text.
    connect(quickFill, &QShortcut::activated, this, [this] {
        if (!testPassword_.empty()) {
            edt1_->setText(QString::fromUtf8(testPassword_));
            edt2_->setText(QString::fromUtf8(testPassword_));
        }
    });
    tmr1_ = new QTimer(this);
    tmr1_->setInterval(200);
    connect(tmr1_, &QTimer::timeout, this, [this] { timerTick(); });
    // Shows the layout at once instead of leaving the indicator at its initial text for the first
    // 200 ms.
    timerTick();
    tmr1_->start();
    updateOk();
}

// The child widgets are still alive in this body, as Qt deletes them later in the base destructor.
// The history is stored however the dialog was closed, but a name is added to it only by an
// accepted OKBtnClick.
THsmTokenPropsDlg::~THsmTokenPropsDlg() {
    wipeField(edt1_);
    wipeField(edt2_);
    wipeString(testPassword_);
    chedt1_->storeHistory();
}

TCString THsmTokenPropsDlg::name() const {
    return tcs::trim(chedt1_->getUCTextValue().toStdString());
}

// Reads the confirmation field, which equals the first one after trimming whenever OK could be
// clicked. The untrimmed copy is wiped here; the returned one passes to the caller.
TCString THsmTokenPropsDlg::soPin() const {
    TCString pin = secretText(edt2_);
    TCString trimmed = tcs::trim(pin);
    wipeString(pin);
    return trimmed;
}

void THsmTokenPropsDlg::updateOk() {
    TCString pin = secretText(edt1_);
    TCString confirmation = secretText(edt2_);
    // Spaces around the PIN don't count: " 1234" and "1234 " match, and soPin then returns "1234".
    OKBtn_->setEnabled(tcs::trim(pin) == tcs::trim(confirmation));
    wipeString(pin);
    wipeString(confirmation);
}

void THsmTokenPropsDlg::OKBtnClick() {
    const TCString problem = tokenNameProblem(tokens_, edited_, name());
    // An empty string means the name is acceptable. Otherwise the dialog stays open after the
    // message, so the user can correct the name without retyping the PIN.
    if (!problem.empty()) {
        MessageView(QString::fromUtf8(problem), mkError, msgButton(MsgButton::Ok));
        return;
    }
    chedt1_->AddHistoryStr(QString::fromUtf8(name()));
    done(kModalOk);
}

void THsmTokenPropsDlg::timerTick() {
    const TCString layoutName = getKBLayoutNameSN3();
    pnl3_->setText(QString::fromUtf8(layoutName).toUpper());
    QPalette palette = pnl3_->palette();
    // The comparison uses the name as returned, not the upper-cased label: "eng" is shown as a
    // black ENG, and any other layout turns maroon.
    palette.setColor(QPalette::WindowText, fromTColor(layoutName == "eng" ? kClBlack : kClMaroon));
    pnl3_->setPalette(palette);
}

// QDialog calls this for Escape and for closing the window. The override makes exec return
// kModalCancel there too, the same result as the Cancel button.
void THsmTokenPropsDlg::reject() {
    done(kModalCancel);
}
