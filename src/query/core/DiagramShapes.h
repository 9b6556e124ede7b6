#pragma once
// The connector shapes of a diagram canvas and the list that owns them, without drawing:
// TForma (the base), TLinee (a straight line) and TRelation (the elbowed line between two
// field rows, with "one" and "many" end markers); TListObject holds the shapes of one canvas
// in hit-test and paint order, routes mouse-downs to them and reports changes.
//
// A shape knows its two end points, its pen and its selection, hit-tests a point, follows a
// drag and describes what it draws as strokes (Figure); the canvas paints those strokes. The
// line that follows a dragged field is a list in line mode: its rubber band (Band) is drawn
// over the canvas while the drag lasts and is gone once the drag ends.
//
// Coordinates are canvas pixels held as doubles and brought to whole pixels by truncation
// toward zero, as the drawing does.

#include "platform/rtl/Colors.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace diagram {

// The drawing constants.
inline constexpr double kPi = 3.1415926535;
inline constexpr double kArm = 6.0; // marker arm length
inline constexpr double kStub = 15.0; // the horizontal stub out of each end of a relation
inline constexpr double kSecondChevron = 8.0; // the many marker's second chevron from the end
inline constexpr int kEndTolerance = 2; // a click this near an end point grabs it
inline constexpr int kSegmentTolerance = 4; // a click this near a segment hits it
inline constexpr int kSnap = 15; // Shift: a vertical distance below this snaps to the y

struct DPoint {
    double x = 0;
    double y = 0;
    bool operator==(const DPoint&) const = default;
};
struct IPoint {
    int x = 0;
    int y = 0;
    bool operator==(const IPoint&) const = default;
};
inline IPoint trunc(DPoint p)
{
    return { int(p.x), int(p.y) };
}

enum class PenStyle : unsigned char { Solid, Dot };

// Mouse buttons and the shift state of a mouse event.
enum class Button : unsigned char { Left, Right, Middle };
enum ShiftFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssDouble = 16 };
using ShiftState = unsigned;

// One stroke of a figure: a polyline with its pen.
struct Stroke {
    std::vector<IPoint> points;
    plat::TColor color = plat::clBlack;
    int width = 1;
    PenStyle style = PenStyle::Solid;
};

// The point lies within tolerance of the segment a-b (the segment test of the hit tests).
bool OnSegment(DPoint a, DPoint b, int x, int y, int tolerance = kSegmentTolerance);
// The outline of the selection handle at p.
Stroke Handle(IPoint p);

class TListObject;

class TForma {
public:
    explicit TForma(TListObject* owner);
    virtual ~TForma() = default;
    TForma(const TForma&) = delete;
    TForma& operator=(const TForma&) = delete;

    int Tag = 0;
    TListObject* Owner = nullptr;
    double Zoom = 1.0;
    int OffsetX = 0;
    int OffsetY = 0;
    int Kind = 0;
    bool Hidden = false;
    bool Placed = false;
    plat::TColor PenColor = plat::clBlack;
    plat::TColor Color2 = plat::clBlack;
    int PenWidth = 1;
    PenStyle Style = PenStyle::Solid;
    int DragState = 0; // 0 idle, 1 start point, 2 end point, 9 the whole line
    DPoint Start;
    DPoint End;
    DPoint TrackStart;
    DPoint TrackEnd;
    bool BandShown = false; // the rubber band is drawn at the track position
    bool Dragging = false;
    QString Name;
    DPoint SavedStart;
    DPoint SavedEnd;
    bool Locked = false;
    bool Selected = false;

    virtual void MoveStartTo(double x, double y, bool last);
    virtual void Unselect();
    virtual void SetName(const QString& text) { Name = text; }
    virtual bool MouseDown(Button button, ShiftState shift, int x, int y);
    virtual bool MouseMove(ShiftState shift, int x, int y);
    virtual int MouseUp();
    virtual void DblClick() { }
    virtual void SetAngle(double degrees);
    virtual double GetAngle() const { return 0.0; }
    virtual QString GetText() const { return {}; }
    // The point lies in the box of an end point (x - 3 .. x + 6, the far edges outside).
    virtual bool HitEnd(DPoint point, DPoint& end) const;
    virtual void Rescale(double zoom, int offsetX, int offsetY);
    virtual bool HitTest(DPoint point);
    // What the shape draws: its figure in its pen, and the handles when selected (handles
    // false leaves them out, as a picture does).
    virtual std::vector<Stroke> Figure(bool handles) const;
    // The rubber band at the track position; empty when it is not shown.
    std::vector<Stroke> Band() const;

protected:
    // The figure between two points, in the given pen.
    virtual std::vector<Stroke> Path(DPoint from, DPoint to, const Stroke& pen) const;
    // The pen of the figure: the shape's own.
    Stroke Pen() const;
    void changed() const;
};

class TLinee : public TForma {
public:
    using TForma::TForma;
    void MoveStartTo(double x, double y, bool last) override;
    bool MouseDown(Button button, ShiftState shift, int x, int y) override;
    bool MouseMove(ShiftState shift, int x, int y) override;
    void SetAngle(double degrees) override;
    double GetAngle() const override;
    // The point lies on the line or an end (what a click would hit), changing nothing.
    bool Hits(int x, int y) const { return Part(x, y) != 0; }

protected:
    std::vector<Stroke> Path(DPoint from, DPoint to, const Stroke& pen) const override;
    // Which part of the line is under the point: 1 start, 2 end, 9 the line, 0 none.
    virtual int Part(int x, int y) const;
};

class TRelation : public TLinee {
public:
    using TLinee::TLinee;
    bool StartOne = false;
    bool EndOne = false;
    bool StartMany = false;
    bool EndMany = false;
    // Both ends on one window (a self-join): the path loops out of its right side.
    bool Loop = false;
    // The text written along the middle of the path.
    QString Caption;

    bool MouseMove(ShiftState, int, int) override { return false; }
    QString GetText() const override { return Caption; }
    // The corners of the path, end to end (four points).
    std::vector<DPoint> Corners() const;
    // Where the caption is written: the middle of the path's middle segment.
    IPoint CaptionAt() const;
    // The room the caption has across: the middle segment's width (the stubs' length for a
    // segment that runs back), or unbounded (0) for a loop.
    int CaptionRoom() const;

protected:
    std::vector<Stroke> Path(DPoint from, DPoint to, const Stroke& pen) const override;
    int Part(int x, int y) const override;

private:
    std::vector<DPoint> corners(DPoint from, DPoint to) const;
};

class TListObject {
public:
    explicit TListObject(bool noMenu = false);
    ~TListObject();

    bool NoMenu = false;
    int OffsetX = 0;
    int OffsetY = 0;
    plat::TColor NewLineColor = plat::clBlack;
    int NewLineWidth = 1;
    int CurrentIndex = -1;
    TForma* Current = nullptr;
    bool SelectMode = true;
    int LineMode = 0;
    DPoint LastMouseDown;
    bool Deleting = false;
    double Zoom = 1.0;
    // A shape was hit: its name and the name of the shape current before.
    std::function<void(const QString& name, const QString& oldName)> OnShapeClick;
    // The list or one of its shapes changed: the canvas repaints.
    std::function<void()> OnChange;

    int Count() const { return int(m_shapes.size()); }
    TForma* At(int i) const { return m_shapes[size_t(i)].get(); }
    TForma* Find(const QString& name) const;

    void DeleteAll();
    bool MouseDown(Button button, ShiftState shift, int x, int y);
    void SelectShape(const QString& name);
    void UnselectShape(const QString& name);
    TRelation& AddRelation(IPoint start, IPoint end, plat::TColor color, const QString& name,
        const QString& focusedName, PenStyle style);
    void SetMode(bool select, int line);
    void MoveCurrentStart(double x, double y, bool last);
    // Every shape's strokes, first place first (the shape being deleted left out).
    std::vector<Stroke> Figures(bool handles) const;
    void NotifyChange() const;

private:
    std::vector<std::unique_ptr<TForma>> m_shapes;
};

} // namespace diagram
