/*
 * Finds records that repeat the key values of an earlier record, and expands text templates into
 * script lines. A search orders the dataset by the key and walks it once: the first record with a
 * given key goes into one memory table, each later one into a second table, the log and a list of
 * bookmarks. Deletion works from those bookmarks alone, so it needs a search before it. A
 * per-record script run empties the log and script a search left, but keeps the bookmarks.
 */
#include "grid/core/TAnalisiDuplicatiCore.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"

#include <QVariantList>
#include <algorithm>

TAnalisiDuplicatiCore::TAnalisiDuplicatiCore(plat::DataSet& dataSet)
    : m_dataSet(dataSet)
{
}

TAnalisiDuplicatiCore::~TAnalisiDuplicatiCore() = default;

// The pointer may be null, since FindField's result is passed straight in; such a field reads like
// a null one. D'Or comes back as D''Or.
QString TAnalisiDuplicatiCore::ScriptValue(const plat::Field* field)
{
    if (!field || field->IsNull())
        return QString();
    QString v = field->AsString();
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    return v;
}

// Works left to right, one pair of # at a time. With X worth 5, "a#X#b" gives "a", then "5", and
// goes on at "b". Values go straight to the output and are not scanned again, so a # inside a
// value starts no placeholder.
QString TAnalisiDuplicatiCore::ExpandLine(
    const QString& line, const std::function<QString(const QString&)>& value)
{
    QString out;
    qsizetype at = 0;
    while (at < line.size()) {
        const qsizetype open = line.indexOf(QLatin1Char('#'), at);
        if (open < 0) {
            out += line.mid(at);
            break;
        }
        const qsizetype close = line.indexOf(QLatin1Char('#'), open + 1);
        if (close < 0) {
            out += line.mid(at);
            break;
        }
        out += line.mid(at, open - at);
        const QString name = line.mid(open + 1, close - open - 1);
        // Two adjacent # make an empty name: both vanish and value is not asked.
        if (!name.isEmpty())
            out += value(name);
        at = close + 1;
    }
    return out;
}

// Builds two empty tables with the dataset's fields sorted by name, regardless of case. Column
// positions can therefore differ from the dataset's, so records must be copied by name. The
// members are set at the very end: an exception midway leaves both null.
void TAnalisiDuplicatiCore::makeTables()
{
    m_firstTable.reset();
    m_dupTable.reset();
    auto first = std::make_unique<plat::MemTable>();
    std::vector<plat::FieldDef> defs;
    for (const plat::Field* f : m_dataSet.Fields()) {
        plat::FieldDef d;
        d.name = f->FieldName();
        d.dataType = f->DataType();
        d.size = f->Size();
        d.precision = f->Precision();
        defs.push_back(d);
    }
    std::sort(defs.begin(), defs.end(), [](const plat::FieldDef& a, const plat::FieldDef& b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    for (plat::FieldDef d : defs) {
        // A counter becomes a plain integer, so that the copy holds the original number instead of
        // generating its own.
        if (d.dataType == plat::FieldType::ftAutoInc)
            d.dataType = plat::FieldType::ftInteger;
        first->FieldDefs().Add(d);
    }
    first->CreateDataSet();
    auto dup = std::make_unique<plat::MemTable>();
    dup->CopyDataSet(*first, plat::coStructure);
    m_firstTable = std::move(first);
    m_dupTable = std::move(dup);
}

namespace {

// Appends a copy of from's current record. A field that is null or absent in from is not set in
// the new record.
void copyByName(plat::DataSet& from, plat::DataSet& to)
{
    to.Append();
    for (plat::Field* f : to.Fields()) {
        const plat::Field* src = from.FindField(f->FieldName());
        if (src && !src->IsNull())
            f->setValue(src->Value());
    }
    to.Post();
}

QString keyTexts(const std::vector<plat::Field*>& fields)
{
    QString s;
    for (const plat::Field* f : fields)
        s += (f->IsNull() ? QString() : f->AsString()) + QLatin1Char(' ');
    return s;
}

} // namespace

// The first table ends up with one record per distinct key: a failed Locate adds to it, a
// successful one marks a duplicate. Keys A, A, B leave A and B there and one duplicate, whose log
// line pairs record 2 with first occurrence 1.
int TAnalisiDuplicatiCore::FindDuplicates()
{
    m_log.clear();
    m_script.clear();
    m_duplicates.clear();
    if (KeyFields.isEmpty())
        return 0;
    if (KeyFields.size() > MaxKeyFields)
        throw plat::Error(
            plat::txt("TAnalisiDuplicati_dg.IDF_1", "Numero massimo di campi selezione = 15"));
    std::vector<plat::Field*> keys;
    for (const QString& name : KeyFields)
        keys.push_back(m_dataSet.FieldByName(name));
    const QString keyText = KeyFields.join(QLatin1Char(';'));

    m_dataSet.CheckBrowseMode();
    const QString oldIndex = m_dataSet.IndexFieldNames();
    m_dataSet.setIndexFieldNames(keyText);
    try {
        makeTables();
        m_firstTable->setIndexFieldNames(keyText);
    } catch (...) {
        // Without both tables there is no search, so the previous order comes back. After a
        // completed search the dataset stays in key order.
        m_firstTable.reset();
        m_dupTable.reset();
        m_dataSet.setIndexFieldNames(oldIndex);
        throw;
    }
    std::vector<plat::Field*> firstKeys;
    for (const QString& name : KeyFields)
        firstKeys.push_back(m_firstTable->FieldByName(name));

    const int total = m_dataSet.RecordCount();
    m_dataSet.DisableControls();
    try {
        int done = 0;
        for (m_dataSet.First(); !m_dataSet.Eof(); m_dataSet.Next()) {
            bool skip = false;
            QVariantList values;
            for (const plat::Field* f : keys) {
                if (f->IsNull() && EscludiVuoti)
                    skip = true;
                values.append(f->IsNull() ? QVariant() : f->Value());
            }
            if (!skip) {
                const QVariant lookFor = values.size() == 1 ? values.front() : QVariant(values);
                // A hit leaves the first table on the first occurrence, which the template, the
                // log line and firstKeys then read; nothing may move it in between.
                if (!m_firstTable->Locate(keyText, lookFor)) {
                    copyByName(m_dataSet, *m_firstTable);
                } else {
                    if (CreaScript) {
                        for (const QString& line : DupTemplate)
                            m_script.append(ExpandLine(line, [&](const QString& name) {
                                if (name.contains(QStringLiteral("DUP.")))
                                    return ScriptValue(m_dataSet.FindField(name.mid(4)));
                                return ScriptValue(m_firstTable->FindField(name));
                            }));
                    }
                    m_log.append(QString::number(m_dataSet.RecNo()) + QStringLiteral(" - ")
                        + keyTexts(keys) + QStringLiteral(" -->> ")
                        + QString::number(m_firstTable->RecNo()) + QStringLiteral(" - ")
                        + keyTexts(firstKeys));
                    copyByName(m_dataSet, *m_dupTable);
                    m_duplicates.push_back(m_dataSet.GetBookmark());
                }
            }
            if (OnProgress)
                OnProgress(++done, total);
        }
    } catch (...) {
        m_dataSet.EnableControls();
        m_firstTable.reset();
        m_dupTable.reset();
        m_duplicates.clear();
        throw;
    }
    m_dataSet.EnableControls();
    if (m_dupTable)
        m_dupTable->First();
    return int(m_duplicates.size());
}

// Bookmarks no longer valid are passed over and not counted. After an error the list is kept, so a
// second call goes through it again; after success it is emptied.
int TAnalisiDuplicatiCore::DeleteDuplicates()
{
    int deleted = 0;
    m_dataSet.CheckBrowseMode();
    m_dataSet.DisableControls();
    try {
        for (const plat::Bookmark& b : m_duplicates) {
            if (!m_dataSet.BookmarkValid(b))
                continue;
            m_dataSet.GotoBookmark(b);
            m_dataSet.Delete();
            ++deleted;
        }
    } catch (...) {
        m_dataSet.EnableControls();
        throw;
    }
    m_duplicates.clear();
    m_dataSet.EnableControls();
    return deleted;
}

// Placeholders read the current record only; the "DUP." prefix has no special meaning here.
void TAnalisiDuplicatiCore::RecordScript(const QStringList& tmpl)
{
    m_log.clear();
    m_script.clear();
    m_dataSet.CheckBrowseMode();
    const int total = m_dataSet.RecordCount();
    m_dataSet.DisableControls();
    try {
        int done = 0;
        for (m_dataSet.First(); !m_dataSet.Eof(); m_dataSet.Next()) {
            for (const QString& line : tmpl)
                m_script.append(ExpandLine(line,
                    [&](const QString& name) { return ScriptValue(m_dataSet.FindField(name)); }));
            if (OnProgress)
                OnProgress(++done, total);
        }
    } catch (...) {
        m_dataSet.EnableControls();
        throw;
    }
    m_dataSet.EnableControls();
}
