/*
 * Shows a query's schema: table windows as children of a scrolled area, join lines painted beneath
 * them, and a temporary line above them while a field is dragged. The manager holds the window
 * states and the rules and reaches this view through Canvas, set by setManager. CreateRules turns
 * the rules into shapes in m_shapes, named by rule key; clicks and the Delete key go back to the
 * manager by that key, with m_focus naming the focused line. Zoom steps are kept here and in the
 * manager, and a change of window geometry needs the lines built again.
 */
#include "query/ui/TScrollBoxSQL.h"

#include "platform/rtl/Error.h"
#include "platform/sys/Folders.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListDrag.h"
#include "query/core/DiagramShapes.h"
#include "query/core/RuleLineList.h"
#include "query/core/SchemaCanvas.h"
#include "query/core/SchemaLines.h"
#include "query/core/TCheckListBoxFields.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "query/ui/FieldCheckListView.h"
#include "query/ui/TTableFieldsDlg.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QImage>
#include <QImageWriter>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryFile>
#include <QToolTip>
#include <QUrl>

#include <cmath>

using namespace diagram;

namespace {

QColor colourOf(plat::TColor c)
{
    return QColor::fromRgba(plat::ColorToRgb(c));
}

void paintStrokes(QPainter& p, const std::vector<Stroke>& strokes)
{
    for (const Stroke& s : strokes) {
        // Flat caps end a stroke exactly at its last point, so a line does not reach beyond its
        // end by half its width.
        QPen pen(colourOf(s.color), s.width, s.style == PenStyle::Dot ? Qt::DotLine : Qt::SolidLine,
            Qt::FlatCap, Qt::MiterJoin);
        p.setPen(pen);
        QPolygon poly;
        for (const IPoint& pt : s.points)
            poly << QPoint(pt.x, pt.y);
        p.drawPolyline(poly);
    }
}

bool isFieldDrag(const QMimeData* mime)
{
    return listdrag::read(mime) == listdrag::Role::TableField;
}

// The base size of a window's texts, kept on the widget the first time it is zoomed.
const char* const kBaseFont = "calpurnaBaseFont";

// Scales from the size the widget had before its first zoom and not from the present one, so
// rounding does not add up and going in and out again gives the same size.
void scaleFont(QWidget* w, int steps)
{
    QVariant base = w->property(kBaseFont);
    if (!base.isValid()) {
        const QFont f = w->font();
        // pixelSize is -1 for a font given in points. The type stored here, int or double, later
        // tells which unit the base is in.
        base = f.pixelSize() > 0 ? QVariant(f.pixelSize()) : QVariant(f.pointSizeF());
        w->setProperty(kBaseFont, base);
    }
    QFont f = w->font();
    // A base of 10 points at two steps gives 10 * 1.2 * 1.2 = 14.4 points; at minus ten steps it
    // would be about 1.6 and is held at 3. Sizes in pixels stop at 4.
    if (base.typeId() == QMetaType::Int)
        f.setPixelSize(std::max(4, schemalines::Scaled(base.toInt(), steps)));
    else
        f.setPointSizeF(std::max(3.0, base.toDouble() * std::pow(1.2, steps)));
    w->setFont(f);
}

} // namespace

// The content of the scroll area: the windows are its children, the lines are painted under
// them, clicks on it go to the lines, and a field dragged over it keeps its line moving.
class TScrollBoxSQL::Area : public QWidget {
public:
    explicit Area(TScrollBoxSQL& box)
        : m_box(box)
    {
        setObjectName(QStringLiteral("SchemaArea"));
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Base);
        // A click gives the area the focus, so that a Delete pressed afterwards arrives here and
        // is passed to the box.
        setFocusPolicy(Qt::ClickFocus);
        setAcceptDrops(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, false);
        m_box.paintLines(p, true);
    }
    void mousePressEvent(QMouseEvent* event) override { m_box.areaMouseDown(event); }
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const QString caption = m_box.captionAt(help->pos());
            if (caption.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), caption, this);
            // Handled even when no line is hit, as the old tip has just been hidden and the base
            // class has nothing to add.
            return true;
        }
        return QWidget::event(event);
    }
    void keyPressEvent(QKeyEvent* event) override { m_box.keyPressEvent(event); }
    // A field dragged over the empty area: taken, so that its line keeps following; the drop
    // itself makes nothing.
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (isFieldDrag(event->mimeData()))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (isFieldDrag(event->mimeData()))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dropEvent(QDropEvent* event) override { event->ignore(); }

private:
    TScrollBoxSQL& m_box;
};

// Over the windows: the line of a field drag.
class TScrollBoxSQL::Overlay : public QWidget {
public:
    Overlay(TScrollBoxSQL& box, QWidget* parent)
        : QWidget(parent)
        , m_box(box)
    {
        setObjectName(QStringLiteral("DragLine"));
        // The overlay covers the whole area while it is shown; mouse events must go through it to
        // the windows beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_box.m_drag)
            return;
        QPainter p(this);
        for (int i = 0; i < m_box.m_drag->Count(); ++i) {
            const TForma* line = m_box.m_drag->At(i);
            paintStrokes(p, line->Band());
            if (line->Selected && line->BandShown) {
                paintStrokes(p, { Handle(trunc(line->TrackStart)) });
                paintStrokes(p, { Handle(trunc(line->TrackEnd)) });
            }
        }
    }

private:
    TScrollBoxSQL& m_box;
};

// The face the manager sees: it turns the manager's calls into calls on the box, so the manager
// needs to know neither the widgets nor their types.
class TScrollBoxSQL::Canvas : public SchemaCanvas {
public:
    explicit Canvas(TScrollBoxSQL& box)
        : m_box(box)
    {
    }
    // The visible part is reported, not the whole scrolled area, which may be larger.
    int width() const override { return m_box.viewport()->width(); }
    int height() const override { return m_box.viewport()->height(); }
    void AddWindow(TTableFieldsDlgCore& window) override
    {
        // The view becomes a child of the area, which deletes it; its state stays with the
        // manager.
        m_box.adopt(new TTableFieldsDlg(window, m_box.m_area));
    }
    void FitZoom(TTableFieldsDlgCore& window) override { m_box.FitZoom(window); }
    void CreateRules() override { m_box.CreateRules(); }
    void SetFocusRules(const QString& key) override { m_box.SetFocusRules(key); }
    void HideRules() override { m_box.m_area->update(); }
    void DeleteLines() override
    {
        m_box.m_shapes->DeleteAll();
        m_box.m_area->update();
    }

private:
    TScrollBoxSQL& m_box;
};

TScrollBoxSQL::TScrollBoxSQL(QWidget* parent)
    : QScrollArea(parent)
    , m_canvas(std::make_unique<Canvas>(*this))
    , m_shapes(std::make_unique<TListObject>())
{
    setObjectName(QStringLiteral("TScrollBoxSQL"));
    setFocusPolicy(Qt::StrongFocus);
    m_area = new Area(*this);
    setWidget(m_area);
    // The area keeps the size fitArea gives it; resized to the viewport, it could not scroll to
    // windows further out.
    setWidgetResizable(false);
    m_area->resize(400, 300);
    m_overlay = new Overlay(*this, m_area);
    // A shape's name is the key of its rule, so the click can be looked up in the manager's rules.
    m_shapes->OnShapeClick = [this](const QString& name, const QString&) { clickRules(name); };
    m_shapes->OnChange = [this] { m_area->update(); };
}

TScrollBoxSQL::~TScrollBoxSQL()
{
    // Goes first, since ending a drag still touches the overlay, a child of the area, and removes
    // the filter from the application.
    endFieldDrag();
    // Unhooks the canvas from the manager, which would otherwise keep a pointer to it after the
    // box is gone.
    setManager(nullptr);
    m_shapes->DeleteAll();
    // The windows go while the area still stands (they tell it when they go).
    delete takeWidget();
}

void TScrollBoxSQL::setManager(TQueryManagerQV* manager)
{
    // Cleared only if the manager still points to this canvas; if another view has taken over in
    // the meantime, its connection is left alone.
    if (m_manager && m_manager->WindowSchema == m_canvas.get())
        m_manager->SetWindowSchema(nullptr);
    m_manager = manager;
    if (manager) {
        manager->SetWindowSchema(m_canvas.get());
        // Takes over the manager's zoom steps, so that windows added later are scaled like those
        // already in the schema.
        m_zoom = manager->ScaleFactor;
    }
}

SchemaCanvas& TScrollBoxSQL::canvas() const
{
    return *m_canvas;
}

const TListObject& TScrollBoxSQL::shapes() const
{
    return *m_shapes;
}

void TScrollBoxSQL::adopt(TTableFieldsDlg* w)
{
    // A window that goes may have been the outermost one, so the area is measured again.
    connect(w, &QObject::destroyed, this, [this] { fitArea(); });
    connect(w->CheckListBox1, &FieldCheckListView::dragStarted, this,
        [this, list = w->CheckListBox1] { beginFieldDrag(list); });
    connect(
        w->CheckListBox1, &FieldCheckListView::dragFinished, this, &TScrollBoxSQL::endFieldDrag);
    // Shown by the state once it is placed: shown before, it would take its own size.
    m_overlay->raise();
    fitArea();
}

// Lists the views in the order of the manager's states, not in that of the child widgets.
// creaRegola and picture rely on this order; a state without a view is left out.
QList<TTableFieldsDlg*> TScrollBoxSQL::windows() const
{
    QList<TTableFieldsDlg*> out;
    if (!m_manager)
        return out;
    const QList<TTableFieldsDlg*> all
        = m_area->findChildren<TTableFieldsDlg*>(Qt::FindDirectChildrenOnly);
    for (const auto& state : m_manager->GetFormTable())
        for (TTableFieldsDlg* w : all)
            if (w->state() == state.get())
                out << w;
    return out;
}

// Gives null for a state that has no view yet; scaleWindow accepts that and then changes only the
// state.
TTableFieldsDlg* TScrollBoxSQL::windowOf(const TTableFieldsDlgCore& state) const
{
    for (TTableFieldsDlg* w : m_area->findChildren<TTableFieldsDlg*>(Qt::FindDirectChildrenOnly))
        if (w->state() == &state)
            return w;
    return nullptr;
}

void TScrollBoxSQL::MostraInfoCampi(bool show)
{
    if (!m_manager)
        return;
    for (const auto& w : m_manager->GetFormTable())
        w->SetShowType(show ? stField : stNone);
}

void TScrollBoxSQL::fitArea()
{
    // The area is being taken down with its windows.
    if (widget() != m_area)
        return;
    // Starting from the viewport keeps the area at least as large as the visible part, even with
    // no windows.
    QRect used(0, 0, viewport()->width(), viewport()->height());
    for (const TTableFieldsDlg* w :
        m_area->findChildren<TTableFieldsDlg*>(Qt::FindDirectChildrenOnly))
        if (w->state())
            used = used.united(w->geometry().adjusted(0, 0, 20, 20));
    // Room for the loops and captions right of the last window.
    m_area->resize(used.size() + QSize(40, 0));
    m_overlay->setGeometry(m_area->rect());
}

// ---- Lines ----

void TScrollBoxSQL::CreateRules()
{
    fitArea();
    if (!m_manager)
        return;
    // Drawing never touches the live map.
    const QueryRuleMap rules = m_manager->Rules;
    // The lines are built anew each time; only m_focus survives, and it is passed to each new
    // relation to mark the focused one again.
    m_shapes->DeleteAll();
    // Must come before the loop, because both Drawn and creaRegola read the flag; under this
    // filter relations are drawn solid, not dotted.
    if (m_filter == schemalines::fRelations)
        m_relationInQuery = false;
    for (const auto& [key, rule] : rules) {
        const QString caption = schemalines::Caption(key, rule);
        if (caption.isEmpty() || !schemalines::Drawn(rule.Kind, m_filter, m_relationInQuery))
            continue;
        creaRegola(key, caption, rule.Kind);
    }
    m_area->update();
}

// Finds the point, in the area's coordinates, at height of the field's row and at x within the
// list. It fails when the window has no state or its list lacks the field, and the line is then
// not drawn.
bool TScrollBoxSQL::rowPoint(TTableFieldsDlg* window, const QString& field, int x, QPoint& at) const
{
    TTableFieldsDlgCore* state = window->state();
    if (!state)
        return false;
    // Rules may quote the field; the list names it plainly.
    const QString plain = QString(field).remove(QLatin1Char('"'));
    int row = -1;
    for (int i = 0; i < int(state->CheckListBox1.size()); ++i)
        if (state->CheckListBox1[size_t(i)].Name == plain) {
            row = i;
            break;
        }
    if (row < 0)
        return false;
    FieldCheckListView* list = window->CheckListBox1;
    QWidget* port = list->viewport();
    // Probes just inside the corner for the first visible row. With no item there, as in an empty
    // view, row 0 is assumed.
    const QModelIndex top = list->indexAt(QPoint(1, 1));
    const int topRow = top.isValid() ? top.row() : 0;
    const QRect topRect = list->visualRect(list->model()->index(topRow, 0));
    const int itemHeight = topRect.height() > 0 ? topRect.height() : list->sizeHintForRow(0);
    int y = schemalines::RowY(row, topRow, itemHeight, port->height());
    // A row scrolled part way keeps its offset.
    if (y != 0)
        y = std::clamp(y + topRect.top(), 0, port->height());
    at = port->mapTo(m_area, QPoint(x, y));
    return true;
}

void TScrollBoxSQL::creaRegola(const QString& key, const QString& caption, int kind)
{
    const tRuleQuery* rule = m_manager->Rules.Find(key);
    if (!rule)
        return;
    TTableFieldsDlg* from = nullptr;
    TTableFieldsDlg* to = nullptr;
    const QList<TTableFieldsDlg*> all = windows();
    // Goes from the last window to the first, so of several visible windows of one table the
    // latest is taken. The else keeps one window from serving both ends: a self-join with two
    // windows joins those two, and only with one does the loop below apply.
    for (auto it = all.rbegin(); it != all.rend() && !(from && to); ++it) {
        TTableFieldsDlgCore* s = (*it)->state();
        if (!s || !s->Visible)
            continue;
        if (!from && s->TableName == rule->Table)
            from = *it;
        else if (!to && s->TableName == rule->Table2)
            to = *it;
    }
    // A self-join loops on its one window.
    const bool loop = from && !to && !rule->Table.isEmpty() && rule->Table == rule->Table2;
    if (loop)
        to = from;
    if (!from || !to)
        return;
    // Both ends of a loop start at the window's right side; otherwise the ends depend on how the
    // two windows lie to each other.
    schemalines::EndsX x = loop
        ? schemalines::EndsX { from->width(), from->width() }
        : schemalines::LineEndsX(from->x(), from->width(), to->x(), to->width());
    QPoint a;
    QPoint b;
    if (!rowPoint(from, rule->Field, x.start, a) || !rowPoint(to, rule->Field2, x.end, b))
        return;
    TRelation& r = m_shapes->AddRelation(
        { a.x(), a.y() }, { b.x(), b.y() }, rule->Color, key, m_focus, PenStyle::Solid);
    r.Caption = caption;
    r.Loop = loop;
    // Only these two relation kinds carry end marks; ordinary joins keep the solid style without
    // them.
    if (kind == trqRelation1To1 || kind == trqRelation1ToMany) {
        r.EndOne = kind == trqRelation1To1;
        r.EndMany = kind == trqRelation1ToMany;
        r.Style = m_relationInQuery ? PenStyle::Dot : PenStyle::Solid;
    }
    // With nothing focused, the first line drawn takes the focus, so a later Delete has a line to
    // refer to.
    if (m_focus.isEmpty()) {
        m_focus = key;
        r.Selected = true;
    }
}

void TScrollBoxSQL::paintLines(QPainter& p, bool handles) const
{
    paintStrokes(p, m_shapes->Figures(handles));
    QFont f = m_area->font();
    // Captions are 10 pixels scaled by the zoom steps, and never smaller than 6.
    f.setPixelSize(std::max(6, schemalines::Scaled(10, m_zoom)));
    for (int i = 0; i < m_shapes->Count(); ++i) {
        const auto* r = dynamic_cast<const TRelation*>(m_shapes->At(i));
        if (!r || r->Hidden || r->Caption.isEmpty())
            continue;
        // Above the middle of the line, whole: a cut caption no longer says which join it
        // is. A loop's caption runs right of it.
        QFont captionFont = f;
        // Bold marks the selected line on the screen only; pictures are painted without handles
        // and so without this mark.
        captionFont.setBold(r->Selected && handles);
        const QFontMetrics fm(captionFont);
        const IPoint at = r->CaptionAt();
        const QString& text = r->Caption;
        // With room along the line the text is centred: 80 pixels wide at x 200, it starts at 160.
        // Without room, as with a loop, it starts 4 pixels to the right, at 204.
        const int x = r->CaptionRoom() > 0 ? at.x - fm.horizontalAdvance(text) / 2 : at.x + 4;
        p.setFont(captionFont);
        p.setPen(colourOf(r->PenColor));
        p.drawText(QPoint(x, at.y - 3), text);
    }
}

// Where lines cross, the first one in the list wins. An empty result makes the area hide its tip.
QString TScrollBoxSQL::captionAt(const QPoint& at) const
{
    for (int i = 0; i < m_shapes->Count(); ++i)
        if (const auto* r = dynamic_cast<const TRelation*>(m_shapes->At(i)))
            if (!r->Hidden && r->Hits(at.x(), at.y()))
                return r->Caption;
    return {};
}

void TScrollBoxSQL::SetFiltro(int filter, bool relationInQuery)
{
    m_filter = filter;
    m_relationInQuery = relationInQuery;
    CreateRules();
}

void TScrollBoxSQL::DrawRelationInQuery(bool on)
{
    m_relationInQuery = on;
    m_area->update();
}

// Only takes the mark off the old line and keeps the new key; the key reaches the shapes when
// CreateRules next builds them.
void TScrollBoxSQL::SetFocusRules(const QString& key)
{
    m_shapes->UnselectShape(m_focus);
    m_focus = key;
}

void TScrollBoxSQL::areaMouseDown(QMouseEvent* event)
{
    m_area->setFocus(Qt::MouseFocusReason);
    // Unselected before the hit test, so that a hit on another line does not leave two selected.
    m_shapes->UnselectShape(m_focus);
    ShiftState shift = 0;
    if (event->modifiers() & Qt::ShiftModifier)
        shift |= ssShift;
    if (event->buttons() & Qt::LeftButton)
        shift |= ssLeft;
    // A button that is neither right nor middle is passed on as the left one.
    const Button button = event->button() == Qt::RightButton ? Button::Right
        : event->button() == Qt::MiddleButton                ? Button::Middle
                                                             : Button::Left;
    const QPoint at = event->position().toPoint();
    if (m_shapes->MouseDown(button, shift, at.x(), at.y())) {
        if (m_shapes->Current)
            m_focus = m_shapes->Current->Name;
        return;
    }
    // Nothing hit: the focused line stays the selected one.
    m_shapes->SelectShape(m_focus);
    // The rule list is set to the focused line as well, so list and drawing name the same rule
    // after a click on empty ground.
    if (m_manager && m_manager->ListRuleSQL)
        if (const int i = m_manager->Rules.IndexOf(m_focus); i >= 0)
            m_manager->ListRuleSQL->SetItemIndex(i);
}

void TScrollBoxSQL::clickRules(const QString& key)
{
    if (!m_manager)
        return;
    // The position of a rule in the map is also its row in the rule list. A key that is no longer
    // in the map gives a negative index, and the click does nothing more.
    const int index = m_manager->Rules.IndexOf(key);
    if (index < 0)
        return;
    if (m_manager->ListRuleSQL)
        m_manager->ListRuleSQL->SetItemIndex(index);
    const tRuleQuery& rule = m_manager->Rules.At(index)->second;
    m_manager->FocusWindows(rule.Table, rule.Table2);
}

void TScrollBoxSQL::deleteSelected()
{
    if (!m_manager)
        return;
    try {
        // With a rule list attached the manager deletes its active rule; without one, the focused
        // line decides.
        if (m_manager->ListRuleSQL)
            m_manager->DeleteRulesAttiva();
        else if (const int i = m_manager->Rules.IndexOf(m_focus); i >= 0)
            m_manager->DeleteRule(i);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
    // Runs after a failure as well, so the lines are drawn from the rules as they now stand.
    m_manager->CreateRules(true);
}

void TScrollBoxSQL::keyPressEvent(QKeyEvent* event)
{
    // Without a manager there is nothing to delete, and the key goes to the scroll area like any
    // other.
    if (event->key() == Qt::Key_Delete && m_manager) {
        deleteSelected();
        event->accept();
        return;
    }
    QScrollArea::keyPressEvent(event);
}

// ---- Zoom ----

void TScrollBoxSQL::scaleWindow(
    TTableFieldsDlg* view, TTableFieldsDlgCore& s, int m, int d, int steps)
{
    // Equal m and d mean that the geometry is already right, as from FitZoom, and only the fonts
    // follow.
    if (m != d) {
        s.Left = schemalines::MulDiv(s.Left, m, d);
        s.Top = schemalines::MulDiv(s.Top, m, d);
        s.Width = schemalines::MulDiv(s.Width, m, d);
        s.Height = schemalines::MulDiv(s.Height, m, d);
    }
    if (view) {
        scaleFont(view, steps);
        scaleFont(view->CheckListBox1, steps);
    }
    // Comes last, so that the state is announced with all four values in place.
    s.Changed();
}

void TScrollBoxSQL::Zoom(bool in)
{
    // Geometry moves by one step from its present size, with the ratio turned round for zooming
    // out, while the fonts are computed from this total number of steps. Hence it is changed
    // before the windows are scaled.
    m_zoom += in ? 1 : -1;
    if (m_manager) {
        for (const auto& s : m_manager->GetFormTable())
            scaleWindow(windowOf(*s), *s, in ? schemalines::kZoomIn : schemalines::kZoomOut,
                in ? schemalines::kZoomOut : schemalines::kZoomIn, m_zoom);
        m_manager->ScaleFactor = m_zoom;
    }
    // The ends of the lines are computed from window positions and row heights, so they are built
    // again after scaling.
    CreateRules();
}

// Brings a window with unscaled geometry to the current zoom in one go. It must run once per
// window, since a second call would scale the scaled values again.
void TScrollBoxSQL::FitZoom(TTableFieldsDlgCore& window)
{
    if (m_zoom == 0)
        return;
    window.Left = schemalines::Scaled(window.Left, m_zoom);
    window.Top = schemalines::Scaled(window.Top, m_zoom);
    window.Width = schemalines::Scaled(window.Width, m_zoom);
    window.Height = schemalines::Scaled(window.Height, m_zoom);
    scaleWindow(windowOf(window), window, 1, 1, m_zoom);
}

// ---- Picture ----

QImage TScrollBoxSQL::picture(bool white) const
{
    const schemalines::Size size = schemalines::PictureSize(
        m_area->width(), m_area->height(), viewport()->width(), viewport()->height());
    QImage img(size.width, size.height, QImage::Format_RGB32);
    img.fill(white ? QColor(Qt::white) : palette().color(QPalette::Base));
    QPainter p(&img);
    // Windows are painted in the manager's order, hidden ones left out. The lines come afterwards
    // and so lie over the windows here, unlike on the screen.
    for (TTableFieldsDlg* w : windows())
        if (w->isVisible())
            w->PrintTo(p, w->x(), w->y(), white);
    paintLines(p, false);
    return img;
}

void TScrollBoxSQL::SavePicture(const QString& file, bool white) const
{
    // The format is named, so the file is a JPEG whatever its extension.
    QImageWriter writer(file, "jpg");
    if (!writer.write(picture(white)))
        throw plat::FileError(file,
            plat::txt("TScrollBoxSQL_PictureNotWritten", "Impossibile scrivere l'immagine %1: %2")
                .arg(QDir::toNativeSeparators(file), writer.errorString()));
}

// Returns a reference to the one function shared by all boxes, so a caller can put another in its
// place or empty it; PrintJPEG checks for an empty one before calling.
std::function<bool(const QString&)>& TScrollBoxSQL::pictureOpener()
{
    static std::function<bool(const QString&)> open
        = [](const QString& file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };
    return open;
}

QString TScrollBoxSQL::PrintJPEG(bool white)
{
    if (!m_manager || m_manager->GetFormTable().empty())
        return {};
    // A name of its own in the private folder: nobody else can put a file in its place.
    QTemporaryFile file(
        QDir(plat::Folders::tempDir()).filePath(QStringLiteral("schema-XXXXXX.jpg")));
    // The file must outlast this function, because the program that shows the picture reads it
    // later.
    file.setAutoRemove(false);
    if (!file.open())
        throw plat::FileError(file.fileTemplate(),
            plat::txt("TScrollBoxSQL_PictureNotWritten", "Impossibile scrivere l'immagine %1: %2")
                .arg(QDir::toNativeSeparators(file.fileTemplate()), file.errorString()));
    const QString path = file.fileName();
    // The name is known only once the file has been opened. It is closed here because SavePicture
    // opens it again by its path.
    file.close();
    SavePicture(path, white);
    if (pictureOpener())
        pictureOpener()(path);
    return path;
}

// ---- The line of a field drag ----

void TScrollBoxSQL::beginFieldDrag(FieldCheckListView* list)
{
    // Drops a drag that was not ended, so that there is one line and one application filter at
    // most.
    endFieldDrag();
    const TTableFieldsDlgCore* w = list->fields()->window();
    if (!w || w->ItemIndex < 0)
        return;
    // The line begins at the middle of the dragged row, converted to the area's coordinates like
    // the other lines.
    const QRect row = list->visualRect(list->model()->index(w->ItemIndex, 0));
    const QPoint at = list->viewport()->mapTo(m_area, row.center());
    m_drag = std::make_unique<TListObject>();
    m_drag->SetMode(false, 1);
    m_drag->OnChange = [this] { m_overlay->update(); };
    // Acts as a left press at that point, which starts the line; eventFilter moves it from then
    // on.
    m_drag->MouseDown(Button::Left, ssLeft, at.x(), at.y());
    m_overlay->setGeometry(m_area->rect());
    m_overlay->raise();
    m_overlay->show();
    // Drag events go to the widget under the cursor and not to the list where the drag began, so
    // they are watched for the whole application while the drag lasts.
    qApp->installEventFilter(this);
}

// Does nothing without a drag, so the end signal, a new drag and the destructor may all call it in
// any order.
void TScrollBoxSQL::endFieldDrag()
{
    if (!m_drag)
        return;
    qApp->removeEventFilter(this);
    if (m_drag->Current)
        m_drag->MoveCurrentStart(m_drag->Current->Start.x, m_drag->Current->Start.y, true);
    m_drag->DeleteAll();
    m_drag.reset();
    m_overlay->hide();
}

bool TScrollBoxSQL::eventFilter(QObject* watched, QEvent* event)
{
    if (m_drag && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && (w == m_area || m_area->isAncestorOf(w))) {
            const QPoint at
                = w->mapTo(m_area, static_cast<QDragMoveEvent*>(event)->position().toPoint());
            m_drag->MoveCurrentStart(at.x(), at.y(), false);
        }
    }
    // The event is not held back, so the target under the cursor still gets it. QScrollArea also
    // uses this filter to follow size changes of its own widget, so the base call must stay.
    return QScrollArea::eventFilter(watched, event);
}
