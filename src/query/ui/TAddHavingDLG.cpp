/*
 * Lets the user compose a HAVING rule and passes each action to a core object that the caller
 * owns. The constructor builds the controls, loads the core's expression into the editor and only
 * then connects the signals. From there a change of function goes to the core's Store, the test
 * button to Test and the save button to Save, each with a fresh snapshot of the controls. However
 * the dialog is closed, done tells the core once that it is being left.
 */
#include "query/ui/TAddHavingDLG.h"

#include "query/core/TAddHavingDLGCore.h"
#include "query/core/TQueryManagerQV.h"
#include "sql/ui/TBarraSQL.h"
#include "sql/ui/TSynMemoSQL.h"

#include "platform/ui/LangText.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using plat::txt;

namespace {

// Takes the expression, function, comparison and value as they stand at the moment of the call.
// Comparison and value have no signal of their own, so a change to them reaches the core with the
// next store, test or save.
TAddHavingDLGCore::Choice choiceOf(const TAddHavingDLG& d)
{
    return { d.SynMemo1->text(), d.ComboBox1->currentText(), d.ComboBox2->currentText(),
        d.Edit2->text() };
}

} // namespace

TAddHavingDLG::TAddHavingDLG(TAddHavingDLGCore& core, QWidget* parent)
    : QDialog(parent)
    , m_core(core)
{
    setObjectName(QStringLiteral("AddHavingDLG"));
    setWindowTitle(txt("TAddHavingDLG_Caption", "Aggiungi Regola Having "));
    Label2 = new QLabel(txt("TAddHavingDLG_Label2", "Campi nella regola"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    BarraSQL1 = new TBarraSQL(this);
    BarraSQL1->setObjectName(QStringLiteral("BarraSQL1"));
    SynMemo1 = new TSynMemoSQL(this);
    SynMemo1->setObjectName(QStringLiteral("SynMemo1"));
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(13);
    SynMemo1->setFont(font);
    BarraSQL1->SetSynMemo(SynMemo1);
    Label1 = new QLabel(txt("TAddHavingDLG_Label1", "Aggiungi funzione"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Function and comparison words are SQL: they go into the statement as they stand.
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // A function typed by hand is used as text but not added to the drop-down list.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems({ QStringLiteral("SUM"), QStringLiteral("COUNT"), QStringLiteral("AVG") });
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems({ QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("!="),
        QStringLiteral(">="), QStringLiteral("<=") });
    Edit2 = new QLineEdit(QStringLiteral("10"), this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Test = new QPushButton(txt("TAddHavingDLG_Test", "Test Query"), this);
    Test->setObjectName(QStringLiteral("Test"));
    Annulla = new QPushButton(txt("TAddHavingDLG_Annulla", "Annulla"), this);
    Annulla->setObjectName(QStringLiteral("Annulla"));
    Button1 = new QPushButton(txt("TAddHavingDLG_Button1", "Salva regola"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Enter in the value field must not trigger one of these buttons by itself.
    for (QPushButton* b : { Test, Annulla, Button1 })
        b->setAutoDefault(false);

    auto* editor = new QVBoxLayout;
    editor->setSpacing(0);
    editor->addWidget(BarraSQL1);
    editor->addWidget(SynMemo1, 1);
    auto* function = new QHBoxLayout;
    function->addWidget(Label1);
    function->addWidget(ComboBox1, 1);
    function->addWidget(ComboBox2);
    function->addWidget(Edit2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Test);
    buttons->addWidget(Annulla);
    buttons->addWidget(Button1);
    auto* root = new QVBoxLayout(this);
    root->addWidget(Label2);
    root->addLayout(editor, 1);
    root->addLayout(function);
    root->addLayout(buttons);
    setFixedSize(719, 296);

    // FormShow: the editor on the model, showing the expression; nothing is stored yet.
    SynMemo1->Core().QueryManagerQV = &m_core.QueryManagerQV;
    SynMemo1->SetImporter(m_core.QueryManagerQV.Importer);
    SynMemo1->setText(m_core.Expression);

    // Connected after the list is filled: adding the first items selects SUM and emits
    // currentTextChanged, which would store a rule before the user had chosen anything.
    connect(ComboBox1, &QComboBox::currentTextChanged, this, &TAddHavingDLG::ComboBox1Change);
    connect(Test, &QPushButton::clicked, this, &TAddHavingDLG::TestClick);
    connect(Annulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button1, &QPushButton::clicked, this, &TAddHavingDLG::Button1Click);
}

TAddHavingDLG::~TAddHavingDLG() = default;

void TAddHavingDLG::ComboBox1Change()
{
    // The box is editable, so this runs on each keystroke as well as on a selection: typing MAX
    // calls Store with M, then MA, then MAX.
    m_core.Store(choiceOf(*this));
}

void TAddHavingDLG::TestClick()
{
    m_core.Test(choiceOf(*this), this);
}

void TAddHavingDLG::Button1Click()
{
    // When Save returns false the dialog stays open with the input intact.
    if (m_core.Save(choiceOf(*this)))
        accept();
}

void TAddHavingDLG::done(int result)
{
    // accept, reject and the window's close button all end up here. The flag keeps Leave from
    // running a second time if done is called again.
    if (!m_left) {
        m_left = true;
        m_core.Leave();
    }
    QDialog::done(result);
}
