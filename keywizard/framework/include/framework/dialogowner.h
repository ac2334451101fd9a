// The window a dialog of the framework belongs to: the active window, else the main window.
#pragma once

#include <QWidget>

QWidget* dialogOwner();
// Centres a dialog on its owner (or the screen when it has none).
void centreOnOwner(QWidget* dialog, QWidget* owner);
