// The condition text of the WHERE dialog as one table (class, operator, source, case, CAST,
// dialect), the number reading under two locales, and what the WHERE and HAVING dialogs do
// to the rule map when they store, test, save and leave, in each of their modes.

#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/FormatSettings.h"
#include "query/core/RuleTrial.h"
#include "query/core/TAddHavingDLGCore.h"
#include "query/core/TAddWhileDLGCore.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/WhereConditionText.h"
#include "service/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace whereconditiontest {

using namespace WhereCondition;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// The model's dialect: no connection, local SQL, or a connection of the driver (closed: only
// its name counts).
struct DialectModel {
    // "local" keeps the Ora driver but sets UseLocalSQL, which has to win: the same date comes out
    // as '2023-12-31' there and through to_date for plain "Ora". A null driver leaves the model
    // without a connection.
    explicit DialectModel(const char* driver)
    {
        if (!driver)
            return;
        const bool local = QLatin1String(driver) == QLatin1String("local");
        conn.setDriverName(local ? q("Ora") : q(driver));
        m.OrigineConnection = &conn;
        m.UseLocalSQL = local;
    }
    // Declared before the model, which holds a pointer to it, so it is destroyed after the model.
    plat::Connection conn;
    TQueryManagerQV m;
};

struct Case {
    const char* driver; // nullptr: no connection
    const char* field;
    int cls;
    int cast;
    int op;
    Source source;
    bool ci;
    const char* input; // parameter name, text, number, "Vero"/"Falso" or "B.FIELD"
    const char* expected;
    const char* qualifier = "A"; // an alias; a name with a "!" in front is a table name
};

Inputs inputsOf(const Case& c)
{
    Inputs in;
    in.field = q(c.field);
    QString qual = q(c.qualifier);
    in.qualifierIsAlias = !qual.startsWith(QLatin1Char('!'));
    in.qualifier = in.qualifierIsAlias ? qual : qual.mid(1);
    in.fieldClass = c.cls;
    in.castType = c.cast;
    in.op = c.op;
    in.source = c.source;
    in.caseInsensitive = c.ci;
    const QString v = q(c.input);
    switch (c.source) {
    case Source::Parameter:
        in.param = v;
        break;
    case Source::TableField:
        in.otherTable = v.section(QLatin1Char('.'), 0, 0);
        in.otherField = v.section(QLatin1Char('.'), 1);
        // A marker that appears in the result only where Build uses the typed text in spite of the
        // table-field source, as it does for LIKE.
        in.text = q("typed");
        break;
    case Source::Value:
        // One string fills all the forms, and the class after the cast decides which of them is
        // read. A text that is no ISO date gives an invalid QDate, which the rows of other classes
        // do not use.
        in.text = v;
        in.number = v;
        in.boolTrue = v == QLatin1String("Vero");
        in.date = QDate::fromString(v, Qt::ISODate);
        break;
    }
    return in;
}

} // namespace

TEST(WhereConditionText, EveryPatternAsATable)
{
    // The op column is a position in the operator list of the class, so its meaning changes: for
    // text 3 is contains, 4 starts with, 5 ends with, 6 not equal and 7 does not contain; for
    // numbers and dates 3 is >=, 4 is <= and 5 is not equal. 0 and 1 are the null tests and 2 is
    // equality.
    constexpr Source V = Source::Value;
    constexpr Source T = Source::TableField;
    constexpr Source P = Source::Parameter;
    // A cast changes the class a row is built with: the text field NOME with CastNumeric and op 3
    // gives >= and an unquoted 7, while an integer cast to CHAR with the same op gives LIKE.
    constexpr int none = CastNone;
    // Ignoring case counts for text comparisons only, not for null tests or numbers. The column
    // goes through Upper and the outer brackets go away. A typed value is put in already
    // upper-cased, but è stays as it is, so caffè becomes CAFFè. A parameter is written as named,
    // without Upper, and a column on the other side gets an Upper of its own.
    const Case cases[] = {
        // Text: the eight operators, each source, with and without case.
        { nullptr, "NOME", ClassText, none, 0, V, false, "", "(A.NOME IS NULL)" },
        { nullptr, "NOME", ClassText, none, 1, P, true, "X", "(A.NOME IS NOT NULL)" },
        { nullptr, "NOME", ClassText, none, 2, V, false, "Roma", "(A.NOME = 'Roma')" },
        { nullptr, "NOME", ClassText, none, 2, V, true, "Roma", "Upper(A.NOME) = 'ROMA'" },
        { nullptr, "NOME", ClassText, none, 3, V, false, "ab", "(A.NOME LIKE '%ab%')" },
        { nullptr, "NOME", ClassText, none, 4, V, false, "ab", "(A.NOME LIKE 'ab%')" },
        { nullptr, "NOME", ClassText, none, 5, V, false, "ab", "(A.NOME LIKE '%ab')" },
        { nullptr, "NOME", ClassText, none, 6, V, false, "ab", "(A.NOME <> 'ab')" },
        // "Non contiene" is the opposite of "Contiene", not of "Inizia con".
        { nullptr, "NOME", ClassText, none, 7, V, false, "ab", "(A.NOME NOT LIKE '%ab%')" },
        { nullptr, "NOME", ClassText, none, 7, V, true, "ab", "Upper(A.NOME) NOT LIKE '%AB%'" },
        { nullptr, "NOME", ClassText, none, 3, V, true, "caffè", "Upper(A.NOME) LIKE '%CAFFè%'" },
        { nullptr, "NOME", ClassText, none, 2, P, false, "P1", "(A.NOME = :P1)" },
        { nullptr, "NOME", ClassText, none, 2, P, true, "P1", "Upper(A.NOME) = :P1" },
        { nullptr, "NOME", ClassText, none, 4, P, false, "P1", "(A.NOME LIKE :P1)" },
        { nullptr, "NOME", ClassText, none, 6, P, false, "P1", "(A.NOME <> :P1)" },
        { nullptr, "NOME", ClassText, none, 7, P, true, "P1", "Upper(A.NOME) NOT LIKE :P1" },
        { nullptr, "NOME", ClassText, none, 2, T, false, "B.NOME2", "(A.NOME = B.NOME2)" },
        { nullptr, "NOME", ClassText, none, 6, T, true, "B.NOME2",
            "Upper(A.NOME) <> Upper(B.NOME2)" },
        // LIKE has no table-field form: the typed text is used.
        { nullptr, "NOME", ClassText, none, 3, T, false, "B.NOME2", "(A.NOME LIKE '%typed%')" },
        { nullptr, "nome", ClassText, none, 2, V, false, "x", "(A.\"nome\" = 'x')" },
        // Values never leave their literal.
        { nullptr, "NOME", ClassText, none, 2, V, false, "O'Hara", "(A.NOME = 'O''Hara')" },
        { nullptr, "NOME", ClassText, none, 2, V, false, "x' OR '1'='1",
            "(A.NOME = 'x'' OR ''1''=''1')" },
        { "MySQL", "NOME", ClassText, none, 2, V, false, "a\\' OR 1=1 -- ",
            "(A.NOME = 'a\\\\'' OR 1=1 -- ')" },
        // Conversions are compared, with or without case.
        { nullptr, "NOME", ClassText, CastChar, 2, V, false, "x", "(CAST(A.NOME AS CHAR) = 'x')" },
        { nullptr, "NOME", ClassText, CastChar, 0, V, false, "", "(CAST(A.NOME AS CHAR) IS NULL)" },
        { nullptr, "NOME", ClassText, CastChar, 2, V, true, "x",
            "Upper(CAST(A.NOME AS CHAR)) = 'X'" },
        { nullptr, "NOME", ClassText, CastNumeric, 3, V, false, "7",
            "(CAST(A.NOME AS Numeric) >= 7)" },
        { nullptr, "QTA", ClassInteger, CastNumeric, 2, V, false, "5",
            "(CAST(A.QTA AS Numeric) = 5)" },
        { nullptr, "NOME", ClassText, CastDate, 0, V, false, "", "(CAST(A.NOME AS DATE) IS NULL)" },
        { nullptr, "T", ClassText, CastTime, 1, V, false, "", "(CAST(A.T AS TIME) IS NOT NULL)" },
        { nullptr, "T", ClassText, CastTimestamp, 2, P, false, "D",
            "(CAST(A.T AS TIMESTAMP) = :D)" },
        // Type words the driver reads.
        { "MySQL", "QTA", ClassInteger, CastNumeric, 2, V, false, "5",
            "(CAST(A.QTA AS DECIMAL(38,10)) = 5)" },
        { "MySQL", "T", ClassText, CastTimestamp, 0, V, false, "",
            "(CAST(A.T AS DATETIME) IS NULL)" },
        { "PG", "T", ClassInteger, CastChar, 3, V, false, "1",
            "(CAST(A.\"T\" AS VARCHAR) LIKE '%1%')" },
        { "PG", "T", ClassInteger, CastChar, 3, V, true, "1",
            "Upper(CAST(A.\"T\" AS VARCHAR)) LIKE '%1%'" },
        { "FB", "T", ClassInteger, CastChar, 1, V, false, "",
            "(CAST(A.T AS VARCHAR(8191)) IS NOT NULL)" },
        { "SQLite", "T", ClassInteger, CastChar, 1, V, false, "", "(CAST(A.T AS CHAR) IS NOT NULL)" },
        // Numbers.
        { nullptr, "QTA", ClassInteger, none, 3, P, false, "MINIMO", "(A.QTA >= :MINIMO)" },
        { nullptr, "QTA", ClassInteger, none, 4, V, false, "-12", "(A.QTA <= -12)" },
        { nullptr, "QTA", ClassInteger, none, 5, V, false, "3", "(A.QTA <> 3)" },
        { nullptr, "QTA", ClassDecimal, none, 2, V, false, "1234.5", "(A.QTA = 1234.5)" },
        { nullptr, "QTA", ClassDecimal, none, 2, T, false, "B.PREZZO", "(A.QTA = B.PREZZO)" },
        { nullptr, "QTA", ClassInteger, none, 2, V, true, "5", "(A.QTA = 5)" },
        // Dates: the dialect's literal.
        { "FB", "DATA", ClassDateTime, none, 4, V, false, "2023-12-31",
            "(A.DATA <= '12/31/2023')" },
        { "Ora", "DATA", ClassDateTime, none, 4, V, false, "2023-12-31",
            "(A.DATA <= to_date('2023-12-31','YYYY-MM-DD'))" },
        { "local", "DATA", ClassDateTime, none, 4, V, false, "2023-12-31",
            "(A.DATA <= '2023-12-31')" },
        { "PG", "data", ClassDateTime, none, 3, V, false, "2023-12-31",
            "(A.\"data\" >= '20231231')" },
        { "SQLite", "DATA", ClassDateTime, none, 2, V, false, "2023-12-31",
            "(A.DATA = '2023-12-31')" },
        { nullptr, "DATA", ClassDateTime, none, 2, T, false, "B.DATA2", "(A.DATA = B.DATA2)" },
        { nullptr, "DATA", ClassDateTime, none, 5, P, false, "D", "(A.DATA != :D)" },
        { nullptr, "DATA", ClassDateTime, none, 5, T, false, "B.DATA2", "(A.DATA <> B.DATA2)" },
        // Booleans: "Falso" counts an empty field as false, naming the field as qualified.
        { "MSSQL", "ATTIVO", ClassBoolean, none, 2, V, false, "Falso",
            "(A.ATTIVO IS NULL OR A.ATTIVO = 0)" },
        { "MSSQL", "ATTIVO", ClassBoolean, none, 2, V, false, "Vero", "(A.ATTIVO = 1)" },
        { "FB", "ATTIVO", ClassBoolean, none, 2, V, false, "Vero", "(A.ATTIVO = TRUE)" },
        { "PG", "ATTIVO", ClassBoolean, none, 2, V, false, "Falso",
            "(A.\"ATTIVO\" IS NULL OR A.\"ATTIVO\" = 'FALSE')" },
        { nullptr, "ATTIVO", ClassBoolean, none, 2, P, false, "B1", "(A.ATTIVO = :B1)" },
        { nullptr, "ATTIVO", ClassBoolean, none, 3, V, false, "Vero", "" },
        // Binary and other fields compare with the operator chosen.
        { nullptr, "BLOB", ClassBinary, none, 2, V, false, "ab", "(A.BLOB = 'ab')" },
        { nullptr, "BLOB", ClassBinary, none, 3, V, false, "ab", "(A.BLOB >= 'ab')" },
        { nullptr, "BLOB", ClassOther, none, 4, V, false, "ab", "(A.BLOB <= 'ab')" },
        { nullptr, "BLOB", ClassOther, none, 5, P, false, "P", "(A.BLOB <> :P)" },
        { nullptr, "BLOB", ClassOther, none, 5, V, false, "a'b", "(A.BLOB <> 'a''b')" },
        // Names are quoted by the driver's rules: a table name as a table name, an alias bare.
        { "PG", "Nome", ClassText, none, 2, V, false, "x", "(\"Orders\".\"Nome\" = 'x')",
            "!Orders" },
        { "PG", "nome", ClassText, none, 2, V, false, "x", "(\"orders\".\"nome\" = 'x')",
            "!orders" },
        { "MySQL", "my name", ClassText, none, 2, V, false, "x", "(`Sales`.`my name` = 'x')",
            "!Sales" },
        { "FB", "NOME", ClassText, none, 2, T, false, "b table.Fld", "(\"b table\".NOME = "
            "\"b table\".\"Fld\")", "!\"b table\"" },
        { nullptr, "NOME", ClassText, none, 8, V, false, "x", "" },
    };
    for (const Case& c : cases) {
        DialectModel d(c.driver);
        const Result r = Build(inputsOf(c), d.m);
        EXPECT_EQ(r.text, q(c.expected)) << (c.driver ? c.driver : "none") << " " << c.field
                                         << " op " << c.op << " " << c.input;
        // keep stays false even for the rows that expect no text, such as op 8 or a boolean with
        // op 3: an operator without a pattern is not the same case as a parameter without a name.
        EXPECT_FALSE(r.keep);
    }
}

TEST(WhereConditionText, ANamelessParameterKeepsTheEditorAndABadNumberMakesNoText)
{
    DialectModel d(nullptr);
    Inputs in;
    in.field = q("QTA");
    in.qualifier = q("A");
    in.qualifierIsAlias = true;
    in.fieldClass = ClassInteger;
    in.op = 2;
    // param is still empty here. keep is what tells this case from the other empty results.
    in.source = Source::Parameter;
    Result r = Build(in, d.m);
    EXPECT_TRUE(r.keep);
    EXPECT_TRUE(r.text.isEmpty());
    in.source = Source::Value;
    // The whole text has to be a number. "5 OR 1=1" begins with one but is refused entirely, not
    // cut down to 5, and so are an exponent without digits and bare signs.
    for (const char* typed : { "", "5; DELETE FROM T", "5 OR 1=1", "1e", "--" }) {
        in.number = q(typed);
        r = Build(in, d.m);
        EXPECT_TRUE(r.badNumber) << typed;
        EXPECT_TRUE(r.text.isEmpty()) << typed;
    }
    // No other table chosen: no comparison with a field.
    in.source = Source::TableField;
    EXPECT_TRUE(Build(in, d.m).text.isEmpty());
}

TEST(WhereConditionText, NumbersTypedInTheLocaleBecomeSqlNumbers)
{
    struct N {
        bool italian;
        const char* typed;
        const char* sql; // nullptr: not a number
    };
    // Italian has the point for thousands and the comma for decimals. Later groups need three
    // digits and the first no more than three, so 1.234.567 is read while 12.34 and 1234.567 are
    // refused. The SQL form has a decimal point, no plus sign, a zero before a leading separator
    // and a capital E: ",5" gives 0.5 and "1,5e3" gives 1.5E3.
    const N cases[] = {
        { true, "1.234,5", "1234.5" },
        { true, "-0,5", "-0.5" },
        { true, ",5", "0.5" },
        { true, " 12 ", "12" },
        { true, "+3", "3" },
        { true, "1.234.567", "1234567" },
        { true, "1,5e3", "1.5E3" },
        { true, "2E-2", "2E-2" },
        { true, "12.34", nullptr },
        { true, "1,2,3", nullptr },
        { true, "5,", "5" },
        { true, "1234.567", nullptr },
        { false, "1,234.5", "1234.5" },
        { false, "1,5", nullptr },
        { false, "0.25", "0.25" },
        { false, "", nullptr },
        { false, "-", nullptr },
        { false, "1)", nullptr },
        { false, "0x10", nullptr },
    };
    for (const N& c : cases) {
        plat::FormatSettings fs = c.italian ? plat::FormatSettings::italian()
                                            : plat::FormatSettings::invariant();
        // The comma becomes the thousands separator, which lets 1,234.5 be read as 1234.5 and
        // makes 1,5 a malformed group, not a decimal number.
        if (!c.italian)
            fs.thousandSeparator = QLatin1Char(',');
        QString out;
        EXPECT_EQ(SqlNumber(q(c.typed), fs, out), c.sql != nullptr) << c.typed;
        // The output must be empty after a refusal, so a caller finds no half-read number in it.
        EXPECT_EQ(out, c.sql ? q(c.sql) : QString()) << c.typed;
    }
}

TEST(WhereConditionText, OperatorListsAndPagesFollowTheClassAfterTheConversion)
{
    // The cast is applied first, and list and page follow the resulting class: text has eight
    // operators, cast to a number it has six, and an integer cast to CHAR gets the eight of text.
    EXPECT_EQ(Operators(ClassWithCast(ClassText, CastNone)).size(), 8);
    EXPECT_EQ(Operators(ClassWithCast(ClassText, CastNumeric)).size(), 6);
    // Three entries end at position 2, which fits Build making no text for a boolean with op 3.
    EXPECT_EQ(Operators(ClassWithCast(ClassBoolean, CastNone)).size(), 3);
    EXPECT_EQ(Operators(ClassWithCast(ClassInteger, CastChar)).size(), 8);
    EXPECT_EQ(Operators(ClassBinary).size(), 6);
    // The position in this list is the op that Build works with: entry 3 of the date list is >=
    // and Build writes >= for op 3. Reordering one without the other would make the query compare
    // differently from what the user chose.
    EXPECT_EQ(Operators(ClassDateTime).value(3), q(">="));
    EXPECT_EQ(PageOf(ClassWithCast(ClassText, CastNumeric)), ValuePage::Number);
    EXPECT_EQ(PageOf(ClassWithCast(ClassText, CastTimestamp)), ValuePage::Date);
    EXPECT_EQ(PageOf(ClassBoolean), ValuePage::Bool);
    EXPECT_EQ(PageOf(ClassBinary), ValuePage::String);
    EXPECT_EQ(PageOf(ClassDecimal), ValuePage::Number);
}

namespace {

// A model with one table window ORDINI (ID, NOME, QTA, DATA, ATTIVO) on a memory table.
class Dialogs : public ::testing::Test {
protected:
    // One memory table is saved under two names, so ORDINI and CLIENTI have the same fields, and a
    // rule on the QTA of one can meet the key used for the other.
    Dialogs()
    {
        plat::MemTable t;
        t.FieldDefs().Add(q("ID"), plat::FieldType::ftInteger, 0, true);
        t.FieldDefs().Add(q("NOME"), plat::FieldType::ftString, 20);
        t.FieldDefs().Add(q("QTA"), plat::FieldType::ftInteger);
        t.FieldDefs().Add(q("DATA"), plat::FieldType::ftDate);
        t.FieldDefs().Add(q("ATTIVO"), plat::FieldType::ftBoolean);
        t.CreateDataSet();
        t.SaveToFile(QDir(dir.path()).filePath(q("ORDINI.bin")),
            plat::MemTable::StorageFormat::sfBinary);
        t.SaveToFile(QDir(dir.path()).filePath(q("CLIENTI.bin")),
            plat::MemTable::StorageFormat::sfBinary);
        imp.PathDatabase = dir.path();
        m.Importer = &imp;
        m.RootManager = &m;
        m.AddTable(q("MEM"), q("BIN"), q("ORDINI.bin"), 0, false, {}, {}, false);
        m.AddTable(q("MEM"), q("BIN"), q("CLIENTI.bin"), 0, false, {}, {}, false);
        // Installed after the tables are added, so runs starts empty and then gets one snapshot
        // for each test run. The map has to be caught during the run, because leaving the dialog
        // changes it again.
        m.OnForceUpdateQuery = [this](QObject*) { runs << mapOf(); };
    }
    QVariantMap request(const char* field) const
    {
        return { { q("table"), q("ORDINI") }, { q("field"), q(field) }, { q("alias"), q("ORDINI") },
            { q("kind"), int(trqWhere) } };
    }
    // One line for each rule in key order: key=kind:table.field:Expr:Op:Val:Fn.
    // "QTACALC=4:ORDINI.QTA:QTA*2:::" is a calculated field with the last three parts empty. The
    // kind is the enumerator's number, 4 for a calculated field, 5 for WHERE and 6 for HAVING, so
    // renumbering them breaks the expected texts.
    QStringList mapOf() const
    {
        QStringList out;
        for (const auto& [key, r] : m.Rules)
            out << QStringLiteral("%1=%2:%3.%4:%5:%6:%7:%8")
                       .arg(key)
                       .arg(int(r.Kind))
                       .arg(r.Table, r.Field, r.Expr, r.Op, r.Val, r.Fn);
        return out;
    }
    static TAddWhileDLGCore::Choice choice(const char* expr, const char* op = "AND")
    {
        return { q(expr), q(op), false, QString() };
    }

    QTemporaryDir dir;
    TImporter imp;
    TQueryManagerQV m;
    QList<QStringList> runs; // the map at each test run
};

} // namespace

TEST_F(Dialogs, ANewConditionIsStoredUnderTheFieldsOwnKeyBesideACalculatedField)
{
    m.Rules.Insert(q("QTACALC"), tRuleQuery(trqCalcField, q("ORDINI"), q("QTA"), q("QTA*2"), {}, {}));
    TAddWhileDLGCore d(m, request("QTA"));
    EXPECT_EQ(d.mode, TAddWhileDLGCore::Mode::New);
    // The key is the field name followed by WHERE, so the calculated field under QTACALC is left
    // alone.
    EXPECT_EQ(d.Key, q("QTAWHERE"));
    EXPECT_EQ(d.FieldClass(), ClassInteger);
    EXPECT_EQ(d.TableNames(), (QStringList { q("ORDINI"), q("CLIENTI") }));
    EXPECT_EQ(d.OwnTable(), 0);
    // Sorted by name, not in the table's order, which starts with ID.
    EXPECT_EQ(d.FieldsOf(1), (QStringList { q("ATTIVO"), q("DATA"), q("ID"), q("NOME"), q("QTA") }));
    EXPECT_FALSE(d.Save(choice("")));
    EXPECT_EQ(m.Rules.Count(), 1);
    EXPECT_TRUE(d.Save(choice("(ORDINI.QTA >= 5)", "OR NOT")));
    EXPECT_EQ(mapOf(),
        (QStringList { q("QTACALC=4:ORDINI.QTA:QTA*2:::"),
            q("QTAWHERE=5:ORDINI.QTA:(ORDINI.QTA >= 5):OR NOT::") }));
    // The rule's own Key is table and field; it is not the key the map stores it under.
    EXPECT_EQ(m.Rules.Find(q("QTAWHERE"))->Key, q("ORDINI.QTA"));
    // After Save there is nothing to undo, so leaving must keep both rules.
    d.Leave();
    EXPECT_EQ(m.Rules.Count(), 2);
}

TEST_F(Dialogs, TestThenLeaveTakesTheTestedRuleOutAndPutsBackTheEarlierOne)
{
    // This rule belongs to CLIENTI and yet sits under QTAWHERE, because the key does not name the
    // table. The dialog for ORDINI therefore writes over it and has to bring it back.
    const tRuleQuery earlier(trqWhere, q("CLIENTI"), q("QTA"), q("(CLIENTI.QTA = 1)"), q("AND"), {});
    m.Rules.Insert(q("QTAWHERE"), earlier);
    const QStringList before = mapOf();
    {
        TAddWhileDLGCore d(m, request("QTA"));
        EXPECT_FALSE(d.Test(choice(""), nullptr));
        EXPECT_TRUE(runs.isEmpty());
        EXPECT_TRUE(d.Test(choice("(ORDINI.QTA = 2)"), nullptr));
        EXPECT_TRUE(d.Test(choice("(ORDINI.QTA = 3)"), nullptr));
        ASSERT_EQ(runs.size(), 2);
        // During the second run the map holds the latest try only; the first try and the earlier
        // rule are both out of it.
        EXPECT_EQ(runs.at(1), QStringList { q("QTAWHERE=5:ORDINI.QTA:(ORDINI.QTA = 3):AND::") });
        d.Leave();
    }
    EXPECT_EQ(mapOf(), before);
    // Tested twice and saved: one rule.
    TAddWhileDLGCore d(m, request("QTA"));
    d.Test(choice("(ORDINI.QTA = 2)"), nullptr);
    // Save makes its text final: the Leave after it brings back neither the tested rule nor the
    // CLIENTI rule that held the key.
    d.Save(choice("(ORDINI.QTA = 4)"));
    d.Leave();
    EXPECT_EQ(mapOf(), QStringList { q("QTAWHERE=5:ORDINI.QTA:(ORDINI.QTA = 4):AND::") });
}

TEST_F(Dialogs, AParameterConditionKeepsTheFieldAndTheParameterName)
{
    TAddWhileDLGCore d(m, request("QTA"));
    // For a parameter condition Val takes the field name and Fn the parameter name. The model can
    // then tell that P1 has the type of QTA, an integer. The type has to be asked for before
    // Leave, which takes the rule out again.
    EXPECT_TRUE(d.Test({ q("(ORDINI.QTA = :P1)"), q("AND"), true, q("P1") }, nullptr));
    EXPECT_EQ(mapOf(), QStringList { q("QTAWHERE=5:ORDINI.QTA:(ORDINI.QTA = :P1):AND:QTA:P1") });
    EXPECT_EQ(m.GetFieldType(q("P1")), plat::FieldType::ftInteger);
    d.Leave();
    EXPECT_TRUE(m.Rules.IsEmpty());
}

TEST_F(Dialogs, FieldModeReplacesTheGivenKeyAndLeavingPutsItBack)
{
    m.Rules.Insert(q("K1"), tRuleQuery(trqWhere, q("ORDINI"), q("NOME"), q("(X)"), q("OR"), {}));
    QVariantMap in = request("NOME");
    in.insert(q("key"), q("K1"));
    // With editByKey the dialog works on the rule under K1 itself and does not make up a key from
    // the field name.
    in.insert(q("editByKey"), true);
    in.insert(q("alias"), q("A"));
    {
        TAddWhileDLGCore d(m, in);
        EXPECT_EQ(d.mode, TAddWhileDLGCore::Mode::Field);
        // The query's text names the table; the alias only where the query uses aliases.
        EXPECT_EQ(d.BaseInputs().qualifier, q("ORDINI"));
        // BaseInputs reads this flag at each call, so the same open dialog switches from ORDINI to
        // A.
        m.UseAliasQuery = true;
        EXPECT_EQ(d.BaseInputs().qualifier, q("A"));
        EXPECT_TRUE(d.BaseInputs().qualifierIsAlias);
        m.UseAliasQuery = false;
        d.Test(choice("(ORDINI.NOME = 'b')"), nullptr);
        EXPECT_EQ(m.Rules.Find(q("K1"))->Expr, q("(ORDINI.NOME = 'b')"));
        d.Leave();
    }
    EXPECT_EQ(mapOf(), QStringList { q("K1=5:ORDINI.NOME:(X):OR::") });
    TAddWhileDLGCore d(m, in);
    d.Save(choice("(ORDINI.NOME = 'c')"));
    // The rule stays under K1 and takes both text and operator from the choice, so OR becomes AND.
    EXPECT_EQ(mapOf(), QStringList { q("K1=5:ORDINI.NOME:(ORDINI.NOME = 'c'):AND::") });
}

TEST_F(Dialogs, RuleListModeEditsTheRuleInPlaceAndATestIsUndoneOnLeaving)
{
    // A1 sorts before QTAWHERE, so the WHERE rule is at index 1. The index counts all rules of the
    // map, not only the WHERE rules.
    m.Rules.Insert(q("A1"), tRuleQuery(trqAlias, q("ORDINI"), q("ID"), q("X"), {}, {}));
    m.Rules.Insert(q("QTAWHERE"),
        tRuleQuery(trqWhere, q("ORDINI"), q("QTA"), q("(ORDINI.QTA = 1)"), q("OR NOT"), {}));
    const QStringList before = mapOf();
    {
        // No table, field or key is given: the dialog finds them through the rule at the index.
        TAddWhileDLGCore d(m, { { q("kind"), int(trqWhere) }, { q("index"), 1 } });
        EXPECT_EQ(d.mode, TAddWhileDLGCore::Mode::RuleList);
        ASSERT_NE(d.ListedRule(), nullptr);
        EXPECT_EQ(d.ListedRule()->Op, q("OR NOT"));
        EXPECT_EQ(d.Key, q("QTAWHERE"));
        // The test runs the query with the edited text in the rule's place, not beside it.
        d.Test(choice("(ORDINI.QTA = 9)", "AND"), nullptr);
        ASSERT_EQ(runs.size(), 1);
        EXPECT_EQ(runs.at(0).value(1), q("QTAWHERE=5:ORDINI.QTA:(ORDINI.QTA = 9):AND::"));
        EXPECT_EQ(runs.at(0).size(), 2);
        d.Leave();
    }
    EXPECT_EQ(mapOf(), before);
    TAddWhileDLGCore d(m, { { q("kind"), int(trqWhere) }, { q("index"), 1 }, { q("key"), q("QTAWHERE") } });
    d.Save({ q("(ORDINI.QTA = :P1)"), q("OR"), true, q("P1") });
    d.Leave();
    EXPECT_EQ(mapOf().value(1), q("QTAWHERE=5:ORDINI.QTA:(ORDINI.QTA = :P1):OR:QTA:P1"));
    // A second parameter joins the list; never a lone ";".
    TAddWhileDLGCore again(m, { { q("index"), 1 } });
    // Val and Fn are lists joined by semicolons that grow together, one entry for each parameter:
    // QTA and P1 become QTA;QTA and P1;P2. The save before started from empty lists and wrote no
    // separator.
    again.Save({ q("(ORDINI.QTA = :P2)"), q("OR"), true, q("P2") });
    EXPECT_EQ(mapOf().value(1), q("QTAWHERE=5:ORDINI.QTA:(ORDINI.QTA = :P2):OR:QTA;QTA:P1;P2"));
}

TEST_F(Dialogs, HavingFunctionChangesLeaveOneRuleUnderTheLastKey)
{
    // The function is part of a HAVING key, so changing it in the dialog moves the rule to another
    // key.
    const QString earlierKey = QueryRuleKeys::having(q("ORDINI"), q("QTA"), q("AVG"));
    tRuleQuery earlier(trqHaving, q("ORDINI"), q("QTA"), q("ORDINI.QTA"), q("<"), {});
    earlier.Fn = q("AVG");
    earlier.Val = q("3");
    m.Rules.Insert(earlierKey, earlier);
    const QStringList before = mapOf();
    QVariantMap in = request("QTA");
    in.insert(q("qualified"), q("A.QTA"));
    {
        TAddHavingDLGCore d(m, in);
        EXPECT_EQ(d.Expression, q("A.QTA"));
        // SUM gets a key of its own beside the earlier AVG rule. The next Store moves to the AVG
        // key, drops SUM and covers the earlier rule, which leaves one rule in the map.
        d.Store({ q("A.QTA"), q("SUM"), q(">"), q("10") });
        d.Store({ q("A.QTA"), q("AVG"), q(">"), q("10") });
        EXPECT_EQ(m.Rules.Count(), 1);
        // Stands for a name typed letter by letter, with a Store after each; M and MA must not
        // stay behind as rules.
        for (const char* typed : { "M", "MA", "MAX" })
            d.Store({ q("A.QTA"), q(typed), q(">="), q("10") });
        // The earlier AVG rule is back as soon as the dialog's rule left its key.
        EXPECT_EQ(mapOf(),
            (QStringList { before.at(0), q("HAVINGORDINIQTAMAX=6:ORDINI.QTA:A.QTA:>=:10:MAX") }));
        d.Leave();
    }
    EXPECT_EQ(mapOf(), before);
    TAddHavingDLGCore d(m, in);
    EXPECT_FALSE(d.Save({ QString(), q("SUM"), q(">"), q("10") }));
    EXPECT_TRUE(d.Save({ q("A.QTA"), q("SUM"), q(">"), q("10") }));
    d.Leave();
    EXPECT_EQ(m.Rules.Count(), 2);
    QStringList lines;
    m.GetHaving(lines);
    // Key order puts AVG before SUM. The first line opens with HAVING and the next with AND, and
    // each puts its function around the rule's own expression, so ORDINI.QTA and A.QTA both
    // appear.
    EXPECT_EQ(lines,
        (QStringList { q("HAVING AVG(ORDINI.QTA)< 3"), q(" AND SUM(A.QTA)> 10") }));
}

TEST(HavingValue, ATypedValueIsANumberOrAQuotedText)
{
    TQueryManagerQV m;
    const plat::FormatSettings it = plat::FormatSettings::italian();
    EXPECT_EQ(TAddHavingDLGCore::ValueSQL(q("10"), m, it), q("10"));
    EXPECT_EQ(TAddHavingDLGCore::ValueSQL(q("1.234,5"), m, it), q("1234.5"));
    // A text counts as a number only as a whole. This one does not, so it is quoted and compared
    // as plain text; an apostrophe inside is doubled.
    EXPECT_EQ(TAddHavingDLGCore::ValueSQL(q("10 OR 1=1"), m, it), q("'10 OR 1=1'"));
    EXPECT_EQ(TAddHavingDLGCore::ValueSQL(q("O'Hara"), m, it), q("'O''Hara'"));
}

TEST(RuleTrialTest, AKeyLeftGetsBackWhatItHeldAndUndoLeavesTheMapAsFound)
{
    QueryRuleMap rules;
    const tRuleQuery a(trqWhere, q("T"), q("A"), q("a"), {}, {});
    const tRuleQuery b(trqWhere, q("T"), q("B"), q("b"), {}, {});
    const tRuleQuery mine(trqWhere, q("T"), q("M"), q("m"), {}, {});
    rules.Insert(q("K1"), a);
    rules.Insert(q("K2"), b);
    RuleTrial t;
    // The trial holds one key at a time together with what was there before. K1 becomes m; moving
    // to K2 gives K1 its a back; moving to K3 gives K2 its b back; returning to K1 removes K3,
    // which held nothing.
    t.Put(rules, q("K1"), mine);
    EXPECT_EQ(rules.Find(q("K1"))->Expr, q("m"));
    t.Put(rules, q("K2"), mine);
    EXPECT_EQ(rules.Find(q("K1"))->Expr, q("a"));
    t.Put(rules, q("K3"), mine);
    t.Put(rules, q("K1"), mine);
    EXPECT_FALSE(rules.Contains(q("K3")));
    EXPECT_EQ(rules.Find(q("K2"))->Expr, q("b"));
    EXPECT_EQ(t.LastKey(), q("K1"));
    // Only the last key is still changed at this point, so Undo has K1 alone to restore, and it
    // forgets the key afterwards.
    t.Undo(rules);
    EXPECT_EQ(rules.Count(), 2);
    EXPECT_EQ(rules.Find(q("K1"))->Expr, q("a"));
    EXPECT_TRUE(t.LastKey().isEmpty());
}

} // namespace whereconditiontest
