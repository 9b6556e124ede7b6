/*
 * Converts JSON into one memory table by two routes. The adapter fills m_table directly; the
 * expander builds a table of its own, which copyExpanded copies into m_table. Convert runs
 * convertNow through offThread, which first lets OnBeforeFill detach viewers and afterwards
 * removes the progress callbacks. Home starts again from the document the adapter holds, and
 * DrillDown goes on from the current record, so both depend on what an earlier conversion left.
 * The static helpers for text and files use none of this state.
 */
#include "tools/core/TJSON_CCore.h"

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"
#include "platform/sys/AtomicSave.h"
#include "platform/ui/LongTask.h"
#include "web/core/JsonRecords.h"
#include "web/core/JsonTree.h"
#include "web/core/TJSONtoDataSet.h"
#include "web/core/TJsonToMemDataSet.h"
#include "web/core/TOAut2JSON.h"

#include <QFile>
#include <QIODevice>

#include <atomic>
#include <exception>

namespace {

constexpr int kFieldSize = 8192;
constexpr int kHomeFieldSize = 4096;

// Looks at the first character alone, so leading blanks must be trimmed beforehand, as fieldValue
// does. It is a cheap test and no proof of valid JSON.
bool opensJson(const QString& v)
{
    return v.startsWith(u'[') || v.startsWith(u'{');
}

// Paired with opensJson to tell a whole value from one cut at the field size, which normally lacks
// its closing bracket.
bool closesJson(const QString& v)
{
    return v.endsWith(u']') || v.endsWith(u'}');
}

// The compact JSON text of the object or array at path; empty when there is none.
QString jsonAt(const JsonSource& source, const QString& path)
{
    QString out;
    // A negative k marks a single record that is not an array element, and it is kept when it is
    // an object. Otherwise k is the position in the array: elements 1 and 2 append "[1" and then
    // ",2", and the closing bracket follows after the search.
    const auto collect = [&out](const JsonNode& record, qint64 k) {
        if (k < 0) {
            if (record.isObject())
                out = record.toJson();
            return;
        }
        out += k == 0 ? u'[' : u',';
        out += record.toJson();
    };
    JsonRecordsFound found;
    try {
        found = streamJsonRecords(source, path, collect);
    } catch (const JsonStreamRefused&) {
        // Records may have been collected before the stream was refused. They are dropped, or the
        // second search over the parsed tree would append them twice.
        out.clear();
        const JsonNode document = parseJson(source.wholeText());
        found = treeJsonRecords(document, path, collect);
    }
    // An empty array never reaches collect, so both brackets are written here.
    if (found.kind == JsonNode::Kind::Array)
        out += found.records == 0 ? QStringLiteral("[]") : QStringLiteral("]");
    return out;
}

// Runs work beside the window (plat::LongTask::runBeside); Cancel reaches the converters
// through their progress callback. What work raises is raised here.
void offThread(TJSONtoDataSet& adapter, TJsonToMemDataSet& expander,
    const std::function<void()>& before, const std::function<void()>& work)
{
    if (before)
        before();
    // Shared by the two threads: the window's side sets it and the converters poll it through
    // step, where a false result asks them to stop.
    std::atomic<bool> cancel { false };
    const JsonProgress step = [&cancel](qint64, qint64) { return !cancel.load(); };
    adapter.Progress = step;
    expander.Progress = step;
    // The callbacks refer to the local cancel flag. They must be removed on the normal path and on
    // the throwing one, or the converters would keep a reference to a variable that is gone.
    const auto detach = [&] {
        adapter.Progress = nullptr;
        expander.Progress = nullptr;
    };
    bool ran = false;
    try {
        ran = plat::LongTask::runBeside(QStringLiteral("JSON"), cancel, work);
    } catch (...) {
        detach();
        throw;
    }
    detach();
    // A run that did not complete becomes an exception, so callers cannot take a partly filled
    // table for a result.
    if (!ran)
        throw JsonReadCancelled();
}

} // namespace

TJSON_CCore::TJSON_CCore()
    : m_table(std::make_unique<plat::MemTable>())
    , m_adapter(std::make_unique<TJSONtoDataSet>())
    , m_expander(std::make_unique<TJsonToMemDataSet>())
{
    // The adapter holds a plain pointer to the table owned here. The expander is given none, hence
    // the copy in copyExpanded.
    m_adapter->DataSet = m_table.get();
    m_expander->ExpandNode = true;
}

TJSON_CCore::~TJSON_CCore() = default;

QString TJSON_CCore::fieldValue(const QString& name) const
{
    if (name.isEmpty() || !m_table->Active() || m_table->IsEmpty())
        return {};
    const plat::Field* f = m_table->FindField(name);
    return f ? f->AsString().trimmed() : QString();
}

void TJSON_CCore::adapterFill(const JsonSource& source, const QString& root, int size)
{
    // The adapter keeps its settings between runs, so all three are set before each fill;
    // otherwise the root or size of the previous conversion would apply.
    m_adapter->RootElement = root;
    m_adapter->StringFieldSize = size;
    m_adapter->NestedElementsDepth = 1;
    m_adapter->Active(source);
}

void TJSON_CCore::copyExpanded(const JsonSource& source)
{
    // The old rows and columns go first: if Load throws or gives no table, m_table stays closed
    // instead of showing the previous document.
    m_table->Close();
    m_table->FieldDefs().Clear();
    m_expander->Load(source, QString());
    if (plat::MemTable* result = m_expander->GetTable())
        m_table->CopyDataSet(*result, plat::coStructure | plat::coRestart | plat::coAppend);
    if (m_table->Active())
        m_table->First();
}

void TJSON_CCore::Convert(const QString& text, const QString& rootElement, bool expandSub)
{
    Convert(JsonSource::text(text), rootElement, expandSub);
}

void TJSON_CCore::ConvertFile(const QString& fileName, const QString& rootElement, bool expandSub)
{
    Convert(JsonSource::file(fileName), rootElement, expandSub);
}

void TJSON_CCore::Convert(const JsonSource& source, const QString& rootElement, bool expandSub)
{
    // Just the cancel needs clearing here, because it can stop a fill halfway. Other errors pass
    // through unchanged.
    try {
        offThread(*m_adapter, *m_expander, OnBeforeFill,
            [&] { convertNow(source, rootElement, expandSub); });
    } catch (const JsonReadCancelled&) {
        m_table->Close();
        m_table->FieldDefs().Clear();
        throw;
    }
}

void TJSON_CCore::convertNow(const JsonSource& source, const QString& rootElement, bool expandSub)
{
    if (expandSub) {
        // The whole document is expanded first, then the requested element, when it holds JSON,
        // replaces that result. An element that is missing or a plain value leaves the first
        // result in place.
        copyExpanded(source);
        QString inner = fieldValue(rootElement);
        if (inner.isEmpty() && !rootElement.isEmpty() && !m_table->FindField(rootElement)) {
            // The expansion flattens a nested object into columns of its members, so the
            // element has no field of its own: its value is taken from the document.
            inner = jsonAt(source, rootElement);
        }
        if (opensJson(inner))
            copyExpanded(JsonSource::text(inner));
        return;
    }
    adapterFill(source, rootElement, kFieldSize);
    // The value is copied out before the second fill replaces the rows it came from. Without a
    // closing bracket it is not converted, and the first result stays.
    const QString inner = fieldValue(rootElement);
    if (opensJson(inner) && closesJson(inner))
        adapterFill(JsonSource::text(inner), QString(), kFieldSize);
}

bool TJSON_CCore::DrillDown(const QString& fieldName)
{
    const QString value = fieldValue(fieldName);
    if (!opensJson(value))
        return false;
    // The sort order is dropped before the refill, since the new table may lack the columns it
    // names.
    m_table->setIndexFieldNames(QString());
    // A whole value fitted in one field, so it is converted right here on the calling thread,
    // without offThread.
    if (closesJson(value)) {
        adapterFill(JsonSource::text(value), QString(), kFieldSize);
    } else {
        // Read again from the kept text or file, which may be large.
        m_adapter->StringFieldSize = kFieldSize;
        m_adapter->NestedElementsDepth = 1;
        offThread(
            *m_adapter, *m_expander, OnBeforeFill, [&] { m_adapter->ActiveField(fieldName); });
    }
    return true;
}

bool TJSON_CCore::Home(const QString& rootElement)
{
    if (!m_adapter->HasJson())
        return false;
    // Held as a separate object, so the fill does not depend on the adapter's own source while the
    // adapter is being reloaded.
    const JsonSource source = m_adapter->Source();
    offThread(*m_adapter, *m_expander, OnBeforeFill,
        [&] { adapterFill(source, rootElement, kHomeFieldSize); });
    return true;
}

QString TJSON_CCore::IndentaJSON(const QString& text)
{
    // parseJson says why a text is not JSON; the engine's formatter would hand it back as is.
    parseJson(text);
    return TOAut2JSON::Identa(text);
}

QString TJSON_CCore::Base64Selection(const QString& selection)
{
    QString text = selection;
    text.replace(u'-', u'+');
    return QString::fromUtf8(TOAut2JSON::Base64ToBytes(text));
}

QString TJSON_CCore::BinarySelection(const QString& selection)
{
    return TOAut2JSON::TextToBinaryString(selection);
}

QStringList TJSON_CCore::Estrai(const QString& text, const QString& root, const QString& keys)
{
    const QString trimmed = text.trimmed();
    QStringList found;
    const auto search = [&](const QString& json) {
        QStringList list;
        const QString one = TOAut2JSON::FindProperty(json, root, keys, &list);
        // A list of matches takes precedence and becomes one entry with a line for each match; the
        // single result counts when the list is empty.
        if (!list.isEmpty())
            found << list.join(u'\n');
        else if (!one.isEmpty())
            found << one;
    };
    if (trimmed.isEmpty())
        return found;
    if (trimmed.startsWith(u'[')) {
        // The engine searches an object: an array is searched in each of its elements (the
        // text without its outer brackets is an object only when the array has one).
        JsonNode array;
        try {
            array = parseJson(trimmed);
        } catch (const plat::Error&) {
            // Text that opens like an array but does not parse is still searched, less its first
            // and last characters, instead of being refused.
            search(trimmed.mid(1, trimmed.size() - 2));
            return found;
        }
        if (array.isArray()) {
            // Elements that are not objects are skipped, and the results follow the array's order.
            for (const JsonNode& item : array.items)
                if (item.isObject())
                    search(item.toJson());
            return found;
        }
    }
    search(trimmed);
    return found;
}

QString TJSON_CCore::ReadFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw plat::FileError(fileName, f.errorString());
    return plat::decodeText(f.readAll());
}

QString TJSON_CCore::ReadHead(const QString& fileName, qint64 maxBytes)
{
    return plat::decodeText(plat::readTextHead(fileName, maxBytes));
}

void TJSON_CCore::CopyFile(const QString& fileName, const QString& toName)
{
    plat::copyFileAtomically(fileName, toName, QStringLiteral("JSON file"));
}

void TJSON_CCore::SaveFile(const QString& fileName, const QString& text)
{
    QString normal = text;
    // The pair must go before the lone CR: in the other order "a\r\nb" would become "a\n\nb" and
    // gain an empty line.
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(u'\r', u'\n');
    QStringList lines = normal.split(u'\n');
    // The editor's last line break gives no line of its own.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    QByteArray bytes;
    // Splitting an empty text gives one empty line, which the rule above keeps. Clearing it makes
    // a file of zero bytes instead of a single CR LF. By contrast "a\n\n" is written as two lines,
    // "a" and an empty one.
    if (normal.isEmpty())
        lines.clear();
    for (const QString& line : lines)
        bytes += plat::encodeText(line) + QByteArrayLiteral("\r\n");
    plat::saveFileAtomically(
        fileName, [&bytes](QIODevice& out) { out.write(bytes); }, QStringLiteral("JSON file"));
}
