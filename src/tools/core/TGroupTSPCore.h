#pragma once
// What the window "Gruppo progetti" does, without the window: an ordered list of project files,
// each with a tick, kept in a group file (GroupFile); one project opened or started; and the
// group run, which opens and runs every ticked project one after another. The window binds its
// check list to this model (DisplayRole: the path, CheckStateRole: the tick) and its buttons
// to the commands.
//
// The group run asks nothing while it runs: a changed project open in the workbench is offered
// for saving once, before the run starts; then the unattended flags are set before the first
// project opens, so no project asks to be saved, no run shows its windows or its summary, and
// the run log keeps every project's lines. Until the run ends the user interface is a headless
// one: whatever a project would still ask gets its default answer, told in the run log. A project
// that cannot be opened ends the run (the error passes on); a project whose run fails is logged and
// named in the outcome, and the run goes on with the next. "Annulla" (Stop) or the workbench's stop
// button lets the running project finish and starts no further one.
//
// Main thread only; the run lets the window paint before each project (the record loop does so
// within a project).

#include "tools/core/GroupFile.h"

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <functional>

class ProgressSink;
class TImportManager;

class TGroupTSPCore : public QAbstractListModel {
    Q_OBJECT

public:
    explicit TGroupTSPCore(TImportManager* manager, QObject* parent = nullptr);
    ~TGroupTSPCore() override;

    TImportManager* ImportManager = nullptr;
    // The group file last loaded or saved; empty: the next save asks for a name.
    QString GroupFileName;
    // The run's bar: one step per item, plus one.
    ProgressSink* Progress = nullptr;
    // The run's line ("Process.." and the project's file name).
    std::function<void(const QString&)> OnStatus;
    // A group file was loaded or saved: the window's recent group files take it.
    std::function<void(const QString&)> OnGroupFile;

    int Count() const { return int(m_items.size()); }
    QString Path(int index) const;
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
    QList<GroupEntry> Items() const { return m_items; }
    int ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int index);

    // Loads the group file in place of the list: the projects that no longer exist are left
    // out, each named in the run log. Throws plat::FileError when it cannot be read.
    void LoadGroup(const QString& fileName);
    // Writes the list into fileName, which becomes GroupFileName and is handed to the
    // workbench's recent list. Throws plat::FileError when it cannot be written.
    void SaveGroup(const QString& fileName);
    // Empties the list and forgets the group file.
    void New();
    // Appends the files, each ticked.
    void Add(const QStringList& files);
    void RemoveSelected();
    // The selected item one place up or down, kept selected (nothing at the ends).
    void MoveUp();
    void MoveDown();

    // The selected project opened in the workbench after the save question; false when
    // nothing is selected or the user cancelled. Errors of the open pass on.
    bool OpenSelected();
    // OpenSelected, then the project's import started as the start button starts it.
    bool ImportSelected();

    struct Outcome {
        int chosen = 0; // ticked projects
        int ran = 0; // projects whose run ended well
        bool cancelled = false; // the save question was cancelled: nothing ran
        bool stopped = false; // a stop came before every ticked project had run
        QStringList failed; // projects whose run failed, each with why
    };
    // The group run ("Importa selezionati").
    Outcome RunChecked();
    // The message that ends a run: "Procedura terminata", and the projects that failed.
    static QString OutcomeText(const Outcome& outcome);
    // "Annulla" during a run: no further project starts.
    void Stop() { m_cancelled = true; }
    bool Running() const { return m_running; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void log(const QString& line) const;
    void move(int from, int to);

    QList<GroupEntry> m_items;
    int m_itemIndex = -1;
    bool m_cancelled = false;
    bool m_running = false;
};
