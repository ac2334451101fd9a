// The program's own message window, used for every warning, error, information and question.
#pragma once

#include <QDialog>
#include <QList>

#include "framework/messagerules.h"

class QLabel;
class QPushButton;

class TMessageViewForm : public QDialog {
    Q_OBJECT
  public:
    explicit TMessageViewForm(QWidget* owner = nullptr);

    // Caption and picture by kind, the text, the size that fits it, then the buttons.
    void prepare(const QString& text, int kind, MsgButtons buttons);

    const QList<QPushButton*>& buttons() const { return buttons_; }
    QLabel* textLabel() const { return txt1_; }
    int shownPicture() const { return shownPicture_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void fitToText();
    void addButtons(MsgButtons buttons);
    void placeChildren();

    QWidget* pnl3_;
    QWidget* pnl2_;
    QLabel* picture_;
    QLabel* txt1_;
    QWidget* pnl1_;
    QList<QPushButton*> buttons_;
    QPushButton* escapeButton_ = nullptr;
    int shownPicture_ = -1;
};

// Shows the message modally; the modal result of the button pressed.
int MessageView(const QString& text, int kind, MsgButtons buttons, int helpContext = 0);
// The platform's message-box call: kind and buttons from flags; the box result.
int MessageViewBox(QWidget* owner, const QString& text, const QString& caption, unsigned flags);
// Routes every message of the run-time library to MessageView.
void installMessageViewForLibraries();
