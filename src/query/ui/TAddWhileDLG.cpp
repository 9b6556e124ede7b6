/*
 * Composes a WHERE condition from controls and shows its text in an SQL editor, where it can still
 * be changed by hand. The constructor builds both panels, connects the signals and calls FormShow,
 * which fills the controls from the core. Changes to the operator, value, table field or cast end
 * in Button2Click, which gathers the inputs and has Build write the text. Test and Save send the
 * editor's text, not the inputs, to the core. In RuleList mode nothing is composed and an existing
 * rule's text is edited directly.
 */
#include "query/ui/TAddWhileDLG.h"

#include "query/core/TAddWhileDLGCore.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/WhereConditionText.h"
#include "sql/ui/TBarraSQL.h"
#include "sql/ui/TSynMemoSQL.h"

#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

using plat::txt;
using namespace WhereCondition;

namespace {

// The numbers are positions in Notebook3 and have to match the order in which buildConditionPanel
// adds its pages.
enum Page { PageString = 0, PageDate = 1, PageNumber = 2, PageBool = 3 };

} // namespace

namespace {

QWidget* addWhileNamed(QWidget* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

TAddWhileDLG::TAddWhileDLG(TAddWhileDLGCore& core, QWidget* parent)
    : QDialog(parent)
    , m_core(core)
{
    setObjectName(QStringLiteral("AddWhileDLG"));
    setWindowTitle(txt("TAddWhileDLG_Caption", "Aggiungi regola Where"));
    // Both panels have to be built before the button row, because buildTextPanel creates the four
    // buttons placed there.
    QWidget* left = buildConditionPanel();
    QWidget* right = buildTextPanel();
    auto* body = new QHBoxLayout;
    body->addWidget(left, 0);
    body->addWidget(right, 1);
    left->setFixedWidth(300);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CastF);
    buttons->addStretch();
    buttons->addWidget(Test);
    buttons->addWidget(Annulla);
    buttons->addWidget(Button1);
    auto* root = new QVBoxLayout(this);
    root->addLayout(body, 1);
    root->addLayout(buttons);
    setFixedSize(717, 396);

    // Connected before FormShow, so filling the controls can already trigger handlers; the places
    // where that would disturb use a signal blocker. ComboBox3 is the exception and is connected
    // inside FormShow.
    connectSignals();

    FormShow();
}

// The condition: the connector, the comparison, the value pages and the options.
QWidget* TAddWhileDLG::buildConditionPanel()
{
    auto* left = new QWidget(this);
    Label3 = new QLabel(txt("TAddWhileDLG_Label3", "Valuta come:"), left);
    addWhileNamed(Label3, "Label3");
    ComboBox1 = new QComboBox(left);
    addWhileNamed(ComboBox1, "ComboBox1");
    // The connectors are stored as they are: the query's text is made of them.
    ComboBox1->addItems({ QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"),
        QStringLiteral("OR NOT") });
    Label1 = new QLabel(m_core.FieldName, left);
    addWhileNamed(Label1, "Label1");
    A = new QComboBox(left);
    addWhileNamed(A, "A");
    cboSensitive = new QCheckBox(txt("TAddWhileDLG_cboSensitive", "Case Insensitive"), left);
    addWhileNamed(cboSensitive, "cboSensitive");
    cboSensitive->setMinimumWidth(cboSensitive->sizeHint().width());
    CheckBox1 = new QCheckBox(txt("TAddWhileDLG_CheckBox1", "Parametro"), left);
    addWhileNamed(CheckBox1, "CheckBox1");
    Edit2 = new QLineEdit(left);
    addWhileNamed(Edit2, "Edit2");
    Edit2->setPlaceholderText(txt("TAddWhileDLG_Edit2", "Params"));
    // A parameter is named without its colon.
    Edit2->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^:]*")), Edit2));
    // Shown by CheckBox1Click once the condition is to use a parameter.
    Edit2->hide();

    Panel2 = new QWidget(left);
    addWhileNamed(Panel2, "Panel2");
    Panel1 = new QTabWidget(Panel2);
    addWhileNamed(Panel1, "Panel1");
    Panel1->setTabPosition(QTabWidget::East);
    auto* sheet1 = new QWidget(Panel1);
    addWhileNamed(sheet1, "TabSheet1");
    Notebook3 = new QStackedWidget(sheet1);
    addWhileNamed(Notebook3, "Notebook3");
    EditString = new QLineEdit(Notebook3);
    addWhileNamed(EditString, "EditString");
    DateTimePicker1 = new QDateEdit(QDate::currentDate(), Notebook3);
    addWhileNamed(DateTimePicker1, "DateTimePicker1");
    DateTimePicker1->setCalendarPopup(true);
    plat::speakInterfaceLanguage(*DateTimePicker1);
    EditNumber = new QLineEdit(Notebook3);
    addWhileNamed(EditNumber, "EditNumber");
    RadioGroup4 = new RadioGroup(QString(),
        { txt("TAddWhileDLG_Vero", "Vero"), txt("TAddWhileDLG_Falso", "Falso") }, 2, Notebook3);
    addWhileNamed(RadioGroup4, "RadioGroup4");
    // Starts on the second item, Vero being item 0, so a boolean condition begins as false.
    RadioGroup4->setItemIndex(1);
    // Adds the four editors in the order of the Page enum: text 0, date 1, number 2, boolean 3.
    // Each sits in a holder whose stretch keeps it at the top instead of filling the page.
    for (QWidget* page :
        { static_cast<QWidget*>(EditString), static_cast<QWidget*>(DateTimePicker1),
            static_cast<QWidget*>(EditNumber), static_cast<QWidget*>(RadioGroup4) }) {
        auto* holder = new QWidget(Notebook3);
        auto* l = new QVBoxLayout(holder);
        l->setContentsMargins(4, 4, 4, 4);
        l->addWidget(page);
        l->addStretch();
        Notebook3->addWidget(holder);
    }
    auto* s1 = new QVBoxLayout(sheet1);
    s1->setContentsMargins(2, 2, 2, 2);
    s1->addWidget(Notebook3);
    auto* sheet2 = new QWidget(Panel1);
    addWhileNamed(sheet2, "TabSheet2");
    Label4 = new QLabel(txt("TAddWhileDLG_Label4", "Tabella"), sheet2);
    addWhileNamed(Label4, "Label4");
    ComboBox3 = new QComboBox(sheet2);
    addWhileNamed(ComboBox3, "ComboBox3");
    ComboBox2 = new QComboBox(sheet2);
    addWhileNamed(ComboBox2, "ComboBox2");
    auto* s2 = new QVBoxLayout(sheet2);
    s2->setContentsMargins(4, 4, 4, 4);
    s2->addWidget(Label4);
    s2->addWidget(ComboBox3);
    s2->addWidget(ComboBox2);
    s2->addStretch();
    Panel1->addTab(sheet1, txt("TAddWhileDLG_TabSheet1", "Valore"));
    Panel1->addTab(sheet2, txt("TAddWhileDLG_TabSheet2", "Campi tabella"));
    // Stays hidden until an operator that takes a value is selected; AChange decides that.
    Panel1->hide();
    auto* p2 = new QVBoxLayout(Panel2);
    p2->setContentsMargins(0, 0, 0, 0);
    p2->addWidget(Panel1);

    auto* grid = new QGridLayout(left);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(Label3, 0, 0);
    grid->addWidget(ComboBox1, 0, 1);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(A, 1, 1);
    grid->addWidget(cboSensitive, 2, 1);
    grid->addWidget(CheckBox1, 3, 0);
    grid->addWidget(Edit2, 3, 1);
    grid->addWidget(Panel2, 4, 0, 1, 2);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(1, 1);
    return left;
}

// The condition's text in the SQL editor with its bar; then the cast menu and the buttons.
QWidget* TAddWhileDLG::buildTextPanel()
{
    auto* right = new QWidget(this);
    BarraSQL1 = new TBarraSQL(right);
    addWhileNamed(BarraSQL1, "BarraSQL1");
    SynMemo1 = new TSynMemoSQL(right);
    addWhileNamed(SynMemo1, "SynMemo1");
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(13);
    SynMemo1->setFont(font);
    // A condition reads whole, however long.
    SynMemo1->setWrapMode(QsciScintilla::WrapWord);
    BarraSQL1->SetSynMemo(SynMemo1);
    auto* r = new QVBoxLayout(right);
    r->setContentsMargins(0, 0, 0, 0);
    r->addWidget(BarraSQL1);
    r->addWidget(SynMemo1, 1);

    // The buttons are children of the dialog, not of this panel, since the constructor lays them
    // out in the row below both panels.
    CastF = new QPushButton(txt("TAddWhileDLG_CastF", "Conver from TYPE"), this);
    addWhileNamed(CastF, "CastF");
    PopupMenu1 = new QMenu(CastF);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    struct CastItem {
        const char* id;
        const char* italian;
        int tag;
    };
    static const CastItem casts[] = {
        { "TAddWhileDLG_None", "None", CastNone },
        { "TAddWhileDLG_Date", "Date", CastDate },
        { "TAddWhileDLG_Numeric", "Numeric", CastNumeric },
        { "TAddWhileDLG_Time", "TIME", CastTime },
        { "TAddWhileDLG_TimeStamp", "TmeStamp", CastTimestamp },
        { "TAddWhileDLG_VarChar", "VarChar", CastChar },
    };
    // The id serves both as translation key and as object name, the second text being the one
    // passed along with it to tr. All the entries share one handler and differ in the tag alone,
    // which the lambda keeps by value.
    for (const CastItem& c : casts) {
        QAction* a = PopupMenu1->addAction(
            plat::Lang::tr(QString::fromLatin1(c.id), QString::fromUtf8(c.italian)));
        a->setObjectName(QString::fromLatin1(c.id));
        const int tag = c.tag;
        connect(a, &QAction::triggered, this, [this, tag] { Date1Click(tag); });
    }
    CastF->setMenu(PopupMenu1);
    Test = new QPushButton(txt("TAddWhileDLG_Test", "Test Query"), this);
    addWhileNamed(Test, "Test");
    Annulla = new QPushButton(txt("TAddWhileDLG_Annulla", "Annulla"), this);
    addWhileNamed(Annulla, "Annulla");
    Button1 = new QPushButton(txt("TAddWhileDLG_Button1", "Salva regola"), this);
    addWhileNamed(Button1, "Button1");
    for (QPushButton* b : { CastF, Test, Annulla, Button1 })
        b->setAutoDefault(false);
    return right;
}

// Ties the value controls to Button2Click, so the text follows the input as it is typed. The
// connector in ComboBox1 has no signal here because it isn't part of the composed text; it goes to
// the core separately when testing or saving.
void TAddWhileDLG::connectSignals()
{
    connect(A, &QComboBox::currentIndexChanged, this, [this] { AChange(); });
    connect(cboSensitive, &QCheckBox::toggled, this, [this] { Button2Click(); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connect(Edit2, &QLineEdit::textChanged, this, [this] { Button2Click(); });
    connect(EditString, &QLineEdit::textChanged, this, [this] { Button2Click(); });
    connect(EditNumber, &QLineEdit::textChanged, this, [this] { Button2Click(); });
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, [this] { Button2Click(); });
    connect(RadioGroup4, &RadioGroup::itemClicked, this, [this] { Button2Click(); });
    connect(Panel1, &QTabWidget::currentChanged, this, [this] { Button2Click(); });
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { Button2Click(); });
    connect(Test, &QPushButton::clicked, this, &TAddWhileDLG::TestClick);
    connect(Annulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button1, &QPushButton::clicked, this, &TAddWhileDLG::Button1Click);
}

TAddWhileDLG::~TAddWhileDLG() = default;

// Loads the core's state into the controls. RuleList mode takes the early return, so its operator,
// table and field lists stay empty.
void TAddWhileDLG::FormShow()
{
    TQueryManagerQV& m = m_core.QueryManagerQV;
    SynMemo1->Core().QueryManagerQV = &m;
    SynMemo1->SetImporter(m.Importer);
    SynMemo1->FitTable(m_core.TableNames());
    Label1->setText(m_core.FieldName);
    if (m_core.mode == TAddWhileDLGCore::Mode::RuleList) {
        // Hiding Panel2 hides Panel1 inside it as well, whatever later handlers ask of Panel1.
        Panel2->hide();
        A->hide();
        Label1->hide();
        cboSensitive->hide();
        // Nothing is composed in this mode: the text is edited by hand.
        CastF->setEnabled(false);
        Button1->setText(txt("TAddWhileDLG_IDF_9", "Modifica regola"));
        if (const tRuleQuery* r = m_core.ListedRule()) {
            SynMemo1->setText(r->Expr);
            // A connector that isn't in the list leaves the box on its first entry, AND.
            const int at = ComboBox1->findText(r->Op);
            if (at >= 0)
                ComboBox1->setCurrentIndex(at);
        }
        return;
    }
    ComboBox3->addItems(m_core.TableNames());
    const int own = m_core.OwnTable();
    // A negative index means no own table was found, and the box keeps the entry it selected while
    // being filled.
    if (own >= 0)
        ComboBox3->setCurrentIndex(own);
    // Connected after filling and selecting, so those steps don't reload the field list each time;
    // the call below then loads it once for the table finally chosen.
    connect(ComboBox3, &QComboBox::currentIndexChanged, this, [this] { ComboBox3Change(); });
    ComboBox3Change();
    // FillOperators changes the list silently, so AChange has to follow to set the panels and
    // write the text.
    FillOperators();
    AChange();
    m.UpdateSchema(true);
}

int TAddWhileDLG::fieldClass() const
{
    // The class used for operators and value pages is the field's own class combined with the
    // chosen cast, so both follow a cast and not just the column type.
    return ClassWithCast(m_core.FieldClass(), m_core.CastType);
}

void TAddWhileDLG::FillOperators()
{
    // clear and addItems would otherwise emit currentIndexChanged and run AChange on a half-filled
    // list. Callers therefore call AChange themselves afterwards.
    const QSignalBlocker quiet(A);
    A->clear();
    A->addItems(Operators(fieldClass()));
    A->setCurrentIndex(0);
    SelectValuePage();
    // The first operator is selected at this point, and it takes no value.
    Panel1->hide();
}

void TAddWhileDLG::SelectValuePage()
{
    // The text page is the starting value, and ValuePage::String simply keeps it.
    int page = PageString;
    switch (PageOf(fieldClass())) {
    case ValuePage::Number:
        page = PageNumber;
        break;
    case ValuePage::Date:
        page = PageDate;
        break;
    case ValuePage::Bool:
        page = PageBool;
        break;
    case ValuePage::String:
        break;
    }
    Notebook3->setCurrentIndex(page);
    // Ignoring case makes sense for text alone, so the box disappears on the date, number and
    // boolean pages.
    cboSensitive->setVisible(page == PageString && m_core.mode != TAddWhileDLGCore::Mode::RuleList);
}

void TAddWhileDLG::AChange()
{
    const int op = A->currentIndex();
    // Operators 0 and 1 need no value: index 1 hides the panel, index 2 shows it. A parameter
    // replaces the value, so it hides the panel too.
    Panel1->setVisible(op >= 2 && !CheckBox1->isChecked());
    switch (fieldClass()) {
    case ClassText:
    case ClassInteger:
    case ClassDateTime:
    case ClassBoolean:
    case ClassDecimal:
        // Hiding the value tab makes Qt move to the table-field tab, so going from operator 1 to 2
        // must select the value tab again. Going from 2 to 3 finds it visible and leaves the user
        // on the tab in use.
        if (op > 1 && !Panel1->isTabVisible(0)) {
            // The value page comes back as the page shown.
            Panel1->setTabVisible(0, true);
            Panel1->setCurrentIndex(0);
        } else {
            Panel1->setTabVisible(0, op > 1);
        }
        break;
    // For other classes the visibility of the value tab is left as it was.
    default:
        break;
    }
    Button2Click();
    SelectValuePage();
}

// Reloads the fields of the table selected in ComboBox3, then rebuilds the condition once.
void TAddWhileDLG::ComboBox3Change()
{
    {
        // Lives in an inner block: the refill makes no signals, and they work again before the
        // rebuild below.
        const QSignalBlocker quiet(ComboBox2);
        ComboBox2->clear();
        ComboBox2->addItems(m_core.FieldsOf(ComboBox3->currentIndex()));
        // A table without fields leaves nothing selected, so the other field's name is then an
        // empty string.
        ComboBox2->setCurrentIndex(ComboBox2->count() > 0 ? 0 : -1);
    }
    Button2Click();
}

void TAddWhileDLG::CheckBox1Click()
{
    const bool on = CheckBox1->isChecked();
    // Applies the same rule as AChange: the value panel needs an operator from index 2 on and no
    // parameter.
    if (m_core.mode != TAddWhileDLGCore::Mode::RuleList)
        Panel1->setVisible(!on && A->currentIndex() >= 2);
    Edit2->setVisible(on);
}

void TAddWhileDLG::Date1Click(int castType)
{
    // The cast can change the field's class and with it the operators, so the list is rebuilt and
    // the selection returns to the first one. The cast has to be stored first, since fieldClass
    // reads it.
    m_core.CastType = castType;
    FillOperators();
    AChange();
}

// Gathers every control into Inputs and lets Build turn them into the condition. What was typed by
// hand in the editor is replaced at the next change of a control, unless Build asks to keep it.
void TAddWhileDLG::Button2Click()
{
    // Without this return, toggling the parameter box or typing its name would overwrite the
    // listed rule's text.
    if (m_core.mode == TAddWhileDLGCore::Mode::RuleList)
        return;
    const bool ci = cboSensitive->isChecked();
    // Comparing first avoids resetting text that is already in capitals: "ab" becomes "AB", while
    // "AB" is left alone.
    if (ci && EditString->text() != EditString->text().toUpper()) {
        // Typed in capitals while case does not count, as the comparison sees it.
        const QSignalBlocker quiet(EditString);
        // setText moves the cursor to the end, so without saving it a letter typed in the middle
        // of a word would throw the user out of place.
        const int at = EditString->cursorPosition();
        EditString->setText(EditString->text().toUpper());
        EditString->setCursorPosition(at);
    }
    Inputs in = m_core.BaseInputs();
    in.op = A->currentIndex();
    // A parameter wins over whichever tab is open; without one, tab 1 means a field of another
    // table and any other tab the typed value.
    in.source = CheckBox1->isChecked() ? Source::Parameter
        : Panel1->currentIndex() == 1  ? Source::TableField
                                       : Source::Value;
    in.caseInsensitive = ci;
    in.param = Edit2->text();
    in.text = EditString->text();
    in.number = EditNumber->text();
    in.date = DateTimePicker1->date();
    // Item 0 is Vero; the other item, or no selection, counts as false.
    in.boolTrue = RadioGroup4->itemIndex() == 0;
    in.otherTable = ComboBox3->currentText();
    in.otherField = ComboBox2->currentText();
    const Result r = Build(in, m_core.QueryManagerQV);
    // Kept for TestClick and Button1Click, which use it to explain a failure.
    m_badNumber = r.badNumber;
    // When Build sets keep, the text already in the editor stays as it is.
    if (!r.keep)
        SynMemo1->setText(r.text);
}

namespace {

// Passes the editor's text as it stands, so corrections made by hand are what gets tested and
// saved. The connector, the parameter switch and its name go alongside.
TAddWhileDLGCore::Choice choiceOf(const TAddWhileDLG& d)
{
    return { d.SynMemo1->text(), d.ComboBox1->currentText(), d.CheckBox1->isChecked(),
        d.Edit2->text() };
}

} // namespace

void TAddWhileDLG::TestClick()
{
    // The number warning appears only when the test returned false and the last build found a bad
    // number; a bad number alone does not stop a test that succeeds.
    if (!m_core.Test(choiceOf(*this), this) && m_badNumber)
        plat::Ui::instance().warn(txt("TAddWhileDLG_BadNumber", "Il valore \"%1\" non è un numero")
                                      .arg(EditNumber->text()));
}

void TAddWhileDLG::Button1Click()
{
    // Only a successful save closes the dialog. Otherwise it stays open, with a warning if the
    // last build found a bad number.
    if (m_core.Save(choiceOf(*this))) {
        accept();
        return;
    }
    if (m_badNumber)
        plat::Ui::instance().warn(txt("TAddWhileDLG_BadNumber", "Il valore \"%1\" non è un numero")
                                      .arg(EditNumber->text()));
}

void TAddWhileDLG::done(int result)
{
    // Saving, cancelling and closing the window all pass through here, and the flag lets the
    // core's Leave run once however often done is called.
    if (!m_left) {
        m_left = true;
        m_core.Leave();
    }
    QDialog::done(result);
}
