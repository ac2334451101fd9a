#include "components/historylist.h"

void THistoryList::setMaxCount(int count) {
    maxCount_ = std::max(count, 0);
    while (entries_.size() > maxCount_) {
        entries_.removeLast();
        changed_ = true;
    }
}

bool THistoryList::add(const QString& text) {
    if (maxCount_ == 0 || text.isEmpty()) {
        return false;
    }
    const QString folded = text.toLower();
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (entries_[i].toLower() == folded) {
            entries_.removeAt(i);
            break;
        }
    }
    if (entries_.size() >= maxCount_) {
        entries_.removeLast();
    }
    entries_.prepend(text);
    changed_ = true;
    return true;
}

void THistoryList::assign(const QStringList& entries) {
    entries_ = entries;
    entries_.removeAll(QString());
    while (entries_.size() > maxCount_) {
        entries_.removeLast();
    }
}

void THistoryList::clear() {
    changed_ = changed_ || !entries_.isEmpty();
    entries_.clear();
}

bool saveHistory(const TRegistryInfo& where, const THistoryList& history, const QString* value) {
    TCRegKey key;
    if (!key.open(where.RootKey, where.Key.toStdString(), kRegCreate)) {
        return false;
    }
    bool ok = key.writeText(where.ValueName.toStdString(),
                            history.entries().join(QLatin1Char('\n')).toStdString());
    if (value != nullptr) {
        ok = key.writeText((where.ValueName + QStringLiteral("_value")).toStdString(),
                           value->toStdString()) &&
             ok;
    }
    return ok;
}

bool loadHistory(const TRegistryInfo& where, THistoryList& history, QString* value, int maxChars) {
    TCRegKey key;
    TCString stored;
    if (!key.open(where.RootKey, where.Key.toStdString(), kRegReadOnly) ||
        !key.readString(where.ValueName.toStdString(), stored)) {
        return false;
    }
    history.assign(QString::fromStdString(stored).left(maxChars).split(QLatin1Char('\n')));
    TCString text;
    if (value != nullptr &&
        key.readString((where.ValueName + QStringLiteral("_value")).toStdString(), text)) {
        *value = QString::fromStdString(text);
    }
    return true;
}

void defaultRegistryInfo(TRegistryInfo& info, const QString& formName, const QString& controlName) {
    if (info.Key.isEmpty()) {
        info.Key = formName.isEmpty() ? QStringLiteral("Software\\Verdan")
                                      : QStringLiteral("Software\\Verdan\\") + formName;
    }
    if (info.ValueName.isEmpty()) {
        info.ValueName = controlName;
    }
}
