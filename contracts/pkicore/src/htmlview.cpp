#include "pkicore/htmlview.h"

#include <baselib/translation.h>
#include "ossl_util.h"

namespace {

const char* const kScreenStyle =
    "<style>body{font-family:Tahoma,sans-serif;font-size:9pt}"
    "h2{background:#DCEAF8;color:navy;padding:4px}h3{color:navy;margin-bottom:2px}"
    "td.l{color:#404040;vertical-align:top;white-space:nowrap;padding-right:12px}"
    "pre{margin:0;font-family:'Courier New',monospace}</style>";
const char* const kPrintStyle =
    "<style>body{font-family:Verdana,sans-serif;font-size:10pt;color:black;background:white}"
    "h2{border-bottom:2px solid black}table{border-collapse:collapse}"
    "td{border:1px solid black;padding:3px;vertical-align:top}"
    "pre{margin:0;font-family:'Courier New',monospace}</style>";

}  // namespace

std::string htmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

TLyXHtmlPage::TLyXHtmlPage(std::string& out, int forPrint) : out_(out), forPrint_(forPrint) {
    out_ += "<html><head><meta charset=\"utf-8\">";
    out_ += forPrint_ ? kPrintStyle : kScreenStyle;
    out_ += "</head><body>";
}

void TLyXHtmlPage::title(const std::string& caption) {
    closeRows();
    out_ += "<h2>" + htmlEscape(caption) + "</h2>";
}

void TLyXHtmlPage::section(const std::string& caption) {
    closeRows();
    out_ += "<h3>" + htmlEscape(caption) + "</h3>";
}

void TLyXHtmlPage::row(const std::string& label, const std::string& value) {
    if (value.empty())
        return;
    rawRow(label, "<pre>" + htmlEscape(value) + "</pre>");
}

void TLyXHtmlPage::rawRow(const std::string& label, const std::string& html) {
    openRows();
    out_ += "<tr><td class=\"l\">" + htmlEscape(label) + "</td><td>" + html + "</td></tr>";
}

void TLyXHtmlPage::beginTable(std::initializer_list<std::string> headers) {
    closeRows();
    out_ += forPrint_ ? "<table width=\"100%\">"
                      : "<table width=\"100%\" cellpadding=\"3\" border=\"1\">";
    out_ += forPrint_ ? "<tr>" : "<tr bgcolor=\"#DCEAF8\">";
    for (const auto& header : headers) out_ += "<th>" + htmlEscape(header) + "</th>";
    out_ += "</tr>";
}

void TLyXHtmlPage::tableRow(std::initializer_list<std::string> cells) {
    out_ += "<tr>";
    for (const auto& cell : cells) out_ += "<td>" + htmlEscape(cell) + "</td>";
    out_ += "</tr>";
}

void TLyXHtmlPage::endTable() {
    out_ += "</table>";
}

void TLyXHtmlPage::finish() {
    closeRows();
    if (forPrint_)
        out_ +=
            "<p>" +
            htmlEscape(vdnTranslateString("Напечатано: ") + pkicore::timeText(std::time(nullptr))) +
            "</p>";
    out_ += "</body></html>";
}

void TLyXHtmlPage::openRows() {
    if (rowsOpen_)
        return;
    out_ += "<table>";
    rowsOpen_ = true;
}

void TLyXHtmlPage::closeRows() {
    if (!rowsOpen_)
        return;
    out_ += "</table>";
    rowsOpen_ = false;
}
