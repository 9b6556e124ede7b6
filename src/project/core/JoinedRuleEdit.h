#pragma once
// Editing a field copy (kind 1) in the separator dialog ("TSeparator_DLG"): the rule's joined
// origin read back into the fields in their order and the text between them, the dialog asked
// through plat::Ui, and the answer written back into the rule.

#include "project/core/LoadRuleParams.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class TImportManager;

namespace joinedrule {

// The pieces of a joined origin as the dialog shows them. The text between the fields is the
// piece that stands, the same each time, between every two fields and names no field; when
// no piece does, every piece is an entry of its own, so a piece that names no field keeps its
// place and the origin text is written back as it was.
struct Joined {
    QStringList items;
    QString separator; // empty: none
    bool single = false; // the origin is one field, not a joined text
};
Joined read(const QString& origine, const std::function<bool(const QString&)>& namesField);
// The origin text of items joined by separator (each piece followed by U+0005).
QString write(const QStringList& items, const QString& separator);

// Whether a piece names a field of the project: an origin field, or "dest.(" + a destination
// field + ")".
bool namesField(const TImportManager& pm, const QString& piece);

// The option entries of the separator dialog ("format", "trim", "onlyIfEmpty", "swap",
// "ignoreOnUpdate", "append", "prepend") from a kind-1 parameter set, and the parameter set its
// answer gives back (an empty format stored as the blank the format's empty mark is).
void putOptions(QVariantMap& in, const ruleparams::CopyFieldsParams& p);
ruleparams::CopyFieldsParams optionsOf(const QVariantMap& out);

// Opens the separator dialog on the rule and rewrites it when the dialog is confirmed. True
// when the rule was rewritten.
bool edit(TImportManager& pm, int numero);

} // namespace joinedrule
