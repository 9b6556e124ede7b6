// Auxiliary tables, child windows, the initial filter and colour-alert rules, query
// parameters against kind-57 rules, analysis projects and row limits per dialect.

#include "ProjectTestSupport.h"
#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/ValueListSink.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/SqliteFilterEvaluator.h"

#include <QDate>

namespace projectservicestest {

namespace {

// Checks the manager's services around the phases, mostly by adding rules and then calling the
// method that reads them. A rule carries its settings as one text, Parametri, split by separator
// characters, so the tests build such texts by hand and look at what comes out through callbacks,
// the scripted user or the data set. Fakes stand in for the data source and the run parameters;
// they are locals that the manager or an endpoint points to, so they are detached before the test
// ends.
const QString U3 = QString(QChar(0x0003));
// Splits the settings of query-parameter and analysis rules, while U3 splits those of filter and
// colour rules.
const QString U4 = QString(QChar(0x0004));

// Keeps only a pointer; the data set stays with the test and must outlive its use here.
class FakeSource : public DataSourceLink {
public:
    void setDataSet(plat::DataSet* ds) override { m_ds = ds; }
    plat::DataSet* dataSet() const override { return m_ds; }

private:
    plat::DataSet* m_ds = nullptr;
};

// Holds the run parameters as "name=value" lines, the form GetParamQuery looks them up in.
class FakeRunParams : public ValueListSink {
public:
    QStringList rows;
    QStringList lines() const override { return rows; }
    void setLines(const QStringList& l) override { rows = l; }
};

} // namespace

class ProjectServices : public ProjectFixture { };

TEST_F(ProjectServices, AuxiliaryTablesAreCachedOnceWhateverTheCase)
{
    plat::MemTable t;
    t.FieldDefs().Add(qs("K"), plat::FieldType::ftInteger);
    t.CreateDataSet();
    t.AppendRecord({ 1 });
    t.AppendRecord({ 2 });
    pm.SaveAuxTable(qs("Corrisp"), t, qs("external"));
    QStringList nodes;
    pm.OnUpdateAux = [&](const QStringList& n) { nodes = n; };
    pm.UpdateAux();
    // The name was given as "Corrisp" and is listed in capitals, which is why lookups in either
    // case meet the same entry.
    EXPECT_EQ(nodes, QStringList { qs("CORRISP") });

    plat::MemTable* lower = pm.GetAuxName(qs("corrisp"));
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->RecordCount(), 2);
    // The same pointer, not just equal content: both spellings share one cached table.
    EXPECT_EQ(pm.GetAuxName(qs("CORRISP")), lower);
    EXPECT_EQ(pm.GetAuxName(qs("altra")), nullptr);

    const QString out = dir.filePath(qs("corrisp.bin"));
    // The answer has to be queued before the call, because saving asks for the file name.
    ui->answerFile(out);
    pm.SaveAusiliariToFile(qs("Corrisp"));
    plat::MemTable back;
    back.LoadFromFile(out);
    EXPECT_EQ(back.RecordCount(), 2);
    ui->answerFile(QString()); // cancelled: nothing written
    pm.SaveAusiliariToFile(qs("Corrisp"));

    pm.DeleteListaAux();
    // After the list is cleared a lookup must still give a table. Only that is checked, not that
    // it is the earlier pointer, so do not rely on lower beyond this point.
    EXPECT_NE(pm.GetAuxName(qs("CORRISP")), nullptr);
    // Tells which field types take a size and which a precision: a wide string has a size, FMTBcd
    // a precision, a float neither.
    EXPECT_TRUE(pm.AsSize(plat::FieldType::ftWideString));
    EXPECT_FALSE(pm.AsSize(plat::FieldType::ftInteger));
    EXPECT_FALSE(pm.AsSize(plat::FieldType::ftSingle));
    EXPECT_FALSE(pm.AsPrecision(plat::FieldType::ftFloat));
    EXPECT_TRUE(pm.AsPrecision(plat::FieldType::ftFMTBcd));
}

TEST_F(ProjectServices, ChildWindowsAreRegisteredAndArrangedOnTheScreen)
{
    // Mode 1 puts windows side by side, 1920 / 2 = 960 wide; mode 0 below stacks them, 900 / 3 =
    // 300 high.
    EXPECT_EQ(TImportManager::ArrangeRects(1, 2, 1920, 1080),
        (std::vector<QRect> { QRect(0, 0, 960, 1080), QRect(960, 0, 960, 1080) }));
    EXPECT_EQ(TImportManager::ArrangeRects(0, 3, 900, 900),
        (std::vector<QRect> {
            QRect(0, 0, 900, 300), QRect(0, 300, 900, 300), QRect(0, 600, 900, 300) }));
    // Mode 2 makes a grid. Five windows in two columns need three rows, so each is 1920 / 2 = 960
    // by 1080 / 3 = 360, and the fifth opens the third row at y = 720. With only two rows it would
    // fall below the screen.
    const std::vector<QRect> five = TImportManager::ArrangeRects(2, 5, 1920, 1080);
    ASSERT_EQ(five.size(), 5u);
    for (const QRect& r : five)
        EXPECT_LE(r.bottom(), 1079) << r.y(); // the fifth window stays on the screen
    EXPECT_EQ(five[0], QRect(0, 0, 960, 360));
    EXPECT_EQ(five[4], QRect(0, 720, 960, 360));

    auto* a = new QObject;
    auto* b = new QObject;
    auto* c = new QObject;
    for (QObject* f : { a, b, c })
        pm.AddFormW(f);
    // The tag is the window's position at registration, counted from 0; it starts from 0 again
    // once the list has been emptied.
    EXPECT_EQ(b->property("Tag").toInt(), 1);
    // Takes the window off the list without freeing it, so the delete that follows is the test's
    // own.
    pm.RemoveForm(b);
    delete b;
    EXPECT_EQ(pm.ChildFormCount(), 2);
    std::vector<QRect> placed;
    // Tile needs the screen area from this callback and hands every rectangle to OnPlaceForm,
    // since the manager itself moves no window.
    pm.DesktopRect = [] { return QRect(0, 0, 1920, 1080); };
    pm.OnPlaceForm = [&](QObject*, const QRect& r) { placed.push_back(r); };
    pm.Tile();
    EXPECT_EQ(placed.size(), 2u);
    pm.DeleteChildForm(); // frees a and c
    EXPECT_EQ(pm.ChildFormCount(), 0);
    auto* d = new QObject;
    pm.AddFormW(d);
    EXPECT_EQ(d->property("Tag").toInt(), 0);
    // A window registered with windows of its own (the query editor and its results): its
    // going takes them along, and neither is freed twice.
    auto* child = new QObject(d);
    pm.AddFormW(child);
    pm.DeleteChildForm();
    EXPECT_EQ(pm.ChildFormCount(), 0);
    // One that went by itself is skipped when the windows are arranged.
    auto* e = new QObject;
    auto* f = new QObject;
    pm.AddFormW(e);
    pm.AddFormW(f);
    delete f;
    pm.AddFormW(new QObject);
    placed.clear();
    pm.Tile();
    EXPECT_EQ(placed.size(), 2u);
    pm.DeleteChildForm();
}

TEST_F(ProjectServices, InitialFilterAndColourAlerts)
{
    // Conditions such as "N > 3" are worked out by this evaluator, so it has to be installed
    // before a filter is set.
    plat::installSqliteFilterEvaluator();
    plat::MemTable data;
    data.FieldDefs().Add(qs("N"), plat::FieldType::ftInteger);
    data.CreateDataSet();
    for (int i = 1; i <= 5; ++i)
        data.AppendRecord({ i });
    FakeSource source;
    source.setDataSet(&data);
    org.imp.DataSource = &source;
    QStringList grid;
    int gridCalls = 0;
    pm.DBGridRulesSet = [&](QObject*, const QStringList& l) {
        grid = l;
        ++gridCalls;
    };

    // Two filter rules: the lower number applies, inactive as it is.
    pm.AddRegolaAvanzata(kindNumber(RuleKind::InitialFilter), qs(" "), qs(" "),
        qs("N > 3") + U3 + qs("c1") + U3 + qs("c2"), plat::clBlack, 0);
    pm.AddRegolaAvanzata(
        kindNumber(RuleKind::InitialFilter), qs(" "), qs(" "), qs("N < 2"), plat::clBlack, 0);
    // The map is ordered by rule number, so begin() is the "N > 3" rule. Switching it off does not
    // pass the turn to "N < 2".
    pm.MapRegole.begin()->second.Attiva = false;
    pm.CheckRegolaFiltroIniziale();
    // Of the rows 1 to 5, "N > 3" leaves 4 and 5. The parts after the first separator are no
    // filter but condition lines for the grid.
    EXPECT_EQ(data.RecordCount(), 2);
    EXPECT_EQ(grid, (QStringList { qs("c1"), qs("c2") }));
    pm.CheckRegolaFiltroIniziale(); // the same text again: left as it is
    EXPECT_EQ(data.RecordCount(), 2);
    // The grid gets its lines on both calls, even though the second one leaves the filter alone.
    EXPECT_EQ(gridCalls, 2);

    // An empty filter does not take the first condition line as its filter.
    pm.MapRegole.begin()->second.Parametri = U3 + qs("A") + U3 + qs("B");
    pm.CheckRegolaFiltroIniziale();
    // The earlier "N > 3" has to be removed too, which brings the count from 2 back to 5.
    EXPECT_EQ(data.Filter(), QString());
    EXPECT_EQ(data.RecordCount(), 5);
    EXPECT_EQ(grid, (QStringList { qs("A"), qs("B") }));

    // Colour alerts: the selector picks the grid; the direct form ignores it.
    int selector = -1;
    QStringList alerts;
    pm.DBGridRulesColorAltert = [&](QObject*, const QStringList& l, int g) {
        alerts = l;
        selector = g;
    };
    // The first part is the grid selector, here 1, and the rest are alert lines. The closing
    // separator must not add an empty line.
    pm.AddRegolaAvanzata(kindNumber(RuleKind::ColorAlert), qs(" "), qs(" "),
        qs("1") + U3 + qs("x") + U3, plat::clBlack, 0);
    pm.CheckRegolaColorAlertIniziale();
    EXPECT_EQ(selector, 1);
    EXPECT_EQ(alerts, QStringList { qs("x") });
    QStringList direct;
    pm.GetRulesColorAlert([&](const QStringList& l) { direct = l; });
    EXPECT_EQ(direct, QStringList { qs("x") });
    // The source is a local and goes before the fixture's endpoint, which would otherwise keep a
    // pointer to it.
    org.imp.DataSource = nullptr;
}

TEST_F(ProjectServices, QueryParameterValuesFromRunParametersAndKind57Rules)
{
    struct Case {
        const char* name;
        // The type number decides how the text is converted. Text that does not convert as a whole
        // leaves the value unset: 31 February is no date, and "4x" does not become 4.
        int type;
        const char* text;
        QVariant expected; // invalid: the value stays unset
    } const cases[] = {
        { "T", 0, "abc", QVariant(qs("abc")) },
        { "D", 1, "31/12/2024", QVariant(QDate(2024, 12, 31)) },
        { "DX", 1, "31/02/2024", QVariant() },
        { "B", 4, "true", QVariant(true) },
        { "BX", 4, "", QVariant() },
        { "I", 5, "42", QVariant(42) },
        { "IX", 5, "4x", QVariant() },
        { "F", 6, "1,5", QVariant(1.5) },
    };
    // "1,5" can be read as 1.5 only with the comma as decimal separator.
    pm.DateSettingStorage.decimalSeparator = QLatin1Char(',');
    for (const Case& c : cases)
        pm.AddRegolaQueryParam(qs(c.name), qs(c.text), c.type, plat::clBlack, qs("0"));
    for (const Case& c : cases) {
        QVariant value;
        // Starts as true so that the false expected below must have been written by the call.
        bool ask = true;
        // True means that a rule of this name exists, not that its text was valid: "DX" and "IX"
        // return true with an unset value.
        EXPECT_TRUE(pm.GetParamQuery(qs(c.name), value, ask)) << c.name;
        EXPECT_FALSE(ask);
        EXPECT_EQ(value, c.expected) << c.name;
    }

    // A second rule of a name in another case is dropped when adding; reading compares
    // names exactly.
    const std::size_t count = pm.MapRegole.size();
    pm.AddRegolaQueryParam(qs("t"), qs("zzz"), 0, plat::clBlack, qs("1"));
    EXPECT_EQ(pm.MapRegole.size(), count);
    QVariant value;
    bool ask = false;
    EXPECT_FALSE(pm.GetParamQuery(qs("t"), value, ask));
    EXPECT_FALSE(value.isValid());

    // With two rules of one name the last decides, ask flag included.
    pm.AddRegolaAvanzata(kindNumber(RuleKind::QueryParam), qs("T"), qs("ultimo"),
        qs("0") + U4 + qs("1") + U4, plat::clBlack, 0);
    EXPECT_TRUE(pm.GetParamQuery(qs("T"), value, ask));
    EXPECT_EQ(value, QVariant(qs("ultimo")));
    EXPECT_TRUE(ask);

    // A run parameter wins and asks for nothing.
    FakeRunParams run;
    // Found before the rules are looked at, so the "ultimo" rule and its ask flag, true until now,
    // no longer count.
    run.rows = { qs("T=dal lancio") };
    pm.ValueListEditor = &run;
    EXPECT_TRUE(pm.GetParamQuery(qs("T"), value, ask));
    EXPECT_EQ(value, QVariant(qs("dal lancio")));
    EXPECT_FALSE(ask);
    pm.ValueListEditor = nullptr;
}

TEST_F(ProjectServices, AnalysisProjectsPositionTheirSavedQuery)
{
    // With no analysis rule in the phase the answer is false, whatever the argument.
    EXPECT_FALSE(pm.CheckAnalisi(true));
    pm.tblQuery->AppendRecord({ qs("ALTRA") });
    pm.tblQuery->AppendRecord({ qs("VENDITE") });
    // Starts on ALTRA, so that a move to VENDITE can be told from standing still.
    pm.tblQuery->First();
    // The first part is the open-at-start mark, here "0", and the third the title of the window.
    // The query is named in small letters and must still be found as VENDITE.
    pm.AddRegolaAvanzata(kindNumber(RuleKind::Analysis), qs("orig"), qs("vendite"),
        qs("0") + U4 + qs("def") + U4 + qs("Titolo") + U4, plat::clBlack, 0);
    EXPECT_TRUE(pm.CheckAnalisi(false)); // not marked to open: nothing moves
    EXPECT_EQ(pm.tblQuery->FieldByName(qs("Name"))->AsString(), qs("ALTRA"));
    plat::Ui::DialogResult shown;
    ui->answerDialog(qs("TAnalisiDataSet"), shown);
    EXPECT_TRUE(pm.CheckAnalisi(true));
    EXPECT_EQ(pm.tblQuery->FieldByName(qs("Name"))->AsString(), qs("VENDITE"));
    EXPECT_EQ(ui->questions().back().inputs.value(qs("title")).toString(), qs("Titolo"));
    // The result stays true because the rule still exists; only the dialog is left out.
    pm.MapRegole.rbegin()->second.Destinazione = qs("manca");
    EXPECT_TRUE(pm.CheckAnalisi(true)); // a missing query opens nothing
    EXPECT_TRUE(ui->allAnswered());
}

TEST_F(ProjectServices, RowLimitsPerDialect)
{
    struct Case {
        const char* kind;
        const char* sql;
        // The limit goes where the dialect wants it: after SELECT, as a condition, or at the end.
        // For Oracle an existing condition is put in brackets first, because AND binds tighter
        // than OR and would limit only part of it. Kinds without a row limit get their text back
        // unchanged.
        const char* expected;
    } const cases[] = {
        { "Firebird Native", "SELECT * FROM T", "SELECT FIRST 10 * FROM T" },
        { "Interbase Native", "select a from t", "select FIRST 10 a from t" },
        { "MS SQLSERVER Native", "SELECT * FROM T", "SELECT TOP 10 * FROM T" },
        { "MS Access Native", "SELECT * FROM T", "SELECT TOP 10 * FROM T" },
        { "Oracle Native", "SELECT * FROM T", "SELECT * FROM T WHERE ROWNUM <=10" },
        { "Oracle Native", "SELECT * FROM T WHERE A = 1",
            "SELECT * FROM T WHERE (A = 1) AND (ROWNUM <=10)" },
        { "MYSQL Native", "SELECT * FROM T ", "SELECT * FROM T LIMIT 10" },
        { "SQLLite Native", "SELECT * FROM T\r\n", "SELECT * FROM T\r\nLIMIT 10" },
        { "PostgreSQL Native", "SELECT * FROM T ", "SELECT * FROM T LIMIT 10" },
        { "ODBC", "SELECT * FROM T", "SELECT * FROM T" },
        { "CSV,TXT", "SELECT * FROM T", "SELECT * FROM T" },
    };
    for (const Case& c : cases) {
        Side side("ImporterOrg", tlOrigine);
        side.imp.SetActive(true);
        ASSERT_TRUE(side.kinds.choose(qs(c.kind))) << c.kind;
        side.imp.TipoDriver = qs(c.kind);
        QString clause;
        // The endpoint supplies both the clause and its position; LimitRecord only inserts it, so
        // the two values must come from the same call.
        const int placement = side.imp.AsLimit(clause, 10);
        EXPECT_EQ(pm.LimitRecord(qs(c.sql), clause, placement).toStdString(), c.expected) << c.kind;
    }
    // The condition is never true, so the query gives its fields and no rows. It has to stand
    // before GROUP BY to be valid SQL.
    EXPECT_EQ(pm.ChangeQueryToOpenOnlyField(qs("select a from t group by a")).toStdString(),
        "select a from t WHERE (1 = -1) group by a");
}

TEST_F(ProjectServices, AnAnalysisMarkedToOpenAtStartIsAnnouncedWhenItsPhaseLoads)
{
    ASSERT_TRUE(pm.NewImport(qs("Analisi")));
    pm.AddRegolaAvanzata(kindNumber(RuleKind::Analysis), qs("o"), qs("VENDITE"),
        qs("1") + U4 + qs("def") + U4, plat::clBlack, 0);
    // Loading a phase reads the saved copy, so the rule has to be stored before AttivaSubProject
    // can see it.
    pm.SaveCurImport(qs("Analisi"));
    int announced = 0;
    pm.OnUpdateAnalisiVar = [&](QObject*) { ++announced; };
    pm.AttivaSubProject(qs("Analisi"));
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(pm.IsProjectAnalisi());
    EXPECT_EQ(pm.MapRegole.size(), 1u); // kept although neither endpoint is configured

    // The same rule with its mark at "0": the phase loads again, but the count stays at 1.
    pm.MapRegole.begin()->second.Parametri = qs("0") + U4 + qs("def") + U4;
    pm.SaveCurImport(qs("Analisi"));
    pm.AttivaSubProject(qs("Analisi"));
    EXPECT_EQ(announced, 1);
}

TEST_F(ProjectServices, PrivateExampleIsUpdatedOnlyAfterConfirmation)
{
    pm.PrivateTutorFile = dir.filePath(qs("REDIDEZE/PRIVATE/PRIVATE.BIN"));
    QDir().mkpath(dir.filePath(qs("REDIDEZE/PRIVATE")));
    {
        plat::MemTable t;
        t.FieldDefs().Add(qs("ID"), plat::FieldType::ftInteger);
        t.FieldDefs().Add(qs("TESTO"), plat::FieldType::ftWideMemo);
        t.FieldDefs().Add(qs("DESCRIZIONE"), plat::FieldType::ftWideString, 50);
        t.CreateDataSet();
        t.AppendRecord({ 1, qs("SELECT 1"), qs("Uno") });
        t.SaveToFile(pm.PrivateTutorFile);
    }
    // Reads the file anew on each call, so the checks see what was written and not what the table
    // in memory holds.
    const auto stored = [&] {
        plat::MemTable t;
        t.LoadFromFile(pm.PrivateTutorFile);
        return t.FieldByName(qs("TESTO"))->AsString();
    };
    plat::MemTable table;
    // No record has this number, so the update stops with a message before the table is opened.
    pm.IdTutor = 9;
    pm.AggiornaPrivateTutor(table, qs("SELECT 2"));
    EXPECT_EQ(
        ui->questions().back().text, qs("Unable to update the tutor query, origin not found"));
    EXPECT_FALSE(table.Active());

    pm.IdTutor = 1;
    const std::size_t asked = ui->questions().size();
    pm.AggiornaPrivateTutor(table, qs("SELECT 1")); // the same text: no question
    EXPECT_EQ(ui->questions().size(), asked);
    // The question names the record by its description, "Uno". A No leaves the file with the old
    // text; only the Yes further down writes "SELECT 2".
    ui->answerConfirm(plat::Ui::Answer::No);
    pm.AggiornaPrivateTutor(table, qs("SELECT 2"));
    EXPECT_EQ(ui->questions().back().text, qs("Update in the tutor Uno?"));
    EXPECT_EQ(stored(), qs("SELECT 1"));
    ui->answerConfirm(plat::Ui::Answer::Yes);
    pm.AggiornaPrivateTutor(table, qs("SELECT 2"));
    EXPECT_EQ(stored(), qs("SELECT 2"));
    EXPECT_TRUE(ui->allAnswered());
}

} // namespace projectservicestest
