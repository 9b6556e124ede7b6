// The project's services to the endpoints that need the rest of the project (the start
// button, the JSON writer) and the loading of the expression catalogue.

#include "expr/core/TExpressionBuilSync.h"
#include "platform/rtl/Colors.h"
#include "platform/sys/Folders.h"
#include "project/core/CommandButton.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"

#include <QFileInfo>

void ProjectSession::SetAvvioCaption(const QString& caption)
{
    if (Avvio)
        Avvio->setCaption(caption);
}

void ProjectSession::WriteTableJSONArray(plat::DataSet* dataSet, const QString& fileName)
{
    // A JSON destination is written whole, formatted, and never opened for the user: the
    // run goes on.
    const bool hidden = Importazione_hide();
    SetImportazioneHide(true);
    try {
        ExportTableToJSONArray(dataSet, fileName, true);
    } catch (...) {
        SetImportazioneHide(hidden);
        throw;
    }
    SetImportazioneHide(hidden);
}

TExpressionBuilSync* ProjectSession::getfunction_builder()
{
    if (!m_catalogue)
        m_catalogue = std::make_unique<TExpressionBuilSync>();
    return m_catalogue.get();
}

void ProjectSession::LoadChildren(const QString& windowTextColour)
{
    TExpressionBuilSync* cat = getfunction_builder();
    cat->SetTextColor(windowTextColour);
    cat->SetKindColor(plat::ColorToString(plat::TColor(0x00C08000)));
    const QString files[] = { TExpressionBuilSync::DefaultMacroFile(),
        TExpressionBuilSync::DefaultCanExecuteFile(), TExpressionBuilSync::DefaultFunctionFile() };
    if (MemoInfo) {
        for (const QString& f : files) {
            if (!QFileInfo::exists(f)) {
                MemoInfo->AddR(
                    QStringLiteral("[E102] file func not found [") + f + QLatin1Char(']'));
                return;
            }
        }
    }
    cat->LoadFiles(files[0], files[1], files[2]);
}
