// The private SQL examples' export without its window: the filter of category, driver and
// search text over a small PRIVATE.BIN (quotes, "%" and the interface language's column
// included), the driver list, and the exported file read back.
#include "tools/core/TPrivateTutorCore.h"

#include "common/TestSupport.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "project/core/SqlLibraryTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace privatetutortest {

using testsupport::q;

namespace {

struct Example {
    int id;
    const char* driver;
    int tipo;
    const char* description;
    const char* english;
    const char* keys;
};

// The rows differ just enough for the filter cases to tell them apart: a quote stands in the
// description of row 1 and in the keys of row 5, and only row 3 has a percent sign. The ids skip
// 4, so ids copied instead of numbered anew would show in an export.
const Example kExamples[] = {
    { 1, "SQLite", 1, "Clienti dell'anno", "Customers of the year", "SELECT CLIENTI" },
    { 2, "PG", 2, "Trigger degli ordini", "Orders trigger", "TRIGGER ORDINI" },
    { 3, "SQLite", 1, "Sconto del 100%", "Full discount", "SUM" },
    { 5, "DB2", 6, "Script di pulizia", "Clean-up script", "DELETE l'archivio" },
};

QByteArray bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class PrivateTutor : public ::testing::Test {
protected:
    // Builds the library before each test but leaves the core unloaded, so a test has to call
    // core.Load before it filters or exports. The PRIVATE folder is not made here; loadOrCreate
    // has to cope with its absence.
    void SetUp() override
    {
        file = dir.filePath(q("PRIVATE/PRIVATE.BIN"));
        plat::MemTable t;
        SqlLibraryTable::loadOrCreate(t, file);
        for (const Example& e : kExamples) {
            t.Append();
            t.FieldByName(q("ID"))->setAsInteger(e.id);
            t.FieldByName(q("DRIVER"))->setAsString(q(e.driver));
            t.FieldByName(q("TIPO"))->setAsInteger(e.tipo);
            // The SQL text is derived from the id, so row 3 holds "SELECT 3" and an exported row
            // can be traced to its source even after its ID has changed. NOTE is never set, which
            // the export test relies on.
            t.FieldByName(q("TESTO"))->setAsString(q("SELECT %1").arg(e.id));
            t.FieldByName(q("DESCRIZIONE"))->setAsString(QString::fromUtf8(e.description));
            t.FieldByName(q("DESCRIZIONE_EN"))->setAsString(q(e.english));
            t.FieldByName(q("CHIAVI"))->setAsString(q(e.keys));
            t.Post();
        }
        SqlLibraryTable::save(t, file);
    }

    // Collects the ids in the query's own order, so the expected lists check the order as well as
    // the choice of rows. The walk leaves the cursor at the end; call First() before reading a
    // field afterwards.
    QList<int> shown() const
    {
        QList<int> ids;
        plat::MemTable& rows = core.FDQuery1();
        for (rows.First(); !rows.Eof(); rows.Next())
            ids << rows.FieldByName(q("ID"))->AsInteger();
        return ids;
    }

    // Declared first and so destroyed last: the folder outlives the core that loaded a file from
    // it.
    QTemporaryDir dir;
    QString file;
    TPrivateTutorCore core;
};

} // namespace

TEST_F(PrivateTutor, TheFilterKeepsCategoryDriverAndSearchTextTogether)
{
    // Category 7 and driver "All" each switch their condition off: no row has TIPO 7, yet the
    // first case expects all four ids. An empty search text does the same for the text condition.
    const struct {
        int category;
        const char* driver;
        const char* search;
        const char* column;
        QList<int> ids;
    } cases[] = {
        { 7, "All", "", "DESCRIZIONE", { 1, 2, 3, 5 } },
        { 1, "All", "", "DESCRIZIONE", { 1, 3 } },
        { 6, "All", "", "DESCRIZIONE", { 5 } },
        { 7, "SQLite", "", "DESCRIZIONE", { 1, 3 } },
        { 1, "PG", "", "DESCRIZIONE", {} },
        { 7, "All", "dell'anno", "DESCRIZIONE", { 1 } }, // a quote in the description
        { 7, "All", "l'archivio", "DESCRIZIONE", { 5 } }, // a quote in the keys
        { 7, "All", "clienti", "DESCRIZIONE", { 1 } }, // either case
        { 2, "All", "clienti", "DESCRIZIONE", {} }, // within the category only
        { 7, "PG", "ordini", "DESCRIZIONE", { 2 } },
        { 7, "All", "100%", "DESCRIZIONE", { 3 } },
        { 7, "All", "%", "DESCRIZIONE", { 3 } }, // no wildcard: the sign itself
        { 7, "All", "_", "DESCRIZIONE", {} },
        { 7, "All", "customers", "DESCRIZIONE_EN", { 1 } },
        { 7, "All", "customers", "DESCRIZIONE", {} },
        { 7, "All", "' OR '1'='1", "DESCRIZIONE", {} },
        { 7, "SQLite' OR DRIVER <> '", "", "DESCRIZIONE", {} },
        // A column that is not one of the layout's falls back to the Italian one.
        { 7, "All", "pulizia", "TESTO\" FROM FDMemTable2 --", { 5 } },
    };
    core.Load(file);
    for (const auto& c : cases) {
        // Each case sets all four inputs, because the core keeps them between refreshes and a
        // value left from the case before would change the result.
        core.Category = c.category;
        core.DriverFilter = q(c.driver);
        core.SearchText = QString::fromUtf8(c.search);
        core.DescriptionColumn = q(c.column);
        core.RefreshQuery();
        EXPECT_EQ(shown(), c.ids) << c.category << " " << c.driver << " " << c.search << " "
                                  << c.column;
    }
    // The grid's second column: the description in the interface language.
    core.Category = 7;
    core.DriverFilter = q("All");
    core.SearchText.clear();
    core.DescriptionColumn = q("DESCRIZIONE_EN");
    core.RefreshQuery();
    plat::MemTable& rows = core.FDQuery1();
    EXPECT_EQ(rows.Fields(1)->FieldName(), q("DESCRIZIONE_CALC"));
    rows.First();
    EXPECT_EQ(rows.FieldByName(q("DESCRIZIONE_CALC"))->AsString(), q("Customers of the year"));
    EXPECT_EQ(rows.FieldByName(q("GENERE"))->AsString(), q("P"));
}

TEST_F(PrivateTutor, TheDriverListNamesEachDriverOnce)
{
    const QStringList drivers = TPrivateTutorCore::drivers();
    EXPECT_EQ(drivers.first(), q("All"));
    EXPECT_EQ(drivers.count(q("DB2")), 1);
    // A set drops repeats, so equal sizes mean that no driver is listed twice.
    EXPECT_EQ(drivers.size(), QSet<QString>(drivers.begin(), drivers.end()).size());
    EXPECT_TRUE(drivers.contains(q("PGRest")));
}

TEST_F(PrivateTutor, TheExportHoldsTheRowsShownWithFreshIdsAndTheLibraryStaysAsItWas)
{
    // Taken before Load, so the comparison at the end covers loading, both refreshes and both
    // exports.
    const QByteArray library = bytes(file);
    core.Load(file);
    core.Category = 1;
    core.RefreshQuery();
    const QString out = dir.filePath(q("esempi.bin"));
    QList<int> progress;
    // The callback gets a count that starts at 1 and the number of rows shown, here (1, 2) and
    // then (2, 2); Export returns that number too. The callback may be left out, as in the second
    // export below.
    EXPECT_EQ(core.Export(out,
                  [&](int done, int total) {
                      EXPECT_EQ(total, 2);
                      progress << done;
                  }),
        2);
    EXPECT_EQ(progress, QList<int>({ 1, 2 }));
    plat::MemTable back;
    back.LoadFromFile(out);
    // The file has the library's full layout and not the columns of the grid's query, so it can be
    // loaded as a library in its turn.
    EXPECT_EQ(back.GetFieldNames(), SqlLibraryTable::fieldNames());
    ASSERT_EQ(back.RecordCount(), 2);
    back.First();
    EXPECT_EQ(back.FieldByName(q("ID"))->AsInteger(), 1);
    EXPECT_EQ(back.FieldByName(q("TESTO"))->AsString(), q("SELECT 1"));
    EXPECT_EQ(back.FieldByName(q("DESCRIZIONE_EN"))->AsString(), q("Customers of the year"));
    EXPECT_TRUE(back.FieldByName(q("NOTE"))->IsNull());
    back.Next();
    EXPECT_EQ(back.FieldByName(q("ID"))->AsInteger(), 2); // was 3 in the library
    EXPECT_EQ(back.FieldByName(q("DESCRIZIONE"))->AsString(), q("Sconto del 100%"));

    // A second export into the same file replaces it.
    core.Category = 6;
    core.RefreshQuery();
    EXPECT_EQ(core.Export(out), 1);
    back.LoadFromFile(out);
    // One row and not three: the two rows of the first export are gone. Numbering starts again, so
    // the row with id 5 in the library has ID 1 here.
    ASSERT_EQ(back.RecordCount(), 1);
    EXPECT_EQ(back.FieldByName(q("ID"))->AsInteger(), 1);
    EXPECT_EQ(back.FieldByName(q("DRIVER"))->AsString(), q("DB2"));
    EXPECT_EQ(bytes(file), library);
}

TEST_F(PrivateTutor, AMissingLibraryIsMadeEmptyAndAnUnwritableExportKeepsNothing)
{
    const QString missing = dir.filePath(q("ALTRO/PRIVATE/PRIVATE.BIN"));
    core.Load(missing);
    EXPECT_TRUE(QFileInfo::exists(missing));
    EXPECT_TRUE(core.FDQuery1().IsEmpty());
    EXPECT_EQ(core.FDMemTable2().GetFieldNames(), SqlLibraryTable::fieldNames());
    core.Load(file);
    // Export does not make missing folders, whereas Load above made both levels of its path. The
    // failure must come as plat::Error and leave no partial file.
    EXPECT_THROW(core.Export(dir.filePath(q("nessuna/cartella/x.bin"))), plat::Error);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(q("nessuna/cartella/x.bin"))));
}

} // namespace privatetutortest
