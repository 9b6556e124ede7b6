// Destination scripts in place of the record loop, on a real SQLite destination: the
// kind-72 scripts once per record with bound parameters, the statements of a script-file
// origin, their failures, and the stop flags.
#include "EngineFixture.h"

#include "endpoints/core/TImporter.h"
#include "platform/db/Abort.h"
#include "platform/db/Connection.h"
#include "platform/ui/ScriptedUi.h"

#include <QTemporaryDir>

namespace scriptdesttest {

namespace {

using plat::FieldType;

// Each test gets its own SQLite file holding the empty table t, plus an in-memory origin with the
// fields NAME and QTY. Tests fill the origin, pass it with scripts to ExecuteScriptDest, and read
// t back through rows().
class ScriptDest : public enginetest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        db.setDriverName(QStringLiteral("SQLite"));
        db.setParamValue(QStringLiteral("Database"), dir.filePath(QStringLiteral("dest.db")));
        db.Open();
        // The UNIQUE name is what lets a test make an insert fail at a chosen record.
        db.ExecSQL(QStringLiteral("CREATE TABLE t (name TEXT UNIQUE, qty INTEGER, tag TEXT)"));
        dest.Connection = &db;
        dest.SetMasterDriver(QStringLiteral("CON"));
        pm.SetImporter(nullptr, &dest, nullptr);

        origin.FieldDefs().Add(QStringLiteral("NAME"), FieldType::ftWideString, 40);
        origin.FieldDefs().Add(QStringLiteral("QTY"), FieldType::ftInteger);
        origin.CreateDataSet();
    }
    void TearDown() override
    {
        // Both dest and db are members of this class and are destroyed before anything in the
        // base, so pm must let go of its pointer to dest here.
        pm.SetImporter(nullptr, nullptr, nullptr);
        dest.Connection = nullptr;
        EngineTest::TearDown();
    }
    void addRule(int number, int kind, const QString& origine, const QString& parametri)
    {
        pm.MapRegole[number] = tRegola(kind, origine, QStringLiteral(" "), parametri, plat::clBlack,
            QStringLiteral("Tahoma"), true);
    }
    // Ordering by rowid gives the rows in the order of insertion. A NULL column reads as empty
    // text, so a row with only the name 'x' comes back as "x||".
    QStringList rows()
    {
        QStringList out;
        for (const QVariantList& r :
            db.queryRows(QStringLiteral("SELECT name, qty, tag FROM t ORDER BY rowid")))
            out << r.value(0).toString() + "|" + r.value(1).toString() + "|"
                    + r.value(2).toString();
        return out;
    }

    QTemporaryDir dir;
    plat::Connection db;
    TImporter dest;
    plat::MemTable origin;
};

TEST_F(ScriptDest, ScriptsRunOncePerRecordWithBoundValues)
{
    // The quote and semicolon would break a statement built by pasting the text in. Bound as a
    // value, the name is stored whole and the table survives.
    origin.AppendRecord({ QStringLiteral("it's; DROP TABLE t"), 2 });
    origin.AppendRecord({ QStringLiteral("b"), 5 });
    // The parameters are matched without regard to case: :qty finds the field QTY, and :TAG finds
    // the value that rule 2 names in lower case.
    addRule(1, kindNumber(RuleKind::DestinationScript), QStringLiteral(" "),
        QStringLiteral("INSERT INTO t (name, qty, tag)\u0003VALUES (:NAME, :qty, :TAG)\u0004"));
    addRule(
        2, kindNumber(RuleKind::ScriptParam), QStringLiteral("tag"), QStringLiteral("n=<NAME>"));
    // This runs after rule 1 on the same record, so it finds the row just inserted: quantity 2
    // becomes 20, and 5 becomes 50.
    addRule(3, kindNumber(RuleKind::DestinationScript), QStringLiteral(" "),
        QStringLiteral("UPDATE t SET qty = qty * 10 WHERE name = :NAME\u0004"));
    const QStringList scripts = pm.ScriptRules();
    // Three rules were added, but the parameter rule is no script of its own, so two scripts
    // remain.
    ASSERT_EQ(scripts.size(), 2);
    // Two scripts over two records give 4.
    EXPECT_EQ(writer().ExecuteScriptDest(&origin, scripts), 4);
    EXPECT_EQ(rows(),
        (QStringList { QStringLiteral("it's; DROP TABLE t|20|n=it's; DROP TABLE t"),
            QStringLiteral("b|50|n=b") }));
}

TEST_F(ScriptDest, FailingScriptEndsTheRunAndIsLoggedWhenUnattended)
{
    origin.AppendRecord({ QStringLiteral("a"), 1 });
    origin.AppendRecord({ QStringLiteral("a"), 2 }); // breaks the unique name
    origin.AppendRecord({ QStringLiteral("c"), 3 });
    plat::ScopedScriptedUi ui;
    pm.SetImportazioneHide(true);
    const QStringList scripts { QStringLiteral("INSERT INTO t (name, qty) VALUES (:NAME, :QTY)") };
    // The failure leaves as Abort at the second record, so 'c' is never inserted, while the row of
    // the first record stays.
    EXPECT_THROW(writer().ExecuteScriptDest(&origin, scripts), plat::Abort);
    EXPECT_EQ(rows(), QStringList { QStringLiteral("a|1|") });
    // The number in brackets is the position of the failing record, here the second.
    const QStringList errors = linesWith("[E72] Record [Org.P1].(2)");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("INSERT INTO t"));
    EXPECT_TRUE(ui->questions().empty());
    // The origin must have its controls enabled again even when the loop is left by an exception.
    EXPECT_FALSE(origin.ControlsDisabled());
}

// Without SetImportazioneHide the failure goes to the user as one question, whose text names the
// missing table, and the run still ends with Abort.
TEST_F(ScriptDest, FailingScriptIsShownWhenAttended)
{
    origin.AppendRecord({ QStringLiteral("a"), 1 });
    plat::ScopedScriptedUi ui;
    const QStringList scripts { QStringLiteral("INSERT INTO nowhere VALUES (:QTY)") };
    EXPECT_THROW(writer().ExecuteScriptDest(&origin, scripts), plat::Abort);
    ASSERT_EQ(ui->questions().size(), 1u);
    EXPECT_TRUE(ui->questions()[0].text.contains("nowhere"));
}

// With no script list, the origin's own records are the statements. Unlike a failing destination
// script, a failing statement is logged under its record number and the next one still runs.
TEST_F(ScriptDest, ScriptFileStatementsGoOnAfterAFailure)
{
    plat::MemTable file;
    file.FieldDefs().Add(QStringLiteral("SCRIPT"), FieldType::ftWideString, 2000);
    file.CreateDataSet();
    file.AppendRecord({ QStringLiteral("INSERT INTO t (name) VALUES ('x')") });
    file.AppendRecord({ QStringLiteral("INSERT INTO broken syntax here") });
    file.AppendRecord({ QStringLiteral("INSERT INTO t (name) VALUES ('y')") });
    plat::ScopedScriptedUi ui;
    pm.SetImportazioneHide(true);
    // Only the statements that succeed are counted: 2 of the 3.
    EXPECT_EQ(writer().ExecuteScriptDest(&file), 2);
    EXPECT_EQ(rows(), (QStringList { QStringLiteral("x||"), QStringLiteral("y||") }));
    EXPECT_EQ(linesWith("[E72] Record [Org.P1].(2)").size(), 1);
    EXPECT_TRUE(ui->questions().empty());
}

TEST_F(ScriptDest, StopFlagEndsTheLoop)
{
    origin.AppendRecord({ QStringLiteral("a"), 1 });
    // The flag is set before the call, so the loop must look at it before the first record's
    // script runs.
    pm.StopImport = true;
    EXPECT_EQ(writer().ExecuteScriptDest(
                  &origin, { QStringLiteral("INSERT INTO t (name) VALUES (:NAME)") }),
        0);
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(ScriptDest, NoDatabaseDestinationRunsNothingAndSaysSo)
{
    origin.AppendRecord({ QStringLiteral("a"), 1 });
    // Only the driver kind changes. The SQLite connection stays open, so rows() can still show
    // that nothing was written.
    dest.SetMasterDriver(QStringLiteral("MEM"));
    EXPECT_EQ(writer().ExecuteScriptDest(
                  &origin, { QStringLiteral("INSERT INTO t (name) VALUES (:NAME)") }),
        0);
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(linesWith(QStringLiteral("Script della destinazione non eseguiti")).size(), 1)
        << lines().join('\n').toStdString();
}

} // namespace

} // namespace scriptdesttest
