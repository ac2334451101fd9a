#include "components/advancedlistview.h"

#include <QApplication>
#include <QClipboard>
#include <QCollator>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QPrinter>

#include "components/listdialogs.h"
#include "components/tableprinter.h"
#include "framework/translate.h"

namespace {

class WaitCursor {
  public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

constexpr int kFoundRole = Qt::UserRole + 100;

TColumnAlign alignOf(int qtAlign) {
    if (qtAlign & Qt::AlignRight) {
        return TColumnAlign::Right;
    }
    if (qtAlign & Qt::AlignHCenter) {
        return TColumnAlign::Center;
    }
    return TColumnAlign::Left;
}

}  // namespace

int compareCells(const QString& a, const QString& b, const QCollator& collator) {
    if (a.isEmpty() || b.isEmpty()) {
        return a.isEmpty() ? (b.isEmpty() ? 0 : -1) : 1;
    }
    return collator.compare(a, b);
}

TCAdvancedListView::TCAdvancedListView(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    connect(header(), &QHeaderView::sectionClicked, this, &TCAdvancedListView::ColClick);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (current != nullptr && indexOfTopLevelItem(current) != lastFound_) {
            markFound(-1);
        }
    });
}

void TCAdvancedListView::SetSortColumn(int column) {
    sortColumn_ = column;
    doSort();
}

void TCAdvancedListView::ColClick(int column) {
    sortGrown_ = column == sortColumn_ ? !sortGrown_ : true;
    SetSortColumn(column);
}

void TCAdvancedListView::doSort() {
    if (sortColumn_ < 0 || sortColumn_ >= columnCount()) {
        header()->setSortIndicatorShown(false);
        return;
    }
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(sortColumn_, sortGrown_ ? Qt::AscendingOrder : Qt::DescendingOrder);
    const WaitCursor wait;
    if (OnSortItems) {
        OnSortItems(this);
    } else {
        sortItems(sortColumn_, sortGrown_);
    }
}

void TCAdvancedListView::sortItems(int column, bool ascending) {
    markFound(-1);
    QTreeWidgetItem* current = currentItem();
    QList<QTreeWidgetItem*> rows;
    while (topLevelItemCount() > 0) {
        rows.append(takeTopLevelItem(0));
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto compare = [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        if (OnColumnsCompare) {
            return OnColumnsCompare(a, b, column);
        }
        if (a->columnCount() <= column || b->columnCount() <= column) {
            return 0;
        }
        return compareCells(a->text(column), b->text(column), collator);
    };
    // Insertion keeps the order well defined when rows lacking the column compare equal to all.
    const auto before = [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        const int order = compare(a, b);
        return ascending ? order < 0 : order > 0;
    };
    for (qsizetype i = 1; i < rows.size(); ++i) {
        QTreeWidgetItem* row = rows[i];
        qsizetype j = i;
        while (j > 0 && before(row, rows[j - 1])) {
            --j;
        }
        rows.move(i, j);
    }
    addTopLevelItems(rows);
    if (current != nullptr) {
        setCurrentItem(current);
    }
}

bool TCAdvancedListView::cellMatches(const QTreeWidgetItem* item, int column,
                                     const QString& needle) const {
    QString haystack;
    if (column < 0) {
        QStringList parts;
        for (int i = 1; i < item->columnCount(); ++i) {
            parts.append(item->text(i));
        }
        haystack = item->text(0) + QLatin1Char('|') + parts.join(QLatin1Char('\n'));
    } else {
        haystack = item->text(column);
    }
    return findIgnoreCase_ ? haystack.toUpper().contains(needle.toUpper())
                           : haystack.contains(needle);
}

int TCAdvancedListView::startRow(bool fromStart, bool skipCurrent, bool forward) const {
    if (fromStart) {
        return 0;
    }
    int row = -1;
    if (QTreeWidgetItem* focused = currentItem()) {
        row = indexOfTopLevelItem(focused);
    } else if (!selectedItems().isEmpty()) {
        row = indexOfTopLevelItem(selectedItems().first());
    } else {
        row = lastFound_;
    }
    if (row < 0) {
        return forward ? 0 : topLevelItemCount() - 1;
    }
    return skipCurrent ? row + (forward ? 1 : -1) : row;
}

bool TCAdvancedListView::SearchTextEx(const QString& text, bool fromStart, bool skipCurrent,
                                      bool forward, int column) {
    findString_ = text;
    searchForward_ = fromStart ? true : forward;
    searchInColumn_ = column;
    if (text.isEmpty() || topLevelItemCount() == 0) {
        if (OnValueNotFound) {
            OnValueNotFound(text);
        }
        return false;
    }
    const WaitCursor wait;
    const int step = searchForward_ ? 1 : -1;
    for (int row = startRow(fromStart, skipCurrent, searchForward_);
         row >= 0 && row < topLevelItemCount(); row += step) {
        if (cellMatches(topLevelItem(row), column, text)) {
            markFound(row);
            return true;
        }
    }
    if (OnValueNotFound) {
        OnValueNotFound(text);
    }
    return false;
}

bool TCAdvancedListView::SearchText(const QString& text, bool fromStart, bool skipCurrent,
                                    bool forward) {
    return SearchTextEx(text, fromStart, skipCurrent, forward, searchInColumn_);
}

bool TCAdvancedListView::SearchNext() {
    return SearchTextEx(findString_, false, true, true, searchInColumn_);
}

bool TCAdvancedListView::SearchPrev() {
    return SearchTextEx(findString_, false, true, false, searchInColumn_);
}

void TCAdvancedListView::markFound(int row) {
    if (lastFound_ >= 0 && lastFound_ < topLevelItemCount()) {
        QTreeWidgetItem* previous = topLevelItem(lastFound_);
        for (int i = 0; i < columnCount(); ++i) {
            QFont font = previous->font(i);
            font.setUnderline(false);
            previous->setFont(i, font);
            previous->setData(i, Qt::BackgroundRole, QVariant());
        }
        previous->setData(0, kFoundRole, QVariant());
    }
    lastFound_ = row;
    if (row < 0) {
        return;
    }
    QTreeWidgetItem* found = topLevelItem(row);
    for (int i = 0; i < columnCount(); ++i) {
        QFont font = found->font(i);
        font.setUnderline(true);
        found->setFont(i, font);
        found->setBackground(i, palette().brush(QPalette::ToolTipBase));
    }
    found->setData(0, kFoundRole, true);
    scrollToItem(found);
    setCurrentItem(found);
    if (selectionMode() == QAbstractItemView::SingleSelection) {
        found->setSelected(true);
    }
}

void TCAdvancedListView::SelectAll() {
    selectAll();
}
void TCAdvancedListView::ClearSelection() {
    clearSelection();
}

QString TCAdvancedListView::item2String(const QTreeWidgetItem* item) const {
    QString line;
    for (int i = 0; i < std::max(item->columnCount(), 1); ++i) {
        line += item->text(i) + QStringLiteral("; ");
    }
    return line + QLatin1Char('\n');
}

void TCAdvancedListView::copySelectionToClipboard() {
    QString text;
    for (int row = 0; row < topLevelItemCount(); ++row) {
        if (topLevelItem(row)->isSelected()) {
            text += item2String(topLevelItem(row));
        }
    }
    QApplication::clipboard()->setText(text);
}

void TCAdvancedListView::ansiSetSubItemsText(QTreeWidgetItem* item, const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        item->setText(i + 1, lines[i]);
    }
}

void TCAdvancedListView::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->key() == Qt::Key_C || event->key() == Qt::Key_Insert) {
            copySelectionToClipboard();
        } else if (event->key() == Qt::Key_A) {
            SelectAll();
        }
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

TTableContent TCAdvancedListView::tableContent() const {
    TTableContent table;
    const QTreeWidgetItem* head = headerItem();
    for (int i = 0; i < columnCount(); ++i) {
        table.columns.append({head->text(i), columnWidth(i), alignOf(head->textAlignment(i))});
    }
    for (int row = 0; row < topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = topLevelItem(row);
        TTableRow cells;
        for (int i = 0; i < std::max(item->columnCount(), 1); ++i) {
            cells.append(item->text(i));
        }
        table.rows.append(cells);
    }
    return table;
}

int TCAdvancedListView::SaveToHTML_Ex(const QString& fileName, const QString& before,
                                      const QString& after) {
    return saveTableHtml(fileName, tableToHtml(tableContent(), exportsSettings,
                                               printerSettings.printTableHeader, before, after));
}

int TCAdvancedListView::SaveToHTML(const QString& fileName) {
    return SaveToHTML_Ex(fileName, QString(), QString());
}

int TCAdvancedListView::SaveToHTMLDialog() {
    QString caption = vdnTranslateStringW("Экспорт в HTML");
    if (!GetTitle().isEmpty()) {
        caption += QStringLiteral(" \"%1\"").arg(GetTitle());
    }
    QFileDialog dialog(this, caption);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("Htm"));
    dialog.setNameFilter(QStringLiteral("HTML (*.htm *.html)"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return 1;
    }
    QString fileName = dialog.selectedFiles().first();
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= fileName.lastIndexOf(QLatin1Char('/'))) {
        fileName += QStringLiteral(".Htm");
    } else {
        fileName = fileName.left(dot) + QStringLiteral(".Htm");
    }
    return SaveToHTML(fileName);
}

void TCAdvancedListView::Print(const QString& title) {
    if (printing_) {
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!printer.isValid()) {
        return;
    }
    printing_ = true;
    TCListViewRowSource source(*this, title);
    TCTablePrinter(printerSettings).print(printer, source);
    printing_ = false;
}

void TCAdvancedListView::DefPrint() {
    if (printing_) {
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    printing_ = true;
    TCListViewRowSource source(*this, printerSettings.title);
    TCTablePrinter(printerSettings).print(printer, source);
    printing_ = false;
}

bool TCAdvancedListView::SearchItemDialog(bool advanced, const QString& caption) {
    return advanced ? alvSearch(this, caption) : getSearchText(this, caption);
}

bool TCAdvancedListView::SortDialog() {
    int column = sortColumn_;
    bool ascending = sortGrown_;
    if (!getSortListPars(this, column, ascending)) {
        return false;
    }
    if (column != sortColumn_ || ascending != sortGrown_) {
        sortGrown_ = ascending;
        SetSortColumn(column);
    }
    return true;
}
