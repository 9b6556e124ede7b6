// The origin's query model as every host places it (the window and the scheduler service
// alike, through ImportHost): handed to the origin at start, reached by the endpoint only
// through its interface; a saved query with a table variable opened on the origin, and the
// endpoint's table-name handler pointed at the model and taken away again.

#include "endpoints/core/QueryModelLink.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/TextCodec.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/TImportManager.h"
#include "query/core/TQueryManagerQV.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace querymodellinktest {

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

TEST(QueryModelLink, HostHandsItsModelToTheOriginOnly)
{
    ImportHost host;
    TQueryManagerQV& model = host.queryModel();
    EXPECT_EQ(host.origin().QueryManager, static_cast<QueryModelLink*>(&model));
    EXPECT_EQ(host.destination().QueryManager, nullptr);
    EXPECT_TRUE(model.CampiIncollonati);
    EXPECT_FALSE(model.GetUseLocalSQL());
}

TEST(QueryModelLink, SavedQueryWithATableVariableThroughTheLinkedModel)
{
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    ImportHost host;
    TImporter& org = host.origin();
    TQueryManagerQV& model = host.queryModel();
    org.SetActive(true);
    ASSERT_TRUE(host.chooseKind(org, q("SQLLite Native")));
    org.Connection->setParamValue(q("Database"), dir.filePath(q("q.db")));
    org.Connection->Open();
    for (const char* sql :
        { "CREATE TABLE Ordini (NOME TEXT)", "INSERT INTO Ordini VALUES ('vecchio')",
            "CREATE TABLE Ordini2024 (NOME TEXT)", "INSERT INTO Ordini2024 VALUES ('nuovo')" })
        org.Connection->ExecSQL(q(sql));

    TImportManager& pm = host.manager();
    pm.tblQuery->Append();
    pm.tblQuery->FieldByName(q("Name"))->setValue(q("Per anno"));
    pm.tblQuery->FieldByName(q("QUERY"))
        ->setValue(q("SELECT Ordini.NOME FROM Ordini\r\nORDER BY 1"));
    pm.tblQuery->FieldByName(q("REGOLE"))->setAsBytes(plat::encodeText(q("0\r\n")));
    // One table variable: the user is asked which table stands for Ordini.
    pm.tblQuery->FieldByName(q("EDITOR"))
        ->setAsBytes(plat::encodeText(
            q("1\r\n9") + QChar(4) + q("Ordini") + QChar(4) + q("1") + QChar(4) + q("\r\n")));
    pm.tblQuery->Post();
    ui->answerDialog(q("TTableParamDLG"), { true, { { q("table"), q("Ordini2024") } } });

    org.ForceOpenTableR(q("Per anno"), false);
    ASSERT_TRUE(org.DataSet && org.DataSet->Active());
    EXPECT_EQ(org.DataSet->FieldByName(q("NOME"))->AsString(), q("nuovo"));

    // While the model reads the query's table sources its table-name event is the
    // endpoint's: the variable's table is renamed, the others keep their names.
    org.LinkFixNameTable(true);
    ASSERT_TRUE(model.OnFixNameTable);
    QString name = q("Ordini");
    model.OnFixNameTable(&model, name);
    EXPECT_EQ(name, q("Ordini2024"));
    QString other = q("Clienti");
    model.OnFixNameTable(&model, other);
    EXPECT_EQ(other, q("Clienti"));
    org.LinkFixNameTable(false);
    EXPECT_FALSE(model.OnFixNameTable);
    EXPECT_TRUE(ui->allAnswered());
    org.SetActive(false);
}

} // namespace querymodellinktest
