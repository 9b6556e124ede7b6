#include "tools/core/TJSON_CCore.h"

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"
#include "platform/sys/AtomicSave.h"
#include "web/core/JsonTree.h"
#include "web/core/TJSONtoDataSet.h"
#include "web/core/TJsonToMemDataSet.h"
#include "web/core/TOAut2JSON.h"

#include <QFile>
#include <QIODevice>

namespace {

constexpr int kFieldSize = 8192;
constexpr int kHomeFieldSize = 4096;

bool opensJson(const QString& v)
{
    return v.startsWith(u'[') || v.startsWith(u'{');
}

bool closesJson(const QString& v)
{
    return v.endsWith(u']') || v.endsWith(u'}');
}

} // namespace

TJSON_CCore::TJSON_CCore()
    : m_table(std::make_unique<plat::MemTable>())
    , m_adapter(std::make_unique<TJSONtoDataSet>())
    , m_expander(std::make_unique<TJsonToMemDataSet>())
{
    m_adapter->DataSet = m_table.get();
    m_expander->ExpandNode = true;
}

TJSON_CCore::~TJSON_CCore() = default;

QString TJSON_CCore::fieldValue(const QString& name) const
{
    if (name.isEmpty() || !m_table->Active() || m_table->IsEmpty())
        return {};
    const plat::Field* f = m_table->FindField(name);
    return f ? f->AsString().trimmed() : QString();
}

void TJSON_CCore::adapterFill(const QString& text, const QString& root, int size)
{
    m_adapter->RootElement = root;
    m_adapter->StringFieldSize = size;
    m_adapter->NestedElementsDepth = 1;
    m_adapter->Active(text);
}

void TJSON_CCore::copyExpanded(const QString& text)
{
    m_table->Close();
    m_table->FieldDefs().Clear();
    m_expander->LoadFromString(text, QString());
    if (plat::MemTable* result = m_expander->GetTable())
        m_table->CopyDataSet(*result, plat::coStructure | plat::coRestart | plat::coAppend);
    if (m_table->Active())
        m_table->First();
}

void TJSON_CCore::Convert(const QString& text, const QString& rootElement, bool expandSub)
{
    if (expandSub) {
        copyExpanded(text);
        QString inner = fieldValue(rootElement);
        if (inner.isEmpty() && !rootElement.isEmpty() && !m_table->FindField(rootElement)) {
            // The expansion flattens a nested object into columns of its members, so the
            // element has no field of its own: its value is taken from the document.
            const JsonNode document = parseJson(text);
            const JsonNode* at = TJSONtoDataSet::nodeAt(document, rootElement);
            if (at && (at->isObject() || at->isArray()))
                inner = at->toJson();
        }
        if (opensJson(inner))
            copyExpanded(inner);
        return;
    }
    adapterFill(text, rootElement, kFieldSize);
    const QString inner = fieldValue(rootElement);
    if (opensJson(inner) && closesJson(inner))
        adapterFill(inner, QString(), kFieldSize);
}

bool TJSON_CCore::DrillDown(const QString& fieldName)
{
    const QString value = fieldValue(fieldName);
    if (!opensJson(value))
        return false;
    m_table->setIndexFieldNames(QString());
    if (closesJson(value)) {
        adapterFill(value, QString(), kFieldSize);
    } else {
        m_adapter->StringFieldSize = kFieldSize;
        m_adapter->NestedElementsDepth = 1;
        m_adapter->ActiveField(fieldName);
    }
    return true;
}

bool TJSON_CCore::Home(const QString& rootElement)
{
    if (m_adapter->StringJson().isEmpty())
        return false;
    adapterFill(m_adapter->StringJson(), rootElement, kHomeFieldSize);
    return true;
}

QString TJSON_CCore::IndentaJSON(const QString& text)
{
    // parseJson says why a text is not JSON; the engine's formatter would hand it back as is.
    parseJson(text);
    return TOAut2JSON::Identa(text);
}

QString TJSON_CCore::Base64Selection(const QString& selection)
{
    QString text = selection;
    text.replace(u'-', u'+');
    return QString::fromUtf8(TOAut2JSON::Base64ToBytes(text));
}

QString TJSON_CCore::BinarySelection(const QString& selection)
{
    return TOAut2JSON::TextToBinaryString(selection);
}

QStringList TJSON_CCore::Estrai(const QString& text, const QString& root, const QString& keys)
{
    const QString trimmed = text.trimmed();
    QStringList found;
    const auto search = [&](const QString& json) {
        QStringList list;
        const QString one = TOAut2JSON::FindProperty(json, root, keys, &list);
        if (!list.isEmpty())
            found << list.join(u'\n');
        else if (!one.isEmpty())
            found << one;
    };
    if (trimmed.isEmpty())
        return found;
    if (trimmed.startsWith(u'[')) {
        // The engine searches an object: an array is searched in each of its elements (the
        // text without its outer brackets is an object only when the array has one).
        JsonNode array;
        try {
            array = parseJson(trimmed);
        } catch (const plat::Error&) {
            search(trimmed.mid(1, trimmed.size() - 2));
            return found;
        }
        if (array.isArray()) {
            for (const JsonNode& item : array.items)
                if (item.isObject())
                    search(item.toJson());
            return found;
        }
    }
    search(trimmed);
    return found;
}

QString TJSON_CCore::ReadFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw plat::FileError(fileName, f.errorString());
    return plat::decodeText(f.readAll());
}

void TJSON_CCore::SaveFile(const QString& fileName, const QString& text)
{
    QString normal = text;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(u'\r', u'\n');
    QStringList lines = normal.split(u'\n');
    // The editor's last line break gives no line of its own.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    QByteArray bytes;
    if (normal.isEmpty())
        lines.clear();
    for (const QString& line : lines)
        bytes += plat::encodeText(line) + QByteArrayLiteral("\r\n");
    plat::saveFileAtomically(
        fileName, [&bytes](QIODevice& out) { out.write(bytes); }, QStringLiteral("JSON file"));
}
