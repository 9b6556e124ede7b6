/*
 * Turns Base64 text from a REST reply into a file and judges whether that file may be opened. The
 * text comes from a selection or from MemberValue, goes through DecodeBase64Text, and the
 * resulting bytes serve both WriteDocument and IsDocument. The functions share no state, and
 * writing does not depend on the verdict of IsDocument: the caller has to ask for it before
 * opening anything.
 */
#include "tools/core/TEstraiFromDatasetCore.h"

#include "platform/rtl/Error.h"
#include "platform/sys/AtomicSave.h"
#include "platform/ui/LangText.h"
#include "web/core/JsonTree.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QStringList>

namespace restextract {

QByteArray DecodeBase64Text(const QString& text)
{
    QByteArray compact;
    compact.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace()) {
            // Refused before the narrowing below, which keeps only the low byte: U+0141 would
            // become 0x41, a valid "A", and decode to wrong bytes without an error.
            if (c.unicode() > 127)
                throw plat::Error(plat::txt("TEstraiFromDataset_NotBase64",
                    "Il testo non è in Base64: non si può decodificare"));
            compact.append(char(c.unicode()));
        }
    if (compact.isEmpty())
        throw plat::Error(
            plat::txt("TEstraiFromDataset_Empty", "Il valore è vuoto: non c'è nulla da estrarre"));
    // Without the abort option Qt skips characters outside the alphabet and returns whatever is
    // left, so damaged text would pass as a document.
    const auto result
        = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        throw plat::Error(plat::txt(
            "TEstraiFromDataset_NotBase64", "Il testo non è in Base64: non si può decodificare"));
    return *result;
}

std::optional<QString> MemberValue(const QString& responseText, const QString& name)
{
    JsonNode root;
    try {
        root = parseJson(responseText);
    } catch (const plat::Error&) {
        // A reply that does not parse is an ordinary case here, reported like a missing member and
        // not as an error.
        return std::nullopt;
    }
    if (!root.isObject())
        return std::nullopt;
    const JsonNode* value = root.member(name);
    if (!value)
        return std::nullopt;
    // A JSON null gives a present but null string, so the caller can tell it from a missing
    // member, which gives nullopt.
    if (value->isNull())
        return QString();
    return value->isObject() || value->isArray() ? value->toJson() : value->text;
}

bool IsDocument(const QString& fileName, const QByteArray& bytes)
{
    static const QStringList programs = { QStringLiteral("desktop"), QStringLiteral("sh"),
        QStringLiteral("bash"), QStringLiteral("zsh"), QStringLiteral("csh"), QStringLiteral("ksh"),
        QStringLiteral("fish"), QStringLiteral("py"), QStringLiteral("pl"), QStringLiteral("rb"),
        QStringLiteral("php"), QStringLiteral("js"), QStringLiteral("mjs"), QStringLiteral("jar"),
        QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("bat"), QStringLiteral("cmd"),
        QStringLiteral("msi"), QStringLiteral("ps1"), QStringLiteral("vbs"),
        QStringLiteral("appimage"), QStringLiteral("run"), QStringLiteral("bin"),
        QStringLiteral("elf"), QStringLiteral("so"), QStringLiteral("deb"), QStringLiteral("rpm"),
        QStringLiteral("flatpakref"), QStringLiteral("snap"), QStringLiteral("command"),
        QStringLiteral("app"), QStringLiteral("html"), QStringLiteral("htm"),
        QStringLiteral("xhtml"), QStringLiteral("svg"), QStringLiteral("lnk"),
        QStringLiteral("url") };
    // Only the part after the last dot counts, in lower case: "report.pdf.EXE" is tested as "exe".
    // A name without a suffix is refused, since nothing tells its type.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix.isEmpty() || programs.contains(suffix))
        return false;
    // First bytes of executables, scripts and desktop entries, whatever the name says.
    const QByteArray head = bytes.left(64).trimmed();
    // Leading blanks are already trimmed from head, so they do not hide a "#!". The ELF literal is
    // split because "E" is a hex digit and would be read as part of the \x7f escape.
    for (const char* magic : { "\x7f"
                               "ELF",
             "MZ", "#!", "[Desktop Entry]" })
        if (head.startsWith(magic))
            return false;
    // A zip archive is a document only as one of the office or book formats built on it.
    static const QStringList zipDocuments = { QStringLiteral("docx"), QStringLiteral("xlsx"),
        QStringLiteral("pptx"), QStringLiteral("odt"), QStringLiteral("ods"), QStringLiteral("odp"),
        QStringLiteral("epub"), QStringLiteral("zip") };
    // An archive named "report.pdf" is refused here, while the same bytes named "report.docx"
    // pass.
    if (head.startsWith("PK\x03\x04") && !zipDocuments.contains(suffix))
        return false;
    return true;
}

void WriteDocument(const QString& fileName, const QByteArray& bytes)
{
    plat::saveFileAtomically(
        fileName, [&bytes](QIODevice& device) { device.write(bytes); },
        plat::txt("TEstraiFromDataset_FileKind", "documento estratto"), plat::FileAccess::Private);
    // The mask holds no execute, group or other bits, so the file ends up without them whatever
    // mode it had.
    QFile::setPermissions(
        fileName, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

} // namespace restextract
