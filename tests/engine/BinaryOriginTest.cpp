// A delimited origin that holds NUL bytes once its encoding is known is refused, naming the
// file, at any size; the same customers written as UTF-16 or UTF-32, with or without a byte
// order mark, are read as such and imported.
#include "common/TestSupport.h"
#include "engine/core/ImportHost.h"
#include "engine/core/SampleProject.h"
#include "platform/db/Connection.h"
#include "project/core/TImportManager.h"

#include <QFile>
#include <QStringEncoder>
#include <gtest/gtest.h>

namespace binaryorigintest {

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// ASSERT_TRUE returns from the enclosing function on failure, so this helper has to return void. A
// failed open ends only the helper and marks the test failed, and the calling test goes on.
void rewrite(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file that cannot be opened yields an empty array, the same result as an empty file.
QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The input is decoded from UTF-8 first, then written in the target encoding. The byte order mark
// appears only when the flag asks for it, so the same text can be produced with and without one.
QByteArray encoded(const QByteArray& utf8, QStringEncoder::Encoding encoding, bool bom)
{
    QStringEncoder enc(
        encoding, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return enc(QString::fromUtf8(utf8));
}

// The customers' names in the sample database, in ID order.
QStringList namesOf(const QString& folder)
{
    plat::Connection c;
    c.setDriverName(q("SQLite"));
    c.setParamValue(q("Database"), folder + q("/sample.sqlite"));
    c.Open();
    QStringList out;
    // The fixed order by ID lets the lists of two runs be compared element by element.
    for (const QVariantList& row : c.queryRows(q("SELECT NOME FROM CLIENTI ORDER BY ID")))
        out << row.value(0).toString();
    return out;
}

} // namespace

TEST(BinaryOrigin, FilesWithNulBytesAreRefusedNamingTheFileAtAnySize)
{
    struct Case {
        const char* name;
        bool large;
    };
    for (const Case c : { Case { "small", false }, Case { "large", true } }) {
        testsupport::ScopedFolders folders;
        const QString folder = folders.root() + q("/bin");
        const QString project = SampleProject::write(folder, 12);
        const QString csv = folder + q("/clienti.csv");
        QByteArray bytes = readAll(csv);
        if (c.large) {
            // Past the size from which the reader checks the text on its way.
            QByteArray rows;
            // The target is 17 * 1048576 = 17825792 bytes. Rows grow from 18 bytes
            // (100;Nome100;Roma and the line end) to 24 at six digits, which makes roughly 750,000
            // rows.
            for (int i = 100; rows.size() < (17 << 20); ++i)
                rows += QByteArray::number(i) + ";Nome" + QByteArray::number(i) + ";Roma\r\n";
            bytes += rows;
        }
        // The explicit length carries the bytes past the first NUL; without it the array would
        // stop at 999;Bin. The row goes in last, so in the large case the NUL bytes come only
        // after all the valid rows.
        bytes += QByteArray("999;Bin\0ary;Ro\0\x01\x02ma\r\n", 22);
        rewrite(csv, bytes);
        // Both paths run on the same project folder, each with a new host, so the flag and the
        // error text of one run do not reach the next.
        for (const bool recordLoop : { false, true }) {
            SCOPED_TRACE(recordLoop ? "record loop" : "batch path");
            ImportHost host;
            host.manager().DisableOptimize = recordLoop;
            QStringList log;
            EXPECT_FALSE(host.runProject(project, {}, &log)) << c.name;
            const QString why = host.manager().RunError;
            EXPECT_TRUE(why.contains(csv)) << c.name << ": " << why.toStdString();
            EXPECT_TRUE(why.contains(q("NUL"))) << c.name << ": " << why.toStdString();
            // A refused run must leave no rows at all, not even those of the valid lines before
            // the NUL bytes.
            EXPECT_EQ(SampleProject::destinationRows(folder), 0) << c.name;
        }
    }
}

TEST(BinaryOrigin, Utf16AndUtf32FilesAreReadAsSuch)
{
    struct Case {
        const char* name;
        QStringEncoder::Encoding encoding;
        bool bom;
    };
    const Case cases[] = {
        { "UTF-16 LE with BOM", QStringEncoder::Utf16LE, true },
        { "UTF-16 BE without BOM", QStringEncoder::Utf16BE, false },
        { "UTF-32 LE with BOM", QStringEncoder::Utf32LE, true },
        { "UTF-32 BE with BOM", QStringEncoder::Utf32BE, true },
        { "UTF-32 LE without BOM", QStringEncoder::Utf32LE, false },
        { "UTF-32 BE without BOM", QStringEncoder::Utf32BE, false },
    };
    // Declared outside the block because the names, taken from a run on the unconverted file, are
    // the reference for each encoding below.
    QStringList expectedNames;
    {
        testsupport::ScopedFolders folders;
        const QString folder = folders.root() + q("/plain");
        const QString project = SampleProject::write(folder, 12);
        ImportHost host;
        ASSERT_TRUE(host.runProject(project));
        expectedNames = namesOf(folder);
        // Stops the test here if the reference is not complete: an empty list would otherwise
        // match an import that wrote nothing. Of 12 customers, numbers 4, 8 and 12 are turned
        // away, leaving 9.
        ASSERT_EQ(expectedNames.size(), 9);
    }
    for (const Case& c : cases) {
        testsupport::ScopedFolders folders;
        const QString folder = folders.root() + q("/wide");
        const QString project = SampleProject::write(folder, 12);
        const QString csv = folder + q("/clienti.csv");
        // The arguments are evaluated before the call, so the file is read in full before rewrite
        // truncates it.
        rewrite(csv, encoded(readAll(csv), c.encoding, c.bom));
        for (const bool recordLoop : { false, true }) {
            SCOPED_TRACE(recordLoop ? "record loop" : "batch path");
            ImportHost host;
            host.manager().DisableOptimize = recordLoop;
            QStringList log;
            EXPECT_TRUE(host.runProject(project, {}, &log))
                << c.name << ": " << host.manager().RunError.toStdString() << "\n"
                << log.join(q("\n")).toStdString();
            // The log line must be present exactly when the record loop is off. This shows that
            // the flag really chose the path, so that the two runs do not test the same one twice.
            EXPECT_EQ(log.join(q("\n")).contains(q("Start BatchMove")), !recordLoop) << c.name;
            // Every fourth customer has no city and is turned away; the names arrive whole.
            EXPECT_EQ(SampleProject::destinationRows(folder), 9) << c.name;
            EXPECT_EQ(namesOf(folder), expectedNames) << c.name;
        }
    }
}

} // namespace binaryorigintest
