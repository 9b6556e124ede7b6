// Files chosen at run time: the origin file from the "FILE" run parameter or a dialog (kind
// 61) and the result written as delimited text (kind 62, "SAVEAS").

#include "endpoints/core/TImporter.h"
#include "endpoints/core/ValueListSink.h"
#include "platform/db/Abort.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextMarks.h"
#include "platform/rtl/Tokens.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Lang.h"
#include "platform/ui/Ui.h"
#include "project/core/RunRuleParams.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The same file on disk (links and "." steps resolved); false when either does not exist.
bool sameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    return !ca.isEmpty() && ca == cb;
}

} // namespace

void TImportManager::CheckSaveFileAfterImport()
{
    const tRegola* rule = FirstRuleOfKind(kindNumber(RuleKind::SaveAsText));
    TImporter* dest = GetImporterDest();
    if (!rule || !dest)
        return;
    TImporter* org = GetImporterOrg();

    bool hasSaveAs = false;
    QString target = RunParam(QStringLiteral("SAVEAS"), &hasSaveAs).trimmed();
    if (!hasSaveAs || target.isEmpty()) {
        target.clear();
        if (rule->Destinazione.trimmed() == QLatin1String("1") && org
            && QFileInfo(org->PathDatabase).isFile())
            target = plat::ChangeFileExt(org->PathDatabase, QStringLiteral(".csv"));
        // The file the rule names (its window asks for a full path): the run parameter and
        // the place beside the origin come first, this file otherwise.
        if (target.isEmpty()) {
            target = rule->Origine.trimmed();
            // A relative name would land wherever the program happens to run.
            if (!target.isEmpty() && !QDir::isAbsolutePath(target))
                throw plat::FileError(target,
                    plat::Lang::tr(QStringLiteral("MR_CSVREL"),
                        QStringLiteral("Indicare il percorso completo del file CSV"))
                        + QStringLiteral(": ") + target);
        }
    }
    if (target.isEmpty())
        return;

    // The origin the run read from is never the result's target: an origin that is itself
    // a ".csv" file would otherwise be replaced by the result.
    if (org && (sameFile(target, org->PathDatabase) || sameFile(target, org->FileTable))) {
        if (MemoInfo)
            MemoInfo->AddR(QStringLiteral("[E62] ")
                + plat::Lang::tr(QStringLiteral("IDS_RUNFILE1"),
                    QStringLiteral("Il risultato non viene salvato sul file di origine: "))
                + target);
        return;
    }
    bool isMemory = true;
    plat::DataSet* ds = dest->GetDB(isMemory);
    if (!ds || !ds->Active()) {
        if (MemoInfo)
            MemoInfo->AddR(QStringLiteral("[E62] ")
                + plat::Lang::tr(QStringLiteral("IDS_RUNFILE2"),
                    QStringLiteral("Nessun risultato da salvare in: "))
                + target);
        return;
    }
    // The writer replaces the file only once the new one is complete.
    dest->ExportToCSV(target, ds);
    if (MemoInfo && !Importazione_hide())
        MemoInfo->AddR(QStringLiteral("SAVEAS=") + target);
}

QStringList TImportManager::ScriptRules() const
{
    QStringList scripts;
    for (const auto& [number, rule] : MapRegole) {
        if (rule.Tipo != RuleKind::DestinationScript || !rule.Attiva)
            continue;
        QString script = ruleparams::ScriptParams::decode(rule.Parametri).text;
        script.replace(plat::marks::LineBreak, QLatin1Char('\n'));
        if (!script.trimmed().isEmpty())
            scripts << script;
    }
    return scripts;
}
