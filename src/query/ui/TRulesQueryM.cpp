/*
 * Asks for a stored procedure, a script, the moment to run it, a colour and a grid option, and
 * turns them into one project rule. The constructor builds the controls and their defaults;
 * Button1Click packs the choices into StoredProcScriptParams, whose two texts go to the project
 * manager with the procedure's name and the colour. The manager is held by reference and must
 * outlive the dialog.
 */
#include "query/ui/TRulesQueryM.h"

#include "platform/ui/LangText.h"
#include "platform/widgets/ColourBox.h"
#include "platform/widgets/RadioGroup.h"
#include "project/core/ProjectEditor.h"
#include "project/core/RunRuleParams.h"
#include "sql/ui/TBarraSQL.h"
#include "sql/ui/TSynMemoSQL.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TRulesQueryM::TRulesQueryM(ProjectEditor& manager, QWidget* parent)
    : QDialog(parent)
    , Manager(manager)
{
    setObjectName(QStringLiteral("RulesQueryM"));
    setWindowTitle(plat::txt("TRulesQueryM_Caption", "Regole Query manager"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel(plat::txt("TRulesQueryM_Proc", "Nome stored procedure"), this));
    // No entries are added here; the current text is what Button1Click passes on as the
    // procedure's name.
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    root->addWidget(ComboBox2);
    root->addWidget(new QLabel(plat::txt("TRulesQueryM_Script",
                                   "Script o query da eseguire prima o dopo la stored procedure"),
        this));
    BarraSQL1 = new TBarraSQL(this);
    root->addWidget(BarraSQL1);
    Memo1 = new TSynMemoSQL(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    BarraSQL1->SetSynMemo(Memo1);
    root->addWidget(Memo1, 1);
    auto* options = new QHBoxLayout;
    RadioGroup1 = new RadioGroup(plat::txt("TRulesQueryM_Event", "Evento"),
        { plat::txt("TRulesQueryM_Before", "Before"), plat::txt("TRulesQueryM_After", "After") }, 2,
        this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    // "After" is the default. The item order matters, as Button1Click reads index 0 as before.
    RadioGroup1->setItemIndex(1);
    options->addWidget(RadioGroup1);
    CheckBox1 = new QCheckBox(plat::txt("TRulesQueryM_Grid", "Apri griglia verticale"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    options->addWidget(CheckBox1);
    options->addStretch(1);
    root->addLayout(options);
    auto* colour = new QHBoxLayout;
    colour->addWidget(new QLabel(plat::txt("TRulesQueryM_Colour", "Colore regola:"), this));
    ColorListBox1 = new ColourBox(this);
    ColorListBox1->setObjectName(QStringLiteral("ColorListBox1"));
    // The red part is in the low byte: 33023 is 0x0080FF, so red 255, green 128, blue 0.
    ColorListBox1->setColour(33023); // orange
    colour->addWidget(ColorListBox1, 1);
    root->addLayout(colour);
    auto* buttons = new QHBoxLayout;
    auto* create = new QPushButton(plat::txt("TRulesQueryM_Crea", "Crea"), this);
    create->setObjectName(QStringLiteral("Button1"));
    auto* cancel = new QPushButton(plat::txt("TRulesQueryM_Annulla", "Annulla"), this);
    cancel->setObjectName(QStringLiteral("Annulla"));
    buttons->addStretch(1);
    buttons->addWidget(create);
    buttons->addWidget(cancel);
    root->addLayout(buttons);
    connect(create, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 440);
}

void TRulesQueryM::Button1Click()
{
    const QString script = Memo1->text();
    // An empty script adds no rule and leaves the project's state alone, yet the dialog still
    // closes as accepted. A script of blanks only counts as a script.
    if (!script.isEmpty()) {
        ruleparams::StoredProcScriptParams p;
        // Any index other than 0, including no selection, counts as after.
        p.moment = RadioGroup1->itemIndex() == 0 ? 0 : 1;
        p.recordView = CheckBox1->isChecked();
        p.script = script;
        // Both texts are derived from p, so its fields must be filled before this call.
        Manager.AddRegolaAvanzata(kindNumber(RuleKind::StoredProcScript), p.originText(),
            ComboBox2->currentText(), p.paramsText(), ColorListBox1->colour(), 0);
        Manager.SetStato(spModified);
    }
    accept();
}
