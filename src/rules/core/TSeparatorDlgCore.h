#pragma once
// The separator dialog ("Seleziona separatore") without its window: the order of the fields
// to join, the check of a format against them, and the type words its list shows beside each
// field.

#include <QString>
#include <QStringList>

class TImportManager;

namespace plat {
class Field;
}

namespace separatordlg {

// The number of fields a format text takes: every "%" specifier, where "%%" is a percent sign
// of the text and takes none.
int formatFields(const QString& format);

// Why confirming is refused ("Parametri e campi diversi"); empty when it is not.
QString checkConfirm(const QString& format, int fieldCount);

// The list moves of the up and down buttons; the row that is selected afterwards.
int moveUp(QStringList& items, int row);
int moveDown(QStringList& items, int row);

// The type words of a field ("[String (40)] ", "[Integer] ", ...).
QString typeText(const plat::Field& field);
// The field an entry of the list names: an origin field, or for "dest.(NAME)" the
// destination field NAME; null when none (or no table is open).
const plat::Field* entryField(const TImportManager& pm, const QString& entry);
bool isDestinationEntry(const QString& entry);

} // namespace separatordlg
