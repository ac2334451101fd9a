// The find and sort dialogs of the advanced list view.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QRadioButton;
class TCAdvancedListView;
class THistoryEdit;

class TCSearchDialog : public QDialog {
    Q_OBJECT
  public:
    // advanced: "Найти запись" with the column list and the case switch.
    TCSearchDialog(QWidget* parent, bool advanced, const QString& caption);

    void setFromView(const TCAdvancedListView& view);
    // Runs the search on the view with the chosen options.
    bool searchIn(TCAdvancedListView& view);

    THistoryEdit* searchEdit() const { return edit_; }
    QRadioButton* fromStartButton() const { return fromStart_; }
    QRadioButton* backwardButton() const { return backward_; }
    QComboBox* columnList() const { return columns_; }
    QCheckBox* caseSwitch() const { return matchCase_; }

  private:
    THistoryEdit* edit_;
    QRadioButton* fromStart_;
    QRadioButton* fromCurrent_;
    QRadioButton* forward_;
    QRadioButton* backward_;
    QComboBox* columns_ = nullptr;
    QCheckBox* matchCase_ = nullptr;
};

class TCSortDialog : public QDialog {
    Q_OBJECT
  public:
    explicit TCSortDialog(const TCAdvancedListView& view, QWidget* parent = nullptr);
    int column() const;
    bool ascending() const;
    QComboBox* columnList() const { return columns_; }
    QRadioButton* ascendingButton() const { return ascending_; }

  private:
    QComboBox* columns_;
    QRadioButton* descending_;
    QRadioButton* ascending_;
};

// The advanced find dialog on the view; true when a row was found.
bool alvSearch(TCAdvancedListView* view, const QString& caption);
// The simple find dialog on the view; true when a row was found.
bool getSearchText(TCAdvancedListView* view, const QString& caption);
// The sort dialog; false when cancelled.
bool getSortListPars(TCAdvancedListView* view, int& column, bool& ascending);
