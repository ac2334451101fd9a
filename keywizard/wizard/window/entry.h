// The program's run after the application object exists (and the command line was applied):
// style, language, the main window, its start-up, the message loop and the shutdown of the
// key-device layer.
#pragma once

class QApplication;
class TCWizardDialogs;

// 0 after a normal run or a shown exception; -1 when the start-up failed (shutdown then is not
// called). shutdown: the key-device layer's end (doneP11Lib).
int runKeyWizard(QApplication& application, TCWizardDialogs& dialogs, void (*shutdown)());
