/*
 * Builds the window that extracts rows from a text file into a memory table, shows them in a grid
 * and can save them. SetFileName enables Avvia; AvviaClick turns the boxes into Options, has
 * TExtraiDaFileTxtCore do the extraction and binds the table it returns to the grid; Button3Click
 * has the core save. The core's importer reports through plain pointers to the label and bar
 * adapters in Sinks. Grid and importer therefore borrow objects they do not own, and both done and
 * the destructor release them in a set order.
 */
#include "tools/ui/TExtraiDaFileTxt.h"

#include "endpoints/core/StatusSink.h"
#include "endpoints/core/TImporter.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "runlog/core/TMemoReport.h"
#include "tools/core/TExtraiDaFileTxtCore.h"
#include "widgets/ui/ProgressBarSink.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

using plat::txt;

namespace {

// Lets code that knows only StatusSink write to a label of this window.
class LabelStatus : public StatusSink {
public:
    explicit LabelStatus(QLabel* label)
        : m_label(label)
    {
    }
    void setText(const QString& text) override
    {
        // The QPointer turns null when the label is destroyed, so a late message is dropped and
        // text() returns an empty string.
        if (m_label)
            m_label->setText(text);
    }
    QString text() const override { return m_label ? m_label->text() : QString(); }

private:
    QPointer<QLabel> m_label;
};

} // namespace

// Holds both adapters together on the heap, so their addresses stay fixed while the importer
// points to them.
class TExtraiDaFileTxt::Sinks {
public:
    Sinks(QLabel* label, QProgressBar* bar)
        : status(label)
        , progress(bar)
    {
    }
    LabelStatus status;
    ProgressBarSink progress;
};

TExtraiDaFileTxt::TExtraiDaFileTxt(QWidget* parent)
    : QDialog(parent)
    , m_core(std::make_unique<TExtraiDaFileTxtCore>())
{
    setObjectName(QStringLiteral("TExtraiDaFileTxt"));
    setWindowTitle(txt("TExtraiDaFileTxt_Caption", "Extrai "));
    Button1 = new QPushButton(txt("TExtraiDaFileTxt_Button1", "Apri"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Edit2 = new QLineEdit(QStringLiteral(";"), this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setMaximumWidth(60);
    // A key code name says nothing to a user: the box says what it does.
    CheckBox4 = new QCheckBox(txt("TExtraiDaFileTxt_CheckBox4", "Tabulazione (TAB)"), this);
    CheckBox4->setObjectName(QStringLiteral("CheckBox4"));
    Edit3 = new QLineEdit(QStringLiteral("\""), this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setMaximumWidth(60);
    CheckBox2 = new QCheckBox(txt("TExtraiDaFileTxt_CheckBox2", "Nomi campi 1 riga"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setChecked(true);
    CheckBox3 = new QCheckBox(txt("TExtraiDaFileTxt_CheckBox3", "Importa senza analisi"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    LS = new QLabel(txt("TExtraiDaFileTxt_LS", "Field size"), this);
    LS1 = new QSpinBox(this);
    LS1->setObjectName(QStringLiteral("LS1"));
    // The spin box keeps the size between 50 and 4000, so AvviaClick passes it on without a check.
    LS1->setRange(50, 4000);
    LS1->setValue(255);
    Cerca = new QLineEdit(this);
    Cerca->setObjectName(QStringLiteral("Cerca"));
    CheckBox1
        = new QCheckBox(txt("TExtraiDaFileTxt_CheckBox1", "oppure che contengono il testo"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    cboCorreggi = new QCheckBox(
        txt("TExtraiDaFileTxt_cboCorreggi", "Correggi il file con lo stesso num. di speratori"),
        this);
    cboCorreggi->setObjectName(QStringLiteral("cboCorreggi"));
    Edit1 = new QLineEdit(QStringLiteral("1"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The validator limits typing but still lets the box be empty or hold 0; AvviaClick deals with
    // those. The upper bound fits in an int.
    Edit1->setValidator(new QIntValidator(1, 999999999, Edit1));
    Edit1->setMaximumWidth(90);
    Avvia = new QPushButton(txt("TExtraiDaFileTxt_Avvia", "Avvia"), this);
    Avvia->setObjectName(QStringLiteral("Avvia"));
    // Needs a file first: SetFileName enables it.
    Avvia->setEnabled(false);
    Button3 = new QPushButton(txt("TExtraiDaFileTxt_Button3", "Salva in memtable (BIN).."), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setEnabled(false);
    Chiudi = new QPushButton(txt("TExtraiDaFileTxt_Chiudi", "Chiudi"), this);
    Chiudi->setObjectName(QStringLiteral("Chiudi"));
    // Stops Enter in one of the edits from clicking a button, which an auto-default button in a
    // dialog would allow.
    for (QPushButton* b : { Button1, Avvia, Button3, Chiudi })
        b->setAutoDefault(false);
    DBGridImport1 = new TDBGridImport(this);
    DBGridImport1->setObjectName(QStringLiteral("DBGridImport1"));
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    MemoReport1 = new QListView(this);
    MemoReport1->setObjectName(QStringLiteral("MemoReport1"));
    // The view shows the core's report model directly, so lines added to the model appear without
    // any copying here.
    MemoReport1->setModel(&m_core->MemoReport1());
    // Lets the view measure one row and use that size for all, which keeps a long report quick to
    // lay out.
    MemoReport1->setUniformItemSizes(true);

    // Created only now because the adapters take the label and the bar, which must already exist.
    // The importer gets bare addresses, so the destructor has to clear them.
    m_sinks = std::make_unique<Sinks>(Label4, ProgressBar1);
    m_core->Importer1().LabelInfo = &m_sinks->status;
    m_core->Importer1().ProgressBar = &m_sinks->progress;

    auto* options = new QGridLayout;
    int row = 0;
    options->addWidget(Button1, row, 0);
    options->addWidget(Avvia, row, 1);
    options->addWidget(Button3, row, 2);
    ++row;
    options->addWidget(new QLabel(txt("TExtraiDaFileTxt_Separatore", "Separatore"), this), row, 0);
    auto* sep = new QHBoxLayout;
    sep->addWidget(Edit2);
    sep->addWidget(CheckBox4);
    sep->addStretch();
    options->addLayout(sep, row, 1);
    options->addWidget(
        new QLabel(txt("TExtraiDaFileTxt_Delimitatore", "Delimitatore Testo"), this), row, 2);
    options->addWidget(Edit3, row, 3);
    ++row;
    options->addWidget(CheckBox2, row, 0);
    options->addWidget(CheckBox3, row, 1);
    options->addWidget(LS, row, 2);
    options->addWidget(LS1, row, 3);
    ++row;
    options->addWidget(
        new QLabel(txt("TExtraiDaFileTxt_Cerca", "Estrai righe che iniziano"), this), row, 0);
    options->addWidget(Cerca, row, 1);
    options->addWidget(CheckBox1, row, 2, 1, 2);
    ++row;
    options->addWidget(cboCorreggi, row, 0, 1, 2);
    options->addWidget(
        new QLabel(txt("TExtraiDaFileTxt_Edit1", "Analizza dalla riga"), this), row, 2);
    options->addWidget(Edit1, row, 3);
    // The empty stretching column 4 takes the spare width and pushes Chiudi in column 5 to the
    // right edge.
    options->setColumnStretch(4, 1);
    options->addWidget(Chiudi, 0, 5);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(DBGridImport1);
    split->addWidget(MemoReport1);
    // Extra height is shared four to one between the grid and the report.
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    auto* root = new QVBoxLayout(this);
    root->addLayout(options);
    root->addWidget(split, 1);
    root->addWidget(Label4);
    root->addWidget(ProgressBar1);
    // CheckBox3 starts unticked and no signal has fired yet, so this call hides the field size at
    // the start.
    CheckBox3Click();

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(CheckBox4, &QCheckBox::toggled, this, [this] { CheckBox4Click(); });
    connect(CheckBox3, &QCheckBox::toggled, this, [this] { CheckBox3Click(); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connect(cboCorreggi, &QCheckBox::toggled, this, [this] { cboCorreggiClick(); });
    connect(Avvia, &QPushButton::clicked, this, [this] { AvviaClick(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Chiudi, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, 600);
}

// The body runs before the members are destroyed, and the child widgets go later still, with the
// QDialog base. The grid would thus outlive the core while bound to its table, so it is detached
// here, and the importer drops its pointers before the adapters disappear.
TExtraiDaFileTxt::~TExtraiDaFileTxt()
{
    DBGridImport1->core().setDataSet(nullptr);
    m_core->Importer1().LabelInfo = nullptr;
    m_core->Importer1().ProgressBar = nullptr;
}

// An empty name disables Avvia again. Only the last part of the path goes in the title:
// "/tmp/b.csv" gives "Extrai b.csv".
void TExtraiDaFileTxt::SetFileName(const QString& fileName)
{
    m_fileName = fileName;
    Avvia->setEnabled(!fileName.isEmpty());
    setWindowTitle(txt("TExtraiDaFileTxt_Caption", "Extrai ") + QFileInfo(fileName).fileName());
}

void TExtraiDaFileTxt::Button1Click()
{
    plat::Ui::FileRequest request;
    request.title = txt("TExtraiDaFileTxt_Button1", "Apri");
    request.filter = QStringLiteral("Text File|*.txt;*.TXT|File CSV|*.csv;*.CSV");
    request.defaultExt = QStringLiteral("CSV");
    const QString fileName = plat::Ui::instance().chooseFile(request);
    // A cancelled choice keeps the file selected before.
    if (!fileName.isEmpty())
        SetFileName(fileName);
}

void TExtraiDaFileTxt::CheckBox4Click()
{
    // Only the visibility changes: the separator text stays and comes back when the tab box is
    // unticked.
    Edit2->setVisible(!CheckBox4->isChecked());
}

void TExtraiDaFileTxt::CheckBox3Click()
{
    // The field size is offered only for an import without analysis, although AvviaClick passes
    // its value in both cases.
    LS->setVisible(CheckBox3->isChecked());
    LS1->setVisible(CheckBox3->isChecked());
}

// Works with cboCorreggiClick to keep the two boxes from being ticked together; both may be off.
// Ticking one unticks the other, whose handler then runs, finds its own box unticked and does
// nothing, so the signals do not loop.
void TExtraiDaFileTxt::CheckBox1Click()
{
    if (CheckBox1->isChecked())
        cboCorreggi->setChecked(false);
}

void TExtraiDaFileTxt::cboCorreggiClick()
{
    if (cboCorreggi->isChecked())
        CheckBox1->setChecked(false);
}

void TExtraiDaFileTxt::AvviaClick()
{
    TExtraiDaFileTxtCore::Options o;
    o.filter = Cerca->text();
    o.separator = Edit2->text();
    o.tab = CheckBox4->isChecked();
    o.delimiter = Edit3->text();
    o.repair = cboCorreggi->isChecked();
    o.contains = CheckBox1->isChecked();
    o.fieldSize = LS1->value();
    o.withoutAnalysis = CheckBox3->isChecked();
    o.withFieldNames = CheckBox2->isChecked();
    // An empty box converts to 0 and becomes 1, as does a typed 0; "25" stays 25.
    o.fromLine = std::max(1, Edit1->text().toInt());
    // The grid lets go of the previous table before the core extracts again, so it is not bound to
    // a table that is being refilled or replaced.
    DBGridImport1->core().setDataSet(nullptr);
    plat::MemTable* table = nullptr;
    // The message is kept and shown only after the catch block has ended.
    QString failure;
    try {
        table = m_core->Estrai(m_fileName, o);
    } catch (const plat::Error& e) {
        failure = e.message();
    }
    Button3->setEnabled(true);
    if (!failure.isEmpty()) {
        plat::Ui::instance().error(failure);
        // The grid was detached above, so after an error it stays empty instead of showing the
        // rows of the previous run.
        return;
    }
    // The grid only borrows the table; nothing in this window deletes the pointer. Optimize comes
    // after the binding because it works on the grid as now filled.
    DBGridImport1->core().setDataSet(table);
    DBGridImport1->Optimize();
}

void TExtraiDaFileTxt::Button3Click()
{
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Save;
    request.title = txt("TExtraiDaFileTxt_Button3", "Salva in memtable (BIN)..");
    request.filter = QStringLiteral("memtable|*.bin");
    request.defaultExt = QStringLiteral("BIN");
    const QString fileName = plat::Ui::instance().chooseFile(request);
    // Cancelling writes nothing and leaves the extracted rows in place.
    if (fileName.isEmpty())
        return;
    try {
        m_core->Save(fileName);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

// accept and reject both end here, as does closing the window, which QDialog turns into a reject.
// The grid is detached before Free so that it holds no table of the core at that moment; the base
// call then hides the dialog and sets the result. The destructor detaches again for a window
// destroyed without passing through here.
void TExtraiDaFileTxt::done(int r)
{
    DBGridImport1->core().setDataSet(nullptr);
    m_core->Free();
    QDialog::done(r);
}
