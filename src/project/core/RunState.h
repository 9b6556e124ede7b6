#pragma once
// RunState: what a run of the project's phases reads and leaves: the switches a host or the
// command line sets, the date settings, the stop flags, the counters and the outcome of the
// last run, the lookup state of the record loop, the upload's server and the waits for the
// worker threads. Plain data; TImportManager is one, and the engine reads and writes it.

#include "platform/rtl/FormatSettings.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace plat {
class DataSet;
}

class RunState {
public:
    RunState();

    // Row-obscuring mode: with 1 the row hooks are used when assigned.
    int Version = 0;
    // Most worker threads of a run (query rules, Firebase writes) at once.
    int MaxThread = 40;
    // Forces the record-by-record run instead of the batch run.
    bool DisableOptimize = false;
    // Set by the host when the program was started with command-line parameters: rule
    // files are then never saved on the user's behalf.
    bool HasCommandLineParams = false;

    // ---- Dates of a run ----

    // Both start from the system locale with "DD/MM/YYYY" as long and short date format
    // and "/" as date separator. The storage settings read and write dates kept in rule
    // parameters; the origin settings read origin texts and are changed by the date-format
    // rules of a run.
    plat::FormatSettings FormatSettingOrigine;
    plat::FormatSettings DateSettingStorage;
    plat::FormatSettings GetDateSettingStorage() const { return DateSettingStorage; }

    // ---- Run flags and lists ----

    // Set by a run of a project by name; never cleared.
    bool RunByName = false;
    // The project password is asked when a project is opened (a run by name clears it).
    bool AskPassword = true;
    // The two stop flags of the stop button; either one ends the record loop.
    bool StopImport = false;
    bool StopImport2 = false;
    bool ImportFinished = true;
    // Summary lines of the last run, and the report lines of runs by name.
    QStringList RunSummary;
    const QStringList& ReportList() const { return m_reportList; }
    void AddReportLine(const QString& line) { m_reportList.append(line); }
    void ClearRep() { m_reportList.clear(); }
    void ResetAnteprima() { m_anteprima = false; }
    void SetAnteprima(bool value) { m_anteprima = value; }
    bool Anteprima() const { return m_anteprima; }
    void SetImportazioneHide(bool value) { m_importazioneHide = value; }

    // ---- The outcome of a run ----

    // The manager may ask the user (project password, save before a single-phase run).
    bool AskUser = true;
    // Set by the command line's "-n:": an all-phases run writes its report to a file.
    bool ReportToFile = false;
    // The report lines of an all-phases run in ReportToFile mode; null outside one.
    QStringList* FileReport = nullptr;
    // The file the last ReportToFile run wrote (in the private temporary folder).
    QString LastReportFile;
    // The outcome of the last Importa: failed (also refused) and why.
    bool RunFailed = false;
    QString RunError;
    // The counters of the last Importa.
    struct RunCounts {
        int processed = 0;
        int inserted = 0;
        int updated = 0;
        int deleted = 0;
        int discarded = 0;
        // Records read that the run passed over by design: a key update that found no
        // counterpart and adds none, or found one its mode leaves alone.
        int skipped = 0;
        // Lines of the origin its reader did not load (no record in them), each named in the
        // log as it read them.
        int leftOut = 0;
        // Among the discarded: records dropped because a value did not fit its field (each
        // value named in the log). Such a run ended, but with errors.
        int refused = 0;
        // Records whose texts were cut to their fields' size and stored so (each value named
        // in the log): such a run ended too, but with errors.
        int cut = 0;
    };
    RunCounts LastRunCounts;
    // The records every run of this manager dropped for a refused value, added up: a caller
    // compares it before and after a run to tell a run with errors from a clean one.
    qint64 RefusedRecords = 0;
    // The same for the records stored with a text cut to its field.
    qint64 CutRecords = 0;
    // Why the last text or number accept test failed; emptied for every record.
    QString MessageText;
    // The counters of kind-8 rules: "name;value" lines.
    QStringList ListaContatori;
    int AutoIncStart = 0;
    // Updates of the last batch run that its change check let through.
    int ChangedCount = 0;

    // ---- The lookups of the record loop ----

    // Lookups (kinds 17, 68 and the sub-rules 18, 27, 28, 29 of a link number).
    // The lookup table positioned on the record of the last search that found one; null
    // after a search that found nothing. Not owned.
    plat::DataSet* CurTableLocate = nullptr;
    // Records discarded in the run (the record loop resets it at the start of a run).
    int DiscardCount = 0;
    // The text edit of a kind 27, 28 or 29 sub-rule on a value of the found lookup record
    // (bound to the string-edit writers): kind, the sub-rule's parameter text, the value;
    // returns the edited value. Unbound: those sub-rules change nothing.
    std::function<QString(int kind, const QString& parametri, const QString& value)> LookupTextEdit;
    plat::DataSet* GetCurTableLocate() const { return CurTableLocate; }

    // ---- The result file upload's server ----

    // How the upload client reaches its server. SendFileFtp sets host and user name on every
    // call; the rest is configuration a host may change. The password is never kept here.
    struct TFtpClient {
        QString Host; // "name" or "name:port"; a bare name takes Port
        QString Username;
        int Port = 21;
        bool Passive = true; // false: active mode, the server connects back
        bool UseTls = true; // FTPS (AUTH TLS, certificate checked) when the server offers it
        int ConnectTimeout = 30; // seconds to reach the server
        int ResponseTimeout = 60; // seconds to wait for any one reply of the server
        // A transfer slower than LowSpeedLimit bytes a second for LowSpeedTime seconds is
        // abandoned.
        int LowSpeedLimit = 1;
        int LowSpeedTime = 60;
    };
    TFtpClient ftpServer;

    // ---- Worker threads and names ----

    // How long a wait for threads may go without any thread ending.
    int ThreadWaitMs = 60000;
    // The phase a run's log lines name when the project has no current phase (a headless
    // host sets it); the run reads it and never changes it. The run's datasets and its other
    // state travel in the engine's run context (engine/core/RunRecords.h).
    QString RunPhaseName;

    // ---- The private SQL example ----

    // The private SQL example open in an editor (its ID), -1 when none.
    int IdTutor = -1;
    // The private example table; empty: "REDIDEZE/PRIVATE/PRIVATE.BIN" in the maker's
    // folder of the user's data home.
    QString PrivateTutorFile;

protected:
    QStringList m_reportList;
    bool m_anteprima = false;
    bool m_importazioneHide = false;
};
