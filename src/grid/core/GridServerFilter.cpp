/*
 * Turns the text of a grid filter into an SQL condition with named parameters, or gives nothing
 * when some part of it can't be carried over. ServerCondition cuts the text into tokens, and a
 * Translator then walks them once from left to right by recursive descent, OR above AND above NOT
 * above a single comparison. A comparison goes by its field's class to the method for texts,
 * numbers, days or Booleans, which writes the SQL for the connection's driver or refuses. One
 * refusal anywhere gives up the whole filter, so a half-translated condition never comes out.
 */
#include "grid/core/GridServerFilter.h"

#include "grid/core/TDBGridImportCore.h"
#include "platform/db/Connection.h"
#include "platform/db/DriverInfo.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/PagedTable.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/DateTimeUtils.h"
#include "platform/rtl/Error.h"

#include <QRegularExpression>
#include <vector>

namespace gridfilter {

namespace {

using plat::DriverKind;
using plat::FieldType;

// End closes the list of a successful split, so the parser can look at the current token without
// testing for the end of the list.
enum class Tok { Open, Close, Field, Text, Number, Op, Word, End };

struct Token {
    Tok kind;
    QString text; // words upper-cased; texts without their quotes
};

// The filter split into tokens; false for a character outside the forms the dialog writes.
bool tokenize(const QString& s, std::vector<Token>& out)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u'(') {
            out.push_back({ Tok::Open, {} });
            ++i;
        } else if (c == u')') {
            out.push_back({ Tok::Close, {} });
            ++i;
        } else if (c == u'[') {
            const qsizetype end = s.indexOf(u']', i + 1);
            if (end < 0)
                return false;
            out.push_back({ Tok::Field, s.mid(i + 1, end - i - 1) });
            i = end + 1;
        } else if (c == u'\'') {
            QString text;
            ++i;
            for (;;) {
                if (i >= n)
                    return false;
                if (s.at(i) == u'\'') {
                    // A doubled quote stands for one quote in the text: 'it''s' gives it's. A
                    // single one ends the literal, and running out of characters before it refuses
                    // the filter.
                    if (i + 1 < n && s.at(i + 1) == u'\'') {
                        text += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += s.at(i++);
            }
            out.push_back({ Tok::Text, text });
        } else if (c.isDigit() || (c == u'-' && i + 1 < n && s.at(i + 1).isDigit())) {
            // Takes digits and dots without judging them: 1.2.3 becomes one Number token, which
            // number() refuses later. A minus belongs to a number when a digit follows it
            // directly.
            qsizetype j = i + 1;
            while (j < n && (s.at(j).isDigit() || s.at(j) == u'.'))
                ++j;
            out.push_back({ Tok::Number, s.mid(i, j - i) });
            i = j;
        } else if (c == u'=' || c == u'<' || c == u'>') {
            QString op(c);
            if (i + 1 < n && (s.at(i + 1) == u'=' || (c == u'<' && s.at(i + 1) == u'>')))
                op += s.at(++i);
            out.push_back({ Tok::Op, op });
            ++i;
        } else if (c.isLetter()) {
            qsizetype j = i;
            while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == u'_'))
                ++j;
            out.push_back({ Tok::Word, s.mid(i, j - i).toUpper() });
            i = j;
        } else {
            return false;
        }
    }
    // Translator counts on this last token: take() works out the last position as the size less
    // one, which would wrap round on an empty list.
    out.push_back({ Tok::End, {} });
    return true;
}

// Text columns of fixed length are left to the memory filter: servers such as PostgreSQL treat
// trailing blanks in them as padding, so equality would not be decided by the characters alone.
bool fixedText(FieldType t)
{
    return t == FieldType::ftFixedChar || t == FieldType::ftFixedWideChar;
}

// Holds the state of one translation: the position in the tokens, the parameters gathered so far
// and the answer about ICU. The parsing methods return false to refuse, and what they have written
// by then must not be used. The table is held by reference and has to outlive the object.
class Translator {
public:
    Translator(std::vector<Token> tokens, plat::PagedTable& table)
        : m_tokens(std::move(tokens))
        , m_table(table)
        , m_kind(table.connection().driver().kind)
    {
    }

    // The whole text has to be used up: in "[A] = 1 [B] = 2" the first comparison parses, but the
    // next token is not End and the filter is refused.
    std::optional<ServerWhere> run()
    {
        QString sql;
        if (!orExpr(sql) || peek().kind != Tok::End)
            return std::nullopt;
        return ServerWhere { sql, m_params };
    }

private:
    const Token& peek() const { return m_tokens[m_at]; }
    // Stays on the End token once there, so a filter that breaks off early is refused by the
    // caller's test of the kind and m_at can't leave the list.
    const Token& take() { return m_tokens[m_at < m_tokens.size() - 1 ? m_at++ : m_at]; }
    bool word(const char* w)
    {
        if (peek().kind == Tok::Word && peek().text == QLatin1String(w)) {
            ++m_at;
            return true;
        }
        return false;
    }

    // Each further operand wraps what is there already, so "a OR b OR c" becomes ((a OR b) OR c)
    // and the server's own precedence has no say.
    bool orExpr(QString& out)
    {
        if (!andExpr(out))
            return false;
        while (word("OR")) {
            QString right;
            if (!andExpr(right))
                return false;
            out = u'(' + out + QStringLiteral(" OR ") + right + u')';
        }
        return true;
    }

    // Binds tighter than OR because orExpr() calls it for its operands: "a OR b AND c" becomes (a
    // OR (b AND c)).
    bool andExpr(QString& out)
    {
        if (!notExpr(out))
            return false;
        while (word("AND")) {
            QString right;
            if (!notExpr(right))
                return false;
            out = u'(' + out + QStringLiteral(" AND ") + right + u')';
        }
        return true;
    }

    // NOT takes just the next operand: "NOT a AND b" becomes ((NOT a) AND b). A bracket starts
    // again at orExpr() and adds none of its own, as the inner expressions write theirs.
    bool notExpr(QString& out)
    {
        if (word("NOT")) {
            QString inner;
            if (!notExpr(inner))
                return false;
            out = QStringLiteral("(NOT ") + inner + u')';
            return true;
        }
        if (peek().kind == Tok::Open) {
            ++m_at;
            return orExpr(out) && take().kind == Tok::Close;
        }
        return comparison(out);
    }

    // [F] or Upper([F]): the field's column, -1 when none.
    int operand(bool& upper)
    {
        upper = false;
        if (word("UPPER")) {
            if (take().kind != Tok::Open)
                return -1;
            upper = true;
            const int col = operandField();
            if (col < 0 || take().kind != Tok::Close)
                return -1;
            return col;
        }
        return operandField();
    }

    int operandField()
    {
        const Token& t = take();
        if (t.kind != Tok::Field)
            return -1;
        return m_table.fieldIndex(t.text);
    }

    // Numbers the names from the count of values held, so the first is calpurna_f1 and the next
    // calpurna_f2; the same value used twice gets two names.
    QString param(const QVariant& value)
    {
        const QString name = QStringLiteral("calpurna_f%1").arg(m_params.size() + 1);
        m_params.insert(name, value);
        return u':' + name;
    }

    // Reads the column, then a null test or an operator with one value. The literal may only stand
    // on the right.
    bool comparison(QString& out)
    {
        bool upper = false;
        const int col = operand(upper);
        if (col < 0)
            return false;
        const plat::Field* f = m_table.field(col);
        const QString column
            = plat::quoteIdentifier(m_table.connection().DriverName(), f->FieldName());
        if (word("IS")) {
            const bool negated = word("NOT");
            if (!word("NULL"))
                return false;
            // Upper of a null is null: the test is the field's on every server.
            out = u'(' + column
                + (negated ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)"));
            return true;
        }
        const bool like = word("LIKE");
        QString op;
        if (!like) {
            if (peek().kind != Tok::Op)
                return false;
            op = take().text;
        }
        const Token value = take();
        const int cls = TDBGridImportCore::GetTipoCampo(*f);
        switch (cls) {
        case 0:
            return text(out, *f, column, upper, like, op, value);
        case 1:
        case 5:
            return number(out, column, upper, like, op, value);
        case 2:
            return day(out, *f, column, upper, like, op, value);
        case 3:
            return boolean(out, column, upper, like, op, value);
        default:
            return false;
        }
    }

    bool text(QString& out, const plat::Field& f, const QString& column, bool upper, bool like,
        const QString& op, const Token& value)
    {
        if (value.kind != Tok::Text || fixedText(f.DataType()))
            return false;
        // "= 'AB*'" is the memory filter's partial compare (a start of the text).
        if (!like && value.text.endsWith(u'*'))
            return false;
        if (m_kind == DriverKind::SQLite) {
            // The memory filter's own functions on the connection.
            if (!m_table.useFilterFunctions())
                return false;
            const QString left = upper ? QStringLiteral("upper(") + column + u')' : column;
            if (like) {
                out = u'(' + left + QStringLiteral(" LIKE ") + param(value.text) + u')';
                return true;
            }
            // The column's own collation (NOCASE, RTRIM) must not decide: memory compares
            // codes.
            out = u'(' + left + QStringLiteral(" COLLATE BINARY ") + op + u' ' + param(value.text)
                + u')';
            return true;
        }
        if (m_kind == DriverKind::PostgreSQL) {
            // Upper as Unicode's full case mapping, as Qt's (ICU's root locale: "ß" to "SS"),
            // where the server has ICU; compared by code ("C"), LIKE without an escape
            // character, as the memory filter's.
            if (upper && !icuCollation())
                return false;
            const QString left = upper
                ? QStringLiteral("upper(") + column + QStringLiteral(" COLLATE \"und-x-icu\")")
                : column;
            const QString right
                = QStringLiteral("CAST(") + param(value.text) + QStringLiteral(" AS TEXT)");
            if (like) {
                out = QStringLiteral("((") + left + QStringLiteral(") COLLATE \"C\" LIKE ") + right
                    + QStringLiteral(" ESCAPE '')");
                return true;
            }
            out = QStringLiteral("((") + left + QStringLiteral(") COLLATE \"C\" ") + op + u' '
                + right + u')';
            return true;
        }
        return false;
    }

    // PostgreSQL's ICU root collation exists (a server built with ICU).
    bool icuCollation()
    {
        // Asked at most once per translation, and only when an Upper() test on PostgreSQL needs
        // it. A busy table or a failed query counts as no collation, which sends the filter back
        // to memory instead of raising an error.
        if (!m_icu) {
            m_icu = false;
            if (!m_table.busy()) {
                try {
                    m_icu = m_table.connection()
                                .ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM pg_collation "
                                                              "WHERE collname = 'und-x-icu'"))
                                .toInt()
                        > 0;
                } catch (const plat::DatabaseError&) {
                    m_icu = false;
                }
            }
        }
        return *m_icu;
    }

    bool number(QString& out, const QString& column, bool upper, bool like, const QString& op,
        const Token& value)
    {
        // The literal is put into the SQL unquoted, so this pattern is what keeps it to ASCII
        // digits with an optional point and fraction; "5." and "1.2.3" don't pass.
        static const QRegularExpression plain(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
        if (upper || like || value.kind != Tok::Number || !plain.match(value.text).hasMatch())
            return false;
        // Checked to be a plain number: it goes into the text as the number it is.
        out = u'(' + column + u' ' + op + u' ' + value.text + u')';
        return true;
    }

    bool day(QString& out, const plat::Field& f, const QString& column, bool upper, bool like,
        const QString& op, const Token& value)
    {
        if (upper || like || value.kind != Tok::Text || m_kind == DriverKind::SQLite)
            return false;
        if (m_kind != DriverKind::PostgreSQL && m_kind != DriverKind::MySQL
            && m_kind != DriverKind::Firebird)
            return false;
        // Read as the memory filter reads a date literal; against a day or a moment of the
        // field's kind.
        QDateTime at;
        if (!plat::TryStrToDateTime(value.text, at))
            return false;
        QString literal;
        if (f.DataType() == FieldType::ftDate) {
            // A moment with a time of day can't be written as a DATE literal without losing the
            // time, so the filter is refused.
            if (at.time() != QTime(0, 0))
                return false;
            literal = QStringLiteral("DATE '") + at.date().toString(Qt::ISODate) + u'\'';
        } else if (f.DataType() == FieldType::ftDateTime) {
            // Half past one in the afternoon of 5 March 2024 gives TIMESTAMP '2024-03-05
            // 13:30:00.000'.
            literal = QStringLiteral("TIMESTAMP '") + at.date().toString(Qt::ISODate) + u' '
                + at.time().toString(QStringLiteral("HH:mm:ss.zzz")) + u'\'';
        } else {
            return false;
        }
        out = u'(' + column + u' ' + op + u' ' + literal + u')';
        return true;
    }

    bool boolean(QString& out, const QString& column, bool upper, bool like, const QString& op,
        const Token& value)
    {
        if (upper || like || value.kind != Tok::Text || (op != u"=" && op != u"<>"))
            return false;
        if (m_kind != DriverKind::PostgreSQL && m_kind != DriverKind::MySQL
            && m_kind != DriverKind::Firebird)
            return false;
        // As the memory filter reads a text against a Boolean: 1, 0, or a start of True or
        // False.
        const QString v = value.text.trimmed().toUpper();
        const bool yes = v == u"1" || (!v.isEmpty() && QStringLiteral("TRUE").startsWith(v));
        const bool no = v == u"0" || (!v.isEmpty() && QStringLiteral("FALSE").startsWith(v));
        // Equal here means neither matched, as with an empty text or "X"; the two can't both be
        // true, since no start of TRUE is a start of FALSE.
        if (yes == no)
            return false;
        // "<>" is turned into the opposite equality: <> 'F' reads as false, is flipped and gives =
        // TRUE.
        bool truth = yes;
        if (op == u"<>")
            truth = !truth;
        if (m_kind == DriverKind::MySQL)
            // A Boolean is a small integer there: any value but 0 reads as true in memory.
            out = u'(' + column + (truth ? QStringLiteral(" <> 0)") : QStringLiteral(" = 0)"));
        else
            out = u'(' + column
                + (truth ? QStringLiteral(" = TRUE)") : QStringLiteral(" = FALSE)"));
        return true;
    }

    std::vector<Token> m_tokens;
    size_t m_at = 0;
    plat::PagedTable& m_table;
    DriverKind m_kind;
    QVariantMap m_params;
    std::optional<bool> m_icu;
};

} // namespace

std::optional<ServerWhere> ServerCondition(const QString& filterText, plat::PagedTable& table)
{
    // An empty filter gives the same nullopt as one that can't be translated, so the caller has to
    // tell the two apart itself.
    if (!table.Active() || filterText.trimmed().isEmpty())
        return std::nullopt;
    std::vector<Token> tokens;
    if (!tokenize(filterText, tokens))
        return std::nullopt;
    return Translator(std::move(tokens), table).run();
}

} // namespace gridfilter
