// The end of a phase run: the destination saved (committing its transaction), then the
// origin-file rules, which touch the origin only once the destination holds the records,
// the pending origin edits, the summary with the elapsed time and the JSON result.

#include "engine/core/RunContext.h"
#include "engine/core/RunText.h"
#include "project/core/TImportManager.h"

#include "endpoints/core/ProgressSink.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/RemoteTableClient.h"
#include "endpoints/core/StatusSink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextMarks.h"
#include "platform/rtl/Tokens.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Lang.h"
#include "platform/ui/Ui.h"
#include "project/core/CommandButton.h"
#include "runlog/core/TMemoReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

constexpr QChar kSep = plat::marks::TokenEnd;

using runtext::txt;

using runtext::elapsedText;

void replaceFirst(QString& text, const QString& marker, const QString& value)
{
    const qsizetype at = text.indexOf(marker);
    if (at >= 0)
        text.replace(at, marker.size(), value);
}

} // namespace

void TImportManager::RunClosing(RunContext& run)
{
    const bool silent = Importazione_hide();

    // The closing rules work on the destination as the loop left it, before it is saved.
    for (const auto& [number, rule] : MapRegole) {
        Q_UNUSED(number);
        if (!rule.Attiva)
            continue;
        if (rule.Tipo == RuleKind::DeleteDuplicatesAtEnd)
            WriteRegolaCheckDupFine(rule.Origine, rule.Destinazione, rule.Parametri);
        else if (rule.Tipo == RuleKind::Renumber)
            WriteRegolaRinumera(rule.Parametri);
    }

    RunEndQueries(run);

    // The destination first: only a saved destination lets the origin file go.
    if (run.dest->GetMasterDriver() == QLatin1String("QVREST")) {
        RunLog(QStringLiteral("Salvataggio sul server REST in corso...."), true);
        const QString answer = run.dest->SaveChange(ProgressBarRest, false);
        run.dest->ReopenCurTable(-1);
        RunLog(answer, true);
        RunLog(QStringLiteral("Fine salvataggio sul server REST"), true);
    } else {
        run.dest->Save();
    }

    for (const auto& [number, rule] : MapRegole) {
        Q_UNUSED(number);
        if (!rule.Attiva)
            continue;
        if (rule.Tipo != RuleKind::DeleteOriginFile && rule.Tipo != RuleKind::ChangeOriginExtension
            && rule.Tipo != RuleKind::MoveOriginFile && rule.Tipo != RuleKind::SaveOriginChanges)
            continue;
        if (rule.Tipo == RuleKind::SaveOriginChanges) {
            run.org->SaveChange(ProgressBar, false);
            continue;
        }
        const QString file = run.org->FileTableName();
        if (file.isEmpty() || !QFileInfo::exists(file))
            continue;
        if (rule.Tipo == RuleKind::DeleteOriginFile) {
            QFile::remove(file);
        } else if (rule.Tipo == RuleKind::ChangeOriginExtension) {
            const QFileInfo info(file);
            const QString target = plat::joinPath(info.absolutePath(), info.completeBaseName())
                + QStringLiteral(".III");
            if (!QFile::rename(file, target)) {
                const QString text
                    = txt("F14", "Impossibile rinominare il file") + QLatin1Char('\n') + file;
                if (AskUser)
                    plat::Ui::instance().warn(text);
                else
                    RunLog(text, true);
            }
        } else {
            QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            if (docs.isEmpty())
                docs = QDir::homePath();
            const QString folder = plat::joinPath(docs, QStringLiteral("Tessiro"));
            QDir().mkpath(folder);
            const QString target = plat::joinPath(folder, QFileInfo(file).fileName());
            // The copy replaces a file of that name only once it is complete.
            const QString partial = target + QStringLiteral(".part");
            QFile::remove(partial);
            if (QFile::copy(file, partial)) {
                QFile::remove(target);
                if (QFile::rename(partial, target))
                    QFile::remove(file);
            }
            QFile::remove(partial);
        }
    }

    const qint64 elapsed = run.start.msecsTo(QDateTime::currentDateTime());
    if (!silent && !run.batch) {
        const QString line = run.phase + QLatin1Char(' ') + txt("F18", "Elaborati")
            + QLatin1Char(':') + QString::number(run.counts.processed) + QLatin1Char(' ')
            + txt("IDS_IM8", "Importare n.") + QString::number(run.counts.inserted)
            + QStringLiteral(" Updating:") + QString::number(run.counts.updated)
            + QStringLiteral(" deleting:") + QString::number(run.counts.deleted)
            + QStringLiteral(" discarded:") + QString::number(run.counts.discarded);
        RunLog(line);
        if (run.summary) {
            RunSummary << line;
            RunSummary << QStringLiteral("Time:") + elapsedText(elapsed);
        }
        RunLog(QStringLiteral("Time:") + elapsedText(elapsed));
    }

    if (run.dest->TipoFile == QLatin1String("CJSON")) {
        bool indented = false;
        bool asArray = false;
        bool upload = false;
        QString host, user, folder, password;
        for (const auto& [number, rule] : MapRegole) {
            Q_UNUSED(number);
            if (!rule.Attiva || rule.Tipo != RuleKind::JsonFile)
                continue;
            const QStringList tok = plat::tokens(rule.Parametri, kSep);
            indented = tok.size() >= 1 && plat::tokenFlag(tok[0]);
            asArray = tok.size() >= 2 && tok[1].trimmed().toInt() == 0;
            host = tok.value(2);
            user = tok.value(3);
            folder = tok.value(4);
            password = tok.size() >= 6 ? DeCriptaRiga(tok[5]) : QString();
            upload = tok.size() >= 7 && plat::tokenFlag(tok[6]);
        }
        CreateJSONFile(run.destDs, indented, asArray);
        if (upload) {
            QFileInfo info(plat::joinPath(run.dest->PathDatabase, run.dest->GetTableName()));
            const QString file = plat::joinPath(info.absolutePath(), info.completeBaseName())
                + QStringLiteral(".CJSON");
            SendFileFtp(file, host, user, password, folder);
        }
    }

    ResetAnteprima();
    if (!run.batch && Avvio)
        Avvio->setCaption(txt("IDS_IM7", "Avvio Importazione") + QStringLiteral(" fase:")
            + run.phase + QStringLiteral(" prg:") + run.project);
    ImportFinished = true;
    CheckApplyUpdatesChange(!silent && !run.summary);
    CheckSaveFileAfterImport();
}

void TImportManager::RunEndQueries(RunContext& run)
{
    const bool silent = Importazione_hide();
    for (const auto& [number, rule] : MapRegole) {
        Q_UNUSED(number);
        if (!rule.Attiva || rule.Tipo != RuleKind::EndQuery)
            continue;
        if (!silent && LabelInfo)
            LabelInfo->setText(QStringLiteral("Execute query end.."));
        if (!silent && ProgressBar)
            ProgressBar->setPosition(0);
        const QStringList tok = plat::tokens(rule.Parametri, kSep);
        // Unlike the start query, the end query runs on the destination unless told "0".
        const bool onOrigin = !tok.value(1).isEmpty() && tok.value(1).at(0) == QLatin1Char('0');
        TImporter& target = onOrigin ? *run.org : *run.dest;
        QString sql = ProjectLink::FixQueryText(tok.value(0), false);
        // The markers stand for the tables' names, which enter the statement only quoted by
        // the rules of the database that runs it; only the first of each is replaced.
        replaceFirst(sql, QStringLiteral("#DEST#"), target.SqlTableName(run.dest->SqlName()));
        replaceFirst(sql, QStringLiteral("#ORG#"), target.SqlTableName(run.org->SqlName()));
        if (!silent) {
            RunLog(sql);
            RunLog(QStringLiteral("End Query"));
        }
        RunStatement(run, target, sql);
        if (!onOrigin)
            run.dest->Save();
    }
}

void TImportManager::CheckApplyUpdatesChange(bool show)
{
    TImporter* dest = GetImporterDest();
    if (!dest)
        return;
    for (const auto& [number, rule] : MapRegole) {
        Q_UNUSED(number);
        if (!rule.Attiva || rule.Tipo != RuleKind::ApplyRestUpdates)
            continue;
        // Without a client nothing reaches the server: that is a failed run, not a finished
        // one (SaveChange throws for a remote table that is not open).
        if (dest->TipoFile == QLatin1String("QVREST") && !RemoteTableClient::factory())
            throw plat::Error(QStringLiteral("The remote-table client is not available: the "
                                             "changes to %1 were not sent")
                                  .arg(dest->TableName));
        dest->SaveChange(nullptr, show);
        return;
    }
}
