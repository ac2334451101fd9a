// The window a dialog of the framework belongs to: the active window, else the main window.
#pragma once

#include <QWidget>

QWidget* dialogOwner();
// Centres a dialog on its owner (or the screen when it has none): a dialog without a parent gets
// the owner as its parent, so Qt places it.
void centreOnOwner(QWidget* dialog, QWidget* owner);
// The title of the program's main window, else the application's name.
QString programTitle();
