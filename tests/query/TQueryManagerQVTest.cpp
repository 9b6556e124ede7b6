// The query model without windows: adding, placing, activating and removing table windows,
// the main table's choice, the rule-map operations as a table, the schema check as a table,
// and the dialogs it asks for by name.

#include "query/core/TQueryManagerQV.h"
#include "common/TestFiles.h"
#include "endpoints/OpenSaveSupport.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"
#include "query/QueryTestSupport.h"
#include "query/core/TGeneric.h"
#include "query/core/TTableFieldsDlgCore.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

namespace tquerymanagerqvtest {

using querytest::mapOf;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// A model over memory-table files of a folder: add("A") adds the table of A.bin (fields ID,
// X), which the model names A.
class Model : public ::testing::Test {
protected:
    // The model finds bare table file names through the importer's PathDatabase, so that is set
    // before the importer is handed over. The model acts as its own root manager, and each
    // OnStateChange adds one to events.
    Model()
    {
        imp.PathDatabase = dir.path();
        m.Importer = &imp;
        m.RootManager = &m;
        m.OnStateChange = [this](QObject*) { ++events; };
    }
    // Writes the table's file on first use and then adds it to the model. The file holds one row
    // with the fields ID and NOME.
    void add(const char* table, const QString& geometry = {}, bool support = false)
    {
        const QString file = dir.filePath(q(table) + q(".bin"));
        // The file outlives ClearAll, so tests that rebuild the model for every case reuse it
        // instead of writing it again.
        if (!QFileInfo::exists(file)) {
            plat::MemTable t;
            opensave::fillCustomers(t, { q("Anna") });
            t.SaveToFile(file, plat::MemTable::StorageFormat::sfBinary);
        }
        m.AddTable(q("MEM"), q("BIN"), q(table) + q(".bin"), 0, support, {}, geometry, false);
    }
    // Window names in model order. Tests compare this list with sources() because window i and
    // source i must belong to the same table.
    QStringList tables() const
    {
        QStringList out;
        for (const auto& w : m.GetFormTable())
            out << w->TableName;
        return out;
    }
    QStringList sources() const
    {
        QStringList out;
        for (const auto& s : m.GetQueryList())
            out << s->SQLName;
        return out;
    }
    // There is no range check: i must be the index of an existing window, and removing or
    // reordering tables changes what it refers to.
    TTableFieldsDlgCore& win(int i) const { return *m.GetFormTable()[size_t(i)]; }
    // Puts an ID-to-ID join straight into the map, bypassing the model's own operations. join("A",
    // "B") is stored under "A.ID.B.ID", and a second identical join fails the assertion because
    // Insert refuses a key already present.
    void join(const char* t1, const char* t2, TTypeRuleQuery kind = trqInnerJoin)
    {
        tRuleQuery r(kind, q(t1), q("ID"), {}, {}, {});
        // The constructor fills only the first side of the rule, so the second table, field and
        // key are set by hand.
        r.Table2 = q(t2);
        r.Field2 = q("ID");
        r.Key2 = r.Table2 + q(".ID");
        ASSERT_TRUE(m.Rules.Insert(r.Key + u'.' + r.Key2, r));
    }

    // Members are destroyed in reverse order, so the model goes before the importer it points to,
    // and the folder goes last.
    QTemporaryDir dir;
    TImporter imp;
    TQueryManagerQV m;
    int events = 0;
};

} // namespace

TEST_F(Model, AddingATableTwiceAddsOneWindowAndOneEvent)
{
    add("A");
    EXPECT_EQ(events, 1);
    // A repeated add is silent: no second window, no second source and no further event.
    add("A");
    EXPECT_EQ(events, 1);
    EXPECT_EQ(tables(), QStringList { q("A") });
    EXPECT_EQ(sources(), QStringList { q("A") });
    const TTableFieldsDlgCore& w = win(0);
    // The requested name and alias caption keep the file extension, while the alias and table name
    // drop it. The active window's caption also carries "(Attiva)".
    EXPECT_EQ(w.RequestedName, q("A.bin"));
    EXPECT_EQ(w.AliasCaption, q("A.bin"));
    EXPECT_EQ(w.AliasName, q("A"));
    EXPECT_EQ(w.Caption, q("A (Attiva)"));
    EXPECT_TRUE(w.ActiveWin);
    EXPECT_FALSE(w.Busy);
    // The window shows the very dataset of its source, not a copy.
    EXPECT_EQ(w.DataSet, m.GetQueryList()[0]->GetDataSet());
    // Every field of a new window starts ticked.
    EXPECT_EQ(
        w.CheckListBox1, (std::vector<FieldCheck> { { q("ID"), true }, { q("NOME"), true } }));
    EXPECT_EQ(m.ActiveWin, 0);
}

TEST_F(Model, FirstWindowIsMainUntilRemoved)
{
    add("A");
    add("B");
    EXPECT_TRUE(win(0).Principale);
    EXPECT_FALSE(win(1).Principale);
    // Removing the main window does not promote another one: B stays unmarked, and the active
    // index falls to -1 although a window is left.
    m.RemoveTable(q("A"));
    EXPECT_EQ(tables(), QStringList { q("B") });
    EXPECT_EQ(sources(), QStringList { q("B") });
    EXPECT_FALSE(win(0).Principale);
    EXPECT_EQ(m.ActiveWin, -1);
}

TEST_F(Model, WindowsWrapAtTheCanvasWidthAndNextLeftFollowsTheRightmost)
{
    querytest::SizedCanvas canvas(500, 400);
    // The canvas must be set before the first add, since its width decides where each window is
    // placed.
    m.SetWindowSchema(&canvas);
    const int w = TTableFieldsDlgCore::kDefaultWidth;
    add("A");
    add("B");
    add("C");
    add("D");
    EXPECT_EQ(canvas.windows, 4);
    EXPECT_EQ(win(0).Left, 0);
    // Windows in a row are one default width plus a gap of 22 apart, so the third starts at twice
    // that step.
    EXPECT_EQ(win(1).Left, w + 22);
    EXPECT_EQ(win(2).Left, 2 * (w + 22));
    // The third window passed the width: the fourth starts a row below it.
    EXPECT_EQ(win(3).Left, 0);
    // A new row begins at the height of the window that ended the row above, which started at the
    // top of the canvas.
    EXPECT_EQ(win(3).Top, win(2).Height);
    // The height follows the number of fields: two item rows for ID and NOME, then the panel, the
    // alias strip and 4 more.
    EXPECT_EQ(win(0).Height,
        2 * TTableFieldsDlgCore::kItemHeight + TTableFieldsDlgCore::kPanelHeight
            + TTableFieldsDlgCore::kAliasHeight + 4);
    m.RemoveTable(q("D"));
    // NextLeft is recomputed from the windows that remain. C is the rightmost, so the result is
    // its right edge, its left plus w, without the gap.
    EXPECT_EQ(m.NextLeft, 2 * (w + 22) + w);
}

TEST_F(Model, GeometryTextPlacesTheWindowField) // by field
{
    // The text is read as left;top;width;height. A blank text gives no position, and missing parts
    // keep their defaults, as "10;20" does for the width.
    add("A", q(" "));
    EXPECT_EQ(win(0).Left, 0);
    add("B", q("10;20"));
    EXPECT_EQ(win(1).Left, 10);
    EXPECT_EQ(win(1).Top, 20);
    EXPECT_EQ(win(1).Width, TTableFieldsDlgCore::kDefaultWidth);
    add("C", q("1;2;300;90"));
    EXPECT_EQ(win(2).Width, 300);
    EXPECT_EQ(win(2).Height, 90);
    // A support window takes its fixed height even though the text asks for 90.
    add("S", q("1;2;300;90"), true);
    EXPECT_EQ(win(3).Height, TTableFieldsDlgCore::kSupportHeight);
    EXPECT_TRUE(m.GetQueryList()[3]->IsSupport);
    // A part that is not a number throws, and the list checked next shows that no window for E was
    // left behind.
    EXPECT_THROW(add("E", q("x;2")), plat::ConvertError);
    EXPECT_EQ(tables(), (QStringList { q("A"), q("B"), q("C"), q("S") }));
}

TEST_F(Model, MissingTableFileAddsNothing)
{
    // The error must come before anything is stored, or the window and source lists would no
    // longer match.
    EXPECT_THROW(
        m.AddTable(q("MEM"), q("BIN"), q("nowhere.bin"), 0, false, {}, {}, false), plat::FileError);
    EXPECT_TRUE(tables().isEmpty());
    EXPECT_TRUE(sources().isEmpty());
}

TEST_F(Model, SetActiveWinOfAnUnknownNameRestoresCaptionsOnly)
{
    add("A");
    add("B");
    EXPECT_EQ(m.ActiveWin, 1);
    // An unknown name clears the active mark and caption of B but leaves the index at 1. After
    // such a call the index and the window's own ActiveWin flag disagree until a known name is
    // set.
    m.SetActiveWin(q("Z"));
    EXPECT_EQ(m.ActiveWin, 1);
    EXPECT_EQ(win(1).Caption, q("B"));
    EXPECT_FALSE(win(1).ActiveWin);
    m.SetActiveWin(q("A"));
    EXPECT_EQ(m.GetActiveWin(), &win(0));
    EXPECT_EQ(win(0).Caption, q("A (Attiva)"));
}

TEST_F(Model, GetActiveDataSetFallsBackToTheFirstSource)
{
    // With no sources there is nothing to fall back to, so the result is null and callers must
    // allow for it.
    EXPECT_EQ(m.GetActiveDataSet(q("A")), nullptr);
    add("A");
    add("B");
    EXPECT_EQ(m.GetActiveDataSet(q("B")), m.GetQueryList()[1]->GetDataSet());
    // An unknown name gives the first source, not null, so a result that is not null does not
    // prove that the name was found.
    EXPECT_EQ(m.GetActiveDataSet(q("Z")), m.GetQueryList()[0]->GetDataSet());
}

TEST_F(Model, RemoveTableRebuildsTheRuleLinesFromTheMap)
{
    querytest::LinesList list;
    m.SetListRuleSQL(&list);
    add("A");
    add("B");
    add("AB");
    // This is the one rule that has A as a table of its own, and so the one that must go with it.
    join("A", "B");
    // Rules of other tables whose texts name A: they stay, and so do their lines.
    tRuleQuery where(trqWhere, q("B"), q("ID"), q("B.ID > A.ID"), q("AND"), {});
    m.Rules.Insert(q("IDCALC"), where);
    // The table AB begins with the removed name, so a match on the start of the key or the name
    // would wrongly delete this rule.
    m.Rules.Insert(q("AB+ID_AS_AS_AS"), tRuleQuery(trqAlias, q("AB"), q("ID"), q("A.X"), {}, {}));
    m.UpdateSchema(true);
    m.RemoveTable(q("A"));
    // The lines come back in key order, not in the order of insertion: the where rule went in
    // first but is listed last.
    EXPECT_EQ(list.lines, (QStringList { q("AB+ID_AS_AS_AS"), q("IDCALC") }));
    EXPECT_EQ(mapOf(m.Rules).size(), 2);
    EXPECT_EQ(tables(), (QStringList { q("B"), q("AB") }));
}

// ---- The main table ----

TEST_F(Model, ReIndexPrincipaleScoringAsATable)
{
    struct Join {
        const char* t1;
        const char* t2;
    };
    struct Case {
        const char* name;
        std::vector<const char*> windows;
        // Moving the mark away from the first window shows whether the main window counts in the
        // choice or only the scores.
        int marked; // window given the main mark (-1: the first keeps it)
        std::vector<Join> joins;
        std::vector<const char*> order; // afterwards
        const char* main;
    };
    // A marked window that takes part in a join stays main: B wins although it is only the right
    // side of A-B. Otherwise joins are scored: D is main but unjoined, so A, on the left of two
    // joins, replaces it. The chosen window moves to the front and the others keep their order, so
    // D, B, C, A becomes A, D, B, C.
    const Case cases[] = {
        { "no joins keep the first", { "A", "B" }, -1, {}, { "A", "B" }, "A" },
        { "left side twice wins", { "D", "B", "C", "A" }, -1, { { "A", "B" }, { "A", "C" } },
            { "A", "D", "B", "C" }, "A" },
        { "a joined main window is taken", { "A", "B" }, 1, { { "A", "B" } }, { "B", "A" }, "B" },
        { "tie goes to the earlier", { "C", "A", "B" }, -1, { { "A", "B" }, { "B", "A" } },
            { "A", "C", "B" }, "A" },
        { "right side scores one", { "C", "B" }, -1, { { "A", "B" } }, { "B", "C" }, "B" },
    };
    for (const Case& c : cases) {
        // One model serves all the cases, so windows and rules of the previous case are dropped
        // first.
        m.ClearAll(true);
        for (const char* w : c.windows)
            add(w);
        if (c.marked >= 0)
            m.SetPrincipale(&win(c.marked));
        for (const Join& j : c.joins)
            join(j.t1, j.t2);
        // Adding tables already counts as a schema change. Resetting it here makes the later
        // IsSchemaChange check speak for ReIndexPrincipale alone, which reports a change even when
        // the order stays the same.
        m.UndoSchemaChange();
        m.ReIndexPrincipale();
        QStringList order;
        for (const char* o : c.order)
            order << q(o);
        EXPECT_EQ(tables(), order) << c.name;
        // The sources must move together with the windows, since the two lists are matched by
        // position.
        EXPECT_EQ(sources(), order) << c.name;
        EXPECT_TRUE(m.IsSchemaChange()) << c.name;
        int mains = 0;
        for (const auto& w : m.GetFormTable())
            mains += w->Principale ? 1 : 0;
        // The old mark has to be cleared when a new window becomes main, so the marks are counted
        // over all windows.
        EXPECT_EQ(mains, 1) << c.name;
        EXPECT_TRUE(win(0).Principale) << c.name;
        EXPECT_EQ(win(0).TableName, q(c.main)) << c.name;
    }
}

// ---- Rules ----

TEST_F(Model, RuleMapOperationsAsATable)
{
    plat::ScopedScriptedUi ui;
    querytest::LinesList list;
    m.SetListRuleSQL(&list);
    int textUpdates = 0;
    m.OnForceUpdateTextQuery = [&](QObject*) { ++textUpdates; };
    // Builds the result of a confirmed dialog that returns the given text, as the cast dialog
    // does.
    const auto accepted = [](const char* text) {
        return plat::Ui::DialogResult { true, { { q("text"), q(text) } } };
    };
    struct Case {
        const char* name;
        std::function<void()> run;
        // The expected map in key order, each entry as key=kind:table.field:text:operator. In
        // "k=5:A.X:1:AND" the 5 is the numeric value of trqWhere, so reordering that enumeration
        // would break these texts.
        QStringList map;
        int textUpdates = 0;
        bool writesMapOnly = false; // the case only writes the map, no operation of the model
    };
    const Case cases[] = {
        { "insert never replaces",
            [&] {
                EXPECT_TRUE(m.Rules.Insert(
                    q("k"), tRuleQuery(trqWhere, q("A"), q("X"), q("1"), q("AND"), {})));
                // The second insert returns false and leaves the first rule whole, with text "1"
                // and AND.
                EXPECT_FALSE(m.Rules.Insert(
                    q("k"), tRuleQuery(trqWhere, q("A"), q("X"), q("2"), q("OR"), {})));
            },
            { q("k=5:A.X:1:AND") }, 0, true },
        { "replace does",
            [&] {
                m.Rules.Insert(q("k"), tRuleQuery(trqWhere, q("A"), q("X"), q("1"), q("AND"), {}));
                m.Rules.Replace(q("k"), tRuleQuery(trqWhere, q("A"), q("X"), q("2"), q("OR"), {}));
            },
            { q("k=5:A.X:2:OR") }, 0, true },
        { "alias twice",
            [&] {
                // The key is built from table and field, not from the alias, so N2 lands on the
                // same key and replaces N1.
                m.AddAs(q("A"), q("X"), q("N1"), q("A"));
                m.AddAs(q("A"), q("X"), q("N2"), q("A"));
            },
            { q("A+X_AS_AS_AS=10:A.X:N2:") } },
        { "cast then cancel keeps the cast",
            [&] {
                ui->answerDialog(q("TCastFieldForm"), accepted("CAST (A.X AS DATE)"));
                m.AddCasting(q("A"), q("X"), q("A"), q("A.X"));
                // A default result stands for a cancelled dialog, which must leave the earlier
                // cast in the map.
                ui->answerDialog(q("TCastFieldForm"), plat::Ui::DialogResult {});
                m.AddCasting(q("A"), q("X"), q("A"), q("A.X"));
            },
            { q("A+XCAST_=17:A.X:CAST (A.X AS DATE):") } },
        { "cast replaced",
            [&] {
                ui->answerDialog(q("TCastFieldForm"), accepted("CAST (A.X AS DATE)"));
                m.AddCasting(q("A"), q("X"), q("A"), q("A.X"));
                ui->answerDialog(q("TCastFieldForm"), accepted("CAST (A.X AS CHAR)"));
                m.AddCasting(q("A"), q("X"), q("A"), q("A.X"));
            },
            { q("A+XCAST_=17:A.X:CAST (A.X AS CHAR):") } },
        { "IN toggled twice comes back to AND",
            [&] {
                m.Rules.Insert(
                    q("AXtfcIn"), tRuleQuery(trqIn, q("A"), q("X"), q("SELECT 1"), q("X"), {}));
                // The argument is the rule's position in the list. An operator other than NOT
                // becomes NOT and NOT becomes AND, so the initial "X" goes to "NOT" and then
                // "AND", with one text update for each step.
                m.EditRules(0);
                EXPECT_EQ(m.Rules.Find(q("AXtfcIn"))->Op, q("NOT"));
                m.EditRules(0);
            },
            { q("AXtfcIn=9:A.X:SELECT 1:AND") }, 2 },
        { "delete by list index",
            [&] {
                for (const char* k : { "k1", "k2", "k3" })
                    m.Rules.Insert(q(k), tRuleQuery(trqWhere, q("A"), q("X"), q(k), q("AND"), {}));
                EXPECT_TRUE(m.DeleteRule(1));
                EXPECT_FALSE(m.DeleteRule(7));
                list.selected = 0;
                EXPECT_TRUE(m.DeleteRulesAttiva());
                list.selected = -1;
                EXPECT_FALSE(m.DeleteRulesAttiva());
            },
            { q("k3=5:A.X:k3:AND") }, 2 },
        { "rename re-points and re-keys alias and cast",
            [&] {
                m.AddAs(q("A"), q("X"), q("N"), q("A"));
                ui->answerDialog(q("TCastFieldForm"), accepted("CAST (A.X AS DATE)"));
                m.AddCasting(q("A"), q("X"), q("A"), q("A.X"));
                tRuleQuery j(trqLeftJoin, q("B"), q("ID"), {}, {}, {});
                j.Table2 = q("A");
                j.Field2 = q("X");
                m.Rules.Insert(q("B.ID.A.X"), j);
                m.Rules.Insert(
                    q("XCALC"), tRuleQuery(trqWhere, q("A"), q("X"), q("A.X > 1"), q("AND"), {}));
                // Alias and cast keys contain the table and field, so these rules move to new
                // keys. The join and the where rule are re-pointed but stay under their old keys,
                // and SQL text such as "CAST (A.X AS DATE)" is not rewritten.
                m.UpdateRules(q("A"), q("A2"), q("X"), q("X2"));
                const tRuleQuery* moved = m.Rules.Find(q("B.ID.A.X"));
                // The assertion leaves only this lambda, before the null pointer would be read;
                // the checks in the loop below still run.
                ASSERT_NE(moved, nullptr);
                EXPECT_EQ(moved->Table2, q("A2"));
                EXPECT_EQ(moved->Field2, q("X2"));
                EXPECT_EQ(m.Rules.Find(q("A2+X2_AS_AS_AS"))->Key, q("A2.X2"));
            },
            { q("A2+X2CAST_=17:A2.X2:CAST (A.X AS DATE):"), q("A2+X2_AS_AS_AS=10:A2.X2:N:"),
                q("B.ID.A.X=0:B.ID::"), q("XCALC=5:A2.X2:A.X > 1:AND") } },
        { "rename of the table only",
            [&] {
                m.AddAs(q("A"), q("X"), q("N"), q("A"));
                // Passing the same field as old and new renames the table alone, and the alias is
                // still re-keyed because its key holds the table name.
                m.UpdateRules(q("A"), q("A2"), q("X"), q("X"));
            },
            { q("A2+X_AS_AS_AS=10:A2.X:N:") } },
        { "rename without an old field changes nothing",
            [&] {
                m.AddAs(q("A"), q("X"), q("N"), q("A"));
                m.UpdateRules(q("A"), q("A2"), QString(), q("X"));
            },
            { q("A+X_AS_AS_AS=10:A.X:N:") } },
        { "clear in query mode keeps integrity, relations and casts",
            [&] {
                // Inserts one rule of each kind, keyed by 100 plus the kind, so the surviving keys
                // tell which kinds remain: 11 to 15 and 17.
                for (int k = trqLeftJoin; k <= trqCast; ++k)
                    m.Rules.Insert(QString::number(100 + k),
                        tRuleQuery(TTypeRuleQuery(k), q("A"), q("X"), {}, {}, {}));
                m.ClearRules(qtAltro);
            },
            { q("111=11:A.X::"), q("112=12:A.X::"), q("113=13:A.X::"), q("114=14:A.X::"),
                q("115=15:A.X::"), q("117=17:A.X::") } },
        { "clear in another mode removes nothing",
            [&] {
                m.SetDrawRules(qtDocumenta);
                m.Rules.Insert(q("j"), tRuleQuery(trqLeftJoin, q("A"), q("X"), {}, {}, {}));
                // The rule was written straight into the map and the clearing changes nothing, so
                // the list has to be refreshed here to match the map.
                m.UpdateSchema(false);
                m.ClearRules(qtQuery);
                // The draw mode stays on the shared model, so it is set back for any case added
                // after this one.
                m.SetDrawRules(qtQuery);
            },
            { q("j=0:A.X::") } },
    };
    for (const Case& c : cases) {
        m.Rules.Clear();
        m.UpdateSchema(false);
        // The counter is zeroed after the reset, so that only updates caused by the case itself
        // are counted.
        textUpdates = 0;
        c.run();
        EXPECT_EQ(mapOf(m.Rules), c.map) << c.name;
        EXPECT_EQ(textUpdates, c.textUpdates) << c.name;
        // An answer left over would mean that an expected dialog was never opened, and it would
        // still be queued for the next case.
        EXPECT_TRUE(ui->allAnswered()) << c.name;
        // The list shows the map after every operation of the model: line i is rule i.
        QStringList keys;
        // The map iterates in key order, and the list must do the same, because rules are edited
        // and deleted by line position.
        for (const auto& [key, r] : m.Rules)
            keys << key;
        if (!c.writesMapOnly) {
            EXPECT_EQ(list.lines, keys) << c.name;
        }
    }
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(q("; ")).toStdString();
}

TEST_F(Model, DialogsAreAskedForByName)
{
    plat::ScopedScriptedUi ui;
    struct Case {
        const char* dialog;
        std::function<void()> run;
        QVariantMap inputs; // besides "manager"
    };
    // A dialog opened to edit gets the rule's key and an edit flag, while one opened to add gets
    // the table, field and kind. Only the listed inputs are compared, so a dialog may receive
    // more.
    const Case cases[] = {
        { "TQueryFieldEditorDlg", [&] { m.AddFieldCalc(q("T"), q("F"), q("A")); },
            { { q("table"), q("T") }, { q("field"), q("F") }, { q("kind"), int(trqCalcField) } } },
        { "TQueryFieldEditorDlg", [&] { m.EditCalcField(q("FCALC")); },
            { { q("key"), q("FCALC") }, { q("edit"), true } } },
        { "TAddWhileDLG", [&] { m.AddWhile(q("T"), q("F"), q("A")); },
            { { q("table"), q("T") }, { q("alias"), q("T") }, { q("kind"), int(trqWhere) } } },
        { "TAddWhileDLG", [&] { m.EditWhere(q("K"), q("T"), q("F"), q("A")); },
            { { q("key"), q("K") }, { q("alias"), q("A") }, { q("editByKey"), true } } },
        { "TQueryEdiitor_dlg", [&] { m.AddIn(q("T"), q("F"), q("A"), q("A.F")); },
            { { q("mode"), q("IN") }, { q("caption"), q("T.F IN ...") } } },
        { "TQueryEdiitor_dlg", [&] { m.AddUnion(q("T"), q("(F,G)")); },
            { { q("mode"), q("UNION") }, { q("field"), q("(F,G)") } } },
        { "TFunc_sql_dlg", [&] { EXPECT_TRUE(m.AddAggregate(q("T"), q("F"), q("A"), q("A.F"))); },
            { { q("qualified"), q("A.F") } } },
        { "TAddHavingDLG", [&] { m.AddHaving(q("T"), q("F"), q("A"), q("A.F")); },
            { { q("kind"), int(trqHaving) } } },
        { "TParamsAddDlg", [&] { m.AddParams(); }, {} },
        { "TLinkTable", [&] { m.ShowLink(); }, {} },
    };
    for (const Case& c : cases) {
        ui->answerDialog(q(c.dialog), plat::Ui::DialogResult { true, {} });
        c.run();
        ASSERT_FALSE(ui->questions().empty());
        const plat::ScriptedUi::Question& asked = ui->questions().back();
        EXPECT_EQ(asked.text, q(c.dialog));
        // The model passes itself as a QObject pointer, which gives the dialog access to the model
        // that asked for it.
        EXPECT_EQ(asked.inputs.value(q("manager")).value<QObject*>(), &m) << c.dialog;
        for (auto it = c.inputs.cbegin(); it != c.inputs.cend(); ++it)
            EXPECT_EQ(asked.inputs.value(it.key()), it.value())
                << c.dialog << " " << it.key().toStdString();
    }
    // The replacement dialog's values reach OnUpdateVar.
    QStringList got;
    // The handler must be connected before Sostituzioni runs, since the values are delivered
    // during that call.
    m.OnUpdateVar = [&](QObject*, const QStringList& values) { got = values; };
    // The rewritten text comes back; a cancelled dialog gives the text as it was.
    ui->answerDialog(q("TSostituzioniDLG"),
        plat::Ui::DialogResult {
            true, { { q("values"), QStringList { q("a=b") } }, { q("text"), q("SELECT <a>") } } });
    EXPECT_EQ(m.Sostituzioni(q("SELECT a")), q("SELECT <a>"));
    EXPECT_EQ(got, QStringList { q("a=b") });
    // Cleared so that an empty list afterwards proves that the cancelled dialog did not call the
    // handler.
    got.clear();
    // The cancelled result carries a rewritten text on purpose: it must be ignored in favour of
    // the text passed in.
    ui->answerDialog(q("TSostituzioniDLG"),
        plat::Ui::DialogResult { false, { { q("text"), q("SELECT <a>") } } });
    EXPECT_EQ(m.Sostituzioni(q("SELECT a")), q("SELECT a"));
    EXPECT_TRUE(got.isEmpty());
}

TEST_F(Model, HeadlessRunAnswersNoDialogAndChangesNothing)
{
    // With no user interface installed, the operations that need a dialog must behave as if it had
    // been cancelled.
    plat::Ui::install(nullptr);
    add("A");
    // Adding an alias needs no dialog, so it works here and gives the map a rule that the later
    // calls could disturb.
    m.AddAs(q("A"), q("ID"), q("N"), q("A"));
    const QStringList before = mapOf(m.Rules);
    EXPECT_FALSE(m.AddAggregate(q("A"), q("ID"), q("A"), q("A.ID")));
    m.AddCasting(q("A"), q("ID"), q("A"), q("A.ID"));
    m.AddWhile(q("A"), q("ID"), q("A"));
    EXPECT_EQ(mapOf(m.Rules), before);
}

// ---- The schema check ----

TEST_F(Model, SchemaCheckAsATable)
{
    struct Case {
        const char* name;
        std::function<void()> build;
        bool ok;
        // Reason 0 means tables that are not linked and 1 means no selected field. It is compared
        // only when the check fails.
        int reason; // when not ok
        bool check = true;
        bool localSql = false;
    };
    // Clears every tick of one window, because new windows start with all fields ticked and would
    // pass the selection check.
    const auto untick = [&](int w) {
        for (FieldCheck& f : win(w).CheckListBox1)
            f.Checked = false;
    };
    const Case cases[] = {
        { "switched off passes anything",
            [&] {
                add("A");
                add("B");
            },
            true, -1, false },
        { "one window with a ticked field", [&] { add("A"); }, true, -1 },
        { "one window without ticks",
            [&] {
                add("A");
                untick(0);
            },
            false, 1 },
        { "one window without ticks but a calculated field",
            [&] {
                add("A");
                untick(0);
                // A calculated field counts as a selection, so the schema passes although nothing
                // is ticked.
                m.Rules.Insert(q("C"), tRuleQuery(trqCalcField, q("A"), q("ID"), q("1"), {}, {}));
            },
            true, -1 },
        { "two unlinked windows",
            [&] {
                add("A");
                add("B");
            },
            false, 0 },
        { "two unlinked windows and a calculated field on the first",
            [&] {
                add("A");
                add("B");
                // A calculated field makes up for missing ticks but not for a missing link, so the
                // result is still reason 0.
                m.Rules.Insert(q("C"), tRuleQuery(trqCalcField, q("A"), q("ID"), q("1"), {}, {}));
            },
            false, 0 },
        { "two joined windows",
            [&] {
                add("A");
                add("B");
                join("A", "B");
            },
            true, -1 },
        { "two joined windows without ticks",
            [&] {
                add("A");
                add("B");
                join("A", "B");
                // Both windows must be cleared, since one ticked field in either of them would be
                // a selection.
                untick(0);
                untick(1);
            },
            false, 1 },
        { "an unlinked support window counts as selected",
            [&] {
                add("A");
                untick(0);
                // The support window S has no join to A, yet the schema passes, so support windows
                // are exempt from the link check.
                add("S", {}, true);
            },
            true, -1 },
        { "local SQL with an IN rule passes",
            [&] {
                add("A");
                add("B");
                // With local SQL on, an IN rule is enough to let two unjoined windows through. The
                // next case has the same tables and rule but fails with reason 0, so the rule
                // alone does not suffice.
                m.Rules.Insert(q("AIDtfcIn"), tRuleQuery(trqIn, q("A"), q("ID"), q("S"), {}, {}));
            },
            true, -1, true, true },
        { "the same without local SQL fails",
            [&] {
                add("A");
                add("B");
                m.Rules.Insert(q("AIDtfcIn"), tRuleQuery(trqIn, q("A"), q("ID"), q("S"), {}, {}));
            },
            false, 0 },
    };
    for (const Case& c : cases) {
        m.ClearAll(true);
        // Both switches persist on the shared model, so they are set for every case and not only
        // for those that change them.
        m.CheckValidateSchema = c.check;
        m.UseLocalSQL = c.localSql;
        c.build();
        // Starting from -1, which is no valid reason, reveals a failing check that forgets to set
        // one.
        int reason = -1;
        EXPECT_EQ(m.CheckValidSchema(reason), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_EQ(reason, c.reason) << c.name;
        }
    }
    EXPECT_EQ(TQueryManagerQV::SchemaReasonText(0), q("Lo schema contiene tabelle non collegate"));
    EXPECT_EQ(TQueryManagerQV::SchemaReasonText(1), q("Nessun campo selezionato nello schema"));
}

TEST_F(Model, ActiveWindowTakesNewDataAndItsRulesFollowTheNewNames)
{
    add("A");
    m.AddAs(q("A"), q("ID"), q("N"), q("A"));
    plat::MemTable t;
    opensave::fillCustomers(t, { q("x"), q("y") });
    m.SetActiveWin(q("A"));
    // The last two arguments are the old and new field names, here equal, so the rules are only
    // moved from table A to A2.
    m.UpdateActiveDataSet(q("A2"), t, q("ID"), q("ID"));
    EXPECT_EQ(win(0).TableName, q("A2"));
    // Two rows prove that the source now holds the new data, since the file of A has just one.
    EXPECT_EQ(m.GetQueryList()[0]->GetDataSet()->RecordCount(), 2);
    // The alias rule is re-keyed from "A+ID" to "A2+ID", the same change that UpdateRules makes.
    EXPECT_EQ(mapOf(m.Rules), QStringList { q("A2+ID_AS_AS_AS=10:A2.ID:N:") });
}

TEST_F(Model, ShowAllNoteFieldsTogglesByTheFirstWindow)
{
    add("A");
    add("B");
    // Starts from a mixed state: the first window shows none and the second shows notes. The first
    // one decides, so the first call turns notes on everywhere instead of flipping each window.
    win(1).ShowTypeField = stNote;
    m.ShowAllNoteFields();
    EXPECT_EQ(win(0).ShowTypeField, stNote);
    EXPECT_EQ(win(1).ShowTypeField, stNote);
    m.ShowAllNoteFields();
    EXPECT_EQ(win(0).ShowTypeField, stNone);
    EXPECT_EQ(win(1).ShowTypeField, stNone);
}

// ---- Remote tables ----

TEST_F(Model, RemoteOriginOpensItsTablesThroughTheClient)
{
    opensave::ScopedRemote remote;
    opensave::fillCustomers(*remote.script->rows, { q("Anna") });
    imp.TipoFile = q("QVREST");
    imp.MasterDriver = q("QVREST");
    imp.ConnessioneRest = q("http://srv") + QChar(4) + q("8080") + QChar(4) + q("key");
    // For a remote origin the database path is the connection text itself, not a folder.
    imp.PathDatabase = imp.ConnessioneRest;
    m.AddTable(q("QVREST"), q("QVREST"), q("ORDERS"), 0, false, {}, {}, false);
    EXPECT_EQ(tables(), QStringList { q("ORDERS") });
    // The source shows only the first two parts of the connection, joined by a colon; the third is
    // left out.
    EXPECT_EQ(m.GetQueryList()[0]->DataBaseName, q("http://srv:8080"));
    // Adding a remote table to the schema asks only for its structure, as the "WHERE 1 = 0" shows,
    // and that is enough to list the two fields.
    EXPECT_EQ(remote.script->statements, QStringList { q("SELECT * FROM ORDERS WHERE 1 = 0") });
    EXPECT_EQ(win(0).CheckListBox1.size(), 2u);
}

} // namespace tquerymanagerqvtest

namespace tquerymanagerqvtest {

// A recycle bin as the table tree's control is named: drag targets are told by class name.
class TCestino : public QObject {
    Q_OBJECT
};

TEST_F(Model, RuleListDraggedOntoTheRecycleBinDeletesTheSelectedRule)
{
    querytest::LinesList list;
    m.SetListRuleSQL(&list);
    m.AddAs(q("A"), q("X"), q("N"), q("A"));
    m.AddAs(q("A"), q("Y"), q("M"), q("A"));
    list.selected = 1;
    QObject elsewhere;
    // Q_OBJECT gives this object its own class name at run time; without it the name would be that
    // of QObject, just like the other target's.
    TCestino bin;
    EXPECT_FALSE(m.ListRuleSQLEndDrag(nullptr));
    EXPECT_FALSE(m.ListRuleSQLEndDrag(&elsewhere));
    // A drop on nothing or on another object must leave the rules alone, even though a line is
    // selected.
    EXPECT_EQ(m.Rules.Count(), 2);
    EXPECT_TRUE(m.ListRuleSQLEndDrag(&bin));
    EXPECT_EQ(list.lines, QStringList { q("A+X_AS_AS_AS") });
    // The drag-over test is static and needs no model: the target alone decides whether a drop is
    // accepted.
    EXPECT_TRUE(TQueryManagerQV::ListRuleSQLDragOver(&bin));
    EXPECT_FALSE(TQueryManagerQV::ListRuleSQLDragOver(&elsewhere));
}

} // namespace tquerymanagerqvtest

#include "TQueryManagerQVTest.moc"
