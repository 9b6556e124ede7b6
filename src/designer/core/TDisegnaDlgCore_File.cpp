// The schema designer's file (*.isc): the drawing written as one dataset stream and read back
// (docs/formats.md, "Schema designer file").

#include "designer/core/TDisegnaDlgCore.h"

#include "platform/db/DataSetStream.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"
#include "platform/sys/AtomicSave.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"

#include <QIODevice>

namespace {

// These names are the link between writing and reading. A load treats a field it cannot find as
// empty, so a changed name would make existing files open without that part and without an error.
const QString kTabelle = QStringLiteral("TABELLE");
const QString kEditor = QStringLiteral("EDITOR");
const QString kScale = QStringLiteral("Scale");
const QString kQuery = QStringLiteral("QUERY");

// The bytes of a field of the current record; empty when the dataset lacks the field (an
// older or newer file) or the value is null.
QByteArray bytesOf(const plat::DataSet& d, const QString& name)
{
    const plat::Field* f = d.FindField(name);
    return f && !f->IsNull() ? f->AsBytes() : QByteArray();
}

QString textOf(const plat::DataSet& d, const QString& name)
{
    const plat::Field* f = d.FindField(name);
    return f && !f->IsNull() ? f->AsString() : QString();
}

// This is the counterpart of readPairs: one "field;text" line for each entry, in the map's order.
// A text must not hold a raw line break, since its remainder would be read back as a separate
// line.
QStringList pairLines(const std::map<QString, QString>& map)
{
    QStringList lines;
    for (const auto& [field, text] : map)
        lines << field + u';' + text;
    return lines;
}

// The dataset must have a record open for writing, as after Append.
void setLines(plat::DataSet& d, const QString& name, const QStringList& lines)
{
    d.FieldByName(name)->setAsBytes(TDisegnaDlgCore::linesToBlob(lines));
}

// Copies the fields of from's current record that to also has (by name, ignoring case) and
// that are not null into to's current record.
void copyByName(const plat::DataSet& from, plat::DataSet& to)
{
    for (const plat::Field* f : from.Fields()) {
        // Nulls are skipped, so the target field keeps the empty value that its new record began
        // with.
        if (f->IsNull())
            continue;
        if (plat::Field* t = to.FindField(f->FieldName()))
            t->setAsVariant(f->AsVariant());
    }
}

} // namespace

QByteArray TDisegnaDlgCore::linesToBlob(const QStringList& lines)
{
    QString text;
    // The last line is ended too, which keeps empty lines countable. A position with no ticks is
    // stored as an empty line, the placement and the field order, and still reads back as three
    // lines, as AddTableWindow requires.
    for (const QString& l : lines)
        text += l + QLatin1String("\r\n");
    return plat::encodeText(text);
}

QStringList TDisegnaDlgCore::blobToLines(const QByteArray& blob)
{
    // An empty blob means no lines. Splitting an empty text would give one empty line instead.
    if (blob.isEmpty())
        return {};
    QString text = plat::decodeText(blob);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(u'\n');
    // The break after the last line makes split add one empty element, and just that one is
    // removed. A text of "a" CR LF CR LF gives "a" and an empty line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

std::map<QString, QString> TDisegnaDlgCore::readPairs(const QStringList& lines)
{
    std::map<QString, QString> out;
    for (const QString& line : lines) {
        // "Nome;a;b" gives the field "Nome" with the text "a;b", while "Nome;" and a line without
        // a semicolon give nothing.
        const qsizetype at = line.indexOf(u';');
        if (at < 0)
            continue;
        // The text is everything after the first ";": a constraint that holds one is kept
        // whole.
        const QString text = line.mid(at + 1);
        if (text.isEmpty())
            continue;
        // emplace does not overwrite, so a field that appears twice keeps its first text.
        out.emplace(line.left(at), text);
    }
    return out;
}

void TDisegnaDlgCore::DefineSchemaFields(plat::MemTable& table)
{
    plat::FieldDefs& d = table.FieldDefs();
    // Clearing first lets the same table be defined again without doubling its fields. The names
    // here, "Contraings" included, are the ones that LoadSchemaFile looks up, so both sides must
    // change together.
    d.Clear();
    d.Add(QStringLiteral("Name"), plat::FieldType::ftWideString, 200);
    d.Add(QStringLiteral("Table"), plat::FieldType::ftBlob);
    d.Add(QStringLiteral("Key"), plat::FieldType::ftBlob);
    d.Add(QStringLiteral("Position"), plat::FieldType::ftBlob);
    d.Add(QStringLiteral("Note"), plat::FieldType::ftBlob);
    d.Add(QStringLiteral("Contraings"), plat::FieldType::ftBlob);
    d.Add(QStringLiteral("Defaults"), plat::FieldType::ftBlob);
}

void TDisegnaDlgCore::DefineProjectFields(plat::MemTable& table)
{
    plat::FieldDefs& d = table.FieldDefs();
    d.Clear();
    d.Add(kTabelle, plat::FieldType::ftBlob);
    d.Add(kEditor, plat::FieldType::ftBlob);
    d.Add(kScale, plat::FieldType::ftSmallint);
    d.Add(kQuery, plat::FieldType::ftBlob);
}

void TDisegnaDlgCore::DefineQueryFields(plat::MemTable& table)
{
    plat::FieldDefs& d = table.FieldDefs();
    // The constructor uses this structure for the drawing's own query table, and a load copies
    // stored queries into it by field name.
    d.Clear();
    d.Add(QStringLiteral("Nome"), plat::FieldType::ftWideString, 200);
    d.Add(QStringLiteral("SQL"), plat::FieldType::ftWideMemo);
    d.Add(QStringLiteral("Rules"), plat::FieldType::ftBlob);
}

void TDisegnaDlgCore::FillSchemaTable(plat::MemTable& tblSchema) const
{
    // The caller may pass a fresh table or one used before: the structure is made only when the
    // table is closed, and old rows are emptied in either case.
    if (!tblSchema.Active()) {
        DefineSchemaFields(tblSchema);
        tblSchema.CreateDataSet();
    }
    tblSchema.EmptyDataSet();
    for (const auto& w : m_model->GetFormTable()) {
        if (!w->DataSet)
            continue;
        // The check list gives both the ticks and the field order. With A ticked, B not ticked and
        // C ticked, the first position line is "A;C" and the third "A;B;C".
        QStringList checked, all;
        for (const FieldCheck& f : w->CheckListBox1) {
            all << f.Name;
            if (f.Checked)
                checked << f.Name;
        }
        const QString place = QStringList { QString::number(w->Left), QString::number(w->Top),
            QString::number(w->Width), QString::number(w->Height) }
                                  .join(u';');
        tblSchema.Append();
        tblSchema.FieldByName(QStringLiteral("Name"))->setAsString(w->TableName);
        tblSchema.FieldByName(QStringLiteral("Table"))
            ->setAsBytes(plat::DataSetStream::toBytes(*w->DataSet));
        setLines(tblSchema, QStringLiteral("Key"), w->KeyFields);
        setLines(
            tblSchema, QStringLiteral("Position"), { checked.join(u';'), place, all.join(u';') });
        // Notes, constraints and defaults stay null when the window has none, and the load reads a
        // null as no lines.
        if (!w->Notes.empty())
            setLines(tblSchema, QStringLiteral("Note"), pairLines(w->Notes));
        if (!w->Constraints.empty())
            setLines(tblSchema, QStringLiteral("Contraings"), pairLines(w->Constraints));
        if (!w->Defaults.empty())
            setLines(tblSchema, QStringLiteral("Defaults"), pairLines(w->Defaults));
        tblSchema.Post();
    }
}

void TDisegnaDlgCore::clearDrawing()
{
    // m_quiet keeps the model's own reports from marking the drawing as modified. It is always
    // lowered at the end, so LoadSchemaFile has to raise it again after this call.
    m_quiet = true;
    m_model->ClearAll(true);
    m_queries->EmptyDataSet();
    m_model->ScaleFactor = 0;
    CurrentFieldName.clear();
    m_quiet = false;
}

void TDisegnaDlgCore::NewSchema()
{
    clearDrawing();
    SchemaFileName.clear();
    // This comes after the clearing, so listeners are told of an unmodified drawing once it is
    // already empty.
    SetModified(false);
}

void TDisegnaDlgCore::SaveSchemaFile()
{
    plat::MemTable schema;
    // The inner tables are built first, because each goes into the project record as one finished
    // byte stream.
    FillSchemaTable(schema);
    plat::MemTable project;
    DefineProjectFields(project);
    project.CreateDataSet();
    QStringList rules;
    m_model->SaveEditorRules(rules, true, 0);
    project.Append();
    project.FieldByName(kScale)->setAsInteger(m_model->ScaleFactor);
    project.FieldByName(kTabelle)->setAsBytes(plat::DataSetStream::toBytes(schema));
    project.FieldByName(kEditor)->setAsBytes(linesToBlob(rules));
    project.FieldByName(kQuery)->setAsBytes(plat::DataSetStream::toBytes(*m_queries));
    project.Post();
    // If writing fails the exception leaves here, so Modified stays as it was and the file is not
    // reported as recent.
    plat::saveFileAtomically(
        SchemaFileName, [&project](QIODevice& d) { plat::DataSetStream::write(project, d); },
        QStringLiteral("schema file"));
    if (OnRecentFile)
        OnRecentFile(SchemaFileName);
    SetModified(false);
}

void TDisegnaDlgCore::LoadSchemaFile(const QString& file)
{
    // The old drawing goes before the file is read, so it is not there to return to if the load
    // fails.
    clearDrawing();
    SchemaFileName = file;
    m_quiet = true;
    try {
        plat::MemTable stored;
        stored.LoadFromFile(file);
        stored.First();
        plat::MemTable schema;
        // A file without a record is not an error: each part is then taken as empty and the
        // drawing opens blank.
        const QByteArray tables = stored.IsEmpty() ? QByteArray() : bytesOf(stored, kTabelle);
        if (!tables.isEmpty())
            plat::DataSetStream::fromBytes(schema, tables);
        const QStringList rules
            = stored.IsEmpty() ? QStringList() : blobToLines(bytesOf(stored, kEditor));
        // The table is still closed when the file held no table windows, and the loop is then left
        // out.
        if (schema.Active()) {
            for (schema.First(); !schema.Eof(); schema.Next()) {
                const QByteArray image = bytesOf(schema, QStringLiteral("Table"));
                // A window without a table image has nothing to show and is passed over, along
                // with its notes and keys.
                if (image.isEmpty())
                    continue;
                plat::MemTable table;
                plat::DataSetStream::fromBytes(table, image);
                const QStringList keys = blobToLines(bytesOf(schema, QStringLiteral("Key")));
                const QStringList position
                    = blobToLines(bytesOf(schema, QStringLiteral("Position")));
                // The stored position restores field order, ticks and place. Notes, constraints
                // and defaults are added to the finished window afterwards, which is why Changed
                // is called once more below.
                TTableFieldsDlgCore& w = AddTableWindow(
                    textOf(schema, QStringLiteral("Name")), table, &keys, false, &position);
                for (const auto& [field, text] :
                    readPairs(blobToLines(bytesOf(schema, QStringLiteral("Note")))))
                    w.Notes.emplace(field, text);
                for (const auto& [field, text] :
                    readPairs(blobToLines(bytesOf(schema, QStringLiteral("Contraings")))))
                    w.Constraints.emplace(field, text);
                for (const auto& [field, text] :
                    readPairs(blobToLines(bytesOf(schema, QStringLiteral("Defaults")))))
                    w.Defaults.emplace(field, text);
                w.Changed();
            }
        }
        // The rule lines are loaded once the table windows exist. CreateRules follows at the very
        // end, after the scale is set.
        m_model->LoadEditorRules(rules);
        const QByteArray queries = stored.IsEmpty() ? QByteArray() : bytesOf(stored, kQuery);
        if (!queries.isEmpty()) {
            plat::MemTable saved;
            plat::DataSetStream::fromBytes(saved, queries);
            for (saved.First(); !saved.Eof(); saved.Next()) {
                // Rows are copied field by field instead of taking over the stored table, so the
                // drawing's query table keeps its own structure even when the file has fewer or
                // other columns.
                m_queries->Append();
                copyByName(saved, *m_queries);
                m_queries->Post();
            }
            m_queries->First();
        }
        const plat::Field* scale = stored.IsEmpty() ? nullptr : stored.FindField(kScale);
        // A missing or null scale counts as 0, the same value that clearDrawing sets.
        m_model->ScaleFactor = scale && !scale->IsNull() ? scale->AsInteger() : 0;
        m_model->CreateRules(true);
    } catch (...) {
        // Nothing of a broken file stays, and no name: the next save asks where to write,
        // so the broken file is never overwritten unasked.
        clearDrawing();
        SchemaFileName.clear();
        SetModified(false);
        throw;
    }
    m_quiet = false;
    if (OnRecentFile)
        OnRecentFile(file);
    // The flag is cleared last, so whatever the load set along the way ends as an unmodified
    // drawing.
    SetModified(false);
}
