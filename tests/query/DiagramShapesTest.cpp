// The diagram shapes and their list as tables: segment and end hits with their tolerances,
// Shift snapping, angles, rescaling, the relation path and its markers, the select-mode and
// line-mode mouse-downs; and the canvas's rules: filters, captions, line ends and zoom.

#include "query/core/DiagramShapes.h"
#include "query/core/SchemaLines.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace diagram;

namespace diagramshapestest {

namespace {

void place(TLinee& l, DPoint a, DPoint b)
{
    l.Start = a;
    l.End = b;
    l.Placed = true;
}

} // namespace

TEST(DiagramShapes, SegmentHitsWithinFourPixels)
{
    struct Case {
        DPoint a, b;
        int x, y;
        bool hit;
    };
    const Case cases[] = {
        { { 0, 0 }, { 100, 0 }, 50, 4, true }, // flat, at the tolerance
        { { 0, 0 }, { 100, 0 }, 50, 5, false }, // flat, one beyond
        { { 0, 0 }, { 100, 0 }, 50, -4, true },
        { { 0, 0 }, { 100, 0 }, 101, 0, false }, // past the end in x
        { { 0, 0 }, { 100, 0 }, 0, 0, true },
        { { 0, 0 }, { 0, 100 }, 4, 50, true }, // steep, at the tolerance
        { { 0, 0 }, { 0, 100 }, 5, 50, false }, { { 0, 0 }, { 0, 100 }, 0, 101, false },
        { { 0, 0 }, { 100, 100 }, 50, 54, true }, // diagonal counts as flat
        { { 0, 0 }, { 100, 100 }, 50, 55, false },
        { { 10.7, 10.2 }, { 10.9, 10.4 }, 10, 10, false }, // ends truncate to one point
    };
    for (const Case& c : cases)
        EXPECT_EQ(OnSegment(c.a, c.b, c.x, c.y), c.hit)
            << c.a.x << "," << c.a.y << "-" << c.b.x << "," << c.b.y << " at " << c.x << "," << c.y;
}

TEST(DiagramShapes, MouseDownGrabsEndsWithinTwoPixelsThenTheLine)
{
    struct Case {
        int x, y;
        bool hit;
        int state;
    };
    const Case cases[] = {
        { 12, 12, true, 1 },
        { 13, 10, true, 9 }, // three pixels from the start: the line, not its end
        { 7, 10, false, 0 }, // three pixels before the start
        { 98, 8, true, 2 },
        { 50, 14, true, 9 },
        { 50, 15, false, 0 },
    };
    TListObject list;
    for (const Case& c : cases) {
        TLinee l(&list);
        place(l, { 10, 10 }, { 100, 10 });
        EXPECT_EQ(l.MouseDown(Button::Left, ssLeft, c.x, c.y), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(l.DragState, c.state) << c.x << "," << c.y;
        EXPECT_EQ(l.Selected, c.hit);
        EXPECT_EQ(l.Dragging, c.hit);
    }
    // A line whose ends coincide is hit only at its end boxes.
    TLinee dot(&list);
    place(dot, { 5.5, 5.5 }, { 5.5, 5.5 });
    EXPECT_TRUE(dot.MouseDown(Button::Left, ssLeft, 7, 7));
    EXPECT_FALSE(dot.MouseDown(Button::Left, ssLeft, 8, 5));
}

TEST(DiagramShapes, ShiftSnapsAtFourteenPixelsToTheYAndAtFifteenToTheX)
{
    struct Case {
        int y;
        DPoint expected;
    };
    const Case cases[] = {
        { 114, { 300, 100 } }, // 14 below the other end: keeps its y
        { 115, { 0, 115 } }, // 15 below: keeps its x
        { 86, { 300, 100 } },
        { 85, { 0, 85 } },
    };
    TListObject list;
    for (const Case& c : cases) {
        TLinee l(&list);
        place(l, { 200, 200 }, { 0, 100 });
        ASSERT_TRUE(l.MouseDown(Button::Left, ssLeft, 200, 200));
        ASSERT_EQ(l.DragState, 1);
        l.MouseMove(ssLeft | ssShift, 300, c.y);
        EXPECT_EQ(l.Start, c.expected) << c.y;
        EXPECT_TRUE(l.BandShown);
        // Without Shift the point simply follows.
        l.MouseMove(ssLeft, 300, c.y);
        EXPECT_EQ(l.Start, (DPoint { 300, double(c.y) }));
    }
    // The end point snaps against the start point.
    TLinee l(&list);
    place(l, { 0, 100 }, { 200, 200 });
    ASSERT_TRUE(l.MouseDown(Button::Left, ssLeft, 200, 200));
    ASSERT_EQ(l.DragState, 2);
    l.MouseMove(ssLeft | ssShift, 300, 114);
    EXPECT_EQ(l.End, (DPoint { 300, 100 }));
}

TEST(DiagramShapes, AWholeLineMovesByTheMouseAndIdleShapesAnswerHover)
{
    TListObject list;
    TLinee l(&list);
    place(l, { 0, 0 }, { 100, 0 });
    ASSERT_TRUE(l.MouseDown(Button::Left, ssLeft, 50, 1));
    ASSERT_EQ(l.DragState, 9);
    l.MouseMove(ssLeft, 60, 11);
    EXPECT_EQ(l.Start, (DPoint { 10, 10 }));
    EXPECT_EQ(l.End, (DPoint { 110, 10 }));
    EXPECT_EQ(l.MouseUp(), 0);
    EXPECT_FALSE(l.Dragging);
    EXPECT_FALSE(l.BandShown);
    EXPECT_EQ(l.DragState, 0);
    // Hover: a selected shape answers false even on the line; an unselected one true.
    EXPECT_FALSE(l.HitTest({ 50, 10 }));
    l.Unselect();
    EXPECT_TRUE(l.HitTest({ 50, 10 }));
    EXPECT_FALSE(l.HitTest({ 50, 20 }));
    list.SelectMode = false;
    EXPECT_FALSE(l.HitTest({ 50, 10 }));
}

TEST(DiagramShapes, EndBoxesIncludeTheirNearEdgesOnly)
{
    struct Case {
        DPoint p;
        bool hit;
    };
    const Case cases[] = {
        { { 7, 7 }, true }, // x - 3, y - 3
        { { 7, 10 }, true }, { { 6, 10 }, false }, { { 15, 10 }, true }, // x + 5
        { { 16, 10 }, false }, // x + 6: the right edge is outside
        { { 10, 16 }, false }, // y + 6
        { { 10, 15.9 }, true }, // truncated to 15
    };
    TListObject list;
    TLinee l(&list);
    place(l, { 10, 10 }, { 200, 200 });
    for (const Case& c : cases) {
        DPoint end { -1, -1 };
        EXPECT_EQ(l.HitEnd(c.p, end), c.hit) << c.p.x << "," << c.p.y;
        EXPECT_EQ(end, c.hit ? (DPoint { 10, 10 }) : (DPoint { -1, -1 }));
    }
    DPoint end;
    EXPECT_TRUE(l.HitEnd({ 197, 205 }, end));
    EXPECT_EQ(end, (DPoint { 200, 200 }));
}

TEST(DiagramShapes, AnglesOfTheLine)
{
    TListObject list;
    TLinee flat(&list);
    place(flat, { 0, 0 }, { 10, 10 });
    EXPECT_DOUBLE_EQ(flat.GetAngle(), std::atan(1.0));
    // A vertical line: the tangent of the truncated half circle takes the quotient's place.
    TLinee vertical(&list);
    place(vertical, { 5, 0 }, { 5, 30 });
    EXPECT_DOUBLE_EQ(vertical.GetAngle(), std::atan(std::tan(1.57079632675)));
    EXPECT_LT(vertical.GetAngle(), M_PI / 2);
    EXPECT_GT(vertical.GetAngle(), 1.5707);
    // Positive degrees turn counter-clockwise on screen (up is negative y).
    TLinee turned(&list);
    place(turned, { 0, 0 }, { 10, 0 });
    turned.SetAngle(90);
    EXPECT_NEAR(turned.End.x, 0, 1e-6);
    EXPECT_NEAR(turned.End.y, -10, 1e-6);
}

TEST(DiagramShapes, RescaleBringsPointsBackThenAppliesTheNewZoom)
{
    struct Case {
        double zoom;
        int ox, oy;
        DPoint start;
    };
    const Case cases[] = {
        { 2.0, 0, 0, { 20, 40 } },
        { 0.0, 0, 0, { 1, 2 } }, // zoom 0 is taken as 0.1
        { 1.0, 5, -5, { 15, 15 } },
    };
    TListObject list;
    for (const Case& c : cases) {
        TLinee l(&list);
        place(l, { 10, 20 }, { 30, 40 });
        l.Rescale(c.zoom, c.ox, c.oy);
        EXPECT_NEAR(l.Start.x, c.start.x, 1e-9) << c.zoom;
        EXPECT_NEAR(l.Start.y, c.start.y, 1e-9) << c.zoom;
        // And back.
        l.Rescale(1.0, 0, 0);
        EXPECT_NEAR(l.Start.x, 10, 1e-9);
        EXPECT_NEAR(l.Start.y, 20, 1e-9);
    }
}

TEST(DiagramShapes, RelationPathsRunFromTheLeftEndAndMarkTheEndPoint)
{
    struct Case {
        DPoint start, end;
        bool one, many;
        std::vector<IPoint> path;
        std::vector<IPoint> tips; // the marker tips, in order (two strokes each)
        std::vector<IPoint> outer; // the arms' outer points, two per tip
    };
    const Case cases[] = {
        // Start on the left: markers at the right end, arms to the left.
        { { 100, 50 }, { 300, 80 }, true, false,
            { { 100, 50 }, { 115, 50 }, { 285, 80 }, { 300, 80 } }, { { 300, 80 } },
            { { 295, 76 }, { 295, 83 } } },
        { { 100, 50 }, { 300, 80 }, false, true,
            { { 100, 50 }, { 115, 50 }, { 285, 80 }, { 300, 80 } }, { { 300, 80 }, { 292, 80 } },
            { { 295, 76 }, { 295, 83 }, { 287, 76 }, { 287, 83 } } },
        // Equal x: the end point is the left end, its markers point right.
        { { 200, 50 }, { 200, 90 }, false, true,
            { { 200, 90 }, { 215, 90 }, { 185, 50 }, { 200, 50 } }, { { 200, 90 }, { 208, 90 } },
            { { 204, 86 }, { 204, 93 }, { 212, 86 }, { 212, 93 } } },
        { { 300, 10 }, { 100, 20 }, false, false,
            { { 100, 20 }, { 115, 20 }, { 285, 10 }, { 300, 10 } }, {}, {} },
    };
    TListObject list;
    for (const Case& c : cases) {
        TRelation& r = list.AddRelation(
            trunc(c.start), trunc(c.end), plat::clRed, QStringLiteral("k"), {}, PenStyle::Solid);
        r.EndOne = c.one;
        r.EndMany = c.many;
        const std::vector<Stroke> f = r.Figure(true);
        ASSERT_EQ(f.size(), 1 + 2 * c.tips.size());
        EXPECT_EQ(f[0].points, c.path);
        EXPECT_EQ(f[0].color, plat::clRed);
        for (size_t i = 0; i < c.tips.size(); ++i) {
            for (size_t arm = 0; arm < 2; ++arm) {
                const Stroke& s = f[1 + 2 * i + arm];
                EXPECT_EQ(s.width, 2);
                ASSERT_EQ(s.points.size(), 2u);
                EXPECT_EQ(s.points[1], c.tips[i]);
                // Six pixels at 40 degrees from the tip, truncated.
                EXPECT_EQ(s.points[0], c.outer[2 * i + arm]);
            }
        }
    }
}

TEST(DiagramShapes, ARelationIsHitOnItsThreeSegmentsAndNeverDragged)
{
    TListObject list;
    TRelation& r = list.AddRelation(
        { 100, 50 }, { 300, 150 }, plat::clBlack, QStringLiteral("k"), {}, PenStyle::Solid);
    struct Case {
        int x, y;
        bool hit;
    };
    const Case cases[] = {
        { 108, 53, true }, // the first stub
        { 200, 100, true }, // the middle segment
        { 292, 146, true }, // the last stub
        { 200, 60, false },
        { 108, 60, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.MouseDown(Button::Left, ssLeft, c.x, c.y), c.hit) << c.x << "," << c.y;
    EXPECT_FALSE(r.MouseMove(ssLeft, 200, 100));
    // A self-join loops out of the window's right side.
    TRelation& loop = list.AddRelation(
        { 200, 40 }, { 200, 80 }, plat::clBlack, QStringLiteral("s"), {}, PenStyle::Solid);
    loop.Loop = true;
    EXPECT_EQ(loop.Figure(false)[0].points,
        (std::vector<IPoint> { { 200, 40 }, { 215, 40 }, { 215, 80 }, { 200, 80 } }));
    EXPECT_TRUE(loop.MouseDown(Button::Left, ssLeft, 216, 60));
}

TEST(DiagramShapes, TheListHitsInOrderAndMovesTheHitShapeFirst)
{
    TListObject list;
    QStringList clicks;
    list.OnShapeClick
        = [&](const QString& name, const QString& old) { clicks << name + QLatin1Char('<') + old; };
    // An empty list: no hit, no event.
    EXPECT_FALSE(list.MouseDown(Button::Left, ssLeft, 10, 10));
    EXPECT_TRUE(clicks.isEmpty());
    list.AddRelation({ 0, 0 }, { 200, 0 }, plat::clBlack, QStringLiteral("a"), QStringLiteral("b"),
        PenStyle::Solid);
    list.AddRelation({ 0, 2 }, { 200, 2 }, plat::clBlack, QStringLiteral("b"), QStringLiteral("b"),
        PenStyle::Solid);
    EXPECT_FALSE(list.At(0)->Selected);
    EXPECT_TRUE(list.At(1)->Selected); // the focused name
    EXPECT_EQ(list.Current, list.At(1));
    // Both lie under (100, 1): the first place wins.
    EXPECT_TRUE(list.MouseDown(Button::Left, ssLeft, 100, 1));
    EXPECT_EQ(list.Current->Name, QStringLiteral("a"));
    EXPECT_FALSE(list.Find(QStringLiteral("b"))->Selected);
    // Off both: the current shape is cleared, no event.
    EXPECT_FALSE(list.MouseDown(Button::Left, ssLeft, 100, 40));
    EXPECT_EQ(list.Current, nullptr);
    // A click on b alone moves it to the first place: a second click at the shared point
    // hits b again.
    EXPECT_TRUE(list.MouseDown(Button::Left, ssLeft, 100, 6));
    EXPECT_EQ(list.At(0)->Name, QStringLiteral("b"));
    EXPECT_EQ(list.CurrentIndex, 0);
    EXPECT_TRUE(list.MouseDown(Button::Left, ssLeft, 100, 1));
    EXPECT_EQ(list.Current->Name, QStringLiteral("b"));
    EXPECT_EQ(clicks,
        (QStringList { QStringLiteral("a<b"), QStringLiteral("b<"), QStringLiteral("b<b") }));
    list.SelectShape(QStringLiteral("a"));
    EXPECT_TRUE(list.Find(QStringLiteral("a"))->Selected);
    list.UnselectShape(QStringLiteral("a"));
    EXPECT_FALSE(list.Find(QStringLiteral("a"))->Selected);
    list.DeleteAll();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Current, nullptr);
}

TEST(DiagramShapes, LineModeStartsALineThatFollowsThePointer)
{
    TListObject list;
    list.SetMode(false, 1);
    EXPECT_FALSE(list.MouseDown(Button::Left, ssLeft, 40, 30));
    ASSERT_EQ(list.Count(), 1);
    TForma* l = list.Current;
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->DragState, 1); // the probe one pixel below grabbed the start
    EXPECT_TRUE(l->Selected);
    EXPECT_TRUE(l->Band().empty());
    list.MoveCurrentStart(120, 90, false);
    const std::vector<Stroke> band = l->Band();
    ASSERT_EQ(band.size(), 1u);
    EXPECT_EQ(band[0].points, (std::vector<IPoint> { { 120, 90 }, { 40, 30 } }));
    EXPECT_EQ(band[0].style, PenStyle::Dot);
    list.MoveCurrentStart(130, 95, true);
    EXPECT_TRUE(l->Band().empty());
    // Line mode 0: a mouse-down outside select mode adds nothing.
    list.SetMode(false, 0);
    EXPECT_FALSE(list.MouseDown(Button::Left, ssLeft, 1, 1));
    EXPECT_EQ(list.Count(), 1);
}

// ---- The canvas's rules ----

TEST(SchemaLines, WhichKindsAFilterDraws)
{
    using namespace schemalines;
    struct Case {
        TTypeRuleQuery kind;
        int filter;
        bool relInQuery;
        bool drawn;
        bool dotted;
    };
    const Case cases[] = {
        { trqLeftJoin, fAll, false, true, false },
        { trqRightJoin, fQuery, false, true, false },
        { trqUnion, fQuery, false, true, false },
        { trqInnerJoin, fRelations, true, false, false },
        { trqInnerJoin, fIntegrity, true, false, false },
        { trqForeignKey, fAll, false, true, false },
        { trqForeignKeyUpdate, fIntegrity, false, true, false },
        { trqForeignKeyDelete, fQuery, true, false, false },
        { trqRelation1To1, fAll, false, true, false },
        { trqRelation1To1, fRelations, true, true, false }, // always solid there
        { trqRelation1To1, fQuery, false, false, false },
        { trqRelation1To1, fQuery, true, true, true },
        { trqRelation1ToMany, fIntegrity, true, true, true },
        { trqRelation1ToMany, fIntegrity, false, false, false },
        { trqWhere, fAll, true, false, false },
        { trqCast, fAll, true, false, false },
        { trqAlias, fQuery, true, false, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Drawn(c.kind, c.filter, c.relInQuery), c.drawn)
            << int(c.kind) << " filter " << c.filter;
        if (c.drawn) {
            EXPECT_EQ(Dotted(c.kind, c.filter, c.relInQuery), c.dotted) << int(c.kind);
        }
    }
}

TEST(SchemaLines, CaptionsPerKind)
{
    struct Case {
        TTypeRuleQuery kind;
        const char* caption;
    };
    const Case cases[] = {
        { trqLeftJoin, "[LEFTJOIN]: CUST ON ORD.CID = CUST.ID" },
        { trqInnerJoin, "[INNERJOIN]: CUST ON ORD.CID = CUST.ID" },
        { trqFullOuterJoin, "[FULLJOINOUTER]: CUST ON ORD.CID = CUST.ID" },
        { trqRightJoin, "[RIGHTJOIN]:CUST ON ORD.CID = CUST.ID" },
        { trqForeignKey, "FK_ORD:ON DELETE CASCADE" },
        { trqForeignKeyUpdate, "FK_ORD:ON DELETE CASCADE" },
        { trqRelation1To1, "[1>1]:ORD.CID - CUST.ID" },
        { trqRelation1ToMany, "[1>many]:ORD.CID - CUST.ID" },
        { trqUnion, "[UNION]:ORD >> CUST" },
        { trqWhere, "" },
        { trqIn, "" },
    };
    for (const Case& c : cases) {
        tRuleQuery r(c.kind, QStringLiteral("ORD"), QStringLiteral("CID"), {}, {}, {});
        r.Table2 = QStringLiteral("CUST");
        r.Field2 = QStringLiteral("ID");
        r.Fn = QStringLiteral("ON DELETE CASCADE");
        EXPECT_EQ(schemalines::Caption(QStringLiteral("FK_ORD"), r).toStdString(), c.caption);
    }
}

TEST(SchemaLines, LineEndsFromFieldRows)
{
    struct Row {
        int row, top, height, client, y;
    };
    const Row rows[] = {
        { 0, 0, 13, 100, 6 }, { 3, 0, 13, 100, 45 }, { 3, 2, 13, 100, 19 },
        { 1, 2, 13, 100, 0 }, // scrolled above the list: its top edge
        { 10, 0, 13, 100, 0 }, // below the list's client area
        { 7, 0, 13, 97, 97 }, // exactly at the bottom still shows
    };
    for (const Row& r : rows)
        EXPECT_EQ(schemalines::RowY(r.row, r.top, r.height, r.client), r.y) << r.row;
    struct Ends {
        int startLeft, startWidth, endLeft, endWidth, x1, x2;
    };
    const Ends ends[] = {
        { 0, 185, 300, 150, 185, -8 }, { 300, 185, 0, 150, -8, 150 },
        { 50, 185, 50, 150, -8, 150 }, // equal lefts: as the end were on the left
    };
    for (const Ends& e : ends) {
        const auto x = schemalines::LineEndsX(e.startLeft, e.startWidth, e.endLeft, e.endWidth);
        EXPECT_EQ(x.start, e.x1);
        EXPECT_EQ(x.end, e.x2);
    }
}

TEST(SchemaLines, ZoomStepsAndThePictureSize)
{
    using schemalines::MulDiv;
    using schemalines::Scaled;
    EXPECT_EQ(MulDiv(185, 120, 100), 222);
    EXPECT_EQ(MulDiv(222, 100, 120), 185);
    EXPECT_EQ(MulDiv(5, 1, 2), 3); // half away from zero
    EXPECT_EQ(MulDiv(-5, 1, 2), -3);
    struct Case {
        int value, steps, scaled;
    };
    const Case cases[] = {
        { 100, 0, 100 },
        { 100, 1, 120 },
        { 100, 2, 144 },
        { 100, -1, 83 },
        { 11, 1, 13 },
        { 11, -1, 9 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Scaled(c.value, c.steps), c.scaled) << c.value << " " << c.steps;
    const auto s = schemalines::PictureSize(900, 200, 700, 400);
    EXPECT_EQ(s.width, 1000);
    EXPECT_EQ(s.height, 500);
}

} // namespace diagramshapestest
