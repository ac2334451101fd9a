// The dialog that asks for a new password twice and refuses weak ones.
#pragma once

#include <QDialog>

#include "baselib/types.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class TMakePasswordForm : public QDialog {
    Q_OBJECT
  public:
    TMakePasswordForm(QWidget* owner, const QString& title);
    ~TMakePasswordForm() override;

    QLineEdit* passwordEdit() const { return PasswordEdit_; }
    QLineEdit* passwordConfirm() const { return PasswordConfirm_; }
    QPushButton* saveButton() const { return Button1_; }
    QPushButton* cancelButton() const { return Button2_; }
    QLabel* layoutLabel() const { return StaticText1_; }

    // The quality test on OK (the test password passes without it).
    void done(int result) override;
    void reject() override;

  private:
    void editChanged(QLineEdit* changed);
    void fillBoth(TCString password);
    QLineEdit* PasswordEdit_;
    QLineEdit* PasswordConfirm_;
    QLabel* StaticText1_;
    QPushButton* Button1_;
    QPushButton* Button2_;
    QTimer* Timer1_;
    int minLength_ = 0;
    TCString testPassword_;
};

// 0 when the user saved a password into passwordOut (kPasswordBufferSize bytes, UTF-8), 1 otherwise
// (passwordOut untouched). owner null: the active form, else the main form.
int askNewPassword(char* passwordOut, const char* title, QWidget* owner = nullptr);
