// Password fields: their text as UTF-8 and wiping them.
#pragma once

#include "baselib/types.h"

class QLineEdit;
class QString;

// The field's text as UTF-8 (the caller wipes it with wipeString).
TCString secretText(const QLineEdit* field);
// Overwrites the QString's characters in place, then empties it.
void wipeQString(QString& text);
// Clears the field and the undo history that kept its text.
void wipeField(QLineEdit* field);
