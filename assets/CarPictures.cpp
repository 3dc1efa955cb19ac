#include "CarPictures.h"

#include "CarDrawing.h"

#include <QImageReader>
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

namespace {

// Read as PNG and nothing else: left to find the format itself, the reader loads every
// image plugin (GIF, ICO, JPEG and the libraries behind them) to ask each whether it can.
QPixmap loadPng(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QIcon iconOfSizes(std::initializer_list<int> sides)
{
    QIcon icon;
    for (const int pixels : sides)
        icon.addPixmap(loadPng(QStringLiteral(":/icon/icon-%1.png").arg(pixels)));
    return icon;
}

} // namespace

QPixmap loadCarPicture(const QString& pairName, bool hover, qreal devicePixelRatio)
{
    const QString path = carPicturePath(pairName, hover, devicePixelRatio);
    if (path.isEmpty())
        return {};
    QPixmap picture = loadPng(path);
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
    return iconOfSizes({16, 32, 48, 64, 128, 256});
}

QIcon applicationWindowIcon()
{
    return iconOfSizes({16, 32, 48, 64});
}
