// A history edit with the library's own pop-up list of earlier entries.
#pragma once

#include <QListWidget>

#include "components/compoundedit.h"
#include "components/historylist.h"

class TCompoundHistoryEdit;

class TCPopupListBox : public QListWidget {
    Q_OBJECT
  public:
    explicit TCPopupListBox(TCompoundHistoryEdit& edit);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    TCompoundHistoryEdit& edit_;
};

class TCompoundHistoryEdit : public TCompoundEdit {
    Q_OBJECT
    Q_PROPERTY(int RowsVisible READ rowsVisible WRITE setRowsVisible)
    Q_PROPERTY(int ItemIndex READ itemIndex WRITE setItemIndex)
    Q_PROPERTY(bool SaveHistory READ saveHistory WRITE setSaveHistory)
    Q_PROPERTY(int MaxHistCount READ maxHistCount WRITE setMaxHistCount)
  public:
    explicit TCompoundHistoryEdit(QWidget* parent = nullptr);
    ~TCompoundHistoryEdit() override;

    int rowsVisible() const { return rowsVisible_; }
    void setRowsVisible(int rows) { rowsVisible_ = std::max(rows, 1); }
    QStringList Items() const { return history_.entries(); }
    int itemIndex() const;
    void setItemIndex(int index);
    bool LoadOnFocus = false;
    bool SaveValue = false;
    bool saveHistory() const { return saveHistory_; }
    // The drop-down button shows only while the history is kept.
    void setSaveHistory(bool save);
    int maxHistCount() const { return history_.maxCount(); }
    void setMaxHistCount(int count) { history_.setMaxCount(count); }
    TRegistryInfo& RegInfo() { return regInfo_; }
    const THistoryList& history() const { return history_; }

    // Adds a text to the history unless the list is open.
    void AddHistoryStr(const QString& text);
    void loadHistory();
    bool storeHistory();

    void showList();
    void hideList();
    bool isListVisible() const;
    TCPopupListBox* list() const { return list_; }

    bool setUCTextValue(const QString& text) override;
    QString getUCTextValue() const override;
    bool UpdateEditRect(QRect& rect) override;

  protected:
    bool editorKeyPress(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend class TCPopupListBox;
    void takeSelected();
    void selectMatching(const QString& typed);
    void stepEntry(int step);

    THistoryList history_{20};
    TRegistryInfo regInfo_;
    TCPopupListBox* list_;
    QString recorded_;
    int rowsVisible_ = 3;
    bool saveHistory_ = false;
    int buttonWidth_ = 16;
};
