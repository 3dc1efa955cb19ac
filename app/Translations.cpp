#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace {

// Where Qt's own translations are: on Windows in the program's folder, where the build
// puts Qt's DLLs as well (Qt would look beside a folder above its DLLs'), elsewhere where
// the system's Qt keeps them.
QString qtTranslationsFolder()
{
#ifdef Q_OS_WIN
    return QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
#else
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
}

} // namespace

Translations::Translations()
{
    // QLocale::system() takes its languages from LANGUAGE (a list), else from LC_ALL,
    // LC_MESSAGES or LANG, the first one set (on Windows from the user's display languages);
    // QTranslator tries each in turn, pt_BR before pt.
    const QLocale user = QLocale::system();
    m_programLoaded =
        m_program.load(user, QStringLiteral("sartelo"), QStringLiteral("_"), QStringLiteral(":/translations")) &&
        QCoreApplication::installTranslator(&m_program);
    m_qtLoaded = m_qt.load(user, QStringLiteral("qtbase"), QStringLiteral("_"), qtTranslationsFolder()) &&
                 QCoreApplication::installTranslator(&m_qt);
}

Translations::~Translations()
{
    QCoreApplication::removeTranslator(&m_qt);
    QCoreApplication::removeTranslator(&m_program);
}
