/*
 * Registers a Tahoma from known font files when the font database has none, and takes from a
 * font's outlines and tables the overstrike for its bold and its line ascent. The measuring
 * functions keep no state and read the face Qt resolves for the QFont, so a family has to be
 * registered before it is measured.
 */
#include "TahomaFont.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainterPath>
#include <QRawFont>
#include <QStringList>
#include <algorithm>
#include <cmath>

QString ensureTahoma()
{
    const QString family = QStringLiteral("Tahoma");
    if (QFontDatabase::hasFamily(family))
        return family;

    // Installed by the fonts-wine package outside fontconfig's search path.
    const QStringList files{QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"),
                            QStringLiteral("/usr/share/wine/fonts/tahomabd.ttf")};
    QString registered;
    for (const QString& file : files) {
        if (!QFile::exists(file))
            continue;
        const int id = QFontDatabase::addApplicationFont(file);
        // A file that fails to load gives id -1 and an empty list, so it never supplies the name.
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (registered.isEmpty() && !families.isEmpty())
            registered = families.first();
    }
    return registered.isEmpty() ? family : registered;
}

namespace {

// The width of the stem of "l", a plain upright stroke in Tahoma, in pixels; 0 when unknown.
qreal stemWidth(const QFont& font)
{
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return 0;
    const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("l"));
    // Glyph 0 is the font's missing-glyph box, whose width says nothing about a stem.
    if (glyphs.size() != 1 || glyphs.first() == 0)
        return 0;
    return raw.pathForGlyph(glyphs.first()).boundingRect().width();
}

} // namespace

qreal boldOverstrikeF(const QFont& font)
{
    if (!font.bold())
        return 0;
    QFont regular = font;
    regular.setBold(false);
    // With a regular stem of 1.2 px, a bold stem of 1.3 stays under the 1.5 limit and gives 1.2;
    // one of 2.0 gives 0.
    const qreal regularStem = stemWidth(regular);
    // A bold face of its own draws its stems a good deal wider than the regular face.
    if (regularStem <= 0 || stemWidth(font) > 1.25 * regularStem)
        return 0;
    return regularStem;
}

int boldOverstrike(const QFont& font)
{
    const qreal stem = boldOverstrikeF(font);
    // A stem of 0.4 px would round to 0, hence the minimum of 1.
    return stem > 0 ? std::max(1, int(std::lround(stem))) : 0;
}

int windowsAscent(const QFont& font)
{
    int ascent = QFontMetrics(font).ascent();
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray os2 = raw.isValid() ? raw.fontTable("OS/2") : QByteArray();
    constexpr int winAscentOffset = 74;
    if (os2.size() >= winAscentOffset + 2 && raw.unitsPerEm() > 0) {
        // Big-endian; uchar keeps bytes from 0x80 up from turning negative. Bytes 08 80 are 2176
        // units: 17 px at 16 px and 2048 units per em.
        const int units = (uchar(os2[winAscentOffset]) << 8) | uchar(os2[winAscentOffset + 1]);
        ascent = std::max(ascent, int(std::lround(units * raw.pixelSize() / raw.unitsPerEm())));
    }
    return ascent;
}
