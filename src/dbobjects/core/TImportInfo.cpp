#include "dbobjects/core/TImportInfo.h"

#include "dbobjects/core/CatalogueReader.h"
#include "dbobjects/core/DdlStatements.h"
#include "dbobjects/core/ScriptRunner.h"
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
#include "platform/ui/Ui.h"

#include <QVariantMap>

namespace {

// The kind captions whose catalogues list triggers, constraints, sequences and procedures.
bool isNamedCaption(const QString& caption)
{
    static const QStringList captions = { QStringLiteral("Firebird Native"),
        QStringLiteral("MS SQLSERVER Native"), QStringLiteral("Oracle Native"),
        QStringLiteral("Interbase Native"), QStringLiteral("MYSQL Native"),
        QStringLiteral("SQLLite Native"), QStringLiteral("PostgreSQL Native") };
    return captions.contains(caption);
}

// A remote-table client set up from the endpoint for one call.
std::unique_ptr<RemoteTableClient> remoteFor(const TImporter& imp)
{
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
    plat::Connection& c = *imp.GetConnection();
    if (!c.Connected())
        c.Open();
    return c;
}

} // namespace

TImportInfo::TImportInfo(QObject* owner)
    : QObject(owner)
{
    // The endpoints come before the inspector: they reach it through this hook.
    if (!TImporter::SetImportInfoHook)
        InstallBinding();
}

void TImportInfo::InstallBinding()
{
    TImporter::SetImportInfoHook
        = [](TImportInfo& info, TImporter& importer) { info.BindImporter(&importer); };
}

bool TImportInfo::remote() const
{
    return m_importer && m_importer->FileKind() == endpoint::Kind::Remote;
}

bool TImportInfo::database() const
{
    return m_importer && m_importer->DriverKind() == endpoint::Driver::Connection
        && m_importer->GetConnection();
}

bool TImportInfo::namedDriver() const
{
    return m_importer && m_importer->DriverKind() == endpoint::Driver::Connection
        && isNamedCaption(m_importer->TipoDriver);
}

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

bool TImportInfo::AsKeyRead() const
{
    return remote() || (m_importer && m_importer->DriverKind() == endpoint::Driver::Connection);
}

bool TImportInfo::AsSpeedQuery() const
{
    return AsKeyRead();
}

bool TImportInfo::GetStoredProc(QStringList& list)
{
    if (remote()) {
        list = remoteFor(*m_importer)->GetStoredProc();
        return true;
    }
    if (!database())
        return false;
    plat::Connection& c = connected(*m_importer);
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
    list = connected(*m_importer).GetKeyFieldNames(QString(), QString(), table);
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
    if (!database())
        return false;
    list = catalogue::triggerNames(connected(*m_importer), table);
    return true;
}

bool TImportInfo::GetConstraints(const QString& table, QStringList& list)
{
    if (!database())
        return false;
    list = catalogue::constraintNames(connected(*m_importer), table);
    return true;
}

bool TImportInfo::GetForeignKeys(const QString& table, std::vector<catalogue::ForeignKey>& keys)
{
    if (!database())
        return false;
    keys = catalogue::foreignKeys(connected(*m_importer), table);
    return true;
}

bool TImportInfo::GetConstraints(
    const QString& table, QStringList& clauses, bool withPrefix, bool first, QStringList* names)
{
    std::vector<catalogue::ForeignKey> keys;
    if (!GetForeignKeys(table, keys))
        return false;
    for (const catalogue::ForeignKey& fk : keys) {
        QString clause = withPrefix
            ? (first ? QStringLiteral("CONSTRAINT ") : QStringLiteral(",CONSTRAINT "))
            : QString();
        clause += fk.name + QStringLiteral(" FOREIGN KEY (") + fk.fields.join(u',')
            + QStringLiteral(") REFERENCES ") + fk.refTable + u'(' + fk.refFields.join(u',') + u')';
        if (fk.deleteCascade)
            clause += QStringLiteral(" ON DELETE CASCADE");
        if (fk.updateCascade)
            clause += QStringLiteral(" ON UPDATE CASCADE");
        clauses << clause;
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
    return database() ? catalogue::constraintSource(connected(*m_importer), table, name)
                      : QString();
}

bool TImportInfo::GetFieldNames(const QString& table, QStringList& list)
{
    if (!m_importer)
        return false;
    const QString name = m_importer->RestoreTableName(table);
    if (remote()) {
        list = remoteFor(*m_importer)->GetFieldsNames(name);
        return true;
    }
    if (database()) {
        list = connected(*m_importer).GetFieldNames(QString(), QString(), name);
        return true;
    }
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

QString TImportInfo::GetStringValues(const QString& table)
{
    const QStringList names = fieldNames(table);
    const plat::DataSet* open
        = m_importer && m_importer->DataSource ? m_importer->DataSource->dataSet() : nullptr;
    QStringList values;
    for (const QString& n : names) {
        const plat::Field* f = open ? open->FindField(n) : nullptr;
        values << (f && ProjectLink::GetTipoCampo(*f) == 0 ? u'\'' + n + u'\'' : n);
    }
    return values.join(QLatin1Char(','));
}

void TImportInfo::ShowSQL(const QString& table)
{
    if (!m_importer)
        return;
    QVariantMap inputs;
    inputs.insert(
        QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(m_importer)));
    inputs.insert(QStringLiteral("table"), table);
    plat::Ui::instance().runDialog(QStringLiteral("TSQLTabDlg"), inputs);
}

void TImportInfo::ExecuteProcedure(const QString& procedure)
{
    if (!remote() && !database())
        return;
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
    if (!lines.isEmpty())
        inputs.insert(QStringLiteral("lines"), lines);
    return plat::Ui::instance().runDialog(QStringLiteral("TScriptDlg"), inputs).accepted;
}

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
    runner.OnLog = [&errors](const QString& line) {
        if (line.startsWith(QLatin1String("Error:")))
            errors << line.mid(6);
    };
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
    plat::Connection& c = connected(importer);
    c.ExecSQL(sql);
}

bool TImportInfo::DeleteForegeinKey(const QString& table, const QString& constraint)
{
    if (!database())
        return false;
    plat::Connection& c = connected(*m_importer);
    const plat::DriverInfo* driver = plat::findDriver(c.DriverName());
    const plat::SqlSyntax syntax = plat::sqlSyntaxOf(c.DriverName());
    // Both names come from the diagram: quoted, they can only name a table and a constraint.
    const bool mysql = driver && driver->kind == plat::DriverKind::MySQL;
    c.ExecSQL(QStringLiteral("ALTER TABLE ") + plat::quoteQualifiedName(syntax, table)
        + (mysql ? QStringLiteral(" DROP FOREIGN KEY ") : QStringLiteral(" DROP CONSTRAINT "))
        + plat::quoteIdentifier(syntax, constraint));
    c.Close();
    c.Open();
    return true;
}
