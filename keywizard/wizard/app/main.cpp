#include <QApplication>

#include "dialogs/wizarddialogs.h"
#include "entry.h"
#include "pkiapi/devices.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    TCQtWizardDialogs dialogs;
    return runKeyWizard(application, dialogs, doneP11Lib);
}
