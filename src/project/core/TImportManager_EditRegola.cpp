// Editing an existing rule: the editor of its kind, and the rewrite of that rule by its
// running number.

#include "project/core/TImportManager.h"

#include "project/core/RuleListModel.h"

int ProjectEditor::UpdateRegola(int numero, TTipoRegola tipo, const QString& origine,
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

bool ProjectEditor::EditRegola(int numero, QPoint position, int mouseX)
{
    auto it = MapRegole.find(numero);
    if (it == MapRegole.end())
        return false;
    const tRegola rule = it->second;
    // A lookup clicked at the start of its item opens its lookup window (ClickRegolaLookup).
    if (rule.Tipo == RuleKind::Lookup && mouseX < 20)
        return false;
    return OpenRuleEditor(numero, rule, position);
}
