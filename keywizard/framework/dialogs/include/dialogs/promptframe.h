// The part of the key-container prompt that owns the container's location: the device type, the
// path with its history, the device list, the file dialog, and the checks before writing.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "baselib/types.h"
#include "dialogs/keydevices.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TCCompStorage;
class TCFlagsBox;
class THistoryEdit;
class TCPromptAsker;

class TCtxPtromptFrame : public QWidget {
    Q_OBJECT
  public:
    TCtxPtromptFrame(QWidget* parent, std::shared_ptr<TCKeyDevices> devices);
    ~TCtxPtromptFrame() override;

    void setKeyKind(int keyKind) { keyKind_ = keyKind; }
    void setFlags(std::uint32_t flags) { flags_ = flags; }
    bool writeMode() const { return (flags_ & 1u) != 0; }

    void fillDeviceTypes();
    void init(const TCString& historyName);
    // The visible field's text, trimmed.
    TCString path() const;
    void setPath(const TCString& text);
    char deviceType() const;
    void setDeviceType(char code);
    const TCString& acceptedPath() const { return acceptedPath_; }
    // The modal result to close with (0 keeps the dialog open).
    int validate(int modalResult, const char* password);
    bool CheckOverwrite(const TCString& path, const char* password);

    void Button3Click();
    void Edit1Exit();
    void flbx1ListHide();

    // Fired before the type field changes: (frame, new type code).
    std::function<void(TCtxPtromptFrame*, char)> OnDeviceTypeChange;
    // Fired when the path text changes.
    std::function<void()> OnPathChange;

    THistoryEdit* historyEdit() const { return hstEditFN_; }
    TCFlagsBox* typeBox() const { return flbx1_; }
    QPushButton* browseButton() const { return btn1_; }
    // Ctrl+Alt+2: switches between the first two history entries.
    void switchHistoryEntry();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void updateEditor(char code);
    TCString formCaption() const;
    std::shared_ptr<TCKeyDevices> devices_;
    std::unique_ptr<TCPromptAsker> asker_;
    QLabel* lbl2_;
    TCFlagsBox* flbx1_;
    QLabel* lbl1_;
    THistoryEdit* hstEditFN_;
    QLineEdit* edtFN_;
    QPushButton* btn1_;
    TCCompStorage* cmpstrg1_;
    TCString acceptedPath_;
    int keyKind_ = 0;
    std::uint32_t flags_ = 0;
    char shownType_ = kFileContainerType;
};
