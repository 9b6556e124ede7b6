// The calculated-field editor, the aggregate dialog and the CAST dialog driven offscreen: opened
// from a table window's field menu and from the rule list, on a table of an SQLite database,
// and read back as the rules they leave in the query model.

#include "app/lib/AppDialogs.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "query/core/TGeneric.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "query/ui/TCastFieldForm.h"
#include "query/ui/TFunc_sql_dlg.h"
#include "query/ui/TQueryFieldEditorDlg.h"
#include "query/ui/TTableFieldsDlg.h"
#include "sql/ui/TSynMemoSQL.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace queryruledialogswindowtest {

namespace {

// Literals are read as UTF-8, so the comparisons below work on QString, not on raw bytes.
QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// The same list goes to every ScopedWindowUi here. The menu test at the end compares objectName
// with these spellings, so a renamed dialog class has to be followed in both places.
const QStringList kDialogs = { q("TQueryFieldEditorDlg"), q("TFunc_sql_dlg"), q("TCastFieldForm") };

// Each test gets its own database file with one table, CLIENTI, already added to the model. The
// members are destroyed in reverse order: the model first, then the importer, the connection and
// last the folder holding the database file.
class QueryRuleDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_conn.setDriverName(q("SQLite"));
        m_conn.setParamValue(q("Database"), m_dir.path() + q("/q.db"));
        m_conn.Open();
        // One column for each dialog: CITY for the calculated field, IMPORTO for the aggregate,
        // DATA for the cast.
        m_conn.ExecSQL(q("CREATE TABLE CLIENTI (CITY VARCHAR(20), IMPORTO INTEGER, DATA DATE)"));
        // Each string fills two columns at once, giving for example VALUES ('Rome', 10,
        // '2024-03-05'). The quote in O'Hara and the NULL are there for the WHEN lines: one must
        // come out doubled, the other as ''.
        for (const char* r : { "'Rome', 10", "'O''Hara', 7", "NULL, 1" })
            m_conn.ExecSQL(q("INSERT INTO CLIENTI VALUES (%1, '2024-03-05')").arg(q(r)));
        // The importer and the model are given addresses of fixture members, so these must stay
        // alive as long as the model uses them.
        m_imp.Connection = &m_conn;
        m_imp.MasterDriver = q("CON");
        m_model.Importer = &m_imp;
        m_model.OrigineConnection = &m_conn;
        m_model.RootManager = &m_model;
        m_model.AddTable(q("CON"), QString(), q("CLIENTI"), 0, false, {}, {}, false);
    }
    // The model is emptied while the importer and the connection still exist, and only then is the
    // importer detached from the connection.
    void TearDown() override
    {
        m_model.ClearAll(true);
        m_imp.Connection = nullptr;
    }
    // Relies on the AddTable call in SetUp: front() on an empty list would be undefined.
    TTableFieldsDlgCore& window() { return *m_model.GetFormTable().front(); }
    // Moves the selection only and ticks nothing. An unknown name leaves the earlier selection in
    // place, so the spelling must match the column.
    void pick(const char* field)
    {
        TTableFieldsDlgCore& w = window();
        for (size_t i = 0; i < w.CheckListBox1.size(); ++i)
            if (w.CheckListBox1[i].Name == q(field))
                w.ItemIndex = int(i);
    }
    // A field that is not in the list also reads as unticked.
    bool ticked(const char* field)
    {
        for (const FieldCheck& f : window().CheckListBox1)
            if (f.Name == q(field))
                return f.Checked;
        return false;
    }
    // EditRules takes a position, not a key, so this counts along the iteration order of Rules.
    // With a single rule the answer is 0; an absent key gives -1.
    int lineOf(const QString& key) const
    {
        int i = 0;
        for (const auto& [k, r] : m_model.Rules) {
            Q_UNUSED(r);
            if (k == key)
                return i;
            ++i;
        }
        return -1;
    }

    QTemporaryDir m_dir;
    plat::Connection m_conn;
    TImporter m_imp;
    TQueryManagerQV m_model;
};

// Gives null when the widget is of another class. The scripts assert on that, and the menu test
// uses it to ask which dialog it has been handed.
template <class T> T* as(QWidget* w)
{
    return qobject_cast<T*>(w);
}

} // namespace

TEST_F(QueryRuleDialogs, TheCalculatedFieldEditorComposesFromTheValuesAndSavesTheRule)
{
    testsupport::ScopedWindowUi ui(kDialogs, registerAppDialogs);
    QString first;
    // The script is handed over before MenuClick, because the dialog is opened, driven and closed
    // within that call. The checks after it can therefore read the results at once.
    ui->drive([&](QWidget* w) {
        auto* d = as<TQueryFieldEditorDlg>(w);
        ASSERT_NE(d, nullptr);
        // Closes the dialog on leaving the lambda if the Save click has not done so, since an open
        // dialog would keep MenuClick from returning. After a successful save it is no longer
        // visible and reject is not called.
        struct Close {
            QDialog* d;
            ~Close()
            {
                if (d->isVisible())
                    d->reject();
            }
        } guard { d };
        // Kept for comparison after the dialog has gone; it is the proposal before any option is
        // changed.
        first = d->SynMemoSQL1->text();
        EXPECT_EQ(d->ComboBox1->currentText(), q("CLIENTI"));
        EXPECT_EQ(d->ComboBox2->currentText(), q("CITY"));
        EXPECT_EQ(d->Edit1->text(), q("CITYCALC"));
        // UPPER of the chosen field in every WHEN line, then a new name.
        d->CheckBox1->setChecked(true);
        // Entry 9 is the one that puts UPPER(...) after each "then" in the expression checked
        // below.
        d->ComboBox3->setCurrentIndex(9);
        d->Compose();
        // Typing turns CITYCALC into CITYCALCX. Compose is not called again, so the "AS CITYCALCX"
        // in the saved text shows that the editor carries the new name over by itself.
        QTest::keyClicks(d->Edit1, q("X"));
        QTest::mouseClick(d->ButtonSave, Qt::LeftButton);
    });
    pick("CITY");
    window().MenuClick(TTableFieldsDlgCore::tagCalcField);
    ASSERT_TRUE(ui->allDriven());
    // One WHEN line for each distinct value, in sorted order rather than in the order of
    // insertion: the NULL row as '', then O'Hara with its quote doubled, then Rome.
    EXPECT_EQ(first,
        q("CASE CLIENTI.CITY\n\tWHEN '' then \n\tWHEN 'O''Hara' then \n\tWHEN 'Rome' then \nEND AS "
          "CITYCALC"));
    // A calculated rule is filed under its alias, while its Key field holds the table and column
    // it was made from.
    const tRuleQuery* r = m_model.Rules.Find(q("CITYCALCX"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Kind, trqCalcField);
    EXPECT_EQ(r->Key, q("CLIENTI.CITY"));
    EXPECT_EQ(r->Alias, q("CITYCALCX"));
    // The memo's text has \n between lines; the stored expression has \r\n, with one more after
    // the last line.
    EXPECT_EQ(r->Expr,
        q("CASE CLIENTI.CITY\r\n\tWHEN '' then UPPER(CLIENTI.CITY)\r\n\tWHEN 'O''Hara' then "
          "UPPER(CLIENTI.CITY)\r\n\tWHEN 'Rome' then UPPER(CLIENTI.CITY)\r\nEND AS CITYCALCX\r\n"));
    // The window's source still holds the structure only.
    EXPECT_EQ(m_model.GetQueryList().front()->Query->RecordCount(), 0);

    // From the rule list: the editor opens on the stored text; Annulla after a test takes the
    // test back and keeps the saved rule.
    ui->drive([&](QWidget* w) {
        auto* d = as<TQueryFieldEditorDlg>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(d->ComboBox1->isVisible());
        EXPECT_EQ(d->Edit1->text(), q("CITYCALCX"));
        EXPECT_TRUE(d->SynMemoSQL1->text().startsWith(q("CASE CLIENTI.CITY\n")));
        d->SynMemoSQL1->setText(q("CASE\nEND AS CITYCALCX"));
        QTest::mouseClick(d->ButtonTest, Qt::LeftButton);
        // The test button writes into the live rule before anything is confirmed: "CASE\nEND AS
        // CITYCALCX" is stored with \r\n line ends and a closing one.
        EXPECT_EQ(m_model.Rules.Find(q("CITYCALCX"))->Expr, q("CASE\r\nEND AS CITYCALCX\r\n"));
        QTest::mouseClick(d->ButtonCancel, Qt::LeftButton);
    });
    m_model.EditRules(lineOf(q("CITYCALCX")));
    ASSERT_TRUE(ui->allDriven());
    EXPECT_EQ(*m_model.Rules.Find(q("CITYCALCX")), *r);
}

TEST_F(QueryRuleDialogs, TheAggregateDialogKeepsOneRuleAndUnticksTheField)
{
    testsupport::ScopedWindowUi ui(kDialogs, registerAppDialogs);
    ui->drive([&](QWidget* w) {
        auto* d = as<TFunc_sql_dlg>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->SynMemoSQL1->text(), q(".IMPORTO").prepend(window().GetAliasName()));
        EXPECT_EQ(d->Edit1->text(), q("C_IMPORTO"));
        // Two functions are chosen in a row. The single rule counted below, filed under AVG, shows
        // that the first choice leaves nothing behind.
        d->ComboBox1->setCurrentText(q("COUNT"));
        d->ComboBox1->setCurrentText(q("AVG"));
        d->Edit1->setText(q("media"));
        QTest::mouseClick(d->ButtonConfirm, Qt::LeftButton);
    });
    pick("IMPORTO");
    window().MenuClick(TTableFieldsDlgCore::tagAggregate);
    ASSERT_TRUE(ui->allDriven());
    ASSERT_EQ(m_model.Rules.Count(), 1);
    // The key joins table, field and function: CLIENTI + IMPORTO + AVG.
    const tRuleQuery* r = m_model.Rules.Find(q("CLIENTIIMPORTOAVG"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Kind, trqAggregate);
    EXPECT_EQ(r->Op, q("AVG"));
    // The alias is stored in double quotes, but the dialog shows it without them when it is
    // reopened below.
    EXPECT_EQ(r->Alias, q("\"media\""));
    EXPECT_EQ(r->Expr, window().GetAliasName() + q(".IMPORTO\r\n"));
    EXPECT_FALSE(ticked("IMPORTO"));

    // An empty expression confirmed keeps nothing, and the field stays ticked.
    ui->drive([&](QWidget* w) {
        auto* d = as<TFunc_sql_dlg>(w);
        ASSERT_NE(d, nullptr);
        d->SynMemoSQL1->setText(QString());
        d->ComboBox1->setCurrentText(q("MAX"));
        QTest::mouseClick(d->ButtonConfirm, Qt::LeftButton);
    });
    pick("CITY");
    window().MenuClick(TTableFieldsDlgCore::tagAggregate);
    ASSERT_TRUE(ui->allDriven());
    // The one rule left is the AVG rule from the first round.
    EXPECT_EQ(m_model.Rules.Count(), 1);
    EXPECT_TRUE(ticked("CITY"));

    // From the rule list: the stored rule moves to the function chosen.
    ui->drive([&](QWidget* w) {
        auto* d = as<TFunc_sql_dlg>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->ComboBox1->currentText(), q("AVG"));
        EXPECT_EQ(d->Edit1->text(), q("media"));
        // The function is part of the key, so this choice has to move the rule from ...AVG to
        // ...SUM. A count still at 1 shows that the old key is gone.
        d->ComboBox1->setCurrentText(q("SUM"));
        QTest::mouseClick(d->ButtonConfirm, Qt::LeftButton);
    });
    m_model.EditRules(lineOf(q("CLIENTIIMPORTOAVG")));
    ASSERT_TRUE(ui->allDriven());
    ASSERT_EQ(m_model.Rules.Count(), 1);
    EXPECT_NE(m_model.Rules.Find(q("CLIENTIIMPORTOSUM")), nullptr);
}

TEST_F(QueryRuleDialogs, TheCastDialogReplacesTheFieldAndCancelKeepsTheEarlierCast)
{
    testsupport::ScopedWindowUi ui(kDialogs, registerAppDialogs);
    ui->drive([&](QWidget* w) {
        auto* d = as<TCastFieldForm>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->SynMemo1->text(), q("CAST (CLIENTI.DATA As Date)"));
        // The entries are triggered by position below, so their number is asserted first; at(4)
        // needs all five.
        ASSERT_EQ(d->PopupMenu1->actions().size(), 5);
        d->PopupMenu1->actions().at(4)->trigger();
        // "VarChar" in SQLite's words: CHAR alone would cut a text elsewhere.
        EXPECT_EQ(d->SynMemo1->text(), q("CAST (CLIENTI.DATA AS TEXT)"));
        // A second choice replaces the first: entry 1 turns the TEXT cast into the Numeric one
        // that Apply stores.
        d->PopupMenu1->actions().at(1)->trigger();
        QTest::mouseClick(d->ButtonApply, Qt::LeftButton);
    });
    pick("DATA");
    window().MenuClick(TTableFieldsDlgCore::tagCast);
    ASSERT_TRUE(ui->allDriven());
    const QString key = QueryRuleKeys::cast(q("CLIENTI"), q("DATA"));
    const tRuleQuery* r = m_model.Rules.Find(key);
    ASSERT_NE(r, nullptr);
    // Compares the whole rule at once, including the two last texts, which stay empty for a cast.
    EXPECT_EQ(*r,
        tRuleQuery(
            trqCast, q("CLIENTI"), q("DATA"), q("CAST (CLIENTI.DATA AS Numeric)\r\n"), {}, {}));
    // A copy, because r points at the stored rule and would show any later change to it as well.
    const tRuleQuery kept = *r;

    // From the rule list, with aliases: the proposal qualifies by the alias; Annulla keeps the
    // cast the field had.
    m_model.UseAliasQuery = true;
    QStringList lines;
    m_model.GetSQL(lines); // gives the window its alias
    ui->drive([&](QWidget* w) {
        auto* d = as<TCastFieldForm>(w);
        ASSERT_NE(d, nullptr);
        // The dialog opens on a fresh Date proposal although the stored cast is Numeric, so Cancel
        // must not let the proposal replace it.
        EXPECT_EQ(d->SynMemo1->text(), q("CAST (A.DATA As Date)"));
        QTest::mouseClick(d->ButtonCancel, Qt::LeftButton);
    });
    m_model.EditRules(lineOf(key));
    ASSERT_TRUE(ui->allDriven());
    ASSERT_NE(m_model.Rules.Find(key), nullptr);
    EXPECT_EQ(*m_model.Rules.Find(key), kept);
}

} // namespace queryruledialogswindowtest

namespace queryruledialogswindowtest {

TEST_F(QueryRuleDialogs, TheTableWindowsFieldMenuReachesEachDialogAndCancelLeavesNoRule)
{
    testsupport::ScopedWindowUi ui(kDialogs, registerAppDialogs);
    // Built over the same window object the fixture's helpers use, so pick and ticked see the
    // state the menu acts on.
    TTableFieldsDlg view(window(), nullptr);
    pick("IMPORTO");
    const struct {
        int tag;
        const char* dialog;
    } rows[] = { { TTableFieldsDlgCore::tagCalcField, "TQueryFieldEditorDlg" },
        { TTableFieldsDlgCore::tagAggregate, "TFunc_sql_dlg" },
        { TTableFieldsDlgCore::tagCast, "TCastFieldForm" } };
    for (const auto& r : rows) {
        QString seen;
        ui->drive([&](QWidget* w) {
            ASSERT_NE(w, nullptr);
            // The name is copied out while the dialog exists and compared after the menu action
            // has returned.
            seen = w->objectName();
            // A test store first, where the dialog has one: the cancel must take it back.
            if (auto* calc = as<TQueryFieldEditorDlg>(w))
                QTest::mouseClick(calc->ButtonTest, Qt::LeftButton);
            if (auto* agg = as<TFunc_sql_dlg>(w))
                QTest::mouseClick(agg->ButtonTest, Qt::LeftButton);
            // The cast form gets no test click here, so no rule exists yet; either of the other
            // two has just stored one.
            EXPECT_EQ(m_model.Rules.Count(), seen == q("TCastFieldForm") ? 0 : 1);
            as<QDialog>(w)->reject();
        });
        QMenu* menu = view.buildMenu();
        ASSERT_NE(menu, nullptr);
        QAction* item = nullptr;
        // Items are found by their tag, not by their caption. An action without data reads as 0
        // through toInt, which is why separators are left out.
        for (QAction* a : menu->actions())
            if (a->data().toInt() == r.tag && !a->isSeparator())
                item = a;
        ASSERT_NE(item, nullptr) << r.dialog;
        ASSERT_TRUE(item->isEnabled()) << r.dialog;
        item->trigger();
        ASSERT_TRUE(ui->allDriven()) << r.dialog;
        EXPECT_EQ(seen, q(r.dialog));
        EXPECT_EQ(m_model.Rules.Count(), 0) << r.dialog;
        // Unlike a confirmed aggregate, which unticks its field, a cancelled dialog must leave the
        // tick alone.
        EXPECT_TRUE(ticked("IMPORTO")) << r.dialog;
    }
}

} // namespace queryruledialogswindowtest
