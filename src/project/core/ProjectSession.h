#pragma once
// ProjectSession: the part of the open project that keeps it in its files and steps through
// its phases: the project tables and the project file, the project's lifecycle (new, open,
// save, the last project, favourites, password), the phases, the templates, the endpoint
// services the endpoints ask of their project, the project variables' dialog, the auxiliary
// tables and child windows, the JSON export and the expression catalogue. It is the base of
// TImportManager, which adds the run, and is made only as part of one.

#include "project/core/ProjectEditor.h"

#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace plat {
class DataSet;
class Field;
class MemTable;
} // namespace plat
class ChoiceList;
class CommandButton;
class FieldList;
class ProgressSink;
class RuleListModel;
class TExpressionBuilSync;
class TImporter;
class TMemoReport;
class TImportManager;
class TTreeViewImp;

class ProjectSession : public ProjectEditor {
public:
    ~ProjectSession() override;

    // ---- The project file (*.tsp) ----
    //
    // The file is the project record (ProjectDocument's tables) in the dataset stream with
    // the other four tables nested in its blobs (docs/formats.md, "Project file").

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
    // Opens the named file again in place of the project in memory, asking nothing (a copy
    // restored from the project's history over its file). Errors propagate.
    void ReloadProject(const QString& fileName);
    // The project-group window ("TGroupTSP", input "manager"), empty.
    void ShowGroup();
    // The project-group window on a group file (input "groupFile" too): a pending update of
    // the rule list is ended and the run log cleared first.
    void OpenGroup(const QString& fileName);
    // Raises OnAddFileGroupToMUList with the file, when it is assigned: the host puts a group
    // file in its recent list.
    void AddToListFileGroup(const QString& fileName);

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

public:
    // What Open reads of a project file before the open project is touched.
    struct OpenedFile;

private:
    // The steps of Open after the file is read and its password given.
    void closeUnopened();
    void loadOpenedTables(OpenedFile& parts, const QString& password, const QString& varAssign,
        bool changePaths, const QString& dbOrg, const QString& dbDest, const QString& tableOrg,
        const QString& tableDest, bool readFile, const std::function<void(int)>& progress);
    void showOpenedProject(const QString& fileName, const std::function<void(int)>& progress,
        const std::function<void(const QString&)>& log);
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

    // ---- JSON export of tables ----

    // The dataset's records as a JSON array of objects (one member per field a rule of the
    // phase writes, in field order), UTF-8 without BOM, CR LF after every line.
    void TableToJSONArray(plat::DataSet* dataSet, const QString& fileName, bool formatting);
    // The same array as the member "Table" of one object.
    void TableToJSONDataSet(plat::DataSet* dataSet, const QString& fileName, bool formatting);
    // Every field (or the ticked ones of checked, by field index, or with both combos past
    // their first item the pair "label"/"value" of the fields they name, whose member names
    // are written without quotes) as an array, UTF-8 with BOM; the file is then opened for
    // the user unless the run is silent or openForUser is false (a bulk export of many files).
    void ExportTableToJSONArray(plat::DataSet* dataSet, const QString& fileName, bool formatting,
        const std::vector<bool>* checked = nullptr, const ChoiceList* labelCombo = nullptr,
        const ChoiceList* valueCombo = nullptr, bool openForUser = true);
    // The same array from rows given a block at a time (nextBlock: the first block, then the
    // next, null after the last; total: the rows in all, for the progress), as a table
    // browsed a block at a time hands them; what nextBlock throws ends the export with
    // nothing written.
    void ExportBlocksToJSONArray(const std::function<plat::DataSet*()>& nextBlock, int total,
        const QString& fileName, bool formatting, const std::vector<bool>* checked = nullptr,
        const ChoiceList* labelCombo = nullptr, const ChoiceList* valueCombo = nullptr);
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

protected:
    explicit ProjectSession(QObject* owner);

    std::unique_ptr<TExpressionBuilSync> m_catalogue;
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
