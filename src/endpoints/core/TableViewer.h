#pragma once
// What a table viewer window lends an endpoint that reads a table into it (the browsing open):
// its own memory table, the data source that shows it and its caption label. The endpoint's
// own datasets stay as they are.

#include <functional>

class DataSourceLink;
class QString;
class StatusSink;

namespace plat {
class Connection;
class MemTable;
}

struct TableViewer {
    TableViewer() = default;
    TableViewer(plat::MemTable* rows, DataSourceLink* bound, StatusSink* caption)
        : table(rows)
        , source(bound)
        , label(caption)
    {
    }

    plat::MemTable* table = nullptr; // receives the rows; required
    DataSourceLink* source = nullptr; // bound to table when the table was read; optional
    StatusSink* label = nullptr; // «name[PathDatabase]»; optional
    // Optional: a whole database table is shown by the viewer a block at a time from the
    // server (the endpoint's connection, the table as statements name it) instead of being
    // read into table; false when the viewer could not, and the table is read as before.
    std::function<bool(plat::Connection& connection, const QString& table)> openPaged;
};
