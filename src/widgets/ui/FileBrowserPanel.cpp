/*
 * Builds the browser's widgets and wires them so that a change of folder or mask ends in Refresh,
 * which fills the file list from m_folder and m_mask. The drive box, the folder tree and the
 * special-folder buttons go through SetDirectory, the filter box through SetMask. A row made
 * current by the user or by SelectFile is turned into a full path by pathOf and handed to
 * OnSelect, and m_filling silences that while the list is rebuilt. The constructor ends by showing
 * the home folder, before a window can have set its callbacks, so that first listing is reported
 * to nobody.
 */
#include "widgets/ui/FileBrowserPanel.h"

#include "platform/sys/Paths.h"
#include "platform/ui/LangText.h"
#include "widgets/ui/FolderWidgets.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

using plat::txt;

FileBrowserPanel::FileBrowserPanel(const QString& filter, const QString& mask, QWidget* parent)
    : QWidget(parent)
    , m_mask(mask)
{
    setObjectName(QStringLiteral("FileBrowserPanel"));
    MenuVirtualImage = new QToolButton(this);
    MenuVirtualImage->setObjectName(QStringLiteral("MenuVirtualImage"));
    MenuVirtualImage->setText(QStringLiteral("\u2630"));
    MenuVirtualImage->setToolTip(txt("FileBrowserPanel_Toggle", "Apri o chiudi l'elenco dei file"));
    SplitView = new QWidget(this);
    SplitView->setObjectName(QStringLiteral("SplitView"));
    SplitView->setFixedWidth(250);

    // The captions of these buttons come from the language texts, so their widths are only known
    // at run time and are summed further down.
    UsersButton = new QPushButton(txt("FileBrowserPanel_Desktop", "Desktop"), SplitView);
    UsersButton->setObjectName(QStringLiteral("UsersButton"));
    DashboardButton = new QPushButton(txt("FileBrowserPanel_Documents", "Documenti"), SplitView);
    DashboardButton->setObjectName(QStringLiteral("DashboardButton"));
    AcctsButton = new QPushButton(txt("FileBrowserPanel_Recent", "Recenti"), SplitView);
    AcctsButton->setObjectName(QStringLiteral("AcctsButton"));
    DriveComboBox1 = folderwidgets::driveCombo(SplitView);
    m_dirs = new QFileSystemModel(this);
    DirectoryListBox1 = folderwidgets::folderTree(SplitView, m_dirs);
    FilterComboBox1 = new QComboBox(SplitView);
    FilterComboBox1->setObjectName(QStringLiteral("FilterComboBox1"));
    // Descriptions and masks alternate, and m_masks keeps the same order as the box entries so
    // that an entry's index finds its mask. "JSON|*.json|All|*.*" gives the entries "JSON
    // (*.json)" and "All (*.*)" with the masks "*.json" and "*.*"; a last description without a
    // mask is dropped.
    const QStringList parts = filter.split(u'|');
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        FilterComboBox1->addItem(QStringLiteral("%1 (%2)").arg(parts[i], parts[i + 1]));
        m_masks << parts[i + 1];
    }
    FileListBox1 = new QListWidget(SplitView);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));

    auto* specials = new QHBoxLayout;
    int buttonsWidth = 0;
    for (QPushButton* b : { UsersButton, DashboardButton, AcctsButton }) {
        // In a dialog a push button is auto-default, and Enter could press one of these instead of
        // the dialog's own button.
        b->setAutoDefault(false);
        b->setMinimumWidth(b->sizeHint().width());
        // The 8 allows for the gap beside each button: hints of 90, 100 and 80 sum to 294, and
        // with the 12 added below the panel becomes 306 wide instead of 250.
        buttonsWidth += b->sizeHint().width() + 8;
        specials->addWidget(b);
    }
    // The panel keeps its width unless the three captions of the language need more.
    SplitView->setFixedWidth(std::max(250, buttonsWidth + 12));
    auto* inner = new QVBoxLayout(SplitView);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addLayout(specials);
    inner->addWidget(DriveComboBox1);
    inner->addWidget(DirectoryListBox1, 1);
    inner->addWidget(FilterComboBox1);
    inner->addWidget(FileListBox1, 1);
    auto* head = new QVBoxLayout;
    head->addWidget(MenuVirtualImage);
    head->addStretch();
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addLayout(head);
    root->addWidget(SplitView);

    connect(MenuVirtualImage, &QToolButton::clicked, this, [this] { MenuVirtualImageClick(); });
    connect(UsersButton, &QPushButton::clicked, this, [this] { SpeedButton1Click(0); });
    connect(DashboardButton, &QPushButton::clicked, this, [this] { SpeedButton1Click(1); });
    connect(AcctsButton, &QPushButton::clicked, this, [this] { SpeedButton1Click(2); });
    // The activated signal comes from the user only and also when the same entry is picked again,
    // so choosing the current drive once more returns to its root.
    connect(DriveComboBox1, &QComboBox::activated, this,
        [this](int i) { SetDirectory(DriveComboBox1->itemText(i)); });
    connect(DirectoryListBox1, &QTreeView::clicked, this,
        [this](const QModelIndex& index) { SetDirectory(m_dirs->filePath(index)); });
    connect(FilterComboBox1, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < m_masks.size())
            SetMask(m_masks[i]);
    });
    // Clearing the list reports row -1 and refilling may move the current row; neither is a choice
    // of the user, so both tests must pass before OnSelect is called.
    connect(FileListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_filling && row >= 0 && OnSelect)
            OnSelect(pathOf(row));
    });
    connect(FileListBox1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (OnActivate)
            OnActivate(pathOf(FileListBox1->row(item)));
    });
    // Setting the index here does not emit activated, so SetMask is not called; m_mask already
    // holds the mask. A mask that is not among the entries still filters the list, while the box
    // stays on its first entry.
    const int first = int(m_masks.indexOf(mask));
    if (first >= 0)
        FilterComboBox1->setCurrentIndex(first);
    // This must stay last: it uses the folder model, the tree and the file list made above.
    SetDirectory(QDir::homePath());
}

// The list items hold bare file names, so the path is only right while m_folder is the folder they
// were listed from; SetDirectory keeps the two together. A row without an item gives an empty
// string.
QString FileBrowserPanel::pathOf(int row) const
{
    const QListWidgetItem* item = FileListBox1->item(row);
    return item ? plat::joinPath(m_folder, item->text()) : QString();
}

void FileBrowserPanel::SetDirectory(const QString& folder)
{
    // The empty test is needed on its own because QDir takes an empty path as the current
    // directory, which exists. A refused folder leaves the previous folder and its list as they
    // are.
    if (folder.isEmpty() || !QDir(folder).exists())
        return;
    m_folder = QDir(folder).absolutePath();
    const QModelIndex index = m_dirs->index(m_folder);
    // Moving the tree's current item emits no clicked signal, so this does not come back into
    // SetDirectory.
    DirectoryListBox1->setCurrentIndex(index);
    DirectoryListBox1->scrollTo(index);
    Refresh();
}

void FileBrowserPanel::SetMask(const QString& mask)
{
    m_mask = mask;
    Refresh();
}

// Lists the files of m_folder that match m_mask, by name and without regard to case. The selection
// is lost, and OnSelect is not called for it.
void FileBrowserPanel::Refresh()
{
    m_filling = true;
    FileListBox1->clear();
    // One mask may hold several patterns: "*.json;*.xml" becomes two name filters. An empty mask
    // leaves no filter, and then all file names match.
    QStringList masks = m_mask.split(u';', Qt::SkipEmptyParts);
    // As a wildcard "*.*" demands a dot in the name, so files without an extension would be left
    // out; "*" takes them in.
    for (QString& m : masks)
        if (m == QLatin1String("*.*"))
            m = QStringLiteral("*");
    QDir dir(m_folder);
    dir.setNameFilters(masks);
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    FileListBox1->addItems(dir.entryList());
    m_filling = false;
}

// Looks only among the files listed now, so the folder and the mask must be set first. Making the
// item current calls OnSelect through currentRowChanged, but not when that row was current
// already.
bool FileBrowserPanel::SelectFile(const QString& name)
{
    const auto found = FileListBox1->findItems(name, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    FileListBox1->setCurrentItem(found.front());
    return true;
}

void FileBrowserPanel::MenuVirtualImageClick()
{
    SetOpen(!IsOpen());
}

// OnOpened runs after the browser is shown, and again on a call with true when it is already open.
void FileBrowserPanel::SetOpen(bool open)
{
    SplitView->setVisible(open);
    if (open && OnOpened)
        OnOpened();
}

bool FileBrowserPanel::IsOpen() const
{
    // isHidden tells whether the browser itself was closed; isVisible would also be false while
    // the surrounding window is not yet shown.
    return !SplitView->isHidden();
}

void FileBrowserPanel::SpeedButton1Click(int tag)
{
    // No desktop has a recent-items folder here: "Recenti" goes to the window's own, else to
    // the home folder.
    const QString folder = tag == 0
        ? QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)
        : tag == 1     ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
        : RecentFolder ? RecentFolder()
                       : QDir::homePath();
    // An empty answer, from the system or from RecentFolder, is ignored by SetDirectory and the
    // browser stays where it is; the home folder is used only when RecentFolder is not set.
    SetDirectory(folder);
}
