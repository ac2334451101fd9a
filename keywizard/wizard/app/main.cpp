/*
 * Parses the command line first, answers help, version and wrong options with exit codes 0, 0 and
 * 2, and only otherwise creates the Qt application and hands control to the wizard.
 */
#include <QApplication>
#include <cstdio>

#include <pki_version.h>

#include "dialogs/wizarddialogs.h"
#include "entry.h"
#include "pkiapi/devices.h"
#include "wizard/startup.h"

int main(int argc, char** argv) {
    // Answered before the application object exists: --help and --version need no display.
    const TWizardCommandLine commandLine = parseCommandLine({argv, argv + argc});
    switch (commandLine.command) {
        case TWizardCommand::Help:
            std::fputs(wizardUsage().c_str(), stdout);
            return 0;
        case TWizardCommand::Version:
            pkiPrintVersion("keywizard");
            return 0;
        case TWizardCommand::Wrong:
            std::fputs(wrongOptionText(commandLine.wrongArgument).c_str(), stderr);
            return 2;
        case TWizardCommand::Run:
            break;
    }
    QApplication application(argc, argv);
    // Declared after the application, so it is destroyed before it.
    TCQtWizardDialogs dialogs;
    return runKeyWizard(application, dialogs, doneP11Lib);
}
