/*
 * Runs the schema drawing window: a canvas of table windows and relations, with a field editor,
 * saved queries and SQL scripts around it. The core holds the schema and the query manager, while
 * the widgets send it commands and show its state. The constructor builds the widgets, binds the
 * manager's hooks to them and then attaches the recent file list, which needs the list model made
 * during the build. Menus, tool bar and several buttons share actions looked up by name in
 * m_actions. The chosen drawing page sets the manager's rule mode, and OnModified brings changes
 * back to the Save command and the caption.
 */
#include "designer/ui/TDisegnaDlg.h"

#include "dbobjects/core/MappingFiles.h"
#include "dbobjects/core/TImportInfo.h"
#include "dbobjects/core/TSQLConvert.h"
#include "dbobjects/ui/QueryModelTreeLink.h"
#include "dbobjects/ui/TListViewSQL.h"
#include "designer/core/TDisegnaDlgCore.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ToolBarRows.h"
#include "query/core/RuleLineList.h"
#include "query/core/RuleLines.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "query/ui/TScrollBoxSQL.h"
#include "query/ui/TTableFieldsDlg.h"
#include "sql/ui/TSynMemoSQL.h"
#include "widgets/core/TListRecentModel.h"
#include "widgets/core/TMRUQV.h"

#include <QAbstractListModel>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

using plat::txt;

// The rule list under the canvas: one line per rule of the model, in map order.
class TDisegnaDlg::RuleList : public RuleLineList {
public:
    explicit RuleList(QListWidget* list)
        : m_list(list)
    {
    }
    void UpdateRules(TQueryManagerQV& manager) override
    {
        // The list is rebuilt from scratch, so a row number in it is the position of the rule in
        // manager.Rules. The current row is lost by the clearing and has to be set again by
        // whoever needs it.
        m_list->clear();
        m_list->addItems(rulelines::Lines(manager.Rules));
    }
    void Clear() override { m_list->clear(); }
    int ItemIndex() const override { return m_list->currentRow(); }
    void SetItemIndex(int index) override { m_list->setCurrentRow(index); }

private:
    QListWidget* m_list;
};

// The saved queries as the grid shows them: the name in bold, the SQL below it in italics;
// rows whose name does not hold the search text (case-sensitive) are hidden by the view.
class TDisegnaDlg::QueryModel : public QAbstractListModel {
public:
    QueryModel(plat::MemTable& table, QObject* parent)
        : QAbstractListModel(parent)
        , m_table(table)
    {
    }
    // Takes a snapshot of the table's names and SQL texts into m_rows. The view then reads the
    // snapshot and does not move the table's cursor, but a change to the table shows only after
    // the next reload. A closed table gives an empty list.
    void reload()
    {
        beginResetModel();
        m_rows.clear();
        if (m_table.Active()) {
            // The walk below moves the table's cursor to the end, so the record number is kept and
            // put back. The range test skips the restore when the table had no current record, or
            // when the number no longer fits the record count.
            const int keep = m_table.RecNo();
            for (m_table.First(); !m_table.Eof(); m_table.Next())
                m_rows.append({ m_table.FieldByName(QStringLiteral("Nome"))->AsString(),
                    m_table.FieldByName(QStringLiteral("SQL"))->AsString() });
            if (keep > 0 && keep <= m_table.RecordCount())
                m_table.setRecNo(keep);
        }
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const auto& r = m_rows.at(index.row());
        // Line breaks in the SQL become blanks before the cut at 50 characters, so each item keeps
        // two lines. The name "Orders" with the SQL "SELECT *", a line break and "FROM T" shows
        // "Orders" above "SELECT * FROM T".
        if (role == Qt::DisplayRole)
            return r.first + QLatin1Char('\n') + QString(r.second).replace(u'\n', u' ').left(50);
        if (role == Qt::ToolTipRole)
            return r.second;
        // The bare name, without the SQL part of the display text. The search box filters on this
        // role, so a word that occurs in the SQL alone does not match.
        if (role == Qt::UserRole)
            return r.first;
        return {};
    }

private:
    plat::MemTable& m_table;
    QList<QPair<QString, QString>> m_rows;
};

namespace {

QToolButton* dsgToolButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QPushButton* dsgButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    // The name is what findChild looks for: NewQueryExecute finds the SaveQuery and SaveQueryAs
    // buttons by it, so a name changed here must be changed there as well.
    b->setObjectName(QString::fromLatin1(name));
    // The caption stays whole in every language when the page is short of room.
    b->setMinimumWidth(b->sizeHint().width());
    return b;
}

QCheckBox* dsgCheck(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QCheckBox(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumWidth(b->sizeHint().width());
    return b;
}

QString dsgFolderOf(const QString& file)
{
    return QFileInfo(file).absolutePath();
}

// Whether the type map (lines "ftString=VARCHAR(<SIZE>)") gives the type a column type.
bool dsgMapped(const QStringList& typeMap, const QString& type)
{
    // The first line whose name matches decides. In "ftString=VARCHAR(<SIZE>)" the sign is at 8,
    // the name is "ftString" and the rest is not blank, so the answer is true; "ftString=" gives
    // false. A line without "=", or with nothing before it, is passed over.
    for (const QString& line : typeMap) {
        const qsizetype at = line.indexOf(u'=');
        if (at > 0 && line.left(at).trimmed().compare(type, Qt::CaseInsensitive) == 0)
            return !line.mid(at + 1).trimmed().isEmpty();
    }
    return false;
}

bool dsgHasDatabase(const TImporter* imp)
{
    // The order of the tests matters: the pointer is checked before it is used, and the database
    // name is asked for only on an active importer. A null importer therefore simply counts as
    // having no database, and callers need no check of their own.
    return imp && imp->Active && !imp->GetDataBaseName(false).isEmpty();
}

} // namespace

TDisegnaDlg::RecentListMaker& TDisegnaDlg::recentListMaker()
{
    // A static inside the function is made at the first call, so the maker can be set before any
    // dialog exists, whatever the order in which modules start. It begins empty, and
    // buildRecentPanel then makes its plain list instead.
    static RecentListMaker maker;
    return maker;
}

TDisegnaDlg::TDisegnaDlg(QWidget* parent)
    : QWidget(parent)
    , m_core(std::make_unique<TDisegnaDlgCore>())
    , m_convert(std::make_unique<dbobjects::TSQLConvert>())
{
    setObjectName(QStringLiteral("DisegnaDlg"));
    setWindowTitle(m_core->Caption());
    build();
    bindModel();
    // This has to follow build(), because SetListaRecenti takes the RecentModel that
    // buildRecentPanel creates. Handlers connected during the build also use MRUQV1, but they read
    // the member when they run, by which time it is set.
    MRUQV1 = new TMRUQV(this);
    MRUQV1->setObjectName(QStringLiteral("MRUQV1"));
    MRUQV1->MaxFile = 40;
    MRUQV1->FileIni = plat::joinPath(plat::Folders::userDir(), QStringLiteral("c_schema.ini"));
    MRUQV1->SetListaRecenti(RecentModel);
    MRUQV1->OnClickItemFile = [this](const QString& f) { OpenSchema(f); };
    connect(MRUQV1, &TMRUQV::changed, this, [this] { refreshRecentMenu(); });
    m_core->OnRecentFile = [this](const QString& file) {
        MRUQV1->AddFile(file, dsgFolderOf(file), QString(), QString(), QStringLiteral("RL"));
        // The hook is called from the core, so a failed write of the recent list is reported here
        // and does not break off the work that led to the call. The entry has already been added
        // to the list in memory by then.
        try {
            MRUQV1->WriteList();
        } catch (const plat::Error& e) {
            plat::Ui::instance().error(e.message());
        }
    };
    m_core->OnModified = [this](bool modified) { setModifiedView(modified); };
    // The page signal was connected after the three pages had been added, so it did not fire for
    // the first one. The call by hand puts the relational mode, the filter and the visible lists
    // in force.
    PageControl3Change(0);
    setModifiedView(false);
    // setModifiedView enables these commands whatever its argument, so this loop has to come after
    // it to leave them off at the start. They come on with the next call of setModifiedView, which
    // the core makes through OnModified.
    for (const char* n : { "ToolButton11", "SaveAs", "NewTable", "SQLATTIVA", "SQLALLDB", "Save" })
        action(QString::fromLatin1(n))->setEnabled(false);
}

TDisegnaDlg::~TDisegnaDlg()
{
    // The hooks hold lambdas that capture this dialog. They are emptied first, so that nothing the
    // core or the manager does while it is being torn down can call into a dialog that is half
    // destroyed.
    m_core->OnModified = nullptr;
    m_core->OnRecentFile = nullptr;
    TQueryManagerQV& m = m_core->QueryManagerQV1();
    m.OnClickField = nullptr;
    m.OnActiveFormChild = nullptr;
    m.OnBeforeAddRules = nullptr;
    // The manager holds a plain pointer to the rule list that m_ruleList owns. It is cleared here
    // so that the pointer does not outlive its target while the members are destroyed.
    m.ListRuleSQL = nullptr;
    // The canvas's windows go before the model's states.
    delete ScrollBoxSQL1;
    ScrollBoxSQL1 = nullptr;
}

QList<QMenu*> TDisegnaDlg::menus() const
{
    // The menu bar of this widget stays hidden, so its top-level menus are handed out here for a
    // host to show. They still belong to MainMenu1, and the caller must not delete them.
    QList<QMenu*> out;
    for (QAction* a : MainMenu1->actions())
        if (a->menu())
            out << a->menu();
    return out;
}

QAction* TDisegnaDlg::action(const QString& name) const
{
    // An unknown name gives null. Callers in this class use the result directly, so a name passed
    // here must be one that buildMenus has registered, spelled in the same case.
    return m_actions.value(name);
}

// ---- Layout ----

void TDisegnaDlg::build()
{
    // The menus come first because the tool bar below is filled with actions taken from m_actions,
    // and buildMenus is what puts them there.
    buildMenus();
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const char* n : { "Nuovoschema", "Open", "Save", "SaveAs", "NewTable", "ImportFromOrg",
             "ImportFromDest", "ToolButton4", "ToolButton5", "ToolButton6", "ToolButton11",
             "ToolButton13", "ToolButton12" })
        bar->addAction(action(QString::fromLatin1(n)));
    top->addWidget(bar);
    // The commands that do not fit in the window's width, in a row under the first.
    auto* bar2 = new QToolBar(this);
    bar2->setObjectName(QStringLiteral("ToolBar2"));
    bar2->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    top->addWidget(bar2);
    // The width budget is 1200 - 16 = 1184. Both bars are passed in order, and the second starts
    // empty, ready to take the buttons that the first has no room for.
    plat::fitToolBars({ bar, bar2 }, 1200 - 16);

    auto* split = new QSplitter(Qt::Horizontal, this);
    top->addWidget(split, 1);

    // The order of these calls fixes the splitter's indexes: 0 recent files, 1 object tree, 2
    // centre, 3 right panel. The stretch factors and sizes below rely on it, and so does
    // SplitViewOpened, which gives spare width to index 2.
    QWidget* recent = buildRecentPanel(split);
    buildObjectTree(split);
    buildCentre(split);
    // The right panel: the drawing modes and the field editor.
    PageControl2 = new QTabWidget(split);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    auto* drawing = new QWidget(PageControl2);
    buildDrawing(drawing);
    PageControl2->addTab(drawing, txt("TDisegnaDlg_TabDrawing", "Drawing"));
    auto* editor = new QWidget(PageControl2);
    buildEditor(editor);
    PageControl2->addTab(editor, txt("TDisegnaDlg_TabEdit", "Edit table"));

    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 0);
    split->setStretchFactor(2, 1);
    split->setStretchFactor(3, 0);
    recent->setMaximumWidth(250);
    Panel1->setMaximumWidth(320);
    PageControl2->setMaximumWidth(360);
    split->setSizes({ 250, 220, 800, 330 });

    // The handlers pass on the slider's own position, not the step since its last change, so
    // moveAll gets a number from -1000 to 1000. True stands for the vertical move, which belongs
    // to the slider labelled Delta Y.
    connect(TrackBar1, &QSlider::valueChanged, this, [this](int v) { moveAll(true, v); });
    connect(TrackBar2, &QSlider::valueChanged, this, [this](int v) { moveAll(false, v); });
}

// The recent schema files, and the file browser in their place when asked for: drives,
// folders, the filter and the schema files of the folder.
QWidget* TDisegnaDlg::buildRecentPanel(QSplitter* split)
{
    auto* recent = new QWidget(split);
    recent->setObjectName(QStringLiteral("SplitView"));
    SplitView = recent;
    m_split = split;
    auto* rl = new QVBoxLayout(recent);
    rl->setContentsMargins(2, 2, 2, 2);
    MenuVirtualImage = dsgToolButton(recent, "MenuVirtualImage", QStringLiteral("\u2630"));
    MenuVirtualImage->setToolTip(
        txt("TDisegnaDlg_MenuVirtualImage", "Apre e chiude il pannello dei file"));
    rl->addWidget(MenuVirtualImage, 0, Qt::AlignLeft);
    connect(MenuVirtualImage, &QToolButton::clicked, this, &TDisegnaDlg::MenuVirtualImageClick);
    auto* recentTitle = new QLabel(txt("TDisegnaDlg_Recenti", "Schemi recenti"), recent);
    rl->addWidget(recentTitle);
    // The two lambdas are shared by both kinds of list, the one made by the hook and the plain one
    // below. Opening and removing therefore behave the same way whichever list is in use.
    const auto open = [this](const QString& f) { OpenSchema(f); };
    const auto remove = [this] {
        // The list may come without a currentRow function, and then -1 stands for no selection. A
        // row that has no entry ends the removal before the recent list is touched.
        const int row = m_recent.currentRow ? m_recent.currentRow() : -1;
        const tMenuProjectList* e = RecentModel->entry(row);
        if (!e)
            return;
        MRUQV1->RemoveFile(e->File);
        // The selection stays in place where it can, so that Delete can be pressed again. With
        // three files, removing row 1 leaves two rows and selects row 1 again; removing row 2
        // fails the test, as 2 is not below 2, and selects the last row, 1.
        if (row > 0 && row < RecentModel->rowCount())
            m_recent.setCurrentRow(row);
        else if (RecentModel->rowCount() > 0)
            m_recent.setCurrentRow(RecentModel->rowCount() - 1);
    };
    if (recentListMaker())
        m_recent = recentListMaker()(recent, open, remove);
    // A hook that is not set, or that returns without a view or a model, leads to this plain list.
    // The rest of the class works through m_recent, so either list must supply the view, the model
    // and the two row functions.
    if (!m_recent.view || !m_recent.model) {
        auto* model = new TListRecentModel(this);
        auto* view = new QListView(recent);
        view->setModel(model);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        connect(view, &QAbstractItemView::doubleClicked, this, [model, open](const QModelIndex& i) {
            if (const tMenuProjectList* e = model->entry(i.row()))
                open(e->File);
        });
        auto* del = new QShortcut(QKeySequence::Delete, view);
        // With the widget context the Delete key acts only while this list has the focus. A wider
        // context would take the key away from the text fields and the saved queries in the same
        // window.
        del->setContext(Qt::WidgetShortcut);
        connect(del, &QShortcut::activated, this, remove);
        m_recent = { view, model,
            [view] {
                const QModelIndex i = view->currentIndex();
                return i.isValid() ? i.row() : -1;
            },
            [view, model](int row) { view->setCurrentIndex(model->index(row)); } };
    }
    ListRecent1 = m_recent.view;
    RecentModel = m_recent.model;

    // The file browser: drives, folders, the filter and the schema files of the folder.
    SpeedButton12 = dsgToolButton(recent, "SpeedButton12", txt("TDisegnaDlg_Sfoglia", "Sfoglia.."));
    SpeedButton12->setCheckable(true);
    // Position 1 puts the button directly under the menu image and above the title, which was
    // added earlier. The browser's widgets and the recent list follow further down, and only one
    // of the two groups shows at a time.
    rl->insertWidget(1, SpeedButton12);
    auto* folders = new QHBoxLayout;
    const QString folderCaptions[3] = { txt("TDisegnaDlg_Desktop", "Desktop"),
        txt("TDisegnaDlg_Documenti", "Documenti"), txt("TDisegnaDlg_RecentiCartella", "Recenti") };
    // The tag picks the target: 0 the desktop, 1 the documents folder, 2 the folder of the first
    // recent file, or the home folder while there is no recent file. The choice is made at the
    // click, so it follows the recent list as it changes.
    for (int tag = 0; tag < 3; ++tag) {
        FolderButtons[tag] = dsgToolButton(recent, "", folderCaptions[tag]);
        FolderButtons[tag]->setObjectName(QStringLiteral("FolderButton%1").arg(tag));
        connect(FolderButtons[tag], &QToolButton::clicked, this, [this, tag] {
            QString folder;
            if (tag == 0)
                folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
            else if (tag == 1)
                folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            else if (!MRUQV1->entries().isEmpty())
                folder = dsgFolderOf(MRUQV1->entries().first().File);
            else
                folder = QDir::homePath();
            SetBrowserFolder(folder);
        });
        folders->addWidget(FolderButtons[tag]);
    }
    rl->addLayout(folders);
    DriveComboBox1 = new QComboBox(recent);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    for (const QFileInfo& drive : QDir::drives())
        DriveComboBox1->addItem(drive.absoluteFilePath());
    rl->addWidget(DriveComboBox1);
    m_dirs = new QFileSystemModel(this);
    // This model feeds the tree and lists folders alone, without the "." and ".." entries. A
    // second model feeds the file list, because the tree starts at the root of the system while
    // the list is rooted in one chosen folder.
    m_dirs->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_dirs->setRootPath(QString());
    DirectoryListBox1 = new QTreeView(recent);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setModel(m_dirs);
    for (int c = 1; c < m_dirs->columnCount(); ++c)
        DirectoryListBox1->hideColumn(c);
    DirectoryListBox1->header()->hide();
    rl->addWidget(DirectoryListBox1, 1);
    FilterComboBox1 = new QComboBox(recent);
    FilterComboBox1->setObjectName(QStringLiteral("FilterComboBox1"));
    FilterComboBox1->addItem(QStringLiteral("Schema File (*.isc)"));
    rl->addWidget(FilterComboBox1);
    m_files = new QFileSystemModel(this);
    m_files->setFilter(QDir::Files);
    m_files->setNameFilters({ QStringLiteral("*.isc") });
    // Without this, Qt would show the files that fail the name filter greyed out. With it they are
    // left out of the list.
    m_files->setNameFilterDisables(false);
    FileListBox1 = new QListView(recent);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->setModel(m_files);
    FileListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rl->addWidget(FileListBox1, 1);
    // The connection is made after the drives have been added, so filling the box does not already
    // jump to a folder. From here on a change of drive moves the file list and the tree selection
    // together.
    connect(DriveComboBox1, &QComboBox::currentTextChanged, this,
        [this](const QString& drive) { SetBrowserFolder(drive); });
    connect(DirectoryListBox1, &QTreeView::clicked, this,
        [this](const QModelIndex& i) { SetBrowserFolder(m_dirs->filePath(i)); });
    const auto openListed = [this](const QModelIndex& i) {
        const QString file = m_files->filePath(i);
        // The entry may have vanished from the disk since it was listed, so it is checked again
        // before the current schema is replaced.
        if (QFileInfo(file).isFile())
            OpenSchema(file);
    };
    connect(FileListBox1, &QAbstractItemView::doubleClicked, this, openListed);
    // The selection model is asked for after setModel, since a view makes a new one each time it
    // gets a model. A connection to the earlier one would stay silent.
    connect(FileListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this, openListed](const QModelIndex& i) {
            // A file chosen in the list opens at once, once the window stands.
            if (m_shown && i.isValid())
                openListed(i);
        });
    connect(SpeedButton12, &QToolButton::toggled, this, [this](bool on) { showBrowser(on); });
    // SpeedButton12 starts unchecked and sends no toggled signal of its own, so the starting state
    // is set by hand. ListRecent1 and the browser's widgets must all exist by now, because
    // showBrowser touches each of them.
    showBrowser(false);
    RecentModel->Drawing = TListRecentModel::TypeDrawing::schema;
    ListRecent1->setObjectName(QStringLiteral("ListRecent1"));
    rl->addWidget(ListRecent1, 1);
    return recent;
}

// The object tree of the origin or the destination.
void TDisegnaDlg::buildObjectTree(QSplitter* split)
{
    Panel1 = new QWidget(split);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* pl = new QVBoxLayout(Panel1);
    pl->setContentsMargins(2, 2, 2, 2);
    pl->addWidget(new QLabel(txt("TDisegnaDlg_RicercaTable", "Ricerca table"), Panel1));
    SearchOrg = new QLineEdit(Panel1);
    SearchOrg->setObjectName(QStringLiteral("SearchOrg"));
    SearchOrg->setToolTip(txt("TDisegnaDlg_FiltroTabelle", "Filtro tabelle"));
    pl->addWidget(SearchOrg);
    ListViewSQL1 = new TListViewSQL(Panel1);
    ListViewSQL1->setObjectName(QStringLiteral("ListViewSQL1"));
    ListViewSQL1->SetSearchOrg(SearchOrg);
    pl->addWidget(ListViewSQL1, 1);
    // The tree stays out of sight until listTables has filled it from an importer and shows the
    // panel again.
    Panel1->hide();
}

// The centre: canvas, SQL, manual editors; the rule list below.
void TDisegnaDlg::buildCentre(QSplitter* split)
{
    auto* centre = new QWidget(split);
    auto* cl = new QVBoxLayout(centre);
    cl->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(centre);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setTabPosition(QTabWidget::South);
    ScrollBoxSQL1 = new TScrollBoxSQL(PageControl1);
    ScrollBoxSQL1->setObjectName(QStringLiteral("ScrollBoxSQL1"));
    PageControl1->addTab(ScrollBoxSQL1, txt("TDisegnaDlg_TabSchema", "Schema"));
    SynMemo1 = new TSynMemoSQL(PageControl1);
    SynMemo1->setObjectName(QStringLiteral("SynMemo1"));
    PageControl1->addTab(SynMemo1, txt("TDisegnaDlg_TabSQL", "SQL"));
    auto* manual = new QWidget(PageControl1);
    auto* ml = new QVBoxLayout(manual);
    ml->addWidget(
        new QLabel(txt("TDisegnaDlg_Sostituzioni", "Sostituzioni (Trova;Sostituisci)"), manual));
    // The lines typed here, in the form find;replace, are handed to the converter as
    // MemoSostituzioni each time a script is made. A change here therefore reaches the next script
    // and leaves the one already on the SQL page alone.
    Memo3 = new QPlainTextEdit(manual);
    Memo3->setObjectName(QStringLiteral("Memo3"));
    ml->addWidget(Memo3, 1);
    ml->addWidget(new QLabel(txt("TDisegnaDlg_ScriptManuali", "Script manuali"), manual));
    Script = new QPlainTextEdit(manual);
    Script->setObjectName(QStringLiteral("Script"));
    ml->addWidget(Script, 2);
    PageControl1->addTab(manual, txt("TDisegnaDlg_TabManual", "Manual"));
    cl->addWidget(PageControl1, 1);
    ListRuleSQL1 = new QListWidget(centre);
    ListRuleSQL1->setObjectName(QStringLiteral("ListRuleSQL1"));
    ListRuleSQL1->setMaximumHeight(110);
    cl->addWidget(ListRuleSQL1);
    auto* shift = new QWidget(centre);
    shift->setObjectName(QStringLiteral("Panel4"));
    auto* sl = new QHBoxLayout(shift);
    sl->setContentsMargins(4, 0, 4, 0);
    TrackBar1 = new QSlider(Qt::Horizontal, shift);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar2 = new QSlider(Qt::Horizontal, shift);
    TrackBar2->setObjectName(QStringLiteral("TrackBar2"));
    for (QSlider* s : { TrackBar1, TrackBar2 })
        s->setRange(-1000, 1000);
    sl->addWidget(new QLabel(txt("TDisegnaDlg_DeltaY", "Delta Y (All)"), shift));
    sl->addWidget(TrackBar1, 1);
    sl->addWidget(new QLabel(txt("TDisegnaDlg_DeltaX", "Delta X (all)"), shift));
    sl->addWidget(TrackBar2, 1);
    WhiteBackground
        = dsgCheck(shift, "CheckBox2", txt("TDisegnaDlg_SfondoBianco", "Stampa sfondo bianco"));
    WhiteBackground->setChecked(true);
    sl->addWidget(WhiteBackground);
    cl->addWidget(shift);
}

void TDisegnaDlg::buildMenus()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    MainMenu1->hide();
    // Makes one command: an action with its object name, an optional shortcut and an optional
    // menu, registered in m_actions. The handler is stored by value in the connection, so it can
    // run long after this lambda has gone. A null menu leaves the command to the tool bar, a
    // button or its key.
    const auto act = [this](QMenu* menu, const char* name, const QString& text,
                         const std::function<void()>& run, const QKeySequence& key = {}) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            // The menu bar is hidden, so the shortcut cannot count on it. The action is added to
            // the dialog itself, and the context lets the key work while the focus is anywhere
            // inside the dialog but not in other windows.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        connect(a, &QAction::triggered, this, [run] {
            // The commands may throw plat::Error, and an exception must not travel through Qt's
            // signal delivery. Catching it here covers each command made by this lambda, so the
            // handlers can let their errors go.
            try {
                run();
            } catch (const plat::Error& e) {
                plat::Ui::instance().error(e.message());
            }
        });
        if (menu)
            menu->addAction(a);
        m_actions.insert(a->objectName(), a);
        return a;
    };
    QMenu* file = MainMenu1->addMenu(txt("TDisegnaDlg_MenuFile", "File"));
    file->setObjectName(QStringLiteral("File1"));
    act(
        file, "Nuovoschema", txt("TDisegnaDlg_NuovoSchema", "Nuovo schema"),
        [this] { NuovoschemaExecute(); }, QKeySequence(QStringLiteral("Ctrl+N")));
    act(
        file, "Open", txt("TDisegnaDlg_ApriSchema", "Apri schema"), [this] { OpenExecute(); },
        QKeySequence(QStringLiteral("Ctrl+O")));
    RecentMenu = file->addMenu(txt("TDisegnaDlg_ApriRecenti", "Apri recenti.."));
    RecentMenu->setObjectName(QStringLiteral("Apirecenti1"));
    act(file, "SaveAs", txt("TDisegnaDlg_SalvaConNome", "Salva progetto con nome.."),
        [this] { SaveAsExecute(); });
    act(
        file, "Save", txt("TDisegnaDlg_Salva", "Salva progetto"), [this] { SaveExecute(); },
        QKeySequence(QStringLiteral("Ctrl+S")));
    act(file, "Stampa1", txt("TDisegnaDlg_Stampa", "Stampa"), [this] { PrintSchema(); });
    act(file, "Chiudi1", txt("TDisegnaDlg_Chiudi", "Chiudi"), [this] { FormClose(); });

    QMenu* table = MainMenu1->addMenu(txt("TDisegnaDlg_MenuTabella", "Tabella"));
    table->setObjectName(QStringLiteral("Tabella1"));
    act(table, "NewTable", txt("TDisegnaDlg_NuovaTabella", "Nuova tabella"),
        [this] { NewTableExecute(); });
    act(table, "ImportFromOrg", txt("TDisegnaDlg_DaOrigine", "Aggiungi tabella da origine"),
        [this] { ImportFromOrgExecute(); });
    act(table, "ImportFromDest",
        txt("TDisegnaDlg_DaDestinazione", "Aggiungi tabella da destinazione"),
        [this] { ImportFromDestExecute(); });
    act(table, "AddFrommem", txt("TDisegnaDlg_DaMemTable", "Aggiungi tabella da Mem Table.."),
        [this] { AddFromFileExecute(false); });
    act(table, "AddFromCDS",
        txt("TDisegnaDlg_DaClientDataSet", "Aggiungi tabella da Clientdataset.."),
        [this] { AddFromFileExecute(true); });
    act(table, "MostraSQL1", txt("TDisegnaDlg_MostraSQL", "Mostra SQL"), [this] { MostraSQL(); });

    QMenu* actions = MainMenu1->addMenu(txt("TDisegnaDlg_MenuAzioni", "Azioni"));
    actions->setObjectName(QStringLiteral("Azioni1"));
    act(actions, "SQLATTIVA", txt("TDisegnaDlg_ScriptAttiva", "Crea script SQL Tabell attiva"),
        [this] { SQLScriptExecute(true); });
    act(actions, "SQLALLDB", txt("TDisegnaDlg_ScriptDB", "Crea script SQL DB"),
        [this] { SQLScriptExecute(false); });
    act(actions, "Eseguiscriptsuorigine1",
        txt("TDisegnaDlg_EseguiOrigine", "Esegui script su origine.."),
        [this] { RunScript(true); });
    act(actions, "Eseguiscriptsudestinazione1",
        txt("TDisegnaDlg_EseguiDestinazione", "Esegui script su destinazione.."),
        [this] { RunScript(false); });
    // An importer can open or close while this window stands, so the two commands are judged each
    // time the menu is about to show. RunScript makes the same test again before it runs anything.
    connect(actions, &QMenu::aboutToShow, this, [this] {
        action(QStringLiteral("Eseguiscriptsuorigine1"))->setEnabled(dsgHasDatabase(ImporterOrg));
        action(QStringLiteral("Eseguiscriptsudestinazione1"))
            ->setEnabled(dsgHasDatabase(ImporterDest));
    });

    QMenu* prints = MainMenu1->addMenu(txt("TDisegnaDlg_MenuStampe", "Stampe"));
    prints->setObjectName(QStringLiteral("Stampe1"));
    act(prints, "Schematabelle1", txt("TDisegnaDlg_SchemaTabelle", "Schema tabelle"),
        [this] { PrintSchema(); });
    act(prints, "Notesuicampi1", txt("TDisegnaDlg_NoteCampi", "Note sui campi.."),
        [this] { PrintNotes(); });
    connect(prints, &QMenu::aboutToShow, this, [this] {
        // Printing is offered once there is something to print: a drawing with changes, or one
        // that has a file. An untouched new schema has neither, and both commands stay grey.
        const bool on = m_core->Modified || !m_core->SchemaFileName.isEmpty();
        action(QStringLiteral("Schematabelle1"))->setEnabled(on);
        action(QStringLiteral("Notesuicampi1"))->setEnabled(on);
    });

    // The tool bar's own buttons.
    act(nullptr, "ToolButton4", txt("TDisegnaDlg_ZoomIn", "Zoom +"), [this] { Zoom(true); });
    act(nullptr, "ToolButton5", txt("TDisegnaDlg_ZoomOut", "Zoom -"), [this] { Zoom(false); });
    act(nullptr, "ToolButton6", txt("TDisegnaDlg_StampaSchema", "Stampa schema"),
        [this] { PrintSchema(); });
    // The action does nothing itself. It carries the menu set below, whose four entries switch the
    // details shown for the fields of the tables.
    QAction* display
        = act(nullptr, "ToolButton11", txt("TDisegnaDlg_Visualizza", "Visualizza"), [] {});
    auto* displayMenu = new QMenu(this);
    displayMenu->setObjectName(QStringLiteral("PopupMenu1"));
    TQueryManagerQV& m = m_core->QueryManagerQV1();
    displayMenu->addAction(txt("TDisegnaDlg_MostraTipi", "Mostra tipi campi tabelle"), this,
        [&m] { m.ShowAllInfoFields(); });
    displayMenu->addAction(txt("TDisegnaDlg_MostraNote", "Mostra note campi tabelle"), this,
        [&m] { m.ShowAllNoteFields(); });
    displayMenu->addAction(txt("TDisegnaDlg_MostraConstraints", "Mostra Constraints"), this,
        [&m] { m.ShowAllConstraintsFields(); });
    displayMenu->addAction(txt("TDisegnaDlg_MostraIndex", "Mostra secondary index"), this,
        [&m] { m.ShowAllIndexFields(); });
    display->setMenu(displayMenu);
    // The toggle holds until the drawing page changes, because PageControl3Change sets the
    // visibility of the rule list anew: shown on the query page, hidden on the other two.
    act(nullptr, "ToolButton13", txt("TDisegnaDlg_Regole", "Regole"), [this] {
        ListRuleSQL1->setVisible(!ListRuleSQL1->isVisible());
    })->setToolTip(txt("TDisegnaDlg_MostraRegole", "Mostra regole e relazioni"));
    act(nullptr, "ToolButton12", txt("TDisegnaDlg_Exit", "Exit"), [this] { FormClose(); });
    // This action is on neither a menu nor the tool bar; F5 is what triggers it. SaveFieldClick
    // switches it off during a save, so the key cannot start a second save while one is running.
    act(
        nullptr, "SaveTable", txt("TDisegnaDlg_SalvaCampo", "Salva (F5)"),
        [this] { SaveFieldClick(); }, QKeySequence(Qt::Key_F5));
}

void TDisegnaDlg::buildDrawing(QWidget* page)
{
    auto* l = new QVBoxLayout(page);
    PageControl3 = new QTabWidget(page);
    PageControl3->setObjectName(QStringLiteral("PageControl3"));
    PageControl3->setTabPosition(QTabWidget::South);
    // The order of the three calls gives the pages their indexes, 0 relational, 1 query and 2
    // integrity. PageControl3Change turns those indexes into rule modes, so a page added or moved
    // here needs the same change there.
    buildRelationalPage();
    buildQueryPage();
    buildIntegrityPage();
    connect(
        PageControl3, &QTabWidget::currentChanged, this, [this](int i) { PageControl3Change(i); });
    l->addWidget(PageControl3, 1);

    auto* map = new QHBoxLayout;
    map->addWidget(new QLabel(txt("TDisegnaDlg_Mapping", "Mapping"), page));
    cboMapping = new QComboBox(page);
    cboMapping->setObjectName(QStringLiteral("cboMapping"));
    map->addWidget(cboMapping, 1);
    auto* dots = dsgButton(page, "Button8", QStringLiteral("..."));
    dots->setMaximumWidth(30);
    connect(dots, &QPushButton::clicked, this,
        [this] { dbobjects::TSQLConvert::Mapping(cboMapping->currentText()); });
    map->addWidget(dots);
    l->addLayout(map);
    CheckBox4 = dsgCheck(page, "CheckBox4", txt("TSQLTabDlg.CheckBox1", "Add <SCRIPT></SCRIPT>"));
    // With the SQL page in front, the script is made again at once so that the text matches the
    // box. LastScriptForActive tells whether the last script was for the active table or the whole
    // database, and the same kind is repeated.
    connect(CheckBox4, &QCheckBox::clicked, this, [this] {
        if (PageControl1->currentWidget() == SynMemo1)
            SQLScriptExecute(m_core->LastScriptForActive);
    });
    l->addWidget(CheckBox4);
    // The handler reads cboOny, which buildEditor creates only after this page has been built.
    // That works because the box is still empty here: FormShow fills it later, and does so with
    // its signals blocked.
    connect(cboMapping, &QComboBox::currentTextChanged, this, [this] {
        if (loadMapping())
            fillTypeList(cboOny->isChecked());
    });
}

// The relational page: the kind of the next relation drawn, the script of the database.
void TDisegnaDlg::buildRelationalPage()
{
    auto* rel = new QWidget(PageControl3);
    auto* rl = new QGridLayout(rel);
    Relation11 = dsgToolButton(rel, "SpeedButton1", QStringLiteral("1;1"));
    Relation1All = dsgToolButton(rel, "SpeedButton2", QStringLiteral("1:All"));
    for (QToolButton* b : { Relation11, Relation1All })
        b->setCheckable(true);
    Relation11->setChecked(true);
    // Auto-exclusive buttons under the same parent release each other, so one kind of relation is
    // always chosen. The checked button goes with kind 14, the value that bindModel gives the
    // manager at the start.
    Relation11->setAutoExclusive(true);
    Relation1All->setAutoExclusive(true);
    Relation11->setStyleSheet(QStringLiteral("color: green; font-weight: bold"));
    Relation1All->setStyleSheet(QStringLiteral("color: red"));
    // The core and the manager each keep the relation kind. Both are set in the same click, 14 for
    // this button and 15 for the other, so that they do not drift apart.
    connect(Relation11, &QToolButton::clicked, this, [this] {
        m_core->RelationKind = 14;
        m_core->QueryManagerQV1().RelationKind = 14;
    });
    connect(Relation1All, &QToolButton::clicked, this, [this] {
        m_core->RelationKind = 15;
        m_core->QueryManagerQV1().RelationKind = 15;
    });
    rl->addWidget(Relation11, 0, 0);
    rl->addWidget(Relation1All, 0, 1);
    auto* relScript = dsgButton(rel, "Button9", txt("TDisegnaDlg_ScriptDB", "Crea script SQL DB"));
    // The button goes through the action instead of calling the method. A disabled action ignores
    // the trigger, and an error from the script is caught by the action's own handler.
    connect(relScript, &QPushButton::clicked, this,
        [this] { action(QStringLiteral("SQLALLDB"))->trigger(); });
    rl->addWidget(relScript, 1, 0, 1, 2);
    rl->setRowStretch(2, 1);
    PageControl3->addTab(rel, txt("TDisegnaDlg_Relational", "Relational"));
}

// The query page: the tools on the drawn query, its saving, the saved queries.
void TDisegnaDlg::buildQueryPage()
{
    auto* query = new QWidget(PageControl3);
    auto* ql = new QVBoxLayout(query);
    auto* tools = new QHBoxLayout;
    // The position in this array is the tag passed to QueryToolClick, not the number in the name:
    // S3 stands at position 1 and S2 at position 2. Names, captions and the cases of that switch
    // must keep the same order.
    const char* names[6] = { "S1", "S3", "S2", "S4", "SpeedButton17", "SpeedButton19" };
    const QString captions[6]
        = { QStringLiteral("WHERE"), QStringLiteral("CALC"), QStringLiteral("SUM"),
              QStringLiteral("HAVING"), QStringLiteral("IN"), QStringLiteral("TUTOR") };
    for (int tag = 0; tag < 6; ++tag) {
        QueryTools[tag] = dsgToolButton(query, names[tag], captions[tag]);
        // Only tag 5 works from the start, since it opens the SQL library and needs no field.
        // FieldClicked turns on tags 0 to 4 when a field is clicked in a table window.
        QueryTools[tag]->setEnabled(tag == 5);
        connect(QueryTools[tag], &QToolButton::clicked, this, [this, tag] { QueryToolClick(tag); });
        tools->addWidget(QueryTools[tag]);
    }
    ql->addLayout(tools);
    auto* qbuttons = new QHBoxLayout;
    auto* newQuery = dsgButton(query, "NewQuery", txt("TDisegnaDlg_NewQuery", "Nuova query"));
    auto* saveQuery = dsgButton(query, "SaveQuery", txt("TDisegnaDlg_SaveQuery", "Salva query"));
    auto* saveQueryAs
        = dsgButton(query, "SaveQueryAs", txt("TDisegnaDlg_SaveQueryAs", "Salva query come.."));
    saveQuery->setEnabled(false);
    saveQueryAs->setEnabled(false);
    connect(newQuery, &QPushButton::clicked, this, [this] { NewQueryExecute(0); });
    connect(saveQuery, &QPushButton::clicked, this, [this] { NewQueryExecute(1); });
    connect(saveQueryAs, &QPushButton::clicked, this, [this] { NewQueryExecute(2); });
    qbuttons->addWidget(newQuery);
    qbuttons->addWidget(saveQuery);
    qbuttons->addWidget(saveQueryAs);
    ql->addLayout(qbuttons);
    auto* qchecks = new QHBoxLayout;
    Button6 = dsgButton(query, "Button6", txt("TDisegnaDlg_MostraSQL", "Mostra SQL"));
    Button6->setEnabled(false);
    connect(Button6, &QPushButton::clicked, this, [this] { MostraSQL(); });
    CheckBox1 = dsgCheck(query, "CheckBox1", txt("TDisegnaDlg_UsaAlias", "Usa alias"));
    cboRela = dsgCheck(query, "cboRela", txt("TDisegnaDlg_Relazioni", "Relazioni"));
    // The two directions differ. Switching on rewrites the text now on the SQL page, edits
    // included, while switching off makes the SQL again from the drawn query and so replaces what
    // was typed there.
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool on) {
        TQueryManagerQV& m = m_core->QueryManagerQV1();
        if (on) {
            SynMemo1->setText(m.FormatWithAlish(SynMemo1->text().split(u'\n')));
        } else {
            m.UseAliasQuery = false;
            MostraSQL();
        }
    });
    // The canvas is told first and the rules are rebuilt after it, so the rebuild already follows
    // the new setting. PageControl3Change passes the same box to the canvas filter when the page
    // changes.
    connect(cboRela, &QCheckBox::clicked, this, [this](bool on) {
        ScrollBoxSQL1->DrawRelationInQuery(on);
        ScrollBoxSQL1->CreateRules();
    });
    qchecks->addWidget(Button6);
    qchecks->addWidget(CheckBox1);
    qchecks->addWidget(cboRela);
    ql->addLayout(qchecks);
    SearchBox1 = new QLineEdit(query);
    SearchBox1->setObjectName(QStringLiteral("SearchBox1"));
    SearchBox1->setPlaceholderText(txt("TDisegnaDlg_Cerca", "Cerca"));
    ql->addWidget(SearchBox1);
    DBCtrlGrid1 = new QListView(query);
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    m_queryModel = new QueryModel(m_core->tblQuery(), this);
    DBCtrlGrid1->setModel(m_queryModel);
    DBCtrlGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBCtrlGrid1->installEventFilter(this);
    connect(DBCtrlGrid1, &QAbstractItemView::doubleClicked, this,
        [this](const QModelIndex& i) { SavedQueryDoubleClick(i.row()); });
    // Rows are hidden in the view and stay in the model, so a row number still matches its record
    // in the table. The search heeds case: "Ord" keeps "Orders" and "ord" hides it, while an empty
    // text brings all rows back.
    connect(SearchBox1, &QLineEdit::textChanged, this, [this](const QString& text) {
        DBCtrlGrid1->setEnabled(false);
        for (int r = 0; r < m_queryModel->rowCount(); ++r)
            DBCtrlGrid1->setRowHidden(r,
                !text.isEmpty()
                    && !m_queryModel->index(r).data(Qt::UserRole).toString().contains(text));
        DBCtrlGrid1->setEnabled(true);
    });
    ql->addWidget(DBCtrlGrid1, 1);
    PageControl3->addTab(query, txt("TDisegnaDlg_Query", "Query"));
}

// The integrity page: the colours of the drawn keys, the script of the database.
void TDisegnaDlg::buildIntegrityPage()
{
    auto* integrity = new QWidget(PageControl3);
    auto* il = new QVBoxLayout(integrity);
    const auto legend = [integrity, il](const char* color, const QString& text) {
        auto* label = new QLabel(text, integrity);
        label->setStyleSheet(QStringLiteral("background: %1; color: black; padding: 2px")
                                 .arg(QString::fromLatin1(color)));
        il->addWidget(label);
    };
    legend("#00c000", QStringLiteral("FOREIGN KEY"));
    legend("#ffff00", QStringLiteral("FOREIGN KEY ON UPDATE"));
    legend("#ff4040", QStringLiteral("FOREIGN KEY ON DELETE"));
    auto* intScript
        = dsgButton(integrity, "Button10", txt("TDisegnaDlg_ScriptDB", "Crea script SQL DB"));
    connect(intScript, &QPushButton::clicked, this,
        [this] { action(QStringLiteral("SQLALLDB"))->trigger(); });
    il->addWidget(intScript);
    il->addStretch(1);
    PageControl3->addTab(integrity, txt("TDisegnaDlg_Integrity", "Integrity"));
}

void TDisegnaDlg::buildEditor(QWidget* page)
{
    auto* outer = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    outer->addStretch(1);
    eTName = new QLineEdit(page);
    eTName->setObjectName(QStringLiteral("eTName"));
    form->addRow(txt("TDisegnaDlg_TableName", "Table Name"), eTName);
    Edit1 = new QLineEdit(page);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    form->addRow(txt("TDisegnaDlg_FieldName", "Field Name"), Edit1);
    ComboBox1 = new QComboBox(page);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    form->addRow(txt("TDisegnaDlg_Tipo", "Tipo"), ComboBox1);
    cboOny = dsgCheck(page, "cboOny", txt("TDisegnaDlg_SoloMappati", "Solo tipi mappati"));
    form->addRow(QString(), cboOny);
    auto* types = new QWidget(page);
    auto* tl = new QGridLayout(types);
    tl->setContentsMargins(0, 0, 0, 0);
    const QString captions[10] = { QStringLiteral("Int"), QStringLiteral("SmallInt"),
        QStringLiteral("Flaot"), QStringLiteral("Currency"), QStringLiteral("AutoInc"),
        QStringLiteral("Date"), QStringLiteral("Text"), QStringLiteral("Time"),
        QStringLiteral("Memo"), QStringLiteral("Booelan") };
    // The ten buttons fill two rows of five: tag 7 lands in row 7 / 5 = 1, column 7 % 5 = 2. The
    // captions must stay in step with the type names in TypeButtonClick, which uses the same tag.
    for (int tag = 0; tag < 10; ++tag) {
        auto* b = dsgToolButton(types, "", captions[tag]);
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(tag + 3));
        connect(b, &QToolButton::clicked, this, [this, tag] { TypeButtonClick(tag); });
        tl->addWidget(b, tag / 5, tag % 5);
    }
    form->addRow(types);
    NumberBox1 = new QSpinBox(page);
    NumberBox1->setObjectName(QStringLiteral("NumberBox1"));
    NumberBox1->setRange(0, 100000);
    LabelSize = new QLabel(txt("TDisegnaDlg_Size", "Size"), page);
    form->addRow(LabelSize, NumberBox1);
    NumberBox2 = new QSpinBox(page);
    NumberBox2->setObjectName(QStringLiteral("NumberBox2"));
    NumberBox2->setRange(0, 100);
    LabelPrecision = new QLabel(txt("TDisegnaDlg_Precision", "Precision"), page);
    form->addRow(LabelPrecision, NumberBox2);
    cboKey = dsgCheck(page, "cboKey", txt("TDisegnaDlg_PrimaryKey", "Primary Key"));
    cboRequired = dsgCheck(page, "cboRequired", txt("TDisegnaDlg_Required", "Required"));
    form->addRow(cboKey, cboRequired);
    Edit2 = new QLineEdit(page);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    form->addRow(txt("TDisegnaDlg_Default", "Default Value"), Edit2);
    Edit3 = new QLineEdit(page);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    form->addRow(txt("TDisegnaDlg_Constraints", "Constraints"), Edit3);
    Memo1 = new QPlainTextEdit(page);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMaximumHeight(90);
    form->addRow(txt("TDisegnaDlg_Note", "Note"), Memo1);
    Button1 = dsgButton(page, "Button1", txt("TDisegnaDlg_SalvaCampo", "Salva (F5)"));
    Button2 = dsgButton(page, "Button2", txt("TDisegnaDlg_NuovoCampo", "Nuovo campo"));
    Button3 = dsgButton(page, "Button3", txt("TDisegnaDlg_EliminaCampo", "Elimina campo"));
    // Saving and deleting need a field, and come on when FieldClicked has loaded one. A new field
    // only needs a table, so Button2 comes on as soon as a table window becomes active.
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    Button3->setEnabled(false);
    auto* row = new QHBoxLayout;
    row->addWidget(Button1);
    row->addWidget(Button2);
    row->addWidget(Button3);
    form->addRow(row);
    auto* scripts = new QVBoxLayout;
    auto* a = dsgButton(
        page, "Button4", txt("TDisegnaDlg_ScriptAttiva", "Crea script SQL Tabell attiva"));
    auto* b = dsgButton(page, "Button5", txt("TDisegnaDlg_ScriptDB", "Crea script SQL DB"));
    connect(
        a, &QPushButton::clicked, this, [this] { action(QStringLiteral("SQLATTIVA"))->trigger(); });
    connect(
        b, &QPushButton::clicked, this, [this] { action(QStringLiteral("SQLALLDB"))->trigger(); });
    scripts->addWidget(a);
    scripts->addWidget(b);
    form->addRow(scripts);
    connect(Button1, &QPushButton::clicked, this, [this] { SaveFieldClick(); });
    connect(Button2, &QPushButton::clicked, this, [this] { NewFieldClick(); });
    connect(Button3, &QPushButton::clicked, this, [this] { DeleteFieldClick(); });
    // While FieldClicked loads a field it holds m_typeLocked, so the change of type it causes does
    // not alter the size boxes halfway. It calls showSizes itself once the values are in.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_typeLocked)
            showSizes();
    });
    connect(cboOny, &QCheckBox::clicked, this, [this](bool on) { fillTypeList(on); });
    Memo1->installEventFilter(this);
}

void TDisegnaDlg::bindModel()
{
    TQueryManagerQV& m = m_core->QueryManagerQV1();
    // The canvas gets its manager before any hook is set, and the rule list is wrapped for the
    // manager right after. The manager keeps only a plain pointer to that wrapper; the dialog owns
    // it and takes the pointer back in its destructor.
    ScrollBoxSQL1->setManager(&m);
    m_ruleList = std::make_unique<RuleList>(ListRuleSQL1);
    m.SetListRuleSQL(m_ruleList.get());
    m.RelationKind = 14;
    auto* link = new QueryModelTreeLink(m);
    ListViewSQL1->core().QueryManagerQV = link;
    // The link lives as long as the tree.
    connect(ListViewSQL1, &QObject::destroyed, this, [link] { delete link; });
    // A table or a query picked in the tree goes to the core by the same call, with false for a
    // table and true for a query. A pick without an importer is ignored. Errors are shown here,
    // because these hooks do not pass through the handler that guards the menu commands.
    ListViewSQL1->core().OnCustomAddTable
        = [this](const QString& table, TImporter* importer, const QString&) {
              if (!importer)
                  return;
              try {
                  m_core->AddFromImporter(*importer, table, false);
              } catch (const plat::Error& e) {
                  plat::Ui::instance().error(e.message());
              }
          };
    ListViewSQL1->core().OnCustomAddQuery
        = [this](const QString& query, TImporter* importer, const QString&) {
              if (!importer)
                  return;
              try {
                  m_core->AddFromImporter(*importer, query, true);
              } catch (const plat::Error& e) {
                  plat::Ui::instance().error(e.message());
              }
          };
    m.OnClickField = [this](plat::DataSet*, const QString& table, const QString& field) {
        FieldClicked(table, field);
    };
    m.OnActiveFormChild = [this](QObject*) { Button2->setEnabled(true); };
    // Drawing a query rule without having pressed "Nuova query" starts a query by itself. Button6
    // serves as the sign: it begins disabled and only NewQueryExecute(0) enables it, so this
    // happens once, and later rules are added without clearing the earlier ones.
    m.OnBeforeAddRules = [this](QObject*, QTRules mode) {
        if (mode == qtQuery && !Button6->isEnabled())
            NewQueryExecute(0);
    };
}

// ---- Showing, state ----

void TDisegnaDlg::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it comes back into view. The flag lets the start-up run
    // the first time only, so that returning to the window does not begin a new schema.
    if (!m_shown)
        FormShow();
}

void TDisegnaDlg::FormShow()
{
    m_shown = true;
    {
        // Clearing and filling the box would fire currentTextChanged, and each change would load a
        // mapping and rebuild the type list. The signals are held back, and the list is filled
        // once after the block.
        const QSignalBlocker block(cboMapping);
        cboMapping->clear();
        cboMapping->addItems(dbobjects::driverSqlNames());
        if (cboMapping->count() > 0)
            cboMapping->setCurrentIndex(0);
    }
    fillTypeList(false);
    m_core->StartSide = StartSide;
    MRUQV1->StartLoad(true);
    updateAddActions();
    // A negative StartSide means the window opens with nothing started. Zero lists the origin's
    // tables after a new schema is begun, and any other value lists the destination's.
    if (StartSide >= 0) {
        // The call is queued so that the show event can finish first, as a new schema may ask a
        // question and listing tables reads from a database. With this as the context object, Qt
        // drops the call if the dialog is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this] {
                NuovoschemaExecute();
                if (StartSide != 0)
                    ImportFromDestExecute();
                else
                    ImportFromOrgExecute();
            },
            Qt::QueuedConnection);
    }
}

void TDisegnaDlg::setModifiedView(bool modified)
{
    // Save alone follows the modified flag. The other commands are switched on here whatever the
    // flag says, and nothing after the constructor switches them off again.
    action(QStringLiteral("Save"))->setEnabled(modified);
    for (const char* n : { "SaveAs", "NewTable", "ToolButton11", "SQLATTIVA", "SQLALLDB" })
        action(QString::fromLatin1(n))->setEnabled(true);
    updateCaption();
}

void TDisegnaDlg::updateCaption()
{
    setWindowTitle(m_core->Caption());
}

void TDisegnaDlg::updateAddActions()
{
    // Nothing here watches the importers, so these states are as fresh as the last call: at the
    // first show, after a new schema and after a schema is opened. Adding from a file needs no
    // importer and stays available.
    action(QStringLiteral("ImportFromOrg"))->setEnabled(dsgHasDatabase(ImporterOrg));
    action(QStringLiteral("ImportFromDest"))->setEnabled(dsgHasDatabase(ImporterDest));
    action(QStringLiteral("AddFrommem"))->setEnabled(true);
    action(QStringLiteral("AddFromCDS"))->setEnabled(true);
}

void TDisegnaDlg::refreshRecentMenu()
{
    RecentMenu->clear();
    for (const tMenuProjectList& e : MRUQV1->entries()) {
        QAction* a = RecentMenu->addAction(TMRUQV::FixCaption(e.File));
        // The handler keeps its own copy of the path. The entry belongs to the recent list, which
        // may change before the menu item is picked, and opening the file can itself reorder the
        // list.
        const QString file = e.File;
        connect(a, &QAction::triggered, this, [this, file] { MRUQV1->OpenFileName(file); });
    }
}

void TDisegnaDlg::refreshQueries()
{
    // The reload resets the model, and the list view forgets its hidden rows with it. Sending the
    // search text out again runs the filter on the new rows; with an empty search there is nothing
    // to hide.
    m_queryModel->reload();
    if (!SearchBox1->text().isEmpty())
        emit SearchBox1->textChanged(SearchBox1->text());
}

// ---- Files ----

void TDisegnaDlg::showBrowser(bool on)
{
    // The browser's seven widgets and the recent list take turns in the same panel, so exactly one
    // of the two groups is set visible. SplitViewOpened calls this again to get back to the right
    // group.
    for (QWidget* w : std::initializer_list<QWidget*> { FolderButtons[0], FolderButtons[1],
             FolderButtons[2], DriveComboBox1, DirectoryListBox1, FilterComboBox1, FileListBox1 })
        w->setVisible(on);
    ListRecent1->setVisible(!on);
}

void TDisegnaDlg::MenuVirtualImageClick()
{
    m_splitOpen = !m_splitOpen;
    SplitViewOpened();
}

void TDisegnaDlg::SplitViewOpened()
{
    // Closed, the panel keeps room for its menu image alone.
    const int compact = MenuVirtualImage->sizeHint().width() + 6;
    // Only direct children are switched, so widgets nested inside them keep their own state. The
    // menu image is left out because it is the one way to open the panel again.
    for (QWidget* w : SplitView->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != MenuVirtualImage)
            w->setVisible(m_splitOpen);
    // The loop has just shown every child, the browser and the recent list alike. This call hides
    // the group that does not match the state of SpeedButton12.
    if (m_splitOpen)
        showBrowser(SpeedButton12->isChecked());
    SplitView->setMinimumWidth(m_splitOpen ? 0 : compact);
    SplitView->setMaximumWidth(m_splitOpen ? 250 : compact);
    QList<int> sizes = m_split->sizes();
    if (!sizes.isEmpty()) {
        // The total width is kept. With sizes 250, 220, 800 and 330 and a compact width of 40, the
        // first becomes 40 and the centre 800 + 250 - 40 = 1010, so both rows add up to 1600.
        // Opening the panel gives the 210 back.
        const int now = sizes.front();
        sizes.front() = m_splitOpen ? 250 : compact;
        // The drawing takes or gives the difference.
        if (sizes.size() > 2)
            sizes[2] += now - sizes.front();
        m_split->setSizes(sizes);
    }
}

void TDisegnaDlg::SetBrowserFolder(const QString& folder)
{
    if (folder.isEmpty())
        return;
    // Setting the current index does not send the tree's clicked signal, so this does not call
    // itself again. A folder the model cannot find leaves the tree as it is, and the file list is
    // still pointed at the path.
    const QModelIndex dir = m_dirs->index(folder);
    if (dir.isValid()) {
        DirectoryListBox1->setCurrentIndex(dir);
        DirectoryListBox1->scrollTo(dir);
    }
    FileListBox1->setRootIndex(m_files->setRootPath(folder));
}

QString TDisegnaDlg::BrowserFolder() const
{
    return m_files->rootPath();
}

// Returns 6 when the changes were saved, 7 when they are to be dropped and 2 when the action must
// stop. Choosing Yes and then cancelling the file dialog also gives 2, so callers need to test for
// 2 alone. A save that fails throws, and the modified flag then stays set.
int TDisegnaDlg::AskSaveChanges()
{
    const plat::Ui::Answer a
        = plat::Ui::instance().confirmCancel(txt("TDisegnaDlg_SaveChange", "Save change?"),
            plat::Ui::Answer::Yes, txt("TDisegnaDlg_Conferma", "Conferma"));
    if (a == plat::Ui::Answer::Yes) {
        if (m_core->SchemaFileName.isEmpty()) {
            if (!saveToFile())
                return 2;
        } else {
            m_core->SaveSchemaFile();
        }
        m_core->SetModified(false);
        return 6;
    }
    return a == plat::Ui::Answer::No ? 7 : 2;
}

void TDisegnaDlg::NuovoschemaExecute()
{
    if (m_core->Closing)
        return;
    // The question comes before anything is cleared, and an answer of 2 leaves the drawing as it
    // was. After that the core starts afresh, and the canvas, the rule list, the saved queries and
    // the caption are brought in line with it.
    if (m_core->Modified && AskSaveChanges() == 2)
        return;
    m_core->NewSchema();
    ScrollBoxSQL1->SetZoom(0);
    ListRuleSQL1->clear();
    refreshQueries();
    updateAddActions();
    updateCaption();
}

void TDisegnaDlg::OpenExecute()
{
    plat::Ui::FileRequest r;
    r.mode = plat::Ui::FileMode::Open;
    r.filter = txt("TDisegnaDlg_FiltroSchema", "File schema|*.isc");
    r.defaultExt = QStringLiteral("isc");
    const QString file = plat::Ui::instance().chooseFile(r);
    if (!file.isEmpty())
        OpenSchema(file);
}

void TDisegnaDlg::OpenSchema(const QString& file)
{
    // Unsaved changes are offered to be kept before another schema replaces them.
    if (m_core->Modified && AskSaveChanges() == 2)
        return;
    try {
        m_core->LoadSchemaFile(file);
    } catch (const plat::Error& e) {
        // After a failed load the zoom, the saved queries and the caption are taken from whatever
        // the core now holds, so the window does not go on showing the former state. The message
        // comes last, over a window that is already up to date.
        ScrollBoxSQL1->SetZoom(0);
        refreshQueries();
        updateCaption();
        plat::Ui::instance().error(e.message());
        return;
    }
    // The scale stored with the schema is set first, so that the rules and the drawing area worked
    // out next are based on it.
    ScrollBoxSQL1->SetZoom(m_core->QueryManagerQV1().ScaleFactor);
    ScrollBoxSQL1->CreateRules();
    ScrollBoxSQL1->fitArea();
    refreshQueries();
    updateAddActions();
    updateCaption();
    // When the dialog is its own top-level window, the title set by updateCaption must stand. The
    // path goes into the title only when another window hosts the dialog.
    if (QWidget* w = window())
        if (w != this)
            w->setWindowTitle(txt("TDisegnaDlg_DrawProject", "Draw project:") + file);
    // The page has not changed, but its mode and filter are applied again to the schema just
    // loaded. The call also brings the canvas to the front if the SQL or manual page was showing.
    PageControl3Change(PageControl3->currentIndex());
}

bool TDisegnaDlg::saveToFile()
{
    plat::Ui::FileRequest r;
    r.mode = plat::Ui::FileMode::Save;
    r.filter = txt("TDisegnaDlg_FiltroSchemaSave", "File schema|*.isc");
    r.defaultExt = QStringLiteral("isc");
    r.fileName = m_core->SchemaFileName;
    const QString file = plat::Ui::instance().chooseFile(r);
    if (file.isEmpty())
        return false;
    // SaveSchemaFile takes no path and writes to SchemaFileName, so the name must be set before
    // the call. False is returned only when no file was chosen; a failed write leaves by exception
    // instead.
    m_core->SchemaFileName = file;
    m_core->SaveSchemaFile();
    if (QWidget* w = window())
        if (w != this)
            w->setWindowTitle(txt("TDisegnaDlg_DrawProject", "Draw project:") + file);
    updateCaption();
    return true;
}

void TDisegnaDlg::SaveExecute()
{
    if (m_core->SchemaFileName.isEmpty())
        saveToFile();
    else
        m_core->SaveSchemaFile();
}

void TDisegnaDlg::SaveAsExecute()
{
    saveToFile();
}

bool TDisegnaDlg::FormClose()
{
    if (m_core->Modified && !m_core->Closing) {
        int answer = 2;
        // A save that fails counts as a refusal to close: the error is shown, the window stays and
        // the changes are still there to be saved elsewhere.
        try {
            answer = AskSaveChanges();
        } catch (const plat::Error& e) {
            plat::Ui::instance().error(e.message());
            return false;
        }
        if (answer == 2)
            return false;
    }
    // Both flags are set before OnChiudi runs. If that closes the window, closeEvent comes back
    // into this method and passes the test at the top without asking a second time.
    m_core->Modified = false;
    m_core->Closing = true;
    if (OnChiudi)
        OnChiudi();
    return true;
}

void TDisegnaDlg::closeEvent(QCloseEvent* event)
{
    if (!FormClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

// ---- Tables ----

void TDisegnaDlg::NewTableExecute()
{
    plat::MemTable table;
    // The dialog fills the local table through the address it is given. That address is good only
    // while this method runs, so the dialog must not keep it after it returns.
    const plat::Ui::DialogResult r = plat::Ui::instance().runDialog(QStringLiteral("TNewTable_dlg"),
        { { QStringLiteral("designerTable"), QVariant::fromValue(static_cast<void*>(&table)) } });
    // An accepted dialog can still leave the table closed, and then there is no structure to draw
    // and nothing is added.
    if (!r.accepted || !table.Active())
        return;
    const QStringList keys = r.outputs.value(QStringLiteral("keys")).toStringList();
    m_core->AddTableWindow(m_core->NewTableName(), table, &keys, true, nullptr);
}

void TDisegnaDlg::listTables(TImporter* importer, bool origin)
{
    if (!importer || !importer->Active)
        return;
    TListViewSQLCore& tree = ListViewSQL1->core();
    // The tree learns the driver and the kind of file before Init and before any name is added.
    // The later steps build on it in turn: parameters and label, then tables, views and system
    // tables, and the saved queries last.
    tree.OrgMasterDriver = importer->GetMasterDriver();
    tree.OrgTipoFile = importer->TipoFile;
    ListViewSQL1->Init();
    QStringList params;
    importer->GetParams(params);
    tree.SetLabelOrigine(importer, params, importer->TipoDriver, QString());
    // An importer may have no list of a given kind. An empty list stands in for it, so the tree
    // always receives three lists and shows nothing for the missing one.
    const QStringList tables
        = importer->GetListTable() ? importer->GetListTable()->Strings() : QStringList();
    const QStringList views
        = importer->GetListView() ? importer->GetListView()->Strings() : QStringList();
    const QStringList sys
        = importer->GetListSysTable() ? importer->GetListSysTable()->Strings() : QStringList();
    tree.FitTableOrigine(tables, &views, &sys);
    // Saved queries are listed for the origin alone, and only when the import manager has an open
    // table of them with at least one row.
    if (origin && importer->ImportManager) {
        plat::MemTable* saved = importer->ImportManager->GetSavedQueries();
        if (saved && saved->Active() && !saved->IsEmpty())
            tree.FitQueryOrigine(saved);
    }
    ListViewSQL1->ChangeLinguage();
    Panel1->show();
    Panel1->setMinimumWidth(220);
}

void TDisegnaDlg::ImportFromOrgExecute()
{
    listTables(ImporterOrg, true);
}

void TDisegnaDlg::ImportFromDestExecute()
{
    listTables(ImporterDest, false);
}

void TDisegnaDlg::AddFromFileExecute(bool clientDataSet)
{
    plat::Ui::FileRequest r;
    r.mode = plat::Ui::FileMode::Open;
    // The flag changes nothing but the filter offered in the dialog. Both filters allow any file,
    // and the chosen one goes to the core by the same call.
    r.filter = clientDataSet ? QStringLiteral("ClientDataSet (*.cds)|*.CDS|Any file (*.*)|*.*")
                             : QStringLiteral("FDMemTable (*.bin)|*.BIN|Any file (*.*)|*.*");
    const QString file = plat::Ui::instance().chooseFile(r);
    if (!file.isEmpty())
        m_core->AddFromFile(file);
}

// ---- Field editor ----

void TDisegnaDlg::fillTypeList(bool onlyMapped)
{
    // The mapping is loaded on first need. With an empty type map no type would count as mapped,
    // and the filtered list would come out empty.
    if (onlyMapped && m_convert->Set().typeMap().isEmpty())
        loadMapping();
    // The chosen type is noted by name, since its position shifts when the list is filtered. If it
    // is no longer listed, the first item added stays current, as a combo box selects the first
    // entry it receives.
    const QString current = ComboBox1->currentData().toString();
    const QSignalBlocker block(ComboBox1);
    ComboBox1->clear();
    for (const QString& name : TDisegnaDlgCore::TypeNames()) {
        if (onlyMapped && !dsgMapped(m_convert->Set().typeMap(), name))
            continue;
        // The list shows the type without its "ft" prefix; the item keeps the type's name.
        ComboBox1->addItem(name.mid(2), name);
    }
    const int at = ComboBox1->findData(current);
    if (at >= 0)
        ComboBox1->setCurrentIndex(at);
}

void TDisegnaDlg::showSizes()
{
    bool ok = false;
    // An unknown or empty type name leaves ok false, and both boxes are hidden. Otherwise the
    // core's two rules decide separately, so a type can show a size without a precision.
    const plat::FieldType type = plat::fieldTypeFromName(ComboBox1->currentData().toString(), &ok);
    const bool size = ok && TDisegnaDlgCore::AsSize(type);
    const bool precision = ok && TDisegnaDlgCore::AsPrecision(type);
    LabelSize->setVisible(size);
    NumberBox1->setVisible(size);
    LabelPrecision->setVisible(precision);
    NumberBox2->setVisible(precision);
}

void TDisegnaDlg::FieldClicked(const QString& table, const QString& field)
{
    TQueryManagerQV& m = m_core->QueryManagerQV1();
    TTableFieldsDlgCore* w = m.GetActiveWin();
    if (!w)
        return;
    // The IN button comes on with the other query tools: its command is complete.
    for (int tag = 0; tag < 5; ++tag)
        QueryTools[tag]->setEnabled(true);
    // The clicked table need not be the active one. Its window is then made active in the manager
    // and used from here on, so that the editor and the query tools work on the same table.
    TTableFieldsDlgCore* owner = m_core->FindWindow(table);
    if (owner && owner != w) {
        m.SetActiveWin(table);
        w = owner;
    }
    // A field that the window's data set does not have leaves the editor as it was, and
    // CurrentFieldName keeps its former value.
    if (!w->DataSet || !w->DataSet->FindField(field))
        return;
    const TDisegnaDlgCore::FieldForm f = TDisegnaDlgCore::ReadField(*w, field);
    m_core->CurrentFieldName = field;
    eTName->setText(w->TableName);
    Edit1->setText(field);
    Memo1->setPlainText(f.note);
    m_typeLocked = true;
    const int at = ComboBox1->findData(f.type);
    if (at >= 0)
        ComboBox1->setCurrentIndex(at);
    m_typeLocked = false;
    NumberBox1->setValue(f.size);
    NumberBox2->setValue(f.precision);
    showSizes();
    cboRequired->setChecked(f.required);
    Edit2->setText(f.defaultValue);
    // The constraint box starts empty for each field, so a text typed for one field is not saved
    // with the next.
    Edit3->clear();
    cboKey->setChecked(f.key);
    Button1->setEnabled(true);
    Button3->setEnabled(true);
}

namespace {

TDisegnaDlgCore::FieldForm dsgFormOf(const TDisegnaDlg& d)
{
    TDisegnaDlgCore::FieldForm f;
    f.table = d.eTName->text();
    f.name = d.Edit1->text();
    f.type = d.ComboBox1->currentData().toString();
    // If the dialog is on screen but the size box is not, the size goes out as 0, so a leftover 20
    // is not saved with a type that takes no size. Before the dialog is shown none of its children
    // count as visible, and the value is then taken as it stands.
    f.size = d.NumberBox1->isVisible() || !d.isVisible() ? d.NumberBox1->value() : 0;
    f.precision = d.NumberBox2->value();
    f.key = d.cboKey->isChecked();
    f.required = d.cboRequired->isChecked();
    f.defaultValue = d.Edit2->text();
    f.constraint = d.Edit3->text();
    f.note = d.Memo1->toPlainText();
    return f;
}

} // namespace

void TDisegnaDlg::SaveFieldClick()
{
    QAction* save = action(QStringLiteral("SaveTable"));
    // The lambda runs at once and gives back the result of the save. Inside it the wait cursor is
    // on and both ways to save, F5 and the button, are off, so a save cannot be started on top of
    // another.
    const auto result = [&] {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        save->setEnabled(false);
        Button1->setEnabled(false);
        try {
            const auto r = m_core->SaveField(dsgFormOf(*this));
            QGuiApplication::restoreOverrideCursor();
            save->setEnabled(true);
            Button1->setEnabled(true);
            return r;
        } catch (...) {
            // The cursor and the two commands are put back on failure as well, and the error then
            // travels on to the caller. Without this the wait cursor would stay and saving would
            // remain disabled.
            QGuiApplication::restoreOverrideCursor();
            save->setEnabled(true);
            Button1->setEnabled(true);
            throw;
        }
    }();
    // A refused save is a result, not an exception: its text is shown as a warning, and a missing
    // name also moves the focus to the name box. The rules are redrawn in either case.
    if (result != TDisegnaDlgCore::FieldResult::Done) {
        plat::Ui::instance().warn(TDisegnaDlgCore::FieldResultText(result));
        if (result == TDisegnaDlgCore::FieldResult::NoName)
            Edit1->setFocus();
    }
    ScrollBoxSQL1->CreateRules();
}

void TDisegnaDlg::NewFieldClick()
{
    Button2->setEnabled(false);
    TDisegnaDlgCore::FieldResult r = TDisegnaDlgCore::FieldResult::Done;
    try {
        // The new field is made from the same form values that a save would use, so what is typed
        // in the editor is its starting content. The button is off during the call and comes back
        // on both ways out.
        r = m_core->NewField(dsgFormOf(*this));
    } catch (const plat::Error& e) {
        Button2->setEnabled(true);
        plat::Ui::instance().error(e.message());
        return;
    }
    Button2->setEnabled(true);
    if (r != TDisegnaDlgCore::FieldResult::Done)
        plat::Ui::instance().warn(TDisegnaDlgCore::FieldResultText(r));
}

void TDisegnaDlg::DeleteFieldClick()
{
    Button3->setEnabled(false);
    TDisegnaDlgCore::FieldResult r = TDisegnaDlgCore::FieldResult::Done;
    try {
        // The field to delete is the name now in Edit1, which may have been edited since the field
        // was clicked. The box is cleared only after a successful delete, so a refused name can
        // still be corrected.
        r = m_core->DeleteField(Edit1->text());
    } catch (const plat::Error& e) {
        Button3->setEnabled(true);
        plat::Ui::instance().error(e.message());
        return;
    }
    Button3->setEnabled(true);
    if (r == TDisegnaDlgCore::FieldResult::Done) {
        Edit1->clear();
    } else {
        plat::Ui::instance().warn(TDisegnaDlgCore::FieldResultText(r));
        if (r == TDisegnaDlgCore::FieldResult::NoName)
            Edit1->setFocus();
    }
}

void TDisegnaDlg::TypeButtonClick(int tag)
{
    static const char* types[10] = { "ftInteger", "ftSmallint", "ftFloat", "ftCurrency",
        "ftAutoInc", "ftDate", "ftString", "ftTime", "ftFmtMemo", "ftBoolean" };
    if (tag < 0 || tag > 9)
        return;
    // The search goes by the type's name, kept as the item's data: tag 6, captioned "Text", looks
    // for "ftString". With only mapped types listed the type may be missing, and the click then
    // does nothing.
    const int at = ComboBox1->findData(QString::fromLatin1(types[tag]));
    if (at < 0)
        return;
    m_typeLocked = false;
    ComboBox1->setCurrentIndex(at);
    // The combo box sends no signal when the type was already the current one, so the size boxes
    // are brought up to date by a direct call.
    showSizes();
}

bool TDisegnaDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A note never holds ";": the file's note lines are "field;note".
        if (watched == Memo1 && key->text() == QLatin1String(";"))
            return true;
        if (watched == DBCtrlGrid1 && key->key() == Qt::Key_Delete) {
            const QModelIndex i = DBCtrlGrid1->currentIndex();
            if (i.isValid()) {
                // Model rows count from 0 and records from 1, so row 0 is record 1. The core
                // deletes the record the cursor stands on, which is why the cursor has to be set
                // first.
                m_core->tblQuery().setRecNo(i.row() + 1);
                m_core->DeleteSavedQuery();
                refreshQueries();
            }
            // The key is consumed even when no query is selected, so it goes no further than the
            // list.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Mapping and scripts ----

bool TDisegnaDlg::loadMapping()
{
    // Without a chosen driver there is nothing to load, and the false result makes
    // SQLScriptExecute stop before it touches the SQL page.
    if (cboMapping->currentText().isEmpty())
        return false;
    return m_convert->UpdateDriver(cboMapping->currentText());
}

void TDisegnaDlg::SQLScriptExecute(bool activeOnly)
{
    if (!loadMapping())
        return;
    // The substitutions are read from the box just before the script is made, so that CreateScript
    // already works with the current ones.
    m_convert->MemoSostituzioni = Memo3->toPlainText();
    const QString text = m_core->CreateScript(*m_convert, activeOnly, CheckBox4->isChecked());
    m_convert->DeleteList();
    // An empty result for the active table leaves the SQL page and the visible tab alone. For the
    // whole database an empty text is shown, and it replaces the former script.
    if (text.isEmpty() && activeOnly)
        return;
    SynMemo1->setText(text);
    PageControl1->setCurrentWidget(SynMemo1);
}

void TDisegnaDlg::RunScript(bool origin)
{
    TImporter* imp = origin ? ImporterOrg : ImporterDest;
    if (!dsgHasDatabase(imp) || !imp->ImportInfo)
        return;
    // What runs is the text now on the SQL page, whether it was generated, loaded from a saved
    // query or typed. Only a run that reports success calls the refresh hook, and only the hook of
    // the side it ran on.
    const QStringList lines = SynMemo1->text().split(u'\n');
    if (imp->ImportInfo->Script(lines)) {
        if (origin && OnRefreshOrigin)
            OnRefreshOrigin();
        if (!origin && OnRefreshDestination)
            OnRefreshDestination();
    }
}

// ---- Drawing modes and queries ----

void TDisegnaDlg::PageControl3Change(int index)
{
    PageControl1->setCurrentWidget(ScrollBoxSQL1);
    const bool query = index == 1;
    ListRuleSQL1->setVisible(query);
    DBCtrlGrid1->setVisible(query);
    SearchBox1->setVisible(query);
    TQueryManagerQV& m = m_core->QueryManagerQV1();
    // Page 0 draws with qtDocumenta, page 1 with qtQuery and page 2 with qtIntegra. The bounds
    // turn an index of -1 into 0, so the array is not read outside its range.
    static const QTRules modes[3] = { qtDocumenta, qtQuery, qtIntegra };
    m.SetDrawRules(modes[qBound(0, index, 2)]);
    // The canvas filter counts from 1 where the pages count from 0: the query page, index 1,
    // becomes filter 2.
    ScrollBoxSQL1->SetFiltro(qBound(0, index, 2) + 1, cboRela->isChecked());
}

void TDisegnaDlg::QueryToolClick(int tag)
{
    TQueryManagerQV& m = m_core->QueryManagerQV1();
    // This tool is handled before the active window is looked up, because it works without one.
    // The remaining tools need a table window with a current field and otherwise do nothing.
    if (tag == 5) {
        // The SQL library, browsing every category; the example taken goes into the drawing's
        // SQL page.
        const plat::Ui::DialogResult r = plat::Ui::instance().runDialog(QStringLiteral("TREDIDEZE"),
            { { QStringLiteral("mode"), 0 }, { QStringLiteral("category"), 7 } });
        const QString sql = r.outputs.value(QStringLiteral("SQL")).toString();
        if (r.accepted && !sql.isEmpty()) {
            SynMemo1->setText(sql);
            PageControl1->setCurrentWidget(SynMemo1);
        }
        return;
    }
    TTableFieldsDlgCore* w = m.GetActiveWin();
    if (!w)
        return;
    const QString field = w->CurrentField();
    if (field.isEmpty())
        return;
    const QString table = TTableFieldsDlgCore::FixName(w->TableName);
    const QString alias = w->GetAliasName();
    // With the alias "A" and the field "Total" this gives "A.Total", as long as
    // CheckValidFieldName leaves the name unchanged.
    const QString qualified = alias + u'.' + m.CheckValidFieldName(field);
    switch (tag) {
    case 0:
        m.AddWhile(table, field, alias);
        break;
    case 1:
        m.AddFieldCalc(table, field, alias);
        break;
    case 2: {
        QString expression = qualified;
        // Several selected fields are added up inside one aggregate: "Price" and "Tax" under the
        // alias "A" give "A.Price+A.Tax". With a single selection the qualified name is used
        // alone.
        if (w->SelCount() > 1) {
            QStringList parts;
            for (const FieldCheck& f : w->CheckListBox1)
                if (f.Selected)
                    parts << alias + u'.' + m.CheckValidFieldName(f.Name);
            // The loop runs over a copy of the list because SetChecked works on the window's own
            // one, and a change there must not disturb the iteration. The names were collected
            // first, so nothing is lost by removing the ticks.
            for (const FieldCheck& f : std::vector<FieldCheck>(w->CheckListBox1))
                if (f.Selected)
                    w->SetChecked(f.Name, false);
            expression = parts.join(u'+');
        }
        // The field loses its tick only if the aggregate was added. When AddAggregate returns
        // false, its tick is left as it was.
        if (m.AddAggregate(table, field, alias, expression))
            w->SetChecked(field, false);
        break;
    }
    case 3:
        m.AddHaving(table, field, alias, qualified);
        break;
    case 4:
        // The alias argument is left empty here, unlike in the other tools; the alias reaches the
        // rule inside the qualified name.
        m.AddIn(table, field, QString(), qualified);
        break;
    default:
        break;
    }
}

void TDisegnaDlg::NewQueryExecute(int tag)
{
    TQueryManagerQV& m = m_core->QueryManagerQV1();
    // The two buttons have no member of their own and are found by object name, so the names here
    // must match those given in buildQueryPage.
    auto* saveQuery = findChild<QPushButton*>(QStringLiteral("SaveQuery"));
    auto* saveQueryAs = findChild<QPushButton*>(QStringLiteral("SaveQueryAs"));
    switch (tag) {
    case 0:
        // A new query drops the query rules only; the call names that mode, and the other kinds of
        // rule are not part of it. Enabling Button6 also tells OnBeforeAddRules that a query is
        // under way.
        m.ClearRules(qtQuery);
        saveQuery->setEnabled(true);
        saveQueryAs->setEnabled(true);
        Button6->setEnabled(true);
        break;
    case 1: {
        QStringList rules;
        // The rules go out to text, are cleared and are read back from it, after which the drawing
        // is made again. The order matters: cleared first, there would be nothing left to write
        // out.
        m.SaveEditorRules(rules, true, 0);
        m.ClearRules(qtQuery);
        m.LoadEditorRules(rules);
        m.CreateRules(true);
        break;
    }
    case 2: {
        const std::optional<QString> name
            = plat::Ui::instance().inputText(txt("TDisegnaDlg_NomeQuery", "Nome query"),
                QStringLiteral("Nome"), txt("TDisegnaDlg_QueryName", "Query Name"));
        m_core->SaveQueryAs(name.value_or(QStringLiteral("Nome")), SynMemo1->text());
        refreshQueries();
        break;
    }
    default:
        break;
    }
}

void TDisegnaDlg::SavedQueryDoubleClick(int row)
{
    plat::MemTable& q = m_core->tblQuery();
    // The row comes from the view and is checked against the table itself, since the list is a
    // snapshot and may be older than the records.
    if (row < 0 || row >= q.RecordCount())
        return;
    q.setRecNo(row + 1);
    // OpenSavedQuery works on the current record, so the cursor is placed just before it. The
    // canvas is redrawn afterwards because the rules it shows may have been replaced with those of
    // the saved query.
    const QString sql = m_core->OpenSavedQuery();
    SynMemo1->setText(sql);
    ScrollBoxSQL1->CreateRules();
    ScrollBoxSQL1->viewport()->update();
}

void TDisegnaDlg::MostraSQL()
{
    TQueryManagerQV& m = m_core->QueryManagerQV1();
    // The flag must be set before GetSQL, which builds the text from the manager's state. Unless
    // the result is Generated, a warning is shown and the SQL page keeps its former text.
    m.UseAliasQuery = CheckBox1->isChecked();
    QStringList lines;
    const TQueryManagerQV::SqlGenResult r = m.GetSQL(lines);
    if (r != TQueryManagerQV::SqlGenResult::Generated) {
        plat::Ui::instance().warn(TQueryManagerQV::SqlGenResultText(r));
        return;
    }
    SynMemo1->setText(lines.join(u'\n'));
    PageControl1->setCurrentWidget(SynMemo1);
}

// ---- View and prints ----

void TDisegnaDlg::Zoom(bool in)
{
    ScrollBoxSQL1->Zoom(in);
    // The scale belongs to the schema, as OpenSchema reads it back from the loaded one, so a zoom
    // counts as a change that can be saved.
    m_core->SetModified(true);
}

void TDisegnaDlg::moveAll(bool vertical, int delta)
{
    // Every table window is shifted by the same amount, which keeps their places relative to each
    // other. The rules are rebuilt only after the last one has moved, so that the lines are worked
    // out from the final positions.
    for (const auto& w : m_core->QueryManagerQV1().GetFormTable()) {
        if (vertical)
            w->MoveTop(delta);
        else
            w->MoveLeft(delta);
    }
    ScrollBoxSQL1->CreateRules();
    ScrollBoxSQL1->viewport()->update();
    m_core->QueryManagerQV1().EditSchema(true);
    m_core->SetModified(true);
}

void TDisegnaDlg::PrintSchema()
{
    ScrollBoxSQL1->PrintJPEG(WhiteBackground->isChecked());
}

void TDisegnaDlg::PrintNotes()
{
    plat::Ui::instance().runDialog(QStringLiteral("TStampaNoteDlg"),
        { { QStringLiteral("manager"),
              QVariant::fromValue(static_cast<QObject*>(&m_core->QueryManagerQV1())) },
            { QStringLiteral("title"), windowTitle() } });
}
