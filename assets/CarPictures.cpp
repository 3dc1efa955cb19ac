#include "CarPictures.h"

#include "CarDrawing.h"

#include <QStringList>

QString carPicturePath(const QString& pairName, bool hover, qreal devicePixelRatio)
{
    static const QStringList pairs{QStringLiteral("red"), QStringLiteral("yellow"), QStringLiteral("green"),
                                   QStringLiteral("Grey")};
    if (!pairs.contains(pairName))
        return {};
    return QStringLiteral(":/cars/%1%2%3.png")
        .arg(pairName, hover ? QStringLiteral("P") : QString(),
             devicePixelRatio > 1.0 ? QStringLiteral("@2x") : QString());
}

QPixmap loadCarPicture(const QString& pairName, bool hover, qreal devicePixelRatio)
{
    const QString path = carPicturePath(pairName, hover, devicePixelRatio);
    if (path.isEmpty())
        return {};
    QPixmap picture(path);
    // Set it ourselves rather than rely on the reader's "@2x" file name detection.
    picture.setDevicePixelRatio(devicePixelRatio > 1.0 ? 2.0 : 1.0);
    return picture;
}

QPixmap drawCarPicture(const QString& pairName, bool hover, qreal logicalPixels, qreal devicePixelRatio)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const int pixels = qRound(logicalPixels * ratio);
    if (pixels < 1)
        return {};
    for (const CarPair& pair : carPairs()) {
        if (pairName == QLatin1String(pair.name)) {
            QPixmap picture = QPixmap::fromImage(drawCar(pixels, hover ? pair.hover : pair.rest, pair.mark));
            picture.setDevicePixelRatio(ratio);
            return picture;
        }
    }
    return {};
}

QIcon applicationIcon()
{
    QIcon icon;
    for (int pixels : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icon/icon-%1.png").arg(pixels), QSize(pixels, pixels));
    return icon;
}
