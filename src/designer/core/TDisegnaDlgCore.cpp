// The schema designer's drawing: its table windows, the field editor, the DDL script and the
// saved queries. The schema file is in TDisegnaDlgCore_File.cpp.

#include "designer/core/TDisegnaDlgCore.h"

#include "dbobjects/core/TImportInfo.h"
#include "dbobjects/core/TSQLConvert.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/core/TableViewer.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "project/core/ProjectDocument.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <utility>

namespace {

// The note box keeps what the user typed; the field list stores CR LF line breaks as "<br>".
QString crlf(QString text)
{
    // The order matters: both CR LF and a lone CR are first brought down to LF, and only then is
    // LF widened. Without the first step the second would turn CR LF into two breaks. Text such as
    // "a" CR LF "b" CR "c" comes out with exactly one CR LF between its parts.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return text;
}

// The rows of from into to, each value taken from the field of from that names it (names:
// pairs of to's field and from's field; an empty from-name leaves the value empty). A value
// that the new type cannot hold is left empty; a required field left empty refuses the row
// (the caller's edit then fails and nothing changes).
void copyRows(
    plat::DataSet& from, plat::MemTable& to, const std::vector<std::pair<QString, QString>>& names)
{
    // A closed source gives no rows, so the target stays as created, with structure and no
    // records.
    if (!from.Active())
        return;
    // The source is usually a window's live table, so its record position is noted here and put
    // back after the walk.
    const int keep = from.RecNo();
    // The fields are looked up once, before the rows. A target name that to lacks drops out of the
    // map, and a source name that is empty or not found stays in it as null, which leaves that
    // cell empty.
    std::vector<std::pair<plat::Field*, plat::Field*>> map;
    for (const auto& [target, source] : names) {
        plat::Field* s = source.isEmpty() ? nullptr : from.FindField(source);
        plat::Field* t = to.FindField(target);
        if (t)
            map.emplace_back(t, s);
    }
    for (from.First(); !from.Eof(); from.Next()) {
        to.Append();
        for (const auto& [t, s] : map) {
            // Append has left the new record's fields empty, so skipping a null or unmapped value
            // is enough to keep it empty.
            if (!s || s->IsNull())
                continue;
            try {
                t->setAsVariant(s->AsVariant());
            } catch (const plat::ConvertError&) {
                // The value does not fit the new type: the cell stays empty.
            }
        }
        // Post is outside the try block, so only a failed conversion is forgiven. A record that
        // the table refuses ends the copy with an exception.
        to.Post();
    }
    // RecNo is not above 0 when there was no current record, and then there is no place to go back
    // to.
    if (keep > 0 && keep <= from.RecordCount())
        from.setRecNo(keep);
    to.First();
}

// The keys of a window as the converter writes its columns (CheckFieldName), so that the
// PRIMARY KEY clause names the columns the CREATE TABLE made.
class KeySource : public dbobjects::TableWindowSource {
public:
    // The names are converted and copied here, so a later change to the window's KeyFields does
    // not reach this object. CreateScript makes a new one for each window.
    explicit KeySource(const TTableFieldsDlgCore& w)
    {
        for (const QString& k : w.KeyFields)
            m_keys << dbobjects::TSQLConvert::CheckFieldName(k);
    }
    QStringList KeyFieldNames() const override { return m_keys; }
    // No constraints are handed over, because CreateScript writes the foreign keys itself from the
    // model's rules.
    QStringList CreateConstrains(bool) const override { return {}; }

private:
    QStringList m_keys;
};

} // namespace

TDisegnaDlgCore::TDisegnaDlgCore()
    : m_model(std::make_unique<TQueryManagerQV>())
    , m_queries(std::make_unique<plat::MemTable>())
{
    m_model->DisegnoSchema = qtDocumenta;
    m_model->RelationKind = RelationKind;
    // Changes reported by the model mark the drawing as modified, except while m_quiet is set, as
    // it is during a clear or a load. The lambda holds this, which is why the destructor takes it
    // off again.
    m_model->OnStateChange = [this](QObject*) {
        if (!m_quiet)
            SetModified(true);
    };
    // The field definitions must be in place before CreateDataSet builds the table from them.
    DefineQueryFields(*m_queries);
    m_queries->CreateDataSet();
}

TDisegnaDlgCore::~TDisegnaDlgCore()
{
    // The callback is detached before the members are destroyed, so that a change reported while
    // the model is torn down cannot call into an object that is going away.
    m_model->OnStateChange = nullptr;
}

void TDisegnaDlgCore::SetModified(bool modified)
{
    // The flag is set before the callback runs, so a listener that reads Modified sees the new
    // state. The callback is called even when the state did not change.
    Modified = modified;
    if (OnModified)
        OnModified(modified);
}

QString TDisegnaDlgCore::Caption() const
{
    return SchemaFileName.isEmpty() ? plat::txt("TDisegnaDlg_Untitled", "Project: senza nome")
                                    : plat::txt("TDisegnaDlg_Project", "Project:") + SchemaFileName;
}

// ---- Table windows ----

TTableFieldsDlgCore& TDisegnaDlgCore::AddTableWindow(const QString& name, plat::DataSet& table,
    const QStringList* keys, bool activate, const QStringList* position)
{
    // The field order of the drawing: the table is copied with its fields in that order.
    plat::MemTable ordered;
    plat::DataSet* source = &table;
    // Reordering needs all three position lines and an open table. Otherwise the window is made
    // from the table in its own field order.
    if (position && position->size() == 3 && !position->at(2).isEmpty() && table.Active()) {
        // With "ID;Nome" and a table of ID, Citta, Nome the copy has ID, Nome, Citta: the listed
        // fields come first, a listed name that the table lacks is passed over, and the second
        // loop adds what the list left out.
        const QStringList order = position->at(2).split(u';', Qt::SkipEmptyParts);
        std::vector<std::pair<QString, QString>> names;
        for (const QString& n : order)
            if (const plat::Field* f = table.FindField(n)) {
                ordered.FieldDefs().Add(
                    { f->FieldName(), f->DataType(), f->Size(), f->Precision(), f->Required() });
                names.emplace_back(f->FieldName(), f->FieldName());
            }
        // Fields absent from the stored order are appended rather than dropped, so the reordering
        // loses no column.
        for (const plat::Field* f : table.Fields())
            if (ordered.FieldDefs().IndexOf(f->FieldName()) < 0) {
                ordered.FieldDefs().Add(
                    { f->FieldName(), f->DataType(), f->Size(), f->Precision(), f->Required() });
                names.emplace_back(f->FieldName(), f->FieldName());
            }
        ordered.CreateDataSet();
        copyRows(table, ordered, names);
        source = &ordered;
    }
    TQueryManagerQV& m = *m_model;
    TTableFieldsDlgCore& w = m.AddMemTable(name, *source);
    // Busy is raised while keys, ticks and place are set, and lowered before the one call of
    // Changed that reports them together.
    w.Busy = true;
    if (keys)
        w.KeyFields = *keys;
    if (position && position->size() >= 2) {
        TQueryManagerQV::CheckListField(w.CheckListBox1, position->at(0));
        if (!position->at(1).isEmpty()) {
            // Empty parts are kept so that each number holds its place. "10;20;300" sets Left 10,
            // Top 20 and Width 300 and leaves the height alone, while "10;x;300;200" gives Top 0.
            const QStringList p = position->at(1).split(u';');
            // A number that is not one reads as 0; a placement line of fewer than four
            // numbers leaves the rest where the window stands.
            const auto at = [&p](int i, int current) {
                return i < p.size() ? p.at(i).trimmed().toInt() : current;
            };
            w.Left = at(0, w.Left);
            w.Top = at(1, w.Top);
            w.Width = at(2, w.Width);
            w.Height = at(3, w.Height);
        }
    }
    w.Busy = false;
    // A schema load passes a position and no activate, so the windows it adds do not take over the
    // active place one after another.
    if (!position || activate)
        m.SetActiveWin(w.TableName);
    w.Changed();
    return w;
}

TTableFieldsDlgCore* TDisegnaDlgCore::FindWindow(const QString& name) const
{
    // The comparison is case sensitive. The window stays owned by the model, so the pointer must
    // not be kept beyond the window's life.
    for (const auto& w : m_model->GetFormTable())
        if (w->TableName == name)
            return w.get();
    return nullptr;
}

QString TDisegnaDlgCore::NewTableName() const
{
    // Two new tables never share a name: a number in use is drawn again, and past ten
    // thousand windows the next free number is taken.
    for (int tries = 0; tries < 100; ++tries) {
        // The upper bound is exclusive, so the number drawn is from 0 to 9999.
        const QString name
            = QStringLiteral("tbl") + QString::number(QRandomGenerator::global()->bounded(10000));
        if (!FindWindow(name))
            return name;
    }
    // Reached after a hundred draws that all hit a name in use. Counting up from 0 must end, since
    // the drawing has a finite number of windows: with tbl0 and tbl1 taken the result is tbl2.
    for (int n = 0;; ++n) {
        const QString name = QStringLiteral("tbl") + QString::number(n);
        if (!FindWindow(name))
            return name;
    }
}

TTableFieldsDlgCore* TDisegnaDlgCore::AddFromImporter(
    TImporter& importer, const QString& table, bool query)
{
    // The name is tested before anything is read, so a table already drawn costs no access to the
    // importer.
    if (FindWindow(table))
        return nullptr;
    plat::MemTable rows;
    QStringList keys;
    if (query) {
        plat::MemTable* saved
            = importer.ImportManager ? importer.ImportManager->GetSavedQueries() : nullptr;
        if (!saved)
            return nullptr;
        // The query is opened as the importer's own dataset, and its rows are then copied into the
        // local table. A query window gets an empty key list, because only the table branch asks
        // for keys.
        importer.OpenQuery(saved, table, true);
        if (!importer.GetDataSet() || !importer.GetDataSet()->Active())
            return nullptr;
        rows.CopyDataSet(*importer.GetDataSet());
    } else {
        TableViewer viewer;
        // The viewer directs the reading into the local table, so a failed read is thrown before
        // any window exists.
        viewer.table = &rows;
        if (!importer.OpenTable(table, &viewer, -1, false))
            throw plat::Error(
                plat::txt("TDisegnaDlg_TableNotRead", "Tabella %1 non letta").arg(table));
        // The inspector is optional. Without one the table is still added, with no key fields. The
        // field names it returns are not used here, as the structure comes from the rows read.
        if (TImportInfo* info = importer.ImportInfo) {
            QStringList fields;
            info->GetFieldNamesAndKey(table, fields, keys);
        }
    }
    return &AddTableWindow(table, rows, &keys, true, nullptr);
}

TTableFieldsDlgCore& TDisegnaDlgCore::AddFromFile(const QString& file)
{
    plat::MemTable rows;
    // The file is read before the window is made, so a failed load adds nothing. With no position
    // given, the new window becomes the active one even though activate is false.
    rows.LoadFromFile(file);
    return AddTableWindow(QFileInfo(file).fileName(), rows, nullptr, false, nullptr);
}

// ---- Field editor ----

QStringList TDisegnaDlgCore::TypeNames()
{
    QStringList names;
    // The upper limit matches the one in ReadField, so the type name shown for a field is one that
    // this list contains.
    for (int i = 0; i <= 50; ++i)
        names << plat::fieldTypeName(plat::fieldTypeFromOrdinal(i));
    return names;
}

bool TDisegnaDlgCore::AsSize(plat::FieldType type)
{
    // The rule is shared with the project document, so the designer and the project agree on which
    // types carry a size. The precision test works the same way.
    return ProjectDocument::AsSize(type);
}

bool TDisegnaDlgCore::AsPrecision(plat::FieldType type)
{
    return ProjectDocument::AsPrecision(type);
}

TDisegnaDlgCore::FieldForm TDisegnaDlgCore::ReadField(
    const TTableFieldsDlgCore& window, const QString& field)
{
    FieldForm f;
    f.table = window.TableName;
    f.name = field;
    const plat::Field* d = window.DataSet ? window.DataSet->FindField(field) : nullptr;
    // A field that is not found, or a window without data, gives a form holding just the table and
    // field names, with the other members at their defaults.
    if (!d)
        return f;
    const int ordinal = int(d->DataType());
    // Ordinals past 50 are outside the editor's list and are shown under the name of ordinal 0.
    f.type = plat::fieldTypeName(plat::fieldTypeFromOrdinal(ordinal <= 50 ? ordinal : 0));
    f.size = d->Size();
    f.precision = d->Precision();
    f.required = d->Required();
    // InKey gives a position in the key, with -1 for a field that is not part of it.
    f.key = window.InKey(field) != -1;
    f.note = window.GetNoteField(field);
    const auto def = window.Defaults.find(field);
    if (def != window.Defaults.end())
        f.defaultValue = def->second;
    return f;
}

QString TDisegnaDlgCore::FieldResultText(FieldResult result)
{
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when a result is added.
    switch (result) {
    case FieldResult::Done:
        return {};
    case FieldResult::NoWindow:
        return plat::txt("TDisegnaDlg_NoWindow", "Nessuna tabella attiva");
    case FieldResult::NoName:
        return plat::txt("TDisegnaDlg_NoFieldName", "Nome campo non indicato");
    case FieldResult::NoNameOrType:
        return plat::txt("TDisegnaDlg_NoNameOrType", "Sel name or tipe");
    case FieldResult::NameExists:
        return plat::txt("TDisegnaDlg_NameExists", "Change FName");
    case FieldResult::NoField:
        return plat::txt("TDisegnaDlg_NoField", "Campo non trovato nella tabella attiva");
    }
    return {};
}

TDisegnaDlgCore::FieldResult TDisegnaDlgCore::rebuild(TTableFieldsDlgCore& w, const QString& table,
    const std::vector<std::pair<QString, QString>>& names, plat::MemTable& next,
    const QString& oldField, const QString& newField)
{
    // The caller has filled next with field definitions only. The table is created and filled
    // completely before the model is touched, so a row that cannot be copied throws while the
    // window still has its old table.
    next.CreateDataSet();
    if (w.DataSet)
        copyRows(*w.DataSet, next, names);
    // The window keeps its place, its ticks and its marks across the new structure.
    const std::vector<FieldCheck> ticks = w.CheckListBox1;
    const int left = w.Left, top = w.Top, width = w.Width, height = w.Height;
    // The model replaces the table of its active window, so w must be that window, as it is in
    // SaveField, NewField and DeleteField. An empty table name, which DeleteField passes, keeps
    // the current one.
    m_model->UpdateActiveDataSet(table.isEmpty() ? w.TableName : table, next, oldField, newField);
    // The ticks are put back by field name from the copy taken before the update. When "Nome"
    // becomes "Titolo", the tick of "Nome" goes to "Titolo". With both names empty, as for a new
    // or deleted field, each tick returns to its own name.
    for (const FieldCheck& f : ticks) {
        const QString name = f.Name == oldField && !newField.isEmpty() ? newField : f.Name;
        w.SetChecked(name, f.Checked);
    }
    w.Left = left;
    w.Top = top;
    w.Width = width;
    // A negative height is raised to 0.
    w.Height = std::max(height, 0);
    w.Changed();
    SetModified(true);
    return FieldResult::Done;
}

namespace {

plat::FieldDef defOf(const plat::Field& f)
{
    return { f.FieldName(), f.DataType(), f.Size(), f.Precision(), f.Required() };
}

void applyForm(plat::FieldDef& d, const TDisegnaDlgCore::FieldForm& form)
{
    bool ok = false;
    // A type name that is not recognised leaves the definition's type alone. SaveField thereby
    // keeps the field's old type, while NewField has already refused such a name.
    const plat::FieldType type = plat::fieldTypeFromName(form.type, &ok);
    if (ok)
        d.dataType = type;
    d.name = form.name;
    d.required = form.required;
    // Size and precision depend on the type just settled, so they come after it. For a type that
    // does not carry them the form's numbers are replaced by 0.
    d.size = TDisegnaDlgCore::AsSize(d.dataType) ? form.size : 0;
    d.precision = TDisegnaDlgCore::AsPrecision(d.dataType) ? form.precision : 0;
}

void keepExtras(TTableFieldsDlgCore& w, const TDisegnaDlgCore::FieldForm& form)
{
    // Only texts that were filled in are written. SaveField has by then removed the field's old
    // entries, so an empty box leaves no entry. This runs after rebuild has succeeded, under the
    // field's new name.
    if (!form.note.isEmpty())
        w.SetNoteField(form.name, crlf(form.note));
    if (!form.constraint.isEmpty())
        w.SetConstraintField(form.name, crlf(form.constraint));
    if (!form.defaultValue.isEmpty())
        w.Defaults[form.name] = form.defaultValue;
}

} // namespace

TDisegnaDlgCore::FieldResult TDisegnaDlgCore::SaveField(const FieldForm& form)
{
    TTableFieldsDlgCore* w = m_model->GetActiveWin();
    if (!w || !w->DataSet)
        return FieldResult::NoWindow;
    if (form.name.isEmpty())
        return FieldResult::NoName;
    // CurrentFieldName tells which field is edited. The form's name is the new one and may differ.
    if (!w->DataSet->FindField(CurrentFieldName))
        return FieldResult::NoField;
    // A change of case alone, such as "nome" to "Nome", is allowed: the lookup would find the
    // edited field itself and wrongly report a clash.
    if (form.name.compare(CurrentFieldName, Qt::CaseInsensitive) != 0
        && w->DataSet->FindField(form.name))
        return FieldResult::NameExists;
    plat::MemTable next;
    std::vector<std::pair<QString, QString>> names;
    for (const plat::Field* f : w->DataSet->Fields()) {
        plat::FieldDef d = defOf(*f);
        if (f->FieldName() == CurrentFieldName) {
            applyForm(d, form);
            // The pair joins the new name to the old one, which is how the values follow a renamed
            // field into the new table.
            names.emplace_back(form.name, CurrentFieldName);
        } else {
            names.emplace_back(d.name, d.name);
        }
        next.FieldDefs().Add(d);
    }
    const QStringList keys = w->KeyFields;
    QStringList newKeys;
    // A renamed key field keeps its place, as the order of a composite key matters. With keys A,
    // B, C and B renamed to X the result is A, X, C, and with the key box cleared it is A, C.
    for (const QString& k : keys)
        if (k.compare(CurrentFieldName, Qt::CaseInsensitive) != 0)
            newKeys << k;
        else if (form.key)
            newKeys << form.name;
    // A field that was not in the key before goes to its end. The test stops one already carried
    // over by the loop from being added twice.
    if (form.key && !newKeys.contains(form.name, Qt::CaseInsensitive))
        newKeys << form.name;
    // These copies are the way back: the entries are changed before rebuild, and rebuild can
    // throw.
    const auto notes = w->Notes;
    const auto constraints = w->Constraints;
    const auto defaults = w->Defaults;
    try {
        w->DeleteNoteField(CurrentFieldName);
        w->DeleteConstraintField(CurrentFieldName);
        w->Defaults.erase(CurrentFieldName);
        w->KeyFields = newKeys;
        rebuild(*w, form.table, names, next, CurrentFieldName, form.name);
    } catch (...) {
        // The window gets its old notes, constraints, defaults and keys again, and the error goes
        // on to the caller. CurrentFieldName has not changed yet, so the form can be corrected and
        // saved again.
        w->Notes = notes;
        w->Constraints = constraints;
        w->Defaults = defaults;
        w->KeyFields = keys;
        SetModified(true);
        throw;
    }
    keepExtras(*w, form);
    // The editor follows the rename, so a second save finds the field under its new name.
    CurrentFieldName = form.name;
    return FieldResult::Done;
}

TDisegnaDlgCore::FieldResult TDisegnaDlgCore::NewField(const FieldForm& form)
{
    // The type is only tested here; applyForm converts it later. The test comes before the window
    // check, so an incomplete form is reported first.
    bool typed = false;
    plat::fieldTypeFromName(form.type, &typed);
    if (form.name.isEmpty() || !typed)
        return FieldResult::NoNameOrType;
    TTableFieldsDlgCore* w = m_model->GetActiveWin();
    if (!w || !w->DataSet)
        return FieldResult::NoWindow;
    if (w->DataSet->FindField(form.name))
        return FieldResult::NameExists;
    plat::MemTable next;
    std::vector<std::pair<QString, QString>> names;
    for (const plat::Field* f : w->DataSet->Fields()) {
        next.FieldDefs().Add(defOf(*f));
        names.emplace_back(f->FieldName(), f->FieldName());
    }
    plat::FieldDef d;
    applyForm(d, form);
    next.FieldDefs().Add(d);
    // The empty source name leaves the new column empty in the existing rows. If the table has
    // rows and the new field is required, the copy is therefore refused, and the catch block below
    // restores the keys.
    names.emplace_back(form.name, QString());
    const QStringList keys = w->KeyFields;
    // The key is extended before rebuild, so the update already sees the new key. A failure puts
    // the old list back.
    if (form.key)
        w->KeyFields << form.name;
    try {
        rebuild(*w, form.table, names, next, {}, {});
    } catch (...) {
        w->KeyFields = keys;
        SetModified(true);
        throw;
    }
    keepExtras(*w, form);
    CurrentFieldName = form.name;
    return FieldResult::Done;
}

TDisegnaDlgCore::FieldResult TDisegnaDlgCore::DeleteField(const QString& name)
{
    if (name.isEmpty())
        return FieldResult::NoName;
    TTableFieldsDlgCore* w = m_model->GetActiveWin();
    if (!w || !w->DataSet)
        return FieldResult::NoWindow;
    if (!w->DataSet->FindField(name))
        return FieldResult::NoField;
    plat::MemTable next;
    std::vector<std::pair<QString, QString>> names;
    for (const plat::Field* f : w->DataSet->Fields()) {
        if (f->FieldName() == name)
            continue;
        next.FieldDefs().Add(defOf(*f));
        names.emplace_back(f->FieldName(), f->FieldName());
    }
    // A table needs at least one field, so deleting the last one is refused and the window stays
    // unchanged.
    if (names.empty())
        return FieldResult::NoField;
    const QStringList keys = w->KeyFields;
    // The field leaves the key before the new table is built, so the key does not name a column
    // that is gone.
    w->KeyFields.removeIf(
        [&](const QString& k) { return k.compare(name, Qt::CaseInsensitive) == 0; });
    try {
        rebuild(*w, QString(), names, next, {}, {});
    } catch (...) {
        w->KeyFields = keys;
        SetModified(true);
        throw;
    }
    // Note, constraint and default are dropped only once rebuild has succeeded, so the catch block
    // has just the keys to restore.
    w->DeleteNoteField(name);
    w->DeleteConstraintField(name);
    w->Defaults.erase(name);
    if (CurrentFieldName == name)
        CurrentFieldName.clear();
    return FieldResult::Done;
}

// ---- Scripts ----

QString TDisegnaDlgCore::CreateScript(dbobjects::TSQLConvert& convert, bool activeOnly, bool blocks)
{
    LastScriptForActive = activeOnly;
    std::vector<TTableFieldsDlgCore*> windows;
    if (activeOnly) {
        if (TTableFieldsDlgCore* w = m_model->GetActiveWin())
            windows.push_back(w);
    } else {
        for (const auto& w : m_model->GetFormTable())
            windows.push_back(w.get());
    }
    if (windows.empty())
        return {};
    // The lists are created once per converter and emptied on each run, so a converter used again
    // does not repeat the earlier script.
    if (!convert.HasLists())
        convert.CreateList();
    convert.Clear();
    const auto quotedTable = [&](const QString& t) {
        return plat::quoteIdentifier(convert.Syntax, convert.FixName(convert.GetTableName(t)));
    };
    // Each name of the comma-separated list is trimmed, stripped of its quotes, passed through
    // CheckFieldName and quoted again. It is the same conversion that KeySource applies, so a
    // foreign key names columns as CREATE TABLE wrote them.
    const auto quotedFields = [&](const QString& list) {
        QStringList out;
        for (const QString& f : list.split(u',', Qt::SkipEmptyParts))
            out << plat::quoteIdentifier(convert.Syntax,
                dbobjects::TSQLConvert::CheckFieldName(
                    plat::unquoteIdentifier(convert.Syntax, f.trimmed())));
        return out.join(u',');
    };
    // SQLite cannot add a foreign key to a table: there the keys go into CREATE TABLE.
    const bool inTable = convert.Syntax.sqliteCompletion;
    QStringList foreign;
    for (TTableFieldsDlgCore* w : windows) {
        if (!w->DataSet)
            continue;
        const dbobjects::DdlStructure s = dbobjects::DdlStructure::of(*w->DataSet);
        const KeySource keys(*w);
        // The length before this table is added marks where its lines begin, so the search below
        // cannot run back into an earlier table.
        const qsizetype start = convert.TableScript.size();
        convert.SQLCreateTable(s, w->TableName, blocks, &keys);
        QStringList clauses;
        for (const auto& [key, r] : m_model->Rules) {
            Q_UNUSED(key);
            // Rules outside the foreign key range are passed over, as are those of other tables. A
            // script for the active window thus holds only the keys that start from it.
            if (r.Kind < trqForeignKey || r.Kind > trqForeignKeyUpdate || r.Table != w->TableName)
                continue;
            QString references = QStringLiteral("FOREIGN KEY (") + quotedFields(r.Field)
                + QStringLiteral(") REFERENCES ") + quotedTable(r.Table2) + u'('
                + quotedFields(r.Field2) + u')';
            if (!r.Fn.trimmed().isEmpty())
                references += u' ' + r.Fn.trimmed();
            if (inTable) {
                // The leading comma lets the clause follow whatever column or key line stands
                // before it.
                clauses << u',' + references;
                continue;
            }
            const QString statement = QStringLiteral("ALTER TABLE ") + quotedTable(r.Table)
                + QStringLiteral(" ADD ") + references;
            if (blocks)
                foreign << QStringLiteral("<SCRIPT>") << statement << QStringLiteral("</SCRIPT>");
            else
                foreign << statement << QStringLiteral("GO");
        }
        if (!clauses.isEmpty()) {
            // Before the closing parenthesis of this table's column list.
            for (qsizetype i = convert.TableScript.size(); i-- > start;)
                if (convert.TableScript.at(i).trimmed() == QLatin1String(")")) {
                    // Inserting from last to first at the same index keeps the order: with clauses
                    // A and B, B goes in first and A then lands before it.
                    for (qsizetype c = clauses.size(); c-- > 0;)
                        convert.TableScript.insert(i, clauses.at(c));
                    break;
                }
        }
    }
    // The foreign keys (ALTER TABLE) come after every table: a key may name a table drawn
    // after its own.
    for (TTableFieldsDlgCore* w : windows) {
        if (!w->DataSet)
            continue;
        const dbobjects::DdlStructure s = dbobjects::DdlStructure::of(*w->DataSet);
        convert.SQLCreateIndexTable(s, w->TableName, blocks);
    }
    const QStringList lines = convert.TableScript + convert.SequenceScript + convert.TriggerScript
        + foreign + convert.IndexScript;
    return lines.join(QLatin1String("\n"));
}

// ---- Saved queries ----

void TDisegnaDlgCore::SaveQueryAs(const QString& name, const QString& sql)
{
    QStringList rules;
    // The model's rules are saved as they stand at this moment, so the stored query can later be
    // opened with the same rules.
    m_model->SaveEditorRules(rules, true, 0);
    plat::MemTable& q = *m_queries;
    q.Append();
    q.FieldByName(QStringLiteral("Nome"))->setAsString(name);
    q.FieldByName(QStringLiteral("SQL"))->setAsString(sql);
    q.FieldByName(QStringLiteral("Rules"))->setAsBytes(linesToBlob(rules));
    q.Post();
    // A query kept in the drawing is a change of the drawing: the save question follows it.
    SetModified(true);
}

QString TDisegnaDlgCore::OpenSavedQuery()
{
    plat::MemTable& q = *m_queries;
    if (q.IsEmpty())
        return {};
    // Rules and SQL are both read from the record before the model is changed.
    const QStringList rules = blobToLines(q.FieldByName(QStringLiteral("Rules"))->AsBytes());
    const QString sql = q.FieldByName(QStringLiteral("SQL"))->AsString();
    // The drawing's present query rules are cleared first, so the stored ones replace them instead
    // of being added. CreateRules runs last, on the loaded lines.
    m_model->ClearRules(qtQuery);
    m_model->LoadEditorRules(rules);
    m_model->CreateRules(true);
    return sql;
}

bool TDisegnaDlgCore::DeleteSavedQuery()
{
    plat::MemTable& q = *m_queries;
    // Without a record there is nothing to delete, and the drawing is not marked as modified.
    if (q.IsEmpty())
        return false;
    q.Delete();
    SetModified(true);
    return true;
}
