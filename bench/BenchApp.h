#pragma once

#include "TestDatabase.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

// Small helpers shared by the benchmark programs.
namespace BenchApp {

// Exits with a message unless a server was set up for the benchmark: bench/with-server.sh
// starts one and points MARIADB_HOME at it, the way scripts/test.sh does for the tests.
inline void requireServer()
{
    if (!TestDatabase::available()) {
        std::fprintf(stderr,
                     "bench: no server: run it through bench/with-server.sh (MARIADB_HOME/my.cnf is missing)\n");
        std::exit(2);
    }
}

// Qt's offscreen platform unless the caller chose one (QT_QPA_PLATFORM=xcb under Xvfb).
inline void defaultToOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The value of --name=value among the arguments, or `fallback`.
inline QString option(int argc, char** argv, const char* name, const QString& fallback)
{
    const QByteArray prefix = QByteArray("--") + name + '=';
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument.startsWith(prefix))
            return QString::fromLocal8Bit(argument.mid(prefix.size()));
    }
    return fallback;
}

inline int intOption(int argc, char** argv, const char* name, int fallback)
{
    return option(argc, argv, name, QString::number(fallback)).toInt();
}

inline double doubleOption(int argc, char** argv, const char* name, double fallback)
{
    return option(argc, argv, name, QString::number(fallback)).toDouble();
}

// A comma-separated list of counts, as in --rows=0,120,1000,10000.
inline QList<int> intsOption(int argc, char** argv, const char* name, const QString& fallback)
{
    QList<int> values;
    for (const QString& part : option(argc, argv, name, fallback).split(QLatin1Char(','), Qt::SkipEmptyParts))
        values << part.toInt();
    return values;
}

} // namespace BenchApp
