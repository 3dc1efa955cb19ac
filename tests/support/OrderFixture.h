#pragma once

// Orders for the test server's yard, built one column at a time.

#include "TestDatabase.h"

#include <QString>
#include <QStringList>
#include <optional>

// The text as a MySQL string literal, whatever it holds; NULL for nullopt.
inline QString sqlText(const std::optional<QString>& text)
{
    if (!text)
        return QStringLiteral("NULL");
    QString escaped = *text;
    escaped.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    escaped.replace(QLatin1String("'"), QLatin1String("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// One row of `pedido`: an open order in the yard unless the test changes a column. Every
// column but the two numbers is an SQL expression (sqlText() for a text); a column left
// nullopt is not named, so that it takes the table's default.
struct Order
{
    qint64 numped = 0;
    int sequencia = 0;
    QString status = QStringLiteral("'A'");
    QString placa = QStringLiteral("'BRA2E19'");
    QString marca = QStringLiteral("'Fiat'");
    QString modelo = QStringLiteral("'Strada'");
    QString vlliquido = QStringLiteral("100.00");
    QString codcli = QStringLiteral("1");
    QString codmoeda = QStringLiteral("1");
    QString tipoos = QStringLiteral("'S'");
    QString tipopedido = QStringLiteral("'I'");
    std::optional<QString> dtfatura = std::nullopt;
    std::optional<QString> dtpedido = std::nullopt;
    std::optional<QString> dtprevisao = std::nullopt;
    std::optional<QString> osgarantia = std::nullopt;
    std::optional<QString> obsinterna = std::nullopt;
};

// The INSERT statement for one order.
inline QString orderInsert(const Order& order)
{
    QStringList columns = {QStringLiteral("numped"),     QStringLiteral("sequencia"), QStringLiteral("codcli"),
                           QStringLiteral("codmoeda"),   QStringLiteral("status"),    QStringLiteral("tipoos"),
                           QStringLiteral("tipopedido"), QStringLiteral("placa"),     QStringLiteral("marca"),
                           QStringLiteral("modelo"),     QStringLiteral("vlliquido")};
    QStringList values = {QString::number(order.numped),
                          QString::number(order.sequencia),
                          order.codcli,
                          order.codmoeda,
                          order.status,
                          order.tipoos,
                          order.tipopedido,
                          order.placa,
                          order.marca,
                          order.modelo,
                          order.vlliquido};
    const auto optional = [&](const char* column, const std::optional<QString>& value) {
        if (value) {
            columns << QLatin1String(column);
            values << *value;
        }
    };
    optional("dtfatura", order.dtfatura);
    optional("dtpedido", order.dtpedido);
    optional("dtprevisao", order.dtprevisao);
    optional("osgarantia", order.osgarantia);
    optional("obsinterna", order.obsinterna);
    return QStringLiteral("INSERT INTO pedido (%1) VALUES (%2)")
        .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

inline void insertOrder(TestDatabase& db, const Order& order)
{
    db.exec(orderInsert(order));
}
