#include "components/eventkinds.h"

#include "framework/tcolor.h"

TEventKind eventKindOf(TResult code) {
    if (code == 0) {
        return TEventKind::Message;
    }
    return (code & 0xC0000000u) == 0xC0000000u ? TEventKind::Error : TEventKind::Event;
}

QString eventCodeText(TResult code) {
    return code == 0 ? QStringLiteral("-")
                     : QStringLiteral("%1").arg(code, 8, 16, QLatin1Char('0')).toUpper();
}

unsigned eventRowColour(TEventKind kind, bool colorItems) {
    switch (kind) {
        case TEventKind::Error:
            return colorItems ? kClRed : kClMaroon;
        case TEventKind::Event:
            return kClNavy;
        default:
            return kClBlack;
    }
}
