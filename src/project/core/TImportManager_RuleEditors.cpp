// What a double click on a rule opens: the dialog the kind table names for the rule's kind,
// when the table of kind paths says this build has it. A kind whose editor is not built yet,
// and a kind without any editor, say so in a message instead of doing nothing silently.

#include "project/core/TImportManager.h"

#include "endpoints/core/TImporter.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "project/core/JoinedRuleEdit.h"
#include "project/core/LoadRuleParams.h"
#include "project/core/RuleKindPaths.h"
#include "project/core/RuleKinds.h"
#include "project/core/RuleListModel.h"
#include "project/core/ValueRuleParams.h"

#include <QVariant>

namespace {

QVariant managerOf(TImportManager& pm)
{
    return QVariant::fromValue<QObject*>(&pm);
}

// Each editor gets the project, the rule's running number, a copy of the rule and the screen
// point of the click; the result is what EditRegola returns.
using EditorFn = bool (*)(TImportManager& pm, int numero, const tRegola& rule, QPoint at);

// The advanced rule window stays open beside the main window; it loads and stores the rule
// itself.
bool advancedDialog(TImportManager& pm, int numero, const tRegola&, QPoint at)
{
    plat::Ui::instance().runDialog(QStringLiteral("TRegoleAvDlg"),
        { { QStringLiteral("manager"), managerOf(pm) }, { QStringLiteral("page"), -1 },
            { QStringLiteral("number"), numero }, { QStringLiteral("newRule"), false },
            { QStringLiteral("left"), at.x() }, { QStringLiteral("top"), at.y() } });
    return true;
}

// Kinds 13 (an origin field) and 14 (a destination field): the dialog reads the rule by its
// number and rewrites it.
bool acceptRecordDialog(TImportManager& pm, int numero, const tRegola& rule, QPoint)
{
    plat::Ui::instance().runDialog(QStringLiteral("TAcccettaRecordDlg"),
        { { QStringLiteral("manager"), managerOf(pm) }, { QStringLiteral("number"), numero },
            { QStringLiteral("destination"), rule.Tipo == RuleKind::AcceptDestination },
            { QStringLiteral("newRule"), false } });
    return false;
}

// Kinds 36 (page 0) and 37 (page 1).
bool copyNextDialog(TImportManager& pm, int numero, const tRegola& rule, QPoint)
{
    plat::Ui::instance().runDialog(QStringLiteral("TCopyNextRec"),
        { { QStringLiteral("manager"), managerOf(pm) }, { QStringLiteral("number"), numero },
            { QStringLiteral("page"), rule.Tipo == RuleKind::CopyIntoFollowing ? 1 : 0 },
            { QStringLiteral("newRule"), false } });
    return false;
}

// Kind 41: the filter text alone is edited; the grid's own conditions kept in the same
// parameters stay as they were.
bool filterText(TImportManager& pm, int numero, const tRegola& rule, QPoint)
{
    ruleparams::GridRulesParams p = ruleparams::GridRulesParams::decode(rule.Parametri);
    const std::optional<QString> answer
        = plat::Ui::instance().inputText(plat::txt("RuleEditors_Rule", "Regola"), p.first,
            plat::txt("RuleEditors_NewFilter", "Nuovo filtro Box"));
    if (!answer || *answer == p.first)
        return false;
    p.first = *answer;
    pm.UpdateRegola(numero, kindNumber(RuleKind::InitialFilter), QStringLiteral(" "),
        QStringLiteral(" "), p.encode(), rule.Colore);
    if (TImporter* org = pm.GetImporterOrg())
        org->SetFiltroIniziale(*answer);
    pm.SetStato(spModified);
    return false;
}

bool restKeyFields(TImportManager& pm, int, const tRegola&, QPoint)
{
    if (TImporter* dest = pm.GetImporterDest())
        dest->UpdateKeyRest();
    pm.SetStato(spModified);
    if (pm.ListBoxRegole())
        pm.ListBoxRegole()->Invalidate();
    return true;
}

bool shownFields(TImportManager& pm, int, const tRegola& rule, QPoint)
{
    const QString none = QStringLiteral(" ");
    if (rule.Origine != none)
        if (TImporter* org = pm.GetImporterOrg())
            org->ShowHideFields();
    if (rule.Destinazione != none)
        if (TImporter* dest = pm.GetImporterDest())
            dest->ShowHideFields();
    return false;
}

// Kind 54: the chooser of the endpoint whose profile the rule holds (the destination's when
// the origin text holds none); confirming as a rule rewrites this rule.
bool restProfileDialog(TImportManager& pm, int, const tRegola& rule, QPoint)
{
    const bool origin = !rule.Origine.trimmed().isEmpty();
    if (TImporter* imp = origin ? pm.GetImporterOrg() : pm.GetImporterDest())
        imp->LoadProfiloRest(false);
    return false;
}

bool queryParamDialog(TImportManager& pm, int numero, const tRegola&, QPoint)
{
    plat::Ui::instance().runDialog(QStringLiteral("TQueryParam_DLG"),
        { { QStringLiteral("manager"), managerOf(pm) }, { QStringLiteral("number"), numero },
            { QStringLiteral("newParameter"), false } });
    return false;
}

bool analysisDialog(TImportManager& pm, int numero, const tRegola&, QPoint)
{
    plat::Ui::instance().runDialog(QStringLiteral("TAnalisiDBGriglia"),
        { { QStringLiteral("manager"), managerOf(pm) }, { QStringLiteral("rule"), numero } });
    return false;
}

// Kind 69: rewritten when the editor is confirmed.
bool expressionDialog(TImportManager& pm, int numero, const tRegola& rule, QPoint)
{
    const auto params = ruleparams::ExpressionParams::decode(rule.Parametri);
    const plat::Ui::DialogResult answer
        = plat::Ui::instance().runDialog(QStringLiteral("TExpressin_dlg"),
            { { QStringLiteral("manager"), managerOf(pm) },
                { QStringLiteral("field"), rule.Destinazione },
                { QStringLiteral("text"), params.expression },
                { QStringLiteral("useDestination"), rule.Origine == QStringLiteral("2") },
                { QStringLiteral("returnText"), false } });
    if (!answer.accepted)
        return false;
    const ruleparams::ExpressionParams edited {
        answer.outputs.value(QStringLiteral("text")).toString()
    };
    const bool useDest = answer.outputs.value(QStringLiteral("useDestination")).toBool();
    pm.UpdateRegola(numero, rule.Tipo, useDest ? QStringLiteral("2") : QStringLiteral(" "),
        rule.Destinazione, edited.encode(), plat::clWindowText);
    return false;
}

// Kind 1: the separator window of a joined copy; it rewrites the rule when confirmed.
bool joinedRuleDialog(TImportManager& pm, int numero, const tRegola&, QPoint)
{
    joinedrule::edit(pm, numero);
    return false;
}

// The text transformations, on the field list of their side (from the lookup list, inside the
// lookup's table); the dialog reads and rewrites the rule by its number.
bool replaceDialog(TImportManager& pm, int numero, const tRegola&, QPoint)
{
    plat::Ui::instance().runDialog(QStringLiteral("TReplace_Dlg"),
        { { QStringLiteral("manager"), managerOf(pm) }, { QStringLiteral("number"), numero } });
    return false;
}

// The rules of the run as a whole open in the macro-rule window, on this rule.
bool macroDialog(TImportManager& pm, int numero, const tRegola&, QPoint)
{
    plat::Ui::instance().runDialog(QStringLiteral("TMacroRegoleDlg"),
        { { QStringLiteral("manager"), managerOf(pm) }, { QStringLiteral("number"), numero },
            { QStringLiteral("newRule"), false } });
    return false;
}

// The editor a double click opens: the dialog the kind table names for the kind, when the
// table of kind paths says that this build has it.
EditorFn editorOf(TTipoRegola kind)
{
    const RuleKindPath* path = rulekindpaths::find(kind);
    if (!path || path->editor != EditorPath::Opens)
        return nullptr;
    switch (RuleKinds::editor(kind)) {
    case RuleEditor::FieldOrder:
        return joinedRuleDialog;
    case RuleEditor::Advanced:
        return advancedDialog;
    case RuleEditor::Replace:
    case RuleEditor::LookupReplace:
        return replaceDialog;
    case RuleEditor::MacroWindow:
        return macroDialog;
    case RuleEditor::AcceptRecord:
        return acceptRecordDialog;
    case RuleEditor::CopyNextRecord:
        return copyNextDialog;
    case RuleEditor::FilterText:
        return filterText;
    case RuleEditor::RestKeyFields:
        return restKeyFields;
    case RuleEditor::ShownFields:
        return shownFields;
    case RuleEditor::QueryParam:
        return queryParamDialog;
    case RuleEditor::Analysis:
        return analysisDialog;
    case RuleEditor::Expression:
        return expressionDialog;
    case RuleEditor::RestProfile:
        return restProfileDialog;
    case RuleEditor::Nothing:
        break;
    }
    return nullptr;
}

} // namespace

bool ProjectEditor::HasRuleEditor(TTipoRegola kind)
{
    return editorOf(kind) != nullptr;
}

bool ProjectEditor::OpenRuleEditor(int numero, const tRegola& rule, QPoint position)
{
    if (EditorFn open = editorOf(rule.Tipo))
        return open(manager(), numero, rule, position);
    const RuleKindPath* path = rulekindpaths::find(rule.Tipo);
    if (!path || path->editor != EditorPath::NotBuilt)
        plat::Ui::instance().inform(
            plat::txt("IDS_ED1", "Le regole di tipo %1 non hanno un editor").arg(rule.Tipo));
    else
        plat::Ui::instance().inform(plat::txt("IDS_ED2",
            "L'editor delle regole di tipo %1 non è disponibile in questa versione del "
            "programma")
                                        .arg(rule.Tipo));
    return false;
}
