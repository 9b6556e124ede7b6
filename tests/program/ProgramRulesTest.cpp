// The calpurna program on projects whose rules or files ask for more than the sample's: a phase
// that wants its origin file from the user, and an origin file with lines that hold no record
// or a value that does not convert. The rows are read back from the destination.

#include "ProgramProcess.h"
#include "common/TestSupport.h"

#include "engine/core/SampleProject.h"
#include "platform/db/Connection.h"
#include "project/core/RuleKind.h"
#include "project/core/ValueRuleParams.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace programtest;

namespace {

// The sample project, its customers going into the sample's own SQLite table, with more
// rules after the sample's.
QString sampleWith(const QString& folder, int rows, QList<SampleProject::Destination::Rule> more)
{
    QDir().mkpath(folder);
    const QString db = QDir(folder).absoluteFilePath(u8("sample.sqlite"));
    SampleProject::write(folder, rows); // the database with its empty table
    SampleProject::Destination dest;
    dest.Params.insert(u8("Database"), db);
    dest.PathDatabase = db;
    dest.MoreRules = std::move(more);
    return SampleProject::write(folder, rows, dest);
}

// A phase with the rule "ask for the origin file" (kind 61), run by nobody: without a FILE=
// parameter the run fails saying what it lacked and imports nothing; with one it imports
// that file.
TEST(ProgramAskForOrigin, WithoutAUserTheRunNeedsTheFileParameter)
{
    testsupport::ScopedFolders folders;
    const QString folder = folders.root() + u8("/sample");
    const QString project = sampleWith(
        folder, 20, { { kindNumber(RuleKind::AskOriginDatabase), u8(" "), u8(" "), u8(" ") } });
    const QString other = folders.root() + u8("/altri");
    SampleProject::write(other, 8); // 8 customers, 6 of them with a city

    struct Case {
        const char* name;
        QStringList arguments;
        bool viaList;
        int exitCode;
        int rows;
    };
    const QString list = folders.root() + u8("/notte.ICF");
    const Case cases[] = {
        { "RunAll", { project, u8("-a") }, false, 1, 0 },
        { "Report", { u8("-n:") + project }, false, 1, 0 },
        { "RunListWithoutFile", { list }, true, 1, 0 },
        { "RunListWithFile", { list }, true, 0, 6 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.viaList) {
            const QByteArray entry
                = c.rows > 0 ? (project + u8(";FILE=") + other).toUtf8() : project.toUtf8();
            replaceFile(list, entry + "\n");
        }
        const Result r = run(c.arguments, Screen::None);
        ASSERT_TRUE(r.finished) << shown(r);
        EXPECT_FALSE(r.crashed) << shown(r);
        EXPECT_EQ(r.exitCode, c.exitCode) << shown(r);
        EXPECT_EQ(SampleProject::destinationRows(folder), c.rows) << shown(r);
        if (c.rows > 0) {
            // The run list's process report names the file the entry imported.
            QFile report(QDir(folder).absoluteFilePath(u8("process.txt")));
            ASSERT_TRUE(report.open(QIODevice::ReadOnly)) << shown(r);
            EXPECT_TRUE(QString::fromUtf8(report.readAll()).contains(u8("FILE=") + other))
                << shown(r);
        }
        if (c.exitCode != 0) {
            const QString all = r.out + r.err;
            EXPECT_TRUE(all.contains(u8("Richiedi file origine"))) << shown(r);
            EXPECT_TRUE(all.contains(u8("FILE="))) << shown(r);
        }
    }
}

// Every line of the origin is accounted for: the summary's imported, discarded and left-out
// lines and the blank lines (told under a code of their own) add up to the data lines of the
// file, and the rows read back are the imported ones.
TEST(ProgramSummary, TheCountsAddUpToTheLinesReadWithBadLines)
{
    testsupport::ScopedFolders folders;
    const QString folder = folders.root() + u8("/sample");
    const QString project = SampleProject::write(folder, 4);
    // Nine data lines: six good customers, one without a city (turned away by the accept
    // rule), one whose key is no number and one that holds no separator at all.
    replaceFile(QDir(folder).absoluteFilePath(u8("clienti.csv")),
        "ID;NOME;CITTA\r\n"
        "1;Anna;Roma\r\n"
        "2;Bruno;Pisa\r\n"
        "questa riga non ha separatori\r\n"
        "3;Carla;Bari\r\n"
        "\r\n"
        "abc;Dario;Lecce\r\n"
        "4;Elena;\r\n"
        "   \r\n"
        "5;Fabio;Torino\r\n"
        "6;Gina;Roma\r\n"
        "7;Ugo;Pisa\r\n");
    const int dataLines = 11;

    const Result r = run({ u8("-n:") + project }, Screen::None);
    ASSERT_TRUE(r.finished) << shown(r);
    // The key that is no number was refused: the run ended with errors.
    EXPECT_EQ(r.exitCode, 3) << shown(r);
    const QRegularExpression summary(
        u8("Elaborati:(\\d+) Importare n\\.(\\d+) Updating:(\\d+) "
           "deleting:(\\d+) discarded:(\\d+)(?: skipped:\\d+)?(?: left out:(\\d+))?"));
    const QRegularExpressionMatch m = summary.match(r.out);
    ASSERT_TRUE(m.hasMatch()) << shown(r);
    const int inserted = m.captured(2).toInt();
    const int updated = m.captured(3).toInt();
    const int deleted = m.captured(4).toInt();
    const int discarded = m.captured(5).toInt();
    const int leftOut = m.captured(6).toInt();
    EXPECT_EQ(inserted, 6) << shown(r);
    EXPECT_EQ(discarded, 2) << shown(r);
    EXPECT_EQ(leftOut, 1) << shown(r);
    const QRegularExpression blank(
        u8("\\[E75\\] .*: (\\d+) righe vuote non caricate \\(la prima: riga (\\d+)\\)"));
    const QRegularExpressionMatch b = blank.match(r.out);
    ASSERT_TRUE(b.hasMatch()) << shown(r);
    EXPECT_EQ(b.captured(1).toInt(), 2) << shown(r);
    EXPECT_EQ(b.captured(2).toInt(), 6) << shown(r);
    EXPECT_EQ(inserted + updated + deleted + discarded + leftOut + b.captured(1).toInt(), dataLines)
        << shown(r);
    EXPECT_EQ(SampleProject::destinationRows(folder), inserted) << shown(r);
    // Each line not imported is named with its number in the report.
    EXPECT_TRUE(r.out.contains(u8("line 4: the line holds no separator"))) << shown(r);
    EXPECT_TRUE(r.out.contains(u8("abc"))) << shown(r);
}

// A variable given on the command line takes the place of the one the project stores, and
// the report says so: the accept rule keeps the customers of the variable's city.
TEST(ProgramVariable, TheCommandLineValueTakesThePlaceOfTheStoredOne)
{
    testsupport::ScopedFolders folders;
    const QString folder = folders.root() + u8("/sample");
    QDir().mkpath(folder);
    const QString db = QDir(folder).absoluteFilePath(u8("sample.sqlite"));
    SampleProject::write(folder, 20); // the database with its empty table
    SampleProject::Destination dest;
    dest.Params.insert(u8("Database"), db);
    dest.PathDatabase = db;
    // Accept the record when CITTA equals the variable (text page, condition "uguale").
    dest.MoreRules = { { kindNumber(RuleKind::AcceptOrigin), u8("CITTA"), u8(" "),
        ruleparams::AcceptParams { 0, 2, u8("CITTA_SCELTA"), true }.encode() } };
    dest.Variables = QStringList { u8("CITTA_SCELTA=Roma") };
    const QString project = SampleProject::write(folder, 20, dest);

    struct Case {
        const char* name;
        QString argument;
        const char* city;
        bool told;
    };
    const Case cases[] = {
        { "Stored", u8("-n:") + project, "Roma", false },
        { "CommandLine", u8("-n:-p:[CITTA_SCELTA=Pisa]") + project, "Pisa", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = run({ c.argument }, Screen::None);
        ASSERT_TRUE(r.finished) << shown(r);
        EXPECT_EQ(r.exitCode, 0) << shown(r);
        plat::Connection conn;
        conn.setDriverName(u8("SQLite"));
        conn.setParamValue(u8("Database"), db);
        conn.Open();
        QStringList cities;
        for (const QVariantList& row :
            conn.queryRows(u8("SELECT CITTA, COUNT(*) FROM CLIENTI GROUP BY CITTA")))
            cities << row.value(0).toString() + u8("=") + row.value(1).toString();
        conn.Close();
        // Three customers live in each city of the sample.
        EXPECT_EQ(cities, QStringList { u8(c.city) + u8("=3") }) << shown(r);
        const QString told = u8("Variabile CITTA_SCELTA: il valore della riga di comando \"Pisa\" "
                                "prende il posto di quello del progetto \"Roma\"");
        EXPECT_EQ(r.out.contains(told), c.told) << shown(r);
    }
}

} // namespace
