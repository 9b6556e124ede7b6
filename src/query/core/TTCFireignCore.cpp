/*
 * Composes an ALTER TABLE statement that adds a foreign key, and runs it on a connection. The
 * fkstatement functions hold no state: they quote names, join column lists and make a constraint
 * name that fits the dialect. The class keeps the user's choices as lists with a parallel
 * selection vector and a current index. Changes to a selection, option, action, name or field
 * order end in BuildScript, which writes Script and Preview anew from those choices. Crea then
 * runs Preview, not Script, and compares the catalogue before and after to learn which constraint
 * appeared.
 */
#include "query/core/TTCFireignCore.h"

#include "dbobjects/core/CatalogueReader.h"
#include "platform/db/Connection.h"
#include "platform/db/DriverInfo.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace fkstatement {

// The order is part of the contract: Action is an index into this list, and CreateForeignKey
// relies on index 1 being CASCADE.
QStringList Actions()
{
    return { QStringLiteral("NO ACTION"), QStringLiteral("CASCADE"), QStringLiteral("SET NULL"),
        QStringLiteral("SET DEFAULT"), QStringLiteral("RESTRICT") };
}

// Both results begin with a blank because Build appends them directly after the closing bracket of
// the referenced columns.
QString OptionsText(int option, const QString& action)
{
    if (option != OptDelete && option != OptUpdate)
        return {};
    // An ON clause is never left without its action.
    const QString word = action.trimmed().isEmpty() ? QStringLiteral("NO ACTION") : action;
    return (option == OptDelete ? QStringLiteral(" ON DELETE ") : QStringLiteral(" ON UPDATE "))
        + word;
}

// 'order lines' becomes order lines. The length check leaves a lone quote as it is, since that one
// character both starts and ends the text.
QString PlainTable(const QString& table)
{
    if (table.size() >= 2 && table.startsWith(QLatin1Char('\''))
        && table.endsWith(QLatin1Char('\'')))
        return table.mid(1, table.size() - 2);
    return table;
}

namespace {

QString unQuoted(const QString& table)
{
    return PlainTable(table);
}

QString tableName(const plat::SqlSyntax& syntax, const QString& table)
{
    return plat::quoteQualifiedName(syntax, unQuoted(table));
}

// A name already between the driver's quotes passes through, because quoting it again would make
// the quotes part of the name.
QString columnName(const plat::SqlSyntax& syntax, const QString& column)
{
    return plat::isQuotedIdentifier(syntax, column) ? column
                                                    : plat::quoteIdentifier(syntax, column);
}

QString columns(const plat::SqlSyntax& syntax, const QStringList& names)
{
    QStringList out;
    for (const QString& n : names)
        out << columnName(syntax, n);
    return out.join(QLatin1Char(','));
}

// The last part of a qualified name, without its quotes.
QString lastPart(const plat::SqlSyntax& syntax, const QString& name)
{
    const QStringList parts = plat::splitQualifiedName(syntax, unQuoted(name));
    // An empty split gives an empty text here, as last() must not be called on an empty list.
    return parts.isEmpty() ? QString() : plat::unquoteIdentifier(syntax, parts.last());
}

} // namespace

QString Build(const plat::SqlSyntax& syntax, const Statement& s)
{
    QString sql = QStringLiteral("ALTER TABLE ") + tableName(syntax, s.table);
    // With no referenced table chosen yet, the result is only the ALTER TABLE beginning, which
    // serves as a preview but is not a complete statement.
    if (s.referencedTable.isEmpty())
        return sql;
    // The plus signs bind tighter than the conditional, so the constraint name and the second
    // FOREIGN KEY text belong to the named branch only. Without a name the database chooses one
    // itself.
    sql += s.constraint.isEmpty() ? QStringLiteral(" ADD FOREIGN KEY (")
                                  : QStringLiteral(" ADD CONSTRAINT ")
            + columnName(syntax, s.constraint) + QStringLiteral(" FOREIGN KEY (");
    // Own and referenced columns pair up by position: own a,b with referenced x,y ties a to x and
    // b to y, so the order of both lists matters.
    sql += columns(syntax, s.own) + QStringLiteral(") REFERENCES ")
        + tableName(syntax, s.referencedTable) + QLatin1Char('(') + columns(syntax, s.referenced)
        + QLatin1Char(')') + OptionsText(s.option, s.action);
    return sql;
}

// A driver that is not found gets the same 128 as the default case. The smallest value given here
// is 31, which leaves FitName ample room for its tail.
int NameLimit(const QString& driverName)
{
    const plat::DriverInfo* info = plat::findDriver(driverName);
    if (!info)
        return 128;
    switch (info->kind) {
    case plat::DriverKind::Firebird:
    case plat::DriverKind::InterBase:
        return 31;
    case plat::DriverKind::PostgreSQL:
        return 63;
    case plat::DriverKind::MySQL:
        return 64;
    default:
        return 128;
    }
}

// Expects a limit of at least 7, the length of the tail. With limit 31, a longer name keeps at
// most 24 bytes of its beginning, followed by the underscore and six digits.
QString FitName(const QString& name, int limit)
{
    // The length is measured in UTF-8 bytes, not in QString units: a letter such as é counts as
    // two.
    const QByteArray whole = name.toUtf8();
    if (whole.size() <= limit)
        return name;
    // The hash covers the whole name, including the part that is cut away, and the same name
    // always gives the same tail.
    const QString tail = QLatin1Char('_')
        + QString::fromLatin1(
            QCryptographicHash::hash(whole, QCryptographicHash::Sha1).toHex().left(6));
    const int room = limit - int(tail.size());
    QString head;
    int bytes = 0;
    for (qsizetype i = 0; i < name.size();) {
        // A character outside the basic plane is two UTF-16 units: it goes whole or not.
        const qsizetype units = name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        const QString ch = name.mid(i, units);
        const int size = int(ch.toUtf8().size());
        // Stopping at the first character that does not fit can leave the result under the limit:
        // with room 24, 23 bytes used and a two-byte character next, the name ends at 23 + 7 = 30
        // bytes.
        if (bytes + size > room)
            break;
        head += ch;
        bytes += size;
        i += units;
    }
    return head + tail;
}

QString MakeName(const plat::SqlSyntax& syntax, int limit, const QString& table,
    const QString& referencedTable, const QStringList& taken)
{
    // Without the Unicode option, \w covers only ASCII letters, digits and the underscore, so an
    // accented letter or a blank also turns into an underscore.
    static const QRegularExpression kNotWord(QStringLiteral("[^\\w]"));
    QString base = QStringLiteral("FK_") + lastPart(syntax, table) + QLatin1Char('_')
        + lastPart(syntax, referencedTable);
    base.replace(kNotWord, QStringLiteral("_"));
    // Folding comes before fitting because the hash depends on case: the tail must be computed
    // from the spelling that is kept.
    base = plat::foldIdentifierCase(syntax, base);
    QString name = FitName(base, limit);
    // The number is added before the cut, so it also changes the hash. For a long name the visible
    // _2 may be cut off, yet the new tail still sets the name apart. A short FK_orders_customers
    // that is taken becomes FK_orders_customers_2.
    for (int n = 2; taken.contains(name, Qt::CaseInsensitive); ++n)
        name = FitName(base + QLatin1Char('_') + QString::number(n), limit);
    return name;
}

// A failing query throws plat::Error to the caller; newName catches it and goes on with an empty
// list.
QStringList SchemaConstraintNames(plat::Connection& connection)
{
    const plat::DriverInfo* info = plat::findDriver(connection.DriverName());
    if (!info)
        return {};
    QString sql;
    switch (info->kind) {
    case plat::DriverKind::Firebird:
    case plat::DriverKind::InterBase:
        // A foreign key makes an index of its name: both name spaces count.
        sql = QStringLiteral("SELECT TRIM(RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS "
                             "UNION SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES");
        break;
    case plat::DriverKind::PostgreSQL:
        // Index names are counted through pg_class, which also holds tables, views and sequences,
        // so their names are avoided as well.
        sql = QStringLiteral("SELECT c.conname FROM pg_constraint c JOIN pg_namespace n ON "
                             "n.oid = c.connamespace WHERE n.nspname = current_schema() "
                             "UNION SELECT c.relname FROM pg_class c JOIN pg_namespace n ON "
                             "n.oid = c.relnamespace WHERE n.nspname = current_schema()");
        break;
    case plat::DriverKind::MySQL:
        sql = QStringLiteral("SELECT CONSTRAINT_NAME FROM information_schema.TABLE_CONSTRAINTS "
                             "WHERE CONSTRAINT_SCHEMA = DATABASE()");
        break;
    default:
        return {};
    }
    QStringList names;
    for (const QVariantList& row : connection.queryRows(sql))
        if (!row.isEmpty())
            names << row.first().toString().trimmed();
    return names;
}

} // namespace fkstatement

TTCFireignCore::TTCFireignCore(plat::Connection* connection)
    : Connection(connection)
{
}

namespace {

// An exact match wins over one that differs only in case: in the list id, ID the item ID gives 1,
// not 0. An empty item is not searched a second time.
int indexOf(const QStringList& list, const QString& item)
{
    const int exact = int(list.indexOf(item));
    if (exact >= 0 || item.isEmpty())
        return exact;
    for (int i = 0; i < list.size(); ++i)
        if (list[i].compare(item, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString selectedText(const QStringList& items, const QVector<bool>& selected)
{
    QStringList out;
    for (int i = 0; i < items.size() && i < selected.size(); ++i)
        if (selected[i])
            out << items[i];
    return out.join(QLatin1Char(','));
}

// The columns the statement names: the selected ones in list order, or the current one
// alone when fewer than two are selected.
QStringList chosen(const QStringList& items, const QVector<bool>& selected, int current)
{
    // Without a current row nothing is chosen, even if rows are selected.
    if (current < 0 || current >= items.size())
        return {};
    QStringList out;
    for (int i = 0; i < items.size() && i < selected.size(); ++i)
        if (selected[i])
            out << items[i];
    // With items a, b, c and only a selected while c is current, the result is c; with a and c
    // selected it is a, c whichever row is current.
    return out.size() < 2 ? QStringList { items[current] } : out;
}

} // namespace

// Replaces the list and its selection together, since both are read by the same index. A field
// that is not in the list leaves nothing selected and the current index at -1. The script is not
// rebuilt here; that is left to the caller.
void TTCFireignCore::SetReferencedFields(const QStringList& keys, const QString& field)
{
    ReferencedFields = keys;
    ReferencedSelected = QVector<bool>(keys.size(), false);
    ReferencedCurrent = -1;
    if (const int i = indexOf(keys, field); i >= 0) {
        ReferencedSelected[i] = true;
        ReferencedCurrent = i;
    }
}

void TTCFireignCore::SetOwnFields(const QStringList& items, const QString& field)
{
    OwnFields = items;
    OwnSelected = QVector<bool>(items.size(), false);
    OwnCurrent = -1;
    if (const int i = indexOf(items, field); i >= 0) {
        OwnSelected[i] = true;
        OwnCurrent = i;
    }
}

QString TTCFireignCore::OwnFieldsText() const
{
    return selectedText(OwnFields, OwnSelected);
}

QString TTCFireignCore::ReferencedFieldsText() const
{
    return selectedText(ReferencedFields, ReferencedSelected);
}

QString TTCFireignCore::OptionsText() const
{
    const QStringList actions = fkstatement::Actions();
    return fkstatement::OptionsText(
        Option, Action >= 0 && Action < actions.size() ? actions[Action] : QString());
}

QString TTCFireignCore::syntaxDriver() const
{
    return Connection ? Connection->DriverName() : QString();
}

// Overwrites ConstraintName, including one typed by the user. It reads CurrentTable, so the
// referenced table must be set before the call, and BuildScript must follow for the new name to
// reach the statement.
void TTCFireignCore::newName()
{
    const QString driver = syntaxDriver();
    const plat::SqlSyntax syntax = plat::sqlSyntaxOf(driver);
    QStringList taken;
    if (Connection) {
        try {
            taken = fkstatement::SchemaConstraintNames(*Connection);
        } catch (const plat::Error&) {
            // Without the list the name is still cut to the limit; the server refuses a clash.
        }
    }
    const QString referenced
        = CurrentTable >= 0 && CurrentTable < Tables.size() ? Tables[CurrentTable] : QString();
    ConstraintName
        = fkstatement::MakeName(syntax, fkstatement::NameLimit(driver), Table, referenced, taken);
}

void TTCFireignCore::readExisting()
{
    // Cleared before the checks, so that no text of an earlier table remains when there is nothing
    // to read or the reading fails.
    Existing.clear();
    if (!Connection || Table.isEmpty())
        return;
    try {
        QStringList lines;
        for (const catalogue::ForeignKey& fk :
            catalogue::foreignKeys(*Connection, fkstatement::PlainTable(Table)))
            lines << fk.name + QLatin1Char(' ') + catalogue::foreignKeyClause(fk);
        Existing = lines.join(QLatin1Char('\n'));
    } catch (const plat::Error&) {
        // The list is a help: a catalogue that cannot be read leaves it empty.
    }
}

// The order matters: the search fills Tables, the own fields are loaded, the first table is
// picked, and only then are the name and script made from the final choices.
void TTCFireignCore::FormShow()
{
    SearchDestChange(SearchText);
    if (Connection && !Table.isEmpty()) {
        // SetOwnFields resets the selection, so the caller's preselected field is remembered by
        // name and selected again in the fresh list.
        const QString own
            = OwnCurrent >= 0 && OwnCurrent < OwnFields.size() ? OwnFields[OwnCurrent] : QString();
        OwnKeys = Connection->GetKeyFieldNames({}, {}, fkstatement::PlainTable(Table));
        SetOwnFields(Connection->GetFieldNames({}, {}, fkstatement::PlainTable(Table)), own);
        readExisting();
    }
    if (!Tables.isEmpty()) {
        CurrentTable = 0;
        // The referenced table the caller named comes first when it is offered.
        if (Connection) {
            // clTabelleClick replaces the referenced fields and clears their selection, so the
            // field is saved before the call and looked up afterwards.
            const QString keep
                = ReferencedCurrent >= 0 ? ReferencedFields[ReferencedCurrent] : QString();
            clTabelleClick(0);
            if (const int i = indexOf(ReferencedFields, keep); i >= 0) {
                ReferencedSelected[i] = true;
                ReferencedCurrent = i;
            }
        }
    }
    // The script built inside clTabelleClick did not yet know the restored field, so it is built
    // once more here.
    newName();
    BuildScript();
}

void TTCFireignCore::SearchDestChange(const QString& text)
{
    SearchText = text;
    // The current table is remembered by name because filtering shifts the indexes: with a, ab, b
    // and b current, the search text b leaves ab, b and moves the index from 2 to 1. A table
    // filtered out gives -1.
    const QString current
        = CurrentTable >= 0 && CurrentTable < Tables.size() ? Tables[CurrentTable] : QString();
    Tables.clear();
    for (const QString& t : TableList)
        if (text.isEmpty() || t.contains(text, Qt::CaseInsensitive))
            Tables << t;
    CurrentTable = int(Tables.indexOf(current));
}

void TTCFireignCore::clTabelleClick(int index)
{
    if (index < 0 || index >= Tables.size())
        return;
    // Set before newName, which takes the referenced table's name from it.
    CurrentTable = index;
    // Without a connection the referenced fields and the constraint name stay as the caller gave
    // them.
    if (Connection) {
        // Read under its name as listed: a case-keeping server holds it so.
        SetReferencedFields(
            Connection->GetKeyFieldNames({}, {}, fkstatement::PlainTable(Tables[index])),
            QString());
        newName();
    }
    BuildScript();
}

void TTCFireignCore::SelectOwn(int index, bool selected)
{
    if (index < 0 || index >= OwnFields.size())
        return;
    // The row touched becomes the current one whether it is being selected or deselected; chosen()
    // falls back on it when fewer than two rows are selected.
    OwnSelected[index] = selected;
    OwnCurrent = index;
    BuildScript();
}

void TTCFireignCore::SelectReferenced(int index, bool selected)
{
    if (index < 0 || index >= ReferencedFields.size())
        return;
    ReferencedSelected[index] = selected;
    ReferencedCurrent = index;
    BuildScript();
}

void TTCFireignCore::SetOption(int option)
{
    // Any other number counts as no option. Action is left alone, so the earlier action returns
    // when an option is chosen again.
    Option = option == fkstatement::OptDelete || option == fkstatement::OptUpdate
        ? option
        : fkstatement::OptNone;
    ActionVisible = Option != fkstatement::OptNone;
    // The action box starts on "NO ACTION", so the statement always names one.
    if (ActionVisible && Action < 0)
        Action = 0;
    BuildScript();
}

void TTCFireignCore::SetAction(int index)
{
    // An index outside the list falls back to 0, which is NO ACTION.
    Action = index >= 0 && index < int(fkstatement::Actions().size()) ? index : 0;
    BuildScript();
}

void TTCFireignCore::SetConstraintName(const QString& name)
{
    // An empty or blank name is allowed and drops the CONSTRAINT clause from the statement.
    ConstraintName = name.trimmed();
    BuildScript();
}

void TTCFireignCore::MoveUp()
{
    if (ReferencedCurrent > 0 && ReferencedCurrent < ReferencedFields.size()) {
        // Name and selection mark are swapped together, otherwise the mark would pass to the
        // neighbouring field. The current index follows the moved field.
        ReferencedFields.swapItemsAt(ReferencedCurrent, ReferencedCurrent - 1);
        ReferencedSelected.swapItemsAt(ReferencedCurrent, ReferencedCurrent - 1);
        --ReferencedCurrent;
    }
    BuildScript();
}

void TTCFireignCore::MoveDown()
{
    // With no current field, the first call only makes the first one current and moves nothing.
    // After that a, b, c with index 0 becomes b, a, c with index 1.
    if (ReferencedCurrent < 0 && !ReferencedFields.isEmpty())
        ReferencedCurrent = 0;
    else if (ReferencedCurrent >= 0 && ReferencedCurrent + 1 < ReferencedFields.size()) {
        ReferencedFields.swapItemsAt(ReferencedCurrent, ReferencedCurrent + 1);
        ReferencedSelected.swapItemsAt(ReferencedCurrent, ReferencedCurrent + 1);
        ++ReferencedCurrent;
    }
    BuildScript();
}

// Preview is overwritten too, so edits made by hand are lost as soon as a choice that calls this
// changes.
QString TTCFireignCore::BuildScript()
{
    fkstatement::Statement s;
    s.table = Table;
    s.own = chosen(OwnFields, OwnSelected, OwnCurrent);
    s.referencedTable
        = CurrentTable >= 0 && CurrentTable < Tables.size() ? Tables[CurrentTable] : QString();
    s.referenced = chosen(ReferencedFields, ReferencedSelected, ReferencedCurrent);
    s.option = Option;
    const QStringList actions = fkstatement::Actions();
    s.action = Action >= 0 && Action < actions.size() ? actions[Action] : QString();
    s.constraint = ConstraintName;
    Script = fkstatement::Build(plat::sqlSyntaxOf(syntaxDriver()), s);
    Preview = Script;
    return Script;
}

bool TTCFireignCore::Crea()
{
    if (!Connection)
        return false;
    // The names are noted before the statement runs, because an edited preview may create a
    // constraint under another name than ConstraintName.
    QStringList before;
    try {
        before = catalogue::constraintNames(*Connection, fkstatement::PlainTable(Table));
    } catch (const plat::Error&) {
    }
    // The preview runs as the user left it: composing it by hand is what the box is for. A
    // failure is thrown to the window, which shows it.
    {
        // The braces end this object's life right after the statement, before the catalogue is
        // read again.
        const plat::ErrorsToCaller quiet(Connection);
        Connection->ExecSQL(Preview);
    }
    CreatedConstraint.clear();
    QStringList after;
    try {
        after = catalogue::constraintNames(*Connection, fkstatement::PlainTable(Table));
    } catch (const plat::Error&) {
    }
    // The first name that was not there before is taken as the new one: pk_a before and pk_a, fk_b
    // after gives fk_b.
    for (const QString& name : after)
        if (!before.contains(name)) {
            CreatedConstraint = name;
            break;
        }
    // When no new name shows up, the expected name is looked for without regard to case and taken
    // in the catalogue's spelling.
    if (CreatedConstraint.isEmpty())
        if (const int i = indexOf(after, ConstraintName); i >= 0)
            CreatedConstraint = after[i];
    readExisting();
    return true;
}

bool TTCFireignCore::CreateForeignKey(
    int kind, const QString& ownField, const QString& referencedField)
{
    // The search text is not applied here: the first entry of TableList is the one taken as the
    // referenced table below.
    Tables = TableList;
    CurrentTable = -1;
    CreatedConstraint.clear();
    if (Connection) {
        OwnKeys = Connection->GetKeyFieldNames({}, {}, fkstatement::PlainTable(Table));
        SetOwnFields(Connection->GetFieldNames({}, {}, fkstatement::PlainTable(Table)), ownField);
    }
    // A dragged field that the list does not hold is appended and made current, so the statement
    // still names it.
    if (OwnCurrent < 0)
        SetOwnFields(OwnFields + QStringList { ownField }, ownField);
    if (!Tables.isEmpty())
        clTabelleClick(0);
    // A referenced table that yields no key fields gets the dragged field as its only entry.
    if (ReferencedFields.isEmpty())
        SetReferencedFields({ referencedField }, referencedField);
    else
        SetReferencedFields(ReferencedFields, referencedField);
    // Set before SetOption, which would turn -1 into NO ACTION once an option is on; index 1 is
    // CASCADE.
    Action = kind == 12 || kind == 13 ? 1 : -1;
    SetOption(kind == 12 ? fkstatement::OptDelete
            : kind == 13 ? fkstatement::OptUpdate
                         : fkstatement::OptNone);
    // Without a connection clTabelleClick makes no name, so this call supplies it. The choices and
    // the script are then ready to be read back although the result is false.
    newName();
    BuildScript();
    if (!Connection)
        return false;
    const plat::Ui::Answer answer = plat::Ui::instance().confirm(
        plat::txt("TTCFireign_Confirm", "Creare il vincolo nel database?\n\n%1").arg(Preview),
        plat::Ui::Answer::No);
    if (answer != plat::Ui::Answer::Yes)
        return false;
    return Crea();
}
