#pragma once
// The statements the trigger, view and routine editors propose: the trigger skeletons of the
// wizard, one form per server, and the routine editor's opening texts. Names are quoted by
// the driver's rules and left bare where the server reads them bare as the same name; the
// text the user then edits runs as typed.

#include "dbobjects/core/DdlStatements.h"

#include <QString>
#include <QStringList>

namespace routines {

// The skeleton a new trigger gets. The inspector's wizard code (1 Firebird and the servers
// given its form, 2 SQL Server, 3 Oracle, any other none) picks the form; within code 1 the
// connection's dialect gives MariaDB, SQLite and PostgreSQL a form of their own.
enum class TriggerForm { None, Firebird, MSSQL, Oracle, MySQL, SQLite, PostgreSQL };
TriggerForm triggerFormOf(int wizardCode, dbobjects::Dialect dialect);
// Only Firebird's form orders triggers by a position.
bool hasPosition(TriggerForm form);
// MariaDB and SQLite fire a trigger on one event only.
bool oneEventOnly(TriggerForm form);

struct TriggerSkeleton {
    QString name; // as typed; empty: the proposed one
    QString table; // as the catalogue holds it
    bool before = true;
    QStringList events; // "INSERT", "UPDATE", "DELETE" in that order
    int position = 0;
};
// The table's own name (no schema, no quotes) followed by "_BI".
QString proposedTriggerName(const plat::SqlSyntax& syntax, const QString& table);
// The skeleton's lines, joined by a line feed, the last without one; empty for
// TriggerForm::None or without events.
QString buildTrigger(TriggerForm form, const plat::SqlSyntax& syntax, const TriggerSkeleton& s);

// The caption of the trigger dialog's run button by operation (0 create, 1 alter or update,
// 2 delete) and kind (0 trigger, 2 view); "Esegui" for another kind.
QString triggerRunCaption(int operation, int kind);

// The routine editor's texts: a new procedure's start, and the drop of a routine by name
// when the catalogue does not tell its kind.
QString newProcedureText();
QString dropProcedureText(const plat::SqlSyntax& syntax, const QString& name);

} // namespace routines
