// The window that shows the lines an operation wrote to the event log.
#pragma once

#include <QDialog>

#include "baselib/types.h"
#include "framework/operationlogrules.h"

class QLabel;
class QPushButton;
class QTextEdit;
class TCLogGrabber;

class TLogGrabViewForm : public QDialog {
    Q_OBJECT
  public:
    explicit TLogGrabViewForm(QWidget* owner = nullptr);

    void prepare(const TCStringList& lines, unsigned flags, const QString& caption,
                 const QString& note);

    QTextEdit* lines() const { return re1_; }
    QPushButton* yesButton() const { return btn1_; }
    QPushButton* noButton() const { return btn2_; }
    QLabel* noteLabel() const { return lbl2_; }
    int shownPicture() const { return shownPicture_; }
    // The reference points into the form's own text, so copy it if it has to outlive the window.
    const QString& collectedText() const { return text_; }

    // Esc and the window's close box answer like "Нет".
    void reject() override;

  private:
    void fitToText();
    void placeChildren();

    QLabel* picture_;
    QTextEdit* re1_;
    QLabel* lbl2_;
    QPushButton* btn1_;
    QPushButton* btn2_;
    QString text_;
    // Numbered as operationLogPicture returns it, so the initial 2 means the information picture.
    int shownPicture_ = 2;
};

// The flags combine by bit: kOpLogError (4) with kOpLogYesNo (8) gives 12, which asks for the
// error picture and the "Да" and "Нет" buttons.
int showOperationLog(const TCLogGrabber& grabber, unsigned flags, const QString& caption = {},
                     const QString& note = {});
