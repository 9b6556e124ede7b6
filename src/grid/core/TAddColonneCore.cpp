/*
 * Adds a field to the table an endpoint has open, or removes one, by the way the table is stored.
 * A database table is altered by a statement that runDdl() runs and, where the server allows it,
 * can take back; a table in memory is rebuilt with new definitions by restructure(), which carries
 * its rows over through a copy. Add and Remove check their input first, then change the table, and
 * last call afterChange() to save. AddAsRule does the same as Add and also records the new field
 * as a rule in the project.
 */
#include "grid/core/TAddColonneCore.h"

#include "endpoints/core/TImporter.h"
#include "endpoints/core/ValueListSink.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DriverInfo.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "platform/ui/Ui.h"
#include "project/core/TImportManager.h"

#include <optional>

namespace {

QString addColText(const char* id, const char* italian)
{
    return plat::Lang::tr(QString::fromLatin1(id), QString::fromUtf8(italian));
}

// Creates table again with defs and brings back the rows of work by field name. Rows that
// predate a required field come back without a value for it: the flag holds for the
// records posted from then on.
void recreateWith(plat::MemTable& table, const plat::FieldDefs& defs, plat::MemTable& work)
{
    table.Close();
    plat::FieldDefs open;
    for (plat::FieldDef d : defs) {
        d.required = false;
        open.Add(d);
    }
    table.FieldDefs() = open;
    table.CreateDataSet();
    table.CopyDataSet(work, plat::coRestart | plat::coAppend);
    for (int i = 0; i < defs.Count(); ++i) {
        if (!defs[i].required)
            continue;
        // Set in the definition and in the live field alike, since the table is already open and
        // was created from definitions without the flag.
        table.FieldDefs()[i].required = true;
        if (plat::Field* f = table.FindField(defs[i].name))
            f->setRequired(true);
    }
}

// The structure of an open dataset as definitions.
plat::FieldDefs defsOf(const plat::DataSet& ds)
{
    plat::FieldDefs defs;
    for (const plat::Field* f : ds.Fields()) {
        plat::FieldDef d;
        d.name = f->FieldName();
        d.dataType = f->DataType();
        d.size = f->Size();
        d.precision = f->Precision();
        d.required = f->Required();
        d.readOnly = f->ReadOnly();
        defs.Add(d);
    }
    return defs;
}

// Gives table the structure edit makes of its own, keeping its rows; when that fails the
// table is made again as it was, rows included, and the error passes on.
void restructure(plat::MemTable& table, const std::function<void(plat::FieldDefs&)>& edit,
    const std::function<void(const QString&)>& status)
{
    table.CheckBrowseMode();
    const plat::FieldDefs before = defsOf(table);
    plat::FieldDefs after = before;
    // The edit works on a copy before the table is touched: if it throws, nothing has to be
    // undone.
    edit(after);
    plat::MemTable work;
    status(QStringLiteral("Crate copy table"));
    // The copy takes no required flags either, so rows that already lack such a value still get
    // across.
    for (plat::FieldDef d : before) {
        d.required = false;
        work.FieldDefs().Add(d);
    }
    work.CreateDataSet();
    work.CopyDataSet(table, plat::coRestart | plat::coAppend);
    status(QStringLiteral("End Crate copy table"));
    status(QStringLiteral("Add new field"));
    try {
        recreateWith(table, after, work);
    } catch (...) {
        // The rows are still in work, so the old structure can be filled from it even if the table
        // was left half built.
        recreateWith(table, before, work);
        throw;
    }
}

// Tells whether a change of structure can be rolled back with the transaction. MySQL and MariaDB,
// for example, commit on such a statement by themselves, so a guard there would promise nothing.
bool canTakeBack(const plat::Connection& c)
{
    switch (c.driver().kind) {
    case plat::DriverKind::PostgreSQL:
    case plat::DriverKind::SQLite:
    case plat::DriverKind::Firebird:
        return true;
    default:
        return false;
    }
}

} // namespace

TAddColonneCore::TAddColonneCore(TImporter& endpoint)
    : m_endpoint(endpoint)
{
}

TAddColonneCore::Path TAddColonneCore::StoragePath() const
{
    bool isMemory = false;
    m_endpoint.GetDB(isMemory);
    if (!isMemory)
        return Path::Database;
    return m_endpoint.IsOpenClientDataSet() ? Path::ClientFile : Path::Memory;
}

// A name's position is the ordinal of its type, which Add() and RuleParameters() rely on when they
// take a typeOrdinal. The list is built on the first call and kept.
const QStringList& TAddColonneCore::TypeNames()
{
    static const QStringList names = [] {
        QStringList l;
        for (int i = 0; i <= int(plat::FieldType::ftObject); ++i)
            l << plat::fieldTypeName(plat::FieldType(i));
        return l;
    }();
    return names;
}

QStringList TAddColonneCore::AvailableFields() const
{
    bool isMemory = false;
    plat::DataSet* ds = m_endpoint.GetDB(isMemory);
    QStringList names;
    if (ds && ds->Active())
        for (const plat::Field* f : ds->Fields())
            names << f->FieldName().toUpper();
    return names;
}

// A type without a size gives 0 and its text isn't read. Otherwise " 20 " gives 20, while an empty
// text, "abc" or "-1" throws.
int TAddColonneCore::SizeOf(int typeOrdinal, const QString& sizeText)
{
    if (!HasSize(typeOrdinal))
        return 0;
    bool ok = false;
    const int size = sizeText.trimmed().toInt(&ok);
    if (!ok || size < 0)
        throw plat::ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(sizeText));
    return size;
}

QString TAddColonneCore::PreviewSQL(const QString& name, int typeOrdinal,
    const QString& defaultValue, bool required, const QString& sizeText) const
{
    // The type map is read into the endpoint's list; an endpoint outside a window has none,
    // and without one every type would come out unmapped.
    class Lines : public ValueListSink {
    public:
        QStringList lines() const override { return m_lines; }
        void setLines(const QStringList& lines) override { m_lines = lines; }

    private:
        QStringList m_lines;
    } own;
    // Puts the endpoint's own list back on the way out, also when GetAlterSQLTable() throws. It is
    // declared after own and so destroyed before it, which keeps the endpoint from pointing at a
    // list that is gone.
    struct Restore {
        TImporter& imp;
        ValueListSink* was;
        ~Restore() { imp.ValueListEditor = was; }
    } restore { m_endpoint, m_endpoint.ValueListEditor };
    if (!m_endpoint.ValueListEditor)
        m_endpoint.ValueListEditor = &own;
    return m_endpoint.GetAlterSQLTable(
        name, plat::FieldType(typeOrdinal), SizeOf(typeOrdinal, sizeText), required, defaultValue);
}

void TAddColonneCore::status(const QString& text) const
{
    if (OnStatus)
        OnStatus(text);
}

void TAddColonneCore::runDdl(const QString& sql)
{
    // Kept before the run, so the statement can be read afterwards even if it failed.
    LastSQL = sql;
    plat::Connection* c = m_endpoint.Connection;
    if (c && !c->Connected())
        c->Open();
    const bool guarded = c && canTakeBack(*c);
    // Three cases: with no transaction open, one is started and committed here; inside a
    // transaction already open, a savepoint guards the statement so that the earlier work is left
    // alone; on other servers it runs unguarded.
    const bool own = guarded && !c->InTransaction();
    static const QString savepoint = QStringLiteral("calpurna_fields");
    try {
        if (own)
            c->StartTransaction();
        else if (guarded)
            c->ExecSQL(QStringLiteral("SAVEPOINT ") + savepoint);
        m_endpoint.AlterSQLTableText(sql);
        if (own)
            c->Commit();
        else if (guarded)
            c->ExecSQL(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
    } catch (...) {
        try {
            if (own && c->InTransaction())
                c->Rollback();
            else if (guarded)
                c->ExecSQL(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint);
        } catch (...) {
            // The statement's own error is the one to report.
        }
        // The grid shows the table again, as it still is.
        try {
            // A failure here is swallowed so that the rethrow below passes on the first error.
            m_endpoint.OpenTableR(m_endpoint.TableName, -1);
        } catch (...) {
        }
        throw;
    }
    // The change is made by now; this error means that the table couldn't be opened again.
    if (!m_endpoint.OpenTableR(m_endpoint.TableName, -1))
        throw plat::Error(m_endpoint.OpenError);
}

void TAddColonneCore::afterChange(bool removal)
{
    if (m_endpoint.ListFieldDB && TImporter::ReFitFieldHook)
        TImporter::ReFitFieldHook(*m_endpoint.ListFieldDB);
    m_endpoint.SaveChange(removal ? nullptr : Progress, removal);
}

// Returns false after a warning for an empty or a taken name, which the user can correct, and
// throws for the rest. FieldAdded turns true once the table has changed, before afterChange()
// saves, so it stays true if the save throws.
bool TAddColonneCore::Add(const QString& name, int typeOrdinal, const QString& sizeText,
    bool required, const QString& defaultValue, const QString& sql)
{
    FieldAdded = false;
    if (name.trimmed().isEmpty()) {
        plat::Ui::instance().warn(addColText("ID_1", "Specificare un nome di campo"));
        return false;
    }
    if (AvailableFields().contains(name.toUpper())) {
        plat::Ui::instance().warn(addColText("ID_2", "Campo già presente"));
        return false;
    }
    if (typeOrdinal < 0 || typeOrdinal >= TypeNames().size())
        throw plat::Error(QStringLiteral("Unknown field type"));
    const plat::FieldType type = plat::FieldType(typeOrdinal);
    const Path path = StoragePath();
    if (path == Path::Database) {
        // A statement given by the caller replaces the generated one; type, size, default and
        // required flag then have no effect here.
        runDdl(sql.trimmed().isEmpty()
                ? PreviewSQL(name, typeOrdinal, defaultValue, required, sizeText)
                : sql);
    } else {
        // Read before the table is touched, so a bad size throws with the structure unchanged.
        const int size = SizeOf(typeOrdinal, sizeText);
        auto edit = [&](plat::FieldDefs& defs) { defs.Add(name, type, size, required); };
        bool isMemory = false;
        auto* table = dynamic_cast<plat::MemTable*>(m_endpoint.GetDB(isMemory));
        if (!table || !table->Active())
            throw plat::Error(QStringLiteral("No table is open"));
        const auto st = [this](const QString& t) { status(t); };
        restructure(*table, edit, st);
        plat::MemTable* client = m_endpoint.GetDBClient();
        if (path == Path::ClientFile && client && client != table) {
            try {
                restructure(*client, edit, st);
            } catch (...) {
                // The first table already has the field, so it is rebuilt without it to match the
                // second again. The name was checked as new above, so dropping by name hits
                // nothing else.
                restructure(
                    *table,
                    [&](plat::FieldDefs& defs) {
                        plat::FieldDefs kept;
                        for (const plat::FieldDef& d : defs)
                            if (d.name.compare(name, Qt::CaseInsensitive) != 0)
                                kept.Add(d);
                        defs = kept;
                    },
                    st);
                throw;
            }
        }
    }
    FieldAdded = true;
    afterChange(false);
    return true;
}

// Four parts, each closed by the character U+0004: a field NOTE of size 20 in the origin list
// gives 0, NOTE, the type's name and 20. Another list gives 1 as the first part, and a type
// without a size gives 0 as the last.
QString TAddColonneCore::RuleParameters(
    const QString& name, int typeOrdinal, const QString& sizeText) const
{
    const QChar sep(0x0004);
    const QString side
        = m_endpoint.GetTipoLista() == tlOrigine ? QStringLiteral("0") : QStringLiteral("1");
    return side + sep + name + sep + TypeNames().value(typeOrdinal) + sep
        + (HasSize(typeOrdinal) ? sizeText : QStringLiteral("0")) + sep;
}

// The rule is recorded after the field exists, so a refused or failed Add() leaves none. Without a
// TImportManager behind the endpoint the field is still added and true is returned.
bool TAddColonneCore::AddAsRule(const QString& name, int typeOrdinal, const QString& sizeText,
    bool required, const QString& defaultValue, const QString& sql)
{
    if (!Add(name, typeOrdinal, sizeText, required, defaultValue, sql) || !FieldAdded)
        return false;
    if (auto* project = dynamic_cast<TImportManager*>(m_endpoint.ImportManager))
        project->AddRegolaAvanzata(kindNumber(RuleKind::AddField), QStringLiteral(" "),
            QStringLiteral(" "), RuleParameters(name, typeOrdinal, sizeText), plat::TColor(32768),
            0);
    return true;
}

bool TAddColonneCore::Remove(const QString& listedName)
{
    if (listedName.isEmpty()) {
        plat::Ui::instance().warn(addColText("ID_3", "Selezionare campo da eliminare"));
        return false;
    }
    bool isMemory = false;
    plat::DataSet* ds = m_endpoint.GetDB(isMemory);
    const plat::Field* field = ds && ds->Active() ? ds->FindField(listedName) : nullptr;
    if (!field)
        throw plat::DataSetError(
            QStringLiteral("Field '%1' not found").arg(listedName), listedName);
    // The name as the table has it: a database that keeps case needs that spelling.
    const QString name = field->FieldName();
    const Path path = StoragePath();
    if (path == Path::Database) {
        runDdl(m_endpoint.GetDropSQLTable(name));
    } else {
        auto drop = [&](plat::FieldDefs& defs) {
            plat::FieldDefs kept;
            for (const plat::FieldDef& d : defs)
                if (d.name.compare(name, Qt::CaseInsensitive) != 0)
                    kept.Add(d);
            defs = kept;
        };
        auto* table = dynamic_cast<plat::MemTable*>(ds);
        if (!table)
            throw plat::Error(QStringLiteral("No table is open"));
        const auto st = [this](const QString& t) { status(t); };
        restructure(*table, drop, st);
        plat::MemTable* client = m_endpoint.GetDBClient();
        // The second table is rebuilt only if it has the field, as it may differ from the first.
        if (path == Path::ClientFile && client && client != table && client->FindField(name))
            restructure(*client, drop, st);
    }
    afterChange(true);
    return true;
}
