#pragma once

#include <QStringList>

// The open-order statement as the board must send it, written out character for character
// (the spaces included), for the checks of what the refresh hands the query.
inline const QStringList boardStatementLines = {
    QStringLiteral("select pedido.vlliquido, cadcliente.codcli,cadcliente.cliente,pedido.numped,pedido.dtpedido,"),
    QStringLiteral("pedido.funcfechaos,pedido.dtfatura,pedido.funcreabreos, pedido.tipopedido,"),
    QStringLiteral("pedido.usuarioaguardaretirada,pedido.codusuarioaguadaretirarada,"),
    QStringLiteral("pedido.status,pedido.dtprevisao,pedido.osgarantia,pedido.obsinterna"),
    QStringLiteral(",pedido.marca,pedido.modelo,pedido.placa,cadmoeda.moeda from cadcliente,pedido"),
    QStringLiteral(" left join cadmoeda on cadmoeda.codmoeda=pedido.codmoeda"),
    QStringLiteral("where cadcliente.codcli=pedido.codcli and pedido.status"),
    QStringLiteral("is not null    and pedido.dtfatura is null"),
    QStringLiteral(" and pedido.tipoos='S'"),
    QStringLiteral(" and pedido.tipopedido='I'"),
    QStringLiteral(" GROUP BY pedido.numped"),
    QStringLiteral(" order by pedido.sequencia"),
};
