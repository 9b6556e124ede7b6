// A query result kept in the session's file: read back through its view it shows as the memory
// table shows it (types, display texts, NULLs, accents), the file is private and lives as long
// as a view of it, and the files that ended sessions left are removed.

#include "platform/db/ResultSpill.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/db/PagedTable.h"
#include "platform/sys/Folders.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace plat;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// The session's temporary folder under a base of the test's own.
class ResultSpillTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        before = qgetenv("CALPURNA_TEMP_DIR");
        qputenv("CALPURNA_TEMP_DIR", base.path().toUtf8());
    }
    void TearDown() override { qputenv("CALPURNA_TEMP_DIR", before); }

    QTemporaryDir base;
    QByteArray before;
};

// Rows of the field kinds a result has, with NULLs, accents and an empty text.
void fill(MemTable& t)
{
    t.FieldDefs().Add(q("ID"), FieldType::ftInteger);
    t.FieldDefs().Add(q("NAME"), FieldType::ftWideString, 20);
    t.FieldDefs().Add(q("AMOUNT"), FieldType::ftFloat);
    t.FieldDefs().Add(q("BIG"), FieldType::ftLargeint);
    t.FieldDefs().Add(q("DAY"), FieldType::ftDate);
    t.FieldDefs().Add(q("AT"), FieldType::ftDateTime);
    t.FieldDefs().Add(q("FLAG"), FieldType::ftBoolean);
    t.FieldDefs().Add(q("NOTE"), FieldType::ftWideMemo);
    t.FieldDefs().Add(q("OTHER"), FieldType::ftWideString, 5);
    t.FieldDefs().Add(q("PRICE"), FieldType::ftFMTBcd, 2).precision = 12;
    // A column of SQLite's own name of a row's number.
    t.FieldDefs().Add(q("rowid"), FieldType::ftInteger);
    t.CreateDataSet();
    const struct {
        QVariant id, name, amount, big, day, at, flag, note, other, price, rowid;
    } rows[] = {
        { 1, q("Città"), 2.5, qint64(1) << 40, QDate(2024, 2, 29),
            QDateTime(QDate(2024, 3, 1), QTime(13, 45, 7, 250)), true, q("à é ü 中文"), q("x"),
            1234.5, 30 },
        { 2, QVariant(), -0.125, qint64(-7), QVariant(), QVariant(), false, QVariant(), QVariant(),
            -0.01, 10 },
        { 3, q(""), QVariant(), QVariant(), QDate(1999, 12, 31),
            QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)), QVariant(), QString(300, u'z'),
            q("Ärger"), QVariant(), 20 },
    };
    for (const auto& r : rows) {
        t.Append();
        const QVariant values[] = { r.id, r.name, r.amount, r.big, r.day, r.at, r.flag, r.note,
            r.other, r.price, r.rowid };
        ASSERT_EQ(int(std::size(values)), t.FieldCount());
        for (int c = 0; c < t.FieldCount(); ++c)
            if (!values[c].isNull())
                t.Fields(c)->setValue(values[c]);
        t.Post();
    }
}

} // namespace

TEST_F(ResultSpillTest, ARowReadBackFromTheFileShowsAsInMemory)
{
    MemTable t;
    fill(t);
    // One more than a statement of many rows holds, so that both statements write.
    std::vector<RowId> ids;
    for (int round = 0; round < 70; ++round)
        for (int pos = 0; pos < t.RecordCount(); ++pos)
            ids.push_back(t.rowIdAt(pos));
    auto spill = ResultSpill::create(t.FieldDefs(), 10);
    spill->append(t, ids);
    EXPECT_EQ(spill->rows(), qint64(ids.size()));
    std::unique_ptr<SpillView> view = spill->open();
    PagedTable& p = view->table();
    ASSERT_EQ(p.fieldCount(), t.FieldCount());
    EXPECT_EQ(p.count(), int(ids.size()));
    EXPECT_FALSE(p.editable());
    EXPECT_EQ(p.fieldDefs()[8].name, q("OTHER"));
    // An exact number of a few digits reads back in the kind of four decimals, shown alike.
    for (int c = 0; c < t.FieldCount(); ++c)
        if (c != 9) {
            EXPECT_EQ(p.fieldDefs()[c].dataType, t.FieldDefs()[c].dataType) << c;
        }
    EXPECT_TRUE(isNumericType(p.fieldDefs()[9].dataType));
    for (const int row : { 0, 1, 2, 207, 208, 209 }) {
        const RowId id = ids[size_t(row)];
        for (int c = 0; c < t.FieldCount(); ++c) {
            SCOPED_TRACE(testing::Message() << "row " << row << ", field " << c);
            EXPECT_EQ(p.isNull(row, c), t.Fields(c)->isNullAt(id));
            EXPECT_EQ(p.displayText(row, c), t.Fields(c)->displayTextAt(id));
        }
    }
    // The window holds no more than the bound.
    for (int row = 0; row < p.count(); row += 7)
        p.value(row, 0);
    EXPECT_LE(p.cachedRows(), 10);
}

TEST_F(ResultSpillTest, TheFileIsPrivateAndLivesWhileAViewOfItDoes)
{
    MemTable t;
    fill(t);
    auto spill = ResultSpill::create(t.FieldDefs(), 100);
    const QString file = spill->fileName();
    EXPECT_TRUE(file.startsWith(QDir(base.path()).absolutePath()));
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(QFile::permissions(file)
            & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
        QFileDevice::Permissions());
    spill->append(t, { t.rowIdAt(0) });
    std::unique_ptr<SpillView> view = spill->open();
    spill.reset();
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(view->table().displayText(0, 1), q("Città"));
    view.reset();
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(ResultSpillTest, TheFilesOfSessionsThatEndedAreRemoved)
{
    // A process that has ended, and this one, which runs.
    QProcess ended;
    ended.start(q("true"));
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 gone = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    const QString own = QString::number(QCoreApplication::applicationPid());
    // Another session's folder, beside this session's own.
    Folders::tempDir();
    QDir other(base.path());
    ASSERT_TRUE(other.mkpath(q("calpurna-other")));
    other.cd(q("calpurna-other"));
    const QString stale = other.filePath(q("result-%1-1.db").arg(gone));
    const QString alive = other.filePath(q("result-%1-1.db").arg(own));
    const QString foreign = other.filePath(q("notes-%1.db").arg(gone));
    for (const QString& f : { stale, alive, foreign }) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ResultSpill::removeStale();
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(alive));
    EXPECT_TRUE(QFileInfo::exists(foreign));
}
