// The query editor's side panel, at the window's left: a menu image that opens the panel to
// its full width or closes it to a strip, and a button that shows in it either the recent
// query files or a file browser of query and text files. The recent list is the one of the
// File menu's "Recenti" ("queryfile.ini", read by one recent-files component); opening an
// entry opens it as that menu does, deleting one takes it out of the file. A double click in
// the browser's file list opens a query file as "Apri query file.." does and any other file
// as SQL text; which is which is the presenter's.

#include "query/ui/TQueryEdiitor_dlg.h"

#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "query/core/QueryEditorPresenter.h"
#include "widgets/core/TListRecentModel.h"
#include "widgets/core/TMRUQV.h"
#include "widgets/ui/FileBrowserPanel.h"
#include "widgets/ui/TListRecent.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kPanelOpenWidth = 250;
constexpr int kPanelRecentFiles = 40;

// The application-data folder that holds the platform's recent items, where there is one.
QString recentItemsParent()
{
#ifdef Q_OS_WIN
    return qEnvironmentVariable("APPDATA");
#else
    return {};
#endif
}

} // namespace

void TQueryEdiitor_dlg::buildPanel()
{
    SplitView = new QWidget(centralWidget());
    SplitView->setObjectName(QStringLiteral("SplitView"));
    if (auto* root = qobject_cast<QBoxLayout*>(centralWidget()->layout()))
        root->insertWidget(0, SplitView);

    MenuVirtualImage = new QToolButton(SplitView);
    MenuVirtualImage->setObjectName(QStringLiteral("MenuVirtualImage"));
    MenuVirtualImage->setText(QStringLiteral("\u2630"));
    MenuVirtualImage->setToolTip(plat::txt("QE_PanelToggle", "Apri o chiudi il pannello"));
    SpeedButton12 = new QToolButton(SplitView);
    SpeedButton12->setObjectName(QStringLiteral("SpeedButton12"));
    SpeedButton12->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(0, 0, 0, 0);
    strip->addWidget(MenuVirtualImage);
    strip->addWidget(SpeedButton12);
    strip->addStretch();

    // The recent query files, with their own search box.
    RecentPanel = new QWidget(SplitView);
    RecentPanel->setObjectName(QStringLiteral("RecentPanel"));
    SearchBox1 = new QLineEdit(RecentPanel);
    SearchBox1->setObjectName(QStringLiteral("SearchBox1"));
    SearchBox1->setPlaceholderText(plat::txt("QE_PanelSearch", "Cerca"));
    SearchBox1->setClearButtonEnabled(true);
    ListRecent1 = new TListRecent(RecentPanel);
    ListRecent1->setObjectName(QStringLiteral("ListRecent1"));
    ListRecent1->setDrawing(TListRecentModel::TypeDrawing::query);
    ListRecent1->EnablePreferiti = true;
    ListRecent1->SetSearch(SearchBox1);
    ListRecent1->OpenFile = [this](const QString& path) { ListRecent1OpenFile(path); };
    ListRecent1->OnDeleteItem = [this] { ListRecent1DeleteItem(); };
    auto* recent = new QVBoxLayout(RecentPanel);
    recent->setContentsMargins(0, 0, 0, 0);
    recent->addWidget(SearchBox1);
    recent->addWidget(ListRecent1, 1);

    // The file browser: always open inside the panel, which opens and closes it.
    NavPanel = new FileBrowserPanel(
        plat::txt("QE_PanelFilter", "Query file|*.qrsv|Query text file|*.tqt|All File|*.*"),
        QStringLiteral("*.qrsv"), SplitView);
    NavPanel->setObjectName(QStringLiteral("NavPanel"));
    NavPanel->MenuVirtualImage->hide();
    NavPanel->SplitView->setMinimumWidth(0);
    NavPanel->SplitView->setMaximumWidth(QWIDGETSIZE_MAX);
    NavPanel->OnActivate = [this](const QString& path) { FileListBox1DblClick(path); };
    NavPanel->RecentFolder = [this] {
        QStringList files;
        for (const tMenuProjectList& e : MRUQV2->entries())
            files << e.File;
        return QueryEditorPresenter::RecentItemsFolder(recentItemsParent(), files);
    };

    auto* side = new QVBoxLayout(SplitView);
    side->setContentsMargins(0, 0, 0, 0);
    side->addLayout(strip);
    side->addWidget(RecentPanel, 1);
    side->addWidget(NavPanel, 1);

    connect(MenuVirtualImage, &QToolButton::clicked, this, [this] { MenuVirtualImageClick(); });
    connect(SpeedButton12, &QToolButton::clicked, this, [this] { SpeedButton12Click(); });

    // One component over "queryfile.ini" feeds the list and the File menu's "Recenti"; the
    // presenter writes the file, the component reads it again after each write.
    MRUQV2 = new TMRUQV(this);
    MRUQV2->setObjectName(QStringLiteral("MRUQV2"));
    MRUQV2->MaxFile = kPanelRecentFiles;
    MRUQV2->FileIni = QueryEditorPresenter::RecentFilesIni();
    MRUQV2->SetListaRecenti(ListRecent1->model());
    m_presenter->OnRecentFiles = [this] { MRUQV2->ReadList(true); };
    MRUQV2->ReadList(true);
    showPanelParts();
}

bool TQueryEdiitor_dlg::PanelOpen() const
{
    return m_panelOpen;
}

void TQueryEdiitor_dlg::showPanelParts()
{
    // Closed, the panel is a strip with its menu image; open, it shows the recent list or
    // the browser, and the button names the other one.
    SplitView->setFixedWidth(
        m_panelOpen ? kPanelOpenWidth : MenuVirtualImage->sizeHint().width() + 4);
    SpeedButton12->setVisible(m_panelOpen);
    RecentPanel->setVisible(m_panelOpen && !m_browserShown);
    NavPanel->setVisible(m_panelOpen && m_browserShown);
    SpeedButton12->setText(m_browserShown ? plat::txt("QE_PanelRecent", "Query recenti")
                                          : plat::txt("QE_PanelBrowser", "Sfoglia file"));
    SpeedButton12->setToolTip(m_browserShown
            ? plat::txt("QE_PanelRecentHint", "Mostra i file query recenti")
            : plat::txt("QE_PanelBrowserHint", "Mostra le cartelle e i file"));
}

void TQueryEdiitor_dlg::MenuVirtualImageClick()
{
    m_panelOpen = !m_panelOpen;
    showPanelParts();
}

void TQueryEdiitor_dlg::SpeedButton12Click()
{
    m_browserShown = !m_browserShown;
    showPanelParts();
}

void TQueryEdiitor_dlg::FileListBox1DblClick(const QString& path)
{
    if (path.isEmpty())
        return;
    if (QueryEditorPresenter::IsQueryFile(path)) {
        openAndRemember(path);
        return;
    }
    QString text;
    try {
        text = m_presenter->OpenTextFile(path);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return;
    }
    showLoaded(text, QString(), true);
}

void TQueryEdiitor_dlg::ListRecent1OpenFile(const QString& path)
{
    OpenRecentFile(path);
}

void TQueryEdiitor_dlg::ListRecent1DeleteItem()
{
    const int row = ListRecent1->ItemIndex();
    const QString path = ListRecent1->GetCurFileName(true);
    if (row < 0 || path.isEmpty())
        return;
    try {
        QueryEditorPresenter::RemoveRecentFile(path, MRUQV2->FileIni);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return;
    }
    MRUQV2->ReadList(true);
    ListRecent1->setItemIndex(QueryEditorPresenter::RowAfterDelete(row, ListRecent1->count()));
}
