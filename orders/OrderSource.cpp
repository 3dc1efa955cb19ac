/*
 * Every source starts out with the board's own statement; setStatement() replaces it.
 */
#include "OrderSource.h"

#include "OrderStatement.h"

OrderSource::OrderSource(QObject* parent)
    : QObject(parent)
    , m_statement(orderStatementLines())
{}
