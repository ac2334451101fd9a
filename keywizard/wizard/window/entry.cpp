#include "entry.h"

#include <QApplication>
#include <exception>

#include "chkmain.h"
#include "framework/guistyle.h"
#include "framework/messageview.h"
#include "framework/qttranslations.h"
#include "framework/translate.h"
#include "wizard/startup.h"

namespace {

int runWindow(QApplication& application, TCWizardDialogs& dialogs, void (*shutdown)()) {
    applyGuiStyle(QStringLiteral("Light Sky Blue"));
    settleLanguage();
    loadQtTranslations(getCurrentLanguageID());
    TCHKForm form(dialogs);
    if (!form.startUp())
        return -1;
    form.show();
    application.exec();
    shutdown();
    return 0;
}

}  // namespace

int runKeyWizard(QApplication& application, TCWizardDialogs& dialogs, void (*shutdown)()) {
    try {
        return runWindow(application, dialogs, shutdown);
    } catch (const std::exception& error) {
        MessageView(QString::fromUtf8(error.what()), mkError, msgButton(MsgButton::Ok));
    }
    shutdown();
    return 0;
}
