// Editing an existing rule: the editor of its kind, and the rewrite of that rule by its
// running number.

#include "project/core/TImportManager.h"

#include "platform/ui/Ui.h"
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
    case 7:
    case 8:
    case 9:
    case 10:
    case 12:
    case 16:
    case 66: // the value rules' pages
    case 4:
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
        return false;
    }
}
