// The delimited-text scanner: the shared snippet table through the batch move's text reader,
// the scanner's records, line numbers and problems for the rules, and work that stays linear
// in the input whatever the quotes do.

#include "platform/db/DelimitedText.h"
#include "common/DelimitedTextSnippets.h"
#include "common/TestFiles.h"
#include "platform/db/BatchMove.h"
#include "platform/db/BatchMoveReaders.h"
#include "platform/db/ByteScan.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

using namespace plat;

namespace delimitedtexttest {

using testsupport::writeFile;

namespace {

TEST(DelimitedTextSnippets, GiveTheirRowsThroughTheBatchMoveTextReader)
{
    QTemporaryDir dir;
    // The snippets share one file path, so each round writes its own bytes there before a reader
    // is opened on it and closes the reader at the end.
    for (const testdata::DelimitedSnippet& s : testdata::delimitedSnippets()) {
        SCOPED_TRACE(s.name);
        const QString path = dir.filePath("r.txt");
        writeFile(path, s.bytes);
        BatchMoveTextReader r(path);
        r.Separator = s.separator;
        r.FirstRowNames = s.names;
        r.open();
        if (s.names) {
            EXPECT_EQ(r.fieldNames(), s.fields);
        } else {
            // Without a header row the reader makes up names counted from 1: three columns give
            // Field1, Field2, Field3. The number of columns is taken from the reader here and
            // shows up in the rows compared below.
            QStringList generated;
            for (qsizetype i = 0; i < r.fieldNames().size(); ++i)
                generated << QStringLiteral("Field%1").arg(i + 1);
            EXPECT_EQ(r.fieldNames(), generated);
        }
        QStringList rows;
        BatchRow row;
        while (r.readRow(row)) {
            QStringList cells;
            // Null cells are written as "~", so a missing value can be told from an empty text in
            // the expected rows.
            for (const BatchCell& cell : row)
                cells << (cell.isNull() ? QStringLiteral("~") : cell.toString());
            rows << cells.join(u'|');
        }
        EXPECT_EQ(rows, s.batchRows);
        r.close();
    }
}

// Every record of a text as "line:cells", each cell in brackets when it was quoted.
QStringList records(const QByteArray& text, const char* sep = ";", const char* quote = "\"",
    TextProblems* problems = nullptr)
{
    // Drives one scanner over the whole text with the order of calls it needs: setText once, then
    // next() for each record, and between two next() calls the cells, the line and the problems of
    // the current record.
    DelimitedTextScanner scan(sep, quote);
    scan.setText(text.constData(), text.size());
    QStringList out;
    std::string scratch;
    while (scan.next()) {
        QStringList cells;
        for (const DelimitedCell& c : scan.cells()) {
            // The value is copied into a QString at once, because scratch is passed again for the
            // next cell and may then be overwritten.
            const QString v = QString::fromUtf8(scan.value(c, scratch));
            // The brackets keep "" and nothing apart: a quoted empty value prints as [], an
            // unquoted one as an empty text.
            cells << (c.quoted ? QLatin1Char('[') + v + QLatin1Char(']') : v);
        }
        out << QString::number(scan.line()) + QLatin1Char(':') + cells.join(u'|');
        // Problems are collected record by record, inside the loop; the TextProblems object adds
        // them up across the whole text.
        if (problems)
            scan.reportProblems(*problems);
    }
    return out;
}

// A text, the records expected in the notation of records(), and the kinds of repair expected in
// the order they are told. An empty list demands that nothing is reported.
struct ScanCase {
    const char* name;
    QByteArray text;
    QStringList records;
    std::vector<TextProblem::Kind> problems;
};

TEST(DelimitedTextScanner, SplitsRecordsAndTellsWhatItRepaired)
{
    using K = TextProblem::Kind;
    const ScanCase cases[] = {
        { "line ends of every kind", "a;b\r\nc\rd\n\ne", { "1:a|b", "2:c", "3:d", "4:", "5:e" },
            {} },
        { "quoted line break counts its lines", "\"x\r\ny\";1\n2;3\n", { "1:[x\r\ny]|1", "3:2|3" },
            { TextProblem::QuotedLineBreak } },
        { "a quote inside an unquoted value is a character", "a\"b;c\n", { "1:a\"b|c" }, {} },
        { "an unclosed quote ends with its line", "1;\"x;y\n2;3\n", { "1:1|[x;y]", "2:2|3" },
            { TextProblem::UnclosedQuote } },
        { "text after the closing quote is kept", "\"ab\"cd;\"e\"  ;f\n", { "1:[abcd]|[e]|f" },
            { TextProblem::TextAfterQuote } },
        { "doubled quotes and an empty quoted value", "\"a\"\"b\";\"\";\n", { "1:[a\"b]|[]|" },
            {} },
        { "values longer than a word end at any byte of one",
            "abcdefghijklmnopq;rstuvwxyz0123456789\r\nABCDEFGHIJ\nK;LMNOPQRSTUVW",
            { "1:abcdefghijklmnopq|rstuvwxyz0123456789", "2:ABCDEFGHIJ", "3:K|LMNOPQRSTUVW" }, {} },
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextProblems problems;
        EXPECT_EQ(records(c.text, ";", "\"", &problems), c.records);
        // Comparing the list of kinds and not a count also catches a wrong order or a repair
        // reported twice.
        std::vector<K> kinds;
        for (const TextProblem& p : problems.kept())
            kinds.push_back(p.kind);
        EXPECT_EQ(kinds, c.problems);
    }
}

TEST(DelimitedTextScanner, ProblemsNameTheLineTheOffsetTheColumnAndTheText)
{
    TextProblems problems;
    records("h;h\n1;\"a\"b\n\"p\nq\";2\n", ";", "\"", &problems);
    ASSERT_EQ(problems.kept().size(), size_t(2));
    const TextProblem& tail = problems.kept()[0];
    EXPECT_EQ(tail.kind, TextProblem::TextAfterQuote);
    EXPECT_EQ(tail.line, 2);
    // The offset is that of the line's first byte: "h;h" and its line end take up bytes 0 to 3.
    // The column is counted from 0, so 1 means the second cell.
    EXPECT_EQ(tail.offset, 4);
    EXPECT_EQ(tail.column, 1);
    EXPECT_EQ(tail.text, QByteArray("1;\"a\"b"));
    const TextProblem& merged = problems.kept()[1];
    EXPECT_EQ(merged.kind, TextProblem::QuotedLineBreak);
    EXPECT_EQ(merged.line, 3);
    EXPECT_EQ(merged.lineCount, 2);
    EXPECT_EQ(merged.text, QByteArray("\"p"));
}

TEST(DelimitedTextScanner, KeepsTheFirstProblemsAndCountsAll)
{
    // Each of the 100 lines has the same fault. The counter must reach 100, while the kept
    // examples stop at kKeptPerKind, so a badly broken file can't fill the memory with them.
    QByteArray text;
    for (int i = 0; i < 100; ++i)
        text += "\"a\"b;x\n";
    TextProblems problems;
    EXPECT_EQ(records(text, ";", "\"", &problems).size(), 100);
    EXPECT_EQ(problems.count(TextProblem::TextAfterQuote), 100);
    EXPECT_EQ(problems.kept().size(), size_t(TextProblems::kKeptPerKind));
    EXPECT_EQ(problems.firstLine(TextProblem::TextAfterQuote), 1);
}

TEST(DelimitedTextScanner, MultiByteSeparatorAndQuote)
{
    // Separator and quote are two bytes each and share their first byte, so a match on that byte
    // alone would confuse them. The literals are cut in pieces because a hex escape takes in every
    // hex digit after it: \xAB followed directly by b would be read as one escape.
    EXPECT_EQ(records("a\xC2\xA6\xC2\xAB"
                      "b\xC2\xA6"
                      "c\xC2\xAB\n",
                  "\xC2\xA6", "\xC2\xAB"),
        QStringList { QString::fromUtf8("1:a|[b\xC2\xA6"
                                        "c]") });
    // The separator's first byte inside a long value starts no separator.
    EXPECT_EQ(records("abc\xC2\xA9"
                      "defghijklm\xC2\xA6nopqrstuvw\xC2\xA9xyz\n",
                  "\xC2\xA6", "\xC2\xAB"),
        QStringList { QString::fromUtf8("1:abc\xC2\xA9"
                                        "defghijklm|nopqrstuvw\xC2\xA9xyz") });
}

// The word-at-a-time search finds what a byte-by-byte search finds, wherever the byte is and
// whatever the bytes around it (zero bytes, bytes above 0x7F, a byte one above the one looked for).
TEST(FirstOfBytes, FindsWhatAByteSearchFinds)
{
    // The fixed seed makes every run test the same texts, so the round number printed on failure
    // is enough to repeat it.
    std::mt19937 random(11);
    const char alphabet[]
        = { 'a', ';', '\n', '\r', '\0', '\x01', '\x7F', '\x80', '\xFF', '<', '=' };
    for (int round = 0; round < 20000; ++round) {
        char text[40];
        // Lengths run from 0 to 39, which covers the empty range, texts shorter than a word, and
        // several words with a tail of odd length.
        const int n = int(random() % sizeof text);
        // About two bytes in three are a plain x, so matches may lie early, late or nowhere. The
        // others are drawn from the awkward values.
        for (int i = 0; i < n; ++i)
            text[i] = random() % 3 ? 'x' : alphabet[random() % sizeof alphabet];
        // The two bytes looked for are drawn independently, so now and then they are equal.
        const char a = alphabet[random() % sizeof alphabet];
        const char b = alphabet[random() % sizeof alphabet];
        // If neither byte occurs, this ends at text + n, so the function under test must return
        // the end of the range for "not found".
        const char* expected = text;
        while (expected < text + n && *expected != a && *expected != b)
            ++expected;
        ASSERT_EQ(plat::firstOfBytes(text, text + n, a, b) - text, expected - text)
            << "round " << round;
    }
}

TEST(DelimitedTextScanner, ValuesPastTheColumnsAreOnlyTold)
{
    DelimitedTextScanner scan(";", "\"");
    const QByteArray text = "1;2;3;4\n1;2;;\n";
    scan.setText(text.constData(), text.size());
    // Cells beyond the second are not stored. For the first record the values 3 and 4 are lost and
    // extraValues() says so; in the second record the cells beyond the limit are empty, which does
    // not count, and the flag of the first must not carry over.
    scan.setMaxCells(2);
    ASSERT_TRUE(scan.next());
    EXPECT_EQ(scan.cells().size(), size_t(2));
    EXPECT_TRUE(scan.extraValues());
    ASSERT_TRUE(scan.next());
    EXPECT_FALSE(scan.extraValues());
}

// The scanner's work for a text made of `copies` copies of a piece.
qint64 workFor(const QByteArray& piece, int copies)
{
    const QByteArray text = piece.repeated(copies);
    DelimitedTextScanner scan(";", "\"");
    scan.setText(text.constData(), text.size());
    // The cells are ignored: what counts is the work the scanner adds up while finding them. It is
    // a count and not a time, so the result does not depend on the speed of the machine.
    while (scan.next()) { }
    return scan.work();
}

TEST(DelimitedTextScanner, WorkGrowsLinearlyWithTheInput)
{
    // Shapes that tempt a scanner into reading the same bytes again. With a quote left open on
    // every line, for example, looking for its end through the rest of the text each time would
    // make the work quadratic.
    const struct {
        const char* name;
        QByteArray piece;
    } inputs[] = {
        { "short lines", "1;ab;\"c;d\";\n" },
        { "one long line of short fields", "a;" },
        { "a quote left open on every line", "\"open;x;y\n" },
        { "quoted values holding line ends", "\"a\nb\";c\n" },
    };
    for (const auto& in : inputs) {
        SCOPED_TRACE(in.name);
        const int n = 20000;
        const qint64 small = workFor(in.piece, n);
        const qint64 large = workFor(in.piece, 8 * n);
        EXPECT_GT(small, 0);
        // Eight times the input should cost about eight times the work. The limit of 9 leaves some
        // slack, while quadratic growth would give about 64.
        EXPECT_LE(large, 9 * small);
        // An absolute limit as well, of four units of work per input byte: for "a;" that is 320000
        // bytes and at most 1280000 units.
        EXPECT_LE(large, 4 * in.piece.size() * 8 * n);
    }
}

TEST(TextFileBytes, DecodingRepairsAreProblemsWithTheirLines)
{
    // decode returns a view and not a copy, so this buffer, handed in for repaired bytes, is
    // declared first and outlives the view.
    QByteArray owned;
    TextProblems problems;
    TextEncoding enc = TextEncoding::Utf8;
    // The length of 17 is given because the text holds a NUL byte, at which a plain C string would
    // end. The literal is split after \0 since the digit 2 would otherwise join the octal escape.
    const QByteArray mixed("\xEF\xBB\xBF"
                           "a;b\n\xC3\xA4;1\n\xE4;\0"
                           "2\n",
        17);
    const QByteArrayView text = TextFileBytes::decode(
        mixed.constData(), mixed.size(), LegacyCodec::Windows1252, owned, &problems, &enc);
    EXPECT_EQ(QString::fromUtf8(text), QStringLiteral("a;b\n\u00E4;1\n\u00E4;2\n"));
    EXPECT_EQ(enc, TextEncoding::Utf8Bom);
    EXPECT_EQ(problems.count(TextProblem::NulRemoved), 1);
    EXPECT_EQ(problems.firstLine(TextProblem::NulRemoved), 3);
    EXPECT_EQ(problems.count(TextProblem::LegacyLine), 1);
    EXPECT_EQ(problems.firstLine(TextProblem::LegacyLine), 3);
}

// A large text is checked in parts at once, which must not split a character: UTF-8 throughout
// stays as it is, and a NUL byte or a line in the legacy code page deep inside is repaired and
// named by its line as in a small text.
TEST(TextFileBytes, ALargeTextIsCheckedInPartsAsAWhole)
{
    // Holds characters of two, three and four bytes, so a cut at an arbitrary byte is likely to
    // fall inside one. The growing number added to each line shifts the pattern along the text.
    QByteArray line = "citt\xC3\xA0;\xE2\x82\xAC;\xF0\x9F\x98\x80;";
    QByteArray clean;
    int lines = 0;
    // Seventeen MiB, a size meant to be large enough for the check in parts.
    while (clean.size() < (17 << 20)) {
        clean += line + QByteArray::number(lines) + '\n';
        ++lines;
    }
    struct Case {
        const char* label;
        int badLine; // 1-based; 0: none
        QByteArray bad; // what replaces the line
        TextProblem::Kind kind;
        QByteArray repaired; // what it becomes
    };
    const Case cases[] = {
        { "clean", 0, {}, TextProblem::NulRemoved, {} },
        { "a NUL byte", lines * 3 / 4, QByteArray("a;\0b\n", 5), TextProblem::NulRemoved, "a;b\n" },
        { "a legacy line", lines - 7, "\xE4;1\n", TextProblem::LegacyLine, "\xC3\xA4;1\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QByteArray text = clean;
        QByteArray expected = clean;
        if (c.badLine) {
            qsizetype at = 0;
            for (int l = 1; l < c.badLine; ++l)
                at = text.indexOf('\n', at) + 1;
            const qsizetype n = text.indexOf('\n', at) + 1 - at;
            text.replace(at, n, c.bad);
            // The same offset and length fit both texts, because expected is still identical to
            // the text as it was before its replacement.
            expected.replace(at, n, c.repaired);
        }
        QByteArray owned;
        TextProblems problems;
        const QByteArrayView got = TextFileBytes::decode(
            text.constData(), text.size(), LegacyCodec::Windows1252, owned, &problems);
        // Compared inside EXPECT_TRUE so that a failure doesn't print two texts of many megabytes.
        EXPECT_TRUE(got == QByteArrayView(expected));
        EXPECT_EQ(problems.total(), c.badLine ? 1 : 0);
        // For the clean case badLine is 0, which is also what firstLine gives when no problem of
        // that kind was met.
        EXPECT_EQ(problems.firstLine(c.kind), c.badLine);
    }
}

} // namespace

} // namespace delimitedtexttest
