// The schema canvas driven offscreen over a model with real table windows: which lines each
// filter draws, line ends on their field rows through moves and scrolls, a click on a join
// line selecting its rule and highlighting its windows, Delete removing it, a self-join's
// loop, the zoom steps, the line that follows a field drag, and the picture of the diagram.

#include "endpoints/core/TImporter.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/sys/Folders.h"
#include "platform/widgets/ListDrag.h"
#include "query/core/DiagramShapes.h"
#include "query/core/RuleLineList.h"
#include "query/core/TCheckListBoxFields.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "query/ui/FieldCheckListView.h"
#include "query/ui/TScrollBoxSQL.h"
#include "query/ui/TTableFieldsDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

namespace schemacanvasuitest {

namespace {

using diagram::TRelation;

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// The rule list: remembers the line the canvas selects.
class Lines : public RuleLineList {
public:
    void UpdateRules(TQueryManagerQV&) override { }
    void Clear() override { }
    int ItemIndex() const override { return selected; }
    void SetItemIndex(int index) override { selected = index; }
    int selected = -1;
};

class Canvas : public ::testing::Test {
protected:
    Canvas()
    {
        imp.PathDatabase = dir.path();
        m.Importer = &imp;
        m.RootManager = &m;
        box.resize(900, 500);
        box.setManager(&m);
        box.show();
    }
    TTableFieldsDlg* add(const char* table, const char* geometry, int fields = 3)
    {
        const QString file = dir.filePath(q(table) + q(".bin"));
        if (!QFileInfo::exists(file)) {
            plat::MemTable t;
            t.FieldDefs().Add(q("ID"), plat::FieldType::ftInteger, 0, true);
            t.FieldDefs().Add(q("CODE"), plat::FieldType::ftString, 10);
            t.FieldDefs().Add(q("TOTAL"), plat::FieldType::ftFloat);
            for (int i = 3; i < fields; ++i)
                t.FieldDefs().Add(q("F%1").arg(i), plat::FieldType::ftInteger);
            t.CreateDataSet();
            t.SaveToFile(file, plat::MemTable::StorageFormat::sfBinary);
        }
        m.AddTable(q("MEM"), q("BIN"), q(table) + q(".bin"), 0, false, {}, q(geometry), false);
        return box.windows().last();
    }
    // A two-ended rule under its key.
    void rule(const char* key, TTypeRuleQuery kind, const char* t1, const char* f1, const char* t2,
        const char* f2, plat::TColor color = plat::clBlue)
    {
        tRuleQuery r(kind, q(t1), q(f1), {}, {}, {});
        r.Table2 = q(t2);
        r.Field2 = q(f2);
        r.Color = color;
        m.Rules.Replace(q(key), r);
    }
    QStringList drawn() const
    {
        QStringList names;
        for (int i = 0; i < box.shapes().Count(); ++i)
            names << box.shapes().At(i)->Name;
        names.sort();
        return names;
    }
    const TRelation* line(const char* key) const
    {
        return dynamic_cast<const TRelation*>(box.shapes().Find(q(key)));
    }
    // A point on the middle segment of the line.
    QPoint middle(const char* key) const
    {
        const diagram::IPoint at = line(key)->CaptionAt();
        return { at.x, at.y };
    }
    // The middle of the field's row, in the area's coordinates.
    QPoint rowCentre(TTableFieldsDlg* w, int row) const
    {
        FieldCheckListView* v = w->CheckListBox1;
        return v->viewport()->mapTo(
            box.widget(), v->visualRect(v->model()->index(row, 0)).center());
    }

    QTemporaryDir dir;
    TImporter imp;
    TQueryManagerQV m;
    TScrollBoxSQL box;
};

} // namespace

TEST_F(Canvas, EachFilterDrawsItsKindsOfLines)
{
    add("ORDERS", "0;0;185;120");
    add("CUSTOMERS", "400;0;185;120");
    rule("J", trqLeftJoin, "ORDERS", "ID", "CUSTOMERS", "ID");
    rule("R", trqRelation1To1, "ORDERS", "CODE", "CUSTOMERS", "CODE", plat::clGreen);
    rule("FK", trqForeignKey, "ORDERS", "TOTAL", "CUSTOMERS", "TOTAL", plat::clRed);
    m.Rules.Replace(q("W"), tRuleQuery(trqWhere, q("ORDERS"), q("ID"), q("ID > 1"), {}, {}));
    // A union as the nested editor writes it names no second table: no line.
    m.Rules.Replace(q("U"), tRuleQuery(trqUnion, q("ORDERS"), q("ID"), q("SELECT 1"), {}, {}));
    struct Case {
        int filter;
        bool relInQuery;
        QStringList lines;
        bool dotted;
    };
    const Case cases[] = {
        { 0, false, { q("FK"), q("J"), q("R") }, false },
        { 1, true, { q("R") }, false },
        { 2, false, { q("J") }, false },
        { 2, true, { q("J"), q("R") }, true },
        { 3, false, { q("FK") }, false },
        { 3, true, { q("FK"), q("R") }, true },
    };
    for (const Case& c : cases) {
        box.SetFiltro(c.filter, c.relInQuery);
        EXPECT_EQ(drawn(), c.lines) << c.filter << " " << c.relInQuery;
        if (const TRelation* r = line("R")) {
            EXPECT_EQ(r->Style == diagram::PenStyle::Dot, c.dotted) << c.filter;
            EXPECT_TRUE(r->EndOne);
            EXPECT_FALSE(r->EndMany);
            EXPECT_EQ(r->PenColor, plat::clGreen);
        }
    }
    // Filter 1 switches the flag off for good.
    box.SetFiltro(1, true);
    EXPECT_FALSE(box.relationInQuery());
    box.SetFiltro(0, false);
    EXPECT_EQ(line("J")->Caption, q("[LEFTJOIN]: CUSTOMERS ON ORDERS.ID = CUSTOMERS.ID"));
    EXPECT_EQ(line("R")->Caption, q("[1>1]:ORDERS.CODE - CUSTOMERS.CODE"));
}

TEST_F(Canvas, LineEndsSitOnTheirRowsAndFollowMovesAndScrolls)
{
    TTableFieldsDlg* a = add("ORDERS", "0;0;185;120");
    TTableFieldsDlg* b = add("CUSTOMERS", "400;20;185;120");
    rule("J", trqInnerJoin, "ORDERS", "TOTAL", "CUSTOMERS", "\"CODE\"");
    box.CreateRules();
    ASSERT_NE(line("J"), nullptr);
    // The quoted field is found in the list that names it plainly.
    const TRelation* r = line("J");
    EXPECT_EQ(int(r->Start.y), rowCentre(a, 2).y());
    EXPECT_EQ(int(r->End.y), rowCentre(b, 1).y());
    // From the left window's right edge to just before the right window's left edge.
    const int listX = a->CheckListBox1->viewport()->mapTo(a, QPoint(0, 0)).x();
    EXPECT_EQ(int(r->Start.x), a->width() + listX);
    EXPECT_EQ(int(r->End.x), b->x() + listX - 8);
    // The user moves the right window: the line follows and the schema is edited.
    m.EditSchema(false);
    b->state()->ActiveWin = true;
    b->move(300, 100);
    EXPECT_EQ(int(line("J")->End.y), rowCentre(b, 1).y());
    EXPECT_EQ(int(line("J")->End.x), 300 + listX - 8);
    EXPECT_TRUE(m.IsEditSchema());
    // Scrolling the canvas moves nothing the diagram keeps.
    m.EditSchema(false);
    box.resize(300, 200);
    QApplication::processEvents();
    const diagram::DPoint before = line("J")->End;
    box.horizontalScrollBar()->setValue(120);
    QApplication::processEvents();
    EXPECT_EQ(b->state()->Left, 300);
    EXPECT_EQ(line("J")->End, before);
    EXPECT_FALSE(m.IsEditSchema());
}

TEST_F(Canvas, ARowScrolledOutOfViewEndsAtTheListsTopEdge)
{
    TTableFieldsDlg* a = add("ORDERS", "0;0;185;90", 30);
    add("CUSTOMERS", "400;0;185;120");
    rule("J", trqLeftJoin, "ORDERS", "F20", "CUSTOMERS", "ID");
    box.CreateRules();
    FieldCheckListView* v = a->CheckListBox1;
    const int top = v->viewport()->mapTo(box.widget(), QPoint(0, 0)).y();
    // Row 20 lies below the list's client area.
    EXPECT_EQ(int(line("J")->Start.y), top);
    v->scrollTo(v->model()->index(20, 0));
    QApplication::processEvents();
    EXPECT_EQ(int(line("J")->Start.y), rowCentre(a, 20).y());
}

TEST_F(Canvas, AClickOnAJoinLineSelectsItsRuleAndDeleteRemovesIt)
{
    add("ORDERS", "0;0;185;120");
    add("CUSTOMERS", "400;0;185;120");
    add("RATES", "0;200;185;120");
    Lines list;
    m.SetListRuleSQL(&list);
    rule("A_FIRST", trqRelation1ToMany, "ORDERS", "ID", "RATES", "ID", plat::clRed);
    rule("B_JOIN", trqRightJoin, "ORDERS", "CODE", "CUSTOMERS", "CODE");
    box.CreateRules();
    // After a rebuild without a focus, the first line drawn is the selected one.
    EXPECT_EQ(box.focusedRule(), q("A_FIRST"));
    EXPECT_TRUE(line("A_FIRST")->Selected);
    // Hovering the line tells its whole caption.
    QHelpEvent help(QEvent::ToolTip, middle("B_JOIN"), box.widget()->mapToGlobal(middle("B_JOIN")));
    QApplication::sendEvent(box.widget(), &help);
    EXPECT_EQ(QToolTip::text(), q("[RIGHTJOIN]:CUSTOMERS ON ORDERS.CODE = CUSTOMERS.CODE"));
    QTest::mouseClick(box.widget(), Qt::LeftButton, {}, middle("B_JOIN"));
    EXPECT_EQ(box.focusedRule(), q("B_JOIN"));
    EXPECT_TRUE(line("B_JOIN")->Selected);
    EXPECT_FALSE(line("A_FIRST")->Selected);
    EXPECT_EQ(list.selected, 1); // the rule's place in the map, found by its key
    const auto highlighted = [&] {
        QStringList names;
        for (const auto& w : m.GetFormTable())
            if (w->Highlighted)
                names << w->TableName;
        return names;
    };
    EXPECT_EQ(highlighted(), (QStringList { q("ORDERS"), q("CUSTOMERS") }));
    // A click on nothing keeps the selection.
    QTest::mouseClick(box.widget(), Qt::LeftButton, {}, QPoint(800, 450));
    EXPECT_TRUE(line("B_JOIN")->Selected);
    EXPECT_EQ(box.focusedRule(), q("B_JOIN"));
    // Delete removes the selected rule and its line; the other stays.
    QTest::keyClick(box.widget(), Qt::Key_Delete);
    EXPECT_FALSE(m.Rules.Contains(q("B_JOIN")));
    EXPECT_TRUE(m.Rules.Contains(q("A_FIRST")));
    EXPECT_EQ(drawn(), QStringList { q("A_FIRST") });
}

TEST_F(Canvas, DeleteWithoutARuleListRemovesTheClickedRule)
{
    add("ORDERS", "0;0;185;120");
    add("CUSTOMERS", "400;0;185;120");
    rule("J1", trqLeftJoin, "ORDERS", "ID", "CUSTOMERS", "ID");
    rule("J2", trqFullOuterJoin, "ORDERS", "TOTAL", "CUSTOMERS", "TOTAL");
    box.CreateRules();
    QTest::mouseClick(box.widget(), Qt::LeftButton, {}, middle("J2"));
    QTest::keyClick(box.widget(), Qt::Key_Delete);
    EXPECT_EQ(drawn(), QStringList { q("J1") });
    // The deleted rule was the focus: another Delete deletes nothing more.
    QTest::keyClick(box.widget(), Qt::Key_Delete);
    EXPECT_EQ(drawn(), QStringList { q("J1") });
}

TEST_F(Canvas, ASelfJoinLoopsOnItsWindow)
{
    TTableFieldsDlg* a = add("ORDERS", "0;0;185;120");
    rule("S", trqInnerJoin, "ORDERS", "ID", "ORDERS", "TOTAL");
    box.CreateRules();
    const TRelation* r = line("S");
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->Loop);
    EXPECT_EQ(r->Start.x, r->End.x);
    EXPECT_GT(r->Start.x, a->x() + a->width() - 1);
    EXPECT_EQ(int(r->Start.y), rowCentre(a, 0).y());
    EXPECT_EQ(int(r->End.y), rowCentre(a, 2).y());
}

TEST_F(Canvas, ZoomingInTwiceAndOutOnceLeavesOneStep)
{
    TTableFieldsDlg* a = add("ORDERS", "100;50;185;120");
    box.Zoom(true);
    box.Zoom(true);
    EXPECT_EQ(a->state()->Width, 266); // 185 -> 222 -> 266
    EXPECT_EQ(a->width(), 266);
    box.Zoom(false);
    EXPECT_EQ(box.zoom(), 1);
    EXPECT_EQ(m.ScaleFactor, 1);
    EXPECT_EQ(a->state()->Width, 222);
    EXPECT_EQ(a->state()->Left, 120);
    EXPECT_EQ(a->CheckListBox1->font().pixelSize(), 13);
    // A window added now is scaled once.
    TTableFieldsDlg* b = add("CUSTOMERS", "");
    EXPECT_EQ(b->state()->Width, 222);
    EXPECT_EQ(b->CheckListBox1->font().pixelSize(), 13);
    // The line ends sit on their rows of the zoomed windows.
    b->state()->Left = 500;
    b->state()->Changed();
    rule("J", trqLeftJoin, "ORDERS", "TOTAL", "CUSTOMERS", "CODE");
    box.Zoom(true);
    EXPECT_EQ(int(line("J")->Start.y), rowCentre(a, 2).y());
    EXPECT_EQ(int(line("J")->End.y), rowCentre(b, 1).y());
    box.Zoom(false);
    // A canvas linked to a saved model takes its step count without scaling anything.
    TScrollBoxSQL other;
    m.ScaleFactor = 3;
    other.setManager(&m);
    EXPECT_EQ(other.zoom(), 3);
    EXPECT_EQ(a->state()->Width, 222);
    box.setManager(&m);
}

TEST_F(Canvas, ALineFollowsAFieldDragAndIsGoneAfterTheDrop)
{
    TTableFieldsDlg* a = add("ORDERS", "0;0;185;120");
    TTableFieldsDlg* b = add("CUSTOMERS", "400;0;185;120");
    a->CheckListBox1->setCurrentIndex(a->fields()->index(1));
    emit a->CheckListBox1->dragStarted();
    ASSERT_NE(box.dragLine(), nullptr);
    QWidget* overlay = box.widget()->findChild<QWidget*>(q("DragLine"));
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    std::unique_ptr<QMimeData> mime(listdrag::make(listdrag::Role::TableField, a->fields()));
    // Over the empty area.
    const QPoint empty(300, 250);
    QDragEnterEvent enter(empty, Qt::LinkAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(box.widget(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    std::vector<diagram::Stroke> band = box.dragLine()->Current->Band();
    ASSERT_EQ(band.size(), 1u);
    const QPoint origin = rowCentre(a, 1);
    EXPECT_EQ(band[0].points,
        (std::vector<diagram::IPoint> { { 300, 250 }, { origin.x(), origin.y() } }));
    // Over the other window's field list.
    FieldCheckListView* target = b->CheckListBox1;
    const QPoint at = target->visualRect(target->model()->index(0, 0)).center();
    QDragMoveEvent move(at, Qt::LinkAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target->viewport(), &move);
    const QPoint there = target->viewport()->mapTo(box.widget(), at);
    band = box.dragLine()->Current->Band();
    ASSERT_EQ(band.size(), 1u);
    EXPECT_EQ(band[0].points[0], (diagram::IPoint { there.x(), there.y() }));
    // The overlay shows it, and the handle at the pointer, over the windows.
    QImage shot(box.widget()->size(), QImage::Format_RGB32);
    box.widget()->render(&shot);
    bool inked = false;
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            inked = inked || shot.pixelColor(there + QPoint(dx, dy)) == QColor(Qt::black);
    EXPECT_TRUE(inked);
    QDropEvent drop(QPointF(at), Qt::LinkAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target->viewport(), &drop);
    emit a->CheckListBox1->dragFinished();
    EXPECT_EQ(box.dragLine(), nullptr);
    EXPECT_FALSE(overlay->isVisible());
    // A drag run through the list itself ends with no line left (the offscreen drag ends at
    // once).
    a->CheckListBox1->setCurrentIndex(a->fields()->index(0));
    struct Open : FieldCheckListView {
        using FieldCheckListView::startDrag;
    };
    static_cast<Open*>(a->CheckListBox1)->startDrag(Qt::LinkAction);
    EXPECT_EQ(box.dragLine(), nullptr);
}

TEST_F(Canvas, ThePictureIsWrittenUnderANameOfItsOwnInThePrivateFolder)
{
    QStringList opened;
    auto kept = TScrollBoxSQL::pictureOpener();
    TScrollBoxSQL::pictureOpener() = [&](const QString& file) {
        opened << file;
        return true;
    };
    // Without windows nothing is written.
    EXPECT_TRUE(box.PrintJPEG(true).isEmpty());
    add("ORDERS", "0;0;185;120");
    add("CUSTOMERS", "400;0;185;120");
    rule("J", trqLeftJoin, "ORDERS", "ID", "CUSTOMERS", "ID", plat::clRed);
    box.CreateRules();
    const QString first = box.PrintJPEG(true);
    const QString second = box.PrintJPEG(true);
    TScrollBoxSQL::pictureOpener() = kept;
    EXPECT_EQ(opened, (QStringList { first, second }));
    EXPECT_NE(first, second);
    EXPECT_EQ(
        QFileInfo(first).absolutePath(), QFileInfo(plat::Folders::tempDir()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(q("schema-")));
    EXPECT_TRUE(first.endsWith(q(".jpg")));
    QImageReader reader(first);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage img = reader.read();
    ASSERT_FALSE(img.isNull());
    // The used area (or the visible part) and 100 pixels more each way.
    const QSize area = box.widget()->size().expandedTo(box.viewport()->size());
    EXPECT_EQ(img.size(), area + QSize(100, 100));
    // White outside the windows; the red line between them.
    EXPECT_GT(img.pixelColor(img.width() - 5, img.height() - 5).lightness(), 240);
    const QPoint mid = middle("J");
    bool red = false;
    for (int dy = -2; dy <= 2; ++dy) {
        const QColor c = img.pixelColor(mid + QPoint(0, dy));
        red = red || (c.red() > c.green() + 60 && c.red() > c.blue() + 60);
    }
    EXPECT_TRUE(red);
    // A picture that cannot be written says so.
    EXPECT_THROW(box.SavePicture(dir.filePath(q("missing/schema.jpg")), true), plat::FileError);
}

} // namespace schemacanvasuitest
