/*
 * Calls a stored procedure or function by its name on PostgreSQL, MySQL or MariaDB, Firebird and
 * InterBase, and brings its outputs back into the parameter list. Prepare reads the server's
 * catalogue into m_params and m_function; the caller then sets the input values, and ExecProc
 * builds the server's own form of call, runs it and stores the outputs by position. The read and
 * exec methods of a server therefore work as a pair: the order in which the reader fills m_params
 * is the order of the arguments and of the reply's columns.
 */
#include "query/core/StoredProcCall.h"

#include "platform/db/Connection.h"
#include "platform/db/DriverInfo.h"
#include "platform/db/FieldType.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

using plat::FieldType;

namespace {

// The schema and the name of "schema.name" as the catalogue holds them: a quoted part as
// written, an unquoted one in the server's folding case; schema empty when there is none.
void splitName(const plat::Connection& c, const QString& full, QString& schema, QString& name)
{
    const plat::SqlSyntax syntax = plat::sqlSyntaxOf(c.DriverName());
    const auto part = [&](const QString& p) {
        return plat::isQuotedIdentifier(syntax, p) ? plat::unquoteIdentifier(syntax, p)
                                                   : plat::foldIdentifierCase(syntax, p);
    };
    const QStringList parts = plat::splitQualifiedName(syntax, full);
    // Only the last two parts count: "a.b.c" gives schema b and name c.
    name = part(parts.isEmpty() ? full : parts.last());
    schema = parts.size() > 1 ? part(parts.at(parts.size() - 2)) : QString();
}

// The procedure's name in a statement.
QString callName(const plat::Connection& c, const QString& full)
{
    return plat::catalogTableName(plat::sqlSyntaxOf(c.DriverName()), full);
}

} // namespace

StoredProcCall::StoredProcCall(plat::Connection& connection, QString procedure)
    : m_connection(connection)
    , m_name(std::move(procedure))
{
}

bool StoredProcCall::HasOutput() const
{
    for (const Param& p : m_params)
        if (p.isOutput())
            return true;
    return false;
}

// Maps a catalogue type name to a field type by the first test that matches, so the order of the
// tests matters: "bigint" must come before the general "int" test, and "timestamp" before "time",
// which is its prefix. A name that no test knows gives ftUnknown.
FieldType StoredProcCall::fieldTypeOfName(const QString& typeName)
{
    const QString t = typeName.trimmed().toLower();
    if (t == QLatin1String("bigint") || t == QLatin1String("int8"))
        return FieldType::ftLargeint;
    // "interval" contains "int" but is no number, so it is kept out here and ends as ftUnknown.
    if (t.contains(QLatin1String("int")) && !t.contains(QLatin1String("interval")))
        return t.startsWith(QLatin1String("small")) || t.startsWith(QLatin1String("tiny"))
            ? FieldType::ftSmallint
            : FieldType::ftInteger;
    if (t.startsWith(QLatin1String("numeric")) || t.startsWith(QLatin1String("decimal")))
        return FieldType::ftFMTBcd;
    if (t == QLatin1String("real") || t.startsWith(QLatin1String("double"))
        || t.startsWith(QLatin1String("float")))
        return FieldType::ftFloat;
    if (t.startsWith(QLatin1String("bool")))
        return FieldType::ftBoolean;
    if (t == QLatin1String("date"))
        return FieldType::ftDate;
    if (t.startsWith(QLatin1String("timestamp")) || t == QLatin1String("datetime"))
        return FieldType::ftDateTime;
    if (t.startsWith(QLatin1String("time")))
        return FieldType::ftTime;
    if (t.contains(QLatin1String("char")) || t == QLatin1String("text")
        || t.endsWith(QLatin1String("text")))
        return FieldType::ftWideString;
    return FieldType::ftUnknown;
}

void StoredProcCall::Prepare()
{
    if (!m_connection.Connected())
        m_connection.Open();
    // The list is rebuilt from nothing, so values set before Prepare are lost; set the inputs
    // between Prepare and ExecProc.
    m_params.clear();
    m_function = false;
    switch (m_connection.driver().kind) {
    case plat::DriverKind::PostgreSQL:
        readPostgres();
        break;
    case plat::DriverKind::MySQL:
        readMySql();
        break;
    case plat::DriverKind::Firebird:
    case plat::DriverKind::InterBase:
        readFirebird();
        break;
    default:
        m_connection.fail(QStringLiteral("Stored procedures cannot be called on %1 here: %2")
                              .arg(m_connection.driver().caption, m_name));
    }
    // Set only after the reader has returned: if the first Prepare throws, the next ExecProc reads
    // the catalogue again.
    m_prepared = true;
}

void StoredProcCall::ExecProc()
{
    if (!m_prepared)
        Prepare();
    // Clears what an earlier call left, so that a call without a reply row does not show old
    // results. An InputOutput value stays, because it is also the input; after a call it holds the
    // returned value, which the next call sends unless the caller sets it again.
    for (Param& p : m_params)
        if (p.direction == Direction::Output || p.direction == Direction::Result)
            p.value = QVariant();
    switch (m_connection.driver().kind) {
    case plat::DriverKind::PostgreSQL:
        execPostgres();
        break;
    case plat::DriverKind::MySQL:
        execMySql();
        break;
    // Prepare turns down every other driver, so what arrives here is Firebird or InterBase.
    default:
        execFirebird();
        break;
    }
}

// ---- PostgreSQL ----

void StoredProcCall::readPostgres()
{
    QString schema;
    QString name;
    splitName(m_connection, m_name, schema, name);
    // Without a schema in the name only the session's current schema is searched, not the whole
    // search path. The condition then has no placeholder, and args below must leave the schema out
    // to match.
    const QString schemaTest = schema.isEmpty()
        ? QStringLiteral("r.routine_schema = current_schema()")
        : QStringLiteral("r.routine_schema = ?");
    QList<QVariantList> routine;
    {
        const QString& candidate = name;
        QVariantList args;
        if (!schema.isEmpty())
            args << schema;
        args << candidate;
        // An overloaded name has one row per overload. The order by specific_name makes the choice
        // repeatable, and the first one is the overload whose parameters are read.
        routine = m_connection.queryRows(
            QStringLiteral("SELECT r.routine_type, r.specific_schema, r.specific_name, "
                           "r.data_type FROM information_schema.routines r WHERE ")
                + schemaTest + QStringLiteral(" AND r.routine_name = ? ORDER BY r.specific_name"),
            args);
    }
    // The lines below take the first row without a check, so they rely on fail not returning.
    if (routine.isEmpty())
        m_connection.fail(QStringLiteral("Stored procedure not found: %1").arg(m_name));
    const QVariantList& r = routine.first();
    m_function = r.value(0).toString().compare(QLatin1String("FUNCTION"), Qt::CaseInsensitive) == 0;
    // The specific name, unlike the routine name, belongs to a single overload, so the parameters
    // of different overloads do not mix.
    const auto rows = m_connection.queryRows(
        QStringLiteral("SELECT parameter_name, parameter_mode, data_type FROM "
                       "information_schema.parameters WHERE specific_schema = ? AND "
                       "specific_name = ? ORDER BY ordinal_position"),
        { r.value(1), r.value(2) });
    bool outputs = false;
    int n = 0;
    for (const QVariantList& row : rows) {
        Param p;
        // Counts every parameter, outputs too, so an unnamed one is called after its place in the
        // list: the second becomes "$2".
        ++n;
        p.name = row.value(0).toString();
        if (p.name.isEmpty())
            p.name = QStringLiteral("$%1").arg(n);
        const QString mode = row.value(1).toString().toUpper();
        // Any mode other than OUT and INOUT is taken as an input.
        p.direction = mode == QLatin1String("OUT") ? Direction::Output
            : mode == QLatin1String("INOUT")       ? Direction::InputOutput
                                                   : Direction::Input;
        outputs = outputs || p.isOutput();
        p.typeName = row.value(2).toString();
        p.dataType = fieldTypeOfName(p.typeName);
        m_params.push_back(p);
    }
    const QString returns = r.value(3).toString().toLower();
    // A function with output parameters returns its values through them, so a Result is added only
    // when there are none and the function is not void. f(a integer) returning integer gives a and
    // Result; f(a integer, OUT b integer) gives just a and b. Result goes last, which execPostgres
    // uses to tell the two apart.
    if (m_function && !outputs && returns != QLatin1String("void")) {
        Param p;
        p.name = QStringLiteral("Result");
        p.direction = Direction::Result;
        p.typeName = r.value(3).toString();
        p.dataType = fieldTypeOfName(p.typeName);
        m_params.push_back(p);
    }
}

namespace {

// "CAST(? AS type)" where the type is one a cast may name, else "?".
QString pgArgument(const StoredProcCall::Param& p)
{
    // For arrays and user-defined types the catalogue gives these words in place of a type name,
    // and a cast to them would be a syntax error; the bare placeholder leaves the type to the
    // server.
    const QString t = p.typeName.toUpper();
    if (t.isEmpty() || t == QLatin1String("ARRAY") || t == QLatin1String("USER-DEFINED"))
        return QStringLiteral("?");
    return QStringLiteral("CAST(? AS %1)").arg(p.typeName);
}

} // namespace

namespace {

// A value as PostgreSQL reads it back from text.
QString pgText(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float:
        // 17 significant digits are enough for a double to come back from text unchanged; fewer
        // could alter its last bits.
        return QString::number(v.toDouble(), 'g', 17);
    default:
        return v.toString();
    }
}

} // namespace

void StoredProcCall::execPostgres()
{
    const QString proc = callName(m_connection, m_name);
    QStringList args;
    QVariantList values;
    if (!m_function) {
        // CALL cannot be prepared: each input goes first into a setting of the session
        // (bound), which the call reads back, so that no value is written into its text.
        int n = 0;
        for (const Param& p : m_params) {
            // An output still needs an argument in CALL, so NULL holds its place and the later
            // arguments keep their positions.
            if (!p.isInput()) {
                args << QStringLiteral("NULL");
                continue;
            }
            // A setting holds text and could not hand back a null, so a null input is written as
            // the keyword.
            if (p.value.isNull()) {
                args << QStringLiteral("NULL");
                continue;
            }
            // n counts only the inputs that have a value. For the integer inputs 1, null and 5 the
            // call becomes p(CAST(current_setting('calpurna.arg_1') AS integer), NULL,
            // CAST(current_setting('calpurna.arg_2') AS integer)).
            const QString setting = QStringLiteral("calpurna.arg_%1").arg(++n);
            // The last argument, false, keeps the setting for the session. One local to the
            // transaction would be gone before CALL when each statement commits by itself.
            m_connection.queryRows(QStringLiteral("SELECT set_config('%1', ?, false)").arg(setting),
                { pgText(p.value) });
            const QString read = QStringLiteral("current_setting('%1')").arg(setting);
            const QString t = p.typeName.toUpper();
            args << (t.isEmpty() || t == QLatin1String("ARRAY")
                        || t == QLatin1String("USER-DEFINED")
                    ? read
                    : QStringLiteral("CAST(%1 AS %2)").arg(read, p.typeName));
        }
        const QString sql
            = QStringLiteral("CALL ") + proc + u'(' + args.join(QStringLiteral(", ")) + u')';
        // CALL answers with one row that has a column for each OUT and INOUT parameter, in their
        // order; column therefore moves on only at outputs.
        const auto rows = m_connection.queryRows(sql);
        if (rows.isEmpty())
            return;
        int column = 0;
        for (Param& p : m_params)
            if (p.isOutput())
                p.value = rows.first().value(column++);
        return;
    }
    // A function is called with its inputs alone. Output parameters are left out of the argument
    // list, unlike in CALL above.
    for (const Param& p : m_params) {
        if (!p.isInput())
            continue;
        args << pgArgument(p);
        values << p.value;
    }
    // A function with output parameters returns a record, which a plain SELECT would give as one
    // column; SELECT * FROM spreads it into a column per output. HasOutput must be tested first,
    // since back() needs a list that is not empty.
    const bool table = HasOutput() && m_params.back().direction != Direction::Result;
    const QString sql = (table ? QStringLiteral("SELECT * FROM ") : QStringLiteral("SELECT "))
        + proc + u'(' + args.join(QStringLiteral(", ")) + u')';
    const auto rows = m_connection.queryRows(sql, values);
    if (rows.isEmpty())
        return;
    // Only the first row is used, even when the function returns a set.
    int column = 0;
    for (Param& p : m_params)
        if (p.isOutput())
            p.value = rows.first().value(column++);
}

// ---- MariaDB and MySQL ----

void StoredProcCall::readMySql()
{
    QString schema;
    QString name;
    splitName(m_connection, m_name, schema, name);
    // This text goes into both queries below, and args holds the schema only when it is a
    // placeholder, so the two must change together.
    const QString schemaTest
        = schema.isEmpty() ? QStringLiteral("DATABASE()") : QStringLiteral("?");
    QVariantList args;
    if (!schema.isEmpty())
        args << schema;
    args << name;
    const auto routine = m_connection.queryRows(
        QStringLiteral("SELECT ROUTINE_TYPE FROM information_schema.ROUTINES WHERE "
                       "ROUTINE_SCHEMA = ")
            + schemaTest + QStringLiteral(" AND ROUTINE_NAME = ?"),
        args);
    if (routine.isEmpty())
        m_connection.fail(QStringLiteral("Stored procedure not found: %1").arg(m_name));
    m_function = routine.first().value(0).toString().compare(
                     QLatin1String("FUNCTION"), Qt::CaseInsensitive)
        == 0;
    // A procedure and a function may share a name in one schema; the test on ROUTINE_TYPE keeps
    // out the parameters of the other. The placeholders are filled in the order schema (if given),
    // name, type.
    const auto rows = m_connection.queryRows(
        QStringLiteral("SELECT PARAMETER_NAME, PARAMETER_MODE, DATA_TYPE, ORDINAL_POSITION FROM "
                       "information_schema.PARAMETERS WHERE SPECIFIC_SCHEMA = ")
            + schemaTest
            + QStringLiteral(" AND SPECIFIC_NAME = ? AND ROUTINE_TYPE = ? ORDER BY "
                             "ORDINAL_POSITION"),
        args + QVariantList { routine.first().value(0) });
    std::vector<Param> result;
    for (const QVariantList& row : rows) {
        Param p;
        p.typeName = row.value(2).toString();
        p.dataType = fieldTypeOfName(p.typeName);
        // Position 0 is a function's return value, which has no name or mode of its own. It sorts
        // first but is held back and appended after the loop, so that Result ends the list as it
        // does for PostgreSQL.
        if (row.value(3).toInt() == 0) {
            p.name = QStringLiteral("Result");
            p.direction = Direction::Result;
            result.push_back(p);
            continue;
        }
        p.name = row.value(0).toString();
        const QString mode = row.value(1).toString().toUpper();
        p.direction = mode == QLatin1String("OUT") ? Direction::Output
            : mode == QLatin1String("INOUT")       ? Direction::InputOutput
                                                   : Direction::Input;
        m_params.push_back(p);
    }
    m_params.insert(m_params.end(), result.begin(), result.end());
}

void StoredProcCall::execMySql()
{
    const QString proc = callName(m_connection, m_name);
    QStringList args;
    QVariantList values;
    QStringList variables;
    int n = 0;
    for (const Param& p : m_params) {
        ++n;
        if (p.direction == Direction::Result)
            continue;
        if (p.direction == Direction::Input) {
            args << QStringLiteral("?");
            values << p.value;
            continue;
        }
        // MySQL hands outputs back through variables, so each output gets one of the session,
        // numbered by its place in the list: p(IN a, OUT b, INOUT c) is called as p(?,
        // @calpurna_out_2, @calpurna_out_3). These variables outlive the call, so each is set anew
        // first, to the input or to NULL.
        const QString variable = QStringLiteral("@calpurna_out_%1").arg(n);
        if (p.direction == Direction::InputOutput)
            m_connection.ExecSQL(QStringLiteral("SET ") + variable + QStringLiteral(" = ?"),
                QVariantList { p.value });
        else
            m_connection.ExecSQL(QStringLiteral("SET ") + variable + QStringLiteral(" = NULL"));
        args << variable;
        variables << variable;
    }
    const QString call = proc + u'(' + args.join(QStringLiteral(", ")) + u')';
    // A function's value comes straight from the SELECT, in its single column, so the variables
    // are not read.
    if (m_function) {
        const auto rows = m_connection.queryRows(QStringLiteral("SELECT ") + call, values);
        for (Param& p : m_params)
            if (p.direction == Direction::Result && !rows.isEmpty())
                p.value = rows.first().value(0);
        return;
    }
    m_connection.ExecSQL(QStringLiteral("CALL ") + call, values);
    if (variables.isEmpty())
        return;
    // The values are still in the session's variables after CALL, so this must run on the same
    // connection. The variables were collected in parameter order, which lets the loop below match
    // them by column.
    const auto rows
        = m_connection.queryRows(QStringLiteral("SELECT ") + variables.join(QStringLiteral(", ")));
    if (rows.isEmpty())
        return;
    int column = 0;
    for (Param& p : m_params)
        if (p.direction == Direction::Output || p.direction == Direction::InputOutput)
            p.value = rows.first().value(column++);
}

// ---- Firebird and InterBase ----

namespace {

// Turns the type code of a Firebird field into a field type. Decimals are stored as whole numbers
// with a negative scale, so the integer codes must look at the scale first: code 8 with scale 0 is
// ftInteger, with scale -2 ftFMTBcd.
FieldType firebirdType(int type, int scale)
{
    switch (type) {
    case 7:
        return scale < 0 ? FieldType::ftFMTBcd : FieldType::ftSmallint;
    case 8:
        return scale < 0 ? FieldType::ftFMTBcd : FieldType::ftInteger;
    case 16:
    case 26:
        return scale < 0 ? FieldType::ftFMTBcd : FieldType::ftLargeint;
    case 10:
    case 27:
        return FieldType::ftFloat;
    case 12:
        return FieldType::ftDate;
    case 13:
        return FieldType::ftTime;
    case 35:
        return FieldType::ftDateTime;
    case 14:
    case 37:
        return FieldType::ftWideString;
    case 23:
        return FieldType::ftBoolean;
    case 261:
        return FieldType::ftWideMemo;
    default:
        return FieldType::ftUnknown;
    }
}

} // namespace

void StoredProcCall::readFirebird()
{
    QString schema;
    QString name;
    splitName(m_connection, m_name, schema, name);
    // The system tables pad names with blanks, hence TRIM on both sides of the reading. The type
    // is kept with the field a parameter is based on, which the join fetches. Ordering by
    // parameter type, then number, puts the inputs before the outputs, each group in its declared
    // order.
    const QString sql = QStringLiteral(
        "SELECT TRIM(p.RDB$PARAMETER_NAME), p.RDB$PARAMETER_TYPE, f.RDB$FIELD_TYPE, "
        "f.RDB$FIELD_SCALE FROM RDB$PROCEDURE_PARAMETERS p JOIN RDB$FIELDS f ON "
        "f.RDB$FIELD_NAME = p.RDB$FIELD_SOURCE WHERE TRIM(p.RDB$PROCEDURE_NAME) = ? ORDER BY "
        "p.RDB$PARAMETER_TYPE, p.RDB$PARAMETER_NUMBER");
    const QString exists
        = QStringLiteral("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE TRIM(RDB$PROCEDURE_NAME) = ?");
    QString found;
    // Existence is asked for separately, because a procedure without parameters gives no rows in
    // the query above and would look like a missing one.
    if (m_connection.ExecSQLScalar(exists, { name }).toInt() > 0)
        found = name;
    if (found.isEmpty())
        m_connection.fail(QStringLiteral("Stored procedure not found: %1").arg(m_name));
    for (const QVariantList& row : m_connection.queryRows(sql, { found })) {
        Param p;
        p.name = row.value(0).toString();
        p.direction = row.value(1).toInt() == 0 ? Direction::Input : Direction::Output;
        p.dataType = firebirdType(row.value(2).toInt(), row.value(3).toInt());
        // The catalogue query returns only codes, so the name is derived from the mapped field
        // type.
        p.typeName = plat::fieldTypeName(p.dataType);
        m_params.push_back(p);
    }
}

void StoredProcCall::execFirebird()
{
    QStringList args;
    QVariantList values;
    for (const Param& p : m_params)
        if (p.isInput()) {
            args << QStringLiteral("?");
            values << p.value;
        }
    QString sql = QStringLiteral("EXECUTE PROCEDURE ") + callName(m_connection, m_name);
    // Without inputs the parentheses are left out altogether, not written empty.
    if (!args.isEmpty())
        sql += u'(' + args.join(QStringLiteral(", ")) + u')';
    if (!HasOutput()) {
        m_connection.ExecSQL(sql, values);
        return;
    }
    // The reply of EXECUTE PROCEDURE is one row, which the driver would hand out again on
    // every fetch: only the first is read.
    m_connection.sendPendingWrites();
    // This query goes to the database handle directly, past the connection's own query methods,
    // which is why the pending writes are sent just before it.
    QSqlQuery q(m_connection.database());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        m_connection.fail(q.lastError().text(), sql);
    // The binding is positional, so values must keep the order in which the placeholders were
    // written.
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        m_connection.fail(q.lastError().text(), sql);
    if (q.next()) {
        int column = 0;
        for (Param& p : m_params)
            if (p.isOutput())
                p.value = q.value(column++);
    }
    // The reply is not read to its end, so the statement is closed here explicitly, also when no
    // row came.
    q.finish();
}
