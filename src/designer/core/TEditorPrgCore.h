#pragma once
// The project editor (TEditorPrg) without its window: a project file opened on a project
// model of its own, never run and never connected, whose phases' origin and destination
// settings are edited in name/value grids (PhaseGrids) and written back into the phases and
// the file; the renaming of phases, one database configuration or name spread to every
// phase, the connection test and the switch of one side of every phase to the remote-table
// kind ("QVREST").
//
// Rows are protected by the system's row hooks (RowCipher), as the main window and the
// service protect them, so the file the editor writes opens everywhere. A project that fails
// to open leaves nothing open and nothing to save. Saving writes the phases into the project
// record and the record to the file (atomically, mode 0600); no backup, history or recent
// entry is made.

#include "designer/core/PhaseGrids.h"

#include <QString>
#include <QStringList>
#include <memory>

class QNetworkAccessManager;
class TAES256;
class TImportManager;
class TImporter;
class TMemoReport;

class TEditorPrgCore {
public:
    enum Side { Origin = 0, Destination = 1 };

    TEditorPrgCore();
    ~TEditorPrgCore();
    TEditorPrgCore(const TEditorPrgCore&) = delete;
    TEditorPrgCore& operator=(const TEditorPrgCore&) = delete;

    TImportManager& manager();
    TImporter& endpoint(int side);
    // The scratch endpoint of the remote-table panel's test and profile chooser.
    TImporter& scratch();
    // The log strip: "Begin:", "[] Open:", "[E1078] Error:".
    TMemoReport& log();
    // The remote-table protocol's cipher of the program, for the panel's test (not owned;
    // none: the requests go unencrypted).
    void setCipher(TAES256* cipher);

    // ---- The project file ----

    // Opens the file; the first phase becomes current. False when it cannot be opened (the
    // reason logged as "[E1078] Error:" and returned by lastError()): nothing is open then.
    bool open(const QString& fileName);
    bool isOpen() const { return !m_fileName.isEmpty(); }
    const QString& fileName() const { return m_fileName; }
    const QString& lastError() const { return m_lastError; }
    // Writes the phases into the project record and the record to the file; throws
    // plat::FileError when it cannot be written (the old file stays).
    void saveProject();
    // The same under another name, which becomes the file of the project.
    void saveProjectAs(const QString& fileName);
    // Edits not yet written to the file: grid edits not saved into their phase, renames.
    bool modified() const { return m_gridsEdited || m_fileBehind; }

    // ---- Phases ----

    QStringList phaseNames() const;
    int currentPhase() const { return m_current; }
    // Makes the phase at that position current: its blocks are read into the endpoints and
    // the grids (edits of the previous phase that were not saved are dropped).
    void selectPhase(int index);
    // Renames the phase at that position (in memory; "Save Project" writes it). An empty
    // name is refused (false).
    bool renamePhase(int index, const QString& name);

    // ---- Grids ----

    const phasegrids::SideGrids& grids(int side) const { return m_grids[side & 1]; }
    // The window's edit of a side's grids.
    void setGrids(int side, const phasegrids::SideGrids& grids);
    bool gridsEdited() const { return m_gridsEdited; }

    // "Salva modifiche fase attiva": both sides of the current phase from their grids into
    // the phase, and the project file written.
    void savePhase();
    // "Salva config DB in tutte le fasi": the database grids as they stand now (and a
    // remote side's location) into every phase, each keeping its own "Database" path; the
    // first phase current again; the file written. Returns the number of phases.
    int saveDbConfigAllPhases();
    // "Modifica": the database name of one side in every phase ("DatabaseName" and
    // "Database" rows), each phase saved. An empty name is refused: the refusal text is
    // returned and nothing changes; otherwise an empty text.
    QString setDatabaseAllPhases(int side, const QString& name);

    // ---- Connection tools ----

    struct TestResult {
        bool ran = false; // false: the side has no database connection ("CON")
        bool ok = false;
        QString message; // "Connect", or the server's error with secrets masked
    };
    // Whether "Test connection" and "Set connection" act on the side.
    bool hasDatabaseConnection(int side) const;
    // Connects with the rows of the side's database grid; the connection stays open.
    TestResult testConnection(int side);
    // "Set connection" confirmed: the edited parameter lines become the database grid
    // (unsaved until the phase is saved).
    void setConnectionLines(int side, const QStringList& lines);

    // The remote-table panel.
    struct RestPanel {
        QString url;
        QString port;
        QString apiKey;
        QString profile;
        QString catalog;
        QString schema;
        bool localSql = false;
        bool notJson = false; // "Not Use Firedac JSON Format"
    };
    // "Default Params": the loopback server, port 8080 and the default API key of the
    // settings file (lotrax.ini [Rest] "ApiKey"); profile empty, local SQL off.
    static void restDefaults(RestPanel& panel, const QString& settingsFile);
    // The refusal of the panel's values ("Parametri incompleti" without URL or port; with
    // needKey, "Inserire ApyKey" without an API key, which the block could not keep); empty
    // when they will do.
    static QString restRefusal(const RestPanel& panel, bool needKey);
    // "Test": the server's table names (first one in message); an error's text otherwise.
    TestResult testRest(const RestPanel& panel);
    // "..": the REST profile chooser of the server; the chosen name, empty when cancelled.
    QString chooseProfile(const RestPanel& panel);
    // The question "Cambia in REST" asks before it changes anything.
    QString switchQuestion(int side) const;
    // "Cambia in REST": every phase's side switched to the remote-table kind with the
    // panel's server, its database parameters gone, each phase saved. Returns the number
    // of phases changed.
    int switchToRest(int side, const RestPanel& panel);

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
    QString m_fileName;
    QString m_lastError;
    int m_current = -1;
    phasegrids::SideGrids m_grids[2];
    bool m_gridsEdited = false;
    bool m_fileBehind = false;

    void clear();
    void gotoPhase(int index);
    void loadPhase();
    void storeSide(int side);
    void writeFile(const QString& fileName);
};
