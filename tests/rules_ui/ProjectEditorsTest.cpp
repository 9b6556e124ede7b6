// The rule editors reached from the rule list: every kind's double click and what it opens
// (the real windows offscreen, the others by name), the initial filter's text edit, and the
// accept-record and copy-from-following-records windows driven as a user drives them, their
// rules stored, opened again and run on a project whose origin and destination are SQLite
// tables.

#include "common/RuleWindowProject.h"

#include "common/WindowUi.h"
#include "endpoints/core/DataSourceLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/widgets/ColourBox.h"
#include "project/core/LoadRuleParams.h"
#include "project/core/LookupRuleParams.h"
#include "project/core/RuleKinds.h"
#include "project/core/RuleListModel.h"
#include "rules/ui/RuleDialogs.h"
#include "rules/ui/TAcccettaRecordDlg.h"
#include "rules/ui/TCopyNextRec.h"
#include "rules/ui/TExpressin_dlg.h"
#include "rules/ui/TRegoleAvDlg.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TListBoxLookup.h"
#include "widgets/core/TListBoxRegole.h"
#include "widgets/ui/ImportLists.h"
#include "widgets/ui/RuleListView.h"
#include "widgets/ui/TLocateTableDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

using namespace runtest;

namespace projecteditors {

using namespace rulewindows;

// Splits at character 4 and keeps empty pieces, so a parameter string that ends with its separator
// shows a closing bar. "2|0|ID|-1|" therefore has a fifth, empty piece, while "0|3|ABC" has no
// separator after its last value. Expected texts in this file must write that bar where the rule
// stores it.
std::string tokens(const QString& params)
{
    return params.split(QChar(0x0004)).join(QLatin1Char('|')).toStdString();
}

// The index is checked before it is used, because findText gives -1 for a text that is not in the
// box and setting -1 would just clear the choice. A failed ASSERT leaves this helper but not the
// test that called it, so later steps still run and may fail as a consequence.
void choose(QComboBox* box, const char* text)
{
    const int i = box->findText(qs(text), Qt::MatchExactly);
    ASSERT_GE(i, 0) << text;
    box->setCurrentIndex(i);
}

// The origin ORIGINE (ID, NOME, ALT, N, D) with three rows, the destination (ID, OUT) empty,
// the rule list and the field lists as the main window has them.
class ProjectEditors : public RuleWindowProject {
protected:
    // Both tables and the origin's rows are made before openProject, which gets the same database
    // path, so the project finds them in place. The member db is declared further down but has its
    // value already, since member initialisers run before the constructor's body.
    ProjectEditors()
    {
        orgTable = std::make_unique<ScratchTable>(qs("SQLite"), db, std::nullopt,
            qs("ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), ALT VARCHAR(40), N INTEGER, "
               "D DATE"));
        destTable = std::make_unique<ScratchTable>(
            qs("SQLite"), db, std::nullopt, qs("ID INTEGER NOT NULL PRIMARY KEY, OUT VARCHAR(40)"));
        // The rows are chosen so that conditions split them: N is 5, 20 and 10, out of step with
        // ID, the dates are not in ID order either, and NOME is NULL in the third row alone. Most
        // expected lists below depend on these values.
        orgTable->exec(qs("INSERT INTO ") + orgTable->quoted()
            + qs(" VALUES (1, 'xxABCyy', 'a', 5, '2024-06-01'), "
                 "(2, 'zzz', 'b', 20, '2023-01-01'), (3, NULL, 'c', 10, '2024-12-31')"));
        openProject("SQLLite Native", db, std::nullopt);
    }
    // Deletes the advanced rule window that belongs to this pm while the base class, and pm with
    // it, still exists. A test that never opened the window gets a null pointer here, and deleting
    // null does nothing.
    ~ProjectEditors() override { delete TRegoleAvDlg::Existing(&pm); }

    // Adds a rule in black with link number 0 and returns its number, which is the key in
    // pm.MapRegole and the argument of EditRegola. A side that the rule does not use is given as
    // one blank, not as an empty text.
    int add(TTipoRegola kind, const char* o, const char* d, const QString& params)
    {
        return pm.AddRegolaAvanzata(kind, qs(o), qs(d), params, plat::clBlack, 0);
    }
    // NULL is turned into the text '<null>', so a test can tell a NULL in OUT from an empty
    // string. Ordering by ID makes the list comparable with a fixed expectation.
    QStringList out() { return destTable->column("COALESCE(CAST(OUT AS TEXT), '<null>')", "ID"); }
    QStringList orgColumn(const char* c) { return orgTable->column(c, "ID"); }

    QString db = path("editors.sqlite");
};

// ---- The dispatch: every kind ----

TEST_F(ProjectEditors, EveryKindOpensItsEditorOrSaysItHasNone)
{
    // The names listed here open as real windows, which a function given to drive() then operates.
    // A dialog under another name is answered from the script, so its answer has to be queued
    // before the rule is opened.
    testsupport::ScopedWindowUi windows(
        { qs("TAcccettaRecordDlg"), qs("TCopyNextRec"), qs("TExpressin_dlg"), qs("TRegoleAvDlg") },
        registerRuleDialogs);
    // The real windows opened, by their object names; the scripted ones by the name asked.
    // The kinds of the advanced rule window, which stays open beside the main window.
    const QList<int> advanced
        = { kindNumber(RuleKind::ContentCondition), kindNumber(RuleKind::MixedText),
              kindNumber(RuleKind::AutoIncrement), kindNumber(RuleKind::Increment),
              kindNumber(RuleKind::FixedValue), kindNumber(RuleKind::Conversion),
              kindNumber(RuleKind::AcceptOrigin), kindNumber(RuleKind::Substring),
              kindNumber(RuleKind::Lookup), kindNumber(RuleKind::Formula),
              kindNumber(RuleKind::Series), kindNumber(RuleKind::LookupAccept) };
    // Expected object names, which need not equal the names the dialogs are registered under: the
    // expression editor is asked for as TExpressin_dlg but its object is Expressin_dlg. Both copy
    // kinds share one window.
    const QMap<int, QString> realWindow
        = { { kindNumber(RuleKind::AcceptDestination), qs("TAcccettaRecordDlg") },
              { kindNumber(RuleKind::CopyFromNext), qs("TCopyNextRec") },
              { kindNumber(RuleKind::CopyIntoFollowing), qs("TCopyNextRec") },
              { kindNumber(RuleKind::Expression), qs("Expressin_dlg") } };
    // One entry for each dialog the kind asks for, in order. ShownFields asks for the same dialog
    // twice, so it needs two answers; with one too many, the allAnswered check below would fail.
    QMap<int, QStringList> scripted
        = { { kindNumber(RuleKind::CopyFields), { qs("TSeparator_DLG") } },
              { kindNumber(RuleKind::RestKeyFields), { qs("TWebkeys") } },
              { kindNumber(RuleKind::RestProfiles), { qs("TProfili_Rest_dlg") } },
              { kindNumber(RuleKind::ShownFields), { qs("TShowHide_dlg"), qs("TShowHide_dlg") } },
              { kindNumber(RuleKind::QueryParam), { qs("TQueryParam_DLG") } },
              { kindNumber(RuleKind::Analysis), { qs("TAnalisiDBGriglia") } } };
    // These eleven text kinds, the lookup variants among them, are all edited in the one replace
    // dialog.
    for (int kind : { kindNumber(RuleKind::Replace), kindNumber(RuleKind::DeleteChars),
             kindNumber(RuleKind::CutText), kindNumber(RuleKind::LookupReplace),
             kindNumber(RuleKind::LookupDeleteChars), kindNumber(RuleKind::LookupCutText),
             kindNumber(RuleKind::ExtractBetween), kindNumber(RuleKind::LookupExtractBetween),
             kindNumber(RuleKind::PadText), kindNumber(RuleKind::FormatValue),
             kindNumber(RuleKind::LetterCase) })
        scripted.insert(kind, { qs("TReplace_Dlg") });
    // The macro kinds are taken from RuleKinds::editor rather than listed, so a new kind of that
    // sort is covered without a change here. Kinds of the advanced window are skipped, because an
    // answer queued for them would stay unused and upset the check of a later kind.
    for (int kind = RuleKinds::First; kind <= RuleKinds::Last; ++kind)
        if (RuleKinds::editor(kind) == RuleEditor::MacroWindow && !advanced.contains(kind))
            scripted.insert(kind, { qs("TMacroRegoleDlg") });
    for (int kind = RuleKinds::First; kind <= RuleKinds::Last; ++kind) {
        // The loop runs many kinds through the same assertions; the trace puts the kind's number
        // into each failure message.
        SCOPED_TRACE(kind);
        // The two accept kinds get a page and a condition, 0 and 1; the others get a single token.
        // The literal is split after \x04 because a hexadecimal escape takes in every hex digit
        // that follows, so "\x041" would be one other character.
        const QString params = kind == RuleKind::AcceptOrigin || kind == RuleKind::AcceptDestination
            ? qs("0\x04"
                 "1\x04")
            : qs("1\x04");
        // Accepting on the destination leaves the origin blank, and accepting on the origin leaves
        // the destination blank. The rules pile up in one project, so each pass works with the
        // number returned here.
        const int number = add(kind, kind == RuleKind::AcceptDestination ? " " : "NOME",
            kind == RuleKind::AcceptOrigin ? " " : "OUT", params);
        // The count before the call lets the last branch prove that exactly one message was added
        // by this kind.
        const qsizetype asked = windows->questions().size();
        QString seen;
        if (realWindow.contains(kind))
            windows->drive([&seen](QWidget* w) {
                ASSERT_NE(w, nullptr);
                // The name is noted while the window is open; it is compared after EditRegola has
                // returned, when the window has been dismissed.
                seen = w->objectName();
                qobject_cast<QDialog*>(w)->reject();
            });
        for (const QString& name : scripted.value(kind))
            windows->answerDialog(name, {});
        // No text is supplied for the filter prompt, and the edit is then expected to report
        // false.
        if (kind == RuleKind::InitialFilter)
            windows->answerText(std::nullopt);
        // The position 100 lies beyond the start of the item. It matters for the Lookup kind,
        // which opens nothing at position 5, as the end of this test shows.
        const bool result = pm.EditRegola(number, QPoint(10, 10), 100);

        if (advanced.contains(kind)) {
            // This window does not block: EditRegola has already returned true while it is still
            // on screen, so it is examined from outside and not through drive().
            TRegoleAvDlg* av = TRegoleAvDlg::Existing(&pm);
            ASSERT_NE(av, nullptr);
            EXPECT_TRUE(av->isVisible());
            EXPECT_TRUE(result);
            // Hidden again so that isVisible() in the next pass proves that the next kind showed
            // it, and not that it was left over from this one.
            av->hide();
        } else if (realWindow.contains(kind)) {
            EXPECT_EQ(seen, realWindow.value(kind));
            EXPECT_FALSE(result);
        } else if (scripted.contains(kind) || kind == RuleKind::InitialFilter) {
            EXPECT_TRUE(windows->allAnswered());
            // All of these dialogs got an empty answer or none, yet RestKeyFields is expected to
            // report true and the others false.
            EXPECT_EQ(result, kind == RuleKind::RestKeyFields);
        } else {
            // A kind without an editor here says so, naming the kind.
            ASSERT_EQ(windows->questions().size(), asked + 1);
            const auto& q = windows->questions().back();
            EXPECT_EQ(q.kind, plat::ScriptedUi::Kind::Inform);
            EXPECT_TRUE(q.text.contains(QString::number(kind))) << q.text.toStdString();
            EXPECT_FALSE(result);
        }
        // Checked at the end of each pass, so a window that did not open or a failure inside one
        // is charged to the kind that caused it.
        EXPECT_TRUE(windows->allDriven());
        EXPECT_TRUE(windows->failures().isEmpty()) << windows->failures().join('\n').toStdString();
    }
    // A lookup clicked at the start of its item is left to the lookup window: nothing opens.
    ruleparams::LookupParams lookup;
    // A complete lookup is built here, with table, compare field and result field, so that missing
    // data cannot be the reason why nothing opens.
    lookup.table = orgTable->name;
    lookup.compareFields = { qs("ID") };
    lookup.resultField = qs("NOME");
    const int lk = add(kindNumber(RuleKind::Lookup), "ID", "OUT", lookup.encode());
    const qsizetype before = windows->questions().size();
    EXPECT_FALSE(pm.EditRegola(lk, QPoint(), 5));
    EXPECT_EQ(windows->questions().size(), before);
}

// The parameters hold the filter text first and the grid conditions after it. The test edits the
// filter twice, first to the same text and then to another, and checks that the edit replaces the
// first part alone and marks the project modified only when the text differs.
TEST_F(ProjectEditors, EditingTheInitialFilterKeepsTheGridConditions)
{
    plat::installSqliteFilterEvaluator(); // the new filter is applied to the origin
    // Each grid line has three parts parted by character 5. The literals are broken after each
    // \x05 so that the next digit is not read as part of the escape.
    ruleparams::GridRulesParams p;
    p.first = qs("ID > 1");
    p.lines = { qs("NOME\x05"
                   "1\x05"
                   "x"),
        qs("ALT\x05"
           "2\x05"
           "y") };
    const int number = add(kindNumber(RuleKind::InitialFilter), " ", " ", p.encode());
    // Adding the rule counts as a change, so the state is put back to saved; the later checks then
    // measure the edits and nothing else.
    pm.SetStato(spSaved);
    // The same text changes nothing.
    ui->answerText(qs("ID > 1"));
    pm.EditRegola(number);
    EXPECT_EQ(pm.GetStato(), spSaved);
    EXPECT_EQ(pm.MapRegole.at(number).Parametri, p.encode());
    ui->answerText(qs("ID > 2"));
    pm.EditRegola(number);
    ASSERT_EQ(ui->questions().back().title, qs("Nuovo filtro Box"));
    // The prompt offers the stored filter as its starting text, which also shows that the first,
    // unchanged edit did not disturb it.
    EXPECT_EQ(ui->questions().back().defaultValue.toString(), qs("ID > 1"));
    const auto after = ruleparams::GridRulesParams::decode(pm.MapRegole.at(number).Parametri);
    EXPECT_EQ(after.first, qs("ID > 2"));
    EXPECT_EQ(after.lines, p.lines);
    EXPECT_EQ(pm.GetStato(), spModified);
    EXPECT_TRUE(ui->allAnswered());
}

// Two lookups use the same table, field and result and differ in their links, 7 and 8. A member
// with link 8 must therefore be matched by link; a search by table name would stop at the first
// lookup.
TEST_F(ProjectEditors, AGroupMemberFindsItsLookupByItsLinkEvenOnTheSameTable)
{
    ruleparams::LookupParams a;
    a.table = orgTable->name;
    a.compareFields = { qs("ID") };
    a.resultField = qs("NOME");
    a.link = 7;
    // A copy of the first set of parameters, so the link changed on the next line is the one
    // difference inside them.
    ruleparams::LookupParams b = a;
    b.link = 8;
    const int first = pm.AddRegolaAvanzata(
        kindNumber(RuleKind::Lookup), qs("ID"), qs("OUT"), a.encode(), plat::clBlue, 7);
    const int second = pm.AddRegolaAvanzata(
        kindNumber(RuleKind::Lookup), qs("ID"), qs("ID"), b.encode(), plat::clGreen, 8);
    // The member names its table and its link, and the rule added from it also carries 8 as its
    // own link number.
    ruleparams::LookupFieldParams member;
    member.side = qs("0");
    member.table = orgTable->name;
    member.link = 8;
    const int child = pm.AddRegolaAvanzata(
        kindNumber(RuleKind::LookupField), qs("ALT"), qs("OUT"), member.encode(), 0, 8);
    EXPECT_EQ(pm.GetParentLookup(child), second);
    // A lookup counts as its own parent, and a number that no rule has gives 0.
    EXPECT_EQ(pm.GetParentLookup(first), first);
    EXPECT_EQ(pm.GetParentLookup(999), 0);

    // Opening the second lookup remembers it; the window shows its table and link.
    pm.ClickRegolaLookup(second);
    // These values come from the clicked rule: green is the second lookup's colour, the first one
    // is blue, and origin type 0 is the origin side.
    EXPECT_EQ(pm.GetColorRegolaLookup(), plat::clGreen);
    EXPECT_EQ(pm.GetTableNameRegolaLookup(), orgTable->name);
    EXPECT_EQ(pm.GetCurTipoOrigine(), 0);
    TLocateTableDlg* window = lists->lookupWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->lookup()->Collegamento, 8);
    pm.HideLookDgl();
    EXPECT_FALSE(window->isVisible());
    // A link no lookup has leaves the window as it was.
    pm.OpenLookupDlg(99);
    EXPECT_FALSE(window->isVisible());
    pm.OpenLookupDlg(7);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->lookup()->Collegamento, 7);
}

// A lookup whose table cannot be read opens no window and tells the user once why, naming
// it: a list file that is not in the folder, a table the database does not have.
TEST_F(ProjectEditors, ALookupTableThatCannotBeReadIsToldToTheUser)
{
    // Gathers the texts of the warnings asked from the given position on. Counting from a position
    // taken just before a click keeps earlier messages out and makes "told once" checkable.
    auto warnings = [this](qsizetype from) {
        QStringList told;
        for (size_t i = size_t(from); i < ui->questions().size(); ++i)
            if (ui->questions()[i].kind == plat::ScriptedUi::Kind::Warn)
                told << ui->questions()[i].text;
        return told;
    };
    ruleparams::LookupParams missing;
    missing.table = qs("NESSUNA_TABELLA");
    missing.compareFields = { qs("ID") };
    missing.resultField = qs("NOME");
    missing.link = 9;
    const int n = pm.AddRegolaAvanzata(
        kindNumber(RuleKind::Lookup), qs("ID"), qs("OUT"), missing.encode(), plat::clBlue, 9);
    // Taken right before the click, so the single warning expected below belongs to this click.
    qsizetype before = ui->questions().size();
    pm.ClickRegolaLookup(n);
    QStringList told = warnings(before);
    ASSERT_EQ(told.size(), 1) << told.join(qs("\n")).toStdString();
    EXPECT_TRUE(told[0].contains(qs("NESSUNA_TABELLA"), Qt::CaseInsensitive))
        << told[0].toStdString();

    // The origin as a folder of files.
    org.imp.Connection->Close();
    org.imp.PathDatabase = dir.path();
    missing.table = qs("NESSUNA.CSV");
    // The stored parameters are changed in place, so the same rule number now names a file instead
    // of a table and no second rule is needed.
    pm.MapRegole.at(n).Parametri = missing.encode();
    before = ui->questions().size();
    pm.ClickRegolaLookup(n);
    told = warnings(before);
    ASSERT_EQ(told.size(), 1) << told.join(qs("\n")).toStdString();
    // For a file the warning must hold the full path inside the folder, not the bare file name.
    EXPECT_TRUE(told[0].contains(dir.filePath(qs("NESSUNA.CSV")))) << told[0].toStdString();
    // The window may not have been created at all, as both attempts failed before showing it, so
    // null is accepted as well as hidden.
    TLocateTableDlg* window = lists->lookupWindow();
    EXPECT_TRUE(!window || !window->isVisible());
}

// ---- The accept-record window ----

struct AcceptCase {
    // Becomes part of the test's name, after the characters that a test name cannot hold are
    // replaced.
    const char* name;
    // True puts the condition on the destination's value and selects the AcceptDestination kind;
    // false selects AcceptOrigin.
    bool destination;
    const char* field;
    // The notebook page expected for the field's type: 0 for text, 1 for dates, 2 for numbers. The
    // window has to choose it by itself from the field.
    int page;
    std::function<void(TAcccettaRecordDlg&)> enter;
    // The stored text: page, index of the condition in that page's box, then the value. "2|3|7" is
    // the number page, fourth condition, value 7.
    const char* tokens;
    QStringList out; // OUT after the run (NOME copied into OUT)
};

// The lists follow from the three origin rows. N above 7 keeps 20 and 10, so 'zzz' and the NULL
// name arrive. A date before 1 July 2024 keeps the first two rows. A destination ID other than 2
// keeps rows 1 and 3. The date is stored day first, and "è vuoto" stores the typed q although the
// condition compares with nothing.
const AcceptCase kAcceptCases[] = {
    { "text contains", false, "NOME", 0,
        [](TAcccettaRecordDlg& d) {
            choose(d.cboCond, "contiene il valore");
            type(d.Edit3, "ABC");
        },
        "0|3|ABC", { qs("xxABCyy") } },
    { "text empty keeps the typed value", false, "NOME", 0,
        [](TAcccettaRecordDlg& d) {
            // Typed before the condition is chosen, so the case shows that choosing "è vuoto"
            // afterwards does not wipe the value.
            type(d.Edit3, "q");
            choose(d.cboCond, "è vuoto");
        },
        "0|0|q", { qs("<null>") } },
    { "number greater", false, "N", 2,
        [](TAcccettaRecordDlg& d) {
            choose(d.cboNum, "è maggiore di");
            type(d.Edit4, "7");
        },
        "2|3|7", { qs("zzz"), qs("<null>") } },
    { "date less", false, "D", 1,
        [](TAcccettaRecordDlg& d) {
            choose(d.cboDate, "Minore");
            d.DateTimePicker1->setDate(QDate(2024, 7, 1));
        },
        "1|1|01/07/2024", { qs("xxABCyy"), qs("zzz") } },
    { "destination number differs", true, "ID", 2,
        [](TAcccettaRecordDlg& d) {
            choose(d.cboNum, "è diverso dal valore");
            type(d.Edit4, "2");
        },
        "2|5|2", { qs("xxABCyy"), qs("<null>") } },
};

class AcceptRecord : public ProjectEditors, public ::testing::WithParamInterface<AcceptCase> { };

TEST_P(AcceptRecord, StoredReopenedAndRun)
{
    const AcceptCase& c = GetParam();
    testsupport::ScopedWindowUi windows({ qs("TAcccettaRecordDlg") }, registerRuleDialogs);
    // The destination's ID is a NOT NULL key, so it has to be copied for a row to be written.
    // Copying NOME into OUT then shows which origin rows were accepted.
    add(kindNumber(RuleKind::CopyFields), "ID", "ID", QString());
    add(kindNumber(RuleKind::CopyFields), "NOME", "OUT", QString());
    int page = -1;
    QString description;
    // Registered before runDialog, because that call returns when the window has closed; the
    // function runs while it is open and hands its findings out through the captured variables.
    windows->drive([&](QWidget* w) {
        auto& d = *qobject_cast<TAcccettaRecordDlg*>(w);
        page = d.Notebook1->currentIndex();
        c.enter(d);
        description = d.LAccetta->text();
        QTest::mouseClick(d.Button16, Qt::LeftButton);
    });
    const plat::Ui::DialogResult r = plat::Ui::instance().runDialog(qs("TAcccettaRecordDlg"),
        { { qs("manager"), QVariant::fromValue<QObject*>(&pm) },
            { qs("destination"), c.destination }, { qs("field"), qs(c.field) } });
    ASSERT_TRUE(r.accepted);
    EXPECT_EQ(page, c.page);
    EXPECT_TRUE(description.startsWith(qs("Accetta il record se ") + qs(c.field)))
        << description.toStdString();
    const int number = r.outputs.value(qs("number")).toInt();
    // A copy, not a reference: the rule in the map is changed further down and the new state is
    // compared with this one.
    const tRegola stored = pm.MapRegole.at(number);
    EXPECT_EQ(stored.Tipo,
        c.destination ? kindNumber(RuleKind::AcceptDestination)
                      : kindNumber(RuleKind::AcceptOrigin));
    // The side that carries no field is stored as one blank.
    EXPECT_EQ(stored.Origine, c.destination ? qs(" ") : qs(c.field));
    EXPECT_EQ(stored.Destinazione, c.destination ? qs(c.field) : qs(" "));
    EXPECT_EQ(tokens(stored.Parametri), c.tokens);
    EXPECT_EQ(stored.Colore, pm.ColorAccetta);

    // Opened again on the stored rule (a double click on kind 14 does this; kind 13's double
    // click opens the advanced window's accept page, which writes the same parameters): the
    // same entries, and a new colour stored.
    TAcccettaRecordCore::Entries shown;
    windows->drive([&](QWidget* w) {
        auto& d = *qobject_cast<TAcccettaRecordDlg*>(w);
        shown = d.entries();
        d.ColorListBox1->setColour(plat::clGreen);
        QTest::mouseClick(d.Button16, Qt::LeftButton);
    });
    if (c.destination)
        pm.EditRegola(number);
    else
        plat::Ui::instance().runDialog(qs("TAcccettaRecordDlg"),
            { { qs("manager"), QVariant::fromValue<QObject*>(&pm) }, { qs("number"), number },
                { qs("destination"), false }, { qs("newRule"), false } });
    EXPECT_EQ(shown.page, c.page);
    EXPECT_EQ(shown.field, qs(c.field));
    // The entries read from the reopened window are turned into parameters by a fresh core object;
    // getting the stored text again shows that loading lost nothing.
    EXPECT_EQ(TAcccettaRecordCore(pm, c.destination, 0).parameters(shown), stored.Parametri);
    EXPECT_EQ(pm.MapRegole.at(number).Parametri, stored.Parametri);
    EXPECT_EQ(pm.MapRegole.at(number).Colore, plat::clGreen);
    // Two copies and one accept rule: confirming the reopened window changed the rule in place
    // instead of adding a fourth.
    EXPECT_EQ(pm.MapRegole.size(), 3u);

    runPhase();
    EXPECT_EQ(out(), c.out) << text().toStdString();
    EXPECT_TRUE(windows->allDriven());
}

INSTANTIATE_TEST_SUITE_P(Cases, AcceptRecord, ::testing::ValuesIn(kAcceptCases),
    [](const ::testing::TestParamInfo<AcceptCase>& info) {
        // Test names may hold letters, digits and underscores. The index keeps them distinct, so
        // "number greater" becomes "2_number_greater". The cast is needed because isalnum is
        // undefined for negative char values.
        std::string s = std::to_string(info.index) + "_";
        for (const char* p = info.param.name; *p; ++p)
            s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return s;
    });

TEST_F(ProjectEditors, AcceptWindowEnterAppliesAndCancelStoresNothing)
{
    testsupport::ScopedWindowUi windows({ qs("TAcccettaRecordDlg") }, registerRuleDialogs);
    windows->drive([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_FALSE(plat::Ui::instance()
                     .runDialog(qs("TAcccettaRecordDlg"),
                         { { qs("manager"), QVariant::fromValue<QObject*>(&pm) },
                             { qs("field"), qs("NOME") } })
                     .accepted);
    EXPECT_TRUE(pm.MapRegole.empty());
    windows->drive([](QWidget* w) {
        auto& d = *qobject_cast<TAcccettaRecordDlg*>(w);
        choose(d.cboCond, "è uguale al valore");
        type(d.Edit3, "zzz");
        // Return pressed in the value box has to confirm the window just as its button would.
        QTest::keyClick(d.Edit3, Qt::Key_Return);
    });
    EXPECT_TRUE(plat::Ui::instance()
                    .runDialog(qs("TAcccettaRecordDlg"),
                        { { qs("manager"), QVariant::fromValue<QObject*>(&pm) },
                            { qs("field"), qs("NOME") } })
                    .accepted);
    ASSERT_EQ(pm.MapRegole.size(), 1u);
    // Page 0 for a text field, index 2 for "è uguale al valore", then the value.
    EXPECT_EQ(tokens(pm.MapRegole.begin()->second.Parametri), "0|2|zzz");
}

// ---- The copy-from-following-records window ----

TEST_F(ProjectEditors, CopyFromTheNextRecordStoredReopenedTestedOnACopyAndRun)
{
    testsupport::ScopedWindowUi windows({ qs("TCopyNextRec") }, registerRuleDialogs);
    add(kindNumber(RuleKind::CopyFields), "ID", "ID", QString());
    // The rule under test replaces ALT, so copying ALT into OUT makes its effect visible in the
    // destination.
    add(kindNumber(RuleKind::CopyFields), "ALT", "OUT", QString());
    QString description;
    QStringList ahead;
    windows->drive([&](QWidget* w) {
        auto& d = *qobject_cast<TCopyNextRec*>(w);
        EXPECT_EQ(d.PageControl1->currentIndex(), 0);
        EXPECT_EQ(d.Button3->text(), qs("Crea Regola"));
        // Nothing chosen: refused with the reason.
        QTest::mouseClick(d.Button3, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        d.ListBox1->setCurrentRow(2); // ALT
        d.ListBox2->setCurrentRow(1); // NOME
        d.ComboBox1->setCurrentIndex(1); // N = 2
        // Read after N was set to 2, since the field list shows each field with its value in the
        // record that far ahead.
        ahead << d.ListBox2->item(1)->text();
        description = d.LAccetta->text();
        // The test works on a copy: the origin table keeps its rows.
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        // With three records and N = 2, the first is the one that has a record two places on, so a
        // single change is counted.
        EXPECT_EQ(d.TestChanged, 1);
        QTest::mouseClick(d.Button3, Qt::LeftButton);
    });
    const auto r = plat::Ui::instance().runDialog(
        qs("TCopyNextRec"), { { qs("manager"), QVariant::fromValue<QObject*>(&pm) } });
    ASSERT_TRUE(r.accepted);
    EXPECT_EQ(ahead, QStringList { qs("NOME/") }); // the third record's NOME is NULL
    EXPECT_EQ(description.toStdString(),
        "Copia in [ORG]:ALT il contenuto del campo [ORG]:NOME del record successivo N.2");
    EXPECT_EQ(orgColumn("ALT"), (QStringList { qs("a"), qs("b"), qs("c") }));
    const int number = r.outputs.value(qs("number")).toInt();
    const tRegola stored = pm.MapRegole.at(number);
    EXPECT_EQ(stored.Tipo, kindNumber(RuleKind::CopyFromNext));
    EXPECT_EQ(stored.Origine, qs("ALT"));
    EXPECT_EQ(stored.Destinazione, qs("NOME"));
    // N is 2 and the condition is off (0). The field ID is stored all the same, with -1 for no
    // condition chosen and an empty value.
    EXPECT_EQ(tokens(stored.Parametri), "2|0|ID|-1|");
    EXPECT_EQ(stored.Colore, plat::clFuchsia);

    // Reopened: the same entries, its own colour; a condition added.
    windows->drive([&](QWidget* w) {
        auto& d = *qobject_cast<TCopyNextRec*>(w);
        EXPECT_EQ(d.Button3->text(), qs("Modifica regola"));
        EXPECT_EQ(d.ListBox1->currentRow(), 2);
        EXPECT_EQ(d.ListBox2->currentRow(), 1);
        EXPECT_EQ(d.ComboBox1->currentText(), qs("2"));
        EXPECT_FALSE(d.CheckBox1->isChecked());
        d.ColorListBox1->setColour(plat::clNavy);
        EXPECT_EQ(d.ColorListBox1->colour(), plat::clNavy);
        d.CheckBox1->setChecked(true);
        choose(d.cboCampi, "ID");
        choose(d.cboCond, "è uguale al valore");
        type(d.Edit3, "1");
        QTest::mouseClick(d.Button3, Qt::LeftButton);
    });
    pm.EditRegola(number);
    // Now the flag is 1 and the condition is complete: field ID, index 2 for "equal to", value 1.
    EXPECT_EQ(tokens(pm.MapRegole.at(number).Parametri), "2|1|ID|2|1|");
    EXPECT_EQ(pm.MapRegole.at(number).Colore, plat::clNavy);

    // The condition ID = 1 holds for the first record alone. Its ALT takes the NULL name of the
    // third, which reaches OUT as an empty text: a NULL there would be read as '<null>'.
    runPhase();
    // Only the first record takes the NOME of the record two further on (NULL there).
    EXPECT_EQ(out(), (QStringList { QString(), qs("b"), qs("c") })) << text().toStdString();
    EXPECT_EQ(orgColumn("ALT"), (QStringList { qs("a"), qs("b"), qs("c") }));
    EXPECT_TRUE(windows->allDriven());
}

TEST_F(ProjectEditors, CopyIntoFollowingRecordsKeepsValuesThatBeginWithZero)
{
    testsupport::ScopedWindowUi windows({ qs("TCopyNextRec") }, registerRuleDialogs);
    add(kindNumber(RuleKind::CopyFields), "ID", "ID", QString());
    add(kindNumber(RuleKind::CopyFields), "ALT", "OUT", QString());
    windows->drive([&](QWidget* w) {
        auto& d = *qobject_cast<TCopyNextRec*>(w);
        // The second page describes the opposite direction, from a record into those after it, and
        // confirming on it creates the other kind of rule.
        d.PageControl1->setCurrentIndex(1);
        d.ListBox3->setCurrentRow(2); // ALT
        d.ListBox4->setCurrentRow(2); // ALT
        d.cbDest->setChecked(true);
        choose(d.cboDest, "N");
        choose(d.cboDest1, "è diverso dal valore");
        // The leading zero is the point of this value: handled as a number, 05 would be stored and
        // shown again as 5.
        type(d.DestV, "05");
        QTest::mouseClick(d.Button3, Qt::LeftButton);
    });
    const auto r = plat::Ui::instance().runDialog(qs("TCopyNextRec"),
        { { qs("manager"), QVariant::fromValue<QObject*>(&pm) }, { qs("page"), 1 } });
    ASSERT_TRUE(r.accepted);
    const int number = r.outputs.value(qs("number")).toInt();
    // The last four tokens are the destination condition: flag 1, field N, index 5 for "different
    // from", and the text 05 as typed.
    EXPECT_EQ(pm.MapRegole.at(number).Tipo, kindNumber(RuleKind::CopyIntoFollowing));
    // With the source condition off its places hold the fixed texts.
    EXPECT_EQ(tokens(pm.MapRegole.at(number).Parametri), "1|0|0|1|AAA|1|N|5|05|");

    windows->drive([&](QWidget* w) {
        auto& d = *qobject_cast<TCopyNextRec*>(w);
        EXPECT_EQ(d.PageControl1->currentIndex(), 1);
        // The fixed texts stored for the unused source condition must not show up as entries: its
        // box is unticked, no condition is chosen and the value is empty.
        EXPECT_FALSE(d.cboPreleva->isChecked());
        EXPECT_EQ(d.cboRegolaSolose->currentIndex(), -1);
        EXPECT_TRUE(d.ESolose->text().isEmpty());
        EXPECT_TRUE(d.cbDest->isChecked());
        EXPECT_EQ(d.cboDest->currentText(), qs("N"));
        EXPECT_EQ(d.cboDest1->currentIndex(), 5);
        EXPECT_EQ(d.DestV->text(), qs("05"));
        // Saved from the other page, the rule becomes the other kind.
        d.PageControl1->setCurrentIndex(0);
        d.ListBox1->setCurrentRow(2);
        d.ListBox2->setCurrentRow(1);
        QTest::mouseClick(d.Button3, Qt::LeftButton);
    });
    pm.EditRegola(number);
    // The rule keeps its number while its kind changes, because the page open at the moment of
    // confirming decides the kind.
    EXPECT_EQ(pm.MapRegole.at(number).Tipo, kindNumber(RuleKind::CopyFromNext));
    EXPECT_TRUE(windows->allDriven());
}

} // namespace projecteditors
