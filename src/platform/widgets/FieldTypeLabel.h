#pragma once
// The name a user reads for a field type ("Intero" for ftInteger, in the user's language);
// files, settings and scripts keep the type's own name (fieldTypeName).

#include "platform/db/FieldType.h"

#include <QString>

namespace plat {

QString fieldTypeLabel(FieldType type);

} // namespace plat
