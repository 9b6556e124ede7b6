#pragma once
// The state of one table window of a query diagram (TTableFieldsDlg), without the window: the
// table it stands for, its ticked fields in order, its alias, its marks (main table, support
// table, active, being built), its origin and its geometry. The query model creates one per
// table source and keeps them in its window list; the window of the diagram is a view of this
// state (it binds itself through the schema canvas, SchemaCanvas::AddWindow, and follows
// OnChanged).

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TImporter;
class TQueryManagerQV;

namespace plat {
class DataSet;
}

// What a window's field list shows beside each name (TCheckListBoxFields::ShowTypeField).
enum clbShowType : int { stField = 0, stNote = 1, stConstrains = 2, stNone = 3 };

struct FieldCheck {
    QString Name;
    bool Checked = false;
    bool operator==(const FieldCheck&) const = default;
};

class TTableFieldsDlgCore {
public:
    TTableFieldsDlgCore() = default;
    // Tells the view (OnFree) that the state is gone.
    ~TTableFieldsDlgCore();
    TTableFieldsDlgCore(const TTableFieldsDlgCore&) = delete;
    TTableFieldsDlgCore& operator=(const TTableFieldsDlgCore&) = delete;

    // Heights of the window's parts, in pixels: the field list's rows, the top panel and the
    // alias box; FitHeight adds them up.
    static constexpr int kItemHeight = 13;
    static constexpr int kPanelHeight = 29;
    static constexpr int kAliasHeight = 17;
    static constexpr int kDefaultWidth = 185;
    // The height of a support table's window.
    static constexpr int kSupportHeight = 50;

    // ---- State (the names the designer's window keeps) ----
    plat::DataSet* DataSet = nullptr; // the table source's dataset; not owned
    TQueryManagerQV* Manager = nullptr; // not owned
    TImporter* Importer = nullptr; // the table's endpoint; not owned
    QString TableName; // the table; the model's key of the window
    QString RequestedName; // the name the model was given when it added the table
    QString LocalName; // the table source's name in local SQL
    QString AliasName; // the alias (SetAlias)
    QString AliasCaption; // the caption of the alias box
    QString Caption;
    QString ExternalOrigin; // the external origin's name; empty for the model's own origin
    bool Principale = false; // main table: its table follows FROM
    bool IsSupport = false; // takes part in joins and local SQL, its fields are never selected
    bool Busy = false; // being built by the model
    bool ActiveWin = false;
    bool Highlighted = false; // search and alias boxes drawn red (FocusWindows)
    bool Visible = false;
    clbShowType ShowTypeField = stNone;
    int Left = 0;
    int Top = 0;
    int Width = kDefaultWidth;
    int Height = 0;
    // The field list (CheckListBox1): one row per field of DataSet, in its order.
    std::vector<FieldCheck> CheckListBox1;

    // ---- Hooks of the view ----
    // The window was hidden by the user (the model then removes its table). Cleared before
    // the model frees or drops the state.
    std::function<void()> OnHide;
    // Something the view shows changed (caption, fields, marks, geometry).
    std::function<void()> OnChanged;
    // The state is being freed.
    std::function<void()> OnFree;

    // ---- Operations ----
    // Caption and TableName become table, Manager the model; the field list gets the
    // dataset's fields, all ticked; LocalName becomes localName.
    void LinkTo(const QString& table, const QString& localName, plat::DataSet* dataSet,
        TQueryManagerQV* manager);
    // The field list rebuilt from the dataset's fields (all ticked); DataSet becomes it.
    void UpdateFields(plat::DataSet* dataSet);
    // Alias of position n (from 1) with letter: the letter up to 24, the letter followed by
    // n - 25 from 25 on; shown in the alias box.
    void SetAlias(int n, const QString& letter);
    // At least one field ticked.
    bool IsChecked() const;
    // Index of the field in the list; -1 when it has none.
    int IndexOfField(const QString& name) const;
    // Ticks or unticks the field; false when the list has no such field.
    bool SetChecked(const QString& field, bool checked);
    // The ticked fields, in list order.
    std::vector<QString> CheckedFields() const;
    // Height so that every row of the field list shows.
    void FitHeight();
    // Tells the view.
    void Changed() const;

    // ---- SQL (needs Manager) ----
    // The window's part of the select list: its ticked fields in list order joined by ","
    // (no blanks), empty when none is ticked. A field reads as the model names it
    // (TQueryManagerQV::CheckValidFieldName), with " AS " and its new name when it has an
    // alias rule; a field with a CAST rule reads as the cast expression, " AS " and its new
    // name or its own. A column text already in usedNames (without regard to case) is made
    // unique with "_" and number: a plain one as text + " AS " + text_number (inside the
    // closing quote of a quoted name), one with an alias or a CAST by its new name alone
    // (cast AS name_number). Columns without a CAST are prefixed with the window's alias
    // when the model's UseAliasQuery is set, else, when qualify, with the table's (or under
    // useLocalName the local-SQL) name as the model writes table names, and ".". items
    // receives every finished column (prefix and text) one by one.
    QString GetSelectFields(bool qualify, QStringList& usedNames, int number, bool useLocalName,
        QStringList& items) const;
    // The expressions of the ticked fields for GROUP BY, as GetSelectFields qualifies them,
    // without their " AS " names: a CAST field by its expression, every other by its name.
    QStringList GetGroupFields(bool useLocalName) const;
    // The new name of the field's alias rule; empty without one.
    QString GetFieldAlias(const QString& field) const;
    // The expression of the field's CAST rule; empty without one.
    QString GetFieldCast(const QString& field) const;
};
