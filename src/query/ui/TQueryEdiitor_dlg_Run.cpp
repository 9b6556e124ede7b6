// The query editor's runs: "Esegui", the record-limit menu of "Esegui F9", the result
// windows and their arrangements, the recent runs and the "Variabili" page. What a run does
// is the presenter's (QueryEditorPresenter::RunText, RunLimited); here the controls are bound.

#include "query/ui/TQueryEdiitor_dlg.h"

#include "grid/ui/TDBGridImport.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "project/core/TImportManager.h"
#include "query/core/QueryEditorPresenter.h"
#include "query/core/QueryRunPlan.h"
#include "query/core/TQueryManagerQV.h"
#include "query/ui/TChildQuery.h"
#include "sql/ui/TSynMemoSQL.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>

#include <algorithm>
#include <set>

namespace {

// Two callers, Esegui and LimitClick, give runWith the presenter call to make; runWith syncs and
// copies the text, holds the controls, makes the call, then restores them. Result rows reach
// addResult, which files a new window in m_children under a number taken from the presenter.
// FinestreClick works from that same map to arrange or delete the windows, so a window missing
// from it is not arranged. buildRuns connects these pieces and needs the presenter, the model, the
// run button, "Salva tutto" and both menus to exist already.
constexpr int kRecentCaption = 80;

// While a run goes on, the result grid may show the first rows of a result whose rest is
// still arriving: it scrolls and its rows can be selected, but nothing acts on the rows (the
// command and column menus, a title's sort, F8 to F10, a double click, an edit), which would
// see only part of the result.
class GridHold : public QObject {
public:
    explicit GridHold(TDBGridImport* grid)
        : m_grid(grid)
    {
        if (!grid)
            return;
        // The grid's own triggers are kept so that the destructor gives back exactly these,
        // whatever they were.
        m_triggers = grid->editTriggers();
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        for (QObject* o : watched())
            o->installEventFilter(this);
    }
    // Runs also when the run throws. If the grid was deleted meanwhile, the QPointer is null and
    // there is nothing to undo.
    ~GridHold() override
    {
        if (!m_grid)
            return;
        for (QObject* o : watched())
            o->removeEventFilter(this);
        m_grid->setEditTriggers(m_triggers);
    }
    GridHold(const GridHold&) = delete;
    GridHold& operator=(const GridHold&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // True for the two headers and their viewports. A left press on a title is therefore
        // swallowed and cannot sort, while the same press on a row passes and selects it. Wheel
        // and mouse-move events fall to the default branch, so scrolling goes on.
        const bool header = m_grid && watched != m_grid && watched != m_grid->viewport();
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            return header || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton;
        case QEvent::MouseButtonDblClick:
        case QEvent::ContextMenu:
            return true;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            return key == Qt::Key_F8 || key == Qt::Key_F9 || key == Qt::Key_F10;
        }
        default:
            return false;
        }
    }

private:
    // A scroll area gets its mouse events on the viewport and its keys on the widget itself, so
    // both must be filtered, for the grid and for each header.
    std::vector<QObject*> watched() const
    {
        std::vector<QObject*> all { m_grid.data(), m_grid->viewport() };
        for (QHeaderView* h : { m_grid->horizontalHeader(), m_grid->verticalHeader() })
            if (h) {
                all.push_back(h);
                all.push_back(h->viewport());
            }
        return all;
    }

    QPointer<TDBGridImport> m_grid;
    QAbstractItemView::EditTriggers m_triggers;
};

} // namespace

void TQueryEdiitor_dlg::buildRuns()
{
    QueryEditorPresenter& p = *m_presenter;
    p.VariableLines = [this] { return VariableLines(); };
    p.OnCloseResults = [this] { FinestreClick(queryrun::CloseAll); };
    p.OnTileResults = [this] { FinestreClick(queryrun::Tile); };
    p.Log = [this](const QString& line) {
        statusBar()->showMessage(line);
        if (ImportManager)
            ImportManager->RunLog(line);
    };
    m_model->OnUpdateVar = [this](QObject*, const QStringList& values) {
        // ImportManager is a public field that can be set at any time, so it is handed to the
        // presenter just before each use rather than once here.
        m_presenter->Project = ImportManager;
        QStringList lines = VariableLines();
        // The presenter works on a copy of the lines; the table is rebuilt only when it reports at
        // least one change.
        if (m_presenter->UpdateVar(lines, values) > 0)
            SetVariableLines(lines);
    };
    connect(SaveAll, &QPushButton::clicked, this, &TQueryEdiitor_dlg::SalvaTuttoClick);

    // The record-limit menu: a right click on "Esegui F9".
    LimitMenu = new QMenu(this);
    LimitMenu->setObjectName(QStringLiteral("LimitMenu"));
    const struct {
        const char* id;
        const char* italian;
    } limits[] = {
        { "QE_LimitAll", "Mostra tutti i record" },
        { "QE_Limit20", "Mostra i primi 20 record" },
        { "QE_Limit100", "Mostra i primi 100 record" },
        { "QE_LimitFields", "Mostra solo i campi senza record" },
    };
    // The tag is at once the index in limits, the position in the menu and the argument of
    // LimitClick. LimitMenuAt finds its items by position, so a reordered or inserted entry must
    // keep all three in step.
    for (int tag = 0; tag < 4; ++tag) {
        QAction* a = LimitMenu->addAction(plat::txt(limits[tag].id, limits[tag].italian));
        a->setObjectName(QStringLiteral("Limit%1").arg(tag));
        connect(a, &QAction::triggered, this, [this, tag] { LimitClick(tag); });
    }
    ButtonEsegui->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ButtonEsegui, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& pos) { LimitMenuAt(pos); });

    // The recent runs, most recent first.
    QueryRecenti = MenuAzioni->addMenu(plat::txt("QE_RecentRuns", "Query Recenti"));
    QueryRecenti->setObjectName(QStringLiteral("QueryRecenti"));
    // Filled on opening, so runs made since the last time are listed.
    connect(QueryRecenti, &QMenu::aboutToShow, this, &TQueryEdiitor_dlg::fillRecent);

    // The main window's child forms (the project's arrangements).
    MenuFinestre->addSeparator();
    QMenu* main = MenuFinestre->addMenu(plat::txt("QE_MainForm", "MainForm"));
    const struct {
        const char* id;
        const char* italian;
        int tag;
    } arrange[] = {
        { "QE_Tile", "Tile", 5 },
        { "QE_Cascade", "Cascate", 6 },
        { "QE_TileCascade", "Tile-Cascate", 7 },
    };
    for (const auto& w : arrange) {
        // The lambda copies the number, because the arrange array is gone by the time the action
        // is triggered.
        const int tag = w.tag;
        QAction* a = main->addAction(plat::txt(w.id, w.italian));
        a->setObjectName(QStringLiteral("MainForm%1").arg(tag));
        connect(a, &QAction::triggered, this, [this, tag] { FinestreClick(tag); });
    }
}

// Returns false without touching a control when a run is already going on; otherwise returns what
// run returned, with a std::exception counted as failure.
bool TQueryEdiitor_dlg::runWith(const std::function<bool(const QString&)>& run)
{
    if (m_presenter->Running())
        return false;
    SyncText();
    // Copied after SyncText, so the run and afterRunTools get the same text.
    const QString text = Memo1->text();
    m_presenter->Project = ImportManager;
    // Execute1 is already disabled when pause looks at it, so it is not recorded. The restoring
    // loop brings back neither it nor ButtonEsegui; that is left to the calls at the end.
    ButtonStop->setEnabled(true);
    ButtonEsegui->setEnabled(false);
    Execute1->setEnabled(false);
    ProgressBar1->show();
    // A statement runs on a worker lent the origin's connection while this window goes on
    // painting: nothing here that could use the connection (the tree, the diagram, the
    // pages, the menus and their shortcuts) may act until the run ends; Stop and the grid
    // stay.
    std::vector<QPointer<QObject>> paused;
    // Only what is enabled now is recorded, so a command that was off before the run stays off
    // after it. A tool bar inside an already paused page reports itself disabled, is skipped, and
    // comes back with its page.
    const auto pause = [&paused](QObject* o) {
        if (auto* w = qobject_cast<QWidget*>(o); w && w->isEnabled()) {
            w->setEnabled(false);
            paused.emplace_back(w);
        } else if (auto* a = qobject_cast<QAction*>(o); a && a->isEnabled()) {
            a->setEnabled(false);
            paused.emplace_back(a);
        }
    };
    for (QWidget* w : std::initializer_list<QWidget*> {
             menuBar(), SidePanel, PageControl1, ListBoxHost, Button2, DisableSchema })
        pause(w);
    for (QToolBar* bar : findChildren<QToolBar*>())
        pause(bar);
    for (QAction* a : findChildren<QAction*>())
        pause(a);
    bool ok = false;
    try {
        // Lives until run returns or throws, so the grid is released before the controls below are
        // turned on again.
        const GridHold hold(GridOrg);
        ok = run(text);
    } catch (const std::exception&) {
        // The model has shown the error.
        ok = false;
    }
    // An object deleted during the run leaves a null pointer here, which both casts turn into a
    // no-op.
    for (const QPointer<QObject>& o : paused) {
        if (auto* w = qobject_cast<QWidget*>(o.data()))
            w->setEnabled(true);
        else if (auto* a = qobject_cast<QAction*>(o.data()))
            a->setEnabled(true);
    }
    ProgressBar1->hide();
    ButtonStop->setEnabled(false);
    LocalSQL->setVisible(m_model->UseLocalSQL);
    if (ok)
        afterRunTools(text); // Tools
    // Comes after the restoring loop, so that what it enables or disables is not overwritten by
    // it.
    StateChange();
    return ok;
}

bool TQueryEdiitor_dlg::Esegui()
{
    return runWith([this](const QString& text) { return m_presenter->RunText(text); });
}

bool TQueryEdiitor_dlg::LimitMenuAt(const QPoint& pos)
{
    if (m_presenter->Running())
        return false;
    // The diagram may be the master, so the text is brought up to date before it is tested for
    // SELECT.
    SyncText();
    if (!QueryEditorPresenter::LimitMenuOpens(Memo1->text()))
        return false;
    const bool can = m_presenter->CanLimit();
    const QList<QAction*> items = LimitMenu->actions();
    // Only the two counted limits depend on CanLimit; "all" and "fields only" stay available.
    items.at(queryrun::First20)->setEnabled(can);
    items.at(queryrun::First100)->setEnabled(can);
    LimitMenu->popup(ButtonEsegui->mapToGlobal(pos));
    return true;
}

bool TQueryEdiitor_dlg::LimitClick(int tag)
{
    return runWith([this, tag](const QString& text) { return m_presenter->RunLimited(text, tag); });
}

void TQueryEdiitor_dlg::addResult(const QString& statement, plat::DataSet& rows)
{
    addResult([&statement, &rows](TChildQuery& child) { child.SetResult(statement, rows); });
}

// The window is filled before it is registered: when fill throws a plat::Error the window is
// deleted, the error shown, and neither m_children nor the project ever sees it.
void TQueryEdiitor_dlg::addResult(const std::function<void(TChildQuery&)>& fill)
{
    auto* child = new TChildQuery(this);
    child->QueryEditor = this;
    child->ChildNumber = m_presenter->TakeChildNumber();
    child->setObjectName(QStringLiteral("ChildQuery%1").arg(child->ChildNumber));
    try {
        fill(*child);
    } catch (const plat::Error& e) {
        delete child;
        plat::Ui::instance().error(e.message());
        return;
    }
    m_children[child->ChildNumber] = child;
    if (ImportManager) {
        ImportManager->AddFormW(child);
        child->Project = ImportManager;
    }
    // Several statements: the windows wait hidden until the run tiles them; a single one
    // stays hidden, its rows being in the editor's grid as well.
    if (m_presenter->MultiRun())
        return;
    // A result window opens over the editor, inside the screen.
    if (QScreen* s = screen()) {
        const QRect area = s->availableGeometry().adjusted(0, 0, -16, -48);
        QRect r(frameGeometry().topLeft() + QPoint(40, 80), child->size());
        // The size is cut first, so the moves can make the window fit; left and top come last and
        // win. With an area from x 0 to 1903, an 800 wide window and the editor at x 1400, the
        // left edge starts at 1440, the right edge at 2239 is pulled back to 1903, and the left
        // edge ends at 1104.
        r.setSize(r.size().boundedTo(area.size()));
        r.moveRight(std::min(r.right(), area.right()));
        r.moveBottom(std::min(r.bottom(), area.bottom()));
        r.moveLeft(std::max(r.left(), area.left()));
        r.moveTop(std::max(r.top(), area.top()));
        child->setGeometry(r);
    }
    child->show();
    if (m_children.size() > 1)
        FinestreClick(queryrun::Tile);
}

void TQueryEdiitor_dlg::FinestreClick(int tag)
{
    if (tag == queryrun::CloseAll) {
        // A copy is walked, so that an entry taken out of m_children while a window is being
        // deleted does not break the loop. Windows already gone are null, and deleting null does
        // nothing.
        const auto children = m_children;
        for (const auto& [number, child] : children)
            delete child.data();
        m_children.clear();
        // Copied into a set, since RemoveChild may change the presenter's own list during the
        // loop.
        for (const int n : std::set<int>(m_presenter->Children()))
            m_presenter->RemoveChild(n);
        return;
    }
    if (tag >= 5 && tag <= 7) {
        if (!ImportManager)
            return;
        if (tag == 5)
            ImportManager->Tile();
        else if (tag == 6)
            ImportManager->Cascate();
        else
            ImportManager->TileCascate();
        return;
    }
    // The windows are laid over the editor's own frame; the screen is used only when that frame is
    // empty.
    QRect area = frameGeometry();
    if (area.isEmpty() && screen())
        area = screen()->availableGeometry();
    const std::vector<QRect> rects
        = queryrun::ArrangeChildren(tag, int(m_children.size()), area.size());
    std::size_t i = 0;
    for (const auto& [number, child] : m_children) {
        if (!child || i >= rects.size())
            continue;
        if (child->isMinimized())
            child->showNormal();
        // The rectangles are computed from a size alone, starting at 0,0, so they are shifted to
        // the editor's corner: with the editor at 200,100, a rectangle at 0,0 lands at 200,100.
        // The index advances only when a window is placed.
        child->setGeometry(rects[i++].translated(area.topLeft()));
        child->show();
        child->raise();
    }
}

// Rows without a key are left out; a key without a value gives "key=".
QStringList TQueryEdiitor_dlg::VariableLines() const
{
    QStringList lines;
    for (int row = 0; row < ValueListEditor1->rowCount(); ++row) {
        const QTableWidgetItem* key = ValueListEditor1->item(row, 0);
        const QTableWidgetItem* value = ValueListEditor1->item(row, 1);
        if (!key || key->text().isEmpty())
            continue;
        lines << key->text() + QLatin1Char('=') + (value ? value->text() : QString());
    }
    return lines;
}

void TQueryEdiitor_dlg::SetVariableLines(const QStringList& lines)
{
    ValueListEditor1->setRowCount(0);
    for (const QString& line : lines) {
        // Split at the first equals sign: "a=b=c" gives key "a" and value "b=c". Without one, eq
        // is -1, left(-1) returns the whole line as the key, and the value is empty.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const int row = ValueListEditor1->rowCount();
        ValueListEditor1->insertRow(row);
        ValueListEditor1->setItem(row, 0, new QTableWidgetItem(line.left(eq)));
        ValueListEditor1->setItem(
            row, 1, new QTableWidgetItem(eq < 0 ? QString() : line.mid(eq + 1)));
    }
}

void TQueryEdiitor_dlg::SalvaTuttoClick()
{
    m_presenter->Project = ImportManager;
    if (m_presenter->SaveVariables(VariableLines()))
        statusBar()->showMessage(plat::txt("QE_VarSaved", "Variabili salvate nel progetto"));
}

void TQueryEdiitor_dlg::loadVariables()
{
    m_presenter->Project = ImportManager;
    const QStringList lines = m_presenter->LoadVariables();
    // An empty answer leaves the table's present rows as they are.
    if (!lines.isEmpty())
        SetVariableLines(lines);
}

void TQueryEdiitor_dlg::fillRecent()
{
    QueryRecenti->clear();
    const QStringList texts = m_presenter->RecentRuns();
    if (texts.isEmpty()) {
        QueryRecenti->addAction(plat::txt("QE_RecentNone", "(nessuna)"))->setEnabled(false);
        return;
    }
    for (const QString& text : texts) {
        // Line breaks and runs of blanks become single spaces, and an ampersand is doubled because
        // a menu would take a single one as a shortcut mark.
        QString caption = text.simplified().replace(QLatin1Char('&'), QStringLiteral("&&"));
        if (caption.size() > kRecentCaption)
            caption = caption.left(kRecentCaption - 3) + QStringLiteral("...");
        QAction* a = QueryRecenti->addAction(caption);
        a->setToolTip(text);
        connect(a, &QAction::triggered, this, [this, text] {
            // The chosen text becomes the master, as if typed.
            PageControl1->setCurrentIndex(1);
            setText(text);
            m_presenter->TextEdited();
            // setChecked signals a change at once, so the flag must be up before the call and down
            // right after it.
            m_settingText = true;
            DisableSchema->setChecked(true);
            m_settingText = false;
        });
    }
}
