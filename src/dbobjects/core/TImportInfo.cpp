/*
 * Reads what the database behind an endpoint holds, such as fields, keys, indexes, triggers and
 * routines, and creates, edits or drops these objects. The readers choose a route by endpoint: a
 * remote one is asked through a client made for the call, a database one through its connection,
 * opened on first need, and for field lists the endpoint's own reader is the last resort. Drops
 * ask for confirmation, except that of a foreign key, and then run a generated statement or, for
 * endpoints without a database driver, delete a file. Editing passes the endpoint to dialogs
 * opened by name.
 */
#include "dbobjects/core/TImportInfo.h"

#include "dbobjects/core/CatalogueReader.h"
#include "dbobjects/core/DdlStatements.h"
#include "dbobjects/core/ScriptRunner.h"
#include "dbobjects/core/TSQLConvert.h"
#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/RemoteTableClient.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/core/UiPulse.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "platform/sys/Paths.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

namespace {

// The drivers whose catalogues list triggers, constraints, sequences and procedures.
bool isNamedDriver(plat::DriverKind kind)
{
    // A kind outside this list gives false, and then the endpoint reports no triggers,
    // constraints, sequences or procedures unless it is remote.
    switch (kind) {
    case plat::DriverKind::Firebird:
    case plat::DriverKind::InterBase:
    case plat::DriverKind::MSSQL:
    case plat::DriverKind::Oracle:
    case plat::DriverKind::MySQL:
    case plat::DriverKind::SQLite:
    case plat::DriverKind::PostgreSQL:
        return true;
    default:
        return false;
    }
}

// A remote-table client set up from the endpoint for one call.
std::unique_ptr<RemoteTableClient> remoteFor(const TImporter& imp)
{
    // Each call gets a client of its own, so parameters of one query cannot leak into the next.
    // The caller owns it; the methods below let it go at the end of the expression that uses it.
    std::unique_ptr<RemoteTableClient> web = RemoteTableClient::create();
    web->NetHTTPRequest = imp.NetHTTPRequest;
    web->ClearParams();
    web->FitsRest(imp.ConnessioneRest, imp.RemoteProfile());
    web->bDES = imp.bDES;
    return web;
}

// The connection of a database endpoint, connected.
plat::Connection& connected(const TImporter& imp)
{
    // The endpoint must have a connection object, since the pointer is followed unchecked. The
    // methods below test database() first; RunStatement leaves that to its caller.
    plat::Connection& c = *imp.GetConnection();
    if (!c.Connected())
        c.Open();
    return c;
}

// A name that stays inside its folder: no separators, no relative parts.
bool plainFileName(const QString& name)
{
    // "orders.dbf" passes; "sub/orders.dbf", "..", and an empty name do not. Both kinds of slash
    // are refused on every platform.
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\')
        && name != QLatin1String(".") && name != QLatin1String("..");
}

} // namespace

// A hook that is already set stays, so creating a second inspector does not replace it.
TImportInfo::TImportInfo(QObject* owner)
    : QObject(owner)
{
    // The endpoints come before the inspector: they reach it through this hook.
    if (!TImporter::SetImportInfoHook)
        InstallBinding();
}

// The hook is static and its lambda captures nothing: inspector and endpoint both arrive as
// arguments, so it serves any pair and does not depend on the inspector that installed it.
void TImportInfo::InstallBinding()
{
    TImporter::SetImportInfoHook
        = [](TImportInfo& info, TImporter& importer) { info.BindImporter(&importer); };
}

bool TImportInfo::remote() const
{
    return m_importer && m_importer->FileKind() == endpoint::Kind::Remote;
}

// True needs a bound endpoint, the Connection driver and a connection object, but not an open
// connection; connected() opens it later. After a true result the methods use m_importer without
// testing it again.
bool TImportInfo::database() const
{
    return m_importer && m_importer->DriverKind() == endpoint::Driver::Connection
        && m_importer->GetConnection();
}

bool TImportInfo::namedDriver() const
{
    if (!m_importer || m_importer->DriverKind() != endpoint::Driver::Connection)
        return false;
    const plat::Connection* c = m_importer->GetConnection();
    // A driver name that findDriver does not know gives a null entry and so false, not an error.
    const plat::DriverInfo* d = c ? plat::findDriver(c->DriverName()) : nullptr;
    return d && isNamedDriver(d->kind);
}

// This and the next three answer from the endpoint's kind and driver name alone, without opening
// the connection.
bool TImportInfo::AsTriggerRead() const
{
    return remote() || namedDriver();
}
bool TImportInfo::AsConstraintsRead() const
{
    return remote() || namedDriver();
}
bool TImportInfo::AsGenerator() const
{
    return remote() || namedDriver();
}
bool TImportInfo::AsStoredRead() const
{
    return remote() || namedDriver();
}

// Wider than the four above: every driver that works over a connection counts, whether or not
// isNamedDriver lists it.
bool TImportInfo::AsKeyRead() const
{
    return remote() || (m_importer && m_importer->DriverKind() == endpoint::Driver::Connection);
}

bool TImportInfo::AsSpeedQuery() const
{
    return AsKeyRead();
}

// The pattern of the list readers: remote first, then database, and otherwise false with the list
// untouched. True means that the endpoint could be asked, not that anything was found.
bool TImportInfo::GetStoredProc(QStringList& list)
{
    if (remote()) {
        list = remoteFor(*m_importer)->GetStoredProc();
        return true;
    }
    if (!database())
        return false;
    plat::Connection& c = connected(*m_importer);
    // Emptied before the query, so that a query that throws does not leave names from an earlier
    // call behind.
    list.clear();
    list = catalogue::storedProcedureNames(c);
    return true;
}

bool TImportInfo::GetKeyFieldNames(const QString& table, QStringList& list)
{
    if (remote()) {
        list = remoteFor(*m_importer)->GetKeyFieldNames(table);
        return true;
    }
    if (!database())
        return false;
    list = catalogue::keyFieldNames(connected(*m_importer), table);
    return true;
}

bool TImportInfo::GetIndexes(const QString& table, QStringList& list)
{
    if (remote()) {
        list = remoteFor(*m_importer)->GetIndexes(table);
        return true;
    }
    if (!database())
        return false;
    list = catalogue::indexNames(connected(*m_importer), table);
    return true;
}

bool TImportInfo::GetTrigger(const QString& table, QStringList& list)
{
    // A remote endpoint succeeds here without touching the list, so the caller must pass an empty
    // one to read the result as "none". GetConstraints and GetForeignKeys behave alike.
    if (remote())
        return true;
    if (!database())
        return false;
    list = catalogue::triggerNames(connected(*m_importer), table);
    return true;
}

bool TImportInfo::GetConstraints(const QString& table, QStringList& list)
{
    // The remote-table protocol lists no constraints.
    if (remote())
        return true;
    if (!database())
        return false;
    list = catalogue::constraintNames(connected(*m_importer), table);
    return true;
}

bool TImportInfo::GetForeignKeys(const QString& table, std::vector<catalogue::ForeignKey>& keys)
{
    if (remote())
        return true;
    if (!database())
        return false;
    keys = catalogue::foreignKeys(connected(*m_importer), table);
    return true;
}

bool TImportInfo::GetConstraints(
    const QString& table, QStringList& clauses, bool withPrefix, bool first, QStringList* names)
{
    // Stays empty for a remote endpoint, which therefore gives true and no clauses.
    std::vector<catalogue::ForeignKey> keys;
    if (!GetForeignKeys(table, keys))
        return false;
    for (const catalogue::ForeignKey& fk : keys) {
        // A key without a name (SQLite's) goes without "CONSTRAINT name".
        QString clause = withPrefix && !first ? QStringLiteral(",") : QString();
        // With withPrefix and without first, a key FK_A starts as ",CONSTRAINT FK_A "; without
        // withPrefix it starts as "FK_A ".
        if (!fk.name.isEmpty())
            clause += (withPrefix ? QStringLiteral("CONSTRAINT ") : QString()) + fk.name + u' ';
        clauses << clause + catalogue::foreignKeyClause(fk);
        // Unnamed keys add an empty name too, so that names and clauses stay in step when both
        // lists start out empty.
        if (names)
            *names << fk.name;
    }
    return true;
}

bool TImportInfo::GetGenerator(QStringList& list)
{
    if (!database())
        return false;
    list = connected(*m_importer).GetGeneratorNames(QString(), QString());
    return true;
}

QString TImportInfo::GetTriggerSource(const QString& table, const QString& name)
{
    return database() ? catalogue::triggerSource(connected(*m_importer), table, name) : QString();
}

QString TImportInfo::GetConstraint(const QString& table, const QString& name)
{
    if (!database())
        return {};
    plat::Connection& c = connected(*m_importer);
    // A foreign key reads as in the list of clauses, every column pair.
    for (const catalogue::ForeignKey& fk : catalogue::foreignKeys(c, table))
        if (fk.name == name.trimmed())
            return catalogue::foreignKeyClause(fk);
    // Reached when no foreign key bears the name. That comparison is case-sensitive and ignores
    // only blanks around the name asked for.
    return catalogue::constraintSource(c, table, name);
}

QString TImportInfo::GetViewSource(const QString& view)
{
    return database() ? catalogue::viewSource(connected(*m_importer), view) : QString();
}

QString TImportInfo::GetStored(const QString& name)
{
    return database() ? catalogue::routineSource(connected(*m_importer), name) : QString();
}

bool TImportInfo::GetFieldNames(const QString& table, QStringList& list)
{
    if (!m_importer)
        return false;
    // The name is passed through RestoreTableName before any of the three routes uses it;
    // GetFieldNamesAndKey and GetFullFieldNames take theirs as given.
    const QString name = m_importer->RestoreTableName(table);
    if (remote()) {
        list = remoteFor(*m_importer)->GetFieldsNames(name);
        return true;
    }
    if (database()) {
        list = connected(*m_importer).GetFieldNames(QString(), QString(), name);
        return true;
    }
    // The endpoint's own reader fills the list, but the result is false: true is kept for names
    // from a remote endpoint or a database. A caller that wants these names must look at the list.
    m_importer->GetFieldNames(name, list);
    return false;
}

bool TImportInfo::GetFieldNamesAndKey(const QString& table, QStringList& fields, QStringList& keys)
{
    if (remote()) {
        fields = remoteFor(*m_importer)->GetFieldsNames(table);
        keys = remoteFor(*m_importer)->GetKeyFieldNames(table);
        return true;
    }
    if (!database())
        return false;
    plat::Connection& c = connected(*m_importer);
    fields = c.GetFieldNames(QString(), QString(), table);
    keys = c.GetKeyFieldNames(QString(), QString(), table);
    return true;
}

// Gives one line per field in the form that structureprint::readDescription parses. Only the
// database route builds the full form here; a remote endpoint gives bare names, and the endpoint's
// own reader gets no key list to fill. The database route appends to lines, so the caller passes
// an empty list.
bool TImportInfo::GetFullFieldNames(const QString& table, QStringList& lines, QStringList& keys)
{
    if (remote()) {
        lines = remoteFor(*m_importer)->GetFieldsNames(table);
        keys = remoteFor(*m_importer)->GetKeyFieldNames(table);
        return true;
    }
    if (!database())
        return m_importer && m_importer->GetFullFieldNames(table, lines);
    plat::Connection& c = connected(*m_importer);
    keys = c.GetKeyFieldNames(QString(), QString(), table);
    const auto columns = c.fields(table, m_importer->GetCatalogo(), m_importer->GetSchema());
    UiPulse pulse(nullptr);
    int n = 0;
    for (const plat::ColumnInfo& col : columns) {
        QString line
            = col.name.trimmed() + QStringLiteral(" [") + col.typeName.trimmed() + QLatin1Char(']');
        // A VARCHAR column of length 40 becomes "NAME [VARCHAR] [40]", and a NUMERIC one without a
        // length but with precision 12 and scale 2 becomes "AMOUNT [NUMERIC] (12,2)". A precision
        // whose scale is unknown is left out.
        if (col.length > 0)
            line += QStringLiteral(" [") + QString::number(col.length) + QLatin1Char(']');
        if (col.precision >= 1 && col.scale)
            line += QStringLiteral(" (") + QString::number(col.precision) + QLatin1Char(',')
                + QString::number(*col.scale) + QLatin1Char(')');
        lines << line;
        pulse.tick(++n);
    }
    return true;
}

// Appends one record per column to layout, which must already have the fields NOME, Size and
// PRECISION. A remote endpoint gives true and adds no records.
bool TImportInfo::GetTableSchema(const QString& table, plat::MemTable& layout)
{
    if (remote())
        return true;
    if (!database())
        return false;
    plat::Connection& c = connected(*m_importer);
    const auto columns = c.fields(table, m_importer->GetCatalogo(), m_importer->GetSchema());
    plat::Field* name = layout.FieldByName(QStringLiteral("NOME"));
    plat::Field* size = layout.FieldByName(QStringLiteral("Size"));
    plat::Field* precision = layout.FieldByName(QStringLiteral("PRECISION"));
    UiPulse pulse(nullptr);
    int n = 0;
    for (const plat::ColumnInfo& col : columns) {
        layout.Append();
        name->setAsString(col.name.trimmed());
        if (col.length > 0)
            size->setAsInteger(col.length);
        // This comes after the length on purpose: for a column with a precision the scale replaces
        // the length in Size. Length 8, precision 12 and scale 2 end as PRECISION 12 and Size 2.
        if (col.precision > 0) {
            precision->setAsInteger(col.precision);
            if (col.scale)
                size->setAsInteger(*col.scale);
        }
        layout.Post();
        pulse.tick(++n);
    }
    return true;
}

// Takes the same three routes as GetFieldNames but returns the names themselves, so the callers
// below need not care which route supplied them.
QStringList TImportInfo::fieldNames(const QString& table)
{
    if (!m_importer)
        return {};
    const QString name = m_importer->RestoreTableName(table);
    if (remote())
        return remoteFor(*m_importer)->GetFieldsNames(name);
    if (database())
        return connected(*m_importer).GetFieldNames(QString(), QString(), name);
    QStringList list;
    m_importer->GetFieldNames(name, list);
    return list;
}

QString TImportInfo::GetStringFields(const QString& table)
{
    return fieldNames(table).join(QLatin1Char(','));
}

// Builds a value list in which each field's name holds the place of its value, in the order of
// GetStringFields.
QString TImportInfo::GetStringValues(const QString& table)
{
    const QStringList names = fieldNames(table);
    const plat::DataSet* open
        = m_importer && m_importer->DataSource ? m_importer->DataSource->dataSet() : nullptr;
    QStringList values;
    for (const QString& n : names) {
        const plat::Field* f = open ? open->FindField(n) : nullptr;
        // The type comes from the endpoint's data set. If NAME gives type 0 and ID another, the
        // result is "ID,'NAME'"; a field the data set does not have, or any field when there is no
        // data set, stays unquoted.
        values << (f && ProjectLink::GetTipoCampo(*f) == 0 ? u'\'' + n + u'\'' : n);
    }
    return values.join(QLatin1Char(','));
}

void TImportInfo::ShowSQL(const QString& table)
{
    if (!m_importer)
        return;
    QVariantMap inputs;
    // Stored as a QObject pointer, whatever the endpoint's class, under the key "importer"; the
    // other dialogs here receive it in the same way.
    inputs.insert(
        QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(m_importer)));
    inputs.insert(QStringLiteral("table"), table);
    plat::Ui::instance().runDialog(QStringLiteral("TSQLTabDlg"), inputs);
}

// Describes the columns from the endpoint's data set, not from the catalogue, so the data set must
// be open; otherwise the result is false and the generator is left as it was.
bool TImportInfo::CreateTableScript(
    dbobjects::TSQLConvert& generator, const QString& table, bool script)
{
    const plat::DataSet* open
        = m_importer && m_importer->DataSource ? m_importer->DataSource->dataSet() : nullptr;
    if (!open || !open->Active())
        return false;
    QStringList keys;
    if (const plat::Connection* c = m_importer->GetConnection()) {
        // The table and its columns as the database holds them: a name the database finds
        // unquoted is written unquoted, any other quoted once, keeping its case.
        generator.NamesByOrigin = true;
        generator.OriginSyntax = plat::sqlSyntaxOf(c->DriverName());
        try {
            // The keys are looked up under the endpoint's own table name when it has one, because
            // table is the name the script will create and may differ from it.
            GetKeyFieldNames(m_importer->TableName.isEmpty() ? table : m_importer->TableName, keys);
        } catch (const plat::Error&) {
            // A failed key lookup costs the script its key, not the whole script; a partly filled
            // list is dropped as well.
            keys.clear();
        }
    }
    generator.Clear();
    generator.SQLCreateTable(dbobjects::DdlStructure::of(*open, keys), table, script);
    return true;
}

void TImportInfo::ExecuteProcedure(const QString& procedure)
{
    if (!remote() && !database())
        return;
    // Opened before the dialog, so that a failing connection is reported here and no dialog
    // appears. tableDialog, NewTrigger and NewStored do the same.
    if (database())
        connected(*m_importer);
    QVariantMap inputs;
    inputs.insert(
        QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(m_importer)));
    inputs.insert(QStringLiteral("procedure"), procedure);
    inputs.insert(QStringLiteral("Caption"), QStringLiteral("Stored Proc:") + procedure);
    plat::Ui::instance().runDialog(QStringLiteral("TFitsParamQV"), inputs);
}

bool TImportInfo::Script(const QStringList& lines)
{
    if (!database())
        return false;
    QVariantMap inputs;
    inputs.insert(
        QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(m_importer)));
    // Without lines the entry is left out altogether, so the dialog can tell "none given" from a
    // given text.
    if (!lines.isEmpty())
        inputs.insert(QStringLiteral("lines"), lines);
    return plat::Ui::instance().runDialog(QStringLiteral("TScriptDlg"), inputs).accepted;
}

// Shared by NewGen and EditGenerator: the dialog only writes the script, and it is run here, in
// one transaction. False means cancelled or nothing to run; a failed statement ends in an
// exception.
bool TImportInfo::runSequenceDialog(const QVariantMap& given)
{
    QVariantMap inputs = given;
    inputs.insert(
        QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(m_importer)));
    const plat::Ui::DialogResult r
        = plat::Ui::instance().runDialog(QStringLiteral("TSeq_dlg"), inputs);
    const QString script = r.outputs.value(QStringLiteral("ResultScript")).toString();
    if (!r.accepted || script.trimmed().isEmpty())
        return false;
    dbobjects::ScriptRunner runner(connected(*m_importer));
    runner.Separator = QStringLiteral(";");
    QStringList errors;
    // The runner goes on after a failed statement, so several messages may gather here. mid(6)
    // cuts the six characters of "Error:", so "Error:no such sequence" is kept as "no such
    // sequence".
    runner.OnLog = [&errors](const QString& line) {
        if (line.startsWith(QLatin1String("Error:")))
            errors << line.mid(6);
    };
    // Not ok means that the run was rolled back; the exception carries every message, one to a
    // line, together with the script.
    if (!runner.Run(script).ok())
        throw plat::DatabaseError(errors.join(u'\n'), script);
    return true;
}

bool TImportInfo::NewGen()
{
    if (!database())
        return false;
    return runSequenceDialog({ { QStringLiteral("EditMode"), false } });
}

bool TImportInfo::EditGenerator(const QString& name)
{
    if (!database())
        return false;
    // Read before the dialog opens, so that it can start from the sequence's present value.
    const qint64 value = dbobjects::sequenceValue(connected(*m_importer), name);
    return runSequenceDialog({ { QStringLiteral("EditMode"), true },
        { QStringLiteral("SequenceName"), name }, { QStringLiteral("value"), value } });
}

bool TImportInfo::tableDialog(const char* name, const QString& table, const QString& field)
{
    if (!database())
        return false;
    connected(*m_importer);
    QVariantMap inputs;
    inputs.insert(
        QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(m_importer)));
    inputs.insert(QStringLiteral("table"), table);
    // Only ModifyField names a field; for a new field or index the entry is missing.
    if (!field.isEmpty())
        inputs.insert(QStringLiteral("field"), field);
    return plat::Ui::instance().runDialog(QString::fromLatin1(name), inputs).accepted;
}

bool TImportInfo::ModifyField(const QString& table, const QString& field)
{
    return tableDialog("TModifyFieldTypeDlg", table, field);
}

bool TImportInfo::NewField(const QString& table)
{
    return tableDialog("TNewFields", table, QString());
}

bool TImportInfo::NewIndex(const QString& table)
{
    return tableDialog("TNewIndex", table, QString());
}

// Needs an endpoint but no connection, since a table can also be created as a file: sqlMode tells
// the dialog which case it has. The folder goes in as stored, without the variable replacement
// that dropFile makes.
bool TImportInfo::NewTable()
{
    if (!m_importer)
        return false;
    QVariantMap inputs;
    inputs.insert(
        QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(m_importer)));
    inputs.insert(QStringLiteral("mode"), 0);
    inputs.insert(QStringLiteral("folder"), m_importer->PathDatabase);
    inputs.insert(QStringLiteral("sqlMode"), database());
    return plat::Ui::instance().runDialog(QStringLiteral("TNewTable_dlg"), inputs).accepted;
}

void TImportInfo::RunStatement(TImporter& importer, const QString& sql)
{
    // Opening comes before the guard below, which covers the statement alone. The guard needs its
    // name: an unnamed temporary would be gone before ExecSQL runs.
    plat::Connection& c = connected(importer);
    // The failure is thrown to the caller, which shows it.
    const plat::ErrorsToCaller quiet(c);
    c.ExecSQL(sql);
}

// Drops at once, without the question DeleteConstraint asks, so any confirmation is up to the
// caller.
bool TImportInfo::DeleteForegeinKey(const QString& table, const QString& constraint)
{
    if (!database())
        return false;
    plat::Connection& c = connected(*m_importer);
    const plat::ErrorsToCaller quiet(c);
    // Both names come from the diagram: quoted, they can only name a table and a constraint.
    c.ExecSQL(dbobjects::dropConstraintScript(
        dbobjects::dialectOf(*m_importer), dbobjects::syntaxOf(*m_importer), table, constraint));
    return true;
}

bool TImportInfo::confirmDrop(const QString& question, const QString& name) const
{
    // Only Yes goes ahead; every other answer counts as a refusal. The name follows the question
    // directly, as in "Drop Table:ORDERS".
    return plat::Ui::instance().confirm(
               question + name, plat::Ui::Answer::No, plat::txt("TImportInfo_Confirm", "Confirm"))
        == plat::Ui::Answer::Yes;
}

// Three outcomes: false when there is no database or the user refused, true when the statement
// ran, and an exception when it failed. The SQL is already built when the question appears, so
// building it must not change anything.
bool TImportInfo::dropStatement(const QString& question, const QString& name, const QString& sql)
{
    if (!database() || !confirmDrop(question, name))
        return false;
    RunStatement(*m_importer, sql);
    return true;
}

bool TImportInfo::dropFile(const QString& question, const QString& name)
{
    if (!m_importer || remote() || !confirmDrop(question, name))
        return false;
    // The folder with the project's variables put in.
    const QString folder = m_importer->ImportManager
        ? m_importer->ImportManager->FixVarSost(m_importer->PathDatabase)
        : m_importer->PathDatabase;
    // The name is tested by itself before it is joined to the folder, and the finished path is
    // tested again below.
    if (!plainFileName(name.trimmed()))
        return false;
    // Finds the spelling on disk, such as "orders.dbf" for "ORDERS.DBF", which matters where file
    // names are case-sensitive. Without a match the name is used as given.
    QString path = plat::findFileCaseInsensitive(folder, name.trimmed());
    if (path.isEmpty())
        path = plat::joinPath(folder, name.trimmed());
    // Also turns away a missing file and a directory. These give false, while a file that exists
    // but cannot be removed throws.
    if (!plat::isInsideFolder(folder, path) || !QFileInfo(path).isFile())
        return false;
    if (!QFile::remove(path))
        throw plat::FileError(
            path, plat::txt("TImportInfo_NotDeleted", "Il file non è stato eliminato"));
    return true;
}

bool TImportInfo::DropView(const QString& view)
{
    const QString question = plat::txt("TImportInfo_DropView", "Drop View:");
    // Without a database driver the view's name is taken as the name of a file in the endpoint's
    // folder; DropTable does likewise.
    if (m_importer && m_importer->DriverKind() != endpoint::Driver::Connection)
        return dropFile(question, view);
    return dropStatement(
        question, view, dbobjects::dropViewScript(dbobjects::syntaxOf(*m_importer), view));
}

bool TImportInfo::DropTable(const QString& table)
{
    const QString question = plat::txt("TImportInfo_DropTable", "Drop Table:");
    if (m_importer && m_importer->DriverKind() != endpoint::Driver::Connection)
        return dropFile(question, table);
    return dropStatement(
        question, table, dbobjects::dropTableScript(dbobjects::syntaxOf(*m_importer), table));
}

bool TImportInfo::DropFields(const QString& table, const QString& field)
{
    // dropStatement makes this test too, but its arguments follow m_importer before it is entered,
    // so the test has to come first. The same holds for DropIndex, DeleteGenerator and
    // DeleteTrigger.
    if (!database())
        return false;
    return dropStatement(plat::txt("TImportInfo_DropField", "Drop Field:"), field,
        dbobjects::dropFieldScript(
            dbobjects::dialectOf(*m_importer), dbobjects::syntaxOf(*m_importer), table, field));
}

bool TImportInfo::DropIndex(const QString& table, const QString& index)
{
    if (!database())
        return false;
    return dropStatement(plat::txt("TImportInfo_DropIndex", "Drop Index:"), index,
        dbobjects::dropIndexScript(
            dbobjects::dialectOf(*m_importer), dbobjects::syntaxOf(*m_importer), table, index));
}

bool TImportInfo::DeleteConstraint(const QString& table, const QString& constraint)
{
    if (!database()
        || !confirmDrop(plat::txt("TImportInfo_DropConstraint", "Drop Constraint:"), constraint))
        return false;
    // From here on the user has agreed, so the catalogue is queried only for a drop that will be
    // tried.
    const dbobjects::Dialect d = dbobjects::dialectOf(*m_importer);
    // MariaDB's form depends on the constraint's kind, which its catalogue states.
    const QString type = d == dbobjects::Dialect::MySQL
        ? catalogue::constraintSource(connected(*m_importer), table, constraint)
        : QString();
    // Goes to RunStatement directly, because dropStatement would ask a second time.
    RunStatement(*m_importer,
        dbobjects::dropConstraintScript(
            d, dbobjects::syntaxOf(*m_importer), table, constraint, type));
    return true;
}

bool TImportInfo::DeleteGenerator(const QString& name)
{
    if (!database())
        return false;
    return dropStatement(plat::txt("TImportInfo_DropSequence", "Drop Sequence:"), name,
        dbobjects::dropSequenceScript(
            dbobjects::dialectOf(*m_importer), dbobjects::syntaxOf(*m_importer), name));
}

bool TImportInfo::DeleteTrigger(const QString& trigger, const QString& table)
{
    if (!database())
        return false;
    // The script takes the table before the trigger, the reverse of this method's own parameters;
    // both are strings, so the compiler would not notice a swap.
    return dropStatement(plat::txt("TImportInfo_DropTrigger", "Drop Trigger:"), trigger,
        dbobjects::dropTriggerScript(
            dbobjects::dialectOf(*m_importer), dbobjects::syntaxOf(*m_importer), table, trigger));
}

// One name can stand for several routines, for instance overloads in PostgreSQL. A single question
// covers them all, and each is then dropped by a statement of its own.
bool TImportInfo::DeleteStored(const QString& name)
{
    if (!database()
        || !confirmDrop(plat::txt("TImportInfo_DropStoredProc", "Drop Stored Proc:"), name))
        return false;
    plat::Connection& c = connected(*m_importer);
    const std::vector<catalogue::Routine> routines = catalogue::routinesNamed(c, name);
    // An unknown name throws, which keeps it apart from the false of a refusal.
    if (routines.empty())
        throw plat::DatabaseError(
            plat::txt("TImportInfo_NoRoutine", "Routine non trovata nel database: %1").arg(name));
    // A failure stops the loop with an exception; the routines before it have already had their
    // statement run.
    for (const catalogue::Routine& r : routines)
        RunStatement(*m_importer, catalogue::dropRoutineStatement(c, r));
    return true;
}

QVariantMap TImportInfo::importerInput() const
{
    return { { QStringLiteral("importer"),
        QVariant::fromValue(static_cast<QObject*>(m_importer)) } };
}

// Groups the drivers into the code NewTrigger hands over as "wizard": SQLite gives 1, MSSQL 2 and
// Oracle 3. No connection, an unknown driver or any other kind gives 0, the value editTrigger
// passes for existing objects.
int TImportInfo::TriggerWizardCode() const
{
    const plat::Connection* c = m_importer ? m_importer->GetConnection() : nullptr;
    const plat::DriverInfo* d = c ? plat::findDriver(c->DriverName()) : nullptr;
    if (!d)
        return 0;
    switch (d->kind) {
    case plat::DriverKind::Firebird:
    case plat::DriverKind::InterBase:
    case plat::DriverKind::MySQL:
    case plat::DriverKind::SQLite:
    case plat::DriverKind::PostgreSQL:
        return 1;
    case plat::DriverKind::MSSQL:
        return 2;
    case plat::DriverKind::Oracle:
        return 3;
    default:
        return 0;
    }
}

void TImportInfo::editTrigger(int kind, const QString& name, const QString& text)
{
    // A handler takes the place of the dialog. It receives only the text, so kind and name are
    // lost to it.
    if (OnEditTrigger) {
        OnEditTrigger(this, text);
        return;
    }
    QVariantMap inputs = importerInput();
    inputs.insert(QStringLiteral("kind"), kind);
    inputs.insert(QStringLiteral("wizard"), 0);
    inputs.insert(QStringLiteral("mode"), 1);
    inputs.insert(QStringLiteral("name"), name);
    inputs.insert(QStringLiteral("text"), text);
    plat::Ui::instance().runDialog(QStringLiteral("TTriggerForm"), inputs);
}

void TImportInfo::EditView(const QString& view)
{
    if (!database())
        return;
    // Views share the trigger form and are told apart by kind 2; triggers use 0.
    editTrigger(2, view, GetViewSource(view));
}

void TImportInfo::EditTrigger(const QString& trigger, const QString& table)
{
    if (!database())
        return;
    // The form's name is the table's, as in NewTrigger; the trigger's own name serves only to
    // fetch the source.
    editTrigger(0, table, GetTriggerSource(table, trigger));
}

bool TImportInfo::NewTrigger(const QString& table)
{
    if (!database())
        return false;
    connected(*m_importer);
    QVariantMap inputs = importerInput();
    inputs.insert(QStringLiteral("kind"), 0);
    inputs.insert(QStringLiteral("wizard"), TriggerWizardCode());
    // The wizard code is passed only for a new trigger, together with mode 0 and an empty text;
    // editing uses mode 1 and the source read from the catalogue.
    inputs.insert(QStringLiteral("mode"), 0);
    inputs.insert(QStringLiteral("name"), table);
    inputs.insert(QStringLiteral("text"), QString());
    return plat::Ui::instance().runDialog(QStringLiteral("TTriggerForm"), inputs).accepted;
}

bool TImportInfo::NewStored()
{
    if (!database())
        return false;
    connected(*m_importer);
    QVariantMap inputs = importerInput();
    inputs.insert(QStringLiteral("mode"), 0);
    return plat::Ui::instance().runDialog(QStringLiteral("TStoredProcDlg"), inputs).accepted;
}

void TImportInfo::EditStored(const QString& name)
{
    if (!database())
        return;
    const QString text = GetStored(name);
    // With no source to show the dialog stays closed, whereas EditView and EditTrigger go on even
    // with an empty text.
    if (text.isEmpty())
        return;
    QVariantMap inputs = importerInput();
    inputs.insert(QStringLiteral("mode"), 1);
    inputs.insert(QStringLiteral("name"), name);
    inputs.insert(QStringLiteral("text"), text);
    plat::Ui::instance().runDialog(QStringLiteral("TStoredProcDlg"), inputs);
}

void TImportInfo::sideDialog(const char* name, bool origin)
{
    // Tests the kind of driver only, so the dialog can open while the endpoint has no connection
    // object yet, unlike those that ask database().
    if (!m_importer || m_importer->DriverKind() != endpoint::Driver::Connection)
        return;
    QVariantMap inputs = importerInput();
    inputs.insert(QStringLiteral("origin"), origin);
    plat::Ui::instance().runDialog(QString::fromLatin1(name), inputs);
}

void TImportInfo::Documenta(bool origin)
{
    sideDialog("TDocumentaDlg", origin);
}

void TImportInfo::Integrita(bool origin)
{
    sideDialog("TIntegritaDlg", origin);
}

QString TImportInfo::ReplaceWithALTER(const QString& text, int mode)
{
    // Works on the text alone, so it can be called before an endpoint is bound.
    return dbobjects::replaceWithAlter(text, mode);
}
