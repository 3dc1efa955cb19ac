/*
 * Frees the client library's handles when their owning pointers let go.
 */
#include "MysqlHandles.h"

#include <mysql.h>

void MysqlCloser::operator()(MYSQL* mysql) const
{
    mysql_close(mysql);
}

void MysqlResultFreer::operator()(MYSQL_RES* result) const
{
    mysql_free_result(result);
}
