#pragma once
// A project of three phases for the project editor, written by the program's own project
// code: "Prima" reads the CSV file a.csv of a folder into T1 of a SQLite database,
// "Seconda" reads T1 of that database into a PostgreSQL table (the test server's, or a
// server nobody runs when there is none: the editor never connects by itself), "Terza"
// reads the PostgreSQL table into the remote table T3 of a REST server; optionally protected
// by a password. Header-only; the test links the engine.

#include "common/TestSupport.h"
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextMarks.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"

#include <QFile>
#include <QTemporaryDir>

namespace testsupport {

class EditorProject {
public:
    static constexpr const char* kPgPassword = "pg-secret-password";
    static constexpr const char* kApiKey = "api-key-of-the-server";

    // password: the project is protected by it.
    explicit EditorProject(const QString& password = {})
    {
        db = dir.filePath(QStringLiteral("editor.sqlite"));
        {
            plat::Connection c;
            c.setDriverName(QStringLiteral("SQLite"));
            c.setParamValue(QStringLiteral("Database"), db);
            c.Open();
            for (const char* t : { "T1", "T9" })
                c.ExecSQL(QStringLiteral("CREATE TABLE %1 (ID INTEGER, NOME VARCHAR(40))")
                              .arg(QString::fromLatin1(t)));
            if (c.InTransaction())
                c.Commit();
        }
        QFile csv(dir.filePath(QStringLiteral("a.csv")));
        if (!csv.open(QIODevice::WriteOnly))
            throw plat::Error(QStringLiteral("a.csv"));
        csv.write("ID;NOME\r\n1;Anna\r\n");
        csv.close();

        pg = serverSettings(QStringLiteral("PG"));
        pgHost = pg ? pg->host : QStringLiteral("127.0.0.1");
        pgPort = pg ? QString::number(pg->port) : QStringLiteral("1");
        pgDatabase = pg ? pg->database : QStringLiteral("nessuno");
        pgUser = pg ? pg->user : QStringLiteral("nessuno");
        pgPassword = pg ? pg->password : QString::fromLatin1(kPgPassword);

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

        make(host, "Prima", "CSV,TXT", "SQLLite Native");
        org.PathDatabase = dir.path();
        org.TableName = QStringLiteral("A.CSV");
        sqlite(dest, QStringLiteral("T1"));
        rules(pm, "Prima");

        make(host, "Seconda", "SQLLite Native", "PostgreSQL Native");
        sqlite(org, QStringLiteral("T1"));
        postgres(dest, QStringLiteral("editor_t2"));
        rules(pm, "Seconda");

        make(host, "Terza", "PostgreSQL Native", "REST BRENVALE");
        postgres(org, QStringLiteral("editor_t2"));
        dest.ConnessioneRest = restLocation();
        dest.PathDatabase = dest.ConnessioneRest;
        dest.PathDatabaseOld.clear();
        dest.TableName = QStringLiteral("T3");
        // The kind change keeps the previous phase's connection lines; a remote side has none.
        dest.Connection->setParams({});
        rules(pm, "Terza");

        pm.CreateProjectTables();
        if (!password.isEmpty())
            pm.SetProjectPassword(password);
        pm.AttivaSubProject(QStringLiteral("Prima"));
        project = dir.filePath(QStringLiteral("editor.tsp"));
        pm.SetProjectFileName(project);
        if (!pm.Save(false, true))
            throw plat::Error(QStringLiteral("the project could not be saved"));
        org.SetActive(false);
        dest.SetActive(false);
    }

    static QString restLocation()
    {
        return QStringLiteral("http://127.0.0.1") + plat::marks::TokenEnd + QStringLiteral("8080")
            + plat::marks::TokenEnd + QString::fromLatin1(kApiKey);
    }

    QByteArray bytes() const
    {
        QFile f(project);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString db;
    QString project;
    std::optional<ServerSettings> pg;
    QString pgHost, pgPort, pgDatabase, pgUser, pgPassword;

private:
    void make(ImportHost& host, const char* phase, const char* org, const char* dest)
    {
        if (!host.manager().NewImport(QString::fromLatin1(phase))
            || !host.chooseKind(host.origin(), QString::fromLatin1(org))
            || !host.chooseKind(host.destination(), QString::fromLatin1(dest)))
            throw plat::Error(QStringLiteral("the phase could not be made: ") + phase);
    }
    void sqlite(TImporter& imp, const QString& table)
    {
        imp.PathDatabase = db;
        imp.PathDatabaseOld.clear();
        imp.TableName = table;
        imp.Connection->setParamValue(QStringLiteral("Database"), db);
    }
    void postgres(TImporter& imp, const QString& table)
    {
        imp.PathDatabase = pgDatabase;
        imp.PathDatabaseOld.clear();
        imp.TableName = table;
        imp.Connection->setParamValue(QStringLiteral("Server"), pgHost);
        imp.Connection->setParamValue(QStringLiteral("Port"), pgPort);
        imp.Connection->setParamValue(QStringLiteral("Database"), pgDatabase);
        imp.Connection->setParamValue(QStringLiteral("User_Name"), pgUser);
        imp.Connection->setParamValue(QStringLiteral("Password"), pgPassword);
    }
    static void rules(TImportManager& pm, const char* phase)
    {
        pm.AddRegola(QStringLiteral("ID"), QStringLiteral("ID"), QString(), false);
        pm.AddRegola(QStringLiteral("NOME"), QStringLiteral("NOME"), QString(), false);
        pm.SaveCurImport(QString::fromLatin1(phase));
    }
};

} // namespace testsupport
