// The mass substitution dialog driven as the query editor opens it (the model and the SQL
// text in, the rewritten text and the placeholder values out): the diagram's tables of an
// SQLite database proposed as rows, a row deleted, "+" used, "Procedi"; the values kept as
// query variables and the rewritten query run on the tables they name, its rows read back.

#include "common/WindowUi.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "query/core/QueryRunPlan.h"
#include "query/core/TQueryManagerQV.h"
#include "query/ui/QueryParamDialogs.h"
#include "query/ui/TSostituzioniDLG.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

namespace substitutiondialogtest {

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

QStringList shownRows(const TSostituzioniDLG& dlg)
{
    QStringList out;
    for (int i = 0; i < dlg.ValueListEditor1->rowCount(); ++i)
        out << dlg.ValueListEditor1->item(i, 0)->text() + q(" -> ")
                + dlg.ValueListEditor1->item(i, 1)->text();
    return out;
}

const char* const kQuery
    = "SELECT D001_CLIENTI.NOME, SUM(M2024_MOVIMENTI_01.IMPORTO) AS TOT FROM D001_CLIENTI "
      "JOIN M2024_MOVIMENTI_01 ON M2024_MOVIMENTI_01.D001_CLIENTI_ID = D001_CLIENTI.ID "
      "GROUP BY D001_CLIENTI.NOME ORDER BY D001_CLIENTI.NOME";

// Two companies' customers and two years' movements in one SQLite file, the first company's
// and year's tables in the diagram.
class SubstitutionDialog : public ::testing::Test {
protected:
    SubstitutionDialog()
    {
        conn.setDriverName(q("SQLite"));
        conn.setParamValue(q("Database"), dir.filePath(q("s.db")));
        conn.Open();
        for (const char* sql : { "CREATE TABLE D001_CLIENTI (ID INTEGER, NOME TEXT)",
                 "INSERT INTO D001_CLIENTI VALUES (1, 'Anna'), (2, 'Bruno')",
                 "CREATE TABLE M2024_MOVIMENTI_01 (D001_CLIENTI_ID INTEGER, IMPORTO INTEGER)",
                 "INSERT INTO M2024_MOVIMENTI_01 VALUES (1, 10), (1, 5), (2, 7)",
                 "CREATE TABLE D002_CLIENTI (ID INTEGER, NOME TEXT)",
                 "INSERT INTO D002_CLIENTI VALUES (1, 'Carla')",
                 "CREATE TABLE M2025_MOVIMENTI_02 (D001_CLIENTI_ID INTEGER, IMPORTO INTEGER)",
                 "INSERT INTO M2025_MOVIMENTI_02 VALUES (1, 40), (1, 2)" })
            conn.ExecSQL(q(sql));
        m.Importer = &imp;
        m.RootManager = &m;
        m.OrigineConnection = &conn;
        m.AddTable(q("CON"), q("CON"), q("D001_CLIENTI"), 0, false, {}, {}, false);
        m.AddTable(q("CON"), q("CON"), q("M2024_MOVIMENTI_01"), 0, false, {}, {}, false);
    }
    ~SubstitutionDialog() override { m.ClearAll(false); }

    QStringList run(const QString& sql, const QStringList& variables)
    {
        const QString text
            = queryrun::ReplaceVariables(sql, queryrun::VariablesOf(variables, nullptr));
        QStringList out;
        for (const QVariantList& row : conn.queryRows(text))
            out << row.value(0).toString() + u'|' + row.value(1).toString();
        return out;
    }

    QTemporaryDir dir;
    plat::Connection conn;
    TImporter imp;
    TQueryManagerQV m;
};

} // namespace

TEST_F(SubstitutionDialog, ProposedRowsRewriteTheQueryThatRunsOnTheTablesTheVariablesName)
{
    ASSERT_EQ(m.GetFormTable().size(), 2u);
    testsupport::ScopedWindowUi ui({ q("TSostituzioniDLG") }, registerQueryParamDialogs);
    ui->drive([&](QWidget* w) {
        auto* dlg = qobject_cast<TSostituzioniDLG*>(w);
        ASSERT_NE(dlg, nullptr);
        // The last window first, with the letters in order.
        EXPECT_EQ(shownRows(*dlg),
            (QStringList { q("M2024_MOVIMENTI_01. -> A."),
                q("M2024_MOVIMENTI_01 -> <ANNO>MOVIMENTI<NUMERO> A"),
                q("M2024_MOVIMENTI_01 A -> <ANNO>MOVIMENTI<NUMERO> A"), q("D001_CLIENTI. -> B."),
                q("D001_CLIENTI -> <DITTA>CLIENTI B"), q("D001_CLIENTI B -> <DITTA>CLIENTI B") }));
        // "+" on a table of the list: its rows come after, with the next letter.
        dlg->ComboBox1->addItem(q("ORDINI"));
        dlg->ComboBox1->setCurrentIndex(dlg->ComboBox1->findText(q("ORDINI")));
        dlg->Button2->click();
        EXPECT_EQ(dlg->ValueListEditor1->rowCount(), 9);
        EXPECT_EQ(dlg->ValueListEditor1->item(6, 1)->text(), q("C."));
        // The third row deleted; an edited replacement is what "Procedi" uses.
        dlg->ValueListEditor1->setCurrentCell(2, 1);
        dlg->Button1->click();
        EXPECT_EQ(dlg->ValueListEditor1->rowCount(), 8);
        EXPECT_EQ(dlg->ValueListEditor1->item(2, 0)->text(), q("D001_CLIENTI."));
        EXPECT_EQ(dlg->ValueListEditor1->item(3, 0)->text(), q("D001_CLIENTI"));
        dlg->ValueListEditor1->item(3, 1)->setText(q("<DITTA>CLIENTI AS B"));
        dlg->Aggiungi->click();
    });
    QStringList given;
    m.OnUpdateVar = [&](QObject*, const QStringList& values) { given = values; };
    const QString out = m.Sostituzioni(q(kQuery));
    ASSERT_TRUE(ui->allDriven());
    // The table names inside the column's name stay; the message came once.
    EXPECT_EQ(out,
        q("SELECT B.NOME, SUM(A.IMPORTO) AS TOT FROM <DITTA>CLIENTI AS B JOIN "
          "<ANNO>MOVIMENTI<NUMERO> A ON A.D001_CLIENTI_ID = B.ID GROUP BY B.NOME "
          "ORDER BY B.NOME"));
    int informs = 0;
    for (const auto& question : ui->questions())
        informs += question.kind == plat::ScriptedUi::Kind::Inform ? 1 : 0;
    EXPECT_EQ(informs, 1);
    EXPECT_EQ(given, (QStringList { q("<ANNO>=M2024_"), q("<NUMERO>=_01"), q("<DITTA>=D001_") }));

    // Kept as query variables, the rewritten query runs on the tables they had, and on the
    // other company's and year's tables when they change.
    QStringList variables;
    EXPECT_EQ(queryrun::MergeUpdateVar(variables, given), 3);
    EXPECT_EQ(run(out, variables), (QStringList { q("Anna|15"), q("Bruno|7") }));
    EXPECT_EQ(run(out, { q("ANNO=M2025_"), q("NUMERO=_02"), q("DITTA=D002_") }),
        QStringList { q("Carla|42") });
}

TEST_F(SubstitutionDialog, CancelLeavesTheTextAndGivesNoValues)
{
    testsupport::ScopedWindowUi ui({ q("TSostituzioniDLG") }, registerQueryParamDialogs);
    ui->drive([&](QWidget* w) {
        auto* dlg = qobject_cast<TSostituzioniDLG*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->findChild<QPushButton*>(q("Annulla"))->click();
    });
    bool called = false;
    m.OnUpdateVar = [&](QObject*, const QStringList&) { called = true; };
    EXPECT_EQ(m.Sostituzioni(q(kQuery)), q(kQuery));
    EXPECT_TRUE(ui->allDriven());
    EXPECT_FALSE(called);
}

} // namespace substitutiondialogtest
