#pragma once
// TJSONtoDataSet: fills a memory table from a JSON text, one row per element of the value at
// a root path (one row for an object). It keeps the last text and the root in use, so that a
// caller can descend into a nested member and come back (ActiveField).
//
// The columns are wide strings of StringFieldSize characters, in the order their members
// first occur over all rows (a member that only a later element has still gets its column).
// With NestedElementsDepth 2 or more, the members of nested objects become columns of their
// own, named by their path ("address.city"), down to that depth (the row itself is depth 1);
// arrays, and objects below the depth, stay in their column as their JSON text. Numbers and
// booleans give their text as written, null a null value. A root that is an array of
// scalars, or a scalar, gives the column "value". A root path names members separated by
// "."; a path that names nothing gives a table without rows.
//
// The text is read as a stream (JsonRecords), one record at a time in two passes (the
// columns, then the rows), so a large file is never held whole, neither as text nor as tree.
//
// Main thread only; each converter is independent of the others.

#include "web/core/JsonRecords.h"

#include <QObject>
#include <QString>
#include <utility>
#include <vector>

namespace plat {
class MemTable;
}

class TJSONtoDataSet : public QObject {
public:
    explicit TJSONtoDataSet(QObject* owner = nullptr);

    plat::MemTable* DataSet = nullptr; // the table to fill; not owned
    QString RootElement; // root path of the rows; empty: the whole text
    int NestedElementsDepth = 0;
    int StringFieldSize = 255;
    // Called as the text is read (each pass from the start); false cancels the fill, which
    // then raises JsonReadCancelled and leaves DataSet closed.
    JsonProgress Progress;
    QString FieldRoot() const { return FFieldRoot; }
    // The text last given (empty when it was a file).
    QString StringJson() const { return FSource.heldText(); }
    // Whether a text or a file is kept for ActiveField.
    bool HasJson() const { return !FSource.isEmpty(); }

    // Fills DataSet from the text at RootElement. Text that is not JSON raises "Invalid
    // JSON ..." (naming the position); StringJson and FieldRoot then hold the new text and
    // root, and DataSet is left closed without field definitions.
    void Active(const QString& JSONTExt);
    // The same from a JSON file, read as a stream (never whole); the file is kept (by name)
    // for ActiveField. plat::FileError when it cannot be read.
    void ActiveFile(const QString& fileName);
    // The same from either; the text or file kept for ActiveField.
    void Active(const JsonSource& source);
    const JsonSource& Source() const { return FSource; }
    // Fills DataSet again from the kept text, one level deeper: the root in use followed by
    // "." and the field name (the field name alone when the root is empty).
    void ActiveField(const QString& FieldNAme);

    // One row as the converter sees it: (column name, value) in member order. Values that
    // stay whole (arrays, objects below the depth) are the nodes themselves.
    using Row = std::vector<std::pair<QString, const JsonNode*>>;
    // The rows of the value at path (members separated by "."), flattened to depth;
    // withObjects: a flattened object is also a value of its own column, beside its members'.
    static std::vector<Row> rowsOf(
        const JsonNode& document, const QString& path, int depth, bool withObjects = false);
    // The row of one record (an element at the root path, or the value there).
    static Row rowOf(const JsonNode& record, int depth, bool withObjects = false);
    // The value at path; null when the path names nothing.
    static const JsonNode* nodeAt(const JsonNode& document, const QString& path);
    // The text a value shows in a column: scalars as written, arrays and objects as JSON.
    static QString cellText(const JsonNode& value);

private:
    JsonSource FSource;
    QString FFieldRoot;

    void fill(const QString& root);
    void fillFrom(const std::function<JsonRecordsFound(const JsonRecordSink&)>& records);
};
