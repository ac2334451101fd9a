// Tells the benchmark when a program's first page is on the screen: at the first paint of a
// QTextBrowser that holds a page, "shown <peak memory in kB>" goes to standard output and the
// event loop ends.
#pragma once

class QApplication;

void installFirstPageProbe(QApplication& application);
