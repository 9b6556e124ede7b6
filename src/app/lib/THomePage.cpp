/*
 * Builds the home page from three columns and a strip of tiles, and turns clicks into calls on the
 * project manager, the shell's settings and favourites, and the callbacks in m_host. The
 * constructor only creates and connects; windowShown and startVideos start the loading, and the
 * answers come back through signals or calls queued to the main thread. Handlers that open or
 * create a project show a plat::Error as a message and then call stateChange. The host must supply
 * showHome and stateChange, which are called unchecked, while action and newFromKind may be left
 * empty.
 */
#include "app/lib/THomePage.h"

#include "app/core/AppShell.h"
#include "app/core/HomeActions.h"
#include "app/core/ProjectRuns.h"
#include "app/core/ProjectTiles.h"
#include "app/core/SourceKinds.h"
#include "app/core/StyleColours.h"
#include "app/lib/TLBYuotube.h"
#include "app/lib/TListNewProject.h"
#include "app/lib/TMRUDLG.h"
#include "app/lib/TProjectList.h"
#include "endpoints/core/TImporter.h"
#include "platform/rtl/Error.h"
#include "platform/sys/Folders.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "project/core/TImportManager.h"
#include "sql/core/TColorManager.h"
#include "web/core/TYuotubeRest.h"
#include "widgets/core/TListRecentModel.h"
#include "widgets/core/TMRUQV.h"
#include "widgets/ui/TListRecent.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes a bold label two points larger than the default font. It has no text yet: retranslate sets
// that, so a change of language needs no new widgets.
QLabel* heading(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setPointSize(f.pointSize() + 2);
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Colours are set without a colour group, so they hold for active, inactive and disabled widgets
// alike. The window colour has lightness (64 + 43) / 2 = 53, below the 128 at which the
// constructor takes a palette for dark; keep it there if the colours change.
QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x2b, 0x32, 0x40);
    const QColor base(0x1f, 0x25, 0x30);
    const QColor text(0xe6, 0xe9, 0xef);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(0x3d, 0x6f, 0xb6));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Link, QColor(0x8a, 0xb4, 0xf8));
    p.setColor(QPalette::Mid, QColor(0x4a, 0x52, 0x60));
    return p;
}

// What the background listing of the tile folder found.
struct TileFolder {
    // tags runs parallel to files, but pictures has entries only for files whose tag is 0 or more.
    // Tags 0, -1, 1 therefore go with three files and two pictures, and a file's index must not be
    // used to look up its picture.
    QStringList files;
    QList<int> tags;
    QList<QImage> pictures;
};

// Called on a pool thread by Label10Click, so it touches no widget and loads QImage, since QPixmap
// belongs to the GUI thread.
TileFolder readTileFolder(const QString& folder)
{
    TileFolder out;
    out.files = ProjectTiles::projectFiles(folder);
    out.tags = ProjectTiles::pictureTags(out.files);
    // A picture that can't be read is still appended, as a null QImage, so the pictures after it
    // keep their positions.
    for (int k = 0; k < out.files.size(); ++k)
        if (out.tags[k] >= 0)
            out.pictures.append(QImage(ProjectTiles::pictureOf(out.files[k])));
    return out;
}

} // namespace

THomePage::THomePage(TImportManager& manager, AppShell& shell, Host host, QWidget* parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_shell(shell)
    , m_host(std::move(host))
{
    setObjectName(QStringLiteral("PHome"));

    // The builders run in this order because they share widgets: the left column fills m_badges,
    // which the middle one points to, and makes Label9, whose font buildTilesHead copies. Widgets
    // get the page as parent, which deletes them.
    QVBoxLayout* left = buildLeftColumn();
    QVBoxLayout* middle = buildMiddleColumn();
    QVBoxLayout* right = buildRightColumn();
    auto* columns = new QHBoxLayout;
    // The stretch factors divide the width 4:4:3, so 1100 pixels come to roughly 400, 400 and 300
    // where the minimum sizes allow it.
    columns->addLayout(left, 4);
    columns->addLayout(middle, 4);
    columns->addLayout(right, 3);

    // Also creates ScrollTiles and ProjectList1, so it has to come before ScrollTiles is added
    // below and before the click handler is set.
    QHBoxLayout* tilesHead = buildTilesHead();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(tilesHead);
    layout->addWidget(ScrollTiles);

    // Needs ListRecent1 and ListRecent3 from the middle column, and creates the menu whose title
    // retranslate sets.
    bindRecent();
    ProjectList1->OnClickButton = [this](QPushButton*) { ProjectList1ClickButton(); };
    connect(LabelX, &QPushButton::clicked, this, &THomePage::LabelXClick);
    connect(SpeedButton14, &QToolButton::clicked, this, &THomePage::SpeedButton14Click);
    connect(SpeedButton9, &QToolButton::clicked, this, &THomePage::SpeedButton9Click);
    connect(Dark, &QToolButton::clicked, this, [this] { LightClick(0); });
    connect(Light, &QToolButton::clicked, this, [this] { LightClick(1); });
    // The button of the style the window has is the one switched off: the start keeps the
    // system's palette, whatever style the settings name.
    const bool dark = QApplication::palette().color(QPalette::Window).lightness() < 128;
    Dark->setEnabled(!dark);
    Light->setEnabled(dark);

    YuotubeRest1 = new TYuotubeRest(this);
    YuotubeRest1->setObjectName(QStringLiteral("YuotubeRest1"));
    // Comes last because it uses widgets from each builder as well as ApriRecenti1; called earlier
    // it would meet null pointers.
    retranslate();
}

// Left: new project by kind and the templates.
QVBoxLayout* THomePage::buildLeftColumn()
{
    auto* left = new QVBoxLayout;
    Label9 = heading(this, "Label9");
    left->addWidget(Label9);
    auto* commands = new QHBoxLayout;
    // Calling an empty std::function throws, hence the test. A name for which the host returns
    // null simply gets no button.
    if (m_host.action) {
        for (const char* name : { "FileNew", "open" }) {
            if (QAction* a = m_host.action(QString::fromLatin1(name))) {
                auto* b = new QToolButton(this);
                b->setObjectName(QStringLiteral("Home_") + QString::fromLatin1(name));
                // The button takes its text, icon and enabled state from the action and follows
                // later changes, which is why retranslate doesn't touch these buttons.
                b->setDefaultAction(a);
                // The command's picture of the tool bar beside its caption.
                b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
                b->setMinimumHeight(30);
                commands->addWidget(b);
            }
        }
    }
    SpeedButton9 = new QToolButton(this);
    SpeedButton9->setObjectName(QStringLiteral("SpeedButton9"));
    SpeedButton9->setToolButtonStyle(Qt::ToolButtonTextOnly);
    SpeedButton9->setMinimumHeight(30);
    commands->addWidget(SpeedButton9);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    if (m_host.action)
        for (const char* name : { "XMLindataset1", "JSONinDataset1", "Resttester1" })
            if (QAction* a = m_host.action(QString::fromLatin1(name)))
                PopupMenu1->addAction(a);
    commands->addStretch();
    left->addLayout(commands);
    ListBox1 = new TListNewProject(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // Rows are added in the order of SourceKinds::rows(). retranslate renames them by position, so
    // nothing may be inserted or sorted here without changing that loop as well.
    for (const SourceKind& kind : SourceKinds::rows())
        ListBox1->model()->Add(
            kind.Index, kind.title(), kind.Driver, kind.Kind, {}, {}, {}, -1, true);
    m_badges = kindBadges();
    ListBox1->ImageList = m_badges;
    ListBox1->OnNewPrg = [this](int index, int) {
        if (m_host.newFromKind)
            m_host.newFromKind(index);
    };
    left->addWidget(ListBox1, 3);
    Label8 = heading(this, "Label8");
    left->addWidget(Label8);
    ListNewProject1 = new TListNewProject(this);
    ListNewProject1->setObjectName(QStringLiteral("ListNewProject1"));
    // The same list class serves as the template gallery: here a choice arrives as a file name
    // through OnNewT, not as a kind's number through OnNewPrg.
    ListNewProject1->setTemplate(true);
    ListNewProject1->OnNewT = [this](const QString& file) { ListNewProject1NewT(file); };
    left->addWidget(ListNewProject1, 2);
    return left;
}

// Middle: the last project, the recent projects and the favourites.
QVBoxLayout* THomePage::buildMiddleColumn()
{
    auto* middle = new QVBoxLayout;
    auto* recentRow = new QHBoxLayout;
    Label7 = heading(this, "Label7");
    recentRow->addWidget(Label7);
    recentRow->addStretch();
    SpeedButton14 = new QToolButton(this);
    SpeedButton14->setObjectName(QStringLiteral("SpeedButton14"));
    recentRow->addWidget(SpeedButton14);
    middle->addLayout(recentRow);
    SearchRecent = new QLineEdit(this);
    SearchRecent->setObjectName(QStringLiteral("SearchRecent"));
    SearchRecent->setClearButtonEnabled(true);
    middle->addWidget(SearchRecent);
    ListRecent1 = new TListRecent(this);
    ListRecent1->setObjectName(QStringLiteral("ListRecent1"));
    ListRecent1->EnablePreferiti = true;
    ListRecent1->SetSearch(SearchRecent);
    // The list receives the address of m_badges and not a list of its own, so that member must
    // already be in place and later changes to it are seen here.
    ListRecent1->ImageList = &m_badges;
    middle->addWidget(ListRecent1, 3);
    Label11 = heading(this, "Label11");
    middle->addWidget(Label11);
    ListRecent3 = new TListRecent(this);
    ListRecent3->setObjectName(QStringLiteral("ListRecent3"));
    ListRecent3->ImageList = &m_badges;
    middle->addWidget(ListRecent3, 2);
    return middle;
}

// Right: the videos and the style switch.
QVBoxLayout* THomePage::buildRightColumn()
{
    auto* right = new QVBoxLayout;
    Label10 = heading(this, "Label10");
    right->addWidget(Label10);
    LBYuotube1 = new TLBYuotube(this);
    right->addWidget(LBYuotube1, 1);
    auto* styles = new QHBoxLayout;
    Dark = new QToolButton(this);
    Dark->setObjectName(QStringLiteral("Dark"));
    Dark->setText(plat::txt("THomePage_Dark", "Dark"));
    Light = new QToolButton(this);
    Light->setObjectName(QStringLiteral("Light"));
    Light->setText(plat::txt("THomePage_Light", "Light"));
    styles->addStretch();
    styles->addWidget(Dark);
    styles->addWidget(Light);
    right->addLayout(styles);
    return right;
}

// Bottom: the tiles of the projects folder, under their heading.
QHBoxLayout* THomePage::buildTilesHead()
{
    auto* tilesHead = new QHBoxLayout;
    LabelX = new QPushButton(this);
    LabelX->setObjectName(QStringLiteral("LabelX"));
    LabelX->setFlat(true);
    // Reads Label9, so buildLeftColumn must have run before.
    LabelX->setFont(Label9->font());
    LabelX->setCursor(Qt::PointingHandCursor);
    tilesHead->addWidget(LabelX);
    tilesHead->addStretch();
    ScrollTiles = new QScrollArea(this);
    ScrollTiles->setObjectName(QStringLiteral("ScrollTiles"));
    ScrollTiles->setWidgetResizable(false);
    ScrollTiles->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it. With resizing off, the area leaves the widget at its own size; a width of 1 keeps
    // the empty strip from asking for a scroll bar.
    ProjectList1 = new TProjectList;
    ProjectList1->setFixedHeight(150);
    ProjectList1->setFixedWidth(1);
    ScrollTiles->setWidget(ProjectList1);
    // Leaves room for the horizontal scroll bar below the tiles, since the vertical one is
    // switched off and could not reveal a cut edge. With a frame of 1 and a bar of 16 pixels this
    // gives 150 + 2 + 16 + 2 = 170.
    ScrollTiles->setFixedHeight(150 + 2 * ScrollTiles->frameWidth()
        + ScrollTiles->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);
    return tilesHead;
}

// The recent projects: also the "Apri Recenti.." menu and the dialog.
void THomePage::bindRecent()
{
    MRUQV1 = new TMRUQV(this);
    MRUQV1->setObjectName(QStringLiteral("MRUQV1"));
    MRUQV1->MaxFile = 40;
    MRUQV1->FileIni = m_shell.settingsFile();
    // MRUQV1 works on the model ListRecent1 displays, so the recent list and the menu share one
    // source.
    MRUQV1->SetListaRecenti(ListRecent1->model());
    MRUQV1->OnClickItemFile = [this](const QString& file) { MRUQV1ClickItemFile(file); };
    // The dialog is modal and lives on the stack: exec returns once it is closed. It borrows the
    // badge pointer of ListRecent1 so its cards show the same pictures.
    MRUQV1->OnShowList = [this](int row) {
        TMRUDLG dlg(*MRUQV1, row, window());
        dlg.ListRecent1->ImageList = ListRecent1->ImageList;
        dlg.exec();
    };
    ApriRecenti1 = new QMenu(this);
    ApriRecenti1->setObjectName(QStringLiteral("ApriRecenti1"));
    // Connected before windowShown calls StartLoad, so the menu misses no change the load reports.
    connect(MRUQV1, &TMRUQV::changed, this, &THomePage::rebuildRecentMenu);

    ListRecent1->OpenFile = [this](const QString& file) { ListRecent1OpenFile(file); };
    ListRecent1->OnDeleteItem = [this] { ListRecent1DeleteItem(); };
    ListRecent1->OnAddPreferiti = [this] { ListRecent1AddPreferiti(); };
    ListRecent3->OpenFile = [this](const QString& file) { ListRecent1OpenFile(file); };
    ListRecent3->OnDeleteItem = [this] { ListRecent3DeleteItem(); };
    connect(ListRecent3->model(), &TListRecentModel::filled, this, [this] {
        // The reselection after a removal waits for the reload, so it counts its rows.
        if (m_reselect >= 0) {
            // After a removal the selection stays at the same position, or goes to the last row if
            // that position is gone. With five rows, removing row 2 leaves four and selects row 2
            // again; removing row 4 also leaves four, and row 3 is selected. An empty list selects
            // nothing.
            const int n = ListRecent3->count();
            if (m_reselect > 0 && m_reselect < n)
                ListRecent3->setItemIndex(m_reselect);
            else if (n > 0)
                ListRecent3->setItemIndex(n - 1);
            // Cleared so that a later fill which asks for no selection doesn't repeat this one.
            m_reselect = -1;
        }
        emit favouritesFilled();
    });
}

THomePage::~THomePage() = default;

void THomePage::retranslate()
{
    Label9->setText(plat::txt("ARE_Label9", "Nuovo progetto.."));
    Label8->setText(plat::txt("ARE_Label8", "Templates.."));
    LabelX->setText(plat::txt("ARE_LabelX", "Big Data Analisi"));
    // The tool tip shows the folder itself, not a translated text; LabelXClick sets it again when
    // another folder is chosen.
    LabelX->setToolTip(m_shell.settings().PathBigA);
    Label7->setText(plat::txt("ARE_Label7", "Apri recenti"));
    Label11->setText(plat::txt("ARE_Label11", "Preferiti"));
    Label10->setText(plat::txt("ARE_Label10", "Video-corsi"));
    SpeedButton9->setText(plat::txt("ARE_SpeedButton9", "JSon,XML,REST"));
    SpeedButton14->setText(plat::txt("ARE_SpeedButton14", "Ultimo"));
    SpeedButton14->setToolTip(plat::txt("ARE_SpeedButton14H", "Apri progetto"));
    SearchRecent->setPlaceholderText(plat::txt("ARE_SearchRecent", "Cerca progetto"));
    ApriRecenti1->setTitle(plat::txt("ARE_ApriRecenti1", "Apri Recenti.."));
    // The kind rows keep their titles as words of the language they were made in; the cards
    // and the empty video list draw their other lines when they paint, which a switch alone
    // does not ask for.
    int row = 0;
    for (const SourceKind& kind : SourceKinds::rows())
        ListBox1->model()->setFile(row++, kind.title());
    // Item views paint on their viewport, so the repaint is asked of that and not of the list
    // widget.
    for (QAbstractItemView* list : std::initializer_list<QAbstractItemView*> {
             ListBox1, ListNewProject1, ListRecent1, ListRecent3, LBYuotube1 })
        list->viewport()->update();
}

// A badge's position in the result is its picture number, so slots without a code still get a
// blank badge to keep the later ones in place. QPixmap needs the GUI application to exist before
// this is called.
QList<QPixmap> THomePage::kindBadges()
{
    // The code of each picture number: the recent lists' kind table first, then the source
    // kinds of a new project.
    QStringList codes;
    // One empty slot per picture number, 0 to 27. This loop fixes the size of the result, so it
    // has to grow if kindImage is to return 28 or more: the next loop tests only for negative
    // numbers.
    for (int i = 0; i < 28; ++i)
        codes.append(QString());
    for (const char* kind : { "FB", "CSV", "CDS", "MEM", "MSSQL", "MDB", "IB", "MYSQL", "SQLLite",
             "PG", "ODBC", "JSON", "Ora", "IF", "DB2", "Mongo", "SYB", "DS", "CDATA", "XML", "TR",
             "RL", "QT", "QVREST" }) {
        const int i = TListRecentModel::kindImage(QString::fromLatin1(kind));
        // When two kinds share a picture number, the one earlier in the list gives the badge its
        // code.
        if (i >= 0 && codes[i].isEmpty())
            codes[i] = QString::fromLatin1(kind);
    }
    // Source kinds fill only slots still empty, so they never replace a code from the recent
    // lists. Numbers outside the slots are skipped.
    for (const SourceKind& k : SourceKinds::rows())
        if (k.Index >= 0 && k.Index < codes.size() && codes[k.Index].isEmpty())
            codes[k.Index] = k.Kind;
    QList<QPixmap> out;
    for (int i = 0; i < codes.size(); ++i) {
        QPixmap p(48, 48);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Steps of 37 degrees keep neighbouring badges apart in colour: number 9 gets 333, number
        // 10 gets 370 - 360 = 10. No hue repeats among the 28.
        painter.setBrush(QColor::fromHsv((i * 37) % 360, 140, 180));
        painter.drawRoundedRect(QRect(2, 2, 44, 44), 8, 8);
        QFont f = painter.font();
        f.setBold(true);
        // Longer codes get the smaller font to fit the 44 pixel badge: "CSV" is drawn at 13
        // pixels, "MSSQL" at 10. Only six characters are drawn, so "SQLLite" appears as "SQLLit".
        f.setPixelSize(codes[i].size() > 4 ? 10 : 13);
        painter.setFont(f);
        painter.setPen(Qt::white);
        painter.drawText(QRect(2, 2, 44, 44), Qt::AlignCenter, codes[i].left(6));
        out.append(p);
    }
    return out;
}

// To be called once: each further call would add another OnMessage connection, and every message
// would then be logged several times.
void THomePage::startVideos()
{
    const plat::IniFile ini(m_shell.settingsFile());
    const QString section = QStringLiteral("Video");
    YuotubeRest1->ApyKey = ini.ReadString(section, QStringLiteral("ApiKey"));
    YuotubeRest1->Channel = ini.ReadString(section, QStringLiteral("Channel"));
    // The host's present value is passed as the default, so the settings need to name only the
    // hosts that differ.
    YuotubeRest1->ApiHost
        = ini.ReadString(section, QStringLiteral("ApiHost"), YuotubeRest1->ApiHost);
    YuotubeRest1->VideoHost
        = ini.ReadString(section, QStringLiteral("VideoHost"), YuotubeRest1->VideoHost);
    YuotubeRest1->ThumbnailHost
        = ini.ReadString(section, QStringLiteral("ThumbnailHost"), YuotubeRest1->ThumbnailHost);
    connect(YuotubeRest1, &TYuotubeRest::OnMessage, this, [this](const QString& text) {
        // Messages are dropped while the manager has no MemoInfo to write to.
        if (m_manager.MemoInfo)
            m_manager.RunLog(text, true);
    });
    // Last, so that the key, the channel, the hosts and the message connection are in place before
    // the list begins to use them.
    LBYuotube1->Init(YuotubeRest1);
}

void THomePage::windowShown(bool first)
{
    if (first) {
        ListNewProject1->startTemplateScan(plat::Folders::templateDir());
        MRUQV1->StartLoad(m_shell.settings().OpenRecent);
        // Despite its name this lists the tile folder; the videos under Label10 are started by
        // startVideos.
        Label10Click();
    }
    refillFavourites();
}

void THomePage::refillFavourites(int reselect)
{
    // Stored before the model is asked to fill, because the filled handler reads it whenever the
    // signal comes. A value of -1 means no reselection, and a second call before the fill replaces
    // the first one's wish.
    m_reselect = reselect;
    ListRecent3->model()->InitRecent(m_shell.favourites().table());
}

void THomePage::rebuildRecentMenu()
{
    // Rebuilt from nothing on each change; clear also deletes the old actions the menu owns, and
    // their connections go with them.
    ApriRecenti1->clear();
    for (const tMenuProjectList& e : MRUQV1->entries()) {
        QString caption = e.File;
        // Qt takes a single ampersand in a menu text as a shortcut mark. Doubling it shows "R&D"
        // as written, while the action below keeps the unchanged path.
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* a = ApriRecenti1->addAction(caption);
        a->setEnabled(e.Exists);
        // Copied for the lambda, since the entry it comes from belongs to a list that may have
        // changed by the time of the click.
        const QString file = e.File;
        connect(a, &QAction::triggered, this, [this, file] {
            m_host.showHome(false);
            MRUQV1->OpenFileName(file);
        });
    }
    ApriRecenti1->setEnabled(!MRUQV1->entries().isEmpty());
}

// Tag 0 means dark, any other value light. The choice goes into the settings, and the button of
// the active style is switched off so only the other can be pressed.
void THomePage::LightClick(int tag)
{
    const bool dark = tag == 0;
    m_shell.settings().StyleDark = dark;
    Dark->setEnabled(!dark);
    Light->setEnabled(dark);
    // Must come before the lines below, which read the highlight and text colours back from the
    // new palette.
    QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
    const QColor h = QApplication::palette().color(QPalette::Highlight);
    // The colour is packed with red in the lowest byte, the reverse of the usual RGB notation: the
    // dark highlight 3D 6F B6 becomes 0xB66F3D.
    StyleColours::apply(m_manager, dark, h.red() | (h.green() << 8) | (h.blue() << 16));
    TColorManager::Install(window(), dark,
        plat::RgbToColor(QApplication::palette().color(QPalette::WindowText).rgb()));
    ListRecent1->SetDark(dark);
    ListRecent3->SetDark(dark);
    LBYuotube1->SetDark(dark);
    ListBox1->SetDark(dark);
    ListNewProject1->SetDark(dark);
}

void THomePage::Label8Click()
{
    m_host.showHome(false);
}

void THomePage::ListNewProject1NewT(const QString& sTemplate)
{
    m_host.showHome(false);
    try {
        HomeActions::newProjectFromTemplate(m_manager, sTemplate);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
    // Runs after a failure too, so the main window can adjust to whatever project is open by then.
    m_host.stateChange();
}

void THomePage::LabelXClick()
{
    const QString folder
        = plat::Ui::instance().chooseFolder(LabelX->text(), m_shell.settings().PathBigA);
    // An empty answer means the choice was cancelled: the setting, the tool tip and the tiles stay
    // as they are.
    if (folder.isEmpty())
        return;
    m_shell.settings().PathBigA = folder;
    LabelX->setToolTip(folder);
    // Lists the new folder at once. If the old one is still being read, its result is discarded by
    // the generation number.
    Label10Click();
}

void THomePage::Label10Click()
{
    const QString folder = m_shell.settings().PathBigA;
    // Raised only here, on the main thread. Each listing carries its own number back: if listing 1
    // ends after listing 2 was started, 1 no longer equals 2 and its tiles are dropped.
    const int generation = ++m_tilesGeneration;
    // The page may be destroyed while the pool thread is still reading. The pointer then turns
    // null, which the queued call checks before using the page.
    QPointer<THomePage> self(this);
    QThreadPool::globalInstance()->start([self, folder, generation] {
        // Checked on the pool thread because a slow drive could hold up the window. If the path is
        // no folder, the present tiles stay and tilesFilled is not emitted.
        if (!QFileInfo(folder).isDir())
            return;
        TileFolder found = readTileFolder(folder);
        // Queued to the application object, so the tiles are built on the main thread; the page
        // itself can't be the target because it may be gone.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, found, generation] {
                // A later listing (another folder chosen meanwhile) wins.
                if (!self || generation != self->m_tilesGeneration)
                    return;
                self->ProjectList1->CreatePanelPNG(found.files, found.tags, found.pictures);
                emit self->tilesFilled();
            },
            Qt::QueuedConnection);
    });
}

void THomePage::ProjectList1ClickButton()
{
    const QString file = ProjectList1->SelectedFile;
    // A click during a run is ignored, so a second run is not started from here on top of it.
    if (file.isEmpty() || ProjectTiles::running())
        return;
    // The run replaces the open project: a changed one is offered for saving first.
    if (!m_manager.AskSaveProject(false))
        return;
    try {
        ProjectTiles::run(m_manager, file);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
    // The state is reset whether the run succeeded or failed, so an error can't leave the manager
    // in the state of the run.
    m_manager.SetStato(spNone);
    m_host.stateChange();
}

void THomePage::SpeedButton9Click()
{
    PopupMenu1->popup(QCursor::pos());
}

void THomePage::SpeedButton14Click()
{
    try {
        // The page is hidden only once a project has really been opened; on a false result or an
        // error it stays visible.
        if (m_manager.OpenProjectUltimo())
            m_host.showHome(false);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
    m_host.stateChange();
}

// Serves the recent list and the favourites alike. The opening is left to MRUQV1, whose
// OnClickItemFile callback is bound to MRUQV1ClickItemFile.
void THomePage::ListRecent1OpenFile(const QString& file)
{
    m_host.showHome(false);
    MRUQV1->OpenFileName(file);
    if (m_host.action)
        if (QAction* a = m_host.action(QStringLiteral("SaveAs")))
            a->setEnabled(true);
}

void THomePage::MRUQV1ClickItemFile(const QString& file)
{
    // The file may have disappeared since the list was filled. In that case nothing is opened and
    // no message appears.
    if (!QFileInfo(file).isFile())
        return;
    m_host.showHome(false);
    try {
        HomeActions::openRecent(m_manager, file);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
    m_host.stateChange();
}

void THomePage::ListRecent1DeleteItem()
{
    // Nothing is removed here: the selected row goes to MRUQV1, whose OnShowList callback opens
    // the recent-projects dialog.
    MRUQV1->ShowList(ListRecent1->ItemIndex());
}

void THomePage::ListRecent3DeleteItem()
{
    // Read before the removal, because the refill replaces the rows and the old position is needed
    // to select again.
    const int row = ListRecent3->ItemIndex();
    try {
        if (!HomeActions::removeFavourite(m_shell.favourites(), ListRecent3->GetCurFileName(true)))
            return;
    } catch (const plat::Error&) {
        // As the favourites window does: a failed removal leaves the list as it is.
        return;
    }
    // With no current row the index is -1, which refillFavourites would take as no reselection, so
    // 0 is passed instead.
    refillFavourites(row < 0 ? 0 : row);
}

void THomePage::ListRecent1AddPreferiti()
{
    try {
        // The name, databases and drivers come from the current card of ListRecent1. The
        // favourites are refilled only if the call returns true.
        if (HomeActions::addFavourite(m_shell.favourites(), m_shell.favouritesFile(),
                ListRecent1->GetCurFileName(false), ListRecent1->GetDBOrg(),
                ListRecent1->GetDriverOrg(), ListRecent1->GetDBDest(),
                ListRecent1->GetDriverDest()))
            refillFavourites();
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

void THomePage::addRecent()
{
    addRecent(m_manager.GetProjectFileName());
}

void THomePage::addRecent(const QString& file)
{
    // A project without a file name has nothing to reopen, so it is not listed.
    if (file.isEmpty())
        return;
    TImporter* org = m_manager.GetImporterOrg();
    TImporter* dest = m_manager.GetImporterDest();
    // Either endpoint may be missing, and its texts are then left empty.
    MRUQV1->AddFile(file, org ? org->GetDataBaseName(false) : QString(),
        org ? org->GetMappingName() : QString(), dest ? dest->GetDataBaseName(false) : QString(),
        dest ? dest->GetMappingName() : QString());
    try {
        // Written after AddFile, so a failed write is reported but doesn't undo that call.
        MRUQV1->WriteList();
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}
