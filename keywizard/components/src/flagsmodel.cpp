#include "components/flagsmodel.h"

#include <QStringList>
#include <algorithm>

QString flagValueText(std::uint64_t value) {
    return QStringLiteral("0x") + QString::number(static_cast<qulonglong>(value), 16)
                                      .toUpper()
                                      .rightJustified(4, QLatin1Char('0'));
}

int TCFlagsModel::addItem(const QString& caption, std::uint64_t value, bool enabled,
                          std::uint64_t excludeMask) {
    auto found = std::find_if(items_.begin(), items_.end(),
                              [value](const TCFlagItem& item) { return item.value == value; });
    if (found == items_.end()) {
        items_.append(TCFlagItem{caption, value, excludeMask, !enabled, false});
        sort();
    } else {
        found->caption = caption;
        found->disabled = !enabled;
        found->excludeMask = excludeMask;
    }
    for (int i = 0; i < count(); ++i) {
        if (items_[i].value == value) {
            return i;
        }
    }
    return -1;
}

void TCFlagsModel::setListType(TCCheckListType type) {
    listType_ = type;
    for (int i = 0; i < count(); ++i) {
        setItemChecked(i, false);
    }
}

void TCFlagsModel::setSortType(TCFlagsSortType type) {
    sortType_ = type;
    sort();
}

void TCFlagsModel::sort() {
    if (sortType_ == TCFlagsSortType::byValue) {
        std::stable_sort(
            items_.begin(), items_.end(), [](const TCFlagItem& a, const TCFlagItem& b) {
                return static_cast<std::int64_t>(a.value) < static_cast<std::int64_t>(b.value);
            });
    } else if (sortType_ == TCFlagsSortType::byCaption) {
        std::stable_sort(items_.begin(), items_.end(),
                         [](const TCFlagItem& a, const TCFlagItem& b) {
                             return a.caption.localeAwareCompare(b.caption) < 0;
                         });
    }
}

void TCFlagsModel::setItemChecked(int index, bool checked) {
    if (items_[index].checked == checked) {
        return;
    }
    items_[index].checked = checked;
    if (onItemChecked) {
        onItemChecked(index, checked);
    }
}

bool TCFlagsModel::toggle(int index) {
    if (index < 0 || index >= count() || items_[index].disabled) {
        return false;
    }
    if (listType_ == TCCheckListType::clsSingleSelection) {
        for (int i = 0; i < count(); ++i) {
            setItemChecked(i, i == index);
        }
        return true;
    }
    const bool checking = !items_[index].checked;
    setItemChecked(index, checking);
    const std::uint64_t exclude = items_[index].excludeMask;
    if (checking && exclude != 0) {
        for (int i = 0; i < count(); ++i) {
            if (i != index && (items_[i].value & ~exclude) == 0) {
                setItemChecked(i, false);
            }
        }
    }
    return true;
}

std::uint64_t TCFlagsModel::checked() const {
    std::uint64_t mask = 0;
    for (const TCFlagItem& item : items_) {
        if (item.checked) {
            if (listType_ == TCCheckListType::clsSingleSelection) {
                return item.value;
            }
            mask |= item.value;
        }
    }
    return mask;
}

void TCFlagsModel::setChecked(std::uint64_t mask) {
    if (listType_ == TCCheckListType::clsSingleSelection) {
        for (int i = 0; i < count(); ++i) {
            if (items_[i].value == mask && !items_[i].checked) {
                for (int j = 0; j < count(); ++j) {
                    setItemChecked(j, j == i);
                }
                return;
            }
        }
        return;
    }
    for (int i = 0; i < count(); ++i) {
        setItemChecked(i, (items_[i].value & mask) != 0);
    }
}

void TCFlagsModel::setDisabledItems(std::uint64_t mask) {
    if (listType_ == TCCheckListType::clsSingleSelection) {
        return;
    }
    for (TCFlagItem& item : items_) {
        if (item.value & mask) {
            item.disabled = true;
        }
        if (item.value & ~mask) {
            item.disabled = false;
        }
    }
}

void TCFlagsModel::checkNext() {
    if (listType_ != TCCheckListType::clsSingleSelection || items_.isEmpty()) {
        return;
    }
    int current = -1;
    for (int i = 0; i < count(); ++i) {
        if (items_[i].checked) {
            current = i;
            break;
        }
    }
    const int next = (current + 1) % count();
    for (int i = 0; i < count(); ++i) {
        setItemChecked(i, i == next);
    }
}

QString TCFlagsModel::text() const {
    QStringList captions;
    for (const TCFlagItem& item : items_) {
        if (item.checked) {
            captions.append(item.caption);
        }
    }
    return QLatin1Char('[') + captions.join(QLatin1Char(',')) + QLatin1Char(']');
}

void TCFlagsModel::setText(const QString& text) {
    const qsizetype open = text.indexOf(QLatin1Char('['));
    const QString inner = open < 0 ? text : text.mid(open + 1).section(QLatin1Char(']'), 0, 0);
    if (inner.trimmed().isEmpty()) {
        return;
    }
    QStringList names;
    for (const QString& part : inner.split(QLatin1Char(','))) {
        names.append(part.trimmed());
    }
    for (int i = 0; i < count(); ++i) {
        setItemChecked(i, names.contains(items_[i].caption));
    }
}
