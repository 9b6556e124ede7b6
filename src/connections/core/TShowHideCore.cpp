/*
 * Lets the user choose which fields of an endpoint's table are visible, for the moment or as a
 * rule of the project. Items builds the check list from the table's fields and the saved rule, and
 * Apply sets the visibility of the fields and encodes the checked names. Confirm stops there,
 * while ConfirmAsRule also stores the encoded list in the project's single shown-fields rule,
 * which has one text for each side.
 */
#include "connections/core/TShowHideCore.h"

#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Colors.h"
#include "platform/ui/LangText.h"
#include "project/core/RuleKind.h"
#include "project/core/RuleListModel.h"
#include "project/core/ShownFieldsRule.h"
#include "project/core/TImportManager.h"

namespace {

plat::DataSet* tableOf(const TImporter& importer)
{
    return importer.DataSource ? importer.DataSource->dataSet() : nullptr;
}

} // namespace

TShowHideCore::TShowHideCore(TImporter& importer)
    : m_importer(importer)
{
}

bool TShowHideCore::DestinationSide() const
{
    // Every list type other than tlOrigine counts as the destination.
    return m_importer.GetTipoLista() != tlOrigine;
}

TImportManager* TShowHideCore::Project() const
{
    return dynamic_cast<TImportManager*>(m_importer.ImportManager);
}

// Finds the first shown-fields rule in map order, or null when there is no project or no such
// rule. The pointer leads into the project's own map, so writing through it changes the project.
tRegola* TShowHideCore::rule() const
{
    TImportManager* pm = Project();
    if (!pm)
        return nullptr;
    for (auto& [number, r] : pm->MapRegole)
        if (r.Tipo == RuleKind::ShownFields)
            return &r;
    return nullptr;
}

QString TShowHideCore::Caption() const
{
    if (!rule())
        return plat::txt("TShowHide_dlg_Caption", "Visualizza nascondi campi");
    return DestinationSide() ? plat::txt("TShowHide_dlg_CaptionDest", "Show Field Dest")
                             : plat::txt("TShowHide_dlg_CaptionOrg", "Show Field Org");
}

std::vector<TShowHideCore::Item> TShowHideCore::Items() const
{
    std::vector<Item> items;
    plat::DataSet* ds = tableOf(m_importer);
    if (!ds)
        return items;
    const tRegola* r = rule();
    const QString side = r ? (DestinationSide() ? r->Destinazione : r->Origine) : QString();
    // Without a rule, or with one that sets nothing for this side, every field starts checked;
    // otherwise only the listed names do, ignoring case.
    const bool listed = r && shownfields::Sets(side);
    const QStringList names = listed ? shownfields::Decode(side) : QStringList();
    for (const plat::Field* f : ds->Fields())
        items.push_back(
            { f->FieldName(), !listed || names.contains(f->FieldName(), Qt::CaseInsensitive) });
    return items;
}

// Gives the index of the first item whose name starts with text, ignoring case: "co" finds "Code"
// but not "Barcode". Empty text finds nothing, though it would match as a prefix of any name.
int TShowHideCore::Search(const std::vector<Item>& items, const QString& text)
{
    if (text.isEmpty())
        return -1;
    const QString upper = text.toUpper();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].name.toUpper().startsWith(upper))
            return int(i);
    return -1;
}

QString TShowHideCore::Apply(const std::vector<Item>& items) const
{
    QStringList visible;
    plat::DataSet* ds = tableOf(m_importer);
    for (const Item& item : items) {
        if (item.checked)
            visible << item.name;
        // A name the table lacks, or any name when there is no table, has no field to set, but if
        // checked it still goes into the list.
        if (plat::Field* f = ds ? ds->FindField(item.name) : nullptr)
            f->setVisible(item.checked);
    }
    return shownfields::Encode(visible);
}

void TShowHideCore::refit() const
{
    if (m_importer.ListFieldDB && TImporter::ReFitFieldHook)
        TImporter::ReFitFieldHook(*m_importer.ListFieldDB);
}

void TShowHideCore::Confirm(const std::vector<Item>& items) const
{
    Apply(items);
    refit();
}

void TShowHideCore::ConfirmAsRule(const std::vector<Item>& items) const
{
    const QString list = Apply(items);
    if (TImportManager* pm = Project()) {
        if (tRegola* r = rule()) {
            (DestinationSide() ? r->Destinazione : r->Origine) = list;
            if (RuleListModel* rules = pm->ListBoxRegole())
                rules->Invalidate();
            pm->SetStato(spModified);
        } else {
            const bool dest = DestinationSide();
            // A new rule marks the other side as not set, so Items goes on showing all fields
            // there as checked.
            pm->AddRegolaAvanzata(kindNumber(RuleKind::ShownFields),
                dest ? shownfields::NotSet() : list, dest ? list : shownfields::NotSet(),
                shownfields::NotSet(), plat::clWindowText, 0);
            pm->SetStato(spModified);
        }
    }
    refit();
}
