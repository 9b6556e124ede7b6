// The join windows driven offscreen over a model with real table windows on a schema canvas:
// the join dialog a drop opens (what it offers, the join it makes, the same join dragged again
// kept and told), the foreign-key dialog composing a rule in the integrity diagram, the join
// list retyping a join on its own connector and deleting one, and the rule list (one line per
// rule, a click highlighting the windows, the canvas selecting its line by the rule, Delete).

#include "common/WindowUi.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/MemTable.h"
#include "platform/widgets/ColourBox.h"
#include "query/core/DiagramShapes.h"
#include "query/core/QueryRuleMap.h"
#include "query/core/RuleLines.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "query/ui/QueryJoinDialogs.h"
#include "query/ui/TJOIN_DLG.h"
#include "query/ui/TLinkTable.h"
#include "query/ui/TListRuleSQL.h"
#include "query/ui/TScrollBoxSQL.h"
#include "query/ui/TTCFireign.h"
#include "query/ui/TTableFieldsDlg.h"
#include "sql/ui/TSynMemoSQL.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace joinwindowsuitest {

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// A click on a disabled button would do nothing, so that is reported here. The ASSERTs leave only
// this helper; the calling test goes on with the failure recorded.
void click(QPushButton* b)
{
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
}

// The items are drawn in the viewport, which takes the mouse events and whose coordinates
// visualItemRect uses. Unlike setCurrentRow, this goes through the list's real click handling.
void clickRow(QListWidget* list, int row)
{
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// Wires one model to a canvas and a rule list, so a rule made in any of them can be checked in the
// others. Tests add windows with add(), queue the dialog answers on a ScopedWindowUi, then call
// drag() or open a list, and compare m.Rules with listLines().
class JoinWindows : public ::testing::Test {
protected:
    JoinWindows()
    {
        // The table files that add() writes go into this folder, which is how the importer finds
        // them by bare file name.
        imp.PathDatabase = dir.path();
        m.Importer = &imp;
        m.RootManager = &m;
        box.resize(900, 500);
        box.setManager(&m);
        m.SetListRuleSQL(&list);
        // Shown because the tests click in the canvas and take a picture of it.
        box.show();
    }
    // Gives every table the same fields, so row 0 is ID, 1 is CODE and 2 is TOTAL in each window.
    // The windows are held through pointers, so the returned reference stays good when a later
    // call adds another.
    TTableFieldsDlgCore& add(const char* table, const char* geometry)
    {
        const QString file = dir.filePath(q(table) + q(".bin"));
        if (!QFileInfo::exists(file)) {
            plat::MemTable t;
            t.FieldDefs().Add(q("ID"), plat::FieldType::ftInteger, 0, true);
            t.FieldDefs().Add(q("CODE"), plat::FieldType::ftString, 10);
            t.FieldDefs().Add(q("TOTAL"), plat::FieldType::ftFloat);
            t.CreateDataSet();
            t.SaveToFile(file, plat::MemTable::StorageFormat::sfBinary);
        }
        m.AddTable(q("MEM"), q("BIN"), q(table) + q(".bin"), 0, false, {}, q(geometry), false);
        return *m.GetFormTable().back();
    }
    // The dialog opens inside DropOn, so its answer must be queued with drive() before this is
    // called.
    static void drag(TTableFieldsDlgCore& a, int from, TTableFieldsDlgCore& b, int to)
    {
        a.ItemIndex = from;
        a.DropOn(b, to);
    }
    QStringList listLines() const
    {
        QStringList out;
        for (int i = 0; i < list.count(); ++i)
            out << list.item(i)->text();
        return out;
    }

    // Declared first and so removed last, after the objects that work with the files in it.
    QTemporaryDir dir;
    TImporter imp;
    TQueryManagerQV m;
    TScrollBoxSQL box;
    TListRuleSQL list;
};

} // namespace

TEST_F(JoinWindows, AJoinReadBackFromItsTextKeepsItsConnectorInTheRuleList)
{
    TTableFieldsDlgCore& a = add("ORDERS", "0;0;185;120");
    TTableFieldsDlgCore& b = add("CUSTOMERS", "400;0;185;120");
    testsupport::ScopedWindowUi ui({ q("TJOIN_DLG") }, registerQueryJoinDialogs);
    ui->drive([](QWidget* w) {
        auto* d = qobject_cast<TJOIN_DLG*>(w);
        ASSERT_TRUE(d);
        click(d->Button2); // INNER JOIN
    });
    drag(a, 1, b, 1);
    const QStringList made = listLines();
    ASSERT_EQ(
        made, QStringList { q("[INNERJOIN]: CUSTOMERS ON ORDERS.CODE = CUSTOMERS.CODE [AND]") });
    // Saves the rules as text and empties the model. The check for an empty list proves that the
    // lines compared at the end come from the loaded text and are not left over.
    QStringList saved;
    m.SaveEditorRules(saved, true, 0);
    m.Rules.Clear();
    m.UpdateSchema(true);
    ASSERT_TRUE(listLines().isEmpty());
    // No UpdateSchema follows: loading the rules must refresh the list by itself.
    m.LoadEditorRules(saved);
    EXPECT_EQ(listLines(), made);
}

TEST_F(JoinWindows, TheCanvasWritesAJoinsWholeCaptionBesideItsLine)
{
    // The windows overlap in width, so the line's middle leaves little room between them.
    TTableFieldsDlgCore& a = add("ORDERS", "0;0;185;120");
    TTableFieldsDlgCore& b = add("CUSTOMERS", "200;260;185;120");
    testsupport::ScopedWindowUi ui({ q("TJOIN_DLG") }, registerQueryJoinDialogs);
    ui->drive([](QWidget* w) {
        auto* d = qobject_cast<TJOIN_DLG*>(w);
        ASSERT_TRUE(d);
        // Red lets the caption be found by colour in the picture below.
        d->ColorBox1->setColour(plat::clRed);
        click(d->Button2); // INNER JOIN
    });
    drag(a, 1, b, 1);
    ASSERT_EQ(m.Rules.Count(), 1);
    QCoreApplication::processEvents();
    const QImage shot = box.widget()->grab().toImage();
    // The widest red run of one pixel row is the caption's (the line crosses a row in a few
    // pixels, its stubs are shorter).
    int widest = 0;
    // Measures, for each pixel row, the distance from the first to the last red pixel. The gaps
    // between letters count too, so a broken run of text still gives its full width.
    for (int y = 0; y < shot.height(); ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // The limits leave room for smoothed edges: (200, 100, 100) counts as red, while white
            // fails on its green and blue.
            if (c.red() > 150 && c.green() < 110 && c.blue() < 110) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first >= 0)
            widest = std::max(widest, last - first);
    }
    QFont f = box.widget()->font();
    f.setPixelSize(10);
    // The expected width is that of the caption without its connector, which the rule list adds as
    // [AND] but the canvas text is not expected to show.
    const int whole = QFontMetrics(f).horizontalAdvance(
        q("[INNERJOIN]: CUSTOMERS ON ORDERS.CODE = CUSTOMERS.CODE"));
    // Four fifths is enough, because smoothing and font differences can shave the ends: a caption
    // of 300 pixels needs a run of 240. A caption cut to the room between the windows would fall
    // short.
    EXPECT_GE(widest, whole * 8 / 10) << widest << " of " << whole;
}

TEST_F(JoinWindows, TheJoinDialogMakesTheJoinAndADragAgainKeepsItAndSaysSo)
{
    TTableFieldsDlgCore& a = add("ORDERS", "0;0;185;120");
    TTableFieldsDlgCore& b = add("CUSTOMERS", "400;0;185;120");
    testsupport::ScopedWindowUi ui({ q("TJOIN_DLG") }, registerQueryJoinDialogs);
    ui->drive([](QWidget* w) {
        auto* d = qobject_cast<TJOIN_DLG*>(w);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), q("Select Join Type"));
        // No join in this direction yet: no connector box; the first colour is red.
        EXPECT_FALSE(d->ComboBox1->isVisible());
        EXPECT_EQ(d->ColorBox1->colour(), plat::clRed);
        d->ColorBox1->setColour(plat::clTeal);
        click(d->Button2); // INNER JOIN
    });
    drag(a, 1, b, 1);
    ASSERT_EQ(m.Rules.Count(), 1);
    // The key is source table and field, then target table and field, so the direction of the drag
    // is part of it.
    const QString key = q("ORDERS.CODE.CUSTOMERS.CODE");
    const tRuleQuery* r = m.Rules.Find(key);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Kind, trqInnerJoin);
    // The connector box was hidden, so AND is what a first join gets without being asked.
    EXPECT_EQ(r->Op, q("AND"));
    EXPECT_EQ(r->Color, plat::clTeal);
    EXPECT_EQ(box.focusedRule(), key);
    EXPECT_EQ(listLines(),
        QStringList { q("[INNERJOIN]: CUSTOMERS ON ORDERS.CODE = CUSTOMERS.CODE [AND]") });

    // The same two fields again: the connector box shows; the join stays and the user is told.
    ui->drive([](QWidget* w) {
        auto* d = qobject_cast<TJOIN_DLG*>(w);
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->ComboBox1->isVisible());
        // OR and Button1 both differ from the stored INNER JOIN with AND. Unchanged Kind and Op
        // below therefore show that the second drag did not overwrite the rule.
        d->ComboBox1->setCurrentIndex(d->ComboBox1->findText(q("OR")));
        click(d->Button1);
    });
    drag(a, 1, b, 1);
    EXPECT_EQ(m.Rules.Count(), 1);
    EXPECT_EQ(m.Rules.Find(key)->Kind, trqInnerJoin);
    EXPECT_EQ(m.Rules.Find(key)->Op, q("AND"));
    ASSERT_FALSE(ui->questions().empty());
    EXPECT_EQ(ui->questions().back().kind, plat::ScriptedUi::Kind::Inform);
    EXPECT_TRUE(ui->questions().back().text.contains(q("JOIN")))
        << ui->questions().back().text.toStdString();

    // The other direction has no join yet: no connector box.
    ui->drive([](QWidget* w) {
        auto* d = qobject_cast<TJOIN_DLG*>(w);
        ASSERT_TRUE(d);
        EXPECT_FALSE(d->ComboBox1->isVisible());
        d->reject();
    });
    // Reversed, the pair would have the key CUSTOMERS.CODE.ORDERS.CODE, which no rule holds, so
    // the dialog treats it as a new join. Rejecting it leaves the count at 1.
    drag(b, 1, a, 1);
    EXPECT_EQ(m.Rules.Count(), 1);

    // Under local SQL neither FULL OUTER nor RIGHT JOIN can be chosen; cancelling adds nothing.
    m.UseLocalSQL = true;
    ui->drive([](QWidget* w) {
        auto* d = qobject_cast<TJOIN_DLG*>(w);
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->Button1->isEnabled());
        EXPECT_FALSE(d->Button3->isEnabled());
        EXPECT_FALSE(d->Button4->isEnabled());
        d->reject();
    });
    // Row 2, TOTAL, is a pair without a join, so a rule added in spite of the rejected dialog
    // would raise the count.
    drag(a, 2, b, 2);
    EXPECT_EQ(m.Rules.Count(), 1);
    // Confirms that each queued handler met its window; a dialog that never opened would otherwise
    // let its checks pass unrun.
    EXPECT_TRUE(ui->allDriven());
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

TEST_F(JoinWindows, TheForeignKeyDialogComposesTheRuleOfTheIntegrityDiagram)
{
    TTableFieldsDlgCore& a = add("ORDERS", "0;0;185;120");
    TTableFieldsDlgCore& b = add("CUSTOMERS", "400;0;185;120");
    // Set by hand, since the dialog offers just the parent's key fields; this is why ListBoxField1
    // is expected to hold one row although the table has three fields.
    b.KeyFields = QStringList { q("ID") };
    // In this mode a drop opens the foreign-key dialog instead of the join dialog.
    m.SetDrawRules(qtIntegra);
    testsupport::ScopedWindowUi ui({ q("TTCFireign") }, registerQueryJoinDialogs);
    ui->drive([](QWidget* w) {
        auto* d = qobject_cast<TTCFireign*>(w);
        ASSERT_TRUE(d);
        ASSERT_EQ(d->clTabelle->count(), 1);
        EXPECT_EQ(d->clTabelle->item(0)->text(), q("CUSTOMERS"));
        ASSERT_EQ(d->ListBoxField1->count(), 1);
        EXPECT_TRUE(d->ListBoxField1->item(0)->isSelected());
        ASSERT_EQ(d->ListBoxField2->count(), 3);
        EXPECT_TRUE(d->ListBoxField2->item(1)->isSelected()); // CODE, the dragged field
        EXPECT_FALSE(d->ComboBox1->isVisible());
        d->Options[2]->click(); // ON UPDATE
        EXPECT_TRUE(d->ComboBox1->isVisible());
        EXPECT_TRUE(d->Label2->text().endsWith(q(" ON UPDATE NO ACTION")))
            << d->Label2->text().toStdString();
        // Setting the index from code does not send activated, which Qt keeps for a choice made by
        // the user, so the next line sends it by hand. Without it the dialog would not hear of
        // CASCADE.
        d->ComboBox1->setCurrentIndex(1);
        emit d->ComboBox1->activated(1); // CASCADE
        // The click adds TOTAL to the selection and leaves CODE selected, so both names appear in
        // the FOREIGN KEY part.
        clickRow(d->ListBoxField2, 2); // TOTAL too
        EXPECT_TRUE(d->Label2->text().contains(q(
            "FOREIGN KEY (\"CODE\",\"TOTAL\") REFERENCES \"CUSTOMERS\"(\"ID\") ON UPDATE CASCADE")))
            << d->Label2->text().toStdString();
        EXPECT_EQ(d->SynMemoSQL1->text(), d->Label2->text());
        click(d->Button1);
    });
    drag(a, 1, b, 0);
    ASSERT_EQ(m.Rules.Count(), 1);
    // The key runs together, without separators, the child fields "CODE,TOTAL", the parent field
    // "ID", the child table and the parent table.
    const QString key = q("CODE,TOTALIDORDERSCUSTOMERS");
    const tRuleQuery* r = m.Rules.Find(key);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Kind, trqForeignKeyUpdate);
    // Fn holds only the action clause and begins with a blank, which is the blank after the colon
    // in the list line below.
    EXPECT_EQ(r->Fn, q(" ON UPDATE CASCADE"));
    EXPECT_EQ(r->Color, plat::clYellow);
    EXPECT_EQ(listLines(), QStringList { key + q(": ON UPDATE CASCADE") });
    EXPECT_TRUE(ui->allDriven());
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

TEST_F(JoinWindows, TheJoinListRetypesOnTheRulesOwnConnectorAndDeletes)
{
    add("ORDERS", "0;0;185;120");
    add("CUSTOMERS", "400;0;185;120");
    // Put straight into the model, without a dialog, so that this join can start with the
    // connector OR, which a first drag would not give it.
    tRuleQuery left(trqLeftJoin, q("ORDERS"), q("CODE"), {}, q("OR"), {});
    left.Table2 = q("CUSTOMERS");
    left.Field2 = q("CODE");
    m.Rules.Insert(q("ORDERS.CODE.CUSTOMERS.CODE"), left);
    // The second join differs in kind, connector and fields, so deleting it can be told apart from
    // touching the first.
    tRuleQuery inner = left;
    inner.Kind = trqInnerJoin;
    inner.Op = q("AND");
    inner.Field = q("ID");
    inner.Field2 = q("ID");
    m.Rules.Insert(q("ORDERS.ID.CUSTOMERS.ID"), inner);
    m.UpdateSchema(true);
    testsupport::ScopedWindowUi ui({ q("TLinkTable"), q("TJOIN_DLG") }, registerQueryJoinDialogs);
    // Handlers are used in the order they are queued. This one takes the join list, and its click
    // on Modifica opens the join dialog, which the second handler answers. That click returns only
    // when the inner dialog has closed, so the new text can be checked on the next line.
    ui->drive([](QWidget* w) {
        auto* d = qobject_cast<TLinkTable*>(w);
        ASSERT_TRUE(d);
        ASSERT_EQ(d->ListBox1->count(), 2);
        EXPECT_EQ(d->ListBox1->item(0)->text(),
            q("LEFT JOIN CUSTOMERS ON ORDERS.CODE = CUSTOMERS.CODE [OR]"));
        EXPECT_FALSE(d->Button2->isVisible());
        d->ListBox1->setCurrentRow(0);
        click(d->Modifica);
        EXPECT_EQ(d->ListBox1->item(0)->text(),
            q("RIGHT JOIN CUSTOMERS ON ORDERS.CODE = CUSTOMERS.CODE [OR]"));
        // The retyped row must stay current, or the next command would act on another join.
        // Button2 was hidden at first and appears once there is a change.
        EXPECT_EQ(d->ListBox1->currentRow(), 0);
        EXPECT_TRUE(d->Button2->isVisible());
        d->ListBox1->setCurrentRow(1);
        click(d->Button1);
        EXPECT_EQ(d->ListBox1->count(), 1);
        click(d->Chiudi);
    });
    // Queued before ShowLink, because that call returns only after both windows are closed.
    ui->drive([](QWidget* w) {
        auto* d = qobject_cast<TJOIN_DLG*>(w);
        ASSERT_TRUE(d);
        // The join's own connector, not "AND".
        EXPECT_TRUE(d->ComboBox1->isVisible());
        EXPECT_EQ(d->ComboBox1->currentText(), q("OR"));
        click(d->Button4);
    });
    m.ShowLink();
    EXPECT_TRUE(ui->allDriven());
    ASSERT_EQ(m.Rules.Count(), 1);
    // The key names only tables and fields, so the rule is still found under it after its kind has
    // changed.
    const tRuleQuery* r = m.Rules.Find(q("ORDERS.CODE.CUSTOMERS.CODE"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Kind, trqRightJoin);
    EXPECT_EQ(r->Op, q("OR"));
    // The RIGHT JOIN line has no blank after the colon, while the INNER JOIN line has one; the
    // texts are compared exactly.
    EXPECT_EQ(listLines(),
        QStringList { q("[RIGHTJOIN]:CUSTOMERS ON ORDERS.CODE = CUSTOMERS.CODE [OR]") });
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

TEST_F(JoinWindows, TheRuleListHasALinePerRuleHighlightsSelectsByRuleAndDeletes)
{
    add("ORDERS", "0;0;185;120");
    add("CUSTOMERS", "400;0;185;120");
    add("RATES", "0;200;185;120");
    // Builds a rule between two tables; the connector is AND unless another is given.
    auto two = [](TTypeRuleQuery kind, const char* t, const char* f, const char* t2, const char* f2,
                   const char* op = "AND") {
        tRuleQuery r(kind, q(t), q(f), {}, q(op), {});
        r.Table2 = q(t2);
        r.Field2 = q(f2);
        r.Color = plat::clBlue;
        return r;
    };
    // The text holds colons of its own, in :p and in '10:20:30', so a list that split its lines at
    // colons to find the rule would go wrong here.
    tRuleQuery where(
        trqWhere, q("ORDERS"), q("CODE"), q("ORDERS.CODE = :p AND T = '10:20:30'"), q("AND"), {});
    tRuleQuery param(trqParam, q("V1"), q("3"), {}, {}, {});
    // The keys rise from A to E, so the rows of the list are known: 0 is A_JOIN, 1 and 2 are the
    // twins, 3 is D_PARAM and 4 is E_JOIN.
    m.Rules.Insert(q("A_JOIN"), two(trqRightJoin, "ORDERS", "ID", "CUSTOMERS", "ID"));
    m.Rules.Insert(q("B_WHERE"), where);
    // The same line as B_WHERE under another key: both stay, each with its line.
    m.Rules.Insert(q("C_WHERE"), where);
    m.Rules.Insert(q("D_PARAM"), param);
    m.Rules.Insert(q("E_JOIN"), two(trqLeftJoin, "ORDERS", "CODE", "RATES", "CODE"));
    m.UpdateSchema(true);
    // Has the canvas draw the rules; the line looked up further down by the key A_JOIN must exist
    // by then.
    box.CreateRules();
    ASSERT_EQ(list.count(), 5);
    EXPECT_EQ(listLines(), rulelines::Lines(m.Rules));
    EXPECT_EQ(m.Rules.Count(), 5);
    EXPECT_EQ(list.item(0)->text(), q("[RIGHTJOIN]:CUSTOMERS ON ORDERS.ID = CUSTOMERS.ID [AND]"));
    EXPECT_EQ(list.item(1)->text(), list.item(2)->text());

    // A click on a line highlights the windows of its rule.
    clickRow(&list, 4);
    QStringList marked;
    for (const auto& w : m.GetFormTable())
        if (w->Highlighted)
            marked << w->TableName;
    EXPECT_EQ(marked, (QStringList { q("ORDERS"), q("RATES") }));

    // A click on a canvas line selects that rule's line.
    const auto* line = dynamic_cast<const diagram::TRelation*>(box.shapes().Find(q("A_JOIN")));
    ASSERT_TRUE(line);
    const diagram::IPoint at = line->CaptionAt();
    // The caption's point is used directly as a position in the widget. Row 4 was current before,
    // so row 0 afterwards shows that the click moved the selection.
    QTest::mouseClick(box.widget(), Qt::LeftButton, {}, QPoint(at.x, at.y));
    EXPECT_EQ(list.currentRow(), 0);

    // Delete deletes the rule of the current line, never its twin.
    list.setCurrentRow(2);
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_EQ(m.Rules.Count(), 4);
    EXPECT_FALSE(m.Rules.Contains(q("C_WHERE")));
    EXPECT_TRUE(m.Rules.Contains(q("B_WHERE")));
    EXPECT_EQ(list.count(), 4);
}

} // namespace joinwindowsuitest
