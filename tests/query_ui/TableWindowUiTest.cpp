// The table windows of a query diagram, driven offscreen as a user drives them: ticking
// fields and moving them makes the select list and the dataset's order, the search box finds
// a field, a field dragged onto another window's field raises the drop event, the field
// menu asks for its dialogs and follows the drawing mode, and closing a window that carries
// rules asks first.

#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/db/MemTable.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/widgets/ListDrag.h"
#include "query/core/TCheckListBoxFields.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "query/ui/FieldCheckListView.h"
#include "query/ui/TScrollBoxSQL.h"
#include "query/ui/TTableFieldsDlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace tablewindowuitest {

namespace {

// Test texts go through UTF-8, so a literal with accents or other non-ASCII letters reads the same
// on every platform.
QString q(const char* s)
{
    return QString::fromUtf8(s);
}

class Diagram : public ::testing::Test {
protected:
    // The importer and the root manager are set before the box gets the manager, so the box is
    // tied to a manager that already has both. The box is shown because the tests click at real
    // row positions, give the search box the focus and ask which menu actions are visible.
    Diagram()
    {
        // add() writes its table files into this directory and hands the manager just the file
        // name, such as ORDERS.bin, so the directory has to be known here.
        imp.PathDatabase = dir.path();
        m.Importer = &imp;
        m.RootManager = &m;
        box.resize(700, 400);
        box.setManager(&m);
        box.show();
    }
    // Makes the table file if needed, adds the table to the diagram and returns its window. The
    // result is the last entry of box.windows(), so it relies on the new window being appended at
    // the end.
    TTableFieldsDlg* add(const char* table)
    {
        const QString file = dir.filePath(q(table) + q(".bin"));
        // A file already there is reused, so adding the same table twice in one test does not
        // rewrite it.
        if (!QFileInfo::exists(file)) {
            plat::MemTable t;
            // The order of the definitions fixes the row numbers the tests use: ID is row 0, CODE
            // row 1 and TOTAL row 2. ID is made required, which is why its type text later ends in
            // "not null".
            t.FieldDefs().Add(q("ID"), plat::FieldType::ftInteger, 0, true);
            t.FieldDefs().Add(q("CODE"), plat::FieldType::ftString, 10);
            t.FieldDefs().Add(q("TOTAL"), plat::FieldType::ftFloat);
            t.CreateDataSet();
            t.SaveToFile(file, plat::MemTable::StorageFormat::sfBinary);
        }
        m.AddTable(q("MEM"), q("BIN"), q(table) + q(".bin"), 0, false, {}, {}, false);
        return box.windows().last();
    }
    // Returns the first line of the generated statement. CampiIncollonati is switched off first so
    // that the expected field list is found whole on that line. QStringList::value gives an empty
    // string for an empty list, so a missing statement fails the comparison instead of stopping on
    // an index.
    std::string select()
    {
        QStringList lines;
        m.CampiIncollonati = false;
        m.GetSQL(lines);
        return lines.value(0).toStdString();
    }
    // Clicks the check box of the row.
    static void tick(TTableFieldsDlg* w, int row)
    {
        // The check box is painted by the style and is no widget of its own, so its place is asked
        // of the style. The option needs the row's rectangle and the HasCheckIndicator feature;
        // without the feature the style lays out no indicator to click. The click goes to the
        // viewport because visualRect is given in its coordinates.
        FieldCheckListView* v = w->CheckListBox1;
        QStyleOptionViewItem opt;
        opt.initFrom(v);
        opt.rect = v->visualRect(v->model()->index(row, 0));
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect check
            = v->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, v);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, check.center());
    }
    // Looks the action up by object name, so the tests do not depend on the wording of the menu.
    // The result is null when no action has the name.
    static QAction* action(QMenu* menu, const char* name)
    {
        for (QAction* a : menu->actions())
            if (a->objectName() == QLatin1String(name))
                return a;
        return nullptr;
    }

    // Members are destroyed in reverse order: first the box, which was given the manager, then the
    // manager, then the importer it points to, and the directory last. Keep this order when adding
    // members.
    QTemporaryDir dir;
    TImporter imp;
    TQueryManagerQV m;
    TScrollBoxSQL box;
};

} // namespace

TEST_F(Diagram, TicksAndArrowsMakeTheSelectList)
{
    TTableFieldsDlg* w = add("ORDERS");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget(), box.widget());
    EXPECT_EQ(w->Caption->text(), q("ORDERS (Attiva)"));
    // A new window starts with its three fields ticked, in the table's order.
    EXPECT_EQ(select(), "SELECT DISTINCT ORDERS.ID,ORDERS.CODE,ORDERS.TOTAL");
    tick(w, 1);
    EXPECT_EQ(select(), "SELECT DISTINCT ORDERS.ID,ORDERS.TOTAL");
    // CODE comes back between ID and TOTAL, not at the end: the list follows the row order and not
    // the order of the ticks.
    tick(w, 1);
    EXPECT_EQ(select(), "SELECT DISTINCT ORDERS.ID,ORDERS.CODE,ORDERS.TOTAL");
    // The last field two places up.
    w->CheckListBox1->setCurrentIndex(w->fields()->index(2));
    // Each press moves the current field up one row and the current row goes with it, so two
    // presses take TOTAL from row 2 to row 0. If the current row stayed behind, the second press
    // would move another field.
    QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
    QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
    EXPECT_EQ(select(), "SELECT DISTINCT ORDERS.TOTAL,ORDERS.ID,ORDERS.CODE");
    EXPECT_EQ(
        w->state()->DataSet->GetFieldNames(), (QStringList { q("TOTAL"), q("ID"), q("CODE") }));
    EXPECT_EQ(w->CheckListBox1->currentIndex().row(), 0);
    // One step down takes TOTAL from row 0 to row 1, between ID and CODE.
    QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
    EXPECT_EQ(select(), "SELECT DISTINCT ORDERS.ID,ORDERS.TOTAL,ORDERS.CODE");
    QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
    EXPECT_FALSE(w->state()->IsChecked());
    QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(w->state()->CheckedFields().size(), 3u);
}

TEST_F(Diagram, TheSearchBoxFindsAField)
{
    TTableFieldsDlg* w = add("ORDERS");
    w->SearchBox1->setFocus();
    // The typed text is lower case and still finds TOTAL in row 2, so the search ignores case.
    QTest::keyClicks(w->SearchBox1, q("to"));
    EXPECT_EQ(w->CheckListBox1->currentIndex().row(), 2);
    // The hit mark is demanded just while the search box holds the focus; on a platform that
    // grants no focus the second half lets the check pass.
    EXPECT_TRUE(w->fields()->item(2).searchHit || !w->SearchBox1->hasFocus());
    w->SearchBox1->clear();
    EXPECT_EQ(w->state()->ItemIndex, -1);
}

TEST_F(Diagram, AFieldDroppedOnAnotherWindowsFieldRaisesTheEvent)
{
    TTableFieldsDlg* a = add("ORDERS");
    TTableFieldsDlg* b = add("CUSTOMERS");
    ASSERT_NE(a, b);
    QStringList events;
    // The handler sits on the state of the window the field is dragged from, yet the sender it
    // receives is the window dropped on. With CODE of ORDERS dropped on ID of CUSTOMERS the line
    // reads CUSTOMERS, ORDERS, CUSTOMERS, CODE, ID.
    a->state()->OnEndDragRegola = [&](TTableFieldsDlgCore& sender, const QString& o,
                                      const QString& d, const QString& fo, const QString& fd) {
        events << (sender.TableName + u'|' + o + u'|' + d + u'|' + fo + u'|' + fd);
    };
    // The drag data is made from the field list as a whole, so the current row has to be set
    // first: it decides that CODE is the field carried.
    a->CheckListBox1->setCurrentIndex(a->fields()->index(1));
    FieldCheckListView* target = b->CheckListBox1;
    const QPoint at = target->visualRect(target->model()->index(0, 0)).center();
    std::unique_ptr<QMimeData> mime(listdrag::make(listdrag::Role::TableField, a->fields()));
    // The drag is replayed as enter, move and drop, in the order Qt delivers them, each at the
    // centre of the target's first row. The events do not own the mime data, so the unique_ptr
    // must outlive them. An unaccepted move stops the test, as a real drag would then bring no
    // drop.
    QDragEnterEvent enter(at, Qt::LinkAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target->viewport(), &enter);
    QDragMoveEvent move(at, Qt::LinkAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target->viewport(), &move);
    ASSERT_TRUE(move.isAccepted());
    QDropEvent drop(QPointF(at), Qt::LinkAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target->viewport(), &drop);
    EXPECT_EQ(events, QStringList { q("CUSTOMERS|ORDERS|CUSTOMERS|CODE|ID") });
    // A window's own field is no drop target.
    std::unique_ptr<QMimeData> own(listdrag::make(listdrag::Role::TableField, a->fields()));
    QDragMoveEvent self(at, Qt::LinkAction, own.get(), Qt::LeftButton, {});
    QApplication::sendEvent(a->CheckListBox1->viewport(), &self);
    EXPECT_FALSE(self.isAccepted());
}

TEST_F(Diagram, TheFieldMenuAsksForItsDialogsAndFollowsTheMode)
{
    TTableFieldsDlg* w = add("ORDERS");
    // The menu works on the current field, here CODE in row 1; the dialog's "field" and
    // "qualified" inputs below are built from it.
    w->CheckListBox1->setCurrentIndex(w->fields()->index(1));
    QMenu* menu = w->buildMenu();
    ASSERT_NE(menu, nullptr);
    QAction* aggregate = action(menu, "COUNTAVGandSUM1");
    ASSERT_NE(aggregate, nullptr);
    EXPECT_TRUE(aggregate->isVisible());
    EXPECT_FALSE(action(menu, "VisualizzatoNote1")->isVisible());
    // No aggregate rule exists in this query yet, so HAVING stays disabled; the next test inserts
    // one and finds it enabled.
    EXPECT_FALSE(action(menu, "AggiungicondizioneHAVING1")->isEnabled());
    {
        plat::ScopedScriptedUi ui;
        plat::Ui::DialogResult ok;
        ok.accepted = true;
        // The answer is set before the trigger because the dialog is asked for, and answered,
        // inside that call. Each block has a scripted UI of its own, so its count of questions
        // starts from zero.
        ui->answerDialog(q("TFunc_sql_dlg"), ok);
        aggregate->trigger();
        ASSERT_EQ(ui->questions().size(), 1u);
        EXPECT_EQ(ui->questions().front().inputs.value(q("field")).toString(), q("CODE"));
        EXPECT_EQ(ui->questions().front().inputs.value(q("qualified")).toString(),
            w->state()->AliasName + q(".CODE"));
        // Confirmed: the field leaves the select list.
        EXPECT_EQ(select(), "SELECT DISTINCT ORDERS.ID,ORDERS.TOTAL");
    }
    {
        plat::ScopedScriptedUi ui;
        ui->answerDialog(q("TCastFieldForm"), {});
        action(w->buildMenu(), "CASTTYPEField1")->trigger();
        EXPECT_EQ(ui->questions().size(), 1u);
    }
    // Types shown from the menu, then the documentation mode and back.
    action(w->buildMenu(), "Mostratipicampi1")->trigger();
    EXPECT_EQ(w->fields()->item(0).extra, q("[Integer]  not null"));
    EXPECT_TRUE(action(w->buildMenu(), "Mostratipicampi1")->isChecked());
    m.SetDrawRules(qtDocumenta);
    // The menu is built again after each change of mode, and its actions are looked up in the new
    // result, because their visibility and ticks are checked as of that build.
    menu = w->buildMenu();
    EXPECT_FALSE(action(menu, "COUNTAVGandSUM1")->isVisible());
    EXPECT_TRUE(action(menu, "CASTTYPEField1")->isVisible());
    EXPECT_TRUE(action(menu, "VisualizzatoNote1")->isVisible());
    m.SetDrawRules(qtQuery);
    EXPECT_TRUE(action(w->buildMenu(), "COUNTAVGandSUM1")->isVisible());
    // The support mark from the menu.
    action(w->buildMenu(), "IsSupport1")->trigger();
    EXPECT_TRUE(w->state()->IsSupport);
}

TEST_F(Diagram, HavingOverSeveralSelectedFieldsTakesThemOutOfTheSelectList)
{
    TTableFieldsDlg* w = add("ORDERS");
    // HAVING needs an aggregate of the query.
    m.Rules.Insert(q("ORDERS.CODE.SUM"),
        tRuleQuery(trqAggregate, q("ORDERS"), q("CODE"), q("ORDERS.CODE"), q("SUM"), QString()));
    // Multiple selection is switched on first, so that rows 0 and 2 can be selected together; CODE
    // in row 1 stays out of the selection.
    action(w->buildMenu(), "MultiSelezione1")->trigger();
    FieldCheckListView* v = w->CheckListBox1;
    v->selectionModel()->select(v->model()->index(0, 0), QItemSelectionModel::Select);
    v->selectionModel()->select(v->model()->index(2, 0), QItemSelectionModel::Select);
    QAction* having = action(w->buildMenu(), "AggiungicondizioneHAVING1");
    ASSERT_TRUE(having->isEnabled());
    plat::ScopedScriptedUi ui;
    plat::Ui::DialogResult ok;
    ok.accepted = true;
    ui->answerDialog(q("TAddHavingDLG"), ok);
    having->trigger();
    ASSERT_EQ(ui->questions().size(), 1u);
    const QString a = w->state()->AliasName;
    // The selected fields are passed joined by "+", each with the alias, in row order.
    EXPECT_EQ(ui->questions().front().inputs.value(q("qualified")).toString(),
        a + q(".ID+") + a + q(".TOTAL"));
    // After the confirmation both selected fields have lost their ticks, and CODE is left as the
    // whole select list.
    EXPECT_EQ(w->state()->CheckedFields(), std::vector<QString> { q("CODE") });
    EXPECT_EQ(select(), "SELECT DISTINCT ORDERS.CODE");
}

TEST_F(Diagram, ClosingAWindowWithRulesAsksFirst)
{
    TTableFieldsDlg* a = add("ORDERS");
    add("CUSTOMERS");
    // The rule names ORDERS as its first table and CUSTOMERS as Table2, so closing the ORDERS
    // window touches a rule that involves both windows.
    tRuleQuery join(trqInnerJoin, q("ORDERS"), q("ID"), {}, {}, {});
    join.Table2 = q("CUSTOMERS");
    join.Field2 = q("ID");
    m.Rules.Insert(q("J"), join);
    // A QPointer turns null when its object is destroyed, so the end of the window can be checked
    // without using a dangling pointer.
    QPointer<TTableFieldsDlg> window(a);
    plat::ScopedScriptedUi ui;
    ui->answerConfirm(plat::Ui::Answer::No);
    QTest::mouseClick(a->CloseButton, Qt::LeftButton);
    EXPECT_EQ(m.GetFormTable().size(), 2u);
    EXPECT_EQ(m.Rules.Count(), 1);
    ui->answerConfirm(plat::Ui::Answer::Yes);
    QTest::mouseClick(a->CloseButton, Qt::LeftButton);
    EXPECT_EQ(m.GetFormTable().size(), 1u);
    EXPECT_EQ(m.Rules.Count(), 0);
    // Deferred deletions wait for the event loop, which does not run here, so they are delivered
    // by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(box.windows().size(), 1);
}

TEST_F(Diagram, ADoubleClickOnAFieldOpensItsConditionsEditor)
{
    TTableFieldsDlg* w = add("ORDERS");
    m.Rules.Insert(
        q("CODECALC"), tRuleQuery(trqWhere, q("ORDERS"), q("CODE"), q("CODE = 'A'"), q("AND"), {}));
    FieldCheckListView* v = w->CheckListBox1;
    // The point lies 30 pixels right of the row's centre, away from the check box, so the clicks
    // leave the tick alone.
    const QPoint at = v->visualRect(w->fields()->index(1)).center() + QPoint(30, 0);
    plat::ScopedScriptedUi ui;
    ui->answerDialog(q("TAddWhileDLG"), {});
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(ui->questions().size(), 1u);
    EXPECT_EQ(ui->questions().front().inputs.value(q("key")).toString(), q("CODECALC"));
    EXPECT_EQ(ui->questions().front().inputs.value(q("field")).toString(), q("CODE"));
    EXPECT_TRUE(ui->failures().isEmpty());
}

TEST_F(Diagram, AWindowPaintsItselfBlackOnWhiteIntoAPicture)
{
    TTableFieldsDlg* w = add("ORDERS");
    QPalette dark = w->CheckListBox1->palette();
    // A dark base colour makes the white pixel below meaningful: it can come only from the
    // printing and not from the list's own palette.
    dark.setColor(QPalette::Base, Qt::darkBlue);
    w->CheckListBox1->setPalette(dark);
    // The picture is 20 pixels larger than the window each way and the window is printed at (10,
    // 10), which leaves a grey border of 10 pixels. The point (2, 2) lies in it and must stay
    // untouched.
    QImage picture(w->size() + QSize(20, 20), QImage::Format_RGB32);
    picture.fill(Qt::gray);
    {
        QPainter p(&picture);
        w->PrintTo(p, 10, 10, true);
    }
    // A point of the field list right of the last field's text is white, not the style's
    // colour; the style's colours come back after.
    const QRect row = w->CheckListBox1->visualRect(w->fields()->index(2));
    const QPoint inList = w->CheckListBox1->mapTo(w, QPoint(row.right() - 30, row.center().y()));
    // The added (10, 10) is the offset given to PrintTo, turning window coordinates into picture
    // coordinates.
    EXPECT_EQ(picture.pixelColor(inList + QPoint(10, 10)), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(2, 2), QColor(Qt::gray));
    EXPECT_EQ(w->CheckListBox1->palette().color(QPalette::Base), QColor(Qt::darkBlue));
    EXPECT_FALSE(w->CheckListBox1->paintWhite());
    EXPECT_FALSE(w->state()->Busy);
}

} // namespace tablewindowuitest
