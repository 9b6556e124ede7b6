// What a command-line run does with the project file: it reads it and never writes it, not
// even a project of an older form that the window would bring up to date; and a project
// sealed by another installation fails naming the connection whose secrets do not open.

#include "ProgramProcess.h"
#include "common/TestSupport.h"

#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "engine/core/SampleProject.h"
#include "platform/db/Connection.h"
#include "platform/sys/Paths.h"
#include "project/core/RowCipher.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace programtest;

namespace programprojectfiletest {

namespace {

QString qs(const char* s)
{
    return QString::fromUtf8(s);
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

std::string describe(const Result& r)
{
    return (qs("exit ") + QString::number(r.exitCode) + (r.finished ? qs("") : qs(" (hung)"))
        + qs("\n--- out\n") + r.out + qs("\n--- err\n") + r.err)
        .toStdString();
}

int rowsOf(const QString& db, const QString& table)
{
    plat::Connection c;
    c.setDriverName(qs("SQLite"));
    c.setParamValue(qs("Database"), db);
    c.Open();
    const auto rows = c.queryRows(qs("SELECT COUNT(*) FROM ") + table);
    return rows.isEmpty() ? -1 : rows.first().value(0).toInt();
}

// 8 customers, 6 with a city.
constexpr int kRows = 8;
constexpr int kAccepted = 6;

// A project of two phases made by the project code itself, as a program of the user's
// would make it: the document without a window and of the first form (Version 0), the
// sample phase and a second one into another table of the same database.
QString twoPhaseProject(const QString& folder)
{
    const QString sample = SampleProject::write(folder, kRows);
    const QString db = QDir(folder).filePath(qs("sample.sqlite"));
    {
        plat::Connection c;
        c.setDriverName(qs("SQLite"));
        c.setParamValue(qs("Database"), db);
        c.Open();
        c.ExecSQL(qs("CREATE TABLE COPIA (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40))"));
        if (c.InTransaction())
            c.Commit();
    }
    ChoiceListModel phases;
    RuleListModel rules;
    ImportHost host;
    TImportManager& pm = host.manager();
    pm.SetComboImportazioni(&phases);
    pm.SetListBoxRegole(&rules);
    pm.Open(sample, QString());
    pm.Version = 0;
    EXPECT_TRUE(pm.NewImport(qs("Copia")));
    EXPECT_TRUE(host.chooseKind(host.origin(), qs("CSV,TXT")));
    host.origin().PathDatabase = QDir(folder).absolutePath();
    host.origin().TableName = qs("CLIENTI.CSV");
    EXPECT_TRUE(host.chooseKind(host.destination(), qs("SQLLite Native")));
    host.destination().PathDatabase = db;
    host.destination().TableName = qs("COPIA");
    host.destination().Connection->setParamValue(qs("Database"), db);
    pm.AddMacroRegola(kindNumber(RuleKind::EmptyDestination), qs("Svuota tabella destinazione"),
        pm.ColorMacroRegole);
    pm.AddRegola(qs("ID"), qs("ID"), QString(), false);
    pm.AddRegola(qs("NOME"), qs("NOME"), QString(), false);
    pm.SaveCurImport(qs("Copia"));
    EXPECT_TRUE(pm.Save(false, true));
    host.origin().SetActive(false);
    host.destination().SetActive(false);
    // Its second save kept the first as a backup; the run must not make one.
    QFile::remove(plat::ChangeFileExt(sample, qs(".bak")));
    return sample;
}

struct Form {
    const char* name;
    std::vector<const char*> arguments; // {P}: the project, {L}: a run list naming it
};

const Form kForms[] = {
    { "Report", { "-n:{P}" } },
    { "RunAll", { "{P}", "-a" } },
    { "RunList", { "{L}" } },
};

class ProgramProjectFile : public ::testing::TestWithParam<Form> { };

TEST_P(ProgramProjectFile, RunLeavesTheProjectFileAsItWas)
{
    testsupport::ScopedFolders folders;
    RowCipher::setKey({});
    const QString folder = folders.root() + qs("/due");
    const QString project = twoPhaseProject(folder);
    const QString list = folders.root() + qs("/notte.ICF");
    writeFile(list, project.toUtf8() + "\n");
    const QByteArray before = fileBytes(project);
    const QDateTime modified = QFileInfo(project).lastModified();
    ASSERT_FALSE(before.isEmpty());

    QStringList arguments;
    for (const char* a : GetParam().arguments)
        arguments << qs(a).replace(qs("{P}"), project).replace(qs("{L}"), list);
    const Result r = run(arguments, Screen::None);
    ASSERT_TRUE(r.finished) << describe(r);
    EXPECT_EQ(r.exitCode, 0) << describe(r);
    const QString db = QDir(folder).filePath(qs("sample.sqlite"));
    EXPECT_EQ(rowsOf(db, qs("CLIENTI")), kAccepted) << describe(r);
    EXPECT_EQ(rowsOf(db, qs("COPIA")), kRows) << describe(r);

    EXPECT_TRUE(fileBytes(project) == before) << "the run rewrote the project file";
    EXPECT_EQ(QFileInfo(project).lastModified(), modified);
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(qs("sample.bak"))));
}

INSTANTIATE_TEST_SUITE_P(Forms, ProgramProjectFile, ::testing::ValuesIn(kForms),
    [](const auto& info) { return std::string(info.param.name); });

// Sealed by another installation: the run fails, says which connection's secrets do not
// open, and leaves the project and the destination alone.
TEST(ProgramSealedElsewhere, RunFailsNamingTheConnection)
{
    testsupport::ScopedFolders here;
    const QString folder = here.root() + qs("/altrove");
    QString project;
    {
        testsupport::ScopedFolders elsewhere;
        RowCipher::setKey({});
        project = SampleProject::write(folder, kRows);
    }
    RowCipher::setKey({});
    const QByteArray before = fileBytes(project);
    for (const char* form : { "-n:{P}", "{P}" }) {
        SCOPED_TRACE(form);
        const Result r = run({ qs(form).replace(qs("{P}"), project) }, Screen::None);
        ASSERT_TRUE(r.finished) << describe(r);
        EXPECT_EQ(r.exitCode, 1) << describe(r);
        EXPECT_TRUE((r.out + r.err).contains(qs("fase Clienti, destinazione, riga 7")))
            << describe(r);
        EXPECT_EQ(SampleProject::destinationRows(folder), 0) << describe(r);
        EXPECT_TRUE(fileBytes(project) == before);
    }
}

} // namespace

} // namespace programprojectfiletest
