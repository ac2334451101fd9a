// The properties of a token about to be initialised: its name and the security officer's PIN.
#pragma once

#include <QDialog>

#include "baselib/types.h"
#include "hsm/hsmtokens.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TCompoundHistoryEdit;

class THsmTokenPropsDlg : public QDialog {
    Q_OBJECT
  public:
    // tokens: the list whose names a new name may not take; edited: the copy shown.
    THsmTokenPropsDlg(QWidget* owner, const TCHSMTokens& tokens,
                      const TCHSMTokenDescriptor& edited);
    ~THsmTokenPropsDlg() override;

    // The trimmed name and the trimmed PIN (the caller wipes it).
    TCString name() const;
    TCString soPin() const;

    TCompoundHistoryEdit* nameEdit() const { return chedt1_; }
    QLineEdit* pinEdit() const { return edt1_; }
    QLineEdit* confirmEdit() const { return edt2_; }
    QPushButton* okButton() const { return OKBtn_; }
    void reject() override;

  private:
    void updateOk();
    void OKBtnClick();
    void timerTick();

    const TCHSMTokens& tokens_;
    const TCHSMTokenDescriptor& edited_;
    TCompoundHistoryEdit* chedt1_;
    QLineEdit* edt3_;
    QLineEdit* edt1_;
    QLineEdit* edt2_;
    QPushButton* OKBtn_;
    QPushButton* CancelBtn_;
    QLabel* pnl3_;
    QTimer* tmr1_;
    TCString testPassword_;
};
