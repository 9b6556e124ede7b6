/*
 * Lets the user write an expression, try it on the rows of a data set and confirm it. The editor,
 * the grid and the test share one choice of data: testDataSet() returns the set given by the
 * caller or else the manager's origin or destination side, depending on CheckBox1. Whatever
 * changes that choice must therefore hand the result to the grid again. Confirming either checks
 * the expression first or, when it is handed back to a caller, accepts it as it stands. Further
 * tabs hold help texts that are read once, after the dialog is first shown.
 */
#include "rules/ui/TExpressin_dlg.h"

#include "endpoints/core/TImporter.h"
#include "expr/core/TExpressionBuilSync.h"
#include "grid/core/TDBGridImportCore.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/sys/Folders.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "project/core/TImportManager.h"
#include "rules/core/TExpressinDlgCore.h"
#include "sql/ui/TBarraSQL.h"
#include "sql/ui/TSynMemoSQL.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

using plat::txt;

// The manager may be null. The editor then gets no importer, table or function catalogue, and the
// origin/destination choice is disabled because there are no sides to choose between.
TExpressin_dlg::TExpressin_dlg(
    TImportManager* manager, const QString& field, bool handBack, QWidget* parent)
    : QDialog(parent)
    , m_pm(manager)
    , m_field(field)
    , m_handBack(handBack)
{
    setObjectName(QStringLiteral("Expressin_dlg"));
    setWindowTitle(txt("EXD_Caption", "Espressioni"));
    resize(846, 571);

    PageControl1 = new QTabWidget(this);
    auto* rulePage = new QWidget(PageControl1);
    PageControl1->addTab(rulePage, txt("EXD_TabRule", "Regola espressione"));

    Label1 = new QLabel(expressiondlg::caption(m_field), rulePage);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label4 = new QLabel(QStringLiteral(" "), rulePage);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setWordWrap(true);

    Memo1 = new TSynMemoSQL(rulePage);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->SetDisableAutoFit(true);
    Memo1->setWrapMode(QsciScintilla::WrapWord);
    Memo1->setEdgeColumn(7000);
    BarraSQL1 = new TBarraSQL(rulePage);
    BarraSQL1->setObjectName(QStringLiteral("BarraSQL1"));
    BarraSQL1->SetSynMemo(Memo1);

    Label3 = new QLabel(plat::txt("EXD_ListFields", "F12 Elenco campi"), rulePage);
    Annulla = new QPushButton(txt("EXD_Annulla", "Annulla"), rulePage);
    Annulla->setObjectName(QStringLiteral("Annulla"));
    Conferma = new QPushButton(txt("EXD_Conferma", "Conferma"), rulePage);
    Conferma->setObjectName(QStringLiteral("Conferma"));
    CheckBox1
        = new QCheckBox(txt("EXD_CheckBox1", "Usa campi destinazione in expressione"), rulePage);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Of the two check-like signals Qt offers, the box below is connected through clicked, which a
    // change made by code does not emit; SetUseDestination depends on knowing this.
    connect(Annulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(Conferma, &QPushButton::clicked, this, &TExpressin_dlg::ConfermaClick);
    connect(CheckBox1, &QCheckBox::clicked, this, &TExpressin_dlg::CheckBox1Click);

    Label2 = new QLabel(plat::txt("EXD_DataSetOrg", "DataSet ORG."), rulePage);
    Label2->setObjectName(QStringLiteral("Label2"));
    DBGridImport1 = new TDBGridImport(rulePage);
    DBGridImport1->setObjectName(QStringLiteral("DBGridImport1"));
    Button3 = new QPushButton(plat::txt("EXD_Test", "Test"), rulePage);
    Button3->setObjectName(QStringLiteral("Button3"));
    Memo2 = new QPlainTextEdit(rulePage);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setReadOnly(true);
    Memo2->setMaximumHeight(70);
    Button4 = new QPushButton(txt("EXD_Button4", "Pulisci"), rulePage);
    Button4->setObjectName(QStringLiteral("Button4"));
    connect(Button3, &QPushButton::clicked, this, &TExpressin_dlg::Button1Click);
    connect(Button4, &QPushButton::clicked, this, &TExpressin_dlg::Button2Click);

    auto* col = new QVBoxLayout(rulePage);
    col->addWidget(Label1);
    col->addWidget(Label4);
    col->addWidget(BarraSQL1);
    col->addWidget(Memo1, 3);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Label3);
    bottom->addWidget(CheckBox1);
    bottom->addStretch();
    bottom->addWidget(Annulla);
    bottom->addWidget(Conferma);
    col->addLayout(bottom);
    col->addWidget(Label2);
    col->addWidget(DBGridImport1, 2);
    auto* test = new QHBoxLayout;
    test->addWidget(Button3);
    test->addWidget(Memo2, 1);
    test->addWidget(Button4);
    col->addLayout(test);

    // The help pages of the function groups, named as a user reads them.
    const QString helpPages[] = { txt("EXD_TabChar", "Funzioni di testo"),
        txt("EXD_TabNumeric", "Funzioni numeriche"), txt("EXD_TabDateTime", "Funzioni data e ora"),
        txt("EXD_TabSystem", "Funzioni di sistema"),
        txt("EXD_TabConvert", "Funzioni di conversione") };
    // The page order must match the file order in loadHelp, which fills RichEdit[i] from files[i]:
    // index 2, for example, is the date and time page and gets macro_date.rtf.
    for (int i = 0; i < 5; ++i) {
        RichEdit[i] = new QTextBrowser(PageControl1);
        RichEdit[i]->setObjectName(QStringLiteral("RichEdit%1").arg(i + 1));
        PageControl1->addTab(RichEdit[i], helpPages[i]);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(PageControl1);

    // A new expression starts with the list of functions and fields open.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] {
        // The user may have closed the dialog or turned to a help page during the second of
        // waiting; the list must not open over an editor that is not showing.
        if (Memo1->isVisible())
            Memo1->ShowFieldList();
    });

    if (m_pm) {
        Memo1->SetImporter(m_pm->GetImporterOrg());
        // The origin side may have no importer yet, in which case the editor is left without a
        // current table.
        if (TImporter* org = m_pm->GetImporterOrg())
            Memo1->SetCurrentTable(org->GetTableName());
        Memo1->FitFields();
        Memo1->UseCatalogue(m_pm->getfunction_builder());
    }
    CheckBox1->setEnabled(m_pm != nullptr);
    DBGridImport1->core().setDataSet(testDataSet());
}

TExpressin_dlg::~TExpressin_dlg()
{
    // The grid is a child widget and outlives this body, being destroyed later by the base class.
    // Detaching it first keeps it from holding on to a data set that the dialog does not own.
    DBGridImport1->core().setDataSet(nullptr);
}

QString TExpressin_dlg::Text() const
{
    return Memo1->text();
}

void TExpressin_dlg::SetText(const QString& text)
{
    Memo1->setText(text);
}

bool TExpressin_dlg::UseDestination() const
{
    return CheckBox1->isChecked();
}

void TExpressin_dlg::SetUseDestination(bool on)
{
    CheckBox1->setChecked(on);
    // setChecked does not emit clicked, so the handler is called by hand; without it the editor,
    // label and grid would stay on the previous side.
    CheckBox1Click();
}

void TExpressin_dlg::SetTestDataSet(plat::DataSet* dataSet)
{
    // The dialog does not delete this data set, so the caller must keep it alive while it is in
    // use here. Passing null returns to the manager's data sets.
    m_testDataSet = dataSet;
    // The grid's rows stand for both sides: the origin/destination choice has nothing to do.
    CheckBox1->setEnabled(m_pm != nullptr && !dataSet);
    DBGridImport1->core().setDataSet(testDataSet());
}

// A data set given by the caller wins over the manager's, whatever CheckBox1 says. With neither a
// given set nor a manager the result is null, and the grid, the test and the check receive that
// null.
plat::DataSet* TExpressin_dlg::testDataSet() const
{
    if (m_testDataSet)
        return m_testDataSet;
    return m_pm ? expressiondlg::dataSetFor(*m_pm, CheckBox1->isChecked()) : nullptr;
}

// Moves the editor, the label and the grid to the chosen side together. FitFields comes last, once
// the editor has its new importer.
void TExpressin_dlg::CheckBox1Click()
{
    const bool dest = CheckBox1->isChecked();
    if (m_pm)
        Memo1->SetImporter(dest ? m_pm->GetImporterDest() : m_pm->GetImporterOrg());
    Label2->setText(dest ? plat::txt("EXD_DataSetDest2", "DataSet DEST")
                         : plat::txt("EXD_DataSetOrg2", "DataSet ORG"));
    DBGridImport1->core().setDataSet(testDataSet());
    Memo1->FitFields();
}

// Runs the expression on the data set the grid shows and adds the outcome to Memo2. Earlier
// results stay until they are cleared, so several attempts can be compared; an empty outcome adds
// nothing.
void TExpressin_dlg::Button1Click()
{
    const QString line = expressiondlg::test(Text(), testDataSet(), m_field);
    if (!line.isEmpty())
        Memo2->appendPlainText(line);
}

void TExpressin_dlg::Button2Click()
{
    Memo2->clear();
}

void TExpressin_dlg::ConfermaClick()
{
    // An expression handed back belongs to the rule that asked for it, which resolves its
    // field references before it runs; one kept as a rule runs as it stands.
    if (!m_handBack) {
        // Checked against the same data set that the test uses. On failure the message is shown
        // and the dialog stays open with the text unchanged.
        const expressiondlg::Check check = expressiondlg::check(Text(), testDataSet());
        if (!check.ok) {
            plat::Ui::instance().warn(check.message());
            return;
        }
    }
    accept();
}

void TExpressin_dlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only an empty expression that is to be kept as a rule opens the list by itself; an existing
    // text or one to be handed back is left undisturbed.
    if (!m_handBack && Text().isEmpty())
        Timer1->start();
    // A dialog can be shown more than once, so the flag limits the reading of the files to the
    // first time. The zero timer postpones it until control returns to the event loop, so that it
    // does not hold up this show event.
    if (!m_helpLoaded) {
        m_helpLoaded = true;
        QTimer::singleShot(0, this, [this] { loadHelp(); });
    }
}

void TExpressin_dlg::loadHelp()
{
    const char* files[] = { "macro_char.rtf", "macro_num.rtf", "macro_date.rtf", "macro_system.rtf",
        "macro_convert.rtf" };
    const QDir dir(plat::Folders::tutorDir());
    for (int i = 0; i < 5; ++i) {
        QFile f(dir.filePath(QString::fromLatin1(files[i])));
        // A file that cannot be opened leaves its page blank and does not stop the others. The
        // extracted text is set as plain text, so signs such as "<" in it are not taken for
        // markup.
        if (f.open(QIODevice::ReadOnly))
            RichEdit[i]->setPlainText(expressiondlg::rtfText(f.readAll()));
    }
}
