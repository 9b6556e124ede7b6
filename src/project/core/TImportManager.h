#pragma once
// TImportManager: the open project and the owner of both import engines. A host (the main
// window, the project editor, the schema designer, the scheduler service) creates one, hands
// it the controls it drives (ProjectControls) and binds the two endpoints and the table tree
// with SetImporter. It is made of parts, each in its own header: the project's content
// (ProjectDocument), what a run reads and leaves (RunState), the host's controls and events
// (ProjectControls), the editing of the rules through those controls (ProjectEditor) and the
// project's files, phases and windows (ProjectSession). This class adds the run: its entry
// points, the start and stop buttons, the run-time services of the engines, the upload and
// the worker threads. A part of the program that needs only the content includes
// ProjectDocument.h.
//
// The endpoints reach it through ProjectLink (the endpoints library sits below this one).
// Everything runs on the main thread.

#include "project/core/ProjectSession.h"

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

class TImportManager : public ProjectSession {
public:
    explicit TImportManager(QObject* Owner = nullptr);
    ~TImportManager() override;

    TImportManager(const TImportManager&) = delete;
    TImportManager& operator=(const TImportManager&) = delete;

    // ---- Binding ----

    // Binds the two endpoints and tells each its project; a tree, when given, is bound too
    // (the tree learns its project when it binds itself to the endpoints). Returns this.
    TImportManager* SetImporter(TImporter* org, TImporter* dest, TTreeViewImp* tree);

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
    // ---- Worker threads of a run ----
    //
    // Query rules and Firebase writes may run on worker threads beside the record loop; the
    // engine's RunThreads (engine/core/RunThreads.h) starts them, counts those that have not
    // ended yet and waits for them, by this manager's log and limits (MaxThread,
    // ThreadWaitMs). Made on first use, a child of the manager.
    RunThreads& Threads();

private:
    RunThreads* m_threads = nullptr;

public:
    // ---- Values of a run ----

    // The field as a number (under the origin settings); 0 for texts that are no number,
    // dates, blobs.
    double GetValore(const plat::Field& field) const;
};
