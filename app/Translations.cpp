#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

Translations::Translations()
{
    // QLocale::system() takes its languages from LANGUAGE (a list), else from LC_ALL,
    // LC_MESSAGES or LANG, the first one set; QTranslator tries each in turn, pt_BR before pt.
    const QLocale user = QLocale::system();
    m_programLoaded =
        m_program.load(user, QStringLiteral("sartelo"), QStringLiteral("_"), QStringLiteral(":/translations")) &&
        QCoreApplication::installTranslator(&m_program);
    m_qtLoaded = m_qt.load(user, QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
                 QCoreApplication::installTranslator(&m_qt);
}

Translations::~Translations()
{
    QCoreApplication::removeTranslator(&m_qt);
    QCoreApplication::removeTranslator(&m_program);
}
