#pragma once
// What the query editor window (TQueryEdiitor_dlg) decides, without the window: which of the
// diagram and the SQL text is the master and when the text is written again from the
// diagram, which commands are enabled in each state of the query model, how the window
// starts (local SQL for file origins, the table to add, the project query's diagram loaded
// once), the numbers of the result windows, and the run. The window binds its controls to
// these members and calls these functions; a test drives them over a real model.
//
// The run goes through RunText alone: the text is planned (queryrun::PlanRun: split into
// statements, query and project variables put in), its pieces handed to the model in turn,
// the window painting between pieces (KeepPainting) and the run stopping when Stop is asked.
// A text of "<SCRIPT>" blocks runs block by block; a record-limit choice runs through
// RunLimited.

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class ProjectEditor;
class ProjectSession;
class TImportManager;
class TImporter;
class TQueryManagerQV;

namespace plat {
class Connection;
class DataSet;
class MemTable;
class ResultSpill;
} // namespace plat
namespace savedqueries {
enum class Check;
}

// Tools
namespace procrules {
struct AttachedScript;
enum class ActionMoment;
} // namespace procrules

// "Esegui stored procedure" as the text asks for it.
struct StoredButtonState {
    bool visible = false; // the text heads a procedure or function
    QString caption; // "Execute " and the name
    QString name; // the name as written
};

// What an opener hands the editor (TImporter::CreateQueryTable and NewQuery through the
// user port's inputs, EditQuery directly).
struct QueryEditorOpening {
    TImporter* Importer = nullptr;
    QString MasterDriver;
    QString TipoFile;
    QString Tracciato;
    bool UseLocalSQL = false;
    QString SearchOrg; // the filter text of the table search box
    QString TableName; // the table to add at start (empty: none)
    bool TextOnly = false; // the SQL text only: action queries from the table tree
    QString Memo1; // the SQL text to start with
    bool SaveToProject = true; // "Salva nel progetto" shown
    // Read from the inputs "importer", "MasterDriver", "TipoFile", "UseLocalSQL",
    // "Tracciato", "SearchOrg", "table", "textOnly", "Memo1", "SaveToProject".
    static QueryEditorOpening fromInputs(const QVariantMap& inputs);
};

// The enabled state of the window's commands.
struct QueryEditorEnabling {
    bool Run = false; // "Esegui", "Salva nel progetto", "Archivia", "Crea progetto analisi dati"
    bool Field
        = false; // "AddWhile", "Nuovo campo calcolato", "Calc COUNT,...", "Regola IN", "Union1"
    bool Having = false;
    bool SaveView = false; // "Salva come vista"
    bool SaveTextFile = false; // the text file's "Salva modifiche"
    bool SaveQueryFile = false; // the query file's "Salva modifiche"
    bool ConvertLocalSQL = false; // "Converti in LocalSQL"
    bool ClearText = false; // "Pulisci testo query": there is a text to clear
    // "Regole procedure": a connected "CON" endpoint whose procedures can be listed, and a
    // project to keep the rule.
    bool ProcRules = false;
    bool operator==(const QueryEditorEnabling&) const = default;
};

// The model state the enabling reads.
struct QueryEditorState {
    int ActiveWin = -1; // the model's active window, -1 for none
    bool FieldSelected = false; // the active window's field list has a current field
    bool TextEmpty = true; // the SQL text
    bool GroupBy = false; // the model holds an aggregate rule
    bool LocalSQL = false;
    bool TextFile = false; // a text file was opened or saved
    bool QueryFile = false; // a query file was opened or saved
    bool ProcedureDatabase = false; // a connected "CON" endpoint
    bool Project = false; // a project keeps the editor's rules
};

class QueryEditorPresenter {
public:
    explicit QueryEditorPresenter(TQueryManagerQV& model);
    ~QueryEditorPresenter();

    TQueryManagerQV& model() const { return m_model; }

    // ---- Opening ----
    // Binds the model as an opener asks: importer, tracciato, local SQL, the table to add.
    void Open(const QueryEditorOpening& opening);
    const QueryEditorOpening& opening() const { return m_opening; }
    // File origins read into memory go through local SQL unless a connection is there.
    static bool StartsInLocalSql(const QString& kindCode, bool connected);
    // The start-up step (the window's first timer, once): local SQL for a file origin without
    // a connection, the table named by the opener added. A second call does nothing.
    // Errors of adding the table pass to the caller.
    void StartUp(plat::Connection* connection);
    // A project query's diagram: loaded once, by the first call that brings it.
    bool LoadDiagramOnce(const QStringList& editorLines);
    bool DiagramLoaded() const { return m_diagramLoaded; }
    // The height of the page control in a client area of that height: two thirds, at least 290.
    static int PageHeight(int clientHeight);

    // ---- Master text ----
    // "Disabilita schema visuale": checked, the text is the master and is never overwritten.
    bool DisableSchema = false;
    bool Ready = false; // start-up done
    bool AliasMode = false; // "Query con alias"
    // Whether the text is to be written again from the diagram.
    static bool NeedsRegeneration(bool disableSchema, bool textEmpty, bool schemaChanged);
    // The text from the diagram when it is to be regenerated (the model's aliases as
    // AliasMode says); otherwise current. changed tells whether it was.
    QString TextFor(const QString& current, bool* changed = nullptr);
    // The text written from the diagram unconditionally (empty when the diagram makes none).
    QString Regenerate();
    // What the Query page says of the last text written from the diagram: why there is none
    // (not linked tables, no field selected) or which unlinked table it leaves out; empty
    // otherwise, and after the text is typed.
    QString GenerationNote;
    // Typing, pasting or loading a text: the text becomes the master.
    void TextEdited();
    // A table or a rule added from the diagram: the diagram becomes the master again.
    void DiagramEdited();
    // A click on the box: ignored before Ready (false); otherwise the model's schema check
    // follows the box. A user's click that unchecks it asks the caller to regenerate (true).
    bool ClickDisableSchema(bool checked, bool byUser);

    // ---- Command enabling ----
    static QueryEditorEnabling Enabling(const QueryEditorState& state);
    QueryEditorState State(const QString& text) const;

    // "Pulisci testo query" (the window has emptied the text): the model is told the text
    // changed, the text is no longer the SQL example's it came from, nor a procedure's. The
    // diagram stays.
    void ClearText();

    // ---- Result windows ----
    int TakeChildNumber();
    // Forgets the number; the numbering starts again at 0 when none is left.
    void RemoveChild(int number);
    const std::set<int>& Children() const { return m_children; }
    int NextChildNumber() const { return m_next; }

    // ---- Run ----
    // The text as the run takes it: regenerated first when the diagram is the master.
    // In local SQL the tables the text names are added to the model first (AddTablesFromSQL).
    // A text of "<SCRIPT>" blocks runs block by block (a block holding "exeq_commit" is
    // logged, not run). Otherwise the text is planned with the page's and the project's
    // variables, and every piece runs on the model (ExecuteSQL); a piece that returns rows is
    // given to OnResult with its text after substitution and its rows. Before the first piece
    // and after each KeepPainting lets the window paint, and Stop ends the run there. The
    // text as typed goes into the recent-run list. False when a piece failed or the run was
    // stopped.
    bool RunText(const QString& text);
    // The tables of the importer that the text names ('NAME') and the model lacks, added as
    // collapsed windows.
    void AddTablesFromSQL(const QString& text);
    std::function<void()> KeepPainting;
    std::function<void(const QString& statement, plat::MemTable& rows)> OnResult;
    // As OnResult, for a result kept in a file (too large for memory).
    std::function<void(const QString& statement, const std::shared_ptr<plat::ResultSpill>& rows)>
        OnSpilledResult;
    // Stop: the run ends before its next piece, and a statement running on the origin's
    // connection is cancelled (the pieces run there on a worker thread while the window's
    // event loop runs, so the window paints and Stop can be clicked). The run then logs that
    // it stopped, as for a Stop between pieces.
    void RequestStop();
    bool Running() const { return m_running; }

    // Runs
    // The project whose variables a run puts in and which keeps "QVariabili"; not owned.
    TImportManager* Project = nullptr;
    // The "Variabili" page's lines ("key=value").
    std::function<QStringList()> VariableLines;
    // Several statements: the result windows of the last run are closed first (OnCloseResults),
    // each row-returning piece's window is made hidden, and more than one is tiled at the end
    // (OnTileResults).
    std::function<void()> OnCloseResults;
    std::function<void()> OnTileResults;
    // What a run did not do (a script block left out) and why a run failed.
    std::function<void(const QString& line)> Log;
    QStringList LastLog; // the lines of the last run
    // The recent-run list; empty: the per-user "qlist.ini".
    QString RecentFile;
    // The last run was several statements (its result windows start hidden).
    bool MultiRun() const { return m_multi; }
    // The record-limit menu of "Esegui": opens for a text holding SELECT; the limits are
    // enabled when the origin's kind can limit or the text runs as local SQL.
    static bool LimitMenuOpens(const QString& text);
    bool CanLimit() const;
    // A choice of that menu (tags 0 all, 1 first 20, 2 first 100, 3 fields only): the text
    // with its limit, run as one statement without variables.
    bool RunLimited(const QString& text, int tag);
    QStringList RecentRuns() const;
    // "Salva tutto": the lines into "QVariabili" (nothing without a project).
    bool SaveVariables(const QStringList& lines);
    // The model's OnUpdateVar: the given lines whose key the page lacks are added to lines;
    // when any was, "Salva tutto" follows. Returns the number added.
    int UpdateVar(QStringList& lines, const QStringList& given);
    QStringList LoadVariables() const;
    // Tools
    // Stored procedures, rules from action queries, SQL examples, the analysis project
    // (QueryEditorPresenter_Tools.cpp).
    QString StoredProcName; // the procedure the text names, as written
    ProjectEditor* EditorProject() const;
    static std::optional<QString> GetStoredProcName(const QString& text, const QString& driver);
    StoredButtonState UpdateStoredButton(const QString& text);
    bool CanRunStored() const; // a connected "CON" endpoint
    // Creates or alters the procedure: the text runs on the endpoint's connection as it is
    // written (a routine's body names its variables ":name"; no parameter is taken from it).
    // Errors of the server pass on.
    void CreateStoredProc(const QString& text);
    std::vector<procrules::AttachedScript> StoredScripts(const QString& name, int moment) const;
    // Runs the project's scripts for the procedure at that moment (0 before, 1 after) on the
    // endpoint's connection, once ConfirmScripts agreed (throws plat::Error when refused);
    // a SELECT's rows go to OnScriptRows. The number of scripts run.
    int RunStoredScripts(const QString& name, int moment);
    std::function<bool(const QString& name, int moment, const QStringList& scripts)> ConfirmScripts;
    std::function<void(const QString& script, plat::MemTable& rows, bool recordView)> OnScriptRows;
    QStringList StoredProcedures() const; // the database's, from the object inspector
    // The action query as a start, end or every-record rule; the rule's number.
    int SaveAsRule(procrules::ActionMoment moment, const QString& text);
    // An example taken from the library: the project's example number. True for a private one.
    bool TakeExample(qint64 id, const QString& genere);
    void TutorAdded(qint64 id);
    // "Aggiorna nel Tutor" clicked; false when checked with no example tied.
    bool UpdateTutorClick(bool checked);
    // After a run: the private example rewritten with the text when tied and asked.
    void UpdateTutorAfterRun(const QString& text, bool updateChecked);
    // Saves "q_analisi_qv"; the message to tell when refused (empty when saved).
    QString CreateAnalysisProject(const QString& text);

private:
    bool runPieces(const QString& typed, bool limited, int tag);
    void log(const QString& line);
    bool m_multi = false;

public:
    // Saving
    // Where the editor keeps its query (QueryEditorPresenter_Save.cpp). Messages and the
    // names asked for go through plat::Ui.
    QString QueryName; // its name in the project, once given
    QString FileQueryName; // the name a query file gets
    QString QueryFileName; // the *.qrsv last opened or saved
    QString TextFileName; // the *.tqt last opened or saved
    bool FromProject = false; // bound to the project's current saved-query row (SetQuery)
    // The nested editor of an IN or UNION sub-query: its rule goes into ParentQuery.
    TQueryManagerQV* ParentQuery = nullptr; // not owned
    bool InMode = false;
    bool UnionMode = false;
    QString ParentTable, ParentField;
    int CloseKind = -1; // 0 after "Salva nel progetto", 1 after "Salva come vista"
    // The editor's one-row saved-query record (what a query file holds).
    plat::MemTable& Record();
    // "Salva nel progetto": the nested rule into ParentQuery; a bound row rewritten; else a
    // new row under name (empty: QueryName, else asked), checked as it is stored. A
    // procedure's text is refused, never run. Failed checks are told to the user.
    savedqueries::Check SaveQueryToProject(const QString& name, const QString& text, bool asView);
    // "Salva come vista": only on a live connection outside local SQL. The name (QueryName,
    // else asked) is checked, the view made with it quoted, the query saved as a view.
    bool CanSaveAsView() const;
    savedqueries::Check SaveAsView(const QString& text);
    // "Nuova query...": asks the file name; false when none was given.
    bool NewQuery();
    // The file name asked when none was given yet; false when the user gives none.
    bool AskFileQueryName();
    // SetQuery: the window is bound to the project's row, copied into the record.
    void BindProjectRow(plat::DataSet& row);
    // "Save query con nome.." to path, "Salva modifiche" to QueryFileName (false: gone).
    void SaveQueryFileAs(const QString& path, const QString& text);
    bool SaveQueryFileChanges(const QString& text);
    // "Apri query file..": the file into the record, then ShowRecord. Errors pass on.
    QString OpenQueryFile(const QString& path, QString* message);
    // The record shown in the model (origins, diagram); returns its text, the message of a
    // diagram the database cannot rebuild in message. The text becomes the master.
    QString ShowRecord(QString* message);
    // "Salva text query su file.." is refused while the model has external origins.
    bool TextFileRefused() const;
    // "Archivia": the name asked (the record's proposed); -1 nothing saved, 1 a new entry,
    // 0 an entry rewritten.
    QString ArchiveProposal();
    int Archive(const QString& text);
    // An "Archivio Query.." item: false when no entry has that caption's name.
    bool OpenArchived(const QString& caption, QString& text, QString* message);
    QStringList ArchiveNames() const;
    // "queryfile.ini": "path;folder;project;description;QR;" per query file, newest first.
    void AddRecentFile(const QString& path, const QString& sql) const;
    static QString RecentFilesIni();
    static QStringList RecentFiles(const QString& ini = RecentFilesIni());
    static void RemoveRecentFile(const QString& path, const QString& ini = RecentFilesIni());
    // Raised after AddRecentFile wrote the list: the window reads it again.
    std::function<void()> OnRecentFiles;

    // ---- The side panel ----
    // A file double-clicked in the panel's file list is a query file when its upper-cased
    // extension holds "QRSV" (it opens as "Apri query file.." opens one); any other file is
    // SQL text.
    static bool IsQueryFile(const QString& path);
    // The SQL text file: read first (a file that cannot be read throws and changes nothing),
    // then the result let go, the diagram removed, TextFileName the path and the text the
    // master. Returns the file's text.
    QString OpenTextFile(const QString& path);
    // The row to select once row deleted is gone from a list that has count rows left: the
    // same row when it is above 0 and still inside the list, else the last; -1 when none.
    static int RowAfterDelete(int deleted, int count);
    // The folder of the browser's "Recenti": the platform's recent-items folder when it has
    // one (Windows' "Recent"), else the folder of the newest of the recent query files that
    // is still there, else the home folder. appData: the application-data folder that holds
    // "Microsoft/Windows/Recent" (empty: none).
    static QString RecentItemsFolder(const QString& appData, const QStringList& recentFiles);

private:
    ProjectSession& StreamProject();
    std::unique_ptr<plat::MemTable> m_record;
    std::unique_ptr<ProjectSession> m_ownProject;
    TQueryManagerQV& m_model;
    QueryEditorOpening m_opening;
    std::set<int> m_children;
    int m_next = 0;
    bool m_started = false;
    bool m_diagramLoaded = false;
    bool m_stop = false;
    bool m_running = false;
};
