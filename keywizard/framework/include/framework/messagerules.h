// What the message window shows and answers, without widgets: kinds, the button table, the
// message-box flag mapping, the sizing rule and the button layout.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// Argument of MessageView.
enum MessageKind : int { mkWarning = 0, mkError = 1, mkInformation = 2, mkConfirmation = 3 };

// Button kinds in table order; a set of them is a bit mask (1 << kind).
enum class MsgButton : int {
    Yes,
    No,
    Ok,
    Cancel,
    Abort,
    Retry,
    Ignore,
    All,
    NoToAll,
    YesToAll,
    Help,
    Close,
};
using MsgButtons = std::uint32_t;
constexpr MsgButtons msgButton(MsgButton b) {
    return 1u << static_cast<int>(b);
}

// Modal results the platform returns when no button chose one.
constexpr int kModalNone = 0;
// Message-box result when the chosen button has no box result of its own.
constexpr int kBoxResultUnmatched = 8;

struct MsgButtonInfo {
    MsgButton kind;
    const char* caption;  // Russian, translated when shown
    int modalResult;
    int boxResult;
};
constexpr int kMessageButtonWidth = 75;

const std::array<MsgButtonInfo, 12>& messageButtonTable();
// The Russian caption of a kind ("Предупреждение", ...), untranslated.
const char* messageKindCaption(int kind);

// The kind and buttons that MessageViewBox takes from message-box flags.
int messageKindFromBoxFlags(unsigned flags);
MsgButtons buttonsFromBoxFlags(unsigned flags);
// The box result of the button whose modal result came back, or kBoxResultUnmatched.
int boxResultForModal(int modalResult, MsgButtons buttons);

// Which buttons of a set answer Enter (default) and Esc.
bool isDefaultButton(MsgButton b);
bool answersEscape(MsgButton b, int buttonCount);

struct TextExtent {
    int width = 0;
    int height = 0;
};
// Measures the text word-wrapped at the given width.
using TextMeasure = std::function<TextExtent(int wrapWidth)>;

struct MessageGeometry {
    int clientWidth = 0;  // whole window
    int fixedWidth = 0;   // client width not available to the text
    int fixedHeight = 0;  // bottom panel + top strip (+ a shown note)
    int maxClientWidth = 0;
};
// The client size after the sizing rule: the window widens (by the overflow, then 21 pixels a
// step) until the needed height is below a third of its width. It never grows past
// maxClientWidth; there it takes the needed height as it stands.
TextExtent fitMessageClient(const MessageGeometry& geometry, const TextMeasure& measure);

// Left edges of buttons of the given widths laid out from the right edge of a panel; widens
// panelWidth first when they do not fit. Index 0 is the leftmost, the first of the table order.
std::vector<int> layoutButtonsFromRight(const std::vector<int>& widths, int& panelWidth);
