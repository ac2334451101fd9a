// keywizard's own start-up (the program's main) with the first-page probe.
#include <QApplication>

#include "dialogs/wizarddialogs.h"
#include "entry.h"
#include "firstpage.h"
#include "pkiapi/devices.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    installFirstPageProbe(application);
    TCQtWizardDialogs dialogs;
    return runKeyWizard(application, dialogs, doneP11Lib);
}
