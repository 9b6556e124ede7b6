#include "engine/core/SampleProject.h"

#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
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

constexpr QChar k4 = plat::marks::TokenEnd;

const char* const kCities[] = { "Roma", "Pisa", "Bari", "Torino", "Lecce" };
const char* const kNames[] = { "Anna", "Bruno", "Carla", "Dario", "Elena", "Fabio", "Gina" };

struct Endpoint {
    Endpoint(const char* name, TTipoLista side)
        : imp(&owner)
    {
        imp.SetName(QString::fromLatin1(name));
        imp.SetTipoLista(side);
        imp.SetOrgDriver(&kinds);
        imp.SetActive(true);
    }
    ~Endpoint() { imp.SetActive(false); }
    void choose(const char* caption)
    {
        if (!kinds.choose(QString::fromLatin1(caption)))
            throw plat::Error(
                QStringLiteral("unknown endpoint kind ") + QString::fromLatin1(caption));
        imp.TipoDriver = QString::fromLatin1(caption);
    }
    QObject owner;
    ChoiceListModel kinds;
    TImporter imp;
};

QString sqliteFile(const QString& folder)
{
    return plat::joinPath(QDir(folder).absolutePath(), QStringLiteral("sample.sqlite"));
}

} // namespace

QString SampleProject::write(const QString& folder, int rows)
{
    QDir().mkpath(folder);
    const QString abs = QDir(folder).absolutePath();

    QByteArray csv = "ID;NOME;CITTA\r\n";
    for (int i = 1; i <= rows; ++i) {
        // Every fourth customer has no city and is turned away by the accept rule.
        const QByteArray city = i % 4 == 0 ? QByteArray() : QByteArray(kCities[i % 5]);
        csv += QByteArray::number(i) + ';' + kNames[i % 7] + ';' + city + "\r\n";
    }
    plat::saveFileAtomically(
        plat::joinPath(abs, QStringLiteral("clienti.csv")), [&](QIODevice& out) { out.write(csv); },
        QStringLiteral("clienti.csv"));

    const QString db = sqliteFile(abs);
    QFile::remove(db);
    {
        plat::Connection c;
        c.setDriverName(QStringLiteral("SQLite"));
        c.setParamValue(QStringLiteral("Database"), db);
        c.Open();
        c.ExecSQL(QStringLiteral("CREATE TABLE CLIENTI (ID INTEGER NOT NULL PRIMARY KEY, NOME "
                                 "VARCHAR(40), CITTA VARCHAR(40))"));
        if (c.InTransaction())
            c.Commit();
        c.Close();
    }

    Endpoint org("ImporterOrg", tlOrigine);
    Endpoint dest("ImporterDest", tlDestinazione);
    ChoiceListModel phases;
    RuleListModel list;
    TImportManager pm;
    pm.SetImporter(&org.imp, &dest.imp, nullptr);
    pm.SetComboImportazioni(&phases);
    pm.SetListBoxRegole(&list);
    pm.CreateProjectTables();
    if (!pm.NewImport(QStringLiteral("Clienti")))
        throw plat::Error(QStringLiteral("the sample phase could not be made"));

    org.choose("CSV,TXT");
    org.imp.PathDatabase = abs;
    org.imp.PathDatabaseOld.clear();
    org.imp.TableName = QStringLiteral("CLIENTI.CSV");
    dest.choose("SQLLite Native");
    dest.imp.PathDatabase = db;
    dest.imp.PathDatabaseOld.clear();
    dest.imp.TableName = QStringLiteral("CLIENTI");
    dest.imp.Connection->setParamValue(QStringLiteral("Database"), db);

    pm.AddMacroRegola(5, QStringLiteral("Svuota tabella destinazione"), pm.ColorMacroRegole);
    // Accept the record when CITTA is not empty (text page, condition "non è vuoto").
    pm.AddRegolaAvanzata(13, QStringLiteral("CITTA"), QStringLiteral(" "),
        QStringLiteral("0") + k4 + QStringLiteral("1") + k4, pm.ColorAccetta, 0);
    pm.AddRegola(QStringLiteral("ID"), QStringLiteral("ID"), QString(), false);
    pm.AddRegola(QStringLiteral("NOME"), QStringLiteral("NOME"), QString(), false);
    pm.AddRegola(QStringLiteral("CITTA"), QStringLiteral("CITTA"), QString(), false);
    pm.SaveCurImport(QStringLiteral("Clienti"));

    const QString project = plat::joinPath(abs, QStringLiteral("sample.tsp"));
    pm.SetProjectFileName(project);
    if (!pm.Save(false, true))
        throw plat::Error(QStringLiteral("the sample project could not be saved"));
    return project;
}

int SampleProject::destinationRows(const QString& folder)
{
    plat::Connection c;
    c.setDriverName(QStringLiteral("SQLite"));
    c.setParamValue(QStringLiteral("Database"), sqliteFile(folder));
    c.Open();
    const auto rows = c.queryRows(QStringLiteral("SELECT COUNT(*) FROM CLIENTI"));
    return rows.isEmpty() ? 0 : rows.first().value(0).toInt();
}
