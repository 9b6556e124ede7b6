#pragma once
// The run of chosen phases of a project ("Esegui progetti"), without its window: the phases
// in their execution order, each with its tick, one selected; moving a phase up or down
// rewrites the order of every phase; the ticked phases run in list order, or the selected one
// alone. The window TMultiProjectImport binds its check list to this model (DisplayRole: the
// phase name, CheckStateRole: the tick) and its buttons to the commands; the start of a
// project of several phases (TImportManager::ClickAvvio) asks for that window, and an
// unattended start runs every phase through this class with no window.
//
// A phase that is not ticked is never touched: the emptying of the destination that a
// sequence starts with (rule kind 48) is the rule of the first phase that runs, and is
// applied only when it runs. A stop during a run ends the running phase at its next record
// and starts no further phase; the outcome says how many phases ran.
//
// Main thread only. The run lets the window process its events after every phase (the record
// loop does so within a phase).

#include "platform/rtl/CheckedNameList.h"

#include <QString>
#include <QStringList>

class ProgressSink;
class TImportManager;

class TMultiProjectImportCore : public plat::CheckedNameList {
    Q_OBJECT

public:
    explicit TMultiProjectImportCore(TImportManager& project, QObject* parent = nullptr);
    ~TMultiProjectImportCore() override;

    // What a run command did.
    struct Outcome {
        int chosen = 0; // phases the command was to run (ticked and still in the project)
        int ran = 0; // phases run to their end
        bool stopped = false; // the stop came before every chosen phase had run
        bool failed = false; // a phase failed; RunError of the project says why
        QString stoppedAt; // the phase running when the stop came; empty when none
    };

    // The main window's progress bar, stepped once per phase (not in a hidden run); the bar
    // of the phases done; the bar of the records of the running phase. Each may be null.
    ProgressSink* MainProgress = nullptr;
    ProgressSink* PhaseProgress = nullptr;
    ProgressSink* RecordProgress = nullptr;
    // A run nobody watches (a project run by name or from a group): it shows no message.
    bool Unattended = false;

    // The phases in their stored order, every one ticked, the current phase selected.
    void Load();

    // -1 when nothing is selected.
    int ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int index);
    // The selected phase one place up or down (nothing at the ends; down with nothing
    // selected selects the first), then the order of every phase rewritten as the list
    // shows it and the project marked modified. Nothing moves during a run.
    void MoveUp();
    void MoveDown();

    // "Esegui selezionati": the ticked phases in list order; a phase without ticked rules is
    // passed over, the first failure ends the run. Shows the summary lines in the window
    // "TRiepologo_dlg" (input "lines"), or "Procedura terminata", or how far a stopped run
    // got, unless the run is hidden or unattended.
    // RunFailed and RunError of the project tell the sequence's outcome.
    Outcome RunChecked();
    // "Esegui attivo": the selected phase alone; nothing without a selection.
    Outcome RunSelected();
    // "Annulla" during a run: the running phase ends at its next record and no further phase
    // starts. Outside a run nothing happens.
    void Stop();
    bool Running() const { return m_running; }

    // The message RunChecked shows for an outcome (empty: none, as after a failure, which
    // the run itself reports).
    QString ReportText(const Outcome& outcome) const;

private:
    void move(int from, int to);
    void renumber();
    bool runPhase(const QString& name, bool summary);

    TImportManager& m_project;
    int m_itemIndex = -1;
    bool m_running = false;
};
