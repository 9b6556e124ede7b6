#pragma once
// The project editor's grids of one side of a phase: the general list (the kind, the table,
// the delimited-text options, the location, the remote server) and the database-parameter
// list (the connection's "name=value" lines), both name/value rows. They stand between the
// endpoint and the window: the endpoint reads the phase's settings block with its own
// reader and writes it with its own writer, so a field left empty keeps its place in the
// block and every value the grids do not show is written back as it was read.

#include <QList>
#include <QString>
#include <QStringList>

class TImporter;

namespace phasegrids {

struct Row {
    QString key;
    QString value;
    bool operator==(const Row&) const = default;
};
using Rows = QList<Row>;

struct SideGrids {
    Rows general;
    Rows database;
    bool operator==(const SideGrids&) const = default;
};

// The keys whose values the grids show masked: the secret names of the system
// ("password", "pwd", "secret", "token", "key" in any case) and "Id", "RTK".
bool isSecretKey(const QString& key);

// The value of the first row of that key; empty when there is none.
QString value(const Rows& rows, const QString& key);
bool has(const Rows& rows, const QString& key);
// Replaces the value of the first row of that key, or appends a row.
void set(Rows& rows, const QString& key, const QString& value);
// Replaces the value only where the row exists; true then.
bool setIfPresent(Rows& rows, const QString& key, const QString& value);
void remove(Rows& rows, const QString& key);
// Rows from "name=value" lines (a line without "=" is a key with an empty value), and back.
Rows fromLines(const QStringList& lines);
QStringList toLines(const Rows& rows);

// The grids of an endpoint that has just read a settings block (SetParamsSave without
// connecting). params: the block's parameter lines (6 on), opened; they become the sorted
// database list, of two lines with one name the one that sorts last. A remote-table side has
// no database list.
SideGrids split(const TImporter& imp, const QStringList& params);

// The remote-table location of a general list: "URL", "Port" and "ApyKey" joined by U+0004.
QString restLocation(const Rows& general);

// The grids back into the endpoint, before it writes its block: the kind caption and
// master driver, the database path (or, on a remote-table side, the location and the REST
// profile), the file and text options, the table, catalog and schema, and the connection's
// parameter list replaced by the database rows.
void apply(TImporter& imp, const SideGrids& grids);

} // namespace phasegrids
