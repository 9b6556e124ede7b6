#pragma once
// A project whose origin is fixed-layout text: a folder "in" of data files that share the
// record layout "clienti.trc" (ID of one character, NOME of seven), imported by one phase
// "Clienti" into the table CLIENTI (ID, NOME) of "dest.sqlite", all in one folder. Made with
// the program's own project code, so it matches the current file format. Header only: the
// tests that use it link the engine.

#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "platform/db/Connection.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <utility>
#include <vector>

namespace trackproject {

inline QString databaseFile(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("dest.sqlite"));
}

// Writes the folder and returns the project file's path; throws plat::Error on failure.
inline QString write(const QString& folder,
    const std::vector<std::pair<QString, QByteArray>>& files,
    const QString& projectName = QStringLiteral("track.tsp"))
{
    QDir().mkpath(QDir(folder).filePath(QStringLiteral("in")));
    const QString abs = QDir(folder).absolutePath();
    for (const auto& [name, bytes] : files) {
        QFile f(QDir(abs).filePath(QStringLiteral("in/") + name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            throw plat::Error(QStringLiteral("cannot write ") + name);
    }
    plat::MemTable layout;
    layout.FieldDefs().Add(QStringLiteral("Nome"), plat::FieldType::ftString, 255);
    layout.FieldDefs().Add(QStringLiteral("IDTIPO"), plat::FieldType::ftInteger);
    layout.FieldDefs().Add(QStringLiteral("SIZE"), plat::FieldType::ftInteger);
    layout.FieldDefs().Add(QStringLiteral("Precision"), plat::FieldType::ftInteger);
    layout.CreateDataSet();
    layout.AppendRecord({ QStringLiteral("ID"), 0, 1, 0 });
    layout.AppendRecord({ QStringLiteral("NOME"), 0, 7, 0 });
    const QString trc = QDir(abs).filePath(QStringLiteral("clienti.trc"));
    layout.SaveToFile(trc, plat::MemTable::StorageFormat::sfBinary);

    const QString db = databaseFile(abs);
    QFile::remove(db);
    {
        plat::Connection c;
        c.setDriverName(QStringLiteral("SQLite"));
        c.setParamValue(QStringLiteral("Database"), db);
        c.Open();
        c.ExecSQL(QStringLiteral(
            "CREATE TABLE CLIENTI (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40))"));
        if (c.InTransaction())
            c.Commit();
        c.Close();
    }

    ChoiceListModel phases;
    RuleListModel list;
    ImportHost host;
    TImporter& org = host.origin();
    TImporter& dest = host.destination();
    org.SetActive(true);
    dest.SetActive(true);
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
        throw plat::Error(QStringLiteral("the phase could not be made"));
    if (!host.chooseKind(org, QStringLiteral("TXT with track"))
        || !host.chooseKind(dest, QStringLiteral("SQLLite Native")))
        throw plat::Error(QStringLiteral("unknown endpoint kind"));
    org.PathDatabase = QDir(abs).filePath(QStringLiteral("in"));
    org.PathDatabaseOld.clear();
    org.FileTracciato = trc;
    org.TableName = files.empty() ? QString() : files.front().first.toUpper();
    dest.PathDatabase = db;
    dest.PathDatabaseOld.clear();
    dest.TableName = QStringLiteral("CLIENTI");
    dest.Connection->setParamValue(QStringLiteral("Database"), db);
    pm.AddRegola(QStringLiteral("ID"), QStringLiteral("ID"), QString(), false);
    pm.AddRegola(QStringLiteral("NOME"), QStringLiteral("NOME"), QString(), false);
    pm.SaveCurImport(QStringLiteral("Clienti"));
    QString project = QDir(abs).filePath(projectName);
    pm.SetProjectFileName(project);
    if (!pm.Save(false, true))
        throw plat::Error(QStringLiteral("the project could not be saved"));
    return project;
}

// The IDs in CLIENTI of the folder's database, in ID order.
inline QStringList ids(const QString& folder)
{
    plat::Connection c;
    c.setDriverName(QStringLiteral("SQLite"));
    c.setParamValue(QStringLiteral("Database"), databaseFile(folder));
    c.Open();
    QStringList out;
    for (const auto& row : c.queryRows(QStringLiteral("SELECT ID FROM CLIENTI ORDER BY ID")))
        out << row.value(0).toString();
    return out;
}

} // namespace trackproject
