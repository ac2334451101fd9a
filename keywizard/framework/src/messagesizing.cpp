#include "framework/messagesizing.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QWidget>

namespace {

constexpr int kScreenMargin = 40;
constexpr int kWidthWithoutScreen = 1200;
constexpr int kUnboundedHeight = 1 << 20;

}  // namespace

TextExtent fitTextClient(const QWidget* textControl, const QString& text, int clientWidth,
                         int fixedWidth, int fixedHeight) {
    const QFontMetrics metrics(textControl->font());
    const QScreen* screen = QApplication::primaryScreen();
    const int maxWidth = screen != nullptr ? screen->availableGeometry().width() - kScreenMargin
                                           : kWidthWithoutScreen;
    const MessageGeometry geometry{clientWidth, fixedWidth, fixedHeight, maxWidth};
    return fitMessageClient(geometry, [&](int wrapWidth) {
        const QRect box =
            metrics.boundingRect(QRect(0, 0, wrapWidth, kUnboundedHeight), Qt::TextWordWrap, text);
        return TextExtent{box.width(), box.height()};
    });
}
