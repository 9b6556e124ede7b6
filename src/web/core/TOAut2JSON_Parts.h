#pragma once
// What the parts of TOAut2JSON share: the names of the variables table's columns and the
// look-ups into the API file's items. For the engine's own .cpp files only.

#include "web/core/JsonTree.h"

#include <QString>

namespace oaut2 {

inline const QString kKey = QStringLiteral("Key");
inline const QString kValue = QStringLiteral("Value");
inline const QString kVariable = QStringLiteral("Variable");
inline const QString kResponse = QStringLiteral("Response");
inline const QString kAccept = QStringLiteral("text/html, application/xhtml+xml, */*");

// The member of that name, letter case ignored (the file's "method" is also its "METHOD").
inline const JsonNode* memberCi(const JsonNode& node, const QString& name)
{
    if (!node.isObject())
        return nullptr;
    if (const JsonNode* exact = node.member(name))
        return exact;
    for (const JsonMember& m : node.members)
        if (m.first.compare(name, Qt::CaseInsensitive) == 0)
            return &m.second;
    return nullptr;
}

// A member's text: scalars as written, objects and arrays as compact JSON, null empty.
inline QString textOf(const JsonNode* node)
{
    if (!node || node->isNull())
        return {};
    return node->isObject() || node->isArray() ? node->toJson() : node->text;
}

} // namespace oaut2
