#include "framework/messageview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "baselib/messages.h"
#include "framework/dialogowner.h"
#include "framework/messagesizing.h"
#include "framework/translate.h"

namespace {

constexpr int kInitialClientWidth = 400;
constexpr int kMinimumHeight = 132;
constexpr int kCancelModalResult = 2;

QStyle::StandardPixmap pictureOfKind(int kind) {
    switch (kind) {
        case mkWarning:
            return QStyle::SP_MessageBoxWarning;
        case mkError:
            return QStyle::SP_MessageBoxCritical;
        case mkInformation:
            return QStyle::SP_MessageBoxInformation;
        default:
            return QStyle::SP_MessageBoxQuestion;
    }
}

}  // namespace

TMessageViewForm::TMessageViewForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      pnl3_(new QWidget(this)),
      pnl2_(new QWidget(this)),
      picture_(new QLabel(pnl2_)),
      txt1_(new QLabel(this)),
      pnl1_(new QWidget(this)) {
    setWindowTitle(vdnTranslateStringW("Внимание!"));
    setObjectName(QStringLiteral("MessageViewForm"));
    picture_->setGeometry(kMsgPictureLeft, 0, kMsgPictureSize, kMsgPictureSize);
    picture_->hide();
    txt1_->setObjectName(QStringLiteral("txt1"));
    txt1_->setWordWrap(true);
    txt1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    txt1_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    txt1_->setTextFormat(Qt::PlainText);
    resize(kInitialClientWidth, kMinimumHeight);
}

void TMessageViewForm::prepare(const QString& text, int kind, MsgButtons buttons) {
    setWindowTitle(vdnTranslateStringW(messageKindCaption(kind)));
    picture_->setPixmap(
        style()->standardIcon(pictureOfKind(kind)).pixmap(kMsgPictureSize, kMsgPictureSize));
    picture_->show();
    shownPicture_ = kind;
    txt1_->setText(text);
    fitToText();
    addButtons(buttons);
    placeChildren();
}

void TMessageViewForm::fitToText() {
    const TextExtent size =
        fitTextClient(txt1_, txt1_->text(), width(), kMsgPicturePanelWidth + kMsgTextRightMargin,
                      kMsgButtonPanelHeight + kMsgTopStripHeight);
    resize(size.width, std::max(size.height, kMinimumHeight));
}

void TMessageViewForm::addButtons(MsgButtons set) {
    std::vector<int> widths;
    for (const MsgButtonInfo& info : messageButtonTable()) {
        if ((set & msgButton(info.kind)) == 0) {
            continue;
        }
        auto* button = new QPushButton(vdnTranslateStringW(info.caption), pnl1_);
        const int result = info.modalResult;
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        button->setAutoDefault(false);
        button->setDefault(isDefaultButton(info.kind));
        button->setProperty("buttonKind", static_cast<int>(info.kind));
        buttons_.append(button);
        widths.push_back(std::max(kMessageButtonWidth, button->sizeHint().width()));
    }
    for (int i = 0; i < buttons_.size(); ++i) {
        const auto kind = static_cast<MsgButton>(buttons_[i]->property("buttonKind").toInt());
        if (answersEscape(kind, static_cast<int>(buttons_.size()))) {
            escapeButton_ = buttons_[i];
        }
    }
    int panelWidth = width();
    const std::vector<int> lefts = layoutButtonsFromRight(widths, panelWidth);
    if (panelWidth > width()) {
        resize(panelWidth, height());
    }
    for (int i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setGeometry(lefts[static_cast<std::size_t>(i)], kMsgButtonTop,
                                 widths[static_cast<std::size_t>(i)], kMsgButtonHeight);
    }
}

void TMessageViewForm::placeChildren() {
    setFixedSize(size());
    const int middle = height() - kMsgTopStripHeight - kMsgButtonPanelHeight;
    pnl3_->setGeometry(0, 0, width(), kMsgTopStripHeight);
    pnl2_->setGeometry(0, kMsgTopStripHeight, kMsgPicturePanelWidth, middle);
    txt1_->setGeometry(kMsgPicturePanelWidth, kMsgTopStripHeight,
                       width() - kMsgPicturePanelWidth - kMsgTextRightMargin, middle);
    pnl1_->setGeometry(0, height() - kMsgButtonPanelHeight, width(), kMsgButtonPanelHeight);
}

void TMessageViewForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (escapeButton_ != nullptr) {
            escapeButton_->click();
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

void TMessageViewForm::closeEvent(QCloseEvent* event) {
    event->accept();
    done(kCancelModalResult);
}

namespace {

int showMessageForm(QWidget* owner, const QString& text, int kind, MsgButtons buttons,
                    const QString& caption) {
    TMessageViewForm form(owner);
    form.prepare(text, kind, buttons);
    if (!caption.isEmpty()) {
        form.setWindowTitle(caption);
    }
    centreOnOwner(&form, owner);
    return form.exec();
}

}  // namespace

int MessageView(const QString& text, int kind, MsgButtons buttons, int /*helpContext*/) {
    return showMessageForm(dialogOwner(), text, kind, buttons, QString());
}

int MessageViewBox(QWidget* owner, const QString& text, const QString& caption, unsigned flags) {
    const MsgButtons buttons = buttonsFromBoxFlags(flags);
    const int modal = showMessageForm(owner != nullptr ? owner : dialogOwner(), text,
                                      messageKindFromBoxFlags(flags), buttons, caption);
    return boxResultForModal(modal, buttons);
}

namespace {

void showLibraryMessage(const char* text, int isError, std::uintptr_t helpContext) {
    MessageView(QString::fromUtf8(text), isError != 0 ? mkError : mkInformation,
                msgButton(MsgButton::Ok), static_cast<int>(helpContext));
}

}  // namespace

void installMessageViewForLibraries() {
    qmrSetShowMessageFunc(&showLibraryMessage);
}
