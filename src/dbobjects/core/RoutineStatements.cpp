/*
 * Builds the opening text of triggers and procedures for each server. triggerFormOf chooses a
 * form, and buildTrigger hands the skeleton to the builder of that form. The trigger builders get
 * their names through namesOf, which fills in a missing trigger name and quotes by way of nameFor.
 * Nothing is run here: the functions keep no state and only return text.
 */
#include "dbobjects/core/RoutineStatements.h"

#include "platform/ui/LangText.h"

namespace routines {

namespace {

// Each part of a possibly qualified name quoted where the server would not read it bare as
// the same name; a typed part is first put in the server's folding case.
QString nameFor(const plat::SqlSyntax& syntax, const QString& name, bool typed)
{
    QStringList parts;
    // Each part is treated alone, so a schema and a table can differ in quoting, and a part
    // already quoted passes unchanged. On a server that folds to upper case, a typed orders
    // becomes ORDERS and can stay bare, while a catalogue name orders keeps its case and needs
    // quotes.
    for (const QString& raw : plat::splitQualifiedName(syntax, name.trimmed())) {
        const QString part = raw.trimmed();
        if (plat::isQuotedIdentifier(syntax, part))
            parts << part;
        else
            parts << plat::quoteIdentifierIfNeeded(
                syntax, typed ? plat::foldIdentifierCase(syntax, part) : part);
    }
    return parts.join(u'.');
}

// The first two names are ready for SQL; rawTrigger stays as typed so that a suffix can be added
// before quoting.
struct Names {
    QString trigger;
    QString table;
    QString rawTrigger;
};

Names namesOf(const plat::SqlSyntax& syntax, const TriggerSkeleton& s)
{
    QString raw = s.name.trimmed();
    if (raw.isEmpty())
        raw = proposedTriggerName(syntax, s.table);
    // The trigger name is typed text and gets folded; the table name comes from the catalogue,
    // where folding could make it name another table.
    return { nameFor(syntax, raw, true), nameFor(syntax, s.table, false), raw };
}

QString timing(const TriggerSkeleton& s)
{
    return s.before ? QStringLiteral("BEFORE ") : QStringLiteral("AFTER ");
}

QString buildFirebird(const plat::SqlSyntax& syntax, const TriggerSkeleton& s)
{
    const Names n = namesOf(syntax, s);
    // With before set, events INSERT and UPDATE and position 0, the second line reads "ACTIVE
    // BEFORE INSERT OR UPDATE POSITION 0".
    return QStringList { QStringLiteral("CREATE TRIGGER ") + n.trigger + QStringLiteral(" FOR ")
            + n.table,
        QStringLiteral("ACTIVE ") + timing(s) + s.events.join(QStringLiteral(" OR "))
            + QStringLiteral(" POSITION ") + QString::number(s.position),
        QStringLiteral("AS BEGIN"), QStringLiteral("/*enter trigger code*/ "),
        QStringLiteral("END;") }
        .join(u'\n');
}

QString buildMSSQL(const plat::SqlSyntax& syntax, const TriggerSkeleton& s)
{
    const Names n = namesOf(syntax, s);
    // SQL Server has no BEFORE trigger, and FOR means the same as AFTER there, so the flag changes
    // only the word. Events are separated by commas, not OR. SET NOCOUNT ON keeps the row counts
    // of the trigger's statements from reaching the client.
    return QStringList { QStringLiteral("CREATE TRIGGER ") + n.trigger + QStringLiteral(" ON ")
            + n.table,
        (s.before ? QStringLiteral("FOR ") : QStringLiteral("AFTER ")) + s.events.join(u','),
        QStringLiteral("AS"), QStringLiteral("BEGIN"), QStringLiteral("SET NOCOUNT ON;"),
        QStringLiteral("END") }
        .join(u'\n');
}

QString buildOracle(const plat::SqlSyntax& syntax, const TriggerSkeleton& s)
{
    const Names n = namesOf(syntax, s);
    // A PL/SQL block needs at least one statement, so NULL; stands in the body until the user
    // writes one.
    return QStringList { QStringLiteral("CREATE TRIGGER ") + n.trigger,
        timing(s) + s.events.join(QStringLiteral(" OR ")) + QStringLiteral(" ON ") + n.table,
        QStringLiteral("FOR EACH ROW"), QStringLiteral("BEGIN"), QStringLiteral("NULL;"),
        QStringLiteral("END;") }
        .join(u'\n');
}

// MariaDB and SQLite: one event; SQLite wants a statement in the body, MariaDB takes an
// empty one.
QString buildRowTrigger(const plat::SqlSyntax& syntax, const TriggerSkeleton& s, bool sqlite)
{
    const Names n = namesOf(syntax, s);
    // Only the first event is written; any others in the list are dropped.
    return QStringList { QStringLiteral("CREATE TRIGGER ") + n.trigger,
        timing(s) + s.events.value(0) + QStringLiteral(" ON ") + n.table,
        QStringLiteral("FOR EACH ROW"), QStringLiteral("BEGIN"),
        sqlite ? QStringLiteral("/*enter trigger code*/ SELECT 1;")
               : QStringLiteral("/*enter trigger code*/ "),
        QStringLiteral("END") }
        .join(u'\n');
}

// PostgreSQL runs a trigger function: the skeleton makes one named after the trigger and the
// trigger on it, sent together. A row trigger before DELETE must give OLD back, or the row
// stays.
QString buildPostgreSQL(const plat::SqlSyntax& syntax, const TriggerSkeleton& s)
{
    const Names n = namesOf(syntax, s);
    // The suffix goes on the raw name and the result is quoted as a whole, since text added after
    // a closing quote would not be part of the identifier.
    const QString function = nameFor(syntax, n.rawTrigger + QStringLiteral("_fn"), true);
    // The function comes first because CREATE TRIGGER refers to it and fails if it does not exist.
    // For DELETE, NEW is null, hence the separate return of OLD.
    return QStringList { QStringLiteral("CREATE OR REPLACE FUNCTION ") + function
            + QStringLiteral("() RETURNS trigger AS $$"),
        QStringLiteral("BEGIN"), QStringLiteral("/*enter trigger code*/ "),
        QStringLiteral("IF TG_OP = 'DELETE' THEN RETURN OLD; END IF;"),
        QStringLiteral("RETURN NEW;"), QStringLiteral("END;"),
        QStringLiteral("$$ LANGUAGE plpgsql;"),
        QStringLiteral("CREATE TRIGGER ") + n.trigger + u' ' + timing(s)
            + s.events.join(QStringLiteral(" OR ")) + QStringLiteral(" ON ") + n.table,
        QStringLiteral("FOR EACH ROW EXECUTE FUNCTION ") + function + QStringLiteral("()") }
        .join(u'\n');
}

} // namespace

TriggerForm triggerFormOf(int wizardCode, dbobjects::Dialect dialect)
{
    // The dialect matters only for code 1, where one without a form of its own falls back to
    // Firebird's; codes 2 and 3 decide alone.
    switch (wizardCode) {
    case 1:
        switch (dialect) {
        case dbobjects::Dialect::MySQL:
            return TriggerForm::MySQL;
        case dbobjects::Dialect::SQLite:
            return TriggerForm::SQLite;
        case dbobjects::Dialect::PostgreSQL:
            return TriggerForm::PostgreSQL;
        default:
            return TriggerForm::Firebird;
        }
    case 2:
        return TriggerForm::MSSQL;
    case 3:
        return TriggerForm::Oracle;
    default:
        return TriggerForm::None;
    }
}

bool hasPosition(TriggerForm form)
{
    // Must agree with the builders: buildFirebird alone writes the position.
    return form == TriggerForm::Firebird;
}

bool oneEventOnly(TriggerForm form)
{
    // These are the two forms that buildRowTrigger serves, which writes a single event.
    return form == TriggerForm::MySQL || form == TriggerForm::SQLite;
}

QString proposedTriggerName(const plat::SqlSyntax& syntax, const QString& table)
{
    const QStringList parts = plat::splitQualifiedName(syntax, table.trimmed());
    const QString last = parts.isEmpty() ? QString() : parts.last().trimmed();
    // The schema and quotes go, so sales.orders proposes orders_BI. The suffix is fixed and does
    // not follow the timing or the events chosen.
    return plat::unquoteIdentifier(syntax, last) + QStringLiteral("_BI");
}

QString buildTrigger(TriggerForm form, const plat::SqlSyntax& syntax, const TriggerSkeleton& s)
{
    // The builders rely on this check: without an event they would write a statement that names
    // none.
    if (s.events.isEmpty())
        return {};
    switch (form) {
    case TriggerForm::Firebird:
        return buildFirebird(syntax, s);
    case TriggerForm::MSSQL:
        return buildMSSQL(syntax, s);
    case TriggerForm::Oracle:
        return buildOracle(syntax, s);
    case TriggerForm::MySQL:
        return buildRowTrigger(syntax, s, false);
    case TriggerForm::SQLite:
        return buildRowTrigger(syntax, s, true);
    case TriggerForm::PostgreSQL:
        return buildPostgreSQL(syntax, s);
    case TriggerForm::None:
        break;
    }
    return {};
}

QString triggerRunCaption(int operation, int kind)
{
    // For a trigger, any operation other than 0 or 1 gets the delete caption. For a view only 2
    // does, so creating one also reads "Update View".
    if (kind == 0) {
        if (operation == 0)
            return plat::txt("TTriggerForm_CreaTrigger", "Crea Trigger");
        if (operation == 1)
            return plat::txt("TTriggerForm_AlterTrigger", "Alter Trigger");
        return plat::txt("TTriggerForm_DeleteTrigger", "Delete Trigger");
    }
    if (kind == 2)
        return operation == 2 ? plat::txt("TTriggerForm_DeleteView", "Delete View")
                              : plat::txt("TTriggerForm_UpdateView", "Update View");
    return plat::txt("TTriggerForm_Esegui", "Esegui");
}

QString newProcedureText()
{
    return QStringLiteral("CREATE PROCEDURE procName");
}

QString dropProcedureText(const plat::SqlSyntax& syntax, const QString& name)
{
    // The name is taken as the catalogue spells it, so its case is kept and quoted where needed.
    return QStringLiteral("DROP PROCEDURE ") + nameFor(syntax, name, false);
}

} // namespace routines
