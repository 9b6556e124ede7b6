/*
 * Builds the alert-rule dialog and carries values between its widgets and the core that holds the
 * rule. The widgets are created once in the constructor; on the first show the core fills an
 * AlertControls record, which sets them, and the field class picks the panel. The two operator
 * boxes then switch the second condition on and off. A button press reads the widgets into a new
 * record, passes it to the core, repaints the grid and closes the dialog.
 */
#include "grid/ui/TAlertDlg.h"

#include "grid/core/GridAlerts.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/widgets/ColourBox.h"
#include "platform/widgets/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using plat::txt;

namespace {

// The layout makes both widgets children of the panel, so showing or hiding the panel covers the
// pair. It starts hidden because the field class, which picks the panel, is only read in FormShow.
QWidget* pairPanel(QWidget* parent, QWidget* a, QWidget* b)
{
    auto* panel = new QWidget(parent);
    auto* l = new QHBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(a, 1);
    l->addWidget(b, 1);
    panel->hide();
    return panel;
}

} // namespace

TAlertDlg::TAlertDlg(TDBGridImport* grid, QWidget* parent)
    : QDialog(parent)
    , Grid(grid)
    , m_core(grid->core())
{
    setObjectName(QStringLiteral("AlertDlg"));
    m_core.Dialog = this;
    setWindowTitle(plat::txt("AlertDlg_Caption", "Alert Rules"));
    Label3 = new QLabel(this);
    QFont bold = Label3->font();
    bold.setBold(true);
    Label3->setFont(bold);
    ComboBox1 = new QComboBox(this);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setEnabled(false);
    RadioGroup1
        = new RadioGroup(QString(), { QStringLiteral("AND"), QStringLiteral("OR") }, 2, this);
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    Edit5 = new QLineEdit(this);
    Edit6 = new QLineEdit(this);
    // The pattern accepts digits or an empty box. It filters typing only: FormShow's setText calls
    // are not checked against it.
    for (QLineEdit* e : { Edit5, Edit6 })
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    DateTimePicker1 = new QDateEdit(QDate(2018, 7, 1), this);
    DateTimePicker2 = new QDateEdit(QDate(2018, 7, 1), this);
    PString = pairPanel(this, Edit1, Edit2);
    PNum = pairPanel(this, Edit5, Edit6);
    PDate = pairPanel(this, DateTimePicker1, DateTimePicker2);
    // Hidden in their own right, so the second value stays out of sight when its panel is shown,
    // until ComboBox2Change reveals it.
    Edit2->hide();
    Edit6->hide();
    DateTimePicker2->hide();
    ColorListBox1 = new ColourBox(this);
    ColorListBox1->setColour(plat::clWindowText);
    ColorBox1 = new ColourBox(this);
    ColorBox1->setColour(plat::clWindow);
    CheckBox1 = new QCheckBox(txt("AlertDlg_CheckBox1", "Salva nel progetto"), this);
    CheckBox1->setChecked(true);
    Button1 = new QPushButton(txt("AlertDlg_Button1", "Crea Regola"), this);
    Button1->setDefault(true);
    BNew = new QPushButton(txt("AlertDlg_BNew", "Crea nuova Regola"), this);
    BNew->hide();
    Button2 = new QPushButton(txt("AlertDlg_Button2", "Annulla"), this);

    auto* top = new QVBoxLayout(this);
    top->addWidget(Label3);
    auto* ops = new QHBoxLayout;
    ops->addWidget(ComboBox1, 1);
    ops->addWidget(ComboBox2, 1);
    top->addLayout(ops);
    top->addWidget(PString);
    top->addWidget(PNum);
    top->addWidget(PDate);
    top->addWidget(RadioGroup1);
    auto* colours = new QFormLayout;
    colours->addRow(plat::txt("AlertDlg_FontColor", "Font Color"), ColorListBox1);
    colours->addRow(plat::txt("AlertDlg_RowColor", "Row Color"), ColorBox1);
    top->addLayout(colours);
    top->addWidget(CheckBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BNew);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    top->addLayout(buttons);
    resize(460, 300);

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { ComboBox2Change(); });
    connect(Button1, &QPushButton::clicked, this, &TAlertDlg::Button1Click);
    connect(BNew, &QPushButton::clicked, this, &TAlertDlg::BNewClick);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// Loading waits for the first show. m_shown keeps a later hide and show from calling Open again
// and overwriting what the user has entered.
void TAlertDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TAlertDlg::FormShow()
{
    AlertControls c;
    // Open runs first: the field name, the Editing flag and the values in c are read after it.
    m_core.Open(c);
    Label3->setText(m_core.FieldName);
    if (m_core.Editing) {
        BNew->show();
        Button1->setText(txt("A1", "Aggiorna regola"));
    }
    // Class 0 is edited as text, 1 and 5 as numbers, 2 as dates; for another class no panel is
    // shown.
    const int cls = m_core.fieldClass();
    PString->setVisible(cls == 0);
    PNum->setVisible(cls == 1 || cls == 5);
    PDate->setVisible(cls == 2);
    const QStringList captions = gridalerts::operatorCaptions(cls);
    for (QComboBox* box : { ComboBox1, ComboBox2 }) {
        box->clear();
        box->addItems(captions);
    }
    if (!captions.isEmpty()) {
        ComboBox1->setCurrentIndex(c.op1);
        ComboBox2->setCurrentIndex(c.op2);
    }
    RadioGroup1->setItemIndex(c.join);
    if (cls == 0) {
        Edit1->setText(c.value1);
        Edit2->setText(c.value2);
    } else if (cls == 1 || cls == 5) {
        Edit5->setText(c.value1);
        Edit6->setText(c.value2);
    }
    DateTimePicker1->setDate(c.date1);
    DateTimePicker2->setDate(c.date2);
    ColorListBox1->setColour(c.font);
    ColorBox1->setColour(c.back);
    // Called directly because the signals may not fire: with no captions the index stays at -1,
    // and setting the index a box already has emits nothing.
    ComboBox1Change();
    ComboBox2Change();
}

// An index above 0 counts as a first condition; 0 and -1 (empty list) lock the second one.
// ComboBox2 keeps its index while disabled, and readControls still reports it.
void TAlertDlg::ComboBox1Change()
{
    const bool on = ComboBox1->currentIndex() > 0;
    ComboBox2->setEnabled(on);
    for (QWidget* w : { static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Edit6),
             static_cast<QWidget*>(DateTimePicker2) })
        w->setEnabled(on);
}

void TAlertDlg::ComboBox2Change()
{
    const bool on = ComboBox2->currentIndex() > 0;
    for (QWidget* w : { static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Edit6),
             static_cast<QWidget*>(DateTimePicker2) })
        w->setVisible(on);
}

AlertControls TAlertDlg::readControls() const
{
    AlertControls c;
    c.op1 = ComboBox1->currentIndex();
    c.op2 = ComboBox2->currentIndex();
    c.join = RadioGroup1->itemIndex();
    const int cls = m_core.fieldClass();
    // Every class but 0 reads the numeric pair, so for a date field these texts come from Edit5
    // and Edit6 and the dates below carry the values.
    c.value1 = cls == 0 ? Edit1->text() : Edit5->text();
    c.value2 = cls == 0 ? Edit2->text() : Edit6->text();
    c.date1 = DateTimePicker1->date();
    c.date2 = DateTimePicker2->date();
    c.font = ColorListBox1->colour();
    c.back = ColorBox1->colour();
    c.saveInProject = CheckBox1->isChecked();
    return c;
}

// Shared end of both buttons. The rule is handed over before the grid repaints, so the new colours
// can show, and the dialog closes with Accepted.
void TAlertDlg::confirm(bool alwaysNew)
{
    m_core.Confirm(readControls(), alwaysNew);
    Grid->viewport()->update();
    accept();
}

void TAlertDlg::Button1Click()
{
    confirm(false);
}

void TAlertDlg::BNewClick()
{
    confirm(true);
}
