/*
 * Answers for the value rules' pages which fields are selected, which rule they make and what it
 * would give on the current records. The project's two field lists are looked up afresh in each
 * call, so the answers follow the selection. An absent list or table reads as an empty name,
 * category 0 or an empty preview. fieldsChosen is the gate before rule(), which checks nothing
 * itself, and changed() makes the window refresh after an edit in the page showing.
 */
#include "rules/ui/ValueRulePage.h"

#include "endpoints/core/ProjectLink.h"
#include "engine/core/RuleWriter.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ColourBox.h"
#include "project/core/TImportManager.h"
#include "rules/ui/RegolaAutoIncPage.h"
#include "rules/ui/RegolaConvertiPage.h"
#include "rules/ui/RegolaFissoPage.h"
#include "rules/ui/RegolaSeriePage.h"
#include "rules/ui/RegolaSottoStringaPage.h"
#include "rules/ui/RegolaTestoMistoPage.h"
#include "rules/ui/TRegoleAvDlg.h"
#include "widgets/core/TListBoxField.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

// The widget starts without a parent and keeps only references, so the window and the project must
// outlive it.
ValueRulePage::ValueRulePage(TRegoleAvDlg& dlg, TImportManager& pm, const QString& name)
    : m_dlg(dlg)
    , m_pm(pm)
{
    setObjectName(name);
}

TListBoxField* ValueRulePage::originList() const
{
    // The cast gives null both when no list is set and when the pointer is of another type; the
    // callers here test for it.
    return dynamic_cast<TListBoxField*>(m_pm.ListBoxFieldOrg);
}

TListBoxField* ValueRulePage::destinationList() const
{
    return dynamic_cast<TListBoxField*>(m_pm.ListBoxFieldDest);
}

QString ValueRulePage::originField() const
{
    TListBoxField* l = originList();
    return l ? l->currentItem() : QString();
}

QString ValueRulePage::destinationField() const
{
    TListBoxField* l = destinationList();
    return l ? l->currentItem() : QString();
}

int ValueRulePage::destinationCategory(const QString& field) const
{
    // No list, no dataset, an empty name and an unknown field all end as 0, so a caller cannot
    // tell them apart.
    TListBoxField* l = destinationList();
    plat::DataSet* ds = l ? l->dataSet() : nullptr;
    const plat::Field* f = ds && !field.isEmpty() ? ds->FindField(field) : nullptr;
    return f ? ProjectLink::GetTipoCampo(*f) : 0;
}

bool ValueRulePage::fieldsChosen(bool needOrigin, bool quiet) const
{
    // The origin counts only when the rule needs it: otherwise a selected destination is enough.
    if (!destinationField().isEmpty() && (!needOrigin || !originField().isEmpty()))
        return true;
    if (!quiet)
        plat::Ui::instance().inform(plat::txt("IDS_IM4", "Seleziona i campi"));
    return false;
}

tRegola ValueRulePage::rule(
    int kind, const QString& origin, const QString& destination, const QString& params) const
{
    // The colour is read from the window at the time of the call, so the rule gets the one chosen
    // at that moment.
    return tRegola(kind, origin, destination, params, m_dlg.ColorListBox1->colour(),
        QStringLiteral("Tahoma"), true);
}

void ValueRulePage::changed()
{
    // The window rebuilds its information line from the page showing whenever the page
    // changes; the same refresh serves a change inside the page.
    if (m_dlg.PageControl4->currentWidget() == this)
        emit m_dlg.PageControl4->currentChanged(m_dlg.PageControl4->currentIndex());
}

QString ValueRulePage::previewResult(int kind, const QString& origin, const QString& params) const
{
    TListBoxField* o = originList();
    TListBoxField* d = destinationList();
    plat::DataSet* org = o ? o->dataSet() : nullptr;
    plat::DataSet* dest = d ? d->dataSet() : nullptr;
    if (!org || !dest || !org->Active() || !dest->Active())
        return QString();
    // The writers read the tables the lists show; a run in progress keeps its own records.
    RunRecords records;
    records.orgDs = org;
    records.destDs = dest;
    records.phase = m_pm.CurrentPhaseName();
    RuleWriter writer(m_pm, records);
    QString result;
    // A preview must not break the page: a std::exception from a writer ends as an empty text.
    try {
        const QString destination = destinationField();
        switch (kind) {
        case kindNumber(RuleKind::MixedText):
            result = writer.WriteRegolaTestoMisto(origin, destination, params, true);
            break;
        case kindNumber(RuleKind::Substring):
            result = writer.WriteRegolaSottoStringa(origin, destination, params, true);
            break;
        case kindNumber(RuleKind::Series):
            result = writer.WriteSerie(origin, destination, params, true);
            break;
        // Kinds without a case here have no preview and leave the result empty.
        default:
            break;
        }
    } catch (const std::exception&) {
        result.clear();
    }
    return result;
}

QString ValueRulePage::sampleOf(const QString& field, bool destination) const
{
    TListBoxField* l = destination ? destinationList() : originList();
    plat::DataSet* ds = l ? l->dataSet() : nullptr;
    const plat::Field* f = ds && ds->Active() && !field.isEmpty() ? ds->FindField(field) : nullptr;
    // A field that was found implies a dataset, so ds needs no test of its own. An open table
    // without records still has its fields, hence the count test before the value is read.
    if (!f || ds->RecordCount() == 0 || f->IsNull())
        return plat::txt("ValueRulePage_Samples", "Samples");
    return f->AsString();
}

QLabel* ValueRulePage::label(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

QLabel* ValueRulePage::heading(const QString& text, QWidget* parent)
{
    QLabel* l = label(text, parent);
    // This is a copy of the label's font; the bold weight shows only once setFont hands it back.
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QLineEdit* ValueRulePage::lineEdit(const QString& name, const QString& text, QWidget* parent)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    return e;
}

QCheckBox* ValueRulePage::checkBox(const QString& name, const QString& caption, QWidget* parent)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

void addValueRulePages(TRegoleAvDlg& dlg, TImportManager& pm)
{
    (new RegolaAutoIncPage(dlg, pm))->install();
    (new RegolaFissoPage(dlg, pm))->install();
    (new RegolaSottoStringaPage(dlg, pm))->install();
    (new RegolaTestoMistoPage(dlg, pm))->install();
    (new RegolaConvertiPage(dlg, pm))->install();
    (new RegolaSeriePage(dlg, pm))->install();
}
