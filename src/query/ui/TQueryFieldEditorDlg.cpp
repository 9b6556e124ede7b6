/*
 * Edits one calculated-field rule: the choices in the combo boxes and tick boxes become an SQL
 * text, which the user may finish by hand, test and save. The wording of that text is left to
 * m_core; the window gathers the controls' state, hands it over and shows what comes back. A
 * caller begins with StartNew, which composes a first text, or StartEdit, which loads a stored
 * one. Composing again replaces the whole text. Accepting and rejecting both end in done, which
 * closes the core.
 */
#include "query/ui/TQueryFieldEditorDlg.h"

#include "query/core/TQueryManagerQV.h"
#include "query/ui/QueryRuleEditor.h"

#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "sql/ui/TSynMemoSQL.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TQueryFieldEditorDlg::TQueryFieldEditorDlg(TQueryManagerQV& manager, QWidget* parent)
    : QDialog(parent)
    , m_core(manager)
{
    setObjectName(QStringLiteral("TQueryFieldEditorDlg"));
    setWindowTitle(plat::txt("TQueryFieldEditorDlg_Caption", "Regole Campi"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(plat::txt("TQueryFieldEditorDlg_Label1",
                                     "Completa la regola (F9 Mostra elenco tabelle F10 Campi "
                                     "tabella  attiva)"),
        this));
    SynMemoSQL1 = new TSynMemoSQL(this);
    SynMemoSQL1->setObjectName(QStringLiteral("SynMemoSQL1"));
    setUpRuleEditor(*SynMemoSQL1, &manager);
    layout->addWidget(SynMemoSQL1, 1);

    CheckBox2 = new QCheckBox(
        plat::txt("TQueryFieldEditorDlg_CheckBox2", "Componi in base ai valori del campo"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setChecked(true);
    CheckBox1 = new QCheckBox(
        plat::txt("TQueryFieldEditorDlg_CheckBox1", "Componi Espressione con i campi selezionati"),
        this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox3 = new QComboBox(this);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    ComboBox3->addItems(QueryFieldRules::FunctionItems());
    auto* grid = new QGridLayout;
    grid->addWidget(CheckBox2, 0, 0, 1, 2);
    grid->addWidget(ComboBox3, 0, 2);
    grid->addWidget(CheckBox1, 1, 0);
    grid->addWidget(ComboBox1, 1, 1);
    grid->addWidget(ComboBox2, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);

    auto* row = new QHBoxLayout;
    row->addWidget(
        new QLabel(plat::txt("TQueryFieldEditorDlg_Label2", "Nome campo calcolato:"), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    row->addWidget(Edit1, 1);
    ButtonTest = new QPushButton(plat::txt("TQueryFieldEditorDlg_Test", "Test Query"), this);
    ButtonTest->setObjectName(QStringLiteral("ButtonTest"));
    ButtonCancel = new QPushButton(plat::txt("TQueryFieldEditorDlg_Cancel", "Annulla"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonSave = new QPushButton(plat::txt("TQueryFieldEditorDlg_Save", "Salva regola"), this);
    ButtonSave->setObjectName(QStringLiteral("ButtonSave"));
    row->addWidget(ButtonTest);
    row->addWidget(ButtonCancel);
    row->addWidget(ButtonSave);
    layout->addLayout(row);
    resize(749, 415);

    // activated and clicked fire on user action only, so filling the boxes from code composes
    // nothing. Choosing a table just reloads the field list; the text waits for a field to be
    // chosen.
    connect(ComboBox1, &QComboBox::activated, this,
        [this](int) { fillFields(ComboBox1->currentText()); });
    connect(ComboBox2, &QComboBox::activated, this, [this](int) {
        if (CheckBox1->isChecked())
            Compose();
    });
    // Ticking composes with the chosen field at once; unticking leaves the text as it stands.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] {
        if (CheckBox1->isChecked())
            Compose();
    });
    connect(ComboBox3, &QComboBox::activated, this, [this](int) { Compose(); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { Compose(); });
    // textEdited skips names set by code, so StartNew and StartEdit do not rename through here.
    // The editor is rewritten only when the rename changed something.
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& name) {
        const QString now = SynMemoSQL1->text();
        const QString renamed = m_core.RenameText(now, name);
        if (renamed != now)
            SynMemoSQL1->setText(renamed);
    });
    // A refused save keeps the window open with the text still in it.
    connect(ButtonSave, &QPushButton::clicked, this, [this] {
        if (m_core.Save(SynMemoSQL1->text(), Edit1->text()))
            accept();
    });
    connect(ButtonTest, &QPushButton::clicked, this,
        [this] { m_core.TestQuery(SynMemoSQL1->text(), Edit1->text(), this); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TQueryFieldEditorDlg::~TQueryFieldEditorDlg() = default;

void TQueryFieldEditorDlg::fillFields(const QString& table)
{
    // No answer from the core leaves the old list standing, whereas an empty list empties the box.
    const std::optional<QStringList> fields = m_core.FieldNames(table);
    if (!fields)
        return;
    ComboBox2->clear();
    ComboBox2->addItems(*fields);
}

// The order matters: the table is selected before its fields are loaded, and the fields are loaded
// before FieldName is looked up among them. A name that is not found gives index -1, an empty
// choice. Table names are appended to ComboBox1, so this is for one call per window.
void TQueryFieldEditorDlg::StartNew()
{
    m_core.StartNew();
    ComboBox1->addItems(m_core.TableNames());
    ComboBox1->setCurrentIndex(ComboBox1->findText(m_core.SourceTableName()));
    fillFields(ComboBox1->currentText());
    ComboBox2->setCurrentIndex(ComboBox2->findText(m_core.FieldName));
    Edit1->setText(m_core.ProposedName());
    Compose();
}

// The name is set and the table and field choices are hidden before the lookup, so on false the
// window is already changed but its editor has not been filled.
bool TQueryFieldEditorDlg::StartEdit(const QString& name)
{
    Edit1->setText(name);
    ComboBox1->hide();
    ComboBox2->hide();
    CheckBox1->hide();
    QString text;
    if (!m_core.StartEdit(name, text))
        return false;
    SynMemoSQL1->setText(text);
    return true;
}

void TQueryFieldEditorDlg::Compose()
{
    TQueryFieldEditorDlgCore::Compose c;
    c.PerValue = CheckBox2->isChecked();
    c.UseFields = CheckBox1->isChecked();
    c.Function = ComboBox3->currentText();
    c.Table = ComboBox1->currentText();
    c.Field = ComboBox2->currentText();
    c.Name = Edit1->text();
    try {
        SynMemoSQL1->setText(m_core.ComposeText(c));
    } catch (const plat::Error& e) {
        // The field is no longer in its window's table: the text stays as it was.
        plat::Ui::instance().error(e.message());
    }
}

void TQueryFieldEditorDlg::done(int result)
{
    // m_closed keeps a second call from closing the core again.
    if (!m_closed) {
        m_closed = true;
        m_core.Close();
    }
    // A saved rule outweighs the way the window was left: with Saved true, even a reject ends as
    // Accepted.
    QDialog::done(m_core.Saved ? QDialog::Accepted : result);
}
