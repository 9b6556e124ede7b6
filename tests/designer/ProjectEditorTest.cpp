// The project editor's core on a project of three phases (CSV into SQLite, SQLite into
// PostgreSQL, PostgreSQL into a remote table): the grids each phase shows, edits saved and
// read back by the engine's import host, every-phase commands, the connection test and the
// switch to the remote-table kind.

#include "common/EditorProject.h"
#include "common/TestSupport.h"
#include "designer/core/TEditorPrgCore.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/TextMarks.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/RowCipher.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace projecteditortest {

using testsupport::q;
using Core = TEditorPrgCore;

// Tests here change a project through the editor core and judge the result mostly from the file,
// not from the editor's own state. An edit takes one path: selectPhase picks the phase, a copy of
// its grids is altered with phasegrids::set, setGrids hands it back, and savePhase or an
// every-phase command writes it. storedBlocks then rereads the file through a bare TImportManager,
// while ImportHost or a second Core opens it anew. RowCipher's key is set through static calls and
// so is shared by editor, reader and host; Fixture empties it before opening and again when it
// goes.
struct Fixture {
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    testsupport::EditorProject project;
    Core editor;
    Fixture()
    {
        // The key is emptied before the open, so that one set by an earlier test in the same
        // process cannot take part in reading this project.
        RowCipher::setKey({});
        // A project that does not open throws from the constructor, so the test stops at set-up
        // with the editor's own message instead of failing later on empty grids.
        if (!editor.open(project.project))
            throw plat::Error(editor.lastError());
    }
    ~Fixture() { RowCipher::setKey({}); }
    // Reads the phase selected at the moment of the call, so a caller that wants a given phase
    // runs selectPhase first.
    QString general(int side, const char* key) const
    {
        return phasegrids::value(editor.grids(side).general, q(key));
    }
};

// The opened blocks of every phase's side, as the project model reads them (no endpoint is
// bound, so nothing connects): the sealed parameter lines and the remote server's sealed API
// key opened, so that blocks written at different times compare.
QList<QStringList> storedBlocks(const QString& project, int side)
{
    plat::ScopedScriptedUi ui;
    TImportManager reader;
    reader.Version = 1;
    // The model gets the cipher as two callbacks. They use whatever key is set when a line is
    // read, so the read depends on the same key as the editor under test.
    reader.OnDeCriptaRiga
        = [](QObject*, const QString& line, QString& o) { o = RowCipher::decode(line); };
    reader.OnCriptaRiga
        = [](QObject*, const QString& line, QString& o) { o = RowCipher::encode(line); };
    reader.CreateProjectTables();
    reader.Open(project);
    QList<QStringList> out;
    plat::MemTable& phases = *reader.tblSubProject;
    for (phases.First(); !phases.Eof(); phases.Next()) {
        QStringList block;
        // Side 0 is read as the origin and any other value as the destination, so Core::Origin has
        // to be 0 for the callers to get the side they ask for.
        reader.LoadFromStream(block, phases, side == 0 ? q("ORIGINE") : q("DESTINAZIONE"));
        for (qsizetype i = 6; i < block.size(); ++i)
            block[i] = reader.DeCriptaRiga(block[i]);
        if (block.size() > 2 && block.at(2).startsWith(q("QVREST"))) {
            QStringList fields = block[0].split(plat::marks::TokenEnd);
            if (fields.size() > 2)
                fields[2] = reader.DeCriptaRiga(fields[2]);
            block[0] = fields.join(plat::marks::TokenEnd);
        }
        // The parameter lines as a set: the editor writes them sorted.
        QStringList params = block.mid(6);
        params.sort();
        out << block.mid(0, 6) + params;
    }
    return out;
}

// A block list as one readable text.
std::string text(const QList<QStringList>& blocks)
{
    // One line for each phase, so that a failed comparison prints which phase differs.
    QStringList out;
    for (const QStringList& b : blocks)
        out << b.join(q(" | "));
    return out.join(q("\n")).toStdString();
}

TEST(ProjectEditor, GridsOfEveryPhaseAreTheSettingsOfItsSides)
{
    Fixture f;
    EXPECT_EQ(f.editor.phaseNames(), (QStringList { q("Prima"), q("Seconda"), q("Terza") }));
    struct Expected {
        int phase;
        int side;
        const char* key;
        QString value;
    };
    const QString folder = f.project.dir.path();
    // The rows go through a text folder, a SQLite file, a PostgreSQL database and a remote server.
    // A setting without a value is expected as an empty string, like Catalog in phase 0, and the
    // remote key is expected opened, not in its sealed form.
    const QList<Expected> rows = {
        { 0, Core::Origin, "TextDriver", q("CSV,TXT") },
        { 0, Core::Origin, "sTableName", q("A.CSV") },
        { 0, Core::Origin, "CSVSeparator", q(";") },
        { 0, Core::Origin, "CSVTextDelimitaror", q("\"") },
        { 0, Core::Origin, "WithFieldNames", q("1") },
        { 0, Core::Origin, "DatabaseName", folder },
        { 0, Core::Origin, "Catalog", QString() },
        { 0, Core::Destination, "TextDriver", q("SQLLite Native") },
        { 0, Core::Destination, "MasterDriver", q("CON") },
        { 0, Core::Destination, "sTableName", q("T1") },
        { 0, Core::Destination, "DatabaseName", f.project.db },
        { 1, Core::Destination, "TextDriver", q("PostgreSQL Native") },
        { 1, Core::Destination, "sTableName", q("editor_t2") },
        { 1, Core::Destination, "DatabaseName", f.project.pgDatabase },
        { 2, Core::Destination, "MasterDriver", q("QVREST") },
        { 2, Core::Destination, "URL", q("http://127.0.0.1") },
        { 2, Core::Destination, "Port", q("8080") },
        { 2, Core::Destination, "ApyKey", q(testsupport::EditorProject::kApiKey) },
        { 2, Core::Destination, "sTableName", q("T3") },
    };
    // The phase is selected anew for each row, since grids() answers for one phase at a time.
    for (const Expected& e : rows) {
        f.editor.selectPhase(e.phase);
        EXPECT_EQ(f.general(e.side, e.key), e.value)
            << "phase " << e.phase << " side " << e.side << " " << e.key;
    }
    // The order of the general list: the driver first, catalog and schema last; a remote
    // side has its server right after the driver and no database row.
    f.editor.selectPhase(2);
    const phasegrids::Rows& remote = f.editor.grids(Core::Destination).general;
    // An assertion and not an expectation: the checks below use at(1), at(5) and size() - 2, which
    // would be out of range on a short list.
    ASSERT_GE(remote.size(), 8);
    EXPECT_EQ(remote.first().key, q("DriverName"));
    EXPECT_EQ(remote.at(1).key, q("UseLocalSQL"));
    EXPECT_EQ(remote.at(5).key, q("ApyKey"));
    EXPECT_EQ(remote.at(remote.size() - 2).key, q("Catalog"));
    EXPECT_EQ(remote.last().key, q("Schema"));
    EXPECT_FALSE(phasegrids::has(remote, q("DatabaseName")));
    EXPECT_TRUE(f.editor.grids(Core::Destination).database.isEmpty());
    // The database list: the connection's lines, sorted, the password opened for editing.
    f.editor.selectPhase(1);
    const phasegrids::Rows& db = f.editor.grids(Core::Destination).database;
    EXPECT_EQ(phasegrids::value(db, q("Password")), f.project.pgPassword);
    EXPECT_EQ(phasegrids::value(db, q("User_Name")), f.project.pgUser);
    QStringList lines = phasegrids::toLines(db);
    QStringList sorted = lines;
    // QStringList::sort is case-sensitive by default, so the expected order puts a key in capitals
    // before one in small letters.
    sorted.sort();
    EXPECT_EQ(lines, sorted);
    // Secrets are masked by name.
    for (const char* key : { "Password", "ApyKey", "RTK", "Id", "secret", "token" })
        EXPECT_TRUE(phasegrids::isSecretKey(q(key))) << key;
    // The user name stands in the same list as the password and yet must stay readable.
    EXPECT_FALSE(phasegrids::isSecretKey(q("User_Name")));
}

// Takes the blocks before and after one edit and compares them line by line, so that a change to
// the origin or to another phase shows. storedBlocks opens the sealed lines and sorts the
// parameters, so lines sealed anew or reordered by the save do not count as differences.
TEST(ProjectEditor, AnEditedPhaseIsSavedAndTheEngineReadsTheProjectUnchangedButForTheEdit)
{
    Fixture f;
    const QList<QStringList> orgBefore = storedBlocks(f.project.project, Core::Origin);
    const QList<QStringList> destBefore = storedBlocks(f.project.project, Core::Destination);

    f.editor.selectPhase(0);
    phasegrids::SideGrids g = f.editor.grids(Core::Destination);
    phasegrids::set(g.general, q("sTableName"), q("T9"));
    // An empty schema is set together with the table name; the block must still keep its number of
    // lines, which the size comparison below checks.
    phasegrids::set(g.general, q("Schema"), QString());
    f.editor.setGrids(Core::Destination, g);
    EXPECT_TRUE(f.editor.modified());
    f.editor.savePhase();
    EXPECT_FALSE(f.editor.modified());
    EXPECT_TRUE(QFileInfo(f.project.project + q(".bak")).exists() == false);
    // Masking with the two read bits gives an empty set only when neither the group nor other
    // users may read the saved file.
    EXPECT_EQ(QFileInfo(f.project.project).permissions() & (QFile::ReadGroup | QFile::ReadOther),
        QFile::Permissions());

    const QList<QStringList> orgAfter = storedBlocks(f.project.project, Core::Origin);
    const QList<QStringList> destAfter = storedBlocks(f.project.project, Core::Destination);
    EXPECT_EQ(text(orgAfter), text(orgBefore));
    ASSERT_EQ(destAfter.size(), 3);
    EXPECT_EQ(
        text({ destAfter.at(1), destAfter.at(2) }), text({ destBefore.at(1), destBefore.at(2) }));
    // Only the table field of line 5 changed in the edited block.
    ASSERT_EQ(destAfter.at(0).size(), destBefore.at(0).size());
    for (qsizetype i = 0; i < destAfter.at(0).size(); ++i) {
        if (i == 5)
            EXPECT_TRUE(destAfter.at(0).at(5).startsWith(q("T9")));
        else
            EXPECT_EQ(destAfter.at(0).at(i).toStdString(), destBefore.at(0).at(i).toStdString())
                << "line " << i;
    }

    // The engine opens it and sets the destination up from it.
    ImportHost host;
    // Open alone prepares the first phase, which is the edited one; that is why the destination
    // can be checked without selecting a phase.
    host.manager().Open(f.project.project);
    EXPECT_EQ(host.manager().PhaseNames(), f.editor.phaseNames());
    EXPECT_EQ(host.destination().TableName, q("T9"));
    EXPECT_EQ(host.destination().PathDatabase, f.project.db);
}

TEST(ProjectEditor, NoSecretStandsInClearInTheFileTheEditorWrites)
{
    Fixture f;
    f.editor.selectPhase(1);
    phasegrids::SideGrids g = f.editor.grids(Core::Destination);
    phasegrids::set(g.database, q("Password"), q("new-secret-typed-in"));
    f.editor.setGrids(Core::Destination, g);
    f.editor.savePhase();
    const QByteArray bytes = f.project.bytes();
    // The password was typed into phase 1, while the API key belongs to phase 2, which nobody
    // touched: writing the file for one phase must keep the secrets of the others sealed too.
    for (const QString& secret :
        { q("new-secret-typed-in"), q(testsupport::EditorProject::kApiKey) }) {
        EXPECT_FALSE(bytes.contains(secret.toUtf8())) << secret.toStdString();
        // The same search in UTF-16, which the UTF-8 search would miss. utf16() counts in units of
        // two bytes, so the 19 characters of the typed password make a pattern of 38 bytes.
        EXPECT_FALSE(bytes.contains(
            QByteArray(reinterpret_cast<const char*>(secret.utf16()), secret.size() * 2)))
            << secret.toStdString();
    }
    // ... and reopened it is the password typed.
    Core again;
    // A second core reads from the file alone, which shows that the sealed password can be opened
    // again and was not just dropped.
    ASSERT_TRUE(again.open(f.project.project));
    again.selectPhase(1);
    EXPECT_EQ(phasegrids::value(again.grids(Core::Destination).database, q("Password")),
        q("new-secret-typed-in"));
}

TEST(ProjectEditor, DatabaseConfigurationGoesIntoEveryPhaseKeepingEachPath)
{
    Fixture f;
    f.editor.selectPhase(1);
    phasegrids::SideGrids g = f.editor.grids(Core::Destination);
    phasegrids::set(g.database, q("User_Name"), q("everyone"));
    f.editor.setGrids(Core::Destination, g);
    // Taken before the command runs, because the command leaves the editor on phase 0 and grids()
    // would then answer for that phase.
    const QStringList copied = phasegrids::toLines(f.editor.grids(Core::Destination).database);
    // The count covers the remote phase as well, although that one takes no connection lines.
    EXPECT_EQ(f.editor.saveDbConfigAllPhases(), 3);
    EXPECT_EQ(f.editor.currentPhase(), 0);
    const QList<QStringList> dest = storedBlocks(f.project.project, Core::Destination);
    ASSERT_EQ(dest.size(), 3);
    // Both database phases must now hold the same lines, the SQLite phase included, with the user
    // name that was set in phase 1 but not saved on its own.
    for (int phase : { 0, 1 }) {
        QStringList params = dest.at(phase).mid(6);
        params.sort();
        EXPECT_EQ(params, copied) << "phase " << phase;
    }
    // Each phase keeps its own path; the remote phase keeps its server and has no lines.
    EXPECT_TRUE(dest.at(0).at(0).startsWith(f.project.db));
    EXPECT_TRUE(dest.at(1).at(0).startsWith(f.project.pgDatabase));
    // Six lines are the fixed settings alone, so no connection parameter has slipped into the
    // remote side.
    EXPECT_EQ(dest.at(2).size(), 6);
    f.editor.selectPhase(2);
    EXPECT_EQ(f.general(Core::Destination, "URL"), q("http://127.0.0.1"));
}

TEST(ProjectEditor, NewDatabaseNameGoesIntoEveryPhaseAndAnEmptyOneIsRefused)
{
    Fixture f;
    const QByteArray before = f.project.bytes();
    // The result is the text of the refusal, so an empty string means the command was carried out.
    // A name made of blanks counts as empty, and a refusal must leave every byte of the file
    // alone.
    EXPECT_FALSE(f.editor.setDatabaseAllPhases(Core::Origin, q("  ")).isEmpty());
    EXPECT_EQ(f.project.bytes(), before);

    const QString other = f.project.dir.filePath(q("other.sqlite"));
    EXPECT_TRUE(f.editor.setDatabaseAllPhases(Core::Origin, other).isEmpty());
    const QList<QStringList> org = storedBlocks(f.project.project, Core::Origin);
    ASSERT_EQ(org.size(), 3);
    for (int phase = 0; phase < 3; ++phase)
        EXPECT_TRUE(org.at(phase).at(0).startsWith(other)) << phase;
    // The parameter line "Database" of the database phases follows.
    EXPECT_TRUE(org.at(1).contains(q("Database=") + other));
    // contains on a string list compares whole elements, so the line has to end right after the
    // new path.
    EXPECT_TRUE(org.at(2).contains(q("Database=") + other));
    // The destinations are as they were.
    EXPECT_EQ(storedBlocks(f.project.project, Core::Destination).at(0).at(0).left(5),
        f.project.db.left(5));
}

TEST(ProjectEditor, RenamedPhaseIsWrittenBySaveProjectOnly)
{
    Fixture f;
    const QByteArray before = f.project.bytes();
    // A blank name is refused; since the next rename marks the project modified but leaves the
    // file alone, the new name lives only in memory until saveProject.
    EXPECT_FALSE(f.editor.renamePhase(1, q(" ")));
    EXPECT_TRUE(f.editor.renamePhase(1, q("Rinominata")));
    EXPECT_TRUE(f.editor.modified());
    EXPECT_EQ(f.project.bytes(), before);
    f.editor.saveProject();
    EXPECT_FALSE(f.editor.modified());
    ImportHost host;
    host.manager().Open(f.project.project);
    EXPECT_EQ(
        host.manager().PhaseNames(), (QStringList { q("Prima"), q("Rinominata"), q("Terza") }));

    const QString copy = f.project.dir.filePath(q("copia.tsp"));
    f.editor.saveProjectAs(copy);
    // Saving under another name moves the editor to the copy, so later saves go there.
    EXPECT_EQ(f.editor.fileName(), copy);
    EXPECT_TRUE(QFileInfo::exists(copy));
}

TEST(ProjectEditor, AFileThatIsNoProjectLeavesNothingToSave)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    const QString bad = dir.filePath(q("rotto.tsp"));
    {
        // The inner scope closes the file, so that its bytes are on disk before the editor opens
        // it.
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a project at all");
    }
    Core editor;
    EXPECT_FALSE(editor.open(bad));
    EXPECT_FALSE(editor.isOpen());
    EXPECT_TRUE(editor.phaseNames().isEmpty());
    EXPECT_FALSE(editor.lastError().isEmpty());
    EXPECT_TRUE(editor.log().FullList().join(q("\n")).contains(q("[E1078] Error:")));
    // With no project open both saves must do nothing; the file read back below would show a write
    // to the rejected name.
    editor.saveProject();
    editor.savePhase();
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("not a project at all"));
}

TEST(ProjectEditor, ConnectionTestShowsTheServersErrorWithoutThePassword)
{
    Fixture f;
    SKIP_OR_FAIL_WITHOUT(f.project.pg, "PG");
    f.editor.selectPhase(0);
    EXPECT_FALSE(f.editor.hasDatabaseConnection(Core::Origin)) << "a CSV folder";
    // ran is false when a side has no connection to try, which is different from a connection that
    // was tried and failed: there ran is true and ok false.
    EXPECT_FALSE(f.editor.testConnection(Core::Origin).ran);

    f.editor.selectPhase(1);
    ASSERT_TRUE(f.editor.hasDatabaseConnection(Core::Destination));
    const Core::TestResult good = f.editor.testConnection(Core::Destination);
    EXPECT_TRUE(good.ran);
    EXPECT_TRUE(good.ok) << good.message.toStdString();
    EXPECT_EQ(good.message, q("Connect"));

    phasegrids::SideGrids g = f.editor.grids(Core::Destination);
    phasegrids::set(g.database, q("Password"), q("wrong-password-91"));
    f.editor.setGrids(Core::Destination, g);
    // The grids were set but not saved, so the test works with the password typed in the grids,
    // while the file keeps the right one, as the last check shows.
    const Core::TestResult bad = f.editor.testConnection(Core::Destination);
    EXPECT_TRUE(bad.ran);
    EXPECT_FALSE(bad.ok);
    EXPECT_FALSE(bad.message.isEmpty());
    EXPECT_FALSE(bad.message.contains(q("wrong-password-91"))) << bad.message.toStdString();
    // The test changes nothing stored.
    const QList<QStringList> dest = storedBlocks(f.project.project, Core::Destination);
    EXPECT_TRUE(dest.at(1).contains(q("Password=") + f.project.pgPassword));
}

TEST(ProjectEditor, SwitchToRestChangesOneSideOfEveryPhase)
{
    Fixture f;
    Core::RestPanel panel;
    panel.url = q("https://rest.example");
    panel.port = q("9443");
    panel.catalog = q("CAT");
    // The panel has an address and a port but no key yet, and that alone is enough for a refusal.
    EXPECT_EQ(Core::restRefusal(panel, true), q("Inserire ApyKey"));
    const QByteArray before = f.project.bytes();
    // A refused panel changes no phase, hence the count 0 and the unchanged bytes; once the key is
    // filled in, the same call changes all three.
    EXPECT_EQ(f.editor.switchToRest(Core::Origin, panel), 0);
    EXPECT_EQ(f.project.bytes(), before);
    panel.apiKey = q("the-new-key");
    EXPECT_TRUE(f.editor.switchQuestion(Core::Origin).contains(q("3")));

    const QList<QStringList> destBefore = storedBlocks(f.project.project, Core::Destination);
    EXPECT_EQ(f.editor.switchToRest(Core::Origin, panel), 3);
    EXPECT_EQ(text(storedBlocks(f.project.project, Core::Destination)), text(destBefore));

    ImportHost host;
    TImportManager& pm = host.manager();
    // Nothing else is asked of the engine here: if it could not open the switched project, the
    // exception would fail the test.
    pm.Open(f.project.project);
    const QList<QStringList> org = storedBlocks(f.project.project, Core::Origin);
    ASSERT_EQ(org.size(), 3);
    Core reread;
    ASSERT_TRUE(reread.open(f.project.project));
    for (int phase = 0; phase < 3; ++phase) {
        // Switching has to remove the old connection parameters, so the two origins that were
        // databases shrink to the six fixed lines.
        EXPECT_EQ(org.at(phase).size(), 6) << "no database parameters in phase " << phase;
        reread.selectPhase(phase);
        const phasegrids::Rows& g = reread.grids(Core::Origin).general;
        EXPECT_EQ(phasegrids::value(g, q("MasterDriver")), q("QVREST"));
        EXPECT_EQ(phasegrids::value(g, q("TextDriver")), q("REST BRENVALE"));
        EXPECT_EQ(phasegrids::value(g, q("URL")), q("https://rest.example"));
        EXPECT_EQ(phasegrids::value(g, q("Port")), q("9443"));
        EXPECT_EQ(phasegrids::value(g, q("ApyKey")), q("the-new-key"));
        EXPECT_EQ(phasegrids::value(g, q("Catalog")), q("CAT"));
        EXPECT_EQ(phasegrids::value(g, q("Schema")), QString());
    }
    EXPECT_FALSE(f.project.bytes().contains("the-new-key"));
}

TEST(ProjectEditor, AProtectedProjectAsksItsPasswordAndStaysProtected)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    // Fixture is not used here, since it opens its project in the constructor and this test needs
    // to script the password first. The key is therefore emptied by hand, here and at the end.
    RowCipher::setKey({});
    testsupport::EditorProject project(q("parola-91"));
    ASSERT_FALSE(project.bytes().contains("editor.sqlite"));

    Core cancelled;
    // An empty optional plays the user cancelling the question: the open fails and no project
    // stays open.
    ui->answerPassword(std::nullopt);
    EXPECT_FALSE(cancelled.open(project.project));
    EXPECT_FALSE(cancelled.isOpen());

    Core editor;
    // The answer is queued before the open that asks for it.
    ui->answerPassword(q("parola-91"));
    ASSERT_TRUE(editor.open(project.project)) << editor.lastError().toStdString();
    editor.selectPhase(0);
    EXPECT_EQ(
        phasegrids::value(editor.grids(Core::Destination).general, q("DatabaseName")), project.db);
    phasegrids::SideGrids g = editor.grids(Core::Destination);
    phasegrids::set(g.general, q("sTableName"), q("T9"));
    editor.setGrids(Core::Destination, g);
    editor.savePhase();
    // The settings lines stay sealed under the project's password.
    EXPECT_FALSE(project.bytes().contains("editor.sqlite"));
    const QString wide = q("editor.sqlite");
    // 13 characters in UTF-16 make 26 bytes; the first search covers only the UTF-8 form.
    EXPECT_FALSE(project.bytes().contains(
        QByteArray(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2)));

    // The host asks for itself, although the editor has the project open, so it needs an answer of
    // its own. allAnswered below then checks that no scripted answer was left over.
    ui->answerPassword(q("parola-91"));
    ImportHost host;
    host.manager().Open(project.project);
    EXPECT_EQ(host.destination().TableName, q("T9"));
    EXPECT_EQ(host.destination().PathDatabase, project.db);
    EXPECT_TRUE(ui->allAnswered());
    RowCipher::setKey({});
}

} // namespace projecteditortest
