/*
 * Edits and tries out the two rules that copy fields between origin records, one per tab page. The
 * constructor fills the field lists, loads the rule from m_core into the controls and only then
 * connects the signals. entries() turns the controls back into one Entries value, which feeds the
 * descriptive sentence, the storing of the rule and the test. The lists are read by row number, so
 * a row must stand for the same field as the same position in m_core.fields(), whatever text it
 * shows. A test lets RuleWriter work on an in-memory copy and counts the rows whose target value
 * differs afterwards.
 */
#include "rules/ui/TCopyNextRec.h"

#include "engine/core/RuleWriter.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ColourBox.h"
#include "project/core/TImportManager.h"
#include "widgets/ui/ProgressBarSink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

using plat::txt;

namespace {

QListWidget* fieldList(const char* name, QWidget* parent)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setMinimumHeight(120);
    return l;
}

// Qt selects the first item when an empty combo box is filled, so the selection is cleared again.
// An untouched box then yields index -1 and an empty text in entries() instead of a field or
// condition nobody chose.
QComboBox* combo(const char* name, const QStringList& items, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    c->setCurrentIndex(-1);
    return c;
}

QLineEdit* copyEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Adding the child to the layout moves it under the new box, although it was created with the tab
// page as its parent; the box goes into the page's layout in its place.
QWidget* captioned(const QString& caption, QWidget* child, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(caption, box));
    l->addWidget(child);
    return box;
}

// A condition row: its check box, then field, condition and value under their captions.
QGroupBox* conditionRow(const QString& caption, QCheckBox* check, QComboBox* field, QComboBox* cond,
    QLineEdit* value, QWidget* parent)
{
    auto* box = new QGroupBox(caption, parent);
    auto* g = new QGridLayout(box);
    g->addWidget(check, 0, 0, 1, 3);
    g->addWidget(new QLabel(txt("CNR_Field", "Campo"), box), 1, 0);
    g->addWidget(new QLabel(txt("CNR_Rule", "Regola"), box), 1, 1);
    g->addWidget(new QLabel(txt("CNR_Value", "Valore"), box), 1, 2);
    g->addWidget(field, 2, 0);
    g->addWidget(cond, 2, 1);
    g->addWidget(value, 2, 2);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 1);
    return box;
}

// Selects by position in the list of names and not by the item's text, which may show something
// other than the bare name. A name that is not in fields gives -1, which leaves the list without a
// selection.
void selectField(QListWidget* list, const QStringList& fields, const QString& name)
{
    list->setCurrentRow(fields.indexOf(name));
}

// The inverse of selectField. Without a selection the row is -1, and QStringList::value then
// returns an empty string instead of failing.
QString fieldAt(const QListWidget* list, const QStringList& fields)
{
    return fields.value(list->currentRow());
}

} // namespace

TCopyNextRec::TCopyNextRec(TImportManager& manager, int numero, int page, QWidget* parent)
    : QDialog(parent)
    , m_core(manager, numero, page)
{
    setObjectName(QStringLiteral("TCopyNextRec"));
    setWindowTitle(txt("CNR_Caption", "Copia campi da record successivi"));
    const QStringList conds = TCopyNextRecCore::conditions();
    // This one list gives the field boxes their items and translates names into rows and indexes
    // below, so both sides agree on the numbering.
    const QStringList names = m_core.fields();

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Kind 36.
    auto* tab1 = new QWidget(PageControl1);
    tab1->setObjectName(QStringLiteral("TabSheet1"));
    ListBox1 = fieldList("ListBox1", tab1);
    ListBox2 = fieldList("ListBox2", tab1);
    QStringList steps;
    // Item i holds the step i + 1: index 0 is "1" and index 11 is "12". fillLists, ComboBox1Change
    // and entries() rely on this when they add 1 to the index.
    for (int i = 1; i <= 12; ++i)
        steps << QString::number(i);
    ComboBox1 = combo("ComboBox1", steps, tab1);
    ComboBox1->setCurrentIndex(0);
    CheckBox1 = new QCheckBox(txt("CNR_Only", "Applica regola solo se:"), tab1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    cboCampi = combo("cboCampi", names, tab1);
    cboCond = combo("cboCond", conds, tab1);
    Edit3 = copyEdit("Edit3", tab1);
    auto* t1 = new QGridLayout(tab1);
    t1->addWidget(captioned(txt("CNR_Into", "Copia nel campo"), ListBox1, tab1), 0, 0);
    t1->addWidget(
        captioned(txt("CNR_From", "Il contentuto del campo del rec. successivo"), ListBox2, tab1),
        0, 1);
    t1->addWidget(captioned(txt("CNR_Step", "Scatto al record successivo N."), ComboBox1, tab1), 0,
        2, Qt::AlignTop);
    t1->addWidget(conditionRow(QString(), CheckBox1, cboCampi, cboCond, Edit3, tab1), 1, 0, 1, 3);
    PageControl1->addTab(tab1, txt("CNR_Tab1", "Preleva dati da record successivi"));
    // Kind 37.
    auto* tab2 = new QWidget(PageControl1);
    tab2->setObjectName(QStringLiteral("TabSheet2"));
    ListBox3 = fieldList("ListBox3", tab2);
    ListBox4 = fieldList("ListBox4", tab2);
    cboPreleva = new QCheckBox(txt("CNR_Apply", "Applica"), tab2);
    cboPreleva->setObjectName(QStringLiteral("cboPreleva"));
    cboSoloRighe = combo("cboSoloRighe", names, tab2);
    cboRegolaSolose = combo("cboRegolaSolose", conds, tab2);
    ESolose = copyEdit("ESolose", tab2);
    cbDest = new QCheckBox(txt("CNR_Apply", "Applica"), tab2);
    cbDest->setObjectName(QStringLiteral("cbDest"));
    cboDest = combo("cboDest", names, tab2);
    cboDest1 = combo("cboDest1", conds, tab2);
    DestV = copyEdit("DestV", tab2);
    auto* t2 = new QGridLayout(tab2);
    t2->addWidget(captioned(txt("CNR_Into", "Copia nel campo"), ListBox3, tab2), 0, 0);
    t2->addWidget(captioned(txt("CNR_From2", "Il contentuto del campo"), ListBox4, tab2), 0, 1);
    t2->addWidget(
        conditionRow(txt("CNR_Take", "Preleva il valore da copiare solo dalle righe che:"),
            cboPreleva, cboSoloRighe, cboRegolaSolose, ESolose, tab2),
        1, 0, 1, 2);
    t2->addWidget(conditionRow(txt("CNR_Put", "Copia il valore solo nelle righe che:"), cbDest,
                      cboDest, cboDest1, DestV, tab2),
        2, 0, 1, 2);
    PageControl1->addTab(tab2, txt("CNR_Tab2", "Inserisci dati in record successivi"));

    LAccetta = new QLabel(QStringLiteral("-"), this);
    LAccetta->setObjectName(QStringLiteral("LAccetta"));
    LAccetta->setWordWrap(true);
    QFont bold = LAccetta->font();
    bold.setBold(true);
    LAccetta->setFont(bold);
    LAccetta->setMinimumHeight(36);
    ColorListBox1 = new ColourBox(this);
    ColorListBox1->setObjectName(QStringLiteral("ColorListBox1"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    Button1 = new QPushButton(txt("CNR_Test", "Test"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button3 = new QPushButton(
        m_core.editing() ? txt("CNR_Edit", "Modifica regola") : txt("CNR_Create", "Crea Regola"),
        this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button2 = new QPushButton(txt("CNR_Close", "Chiudi"), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    auto* colour = new QHBoxLayout;
    colour->addWidget(new QLabel(txt("CNR_Colour", "Colore regola:"), this));
    colour->addWidget(ColorListBox1, 1);
    colour->addWidget(ProgressBar1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(Button3);
    buttons->addWidget(Button2);
    auto* root = new QVBoxLayout(this);
    root->addWidget(LAccetta);
    root->addWidget(PageControl1, 1);
    root->addLayout(colour);
    root->addLayout(buttons);
    resize(640, 470);

    // The lists need their rows before the loaded rule can select any of them, and ComboBox1 must
    // already have an index, because fillLists derives the record to show from it.
    fillLists();
    // The stored or new rule into the controls.
    m_loading = true;
    const TCopyNextRecCore::Entries e = m_core.load();
    PageControl1->setCurrentIndex(e.page);
    // A stored step outside the box's range is brought to the nearest end: 0 becomes 1 and selects
    // index 0, while 15 becomes 12 and selects index 11.
    ComboBox1->setCurrentIndex(std::clamp(e.step, 1, 12) - 1);
    ColorListBox1->setColour(e.colour);
    // Target and source go to the lists of the rule's own page; the two lists of the other page
    // stay without a selection.
    if (e.page == 0) {
        selectField(ListBox1, names, e.target);
        selectField(ListBox2, names, e.source);
    } else {
        selectField(ListBox3, names, e.target);
        selectField(ListBox4, names, e.source);
    }
    CheckBox1->setChecked(e.when.on);
    cboCampi->setCurrentIndex(names.indexOf(e.when.field));
    cboCond->setCurrentIndex(e.when.condition);
    Edit3->setText(e.when.value);
    cboPreleva->setChecked(e.take.on);
    cboSoloRighe->setCurrentIndex(names.indexOf(e.take.field));
    // With the take condition switched off the box stays blank, whatever condition number the
    // entries carry. The other two rows show their number as loaded.
    cboRegolaSolose->setCurrentIndex(e.take.on ? e.take.condition : -1);
    ESolose->setText(e.take.value);
    cbDest->setChecked(e.into.on);
    cboDest->setCurrentIndex(names.indexOf(e.into.field));
    cboDest1->setCurrentIndex(e.into.condition);
    DestV->setText(e.into.value);
    m_loading = false;
    // A new rule starts with the first field proposed for the first page's condition, or with none
    // if the origin has no fields. When editing, the loaded field must stay, even if it was not
    // found and the box is blank.
    if (!m_core.editing())
        cboCampi->setCurrentIndex(names.isEmpty() ? -1 : 0);

    // The signals are connected once the controls hold the rule, so the sentence is first written
    // by the call at the end of the constructor. A change of step has its own handler, because it
    // also changes what ListBox2 shows.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { ClickUpdateLabel(); });
    for (QListWidget* l : { ListBox1, ListBox2, ListBox3, ListBox4 })
        connect(l, &QListWidget::currentRowChanged, this, [this] { ClickUpdateLabel(); });
    for (QCheckBox* c : { CheckBox1, cboPreleva, cbDest })
        connect(c, &QCheckBox::toggled, this, [this] { ClickUpdateLabel(); });
    for (QComboBox* c : { cboCampi, cboCond, cboSoloRighe, cboRegolaSolose, cboDest, cboDest1 })
        connect(c, &QComboBox::currentIndexChanged, this, [this] { ClickUpdateLabel(); });
    for (QLineEdit* l : { Edit3, ESolose, DestV })
        connect(l, &QLineEdit::textChanged, this, [this] { ClickUpdateLabel(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    // Closing ends with the same accepted result as a successful store, so a caller has to look at
    // Stored, and not at the dialog's result, to know whether there is a rule.
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
    ClickUpdateLabel();
}

// Fills the four lists: the target lists from record 0, the source lists from the record that lies
// the chosen step ahead. Clearing a list drops its selection, so the row is remembered before and
// set again after; a remembered -1 simply leaves nothing selected.
void TCopyNextRec::fillLists()
{
    const QStringList first = m_core.items(0);
    const QStringList ahead = m_core.items(ComboBox1->currentIndex() + 1);
    const int r1 = ListBox1->currentRow();
    const int r3 = ListBox3->currentRow();
    ListBox1->clear();
    ListBox1->addItems(first);
    ListBox3->clear();
    ListBox3->addItems(first);
    ListBox1->setCurrentRow(r1);
    ListBox3->setCurrentRow(r3);
    const int r2 = ListBox2->currentRow();
    ListBox2->clear();
    // Without a record that far ahead the plain field names are listed instead. The rows can then
    // still be chosen, and fieldAt still finds the right name for them.
    ListBox2->addItems(ahead.isEmpty() ? m_core.fields() : ahead);
    ListBox2->setCurrentRow(r2);
    // The second page's source list is filled only while it is empty, because it does not depend
    // on the step chosen on the first page.
    if (ListBox4->count() == 0)
        ListBox4->addItems(ahead.isEmpty() ? m_core.fields() : ahead);
}

// Refills the first page's source list for the new step and keeps the chosen row: index 4, for
// example, shows the record 5 ahead. The final ClickUpdateLabel is needed for the case without a
// selected row, where the list reports no row change but the sentence must still follow the step.
void TCopyNextRec::ComboBox1Change()
{
    // Only the first page's preview of the record N ahead follows the step.
    const int r2 = ListBox2->currentRow();
    const QStringList ahead = m_core.items(ComboBox1->currentIndex() + 1);
    ListBox2->clear();
    ListBox2->addItems(ahead.isEmpty() ? m_core.fields() : ahead);
    ListBox2->setCurrentRow(r2);
    ClickUpdateLabel();
}

// Collects the state of the dialog for the visible page: target and source come from that page's
// pair of lists. The step and all three condition rows are copied on either page, so the user of
// the result has to go by e.page. A list without a selection gives an empty name, a box without
// one gives condition -1.
TCopyNextRecCore::Entries TCopyNextRec::entries() const
{
    const QStringList names = m_core.fields();
    TCopyNextRecCore::Entries e;
    e.page = PageControl1->currentIndex();
    e.target = fieldAt(e.page == 0 ? ListBox1 : ListBox3, names);
    e.source = fieldAt(e.page == 0 ? ListBox2 : ListBox4, names);
    e.step = ComboBox1->currentIndex() + 1;
    e.when = { CheckBox1->isChecked(), cboCampi->currentText(), cboCond->currentIndex(),
        Edit3->text() };
    e.take = { cboPreleva->isChecked(), cboSoloRighe->currentText(),
        cboRegolaSolose->currentIndex(), ESolose->text() };
    e.into
        = { cbDest->isChecked(), cboDest->currentText(), cboDest1->currentIndex(), DestV->text() };
    e.colour = ColorListBox1->colour();
    return e;
}

// While the constructor is loading, the controls hold only part of a rule, so no sentence is made
// from them.
void TCopyNextRec::ClickUpdateLabel()
{
    if (!m_loading)
        LAccetta->setText(TCopyNextRecCore::description(entries()));
}

void TCopyNextRec::Button3Click()
{
    // A result of 0 or less keeps the dialog open with its entries, so the user can change them
    // and try again.
    Stored = m_core.apply(entries());
    if (Stored > 0)
        accept();
}

// Applies the entries to a copy of the origin without storing them. A rejected selection or a
// missing origin ends the test early, leaving TestChanged at its previous value.
void TCopyNextRec::Button1Click()
{
    const TCopyNextRecCore::Entries e = entries();
    if (!TCopyNextRecCore::checkSelection(e))
        return;
    plat::DataSet* origin = m_core.origin();
    if (!origin)
        return;
    // The rule runs on a copy of the origin rows: the origin table (and its database) is
    // never written by a test.
    plat::MemTable copy;
    copy.CopyDataSet(*origin);
    QStringList before;
    // The field belongs to the copy and follows its cursor, so the same pointer reads the value of
    // whichever row is current in both loops. If the target is not found, neither loop runs and
    // the count stays 0.
    const plat::Field* target = copy.FindField(e.target);
    // Keeps one text per row, in row order, as the state to compare with. A null is kept as an
    // empty string, so a change from null to an empty text does not count.
    for (copy.First(); target && !copy.Eof(); copy.Next())
        before << (target->IsNull() ? QString() : target->AsString());
    TImportManager& pm = m_core.manager();
    RunRecords records;
    // This is what directs the writer to the copy; setting the real origin here would make the
    // test change it.
    records.orgDs = &copy;
    records.phase = pm.CurrentPhaseName();
    RuleWriter writer(pm, records);
    ProgressBarSink progress(ProgressBar1);
    // The page decides the rule: the first fetches a value from a following record, the second
    // carries one into the following records. Both take the same kind of arguments.
    if (e.page == 0)
        writer.FixOrigine(e.target, e.source, m_core.parameters(e), &progress);
    else
        writer.CopyFieldOrigine(e.target, e.source, m_core.parameters(e), &progress);
    int changed = 0;
    int row = 0;
    // Compares row by row with the texts kept before, which works only as long as the rows keep
    // their order. With "A", "", "C" before and "A", "A", "C" after, only the second row differs
    // and the count is 1.
    for (copy.First(); target && !copy.Eof(); copy.Next(), ++row)
        if ((target->IsNull() ? QString() : target->AsString()) != before.value(row))
            ++changed;
    TestChanged = changed;
    plat::Ui::instance().inform(txt("IDS_CP02", "Procedura terminata") + QStringLiteral("\n")
        + txt("CNR_Changed", "Record che la regola cambierebbe: %1").arg(changed));
}
