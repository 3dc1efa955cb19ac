#include "TahomaFont.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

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
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (registered.isEmpty() && !families.isEmpty())
            registered = families.first();
    }
    return registered.isEmpty() ? family : registered;
}
