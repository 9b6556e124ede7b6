// The query's answered parameters driven as a user drives them: the designer's variable
// tables and texts added in their dialog (once each, also after the query was saved and read
// back), answered in the real dialogs when the saved query opens as an origin on SQLite and
// the rewritten query's rows read back, kept unasked in a run without a user (and logged); the
// query-parameter rule made and edited in its dialog, per type, and bound when the saved query
// opens.

#include "query/ui/QueryParamDialogs.h"
#include "common/WindowUi.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/TextCodec.h"
#include "platform/widgets/ColourBox.h"
#include "platform/widgets/RadioGroup.h"
#include "project/core/LoadRuleParams.h"
#include "project/core/RunRuleParams.h"
#include "project/core/TImportManager.h"
#include "query/core/QueryParamForms.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "query/ui/TParamReplaceDLG.h"
#include "query/ui/TParamsAddDlg.h"
#include "query/ui/TQueryParam_DLG.h"
#include "query/ui/TRulesQueryM.h"
#include "query/ui/TTableParamDLG.h"
#include "runlog/core/TMemoReport.h"
#include "sql/ui/TSynMemoSQL.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

namespace queryparamdialogstest {

namespace {

// Reads the bytes as UTF-8, so a literal outside ASCII would keep its letters whatever the
// machine's locale.
QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// Counts by kind and not by key, so a second rule for the same subject would raise the number even
// if it were stored under another key.
int paramRules(const TQueryManagerQV& m)
{
    int n = 0;
    for (const auto& [key, r] : m.Rules)
        n += r.Kind == trqParam ? 1 : 0;
    return n;
}

// A model over two in-memory tables of a folder, as the designer holds them.
struct Designer {
    // Both files get the same single-column table, since the tests need only names to choose from.
    // The order of the steps matters: the files must be on disk, and the importer must know their
    // folder, before AddTable names them without a path. ORDINI is added first and so is
    // GetFormTable()[0]; CLIENTI is [1].
    Designer()
    {
        plat::MemTable t;
        t.FieldDefs().Add(q("ID"), plat::FieldType::ftInteger, 0, true);
        t.CreateDataSet();
        for (const char* name : { "ORDINI", "CLIENTI" })
            t.SaveToFile(QDir(dir.path()).filePath(q(name) + q(".bin")),
                plat::MemTable::StorageFormat::sfBinary);
        imp.PathDatabase = dir.path();
        m.Importer = &imp;
        // The model is its own root here, so this points back into the same object.
        m.RootManager = &m;
        for (const char* name : { "ORDINI", "CLIENTI" })
            m.AddTable(q("MEM"), q("BIN"), q(name) + q(".bin"), 0, false, {}, {}, false);
    }
    // Runs while all three members are still alive; after it they go in reverse order, the model
    // before the importer it points to, and the folder last.
    ~Designer() { m.ClearAll(true); }

    QTemporaryDir dir;
    TImporter imp;
    TQueryManagerQV m;
};

} // namespace

// The dialog is modal, so what the user does is queued with drive before AddParams opens it. The
// rules are looked at once in the middle, through the lambda, and then after the dialog has
// closed.
TEST(DesignerParams, AddedOncePerSubjectAlsoAfterTheQueryIsReadBack)
{
    Designer d;
    testsupport::ScopedWindowUi ui({ q("TParamsAddDlg") }, registerQueryParamDialogs);
    ui->drive([&](QWidget* w) {
        auto* dlg = qobject_cast<TParamsAddDlg*>(w);
        // A failed ASSERT leaves only this lambda, not the test; the body after AddParams still
        // runs.
        ASSERT_NE(dlg, nullptr);
        // The table windows' requested names, the last window first; nothing preselected.
        ASSERT_EQ(dlg->ListBox1->count(), 2);
        EXPECT_EQ(dlg->ListBox1->item(0)->text(), d.m.GetFormTable()[1]->RequestedName);
        auto* add = dlg->findChild<QPushButton*>(q("Aggiungi"));
        add->click(); // no table selected: nothing
        EXPECT_EQ(paramRules(d.m), 0);
        // The list runs backwards, so with two windows row 1 is GetFormTable()[0], the table
        // looked up after the dialog closes.
        dlg->ListBox1->setCurrentRow(1);
        add->click();
        add->click(); // the same table again takes the first one's place
        // The same button serves both pages: what it adds depends on the page in front, a table on
        // the first and the text of Edit1 on this one.
        dlg->PageControl1->setCurrentIndex(1);
        add->click(); // an empty text makes no parameter
        dlg->Edit1->setText(q(":ANNO"));
        add->click();
        EXPECT_TRUE(dlg->isVisible()); // "Aggiungi" leaves it open
        dlg->findChild<QPushButton*>(q("Annulla"))->click();
    });
    d.m.AddParams();
    ASSERT_TRUE(ui->allDriven());
    const QString table = d.m.GetFormTable()[0]->RequestedName;
    const tRuleQuery* t = d.m.Rules.Find(table);
    ASSERT_NE(t, nullptr);
    // A rule is found by its bare subject, while its Key also carries the sort after a dot: 1 for
    // a table, 2 for a text. Field holds that same number as text.
    EXPECT_EQ(t->Key, table + q(".1"));
    EXPECT_EQ(t->Field, q("1"));
    const tRuleQuery* x = d.m.Rules.Find(q(":ANNO"));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->Key, q(":ANNO.2"));
    // Five clicks on "Aggiungi" leave two rules: no selection and the empty text gave none, and
    // the repeated table gave no second one.
    EXPECT_EQ(paramRules(d.m), 2);

    // Saved and read back, then added again: still one rule each.
    QStringList lines;
    d.m.SaveEditorRules(lines, true, 0);
    // Emptied first, so that the two rules counted next can only have come from the saved lines.
    d.m.Rules.Clear();
    d.m.LoadEditorRules(lines);
    EXPECT_EQ(paramRules(d.m), 2);
    // The result is true also for a subject that already has its rule, so it does not tell a new
    // rule from a replaced one; the count does.
    EXPECT_TRUE(queryparams::AddDesignerParam(d.m, table, queryparams::Sort::Table));
    EXPECT_TRUE(queryparams::AddDesignerParam(d.m, q(":ANNO"), queryparams::Sort::Text));
    EXPECT_EQ(paramRules(d.m), 2);
}

// A saved query over SQLite with a variable table and a variable text, opened as the origin.
class SavedQueryParams : public ::testing::Test {
protected:
    // The rows are chosen so that the table used shows in the result: 'vecchio' stands only in
    // Ordini and 'nuovo' only in Ordini2024, whose 2022 row must fall to the year condition. The
    // connection is opened before the tables are made, and the query record is complete before
    // Post stores it.
    SavedQueryParams()
    {
        org.SetActive(true);
        EXPECT_TRUE(host.chooseKind(org, q("SQLLite Native")));
        org.Connection->setParamValue(q("Database"), dir.filePath(q("q.db")));
        org.Connection->Open();
        for (const char* sql : { "CREATE TABLE Ordini (NOME TEXT, ANNO INTEGER)",
                 "INSERT INTO Ordini VALUES ('vecchio', 2023)",
                 "CREATE TABLE Ordini2024 (NOME TEXT, ANNO INTEGER)",
                 "INSERT INTO Ordini2024 VALUES ('nuovo', 2024)",
                 "INSERT INTO Ordini2024 VALUES ('nuovo ma escluso', 2022)",
                 "CREATE TABLE OrdiniVecchi (NOME TEXT, ANNO INTEGER)" })
            org.Connection->ExecSQL(q(sql));
        TImportManager& pm = host.manager();
        pm.tblQuery->Append();
        pm.tblQuery->FieldByName(q("Name"))->setValue(q("Per anno"));
        // The table stands before a blank and at the end, as well as before its fields.
        pm.tblQuery->FieldByName(q("QUERY"))
            ->setValue(q("SELECT Ordini.NOME FROM Ordini WHERE Ordini.ANNO >= 2020 + 3 "
                         "AND 'Ordini' <> NOME ORDER BY 1"));
        pm.tblQuery->FieldByName(q("REGOLE"))->setAsBytes(plat::encodeText(q("0\r\n")));
        // Character 4 ends each field of a saved editor rule. After the count line come two rules,
        // one per line: subject "Ordini" with sort 1, a table, and subject "2020 + 3" with sort 2,
        // a text. These are the sort numbers the designer writes into Field.
        const QChar eot(4);
        pm.tblQuery->FieldByName(q("EDITOR"))
            ->setAsBytes(plat::encodeText(q("1\r\n9") + eot + q("Ordini") + eot + q("1") + eot
                + q("\r\n9") + eot + q("2020 + 3") + eot + q("2") + eot + q("\r\n")));
        pm.tblQuery->Post();
    }
    // Closes the origin while the host and the folder holding the database file still exist.
    ~SavedQueryParams() override { org.SetActive(false); }

    // Walks the open result from its first row and leaves the cursor at the end. A query that did
    // not open gives an empty list, so a failed opening shows as a plain mismatch in the caller
    // instead of a null access. The query must return a column called NOME.
    QStringList rows()
    {
        QStringList out;
        if (!org.DataSet || !org.DataSet->Active())
            return out;
        for (org.DataSet->First(); !org.DataSet->Eof(); org.DataSet->Next())
            out << org.DataSet->FieldByName(q("NOME"))->AsString();
        return out;
    }

    // The order of these members counts: org refers into host, so host must be built first, and
    // the folder is declared before both so that it is removed last.
    QTemporaryDir dir;
    ImportHost host;
    TImporter& org = host.origin();
};

TEST_F(SavedQueryParams, AnsweredInTheRealDialogsTheQueryRunsOnTheChosenTable)
{
    testsupport::ScopedWindowUi ui(
        { q("TTableParamDLG"), q("TParamReplaceDLG") }, registerQueryParamDialogs);
    // The two answers are queued in the order of the saved rules, the table first and then the
    // text.
    ui->drive([&](QWidget* w) {
        auto* dlg = qobject_cast<TTableParamDLG*>(w);
        ASSERT_NE(dlg, nullptr);
        // The saved table is preselected among the origin's tables.
        ASSERT_NE(dlg->ListBox1->currentItem(), nullptr);
        EXPECT_EQ(dlg->ListBox1->currentItem()->text(), q("Ordini"));
        // "Conferma" with nothing selected does nothing.
        dlg->ListBox1->clearSelection();
        // Clearing the selection alone would leave the current item of the list in place, so the
        // current row is taken away as well.
        dlg->ListBox1->setCurrentRow(-1);
        dlg->findChild<QPushButton*>(q("Button1"))->click();
        EXPECT_TRUE(dlg->isVisible());
        // The match must be exact, because Ordini, Ordini2024 and OrdiniVecchi share their
        // beginning. A table that is not listed gives a null item here, not an index out of range.
        dlg->ListBox1->setCurrentItem(
            dlg->ListBox1->findItems(q("Ordini2024"), Qt::MatchExactly).value(0));
        dlg->findChild<QPushButton*>(q("Button1"))->click();
    });
    ui->drive([&](QWidget* w) {
        auto* dlg = qobject_cast<TParamReplaceDLG*>(w);
        ASSERT_NE(dlg, nullptr);
        // Edit1 shows the saved text to be replaced, and Edit2 takes what goes in its place.
        EXPECT_EQ(dlg->Edit1->text(), q("2020 + 3"));
        dlg->Edit2->setText(q("2023"));
        dlg->findChild<QPushButton*>(q("Button1"))->click();
    });
    org.ForceOpenTableR(q("Per anno"), false);
    // With the answers in, the condition is ANNO >= 2023 on Ordini2024: the 2024 row passes and
    // the 2022 row does not.
    EXPECT_TRUE(ui->allDriven());
    // Every whole-name use of the table took the new name, the literal 'Ordini' stayed.
    EXPECT_EQ(rows(), QStringList { q("nuovo") });
}

TEST_F(SavedQueryParams, ARunWithoutAUserKeepsTheSavedNamesAndLogsThem)
{
    // Nothing is scripted here, so a question put to the user would show up in the two checks
    // after the opening.
    plat::ScopedScriptedUi ui;
    // Must be set before the query opens, as it is the opening that would ask.
    host.manager().SetImportazioneHide(true);
    org.ForceOpenTableR(q("Per anno"), false);
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
    EXPECT_TRUE(ui->questions().empty());
    // The saved text stays, so the limit is 2020 + 3 = 2023, and the 2023 row of Ordini just meets
    // it.
    EXPECT_EQ(rows(), QStringList { q("vecchio") });
    const QString log = host.manager().GetMemoInfo()->Lines().join(u'\n');
    EXPECT_TRUE(log.contains(q("'Ordini'"))) << log.toStdString();
    EXPECT_TRUE(log.contains(q("'2020 + 3'"))) << log.toStdString();
}

// One manager serves all the types, so the rules pile up from P0 to P6 and each pass has to pick
// out its own by name. Each type goes through the dialog twice: once to make the rule, once to
// open it again by number and compare the controls.
TEST(QueryParamRule, EachTypeWrittenLocaleFreeReadBackAndEditedByItsNumber)
{
    ImportHost host;
    TImportManager& pm = host.manager();
    testsupport::ScopedWindowUi ui({ q("TQueryParam_DLG") }, registerQueryParamDialogs);
    // The type is at once the row of the combo box, the index of the notebook page and the number
    // stored in the rule. Between fill and check, stored is the exact text expected in the rule's
    // Destinazione.
    struct Case {
        int type;
        std::function<void(TQueryParam_DLG*)> fill;
        const char* stored;
        std::function<void(TQueryParam_DLG*)> check;
    };
    // The numbers are typed key by key because setText would pass by the field's own filtering:
    // "12a3" must leave 123 and "3.5x" must leave 3.5.
    const Case cases[] = {
        { 0, [](TQueryParam_DLG* d) { d->Edit1->setText(q("L'Aquila")); }, "L'Aquila",
            [](TQueryParam_DLG* d) { EXPECT_EQ(d->Edit1->text(), q("L'Aquila")); } },
        { 1, [](TQueryParam_DLG* d) { d->DateTimePicker2->setDate(QDate(2024, 2, 29)); },
            "2024-02-29",
            [](TQueryParam_DLG* d) { EXPECT_EQ(d->DateTimePicker2->date(), QDate(2024, 2, 29)); } },
        { 2,
            [](TQueryParam_DLG* d) {
                // Date and time come from two controls and are stored as one text joined by a T.
                d->DateTimePicker3->setDate(QDate(2024, 3, 1));
                d->DateTimePicker4->setTime(QTime(13, 45, 10));
            },
            "2024-03-01T13:45:10",
            [](TQueryParam_DLG* d) {
                EXPECT_EQ(d->DateTimePicker3->date(), QDate(2024, 3, 1));
                EXPECT_EQ(d->DateTimePicker4->time(), QTime(13, 45, 10));
            } },
        { 3, [](TQueryParam_DLG* d) { d->DateTimePicker1->setTime(QTime(7, 5, 0)); }, "07:05:00",
            [](TQueryParam_DLG* d) { EXPECT_EQ(d->DateTimePicker1->time(), QTime(7, 5, 0)); } },
        { 4, [](TQueryParam_DLG* d) { d->cboVeroFalse->setChecked(true); }, "1",
            [](TQueryParam_DLG* d) { EXPECT_TRUE(d->cboVeroFalse->isChecked()); } },
        { 5, [](TQueryParam_DLG* d) { QTest::keyClicks(d->EInt, q("12a3")); }, "123",
            [](TQueryParam_DLG* d) { EXPECT_EQ(d->EInt->text(), q("123")); } },
        // Typed with a full stop; the rule holds the number locale-free.
        { 6, [](TQueryParam_DLG* d) { QTest::keyClicks(d->EFloat, q("3.5x")); }, "3.5",
            [](TQueryParam_DLG* d) {
                // Compared as a number, since the field may show the decimal sign of the locale.
                // Text that cannot be read becomes 0 and fails the comparison.
                EXPECT_EQ(queryparams::ReadDecimal(d->EFloat->text()).value_or(0), 3.5);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const QString name = q("P") + QString::number(c.type);
        // A new rule: Enter writes it and the dialog stays; "Conferma" then updates the same
        // rule instead of refusing it as a second one.
        ui->drive([&](QWidget* w) {
            auto* d = qobject_cast<TQueryParam_DLG*>(w);
            ASSERT_NE(d, nullptr);
            d->Ename->setText(name);
            // The type is chosen before the value is filled in, as it is the combo box that brings
            // the matching page to the front.
            d->cboParams->setCurrentIndex(c.type);
            EXPECT_EQ(d->Notebook1->currentIndex(), c.type);
            c.fill(d);
            // Odd types ask and even ones do not, so both states of the box are written and read
            // back.
            d->CheckBox2->setChecked(c.type % 2 == 1);
            d->ColorListBox1->setColour(plat::clBlue);
            // Enter goes to the field of the page that last had the focus, or to the name when the
            // page has none.
            QTest::keyClick(d->Notebook1->currentWidget()->focusWidget()
                    ? d->Notebook1->currentWidget()->focusWidget()
                    : d->Ename,
                Qt::Key_Return);
            d->findChild<QPushButton*>(q("Button1"))->click();
        });
        ui->runDialog(q("TQueryParam_DLG"),
            { { q("manager"), QVariant::fromValue<QObject*>(&pm) }, { q("newParameter"), true } });
        // The dialog does not hand the number back to this test, so the rule is searched for by
        // kind and name. The count would be 2 if Enter and "Conferma" had each made a rule.
        int number = -1;
        int count = 0;
        for (const auto& [n, r] : pm.MapRegole)
            if (r.Tipo == kindNumber(RuleKind::QueryParam) && r.Origine == name) {
                number = n;
                ++count;
                EXPECT_EQ(r.Destinazione, q(c.stored));
                EXPECT_EQ(r.Colore, plat::clBlue);
                // The value lies in Destinazione and the name in Origine; type and the ask flag
                // are packed into Parametri and have to be decoded.
                const auto p = ruleparams::QueryParamParams::decode(r.Parametri);
                EXPECT_EQ(p.type, c.type);
                EXPECT_EQ(p.ask, c.type % 2 == 1);
            }
        EXPECT_EQ(count, 1);
        // Opened again by its number: every control as written.
        ui->drive([&](QWidget* w) {
            auto* d = qobject_cast<TQueryParam_DLG*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->Ename->text(), name);
            EXPECT_EQ(d->cboParams->currentIndex(), c.type);
            EXPECT_EQ(d->Notebook1->currentIndex(), c.type);
            EXPECT_EQ(d->CheckBox2->isChecked(), c.type % 2 == 1);
            EXPECT_EQ(d->ColorListBox1->colour(), plat::clBlue);
            c.check(d);
            d->findChild<QPushButton*>(q("Annulla"))->click();
        });
        ui->runDialog(q("TQueryParam_DLG"),
            { { q("manager"), QVariant::fromValue<QObject*>(&pm) }, { q("number"), number },
                { q("newParameter"), false } });
    }
    EXPECT_TRUE(ui->allDriven());

    // An edit changes the rule it was opened on, and a new rule of a taken name is refused.
    int first = -1;
    for (const auto& [n, r] : pm.MapRegole)
        if (r.Origine == q("P0"))
            first = n;
    // Keeps the name P0, so the update also shows that a rule is not refused as a duplicate of
    // itself.
    queryparams::ParamRule changed { q("P0"), 0, q("Bari"), false, plat::clGreen };
    EXPECT_EQ(queryparams::WriteParamRule(pm, first, changed), queryparams::WriteResult::Updated);
    EXPECT_EQ(pm.MapRegole.at(first).Destinazione, q("Bari"));
    int fresh = -1;
    // Differs from P0 only in its case, which is enough to count as the same name.
    queryparams::ParamRule again { q("p0"), 0, q("x") };
    EXPECT_EQ(
        queryparams::WriteParamRule(pm, fresh, again), queryparams::WriteResult::DuplicateName);
    // The number belongs to no rule. The name P0 is taken as well, yet the answer is Missing and
    // not DuplicateName.
    int gone = 99999;
    EXPECT_EQ(queryparams::WriteParamRule(pm, gone, changed), queryparams::WriteResult::Missing);
}

// This query saves no EDITOR rules, so the value can only come from the project's rule. The rule
// is made before the query opens, because the binding happens at the opening.
TEST_F(SavedQueryParams, AQueryParameterRuleMadeInItsDialogIsBoundWhenTheQueryOpens)
{
    TImportManager& pm = host.manager();
    pm.tblQuery->Append();
    pm.tblQuery->FieldByName(q("Name"))->setValue(q("Dal"));
    pm.tblQuery->FieldByName(q("QUERY"))
        ->setValue(q("SELECT NOME FROM Ordini2024 WHERE ANNO >= :DAL ORDER BY 1"));
    pm.tblQuery->FieldByName(q("REGOLE"))->setAsBytes(plat::encodeText(q("0\r\n")));
    pm.tblQuery->Post();
    testsupport::ScopedWindowUi ui({ q("TQueryParam_DLG") }, registerQueryParamDialogs);
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TQueryParam_DLG*>(w);
        ASSERT_NE(d, nullptr);
        // The name is given without the colon that marks it in the SQL.
        d->Ename->setText(q("DAL"));
        // Type 5 is the whole number, whose page holds EInt. Bound as 2023, it lets the 2024 row
        // through and stops the one of 2022.
        d->cboParams->setCurrentIndex(5);
        QTest::keyClicks(d->EInt, q("2023"));
        d->findChild<QPushButton*>(q("Button1"))->click();
    });
    ui->runDialog(q("TQueryParam_DLG"),
        { { q("manager"), QVariant::fromValue<QObject*>(&pm) }, { q("newParameter"), true } });
    org.ForceOpenTableR(q("Dal"), false);
    EXPECT_EQ(rows(), QStringList { q("nuovo") });
}

TEST(ProcedureScriptRule, MadeInItsDialogForTheChosenProcedure)
{
    ImportHost host;
    TImportManager& pm = host.manager();
    testsupport::ScopedWindowUi ui({ q("TRulesQueryM") }, registerQueryParamDialogs);
    // The procedure asked for differs in case from the listed one; the dialog must select the
    // listed "P_Upd", and that spelling is what the rule keeps.
    const QVariantMap in { { q("manager"), QVariant::fromValue<QObject*>(&pm) },
        { q("procedures"), QStringList { q("CARICA"), q("P_Upd") } },
        { q("procedure"), q("P_UPD") } };
    // An empty script closes without a rule; "Annulla" neither.
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TRulesQueryM*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->ComboBox2->currentText(), q("P_Upd"));
        // The dialog starts on item 1. The last run picks 0, so the stored moment cannot be just
        // the default.
        EXPECT_EQ(d->RadioGroup1->itemIndex(), 1);
        d->findChild<QPushButton*>(q("Button1"))->click();
    });
    // Queued second, so it answers the second of the two runDialog calls below. The script is
    // filled in here, which leaves "Annulla" as the only reason for no rule.
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TRulesQueryM*>(w);
        ASSERT_NE(d, nullptr);
        d->Memo1->setText(q("select *\r\nfrom LOG"));
        d->findChild<QPushButton*>(q("Annulla"))->click();
    });
    ui->runDialog(q("TRulesQueryM"), in);
    ui->runDialog(q("TRulesQueryM"), in);
    EXPECT_TRUE(pm.MapRegole.empty());
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TRulesQueryM*>(w);
        ASSERT_NE(d, nullptr);
        d->RadioGroup1->setItemIndex(0);
        d->CheckBox1->setChecked(true);
        d->Memo1->setText(q("select *\r\nfrom LOG"));
        d->findChild<QPushButton*>(q("Button1"))->click();
    });
    EXPECT_TRUE(ui->runDialog(q("TRulesQueryM"), in).accepted);
    EXPECT_TRUE(ui->allDriven());
    ASSERT_EQ(pm.MapRegole.size(), 1u);
    const tRegola& r = pm.MapRegole.begin()->second;
    EXPECT_EQ(r.Tipo, kindNumber(RuleKind::StoredProcScript));
    EXPECT_EQ(r.Destinazione, q("P_Upd"));
    EXPECT_EQ(r.Colore, 33023);
    // Unlike a query parameter, this rule is decoded from two fields, Origine and Parametri
    // together. The script must come back with its line break intact.
    const auto p = ruleparams::StoredProcScriptParams::decode(r.Origine, r.Parametri);
    EXPECT_EQ(p.moment, 0);
    EXPECT_TRUE(p.recordView);
    EXPECT_EQ(p.script, q("select *\r\nfrom LOG"));
    // Making the rule also marks the project as modified.
    EXPECT_EQ(pm.GetStato(), spModified);
}

} // namespace queryparamdialogstest
