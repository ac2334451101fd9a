// A report-style list with column sorting, text search, copying, HTML export and printing.
#pragma once

#include <QTreeWidget>
#include <functional>

#include "components/htmlexport.h"
#include "components/tablesettings.h"

class TCAdvancedListView : public QTreeWidget {
    Q_OBJECT
    Q_PROPERTY(int SortColumn READ sortColumn WRITE SetSortColumn)
    Q_PROPERTY(bool SortGrown READ sortGrown WRITE setSortGrown)
    Q_PROPERTY(int SearchInColumn READ searchInColumn WRITE setSearchInColumn)
    Q_PROPERTY(bool FindIgnoreCase READ findIgnoreCase WRITE setFindIgnoreCase)
  public:
    // <0, 0, >0 for two rows in a column.
    using ColumnsCompare =
        std::function<int(const QTreeWidgetItem*, const QTreeWidgetItem*, int column)>;

    explicit TCAdvancedListView(QWidget* parent = nullptr);

    int sortColumn() const { return sortColumn_; }
    bool sortGrown() const { return sortGrown_; }
    void setSortGrown(bool ascending) { sortGrown_ = ascending; }
    void SetSortColumn(int column);
    // A header click: a new column sorts ascending, the current one reverses.
    void ColClick(int column);
    void doSort();
    void sortItems(int column, bool ascending);

    int searchInColumn() const { return searchInColumn_; }
    void setSearchInColumn(int column) { searchInColumn_ = column; }
    bool findIgnoreCase() const { return findIgnoreCase_; }
    void setFindIgnoreCase(bool ignore) { findIgnoreCase_ = ignore; }

    bool SearchText(const QString& text, bool fromStart, bool skipCurrent, bool forward);
    bool SearchTextEx(const QString& text, bool fromStart, bool skipCurrent, bool forward,
                      int column);
    bool SearchNext();
    bool SearchPrev();
    bool GetSeachNextEnabled() const { return !findString_.isEmpty(); }
    bool GetSeachPrevEnabled() const { return !findString_.isEmpty(); }
    int lastFoundIndex() const { return lastFound_; }
    const QString& findString() const { return findString_; }
    // The search dialog ("Найти значение", or "Найти запись" when advanced); false on cancel.
    bool SearchItemDialog(bool advanced, const QString& caption = {});
    // The sort dialog; sorts when column or direction changed.
    bool SortDialog();

    void SelectAll();
    void ClearSelection();
    QString item2String(const QTreeWidgetItem* item) const;
    void copySelectionToClipboard();
    // Sets the sub-items from a text with line breaks, one sub-item per line.
    void ansiSetSubItemsText(QTreeWidgetItem* item, const QString& text);

    TTableContent tableContent() const;
    int SaveToHTML(const QString& fileName);
    int SaveToHTML_Ex(const QString& fileName, const QString& before, const QString& after);
    // Asks for the file ("Экспорт в HTML"); 0, -1 on failure, 1 when cancelled.
    int SaveToHTMLDialog();
    // Prints through the printer dialog with the settings' title.
    void DefPrint();
    void Print(const QString& title);
    void SetTitle(const QString& title) { printerSettings.title = title; }
    QString GetTitle() const { return printerSettings.title; }

    TTblPrintSettings printerSettings;
    TTblExportsSettings exportsSettings;
    ColumnsCompare OnColumnsCompare;
    std::function<void(TCAdvancedListView*)> OnSortItems;
    std::function<void(const QString&)> OnValueNotFound;
    std::function<QString(int page)> OnGetPageHeader;
    std::function<QString(int page)> OnGetPageFooter;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool cellMatches(const QTreeWidgetItem* item, int column, const QString& needle) const;

  private:
    void markFound(int row);
    int startRow(bool fromStart, bool skipCurrent, bool forward) const;

    int sortColumn_ = -1;
    bool sortGrown_ = true;
    int searchInColumn_ = -1;
    bool findIgnoreCase_ = true;
    QString findString_;
    bool searchForward_ = true;
    int lastFound_ = -1;
    bool printing_ = false;
};

class QCollator;
// Compares two cells case-insensitively with the user's locale's collator; an empty cell sorts
// first.
int compareCells(const QString& a, const QString& b, const QCollator& collator);
