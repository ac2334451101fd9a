#include "components/tableprinter.h"

#include <QPagedPaintDevice>
#include <QPainter>

#include "components/advancedlistview.h"

namespace {

constexpr double kMmPerInch = 25.4;
constexpr int kFallbackDpi = 300;

Qt::Alignment textAlign(TColumnAlign align) {
    switch (align) {
        case TColumnAlign::Right:
            return Qt::AlignRight;
        case TColumnAlign::Center:
            return Qt::AlignHCenter;
        default:
            return Qt::AlignLeft;
    }
}

QFont fontOf(const TTblFont& font) {
    QFont result(font.face);
    result.setPointSize(font.size);
    return result;
}

}  // namespace

TCListViewRowSource::TCListViewRowSource(const TCAdvancedListView& view, QString title)
    : view_(view),
      title_(std::move(title)),
      table_(view.tableContent()),
      percents_(columnPercents(table_.columns)) {}

int TCListViewRowSource::bodyRowCount() const {
    return static_cast<int>(table_.rows.size());
}

TPrintRow TCListViewRowSource::row(TPrintRowKind kind, int index, int page) {
    const TTblExportsSettings& exports = view_.exportsSettings;
    TPrintRow row;
    switch (kind) {
        case TPrintRowKind::PageHeader:
        case TPrintRowKind::PageFooter: {
            const auto& provider =
                kind == TPrintRowKind::PageHeader ? view_.OnGetPageHeader : view_.OnGetPageFooter;
            if (provider) {
                const QString text = provider(page);
                if (!text.isEmpty()) {
                    row.append({text, fontOf(exports.bodyFont), Qt::black, Qt::white,
                                Qt::transparent, TColumnAlign::Center, 1.0});
                }
            }
            break;
        }
        case TPrintRowKind::Title:
            if (!title_.isEmpty()) {
                row.append({title_, fontOf(exports.titleFont), fromTColor(exports.titleFont.color),
                            Qt::white, Qt::transparent, TColumnAlign::Center, 1.0});
            }
            break;
        case TPrintRowKind::TableHeader:
            for (int i = 0; i < table_.columns.size(); ++i) {
                row.append({table_.columns[i].caption, fontOf(exports.headerFont),
                            fromTColor(exports.headerFont.color), fromTColor(exports.headerColor),
                            fromTColor(exports.borderColor), TColumnAlign::Center,
                            percents_[i] / 100.0});
            }
            break;
        case TPrintRowKind::Body: {
            const TTableRow& cells = table_.rows.at(index);
            for (int i = 0; i < table_.columns.size(); ++i) {
                row.append({cells.value(i), fontOf(exports.bodyFont),
                            fromTColor(exports.bodyFont.color), fromTColor(exports.bodyColor),
                            fromTColor(exports.borderColor), table_.columns[i].align,
                            percents_[i] / 100.0});
            }
            break;
        }
    }
    return row;
}

QList<QList<int>> paginateRows(const TPageFlow& flow, const QList<double>& rowHeights) {
    QList<QList<int>> pages;
    int next = 0;
    while (next < rowHeights.size() || pages.isEmpty()) {
        const bool first = pages.isEmpty();
        double used = flow.headerHeight + flow.footerHeight;
        if (first && flow.printTitle) {
            used += flow.titleHeight;
        }
        if (flow.printTableHeader && (first || flow.repeatTableHeader)) {
            used += flow.tableHeaderHeight;
        }
        QList<int> page;
        while (next < rowHeights.size() &&
               (used + rowHeights[next] <= flow.pageHeight || page.isEmpty())) {
            used += rowHeights[next];
            page.append(next++);
        }
        pages.append(page);
    }
    return pages;
}

double TCTablePrinter::rowHeight(QPainter& painter, const TPrintRow& row, double width) const {
    if (row.isEmpty()) {
        return 0;
    }
    const double spacing = settings_.vertSpace * dotsPerMm_;
    const double inner = settings_.horSpace * dotsPerMm_;
    double tallest = 0;
    for (const TPrintCell& cell : row) {
        painter.setFont(cell.font);
        const QRectF box =
            painter.boundingRect(QRectF(0, 0, std::max(1.0, cell.share * width - 2 * inner), 1e6),
                                 Qt::TextWordWrap | textAlign(cell.align), cell.text);
        tallest = std::max(tallest, box.height());
    }
    return tallest + 2 * spacing;
}

void TCTablePrinter::drawRow(QPainter& painter, const TPrintRow& row, double top, double height,
                             double left, double width) const {
    const double inner = settings_.horSpace * dotsPerMm_;
    const double spacing = settings_.vertSpace * dotsPerMm_;
    double x = left;
    for (const TPrintCell& cell : row) {
        const QRectF box(x, top, cell.share * width, height);
        painter.fillRect(box, cell.background);
        if (cell.border.alpha() != 0) {
            painter.setPen(cell.border);
            painter.drawRect(box);
        }
        painter.setFont(cell.font);
        painter.setPen(cell.textColor);
        painter.drawText(box.adjusted(inner, spacing, -inner, -spacing),
                         Qt::TextWordWrap | textAlign(cell.align), cell.text);
        x += box.width();
    }
}

int TCTablePrinter::print(QPagedPaintDevice& device, TCTableRowSource& source) {
    const int dpi = device.logicalDpiY() > 0 ? device.logicalDpiY() : kFallbackDpi;
    dotsPerMm_ = dpi / kMmPerInch;
    QPainter painter;
    if (!painter.begin(&device)) {
        return 0;
    }
    const double left = settings_.leftMargin * dotsPerMm_;
    const double top = settings_.topMargin * dotsPerMm_;
    const double width = device.width() - left - settings_.rightMargin * dotsPerMm_;
    const double height = device.height() - top - settings_.bottomMargin * dotsPerMm_;

    const TPrintRow title =
        settings_.printTitle ? source.row(TPrintRowKind::Title, 0, 1) : TPrintRow();
    const TPrintRow tableHeader = source.row(TPrintRowKind::TableHeader, 0, 1);
    QList<TPrintRow> body;
    QList<double> heights;
    for (int i = 0; i < source.bodyRowCount(); ++i) {
        body.append(source.row(TPrintRowKind::Body, i, 0));
        heights.append(rowHeight(painter, body.last(), width));
    }
    TPageFlow flow;
    flow.pageHeight = height;
    flow.headerHeight = settings_.printHeader
                            ? rowHeight(painter, source.row(TPrintRowKind::PageHeader, 0, 1), width)
                            : 0;
    flow.footerHeight = settings_.printFooter
                            ? rowHeight(painter, source.row(TPrintRowKind::PageFooter, 0, 1), width)
                            : 0;
    flow.titleHeight = rowHeight(painter, title, width);
    flow.tableHeaderHeight = rowHeight(painter, tableHeader, width);
    flow.printTitle = settings_.printTitle;
    flow.printTableHeader = settings_.printTableHeader;
    flow.repeatTableHeader = settings_.repeatTableHeader;

    const QList<QList<int>> pages = paginateRows(flow, heights);
    for (int p = 0; p < pages.size(); ++p) {
        if (p > 0) {
            device.newPage();
        }
        const int pageNumber = p + 1;
        double y = top;
        if (settings_.printHeader) {
            const TPrintRow header = source.row(TPrintRowKind::PageHeader, 0, pageNumber);
            const double h = rowHeight(painter, header, width);
            drawRow(painter, header, y, h, left, width);
            y += h;
        }
        if (p == 0 && settings_.printTitle) {
            drawRow(painter, title, y, flow.titleHeight, left, width);
            y += flow.titleHeight;
        }
        if (settings_.printTableHeader && (p == 0 || settings_.repeatTableHeader)) {
            drawRow(painter, tableHeader, y, flow.tableHeaderHeight, left, width);
            y += flow.tableHeaderHeight;
        }
        for (int index : pages[p]) {
            drawRow(painter, body[index], y, heights[index], left, width);
            y += heights[index];
        }
        if (settings_.printFooter) {
            const TPrintRow footer = source.row(TPrintRowKind::PageFooter, 0, pageNumber);
            const double h = rowHeight(painter, footer, width);
            drawRow(painter, footer, top + height - h, h, left, width);
        }
    }
    painter.end();
    return static_cast<int>(pages.size());
}
