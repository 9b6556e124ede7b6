#pragma once
// Parameter codecs of the lookup kinds: the lookup (17), the accept-by-lookup (68, the
// lookup's tokens after its own first one) and the further field of a lookup (18). The
// text sub-rules of a lookup (27 to 29, 31) are in TextRuleParams.h.

#include <QString>
#include <QStringList>

namespace ruleparams {

// Kind 17.
struct LookupParams {
    int source = 0; // 0 origin, 1 destination, 2 auxiliary tables
    QString table;
    QStringList compareFields; // the lookup table's fields matched with the origin fields
    QString resultField;
    int link = 0;
    // Tokens 6 to 11 (and 12); older rules end after token 5.
    bool hasOptions = true;
    bool searchWithDestination = false;
    QStringList destinationFields; // empty: stored "0"
    int compareLength = 0;
    bool discardWhenNotFound = false;
    bool trim = false;
    QString condition; // empty: stored " "
    QStringList terminators;

    static LookupParams decode(const QString& text);
    QString encode() const;
    bool operator==(const LookupParams&) const = default;
    // A field list token: several names each followed by U+0001, one name bare.
    static QStringList decodeFieldList(const QString& token);
    static QString encodeFieldList(const QStringList& fields);
};

// Kind 68: accept when the lookup finds a record (0) or when it does not (1).
struct LookupAcceptParams {
    int acceptWhen = 0;
    LookupParams lookup;

    static LookupAcceptParams decode(const QString& text);
    QString encode() const;
    bool operator==(const LookupAcceptParams&) const = default;
};

// Kind 18: the lookup field's side, the lookup table, the link number and the text of the
// lookup item the field was dropped on.
struct LookupFieldParams {
    QString side;
    QString table;
    int link = 0;
    QString parentItem;

    static LookupFieldParams decode(const QString& text);
    QString encode() const;
    bool operator==(const LookupFieldParams&) const = default;
};

} // namespace ruleparams
