/*
 * Builds the caption of a rule label from a snapshot of the linked lists. Update() copies items,
 * current row and table name of the origin and destination lists into ListState values and passes
 * them with the pattern to labelimport::caption(). Nothing here listens to the lists, so Update()
 * must be called again after a change.
 */
#include "rules/ui/TLabelImport.h"

#include "endpoints/core/TImporter.h"
#include "project/core/TImportManager.h"
#include "rules/core/LabelImportText.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TListBoxLookup.h"

namespace {

labelimport::ListState stateOf(const TListBoxField& list, bool origin)
{
    labelimport::ListState s;
    s.items = list.items();
    s.current = list.itemIndex();
    // Holds one flag per item, in item order, and stays empty for a single-selection list.
    if (list.MultiSelect())
        for (int i = 0; i < s.items.size(); ++i)
            s.selected.push_back(list.selected(i));
    if (TImportManager* pm = list.ImportManager) {
        TImporter* side = origin ? pm->GetImporterOrg() : pm->GetImporterDest();
        s.hasProject = true;
        s.table = side ? side->GetTableName() : QString();
    }
    return s;
}

} // namespace

TLabelImport::TLabelImport(QWidget* parent)
    : QLabel(parent)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    f.setBold(true);
    f.setUnderline(false);
    f.setFixedPitch(true);
    setFont(f);
    setAutoFillBackground(false);
}

void TLabelImport::Update()
{
    labelimport::ListState org;
    labelimport::ListState dest;
    const labelimport::ListState* o = nullptr;
    // The lookup list wins when both origin lists are set.
    if (ListBoxLookupOrg) {
        org.items = ListBoxLookupOrg->items();
        org.current = ListBoxLookupOrg->itemIndex();
        org.hasProject = ListBoxLookupOrg->ImportManager != nullptr;
        org.table = ListBoxLookupOrg->TableName;
        o = &org;
    } else if (ListBoxFieldOrg) {
        org = stateOf(*ListBoxFieldOrg, true);
        o = &org;
    }
    if (ListBoxFieldDest)
        dest = stateOf(*ListBoxFieldDest, false);
    labelimport::ItemTexts texts;
    if (OnGetItemList)
        texts = [this](QString& a, QString& b, QString& c, QString& d) {
            OnGetItemList(this, a, b, c, d);
        };
    // A side without a list is passed as null, which differs from a list that is merely empty.
    setText(
        labelimport::caption(TestoBase, o, ListBoxFieldDest ? &dest : nullptr, HideTable, texts));
}
