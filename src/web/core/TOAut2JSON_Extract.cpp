// Values out of JSON replies: the RESPONSE rows of the parameter table, FindProperty and the
// indented display text.

#include "web/core/TOAut2JSON.h"

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "web/core/JsonTree.h"

namespace {

// Moves values out of JSON text: into the RESPONSE rows of the parameter table, to a caller asking
// by path and filter, or into an indented copy for display. CheckResponseParams and
// ResetResponseParams both write through forResponseRows and setValue, so the table's filter and
// controls are handled in one place. FindProperty splits the filter, walks the dotted path and
// lets ruleA, ruleB or ruleC choose the value, depending on whether it stands on an array, an
// object or the root. Text that does not parse raises no error to the caller: it gives emptied
// rows, an empty result or the same text back.
const QString kResponseKind = QStringLiteral("RESPONSE");

// The value text of a member: strings unquoted, numbers as written, booleans, "null", and
// an empty text for objects and arrays.
QString valueText(const JsonNode& node)
{
    // Null has a text here, so a filter such as "id:null?name" can match it, while isScalar leaves
    // null out and fieldOf gives an empty text for it.
    switch (node.kind) {
    case JsonNode::Kind::Null:
        return QStringLiteral("null");
    case JsonNode::Kind::Object:
    case JsonNode::Kind::Array:
        return {};
    default:
        return node.text;
    }
}

bool isScalar(const JsonNode& node)
{
    return node.kind == JsonNode::Kind::String || node.kind == JsonNode::Kind::Number
        || node.kind == JsonNode::Kind::Bool;
}

// Visits the RESPONSE rows of the table with its filter off and its controls disabled; both
// come back as they were, also when the visit throws.
template <typename Visit> void forResponseRows(plat::MemTable* table, Visit visit)
{
    if (!table || !table->Active())
        return;
    const bool filtered = table->Filtered();
    table->DisableControls();
    try {
        // Rows hidden by the host's filter must be filled or emptied too.
        table->setFiltered(false);
        for (table->First(); !table->Eof(); table->Next())
            if (table->FieldByName(QStringLiteral("Kind"))->AsString() == kResponseKind)
                visit(*table);
    } catch (...) {
        // A throw between Edit and Post in setValue leaves the row in edit; it is dropped before
        // the filter changes.
        if (table->State() != plat::dsBrowse)
            table->Cancel();
        table->setFiltered(filtered);
        table->EnableControls();
        throw;
    }
    table->setFiltered(filtered);
    table->EnableControls();
}

void setValue(plat::MemTable& table, const QString& value)
{
    table.Edit();
    table.FieldByName(QStringLiteral("Value"))->setAsString(value);
    table.Post();
}

// A filter reads key:match?field. "id:7?name" gives key "id", match "7" and field "name"; "id" or
// "id:7" without a question mark fills the key alone.
struct Filter {
    QString key;
    QString match;
    QString field;
};

Filter splitFilter(QString text, bool withList)
{
    text = text.trimmed();
    if (withList && text.startsWith(u'?'))
        text.remove(0, 1);
    Filter filter;
    // Only the first colon splits, so "t:10:30?name" keeps "10:30" as its match.
    const int colon = int(text.indexOf(u':'));
    if (colon < 0) {
        filter.key = text;
        return filter;
    }
    filter.key = text.left(colon);
    const QString rest = text.mid(colon + 1);
    const int question = int(rest.indexOf(u'?'));
    if (question >= 0) {
        filter.match = rest.left(question);
        filter.field = rest.mid(question + 1);
    }
    return filter;
}

void append(QStringList* list, const QString& value)
{
    if (list)
        list->append(value);
}

QString fieldOf(const JsonNode& object, const QString& field)
{
    const JsonNode* value = object.member(field);
    return value && isScalar(*value) ? value->text : QString();
}

// Without a key whole objects are listed, with a key alone its scalar values, and with a match
// nothing is listed for objects: the first one that matches ends the walk and its field is
// returned. For [{"id":1,"n":"a"},{"id":2,"n":"b"}], "id" lists 1 and 2 and returns an empty text,
// while "id:2?n" returns "b".
QString ruleA(const JsonNode& array, const Filter& f, QStringList* list)
{
    QString result;
    for (const JsonNode& element : array.items) {
        if (element.kind == JsonNode::Kind::String) {
            append(list, element.text);
        } else if (element.isArray()) {
            // Strings of nested arrays are returned, not listed, and the last one wins:
            // [["a","b"],["c"]] gives "c".
            for (const JsonNode& inner : element.items)
                if (inner.kind == JsonNode::Kind::String)
                    result = inner.text;
        } else if (element.isObject()) {
            if (f.key.isEmpty()) {
                append(list, element.toJson());
            } else if (f.match.isEmpty()) {
                const JsonNode* value = element.member(f.key);
                if (value && isScalar(*value))
                    append(list, value->text);
            } else {
                const JsonNode* value = element.member(f.key);
                if (value && valueText(*value) == f.match)
                    return fieldOf(element, f.field);
            }
        }
    }
    return result;
}

// With no key, the path "data" returns the object as JSON but "data.item" returns an empty text. A
// match in the filter plays no part here.
QString ruleB(const JsonNode& object, const Filter& f, bool oneSegment)
{
    if (!f.key.isEmpty())
        return fieldOf(object, f.key);
    return oneSegment ? object.toJson() : QString();
}

// The filter is tried on the root's own members, so a key is required; a match compares the root's
// member and then reads the field from the root as well.
QString ruleC(const JsonNode& root, const Filter& f, QStringList* list)
{
    if (f.key.isEmpty())
        return {};
    const JsonNode* member = root.member(f.key);
    if (!member)
        return {};
    if (!f.match.isEmpty())
        return valueText(*member) == f.match ? fieldOf(root, f.field) : QString();
    if (isScalar(*member))
        return member->text;
    // The key names the array and is used again inside its elements: {"id":[{"id":1},{"id":2}]}
    // with "id" lists 1 and 2.
    if (member->isArray())
        return ruleA(*member, Filter { f.key, {}, {} }, list);
    if (member->isObject())
        return member->toJson();
    return {};
}

// The caller has already indented the line the node starts on, and no line break follows the node.
// At level 1 members get 8 spaces and the closing bracket 4.
void indentInto(const JsonNode& node, int level, QString& out)
{
    const QString pad(4 * (level + 1), u' ');
    const QString close(4 * level, u' ');
    if (node.isObject()) {
        if (node.members.empty()) {
            out += QStringLiteral("{}");
            return;
        }
        out += QStringLiteral("{\n");
        for (size_t i = 0; i < node.members.size(); ++i) {
            JsonNode name;
            name.kind = JsonNode::Kind::String;
            name.text = node.members[i].first;
            out += pad + name.toJson() + QStringLiteral(": ");
            indentInto(node.members[i].second, level + 1, out);
            out += i + 1 < node.members.size() ? QStringLiteral(",\n") : QStringLiteral("\n");
        }
        out += close + u'}';
    } else if (node.isArray()) {
        if (node.items.empty()) {
            out += QStringLiteral("[]");
            return;
        }
        out += QStringLiteral("[\n");
        for (size_t i = 0; i < node.items.size(); ++i) {
            out += pad;
            indentInto(node.items[i], level + 1, out);
            out += i + 1 < node.items.size() ? QStringLiteral(",\n") : QStringLiteral("\n");
        }
        out += close + u']';
    } else {
        out += node.toJson();
    }
}

} // namespace

// Returns true only when a NEXTPAGE row received a usable value. An empty reply leaves the rows
// untouched; otherwise each RESPONSE row is overwritten, and a member that is missing, an object
// or an array empties it.
bool TOAut2JSON::CheckResponseParams(const QString& reply)
{
    if (reply.isEmpty())
        return false;
    // Without reply rows there is nothing to fill: a large reply is not parsed for nothing.
    bool rows = false;
    forResponseRows(tblParamGetPost, [&](plat::MemTable&) { rows = true; });
    if (!rows)
        return false;
    JsonNode document;
    try {
        document = parseJson(reply);
    } catch (const std::exception&) {
        // Going on with a blank node empties the rows, so none keeps a value of an earlier reply.
        document = JsonNode();
    }
    bool next = false;
    forResponseRows(tblParamGetPost, [&](plat::MemTable& table) {
        const QString name = table.FieldByName(QStringLiteral("Name"))->AsString();
        const JsonNode* member = document.isObject() ? document.member(name) : nullptr;
        const QString text = member ? valueText(*member) : QString();
        setValue(table, text);
        // A next-page member holding null is the last page, as an empty one is.
        if (member && !member->isNull() && !text.isEmpty()
            && table.FieldByName(QStringLiteral("SpecialTag"))->AsString()
                == QLatin1String("NEXTPAGE"))
            next = true;
    });
    return next;
}

void TOAut2JSON::ResetResponseParams()
{
    forResponseRows(tblParamGetPost, [](plat::MemTable& table) { setValue(table, QString()); });
}

// The root must be an object, and the path must end on an object or array: for {"a":{"b":1}}, path
// "a" with filter "b" gives 1 but path "a.b" gives an empty text. Values are added to the list
// without clearing it first.
QString TOAut2JSON::FindProperty(
    const QString& json, const QString& rootPath, const QString& keyFilter, QStringList* list)
{
    if (json.isEmpty() || !json.contains(u'{'))
        return {};
    JsonNode root;
    try {
        root = parseJson(json);
    } catch (const std::exception&) {
        return {};
    }
    if (!root.isObject())
        return {};
    const Filter filter = splitFilter(keyFilter, list != nullptr);
    const QStringList segments = rootPath.split(u'.', Qt::SkipEmptyParts);
    if (segments.isEmpty())
        return ruleC(root, filter, list);
    const JsonNode* at = &root;
    for (const QString& segment : segments) {
        at = at->isObject() ? at->member(segment) : nullptr;
        if (!at)
            return {};
    }
    if (at->isArray())
        return ruleA(*at, filter, list);
    if (at->isObject())
        return ruleB(*at, filter, segments.size() == 1);
    return {};
}

// A reply that is no JSON, such as an HTML error page, is still shown, unchanged.
QString TOAut2JSON::Identa(const QString& json)
{
    try {
        const JsonNode node = parseJson(json);
        QString out;
        indentInto(node, 0, out);
        return out;
    } catch (const std::exception&) {
        return json;
    }
}
