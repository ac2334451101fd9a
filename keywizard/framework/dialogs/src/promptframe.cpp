#include "dialogs/promptframe.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>

#include "baselib/files.h"
#include "baselib/logging.h"
#include "baselib/messages.h"
#include "components/flagsbox.h"
#include "components/historyedit.h"
#include "dialogs/containerprompt.h"
#include "dialogs/deviceoptions.h"
#include "dialogs/filedialogs.h"
#include "dialogs/promptrules.h"
#include "dialogs/seldevform.h"
#include "framework/compstorage.h"
#include "framework/messageview.h"
#include "framework/translate.h"

namespace {

constexpr std::uint32_t kTraceMask = 0x20004000u;

class TCQtPromptAsker : public TCPromptAsker {
  public:
    void error(const TCString& text) override {
        MessageView(QString::fromUtf8(text), mkError, msgButton(MsgButton::Ok));
    }
    bool askYesNo(const TCString& text) override {
        return MessageView(QString::fromUtf8(text), mkConfirmation,
                           msgButton(MsgButton::Yes) | msgButton(MsgButton::No)) == 6;
    }
    bool askOkCancel(const TCString& text) override {
        return MessageView(QString::fromUtf8(text), mkConfirmation,
                           msgButton(MsgButton::Ok) | msgButton(MsgButton::Cancel)) == 1;
    }
    void inform(const TCString& text) override {
        MessageView(QString::fromUtf8(text), mkConfirmation, msgButton(MsgButton::Ok));
    }
    void libraryError(TResult code, const TCString& caption) override {
        qmrShowErrorLibMessage(nullptr, code, 1, "%s", caption.c_str());
    }
    bool selectDevice(const std::vector<TCDeviceEntry>& list, TCString& path) override {
        return ::selectDevice(list, path);
    }
    void trace(const TCString& text) override { csOutDbgText(kTraceMask, "%s", text.c_str()); }
};

}  // namespace

TCtxPtromptFrame::TCtxPtromptFrame(QWidget* parent, std::shared_ptr<TCKeyDevices> devices)
    : QWidget(parent), devices_(std::move(devices)), asker_(std::make_unique<TCQtPromptAsker>()) {
    setObjectName(QStringLiteral("CtxPtromptFrame"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    lbl2_ = new QLabel(vdnTranslateStringW("Тип"), this);
    flbx1_ = new TCFlagsBox(this);
    flbx1_->setObjectName(QStringLiteral("flbx1"));
    flbx1_->setListType(TCCheckListType::clsSingleSelection);
    flbx1_->setReadOnly(true);
    flbx1_->setSortType(TCFlagsSortType::byValue);
    flbx1_->setRowsVisible(10);
    flbx1_->setHideListOnSelect(true);
    flbx1_->OnListHide = [this](TCFlagsBox*) { flbx1ListHide(); };
    lbl1_ = new QLabel(vdnTranslateStringW("Путь"), this);
    hstEditFN_ = new THistoryEdit(this);
    hstEditFN_->setObjectName(QStringLiteral("hstEditFN"));
    hstEditFN_->setMaxHistCount(20);
    hstEditFN_->setMinimumWidth(320);
    hstEditFN_->RegInfo().Key = QStringLiteral("\\Software\\Verdan\\OpenNCTX");
    hstEditFN_->installEventFilter(this);
    connect(hstEditFN_, &QComboBox::editTextChanged, this, [this] {
        if (OnPathChange) {
            OnPathChange();
        }
    });
    edtFN_ = new QLineEdit(this);
    edtFN_->hide();
    edtFN_->installEventFilter(this);
    btn1_ = new QPushButton(QStringLiteral("..."), this);
    btn1_->setFixedWidth(32);
    connect(btn1_, &QPushButton::clicked, this, [this] { Button3Click(); });
    grid->addWidget(lbl2_, 0, 0);
    grid->addWidget(flbx1_, 0, 1, 1, 2);
    grid->addWidget(lbl1_, 1, 0);
    grid->addWidget(hstEditFN_, 1, 1);
    grid->addWidget(edtFN_, 1, 1);
    grid->addWidget(btn1_, 1, 2);
    grid->setColumnStretch(1, 1);

    cmpstrg1_ = new TCCompStorage(this, true);
    cmpstrg1_->RegKey = QStringLiteral("Software\\Verdan\\LX509");
    cmpstrg1_->StorePosition = true;
    cmpstrg1_->SetStoredProps({QStringLiteral("flbx1.Checked")});
    QWidget* active = QApplication::activeWindow();
    // A prompt opened from another window than the main one keeps its own state.
    if (active != nullptr && qobject_cast<QMainWindow*>(active) == nullptr && active != window() &&
        !active->objectName().isEmpty()) {
        cmpstrg1_->ValueName = active->objectName() + QStringLiteral("_prFrm");
        cmpstrg1_->restore();
    }
}

TCtxPtromptFrame::~TCtxPtromptFrame() {
    // The children outlive this body: nothing of theirs may call back into the frame.
    flbx1_->OnListHide = nullptr;
    OnPathChange = nullptr;
    OnDeviceTypeChange = nullptr;
    hstEditFN_->removeEventFilter(this);
    edtFN_->removeEventFilter(this);
    disconnect(hstEditFN_, nullptr, this, nullptr);
    hstEditFN_->storeHistory();
    cmpstrg1_->store();
}

bool TCtxPtromptFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && (watched == hstEditFN_ || watched == edtFN_)) {
        Edit1Exit();
    }
    return QWidget::eventFilter(watched, event);
}

void TCtxPtromptFrame::fillDeviceTypes() {
    flbx1_->clearItems();
    const auto offered =
        offeredDeviceTypes(devices_->supportedDevices(), writeMode(), deviceOptions());
    for (const auto& type : offered) {
        flbx1_->AddItem(vdnTranslateStringW(type.name.c_str()),
                        static_cast<unsigned char>(type.code));
    }
    flbx1_->setChecked(static_cast<unsigned char>(kFileContainerType));
}

TCString TCtxPtromptFrame::formCaption() const {
    return window()->windowTitle().toStdString();
}

void TCtxPtromptFrame::init(const TCString& historyName) {
    const TCString program = changeFileExt(tcs::afterLast(getModuleFileName(), '/'), "");
    const QString base =
        QString::fromUtf8(promptHistoryBaseName(program, historyName, writeMode()));
    if (cmpstrg1_->ValueName == QStringLiteral("%FORMNAME%")) {
        cmpstrg1_->ValueName = window()->objectName();
    }
    cmpstrg1_->RegKey = QStringLiteral("Software\\Verdan\\LX509\\") + base;
    hstEditFN_->RegInfo().ValueName = base + QStringLiteral("_CtxPathHistory");
    hstEditFN_->setSaveHistory(true);
    hstEditFN_->loadHistory();
    if (!writeMode()) {
        cmpstrg1_->SetStoredProps(
            {QStringLiteral("flbx1.Checked"), QStringLiteral("hstEditFN.HText")});
    }
    cmpstrg1_->restore();
    shownType_ = deviceType();
    flbx1ListHide();
    updateEditor(deviceType());
}

TCString TCtxPtromptFrame::path() const {
    const QString text = edtFN_->isVisible() ? edtFN_->text() : hstEditFN_->currentText();
    return tcs::trim(text.toStdString());
}

void TCtxPtromptFrame::setPath(const TCString& text) {
    const QString value = QString::fromUtf8(text);
    hstEditFN_->setEditText(value);
    edtFN_->setText(value);
}

char TCtxPtromptFrame::deviceType() const {
    return static_cast<char>(flbx1_->checked());
}

void TCtxPtromptFrame::setDeviceType(char code) {
    if (code == deviceType()) {
        return;
    }
    if (OnDeviceTypeChange) {
        OnDeviceTypeChange(this, code);
    }
    flbx1_->setChecked(static_cast<unsigned char>(code));
    updateEditor(code);
}

void TCtxPtromptFrame::updateEditor(char code) {
    // No device type takes the plain edit: the history edit is always the one shown.
    edtFN_->hide();
    hstEditFN_->show();
    if (code != kFileContainerType && path().empty()) {
        setPath(deviceTypePrefix(code));
    }
}

void TCtxPtromptFrame::flbx1ListHide() {
    const char chosen = deviceType();
    if (OnDeviceTypeChange) {
        OnDeviceTypeChange(this, chosen);
    }
    const TCString current = path();
    if (!current.empty() && devices_->containerType(current) == chosen) {
        return;
    }
    updateEditor(chosen);
    setPath(deviceTypePrefix(chosen));
}

void TCtxPtromptFrame::Edit1Exit() {
    TCString current = path();
    if (!current.empty() && devices_->isFileContainer(current)) {
        const TCString extended = withDefaultPfxExtension(current, true);
        if (extended != current) {
            setPath(extended);
            current = extended;
        }
    }
    setDeviceType(current.empty() ? kFileContainerType : devices_->containerType(current));
}

void TCtxPtromptFrame::Button3Click() {
    const char type = deviceType();
    if (type == kFileContainerType) {
        QFileDialog dialog(window(), window()->windowTitle());
        dialog.setAcceptMode(writeMode() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setDefaultSuffix(QStringLiteral("pfx"));
        dialog.setNameFilters(
            qtNameFilters(vdnTranslateStringW("Файловые контейнеры(*.pfx)|*.pfx|Все файлы|*.*")));
        if (!path().empty()) {
            dialog.selectFile(QString::fromUtf8(path()));
        }
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            setPath(dialog.selectedFiles().first().toStdString());
            Edit1Exit();
        }
        return;
    }
    const TCString current = path();
    TCString chosen;
    const bool hsm = (!current.empty() && current[0] == kHsmDeviceType) || type == kHsmDeviceType;
    const TCHsmTokenChooser chooseToken = hsmTokenChooser();
    if (hsm && hasDeviceOptions(kDevOptHsmTokenList) && chooseToken) {
        TCString token;
        if (!chooseToken(writeMode(), token)) {
            return;
        }
        chosen = "$:" + token;
    } else {
        asker_->trace("**Button3Click, Call LyX_GetDevicesList");
        const auto list = devices_->devicesList(current);
        asker_->trace(
            tcs::format("**LyX_GetDevicesList result: %d", static_cast<int>(list.size())));
        chosen = current;
        if (!selectDevice(list, chosen)) {
            return;
        }
    }
    if (!chosen.empty() && chosen[0] == type) {
        setPath(chosen);
    } else {
        setPath(deviceTypePrefix(type) + chosen);
    }
}

int TCtxPtromptFrame::validate(int modalResult, const char* password) {
    TCPromptChecks checks(*devices_, *asker_, flags_, keyKind_);
    TCString accepted;
    const bool ok = checks.validate(path(), password, accepted);
    setPath(accepted);
    acceptedPath_ = accepted;
    if (ok) {
        hstEditFN_->addCurrentText();
    }
    return ok ? modalResult : 0;
}

bool TCtxPtromptFrame::CheckOverwrite(const TCString& checkedPath, const char* password) {
    TCPromptChecks checks(*devices_, *asker_, flags_, keyKind_);
    return checks.checkOverwrite(checkedPath, password);
}

void TCtxPtromptFrame::switchHistoryEntry() {
    hstEditFN_->loadHistory();
    std::vector<TCString> entries;
    for (const QString& entry : hstEditFN_->history().entries()) {
        entries.push_back(entry.toStdString());
    }
    const int index = switchedHistoryEntry(entries, path());
    if (index >= 0) {
        setPath(entries[static_cast<std::size_t>(index)]);
    }
}
