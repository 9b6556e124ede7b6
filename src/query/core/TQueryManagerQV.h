#pragma once
// TQueryManagerQV: the model of the visual query builder, without windows. It owns the table
// windows' states (TTableFieldsDlgCore) with the table sources that feed them (TGeneric, one
// per window, in two parallel lists of the same order), the rule map of every join,
// condition, grouping, alias, cast, union and relation of the query, and the external origins
// (further endpoints whose tables take part in the query). Around them it keeps the main
// table (the first window, the FROM table, until SetPrincipale names another), the active
// window and the schema-changed and schema-edited flags.
//
// Every window and dialog of the query designer stands on it: the schema canvas and the table
// windows are views of its state (SchemaCanvas, TTableFieldsDlgCore::OnChanged), the rule-line
// list is rebuilt from its map (RuleLineList), and the rule dialogs are asked for through the
// user port by name (see "Dialogs" below); each dialog writes its rule into Rules and calls
// UpdateSchema. A run nobody watches registers none of them, so each such request answers
// "not accepted" and changes nothing.
//
// Two parts: what it holds (QueryModelState: properties, events, rule map, windows and sources,
// the last run's statement and rows, the dialect's names) and, here, the work on them; its
// QueryModelLink is all endpoints see. All on the main thread (but local SQL's reloads).

#include "query/core/QueryModelState.h"

class TGenericTask;
class ProjectEditor;
class TListViewSQLCore;
struct FieldCheck;

class TQueryManagerQV : public QueryModelState {
    Q_OBJECT
public:
    explicit TQueryManagerQV(QObject* owner = nullptr);
    ~TQueryManagerQV() override;

    void ShowResult(); // the rows of the statement the parameter form ran, in DataSource

    // ==== Execution ====
    // Runs sql: the schema check first (false with its message when it fails), then on
    // LocalSQL over every table source (under UseLocalSQL), on the remote-table server (a
    // "QVREST" origin) or on OrigineConnection; the rows of a query fill MemTable, which
    // DataSource then shows. A text with parameters goes to the parameter form
    // ("TFitsParamQV", inputs "manager" and "select"; outputs "ran", true when its "Esegui"
    // ran the statement, and "values", the parameters' values by name, which run it once
    // more after "Conferma"); the project's query-parameter rules give its first values. In a
    // run whose project may not ask (ProjectLink::MayAsk) there is no form: the rules' values
    // run it, and a parameter without one is a failure naming it. An empty
    // text runs nothing and is a success. A run that did not run is a failure (false, its message
    // shown): a table source without rows or without data under local SQL ("Error: " + the names +
    // " table in the schema is empty"), a failed remote fetch, a cancelled form, a database error.
    // Local SQL waits for the reloads still running first.
    // RunError keeps the reason of the last run that did not run (empty after a success).
    bool ExecuteSQL(const QString& sql) override;
    // The rows of the last query that ran (MemTable); null before the first run.
    plat::DataSet* GetQuery() const override;
    // Runs Query's text with its parameters as they are bound (the parameter form's
    // "Esegui"): a query fills MemTable, a command runs. Errors pass to the caller; a
    // statement the user cancelled (CancelStatement) ends with a plat::CancelledError, which
    // ExecuteSQL passes on without showing it.
    void RunStatement();
    // Lets go of the last run's result kept in a file (Spilled), the grid first.
    void dropSpilled();
    // Asks the database to end the statement running on OrigineConnection, or the local-SQL
    // statement running; any time.
    void CancelStatement();
    // Whether the text is a query that returns rows: it begins with SELECT, or with WITH
    // and its main statement (the one after the common table expressions) is a SELECT.
    // Blanks, comments and case do not count.
    static bool IsSelectText(const QString& sql);
    // Switches to local SQL and reloads every table source in full in the background, one
    // TGenericTask per source, each on a connection of its own; returns at once.
    void ConvertForLocalSQL();
    // Waits for the reloads still running and hands their rows to their sources; the error
    // of a failed one is shown (the others go on). Returns false when one failed.
    bool WaitReloads();
    // Whether reloads are still running.
    bool ReloadsRunning() const;
    void CreateLocalFD();
    void DeleteLocalFD();
    // Keeps a docked parameter form in step with the host's SQL text.
    void ChangeQueryText(bool prepare);
    // The distinct values of a field of a dataset, in the values window
    // ("TShowFieldValue_dlg", inputs "table" (a plat::MemTable*) and "field"). The field is
    // quoted as the local engine reads names. Errors pass to the caller.
    static void ShowValori(plat::DataSet& dataSet, const QString& field);

    // ==== QueryModelLink ====
    // Empties the model: windows, table sources, the rule-line list and the rule map;
    // ActiveWin -1, NextLeft 0 (NextTop, TableAlias and the external origins stay). Raises
    // OnStateChange. The window states are the model's: their views are told through OnFree
    // whether or not freeWindows asks for it.
    void ClearAll(bool freeWindows) override;

    // ==== Table windows and sources ====
    // Adds a window and its table source for a table of the model's own origin. The source is
    // opened by the first rule that applies: on OrigineConnection when it is connected (the
    // whole table under local SQL, the structure otherwise); delimited text ("CSV", "TXT");
    // "XML"; fixed-layout text ("TRC", layout Tracciato); the remote table (driver class
    // "QVREST", or Importer's kind "QVREST" without local SQL); a memory-table file (driver
    // class "MEM"); else a client-dataset file. Opening may change table to its SQL form;
    // the window is labelled with it. A table already added under that name adds nothing
    // (no event); an opening error passes to the caller and adds nothing. height 0 fits the
    // window to its fields; geometry "L;T;W;H" (a prefix of it) places it; loading skips
    // activating and mirroring into RootManager.
    void AddTable(const QString& driverClass, const QString& kind, QString table, int height,
        bool support, const QString& name, const QString& geometry, bool loading);
    // The same for a table of an external origin, asking its importer for everything. A
    // table whose name a window of another origin already holds is named name_2 (name_3, ...)
    // in the model and in local SQL, so that rules and the SQL text tell the two apart; the
    // origin still reads it under its own name.
    void AddTableEsternal(const QString& originName, TImporter* origin, const QString& driverClass,
        const QString& kind, QString table, int height, bool support, const QString& name,
        const QString& geometry, bool loading);
    // Mirrors a table of this (nested) model into RootManager as a support table.
    void AddTableInMAGAGER(const QString& driverClass, const QString& kind, QString table);
    // A window over a copy (structure and rows) of table, named name, for a drawing that holds
    // its tables in memory (the schema designer): no origin is asked, the window is a design
    // table (DesignTable: its keys are the caller's), placed at 10, 10 and fitted to its
    // fields, the main table when it is the first one and the active window. Names are not
    // checked against the other windows. Raises OnStateChange.
    TTableFieldsDlgCore& AddMemTable(const QString& name, plat::DataSet& table);
    // AddTable with MasterDriver and Importer's kind when no window shows the table.
    void CheckAddTable(const QString& table);
    // Removes the table's window, its source and its rules (the window's hide handler is
    // cleared first); the rule-line list is rebuilt from the map. NextLeft follows the
    // rightmost remaining window. Raises OnStateChange. The window's state is freed: its
    // view, which may be the caller (its hide handler), is told through OnFree and must let
    // go of it without touching it afterwards.
    void RemoveTable(const QString& table);
    // Erases every rule whose Table or Table2 is the name; schema changed; OnStateChange.
    void RemoveLinkTable(const QString& table);
    void ClearOriginiEsterne();
    // Makes the window the main table (clears every other one's mark).
    void SetPrincipale(TTableFieldsDlgCore* window);
    // Chooses the main table and moves it to the front of both lists: the first marked
    // window that a join names; else the window scoring best over the joins (10 for each
    // join whose Table it is, 1 for each whose Table2 it is), the earlier on a tie.
    void ReIndexPrincipale();
    void SetActiveWin(const QString& table);
    TTableFieldsDlgCore* GetActiveWin() const;
    // The dataset of the last window of that table; the first source's when none; null
    // without windows.
    plat::DataSet* GetActiveDataSet(const QString& table) const;
    // The active window's source takes a copy of table under a new name; rules re-pointed.
    void UpdateActiveDataSet(const QString& newTable, plat::MemTable& table,
        const QString& oldField, const QString& newField);
    void FocusWindows(const QString& table1, const QString& table2);
    // A join names the window's table.
    bool AsRelation(const TTableFieldsDlgCore& window) const;
    // At most one window, or some rule names the window's table.
    bool CheckValidSchema(const TTableFieldsDlgCore& window) const;
    void DeleteFormDock(bool freeForms, bool deferred);

    // ==== Saved texts ====
    // The rule lines of Rules in key order (filter 0 every kept kind, 1 all but the
    // relations, 2 only the relations), after emptying lines when clear is set.
    void SaveEditorRules(QStringList& lines, bool clear, int filter) const;
    // Adds the rules of every line (those present stay), then refreshes the model. A colour
    // that is no colour loads as black and is told through plat::Ui.
    void LoadEditorRules(const QStringList& lines);
    // The diagram text: the number of windows, a line per window (table source, ticked
    // fields, geometry, origin name), then the rule lines.
    void SaveEditor(QStringList& lines) const;
    // Rebuilds windows, sources and rules from a diagram text; false when a table was missing
    // from its origin (the windows before it stay, no rule is read). Opening errors pass on.
    bool LoadEditor(const QStringList& lines);
    // Whether the origin that would open the table (an external one by name, else Importer)
    // lists it.
    bool CheckPresenzaTable(const QString& table, const QString& origin) const;
    // Ticks exactly the fields named in the ";"-separated names, case ignored.
    static void CheckListField(std::vector<FieldCheck>& list, const QString& names);
    // The table-source list: "1"/"0" for local SQL, then the count and a line per source.
    void SaveSchema(QStringList& lines) const;
    // Replaces the table sources by those of a table-source list and opens them, without
    // windows. A count beyond the lines present loads what is there and says so through
    // plat::Ui; a table an external origin does not list stops the load with
    // "Tabella non trovata" and its name, thrown as plat::Error (the sources read before it
    // stay). Opening errors pass to the caller.
    void LoadSchema(const QStringList& lines) override;

    // The external origins into dataSet (made when it is not open: "Name" and "ORIGINE"),
    // one record per origin in name order, each endpoint's settings block in "ORIGINE"
    // through the project's streams (its secrets protected by the project, never in clear).
    void SaveOriginiEsterne(
        ProjectEditor& manager, plat::MemTable& dataSet, QStringList& work) const;
    // Replaces the external origins by one endpoint per record of dataSet, each restored from
    // its settings block; a name already read keeps its first endpoint. With tree, each origin
    // is also added to the object tree. An endpoint that cannot be restored is an error, told
    // and passed on; the origins read before it stay.
    void LoadOriginiEsterne(ProjectEditor& manager, plat::DataSet& dataSet, QStringList& work,
        TListViewSQLCore* tree = nullptr);
    // The same through the endpoint's interface: project is the endpoint's project, which
    // must be a project document (ProjectEditor) to read the settings blocks.
    int LoadOriginiEsterne(ProjectLink& project, plat::DataSet& origins) override;

    // ==== Schema state ====
    void UpdateSchema(bool refreshFields);
    void InvalidateSchema();
    void UndoSchemaChange();
    void EditSchema(bool edited);
    void CreateRules(bool hideFirst);
    void ShowAllInfoFields();
    void ShowAllNoteFields();
    void ShowAllConstraintsFields();
    void ShowAllIndexFields() { }
    void InfoField(plat::DataSet* dataSet, const QString& table, const QString& field);
    void ShowTable(TImporter* importer, const QString& table);
    void ShowSchema();

    // ==== Rule editing ====
    // Dialogs, asked for through plat::Ui::runDialog by name. Every request carries
    // "manager" (this model, a QObject*) and, where the operation has them, "table",
    // "field", "alias" (the window's alias), "qualified" (alias "." field, or the comma list
    // of a multi-selection) and "kind" (the rule kind the dialog makes); further inputs are
    // named at each operation. The dialog writes its rule into Rules and calls UpdateSchema.
    //   "TQueryFieldEditorDlg"  calculated field (AddFieldCalc, EditCalcField: "key",
    //                           "edit" true; AddCond: no table, field or kind)
    //   "TAddWhileDLG"          WHERE (AddWhile; EditWhere: "key", "editByKey" true;
    //                           EditRules: "index")
    //   "TQueryEdiitor_dlg"     nested IN or UNION editor ("mode" "IN"/"UNION", "caption",
    //                           "importer", "connection", "tracciato", "useLocalSQL",
    //                           "rootManager", "masterDriver", "kindCode")
    //   "TFunc_sql_dlg"         aggregate (AddAggregate: "qualified" is the expression;
    //                           EditRules: "key", the stored rule to start from)
    //   "TAddHavingDLG"         HAVING (AddHaving)
    //   "TCastFieldForm"        cast (AddCasting, "alias" the window's): answers "text",
    //                           the cast expression
    //   "TParamsAddDlg"         query parameters (AddParams)
    //   "TSostituzioniDLG"      mass substitution (Sostituzioni: "text"; answers "text",
    //                           the rewritten text, and "values", "placeholder=value" lines)
    //   "TLinkTable"            the join list (ShowLink)
    void AddFieldCalc(const QString& table, const QString& field, const QString& alias);
    void EditCalcField(const QString& key);
    void AddCond();
    void AddWhile(const QString& table, const QString& field, const QString& alias);
    void EditWhere(
        const QString& key, const QString& table, const QString& field, const QString& alias);
    void AddIn(
        const QString& table, const QString& field, const QString& alias, const QString& qualified);
    void AddUnion(const QString& table, const QString& field);
    // True when the dialog ended with OK (the window then unticks the field).
    bool AddAggregate(
        const QString& table, const QString& field, const QString& alias, const QString& qualified);
    void AddHaving(
        const QString& table, const QString& field, const QString& alias, const QString& qualified);
    // The field's alias rule, replacing an earlier one.
    void AddAs(
        const QString& table, const QString& field, const QString& newName, const QString& alias);
    // The cast dialog; its text replaces the field's cast on OK. Cancelling keeps the cast
    // the field had.
    void AddCasting(
        const QString& table, const QString& field, const QString& alias, const QString& qualified);
    void AddParams();
    // The mass substitution dialog over an SQL text: the text it rewrote on OK (then
    // OnUpdateVar gets its placeholder values), sqlText itself when cancelled.
    QString Sostituzioni(const QString& sqlText);
    void ShowLink();
    // Edits the rule of list line index by kind: joins open the join list, WHERE its dialog,
    // a calculated field its editor (EditCalcField), an aggregate its dialog on the stored
    // rule, a CAST its dialog (AddCasting); IN toggles its connector ("NOT" and back to
    // "AND"); other kinds nothing.
    void EditRules(int index);
    // Deletes the rule of the rule-line list's selected line (DeleteRule); false without a
    // selection.
    bool DeleteRulesAttiva();
    // Deletes the rule of list line index. In integrity mode the constraint is dropped in the
    // database first, and only after the user confirms; the answer of a run nobody watches
    // is No, and then nothing changes. False when nothing was deleted.
    bool DeleteRule(int index);
    // The rule list was dragged onto target: a recycle bin ("TCestino") deletes the
    // selected rule. True when a rule went (the bin then plays its animation).
    bool ListRuleSQLEndDrag(QObject* target);
    // A drag from the recycle bin is accepted.
    static bool ListRuleSQLDragOver(QObject* source);
    // Re-points the rules of a renamed table or field, re-keying its alias and cast rules.
    void UpdateRules(const QString& oldTable, const QString& newTable, const QString& oldField,
        const QString& newField);
    // Whether the query may run; on false reason is 0 (a window is not linked) or 1 (no
    // field selected). Always true while CheckValidateSchema is off.
    bool CheckValidSchema(int& reason) const;
    // In query mode removes every query rule (kinds 0 to 10 and 16); redraws the canvas.
    void ClearRules(QTRules mode);
    void RemoveAttiva();
    void SortSchema();

    // The message of a schema check's reason ("IDS_QM05", "IDS_QM06").
    static QString SchemaReasonText(int reason);

    // ==== SQL generation ====
    // The dialect of the text: local SQL is SQLite's; otherwise the kind of OrigineConnection's
    // driver; without a connection (or for a driver no kind answers to) the standard rules:
    // double quotes, no folding, no reserved words beyond the identifier rule's own.
    //
    // The text, line by line (CampiIncollonati set; cleared, lines 1 to 3 are one line
    // "SELECT DISTINCT ORDERS.CUSTID,CUSTOMERS.NAME"):
    //   SELECT DISTINCT                      ("SELECT " for an IN sub-query, NestedIn)
    //   ORDERS.CUSTID,                       the windows' select lists (GetSelectFields)
    //   CUSTOMERS.NAME
    //   ,SUM(ORDERS.TOTAL)                   rule-made items (GetRulesFields)
    //   ,SUM(ORDERS.TOTAL) AS TOT
    //   FROM ORDERS                          "FROM (" when two or more JOIN lines follow
    //   LEFT JOIN CUSTOMERS ON ORDERS.CUSTID = CUSTOMERS.ID       (GetTableLink)
    //   WHERE ORDERS.TOTAL > 0               GetWhere, then GetIn
    //   GROUP BY ORDERS.CUSTID,CUSTOMERS.NAME                     (GetGroupBy)
    //   HAVING SUM(ORDERS.TOTAL)> 100        (GetHaving), then UNION parts (GetUnion)
    // Names are written by CheckValidFieldName and QuoteTableName; rule texts (conditions,
    // calculated fields, sub-queries) are copied as they stand, a line break in them making
    // a further line. With UseAliasQuery the text is the alias view (FormatWithAlish); with
    // UseLocalSQL the tables are renamed to their local-SQL names at the end.
    enum class SqlGenResult {
        Generated,
        NoWindow, // the model has no table window
        UnlinkedWindow, // a window takes part in no join and a non-support window follows it
        NoTable, // every window is a support window
        // The joins make two groups of tables that do not meet, or a rule names the window
        // that no join reaches (left out of the text): the text would name a table that is
        // never in FROM.
        UnjoinedGroups,
        NoField, // no field ticked and no rule-made select item
    };
    // Clears lines and fills them with the query's SQL text; on anything but Generated the
    // lines stay empty. Side effects: the main table's window moves first, the windows'
    // aliases and TableAlias are rebuilt, the schema-changed flag is cleared, and a later
    // condition of a multi-condition join with no connector gets "AND".
    SqlGenResult GetSQL(QStringList& lines);
    // The message telling why a generation left the text empty.
    static QString SqlGenResultText(SqlGenResult result);
    // The line that tells the user of SqlLeftOut.
    QString SqlLeftOutText() const;
    // Whether the joins reach every joined table from the main table (the first window); a
    // table named by a join that does not reach it would stand in an ON with no FROM.
    bool JoinsMeet() const;
    // Gives the windows in relation (or the only window) their alias letters and rebuilds
    // TableAlias (keyed by the local-SQL name under UseLocalSQL), without writing text.
    void RealisQuery();
    // The alias view: the lines' text (CR LF after each line) with every table of TableAlias
    // written as its alias where it qualifies a name (ORDERS.ID -> A.ID) and with the alias
    // behind the name where FROM or JOIN introduces it (FROM ORDERS A). Whole names only.
    QString FormatWithAlish(const QStringList& lines) const;
    // Removes alias + "." where it qualifies a name, from every line (never inside DATA.).
    void EraseAlias(QStringList& lines, const QString& alias) const;
    // Appends the JOIN lines that follow "FROM " + main and returns how many. Joins are taken
    // from the model: the join rules with the same kind, origin table and destination table
    // make one line, their conditions in parentheses joined by each later rule's Op (a
    // later "NOT" reads AND NOT); a rule repeating another's two fields is left out. Every
    // table is introduced once, before any condition names it: the lines follow the tables
    // as they connect to the main table, a table joined from its other side swaps LEFT and
    // RIGHT, and the conditions of a further join between two tables already introduced are
    // added to the later one's line with AND. With paren the first line ends with ")" (for
    // "FROM (" + main). A join whose tables never connect to the main table still makes its
    // line, at the end.
    int GetTableLink(QStringList& lines, const QString& main, bool paren);
    // Calculated fields, the aggregate of each HAVING rule and the aggregates, one line each,
    // in map order, each beginning with "," once an item precedes it (anyField: a field of a
    // window does).
    void GetRulesFields(QStringList& lines, bool anyField) const;
    // The expression of the CAST rule of table.field, setting found; else def.
    QString CheckCastField(
        bool& found, const QString& def, const QString& table, const QString& field) const;
    // WHERE: "WHERE " + the first condition ("WHERE NOT " for "NOT"), then one line per later
    // condition: " AND ", " OR ", " OR NOT " or, for "NOT", " AND NOT ". A condition that
    // holds an OR at its own top level is written between parentheses.
    void GetWhere(QStringList& lines) const;
    // IN: "WHERE  " + table.field + " IN (" + sub-query + ")" (" NOT IN (" for "NOT"); later
    // ones " AND  ", " OR ", or NOT IN for "OR NOT" and "NOT". After WHERE conditions the
    // first IN rule joins them by its connector as a later one does, so there is one WHERE.
    void GetIn(QStringList& lines) const;
    // "GROUP BY " + the select lists' expressions of the windows that take part, when an
    // aggregate rule exists.
    void GetGroupBy(QStringList& lines) const;
    // "HAVING " + Fn(Expr)Op Val for the first HAVING rule, " AND " + the same for each later
    // one; a GROUP BY line first when there is no aggregate rule.
    void GetHaving(QStringList& lines) const;
    // "UNION " + the text of each union rule.
    void GetUnion(QStringList& lines) const;

private:
    void runLocal(const QString& sql, bool select);

    struct Opening; // the importer and settings a table source is opened with
    std::unique_ptr<TGeneric> openSource(const Opening& o, QString& table) const;
    TTableFieldsDlgCore& newWindow(TQueryManagerQV& owner, TImporter* importer);
    int indexOfRequested(const QString& table) const;
    void placeWindow(TTableFieldsDlgCore& w, int height);
    void applyGeometry(TTableFieldsDlgCore& w, const QString& geometry) const;
    void fitZoom(TTableFieldsDlgCore& w) const;
    void stateChanged();
    void rebuildRuleList();
    void recomputeNextLeft();
    void dropWindow(size_t index);
    // Runs the named dialog with this model as "manager"; true when it was accepted.
    bool runDialog(const QString& name, QVariantMap inputs, QVariantMap* outputs = nullptr);

    bool runSql(const QString& sql);
    bool runParamForm(bool select);
    // The form docked in DockPanel, reused: a query waits for its "Esegui", a command runs.
    bool runDockedForm(bool select);
    void runOnWorker(plat::Connection& connection, const QString& sql, bool select);
    // The rows a result keeps in memory at most (ResultRows, or the setting).
    int resultBound() const;
    // The rest of work's result into MemTable, a block at a time on the worker, with the
    // window painting and Stop (CancelStatement) ending it; a cancel or an error closes
    // MemTable and passes on.
    void fillOnWorker(plat::Connection& connection, plat::Query& work);
    // Closes work, whose result still has rows, on the worker, the server told to stop.
    void stopOnWorker(plat::Connection& connection, plat::Query& work);
    // The project's values into Query's parameters; the names of those it has none for.
    QStringList fillParamsFromRules();
    void finishReload(TGenericTask& task);

    bool m_destroying = false;
};
