// The HSM token list window: choose the token for new keys and, in write mode, add, initialise
// and delete tokens.
#pragma once

#include <QDialog>

#include "hsm/hsmtokenwork.h"

class QAction;
class QMenu;
class QPushButton;
class QTreeWidgetItem;
class QWidget;
class TCAdvancedListView;
class TCCompStorage;

class THSMTokensForm : public QDialog {
    Q_OBJECT
  public:
    THSMTokensForm(QWidget* owner, TCHsmTokenWork& work, bool writeMode);

    // One row per descriptor of the list, in one update.
    void fill();
    // The descriptor of the one selected row, or null.
    TCHSMTokenDescriptor* selectedDescriptor() const;
    void selectDescriptor(const TCHSMTokenDescriptor* descriptor);

    TCAdvancedListView* list() const { return alv1_; }
    QAction* okAction() const { return actOk_; }
    QAction* addAction() const { return actAdd_; }
    QAction* initializeAction() const { return actInitialize_; }
    QAction* deleteAction() const { return actDelete_; }
    QWidget* managementPanel() const { return pnl3_; }
    void reject() override;

  private:
    void setRow(QTreeWidgetItem* item, const TCHSMTokenDescriptor& descriptor);
    QTreeWidgetItem* rowOf(const TCHSMTokenDescriptor* descriptor) const;
    void updateActions();
    void actOkExecute();
    void actAddExecute();
    void actInitializeExecute();
    void actDeleteExecute();

    TCHsmTokenWork& work_;
    const bool writeMode_;
    TCAdvancedListView* alv1_;
    QAction* actOk_;
    QAction* actCancel_;
    QAction* actAdd_;
    QAction* actInitialize_;
    QAction* actDelete_;
    QPushButton* btnOk_;
    QPushButton* btnCancel_;
    QWidget* pnl3_;
    QMenu* popup_;
    TCCompStorage* storage_;
};
