#pragma once
// The state of one table window of a query diagram (TTableFieldsDlg), without the window: the
// table it stands for, its ticked fields in order, its alias, its marks (main table, support
// table, active, being built), its origin and its geometry. The query model creates one per
// table source and keeps them in its window list; the window of the diagram is a view of this
// state (it binds itself through the schema canvas, SchemaCanvas::AddWindow, and follows
// OnChanged).
//
// Beside the field list it keeps what the list draws (the key fields, the notes and
// constraint texts of the fields, the rule tags), the commands of the field menu, the
// guards of ticking and hiding, the incremental search and the foreign-key script of its
// table, which the DDL generator reads through TableWindowSource.
//
// Rules name a field by the window's table name as the model keys it (TableName, never a
// quoted form) and the field's own name; a rule written with the table or the field quoted
// (a join's quoted field, a schema-qualified name in quotes) is still the field's rule: every
// lookup here compares names with their quotes taken off (QueryRuleKeys::sameField).

#include "dbobjects/core/TSQLConvert.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

class TImporter;
class TQueryManagerQV;

namespace plat {
class DataSet;
class Field;
} // namespace plat

// What a window's field list shows beside each name (TCheckListBoxFields::ShowTypeField).
enum clbShowType : int { stField = 0, stNote = 1, stConstrains = 2, stNone = 3 };

struct FieldCheck {
    QString Name;
    bool Checked = false;
    bool Selected = false; // in the multiple selection (MultiSelezione)
    bool operator==(const FieldCheck&) const = default;
};

// One tag drawn at the right of a field for a rule that touches it.
struct FieldRuleTag {
    QString Text; // "(Formula)", "(Where)", "(cast)", "(IN)", "(SUM)", "(HAVING SUM)", "(AS x)"
    bool Red = false; // an aggregate's tag
    bool Small = false; // an alias's tag: two points smaller, in the type text's colour
    bool operator==(const FieldRuleTag&) const = default;
};

// The items of the field menu as the menu opens (PopupMenu1Popup).
struct FieldMenuState {
    bool MultiSelezioneChecked = false;
    bool NotesVisible = false; // "Visualizza note campi", "Visualizza constraints campi"
    bool NotesChecked = false;
    bool ConstraintsChecked = false;
    bool TypesChecked = false;
    bool QueryItemsVisible = true; // the eleven items of a query only
    bool PrincipaleChecked = false;
    bool HavingEnabled = false;
    bool SupportChecked = false;
    bool SupportEnabled = true;
};

class TTableFieldsDlgCore : public dbobjects::TableWindowSource {
public:
    TTableFieldsDlgCore() = default;
    // Tells the view (OnFree) that the state is gone.
    ~TTableFieldsDlgCore() override;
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
    // OrigTop and OrigLeft before the first MoveTop / MoveLeft.
    static constexpr int kUnset = -30000;

    // The field menu's commands by their tags.
    enum MenuTag : int {
        tagPrincipale = 0,
        tagCalcField = 1,
        tagWhere = 2,
        tagAggregate = 3,
        tagHaving = 4,
        tagIn = 5,
        tagRename = 6,
        tagCast = 7,
        tagShowTypes = 100,
        tagShowData = 101,
        tagShowNotes = 103,
        tagShowConstraints = 104,
    };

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
    bool Shown = false; // shown once: its key fields were read
    bool DesignTable = false; // a table of a design only: no key fields read from a database
    clbShowType ShowTypeField = stNone;
    bool SearchMode = false; // the search box has the focus: the current field drawn red
    bool MultiSelect = false; // the field list selects several fields (MultiSelezione)
    int ItemIndex = -1; // the current field; -1 for none
    int OrigTop = kUnset;
    int OrigLeft = kUnset;
    int Left = 0;
    int Top = 0;
    int Width = kDefaultWidth;
    int Height = 0;
    // The field list (CheckListBox1): one row per field of DataSet, in its order.
    std::vector<FieldCheck> CheckListBox1;
    // The table's primary-key fields, sorted (ReadKeyFields, or the schema designer).
    QStringList KeyFields;
    // Field name to note, and to constraint text, in storage form (line breaks as "<br>").
    std::map<QString, QString> Notes;
    std::map<QString, QString> Constraints;
    // Field name to its default value, as the schema designer's field editor stores it.
    std::map<QString, QString> Defaults;

    // ---- Hooks of the view ----
    // The window was hidden by the user (the model then removes its table). Cleared before
    // the model frees or drops the state.
    std::function<void()> OnHide;
    // Something the view shows changed (caption, fields, marks, geometry).
    std::function<void()> OnChanged;
    // The state is being freed.
    std::function<void()> OnFree;
    // A field of this window was dropped on a field of another (sender: the target window)
    // or on a field of the object tree (sender: this window): origin table, destination
    // table, dragged field, field under the drop.
    std::function<void(TTableFieldsDlgCore& sender, const QString& origine,
        const QString& destinazione, const QString& fieldOrigine, const QString& fieldDestinazione)>
        OnEndDragRegola;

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
    // name or its own. A column whose result name (its new name or its own, unquoted) is
    // already in usedNames (without regard to case) is made unique with "_" and number: a plain one
    // as text + " AS " + text_number (inside the closing quote of a quoted name), one with an alias
    // or a CAST by its new name alone (cast AS name_number). Columns without a CAST are prefixed
    // with the window's alias when the model's UseAliasQuery is set, else, when qualify, with the
    // table's (or under useLocalName the local-SQL) name as the model writes table names, and ".".
    // items receives every finished column (prefix and text) one by one.
    QString GetSelectFields(bool qualify, QStringList& usedNames, int number, bool useLocalName,
        QStringList& items) const;
    // The expressions of the ticked fields for GROUP BY, as GetSelectFields qualifies them,
    // without their " AS " names: a CAST field by its expression, every other by its name.
    QStringList GetGroupFields(bool useLocalName) const;
    // The new name of the field's alias rule; empty without one.
    QString GetFieldAlias(const QString& field) const;
    // The expression of the field's CAST rule; empty without one.
    QString GetFieldCast(const QString& field) const;

    // ---- The field list's texts ----
    // The name between single quotes when it holds "." or " " and no "'"; else the name.
    static QString FixName(const QString& name);
    // Every "\r\n" as "<br>".
    static QString FixSave(const QString& text);
    // Every "<br>" as " " (oneLine, for drawing) or as "\r\n".
    static QString ReadSave(const QString& text, bool oneLine);
    // The type text drawn beside a field: "[String (20)] ", with " not null" for a required
    // field.
    static QString TypeText(const plat::Field& field);
    // The type's own name ("ftBlob").
    static QString TypeToStr(const plat::Field& field);
    // The table as rules name it (TableName), and the window's alias.
    QString GetTableName() const { return TableName; }
    QString GetAliasName() const { return AliasName; }
    // The place of the name among the key fields (ignoring case); -1 when it is none.
    int InKey(const QString& name) const;
    // The tags of the rules on the field, in map order.
    std::vector<FieldRuleTag> TagsOf(const QString& field) const;
    // The current field's name; empty without one.
    QString CurrentField() const;
    int SelCount() const;
    void SetShowType(clbShowType type);

    // ---- What the window's controls do ----
    // Fills KeyFields from the endpoint's inspector, unless DesignTable (FormShow).
    void ReadKeyFields();
    // Ticks or unticks the row (CheckListBox1ClickCheck). A field an aggregate rule of this
    // table uses cannot be ticked: false and nothing changes. Otherwise the model is told
    // (UpdateSchema, EditSchema).
    bool ClickCheck(int row, bool checked);
    // Ticks (true) or unticks every field (the two tick buttons).
    void CheckAll(bool checked);
    // Moves the current field one place up or down; the dataset's field order follows.
    void MoveField(bool up);
    // The first field whose name begins with text (ignoring case) becomes current; none
    // when text is empty or nothing matches. Returns ItemIndex.
    int SearchField(const QString& text);
    // The user closes the window: a window whose table carries rules asks first. True when
    // the table and its rules left the query (the state is then freed: do not touch it).
    bool HideWindow();
    // Remembers the place at the first call, then places the window delta from it.
    void MoveTop(int delta);
    void MoveLeft(int delta);
    // The editors of the current field's rules (a double click).
    void DoubleClick();
    // The current field dropped on row of target (another window's list). Fires
    // OnEndDragRegola when row is a field of another window; then redraws the rules.
    void DropOn(TTableFieldsDlgCore& target, int row);
    // The current field dropped on a field node of the object tree: its table is added to
    // the query when no window shows it, and OnEndDragRegola fires with the node's field
    // (its text before " [").
    void DropOnTreeField(const QString& table, const QString& nodeText);

    // ---- The field menu ----
    FieldMenuState PopupMenuState() const;
    void MenuClick(int tag);
    void SetIsSupport(bool support);

    // ---- Field notes and constraints ----
    QString GetNoteField(const QString& field) const;
    void SetNoteField(const QString& field, const QString& note);
    void DeleteNoteField(const QString& field);
    void SetConstraintField(const QString& field, const QString& text);
    void DeleteConstraintField(const QString& field);

    // ---- TableWindowSource ----
    QStringList KeyFieldNames() const override { return KeyFields; }
    // One ALTER TABLE ... ADD FOREIGN KEY statement per foreign-key rule that starts at this
    // table, in map order, names quoted by the model's driver, each between "<SCRIPT>" and
    // "</SCRIPT>" (script) or followed by "GO".
    QStringList CreateConstrains(bool script) const override;

private:
    void aggregateCommand(bool having);
    void tell() const;
};
