/*
 * Turns the values chosen on a connection page into the settings of an endpoint. check judges a
 * Choice without touching the endpoint, tryConnection tests parameters on a connection of its own,
 * and apply writes the Choice into the endpoint. apply validates nothing itself, so check has to
 * pass beforehand. remember and restore bracket a change that may have to be undone. The remaining
 * functions build or take apart the parameter lines and separator-joined texts these steps use.
 */
#include "endpoints/core/SelectionChoice.h"

#include "endpoints/core/FirebaseSettings.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/DriverInfo.h"
#include "platform/rtl/TextMarks.h"
#include "platform/ui/Lang.h"

#include <QFileInfo>

namespace selection {

namespace {

constexpr QChar kSep = plat::marks::TokenEnd;

Failure fail(const char* id, const char* text, const char* field)
{
    return { QString::fromLatin1(id),
        plat::Lang::tr(QString::fromLatin1(id), QString::fromUtf8(text)),
        QString::fromLatin1(field) };
}

} // namespace

// Returns the first failure only, so the order of the tests decides which message the user sees;
// nullopt means the choice can be applied.
std::optional<Failure> check(const Choice& c)
{
    if (c.page == Page::Txt && !c.layoutExists)
        return fail("F30", "Creare un tracciato o selezionarlo da lista esistenti", "");
    const bool noDatabase = c.database.trimmed().isEmpty();
    // A CData page needs a database only for source 0, and only while the field is visible; its
    // other sources may leave it blank. Text of spaces alone counts as blank.
    if (c.databaseVisible && noDatabase && c.page == Page::CData && c.cdataSource == 0)
        return fail("IDS_SDB5", "Selezionare il database", "database");
    // Rest and Firebase are exempt because they are located by their own fields, tested below;
    // CData was dealt with above.
    if (noDatabase && c.page != Page::Rest && c.page != Page::CData && c.page != Page::Firebase)
        return fail("IDS_SDB5", "Selezionare il database", "database");
    // These ran after the endpoint had been changed; a choice that fails them must leave it
    // as it was, so they run with the others.
    if (c.page == Page::Firebase) {
        if (c.fbApiKey.isEmpty())
            return fail("F31", "Inserire ApyKey", "fbApiKey");
        if (c.fbUrl.isEmpty())
            return fail("F32", "Inserire Database URL", "fbUrl");
    }
    if (c.page == Page::Rest) {
        if (c.restUrl.isEmpty())
            return fail("F33", "Inserire URL", "restUrl");
        if (c.restPort.isEmpty())
            return fail("F34", "Inserire la porta", "restPort");
    }
    return std::nullopt;
}

// The three standard lines come first and are written even when their values are empty. Blank
// lines among the other parameters are dropped, the rest keep their order.
QStringList connectionParams(const Choice& c)
{
    QStringList p;
    p << QStringLiteral("Database=") + c.database << QStringLiteral("User_Name=") + c.user
      << QStringLiteral("Password=") + c.password;
    for (const QString& line : c.otherParams)
        if (!line.trimmed().isEmpty())
            p << line;
    return c.odbcVisible ? withOdbcDriver(p, c.odbcDriver) : p;
}

QStringList withOdbcDriver(QStringList params, const QString& driver)
{
    if (driver.isEmpty())
        return params;
    // A driver or data source already named in the lines wins over the chosen driver. The key is
    // the trimmed text before the first "=", compared without case, so "datasource = Sales" also
    // leaves the list unchanged.
    for (const QString& line : std::as_const(params)) {
        const QString key = line.section(QLatin1Char('='), 0, 0).trimmed();
        if (key.compare(QLatin1String("ODBCDriver"), Qt::CaseInsensitive) == 0
            || key.compare(QLatin1String("DataSource"), Qt::CaseInsensitive) == 0)
            return params;
    }
    params << QStringLiteral("ODBCDriver=") + driver;
    return params;
}

QStringList cdataDefaults(int source, const QString& db, bool useOAuth)
{
    // The one database field is written under a different key for each source; source 5 ignores it
    // and picks only the authentication scheme. A source not listed gets no default lines.
    switch (source) {
    case 0:
        return { QStringLiteral("ExcelFile=") + db };
    case 1:
    case 8:
        return { QStringLiteral("SharepointURL=") + db,
            QStringLiteral("InitiateOAuth=GETANDREFRESH"), QStringLiteral("URI=") + db };
    case 5:
        return { useOAuth ? QStringLiteral("AuthScheme=OAuth")
                          : QStringLiteral("AuthScheme=APIKey") };
    case 6:
        return { QStringLiteral("URI=") + db };
    case 7:
        return { QStringLiteral("DataSource=") + db };
    case 9:
        return { QStringLiteral("XPath=") + db };
    case 10:
        return { QStringLiteral("JSONPath=") + db };
    default:
        return {};
    }
}

QStringList confirmParams(const Choice& c)
{
    // Lines already present replace the defaults as a whole; the two are not merged.
    if (c.page == Page::CData)
        return c.connParams.isEmpty() ? cdataDefaults(c.cdataSource, c.database, c.useOAuth)
                                      : c.connParams;
    return connectionParams(c);
}

namespace {

QStringList firstColumn(plat::Connection& c, const QString& sql)
{
    QStringList out;
    for (const QVariantList& row : c.queryRows(sql))
        if (!row.isEmpty())
            out << row.first().toString();
    return out;
}

CatalogLists catalogLists(plat::Connection& c)
{
    CatalogLists l;
    // A driver other than these two leaves both lists empty, and MySQL fills only the catalogs, so
    // an empty list is not an error.
    switch (c.driver().kind) {
    case plat::DriverKind::PostgreSQL:
        l.catalogs = firstColumn(c,
            QStringLiteral("SELECT datname FROM pg_database WHERE NOT datistemplate ORDER BY 1"));
        // The doubled backslash reaches the server as "\_", which makes the underscore literal.
        // Unescaped it would match any character, and a schema named "pgdata" would be hidden
        // along with the "pg_" ones.
        l.schemas = firstColumn(c,
            QStringLiteral("SELECT nspname FROM pg_namespace WHERE nspname NOT LIKE 'pg\\_%' "
                           "AND nspname <> 'information_schema' ORDER BY 1"));
        break;
    case plat::DriverKind::MySQL:
        l.catalogs = firstColumn(
            c, QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA ORDER BY 1"));
        break;
    default:
        break;
    }
    return l;
}

} // namespace

QStringList tryConnection(const QString& driverId, const QStringList& params, bool listTables,
    const Choice& c, CatalogLists* lists)
{
    // The endpoint's own connection is not involved, so a failed attempt leaves it as it was.
    // Driver and parameters have to be set before Open.
    plat::Connection probe;
    probe.setLoginPrompt(false);
    probe.setDriverName(driverId);
    probe.setParams(params);
    probe.Open();
    QStringList names;
    if (listTables)
        names = probe.GetTableNames(c.catalog, c.schema, QString(),
            plat::ObjectScopes(plat::osMy | plat::osOther), plat::tkTable | plat::tkView, true);
    // Read while the probe is still open, since the catalog queries run on it. With listTables
    // false and lists null the call only tests that the connection opens.
    if (lists)
        *lists = catalogLists(probe);
    probe.Close();
    return names;
}

QString firebaseText(const Choice& c, ProjectLink* project)
{
    FirebaseSettings f;
    f.apiKey = c.fbApiKey;
    f.databaseUrl = c.fbUrl;
    f.root = c.fbRoot;
    f.email = c.fbEmail;
    f.password = c.fbPassword;
    f.sealedPassword = c.fbSealedPassword;
    f.depth = c.fbDepth;
    return f.text(project);
}

QString restText(const Choice& c)
{
    // Address, port and key stand in the order RemoteTableClient::FitsRest takes them, with no
    // separator behind the key.
    return c.restUrl + kSep + c.restPort + kSep + c.restKey;
}

QString pageFilter(const Choice& c)
{
    switch (c.page) {
    case Page::Csv:
        return c.options.csvFilter;
    case Page::Txt:
        return c.options.txtFilter;
    case Page::MemTable:
        return c.options.memFilter;
    case Page::Xml:
        return QStringLiteral("*.xml");
    default:
        return QString();
    }
}

QString databaseText(const Choice& c)
{
    if (c.page == Page::Rest)
        return restText(c);
    if (c.page == Page::Firebase)
        return c.fbUrl;
    return c.database;
}

bool apply(TImporter& e, const Choice& c)
{
    // Cleared for every page and filled again only by the matching one, so that switching from
    // Rest or Firebase to another page leaves no old connection text behind.
    e.ConfigFirebase.clear();
    e.ConnessioneRest.clear();
    e.SetCatalogo(c.catalog);
    e.SetSchema(c.schema);
    e.TextFilter = pageFilter(c);
    QString database = c.database;
    if (c.page == Page::Firebase) {
        database = c.fbUrl;
        e.SetActiveTableName(c.fbRoot);
        e.ConfigFirebase = firebaseText(c, e.ImportManager);
    }
    // Runs after the general catalog and schema were set, because the Rest page has its own values
    // for both and these must win.
    if (c.page == Page::Rest) {
        database = restText(c);
        e.ConnessioneRest = database;
        e.PathDatabase = database;
        e.PathDatabaseOld = database;
        e.SetProfiloRest(c.restProfile);
        e.SetCatalogo(c.restCatalog);
        e.SetSchema(c.restSchema);
        e.UseLocalSQL(c.restLocalSql);
        e.PaginazioneRest = c.restPageSize;
        e.ThreadRest = c.restThreads;
    }
    if (c.page == Page::CData)
        e.CDataIndex = c.cdataSource;
    e.FileTextScript = false;
    // CData passes its full parameter lines here; other pages pass only the extra ones, as
    // database, user and password go to SetParams separately.
    QStringList other = c.page == Page::CData ? confirmParams(c) : c.otherParams;
    const bool ok = e.SetParams(
        database, c.user, c.password, &other, c.odbcVisible ? c.odbcDriver : c.caption);
    // Only a fixed-layout text source keeps its layout file; on other pages one left from an
    // earlier choice would linger.
    if (c.page != Page::Txt)
        e.FileTracciato.clear();
    return ok;
}

EndpointKind remember(const TImporter& e)
{
    EndpointKind k;
    k.tipoFile = e.TipoFile;
    k.filtroFile = e.FiltroFile;
    k.masterDriver = e.MasterDriver;
    k.mappingName = e.MappingName;
    k.driverId = e.DriverID;
    k.tipoDriver = e.TipoDriver;
    k.isOdbc = e.IsODBC;
    k.isDatabase = e.IsDatabase;
    k.isFile = e.IsFile;
    k.isFileDatabase = e.IsFileDatabase;
    k.useLocalSql = e.bUseLocalSQL;
    k.nativeDriver = e.NativeDriver;
    k.cdataIndex = e.CDataIndex;
    // Without a connection the connection fields keep their defaults, and restore then has only
    // the kind to put back.
    if (e.Connection) {
        k.connected = e.Connection->Connected();
        k.connectionDriver = e.Connection->DriverName();
        k.connectionParams = e.Connection->Params();
    }
    return k;
}

void restore(TImporter& e, const EndpointKind& k)
{
    e.TipoFile = k.tipoFile;
    e.FiltroFile = k.filtroFile;
    e.MasterDriver = k.masterDriver;
    e.MappingName = k.mappingName;
    e.DriverID = k.driverId;
    e.TipoDriver = k.tipoDriver;
    e.IsODBC = k.isOdbc;
    e.IsDatabase = k.isDatabase;
    e.IsFile = k.isFile;
    e.IsFileDatabase = k.isFileDatabase;
    e.bUseLocalSQL = k.useLocalSql;
    e.NativeDriver = k.nativeDriver;
    e.CDataIndex = k.cdataIndex;
    if (!e.Connection)
        return;
    // Closed before driver and parameters are exchanged, then reopened only if it was open when
    // remembered.
    if (e.Connection->Connected())
        e.Connection->Close();
    e.Connection->setDriverName(k.connectionDriver);
    e.Connection->setParams(k.connectionParams);
    if (k.connected) {
        try {
            e.Connection->Open();
        } catch (...) {
            // Reported by the connection's error event; the endpoint keeps its settings.
        }
    }
}

SplitParams splitParams(const QStringList& lines)
{
    SplitParams s;
    // Removes just the first occurrence of the key, so "Password=a=b" gives "a=b". Each caller has
    // already found the key in the line, so indexOf cannot return -1 here.
    auto take = [](const QString& line, const QString& key) {
        QString v = line;
        v.remove(v.indexOf(key), key.size());
        return v;
    };
    // The has flags tell an absent line from an empty value: "Password=" sets hasPassword with an
    // empty password. When a key is repeated the last line wins. DriverID lines are dropped rather
    // than put into other.
    for (const QString& line : lines) {
        if (line.contains(QLatin1String("Database="))) {
            s.database = take(line, QStringLiteral("Database="));
            s.hasDatabase = true;
        } else if (line.contains(QLatin1String("User_Name="))) {
            s.user = take(line, QStringLiteral("User_Name="));
            s.hasUser = true;
        } else if (line.contains(QLatin1String("Password="))) {
            s.password = take(line, QStringLiteral("Password="));
            s.hasPassword = true;
        } else if (!line.contains(QLatin1String("DriverID="))) {
            s.other << line;
        }
    }
    return s;
}

// Replaces the path of a location line and keeps its other fields. Writing "|" for the separator,
// "old|80|" splits into "old", "80" and an empty tail; the tail is removed, the list is padded to
// three fields, the blank third becomes a space, and the result is "new|80| |". A line without a
// separator is a bare path and is replaced whole.
QString rewriteLocationLine(const QString& line, const QString& path)
{
    if (!line.contains(kSep))
        return path;
    QStringList fields = line.split(kSep);
    // The closing separator yields an empty last field, which would otherwise count as a real one
    // and add another separator at the end.
    if (line.endsWith(kSep))
        fields.removeLast();
    while (fields.size() < 3)
        fields << QString();
    fields[0] = path;
    for (int i = 1; i < 3; ++i)
        if (fields.at(i).trimmed().isEmpty())
            fields[i] = QStringLiteral(" ");
    return fields.join(kSep) + kSep;
}

bool opensInOwnProgram(const QString& path)
{
    // isFile is false for folders and missing paths, so an extension alone is not enough. suffix
    // is the part behind the last dot: "Book.XLSX" qualifies, "book.xlsx.bak" does not.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return false;
    static const QStringList kinds = { QStringLiteral("xls"), QStringLiteral("xlsx"),
        QStringLiteral("xlsm"), QStringLiteral("mdb"), QStringLiteral("accdb") };
    return kinds.contains(info.suffix().toLower());
}

} // namespace selection
