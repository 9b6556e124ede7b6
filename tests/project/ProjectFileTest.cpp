// The project file: a project of several phases saved and opened again field by field, the
// backup copy, refused and failed saves, damaged and foreign files, and the password.

#include "ProjectTestSupport.h"
#include "common/TestFiles.h"
#include "platform/db/Field.h"
#include "platform/rtl/Error.h"
#include "platform/ui/HeadlessUi.h"

#include <QFileInfo>

namespace projectfiletest {

using testsupport::readAll;

namespace {

// Separators inside a rule's text. The filter rule built below is "ID > 0", U3, "A", U1, "ID", U3,
// and the grid is later handed only the middle part, "A", U1, "ID".
const QString U3 = QString(QChar(0x0003));
const QString U1 = QString(QChar(0x0001));

} // namespace

// Builds one rich project with the fixture's manager; the tests then reopen its file with separate
// managers, so that what they compare has passed through the file.
class ProjectFile : public ProjectFixture {
protected:
    // Three phases: CSV folder → SQLite, SQLite → memory-table folder, memory-table folder
    // → CSV folder; with rules, variables, a saved query and an auxiliary table.
    QString buildAndSave()
    {
        // EXPECT is used in this helper because ASSERT returns without a value and does not
        // compile in a function that returns a QString. A failed step is therefore reported, but
        // the remaining steps still run.
        EXPECT_TRUE(pm.NewImport(qs("Carico clienti")));
        org.folder("CSV,TXT", csvDir, qs("CLIENTI.CSV"));
        dest.sqlite(dbFile, qs("ANAG"));
        pm.AddRegola(qs("ID"), qs("ID"), QString(), false);
        // The second rule of this phase, so its rule map must hold two entries when the phase is
        // loaded again.
        pm.AddRegolaAvanzata(kindNumber(RuleKind::InitialFilter), qs(" "), qs(" "),
            qs("ID > 0") + U3 + qs("A") + U1 + qs("ID") + U3, plat::clBlack, 0);

        EXPECT_TRUE(pm.NewImport(qs("Storico")));
        org.sqlite(dbFile, qs("STORICO"));
        dest.folder("FDMemDataSet *.bin", binDir, qs("COPIA.BIN"));
        pm.AddRegola(qs("ID"), qs("ID"), QString(), false);
        // The value is given as the text "2024" and is later expected back as the number 2024,
        // with the ask flag set.
        pm.AddRegolaQueryParam(qs("ANNO"), qs("2024"), 5, plat::clBlue, qs("1"));

        EXPECT_TRUE(pm.NewImport(qs("Export")));
        org.folder("FDMemDataSet *.bin", binDir, qs("COPIA.BIN"));
        // This phase stays current and is not stored explicitly, so Save itself has to take its
        // endpoints and rules into the row.
        dest.folder("CSV,TXT", csvDir, qs("ORDINI.CSV"));
        pm.AddRegola(qs("ID"), qs("CLIENTE"), QString(), false);

        pm.AddVarSost(qs("%ANNO%=2024;anno di lavoro"));
        pm.AddVarSost(qs("#DIR#=/srv/dati"));
        plat::MemTable cap;
        cap.FieldDefs().Add(qs("CAP"), plat::FieldType::ftString, 5);
        cap.CreateDataSet();
        cap.AppendRecord({ qs("00100") });
        // Saved as "cap" and later fetched as "CAP": the name of an auxiliary table is found in
        // either case. The leading zeros of the value show that it stays text.
        pm.SaveAuxTable(qs("cap"), cap, qs("Storico"));
        pm.tblQuery->Append();
        pm.tblQuery->FieldByName(qs("Name"))->setAsString(qs("Q1"));
        pm.tblQuery->FieldByName(qs("QUERY"))->setAsString(qs("SELECT 1"));
        pm.tblQuery->FieldByName(qs("Tipo"))->setAsInteger(2);
        pm.tblQuery->Post();

        const QString file = dir.filePath(qs("prova.tsp"));
        // Save takes no path, so the file name must be set first.
        pm.SetProjectFileName(file);
        EXPECT_TRUE(pm.Save());
        return file;
    }

    // Every phase row's fields, settings blocks and rule lines as text.
    static QStringList phaseRows(TImportManager& m)
    {
        QStringList out;
        for (m.tblSubProject->First(); !m.tblSubProject->Eof(); m.tblSubProject->Next()) {
            QStringList o, d, r;
            // LoadFromStream gives the settings in readable form, so rows can be compared even
            // where the stored bytes are sealed. The loop moves the cursor and leaves it at the
            // end of the table.
            m.LoadFromStream(o, *m.tblSubProject, qs("ORIGINE"));
            m.LoadFromStream(d, *m.tblSubProject, qs("DESTINAZIONE"));
            m.LoadFromStream(r, *m.tblSubProject, qs("REGOLE"));
            out << m.tblSubProject->FieldByName(qs("NAME"))->AsString() + qs("|")
                    + m.tblSubProject->FieldByName(qs("ORDINE"))->AsString()
                << o << d << r;
        }
        return out;
    }
};

TEST_F(ProjectFile, ThreePhasesOfMixedKindsReopenFieldByField)
{
    const QString file = buildAndSave();
    EXPECT_EQ(pm.GetStato(), spSaved);
    // Taken after the save, because saving stores the current phase and so may change its row.
    const QStringList savedRows = phaseRows(pm);

    SecondProject two;
    two.m.Open(file);
    EXPECT_EQ(two.m.GetStato(), spOpened);
    EXPECT_EQ(two.m.GetProjectFileName(), file);
    EXPECT_EQ(
        two.m.PhaseNames(), (QStringList { qs("Carico clienti"), qs("Storico"), qs("Export") }));
    EXPECT_EQ(two.c.items(), two.m.PhaseNames());
    EXPECT_EQ(phaseRows(two.m), savedRows);

    // The project record comes back whole.
    ASSERT_EQ(two.m.tblProject->RecordCount(), 1);
    // The loop runs over the fields of the saved record and finds each by name in the reopened
    // one, so a field added to the record later is compared without a change here.
    for (const plat::Field* f : pm.tblProject->Fields())
        EXPECT_EQ(two.m.tblProject->FieldByName(f->FieldName())->Value(), f->Value())
            << f->FieldName().toStdString();
    EXPECT_EQ(two.m.GetMapVarSost(), pm.GetMapVarSost());
    EXPECT_EQ(two.m.IndexRegole, pm.IndexRegole);

    // The phase current at the save is loaded: both endpoints configured, its rules shown.
    EXPECT_EQ(two.c.currentText(), qs("Export"));
    EXPECT_EQ(two.o.imp.TipoFile, qs("BIN"));
    EXPECT_EQ(two.o.imp.TableName, qs("COPIA.BIN"));
    EXPECT_EQ(two.d.imp.PathDatabase, csvDir);
    EXPECT_EQ(two.d.imp.TableName, qs("ORDINI.CSV"));
    EXPECT_EQ(two.m.RuleLines(false), pm.RuleLines(false));

    // Switching configures both endpoints from that phase.
    QStringList gridLines;
    // The handler is bound only after the project is open, so the lines it receives come from the
    // switch that follows.
    two.m.DBGridRulesSet = [&](QObject*, const QStringList& l) { gridLines = l; };
    two.m.AttivaSubProject(qs("Carico clienti"));
    EXPECT_EQ(two.o.imp.PathDatabase, csvDir);
    EXPECT_EQ(two.o.imp.TableName, qs("CLIENTI.CSV"));
    EXPECT_TRUE(two.d.imp.Connection->Connected());
    EXPECT_EQ(two.d.imp.TableName, qs("ANAG"));
    EXPECT_EQ(two.m.MapRegole.size(), 2u);
    // Of the phase's two rules only the initial filter reaches the grids, and without its
    // condition part.
    EXPECT_EQ(gridLines, (QStringList { qs("A") + U1 + qs("ID") }));

    // The destination must change from an SQLite table to a memory-table folder, so nothing of the
    // previous phase's kind may remain.
    two.m.AttivaSubProject(qs("Storico"));
    EXPECT_EQ(two.o.imp.TableName, qs("STORICO"));
    EXPECT_EQ(two.d.imp.TipoFile, qs("BIN"));
    QVariant anno;
    bool ask = false;
    EXPECT_TRUE(two.m.GetParamQuery(qs("ANNO"), anno, ask));
    EXPECT_EQ(anno, QVariant(2024));
    EXPECT_TRUE(ask);

    // Saved queries and auxiliary tables.
    ASSERT_TRUE(two.m.tblQuery->Locate(qs("Name"), qs("Q1")));
    EXPECT_EQ(two.m.tblQuery->FieldByName(qs("QUERY"))->AsString(), qs("SELECT 1"));
    plat::MemTable* cap = two.m.GetAuxName(qs("CAP"));
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(cap->FieldByName(qs("CAP"))->AsString(), qs("00100"));
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(qs("\n")).toStdString();
}

TEST_F(ProjectFile, TheFirstBackupIsKeptAndALockedProjectIsNotSaved)
{
    const QString file = buildAndSave();
    const QString bak = dir.filePath(qs("prova.bak"));
    EXPECT_FALSE(QFileInfo::exists(bak)); // nothing to back up at the first save
    // The bytes of the very first save are the reference for both backup checks.
    const QByteArray first = readAll(file);

    int saved = 0;
    // Bound after the first save, so the counter covers only the saves made in this test.
    pm.OnAfterSaveProject = [&](QObject*) { ++saved; };
    ASSERT_TRUE(pm.Save());
    // The second save moves the existing file to the .bak name before writing, so the backup
    // equals the first version.
    EXPECT_EQ(readAll(bak), first);
    pm.AddRegola(qs("NOME"), qs("NOME"), QString(), false);
    ASSERT_TRUE(pm.Save());
    EXPECT_EQ(readAll(bak), first); // the second rename finds the backup there
    EXPECT_NE(readAll(file), first);
    EXPECT_EQ(saved, 2);
    // Both hold the sealed connection rows: nobody but their owner reads them.
    for (const QString& f : { file, bak })
        EXPECT_FALSE(QFile::permissions(f)
            & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                | QFileDevice::WriteOther))
            << f.toStdString();

    // Locked: a warning, nothing written, no "saved" state, no event.
    pm.tblProject->Edit();
    pm.tblProject->FieldByName(qs("Lock"))->setAsBoolean(true);
    pm.tblProject->Post();
    pm.SetStato(spModified);
    const QByteArray before = readAll(file);
    // A real change is made first, so that a save slipping past the lock would show in the file's
    // bytes.
    pm.AddRegola(qs("ID"), qs("NOME"), QString(), false);
    EXPECT_FALSE(pm.Save());
    EXPECT_EQ(readAll(file), before);
    EXPECT_EQ(pm.GetStato(), spModified);
    EXPECT_EQ(saved, 2);
    ASSERT_FALSE(ui->questions().empty());
    EXPECT_EQ(ui->questions().back().text, qs("Project is lock\nUnable to save!"));

    // A write that fails throws and leaves the state as it was.
    pm.tblProject->Edit();
    // The lock has to go first, or Save would refuse because of it and never reach the failing
    // write.
    pm.tblProject->FieldByName(qs("Lock"))->setAsBoolean(false);
    pm.tblProject->Post();
    pm.SetProjectFileName(dir.filePath(qs("no/such/folder/x.tsp")));
    EXPECT_THROW(pm.Save(), plat::FileError);
    EXPECT_EQ(pm.GetStato(), spModified);
    EXPECT_EQ(saved, 2);
}

TEST_F(ProjectFile, DamagedOrForeignFilesChangeNothingInTheOpenProject)
{
    const QString file = buildAndSave();
    SecondProject two;
    two.m.Open(file);
    const QStringList phases = two.m.PhaseNames();
    // The names and rules before the failed attempts are the reference for what has to survive
    // them.
    const QStringList rulesBefore = two.m.RuleLines(false);

    const QByteArray bytes = readAll(file);
    const QString truncated = dir.filePath(qs("truncated.tsp"));
    {
        QFile f(truncated);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Half of a genuine project file: the beginning is right and the rest is absent.
        f.write(bytes.left(bytes.size() / 2));
    }
    const QString foreign = dir.filePath(qs("table.tsp"));
    // A well-formed memory-table file, the same storage a project uses, but without a project in
    // it. It must be refused for its content and not for its format.
    QFile::copy(binDir + qs("/COPIA.BIN"), foreign);
    const QString garbage = dir.filePath(qs("garbage.tsp"));
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a project at all");
    }
    QByteArray flipped = bytes;
    // XOR with a non-zero value is certain to change the byte, so exactly one byte differs while
    // the length stays the same.
    flipped[flipped.size() / 3] = char(flipped[flipped.size() / 3] ^ 0x5A);
    const QString damaged = dir.filePath(qs("damaged.tsp"));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(flipped);
    }

    for (const QString& bad :
        { truncated, foreign, garbage, damaged, dir.filePath(qs("none.tsp")) }) {
        // A try block is used instead of EXPECT_THROW because the message is checked too. All five
        // cases run on the same manager, so each also shows that the previous failure left the
        // project intact.
        try {
            two.m.Open(bad);
            ADD_FAILURE() << "opened " << bad.toStdString();
        } catch (const plat::FileError& e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
        EXPECT_EQ(two.m.PhaseNames(), phases) << bad.toStdString();
        EXPECT_EQ(two.m.GetProjectFileName(), file);
        EXPECT_EQ(two.m.GetStato(), spOpened);
        EXPECT_EQ(two.m.RuleLines(false), rulesBefore);
        EXPECT_EQ(two.c.currentText(), qs("Export"));
    }
}

TEST_F(ProjectFile, PasswordRoundTripWrongPasswordAndRunsByName)
{
    // The last letter is outside ASCII, so the round trip also covers the encoding of the
    // password.
    const QString secret = qs("s3greto-Ω");
    // Set before the project is built, so that the settings of its phases are sealed in the file.
    pm.SetProjectPassword(secret);
    const QString file = buildAndSave();

    // Neither the password nor the sealed settings lines are in the file in the clear.
    const QByteArray raw = readAll(file);
    EXPECT_FALSE(raw.contains(secret.toUtf8()));
    EXPECT_FALSE(raw.contains(csvDir.toUtf8()));
    EXPECT_FALSE(raw.contains(dbFile.toUtf8()));
    // The file holds a derived value under this prefix, enough to check an answer without storing
    // the password itself.
    EXPECT_TRUE(raw.contains("pbkdf2-sha256$"));

    {
        // Two wrong answers, then the right one.
        SecondProject two;
        // The second wrong answer differs from the password only in letter case, so the comparison
        // must be exact, unlike that of phase names.
        ui->answerPassword(qs("sbagliata")).answerPassword(qs("S3GRETO-Ω")).answerPassword(secret);
        two.m.Open(file);
        EXPECT_TRUE(ui->allAnswered());
        EXPECT_EQ(two.m.GetStato(), spOpened);
        EXPECT_TRUE(two.m.HasProjectPassword());
        EXPECT_EQ(two.d.imp.PathDatabase, csvDir);
        EXPECT_EQ(two.o.imp.TableName, qs("COPIA.BIN"));

        // Saved again by the second window, the project still opens with its password.
        ASSERT_TRUE(two.m.Save());
    }
    {
        // An empty answer cancels: no project, no file name.
        SecondProject three;
        // After a wrong answer the user gives up. Open then returns without throwing, and the
        // manager must look as if no project had been opened.
        ui->answerPassword(qs("no")).answerPassword(QString());
        three.m.Open(file);
        EXPECT_EQ(three.m.GetStato(), spNone);
        EXPECT_TRUE(three.m.GetProjectFileName().isEmpty());
        EXPECT_TRUE(three.m.PhaseNames().isEmpty());
        EXPECT_FALSE(three.m.HasProjectPassword());
    }
    {
        // A run by name is asked too; with no one to answer it fails clearly.
        SecondProject four;
        four.m.RunByName = true;
        four.m.AskPassword = false;
        // No answer at all is not the same as an empty one: here Open throws, so a run by name
        // cannot go on without its project.
        ui->answerPassword(std::nullopt);
        EXPECT_THROW(four.m.Open(file), plat::Error);
        EXPECT_TRUE(four.m.PhaseNames().isEmpty());
        ui->answerPassword(secret);
        // The same manager is used again, so the failed attempt must have left nothing behind that
        // prevents a later opening.
        four.m.Open(file);
        EXPECT_EQ(four.m.PhaseNames().size(), 3);
    }
    {
        // A project without a password opened afterwards remembers none.
        SecondProject five;
        ui->answerPassword(secret);
        five.m.Open(file);
        // Clearing the password changes how the next save writes the settings: the folder path is
        // then readable in the new file, where it was absent before.
        five.m.SetProjectPassword(QString());
        const QString plain = dir.filePath(qs("plain.tsp"));
        five.m.SetProjectFileName(plain);
        ASSERT_TRUE(five.m.Save());
        EXPECT_TRUE(readAll(plain).contains(csvDir.toUtf8()));
        SecondProject six;
        six.m.Open(plain); // no password question
        EXPECT_FALSE(six.m.HasProjectPassword());
        EXPECT_EQ(six.d.imp.PathDatabase, csvDir);
    }
    EXPECT_TRUE(ui->allAnswered());
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(qs("\n")).toStdString();
}

TEST_F(ProjectFile, SettingsBlocksSealOnlyTheFirstFourNonEmptyLines)
{
    // Set before the block is stored, so that the sealing takes place.
    pm.SetProjectPassword(qs("pw"));
    ASSERT_TRUE(pm.NewImport(qs("Uno")));
    // The lines cover each case: "/a" and "CSV,TXT" are sealed, the empty line and the "0" among
    // the first four stay as they are, and the fifth and sixth lie beyond the sealed range.
    const QStringList block
        = { qs("/a"), QString(), qs("0"), qs("CSV,TXT"), qs("quinta"), qs("sesta") };
    pm.SaveToStream(block, *pm.tblSubProject, qs("ORIGINE"));
    // The bytes are read straight from the field, since LoadFromStream would unseal them and hide
    // the difference.
    const QStringList stored
        = QString::fromUtf8(pm.tblSubProject->FieldByName(qs("ORIGINE"))->AsBytes())
              .split(qs("\r\n"));
    EXPECT_NE(stored[0], qs("/a"));
    EXPECT_EQ(stored[1], QString());
    EXPECT_EQ(stored[2], qs("0"));
    EXPECT_NE(stored[3], qs("CSV,TXT"));
    EXPECT_EQ(stored[4], qs("quinta"));
    EXPECT_EQ(stored[5], qs("sesta"));
    QStringList back;
    pm.LoadFromStream(back, *pm.tblSubProject, qs("ORIGINE"));
    // Reading must leave the unsealed lines alone and restore the others, so that the whole block
    // comes back, empty line included.
    EXPECT_EQ(back, block);
    // Other blobs are stored as they are.
    pm.SaveToStream(block, *pm.tblSubProject, qs("REGOLE"));
    EXPECT_TRUE(QString::fromUtf8(pm.tblSubProject->FieldByName(qs("REGOLE"))->AsBytes())
                    .startsWith(qs("/a\r\n")));
}

TEST_F(ProjectFile, AVersionZeroFileIsSavedAgainUnderTheRowHooks)
{
    const QString file = buildAndSave(); // written by a manager of Version 0
    // Declared before the manager whose hook refers to it, so it outlives that manager.
    int hookCalls = 0;
    const auto bindHooks = [&](TImportManager& m) {
        m.Version = 1;
        m.OnCriptaRiga = [&](QObject*, const QString& in, QString& out) {
            // Only the encoding hook counts. A count above zero after Open therefore means that
            // rows were written again and not merely read.
            ++hookCalls;
            out = RowCipher::encode(in);
        };
        m.OnDeCriptaRiga
            = [](QObject*, const QString& in, QString& out) { out = RowCipher::decode(in); };
    };
    SecondProject two;
    bindHooks(two.m);
    two.m.Open(file);
    EXPECT_GT(hookCalls, 0);
    EXPECT_EQ(two.m.tblProject->FieldByName(qs("Version"))->AsInteger(), 1);
    plat::MemTable stored;
    // The file is loaded as a plain memory table, past the manager, to show that the new version
    // is on disk and not only in the open project.
    stored.LoadFromFile(file);
    EXPECT_EQ(stored.FieldByName(qs("Version"))->AsInteger(), 1);
    EXPECT_EQ(two.c.currentText(), qs("Carico clienti")); // the first phase, made current last

    // A file of a later version is not saved again.
    const QByteArray before = readAll(file);
    SecondProject three;
    // The file is now at version 1 and this manager at 2, so a lower number alone does not cause
    // the second save; it takes a file of version 0.
    three.m.Version = 2;
    three.m.Open(file);
    EXPECT_EQ(readAll(file), before);
}

TEST_F(ProjectFile, OpeningWithOtherDatabasesRewritesEveryPhase)
{
    const QString file = buildAndSave();
    const QString other = dir.filePath(qs("altro"));
    QDir().mkpath(other);
    // Only the CSV files are put in the new folder; the memory-table file is left out on purpose.
    QFile::copy(csvDir + qs("/CLIENTI.CSV"), other + qs("/CLIENTI.CSV"));
    QFile::copy(csvDir + qs("/ORDINI.CSV"), other + qs("/ORDINI.CSV"));
    SecondProject two;
    // The loaded phase reads memory tables, which the new folder does not hold: the
    // endpoint asks for another table, and the user cancels.
    ui->answerDialog(qs("TReselecTable"), plat::Ui::DialogResult {});
    // The new folder is passed for both sides, and CLIENTI.CSV replaces the origin table of each
    // phase, whatever its kind was before.
    two.m.Open(file, QString(), true, other, other, qs("CLIENTI.CSV"), qs("0"), true, false);
    EXPECT_TRUE(ui->allAnswered());
    EXPECT_EQ(two.m.PhaseNames().size(), 3);
    for (two.m.tblSubProject->First(); !two.m.tblSubProject->Eof(); two.m.tblSubProject->Next()) {
        QStringList o;
        two.m.LoadFromStream(o, *two.m.tblSubProject, qs("ORIGINE"));
        // Each of the three rows is checked, although only the current phase is loaded into the
        // endpoints.
        EXPECT_TRUE(o.value(0).startsWith(other)) << o.value(0).toStdString();
        EXPECT_TRUE(o.value(5).startsWith(qs("CLIENTI.CSV")));
    }
    // The file itself is untouched until the project is saved.
    SecondProject three;
    three.m.Open(file);
    // The current phase still reads from the memory-table folder when the file is opened afresh,
    // so the replacement lived only in the other manager.
    EXPECT_EQ(three.o.imp.PathDatabase, binDir);
}

TEST_F(ProjectFile, AHeadlessRunOfAProtectedProjectFailsClearly)
{
    pm.SetProjectPassword(qs("chiave"));
    const QString file = buildAndSave();
    SecondProject service;
    service.m.SetImportazioneHide(true);
    // install hands back the interface it replaces. It is kept here and put back after the
    // attempt, so that the swap does not outlast the test.
    auto previous = plat::Ui::install(std::make_unique<plat::HeadlessUi>());
    try {
        service.m.Open(file);
        ADD_FAILURE() << "a protected project opened without its password";
    } catch (const plat::Error& e) {
        // With nobody to ask, the message is all an unattended run leaves, so it must name the
        // project file concerned.
        EXPECT_TRUE(e.message().contains(file));
    }
    plat::Ui::install(std::move(previous));
    EXPECT_TRUE(service.m.PhaseNames().isEmpty());
    EXPECT_EQ(service.m.GetStato(), spNone);
}

TEST_F(ProjectFile, OpeningTheBackupNamesTheProjectFile)
{
    const QString file = buildAndSave();
    // The first save has nothing to back up; this second one creates the .bak file opened below.
    ASSERT_TRUE(pm.Save());
    SecondProject two;
    two.m.Open(dir.filePath(qs("prova.bak")));
    // The name goes back from prova.bak to prova.tsp, so a later save writes the project file and
    // does not overwrite the backup.
    EXPECT_EQ(two.m.GetProjectFileName(), file);
    EXPECT_EQ(two.m.ApplicationTitle, qs("Calpurna - prova.tsp"));
}

} // namespace projectfiletest
