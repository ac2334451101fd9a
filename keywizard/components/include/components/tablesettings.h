// Settings of the export and the printing of a table.
#pragma once

#include <QString>

#include "framework/tcolor.h"

constexpr int kRussianCharset = 204;

struct TTblFont {
    QString face;
    unsigned color = kClBlack;
    int size = 8;
    int charset = kRussianCharset;
};

struct TTblExportsSettings {
    TTblFont bodyFont{QStringLiteral("Tahoma"), kClBlack};
    TTblFont headerFont{QStringLiteral("Tahoma"), kClWhite};
    TTblFont titleFont{QStringLiteral("Times New Roman"), kClBlue, 16};
    unsigned borderColor = kClBlack;
    unsigned headerColor = kClNavy;
    unsigned bodyColor = kClWhite;

    const QString& exportTitle() const { return exportTitle_; }
    bool printTitle() const { return printTitle_; }
    // A non-empty title switches title printing on, an empty one off.
    void setExportTitle(const QString& title) {
        exportTitle_ = title;
        printTitle_ = !title.isEmpty();
    }

  private:
    QString exportTitle_;
    bool printTitle_ = false;
};

// Millimetres, as TCTablePrinter takes them.
struct TTblPrintSettings {
    double topMargin = 20;
    double bottomMargin = 20;
    double leftMargin = 25;
    double rightMargin = 20;
    double horSpace = 1;
    double vertSpace = 1;
    QString title;
    bool printHeader = true;
    bool printFooter = true;
    bool printTitle = true;
    bool printTableHeader = true;
    bool repeatTableHeader = true;
};
