#include "framework/messagerules.h"

#include <algorithm>

#include "baselib/translation.h"

namespace {

constexpr int kButtonGap = 12;
constexpr int kRightInset = 2;
constexpr int kWidenStep = 21;
constexpr int kTextSlack = 4;

}  // namespace

const std::array<MsgButtonInfo, 12>& messageButtonTable() {
    static const std::array<MsgButtonInfo, 12> table{{
        {MsgButton::Yes, TR_NOOP("Да"), 6, 6},
        {MsgButton::No, TR_NOOP("Нет"), 7, 7},
        {MsgButton::Ok, TR_NOOP("Принять"), 1, 1},
        {MsgButton::Cancel, TR_NOOP("Отменить"), 2, 2},
        {MsgButton::Abort, TR_NOOP("Прекратить"), 3, 3},
        {MsgButton::Retry, TR_NOOP("Повторить"), 4, 4},
        {MsgButton::Ignore, TR_NOOP("Игнорировать"), 5, 5},
        {MsgButton::All, TR_NOOP("Все"), 12, 0},
        {MsgButton::NoToAll, TR_NOOP("Нет для всех"), 13, 0},
        {MsgButton::YesToAll, TR_NOOP("Да для всех"), 14, 0},
        {MsgButton::Help, TR_NOOP("Справка"), 0, 0},
        {MsgButton::Close, TR_NOOP("Закрыть"), 8, 8},
    }};
    return table;
}

const char* messageKindCaption(int kind) {
    switch (kind) {
        case mkWarning:
            return TR_NOOP("Предупреждение");
        case mkError:
            return TR_NOOP("Ошибка");
        case mkInformation:
            return TR_NOOP("Информация");
        default:
            return TR_NOOP("Подтверждение");
    }
}

int messageKindFromBoxFlags(unsigned flags) {
    switch (flags & 0xF0u) {
        case 0x20u:
            return mkConfirmation;
        case 0x30u:
            return mkWarning;
        case 0x40u:
            return mkInformation;
        default:
            return mkError;
    }
}

MsgButtons buttonsFromBoxFlags(unsigned flags) {
    using B = MsgButton;
    switch (flags & 0xFu) {
        case 1:
            return msgButton(B::Ok) | msgButton(B::Cancel);
        case 2:
            return msgButton(B::Abort) | msgButton(B::Retry) | msgButton(B::Ignore);
        case 3:
            return msgButton(B::Yes) | msgButton(B::No) | msgButton(B::Cancel);
        case 4:
            return msgButton(B::Yes) | msgButton(B::No);
        case 5:
            return msgButton(B::Retry) | msgButton(B::Cancel);
        case 6:
            return msgButton(B::Cancel) | msgButton(B::Retry) | msgButton(B::Ok);
        default:
            return msgButton(B::Ok);
    }
}

int boxResultForModal(int modalResult, MsgButtons buttons) {
    for (const auto& info : messageButtonTable()) {
        if ((buttons & msgButton(info.kind)) && info.modalResult == modalResult &&
            info.boxResult != 0) {
            return info.boxResult;
        }
    }
    return kBoxResultUnmatched;
}

bool isDefaultButton(MsgButton b) {
    return b == MsgButton::Yes || b == MsgButton::Ok;
}

bool answersEscape(MsgButton b, int buttonCount) {
    return buttonCount == 1 || b == MsgButton::Abort || b == MsgButton::Close;
}

TextExtent fitMessageClient(const MessageGeometry& geometry, const TextMeasure& measure) {
    int width = geometry.clientWidth;
    for (;;) {
        const int textWidth = width - geometry.fixedWidth;
        const TextExtent text = measure(textWidth);
        const int needed = geometry.fixedHeight + text.height + kTextSlack;
        if (text.width > textWidth) {
            width += text.width - textWidth + 2;
        }
        if (needed < width / 3 || width >= geometry.maxClientWidth) {
            return {std::min(width, geometry.maxClientWidth), needed};
        }
        width += kWidenStep;
    }
}

std::vector<int> layoutButtonsFromRight(const std::vector<int>& widths, int& panelWidth) {
    std::vector<int> lefts(widths.size());
    int needed = kRightInset + kButtonGap;
    for (int width : widths) {
        needed += width + kButtonGap;
    }
    panelWidth = std::max(panelWidth, needed);
    int right = panelWidth - kRightInset;
    for (std::size_t i = widths.size(); i-- > 0;) {
        lefts[i] = right - widths[i];
        right = lefts[i] - kButtonGap;
    }
    return lefts;
}
