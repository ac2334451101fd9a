// The HTML pages of the objects: one layout for every class, escaped text, screen and print forms.
#pragma once

#include <string>

class TLyXHtmlPage {
  public:
    // forPrint 0: the screen form (coloured header, compact); 1: the print form (black on white,
    // ruled table, the print date at the end).
    TLyXHtmlPage(std::string& out, int forPrint);

    void title(const std::string& caption);
    void section(const std::string& caption);
    // A label and a value; both are escaped. Empty values are skipped.
    void row(const std::string& label, const std::string& value);
    // A value kept as it is (already HTML).
    void rawRow(const std::string& label, const std::string& html);
    // A table of several columns (headers, then rows added with tableRow, closed by endTable).
    void beginTable(std::initializer_list<std::string> headers);
    void tableRow(std::initializer_list<std::string> cells);
    void endTable();
    void finish();

  private:
    void openRows();
    void closeRows();

    std::string& out_;
    int forPrint_;
    bool rowsOpen_ = false;
};

std::string htmlEscape(const std::string& text);
