// The WHERE and HAVING dialogs driven offscreen as a user drives them, reached as the user
// reaches them: from the table window's field menu, from a double click on a field that has
// a condition, and from the rule list. Each drive ends in the rule map: a test keeps the
// dialog open and runs the query, leaving puts the map back, saving keeps one rule.

#include "common/WindowUi.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/widgets/RadioGroup.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "query/core/WhereConditionText.h"
#include "query/ui/ConditionDialogs.h"
#include "query/ui/TAddHavingDLG.h"
#include "query/ui/TAddWhileDLG.h"
#include "service/QtPrinters.h"
#include "sql/ui/TSynMemoSQL.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace conditiondialogstest {

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// Builds two tables with identical columns, saves them as binary files in a temporary folder and
// loads them through a real importer and query manager. Because ORDINI and CLIENTI share their
// field names, a condition that compares one with the other is only readable if each name carries
// its table.
class ConditionDialogs : public ::testing::Test {
protected:
    ConditionDialogs()
    {
        // One field per kind of value. The field type picks the operator list and the input page:
        // the tests expect 8 operators for NOME, 6 for TOTALE and 3 for ATTIVO.
        plat::MemTable t;
        t.FieldDefs().Add(q("ID"), plat::FieldType::ftInteger, 0, true);
        t.FieldDefs().Add(q("NOME"), plat::FieldType::ftString, 20);
        t.FieldDefs().Add(q("TOTALE"), plat::FieldType::ftFloat);
        t.FieldDefs().Add(q("DATA"), plat::FieldType::ftDate);
        t.FieldDefs().Add(q("ATTIVO"), plat::FieldType::ftBoolean);
        t.CreateDataSet();
        for (const char* name : { "ORDINI", "CLIENTI" })
            t.SaveToFile(QDir(dir.path()).filePath(q(name) + q(".bin")),
                plat::MemTable::StorageFormat::sfBinary);
        imp.PathDatabase = dir.path();
        m.Importer = &imp;
        m.RootManager = &m;
        for (const char* name : { "ORDINI", "CLIENTI" })
            m.AddTable(q("MEM"), q("BIN"), q(name) + q(".bin"), 0, false, {}, {}, false);
        // Takes the place of running the query and records what held at that moment. The cast is
        // static, so a non-null sender has to be a widget.
        m.OnForceUpdateQuery = [this](QObject* sender) {
            ++runs;
            // The dialog is still open while the query runs.
            sawOpenDialog = sender && static_cast<QWidget*>(sender)->isVisible();
            // Read here because leaving the dialog restores the map, so a count taken afterwards
            // could not show that the rule was in place during the run.
            ruleWhileRunning = m.Rules.Count();
        };
    }
    ~ConditionDialogs() override { m.ClearAll(true); }
    // ORDINI is added first, so its window is at index 0.
    TTableFieldsDlgCore& orders() { return *m.GetFormTable()[0]; }
    // Opens the field menu's command on the field of the first window.
    void menu(const char* field, int tag)
    {
        TTableFieldsDlgCore& w = orders();
        // The selection has to be set first, since the command is given only a tag and no field.
        w.ItemIndex = int(w.IndexOfField(q(field)));
        w.MenuClick(tag);
    }
    // Looks an action up by object name. Callers trigger the result directly, so the id must exist
    // in the menu.
    static QAction* castItem(TAddWhileDLG* d, const char* id)
    {
        for (QAction* a : d->PopupMenu1->actions())
            if (a->objectName() == QLatin1String(id))
                return a;
        return nullptr;
    }

    // Declaration order matters: members are destroyed in reverse, so the manager goes before the
    // importer it points to, and the folder with the table files goes last.
    QTemporaryDir dir;
    TImporter imp;
    TQueryManagerQV m;
    int runs = 0;
    bool sawOpenDialog = false;
    int ruleWhileRunning = 0;
};

} // namespace

TEST_F(ConditionDialogs, TheFieldMenuComposesATextConditionTestsItAndLeavingTakesItOut)
{
    testsupport::ScopedWindowUi ui({ q("TAddWhileDLG") }, registerConditionDialogs);
    // The drive is queued before the menu command that opens the dialog; allDriven() afterwards
    // confirms that it really ran.
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TAddWhileDLG*>(w);
        // Inside the lambda a failed ASSERT leaves only the lambda, and the test body carries on
        // after menu().
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Label1->text(), q("NOME"));
        EXPECT_EQ(d->A->count(), 8);
        EXPECT_EQ(d->Notebook3->currentIndex(), 0);
        EXPECT_FALSE(d->Panel1->isVisible());
        // Index 2 is equality. The value panel appears only now, because the operator selected at
        // opening has no use for a value.
        d->A->setCurrentIndex(2);
        EXPECT_TRUE(d->Panel1->isVisible());
        QTest::keyClicks(d->EditString, q("O'Hara"));
        // The apostrophe is doubled in the SQL literal only; the edit box keeps what was typed.
        EXPECT_EQ(d->SynMemo1->text(), q("(ORDINI.NOME = 'O''Hara')"));
        // Ignoring case changes both sides: the typed text becomes upper case and the field is
        // wrapped in Upper().
        d->cboSensitive->click();
        EXPECT_EQ(d->EditString->text(), q("O'HARA"));
        EXPECT_EQ(d->SynMemo1->text(), q("Upper(ORDINI.NOME) = 'O''HARA'"));
        // Index 7 is "does not contain", so the dialog adds the % signs around the value itself.
        d->A->setCurrentIndex(7);
        EXPECT_EQ(d->SynMemo1->text(), q("Upper(ORDINI.NOME) NOT LIKE '%O''HARA%'"));
        d->ComboBox1->setCurrentText(q("OR"));
        QTest::mouseClick(d->Test, Qt::LeftButton);
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(sawOpenDialog);
        EXPECT_TRUE(d->isVisible());
        // The map key is the field name followed by WHERE. The connector is kept in Op, apart from
        // the expression.
        const tRuleQuery* r = m.Rules.Find(q("NOMEWHERE"));
        EXPECT_TRUE(r && r->Kind == trqWhere && r->Op == q("OR") && r->Key == q("ORDINI.NOME"));
        QTest::mouseClick(d->Annulla, Qt::LeftButton);
    });
    menu("NOME", TTableFieldsDlgCore::tagWhere);
    EXPECT_TRUE(ui->allDriven());
    EXPECT_EQ(ui->opened, QStringList { q("TAddWhileDLG") });
    EXPECT_EQ(ruleWhileRunning, 1);
    EXPECT_TRUE(m.Rules.IsEmpty());
}

TEST_F(ConditionDialogs, ANumberTypedInTheLocaleIsSavedInSqlForm)
{
    plat::FormatSettings& fs = plat::formatSettings();
    // The format settings are global to the process, so a copy is kept for restoring.
    const plat::FormatSettings saved = fs;
    fs = plat::FormatSettings::italian();
    testsupport::ScopedWindowUi ui({ q("TAddWhileDLG") }, registerConditionDialogs);
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TAddWhileDLG*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->A->count(), 6);
        EXPECT_EQ(d->Notebook3->currentIndex(), 2);
        EXPECT_FALSE(d->cboSensitive->isVisible());
        d->A->setCurrentIndex(3);
        // In Italian format the point groups thousands and the comma marks decimals, so 1.234,5
        // must reach the SQL as 1234.5.
        QTest::keyClicks(d->EditNumber, q("1.234,5"));
        EXPECT_EQ(d->SynMemo1->text(), q("(ORDINI.TOTALE >= 1234.5)"));
        // Text that does not parse as a number yields no expression at all, so it cannot slip into
        // the SQL unquoted.
        d->EditNumber->setText(q("5 OR 1=1"));
        EXPECT_TRUE(d->SynMemo1->text().isEmpty());
        // Nothing to save: the dialog says why and stays open.
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        d->EditNumber->setText(q("-0,5"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    menu("TOTALE", TTableFieldsDlgCore::tagWhere);
    // Restored ahead of the ASSERTs below, which would return early and leave the Italian format
    // to later tests.
    fs = saved;
    EXPECT_TRUE(ui->allDriven());
    ASSERT_EQ(ui->questions().size(), 1u);
    EXPECT_EQ(ui->questions().front().kind, plat::ScriptedUi::Kind::Warn);
    EXPECT_TRUE(ui->questions().front().text.contains(q("5 OR 1=1")));
    ASSERT_EQ(m.Rules.Count(), 1);
    EXPECT_EQ(m.Rules.Find(q("TOTALEWHERE"))->Expr, q("(ORDINI.TOTALE >= -0.5)"));
    // Saving stores the rule without running the query.
    EXPECT_EQ(runs, 0);
}

TEST_F(ConditionDialogs, CastDatesBooleansOtherFieldsAndParameters)
{
    testsupport::ScopedWindowUi ui({ q("TAddWhileDLG") }, registerConditionDialogs);
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TAddWhileDLG*>(w);
        ASSERT_NE(d, nullptr);
        // A text field converted to Numeric compares as a number.
        castItem(d, "TAddWhileDLG_Numeric")->trigger();
        EXPECT_EQ(d->A->count(), 6);
        EXPECT_EQ(d->Notebook3->currentIndex(), 2);
        d->A->setCurrentIndex(2);
        d->EditNumber->setText(q("5"));
        // The value follows the cast type and not the column type: 5 stays unquoted although NOME
        // is a string.
        EXPECT_EQ(d->SynMemo1->text(), q("(CAST(ORDINI.NOME AS Numeric) = 5)"));
        castItem(d, "TAddWhileDLG_Date")->trigger();
        EXPECT_EQ(d->Notebook3->currentIndex(), 1);
        d->A->setCurrentIndex(4);
        d->DateTimePicker1->setDate(QDate(2023, 12, 31));
        // The date is written in ISO order between quotes, whatever the picker displays.
        EXPECT_EQ(d->SynMemo1->text(), q("(CAST(ORDINI.NOME AS DATE) <= '2023-12-31')"));
        // Removing the cast brings back the 8 text operators.
        castItem(d, "TAddWhileDLG_None")->trigger();
        EXPECT_EQ(d->A->count(), 8);
        // Another table's field.
        d->A->setCurrentIndex(2);
        d->Panel1->setCurrentIndex(1);
        // Entry 1 is CLIENTI. Both tables have a NOME, so the expression shows which one was
        // taken.
        d->ComboBox3->setCurrentIndex(1);
        d->ComboBox2->setCurrentText(q("NOME"));
        EXPECT_EQ(d->SynMemo1->text(), q("(ORDINI.NOME = CLIENTI.NOME)"));
        // A parameter: typed without its colon.
        d->CheckBox1->click();
        EXPECT_TRUE(d->Edit2->isVisible());
        EXPECT_FALSE(d->Panel1->isVisible());
        // The colon is dropped while typing, as the dialog puts its own in front of the name: P:1
        // becomes P1 and then :P1.
        QTest::keyClicks(d->Edit2, q("P:1"));
        EXPECT_EQ(d->Edit2->text(), q("P1"));
        EXPECT_EQ(d->SynMemo1->text(), q("(ORDINI.NOME = :P1)"));
        // A parameter test never closes the dialog.
        QTest::mouseClick(d->Test, Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    menu("NOME", TTableFieldsDlgCore::tagWhere);
    EXPECT_TRUE(ui->allDriven());
    EXPECT_EQ(runs, 1);
    const tRuleQuery* r = m.Rules.Find(q("NOMEWHERE"));
    ASSERT_NE(r, nullptr);
    // The compared field's name stays in Val even though the parameter replaced it in the
    // expression; the parameter name goes into Fn.
    EXPECT_EQ(r->Val, q("NOME"));
    EXPECT_EQ(r->Fn, q("P1"));
    EXPECT_EQ(m.Rules.Count(), 1);

    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TAddWhileDLG*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->A->count(), 3);
        EXPECT_EQ(d->Notebook3->currentIndex(), 3);
        d->A->setCurrentIndex(2);
        // The initial choice is false, and a null counts as false, hence the IS NULL branch.
        // Choosing true drops that branch.
        EXPECT_EQ(d->SynMemo1->text(), q("(ORDINI.ATTIVO IS NULL OR ORDINI.ATTIVO = 'FALSE')"));
        d->RadioGroup4->item(0)->click();
        EXPECT_EQ(d->SynMemo1->text(), q("(ORDINI.ATTIVO = 'TRUE')"));
        d->reject();
    });
    menu("ATTIVO", TTableFieldsDlgCore::tagWhere);
    EXPECT_TRUE(ui->allDriven());
}

TEST_F(ConditionDialogs, ADoubleClickedFieldAndTheRuleListEditTheirRule)
{
    // Placed under the key the dialog itself uses for NOME, so both ways of opening it meet this
    // same rule.
    m.Rules.Insert(q("NOMEWHERE"),
        tRuleQuery(trqWhere, q("ORDINI"), q("NOME"), q("(ORDINI.NOME = 'a')"), q("OR NOT"), {}));
    testsupport::ScopedWindowUi ui({ q("TAddWhileDLG") }, registerConditionDialogs);
    // Field mode: composed anew, and a test then leaving puts the rule back.
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TAddWhileDLG*>(w);
        ASSERT_NE(d, nullptr);
        d->A->setCurrentIndex(2);
        d->EditString->setText(q("b"));
        QTest::mouseClick(d->Test, Qt::LeftButton);
        // The test overwrites the existing entry under the same key, so cancelling has to bring
        // back the old expression and not merely delete the entry.
        EXPECT_EQ(m.Rules.Find(q("NOMEWHERE"))->Expr, q("(ORDINI.NOME = 'b')"));
        QTest::mouseClick(d->Annulla, Qt::LeftButton);
    });
    TTableFieldsDlgCore& w = orders();
    w.ItemIndex = int(w.IndexOfField(q("NOME")));
    w.DoubleClick();
    EXPECT_TRUE(ui->allDriven());
    EXPECT_EQ(m.Rules.Find(q("NOMEWHERE"))->Expr, q("(ORDINI.NOME = 'a')"));

    // Rule-list mode: the text by hand, the connector shown and changed.
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TAddWhileDLG*>(w);
        ASSERT_NE(d, nullptr);
        // The controls that compose a condition are hidden here, leaving the SQL text and the
        // connector to edit.
        EXPECT_FALSE(d->Panel2->isVisible());
        EXPECT_FALSE(d->A->isVisible());
        EXPECT_EQ(d->Button1->text(), q("Modifica regola"));
        EXPECT_EQ(d->SynMemo1->text(), q("(ORDINI.NOME = 'a')"));
        EXPECT_EQ(d->ComboBox1->currentText(), q("OR NOT"));
        d->SynMemo1->setText(q("(ORDINI.NOME LIKE 'x%')"));
        d->ComboBox1->setCurrentText(q("AND"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    // Opens the rule at position 0, the only one in the map.
    m.EditRules(0);
    EXPECT_TRUE(ui->allDriven());
    EXPECT_EQ(m.Rules.Count(), 1);
    const tRuleQuery* r = m.Rules.Find(q("NOMEWHERE"));
    EXPECT_EQ(r->Expr, q("(ORDINI.NOME LIKE 'x%')"));
    EXPECT_EQ(r->Op, q("AND"));
    EXPECT_TRUE(r->Val.isEmpty());
}

TEST_F(ConditionDialogs, HavingFunctionChangesKeepOneRuleUnderTheLastFunction)
{
    testsupport::ScopedWindowUi ui({ q("TAddHavingDLG") }, registerConditionDialogs);
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TAddHavingDLG*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->SynMemo1->text().endsWith(q(".TOTALE")));
        // Opening the dialog adds no rule; choosing a function does.
        EXPECT_TRUE(m.Rules.IsEmpty());
        d->ComboBox1->setCurrentText(q("AVG"));
        d->ComboBox1->lineEdit()->clear();
        // Typed key by key, so the box passes through M and MA before MAX. The function is part of
        // the rule's key, and neither AVG nor a partial name may leave an entry behind.
        QTest::keyClicks(d->ComboBox1->lineEdit(), q("MAX"));
        d->ComboBox2->setCurrentText(q(">="));
        d->Edit2->setText(q("7"));
        QTest::mouseClick(d->Test, Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    menu("TOTALE", TTableFieldsDlgCore::tagHaving);
    EXPECT_TRUE(ui->allDriven());
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(m.Rules.Count(), 1);
    const auto it = m.Rules.begin();
    // The key is HAVING, table, field and function joined together: HAVING + ORDINI + TOTALE +
    // MAX.
    EXPECT_EQ(it->first, q("HAVINGORDINITOTALEMAX"));
    EXPECT_EQ(it->second.Fn, q("MAX"));
    EXPECT_EQ(it->second.Op, q(">="));
    EXPECT_EQ(it->second.Val, q("7"));

    // Cancelled after a function change: the map as it was.
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TAddHavingDLG*>(w);
        ASSERT_NE(d, nullptr);
        d->ComboBox1->setCurrentText(q("COUNT"));
        // The COUNT rule enters the map at once under its own key, beside the saved MAX rule.
        // Cancelling must take out just that one.
        EXPECT_EQ(m.Rules.Count(), 2);
        QTest::mouseClick(d->Annulla, Qt::LeftButton);
    });
    menu("TOTALE", TTableFieldsDlgCore::tagHaving);
    EXPECT_EQ(m.Rules.Count(), 1);
}

} // namespace conditiondialogstest
