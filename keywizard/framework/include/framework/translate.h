// Wide-text translation for the windows: every text a user sees is written in Russian and
// passes through one of these before it is shown.
#pragma once

#include <QString>
#include <string>

#include "baselib/translation.h"
#include "baselib/types.h"

// The translation of the text in the current language, or the text itself when there is none.
std::wstring vdnTranslateStringW(const std::wstring& text);
// For the window code: a UTF-8 Russian text (a literal) in, the class library's text out.
QString vdnTranslateStringW(const char* text);
TCString vdnTranslateStringAS(const TCString& text);
QString vdnTranslateStringUN(const QString& text);
