// The grid's JSON, client-dataset and memory-table exports of a table browsed a block at a
// time, on each server: every row of the table in its order (more rows than the window holds),
// a kept edit in place of the server's value, read back from each file.

#include "common/PagedServers.h"
#include "common/TestSupport.h"
#include "grid/core/GridExports.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/PagedTable.h"
#include "platform/sys/Process.h"
#include "project/core/TImportManager.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pagedexporttest {

namespace {

using testsupport::q;

constexpr int kRows = 250;

// A member of a JSON row by its field's name in any letter case (PostgreSQL folds the names).
QJsonValue member(const QJsonValue& row, const QString& name)
{
    const QJsonObject o = row.toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

// The memory table of file: its IDs in order, and the name of the row with ID 7.
void expectRows(const QString& file, plat::MemTable::StorageFormat format)
{
    plat::MemTable back;
    back.LoadFromFile(file, format);
    ASSERT_EQ(back.RecordCount(), kRows);
    bool inOrder = true;
    int id = 0;
    for (back.First(); !back.Eof(); back.Next())
        inOrder = inOrder && back.Fields(0)->AsInteger() == ++id;
    EXPECT_TRUE(inOrder);
    ASSERT_TRUE(back.Locate(back.Fields(0)->FieldName(), 7));
    EXPECT_EQ(back.Fields(1)->AsString(), q("CAMBIATO"));
    ASSERT_TRUE(back.Locate(back.Fields(0)->FieldName(), 8));
    EXPECT_EQ(back.Fields(1)->AsString(), q("Nome 8"));
}

} // namespace

TEST(PagedExport, TheExportsWriteEveryRowWithTheKeptEditsOnEachServer)
{
    plat::Process::setOpenProgram(q("true"));
    for (const pagedservers::Server& sv : pagedservers::kServers) {
        SCOPED_TRACE(sv.name);
        QTemporaryDir dir;
        plat::Connection c;
        if (!pagedservers::openOn(c, sv, dir))
            continue;
        pagedservers::dropTable(c, q("paged_export"));
        c.ExecSQL(q("CREATE TABLE paged_export (ID INTEGER NOT NULL PRIMARY KEY, NOME "
                    "VARCHAR(20), QUOTA INTEGER)"));
        pagedservers::commit(c);
        if (!c.InTransaction())
            c.StartTransaction();
        for (int i = 1; i <= kRows; ++i)
            c.ExecSQL(q("INSERT INTO paged_export VALUES (?, ?, ?)"),
                { i, q("Nome %1").arg(i), i % 7 == 0 ? QVariant() : QVariant(i % 7) });
        pagedservers::commit(c);

        plat::PagedTable t(c, q("paged_export"));
        t.setBlockRows(16);
        t.setWindowRows(48);
        t.Open();
        // The edit of row 7, then the view far from it: the edit stays kept by the key.
        t.setValue(6, 1, q("CAMBIATO"));
        for (int row = 0; row < kRows; ++row)
            (void)t.value(row, 0);
        EXPECT_FALSE(t.cached(6));

        const QString cdc = dir.filePath(q("t.cdc"));
        GridExports::ExportClientDataSet(t, cdc);
        expectRows(cdc, plat::MemTable::StorageFormat::sfBinary);
        const QString xml = dir.filePath(q("t.xml"));
        GridExports::ExportBinary(t, xml);
        expectRows(xml, plat::MemTable::StorageFormat::sfXML);

        TImportManager project;
        const QString json = dir.filePath(q("t.json"));
        plat::PagedTable::Walk walk(t);
        int blocks = 0;
        project.ExportBlocksToJSONArray(
            [&]() -> plat::DataSet* {
                plat::MemTable* rows = walk.next();
                blocks += rows ? 1 : 0;
                return rows;
            },
            t.count(), json, true);
        EXPECT_EQ(blocks, (kRows + 15) / 16);
        QFile f(json);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.endsWith("]\r\n"));
        EXPECT_FALSE(bytes.contains("}\n")); // every line ends with CR LF
        QJsonParseError error;
        const QJsonArray rows = QJsonDocument::fromJson(bytes, &error).array();
        ASSERT_EQ(error.error, QJsonParseError::NoError);
        ASSERT_EQ(rows.size(), kRows);
        EXPECT_EQ(member(rows.at(6), q("NOME")).toString(), q("CAMBIATO"));
        EXPECT_EQ(member(rows.at(7), q("NOME")).toString(), q("Nome 8"));
        EXPECT_EQ(member(rows.at(kRows - 1), q("ID")).toInt(), kRows);
        // A null number is written as 0, as for a table in memory.
        EXPECT_EQ(member(rows.at(6), q("QUOTA")).toInt(-1), 0);
        EXPECT_LE(t.cachedRows(), t.windowRows());

        // Filtered on the server, an export writes the rows the filter keeps, as a filtered
        // table in memory does.
        t.setWhere(q("QUOTA = 1"));
        GridExports::ExportClientDataSet(t, cdc);
        plat::MemTable kept;
        kept.LoadFromFile(cdc, plat::MemTable::StorageFormat::sfBinary);
        EXPECT_EQ(kept.RecordCount(), (kRows + 6) / 7);
        t.setWhere(QString());
        pagedservers::dropTable(c, q("paged_export"));
    }
}

} // namespace pagedexporttest
