/*
 * Edits one column's filter as a FilterControls value that travels between the widgets and the
 * filter core. readControls gathers the widgets into m_controls, the core works on it, and
 * showClass followed by writeControls puts it back on screen. The core's current field class
 * decides which value boxes are shown and read, so the widgets must be read before the core
 * changes field. While code refills the widgets m_loading silences the operator combo handlers,
 * which are then called once by hand.
 */
#include "grid/ui/TFiltroGridDlg.h"

#include "grid/core/TDBGridImportCore.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/Field.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/RadioGroup.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using plat::txt;

namespace {

constexpr int kWidth = 515;
constexpr int kCompact = 261;
constexpr int kExpanded = 524;

// Puts a and b side by side with equal width in a new panel, and the layout makes them the panel's
// children, so showing or hiding the panel acts on both. first and second return the same two
// widgets.
QWidget* pair(QWidget* parent, QWidget*& first, QWidget*& second, QWidget* a, QWidget* b)
{
    auto* panel = new QWidget(parent);
    auto* l = new QHBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(a, 1);
    l->addWidget(b, 1);
    first = a;
    second = b;
    return panel;
}

} // namespace

// grid must not be null: its core is taken in the initializer list, before the body runs.
TFiltroGridDlg::TFiltroGridDlg(TDBGridImport* grid, QWidget* parent)
    : QDialog(parent)
    , Grid(grid)
    , m_core(grid->core())
{
    setObjectName(QStringLiteral("FiltroGridDlg"));
    m_core.Dialog = this;
    setWindowTitle(txt("FiltroGridDlg_Caption", "Filtro automatico"));

    LCampi = new QComboBox(this);
    LCampi->setObjectName(QStringLiteral("LCampi"));
    ComboBox1 = new QComboBox(this);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setEnabled(false);
    RadioGroup1
        = new RadioGroup(QString(), { QStringLiteral("AND"), QStringLiteral("OR") }, 2, this);
    RadioGroup2 = new RadioGroup(
        txt("FiltroGridDlg_RadioGroup2", "Collegamento altro filtro colonna diversa"),
        { QStringLiteral("AND"), QStringLiteral("OR") }, 2, this);
    RadioGroup2->hide();

    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    Edit5 = new QLineEdit(this);
    Edit6 = new QLineEdit(this);
    // The number boxes take digits only, so what goes into the filter is a number.
    for (QLineEdit* e : { Edit5, Edit6 })
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    DateTimePicker1 = new QDateEdit(QDate(2018, 7, 1), this);
    DateTimePicker2 = new QDateEdit(QDate(2018, 7, 1), this);
    for (QDateEdit* d : { DateTimePicker1, DateTimePicker2 }) {
        d->setCalendarPopup(true);
        plat::speakInterfaceLanguage(*d);
    }
    QWidget* a = nullptr;
    QWidget* b = nullptr;
    PString = pair(this, a, b, Edit1, Edit2);
    PNum = pair(this, a, b, Edit5, Edit6);
    PDate = pair(this, a, b, DateTimePicker1, DateTimePicker2);
    // The boxes of the second condition are hidden one by one, not only through their panel. A
    // widget hidden explicitly stays hidden when its parent is shown, so showClass can show a
    // panel without revealing them; ComboBox2Change does that.
    for (QWidget* w : { static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Edit6),
             static_cast<QWidget*>(DateTimePicker2) }) {
        w->hide();
        w->setEnabled(false);
    }
    PString->hide();
    PNum->hide();
    PDate->hide();

    Button1 = new QPushButton(txt("FiltroGridDlg_Button1", "Applica"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(txt("FiltroGridDlg_Button2", "Annulla"), this);
    Button3 = new QPushButton(txt("FiltroGridDlg_Button3", "Aggiungi condizione"), this);
    Button4 = new QPushButton(txt("FiltroGridDlg_Button4", "Rimuovi condizione"), this);
    Button4->hide();
    CheckListBox1 = new QListWidget(this);

    auto* top = new QVBoxLayout(this);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->addWidget(new QLabel(plat::txt("FiltroGridDlg_Field", "Field:"), this));
    fieldRow->addWidget(LCampi, 1);
    top->addLayout(fieldRow);
    auto* ops = new QHBoxLayout;
    ops->addWidget(ComboBox1, 1);
    ops->addWidget(ComboBox2, 1);
    top->addLayout(ops);
    top->addWidget(PString);
    top->addWidget(PNum);
    top->addWidget(PDate);
    top->addWidget(RadioGroup1);
    top->addWidget(RadioGroup2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button3);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    top->addLayout(buttons);
    ListPart = new QWidget(this);
    auto* listLayout = new QVBoxLayout(ListPart);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(CheckListBox1, 1);
    listLayout->addWidget(Button4, 0, Qt::AlignLeft);
    top->addWidget(ListPart, 1);
    ListPart->hide();
    resize(kWidth, kCompact);

    // activated fires only on a user's choice, so filling LCampi and selecting its row in FormShow
    // does not start LCampiChange. The operator combos use currentIndexChanged, which also fires
    // when code changes them, hence the m_loading guard.
    connect(LCampi, &QComboBox::activated, this, &TFiltroGridDlg::LCampiChange);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { ComboBox2Change(); });
    connect(Button1, &QPushButton::clicked, this, &TFiltroGridDlg::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, &TFiltroGridDlg::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TFiltroGridDlg::Button4Click);
    connect(CheckListBox1, &QListWidget::itemClicked, this,
        [this] { Button4->setVisible(CheckListBox1->count() > 0); });
}

TFiltroGridDlg::~TFiltroGridDlg() = default;

// Fills the window on the first show only. A later show event, such as the one after the window is
// restored, would otherwise overwrite what the user has entered.
void TFiltroGridDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// The order matters: LCampi is filled before the row given by Open is selected in it, and
// showClass asks the core for its class, so it comes after Open. The focus then goes to the first
// value box of that class; a class without value boxes leaves it where it is.
void TFiltroGridDlg::FormShow()
{
    m_loading = true;
    LCampi->clear();
    LCampi->addItems(m_core.FieldNames());
    const int row = m_core.Open(m_controls);
    LCampi->setCurrentIndex(row);
    showClass();
    writeControls();
    m_loading = false;
    ComboBox1Change();
    ComboBox2Change();
    switch (m_core.fieldClass()) {
    case 0:
        Edit1->setFocus();
        break;
    case 1:
    case 5:
        Edit5->setFocus();
        break;
    case 2:
        DateTimePicker1->setFocus();
        break;
    default:
        break;
    }
}

// Reads the widgets first, because readControls picks the value boxes by the core's class, which
// still belongs to the old field until ChangeField runs.
void TFiltroGridDlg::LCampiChange(int)
{
    m_controls = readControls();
    m_core.ChangeField(LCampi->currentText(), m_controls);
    m_loading = true;
    showClass();
    writeControls();
    m_loading = false;
    ComboBox1Change();
    ComboBox2Change();
}

// Class 0 shows the text boxes, 1 and 5 the number boxes, 2 the dates, and other classes no value
// box. Refilling the operator combos loses their selection, so writeControls has to follow.
void TFiltroGridDlg::showClass()
{
    const int cls = m_core.fieldClass();
    PString->setVisible(cls == 0);
    PNum->setVisible(cls == 1 || cls == 5);
    PDate->setVisible(cls == 2);
    const QStringList captions = TFiltroGridCore::OperatorCaptions(cls);
    for (QComboBox* c : { ComboBox1, ComboBox2 }) {
        c->clear();
        c->addItems(captions);
    }
}

// Shows m_controls in the widgets. It expects showClass to have filled the operator combos for the
// current class; an empty combo gets -1, which means no selection.
void TFiltroGridDlg::writeControls()
{
    const FilterControls& c = m_controls;
    RadioGroup2->setVisible(c.linkShown);
    RadioGroup2->setItemIndex(c.link);
    RadioGroup1->setItemIndex(c.connector);
    ComboBox1->setCurrentIndex(ComboBox1->count() ? c.op1 : -1);
    ComboBox2->setCurrentIndex(ComboBox2->count() ? c.op2 : -1);
    const int cls = m_core.fieldClass();
    if (cls == 0) {
        Edit1->setText(c.value1);
        Edit2->setText(c.value2);
    } else if (cls == 1 || cls == 5) {
        Edit5->setText(c.value1);
        Edit6->setText(c.value2);
    }
    DateTimePicker1->setDate(c.date1);
    DateTimePicker2->setDate(c.date2);
    CheckListBox1->clear();
    for (qsizetype i = 0; i < c.list.size(); ++i) {
        auto* item = new QListWidgetItem(c.list.at(i), CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // ticked may be shorter than list; rows beyond its end come out unticked. With three rows
        // and ticked holding one true, only the first is ticked.
        item->setCheckState(
            size_t(i) < c.ticked.size() && c.ticked[size_t(i)] ? Qt::Checked : Qt::Unchecked);
    }
    if (!c.list.isEmpty())
        setExpanded(true);
}

// Starts from a copy of m_controls, so whatever the widgets do not carry is kept. The list and its
// ticks are rebuilt together and stay the same length.
FilterControls TFiltroGridDlg::readControls() const
{
    FilterControls c = m_controls;
    c.link = RadioGroup2->itemIndex();
    // Asks whether the group is shown relative to the dialog, so the answer does not depend on the
    // dialog itself being on screen.
    c.linkShown = RadioGroup2->isVisibleTo(const_cast<TFiltroGridDlg*>(this));
    c.connector = RadioGroup1->itemIndex();
    c.op1 = ComboBox1->currentIndex();
    c.op2 = ComboBox2->currentIndex();
    const int cls = m_core.fieldClass();
    if (cls == 1 || cls == 5) {
        c.value1 = Edit5->text();
        c.value2 = Edit6->text();
    } else {
        c.value1 = Edit1->text();
        c.value2 = Edit2->text();
    }
    c.date1 = DateTimePicker1->date();
    c.date2 = DateTimePicker2->date();
    c.list.clear();
    c.ticked.clear();
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        c.list << CheckListBox1->item(i)->text();
        c.ticked.push_back(CheckListBox1->item(i)->checkState() == Qt::Checked);
    }
    return c;
}

// A second condition is open to the user only once the first has an operator: index 0 and -1 both
// count as none. Only the enabled state changes here.
void TFiltroGridDlg::ComboBox1Change()
{
    if (m_loading)
        return;
    const bool on = ComboBox1->currentIndex() > 0;
    ComboBox2->setEnabled(on);
    for (QWidget* w : { static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Edit6),
             static_cast<QWidget*>(DateTimePicker2) })
        w->setEnabled(on);
}

// Shows the second value box of all three kinds at once; the panel picked by showClass decides
// which one is really seen.
void TFiltroGridDlg::ComboBox2Change()
{
    if (m_loading)
        return;
    const bool on = ComboBox2->currentIndex() > 0;
    for (QWidget* w : { static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Edit6),
             static_cast<QWidget*>(DateTimePicker2) })
        w->setVisible(on);
}

// Only ever opens the list part; false does nothing. The window grows to kExpanded but never
// shrinks: a height of 261 becomes 524, while 600 stays 600.
void TFiltroGridDlg::setExpanded(bool on)
{
    if (!on || ListPart->isVisible())
        return;
    ListPart->show();
    resize(width(), std::max(height(), kExpanded));
}

// A plat::Error from Apply is shown and the widgets are written back from m_controls, without
// accepting. The missing flag only adds a message: the dialog is accepted all the same.
void TFiltroGridDlg::Button1Click()
{
    m_controls = readControls();
    bool missing = false;
    try {
        m_core.Apply(LCampi->currentText(), m_controls, missing);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        writeControls();
        return;
    }
    if (missing)
        plat::Ui::instance().inform(txt("FiltroGridDlg_F17", "Errore Filtro"));
    accept();
}

// Opens the list part, then passes the current widgets to the core as a condition and redraws them
// from m_controls. The combo handlers are silenced meanwhile, so both are run afterwards to bring
// the second condition's boxes in line.
void TFiltroGridDlg::Button3Click()
{
    setExpanded(true);
    m_controls = readControls();
    m_core.AddCondition(m_controls);
    m_loading = true;
    writeControls();
    m_loading = false;
    ComboBox1Change();
    ComboBox2Change();
}

// takeItem gives the item up to the caller, hence the delete; with no current row (-1) nothing is
// removed. m_controls is read again to match the shorter list, and the core is not called.
void TFiltroGridDlg::Button4Click()
{
    const int row = CheckListBox1->currentRow();
    if (row >= 0)
        delete CheckListBox1->takeItem(row);
    m_controls = readControls();
}
