// Lookup groups from the rule list: the lookup window of a lookup rule, the lookup being
// extended (its colour, side and table), and the lookup a rule of a group belongs to.

#include "project/core/TImportManager.h"

#include "project/core/LookupRuleParams.h"
#include "project/core/RuleKinds.h"
#include "project/core/RuleListModel.h"

// A positive Collegamento on the rule wins; only when it is zero or negative does the link come
// from the decoded parameter text. Group matching goes through this method, so both ways of
// storing the link count as the same group.
int ProjectDocument::LookupLink(const tRegola& rule)
{
    if (rule.Collegamento > 0)
        return rule.Collegamento;
    return ruleparams::LookupParams::decode(rule.Parametri).link;
}

// Returns false on every path, so the result does not tell whether a window was shown. The colour,
// side and table are stored before OnShowLookup runs, so that a handler can already read them.
bool ProjectEditor::ClickRegolaLookup(int numero, QPoint position)
{
    auto it = MapRegole.find(numero);
    if (it == MapRegole.end() || it->second.Tipo != RuleKind::Lookup)
        return false;
    const tRegola& rule = it->second;
    const ruleparams::LookupParams p = ruleparams::LookupParams::decode(rule.Parametri);
    m_lookupColour = rule.Colore;
    // Source 0 gives side 0 and every other source gives side 1.
    m_lookupSide = p.source == 0 ? 0 : 1;
    m_lookupTable = p.table;
    QString itemText;
    if (m_listBoxRegole)
        for (int row = 0; row < m_listBoxRegole->Count(); ++row)
            if (GetIndexRegola(m_listBoxRegole->ItemText(row)) == numero) {
                itemText = m_listBoxRegole->ItemText(row);
                break;
            }
    if (OnShowLookup)
        OnShowLookup(rule, itemText, position);
    return false;
}

// Takes the first lookup rule with this link and ignores later ones. Unlike a click on the rule,
// it leaves m_lookupColour as it was and hands over an empty item text.
void ProjectEditor::OpenLookupDlg(int collegamento, QPoint position)
{
    for (const auto& [numero, rule] : MapRegole) {
        if (rule.Tipo != RuleKind::Lookup || LookupLink(rule) != collegamento)
            continue;
        const ruleparams::LookupParams p = ruleparams::LookupParams::decode(rule.Parametri);
        m_lookupSide = p.source == 0 ? 0 : 1;
        m_lookupTable = p.table;
        if (OnShowLookup)
            OnShowLookup(rule, QString(), position);
        return;
    }
}

void ProjectEditor::HideLookDgl()
{
    if (OnHideLookup)
        OnHideLookup();
}

// Gives the number of the head rule, or 0 when there is none. For example, a member with
// Collegamento 3 gets 12 if rule 12 is a lookup head whose LookupLink is 3.
int ProjectDocument::GetParentLookup(int numero) const
{
    auto it = MapRegole.find(numero);
    if (it == MapRegole.end())
        return 0;
    const tRegola& member = it->second;
    if (RuleKinds::has(member.Tipo, rkLookupHead))
        return numero;
    if (member.Collegamento <= 0)
        return 0;
    for (const auto& [n, rule] : MapRegole)
        if (RuleKinds::has(rule.Tipo, rkLookupHead) && LookupLink(rule) == member.Collegamento)
            return n;
    return 0;
}
