// Adding and removing a field of the table an endpoint has open: a table in memory keeps its
// rows through the change; a database table (SQLite embedded, PostgreSQL on its test
// server) takes quoted ALTER TABLE statements, read back from the database's catalog, and a
// statement the database refuses leaves the table and the connection as they were.
#include "common/TestSupport.h"
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/TImporter.h"
#include "grid/core/TAddColonneCore.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using plat::FieldType;

namespace addfieldstest {

namespace {

// The tests drive TAddColonneCore against a destination endpoint that FieldsBench builds with a
// project, a driver list and a scripted user interface, whose recorded messages are read back. Two
// tests fill the endpoint's own memory table and need no driver. The database steps are shared:
// the SQLite and PostgreSQL tests choose a driver with use(), set the connection's parameters,
// open it and hand the bench to databaseAddAndDrop. That function changes fields through the core,
// then checks both the database's columns and the table the endpoint shows.
class FieldsSource : public DataSourceLink {
public:
    void setDataSet(plat::DataSet* ds) override { m_ds = ds; }
    plat::DataSet* dataSet() const override { return m_ds; }

private:
    // Held but not owned: the link never deletes the table.
    plat::DataSet* m_ds = nullptr;
};

// The core takes a type as an int, and its rule text turns that number back into a name: the value
// of ftMemo becomes "ftMemo".
int typeOrdinal(FieldType t)
{
    return int(t);
}

// A destination endpoint of a project, as the workbench sets one up.
struct FieldsBench {
    plat::ScopedScriptedUi ui;
    // Declared before the endpoint, so the directory is removed only after the endpoint is
    // destroyed.
    QTemporaryDir dir;
    TMemoReport log;
    TImportManager project;
    QObject owner;
    ChoiceListModel kinds;
    TImporter org;
    TImporter imp { &owner };
    FieldsSource source;

    FieldsBench()
    {
        project.CreateProjectTables();
        project.SetImporter(&org, &imp, nullptr);
        imp.SetName(QStringLiteral("ImporterDest"));
        imp.SetTipoLista(tlDestinazione);
        imp.SetOrgDriver(&kinds);
        imp.DataSource = &source;
        // Activated last, once the side, driver list and data source are set.
        imp.SetActive(true);
    }
    // This body runs before any member is destroyed. The source is declared after the endpoint and
    // so goes first; deactivating here happens while both still exist.
    ~FieldsBench() { imp.SetActive(false); }
    // A failed ASSERT leaves only this function, not the test that called it.
    void use(const char* caption)
    {
        ASSERT_TRUE(kinds.choose(QString::fromUtf8(caption)));
        imp.TipoDriver = QString::fromUtf8(caption);
        imp.PathDatabase = dir.path();
    }
    // Asks the endpoint each time instead of keeping a pointer, so the database checks see
    // whatever table it shows after a change. The memory flag is not needed here.
    plat::DataSet* table()
    {
        bool isMemory = false;
        return imp.GetDB(isMemory);
    }
};

TEST(AddFields, TypeListAndSizeRule)
{
    const QStringList& names = TAddColonneCore::TypeNames();
    // Positions matter as much as names, since types are passed by number: the bare 1 in the tests
    // below is ftString.
    ASSERT_EQ(names.size(), 51);
    EXPECT_EQ(names.front(), "ftUnknown");
    EXPECT_EQ(names.at(1), "ftString");
    EXPECT_EQ(names.at(15), "ftBlob");
    EXPECT_EQ(names.back(), "ftObject");
    EXPECT_TRUE(TAddColonneCore::HasSize(typeOrdinal(FieldType::ftInteger)));
    EXPECT_FALSE(TAddColonneCore::HasSize(typeOrdinal(FieldType::ftMemo)));
    // A type without a size gives 0 even for an empty text, while a sized type converts the text,
    // so an empty one throws instead of becoming 0.
    EXPECT_EQ(TAddColonneCore::SizeOf(typeOrdinal(FieldType::ftMemo), QString()), 0);
    EXPECT_EQ(TAddColonneCore::SizeOf(typeOrdinal(FieldType::ftString), QStringLiteral("12")), 12);
    EXPECT_THROW(
        TAddColonneCore::SizeOf(typeOrdinal(FieldType::ftString), QString()), plat::ConvertError);
}

TEST(AddFields, AMemoryTableKeepsItsRowsAndTheRequiredFlag)
{
    FieldsBench b;
    plat::MemTable* t = b.imp.DataSet;
    ASSERT_NE(t, nullptr);
    // The field definitions are replaced while the table is closed; CreateDataSet then builds it
    // from them.
    t->Close();
    t->FieldDefs().Clear();
    t->FieldDefs().Add(QStringLiteral("ID"), FieldType::ftInteger);
    t->FieldDefs().Add(QStringLiteral("Nome"), FieldType::ftWideString, 20);
    t->CreateDataSet();
    t->AppendRecord({ 1, "Rossi" });
    t->AppendRecord({ 2, "Bianchi" });
    TAddColonneCore core(b.imp);
    ASSERT_EQ(core.StoragePath(), TAddColonneCore::Path::Memory);
    // The list gives names in upper case, whatever their spelling in the table.
    EXPECT_EQ(core.AvailableFields(), QStringList({ "ID", "NOME" }));

    // Empty and present names change nothing.
    EXPECT_FALSE(core.Add(QString(), 1, QStringLiteral("10"), false, QString(), QString()));
    // The comparison ignores case: "nome" is refused because "Nome" exists.
    EXPECT_FALSE(
        core.Add(QStringLiteral("nome"), 1, QStringLiteral("10"), false, QString(), QString()));
    // One message per refusal, in order. The count is asserted because the next lines index into
    // the list.
    ASSERT_EQ(b.ui->questions().size(), 2u);
    EXPECT_EQ(b.ui->questions().at(0).text, QString::fromUtf8("Specificare un nome di campo"));
    EXPECT_EQ(b.ui->questions().at(1).text, QString::fromUtf8("Campo già presente"));
    EXPECT_FALSE(core.FieldAdded);

    ASSERT_TRUE(core.Add(QStringLiteral("Qta"), typeOrdinal(FieldType::ftInteger),
        QStringLiteral("0"), true, QStringLiteral("7"), QString()));
    EXPECT_TRUE(core.FieldAdded);
    plat::DataSet* ds = b.table();
    ASSERT_EQ(ds->GetFieldNames(), QStringList({ "ID", "Nome", "Qta" }));
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("Qta"))->Required());
    ASSERT_EQ(ds->RecordCount(), 2);
    ds->First();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Nome"))->AsString(), "Rossi");
    // Existing rows get null although the field is required and "7" was passed. On the database
    // path the "x" passed in the same position does reach the old rows.
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("Qta"))->IsNull());

    ASSERT_TRUE(core.Remove(QStringLiteral("NOME")));
    // The pointer taken before the removal is still used, so the memory table must be changed in
    // place.
    EXPECT_EQ(ds->GetFieldNames(), QStringList({ "ID", "Qta" }));
    ds->Last();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    EXPECT_FALSE(core.Remove(QString()));
    EXPECT_EQ(b.ui->questions().back().text, QStringLiteral("Selezionare campo da eliminare"));
}

TEST(AddFields, TheRuleKeepsSideNameTypeAndSize)
{
    FieldsBench b;
    b.imp.DataSet->Close();
    b.imp.DataSet->FieldDefs().Clear();
    b.imp.DataSet->FieldDefs().Add(QStringLiteral("ID"), FieldType::ftInteger);
    b.imp.DataSet->CreateDataSet();
    TAddColonneCore core(b.imp);
    const QChar s(0x0004);
    // Each of the four parts is followed by the separator, the last one included.
    EXPECT_EQ(core.RuleParameters(
                  QStringLiteral("Note"), typeOrdinal(FieldType::ftMemo), QStringLiteral("0")),
        QStringLiteral("1") + s + "Note" + s + "ftMemo" + s + "0" + s);
    // An empty name stores nothing; an added field stores one kind-19 rule.
    EXPECT_FALSE(core.AddAsRule(QString(), 1, QStringLiteral("5"), false, QString(), QString()));
    // Compared with the count before, so rules the project may already hold do not matter.
    const size_t before = b.project.MapRegole.size();
    ASSERT_TRUE(core.AddAsRule(QStringLiteral("Cod"), typeOrdinal(FieldType::ftInteger),
        QStringLiteral("50"), false, QString(), QString()));
    ASSERT_EQ(b.project.MapRegole.size(), before + 1);
    // Reads the entry with the last key, which relies on the new rule being sorted after the
    // others.
    const tRegola& rule = b.project.MapRegole.rbegin()->second;
    EXPECT_EQ(rule.Tipo, kindNumber(RuleKind::AddField));
    // Both sides hold a single blank, not an empty text.
    EXPECT_EQ(rule.Origine, " ");
    EXPECT_EQ(rule.Destinazione, " ");
    EXPECT_EQ(rule.Parametri, QStringLiteral("1") + s + "Cod" + s + "ftInteger" + s + "50" + s);
    EXPECT_EQ(qint64(rule.Colore), 32768);
}

// The database path on a real database: a table with a mixed-case name and two rows.
void databaseAddAndDrop(FieldsBench& b, const QString& table)
{
    plat::Connection* c = b.imp.Connection;
    ASSERT_NE(c, nullptr);
    // Without quotes the blank in the name would break the statement, and PostgreSQL would fold
    // its capitals to lower case.
    const QString quoted = QStringLiteral("\"%1\"").arg(table);
    c->ExecSQL(QStringLiteral("CREATE TABLE %1 (\"ID\" INTEGER PRIMARY KEY, \"Nome\" VARCHAR(40))")
                   .arg(quoted));
    c->ExecSQL(QStringLiteral("INSERT INTO %1 VALUES (1, 'Rossi'), (2, 'Bianchi')").arg(quoted));
    b.imp.GetTableNames();
    b.imp.TableName = table;
    ASSERT_TRUE(b.imp.OpenTableR(table, -1)) << b.imp.OpenError.toStdString();
    TAddColonneCore core(b.imp);
    ASSERT_EQ(core.StoragePath(), TAddColonneCore::Path::Database);
    // Reads the columns through the connection on each call, so the result does not depend on what
    // the endpoint shows.
    auto columns = [&] {
        QStringList names;
        for (const plat::ColumnInfo& i : c->fields(table))
            names << i.name;
        return names;
    };

    // The argument order differs from Add: here the default "x" comes third and the size "30"
    // last, while Add takes the size third and the default fifth.
    const QString preview = core.PreviewSQL(QStringLiteral("Nota breve"),
        typeOrdinal(FieldType::ftString), QStringLiteral("x"), false, QStringLiteral("30"));
    // Only the start is compared, leaving the rest of the statement to each database.
    EXPECT_TRUE(
        preview.startsWith(QStringLiteral("ALTER TABLE %1 ADD \"Nota breve\" ").arg(quoted)))
        << preview.toStdString();
    ASSERT_TRUE(core.Add(QStringLiteral("Nota breve"), typeOrdinal(FieldType::ftString),
        QStringLiteral("30"), false, QStringLiteral("x"), preview));
    EXPECT_EQ(columns(), QStringList({ "ID", "Nome", "Nota breve" }));
    // Row 2 existed before the field, so reading "x" shows that the default fills old rows.
    EXPECT_EQ(c->ExecSQLScalar(
                   QStringLiteral("SELECT \"Nota breve\" FROM %1 WHERE \"ID\" = 2").arg(quoted))
                  .toString(),
        "x");
    // The endpoint shows the table again, with the new field and its rows.
    ASSERT_NE(b.table(), nullptr);
    EXPECT_EQ(b.table()->RecordCount(), 2);
    EXPECT_TRUE(b.table()->FindField(QStringLiteral("Nota breve")));
    EXPECT_TRUE(core.AvailableFields().contains(QStringLiteral("NOTA BREVE")));

    // A statement the database refuses: an error, the table as it was and shown again, the
    // connection still usable.
    EXPECT_THROW(core.Add(QStringLiteral("Bad"), typeOrdinal(FieldType::ftString),
                     QStringLiteral("5"), false, QString(),
                     QStringLiteral("ALTER TABLE %1 ADD \"Bad\" NO SUCH TYPE (").arg(quoted)),
        plat::Error);
    // The successful Add before used the same core, so a refused one must not leave its flag
    // standing.
    EXPECT_FALSE(core.FieldAdded);
    EXPECT_EQ(columns(), QStringList({ "ID", "Nome", "Nota breve" }));
    ASSERT_NE(b.table(), nullptr);
    EXPECT_TRUE(b.table()->Active());
    EXPECT_EQ(b.table()->RecordCount(), 2);

    // Inside a transaction the refusal is taken back to a savepoint: the work before stays.
    c->StartTransaction();
    // PostgreSQL refuses further statements in a transaction after an error until it is rolled
    // back, at least to a savepoint. Without one, the SELECT below would fail and this update
    // would be lost.
    c->ExecSQL(QStringLiteral("UPDATE %1 SET \"Nome\" = 'Verdi' WHERE \"ID\" = 1").arg(quoted));
    // The name passed is new, so the core's own duplicate check does not stop it; the statement
    // adds the existing "Nome", and the refusal comes from the database.
    EXPECT_THROW(
        core.Add(QStringLiteral("Bad"), typeOrdinal(FieldType::ftString), QStringLiteral("5"),
            false, QString(), QStringLiteral("ALTER TABLE %1 ADD \"Nome\" INTEGER").arg(quoted)),
        plat::Error);
    ASSERT_TRUE(c->InTransaction());
    EXPECT_EQ(
        c->ExecSQLScalar(QStringLiteral("SELECT \"Nome\" FROM %1 WHERE \"ID\" = 1").arg(quoted))
            .toString(),
        "Verdi");
    c->Commit();

    // Removal by the listed (upper-case) name drops the field under its own spelling.
    ASSERT_TRUE(core.Remove(QStringLiteral("NOTA BREVE")));
    // The core must look up the real spelling: in PostgreSQL a quoted "NOTA BREVE" would not match
    // "Nota breve".
    EXPECT_EQ(core.LastSQL, QStringLiteral("ALTER TABLE %1 DROP \"Nota breve\"").arg(quoted));
    EXPECT_EQ(columns(), QStringList({ "ID", "Nome" }));
    EXPECT_EQ(b.table()->RecordCount(), 2);
    EXPECT_FALSE(b.table()->FindField(QStringLiteral("Nota breve")));
}

TEST(AddFields, SqliteTableTakesQuotedStatements)
{
    FieldsBench b;
    // The driver is chosen before the connection's parameters are set.
    b.use("SQLLite Native");
    b.imp.Connection->setParamValue(
        QStringLiteral("Database"), b.dir.filePath(QStringLiteral("f.db")));
    b.imp.Connection->Open();
    databaseAddAndDrop(b, QStringLiteral("Clienti Roma"));
}

TEST(AddFields, PostgresTableTakesQuotedStatements)
{
    const auto pg = testsupport::serverSettings(QStringLiteral("PG"));
    // Must come before pg is dereferenced below.
    SKIP_OR_FAIL_WITHOUT(pg, "PG");
    FieldsBench b;
    b.use("PostgreSQL Native");
    plat::Connection* c = b.imp.Connection;
    c->setParamValue(QStringLiteral("Server"), pg->host);
    c->setParamValue(QStringLiteral("Port"), QString::number(pg->port));
    c->setParamValue(QStringLiteral("Database"), pg->database);
    c->setParamValue(QStringLiteral("User_Name"), pg->user);
    c->setParamValue(QStringLiteral("Password"), pg->password);
    c->Open();
    // The random number keeps runs on the same server from meeting each other's tables; the blank
    // and the capital make quoting necessary.
    const QString table = QStringLiteral("Campi %1").arg(QRandomGenerator::global()->generate());
    // Drops the table even when the shared steps stop early. Declared after the bench, it is
    // destroyed first, while the connection still exists.
    struct Drop {
        plat::Connection* c;
        QString t;
        ~Drop()
        {
            // An exception leaving a destructor would end the whole test program.
            try {
                // A transaction left open by a failure could refuse the DROP, so it is rolled back
                // first.
                if (c->InTransaction())
                    c->Rollback();
                // The steps may have stopped before the table was created, hence IF EXISTS.
                c->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(t));
            } catch (...) {
            }
        }
    } drop { c, table };
    databaseAddAndDrop(b, table);
}

} // namespace

} // namespace addfieldstest
