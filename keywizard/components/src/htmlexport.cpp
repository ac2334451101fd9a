#include "components/htmlexport.h"

#include <QFile>

#include "components/cp1251.h"

namespace {

QByteArray colour(unsigned tcolor) {
    const QColor c = fromTColor(tcolor);
    return QStringLiteral("\"#%1%2%3\"")
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'))
        .toUpper()
        .toLatin1();
}

QByteArray cellText(QString text) {
    text.remove(QLatin1Char('<'));
    text.remove(QLatin1Char('>'));
    return toCp1251Html(text);
}

QByteArray alignName(TColumnAlign align) {
    switch (align) {
        case TColumnAlign::Right:
            return "RIGHT";
        case TColumnAlign::Center:
            return "CENTER";
        default:
            return "LEFT";
    }
}

QByteArray fontOpen(const TTblFont& font, const char* size) {
    return "<FONT FACE=\"" + toCp1251Html(font.face) + "\" COLOR=" + colour(font.color) +
           " SIZE=" + size + ">";
}

}  // namespace

QList<int> columnPercents(const QList<TTableColumn>& columns) {
    QList<int> percents;
    long long total = 0;
    for (const TTableColumn& column : columns) {
        total += std::max(column.width, 0);
    }
    for (const TTableColumn& column : columns) {
        percents.append(total > 0 ? static_cast<int>(std::max(column.width, 0) * 100LL / total)
                                  : static_cast<int>(100 / columns.size()));
    }
    return percents;
}

QByteArray tableToHtml(const TTableContent& table, const TTblExportsSettings& exports,
                       bool printTableHeader, const QString& beforeTable,
                       const QString& afterTable) {
    QByteArray out;
    out += "<HTML>\n<HEAD>\n";
    out += "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1251\">\n";
    const bool withTitle = exports.printTitle() && !exports.exportTitle().isEmpty();
    if (withTitle) {
        out += "<TITLE>" + toCp1251Html(exports.exportTitle()) + "</TITLE>\n";
    }
    out += "</HEAD>\n";
    if (withTitle) {
        out += fontOpen(exports.titleFont, "4") + "<P ALIGN = \"CENTER\"><B>" +
               toCp1251Html(exports.exportTitle()) + "</B></P></FONT>\n";
    }
    out += toCp1251Html(beforeTable);
    out += "<table BORDERCOLOR=" + colour(exports.borderColor) +
           " border=\"1\" cellspacing=\"0\" width=\"100%\">\n";
    if (printTableHeader) {
        const QList<int> percents = columnPercents(table.columns);
        out += "<tr>\n";
        for (int i = 0; i < table.columns.size(); ++i) {
            out += "<td ALIGN=CENTER VALIGN=MIDDLE WIDTH=\"" + QByteArray::number(percents[i]) +
                   "%\" nowrap BGCOLOR=" + colour(exports.headerColor) + ">" +
                   fontOpen(exports.headerFont, "1") + "<B>" + cellText(table.columns[i].caption) +
                   "</B></FONT></td>\n";
        }
        out += "</tr>\n";
    }
    const QByteArray body = colour(exports.bodyColor);
    for (const TTableRow& row : table.rows) {
        out += "<tr>\n";
        out += "<td ALIGN=CENTER VALIGN=MIDDLE BGCOLOR=" + body + ">" +
               fontOpen(exports.bodyFont, "1") + cellText(row.value(0)) + "</FONT></td>\n";
        for (int column = 1; column < table.columns.size(); ++column) {
            const QByteArray align = alignName(table.columns[column].align);
            if (column < row.size()) {
                out += "<td ALIGN=" + align + " VALIGN=MIDDLE BGCOLOR=" + body + ">" +
                       fontOpen(exports.bodyFont, "1") + cellText(row[column]) + "</FONT></td>\n";
            } else {
                out += "<td ALIGN=" + align + " VALIGN=MIDDLE BGCOLOR=" + body + "></td>\n";
            }
        }
        out += "</tr>\n";
    }
    out += "</table><p>\n";
    out += toCp1251Html(afterTable);
    out += "</HTML>\n";
    return out;
}

int saveTableHtml(const QString& fileName, const QByteArray& html) {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(html) != html.size()) {
        return -1;
    }
    return 0;
}
