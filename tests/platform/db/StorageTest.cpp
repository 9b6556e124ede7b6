// The compact storage under the datasets: texts of every length and script, arena
// compaction after many rewrites, id reuse, and nulls in every column kind.

#include "DbTestUtil.h"

#include "platform/db/DateCell.h"
#include "platform/db/RecordStore.h"
#include "platform/rtl/Error.h"

#include <gtest/gtest.h>

using namespace plat;

namespace storagetest {

namespace {

QString textFor(int i, int round)
{
    // Short Latin-1, short non-Latin-1, long Latin-1 and long UTF-16 texts in turn.
    switch (i % 4) {
    case 0:
        return QString("r%1-%2").arg(i).arg(round);
    case 1:
        return QString::fromUtf8("\u4e2d%1").arg(i % 10);
    case 2:
        return QString("riga %1 giro %2 ").arg(i).arg(round).repeated(3);
    default:
        return QString::fromUtf8("\u00e8\u20ac\U0001F600 %1/%2 ").arg(i).arg(round).repeated(4);
    }
}

} // namespace

TEST(Storage, TextsSurviveRewritesAndCompaction)
{
    MemTable t;
    t.FieldDefs().Add("ID", FieldType::ftInteger);
    t.FieldDefs().Add("TXT", FieldType::ftWideMemo);
    t.CreateDataSet();
    const int n = 2000;
    for (int i = 0; i < n; ++i)
        t.AppendRecord({ i, textFor(i, 0) });
    Field* id = t.FieldByName("ID");
    Field* txt = t.FieldByName("TXT");
    // Enough rewrites of long texts to compact the arena several times.
    for (int round = 1; round <= 12; ++round) {
        for (t.First(); !t.Eof(); t.Next()) {
            t.Edit();
            txt->setAsString(textFor(id->AsInteger(), round));
            t.Post();
        }
    }
    int checked = 0;
    for (t.First(); !t.Eof(); t.Next(), ++checked)
        ASSERT_EQ(txt->AsString(), textFor(id->AsInteger(), 12)) << id->AsInteger();
    EXPECT_EQ(checked, n);
    // The arena holds little more than the live texts.
    EXPECT_LT(t.store()->memoryBytes(), size_t(4 << 20));
}

TEST(Storage, NullsOfEveryKindAndReusedIds)
{
    MemTable t;
    const FieldType types[] = { FieldType::ftInteger, FieldType::ftFloat, FieldType::ftBCD,
        FieldType::ftDate, FieldType::ftString, FieldType::ftBlob, FieldType::ftVariant,
        FieldType::ftBoolean, FieldType::ftDataSet };
    int i = 0;
    for (FieldType ft : types)
        t.FieldDefs().Add(QString("F%1").arg(i++), ft, ft == FieldType::ftString ? 10 : 0);
    t.CreateDataSet();
    const QVariantList full = { 1, 2.5, 3.25, QDate(2024, 2, 29), "x", QByteArray("\0b", 2),
        QVariant::fromValue(QStringList { "a" }), true, QByteArray("nested") };
    t.AppendRecord(full);
    t.AppendRecord({});
    for (int k = 0; k < t.FieldCount(); ++k) {
        t.First();
        EXPECT_FALSE(t.Fields(k)->IsNull()) << k;
        t.Next();
        EXPECT_TRUE(t.Fields(k)->IsNull()) << k;
    }
    // Delete the full record and append: the reused id starts with every cell null.
    t.First();
    t.Delete();
    t.AppendRecord({});
    for (t.First(); !t.Eof(); t.Next())
        for (Field* f : t.Fields())
            EXPECT_TRUE(f->IsNull()) << f->FieldName().toStdString();
}

TEST(Storage, EditThroughOneCursorOfARecordAnotherDeletedFails)
{
    MemTable a, b;
    dbtest::makeNames(a, { "x", "y" });
    b.CloneCursor(a);
    b.First();
    b.Edit();
    b.FieldByName("NAME")->setAsString("z");
    a.First();
    a.Delete();
    EXPECT_THROW(b.Post(), DataSetError);
    EXPECT_EQ(b.State(), dsEdit);
    b.Cancel();
    EXPECT_EQ(dbtest::column(b), QStringList({ "y" }));
}

TEST(Storage, LocateOnADescendingIndexUsesItsOrder)
{
    MemTable t;
    dbtest::makeNames(t, { "b", "a", "c", "a" });
    t.setIndexFieldNames("NAME:D;ID:D");
    ASSERT_TRUE(t.Locate("NAME", "a"));
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 4);
    EXPECT_EQ(t.RecNo(), 3);
    EXPECT_FALSE(t.Locate("NAME", "bb"));
}

// Texts written as UTF-8 bytes (a text file's values) read, order, match and bind as the same
// texts written as strings, and a table read a block at a time keeps them apart.
TEST(Storage, Utf8TextsBehaveAsTheSameStrings)
{
    const QStringList texts = {
        QString(), // empty, not null
        QStringLiteral("abc"),
        QStringLiteral("a long ascii text past the inline cell"),
        QString::fromUtf8("Forl\u00ec"),
        QString::fromUtf8("Citt\u00e0 di Castello, a long one"),
        QString::fromUtf8("\u4e2d\u6587"),
        QString::fromUtf8("\u00e8\u20ac\U0001F600 and more text after it"),
        QString::fromUtf8("\u00c0bc"),
        QString::fromUtf8("yes \u00e8"),
    };
    MemTable t;
    t.FieldDefs().Add("U8", FieldType::ftWideString, 100);
    t.FieldDefs().Add("U16", FieldType::ftWideString, 100);
    t.CreateDataSet();
    for (int round = 0; round < 2; ++round) {
        // The second round refills the emptied table, as the next block of a text origin does.
        if (round)
            t.EmptyDataSet();
        const std::vector<RowId> rows = t.BulkAppend(size_t(texts.size()));
        RecordStore& s = *t.store();
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const QByteArray utf8 = texts[i].toUtf8();
            s.setUtf8(0, rows[size_t(i)], utf8.constData(), utf8.size());
            s.setText(1, rows[size_t(i)], texts[i]);
        }
        t.EndBulkAppend();
        ASSERT_EQ(t.RecordCount(), texts.size());
        Field* u8 = t.FieldByName("U8");
        Field* u16 = t.FieldByName("U16");
        int i = 0;
        for (t.First(); !t.Eof(); t.Next(), ++i) {
            SCOPED_TRACE(texts[i].toStdString());
            EXPECT_FALSE(u8->IsNull());
            EXPECT_EQ(u8->AsString(), texts[i]);
            EXPECT_EQ(u8->Value(), u16->Value());
            EXPECT_EQ(u8->AsBoolean(), u16->AsBoolean());
            TextRef ref;
            ASSERT_TRUE(u8->currentText(ref));
            std::string bytes;
            ref.appendUtf8(bytes);
            EXPECT_EQ(QByteArray::fromStdString(bytes), texts[i].toUtf8());
            EXPECT_TRUE(ref.isUtf8());
            // Written as a string, its bytes are UTF-8 as they stand only when ASCII.
            const bool ascii = texts[i].toUtf8().size() == texts[i].size();
            ASSERT_TRUE(u16->currentText(ref));
            EXPECT_EQ(ref.isUtf8(), ascii);
        }
        // Orders among themselves as the same strings do.
        for (size_t a = 0; a < rows.size(); ++a)
            for (size_t b = 0; b < rows.size(); ++b) {
                const int x = s.compare(0, rows[a], rows[b], false);
                const int y = s.compare(1, rows[a], rows[b], false);
                EXPECT_EQ(x < 0, y < 0) << a << " " << b;
                EXPECT_EQ(x == 0, y == 0) << a << " " << b;
                EXPECT_EQ(s.compare(0, rows[a], rows[b], true) == 0,
                    s.compare(1, rows[a], rows[b], true) == 0);
            }
        // Found by the same keys, whole, by their start and ignoring case.
        for (const QString& text : texts) {
            SCOPED_TRACE(text.toStdString());
            ASSERT_TRUE(t.Locate("U8", text));
            EXPECT_EQ(u16->AsString(), text);
            ASSERT_TRUE(t.Locate("U8", text.toUpper(), loCaseInsensitive));
            EXPECT_EQ(u16->AsString(), text);
            if (text.size() > 2) {
                ASSERT_TRUE(t.Locate("U8", text.left(2), loPartialKey));
                EXPECT_TRUE(u16->AsString().startsWith(text.left(2)));
            }
        }
        // An ASCII cell written again as a Latin-1 string is no longer UTF-8 as it stands.
        for (qsizetype i = 1; i <= 2; ++i) {
            s.setText(0, rows[size_t(i)], texts[i] + QString::fromUtf8("\u00e8"));
            TextRef ref = s.textRef(0, rows[size_t(i)]);
            EXPECT_TRUE(ref.latin1());
            EXPECT_FALSE(ref.isUtf8()) << i;
        }
    }
}

// Two stores of one structure exchange their rows whole (short and long texts, nulls,
// numbers, the order), each keeping its own log; a store of another structure, or one whose
// log holds an entry, exchanges nothing.
TEST(Storage, StoresOfOneStructureExchangeTheirRowsWhole)
{
    auto make = [](MemTable& t, const char* extra) {
        t.FieldDefs().Add("ID", FieldType::ftInteger);
        t.FieldDefs().Add("TXT", FieldType::ftWideMemo);
        t.FieldDefs().Add(extra, FieldType::ftFloat);
        t.CreateDataSet();
    };
    auto fill = [](MemTable& t, int n, int round) {
        for (int i = 0; i < n; ++i)
            t.AppendRecord(
                { i, textFor(i, round), i % 3 == 0 ? QVariant() : QVariant(i * 0.5 + round) });
    };
    auto rows = [](MemTable& t) {
        QStringList out;
        for (t.First(); !t.Eof(); t.Next())
            out << QStringLiteral("%1|%2|%3")
                       .arg(t.Fields(0)->AsString(), t.Fields(1)->AsString(),
                           t.Fields(2)->IsNull() ? QStringLiteral("null")
                                                 : t.Fields(2)->AsString());
        return out;
    };
    MemTable a, b;
    make(a, "VAL");
    make(b, "VAL");
    fill(a, 300, 1);
    fill(b, 70, 2);
    // A deleted record leaves a free id in one store only.
    b.First();
    b.Delete();
    const QStringList rowsA = rows(a), rowsB = rows(b);
    ASSERT_TRUE(a.store()->exchangeRows(*b.store()));
    a.EndBulkAppend();
    b.EndBulkAppend();
    EXPECT_EQ(rows(a), rowsB);
    EXPECT_EQ(rows(b), rowsA);
    // The exchanged rows take edits and new records as rows of their own store.
    a.Last();
    a.Edit();
    a.Fields(1)->setAsString(textFor(3, 9));
    a.Post();
    a.AppendRecord({ 1000, textFor(2, 9), 1.5 });
    EXPECT_EQ(a.RecordCount(), rowsB.size() + 1);
    EXPECT_EQ(rows(b), rowsA);

    MemTable other;
    other.FieldDefs().Add("ID", FieldType::ftInteger);
    other.FieldDefs().Add("TXT", FieldType::ftWideMemo);
    other.FieldDefs().Add("VAL", FieldType::ftWideMemo);
    other.CreateDataSet();
    fill(other, 5, 3);
    const QStringList before = rows(a);
    EXPECT_FALSE(a.store()->exchangeRows(*other.store()));
    MemTable logged;
    make(logged, "VAL");
    logged.setCachedUpdates(true);
    fill(logged, 4, 4);
    EXPECT_FALSE(a.store()->exchangeRows(*logged.store()));
    EXPECT_FALSE(logged.store()->exchangeRows(*a.store()));
    a.EndBulkAppend();
    EXPECT_EQ(rows(a), before);
    EXPECT_EQ(logged.RecordCount(), 4);
}

} // namespace storagetest

// The ISO date the bulk writers send is Qt's, for the years it writes; other dates are left
// to Qt.
TEST(Storage, IsoDateBytesAreQtsIsoDate)
{
    for (const QDate d : { QDate(1, 1, 1), QDate(999, 12, 31), QDate(1899, 12, 30),
             QDate(1970, 1, 1), QDate(2024, 2, 29), QDate(2025, 10, 9), QDate(9999, 12, 31) }) {
        char iso[10];
        ASSERT_TRUE(plat::detail::isoDateBytes(d, iso)) << d.toString().toStdString();
        EXPECT_EQ(QByteArray(iso, sizeof iso), d.toString(Qt::ISODate).toLatin1());
    }
    char iso[10];
    EXPECT_FALSE(plat::detail::isoDateBytes(QDate(), iso));
    EXPECT_FALSE(plat::detail::isoDateBytes(QDate(-44, 3, 15), iso));
    EXPECT_FALSE(plat::detail::isoDateBytes(QDate(10000, 1, 1), iso));
}
