#pragma once
// The substitution of project variables into a text, as a table that every place that
// substitutes them is held to: whole names only, every occurrence, in name order.

#include <QString>
#include <map>

namespace testsupport {

// The variables of the table (name, stored value).
inline std::map<QString, QString> substitutionVariables()
{
    return {
        { QStringLiteral("A"), QStringLiteral("1") },
        { QStringLiteral("AB"), QStringLiteral("2") },
        { QStringLiteral("ANNO"), QStringLiteral("2024;numero") },
        { QStringLiteral("ID"), QStringLiteral("7") },
        { QStringLiteral("%M%"), QStringLiteral("05") },
        { QStringLiteral("SELF"), QStringLiteral("SELF") },
        { QStringLiteral("X"), QStringLiteral("A") },
    };
}

struct SubstitutionCase {
    const char* text;
    const char* expected;
};

inline const SubstitutionCase kSubstitutionCases[] = {
    { "A AB A", "1 2 1" }, // every occurrence; "A" is not found inside "AB"
    { "BA ABA A_B A1 1A", "BA ABA A_B A1 1A" }, // inside longer names
    { "x.A,A;(A)='A'", "x.1,1;(1)='1'" }, // between punctuation and in a literal
    { "VENDITE_ANNO ANNO", "VENDITE_ANNO 2024" }, // the part before ";"
    { "ID_CLIENTE = ID", "ID_CLIENTE = 7" },
    { "%M%%M%_%M%", "0505_05" }, // a name between marks of its own is found anywhere
    { "SELF", "SELF" }, // a name equal to its value
    { "X A", "A 1" }, // "X" comes after "A" and sees what "A" left
    { "\u00c0A A\u00e8", "\u00c0A A\u00e8" }, // letters beyond ASCII join a name too
    { "", "" },
};

} // namespace testsupport
