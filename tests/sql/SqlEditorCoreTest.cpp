// The SQL editor's window-free half: highlighting tokens per dialect, date literals, name
// forms, the completion lists filled from real SQLite and PostgreSQL endpoints, what a
// choice inserts and where the caret goes, the bracket pairs, the pretty-text notation, the
// find and replace states and the data link of the data-aware editor.

#include "sql/core/PrettyText.h"
#include "sql/core/SqlHighlightRules.h"
#include "sql/core/SqlTextSearch.h"
#include "sql/core/TColorManager.h"
#include "sql/core/TSynMemoSQLCore.h"
#include "sql/core/TSynMemoSQLNet.h"

#include "common/TestSupport.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "query/core/TQueryManagerQV.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace sqleditorcoretest {

namespace {

using Kind = SqlHighlightRules::TokenKind;
using Dialect = SqlHighlightRules::Dialect;

// The token kinds of text, with the token texts, as "kind:text" items (blanks left out).
QStringList kinds(Dialect d, const QString& text)
{
    QStringList out;
    const SqlHighlightRules rules(d);
    int covered = 0;
    for (const auto& t : rules.tokens(text)) {
        EXPECT_EQ(t.start, covered) << "tokens must cover the text in order";
        covered = t.start + t.length;
        if (t.kind == Kind::Whitespace)
            continue;
        static const char* names[]
            = { "ws", "kw", "fn", "id", "qid", "str", "num", "com", "var", "sym" };
        out << QString::fromLatin1(names[int(t.kind)]) + QLatin1Char(':')
                + text.mid(t.start, t.length);
    }
    EXPECT_EQ(covered, text.size());
    return out;
}

} // namespace

// ---- Highlighting ----

TEST(SqlHighlightRules, TokensPerDialect)
{
    struct Case {
        Dialect dialect;
        QString text;
        QStringList expected;
    };
    const Case cases[] = {
        { Dialect::Standard, "SELECT a, COUNT(*) FROM t -- x",
            { "kw:SELECT", "id:a", "sym:,", "fn:COUNT", "sym:(", "sym:*", "sym:)", "kw:FROM",
                "id:t", "com:-- x" } },
        { Dialect::Standard, "WHERE n = 'it''s' AND \"Order Date\" > 1.5e3",
            { "kw:WHERE", "id:n", "sym:=", "str:'it''s'", "kw:AND", "qid:\"Order Date\"", "sym:>",
                "num:1.5e3" } },
        // MySQL: double quotes make a string, back quotes a name, # a comment, \' escapes.
        { Dialect::MySQL, "SELECT \"a\", `b c` # note",
            { "kw:SELECT", "str:\"a\"", "sym:,", "qid:`b c`", "com:# note" } },
        { Dialect::MySQL, "'a\\'b' LIMIT 1", { "str:'a\\'b'", "kw:LIMIT", "num:1" } },
        // Elsewhere # is part of a name and LIMIT is a plain word.
        { Dialect::Firebird, "SELECT FIRST 1 A#1 FROM T LIMIT",
            { "kw:SELECT", "kw:FIRST", "num:1", "id:A#1", "kw:FROM", "id:T", "id:LIMIT" } },
        { Dialect::MSSQL, "SELECT TOP 5 [Order Lines].x",
            { "kw:SELECT", "kw:TOP", "num:5", "qid:[Order Lines]", "sym:.", "id:x" } },
        { Dialect::PostgreSQL, "SELECT $$a 'b'$$, $t$x$t$ ILIKE :p",
            { "kw:SELECT", "str:$$a 'b'$$", "sym:,", "str:$t$x$t$", "kw:ILIKE", "var::p" } },
        // Open strings and comments run to the end.
        { Dialect::Standard, "SELECT 'abc", { "kw:SELECT", "str:'abc" } },
        { Dialect::Standard, "/* a\nb", { "com:/* a\nb" } },
        { Dialect::Standard, "a/*x*/b", { "id:a", "com:/*x*/", "id:b" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(kinds(c.dialect, c.text), c.expected) << c.text.toStdString();
}

TEST(SqlHighlightRules, DialectOfTheEndpointDriverIds)
{
    EXPECT_EQ(SqlHighlightRules::dialectOf("FB"), Dialect::Firebird);
    EXPECT_EQ(SqlHighlightRules::dialectOf("IB"), Dialect::Firebird);
    EXPECT_EQ(SqlHighlightRules::dialectOf("PG"), Dialect::PostgreSQL);
    EXPECT_EQ(SqlHighlightRules::dialectOf("MySQL"), Dialect::MySQL);
    EXPECT_EQ(SqlHighlightRules::dialectOf("SQLite"), Dialect::SQLite);
    EXPECT_EQ(SqlHighlightRules::dialectOf("MSSQL"), Dialect::MSSQL);
    EXPECT_EQ(SqlHighlightRules::dialectOf("Ora"), Dialect::Oracle);
    EXPECT_EQ(SqlHighlightRules::dialectOf("MSACC"), Dialect::Access);
    EXPECT_EQ(SqlHighlightRules::dialectOf(""), Dialect::Standard);
    EXPECT_EQ(SqlHighlightRules::dialectOf("XYZ"), Dialect::Standard);
}

// ---- Literals and names ----

TEST(TSynMemoSQLCore, DateLiteralsPerDriver)
{
    const QDate d(2024, 3, 7);
    struct Case {
        const char* driver;
        bool iso;
        const char* expected;
    };
    const Case cases[] = {
        { "FB", false, "'03/07/2024'" },
        { "IB", false, "'03/07/2024'" },
        { "MSACC", false, "#03/07/2024#" },
        { "MSAcc", false, "#03/07/2024#" },
        { "MySQL", false, "'20240307'" },
        { "MSSQL", false, "'20240307'" },
        { "mssql", false, "'2024-03-07'" }, // driver ids are exact
        { "Ora", false, "to_date('2024-03-07','YYYY-MM-DD')" },
        { "", false, "'2024-03-07'" },
        { "PG", false, "'2024-03-07'" },
        { "FB", true, "'2024-03-07'" },
        { "MSACC", true, "'2024-03-07'" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TSynMemoSQLCore::DateToSQL(d, c.driver, c.iso), QString::fromLatin1(c.expected))
            << c.driver << " iso " << c.iso;
    EXPECT_EQ(TSynMemoSQLCore::DateToSQL(QDate(987, 12, 1), "FB", false), "'12/01/0987'");
}

TEST(TSynMemoSQLCore, NameForms)
{
    EXPECT_EQ(TSynMemoSQLCore::Fix("ORDER DATE"), "\"ORDER DATE\"");
    EXPECT_EQ(TSynMemoSQLCore::Fix("A#1"), "\"A#1\"");
    EXPECT_EQ(TSynMemoSQLCore::Fix("O'Hara"), "\"O'Hara\"");
    EXPECT_EQ(TSynMemoSQLCore::Fix("NAME"), "NAME");
    // A double quote inside a quoted name is doubled, so it cannot end the name early.
    EXPECT_EQ(TSynMemoSQLCore::Fix("A \"B"), "\"A \"\"B\"");
    EXPECT_EQ(TSynMemoSQLCore::GetTableName("dbo.T"), "'dbo.T'");
    EXPECT_EQ(TSynMemoSQLCore::GetTableName("ORDER LINES"), "'ORDER LINES'");
    EXPECT_EQ(TSynMemoSQLCore::GetTableName("'dbo.T'"), "'dbo.T'");
    EXPECT_EQ(TSynMemoSQLCore::GetTableName("T"), "T");
    EXPECT_EQ(TSynMemoSQLCore::ShortName("a.b.c"), "c");
    EXPECT_EQ(TSynMemoSQLCore::ShortName("abc"), "abc");
    EXPECT_EQ(TSynMemoSQLCore::FixName("my file.csv", true), "my_file");
    EXPECT_EQ(TSynMemoSQLCore::FixName("my file .csv", true), "my_file ");
    EXPECT_EQ(TSynMemoSQLCore::FixName("my file.csv", false), "my file.csv");

    struct Q {
        const char* name;
        const char* expected;
    };
    const Q quoting[] = { { "CUSTOMER_ID", "CUSTOMER_ID" }, { "Name", "\"Name\"" },
        { "2024", "\"2024\"" }, { "", "\"\"" }, { "ORDER DATE", "\"ORDER DATE\"" },
        { "A.B", "\"A.B\"" }, { "DATE", "\"DATE\"" }, { "date", "\"date\"" }, { "A1_B", "A1_B" },
        { "CITT\u00C0", "CITT\u00C0" }, { "X-Y", "\"X-Y\"" } };
    for (const Q& q : quoting)
        EXPECT_EQ(TSynMemoSQLCore::CheckValidFieldName(QString::fromUtf8(q.name)),
            QString::fromUtf8(q.expected))
            << q.name;
    EXPECT_EQ(TSynMemoSQLCore::CheckValidFieldName("a b", true), "a b");
}

// ---- Lists from names ----

TEST(TSynMemoSQLCore, ItemsCarryThePrettyTextAndTheInsertText)
{
    TSynMemoSQLCore core;
    core.TextColor = "clBlack";
    core.FitTable(QStringList { "ORDERS", "customers" });
    ASSERT_EQ(core.TableProposal.Count(), 2);
    EXPECT_EQ(core.TableProposal.InsertList, (QStringList { "customers", "ORDERS" }));
    EXPECT_EQ(core.TableProposal.ItemList[0],
        "\\color{$00C08000}TableName  \t\\column{}\\color{clBlack}\\style{+B}customers\\style{-B}");

    core.CurrentTable = "ORDERS";
    const QStringList unsorted { "ZETA", "ALFA", "mid" };
    core.FitFieldTable(nullptr, core.FieldProposal, &unsorted);
    EXPECT_EQ(core.FieldProposal.Title, "Seleziona Field:ORDERS");
    // Items in the given order, then the blank item; the field list sorted and complete.
    EXPECT_EQ(core.FieldProposal.InsertList, (QStringList { "ZETA", "ALFA", "mid", " " }));
    EXPECT_EQ(core.FieldProposal.ItemList[0],
        "\\color{$00C08000}Field    \\color{clOlive} ORDERS  "
        "\\column{}\\color{clBlack}\\style{+B}ZETA\\style{-B}");
    EXPECT_EQ(core.FieldList.Strings(), (QStringList { "ALFA", "mid", "ZETA" }));
    for (const QString& f : unsorted)
        EXPECT_TRUE(core.FieldList.Contains(f.toUpper()));

    core.AddFunction("Somma", "SUM( )", "numero");
    EXPECT_EQ(core.FieldProposal.InsertList.last(), "SUM( )");
    EXPECT_EQ(PrettyText::ColumnText(core.FieldProposal.ItemList.last(), 0), "Function  numero  ");
    EXPECT_EQ(PrettyText::ColumnText(core.FieldProposal.ItemList.last(), 1), "Somma");

    CompletionProposal copy;
    core.FitFieldTable(copy);
    EXPECT_EQ(copy.InsertList, core.FieldProposal.InsertList);

    core.FitCanExecute({ "b", "a" });
    EXPECT_EQ(core.CanExecuteList, (QStringList { "a", "b" }));
}

TEST(TSynMemoSQLCore, ListsOpenAfterAKnownTable)
{
    TSynMemoSQLCore core;
    core.FitTable(QStringList { "CUSTOMERS", "Orders" });
    int refills = 0;
    core.OnAfterFitField = [&] { ++refills; };
    struct Case {
        QString line; // the caret at its end
        bool table;
        bool field;
    };
    const Case cases[] = {
        { "SELECT * FROM CUSTOMERS ", true, true },
        { "SELECT * FROM customers ", true, true },
        // The table list looks at the word before the typed blank (it opens on a blank).
        { "SELECT CUSTOMERS.", true, true },
        { "SELECT orders(", true, true },
        { "SELECT NAME ", false, false },
        { "FROM ", false, false },
        { "", false, false },
        { " ", false, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core.TableExecute(c.line, int(c.line.size())), c.table) << c.line.toStdString();
        EXPECT_EQ(core.FieldxecuteNoControl(c.line, int(c.line.size())), c.field)
            << c.line.toStdString();
        EXPECT_EQ(core.TableBeforeCaret, c.field);
    }
    EXPECT_EQ(core.CurrentTable, "ORDERS");
    EXPECT_EQ(refills, 4);
    core.ForceProposal = true;
    EXPECT_TRUE(core.TableExecute("x", 1));
    EXPECT_TRUE(core.FieldxecuteNoControl("x", 1));
}

TEST(TSynMemoSQLCore, WhatAChosenFieldInserts)
{
    TSynMemoSQLCore core;
    const QStringList fields { "NAME", "name" };
    core.CurrentTable = "ORDER LINES";
    core.FitFieldTable(nullptr, core.FieldProposal, &fields);

    // No endpoint: the table as GetTableName writes it, the field as the generated SQL does.
    EXPECT_EQ(core.FieldCompletion("NAME"), "'ORDER LINES'.NAME");
    EXPECT_EQ(core.FieldCompletion("name"), "'ORDER LINES'.\"name\"");
    // Not a field (functions, the blank item): as it stands.
    EXPECT_EQ(core.FieldCompletion("UPPER(x)"), "UPPER(x)");
    EXPECT_EQ(core.FieldCompletion(" "), " ");
    EXPECT_EQ(core.FieldCompletion(""), "");
    // "( )" becomes "()" and the caret goes between the brackets, the list reopening.
    EXPECT_EQ(core.FieldCompletion("COUNT( )"), "COUNT()");
    EXPECT_TRUE(core.BracketFunction);
    EXPECT_EQ(core.AfterFieldCompletion("COUNT()", "SELECT COUNT()", 14),
        (TSynMemoSQLCore::CaretMove { -1, true }));
    // A table already before the caret: the field alone.
    core.TableBeforeCaret = true;
    EXPECT_EQ(core.FieldCompletion("NAME"), "NAME");
    EXPECT_FALSE(core.TableBeforeCaret);
    // DisableAutoFit: only Fix.
    core.DisableAutoFit = true;
    core.FitFieldTable(nullptr, core.FieldProposal, &fields);
    EXPECT_EQ(core.FieldCompletion("A B"), "\"A B\"");
}

TEST(TSynMemoSQLCore, CaretAfterAnInsertedField)
{
    TSynMemoSQLCore core;
    using M = TSynMemoSQLCore::CaretMove;
    struct Case {
        QString inserted;
        QString text; // "|" marks the caret
        M move;
    };
    const Case cases[] = {
        { "T.A", "SELECT T.A|, B", { 1, true } }, // step over the comma, next field
        { "T.A", "MAX(T.A|), B", { 2, true } }, // over ")" and ","
        { "T.A", "MAX(T.A|) FROM", { 1, false } },
        { "T.A", "T.A| FROM", { 0, false } },
        { "T.A", "T.A|", { 0, false } },
        { "SUBSTR(x,1,2)", "SUBSTR(x,1,2)|", { -6, true } }, // just after "("
        { "ROUND(x)", "ROUND(x)|", { 1, false } },
        { "NOW()", "NOW()|", { 0, false } },
    };
    for (const Case& c : cases) {
        const int caret = int(c.text.indexOf('|'));
        QString text = c.text;
        text.remove(caret, 1);
        EXPECT_EQ(core.AfterFieldCompletion(c.inserted, text, caret), c.move)
            << c.text.toStdString();
    }
}

TEST(TSynMemoSQLCore, AChosenTableBecomesTheCurrentOne)
{
    TSynMemoSQLCore core;
    core.FitTable(QStringList { "CUSTOMERS" });
    QString seen;
    core.OnBeforeTableSelect = [&](QString& t) {
        seen = t;
        t = "\"" + t + "\"";
    };
    EXPECT_EQ(core.TableCompletion("CUSTOMERS"), "\"CUSTOMERS\"");
    EXPECT_EQ(seen, "CUSTOMERS");
    EXPECT_EQ(core.CurrentTable, "CUSTOMERS");
    core.CurrentTable.clear();
    core.AfterTableCompletion("'CUSTOMERS'");
    EXPECT_EQ(core.CurrentTable, "CUSTOMERS");
    core.AfterTableCompletion("OTHER");
    EXPECT_EQ(core.CurrentTable, "CUSTOMERS");
}

TEST(TSynMemoSQLCore, BracketPairsOfSymbolsOnly)
{
    const SqlHighlightRules rules;
    using B = TSynMemoSQLCore::BracketPair;
    struct Case {
        QString text; // "|" marks the caret
        B pair;
    };
    const Case cases[] = {
        { "|(a)", { 0, 2 } },
        { "(a)|", { 2, 0 } },
        { "(a|)", { 2, 0 } }, // the character after the caret first
        { "f(|(b), c)", { 2, 4 } },
        { "f((b), c)|", { 8, 1 } },
        { "x < |(y)", { 4, 6 } },
        { "a <| b", { 2, -1 } },
        { "'(|'", { -1, -1 } }, // inside a string
        { "-- (|", { -1, -1 } }, // inside a comment
        { "(a ')' b)|", { 8, 0 } }, // the quoted bracket is skipped
        { "a| b", { -1, -1 } },
        { "(|", { 0, -1 } },
        { "|", { -1, -1 } },
    };
    for (const Case& c : cases) {
        const int caret = int(c.text.indexOf('|'));
        QString text = c.text;
        text.remove(caret, 1);
        EXPECT_EQ(TSynMemoSQLCore::BracketsAt(rules, text, caret), c.pair) << c.text.toStdString();
    }
}

TEST(PrettyText, ParsesColoursBoldAndColumns)
{
    const auto runs = PrettyText::Parse(
        "\\color{$00C08000}Field    \\color{clOlive} T  \\column{}\\color{clBlack}\\style{+B}A"
        "\\style{-B}\t!\\unknown{x}");
    ASSERT_EQ(runs.size(), 4);
    EXPECT_EQ(runs[0], (PrettyText::Run { "Field    ", plat::TColor(0x00C08000), false, 0 }));
    EXPECT_EQ(runs[1], (PrettyText::Run { " T  ", plat::clOlive, false, 0 }));
    EXPECT_EQ(runs[2], (PrettyText::Run { "A", plat::clBlack, true, 1 }));
    EXPECT_EQ(runs[3], (PrettyText::Run { " !", plat::clBlack, false, 1 }));
    EXPECT_EQ(PrettyText::ColumnText("FIRE_ID", 0), "FIRE_ID");
    EXPECT_EQ(PrettyText::ColumnText("a\\color{bad colour}b", 0), "ab");
}

// ---- Lists from real endpoints ----

namespace {

void expectListsFromEndpoint(TImporter& imp, const QString& table, const QStringList& fields)
{
    TSynMemoSQLCore core;
    core.FitTable(&imp);
    ASSERT_TRUE(core.TableList.Contains(table)) << table.toStdString();
    // The first entry with a current table fills the field list from the endpoint.
    core.CurrentTable = table;
    core.TableList.Clear();
    int refills = 0;
    core.OnAfterFitField = [&] { ++refills; };
    EXPECT_TRUE(core.SynMemoEnter());
    EXPECT_EQ(refills, 1);
    EXPECT_TRUE(core.TableList.Contains(table));
    QStringList got = core.FieldProposal.InsertList;
    ASSERT_FALSE(got.isEmpty());
    EXPECT_EQ(got.takeLast(), " ");
    EXPECT_EQ(got, fields);

    // Typing "<table>." opens the field list for that table; the fields come from the cache
    // the second time, even when the endpoint could not answer any more.
    core.CurrentTable.clear();
    const QString line = "SELECT " + table.toUpper() + ".";
    EXPECT_TRUE(core.FieldxecuteNoControl(line, int(line.size())));
    EXPECT_EQ(core.CurrentTable, table.toUpper());
    plat::Connection* conn = imp.Connection;
    imp.Connection = nullptr;
    imp.TipoFile = "NONE";
    EXPECT_TRUE(core.FieldxecuteNoControl(line, int(line.size())));
    got = core.FieldProposal.InsertList;
    got.removeLast();
    EXPECT_EQ(got, fields);
    imp.Connection = conn;
    // A chosen field after the table goes in alone, written as the query generator writes it
    // for the same database.
    TQueryManagerQV generator;
    generator.OrigineConnection = imp.Connection;
    EXPECT_EQ(core.FieldCompletion(fields.last()), generator.CheckValidFieldName(fields.last()));
}

} // namespace

TEST(TSynMemoSQLCoreEndpoints, FieldsAndTablesOfSQLite)
{
    QTemporaryDir dir;
    plat::Connection conn;
    conn.setDriverName("SQLite");
    conn.setParams({ "Database=" + dir.filePath("t.db") });
    conn.Open();
    conn.ExecSQL("CREATE TABLE CLIENTI (ID INTEGER PRIMARY KEY, NOME TEXT, \"Citta\" TEXT)");
    conn.ExecSQL("CREATE TABLE ordini (n INTEGER)");
    TImporter imp;
    imp.Connection = &conn;
    imp.TipoFile = "*";
    imp.MappingName = "SQLLite";
    ASSERT_TRUE(imp.GetTableNames());
    expectListsFromEndpoint(imp, "CLIENTI", { "ID", "NOME", "Citta" });

    // A field chosen without a table before the caret is qualified by the endpoint's form.
    TSynMemoSQLCore core;
    core.FitTable(&imp);
    core.CurrentTable = "CLIENTI";
    core.UpdateFiels();
    EXPECT_EQ(core.FieldCompletion("Citta"), imp.FixTableName("CLIENTI") + ".\"Citta\"");
    imp.Connection = nullptr;
}

TEST(TSynMemoSQLCoreEndpoints, FieldsTablesAndSequencesOfPostgreSQL)
{
    const auto pg = testsupport::serverSettings("PG");
    SKIP_OR_FAIL_WITHOUT(pg, "PG");
    plat::Connection conn;
    conn.setDriverName("PG");
    conn.setParamValue("Server", pg->host);
    conn.setParamValue("Port", QString::number(pg->port));
    conn.setParamValue("Database", pg->database);
    conn.setParamValue("User_Name", pg->user);
    conn.setParamValue("Password", pg->password);
    conn.Open();
    for (const char* drop :
        { "DROP TABLE IF EXISTS sqled_orders", "DROP SEQUENCE IF EXISTS sqled_seq" })
        conn.ExecSQL(QString::fromLatin1(drop));
    conn.ExecSQL("CREATE TABLE sqled_orders (id INTEGER, customer TEXT, \"Total\" NUMERIC)");
    conn.ExecSQL("CREATE SEQUENCE sqled_seq");
    TImporter imp;
    imp.Connection = &conn;
    imp.MappingName = "PG";
    ASSERT_TRUE(imp.GetTableNames());
    expectListsFromEndpoint(imp, "sqled_orders", { "id", "customer", "Total" });

    TSynMemoSQLCore core;
    core.FitTable(&imp);
    EXPECT_TRUE(core.TableProposal.InsertList.contains("sqled_seq"));
    const int seq = int(core.TableProposal.InsertList.indexOf("sqled_seq"));
    EXPECT_TRUE(core.TableProposal.ItemList[seq].contains("}Generator  \t"));
    imp.Connection = nullptr;
    conn.ExecSQL("DROP TABLE sqled_orders");
    conn.ExecSQL("DROP SEQUENCE sqled_seq");
}

TEST(TSynMemoSQLCoreEndpoints, FirebaseSourcesOfferFireId)
{
    TImporter imp;
    imp.TipoFile = "FBC";
    TSynMemoSQLCore core;
    core.Importer = &imp;
    const QStringList names { "A" };
    core.FitFieldTable(nullptr, core.FieldProposal, &names);
    EXPECT_EQ(core.FieldProposal.InsertList, (QStringList { "'{FIRE_ID}'", "A", " " }));
    EXPECT_EQ(core.FieldProposal.ItemList.first(), "FIRE_ID");
    // A linked grid's fields are no Firebase node.
    plat::MemTable grid;
    grid.FieldDefs().Add("A", plat::FieldType::ftInteger);
    grid.CreateDataSet();
    core.DBGrid = &grid;
    core.FitFieldTable(&grid, core.FieldProposal, nullptr);
    EXPECT_EQ(core.FieldProposal.InsertList, (QStringList { "A", " " }));
    core.FitFields();
    EXPECT_EQ(core.FieldProposal.InsertList, (QStringList { "A" }));
}

TEST(TSynMemoSQLCore, DisableAutoFitDefersTheFirstEntry)
{
    TImporter imp;
    imp.GetListTable()->Add("T1");
    TSynMemoSQLCore core;
    core.Importer = &imp;
    core.CurrentTable = "T1";
    core.DisableAutoFit = true;
    EXPECT_FALSE(core.SynMemoEnter());
    EXPECT_EQ(core.TableList.Count(), 0);
    core.DisableAutoFit = false;
    EXPECT_TRUE(core.SynMemoEnter());
    EXPECT_TRUE(core.TableList.Contains("T1"));
}

// ---- Find and replace ----

TEST(SqlTextSearch, FindAllCases)
{
    using O = SqlTextSearch::Options;
    struct Case {
        QString text;
        QString pattern;
        O options;
        QVector<int> expected;
    };
    const Case cases[] = {
        { "ID, IDX, ID_CLIENTE, (ID)", "ID", { false, true }, { 0, 22 } },
        { "ID, IDX, ID_CLIENTE, (ID)", "ID", { false, false }, { 0, 4, 9, 22 } },
        { "Select SELECT select", "select", { false, false }, { 0, 7, 14 } },
        { "Select SELECT select", "select", { true, false }, { 14 } },
        { "aaaa", "aa", { false, false }, { 0, 2 } }, // each from the end of the previous
        { "xaax aa", "aa", { false, true }, { 5 } },
        { "", "a", {}, {} },
        { "abc", "", {}, {} },
        { "a\r\nb a", "a", {}, { 0, 5 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SqlTextSearch::FindAll(c.text, c.pattern, c.options), c.expected)
            << c.text.toStdString() << " / " << c.pattern.toStdString();
}

TEST(SqlFindState, StepsThroughTheMatchesWithoutWrapping)
{
    const QString text = "a x a\r\nx a";
    SqlFindState s;
    auto step = s.Cerca(text, "a", {}, true);
    EXPECT_EQ(step.label, "Trovate n.3 occorrenze nella pagina.");
    EXPECT_EQ(step.selStart, 0);
    EXPECT_EQ(step.selLength, 1);
    step = s.Cerca(text, "a", {}, true);
    EXPECT_EQ(step.label, "2 occorrenze di 3");
    EXPECT_EQ(step.selStart, 4);
    step = s.Cerca(text, "a", {}, true);
    EXPECT_EQ(step.label, "3 occorrenze di 3");
    EXPECT_EQ(step.selStart, 9);
    step = s.Cerca(text, "a", {}, true);
    EXPECT_TRUE(step.ran);
    EXPECT_EQ(step.label, "");
    EXPECT_EQ(step.selStart, -1);
    step = s.Cerca(text, "a", {}, false);
    EXPECT_EQ(step.label, "2 occorrenze di 3");
    EXPECT_EQ(step.selStart, 4);

    // Backward first: the last match; then the one before.
    s.ChangeSearch();
    step = s.Cerca(text, "a", {}, false);
    EXPECT_EQ(step.label, "Trovate n.3 occorrenze nella pagina.");
    EXPECT_EQ(step.selStart, 9);
    step = s.Cerca(text, "a", {}, false);
    EXPECT_EQ(step.label, "2 occorrenze di 3");

    // No match: the count line on every step; an empty pattern does nothing.
    s.ChangeSearch();
    for (int i = 0; i < 2; ++i) {
        step = s.Cerca(text, "zz", {}, true);
        EXPECT_EQ(step.label, "Trovate n.0 occorrenze nella pagina.");
        EXPECT_EQ(step.selStart, -1);
    }
    EXPECT_FALSE(s.Cerca(text, "", {}, true).ran);
}

TEST(SqlReplaceState, ReplacesFromTheCaret)
{
    const QString text = "a1 a2 a3";
    SqlReplaceState s;
    // One at a time from the start; each step counts the text it finds.
    auto step = s.Cerca(text, 0, "a", "B", {}, true, false);
    EXPECT_EQ(step.label, "Trovate n.3 occorrenze nella pagina.");
    EXPECT_EQ(step.replace, (QVector<int> { 0 }));
    QString after = SqlReplaceState::Apply(text, step, 1, "B");
    EXPECT_EQ(after, "B1 a2 a3");
    s.ChangeSearch(); // the editor's text changed
    step = s.Cerca(after, 1, "a", "B", {}, true, false);
    EXPECT_EQ(step.label, "Trovate n.2 occorrenze nella pagina.");
    EXPECT_EQ(SqlReplaceState::Apply(after, step, 1, "B"), "B1 B2 a3");

    // With all and the caret in the middle: only the side the step goes to.
    s.ChangeSearch();
    step = s.Cerca(text, 4, "a", "XY", {}, true, true);
    EXPECT_EQ(SqlReplaceState::Apply(text, step, 1, "XY"), "a1 a2 XY3");
    s.ChangeSearch();
    step = s.Cerca(text, 3, "a", "XY", {}, false, true);
    EXPECT_EQ(SqlReplaceState::Apply(text, step, 1, "XY"), "XY1 a2 a3");
    // Backward one: the nearest that ends before the caret.
    s.ChangeSearch();
    step = s.Cerca(text, 6, "a", "Z", {}, false, false);
    EXPECT_EQ(SqlReplaceState::Apply(text, step, 1, "Z"), "a1 Z2 a3");

    // Every mix of capitals at once.
    s.ChangeSearch();
    const QString q = "select Select SELECT x";
    step = s.Cerca(q, 0, "select", "SELECT", {}, true, true);
    EXPECT_EQ(SqlReplaceState::Apply(q, step, 6, "SELECT"), "SELECT SELECT SELECT x");

    // Nothing after the caret: nothing replaced, the next step shows no count.
    s.ChangeSearch();
    step = s.Cerca(text, 8, "a", "Z", {}, true, false);
    EXPECT_EQ(step.label, "Trovate n.3 occorrenze nella pagina.");
    EXPECT_TRUE(step.replace.isEmpty());
    step = s.Cerca(text, 8, "a", "Z", {}, true, false);
    EXPECT_TRUE(step.ran);
    EXPECT_EQ(step.label, "");

    // An empty search text or replacement: nothing at all.
    EXPECT_FALSE(s.Cerca(text, 0, "", "Z", {}, true, true).ran);
    EXPECT_FALSE(s.Cerca(text, 0, "a", "", {}, true, true).ran);
}

// ---- The data link ----

TEST(TSynMemoSQLNet, FollowsTheRecordAndKeepsTheUsersText)
{
    plat::MemTable t;
    t.FieldDefs().Add("TESTO", plat::FieldType::ftWideMemo);
    t.CreateDataSet();
    TSynMemoSQLNet link;
    QString shown = "unset";
    int loads = 0;
    link.SetEditorText = [&](const QString& s) {
        shown = s;
        ++loads;
    };
    link.FiedlName = "TESTO";
    link.SetDataSource(&t);
    EXPECT_EQ(shown, "");

    // A record just appended: nothing reloads while the user types.
    t.Append();
    loads = 0;
    link.DataSetChanged();
    EXPECT_EQ(loads, 0);
    t.FieldByName("TESTO")->setAsString("SELECT 1");
    t.Post();
    EXPECT_EQ(shown, "SELECT 1");
    t.Append();
    t.FieldByName("TESTO")->setAsString("SELECT 2");
    t.Post();
    EXPECT_EQ(shown, "SELECT 2");
    t.First();
    EXPECT_EQ(shown, "SELECT 1");

    // Any key over a browsing dataset starts an edit.
    EXPECT_EQ(t.State(), plat::dsBrowse);
    link.KeyDown();
    EXPECT_EQ(t.State(), plat::dsEdit);
    t.Cancel();

    // A field the dataset does not have: every reload reports it.
    QString error;
    link.OnError = [&](const QString& m) { error = m; };
    link.FiedlName = "NOPE";
    link.Reload();
    EXPECT_TRUE(error.contains("NOPE"));
    EXPECT_THROW(link.DataSetChanged(), plat::Error);
}

TEST(TColorManager, StyleColours)
{
    TColorManager cm;
    EXPECT_EQ(cm.StyleIdentifierAttriForeground, plat::clBlack);
    EXPECT_FALSE(cm.Dark);
    cm.ApplyStyle(true, plat::clWhite);
    EXPECT_EQ(cm.StyleIdentifierAttriForeground, plat::clAqua);
    EXPECT_EQ(cm.StyleSymbolAttributeForeground, plat::clRed);
    EXPECT_EQ(cm.StyleStringAttriForeground, plat::clWhite);
    EXPECT_TRUE(cm.Dark);
    cm.ApplyStyle(false, plat::clBlack);
    EXPECT_EQ(cm.StyleIdentifierAttriForeground, plat::clBlue);
}

} // namespace sqleditorcoretest
