#pragma once
// Delimited text: the file's bytes as UTF-8 and the one scanner that splits them into records
// and values, shared by every reader of such files (the endpoint's load and the batch move's
// text reader), so that quotes, line ends, byte-order marks and encodings follow one set of
// rules. The scanner works on the bytes in place: a value is a view into the text, converted
// only by whoever uses it. Whatever the scanner or the decoding had to repair is kept as a
// problem record (what, which line, where) for the reader's log.
//
// The rules:
// - Encoding: a BOM decides (UTF-8 is skipped, UTF-16 converted); a file without one that is
//   mostly NUL bytes on one side is UTF-16 without its mark. Other NUL bytes are removed.
//   Lines that are valid UTF-8 are read as UTF-8, any other line in the legacy code page.
// - A record ends at LF, CR LF or CR outside a quoted value.
// - A value that starts with the quote (blanks before it are not part of any value) runs to
//   the next single quote; a doubled quote inside stands for one quote; line ends inside it
//   belong to the value. Text after the closing quote up to the separator is kept in the
//   value (blanks right before the separator are not). A quote that is never closed ends
//   with its physical line.
// - Any other value runs to the separator or the line end; a quote inside it is a character.

#include "platform/rtl/TextCodec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace plat {

struct TextProblem {
    enum Kind : unsigned char {
        UnclosedQuote, // a quoted value is not closed: it ends with its line
        TextAfterQuote, // text after a closing quote: kept in the value
        QuotedLineBreak, // a quoted value holds line ends: those lines are one record
        NoSeparator, // a line without the separator: no record (the endpoint's rule)
        ExtraFields, // more values than columns: the extra ones are not loaded
        NulRemoved, // NUL bytes removed from the text
        LegacyLine, // a line that is not valid UTF-8, read in the legacy code page
        RepairCut, // the line repair cut fields (the endpoint's rule)
        MissingFields, // fewer values than columns: the missing ones are loaded empty
        CutLastLine, // the same in the last line, which has no line end: the file may be cut
        BlankLine, // a line of blanks alone, or empty: no record
        SeparatorLine, // a line of separators and blanks alone: a record of empty values
        KindCount
    };
    Kind kind = UnclosedQuote;
    qint64 line = 0; // from 1
    qint64 offset = 0; // of the record (or the byte) in the text as read, from 0
    qint64 lineCount = 1; // the physical lines of the record
    int column = -1; // from 0; -1 when no one column is meant
    QByteArray text; // the original line (its first kTextBytes bytes)

    static constexpr qsizetype kTextBytes = 200;
};

// The problems of one read: every one counted per kind, the first kKeptPerKind of each kind
// kept whole, so that a file with a fault on every line costs no more than a count.
class TextProblems {
public:
    static constexpr int kKeptPerKind = 20;

    void add(TextProblem::Kind kind, qint64 line, qint64 offset, int column, const char* text,
        qsizetype size, qint64 lineCount = 1);
    qint64 count(TextProblem::Kind kind) const { return m_counts[kind]; }
    qint64 total() const;
    // In the order they were met.
    const std::vector<TextProblem>& kept() const { return m_kept; }
    // The problems of a later part of the text, as if met after these: its lines and offsets
    // moved by the lines and bytes before it.
    void append(const TextProblems& later, qint64 lineShift, qint64 offsetShift);
    // The first line of a kind, 0 when there is none.
    qint64 firstLine(TextProblem::Kind kind) const { return m_first[kind]; }
    void clear();

private:
    std::array<qint64, TextProblem::KindCount> m_counts {};
    std::array<qint64, TextProblem::KindCount> m_first {};
    std::vector<TextProblem> m_kept;
};

// A text file as UTF-8 bytes: mapped as it stands when it is UTF-8 already, else converted
// once. The decoding's repairs (NUL bytes, lines in the legacy code page) go to problems.
class TextFileBytes {
public:
    TextFileBytes();
    ~TextFileBytes();
    TextFileBytes(const TextFileBytes&) = delete;
    TextFileBytes& operator=(const TextFileBytes&) = delete;

    // Throws FileError when the file cannot be opened or read. checkLater: a large mapped file
    // with no byte order mark is taken as it stands, unchecked, for a reader that looks at
    // every byte anyway to check it on its way (soundText); the file is then checked and
    // repaired by checkNow, unless markChecked tells that every byte was found sound.
    void open(const QString& fileName, LegacyCodec legacy, TextProblems* problems,
        bool checkLater = false);
    void close();
    // Taken unchecked (open with checkLater): not yet known to be UTF-8 without NUL bytes.
    bool unchecked() const { return m_unchecked; }
    // Every byte was found sound: the text is what the check would have made of it.
    void markChecked() { m_unchecked = false; }
    // The check and the repairs open would have made, with their problems; true when they
    // changed the text (data() and size() then give the text as repaired).
    bool checkNow(TextProblems* problems);
    // Whether [data, data + size) needs no repair: no NUL byte, valid UTF-8. A text cut into
    // parts that start with a character is sound when every part is.
    static bool soundText(const char* data, qsizetype size);
    // Lets the memory go of the text before offset (pages of the mapped file, read again from
    // the file should they be looked at once more); nothing when the text is a converted copy.
    void releaseBefore(qsizetype offset);
    // The same for the text in [from, to) (the whole pages inside it); safe from any thread.
    void releaseBetween(qsizetype from, qsizetype to);
    const char* data() const { return m_data; }
    qsizetype size() const { return m_size; }
    TextEncoding encoding() const { return m_encoding; }

    // The bytes as UTF-8 (exposed for the fuzz target and the tests, which have no file).
    // owned receives the converted text when a conversion was needed; the result points into
    // owned or into data.
    // release, when given, is told which parts of the text have been looked at while the
    // checks that read all of it (NUL bytes, UTF-8) go through it, so that the caller can let
    // them go; a large text is checked in parts on several threads, which call it at once.
    static QByteArrayView decode(const char* data, qsizetype size, LegacyCodec legacy,
        QByteArray& owned, TextProblems* problems, TextEncoding* encoding = nullptr,
        const std::function<void(const char* from, const char* upTo)>& release = {});

private:
    void releaseMapped(const char* from, const char* upTo);
    // The text from the checks and repairs of the n bytes at data (read: the file as read,
    // when it could not be mapped).
    void take(const char* data, qsizetype n, QByteArray read, TextProblems* problems);

    QFile m_file;
    QByteArray m_owned;
    const uchar* m_map = nullptr;
    const char* m_data = nullptr;
    qsizetype m_size = 0;
    TextEncoding m_encoding = TextEncoding::Utf8;
    LegacyCodec m_legacy = LegacyCodec::Windows1252;
    bool m_unchecked = false;
};

// One value of a record: a view into the text.
struct DelimitedCell {
    const char* data = nullptr; // unquoted: the value; quoted: what follows the opening quote
    qsizetype size = 0; // up to the closing quote (or the line's end when it is not closed)
    const char* tail = nullptr; // text kept after the closing quote
    qsizetype tailSize = 0;
    bool quoted = false;
    bool doubled = false; // holds doubled quotes that stand for one
    // The value as it stands in the text (no doubled quote, no tail): no copy needed.
    bool plain() const { return !doubled && tailSize == 0; }
};

// Splits a UTF-8 text into records. Works on one buffer; linear in its size, whatever the
// quotes do (a search for a closing quote that failed is never repeated past the same point).
class DelimitedTextScanner {
public:
    // separator: the field separator's bytes (one character; empty: the record is one value);
    // quote: the quote character's bytes (empty: values are never quoted).
    DelimitedTextScanner(QByteArray separator, QByteArray quote);

    // Starts over on a text; line numbers count from firstLine.
    void setText(const char* data, qsizetype size, qint64 firstLine = 1);
    // Values past the first maxCells are not kept (the record only tells whether any of them
    // held text); 0: every value is kept.
    void setMaxCells(size_t maxCells) { m_maxCells = maxCells; }

    // The next record, empty lines included; false at the end of the text.
    bool next();
    bool atEnd() const { return m_pos >= m_end; }

    const std::vector<DelimitedCell>& cells() const { return m_cells; }
    // The record's text without its line end (quoted line ends inside it included).
    const char* recordData() const { return m_recordStart; }
    qsizetype recordSize() const { return m_recordEnd - m_recordStart; }
    qint64 line() const { return m_line; }
    qint64 lineCount() const { return m_lineCount; }
    qint64 offset() const { return m_recordStart - m_begin; }
    // Where the text after the record starts (for progress).
    qint64 position() const { return m_pos - m_begin; }
    // What the record had to repair.
    bool unclosedQuote() const { return m_unclosed; }
    int textAfterQuoteColumn() const { return m_tailColumn; }
    bool extraValues() const { return m_extra; }

    // The value of a cell: a view into the text when it is plain, else built in scratch.
    QByteArrayView value(const DelimitedCell& cell, std::string& scratch) const
    {
        return cell.plain() ? QByteArrayView(cell.data, cell.size) : builtValue(cell, scratch);
    }
    // Adds the record's repairs (unclosed quote, text after a quote, lines merged by a
    // quote) to problems.
    void reportProblems(TextProblems& problems) const;

    // Work done so far: bytes looked at by the scanner (for the tests that prove it linear).
    qint64 work() const { return m_work; }

private:
    void scan();
    QByteArrayView builtValue(const DelimitedCell& cell, std::string& scratch) const;

    QByteArray m_sep;
    QByteArray m_quote;
    unsigned char m_stop[256] {}; // unquoted values: 1 separator lead, 2 CR, 3 LF
    const char* m_begin = nullptr;
    const char* m_pos = nullptr;
    const char* m_end = nullptr;
    const char* m_noQuoteFrom = nullptr; // no quote lead byte from here to the end
    const char* m_failedFrom = nullptr; // the first search for a closing quote that failed
    const char* m_recordStart = nullptr;
    const char* m_recordEnd = nullptr;
    std::vector<DelimitedCell> m_cells;
    size_t m_maxCells = 0;
    qint64 m_nextLine = 1;
    qint64 m_line = 1;
    qint64 m_lineCount = 1;
    int m_tailColumn = -1;
    bool m_unclosed = false;
    bool m_extra = false;
    qint64 m_work = 0;
};

} // namespace plat
