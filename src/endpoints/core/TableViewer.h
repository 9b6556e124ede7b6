#pragma once
// What a table viewer window lends an endpoint that reads a table into it (the browsing open):
// its own memory table, the data source that shows it and its caption label. The endpoint's
// own datasets stay as they are.

class DataSourceLink;
class StatusSink;

namespace plat {
class MemTable;
}

struct TableViewer {
    plat::MemTable* table = nullptr; // receives the rows; required
    DataSourceLink* source = nullptr; // bound to table when the table was read; optional
    StatusSink* label = nullptr; // «name[PathDatabase]»; optional
};
