// Walks the main window through steps 0 to 4 on a demo file container and renders each step
// into a PNG file, then the pages of the registration-service road:
//   keywizard <folder> <language number> <demo folder> <container password> <lyx-container>
// Built under the program's own name, so that it finds the program's configuration and pages.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTextBrowser>
#include <cstdio>

#include "baselib/datadir.h"
#include "baselib/translation.h"
#include "chkmain.h"
#include "dialogs/wizarddialogs.h"
#include "framework/guistyle.h"
#include "framework/translate.h"
#include "screenshots.h"

namespace {

bool issueCertificates(const QString& tool, const QStringList& requests) {
    QProcess issue;
    issue.start(tool, QStringList{QStringLiteral("issue")} + requests);
    return issue.waitForFinished(60000) && issue.exitCode() == 0;
}

// The pages a registration service brings (steps 2 and 3 with a service), shown as the window
// shows its own pages.
void takeServicePages(TCHKForm& form, TCScreenshots& shots) {
    const QString steps = QString::fromStdString(getSharedDataDir()) + QStringLiteral("/steps/");
    for (const char* page : {"chk_step112", "chk_step113"}) {
        QFile file(QString::fromStdString(trAddFNLangSuffix(
            (steps + QLatin1String(page) + QStringLiteral(".html")).toStdString())));
        if (file.open(QIODevice::ReadOnly)) {
            form.htmlView()->setHtml(QString::fromUtf8(file.readAll()));
            shots.take(form, QStringLiteral("wizard_page_") + QLatin1String(page + 4));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 6) {
        std::fputs("usage: keywizard FOLDER LANGUAGE DEMO_FOLDER PASSWORD LYX_CONTAINER\n", stderr);
        return 2;
    }
    TCScreenshots shots(argv[1], argv[2]);
    const QDir demo(QString::fromLocal8Bit(argv[3]));
    const TCString password = argv[4];
    const QString tool = QString::fromLocal8Bit(argv[5]);
    applyGuiStyle(QStringLiteral("Light Sky Blue"));

    TCScriptedWizardDialogs dialogs;
    TCHKForm form(dialogs);
    if (!form.startUp()) {
        return 1;
    }
    form.show();
    shots.take(form, QStringLiteral("wizard_step0"));
    form.executeButton()->click();
    shots.take(form, QStringLiteral("wizard_step1"));

    dialogs.push(
        {TCDialogAnswer::Prompt, true, 1, demo.filePath(QStringLiteral("due.pfx")), password});
    dialogs.push({TCDialogAnswer::CheckObject, true, 1});
    form.executeButton()->click();
    shots.take(form, QStringLiteral("wizard_step2"));

    const QStringList requests{demo.filePath(QStringLiteral("due.rq7")),
                               demo.filePath(QStringLiteral("due_ka.rq7"))};
    dialogs.push({TCDialogAnswer::NewPassword, true, 1, {}, "Nov1y-Parol!2024"});
    dialogs.push({TCDialogAnswer::Review, true, 1});
    for (const QString& request : requests) {
        dialogs.push({TCDialogAnswer::FileDialog, true, 1, request});
    }
    form.executeButton()->click();
    shots.take(form, QStringLiteral("wizard_step3"));

    if (!issueCertificates(tool, requests)) {
        std::fputs("keywizard screenshots: the demo CA issued nothing\n", stderr);
        return 1;
    }
    for (const QString& chain : demo.entryList({QStringLiteral("*.p7b")})) {
        dialogs.push({TCDialogAnswer::FileDialog, true, 1, demo.filePath(chain)});
        dialogs.push({TCDialogAnswer::CertChain, true, 1});
    }
    form.executeButton()->click();
    shots.take(form, QStringLiteral("wizard_step4"));
    takeServicePages(form, shots);
    if (!dialogs.mismatches().isEmpty()) {
        std::fprintf(stderr, "keywizard screenshots: %s\n",
                     qPrintable(dialogs.mismatches().join(QStringLiteral("; "))));
        return 1;
    }
    return 0;
}
