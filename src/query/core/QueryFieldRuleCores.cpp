/*
 * Composes the SQL fragments for calculated fields, casts and aggregates, and keeps the calculated
 * fields and aggregates as rules of the query model. The free functions convert text between its
 * editor and rule forms and build CASE and CAST texts from names the caller has already quoted.
 * The two dialog cores change the model's Rules directly, even for a test run, and hold a copy
 * taken beforehand. Closing without saving or confirming puts that copy back if anything was
 * stored. The calculated-field core takes its copy in StartNew or StartEdit, so one of them must
 * come before the first store; the aggregate core takes it when constructed.
 */
#include "query/core/QueryFieldRuleCores.h"

#include "query/core/FieldDistinctValues.h"
#include "query/core/QuerySqlNames.h"
#include "query/core/TGeneric.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DriverInfo.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlIdentifier.h"

#include <algorithm>

namespace QueryFieldRules {

// Ends each line with CRLF, the last one included: "a\nb" becomes "a\r\nb\r\n". Empty text stays
// empty, where the loop would have turned it into a lone line break.
QString RuleText(const QString& editorText)
{
    if (editorText.isEmpty())
        return QString();
    QString t = editorText;
    // CRLF must be folded before the lone CR; in the other order each "\r\n" would become two line
    // breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), '\n');
    QString out;
    for (const QString& line : t.split(QLatin1Char('\n')))
        out += line + QStringLiteral("\r\n");
    return out;
}

// Undoes RuleText: "a\r\nb\r\n" comes back as "a\nb". Just one final break is removed, so a blank
// last line typed by the user survives the round trip.
QString EditorText(const QString& ruleText)
{
    QString t = ruleText;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    return t;
}

const QStringList& FunctionItems()
{
    // Texts of the SQL written into the template, not captions: they are not translated.
    static const QStringList items = {
        QString(),
        QStringLiteral("ABS(expression)"),
        QStringLiteral("CEIL(expression)"),
        QStringLiteral("EXP(expression)"),
        QStringLiteral("FLOOR(expression)"),
        QStringLiteral("LOWER(expression)"),
        QStringLiteral("MOD(expression,2)"),
        QStringLiteral("POWER(expression,2)"),
        QStringLiteral("TRIM(BOTH | LEADING | TRAILING '1' FROM expression)  "),
        QStringLiteral("UPPER(expression)"),
    };
    return items;
}

// Puts the argument in place of the first "expression", whose length is the 10 below:
// "MOD(expression,2)" with T.F gives "MOD(T.F,2)". The empty item, meaning no function, gives
// empty text.
QString FunctionResult(const QString& item, const QString& with)
{
    if (item.isEmpty())
        return QString();
    QString out = item;
    const qsizetype at = out.indexOf(QLatin1String("expression"));
    if (at >= 0)
        out.replace(at, 10, with);
    return out;
}

// Class 0 compares the field with quoted values, one WHEN each: T.F with value a and result 1
// gives "CASE T.F", "\tWHEN 'a' then 1", "END AS name". The other classes get a condition with
// sample values for the user to edit. The closing "END AS " must keep this spelling, because
// RenameCase searches for it.
QString ComposeCase(const CaseTemplate& t, const std::function<QString(const QString&)>& fix)
{
    QStringList lines;
    if (t.FieldClass == 0) {
        lines << QStringLiteral("CASE ") + t.Qualified;
        // Without PerValue just the first value is used; the min keeps the index in range when the
        // list is empty.
        const qsizetype n = t.PerValue ? t.Values.size() : std::min<qsizetype>(1, t.Values.size());
        for (qsizetype i = 0; i < n; ++i)
            lines << QStringLiteral("\tWHEN '") + fix(t.Values[i]) + QStringLiteral("' then ")
                    + t.Result;
    } else if (t.FieldClass == 2) {
        lines << QStringLiteral("CASE")
              << QStringLiteral("\tWHEN ") + t.Qualified
                + (t.LocalSql ? QStringLiteral(" = 'YYYY-MM-GG' then 'PROVA'")
                              : QStringLiteral(" = 'DD/MM/YYYY' then 'PROVA'"));
    } else {
        lines << QStringLiteral("CASE")
              << QStringLiteral("\tWHEN ") + t.Qualified + QStringLiteral(" > 0 then 'PROVA'");
    }
    lines << QStringLiteral("END AS ") + t.Name;
    return lines.join(QLatin1Char('\n'));
}

// Changes the first line that holds "END AS " and drops whatever followed the mark there, so "END
// AS old" becomes "END AS new". The search is case-sensitive; a text without the mark comes back
// unchanged.
QString RenameCase(const QString& text, const QString& quotedName)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    const QString mark = QStringLiteral("END AS ");
    for (QString& line : lines) {
        const qsizetype at = line.indexOf(mark);
        if (at < 0)
            continue;
        line = line.left(at + mark.size()) + quotedName;
        return lines.join(QLatin1Char('\n'));
    }
    return text;
}

// The order is fixed: CastTypeTexts replaces entries by position, 0 for date, 1 numeric, 2 time, 3
// timestamp and 4 text. Each text starts with a space and carries the bracket that closes the one
// from CastOpen.
const std::vector<CastType>& CastTypes()
{
    static const std::vector<CastType> types = {
        { "TCastFieldForm_Date", "Date", " AS DATE)" },
        { "TCastFieldForm_Numeric", "Numeric", " AS Numeric)" },
        { "TCastFieldForm_Time", "TIME", " AS TIME)" },
        { "TCastFieldForm_TimeStamp", "TmeStamp", " AS TIMESTAMP)" },
        { "TCastFieldForm_VarChar", "VarChar", " AS CHAR)" },
    };
    return types;
}

namespace {

// The kind of the driver the model's text runs on: SQLite for local SQL, none without a
// connection or for a driver with no kind.
std::optional<plat::DriverKind> castDialect(const TQueryManagerQV& m)
{
    if (m.UseLocalSQL)
        return plat::DriverKind::SQLite;
    if (!m.OrigineConnection)
        return std::nullopt;
    if (const plat::DriverInfo* info = plat::findDriver(m.OrigineConnection->DriverName()))
        return info->kind;
    return std::nullopt;
}

// The length a text of the field needs: its own size for a text, else one that holds the
// longest text form of its class.
int castLength(const TQueryManagerQV& m, const QString& table, const QString& field)
{
    const plat::Field* f = nullptr;
    for (const auto& w : m.GetFormTable())
        if (w->TableName == table && w->DataSet) {
            f = w->DataSet->FindField(field);
            break;
        }
    // No open window shows the table with a data set, or the field is not in it: the general
    // length of 255 applies.
    if (!f)
        return 255;
    switch (TQueryManagerQV::GetTipoCampo(*f)) {
    case 0:
        return f->Size() > 0 ? f->Size() : 255;
    case 1:
        return 20;
    case 2:
        return 30;
    case 3:
        return 5;
    case 5:
        return 40;
    default:
        return 255;
    }
}

} // namespace

// Starts from the common texts and replaces those the dialect needs otherwise, keeping the order
// and number of CastTypes so that an index means the same type in both lists.
QStringList CastTypeTexts(const TQueryManagerQV& m, const QString& table, const QString& field)
{
    QStringList texts;
    for (const CastType& t : CastTypes())
        texts << QString::fromLatin1(t.text);
    // An unknown dialect ends in the default branch of the switch, where only the text type is
    // changed.
    const std::optional<plat::DriverKind> kind = castDialect(m);
    const QString n = QString::number(castLength(m, table, field));
    // CHAR alone is one character (PostgreSQL, Firebird) and the bare NUMERIC of Firebird and
    // DECIMAL of MariaDB keep no decimals: each would cut the value without a word. SQLite
    // reads DATE, TIME and TIMESTAMP as numbers (2024-03-05 becomes 2024) and keeps a
    // text as it is.
    switch (kind.value_or(plat::DriverKind::CData)) {
    case plat::DriverKind::SQLite:
        texts[0] = texts[2] = texts[3] = texts[4] = QStringLiteral(" AS TEXT)");
        break;
    case plat::DriverKind::MySQL:
        texts[1] = QStringLiteral(" AS DECIMAL(38,10))");
        // MySQL's CAST has no TIMESTAMP target; DATETIME is the type it accepts for a date with a
        // time.
        texts[3] = QStringLiteral(" AS DATETIME)");
        texts[4] = QStringLiteral(" AS CHAR(") + n + QStringLiteral("))");
        break;
    case plat::DriverKind::Firebird:
    case plat::DriverKind::InterBase:
        texts[1] = QStringLiteral(" AS NUMERIC(18,4))");
        texts[4] = QStringLiteral(" AS VARCHAR(") + n + QStringLiteral("))");
        break;
    default:
        // The first bracket closes the length and the second the CAST: a text field of size 40
        // gives " AS VARCHAR(40))".
        texts[4] = QStringLiteral(" AS VARCHAR(") + n + QStringLiteral("))");
        break;
    }
    return texts;
}

// A backquote marks the MySQL syntax, where by default a space between CAST and its bracket stops
// it from being read as the built-in function.
QString CastOpen(const plat::SqlSyntax& syntax)
{
    return syntax.quoteOpen == QLatin1Char('`') ? QStringLiteral("CAST(")
                                                : QStringLiteral("CAST (");
}

// Joins the parts without quoting anything: "CAST (", T, F and " AS DATE)" give "CAST (T.F AS
// DATE)". Qualifier and field must arrive ready for SQL.
QString CastText(const QString& open, const QString& qualifier, const QString& quotedField,
    const QString& typeText)
{
    return open + qualifier + QLatin1Char('.') + quotedField + typeText;
}

QString CastProposal(const QString& open, const QString& qualifier, const QString& quotedField)
{
    return CastText(open, qualifier, quotedField, QStringLiteral(" As Date)"));
}

// An alias is returned as it stands while a table name is quoted here, so callers must not quote
// the result again.
QString CastQualifier(const TQueryManagerQV& m, const QString& table, const QString& alias)
{
    if (m.UseAliasQuery && !alias.isEmpty())
        return alias;
    return m.QuoteTableName(table);
}

} // namespace QueryFieldRules

using namespace QueryFieldRules;

// ---- The calculated-field editor ----

TQueryFieldEditorDlgCore::TQueryFieldEditorDlgCore(TQueryManagerQV& manager)
    : QueryManagerQV(manager)
{
}

TQueryFieldEditorDlgCore::~TQueryFieldEditorDlgCore() = default;

// The window list and the source list are read in parallel, the same index meaning the same table,
// and the loop stops at the shorter one. The result is null when no window matches and the active
// index is out of range; callers check for that.
TGeneric* TQueryFieldEditorDlgCore::source() const
{
    const auto& windows = QueryManagerQV.GetFormTable();
    const auto& sources = QueryManagerQV.GetQueryList();
    // The window of the field's table; the active one when the table has none (the callers
    // make the field's window active before they open the editor).
    for (size_t i = 0; i < windows.size() && i < sources.size(); ++i)
        if (windows[i]->TableName == TableName)
            return sources[i].get();
    const int active = QueryManagerQV.ActiveWin;
    if (active >= 0 && size_t(active) < sources.size())
        return sources[size_t(active)].get();
    return nullptr;
}

void TQueryFieldEditorDlgCore::StartNew()
{
    // Taken before any change, since Close writes this copy back over the whole rule map.
    m_before = QueryManagerQV.Rules;
    Values.reset();
    // The values come from a query of their own: the table source keeps its query and rows.
    TGeneric* s = FieldName.isEmpty() ? nullptr : source();
    if (s)
        Values = FieldDistinctValues(*s, FieldName, QueryManagerQV.UseLocalSQL);
}

// Loads an existing rule into the editor. False means no rule has that name; by then the copy is
// taken and EditMode is set, but the table, the field and OldName are untouched.
bool TQueryFieldEditorDlgCore::StartEdit(const QString& name, QString& text)
{
    m_before = QueryManagerQV.Rules;
    EditMode = true;
    const tRuleQuery* r = QueryManagerQV.Rules.Find(name);
    if (!r)
        return false;
    OldName = name;
    text = EditorText(r->Expr);
    // Must be set before source() is called below, which finds the window by this name.
    TableName = r->Table;
    FieldName = r->Field;
    Values.reset();
    TGeneric* s = source();
    plat::DataSet* d = s ? s->GetDataSet() : nullptr;
    // The rule may name a field that its source does not have; then there are no values to offer,
    // but the rule can still be edited.
    if (s && d && d->FindField(FieldName))
        Values = FieldDistinctValues(*s, FieldName, QueryManagerQV.UseLocalSQL);
    return true;
}

QStringList TQueryFieldEditorDlgCore::TableNames() const
{
    QStringList names;
    for (const auto& s : QueryManagerQV.GetQueryList())
        names << s->GetTableName(QueryManagerQV.UseLocalSQL);
    names.sort();
    return names;
}

QString TQueryFieldEditorDlgCore::SourceTableName() const
{
    const TGeneric* s = source();
    return s ? s->GetTableName(QueryManagerQV.UseLocalSQL) : QString();
}

// No value means that no source has this table name; an empty list means the source is there but
// has no data set or no fields.
std::optional<QStringList> TQueryFieldEditorDlgCore::FieldNames(const QString& table) const
{
    for (const auto& s : QueryManagerQV.GetQueryList()) {
        if (s->GetTableName(QueryManagerQV.UseLocalSQL) != table)
            continue;
        QStringList names;
        if (plat::DataSet* d = s->GetDataSet())
            for (plat::Field* f : d->Fields())
                names << f->FieldName();
        names.sort();
        return names;
    }
    return std::nullopt;
}

// Gathers what ComposeCase needs from the model: the field's class, its quoted name and the
// distinct values. Empty text is returned when the source has no data set or no field is chosen.
QString TQueryFieldEditorDlgCore::ComposeText(const Compose& c) const
{
    TGeneric* s = source();
    plat::DataSet* d = s ? s->GetDataSet() : nullptr;
    if (!d || FieldName.isEmpty())
        return QString();
    const plat::Field* field = d->FieldByName(FieldName);
    const TQueryManagerQV& m = QueryManagerQV;
    CaseTemplate t;
    t.FieldClass = TQueryManagerQV::GetTipoCampo(*field);
    t.Qualified = m.QuoteTableName(s->GetTableName(m.UseLocalSQL)) + QLatin1Char('.')
        + m.CheckValidFieldName(FieldName);
    if (Values && Values->Active() && Values->FieldCount() > 0) {
        // The values are in the first column; a null is added as an empty string and so becomes a
        // comparison with ''.
        plat::Field* v = Values->Fields().front();
        for (Values->First(); !Values->Eof(); Values->Next())
            t.Values << (v->IsNull() ? QString() : v->AsString());
        // The loop has left the cursor at the end of a set that outlives this call, so it goes
        // back to the first row.
        Values->First();
    }
    t.PerValue = c.PerValue;
    t.LocalSql = m.UseLocalSQL;
    t.Result = FunctionResult(c.Function,
        c.UseFields ? m.QuoteTableName(c.Table) + QLatin1Char('.') + m.CheckValidFieldName(c.Field)
                    : QString());
    t.Name = m.CheckValidFieldName(c.Name);
    return ComposeCase(t, [&m](const QString& value) { return m.FixValueSQL(value); });
}

QString TQueryFieldEditorDlgCore::RenameText(const QString& text, const QString& name) const
{
    return RenameCase(text, QueryManagerQV.CheckValidFieldName(name));
}

// Replaces the rule under its old and new name. Renaming A to B removes any B, removes A, inserts
// B and remembers B as OldName, so the next store replaces this rule instead of adding a second
// one.
void TQueryFieldEditorDlgCore::Store(const QString& text, const QString& name)
{
    QueryRuleMap& rules = QueryManagerQV.Rules;
    rules.Remove(name);
    // When the name has not changed, the line above has already removed the rule; this Remove then
    // finds nothing and the extra schema update is skipped.
    if (!OldName.isEmpty() && rules.Remove(OldName))
        QueryManagerQV.UpdateSchema(true);
    tRuleQuery r(trqCalcField, TableName, FieldName, RuleText(text), QString(), name);
    rules.Insert(name, r);
    OldName = name;
    m_stored = true;
    QueryManagerQV.UpdateSchema(true);
}

bool TQueryFieldEditorDlgCore::Save(const QString& text, const QString& name)
{
    if (text.isEmpty())
        return false;
    Saved = true;
    Store(text, name);
    return true;
}

// A test puts the rule into the model for real, because the query is rebuilt from there. Saved
// stays as it was, so closing after a test alone takes the rule out again.
bool TQueryFieldEditorDlgCore::TestQuery(const QString& text, const QString& name, QObject* sender)
{
    if (text.isEmpty())
        return false;
    Store(text, name);
    if (QueryManagerQV.OnForceUpdateQuery)
        QueryManagerQV.OnForceUpdateQuery(sender);
    return true;
}

void TQueryFieldEditorDlgCore::Close()
{
    Values.reset();
    if (Saved)
        return;
    // The whole map is put back, so any other rule change made since the copy is lost too.
    // Clearing m_stored keeps a second Close from restoring again.
    if (m_stored) {
        QueryManagerQV.Rules = m_before;
        m_stored = false;
        QueryManagerQV.UpdateSchema(true);
    }
    if (!EditMode)
        QueryManagerQV.ShowSchema();
}

// ---- The aggregate dialog ----

TFunc_sql_dlgCore::TFunc_sql_dlgCore(TQueryManagerQV& manager)
    : QueryManagerQV(manager)
    , m_before(manager.Rules)
{
}

QStringList TFunc_sql_dlgCore::Functions()
{
    return { QStringLiteral("SUM"), QStringLiteral("COUNT"), QStringLiteral("AVG"),
        QStringLiteral("MIN"), QStringLiteral("MAX") };
}

// Accepts only an aggregate rule: a missing key or another kind returns false and changes nothing.
// Keeping the key lets the next Store replace this rule.
bool TFunc_sql_dlgCore::StartFromRule(const QString& key, QString& fn, QString& name)
{
    const tRuleQuery* r = QueryManagerQV.Rules.Find(key);
    if (!r || r->Kind != trqAggregate)
        return false;
    TableName = r->Table;
    FieldName = r->Field;
    Expression = EditorText(r->Expr);
    fn = r->Op;
    name = QuerySql::BareName(r->Alias);
    RuleKey = key;
    return true;
}

void TFunc_sql_dlgCore::Store(const QString& text, const QString& fn, const QString& name)
{
    QueryRuleMap& rules = QueryManagerQV.Rules;
    // Only the rule this dialog put in goes: a key held by an earlier rule was never ours.
    if (!RuleKey.isEmpty())
        rules.Remove(RuleKey);
    RuleKey.clear();
    // The function is part of the key, so going from SUM to AVG on one field gives a new key. That
    // is why the rule under the old key had to be removed first.
    const QString key = QueryRuleKeys::aggregate(TableName, FieldName, fn);
    tRuleQuery r(trqAggregate, TableName, FieldName, RuleText(text), fn,
        QueryManagerQV.CheckValidFieldName(name));
    // RuleKey stays empty when the insert reports failure, so a later Store cannot remove a rule
    // that this dialog did not add.
    if (rules.Insert(key, r))
        RuleKey = key;
    m_stored = true;
    QueryManagerQV.UpdateSchema(true);
}

// Empty text is refused before anything is stored. Confirmed is what makes Close keep the rules as
// they are.
bool TFunc_sql_dlgCore::Confirm(const QString& text, const QString& fn, const QString& name)
{
    if (text.isEmpty())
        return false;
    Store(text, fn, name);
    Confirmed = true;
    return true;
}

void TFunc_sql_dlgCore::TestQuery(
    const QString& text, const QString& fn, const QString& name, QObject* sender)
{
    Store(text, fn, name);
    if (QueryManagerQV.OnForceUpdateQuery)
        QueryManagerQV.OnForceUpdateQuery(sender);
}

// After a confirm nothing is touched. Otherwise the rules return to their state when the dialog
// was created, and RuleKey is cleared because the rule it named went with the discarded map. The
// schema is shown again even if nothing had been stored.
void TFunc_sql_dlgCore::Close()
{
    if (Confirmed)
        return;
    if (m_stored) {
        QueryManagerQV.Rules = m_before;
        m_stored = false;
        RuleKey.clear();
        QueryManagerQV.UpdateSchema(true);
    }
    QueryManagerQV.ShowSchema();
}
