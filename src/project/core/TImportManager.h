#pragma once
// TImportManager: the open project and the owner of both import engines. A host (the main
// window, the project editor, the schema designer, the scheduler service) creates one, hands
// it the controls it drives (ProjectControls) and binds the two endpoints and the table tree
// with SetImporter. The project's content is its ProjectDocument part, what a run reads and
// leaves its RunState part; the members here are those that work on both: editing the
// content through the host's controls, the project's files and phases, and the run's entry
// points.
//
// The endpoints reach it through ProjectLink (the endpoints library sits below this one).
// Everything runs on the main thread.

#include "endpoints/core/ProjectLink.h"
#include "project/core/ProjectControls.h"
#include "project/core/ProjectDocument.h"
#include "project/core/RunState.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace plat {
class DataSet;
class Field;
class MemTable;
} // namespace plat
class FirebaseNodePath;
struct FtpSession;
struct RunRecords;
class RunThreads;
class TExpressionBuilSync;
class TFirebaseDB;
class TImporter;
class TMemoReport;
class TTreeViewImp;
class ChoiceList;
class CommandButton;
class ProgressSink;
class RuleListModel;

class TImportManager : public QObject,
                       public ProjectLink,
                       public ProjectDocument,
                       public ProjectControls,
                       public RunState {
public:
    explicit TImportManager(QObject* Owner = nullptr);
    ~TImportManager() override;

    TImportManager(const TImportManager&) = delete;
    TImportManager& operator=(const TImportManager&) = delete;

    // ---- Binding ----

    // Binds the two endpoints and tells each its project; a tree, when given, is bound too
    // (the tree learns its project when it binds itself to the endpoints). Returns this.
    TImportManager* SetImporter(TImporter* org, TImporter* dest, TTreeViewImp* tree);
    TImporter* GetImporterOrg() const override { return m_importerOrg; }
    TImporter* GetImporterDest() const override { return m_importerDest; }

    // ---- State ----

    TStateProject GetStato() const override { return m_stato; }
    // Stores the state and raises OnStateChange.
    void SetStato(TStateProject value) override;

    // The silent flag: set by named and scheduled runs.
    bool Importazione_hide() const override { return m_importazioneHide; }
    bool MayAsk() const override { return AskUser && !RunByName && !m_importazioneHide; }

    TMemoReport* GetMemoInfo() const override { return MemoInfo; }

    // ---- Row obscuring ----

    // With Version 1 and the hook assigned, the hook's result; otherwise the row cipher
    // (RowCipher). An empty line stays empty either way.
    QString CriptaRiga(const QString& line) override;
    QString DeCriptaRiga(const QString& line) override;

    // ---- Project variables ----

    const std::map<QString, QString>& GetMapVarSost() const override { return m_mapVarSost; }
    // Each variable's name (case-sensitive, in name order) replaced by its value wherever it
    // stands as a whole name (IndexOfVarName); a variable whose name equals its value is
    // skipped.
    QString FixVarSost(const QString& text) const override;
    // The pair given on the command line ("-p:[name=value]"): added like AddVarSost, except
    // that it takes the place of a stored variable of the same name (keeping the stored
    // value's part from its ";" when the given value has none), with a line in the run log
    // saying so.
    void AssignCommandLineVar(const QString& line);

    // ---- The rules of the current phase ----

    // Stores the list and gives it this project.
    void SetListBoxRegole(RuleListModel* list);

    // The running number of the item at position; 0 when none.
    int GetIndexRegola(int position) const;
    using ProjectDocument::GetIndexRegola;
    // The rule of the item at position; null when the map does not hold it.
    tRegola* RegolaAt(int position);

    // A kind-1 rule from the selected fields (ctrl: append to the destination's content).
    // Returns the running number, 0 when the field order came back empty, -1 when fields
    // are not selected ("IDS_IM4").
    int AddRegola(bool ctrl);
    // A kind-1 rule with these texts (empty parameters: no format, trim, not only-if-empty).
    int AddRegola(
        const QString& origine, const QString& destinazione, const QString& parametri, bool select);
    // A kind-47 rule writing the origin table name into the current destination field.
    int AddRegolaNomeTabella(const QString& unused = {});
    // Offers the advanced-rule dialog ("TRegoleAvDlg") at a page and a screen position.
    int AddRegolaAvanz(int page, QPoint position);
    int AddRegolaAvanzata(TTipoRegola tipo, const QString& origine, const QString& destinazione,
        const QString& parametri, plat::TColor colore, int collegamento);
    // A macro rule (caption as origin); 0 for a second rule of a once-per-phase kind.
    int AddMacroRegola(TTipoRegola tipo, const QString& caption, plat::TColor colore);
    // Replaces the texts, kind and colour of the rule list's current rule. Always 0.
    int UpdateRegolaAvanzata(TTipoRegola tipo, const QString& origine, const QString& destinazione,
        const QString& parametri, plat::TColor colore);
    // Rewrites the rule with this running number (its link number and active flag stay),
    // whatever the rule list has selected. The number; 0 when the phase no longer holds it.
    int UpdateRegola(int numero, TTipoRegola tipo, const QString& origine,
        const QString& destinazione, const QString& parametri, plat::TColor colore);
    // A double click on the rule with this running number: the editor of its kind, from the
    // one table of editors (TImportManager_RuleEditors.cpp), placed near position. A lookup
    // clicked within 20 pixels of its item's start (mouseX) opens nothing here: the list then
    // opens its lookup window. A kind without an editor says so. True when the advanced rule
    // window (left open beside the main window) or the key-field dialog ran.
    bool EditRegola(int numero, QPoint position = {}, int mouseX = 20);
    // Whether the table of editors has one for the kind.
    static bool HasRuleEditor(TTipoRegola kind);
    // The editor of the rule's kind (or the message that there is none); EditRegola's result.
    bool OpenRuleEditor(int numero, const tRegola& rule, QPoint position);

    // ---- Lookup groups (TImportManager_Lookups.cpp) ----
    //
    // A lookup (kind 17) and the rules sharing its link number form a group. Opening the
    // lookup window for a lookup remembers its colour, side and table, which the rules made
    // in that window (kind 18) take.

    // For a kind-17 rule: remembers the lookup and asks the host to show its window
    // (OnShowLookup) at position. Other rules: nothing. Always false.
    bool ClickRegolaLookup(int numero, QPoint position = {});
    // The window of the first lookup (running-number order) with this link number, opened
    // with no item text; the remembered colour stays. Nothing when no lookup has the link.
    void OpenLookupDlg(int collegamento, QPoint position = {});
    void HideLookDgl();

    // Deletes the rule at position after asking ("IDS_IM5"); a lookup takes its group along.
    void DeleteRegola(int position);
    // Deletes every rule after asking ("IDS_IM6"); the running numbers go on counting.
    void DeleteAllRegole();
    // Removes every sub-rule of the lookup group.
    void DeleteLookupCollegati(int collegamento);
    // After the rule list moved a lookup to position target: its sub-rules follow it.
    void MoveLookupCollegati(int collegamento, int target, bool down);
    // Whether a new item may go right after the item at position.
    bool CheckInsert(const QString& itemText, int position) const;
    // Whether the item at from may be dragged onto to; tells whether it is a lookup and
    // its link number.
    bool CheckMove(int from, int to, int& collegamento, bool& isLookup) const;

    // Selects the first item equal to text, letter case ignored.
    static void SelectItem(ChoiceList* list, const QString& text);

    // Sets the start button's caption from the first key-update rule.
    void UpdateCaptionAvvio();
    // Selects the next rule that reads (originSide) or writes the field.
    void FindField(const QString& field, bool originSide);

    // ---- Rule lines, rule files and the clipboard ----

    // The lines of the rules in rule-list order; the active flag from the check marks
    // (fromCheckMarks) or from the rules.
    QStringList RuleLines(bool fromCheckMarks) const;
    // The list emptied and filled with the lines of the current rules (check marks as
    // active flags), as the phase row keeps them.
    void SaveRegoleToStream(QStringList& list) const;
    // The lines of all rules written to the file (UTF-8 with BOM), replacing it whole.
    void SaveRegoleIntoFile(const QString& fileName) const;
    // Asks for a file name and saves; with history into the project's history folder.
    void SaveRegoleToFile(bool history);
    // Asks for a rule file and loads it, replacing the rules or appending to them. A file
    // that cannot be read throws plat::FileError and changes nothing.
    void LoadRegoleFromFile(bool replace);
    // The rules of a rule file, replacing or appended; throws plat::FileError naming the
    // file and the line when a line cannot be read, with nothing loaded.
    void LoadRegoleFromFileName(const QString& fileName, bool replace);
    // The lines of all rules, or of the selected one, to the clipboard.
    void CopyRules(bool all);
    // Appends the rules of the clipboard's text.
    void PasteRules();
    // Rebuilds the rules from the lines of a phase row: numbers 1..n in line order.
    void LoadRegoleFromLines(const QStringList& lines);
    // As LoadRegoleFromLines, applying nothing; true when the phase has an analysis rule
    // (kind 63), which also renames the start button. With update, an update of the rule
    // list is begun and left open for the caller.
    bool LoadRegoleFromLinesToControlParams(const QStringList& lines, bool update);
    // Offers the macro-rule window ("TMacroRegoleDlg") for a new rule, placed at (x, y)
    // when both are non-zero. Its inputs: "manager" (this, QObject*), "cboOrg"/"cboDest"
    // (the field names) with "cboOrgIndex"/"cboDestIndex" (the current ones), "left",
    // "top", "updateFields" false, "newRule" true.
    void MacroRegole(long x, long y);
    // The same window in its update-fields mode, its destination list ("LDest") replaced
    // by fields.
    void ShowRegolaUpdate(const QStringList& fields);
    // The phase switch's rule load: REGOLE of the current phase row into list, the rules
    // rebuilt from it (numbers 1..n) and the on-load rules applied (initial filter, colour
    // alerts). The rule list's update is begun and left open for the caller.
    void LoadRegoleFromStream(QStringList& list, bool unused = false);
    // The same load applying nothing: true when the phase has an analysis rule (kind 63).
    // With update an update of the rule list is begun and left open.
    bool LoadRegoleFromStreamToControlParams(bool update);
    // SaveRegoleToStream, then the lines stored into REGOLE of the current phase row.
    void SaveRegoleToPhaseRow(QStringList& list);

    // ---- Project tables and the project file (*.tsp) ----
    //
    // A project lives in five tables: the project record (one row), its phases, its saved
    // queries, the query list and the auxiliary tables. A host may hand its own (with the
    // layouts of the Define* functions); CreateProjectTables makes the missing ones, owned by
    // the manager. The file is the project record in the dataset stream with the other four
    // nested in its blobs (docs/formats.md, "Project file").

    // Writes the project file: the current phase stored, the record updated, a ".bak" copy of
    // the previous file made when none exists yet, then the file written to a temporary name
    // and renamed. False (nothing written, state unchanged) when the project is locked or no
    // file name was chosen; a failed write throws plat::FileError and the old file stays.
    // True after a save, with state 3, OnStateChange and OnAfterSaveProject.
    bool Save(bool keepVersion = false, bool force = false);
    // Asks for a file name ("*.tsp") and saves under it; false when cancelled.
    bool SaveProjectAs();
    // The project record brought up to date in memory (no file, no state change). True.
    bool SaveChange();
    // Reads a project file. The file is read and checked whole before anything changes: a
    // damaged, truncated or foreign file throws plat::FileError and the project that was
    // open stays as it was. A protected project asks its password through the Ui port (also
    // in a run by name); an empty or cancelled answer ends the open with state 0 and no file
    // name, and in a run by name (no one to answer) throws plat::Error instead.
    void Open(const QString& fileName, const QString& varAssign = {}, bool changePaths = false,
        const QString& dbOrg = QStringLiteral("0"), const QString& dbDest = QStringLiteral("0"),
        const QString& tableOrg = QStringLiteral("0"),
        const QString& tableDest = QStringLiteral("0"), bool forceLoad = false,
        bool asLast = false);
    // Re-saves every phase of a file of version 0 under the current row protection.
    void UpdateVersion(int storedVersion);

    // ---- Project lifecycle (TImportManager_Lifecycle.cpp) ----

    // The save question asked before the project is replaced: only in state 1 (new) or 4
    // (modified), never with command-line parameters nor (for an open) in a run by name.
    // Yes saves (a project never saved asks its file name; a cancelled or refused save
    // cancels the command); No goes on; Cancel returns false. longForm names the file.
    bool AskSaveProject(bool longForm);
    // Replaces the project by a new one with one phase, after the save question. With an
    // empty name the name is asked ("IDS_IM1", default "Phase1"); an empty answer changes
    // nothing. A project made so (unless unattended) then shows the start wizard
    // ("TActionStartDlg", input "manager"). False when nothing changed.
    bool NewProject(const QString& firstPhase);
    // After the save question, asks for a project file ("*.tsp") and opens it; true when a
    // file was opened. The dialog starts in the last project folder.
    bool OpenProject();
    // After the save question, opens the named file as the user's own (the password is
    // asked when it has one); the recent lists use it.
    bool OpenProjectFile(const QString& fileName);
    // Saves to the project's file, or asks for one; false (nothing saved) when the program
    // was started with command-line parameters.
    bool SaveProject();
    // The last project: "Ultimo.tsp" in the user's data folder (the file holds the whole
    // project with its connections, so it stays in the folder only this user can read).
    static QString UltimoFileName();
    // Writes the last-project file when some field list shows fields; false otherwise.
    // State, file name and events stay as they are. The previous file is kept as ".bak"
    // (once) and the new one replaces it only when written whole.
    bool SaveProjectAsUltimo();
    // Opens the last-project file (after the save question); false when there is none.
    bool OpenProjectUltimo();
    // An empty project of one phase "Blank" on the endpoints as they are (connections and
    // password kept), after the save question; false when cancelled. The caller then sets
    // up the destination (editable) or the origin to explore.
    bool Explora(bool editable);
    // Appends the current project (its file, each endpoint's database and type-mapping
    // name) and saves the favourites. Exceptions propagate.
    void AddToFavorite();
    // The favourites window ("TFavoritesManager", input "table") and, on OK, the saved
    // favourites: true then.
    bool EditFavorite();

private:
    void saveFavourites();

public:
    // The project password window ("TSetPassW", input "manager"): the current password
    // first when there is one, the new one typed twice (both empty: removed). On success
    // state 4; the file gets it at the next save. False when cancelled.
    bool SetPassword();

    // ---- Phases ----

    // Handler of the phase list (wired by SetComboImportazioni / EnableComboChange): loads
    // the phase named by the list's text, configuring both endpoints from its blocks.
    void ComboImportazioniChange(QObject* sender = nullptr);
    // Kind 19: every new-field rule of the loaded phase, ticked or not, adds its column to
    // its side's table when missing; the field lists are refitted when there was one. Run
    // after the phase's rules are loaded (project open and phase change). The column is
    // added by the record engine's writer, which the engine installs in NewFieldWriter()
    // (this library sits below the engine); with none installed nothing is added.
    void CheckRegoleNewFields();
    using TNewFieldWriter = void (*)(TImportManager& pm, const QString& parametri);
    static TNewFieldWriter& NewFieldWriter();
    void SetComboImportazioni(ChoiceList* list);
    void EnableComboChange(bool enable);
    // Stores the current phase, asks a name when none is given ("IDS_IM27"), refuses one
    // already present in any letter case ("IDS_IM29"), appends the row last and selects it.
    bool NewImport(const QString& name = {});
    // Both endpoints' blocks and the rules into the named phase row; state 4.
    void SaveCurImport(const QString& name);
    // Selects the list item equal to name (exactly), loads it and applies its start rules.
    void AttivaSubProject(const QString& name);
    // Deletes the row found by name (any case) and the list item of that same row, then
    // loads the first phase; state 4.
    void DeleteImport(const QString& name);
    // Asks a new name of the current phase ("IDS_IM1"); an empty answer changes nothing, a
    // name another phase has (any case) is refused ("IDS_IM29"). True when renamed (state 4).
    bool RinominaFaseProgetto();
    // Reloads the current phase from its row (unstored changes are dropped).
    void Refresh();
    void ChangeInEditMode() { SetStato(spModified); }
    // Rewrites Ordine as 1..n in the order given (names of phases, any case); the rows and
    // the phase list follow the new order; state 4.
    void SetOrdineFasi(const QStringList& names);

    // ---- Project templates (TImportManager_Templates.cpp) ----
    //
    // A template (*.TTD) is one record (docs/formats.md, "Template file"): the project record
    // with its nested tables (PROGETTO), the destination table's empty layout (DESTINAZIONE),
    // the origin's record layout (TRACCIATO), the destination's kind code (EXTDEST), the
    // destination table's file name (DESTNAME), the layout's file name (TRACCIATONAME) and a
    // description (Message).

    // What a template file holds, read and checked whole; nothing of the project changes.
    struct TemplateContent {
        std::shared_ptr<plat::MemTable> project; // the project record (one row)
        std::shared_ptr<plat::MemTable> destination; // the empty destination layout
        std::shared_ptr<plat::MemTable> layout; // the record layout; null when none
        QString extDest;
        QString destName;
        QString layoutName;
        QString message;
    };
    // Reads and checks a template: one record with a project record in PROGETTO whose phases
    // can be read, streams that read, and DESTNAME and TRACCIATONAME plain file names (no
    // folder part, not "." or ".."). Throws plat::FileError whose message starts with "F19"
    // ("File template non valido") and names what is wrong.
    static TemplateContent ReadTemplate(const QString& fileName);
    // The kind code (TipoFile) of the template's first phase (lowest Ordine) on a side (0
    // origin, 1 destination), read through a scratch endpoint without connecting; the open
    // project's endpoints are not touched. Empty for an endpoint without a file kind.
    QString TemplatePhaseKind(const QString& fileName, int side);
    // Writes the project, as last brought up to date in memory, as a template to fileName
    // (atomically). The state does not change. Throws plat::FileError when it cannot.
    void SaveProjectAsTemplate(const QString& fileName);
    // Asks a file name (the program's TEMPLATE folder, "<project>.TTD") and writes the
    // template; after it, "F20" ("Template salvato come") with the file name. Always false.
    bool SaveProjectAsT();
    // The template window ("TTemplateList"; inputs "manager" and "templateFile", the preset;
    // outputs "templateFile", "origin": the origin database or folder, "destination": the
    // destination folder), then NewProjectFromTemplate. False when nothing was created.
    bool NewProjectTemplate(const QString& templateFile = {});
    // A new project from the template: after the save question, the template is read and
    // checked and the destination folder must exist, all before the open project is touched
    // (a refusal says why and changes nothing; a project or destination file already there is
    // replaced only after the user agreed). Then the project is reset, the empty destination
    // file and the record layout are written into the destination folder, every phase points
    // at origin and destFolder, and the project is saved as <destFolder>/<DESTNAME>.tsp.
    bool NewProjectFromTemplate(
        const QString& templateFile, const QString& origin, const QString& destFolder);
    // An empty destination file of the table's layout for the kinds that are files of the
    // system's own dataset format ("BIN", "CDS", "CDC" and the tax-export kinds); any other
    // kind writes nothing. False when nothing was written.
    static bool CreaDestFile(plat::DataSet& table, const QString& fileName, const QString& kind);
    // target re-created empty with source's field definitions (type, name, size only).
    static void CreaCopyDataSet(plat::DataSet& source, plat::MemTable& target);

private:
    void ResetProjectForTemplate();
    // The last steps of replacing the project by an empty one (NewProject and a template's
    // reset): both endpoints closed, the field lists refitted, no analysis flag, the link
    // counter at 0 and the untitled application title.
    void FinishProjectReset();

public:
    // ---- Endpoint services of the project (ProjectLink) ----

    QString GetTracciatoTemplate() const override { return TracciatoTemplate; }
    // The path dialog ("TChangePathDlg"; inputs "manager", "side", "caption", "path",
    // "phases", "current"; outputs "path" and "all": every phase). After OK with a valid
    // path the phase rows are rewritten; outside a phase load the current phase is then
    // reloaded, inside one the live endpoint takes the path and the load goes on.
    bool EditPath(int side, const QString& message, const QString& path) override;
    // Rewrites the path (and, unless table is empty or "0", the table) in the side's block of
    // the phase row the table stands on; the live endpoint follows when that row is the
    // current phase. The origin side sets state 4.
    void ChangePathAttivo(const QString& path, int side, const QString& table);
    // The live endpoint only, reconnected on the new path; state 4.
    void ChangePath(const QString& path, int side);
    bool CheckAnalisi(bool show) override;
    void BeginClearRules() override;
    QString CurrentPhaseName() const override;
    bool OriginFormats(plat::FormatSettings& out) const override;

    // ---- Project variables (storage and dialog) ----

    // The variables dialog ("TVarPrg"; inputs "Variables" (name=value lines), "ShowParamStart";
    // outputs "Variables", "ShowParamStart", "Key", "ModalResult" 12 to reload the phase).
    // On OK the map is replaced and the switch stored; returns the key box's text.
    QString SetVarPrg(bool& confirmed);
    // As FixVarSost for an SQL text: a value that lands inside a quoted literal has its
    // apostrophes doubled, so it cannot end the literal.
    QString FixVarSostSQL(const QString& sql) const;

    // ---- Auxiliary tables and child windows ----

    // The table in the viewer ("TExploreTable_Dlg", input "dataSet": the table as void*).
    void ShowAusiliari(const QString& name);
    // Asks a file (".bin") and writes the table to it.
    void SaveAusiliariToFile(const QString& name);
    // Writes (or replaces) the auxiliary row of that name (stored in upper case).
    void SaveAuxTable(const QString& name, plat::DataSet& table, const QString& subProgetto);
    // Tells the tree the auxiliary names (OnUpdateAux).
    void UpdateAux();

    // Child windows: registered under a growing number kept in their "Tag" property.
    void AddFormW(QObject* form);
    void RemoveForm(QObject* form);
    // Deletes every registered window; the counter restarts at 0.
    void DeleteChildForm();
    void Cascate();
    void Tile();
    void TileCascate();
    // The rectangles of n windows: 0 stacked, 1 side by side, 2 a grid (every row inside H).
    static std::vector<QRect> ArrangeRects(int mode, int n, int w, int h);

    // ---- Initial filter and colour alerts ----

    // The first kind-41 rule (map order, active or not): token 1 is the origin's filter,
    // the rest go to DBGridRulesSet.
    void CheckRegolaFiltroIniziale();
    // The first kind-46 rule: token 1 the grid selector, the rest to DBGridRulesColorAltert.
    void CheckRegolaColorAlertIniziale();
    // The alert lines straight to a grid's SetRulesAlert.
    void GetRulesColorAlert(const std::function<void(const QStringList&)>& setRulesAlert);

    // ---- Query parameters and analysis ----

    // The value of a query parameter: a run-parameter row, else the last kind-57 rule of that
    // name (exact); a text that does not convert by its type leaves value as it was.
    bool GetParamQuery(const QString& name, QVariant& value, bool& ask) const override;
    // The saved queries (tblQuery) and the kind-73 variables, for the endpoints.
    plat::MemTable* GetSavedQueries() const override { return tblQuery; }
    QList<QPair<QString, QString>> ScriptVariables() const override;
    // A kind-57 rule, unless one of that name (any case) exists.
    void AddRegolaQueryParam(const QString& name, const QString& value, int type,
        plat::TColor colour, const QString& ask);
    // The parameter dialog ("TQueryParam_DLG") for a new parameter: 1 made, 0 cancelled,
    // -1 refused (no origin fields, "IDS_IM4").
    int AddRegolaQueryParam();

    QString GetPrivateTutorFile() const;
    // Writes sql into the private example IdTutor after asking, when its text differs. The
    // table is loaded from the file (a missing or unreadable file throws plat::FileError)
    // and closed on every path.
    void AggiornaPrivateTutor(plat::MemTable& table, const QString& sql);

    // ---- JSON export of tables ----

    // The dataset's records as a JSON array of objects (one member per field a rule of the
    // phase writes, in field order), UTF-8 without BOM, CR LF after every line.
    void TableToJSONArray(plat::DataSet* dataSet, const QString& fileName, bool formatting);
    // The same array as the member "Table" of one object.
    void TableToJSONDataSet(plat::DataSet* dataSet, const QString& fileName, bool formatting);
    // Every field (or the ticked ones of checked, by field index, or with both combos past
    // their first item the pair "label"/"value" of the fields they name, whose member names
    // are written without quotes) as an array, UTF-8 with BOM; the file is then opened for
    // the user unless the run is silent.
    void ExportTableToJSONArray(plat::DataSet* dataSet, const QString& fileName, bool formatting,
        const std::vector<bool>* checked = nullptr, const ChoiceList* labelCombo = nullptr,
        const ChoiceList* valueCombo = nullptr);
    // Every field, as the "Table" object.
    void ExportTableToJSONDataSet(plat::DataSet* dataSet, const QString& fileName, bool formatting);
    // The run's result file: the destination table beside it as "<table>.CJSON".
    void CreateJSONFile(plat::DataSet* dataSet, bool indented, bool asArray);
    // A newly saved query: the project state listeners hear of it (the table tree adds it).
    void UpdateQueryTreeView(const QString& queryName);

    // The endpoints' JSON destinations: the whole table, formatted, never opened for the
    // user. Errors pass to the caller.
    void WriteTableJSONArray(plat::DataSet* dataSet, const QString& fileName) override;
    // The start button's caption, when the button is bound.
    void SetAvvioCaption(const QString& caption) override;

    // ---- The expression catalogue ----

    // The catalogue of functions and macros the expression and SQL editors offer; made on
    // first use, owned by the project.
    TExpressionBuilSync* getfunction_builder();
    // Starts loading the catalogue from the three files of the program's macro folder,
    // with windowTextColour as its text colour; with a run log, the first missing file is
    // logged as "[E102]" and nothing is loaded.
    void LoadChildren(const QString& windowTextColour = QStringLiteral("clWindowText"));

    // ---- The import run: preparation, record loop, closing, start and stop (src/engine: PhaseRun,
    // RecordLoop, BatchRun) ----
    //
    // Importa runs the current phase record by record: the start rules, the discard and
    // accept tests, the writers of RecordWriterTable in rule-list order, the closing rules and
    // the destination save. A database destination is written inside one transaction that
    // the save commits; a failed run rolls it back, is logged, sets RunFailed and keeps the
    // reason in RunError. A phase that uses a kind whose writer this build lacks is refused
    // before anything is opened, with a run-log line naming the kind.

    // The start and stop buttons: each setter hooks the button's click to this manager.
    void SetAvvio(CommandButton* button);
    void SetFerma(CommandButton* button);
    void ClickAvvio(QObject* Sender = nullptr);
    void ClickFerma(QObject* Sender = nullptr);

    // One phase run (the current phase). summary: append the summary to RunSummary;
    // skipRuleCheck: no "IDS_IM10" message for an empty rule list.
    void Importa(bool summary, bool skipRuleCheck, QStringList* runLog);
    // OnUpdateBallons, then Importa.
    void ImportCurSubProject(bool summary, bool skipRuleCheck, QStringList* runLog);

    // One run-list entry "path;NAME=value;...": a program (".EXE") is started with no
    // arguments and no shell, and false returned; anything else runs as a project by name.
    bool ExecuteProjectSchedule(const QString& entry, const QString& varAssign);
    // Opens and runs a project without asking anything; "process.txt" in its folder.
    void ExecuteProject(const QString& path, const QString& varAssign);
    // Opens a project by name: no password prompt, variables from varAssign.
    void OpenProjectName(const QString& path, const QString& varAssign);
    // Every phase of the open project in order; false when a phase failed (the first
    // failure stops the sequence, "[E102] Exception [...]").
    bool ImportAll();
    // Every phase for the scheduler service, with "Start >> " / "End >> " lines; a failed
    // phase throws plat::Error after its lines.
    void ImportaDaService(QStringList& log);
    // The unattended entry of the command line and the service: opens the project (a
    // project that cannot be opened throws plat::Error), runs every phase asking nothing,
    // restores the flags; false when a phase failed. The run's log lines are appended to
    // log when given.
    bool RunProjectUnattended(const QString& path, const QString& varAssign, QStringList* log);

    // The current phase over several files of a fixed-layout text origin: the text files of
    // the origin's folder, each opened in turn as the origin table, its initial filter applied
    // and the phase run (Importa), until a run fails or the stop button is pressed. Before the
    // first file the destination is emptied by the phase's kind-48 rule, or else when the user
    // says so to "Pulire la tabella destinazione?" (an unattended run answers no). interactive
    // asks the "TMultiImportFile" dialog through the Ui port first (inputs "files": the file
    // names, all ticked, and "manager"; outputs "files": the ticked ones in order, and
    // "emptyDestination": the user chose "Pulisci destinazione") and ends with "Procedura
    // terminata"; an unattended manager (RunByName, or AskUser off) never asks and runs every
    // file. RunFailed and RunError tell the outcome.
    void ImportaAllFile(bool interactive);
    // Prepares the first of a sequence of phases or files: makes the named phase current when
    // it is not already, and empties its destination when the phase has an active rule of
    // kind 48; true when it has one. On a database the emptying belongs to the transaction
    // that the first run commits (or takes back when it fails).
    bool CheckCancelDestMultiImport(const QString& phase);
    // At the end of a run, with an active rule of kind 55: the destination's pending changes
    // applied (a remote table sends them to its server; without a remote-table client this
    // throws). show: the endpoint confirms with its message.
    void CheckApplyUpdatesChange(bool show);
    QString GetVar(const QString& name) const;

    // A line of the run log, when one is bound.
    void RunLog(const QString& line, bool flush = false) const;

    // ---- The batch path (src/engine, BatchRun) ----
    //
    // A phase whose rules the batch path carries runs in one pass of a batch move in place of
    // the record loop (engine/core/BatchRun.h); the run keeps its state there.

    // The expression editor of the selected destination field ("TExpressin_dlg" through the
    // Ui port; inputs "field", "text", "returnText"; outputs "text", the expression, and
    // "useDestination", true for "Usa campi destinazione in expressione"). returnText: the
    // confirmed expression is returned; otherwise the field's expression rule (kind 69) is
    // updated, or added when it has none, and an empty text returned. Nothing is shown
    // without a selected destination field.
    QString ExpressionDlg(bool returnText, const QString& text);

    // ---- Rule services of the project's endpoints ----
    //
    // The rule writers are the engine's RuleWriter (engine/core/RuleWriter.h), made on the
    // records they work on: a run's own, or the endpoints' open tables.

    // New field (19): adds the column to the origin (side "0") or destination memory table
    // when it is missing.
    void WriteRegolaNewField(const QString& parametri);
    // The advanced-rule window was hidden: raises OnRestoreStateChange.
    void OnHideAvanzato(QObject* sender);

    // ---- Run-time files, destination scripts and query rules (implemented by the record engine,
    // src/engine) ----

    // The value of a run parameter (a "name=value" line of ValueListEditor, the name
    // compared ignoring case); found tells whether the line exists.
    QString RunParam(const QString& name, bool* found = nullptr) const;

    // Run-time files. The origin settings block of a phase before it is restored: a
    // kind-61 rule takes "FILE" or else asks through the "TSelectNewDBFile" dialog (inputs
    // "block" (QStringList), "manager" (QObject*); output "block"); without one "FILE"
    // still applies.
    void CheckRegolaCheckPathDBOrg(QStringList& block);
    // Line 0 of the block with its path replaced by the "FILE" run parameter; user,
    // password and any later fields of the location line stay.
    void GetNewFILEDB(QStringList& block);
    // The last step of a run of a phase: with a kind-62 rule, the destination's current
    // dataset as delimited text into "SAVEAS", else (destination text "1") beside an origin
    // file with the extension ".csv", else into the file the rule's origin text names (a full
    // path; a relative one throws FileError). The file is replaced only once the new one is
    // complete, and never when it is the origin file itself (logged instead).
    void CheckSaveFileAfterImport();
    // The scripts of the active kind-72 rules, in rule-number order, line breaks restored.
    QStringList ScriptRules() const;

    TFirebaseDB* GetFirebase();
    // Configures the client from an endpoint's Firebase settings (key, URL, root, e-mail,
    // obscured password) and signs in; a refused sign-in is logged (never the password) and
    // the result is false.
    bool ReadConfigFirebase(const QString& config);
    // One worker thread pushes the destination's current record to node (WriteFirebase) or
    // deletes node (DeleteFirebase) and then runs sql on the origin's database; then waits
    // while more than MaxThread run. result becomes empty. False when the thread could not
    // be made or started (logged).
    // records: the run's, whose current origin record and phase the thread's log lines name;
    // without them, org and the current phase.
    bool WriteFirebase(int index, const FirebaseNodePath& node, QString& result,
        const QStringList& sql, plat::DataSet* dest, plat::DataSet* org,
        const RunRecords* records = nullptr);
    bool DeleteFirebase(int index, const FirebaseNodePath& node, QString& result,
        const QStringList& sql, plat::DataSet* dest, plat::DataSet* org,
        const RunRecords* records = nullptr);
    // The kind-52 key fields to the endpoint (SetKeyUpdate), a remote table or a database
    // destination alike; nothing without such a rule.
    void CheckKeyUpdateFields(TImporter* imp);
    // The first kind-53 rule's field lists to the endpoints (SetHideShow): its origin text to
    // the origin, its destination text to the destination; a single blank leaves that side
    // alone, and so does an endpoint with no open table.
    void CheckHideShowFields() override;
    // The first kind-54 rule's REST profile to the remote table of imp: its origin text for
    // the origin, its destination text for the destination. A single blank, or a phase
    // without such a rule, leaves the endpoint on its stored profile.
    void CheckProfiloRest(TImporter* imp);

    // ---- Result file upload (implemented by the record engine, src/engine) ----

    // Uploads the local file, in binary, under its bare file name into folder on the server
    // (created when missing), replacing a file of that name. Reports its stages in the run log
    // and the label (not while silent). Any failure (file unreadable, server unreachable,
    // login refused, folder or upload refused) is logged as "IDS_IM36" with its cause and
    // thrown again as plat::Error; the connection is closed on every path. The password
    // appears in no log line and no error text.
    void SendFileFtp(const QString& file, const QString& host, const QString& user,
        const QString& password, const QString& folder);
    // Makes folder the current folder of SendFileFtp's open connection, entering "/a/", then
    // "/a/b/", ... and creating each one that cannot be entered. Throws plat::Error when a
    // folder can be neither entered nor created, or when no upload connection is open.
    void AttivaDirFtp(const QString& folder);
    // The absolute folders AttivaDirFtp visits, in order: "a//b/" gives "/a/", "/a/b/".
    static QStringList FtpDirPaths(const QString& folder);

private:
    // The upload's connection (engine/core/TImportManager_Ftp.cpp), open only inside
    // SendFileFtp.
    FtpSession* m_ftpSession = nullptr;

public:
    // ---- Worker threads of a run (the engine's RunThreads, engine/core/RunThreads.h) ----
    //
    // Query rules and Firebase writes may run on worker threads beside the record loop. The
    // manager counts the threads it started that have not ended yet; waits process events
    // and give up when ThreadWaitMs pass without any thread ending, logging the threads
    // still running.

    // The worker threads counted as running.
    int GetNumThead() const;
    void IncThead();
    // One less (never below zero): the end of a Firebase thread.
    void ScaleThead();
    // The end of a query thread: one less and, unless silent and when MemoInfo is
    // assigned, the line "thread:" + (the count after + 1) + "finish".
    void ThreadTerminated(QObject* Sender);

    // Takes over a worker thread the engine made (not started yet): counts it in, starts
    // it and deletes it once its end has been counted. A thread that cannot start is
    // counted out again at once, logged and deleted, and the result is false.
    bool StartThread(QThread* thread);
    // After starting a thread: waits while more than MaxThread are running. False when the
    // wait gave up.
    bool WaitThreadSlot();
    // At the end of the record loop: waits until none is running. False when the wait gave
    // up.
    bool WaitAllThreads();
    // The start of a run: the count becomes the number of threads still running (those an
    // earlier run gave up waiting for), which then go on being counted out as they end.
    void ResetThreads();
    // Blocks until every thread started has ended, without a bound: a host calls it before
    // it lets go of what the threads use.
    void WaitThreadsEnded();

private:
    RunThreads& Threads();
    RunThreads* m_threads = nullptr; // a child of the manager, made on first use

public:
    // ---- Values of a run ----

    // The field as a number (under the origin settings); 0 for texts that are no number,
    // dates, blobs.
    double GetValore(const plat::Field& field) const;

private:
    void applyRulesOnLoad();
    std::unique_ptr<TExpressionBuilSync> m_catalogue;

    // Raises OnStateChange (not while silent), then OnListaRegoleChange.
    void NotifyRegole();
    static void RefreshFieldList(FieldList* list);
    void RefreshFieldLists();
    int NewRegola(tRegola rule, const QString& itemText, bool select);
    void AddReadRules(std::vector<tRegola> rules, bool select, bool insideUpdate);
    void ClearRegole();
    QString HistoryFileName() const;

    void StoreNestedTables();
    void StoreCurrentPhase();
    // Writes both endpoints' settings blocks and the rules into the current phase row.
    void storePhaseRow();
    // The phase list's index of the current phase (0 when none), as SubAttivo keeps it.
    int CurrentPhaseIndex() const;
    void FillComboImportazioni(int select);
    void LoadPhaseRules();
    void ReleaseEndpoint(TImporter* imp, bool odbcAsWhole);
    // The block with its path (and table) replaced, through a scratch endpoint of that side.
    void RewriteBlockPath(QStringList& block, int side, const QString& path, const QString& table);
    int m_loadingPhase = 0;
    // Inside Open (nested opens counted).
    int m_openingProject = 0;
    bool m_inEditPath = false;
    bool m_comboWired = false;
    bool m_changePaths = false;
    void ArrangeForms(int mode);
};
