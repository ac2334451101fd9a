#include "framework/translate.h"

std::wstring vdnTranslateStringW(const std::wstring& text) {
    const TCString narrow = tcs::fromWide(text);
    const TCTranslationEntry* entry = vdnFindTranslation(narrow.c_str());
    if (entry == nullptr) {
        return text;
    }
    return entry->assignWideText();
}

QString vdnTranslateStringW(const char* text) {
    return QString::fromUtf8(vdnTranslateString(text));
}

TCString vdnTranslateStringAS(const TCString& text) {
    return vdnTranslateString(text);
}

QString vdnTranslateStringUN(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const TCTranslationEntry* entry = vdnFindTranslation(utf8.constData());
    return entry == nullptr ? text : QString::fromStdWString(entry->assignWideText());
}
