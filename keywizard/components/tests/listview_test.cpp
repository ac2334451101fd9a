// The advanced list view: sorting, searching, copying and the HTML export.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

#include "baselib/translation.h"
#include "components/advancedlistview.h"
#include "components/tableprinter.h"

namespace {

// Rows given as caption and sub-items; a shorter row lacks its last sub-items.
void fill(TCAdvancedListView& view, const QList<QStringList>& rows) {
    view.setColumnCount(3);
    view.setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value"), QStringLiteral("Note")});
    // Rows are added to those already in the view; nothing is cleared, so a second call on the
    // same view extends the list.
    for (const QStringList& row : rows) {
        // Giving the view as parent appends the item and makes the view its owner.
        auto* item = new QTreeWidgetItem(&view);
        // Cells beyond the end of a short row are never set, not even to an empty text. The tests
        // of sorting and copying rely on that difference.
        for (int i = 0; i < row.size(); ++i) {
            item->setText(i, row[i]);
        }
    }
}

// Reads the rows from top to bottom as they stand, so the result shows the order after a sort.
QStringList column(const TCAdvancedListView& view, int c) {
    QStringList texts;
    for (int i = 0; i < view.topLevelItemCount(); ++i) {
        texts.append(view.topLevelItem(i)->text(c));
    }
    return texts;
}

}  // namespace

class ListViewTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { setCurrentLanguageID(kLangRussian); }

    void headerClicksSortAndReverse() {
        TCAdvancedListView view;
        fill(view, {{"beta", "2"}, {"Alpha", "10"}, {"", "1"}, {"gamma", "3"}});
        // The first click on a column sorts it upwards, with the empty caption ahead of the
        // others.
        view.ColClick(0);
        QCOMPARE(column(view, 0), QStringList({"", "Alpha", "beta", "gamma"}));
        QVERIFY(view.sortGrown());
        view.ColClick(0);
        QCOMPARE(column(view, 0), QStringList({"gamma", "beta", "Alpha", ""}));
        // A click on another column starts upwards again, although the previous column was last
        // sorted downwards.
        view.ColClick(1);
        QVERIFY(view.sortGrown());
        QCOMPARE(view.sortColumn(), 1);
    }

    void rowsLackingTheSubItemCompareEqual() {
        TCAdvancedListView view;
        // Each neighbouring pair holds a row without the third column and so compares equal. The
        // order therefore stays, although "3" stands before "1". This equality does not carry over
        // from pair to pair, so a different sorting method could give a different order.
        fill(view, {{"a", "x", "3"}, {"b", "y"}, {"c", "z", "1"}, {"d", "w"}});
        view.ColClick(2);
        // "b" and "d" lack the column: they keep their places relative to every row.
        QCOMPARE(column(view, 0), QStringList({"a", "b", "c", "d"}));
    }

    void searchFindsSubstringsInColumnsAndAll() {
        TCAdvancedListView view;
        fill(view, {{"one", "first", "x"}, {"two", "second", "y"}, {"three", "third", "y"}});
        // The last argument picks the column, and -1 means all of them. Case is ignored by
        // default, so "SEC" finds "second".
        QVERIFY(view.SearchTextEx(QStringLiteral("SEC"), true, false, true, 1));
        QCOMPARE(view.lastFoundIndex(), 1);
        QVERIFY(view.topLevelItem(1)->font(0).underline());
        QVERIFY(view.SearchTextEx(QStringLiteral("y"), true, false, true, -1));
        QCOMPARE(view.lastFoundIndex(), 1);
        QVERIFY(view.SearchNext());
        QCOMPARE(view.lastFoundIndex(), 2);
        // The underline marks only the current hit: moving on to row 2 takes it off row 1.
        QVERIFY(!view.topLevelItem(1)->font(0).underline());
        // The search does not wrap round at the end, and failing does not lose the place: the step
        // back then goes from row 2 to row 1.
        QVERIFY(!view.SearchNext());
        QVERIFY(view.SearchPrev());
        QCOMPARE(view.lastFoundIndex(), 1);
        // The caption and the sub-items are joined with "|" for a search in all columns.
        QVERIFY(view.SearchTextEx(QStringLiteral("one|first"), true, false, true, -1));
        view.setFindIgnoreCase(false);
        // The same call succeeded at the start of this test; only the case setting makes it fail
        // now.
        QVERIFY(!view.SearchTextEx(QStringLiteral("SEC"), true, false, true, 1));
    }

    void emptyTextOrEmptyListFindsNothing() {
        TCAdvancedListView view;
        // Starts with a text that is never searched for, so the comparison below proves that the
        // callback ran and received the searched text.
        QString notFound = QStringLiteral("-");
        view.OnValueNotFound = [&](const QString& text) { notFound = text; };
        fill(view, {});
        QVERIFY(!view.SearchText(QStringLiteral("a"), true, false, true));
        QCOMPARE(notFound, QStringLiteral("a"));
        fill(view, {{"a"}});
        // An empty text is not treated as matching everything: even with a row in the list the
        // search fails and no row counts as found.
        QVERIFY(!view.SearchText(QString(), true, false, true));
        QCOMPARE(view.lastFoundIndex(), -1);
    }

    void copyPutsSelectedRowsOnTheClipboard() {
        TCAdvancedListView view;
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        fill(view, {{"a", "1", "x"}, {"b", "2"}, {"c", "3", "z"}});
        view.topLevelItem(0)->setSelected(true);
        view.topLevelItem(1)->setSelected(true);
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
        // Each cell is followed by "; ", the last one included, and each row by a line feed. Row
        // "b" has no third cell and so gives two parts, not an empty third one.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("a; 1; x; \nb; 2; \n"));
        QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(view.selectedItems().size(), 3);
    }

    void htmlExportOfASmallListIsByteExact() {
        TTableContent table;
        // The widths become shares of their sum: 80 + 240 + 80 = 400 gives 20%, 60% and 20%.
        table.columns = {{QStringLiteral("Время"), 80, TColumnAlign::Left},
                         {QStringLiteral("Событие"), 240, TColumnAlign::Left},
                         {QStringLiteral("Код"), 80, TColumnAlign::Right}};
        // The angle brackets are left out of the output instead of being escaped, so this cell
        // comes out as "bok/b". The second row lacks its last cell, which becomes a td without a
        // FONT tag.
        table.rows = {{QStringLiteral("12:00"), QStringLiteral("<b>ok</b>"), QStringLiteral("-")},
                      {QStringLiteral("12:01"), QStringLiteral("№ і")}};
        TTblExportsSettings exports;
        exports.bodyFont.face = QStringLiteral("MS Shell Dlg 2");
        exports.headerFont.face = QStringLiteral("MS Shell Dlg 2");
        exports.setExportTitle(QStringLiteral("Log"));
        // The page is encoded in windows-1251, so Cyrillic letters are written as byte escapes; "№
        // і", for example, is B9, a space and B3. The cells of the first column are centred
        // although the column is given as Left. The texts "before" and "after" go in as they are,
        // with no line break added.
        const QByteArray expected =
            "<HTML>\n<HEAD>\n"
            "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1251\">\n"
            "<TITLE>Log</TITLE>\n</HEAD>\n"
            "<FONT FACE=\"Times New Roman\" COLOR=\"#0000FF\" SIZE=4><P ALIGN = "
            "\"CENTER\"><B>Log</B></P></FONT>\n"
            "before"
            "<table BORDERCOLOR=\"#000000\" border=\"1\" cellspacing=\"0\" width=\"100%\">\n"
            "<tr>\n"
            "<td ALIGN=CENTER VALIGN=MIDDLE WIDTH=\"20%\" nowrap BGCOLOR=\"#000080\"><FONT "
            "FACE=\"MS Shell Dlg 2\" COLOR=\"#FFFFFF\" "
            "SIZE=1><B>\xC2\xF0\xE5\xEC\xFF</B></FONT></td>\n"
            "<td ALIGN=CENTER VALIGN=MIDDLE WIDTH=\"60%\" nowrap BGCOLOR=\"#000080\"><FONT "
            "FACE=\"MS Shell Dlg 2\" COLOR=\"#FFFFFF\" "
            "SIZE=1><B>\xD1\xEE\xE1\xFB\xF2\xE8\xE5</B></FONT></td>\n"
            "<td ALIGN=CENTER VALIGN=MIDDLE WIDTH=\"20%\" nowrap BGCOLOR=\"#000080\"><FONT "
            "FACE=\"MS Shell Dlg 2\" COLOR=\"#FFFFFF\" SIZE=1><B>\xCA\xEE\xE4</B></FONT></td>\n"
            "</tr>\n"
            "<tr>\n"
            "<td ALIGN=CENTER VALIGN=MIDDLE BGCOLOR=\"#FFFFFF\"><FONT FACE=\"MS Shell Dlg 2\" "
            "COLOR=\"#000000\" SIZE=1>12:00</FONT></td>\n"
            "<td ALIGN=LEFT VALIGN=MIDDLE BGCOLOR=\"#FFFFFF\"><FONT FACE=\"MS Shell Dlg 2\" "
            "COLOR=\"#000000\" SIZE=1>bok/b</FONT></td>\n"
            "<td ALIGN=RIGHT VALIGN=MIDDLE BGCOLOR=\"#FFFFFF\"><FONT FACE=\"MS Shell Dlg 2\" "
            "COLOR=\"#000000\" SIZE=1>-</FONT></td>\n"
            "</tr>\n"
            "<tr>\n"
            "<td ALIGN=CENTER VALIGN=MIDDLE BGCOLOR=\"#FFFFFF\"><FONT FACE=\"MS Shell Dlg 2\" "
            "COLOR=\"#000000\" SIZE=1>12:01</FONT></td>\n"
            "<td ALIGN=LEFT VALIGN=MIDDLE BGCOLOR=\"#FFFFFF\"><FONT FACE=\"MS Shell Dlg 2\" "
            "COLOR=\"#000000\" SIZE=1>\xB9 \xB3</FONT></td>\n"
            "<td ALIGN=RIGHT VALIGN=MIDDLE BGCOLOR=\"#FFFFFF\"></td>\n"
            "</tr>\n"
            "</table><p>\n"
            "after"
            "</HTML>\n";
        QCOMPARE(
            tableToHtml(table, exports, true, QStringLiteral("before"), QStringLiteral("after")),
            expected);
    }

    void exportWithoutTitleOrHeaderAndOutsideTheCodePage() {
        TTableContent table;
        table.columns = {{QStringLiteral("A"), 0, TColumnAlign::Center}};
        table.rows = {{QStringLiteral("€ ✓")}};
        // With the header row switched off, no cell carries "nowrap", which the full export above
        // has in its header cells only. Without an export title the TITLE element is left out as
        // well.
        const QByteArray html = tableToHtml(table, TTblExportsSettings(), false);
        QVERIFY(!html.contains("<TITLE>"));
        QVERIFY(!html.contains("nowrap"));
        // The euro sign exists in windows-1251 as byte 88. The check mark U+2713 does not, so it
        // becomes a character reference with its decimal number, 10003.
        QVERIFY(html.contains(">\x88 &#10003;</FONT>"));
    }

    void saveToHtmlWritesTheFileOrFails() {
        QTemporaryDir dir;
        TCAdvancedListView view;
        fill(view, {{"a", "1"}});
        const QString name = dir.filePath(QStringLiteral("list.htm"));
        QCOMPARE(view.SaveToHTML(name), 0);
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("<HTML>\n"));
        // The folder "missing" does not exist and is not created by the export, so the file cannot
        // be opened and the result is -1 instead of 0.
        QCOMPARE(view.SaveToHTML(dir.filePath(QStringLiteral("missing/list.htm"))), -1);
    }

    void printingALongListMakesSeveralPages() {
        QTemporaryDir dir;
        TCAdvancedListView view;
        QList<QStringList> rows;
        for (int i = 0; i < 200; ++i) {
            rows.append({QStringLiteral("row %1").arg(i), QStringLiteral("value")});
        }
        fill(view, rows);
        QPdfWriter pdf(dir.filePath(QStringLiteral("list.pdf")));
        // Set before printing, because the resolution decides how many device units a page has.
        pdf.setResolution(300);
        TCListViewRowSource source(view, QStringLiteral("Title"));
        const int pages = TCTablePrinter(view.printerSettings).print(pdf, source);
        // No exact page count is expected, since the row height depends on the fonts of the
        // machine.
        QVERIFY(pages > 1);
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("list.pdf"))).size() > 0);
    }

    void pagesTakeRowsWhileTheyFit() {
        TPageFlow flow;
        flow.pageHeight = 100;
        flow.headerHeight = 10;
        flow.titleHeight = 20;
        flow.tableHeaderHeight = 10;
        // First page: 100 - 10 - 20 - 10 = 60 for rows; later pages 80.
        const QList<QList<int>> pages = paginateRows(flow, {30, 30, 30, 50, 30, 200});
        // A row that fits exactly stays: 30 + 30 = 60 fills the first page and 30 + 50 = 80 the
        // second. The next 30 stands alone because 200 more would not fit. The row of 200 is
        // higher than any page but still gets one of its own, so no row is lost.
        QCOMPARE(pages, (QList<QList<int>>{{0, 1}, {2, 3}, {4}, {5}}));
        flow.repeatTableHeader = false;
        // Without the repeated table header later pages have 90 for rows: two rows on the first
        // page and three on the second. With it they would have 80, and the fifth row would need a
        // third page.
        QCOMPARE(paginateRows(flow, {30, 30, 30, 30, 30}).size(), 2);
    }
};

// Supplies main with a QApplication, which the widgets and the clipboard need. The moc file is
// included after it because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(ListViewTest)
#include "listview_test.moc"
