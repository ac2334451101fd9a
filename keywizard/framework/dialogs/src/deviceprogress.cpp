#include "dialogs/deviceprogress.h"

#include <QPointer>
#include <mutex>

#include "framework/dialogowner.h"
#include "framework/progressform.h"

namespace {

std::mutex progressLock;
QPointer<TCProgressForm> progressWindow;

}  // namespace

void showDeviceProgress(const TCString& text) {
    std::lock_guard lock(progressLock);
    if (progressWindow.isNull()) {
        progressWindow = new TCProgressForm(dialogOwner());
    }
    progressWindow->showText(QStringLiteral("\n") + QString::fromUtf8(text));
    progressWindow->show();
}

void endDeviceProgress() {
    std::lock_guard lock(progressLock);
    delete progressWindow.data();
    progressWindow.clear();
}
