// The home of a window test: the settings the windows keep (form state, histories, options) go
// to a temporary folder of the test's own, and the texts stay the Russian originals.
#pragma once

#include <QTemporaryDir>

#include "baselib/translation.h"

class TestHome {
  public:
    // Points the settings at the folder; false when the folder could not be made.
    [[nodiscard]] bool enter() {
        if (!dir_.isValid()) {
            return false;
        }
        qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
        setCurrentLanguageID(kLangRussian);
        return true;
    }

    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

  private:
    QTemporaryDir dir_;
};
