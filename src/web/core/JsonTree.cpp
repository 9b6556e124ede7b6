/*
 * Turns a JSON text into a JsonNode tree by recursive descent, and a tree back into compact text.
 * JsonParser keeps one index, pos, into the caller's string; the reading methods move it past what
 * they accept, and value calls itself for nested arrays and objects. The first refusal throws
 * through fail, so no partial tree reaches the caller. parseJson and checkJson run the same
 * grammar and differ only in whether children are attached. In the other direction toJson walks
 * the nodes through jsonWrite, with jsonQuote escaping names and strings.
 */
#include "web/core/JsonTree.h"

#include "platform/rtl/Error.h"

namespace {

// Deeper texts are refused rather than risking the stack.
constexpr int kMaxDepth = 512;

// One parser serves one text and one call of document, since pos is not reset. It holds a
// reference to the text, which must therefore outlive it; both callers use a temporary parser
// within a single expression.
class JsonParser {
public:
    // build off: the text is only checked, nothing is kept.
    JsonParser(const QString& text, bool build)
        : s(text)
        , m_build(build)
    {
    }

    // Only white space may follow the value: "1 2" is refused at the 2. An empty text gets past
    // the blanks and fails in value with "a value is missing".
    JsonNode document()
    {
        if (pos < s.size() && s.at(pos) == QChar(0xFEFF))
            ++pos;
        skipBlank();
        JsonNode v = value(0);
        skipBlank();
        if (pos < s.size())
            fail(QStringLiteral("text after the value"));
        return v;
    }

private:
    const QString& s;
    const bool m_build;
    qsizetype pos = 0;

    [[noreturn]] void fail(const QString& what) const
    {
        int line = 1;
        qsizetype lineStart = 0;
        for (qsizetype i = 0; i < pos && i < s.size(); ++i)
            if (s.at(i) == u'\n') {
                ++line;
                lineStart = i + 1;
            }
        throw plat::Error(QStringLiteral("Invalid JSON at position %1 (line %2, column %3): %4")
                              .arg(pos + 1)
                              .arg(line)
                              .arg(pos - lineStart + 1)
                              .arg(what));
    }

    void skipBlank()
    {
        while (pos < s.size()) {
            const QChar c = s.at(pos);
            if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
                break;
            ++pos;
        }
    }

    bool take(QChar c)
    {
        if (pos < s.size() && s.at(pos) == c) {
            ++pos;
            return true;
        }
        return false;
    }

    // Compares only the length of the word. In "truex" the "true" is taken and the x is left for
    // the caller, which then refuses it as text after the value or as a missing comma or bracket.
    void word(const char* w, JsonNode::Kind kind, JsonNode& out)
    {
        const QLatin1StringView lit(w);
        if (QStringView(s).mid(pos).startsWith(lit)) {
            pos += lit.size();
            out.kind = kind;
            if (kind == JsonNode::Kind::Bool)
                out.text = QString(lit);
            return;
        }
        fail(QStringLiteral("unexpected character"));
    }

    // Expects pos on the first character of the value, blanks already skipped, and leaves it just
    // after the value. The outermost value has depth 0 and each array or object adds one, so a
    // value at depth 512 is still read and one at 513 is refused.
    JsonNode value(int depth)
    {
        if (depth > kMaxDepth)
            fail(QStringLiteral("nested too deeply"));
        if (pos >= s.size())
            fail(QStringLiteral("a value is missing"));
        JsonNode out;
        const QChar c = s.at(pos);
        if (c == u'{') {
            ++pos;
            out.kind = JsonNode::Kind::Object;
            skipBlank();
            if (take(u'}'))
                return out;
            for (;;) {
                skipBlank();
                if (pos >= s.size() || s.at(pos) != u'"')
                    fail(QStringLiteral("a member name is missing"));
                QString name = string();
                skipBlank();
                if (!take(u':'))
                    fail(QStringLiteral("':' expected"));
                skipBlank();
                JsonNode v = value(depth + 1);
                // A repeated name is kept as a further member, which toJson writes out again. With
                // build off the child is dropped here, after it has been checked in full.
                if (m_build)
                    out.members.emplace_back(std::move(name), std::move(v));
                skipBlank();
                // A comma leads back to the demand for a quoted name, so {"a":1,} is refused. In
                // an array the same loop goes on to value, which refuses the ] of [1,] as an
                // unexpected character.
                if (take(u','))
                    continue;
                if (take(u'}'))
                    return out;
                fail(QStringLiteral("',' or '}' expected"));
            }
        }
        if (c == u'[') {
            ++pos;
            out.kind = JsonNode::Kind::Array;
            skipBlank();
            if (take(u']'))
                return out;
            for (;;) {
                skipBlank();
                JsonNode v = value(depth + 1);
                if (m_build)
                    out.items.push_back(std::move(v));
                skipBlank();
                if (take(u','))
                    continue;
                if (take(u']'))
                    return out;
                fail(QStringLiteral("',' or ']' expected"));
            }
        }
        if (c == u'"') {
            out.kind = JsonNode::Kind::String;
            out.text = string();
            return out;
        }
        if (c == u't') {
            word("true", JsonNode::Kind::Bool, out);
            return out;
        }
        if (c == u'f') {
            word("false", JsonNode::Kind::Bool, out);
            return out;
        }
        if (c == u'n') {
            word("null", JsonNode::Kind::Null, out);
            return out;
        }
        if (c == u'-' || (c >= u'0' && c <= u'9')) {
            out.kind = JsonNode::Kind::Number;
            out.text = number();
            return out;
        }
        fail(QStringLiteral("unexpected character"));
    }

    static bool digit(QChar c) { return c >= u'0' && c <= u'9'; }

    // Only walks over the characters to check them and returns the slice as written, so 1.50 keeps
    // its last zero and no digit is lost to rounding.
    QString number()
    {
        const qsizetype start = pos;
        take(u'-');
        // A leading zero stands alone: of "012" only the 0 is taken, and the caller then stumbles
        // over the 1.
        if (take(u'0')) {
        } else if (pos < s.size() && digit(s.at(pos))) {
            while (pos < s.size() && digit(s.at(pos)))
                ++pos;
        } else {
            fail(QStringLiteral("a digit is missing"));
        }
        if (take(u'.')) {
            if (pos >= s.size() || !digit(s.at(pos)))
                fail(QStringLiteral("a digit is missing"));
            while (pos < s.size() && digit(s.at(pos)))
                ++pos;
        }
        if (pos < s.size() && (s.at(pos) == u'e' || s.at(pos) == u'E')) {
            ++pos;
            if (!take(u'+'))
                take(u'-');
            if (pos >= s.size() || !digit(s.at(pos)))
                fail(QStringLiteral("a digit is missing"));
            while (pos < s.size() && digit(s.at(pos)))
                ++pos;
        }
        return s.mid(start, pos - start);
    }

    // Moves pos only on success, so that a refusal points at the first of the four digits.
    int hex4()
    {
        if (pos + 4 > s.size())
            fail(QStringLiteral("a \\u escape needs four hex digits"));
        bool ok = false;
        const int v = QStringView(s).mid(pos, 4).toInt(&ok, 16);
        if (!ok)
            fail(QStringLiteral("a \\u escape needs four hex digits"));
        pos += 4;
        return v;
    }

    // Expects pos on the opening quote, which value and the member loop have checked, and returns
    // the decoded text without its quotes.
    QString string()
    {
        ++pos; // the opening quote
        QString out;
        for (;;) {
            if (pos >= s.size())
                fail(QStringLiteral("the string is not closed"));
            const QChar c = s.at(pos);
            if (c == u'"') {
                ++pos;
                return out;
            }
            if (c.unicode() < 0x20)
                fail(QStringLiteral("a control character inside a string"));
            if (c != u'\\') {
                out += c;
                ++pos;
                continue;
            }
            ++pos;
            if (pos >= s.size())
                fail(QStringLiteral("the string is not closed"));
            const QChar e = s.at(pos++);
            switch (e.unicode()) {
            case '"':
                out += u'"';
                break;
            case '\\':
                out += u'\\';
                break;
            case '/':
                out += u'/';
                break;
            case 'b':
                out += QChar(0x08);
                break;
            case 'f':
                out += QChar(0x0C);
                break;
            case 'n':
                out += u'\n';
                break;
            case 'r':
                out += u'\r';
                break;
            case 't':
                out += u'\t';
                break;
            case 'u':
                out += QChar(char16_t(hex4()));
                break;
            default:
                // pos has already passed the escape letter; stepping back makes the message point
                // at it.
                --pos;
                fail(QStringLiteral("an unknown escape"));
            }
        }
    }
};

void jsonQuote(const QString& t, QString& out)
{
    out += u'"';
    for (const QChar c : t) {
        switch (c.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
}

// Appends to out, so one string serves the whole recursion. Bool and Number write their text
// unchecked: a node built by hand must hold valid JSON there. Null ignores its text.
void jsonWrite(const JsonNode& n, QString& out)
{
    switch (n.kind) {
    case JsonNode::Kind::Null:
        out += QStringLiteral("null");
        break;
    case JsonNode::Kind::Bool:
    case JsonNode::Kind::Number:
        out += n.text;
        break;
    case JsonNode::Kind::String:
        jsonQuote(n.text, out);
        break;
    case JsonNode::Kind::Array:
        out += u'[';
        for (size_t i = 0; i < n.items.size(); ++i) {
            if (i)
                out += u',';
            jsonWrite(n.items[i], out);
        }
        out += u']';
        break;
    case JsonNode::Kind::Object:
        out += u'{';
        for (size_t i = 0; i < n.members.size(); ++i) {
            if (i)
                out += u',';
            jsonQuote(n.members[i].first, out);
            out += u':';
            jsonWrite(n.members[i].second, out);
        }
        out += u'}';
        break;
    }
}

} // namespace

// Searches from the end, which is what makes the last of several equal names win. The pointer
// leads into members and dies when that vector changes; a node that is no object has no members
// and gives null.
const JsonNode* JsonNode::member(const QString& name) const
{
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        if (it->first == name)
            return &it->second;
    return nullptr;
}

QString JsonNode::toJson() const
{
    QString out;
    jsonWrite(*this, out);
    return out;
}

JsonNode parseJson(const QString& text)
{
    return JsonParser(text, true).document();
}

// Strings and numbers are still decoded on the way, because that is how they are checked, but no
// child is attached to its parent.
void checkJson(const QString& text)
{
    JsonParser(text, false).document();
}
