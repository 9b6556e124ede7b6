#pragma once
// The frame of the remote-table protocol (docs/formats.md, "Remote-table protocol"): how a
// query text is escaped and its values encoded, and how every reply form is read into a
// memory table. Pure functions, used on the main thread and by the paging workers alike.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct JsonNode;
class TAES256;

namespace plat {
class DataSet;
class MemTable;
} // namespace plat

namespace remotetable {

// The SQL text for the query parameter: every CR LF becomes a blank, a final CR goes, blanks
// and control characters are trimmed from both ends, then every byte outside A-Z a-z 0-9
// "-._~" is percent-encoded in the wire code page (so "&", "#", "+", "=" and "%" arrive as
// written). Throws plat::Error for a text the code page cannot hold.
QString FixURLQuery(const QString& sql);
// A parameter value, key or profile: percent-encoded in the wire code page.
QString encodeValue(const QString& value, const QString& what);

// A reply text longer than 10 characters whose first 10 characters hold "ERROR:".
bool isErrorText(const QByteArray& body);
// The error forms of a command's reply (docs/formats.md, "Errors"): true when the reply is
// none of them; otherwise error holds the server's error (the "ERROR:" text, "Internal
// Application Error", or the value of the error element's first member).
bool judgeReply(const QByteArray& body, QString& error);

// A list reply (one object per name, the name its first member's value): the names, in
// order. Throws plat::Error "<what>: <the server's error>" for the error forms.
QStringList readList(const QByteArray& body, const QString& what);

// How the reply of one request is to be read, taken from the table's settings.
struct ReplyForm {
    bool compress = false; // a table stream (else JSON rows)
    bool encrypted = false; // with compress: the packed stream under the cipher's key
    bool qvFormat = true; // JSON rows: build the hidden change-tracking columns
};

// Reads body into table. Returns true when it held a table; false with error set to the
// server's error (an error text, "Internal Application Error", an error element's JSON) or,
// for a reply without elements, with error empty. A reply that cannot be read (damaged, a
// wrong key, a value that is not of its column's type) throws plat::Error naming what.
bool readReply(const QByteArray& body, const ReplyForm& form, const TAES256* cipher,
    plat::MemTable& table, QString& error, const QString& what);

// The header object: the column definitions ("ordinal;size"), plus the hidden columns when
// hidden is set; the table is created empty. Throws plat::Error for an ordinal outside 0..51.
void readHeader(const JsonNode& header, plat::MemTable& table, bool hidden);
// One row object appended and posted; mask is the row's change mask when the table has the
// hidden columns. A member naming no column is skipped.
void readRow(const JsonNode& row, plat::MemTable& table, const QString& mask, int rowNumber);

// The writers of the same forms: one header member per field of data, and one row member per
// field of its current record (an empty value is null; bytes are Base64).
void writeHeader(JsonNode& header, const plat::DataSet& data);
void writeRow(JsonNode& row, const plat::DataSet& data);

} // namespace remotetable
