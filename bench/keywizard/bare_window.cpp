// The reference: a bare main window with a QTextBrowser showing a page file.
//   kw_bench_bare_window PAGE
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QTextBrowser>

#include "firstpage.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    installFirstPageProbe(application);
    if (argc < 2) {
        return 2;
    }
    QMainWindow window;
    auto* browser = new QTextBrowser;
    QFile page(QString::fromLocal8Bit(argv[1]));
    if (!page.open(QIODevice::ReadOnly)) {
        return 1;
    }
    browser->setHtml(QString::fromUtf8(page.readAll()));
    window.setCentralWidget(browser);
    window.resize(916, 506);
    window.show();
    return application.exec();
}
