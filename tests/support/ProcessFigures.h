#pragma once

// What this process holds of the machine, as Linux counts it: for the soak test and the
// month benchmark, which watch it stay flat over many refreshes.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <unistd.h>

// The resident set of this process, from /proc/self/statm; -1 where it cannot be read.
inline qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

// The file descriptors this process has open, from /proc/self/fd.
inline int openDescriptors()
{
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}
