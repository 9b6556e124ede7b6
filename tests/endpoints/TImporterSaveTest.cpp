// Saving: each file kind written back to its own file (replaced only when complete, keeping
// its extension), a save that fails midway, the edits stored per kind, emptying, keys, and
// database destinations on SQLite and the test servers written inside one transaction that
// Save commits.

#include "EndpointFixture.h"
#include "FakeProject.h"
#include "OpenSaveSupport.h"
#include "common/TestSupport.h"
#include "endpoints/core/SortedStringList.h"
#include "platform/db/BatchMove.h"
#include "platform/db/BatchMoveReaders.h"
#include "platform/db/BatchMoveSQLWriter.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"
#include "runlog/core/TMemoReport.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace opensave;
using plat::ScopedScriptedUi;
using plat::ScriptedUi;

namespace timportersavetest {

using testsupport::q;

namespace {

// Every test that appends a row compares with kAfter, which is kNames plus the row appendVerdi
// adds. The CSV texts and the INSERT statements below spell the same rows out by hand, so a change
// here has to be repeated there.
const QStringList kNames = { q("Rossi"), q("Bianchi") };
const QStringList kAfter = { q("Rossi"), q("Bianchi"), q("Verdi") };

struct SaveBench {
    // The side picks the endpoint's name as well: tlOrigine gives ImporterOrg, anything else
    // ImporterDest. Project, log and data source are attached before SetActive, so the endpoint
    // has them from its first active moment.
    explicit SaveBench(TTipoLista side = tlDestinazione)
        : ep(side == tlOrigine ? "ImporterOrg" : "ImporterDest", side)
    {
        project.log = &log;
        ep.imp.ImportManager = &project;
        ep.imp.DataSource = &source;
        ep.imp.SetActive(true);
    }
    TImporter& imp() { return ep.imp; }
    QString path(const char* name) const { return dir.filePath(q(name)); }
    // Table names given later are looked up in the bench's own temporary folder, so a test names
    // its files without a path. Database kinds still need their connection parameters, which
    // configure sets afterwards.
    void use(const char* caption)
    {
        ep.chooseKind(caption);
        imp().PathDatabase = dir.path();
    }
    // The dataset is asked for anew on each call instead of being kept, because reopening a table
    // or GetQueryUpdate can change which one the endpoint works on.
    plat::DataSet* db()
    {
        bool isMemory = false;
        return imp().GetDB(isMemory);
    }
    // ID 3 follows the two rows the tests start with, so it is free even where ID is a primary
    // key. Post completes the insert; what is left to test is whether the row reaches the file or
    // the database.
    void appendVerdi()
    {
        plat::DataSet* ds = db();
        ds->Append();
        ds->FieldByName(q("ID"))->setAsInteger(3);
        ds->FieldByName(q("NOME"))->setAsString(q("Verdi"));
        ds->Post();
    }
    // Hidden files are listed too, so a scratch file with a leading dot cannot go unnoticed.
    // Sorting by name lets two listings be compared with a plain equality.
    QStringList files() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // The order of these members matters, since they are destroyed from the last to the first: ep
    // goes before the source and project it points to, and project before the log it points to.
    // Moving ep up would leave it with dangling pointers during its own destruction.
    testsupport::ScopedFolders folders;
    ScopedScriptedUi ui;
    QTemporaryDir dir;
    TMemoReport log;
    FakeProject project;
    RecordingSource source;
    EndpointFixture ep;
};

// The project's JSON export as the tests need it: the names of the rows, one a line.
void namesAsJson(plat::DataSet* ds, const QString& file)
{
    // Rossi and Bianchi become ["Rossi","Bianchi"]. The array is built by joining, without
    // escaping, which is enough for names that hold no quotes or backslashes.
    writeBytes(file, ("[\"" + column(ds, q("NOME")).join(q("\",\"")) + "\"]").toUtf8());
}

// ---- File kinds ----

struct SaveKind {
    // Besides naming the test, this value selects the branch in writeSaveKind and the checks in
    // the tests, so renaming a row means changing those comparisons as well.
    const char* name;
    const char* caption;
    // The name on disk is in lower case while the table name next to it is in upper case. Each run
    // thus also shows that the save goes back to the file that was opened and does not create a
    // second one in the other case.
    const char* file;
    const char* table;
};

// GoogleTest prints a parameter through this operator when a case fails; without it the message
// would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const SaveKind& k)
{
    return os << k.name;
}

const SaveKind kSaveKinds[] = {
    { "CSV", "CSV,TXT", "clienti.csv", "CLIENTI.CSV" },
    { "TXT", "CSV,TXT", "clienti.txt", "CLIENTI.TXT" },
    { "BIN", "FDMemDataSet *.bin", "clienti.bin", "CLIENTI.BIN" },
    { "CDC", "ClientDataSet *.cdc *.cds", "clienti.cdc", "CLIENTI.CDC" },
    { "ALDER", "ALDER Export DB", "clienti.alder", "CLIENTI.ALDER" },
    { "CJSON", "JSON", "clienti.cjson", "CLIENTI.CJSON" },
};

// Puts two customers on disk in the form the kind is opened from. Text kinds get a semicolon file
// with a header line, binary kinds a saved memory table; CJSON needs two files and a project
// export, because the endpoint does not write JSON itself.
void writeSaveKind(SaveBench& b, const SaveKind& k)
{
    plat::MemTable t;
    fillCustomers(t, kNames);
    if (q(k.name) == q("CSV") || q(k.name) == q("TXT")) {
        writeBytes(b.path(k.file), "ID;NOME\r\n1;Rossi\r\n2;Bianchi\r\n");
    } else if (q(k.name) == q("CJSON")) {
        // The JSON file holds no rows at all, so the names the test later finds in the export can
        // only have come from the clienti.BIN beside it.
        writeBytes(b.path(k.file), "[]");
        t.SaveToFile(b.path("clienti.BIN"), plat::MemTable::StorageFormat::sfBinary);
        b.project.onWriteJson = namesAsJson;
    } else {
        t.SaveToFile(b.path(k.file), plat::MemTable::StorageFormat::sfBinary);
    }
}

class FileKindSave : public ::testing::TestWithParam<SaveKind> { };

TEST_P(FileKindSave, WritesTheSameFileBack)
{
    const SaveKind& k = GetParam();
    SaveBench b;
    b.use(k.caption);
    writeSaveKind(b, k);
    // Taken before the table is opened, so a file left behind by the opening would be caught as
    // well as one left by the save.
    const QStringList before = b.files();
    b.imp().TableName = q(k.table);
    ASSERT_TRUE(b.imp().OpenTableR(b.imp().TableName, -1)) << b.imp().OpenError.toStdString();
    b.appendVerdi();

    ASSERT_TRUE(b.imp().Save());
    EXPECT_TRUE(b.imp().SalvaFile);
    // The file it came from was replaced: no new file, no scratch file left beside it.
    EXPECT_EQ(b.files(), before);
    // The fake export has a fixed form, so its bytes can be compared exactly. For the other kinds
    // the layout is the writer's business, and they are checked by reading the file again.
    if (q(k.name) == q("CJSON")) {
        EXPECT_EQ(readBytes(b.path(k.file)), QByteArray("[\"Rossi\",\"Bianchi\",\"Verdi\"]"));
        return;
    }
    // Reopening replaces the rows in memory with those on disk; without it the comparison would
    // only see the row just appended. The limit -1 means all rows, as opposed to 0 for none and 1
    // for one.
    b.imp().ReopenCurTable(-1);
    EXPECT_EQ(column(b.db(), q("NOME")), kAfter);

    // A second save replaces the file again instead of adding to it.
    ASSERT_TRUE(b.imp().Save());
    b.imp().ReopenCurTable(-1);
    EXPECT_EQ(column(b.db(), q("NOME")), kAfter);
}

// The generator turns the kind's name into the end of the test name, as in
// Kinds/FileKindSave.WritesTheSameFileBack/CSV. GoogleTest wants such names unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, FileKindSave, ::testing::ValuesIn(kSaveKinds),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TImporterSave, NameWithoutExtensionIsSavedUnderItsExtension)
{
    SaveBench b;
    b.use("FDMemDataSet *.bin");
    plat::MemTable t;
    fillCustomers(t, kNames);
    t.SaveToFile(b.path("clienti.BIN"));
    b.imp().TableName = q("clienti");
    ASSERT_TRUE(b.imp().OpenTableR(q("clienti"), -1));
    b.appendVerdi();
    ASSERT_TRUE(b.imp().Save());
    // The endpoint takes over the full name, so later calls go to the same file. The listing after
    // it would show a second entry if the bare name clienti had been used for writing.
    EXPECT_EQ(b.imp().TableName, q("clienti.BIN"));
    EXPECT_EQ(b.files(), QStringList { q("clienti.BIN") });
    plat::MemTable back;
    back.LoadFromFile(b.path("clienti.BIN"));
    EXPECT_EQ(column(&back, q("NOME")), kAfter);
}

TEST(TImporterSave, SaveThatFailsMidwayLeavesTheOldFile)
{
    SaveBench b;
    b.use("JSON");
    writeBytes(b.path("clienti.cjson"), "[\"Rossi\",\"Bianchi\"]");
    plat::MemTable t;
    fillCustomers(t, kNames);
    t.SaveToFile(b.path("clienti.BIN"));
    // The export writes half of the array, then the disk fills up.
    b.project.onWriteJson = [](plat::DataSet*, const QString& file) {
        // The broken text goes to whatever path the endpoint hands to the export. As clienti.cjson
        // must come out unchanged, that path has to be a different file, moved over the old one
        // only after the export returns.
        writeBytes(file, "[\"Ros");
        throw plat::FileError(file, q("No space left on device"));
    };
    b.imp().TableName = q("CLIENTI.CJSON");
    ASSERT_TRUE(b.imp().OpenTableR(b.imp().TableName, -1));
    // Read after the opening, so the comparison isolates what the failed save leaves in the
    // folder.
    const QStringList before = b.files();

    // The error has to reach the caller and also leave its traces: SalvaFile stays false,
    // OpenError holds the text and the last log line repeats it.
    EXPECT_THROW(b.imp().Save(), plat::FileError);
    EXPECT_EQ(readBytes(b.path("clienti.cjson")), QByteArray("[\"Rossi\",\"Bianchi\"]"));
    EXPECT_EQ(b.files(), before);
    EXPECT_FALSE(b.imp().SalvaFile);
    EXPECT_TRUE(b.imp().OpenError.contains(q("No space left")));
    ASSERT_FALSE(b.log.FullList().isEmpty());
    EXPECT_TRUE(b.log.FullList().last().contains(q("No space left")));
    // A scratch file may be placed in the temporary folder instead of beside the target, so that
    // folder has to be empty too.
    EXPECT_TRUE(QDir(b.folders.temp()).entryList(QDir::Files).isEmpty());
}

TEST(TImporterSave, JsonDestinationWithoutExportSaysSo)
{
    SaveBench b;
    b.use("JSON");
    writeBytes(b.path("clienti.cjson"), "old");
    plat::MemTable t;
    fillCustomers(t, kNames);
    t.SaveToFile(b.path("clienti.BIN"));
    b.imp().TableName = q("CLIENTI.CJSON");
    ASSERT_TRUE(b.imp().OpenTableR(b.imp().TableName, -1));
    // No onWriteJson was set on the project, so nobody can produce the JSON. The save must end in
    // an error and leave the text "old" in place, rather than report success with nothing written.
    EXPECT_THROW(b.imp().Save(), plat::FileError);
    EXPECT_EQ(readBytes(b.path("clienti.cjson")), QByteArray("old"));
}

TEST(TImporterSave, DelimitedSaveKeepsItsMemoryFileInStep)
{
    SaveBench b;
    b.use("CSV,TXT");
    writeBytes(b.path("clienti.csv"), "ID;NOME\r\n1;Rossi\r\n2;Bianchi\r\n");
    plat::MemTable bin;
    fillCustomers(bin, kNames);
    // The text file and its binary twin start with the same rows. A save that updated just one of
    // them would leave the pair disagreeing, so both are checked for the new row.
    bin.SaveToFile(b.path("clienti.BIN"));
    b.imp().TableName = q("CLIENTI.CSV");
    ASSERT_TRUE(b.imp().OpenTableR(b.imp().TableName, -1));
    b.appendVerdi();
    ASSERT_TRUE(b.imp().Save());
    plat::MemTable back;
    back.LoadFromFile(b.path("clienti.BIN"));
    EXPECT_EQ(column(&back, q("NOME")), kAfter);
    EXPECT_TRUE(readBytes(b.path("clienti.csv")).contains("Verdi"));
}

TEST(TImporterSave, ProtectedCopyIsAskedForWhenConfigured)
{
    // A single blank in FileCriptato counts as not configured, so no copy is asked for; a real
    // name leads to exactly one call. Each value gets a fresh bench, so calls and files do not
    // mix.
    for (const char* crypt : { " ", "copia.bin" }) {
        SaveBench b;
        b.use("FDMemDataSet *.bin");
        plat::MemTable t;
        fillCustomers(t, kNames);
        t.SaveToFile(b.path("clienti.bin"));
        b.imp().FileCriptato = q(crypt);
        QStringList calls;
        // Source and target are joined into one text, giving "<folder>/clienti.bin>copia.bin": the
        // source arrives with its full path, the target just as it was configured.
        b.imp().OnSaveCriptFile = [&calls](QObject*, const QString& in, const QString& out) {
            calls << in + QLatin1Char('>') + out;
        };
        b.imp().TableName = q("CLIENTI.BIN");
        ASSERT_TRUE(b.imp().OpenTableR(b.imp().TableName, -1));
        ASSERT_TRUE(b.imp().Save());
        EXPECT_EQ(calls,
            q(crypt) == q(" ") ? QStringList()
                               : QStringList { b.path("clienti.bin") + q(">copia.bin") });
    }
}

TEST(TImporterSave, SaveChangeOfDelimitedTextReplacesTheFileWithTheEndpointsOptions)
{
    SaveBench b(tlOrigine);
    b.use("CSV,TXT");
    writeBytes(b.path("clienti.csv"), "ID;NOME\r\n1;Rossi\r\n2;Bianchi\r\n");
    b.imp().TableName = q("CLIENTI.CSV");
    ASSERT_TRUE(b.imp().OpenTableR(b.imp().TableName, -1));
    b.appendVerdi();
    EXPECT_EQ(b.imp().SaveChange(nullptr, true), QString());
    const QByteArray first = readBytes(b.path("clienti.csv"));
    EXPECT_EQ(b.imp().SaveChange(nullptr, false), QString());
    // Saving twice without an edit in between must give the same bytes. If the second save
    // appended, the file would grow and Rossi would be counted twice.
    EXPECT_EQ(readBytes(b.path("clienti.csv")), first);
    EXPECT_EQ(first.count("Rossi"), 1);
    // Which header names are quoted is left open, and three forms are accepted. What has to hold
    // is that the header line is there and that the fields are separated by semicolons.
    EXPECT_TRUE(first.startsWith("\"ID\";\"NOME\"") || first.startsWith("ID;\"NOME\"")
        || first.startsWith("ID;NOME"))
        << first.constData();
    // Two saves ran, but one message was shown: the second argument of SaveChange decides whether
    // the user is told.
    ASSERT_EQ(b.ui->questions().size(), 1u);
    EXPECT_EQ(b.ui->questions()[0].text, q("Salvataggio completato"));
}

TEST(TImporterSave, SaveChangeStoresTheEditsOfAClientDatasetOrigin)
{
    SaveBench b(tlOrigine);
    b.use("ClientDataSet *.cdc *.cds");
    plat::MemTable t;
    fillCustomers(t, kNames);
    t.SaveToFile(b.path("clienti.cdc"), plat::MemTable::StorageFormat::sfBinary);
    b.imp().TableName = q("CLIENTI.CDC");
    ASSERT_TRUE(b.imp().OpenTableR(b.imp().TableName, -1));
    b.appendVerdi();
    b.imp().SaveChange(nullptr, false);
    // A separate memory table reads the file, so the result does not depend on anything the
    // endpoint still holds in memory.
    plat::MemTable back;
    back.LoadFromFile(b.path("clienti.cdc"));
    EXPECT_EQ(column(&back, q("NOME")), kAfter);
}

TEST(TImporterSave, SaveChangeStoresTheEditsOfEachBinaryKind)
{
    for (const SaveKind& k : kSaveKinds) {
        const QString kind = q(k.name);
        // BIN, CDC and ALDER remain, each on both sides, which makes six saves. Text kinds and
        // JSON are left out because a memory table could not load their files for the check below.
        if (kind == q("CSV") || kind == q("TXT") || kind == q("CJSON"))
            continue;
        for (const TTipoLista side : { tlOrigine, tlDestinazione }) {
            SaveBench b(side);
            b.use(k.caption);
            writeSaveKind(b, k);
            b.imp().TableName = q(k.table);
            ASSERT_TRUE(b.imp().OpenTableR(b.imp().TableName, -1)) << k.name;
            // A client-dataset destination is edited in the client dataset it shows.
            plat::DataSet* shown = b.source.dataSet();
            // The row goes into the dataset the data source shows, where a user would type it, and
            // not into the one GetDB returns. It is left in insert state on purpose.
            shown->Append();
            shown->FieldByName(q("ID"))->setAsInteger(3);
            shown->FieldByName(q("NOME"))->setAsString(q("Verdi"));
            b.imp().SaveChange(nullptr, false); // posts the pending insert itself
            plat::MemTable back;
            back.LoadFromFile(b.path(k.file));
            EXPECT_EQ(column(&back, q("NOME")), kAfter) << k.name << " side " << side;
        }
    }
}

TEST(TImporterSave, UnattendedRemoteSaveNeverWaitsForTheKeyDialog)
{
    SaveBench b;
    ScopedRemote remote;
    fillCustomers(*remote.script->rows, kNames);
    b.use("REST BRENVALE");
    b.imp().ListTable->Add(q("Clienti"));
    b.imp().TableName = q("Clienti");
    ASSERT_TRUE(b.imp().OpenTableR(q("Clienti"), -1));
    b.imp().KeyUpdate = true;
    // The headless port of an unattended run answers every dialog with "not accepted".
    std::unique_ptr<plat::Ui> scripted = plat::Ui::install(nullptr);
    const QString message = b.imp().SaveChange(nullptr, true);
    // The scripted port goes back before the checks, so the bench is torn down with the same port
    // installed that it was built with.
    plat::Ui::install(std::move(scripted));
    EXPECT_EQ(message, q("posted 2"));
    // A refused key dialog does not stop the save: both rows are posted, the key part after the
    // bar is empty, and KeyUpdate is switched off.
    EXPECT_FALSE(b.imp().KeyUpdate);
    EXPECT_EQ(remote.script->posted, q("Clienti|"));
}

TEST(TImporterSave, SaveChangeWithoutAnOpenDatasetDoesNothing)
{
    SaveBench b;
    b.use("CSV,TXT");
    // No table was opened, so there is nothing to store: the result is an empty text and the user
    // sees no message, even with the flag set.
    EXPECT_EQ(b.imp().SaveChange(nullptr, true), QString());
    EXPECT_TRUE(b.ui->questions().empty());
}

TEST(TImporterSave, EmptyingAMemoryTableCountsTheClientRowsFirst)
{
    SaveBench b;
    b.use("CSV,TXT");
    fillCustomers(*b.imp().DataSet, { q("a"), q("b"), q("c") });
    // With no rows in DBClient the count comes from DataSet, here 3. In the second round DataSet
    // again holds 3 rows but DBClient holds 1, and 1 is returned, although DataSet is emptied all
    // the same.
    EXPECT_EQ(b.imp().EmpyDB(), 3);
    fillCustomers(*b.imp().DataSet, { q("a"), q("b"), q("c") });
    fillCustomers(*b.imp().DBClient, { q("a") });
    EXPECT_EQ(b.imp().EmpyDB(), 1);
    EXPECT_TRUE(b.imp().DataSet->IsEmpty());
}

TEST(TImporterSave, KeyFieldsAreMarkedSkippingEmptyNames)
{
    SaveBench b;
    b.use("CSV,TXT");
    writeBytes(b.path("clienti.csv"), "ID;NOME\r\n1;Rossi\r\n");
    b.imp().TableName = q("CLIENTI.CSV");
    ASSERT_TRUE(b.imp().OpenTableR(b.imp().TableName, -1));
    // The list splits into ID, an empty name and NOME. The empty one is passed over, while KeyRest
    // keeps the text exactly as given, double semicolon included.
    b.imp().SetKeyUpdate(q("ID;;NOME"));
    EXPECT_EQ(b.imp().KeyRest, q("ID;;NOME"));
    EXPECT_TRUE(b.imp().DataSet->FieldByName(q("ID"))->hasProviderFlag(plat::pfInKey));
    EXPECT_TRUE(b.imp().DataSet->FieldByName(q("NOME"))->hasProviderFlag(plat::pfInKey));
    // A name that matches no field is an error, unlike an empty one; a mistyped key would
    // otherwise go unnoticed until the rows are written.
    EXPECT_THROW(b.imp().SetKeyUpdate(q("NOPE")), plat::Error);
}

TEST(TImporterSave, GetDBFollowsTheKind)
{
    SaveBench b;
    b.use("REST BRENVALE");
    b.imp().TabellaFile = true;
    ScopedRemote remote;
    b.imp().RebuildWebTable();
    // Starts as the opposite of the expected value, so a GetDB that forgot to set it would fail
    // the test. RowsAreCommittedBySave does the same the other way round.
    bool isMemory = false;
    EXPECT_EQ(b.imp().GetDB(isMemory), b.imp().RemoteTable->Table());
    EXPECT_TRUE(isMemory);
}

// ---- Remote table ----

TEST(TImporterSave, RemoteChangesArePostedWithTheChosenKeys)
{
    for (const bool accept : { true, false }) {
        SaveBench b;
        ScopedRemote remote;
        fillCustomers(*remote.script->rows, kNames);
        b.use("REST BRENVALE");
        b.imp().ListTable->Add(q("Clienti"));
        b.imp().TableName = q("Clienti");
        ASSERT_TRUE(b.imp().OpenTableR(q("Clienti"), -1));
        b.imp().KeyUpdate = true;
        plat::Ui::DialogResult r;
        r.accepted = accept;
        // The key is filled in even when the dialog is refused. The refused round expects
        // "Clienti|" all the same, which shows that the outputs count only after an acceptance.
        r.outputs.insert(q("keys"), q("ID"));
        b.ui->answerDialog(q("TWebkeys"), r);
        EXPECT_EQ(b.imp().SaveChange(nullptr, false), q("posted 2"));
        EXPECT_EQ(remote.script->posted, accept ? q("Clienti|ID") : q("Clienti|"));
        EXPECT_EQ(b.imp().KeyUpdate, accept);
        EXPECT_TRUE(b.ui->allAnswered());
    }
}

TEST(TImporterSave, RemoteEmptyingReturnsWhatTheServerRemoved)
{
    SaveBench b;
    ScopedRemote remote;
    fillCustomers(*remote.script->rows, kNames);
    b.use("REST BRENVALE");
    b.imp().ListTable->Add(q("Clienti"));
    b.imp().TableName = q("Clienti");
    ASSERT_TRUE(b.imp().OpenTableR(q("Clienti"), -1));
    // Two rows were loaded, yet 3 is returned: the number is the one the server reports for its
    // DELETE, not a count of the local rows.
    EXPECT_EQ(b.imp().EmpyDB(), 3);
    // The first SELECT belongs to the opening. The one after the DELETE reloads the table, so the
    // local rows match the server again.
    EXPECT_EQ(remote.script->statements,
        (QStringList {
            q("SELECT * FROM Clienti"), q("DELETE FROM Clienti"), q("SELECT * FROM Clienti") }));
}

// ---- Database destinations ----

struct DbCase {
    const char* name;
    const char* caption;
    const char* server; // nullptr for SQLite
};

std::ostream& operator<<(std::ostream& os, const DbCase& c)
{
    return os << c.name;
}

const DbCase kDbCases[] = {
    { "SQLite", "SQLLite Native", nullptr },
    { "PostgreSQL", "PostgreSQL Native", "PG" },
    { "MariaDB", "MYSQL Native", "MARIADB" },
    { "Firebird", "Firebird Native", "FB" },
};

// Used for the endpoint's connection and for the second one, so both reach the same database: one
// file in the bench's folder for SQLite, one server otherwise. The settings must hold a value
// whenever server is set; SetUp makes sure of that before it calls here.
void configure(plat::Connection& c, const DbCase& k, const QTemporaryDir& dir,
    const std::optional<testsupport::ServerSettings>& s)
{
    if (!k.server) {
        c.setParamValue(q("Database"), dir.filePath(q("dest.sqlite")));
        return;
    }
    c.setParamValue(q("Server"), s->host);
    c.setParamValue(q("Port"), QString::number(s->port));
    c.setParamValue(q("Database"), s->database);
    c.setParamValue(q("User_Name"), s->user);
    c.setParamValue(q("Password"), s->password);
}

// Works with two connections to one table. The endpoint writes through its own, and the tests look
// through the other one, which sees committed rows only, so they can tell a pending change from a
// saved one.
class DbDestination : public ::testing::TestWithParam<DbCase> {
protected:
    void SetUp() override
    {
        const DbCase& k = GetParam();
        if (k.server) {
            // This comes before anything is created, so a run without the server ends here with no
            // table to remove.
            settings = testsupport::serverSettings(q(k.server));
            SKIP_OR_FAIL_WITHOUT(settings, k.server);
        }
        b.use(k.caption);
        configure(*b.imp().Connection, k, b.dir, settings);
        b.imp().Connection->Open();
        // A mixed-case name of its own, so that parallel runs never meet and a name the
        // database keeps case-sensitively is exercised.
        table = q("Clienti_") + QString::number(QRandomGenerator::global()->bounded(1u << 30), 36);
        // Unquoted, the name would be folded to lower case by PostgreSQL and to upper case by
        // Firebird, and the mixed case would be lost. Later statements use the same quoted form.
        const QString quoted = plat::quoteIdentifier(b.imp().Connection->DriverName(), table);
        b.imp().Connection->ExecSQL(q("CREATE TABLE ") + quoted
            + q(" (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40))"));
        created = true;
        b.imp().Connection->ExecSQL(
            q("INSERT INTO ") + quoted + q(" (ID, NOME) VALUES (1, 'Rossi')"));
        b.imp().Connection->ExecSQL(
            q("INSERT INTO ") + quoted + q(" (ID, NOME) VALUES (2, 'Bianchi')"));
        // The list has to be read after CREATE TABLE. The endpoint finds the table's real spelling
        // in it when a test passes the name in upper or lower case.
        b.imp().GetTableNames();

        configure(other, k, b.dir, settings);
        other.setDriverName(b.imp().Connection->DriverName());
        other.Open();
        selectAll = q("SELECT NOME FROM ") + quoted + q(" ORDER BY ID");
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown after a skipped SetUp too; in that case there is no table and
        // the second connection was never opened.
        if (!created)
            return;
        // Deactivating first ends the endpoint's transaction, undoing what was not saved. A
        // transaction still open could hold the table and block the DROP from the other
        // connection.
        b.imp().SetActive(false);
        other.ExecSQL(q("DROP TABLE ") + plat::quoteIdentifier(other.DriverName(), table));
        other.Close();
    }
    // The names another connection sees.
    QStringList seen()
    {
        QStringList out;
        for (const QVariantList& row : other.queryRows(selectAll))
            out << row.value(0).toString();
        // Reading may have started a transaction. Ending it gives the next call a fresh view,
        // where a database with repeatable reads would go on showing the old rows, and leaves no
        // lock in the endpoint's way.
        if (other.InTransaction())
            other.Commit();
        return out;
    }

    SaveBench b;
    std::optional<testsupport::ServerSettings> settings;
    plat::Connection other;
    QString table;
    QString selectAll;
    bool created = false;
};

TEST_P(DbDestination, RowsAreCommittedBySave)
{
    b.imp().TableName = table.toUpper();
    ASSERT_TRUE(b.imp().OpenTableR(table.toUpper(), -1)) << b.imp().OpenError.toStdString();
    bool isMemory = true;
    EXPECT_EQ(b.imp().GetDB(isMemory), b.imp().Query);
    EXPECT_FALSE(isMemory);
    EXPECT_EQ(column(b.db(), q("NOME")), kNames);

    b.appendVerdi();
    // The append opened a transaction that stays open until Save. In between the endpoint sees
    // three rows and the other connection two; after Save both see three.
    EXPECT_TRUE(b.imp().Connection->InTransaction());
    EXPECT_EQ(seen(), kNames);
    ASSERT_TRUE(b.imp().Save());
    EXPECT_FALSE(b.imp().Connection->InTransaction());
    EXPECT_EQ(seen(), kAfter);
}

TEST_P(DbDestination, RefusedRowCostsOnlyItself)
{
    b.imp().TableName = table;
    ASSERT_TRUE(b.imp().OpenTableR(table, 0));
    plat::DataSet* ds = b.db();
    ds->Append();
    ds->FieldByName(q("ID"))->setAsInteger(1);
    ds->FieldByName(q("NOME"))->setAsString(q("Doppio"));
    // ID 1 belongs to Rossi, so the key refuses the row. PostgreSQL rejects further statements in
    // a transaction after an error, so the later append works there only if the refused insert is
    // undone by itself.
    EXPECT_THROW(ds->Post(), plat::DatabaseError);
    // Takes the dataset out of the insert state it is left in by the failed Post, so that the next
    // append starts clean.
    ds->Cancel();
    b.appendVerdi();
    ASSERT_TRUE(b.imp().Save());
    EXPECT_EQ(seen(), kAfter);
}

TEST_P(DbDestination, RunThatNeverSavesLeavesTheTableAsItWas)
{
    b.imp().TableName = table;
    ASSERT_TRUE(b.imp().OpenTableR(table, 0));
    // A limit of 0 opens the table without fetching rows, yet its fields are known and rows can be
    // appended, as a destination that is only written to needs.
    EXPECT_EQ(b.imp().Query->RecordCount(), 0);
    b.appendVerdi();
    b.imp().SetActive(false);
    EXPECT_EQ(seen(), kNames);
}

TEST_P(DbDestination, EmptyingDeletesInsideTheRunsTransaction)
{
    b.imp().TableName = table;
    ASSERT_TRUE(b.imp().OpenTableR(table, -1));
    EXPECT_EQ(b.imp().EmpyDB(), 2);
    EXPECT_EQ(b.imp().Query->RecordCount(), 0);
    // The endpoint already counts no rows, while the other connection still sees both. The
    // deletion becomes visible with Save, as an appended row does.
    EXPECT_EQ(seen(), kNames);
    b.imp().Save();
    EXPECT_EQ(seen(), QStringList());

    b.imp().TableName = q("nessuna");
    // An unknown table is an error rather than a count of 0, which would look like a table that
    // was already empty.
    EXPECT_THROW(b.imp().EmpyDB(), plat::DatabaseError);
}

TEST_P(DbDestination, BulkPathQueryNamesTheListedTable)
{
    b.imp().TableName = table.toLower();
    ASSERT_TRUE(b.imp().OpenTableR(table, -1));
    bool native = false;
    plat::Query* query = b.imp().GetFDQuery(true, native);
    EXPECT_TRUE(native);
    // The name went in in lower case and comes out quoted in the spelling the database lists, so
    // the statement also works where names are case-sensitive.
    EXPECT_EQ(query->SQL(),
        q("SELECT * FROM ") + plat::quoteIdentifier(b.imp().Connection->DriverName(), table));
    b.imp().Save();
    // No row was written or deleted by the test itself. That the table is empty after Save shows
    // that true as the first argument makes GetFDQuery delete the rows, and that the deletion
    // waits for the commit.
    EXPECT_EQ(seen(), QStringList());

    b.imp().TableName = q("nessuna");
    EXPECT_THROW(b.imp().GetFDQuery(true, native), plat::DatabaseError);
}

TEST_P(DbDestination, BulkRefillStaysInsideTheRunsTransaction)
{
    b.imp().TableName = table;
    ASSERT_TRUE(b.imp().OpenTableR(table, 0));
    bool native = false;
    b.imp().GetFDQuery(true, native);
    plat::MemTable rows;
    fillCustomers(rows, kAfter);
    plat::BatchMove move;
    move.setReader(std::make_unique<plat::BatchMoveDataSetReader>(rows));
    // The writer is given the endpoint's own connection, so the deletion made by GetFDQuery and
    // the three inserts share one transaction. Through another connection the new rows would meet
    // the old ones, which are still there for everyone else.
    move.setWriter(std::make_unique<plat::BatchMoveSQLWriter>(
        *b.imp().Connection, b.imp().QuotedTableName(table, true)));
    move.Execute();
    EXPECT_EQ(seen(), kNames);
    ASSERT_TRUE(b.imp().Save());
    EXPECT_EQ(seen(), kAfter);
}

TEST_P(DbDestination, EditsByKeyGoThroughTheUpdatableQuery)
{
    b.imp().TableName = table;
    ASSERT_TRUE(b.imp().OpenTableR(table, -1));
    b.imp().SetKeyUpdate(q("ID;;NOME"));
    plat::Query* query = b.imp().Query;
    EXPECT_EQ(query->UpdateMode(), plat::upWhereAll);
    EXPECT_TRUE(query->FieldByName(q("ID"))->hasProviderFlag(plat::pfInKey));
    EXPECT_TRUE(query->FieldByName(q("NOME"))->hasProviderFlag(plat::pfInKey));
    // NOME is marked as a key and is then the very field that changes. The update has to find row
    // 2 by its old values and leave row 1 alone, hence Rossi and Neri at the end.
    ASSERT_TRUE(query->Locate(q("ID"), 2));
    query->Edit();
    query->FieldByName(q("NOME"))->setAsString(q("Neri"));
    query->Post();
    ASSERT_TRUE(b.imp().Save());
    EXPECT_EQ(seen(), (QStringList { q("Rossi"), q("Neri") }));
}

TEST_P(DbDestination, ReopenedQueryIsTheUpdatableOne)
{
    b.imp().TableName = table;
    ASSERT_TRUE(b.imp().RefreshDestQuery(table.toUpper()));
    EXPECT_EQ(b.source.dataSet(), b.imp().Query);
    EXPECT_EQ(b.imp().DataSet->RecordCount(), 0);
    // After the refresh the shown query is open but empty. This call loads the rows, stands on the
    // first one, and makes GetDB return the same query, so the append below goes through it.
    plat::Query* query = b.imp().GetQueryUpdate();
    EXPECT_TRUE(b.imp().QueryUpdate);
    EXPECT_EQ(query->RecNo(), 1);
    EXPECT_EQ(b.db(), query);
    b.appendVerdi();
    ASSERT_TRUE(b.imp().Save());
    EXPECT_EQ(seen(), kAfter);

    // Here an unknown table is reported by false and a text in OpenError, where EmpyDB and
    // GetFDQuery throw.
    EXPECT_FALSE(b.imp().RefreshDestQuery(q("nessuna")));
    EXPECT_FALSE(b.imp().OpenError.isEmpty());
}

TEST_P(DbDestination, RowLimitIsPushedIntoTheStatement)
{
    b.imp().TableName = table;
    ASSERT_TRUE(b.imp().OpenTableR(table, 1)) << b.imp().OpenError.toStdString();
    EXPECT_EQ(b.imp().Query->RecordCount(), 1);
    // Databases write a row limit in different ways, so the test does not fix the text. It is
    // enough that the statement is no longer the plain SELECT, which would fetch the whole table
    // to show one row.
    EXPECT_NE(b.imp().Query->SQL(),
        q("SELECT * FROM ") + plat::quoteIdentifier(b.imp().Connection->DriverName(), table));
}

// The quick SQL window of a database destination: what it runs is committed, a failing
// statement is rolled back and goes on to the caller, a query's rows are shown; no
// transaction of the window is left holding the table for another connection.
class QueryWindowUi : public plat::ScriptedUi {
public:
    QStringList shown; // the first column of the rows the table window showed

    DialogResult runDialog(const QString& name, const QVariantMap& inputs = {}) override
    {
        // The dataset arrives as a void pointer inside the inputs, so the caller must have stored
        // exactly a plat::DataSet pointer. The values are copied during the call, and the test
        // need not rely on the dataset still being there when the window has closed.
        if (name == q("TExploreTable_Dlg"))
            if (auto* ds = static_cast<plat::DataSet*>(inputs.value(q("dataSet")).value<void*>()))
                for (ds->First(); !ds->Eof(); ds->Next())
                    shown << ds->Fields(0)->AsString();
        return ScriptedUi::runDialog(name, inputs);
    }
};

struct ScopedQueryWindowUi {
    ScopedQueryWindowUi()
    {
        auto ui = std::make_unique<QueryWindowUi>();
        // The plain pointer is taken before ownership moves to the installed port. It stays valid
        // as long as this object lives, because the port is replaced only in the destructor.
        m_ui = ui.get();
        m_previous = plat::Ui::install(std::move(ui));
    }
    ~ScopedQueryWindowUi() { plat::Ui::install(std::move(m_previous)); }
    // A copy would put the previous port back a second time, so copying is ruled out.
    ScopedQueryWindowUi(const ScopedQueryWindowUi&) = delete;
    ScopedQueryWindowUi& operator=(const ScopedQueryWindowUi&) = delete;
    QueryWindowUi* operator->() const { return m_ui; }

private:
    QueryWindowUi* m_ui = nullptr;
    std::unique_ptr<plat::Ui> m_previous;
};

// Plays the user who types a statement into the SQL window and confirms it; the text is handed
// over as the output Memo1.
plat::Ui::DialogResult statement(const QString& sql)
{
    plat::Ui::DialogResult r;
    r.accepted = true;
    r.outputs.insert(q("Memo1"), sql);
    return r;
}

TEST_P(DbDestination, QueryWindowCommitsWhatItRunsAndShowsAQuerysRows)
{
    const QString quoted = plat::quoteIdentifier(b.imp().Connection->DriverName(), table);
    b.imp().TableName = table;
    ASSERT_TRUE(b.imp().OpenTableR(table, -1)) << b.imp().OpenError.toStdString();
    ScopedQueryWindowUi ui;

    ui->answerDialog(q("TQueryLocale"),
        statement(q("UPDATE ") + quoted + q(" SET NOME = 'Verdi' WHERE ID = 1")));
    b.imp().LocalQuery();
    // No Save is called in this test: the window commits by itself, and the other connection sees
    // the new name at once.
    EXPECT_FALSE(b.imp().Connection->InTransaction());
    EXPECT_EQ(seen(), (QStringList { q("Verdi"), q("Bianchi") }));
    // Another connection writes the same row at once.
    EXPECT_EQ(other.ExecSQL(q("UPDATE ") + quoted + q(" SET NOME = 'Neri' WHERE ID = 1")), 1);
    if (other.InTransaction())
        other.Commit();
    EXPECT_EQ(seen(), (QStringList { q("Neri"), q("Bianchi") }));

    // Blanks and a comment line stand before SELECT, so a check of the first word alone would not
    // recognise the statement as one that returns rows.
    ui->answerDialog(q("TQueryLocale"),
        statement(q("  -- the names\nSELECT NOME FROM ") + quoted + q(" ORDER BY ID")));
    // A query needs a second answer, for the window that shows its rows; the UPDATE above opened
    // only the first one.
    ui->answerDialog(q("TExploreTable_Dlg"), {});
    b.imp().LocalQuery();
    EXPECT_EQ(ui->shown, (QStringList { q("Neri"), q("Bianchi") }));
    EXPECT_FALSE(b.imp().Connection->InTransaction());
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(q("\n")).toStdString();
}

TEST_P(DbDestination, QueryWindowRollsBackAFailingStatementAndSaysWhy)
{
    const QString quoted = plat::quoteIdentifier(b.imp().Connection->DriverName(), table);
    b.imp().TableName = table;
    ASSERT_TRUE(b.imp().OpenTableR(table, -1)) << b.imp().OpenError.toStdString();
    ScopedQueryWindowUi ui;
    // The second row's new key is the first one's: the statement fails on the key.
    ui->answerDialog(
        q("TQueryLocale"), statement(q("UPDATE ") + quoted + q(" SET ID = 7, NOME = 'X'")));
    // Caught by hand rather than with EXPECT_THROW because the message is examined too: an error
    // without a text would not tell the user why the statement failed.
    try {
        b.imp().LocalQuery();
        ADD_FAILURE() << "no error";
    } catch (const plat::Error& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_FALSE(b.imp().Connection->InTransaction());
    // One row may already have been changed to ID 7 when the key refuses the other, so unchanged
    // names show that the whole statement was undone.
    EXPECT_EQ(seen(), kNames);
    // One row changed means the table is free again; a transaction left open by the failure would
    // make this wait or fail.
    EXPECT_EQ(other.ExecSQL(q("UPDATE ") + quoted + q(" SET NOME = 'Neri' WHERE ID = 1")), 1);
    if (other.InTransaction())
        other.Commit();
    EXPECT_EQ(seen(), (QStringList { q("Neri"), q("Bianchi") }));
}

INSTANTIATE_TEST_SUITE_P(Drivers, DbDestination, ::testing::ValuesIn(kDbCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace timportersavetest
