#pragma once
// The key fields of a remote table's updates ("Campi Chiave"), without their window: the
// fields of the remote table in field order, names in upper case, the key fields ticked; the
// key text the choice makes (the ticked names in list order joined by ";"); the search by the
// beginning of a name; and the keeping of the choice as the project's rule of kind 52. The
// window TWebkeys binds its check list to this model (DisplayRole: the name, CheckStateRole:
// the tick) and fills its key box from KeyText after every tick.

#include "platform/rtl/CheckedNameList.h"

#include <QString>
#include <QStringList>

class TImportManager;

class TWebkeysCore : public plat::CheckedNameList {
    Q_OBJECT

public:
    explicit TWebkeysCore(QObject* parent = nullptr);
    ~TWebkeysCore() override;

    // The fields (in this order, upper case) with the names of keyText (";"-separated, any
    // case, empty pieces skipped) ticked; when none is ticked the first field is. keyText is
    // read, never changed.
    void Load(const QStringList& fieldNames, const QString& keyText);

    // The ticked names in list order joined by ";" (no ";" at the end); empty when none.
    QString KeyText() const;
    // The first field whose name begins with text (both in upper case); -1 for an empty text
    // or no match.
    int Find(const QString& text) const;

    // "Conferma come regola": the origin text of the project's first rule of kind 52 (in
    // ascending running number) becomes keyText and the project is marked modified; without
    // one a new rule of kind 52 is added with keyText as origin text. keyText is stored as
    // the user left it.
    static void StoreAsRule(TImportManager& project, const QString& keyText);

private:
};
