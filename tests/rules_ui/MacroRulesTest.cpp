// The macro-rule window driven as a user drives it, on a project whose origin and
// destination are database tables: each page's entries are confirmed, the stored rule is
// read, the rule is opened again by a double click in the rule list (in a window made anew,
// so nothing is left over in its controls) and the page is read back; then the stored rules
// run through the phase and the destination is read back.

#include "common/RuleWindowProject.h"

#include "common/WindowUi.h"
#include "endpoints/core/DataSourceLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/widgets/ColourBox.h"
#include "platform/widgets/ListDrag.h"
#include "platform/widgets/RadioGroup.h"
#include "project/core/RowCipher.h"
#include "project/core/RuleKinds.h"
#include "project/core/RuleListModel.h"
#include "project/core/RunRuleParams.h"
#include "rules/core/TMacroRegoleDlgCore.h"
#include "rules/ui/RuleDialogs.h"
#include "rules/ui/TMacroRegoleDlg.h"
#include "sql/ui/TSynMemoSQL.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TListBoxRegole.h"
#include "widgets/ui/FieldListView.h"
#include "widgets/ui/ImportLists.h"
#include "widgets/ui/RuleListView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <ostream>

using namespace runtest;
namespace mr = macroregole;

namespace macrorulestest {

using namespace rulewindows;

// U+0004 closes each token of a stored parameter text, and U+0001 marks an empty query or
// separates inner values. Both are invisible in a failure message, hence the readable form below.
const QChar T4(0x0004);
const QChar E1(0x0001);

// The marks of a stored text made readable.
std::string shown(QString s)
{
    // After this step "N|10|" stands for N, U+0004, 10, U+0004. A real "|" inside a rule's text
    // would look like a separator, so the page cases hold none.
    s.replace(T4, qs("|")).replace(E1, qs("<1>")).replace(QChar(0x0003), qs("<3>"));
    s.replace(QChar(0x0005), qs("<5>"));
    return s.toStdString();
}

// Selects exactly the named items, clearing what was selected before. A failed ASSERT leaves this
// function but not its caller, so the page's entry goes on after a missing item and the test fails
// later as well.
void selectItems(QListWidget* list, const QStringList& items)
{
    list->clearSelection();
    for (const QString& i : items) {
        const auto found = list->findItems(i, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << i.toStdString();
        found.first()->setSelected(true);
    }
}

// Everything a page shows, in one text; the password field's text is left out (a stored
// password never comes back into it), whether one is kept is not.
QString pageState(TMacroRegoleDlg& d, int position)
{
    // The same call is made before storing and after opening again, so the two texts can be
    // compared directly. The order of the values matters only in that it is the same both times.
    QStringList s;
    const auto b = [](bool v) { return v ? qs("1") : qs("0"); };
    switch (position) {
    case mr::General: {
        const auto e = d.generalEntries();
        s << QString::number(e.index) << e.counterField << e.counterStart << e.csvFile
          << b(e.csvBesideOrigin) << e.repeatFields.join(u',');
        break;
    }
    case mr::DuplicateCheck: {
        const auto e = d.duplicateEntries();
        s << e.originField << e.destinationField << e.compareChars << b(e.trim);
        break;
    }
    case mr::DeleteDuplicates:
        s << d.cboDestDup->currentText();
        break;
    case mr::Formats:
        for (QLineEdit* e : d.FormatEdits)
            s << e->text();
        break;
    case mr::Filters:
        s << d.Edit4->text();
        break;
    case mr::Numbers:
        s << d.Edit5->text();
        break;
    case mr::KeyUpdate: {
        const auto e = d.keyUpdateEntries();
        s << e.originKeys.join(u',') << e.destinationKeys.join(u',') << e.links.join(u',')
          << QString::number(e.mode) << b(e.append) << b(e.originLoop) << b(e.substring)
          << e.changedFields;
        break;
    }
    case mr::Json: {
        const auto e = d.jsonEntries();
        // Before storing, the password is typed and no sealed one is needed; after opening again,
        // just the sealed one is there. Either yields "1", which keeps the two states comparable.
        s << b(e.indented) << QString::number(e.format) << e.host << e.user << e.folder
          << b(!e.password.isEmpty() || !e.storedPassword.isEmpty()) << b(e.publish);
        break;
    }
    // The query pages, the script page and the variable page share one entry structure, told apart
    // by the position passed on.
    default: {
        const auto e = d.queryEntries(position);
        s << e.text << b(e.side) << b(e.threads) << e.variable;
        break;
    }
    }
    return s.join(u'|');
}

// The project: the origin table (ID, CODE, NOME, N) with three rows, the destination table of
// the same columns, the rule list and the main window's field lists.
class MacroProject : public RuleWindowProject {
protected:
    // Builds the two tables, fills the origin and opens the project on them. SQLite passes no
    // server settings and works on the file in db.
    void open(const DbKind& kind)
    {
        std::optional<testsupport::ServerSettings> s;
        if (kind.server) {
            s = testsupport::serverSettings(qs(kind.server));
            // Without a configured server nothing is made and ready stays false, so a test has to
            // look at ready before it touches the tables.
            if (!s)
                return;
        }
        const QString columns
            = qs("ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(20), NOME VARCHAR(40), N INTEGER");
        orgTable = std::make_unique<ScratchTable>(qs(kind.driver), db, s, columns);
        destTable = std::make_unique<ScratchTable>(qs(kind.driver), db, s, columns);
        // The rows are picked for the tests below: a name with an apostrophe, a missing name in
        // the last row, and N values 5, 20 and 10, of which "N >= 10" keeps the last two.
        orgTable->exec(qs("INSERT INTO ") + orgTable->quoted()
            + qs(" VALUES (1, 'A', 'Anna', 5), (2, 'B', 'O''Brien', 20), (3, 'C', NULL, 10)"));
        openProject(kind.caption, db, s);
        plat::installSqliteFilterEvaluator();
        // Set as the last step, so it is true only when the tables and the project are there.
        ready = true;
    }
    // The window is looked up through the manager and deleted here, while pm, a member of a base
    // class, is still alive. When no window was opened the pointer is null and the delete does
    // nothing.
    ~MacroProject() override { delete TMacroRegoleDlg::Existing(&pm); }

    // The window as the macro-rule command opens it.
    TMacroRegoleDlg& openNew()
    {
        pm.MacroRegole(0, 0);
        TMacroRegoleDlg* d = TMacroRegoleDlg::Existing(&pm);
        EXPECT_NE(d, nullptr);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->mode(), TMacroRegoleDlg::Mode::New);
        return *d;
    }
    // Opens the rule as the user does: a double click on its row.
    TMacroRegoleDlg& edit(int number)
    {
        // The rule number is turned into its current row first, as numbers and rows need not
        // agree. The single click selects the row and the double click opens it, the sequence a
        // mouse produces.
        RuleListView* view = lists->ruleView();
        const QRect at = view->visualRect(lists->ListRegole()->index(rowOf(number), 0));
        EXPECT_TRUE(at.isValid());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at.center());
        TMacroRegoleDlg* d = TMacroRegoleDlg::Existing(&pm);
        EXPECT_NE(d, nullptr);
        return *d;
    }
    void confirm(TMacroRegoleDlg& d) { QTest::mouseClick(d.Crea, Qt::LeftButton); }
    // Both tables read again after a test changed them (the destination with its rows).
    void reopen()
    {
        bool mem = false;
        // A failed ASSERT returns from this function alone. The importers open their tables first
        // and the sources are then pointed at the new data sets, so a later run does not read
        // through the earlier ones.
        ASSERT_TRUE(org.imp.OpenTableR(orgTable->name, -1)) << org.imp.OpenError.toStdString();
        ASSERT_TRUE(dest.imp.OpenTableR(destTable->name, -1)) << dest.imp.OpenError.toStdString();
        orgSource.setDataSet(org.imp.GetDB(mem));
        destSource.setDataSet(dest.imp.GetDB(mem));
    }
    const tRegola& stored(int number) { return pm.MapRegole.at(number); }
    // Adds a rule copying a field to the destination field of the same name and returns its
    // number, which stored() accepts.
    int copy(const char* field)
    {
        return pm.AddRegolaAvanzata(
            kindNumber(RuleKind::CopyFields), qs(field), qs(field), QString(), plat::clBlack, 0);
    }
    // Adds four rules, which is why the tests below expect the number of their own rules plus four
    // in MapRegole.
    void copyAll()
    {
        for (const char* f : { "ID", "CODE", "NOME", "N" })
            copy(f);
    }
    // Gives each destination row as ID:CODE:NOME:N in the order of ID, with "-" for a missing
    // value, such as "3:C:-:10". The COALESCE calls are needed because joining text with NULL
    // gives NULL and the whole row would be lost. The numbers are cast so that the same expression
    // runs on both databases.
    QStringList destRows()
    {
        return destTable->column(
            "CAST(ID AS VARCHAR(10)) || ':' || COALESCE(CODE, '-') || ':' || COALESCE(NOME, '-') "
            "|| ':' || COALESCE(CAST(N AS VARCHAR(10)), '-')",
            "ID");
    }

    QString db = path("macro.sqlite");
    bool ready = false;
};

class MacroRules : public MacroProject {
protected:
    MacroRules()
    {
        // The project is opened before the scripted windows are set up; after that the macro-rule
        // window is shown for real and the questions asked are collected for messages().
        open(kSqlite);
        windows = std::make_unique<testsupport::ScopedWindowUi>(
            QStringList { qs("TMacroRegoleDlg") }, registerRuleDialogs);
    }
    // Runs before the base destructor, so the scripted UI is gone by the time the rule window is
    // deleted.
    ~MacroRules() override { windows.reset(); }

public:
    // Public because the lambdas of kPages, which stand outside the class, call it.
    QString file(const char* name) const { return path(name); }

protected:
    std::unique_ptr<testsupport::ScopedWindowUi> windows;
    // Joins the texts of the questions asked so far, so a test can search them for a phrase or
    // print them when a rule was not stored. The texts add up over a test and are not cleared
    // between steps.
    QString messages()
    {
        QStringList out;
        for (const auto& q : (*windows)->questions())
            out << q.text;
        return out.join(u'\n');
    }
};

// ---- Every page: stored, opened again, read back ----

struct PageCase {
    const char* name;
    int position;
    // Runs once the page has been brought to the front. A failed ASSERT inside it ends just this
    // lambda, and the test goes on to confirm.
    std::function<void(TMacroRegoleDlg&, MacroRules&)> enter;
    TTipoRegola kind;
    const char* origin; // null: checked by check
    const char* destination;
    const char* params; // with "|" for U+0004, "<1>" for U+0001, "<3>", "<5>"; null: check
    // Gets the rule as stored by the first confirmation, before the window is made anew. It serves
    // for values that depend on the run's directory or are sealed.
    std::function<void(const tRegola&)> check;
};

// GoogleTest finds this by its argument's namespace and prints the case's name; otherwise it would
// print the bytes of the structure.
void PrintTo(const PageCase& c, std::ostream* os)
{
    *os << c.name;
}

// The row numbers of ListBox1 choose the general rule: 0 empties the destination, 2 renumbers, 4
// deletes the origin file, 8 saves as CSV and 11 repeats the last value. A side the rule does not
// use is expected as a single space, not as an empty text.
const PageCase kPages[] = {
    { "empty the destination", mr::General,
        [](TMacroRegoleDlg& d, MacroRules&) { d.ListBox1->setCurrentRow(0); },
        kindNumber(RuleKind::EmptyDestination), "Cancella contenuto TABELLA DESTINAZIONE", " ", " ",
        nullptr },
    { "delete the origin file", mr::General,
        [](TMacroRegoleDlg& d, MacroRules&) { d.ListBox1->setCurrentRow(4); },
        kindNumber(RuleKind::DeleteOriginFile), "Elimina FILE ORIGINE dopo importazione", " ", " ",
        nullptr },
    { "renumber a counter", mr::General,
        [](TMacroRegoleDlg& d, MacroRules&) {
            d.ListBox1->setCurrentRow(2);
            // Choosing row 2 has to bring up the counter's panel, since the field and the start
            // value are entered there. The field then appears twice in the rule, as its
            // destination and as the first token of "N|10|".
            ASSERT_TRUE(d.Panel1->isVisible());
            pick(d.ComboBox1, "N");
            type(d.Edit1, qs("10"));
        },
        kindNumber(RuleKind::Renumber), " ", "N", "N|10|", nullptr },
    { "save as CSV beside the origin", mr::General,
        [](TMacroRegoleDlg& d, MacroRules& t) {
            d.ListBox1->setCurrentRow(8);
            ASSERT_TRUE(d.PanelSave->isVisible());
            // The path goes through a parent step on purpose: the rule must hold the resolved
            // path, without the "..".
            type(d.ECSV, t.file("sub/../out.csv"));
            d.CheckBox4->setChecked(true);
        },
        kindNumber(RuleKind::SaveAsText), nullptr, "1", " ",
        [](const tRegola& r) {
            EXPECT_TRUE(r.Origine.endsWith(qs("/out.csv"))) << r.Origine.toStdString();
            EXPECT_FALSE(r.Origine.contains(qs(".."))) << r.Origine.toStdString();
        } },
    { "repeat the last value", mr::General,
        [](TMacroRegoleDlg& d, MacroRules&) {
            d.ListBox1->setCurrentRow(11);
            // The chosen fields end up in the rule's origin joined by ";", in the order NOME, N.
            selectItems(d.ListBox3, { qs("NOME"), qs("N") });
        },
        kindNumber(RuleKind::RepeatLast), "NOME;N", " ", " ", nullptr },
    { "discard existing, trimmed", mr::DuplicateCheck,
        [](TMacroRegoleDlg& d, MacroRules&) {
            pick(d.cboOrg, "CODE");
            pick(d.cboDest, "CODE");
            // The number of characters to compare comes first in the parameters and the trim
            // option second, so 0 and a ticked box give "0<1>1<1>".
            type(d.ECarConfr, qs("0"));
            d.cboTrim->setChecked(true);
        },
        kindNumber(RuleKind::DiscardExisting), "CODE", "CODE", "0<1>1<1>", nullptr },
    { "delete duplicates", mr::DeleteDuplicates,
        [](TMacroRegoleDlg& d, MacroRules&) { pick(d.cboDestDup, "CODE"); },
        kindNumber(RuleKind::DeleteDuplicatesAtEnd), " ", "CODE", "<1>", nullptr },
    { "formats with empty separators and an empty time format", mr::Formats,
        [](TMacroRegoleDlg& d, MacroRules&) {
            // Edits 0, 1 and 4 keep their formats. Each cleared edit is stored as the U+0005 mark,
            // so the eight values hold their places and an empty one is not mistaken for a missing
            // one.
            for (int i : { 2, 3, 5, 6, 7 })
                d.FormatEdits[i]->clear();
        },
        kindNumber(RuleKind::Formats), " ", " ",
        "dd/mm/yyyy|dd/mm/yyyy|<5>|<5>|hh:nn:ss|<5>|<5>|<5>|", nullptr },
    { "filter", mr::Filters, [](TMacroRegoleDlg& d, MacroRules&) { type(d.Edit4, qs("N > 5")); },
        kindNumber(RuleKind::OriginFilter), " ", " ", "N > 5", nullptr },
    { "key update with links and changed fields", mr::KeyUpdate,
        [](TMacroRegoleDlg& d, MacroRules&) {
            // ID is put in both lists and then linked, which moves the pair into the rule's
            // origin. CODE is added after the link and so stays a plain origin key. The stored
            // text then reads: key CODE, "~" for no destination key, mode 1, add 1, origin loop 0,
            // substring 1, and the changed fields.
            d.LOrg->addItems({ qs("ID") });
            d.LDest->addItems({ qs("ID") });
            QTest::mouseClick(d.Button3, Qt::LeftButton); // the link "ID -> ID"
            d.LOrg->addItems({ qs("CODE") });
            d.rd1->item(1)->click();
            d.CheckBox1->setChecked(true);
            d.cboSottostringa->setChecked(true);
            type(d.Edit2, qs("NOME;N"));
        },
        kindNumber(RuleKind::KeyUpdate), "ID -> ID", " ", "CODE|~|1|1|0|1|NOME;N|", nullptr },
    { "JSON with FTP upload, the password sealed", mr::Json,
        [](TMacroRegoleDlg& d, MacroRules&) {
            d.CheckBox2->setChecked(true);
            d.RadioGroup1->item(1)->click();
            type(d.eHost, qs("ftp.example.org"));
            // The user is left empty between a filled host and a filled password, the place where
            // a lost token would move the values behind it.
            type(d.eUser, QString());
            type(d.ePass, qs("s3cret"));
            type(d.eDir, qs("/web/out/"));
            d.cboFtp->setChecked(true);
        },
        kindNumber(RuleKind::JsonFile), " ", " ", nullptr,
        [](const tRegola& r) {
            const auto p = ruleparams::JsonFileParams::decode(r.Parametri);
            EXPECT_TRUE(p.indented);
            EXPECT_EQ(p.format, 1);
            EXPECT_EQ(p.host, qs("ftp.example.org"));
            EXPECT_EQ(p.user, QString()); // an empty user shifts nothing
            EXPECT_EQ(p.folder, qs("/web/out/"));
            EXPECT_TRUE(p.publish);
            EXPECT_FALSE(r.Parametri.contains(qs("s3cret")));
            EXPECT_EQ(RowCipher::decode(p.storedPassword), qs("s3cret"));
        } },
    { "decimal separator", mr::Numbers,
        [](TMacroRegoleDlg& d, MacroRules&) { type(d.Edit5, qs(".")); },
        kindNumber(RuleKind::DecimalSeparator), " ", " ", ".|", nullptr },
    { "start query of two lines on the destination", mr::StartQuery,
        [](TMacroRegoleDlg& d, MacroRules&) {
            // Each line of the query is closed by U+0003, the last one too, and the flag after it
            // is 0 because the box is cleared.
            d.Memo1->setText(qs("SELECT 1\nSELECT 2"));
            d.cboSceltaI->setChecked(false);
        },
        kindNumber(RuleKind::StartQuery), " ", " ", "SELECT 1<3>SELECT 2<3>|0|", nullptr },
    { "end query on the origin", mr::EndQuery,
        [](TMacroRegoleDlg& d, MacroRules&) {
            d.Memo2->setText(qs("SELECT 3"));
            d.cboSceltaF->setChecked(false);
        },
        kindNumber(RuleKind::EndQuery), " ", " ", "SELECT 3<3>|0|", nullptr },
    { "empty before-post query keeps its flags in place", mr::BeforePost,
        [](TMacroRegoleDlg& d, MacroRules&) {
            // The empty query is stored as the U+0001 mark, so the flags remain the second and
            // third token: 0 for the cleared box and 1 for the ticked threads.
            d.cboOrg1->setChecked(false);
            d.thread1->setChecked(true);
        },
        kindNumber(RuleKind::QueryBeforePost), " ", " ", "<1>|0|1|", nullptr },
    { "after-post query without threads", mr::AfterPost,
        [](TMacroRegoleDlg& d, MacroRules&) {
            d.Memo4->setText(qs("UPDATE T SET N = org.(N)"));
            // Just the threads are switched off here; the first flag is expected as 1, the state
            // in which a new window shows that box.
            d.thread2->setChecked(false);
        },
        kindNumber(RuleKind::QueryAfterPost), " ", " ", "UPDATE T SET N = org.(N)<3>|1|0|",
        nullptr },
    { "destination script", mr::Script,
        [](TMacroRegoleDlg& d, MacroRules&) { d.Memo5->setText(qs("INSERT INTO T VALUES (:A)")); },
        kindNumber(RuleKind::DestinationScript), " ", " ", "INSERT INTO T VALUES (:A)<3>|",
        nullptr },
    { "variable", mr::Variable,
        [](TMacroRegoleDlg& d, MacroRules&) {
            type(d.Edit3, qs("A"));
            // The variable's name goes into the rule's origin and its value into the parameters.
            // The markup has to come back as plain characters, not interpreted as formatting.
            d.Memo6->setText(qs("<b>7</b>"));
        },
        kindNumber(RuleKind::ScriptParam), "A", " ", "<b>7</b><3>|", nullptr },
};

class MacroPage : public MacroRules, public ::testing::WithParamInterface<PageCase> { };

TEST_P(MacroPage, StoredAndOpenedAgain)
{
    const PageCase& c = GetParam();
    ASSERT_TRUE(ready);
    TMacroRegoleDlg& d = openNew();
    EXPECT_EQ(d.PageControl1->count(), mr::PageCount);
    d.PageControl1->setCurrentIndex(c.position);
    c.enter(d, *this);
    // Taken before the confirmation, so it records what was entered and not what the window may
    // reset after storing.
    const QString before = pageState(d, c.position);
    // Puts the project back to unmodified, so the change of state checked below can come only from
    // the confirmation.
    pm.SetStato(spOpened);
    confirm(d);
    const int number = d.StoredRule();
    ASSERT_GT(number, 0) << messages().toStdString();
    EXPECT_TRUE(d.isVisible()); // a new rule leaves the window open for the next
    EXPECT_EQ(pm.GetStato(), spModified);
    // A copy, not a reference: the rule in the map is replaced by the edit further down, and the
    // earlier text is needed to compare with.
    const tRegola r = stored(number);
    EXPECT_EQ(r.Tipo, c.kind);
    if (c.origin) {
        EXPECT_EQ(r.Origine, qs(c.origin));
    }
    if (c.destination) {
        EXPECT_EQ(r.Destinazione, qs(c.destination));
    }
    if (c.params) {
        EXPECT_EQ(shown(r.Parametri), c.params);
    }
    if (c.check)
        c.check(r);

    // A window made anew: only the stored rule can put the entries back.
    delete &d;
    // Rules whose kind is edited elsewhere, or not at all, end the test here, with just their
    // stored form checked.
    if (RuleKinds::editor(c.kind) != RuleEditor::MacroWindow)
        return; // the plain macro rules and the CSV rule have nothing to edit
    // Another rule selected in the rule list: the edit still goes to the rule opened.
    const int other = copy("ID");
    TMacroRegoleDlg& e = edit(number);
    ASSERT_TRUE(e.isVisible());
    EXPECT_EQ(e.mode(), TMacroRegoleDlg::Mode::Edit);
    EXPECT_EQ(e.Crea->text(), qs("Modifica Regola"));
    // While a rule is edited, its own page is the one tab shown, so the rule cannot be turned into
    // another kind.
    for (int i = 0; i < e.PageControl1->count(); ++i)
        EXPECT_EQ(e.PageControl1->isTabVisible(i), i == c.position) << i;
    EXPECT_EQ(pageState(e, c.position), before);
    select(other);
    // The colour is the one thing changed, so the parameters must come back identical while the
    // colour differs.
    e.ColorListBox1->setColour(plat::clBlue);
    pm.SetStato(spOpened);
    confirm(e);
    // Confirming an edit hides the window, whereas storing a new rule left it open. The count of 2
    // is the edited rule and the copy rule, so the edit replaced the rule and added none.
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(pm.MapRegole.size(), 2u);
    const tRegola again = stored(number);
    EXPECT_EQ(again.Parametri.size(), r.Parametri.size()) << shown(again.Parametri);
    // The same text, the sealed password of kind 34 kept as it was.
    EXPECT_EQ(again.Parametri, r.Parametri);
    EXPECT_EQ(again.Colore, plat::clBlue);
    EXPECT_EQ(stored(other).Tipo, kindNumber(RuleKind::CopyFields));
    EXPECT_EQ(pm.GetStato(), spModified);

    // The next command shows every page again, for a new rule.
    TMacroRegoleDlg& n = openNew();
    for (int i = 0; i < n.PageControl1->count(); ++i)
        EXPECT_TRUE(n.PageControl1->isTabVisible(i)) << i;
    EXPECT_EQ(n.Crea->text(), qs("Crea Regola"));
}

INSTANTIATE_TEST_SUITE_P(Pages, MacroPage, ::testing::ValuesIn(kPages));

// ---- Refusals, drops and the update-only mode ----

TEST_F(MacroRules, RefusalsSayWhyAndLeaveTheProjectAlone)
{
    ASSERT_TRUE(ready);
    TMacroRegoleDlg& d = openNew();

    // A second rule emptying the destination is refused with a message.
    d.ListBox1->setCurrentRow(0);
    // The first confirmation stores the rule; the state is then reset, so that the refused second
    // one can be seen to leave both the count and the state alone.
    confirm(d);
    ASSERT_EQ(pm.MapRegole.size(), 1u);
    pm.SetStato(spOpened);
    confirm(d);
    EXPECT_EQ(pm.MapRegole.size(), 1u);
    EXPECT_EQ(pm.GetStato(), spOpened);
    EXPECT_TRUE(messages().contains(qs("Cancella contenuto TABELLA DESTINAZIONE")))
        << messages().toStdString();

    // The update page with no origin key: the message, nothing stored, the button enabled.
    d.PageControl1->setCurrentIndex(mr::KeyUpdate);
    // Without an entry among the origin keys and without a link the rule could match no record, so
    // the page refuses it.
    d.LOrg->clear();
    confirm(d);
    EXPECT_EQ(pm.MapRegole.size(), 1u);
    EXPECT_TRUE(messages().contains(qs("Regola di collegamento campi chiave non indicata")));
    EXPECT_TRUE(d.Crea->isEnabled());
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(pm.GetStato(), spOpened);

    // A relative CSV name would land wherever the program runs: refused.
    d.PageControl1->setCurrentIndex(mr::General);
    d.ListBox1->setCurrentRow(8);
    type(d.ECSV, qs("out.csv"));
    confirm(d);
    EXPECT_EQ(pm.MapRegole.size(), 1u);
    EXPECT_TRUE(messages().contains(qs("percorso completo")));

    // Repeat-last with no field, a variable with no name: refused.
    d.ListBox1->setCurrentRow(11);
    // Both refusals are checked together by the count after them, which stays at the one rule
    // stored at the start.
    d.ListBox3->clearSelection();
    confirm(d);
    d.PageControl1->setCurrentIndex(mr::Variable);
    d.Edit3->clear();
    confirm(d);
    EXPECT_EQ(pm.MapRegole.size(), 1u);
    EXPECT_EQ(pm.GetStato(), spOpened);

    // The first press on the counter shows its panel and stores nothing.
    d.PageControl1->setCurrentIndex(mr::General);
    d.ListBox1->setCurrentRow(2);
    d.Button5Click();
    confirm(d);
    EXPECT_TRUE(d.Panel1->isVisible());
    EXPECT_EQ(pm.MapRegole.size(), 1u);

    // The edited rule deleted meanwhile: said so, nothing stored.
    d.PageControl1->setCurrentIndex(mr::Filters);
    type(d.Edit4, qs("N > 1"));
    confirm(d);
    // This filter is stored so that there is a rule to edit; it brings the count to 2 until it is
    // erased.
    const int filter = d.StoredRule();
    ASSERT_GT(filter, 0);
    TMacroRegoleDlg& e = edit(filter);
    // The rule is taken out of the map behind the open window's back. The confirmation must notice
    // the missing number and must not put the rule back.
    pm.MapRegole.erase(filter);
    confirm(e);
    EXPECT_TRUE(messages().contains(qs("non esiste più")));
    EXPECT_EQ(pm.MapRegole.size(), 1u);
}

TEST_F(MacroRules, KeyListsTakeDroppedFieldsAndTheUpdateOnlyModeItsFields)
{
    ASSERT_TRUE(ready);
    TMacroRegoleDlg& d = openNew();
    d.PageControl1->setCurrentIndex(mr::KeyUpdate);
    // As the drag's end delivers it: enter, move, then the drop when the move was taken.
    const auto drop = [](TMacroKeyList* target, listdrag::Role role, TListBoxField& from) {
        // The mime data stays with the lambda, as the events do not own it. The result is false as
        // soon as the move is refused, since a real drag would deliver no drop then.
        std::unique_ptr<QMimeData> mime(listdrag::make(role, &from));
        const QPoint pos(5, 5);
        QDragEnterEvent enter(pos, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(target->viewport(), &enter);
        QDragMoveEvent move(pos, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(target->viewport(), &move);
        if (!move.isAccepted())
            return false;
        QDropEvent ev(QPointF(pos), Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(target->viewport(), &ev);
        return ev.isAccepted();
    };
    TListBoxField& lo = *lists->ListFieldOrg();
    TListBoxField& ld = *lists->ListFieldDest();
    // The field carried is the list's current one, so the current row is set by name before each
    // list is dragged from.
    lo.SetItemIndex(int(lo.items().indexOf(qs("CODE"))));
    ld.SetItemIndex(int(ld.items().indexOf(qs("ID"))));
    ASSERT_EQ(lo.currentItem(), qs("CODE"));
    EXPECT_TRUE(drop(d.LOrg, listdrag::Role::Origin, lo));
    EXPECT_TRUE(drop(d.LOrg, listdrag::Role::Origin, lo)); // twice: listed twice
    EXPECT_FALSE(drop(d.LOrg, listdrag::Role::Destination, ld)); // the other side's list
    EXPECT_TRUE(drop(d.LDest, listdrag::Role::Destination, ld));
    EXPECT_EQ(d.LOrg->itemsText(), QStringList({ qs("CODE"), qs("CODE") }));
    EXPECT_EQ(d.LDest->itemsText(), QStringList { qs("ID") });
    // With CODE listed twice, the current row is set to the second entry; the Delete key takes
    // away that entry and leaves the first.
    d.LOrg->setCurrentRow(1);
    d.LOrg->setFocus();
    QTest::keyClick(d.LOrg, Qt::Key_Delete);
    EXPECT_EQ(d.LOrg->itemsText(), QStringList { qs("CODE") });

    // Deleting hides and clears the "add" option and the changed fields; ignoring only the
    // changed fields.
    d.CheckBox1->setChecked(true);
    d.rd1->item(3)->click();
    // isHidden reads the widget's own flag, so the answer does not depend on whether its page or
    // window is showing.
    EXPECT_TRUE(d.CheckBox1->isHidden());
    EXPECT_FALSE(d.CheckBox1->isChecked());
    EXPECT_TRUE(d.Edit2->isHidden());
    d.rd1->item(2)->click();
    EXPECT_FALSE(d.CheckBox1->isHidden());
    EXPECT_TRUE(d.Edit2->isHidden());
    // Back to the first mode, which is the 0 expected as third token of the rule stored at the
    // end.
    d.rd1->item(0)->click();

    // The changed-fields panel: nothing chosen yet ticks the fields the rules write.
    copy("NOME");
    d.Edit2->clear();
    QTest::mouseClick(d.Button6, Qt::LeftButton);
    ASSERT_TRUE(d.Panel7->isVisible());
    // The copy rule for NOME is the one rule writing a field so far, so NOME is the one box
    // expected to be ticked.
    QStringList ticked;
    for (int i = 0; i < d.CheckListBox1->count(); ++i)
        if (d.CheckListBox1->item(i)->checkState() == Qt::Checked)
            ticked << d.CheckListBox1->item(i)->text();
    EXPECT_EQ(ticked, QStringList { qs("NOME") });
    // SpeedButton4 takes the ticks away, and Button7 closes the panel and writes the choice into
    // Edit2, which is therefore empty.
    QTest::mouseClick(d.SpeedButton4, Qt::LeftButton);
    QTest::mouseClick(d.Button7, Qt::LeftButton);
    EXPECT_FALSE(d.Panel7->isVisible());
    EXPECT_EQ(d.Edit2->text(), QString());
    confirm(d);
    const int number = d.StoredRule();
    ASSERT_GT(number, 0);
    // With no changed fields the rule has six tokens.
    EXPECT_EQ(shown(stored(number).Parametri), "CODE|ID|0|0|0|0|");
    d.hide();

    // "Aggiorna tabella": only the update page, the marked fields as destination keys.
    pm.ShowRegolaUpdate({ qs("CODE"), qs("NOME") });
    EXPECT_EQ(d.mode(), TMacroRegoleDlg::Mode::UpdateOnly);
    EXPECT_EQ(d.LDest->itemsText(), QStringList({ qs("CODE"), qs("NOME") }));
    // The CODE key entered for the previous rule is gone: this mode starts with the origin keys
    // empty and the given fields on the destination side.
    EXPECT_TRUE(d.LOrg->itemsText().isEmpty());
    for (int i = 0; i < d.PageControl1->count(); ++i)
        EXPECT_EQ(d.PageControl1->isTabVisible(i), i == mr::KeyUpdate) << i;
}

// A double click in the main window's field list adds the field to its side's key list, once,
// while the update page shows and the window is open for a new rule; on another page, in the
// update-only mode and after the window is hidden it adds nothing.
TEST_F(MacroRules, DoubleClickedFieldsJoinTheKeyListOfTheirSideOnce)
{
    ASSERT_TRUE(ready);
    // Scrolls the field into view and lets the events run before asking for its rectangle, because
    // a row outside the visible part has no place to click. A failed ASSERT leaves only the
    // lambda.
    const auto dblClick = [](FieldListView* view, const char* field) {
        const int row = int(view->fields()->items().indexOf(qs(field)));
        ASSERT_GE(row, 0) << field;
        view->scrollTo(view->model()->index(row, 0));
        QApplication::processEvents();
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        ASSERT_TRUE(rect.isValid()) << field;
        // A double click as the window system delivers it: the press that selects, then
        // the double click.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    };
    // The field lists' panels as the main window places them.
    QWidget panels;
    auto* layout = new QHBoxLayout(&panels);
    layout->addWidget(lists->originPanel(&panels));
    layout->addWidget(lists->destinationPanel(&panels));
    panels.resize(600, 400);
    panels.show();
    // Waits until the panels are on screen, so the clicks reach lists that have been laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panels));
    FieldListView* org = lists->originView();
    FieldListView* dest = lists->destinationView();
    ASSERT_NE(org, nullptr);
    ASSERT_NE(dest, nullptr);
    TMacroRegoleDlg& d = openNew();
    d.PageControl1->setCurrentIndex(mr::KeyUpdate);
    // The same field is double-clicked twice and must be listed once. Dropping works differently:
    // a field dropped twice is listed twice.
    dblClick(org, "CODE");
    dblClick(org, "CODE");
    dblClick(dest, "ID");
    EXPECT_EQ(d.LOrg->itemsText(), QStringList { qs("CODE") });
    EXPECT_EQ(d.LDest->itemsText(), QStringList { qs("ID") });

    d.PageControl1->setCurrentIndex(mr::General);
    dblClick(org, "NOME");
    // The update page is brought back before the window is hidden, so being hidden is the one
    // reason left for the next double click to add nothing.
    d.PageControl1->setCurrentIndex(mr::KeyUpdate);
    d.hide();
    dblClick(org, "NOME");
    EXPECT_EQ(d.LOrg->itemsText(), QStringList { qs("CODE") });

    // This call also resets the lists: the origin keys become empty and the destination keys are
    // the field given. The double clicks after it must leave both that way.
    pm.ShowRegolaUpdate({ qs("CODE") });
    ASSERT_EQ(d.mode(), TMacroRegoleDlg::Mode::UpdateOnly);
    dblClick(org, "NOME");
    dblClick(dest, "NOME");
    EXPECT_TRUE(d.LOrg->itemsText().isEmpty());
    EXPECT_EQ(d.LDest->itemsText(), QStringList { qs("CODE") });
    d.hide();
}

namespace {
// Entries of the general page with just the rule chosen; the index matches the row in ListBox1.
mr::GeneralEntries generalAt(int index)
{
    mr::GeneralEntries e;
    e.index = index;
    return e;
}
}

TEST_F(MacroRules, SummarySaysWhatHappensToTheOriginFile)
{
    ASSERT_TRUE(ready);
    const QString file = path("clienti.txt");
    // In order: the origin file, the origin's database file and the documents folder. Each summary
    // below draws on the one that concerns it.
    const mr::OriginPaths paths { file, path("origin.sqlite"), qs("/docs/Tessiro") };
    EXPECT_EQ(mr::summary(*mr::buildGeneral(generalAt(4)).rule, paths),
        qs("Dopo l'importazione viene ELIMINATO il file di origine: ") + file);
    // The extension is replaced, not added to: clienti.txt becomes clienti.III in the same folder.
    EXPECT_EQ(mr::summary(*mr::buildGeneral(generalAt(5)).rule, paths),
        qs("Dopo l'importazione il file di origine ") + file + qs(" viene rinominato in ")
            + path("clienti.III"));
    EXPECT_EQ(mr::summary(*mr::buildGeneral(generalAt(6)).rule, paths),
        qs("Dopo l'importazione il file di origine ") + file
            + qs(" viene spostato nella cartella /docs/Tessiro"));
    mr::GeneralEntries csv = generalAt(8);
    csv.csvBesideOrigin = true;
    // The name beside the origin comes from the database path, so origin.sqlite gives origin.csv
    // even though an origin file is given too.
    EXPECT_EQ(mr::summary(*mr::buildGeneral(csv).rule, paths),
        qs("Dopo l'importazione la destinazione viene salvata in CSV: ") + path("origin.csv"));
    // With empty paths there is no place beside the origin, and the sentence has to say that
    // nothing is saved.
    EXPECT_TRUE(mr::summary(*mr::buildGeneral(csv).rule, {}).contains(qs("non viene salvata")));
    // The window names the files of this project's origin: a database table is no file the
    // run deletes; the result goes beside the database file.
    TMacroRegoleDlg& d = openNew();
    d.ListBox1->setCurrentRow(4);
    EXPECT_TRUE(d.LabelSummary->text().contains(qs("l'origine attuale non è un file")))
        << d.LabelSummary->text().toStdString();
    // The project's database file is macro.sqlite, so the window announces macro.csv in the same
    // folder, the file the next test reads after a run.
    d.ListBox1->setCurrentRow(8);
    d.CheckBox4->setChecked(true);
    EXPECT_TRUE(d.LabelSummary->text().endsWith(path("macro.csv")))
        << d.LabelSummary->text().toStdString();
}

TEST_F(MacroRules, SaveAsCsvBesideTheOriginRuns)
{
    ASSERT_TRUE(ready);
    copyAll();
    TMacroRegoleDlg& d = openNew();
    d.ListBox1->setCurrentRow(8);
    d.CheckBox4->setChecked(true);
    confirm(d);
    // Four copy rules and the CSV rule.
    ASSERT_EQ(pm.MapRegole.size(), 5u) << messages().toStdString();
    runPhase();
    QFile csv(path("macro.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << text().toStdString();
    const QString written = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(written.contains(qs("Anna"))) << written.toStdString();
    EXPECT_TRUE(written.contains(qs("O'Brien"))) << written.toStdString();
}

// ---- The stored rules run ----

TEST_F(MacroRules, EmptyRenumberFilterAndQueriesRun)
{
    ASSERT_TRUE(ready);
    // This row has an ID the origin does not hold, so it can disappear only through the rule that
    // empties the destination.
    destTable->exec(qs("INSERT INTO ") + destTable->quoted() + qs(" VALUES (9, 'Z', 'old', 1)"));
    copyAll();
    TMacroRegoleDlg& d = openNew();
    d.ListBox1->setCurrentRow(0); // empty the destination
    confirm(d);
    d.ListBox1->setCurrentRow(2); // renumber N from 100
    pick(d.ComboBox1, "N");
    type(d.Edit1, qs("100"));
    confirm(d);
    d.PageControl1->setCurrentIndex(mr::Filters);
    // Of the origin's N values 5, 20 and 10 the first is filtered out, which leaves the records 2
    // and 3.
    type(d.Edit4, qs("N >= 10"));
    confirm(d);
    // After each post: the origin's name, bound as a value whatever it holds.
    d.PageControl1->setCurrentIndex(mr::AfterPost);
    // The org.( ) parts take the values of the origin record just posted. For record 2 the name
    // becomes O'Brien! with its apostrophe intact; for record 3 the name is NULL, joining it with
    // '!' stays NULL, and the result shows "-".
    d.Memo4->setText(qs("UPDATE ") + destTable->quoted()
        + qs(" SET NOME = org.(NOME) || '!' WHERE ID = org.(ID)"));
    d.cboOrg2->setChecked(false); // on the destination
    d.thread2->setChecked(false);
    confirm(d);
    d.PageControl1->setCurrentIndex(mr::EndQuery);
    // #DEST# stands for the destination table. The query runs once over the rows written, so each
    // CODE gains a single x.
    d.Memo2->setText(qs("UPDATE #DEST# SET CODE = CODE || 'x'"));
    d.cboSceltaF->setChecked(true);
    confirm(d);
    // Four copy rules and the five confirmed above: empty, renumber, filter, after-post and end
    // query.
    ASSERT_EQ(pm.MapRegole.size(), 9u) << messages().toStdString();
    runPhase();
    // Emptied first, filtered, each post's query, the end query; then renumbered (in the
    // order the destination gives).
    EXPECT_EQ(destTable->column("CAST(ID AS VARCHAR(10)) || ':' || CODE || ':' || "
                                "COALESCE(NOME, '-')",
                  "ID"),
        QStringList({ qs("2:Bx:O'Brien!"), qs("3:Cx:-") }))
        << text().toStdString();
    // The values are read in their own order, so the check holds whichever record received 100 and
    // whichever 101.
    EXPECT_EQ(destTable->column("N", "N"), QStringList({ qs("100"), qs("101") }));
}

TEST_F(MacroRules, DuplicateChecksRun)
{
    ASSERT_TRUE(ready);
    // The row has the CODE of origin record 2 but another ID, so record 2 is dropped because of
    // its CODE and not because of a clash of keys. It must survive unchanged as 7:B:old:1.
    destTable->exec(qs("INSERT INTO ") + destTable->quoted() + qs(" VALUES (7, 'B', 'old', 1)"));
    reopen(); // the check looks the value up in the destination's rows
    copyAll();
    TMacroRegoleDlg& d = openNew();
    d.PageControl1->setCurrentIndex(mr::DuplicateCheck);
    pick(d.cboOrg, "CODE");
    pick(d.cboDest, "CODE");
    type(d.ECarConfr, qs("0"));
    confirm(d);
    ASSERT_EQ(pm.MapRegole.size(), 5u) << messages().toStdString();
    runPhase();
    EXPECT_EQ(destRows(), QStringList({ qs("1:A:Anna:5"), qs("3:C:-:10"), qs("7:B:old:1") }))
        << text().toStdString();
}

TEST_F(MacroRules, DeleteDuplicatesAtTheEndRuns)
{
    ASSERT_TRUE(ready);
    // With the same CODE in the three origin records, the check at the end has to leave one row.
    // Which of them stays is not fixed, so the test looks at the count alone.
    orgTable->exec(qs("UPDATE ") + orgTable->quoted() + qs(" SET CODE = 'A'"));
    reopen();
    copyAll();
    TMacroRegoleDlg& d = openNew();
    d.PageControl1->setCurrentIndex(mr::DeleteDuplicates);
    pick(d.cboDestDup, "CODE");
    confirm(d);
    runPhase();
    EXPECT_EQ(destRows().size(), 1) << destRows().join(u' ').toStdString();
}

TEST_F(MacroRules, RepeatLastValueRuns)
{
    ASSERT_TRUE(ready);
    copyAll();
    TMacroRegoleDlg& d = openNew();
    d.ListBox1->setCurrentRow(11);
    selectItems(d.ListBox3, { qs("NOME") });
    confirm(d);
    pm.DisableOptimize = false; // the batch path carries this rule
    runPhase();
    // Record 3 has no name in the origin and takes O'Brien from the record before it; its own N,
    // 10, stays, because the rule lists just NOME.
    EXPECT_EQ(
        destRows(), QStringList({ qs("1:A:Anna:5"), qs("2:B:O'Brien:20"), qs("3:C:O'Brien:10") }))
        << text().toStdString();
}

// ---- The key update, on SQLite and PostgreSQL ----

class MacroKeyUpdate : public MacroProject, public ::testing::WithParamInterface<DbKind> {
protected:
    MacroKeyUpdate()
    {
        open(GetParam());
        windows = std::make_unique<testsupport::ScopedWindowUi>(
            QStringList { qs("TMacroRegoleDlg") }, registerRuleDialogs);
    }
    ~MacroKeyUpdate() override { windows.reset(); }
    std::unique_ptr<testsupport::ScopedWindowUi> windows;
};

TEST_P(MacroKeyUpdate, UpdatesAndAppendsByKey)
{
    // For SQLite no server is needed, so this skip concerns the run against a database server.
    if (!ready)
        GTEST_SKIP() << "no " << GetParam().name << " test server";
    // One of the three origin keys is already there with old values: record 1 must be updated, and
    // 2 and 3 must be added.
    destTable->exec(qs("INSERT INTO ") + destTable->quoted() + qs(" VALUES (1, 'A', 'old', 0)"));
    copyAll();
    TMacroRegoleDlg& d = openNew();
    d.PageControl1->setCurrentIndex(mr::KeyUpdate);
    d.LOrg->addItem(qs("ID"));
    d.LDest->addItem(qs("ID"));
    d.CheckBox1->setChecked(true); // add the missing records
    d.cboDestCiclo->setChecked(true); // walking the origin
    confirm(d);
    const int number = d.StoredRule();
    ASSERT_GT(number, 0);
    // Read as origin key ID, destination key ID, mode 0, add 1, origin loop 1, substring 0.
    EXPECT_EQ(shown(stored(number).Parametri), "ID|ID|0|1|1|0|");
    runPhase();
    EXPECT_EQ(destRows(), QStringList({ qs("1:A:Anna:5"), qs("2:B:O'Brien:20"), qs("3:C:-:10") }))
        << text().toStdString();

    // Edited to "only the empty fields", without adding: the next run fills NOME of row 3
    // only.
    destTable->exec(qs("UPDATE ") + destTable->quoted() + qs(" SET NOME = 'kept' WHERE ID = 1"));
    // Now each kind of row is present: row 1 has the name "kept" that must not become "new", row 3
    // gets an empty name to be filled, and record 4 exists in the origin alone and must not be
    // added.
    orgTable->exec(qs("UPDATE ") + orgTable->quoted() + qs(" SET NOME = 'new'"));
    orgTable->exec(qs("INSERT INTO ") + orgTable->quoted() + qs(" VALUES (4, 'D', 'D', 4)"));
    destTable->exec(qs("UPDATE ") + destTable->quoted() + qs(" SET NOME = NULL WHERE ID = 3"));
    TMacroRegoleDlg& e = edit(number);
    e.rd1->item(1)->click();
    e.CheckBox1->setChecked(false);
    confirm(e);
    // Against the first version the mode went from 0 to 1 and the add flag from 1 to 0; the keys
    // and the origin loop stayed.
    EXPECT_EQ(shown(stored(number).Parametri), "ID|ID|1|0|1|0|");
    // The tables were changed by direct statements, so they are opened again before the run; the
    // emptied name and the new origin record have to be in the data it works on.
    reopen();
    runPhase();
    EXPECT_EQ(destRows(), QStringList({ qs("1:A:kept:5"), qs("2:B:O'Brien:20"), qs("3:C:new:10") }))
        << text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Databases, MacroKeyUpdate, ::testing::Values(kSqlite, kPostgres),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The origin-file rules on a delimited origin ----

class MacroOriginFile : public RunTest, public ::testing::WithParamInterface<int> {
protected:
    MacroOriginFile()
    {
        writeFile("clienti.csv", "ID;NOME\r\n1;Anna\r\n2;Bruno\r\n");
        // The file is opened under a name in capitals while it was written in lower case, which is
        // why the checks of the announced names ignore case.
        org.csv(dir.path(), qs("CLIENTI.CSV"));
        dest.database("SQLLite Native", db, std::nullopt, table.name);
        windows = std::make_unique<testsupport::ScopedWindowUi>(
            QStringList { qs("TMacroRegoleDlg") }, registerRuleDialogs);
    }
    ~MacroOriginFile() override
    {
        // The window is deleted while the manager and the scripted UI are both still there.
        delete TMacroRegoleDlg::Existing(&pm);
        windows.reset();
    }
    // Declared before the table, whose construction needs this path. Both exist by the time the
    // constructor's body passes table.name to the destination.
    QString db = path("dest.sqlite");
    ScratchTable table { qs("SQLite"), db, std::nullopt,
        qs("ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40)") };
    std::unique_ptr<testsupport::ScopedWindowUi> windows;
};

// 4: deleted; 5: renamed to .III in its folder.
TEST_P(MacroOriginFile, TheSummaryNamesTheFileAndTheRunActsOnIt)
{
    for (const char* f : { "ID", "NOME" })
        pm.AddRegolaAvanzata(
            kindNumber(RuleKind::CopyFields), qs(f), qs(f), QString(), plat::clBlack, 0);
    pm.MacroRegole(0, 0);
    TMacroRegoleDlg* d = TMacroRegoleDlg::Existing(&pm);
    ASSERT_NE(d, nullptr);
    // The parameter is the row of the general rule: 4 deletes the file, 5 renames it.
    d->ListBox1->setCurrentRow(GetParam());
    // The sentence is kept before the run, as it is compared afterwards with what really happened
    // to the file.
    const QString said = d->LabelSummary->text();
    EXPECT_TRUE(said.contains(path("clienti.csv"), Qt::CaseInsensitive)) << said.toStdString();
    QTest::mouseClick(d->Crea, Qt::LeftButton);
    ASSERT_EQ(pm.MapRegole.size(), 3u);
    pm.DisableOptimize = true;
    pm.Importa(false, false, nullptr);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString();
    // The rows must have arrived before the file was removed or renamed, so the data is checked
    // along with the file.
    EXPECT_EQ(table.column("NOME", "ID"), QStringList({ qs("Anna"), qs("Bruno") }));
    EXPECT_FALSE(QFileInfo::exists(path("clienti.csv")));
    // The old name is gone under both rules; the renamed file must exist for 5 and must not for 4.
    EXPECT_EQ(QFileInfo::exists(path("clienti.III")), GetParam() == 5);
    if (GetParam() == 5) {
        EXPECT_TRUE(said.endsWith(path("clienti.III"), Qt::CaseInsensitive)) << said.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, MacroOriginFile, ::testing::Values(4, 5));

} // namespace macrorulestest
