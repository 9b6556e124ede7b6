#pragma once
// The type text the field lists draw beside a field's name: "[String (30)] ", "[Integer] ",
// "[BCD] (10,2)". The main window's field lists and the query diagram's table windows read
// the same table; they differ in two places, kept as each list has always drawn them: a
// float ("[Float] (15,8)" in the field lists, "[Float] 15,8)" in the table windows, with
// no opening parenthesis) and a type the table does not name ("[Blob]" in the field lists,
// the type's own name "[ftBlob]" in the table windows).

#include <QString>

namespace plat {

class Field;

enum class TypeTextForm { FieldList, TableWindow };

QString fieldTypeText(const Field& field, TypeTextForm form);

} // namespace plat
