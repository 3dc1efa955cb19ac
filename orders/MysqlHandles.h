#pragma once

#include <memory>

// Move-only owners of the client library's handles. The library's types are only named
// here, never defined: whoever includes our headers never reaches the library's own.
struct st_mysql;
struct st_mysql_res;
using MYSQL = st_mysql;
using MYSQL_RES = st_mysql_res;

struct MysqlCloser
{
    void operator()(MYSQL* mysql) const;
};

struct MysqlResultFreer
{
    void operator()(MYSQL_RES* result) const;
};

using MysqlHandle = std::unique_ptr<MYSQL, MysqlCloser>;
using MysqlResult = std::unique_ptr<MYSQL_RES, MysqlResultFreer>;
