#pragma once
// A project as a window sets one up: the manager with both endpoints (each with its kind
// chooser), the phase list, the rule list, a scripted user and a private folder holding a
// folder of CSV files, a folder of memory-table files and a SQLite database.

#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/RowCipher.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline QString qs(const char* s)
{
    return QString::fromUtf8(s);
}

// One side with its kind chooser, as the window binds it.
struct Side {
    Side(const char* name, TTipoLista side)
        : imp(&owner)
    {
        imp.SetName(QString::fromLatin1(name));
        imp.SetTipoLista(side);
        imp.SetOrgDriver(&kinds);
    }
    ~Side() { imp.SetActive(false); }

    // Points the endpoint at a folder of files of a kind ("CSV,TXT", "FDMemDataSet *.bin").
    void folder(const char* caption, const QString& path, const QString& table)
    {
        imp.SetActive(true);
        ASSERT_TRUE(kinds.choose(QString::fromUtf8(caption))) << caption;
        imp.TipoDriver = QString::fromUtf8(caption);
        imp.PathDatabase = path;
        imp.PathDatabaseOld.clear();
        imp.TableName = table;
    }
    void sqlite(const QString& file, const QString& table)
    {
        imp.SetActive(true);
        ASSERT_TRUE(kinds.choose(qs("SQLLite Native")));
        imp.TipoDriver = qs("SQLLite Native");
        imp.PathDatabase = file;
        imp.PathDatabaseOld.clear();
        imp.TableName = table;
        imp.Connection->setParamValue(qs("Database"), file);
    }

    QObject owner;
    ChoiceListModel kinds;
    TImporter imp;
};

class ProjectFixture : public ::testing::Test {
protected:
    ProjectFixture()
    {
        RowCipher::setKey(QByteArray(32, 'r'));
        csvDir = dir.filePath(qs("csv"));
        binDir = dir.filePath(qs("bin"));
        dbFile = dir.filePath(qs("dest.db"));
        QDir().mkpath(csvDir);
        QDir().mkpath(binDir);
        writeFile(csvDir + qs("/CLIENTI.CSV"), "ID;NOME\r\n1;Anna\r\n2;Bruno\r\n");
        writeFile(csvDir + qs("/ORDINI.CSV"), "ID;CLIENTE\r\n10;1\r\n");
        {
            plat::Connection c;
            c.setDriverName(qs("SQLite"));
            c.setParamValue(qs("Database"), dbFile);
            c.Open();
            c.ExecSQL(qs("CREATE TABLE ANAG (ID INTEGER, NOME TEXT)"));
            c.ExecSQL(qs("CREATE TABLE STORICO (ID INTEGER)"));
        }
        {
            plat::MemTable t;
            t.FieldDefs().Add(qs("ID"), plat::FieldType::ftInteger);
            t.CreateDataSet();
            t.AppendRecord({ 7 });
            t.SaveToFile(binDir + qs("/COPIA.BIN"));
        }
        bind(pm, org, dest, combo, list);
    }
    ~ProjectFixture() override { RowCipher::setKey({}); }

    static void writeFile(const QString& path, const char* text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    static void bind(TImportManager& m, Side& o, Side& d, ChoiceListModel& c, RuleListModel& l)
    {
        m.SetImporter(&o.imp, &d.imp, nullptr);
        m.SetComboImportazioni(&c);
        m.SetListBoxRegole(&l);
        m.CreateProjectTables();
    }

    // The rule lines of the current phase in list order.
    QStringList rules(const TImportManager& m) const { return m.RuleLines(false); }

    // Declared before the manager, so that the manager goes first.
    QTemporaryDir dir;
    QString csvDir, binDir, dbFile;
    plat::ScopedScriptedUi ui;
    Side org { "ImporterOrg", tlOrigine };
    Side dest { "ImporterDest", tlDestinazione };
    ChoiceListModel combo;
    RuleListModel list;
    TImportManager pm;
};

// A second project window on the same user interface: opens what the first one saved.
struct SecondProject {
    SecondProject()
    {
        m.SetImporter(&o.imp, &d.imp, nullptr);
        m.SetComboImportazioni(&c);
        m.SetListBoxRegole(&l);
        m.CreateProjectTables();
    }
    Side o { "ImporterOrg", tlOrigine };
    Side d { "ImporterDest", tlDestinazione };
    ChoiceListModel c;
    RuleListModel l;
    TImportManager m;
};
