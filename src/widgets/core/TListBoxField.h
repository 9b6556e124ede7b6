#pragma once
// The list of the fields of one side's current table (origin, destination, or a lookup
// list of the rule dialogs), without a window: the items shown (filtered by a search text,
// by "only fields no rule uses" and by "only key fields"), the current item and the
// multi-selection of an origin list, what each item shows beside its name (its number, the
// mark of the rule that uses it, the key mark, its type and current value), and the rules
// the user makes by dropping fields of one list on the other.
//
// The window (FieldListView) binds a QListView to this model and paints each item from
// item(); a drop calls DropOn / DropOnLookup with the row under the drop point. Every rule
// is made through TImportManager, which marks the project modified.

#include "endpoints/core/ComponentEvents.h"
#include "endpoints/core/ImporterTypes.h"
#include "project/core/FieldList.h"
#include "widgets/core/TListBoxFieldBase.h"

#include <QStringList>
#include <functional>
#include <vector>

class DataSourceLink;
class TImportManager;
class TQueryManagerQV;
class TListBoxLookup;
namespace plat {
class DataSet;
class Field;
} // namespace plat

class TListBoxField : public TListBoxFieldBase, public FieldList {
    Q_OBJECT

public:
    explicit TListBoxField(QObject* parent = nullptr);
    ~TListBoxField() override;

    // The mark of the rule that uses a field, by the kind of that rule and the list's side.
    enum Mark { NoMark, MarkLink, MarkFisso, MarkAccetta, MarkLookup, MarkFormula };

    // What one item shows, in its painting order.
    struct Item {
        int number = 0; // 1-based position among the shown items
        QString name;
        Mark mark = NoMark;
        bool key = false;
        bool info = false; // the type label and the value follow the name
        QString typeLabel; // with " not null" for a required field
        QString value; // "NULL", or the text with every blank shown as "."
    };

    // ---- Published properties ----

    TListBoxField* ListaCollgata = nullptr; // the list of the other side
    DataSourceLink* DataSource = nullptr; // the dataset whose fields are listed
    // The visual query model of the origin list (its field values are shown through it).
    TQueryManagerQV* QueryManagerQV = nullptr;
    TOnAfterClientLogin OnStateChange; // the items or the selection changed
    // Whether Ctrl is held at the moment a rule's texts are built (the window binds the
    // keyboard); unset reads as not held.
    std::function<bool()> CtrlDown;

    // Origin lists select several fields; destination and lookup lists one.
    bool MultiSelect() const { return m_tipo == tlOrigine; }
    bool GetOnlyKey() const { return m_onlyKey; }
    void SetOnlyKey(bool value);

    // Key fields of this side, sorted; drawn with the key mark.
    QStringList KeyList;
    // The parameters of the rule being made by a drop (also given to the linked rules).
    QString ParametriRegola;

    // ---- Filling and filtering ----

    // Refills the items from the dataset (visibleOnly: hidden fields left out); with link,
    // every field whose name equals one of the linked list's (ignoring case) gets a
    // field-to-field rule unless that pair is already linked.
    void FitField(bool visibleOnly, bool link) override;
    // Refills keeping the current position; hidden fields left out.
    void ReFitField();
    void ClearAll();
    // Lists exactly these names (an endpoint's refill with the visible fields it read).
    void SetFieldNames(const QStringList& names);
    // Makes the first item equal to name (ignoring case) the current one.
    void ActiveField(const QString& name);
    // The layout line of an item: name, TAB, type word, blank, TAB, the size of sized types.
    QString GetTracciato(int index) const;
    bool GetFiltroNonCollegati() const override { return m_onlyUnlinked; }
    void FiltroNonCollegati(bool on) override;
    // The search box's text: while not empty, the names holding it (ignoring case), the
    // only-unlinked filter set aside.
    void SetSearchText(const QString& text);
    // Re-applies the search text and the filters.
    void MyChangeFilter();

    // ---- FieldList ----

    QStringList items() const override { return m_items; }
    int itemIndex() const override { return m_itemIndex; }
    int selCount() const override;
    bool selected(int index) const override;
    void Invalidate() override;

    // The current item (the view's current index) and the selection of an origin list.
    void SetItemIndex(int index);
    void SetSelected(int index, bool on);
    void ClearSelection();

    // ---- What the items show ----

    Item item(int row) const;
    plat::DataSet* dataSet() const;
    // The type label of a field: "[String (30)] ", "[Integer] ", ... as the lists show it.
    static QString TypeLabel(const plat::Field& field);
    // The value the lists show: "NULL", or the text with every blank as ".".
    static QString ValueText(const plat::Field& field);

    // ---- Rules made by dropping fields ----

    // The end of a drag that started on this list, dropped on target at row (-1: not on an
    // item). target is the linked list (a field-to-field rule of the destination field) or
    // this list itself when it is a destination list (a rule copying the dragged
    // destination field into the one under the drop point); anything else makes nothing.
    void DropOn(TListBoxField& target, int row);
    // The end of a drag of this list's destination field dropped on a lookup field list.
    void DropOnLookup(TListBoxLookup& target, int row);
    // The fixed-value window ("TSetValFisso_DLG") on the current field, which adds a
    // fixed-value rule for it.
    void ValFisso();

    // Makes or extends the kind-1 rule of the gesture's destination field.
    void AddRegola(bool fromDestination, const QString& existingOrigin);
    // Makes or extends the rule copying this list's current destination field into target.
    void AddRegolaDD(const QString& target, const QString& existingOrigin);
    // The kind-18 rule writing a further field of a lookup into a destination field; side
    // and table are those of the lookup list.
    void AddRegolaLookupFieldChild(const QString& destination, const QString& lookupField,
        const QString& extra, int link, int side, const QString& table);
    // Rewrites origin and parameters of the kind-1 rule of the destination field named by
    // newDestination (up to its first U+0005).
    void UpdateRegola(
        const QString& oldOrigin, const QString& newOrigin, const QString& newDestination);
    // The origin text of the field's kind-1 rule (empty when none); its parameters go to
    // ParametriRegola.
    QString GetPresenzaCampoDestinazione(const QString& field);
    // The field entries of an origin text in their order (separator texts left out).
    QStringList FitListaCampi(const QString& origin) const;

    // ---- Model ----

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The current item or the selection changed through the model (a refill, a drop).
    void selectionSet();

private:
    void fill(bool visibleOnly);
    void linkSameNames();
    void setShown(const QStringList& names);
    void raiseStateChange();
    bool ctrl() const { return CtrlDown && CtrlDown(); }
    QString destinationText(const QString& field) const;
    bool runSeparator(QStringList& entries, QString& separator, const QString& presetParams,
        bool presetAll, bool trimOnly, bool formatOnly);

    bool m_onlyKey = false;
    bool m_onlyUnlinked = false;
    std::vector<bool> m_selected;
};
