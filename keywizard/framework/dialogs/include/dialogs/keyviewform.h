// The view windows: a page with a row of buttons, a PKI object with the objects bound to it on
// further tabs, and the requests of a container for review.
#pragma once

#include <QDialog>
#include <vector>

#include "baselib/types.h"

class QAction;
class QLabel;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class TCCompStorage;
class TCFormTranslator;
class TLyX509Base;

class TKeyViewFormEx : public QDialog {
    Q_OBJECT
  public:
    // Esc and the window's close button answer Cancel.
    void reject() override;
    explicit TKeyViewFormEx(QWidget* owner);

    // Shows the page and keeps it.
    void showPage(const TCString& html);
    const TCString& keptPage() const { return keptPage_; }
    // 0: "Выполнить" (OK) and "Прекратить" (Cancel); other: "Закрыть" (Cancel) alone.
    void setButtonMode(int mode);
    // The note above the page, across the window.
    void showNote(const QString& text);

    QTextBrowser* viewer() const { return htmlLite1_; }
    QPushButton* button(int number) const;
    QLabel* note() const { return lbl1_; }

  protected:
    virtual void printPage();
    virtual void saveHtml();
    QWidget* body_;  // holds the viewer, or the tabs that take it in
    QTextBrowser* htmlLite1_;
    TCString keptPage_;

  private:
    QLabel* lbl1_;
    std::vector<QPushButton*> buttons_;
    QAction* PrintAction_;
    QAction* SaveHTMLAction_;
    TCCompStorage* storage_;
    TCFormTranslator* translator_;
};

class TCViewLyX509BaseForm : public TKeyViewFormEx {
    Q_OBJECT
  public:
    explicit TCViewLyX509BaseForm(QWidget* owner);

    void setObject(const TLyX509Base& object);
    // A tab for the object (its screen page) at pageIndex, or at the end when negative.
    void addObjectTab(const TLyX509Base& object, const QString& title, int pageIndex);
    // The object of the tab in front while there are tabs, else the main object.
    const TLyX509Base* currentObject() const;

    QTabWidget* tabs() const { return pgc1_; }
    QAction* crlElementsAction() const { return actViewCRLElements_; }

  protected:
    void printPage() override;
    void saveHtml() override;

  private:
    void showCrlElements();
    // Wide enough for every tab's whole title, within the screen.
    void widenForTabTitles();
    QTabWidget* pgc1_ = nullptr;
    QWidget* ts1_ = nullptr;
    QAction* actViewCRLElements_;
    const TLyX509Base* mainObject_ = nullptr;
    QString tabTitle_;  // of the main object's tab
};

class TKeyRegFormEx : public TCViewLyX509BaseForm {
    Q_OBJECT
  public:
    explicit TKeyRegFormEx(QWidget* owner);
};
