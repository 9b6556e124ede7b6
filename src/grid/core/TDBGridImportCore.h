#pragma once
// The data grid without its window: what the grid of origin, destination, duplicate and
// discarded records (and every window that shows a table) does to its dataset and to its
// rule map, tested without a view. The window (TDBGridImport) draws and clicks; this class
// decides.
//
// The grid is the data source of its endpoint (DataSourceLink): the endpoint hands it the
// dataset it shows, and OnDataSetChanged tells the window.
//
// MapRegole, the rule map, holds the column filters (kinds 41 and 42, written by the
// automatic filter) and the colour alerts (kind 46) in ascending key order. New keys come
// from OnGetIDRegola; without a handler the grid takes the next key above its largest.
//
// Field classes (GetTipoCampo): 0 text, 1 integer, 2 date, 3 Boolean, 5 decimal, 6 binary,
// 7 other, 8 time.

#include "endpoints/core/DataSourceLink.h"
#include "platform/db/DataSetObserver.h"
#include "platform/db/FieldType.h"
#include "platform/db/RowId.h"
#include "platform/rtl/Colors.h"
#include "project/core/tRegola.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

class QObject;
class TImporter;
class TImportManager;

namespace plat {
class DataSet;
class Field;
class PagedTable;
} // namespace plat

// One item of a grid menu: its Tag, its text, and its state.
struct GridMenuItem {
    int tag = 0;
    QString text; // "-" is a separator line
    bool enabled = true;
    bool visible = true;
    QString tip; // why the command is off, when it is
};

class TDBGridImportCore : public DataSourceLink {
public:
    using TOnGetIDRegola = std::function<void(QObject* Sender, int& IdRegola)>;
    using TOnOrgFieldCalc = std::function<void(QObject* Sender, QString& FieldName, bool& bOrder)>;
    using TOnAfterClientLogin = std::function<void(QObject* Sender)>;

    TDBGridImportCore() = default;
    ~TDBGridImportCore() override;
    TDBGridImportCore(const TDBGridImportCore&) = delete;
    TDBGridImportCore& operator=(const TDBGridImportCore&) = delete;

    // ---- Data source ----
    void setDataSet(plat::DataSet* dataSet) override;
    plat::DataSet* dataSet() const override { return m_dataSet; }
    // The dataset exists and is open.
    bool isOpen() const;
    // Raised after the dataset changed (the window rebinds its view).
    std::function<void(plat::DataSet*)> OnDataSetChanged;

    // ---- A server table browsed a block at a time ----
    // The grid shows table (not owned) in place of a dataset: sorts run on the server, the
    // record count and the record numbers are the whole table's. Null: no such table.
    void setPagedTable(plat::PagedTable* table);
    plat::PagedTable* pagedTable() const { return m_paged; }
    // Raised after the paged table's order changed (the window shows it from its first row).
    std::function<void()> OnPagedReset;
    // Raised by GoToRecord on a paged table with the 0-based row to show.
    std::function<void(int row)> OnPagedGoTo;
    // Whether the command menu's item tag works on a paged table.
    static bool pagedCommand(int tag);
    // Reads the paged table whole into a dataset the grid shows from then on (the host's
    // way, with progress and Cancel); false when the user cancelled or the host offers none:
    // the table stays paged. For the commands that need every row in memory.
    std::function<bool()> OnPagedReadWhole;
    // The dataset whose fields the filter dialogs offer: the grid's dataset, or the paged
    // table's fields (no rows).
    plat::DataSet* fieldsDataSet() const;
    // After the filter dialog wrote the filter of a paged table's fields: the server keeps
    // its rows where it keeps those the filter keeps in memory, else the table is read whole
    // (OnPagedReadWhole) and filtered in memory. False when that read was cancelled.
    bool ApplyPagedFilter();

    // ---- Properties and events of the grid ----
    TImporter* Importer = nullptr;
    QObject* Owner = nullptr; // the window, given as Sender to the events
    TOnGetIDRegola OnGetIDRegola;
    TOnOrgFieldCalc OnOrgFieldCalc;
    TOnAfterClientLogin OnAfterAlertColor;
    bool DisableAlerColor = false;
    bool DisableRecstruture = false;
    bool DisableCustomDClick = false;
    QString CustomItemMenu;
    // False: menu texts are the built-in Italian ones instead of the translator's.
    bool Translated = true;
    bool Descending = false;
    bool Optimized = false;
    int ColFiltro = -1;
    // The field of the grid's selected column (the window keeps it current).
    QString SelectedFieldName;
    std::map<int, tRegola> MapRegole;

    // ---- Fields ----
    static int GetTipoCampo(plat::FieldType type);
    static int GetTipoCampo(const plat::Field& field);
    // One of the 26 sortable types.
    static bool sortableType(plat::FieldType type);
    plat::Field* SelectedField() const;

    // ---- Sorting ----
    QString GetIndexF() const { return m_indexF; }
    void SetIndexF(const QString&) { }
    bool Ordable(const QString& fieldName) const;
    // Whether fieldName is one of the dataset's current sort fields.
    bool IsIndexCol(const QString& fieldName) const;
    // A click on the title of fieldName's column (alt: added to the sort). Errors of the
    // dataset are swallowed.
    void TitleClick(const QString& fieldName, bool alt);
    void ResetIndex();
    // IndexF and the filter text emptied, MapRegole emptied (the filtered flag stays).
    void Reset();

    // ---- Column widths ----
    // The width Optimize gives a column of fieldClass that is width pixels wide. hold is the
    // width a value of the column needs to show whole: the limit of a number, date or time
    // column never cuts it (a date column is not narrowed below its dates).
    static int OptimizedWidth(int fieldClass, int width, int hold = 0);

    // ---- Rule map ----
    // The key of a new entry: proposed, replaced by OnGetIDRegola (sender given) when it is
    // assigned.
    int NewRuleKey(QObject* sender, int proposed) const;
    // Inserts the entry under key unless the key is taken; false then.
    bool InsertRule(int key, const tRegola& rule);
    // Replaces the filter entries of the map ("A" lines kind 41, others kind 42); the
    // colour alerts stay.
    void SetRules(const QStringList& lines);
    // Adds a colour-alert entry per line (field, colours, condition).
    void SetRulesAlert(const QStringList& lines);
    // The dataset's filter text and the filter entries, as the project's kind-41 rule keeps
    // them.
    QString GetRegolaString() const;
    // Keeps the grid's filter as the project's first kind-41 rule, made when there is none.
    // Either way the project is marked modified.
    void SaveFilterAsProjectRule(TImportManager& project, plat::TColor colour) const;
    // The alert colours of field's cell in row: false when no entry holds (or the cell is
    // selected); otherwise the holding entries' colours, the one with the largest key last.
    bool AlertColours(const plat::Field& field, plat::RowId row, bool selected, plat::TColor& font,
        bool& hasFont, plat::TColor& back, bool& hasBack) const;
    // The same for a cell whose value is given (a row of a paged table, as the paint has it).
    bool AlertColoursOf(const plat::Field& field, const QVariant& value, bool selected,
        plat::TColor& font, bool& hasFont, plat::TColor& back, bool& hasBack) const;

    // ---- Commands ----
    // The record count, as a bare number.
    void InfoRecordCount() const;
    // Asks for a record number and moves there; anything but an integer does nothing.
    void GoToRecord() const;
    // Cancels the filter: MapRegole emptied (alerts too), the filtered flag off.
    void CancelFilter();
    // Asks "Duplicate record?"; on OK appends a record holding the current record's non-null
    // values by position, left being inserted. False when nothing was appended.
    bool DuplicateRecord();
    // The value-filter field: the selected field's name in capitals, through OnOrgFieldCalc.
    QString ValueFilterFieldName() const;

    // ---- Menus ----
    // The command menu's 19 items (Tags 0..18) with their states.
    std::vector<GridMenuItem> CommandMenuItems() const;
    // The column menu's 6 items (Tags 0..5).
    std::vector<GridMenuItem> ColumnMenuItems() const;
    // A menu text by identifier: the translator's, or the built-in Italian text.
    QString menuText(const char* id, const char* translated, const char* builtIn) const;

private:
    // Off, with its reason, on a paged table that cannot be read whole.
    static void offForWholeRows(GridMenuItem& item);
    void pagedTitleClick(const QString& fieldName, bool alt);
    QStringList indexFields() const;
    int fallbackKey() const;

    plat::DataSet* m_dataSet = nullptr;
    plat::PagedTable* m_paged = nullptr;
    // Hears that the dataset goes also while no view shows it (a grid let go of it for a
    // run): the endpoint may replace it meanwhile, and the grid must not take it back.
    class Watch : public plat::DataSetObserver {
    public:
        explicit Watch(TDBGridImportCore& core)
            : m_core(core)
        {
        }
        void dataSetDestroyed(plat::DataSet& dataSet) override;

    private:
        TDBGridImportCore& m_core;
    };
    Watch m_watch { *this };
    QString m_indexF;
};
