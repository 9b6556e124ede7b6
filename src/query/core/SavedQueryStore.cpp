/*
 * Writes a visual query with its text, rules and diagram into a dataset row, and rebuilds the
 * model from such a row. WriteModel fills the shared fields for project rows and query files,
 * while Archive writes its own smaller set. A save into the project passes CheckForProject first,
 * so a refused name or text leaves the table untouched. On the way back, LoadQueryFile or
 * OpenArchived fills a one-row record by field name, and LoadRecord takes a record into the model.
 * Changes to the project's own tables end with SetStato(spModified).
 */
#include "query/core/SavedQueryStore.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"
#include "platform/sys/AtomicSave.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "project/core/ProjectEditor.h"
#include "query/core/TQueryManagerQV.h"

#include <QBuffer>
#include <QFile>

namespace savedqueries {

namespace {

const QString kName = QStringLiteral("Name");

// The row whose Name equals name (ignoring case, or exactly), as a 1-based record number; 0
// when none. The cursor is left where it was.
int findRow(plat::DataSet& table, const QString& name, Qt::CaseSensitivity cs)
{
    // An inactive or empty table, or one without a Name field, counts as having no match.
    if (!table.Active() || table.IsEmpty())
        return 0;
    const plat::Field* f = table.FindField(kName);
    if (!f)
        return 0;
    // The scan moves the table's cursor, so the record number is taken first and set again at the
    // end; callers move to the found row themselves.
    const int here = table.RecNo();
    int found = 0;
    for (table.First(); !table.Eof(); table.Next())
        if (table.FindField(kName)->AsString().compare(name, cs) == 0) {
            found = table.RecNo();
            break;
        }
    if (here > 0)
        table.setRecNo(here);
    return found;
}

// Calls Edit only when the row is not open yet, so a row just appended stays in insert.
void editRow(plat::DataSet& d)
{
    if (d.State() != plat::dsEdit && d.State() != plat::dsInsert)
        d.Edit();
}

// Skips a field the dataset does not have, so the same writes serve records with fewer fields.
void setField(plat::DataSet& d, const char* field, const QVariant& value)
{
    if (plat::Field* f = d.FindField(QString::fromLatin1(field)))
        f->setValue(value);
}

// A one-row record, emptied (made when it has no table yet), with a fresh row in insert.
void freshRecord(plat::MemTable& record)
{
    if (!record.Active()) {
        if (record.FieldDefs().isEmpty())
            DefineRecord(record);
        record.CreateDataSet();
    } else {
        record.EmptyDataSet();
    }
    record.Append();
}

// source's current row into record's fields of the same names; the others stay null.
void copyByName(plat::DataSet& source, plat::MemTable& record)
{
    freshRecord(record);
    // The target's fields drive the loop: one that source lacks or holds as null is not set in the
    // fresh row, and extra source fields are ignored.
    for (int i = 0; i < record.FieldCount(); ++i) {
        plat::Field* to = record.Fields(i);
        if (const plat::Field* from = source.FindField(to->FieldName()); from && !from->IsNull())
            to->setValue(from->AsVariant());
    }
    record.Post();
}

void writeRecordFile(const QString& path, plat::MemTable& record)
{
    plat::saveFileAtomically(
        path, [&record](QIODevice& out) { record.SaveToStream(out); },
        plat::txt("SavedQuery_FileKind", "file query"));
}

} // namespace

// Ok and Empty end in an empty string, so a caller can tell from the result alone whether there is
// something to show.
QString Message(Check check)
{
    switch (check) {
    case Check::TableName:
    case Check::Taken:
        return plat::Lang::tr(QStringLiteral("IDS_QM03"),
            QStringLiteral("Nome già utilizzato. Cambiare nome per continuare"));
    case Check::NoSelect:
        return plat::Lang::tr(
            QStringLiteral("IDS_QM04"), QStringLiteral("Inserire una query SELECT"));
    case Check::TooLong:
        return plat::txt("SavedQuery_NameTooLong",
            "Il nome della query può avere al massimo %1 "
            "caratteri")
            .arg(kNameLength);
    case Check::Ok:
    case Check::Empty:
        break;
    }
    return {};
}

// "create procedure p as select 1" holds SELECT but, once in capitals, also " PROCEDURE ", so it
// is refused. Both are looked for anywhere in the text, not just at its start.
bool IsSelectText(const QString& text)
{
    const QString t = text.trimmed().toUpper();
    // A procedure's text is run, never kept as a query (it would run each time the origin
    // opens it).
    return t.contains(QLatin1String("SELECT")) && !t.contains(QLatin1String(" PROCEDURE "));
}

// The first failing test decides the answer, so a name that is both a table and a saved query
// gives TableName. The name is trimmed first: one of blanks alone is Empty, and outer blanks do
// not count towards the 20 characters.
Check CheckForProject(const QString& name, const QString& text, const QStringList& tables,
    const plat::DataSet& queries)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return Check::Empty;
    if (n.size() > kNameLength)
        return Check::TooLong;
    if (tables.contains(n, Qt::CaseInsensitive))
        return Check::TableName;
    // The analysis name skips the duplicate test because SaveToProject overwrites its row. The
    // cast is there because findRow has to move the cursor, which it then puts back.
    if (n.compare(QLatin1String(kAnalysisName), Qt::CaseInsensitive) != 0
        && findRow(const_cast<plat::DataSet&>(queries), n, Qt::CaseInsensitive) > 0)
        return Check::Taken;
    if (!IsSelectText(text))
        return Check::NoSelect;
    return Check::Ok;
}

void WriteModel(const TQueryManagerQV& model, ProjectEditor& project, const QString& text,
    plat::DataSet& record)
{
    editRow(record);
    setField(record, "QUERY", text);
    setField(record, "NumEsterne", int(model.OriginiEsterne.size()));
    setField(record, "UseLocalSQL", model.GetUseLocalSQL());
    // The plain fields are posted before the three streams are written to the same row. lines is
    // emptied between the first two, so that no REGOLE line can carry over into EDITOR.
    record.Post();
    QStringList lines;
    model.SaveSchema(lines);
    project.SaveToStream(lines, record, QStringLiteral("REGOLE"));
    lines.clear();
    model.SaveEditor(lines);
    project.SaveToStream(lines, record, QStringLiteral("EDITOR"));
    plat::MemTable origins;
    QStringList work;
    model.SaveOriginiEsterne(project, origins, work);
    project.SaveToStream(origins, record, QStringLiteral("Esterne"));
    // Opened again because SaveToProject, UpdateProjectRow and the query file writers finish with
    // a Post of their own.
    editRow(record);
}

Check SaveToProject(TQueryManagerQV& model, ProjectEditor& project, const QString& name,
    const QString& text, bool asView, const QStringList& tables)
{
    // A project without a saved-query table answers Empty, for which Message has no text.
    plat::MemTable* queries = project.tblQuery;
    if (!queries)
        return Check::Empty;
    const QString n = name.trimmed();
    const Check check = CheckForProject(n, text, tables, *queries);
    if (check != Check::Ok)
        return check;
    const bool analysis = n.compare(QLatin1String(kAnalysisName), Qt::CaseInsensitive) == 0;
    // Only the analysis query can land on an existing row. For any other name CheckForProject has
    // already ruled out a match, so 0 leads straight to Append. A reused row keeps the Name it
    // has, upper and lower case included.
    const int existing = analysis ? findRow(*queries, n, Qt::CaseInsensitive) : 0;
    if (existing > 0) {
        queries->setRecNo(existing);
        queries->Edit();
    } else {
        queries->Append();
        setField(*queries, "Name", n);
    }
    setField(*queries, "ScaleFactor", model.ScaleFactor);
    setField(*queries, "View", asView);
    WriteModel(model, project, text, *queries);
    queries->Post();
    project.SetStato(spModified);
    return Check::Ok;
}

// Works on whichever row the table's cursor is on, so the caller must have it on the right one.
// Neither the name nor the text is tested here.
void UpdateProjectRow(TQueryManagerQV& model, ProjectEditor& project, const QString& text)
{
    plat::MemTable* queries = project.tblQuery;
    if (!queries || queries->IsEmpty())
        return;
    queries->Edit();
    setField(*queries, "ScaleFactor", model.ScaleFactor);
    WriteModel(model, project, text, *queries);
    queries->Post();
    project.SetStato(spModified);
}

Loaded LoadRecord(TQueryManagerQV& model, ProjectEditor& project, plat::DataSet& record)
{
    Loaded out;
    if (const plat::Field* q = record.FindField(QStringLiteral("QUERY")))
        out.text = q->AsString();
    const plat::Field* n = record.FindField(QStringLiteral("NumEsterne"));
    if (n && n->AsInteger() > 0) {
        plat::MemTable origins;
        project.LoadFromStream(origins, record, QStringLiteral("Esterne"));
        QStringList work;
        model.LoadOriginiEsterne(project, origins, work);
        // Local SQL is switched on only when origins were really loaded, not merely because
        // NumEsterne is above 0, and a model already using it is left alone.
        if (!model.GetUseLocalSQL() && !model.OriginiEsterne.empty())
            model.SetUseLocalSQL(true);
    }
    QStringList lines;
    if (record.FindField(QStringLiteral("EDITOR")))
        project.LoadFromStream(lines, record, QStringLiteral("EDITOR"));
    // A record without a diagram is no failure: the text comes back with diagramLoaded false and
    // no message.
    if (lines.isEmpty())
        return out;
    const QString notCompatible = plat::txt("SavedQuery_NotCompatible",
        "The query is not compatible with the active DB,\nthe schema cannot be loaded");
    // LoadEditor can fail in two ways: false gives the plain message, and a plat::Error adds its
    // own text on a further line. In both cases out.text is already filled.
    try {
        out.diagramLoaded = model.LoadEditor(lines);
        if (!out.diagramLoaded)
            out.message = notCompatible;
    } catch (const plat::Error& e) {
        out.message = notCompatible + QStringLiteral("\n") + e.message();
    }
    return out;
}

void DefineRecord(plat::MemTable& record)
{
    ProjectDocument::DefineQueryFields(record, false);
}

void SaveQueryFile(const TQueryManagerQV& model, ProjectEditor& project, const QString& name,
    const QString& text, const QString& path, plat::MemTable& record)
{
    freshRecord(record);
    // The name is cut to 20 characters here because this path does not go through CheckForProject,
    // which would refuse a longer one.
    setField(record, "Name", name.left(kNameLength));
    WriteModel(model, project, text, record);
    record.Post();
    writeRecordFile(path, record);
}

bool SaveQueryFileChanges(const TQueryManagerQV& model, ProjectEditor& project, const QString& text,
    const QString& path, plat::MemTable& record)
{
    if (path.isEmpty() || !QFile::exists(path))
        return false;
    // A record still holding the row read from the file keeps its other fields; an empty one gets
    // a fresh row, so that WriteModel has something to write into.
    if (!record.Active() || record.IsEmpty())
        freshRecord(record);
    WriteModel(model, project, text, record);
    record.Post();
    writeRecordFile(path, record);
    return true;
}

void LoadQueryFile(const QString& path, plat::MemTable& record)
{
    // Read into a local table first: when loading fails or finds no row, the exception leaves
    // before record is touched. Only the first row is copied.
    plat::MemTable base;
    base.LoadFromFile(path, plat::MemTable::StorageFormat::sfBinary);
    base.First();
    if (base.Eof())
        throw plat::FileError(path,
            plat::txt("SavedQuery_EmptyFile", "Il file query '%1' non contiene alcuna query")
                .arg(path));
    copyByName(base, record);
}

void WriteTextFile(const QString& path, const QString& text)
{
    QString body = text;
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // The empty piece after a final break is dropped, so "a\nb" and "a\nb\n" both become
    // "a\r\nb\r\n", and an empty text gives an empty file.
    QStringList lines = body.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString out;
    for (const QString& line : lines)
        out += line + QLatin1String("\r\n");
    const QByteArray bytes = plat::encodeText(out);
    plat::saveFileAtomically(
        path, [&bytes](QIODevice& d) { d.write(bytes); },
        plat::txt("SavedQuery_TextKind", "file di testo della query"));
}

QString ReadTextFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw plat::FileError(path,
            plat::txt("SavedQuery_CannotRead", "Impossibile leggere il file '%1': %2")
                .arg(path, f.errorString()));
    QString text = plat::decodeText(f.readAll());
    // Undoes the layout of WriteTextFile: "a\r\nb\r\n" comes back as "a\nb". Just one final break
    // is removed, so blank lines before it survive.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

bool Archive(
    const TQueryManagerQV& model, ProjectEditor& project, const QString& name, const QString& text)
{
    plat::MemTable* archive = project.tblQueryList;
    if (!archive || name.isEmpty())
        return false;
    // Case counts here, unlike in the project's saved queries: "Sales" and "sales" are two archive
    // entries.
    const int row = findRow(*archive, name, Qt::CaseSensitive);
    if (row > 0) {
        archive->setRecNo(row);
        archive->Edit();
    } else {
        archive->Append();
        setField(*archive, "Name", name.left(kNameLength));
    }
    setField(*archive, "QUERY", text);
    archive->Post();
    QStringList lines;
    model.SaveSchema(lines);
    project.SaveToStream(lines, *archive, QStringLiteral("REGOLE"));
    lines.clear();
    model.SaveEditor(lines);
    project.SaveToStream(lines, *archive, QStringLiteral("EDITOR"));
    project.SetStato(spModified);
    // row was found before the write, so 0 means that an entry was appended.
    return row == 0;
}

bool OpenArchived(ProjectEditor& project, const QString& caption, plat::MemTable& record)
{
    plat::MemTable* archive = project.tblQueryList;
    if (!archive)
        return false;
    // An ampersand in a menu caption marks the shortcut key, so it is dropped before the search:
    // "&Sales" looks for "Sales".
    const int row = findRow(*archive, StripAmpersand(caption), Qt::CaseSensitive);
    if (row == 0)
        return false;
    archive->setRecNo(row);
    copyByName(*archive, record);
    return true;
}

QStringList ArchiveNames(ProjectEditor& project)
{
    QStringList out;
    plat::MemTable* archive = project.tblQueryList;
    if (!archive || archive->IsEmpty())
        return out;
    const int here = archive->RecNo();
    // Prepending turns the table order round: rows A, B, C give C, B, A. As in findRow, the cursor
    // goes back afterwards.
    for (archive->First(); !archive->Eof(); archive->Next())
        out.prepend(archive->FieldByName(kName)->AsString());
    if (here > 0)
        archive->setRecNo(here);
    return out;
}

QString StripAmpersand(const QString& text)
{
    QString out = text;
    return out.remove(u'&');
}

QString CreateViewStatement(const plat::SqlSyntax& syntax, const QString& name, const QString& sql)
{
    return QStringLiteral("CREATE VIEW ") + plat::catalogTableName(syntax, name.trimmed())
        + QStringLiteral(" AS ") + sql;
}

void SaveIntoParent(TQueryManagerQV& parent, TTypeRuleQuery kind, const QString& table,
    const QString& field, const QString& sql)
{
    // The key is built from table and field alone, so saving the same sub-query again replaces its
    // rule instead of adding one. Key and Kind must be chosen by the same test; any kind other
    // than trqUnion is stored as trqIn.
    const QString key = kind == trqUnion ? QueryRuleKeys::unionKey(table, field)
                                         : QueryRuleKeys::in(table, field);
    tRuleQuery r;
    r.Key = table + QLatin1Char('.') + field;
    r.Table = table;
    r.Expr = sql;
    r.Op = field;
    r.Field = field;
    r.Kind = kind == trqUnion ? trqUnion : trqIn;
    parent.Rules.Replace(key, r);
    parent.UpdateSchema(true);
}

// "SELECT 1; SELECT 2" has its semicolon at index 8, so the first 9 characters, "SELECT 1;", are
// returned.
QString RecentDescription(const QString& sql)
{
    const qsizetype semi = sql.indexOf(u';');
    return semi < 0 ? sql : sql.left(semi + 1);
}

} // namespace savedqueries
