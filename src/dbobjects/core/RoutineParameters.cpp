/*
 * Reads a routine's parameters from the server catalogue and brings each driver's rows to one
 * form. The name is first resolved through routinesNamed, and the schema and name found there are
 * bound into the query of the connection's driver. PostgreSQL and MySQL state a mode in words,
 * which byMode turns into the two flags; Firebird and InterBase give numeric codes that are
 * translated here.
 */
#include "dbobjects/core/RoutineParameters.h"

#include "dbobjects/core/CatalogueReader.h"
#include "platform/db/Connection.h"
#include "platform/db/DriverInfo.h"

#include <QVariantList>

namespace catalogue {

namespace {

// Anything but OUT counts as input, an empty mode included, and INOUT sets both flags.
RoutineParameter byMode(const QString& name, const QString& type, const QString& mode)
{
    const QString m = mode.trimmed().toUpper();
    return { name.trimmed(), type.trimmed(), m != QLatin1String("OUT"),
        m == QLatin1String("OUT") || m == QLatin1String("INOUT") };
}

// Firebird's field type codes (RDB$FIELDS.RDB$FIELD_TYPE) as their SQL names.
QString firebirdType(int code)
{
    // A code outside this list gives an empty type name; the parameter itself is still listed.
    switch (code) {
    case 7:
        return QStringLiteral("SMALLINT");
    case 8:
        return QStringLiteral("INTEGER");
    case 16:
        return QStringLiteral("BIGINT");
    case 10:
        return QStringLiteral("FLOAT");
    case 27:
        return QStringLiteral("DOUBLE PRECISION");
    case 12:
        return QStringLiteral("DATE");
    case 13:
        return QStringLiteral("TIME");
    case 35:
        return QStringLiteral("TIMESTAMP");
    case 14:
        return QStringLiteral("CHAR");
    case 37:
        return QStringLiteral("VARCHAR");
    case 23:
        return QStringLiteral("BOOLEAN");
    case 261:
        return QStringLiteral("BLOB");
    default:
        return QString();
    }
}

} // namespace

std::vector<RoutineParameter> routineParameters(plat::Connection& c, const QString& name)
{
    const std::vector<Routine> found = routinesNamed(c, name);
    if (found.empty())
        return {};
    // Where several routines share the name, only the first is described.
    const Routine& r = found.front();
    std::vector<RoutineParameter> out;
    switch (c.driver().kind) {
    case plat::DriverKind::PostgreSQL: {
        // The first routine of the name (the one routinesNamed gives first, by oid).
        const QString sql = QStringLiteral(
            "SELECT p.parameter_name, p.data_type, p.parameter_mode "
            "FROM information_schema.parameters p "
            "WHERE p.specific_schema = COALESCE(NULLIF(?, ''), current_schema()) "
            "AND p.specific_name = (SELECT x.proname || '_' || x.oid FROM pg_proc x "
            "JOIN pg_namespace n ON n.oid = x.pronamespace WHERE x.proname = ? "
            "AND n.nspname = COALESCE(NULLIF(?, ''), current_schema()) "
            "AND x.prokind IN ('f', 'p') ORDER BY x.oid LIMIT 1) "
            "ORDER BY p.ordinal_position");
        // PostgreSQL's specific_name is the routine name, an underscore and its oid, so calc with
        // oid 16412 is "calc_16412"; the inner SELECT builds it to keep the parameters of
        // overloads apart. The schema is bound twice because both the outer and the inner query
        // filter on it, and an empty one means the current schema. The values must follow the
        // order of the question marks.
        for (const QVariantList& row : c.queryRows(sql, { r.schema, r.name, r.schema }))
            out.push_back(
                byMode(row.value(0).toString(), row.value(1).toString(), row.value(2).toString()));
        break;
    }
    case plat::DriverKind::MySQL:
        // Position 0 is the row of a function's return value, which is not a parameter, so the
        // query starts above it.
        for (const QVariantList& row :
            c.queryRows(QStringLiteral("SELECT PARAMETER_NAME, DTD_IDENTIFIER, PARAMETER_MODE "
                                       "FROM information_schema.PARAMETERS "
                                       "WHERE SPECIFIC_SCHEMA = COALESCE(NULLIF(?, ''), "
                                       "DATABASE()) AND SPECIFIC_NAME = ? "
                                       "AND ORDINAL_POSITION > 0 ORDER BY ORDINAL_POSITION"),
                { r.schema, r.name }))
            out.push_back(
                byMode(row.value(0).toString(), row.value(1).toString(), row.value(2).toString()));
        break;
    case plat::DriverKind::Firebird:
    case plat::DriverKind::InterBase:
        // The query below reads the procedure parameter table only, so a function leaves with an
        // empty list.
        if (r.function)
            break;
        for (const QVariantList& row :
            c.queryRows(QStringLiteral("SELECT p.RDB$PARAMETER_NAME, f.RDB$FIELD_TYPE, "
                                       "p.RDB$PARAMETER_TYPE FROM RDB$PROCEDURE_PARAMETERS p "
                                       "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = p.RDB$FIELD_SOURCE "
                                       "WHERE p.RDB$PROCEDURE_NAME = ? "
                                       "ORDER BY p.RDB$PARAMETER_TYPE, p.RDB$PARAMETER_NUMBER"),
                { r.name })) {
            // RDB$PARAMETER_TYPE is 0 for an input and 1 for an output. Sorting by it first puts
            // the inputs ahead, and each parameter gets exactly one of the two flags.
            const bool in = row.value(2).toInt() == 0;
            out.push_back(
                { row.value(0).toString().trimmed(), firebirdType(row.value(1).toInt()), in, !in });
        }
        break;
    default:
        break;
    }
    return out;
}

} // namespace catalogue
