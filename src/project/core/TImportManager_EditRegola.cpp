// Editing an existing rule: the editor of its kind, and the rewrite of that rule by its
// running number.

#include "project/core/TImportManager.h"

#include "platform/ui/Ui.h"
#include "project/core/JoinedRuleEdit.h"
#include "project/core/RuleKinds.h"
#include "project/core/RuleListModel.h"
#include "project/core/ValueRuleParams.h"

int TImportManager::UpdateRegola(int numero, TTipoRegola tipo, const QString& origine,
    const QString& destinazione, const QString& parametri, plat::TColor colore)
{
    auto it = MapRegole.find(numero);
    if (it == MapRegole.end())
        return 0;
    tRegola& rule = it->second;
    rule.Tipo = tipo;
    rule.Origine = origine;
    rule.Destinazione = destinazione;
    rule.Parametri = parametri;
    rule.Colore = colore;
    SetStato(spModified);
    NotifyRegole();
    if (m_listBoxRegole)
        m_listBoxRegole->Invalidate();
    RefreshFieldLists();
    return numero;
}

bool TImportManager::EditRegola(int numero)
{
    auto it = MapRegole.find(numero);
    if (it == MapRegole.end())
        return false;
    const tRegola rule = it->second;
    switch (rule.Tipo) {
    case 1:
        joinedrule::edit(*this, numero);
        return false;
    case 22:
    case 24:
    case 25:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 40:
    case 45:
    case 56:
        plat::Ui::instance().runDialog(QStringLiteral("TReplace_Dlg"),
            { { QStringLiteral("manager"), QVariant::fromValue<QObject*>(this) },
                { QStringLiteral("number"), numero } });
        return false;
    case 7:
    case 8:
    case 9:
    case 10:
    case 12:
    case 16:
    case 66: // the value rules' pages
    case 4:
    case 13:
    case 17:
    case 20:
    case 68:
        plat::Ui::instance().runDialog(QStringLiteral("TRegoleAvDlg"),
            { { QStringLiteral("manager"), QVariant::fromValue<QObject*>(this) },
                { QStringLiteral("page"), -1 }, { QStringLiteral("number"), numero },
                { QStringLiteral("newRule"), false } });
        return true;
    case 69: {
        const auto params = ruleparams::ExpressionParams::decode(rule.Parametri);
        const plat::Ui::DialogResult answer
            = plat::Ui::instance().runDialog(QStringLiteral("TExpressin_dlg"),
                { { QStringLiteral("manager"), QVariant::fromValue<QObject*>(this) },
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
        UpdateRegola(numero, rule.Tipo, useDest ? QStringLiteral("2") : QStringLiteral(" "),
            rule.Destinazione, edited.encode(), plat::clWindowText);
        return false;
    }
    default:
        // The rules of the run as a whole open in the macro-rule window, on this rule.
        if (RuleKinds::editor(rule.Tipo) != RuleEditor::MacroWindow)
            return false;
        plat::Ui::instance().runDialog(QStringLiteral("TMacroRegoleDlg"),
            { { QStringLiteral("manager"), QVariant::fromValue<QObject*>(this) },
                { QStringLiteral("number"), numero }, { QStringLiteral("newRule"), false } });
        return false;
    }
}
