#include "framework/progressform.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>

#include "framework/dialogowner.h"

namespace {

constexpr int kMinWidth = 402;
constexpr int kMinHeight = 73;
constexpr int kLabelTop = 16;
constexpr int kLabelLeft = 60;
constexpr int kBarHeight = 14;
constexpr int kFrameStepMs = 80;

}  // namespace

TCAnimatedPicture::TCAnimatedPicture(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
    timer_->setInterval(kFrameStepMs);
    connect(timer_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 30) % 360;
        update();
    });
}

void TCAnimatedPicture::setAnimated(bool on) {
    if (on) {
        timer_->start();
    } else {
        timer_->stop();
    }
}

bool TCAnimatedPicture::isAnimated() const {
    return timer_->isActive();
}

void TCAnimatedPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
    QPen track(palette().color(QPalette::Mid), 4);
    painter.setPen(track);
    painter.drawEllipse(box);
    QPen arc(palette().color(QPalette::Highlight), 4, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(arc);
    painter.drawArc(box, -angle_ * 16, 100 * 16);
}

TCProgressForm::TCProgressForm(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint),
      img1_(new TCAnimatedPicture(this)),
      CAnimText_(new QLabel(this)),
      ProgressBar1_(new QProgressBar(this)) {
    setObjectName(QStringLiteral("CProgressForm"));
    setAutoFillBackground(true);
    setMinimumSize(kMinWidth, kMinHeight);
    CAnimText_->setObjectName(QStringLiteral("CAnimText"));
    CAnimText_->setAlignment(Qt::AlignCenter);
    CAnimText_->setWordWrap(true);
    ProgressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1_->setTextVisible(false);
    ProgressBar1_->hide();
    resize(kMinWidth, kMinHeight);
    layoutForText(QString());
}

void TCProgressForm::layoutForText(const QString& text) {
    const int labelWidth = width() - kLabelLeft - 12;
    const QFontMetrics metrics(CAnimText_->font());
    const int textHeight =
        metrics.boundingRect(QRect(0, 0, labelWidth, 1 << 20), Qt::TextWordWrap, text).height();
    int panelHeight = std::max(kMinHeight, 2 * kLabelTop + textHeight + 2);
    if (ProgressBar1_->isVisibleTo(this)) {
        panelHeight += kBarHeight + 4;
    }
    resize(width(), panelHeight);
    CAnimText_->setGeometry(kLabelLeft, kLabelTop, labelWidth, textHeight + 2);
    img1_->setGeometry(16, (std::min(panelHeight, kMinHeight + 20) - 32) / 2, 32, 32);
    ProgressBar1_->setGeometry(8, panelHeight - kBarHeight - 6, width() - 16, kBarHeight);
}

void TCProgressForm::showText(const QString& text) {
    if (!isVisible()) {
        show();
        centreOnOwner(this, parentWidget() != nullptr ? parentWidget() : dialogOwner());
    }
    layoutForText(text);
    CAnimText_->setText(text);
    repaint();
}

bool TCProgressForm::setProgress(const QString& text, int position, unsigned flags, int maximum) {
    if (flags == 0) {
        hide();
        return true;
    }
    if (!isVisible()) {
        show();
    }
    if (flags & kProgressPushText) {
        savedTexts_.append(CAnimText_->text());
    }
    if (flags & kProgressShowText) {
        showText(text);
    } else if ((flags & kProgressPopText) && !savedTexts_.isEmpty()) {
        showText(savedTexts_.takeFirst());
    }
    if (flags & kProgressHideBar) {
        ProgressBar1_->hide();
        layoutForText(CAnimText_->text());
    } else if (flags & (kProgressSetPosition | kProgressSetMaximum)) {
        if (!ProgressBar1_->isVisibleTo(this)) {
            ProgressBar1_->show();
            layoutForText(CAnimText_->text());
        }
        if (flags & kProgressSetMaximum) {
            ProgressBar1_->setMaximum(maximum);
        }
        if (flags & kProgressSetPosition) {
            ProgressBar1_->setValue(position);
        }
        QApplication::processEvents();
    }
    return true;
}

void TCProgressForm::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // A borderless window still shows its edge.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TCProgressForm::showEvent(QShowEvent* event) {
    img1_->setAnimated(true);
    QWidget::showEvent(event);
}

void TCProgressForm::hideEvent(QHideEvent* event) {
    img1_->setAnimated(false);
    QWidget::hideEvent(event);
}

void TCProgressForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            show();
        } else if (QApplication::activeWindow() != nullptr) {
            hide();
        }
    }
    QWidget::changeEvent(event);
}
