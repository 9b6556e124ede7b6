// The delimited-text scanner and the decoding before it: any bytes decode to UTF-8 without a
// NUL, every record and value lies inside the text, the records cover the text in order, and
// the work stays linear in the input. The first byte picks the separator and the quote.

#include "platform/db/DelimitedText.h"
#include "platform/rtl/TextCodec.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_delimited_text: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte is the choice of settings, so an empty input has nothing to run. One byte
    // alone is enough and gives an empty text.
    if (size == 0)
        return 0;
    static const char* const separators[] = { ";", ",", "\t", " ", "|", "\xC2\xA6", "\"" };
    static const char* const quotes[] = { "\"", "'", "", "\xC2\xAB", ";" };
    const unsigned pick = data[0];
    const char* sep = separators[pick % 7];
    // Dividing by 7 before the second remainder makes the two choices independent: 0 to 34 give
    // all 35 pairs. A pick of 38 gives 38 % 7 = 3, a space, and 38 / 7 = 5, 5 % 5 = 0, the double
    // quote.
    const char* quote = quotes[(pick / 7) % 5];
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const qsizetype n = qsizetype(size - 1);

    // The decoded text is only a view, so this storage and the input stay in scope until the last
    // check.
    QByteArray owned;
    plat::TextProblems problems;
    const QByteArrayView text
        = plat::TextFileBytes::decode(bytes, n, plat::LegacyCodec::Windows1252, owned, &problems);
    if (!plat::isValidUtf8(text.data(), text.size()))
        fail("the decoded text is not UTF-8");
    if (std::memchr(text.data(), 0, size_t(text.size())))
        fail("a NUL byte is left in the decoded text");

    plat::DelimitedTextScanner scan(sep, quote);
    scan.setText(text.data(), text.size());
    // The top bit limits the cells, so picks from 128 up run the same pairs with a limit of 3.
    if (pick & 0x80)
        scan.setMaxCells(3);
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    qint64 position = 0, line = 1;
    std::string scratch;
    while (scan.next()) {
        if (scan.position() <= position)
            fail("a record did not move on");
        // Each record starts where the one before it ended, the first at 0.
        if (scan.offset() != position)
            fail("the records leave a gap");
        if (scan.line() != line)
            fail("the line numbers leave a gap");
        position = scan.position();
        line += scan.lineCount();
        if (scan.recordData() < begin || scan.recordData() + scan.recordSize() > end)
            fail("a record lies outside the text");
        for (const plat::DelimitedCell& c : scan.cells()) {
            if (c.data < begin || c.data + c.size > end || c.size < 0)
                fail("a value lies outside the text");
            if (c.tailSize && (c.tail < begin || c.tail + c.tailSize > end))
                fail("a value's tail lies outside the text");
            const QByteArrayView v = scan.value(c, scratch);
            // Taking a value out of its quotes may drop bytes but not add any.
            if (v.size() > c.size + c.tailSize)
                fail("a value grew");
        }
        scan.reportProblems(problems);
    }
    if (position != text.size())
        fail("the records do not cover the text");
    // The constant 16 leaves room for short texts: an empty one may cost 128 steps, one of 100
    // bytes 928.
    if (scan.work() > 8 * (text.size() + 16))
        fail("the scanner's work is not linear in its input");
    return 0;
}
