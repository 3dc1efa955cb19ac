#pragma once

#include <memory>
#include <mysql.h>

// Move-only owners of the client library's handles.

struct MysqlCloser
{
    void operator()(MYSQL* mysql) const { mysql_close(mysql); }
};

struct MysqlResultFreer
{
    void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
};

using MysqlHandle = std::unique_ptr<MYSQL, MysqlCloser>;
using MysqlResult = std::unique_ptr<MYSQL_RES, MysqlResultFreer>;
