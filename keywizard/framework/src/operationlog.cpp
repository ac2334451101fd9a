#include "framework/operationlog.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>

#include "framework/dialogowner.h"
#include "framework/loggrabber.h"
#include "framework/messagerules.h"
#include "framework/messagesizing.h"
#include "framework/tcolor.h"
#include "framework/translate.h"

namespace {

constexpr unsigned kLinesBackground = 16777212;
constexpr int kInitialClientWidth = 450;
constexpr int kMinimumHeight = 145;
constexpr int kEditFrame = 12;  // frame and document margins of the rich edit
constexpr int kYesResult = 6;
constexpr int kCancelResult = 2;

}  // namespace

TLogGrabViewForm::TLogGrabViewForm(QWidget* owner)
    : QDialog(owner),
      picture_(new QLabel(this)),
      re1_(new QTextEdit(this)),
      lbl2_(new QLabel(this)),
      btn1_(new QPushButton(vdnTranslateStringW("Да"), this)),
      btn2_(new QPushButton(vdnTranslateStringW("Нет"), this)) {
    setObjectName(QStringLiteral("LogGrabViewForm"));
    setWindowTitle(vdnTranslateStringW("Результат операции"));
    re1_->setObjectName(QStringLiteral("re1"));
    re1_->setReadOnly(true);
    re1_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    re1_->setLineWrapMode(QTextEdit::WidgetWidth);
    QPalette palette = re1_->palette();
    palette.setColor(QPalette::Base, fromTColor(kLinesBackground));
    re1_->setPalette(palette);
    lbl2_->setWordWrap(true);
    lbl2_->hide();
    btn1_->setDefault(true);
    btn2_->setAutoDefault(false);
    connect(btn1_, &QPushButton::clicked, this, [this] { done(kYesResult); });
    connect(btn2_, &QPushButton::clicked, this, [this] { done(kCancelResult); });
    resize(kInitialClientWidth, kMinimumHeight);
}

void TLogGrabViewForm::prepare(const TCStringList& lines, unsigned flags, const QString& caption,
                               const QString& note) {
    for (std::size_t i = 0; i < lines.count(); ++i) {
        const QString line = QString::fromUtf8(lines.at(i));
        re1_->setTextColor(fromTColor(operationLineColour(lines.objectAt(i), line)));
        re1_->append(line);
        text_ += line + QLatin1Char('\n');
    }
    shownPicture_ = operationLogPicture(flags, lines);
    static constexpr QStyle::StandardPixmap pictures[] = {QStyle::SP_MessageBoxQuestion,
                                                          QStyle::SP_MessageBoxInformation,
                                                          QStyle::SP_MessageBoxCritical};
    picture_->setPixmap(style()
                            ->standardIcon(pictures[shownPicture_ - 1])
                            .pixmap(kMsgPictureSize, kMsgPictureSize));
    if (!(flags & kOpLogYesNo)) {
        btn1_->hide();
        btn2_->setText(vdnTranslateStringW("Ok"));
        btn2_->setDefault(true);
    }
    if (!caption.isEmpty()) {
        setWindowTitle(caption);
    }
    if (!note.isEmpty()) {
        lbl2_->setText(note);
        lbl2_->show();
    }
    fitToText();
    placeChildren();
}

void TLogGrabViewForm::reject() {
    done(kCancelResult);
}

void TLogGrabViewForm::fitToText() {
    int fixedHeight = kMsgTopStripHeight + kMsgButtonPanelHeight + kEditFrame;
    const int fixedWidth = kMsgPicturePanelWidth + kMsgTextRightMargin + kEditFrame;
    if (lbl2_->isVisibleTo(this)) {
        fixedHeight += lbl2_->heightForWidth(width() - fixedWidth) + 6;
    }
    const TextExtent size = fitTextClient(re1_, text_.trimmed(), width(), fixedWidth, fixedHeight);
    resize(size.width, std::max(size.height, kMinimumHeight));
}

void TLogGrabViewForm::placeChildren() {
    setFixedSize(size());
    const int textLeft = kMsgPicturePanelWidth;
    const int textWidth = width() - textLeft - kMsgTextRightMargin;
    int bottom = height() - kMsgButtonPanelHeight;
    if (lbl2_->isVisibleTo(this)) {
        const int noteHeight = lbl2_->heightForWidth(textWidth);
        bottom -= noteHeight + 6;
        lbl2_->setGeometry(textLeft, bottom + 3, textWidth, noteHeight);
    }
    picture_->setGeometry(kMsgPictureLeft, kMsgTopStripHeight, kMsgPictureSize, kMsgPictureSize);
    re1_->setGeometry(textLeft, kMsgTopStripHeight, textWidth, bottom - kMsgTopStripHeight);
    int panelWidth = width();
    std::vector<int> widths;
    QList<QPushButton*> shown;
    for (QPushButton* button : {btn1_, btn2_}) {
        if (button->isVisibleTo(this)) {
            shown.append(button);
            widths.push_back(std::max(kMessageButtonWidth, button->sizeHint().width()));
        }
    }
    const std::vector<int> lefts = layoutButtonsFromRight(widths, panelWidth);
    for (int i = 0; i < shown.size(); ++i) {
        shown[i]->setGeometry(lefts[static_cast<std::size_t>(i)],
                              height() - kMsgButtonPanelHeight + kMsgButtonTop,
                              widths[static_cast<std::size_t>(i)], kMsgButtonHeight);
    }
}

int showOperationLog(const TCLogGrabber& grabber, unsigned flags, const QString& caption,
                     const QString& note) {
    QWidget* owner = dialogOwner();
    TLogGrabViewForm form(owner);
    form.prepare(grabber.lines(), flags, caption, note);
    centreOnOwner(&form, owner);
    return form.exec();
}
