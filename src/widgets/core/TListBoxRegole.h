#pragma once
// The rule list as the user sees it, without a window: the rules of the phase
// (RuleListModel, which holds every rule in its order with its check mark) through the
// filter in force, and what each shown rule paints (its words from TDrawRules, its icons,
// colour and field marks).
//
// A filter only hides rules: the full list keeps every rule, its order and its check mark,
// and saving and running read the full list whatever is shown. Ticking, moving and deleting
// a shown rule change that rule in the full list and nothing else: a move under a filter
// puts the moved rule just before (or after) the shown rule it was dropped on, the hidden
// ones keep their places. Every change made here marks the project modified.

#include "endpoints/core/ComponentEvents.h"
#include "platform/rtl/Colors.h"

#include <QSortFilterProxyModel>
#include <functional>

class RuleListModel;
class TImportManager;
class TListBoxField;

class TListBoxRegole : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit TListBoxRegole(QObject* parent = nullptr);
    ~TListBoxRegole() override;

    // The full rule list; its project is the one the list works on.
    void SetRules(RuleListModel* rules);
    RuleListModel* Rules() const { return m_rules; }
    TImportManager* ImportManager() const;

    // What one shown rule paints, as the list lays it out (positions from the item's left).
    struct Drawing {
        bool found = false; // the rule is in the project; otherwise only the check box
        int kind = 0;
        QString main;
        QString second;
        int icon = 0; // between the two texts; -1 for none
        int indent = 16; // 48 for the sub-rules of a lookup
        bool firstMark = false; // the "at the start" icon after the main text
        bool lastMark = false; // the "at the end" icon, over the first one
        int kindIcon = -1; // kinds 6 and 14: their icon after the main text
        bool paramIcon = false; // kind 57: its icon before the texts
        plat::TColor colour = plat::clWindowText;
        bool styleTextColour = false; // painted in the style's text colour
        QString font;
        bool originMark = false; // the red square: the rule reads the selected origin field
        bool destinationMark = false; // the yellow square
    };
    Drawing drawing(int row) const;

    // Show the table names before the field names.
    bool GetMostraORGDEST() const { return m_mostraOrgDest; }
    void SetMostraORGDEST(bool value);
    // Asked while drawing: the fields selected in the origin and destination lists (empty
    // when none is).
    std::function<void(QString& origin, QString& destination)> OnGetFieldAttivi;
    TOnAfterClientLogin OnStateChange;

    // ---- Filters ----

    // The search box: rules whose origin or destination text holds the text (ignoring case).
    void SetSearchText(const QString& text);
    QString SearchText() const { return m_search; }
    // Only the query-parameter rules (kind 57).
    void FiltroParamsQuery();
    bool AsParamQuery() const;
    // Shows every rule again.
    void ClearFiltro();
    bool Filtered() const { return !m_search.isEmpty() || m_paramsOnly; }
    // Whether a rule of the phase is ticked.
    bool AsRules() const;

    // ---- The shown rules ----

    // The selected shown row (-1 when none or when the selected rule is hidden).
    int GetItemIndex() const;
    void SetItemIndex(int row);
    bool GetChecked(int row) const;
    void SetChecked(int row, bool checked);
    // The rule number of a shown row.
    int RuleNumber(int row) const;

    // One place up or down (Giu with nothing selected selects the first rule).
    void Su();
    void Giu();
    // The drag of the shown rule at from onto the shown rule at to; false when refused.
    bool DragMove(int from, int to);
    // The Delete key or the drop on the recycle bin: true when the rule was deleted (the
    // project asks first).
    bool DeleteItem(int row);
    // The drop of the selected rule on a field list at row: a lookup, replace or delete
    // characters rule is copied onto that origin field; a lookup onto that destination field.
    void DropOnFieldList(TListBoxField& list, int row);
    // The next rule after the selection that reads (origin) or writes the field.
    void FindField(const QString& field, bool origin);
    // The colour dialog for the selected rule; true when a colour was applied.
    bool FormattaRegola();
    // "Duplica regola..": a copy of the selected rule.
    void Duplica();
    // "Salva modifiche dopo importazione/aggiornamento" is offered for a folder or remote
    // destination; it adds the kind-55 rule once.
    bool ApplyUpdatesOffered() const;
    void AddApplyUpdates();

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    void changed();
    int sourceRow(int row) const;

    RuleListModel* m_rules = nullptr;
    QString m_search;
    bool m_paramsOnly = false;
    bool m_mostraOrgDest = true;
};
