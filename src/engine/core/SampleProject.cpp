/*
 * Builds a small, complete import project on disk by driving the program's own project classes.
 * The shorter write makes a fresh SQLite database with an empty table and hands it as the
 * destination to the longer one. That one writes the delimited origin file, sets up both endpoints
 * on a temporary host, adds the phase with its rules and saves the project. The phase must exist
 * before rules are added, and the project needs its file name before it is saved. destinationRows
 * reopens the same database afterwards to count what an import put there.
 */
#include "engine/core/SampleProject.h"

#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "platform/db/Connection.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextMarks.h"
#include "platform/sys/AtomicSave.h"
#include "platform/sys/Paths.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"

#include <QDir>
#include <QFile>

namespace {

// Closes each value in a rule's parameter text, the last one included.
constexpr QChar k4 = plat::marks::TokenEnd;

// The row loop picks from these lists with i % 5 and i % 7, so a change in the length of either
// list needs the matching divisor changed too.
const char* const kCities[] = { "Roma", "Pisa", "Bari", "Torino", "Lecce" };
const char* const kNames[] = { "Anna", "Bruno", "Carla", "Dario", "Elena", "Fabio", "Gina" };

// Shared by the writer and the row count so that both name the same file. The path is made
// absolute because it is also stored in the project.
QString sqliteFile(const QString& folder)
{
    return plat::joinPath(QDir(folder).absolutePath(), QStringLiteral("sample.sqlite"));
}

} // namespace

QString SampleProject::write(const QString& folder, int rows)
{
    QDir().mkpath(folder);
    const QString db = sqliteFile(folder);
    // A database left by an earlier call would make the CREATE TABLE below fail; when there is
    // none, the failed removal is harmless and ignored.
    QFile::remove(db);
    {
        plat::Connection c;
        c.setDriverName(QStringLiteral("SQLite"));
        c.setParamValue(QStringLiteral("Database"), db);
        c.Open();
        c.ExecSQL(QStringLiteral("CREATE TABLE CLIENTI (ID INTEGER NOT NULL PRIMARY KEY, NOME "
                                 "VARCHAR(40), CITTA VARCHAR(40))"));
        // Commits only if a transaction is still open after the statement, so that the new table
        // is kept when the connection closes.
        if (c.InTransaction())
            c.Commit();
        c.Close();
    }
    // Kind, table and separator keep their defaults. The path is given twice: as a connection
    // parameter and as the location kept in the endpoint's settings.
    Destination dest;
    dest.Params.insert(QStringLiteral("Database"), db);
    dest.PathDatabase = db;
    return write(folder, rows, dest);
}

QString SampleProject::write(const QString& folder, int rows, const Destination& destination)
{
    QDir().mkpath(folder);
    const QString abs = QDir(folder).absolutePath();

    const QByteArray sep = destination.OriginSeparator.toUtf8();
    // The header names are the field names the rules below refer to, and the separator must be the
    // one later given to the origin endpoint.
    QByteArray csv = "ID" + sep + "NOME" + sep + "CITTA\r\n";
    for (int i = 1; i <= rows; ++i) {
        // Every fourth customer has no city and is turned away by the accept rule.
        const QByteArray city = i % 4 == 0 ? QByteArray() : QByteArray(kCities[i % 5]);
        // With ";" row 4 becomes "4;Elena;" with an empty city and row 5 "5;Fabio;Roma". Of ten
        // rows, 4 and 8 have no city, so eight pass the accept rule. Values are written unquoted,
        // so none may contain the separator.
        csv += QByteArray::number(i) + sep + kNames[i % 7] + sep + city + "\r\n";
    }
    plat::saveFileAtomically(
        plat::joinPath(abs, QStringLiteral("clienti.csv")), [&](QIODevice& out) { out.write(csv); },
        QStringLiteral("clienti.csv"));

    // The phase and rule lists outlive the project document, which lets go of them last.
    ChoiceListModel phases;
    RuleListModel list;
    ImportHost host;
    TImporter& org = host.origin();
    TImporter& dest = host.destination();
    org.SetActive(true);
    dest.SetActive(true);
    // Switches both endpoints off on every way out, including the throws below. It is declared
    // after the host and therefore destroyed before it, while the two references are still valid.
    struct Inactive {
        TImporter& org;
        TImporter& dest;
        ~Inactive()
        {
            org.SetActive(false);
            dest.SetActive(false);
        }
    } inactive { org, dest };
    TImportManager& pm = host.manager();
    pm.SetComboImportazioni(&phases);
    pm.SetListBoxRegole(&list);
    if (!pm.NewImport(QStringLiteral("Clienti")))
        throw plat::Error(QStringLiteral("the sample phase could not be made"));

    // Stops on a caption the host does not know, before any project file is saved.
    auto choose = [&](TImporter& endpoint, const QString& caption) {
        if (!host.chooseKind(endpoint, caption))
            throw plat::Error(QStringLiteral("unknown endpoint kind ") + caption);
    };
    choose(org, QStringLiteral("CSV,TXT"));
    org.PathDatabase = abs;
    org.PathDatabaseOld.clear();
    org.TableName = QStringLiteral("CLIENTI.CSV");
    org.CSVSeparator = destination.OriginSeparator;
    choose(dest, destination.Kind);
    dest.PathDatabase = destination.PathDatabase;
    dest.PathDatabaseOld.clear();
    dest.TableName = destination.Table;
    for (auto it = destination.Params.cbegin(); it != destination.Params.cend(); ++it)
        dest.Connection->setParamValue(it.key(), it.value());

    // Rules are added in the order emptying, acceptance, field copies, then the caller's extra
    // ones.
    pm.AddMacroRegola(kindNumber(RuleKind::EmptyDestination),
        QStringLiteral("Svuota tabella destinazione"), pm.ColorMacroRegole);
    // Accept the record when CITTA is not empty (text page, condition "non è vuoto").
    pm.AddRegolaAvanzata(kindNumber(RuleKind::AcceptOrigin), QStringLiteral("CITTA"),
        QStringLiteral(" "), QStringLiteral("0") + k4 + QStringLiteral("1") + k4, pm.ColorAccetta,
        0);
    pm.AddRegola(QStringLiteral("ID"), QStringLiteral("ID"), QString(), false);
    pm.AddRegola(QStringLiteral("NOME"), QStringLiteral("NOME"), QString(), false);
    pm.AddRegola(QStringLiteral("CITTA"), QStringLiteral("CITTA"), QString(), false);
    // The kind is cast as given, so the caller must supply a valid rule number.
    for (const Destination::Rule& rule : destination.MoreRules)
        pm.AddRegolaAvanzata(TTipoRegola(rule.Kind), rule.Origin, rule.Destination, rule.Params,
            pm.ColorMacroRegole, 0);
    pm.SaveCurImport(QStringLiteral("Clienti"));
    pm.AddVarSost(destination.Variables);

    QString project = plat::joinPath(abs, QStringLiteral("sample.tsp"));
    // Save takes no path, so the file name has to be set on the manager first.
    pm.SetProjectFileName(project);
    if (!pm.Save(false, true))
        throw plat::Error(QStringLiteral("the sample project could not be saved"));
    return project;
}

// Counts only in the folder's sample.sqlite, so customers sent to a different destination are not
// included. An empty result gives 0.
int SampleProject::destinationRows(const QString& folder)
{
    plat::Connection c;
    c.setDriverName(QStringLiteral("SQLite"));
    c.setParamValue(QStringLiteral("Database"), sqliteFile(folder));
    c.Open();
    const auto rows = c.queryRows(QStringLiteral("SELECT COUNT(*) FROM CLIENTI"));
    return rows.isEmpty() ? 0 : rows.first().value(0).toInt();
}
