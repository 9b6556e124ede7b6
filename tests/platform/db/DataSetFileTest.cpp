// Dataset files and streams: the binary stream, the XML and the JSON forms round-trip every
// field type, nulls, Unicode, blobs and nested datasets; damaged, truncated, foreign and
// newer files give FileError and leave the table as it was; a failed save keeps the old file.

#include "common/TestFiles.h"
#include "platform/db/DataSetStream.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/RecordStore.h"
#include "platform/rtl/Error.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <limits>
#include <sys/resource.h>

using namespace plat;

namespace datasetfiletest {

using testsupport::readAll;
using testsupport::writeFile;

using Format = MemTable::StorageFormat;

namespace {

// Saves tables in the binary, XML and JSON forms, loads them back and compares the result cell by
// cell. The parameterised tests run once for each form in kFormats; the plain ones deal with
// single forms, files on disk and devices. A round trip usually builds a table with makePeople or
// makeEveryType, passes it through saveToBytes and loadFromBytes and ends in expectSameTable. The
// failure tests cut or patch saved bytes, or hinder the write, then check the error and that the
// earlier table or file is still there.
const Format kFormats[] = { Format::sfBinary, Format::sfXML, Format::sfJSON };

// These names also become test name suffixes, where GoogleTest accepts only letters, digits and
// underscores. sfAuto leaves the switch and gets its name from the last return.
const char* formatName(Format f)
{
    switch (f) {
    case Format::sfBinary:
        return "binary";
    case Format::sfXML:
        return "XML";
    case Format::sfJSON:
        return "JSON";
    case Format::sfAuto:
        break;
    }
    return "auto";
}

// QBuffer writes straight into the array, so the bytes are complete when SaveToStream returns. An
// exception from the save goes on to the caller.
QByteArray saveToBytes(MemTable& t, Format f)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    t.SaveToStream(buffer, f);
    return bytes;
}

void loadFromBytes(MemTable& t, const QByteArray& bytes, Format f)
{
    // The data must be set before the buffer is opened, since QBuffer ignores setData while it is
    // open.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    t.LoadFromStream(buffer, f);
}

bool sameDouble(double a, double b)
{
    // memcmp tells -0.0 from 0.0, which == would call equal. NaN needs the separate test, because
    // it equals nothing and two NaNs may differ in their bits.
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// Structure equal, and every stored cell equal (doubles bit for bit), in cursor order.
void expectSameTable(const MemTable& a, const MemTable& b)
{
    // A failed ASSERT leaves only this helper, not the test that called it. Here it keeps the loop
    // below from indexing past the shorter field list.
    ASSERT_EQ(a.FieldCount(), b.FieldCount());
    for (int i = 0; i < a.FieldCount(); ++i) {
        const Field* fa = a.Fields()[size_t(i)];
        const Field* fb = b.Fields()[size_t(i)];
        EXPECT_EQ(fa->FieldName(), fb->FieldName());
        EXPECT_EQ(fa->DataType(), fb->DataType()) << fa->FieldName().toStdString();
        EXPECT_EQ(fa->Size(), fb->Size());
        EXPECT_EQ(fa->Precision(), fb->Precision());
        EXPECT_EQ(fa->Required(), fb->Required());
        EXPECT_EQ(fa->ReadOnly(), fb->ReadOnly());
    }
    ASSERT_EQ(a.RecordCount(), b.RecordCount());
    // The cells are read from the stores, so neither cursor moves and no field conversion can hide
    // a difference.
    const RecordStore& sa = *a.store();
    const RecordStore& sb = *b.store();
    for (int pos = 0; pos < a.RecordCount(); ++pos) {
        // Row ids and columns are looked up separately for each table: only the position in cursor
        // order has to agree, not where a row or column is stored.
        const RowId ra = a.rowIdAt(pos), rb = b.rowIdAt(pos);
        for (int i = 0; i < a.FieldCount(); ++i) {
            const Field* fa = a.Fields()[size_t(i)];
            const Field* fb = b.Fields()[size_t(i)];
            const int ca = fa->column(), cb = fb->column();
            const std::string where
                = fa->FieldName().toStdString() + " in record " + std::to_string(pos + 1);
            ASSERT_EQ(sa.isNull(ca, ra), sb.isNull(cb, rb)) << where;
            // Both cells are known to be null at this point, so there is no value to compare.
            if (sa.isNull(ca, ra))
                continue;
            switch (sa.storageKind(ca)) {
            case StorageKind::Int64:
                EXPECT_EQ(sa.int64At(ca, ra), sb.int64At(cb, rb)) << where;
                break;
            case StorageKind::Double:
                EXPECT_TRUE(sameDouble(sa.doubleAt(ca, ra), sb.doubleAt(cb, rb)))
                    << where << ": " << sa.doubleAt(ca, ra) << " vs " << sb.doubleAt(cb, rb);
                break;
            case StorageKind::Text:
                EXPECT_EQ(sa.textAt(ca, ra), sb.textAt(cb, rb)) << where;
                break;
            case StorageKind::Bytes:
                EXPECT_EQ(sa.bytesAt(ca, ra), sb.bytesAt(cb, rb)) << where;
                break;
            case StorageKind::Variant:
                EXPECT_EQ(sa.variantAt(ca, ra), sb.variantAt(cb, rb))
                    << where << ": " << sa.variantAt(ca, ra).toString().toStdString() << " vs "
                    << sb.variantAt(cb, rb).toString().toStdString();
                break;
            }
        }
    }
}

// One sample value per field type; the variant types each take another kind of value, so
// that every tag of a variant cell is written and read.
QVariant sampleFor(FieldType t)
{
    using enum FieldType;
    // The switch has no default label, so a compiler that warns about unhandled enumerators can
    // point out a new field type. Such a type would get the null value at the end.
    switch (t) {
    case ftString:
        return QStringLiteral("plain text");
    case ftSmallint:
        return -12345;
    case ftInteger:
        return -2000000000;
    case ftWord:
        return 65535;
    case ftBoolean:
        return true;
    case ftFloat:
        // 0.1 has no exact binary form. A text form that wrote too few digits would read back as a
        // neighbouring double and fail the bitwise comparison.
        return 0.1;
    case ftCurrency:
        return -1234.5678;
    case ftBCD:
        return 98765.4321;
    case ftDate:
        return QDate(2024, 2, 29);
    case ftTime:
        return QTime(13, 5, 9, 250);
    case ftDateTime:
        return QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999));
    case ftBytes:
        // The length is given because the data starts with a zero byte; taken as a C string it
        // would be empty.
        return QByteArray("\x00\x01\xfe\xff", 4);
    case ftVarBytes:
        return QByteArray("var\0bytes", 9);
    case ftAutoInc:
        return 41;
    case ftBlob:
        return QByteArray(300, '\x7f');
    case ftMemo:
        return QStringLiteral("memo line 1\r\nline 2");
    case ftGraphic:
        return QByteArray("\x89PNG\r\n\x1a\n", 8);
    case ftFmtMemo:
        return QStringLiteral("{\\rtf1 formatted}");
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftStream:
        return QByteArray("blob of ") + fieldTypeName(t).toLatin1();
    case ftFixedChar:
        return QStringLiteral("FIX");
    case ftWideString:
        // The last character takes two UTF-16 units and four UTF-8 bytes, so a writer that handles
        // units one at a time would break it.
        return QStringLiteral("Ελληνικά 日本語 😀");
    case ftLargeint:
        return qlonglong(9007199254740993LL); // beyond a double's integers
    case ftOraClob:
        return QStringLiteral("clob ü");
    case ftGuid:
        return QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
    case ftTimeStamp:
        return QDateTime(QDate(2001, 1, 1), QTime(0, 0, 0, 1));
    case ftFMTBcd:
        return 3.14159;
    case ftFixedWideChar:
        return QStringLiteral("Ж");
    case ftWideMemo:
        return QStringLiteral("wide memo\t✓");
    case ftOraTimeStamp:
        // This day is one before the base day that makeEveryType subtracts for date cells, so a
        // count from that base is negative while the time of day is still positive.
        return QDateTime(QDate(1899, 12, 29), QTime(6, 0));
    case ftLongWord:
        // Above 2147483647, the largest signed 32-bit number, but within the unsigned 32-bit
        // range.
        return qlonglong(4000000000LL);
    case ftShortint:
        return -100;
    case ftByte:
        return 200;
    case ftExtended:
        return 1e-300;
    case ftTimeStampOffset:
        return QDateTime(QDate(1, 1, 1), QTime(0, 0));
    case ftSingle:
        return 1.5;
    case ftDataSet:
        return QVariant(); // set by the test: a nested stream
    // Variant-valued types.
    case ftUnknown:
        return qlonglong(-7);
    case ftADT:
        // The largest unsigned 64-bit number; read back as signed it would become -1, so the
        // variant's tag has to keep the two kinds apart.
        return qulonglong(18446744073709551615ULL);
    case ftArray:
        return 2.5;
    case ftReference:
        return QStringLiteral("reference ☃");
    case ftCursor:
        return QByteArray("\x00\x10", 2);
    case ftVariant:
        return QDate(1970, 1, 1);
    case ftInterface:
        return QTime(1, 2, 3);
    case ftIDispatch:
        return QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9, 10));
    case ftOraInterval:
        return false;
    case ftConnection:
        return QStringLiteral("a\rb\x01 c"); // not writable as plain XML
    case ftParams:
        // The digits alone, 9223372036854775808, are one more than the largest qint64, so a reader
        // that parsed them first and negated afterwards would overflow.
        return qlonglong(std::numeric_limits<qint64>::min());
    case ftObject:
        // JSON has no number for infinity, so its writer needs some other way to carry this value.
        return std::numeric_limits<double>::infinity();
    }
    return QVariant();
}

QString nameOf(FieldType t)
{
    // Drops the leading "ft", so ftWideString gives F_WideString, the form in which the tests look
    // fields up.
    return QStringLiteral("F_") + fieldTypeName(t).mid(2);
}

// A small table for nesting and the damaged-file cases.
void makePeople(MemTable& t, int rows = 3)
{
    t.FieldDefs().Clear();
    // ID is the one required field. The out-of-range test relies on this: its pattern with
    // "required":false first matches at NAME, which is fields[1].
    t.FieldDefs().Add("ID", FieldType::ftInteger, 0, true);
    t.FieldDefs().Add("NAME", FieldType::ftWideString, 40);
    t.FieldDefs().Add("BORN", FieldType::ftDate);
    t.CreateDataSet();
    // The day runs from 2 for the first row up to 28 and then starts again at 1, so it is valid
    // for any row count. The date test searches for the first row's 1980-01-02.
    for (int i = 1; i <= rows; ++i)
        t.AppendRecord({ i, QStringLiteral("Person %1 ö").arg(i), QDate(1980, 1, i % 28 + 1) });
}

// Every field type, one record of samples, one of nulls, one of extreme values.
void makeEveryType(MemTable& t)
{
    MemTable inner;
    makePeople(inner, 2);
    const QByteArray nested = DataSetStream::toBytes(inner);

    // Counts through the enum by number, which needs the values of FieldType to run from 0 to
    // fieldTypeCount - 1 without gaps.
    for (int i = 0; i < fieldTypeCount; ++i) {
        const auto type = FieldType(i);
        // A size of 60 leaves room for the longest text sample, the 38 characters of the GUID.
        FieldDef& d = t.FieldDefs().Add(nameOf(type), type, isSizedTextType(type) ? 60 : 0);
        // The BCD sample 98765.4321 needs the four decimals; with fewer, the value could not come
        // back as it went in.
        if (type == FieldType::ftBCD || type == FieldType::ftFMTBcd) {
            d.size = 4;
            d.precision = 18;
        }
        if (type == FieldType::ftBytes || type == FieldType::ftVarBytes)
            d.size = 16;
    }
    t.CreateDataSet();

    t.Append();
    for (Field* f : t.Fields()) {
        // sampleFor gives only a null for ftDataSet, so the nested stream built above is put in
        // here.
        const FieldType type = f->DataType();
        if (type == FieldType::ftDataSet)
            f->setAsBytes(nested);
        else if (type == FieldType::ftBCD)
            f->setAsCurrency(sampleFor(type).toDouble());
        else
            f->setAsVariant(sampleFor(type));
    }
    t.Post();
    // Gives expectSameTable one read-only field to compare. The records that follow do not set
    // this field through its setters; the last one writes into its cell directly.
    t.FieldByName(nameOf(FieldType::ftGuid))->setReadOnly(true);

    // No field receives a value, so the record is null throughout except for the auto-increment
    // field, which is numbered on append.
    t.Append();
    t.Fields()[0]->Clear();
    t.Post();

    // Extremes written straight into the cells.
    t.Append();
    t.FieldByName(nameOf(FieldType::ftInteger))->setAsInteger(1);
    RecordStore& s = *t.store();
    // This is the row still being inserted, so the direct writes below belong to the record that
    // Post completes.
    const RowId row = t.activeRow();
    for (Field* f : t.Fields()) {
        const int c = f->column();
        switch (s.storageKind(c)) {
        case StorageKind::Int64:
            // A boolean cell gets 0, since the smallest integer would be no truth value. Other
            // integer cells get the smallest qint64.
            s.setInt64(
                c, row, f->Kind() == ValueKind::Boolean ? 0 : std::numeric_limits<qint64>::min());
            break;
        case StorageKind::Double:
            // Equal to 0.0 under ==, so only the bitwise test in sameDouble notices a lost sign.
            s.setDouble(c, row, -0.0);
            break;
        case StorageKind::Text:
            s.setText(c, row, QString());
            break;
        case StorageKind::Bytes:
            // Built from "" the array is empty but not null, unlike a default-constructed one.
            s.setBytes(c, row, QByteArray(""));
            break;
        case StorageKind::Variant:
            s.setVariant(c, row, QVariant(QString()));
            break;
        }
    }
    // From here on single cells replace what the loop wrote, so these lines have to come after it.
    s.setDouble(t.FieldByName(nameOf(FieldType::ftFloat))->column(), row,
        std::numeric_limits<double>::quiet_NaN());
    s.setDouble(t.FieldByName(nameOf(FieldType::ftExtended))->column(), row,
        -std::numeric_limits<double>::infinity());
    // The cell of a single field is a full double, so a value far beyond a float's range must also
    // come back unchanged.
    s.setDouble(t.FieldByName(nameOf(FieldType::ftSingle))->column(), row,
        std::numeric_limits<double>::max());
    // The smallest positive double, which a writer or parser of decimal text can easily round down
    // to zero.
    s.setDouble(t.FieldByName(nameOf(FieldType::ftCurrency))->column(), row,
        std::numeric_limits<double>::denorm_min());
    s.setInt64(
        t.FieldByName(nameOf(FieldType::ftBCD))->column(), row, std::numeric_limits<qint64>::max());
    // A date cell counts milliseconds from Julian day 2415019. 1 January of year 1 is Julian day
    // 1721426, that is -693593 days, giving -59926435200000.
    s.setInt64(t.FieldByName(nameOf(FieldType::ftDate))->column(), row,
        (QDate(1, 1, 1).toJulianDay() - 2415019) * 86400000LL);
    // 86399999 is the last millisecond of a day, so the cell stands for 23:59:59.999 on the last
    // day of year 9999.
    s.setInt64(t.FieldByName(nameOf(FieldType::ftDateTime))->column(), row,
        (QDate(9999, 12, 31).toJulianDay() - 2415019) * 86400000LL + 86399999);
    // Midnight is the value 0 and must not be taken for a missing time.
    s.setInt64(t.FieldByName(nameOf(FieldType::ftTime))->column(), row, 0);
    t.Post();
}

// Holds no state; it ties the TEST_P cases to the list of forms given to INSTANTIATE_TEST_SUITE_P
// below.
class DataSetFileFormat : public ::testing::TestWithParam<Format> { };

} // namespace

TEST_P(DataSetFileFormat, EveryFieldTypeWithNullsRoundTrips)
{
    MemTable a, b;
    makeEveryType(a);
    // These counts guard the comparison: two tables that both lost a field or record would
    // otherwise still be found equal.
    ASSERT_EQ(a.FieldCount(), fieldTypeCount);
    ASSERT_EQ(a.RecordCount(), 3);
    loadFromBytes(b, saveToBytes(a, GetParam()), GetParam());
    expectSameTable(a, b);
    // Values read through the fields agree too (the cells mean the same).
    b.First();
    EXPECT_EQ(b.FieldByName("F_WideString")->AsString(), QStringLiteral("Ελληνικά 日本語 😀"));
    EXPECT_EQ(b.FieldByName("F_Largeint")->AsLargeInt(), 9007199254740993LL);
    // The BCD cell is stored as an integer, so the right amount appears only if the decimals of
    // the field were restored along with it.
    EXPECT_DOUBLE_EQ(b.FieldByName("F_BCD")->AsCurrency(), 98765.4321);
    EXPECT_EQ(b.FieldByName("F_DateTime")->AsDateTime(),
        QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999)));
    b.Next();
    for (const Field* f : b.Fields()) {
        if (f->DataType() != FieldType::ftAutoInc) { // numbered on append
            EXPECT_TRUE(f->IsNull()) << f->FieldName().toStdString();
        }
    }
}

TEST_P(DataSetFileFormat, UnicodeShortAndLongTextsRoundTripExactly)
{
    QString longMixed;
    // One pattern is 12 UTF-16 units or 18 UTF-8 bytes, which makes 240000 units and 360000 bytes.
    // As 18 is no power of two, block boundaries fall at different places in the pattern and can
    // split its characters.
    for (int i = 0; i < 20000; ++i)
        longMixed += QStringLiteral("ab ü Ж 日 😀 ");
    // The short texts probe lengths around the inline limit: 14 and 15 Latin-1 characters, then 7
    // and 8 UTF-16 units. The others hold what a text form may alter, such as line ends, outer
    // spaces, control characters and a leading byte-order mark.
    const QString texts[] = { QString(""), QStringLiteral("a"), QStringLiteral("14 latin1 chrs"),
        QStringLiteral("15 latin1 chars"), // inline limit
        QStringLiteral("Ж7chars"), QStringLiteral("Ж8 chars"), QStringLiteral("Zürich façade ÿ"),
        QStringLiteral("Ελληνικά"), QStringLiteral("日本語テキスト"),
        QStringLiteral("😀👍🏽👨‍👩‍👧"),
        QStringLiteral("\uFEFFbyte-order mark first"), QStringLiteral("  leading and trailing  "),
        QStringLiteral("tab\tcr\rcrlf\r\nlf\nend"), QStringLiteral("controls \x01\x1f and <&>\"'"),
        QString(300, QChar(0xE9)), longMixed };
    MemTable a, b;
    a.FieldDefs().Add("SHORT", FieldType::ftWideString, 0);
    a.FieldDefs().Add("MEMO", FieldType::ftWideMemo);
    a.CreateDataSet();
    // left counts UTF-16 units. In longMixed the second emoji takes units 21 and 22, counted from
    // 0, so a cut after 20 units does not split its pair.
    for (const QString& t : texts)
        a.AppendRecord({ t.left(20), t });
    loadFromBytes(b, saveToBytes(a, GetParam()), GetParam());
    ASSERT_EQ(b.RecordCount(), int(std::size(texts)));
    int i = 0;
    for (b.First(); !b.Eof(); b.Next(), ++i) {
        EXPECT_EQ(b.FieldByName("MEMO")->AsString(), texts[i]) << "text " << i;
        EXPECT_EQ(b.FieldByName("SHORT")->AsString(), texts[i].left(20)) << "text " << i;
        EXPECT_FALSE(b.FieldByName("MEMO")->IsNull()) << "an empty text stays non-null";
    }
}

TEST_P(DataSetFileFormat, BlobsKeepEveryByteAndTellEmptyFromNull)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all += char(i);
    // 3145745 bytes leave a remainder of 2 when divided by three, so a Base64 form of this blob
    // has to end with padding.
    QByteArray big(3 * 1024 * 1024 + 17, '\0');
    // The multiplication spreads the index over the higher bits, so lost or swapped blocks show
    // up, which a plain count repeating every 256 bytes could hide. The data is the same in each
    // run.
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char((i * 2654435761u) >> 13);
    MemTable a, b;
    a.FieldDefs().Add("B", FieldType::ftBlob);
    a.CreateDataSet();
    for (const QVariant& v :
        { QVariant(all), QVariant(QByteArray("")), QVariant(), QVariant(big) }) {
        a.Append();
        a.Fields()[0]->setAsVariant(v);
        // Writes the empty value straight into the cell, so it is certainly present and empty
        // whatever the field setter made of it. This has to happen before Post, while the row is
        // still the active one.
        if (v.isValid() && v.toByteArray().isEmpty())
            a.store()->setBytes(0, a.activeRow(), QByteArray(""));
        a.Post();
    }
    loadFromBytes(b, saveToBytes(a, GetParam()), GetParam());
    expectSameTable(a, b);
    b.setRecNo(4);
    EXPECT_EQ(b.Fields()[0]->AsBytes(), big);
}

TEST_P(DataSetFileFormat, NestedDatasetsTwoLevelsDeep)
{
    MemTable inner, middle, outer;
    makePeople(inner, 2);
    middle.FieldDefs().Add("TITLE", FieldType::ftString, 20);
    middle.FieldDefs().Add("PEOPLE", FieldType::ftDataSet);
    middle.CreateDataSet();
    middle.AppendRecord({ "with people", DataSetStream::toBytes(inner) });
    middle.AppendRecord({ "none", QVariant() });
    outer.FieldDefs().Add("K", FieldType::ftInteger);
    outer.FieldDefs().Add("GROUP", FieldType::ftDataSet);
    outer.FieldDefs().Add("RAW", FieldType::ftDataSet); // bytes that are no dataset
    outer.CreateDataSet();
    outer.AppendRecord({ 1, DataSetStream::toBytes(middle), QByteArray("not a stream") });

    const QByteArray saved = saveToBytes(outer, GetParam());
    // The three are outer, middle and inner. The null cell in the row "none" and the bytes in RAW
    // add no document, and neither would a nested table written as plain bytes.
    if (GetParam() == Format::sfXML) {
        EXPECT_EQ(saved.count("<dataset "), 3) << "nested as documents, not Base64";
    }
    if (GetParam() == Format::sfJSON) {
        EXPECT_EQ(saved.count("calpurna-dataset"), 3);
    }

    MemTable outer2, middle2, inner2;
    loadFromBytes(outer2, saved, GetParam());
    EXPECT_EQ(outer2.FieldByName("RAW")->AsBytes(), QByteArray("not a stream"));
    // Whatever the outer form was, a nested cell comes back as a binary stream, which fromBytes
    // can read.
    DataSetStream::fromBytes(middle2, outer2.FieldByName("GROUP")->AsBytes());
    expectSameTable(middle, middle2);
    middle2.First();
    DataSetStream::fromBytes(inner2, middle2.FieldByName("PEOPLE")->AsBytes());
    expectSameTable(inner, inner2);
}

// A chain of datasets nested depth levels deep, outermost first; the innermost holds people.
QByteArray nestedChain(int depth)
{
    MemTable inner;
    makePeople(inner, 1);
    QByteArray bytes = DataSetStream::toBytes(inner);
    // The chain is built from the inside out, so the last table wrapped gets LEVEL 1 and is the
    // outermost. With depth 2, people go into level 2 and that goes into level 1.
    for (int level = depth; level >= 1; --level) {
        MemTable t;
        t.FieldDefs().Add("LEVEL", FieldType::ftInteger);
        t.FieldDefs().Add("NEST", FieldType::ftDataSet);
        t.CreateDataSet();
        t.AppendRecord({ level, bytes });
        bytes = DataSetStream::toBytes(t);
    }
    return bytes;
}

TEST_P(DataSetFileFormat, DeepNestingIsWrittenInWorkThatGrowsWithTheSize)
{
    struct Work {
        quint64 parsed;
        qsizetype written;
    };
    const auto write = [&](int depth, QByteArray* out = nullptr) {
        MemTable t;
        DataSetStream::fromBytes(t, nestedChain(depth));
        // bytesParsed is a running total. Reading it after fromBytes leaves out the cost of
        // building the table, so the difference is what the save alone parsed.
        const quint64 before = DataSetStream::bytesParsed();
        const QByteArray saved = saveToBytes(t, GetParam());
        if (out)
            *out = saved;
        return Work { DataSetStream::bytesParsed() - before, saved.size() };
    };
    QByteArray saved;
    const Work one = write(400);
    const Work two = write(800, &saved);
    // Twice the depth is about twice the work (a quadratic writer does four times as much).
    EXPECT_LE(double(two.parsed), 2.5 * double(one.parsed));
    EXPECT_LE(double(two.written), 2.5 * double(one.written));

    // The whole chain reads back, level by level, down to the innermost table.
    MemTable t;
    // 800 levels are far beyond what the XML and JSON readers accept as nested documents. The load
    // works only if the writer stores deeper levels in another way.
    loadFromBytes(t, saved, GetParam());
    int levels = 0;
    // The innermost table holds people and has no NEST field, which ends the loop.
    while (t.FindField("NEST")) {
        ++levels;
        EXPECT_EQ(t.FieldByName("LEVEL")->AsInteger(), levels);
        // The bytes are taken out first, because fromBytes rebuilds t, the very table that held
        // them.
        const QByteArray next = t.FieldByName("NEST")->AsBytes();
        DataSetStream::fromBytes(t, next);
    }
    EXPECT_EQ(levels, 800);
    MemTable people;
    makePeople(people, 1);
    expectSameTable(people, t);
}

// A document of our XML or JSON form nested depth levels deep.
QByteArray deepDocument(Format f, int depth)
{
    QByteArray open, close;
    if (f == Format::sfXML) {
        open = "<dataset format=\"calpurna-dataset\" version=\"1\"><fields><field name=\"N\" "
               "type=\"ftDataSet\"/></fields><rows><row><v>";
        close = "</v></row></rows></dataset>";
    } else {
        open = "{\"format\":\"calpurna-dataset\",\"version\":1,\"fields\":[{\"name\":\"N\","
               "\"type\":\"ftDataSet\"}],\"rows\":[[";
        close = "]]}";
    }
    // The innermost XML cell may be empty, but a JSON row needs a null there to have its one cell.
    return open.repeated(depth) + (f == Format::sfXML ? "" : "null") + close.repeated(depth);
}

TEST(DataSetFile, DocumentsNestedTooDeepAreRefusedNamingTheFile)
{
    QTemporaryDir dir;
    for (Format f : { Format::sfXML, Format::sfJSON }) {
        // The outermost document does not count as nested: kMaxNesting + 1 documents still load
        // and one more is the first refused. The depth of 50000 could exhaust the stack of a
        // reader that recursed without a limit.
        for (int depth : { DataSetStream::kMaxNesting + 2, 50000 }) {
            const QString path = dir.filePath(f == Format::sfXML ? "deep.xml" : "deep.json");
            writeFile(path, deepDocument(f, depth));
            MemTable t;
            try {
                t.LoadFromFile(path, Format::sfAuto);
                ADD_FAILURE() << formatName(f) << " nested " << depth << " deep was read";
            } catch (const FileError& e) {
                EXPECT_EQ(e.file(), path);
                EXPECT_TRUE(e.message().contains(path)) << e.what();
                // The text spells out the limit, so a change of kMaxNesting has to be made here
                // too.
                EXPECT_TRUE(e.message().contains("nested more than 64 levels deep")) << e.what();
            }
        }
        // As deep as the limit still reads.
        const QString path = dir.filePath(f == Format::sfXML ? "ok.xml" : "ok.json");
        writeFile(path, deepDocument(f, DataSetStream::kMaxNesting + 1));
        MemTable t;
        EXPECT_NO_THROW(t.LoadFromFile(path, Format::sfAuto)) << formatName(f);
    }
}

TEST_P(DataSetFileFormat, SavesTheRowsTheCursorShows)
{
    MemTable a, b;
    makePeople(a, 6);
    a.setIndexFieldNames("ID:D");
    // Descending order and the filter leave 6, 4 and 2. Deleting the first of them leaves 4 and 2,
    // the order expected from the file.
    a.setOnFilterRecord([](DataSet& ds) { return ds.FieldByName("ID")->AsInteger() % 2 == 0; });
    a.setFiltered(true);
    a.setCachedUpdates(true);
    a.First();
    a.Delete(); // logged, not stored: the file holds what the user sees
    loadFromBytes(b, saveToBytes(a, GetParam()), GetParam());
    std::vector<int> ids;
    for (b.First(); !b.Eof(); b.Next())
        ids.push_back(b.FieldByName("ID")->AsInteger());
    EXPECT_EQ(ids, (std::vector<int> { 4, 2 }));
    // The file holds plain rows, so the deletion pending in the source must not turn up as a
    // change in the loaded table.
    EXPECT_EQ(b.ChangeCount(), 0);
}

TEST_P(DataSetFileFormat, TruncatedFileGivesFileErrorAndKeepsTheTable)
{
    QTemporaryDir dir;
    MemTable source;
    makePeople(source, 5);
    const QByteArray whole = saveToBytes(source, GetParam());
    const QString path = dir.filePath("cut.dat");

    MemTable target;
    makePeople(target, 2);
    // Standing on the second record makes a failed load visible even if it only moved the cursor.
    target.setRecNo(2);
    // The text forms end with a line feed, which is no loss.
    const qsizetype last = whole.endsWith('\n') ? whole.size() - 2 : whole.size() - 1;
    // In the binary form 5 cuts into the eight-byte magic, 9 into the version, and 12 leaves just
    // the head before the field count. The fractions and the last cuts reach further in and up to
    // the end.
    const qsizetype cuts[] = { 1, 5, 9, 12, 20, whole.size() / 3, whole.size() / 2,
        whole.size() - 8, whole.size() - 4, last };
    for (qsizetype cut : cuts) {
        writeFile(path, whole.left(cut));
        // A cut file must fail both when the form is named and when it has to be recognised from
        // what is left of the content.
        for (Format f : { GetParam(), Format::sfAuto }) {
            try {
                target.LoadFromFile(path, f);
                ADD_FAILURE() << "no error for a file cut at " << cut << " of " << whole.size();
            } catch (const FileError& e) {
                EXPECT_EQ(e.file(), path);
                EXPECT_TRUE(e.message().contains(path)) << e.what();
            }
            // Stops the test if the table was closed, since the checks after it need an open one.
            ASSERT_TRUE(target.Active());
            EXPECT_EQ(target.FieldCount(), 3);
            EXPECT_EQ(target.RecordCount(), 2);
            EXPECT_EQ(target.RecNo(), 2);
        }
    }
    // The whole file still loads.
    writeFile(path, whole);
    target.LoadFromFile(path, GetParam());
    expectSameTable(source, target);
}

INSTANTIATE_TEST_SUITE_P(Formats, DataSetFileFormat, ::testing::ValuesIn(kFormats),
    [](const auto& info) { return std::string(formatName(info.param)); });

TEST(DataSetFile, DamagedByteIsCaughtByTheChecksum)
{
    MemTable a, b;
    makePeople(a, 50);
    makePeople(b, 1);
    QByteArray bytes = saveToBytes(a, Format::sfBinary);
    // A letter of a name: every length still fits, only the checksum tells.
    const qsizetype at = bytes.indexOf("Person 30");
    ASSERT_GT(at, 0);
    // Turns "Person 30" into "Pxrson 30", which is still valid text of the same length.
    bytes[at + 1] = 'x';
    try {
        loadFromBytes(b, bytes, Format::sfBinary);
        FAIL() << "damage not detected";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.message().contains("checksum")) << e.what();
    }
    EXPECT_EQ(b.RecordCount(), 1);
}

TEST(DataSetFile, ForeignFilesAreNotDatasetFiles)
{
    QTemporaryDir dir;
    // Rows that name a form skip detection, so that form's own reader has to refuse the content.
    // Lengths are given where the content holds zero bytes, which would otherwise cut it short.
    const struct {
        const char* name;
        QByteArray content;
        Format format;
    } cases[] = {
        { "text.bin", "hello, world\nsecond line\n", Format::sfAuto },
        { "text2.bin", "hello, world\nsecond line\n", Format::sfBinary },
        { "empty.bin", "", Format::sfAuto },
        { "image.bin", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), Format::sfAuto },
        { "other.fds", QByteArray("FDSB\x0f\0\0\0\x01\x02\x03\x04", 12), Format::sfBinary },
        { "other.xml", "<?xml version=\"1.0\"?><FDBS Version=\"15\"><Manager/></FDBS>",
            Format::sfAuto },
        { "broken.xml", "<not xml at all", Format::sfXML },
        { "other.json", "{\"FDBS\": {\"Version\": 15}}", Format::sfAuto },
        { "array.json", "[1, 2, 3]", Format::sfJSON },
        { "text.json", "plain words", Format::sfJSON },
    };
    MemTable t;
    makePeople(t, 2);
    for (const auto& c : cases) {
        const QString path = dir.filePath(c.name);
        writeFile(path, c.content);
        try {
            t.LoadFromFile(path, c.format);
            ADD_FAILURE() << c.name << " loaded";
        } catch (const FileError& e) {
            EXPECT_EQ(e.file(), path);
            // This is the Italian message shown to the user, so rewording it means changing this
            // check as well.
            EXPECT_TRUE(e.message().contains("non è un file di dati di questo programma"))
                << e.what();
        }
        EXPECT_EQ(t.RecordCount(), 2) << c.name;
    }
    EXPECT_THROW(t.LoadFromFile(dir.filePath("missing.bin")), FileError);
}

TEST(DataSetFile, NewerVersionIsRefusedClearly)
{
    MemTable a, b;
    makePeople(a, 1);
    makePeople(b, 2);
    QByteArray bin = saveToBytes(a, Format::sfBinary);
    bin[8] = 2; // the version follows the eight bytes of the magic
    QByteArray xml = saveToBytes(a, Format::sfXML);
    // Only the version of the dataset matches. The closing quote in the pattern keeps an XML
    // declaration with version="1.0" out of it.
    xml.replace("version=\"1\"", "version=\"2\"");
    QByteArray json = saveToBytes(a, Format::sfJSON);
    // The space after the colon has to match what the writer puts there. If nothing matched, the
    // file would load unchanged and the test would fail.
    json.replace("\"version\": 1", "\"version\": 2");
    for (const QByteArray& bytes : { bin, xml, json }) {
        try {
            loadFromBytes(b, bytes, Format::sfAuto);
            ADD_FAILURE() << "a newer file loaded";
        } catch (const FileError& e) {
            EXPECT_TRUE(e.message().contains("versione più recente")) << e.what();
        }
        EXPECT_EQ(b.RecordCount(), 2);
    }
}

// A number of a file outside what its reader takes (a version of 1e30, a field size beyond an
// int, a cell beyond 64 bits) fails the load naming the number and its value, and leaves the
// table as it was.
TEST(DataSetFile, NumbersOutOfRangeAreRefusedNamingTheNumberAndItsValue)
{
    MemTable a, b;
    makePeople(a, 1);
    makePeople(b, 2);
    const QByteArray xml = saveToBytes(a, Format::sfXML);
    const QByteArray json = saveToBytes(a, Format::sfJSON);
    // In the binary form: after the magic, version and flags (12 bytes) the field count, one
    // byte (3); then the first field: its name ("ID", a length byte and two bytes), its type
    // and its size (zigzag varints).
    const QByteArray bin = saveToBytes(a, Format::sfBinary);
    // Confirms the layout before fixed offsets are patched: 12 is the field count, 13 the name
    // length, 14 and 15 the name, 16 the type and 17 the size.
    ASSERT_EQ(bin.mid(12, 4), QByteArray("\x03\x02ID"));
    QByteArray manyFields = bin;
    // A varint carries seven bits per byte, lowest first, so 80 80 04 is 4 shifted left by 14. The
    // count grows from one byte to three.
    manyFields.replace(12, 1, QByteArray("\x80\x80\x04")); // 65536
    QByteArray hugeSize = bin;
    // The last byte gives 64 shifted left by 35, which is 2^41. Zigzag coding keeps the sign in
    // the lowest bit, so the size is half of that.
    hugeSize.replace(17, 1, QByteArray("\x80\x80\x80\x80\x80\x40")); // 2^40
    // The expected value follows the reader: JSON numbers are parsed and printed again, so 1e30
    // shows up as 1e+30, while XML reports the attribute's text as it stands.
    const struct {
        const QByteArray& bytes;
        const char* from;
        const char* to;
        const char* name;
        const char* value;
    } cases[] = {
        { json, "\"version\": 1", "\"version\": 1e30", "version", "1e+30" },
        { json, "\"version\": 1", "\"version\": 1.5", "version", "1.5" },
        { json, "\"version\": 1", "\"version\": -1e300", "version", "-1e+300" },
        { json, "\"size\":40", "\"size\":1e30", "fields[1].size", "1e+30" },
        { json, "\"size\":40", "\"size\":-3000000000", "fields[1].size", "-3000000000" },
        { json, "\"size\":40", "\"size\":\"forty\"", "fields[1].size", "forty" },
        { json, "\"precision\":0,\"required\":false", "\"precision\":2.5,\"required\":false",
            "fields[1].precision", "2.5" },
        { json, "[1,", "[1e30,", "ID", "1e+30" },
        { xml, "version=\"1\"", "version=\"1e30\"", "version", "1e30" },
        { xml, "size=\"40\"", "size=\"99999999999\"", "field[1]/@size", "99999999999" },
        { manyFields, "", "", "field count", "65536" },
        { hugeSize, "", "", "fields[0].size", "1099511627776" },
    };
    for (const auto& c : cases) {
        QByteArray crafted = c.bytes;
        ASSERT_TRUE(crafted.contains(c.from)) << c.from;
        // The two binary rows are patched already and have an empty pattern, which contains
        // accepts and which must not be replaced.
        if (*c.from)
            crafted.replace(c.from, c.to);
        try {
            loadFromBytes(b, crafted, Format::sfAuto);
            ADD_FAILURE() << c.name << " " << c.value << " loaded";
        } catch (const FileError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.name))) << e.what();
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.value))) << e.what();
        }
        EXPECT_EQ(b.RecordCount(), 2) << c.name << " " << c.value;
    }
}

// A date in a text form beyond what a date cell holds (about 292 million years either way)
// fails the load naming the field and the value, and leaves the table as it was; the last
// dates a cell holds still load.
TEST(DataSetFile, DatesBeyondTheCellRangeAreRefusedNamingFieldAndValue)
{
    MemTable a, b;
    makePeople(a, 1);
    makePeople(b, 2);
    for (const Format f : { Format::sfXML, Format::sfJSON }) {
        const QByteArray bytes = saveToBytes(a, f);
        // Without this date the replacements below would change nothing, and the test would be
        // about an ordinary file.
        ASSERT_TRUE(bytes.contains("1980-01-02")) << formatName(f);
        // 2^63 milliseconds are about 292.28 million years, so 292300000 lies just outside in both
        // directions. The last date has the largest 32-bit year, which an int holds but the cell
        // does not.
        for (const char* date : { "292300000-01-01", "-292300000-01-01", "2147483647-12-31" }) {
            QByteArray crafted = bytes;
            crafted.replace("1980-01-02", date);
            try {
                loadFromBytes(b, crafted, f);
                ADD_FAILURE() << formatName(f) << ": " << date << " loaded as "
                              << b.FieldByName("BORN")->AsString().toStdString();
            } catch (const FileError& e) {
                EXPECT_TRUE(e.message().contains(QString::fromLatin1(date))) << e.what();
                EXPECT_TRUE(e.message().contains("BORN")) << e.what();
            }
            EXPECT_EQ(b.RecordCount(), 2) << formatName(f) << ": " << date;
        }
        // The first and the last day a cell holds.
        const qint64 ends[]
            = { std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max() };
        // Neither end is a whole number of days, as 86400000 divides neither of them. The text
        // form must therefore keep the time within the day for the cell to come back exactly.
        for (const qint64 cell : ends) {
            MemTable edge;
            makePeople(edge, 1);
            edge.First();
            edge.store()->setInt64(edge.FieldByName("BORN")->column(), edge.activeRow(), cell);
            MemTable back;
            loadFromBytes(back, saveToBytes(edge, f), f);
            back.First();
            EXPECT_EQ(
                back.store()->int64At(back.FieldByName("BORN")->column(), back.activeRow()), cell)
                << formatName(f);
        }
    }
}

TEST(DataSetFile, AutoFormatByExtensionOnSaveAndByContentOnLoad)
{
    QTemporaryDir dir;
    MemTable a;
    makePeople(a, 3);
    // The extension is matched without regard to case, and .cds gets the binary form just like
    // .bin.
    const struct {
        const char* name;
        QByteArray start;
    } cases[] = { { "t.bin", DataSetStream::magic() }, { "t.cds", DataSetStream::magic() },
        { "t.xml", "<?xml" }, { "t.XML", "<?xml" }, { "t.json", "{" }, { "t.Json", "{" } };
    for (const auto& c : cases) {
        const QString path = dir.filePath(c.name);
        a.SaveToFile(path);
        EXPECT_TRUE(readAll(path).startsWith(c.start)) << c.name;
        MemTable b;
        b.LoadFromFile(path);
        expectSameTable(a, b);
    }
    // The content decides on load, whatever the name says.
    const QString misnamed = dir.filePath("really-json.bin");
    // A form that is named wins over the extension, which gives a file whose name and content
    // disagree.
    a.SaveToFile(misnamed, Format::sfJSON);
    MemTable b;
    b.LoadFromFile(misnamed);
    expectSameTable(a, b);
}

TEST(DataSetFile, LoadReplacesStructureKeepsSettingsThatStillFit)
{
    MemTable a;
    makePeople(a, 3);
    MemTable other;
    other.FieldDefs().Add("CODE", FieldType::ftString, 5);
    other.CreateDataSet();
    other.AppendRecord({ "X" });
    const QByteArray people = saveToBytes(a, Format::sfBinary);

    other.setIndexFieldNames("CODE"); // the loaded rows have no CODE: the index goes
    other.setCachedUpdates(true);
    loadFromBytes(other, people, Format::sfBinary);
    expectSameTable(a, other);
    EXPECT_TRUE(other.IndexFieldNames().isEmpty());
    EXPECT_TRUE(other.CachedUpdates());
    // The old cursor position means nothing for the new rows, so the table starts at the first
    // one.
    EXPECT_EQ(other.RecNo(), 1);

    MemTable sorted;
    makePeople(sorted, 1);
    sorted.setIndexFieldNames("ID:D");
    loadFromBytes(sorted, people, Format::sfBinary);
    EXPECT_EQ(sorted.IndexFieldNames(), "ID:D");
    // ID exists in the loaded structure, so the index stays and is applied to the new rows:
    // descending, the first of 1, 2 and 3 is 3.
    EXPECT_EQ(sorted.FieldByName("ID")->AsInteger(), 3);
}

TEST(DataSetFile, AutoIncrementContinuesAfterTheLoadedValues)
{
    MemTable a, b;
    a.FieldDefs().Add("ID", FieldType::ftAutoInc);
    a.FieldDefs().Add("N", FieldType::ftString, 5);
    a.CreateDataSet();
    for (const char* n : { "a", "b", "c" })
        a.AppendRecord({ QVariant(), n });
    for (Format f : kFormats) {
        loadFromBytes(b, saveToBytes(a, f), f);
        // b is used again for each form, and the load replaces its rows, including the "d" of the
        // round before. a keeps three rows, so the next number is 4 each time.
        b.AppendRecord({ QVariant(), "d" });
        b.Last();
        EXPECT_EQ(b.FieldByName("ID")->AsInteger(), a.RecordCount() + 1) << formatName(f);
    }
}

TEST(DataSetFile, StreamsFollowEachOtherOnOneDevice)
{
    MemTable a, b, c, d;
    makePeople(a, 2);
    makePeople(b, 4);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    a.SaveToStream(buffer);
    b.SaveToStream(buffer);
    buffer.write("tail");
    // Reading and writing share one position in the buffer, so it has to go back to the start
    // before the loads.
    buffer.seek(0);
    // A load must stop exactly at the end of its own stream. Reading ahead would take bytes from
    // the second table, and "tail" shows the same for the second load.
    c.LoadFromStream(buffer);
    d.LoadFromStream(buffer);
    expectSameTable(a, c);
    expectSameTable(b, d);
    EXPECT_EQ(buffer.readAll(), QByteArray("tail"));
}

// A disk that fills up while the rows are written (here a file-size limit) must not leave a
// truncated file in place of the good one.
TEST(DataSetFile, ShortWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("full.bin");
    MemTable small;
    makePeople(small, 1);
    small.SaveToFile(path);
    const QByteArray before = readAll(path);
    // Small enough to stay in the file's write buffer until the end, where only the last
    // flush can notice that the disk is full.
    MemTable large;
    makePeople(large, 40);

    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the save can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards. The old file
    // plus 64 bytes is too little for forty rows.
    limit.rlim_cur = rlim_t(before.size() + 64);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    bool threw = false;
    try {
        large.SaveToFile(path);
    } catch (const FileError& e) {
        // The result is only noted here and checked once limit and handler are restored, because
        // the limit applies to everything the process writes.
        threw = true;
        EXPECT_EQ(e.file(), path);
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(threw);
    EXPECT_EQ(readAll(path), before);
    // Only the old file may remain; a partly written temporary file would show up in this list.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "full.bin" });
}

TEST(DataSetFile, FailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.xml");
    MemTable good;
    makePeople(good, 2);
    good.SaveToFile(path);
    const QByteArray before = readAll(path);

    // A field name XML cannot carry stops the save after the file was opened.
    MemTable bad;
    bad.FieldDefs().Add(QStringLiteral("bad\x01name"), FieldType::ftInteger);
    bad.CreateDataSet();
    bad.AppendRecord({ 1 });
    // The data is at fault here and not the disk, hence DataSetError where the other failed saves
    // in this test give FileError.
    EXPECT_THROW(bad.SaveToFile(path), DataSetError);
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "keep.xml" })
        << "no temporary file left behind";

    // A folder that is a file: the error names the file.
    writeFile(dir.filePath("plain"), "x");
    const QString impossible = dir.filePath("plain/table.bin");
    try {
        good.SaveToFile(impossible);
        FAIL() << "saved below a file";
    } catch (const FileError& e) {
        EXPECT_EQ(e.file(), impossible);
    }

    // A read-only folder (root may write there anyway: then there is nothing to see).
    const QString ro = dir.filePath("ro");
    QDir().mkpath(ro);
    const QString roFile = ro + "/t.bin";
    good.SaveToFile(roFile);
    const QByteArray roBefore = readAll(roFile);
    // The folder can still be entered and read, but no file can be created in it, so a save that
    // writes a new file beside the old one has to fail.
    QFile::setPermissions(ro, QFile::ReadOwner | QFile::ExeOwner);
    QFile probe(ro + "/probe");
    // Creating a file is the direct way to find out whether the permissions hold for this user;
    // the result decides whether the check below runs.
    const bool writable = probe.open(QIODevice::WriteOnly);
    probe.remove();
    if (!writable) {
        MemTable other;
        makePeople(other, 5);
        EXPECT_THROW(other.SaveToFile(roFile), FileError);
        EXPECT_EQ(readAll(roFile), roBefore);
    }
    // Write permission must come back, or the temporary folder could not delete what lies inside
    // when it goes out of scope.
    QFile::setPermissions(ro, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(DataSetFile, WriteErrorsAndClosedTables)
{
    MemTable t;
    makePeople(t, 1);
    QBuffer readOnly;
    // A device open only for reading refuses each write, which stands in for a failing disk in all
    // three forms.
    readOnly.open(QIODevice::ReadOnly);
    for (Format f : kFormats)
        EXPECT_THROW(t.SaveToStream(readOnly, f), Error) << formatName(f);
    MemTable closed;
    EXPECT_THROW(closed.SaveToFile(QDir::temp().filePath("never.bin")), DataSetError);
}

} // namespace datasetfiletest
