/*
 * Shows project files as tiles and runs the clicked one with the manager's outputs redirected to
 * this dialog. showEvent() collects m_files, rebuild() filters them by the search text and has
 * ProjectList1 lay them out, and a click comes back through ProjectList1ClickButton(). The manager
 * is shared with its other users, so each sink pointer set here is put back or cleared: the run's
 * sinks when the run ends, ProgressBarRest when the dialog is hidden or destroyed.
 */
#include "app/lib/TProjectSelDLG.h"

#include "app/core/ProjectTiles.h"
#include "app/core/UpdateCheck.h"
#include "app/lib/TPanelUpdate.h"
#include "app/lib/TProjectList.h"
#include "app/lib/WidgetBindings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

TProjectSelDLG::TProjectSelDLG(TImportManager& manager, QWidget* parent)
    : QDialog(parent)
    , m_manager(manager)
{
    setObjectName(QStringLiteral("TProjectSelDLG"));
    setWindowTitle(plat::txt("IDS_PSD1", "Seleziona progetto"));
    resize(1000, 700);

    auto* top = new QHBoxLayout;
    auto* label = new QLabel(plat::txt("IDS_PSD2", "Trova progetto:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    SearchBox1 = new QLineEdit(this);
    SearchBox1->setObjectName(QStringLiteral("SearchBox1"));
    SearchBox1->setClearButtonEnabled(true);
    label->setBuddy(SearchBox1);
    top->addWidget(label);
    top->addWidget(SearchBox1, 1);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ProjectList1 = new TProjectList;
    // The scroll area takes ownership of the list, which is why it was created without a parent.
    ScrollBox1->setWidget(ProjectList1);
    // The list keeps the size CreatePanel() gives it, and the area scrolls over it instead of
    // squeezing it.
    ScrollBox1->setWidgetResizable(false);
    ProjectList1->OnClickButton = [this](QPushButton*) { ProjectList1ClickButton(); };

    LInfo = new QLabel(this);
    LInfo->setObjectName(QStringLiteral("LInfo"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar2 = new QProgressBar(this);
    ProgressBar2->setObjectName(QStringLiteral("ProgressBar2"));
    Report = new TMemoReport(this);
    MemoReport1 = new QListView(this);
    MemoReport1->setObjectName(QStringLiteral("MemoReport1"));
    MemoReport1->setModel(Report);
    MemoReport1->setUniformItemSizes(true);
    MemoReport1->setFixedHeight(70);
    Button2 = new QPushButton(plat::txt("IDS_PSD3", "Chiudi"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto* bottom = new QGridLayout;
    bottom->addWidget(LInfo, 0, 0, 1, 2);
    bottom->addWidget(ProgressBar1, 1, 0);
    bottom->addWidget(ProgressBar2, 1, 1);
    bottom->addWidget(MemoReport1, 2, 0, 1, 2);
    bottom->addWidget(Button2, 2, 2, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ScrollBox1, 1);
    layout->addLayout(bottom);

    // The bindings are what the manager gets to see in place of the widgets. They belong to the
    // dialog, so the manager must not hold on to them after it is gone.
    m_label = std::make_unique<LabelBinding>(LInfo);
    m_progress = std::make_unique<ProgressBinding>(ProgressBar1);
    m_rest = std::make_unique<ProgressBinding>(ProgressBar2);
    // Each keystroke filters m_files again; the folder or table is not read until the next show.
    connect(SearchBox1, &QLineEdit::textChanged, this, [this] { rebuild(); });
}

TProjectSelDLG::~TProjectSelDLG()
{
    // If the dialog is destroyed while still visible, hideEvent() of this class is no longer
    // reached, and the manager would keep a pointer to a deleted binding. A sink set by someone
    // else in the meantime is left alone.
    if (m_manager.ProgressBarRest == m_rest.get())
        m_manager.ProgressBarRest = nullptr;
}

void TProjectSelDLG::checkForUpdates()
{
    // A second call neither adds another strip nor starts another check.
    if (PanelUpdate)
        return;
    PanelUpdate = new TPanelUpdate(this);
    PanelUpdate->setObjectName(QStringLiteral("PanelUpdate1"));
    connect(PanelUpdate, &TPanelUpdate::OnMessage, this,
        [this](const QString& text) { Report->AddR(text, true); });
    // The cast relies on the constructor having installed a QVBoxLayout; index 0 puts the strip
    // above the search row.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, PanelUpdate);
    PanelUpdate->setFileVersionHttp(UpdateCheck::settingsAddress());
    PanelUpdate->CheckUpdate();
}

void TProjectSelDLG::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // The pointer is cleared only while it is still this dialog's own, so a sink installed later
    // by other code survives.
    if (m_restSet && m_manager.ProgressBarRest == m_rest.get())
        m_manager.ProgressBarRest = nullptr;
    m_restSet = false;
}

void TProjectSelDLG::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The endpoints' transfers report into the chooser's own bar while it is shown.
    m_manager.ProgressBarRest = m_rest.get();
    m_restSet = true;
    // The list is collected anew on each show, so files or favourites added while the dialog was
    // hidden appear.
    m_files.clear();
    if (TableProject && TableProject->Active()) {
        // FindField() may give null; the loop is then skipped and no tiles are shown. There is no
        // fall back to the folder once the table is active.
        plat::Field* path = TableProject->FindField(QStringLiteral("Path"));
        TableProject->First();
        while (path && !TableProject->Eof()) {
            if (!path->AsString().isEmpty())
                m_files.append(path->AsString());
            TableProject->Next();
        }
        // Leaves the table on its first record rather than at the end, where the loop stopped.
        TableProject->First();
    } else {
        m_files = ProjectTiles::projectFiles(Direcorty);
    }
    rebuild();
}

void TProjectSelDLG::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Only a wider window lays the tiles out again.
    if (isVisible() && ScrollBox1->viewport()->width() > m_builtWidth)
        rebuild();
}

// Filters m_files and lays the tiles out for the present viewport width. The steps run in a fixed
// order: free the size, set the width, then build, because CreatePanel() reads the list's width to
// work out the grid.
void TProjectSelDLG::rebuild()
{
    // Surrounding blanks are ignored, and the folder part of a path does not count: "rome" finds
    // "C:/x/Rome.TSP" but not "C:/rome/x.TSP".
    const QString search = SearchBox1->text().trimmed();
    QStringList shown;
    for (const QString& f : m_files)
        if (search.isEmpty() || QFileInfo(f).fileName().contains(search, Qt::CaseInsensitive))
            shown.append(f);
    // Remembered for resizeEvent(). Built at 980, a viewport of 900 keeps the tiles and scrolls,
    // while 1200 builds them again.
    m_builtWidth = ScrollBox1->viewport()->width();
    // The previous CreatePanel() fixed the size, and resize() would be held to that old value
    // unless both limits are lifted.
    ProjectList1->setMinimumSize(0, 0);
    ProjectList1->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    ProjectList1->resize(m_builtWidth, ProjectList1->height());
    ProjectList1->CreatePanel(shown);
    // CreatePanel() sets no size for an empty list, so the old height would leave an empty area to
    // scroll through.
    if (shown.isEmpty())
        ProjectList1->resize(m_builtWidth, 1);
}

void TProjectSelDLG::ProjectList1ClickButton()
{
    const QString file = ProjectList1->SelectedFile;
    // Covers a click without a file and a run that ProjectTiles already has under way; nothing has
    // been redirected yet, so a plain return is enough.
    if (file.isEmpty() || ProjectTiles::running())
        return;
    ProgressBar1->setMaximum(10);
    // The manager's current sinks are kept for Back to restore. ProgressBarRest is saved too,
    // although it is not replaced here, so a change made to it during the run is undone.
    TMemoReport* memo = m_manager.MemoInfo;
    ProgressSink* bar = m_manager.ProgressBar;
    ProgressSink* move = m_manager.ProgressBarMove;
    StatusSink* info = m_manager.LabelInfo;
    ProgressSink* rest = m_manager.ProgressBarRest;
    m_manager.MemoInfo = Report;
    m_manager.ProgressBar = m_progress.get();
    // Both kinds of progress share ProgressBar1; ProgressBar2 is left to the transfers.
    m_manager.ProgressBarMove = m_progress.get();
    m_manager.LabelInfo = m_label.get();
    // Restores the sinks and resets the bars on each way out, including the return after an error
    // and exceptions that are not caught below. It acts at the end of the method, so the messages
    // below are given while the dialog's sinks are still in place.
    struct Back {
        TProjectSelDLG* d;
        TImportManager& m;
        TMemoReport* memo;
        ProgressSink* bar;
        ProgressSink* move;
        StatusSink* info;
        ProgressSink* rest;
        ~Back()
        {
            m.MemoInfo = memo;
            m.ProgressBar = bar;
            m.ProgressBarMove = move;
            m.LabelInfo = info;
            m.ProgressBarRest = rest;
            d->ProgressBar1->setValue(0);
            d->ProgressBar2->setValue(0);
        }
    } back { this, m_manager, memo, bar, move, info, rest };
    bool ok = false;
    try {
        ok = ProjectTiles::run(m_manager, file, Params);
    } catch (const plat::Error& e) {
        // Logged before the message is shown, so the error stays readable in the list afterwards.
        Report->AddR(QStringLiteral("[E] ") + e.message(), true);
        plat::Ui::instance().error(e.message());
        return;
    }
    // A run that returns false ends without a message here, as does one for which
    // IsProjectAnalisi() holds.
    if (ok && !m_manager.IsProjectAnalisi())
        plat::Ui::instance().inform(
            plat::txt("TProjectSelDLG_ProceduraTerminata", "Procedura terminata"));
}
