// The current phase over several files of a fixed-layout text origin, and the emptying of
// the destination that a sequence of phases or files starts with (rule kind 48).
//
// The sequence is checked against the phase being run (never a file name taken for a phase
// name), asks its question only when someone can answer it, ends at the first failed file or
// at the stop button, and empties a database destination inside the transaction of the first
// run, so that a failed first run gives the rows back.

#include "engine/core/RunTables.h"
#include "engine/core/RunText.h"
#include "project/core/TImportManager.h"

#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/StatusSink.h"
#include "endpoints/core/TImporter.h"
#include "platform/ui/Lang.h"
#include "platform/ui/Ui.h"
#include "runlog/core/TMemoReport.h"

#include <QCoreApplication>
#include <QVariant>

namespace {

using runtext::txt;

bool hasActiveRule(const std::map<int, tRegola>& rules, TTipoRegola kind)
{
    for (const auto& [number, rule] : rules) {
        Q_UNUSED(number);
        if (rule.Attiva && rule.Tipo == kind)
            return true;
    }
    return false;
}

// The files the user ticked, kept only when they are files of the origin's list, in the
// order the user gave.
QStringList listedOnly(const QStringList& ticked, const QStringList& listed)
{
    QStringList out;
    for (const QString& file : ticked)
        if (listed.contains(file, Qt::CaseInsensitive) && !out.contains(file, Qt::CaseInsensitive))
            out << file;
    return out;
}

// The destination emptied before a sequence: a file table is read first, so that the rows
// emptied are the ones the file holds; a database table is emptied inside the run's
// transaction.
void emptyDestination(TImportManager& pm, TImporter& dest, bool silent)
{
    if (dest.DriverKind() != endpoint::Driver::Connection)
        openedRunTable(dest, -1);
    const int deleted = dest.EmpyDB();
    if (!silent && pm.MemoInfo) {
        pm.MemoInfo->AddR(txt("IDS_IM16", "Svuota tabella destinazione.."));
        pm.MemoInfo->AddR(
            txt("F16", "Cancellati") + QStringLiteral(": ") + QString::number(deleted));
    }
}

} // namespace

bool TImportManager::CheckCancelDestMultiImport(const QString& phase)
{
    // The phase already current is not loaded again: that would drop what the user changed
    // in it and what the sequence has prepared on its endpoints.
    if (!phase.isEmpty() && phase.compare(CurrentPhaseName(), Qt::CaseInsensitive) != 0)
        AttivaSubProject(phase);
    if (!hasActiveRule(MapRegole, kindNumber(RuleKind::EmptyDestinationMulti)))
        return false;
    if (TImporter* dest = GetImporterDest())
        emptyDestination(*this, *dest, Importazione_hide());
    return true;
}

void TImportManager::ImportaAllFile(bool interactive)
{
    RunFailed = false;
    RunError.clear();
    const bool silent = Importazione_hide();
    TImporter* org = GetImporterOrg();
    TImporter* dest = GetImporterDest();
    if (!org || !dest) {
        RunFailed = true;
        RunError = txt("IDS_RUN3", "Fase %1 non eseguita: origine o destinazione non impostata")
                       .arg(CurrentPhaseName());
        RunLog(RunError, true);
        return;
    }
    // Nobody watches a run by name: it never waits for the window or the question.
    const bool ask = AskUser && !RunByName;

    // The text files of the origin's folder.
    org->GetTableNames();
    const QStringList listed = org->GetListTable()->Strings();
    QStringList files = listed;
    bool emptyAsked = false;
    if (interactive && ask) {
        QVariantMap inputs;
        inputs.insert(QStringLiteral("files"), listed);
        inputs.insert(QStringLiteral("manager"), QVariant::fromValue(static_cast<QObject*>(this)));
        const plat::Ui::DialogResult r
            = plat::Ui::instance().runDialog(QStringLiteral("TMultiImportFile"), inputs);
        if (!r.accepted)
            return;
        files = listedOnly(r.outputs.value(QStringLiteral("files")).toStringList(), listed);
        emptyAsked = r.outputs.value(QStringLiteral("emptyDestination")).toBool();
    }
    if (files.isEmpty()) {
        RunLog(txt("IDS_RUN10", "Nessun file da importare in %1").arg(org->PathDatabase), true);
        if (interactive && ask)
            plat::Ui::instance().inform(txt("IDS_MF3", "Procedura terminata"));
        return;
    }

    bool emptied = CheckCancelDestMultiImport(CurrentPhaseName());
    if (!emptied && emptyAsked) {
        emptyDestination(*this, *dest, silent);
        emptied = true;
    }
    if (!emptied) {
        const QString question = txt("IDS_MF1", "Pulire la tabella destinazione?");
        bool yes = false;
        if (ask)
            yes = plat::Ui::instance().confirm(
                      question, plat::Ui::Answer::No, txt("IDS_MF2", "Conferma"))
                == plat::Ui::Answer::Yes;
        else
            RunLog(question + QLatin1Char(' ') + plat::Ui::answerName(plat::Ui::Answer::No), true);
        if (yes)
            emptyDestination(*this, *dest, silent);
    }

    int n = 0;
    for (const QString& file : files) {
        if (StopImport || StopImport2)
            break;
        ++n;
        const QString line = QString::number(n) + QStringLiteral(" Import ") + file;
        if (!silent) {
            if (LabelInfo)
                LabelInfo->setText(line);
            RunLog(line, true);
        }
        org->TableName = file;
        if (!org->OpenTableR(file, -1)) {
            RunFailed = true;
            RunError = org->OpenError.isEmpty()
                ? txt("IDS_RUN9", "Tabella non aperta: %1").arg(file)
                : org->OpenError;
            RunLog(RunError, true);
            break;
        }
        CheckRegolaFiltroIniziale();
        Importa(false, false, nullptr);
        if (RunFailed)
            break;
        QCoreApplication::processEvents();
    }
    if (interactive && ask)
        plat::Ui::instance().inform(txt("IDS_MF3", "Procedura terminata"));
}
