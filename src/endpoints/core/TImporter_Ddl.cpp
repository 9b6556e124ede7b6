// Table definitions and the SQL that changes a database: field-type names, their column types
// through the mapping folder, the ALTER TABLE text that adds a column, the structure check
// before a table change, scripts run with a record's values, and the entry points of the
// new-table dialogs and the query editor.
//
// Every name in a generated text is quoted by the connection driver's rules, so a column
// or table name is never read as SQL. A default value is the one piece of a DDL text that
// cannot be a bound parameter: it is written as a literal of the driver (quotes doubled) or,
// for a number or one of the SQL value keywords, bare.

#include "endpoints/core/ImporterShared.h"
#include "endpoints/core/MappingSet.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/core/ValueListSink.h"

#include "platform/db/Abort.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/QueryParams.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/StringUtils.h"
#include "platform/sys/Paths.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The lexical rules of the database the endpoint's DDL goes to.
plat::SqlSyntax ddlSyntax(const TImporter& imp)
{
    if (imp.Connection && !imp.Connection->DriverName().isEmpty())
        return plat::sqlSyntaxOf(imp.Connection->DriverName());
    if (!imp.DriverID.isEmpty())
        return plat::sqlSyntaxOf(imp.DriverID);
    return plat::sqlSyntaxOf(imp.MappingName);
}

// The current table as DDL names it: the listed spelling when the listing knows it,
// quoted; only the ODBC listing gives qualified names, whose parts are quoted one by one.
QString ddlTableName(const TImporter& imp, const plat::SqlSyntax& syntax)
{
    const QString listed = imp.ListedTableName(imp.TableName, true);
    const QString tableName = listed.isEmpty() ? imp.TableName : listed;
    if (imp.MappingName != QLatin1String("ODBC"))
        return plat::quoteIdentifier(syntax, tableName);
    QStringList parts = plat::splitQualifiedName(syntax, tableName);
    for (QString& part : parts)
        if (!plat::isQuotedIdentifier(syntax, part))
            part = plat::quoteIdentifier(syntax, part);
    return parts.join(u'.');
}

// A default value as the DDL writes it: bare for a number or an SQL value keyword when the
// column has no size, else a string literal.
QString defaultLiteral(const QString& value, int size, const plat::SqlSyntax& syntax)
{
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    static const QStringList keywords = { QStringLiteral("NULL"), QStringLiteral("TRUE"),
        QStringLiteral("FALSE"), QStringLiteral("CURRENT_DATE"), QStringLiteral("CURRENT_TIME"),
        QStringLiteral("CURRENT_TIMESTAMP") };
    if (size <= 0
        && (number.match(value).hasMatch() || keywords.contains(value, Qt::CaseInsensitive)))
        return value;
    QString body = value;
    if (syntax.backslashEscapes)
        body.replace(u'\\', QStringLiteral("\\\\"));
    body.replace(u'\'', QStringLiteral("''"));
    return u'\'' + body + u'\'';
}

} // namespace

QString ImporterHelpers::GetDataType(plat::FieldType type)
{
    return MappingSet::typeName(type);
}

QString ImporterHelpers::GetDataType(const plat::Field* field, bool withPrecision)
{
    if (!field)
        return MappingSet::typeName(plat::FieldType::ftUnknown);
    const plat::FieldType type = field->DataType();
    QString name = MappingSet::typeName(type);
    if (withPrecision && (type == plat::FieldType::ftBCD || type == plat::FieldType::ftFMTBcd))
        name += u'(' + QString::number(field->Precision()) + u',' + QString::number(field->Size())
            + u')';
    return name;
}

plat::FieldType ImporterHelpers::GetDataType(const QString& name)
{
    return MappingSet::typeFromName(name);
}

QString TImporter::GetTypeMapping(plat::FieldType type)
{
    if (!ValueListEditor)
        return {};
    QString file = MappingSet::filePath(MappingName + QStringLiteral(".txt"));
    if (MappingName.isEmpty() || !QFileInfo::exists(file))
        file = MappingSet::filePath(QStringLiteral("generic.txt"));
    // Read anew on every call: the mapping editor may have changed the file meanwhile. A
    // missing generic map raises the read error to the caller.
    ValueListEditor->setLines(MappingSet::readLines(file));
    return MappingSet::mapValue(ValueListEditor->lines(), GetDataType(type));
}

QString TImporter::GetAlterSQLTable(const QString& column, plat::FieldType type, int size,
    bool notNull, const QString& defaultValue)
{
    QString columnType = GetTypeMapping(type);
    if (columnType.isEmpty())
        columnType = QStringLiteral("Unknown");
    const qsizetype at = columnType.indexOf(QStringLiteral("<SIZE>"));
    if (at >= 0)
        columnType.replace(at, 6, QString::number(size));

    const plat::SqlSyntax syntax = ddlSyntax(*this);
    const QString table = ddlTableName(*this, syntax);
    const QString name = plat::quoteIdentifier(syntax, column);
    QString tail;
    if (!defaultValue.isEmpty())
        tail += QStringLiteral(" DEFAULT ") + defaultLiteral(defaultValue, size, syntax);
    if (notNull)
        tail += QStringLiteral(" NOT NULL");

    const QString head = QStringLiteral("ALTER TABLE ") + table;
    if (MappingName == QLatin1String("MDB"))
        return head + QStringLiteral(" ADD COLUMN ") + name + u' ' + columnType + tail;
    if (MappingName == QLatin1String("Ora"))
        return head + QStringLiteral(" ADD (") + name + u' ' + columnType + tail + u')';
    return head + QStringLiteral(" ADD ") + name + u' ' + columnType + tail;
}

QString TImporter::GetDropSQLTable(const QString& column)
{
    const plat::SqlSyntax syntax = ddlSyntax(*this);
    return QStringLiteral("ALTER TABLE ") + ddlTableName(*this, syntax) + QStringLiteral(" DROP ")
        + plat::quoteIdentifier(syntax, column);
}

bool TImporter::AlterSQLTableText(const QString& sql)
{
    delete QueryAlter;
    QueryAlter = nullptr;
    if (!Connection)
        throw plat::DatabaseError(
            plat::txt("TImporter_NotConnected", "Il database di %1 non è connesso").arg(Name()),
            sql);
    // The open table holds no cursor on the table being changed. The connection stays open:
    // closing it would drop what the current transaction has not committed yet.
    if (Query)
        Query->Close();
    if (!Connection->Connected())
        Connection->Open();
    struct Drop {
        plat::Query*& q;
        ~Drop()
        {
            delete q;
            q = nullptr;
        }
    } drop { QueryAlter };
    QueryAlter = new plat::Query(Connection);
    QueryAlter->ExecSQL(sql);
    return true;
}

QStringList TImporter::TableFieldNames(const QString& table)
{
    const endpoint::KindInfo& info = FileKindInfo();
    if (info.kind == endpoint::Kind::Csv || info.kind == endpoint::Kind::Txt)
        return {};
    const auto names = [](const plat::DataSet& ds) {
        QStringList out;
        for (const plat::Field* f : ds.Fields())
            out << f->FieldName();
        return out;
    };
    if (info.fileKind || info.kind == endpoint::Kind::JsonStructure) {
        plat::MemTable other;
        if (!loadFolderTable(table, other))
            return {};
        return names(other);
    }
    if (ListedTableName(table, false).isEmpty())
        return {};
    plat::Query q(Connection);
    openEmptyTable(table, q);
    return names(q);
}

bool TImporter::loadFolderTable(const QString& table, plat::MemTable& into)
{
    const QString path = plat::joinPath(PathDatabase, table);
    if (!plat::isInsideFolder(PathDatabase, path))
        throw plat::FileError(path,
            plat::txt("TImporter_TableOutsideFolder", "La tabella porta fuori dalla sua cartella"));
    const QString onDisk = plat::findFileCaseInsensitive(PathDatabase, table);
    if (onDisk.isEmpty() && !QFileInfo::exists(path))
        return false;
    into.LoadFromFile(onDisk.isEmpty() ? path : onDisk);
    return true;
}

void TImporter::openEmptyTable(const QString& table, plat::Query& q)
{
    q.Open(QStringLiteral("SELECT * FROM ") + QuotedTableName(table, false)
        + QStringLiteral(" WHERE 1 = 0"));
}

void TImporter::ExecuteScript(plat::DataSet* dataSet, plat::Query* query, const QString& script)
{
    if (DriverKind() != endpoint::Driver::Connection || !query)
        return;
    try {
        query->setConnection(Connection);
        query->setSQL(script);
        for (int i = 0; i < query->Params().Count(); ++i) {
            plat::QueryParam& p = query->Params().Items(i);
            bool set = false;
            if (ImportManager) {
                const QString upper = plat::AnsiUpperCase(p.Name());
                for (const auto& [name, value] : ImportManager->ScriptVariables()) {
                    if (plat::AnsiUpperCase(name) == upper) {
                        p.setValue(MergeFields(dataSet, ProjectLink::FixQueryText(value, false)));
                        set = true;
                    }
                }
            }
            if (!set && dataSet) {
                if (const plat::Field* f = dataSet->FindField(p.Name()))
                    p.setValue(f->IsNull() ? QVariant() : f->Value());
            }
        }
        query->ExecSQL();
    } catch (const plat::Abort&) {
        throw;
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        throw plat::Abort();
    }
}

void TImporter::ExecuteScript(const QString& statement, plat::Query* query)
{
    if (DriverKind() != endpoint::Driver::Connection || !query)
        return;
    try {
        query->setConnection(Connection);
        query->ExecSQL(statement);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

QString TImporter::NewTable(const QString& name, int mode)
{
    QVariantMap inputs;
    inputs.insert(QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(this)));
    inputs.insert(QStringLiteral("mode"), mode);
    inputs.insert(QStringLiteral("name"), name);
    const plat::Ui::DialogResult r
        = plat::Ui::instance().runDialog(QStringLiteral("TNewTable_dlg"), inputs);
    return r.accepted ? r.outputs.value(QStringLiteral("name")).toString() : QString();
}

QString TImporter::NewTable()
{
    // The dialog starts from the structure of the endpoint's open table.
    QVariantMap inputs;
    inputs.insert(QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(this)));
    inputs.insert(QStringLiteral("mode"), 0);
    inputs.insert(QStringLiteral("copyStructure"), true);
    const plat::Ui::DialogResult r
        = plat::Ui::instance().runDialog(QStringLiteral("TNewTable_dlg"), inputs);
    return r.accepted ? r.outputs.value(QStringLiteral("name")).toString() : QString();
}

QString TImporter::NewTableSchema()
{
    QVariantMap inputs;
    inputs.insert(QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(this)));
    const plat::Ui::DialogResult r
        = plat::Ui::instance().runDialog(QStringLiteral("TNewTable_dlgSK"), inputs);
    return r.accepted ? FileTracciato : QString();
}

void TImporter::NewQuery(const QString& filter)
{
    CreateQueryTable(filter, QString(), false, QString());
}

void TImporter::CreateQueryTable(
    const QString& filter, const QString& table, bool textOnly, const QString& sql)
{
    // The editor lists and reads the tables of the origin's database: it opens only on an
    // open connection, which it opens here; without one it would take the database for a
    // folder of files.
    if (DriverKind() == endpoint::Driver::Connection) {
        if (!Connection) {
            plat::Ui::instance().inform(plat::txt("TImporter_QueryNeedsOpen",
                "Aprire prima il database (Imposta origine..), poi l'editor delle query"));
            return;
        }
        if (!Connection->Connected())
            Connection->Open();
    }
    QVariantMap inputs;
    inputs.insert(QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(this)));
    inputs.insert(QStringLiteral("MasterDriver"), MasterDriver);
    inputs.insert(QStringLiteral("TipoFile"), TipoFile);
    inputs.insert(QStringLiteral("UseLocalSQL"), textOnly ? false : bUseLocalSQL);
    inputs.insert(QStringLiteral("Tracciato"), FileTracciato);
    inputs.insert(QStringLiteral("SearchOrg"), filter);
    inputs.insert(QStringLiteral("table"), table);
    inputs.insert(QStringLiteral("textOnly"), textOnly);
    inputs.insert(QStringLiteral("Memo1"), sql);
    inputs.insert(QStringLiteral("SaveToProject"), TipoLista == tlOrigine);
    plat::Ui::instance().runDialog(QStringLiteral("TQueryEdiitor_dlg"), inputs);
}
