#pragma once

#include <QString>

// The four counter labels' texts, as the last complete refresh left them.
struct BoardCounters
{
    QString lblQtLivre = QStringLiteral("000");      // free bays of the yard's 105
    QString lblQtAberto = QStringLiteral("000");     // "A": open
    QString lblQtAguardando = QStringLiteral("000"); // "R": awaiting collection
    QString lblQtAprovacao = QStringLiteral("000");  // "O": awaiting the customer's approval
    QString lblQtAtrasado = QStringLiteral("000");   // the late orders, with the late marks on

    bool operator==(const BoardCounters&) const = default;
};
