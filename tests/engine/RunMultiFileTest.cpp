// A phase run over every text file of a fixed-layout origin's folder into SQLite, as the start
// button, the user's choice of files and the all-phases run start it; and the emptying of the
// destination that such a sequence starts with (rule kind 48).

#include "RunBench.h"

#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"

#include <QDir>
#include <QTimer>

using namespace runtest;

namespace runmultifiletest {

namespace {

using Kind = plat::ScriptedUi::Kind;

class MultiFile : public RunTest {
protected:
    MultiFile()
    {
        pm.SetAvvio(&start);
        pm.SetFerma(&stop);
        pm.OnEndImport = [this](QObject*) { ++ended; };
        table.exec(qs("INSERT INTO ") + table.quoted() + qs(" (ID, NOME) VALUES (9, 'Vecchio')"));
    }
    // The files of the origin's folder, each line an ID of one character and a name of seven.
    void open(const std::vector<std::pair<const char*, QByteArray>>& files)
    {
        QDir(dir.path()).mkdir(qs("in"));
        plat::MemTable layout;
        layout.FieldDefs().Add(qs("Nome"), plat::FieldType::ftString, 255);
        layout.FieldDefs().Add(qs("IDTIPO"), plat::FieldType::ftInteger);
        layout.FieldDefs().Add(qs("SIZE"), plat::FieldType::ftInteger);
        layout.FieldDefs().Add(qs("Precision"), plat::FieldType::ftInteger);
        layout.CreateDataSet();
        layout.AppendRecord({ qs("ID"), 0, 1, 0 });
        layout.AppendRecord({ qs("NOME"), 0, 7, 0 });
        layout.SaveToFile(path("clienti.trc"), plat::MemTable::StorageFormat::sfBinary);
        for (const auto& [name, bytes] : files)
            writeFile((std::string("in/") + name).c_str(), bytes);
        org.kind("TXT with track");
        org.imp.PathDatabase = path("in");
        org.imp.FileTracciato = path("clienti.trc");
        org.imp.TableName = qs(files.front().first).toUpper();
        dest.database("SQLLite Native", db, std::nullopt, table.name);
        copy("ID", "ID");
        copy("NOME", "NOME");
    }
    void openTwoFiles()
    {
        open({ { "a.txt", "1Anna   \r\n2Bruno  \r\n" }, { "b.txt", "3Carla  \r\n" } });
    }
    QStringList ids() { return table.column("ID", "ID"); }
    QStringList questions(Kind kind) const
    {
        QStringList out;
        for (const auto& q : ui->questions())
            if (q.kind == kind)
                out << q.text;
        return out;
    }

    Button start;
    Button stop;
    int ended = 0;
    QString db = path("dest.sqlite");
    ScratchTable table { qs("SQLite"), db, std::nullopt,
        qs("ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40)") };
};

TEST_F(MultiFile, UnattendedStartRunsThePhaseOnEveryFileAskingNothing)
{
    openTwoFiles();
    start.click();

    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    EXPECT_EQ(ids(), (QStringList { qs("1"), qs("2"), qs("3"), qs("9") }));
    EXPECT_TRUE(ui->questions().empty());
    EXPECT_TRUE(lines().contains(qs("Pulire la tabella destinazione? No"))) << text().toStdString();
    EXPECT_EQ(linesStarting(qs("1 Import ")), QStringList { qs("1 Import A.TXT") });
    EXPECT_EQ(linesStarting(qs("2 Import ")), QStringList { qs("2 Import B.TXT") });
    EXPECT_EQ(linesStarting(qs("P1 Elaborati:")),
        (QStringList { qs("P1 Elaborati:2 Importare n.2 Updating:0 deleting:0 discarded:0"),
            qs("P1 Elaborati:1 Importare n.1 Updating:0 deleting:0 discarded:0") }));
    EXPECT_TRUE(start.m_enabled);
    EXPECT_FALSE(stop.m_visible);
    EXPECT_EQ(ended, 1);
}

TEST_F(MultiFile, UserTicksTheFilesAndAgreesToEmptyTheDestination)
{
    openTwoFiles();
    pm.AskUser = true;
    plat::Ui::DialogResult chosen { true, { { qs("files"), QStringList { qs("B.TXT") } } } };
    ui->answerDialog(qs("TMultiImportFile"), chosen).answerConfirm(plat::Ui::Answer::Yes);
    start.click();

    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    EXPECT_EQ(ids(), QStringList { qs("3") });
    ASSERT_FALSE(ui->questions().empty());
    EXPECT_EQ(ui->questions().front().inputs.value(qs("files")).toStringList(),
        (QStringList { qs("A.TXT"), qs("B.TXT") }));
    EXPECT_EQ(questions(Kind::Confirm), QStringList { qs("Pulire la tabella destinazione?") });
    EXPECT_EQ(questions(Kind::Inform), QStringList { qs("Procedura terminata") });
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(qs("\n")).toStdString();
}

TEST_F(MultiFile, EmptyRuleEmptiesTheDestinationWithoutAsking)
{
    openTwoFiles();
    pm.AskUser = true;
    rule(kindNumber(RuleKind::EmptyDestinationMulti), "Svuota tabella destinazione", " ", qs(" "));
    ui->answerDialog(qs("TMultiImportFile"),
        { true, { { qs("files"), QStringList { qs("A.TXT"), qs("B.TXT") } } } });
    start.click();

    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    EXPECT_EQ(ids(), (QStringList { qs("1"), qs("2"), qs("3") }));
    EXPECT_TRUE(questions(Kind::Confirm).isEmpty());
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(qs("\n")).toStdString();
}

TEST_F(MultiFile, FailedFileEndsTheSequenceAndKeepsTheFilesBeforeIt)
{
    open({ { "a.txt", "1Anna   \r\n" }, { "b.txt", "2Bruno  \r\n9Doppio \r\n" },
        { "c.txt", "3Carla  \r\n" } });
    start.click();

    EXPECT_TRUE(pm.RunFailed);
    EXPECT_EQ(ids(), (QStringList { qs("1"), qs("9") }));
    EXPECT_TRUE(linesStarting(qs("3 Import ")).isEmpty()) << text().toStdString();
    EXPECT_TRUE(start.m_enabled);
}

TEST_F(MultiFile, StopDuringTheFirstFileRunsNoFurtherFile)
{
    openTwoFiles();
    QTimer::singleShot(0, &pm, [this] { pm.ClickFerma(); });
    start.click();

    // Whether the stop comes before or after the first file's first record depends on the
    // path the phase takes (the record loop looks at the window after each record, the batch
    // move at its first progress); no record of the second file is ever written.
    EXPECT_FALSE(ids().contains(qs("3"))) << text().toStdString();
    EXPECT_TRUE(ids().contains(qs("9")));
    EXPECT_TRUE(linesStarting(qs("2 Import ")).isEmpty()) << text().toStdString();
}

// The folder of the files is gone: the exception reaches the caller with the buttons and the
// host's panels given back, in a watched and in a hidden run alike.
TEST_F(MultiFile, FailureOutsideTheRunGivesTheButtonsBack)
{
    openTwoFiles();
    org.imp.PathDatabase = path("missing");
    for (const bool hidden : { false, true }) {
        ended = 0;
        start.m_enabled = false;
        pm.SetImportazioneHide(hidden);
        EXPECT_THROW(start.click(), plat::FileError);
        EXPECT_TRUE(start.m_enabled);
        EXPECT_EQ(ended, 1);
    }
    pm.SetImportazioneHide(false);
    EXPECT_EQ(ids(), QStringList { qs("9") });
}

// Without the window every file runs; the question whether to empty the destination is still
// asked of a user who can answer it.
TEST_F(MultiFile, AllPhasesRunTakesEveryFileWithoutTheWindow)
{
    openTwoFiles();
    pm.AskUser = true;
    ui->answerConfirm(plat::Ui::Answer::No);
    EXPECT_TRUE(pm.ImportAll()) << text().toStdString();
    EXPECT_EQ(ids(), (QStringList { qs("1"), qs("2"), qs("3"), qs("9") }));
    EXPECT_TRUE(questions(Kind::Dialog).isEmpty());
    EXPECT_EQ(questions(Kind::Confirm), QStringList { qs("Pulire la tabella destinazione?") });
    EXPECT_TRUE(questions(Kind::Inform).isEmpty());
}

// ---- The emptying before a sequence ----

struct EmptyCase {
    const char* name;
    bool rule;
    bool active;
    bool emptied;
};

class EmptyBeforeSequence : public MultiFile, public ::testing::WithParamInterface<EmptyCase> { };

TEST_P(EmptyBeforeSequence, OnlyAnActiveRuleEmptiesTheDestination)
{
    openTwoFiles();
    if (GetParam().rule) {
        const int n = rule(kindNumber(RuleKind::EmptyDestinationMulti),
            "Svuota tabella destinazione", " ", qs(" "));
        pm.MapRegole[n].Attiva = GetParam().active;
    }
    EXPECT_EQ(pm.CheckCancelDestMultiImport(QString()), GetParam().emptied);
    dest.imp.Save();
    EXPECT_EQ(ids().isEmpty(), GetParam().emptied);
}

INSTANTIATE_TEST_SUITE_P(Rules, EmptyBeforeSequence,
    ::testing::Values(EmptyCase { "Active", true, true, true },
        EmptyCase { "Inactive", true, false, false }, EmptyCase { "None", false, false, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MultiFile, EmptyingIsTakenBackWhenTheFirstRunFails)
{
    writeFile("clienti.csv", "ID;NOME\r\n1;Anna\r\n1;Doppio\r\n");
    org.csv(dir.path(), qs("CLIENTI.CSV"));
    dest.database("SQLLite Native", db, std::nullopt, table.name);
    copy("ID", "ID");
    copy("NOME", "NOME");
    rule(kindNumber(RuleKind::EmptyDestinationMulti), "Svuota tabella destinazione", " ", qs(" "));
    ASSERT_TRUE(pm.CheckCancelDestMultiImport(QString()));
    pm.Importa(false, false, nullptr);
    EXPECT_TRUE(pm.RunFailed);
    EXPECT_EQ(ids(), QStringList { qs("9") });
}

} // namespace

} // namespace runmultifiletest
