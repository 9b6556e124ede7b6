// The foreign-key statement: its column lists, REFERENCES order, ON clauses always with an
// action and names quoted by the driver's rules; the constraint names the program makes,
// unique and cut to the dialect's limit; the dialog's choices without a window; and a foreign
// key made by a drop in the integrity diagram on a live connection, shown and run only after
// the user confirms, read back, keyed by its name and dropped by deleting its rule (SQLite's
// refusal shown).

#include "dbobjects/core/CatalogueReader.h"
#include "dbobjects/core/TImportInfo.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"
#include "query/QueryTestSupport.h"
#include "query/core/QueryRuleMap.h"
#include "query/core/RuleLines.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTCFireignCore.h"
#include "query/core/TTableFieldsDlgCore.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTemporaryDir>

namespace foreignkeystatementtest {

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

QStringList l(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* i : items)
        out << q(i);
    return out;
}

} // namespace

TEST(ForeignKeyStatement, BuiltAsATable)
{
    struct Case {
        const char* driver;
        fkstatement::Statement s;
        const char* sql;
    };
    const Case cases[] = {
        { "PG",
            { q("ORDINI"), l({ "CLIENTE" }), q("CLIENTI"), l({ "CODICE" }), 1, q("CASCADE"), {} },
            "ALTER TABLE \"ORDINI\" ADD FOREIGN KEY (\"CLIENTE\") REFERENCES "
            "\"CLIENTI\"(\"CODICE\") ON DELETE CASCADE" },
        // Two columns each side, comma-joined without blanks, in the order given.
        { "PG",
            { q("righe"), l({ "anno", "num" }), q("testate"), l({ "num", "anno" }), 0, {},
                q("fk_righe_testate") },
            "ALTER TABLE \"righe\" ADD CONSTRAINT \"fk_righe_testate\" FOREIGN KEY "
            "(\"anno\",\"num\") REFERENCES \"testate\"(\"num\",\"anno\")" },
        // An ON clause never stands without its action.
        { "MySQL", { q("t"), l({ "a" }), q("r"), l({ "b" }), 2, {}, {} },
            "ALTER TABLE `t` ADD FOREIGN KEY (`a`) REFERENCES `r`(`b`) ON UPDATE NO ACTION" },
        { "FB", { q("T"), l({ "A" }), q("R"), l({ "B" }), 2, q("SET NULL"), q("FK_T_R") },
            "ALTER TABLE \"T\" ADD CONSTRAINT \"FK_T_R\" FOREIGN KEY (\"A\") REFERENCES "
            "\"R\"(\"B\") ON UPDATE SET NULL" },
        // Names are quoted: a quote inside is doubled, a qualified table keeps its parts, a
        // diagram's single-quoted name loses its quotes, an already quoted column stays.
        { "PG",
            { q("sales.order lines"), l({ "x\"; DROP TABLE t; --", "\"Id\"" }), q("'my table'"),
                l({ "k" }), 0, {}, {} },
            "ALTER TABLE \"sales\".\"order lines\" ADD FOREIGN KEY (\"x\"\"; DROP TABLE t; "
            "--\",\"Id\") REFERENCES \"my table\"(\"k\")" },
        { "MySQL", { q("a`b"), l({ "c" }), q("d"), l({ "e" }), 1, q("RESTRICT"), {} },
            "ALTER TABLE `a``b` ADD FOREIGN KEY (`c`) REFERENCES `d`(`e`) ON DELETE RESTRICT" },
        // Without a referenced table there is nothing more to say.
        { "PG", { q("t"), l({ "a" }), {}, {}, 1, q("CASCADE"), {} }, "ALTER TABLE \"t\"" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(fkstatement::Build(plat::sqlSyntaxOf(q(c.driver)), c.s), q(c.sql)) << c.sql;
    EXPECT_EQ(fkstatement::OptionsText(0, q("CASCADE")), QString());
    EXPECT_EQ(fkstatement::OptionsText(1, {}), q(" ON DELETE NO ACTION"));
    EXPECT_EQ(fkstatement::OptionsText(2, q("CASCADE")), q(" ON UPDATE CASCADE"));
}

TEST(ForeignKeyStatement, MadeNamesAreUniqueAndCutToTheDialectsLimitWithAHash)
{
    EXPECT_EQ(fkstatement::NameLimit(q("FB")), 31);
    EXPECT_EQ(fkstatement::NameLimit(q("PG")), 63);
    EXPECT_EQ(fkstatement::NameLimit(q("MySQL")), 64);
    EXPECT_EQ(fkstatement::FitName(q("FK_SHORT"), 31), q("FK_SHORT"));
    const QString a = fkstatement::FitName(q("FK_ORDER_LINES_OF_CUSTOMERS_A_TO_PRODUCTS"), 31);
    const QString b = fkstatement::FitName(q("FK_ORDER_LINES_OF_CUSTOMERS_B_TO_PRODUCTS"), 31);
    EXPECT_EQ(a.toUtf8().size(), 31);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(q("FK_ORDER_LINES_OF_CUSTO")));
    EXPECT_TRUE(QRegularExpression(q("_[0-9a-f]{6}$")).match(a).hasMatch()) << a.toStdString();
    // A character never breaks: "è" is two bytes.
    const QString accented = fkstatement::FitName(QString(40, QChar(0xE8)), 31);
    EXPECT_LE(accented.toUtf8().size(), 31);
    EXPECT_EQ(accented.left(12), QString(12, QChar(0xE8)));

    const plat::SqlSyntax pg = plat::sqlSyntaxOf(q("PG"));
    const plat::SqlSyntax fb = plat::sqlSyntaxOf(q("FB"));
    EXPECT_EQ(fkstatement::MakeName(pg, 63, q("Ordini"), q("public.clienti"), {}),
        q("fk_ordini_clienti"));
    EXPECT_EQ(fkstatement::MakeName(fb, 31, q("ORDINI"), q("CLIENTI"), l({ "fk_ordini_clienti" })),
        q("FK_ORDINI_CLIENTI_2"));
    EXPECT_EQ(fkstatement::MakeName(fb, 31, q("ORDINI"), q("CLIENTI"),
                  l({ "FK_ORDINI_CLIENTI", "FK_ORDINI_CLIENTI_2" })),
        q("FK_ORDINI_CLIENTI_3"));
    const QString longName = fkstatement::MakeName(
        fb, 31, q("ORDER_LINES_OF_CUSTOMERS"), q("PRODUCTS_OF_THE_YEAR"), {});
    EXPECT_EQ(longName.toUtf8().size(), 31);
    const QString second = fkstatement::MakeName(
        fb, 31, q("ORDER_LINES_OF_CUSTOMERS"), q("PRODUCTS_OF_THE_YEAR"), { longName });
    EXPECT_EQ(second.toUtf8().size(), 31);
    EXPECT_NE(second, longName);
    EXPECT_EQ(longName.left(24), second.left(24));
}

TEST(ForeignKeyDialogCore, ChoicesMakeTheStatementAndTheRulesTexts)
{
    TTCFireignCore d;
    d.Table = q("ORDINI");
    d.TableList = l({ "CLIENTI", "clienti_old", "PRODOTTI" });
    d.SetOwnFields(l({ "ID", "CLIENTE", "ANNO" }), q("CLIENTE"));
    d.SetReferencedFields(l({ "CODICE", "ANNO" }), q("CODICE"));
    d.FormShow();
    EXPECT_EQ(d.Tables.size(), 3);
    EXPECT_EQ(d.CurrentTable, 0);
    d.SetConstraintName({});
    EXPECT_EQ(d.Script,
        q("ALTER TABLE \"ORDINI\" ADD FOREIGN KEY (\"CLIENTE\") REFERENCES "
          "\"CLIENTI\"(\"CODICE\")"));
    // Two fields a side; "▼" on the current referenced field changes the REFERENCES order.
    d.SelectOwn(2, true);
    d.SelectReferenced(1, true);
    EXPECT_EQ(d.OwnFieldsText(), q("CLIENTE,ANNO"));
    EXPECT_EQ(d.ReferencedFieldsText(), q("CODICE,ANNO"));
    d.MoveUp();
    EXPECT_EQ(d.ReferencedFieldsText(), q("ANNO,CODICE"));
    EXPECT_TRUE(
        d.Script.contains(q("(\"CLIENTE\",\"ANNO\") REFERENCES \"CLIENTI\"(\"ANNO\",\"CODICE\")")))
        << d.Script.toStdString();
    d.MoveDown();
    EXPECT_EQ(d.ReferencedFieldsText(), q("CODICE,ANNO"));
    // An option shows the action box on "NO ACTION"; back to "None" the ON clause goes.
    d.SetOption(fkstatement::OptUpdate);
    EXPECT_TRUE(d.ActionVisible);
    EXPECT_TRUE(d.Script.endsWith(q(" ON UPDATE NO ACTION")));
    d.SetAction(1);
    EXPECT_EQ(d.OptionsText(), q(" ON UPDATE CASCADE"));
    d.SetOption(fkstatement::OptNone);
    EXPECT_FALSE(d.ActionVisible);
    EXPECT_FALSE(d.Script.contains(q(" ON ")));
    EXPECT_EQ(d.OptionsText(), QString());
    // The search ignores case.
    d.SearchDestChange(q("clienti"));
    EXPECT_EQ(d.Tables, l({ "CLIENTI", "clienti_old" }));
    d.SearchDestChange(q("PROD"));
    EXPECT_EQ(d.Tables, l({ "PRODOTTI" }));
    // Without a connection nothing runs.
    EXPECT_FALSE(d.Crea());
    EXPECT_TRUE(d.CreatedConstraint.isEmpty());
}

// ---- A foreign key made by a drop on a live connection ----

namespace {

const querytest::Server kServers[] = {
    { "SQLite", nullptr, "SQLite" },
    { "PostgreSQL", "PG", "PG" },
    { "MariaDB", "MARIADB", "MySQL" },
    { "Firebird", "FB", "FB" },
};

class LiveForeignKey : public ::testing::TestWithParam<querytest::Server> {
protected:
    void SetUp() override
    {
        const querytest::Server& s = GetParam();
        if (!querytest::openServer(s, conn, dir.path())) {
            SKIP_OR_FAIL_WITHOUT(std::optional<int>(), s.server);
        }
        syntax = plat::sqlSyntaxOf(conn.DriverName());
        const QString n = QString::number(QRandomGenerator::global()->bounded(100000, 999999));
        // Long enough that the made name passes Firebird's 31 bytes.
        parent = plat::foldIdentifierCase(syntax, q("J76_PARENT_") + n);
        child = plat::foldIdentifierCase(syntax, q("J76_CHILD_LINES_") + n);
        conn.ExecSQL(q("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY)").arg(parent));
        conn.ExecSQL(
            q("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, PID INTEGER, PID2 INTEGER)")
                .arg(child));
        imp.Connection = &conn;
        imp.MasterDriver = q("CON");
        info.BindImporter(&imp);
        imp.ImportInfo = &info;
        m.Importer = &imp;
        m.RootManager = &m;
        m.OrigineConnection = &conn;
        m.SetDrawRules(qtIntegra);
        m.RelationKind = trqForeignKeyDelete;
    }
    void TearDown() override
    {
        m.ClearAll(false);
        imp.Connection = nullptr;
        if (!conn.Connected())
            return;
        for (const QString& t : { child, parent }) {
            try {
                conn.ExecSQL(q("DROP TABLE ") + t);
            } catch (const plat::Error&) {
            }
        }
    }
    bool sqlite() const { return QLatin1String(GetParam().name) == QLatin1String("SQLite"); }
    QString field(const char* name) const { return plat::foldIdentifierCase(syntax, q(name)); }
    // Drags the child's field row onto the parent's ID.
    void drop(int row)
    {
        TTableFieldsDlgCore& c = *m.GetFormTable()[0];
        TTableFieldsDlgCore& p = *m.GetFormTable()[1];
        if (p.KeyFields.isEmpty())
            p.KeyFields = QStringList { field("ID") };
        c.ItemIndex = row;
        c.DropOn(p, 0);
    }

    QTemporaryDir dir;
    plat::Connection conn;
    plat::SqlSyntax syntax;
    TImporter imp;
    TImportInfo info;
    TQueryManagerQV m;
    QString parent, child;
};

} // namespace

TEST_P(LiveForeignKey, ADropShowsTheStatementRunsItOnYesAndKeysTheRuleByTheConstraint)
{
    m.AddTable(q("CON"), q("CON"), child, 0, false, {}, {}, false);
    m.AddTable(q("CON"), q("CON"), parent, 0, false, {}, {}, false);
    ASSERT_EQ(m.GetFormTable().size(), 2u);
    plat::ScopedScriptedUi ui;
    // No: nothing runs, no rule.
    ui->answerConfirm(plat::Ui::Answer::No);
    drop(1);
    ASSERT_EQ(ui->questions().size(), 1u);
    const QString shown = ui->questions()[0].text;
    EXPECT_TRUE(shown.contains(q("ALTER TABLE "))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(q(" ON DELETE CASCADE"))) << shown.toStdString();
    EXPECT_EQ(m.Rules.Count(), 0);
    EXPECT_TRUE(catalogue::foreignKeys(conn, child).empty() || sqlite());

    ui->answerConfirm(plat::Ui::Answer::Yes);
    drop(1);
    if (sqlite()) {
        // SQLite adds no constraint to a table that stands: its refusal is shown, no rule.
        EXPECT_EQ(m.Rules.Count(), 0);
        ASSERT_FALSE(ui->questions().empty());
        EXPECT_EQ(ui->questions().back().kind, plat::ScriptedUi::Kind::Error);
        EXPECT_TRUE(catalogue::foreignKeys(conn, child).empty());
        return;
    }
    ASSERT_EQ(m.Rules.Count(), 1);
    std::vector<catalogue::ForeignKey> keys = catalogue::foreignKeys(conn, child);
    ASSERT_EQ(keys.size(), 1u);
    const QString key = m.Rules.begin()->first;
    EXPECT_EQ(key, keys[0].name);
    EXPECT_LE(key.toUtf8().size(), fkstatement::NameLimit(conn.DriverName()));
    EXPECT_EQ(keys[0].refTable.compare(parent, Qt::CaseInsensitive), 0);
    EXPECT_TRUE(keys[0].deleteCascade);
    const tRuleQuery& r = m.Rules.begin()->second;
    EXPECT_EQ(r.Kind, trqForeignKeyDelete);
    EXPECT_EQ(r.Table, child);
    EXPECT_EQ(r.Table2, parent);
    EXPECT_EQ(rulelines::Line(key, r), key + q(":"));

    // A second key between the same tables gets a name of its own.
    ui->answerConfirm(plat::Ui::Answer::Yes);
    drop(2);
    ASSERT_EQ(m.Rules.Count(), 2);
    keys = catalogue::foreignKeys(conn, child);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_NE(keys[0].name, keys[1].name);
    for (const catalogue::ForeignKey& k : keys)
        EXPECT_TRUE(m.Rules.Find(k.name)) << k.name.toStdString();

    // Deleting the rule drops the constraint, after the user says yes.
    const int index = m.Rules.IndexOf(key);
    ASSERT_GE(index, 0);
    ui->answerConfirm(plat::Ui::Answer::Yes);
    EXPECT_TRUE(m.DeleteRule(index));
    EXPECT_FALSE(m.Rules.Find(key));
    keys = catalogue::foreignKeys(conn, child);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_NE(keys[0].name, key);
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, LiveForeignKey, ::testing::ValuesIn(kServers),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace foreignkeystatementtest
