#include "web/core/TJsonToMemDataSet.h"

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "web/core/JsonTree.h"
#include "web/core/TJSONtoDataSet.h"

#include <algorithm>

namespace {

// Nesting depths the converter flattens: the records, and the elements of an array.
constexpr int kRecordDepth = 10;
constexpr int kElementDepth = 20;
constexpr int kMinSize = 255;
// Elements that are not objects kept for the log (all are counted), and the characters of
// each shown.
constexpr int kKeptNotObjects = 20;
constexpr int kShownChars = 80;

QString arrayPath(const QString& path, const QString& member)
{
    return path.isEmpty() ? member : path + u'.' + member;
}

} // namespace

TJsonToMemDataSet::TJsonToMemDataSet(QObject* owner)
    : QObject(owner)
{
}

TJsonToMemDataSet::~TJsonToMemDataSet() = default;

bool TJsonToMemDataSet::expands(const JsonNode& value) const
{
    return ExpandNode && value.isArray() && !value.items.empty() && value.items.front().isObject();
}

void TJsonToMemDataSet::notAnObject(const JsonNode& element, const QString& position)
{
    if (NotObjectCount++ >= kKeptNotObjects)
        return;
    QString json = element.toJson();
    if (json.size() > kShownChars)
        json = json.left(kShownChars) + QStringLiteral("...");
    m_notObjects.push_back({ position, json });
}

bool TJsonToMemDataSet::flattened(
    const std::vector<std::pair<QString, const JsonNode*>>& row, size_t i)
{
    const JsonNode& value = *row[i].second;
    return value.isObject() && !value.members.empty() && i + 1 < row.size()
        && row[i + 1].second == &value.members.front().second;
}

void TJsonToMemDataSet::structure(const std::vector<std::pair<QString, const JsonNode*>>& row,
    const QString& path, const QString& position)
{
    for (size_t i = 0; i < row.size(); ++i) {
        const auto& [name, value] = row[i];
        if (expands(*value)) {
            const QString inner = arrayPath(path, name);
            const auto elements = TJSONtoDataSet::rowsOf(*value, QString(), kElementDepth, true);
            for (size_t k = 0; k < elements.size(); ++k) {
                const QString at = position + u'.' + name + u'[' + QString::number(k) + u']';
                if (!value->items[k].isObject())
                    notAnObject(value->items[k], at);
                structure(elements[k], inner, at);
            }
            continue;
        }
        const int length = value->isNull() ? 0 : int(TJSONtoDataSet::cellText(*value).size());
        const QString key = path + u'.' + name;
        // An object flattened into the columns of its members (they follow it in the row)
        // has a column of its own only when another record gives that member a value of
        // another kind; it then holds the object's JSON text.
        if (flattened(row, i)) {
            int& size = m_objectSizes[key];
            size = std::max(size, length);
            continue;
        }
        auto it = ColumnMap.find(key);
        if (it == ColumnMap.end())
            ColumnMap.emplace(key, tJSonRegola(path, name, std::max(kMinSize, length)));
        else
            it->second.Size = std::max(it->second.Size, length);
    }
}

void TJsonToMemDataSet::fill(const std::vector<std::pair<QString, const JsonNode*>>& row,
    const QString& path, const std::vector<QVariant>& carried)
{
    std::vector<QVariant> own = carried;
    std::vector<std::pair<QString, const JsonNode*>> arrays;
    for (const auto& [name, value] : row) {
        if (expands(*value)) {
            arrays.emplace_back(name, value);
            continue;
        }
        const auto at = ColumnIndex.find(path + u'.' + name);
        if (at == ColumnIndex.end())
            continue;
        own[size_t(at->second)]
            = value->isNull() ? QVariant() : QVariant(TJSONtoDataSet::cellText(*value));
    }
    if (arrays.empty()) {
        plat::MemTable& t = *MainTable;
        t.Append();
        for (size_t i = 0; i < own.size(); ++i)
            if (!own[i].isNull())
                t.Fields(int(i))->setAsString(own[i].toString());
        t.Post();
        return;
    }
    for (const auto& [name, value] : arrays) {
        const QString inner = arrayPath(path, name);
        for (const auto& element : TJSONtoDataSet::rowsOf(*value, QString(), kElementDepth, true))
            fill(element, inner, own);
    }
}

void TJsonToMemDataSet::LoadFromString(const QString& text, const QString& root)
{
    Load(JsonSource::text(text), root);
}

void TJsonToMemDataSet::LoadFromFile(const QString& fileName, const QString& root)
{
    Load(JsonSource::file(fileName), root);
}

std::unique_ptr<plat::MemTable> TJsonToMemDataSet::TakeTable()
{
    return std::move(MainTable);
}

void TJsonToMemDataSet::reset()
{
    MainTable = std::make_unique<plat::MemTable>();
    ColumnMap.clear();
    ColumnIndex.clear();
    m_objectSizes.clear();
    m_notObjects.clear();
    NotObjectCount = 0;
}

void TJsonToMemDataSet::Load(const JsonSource& source, const QString& root)
{
    const QString at = Root.isEmpty() ? root : Root;
    try {
        load(
            [&](const JsonRecordSink& sink) {
                return streamJsonRecords(source, at, sink, Progress);
            },
            at);
    } catch (const JsonStreamRefused&) {
        // What the stream does not take the tree reader reads whole: it names the fault of a
        // text that is not JSON, and reads the rare JSON the stream leaves to it.
        reset();
        const QString text = source.wholeText();
        checkJson(text);
        const JsonNode document = parseJson(text);
        load([&](const JsonRecordSink& sink) { return treeJsonRecords(document, at, sink); }, at);
    } catch (...) {
        reset();
        throw;
    }
}

void TJsonToMemDataSet::load(
    const std::function<JsonRecordsFound(const JsonRecordSink&)>& records, const QString& at)
{
    reset();
    const QString topPath = at.isEmpty() ? QStringLiteral("$") : QStringLiteral("$.") + at;
    // The value at the path when it is neither array nor object: noted after its row.
    std::unique_ptr<JsonNode> scalarTop;
    const JsonRecordsFound found = records([&](const JsonNode& record, qint64 k) {
        QString position = topPath;
        if (k >= 0) {
            position += u'[' + QString::number(k) + u']';
            if (!record.isObject())
                notAnObject(record, position);
        } else if (!record.isObject()) {
            scalarTop = std::make_unique<JsonNode>(record);
        }
        structure(TJSONtoDataSet::rowOf(record, kRecordDepth, true), QString(), position);
    });
    if (found.found && scalarTop)
        notAnObject(*scalarTop, topPath);
    for (const auto& [key, size] : m_objectSizes)
        if (auto it = ColumnMap.find(key); it != ColumnMap.end())
            it->second.Size = std::max(it->second.Size, size);
    m_objectSizes.clear();

    plat::FieldDefs& defs = MainTable->FieldDefs();
    for (const auto& [key, column] : ColumnMap) {
        const QString name = column.ColumnName();
        int pos = defs.IndexOf(name);
        if (pos >= 0 && defs[pos].name == name) {
            // Two keys of one column name (a flattened object member and an array member
            // of the same path) share the column, as wide as the wider.
            defs[pos].size = std::max(defs[pos].size, column.Size);
        } else {
            // Field names ignore case: a member that differs from another only in case
            // gets a column of its own under a numbered name.
            QString unique = name;
            for (int n = 2; pos >= 0; ++n) {
                unique = name + u'_' + QString::number(n);
                pos = defs.IndexOf(unique);
            }
            pos = defs.Count();
            defs.Add(unique, plat::FieldType::ftWideString, column.Size);
        }
        ColumnIndex.emplace(key, pos);
    }
    if (ColumnIndex.empty())
        return;
    MainTable->CreateDataSet();
    const std::vector<QVariant> empty(size_t(defs.Count()));
    records([&](const JsonNode& record, qint64) {
        fill(TJSONtoDataSet::rowOf(record, kRecordDepth, true), QString(), empty);
    });
    MainTable->First();
}
