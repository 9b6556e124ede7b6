/*
 * Shows the projects held by TGroupTSPCore, lets the user arrange them, loads and saves them as a
 * group file and starts their import. The core is the list's model and also holds the current row:
 * a selection in the view reaches it through currentChanged, and after a move or a removal
 * selectRow makes the view follow the core. Progress, status text and group file names come back
 * through the hooks set in the constructor. Closing during a run only asks it to stop;
 * Button4Click then closes the window when the run has returned.
 */
#include "tools/ui/TGroupTSP.h"

#include "widgets/ui/ProjectListTools.h"

#include "platform/rtl/Error.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "project/core/TImportManager.h"
#include "tools/core/TGroupTSPCore.h"
#include "widgets/core/TMRUQV.h"
#include "widgets/ui/ProgressBarSink.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

using plat::txt;

namespace {

const QString kGroupFilter = QStringLiteral("File gruppo|*.grtsp;*.GRTSP");

// A project drawn by its file name, in bold.
class BoldNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base call goes first because it may take a font from the model, which would replace
        // a bold set earlier.
        QStyledItemDelegate::initStyleOption(option, index);
        option->font.setBold(true);
    }
};

} // namespace

TGroupTSP::TGroupTSP(TImportManager* manager, QWidget* parent)
    : QDialog(parent)
    , m_core(std::make_unique<TGroupTSPCore>(manager))
{
    setObjectName(QStringLiteral("TGroupTSP"));
    setWindowTitle(txt("TGroupTSP_Caption", "Gruppo progetti"));
    setWindowFlag(Qt::Tool, true);

    auto* menuBar = new QMenuBar(this);
    QMenu* file = menuBar->addMenu(txt("TGroupTSP_File1", "File"));
    ApriRecenti11 = file->addMenu(txt("TGroupTSP_ApriRecenti11", "Recenti"));
    MRUQV1 = new TMRUQV(this);
    MRUQV1->setObjectName(QStringLiteral("MRUQV1"));
    MRUQV1->MaxFile = 20;
    // The path has to be in place before showEvent calls ReadList.
    MRUQV1->FileIni = plat::joinPath(plat::Folders::userDir(), QStringLiteral("lotraxg.ini"));
    // A recent group whose file has disappeared since the menu was built is passed over without a
    // message.
    MRUQV1->OnClickItemFile = [this](const QString& group) {
        if (QFileInfo(group).isFile())
            guarded([this, group] { LoadGroup(group); });
    };
    connect(MRUQV1, &TMRUQV::changed, this, [this] { rebuildRecent(); });

    Label1 = new QLabel(txt("TGroupTSP_Label1", "Lista progetti nel gruppo"), this);
    ListBox1 = projectlist::list(this);
    // Has to come before the connection to selectionModel() further down, because setModel gives
    // the view a new selection model and a connection to the earlier one would hear nothing.
    ListBox1->setModel(m_core.get());
    ListBox1->setItemDelegate(new BoldNameDelegate(ListBox1));

    SpeedButton1 = projectlist::arrowTool(
        this, "SpeedButton1", true, txt("TGroupTSP_SpeedButton1", "Sposta su"));
    SpeedButton2 = projectlist::arrowTool(
        this, "SpeedButton2", false, txt("TGroupTSP_SpeedButton2", "Sposta giù"));
    SpeedButton3 = projectlist::signTool(this, "SpeedButton3", QStringLiteral("+"),
        txt("TGroupTSP_SpeedButton3", "Aggiungi progetti"));
    SpeedButton4 = projectlist::signTool(
        this, "SpeedButton4", QStringLiteral("-"), txt("TGroupTSP_SpeedButton4", "Togli progetto"));

    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    Button6 = button("Button6", txt("TGroupTSP_Button6", "Nuovo"));
    Button1 = button("Button1", txt("TGroupTSP_Button1", "Apri gruppo"));
    Button5 = button("Button5", txt("TGroupTSP_Button5", "Salva gruppo"));
    Button2 = button("Button2", txt("TGroupTSP_Button2", "Annulla"));
    Button3 = button("Button3", txt("TGroupTSP_Button3", "Importa attivo"));
    Button4 = button("Button4", txt("TGroupTSP_Button4", "Importa selezionati"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 0);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedHeight(12);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));

    QHBoxLayout* listRow = projectlist::listRow(
        ListBox1, { SpeedButton1, SpeedButton2 }, { SpeedButton3, SpeedButton4 });
    auto* files = new QHBoxLayout;
    files->addWidget(Button6);
    files->addWidget(Button1);
    files->addWidget(Button5);
    files->addStretch();
    auto* runs = new QHBoxLayout;
    runs->addWidget(Button3);
    runs->addWidget(Button4);
    runs->addStretch();
    runs->addWidget(Button2);
    auto* root = new QVBoxLayout(this);
    root->setMenuBar(menuBar);
    root->addWidget(Label1);
    root->addLayout(listRow, 1);
    root->addLayout(files);
    root->addWidget(ProgressBar1);
    root->addWidget(Label2);
    root->addLayout(runs);

    m_bar = std::make_unique<ProgressBarSink>(ProgressBar1);
    // The core gets a plain pointer, while m_bar keeps ownership; the sink must therefore exist as
    // long as the core can report progress.
    m_core->Progress = m_bar.get();
    m_core->OnStatus = [this](const QString& line) { Label2->setText(line); };
    // The recent list is written as soon as the core names a group file, not only on closing, so
    // the entry is kept even if the program ends abruptly.
    m_core->OnGroupFile = [this](const QString& group) {
        MRUQV1->AddFile(group);
        writeRecent();
    };

    // The core decides which row is current after the move, and the view is then set to it. The
    // same order holds for moving down and removing.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        m_core->MoveUp();
        selectRow(m_core->ItemIndex());
    });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] {
        m_core->MoveDown();
        selectRow(m_core->ItemIndex());
    });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] {
        m_core->RemoveSelected();
        selectRow(m_core->ItemIndex());
    });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(ListBox1, &QListView::doubleClicked, this, [this] { ListBox1DblClick(); });
    // Keeps the core's row in step with mouse, keyboard and selectRow alike; no current row is
    // passed on as -1.
    connect(ListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex& current) {
            m_core->SetItemIndex(current.isValid() ? current.row() : -1);
        });
    resize(520, 420);
}

TGroupTSP::~TGroupTSP() = default;

// Runs a command and turns its exception into an error message, since exceptions must not escape
// from a slot into Qt's event loop. The caller isn't told of the failure: code that depends on
// success belongs inside the command, or sets a flag there as Button4Click does.
void TGroupTSP::guarded(const std::function<void()>& command)
{
    try {
        command();
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    } catch (const std::exception& e) {
        plat::Ui::instance().error(QString::fromUtf8(e.what()));
    }
}

// A row number from the previous list means nothing in the new one, so no row is selected after
// loading. Errors go up to the caller, which is why the calls here are wrapped in guarded.
void TGroupTSP::LoadGroup(const QString& fileName)
{
    m_core->LoadGroup(fileName);
    selectRow(-1);
}

void TGroupTSP::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    guarded([this] { MRUQV1->ReadList(false); });
}

// During a run the event is refused and the close is only noted, so the window isn't closed under
// a run that still uses its widgets.
void TGroupTSP::closeEvent(QCloseEvent* event)
{
    if (m_core->Running()) {
        Button2Click();
        event->ignore();
        return;
    }
    writeRecent();
    QDialog::closeEvent(event);
}

// Escape comes here without a close event, so the test for a run is needed here as well.
void TGroupTSP::reject()
{
    if (m_core->Running()) {
        Button2Click();
        return;
    }
    writeRecent();
    QDialog::reject();
}

// A failed write is reported but never stops the window from closing.
void TGroupTSP::writeRecent()
{
    guarded([this] { MRUQV1->WriteList(); });
}

void TGroupTSP::rebuildRecent()
{
    ApriRecenti11->clear();
    for (const tMenuProjectList& e : MRUQV1->entries()) {
        QString caption = e.File;
        // A single ampersand in a menu marks a shortcut letter, so "A&B.grtsp" would lose it;
        // doubled, it is shown as written. The path used for opening is taken from e.File,
        // unchanged.
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* a = ApriRecenti11->addAction(caption);
        a->setEnabled(e.Exists);
        // The action needs its own copy, because e refers to a list entry that may be gone when
        // the user clicks.
        const QString group = e.File;
        connect(a, &QAction::triggered, this, [this, group] { MRUQV1->OpenFileName(group); });
    }
    ApriRecenti11->setEnabled(!MRUQV1->entries().isEmpty());
}

// A row outside the list means no selection: with three projects, 0 to 2 are selected, while -1
// and 3 clear. In the valid case the core learns the row through currentChanged.
void TGroupTSP::selectRow(int row)
{
    if (row < 0 || row >= m_core->Count()) {
        ListBox1->selectionModel()->clearCurrentIndex();
        ListBox1->clearSelection();
        // Said outright because clearing sends no currentChanged when the view had no current row,
        // and the core could then keep an old number.
        m_core->SetItemIndex(-1);
        return;
    }
    ListBox1->selectionModel()->setCurrentIndex(
        m_core->index(row), QItemSelectionModel::ClearAndSelect);
}

void TGroupTSP::Button1Click()
{
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Open;
    request.filter = kGroupFilter;
    request.defaultExt = QStringLiteral("grtsp");
    const QString group = plat::Ui::instance().chooseFile(request);
    if (group.isEmpty())
        return;
    // The group is added to the import manager's list only if loading didn't throw, and only if
    // there is a manager.
    guarded([this, group] {
        LoadGroup(group);
        if (m_core->ImportManager)
            m_core->ImportManager->AddToListFileGroup(group);
    });
}

// The name is asked for only when the group has none yet; otherwise it is saved to its own file
// without a question. An empty answer means the user cancelled, and nothing is saved.
void TGroupTSP::Button5Click()
{
    QString group = m_core->GroupFileName;
    if (group.isEmpty()) {
        plat::Ui::FileRequest request;
        request.mode = plat::Ui::FileMode::Save;
        request.filter = kGroupFilter;
        request.defaultExt = QStringLiteral("grtsp");
        group = plat::Ui::instance().chooseFile(request);
        if (group.isEmpty())
            return;
    }
    guarded([this, group] { m_core->SaveGroup(group); });
}

void TGroupTSP::Button6Click()
{
    m_core->New();
    Label2->clear();
}

void TGroupTSP::SpeedButton3Click()
{
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Open;
    request.filter = QStringLiteral("File progetto|*.tsp;*.TSP");
    request.defaultExt = QStringLiteral("TSP");
    // One file a question: the port chooses one file at a time.
    const QString project = plat::Ui::instance().chooseFile(request);
    if (!project.isEmpty())
        m_core->Add({ project });
}

void TGroupTSP::ListBox1DblClick()
{
    guarded([this] { m_core->OpenSelected(); });
}

void TGroupTSP::Button3Click()
{
    guarded([this] { m_core->ImportSelected(); });
}

void TGroupTSP::Button4Click()
{
    // Events are still handled during the run, as stopping it requires, so both import buttons are
    // locked against a second start. They are unlocked after guarded, hence also when the run
    // throws.
    Button4->setEnabled(false);
    Button3->setEnabled(false);
    bool ran = false;
    TGroupTSPCore::Outcome outcome;
    guarded([&] {
        outcome = m_core->RunChecked();
        ran = true;
    });
    Button4->setEnabled(true);
    Button3->setEnabled(true);
    // A completed run gets a summary. A cancelled one gets none, nor does one that threw: ran is
    // then still false, outcome holds only its defaults, and guarded has already shown the error.
    if (ran && !outcome.cancelled)
        plat::Ui::instance().inform(TGroupTSPCore::OutcomeText(outcome));
    // Set by Button2Click while the run was going on. The base reject is called directly, so the
    // recent list is written here first.
    if (m_closeAfterRun) {
        writeRecent();
        QDialog::reject();
    }
}

void TGroupTSP::Button2Click()
{
    // The window closes once the run has given control back, never from inside it.
    if (m_core->Running()) {
        m_closeAfterRun = true;
        m_core->Stop();
        return;
    }
    writeRecent();
    QDialog::reject();
}
