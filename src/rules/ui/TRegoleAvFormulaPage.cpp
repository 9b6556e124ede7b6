/*
 * Provides the formula page of the advanced rules window: a formula line, an optional condition on
 * one field, and a filtered list of destination fields to drag from. Register hands the dialog
 * callbacks that build, load and refresh the page. Field drags from this page's list or from a
 * TListBoxField are decoded by droppedField, and the two drop editors turn them into field
 * references. Edits report to the dialog through PageChanged, so its information line stays
 * current. Building reads the destination from the project's list and the colour from the dialog,
 * so a rule depends on state held outside the page.
 */
#include "rules/ui/TRegoleAvFormulaPage.h"

#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/RuleWriter.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ColourBox.h"
#include "platform/widgets/ListDrag.h"
#include "project/core/TImportManager.h"
#include "rules/core/TRegoleAvDlgCore.h"
#include "rules/core/TRegoleAvFormulaCore.h"
#include "rules/ui/ConditionPages.h"
#include "rules/ui/TRegoleAvDlg.h"
#include "widgets/core/TListBoxField.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>

using plat::txt;

namespace {

// What a drag from the page's own field list carries: the destination field's name.
const QString kOwnField = QStringLiteral("application/x-calpurna-formula-field");

// A field of a field list: its side (true for the origin) and its name; empty for any other
// drag.
bool droppedField(const QMimeData* mime, bool& origin, QString& field)
{
    // The page's own list is tested first because its drag carries the field name itself, and its
    // fields are always destination fields.
    if (mime->hasFormat(kOwnField)) {
        origin = false;
        field = QString::fromUtf8(mime->data(kOwnField));
        return !field.isEmpty();
    }
    QObject* model = nullptr;
    const listdrag::Role role = listdrag::read(mime, &model);
    // The cast gives null for a missing model or one of another class, so such drags are refused.
    // The name is the list's current item at the time of the call, not something stored in the
    // drag.
    auto* list = dynamic_cast<TListBoxField*>(model);
    if (!list || (role != listdrag::Role::Origin && role != listdrag::Role::Destination))
        return false;
    origin = role == listdrag::Role::Origin;
    field = list->currentItem();
    return !field.isEmpty();
}

// A line edit that takes only field drags and passes them to a callback. The drop handler never
// calls the base class, so the callback alone decides what the text becomes, and this works for a
// read-only edit too.
class DropEdit : public QLineEdit {
public:
    DropEdit(std::function<void(bool, const QString&)> onDrop, QWidget* parent)
        : QLineEdit(parent)
        , m_onDrop(std::move(onDrop))
    {
        setAcceptDrops(true);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        bool origin = false;
        QString field;
        if (droppedField(event->mimeData(), origin, field))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    // Qt sends move events only after the enter event was accepted, so the field need not be
    // decoded again here. Without this override QLineEdit would apply its own test for plain text.
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override
    {
        bool origin = false;
        QString field;
        if (!droppedField(event->mimeData(), origin, field)) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        m_onDrop(origin, field);
    }

private:
    std::function<void(bool, const QString&)> m_onDrop;
};

class OwnFieldList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    // The caller takes ownership of the returned object. Only the first item is carried; with no
    // items the private format is absent.
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override
    {
        auto* mime = new QMimeData;
        if (!items.isEmpty())
            mime->setData(kOwnField, items.first()->text().toUtf8());
        return mime;
    }
    QStringList mimeTypes() const override { return { kOwnField }; }
};

} // namespace

// The page is made a child of the dialog, and the callbacks keep a bare pointer to it, so they
// must not be called once the page is destroyed.
void TRegoleAvFormulaPage::Register(TRegoleAvDlg& dlg, TImportManager& pm)
{
    auto* page = new TRegoleAvFormulaPage(dlg, pm, &dlg);
    TRegoleAvDlg::Page p;
    p.number = 8;
    p.caption = txt("RAV_TabSheet9", "Formula");
    p.kinds = { kindNumber(RuleKind::Formula) };
    p.widget = page;
    p.build = [page](bool quiet) { return page->RegolaFormula(quiet); };
    p.load = [page](const tRegola& r) { page->CaricaFormula(r); };
    p.fieldsChanged = [page] { page->fieldsChanged(); };
    p.newRule = [page] { page->newRule(); };
    dlg.AddPage(p);
}

TRegoleAvFormulaPage::TRegoleAvFormulaPage(TRegoleAvDlg& dlg, TImportManager& pm, QWidget* parent)
    : QWidget(parent)
    , m_dlg(dlg)
    , m_pm(pm)
{
    setObjectName(QStringLiteral("TabSheet9"));
    auto* row = new QHBoxLayout(this);
    auto* col = new QVBoxLayout;
    Label4 = new QLabel(txt("RAV_Label4", "Inserisci la formula"), this);
    QFont bold = Label4->font();
    bold.setBold(true);
    Label4->setFont(bold);
    Label6 = new QLabel(txt("RAV_Label6", "Formula"), this);
    Edit1 = new DropEdit([this](bool o, const QString& f) { Edit1DragDrop(o, f); }, this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label10 = new QLabel(txt("RAV_Label10",
                             "Sintassi \"org.(Nome_campo_origine)/dest.(nome_campo_destinazione)\" "
                             "Oppure trascinare i campi dentro l'editor"),
        this);
    Label10->setWordWrap(true);
    CboApplicaRF = new QCheckBox(
        txt("RAV_CboApplicaRF", "Applica formula se (trascinare un campo Origine o destinazione)"),
        this);
    CboApplicaRF->setObjectName(QStringLiteral("CboApplicaRF"));
    Edit2 = new DropEdit([this](bool o, const QString& f) { Edit2DragDrop(o, f); }, this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    // The condition field cannot be typed: its text comes from a drop or from a loaded rule.
    Edit2->setReadOnly(true);
    Notebook2 = new ConditionPages(
        { { "ComboBox1", "ComboBox2", "ComboBox3" }, { "Label13", "Label14", "Label16" },
            { "Edit5", "DateTimePicker2", "Edit6" }, "RadioGroup3" },
        this);
    Notebook2->setObjectName(QStringLiteral("Notebook2"));
    col->addWidget(Label4);
    col->addWidget(Label6);
    col->addWidget(Edit1);
    col->addWidget(Label10);
    col->addWidget(CboApplicaRF);
    col->addWidget(Edit2);
    col->addWidget(Notebook2);
    col->addStretch();
    row->addLayout(col, 3);

    auto* fields = new QVBoxLayout;
    SearchBox2 = new QLineEdit(this);
    SearchBox2->setObjectName(QStringLiteral("SearchBox2"));
    SearchBox2->setPlaceholderText(txt("RAV_SearchBox2", "Campi Destinazione"));
    SearchBox2->setClearButtonEnabled(true);
    ListFieldDest = new OwnFieldList(this);
    ListFieldDest->setObjectName(QStringLiteral("ListFieldDest"));
    ListFieldDest->setDragEnabled(true);
    ListFieldDest->setDragDropMode(QAbstractItemView::DragOnly);
    fields->addWidget(SearchBox2);
    fields->addWidget(ListFieldDest, 1);
    row->addLayout(fields, 1);

    connect(SearchBox2, &QLineEdit::textChanged, this, [this] { fillFields(); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { m_dlg.PageChanged(); });
    connect(Edit2, &QLineEdit::textChanged, this, [this] { m_dlg.PageChanged(); });
    connect(CboApplicaRF, &QCheckBox::toggled, this, [this] { CboApplicaRFClick(); });
    connect(Notebook2, &ConditionPages::edited, this, [this] { m_dlg.PageChanged(); });
    // The check box starts unchecked and toggled fires only on a change, so this direct call is
    // what hides the condition controls at first. It reaches PageChanged before Register has added
    // the page to the dialog.
    CboApplicaRFClick();
}

// Lists the destination fields whose name contains the search text, ignoring case: with Codice,
// Nome and Conto, typing "co" keeps Codice and Conto. A missing destination list gives an empty
// one.
void TRegoleAvFormulaPage::fillFields()
{
    auto* dest = dynamic_cast<TListBoxField*>(m_pm.ListBoxFieldDest);
    QStringList items;
    for (const QString& f : dest ? dest->items() : QStringList())
        if (SearchBox2->text().isEmpty() || f.contains(SearchBox2->text(), Qt::CaseInsensitive))
            items << f;
    // An unchanged list is left alone, since clearing it would lose the user's current item and
    // scroll position.
    if (items.size() == ListFieldDest->count()) {
        bool same = true;
        for (int i = 0; same && i < items.size(); ++i)
            same = ListFieldDest->item(i)->text() == items[i];
        if (same)
            return;
    }
    ListFieldDest->clear();
    ListFieldDest->addItems(items);
}

void TRegoleAvFormulaPage::fieldsChanged()
{
    fillFields();
}

// This only hides the tab and never shows it again.
void TRegoleAvFormulaPage::newRule()
{
    // Formulas run in the record loop only: the page is offered while the project runs that way.
    if (!m_pm.DisableOptimize)
        m_dlg.PageControl4->setTabVisible(m_dlg.PageControl4->indexOf(this), false);
}

// CheckCampo splits the reference into a name and a side, and must run before the importer is
// picked because it sets origin. The result is 0 when the name is empty or the importer, data set
// or field is not found.
int TRegoleAvFormulaPage::categoryOf(const QString& reference) const
{
    bool origin = false;
    const QString name = RuleWriter::CheckCampo(reference, origin);
    TImporter* side = origin ? m_pm.GetImporterOrg() : m_pm.GetImporterDest();
    bool memory = false;
    plat::DataSet* ds = side && !name.isEmpty() ? side->GetDB(memory) : nullptr;
    const plat::Field* f = ds ? ds->FindField(name) : nullptr;
    return f ? ProjectLink::GetTipoCampo(*f) : 0;
}

// The present text is passed along, so a drop adds to the formula, while Edit2DragDrop replaces
// its field.
void TRegoleAvFormulaPage::Edit1DragDrop(bool origin, const QString& field)
{
    Edit1->setText(regoleav::appendReference(Edit1->text(), origin, field));
}

void TRegoleAvFormulaPage::Edit2DragDrop(bool origin, const QString& field)
{
    // The text is set first because the next line reads it back to find the field's category,
    // which selects the matching value editor.
    Edit2->setText(regoleav::fieldReference(origin, field));
    Notebook2->setCurrentIndex(regoleav::valuePage(categoryOf(Edit2->text())));
}

void TRegoleAvFormulaPage::CboApplicaRFClick()
{
    Edit2->setVisible(CboApplicaRF->isChecked());
    Notebook2->setVisible(CboApplicaRF->isChecked());
    m_dlg.PageChanged();
}

// Returns nullopt when no destination field is selected, with a message unless quiet is set. Past
// that check, buildFormula decides the result.
std::optional<tRegola> TRegoleAvFormulaPage::RegolaFormula(bool quiet)
{
    auto* dest = dynamic_cast<TListBoxField*>(m_pm.ListBoxFieldDest);
    const QString destination = dest ? dest->currentItem() : QString();
    if (destination.isEmpty()) {
        if (!quiet)
            plat::Ui::instance().inform(txt("IDS_IM4", "Seleziona i campi"));
        return std::nullopt;
    }
    regoleav::FormulaEntries e;
    e.formula = Edit1->text();
    e.applyIf = CboApplicaRF->isChecked();
    e.conditionField = Edit2->text();
    e.condition = Notebook2->condition();
    // CaricaFormula reads rules back with this same date setting, so the two calls must stay in
    // step.
    return regoleav::buildFormula(
        e, destination, m_dlg.ColorListBox1->colour(), m_pm.GetDateSettingStorage());
}

void TRegoleAvFormulaPage::CaricaFormula(const tRegola& rule)
{
    const regoleav::FormulaEntries e = regoleav::loadFormula(rule, m_pm.GetDateSettingStorage());
    Edit1->setText(e.formula);
    CboApplicaRF->setChecked(e.applyIf);
    Edit2->setText(e.conditionField);
    Notebook2->setCondition(e.condition.onto(Notebook2->condition()));
    // Called outright because setChecked emits nothing when the state is unchanged.
    CboApplicaRFClick();
}
