// Renders each window and dialog of the framework and components into PNG files:
//   kw_screenshots <folder> [language number]
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <functional>

#include "baselib/translation.h"
#include "framework/messageview.h"
#include "framework/translate.h"

namespace {

void grabWindow(QWidget& window, const QDir& folder, const QString& name) {
    window.show();
    QApplication::processEvents();
    window.grab().save(folder.filePath(name + QStringLiteral(".png")));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (argc > 2) {
        setCurrentLanguageID(std::atoi(argv[2]));
    }
    QApplication::setStyle(QStringLiteral("Fusion"));

    TMessageViewForm message;
    message.prepare(vdnTranslateStringW("Внимание!"), mkConfirmation,
                    msgButton(MsgButton::Yes) | msgButton(MsgButton::No));
    grabWindow(message, folder, QStringLiteral("message"));
    return 0;
}
