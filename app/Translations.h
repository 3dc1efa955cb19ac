#pragma once

#include <QTranslator>

// The board's own translation and Qt's (the standard buttons' texts), for the user's
// language as LANGUAGE, LC_ALL, LC_MESSAGES and LANG give it, installed into the
// application object while this lives. Where there is none for that language, the texts
// stay as written, in English. Create it after the application object.
class Translations
{
public:
    Translations();
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // Whether the board's own translation for the user's language was found.
    bool programTranslated() const { return m_programLoaded; }
    // Whether Qt's own translation for it was found (qtbase_LANG.qm, where it is installed).
    bool qtTranslated() const { return m_qtLoaded; }

private:
    QTranslator m_program;
    QTranslator m_qt;
    bool m_programLoaded = false;
    bool m_qtLoaded = false;
};
