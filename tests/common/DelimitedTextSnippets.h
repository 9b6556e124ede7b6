#pragma once
// Small delimited files and what each reader built on the one delimited-text scanner must give:
// the endpoint's load (string mode: values as they stand, blanks included, an empty value null,
// lines without the separator left out) and the batch move's text reader (values as they stand, an
// unquoted empty value null and a quoted one empty, empty lines left out). The quotes, line
// ends, byte-order marks and encodings are the scanner's and so the same for both.
// A row is its values joined by "|", a null shown as "~".

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace testdata {

struct DelimitedSnippet {
    const char* name;
    QByteArray bytes;
    char separator = ';';
    bool names = true; // the first line names the fields
    QStringList fields; // when names is set
    QStringList endpointRows;
    QStringList batchRows;
    // The endpoint refuses the file (NUL bytes once the encoding is known): it gives no rows.
    bool endpointRefuses = false;
};

inline const std::vector<DelimitedSnippet>& delimitedSnippets()
{
    static const std::vector<DelimitedSnippet> snippets {
        { "plain", "A;B\n1;x\n2;y\n", ';', true, { "A", "B" }, { "1|x", "2|y" }, { "1|x", "2|y" } },
        { "no_final_line_end", "A;B\n1;x", ';', true, { "A", "B" }, { "1|x" }, { "1|x" } },
        { "bom",
            "\xEF\xBB\xBF"
            "A;B\n1;2\n",
            ';', true, { "A", "B" }, { "1|2" }, { "1|2" } },
        { "mixed_line_ends", "A;B\r\n1;2\r3;4\n5;6\r\n", ';', true, { "A", "B" },
            { "1|2", "3|4", "5|6" }, { "1|2", "3|4", "5|6" } },
        { "quoted_separator_and_doubled_quote", "A;B\n\"x;y\";\"he said \"\"hi\"\"\"\n", ';', true,
            { "A", "B" }, { "x;y|he said \"hi\"" }, { "x;y|he said \"hi\"" } },
        { "quoted_line_break", "A;B\n\"one\ntwo\";z\n3;4\n", ';', true, { "A", "B" },
            { "one\ntwo|z", "3|4" }, { "one\ntwo|z", "3|4" } },
        { "empty_values", "A;B;C\n;\"\";c\n", ';', true, { "A", "B", "C" }, { "~|~|c" },
            { "~||c" } },
        { "blanks_outside_quotes", "A;B\n  x  ;\" y \"\n", ';', true, { "A", "B" }, { "  x  | y " },
            { "  x  | y " } },
        { "blanks_before_an_opening_quote", "A;B\n1; \"x;y\"\n", ';', true, { "A", "B" },
            { "1|x;y" }, { "1|x;y" } },
        { "empty_lines_and_lines_without_separator", "A;B\n\nnothing\n1;2\n", ';', true,
            { "A", "B" }, { "1|2" }, { "nothing|~", "1|2" } },
        { "short_line_gets_nulls", "A;B;C\n1;2\n", ';', true, { "A", "B", "C" }, { "1|2|~" },
            { "1|2|~" } },
        { "legacy_code_page", "A;B\n\xE8;1\n", ';', true, { "A", "B" },
            { QStringLiteral("\u00E8|1") }, { QStringLiteral("\u00E8|1") } },
        { "windows_1252_with_cr_line_ends", "k,v\r1,\xE4\x80\r", ',', true, { "k", "v" },
            { QStringLiteral("1|\u00E4\u20AC") }, { QStringLiteral("1|\u00E4\u20AC") } },
        { "utf16_le_with_bom",
            QByteArray("\xFF\xFE"
                       "A\0;\0B\0\n\0"
                       "1\0;\0"
                       "2\0\n\0",
                18),
            ';', true, { "A", "B" }, { "1|2" }, { "1|2" } },
        { "utf16_le_without_bom",
            QByteArray("A\0;\0B\0\n\0"
                       "1\0;\0"
                       "2\0\n\0",
                16),
            ';', true, { "A", "B" }, { "1|2" }, { "1|2" } },
        { "no_names_short_row_blank_lines_no_final_line_end", "a\tb\n\n\nc\n\"d\"\"\"\te", '\t',
            false, {}, { "a|b", "d\"|e" }, { "a|b", "c|~", "d\"|e" } },
        // What the readers once lost or read wrongly.
        { "unclosed_quote_ends_with_its_line", "A;B\n\"abc;1\n2;3\n4;5\n", ';', true, { "A", "B" },
            { "abc;1|~", "2|3", "4|5" }, { "abc;1|~", "2|3", "4|5" } },
        { "text_after_a_closing_quote_is_kept", "A;B\n\"ab\"cd;2\n\"x\" ;3\n", ';', true,
            { "A", "B" }, { "abcd|2", "x|3" }, { "abcd|2", "x|3" } },
        { "nul_bytes_after_a_utf8_bom",
            QByteArray("\xEF\xBB\xBF"
                       "A;B\n1\0"
                       "2;3\n",
                13),
            ';', true, { "A", "B" }, {}, { "12|3" }, true },
        { "utf8_and_windows_1252_lines_mixed", "A;B\n\xC3\xA4;1\n\xE4;2\n", ';', true, { "A", "B" },
            { QStringLiteral("\u00E4|1"), QStringLiteral("\u00E4|2") },
            { QStringLiteral("\u00E4|1"), QStringLiteral("\u00E4|2") } },
    };
    return snippets;
}

} // namespace testdata
