// A project sealed by another installation (another row pass phrase): opening it is all or
// nothing, the window asks again for what does not open and then runs it into real
// destinations, and a run nobody watches fails naming the connection.

#include "common/TestSupport.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "engine/core/SampleProject.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSetStream.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/RowCipher.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <functional>
#include <gtest/gtest.h>

namespace projectelsewheretest {

using testsupport::q;

namespace {

struct DefaultRowKey {
    DefaultRowKey() { RowCipher::setKey({}); }
    ~DefaultRowKey() { RowCipher::setKey({}); }
};

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The connection parameter lines of every phase's origin and destination, opened with the
// key in use, in the order the project stores them.
QStringList parameterLines(const QString& project)
{
    plat::MemTable record;
    record.LoadFromFile(project, plat::MemTable::StorageFormat::sfBinary);
    record.First();
    plat::MemTable phases;
    plat::DataSetStream::fromBytes(phases, record.FieldByName(q("IMPORTAZIONI"))->AsBytes());
    QStringList out;
    for (phases.First(); !phases.Eof(); phases.Next())
        for (const char* side : { "ORIGINE", "DESTINAZIONE" }) {
            const plat::Field* f = phases.FieldByName(q(side));
            if (f->IsNull())
                continue;
            const QStringList lines = plat::decodeText(f->AsBytes()).split(q("\r\n"));
            for (qsizetype i = 6; i < lines.size(); ++i)
                if (!lines.at(i).isEmpty())
                    out << RowCipher::decode(lines.at(i));
        }
    return out;
}

// What a project file holds, its sealed rows opened with the key in use: every phase's
// name, settings blocks and rules, in stored order.
QStringList projectText(const QString& project)
{
    plat::MemTable record;
    record.LoadFromFile(project, plat::MemTable::StorageFormat::sfBinary);
    record.First();
    plat::MemTable phases;
    plat::DataSetStream::fromBytes(phases, record.FieldByName(q("IMPORTAZIONI"))->AsBytes());
    QStringList out;
    for (phases.First(); !phases.Eof(); phases.Next()) {
        out << phases.FieldByName(q("Name"))->AsString();
        for (const char* field : { "ORIGINE", "DESTINAZIONE", "REGOLE" }) {
            const plat::Field* f = phases.FieldByName(q(field));
            const QStringList lines
                = f->IsNull() ? QStringList() : plat::decodeText(f->AsBytes()).split(q("\r\n"));
            for (qsizetype i = 0; i < lines.size(); ++i)
                out << (i >= 6 && q(field) != q("REGOLE") ? RowCipher::decode(lines.at(i))
                                                          : lines.at(i));
        }
    }
    return out;
}

struct PgTable {
    std::optional<testsupport::ServerSettings> pg = testsupport::serverSettings(q("PG"));
    QString table = q("ELSEWHERE_")
        + QString::number(QRandomGenerator::global()->bounded(1u << 30), 36).toUpper();
    plat::Connection c;

    void open()
    {
        c.setDriverName(q("PG"));
        c.setParamValue(q("Server"), pg->host);
        c.setParamValue(q("Port"), QString::number(pg->port));
        c.setParamValue(q("Database"), pg->database);
        c.setParamValue(q("User_Name"), pg->user);
        c.setParamValue(q("Password"), pg->password);
        c.Open();
        exec(q("CREATE TABLE ") + quoted()
            + q(" (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), CITTA VARCHAR(40))"));
    }
    QString quoted() const { return plat::quoteIdentifier(q("PG"), table); }
    void exec(const QString& sql)
    {
        c.ExecSQL(sql);
        if (c.InTransaction())
            c.Commit();
    }
    int rows()
    {
        const auto r = c.queryRows(q("SELECT COUNT(*) FROM ") + quoted());
        if (c.InTransaction())
            c.Commit();
        return r.isEmpty() ? -1 : r.first().value(0).toInt();
    }
    SampleProject::Destination destination() const
    {
        SampleProject::Destination d;
        d.Kind = q("PostgreSQL Native");
        d.Params.insert(q("Server"), pg->host);
        d.Params.insert(q("Port"), QString::number(pg->port));
        d.Params.insert(q("Database"), pg->database);
        d.Params.insert(q("User_Name"), pg->user);
        d.Params.insert(q("Password"), pg->password);
        d.PathDatabase = pg->database;
        d.Table = table;
        return d;
    }
    ~PgTable()
    {
        try {
            if (c.Connected())
                exec(q("DROP TABLE ") + quoted());
        } catch (const std::exception&) {
        }
    }
};

// The sample project sealed by one installation, in a folder that outlives it.
QString sealedElsewhere(const QString& folder, int rows,
    const std::optional<SampleProject::Destination>& destination, QStringList* lines = nullptr)
{
    testsupport::ScopedFolders elsewhere;
    RowCipher::setKey({});
    const QString project = destination ? SampleProject::write(folder, rows, *destination)
                                        : SampleProject::write(folder, rows);
    if (lines)
        *lines = parameterLines(project);
    RowCipher::setKey({});
    return project;
}

// 8 customers, 6 with a city.
constexpr int kRows = 8;
constexpr int kAccepted = 6;

// A project whose sealed rows do not open here is not opened at all: the project that was
// open keeps its name, state, phases and rules, a save writes that one, and the file of the
// one that failed is not touched.
TEST(ProjectElsewhere, FailedOpenLeavesTheOpenProjectAsItWas)
{
    DefaultRowKey key;
    testsupport::ScopedFolders here;
    const QString foreign = sealedElsewhere(here.root() + q("/foreign"), kRows, std::nullopt);
    const QByteArray foreignBefore = fileBytes(foreign);
    const QString own = SampleProject::write(here.root() + q("/own"), kRows);

    ImportHost host;
    TImportManager& pm = host.manager();
    RuleListModel rules;
    pm.SetListBoxRegole(&rules);
    host.openProject(own);
    const QString title = pm.ApplicationTitle;
    const int ruleCount = rules.Count();
    ASSERT_GT(ruleCount, 0);
    ASSERT_EQ(pm.GetStato(), spOpened);
    // What a save of the open project writes, before the failed open.
    ASSERT_TRUE(pm.Save(false, false));
    const QString ownBefore = projectText(own).join(q("\n"));
    pm.SetStato(spOpened);

    try {
        host.openProject(foreign);
        ADD_FAILURE() << "a project sealed elsewhere opened";
    } catch (const plat::Error& e) {
        // The file, the phase and the side of the row that did not open are named.
        EXPECT_TRUE(e.message().contains(foreign)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(q("fase Clienti, destinazione")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(q("riga 7"))) << e.message().toStdString();
    }
    EXPECT_EQ(pm.GetProjectFileName(), own);
    EXPECT_EQ(pm.GetStato(), spOpened);
    EXPECT_EQ(pm.ApplicationTitle, title);
    EXPECT_EQ(pm.PhaseNames(), QStringList { q("Clienti") });
    EXPECT_EQ(rules.Count(), ruleCount);
    EXPECT_EQ(host.destination().TableName, q("CLIENTI"));

    ASSERT_TRUE(pm.Save(false, false));
    EXPECT_EQ(fileBytes(foreign), foreignBefore);
    // The save wrote the open project whole: its settings and rules as they were (its rows
    // are sealed again, each time with a fresh nonce, so they are compared opened).
    EXPECT_EQ(projectText(own).join(q("\n")), ownBefore);
    EXPECT_FALSE(QFileInfo::exists(here.root() + q("/foreign/sample.bak")));
    // What was saved is still the whole project that was open.
    ImportHost again;
    EXPECT_TRUE(again.runProject(own)) << again.manager().RunError.toStdString();
    EXPECT_EQ(SampleProject::destinationRows(here.root() + q("/own")), kAccepted);
}

// Opened in the window, every value that does not open is asked again naming its phase and
// side; the project then runs into its destination, and once saved it is this
// installation's own: a run nobody watches opens it.
TEST(ProjectElsewhere, WindowAsksAgainForWhatDoesNotOpenAndRuns)
{
    DefaultRowKey key;
    for (const bool postgres : { false, true }) {
        SCOPED_TRACE(postgres ? "PostgreSQL" : "SQLite");
        testsupport::ScopedFolders here;
        PgTable pg;
        if (postgres) {
            SKIP_OR_FAIL_WITHOUT(pg.pg, "PG");
            pg.open();
        }
        const QString folder = here.root() + q("/foreign");
        QStringList lines;
        const QString project = sealedElsewhere(
            folder, kRows, postgres ? std::optional(pg.destination()) : std::nullopt, &lines);
        ASSERT_FALSE(lines.isEmpty());
        const auto rows
            = [&] { return postgres ? pg.rows() : SampleProject::destinationRows(folder); };

        plat::ScopedScriptedUi ui;
        // The user types each line again; a password alone is the password's value.
        for (const QString& line : lines)
            ui->answerPassword(line.startsWith(q("Password=")) ? line.mid(9) : line);
        ImportHost host;
        TImportManager& pm = host.manager();
        pm.Open(project, QString());
        ASSERT_TRUE(ui->allAnswered()) << ui->pendingAnswers();
        EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(q("\n")).toStdString();
        EXPECT_EQ(pm.GetProjectFileName(), project);
        EXPECT_EQ(pm.GetStato(), spModified);
        int asked = 0;
        for (const auto& question : ui->questions())
            if (question.kind == plat::ScriptedUi::Kind::InputPassword) {
                ++asked;
                EXPECT_TRUE(question.text.contains(q("fase Clienti, destinazione")))
                    << question.text.toStdString();
            }
        EXPECT_EQ(asked, lines.size());

        // The phase empties its destination first: each path writes the same rows.
        pm.AskUser = false;
        for (const bool batch : { false, true }) {
            host.log().ClearR();
            pm.DisableOptimize = !batch;
            EXPECT_TRUE(pm.ImportAll()) << pm.RunError.toStdString();
            const QString text = host.log().FullList().join(q("\n"));
            EXPECT_EQ(text.contains(q("Start BatchMove..")), batch) << text.toStdString();
            EXPECT_EQ(rows(), kAccepted) << text.toStdString();
        }
        pm.DisableOptimize = false;

        pm.AskUser = true;
        ASSERT_TRUE(pm.Save(false, false));
        if (postgres)
            pg.exec(q("DELETE FROM ") + pg.quoted());
        ImportHost unattended;
        EXPECT_TRUE(unattended.runProject(project)) << unattended.manager().RunError.toStdString();
        EXPECT_EQ(rows(), kAccepted);
    }
}

// A project with a password, sealed elsewhere: its settings lines are read with the password
// and what does not open is asked after it; the values asked are sealed anew under both, so
// the saved project runs here.
TEST(ProjectElsewhere, ProjectWithAPasswordAsksThePasswordThenWhatDoesNotOpen)
{
    DefaultRowKey key;
    testsupport::ScopedFolders here;
    const QString folder = here.root() + q("/foreign");
    QString project;
    QStringList lines;
    {
        testsupport::ScopedFolders elsewhere;
        RowCipher::setKey({});
        project = SampleProject::write(folder, kRows);
        plat::ScopedScriptedUi ui;
        ImportHost host;
        host.manager().Open(project, QString());
        host.manager().SetProjectPassword(q("chiave segreta"));
        ASSERT_TRUE(host.manager().Save(false, true));
        lines = parameterLines(project);
        RowCipher::setKey({});
    }
    ASSERT_FALSE(lines.isEmpty());
    plat::ScopedScriptedUi ui;
    ui->answerPassword(q("chiave segreta"));
    for (const QString& line : lines)
        ui->answerPassword(line);
    ImportHost host;
    TImportManager& pm = host.manager();
    pm.Open(project, QString());
    EXPECT_TRUE(ui->allAnswered()) << ui->pendingAnswers();
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(q("\n")).toStdString();
    EXPECT_EQ(host.destination().TableName, q("CLIENTI"));
    ASSERT_TRUE(pm.Save(false, false));

    ui->answerPassword(q("chiave segreta"));
    ImportHost unattended;
    EXPECT_TRUE(unattended.runProject(project)) << unattended.manager().RunError.toStdString();
    EXPECT_EQ(SampleProject::destinationRows(folder), kAccepted);
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(q("\n")).toStdString();
}

// A cancelled answer leaves the value out: the project is open, its destination not
// connected, and nothing sealed elsewhere is handed to the server.
TEST(ProjectElsewhere, CancelledAnswerOpensTheProjectWithoutTheConnection)
{
    DefaultRowKey key;
    testsupport::ScopedFolders here;
    PgTable pg;
    SKIP_OR_FAIL_WITHOUT(pg.pg, "PG");
    pg.open();
    QStringList lines;
    const QString project
        = sealedElsewhere(here.root() + q("/foreign"), kRows, pg.destination(), &lines);
    plat::ScopedScriptedUi ui;
    for (qsizetype i = 0; i < lines.size(); ++i)
        ui->answerPassword(std::nullopt);
    plat::Ui::DialogResult cancelled;
    cancelled.accepted = false;
    // The connect without its parameters fails and offers another database, which the user
    // declines.
    ui->answerDialog(q("TReSelectDB_DLG"), cancelled);
    ImportHost host;
    TImportManager& pm = host.manager();
    pm.Open(project, QString());
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(q("\n")).toStdString();
    EXPECT_EQ(pm.GetProjectFileName(), project);
    EXPECT_FALSE(host.destination().Connection && host.destination().Connection->Connected());
    for (const QString& param : host.destination().Connection->Params())
        EXPECT_FALSE(param.contains(q("Password=")) && param.size() > 9) << param.toStdString();
}

} // namespace

} // namespace projectelsewheretest
