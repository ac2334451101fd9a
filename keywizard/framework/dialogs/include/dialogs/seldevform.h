// The device list of the key-container prompt.
#pragma once

#include <QDialog>
#include <vector>

#include "baselib/types.h"
#include "dialogs/keydevices.h"
#include "dialogs/promptrules.h"

class QTreeWidget;
class QTreeWidgetItem;
class QAction;
class QPushButton;
class TCCompStorage;

class TSelDevForm : public QDialog {
    Q_OBJECT
  public:
    // Esc and the window's close button answer Cancel.
    void reject() override;
    // threeColumns: name, label and serial (HSM devices); else the name alone.
    TSelDevForm(QWidget* owner, bool threeColumns);
    void fill(const std::vector<TCDeviceEntry>& list);
    // The entry of the one selected row, or null.
    const TCDeviceEntry* selectedEntry() const;
    QTreeWidget* list() const { return lv1_; }
    QAction* selectAction() const { return act1_; }

  private:
    void updateActions();
    void sortBy(int column);
    QTreeWidget* lv1_;
    QAction* act1_;
    QPushButton* Button1_;
    QPushButton* Button2_;
    TCCompStorage* cmpstrg1_;
    std::vector<TCDeviceEntry> entries_;
    bool threeColumns_;
};

// Shows the list; on OK the chosen entry's text replaces path. The list is in three-column mode
// when the path begins with `$`.
bool selectDevice(const std::vector<TCDeviceEntry>& list, TCString& path);
// The list in three-column mode; the chosen entry's slot, or null.
const TCP11Slot* selectDeviceSlot(const std::vector<TCDeviceEntry>& list);
