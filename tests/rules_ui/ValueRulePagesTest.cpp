// The value rules' pages of the advanced rule window and the fixed-value window, driven as a
// user drives them on a project whose origin and destination are database tables: each case
// enters a rule on a page's controls, confirms it, reads the stored parameters, scrambles the
// page, opens the rule again by a double click and reads the controls back, then runs the
// phase through the record loop and reads the destination column back.

#include "common/RuleWindowProject.h"

#include "common/WindowUi.h"
#include "endpoints/core/DataSourceLink.h"
#include "platform/db/DataSet.h"
#include "platform/widgets/ColourBox.h"
#include "platform/widgets/RadioGroup.h"
#include "project/core/RuleListModel.h"
#include "project/core/ValueRuleParams.h"
#include "rules/core/TRegoleAvDlgCore.h"
#include "rules/ui/RegolaAutoIncPage.h"
#include "rules/ui/RegolaConvertiPage.h"
#include "rules/ui/RegolaFissoPage.h"
#include "rules/ui/RegolaSeriePage.h"
#include "rules/ui/RegolaSottoStringaPage.h"
#include "rules/ui/RegolaTestoMistoPage.h"
#include "rules/ui/RuleDialogs.h"
#include "rules/ui/TLabelImport.h"
#include "rules/ui/TPreviewFormatText.h"
#include "rules/ui/TRegoleAvDlg.h"
#include "rules/ui/TSetValFisso_DLG.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TListBoxRegole.h"
#include "widgets/ui/FieldListView.h"
#include "widgets/ui/ImportLists.h"
#include "widgets/ui/RuleListView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <ostream>

using namespace runtest;

namespace valuerulepagestest {

using namespace rulewindows;

// The expected token lists may spell this mark as the readable "<1>": shown() leaves that text
// alone and turns a real mark into the same text, so both forms compare equal.
const QString E1 = QString(QChar(0x0001));
// Has to stay above kPageCases. The marker case joins its token with E3 while that table is
// initialised, and objects at namespace scope in one source file are initialised in the order of
// their definitions.
const QString E3 = QString(QChar(0x0003));

// The tokens of a parameter text, the marks made readable: "<1>" the empty mark, "<3>" the
// joiner of alternatives.
std::string tokensOf(const QString& params)
{
    // Empty pieces are dropped, so a separator at the end adds no token. A parameter written as
    // nothing instead of the empty mark would shorten the list and fail the comparison: "0", mark,
    // "5" must read "0|<1>|5".
    QString s = params.split(QChar(0x0004), Qt::SkipEmptyParts).join(QLatin1Char('|'));
    s.replace(E1, qs("<1>")).replace(E3, qs("<3>"));
    return s.toStdString();
}

// The expected side of each token comparison. It joins with the same bar as tokensOf() but splits
// nothing, so the table can list its tokens one by one.
std::string shown(const QStringList& tokens)
{
    QString s = tokens.join(QLatin1Char('|'));
    s.replace(E1, qs("<1>")).replace(E3, qs("<3>"));
    return s.toStdString();
}

// Picks by the exact text, and the first match if a text occurs twice. A missing item fails here
// with its name, but the assertion leaves only this helper and the calling case carries on.
void pickItem(QListWidget* list, const char* text)
{
    const QList<QListWidgetItem*> found = list->findItems(qs(text), Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << text;
    list->clearSelection();
    found.first()->setSelected(true);
}

// The page is looked up by its type among the window's children, at any depth. The reference
// belongs to the window and is valid only as long as the window is.
template <class P> P& page(TRegoleAvDlg& d)
{
    P* p = d.findChild<P*>();
    EXPECT_NE(p, nullptr);
    return *p;
}

// The origin table (ID, NOME, ALT, S, N, D) with three rows; the destination (ID, OUT, TXT,
// DT, NUM) empty; the rule list and the main window's field lists.
class ValueRulePages : public RuleWindowProject {
protected:
    // The window outlives its confirmation, which only hides it, so it is deleted here. This body
    // runs before the members and the base class are destroyed, while the tables and the project
    // still exist.
    ~ValueRulePages() override { delete TRegoleAvDlg::Existing(&pm); }

    // Must come before anything that uses the lists or the window. The tables are created and
    // filled first, then the project is opened on the same database. The SQLite tests pass no
    // server settings.
    void open(const DbKind& k, const std::optional<testsupport::ServerSettings>& s)
    {
        orgTable = std::make_unique<ScratchTable>(qs(k.driver), db, s,
            qs("ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), ALT VARCHAR(40), "
               "S VARCHAR(40), N INTEGER, D DATE"));
        destTable = std::make_unique<ScratchTable>(qs(k.driver), db, s,
            qs("ID INTEGER NOT NULL PRIMARY KEY, OUT VARCHAR(40), TXT VARCHAR(40), DT DATE, "
               "NUM INTEGER"));
        // The rows are chosen to separate the rules. NOME has two series of digits (12 and 7),
        // then one of five digits, then NULL. ALT has a part in round brackets, one opened by "["
        // and closed by ")", and no marker at all. N is 5, 20, 10.
        orgTable->exec(qs("INSERT INTO ") + orgTable->quoted()
            + qs(" VALUES (1, 'Via Roma 12 int 7', 'Impianto (200x140) Biff.', '1;2;3', 5, "
                 "'2024-06-01'), (2, 'abc12345def', 'q[77)', '4;5', 20, '2023-01-01'), "
                 "(3, NULL, 'k', NULL, 10, '2024-12-31')"));
        openProject(k.caption, db, s);
    }

    // A field of a list, whatever the case its database gives the names in.
    static int indexOf(const TListBoxField& l, const char* name)
    {
        const QStringList items = l.items();
        for (int i = 0; i < items.size(); ++i)
            if (items[i].compare(qs(name), Qt::CaseInsensitive) == 0)
                return i;
        // selectFields() turns this into a failure that names the missing field.
        return -1;
    }
    // Stands for the user's clicks in the main window. An open rule window follows it: the
    // fixed-value options test changes the destination this way while its page is showing.
    void selectFields(const char* origin, const char* destination)
    {
        const int o = indexOf(lo(), origin);
        ASSERT_GE(o, 0) << origin;
        // The origin list can hold a selection besides its current item. Without the clearing, a
        // field chosen by an earlier call would stay selected along with the new one.
        lo().ClearSelection();
        lo().SetSelected(o, true);
        lo().SetItemIndex(o);
        const int d = indexOf(ld(), destination);
        ASSERT_GE(d, 0) << destination;
        ld().SetItemIndex(d);
    }
    // The call returns with the window still open, so the tests go on working its controls. With
    // the default of -1 the callers set the page themselves; 2 is expected to open on the
    // fixed-value page.
    TRegoleAvDlg& openNew(int page = -1)
    {
        EXPECT_EQ(pm.AddRegolaAvanz(page, QPoint(0, 0)), 1);
        TRegoleAvDlg* dlg = TRegoleAvDlg::Existing(&pm);
        EXPECT_NE(dlg, nullptr);
        return *dlg;
    }
    QStringList column(const char* name)
    {
        // Everything is compared as text, so numbers and dates need the cast. NULL becomes
        // "<null>" to keep it apart from an empty string: the empty fixed value must read "", not
        // "<null>".
        const QByteArray expr = QByteArray("COALESCE(CAST(") + name + " AS TEXT), '<null>')";
        return destTable->column(expr.constData(), "ID");
    }
    // Adds a field copy straight to the project, without a window, and returns the new rule's
    // number, by which MapRegole is read later.
    int copy(const char* origin, const char* destination)
    {
        return pm.AddRegolaAvanzata(kindNumber(RuleKind::CopyFields), qs(origin), qs(destination),
            QString(), plat::clBlack, 0);
    }

    QString db = path("values.sqlite");
};

// ---- Each page: entered, stored, reopened, run ----

// What a case needs of its page: the page itself, its entries as the codec writes them
// (what the page would store again) with the texts that matter beside, and a scramble that
// sets every control to something else, so that reopening must put each one back.
struct PageKit {
    // Also the identity the reopened window is checked against: its current tab must be this same
    // widget.
    std::function<QWidget*(TRegoleAvDlg&)> widget;
    // Taken once before confirming and once after reopening; the two strings must be equal. It
    // therefore has to leave out whatever the rule doesn't store, since scramble has changed that
    // for good.
    std::function<std::string(TRegoleAvDlg&)> entries;
    std::function<void(TRegoleAvDlg&)> scramble;
};

const PageKit kMixed {
    [](TRegoleAvDlg& d) -> QWidget* { return &page<RegolaTestoMistoPage>(d); },
    [](TRegoleAvDlg& d) {
        auto& p = page<RegolaTestoMistoPage>(d);
        // The tokens alone are not enough here: a cleared length box is stored as 0, and only the
        // box's own text shows that it comes back empty.
        const ruleparams::MixedTextParams e = p.Entries();
        // The box the layout stores: the separator, or the length.
        return tokensOf(e.encode())
            + (e.seriesLayout() ? " sep '" + p.Edit13->text().toStdString() + "'"
                                : " len '" + p.ENum->text().toStdString() + "'");
    },
    [](TRegoleAvDlg& d) {
        auto& p = page<RegolaTestoMistoPage>(d);
        p.cboRegolaMisto->setCurrentIndex(3);
        for (QLineEdit* e : { p.EPulisci, p.Edit9, p.EDecimale, p.EIngora, p.EditContiene,
                 p.EditNonContiene, p.Edit13 })
            e->setText(qs("zz"));
        p.ENum->setText(qs("9"));
        p.SpinEdit1->setValue(7);
        p.cboFine->setChecked(true);
        p.UsaDest1->setChecked(false);
    },
};

// The page serves two kinds of rule, one on each tab of PageControl2: the counter on tab 0 and the
// step on tab 1. The variable's name is added by hand because it is stored as the rule's origin
// and not among the parameters.
const PageKit kAutoInc {
    [](TRegoleAvDlg& d) -> QWidget* { return &page<RegolaAutoIncPage>(d); },
    [](TRegoleAvDlg& d) {
        auto& p = page<RegolaAutoIncPage>(d);
        if (p.PageControl2->currentIndex() == 1)
            return "step '" + p.EIncr->text().toStdString() + "'";
        return tokensOf(p.AutoIncEntries().encode()) + " var '" + p.EVar->text().toStdString()
            + "'";
    },
    [](TRegoleAvDlg& d) {
        auto& p = page<RegolaAutoIncPage>(d);
        // Leaves the other tab in front, so reopening must also choose the tab from the rule's
        // kind. If it didn't, entries would return the other form of string and the comparison
        // would fail.
        p.PageControl2->setCurrentIndex(p.PageControl2->currentIndex() == 0 ? 1 : 0);
        p.EAutoInc->setText(qs("42"));
        p.cboAutoInc->setChecked(!p.cboAutoInc->isChecked());
        p.cboInsVuoto->setChecked(!p.cboInsVuoto->isChecked());
        p.EVar->setText(qs("OTHER"));
        p.EIncr->setText(qs("3"));
    },
};

const PageKit kFixed {
    [](TRegoleAvDlg& d) -> QWidget* { return &page<RegolaFissoPage>(d); },
    [](TRegoleAvDlg& d) {
        auto& p = page<RegolaFissoPage>(d);
        // The box's text beside the tokens shows that an empty value, stored as the empty mark,
        // comes back as an empty box.
        return tokensOf(p.Entries().encode()) + " value '" + p.EValFisso->text().toStdString()
            + "'";
    },
    [](TRegoleAvDlg& d) {
        auto& p = page<RegolaFissoPage>(d);
        p.EValFisso->setText(qs("zz"));
        p.CheckBox4->setChecked(!p.CheckBox4->isChecked());
        p.RadioGroup1->setItemIndex(3);
    },
};

// Item 1 is the one neither conversion case picks, so the scramble differs from both.
const PageKit kConvert {
    [](TRegoleAvDlg& d) -> QWidget* { return &page<RegolaConvertiPage>(d); },
    [](TRegoleAvDlg& d) { return tokensOf(page<RegolaConvertiPage>(d).Entries().encode()); },
    [](TRegoleAvDlg& d) { page<RegolaConvertiPage>(d).RadioConverti->setItemIndex(1); },
};

const PageKit kSubstring {
    [](TRegoleAvDlg& d) -> QWidget* { return &page<RegolaSottoStringaPage>(d); },
    [](TRegoleAvDlg& d) {
        auto& p = page<RegolaSottoStringaPage>(d);
        return tokensOf(p.Entries().encode());
    },
    [](TRegoleAvDlg& d) {
        auto& p = page<RegolaSottoStringaPage>(d);
        // All seven pairs are filled, also those a case left empty, so reopening has to clear the
        // unused boxes as well as fill the used ones.
        for (int i = 0; i < 7; ++i) {
            p.EI[i]->setText(qs("zz"));
            p.EF[i]->setText(qs("yy"));
        }
        p.CheckBox2->setChecked(!p.CheckBox2->isChecked());
        p.rd1->setItemIndex(2);
        p.RdReg->setItemIndex(2);
        p.RadAction->setItemIndex(3);
        p.CheckBox7->setChecked(!p.CheckBox7->isChecked());
    },
};

const PageKit kSeries {
    [](TRegoleAvDlg& d) -> QWidget* { return &page<RegolaSeriePage>(d); },
    [](TRegoleAvDlg& d) {
        auto& p = page<RegolaSeriePage>(d);
        // The count box counts only for a rule by position. For the others the tokens end before
        // the position and the count, so the scrambled "8" would stay in the box and the strings
        // would differ for no reason.
        const ruleparams::SeriesParams e = p.Entries();
        return tokensOf(e.encode())
            + (e.byPosition ? " count '" + p.Edit12->text().toStdString() + "'" : std::string());
    },
    [](TRegoleAvDlg& d) {
        auto& p = page<RegolaSeriePage>(d);
        p.Edit10->setText(qs("9"));
        // Flipping the present state, instead of setting a fixed one, makes each box differ from
        // what the case entered, whichever that was.
        p.CheckBox5->setChecked(!p.CheckBox5->isChecked());
        p.CheckBox6->setChecked(!p.CheckBox6->isChecked());
        p.UsaDest->setChecked(!p.UsaDest->isChecked());
        p.cboDaPosAPos->setChecked(!p.cboDaPosAPos->isChecked());
        p.Edit11->setText(qs("8"));
        p.Edit12->setText(qs("8"));
    },
};

struct PageCase {
    const char* name;
    const PageKit* kit;
    const char* origin; // the fields selected in the main window
    const char* destination;
    // Added after the copy of ID and before the case's own rule, so a rule that reads or
    // overwrites a destination field finds it already filled.
    std::vector<std::pair<const char*, const char*>> copies; // field copies run first
    std::function<void(TRegoleAvDlg&)> enter;
    int kind;
    // A single blank when the rule takes no origin field, as for a fixed value; for a counter kept
    // in a variable, the variable's name. Letters are in upper case because the test converts the
    // stored name before comparing.
    const char* storedOrigin;
    // What Parametri must hold, in order. The marks may be real characters or their readable form.
    QStringList tokens;
    const char* column; // the destination column read back after the run
    // A function and not a list, so that dates depending on the current year are worked out when
    // the test compares them, not when the table is built.
    std::function<QStringList()> out;
};

// GoogleTest finds this through the namespace of the type and names the failing case with it;
// otherwise it would print the raw bytes of the struct.
void PrintTo(const PageCase& c, std::ostream* os)
{
    *os << c.name;
}

QStringList rows(std::initializer_list<const char*> items)
{
    return list(items);
}

QString firstOfYear()
{
    // In ISO form because that is how column() reads a date back, for example 2024-03-15.
    return QDate(QDate::currentDate().year(), 1, 1).toString(Qt::ISODate);
}

// The order matters: the server suite picks the negative step and the first day of the year by
// their positions, 6 and 9. A case inserted before them shifts both, so add new ones at the end or
// adjust those numbers.
const PageCase kPageCases[] = {
    { "mixed text, the first digits with every default", &kMixed, "NOME", "OUT", {},
        [](TRegoleAvDlg&) {}, kindNumber(RuleKind::MixedText), "NOME",
        list({ "0", "<1>", "5", "0", "<1>", "0", "~", "1", "<1>", "0", "<1>", "<1>", "<1>", "0" }),
        "OUT",
        [] {
            // "Via Roma 12 int 7" gives its first series, 12, and "abc12345def" gives 12345. The
            // NULL origin leaves the field NULL.
            return rows({ "12", "12345", "<null>" });
        } },
    { "mixed text, the second series of digits, an empty length stored as 0", &kMixed, "NOME",
        "OUT", {},
        [](TRegoleAvDlg& d) {
            auto& p = page<RegolaTestoMistoPage>(d);
            // The position in the combo box is the method's number, stored as the first token.
            p.cboRegolaMisto->setCurrentIndex(10);
            p.SpinEdit1->setValue(2);
            // The length is the third token: 5 when the box is left alone, as in the case above,
            // and 0 once it is cleared.
            p.ENum->clear();
        },
        kindNumber(RuleKind::MixedText), "NOME",
        list({ "10", "<1>", "0", "0", "<1>", "0", "~", "2", "<1>", "0", "<1>", "<1>", "<1>", "0" }),
        "OUT",
        [] {
            // The second series of the first row is 7. The second row has only one series, so
            // nothing is written there.
            return rows({ "7", "<null>", "<null>" });
        } },
    { "mixed text, the sum of items separated by ;", &kMixed, "S", "OUT", {},
        [](TRegoleAvDlg& d) {
            auto& p = page<RegolaTestoMistoPage>(d);
            p.cboRegolaMisto->setCurrentIndex(16);
            type(p.Edit13, ";");
        },
        kindNumber(RuleKind::MixedText), "S", list({ "16", ";", "0", "~" }), "OUT",
        [] {
            // 1+2+3 is 6 and 4+5 is 9. Here a NULL origin gives 0, where the digit methods leave
            // the field NULL.
            return rows({ "6", "9", "0" });
        } },
    { "mixed text, counting a destination field's items, the separator left empty", &kMixed, "NOME",
        "OUT", { { "S", "TXT" } },
        [](TRegoleAvDlg& d) {
            auto& p = page<RegolaTestoMistoPage>(d);
            p.cboRegolaMisto->setCurrentIndex(15);
            p.Edit13->clear();
            // Before the pick, because this click brings up the list of destination fields.
            // click() also emits clicked, as a user's press does, which setChecked() would not.
            p.UsaDest1->click();
            pickItem(p.ListBox2, "TXT");
        },
        kindNumber(RuleKind::MixedText), "NOME", list({ "15", "<1>", "1", "TXT" }), "OUT",
        [] {
            // TXT holds the copy of S. Without a separator "1;2;3" and "4;5" each count as one
            // item, and NULL counts as none. NOME stays the stored origin although the text comes
            // from TXT.
            return rows({ "1", "1", "0" });
        } },
    { "counter from 100 kept in a variable", &kAutoInc, "NOME", "OUT", {},
        [](TRegoleAvDlg& d) {
            auto& p = page<RegolaAutoIncPage>(d);
            p.PageControl2->setCurrentIndex(0);
            type(p.EAutoInc, "100");
            type(p.EVar, "CONT");
        },
        kindNumber(RuleKind::AutoIncrement), "CONT", list({ "100", "0", "0" }), "OUT",
        [] {
            // Each record takes a number, also the third, whose NOME is NULL.
            return rows({ "100", "101", "102" });
        } },
    { "counter continuing from the last number, only into empty fields", &kAutoInc, "NOME", "NUM",
        {},
        [](TRegoleAvDlg& d) {
            auto& p = page<RegolaAutoIncPage>(d);
            p.PageControl2->setCurrentIndex(0);
            type(p.EAutoInc, "100");
            // Replaces the start just typed: the stored first token is 1, not 100. The destination
            // table is empty, so the run numbers from 1.
            p.cboAutoInc->click();
            p.cboInsVuoto->click();
        },
        kindNumber(RuleKind::AutoIncrement), " ", list({ "1", "1", "1" }), "NUM",
        [] {
            return rows({ "1", "2", "3" });
        } },
    { "a negative step typed", &kAutoInc, "N", "NUM", {},
        [](TRegoleAvDlg& d) {
            auto& p = page<RegolaAutoIncPage>(d);
            p.PageControl2->setCurrentIndex(1);
            type(p.EIncr, "-5");
        },
        kindNumber(RuleKind::Increment), "N", list({ "-5" }), "NUM",
        [] {
            // The step is added to the origin's number: 5-5, 20-5 and 10-5.
            return rows({ "0", "15", "5" });
        } },
    { "a fixed text only into empty fields", &kFixed, "NOME", "OUT", {},
        [](TRegoleAvDlg& d) {
            auto& p = page<RegolaFissoPage>(d);
            type(p.EValFisso, "abc");
            p.CheckBox4->click();
        },
        kindNumber(RuleKind::FixedValue), " ", list({ "abc", "1", "0" }), "OUT",
        [] {
            return rows({ "abc", "abc", "abc" });
        } },
    { "an empty fixed value stays empty", &kFixed, "NOME", "OUT", { { "NOME", "OUT" } },
        [](TRegoleAvDlg& d) { page<RegolaFissoPage>(d).EValFisso->clear(); },
        kindNumber(RuleKind::FixedValue), " ", list({ "<1>", "0", "0" }), "OUT",
        [] {
            // The copy of NOME has already put text in OUT, so this shows that the empty value
            // overwrites it, and with an empty string instead of NULL.
            return rows({ "", "", "" });
        } },
    { "the first day of the year into a date field", &kFixed, "NOME", "DT", {},
        [](TRegoleAvDlg& d) {
            auto& p = page<RegolaFissoPage>(d);
            EXPECT_TRUE(p.RadioGroup1->isVisible());
            // The choice is stored in the third token, counted from 0, so this item gives 2. The
            // value itself keeps its 0.
            p.RadioGroup1->item(2)->click();
        },
        kindNumber(RuleKind::FixedValue), " ", list({ "0", "0", "2" }), "DT",
        [] {
            return QStringList { firstOfYear(), firstOfYear(), firstOfYear() };
        } },
    { "capitalised words", &kConvert, "NOME", "OUT", { { "NOME", "OUT" } },
        [](TRegoleAvDlg& d) { page<RegolaConvertiPage>(d).RadioConverti->item(2)->click(); },
        kindNumber(RuleKind::Conversion), "NOME", list({ "2" }), "OUT",
        [] {
            // A word starts after a blank, not after a digit: "int" becomes "Int", while "def"
            // behind 12345 stays in lower case.
            return rows({ "Via Roma 12 Int 7", "Abc12345def", "<null>" });
        } },
    { "upper case", &kConvert, "NOME", "OUT", { { "NOME", "OUT" } },
        [](TRegoleAvDlg& d) { page<RegolaConvertiPage>(d).RadioConverti->item(0)->click(); },
        kindNumber(RuleKind::Conversion), "NOME", list({ "1" }), "OUT",
        [] {
            // Item and stored number are not the same thing on this page: item 0 stores 1, while
            // item 2 of the case above stores 2.
            return rows({ "VIA ROMA 12 INT 7", "ABC12345DEF", "<null>" });
        } },
    { "between markers, an alternative after an empty box kept", &kSubstring, "ALT", "OUT", {},
        [](TRegoleAvDlg& d) {
            auto& p = page<RegolaSottoStringaPage>(d);
            type(p.EI[0], "(");
            // Box 1 is skipped on purpose. The stored starts are "(" and "[", each followed by the
            // joiner, with no empty alternative between them; the single end marker is stored
            // without a joiner.
            type(p.EI[2], "[");
            type(p.EF[0], ")");
        },
        kindNumber(RuleKind::Substring), "ALT",
        { qs("(") + E3 + qs("[") + E3, qs(")"), qs("0"), qs("0"), qs("0"), qs("0"), qs("0") },
        "OUT",
        [] {
            // The first row matches "(" and the second matches the alternative "[", both up to
            // ")". The third has no marker and leaves the field NULL.
            return rows({ "200x140", "77", "<null>" });
        } },
    { "from a marker to the end of the line, the whole text when missing, trimmed", &kSubstring,
        "ALT", "OUT", {},
        [](TRegoleAvDlg& d) {
            auto& p = page<RegolaSottoStringaPage>(d);
            type(p.EI[0], "x");
            type(p.EF[0], "x0");
            p.rd1->item(1)->click();
            p.CheckBox7->click();
        },
        kindNumber(RuleKind::Substring), "ALT", list({ "x", "x0", "0", "1", "0", "0", "1" }), "OUT",
        [] {
            // In the first row "x0" is not found after the "x" of "200x140", so the text runs to
            // its end. The other two rows have no "x" and are kept whole through the choice in
            // rd1.
            return rows({ "140) Biff.", "q[77)", "k" });
        } },
    { "the part before a series of five digits", &kSeries, "NOME", "OUT", {},
        [](TRegoleAvDlg& d) { page<RegolaSeriePage>(d).CheckBox5->click(); },
        kindNumber(RuleKind::Series), "NOME", list({ "5", "1", "0", "0", " ", "0" }), "OUT",
        [] {
            // "Via Roma 12 int 7" has no series of five digits, so all of it is kept;
            // "abc12345def" is cut before 12345.
            return rows({ "Via Roma 12 int 7", "abc", "<null>" });
        } },
    { "from position 2 to the end", &kSeries, "NOME", "OUT", {},
        [](TRegoleAvDlg& d) {
            auto& p = page<RegolaSeriePage>(d);
            p.cboDaPosAPos->click();
            type(p.Edit11, "2");
            p.Edit12->clear();
        },
        kindNumber(RuleKind::Series), "NOME", list({ "5", "0", "0", "0", " ", "1", "2", " " }),
        "OUT",
        [] {
            // Positions count from 1, so starting at 2 drops one character. The cleared count is
            // stored as a blank and the text runs to its end.
            return rows({ "ia Roma 12 int 7", "bc12345def", "<null>" });
        } },
    { "a destination field's text up to its series", &kSeries, "NOME", "OUT", { { "NOME", "TXT" } },
        [](TRegoleAvDlg& d) {
            auto& p = page<RegolaSeriePage>(d);
            p.CheckBox5->click();
            p.CheckBox6->click();
            p.UsaDest->click();
            pickItem(p.ListBox1, "TXT");
        },
        kindNumber(RuleKind::Series), "NOME", list({ "5", "1", "1", "1", "TXT", "0" }), "OUT",
        [] {
            // CheckBox6 keeps the series in the result: "abc12345", where the first series case
            // gives "abc".
            return rows({ "Via Roma 12 int 7", "abc12345", "<null>" });
        } },
};

class PageRoundTrip : public ValueRulePages,
                      public ::testing::WithParamInterface<std::tuple<DbKind, PageCase>> { };

TEST_P(PageRoundTrip, StoredReopenedAndRun)
{
    const auto& [k, c] = GetParam();
    const auto settings = k.server ? testsupport::serverSettings(qs(k.server)) : std::nullopt;
    // Comes before open(), so that a server without settings ends the test before any table is
    // made.
    if (k.server && !settings)
        SKIP_OR_FAIL_WITHOUT(settings, k.server);
    open(k, settings);
    testsupport::ScopedWindowUi windows({}, registerRuleDialogs);
    windows->real.insert(qs("TRegoleAvDlg"));
    // Fills the key, which the destination table requires, in each record. It is also the other
    // rule selected later, to show that confirming the reopened rule leaves it alone.
    const int first = copy("ID", "ID");
    for (const auto& [from, to] : c.copies)
        copy(from, to);
    selectFields(c.origin, c.destination);
    TRegoleAvDlg& d = openNew();
    QWidget* w = c.kit->widget(d);
    d.PageControl4->setCurrentWidget(w);
    c.enter(d);
    // Entries and summary are read before the confirmation, while the page still shows what the
    // user entered.
    const std::string entered = c.kit->entries(d);
    const QString summary = d.Linfo->text();
    QTest::mouseClick(d.Button14, Qt::LeftButton);
    // Confirming hides the window without destroying it, so d and w stay valid and the double
    // click below shows the same window again.
    ASSERT_FALSE(d.isVisible());
    const int number = d.StoredRule();
    ASSERT_GT(number, 0);
    // A copy, not a reference: the second confirmation may write to this entry, and its parameters
    // are compared with these afterwards.
    const tRegola stored = pm.MapRegole.at(number);
    EXPECT_EQ(stored.Tipo, c.kind);
    EXPECT_EQ(stored.Origine.toUpper(), qs(c.storedOrigin));
    EXPECT_EQ(stored.Destinazione.toUpper(), qs(c.destination));
    EXPECT_EQ(tokensOf(stored.Parametri), shown(c.tokens));
    // The summary shown while entering must be the one worked out from the stored rule, so the
    // page and the codec agree.
    EXPECT_EQ(summary, regoleav::summary(stored, pm));

    // Other fields, another rule selected and the page scrambled: the double click opens
    // the rule on its page with what was entered.
    selectFields("ID", "ID");
    select(first);
    // Only after another rule is selected and the other fields are chosen, so that nothing left
    // over from the first entry can pass for a restored value.
    c.kit->scramble(d);
    doubleClick(number);
    ASSERT_TRUE(d.isVisible());
    EXPECT_EQ(d.Button14->text(), qs("Modifica Regola"));
    EXPECT_EQ(d.PageControl4->currentWidget(), w);
    EXPECT_EQ(ld().currentItem().toUpper(), qs(c.destination));
    EXPECT_EQ(c.kit->entries(d), entered);
    EXPECT_EQ(d.Linfo->text(), summary);
    // Confirming without a change must write back to the same rule: same number, same parameters,
    // and rule first, selected before the double click, still a field copy.
    QTest::mouseClick(d.Button14, Qt::LeftButton);
    EXPECT_EQ(d.StoredRule(), number);
    EXPECT_EQ(pm.MapRegole.at(number).Parametri, stored.Parametri);
    EXPECT_EQ(pm.MapRegole.at(first).Tipo, kindNumber(RuleKind::CopyFields));

    runPhase();
    EXPECT_EQ(column(c.column), c.out()) << text().toStdString();
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<DbKind, PageCase>>& info)
{
    std::string s
        = std::string(std::get<0>(info.param).name) + "_" + std::to_string(info.index) + "_";
    // Test names may hold only letters, digits and underscores. Different case names could become
    // equal this way, so the index in front keeps them unique. The cast is needed because isalnum
    // is undefined for negative values.
    for (const char* p = std::get<1>(info.param).name; *p; ++p)
        s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return s;
}

// Runs each case of the table on SQLite, which needs no server settings.
INSTANTIATE_TEST_SUITE_P(Pages, PageRoundTrip,
    ::testing::Combine(::testing::Values(kSqlite), ::testing::ValuesIn(kPageCases)), caseName);

// On a server: the negative step and the first day of the year.
INSTANTIATE_TEST_SUITE_P(Server, PageRoundTrip,
    ::testing::Combine(
        ::testing::Values(kPostgres), ::testing::Values(kPageCases[6], kPageCases[9])),
    caseName);

// ---- The options each page shows ----

TEST_F(ValueRulePages, TheMixedTextOptionsFollowTheMethodAndThePreviewShowsTheResult)
{
    open(kSqlite, std::nullopt);
    testsupport::ScopedWindowUi windows({}, registerRuleDialogs);
    windows->real.insert(qs("TRegoleAvDlg"));
    selectFields("NOME", "OUT");
    // The sample is the origin's current record: the first.
    lo().dataSet()->First();
    TRegoleAvDlg& d = openNew();
    auto& p = page<RegolaTestoMistoPage>(d);
    // isVisible() is true only if the widget's parents are shown too, so without this page in
    // front the checks below would fail for controls that are not hidden themselves.
    d.PageControl4->setCurrentWidget(&p);
    // Method 0 needs neither a length, nor the number of a series, nor a separator, so their
    // controls must be hidden.
    p.cboRegolaMisto->setCurrentIndex(0);
    EXPECT_FALSE(p.ENum->isVisible());
    EXPECT_FALSE(p.SpinEdit1->isVisible());
    EXPECT_FALSE(p.Panel3->isVisible());
    // The first record's text and what the rule takes out of it.
    EXPECT_EQ(p.PreviewFormatText2->Caption(), qs("Via Roma 12 int 7"));
    EXPECT_EQ(p.PreviewFormatText2->Result, qs("12"));
    p.cboRegolaMisto->setCurrentIndex(7);
    EXPECT_TRUE(p.SpinEdit1->isVisible());
    EXPECT_TRUE(p.cboPrimaSerie->isVisible());
    EXPECT_TRUE(p.ENum->isVisible());
    EXPECT_TRUE(p.EditContiene->isVisible());
    EXPECT_TRUE(p.EIngora->isVisible());
    // The first-series box makes sense only for series 1: it goes at 2 and must come back at 1.
    p.SpinEdit1->setValue(2);
    EXPECT_FALSE(p.cboPrimaSerie->isVisible());
    p.SpinEdit1->setValue(1);
    EXPECT_TRUE(p.cboPrimaSerie->isVisible());
    // The method that counts items: the separator's panel takes the place of the length.
    p.cboRegolaMisto->setCurrentIndex(15);
    EXPECT_TRUE(p.Panel3->isVisible());
    EXPECT_FALSE(p.ENum->isVisible());
    // A destination field as the source: the list of the destination fields.
    p.UsaDest1->click();
    EXPECT_TRUE(p.ListBox2->isVisible());
    EXPECT_EQ(p.ListBox2->count(), ld().items().size());
}

TEST_F(ValueRulePages, TheFixedValueOptionsShowForADateFieldOnly)
{
    open(kSqlite, std::nullopt);
    testsupport::ScopedWindowUi windows({}, registerRuleDialogs);
    windows->real.insert(qs("TRegoleAvDlg"));
    selectFields("NOME", "OUT");
    TRegoleAvDlg& d = openNew(2);
    auto& p = page<RegolaFissoPage>(d);
    EXPECT_EQ(d.PageControl4->currentWidget(), &p);
    EXPECT_FALSE(p.RadioGroup1->isVisible());
    // The main window's destination selection moves to the date field.
    selectFields("NOME", "DT");
    // The page follows the main window's selection while it is open, with no need to reopen it,
    // and in both directions: a number field hides the choices again.
    EXPECT_TRUE(p.RadioGroup1->isVisible());
    selectFields("NOME", "NUM");
    EXPECT_FALSE(p.RadioGroup1->isVisible());
}

TEST_F(ValueRulePages, TheCounterTakesAProjectVariableAsItsStart)
{
    open(kSqlite, std::nullopt);
    testsupport::ScopedWindowUi windows({}, registerRuleDialogs);
    windows->real.insert(qs("TRegoleAvDlg"));
    selectFields("NOME", "OUT");
    TRegoleAvDlg& d = openNew(1);
    auto& p = page<RegolaAutoIncPage>(d);
    p.PageControl2->setCurrentIndex(0);
    // Digits only, until a variable is chosen.
    type(p.EAutoInc, "1a2");
    EXPECT_EQ(p.EAutoInc->text(), qs("12"));
    plat::Ui::DialogResult chosen;
    chosen.accepted = true;
    // The answer of the variables window: the project's variables with their values, and the
    // chosen one wrapped in # signs. Both this and the file name must be ready before the click,
    // which asks for them.
    chosen.outputs
        = { { qs("Variables"), QStringList { qs("INIZIO=500") } }, { qs("Key"), qs("#INIZIO#") } };
    windows->answerDialog(qs("TVarPrg"), chosen);
    // A project never saved is saved first, to keep its variables.
    windows->answerFile(path("progetto.prj"));
    QTest::mouseClick(p.Button1, Qt::LeftButton);
    EXPECT_EQ(p.EAutoInc->text(), qs("#INIZIO#"));
    EXPECT_TRUE(d.Button14->isVisible());
    QTest::mouseClick(d.Button14, Qt::LeftButton);
    const tRegola stored = pm.MapRegole.at(d.StoredRule());
    // The rule stores the reference to the variable, not its value of 500.
    EXPECT_EQ(tokensOf(stored.Parametri), shown(list({ "#INIZIO#", "0", "0" })));
}

// ---- The fixed-value window ----

struct FixedCase {
    const char* name;
    const char* field;
    // The object name of the only panel that may be visible; it depends on the type of the
    // destination field.
    const char* panel; // the value box shown
    std::function<void(TSetValFisso_DLG&)> enter;
    // The first token must also appear in the summary the window shows.
    std::function<QStringList()> tokens;
    std::function<QStringList()> out;
};

void PrintTo(const FixedCase& c, std::ostream* os)
{
    *os << c.name;
}

QString lastOfYear()
{
    return QDate(QDate::currentDate().year(), 12, 31).toString(Qt::ISODate);
}

const FixedCase kFixedCases[] = {
    { "text only into empty fields", "OUT", "Panel1",
        [](TSetValFisso_DLG& w) {
            type(w.EValFisso, "ABC");
            w.CheckBox4->click();
        },
        [] {
            return list({ "ABC", "1", "0" });
        },
        [] {
            return list({ "ABC", "ABC", "ABC" });
        } },
    { "a negative number", "NUM", "Panel2", [](TSetValFisso_DLG& w) { type(w.Edit1, "-7"); },
        [] {
            return list({ "-7", "0", "0" });
        },
        [] {
            return list({ "-7", "-7", "-7" });
        } },
    { "a date, day first", "DT", "Panel3",
        [](TSetValFisso_DLG& w) { w.DateTimePicker1->setDate(QDate(2024, 3, 15)); },
        [] {
            return list({ "15/03/2024", "0", "0" });
        },
        [] {
            // Stored with the day first but written to the table as a real date, read back in ISO
            // form. With 15 as the day, swapping day and month could not pass.
            return list({ "2024-03-15", "2024-03-15", "2024-03-15" });
        } },
    { "the last day of the year", "DT", "Panel3",
        [](TSetValFisso_DLG& w) {
            // Set before the choice, which then disables the picker. The date is still stored, but
            // the third token, 3, decides: the run writes 31 December of the current year.
            w.DateTimePicker1->setDate(QDate(2024, 3, 15));
            w.RadioGroup1->item(3)->click();
            EXPECT_FALSE(w.DateTimePicker1->isEnabled());
        },
        [] {
            return list({ "15/03/2024", "0", "3" });
        },
        [] {
            return QStringList { lastOfYear(), lastOfYear(), lastOfYear() };
        } },
};

class FixedValueWindow : public ValueRulePages, public ::testing::WithParamInterface<FixedCase> { };

TEST_P(FixedValueWindow, AddsTheRuleTheRunWrites)
{
    const FixedCase& c = GetParam();
    open(kSqlite, std::nullopt);
    testsupport::ScopedWindowUi windows({ qs("TSetValFisso_DLG") }, registerRuleDialogs);
    copy("ID", "ID");
    lists->destinationPanel(&host);
    selectFields("NOME", c.field);
    QStringList panels;
    QString summary;
    // Registered before the menu entry opens the window, and called once it is open. The panels
    // and the summary are read inside, before the button closes it, and checked after trigger()
    // has returned.
    windows->drive([&](QWidget* w) {
        auto* dlg = qobject_cast<TSetValFisso_DLG*>(w);
        ASSERT_NE(dlg, nullptr);
        for (QWidget* p : { dlg->Panel1, dlg->Panel2, dlg->Panel3 })
            if (p->isVisible())
                panels << p->objectName();
        c.enter(*dlg);
        summary = dlg->LValFisso->text();
        QTest::mouseClick(dlg->Button16, Qt::LeftButton);
    });
    // "Imposta valore" of the destination field list's menu.
    ASSERT_NE(lists->destinationView(), nullptr);
    QMenu* menu = lists->destinationView()->buildMenu();
    ASSERT_NE(menu, nullptr);
    QAction* setValue = nullptr;
    // Found by the number kept in its data and not by its caption, so a changed text doesn't
    // matter; separators are passed over.
    for (QAction* a : menu->actions())
        if (a->data().toInt() == 2 && !a->isSeparator())
            setValue = a;
    ASSERT_NE(setValue, nullptr);
    EXPECT_TRUE(setValue->isEnabled());
    setValue->trigger();
    EXPECT_TRUE(windows->allDriven());
    EXPECT_EQ(panels, QStringList { qs(c.panel) });
    // The copy of ID and the new rule. The map is in order of rule number, so the last entry is
    // the one added by the window.
    ASSERT_EQ(pm.MapRegole.size(), 2u);
    const tRegola stored = pm.MapRegole.rbegin()->second;
    EXPECT_EQ(stored.Tipo, kindNumber(RuleKind::FixedValue));
    // NOME is selected in the origin list, yet a fixed value takes no origin.
    EXPECT_EQ(stored.Origine, qs(" "));
    EXPECT_EQ(stored.Destinazione, qs(c.field));
    EXPECT_EQ(stored.Colore, pm.ColorFisso);
    EXPECT_EQ(tokensOf(stored.Parametri), shown(c.tokens()));
    EXPECT_TRUE(summary.contains(c.tokens().first())) << summary.toStdString();

    runPhase();
    EXPECT_EQ(column(c.field), c.out()) << text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, FixedValueWindow, ::testing::ValuesIn(kFixedCases),
    [](const ::testing::TestParamInfo<FixedCase>& info) {
        std::string s = std::to_string(info.index) + "_";
        for (const char* p = info.param.name; *p; ++p)
            s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return s;
    });

TEST_F(ValueRulePages, TheFixedValueWindowCancelledAddsNothing)
{
    open(kSqlite, std::nullopt);
    testsupport::ScopedWindowUi windows({ qs("TSetValFisso_DLG") }, registerRuleDialogs);
    selectFields("NOME", "OUT");
    windows->drive([](QWidget* w) {
        auto* dlg = qobject_cast<TSetValFisso_DLG*>(w);
        ASSERT_NE(dlg, nullptr);
        // A value is typed first, so that cancelling has something to throw away.
        type(dlg->EValFisso, "X");
        QTest::mouseClick(dlg->Button1, Qt::LeftButton);
    });
    // Opens the window through the list's own method instead of its menu. No copy was added in
    // this test, so the map must be completely empty.
    ld().ValFisso();
    EXPECT_TRUE(windows->allDriven());
    EXPECT_TRUE(pm.MapRegole.empty());
}

} // namespace valuerulepagestest
