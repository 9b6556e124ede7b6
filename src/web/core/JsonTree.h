#pragma once
// A parsed JSON text as a tree that keeps what the table converters need: members in the
// order the text gives them and numbers as they are written (an identifier of twenty digits
// stays exact, which a double would not keep).
//
// parseJson reads a whole text (RFC 8259; a leading byte-order mark and white space around
// the value are allowed). A text that is not JSON raises plat::Error "Invalid JSON at
// position N (line L, column C): what", N counting characters from 1.

#include <QString>
#include <utility>
#include <vector>

struct JsonMember;

struct JsonNode {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    // Bool: "true" or "false"; Number: its text; String: the decoded text.
    QString text;
    std::vector<JsonNode> items; // Array
    std::vector<JsonMember> members; // Object, in text order

    bool isObject() const { return kind == Kind::Object; }
    bool isArray() const { return kind == Kind::Array; }
    bool isNull() const { return kind == Kind::Null; }
    // The member of that name (the last one when the text repeats it); null when none.
    const JsonNode* member(const QString& name) const;
    // The value as compact JSON text; numbers as written.
    QString toJson() const;
};

// A member of an object: its name and its value. A pair of its own, not a std::pair, which
// clang cannot complete inside the node that holds it.
struct JsonMember {
    JsonMember(QString name, JsonNode value)
        : first(std::move(name))
        , second(std::move(value))
    {
    }
    QString first;
    JsonNode second;
};

JsonNode parseJson(const QString& text);
// The same check without the tree: raises what parseJson would, keeps nothing.
void checkJson(const QString& text);
