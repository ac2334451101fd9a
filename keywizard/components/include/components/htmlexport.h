// The HTML form of a table, as the list views export it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include "components/tablesettings.h"

enum class TColumnAlign { Left, Right, Center };

struct TTableColumn {
    QString caption;
    int width = 0;
    TColumnAlign align = TColumnAlign::Left;
};

// One row: the caption and the sub-items it has (fewer than the columns when some are missing).
using TTableRow = QStringList;

struct TTableContent {
    QList<TTableColumn> columns;
    QList<TTableRow> rows;
};

// Each column's share of the total width in whole percent; equal shares when all widths are 0.
QList<int> columnPercents(const QList<TTableColumn>& columns);

// The document in the code page its header names (windows-1251); characters outside it are
// written as numeric character references.
QByteArray tableToHtml(const TTableContent& table, const TTblExportsSettings& exports,
                       bool printTableHeader, const QString& beforeTable = {},
                       const QString& afterTable = {});
// 0, or -1 when the file cannot be created.
int saveTableHtml(const QString& fileName, const QByteArray& html);
