// The program's visual style, chosen by name (a Fusion palette per name), and the matching
// background colour of every HTML viewer.
#pragma once

#include <QString>

class QWidget;

constexpr unsigned kDefaultHtmlBackground = 16580607;

// The TColor of HTML viewer backgrounds for a style name; 0 for a name outside the table.
unsigned styleBackgroundFor(const QString& styleName);
// The colour kept for the process (0 until a style is set).
unsigned styleBackground();
// The registry name of the style value: "Software\Verdan\<program>.GUIStyle".
QString guiStyleValueName();

// Reads "GUIStyle" (the default when missing) and applies it.
void applyGuiStyle(const QString& defaultName);
void setGuiStyle(const QString& name, bool save);
// Gives an HTML viewer the style's background; whether the control is one.
bool applyStyleBackground(QWidget* control);
// The style names with a palette of their own.
QStringList knownGuiStyles();
