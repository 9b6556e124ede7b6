#pragma once
// The parameters of a stored routine as the server's catalogue lists them, for the drivers
// whose Qt driver does not describe a procedure's parameters (PostgreSQL, MariaDB, Firebird
// and InterBase): the parameter form asks the input ones and reads the output ones after a
// run. Names are bound as values.

#include <QString>
#include <vector>

namespace plat {
class Connection;
}

namespace catalogue {

struct RoutineParameter {
    QString name;
    QString type; // as the catalogue states it ("integer", "varchar", "INTEGER")
    bool input = true; // false: an output parameter (INOUT counts as input)
    bool output = false;
};
// The first routine of that name (qualified or not, as the procedure list gives it), its
// parameters in declaration order, inputs before Firebird's outputs; empty for a routine
// without parameters, one not found, or a driver whose catalogue is not read.
std::vector<RoutineParameter> routineParameters(plat::Connection& connection, const QString& name);

} // namespace catalogue
