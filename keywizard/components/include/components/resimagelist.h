// Images cut from one bitmap strip of the program's resources.
#pragma once

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>

// Square images (the strip's height) cut from the strip; the bottom-left pixel's colour is the
// transparent one.
QList<QPixmap> cutImageStrip(const QImage& strip);

class TResImageList {
  public:
    // "BMP_" and the design-time file's name without its extension.
    static QString defaultResourceName(const QString& bitmapFileName);

    QString ResourceName;
    QString BitmapFileName;

    // From the resource ":/<ResourceName>" (a .bmp or .png); a missing one leaves the list empty.
    void load();
    const QList<QPixmap>& images() const { return images_; }

  private:
    QList<QPixmap> images_;
};
