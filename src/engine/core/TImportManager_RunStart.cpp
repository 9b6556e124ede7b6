// Starting and stopping runs: the start and stop buttons, a phase of a sequence, and the
// runs nobody watches (a project by name, a run-list entry, all phases, the service). The
// unattended runs never wait for an answer, put their flags back when they end, and write
// their files only into the project's folder or the private temporary folder.

#include "engine/core/PhaseRun.h"
#include "engine/core/RunText.h"
#include "engine/core/TMultiProjectImportCore.h"
#include "platform/ui/LangText.h"
#include "project/core/TImportManager.h"

#include "endpoints/core/TImporter.h"
#include "endpoints/core/ValueListSink.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/sys/AtomicSave.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Lang.h"
#include "platform/ui/Ui.h"
#include "project/core/CommandButton.h"
#include "project/core/RuleListModel.h"
#include "runlog/core/TMemoReport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>

#include <exception>

namespace {

using runtext::txt;

QString nowText()
{
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(now.time(), QLocale::LongFormat);
}

void raise(const TOnAfterClientLogin& event, QObject* sender)
{
    if (event)
        event(sender);
}

// The save a start makes before its run. Only a project with changes is written: an
// unchanged one already is its file, which is left as it is. The version the save replaces
// is kept in ".bak", so that what the user only tried can be undone, and the log says that
// the project was saved (the window shows it through OnAfterSaveProject).
void saveBeforeRun(TImportManager& pm)
{
    const TStateProject state = pm.GetStato();
    if (state != spNew && state != spModified)
        return;
    const QString file = pm.GetProjectFileName();
    const QString bak = plat::ChangeFileExt(file, QStringLiteral(".bak"));
    if (QFileInfo::exists(file) && !pm.RunByName && !pm.IsProjectLocked())
        plat::copyFileAtomically(
            file, bak, QStringLiteral("project file"), plat::FileAccess::Private);
    if (pm.Save())
        pm.RunLog(txt("IDS_RUN_SAVED",
                      "Progetto salvato prima dell'avvio: %1 (la versione "
                      "precedente è in %2)")
                      .arg(file, bak),
            true);
}

// Puts a flag back when the scope ends, also on an exception.
template <typename T> class Restore {
public:
    explicit Restore(T& ref)
        : m_ref(ref)
        , m_value(ref)
    {
    }
    ~Restore() { m_ref = m_value; }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    T& m_ref;
    T m_value;
};

} // namespace

void TImportManager::SetAvvio(CommandButton* button)
{
    Avvio = button;
    if (button)
        button->setOnClick([this] { ClickAvvio(nullptr); });
}

void TImportManager::SetFerma(CommandButton* button)
{
    Ferma = button;
    if (button)
        button->setOnClick([this] { ClickFerma(nullptr); });
}

void TImportManager::ClickAvvio(QObject* Sender)
{
    Q_UNUSED(Sender);
    const bool silent = Importazione_hide();
    // Nobody answers the variables dialog of an unattended run: the variables it was given
    // stand.
    if (AskUser && !GetMapVarSost().empty() && tblProject && tblProject->Active()
        && !tblProject->IsEmpty()) {
        const plat::Field* show = tblProject->FindField(QStringLiteral("ShowParamStart"));
        if (show && !show->IsNull() && show->AsBoolean()) {
            bool confirmed = false;
            SetVarPrg(confirmed);
            if (!confirmed)
                return;
        }
    }
    if (IsProjectAnalisi()) {
        CheckAnalisi(true);
        return;
    }
    if (RuleListModel* list = ListBoxRegole()) {
        bool any = false;
        for (int i = 0; i < list->Count() && !any; ++i)
            any = list->GetChecked(i);
        if (!any) {
            RunFailed = true;
            RunError = QStringLiteral("No rules checked");
            if (AskUser && !silent)
                plat::Ui::instance().warn(RunError);
            else
                RunLog(RunError, true);
            return;
        }
    }

    StopImport = false;
    StopImport2 = false;
    RunSummary.clear();
    raise(OnStartImport, this);
    if (!silent) {
        if (Avvio)
            Avvio->setEnabled(false);
        if (Ferma)
            Ferma->setVisible(true);
    }
    // Whatever happens in the run, the buttons and the host's panels come back; a route that
    // ends in an exception (the multi-file route too) gives them back in every mode.
    struct Completion {
        TImportManager& pm;
        bool silent;
        int exceptions = std::uncaught_exceptions();
        ~Completion()
        {
            const bool failing = std::uncaught_exceptions() > exceptions;
            // The host hears the end of every run it heard start, so what it locked for the
            // run comes back; a silent run that went well leaves the buttons as they were.
            if (!silent || failing) {
                if (!silent && pm.Ferma)
                    pm.Ferma->setVisible(false);
                if (pm.Avvio)
                    pm.Avvio->setEnabled(true);
            }
            raise(pm.OnEndImport, &pm);
        }
    } completion { *this, silent };

    TImporter* org = GetImporterOrg();
    if (org && org->FileKind() == endpoint::Kind::Track) {
        ImportaAllFile(true);
        return;
    }
    const QStringList phases = PhaseNames();
    // The project is saved before a run the user starts; a run nobody watches leaves its
    // file as it is.
    const bool saveFirst = !unattendedRun(*this) && !GetProjectFileName().isEmpty();
    if (phases.size() <= 1) {
        if (AskUser && saveFirst)
            saveBeforeRun(*this);
        Importa(false, false, nullptr);
        // A run the user watched ends with its summary and the word that it is over, in
        // one message.
        if (AskUser && !silent && !RunFailed && !StopImport && !RunSummary.isEmpty())
            plat::Ui::instance().inform(RunSummary.join(QLatin1Char('\n')) + QStringLiteral("\n\n")
                + plat::Lang::tr(
                    QStringLiteral("IDS_MI01"), QStringLiteral("Procedura terminata")));
        return;
    }
    if (saveFirst)
        saveBeforeRun(*this);
    // The phases run from the window "Esegui progetti", where the user chooses and orders
    // them; nobody chooses in a run nobody watches: every phase runs in its stored order.
    const QString current = CurrentPhaseName();
    if (unattendedRun(*this) || !AskUser) {
        TMultiProjectImportCore sequence(*this);
        sequence.Unattended = true;
        sequence.MainProgress = ProgressBarImport;
        sequence.Load();
        sequence.RunChecked();
    } else {
        plat::Ui::instance().runDialog(QStringLiteral("TMultiProjectImport"),
            { { QStringLiteral("manager"), QVariant::fromValue(static_cast<QObject*>(this)) } });
    }
    const bool failed = RunFailed;
    const QString why = RunError;
    if (!silent && !current.isEmpty() && current != CurrentPhaseName()
        && PhaseNames().contains(current, Qt::CaseInsensitive))
        AttivaSubProject(current);
    UpdateCaptionAvvio();
    RunFailed = failed;
    RunError = why;
}

void TImportManager::ClickFerma(QObject* Sender)
{
    Q_UNUSED(Sender);
    StopImport = true;
    StopImport2 = true;
    if (!Importazione_hide() && Ferma)
        Ferma->setVisible(false);
}

void TImportManager::ImportCurSubProject(bool summary, bool skipRuleCheck, QStringList* runLog)
{
    raise(OnUpdateBallons, this);
    Importa(summary, skipRuleCheck, runLog);
}

void TImportManager::OpenProjectName(const QString& path, const QString& varAssign)
{
    Restore<bool> askPassword(AskPassword);
    Restore<bool> runByName(RunByName);
    AskPassword = false;
    RunByName = true;
    Open(path, varAssign);
    if (GetProjectFileName().isEmpty())
        throw plat::FileError(path, txt("IDS_RUN6", "Progetto non aperto: %1").arg(path));
}

bool TImportManager::ExecuteProjectSchedule(const QString& entry, const QString& varAssign)
{
    if (ValueListEditor)
        ValueListEditor->setLines({});
    const QStringList fields = entry.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (fields.isEmpty())
        return true;
    const QString file = fields.first().trimmed();
    const QStringList params = fields.mid(1);
    if (ValueListEditor)
        ValueListEditor->setLines(params);
    if (file.toUpper().endsWith(QLatin1String(".EXE"))) {
        // A program is started directly with an empty argument list: no shell reads it.
        // A program that does not start is a failed entry, never one passed over.
        RunFailed = !QProcess::startDetached(file, {});
        RunError = RunFailed ? txt("IDS_RUN7", "Programma non avviato: %1").arg(file) : QString();
        if (RunFailed)
            RunLog(RunError, true);
        return false;
    }
    ExecuteProject(file, varAssign);
    return true;
}

void TImportManager::ExecuteProject(const QString& path, const QString& varAssign)
{
    Restore<bool> askUser(AskUser);
    Restore<bool> askPassword(AskPassword);
    Restore<bool> runByName(RunByName);
    const bool wasSilent = Importazione_hide();
    struct SilentBack {
        TImportManager& pm;
        bool value;
        ~SilentBack() { pm.SetImportazioneHide(value); }
    } silentBack { *this, wasSilent };

    SetImportazioneHide(true);
    AskUser = false;
    AskPassword = false;
    AddReportLine(path + QStringLiteral(" open") + nowText());
    OpenProjectName(path, varAssign);
    bool isMemory = false;
    if (TImporter* org = GetImporterOrg())
        if (plat::DataSet* ds = org->GetDB(isMemory); ds && ds->Active())
            ds->First();
    RunByName = true;
    const qint64 refusedBefore = RefusedRecords;
    const qint64 cutBefore = CutRecords;
    ClickAvvio(nullptr);
    // A run that dropped records for values their fields refused, or stored texts cut to
    // their fields, ended, but is no success: the report says how many, the log names each.
    const qint64 refused = RefusedRecords - refusedBefore;
    const qint64 cut = CutRecords - cutBefore;
    if (RunFailed)
        AddReportLine(
            path + QStringLiteral(" failed ") + nowText() + QStringLiteral(" ") + RunError);
    else if (refused > 0 || cut > 0)
        AddReportLine(path + QStringLiteral(" errors ") + nowText() + QStringLiteral(" ")
            + runtext::valueErrors(refused, cut));
    else
        AddReportLine(path + QStringLiteral(" success ") + nowText());
    if (ValueListEditor)
        ValueListEditor->setLines({});
    const QString folder = QFileInfo(path).absolutePath();
    const QStringList lines = ReportList();
    plat::saveFileAtomically(
        plat::joinPath(folder, QStringLiteral("process.txt")),
        [&](QIODevice& out) {
            out.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        },
        QStringLiteral("process.txt"), plat::FileAccess::Private);
}

bool TImportManager::ImportAll()
{
    QStringList report;
    Restore<QStringList*> fileReport(FileReport);
    FileReport = &report;
    bool ok = true;
    try {
        TImporter* org = GetImporterOrg();
        if (org && org->FileKind() == endpoint::Kind::Track) {
            ImportaAllFile(false);
            if (RunFailed)
                throw plat::Error(RunError);
        } else {
            const QStringList phases = PhaseNames();
            int ran = 0;
            // A stop (the stop button, the service's stop) ends the sequence: no further phase
            // starts, and the run is a failed one that says where it stopped.
            const auto stopped = [&](const QString& at) {
                if (!StopImport && !StopImport2)
                    return;
                RunFailed = true;
                RunError = at.isEmpty()
                    ? txt("IDS_MI02", "Esecuzione interrotta: %1 fasi di %2 completate")
                          .arg(ran)
                          .arg(phases.size())
                    : txt("IDS_MI03",
                        "Esecuzione interrotta durante la fase %1: %2 fasi di %3 completate")
                          .arg(at)
                          .arg(ran)
                          .arg(phases.size());
                throw plat::Error(RunError);
            };
            for (const QString& name : phases) {
                stopped(QString());
                RunLog(
                    plat::txt("RunStart_OpenPhase", "Apertura fase[") + name + QStringLiteral("] "),
                    true);
                AttivaSubProject(name);
                RunLog(
                    plat::txt("RunStart_StartPhase", "Avvio fase[") + name + QStringLiteral("] "),
                    true);
                ImportCurSubProject(true, true, ReportToFile ? &report : nullptr);
                QCoreApplication::processEvents();
                // A stopped phase failed too; the phase's own line said where it stopped.
                stopped(name);
                if (RunFailed)
                    throw plat::Error(RunError);
                ++ran;
            }
        }
    } catch (const std::exception& e) {
        ok = false;
        RunLog(QStringLiteral("[E102] Exception [") + QString::fromUtf8(e.what())
                + QStringLiteral("]"),
            true);
    }
    if (ReportToFile && MemoInfo) {
        for (const QString& line : report)
            MemoInfo->AddR(line);
        // The report goes into the private temporary folder, never a shared fixed name.
        const QString name = QStringLiteral("~")
            + QFileInfo(GetProjectFileName()).completeBaseName() + QStringLiteral(".TXT");
        LastReportFile = plat::joinPath(plat::Folders::tempDir(), name);
        const QStringList all = MemoInfo->FullList();
        plat::saveFileAtomically(
            LastReportFile,
            [&](QIODevice& out) {
                out.write((all.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
            },
            name, plat::FileAccess::Private);
    }
    return ok;
}

void TImportManager::ImportaDaService(QStringList& log)
{
    StopImport2 = false;
    const QStringList phases = PhaseNames();
    if (!phases.isEmpty())
        CheckCancelDestMultiImport(phases.first());
    for (qsizetype i = 0; i < phases.size(); ++i) {
        const QString& name = phases[i];
        // The first phase is current already, with its destination as the preparation left it.
        if (i > 0)
            AttivaSubProject(name);
        log << QStringLiteral("Start >> ") + name;
        ImportCurSubProject(false, false, &log);
        log << QStringLiteral("End >> ") + name;
        // A stop ends the sequence as it ends the window's: no further phase starts.
        if (StopImport || StopImport2) {
            RunFailed = true;
            RunError = txt(
                "IDS_MI03", "Esecuzione interrotta durante la fase %1: %2 fasi di %3 completate")
                           .arg(name)
                           .arg(i)
                           .arg(phases.size());
            throw plat::Error(RunError);
        }
        if (RunFailed)
            throw plat::Error(RunError);
    }
}

bool TImportManager::RunProjectUnattended(
    const QString& path, const QString& varAssign, QStringList* log)
{
    Restore<bool> askUser(AskUser);
    Restore<bool> askPassword(AskPassword);
    Restore<bool> runByName(RunByName);
    Restore<TMemoReport*> memo(MemoInfo);
    TMemoReport ownLog;
    if (!MemoInfo)
        MemoInfo = &ownLog;
    const int first = int(MemoInfo->FullList().size());
    AskUser = false;
    AskPassword = false;
    RunByName = true;
    struct CopyLog {
        TMemoReport* memo;
        int first;
        QStringList* log;
        ~CopyLog()
        {
            if (log)
                *log << memo->FullList().mid(first);
        }
    } copyLog { MemoInfo, first, log };
    // A stop asked for an earlier run is not this run's.
    StopImport = false;
    StopImport2 = false;
    OpenProjectName(path, varAssign);
    return ImportAll();
}
