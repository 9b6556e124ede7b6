// The advanced rule window and the expression editor driven as a user drives them, on a
// project whose origin and destination are SQLite tables: each case enters a rule on the
// window's controls, confirms it, reads the stored parameters, opens the rule again and
// reads the controls back, then runs the phase through the record loop and reads the
// destination column back.

#include "rules/ui/RuleDialogs.h"
#include "common/RuleWindowProject.h"
#include "common/WindowUi.h"
#include "endpoints/core/DataSourceLink.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/DataSet.h"
#include "platform/widgets/ColourBox.h"
#include "platform/widgets/RadioGroup.h"
#include "project/core/RuleListModel.h"
#include "project/core/ValueRuleParams.h"
#include "rules/core/PreviewFormatCore.h"
#include "rules/core/TExpressinDlgCore.h"
#include "rules/core/TRegoleAvDlgCore.h"
#include "rules/ui/TExpressin_dlg.h"
#include "rules/ui/TPreviewFormatText.h"
#include "rules/ui/TRegoleAvDlg.h"
#include "sql/ui/TSynMemoSQL.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TListBoxRegole.h"
#include "widgets/ui/ImportLists.h"
#include "widgets/ui/RuleListView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <ostream>

using namespace runtest;

namespace regoleav {

// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads have to stay in the
// namespace of the type they print. They only run when a comparison of entries fails, and turn it
// into readable values in place of raw bytes.
void PrintTo(const CompareEntry& c, std::ostream* os)
{
    *os << "{page " << c.page << " text '" << c.text.toStdString() << "' date "
        << c.date.toString(Qt::ISODate).toStdString() << " number '" << c.number.toStdString()
        << "' truth " << c.truth << " range '" << c.low.toStdString() << "'-'"
        << c.high.toStdString() << "' " << c.dateLow.toString(Qt::ISODate).toStdString() << "-"
        << c.dateHigh.toString(Qt::ISODate).toStdString() << "}";
}

void PrintTo(const ValueEntry& v, std::ostream* os)
{
    *os << "'" << v.text.toStdString() << "'" << (v.field ? " field" : "")
        << (v.formula ? " formula" : "");
}

// Nested values go through the overloads above, called by name, so a mismatch in the value, the
// else value or either comparison shows in one dump. A field added to the entries has to be added
// here too, or a difference in it would fail with two identical printouts.
void PrintTo(const ContentEntries& e, std::ostream* os)
{
    *os << "\n condition " << e.condition << " '" << e.conditionText.toStdString() << "' value ";
    PrintTo(e.value, os);
    *os << " else ";
    PrintTo(e.elseValue, os);
    *os << " anywhere " << e.anywhere << " ignore " << e.ignoreElse << " compareField '"
        << e.compareField.toStdString() << "' compare ";
    PrintTo(e.compare, os);
    *os << " exact " << e.exactMatch << " examineDest " << e.examineDestination << " '"
        << e.examinedField.toStdString() << "' onlyIf " << e.onlyIf << " '"
        << e.onlyIfField.toStdString() << "' " << e.onlyIfCondition << " '"
        << e.onlyIfConditionText.toStdString() << "' ";
    PrintTo(e.onlyIfCompare, os);
}

} // namespace regoleav

namespace ruledialogstest {

using namespace rulewindows;

// Control characters that the stored parameters carry inside a token. The first stands alone as
// the token of a value left empty; the second leads a value that is to be evaluated, as in the
// token made of it and "org.(N) * 2".
const QString E1 = QString(QChar(0x0001));
const QString E8 = QString(QChar(0x0008));

// The tokens of a parameter text, the marks made readable: "<1>" the empty mark, "<8>" the
// expression mark.
std::string shown(const QStringList& tokens)
{
    QString s = tokens.join(QLatin1Char('|'));
    s.replace(E1, qs("<1>")).replace(E8, qs("<8>"));
    return s.toStdString();
}

std::string tokensOf(const QString& params)
{
    // The stored text separates its tokens with U+0004. Empty parts are dropped, so a separator at
    // the end adds no token, and an empty value can be seen here only through its own mark.
    return shown(params.split(QChar(0x0004), Qt::SkipEmptyParts));
}

// The project: the origin table ORIGINE (ID, NOME, ALT, N, D) with three rows, the
// destination table (ID, OUT) empty, the rule list and the main window's field lists.
class RuleDialogs : public RuleWindowProject {
protected:
    // The tables are created and the origin is filled before the project is opened on the same
    // database file.
    RuleDialogs()
    {
        orgTable = std::make_unique<ScratchTable>(qs("SQLite"), db, std::nullopt,
            qs("ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), ALT VARCHAR(40), N INTEGER, "
               "D DATE"));
        destTable = std::make_unique<ScratchTable>(
            qs("SQLite"), db, std::nullopt, qs("ID INTEGER NOT NULL PRIMARY KEY, OUT VARCHAR(40)"));
        // The rows are picked to split the conditions. NOME equals ALT only in row 1 and is NULL
        // in row 3; N is 5, 20 and 10, and the dates run the same way, so row 3 sits exactly on
        // the bounds the cases use. Changing a value here changes the expected columns of both
        // case tables.
        orgTable->exec(qs("INSERT INTO ") + orgTable->quoted()
            + qs(" VALUES (1, 'xxABCyy', 'xxABCyy', 5, '2024-06-01'), "
                 "(2, 'zzz', 'qq', 20, '2023-01-01'), (3, NULL, 'k', 10, '2024-12-31')"));
        openProject("SQLLite Native", db, std::nullopt);
    }
    // The window is looked up through the project manager, which belongs to the base part and is
    // still alive while this body runs. Where a case never opened the window, a null pointer is
    // deleted, which does nothing.
    ~RuleDialogs() override { delete TRegoleAvDlg::Existing(&pm); }

    // The rule windows take their origin and destination from the main window's lists, so this is
    // called before opening or confirming. It returns void because ASSERT_GE needs that, and a
    // failed assertion leaves only this helper, not the calling test.
    void selectFields(const char* origin, const char* destination)
    {
        const int o = int(lo().items().indexOf(qs(origin)));
        ASSERT_GE(o, 0) << origin;
        // Earlier picks are cleared first, since SetSelected is asked to mark only the new field.
        // The current item is then moved as well, so selection and current item name the same
        // field.
        lo().ClearSelection();
        lo().SetSelected(o, true);
        lo().SetItemIndex(o);
        ld().SetItemIndex(int(ld().items().indexOf(qs(destination))));
    }
    // The advanced rule window as the special-rule command opens it.
    TRegoleAvDlg& openNew(int page = -1)
    {
        // Page -1 asks for no single page, while a number restricts the window to that page. The
        // checks are EXPECT because a function that returns a reference cannot use ASSERT. A test
        // may call this again and keep its first reference, which counts on the closed window
        // being hidden and used again.
        EXPECT_EQ(pm.AddRegolaAvanz(page, QPoint(0, 0)), 1);
        TRegoleAvDlg* dlg = TRegoleAvDlg::Existing(&pm);
        EXPECT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->isVisible());
        return *dlg;
    }
    // NULL is turned into the text "<null>", so a field the rule left unwritten can be told apart
    // from one written as an empty string.
    QStringList out() { return destTable->column("COALESCE(CAST(OUT AS TEXT), '<null>')", "ID"); }
    // Copies ID to ID and returns the number of the new rule. Tests add it before the rule they
    // examine, so the destination ID already has a value when a later rule of the same record
    // reads it. It also serves as the other rule, which must stay untouched while the examined one
    // is edited.
    int copyId()
    {
        return pm.AddRegolaAvanzata(
            kindNumber(RuleKind::CopyFields), qs("ID"), qs("ID"), QString(), plat::clBlack, 0);
    }

    // Member initialisers run before the constructor body, so the path is ready when the body
    // hands it to both tables and the project.
    QString db = path("rules.sqlite");
};

// ---- The content-condition page ----

struct ContentCase {
    const char* name;
    const char* origin; // the origin field the rule examines
    // Runs with the fields already selected and the content page in front. Condition numbers are
    // positions in a list that depends on the type of the examined field: 6 is "Contiene" for text
    // but ">=" for a number.
    std::function<void(TRegoleAvDlg&)> enter;
    QStringList tokens; // the stored parameters
    QStringList out; // OUT of the three rows after the run
};

void PrintTo(const ContentCase& c, std::ostream* os)
{
    *os << c.name;
}

// The tokens after the value part of a rule that examines the origin field and has no
// second condition.
QStringList tail()
{
    // These eight tokens follow the seven of the head and make fifteen. The first is the switch
    // for examining a destination field and the fourth the switch for the second condition; both
    // are off, yet their field names are stored all the same. Cases that turn a switch on spell
    // out all fifteen tokens.
    return { qs("0"), qs("ID"), qs("0"), qs("0"), qs("ID"), qs("Testo"), qs("-1"), qs("-1") };
}

QStringList withTail(QStringList head)
{
    return head + tail();
}

const ContentCase kContentCases[] = {
    { "text contains a value", "NOME",
        [](TRegoleAvDlg& d) {
            // Only 'xxABCyy' holds ABC, so row 1 gets "1". Row 2 with 'zzz' and row 3 with NULL
            // both take the else value "2".
            d.A->setCurrentIndex(6); // "Contiene"
            type(d.Edit7, "ABC");
            d.cboC0->lineEdit()->setText(qs("1"));
            d.cboC1->lineEdit()->setText(qs("2"));
        },
        withTail({ qs("~6"), qs("1"), qs("2"), qs("0"), qs("0"), qs("0"), qs("ABC") }),
        { qs("1"), qs("2"), qs("2") } },
    { "empty test, otherwise left alone, the else box untouched", "NOME",
        [](TRegoleAvDlg& d) {
            d.A->setCurrentIndex(3); // "è vuoto"
            d.cboC0->lineEdit()->setText(qs("vuoto"));
            // With the box ticked, a record that fails the test is not written at all: rows 1 and
            // 2 keep NULL and only row 3, whose NOME is NULL, gets "vuoto". The tick is the fifth
            // token, and the untouched else box is stored as the empty mark.
            d.cboIgnora->setChecked(true);
        },
        withTail({ qs("~3"), qs("vuoto"), E1, qs("0"), qs("1"), qs("0"), qs("-1") }),
        { qs("<null>"), qs("<null>"), qs("vuoto") } },
    { "number between two bounds", "N",
        [](TRegoleAvDlg& d) {
            // Both bounds count as inside: 5 and 10 give "in", 20 gives "out". The pair is stored
            // as the single token "1<=10".
            d.A->setCurrentIndex(9); // ">= and <="
            type(d.ENum1, "1");
            type(d.ENum2, "10");
            d.cboC0->lineEdit()->setText(qs("in"));
            d.cboC1->lineEdit()->setText(qs("out"));
        },
        withTail({ qs("~9"), qs("in"), qs("out"), qs("0"), qs("0"), qs("5"), qs("1<=10") }),
        { qs("in"), qs("out"), qs("in") } },
    { "date between two bounds, day first whatever the platform", "D",
        [](TRegoleAvDlg& d) {
            d.A->setCurrentIndex(9);
            d.DT1->setDate(QDate(2024, 1, 1));
            // The upper bound is the very date of row 3, so the expected "in" there shows that the
            // last day is included. Row 2, in 2023, falls before the lower bound.
            d.DT2->setDate(QDate(2024, 12, 31));
            d.cboC0->lineEdit()->setText(qs("in"));
            d.cboC1->lineEdit()->setText(qs("out"));
        },
        withTail({ qs("~9"), qs("in"), qs("out"), qs("0"), qs("0"), qs("4"),
            qs("01/01/2024<=31/12/2024") }),
        { qs("in"), qs("out"), qs("in") } },
    { "equal to another origin field", "NOME",
        [](TRegoleAvDlg& d) {
            // Fields are compared record by record: 'xxABCyy' equals its ALT, 'zzz' differs from
            // 'qq', and a NULL against 'k' takes the else value. The last token of the head holds
            // the name of the other field, not a value.
            d.A->setCurrentIndex(5); // "=="
            pick(d.cboOrgF, "ALT");
            d.cboC0->lineEdit()->setText(qs("eq"));
            d.cboC1->lineEdit()->setText(qs("ne"));
        },
        withTail({ qs("~5"), qs("eq"), qs("ne"), qs("0"), qs("0"), qs("-14"), qs("ALT") }),
        { qs("eq"), qs("ne"), qs("ne") } },
    { "an expression, otherwise an origin field", "N",
        [](TRegoleAvDlg& d) {
            d.A->setCurrentIndex(6); // ">="
            type(d.Edit8, "10");
            d.cboC0->lineEdit()->setText(qs("org.(N) * 2"));
            // The tick decides that the text is evaluated, and puts the expression mark in front
            // of the stored value. The else value, picked from the list, is stored as "~NOME" and
            // read from the record. Row 1 has 5, below 10, and gets its NOME; 20 gives 40 and 10
            // gives 20.
            d.cboFormula->setChecked(true);
            pick(d.cboC1, "NOME");
        },
        withTail(
            { qs("~6"), E8 + qs("org.(N) * 2"), qs("~NOME"), qs("0"), qs("0"), qs("2"), qs("10") }),
        { qs("xxABCyy"), qs("40"), qs("20") } },
    { "a destination field examined, written earlier in the record", "NOME",
        [](TRegoleAvDlg& d) {
            // The order matters: the box brings up the field list, and picking ID there changes
            // the condition list to the numeric one, in which 6 is ">=". The IDs 1, 2 and 3 come
            // from the copy rule, so only row 1 is "small".
            d.cboCheckDest->click();
            pick(d.ListaCampiL1, "ID");
            d.A->setCurrentIndex(6); // ">=" of a number
            type(d.Edit8, "2");
            d.cboC0->lineEdit()->setText(qs("big"));
            d.cboC1->lineEdit()->setText(qs("small"));
        },
        { qs("~6"), qs("big"), qs("small"), qs("0"), qs("0"), qs("2"), qs("2"), qs("1"), qs("ID"),
            qs("0"), qs("0"), qs("ID"), qs("Testo"), qs("-1"), qs("-1") },
        { qs("small"), qs("big"), qs("big") } },
    { "only when a second field holds", "NOME",
        [](TRegoleAvDlg& d) {
            d.A->setCurrentIndex(4); // "non è vuoto"
            d.cboC0->lineEdit()->setText(qs("yes"));
            d.cboC1->lineEdit()->setText(qs("no"));
            // Both conditions have to hold, and failing either one takes the else value. Row 1 has
            // a name but N is 5; row 3 has N equal to 10 but no name; only row 2 passes both and
            // gets "yes".
            d.cboSoloSe->click();
            pick(d.ListaCampiL11, "N");
            d.AA->setCurrentIndex(6); // ">="
            type(d.Edit8AA, "10");
        },
        { qs("~4"), qs("yes"), qs("no"), qs("0"), qs("0"), qs("0"), qs("-1"), qs("0"), qs("ID"),
            qs("0"), qs("1"), qs("N"), qs("~6"), qs("2"), qs("10") },
        { qs("no"), qs("yes"), qs("no") } },
};

class ContentPage : public RuleDialogs, public ::testing::WithParamInterface<ContentCase> { };

// Takes each case through entering, storing, reopening, storing again and running. The run comes
// last, so the destination column is produced by the rule as it was rewritten from the reopened
// window, not by the first entry.
TEST_P(ContentPage, StoredReopenedAndRun)
{
    const ContentCase& c = GetParam();
    testsupport::ScopedWindowUi windows({}, registerRuleDialogs);
    // This window is used as the real one, and the test clicks its controls directly. No function
    // is queued to drive it, unlike the expression editor in the tests further down.
    windows->real.insert(qs("TRegoleAvDlg"));
    const int copy = copyId();
    selectFields(c.origin, "OUT");
    TRegoleAvDlg& d = openNew();
    EXPECT_EQ(d.Button14->text(), qs("Crea Regola"));
    d.PageControl4->setCurrentWidget(d.TabSheet8);
    c.enter(d);
    // Entries and summary are taken before the confirming click, while the window still shows the
    // first entry. They are the reference for what the reopened window has to show.
    const regoleav::ContentEntries entered = d.ContentEntries();
    const QString summary = d.Linfo->text();
    QTest::mouseClick(d.Button14, Qt::LeftButton);
    ASSERT_FALSE(d.isVisible());
    const int number = d.StoredRule();
    ASSERT_GT(number, 0);
    // A copy, not a reference: the second confirmation writes to the same map entry, and the
    // earlier text is needed to compare with.
    const tRegola stored = pm.MapRegole.at(number);
    EXPECT_EQ(stored.Tipo, kindNumber(RuleKind::ContentCondition));
    // The origin stored is the field selected in the main window, even in the case that examines
    // the destination field ID.
    EXPECT_EQ(stored.Origine, qs(c.origin));
    EXPECT_EQ(stored.Destinazione, qs("OUT"));
    EXPECT_EQ(tokensOf(stored.Parametri), shown(c.tokens));
    EXPECT_EQ(summary, regoleav::summary(stored, pm));
    EXPECT_EQ(pm.GetStato(), spModified);

    // Another field pair and another rule selected; the page emptied. The double click on
    // the rule opens it again with what was entered.
    selectFields("ID", "ID");
    select(copy);
    // The window object is used again, so without this the values compared after reopening could
    // be leftovers of the first entry and not what was read from the stored parameters.
    d.A->setCurrentIndex(0);
    d.cboC0->setEditText(QString());
    d.cboC1->setEditText(QString());
    d.cboSoloSe->setChecked(false);
    doubleClick(number);
    ASSERT_TRUE(d.isVisible());
    EXPECT_EQ(d.Button14->text(), qs("Modifica Regola"));
    EXPECT_EQ(lo().currentItem(), qs(c.origin));
    EXPECT_EQ(ld().currentItem(), qs("OUT"));
    EXPECT_EQ(d.ContentEntries(), entered);
    EXPECT_EQ(d.Linfo->text(), summary);
    // Confirmed unchanged, the same rule keeps the same text; the selected rule is untouched.
    QTest::mouseClick(d.Button14, Qt::LeftButton);
    EXPECT_EQ(d.StoredRule(), number);
    EXPECT_EQ(pm.MapRegole.at(number).Parametri, stored.Parametri);
    EXPECT_EQ(pm.MapRegole.at(copy).Tipo, kindNumber(RuleKind::CopyFields));
    // Still the copy rule and the edited rule. A confirmation that added a rule in place of
    // rewriting it would make three.
    EXPECT_EQ(pm.MapRegole.size(), 2u);

    runPhase();
    EXPECT_EQ(out(), c.out) << text().toStdString();
}

std::string contentName(const ::testing::TestParamInfo<ContentCase>& info)
{
    // GoogleTest needs unique test names made of plain letters, digits and underscores. The index
    // keeps names apart even if two texts come out alike; "text contains a value" becomes
    // "0_text_contains_a_value".
    std::string s = std::to_string(info.index) + "_";
    // The cast is needed because std::isalnum is undefined for negative values, which a plain char
    // can hold.
    for (const char* p = info.param.name; *p; ++p)
        s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return s;
}

INSTANTIATE_TEST_SUITE_P(Cases, ContentPage, ::testing::ValuesIn(kContentCases), contentName);

TEST_F(RuleDialogs, ConditionListsFollowTheExaminedField)
{
    testsupport::ScopedWindowUi windows({}, registerRuleDialogs);
    windows->real.insert(qs("TRegoleAvDlg"));
    selectFields("NOME", "OUT");
    TRegoleAvDlg& d = openNew();
    EXPECT_EQ(d.A->count(), 14);
    EXPECT_EQ(d.A->itemText(11), qs("Caratteri e numeri"));
    // The main window's origin selection moves to a date field: the list follows.
    selectFields("D", "OUT");
    EXPECT_EQ(d.A->count(), 10);
    EXPECT_EQ(d.A->itemText(9), qs(">= and <="));
    d.A->setCurrentIndex(9);
    // "Between" on a date field needs two date boxes, so their panel takes the place of the
    // ordinary comparison pages.
    EXPECT_TRUE(d.PanelDate->isVisible());
    EXPECT_FALSE(d.Notebook3->isVisible());
    // Examining the destination text field offers its own ten conditions.
    d.cboCheckDest->click();
    EXPECT_TRUE(d.ListaCampiL1->isVisible());
    pick(d.ListaCampiL1, "OUT");
    EXPECT_EQ(d.A->count(), 10);
    EXPECT_EQ(d.A->findText(qs("Non Contiene")), -1);
    // A typed "." becomes the separator the run reads numbers with.
    selectFields("N", "OUT");
    // A second click switches the destination field off again, so the list follows the origin
    // field N and position 6 means ">=" of a number.
    d.cboCheckDest->click();
    d.A->setCurrentIndex(6);
    type(d.Edit8, "3.5");
    // The expected text is built from the project's own separator, so the check holds whether that
    // is a point or a comma.
    EXPECT_EQ(d.Edit8->text(), qs("3") + pm.GetDateSettingStorage().decimalSeparator + qs("5"));
}

TEST_F(RuleDialogs, CancelStoresNothingAndConfirmNeedsTheFields)
{
    testsupport::ScopedWindowUi windows({}, registerRuleDialogs);
    windows->real.insert(qs("TRegoleAvDlg"));
    selectFields("NOME", "OUT");
    const TStateProject before = pm.GetStato();
    // The closing comparison with this state would prove nothing if the project already counted as
    // modified, so the test stops here in that case.
    ASSERT_NE(before, spModified);
    TRegoleAvDlg& d = openNew();
    d.cboC0->lineEdit()->setText(qs("x"));
    d.ColorListBox1->setColour(plat::clRed);
    QTest::mouseClick(d.Annulla, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    // Zero means that the window has stored no rule; a stored rule has a number above zero.
    EXPECT_EQ(d.StoredRule(), 0);
    EXPECT_TRUE(pm.MapRegole.empty());
    // Nothing was stored: the project is as it was opened.
    EXPECT_EQ(pm.GetStato(), before);

    // The destination selection is gone: the rule is refused and the window stays.
    openNew();
    // The selection is removed while the window is already open, so the refusal has to come from a
    // check made on confirming.
    ld().SetItemIndex(-1);
    QTest::mouseClick(d.Button14, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(pm.MapRegole.empty());
    EXPECT_EQ(windows->questions().back().text, qs("Seleziona i campi"));
    d.hide();

    // A page number shows that page only.
    ld().SetItemIndex(0);
    openNew(4);
    EXPECT_FALSE(d.PageControl4->isTabVisible(d.PageControl4->indexOf(d.TabSheet8)));
    EXPECT_EQ(d.PageControl4->currentWidget()->objectName(), qs("TabSheet4"));
    d.hide();

    // The edited rule deleted meanwhile: confirming says so and stores nothing new.
    selectFields("NOME", "OUT");
    openNew();
    // The previous opening showed a single page only, so the content page is brought to the front
    // again before confirming.
    d.PageControl4->setCurrentWidget(d.TabSheet8);
    QTest::mouseClick(d.Button14, Qt::LeftButton);
    const int number = d.StoredRule();
    ASSERT_GT(number, 0);
    pm.EditRegola(number);
    ASSERT_TRUE(d.isVisible());
    // The rule is taken out of the map behind the open window, which was opened on its number. The
    // map must still be empty after the click: a missing rule is not to be created anew.
    pm.MapRegole.erase(number);
    QTest::mouseClick(d.Button14, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(pm.MapRegole.empty());
}

// ---- The expression rule ----

struct ExpressionCase {
    const char* name;
    // Stored as the rule's parameters character for character, line break included.
    const char* text;
    bool useDestination;
    // Null where the Test line is not checked, as in the case that computes on destination fields.
    const char* test; // the Test line on the first record
    QStringList out;
};

void PrintTo(const ExpressionCase& c, std::ostream* os)
{
    *os << c.name;
}

// With N as 5, 20 and 10 and ID as 1, 2 and 3, "N * 3" gives 15, 60 and 30, and "N + ID" gives 6,
// 22 and 13, the line break counting as a space. "ID * 10" reads the destination ID, which the
// copy rule has to fill first.
const ExpressionCase kExpressionCases[] = {
    { "origin fields", "N * 3", false, "OUT=15", { qs("15"), qs("60"), qs("30") } },
    { "two lines", "N\n+ ID", false, "OUT=6", { qs("6"), qs("22"), qs("13") } },
    { "destination fields", "ID * 10", true, nullptr, { qs("10"), qs("20"), qs("30") } },
};

class ExpressionRule : public RuleDialogs, public ::testing::WithParamInterface<ExpressionCase> { };

TEST_P(ExpressionRule, StoredReopenedAndRun)
{
    const ExpressionCase& c = GetParam();
    testsupport::ScopedWindowUi windows({ qs("TExpressin_dlg") }, registerRuleDialogs);
    const int copy = copyId();
    selectFields("N", "OUT");
    QString caption, testLine;
    // The editor holds up its caller until it closes, so the user's steps are queued before the
    // call that opens it. The function runs inside that call, which keeps the captured locals
    // valid. An ASSERT in it leaves only the function, not the test.
    windows->drive([&](QWidget* w) {
        auto* d = qobject_cast<TExpressin_dlg*>(w);
        ASSERT_NE(d, nullptr);
        caption = d->Label1->text();
        d->SetText(qs(c.text));
        if (c.useDestination)
            QTest::mouseClick(d->CheckBox1, Qt::LeftButton);
        // The user picks the first record of the test grid.
        d->DBGridImport1->dataSet()->First();
        QTest::mouseClick(d->Button3, Qt::LeftButton);
        testLine = d->Memo2->toPlainText();
        QTest::mouseClick(d->Conferma, Qt::LeftButton);
    });
    // With false the editor stores the rule itself and returns an empty text even on success; only
    // with true does it return the expression to its caller.
    EXPECT_EQ(pm.ExpressionDlg(false, QString()), QString());
    // Had the editor never opened, the checks inside the queued function would have been skipped
    // without a failure.
    EXPECT_TRUE(windows->allDriven());
    EXPECT_EQ(caption, qs("Expression on Dest.OUT"));
    if (c.test) {
        EXPECT_EQ(testLine, qs(c.test));
    }
    ASSERT_EQ(pm.MapRegole.size(), 2u);
    // The map is ordered by rule number and the copy rule was added first, so the last entry is
    // the new rule.
    const int number = pm.MapRegole.rbegin()->first;
    const tRegola stored = pm.MapRegole.at(number);
    EXPECT_EQ(stored.Tipo, kindNumber(RuleKind::Expression));
    EXPECT_EQ(stored.Destinazione, qs("OUT"));
    // An expression rule has no origin field of its own; this member records which record it
    // reads, "2" for the destination and a space for the origin.
    EXPECT_EQ(stored.Origine, c.useDestination ? qs("2") : qs(" "));
    EXPECT_EQ(stored.Parametri, qs(c.text));

    // Opened again by a double click with another rule selected: the text and the box come
    // back; confirmed, the same rule is rewritten.
    select(copy);
    QString reopened;
    bool ticked = false;
    QString label;
    windows->drive([&](QWidget* w) {
        auto* d = qobject_cast<TExpressin_dlg*>(w);
        ASSERT_NE(d, nullptr);
        reopened = d->Text();
        ticked = d->CheckBox1->isChecked();
        label = d->Label2->text();
        QTest::mouseClick(d->Conferma, Qt::LeftButton);
    });
    doubleClick(number);
    EXPECT_TRUE(windows->allDriven());
    EXPECT_EQ(reopened, qs(c.text));
    EXPECT_EQ(ticked, c.useDestination);
    EXPECT_EQ(label, c.useDestination ? qs("DataSet DEST") : qs("DataSet ORG"));
    EXPECT_EQ(pm.MapRegole.size(), 2u);
    EXPECT_EQ(pm.MapRegole.at(number).Parametri, qs(c.text));
    EXPECT_EQ(pm.MapRegole.at(copy).Tipo, kindNumber(RuleKind::CopyFields));

    runPhase();
    EXPECT_EQ(out(), c.out) << text().toStdString();
}

std::string expressionName(const ::testing::TestParamInfo<ExpressionCase>& info)
{
    std::string s = std::to_string(info.index) + "_";
    for (const char* p = info.param.name; *p; ++p)
        s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExpressionRule, ::testing::ValuesIn(kExpressionCases), expressionName);

TEST_F(RuleDialogs, AWrongExpressionSaysWhyAndWhereAndCancelHandsNothingBack)
{
    testsupport::ScopedWindowUi windows({ qs("TExpressin_dlg") }, registerRuleDialogs);
    selectFields("N", "OUT");
    bool stayed = false;
    windows->drive([&](QWidget* w) {
        auto* d = qobject_cast<TExpressin_dlg*>(w);
        ASSERT_NE(d, nullptr);
        d->SetText(qs("N *\n  * 3"));
        QTest::mouseClick(d->Conferma, Qt::LeftButton);
        stayed = d->isVisible();
        d->SetText(qs("N + NESSUNO"));
        QTest::mouseClick(d->Conferma, Qt::LeftButton);
        stayed = stayed && d->isVisible();
        QTest::mouseClick(d->Annulla, Qt::LeftButton);
    });
    EXPECT_EQ(pm.ExpressionDlg(false, QString()), QString());
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(pm.MapRegole.empty());
    QStringList warnings;
    for (const auto& q : windows->questions())
        if (q.kind == plat::ScriptedUi::Kind::Warn)
            warnings << q.text;
    // An ASSERT, because the lines below index both entries.
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[0].contains(qs("riga 2, colonna 3"))) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[1].contains(qs("NESSUNO"))) << warnings[1].toStdString();
    EXPECT_TRUE(warnings[1].contains(qs("riga 1, colonna 5"))) << warnings[1].toStdString();

    // Handing an expression back to the content page: Annulla hands back nothing.
    windows->drive([](QWidget* w) {
        auto* d = qobject_cast<TExpressin_dlg*>(w);
        d->SetText(qs("org.(N) + 1"));
        QTest::mouseClick(d->Annulla, Qt::LeftButton);
    });
    // Cancelling returns an empty text, not the expression that was handed in, so the caller can
    // tell it from a confirmed one.
    EXPECT_EQ(pm.ExpressionDlg(true, qs("org.(N)")), QString());
    windows->drive([](QWidget* w) {
        auto* d = qobject_cast<TExpressin_dlg*>(w);
        d->SetText(qs("org.(N) + 1"));
        QTest::mouseClick(d->Conferma, Qt::LeftButton);
    });
    EXPECT_EQ(pm.ExpressionDlg(true, qs("org.(N)")), qs("org.(N) + 1"));
}

TEST_F(RuleDialogs, TheContentPageTakesAnExpressionFromTheEditor)
{
    // Both kinds of window are in play: the editor is driven by a queued function while the rule
    // window stays real and is clicked from the test.
    testsupport::ScopedWindowUi windows({ qs("TExpressin_dlg") }, registerRuleDialogs);
    windows->real.insert(qs("TRegoleAvDlg"));
    selectFields("N", "OUT");
    TRegoleAvDlg& d = openNew();
    QString given;
    windows->drive([&](QWidget* w) {
        auto* e = qobject_cast<TExpressin_dlg*>(w);
        given = e->Text();
        e->SetText(qs("org.(N) - 1"));
        QTest::mouseClick(e->Conferma, Qt::LeftButton);
    });
    d.cboC1->lineEdit()->setText(qs("org.(N)"));
    QTest::mouseClick(d.SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(given, qs("org.(N)"));
    EXPECT_EQ(d.cboC1->currentText(), qs("org.(N) - 1"));
    // Only the box beside the else value is ticked, since the editor was opened for that one. The
    // tick is what has the text evaluated and not written as it stands.
    EXPECT_TRUE(d.cboFormula1->isChecked());
    EXPECT_FALSE(d.cboFormula->isChecked());
}

// ---- The preview of an extraction rule ----

TEST(RulePreview, MarksTheFirstOccurrenceAndNothingWhenTheResultIsMissing)
{
    using previewformat::Cut;
    // The cut is made at the first match only: "ab12cd12" gives "ab", "12" and a rest that still
    // holds the second "12". Without a match the whole sample stays in the first part and the
    // other two are empty.
    EXPECT_EQ(
        previewformat::cut(qs("ab12cd12"), qs("12")), (Cut { qs("ab"), qs("12"), qs("cd12") }));
    EXPECT_EQ(previewformat::cut(qs("abcdef"), qs("xy")), (Cut { qs("abcdef"), {}, {} }));
    EXPECT_EQ(previewformat::rulerMarks(40, 8), 0);
    EXPECT_EQ(previewformat::rulerMarks(140, 10), 2);

    // Draws the widget into an image, so it need not be shown, and counts the clearly red pixels.
    // The limits leave some room for shades, as smoothed text edges are not pure red.
    auto redPixels = [](TPreviewFormatText& p) {
        const QImage img = p.grab().toImage();
        int red = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                red += c.red() > 180 && c.green() < 80 && c.blue() < 80;
            }
        return red;
    };
    TPreviewFormatText p;
    // A fixed size keeps the later pixel counts comparable.
    p.resize(300, 80);
    p.SetVal(qs("Via Roma 12"));
    EXPECT_GT(p.width(), 40);
    EXPECT_EQ(redPixels(p), 0); // no result: only the background
    p.Result = qs("12");
    // Here "12" is red twice, inside the sample and as the result below. This count is the
    // yardstick for the result that does not occur in the sample, where the first of the two is
    // absent.
    const int marked = redPixels(p);
    EXPECT_GT(marked, 0);
    // A result the sample does not hold: only "Result:" and the result are red.
    p.Result = qs("99");
    EXPECT_GT(redPixels(p), 0);
    EXPECT_LT(redPixels(p), marked);
}

} // namespace ruledialogstest
