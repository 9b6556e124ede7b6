/*
 * Carries a TParamImpCore value into the controls and back: SetOptions() spreads it over them and
 * Options() builds a new one from what they hold, so an option added to one must be added to the
 * other. Apply() checks that rebuilt value and accepts the dialog only when no problem is
 * reported. Tick boxes also drive the form itself, two of them by showing or hiding other controls
 * and two by unticking each other. These links hang on the toggled signal, which fires for changes
 * made by code as well as by the user.
 */
#include "widgets/ui/TParamImp.h"

#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using plat::txt;

TParamImp::TParamImp(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TParamImp"));
    setWindowTitle(txt("TParamImp.Caption", "Params"));
    auto* title = new QLabel(txt("TParamImp.Panel1", "CSV Params"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setFrameShape(QFrame::StyledPanel);
    title->setContentsMargins(6, 4, 6, 4);

    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto check = [this](const char* name, const QString& text) {
        auto* c = new QCheckBox(text, this);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    Edit3 = edit("Edit3");
    Edit1 = edit("Edit1");
    Edit1->setMaximumWidth(60);
    CheckBox3 = check("CheckBox3", txt("TParamImp.CheckBox3", "Tabulazione"));
    Edit2 = edit("Edit2");
    Edit2->setMaximumWidth(60);
    CheckBox1 = check("CheckBox1", txt("TParamImp.CheckBox1", "1 riga nomi campi"));
    EFiltroCSV = edit("EFiltroCSV");
    cboAllPos = check("cboAllPos", txt("TParamImp.cboAllPos", "oppure che contengono il testo"));
    cboDisableOptimize = check(
        "cboDisableOptimize", txt("TParamImp.cboDisableOptimize", "disabilita ottimizzazione"));
    LS = new QLabel(txt("TParamImp.LS", "Field size"), this);
    LS->setObjectName(QStringLiteral("LS"));
    LS1 = new QSpinBox(this);
    LS1->setObjectName(QStringLiteral("LS1"));
    // The spin box clamps whatever it is given to this range, so a stored size outside it shows as
    // the nearest limit and Options() returns that limit.
    LS1->setRange(TParamImpCore::MinFieldSize, TParamImpCore::MaxFieldSize);
    cboCorreggi = check("cboCorreggi",
        txt("TParamImp.cboCorreggi", "Correggi il file con lo stesso num. di speratori"));
    Button1 = new QPushButton(txt("TParamImp.Button1", "Applica"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(txt("TParamImp.Button2", "Annulla"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Without this, Enter in a text box could press a button by itself; the returnPressed
    // connections below do the applying instead.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);

    auto* grid = new QGridLayout;
    // The row advances only with the last widget placed on a line: the separator's label, Edit1
    // and CheckBox3 all land on row 2, and the delimiter's label starts row 3.
    int row = 0;
    grid->addWidget(
        new QLabel(txt("TParamImp.Label3", "Filtro file oltre *.txt (separare da ;)"), this), row++,
        0, 1, 3);
    grid->addWidget(Edit3, row++, 0, 1, 3);
    grid->addWidget(new QLabel(txt("TParamImp.Label1", "Separatore campi"), this), row, 0);
    grid->addWidget(Edit1, row, 1);
    grid->addWidget(CheckBox3, row++, 2);
    grid->addWidget(new QLabel(txt("TParamImp.Label2", "Delimitatore Testo"), this), row, 0);
    grid->addWidget(Edit2, row++, 1);
    grid->addWidget(CheckBox1, row++, 0, 1, 3);
    grid->addWidget(
        new QLabel(txt("TParamImp.Label4", "Solo le righe che iniziano con il testo"), this), row++,
        0, 1, 3);
    grid->addWidget(EFiltroCSV, row++, 0, 1, 3);
    grid->addWidget(cboAllPos, row++, 0, 1, 3);
    grid->addWidget(cboDisableOptimize, row, 0);
    grid->addWidget(LS, row, 1, Qt::AlignRight);
    grid->addWidget(LS1, row++, 2);
    grid->addWidget(cboCorreggi, row++, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* root = new QVBoxLayout(this);
    root->addWidget(title);
    root->addLayout(grid);
    root->addStretch();
    root->addLayout(buttons);

    connect(CheckBox3, &QCheckBox::toggled, this, [this] { CheckBox3Click(); });
    connect(cboDisableOptimize, &QCheckBox::toggled, this, [this] { cboDisableOptimizeClick(); });
    // The two ways of matching lines and the mending of rows exclude each other.
    connect(cboAllPos, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            cboCorreggi->setChecked(false);
    });
    connect(cboCorreggi, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            cboAllPos->setChecked(false);
    });
    for (QLineEdit* e : { Edit1, Edit2, Edit3 })
        connect(e, &QLineEdit::returnPressed, this, [this] { Apply(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Apply(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Comes after the connections and gives a new window the default options together with the
    // matching visibility.
    SetOptions(TParamImpCore());
    resize(443, 402);
}

void TParamImp::SetOptions(const TParamImpCore& o)
{
    Edit3->setText(o.TextFilter);
    Edit1->setText(o.Separator);
    CheckBox3->setChecked(o.Tab);
    Edit2->setText(o.Delimiter);
    CheckBox1->setChecked(o.WithFieldNames);
    EFiltroCSV->setText(o.LineFilter);
    cboAllPos->setChecked(o.Contains);
    cboDisableOptimize->setChecked(o.DisableOptimize);
    LS1->setValue(o.FieldSize);
    // Set after cboAllPos, so if both options come in as true, ticking this one unticks the other
    // and Correggi wins.
    cboCorreggi->setChecked(o.Correggi);
    // Called directly because toggled is not emitted when a box already has the value set. On a
    // new window with DisableOptimize false no signal comes, and LS and LS1 would stay on view.
    CheckBox3Click();
    cboDisableOptimizeClick();
}

TParamImpCore TParamImp::Options() const
{
    TParamImpCore o;
    o.TextFilter = Edit3->text();
    o.Tab = CheckBox3->isChecked();
    // Read even while the tab box hides Edit1, so the separator typed earlier is kept alongside
    // Tab.
    o.Separator = Edit1->text();
    o.Delimiter = Edit2->text();
    o.WithFieldNames = CheckBox1->isChecked();
    o.LineFilter = EFiltroCSV->text();
    o.Contains = cboAllPos->isChecked();
    o.DisableOptimize = cboDisableOptimize->isChecked();
    o.FieldSize = LS1->value();
    o.Correggi = cboCorreggi->isChecked();
    return o;
}

void TParamImp::Apply()
{
    // Check() returns the text of the problem, or an empty string when the options pass. Accepting
    // leaves the controls as they are, so Options() still gives the checked values afterwards.
    const QString problem = Options().Check();
    if (!problem.isEmpty()) {
        plat::Ui::instance().warn(problem);
        return;
    }
    accept();
}

void TParamImp::CheckBox3Click()
{
    // Hiding leaves the text in place, so unticking the box brings the former separator back.
    Edit1->setVisible(!CheckBox3->isChecked());
}

void TParamImp::cboDisableOptimizeClick()
{
    // The label and its spin box must change together, and the size keeps its value while hidden.
    LS->setVisible(cboDisableOptimize->isChecked());
    LS1->setVisible(cboDisableOptimize->isChecked());
}
