// The SQL text helpers: row limits per dialect, table-name quoting, variable substitution
// (order, no re-search, literals), name cleaning and dialect codes.

#include "FakeProject.h"
#include "common/TestSupport.h"
#include "common/VarSubstitutionCases.h"
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/RtlTestUtil.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace timportersqltest {

using testsupport::q;

namespace {

// An endpoint whose kind was chosen the way the selection dialog chooses it.
struct Endpoint {
    // Sets the kind in two places, the choice list bound to the importer and TipoDriver, so code
    // reading either one meets the same caption. A caption the list lacks is reported, but
    // construction carries on, since gtest's ASSERT macros can't be used in a constructor.
    explicit Endpoint(const char* caption)
    {
        imp.SetName(QStringLiteral("ImporterOrg"));
        imp.SetOrgDriver(&kinds);
        EXPECT_TRUE(kinds.choose(q(caption))) << caption;
        imp.TipoDriver = q(caption);
    }
    TImporter imp;
    ChoiceListModel kinds;
};

// One AsLimit call: the caption set as TipoDriver, the clause expected back and the return code.
// The rows with a null clause are the ones expecting -1.
struct LimitCase {
    const char* caption;
    const char* clause; // nullptr: the clause is left as it was
    int code;
};

// The rows are run with a limit of 20. The code goes with the form of the clause: FIRST and TOP
// give 1, the ROWNUM condition gives 2, LIMIT gives 3, and -1 means that no clause was produced.
const LimitCase kLimits[] = {
    { "Firebird Native", "FIRST 20", 1 }, { "MS SQLSERVER Native", "TOP 20", 1 },
    { "MS Access Native", "TOP 20", 1 }, { "Oracle Native", "ROWNUM <=20", 2 },
    { "Interbase Native", "FIRST 20", 1 }, { "MYSQL Native", "LIMIT 20", 3 },
    { "SQLLite Native", "LIMIT 20", 3 }, { "PostgreSQL Native", "LIMIT 20", 3 },
    { "ODBC", nullptr, -1 }, { "Firebase Cloud", nullptr, -1 }, { "CSV,TXT", nullptr, -1 },
    { "postgresql native", nullptr, -1 }, // captions compare case-sensitively
    { "REST BRENVALE", nullptr, -1 }, // no remote client bound
};

TEST(AsLimit, ClauseAndPositionPerDialect)
{
    for (const LimitCase& c : kLimits) {
        TImporter imp;
        imp.TipoDriver = q(c.caption);
        // A non-empty start value tells "left alone" from "cleared": for the -1 rows AsLimit must
        // not write to its argument at all.
        QString clause = QStringLiteral("untouched");
        EXPECT_EQ(imp.AsLimit(clause, 20), c.code) << c.caption;
        EXPECT_EQ(clause, c.clause ? q(c.clause) : QStringLiteral("untouched")) << c.caption;
    }
}

TEST(AsLimit, CaptionRestoredWithItsSettingsFieldsStillNamesTheKind)
{
    TImporter imp;
    // The literal is split after the first \x04 because a hex escape takes as many hex digits as
    // follow it. Written in one piece, the C of CON would be read as part of the escape and the
    // separator would be lost. The kind is the text before that first separator, so the later PG
    // field must not affect the result.
    imp.TipoDriver
        = QStringLiteral("PostgreSQL Native\x04") + QStringLiteral("CON\x04PG\x04 \x04 \x04");
    QString clause;
    EXPECT_EQ(imp.AsLimit(clause, 100), 3);
    EXPECT_EQ(clause, QStringLiteral("LIMIT 100"));
    EXPECT_EQ(imp.GetTraslateExt(), QString());
    imp.TipoDriver = QStringLiteral("Oracle Native\x04") + QStringLiteral("CON\x04Ora\x04");
    EXPECT_EQ(imp.GetTraslateExt(), QStringLiteral("Ora"));
}

// RemoteAsLimit is static, so a callback left behind would serve the importers of later tests too.
// The REST row of kLimits counts on no callback being bound, and the lambda below refers to locals
// of its test. Resetting in a destructor also covers leaving the test by an exception.
struct RemoteLimitGuard {
    ~RemoteLimitGuard() { TImporter::RemoteAsLimit = nullptr; }
};

TEST(AsLimit, RemoteKindTakesTheServersAnswerAndPassesItsFailure)
{
    RemoteLimitGuard guard;
    TImporter imp;
    imp.TipoDriver = QStringLiteral("REST BRENVALE");
    imp.ProfiloRest = QStringLiteral("p1");
    QString seenProfile;
    // The callback finds code already at -1 and overwrites it together with the clause. AsLimit
    // then returns what the callback left in code, here 1 with "TOP 7" for 7 rows.
    TImporter::RemoteAsLimit = [&](const TImporter& e, QString& clause, int& code, int rows) {
        seenProfile = e.GetProfiloRest();
        EXPECT_EQ(code, -1);
        clause = QStringLiteral("TOP ") + QString::number(rows);
        code = 1;
    };
    QString clause;
    EXPECT_EQ(imp.AsLimit(clause, 7), 1);
    EXPECT_EQ(clause, QStringLiteral("TOP 7"));
    EXPECT_EQ(seenProfile, QStringLiteral("p1"));

    // An exception from the callback has to reach the caller of AsLimit unchanged, not be turned
    // into -1, which already means "no clause for this kind".
    TImporter::RemoteAsLimit
        = [](const TImporter&, QString&, int&, int) { throw std::runtime_error("server down"); };
    clause.clear();
    EXPECT_THROW(imp.AsLimit(clause, 7), std::runtime_error);
    EXPECT_TRUE(clause.isEmpty());

    // A server answer without a clause.
    TImporter::RemoteAsLimit = [](const TImporter&, QString&, int&, int) {};
    // This callback sets nothing, so the preset -1 comes back and the clause stays empty.
    EXPECT_EQ(imp.AsLimit(clause, 7), -1);
    EXPECT_TRUE(clause.isEmpty());
}

TEST(GetTraslateExt, DialectCodePerCaption)
{
    // An empty code is a normal answer, not an error. PostgreSQL and Access get one here although
    // AsLimit knows a clause for both, so the two methods' lists of kinds must not be assumed
    // equal.
    const std::pair<const char*, const char*> cases[] = {
        { "Firebird Native", "FB" },
        { "MS SQLSERVER Native", "MSSQL" },
        { "Oracle Native", "Ora" },
        { "Interbase Native", "IB" },
        { "MYSQL Native", "MySQL" },
        { "SQLLite Native", "SQLite" },
        { "PostgreSQL Native", "" },
        { "MS Access Native", "" },
        { "ODBC", "" },
        { "CSV,TXT", "" },
        { "REST BRENVALE", "" },
    };
    for (const auto& [caption, code] : cases) {
        TImporter imp;
        imp.TipoDriver = q(caption);
        EXPECT_EQ(imp.GetTraslateExt(), q(code)) << caption;
    }
}

// The rows serve two tests: FixTableName must turn name into quoted, and RestoreTableName must
// lead back to name. A new row therefore has to survive the round trip, unless its name starts
// with a double quote.
struct QuoteCase {
    const char* caption;
    const char* name;
    const char* quoted;
};

// Database kinds quote by their driver's rules; a dot there separates the schema.
const QuoteCase kQuotes[] = {
    { "PostgreSQL Native", "Order Details", "\"Order Details\"" },
    { "PostgreSQL Native", "dbo.Orders", "dbo.Orders" },
    { "PostgreSQL Native", "Orders", "Orders" },
    { "PostgreSQL Native", "dbo.Order Details", "dbo.\"Order Details\"" },
    { "PostgreSQL Native", "O'Neil Data", "\"O'Neil Data\"" },
    { "PostgreSQL Native", "say \"hi\" there", "\"say \"\"hi\"\" there\"" },
    { "PostgreSQL Native", "\"Order Details\"", "\"Order Details\"" },
    { "MS SQLSERVER Native", "Order Details", "[Order Details]" },
    { "MS SQLSERVER Native", "a]b c", "[a]]b c]" },
    { "MYSQL Native", "Order Details", "`Order Details`" },
    { "Firebird Native", "Order Details", "\"Order Details\"" },
    { "SQLLite Native", "my table", "\"my table\"" },
    // File kinds are read through local SQL (SQLite): an extension's dot needs quotes.
    { "CSV,TXT", "clienti.csv", "\"clienti.csv\"" },
    { "CSV,TXT", "my file", "\"my file\"" },
    { "CSV,TXT", "CLIENTI", "CLIENTI" },
    { "CSV,TXT", "O'Neil.csv", "\"O'Neil.csv\"" },
    // The remote server's dialect delimits names with apostrophes.
    { "REST BRENVALE", "sales.2024", "'sales.2024'" },
    { "REST BRENVALE", "my table", "'my table'" },
    { "REST BRENVALE", "O'Neil Data", "O'Neil Data" },
    { "REST BRENVALE", "Orders", "Orders" },
    { "PostgreSQL Native", "", "" },
};

TEST(FixTableName, QuotesByTheRulesOfTheEndpointsSql)
{
    for (const QuoteCase& c : kQuotes) {
        // A closing delimiter inside the name is doubled: for SQL Server "a]b c" becomes "[a]]b
        // c]". With a schema the parts are judged one by one, so "dbo.Order Details" gets quotes
        // around its second part alone.
        Endpoint e(c.caption);
        EXPECT_EQ(e.imp.FixTableName(q(c.name)), q(c.quoted)) << c.caption << " / " << c.name;
    }
}

TEST(RestoreTableName, UndoesFixTableNameForEveryKind)
{
    for (const QuoteCase& c : kQuotes) {
        Endpoint e(c.caption);
        const QString name = q(c.name);
        // FixTableName leaves such a name as it is, while RestoreTableName takes the quotes off:
        // "\"Order Details\"" would come back as "Order Details" and not equal the input.
        if (name.startsWith(u'"'))
            continue; // given quoted already
        EXPECT_EQ(e.imp.RestoreTableName(e.imp.FixTableName(name)), name)
            << c.caption << " / " << c.name;
    }
}

// Each end loses its apostrophe without needing a partner at the other end, and one inside the
// name stays. The single "'" must give an empty text, so the same character can't be taken off
// twice.
TEST(RestoreTableName, ApostrophesAtEitherEndGoOnTheirOwn)
{
    const std::pair<const char*, const char*> cases[] = {
        { "'Order Details'", "Order Details" },
        { "Orders'", "Orders" },
        { "'Orders", "Orders" },
        { "O'Neil", "O'Neil" },
        { "'", "" },
        { "", "" },
    };
    // One remote, one database and one file kind, which quote by different rules in kQuotes but
    // must agree here.
    for (const char* caption : { "REST BRENVALE", "PostgreSQL Native", "CSV,TXT" }) {
        Endpoint e(caption);
        for (const auto& [in, out] : cases)
            EXPECT_EQ(e.imp.RestoreTableName(q(in)), q(out)) << caption << " / " << in;
    }
}

// Project variables as the project holds them. One project serves a test at a time.
void bindVariables(TImporter& imp, std::map<QString, QString> vars)
{
    // Static, because the importer is handed just a pointer and the project has to outlive this
    // call. Binding again replaces the whole map, which also changes the variables seen by an
    // importer bound earlier.
    static FakeProject project;
    project.vars = std::move(vars);
    imp.ImportManager = &project;
}

TEST(FixTableNameVarSost, EveryWholeNameOfEachVariableInNameOrder)
{
    TImporter imp;
    EXPECT_EQ(imp.FixTableNameVarSost(QStringLiteral("VENDITE_ANNO")),
        QStringLiteral("VENDITE_ANNO")); // no project
    bindVariables(imp, testsupport::substitutionVariables());
    // The same cases go through both methods. With no parameters in MapParamQuery and no schema,
    // FixMacro comes down to the project variable step and must give the same text.
    for (const testsupport::SubstitutionCase& c : testsupport::kSubstitutionCases) {
        EXPECT_EQ(imp.FixTableNameVarSost(q(c.text)).toStdString(), c.expected) << c.text;
        EXPECT_EQ(imp.FixMacro(nullptr, q(c.text)).toStdString(), c.expected) << c.text;
    }
}

// CLIENTE stands between apostrophes, so the one in O'Neil is written twice. Inserted as it is, it
// would end the literal after the O and leave the rest as stray SQL.
TEST(FixTableNameVarSost, ValueInsideALiteralHasItsQuotesDoubled)
{
    Endpoint e("PostgreSQL Native");
    bindVariables(e.imp, { { QStringLiteral("CLIENTE"), QStringLiteral("O'Neil") } });
    EXPECT_EQ(e.imp.FixTableNameVarSost(QStringLiteral("SELECT * FROM T WHERE N = 'CLIENTE'")),
        QStringLiteral("SELECT * FROM T WHERE N = 'O''Neil'"));
}

// The type decides how FixMacro uses the pair: 1 renames a table where it stands as a whole name,
// 2 replaces the text wherever it occurs, and the type 3 used below has no effect.
tRuleParam param(const char* testo, const char* valore, int tipo)
{
    return { q(testo), q(valore), tipo };
}

struct MacroCase {
    const char* what;
    const char* caption;
    // The keys set the order of the replacements, not the order in which a row lists them. They
    // sort as text, so "10" would come before "2".
    std::map<QString, tRuleParam> params;
    std::map<QString, QString> vars;
    const char* sql;
    const char* expected;
};

const MacroCase kMacros[] = {
    { "a replacement is not searched again", "PostgreSQL Native", { { "1", param("X", "XY", 2) } },
        {}, "X+X", "XY+XY" },
    { "table variable before a field and at a line end, as local SQL names it", "CSV,TXT",
        { { "1", param("my-sales.csv", "new sales.csv", 1) } }, {},
        "SELECT my_sales.ID FROM\r\nmy_sales\r\nWHERE my_salesX = 1",
        "SELECT new_sales.ID FROM\r\nnew_sales\r\nWHERE my_salesX = 1" },
    { "table variable as a whole name: before a blank, a quote and at the end; not inside a "
      "longer name or a literal",
        "PostgreSQL Native", { { "1", param("A", "B", 1) } }, {},
        "SELECT A.x, \"A\".y, AB.z FROM A WHERE n = 'A' AND A.k = 1 JOIN A",
        "SELECT B.x, \"B\".y, AB.z FROM B WHERE n = 'A' AND B.k = 1 JOIN B" },
    { "parameters in key order, then project variables", "PostgreSQL Native",
        { { "2", param("@B", "@C", 2) }, { "1", param("@A", "@B", 2) } },
        { { "@C", "done;ignored" } }, "@A", "done" },
    { "a variable named as its value is skipped", "PostgreSQL Native", {},
        { { "ANNO", "ANNO" }, { "MESE", "12" } }, "ANNO/MESE/MESE", "ANNO/12/12" },
    { "other kinds and empty texts do nothing", "PostgreSQL Native",
        { { "1", param("X", "Y", 3) }, { "2", param("", "Z", 2) }, { "3", param("", "Z", 1) } }, {},
        "X.Y", "X.Y" },
    { "searches are case-sensitive", "PostgreSQL Native", { { "1", param("abc", "Z", 2) } }, {},
        "ABC abc", "ABC Z" },
    { "a value inside a literal has its quotes doubled, outside it is inserted as is",
        "PostgreSQL Native", { { "1", param(":NOME", "O'Neil", 2) } }, {},
        "SELECT ':NOME', :NOME FROM T", "SELECT 'O''Neil', O'Neil FROM T" },
    { "a quote inside a comment or a quoted name does not open a literal", "PostgreSQL Native",
        { { "1", param("V", "a'b", 2) } }, {}, "-- it's\n\"it's\" V 'V'",
        "-- it's\n\"it's\" a'b 'a''b'" },
    { "MySQL literals escape backslashes too", "MYSQL Native",
        { { "1", param("V", "x\\' OR 1=1 -- ", 2) } }, {}, "WHERE a = 'V'",
        "WHERE a = 'x\\\\'' OR 1=1 -- '" },
    { "a project variable inside a literal", "SQLLite Native", {}, { { "$CITTA", "L'Aquila" } },
        "WHERE c = '$CITTA' AND d = $CITTA", "WHERE c = 'L''Aquila' AND d = L'Aquila" },
};

// The caption matters because it settles how a literal is escaped. For MySQL the value x\' turns
// into x\\'' since a backslash is itself an escape there; the other dialects in the table double
// the apostrophe. Whether a spot lies inside a literal depends on the text before it, so comments
// and quoted names have to be recognised first.
TEST(FixMacro, SubstitutionOrderAndRules)
{
    for (const MacroCase& c : kMacros) {
        Endpoint e(c.caption);
        e.imp.MapParamQuery = c.params;
        if (!c.vars.empty())
            bindVariables(e.imp, c.vars);
        // The schema must not influence the text. One of its entries equals the variable X of some
        // rows, and passing nullptr has to give the same result.
        const QStringList schema { QStringLiteral("0"), QStringLiteral("X") };
        EXPECT_EQ(e.imp.FixMacro(&schema, q(c.sql)), q(c.expected)) << c.what;
        EXPECT_EQ(e.imp.FixMacro(nullptr, q(c.sql)), q(c.expected)) << c.what;
    }
}

// The name is changed in place, and one without a match stays as it was. Unlike the search in
// FixMacro, this comparison ignores case: "ordini" finds ORDINI and becomes "ORDINI_2023".
TEST(QueryManagerQV1FixNameTable, RenamesOnlyTheTableOfItsVariable)
{
    TImporter imp;
    imp.MapParamQuery = { { QStringLiteral("1"), param("CLIENTI", "CLIENTI_2023", 1) },
        { QStringLiteral("2"), param("ORDINI", "ORDINI_2023", 1) },
        { QStringLiteral("3"), param("ARTICOLI", "NONE", 2) } };
    const std::pair<const char*, const char*> cases[] = {
        { "CLIENTI", "CLIENTI_2023" },
        { "ordini", "ORDINI_2023" },
        { "ARTICOLI", "ARTICOLI" }, // a value variable names no table
        { "FORNITORI", "FORNITORI" },
        { "", "" },
    };
    for (const auto& [in, out] : cases) {
        QString name = q(in);
        imp.QueryManagerQV1FixNameTable(nullptr, name);
        EXPECT_EQ(name, q(out)) << in;
    }
    imp.MapParamQuery.clear();
    QString name = QStringLiteral("CLIENTI");
    imp.QueryManagerQV1FixNameTable(nullptr, name);
    EXPECT_EQ(name, QStringLiteral("CLIENTI"));
}

// A query over a file names the table my_sales while the parameter holds my-sales.csv, so the
// parameter is compared in its cleaned form. The value is returned as stored, "other.csv", where
// FixMacro would insert a cleaned name.
TEST(QueryManagerQV1FixNameTable, FileTableMatchesByItsLocalSqlName)
{
    TImporter imp;
    imp.MapParamQuery = { { QStringLiteral("1"), param("my-sales.csv", "other.csv", 1) } };
    QString name = QStringLiteral("my_sales");
    imp.QueryManagerQV1FixNameTable(nullptr, name);
    EXPECT_EQ(name, QStringLiteral("other.csv"));
}

TEST(MergeFields, PlaceholdersTakeTheCurrentRecordUnquoted)
{
    plat::MemTable t;
    t.FieldDefs().Add("Name", plat::FieldType::ftString, 30);
    t.FieldDefs().Add("ID", plat::FieldType::ftInteger);
    t.CreateDataSet();
    // The fields must be defined before CreateDataSet, and the table created before a record is
    // added. The value contains "<ID>" on purpose, to show that inserted text is left alone.
    t.AppendRecord({ "O'Brien <ID>", 7 });

    TImporter imp;
    // A placeholder is the upper-cased field name in angle brackets: the field Name answers to
    // <NAME>, while <name> remains in the text.
    const std::pair<const char*, const char*> cases[] = {
        { "<NAME>/<name>/<NAME>", "O'Brien <ID>/<name>/O'Brien <ID>" },
        { "<ID>-<NAME>", "7-O'Brien <ID>" }, // inserted text is not searched again
        { "Name ID", "Name ID" },
        { "", "" },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(imp.MergeFields(&t, q(in)), q(out)) << in;
    EXPECT_EQ(imp.MergeFields(nullptr, QStringLiteral("<NAME>")), QStringLiteral("<NAME>"));
}

// The text is cut at its first dot, blanks, hyphens and apostrophes become underscores, and a T
// goes before a leading digit: "2019.csv" gives "2019", then "T2019". The tab is dropped, not
// replaced. When nothing is left, as with ".csv", no T is added.
TEST(NameCleaning, FixName)
{
    const std::pair<const char*, const char*> cases[] = {
        { "2019.csv", "T2019" },
        { "my-file name.txt", "my_file_name" },
        { "sales-", "sales_" },
        { "O'Neil", "O_Neil" },
        { "a.b.c", "a" },
        { "9\t", "T9" },
        { "", "" },
        { ".csv", "" },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(TImporter::FixName(q(in)), q(out)) << in;
}

// The three cleaners differ and can't be swapped. FixFieldName gives each special character its
// own underscore, so the blank and the bracket in "Prezzo (EUR)" make two, and it drops double
// quotes. FixNomeField keeps a dot that the other two replace.
TEST(NameCleaning, FixFieldNameFixNomeFieldCheckFieldName)
{
    const std::pair<const char*, const char*> fieldNames[] = {
        { "Prezzo (EUR)", "Prezzo__EUR_" },
        { "\"Code\"", "Code" },
        { "a.b;c&d%e:f[g]h*i/j!k", "a_b_c_d_e_f_g_h_i_j_k" },
        { "", "" },
    };
    for (const auto& [in, out] : fieldNames)
        EXPECT_EQ(TImporter::FixFieldName(q(in)), q(out)) << in;

    const std::pair<const char*, const char*> nomeField[] = {
        { "Data/Ora inizio", "Data_Ora_inizio" },
        { "a\\b", "a_b" },
        { "a.b", "a.b" },
    };
    for (const auto& [in, out] : nomeField)
        EXPECT_EQ(TImporter::FixNomeField(q(in)), q(out)) << in;

    // CheckFieldName also upper-cases, accented letters included. A percent sign is spelled PERC
    // just when it is the whole name; in "x%" it stays.
    const std::pair<const char*, const char*> checked[] = {
        { "%", "PERC" },
        { "x%", "X%" },
        { "a.b.c", "A_B_C" },
        { "città", "CITTÀ" },
        { "", "" },
    };
    for (const auto& [in, out] : checked)
        EXPECT_EQ(TImporter::CheckFieldName(q(in)), q(out)) << in;
}

} // namespace

} // namespace timportersqltest
