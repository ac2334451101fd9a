#include "components/resimagelist.h"

#include <QBitmap>
#include <QFileInfo>

QList<QPixmap> cutImageStrip(const QImage& strip) {
    QList<QPixmap> images;
    const int side = strip.height();
    if (side <= 0) {
        return images;
    }
    const QColor transparent = strip.pixelColor(0, side - 1);
    for (int left = 0; left + side <= strip.width(); left += side) {
        QPixmap image = QPixmap::fromImage(strip.copy(left, 0, side, side));
        image.setMask(image.createMaskFromColor(transparent, Qt::MaskInColor));
        images.append(image);
    }
    return images;
}

QString TResImageList::defaultResourceName(const QString& bitmapFileName) {
    return QStringLiteral("BMP_") + QFileInfo(bitmapFileName).completeBaseName();
}

void TResImageList::load() {
    images_.clear();
    const QString name =
        ResourceName.isEmpty() ? defaultResourceName(BitmapFileName) : ResourceName;
    for (const char* suffix : {"", ".bmp", ".png"}) {
        const QImage strip(QStringLiteral(":/") + name + QString::fromLatin1(suffix));
        if (!strip.isNull()) {
            images_ = cutImageStrip(strip);
            return;
        }
    }
}
