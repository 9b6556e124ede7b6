// Reading the document: the file's bytes and their encoding, and the walk over the elements
// that both passes share.

#include "web/core/TXmlToDataset.h"

#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"
#include "platform/ui/Lang.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

bool isXmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// The element's text as a value: without its leading white space (indentation after the
// start tag), and without the white space after its last line break (indentation before
// the end tag); blanks that end a one-line text are kept.
QString elementText(const QString& raw)
{
    qsizetype begin = 0;
    const qsizetype size = raw.size();
    while (begin < size && isXmlSpace(raw[begin]))
        ++begin;
    if (begin == size)
        return {};
    qsizetype end = size;
    while (end > begin && isXmlSpace(raw[end - 1]))
        --end;
    bool lineBreak = false;
    for (qsizetype i = end; i < size && !lineBreak; ++i)
        lineBreak = raw[i] == u'\n' || raw[i] == u'\r';
    return raw.mid(begin, (lineBreak ? end : size) - begin);
}

bool startsWithBom(const QByteArray& bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE")
        || bytes.startsWith("\xFE\xFF") || bytes.startsWith(QByteArray("\0\0\xFE\xFF", 4));
}

// The encoding named by the prolog's declaration; empty when there is none.
QString declaredEncoding(const QByteArray& bytes)
{
    if (!bytes.startsWith("<?xml"))
        return {};
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0)
        return {};
    static const QRegularExpression encoding(
        QStringLiteral(R"(\sencoding\s*=\s*["']([A-Za-z0-9._:-]+)["'])"));
    const auto match = encoding.match(QString::fromLatin1(bytes.left(end)));
    return match.hasMatch() ? match.captured(1) : QString();
}

bool onlyWhiteSpace(const QByteArray& bytes)
{
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    return true;
}

} // namespace

TXmlToDataset::Source TXmlToDataset::readFile(const QString& fileName)
{
    Source source;
    source.name = fileName;
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.exists())
        fail(source,
            plat::Lang::tr(
                QStringLiteral("XmlToDataset.NotFound"), QStringLiteral("File XML non trovato: %1"))
                .arg(fileName));
    QFile file(fileName);
    if (info.isDir() || !file.open(QIODevice::ReadOnly))
        fail(source,
            plat::Lang::tr(QStringLiteral("XmlToDataset.Open"),
                QStringLiteral("Impossibile aprire il file XML %1: %2"))
                .arg(fileName,
                    info.isDir() ? plat::Lang::tr(
                        QStringLiteral("XmlToDataset.Folder"), QStringLiteral("è una cartella"))
                                 : file.errorString()));
    source.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail(source,
            plat::Lang::tr(QStringLiteral("XmlToDataset.Read"),
                QStringLiteral("Errore di lettura del file XML %1: %2"))
                .arg(fileName, file.errorString()));
    if (onlyWhiteSpace(source.bytes))
        fail(source,
            plat::Lang::tr(
                QStringLiteral("XmlToDataset.Empty"), QStringLiteral("File XML vuoto: %1"))
                .arg(fileName));

    // A byte-order mark or a declared encoding other than UTF-8 is the parser's to apply.
    // Files that claim UTF-8 (or nothing) but are not valid UTF-8 were written in the legacy
    // code page, as text files of this system are read.
    if (!startsWithBom(source.bytes)) {
        const QString declared = declaredEncoding(source.bytes);
        const bool utf8 = declared.isEmpty() || declared.compare(u"UTF-8", Qt::CaseInsensitive) == 0
            || declared.compare(u"UTF8", Qt::CaseInsensitive) == 0;
        if (utf8 && !plat::isValidUtf8(source.bytes.constData(), source.bytes.size())) {
            source.text = plat::decodeLegacy(source.bytes);
            source.bytes.clear();
            source.decoded = true;
        }
    }
    return source;
}

void TXmlToDataset::fail(const Source& source, const QString& message)
{
    if (source.name.isEmpty())
        throw plat::Error(message);
    throw plat::FileError(source.name, message);
}

void TXmlToDataset::walk(
    const Source& source, int progressFrom, int progressTo, const TextHandler& handler, bool tally)
{
    QXmlStreamReader reader;
    QBuffer buffer;
    qint64 total = 0;
    if (source.decoded) {
        QString text = source.text;
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        total = text.size();
        reader.addData(text);
    } else {
        buffer.setData(source.bytes);
        buffer.open(QIODevice::ReadOnly);
        total = source.bytes.size();
        reader.setDevice(&buffer);
    }

    // One open element: its name, the key prefix of its children's enclosing elements, its
    // own text so far, and whether it takes part in its children's prefix.
    struct Frame {
        QString name;
        QString path;
        QString text;
        bool inPrefix = true;
    };
    std::vector<Frame> open;
    unsigned tokens = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            Frame frame;
            frame.name = reader.qualifiedName().toString();
            if (tally)
                for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                    ++m_attributesLeftOut;
                    const QString name = frame.name + u'@' + attribute.qualifiedName().toString();
                    if (m_attributeNames.size() < 50 && !m_attributeNames.contains(name))
                        m_attributeNames.append(name);
                }
            if (!open.empty()) {
                const Frame& parent = open.back();
                frame.path = parent.inPrefix ? parent.path + parent.name : parent.path;
            }
            for (const auto& declaration : reader.namespaceDeclarations())
                if (declaration.prefix().isEmpty())
                    frame.inPrefix = false;
            open.push_back(std::move(frame));
            break;
        }
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            // White space before the first real character is dropped anyway; skipping it here
            // keeps the indentation between the children of a large container out of memory.
            if (!open.empty() && !(open.back().text.isEmpty() && reader.isWhitespace()))
                open.back().text += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            const Frame frame = std::move(open.back());
            open.pop_back();
            const QString text = elementText(frame.text);
            if (!text.isEmpty())
                handler(frame.path.isEmpty() ? frame.name : frame.path + u'_' + frame.name,
                    frame.name, text);
            break;
        }
        default:
            break;
        }
        if ((++tokens & 0x3FF) == 0 && OnProgress && total > 0)
            reportProgress(progressFrom
                + int((progressTo - progressFrom) * qMin<qint64>(reader.characterOffset(), total)
                    / total));
    }
    if (reader.hasError()) {
        const QString where = source.name.isEmpty()
            ? plat::Lang::tr(QStringLiteral("XmlToDataset.Text"), QStringLiteral("testo XML"))
            : source.name;
        fail(source,
            plat::Lang::tr(QStringLiteral("XmlToDataset.Malformed"),
                QStringLiteral("XML non valido in %1 (riga %2, colonna %3): %4"))
                .arg(where)
                .arg(reader.lineNumber())
                .arg(reader.columnNumber())
                .arg(reader.errorString()));
    }
}
