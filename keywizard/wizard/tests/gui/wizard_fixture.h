// What the wizard's window tests share: demo containers made by the container tool, a shared data
// folder of the test's own, and a watch on windows that come up unasked.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include "baselib/translation.h"
#include "framework/configuration.h"

// Makes the demo containers in folder (lyx-container demo); the password of due.pfx, empty when
// the tool failed.
inline QString makeDemoContainers(const QString& folder) {
    QProcess demo;
    demo.start(qEnvironmentVariable("LYX_CONTAINER_TOOL"), {"demo", folder});
    if (!demo.waitForFinished(60000) || demo.exitCode() != 0)
        return {};
    const QString out = QString::fromUtf8(demo.readAllStandardOutput());
    return QRegularExpression("due\\.pfx\\s*\\n\\s*\\S+:\\s*(\\S+)").match(out).captured(1);
}

// A shared data folder in home: the build's pages and catalogs, and the configuration where this
// program's path macros look for it. False (the file named in a warning) when a configuration file
// could not be copied: the caller's check stops the test, which a check in here would not.
[[nodiscard]] inline bool prepareWizardDataFolder(const QDir& home) {
    const QString built = qEnvironmentVariable("PKI_BINARY_DIR") + "/share/pkisuite";
    QDir().mkpath(home.filePath("allusers"));
    QFile::link(built + "/steps", home.filePath("allusers/steps"));
    QFile::link(built + "/locale", home.filePath("allusers/locale"));
    qputenv("VERDAN_ALLUSERS", home.filePath("allusers").toUtf8());
    trReloadCatalogs();
    setApplicationName("none");  // the macros follow the new shared folder
    registerPathMacros(nullptr);
    const QString config = QString::fromStdString(mainConfigPath());
    QDir().mkpath(QFileInfo(config).path());
    const QDir shipped(built + "/verdan/keywizard/xcfg");
    for (const QString& name : shipped.entryList(QDir::Files)) {
        const QString target = QFileInfo(config).path() + "/" +
                               (name == "keywizard.xcfg" ? QFileInfo(config).fileName() : name);
        QFile::remove(target);
        if (!QFile::copy(shipped.filePath(name), target)) {
            qWarning("cannot copy the configuration to %s", qPrintable(target));
            return false;
        }
    }
    return true;
}

// Closes every modal window that shows up unasked, so that a wrong turn fails instead of hanging,
// and keeps its title and texts in seen.
inline void closeUnexpectedWindows(QStringList& seen) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [&seen] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            QString text = modal->windowTitle();
            for (const QLabel* label : modal->findChildren<QLabel*>()) text += " " + label->text();
            for (const QTextBrowser* view : modal->findChildren<QTextBrowser*>())
                text += " " + view->toPlainText();
            seen << text;
            modal->close();
        }
    });
    timer->start(20);
}
