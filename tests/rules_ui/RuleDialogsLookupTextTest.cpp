// The lookup, accept and formula pages of the advanced rule window, the text-transformation
// dialog and the separator dialog, driven as a user drives them on a project whose origin and
// destination are real database tables: each case enters a rule, confirms it, reads the
// stored parameters, opens the rule again from the rule list and reads the controls back,
// then runs the phase through the record loop and reads the destination back.

#include "common/RemoteTableServer.h"
#include "common/RuleWindowProject.h"
#include "common/ShippedLanguage.h"

#include "common/WindowUi.h"
#include "endpoints/core/DataSourceLink.h"
#include "engine/core/WebRemoteTableClient.h"
#include "platform/db/DataSet.h"
#include "platform/db/MemTable.h"
#include "platform/widgets/ColourBox.h"
#include "platform/widgets/RadioGroup.h"
#include "project/core/JoinedRuleEdit.h"
#include "project/core/RuleListModel.h"
#include "rules/core/TRegoleAvLookupCore.h"
#include "rules/core/TReplaceDlgCore.h"
#include "rules/core/TSeparatorDlgCore.h"
#include "rules/ui/ConditionPages.h"
#include "rules/ui/RuleDialogs.h"
#include "rules/ui/TRegoleAvAcceptPage.h"
#include "rules/ui/TRegoleAvDlg.h"
#include "rules/ui/TRegoleAvFormulaPage.h"
#include "rules/ui/TRegoleAvLookupPage.h"
#include "rules/ui/TReplace_Dlg.h"
#include "rules/ui/TSeparator_DLG.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TListBoxRegole.h"
#include "widgets/ui/ImportLists.h"
#include "widgets/ui/RuleListView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace runtest;

namespace lookuptexttest {

using namespace rulewindows;

// E1 closes each name in a list of fields, as in CODE E1 NOME E1, and also stands alone where a
// token has no value. E3 parts the terminators of a lookup, and E5 closes each piece of a joined
// copy rule.
const QString E1 = QString(QChar(0x0001));
const QString E3 = QString(QChar(0x0003));
const QString E5 = QString(QChar(0x0005));

// Empty pieces are skipped, so a separator at the end leaves no trace here and a token that is
// truly empty would vanish. The marker characters are written out as <1> and <3>, so parameters 0,
// "Via " and E1 read "0|Via |<1>" in a failure message.
std::string tokensOf(const QString& params, QChar sep = QChar(0x0004))
{
    QString s = params.split(sep, Qt::SkipEmptyParts).join(QLatin1Char('|'));
    s.replace(E1, qs("<1>")).replace(E3, qs("<3>"));
    return s.toStdString();
}

// Gives an expected list the same form as tokensOf, with the same replacements, so the two can be
// compared as text. A new marker would have to be added to both functions.
std::string tokens(const QStringList& t)
{
    QString s = t.join(QLatin1Char('|'));
    s.replace(E1, qs("<1>")).replace(E3, qs("<3>"));
    return s.toStdString();
}

// Letter case is ignored because a table may be listed in another case than it was created with. A
// name that is not in the list gives -1, which selects nothing when passed to setCurrentRow.
int rowNamed(QListWidget* l, const QString& name)
{
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->text().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The project: the origin table (ID, CODE, NOME, N, D) with three rows, the destination
// table (ID, OUT) empty, a lookup table (CODE, NAME) on the same database, the rule list and
// the main window's field lists. On a server kind, the tables are made there.
class Project : public RuleWindowProject {
protected:
    // Removes the advanced window before pm, which belongs to the base class, is destroyed.
    // Nothing happens when no window was opened.
    ~Project() override { delete TRegoleAvDlg::Existing(&pm); }

    // False when the kind's server is not running.
    bool open(const DbKind& k)
    {
        // The server's settings are looked up before any table is made, so a missing server leaves
        // nothing behind. Without a server, settings stays empty and is handed on that way to the
        // tables and the project.
        if (k.server) {
            settings = testsupport::serverSettings(qs(k.server));
            if (!settings)
                return false;
        }
        kind = k;
        // Makes one table on the chosen database. All three go through it, so they share the
        // driver, path and settings that openProject gets at the end.
        auto table = [&](const char* columns) {
            return std::make_unique<ScratchTable>(qs(k.driver), db, settings, qs(columns));
        };
        // Quoted column names: the same upper-case names on every database.
        orgTable = table("\"ID\" INTEGER NOT NULL PRIMARY KEY, \"CODE\" VARCHAR(10), "
                         "\"NOME\" VARCHAR(40), \"N\" INTEGER, \"D\" DATE");
        destTable = table("\"ID\" INTEGER NOT NULL PRIMARY KEY, \"OUT\" VARCHAR(40)");
        lookupTable = table("\"CODE\" VARCHAR(10), \"NAME\" VARCHAR(20)");
        // The lookup table named in the database's own case, as tables made without quotes
        // are.
        const QString folded
            = plat::foldIdentifierCase(plat::sqlSyntaxOf(qs(k.driver)), lookupTable->name);
        // Names already in the database's own case are left alone. Otherwise quoted() is read
        // while name still holds the old name, and name is changed after the rename has worked;
        // the inserts below then address the renamed table.
        if (folded != lookupTable->name) {
            lookupTable->exec(qs("ALTER TABLE ") + lookupTable->quoted() + qs(" RENAME TO ")
                + plat::quoteIdentifier(qs(k.driver), folded));
            lookupTable->name = folded;
        }
        // Code 'Z' has no partner in the lookup table and the third NOME is NULL, so one row
        // serves both the "not found" and the "no value" cases.
        orgTable->exec(qs("INSERT INTO ") + orgTable->quoted()
            + qs(" VALUES (1, 'A', 'Via Roma 1', 5, '2024-06-01'), "
                 "(2, 'B', 'viale Po', 20, '2023-01-01'), (3, 'Z', NULL, 10, '2024-12-31')"));
        lookupTable->exec(qs("INSERT INTO ") + lookupTable->quoted()
            + qs(" VALUES ('A', 'Alfa'), ('B', 'Beta')"));
        // Comes last because the project has to find finished tables, the lookup table under its
        // final name.
        openProject(k.caption, db, settings);
        return true;
    }

    // Earlier selections are cleared first, since the origin list can hold several selected fields
    // and each would be taken as a search field. The origin field is made both selected and
    // current. An unknown destination is not checked: its index is -1 and no field is current.
    void selectFields(const char* origin, const char* destination)
    {
        const int o = int(lo().items().indexOf(qs(origin)));
        ASSERT_GE(o, 0) << origin;
        lo().ClearSelection();
        lo().SetSelected(o, true);
        lo().SetItemIndex(o);
        ld().SetItemIndex(int(ld().items().indexOf(qs(destination))));
    }
    // Asks for a new rule on the given page and returns the window that belongs to pm. Repeated
    // calls give the same object, so whatever one rule left in its controls is present when the
    // next begins. The reference is taken even after a failed null check.
    TRegoleAvDlg& openNew(int page)
    {
        EXPECT_EQ(pm.AddRegolaAvanz(page, QPoint(0, 0)), 1);
        TRegoleAvDlg* dlg = TRegoleAvDlg::Existing(&pm);
        EXPECT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->isVisible());
        return *dlg;
    }
    // The '<null>' text separates a missing value from an empty one, and the quoted column name
    // works on each database the tables are made on.
    QStringList out() { return rowsOf("COALESCE(\"OUT\", '<null>')"); }
    QStringList ids() { return rowsOf("CAST(\"ID\" AS VARCHAR(10))"); }
    // Runs one expression over the destination in ID order and returns it as text. The expression
    // goes into the statement as it is, so it must bring its own quotes.
    QStringList rowsOf(const char* column)
    {
        QStringList o;
        for (const QVariantList& row : destTable->c.queryRows(qs("SELECT ") + qs(column)
                 + qs(" FROM ") + destTable->quoted() + qs(" ORDER BY \"ID\"")))
            o << row.value(0).toString();
        // Reading can leave a transaction open on the connection; it is closed here so that the
        // check holds nothing on the table afterwards.
        if (destTable->c.InTransaction())
            destTable->c.Commit();
        return o;
    }
    // The destination's ID is a NOT NULL key, so a phase needs this rule to write rows at all,
    // whatever other rule is being tested.
    int copyId()
    {
        return pm.AddRegolaAvanzata(
            kindNumber(RuleKind::CopyFields), qs("ID"), qs("ID"), QString(), plat::clBlack, 0);
    }
    // The lookup table also kept as an auxiliary table of the project.
    void saveAuxiliary(const QString& name)
    {
        // Holds the same two pairs as the database's lookup table, so a lookup on either gives the
        // same results and the cases can share their expectations.
        plat::MemTable t;
        t.FieldDefs().Add(qs("CODE"), plat::FieldType::ftWideString, 10);
        t.FieldDefs().Add(qs("NAME"), plat::FieldType::ftWideString, 20);
        t.CreateDataSet();
        t.AppendRecord({ qs("A"), qs("Alfa") });
        t.AppendRecord({ qs("B"), qs("Beta") });
        pm.SaveAuxTable(name, t, QString());
    }

    DbKind kind = kSqlite;
    std::optional<testsupport::ServerSettings> settings;
    QString db = path("lookup.sqlite");
    // Its name can be changed by open() when the database folds names to another case, so tests
    // read the name from here and do not assume it.
    std::unique_ptr<ScratchTable> lookupTable;
};

// The page is found by its type among the window's children. A missing page is reported first, but
// the reference is formed all the same.
TRegoleAvLookupPage& lookupPage(TRegoleAvDlg& d)
{
    auto* p = d.findChild<TRegoleAvLookupPage*>();
    EXPECT_NE(p, nullptr);
    return *p;
}

// ---- The lookup page, against each source, run on each database ----

struct LookupCase {
    const char* name;
    int source; // 0 origin, 1 destination, 2 auxiliary
    bool accept; // the sub-page "Accetta se presente", accepting when found
    // A plain lookup keeps every row, so three are expected; an accepting one drops the row that
    // was not found.
    QStringList ids; // the destination rows after the run
    QStringList out;
};

// Code Z is in none of the sources. The plain lookup still imports its row and leaves OUT NULL,
// while "accept when found" leaves the row out. In the accepting case the list for OUT is not
// compared, because that kind of rule decides on rows and fills no field.
const LookupCase kLookupCases[] = {
    { "OriginTable", 0, false, { qs("1"), qs("2"), qs("3") },
        { qs("Alfa"), qs("Beta"), qs("<null>") } },
    { "DestinationTable", 1, false, { qs("1"), qs("2"), qs("3") },
        { qs("Alfa"), qs("Beta"), qs("<null>") } },
    { "AuxiliaryTable", 2, false, { qs("1"), qs("2"), qs("3") },
        { qs("Alfa"), qs("Beta"), qs("<null>") } },
    { "AcceptWhenFound", 1, true, { qs("1"), qs("2") }, { qs("<null>"), qs("<null>") } },
};

// Each case runs once on each database, two databases by four cases, so eight tests.
class LookupPage : public Project,
                   public ::testing::WithParamInterface<std::tuple<DbKind, LookupCase>> { };

TEST_P(LookupPage, StoredReopenedAndRun)
{
    const auto& [k, c] = GetParam();
    // A database whose server is not running ends the test at this point through the macro; SQLite
    // has no server and goes on.
    if (!open(k))
        SKIP_OR_FAIL_WITHOUT(settings, k.server);
    testsupport::ScopedWindowUi windows({}, registerRuleDialogs);
    // Nothing was named as real when the scope was made, so the advanced window is added here
    // before it is first opened.
    windows->real.insert(qs("TRegoleAvDlg"));
    const QString table = c.source == 2 ? qs("LKAUX") : lookupTable->name;
    if (c.source == 2)
        saveAuxiliary(table);
    const int copy = copyId();
    selectFields("CODE", "OUT");
    TRegoleAvDlg& d = openNew(4);
    TRegoleAvLookupPage& p = lookupPage(d);
    ASSERT_EQ(d.PageControl4->currentWidget(), &p);
    // The tabs stand in the order of the source numbers, so the case's number serves as tab index
    // and later as first stored token.
    p.TabSet1->setCurrentIndex(c.source);
    // The filter lists the table by a part of its name, letter case ignored.
    type(p.SearchOrg, table.mid(2, 4).toLower());
    // Looked up after the filter has been applied, because filtering changes the rows.
    const int t = rowNamed(p.ListTableRicerca, table);
    ASSERT_GE(t, 0) << table.toStdString();
    // Choosing the table fills the list of its fields, which the next line relies on. The compare
    // field and the result field can be set only after this step.
    p.ListTableRicerca->setCurrentRow(t);
    ASSERT_GE(rowNamed(p.ListaCampiL, qs("CODE")), 0);
    p.ListaCampiL->setCurrentRow(rowNamed(p.ListaCampiL, qs("CODE")));
    p.cboResult->setCurrentIndex(p.cboResult->findText(qs("NAME")));
    if (c.accept)
        p.PageControl1->setCurrentIndex(1);
    // This box is stored as the eighth token; setting it to 0 keeps it apart from the 200 that a
    // rule without that token shows.
    type(p.ECarConfr, qs("0"));
    // Taken before confirming, to be compared with what the window shows when the rule is opened
    // again.
    const regoleav::LookupEntries entered = p.Entries();
    QTest::mouseClick(d.Button14, Qt::LeftButton);
    ASSERT_FALSE(d.isVisible());
    const int number = d.StoredRule();
    ASSERT_GT(number, 0);
    const tRegola stored = pm.MapRegole.at(number);
    EXPECT_EQ(
        stored.Tipo, c.accept ? kindNumber(RuleKind::LookupAccept) : kindNumber(RuleKind::Lookup));
    EXPECT_EQ(stored.Origine, qs("CODE"));
    EXPECT_EQ(stored.Destinazione, qs("OUT"));
    // The first lookup of a project gets link number 1, which is also the fifth token of the
    // parameters.
    EXPECT_EQ(stored.Collegamento, 1);
    // The expected name is read from the list, because the search above ignores letter case and
    // the rule stores the name as the page lists it.
    const QString pageTable = p.ListTableRicerca->item(t)->text();
    // In order: source, table, compare field, result field, link, then the options. The tenth
    // token, 1, is the trim box left ticked, and the single blank at the end means that there is
    // no run condition.
    QStringList expected { QString::number(c.source), pageTable, qs("CODE"), qs("NAME"), qs("1"),
        qs("0"), qs("0"), qs("0"), qs("0"), qs("1"), qs(" ") };
    // The accepting kind puts one more token in front; here it is 0, and the rest has the same
    // layout.
    if (c.accept)
        expected.prepend(qs("0"));
    EXPECT_EQ(tokensOf(stored.Parametri), tokens(expected));

    // Reopened from the rule list: the same entries, the link number shown; confirmed as it
    // is, the same text and link number.
    selectFields("ID", "ID");
    doubleClick(number);
    ASSERT_TRUE(d.isVisible());
    EXPECT_EQ(d.Button14->text(), qs("Modifica Regola"));
    EXPECT_EQ(lo().currentItem(), qs("CODE"));
    // The lists were moved to other fields before the double click, so equal entries come from the
    // stored rule and not from what was left on screen.
    EXPECT_EQ(p.Entries(), entered);
    EXPECT_EQ(p.Label7->text(), qs("1"));
    QTest::mouseClick(d.Button14, Qt::LeftButton);
    EXPECT_EQ(d.StoredRule(), number);
    EXPECT_EQ(pm.MapRegole.at(number).Parametri, stored.Parametri);
    // Confirming an existing lookup keeps its link. A new number would cut off rules that refer to
    // the lookup by the old one.
    EXPECT_EQ(pm.MapRegole.at(number).Collegamento, 1);
    EXPECT_EQ(pm.MapRegole.size(), 2u);
    EXPECT_EQ(pm.MapRegole.at(copy).Tipo, kindNumber(RuleKind::CopyFields));

    runPhase();
    EXPECT_EQ(ids(), c.ids) << text().toStdString();
    // An accepting rule writes nothing to OUT, so the imported rows are its whole result.
    if (!c.accept) {
        EXPECT_EQ(out(), c.out) << text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, LookupPage,
    ::testing::Combine(::testing::Values(kSqlite, kPostgres), ::testing::ValuesIn(kLookupCases)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// Opens the project on SQLite, which needs no server. A fatal failure in SetUp makes the framework
// skip the test body, so the tests below may take the project as open.
class Pages : public Project {
protected:
    void SetUp() override { ASSERT_TRUE(open(kSqlite)); }
};

// Goes through the refusals first, then stores a lookup with every extra option set, then starts a
// second rule in the same window. The window is one object kept between rules, so leftovers of the
// first would end up in the second if the page were not reset.
TEST_F(Pages, LookupChecksRunConditionAndANewRuleStartsFromTheDefaults)
{
    testsupport::ScopedWindowUi windows({}, registerRuleDialogs);
    windows->real.insert(qs("TRegoleAvDlg"));
    copyId();
    selectFields("CODE", "OUT");
    TRegoleAvDlg& d = openNew(4);
    TRegoleAvLookupPage& p = lookupPage(d);
    // Nothing chosen: refused, the window stays.
    QTest::mouseClick(d.Button14, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(windows->questions().back().text, qs("Dati regola incompleti"));
    // One compare field is chosen here while the origin still has one selected field; the next
    // step raises that to two and breaks the balance.
    p.ListTableRicerca->setCurrentRow(rowNamed(p.ListTableRicerca, lookupTable->name));
    p.ListaCampiL->setCurrentRow(rowNamed(p.ListaCampiL, qs("CODE")));
    p.cboResult->setCurrentIndex(p.cboResult->findText(qs("NAME")));
    // Two origin fields searched with one compare field: refused.
    lo().SetSelected(int(lo().items().indexOf(qs("NOME"))), true);
    QTest::mouseClick(d.Button14, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(windows->questions().back().text,
        qs("Numero campi ricerca diverso da numero campi valori"));
    EXPECT_EQ(pm.IndexRegole, 0); // no link number spent on a refused rule
    // Back to one origin field, which matches the one compare field and lets the rule be confirmed
    // later.
    selectFields("CODE", "OUT");
    // The run condition: only records whose N is 5 are looked up; two terminators.
    QTest::mouseClick(p.Button4, Qt::LeftButton);
    EXPECT_TRUE(p.Panel4->isVisible());
    p.ListBox3->setCurrentRow(rowNamed(p.ListBox3, qs("N")));
    // The condition is kept as field and value with a semicolon between them, here N;5, once the
    // panel's button is pressed.
    type(p.Edit14, qs("5"));
    QTest::mouseClick(p.Button2, Qt::LeftButton);
    EXPECT_FALSE(p.Panel4->isVisible());
    EXPECT_EQ(p.CondizioneLookup, qs("N;5"));
    // Each box holds one terminator. Reading stops at the first empty box, so with the third left
    // empty a text in the fourth is ignored and the rule stores a blank, E3 and a hyphen.
    type(p.L[0], qs(" "));
    type(p.L[1], qs("-"));
    type(p.L[3], qs("x")); // after an empty box: not taken
    p.cboTrim->setChecked(false);
    type(p.ECarConfr, qs("3"));
    QTest::mouseClick(d.Button14, Qt::LeftButton);
    ASSERT_FALSE(d.isVisible());
    const int number = d.StoredRule();
    // Beside the plain form, the eighth token is the typed 3, the tenth is 0 because trimming is
    // off, the eleventh is the run condition, and a twelfth holds the terminators.
    EXPECT_EQ(tokensOf(pm.MapRegole.at(number).Parametri),
        tokens({ qs("0"), lookupTable->name, qs("CODE"), qs("NAME"), qs("1"), qs("0"), qs("0"),
            qs("3"), qs("0"), qs("0"), qs("N;5"), qs(" ") + E3 + qs("-") }));

    // A new rule: no table, no fields, no run condition, no link number.
    TRegoleAvDlg& again = openNew(4);
    // The same window comes back, so each empty control below was cleared by the page and is not
    // simply new.
    EXPECT_EQ(&again, &d);
    EXPECT_TRUE(p.CondizioneLookup.isEmpty());
    EXPECT_EQ(p.ListTableRicerca->currentRow(), -1);
    EXPECT_EQ(p.ListaCampiL->count(), 0);
    EXPECT_EQ(p.cboResult->count(), 0);
    EXPECT_TRUE(p.Label7->text().isEmpty());
    EXPECT_EQ(p.TabSet1->currentIndex(), 0);
    // ... and once the table is chosen, it stores no condition.
    p.ListTableRicerca->setCurrentRow(rowNamed(p.ListTableRicerca, lookupTable->name));
    p.ListaCampiL->setCurrentRow(rowNamed(p.ListaCampiL, qs("CODE")));
    p.cboResult->setCurrentIndex(p.cboResult->findText(qs("NAME")));
    QTest::mouseClick(d.Button14, Qt::LeftButton);
    const tRegola second = pm.MapRegole.at(d.StoredRule());
    // Link numbers go on counting: the refused attempts used none, the first stored lookup took 1,
    // and this one takes 2.
    EXPECT_EQ(second.Collegamento, 2);
    EXPECT_EQ(tokensOf(second.Parametri).find("N;5"), std::string::npos);
    // This second lookup has no run condition. Left in place it would find Beta for the second
    // record and hide what the first rule's condition does.
    pm.MapRegole.erase(d.StoredRule());

    runPhase();
    // The lookup runs for the record whose N is 5 only; the others are imported without it.
    EXPECT_EQ(out(), (QStringList { qs("Alfa"), qs("<null>"), qs("<null>") }))
        << text().toStdString();
}

// A remote-table origin: the lookup page asks the server for the table's structure (an empty
// query on the quoted name) and lists its fields; a table the server does not have says the
// server's reason and lists nothing.
TEST_F(Pages, ALookupOnARemoteTableListsItsFieldsFromTheServer)
{
    // Declared first so that it outlives the guard and the windows below: local objects are
    // destroyed in reverse order, and the client is uninstalled while the server still exists.
    remoteserver::RemoteTableServer server(path("remote.db"));
    server.exec(qs("CREATE TABLE CLIENTI (CODICE TEXT, RAGIONE TEXT)"));
    WebRemoteTableClient::install();
    // The client is installed for the whole program, so it has to be removed even when an ASSERT
    // leaves the test early; a destructor does that, a call on the last line would not.
    struct Uninstall {
        ~Uninstall() { WebRemoteTableClient::uninstall(); }
    } uninstall;
    testsupport::ScopedWindowUi windows({}, registerRuleDialogs);
    windows->real.insert(qs("TRegoleAvDlg"));
    copyId();
    selectFields("CODE", "OUT");
    TRegoleAvDlg& d = openNew(4);
    TRegoleAvLookupPage& p = lookupPage(d);
    p.TabSet1->setCurrentIndex(0);
    // The origin becomes a remote one after the window has been opened on the SQLite project, so
    // the steps up to here do not depend on the server.
    org.imp.TipoFile = qs("QVREST");
    org.imp.ConnessioneRest = server.connection();
    // Puts one table name into the list by hand and calls the double-click handler directly, since
    // the names listed for the SQLite origin are not those of the server.
    const auto choose = [&](const char* table) {
        p.ListTableRicerca->clear();
        p.ListTableRicerca->addItem(qs(table));
        p.ListTableRicerca->setCurrentRow(0);
        p.ListTableRicercaDblClick();
    };
    choose("CLIENTI");
    QStringList listed;
    for (int i = 0; i < p.ListaCampiL->count(); ++i)
        listed << p.ListaCampiL->item(i)->text();
    EXPECT_EQ(listed, QStringList({ qs("CODICE"), qs("RAGIONE") }));
    // Makes sure that a request arrived before the last one is read; back() on an empty container
    // is undefined.
    ASSERT_FALSE(server.received.empty());
    // The condition 1 = 0 is true for no row, so the answer carries the column names and no data.
    EXPECT_EQ(server.received.back().command, qs("SELECT * FROM CLIENTI WHERE 1 = 0"));

    // The count is taken before the second table so that the warning checked below is known to be
    // a new one.
    const std::size_t asked = windows->questions().size();
    choose("MANCA");
    EXPECT_EQ(p.ListaCampiL->count(), 0);
    ASSERT_GT(windows->questions().size(), asked);
    EXPECT_EQ(windows->questions().back().kind, plat::ScriptedUi::Kind::Warn);
    EXPECT_FALSE(windows->questions().back().text.isEmpty());
    // The origin type is emptied again before the window is hidden and the fixture is taken down,
    // so neither works on a remote origin.
    org.imp.TipoFile.clear();
    d.hide();
}

// An older rule has five tokens where the present form has eleven. It must open with defaults in
// place of the missing ones and, once confirmed, be stored in full without a change to its fields,
// their order or its link.
TEST_F(Pages, LookupOfTwoFieldsKeepsTheirOrderAndAnOlderRuleLoadsItsDefaults)
{
    testsupport::ScopedWindowUi windows({}, registerRuleDialogs);
    windows->real.insert(qs("TRegoleAvDlg"));
    // A rule of the older form: five tokens, two compare fields.
    const int number = pm.AddRegolaAvanzata(kindNumber(RuleKind::Lookup),
        qs("CODE") + E1 + qs("NOME") + E1, qs("OUT"),
        params(
            { qs("0"), lookupTable->name, qs("NAME") + E1 + qs("CODE") + E1, qs("NAME"), qs("7") }),
        plat::clBlack, 7);
    pm.EditRegola(number);
    TRegoleAvDlg& d = *TRegoleAvDlg::Existing(&pm);
    TRegoleAvLookupPage& p = lookupPage(d);
    ASSERT_TRUE(d.isVisible());
    // The rule has no eighth token, so the box shows the default 200.
    EXPECT_EQ(p.ECarConfr->text(), qs("200"));
    EXPECT_FALSE(p.cboLookUpDest->isChecked());
    EXPECT_EQ(p.Label7->text(), qs("7"));
    // The origin holds CODE and NOME, each closed by E1, and both have to be selected for the
    // number of search fields to equal the number of compare fields.
    EXPECT_EQ(lo().selCount(), 2);
    // The stored order of the compare fields stays, whatever the list's sort.
    EXPECT_EQ(
        regoleav::chosenFields(p.Entries().compare), (QStringList { qs("NAME"), qs("CODE") }));
    QTest::mouseClick(d.Button14, Qt::LeftButton);
    const tRegola r = pm.MapRegole.at(number);
    EXPECT_EQ(r.Origine, qs("CODE") + E1 + qs("NOME") + E1);
    // The first five tokens return as they were, link 7 included, and six defaults follow: 0, 0,
    // 200, 0, 1 and the blank for no run condition.
    EXPECT_EQ(tokensOf(r.Parametri),
        tokens({ qs("0"), lookupTable->name, qs("NAME") + E1 + qs("CODE") + E1, qs("NAME"), qs("7"),
            qs("0"), qs("0"), qs("200"), qs("0"), qs("1"), qs(" ") }));
}

// ---- The accept page ----

struct AcceptCase {
    const char* name;
    // The origin field selected before the window opens. Its type decides which condition page is
    // shown.
    const char* origin;
    std::function<void(ConditionPages&)> enter;
    int page;
    // Page, condition index and value. A condition that needs no value ends after two tokens.
    QStringList tokens;
    QStringList ids;
};

// Traced on the origin rows: "Via" begins 'Via Roma 1' but not 'viale Po', since letter case
// counts, so row 1 is left. Above 7 are 20 and 10, rows 2 and 3. After 1 March 2024 lie the dates
// of rows 1 and 3. A NOME that is not empty leaves rows 1 and 2. The date is stored day first.
const AcceptCase kAcceptCases[] = {
    { "TextBeginsWith", "NOME",
        [](ConditionPages& n) {
            // Combo is indexed by page, 0 for text, 1 for dates and 2 for numbers, and its current
            // index is stored as the condition.
            n.Combo[0]->setCurrentIndex(4);
            type(n.TextValue, qs("Via"));
        },
        0, { qs("0"), qs("4"), qs("Via") }, { qs("1") } },
    { "NumberAbove", "N",
        [](ConditionPages& n) {
            n.Combo[2]->setCurrentIndex(3);
            type(n.NumberValue, qs("7"));
        },
        2, { qs("2"), qs("3"), qs("7") }, { qs("2"), qs("3") } },
    { "DateAfterDayFirst", "D",
        [](ConditionPages& n) {
            n.Combo[1]->setCurrentIndex(0);
            n.DateValue->setDate(QDate(2024, 3, 1));
        },
        1, { qs("1"), qs("0"), qs("01/03/2024") }, { qs("1"), qs("3") } },
    { "TextNotEmptyNoValue", "NOME", [](ConditionPages& n) { n.Combo[0]->setCurrentIndex(1); }, 0,
        { qs("0"), qs("1") }, { qs("1"), qs("2") } },
};

// Uses the project that Pages opens, so each case starts from fresh tables and an empty rule list.
class AcceptPage : public Pages, public ::testing::WithParamInterface<AcceptCase> { };

// Selects the field, opens the accept page, enters the case's condition and confirms. The rule is
// then opened from the list and confirmed once more before the phase runs, so the imported rows
// also prove that reopening did not alter it.
TEST_P(AcceptPage, StoredReopenedAndRun)
{
    const AcceptCase& c = GetParam();
    testsupport::ScopedWindowUi windows({}, registerRuleDialogs);
    windows->real.insert(qs("TRegoleAvDlg"));
    copyId();
    selectFields(c.origin, "OUT");
    TRegoleAvDlg& d = openNew(6);
    auto* page = d.findChild<TRegoleAvAcceptPage*>();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(d.PageControl4->currentWidget(), page);
    EXPECT_EQ(page->Notebook1->currentIndex(), c.page); // by the field's category
    c.enter(*page->Notebook1);
    // Kept for the comparison after reopening, because the page is emptied in between.
    const regoleav::PageCondition entered = page->Notebook1->condition();
    QTest::mouseClick(d.Button14, Qt::LeftButton);
    const int number = d.StoredRule();
    ASSERT_GT(number, 0);
    EXPECT_EQ(pm.MapRegole.at(number).Tipo, kindNumber(RuleKind::AcceptOrigin));
    EXPECT_EQ(tokensOf(pm.MapRegole.at(number).Parametri), tokens(c.tokens));
    // Another field selected and the boxes changed; the rule opens as it was entered.
    selectFields("ID", "ID");
    // Emptying the page first means that what is read after the double click was loaded from the
    // rule.
    page->Notebook1->setCondition({});
    doubleClick(number);
    ASSERT_TRUE(d.isVisible());
    EXPECT_EQ(page->Notebook1->condition().onto({}), entered.onto({}));
    QTest::mouseClick(d.Button14, Qt::LeftButton);
    runPhase();
    EXPECT_EQ(ids(), c.ids) << text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, AcceptPage, ::testing::ValuesIn(kAcceptCases),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The formula page ----

TEST_F(Pages, FormulaFromDroppedFieldsWithItsConditionStoredReopenedAndRun)
{
    testsupport::ScopedWindowUi windows({}, registerRuleDialogs);
    windows->real.insert(qs("TRegoleAvDlg"));
    copyId();
    // The field is selected in the lists, but the formula takes its fields from its own text, and
    // the stored rule accordingly has a blank origin.
    selectFields("N", "OUT");
    TRegoleAvDlg& d = openNew(8);
    auto* f = d.findChild<TRegoleAvFormulaPage*>();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(d.PageControl4->currentWidget(), f);
    type(f->Edit1, qs("2 *"));
    // Calls the drop handler directly, with true for an origin field. The field is added after
    // what is already typed, with a blank between, in the form org.(N).
    f->Edit1DragDrop(true, qs("N"));
    EXPECT_EQ(f->Edit1->text(), qs("2 * org.(N)"));
    // Ticking the condition shows the second edit box, which holds the value to be tested and can
    // differ from the formula.
    f->CboApplicaRF->setChecked(true);
    EXPECT_TRUE(f->Edit2->isVisible());
    f->Edit2DragDrop(true, qs("N"));
    EXPECT_EQ(f->Edit2->text(), qs("org.(N)"));
    EXPECT_EQ(f->Notebook2->currentIndex(), 2); // a number
    f->Notebook2->Combo[2]->setCurrentIndex(3); // "è maggiore di"
    type(f->Notebook2->NumberValue, qs("6"));
    QTest::mouseClick(d.Button14, Qt::LeftButton);
    const int number = d.StoredRule();
    ASSERT_GT(number, 0);
    const tRegola r = pm.MapRegole.at(number);
    EXPECT_EQ(r.Tipo, kindNumber(RuleKind::Formula));
    EXPECT_EQ(r.Origine, qs(" "));
    // The formula, the flag 1 for a condition, the tested expression, then page 2, condition index
    // 3 and the value 6.
    EXPECT_EQ(tokensOf(r.Parametri),
        tokens({ qs("2 * org.(N)"), qs("1"), qs("org.(N)"), qs("2"), qs("3"), qs("6") }));
    // Both controls are cleared so that their contents after the double click must come from the
    // rule.
    f->Edit1->clear();
    f->CboApplicaRF->setChecked(false);
    doubleClick(number);
    EXPECT_EQ(f->Edit1->text(), qs("2 * org.(N)"));
    EXPECT_TRUE(f->CboApplicaRF->isChecked());
    EXPECT_EQ(f->Notebook2->condition().number, qs("6"));
    QTest::mouseClick(d.Button14, Qt::LeftButton);
    EXPECT_EQ(pm.MapRegole.at(number).Parametri, r.Parametri);
    // N is 5, 20 and 10. The first is not above 6, so the formula is skipped and OUT stays NULL;
    // the others give 2 * 20 = 40 and 2 * 10 = 20.
    runPhase();
    EXPECT_EQ(out(), (QStringList { qs("<null>"), qs("40"), qs("20") })) << text().toStdString();

    // A formula with no condition and nothing typed keeps its place: the flag is not read
    // as the formula.
    selectFields("N", "OUT");
    openNew(8);
    f->Edit1->clear();
    f->CboApplicaRF->setChecked(false);
    QTest::mouseClick(d.Button14, Qt::LeftButton);
    const auto empty = pm.MapRegole.at(d.StoredRule()).Parametri;
    // An empty formula is stored as E1. Without that mark the skipped empty piece would let the
    // flag 0 move to the front and be taken for the formula.
    EXPECT_EQ(tokensOf(empty).substr(0, 5), "<1>|0");

    // Without the record loop the page is not offered for a new rule, but an edited formula
    // shows it.
    pm.DisableOptimize = false;
    // Opened without naming a page, because the formula page is not on offer here and could not be
    // asked for.
    openNew(-1);
    EXPECT_FALSE(d.PageControl4->isTabVisible(d.PageControl4->indexOf(f)));
    doubleClick(number);
    EXPECT_TRUE(d.PageControl4->isTabVisible(d.PageControl4->indexOf(f)));
    d.hide();
}

// ---- The text-transformation dialog ----

struct ReplaceCase {
    const char* name;
    const char* field;
    // Says which field list the dialog is started from. It is also the first token of the stored
    // parameters, which is where the rule keeps its side.
    int list; // 0 origin, 1 destination
    int page;
    std::function<void(TReplace_Dlg&)> enter;
    TTipoRegola kind;
    // The expected parameters, with E1 wherever a text was left empty.
    QStringList tokens;
};

// One or more cases for each page of the dialog. Each enters as little as it can, so the remaining
// tokens show the defaults that are stored beside it. Empty texts appear as E1: replacing "Via "
// with nothing gives 0, "Via ", E1, and padding to length 8 with zeros starts 0, E1, E1 because
// neither text to add was typed.
const ReplaceCase kReplaceCases[] = {
    { "ReplaceWithNothing", "NOME", 0, replacedlg::pgReplace,
        [](TReplace_Dlg& d) { type(d.ECerca, qs("Via ")); }, kindNumber(RuleKind::Replace),
        { qs("0"), qs("Via "), E1 } },
    { "DeleteFromTheDestination", "OUT", 1, replacedlg::pgDelete,
        [](TReplace_Dlg& d) {
            type(d.EElimina, qs("x"));
            d.RadioOpzioni->setItemIndex(0);
        },
        kindNumber(RuleKind::DeleteChars), { qs("1"), qs("x"), qs("0"), qs("0") } },
    { "DeleteTheSecondSeries", "NOME", 0, replacedlg::pgDelete,
        [](TReplace_Dlg& d) {
            d.RadioAltre->setItemIndex(5);
            d.SpinSerie->setValue(2);
            d.cboDallaFine->setChecked(true);
        },
        kindNumber(RuleKind::DeleteChars),
        { qs("0"), E1, qs("2"), qs("5"), qs("5"), qs("1"), qs("2"), E1, qs("0") } },
    { "CutAfterTheLastNumber", "NOME", 0, replacedlg::pgCut,
        [](TReplace_Dlg& d) { d.cboUltimoNumero->setChecked(true); }, kindNumber(RuleKind::CutText),
        { qs("0"), E1, qs("1"), qs("0") } },
    { "ExtractBetween", "OUT", 1, replacedlg::pgExtract,
        [](TReplace_Dlg& d) {
            // The field is chosen by name and stored as the third token; the opening mark follows
            // it, and the closing mark, left empty, is E1.
            d.cboCampo->setCurrentIndex(d.cboCampo->findText(qs("OUT")));
            type(d.EIniziale, qs("("));
            d.RadioEsegui->setItemIndex(2);
        },
        kindNumber(RuleKind::ExtractBetween),
        { qs("1"), qs("0"), qs("OUT"), qs("("), E1, qs("0"), qs("0"), qs("2") } },
    { "PadLeft", "NOME", 0, replacedlg::pgPad,
        [](TReplace_Dlg& d) {
            d.cboZeri->setChecked(true);
            type(d.ELunghezza, qs("8"));
        },
        kindNumber(RuleKind::PadText), { qs("0"), E1, E1, qs("1"), qs("0"), qs("8"), qs("0") } },
    { "Format", "N", 0, replacedlg::pgFormat, [](TReplace_Dlg& d) { type(d.EFormato, qs("0.0")); },
        kindNumber(RuleKind::FormatValue), { qs("0"), qs("0.0") } },
    { "Capitals", "NOME", 0, replacedlg::pgCase,
        [](TReplace_Dlg& d) { d.RadioAction->setItemIndex(2); }, kindNumber(RuleKind::LetterCase),
        { qs("0"), qs("2") } },
};

class ReplaceDialog : public Pages, public ::testing::WithParamInterface<ReplaceCase> { };

TEST_P(ReplaceDialog, StoredAndReopenedFromTheRuleList)
{
    const ReplaceCase& c = GetParam();
    testsupport::ScopedWindowUi windows({ qs("TReplace_Dlg") }, registerRuleDialogs);
    // The dialog reads the field from the current item of this list, so the item has to be set
    // before the dialog is run.
    TListBoxField& list = c.list == 0 ? lo() : ld();
    list.SetItemIndex(int(list.items().indexOf(qs(c.field))));
    replacedlg::Entries entered;
    windows->drive([&](QWidget* w) {
        auto* d = qobject_cast<TReplace_Dlg*>(w);
        ASSERT_NE(d, nullptr);
        // The pages on offer depend on the field's type, so this confirms that the case's page is
        // open to its field before it is selected.
        EXPECT_TRUE(d->PageControl1->isTabVisible(c.page));
        d->PageControl1->setCurrentIndex(c.page);
        c.enter(*d);
        // Captured before the button is pressed, since the dialog closes on it.
        entered = d->Entries();
        QTest::mouseClick(d->BtnCrea, Qt::LeftButton);
    });
    const plat::Ui::DialogResult made = plat::Ui::instance().runDialog(qs("TReplace_Dlg"),
        { { qs("manager"), QVariant::fromValue<QObject*>(&pm) },
            { qs("list"), QVariant::fromValue<QObject*>(&list) } });
    ASSERT_TRUE(made.accepted);
    const int number = made.outputs.value(qs("number")).toInt();
    ASSERT_GT(number, 0);
    const tRegola r = pm.MapRegole.at(number);
    EXPECT_EQ(r.Tipo, c.kind);
    // The field is stored as origin even when it was picked in the destination list, and the
    // destination is blank; the first token tells the two sides apart.
    EXPECT_EQ(r.Origine, qs(c.field));
    EXPECT_EQ(r.Destinazione, qs(" "));
    EXPECT_EQ(tokensOf(r.Parametri), tokens(c.tokens));
    EXPECT_EQ(pm.GetStato(), spModified);

    // The double click on the rule opens it on its page alone, as it was entered.
    windows->drive([&](QWidget* w) {
        auto* d = qobject_cast<TReplace_Dlg*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->BtnCrea->text(), qs("Modifica regola"));
        for (int i = 0; i < d->PageControl1->count(); ++i)
            EXPECT_EQ(d->PageControl1->isTabVisible(i), i == c.page) << i;
        const replacedlg::Entries back = d->Entries();
        EXPECT_EQ(back.page, entered.page);
        // The two sets of entries are compared by the parameters they build, with the same invoker
        // and colour for both, so any difference lies in the entries.
        EXPECT_EQ(replacedlg::build(back, d->Invoker(), 0).Parametri,
            replacedlg::build(entered, d->Invoker(), 0).Parametri);
        QTest::mouseClick(d->BtnCrea, Qt::LeftButton);
    });
    doubleClick(number);
    EXPECT_TRUE(windows->allDriven());
    EXPECT_EQ(pm.MapRegole.at(number).Parametri, r.Parametri);
    // Confirming the reopened dialog replaced the rule and did not add a second one.
    EXPECT_EQ(pm.MapRegole.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceDialog, ::testing::ValuesIn(kReplaceCases),
    [](const auto& info) { return std::string(info.param.name); });

// The replace window and the advanced rule window's lookup page with English chosen: a table
// of their controls and the texts they show.
TEST_F(Pages, ReplaceAndLookupWindowsSpeakEnglish)
{
    // Set before any window is created, because the captions are read as soon as each window is
    // open.
    const testsupport::ShippedLanguage english("en");
    testsupport::ScopedWindowUi windows({ qs("TReplace_Dlg") }, registerRuleDialogs);
    lo().SetItemIndex(int(lo().items().indexOf(qs("NOME"))));
    windows->drive([](QWidget* w) {
        auto* d = qobject_cast<TReplace_Dlg*>(w);
        ASSERT_NE(d, nullptr);
        // Pairs of shown and expected text, so one loop can check them all and a failure shows
        // both. The texts are copied out of the controls here and do not follow later changes.
        const std::pair<QString, const char*> shown[] = {
            { d->windowTitle(), "Replace" },
            { d->PageControl1->tabText(0), "Replace" },
            { d->PageControl1->tabText(1), "Delete" },
            { d->PageControl1->tabText(2), "Cut" },
            { d->PageControl1->tabText(3), "Extract from" },
            { d->PageControl1->tabText(4), "Add" },
            { d->PageControl1->tabText(6), "Convert" },
            { d->PageControl2->tabText(1), "Other deletions" },
            { d->RadioOpzioni->title(), "Options" },
            { d->cboDallaFine->text(), "Start from the end" },
            { d->cboSoloVuoto->text(), "Run only if the destination field is empty" },
            { d->cboZeri->text(), "Pad with leading zeros" },
            { d->BtnCrea->text(), "Create rule" },
            { d->BtnAnnulla->text(), "Cancel" },
        };
        for (const auto& [text, expected] : shown)
            EXPECT_EQ(text, qs(expected));
        // Closed by cancelling, so the lookup part below starts without a rule from this dialog.
        d->reject();
    });
    EXPECT_FALSE(plat::Ui::instance()
                     .runDialog(qs("TReplace_Dlg"),
                         { { qs("manager"), QVariant::fromValue<QObject*>(&pm) },
                             { qs("list"), QVariant::fromValue<QObject*>(&lo()) } })
                     .accepted);
    EXPECT_TRUE(windows->allDriven());

    // The advanced window joins the real ones here, as it was not named when the scope was made.
    windows->real.insert(qs("TRegoleAvDlg"));
    copyId();
    selectFields("CODE", "OUT");
    TRegoleAvDlg& d = openNew(4);
    TRegoleAvLookupPage& p = lookupPage(d);
    const std::pair<QString, const char*> shown[] = {
        { d.windowTitle(), "Advanced Rules" },
        { d.PageControl4->tabText(d.PageControl4->indexOf(&p)), "Lookup" },
        { d.Button14->text(), "Create Rule" },
        { d.Annulla->text(), "Cancel" },
        { p.TabSet1->tabText(0), "Origin" },
        { p.TabSet1->tabText(1), "Destination" },
        { p.TabSet1->tabText(2), "Auxiliary" },
        { p.cboLookIgnore->text(), "Otherwise, if not found, discard the record" },
        { p.RadioGroup5->title(), "Options" },
        { p.cboLookUpDest->text(), "Use the destination field as the search value" },
    };
    for (const auto& [text, expected] : shown)
        EXPECT_EQ(text, qs(expected));
    // Nothing chosen: the refusal is English too.
    QTest::mouseClick(d.Button14, Qt::LeftButton);
    EXPECT_EQ(windows->questions().back().text, qs("Incomplete rule data"));
}

TEST_F(Pages, ReplaceOffersThePagesOfTheFieldAndRunsItsRule)
{
    testsupport::ScopedWindowUi windows({ qs("TReplace_Dlg") }, registerRuleDialogs);
    // An integer field: replace, format and (the record loop) extract.
    lo().SetItemIndex(int(lo().items().indexOf(qs("N"))));
    // The dialog is opened on an integer field to see which tabs it offers, then cancelled; a tab
    // offered wrongly fails just as a missing one does.
    windows->drive([](QWidget* w) {
        auto* d = qobject_cast<TReplace_Dlg*>(w);
        ASSERT_NE(d, nullptr);
        for (int i = 0; i < d->PageControl1->count(); ++i)
            EXPECT_EQ(d->PageControl1->isTabVisible(i),
                i == replacedlg::pgReplace || i == replacedlg::pgFormat
                    || i == replacedlg::pgExtract)
                << i;
        d->reject();
    });
    EXPECT_FALSE(plat::Ui::instance()
                     .runDialog(qs("TReplace_Dlg"),
                         { { qs("manager"), QVariant::fromValue<QObject*>(&pm) },
                             { qs("list"), QVariant::fromValue<QObject*>(&lo()) } })
                     .accepted);
    EXPECT_TRUE(pm.MapRegole.empty());

    // A replacement on the origin text, then the copy: the destination reads the result.
    lo().SetItemIndex(int(lo().items().indexOf(qs("NOME"))));
    windows->drive([](QWidget* w) {
        auto* d = qobject_cast<TReplace_Dlg*>(w);
        d->PageControl1->setCurrentIndex(replacedlg::pgReplace);
        type(d->ECerca, qs("Via"));
        type(d->ESostituisci, qs("V."));
        // The description line is built from the entries as they are typed, so it is complete
        // before the rule exists.
        EXPECT_EQ(d->LDescrizione->text(), qs("Sostituisci 'Via' con 'V.' in NOME"));
        QTest::mouseClick(d->BtnCrea, Qt::LeftButton);
    });
    ASSERT_TRUE(plat::Ui::instance()
                    .runDialog(qs("TReplace_Dlg"),
                        { { qs("manager"), QVariant::fromValue<QObject*>(&pm) },
                            { qs("list"), QVariant::fromValue<QObject*>(&lo()) } })
                    .accepted);
    // Both copies are added after the replacement. Rules are listed in the order they are added,
    // and the copy of NOME has to find the text already replaced.
    copyId();
    pm.AddRegolaAvanzata(
        kindNumber(RuleKind::CopyFields), qs("NOME"), qs("OUT"), QString(), plat::clBlack, 0);
    // 'Via Roma 1' becomes 'V. Roma 1'. 'viale Po' stays because letter case counts, and the NULL
    // name is still NULL after the replacement and the copy.
    runPhase();
    EXPECT_EQ(out(), (QStringList { qs("V. Roma 1"), qs("viale Po"), qs("<null>") }))
        << text().toStdString();
}

// Builds a rule for each page, loads it into an empty invoker and builds it again. Equal texts
// mean that nothing was lost on the way, so a page added to the dialog is covered as soon as
// pgCount grows.
TEST(ReplaceCore, LookupRulesOfEveryPageReadBackWhatTheyStore)
{
    replacedlg::Invoker lookup;
    // List type 2 means that the field belongs to a lookup; its rules begin with 2, then the
    // lookup table and the link.
    lookup.tipoLista = 2;
    lookup.field = qs("NAME");
    lookup.lookupTable = qs("LK");
    lookup.link = 4;
    for (int page = 0; page < replacedlg::pgCount; ++page) {
        replacedlg::Entries e;
        // The same few values are set for every page, and the page number decides which of them go
        // into the rule.
        e.page = page;
        e.pad.front = qs("<");
        e.letterCase.action = 1;
        e.replace.search = qs("a");
        const tRegola r = replacedlg::build(e, lookup, plat::clYellow);
        EXPECT_EQ(r.Collegamento, 4) << page;
        EXPECT_TRUE(r.Parametri.startsWith(qs("2") + QChar(4) + qs("LK") + QChar(4) + qs("4")))
            << page;
        // Starts empty, so the table and link checked below can only have come from the rule's own
        // parameters.
        replacedlg::Invoker back;
        const replacedlg::Entries read = replacedlg::load(r, back);
        EXPECT_EQ(read.page, page);
        EXPECT_TRUE(back.lookup()) << page;
        EXPECT_EQ(back.lookupTable, qs("LK"));
        EXPECT_EQ(back.link, 4);
        // Built again from what was read, the same text.
        EXPECT_EQ(replacedlg::build(read, back, plat::clYellow).Parametri, r.Parametri) << page;
    }
    // With the lookup flag set, a page maps to a different kind: 28 for delete and 40 for pad.
    EXPECT_EQ(replacedlg::kindOf(replacedlg::pgDelete, true), 28);
    EXPECT_EQ(replacedlg::kindOf(replacedlg::pgPad, true), 40);
}

// ---- The separator dialog ----

TEST(SeparatorCore, FormatFieldsCountEveryPercentSpecifierOnceAndAPercentSignNone)
{
    // A doubled percent sign is used up as a pair before the next specifier is looked for. In
    // "100%%%s" the first two signs are text and the third begins %s, which makes one field.
    // Widths such as 8.8 belong to their specifier, so "%8.8d%s%n" counts three.
    const struct {
        const char* format;
        int fields;
    } cases[] = { { "%s-%s", 2 }, { "%s %% %s", 2 }, { "%%", 0 }, { "%8.8d%s%n", 3 },
        { "100%%%s", 1 }, { "", 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(separatordlg::formatFields(qs(c.format)), c.fields) << c.format;
    // Two specifiers for three fields are refused with the reason as text; an empty text means
    // that the format can be confirmed.
    EXPECT_EQ(separatordlg::checkConfirm(qs("%s-%s"), 3), qs("Parametri e campi diversi"));
    EXPECT_TRUE(separatordlg::checkConfirm(qs("%s-%s"), 2).isEmpty());
}

// A joined rule stores its fields and the text between them in one row of pieces, with no sign of
// which is which. Each case reads such a row and writes it back, and the result must be the same
// row, even where a piece names no known field.
TEST(JoinedRule, PiecesThatNameNoFieldKeepTheirPlace)
{
    const QStringList fields { qs("A"), qs("B"), qs("C"), qs("dest.(D)") };
    // Reading gets the known fields as a test function; OLD fails it, as a column deleted from the
    // table would.
    auto names = [&](const QString& p) { return fields.contains(p); };
    // In A - B - OLD the same text stands at every second place, so it is the separator and OLD
    // remains an item. In A - B / C the texts differ, no single separator fits, and all five
    // pieces stay items with an empty separator.
    const struct {
        const char* name;
        QStringList pieces;
        QStringList items;
        const char* separator;
    } cases[] = {
        { "separator", { qs("A"), qs("-"), qs("B"), qs("-"), qs("C") },
            { qs("A"), qs("B"), qs("C") }, "-" },
        { "no separator", { qs("A"), qs("B"), qs("C") }, { qs("A"), qs("B"), qs("C") }, "" },
        { "a field gone from the table", { qs("A"), qs("-"), qs("B"), qs("-"), qs("OLD") },
            { qs("A"), qs("B"), qs("OLD") }, "-" },
        { "two texts between", { qs("A"), qs("-"), qs("B"), qs("/"), qs("C") },
            { qs("A"), qs("-"), qs("B"), qs("/"), qs("C") }, "" },
        { "destination value", { qs("A"), qs(" "), qs("dest.(D)") }, { qs("A"), qs("dest.(D)") },
            " " },
    };
    for (const auto& c : cases) {
        QString origin;
        // Every piece is closed by E5, the last one too, which is the form that write() must
        // reproduce.
        for (const QString& p : c.pieces)
            origin += p + E5;
        const joinedrule::Joined j = joinedrule::read(origin, names);
        EXPECT_EQ(j.items, c.items) << c.name;
        EXPECT_EQ(j.separator, qs(c.separator)) << c.name;
        EXPECT_EQ(joinedrule::write(j.items, j.separator), origin) << c.name;
    }
    // A text without any E5 is a plain copy of one field and is reported as such.
    EXPECT_TRUE(joinedrule::read(qs("A"), names).single);
}

TEST_F(Pages, SeparatorEditsAJoinedCopyAndRefusesAFormatOfOtherFields)
{
    testsupport::ScopedWindowUi windows({ qs("TSeparator_DLG") }, registerRuleDialogs);
    copyId();
    // The origin is CODE, a hyphen and NOME as three pieces. The parameters start with 0 and 1,
    // and the 1 is what ticks the trim box checked below.
    const int number = pm.AddRegolaAvanzata(kindNumber(RuleKind::CopyFields),
        qs("CODE") + E5 + qs("-") + E5 + qs("NOME") + E5, qs("OUT") + E5 + qs("0") + E5,
        qs("0") + E5 + qs("1") + E5, plat::clBlack, 0);
    windows->drive([&](QWidget* w) {
        auto* d = qobject_cast<TSeparator_DLG*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Items(), (QStringList { qs("CODE"), qs("NOME") }));
        EXPECT_EQ(d->Edit1->text(), qs("-"));
        EXPECT_TRUE(d->cboTrim->isChecked());
        // Ticking the swap with two fields leaves it unticked.
        d->CheckBox1->setChecked(true);
        EXPECT_FALSE(d->CheckBox1->isChecked());
        // The order turned round, then a format of three fields for two: refused.
        d->ListBox1->setCurrentRow(1);
        // Moves the selected second field up, so the format's first %s will stand for NOME.
        QTest::mouseClick(d->BtnSu, Qt::LeftButton);
        EXPECT_EQ(d->Items(), (QStringList { qs("NOME"), qs("CODE") }));
        d->ComboBox1->setEditText(qs("%s/%s/%s"));
        // A format brings its own text between the fields, so the box for the separator is hidden.
        EXPECT_FALSE(d->Edit1->isVisible());
        QTest::mouseClick(d->BtnConferma, Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(windows->questions().back().text, qs("Parametri e campi diversi"));
        // Two %s for two fields, and the doubled percent sign counts as none, so this format is
        // accepted.
        d->ComboBox1->setEditText(qs("%s (%s) 100%%"));
        QTest::mouseClick(d->BtnConferma, Qt::LeftButton);
    });
    doubleClick(number);
    EXPECT_TRUE(windows->allDriven());
    const tRegola r = pm.MapRegole.at(number);
    // The format replaces the separator.
    EXPECT_EQ(r.Origine, qs("NOME") + E5 + qs("CODE") + E5);
    // Character 5 parts the parameters of this kind, not character 4 as in the lookups. The format
    // is the first token, with its percent signs still doubled, and the 1 for trimming follows.
    EXPECT_EQ(tokensOf(r.Parametri, QChar(5)),
        tokens({ qs("%s (%s) 100%%"), qs("1"), qs("0"), qs("0"), qs("0"), qs("0"), qs("0") }));
    // The doubled sign comes out as one percent sign. The third record has no NOME, which counts
    // as empty text, so its result begins with the blank before the bracket and the row is still
    // written.
    runPhase();
    EXPECT_EQ(out(),
        (QStringList { qs("Via Roma 1 (A) 100%"), qs("viale Po (B) 100%"), qs(" (Z) 100%") }))
        << text().toStdString();
}

} // namespace lookuptexttest
