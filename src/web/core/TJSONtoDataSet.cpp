/*
 * Fills a table from JSON records. Active stores the source and starts at RootElement, ActiveField
 * goes deeper into the same source, and both end in fill, which streams the records or falls back
 * to a parsed tree. fillFrom runs over the records twice, first to collect the columns and then to
 * write the rows, so a record reader must be repeatable.
 */
#include "web/core/TJSONtoDataSet.h"

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "web/core/JsonTree.h"

#include <QHash>

namespace {

const QString kValueColumn = QStringLiteral("value");

// Adds one cell per member, joining nested names with dots. With depth 2, {"a":{"b":1}} gives
// "a.b", preceded by "a" itself when withObjects is set; with depth 1 it gives only "a", holding
// the object. Cells point into the given object, which must outlive the row.
void flattenInto(const JsonNode& object, const QString& prefix, int level, int depth,
    bool withObjects, TJSONtoDataSet::Row& row)
{
    for (const auto& [name, value] : object.members) {
        const QString column = prefix.isEmpty() ? name : prefix + u'.' + name;
        if (value.isObject() && depth >= 2 && level < depth) {
            if (withObjects)
                row.emplace_back(column, &value);
            flattenInto(value, column, level + 1, depth, withObjects, row);
        } else {
            row.emplace_back(column, &value);
        }
    }
}

} // namespace

TJSONtoDataSet::Row TJSONtoDataSet::rowOf(const JsonNode& value, int depth, bool withObjects)
{
    Row row;
    if (value.isObject())
        flattenInto(value, QString(), 1, depth, withObjects, row);
    else
        row.emplace_back(kValueColumn, &value);
    return row;
}

TJSONtoDataSet::TJSONtoDataSet(QObject* owner)
    : QObject(owner)
{
}

std::vector<TJSONtoDataSet::Row> TJSONtoDataSet::rowsOf(
    const JsonNode& document, const QString& path, int depth, bool withObjects)
{
    // A path that leads nowhere gives no rows, as does an empty array; a single value that is not
    // an array gives one row.
    const JsonNode* at = nodeAt(document, path);
    if (!at)
        return {};
    std::vector<Row> rows;
    if (at->isArray()) {
        rows.reserve(at->items.size());
        for (const JsonNode& item : at->items)
            rows.push_back(rowOf(item, depth, withObjects));
    } else {
        rows.push_back(rowOf(*at, depth, withObjects));
    }
    return rows;
}

const JsonNode* TJSONtoDataSet::nodeAt(const JsonNode& document, const QString& path)
{
    const JsonNode* at = &document;
    // An empty path means the document itself. Names are split at dots, so a member whose own name
    // holds a dot cannot be reached.
    if (!path.isEmpty()) {
        for (const QString& part : path.split(u'.')) {
            at = at->isObject() ? at->member(part) : nullptr;
            if (!at)
                return nullptr;
        }
    }
    return at;
}

QString TJSONtoDataSet::cellText(const JsonNode& value)
{
    if (value.isArray() || value.isObject())
        return value.toJson();
    return value.text;
}

void TJSONtoDataSet::Active(const QString& JSONTExt)
{
    FFieldRoot = RootElement;
    FSource = JsonSource::text(JSONTExt);
    fill(FFieldRoot);
}

void TJSONtoDataSet::ActiveFile(const QString& fileName)
{
    Active(JsonSource::file(fileName));
}

void TJSONtoDataSet::Active(const JsonSource& source)
{
    FFieldRoot = RootElement;
    FSource = source;
    fill(FFieldRoot);
}

void TJSONtoDataSet::ActiveField(const QString& FieldNAme)
{
    // Steps add up: from root "data", field "items" leads to "data.items". The next Active starts
    // again at RootElement.
    FFieldRoot = FFieldRoot.isEmpty() ? FieldNAme : FFieldRoot + u'.' + FieldNAme;
    fill(FFieldRoot);
}

void TJSONtoDataSet::fill(const QString& root)
{
    const auto clear = [this] {
        if (DataSet) {
            DataSet->Close();
            DataSet->FieldDefs().Clear();
        }
    };
    clear();
    try {
        fillFrom([&](const JsonRecordSink& sink) {
            return streamJsonRecords(FSource, root, sink, Progress);
        });
    } catch (const JsonStreamRefused&) {
        // What the stream does not take the tree reader reads whole: it names the fault of a
        // text that is not JSON, and reads the rare JSON the stream leaves to it.
        clear();
        const QString text = FSource.wholeText();
        checkJson(text);
        const JsonNode document = parseJson(text);
        fillFrom([&](const JsonRecordSink& sink) { return treeJsonRecords(document, root, sink); });
    } catch (...) {
        // Closes the table and drops its fields, so a failure does not leave it half filled, then
        // passes the error on.
        clear();
        throw;
    }
}

void TJSONtoDataSet::fillFrom(const std::function<JsonRecordsFound(const JsonRecordSink&)>& records)
{
    QStringList columns;
    QHash<QString, int> position;
    // The first pass collects the union of all records' columns, in order of first appearance. It
    // runs even without a DataSet, so the source is still read.
    records([&](const JsonNode& record, qint64) {
        if (!DataSet)
            return;
        for (const auto& cell : rowOf(record, NestedElementsDepth))
            if (!position.contains(cell.first)) {
                position.insert(cell.first, int(columns.size()));
                columns << cell.first;
            }
    });
    if (!DataSet)
        return;
    // No records, or only empty objects, yield no column; the table then still gets one field.
    if (columns.isEmpty())
        columns << kValueColumn;
    for (const QString& c : columns) {
        // Field names ignore case: a member that differs from another only in case gets a
        // numbered name.
        QString unique = c;
        // "Id", "ID" and "id" become "Id", "ID_2" and "id_3". The position map keeps the original
        // names, so the second pass still finds each field.
        for (int n = 2; DataSet->FieldDefs().IndexOf(unique) >= 0; ++n)
            unique = c + u'_' + QString::number(n);
        DataSet->FieldDefs().Add(unique, plat::FieldType::ftWideString, StringFieldSize);
    }
    DataSet->CreateDataSet();
    records([&](const JsonNode& record, qint64) {
        DataSet->Append();
        // Both passes must see the same columns, since an unknown name would look up position 0.
        // Null values are skipped and leave the field as Append made it.
        for (const auto& [column, value] : rowOf(record, NestedElementsDepth))
            if (!value->isNull())
                DataSet->Fields(position.value(column))->setAsString(cellText(*value));
        DataSet->Post();
    });
    DataSet->First();
}
