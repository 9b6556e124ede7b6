#pragma once
// What the window "XML in Dataset" (TXML_C) does, without the window: an XML text reformatted
// with indented elements (the declaration's version, encoding and standalone kept), and
// converted into a memory table by the web area's TXmlToDataset, whose result is copied and
// then let go.

#include <QString>
#include <exception>
#include <memory>

class TXmlToDataset;

namespace plat {
class MemTable;
}

// Raised by a conversion the user cancelled; the table is left closed.
class XmlReadCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "XML conversion cancelled"; }
};

class TXML_CCore {
public:
    TXML_CCore();
    ~TXML_CCore();
    TXML_CCore(const TXML_CCore&) = delete;
    TXML_CCore& operator=(const TXML_CCore&) = delete;

    plat::MemTable& FDMemTable1() const { return *m_table; }
    TXmlToDataset& XmlToDataset1() const { return *m_converter; }

    // The text as the converter's lines, its result copied into the table (structure and
    // every row, from the first). The converter's errors reach the caller and leave the table
    // closed. Both conversions run on a thread of their own while the caller's shows their
    // progress and stays live (plat::LongTask); a cancel raises XmlReadCancelled.
    void Convert(const QString& text);
    // The same for the file itself, read from disk by the converter (a file too large for the
    // editor converts whole).
    void ConvertFile(const QString& fileName);
    // What the last Convert left out (attributes, repeated elements); empty when nothing.
    const QString& LeftOut() const { return m_leftOut; }
    // The text with one element per line, indented by two blanks per level; comments,
    // processing instructions, CDATA sections and the document type kept. plat::Error naming
    // line and column when the text is not well-formed.
    static QString Format(const QString& text);
    // An XML file's text as the converter reads it (byte order mark or declared encoding,
    // else UTF-8, else the legacy code page). FileError when it cannot be read.
    static QString ReadFile(const QString& fileName);
    // The first maxBytes of the file at most, ending at a whole line (else before a character
    // cut in two), decoded as ReadFile does.
    static QString ReadHead(const QString& fileName, qint64 maxBytes);

private:
    void clearTable();
    void takeResult();

    std::unique_ptr<plat::MemTable> m_table;
    std::unique_ptr<TXmlToDataset> m_converter;
    QString m_leftOut;
};
