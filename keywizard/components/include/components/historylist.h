// The entries an edit remembers: newest first, no duplicates (ignoring case), bounded.
#pragma once

#include <QStringList>

#include "framework/regkey.h"

class THistoryList {
  public:
    explicit THistoryList(int maxCount = 20) : maxCount_(maxCount) {}

    const QStringList& entries() const { return entries_; }
    int maxCount() const { return maxCount_; }
    // Drops entries from the bottom when lowered.
    void setMaxCount(int count);
    // Puts the text at the top (a case-insensitive equal entry goes); false when nothing changed.
    bool add(const QString& text);
    // Replaces the entries (already newest first), keeping at most maxCount.
    void assign(const QStringList& entries);
    void clear();
    bool changed() const { return changed_; }
    void setChanged(bool changed) { changed_ = changed; }

  private:
    QStringList entries_;
    int maxCount_;
    bool changed_ = false;
};

// Where a history is kept.
struct TRegistryInfo {
    HKEY RootKey = HKEY::CurrentUser;
    QString Key;
    QString ValueName;
};

// The history as one string value (entries joined by line breaks) and, when wanted, the current
// text as ValueName + "_value". Loading reads at most maxChars characters.
bool saveHistory(const TRegistryInfo& where, const THistoryList& history, const QString* value);
bool loadHistory(const TRegistryInfo& where, THistoryList& history, QString* value, int maxChars);
// Fills an empty Key and ValueName: "Software\Verdan\" + form name (or "Software\Verdan"),
// and the control's name.
void defaultRegistryInfo(TRegistryInfo& info, const QString& formName, const QString& controlName);
