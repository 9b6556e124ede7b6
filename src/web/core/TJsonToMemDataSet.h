#pragma once
// TJsonToMemDataSet: turns a JSON text into one flat memory table whose columns are all wide
// strings. Top-level members are columns of their own (nested objects flattened into
// "parent.member" columns by TJSONtoDataSet); the members of the objects of an array of
// objects are further columns named after the array's path ("items.q"), and every element
// of such an array is a row of its own that repeats the values of the row it belongs to.
//
// Two passes over the parsed text. The structure pass reads every record and every array
// element, so a record keeps all its columns whatever the first one held: a member that only
// a later record has, or that is an array in one record and empty or null in another, has
// its column, and a column is as wide as the longest value any record gives it (at least
// 255). The fill pass then writes the rows. Columns follow the order of their keys (the
// array path, ".", the member name, compared by UTF-16 code units), so top-level columns
// come first. A record (or element) with several arrays of objects gives the rows of each
// array in turn, every one carrying the record's own values; a record without such an array
// gives one row. Objects nested deeper than the converter flattens give no column; arrays of
// scalars and empty arrays are values holding their JSON text.
//
// The component owns the table it produces and replaces it on every load; callers copy it at
// once. A text that is not JSON raises "Invalid JSON ..." (naming the position) and leaves a
// table without columns. Main thread only.

#include <QObject>
#include <QString>
#include <QVariant>
#include <map>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class TJSONtoDataSet;
struct JsonNode;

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

    // Converts the text; the rows are read at Root, or at root when Root is empty.
    void LoadFromString(const QString& text, const QString& root);
    // The result table; null before the first load.
    plat::MemTable* GetTable() const { return MainTable.get(); }
    // The columns of the last load by key.
    const std::map<QString, tJSonRegola>& Columns() const { return ColumnMap; }

private:
    std::unique_ptr<plat::MemTable> MainTable;
    QString JsonText;
    std::map<QString, tJSonRegola> ColumnMap;
    std::map<QString, int> ColumnIndex; // column key -> field position

    void structure(
        const std::vector<std::pair<QString, const JsonNode*>>& row, const QString& path);
    void fill(const std::vector<std::pair<QString, const JsonNode*>>& row, const QString& path,
        const std::vector<QVariant>& carried);
    bool expands(const JsonNode& value) const;
};
