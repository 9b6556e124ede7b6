// The saved texts of a query: rule lines one kind at a time (written, read back, older forms
// read), the mended cases (NOT IN, the order of many conditions, line breaks, a bad colour),
// table-source lines, and a model saved and rebuilt from its diagram text and its table-source
// list over memory-table files.

#include "query/core/SavedQueryText.h"

#include "endpoints/EndpointFixture.h"
#include "endpoints/OpenSaveSupport.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Colors.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/TImportManager.h"
#include "query/core/TGeneric.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

namespace savedquerytexttest {

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// The text with <EOT> for U+0004 and <BEL> for U+0007, so that lines read in a test.
QString shown(QString text)
{
    // The text is taken by value, so the caller's string stays as it was. U+0003 becomes <ETX>; it
    // is the mark that stands for a line break inside a field.
    return text.replace(QChar(0x0004), q("<EOT>"))
        .replace(QChar(0x0007), q("<BEL>"))
        .replace(QChar(0x0003), q("<ETX>"));
}

// The inverse of shown(): expected lines are typed with the readable marks and turned into the
// real control characters before they go to a reader.
QString unshown(const char* text)
{
    return q(text)
        .replace(q("<EOT>"), QString(QChar(0x0004)))
        .replace(q("<BEL>"), QString(QChar(0x0007)))
        .replace(q("<ETX>"), QString(QChar(0x0003)));
}

// One set of texts serves each kind, so the expected lines differ only in which fields a kind
// writes and in what order.
tRuleQuery rule(TTypeRuleQuery kind)
{
    // The arguments after the kind are table, field, expression, operator and alias. A calculated
    // field, for example, writes "> 10" and then "T" and leaves "OR" out.
    tRuleQuery r(kind, q("ORDERS"), q("TOTAL"), q("> 10"), q("OR"), q("T"));
    return r;
}

// The fields a kind keeps; the rest is left at the defaults.
tRuleQuery kept(const tRuleQuery& r)
{
    // Starts from a default rule and copies only what the line can carry. A reader that fills a
    // field the kind does not save then fails the comparison, as does one that loses a saved
    // field.
    tRuleQuery k;
    k.Kind = r.Kind;
    k.Table = r.Table;
    k.Field = r.Field;
    // The key is not on the line, yet it is expected back, so the reader has to rebuild it from
    // the table and the field. Key2 of a join or relation is rebuilt the same way from Table2 and
    // Field2.
    k.Key = r.Key;
    switch (r.Kind) {
    case trqLeftJoin:
    case trqInnerJoin:
    case trqFullOuterJoin:
    case trqRightJoin:
        k.Table2 = r.Table2;
        k.Field2 = r.Field2;
        k.Key2 = r.Key2;
        k.Color = r.Color;
        k.Pos = r.Pos;
        k.Op = r.Op;
        break;
    // A relation saves no position and no operator, unlike the joins above, so neither is copied
    // here.
    case trqRelation1To1:
    case trqRelation1ToMany:
        k.Table2 = r.Table2;
        k.Field2 = r.Field2;
        k.Key2 = r.Key2;
        k.Color = r.Color;
        break;
    case trqCalcField:
        k.Expr = r.Expr;
        k.Alias = r.Alias;
        break;
    case trqWhere:
    case trqIn:
        k.Expr = r.Expr;
        k.Op = r.Op;
        break;
    // The saved order differs from the order here: expression, function, operator, value, as in ">
    // 10", "SUM", "OR", "5".
    case trqHaving:
        k.Expr = r.Expr;
        k.Fn = r.Fn;
        k.Op = r.Op;
        k.Val = r.Val;
        break;
    case trqAggregate:
        k.Expr = r.Expr;
        k.Op = r.Op;
        k.Alias = r.Alias;
        break;
    // A parameter line ends after the table and the field; the expression is dropped on purpose.
    case trqParam:
        break;
    // Reached by the alias, union and cast kinds, which carry only an expression after the table
    // and the field.
    default:
        k.Expr = r.Expr;
        break;
    }
    return k;
}

} // namespace

TEST(SavedRuleLines, EveryKindComesBackWithItsFields)
{
    struct Case {
        TTypeRuleQuery kind;
        const char* line; // the line written (texts as the rule() above)
    };
    // The leading number is the saved code of the kind, and it has gaps (12, then 20, 21, 30), so
    // it must stay fixed for each kind or stored queries would be read as another kind. Each field
    // is closed by <EOT>, the last one too.
    const Case cases[] = {
        { trqLeftJoin, "1<EOT>ORDERS<EOT>TOTAL<EOT>CUSTOMERS<EOT>ID<EOT>clBlue<EOT>3<EOT>OR<EOT>" },
        { trqInnerJoin,
            "2<EOT>ORDERS<EOT>TOTAL<EOT>CUSTOMERS<EOT>ID<EOT>clBlue<EOT>3<EOT>OR<EOT>" },
        { trqFullOuterJoin,
            "3<EOT>ORDERS<EOT>TOTAL<EOT>CUSTOMERS<EOT>ID<EOT>clBlue<EOT>3<EOT>OR<EOT>" },
        { trqRightJoin,
            "4<EOT>ORDERS<EOT>TOTAL<EOT>CUSTOMERS<EOT>ID<EOT>clBlue<EOT>3<EOT>OR<EOT>" },
        { trqCalcField, "5<EOT>ORDERS<EOT>TOTAL<EOT>> 10<EOT>T<EOT>" },
        { trqWhere, "6<EOT>ORDERS<EOT>TOTAL<EOT>> 10<EOT>OR<EOT>" },
        { trqHaving, "7<EOT>ORDERS<EOT>TOTAL<EOT>> 10<EOT>SUM<EOT>OR<EOT>5<EOT>" },
        { trqAggregate, "8<EOT>ORDERS<EOT>TOTAL<EOT>> 10<EOT>OR<EOT>T<EOT>" },
        { trqParam, "9<EOT>ORDERS<EOT>TOTAL<EOT>" },
        { trqIn, "20<EOT>ORDERS<EOT>TOTAL<EOT>> 10<EOT>OR<EOT>" },
        { trqAlias, "10<EOT>ORDERS<EOT>TOTAL<EOT>> 10<EOT>" },
        { trqRelation1To1, "11<EOT>ORDERS<EOT>TOTAL<EOT>CUSTOMERS<EOT>ID<EOT>clBlue<EOT>" },
        { trqRelation1ToMany, "12<EOT>ORDERS<EOT>TOTAL<EOT>CUSTOMERS<EOT>ID<EOT>clBlue<EOT>" },
        { trqUnion, "21<EOT>ORDERS<EOT>TOTAL<EOT>> 10<EOT>" },
        { trqCast, "30<EOT>ORDERS<EOT>TOTAL<EOT>> 10<EOT>" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Every field is given a value, also those the kind does not save, so that a field written
        // by mistake shows up in the line.
        tRuleQuery r = rule(c.kind);
        r.Table2 = q("CUSTOMERS");
        r.Field2 = q("ID");
        r.Key2 = q("CUSTOMERS.ID");
        r.Color = plat::clBlue;
        r.Pos = 3;
        r.Fn = q("SUM");
        r.Val = q("5");
        const QString line = savedquery::ruleLine(r);
        EXPECT_EQ(shown(line), q(c.line));
        // The two readers must agree on a line written today, so each case goes through both with
        // a fresh map and a fresh state.
        for (const auto reader :
            { savedquery::RuleReader::Editor, savedquery::RuleReader::Rules }) {
            QueryRuleMap rules;
            savedquery::RuleReadState state;
            // The 4 passed here differs from the saved position 3, so a join that took its
            // position from this argument instead of the line would fail the comparison.
            ASSERT_TRUE(savedquery::readRuleLine(line, 4, reader, state, rules));
            ASSERT_EQ(rules.Count(), 1);
            tRuleQuery want = kept(r);
            // The 3 set above is not on a relation's line. The map is empty when the line is read,
            // so no rule comes before it and the number is 0.
            if (c.kind == trqRelation1To1 || c.kind == trqRelation1ToMany)
                want.Pos = 0; // a relation is numbered by the rules before it
            EXPECT_EQ(rules.begin()->second, want);
        }
    }
}

TEST(SavedRuleLines, ForeignKeysAreNotKept)
{
    // An empty line means "nothing to save" for these kinds, so a caller that collects lines has
    // to leave it out of the saved text.
    for (const auto kind : { trqForeignKey, trqForeignKeyDelete, trqForeignKeyUpdate })
        EXPECT_TRUE(savedquery::ruleLine(rule(kind)).isEmpty());
}

TEST(SavedRuleLines, OlderAndShortLinesRead)
{
    struct Case {
        const char* line;
        bool made;
        const char* expr;
        const char* op;
    };
    // The first row also shows <ETX> read back as a carriage return and line feed. The fourth row
    // with a rule has no closing <EOT> after "AND", and the last field still counts.
    const Case cases[] = {
        // An IN rule of an older text has no connector: it joins with AND.
        { "20<EOT>ORDERS<EOT>ID<EOT>SELECT ID<ETX>FROM X<EOT>", true, "SELECT ID\r\nFROM X", "" },
        // Nor has a join of an older text: it carries a new join's AND.
        { "2<EOT>ORDERS<EOT>ID<EOT>CUSTOMERS<EOT>ID<EOT>clBlue<EOT>3<EOT>", true, "", "AND" },
        // Missing fields read as empty.
        { "6<EOT>ORDERS<EOT>", true, "", "" },
        { "6<EOT>ORDERS<EOT>ID<EOT>= 1<EOT>AND", true, "= 1", "AND" },
        // Numbers of no kind and empty lines make nothing.
        { "13<EOT>ORDERS<EOT>ID<EOT>", false, "", "" },
        { "", false, "", "" },
        { "x<EOT>ORDERS<EOT>ID<EOT>", false, "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        QueryRuleMap rules;
        savedquery::RuleReadState state;
        EXPECT_EQ(savedquery::readRuleLine(
                      unshown(c.line), 1, savedquery::RuleReader::Rules, state, rules),
            c.made);
        // A refused line has no rule to look at, so its expression and operator columns are
        // placeholders.
        if (c.made) {
            EXPECT_EQ(rules.begin()->second.Expr, q(c.expr));
            EXPECT_EQ(rules.begin()->second.Op, q(c.op));
        }
    }
}

TEST(SavedRuleLines, ABadColourLoadsAsBlackAndIsNoted)
{
    QueryRuleMap rules;
    savedquery::RuleReadState state;
    QStringList notes;
    // Only the colour is wrong here. The join must still be made, because losing it over a colour
    // would change the query. The list of notes is an optional last argument, left out by the
    // other tests.
    ASSERT_TRUE(
        savedquery::readRuleLine(unshown("2<EOT>A<EOT>ID<EOT>B<EOT>ID<EOT>verde<EOT>1<EOT>"), 1,
            savedquery::RuleReader::Editor, state, rules, &notes));
    EXPECT_EQ(rules.begin()->second.Color, plat::clBlack);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes.first().contains(q("verde")));
}

TEST(SavedRuleLines, LineBreaksInAnyTextStayOnTheLine)
{
    // These are the kinds that write free text after the table and the field. A raw line break
    // there would split one rule into two lines of the saved text.
    for (const auto kind : { trqWhere, trqHaving, trqAggregate, trqAlias, trqCast, trqCalcField }) {
        tRuleQuery r = rule(kind);
        // Mixes a Windows line break and a bare line feed, since either can come from an editor.
        r.Expr = q("A = 1\r\nOR B = 2\nOR C = 3");
        r.Alias = q("T");
        const QString line = savedquery::ruleLine(r);
        EXPECT_FALSE(line.contains(u'\n'));
        EXPECT_FALSE(line.contains(u'\r'));
        QueryRuleMap rules;
        savedquery::RuleReadState state;
        ASSERT_TRUE(savedquery::readRuleLine(line, 1, savedquery::RuleReader::Rules, state, rules));
        // Both sorts of break come back as a carriage return and line feed. The text is therefore
        // not byte for byte the one typed, but saving it a second time changes nothing more.
        EXPECT_EQ(rules.begin()->second.Expr, q("A = 1\r\nOR B = 2\r\nOR C = 3"));
    }
}

TEST(SavedRuleLines, TheModelKeepsOrderConnectorsAndFilters)
{
    plat::ScopedScriptedUi ui;
    TQueryManagerQV m;
    // Twelve conditions: their order decides what the AND and OR between them mean.
    for (int i = 0; i < 12; ++i) {
        // Even numbers join with AND and odd ones with OR, so conditions that change places also
        // change the meaning of the whole filter.
        tRuleQuery r(trqWhere, q("T"), q("F"), QStringLiteral("= %1").arg(i),
            i % 2 ? q("OR") : q("AND"), {});
        // Two digits keep the text order of the keys equal to the number order: W02 comes before
        // W10, while W2 would come after it.
        m.Rules.Insert(QStringLiteral("W%1").arg(i, 2, 10, QLatin1Char('0')), r);
    }
    // NOT IN has no kind of its own; it is an IN rule whose operator is NOT. If the operator were
    // lost, the filter would select the opposite rows.
    tRuleQuery notIn(trqIn, q("T"), q("G"), q("SELECT 1"), q("NOT"), {});
    m.Rules.Insert(q("ZIN"), notIn);
    tRuleQuery rel(trqRelation1ToMany, q("T"), q("ID"), {}, {}, {});
    rel.Table2 = q("U");
    rel.Field2 = q("TID");
    rel.Key2 = q("U.TID");
    m.Rules.Insert(q("[1>many]:T.ID - U.TID"), rel);
    tRuleQuery fk(trqForeignKey, q("T"), q("ID"), {}, {}, {});
    m.Rules.Insert(q("FK"), fk);

    QStringList all;
    m.SaveEditorRules(all, true, 0);
    // Fifteen rules were inserted: twelve conditions, the IN, the relation and the foreign key.
    // The foreign key gives no line, which leaves 14.
    ASSERT_EQ(all.size(), 14);
    QStringList noRelations;
    // The last argument selects the rules: 0 takes all, 1 leaves the relations out (14 - 1 = 13),
    // and 2 takes the relations alone.
    m.SaveEditorRules(noRelations, true, 1);
    EXPECT_EQ(noRelations.size(), 13);
    QStringList relations;
    m.SaveEditorRules(relations, true, 2);
    ASSERT_EQ(relations.size(), 1);
    EXPECT_TRUE(relations.first().startsWith(q("12")));

    TQueryManagerQV back;
    back.LoadEditorRules(all);
    QStringList again;
    back.SaveEditorRules(again, true, 0);
    // Saving what was loaded must give the same lines in the same order; otherwise a query would
    // drift a little with each save.
    EXPECT_EQ(again, all);
    QStringList exprs;
    bool notKept = false;
    for (const auto& [key, r] : back.Rules) {
        if (r.Kind == trqWhere)
            exprs << r.Expr;
        if (r.Kind == trqIn)
            notKept = r.Op == q("NOT");
    }
    // Twelve conditions share the table T and the field F, so the keys made on loading must tell
    // them apart. With a key made of table and field alone, only one would survive.
    ASSERT_EQ(exprs.size(), 12);
    EXPECT_EQ(exprs.first(), q("= 0"));
    // With "= 11" last, the rebuilt keys also hold their order past ten, where an unpadded number
    // would sort too early.
    EXPECT_EQ(exprs.last(), q("= 11"));
    EXPECT_TRUE(notKept);
    // Adding the same lines again keeps the rules with fixed keys once.
    back.LoadEditorRules(
        QStringList { savedquery::ruleLine(tRuleQuery(trqAlias, q("T"), q("F"), q("X"), {}, {})),
            savedquery::ruleLine(tRuleQuery(trqAlias, q("T"), q("F"), q("Y"), {}, {})) });
    // An alias is keyed by its table and field, so both lines aim at the same entry. The first one
    // wins: X stays and Y is dropped.
    const tRuleQuery* alias = back.Rules.Find(QueryRuleKeys::alias(q("T"), q("F")));
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->Expr, q("X"));
}

TEST(SavedSourceLines, FieldsComeBackInTheirPlaces)
{
    struct Case {
        const char* table;
        const char* database;
        const char* name;
        const char* kind;
        const char* driver;
        bool support;
        const char* origin;
        const char* profile;
        const char* line;
    };
    // The order is table, database, name, kind, driver, support as 0 or 1, origin and profile, and
    // an empty text is written as one blank. A ";" inside a text is saved as U+0005. The literals
    // are split after \x05 because the B that follows is a hexadecimal digit and would be taken
    // into the escape.
    const Case cases[] = {
        // A CSV file of the own origin.
        { "ORDERS", "/data", "ORDERS.CSV", "CSV", "", false, "", "",
            "ORDERS;/data;ORDERS.CSV;CSV; ;0; ; ;" },
        // An empty database field no longer ends the list.
        { "T", "", "T", "CON", "CON", true, "ERP", "", "T; ;T;CON;CON;1;ERP; ;" },
        // A ";" inside a name reads back whole.
        { "A;B", "/d;x", "A;B.CSV", "CSV", "", false, "", "",
            "A\x05"
            "B;/d\x05x;A\x05"
            "B.CSV;CSV; ;0; ; ;" },
        { "R", "https://h/api", "R", "QVREST", "QVREST", false, "WEB", "p1",
            "R;https://h/api;R;QVREST;QVREST;0;WEB;p1;" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TGeneric s;
        s.SQLName = q(c.table);
        // The same value goes into both database fields, so a case holds whichever of the two its
        // kind of source saves; the last case has a web address there.
        s.DataBaseName = q(c.database);
        s.RestName = q(c.database);
        s.Name = q(c.name);
        s.TipoFile = q(c.kind);
        s.MasterDriver = q(c.driver);
        s.IsSupport = c.support;
        s.NomeOrigine = q(c.origin);
        s.ProfiloRest = q(c.profile);
        const QString line = savedquery::sourceLine(s);
        EXPECT_EQ(line, q(c.line));
        const auto back = savedquery::readSourceLine(line);
        // The reader returns an optional, so a refused line has to end the test before it is
        // dereferenced below.
        ASSERT_TRUE(back);
        EXPECT_EQ(back->table, q(c.table));
        EXPECT_EQ(back->database, q(c.database));
        EXPECT_EQ(back->name, q(c.name));
        EXPECT_EQ(back->kind, q(c.kind));
        // The blank written for an empty driver must come back as an empty text. A driver named "
        // " would not be the same as none.
        EXPECT_EQ(back->driverClass, q(c.driver));
        EXPECT_EQ(back->support, c.support);
        EXPECT_EQ(back->origin, q(c.origin));
        EXPECT_EQ(back->restProfile, q(c.profile));
    }
}

TEST(SavedSourceLines, OlderLinesRead)
{
    // The older CSV line: blanks for the kind's empty neighbours, nothing for the profile.
    const auto csv = savedquery::readSourceLine(q("ORDERS;/data;ORDERS.CSV;CSV; ;0; ;;"));
    // The driver and the origin are a blank here and the profile has nothing between its
    // separators; both forms must read as empty. Only the database field is strict: a blank there
    // is an empty database, nothing at all is a refusal.
    ASSERT_TRUE(csv);
    EXPECT_EQ(csv->kind, q("CSV"));
    EXPECT_TRUE(csv->driverClass.isEmpty());
    EXPECT_TRUE(csv->origin.isEmpty());
    EXPECT_TRUE(csv->restProfile.isEmpty());
    // A missing database field stops the list there.
    EXPECT_FALSE(savedquery::readSourceLine(q("ORDERS;;")));
}

namespace {

// A model over memory-table files of a folder, its importer listing them.
class SavedModel : public ::testing::Test {
protected:
    // The model is its own root and finds its tables through the importer, whose database path is
    // the temporary folder.
    SavedModel()
    {
        imp.PathDatabase = dir.path();
        m.Importer = &imp;
        m.RootManager = &m;
    }
    // Gives the file name to pass to AddTable and makes the file on the first call. Later calls
    // for the same table return only the name.
    QString file(const char* table)
    {
        QString name = q(table) + q(".bin");
        const QString path = dir.filePath(name);
        // The check also guards the importer's list, so asking twice for a table does not list it
        // twice.
        if (!QFileInfo::exists(path)) {
            plat::MemTable t;
            opensave::fillCustomers(t, { q("Anna") });
            t.SaveToFile(path, plat::MemTable::StorageFormat::sfBinary);
            imp.GetListTable()->Add(name);
        }
        return name;
    }
    // The order of these members matters. They are destroyed from the last to the first, so the
    // model goes before the importer it points to, and the folder goes after both.
    QTemporaryDir dir;
    TImporter imp;
    TQueryManagerQV m;
};

} // namespace

TEST_F(SavedModel, TheDiagramTextRebuildsWindowsTicksGeometryAndRules)
{
    plat::ScopedScriptedUi ui;
    m.AddTable(q("MEM"), q("BIN"), file("A"), 0, false, {}, q("10;20;180;220"), false);
    // The true is the support mark, set for B and not for A. The text after it places the window:
    // left, top, width, height.
    m.AddTable(q("MEM"), q("BIN"), file("B"), 0, true, {}, q("300;40;150;120"), false);
    ASSERT_EQ(m.GetFormTable().size(), 2u);
    TTableFieldsDlgCore& a = *m.GetFormTable()[0];
    ASSERT_FALSE(a.CheckListBox1.empty());
    // All ticks are cleared first, so the saved line must name exactly one field whatever the
    // default ticks are.
    for (FieldCheck& c : a.CheckListBox1)
        c.Checked = false;
    a.CheckListBox1.front().Checked = true;
    const QString ticked = a.CheckListBox1.front().Name;
    // The support mark the window shows is the one saved.
    m.GetFormTable()[1]->IsSupport = false;
    tRuleQuery j(trqLeftJoin, q("A"), q("ID"), {}, q("OR"), {});
    j.Table2 = q("B");
    j.Field2 = q("ID");
    j.Key2 = q("B.ID");
    j.Color = plat::clRed;
    j.Pos = 7;
    m.Rules.Insert(q("J"), j);
    tRuleQuery w(trqWhere, q("A"), q("ID"), q("> 1\r\nAND 2 > 1"), q("AND"), {});
    m.Rules.Insert(q("W"), w);

    QStringList text;
    m.SaveEditor(text);
    // One line for the number of windows, two windows and two rules. The condition contains a line
    // break, so a sixth line would mean the break was written raw.
    ASSERT_EQ(text.size(), 5);
    EXPECT_EQ(text.first(), q("2"));
    // After the file, format, kind, support mark and table name come the ticked fields, the
    // geometry and a blank, each closed by <BEL>. The height is taken from the window instead of
    // the 220 asked for, because the window's own value is what gets saved.
    EXPECT_EQ(shown(text.at(1)),
        q("A.bin<EOT>BIN<EOT>MEM<EOT>0<EOT>A<EOT><BEL>") + ticked + q("<BEL>10;20;180;")
            + QString::number(a.Height) + q("<BEL> <BEL>"));
    EXPECT_TRUE(shown(text.at(2)).startsWith(q("B.bin<EOT>BIN<EOT>MEM<EOT>0<EOT>")));
    EXPECT_EQ(shown(text.at(3)), q("1<EOT>A<EOT>ID<EOT>B<EOT>ID<EOT>clRed<EOT>7<EOT>OR<EOT>"));

    TQueryManagerQV back;
    back.Importer = &imp;
    back.RootManager = &back;
    ASSERT_TRUE(back.LoadEditor(text));
    QStringList again;
    back.SaveEditor(again);
    // Comparing the whole text covers ticks, geometry, support marks and rules at once; the checks
    // below look at the rebuilt objects themselves.
    EXPECT_EQ(again, text);
    ASSERT_EQ(back.GetFormTable().size(), 2u);
    EXPECT_EQ(back.GetFormTable()[0]->Left, 10);
    EXPECT_EQ(back.GetFormTable()[1]->Left, 300);
    EXPECT_FALSE(back.GetFormTable()[1]->IsSupport);
    EXPECT_EQ(back.Rules.Count(), 2);
}

TEST_F(SavedModel, AMissingTableStopsTheDiagramText)
{
    plat::ScopedScriptedUi ui;
    // A has a file and Z has none. The rule line comes after the windows, so it shows whether
    // reading goes on after the failure.
    const QStringList text { q("2"),
        unshown("A.bin<EOT>BIN<EOT>MEM<EOT>0<EOT>A<EOT><BEL><BEL><BEL> <BEL>"),
        unshown("Z.bin<EOT>BIN<EOT>MEM<EOT>0<EOT>Z<EOT><BEL><BEL><BEL> <BEL>"),
        unshown("6<EOT>A<EOT>ID<EOT>= 1<EOT>AND<EOT>") };
    file("A");
    EXPECT_FALSE(m.LoadEditor(text));
    // A, read before the missing table, keeps its window. The rule is not loaded, although it
    // concerns A alone.
    EXPECT_EQ(m.GetFormTable().size(), 1u);
    EXPECT_EQ(m.Rules.Count(), 0);
    // Windows matched by table name: a table on two lines does not shift later windows.
    file("B");
    // The first line counts window lines, not different tables, so it says 3 for A, A and B.
    const QStringList twice { q("3"),
        unshown("A.bin<EOT>BIN<EOT>MEM<EOT>0<EOT>A<EOT><BEL><BEL>1;1;100;100<BEL> <BEL>"),
        unshown("A.bin<EOT>BIN<EOT>MEM<EOT>0<EOT>A<EOT><BEL><BEL>2;2;100;100<BEL> <BEL>"),
        unshown("B.bin<EOT>BIN<EOT>MEM<EOT>0<EOT>B<EOT><BEL>ID<BEL>50;60;100;100<BEL> <BEL>") };
    ASSERT_TRUE(m.LoadEditor(twice));
    ASSERT_EQ(m.GetFormTable().size(), 2u);
    // B is the second window but the third line. Matched by position it would get the second
    // line's geometry and a left edge of 2; matched by name it gets its own 50.
    EXPECT_EQ(m.GetFormTable()[1]->Left, 50);
}

TEST_F(SavedModel, TheTableSourceListReopensTheSourcesWithoutWindows)
{
    plat::ScopedScriptedUi ui;
    QStringList off;
    m.SaveSchema(off);
    // Without local SQL the list is a single "0" and no source count follows. With it on, "1"
    // comes first and then the count, even when that is 0.
    EXPECT_EQ(off, QStringList { q("0") });
    m.UseLocalSQL = true;
    QStringList none;
    m.SaveSchema(none);
    EXPECT_EQ(none, (QStringList { q("1"), q("0") }));

    m.AddTable(q("MEM"), q("BIN"), file("A"), 0, false, {}, {}, false);
    m.AddTable(q("MEM"), q("BIN"), file("B"), 0, true, {}, {}, false);
    QStringList list;
    m.SaveSchema(list);
    // The "1", the count "2" and one line for each source.
    ASSERT_EQ(list.size(), 4);

    TQueryManagerQV back;
    back.Importer = &imp;
    back.UseLocalSQL = true;
    QStringList fixed;
    // The name arrives by reference, so a handler could change it. This one only records it, which
    // shows one call per source, in list order, with the file name before its extension is
    // removed.
    back.OnFixNameTable = [&fixed](QObject*, QString& name) { fixed << name; };
    back.LoadSchema(list);
    // The sources are opened as queries with live data sets, but without windows: this list holds
    // no geometry or ticks to build one from.
    EXPECT_TRUE(back.GetFormTable().empty());
    ASSERT_EQ(back.GetQueryList().size(), 2u);
    EXPECT_EQ(fixed, (QStringList { q("A.bin"), q("B.bin") }));
    EXPECT_TRUE(back.GetQueryList()[1]->IsSupport);
    EXPECT_EQ(back.GetQueryList()[0]->GetTableName(true), q("A"));
    ASSERT_NE(back.GetQueryList()[0]->GetDataSet(), nullptr);
    EXPECT_TRUE(back.GetQueryList()[0]->GetDataSet()->Active());
    QStringList again;
    back.SaveSchema(again);
    EXPECT_EQ(again, list);
    EXPECT_TRUE(ui->questions().empty());

    // A count beyond the lines present loads those there and says so.
    QStringList longer = list;
    // The second entry is the count; it now promises five sources where two lines follow.
    longer[1] = q("5");
    back.LoadSchema(longer);
    // Still two: loading into a model that already holds these sources must not double them.
    EXPECT_EQ(back.GetQueryList().size(), 2u);
    ASSERT_EQ(ui->questions().size(), 1u);
    EXPECT_EQ(ui->questions().front().kind, plat::ScriptedUi::Kind::Warn);
}

TEST(SavedOrigins, ExternalOriginsComeBackConnectedInNameOrder)
{
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    // Makes a SQLite file with one table and returns its path. The connection is local, so it is
    // gone before an importer opens the same file.
    const auto database = [&dir](const char* file, const char* table) {
        QString path = dir.filePath(q(file));
        plat::Connection c;
        c.setDriverName(q("SQLite"));
        c.setParamValue(q("Database"), path);
        c.Open();
        c.ExecSQL(q("CREATE TABLE ") + q(table) + q(" (A INTEGER)"));
        return path;
    };
    // Declared before the models, so it outlives the importers that hold a pointer to it.
    TImportManager project;
    TQueryManagerQV m;
    // Names saved in ordinal order: upper case first.
    for (const auto& [name, file, table] :
        { std::tuple { "b", "b.db", "BETA" }, std::tuple { "A", "a.db", "ALFA" } }) {
        EndpointFixture src;
        src.imp.ImportManager = &project;
        src.imp.SetActive(true);
        src.chooseKind("SQLLite Native");
        const QString path = database(file, table);
        src.imp.PathDatabase = path;
        src.imp.TableName = q(table);
        src.imp.Connection->setParamValue(q("Database"), path);
        // A recognisable password, so that the saved table can be searched for it further down.
        src.imp.Connection->setParamValue(q("Password"), q("segreta"));
        QStringList block;
        src.imp.GetParamsSave(block);
        auto origin = std::make_unique<TImporter>();
        origin->ImportManager = &project;
        // The origin is built from saved parameters, the way a stored one would be, and is checked
        // before the model takes ownership of it.
        ASSERT_TRUE(origin->SetParamsSaveEditor(block, false));
        m.OriginiEsterne.emplace(q(name), std::move(origin));
    }
    plat::MemTable table;
    QStringList work;
    m.SaveOriginiEsterne(project, table, work);
    ASSERT_EQ(table.RecordCount(), 2);
    QStringList names;
    for (table.First(); !table.Eof(); table.Next()) {
        names << table.FieldByName(q("Name"))->AsString();
        EXPECT_FALSE(table.FieldByName(q("ORIGINE"))->AsString().contains(q("segreta")));
    }
    // "b" was added first, so this order comes from the names and not from the order of insertion.
    EXPECT_EQ(names, (QStringList { q("A"), q("b") }));

    TQueryManagerQV back;
    back.LoadOriginiEsterne(project, table, work);
    ASSERT_EQ(back.OriginiEsterne.size(), 2u);
    TImporter& a = *back.OriginiEsterne.at(q("A"));
    // Loading also opens the connection; the table checks that follow need it.
    EXPECT_TRUE(a.GetConnection() && a.GetConnection()->Connected());
    // A table is looked up in the named origin alone: ALFA is in A, while b holds only BETA. An
    // origin that does not exist answers false instead of failing.
    EXPECT_TRUE(back.CheckPresenzaTable(q("ALFA"), q("A")));
    EXPECT_FALSE(back.CheckPresenzaTable(q("ALFA"), q("b")));
    EXPECT_FALSE(back.CheckPresenzaTable(q("ALFA"), q("Z")));
}

} // namespace savedquerytexttest
