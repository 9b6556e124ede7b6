/*
 * Shows the tables of one endpoint as a ticked list and exports the ticked ones through
 * TExportCDCCore. FormShow keeps the full list of names, and fill rebuilds the visible rows from
 * all or part of it. AvvioClick copies the boxes into Options, takes the names from Ticked and
 * runs the export on the calling thread, with a callback that moves the bar and lets the window
 * repaint. The format combo drives the extension and the CSV controls through ComboBox1Change.
 */
#include "tools/ui/TExportCDCDLG.h"

#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "tools/core/TExportCDCCore.h"
#include "tools/core/TableCompare.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

using plat::txt;

// The importer is held by reference, here and as the core's argument, so it must outlive the
// window.
TExportCDCDLG::TExportCDCDLG(TImporter& importer, QWidget* parent)
    : QDialog(parent)
    , m_importer(importer)
    , m_core(std::make_unique<TExportCDCCore>(importer))
{
    setObjectName(QStringLiteral("TExportCDCDLG"));
    setWindowTitle(txt("REP_Export", "Export"));
    Label1 = new QLabel(txt("TExportCDCDLG_Label1", "Elenco tabelle"), this);
    SearchDest = new QLineEdit(this);
    SearchDest->setObjectName(QStringLiteral("SearchDest"));
    SearchDest->setPlaceholderText(txt("TablePairLists_SearchHint", "Filtro tabelle origine"));
    SearchDest->setClearButtonEnabled(true);
    clTabelle = new QListWidget(this);
    clTabelle->setObjectName(QStringLiteral("clTabelle"));
    auto tool = [this](const char* name, const QString& text, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(tip);
        return b;
    };
    SpeedButton1 = tool(
        "SpeedButton1", QStringLiteral("+"), txt("TablePairLists_TickAll", "Seleziona tutte"));
    SpeedButton2 = tool(
        "SpeedButton2", QStringLiteral("-"), txt("TablePairLists_UntickAll", "Deseleziona tutte"));
    Label2 = new QLabel(txt("TExportCDCDLG_Label2", "Esporta in"), this);
    DirectoryListBox1 = new QLineEdit(QDir::homePath(), this);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    Sfoglia
        = tool("Sfoglia", QStringLiteral("..."), txt("TExportCDCDLG_Sfoglia", "Scegli cartella"));
    Nuovacartella1 = tool("Nuovacartella1", txt("TExportCDCDLG_Nuovacartella1", "Nuova cartella"),
        txt("TExportCDCDLG_Nuovacartella1", "Nuova cartella"));
    Label3 = new QLabel(txt("TExportCDCDLG_Label3", "Formato di esportazione"), this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(TExportCDCCore::formatNames());
    Label4 = new QLabel(txt("TExportCDCDLG_Label4", "Estensione"), this);
    Edit1 = new QLineEdit(QStringLiteral("CDS"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The limit also cuts text set by code, so an extension coming from ComboBox1Change is held to
    // six characters too.
    Edit1->setMaxLength(6);
    cboNoEmpty = new QCheckBox(txt("TExportCDCDLG_cboNoEmpty", "Solo tabelle con dati"), this);
    cboNoEmpty->setObjectName(QStringLiteral("cboNoEmpty"));
    cboNoEmpty->setChecked(true);
    Panel2 = new QGroupBox(txt("TParamImp.Panel1", "CSV Params"), this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    // The two CSV edits are children of the group box, so hiding Panel2 hides them with it.
    Edit2 = new QLineEdit(QStringLiteral(";"), Panel2);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit3 = new QLineEdit(QStringLiteral("\""), Panel2);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    auto* csv = new QFormLayout(Panel2);
    csv->addRow(txt("TExportCDCDLG_Edit2", "Separatore campi"), Edit2);
    csv->addRow(txt("TExportCDCDLG_Edit3", "Delimitatore Testo"), Edit3);
    CheckBox1 = new QCheckBox(txt("TExportCDCDLG_CheckBox1", "Solo struttura tabelle"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Avvio = new QPushButton(txt("TExportCDCDLG_Avvio", "Avvio"), this);
    Avvio->setObjectName(QStringLiteral("Avvio"));
    Button1 = new QPushButton(txt("TExportCDCDLG_Button1", "Chiudi"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Without this, Enter in the filter or folder edit would click an auto-default button and
    // could start the export.
    for (QPushButton* b : { Avvio, Button1 })
        b->setAutoDefault(false);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    Info = new QLabel(this);
    Info->setObjectName(QStringLiteral("Info"));

    auto* listTools = new QVBoxLayout;
    listTools->addWidget(SpeedButton1);
    listTools->addWidget(SpeedButton2);
    listTools->addStretch();
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(clTabelle, 1);
    listRow->addLayout(listTools);
    auto* left = new QVBoxLayout;
    left->addWidget(Label1);
    left->addWidget(SearchDest);
    left->addLayout(listRow, 1);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(DirectoryListBox1, 1);
    folderRow->addWidget(Sfoglia);
    folderRow->addWidget(Nuovacartella1);
    auto* right = new QGridLayout;
    right->addWidget(Label2, 0, 0, 1, 2);
    right->addLayout(folderRow, 1, 0, 1, 2);
    right->addWidget(Label3, 2, 0);
    right->addWidget(ComboBox1, 2, 1);
    right->addWidget(Label4, 3, 0);
    right->addWidget(Edit1, 3, 1);
    right->addWidget(cboNoEmpty, 4, 0, 1, 2);
    right->addWidget(Panel2, 5, 0, 1, 2);
    right->addWidget(CheckBox1, 6, 0, 1, 2);
    right->setRowStretch(7, 1);
    right->setColumnStretch(1, 1);

    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Info, 1);
    buttons->addWidget(Avvio);
    buttons->addWidget(Button1);
    auto* root = new QVBoxLayout(this);
    root->addLayout(body, 1);
    root->addWidget(ProgressBar1);
    root->addLayout(buttons);

    connect(SearchDest, &QLineEdit::textChanged, this, &TExportCDCDLG::SearchDestChange);
    // The lambda lives only in the constructor, so the two connections below capture copies of it.
    // It walks the rows now shown; names removed by the filter have no row to tick.
    auto tickAll = [this](bool on) {
        for (int i = 0; i < clTabelle->count(); ++i)
            clTabelle->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    connect(SpeedButton1, &QToolButton::clicked, this, [tickAll] { tickAll(true); });
    connect(SpeedButton2, &QToolButton::clicked, this, [tickAll] { tickAll(false); });
    connect(Sfoglia, &QToolButton::clicked, this, [this] {
        // The dialog starts from the current folder, and an empty result, a cancelled choice,
        // leaves the box unchanged.
        const QString folder = plat::Ui::instance().chooseFolder(
            txt("TExportCDCDLG_Label2", "Esporta in"), DirectoryListBox1->text());
        if (!folder.isEmpty())
            DirectoryListBox1->setText(folder);
    });
    connect(Nuovacartella1, &QToolButton::clicked, this, [this] { Nuovacartella1Click(); });
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TExportCDCDLG::ComboBox1Change);
    connect(Avvio, &QPushButton::clicked, this, [this] { AvvioClick(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    // addItems had already selected the first format before the signal was connected, so the
    // handler is called by hand to set the matching extension and hide or show the CSV controls.
    ComboBox1Change(0);
    resize(800, 560);
    // Comes last because it fills clTabelle, which must exist by then.
    FormShow();
}

// The header only declares TExportCDCCore; the unique_ptr needs the full type, known here, to
// delete it.
TExportCDCDLG::~TExportCDCDLG() = default;

void TExportCDCDLG::FormShow()
{
    // The unfiltered names are kept so that each filter change starts from the whole list and
    // clearing the filter brings every table back.
    m_tableNames = m_core->TableNames();
    fill(m_tableNames);
}

// Ticks are not carried over: every rebuilt row starts ticked, so a table unticked by hand is
// ticked again after the filter changes.
void TExportCDCDLG::fill(const QStringList& names)
{
    // Keeps the list's own signals quiet during the rebuild, while rows are deleted and added one
    // by one.
    const QSignalBlocker quiet(clTabelle);
    clTabelle->clear();
    for (const QString& n : names) {
        // Passing the list as parent appends the item and gives the list ownership; clear deletes
        // it later.
        auto* item = new QListWidgetItem(n, clTabelle);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A list item shows a check box only once it has a check state.
        item->setCheckState(Qt::Checked);
    }
}

void TExportCDCDLG::SearchDestChange(const QString& text)
{
    fill(tablecompare::filtered(m_tableNames, text));
}

void TExportCDCDLG::ComboBox1Change(int index)
{
    // Replaces an extension typed by hand, so a custom one must be entered after the format is
    // chosen.
    Edit1->setText(TExportCDCCore::extensionOf(index));
    // Hiding keeps the values, so a separator typed earlier is still there when CSV is chosen
    // again.
    Panel2->setVisible(index == TExportCDCCore::fmtCsv);
    CheckBox1->setVisible(index == TExportCDCCore::fmtCsv);
}

void TExportCDCDLG::Nuovacartella1Click()
{
    const std::optional<QString> name
        = plat::Ui::instance().inputText(txt("TExportCDCDLG_NewFolderPrompt", "Nome"),
            txt("TExportCDCDLG_NewFolderDefault", "Nuova Cartella"),
            txt("TExportCDCDLG_Nuovacartella1", "Nuova cartella"));
    // No value means the prompt was cancelled; a name made only of spaces is treated the same way.
    if (!name || name->trimmed().isEmpty())
        return;
    const QDir here(DirectoryListBox1->text());
    // A name typed here is one folder inside the current one, never a path elsewhere.
    if (name->contains(u'/') || name->contains(u'\\') || *name == QLatin1String("..")) {
        plat::Ui::instance().warn(
            txt("TExportCDCDLG_BadFolder", "Nome di cartella non valido: %1").arg(*name));
        return;
    }
    // mkpath also succeeds when the folder already exists, so naming an existing one just selects
    // it. From "/home/u" the name "out" gives "/home/u/out".
    if (here.mkpath(*name))
        DirectoryListBox1->setText(here.filePath(*name));
}

// Reads only the rows present, so the filter also narrows the export: with 20 tables filtered down
// to 3, at most 3 names are returned.
QStringList TExportCDCDLG::Ticked() const
{
    QStringList names;
    for (int i = 0; i < clTabelle->count(); ++i)
        if (clTabelle->item(i)->checkState() == Qt::Checked)
            names << clTabelle->item(i)->text();
    return names;
}

void TExportCDCDLG::AvvioClick()
{
    TExportCDCCore::Options o;
    o.format = ComboBox1->currentIndex();
    o.extension = Edit1->text();
    o.onlyWithData = cboNoEmpty->isChecked();
    o.separator = Edit2->text();
    o.delimiter = Edit3->text();
    o.structureOnly = CheckBox1->isChecked();
    o.folder = DirectoryListBox1->text();
    // A copy taken before the run: typing in the filter while events are processed rebuilds the
    // list but does not change what is being exported.
    const QStringList tables = Ticked();
    // A range of 0 to 0 would turn the bar into a busy indicator, so an empty list still gets 0 to
    // 1.
    ProgressBar1->setRange(0, int(qMax<qsizetype>(1, clTabelle->count())));
    ProgressBar1->setValue(0);
    // The callback processes events, so with the button enabled a second click would start another
    // export inside the running one.
    Avvio->setEnabled(false);
    try {
        m_core->Export(tables, o, [this](int done, const QString& table, const QString& file) {
            ProgressBar1->setValue(done);
            // An empty file name moves the bar but leaves the last message. Giving both values to
            // one arg call fills the markers in a single pass, so a "%2" inside a file name is not
            // replaced.
            if (!file.isEmpty())
                Info->setText(txt("TExportCDCDLG_Saving", "Salvataggio %1 (%2)").arg(file, table));
            // The export blocks this thread, so the bar and label are repainted during the run
            // only because events are handled here.
            QCoreApplication::processEvents();
        });
    } catch (const plat::Error& e) {
        // Separator and delimiter are read back from o on failure as well as on success, so the
        // edits show the values the core left there. Info is not reset and keeps the last file
        // announced.
        Edit2->setText(o.separator);
        Edit3->setText(o.delimiter);
        Avvio->setEnabled(true);
        ProgressBar1->setValue(0);
        plat::Ui::instance().error(e.message());
        return;
    }
    Edit2->setText(o.separator);
    Edit3->setText(o.delimiter);
    // The button is enabled again before the closing message, as on the error path.
    Avvio->setEnabled(true);
    const QString done = txt("ID_R1", "Procedura terminata");
    Info->setText(done);
    ProgressBar1->setValue(0);
    plat::Ui::instance().inform(done);
}
