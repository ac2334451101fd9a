#include "components/eventview.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QThread>
#include <chrono>

#include "baselib/files.h"
#include "baselib/logging.h"
#include "baselib/timeutil.h"
#include "components/diagnosticsdialog.h"
#include "components/eventkinds.h"
#include "framework/translate.h"

namespace {

using namespace std::chrono_literals;

constexpr int kMaxEventText = 8191;
constexpr int kTimeColumn = 0;
constexpr int kEventColumn = 1;
constexpr int kCodeColumn = 2;
constexpr int kCodeRole = Qt::UserRole + 1;

// The chains of views that receive the base library's log and debug lines. The receivers are
// called with the library's log lock held; the outputs are (un)installed outside this lock.
struct ViewChains {
    std::recursive_timed_mutex mutex;
    TEventView* logHead = nullptr;
    TEventView* dbgHead = nullptr;
    TLogOutFunc rememberedLog = nullptr;
    TDisplayFunc rememberedDbg = nullptr;
};
ViewChains chains;

class ChainLock {
  public:
    ChainLock() : locked_(chains.mutex.try_lock_for(10000ms)) {}
    ~ChainLock() {
        if (locked_) {
            chains.mutex.unlock();
        }
    }
    ChainLock(const ChainLock&) = delete;
    ChainLock& operator=(const ChainLock&) = delete;
    explicit operator bool() const { return locked_; }

  private:
    bool locked_;
};

// Unlinks view from the chain that starts at head; true when the chain is empty afterwards.
template <typename Next>
bool unlink(TEventView*& head, TEventView* view, Next next) {
    for (TEventView** link = &head; *link != nullptr; link = &next(*link)) {
        if (*link == view) {
            *link = next(view);
            break;
        }
    }
    return head == nullptr;
}

QString timeText(std::time_t time) {
    return QString::fromStdString(utime2str(static_cast<std::uint32_t>(time)));
}

}  // namespace

TEventView::TEventView(QWidget* parent) : TCAdvancedListView(parent) {
    setIconSize(QSize(16, 16));
    setObjectName(QStringLiteral("EventView"));
    setColumnCount(3);
    setHeaderLabels(
        {vdnTranslateStringW("Время"), vdnTranslateStringW("Событие"), vdnTranslateStringW("Код")});
    // At least 80 pixels, and as wide as a time text in this font.
    setColumnWidth(kTimeColumn,
                   std::max(80, fontMetrics().horizontalAdvance(timeText(std::time(nullptr))) +
                                    iconSize().width() + 24));
    setColumnWidth(kEventColumn, 400);
    setColumnWidth(kCodeColumn, 70);
    header()->setSectionResizeMode(kTimeColumn, QHeaderView::Fixed);
    header()->setSectionResizeMode(kCodeColumn, QHeaderView::Fixed);
    header()->setSectionsClickable(false);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(kEventColumn, QHeaderView::Stretch);
    setSelectionMode(QAbstractItemView::SingleSelection);
    createDefMenu();
}

TEventView::~TEventView() {
    destroying_ = true;
    setRtlLoggin(false);
    setRtlDbgMessaging(false);
    disableLoggin();
}

bool TEventView::lock() {
    return !multyThreaded_ || rowsMutex_.try_lock_for(3000ms);
}

void TEventView::unlock() {
    if (multyThreaded_) {
        rowsMutex_.unlock();
    }
}

TResult TEventView::rowCode(int row) const {
    return topLevelItem(row)->data(kTimeColumn, kCodeRole).toUInt();
}

void TEventView::trimToCount(bool makeRoom) {
    const int limit = std::max(makeRoom ? eventCount_ - 1 : eventCount_, 0);
    while (topLevelItemCount() > limit) {
        // Making room drops the oldest event; lowering the bound takes rows from the top.
        const bool oldestAtBottom = makeRoom && !direction_;
        delete takeTopLevelItem(oldestAtBottom ? topLevelItemCount() - 1 : 0);
    }
}

void TEventView::setEventCount(int count) {
    eventCount_ = std::max(count, 0);
    if (lock()) {
        trimToCount(false);
        unlock();
    }
}

void TEventView::setDirection(bool newestLast) {
    if (direction_ != newestLast) {
        direction_ = newestLast;
        clear();
    }
}

void TEventView::addTimedTextEvent(std::time_t time, TResult code, const QString& text) {
    const TEventKind kind = eventKindOf(code);
    if ((kind == TEventKind::Error && !ShowErrors) || (kind == TEventKind::Event && !ShowEvents) ||
        (kind == TEventKind::Message && !ShowMesages) || eventCount_ == 0) {
        return;
    }
    if (!lock()) {
        return;
    }
    trimToCount(true);
    auto* item = new QTreeWidgetItem;
    if (direction_) {
        addTopLevelItem(item);
    } else {
        insertTopLevelItem(0, item);
    }
    item->setData(kTimeColumn, kCodeRole, static_cast<uint>(code));
    item->setText(kTimeColumn, timeText(time));
    if (static_cast<std::int32_t>(code) < 0) {
        lastErrorText_ = vdnTranslateStringW("Ошибка № %X.\n%s")
                             .replace(QStringLiteral("%X"), QString::number(code, 16).toUpper())
                             .replace(QStringLiteral("%s"), text);
    } else if (code != 0) {
        lastEventText_ = text;
    }
    QString shown = text.left(kMaxEventText);
    shown.remove(QLatin1Char('\n'));
    shown.remove(QLatin1Char('\r'));
    ansiSetSubItemsText(item, shown + QLatin1Char('\n') + eventCodeText(code));
    unlock();

    setCurrentItem(item);
    static constexpr QStyle::StandardPixmap icons[] = {
        QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxCritical, QStyle::SP_ArrowRight};
    item->setIcon(kTimeColumn, style()->standardIcon(icons[static_cast<int>(kind)]));
    const QColor colour = fromTColor(eventRowColour(kind, colorItems_));
    for (int i = 0; i < columnCount(); ++i) {
        item->setForeground(i, colour);
    }
    if (logFile_.isOpen() && (protocolAction_ == nullptr || protocolAction_->isEnabled())) {
        writeLogLine(item->text(kTimeColumn) + QString::asprintf(" | %08X |", code) + text +
                     QLatin1Char('\n'));
    }
    switch (RefreshMode) {
        case TEventViewerRefreshMode::evRepaint:
            viewport()->repaint();
            break;
        case TEventViewerRefreshMode::evProcessMessages:
            QApplication::processEvents();
            break;
        case TEventViewerRefreshMode::evNone:
            break;
    }
}

void TEventView::addTextEvent(const TCTextEventInfo& info) {
    addTimedTextEvent(std::time(nullptr), info.code, info.text);
}

void TEventView::addDynEvent(const TCDynTextEventInfo& info) {
    addTimedTextEvent(info.time, info.code, info.text);
}

void TEventView::addText(const QString& text, TResult code) {
    addTimedTextEvent(std::time(nullptr), code, text);
}

void TEventView::showLogEvent(TResult code, const QString& text) {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, code, text] { addText(text, code); }, Qt::QueuedConnection);
        return;
    }
    addText(text, code);
}

void TEventView::showDbgEvent(const QString& text) {
    showLogEvent(0, text);
}

bool TEventView::acceptsLines() const {
    return !destroying_ && isVisible();
}

void TEventView::passLogLine(TResult code, const QString& text) {
    if (!acceptsLines()) {
        return;
    }
    showLogEvent(code, text);
    if (nextLogView_ != nullptr) {
        nextLogView_->passLogLine(code, text);
    }
}

void TEventView::passDbgLine(const QString& text) {
    if (!acceptsLines()) {
        return;
    }
    showDbgEvent(text);
    if (nextDbgView_ != nullptr) {
        nextDbgView_->passDbgLine(text);
    }
}

void TEventView::receiveLogLine(TResult code, const char* text) {
    TLogOutFunc remembered = nullptr;
    {
        const ChainLock lock;
        if (!lock) {
            return;
        }
        if (chains.logHead != nullptr) {
            chains.logHead->passLogLine(code, QString::fromUtf8(text));
        }
        remembered = chains.rememberedLog;
    }
    if (remembered != nullptr) {
        remembered(code, text);
    }
}

void TEventView::receiveDbgLine(const char* text) {
    TDisplayFunc remembered = nullptr;
    {
        const ChainLock lock;
        if (!lock) {
            return;
        }
        if (chains.dbgHead != nullptr) {
            chains.dbgHead->passDbgLine(QString::fromUtf8(text));
        }
        remembered = chains.rememberedDbg;
    }
    if (remembered != nullptr) {
        remembered(text);
    }
}

void TEventView::setRtlLoggin(bool on) {
    if (on == rtlLoggin_) {
        return;
    }
    bool firstView = false;
    bool lastView = false;
    TLogOutFunc restore = nullptr;
    {
        const ChainLock lock;
        if (!lock) {
            return;
        }
        rtlLoggin_ = on;
        if (on) {
            firstView = chains.logHead == nullptr;
            nextLogView_ = chains.logHead;
            chains.logHead = this;
        } else {
            lastView = unlink(chains.logHead, this,
                              [](TEventView* v) -> TEventView*& { return v->nextLogView_; });
            nextLogView_ = nullptr;
            restore = chains.rememberedLog;
        }
    }
    if (firstView) {
        TLogOutFunc previous = csSetLogOutFunc(&TEventView::receiveLogLine);
        const ChainLock lock;
        chains.rememberedLog = previous != &TEventView::receiveLogLine ? previous : nullptr;
    } else if (lastView) {
        csSetLogOutFunc(restore);
        const ChainLock lock;
        chains.rememberedLog = nullptr;
    }
}

void TEventView::setRtlDbgMessaging(bool on) {
    if (on == rtlDbgMessaging_) {
        return;
    }
    bool firstView = false;
    bool lastView = false;
    TDisplayFunc restore = nullptr;
    {
        const ChainLock lock;
        if (!lock) {
            return;
        }
        rtlDbgMessaging_ = on;
        if (on) {
            firstView = chains.dbgHead == nullptr;
            nextDbgView_ = chains.dbgHead;
            chains.dbgHead = this;
        } else {
            lastView = unlink(chains.dbgHead, this,
                              [](TEventView* v) -> TEventView*& { return v->nextDbgView_; });
            nextDbgView_ = nullptr;
            restore = chains.rememberedDbg;
        }
    }
    if (dbgAction_ != nullptr) {
        dbgAction_->setChecked(on);
    }
    if (firstView) {
        TDisplayFunc previous = csSetDisplayFunc(&TEventView::receiveDbgLine);
        const ChainLock lock;
        chains.rememberedDbg = previous != &TEventView::receiveDbgLine ? previous : nullptr;
    } else if (lastView) {
        csSetDisplayFunc(restore);
        const ChainLock lock;
        chains.rememberedDbg = nullptr;
    }
}

void TEventView::setRtlDbgFilter(unsigned mask) {
    dbgFilter_ = mask;
    csSetDbgOutMask(mask);
}

void TEventView::setRtlDbgFlags(unsigned flags) {
    dbgFlags_ = flags;
    setRtlDbgMessaging((flags & 1u) != 0);
}

void TEventView::setViewColumns(TEventViewerStyles style) {
    viewColumns_ = style;
    applyColumns();
}

void TEventView::applyColumns() {
    setColumnHidden(kTimeColumn, viewColumns_ == TEventViewerStyles::evSimple ||
                                     viewColumns_ == TEventViewerStyles::evNoTime);
    setColumnHidden(kCodeColumn, viewColumns_ == TEventViewerStyles::evSimple ||
                                     viewColumns_ == TEventViewerStyles::evNoCode);
}

void TEventView::setColorItems(bool on) {
    colorItems_ = on;
    for (int row = 0; row < topLevelItemCount(); ++row) {
        const QColor colour = fromTColor(eventRowColour(eventKindOf(rowCode(row)), on));
        for (int i = 0; i < columnCount(); ++i) {
            topLevelItem(row)->setForeground(i, colour);
        }
    }
}

void TEventView::setNewStylePopup(bool on) {
    newStylePopup_ = on;
    createDefMenu();
}

QString TEventView::getDefDbgFileName() {
    static const QString name = [] {
        const QString program = QString::fromStdString(getModuleFileName());
        const QString fileName = QFileInfo(program).fileName();
        for (const char* variable : {"ALLUSERSPROFILE", "USERPROFILE", "HOME"}) {
            const QString folder = qEnvironmentVariable(variable);
            if (!folder.isEmpty()) {
                return QString::fromStdString(
                           makePathName(folder.toStdString(), fileName.toStdString())) +
                       QStringLiteral(".dbg.txt");
            }
        }
        return program + QStringLiteral(".dbg.txt");
    }();
    return name;
}

bool TEventView::enableLoggin(const QString& fileName) {
    disableLoggin();
    logFile_.setFileName(fileName.isEmpty() ? getDefDbgFileName() : fileName);
    if (!logFile_.open(QIODevice::Append | QIODevice::Text)) {
        return false;
    }
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = topLevelItem(direction_ ? i : topLevelItemCount() - 1 - i);
        writeLogLine(QStringLiteral("%1 | %2 | %3\n")
                         .arg(item->text(kTimeColumn))
                         .arg(item->text(kCodeColumn), 4)
                         .arg(item->text(kEventColumn)));
    }
    if (protocolAction_ != nullptr) {
        protocolAction_->setChecked(true);
    }
    return true;
}

void TEventView::disableLoggin() {
    if (logFile_.isOpen()) {
        logFile_.close();
    }
    if (protocolAction_ != nullptr) {
        protocolAction_->setChecked(false);
    }
}

void TEventView::flushCurrentEvents() {
    if (logFile_.isOpen()) {
        logFile_.flush();
    }
}

void TEventView::writeLogLine(const QString& line) {
    logFile_.write(line.toUtf8());
    logFile_.flush();
}

int TEventView::saveToFile(const QString& fileName) {
    const QFileInfo info(fileName);
    const QString base = info.suffix().isEmpty()
                             ? fileName
                             : fileName.left(fileName.size() - info.suffix().size() - 1);
    return SaveToHTML(base + QStringLiteral(".Htm"));
}

void TEventView::copySelectedEvent(bool withCode) {
    QTreeWidgetItem* item = currentItem();
    if (item == nullptr) {
        return;
    }
    QApplication::clipboard()->setText(withCode ? item->text(kCodeColumn) + QLatin1Char(' ') +
                                                      item->text(kEventColumn)
                                                : item->text(kEventColumn));
}

void TEventView::keyPressEvent(QKeyEvent* event) {
    if ((event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_C) {
        copySelectedEvent(false);
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void TEventView::createDefMenu() {
    delete menu_;
    dbgAction_ = nullptr;
    protocolAction_ = nullptr;
    menu_ = new QMenu(this);
    menu_->addAction(vdnTranslateStringW("Очистить"), this, [this] { clear(); });
    const bool newStyle = newStylePopup_ && !getDbgMaskDesctiptors().empty();
    if (newStyle) {
        menu_->addSeparator();
        menu_->addAction(vdnTranslateStringW("Диагностика..."), this,
                         [this] { showDiagnosticsDialog(); });
        menu_->addSeparator();
    } else {
        dbgAction_ = menu_->addAction(vdnTranslateStringW("Диагностика"), this,
                                      [this](bool on) { setRtlDbgMessaging(on); });
        dbgAction_->setCheckable(true);
        dbgAction_->setChecked(rtlDbgMessaging_);
        menu_->addSeparator();
        protocolAction_ =
            menu_->addAction(vdnTranslateStringW("Текстовый протокол"), this, [this](bool on) {
                if (on) {
                    enableLoggin();
                } else {
                    disableLoggin();
                }
            });
        protocolAction_->setCheckable(true);
        protocolAction_->setChecked(logFile_.isOpen());
    }
    menu_->addAction(vdnTranslateStringW("Копировать"), this, [this] { copySelectedEvent(true); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    disconnect(this, &QWidget::customContextMenuRequested, nullptr, nullptr);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { menu_->popup(viewport()->mapToGlobal(at)); });
}

void TEventView::showDiagnosticsDialog() {
    unsigned mask = dbgFilter_;
    unsigned flags = dbgFlags_;
    if (runDiagnosticsDialog(this, mask, flags) && (mask != dbgFilter_ || flags != dbgFlags_)) {
        setRtlDbgFilter(mask);
        setRtlDbgFlags(flags);
        if (OnDbgParsChanged) {
            OnDbgParsChanged(this, mask, flags);
        }
    }
}
