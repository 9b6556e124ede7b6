#pragma once
// What a statement's text is, read from its code (blanks, comments and literals skipped).

#include <QString>

namespace plat {

// Whether the text is a query that returns rows: it begins with SELECT, or with WITH and
// its main statement (the one after the common table expressions) is a SELECT. Case does
// not count. A data-modifying expression inside a WITH is not seen here: whether such a
// query only reads is the server's to say.
bool isRowQueryText(const QString& sql);

} // namespace plat
