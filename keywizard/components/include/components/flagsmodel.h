// The items of a flags box and the rules that map their checks to a 64-bit mask, without widgets.
#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

enum class TCCheckListType { clsCheckboxes, clsSingleSelection };
enum class TCFlagsSortType { byValue, byCaption, none };

struct TCFlagItem {
    QString caption;
    std::uint64_t value = 0;
    std::uint64_t excludeMask = 0;
    bool disabled = false;
    bool checked = false;
};

// "0x" and the value in upper-case hexadecimal of at least four digits.
QString flagValueText(std::uint64_t value);

class TCFlagsModel {
  public:
    int count() const { return static_cast<int>(items_.size()); }
    const TCFlagItem& at(int index) const { return items_.at(index); }
    // Reuses the item with that value, else appends an unchecked one. Its index.
    int addItem(const QString& caption, std::uint64_t value, bool enabled = true,
                std::uint64_t excludeMask = 0);
    void clear() { items_.clear(); }

    TCCheckListType listType() const { return listType_; }
    // Clears every check.
    void setListType(TCCheckListType type);
    void setSortType(TCFlagsSortType type);
    TCFlagsSortType sortType() const { return sortType_; }

    // A click or Space on a row; false when nothing changed (a disabled row).
    bool toggle(int index);
    std::uint64_t checked() const;
    void setChecked(std::uint64_t mask);
    // Checkboxes only: disables the items sharing a bit with mask, enables the others.
    void setDisabledItems(std::uint64_t mask);
    // Single selection: moves the check to the next item, round to the first.
    void checkNext();

    // "[" captions of the checked items "," ... "]".
    QString text() const;
    // Checks the items named between the first "[" and the next "]"; "[]" or "" change nothing.
    void setText(const QString& text);

    // Called for every change of an item's check state.
    std::function<void(int index, bool checked)> onItemChecked;

  private:
    void setItemChecked(int index, bool checked);
    void sort();

    QList<TCFlagItem> items_;
    TCCheckListType listType_ = TCCheckListType::clsCheckboxes;
    TCFlagsSortType sortType_ = TCFlagsSortType::byValue;
};
