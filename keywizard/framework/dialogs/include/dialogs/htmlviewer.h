// The HTML viewer of the views (a QTextBrowser set up as the forms give it) and printing and
// saving of pages.
#pragma once

#include <QString>

#include "baselib/types.h"

class QPrintDialog;
class QPrinter;
class QTextBrowser;
class QWidget;

// Info-colour background (or the GUI style's), Tahoma 8, pre text in Courier New, no images;
// Ctrl+Insert copies the selection.
QTextBrowser* makeHtmlViewer(QWidget* parent);
// A second viewer like `model`, for a new tab.
QTextBrowser* cloneHtmlViewer(const QTextBrowser& model, QWidget* parent);

// Prints the page: the pages chosen in the dialog, else 1 to 9999. The hourglass cursor while
// the page is laid out.
void printHtmlPage(const TCString& html, QPrinter& printer);
// A print dialog for pages 1 to 9999 with page numbers allowed; copies preset when not 0.
// False when cancelled.
bool runPrintDialog(QPrinter& printer, QWidget* owner, int copies);
// Asks for an ".html" file (overwrite prompt) and writes the pages, one after another. False
// when cancelled or the file could not be written (reported).
bool saveHtmlPages(const std::vector<TCString>& pages, QWidget* owner);
