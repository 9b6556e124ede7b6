// Files chosen at run time: the "FILE" run parameter in the location line, and the result
// written as delimited text by the save-result rule (kind 62), on real files.
#include "EngineFixture.h"

#include "common/TestFiles.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/core/ValueListSink.h"
#include "platform/ui/ScriptedUi.h"

#include <QFile>
#include <QTemporaryDir>

namespace runfilestest {

using testsupport::fileBytes;
using testsupport::writeFile;

namespace {

using enginetest::table;
using plat::FieldType;

// Separates the parts of a stored origin line, whose first part is the path; it also follows the
// last part.
const QChar kSep(0x0004);

// Keeps the run parameters in memory. A test assigns rows directly, each as NAME=value, and the
// manager reaches them through its ValueListEditor pointer.
class RunParams : public ValueListSink {
public:
    QStringList rows;
    QStringList lines() const override { return rows; }
    void setLines(const QStringList& l) override { rows = l; }
};

// Wires two importers to the manager, with a one-row memory table as the destination's data, so
// the tests can call the save and path steps directly without running an import.
class RunFiles : public enginetest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A fatal failure here leaves SetUp early and the test body is not run, but TearDown still
        // is, so TearDown must cope with a half-built fixture.
        ASSERT_TRUE(dir.isValid());
        pm.ValueListEditor = &params;
        result
            = table({ { "NAME", FieldType::ftWideString, 20 }, { "QTY", FieldType::ftInteger } });
        result->FieldByName("NAME")->setAsString(QStringLiteral("Bolt"));
        result->FieldByName("QTY")->setAsInteger(4);
        result->Post();
        dest.DataSet = result.get();
        dest.SetMasterDriver(QStringLiteral("MEM"));
        dest.CSVSeparator = QStringLiteral(";");
        pm.SetImporter(&org, &dest, nullptr);
        originFile = dir.filePath(QStringLiteral("stock.txt"));
        writeFile(originFile, "NAME;QTY\r\nBolt;4\r\n");
        org.PathDatabase = originFile;
    }
    // The manager outlives this class's members, so its pointers to them are cleared before they
    // are destroyed. The destination lets go of its data set too, because the table is declared
    // after it and is therefore destroyed first.
    void TearDown() override
    {
        pm.SetImporter(nullptr, nullptr, nullptr);
        dest.DataSet = nullptr;
        pm.ValueListEditor = nullptr;
        EngineTest::TearDown();
    }
    // Puts the rule in slot 1, replacing whatever was there. The tests pass "0" together with a
    // SAVEAS path, and "1" for a file beside the origin.
    void saveRule(const QString& destination)
    {
        pm.MapRegole[1] = tRegola(kindNumber(RuleKind::SaveAsText), QStringLiteral(" "),
            destination, QString(), plat::clBlack, QStringLiteral("Tahoma"), true);
    }

    QTemporaryDir dir;
    RunParams params;
    TImporter org;
    TImporter dest;
    // Owns the table; the destination importer is only handed the raw pointer.
    std::unique_ptr<plat::MemTable> result;
    QString originFile;
};

TEST_F(RunFiles, SaveAsReplacesAnExistingFileWithTheResult)
{
    const QString target = dir.filePath(QStringLiteral("out.csv"));
    writeFile(target, "old content that must go\r\n");
    params.rows = { QStringLiteral("SAVEAS=") + target };
    saveRule(QStringLiteral("0"));
    pm.CheckSaveFileAfterImport();
    const QByteArray written = fileBytes(target);
    EXPECT_FALSE(written.contains("old content"));
    EXPECT_TRUE(written.contains("Bolt"));
    EXPECT_TRUE(written.contains("NAME"));
}

TEST_F(RunFiles, SaveAsNeverOverwritesTheOriginFile)
{
    // The extra "/./" spells the origin's own path differently, so comparing the two strings as
    // they stand would not notice that they name the same file.
    params.rows = { QStringLiteral("SAVEAS=") + dir.path() + QStringLiteral("/./stock.txt") };
    saveRule(QStringLiteral("1"));
    pm.CheckSaveFileAfterImport();
    EXPECT_EQ(fileBytes(originFile), QByteArray("NAME;QTY\r\nBolt;4\r\n"));
    ASSERT_FALSE(lines().isEmpty());
    EXPECT_TRUE(lines().last().startsWith("[E62]"));
    EXPECT_TRUE(lines().last().contains("stock.txt"));
}

// For an origin already ending in .csv, the name beside it is the origin itself. Its row (Nut;9)
// differs from the result's (Bolt;4), so an overwrite would show in the bytes.
TEST_F(RunFiles, CsvOriginBesideItselfIsKept)
{
    const QString csvOrigin = dir.filePath(QStringLiteral("stock.csv"));
    writeFile(csvOrigin, "NAME;QTY\r\nNut;9\r\n");
    org.PathDatabase = csvOrigin;
    saveRule(QStringLiteral("1"));
    pm.CheckSaveFileAfterImport();
    EXPECT_EQ(fileBytes(csvOrigin), QByteArray("NAME;QTY\r\nNut;9\r\n"));
}

// With no SAVEAS parameter the name comes from the origin: stock.txt gives stock.csv in the same
// folder.
TEST_F(RunFiles, BesideTheOriginWithTheCsvExtension)
{
    saveRule(QStringLiteral("1"));
    pm.CheckSaveFileAfterImport();
    EXPECT_TRUE(fileBytes(dir.filePath(QStringLiteral("stock.csv"))).contains("Bolt"));
}

// No rule is set here, so the parameter alone must not create a file.
TEST_F(RunFiles, WithoutTheRuleSaveAsIsIgnored)
{
    const QString target = dir.filePath(QStringLiteral("out.csv"));
    params.rows = { QStringLiteral("SAVEAS=") + target };
    pm.CheckSaveFileAfterImport();
    EXPECT_FALSE(QFile::exists(target));
}

// Only the text before the first separator changes; the credentials, the trailing separator and
// the following line stay as they were.
TEST_F(RunFiles, FileParameterReplacesOnlyThePath)
{
    params.rows = { QStringLiteral("FILE=/data/new.db") };
    const QString stored
        = QStringLiteral("/data/old.db") + kSep + "sysdba" + kSep + "sealed" + kSep + "7" + kSep;
    QStringList block { stored, QStringLiteral("next line") };
    pm.CheckRegolaCheckPathDBOrg(block);
    EXPECT_EQ(block[0],
        QStringLiteral("/data/new.db") + kSep + "sysdba" + kSep + "sealed" + kSep + "7" + kSep);
    EXPECT_EQ(block[1], QStringLiteral("next line"));

    // A line without separators is all path, so it is replaced whole.
    QStringList plain { QStringLiteral("/data/old.txt") };
    pm.GetNewFILEDB(plain);
    EXPECT_EQ(plain[0], QStringLiteral("/data/new.db"));
}

TEST_F(RunFiles, AskRuleWithoutFileParameterAsksForTheFile)
{
    plat::ScopedScriptedUi ui;
    plat::Ui::DialogResult answer;
    answer.accepted = true;
    answer.outputs.insert(QStringLiteral("block"), QStringList { QStringLiteral("/chosen.db") });
    // The answer has to be registered before the call that opens the dialog. With no run
    // parameters set, the rule falls back to asking, and the dialog's "block" output becomes the
    // new block.
    ui->answerDialog(QStringLiteral("TSelectNewDBFile"), answer);
    pm.MapRegole[1] = tRegola(kindNumber(RuleKind::AskOriginDatabase), QStringLiteral(" "),
        QStringLiteral(" "), QString(), plat::clBlack, QStringLiteral("Tahoma"), true);
    QStringList block { QStringLiteral("/data/old.db") };
    pm.CheckRegolaCheckPathDBOrg(block);
    EXPECT_EQ(block, QStringList { QStringLiteral("/chosen.db") });
    EXPECT_TRUE(ui->failures().isEmpty());
}

TEST_F(RunFiles, ValidDatabaseResolvesVariables)
{
    // The variable must be expanded before the file is looked for: the same prefix gives true for
    // the existing stock.txt and false for none.txt.
    pm.AddVarSost(QStringLiteral("#DIR#=") + dir.path());
    EXPECT_TRUE(pm.CheckValidDatabase(QStringLiteral("#DIR#/stock.txt")));
    EXPECT_FALSE(pm.CheckValidDatabase(QStringLiteral("#DIR#/none.txt")));
}

} // namespace

} // namespace runfilestest
