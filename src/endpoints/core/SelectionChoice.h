#pragma once
// What the user chose in the database selection dialog, as plain values read from its
// controls, and the core steps of its "Conferma" and "Test": every check runs before
// anything of the endpoint changes, the connection is tried on a connection of its own,
// and only a choice that passed is handed to the endpoint and remembered.

#include "endpoints/core/SelectionKinds.h"
#include "endpoints/core/SelectionSettings.h"

#include <QString>
#include <QStringList>

#include <optional>

class ProjectLink;
class TImporter;

namespace selection {

struct Choice {
    bool destination = false;
    QString caption; // the kind caption selected
    Page page = Page::None; // the page shown
    bool databaseVisible = true;
    QString database;
    QString user;
    QString password;
    QStringList otherParams; // "Altri parametri", one name=value a line
    QString catalog;
    QString schema;
    bool odbcVisible = false;
    QString odbcDriver;
    TextOptions options;
    bool layoutExists = false; // the "Txt " page: the endpoint's record layout exists

    // "Firebase"
    QString fbApiKey;
    QString fbUrl;
    QString fbRoot = QStringLiteral("users");
    QString fbEmail;
    QString fbPassword; // typed; empty keeps fbSealedPassword
    QString fbSealedPassword; // the password as the endpoint stored it
    int fbDepth = 1;

    // "Rest"
    QString restUrl;
    QString restPort;
    QString restKey;
    QString restProfile;
    QString restCatalog;
    QString restSchema;
    bool restLocalSql = false;
    int restPageSize = 0;
    int restThreads = 5;

    // "CDATA"
    int cdataSource = 0;
    bool useOAuth = false;
    QStringList connParams; // gathered by the OAuth2 window or the parameter editor
};

// A check that failed: the text's identifier, its text, and the control to focus.
struct Failure {
    QString id;
    QString text;
    QString field; // "database", "fbApiKey", "fbUrl", "restUrl", "restPort", or empty
};

// The checks of Confirm, all of them, before anything changes.
std::optional<Failure> check(const Choice& c);

// "Database=", "User_Name=", "Password=", then the other parameters, in this order; with
// the ODBC driver list shown, the chosen driver too.
QStringList connectionParams(const Choice& c);
// params with "ODBCDriver=" + driver added, unless driver is empty or params already name a
// driver or a data source.
QStringList withOdbcDriver(QStringList params, const QString& driver);
// The CData default parameters of a source for a database text.
QStringList cdataDefaults(int source, const QString& database, bool useOAuth);
// The parameters Confirm tries: the connection parameters on the "Firedac " page; on the
// "CDATA" page the gathered ones, else the source's defaults.
QStringList confirmParams(const Choice& c);

// The catalogs and schemas a connection offers for the "Catalogo" and "Schema" lists: the
// databases and schemas of a PostgreSQL server, the databases of a MySQL or MariaDB server;
// none for the kinds without them (SQLite, Firebird, ...).
struct CatalogLists {
    QStringList catalogs;
    QStringList schemas;
};

// Opens a connection of its own on driverId with params and closes it again; with
// listTables, returns the tables and views it holds (qualified names), and with lists, fills
// its catalogs and schemas. Throws plat::DatabaseError with the driver's message (the
// password never in it).
QStringList tryConnection(const QString& driverId, const QStringList& params, bool listTables,
    const Choice& c, CatalogLists* lists = nullptr);

// The endpoint's Firebase text: key, address, root, e-mail, the password sealed through the
// project's row cipher (no project: stored empty, never in the clear), depth; each
// followed by U+0004.
QString firebaseText(const Choice& c, ProjectLink* project);
// The REST connection text: URL, U+0004, port, U+0004, key.
QString restText(const Choice& c);
// The secondary-file filter of the page shown.
QString pageFilter(const Choice& c);

// Hands a checked choice to the endpoint (the steps after the connection test): clears its
// Firebase and REST texts, gives catalog, schema, filter, the Firebase or REST settings,
// then SetParams with the database, user, password, other parameters and driver text.
// Returns SetParams's answer: false when the connection failed again and the user
// cancelled the reconnection.
bool apply(TImporter& endpoint, const Choice& c);

// The kind and connection of an endpoint as they were when the dialog opened: the dialog
// changes the kind live (the endpoint applies every kind picked), so a cancelled dialog
// puts this back and the endpoint stays as it was.
struct EndpointKind {
    QString tipoFile, filtroFile, masterDriver, mappingName, driverId, tipoDriver;
    bool isOdbc = false, isDatabase = false, isFile = false, isFileDatabase = false;
    bool useLocalSql = false, nativeDriver = false, connected = false;
    int cdataIndex = 0;
    QString connectionDriver;
    QStringList connectionParams;
};
EndpointKind remember(const TImporter& endpoint);
// Restores the kind and the connection's driver and parameters; a connection that was open
// is opened again (a failure to reopen is left to the connection's own error report).
void restore(TImporter& endpoint, const EndpointKind& kind);

// Splits parameter lines as the dialogs read a connection back: the first of "Database=",
// "User_Name=", "Password=" found in a line decides its field (the key removed where it
// was found), "DriverID=" lines are dropped, the others are kept in order.
struct SplitParams {
    QString database, user, password;
    bool hasDatabase = false, hasUser = false, hasPassword = false;
    QStringList other;
};
SplitParams splitParams(const QStringList& lines);

// The first line of an origin's settings block given a new path: a plain path line
// becomes the path; a line of fields (each followed by U+0004) gets the path in its first
// field, the catalogue and schema kept (a single blank when empty), and every field after
// them kept too.
QString rewriteLocationLine(const QString& line, const QString& path);

// Whether a file may be handed to the desktop's own program for it (a spreadsheet or an
// Access file the user edits outside, then reconnects): an existing file whose extension,
// in any letter case, is xls, xlsx, xlsm, mdb or accdb. A name that merely contains such
// a text ("report.xls.sh", "a.MDB.d/x") is never opened.
bool opensInOwnProgram(const QString& path);

// The database text a choice stores and shows (the REST text on the "Rest" page, the
// address on the "Firebase" page).
QString databaseText(const Choice& c);

} // namespace selection
