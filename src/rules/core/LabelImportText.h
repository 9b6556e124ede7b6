#pragma once
// The sentence a rule dialog shows at its top (TLabelImport): its pattern with the origin
// field(s) in place of "#O#", the destination field in place of "#D#" and up to four texts
// of the dialog in place of "#L#", "#L1#", "#L2#", "#L3#", each placeholder filled at its
// first occurrence only.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace labelimport {

// What the sentence reads of a field list.
struct ListState {
    QStringList items;
    std::vector<bool> selected; // empty for a single-selection list
    int current = -1;
    bool hasProject = false; // without a project no table prefix is known
    QString table; // the endpoint's current table, or the lookup's table
};

using ItemTexts = std::function<void(QString&, QString&, QString&, QString&)>;

// origin and destination may be null (their placeholders stay). A placeholder also stays
// when its list has nothing to put there.
QString caption(const QString& pattern, const ListState* origin, const ListState* destination,
    bool hideTable, const ItemTexts& texts);

} // namespace labelimport
