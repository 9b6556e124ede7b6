/*
 * Models the lines and relations of a diagram canvas and hands them out as strokes instead of
 * painting them. TListObject owns the shapes and offers a mouse press to them one by one; the
 * shape that is hit becomes the current one. A press sets the shape's drag state, moves read it
 * and a release clears it. Shapes report changes through their owner's OnChange. Positions are
 * kept as doubles and cut to whole pixels for strokes and segment tests.
 */
#include "query/core/DiagramShapes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace diagram {

namespace {

// The marker arms make 40 degrees with the horizontal; the angles as the drawing computes
// them from its own circle constant.
const double kArmAngleRight = -0.2222222222222222 * kPi; // arms of a left end
const double kArmAngleLeft = -0.7777777777777778 * kPi; // arms of a right end

bool near(DPoint p, int x, int y)
{
    // The area is a square around the point with its edges included, not a circle.
    return std::abs(x - p.x) <= kEndTolerance && std::abs(y - p.y) <= kEndTolerance;
}

// One chevron with its tip at tip, its arms pointing left (a right end) or right.
void chevron(std::vector<Stroke>& out, DPoint tip, bool armsLeft, const Stroke& pen)
{
    // The left angle is -140 degrees, with a cosine of about -0.77, so the arm ends lie left of
    // the tip. The right angle is -40 degrees, with a cosine of about 0.77, which puts them on the
    // right.
    const double a = armsLeft ? kArmAngleLeft : kArmAngleRight;
    // The tip is cut to whole pixels before the arms are worked out, so both arms start from the
    // same pixel and stay symmetrical about it.
    const DPoint t { double(int(tip.x)), double(int(tip.y)) };
    const DPoint outer1 { t.x + kArm * std::cos(a), t.y + kArm * std::sin(a) };
    const DPoint outer2 { t.x + kArm * std::cos(a), t.y - kArm * std::sin(a) };
    for (DPoint o : { outer1, outer2 }) {
        Stroke s = pen;
        // The width is fixed whatever the line's own width; colour and style come from the pen.
        s.width = 2;
        s.points = { trunc(o), trunc(t) };
        out.push_back(std::move(s));
    }
}

// The one or many marker at an end; the second chevron of many sits along the stub.
void marker(
    std::vector<Stroke>& out, DPoint e, bool armsLeft, bool one, bool many, const Stroke& pen)
{
    // Many includes the chevron of one, so setting both flags draws the same as many alone.
    if (one || many)
        chevron(out, e, armsLeft, pen);
    if (many)
        chevron(
            out, { armsLeft ? e.x - kSecondChevron : e.x + kSecondChevron, e.y }, armsLeft, pen);
}

} // namespace

bool OnSegment(DPoint a, DPoint b, int x, int y, int tolerance)
{
    const IPoint ia = trunc(a);
    const IPoint ib = trunc(b);
    const int dx = ib.x - ia.x;
    const int dy = ib.y - ia.y;
    // A segment without length has no slope. Callers catch that case through the end points, which
    // they test first.
    if (dx == 0 && dy == 0)
        return false;
    // Solves for the coordinate of the shorter axis, so the divisor is not zero and the slope
    // stays within -1 and 1. From (0,0) to (10,5) at x = 4 the slope 0.5 gives 2, and y may differ
    // from that by the tolerance. At x = 5 the 2.5 is rounded up to 3.
    if (std::abs(dx) >= std::abs(dy)) {
        const double slope = double(dy) / dx;
        const double intercept = a.y - a.x * slope;
        // There is no tolerance along the longer axis: a point one pixel past the end is a miss.
        if (x < std::min(ia.x, ib.x) || x > std::max(ia.x, ib.x))
            return false;
        return std::abs(std::ceil(slope * x + intercept) - y) <= tolerance;
    }
    const double slope = double(dx) / dy;
    const double intercept = a.x - a.y * slope;
    if (y < std::min(ia.y, ib.y) || y > std::max(ia.y, ib.y))
        return false;
    return std::abs(std::ceil(slope * y + intercept) - x) <= tolerance;
}

Stroke Handle(IPoint p)
{
    Stroke s;
    // Five points, the first repeated at the end, close a square that reaches 2 pixels to each
    // side of the point.
    s.points = { { p.x - 2, p.y - 2 }, { p.x - 2, p.y + 2 }, { p.x + 2, p.y + 2 },
        { p.x + 2, p.y - 2 }, { p.x - 2, p.y - 2 } };
    return s;
}

// ---- TForma ----

TForma::TForma(TListObject* owner)
    : Owner(owner)
{
}

void TForma::changed() const
{
    // A shape may exist without a list; its changes then go unreported.
    if (Owner)
        Owner->NotifyChange();
}

Stroke TForma::Pen() const
{
    Stroke s;
    s.color = PenColor;
    s.width = PenWidth;
    s.style = Style;
    return s;
}

// The base shape ignores moves, presses and angles and has an empty path. TLinee supplies the
// behaviour, so a new kind of shape has to define only what it supports.
void TForma::MoveStartTo(double, double, bool) { }

void TForma::Unselect()
{
    Selected = false;
    changed();
}

bool TForma::MouseDown(Button, ShiftState, int, int)
{
    return false;
}

bool TForma::MouseMove(ShiftState, int, int)
{
    return false;
}

int TForma::MouseUp()
{
    // Set on each release, dragged or not. From then on a press that misses the line no longer
    // selects it.
    Placed = true;
    DragState = 0;
    if (Dragging) {
        Dragging = false;
        BandShown = false;
        changed();
    }
    return 0;
}

void TForma::SetAngle(double) { }

bool TForma::HitEnd(DPoint point, DPoint& end) const
{
    const IPoint p = trunc(point);
    const auto inBox = [p](DPoint c) {
        // The box is lopsided: for an end at (10,10) it takes 7 to 15 on both axes, because the
        // lower bound is included and the upper one is not. When the boxes of both ends overlap,
        // Start wins; on a miss the out parameter is not written.
        return p.x >= int(c.x - 3) && p.x < int(c.x + 6) && p.y >= int(c.y - 3)
            && p.y < int(c.y + 6);
    };
    if (inBox(Start)) {
        end = Start;
        return true;
    }
    if (inBox(End)) {
        end = End;
        return true;
    }
    return false;
}

void TForma::Rescale(double zoom, int offsetX, int offsetY)
{
    // Zoom is a divisor in the next call, so zero must not be stored.
    if (zoom == 0)
        zoom = 0.1;
    // The saved ends are converted along with the live ones, so that all four stay in the same
    // scale.
    for (DPoint* p : { &Start, &End, &SavedStart, &SavedEnd }) {
        const double x = p->x / Zoom - OffsetX;
        const double y = p->y / Zoom - OffsetY;
        p->x = zoom * x + offsetX;
        p->y = zoom * y + offsetY;
    }
    Zoom = zoom;
    OffsetX = offsetX;
    OffsetY = offsetY;
    changed();
}

bool TForma::HitTest(DPoint point)
{
    // Asks through the hover branch of MouseMove, so it is meant for a shape that is not being
    // dragged: with a drag state set, a line would be moved to the point. For a line it also needs
    // the owner's select mode and an unselected shape to give true.
    return MouseMove(ssLeft, int(point.x), int(point.y));
}

std::vector<Stroke> TForma::Path(DPoint, DPoint, const Stroke&) const
{
    return {};
}

std::vector<Stroke> TForma::Figure(bool handles) const
{
    if (Hidden)
        return {};
    std::vector<Stroke> out = Path(Start, End, Pen());
    // The handles are appended after the path and so come later in the stroke order. A hidden
    // shape has neither.
    if (handles && Selected) {
        out.push_back(Handle(trunc(Start)));
        out.push_back(Handle(trunc(End)));
    }
    return out;
}

std::vector<Stroke> TForma::Band() const
{
    if (!BandShown)
        return {};
    Stroke pen;
    pen.style = PenStyle::Dot;
    // While the whole line is dragged, TrackStart holds the last mouse position and not an end of
    // the line, so the band is taken from the live ends instead.
    return DragState == 9 ? Path(Start, End, pen) : Path(TrackStart, TrackEnd, pen);
}

// ---- TLinee ----

void TLinee::MoveStartTo(double x, double y, bool last)
{
    Start = { x, y };
    TrackStart = Start;
    TrackEnd = End;
    // The band shows while the start is still moving and disappears with the last call.
    BandShown = !last;
    changed();
}

int TLinee::Part(int x, int y) const
{
    // The results are the drag states: 1 start, 2 end, 9 the whole line, 0 a miss. The ends come
    // first because they also lie on the segment and could otherwise not be grabbed by themselves.
    if (near(Start, x, y))
        return 1;
    if (near(End, x, y))
        return 2;
    if (OnSegment(Start, End, x, y))
        return 9;
    return 0;
}

bool TLinee::MouseDown(Button, ShiftState shift, int x, int y)
{
    DragState = 0;
    // The press point is the base from which a drag of the whole line measures its first step.
    TrackStart = TrackEnd = { double(x), double(y) };
    SavedStart = Start;
    SavedEnd = End;
    // A line still being drawn is selected even when the press misses it.
    if (!Placed)
        Selected = true;
    const int part = Part(x, y);
    if (part != 0) {
        DragState = part;
        Selected = true;
        // A double click goes to DblClick in place of starting a drag, so no band appears for it.
        if (shift & ssDouble)
            DblClick();
        else
            Dragging = true;
    }
    changed();
    return part != 0;
}

bool TLinee::MouseMove(ShiftState shift, int x, int y)
{
    if ((shift & ssLeft) && (DragState == 1 || DragState == 2 || DragState == 9)) {
        // With Shift the line is kept level or upright, judged by the height difference to the
        // other end. With End at (100,50) and the mouse at (40,52), a difference of 2 below kSnap
        // puts Start at (40,50); at kSnap or more, x is taken from End and Start moves straight
        // above or below it.
        const bool snap = shift & ssShift;
        if (DragState == 1) {
            Start = !snap                     ? DPoint { double(x), double(y) }
                : std::abs(y - End.y) < kSnap ? DPoint { double(x), End.y }
                                              : DPoint { End.x, double(y) };
        } else if (DragState == 2) {
            End = !snap                         ? DPoint { double(x), double(y) }
                : std::abs(y - Start.y) < kSnap ? DPoint { double(x), Start.y }
                                                : DPoint { Start.x, double(y) };
        } else {
            const int ox = x - int(TrackStart.x);
            const int oy = y - int(TrackStart.y);
            Start = { Start.x + ox, Start.y + oy };
            End = { End.x + ox, End.y + oy };
            // Steps are measured from the previous event. Going from 20 to 25 and then to 27 adds
            // 5 and then 2; without this update the second event would add 7.
            TrackStart = { double(x), double(y) };
        }
        if (DragState != 9) {
            TrackStart = Start;
            TrackEnd = End;
        }
        BandShown = Dragging;
        changed();
        return false;
    }
    // Without a drag this answers whether the mouse is over the line. A selected line answers
    // false, as does any line outside select mode.
    if (!Owner || !Owner->SelectMode || Selected)
        return false;
    return near(Start, x, y) || near(End, x, y) || OnSegment(Start, End, x, y);
}

void TLinee::SetAngle(double degrees)
{
    const double length = std::hypot(End.x - Start.x, End.y - Start.y);
    // Turns the line about Start and keeps its length. The sign is reversed because y grows
    // downwards on the canvas: 90 degrees puts End straight above Start.
    const double r = degrees / -180 * kPi;
    End = { Start.x + length * std::cos(r), Start.y + length * std::sin(r) };
    changed();
}

double TLinee::GetAngle() const
{
    const double dx = End.x - Start.x;
    const double dy = End.y - Start.y;
    // Radians in canvas direction, so this is not the inverse of SetAngle: after SetAngle(45) it
    // gives about -0.785. Swapping the ends gives the same value. The dx test avoids a division by
    // zero and yields about half of pi for an upright line, and for one without length.
    return std::atan(dx == 0 ? std::tan(kPi / 2) : dy / dx);
}

std::vector<Stroke> TLinee::Path(DPoint from, DPoint to, const Stroke& pen) const
{
    Stroke s = pen;
    s.points = { trunc(from), trunc(to) };
    return { s };
}

// ---- TRelation ----

std::vector<DPoint> TRelation::corners(DPoint from, DPoint to) const
{
    if (Loop) {
        // The loop leaves both ends to the right and turns one stub beyond the further one,
        // keeping the order from, to.
        const double x = std::max(from.x, to.x) + kStub;
        return { from, { x, from.y }, { x, to.y }, to };
    }
    // The corners run from left to right whichever end comes first. With equal x the second point
    // counts as the left one; Path chooses its marker directions by the same comparison, and the
    // two must stay in agreement.
    const DPoint l = from.x < to.x ? from : to;
    const DPoint r = from.x < to.x ? to : from;
    return { l, { l.x + kStub, l.y }, { r.x - kStub, r.y }, r };
}

std::vector<DPoint> TRelation::Corners() const
{
    return corners(Start, End);
}

IPoint TRelation::CaptionAt() const
{
    const std::vector<DPoint> c = Corners();
    // The middle of the run between the two stubs. Outside a loop the stubs cancel out: ends at
    // (0,0) and (200,100) give (100,50).
    return trunc({ (c[1].x + c[2].x) / 2, (c[1].y + c[2].y) / 2 });
}

int TRelation::CaptionRoom() const
{
    if (Loop)
        return 0;
    const std::vector<DPoint> c = Corners();
    // Close ends make the middle run short or even fold it back, so the room does not fall below
    // two stubs. A loop has an upright middle run and reports none.
    return std::max(int(std::abs(c[2].x - c[1].x)), int(2 * kStub));
}

std::vector<Stroke> TRelation::Path(DPoint from, DPoint to, const Stroke& pen) const
{
    // The corners are appended to this copy, so the pen passed in must carry no points of its own.
    Stroke path = pen;
    for (DPoint p : corners(from, to))
        path.points.push_back(trunc(p));
    std::vector<Stroke> out { path };
    // The end is entered along its stub: from the left at a right end, from the right at a
    // left end and at the end of a loop.
    const bool endArmsLeft = !Loop && from.x < to.x;
    marker(out, to, endArmsLeft, EndOne, EndMany, pen);
    const bool startArmsLeft = !Loop && !(from.x < to.x);
    marker(out, from, startArmsLeft, StartOne, StartMany, pen);
    return out;
}

int TRelation::Part(int x, int y) const
{
    if (near(Start, x, y))
        return 1;
    if (near(End, x, y))
        return 2;
    const std::vector<DPoint> c = Corners();
    // Four corners make three segments, and a hit on any of them counts as the whole line.
    for (size_t i = 0; i + 1 < c.size(); ++i)
        if (OnSegment(c[i], c[i + 1], x, y))
            return 9;
    return 0;
}

// ---- TListObject ----

TListObject::TListObject(bool noMenu)
    : NoMenu(noMenu)
{
}

TListObject::~TListObject() = default;

void TListObject::NotifyChange() const
{
    if (OnChange)
        OnChange();
}

TForma* TListObject::Find(const QString& name) const
{
    for (const auto& s : m_shapes)
        if (s->Name == name)
            return s.get();
    return nullptr;
}

void TListObject::DeleteAll()
{
    // Current points into the list without owning the shape, so it is cleared before the shapes
    // are destroyed. Listeners are told once, when the list is empty.
    Current = nullptr;
    CurrentIndex = -1;
    while (!m_shapes.empty())
        m_shapes.pop_back();
    NotifyChange();
}

bool TListObject::MouseDown(Button button, ShiftState shift, int x, int y)
{
    // Outside select mode a press does not pick a shape: it starts a line when the line mode is 1
    // and does nothing more otherwise. The result tells whether an existing shape was hit, so a
    // new line gives false too.
    if (!SelectMode) {
        if (Current)
            Current->Unselect();
        LastMouseDown = { double(x), double(y) };
        CurrentIndex = Count();
        if (LineMode != 1)
            return false;
        auto line = std::make_unique<TLinee>(this);
        line->Kind = 1;
        // Both ends begin at the press. Part tests Start before End, so the probe below takes hold
        // of Start, while End stays where the button went down.
        line->Start = line->End = { double(x), double(y) };
        line->Zoom = Zoom;
        line->OffsetX = OffsetX;
        line->OffsetY = OffsetY;
        line->PenColor = NewLineColor;
        line->PenWidth = NewLineWidth;
        Current = line.get();
        m_shapes.push_back(std::move(line));
        // The probe just below the start point grabs it: the line follows from now on.
        Current->MouseDown(button, shift, x, y + 1);
        return false;
    }
    if (!(shift & ssDouble) && Current)
        Current->Unselect();
    // Read before Current is cleared, because OnShapeClick is given the previous shape's name
    // along with the new one.
    const QString oldName = Current ? Current->Name : QString();
    Current = nullptr;
    for (size_t i = 0; i < m_shapes.size(); ++i) {
        if (!m_shapes[i]->MouseDown(button, shift, x, y))
            continue;
        // The shape that was hit changes places with the first, so it is asked first next time: a
        // hit on C in A, B, C leaves C, B, A. The loop ends here, so a single shape takes the
        // press even where several overlap.
        std::swap(m_shapes[0], m_shapes[i]);
        Current = m_shapes[0].get();
        CurrentIndex = 0;
        if (OnShapeClick)
            OnShapeClick(Current->Name, oldName);
        return true;
    }
    return false;
}

void TListObject::SelectShape(const QString& name)
{
    if (TForma* s = Find(name)) {
        // Adds to the selection: other shapes stay selected and Current does not move.
        s->Selected = true;
        NotifyChange();
    }
}

void TListObject::UnselectShape(const QString& name)
{
    if (TForma* s = Find(name))
        s->Unselect();
}

TRelation& TListObject::AddRelation(IPoint start, IPoint end, plat::TColor color,
    const QString& name, const QString& focusedName, PenStyle style)
{
    auto r = std::make_unique<TRelation>(this);
    r->Kind = 1;
    r->Start = { double(start.x), double(start.y) };
    r->End = { double(end.x), double(end.y) };
    // The relation takes over the list's zoom and offsets without converting its ends, so the
    // caller passes points already in canvas coordinates.
    r->Zoom = Zoom;
    r->OffsetX = OffsetX;
    r->OffsetY = OffsetY;
    r->Placed = true;
    r->PenColor = color;
    r->SetName(name);
    r->Style = style;
    // Two empty names match as well, which selects an unnamed relation when nothing is focused.
    if (name == focusedName)
        r->Selected = true;
    // The relation lives on the heap, so this reference and Current stay valid when the list grows
    // or its entries change places, until the shape is deleted.
    TRelation& out = *r;
    m_shapes.push_back(std::move(r));
    Current = &out;
    CurrentIndex = Count() - 1;
    NotifyChange();
    return out;
}

void TListObject::SetMode(bool select, int line)
{
    SelectMode = select;
    LineMode = line;
    NotifyChange();
}

void TListObject::MoveCurrentStart(double x, double y, bool last)
{
    if (Current)
        Current->MoveStartTo(x, y, last);
}

std::vector<Stroke> TListObject::Figures(bool handles) const
{
    std::vector<Stroke> out;
    for (int i = 0; i < Count(); ++i) {
        // While Deleting is set, the shape at CurrentIndex is left out although it is still in the
        // list.
        if (Deleting && i == CurrentIndex)
            continue;
        std::vector<Stroke> f = m_shapes[size_t(i)]->Figure(handles);
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}

} // namespace diagram
