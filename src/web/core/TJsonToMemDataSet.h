#pragma once
// TJsonToMemDataSet: turns a JSON text into one flat memory table whose columns are all wide
// strings. Top-level members are columns of their own (nested objects flattened into
// "parent.member" columns by TJSONtoDataSet); the members of the objects of an array of
// objects are further columns named after the array's path ("items.q"), and every element
// of such an array is a row of its own that repeats the values of the row it belongs to.
//
// Two passes over the text, read as a stream one record at a time (JsonRecords), so that a
// large file is never held whole. The structure pass reads every record and every array
// element, so a record keeps all its columns whatever the first one held: a member that only
// a later record has, or that is an array in one record and empty or null in another, has
// its column, and a column is as wide as the longest value any record gives it (at least
// 255). The fill pass then writes the rows. Columns follow the order of their keys (the
// array path, ".", the member name, compared by UTF-16 code units), so top-level columns
// come first. A record (or element) with several arrays of objects gives the rows of each
// array in turn, every one carrying the record's own values; a record without such an array
// gives one row. An object that is not flattened (nested deeper than the converter flattens,
// or empty) is a value holding its compact JSON text, and so is a flattened one where its
// member has a column of its own anyway (another record gives it a value of another kind);
// arrays of scalars and empty arrays are values holding their JSON text.
// An element of an array of records (or of an array of objects) that is not an object gives
// a row whose column "value" holds it; each such element is noted with its position
// ("$[3]", "$[0].items[1]": members from the root, elements counted from 0) for the caller's
// log.
//
// The component owns the table it produces and replaces it on every load; callers copy it at
// once. A text that is not JSON raises "Invalid JSON ..." (naming the position) and leaves a
// table without columns. Main thread only.

#include "web/core/JsonRecords.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <map>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class TJSONtoDataSet;

namespace plat {
class MemTable;
}

// One column found by the structure pass.
struct tJSonRegola {
    QString Prefix; // the array path under which the member was found; empty at the top
    QString MemberName;
    int Size = 255; // 255, or the longest value when that is longer

    tJSonRegola() = default;
    tJSonRegola(QString prefix, QString member, int size)
        : Prefix(std::move(prefix))
        , MemberName(std::move(member))
        , Size(size)
    {
    }
    QString ColumnName() const
    {
        return Prefix.isEmpty() ? MemberName : Prefix + u'.' + MemberName;
    }
};

class TJsonToMemDataSet : public QObject {
public:
    explicit TJsonToMemDataSet(QObject* owner = nullptr);
    ~TJsonToMemDataSet() override;

    QString ApyKey; // kept for the owner; not used by the conversion
    QString Channel; // kept for the owner
    QString URL; // kept for the owner
    QNetworkAccessManager* NetHTTPRequest = nullptr; // kept for the owner
    QString Root; // root path of the rows (empty: the whole text)
    // On: arrays of objects become rows. Off: they stay values holding their JSON text.
    bool ExpandNode = true;

    // Called as the text is read (each pass from the start); false cancels the load, which
    // then raises JsonReadCancelled and leaves a table without columns.
    JsonProgress Progress;

    // Converts the text; the rows are read at Root, or at root when Root is empty.
    void LoadFromString(const QString& text, const QString& root);
    // The same from a JSON file, read as a stream; plat::FileError when it cannot be read.
    void LoadFromFile(const QString& fileName, const QString& root);
    void Load(const JsonSource& source, const QString& root);
    // The result table, handed over (null before the first load); the component makes a new
    // one on its next load.
    std::unique_ptr<plat::MemTable> TakeTable();
    // The result table; null before the first load.
    plat::MemTable* GetTable() const { return MainTable.get(); }
    // The columns of the last load by key.
    const std::map<QString, tJSonRegola>& Columns() const { return ColumnMap; }

    // An element of the last load that is not an object: where it is, and its JSON text (cut
    // when long).
    struct NotAnObject {
        QString position;
        QString json;
    };
    // The first of them (up to twenty), and how many there were in all.
    const std::vector<NotAnObject>& NotObjects() const { return m_notObjects; }
    qint64 NotObjectCount = 0;

private:
    std::unique_ptr<plat::MemTable> MainTable;
    std::map<QString, tJSonRegola> ColumnMap;
    std::map<QString, int> ColumnIndex; // column key -> field position

    std::vector<NotAnObject> m_notObjects;

    void structure(const std::vector<std::pair<QString, const JsonNode*>>& row, const QString& path,
        const QString& position);
    void notAnObject(const JsonNode& element, const QString& position);
    static bool flattened(const std::vector<std::pair<QString, const JsonNode*>>& row, size_t i);
    std::map<QString, int> m_objectSizes; // flattened objects: the longest JSON text per key
    void fill(const std::vector<std::pair<QString, const JsonNode*>>& row, const QString& path,
        const std::vector<QVariant>& carried);
    bool expands(const JsonNode& value) const;
    void reset();
    void load(
        const std::function<JsonRecordsFound(const JsonRecordSink&)>& records, const QString& at);
};
