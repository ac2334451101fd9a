// The key-container prompt's dialog: the location frame, the password and the keyboard layout.
#pragma once

#include <QDialog>
#include <cstdint>

#include "baselib/types.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TCtxPtromptFrame;

class TNctxLoadPaswordPrompt : public QDialog {
    Q_OBJECT
  public:
    // Esc and the window's close button answer Cancel.
    void reject() override;
    TNctxLoadPaswordPrompt(QWidget* owner, const QString& title);
    ~TNctxLoadPaswordPrompt() override;

    // Shows or hides the password part (hiding shrinks the dialog and enables OK).
    void setPasswordVisible(bool visible);
    bool passwordVisible() const { return passwordVisible_; }

    TCtxPtromptFrame* frame() const { return frame_; }
    QLineEdit* passwordEdit() const { return PasswordEdit_; }
    QPushButton* okButton() const { return Button1_; }
    QPushButton* cancelButton() const { return Button2_; }
    QLabel* layoutIndicator() const { return pnl2_; }

    // Timer1's work: the layout indicator and the OK rule on the path.
    void timerTick();
    // The OK rule after a change of the password.
    void passwordChanged();

  private:
    void Button1Click();
    void fillPassword(TCString password);
    TCtxPtromptFrame* frame_;
    QLabel* Label1_;
    QLineEdit* PasswordEdit_;
    QLabel* pnl2_;
    QPushButton* Button1_;
    QPushButton* Button2_;
    QTimer* Timer1_;
    int minLength_ = 0;
    TCString testPassword_;
    bool passwordVisible_ = true;
};
