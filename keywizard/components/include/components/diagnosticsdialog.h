// The dialog that sets the debug mask and the debug output flags of an event view.
#pragma once

#include <QDialog>

class QCheckBox;
class TCFlagsBox;

class TCDiagnosticsDialog : public QDialog {
    Q_OBJECT
  public:
    TCDiagnosticsDialog(QWidget* parent, unsigned mask, unsigned flags);
    unsigned mask() const;
    // Bit 0: on screen; bit 1: to the log file.
    unsigned flags() const;
    TCFlagsBox* maskBox() const { return mask_; }

  private:
    TCFlagsBox* mask_;
    QCheckBox* toScreen_;
    QCheckBox* toLogFile_;
};

// Shows the dialog; true on "Применить", with mask and flags as chosen.
bool runDiagnosticsDialog(QWidget* parent, unsigned& mask, unsigned& flags);
