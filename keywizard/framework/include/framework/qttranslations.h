// Qt's own texts (file and print dialogs, standard buttons, "replace?" questions) in the
// program's language.
#pragma once

// Loads Qt's catalog for the language in place of the one loaded before; English needs none.
// False when the language has a catalog that could not be found.
bool loadQtTranslations(int languageId);
