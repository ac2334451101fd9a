// A drop-down check-box list whose checked items form a 64-bit mask.
#pragma once

#include <QTreeWidget>

#include "components/compoundedit.h"
#include "components/flagsmodel.h"

class TCFlagsBox;

// The drop-down list: check boxes, no column headers, whole-row selection.
class TCCheckListView : public QTreeWidget {
    Q_OBJECT
  public:
    explicit TCCheckListView(TCFlagsBox& box);
    void fill();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    TCFlagsBox& box_;
};

class TCFlagsBox : public TCompoundEdit {
    Q_OBJECT
    Q_PROPERTY(qulonglong Checked READ checked WRITE setChecked)
  public:
    explicit TCFlagsBox(QWidget* parent = nullptr);
    ~TCFlagsBox() override;

    TCFlagsModel& model() { return model_; }
    int AddItem(const QString& caption, std::uint64_t value, bool enabled = true,
                std::uint64_t excludeMask = 0);
    void clearItems();

    qulonglong checked() const { return model_.checked(); }
    void setChecked(qulonglong mask);
    void setDisabledItems(std::uint64_t mask);
    TCCheckListType listType() const { return model_.listType(); }
    void setListType(TCCheckListType type);
    bool hideListOnSelect() const { return hideListOnSelect_; }
    // Only single selection can hide the list on a choice.
    void setHideListOnSelect(bool hide);
    void setSortType(TCFlagsSortType type);
    bool valuesVisible() const { return valuesVisible_; }
    void setValuesVisible(bool visible);
    int rowsVisible() const { return rowsVisible_; }
    void setRowsVisible(int rows) { rowsVisible_ = std::max(rows, 1); }
    void setReadOnly(bool readOnly);

    // A click or Space on a row of the list.
    void toggleItem(int index);
    void showList();
    void hideList();
    bool isListVisible() const;
    TCCheckListView* list() const { return list_; }

    std::function<void(TCFlagsBox*, int item, std::uint64_t value)> OnItemChecked;
    std::function<void(TCFlagsBox*)> OnListShow;
    std::function<void(TCFlagsBox*)> OnListHide;

    bool UpdateEditRect(QRect& rect) override;
    bool isFocusHandle(const QWidget* widget) const override;

  protected:
    bool editorKeyPress(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend class TCCheckListView;
    void refreshText();
    void applyEditedText();
    void updateColour();

    TCFlagsModel model_;
    TCCheckListView* list_;
    bool hideListOnSelect_ = false;
    bool valuesVisible_ = false;
    int rowsVisible_ = 2;
    int buttonWidth_ = 17;
};
