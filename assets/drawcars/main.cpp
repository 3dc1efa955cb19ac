// draw-cars: draws the slot pictures and the application icon.
//
//   draw-cars DIR    writes DIR/cars/*.png and DIR/icon/*.png
//
// The pictures are committed under assets/; run `draw-cars assets` from the source root
// (or build the update-car-pictures target) after changing a drawing.

#include "CarDrawing.h"

#include <QDir>
#include <QImage>
#include <QString>
#include <array>
#include <cstdio>

namespace {

// The rest picture is 48 pixels and the hover picture 32; each also has an @2x twin.
constexpr int RestPixels = 48;
constexpr int HoverPixels = 32;

constexpr std::array<int, 6> iconPixels{16, 32, 48, 64, 128, 256};

bool save(const QImage& image, const QDir& dir, const QString& fileName)
{
    const QString path = dir.filePath(fileName);
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "draw-cars: cannot write %s\n", qPrintable(QDir::toNativeSeparators(path)));
        return false;
    }
    return true;
}

bool writeCars(const QDir& dir)
{
    for (const CarPair& pair : carPairs()) {
        const QString name = QString::fromLatin1(pair.name);
        for (int scale : {1, 2}) {
            const QString suffix = scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale);
            if (!save(drawCar(RestPixels * scale, pair.rest, pair.mark), dir, name + suffix + ".png") ||
                !save(drawCar(HoverPixels * scale, pair.hover, pair.mark), dir, name + "P" + suffix + ".png"))
                return false;
        }
    }
    return true;
}

bool writeIcons(const QDir& dir)
{
    for (int pixels : iconPixels) {
        if (!save(drawIcon(pixels), dir, QStringLiteral("icon-%1.png").arg(pixels)))
            return false;
    }
    return true;
}

bool makeDir(const QDir& parent, const QString& name, QDir& made)
{
    if (!parent.mkpath(name)) {
        std::fprintf(stderr, "draw-cars: cannot create %s\n",
                     qPrintable(QDir::toNativeSeparators(parent.filePath(name))));
        return false;
    }
    made = QDir(parent.filePath(name));
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw-cars DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir cars;
    QDir icon;
    if (!makeDir(out, QStringLiteral("cars"), cars) || !makeDir(out, QStringLiteral("icon"), icon))
        return 1;
    return writeCars(cars) && writeIcons(icon) ? 0 : 1;
}
