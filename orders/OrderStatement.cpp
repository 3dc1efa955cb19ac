#include "OrderStatement.h"

QStringList orderStatementLines()
{
    // Every character counts, the spaces included. The GROUP BY names the table in lower
    // case: on a server with case-sensitive table names an upper-case PEDIDO is unknown.
    return {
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
}
