// The borderless waiting window shown while a device works: an animated picture, a text and an
// optional progress bar.
#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;

// Flags of setProgress.
constexpr unsigned kProgressShowText = 0x1;
// The flags are separate bits and combine in one call: 0x2 | 0x4 = 0x6 asks for a new position and
// a new maximum together.
constexpr unsigned kProgressSetPosition = 0x2;
constexpr unsigned kProgressSetMaximum = 0x4;
constexpr unsigned kProgressPushText = 0x10;
constexpr unsigned kProgressPopText = 0x20;
constexpr unsigned kProgressHideBar = 0x40;

class TCAnimatedPicture : public QWidget {
    Q_OBJECT
  public:
    explicit TCAnimatedPicture(QWidget* parent = nullptr);
    // The about window switches this on and off in step with the picture's visibility.
    void setAnimated(bool on);
    bool isAnimated() const;
    // The size offered to a layout when nothing else fixes it; the about window overrides it with
    // a fixed 48 x 48.
    QSize sizeHint() const override { return {32, 32}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QTimer* timer_;
    int angle_ = 0;
};

// A plain widget and not a dialog: it has no exec() and no modal result, so whoever shows it also
// has to hide it.
class TCProgressForm : public QWidget {
    Q_OBJECT
  public:
    explicit TCProgressForm(QWidget* owner = nullptr);

    void showText(const QString& text);
    bool setProgress(const QString& text, int position, unsigned flags, int maximum);

    QLabel* textLabel() const { return CAnimText_; }
    QProgressBar* progressBar() const { return ProgressBar1_; }
    TCAnimatedPicture* picture() const { return img1_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void layoutForText(const QString& text);

    TCAnimatedPicture* img1_;
    QLabel* CAnimText_;
    QProgressBar* ProgressBar1_;
    QStringList savedTexts_;
};
