// The screenshot tools' common part: windows rendered into "<name>_<language>.png" in one folder.
#pragma once

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QWidget>
#include <cstdlib>

#include "baselib/translation.h"

class TCScreenshots {
  public:
    // The folder and the language number of the tool's command line; the language becomes the
    // one the texts are shown in.
    TCScreenshots(const char* folder, const char* language)
        : folder_(QString::fromLocal8Bit(folder)),
          suffix_(QStringLiteral("_%1").arg(std::atoi(language))) {
        setCurrentLanguageID(std::atoi(language));
    }

    // The window alone.
    void take(QWidget& window, const QString& name) {
        window.show();
        QApplication::processEvents();
        window.grab().save(fileOf(name));
    }

    // The window with its pop-up, as the screen shows them.
    void takeScreen(QWidget& window, const QWidget& popup, const QString& name) {
        QApplication::processEvents();
        const QRect area =
            window.frameGeometry().united(QRect(popup.mapToGlobal(QPoint(0, 0)), popup.size()));
        QGuiApplication::primaryScreen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .save(fileOf(name));
    }

  private:
    QString fileOf(const QString& name) const {
        return folder_.filePath(name + suffix_ + QStringLiteral(".png"));
    }

    QDir folder_;
    QString suffix_;
};
