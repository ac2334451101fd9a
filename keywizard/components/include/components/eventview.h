// The event log of a window: a bounded list of time-stamped events, errors and messages that can
// receive the log and debug output of the base library and mirror it into a text file.
#pragma once

#include <QFile>
#include <ctime>
#include <functional>
#include <mutex>

#include "baselib/result.h"
#include "components/advancedlistview.h"

class QAction;
class QMenu;

enum class TEventViewerStyles { evSimple, evNoTime, evNoCode, evAllVColumns };
enum class TEventViewerRefreshMode { evProcessMessages, evRepaint, evNone };

struct TCTextEventInfo {
    TResult code = 0;
    QString text;
};
struct TCDynTextEventInfo {
    std::time_t time = 0;
    TResult code = 0;
    QString text;
};

class TEventView : public TCAdvancedListView {
    Q_OBJECT
  public:
    using TFOnDbgChanged =
        std::function<void(TEventView* sender, unsigned dbgMap, unsigned dbgOptions)>;

    explicit TEventView(QWidget* parent = nullptr);
    ~TEventView() override;

    int eventCount() const { return eventCount_; }
    void setEventCount(int count);
    bool direction() const { return direction_; }
    void setDirection(bool newestLast);
    bool multyThreaded() const { return multyThreaded_; }
    void setMultyThreaded(bool on) { multyThreaded_ = on; }
    bool rtlLoggin() const { return rtlLoggin_; }
    void setRtlLoggin(bool on);
    bool rtlDbgMessaging() const { return rtlDbgMessaging_; }
    void setRtlDbgMessaging(bool on);
    unsigned rtlDbgFilter() const { return dbgFilter_; }
    void setRtlDbgFilter(unsigned mask);
    unsigned rtlDbgFlags() const { return dbgFlags_; }
    void setRtlDbgFlags(unsigned flags);
    TEventViewerStyles viewColumns() const { return viewColumns_; }
    void setViewColumns(TEventViewerStyles style);
    bool ShowErrors = true;
    bool ShowEvents = true;
    bool ShowMesages = true;
    bool colorItems() const { return colorItems_; }
    void setColorItems(bool on);
    TEventViewerRefreshMode RefreshMode = TEventViewerRefreshMode::evProcessMessages;
    bool newStylePopup() const { return newStylePopup_; }
    void setNewStylePopup(bool on);
    TFOnDbgChanged OnDbgParsChanged;

    void addTimedTextEvent(std::time_t time, TResult code, const QString& text);
    void addTextEvent(const TCTextEventInfo& info);
    void addDynEvent(const TCDynTextEventInfo& info);
    void addText(const QString& text, TResult code);
    void showLogEvent(TResult code, const QString& text);
    void showDbgEvent(const QString& text);
    const QString& getLastEventText() const { return lastEventText_; }
    const QString& getLastErrorText() const { return lastErrorText_; }

    // The list as HTML, under the name with the extension ".Htm"; 0 or -1.
    int saveToFile(const QString& fileName);
    bool enableLoggin(const QString& fileName = {});
    void disableLoggin();
    bool isLogging() const { return logFile_.isOpen(); }
    void flushCurrentEvents();
    static QString getDefDbgFileName();

    bool lock();
    void unlock();
    void createDefMenu();
    QMenu* defaultMenu() const { return menu_; }
    TResult rowCode(int row) const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    static void receiveLogLine(TResult code, const char* text);
    static void receiveDbgLine(const char* text);
    void passLogLine(TResult code, const QString& text);
    void passDbgLine(const QString& text);
    bool acceptsLines() const;
    void trimToCount(bool makeRoom);
    void writeLogLine(const QString& line);
    void applyColumns();
    void copySelectedEvent(bool withCode);
    void showDiagnosticsDialog();

    int eventCount_ = 100;
    bool direction_ = false;
    bool multyThreaded_ = false;
    bool rtlLoggin_ = false;
    bool rtlDbgMessaging_ = false;
    unsigned dbgFilter_ = 0;
    unsigned dbgFlags_ = 0;
    TEventViewerStyles viewColumns_ = TEventViewerStyles::evAllVColumns;
    bool colorItems_ = false;
    bool newStylePopup_ = false;
    bool destroying_ = false;
    QString lastEventText_;
    QString lastErrorText_;
    QFile logFile_;
    std::timed_mutex rowsMutex_;
    TEventView* nextLogView_ = nullptr;
    TEventView* nextDbgView_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* dbgAction_ = nullptr;
    QAction* protocolAction_ = nullptr;
};
