#include "endpoints/core/MappingSet.h"

#include "platform/db/FieldType.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/ui/LangText.h"

#include <QFile>
#include <QFileInfo>
#include <utility>
#include <vector>

namespace {

const QString kNotMapped = QStringLiteral("Errore campo non mappato");

// Replaces every placeholder of pairs in one pass, so that inserted text is never searched.
QString replaceAll(const QString& line, const std::vector<std::pair<QString, QString>>& pairs)
{
    QString out;
    qsizetype pos = 0;
    while (pos < line.size()) {
        bool hit = false;
        if (line.at(pos) == u'<') {
            for (const auto& [from, to] : pairs) {
                if (QStringView(line).mid(pos).startsWith(from)) {
                    out += to;
                    pos += from.size();
                    hit = true;
                    break;
                }
            }
        }
        if (!hit)
            out += line.at(pos++);
    }
    return out;
}

QString replaceFirst(QString text, const QString& from, const QString& to)
{
    const qsizetype at = text.indexOf(from);
    if (at >= 0)
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

namespace {

// The field types a type map has keys for; every other type is named "ftunkow".
bool hasMapKey(plat::FieldType type)
{
    using plat::FieldType;
    switch (type) {
    case FieldType::ftUnknown:
    case FieldType::ftBytes:
    case FieldType::ftCursor:
    case FieldType::ftADT:
    case FieldType::ftArray:
    case FieldType::ftReference:
    case FieldType::ftDataSet:
    case FieldType::ftVariant:
    case FieldType::ftInterface:
    case FieldType::ftIDispatch:
    case FieldType::ftGuid:
    case FieldType::ftOraInterval:
    case FieldType::ftByte:
    case FieldType::ftExtended:
    case FieldType::ftConnection:
    case FieldType::ftParams:
        return false;
    default:
        return true;
    }
}

} // namespace

QString MappingSet::typeName(plat::FieldType type)
{
    return hasMapKey(type) ? plat::fieldTypeName(type) : QStringLiteral("ftunkow");
}

plat::FieldType MappingSet::typeFromName(const QString& name)
{
    bool ok = false;
    const plat::FieldType type = plat::fieldTypeFromName(name, &ok);
    // Only the exact spelling of one of the names a map knows.
    if (!ok || !hasMapKey(type) || plat::fieldTypeName(type) != name)
        return plat::FieldType::ftUnknown;
    return type;
}

QString MappingSet::templateSuffix(Template kind)
{
    static const char* const kSuffix[TemplateCount] = { "_SeqAutoInc.txt", "_triggerAutoInc.txt",
        "_triggerAutoIncDROP.txt", "_SeqAutoIncDROP.txt", "_SeqAutoIncSETVALUE.txt",
        "_indexUnique.txt", "_index.txt", "_triggerUPDATE.txt", "_triggerDelete.txt" };
    return QString::fromLatin1(kSuffix[kind]);
}

QString MappingSet::filePath(const QString& fileName, const QString& folder)
{
    if (!folder.isEmpty())
        return plat::joinPath(folder, fileName);
    const QString own = plat::joinPath(userFolder(), fileName);
    return QFileInfo::exists(own) ? own : plat::joinPath(plat::Folders::mappingDir(), fileName);
}

QString MappingSet::userFolder()
{
    return plat::joinPath(plat::Folders::userDir(), QStringLiteral("mapping"));
}

QStringList MappingSet::readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw plat::FileError(path,
            plat::txt("MappingSet_CannotRead", "Impossibile leggere il file di mappatura: ")
                + file.errorString());
    QString text = plat::decodeText(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

QString MappingSet::mapValue(const QStringList& lines, const QString& key)
{
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        if (QStringView(line).left(eq).compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

bool MappingSet::load(const QString& mappingName, const QString& folder)
{
    QString mapFile = filePath(mappingName + QStringLiteral(".txt"), folder);
    if (!QFileInfo::exists(mapFile)) {
        mapFile = filePath(QStringLiteral("vuoto.txt"), folder);
        if (!QFileInfo::exists(mapFile))
            return false;
    }
    QStringList typeMap = readLines(mapFile);
    std::array<QStringList, TemplateCount> templates;
    for (int k = 0; k < TemplateCount; ++k) {
        const QString path = filePath(mappingName + templateSuffix(Template(k)), folder);
        if (QFileInfo::exists(path))
            templates[k] = readLines(path);
    }
    m_name = mappingName;
    m_typeMap = std::move(typeMap);
    m_templates = std::move(templates);
    return true;
}

QString MappingSet::columnType(
    plat::FieldType type, int size, int precision, const QString& fieldText) const
{
    const QString key = typeName(type);
    QString value = mapValue(m_typeMap, key);
    if (value.isEmpty())
        return key + kNotMapped;
    value = replaceFirst(value, QStringLiteral("<SIZE>"), QString::number(size));
    value = replaceFirst(value, QStringLiteral("<PRECISION>"), QString::number(precision));
    return replaceFirst(value, QStringLiteral("<FIELD>"), fieldText);
}

QStringList MappingSet::expand(Template kind, const QString& name, const QString& table,
    const QString& field, const QString& seqName, bool blockForm) const
{
    const QStringList& lines = m_templates[kind];
    std::vector<std::pair<QString, QString>> pairs = { { QStringLiteral("<NAME>"), name },
        { QStringLiteral("<TABLE>"), table }, { QStringLiteral("<FIELD>"), field } };
    if (kind == TriggerAutoInc || kind == TriggerAutoIncDrop)
        pairs.emplace_back(QStringLiteral("<SEQNAME>"), seqName);
    const QString endMark = blockForm ? QStringLiteral("</SCRIPT>") : QStringLiteral("GO");
    QStringList out;
    if (kind == Index || kind == IndexUnique) {
        QString one;
        for (const QString& line : lines)
            one += replaceAll(line, pairs) + u' ';
        if (blockForm)
            out << QStringLiteral("<SCRIPT>");
        out << one << endMark;
        return out;
    }
    if (lines.isEmpty())
        return out;
    // A SETVALUE template that carries its own block markers gets no second pair.
    const bool ownMarkers
        = kind == SeqAutoIncSetValue && lines.join(u'\n').contains(QStringLiteral("<SCRIPT>"));
    if (blockForm && !ownMarkers)
        out << QStringLiteral("<SCRIPT>");
    for (const QString& line : lines)
        out << replaceAll(line, pairs);
    if (!blockForm || !ownMarkers)
        out << endMark;
    return out;
}
