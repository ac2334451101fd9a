// Prints a table page by page: header, title, table header and body rows from a row source.
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

#include "components/htmlexport.h"
#include "components/tablesettings.h"

class QPagedPaintDevice;
class QPainter;
class TCAdvancedListView;

enum class TPrintRowKind { PageHeader = 0, Title = 1, TableHeader = 2, Body = 3, PageFooter = 4 };

struct TPrintCell {
    QString text;
    QFont font;
    QColor textColor = Qt::black;
    QColor background = Qt::white;
    QColor border = Qt::black;
    TColumnAlign align = TColumnAlign::Left;
    double share = 1.0;  // part of the printable width
};
using TPrintRow = QList<TPrintCell>;

class TCTableRowSource {
  public:
    virtual ~TCTableRowSource() = default;
    virtual int bodyRowCount() const = 0;
    // An empty row prints nothing.
    virtual TPrintRow row(TPrintRowKind kind, int index, int page) = 0;
};

// The list view as a row source, in its export colours and fonts.
class TCListViewRowSource : public TCTableRowSource {
  public:
    TCListViewRowSource(const TCAdvancedListView& view, QString title);
    int bodyRowCount() const override;
    TPrintRow row(TPrintRowKind kind, int index, int page) override;

  private:
    const TCAdvancedListView& view_;
    QString title_;
    TTableContent table_;
    QList<int> percents_;
};

struct TPageFlow {
    double pageHeight = 0;  // between the top and bottom margins
    double headerHeight = 0;
    double footerHeight = 0;
    double titleHeight = 0;
    double tableHeaderHeight = 0;
    bool printTitle = true;
    bool printTableHeader = true;
    bool repeatTableHeader = true;
};
// The body rows of each page: rows follow while they fit; one that does not starts a new page
// (a row taller than an empty page gets a page of its own).
QList<QList<int>> paginateRows(const TPageFlow& flow, const QList<double>& rowHeights);

class TCTablePrinter {
  public:
    explicit TCTablePrinter(const TTblPrintSettings& settings) : settings_(settings) {}
    // Pages printed.
    int print(QPagedPaintDevice& device, TCTableRowSource& source);

  private:
    double rowHeight(QPainter& painter, const TPrintRow& row, double width) const;
    void drawRow(QPainter& painter, const TPrintRow& row, double top, double height, double left,
                 double width) const;

    TTblPrintSettings settings_;
    double dotsPerMm_ = 300 / 25.4;
};
