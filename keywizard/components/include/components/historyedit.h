// An edit whose drop-down holds the texts entered before, kept per user.
#pragma once

#include <QComboBox>

#include "components/historylist.h"

class THistoryEdit : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QString HText READ HText WRITE setHText)
    Q_PROPERTY(bool SaveHistory READ saveHistory WRITE setSaveHistory)
    Q_PROPERTY(int MaxHistCount READ maxHistCount WRITE setMaxHistCount)
    Q_PROPERTY(bool SaveValue READ saveValue WRITE setSaveValue)
  public:
    explicit THistoryEdit(QWidget* parent = nullptr);
    ~THistoryEdit() override;

    QString HText() const { return currentText(); }
    void setHText(const QString& text) { setEditText(text); }
    bool saveHistory() const { return saveHistory_; }
    // Switching on fills an empty RegInfo and loads the stored history.
    void setSaveHistory(bool save);
    int maxHistCount() const { return history_.maxCount(); }
    void setMaxHistCount(int count);
    bool saveValue() const { return saveValue_; }
    void setSaveValue(bool save) { saveValue_ = save; }
    TRegistryInfo& RegInfo() { return regInfo_; }

    // Puts the current text at the top of the history and saves it.
    void addCurrentText();
    void loadHistory();
    bool storeHistory();
    const THistoryList& history() const { return history_; }
    bool isFilled(bool report, const QString& fieldName);

  private:
    void showEntries();

    THistoryList history_{20};
    TRegistryInfo regInfo_;
    bool saveHistory_ = false;
    bool saveValue_ = false;
};
