// Text in the windows-1251 code page, for the files whose header names it.
#pragma once

#include <QByteArray>
#include <QString>

// Characters outside the code page become numeric character references ("&#8470;").
QByteArray toCp1251Html(const QString& text);
