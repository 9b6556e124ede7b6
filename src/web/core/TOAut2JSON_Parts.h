#pragma once
// What the parts of TOAut2JSON share: the names of the variables table's columns and the
// look-ups into the API file's items. For the engine's own .cpp files only.

#include "web/core/JsonTree.h"
#include "web/core/TOAut2JSON.h"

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

// One operation of the engine a host started (a send, a sign-in, a token refresh, a batch):
// the outermost clears an earlier Cancel, and the engine is busy until the last one ends.
struct EngineOperation {
    explicit EngineOperation(TOAut2JSON& e)
        : engine(e)
    {
        if (engine.m_depth++ == 0) {
            engine.m_cancelled = false;
            if (engine.NetHTTPClient.CancelFlag)
                engine.NetHTTPClient.CancelFlag->store(false);
        }
    }
    ~EngineOperation() { --engine.m_depth; }
    EngineOperation(const EngineOperation&) = delete;
    EngineOperation& operator=(const EngineOperation&) = delete;
    TOAut2JSON& engine;
};
