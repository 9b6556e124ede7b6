#pragma once
// The separators and marks of the stored texts (rule parameters, rule lines, endpoint lines),
// named once. Readers of these formats skip empty tokens (a run of separators counts as one), so a
// writer never leaves a token empty where a later one follows: it writes the format's empty mark,
// which the reader turns back into the empty value.

#include <QChar>
#include <QString>

namespace plat::marks {

// After each parameter token of most kinds; between the parts of an endpoint's driver text.
inline constexpr QChar TokenEnd = QChar(u'\x04');
// The empty-value mark of a parameter token; also the separator of the discard-existing
// kind's tokens, of key-field lists and of several lookup fields, and between the fields of
// an endpoint line.
inline constexpr QChar EmptyMark = QChar(u'\x01');
// Between joined origin fields and after each copy-field option; the empty separator of the
// formats kind.
inline constexpr QChar JoinMark = QChar(u'\x05');
// A line break kept inside one field; between alternatives of one token; the separator of
// the initial-filter and colour-alert parameters.
inline constexpr QChar LineBreak = QChar(u'\x03');
// After each field of a rule line and between groups of a saved-query window line.
inline constexpr QChar FieldEnd = QChar(u'\x07');
// The prefix of an expression value; after each row of the record view's name mapping.
inline constexpr QChar ExprMark = QChar(u'\x08');
// The prefix of a field reference or a condition index ("~name", "~3"); the mark of "no
// field" and of "no layout".
inline constexpr QChar FieldPrefix = QChar(u'~');
// The empty-value marks of the endpoint settings block: an empty text, no table name, no
// query name.
inline constexpr QChar SettingsEmpty = QChar(u'\x07');
inline constexpr QChar SettingsNoTable = QChar(u'\t');
inline constexpr QChar SettingsNoQuery = QChar(u'\x08');
// The blank that stands for an unused or empty text in rule fields and tokens.
inline constexpr QChar Blank = QChar(u' ');

} // namespace plat::marks
