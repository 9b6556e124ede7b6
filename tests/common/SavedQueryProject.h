#pragma once
// A project whose origin is a saved query that joins three places through local SQL: the
// origin's own SQLite database (ORDINI: NUM, CLIENTE, CITTA), a folder of delimited files
// (clienti.csv: ID, NOME) and a table of a database server (S70_CITTA_ + a random tail:
// SIGLA, NOME; PostgreSQL unless told), the last two as the query's external origins. The
// query is built and saved as the query editor saves it (table sources, diagram text,
// external origins); the one phase copies its NUM, NOME and CITTA into RISULTATO of a SQLite
// destination after emptying it. The server's table is dropped when the fixture goes.
// Header-only; the test links the engine.

#include "common/TestSupport.h"

#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "project/core/LoadRuleParams.h"
#include "project/core/RuleKind.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"
#include "query/core/TGeneric.h"
#include "query/core/TQueryManagerQV.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace testsupport {

class SavedQueryProject {
public:
    static constexpr const char* kQuery = "Ordini clienti";

    // The server: its connection driver and its endpoint kind's caption.
    struct Server {
        const char* driver;
        const char* caption;
    };
    static constexpr Server kPostgres { "PG", "PostgreSQL Native" };

    // The query's text: {ORDINI}, {CLIENTI} and {CITTA} stand for the sources' local names.
    // Empty: the join of the three. With city, a query-parameter rule gives :CITTA that value.
    explicit SavedQueryProject(const ServerSettings& settings, const QString& text = {},
        Server server = kPostgres, const QString& city = {})
        : m_settings(settings)
        , m_server(server)
    {
        dbTable = QStringLiteral("S70_CITTA_")
            + QString::number(QRandomGenerator::global()->bounded(1u << 30), 36).toUpper();
        // Unquoted, so that each server keeps the name in its own case.
        dbExec(QStringLiteral("CREATE TABLE %1 (SIGLA VARCHAR(2), NOME VARCHAR(40))").arg(dbTable));
        try {
            build(text, city);
        } catch (...) {
            // The destructor does not run for a fixture that was never made.
            dropTable();
            throw;
        }
    }
    ~SavedQueryProject() { dropTable(); }
    SavedQueryProject(const SavedQueryProject&) = delete;
    SavedQueryProject& operator=(const SavedQueryProject&) = delete;

private:
    void build(const QString& text, const QString& city)
    {
        dbExec(QStringLiteral("INSERT INTO %1 VALUES ('RM', 'Roma')").arg(dbTable));
        dbExec(QStringLiteral("INSERT INTO %1 VALUES ('MI', 'Milano')").arg(dbTable));

        csvFolder = dir.filePath(QStringLiteral("csv"));
        QDir().mkpath(csvFolder);
        write(csvFolder + QStringLiteral("/clienti.csv"),
            "ID;NOME\r\n1;Anna\r\n2;Bruno\r\n3;Carla\r\n");
        // The folder holds other exports too.
        write(csvFolder + QStringLiteral("/fornitori.csv"), "ID;NOME\r\n1;Acme\r\n");
        ordini = dir.filePath(QStringLiteral("ordini.sqlite"));
        sqliteExec(ordini,
            { "CREATE TABLE ORDINI (NUM INTEGER, CLIENTE INTEGER, CITTA VARCHAR(2))",
                "INSERT INTO ORDINI VALUES (10, 1, 'RM'), (11, 3, 'MI'), (12, 2, 'XX')" });
        destination = dir.filePath(QStringLiteral("risultato.sqlite"));
        sqliteExec(destination,
            { "CREATE TABLE RISULTATO (NUM INTEGER, NOME VARCHAR(40), CITTA VARCHAR(40))",
                "INSERT INTO RISULTATO VALUES (99, 'Vecchio', 'Nessuna')" });

        ChoiceListModel phases;
        RuleListModel list;
        ImportHost host;
        TImporter& org = host.origin();
        TImporter& dest = host.destination();
        org.SetActive(true);
        dest.SetActive(true);
        TImportManager& pm = host.manager();
        pm.SetComboImportazioni(&phases);
        pm.SetListBoxRegole(&list);
        const QString phase = QStringLiteral("Ordini");
        if (!pm.NewImport(phase) || !host.chooseKind(org, QStringLiteral("SQLLite Native"))
            || !host.chooseKind(dest, QStringLiteral("SQLLite Native")))
            throw plat::Error(QStringLiteral("the phase could not be made"));
        org.PathDatabase = ordini;
        org.PathDatabaseOld.clear();
        org.Connection->setParamValue(QStringLiteral("Database"), ordini);
        org.Connection->Open();

        // The query as its editor builds it, over the origin and two external origins.
        {
            TQueryManagerQV m;
            m.Importer = &org;
            m.OrigineConnection = org.Connection;
            m.UseLocalSQL = true;
            m.OriginiEsterne.emplace(QStringLiteral("Clienti"),
                externalOrigin(host, pm, QStringLiteral("CSV,TXT"), csvFolder,
                    QStringLiteral("clienti.csv"), {}));
            m.OriginiEsterne.emplace(QStringLiteral("Citta"),
                externalOrigin(host, pm, QString::fromLatin1(m_server.caption), m_settings.database,
                    dbTable, serverParams()));
            m.AddTable(org.GetMasterDriver(), org.TipoFile, QStringLiteral("ORDINI"), 0, false, {},
                {}, false);
            m.AddTableEsternal(QStringLiteral("Clienti"),
                m.OriginiEsterne.at(QStringLiteral("Clienti")).get(), {}, {},
                QStringLiteral("clienti.csv"), 0, false, {}, {}, false);
            TImporter& citta = *m.OriginiEsterne.at(QStringLiteral("Citta"));
            m.AddTableEsternal(QStringLiteral("Citta"), &citta, {}, {}, listedName(citta, dbTable),
                0, false, {}, {}, false);
            if (m.GetQueryList().size() != 3)
                throw plat::Error(QStringLiteral("the query's tables could not be added"));
            const QString o = m.GetQueryList()[0]->GetTableName(true);
            const QString c = m.GetQueryList()[1]->GetTableName(true);
            const QString p = m.GetQueryList()[2]->GetTableName(true);
            QString sql = text.isEmpty()
                ? QStringLiteral("SELECT {ORDINI}.NUM, {CLIENTI}.NOME, {CITTA}.NOME AS CITTA "
                                 "FROM {ORDINI} JOIN {CLIENTI} ON CAST({CLIENTI}.ID AS INTEGER) "
                                 "= {ORDINI}.CLIENTE JOIN {CITTA} ON {CITTA}.SIGLA = "
                                 "{ORDINI}.CITTA ORDER BY {ORDINI}.NUM")
                : text;
            sql.replace(QStringLiteral("{ORDINI}"), quoted(o))
                .replace(QStringLiteral("{CLIENTI}"), quoted(c))
                .replace(QStringLiteral("{CITTA}"), quoted(p));
            localNames = { o, c, p };

            plat::MemTable origins;
            QStringList work;
            m.SaveOriginiEsterne(pm, origins, work);
            QStringList sources;
            m.SaveSchema(sources);
            QStringList editor;
            m.SaveEditor(editor);
            pm.CreateProjectTables();
            plat::MemTable& q = *pm.tblQuery;
            q.Append();
            q.FieldByName(QStringLiteral("Name"))->setAsString(QString::fromUtf8(kQuery));
            q.FieldByName(QStringLiteral("QUERY"))->setAsString(sql);
            q.FieldByName(QStringLiteral("NumEsterne"))->setAsInteger(int(m.OriginiEsterne.size()));
            q.FieldByName(QStringLiteral("UseLocalSQL"))->setAsBoolean(true);
            q.Post();
            pm.SaveToStream(sources, q, QStringLiteral("REGOLE"));
            pm.SaveToStream(editor, q, QStringLiteral("EDITOR"));
            pm.SaveToStream(origins, q, QStringLiteral("Esterne"));
            m.ClearAll(true);
        }
        // The destination served the external origins' blocks; now it is the phase's.
        dest.PathDatabase = destination;
        dest.PathDatabaseOld.clear();
        dest.TableName = QStringLiteral("RISULTATO");
        dest.Connection->setParamValue(QStringLiteral("Database"), destination);
        org.TableName = QString::fromUtf8(kQuery);
        org.QueryName = QString::fromUtf8(kQuery);
        pm.AddMacroRegola(kindNumber(RuleKind::EmptyDestination),
            QStringLiteral("Svuota tabella destinazione"), pm.ColorMacroRegole);
        for (const char* f : { "NUM", "NOME", "CITTA" })
            pm.AddRegola(QString::fromLatin1(f), QString::fromLatin1(f), QString(), false);
        if (!city.isEmpty())
            pm.AddRegolaAvanzata(kindNumber(RuleKind::QueryParam), QStringLiteral("CITTA"), city,
                ruleparams::QueryParamParams {}.encode(), pm.ColorMacroRegole, 0);
        pm.SaveCurImport(phase);
        project = dir.filePath(QStringLiteral("ordini.tsp"));
        pm.SetProjectFileName(project);
        if (!pm.Save(false, true))
            throw plat::Error(QStringLiteral("the project could not be saved"));
        org.SetActive(false);
        dest.SetActive(false);
    }
    void dropTable() const
    {
        try {
            dbExec(QStringLiteral("DROP TABLE ") + dbTable);
        } catch (const std::exception&) {
        }
    }

public:
    // The rows of RISULTATO as "NUM:NOME:CITTA", by NUM.
    QStringList rows() const
    {
        plat::Connection c;
        c.setDriverName(QStringLiteral("SQLite"));
        c.setParamValue(QStringLiteral("Database"), destination);
        c.Open();
        QStringList out;
        for (const QVariantList& row :
            c.queryRows(QStringLiteral("SELECT NUM, NOME, CITTA FROM RISULTATO ORDER BY NUM")))
            out << row.value(0).toString() + QLatin1Char(':') + row.value(1).toString()
                    + QLatin1Char(':') + row.value(2).toString();
        return out;
    }
    // What a run of the query leaves in RISULTATO, and what was there before.
    static QStringList imported()
    {
        return { QStringLiteral("10:Anna:Roma"), QStringLiteral("11:Carla:Milano") };
    }
    static QStringList untouched() { return { QStringLiteral("99:Vecchio:Nessuna") }; }

    QTemporaryDir dir;
    QString csvFolder;
    QString ordini;
    QString destination;
    QString project;
    QString dbTable;
    QStringList localNames; // of ORDINI, clienti.csv and the server's table

private:
    QMap<QString, QString> serverParams() const
    {
        return { { QStringLiteral("Server"), m_settings.host },
            { QStringLiteral("Port"), QString::number(m_settings.port) },
            { QStringLiteral("Database"), m_settings.database },
            { QStringLiteral("User_Name"), m_settings.user },
            { QStringLiteral("Password"), m_settings.password } };
    }
    // An endpoint of that kind restored from the settings block the host's destination
    // writes for it, as the query editor's origin list keeps it.
    static std::unique_ptr<TImporter> externalOrigin(ImportHost& host, TImportManager& pm,
        const QString& kind, const QString& path, const QString& table,
        const QMap<QString, QString>& params)
    {
        TImporter& side = host.destination();
        if (!host.chooseKind(side, kind))
            throw plat::Error(QStringLiteral("unknown kind ") + kind);
        side.PathDatabase = path;
        side.PathDatabaseOld.clear();
        side.TableName = table;
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            side.Connection->setParamValue(it.key(), it.value());
        QStringList block;
        side.GetParamsSave(block);
        auto origin = std::make_unique<TImporter>();
        origin->ImportManager = &pm;
        if (!origin->SetParamsSave(block, false, false, false))
            throw plat::Error(QStringLiteral("the external origin could not be made: ") + kind);
        if (!host.chooseKind(side, QStringLiteral("SQLLite Native")))
            throw plat::Error(QStringLiteral("the destination could not be put back"));
        return origin;
    }
    // The table as the origin lists it (a server may list it with its schema).
    static QString listedName(TImporter& origin, const QString& table)
    {
        for (const QString& name : origin.GetListTable()->Strings())
            if (name.compare(table, Qt::CaseInsensitive) == 0
                || name.endsWith(QLatin1Char('.') + table, Qt::CaseInsensitive))
                return name;
        throw plat::Error(QStringLiteral("the origin does not list ") + table);
    }
    static QString quoted(const QString& name)
    {
        return plat::quoteIdentifier(QStringLiteral("SQLite"), name);
    }
    void dbExec(const QString& sql) const
    {
        plat::Connection c;
        c.setDriverName(QString::fromLatin1(m_server.driver));
        for (auto [key, value] : serverParams().asKeyValueRange())
            c.setParamValue(key, value);
        c.Open();
        c.ExecSQL(sql);
        if (c.InTransaction())
            c.Commit();
    }
    static void sqliteExec(const QString& file, std::initializer_list<const char*> statements)
    {
        plat::Connection c;
        c.setDriverName(QStringLiteral("SQLite"));
        c.setParamValue(QStringLiteral("Database"), file);
        c.Open();
        for (const char* s : statements)
            c.ExecSQL(QString::fromUtf8(s));
        if (c.InTransaction())
            c.Commit();
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            throw plat::Error(QStringLiteral("fixture not written"));
    }

    ServerSettings m_settings;
    Server m_server;
};

} // namespace testsupport
