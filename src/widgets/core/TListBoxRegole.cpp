/*
 * Filters the rules of a RuleListModel and works out what each shown one paints. Rows passed in
 * are shown rows: sourceRow() turns them into rows of the full list, whose item text yields the
 * number that finds the rule in the project's MapRegole. Ticks, moves and deletions go to the full
 * list or the project and then through changed(). The live lists also stand in a shared registry,
 * through which a hook on TImporter reaches the list of its own project. Until SetRules is called
 * there is no project and no row.
 */
#include "widgets/core/TListBoxRegole.h"

#include "endpoints/core/TImporter.h"
#include "platform/rtl/TextMarks.h"
#include "platform/ui/Ui.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"
#include "widgets/core/ProjectFieldInfo.h"
#include "widgets/core/TDrawRules.h"
#include "widgets/core/TListBoxField.h"

#include <QVariant>

#include <algorithm>
#include <vector>

namespace {

// The live rule lists, so that an endpoint can ask its project's list about query parameters.
std::vector<TListBoxRegole*>& ruleLists()
{
    // Created on first use, so it exists before the first list registers, whatever the order of
    // static initialisation.
    static std::vector<TListBoxRegole*> lists;
    return lists;
}

} // namespace

TListBoxRegole::TListBoxRegole(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    // Rows are filtered again by themselves when the source model reports a change in them.
    setDynamicSortFilter(true);
    ruleLists().push_back(this);
    // Installed once, by the first list made. It captures no list and walks the registry at each
    // call, so it keeps working after that first list is gone.
    if (!TImporter::ParamQueryRulesHook)
        TImporter::ParamQueryRulesHook = [](TImporter& imp) {
            for (TListBoxRegole* list : ruleLists()) {
                // A list serves the endpoint only when both have the same project and it holds a
                // query-parameter rule; otherwise its filter stays as it was and the next list is
                // tried.
                if (!list->ImportManager() || list->ImportManager() != imp.ImportManager
                    || !list->AsParamQuery())
                    continue;
                list->FiltroParamsQuery();
                return true;
            }
            return false;
        };
}

TListBoxRegole::~TListBoxRegole()
{
    auto& lists = ruleLists();
    // Without this the hook would go on to call a destroyed list.
    lists.erase(std::remove(lists.begin(), lists.end(), this), lists.end());
}

void TListBoxRegole::SetRules(RuleListModel* rules)
{
    // Set before the source model, because filterAcceptsRow() reads m_rules when the proxy filters
    // the new source.
    m_rules = rules;
    setSourceModel(rules);
}

TImportManager* TListBoxRegole::ImportManager() const
{
    return m_rules ? m_rules->GetImportManager() : nullptr;
}

void TListBoxRegole::changed()
{
    // The project is marked first, so OnStateChange already finds it in the modified state.
    if (TImportManager* pm = ImportManager())
        pm->SetStato(spModified);
    if (OnStateChange)
        OnStateChange(this);
}

int TListBoxRegole::sourceRow(int row) const
{
    // Rows out of range give -1, which callers test as "no such rule". With full rows 2 and 7
    // shown, row 1 gives 7 and row 2 gives -1.
    if (row < 0 || row >= rowCount())
        return -1;
    return mapToSource(index(row, 0)).row();
}

// ---- Filters ----

bool TListBoxRegole::filterAcceptsRow(int row, const QModelIndex&) const
{
    // With no filter each row is accepted without looking its rule up, so a row whose rule is not
    // in MapRegole still shows; under a filter such a row is hidden.
    if (!Filtered())
        return true;
    TImportManager* pm = ImportManager();
    if (!pm || !m_rules)
        return false;
    auto it = pm->MapRegole.find(TImportManager::GetIndexRegola(m_rules->ItemText(row)));
    if (it == pm->MapRegole.end())
        return false;
    const tRegola& r = it->second;
    // The two filters never combine: setting either one clears the other.
    if (m_paramsOnly)
        return r.Tipo == RuleKind::QueryParam;
    const QString search = m_search.toUpper();
    return r.Origine.toUpper().contains(search) || r.Destinazione.toUpper().contains(search);
}

void TListBoxRegole::SetSearchText(const QString& text)
{
    m_search = text;
    m_paramsOnly = false;
    invalidateFilter();
}

void TListBoxRegole::FiltroParamsQuery()
{
    // Both fields must be settled before invalidateFilter(), which makes the proxy ask
    // filterAcceptsRow() again.
    m_search.clear();
    m_paramsOnly = true;
    invalidateFilter();
}

bool TListBoxRegole::AsParamQuery() const
{
    TImportManager* pm = ImportManager();
    if (!pm || !m_rules)
        return false;
    // Goes through the full list and not the shown rows, so the answer does not depend on the
    // filter in force.
    for (int i = 0; i < m_rules->Count(); ++i) {
        auto it = pm->MapRegole.find(TImportManager::GetIndexRegola(m_rules->ItemText(i)));
        if (it != pm->MapRegole.end() && it->second.Tipo == RuleKind::QueryParam)
            return true;
    }
    return false;
}

void TListBoxRegole::ClearFiltro()
{
    if (!Filtered())
        return;
    m_search.clear();
    m_paramsOnly = false;
    invalidateFilter();
}

bool TListBoxRegole::AsRules() const
{
    if (!m_rules)
        return false;
    // Ticked rules hidden by the filter count too.
    for (int i = 0; i < m_rules->Count(); ++i)
        if (m_rules->GetChecked(i))
            return true;
    return false;
}

// ---- The shown rules ----

int TListBoxRegole::GetItemIndex() const
{
    if (!m_rules || m_rules->GetItemIndex() < 0)
        return -1;
    // The proxy gives an invalid index for a rule that is filtered out, and that becomes -1.
    const QModelIndex shown = mapFromSource(m_rules->index(m_rules->GetItemIndex()));
    return shown.isValid() ? shown.row() : -1;
}

void TListBoxRegole::SetItemIndex(int row)
{
    if (m_rules)
        m_rules->SetItemIndex(sourceRow(row));
}

bool TListBoxRegole::GetChecked(int row) const
{
    return m_rules && m_rules->GetChecked(sourceRow(row));
}

void TListBoxRegole::SetChecked(int row, bool checked)
{
    const int src = sourceRow(row);
    // Setting the mark a rule already has does nothing, so it does not mark the project modified.
    if (!m_rules || src < 0 || m_rules->GetChecked(src) == checked)
        return;
    m_rules->SetChecked(src, checked);
    changed();
}

int TListBoxRegole::RuleNumber(int row) const
{
    const int src = sourceRow(row);
    // 0 stands for a row that does not exist.
    return src < 0 ? 0 : TImportManager::GetIndexRegola(m_rules->ItemText(src));
}

void TListBoxRegole::Su()
{
    const int i = GetItemIndex();
    // The first shown rule stays where it is, and so does the list when nothing is selected.
    if (i > 0)
        DragMove(i, i - 1);
    changed();
}

void TListBoxRegole::Giu()
{
    const int i = GetItemIndex();
    // Also the case when the selected rule is hidden by the filter, since GetItemIndex() gives -1
    // for it.
    if (i < 0) {
        if (rowCount() > 0)
            SetItemIndex(0);
    } else if (i < rowCount() - 1) {
        DragMove(i, i + 1);
    }
    changed();
}

bool TListBoxRegole::DragMove(int from, int to)
{
    // Both ends are turned into full-list rows, so one step among the shown rules can pass several
    // hidden ones. If the shown rows 0 and 1 are full rows 2 and 7, moving 1 to 0 moves full row 7
    // to 2.
    const int src = sourceRow(from);
    const int dst = sourceRow(to);
    if (!m_rules || src < 0 || dst < 0 || src == dst)
        return false;
    if (!m_rules->DragMove(src, dst))
        return false;
    changed();
    return true;
}

bool TListBoxRegole::DeleteItem(int row)
{
    const int src = sourceRow(row);
    if (!m_rules || !ImportManager() || src < 0)
        return false;
    // The count before and after tells whether the rule really went: when it is unchanged, the
    // selection and the project state are left alone.
    const int before = m_rules->Count();
    ImportManager()->DeleteRegola(src);
    if (m_rules->Count() == before)
        return false;
    // The selection moves to the rule above the deleted one.
    SetItemIndex(row > 0 ? row - 1 : (rowCount() > 0 ? 0 : -1));
    changed();
    return true;
}

void TListBoxRegole::DropOnFieldList(TListBoxField& list, int row)
{
    TImportManager* pm = ImportManager();
    const int selectedRow = GetItemIndex();
    if (!pm || selectedRow < 0 || row < 0 || row >= list.rowCount())
        return;
    // The target field becomes current first, because its name is read back through currentItem().
    list.SetItemIndex(row);
    const QString field = list.currentItem();
    auto it = pm->MapRegole.find(RuleNumber(selectedRow));
    if (it == pm->MapRegole.end())
        return;
    // A copy, so that the values handed to AddRegolaAvanzata do not refer into MapRegole while the
    // project adds a rule.
    const tRegola r = it->second;
    if (list.GetTipoLista() == tlOrigine) {
        // The copy reads the field dropped on and keeps the destination, parameters and colour of
        // the rule. Other kinds add nothing.
        if (r.Tipo == RuleKind::Lookup || r.Tipo == RuleKind::Replace
            || r.Tipo == RuleKind::DeleteChars)
            pm->AddRegolaAvanzata(r.Tipo, field, r.Destinazione, r.Parametri, r.Colore, 0);
    } else if (list.GetTipoLista() == tlDestinazione) {
        if (r.Tipo == RuleKind::Lookup)
            pm->AddRegolaAvanzata(r.Tipo, r.Origine, field, r.Parametri, r.Colore, 0);
    }
    changed();
}

void TListBoxRegole::FindField(const QString& field, bool origin)
{
    const int from = GetItemIndex();
    TImportManager* pm = ImportManager();
    if (!pm || from < 0)
        return;
    // Only a selection on the last shown row starts again from the top; from elsewhere the search
    // stops at the end. Of 5 rows, selecting row 4 starts at 0 and selecting row 2 starts at 3.
    const int start = from + 1 >= rowCount() ? 0 : from + 1;
    for (int i = start; i < rowCount(); ++i) {
        auto it = pm->MapRegole.find(RuleNumber(i));
        if (it == pm->MapRegole.end())
            continue;
        // The whole text must match, including case, unlike in the search box. Only shown rules
        // are tried, and when none matches the selection stays.
        if ((origin ? it->second.Origine : it->second.Destinazione) == field) {
            SetItemIndex(i);
            return;
        }
    }
}

bool TListBoxRegole::FormattaRegola()
{
    TImportManager* pm = ImportManager();
    const int row = GetItemIndex();
    if (!pm || row < 0)
        return false;
    auto it = pm->MapRegole.find(RuleNumber(row));
    if (it == pm->MapRegole.end())
        return false;
    const plat::Ui::DialogResult answer = plat::Ui::instance().runDialog(
        QStringLiteral("TFormattRegolaDLG"), { { QStringLiteral("colour"), it->second.Colore } });
    // A cancelled dialog, or one that returns no colour, leaves the rule as it was.
    if (!answer.accepted || !answer.outputs.contains(QStringLiteral("colour")))
        return false;
    it->second.Colore = plat::TColor(answer.outputs.value(QStringLiteral("colour")).toLongLong());
    pm->SetStato(spModified);
    // The colour was written straight into the project's map, which the rule list does not notice
    // by itself, so it is told to refresh.
    m_rules->Invalidate();
    return true;
}

void TListBoxRegole::Duplica()
{
    TImportManager* pm = ImportManager();
    const int row = GetItemIndex();
    if (!pm || row < 0)
        return;
    auto it = pm->MapRegole.find(RuleNumber(row));
    if (it == pm->MapRegole.end())
        return;
    // Copied for the same reason as in DropOnFieldList: a rule is being added to the project the
    // values come from.
    const tRegola r = it->second;
    pm->AddRegolaAvanzata(r.Tipo, r.Origine, r.Destinazione, r.Parametri, r.Colore, 0);
}

bool TListBoxRegole::ApplyUpdatesOffered() const
{
    TImportManager* pm = ImportManager();
    TImporter* dest = pm ? pm->GetImporterDest() : nullptr;
    return dest && (dest->AsFolder() || dest->FileKind() == endpoint::Kind::Remote);
}

void TListBoxRegole::AddApplyUpdates()
{
    TImportManager* pm = ImportManager();
    if (!pm)
        return;
    // The whole map is searched first, so a second call adds nothing.
    for (const auto& [number, rule] : pm->MapRegole)
        if (rule.Tipo == RuleKind::ApplyRestUpdates)
            return;
    pm->AddRegolaAvanzata(kindNumber(RuleKind::ApplyRestUpdates), QStringLiteral(" "),
        QStringLiteral(" "), QStringLiteral(" "), plat::TColor(0x000000FF), 0);
}

void TListBoxRegole::SetMostraORGDEST(bool value)
{
    m_mostraOrgDest = value;
    // The table names do not take part in the filter, so a refresh is enough and the shown rows
    // stay the same.
    if (m_rules)
        m_rules->Invalidate();
}

// ---- Drawing ----

TListBoxRegole::Drawing TListBoxRegole::drawing(int row) const
{
    Drawing out;
    TImportManager* pm = ImportManager();
    if (!pm)
        return out;
    auto it = pm->MapRegole.find(RuleNumber(row));
    // When the number has no rule the drawing keeps its defaults, with found false.
    if (it == pm->MapRegole.end())
        return out;
    const tRegola& rule = it->second;
    out.found = true;
    out.kind = rule.Tipo;
    out.colour = rule.Colore;
    out.font = rule.Font;

    // Left empty when table names are off. For an origin table named ABC the prefix is
    // "[Org:ABC]."; with no origin endpoint it is "[Org:].".
    rules::RulePrefixes prefixes;
    if (m_mostraOrgDest) {
        TImporter* org = pm->GetImporterOrg();
        TImporter* dest = pm->GetImporterDest();
        prefixes.origin
            = QStringLiteral("[Org:") + (org ? org->TableName : QString()) + QStringLiteral("].");
        prefixes.destination = QStringLiteral(" [Dest:") + (dest ? dest->TableName : QString())
            + QStringLiteral("].");
    }
    // Declared before the renderer, which is given its address, so that it outlives it.
    const rules::ProjectFieldInfo info(*pm);
    const rules::TDrawRules renderer(&info);
    const rules::RuleText t = renderer.draw(rule, prefixes);
    out.main = t.main.plain();
    out.second = t.second.plain();
    // A field rule uses its second icon when it has one; the switch below may still replace the
    // icon.
    out.icon = rule.Tipo == RuleKind::CopyFields && t.secondIcon >= 0 ? t.secondIcon : t.icon;
    switch (rule.Tipo) {
    case kindNumber(RuleKind::LookupField):
    case kindNumber(RuleKind::LookupReplace):
    case kindNumber(RuleKind::LookupDeleteChars):
    case kindNumber(RuleKind::LookupCutText):
        out.indent = 48;
        break;
    case kindNumber(RuleKind::ExtraRecord):
        out.kindIcon = 6;
        break;
    case kindNumber(RuleKind::AcceptDestination):
        out.kindIcon = 7;
        break;
    case kindNumber(RuleKind::Lookup):
    case kindNumber(RuleKind::LookupAccept):
        // The lookup's own icon stands where the others' icon stands.
        out.icon = 5;
        break;
    case kindNumber(RuleKind::QueryParam):
        out.paramIcon = true;
        break;
    default:
        break;
    }
    // Formats is in both this list and the next, so it gets both marks.
    out.firstMark = rule.Tipo == RuleKind::KeyUpdate || rule.Tipo == RuleKind::OriginFilter
        || rule.Tipo == RuleKind::Formats || rule.Tipo == RuleKind::EmptyDestination
        || rule.Tipo == RuleKind::CopyFromNext || rule.Tipo == RuleKind::CopyIntoFollowing
        || rule.Tipo == RuleKind::DecimalSeparator;
    out.lastMark = rule.Tipo == RuleKind::DeleteDuplicatesAtEnd || rule.Tipo == RuleKind::Renumber
        || rule.Tipo == RuleKind::Formats;
    // Field rules and the table-name rule are painted in the style's text colour, as is a
    // rule whose colour is black or the window text.
    out.styleTextColour = rule.Tipo == RuleKind::CopyFields || rule.Tipo == RuleKind::TableName
        || rule.Colore == plat::clWindowText || rule.Colore == plat::TColor(0);

    QString selOrg;
    QString selDest;
    // With no handler both names stay empty, and neither mark is set.
    if (OnGetFieldAttivi)
        OnGetFieldAttivi(selOrg, selDest);
    // A field list with nothing selected marks nothing.
    out.originMark = !selOrg.isEmpty() && selOrg == t.originMark;
    out.destinationMark = !selDest.isEmpty() && selDest == t.destinationMark;
    return out;
}

QVariant TListBoxRegole::data(const QModelIndex& idx, int role) const
{
    if (role == Qt::DisplayRole && idx.isValid()) {
        const Drawing d = drawing(idx.row());
        // An empty text, so that the raw item text of the source model does not show through.
        if (!d.found)
            return QString();
        // A rule with the texts A and B reads "A -> B"; with no second text there is no arrow.
        return d.second.isEmpty() ? d.main : d.main + QStringLiteral(" -> ") + d.second;
    }
    if (role == Qt::CheckStateRole && idx.isValid())
        return GetChecked(idx.row()) ? Qt::Checked : Qt::Unchecked;
    return QSortFilterProxyModel::data(idx, role);
}
