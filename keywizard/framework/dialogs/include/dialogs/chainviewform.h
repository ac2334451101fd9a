// The window of a certificate chain: the list of its certificates, the path of the selected one
// to its root, and its description.
#pragma once

#include <QDialog>
#include <vector>

#include "baselib/types.h"

class QAction;
class QLabel;
class QTextBrowser;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TCAdvancedListView;
class TCCompStorage;
class TLyX509;
class TCXCertsChain;

class TChainViewForm : public QDialog {
    Q_OBJECT
  public:
    // Esc and the window's close button answer Cancel.
    void reject() override;
    // The chain stays the caller's.
    TChainViewForm(QWidget* owner, TCXCertsChain& chain, bool confirm);

    TCAdvancedListView* list() const { return lv1_; }
    QTreeWidget* tree() const { return tv1_; }
    QTextBrowser* viewer() const { return htmlvwrLite1_; }
    QToolBar* toolBar() const { return toolBar_; }
    const std::vector<TCString>& pagesShown() const { return pagesShown_; }
    const TLyX509* selectedCertificate() const;

    QAction* actOk;
    QAction* actCancel;
    QAction* actLoad;
    QAction* actAdd;
    QAction* actSave;
    QAction* actSaveCrt;
    QAction* actPrint;
    QAction* actSaveHTML;
    QAction* actVerify;

  private:
    QAction* makeAction(const char* caption, const char* hint, const QKeySequence& key);
    void fill();
    void selectRow(QTreeWidgetItem* row);
    void buildTree(const TLyX509& certificate);
    void showCertificate(const TLyX509& certificate);
    void updateActions();
    void tidyToolBar();
    void okExecute();
    void verifyExecute();
    void printExecute();
    void loadExecute();
    void saveExecute();
    void addExecute();

    TCXCertsChain& chain_;
    bool confirm_;
    QToolBar* toolBar_;
    TCAdvancedListView* lv1_;
    QLabel* lbl1_;
    QTreeWidget* tv1_;
    QTextBrowser* htmlvwrLite1_;
    TCCompStorage* cmpstrg1_;
    QString chainFileName_;
    std::vector<TCString> pagesShown_;
};
