/*
 * Turns XML text or an XML file into rows of a memory table, and also reformats and decodes XML
 * text. Convert and ConvertFile follow one path: clearTable empties the table on the caller's
 * thread, offThread runs the converter beside the window, and takeResult, still inside that work,
 * copies the converter's dataset into m_table and closes the converter. The order matters, because
 * takeResult does not empty the table itself. Format, ReadFile and ReadHead are static and touch
 * neither table nor converter; the two readers share decodeXml.
 */
#include "tools/core/TXML_CCore.h"

#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"
#include "platform/ui/LangText.h"
#include "platform/ui/LongTask.h"
#include "web/core/TXmlToDataset.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <atomic>
#include <functional>

namespace {

// Runs work beside the window (plat::LongTask::runBeside); a cancel stops the converter at
// its next progress report, which frees its half-built table. What work raises is raised here.
void offThread(TXmlToDataset& converter, const std::function<void()>& work)
{
    // Shared by two threads: runBeside gets it to signal a cancel, and the progress callback reads
    // it while the work runs, hence atomic.
    std::atomic<bool> cancel { false };
    converter.OnProgress = [&cancel](int) {
        if (cancel.load())
            throw XmlReadCancelled();
    };
    bool ran = false;
    try {
        ran = plat::LongTask::runBeside(QStringLiteral("XML"), cancel, work);
    } catch (...) {
        // The callback refers to the local cancel flag, so it has to be removed on both ways out;
        // a later progress report would otherwise read a dead variable.
        converter.OnProgress = nullptr;
        throw;
    }
    converter.OnProgress = nullptr;
    // A false return becomes the same exception that the progress callback throws, so the caller
    // has one kind of cancel to handle.
    if (!ran)
        throw XmlReadCancelled();
}

} // namespace

TXML_CCore::TXML_CCore()
    : m_table(std::make_unique<plat::MemTable>())
    , m_converter(std::make_unique<TXmlToDataset>())
{
    m_converter->TextAnalyzeCount = 25;
}

TXML_CCore::~TXML_CCore() = default;

void TXML_CCore::Convert(const QString& text)
{
    QString lines = text;
    // CR LF becomes LF before the split, so a line does not keep the CR of its line end: a, CR,
    // LF, b gives the two lines a and b.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList split = lines.split(u'\n');
    // Drops this copy of the text before the long work; the strings in split do not depend on it.
    lines.clear();
    // The copy into the window's table is as long as the conversion for a large file, so it
    // runs beside the window too; the window lets its grid go from the table first. A cancel
    // leaves no table, the earlier result included.
    clearTable();
    offThread(*m_converter, [&] {
        m_converter->LoadFromStringList(split);
        takeResult();
    });
}

void TXML_CCore::ConvertFile(const QString& fileName)
{
    clearTable();
    offThread(*m_converter, [&] {
        m_converter->ProcessFileName(fileName);
        takeResult();
    });
}

// Runs before the worker starts, so a conversion that fails before the copy leaves a closed table
// without field definitions.
void TXML_CCore::clearTable()
{
    m_table->Close();
    m_table->FieldDefs().Clear();
}

void TXML_CCore::takeResult()
{
    m_leftOut = m_converter->LeftOutReport();
    // Without a dataset nothing is copied, and the table stays closed as clearTable left it.
    if (plat::MemTable* result = m_converter->GetDataSet()) {
        m_table->CopyDataSet(*result, plat::coStructure | plat::coRestart | plat::coAppend);
        m_table->First();
    }
    // Comes last, since result belongs to the converter and must not be used after this.
    m_converter->CloseXml();
}

QString TXML_CCore::Format(const QString& text)
{
    QXmlStreamReader in(text);
    // With namespace processing off, prefixes stay part of the names and xmlns declarations come
    // through as ordinary attributes, so the loop below can write both back, also for an
    // undeclared prefix.
    in.setNamespaceProcessing(false);
    QString body;
    QXmlStreamWriter out(&body);
    out.setAutoFormatting(true);
    out.setAutoFormattingIndent(2);
    // Kept apart from body and set in front of it at the end; a text without a declaration gets
    // none.
    QString declaration;
    while (!in.atEnd()) {
        switch (in.readNext()) {
        case QXmlStreamReader::StartDocument:
            if (!in.documentVersion().isEmpty()) {
                declaration = QStringLiteral("<?xml version=\"%1\"").arg(in.documentVersion());
                if (!in.documentEncoding().isEmpty())
                    declaration += QStringLiteral(" encoding=\"%1\"").arg(in.documentEncoding());
                if (in.isStandaloneDocument())
                    declaration += QStringLiteral(" standalone=\"yes\"");
                declaration += QStringLiteral("?>\n");
            }
            break;
        case QXmlStreamReader::DTD:
            out.writeDTD(in.text().toString());
            break;
        case QXmlStreamReader::StartElement:
            out.writeStartElement(in.qualifiedName().toString());
            for (const QXmlStreamAttribute& a : in.attributes())
                out.writeAttribute(a.qualifiedName().toString(), a.value().toString());
            break;
        case QXmlStreamReader::EndElement:
            out.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            // CDATA is tested first, so a section of blanks alone is still written. Other text of
            // blanks alone is dropped, as the old layout would disturb the writer's indentation.
            if (in.isCDATA())
                out.writeCDATA(in.text().toString());
            else if (!in.isWhitespace())
                out.writeCharacters(in.text().toString());
            break;
        case QXmlStreamReader::Comment:
            out.writeComment(in.text().toString());
            break;
        case QXmlStreamReader::EntityReference:
            out.writeEntityReference(in.name().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            out.writeProcessingInstruction(in.processingInstructionTarget().toString(),
                in.processingInstructionData().toString());
            break;
        // The end of the document and an invalid token need no output; after an error atEnd turns
        // true and the loop ends.
        default:
            break;
        }
    }
    if (in.hasError())
        throw plat::Error(plat::txt("TXML_C_NotValid", "XML non valido (riga %1, colonna %2): %3")
                              .arg(in.lineNumber())
                              .arg(in.columnNumber())
                              .arg(in.errorString()));
    return declaration + body.trimmed() + u'\n';
}

namespace {

// The declared encoding counts only when decodeText fell back to the legacy code page. That
// fallback text is also the answer when no encoding is declared or Qt does not know its name.
QString decodeXml(const QByteArray& bytes)
{
    plat::TextEncoding used = plat::TextEncoding::Utf8;
    QString text = plat::decodeText(bytes, plat::LegacyCodec::Windows1252, &used);
    if (used != plat::TextEncoding::Legacy)
        return text;
    // Not UTF-8: the encoding the declaration names, when Qt has it.
    static const QRegularExpression declared(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([A-Za-z0-9._-]+)[\"']"));
    // Latin-1 maps each byte to one character, so the declaration can be searched before the
    // encoding is known.
    const auto m = declared.match(QString::fromLatin1(bytes.left(200)));
    if (m.hasMatch()) {
        QStringDecoder decoder(m.captured(1).toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return text;
}

} // namespace

QString TXML_CCore::ReadFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw plat::FileError(fileName, f.errorString());
    return decodeXml(f.readAll());
}

QString TXML_CCore::ReadHead(const QString& fileName, qint64 maxBytes)
{
    return decodeXml(plat::readTextHead(fileName, maxBytes));
}
