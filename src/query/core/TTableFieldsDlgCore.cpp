/*
 * Keeps the check list of one table's fields in a query and turns the checked ones into SELECT
 * columns and grouping expressions. LinkTo stores the names and the manager, then UpdateFields
 * fills the list from the data set. The list holds only names and check marks: aliases and casts
 * are looked up in the manager's rules each time text is produced. Without a manager no rules
 * apply and names are written unquoted. Changes to the list, the checks or the alias are reported
 * through OnChanged.
 */
#include "query/core/TTableFieldsDlgCore.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/SqlIdentifier.h"
#include "query/core/QuerySqlNames.h"
#include "query/core/TQueryManagerQV.h"

// The callback runs while the members still exist, since they are destroyed only after the
// destructor's body.
TTableFieldsDlgCore::~TTableFieldsDlgCore()
{
    if (OnFree)
        OnFree();
}

void TTableFieldsDlgCore::LinkTo(const QString& table, const QString& localName,
    plat::DataSet* dataSet, TQueryManagerQV* manager)
{
    Caption = table;
    TableName = table;
    Manager = manager;
    LocalName = localName;
    // Comes last because the reading of the fields uses TableName and Manager.
    UpdateFields(dataSet);
}

namespace {

// SQLite's client gives a result's column names without their double quotes: a table's
// field whose name holds one would then be named as a column that does not exist. The
// catalogue keeps the names whole.
QStringList sqliteFieldNames(const TQueryManagerQV* m, const QString& table, int count)
{
    // An empty result tells UpdateFields to keep the data set's own names; a catalogue that cannot
    // be read ends the same way.
    if (!m || m->UseLocalSQL || !m->OrigineConnection || !m->SqlSyntax().sqliteCompletion)
        return {};
    QStringList names;
    try {
        for (const plat::ColumnInfo& c : m->OrigineConnection->fields(table))
            names << c.name;
    } catch (const std::exception&) {
        return {};
    }
    // Names are matched by position, which only holds when both sides have the same number of
    // fields.
    return names.size() == count ? names : QStringList();
}

} // namespace

// Rebuilds the list from nothing, so earlier check marks are lost and each visible field starts
// checked. A null data set leaves the list empty.
void TTableFieldsDlgCore::UpdateFields(plat::DataSet* dataSet)
{
    DataSet = dataSet;
    CheckListBox1.clear();
    if (dataSet) {
        const auto& fields = dataSet->Fields();
        const QStringList whole = sqliteFieldNames(Manager, TableName, int(fields.size()));
        // The index also counts invisible fields, because the catalogue's names line up with the
        // full list and not with the visible part.
        for (size_t i = 0; i < fields.size(); ++i) {
            const plat::Field* f = fields[i];
            if (!f->Visible())
                continue;
            QString name = f->FieldName();
            // The catalogue's name is taken only if it equals the data set's name once its double
            // quotes are removed: a"b replaces ab, while an unrelated name at the same position is
            // ignored.
            if (i < size_t(whole.size()) && whole.at(qsizetype(i)) != name
                && QString(whole.at(qsizetype(i))).remove(u'"') == name)
                name = whole.at(qsizetype(i));
            CheckListBox1.push_back({ name, true });
        }
    }
    Changed();
}

void TTableFieldsDlgCore::SetAlias(int n, const QString& letter)
{
    // Up to 24 the letter stands alone; from 25 on a number starting at 0 follows. With letter A,
    // 25 gives A0 and 26 gives A1.
    AliasName = n <= 24 ? letter : letter + QString::number(n - 25);
    AliasCaption = AliasName;
    Changed();
}

bool TTableFieldsDlgCore::IsChecked() const
{
    for (const FieldCheck& f : CheckListBox1)
        if (f.Checked)
            return true;
    return false;
}

int TTableFieldsDlgCore::IndexOfField(const QString& name) const
{
    for (size_t i = 0; i < CheckListBox1.size(); ++i)
        if (CheckListBox1[i].Name == name)
            return int(i);
    return -1;
}

bool TTableFieldsDlgCore::SetChecked(const QString& field, bool checked)
{
    // The name must match in exact case. An unknown field returns false and OnChanged is not
    // called.
    const int i = IndexOfField(field);
    if (i < 0)
        return false;
    CheckListBox1[size_t(i)].Checked = checked;
    Changed();
    return true;
}

std::vector<QString> TTableFieldsDlgCore::CheckedFields() const
{
    std::vector<QString> out;
    for (const FieldCheck& f : CheckListBox1)
        if (f.Checked)
            out.push_back(f.Name);
    return out;
}

void TTableFieldsDlgCore::FitHeight()
{
    Height = int(CheckListBox1.size()) * kItemHeight + kPanelHeight + kAliasHeight + 4;
}

void TTableFieldsDlgCore::Changed() const
{
    if (OnChanged)
        OnChanged();
}

namespace {

// The rule of the kind on the field: under its own key, else under any key whose rule names
// the table and the field in another quoting.
const tRuleQuery* fieldRule(const TQueryManagerQV* m, TTypeRuleQuery kind, const QString& key,
    const QString& table, const QString& field)
{
    if (!m)
        return nullptr;
    // The direct key is tried first; the scan below it goes through the rules one by one and
    // returns the first that fits. The pointer leads into the manager's rules, so the callers copy
    // Expr at once instead of keeping it.
    if (const tRuleQuery* r = m->Rules.Find(key))
        return r;
    for (const auto& [k, r] : m->Rules) {
        Q_UNUSED(k);
        if (r.Kind == kind && QuerySql::SameName(r.Table, table)
            && QuerySql::SameName(r.Field, field))
            return &r;
    }
    return nullptr;
}

} // namespace

QString TTableFieldsDlgCore::GetFieldAlias(const QString& field) const
{
    const tRuleQuery* r
        = fieldRule(Manager, trqAlias, QueryRuleKeys::alias(TableName, field), TableName, field);
    return r ? r->Expr : QString();
}

QString TTableFieldsDlgCore::GetFieldCast(const QString& field) const
{
    const tRuleQuery* r
        = fieldRule(Manager, trqCast, QueryRuleKeys::cast(TableName, field), TableName, field);
    return r ? r->Expr : QString();
}

namespace {

// The qualifier of the window's columns without a CAST ("" when none applies).
QString prefixOf(const TTableFieldsDlgCore& w, bool qualify, bool useLocalName)
{
    // The manager's alias setting goes before the qualify flag: with it on, columns are prefixed
    // even when no qualifier was asked for.
    if (w.Manager && w.Manager->UseAliasQuery)
        return w.AliasName + QLatin1Char('.');
    if (!qualify)
        return QString();
    const QString table = useLocalName ? w.LocalName : w.TableName;
    return (w.Manager ? w.Manager->QuoteTableName(table) : table) + QLatin1Char('.');
}

} // namespace

// Appends to usedNames and items without clearing them, so passing the same lists for several
// tables keeps the column names apart across all of them. The number forms the suffix given to a
// repeated name.
QString TTableFieldsDlgCore::GetSelectFields(
    bool qualify, QStringList& usedNames, int number, bool useLocalName, QStringList& items) const
{
    const auto quoted = [this](const QString& name) {
        return Manager ? Manager->CheckValidFieldName(name) : name;
    };
    const QChar closeQuote = Manager ? Manager->SqlSyntax().quoteClose : QLatin1Char('"');
    const QString prefix = prefixOf(*this, qualify, useLocalName);
    const QString suffix = QLatin1Char('_') + QString::number(number);
    QStringList columns;
    for (const FieldCheck& f : CheckListBox1) {
        if (!f.Checked)
            continue;
        const QString cast = GetFieldCast(f.Name);
        const QString alias = GetFieldAlias(f.Name);
        const QString newName = alias.isEmpty() ? f.Name : alias;
        // A cast rule's expression replaces the field entirely and then needs an AS, for which the
        // field's own name serves when no alias exists.
        const QString base = cast.isEmpty() ? quoted(f.Name) : cast;
        QString column = cast.isEmpty() && alias.isEmpty()
            ? base
            : base + QStringLiteral(" AS ") + quoted(newName);
        // Names are compared as the result names them, whatever their quotes: "Id" and ID
        // name one column on a server that folds case, and a view or derived table refuses
        // them.
        if (!usedNames.contains(newName, Qt::CaseInsensitive)) {
            usedNames << newName;
        } else if (cast.isEmpty() && alias.isEmpty()) {
            usedNames << newName + suffix;
            // The suffix has to go inside the closing quote: with number 2, "Id" becomes "Id" AS
            // "Id_2", and an unquoted Id becomes Id AS Id_2.
            column = column.endsWith(closeQuote)
                ? column + QStringLiteral(" AS ") + column.left(column.size() - 1) + suffix
                    + closeQuote
                : column + QStringLiteral(" AS ") + column + suffix;
        } else {
            // A second " AS " would not parse: the new name itself is made unique.
            usedNames << newName + suffix;
            column = base + QStringLiteral(" AS ") + quoted(newName + suffix);
        }
        // A cast expression is used as written, because a prefix in front of it would not qualify
        // the field inside.
        const QString item = cast.isEmpty() ? prefix + column : column;
        columns << item;
        items << item;
    }
    return columns.join(QLatin1Char(','));
}

// Alias rules play no part here: the entries are the plain qualified fields or the whole cast
// expression, without AS.
QStringList TTableFieldsDlgCore::GetGroupFields(bool useLocalName) const
{
    const QString prefix = prefixOf(*this, true, useLocalName);
    QStringList out;
    for (const FieldCheck& f : CheckListBox1) {
        if (!f.Checked)
            continue;
        const QString cast = GetFieldCast(f.Name);
        out << (cast.isEmpty() ? prefix + (Manager ? Manager->CheckValidFieldName(f.Name) : f.Name)
                               : cast);
    }
    return out;
}
