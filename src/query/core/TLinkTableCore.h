#pragma once
// The join list ("TLinkTable", "Link Table") without its window: one line per join of the
// model in map order, each with the map key it shows; a join's type and connector changed
// through the join dialog; a join deleted. The window shows Lines and calls these.

#include <QString>
#include <QStringList>

class TQueryManagerQV;

class TLinkTableCore {
public:
    explicit TLinkTableCore(TQueryManagerQV& model);

    // Line i and the map key of its join.
    QStringList Lines;
    QStringList Keys;
    // "Aggiorna risultato" shows after the first accepted edit.
    bool UpdateVisible = false;

    // Rebuilds Lines and Keys from the model: "LEFT JOIN T2 ON T.f = T2.f2 [AND]".
    void FitLinkList();
    // Edits the join of the line in the join dialog, which opens on the rule's own type and
    // connector; false when there is no such line or rule, or the user cancelled. The key,
    // tables, fields and colour stay.
    bool Modifica(int line);
    // Deletes the join of the line (no question asked); false without a line or rule.
    bool Elimina(int line);
    // "Aggiorna risultato": the model's OnForceUpdateQuery.
    void Aggiorna();

private:
    TQueryManagerQV& m_model;
};
