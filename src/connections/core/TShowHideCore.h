#pragma once
// The show and hide fields dialog without its window: which fields of one endpoint's open
// table are visible, for the open table only ("Conferma") or as the project's shown-fields
// rule (kind 53, "Conferma come regola"). The side is the destination's for a destination
// or lookup endpoint, else the origin's. The rule is the first of kind 53 by running number;
// changing it or making it marks the project modified.

#include <QString>
#include <QStringList>
#include <vector>

class TImporter;
class TImportManager;
struct tRegola;

class TShowHideCore {
public:
    struct Item {
        QString name;
        bool checked = true;
    };

    explicit TShowHideCore(TImporter& importer);

    bool DestinationSide() const;
    TImportManager* Project() const;
    // "Show Field Dest" or "Show Field Org" when the rule exists, else "Visualizza nascondi
    // campi".
    QString Caption() const;
    // One item per field of the table, in field order: ticked when the rule's text for the
    // side names it (case ignored), every one ticked without a rule or when the rule sets
    // nothing for the side.
    std::vector<Item> Items() const;
    // The first item from the top whose name begins with text (case ignored); -1 when none
    // or when text is empty.
    static int Search(const std::vector<Item>& items, const QString& text);

    // Sets each named field's Visible to its tick; returns the visible-field list.
    QString Apply(const std::vector<Item>& items) const;
    // Apply, then the field list refreshed.
    void Confirm(const std::vector<Item>& items) const;
    // Apply, then the rule's text for the side replaced (the other side kept) or a new rule
    // made with " " for the other side; the project is marked modified; the field list
    // refreshed.
    void ConfirmAsRule(const std::vector<Item>& items) const;

private:
    tRegola* rule() const;
    void refit() const;
    TImporter& m_importer;
};
