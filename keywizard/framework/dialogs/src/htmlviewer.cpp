#include "dialogs/htmlviewer.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPrintDialog>
#include <QPrinter>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextDocument>
#include <vector>

#include "dialogs/filedialogs.h"
#include "framework/guistyle.h"
#include "framework/messageview.h"
#include "framework/translate.h"

namespace {

constexpr int kLastPage = 9999;

// Long values (key identifiers, names) wrap inside the pane rather than behind a scroll bar.
const QString kPreStyle =
    QStringLiteral("pre { font-family: 'Courier New', monospace; white-space: pre-wrap; }");

void setUpViewer(QTextBrowser* viewer) {
    viewer->setOpenLinks(false);
    viewer->setOpenExternalLinks(false);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    viewer->setFont(font);
    viewer->document()->setDefaultStyleSheet(kPreStyle);
    viewer->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QPalette palette = viewer->palette();
    palette.setColor(QPalette::Base, QApplication::palette().color(QPalette::ToolTipBase));
    viewer->setPalette(palette);
    applyStyleBackground(viewer);
    auto* copy = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert), viewer);
    copy->setContext(Qt::WidgetShortcut);
    QObject::connect(copy, &QShortcut::activated, viewer, [viewer] { viewer->copy(); });
}

}  // namespace

QTextBrowser* makeHtmlViewer(QWidget* parent) {
    auto* viewer = new QTextBrowser(parent);
    setUpViewer(viewer);
    return viewer;
}

QTextBrowser* cloneHtmlViewer(const QTextBrowser& model, QWidget* parent) {
    auto* viewer = makeHtmlViewer(parent);
    viewer->setFont(model.font());
    viewer->setPalette(model.palette());
    viewer->setFrameStyle(model.frameStyle());
    viewer->setContextMenuPolicy(model.contextMenuPolicy());
    viewer->addActions(model.actions());
    viewer->document()->setDocumentMargin(model.document()->documentMargin());
    return viewer;
}

void printHtmlPage(const TCString& html, QPrinter& printer) {
    QTextDocument document;
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        document.setDefaultStyleSheet(QStringLiteral("pre { font-family: Verdana, sans-serif; }"));
        document.setHtml(QString::fromUtf8(html));
        QGuiApplication::restoreOverrideCursor();
    }
    if (printer.printRange() != QPrinter::PageRange) {
        printer.setFromTo(1, kLastPage);
    }
    document.print(&printer);
}

bool runPrintDialog(QPrinter& printer, QWidget* owner, int copies) {
    if (copies != 0) {
        printer.setCopyCount(copies);
    }
    QPrintDialog dialog(&printer, owner);
    dialog.setMinMax(1, kLastPage);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog.exec() == QDialog::Accepted;
}

bool saveHtmlPages(const std::vector<TCString>& pages, QWidget* owner) {
    QFileDialog dialog(owner, vdnTranslateStringW("Сохранить в HTML"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("Html"));
    dialog.setNameFilters(qtNameFilters(vdnTranslateStringW("HTML-файлы(*.html)|*.html")));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    TCStringList lines;
    for (const auto& page : pages) {
        lines.add(page);
    }
    const QString file = dialog.selectedFiles().first();
    if (lines.saveToFile(file.toStdString()) < 0) {
        MessageView(vdnTranslateStringW("Ошибка записи в файл ") + QLatin1Char('"') + file +
                        QStringLiteral("\"!"),
                    mkError, msgButton(MsgButton::Ok));
        return false;
    }
    return true;
}
