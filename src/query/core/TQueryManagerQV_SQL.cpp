// SQL generation of the query model: the select list, the JOIN lines, the conditions,
// grouping and union, the alias view and the local-SQL names, and the names and literals of
// the dialect.

#include "query/core/QuerySqlNames.h"
#include "query/core/TGeneric.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"

#include "endpoints/core/ProjectLink.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DriverInfo.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/ui/LangText.h"

#include <QDate>

#include <algorithm>
#include <optional>
#include <tuple>

namespace {

// The index is the alias position. There are 25 letters, without J and with K last: position 0
// gives A, 9 gives L, 24 gives K. Changing the order changes the aliases of existing queries.
const QString kAliasLetters = QStringLiteral("ABCDEFGHILMNOPQRSTUVZWXYK");

// Each keyword ends with a blank because the table name is appended directly. The default covers
// the left join and any kind not listed.
QString joinKeyword(TTypeRuleQuery k)
{
    switch (k) {
    case trqInnerJoin:
        return QStringLiteral("INNER JOIN ");
    case trqFullOuterJoin:
        return QStringLiteral("FULL OUTER JOIN ");
    case trqRightJoin:
        return QStringLiteral("RIGHT JOIN ");
    default:
        return QStringLiteral("LEFT JOIN ");
    }
}

// A rule text as lines: any line break ends a line.
QStringList linesOf(const QString& text)
{
    QString t = text;
    // The pair must go first: if the lone CR were replaced before it, "a\r\nb" would turn into two
    // breaks and gain an empty line in the middle.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

void appendText(QStringList& lines, const QString& text)
{
    lines << linesOf(text);
}

// Where a name stands as a whole name in SQL text: the tokens of the name in a row, not
// preceded by a dot (then it would be the second part of a qualified name), never inside a
// longer name, a quoted name, a literal or a comment.
struct NameAt {
    // Offsets into the searched text, with end one past the last character, so end - begin is the
    // length to replace.
    qsizetype begin;
    qsizetype end;
    bool qualifies; // a "." follows: the name qualifies a column
    bool introduced; // FROM, "FROM (" or JOIN precedes it: it introduces the table
};

std::vector<NameAt> namesAt(const QString& text, const QString& name, const plat::SqlSyntax& syn)
{
    std::vector<NameAt> out;
    if (name.isEmpty())
        return out;
    const auto tokens = plat::sqlTokens(text, syn);
    const auto wanted = plat::sqlTokens(name, syn);
    if (wanted.empty())
        return out;
    const size_t n = wanted.size();
    // The bound is written as a sum because the sizes are unsigned and a subtraction would wrap
    // when the text has fewer tokens than the name. The comparison is case-sensitive, and the
    // tokens of a name must touch each other as they do in the name itself.
    for (size_t i = 0; i + n <= tokens.size(); ++i) {
        bool match = true;
        for (size_t k = 0; k < n && match; ++k) {
            const auto& t = tokens[i + k];
            match = t.kind == wanted[k].kind && t.text(text) == wanted[k].text(name)
                && (k == 0 || t.begin == tokens[i + k - 1].end);
        }
        if (!match)
            continue;
        // In "S.ORDERS" the name ORDERS follows a touching dot, so it is a column or a qualified
        // part there and must not be rewritten.
        if (i > 0 && tokens[i - 1].isPunct(text, QLatin1Char('.'))
            && tokens[i - 1].end == tokens[i].begin)
            continue;
        const size_t last = i + n - 1;
        NameAt at { tokens[i].begin, tokens[last].end, false, false };
        at.qualifies = last + 1 < tokens.size() && tokens[last + 1].isPunct(text, QLatin1Char('.'))
            && tokens[last + 1].begin == at.end;
        if (i > 0) {
            const auto& before = tokens[i - 1];
            // These are the forms GetSQL writes: "FROM T", "FROM (T" and "... JOIN T ON". A table
            // listed after a comma is not recognised as introduced.
            at.introduced = before.isWord(text, QLatin1String("FROM"))
                || before.isWord(text, QLatin1String("JOIN"))
                || (before.isPunct(text, QLatin1Char('(')) && i > 1
                    && tokens[i - 2].isWord(text, QLatin1String("FROM")));
        }
        out.push_back(at);
        // Matches do not overlap and come out in ascending order. Callers rely on this when they
        // edit the text from the last match back to the first.
        i = last;
    }
    return out;
}

// Top-level OR in a condition: it would bind with the neighbouring conditions.
bool hasTopLevelOr(const QString& expr, const plat::SqlSyntax& syn)
{
    // Depth 0 means outside all parentheses: "X = 1 OR Y = 2" counts, while "(X = 1 OR Y = 2)" is
    // already closed off and needs no second pair.
    for (const auto& t : plat::sqlTokens(expr, syn))
        if (t.depth == 0 && t.isWord(expr, QLatin1String("OR")))
            return true;
    return false;
}

// The condition as it may stand beside others joined by AND and OR.
QString condition(const QString& expr, const plat::SqlSyntax& syn)
{
    // AND binds tighter than OR, so "X = 1 OR Y = 2" followed by " AND Z = 3" would be read as X =
    // 1 OR (Y = 2 AND Z = 3) without the added parentheses.
    return hasTopLevelOr(expr, syn) ? QLatin1Char('(') + expr + QLatin1Char(')') : expr;
}

// The connector written between two conditions, blanks around it.
QString connector(const QString& op)
{
    if (op == QLatin1String("OR NOT"))
        return QStringLiteral(" OR NOT ");
    if (op == QLatin1String("OR"))
        return QStringLiteral(" OR ");
    // A plain NOT still needs something to join it to the condition before, so it becomes AND NOT.
    // An empty or unknown operator falls through to AND.
    if (op == QLatin1String("NOT") || op == QLatin1String("AND NOT"))
        return QStringLiteral(" AND NOT ");
    return QStringLiteral(" AND ");
}

} // namespace

// ---- Dialect ----

namespace {

// The driver kind of the model's text: none for local SQL's own forms or without a connection.
struct Dialect {
    bool local = false;
    bool connected = false; // a connection names the driver
    // It can be empty while connected is true, when findDriver does not know the driver name.
    // DateToSQL treats that case differently from having no connection at all.
    std::optional<plat::DriverKind> kind; // the kind of that driver, when it has one
};

Dialect dialectOf(bool useLocalSql, const plat::Connection* c)
{
    Dialect d;
    d.local = useLocalSql;
    // Local SQL wins even when a connection is set, so the connected driver has no influence on
    // local text.
    if (useLocalSql || !c)
        return d;
    d.connected = true;
    if (const plat::DriverInfo* info = plat::findDriver(c->DriverName()))
        d.kind = info->kind;
    return d;
}

} // namespace

// The same syntax serves for quoting names and for splitting text into tokens, so a name quoted
// here can be found again by namesAt. Local SQL takes the SQLite rules; an unknown driver or no
// connection takes the default ones.
plat::SqlSyntax QueryModelState::SqlSyntax() const
{
    const Dialect d = dialectOf(UseLocalSQL, OrigineConnection);
    if (d.local)
        return plat::sqlSyntaxOf(plat::DriverKind::SQLite);
    return d.kind ? plat::sqlSyntaxOf(*d.kind) : plat::SqlSyntax {};
}

QString QueryModelState::CheckValidFieldName(const QString& name, bool skip) const
{
    return QuerySql::CheckValidFieldName(SqlSyntax(), name, skip);
}

QString QueryModelState::QuoteTableName(const QString& name) const
{
    return QuerySql::TableName(SqlSyntax(), name);
}

// Escapes the inside of a string literal; the surrounding quotes are left to the caller. O'Neil
// becomes O''Neil, and on MySQL, where a backslash starts an escape sequence, a\b also becomes
// a\\b.
QString QueryModelState::FixValueSQL(const QString& value) const
{
    QString out = value;
    const Dialect d = dialectOf(UseLocalSQL, OrigineConnection);
    if (d.kind == plat::DriverKind::MySQL)
        out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return out;
}

QString QueryModelState::BoolToSQL(int value) const
{
    // Exactly 1 counts as true; any other value, -1 included, is written as false.
    const bool on = value == 1;
    const Dialect d = dialectOf(UseLocalSQL, OrigineConnection);
    QString quoted = on ? QStringLiteral("'TRUE'") : QStringLiteral("'FALSE'");
    QString numeric = on ? QStringLiteral("1") : QStringLiteral("0");
    // Local SQL and SQLite store a boolean as the integer 1 or 0.
    if (d.local)
        return numeric;
    if (!d.kind)
        return quoted;
    switch (*d.kind) {
    case plat::DriverKind::Firebird:
    case plat::DriverKind::InterBase:
        return on ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case plat::DriverKind::SQLite:
    case plat::DriverKind::MySQL:
    case plat::DriverKind::Oracle:
    case plat::DriverKind::MSSQL:
        return numeric;
    default:
        return quoted;
    }
}

// For 5 March 2024: '2024-03-05' for local SQL, SQLite or no connection, '03/05/2024' for Firebird
// and InterBase, to_date('2024-03-05','YYYY-MM-DD') for Oracle, #03/05/2024# for Access and
// '20240305' for the rest. The delimiters are part of the result, so it must not be quoted again.
QString QueryModelState::DateToSQL(const QDate& date) const
{
    const QString y = QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
    const QString m = QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
    const QString dd = QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
    const QString iso = y + QLatin1Char('-') + m + QLatin1Char('-') + dd;
    const Dialect d = dialectOf(UseLocalSQL, OrigineConnection);
    if (d.local || !d.connected || d.kind == plat::DriverKind::SQLite)
        return QLatin1Char('\'') + iso + QLatin1Char('\'');
    // An unknown driver is given a kind without a case of its own, so it takes the compact form of
    // the default branch.
    switch (d.kind.value_or(plat::DriverKind::CData)) {
    case plat::DriverKind::Firebird:
    case plat::DriverKind::InterBase:
        return QLatin1Char('\'') + m + QLatin1Char('/') + dd + QLatin1Char('/') + y
            + QLatin1Char('\'');
    case plat::DriverKind::Oracle:
        return QStringLiteral("to_date('") + iso + QStringLiteral("','YYYY-MM-DD')");
    case plat::DriverKind::MSAccess:
        return QLatin1Char('#') + m + QLatin1Char('/') + dd + QLatin1Char('/') + y
            + QLatin1Char('#');
    default:
        return QLatin1Char('\'') + y + m + dd + QLatin1Char('\'');
    }
}

int QueryModelState::GetTipoCampo(const plat::Field& field)
{
    // The project's own classes: the query builder and the stored rules share one table.
    return ProjectLink::GetTipoCampo(field);
}

plat::FieldType QueryModelState::GetFieldType(const QString& param) const
{
    const tRuleQuery* found = nullptr;
    for (const auto& [key, r] : Rules) {
        Q_UNUSED(key);
        if (r.Kind != trqWhere)
            continue;
        // A semicolon in Val means that Fn is a list too. With Fn "P1;P2" and a list in Val, both
        // P1 and P2 match; without one, Fn must equal the parameter as a whole.
        const bool listed = r.Val.contains(QLatin1Char(';'))
            ? r.Fn.split(QLatin1Char(';'), Qt::SkipEmptyParts).contains(param)
            : r.Fn == param;
        // The search goes on after a match, so the last matching rule in the order of Rules
        // decides the type.
        if (listed)
            found = &r;
    }
    if (!found)
        return plat::FieldType::ftUnknown;
    // The dialog keeps the compared field in Val; with several parameters each one's field
    // is the same, so the first of the list is the one.
    const QString field = found->Val.split(QLatin1Char(';'), Qt::SkipEmptyParts).value(0);
    for (const auto& w : FormTable)
        if (w->TableName == found->Table && w->DataSet)
            return w->DataSet->FieldByName(field)->DataType();
    return plat::FieldType::ftUnknown;
}

// ---- The text ----

QString TQueryManagerQV::SqlGenResultText(SqlGenResult result)
{
    switch (result) {
    case SqlGenResult::NoWindow:
        return plat::txt("TQueryManagerQV_SqlNoWindow", "Lo schema non contiene tabelle");
    case SqlGenResult::UnlinkedWindow:
        return SchemaReasonText(0);
    case SqlGenResult::NoTable:
        return plat::txt(
            "TQueryManagerQV_SqlOnlySupport", "Lo schema contiene solo tabelle di supporto");
    case SqlGenResult::UnjoinedGroups:
        return SchemaReasonText(0);
    case SqlGenResult::NoField:
        return SchemaReasonText(1);
    case SqlGenResult::Generated:
        break;
    }
    return QString();
}

QString TQueryManagerQV::SqlLeftOutText() const
{
    // GetSQL sets this name and resets it on each run, so the text describes the latest
    // generation. It is empty when no table was left out.
    if (SqlLeftOut.isEmpty())
        return QString();
    return plat::txt(
        "TQueryManagerQV_SqlLeftOut", "La tabella %1 non è collegata: la query la lascia fuori")
        .arg(SqlLeftOut);
}

bool TQueryManagerQV::JoinsMeet() const
{
    if (FormTable.empty())
        return true;
    QStringList reached { FormTable.front()->TableName };
    // The set grows from the first window until a pass adds nothing. With the rules B-C and then
    // A-B and A as the start, the first pass adds B, the second adds C and the third ends the
    // loop. Each growth adds a new name, so the loop must end.
    for (bool grown = true; grown;) {
        grown = false;
        for (const auto& [key, r] : Rules) {
            Q_UNUSED(key);
            if (!isJoinRule(r.Kind))
                continue;
            const bool one = reached.contains(r.Table);
            const bool two = reached.contains(r.Table2);
            if (one != two) {
                reached << (one ? r.Table2 : r.Table);
                grown = true;
            }
        }
    }
    // Testing one end is enough: after the loop above, a join rule has either both of its tables
    // reached or neither.
    for (const auto& [key, r] : Rules) {
        Q_UNUSED(key);
        if (isJoinRule(r.Kind) && !reached.contains(r.Table))
            return false;
    }
    return true;
}

namespace {

// The letter of alias position p (from 0); from the 26th table on K again, numbered on.
QString aliasLetter(int p)
{
    return QString(kAliasLetters.at(std::min<int>(p, int(kAliasLetters.size()) - 1)));
}

// Every name a table of the query goes by: an alias must be none of them (in any case, as a
// server that folds names reads them), or the alias view would rewrite one table's names
// into another's.
QStringList tableNamesOf(const std::vector<std::unique_ptr<TTableFieldsDlgCore>>& windows)
{
    QStringList names;
    for (const auto& w : windows)
        names << w->TableName << w->LocalName;
    return names;
}

// Gives the window the alias of the next free position from p on.
void giveAlias(TTableFieldsDlgCore& w, int& p, const QStringList& tableNames)
{
    // A position whose alias collides with a table name is skipped for good: p is shared by
    // reference, so the next window goes on after it and no two windows get the same position.
    do {
        w.SetAlias(p + 1, aliasLetter(p));
        ++p;
    } while (tableNames.contains(w.AliasName, Qt::CaseInsensitive));
}

} // namespace

// Checks the schema while it collects the select items, and writes lines only once the checks have
// passed; any result other than Generated leaves lines empty. The clauses are then appended in the
// order SQL requires, and the alias view and the local names are applied last, on the finished
// text.
TQueryManagerQV::SqlGenResult TQueryManagerQV::GetSQL(QStringList& lines)
{
    TableAlias.clear();
    SqlLeftOut.clear();
    lines.clear();
    if (FormTable.empty())
        return SqlGenResult::NoWindow;
    const QString head = NestedIn ? QStringLiteral("SELECT ") : QStringLiteral("SELECT DISTINCT ");
    QString first = head;
    QStringList used;
    QStringList items;
    ReIndexPrincipale();

    const size_t count = FormTable.size();
    const QStringList tableNames = tableNamesOf(FormTable);
    int p = 0;
    const TTableFieldsDlgCore* firstWindow = nullptr;
    bool anyField = false;
    for (size_t i = 0; i < count; ++i) {
        TTableFieldsDlgCore& w = *FormTable[i];
        if (w.IsSupport)
            continue;
        // With several windows, one without a relation is tolerated only if nothing but support
        // windows follows it. In A, B, C with B unrelated, the query is refused because of C; with
        // B as the last window, it goes on to the check further down.
        if (count > 1 && !AsRelation(w)) {
            for (size_t j = i + 1; j < count; ++j)
                if (!FormTable[j]->IsSupport) {
                    lines.clear();
                    return SqlGenResult::UnlinkedWindow;
                }
        }
        if (!firstWindow)
            firstWindow = &w;
        giveAlias(w, p, tableNames);
        // Keyed by the original table name even for local SQL, because the alias view runs while
        // the text still holds the original names.
        TableAlias.emplace(w.TableName, w.AliasName);
        if (&w != firstWindow && count > 1 && !AsRelation(w)) {
            // The last window, reached by no join, stays out of the text; a rule that names
            // it would name a table the text never introduces.
            if (CheckValidSchema(w)) {
                TableAlias.clear();
                return SqlGenResult::UnjoinedGroups;
            }
            SqlLeftOut = w.TableName;
            continue;
        }
        const bool selects = &w == firstWindow || CheckValidSchema(w);
        if (selects && w.IsChecked()) {
            // Each window adds its fields and a comma, and the last comma is cut after the loop.
            // The same used and items lists go through all the calls; items feeds the layout with
            // one field per line.
            first += w.GetSelectFields(true, used, int(i), UseLocalSQL, items) + QLatin1Char(',');
            anyField = true;
        }
    }
    // Without any ticked field there is no comma to cut, and chopping would eat the blank that
    // ends the SELECT keyword.
    if (anyField)
        first.chop(1);
    if (!firstWindow)
        return SqlGenResult::NoTable;
    if (!JoinsMeet()) {
        TableAlias.clear();
        SqlLeftOut.clear();
        return SqlGenResult::UnjoinedGroups;
    }
    // Calculated fields, HAVING functions and aggregates also write select items in
    // GetRulesFields, so a query without a ticked field is still complete when one of these rules
    // exists.
    if (!anyField
        && !(Rules.HasKind(trqCalcField) || Rules.HasKind(trqHaving)
            || Rules.HasKind(trqAggregate))) {
        TableAlias.clear();
        SqlLeftOut.clear();
        return SqlGenResult::NoField;
    }

    if (CampiIncollonati) {
        lines << head;
        for (int i = 0; i < items.size(); ++i)
            lines << (i + 1 < items.size() ? items[i] + QLatin1Char(',') : items[i]);
    } else {
        lines << first;
    }
    GetRulesFields(lines, anyField);

    const QString main = FormTable.front()->TableName;
    QStringList scratch;
    // The trial run into scratch counts the JOIN lines, because the FROM line must know beforehand
    // whether to open a parenthesis. With two joins the text reads "FROM (A", "LEFT JOIN B ON
    // ...)", "LEFT JOIN C ON ...".
    const int joins = GetTableLink(scratch, main, false);
    lines << (joins > 1 ? QStringLiteral("FROM (") : QStringLiteral("FROM "))
            + QuoteTableName(main);
    GetTableLink(lines, main, joins > 1);
    // GetIn must follow GetWhere, since its conditions continue the same WHERE clause, and
    // GetGroupBy must come before GetHaving, which writes the grouping itself when there are no
    // group rules.
    GetWhere(lines);
    GetIn(lines);
    GetGroupBy(lines);
    GetHaving(lines);
    GetUnion(lines);
    // Cleared only when text was produced; a refused schema leaves the flag as it was.
    FSchemaChange = false;

    if (UseAliasQuery) {
        QStringList viewed = FormatWithAlish(lines).split(QStringLiteral("\r\n"));
        // FormatWithAlish ends every line with a break, so the split leaves one empty entry at the
        // end.
        if (!viewed.isEmpty() && viewed.back().isEmpty())
            viewed.removeLast();
        lines = viewed;
    }
    // Must stay after the alias view, which looks for the original names. With that view on, the
    // qualifiers it found are aliases by now, and mainly the names after FROM and JOIN remain to
    // be changed.
    if (UseLocalSQL) {
        const plat::SqlSyntax syn = SqlSyntax();
        for (const auto& w : FormTable) {
            const QString& a = w->TableName;
            const QString& b = w->LocalName;
            if (b.isEmpty() || a == b)
                continue;
            // Text written by the generator has the quoted form, but a rule's own expression may
            // hold the bare name, so both are searched. They are the same when the name needs no
            // quotes.
            QStringList forms { QuoteTableName(a) };
            if (a != forms.front())
                forms << a;
            const QString to = QuoteTableName(b);
            for (QString& line : lines)
                for (const QString& from : forms) {
                    const auto at = namesAt(line, from, syn);
                    // Going backwards keeps the earlier offsets valid when the new name has
                    // another length. A match that neither qualifies nor introduces, such as a
                    // column with the table's name, is left alone.
                    for (auto it = at.rbegin(); it != at.rend(); ++it)
                        if (it->qualifies || it->introduced)
                            line.replace(it->begin, it->end - it->begin, to);
                }
        }
    }
    return SqlGenResult::Generated;
}

// Assigns the aliases without building any text. For local SQL the map is keyed by the local name,
// unlike in GetSQL, so a later FormatWithAlish fits text that already uses local names. Unrelated
// windows take no alias position here.
void TQueryManagerQV::RealisQuery()
{
    TableAlias.clear();
    const QStringList tableNames = tableNamesOf(FormTable);
    int p = 0;
    for (const auto& w : FormTable) {
        if (w->IsSupport || (FormTable.size() > 1 && !AsRelation(*w)))
            continue;
        giveAlias(*w, p, tableNames);
        TableAlias.emplace(UseLocalSQL ? w->LocalName : w->TableName, w->AliasName);
    }
}

// Works in two steps per table. With ORDERS under alias X, "SELECT ORDERS.ID" first becomes
// "SELECT X.ID", then "FROM ORDERS" becomes "FROM ORDERS X".
QString TQueryManagerQV::FormatWithAlish(const QStringList& lines) const
{
    QString text;
    for (const QString& l : lines)
        text += l + QStringLiteral("\r\n");
    const plat::SqlSyntax syn = SqlSyntax();
    for (const auto& [name, alias] : TableAlias) {
        QStringList forms { QuoteTableName(name) };
        if (name != forms.front())
            forms << name;
        for (const QString& from : forms) {
            const auto at = namesAt(text, from, syn);
            for (auto it = at.rbegin(); it != at.rend(); ++it)
                if (it->qualifies)
                    text.replace(it->begin, it->end - it->begin, alias);
        }
        // The text is searched again because the replacements above have moved the offsets.
        for (const QString& from : forms) {
            const auto at = namesAt(text, from, syn);
            // The alias is declared once, at the first place that introduces the table, and the
            // break keeps the second form from declaring it again.
            const auto intro
                = std::find_if(at.begin(), at.end(), [](const NameAt& a) { return a.introduced; });
            if (intro != at.end()) {
                text.insert(intro->end, QLatin1Char(' ') + alias);
                break;
            }
        }
    }
    return text;
}

void TQueryManagerQV::EraseAlias(QStringList& lines, const QString& alias) const
{
    const plat::SqlSyntax syn = SqlSyntax();
    for (QString& line : lines) {
        const auto at = namesAt(line, alias, syn);
        // The extra character is the dot, which qualifies guarantees to follow directly: "X.ID"
        // becomes "ID".
        for (auto it = at.rbegin(); it != at.rend(); ++it)
            if (it->qualifies)
                line.remove(it->begin, it->end - it->begin + 1);
    }
}

// ---- JOIN lines ----

int TQueryManagerQV::GetTableLink(QStringList& lines, const QString& main, bool paren)
{
    // All rules of one kind from the same table to the same other table make one JOIN line with
    // their conditions in a single ON. The pointers lead into Rules, so no rule may be added or
    // removed while the groups are in use.
    struct Group {
        TTypeRuleQuery kind;
        QString table;
        QString table2;
        std::vector<tRuleQuery*> rules;
    };
    // The origin tables in the order the main table and the rules give them.
    QStringList order { main };
    for (auto& [key, r] : Rules) {
        Q_UNUSED(key);
        if (isJoinRule(r.Kind) && !order.contains(r.Table))
            order << r.Table;
    }
    std::vector<Group> groups;
    QStringList pairKeys;
    for (const QString& t : order) {
        for (auto& entry : Rules) {
            // A plain reference, not a structured binding: lambdas below capture it.
            auto& r = entry.second;
            if (!isJoinRule(r.Kind) || r.Table != t)
                continue;
            const QString pair = r.Table + QLatin1Char('.') + r.Field + QLatin1Char('/') + r.Table2
                + QLatin1Char('.') + r.Field2;
            // The same two fields drawn the other way would repeat the condition.
            const QString reversed = r.Table2 + QLatin1Char('.') + r.Field2 + QLatin1Char('/')
                + r.Table + QLatin1Char('.') + r.Field;
            // The kind is not part of the key, so of two rules on the same pair of fields the
            // first one met stays, even if they ask for different joins.
            if (pairKeys.contains(pair, Qt::CaseInsensitive)
                || pairKeys.contains(reversed, Qt::CaseInsensitive))
                continue;
            pairKeys << pair;
            auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& x) {
                return x.kind == r.Kind && x.table == r.Table && x.table2 == r.Table2;
            });
            if (g == groups.end())
                groups.push_back({ r.Kind, r.Table, r.Table2, { &r } });
            else
                g->rules.push_back(&r);
        }
    }
    // The conditions of one join in the order they were drawn: each later one's connector
    // joins it to those before, as the user chose it. The keys name the fields as each
    // dialect quotes them, so their order would give the same drawing other connectors on
    // another server.
    for (Group& g : groups) {
        std::stable_sort(
            g.rules.begin(), g.rules.end(), [](const tRuleQuery* a, const tRuleQuery* b) {
                if (a->Pos != b->Pos)
                    return a->Pos < b->Pos;
                return std::make_tuple(a->Field, a->Field2) < std::make_tuple(b->Field, b->Field2);
            });
        // This writes into the model's own rules, not into a copy. The first rule is skipped
        // because no connector is written before it.
        for (size_t i = 1; i < g.rules.size(); ++i)
            if (g.rules[i]->Op.isEmpty())
                g.rules[i]->Op = QStringLiteral("AND");
    }

    const auto conditions = [this](const Group& g) {
        // The parentheses keep an OR inside the group together, for example (A.X = B.X OR A.Y =
        // B.Y), when another group's conditions are later added to the same line with AND.
        QString text = g.rules.size() > 1 ? QStringLiteral("(") : QString();
        for (size_t i = 0; i < g.rules.size(); ++i) {
            const tRuleQuery& r = *g.rules[i];
            if (i > 0)
                text += connector(r.Op);
            text += QuoteTableName(r.Table) + QLatin1Char('.') + CheckValidFieldName(r.Field)
                + QStringLiteral(" = ") + QuoteTableName(r.Table2) + QLatin1Char('.')
                + CheckValidFieldName(r.Field2);
        }
        if (g.rules.size() > 1)
            text += QLatin1Char(')');
        return text;
    };

    QStringList out;
    std::map<QString, int> lineOf; // introduced table -> its line; the main table has none
    lineOf.emplace(main, -1);
    std::vector<bool> done(groups.size(), false);
    const auto introduce = [&](const Group& g, const QString& joined) {
        TTypeRuleQuery kind = g.kind;
        // Written from its destination's side, an outer join keeps the same rows preserved.
        if (joined == g.table && joined != g.table2) {
            // With B already in the text, a rule "A LEFT JOIN B" is written as "RIGHT JOIN A": all
            // rows of A are kept either way. Inner and full joins are symmetric and need no swap.
            if (kind == trqLeftJoin)
                kind = trqRightJoin;
            else if (kind == trqRightJoin)
                kind = trqLeftJoin;
        }
        out << joinKeyword(kind) + QuoteTableName(joined) + QStringLiteral(" ON ") + conditions(g);
        lineOf[joined] = int(out.size()) - 1;
    };
    // Each round places one group and then starts again from the first, so the earliest group that
    // touches a known table goes next. A round marks a group as done or leaves the loop, so it
    // ends.
    for (;;) {
        bool progressed = false;
        for (size_t i = 0; i < groups.size(); ++i) {
            if (done[i])
                continue;
            const Group& g = groups[i];
            const bool known1 = lineOf.count(g.table) != 0;
            const bool known2 = lineOf.count(g.table2) != 0;
            // Passes over a group with no known table, which may become reachable later, and one
            // that joins a table to itself. A group between two different known tables goes on.
            if (known1 == known2 && !(known1 && g.table != g.table2))
                continue;
            done[i] = true;
            progressed = true;
            if (known1 && known2) {
                const int line = std::max(lineOf[g.table], lineOf[g.table2]);
                out[line] += QStringLiteral(" AND ") + conditions(g);
            } else {
                introduce(g, known1 ? g.table2 : g.table);
            }
            break;
        }
        if (progressed)
            continue;
        // What is left never reaches the main table: its lines follow as the rules give them.
        const auto rest = std::find(done.begin(), done.end(), false);
        if (rest == done.end())
            break;
        const Group& g = groups[size_t(rest - done.begin())];
        *rest = true;
        const QString joined = g.table2 == main ? g.table : g.table2;
        introduce(g, joined);
        // The other table of the group is registered on the same line, so that remaining groups
        // touching either one can be placed by the normal search. An existing entry is kept.
        lineOf.emplace(g.table, lineOf[joined]);
    }
    // Closed last, because conditions may have been added to the first line until now and they
    // must stay inside the parenthesis.
    if (paren && !out.isEmpty())
        out.front() += QLatin1Char(')');
    lines << out;
    return int(out.size());
}

// ---- Rule-made items, conditions, grouping and union ----

QString TQueryManagerQV::CheckCastField(
    bool& found, const QString& def, const QString& table, const QString& field) const
{
    // found is set on a hit but not reset otherwise, so the caller must start it as false. Without
    // a cast rule the default comes back unchanged.
    if (const tRuleQuery* r = Rules.Find(QueryRuleKeys::cast(table, field))) {
        found = true;
        return r->Expr;
    }
    return def;
}

void TQueryManagerQV::GetRulesFields(QStringList& lines, bool anyField) const
{
    bool preceded = anyField;
    // The comma stands in front of an item because the select list before it ends without one.
    // With no ticked field, the first rule-made item follows the SELECT keyword directly.
    const auto comma = [&preceded]() { return preceded ? QStringLiteral(",") : QString(); };
    for (const auto& [key, r] : Rules) {
        Q_UNUSED(key);
        switch (r.Kind) {
        case trqCalcField:
            appendText(lines, comma() + r.Expr);
            break;
        case trqHaving:
            lines << comma() + r.Fn + QLatin1Char('(') + r.Expr + QLatin1Char(')');
            break;
        case trqAggregate:
            if (r.Alias.isEmpty()) {
                lines << comma() + r.Op + QLatin1Char('(') + r.Expr + QLatin1Char(')');
            } else {
                bool found = false;
                // The field to look up a cast for is in Table and Field or, when Table is empty,
                // in Table2 and Field2. A cast found replaces the rule's expression inside the
                // function.
                const bool own = !r.Table.isEmpty();
                const QString cast = CheckCastField(
                    found, r.Alias, own ? r.Table : r.Table2, own ? r.Field : r.Field2);
                lines << comma() + r.Op + QLatin1Char('(') + (found ? cast : r.Expr)
                        + QStringLiteral(") AS ") + r.Alias;
            }
            break;
        default:
            // Continues the loop over the rules, past the line that sets preceded; a rule that
            // writes nothing must not cause a leading comma.
            continue;
        }
        preceded = true;
    }
}

void TQueryManagerQV::GetWhere(QStringList& lines) const
{
    const plat::SqlSyntax syn = SqlSyntax();
    bool firstRule = true;
    for (const auto& [key, r] : Rules) {
        Q_UNUSED(key);
        if (r.Kind != trqWhere)
            continue;
        const QString cond = condition(r.Expr, syn);
        // The first condition has nothing to be joined to, so of its operator only NOT matters.
        // With NOT, "X = 1 OR Y = 2" gives "WHERE NOT (X = 1 OR Y = 2)", since the parentheses are
        // already in cond.
        if (firstRule)
            appendText(lines,
                (r.Op == QLatin1String("NOT") ? QStringLiteral("WHERE NOT ")
                                              : QStringLiteral("WHERE "))
                    + cond);
        else
            appendText(lines, connector(r.Op) + cond);
        firstRule = false;
    }
}

void TQueryManagerQV::GetIn(QStringList& lines) const
{
    // After WHERE conditions the first IN rule is a later condition of the same clause.
    bool firstRule = !Rules.HasKind(trqWhere);
    for (const auto& [key, r] : Rules) {
        Q_UNUSED(key);
        if (r.Kind != trqIn)
            continue;
        const QString field = QuoteTableName(r.Table) + QLatin1Char('.')
            + CheckValidFieldName(r.Field, r.Field.contains(QLatin1Char('(')));
        const QString in = QStringLiteral(" IN (") + r.Expr + QLatin1Char(')');
        const QString notIn = QStringLiteral(" NOT IN (") + r.Expr + QLatin1Char(')');
        QString text;
        // A negation is written as NOT IN after the field instead of as NOT in front of the
        // condition.
        if (firstRule)
            text = r.Op == QLatin1String("NOT") ? QStringLiteral("WHERE ") + field + notIn
                                                : QStringLiteral("WHERE  ") + field + in;
        else if (r.Op == QLatin1String("OR NOT"))
            text = QStringLiteral(" OR ") + field + notIn;
        else if (r.Op == QLatin1String("OR"))
            text = QStringLiteral(" OR ") + field + in;
        else if (r.Op == QLatin1String("NOT"))
            text = QStringLiteral(" AND ") + field + notIn;
        else
            text = QStringLiteral(" AND  ") + field + in;
        appendText(lines, text);
        firstRule = false;
    }
}

namespace {

// The GROUP BY line of the windows that take part in the select list; empty when none has a
// ticked field.
QString groupByLine(const TQueryManagerQV& m)
{
    const auto& windows = m.GetFormTable();
    QStringList parts;
    for (const auto& w : windows) {
        // A single window needs no relation to count; with several, each must be related. Support
        // windows and windows without a ticked field add nothing.
        if (w->IsSupport || !(windows.size() == 1 || m.AsRelation(*w)) || !m.CheckValidSchema(*w)
            || !w->IsChecked())
            continue;
        parts << w->GetGroupFields(m.UseLocalSQL);
    }
    // A window may return no group fields; its empty part would otherwise leave a stray comma in
    // the list.
    parts.removeAll(QString());
    return parts.isEmpty() ? QString() : QStringLiteral("GROUP BY ") + parts.join(QLatin1Char(','));
}

} // namespace

void TQueryManagerQV::GetGroupBy(QStringList& lines) const
{
    if (!AsGroupByRules())
        return;
    const QString line = groupByLine(*this);
    if (!line.isEmpty())
        lines << line;
}

void TQueryManagerQV::GetHaving(QStringList& lines) const
{
    QStringList having;
    for (const auto& [key, r] : Rules) {
        Q_UNUSED(key);
        if (r.Kind != trqHaving)
            continue;
        // Fn SUM, Expr T.Q, Op > and Val 10 give "HAVING SUM(T.Q)> 10". Later rules are joined
        // with AND, as Op holds the comparison here.
        having << (having.isEmpty() ? QStringLiteral("HAVING ") : QStringLiteral(" AND ")) + r.Fn
                + QLatin1Char('(') + r.Expr + QLatin1Char(')') + r.Op + QLatin1Char(' ') + r.Val;
    }
    if (having.isEmpty())
        return;
    // GetGroupBy writes nothing without group rules, but the selected fields must still be grouped
    // beside an aggregate condition. The opposite tests in the two methods keep the line from
    // appearing twice.
    if (!AsGroupByRules()) {
        const QString line = groupByLine(*this);
        if (!line.isEmpty())
            lines << line;
    }
    lines << having;
}

void TQueryManagerQV::GetUnion(QStringList& lines) const
{
    for (const auto& [key, r] : Rules) {
        Q_UNUSED(key);
        // Expr follows the keyword as it stands, so it must hold a whole SELECT with matching
        // columns. Plain UNION also removes duplicate rows from the combined result.
        if (r.Kind == trqUnion)
            appendText(lines, QStringLiteral("UNION ") + r.Expr);
    }
}
