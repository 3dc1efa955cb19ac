#include "FieldText.h"

#include <algorithm>

namespace {

bool isLineOrControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// LRE, RLE, PDF, LRO, RLO; LRI, RLI, FSI, PDI.
bool isDirectionControl(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString FieldText::shown(const QString& stored)
{
    // Most texts hold none of these: they are handed on as they are, without a copy.
    const auto needsChange = [](QChar c) {
        return isLineOrControl(c.unicode()) || isDirectionControl(c.unicode());
    };
    if (std::none_of(stored.cbegin(), stored.cend(), needsChange))
        return stored;

    QString line;
    line.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const char16_t c = stored.at(i).unicode();
        if (isDirectionControl(c))
            continue;
        if (!isLineOrControl(c)) {
            line.append(QChar(c));
            continue;
        }
        if (c == u'\r' && i + 1 < stored.size() && stored.at(i + 1) == u'\n')
            ++i;
        line.append(QLatin1Char(' '));
    }
    return line;
}
