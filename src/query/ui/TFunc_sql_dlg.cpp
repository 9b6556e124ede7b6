/*
 * Collects an expression, a function and a new field name, and passes them together to the core,
 * which keeps the rule. The caller opens the dialog through Start or StartFromRule; until one of
 * them has filled the fields, m_starting keeps changes of the function from being stored. From
 * then on each such change calls store. Accepting, cancelling and closing the window all end in
 * done, which closes the core once and takes the dialog's result from it.
 */
#include "query/ui/TFunc_sql_dlg.h"

#include "query/ui/QueryRuleEditor.h"

#include "platform/ui/LangText.h"
#include "sql/ui/TSynMemoSQL.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFunc_sql_dlg::TFunc_sql_dlg(TQueryManagerQV& manager, QWidget* parent)
    : QDialog(parent)
    , m_core(manager)
{
    setObjectName(QStringLiteral("TFunc_sql_dlg"));
    setWindowTitle(plat::txt("TFunc_sql_dlg_Caption", "Funzioni SQL"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(plat::txt("TFunc_sql_dlg_Label1",
                                     "Completa la regola (F9 Mostra elenco tabelle F10 Campi "
                                     "tabella  attiva)"),
        this));
    layout->addWidget(new QLabel(plat::txt("TFunc_sql_dlg_Label2", "Campi nella regola"), this));
    SynMemoSQL1 = new TSynMemoSQL(this);
    SynMemoSQL1->setObjectName(QStringLiteral("SynMemoSQL1"));
    setUpRuleEditor(*SynMemoSQL1, &manager);
    layout->addWidget(SynMemoSQL1, 1);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(plat::txt("TFunc_sql_dlg_Label3", "Aggiungi funzione"), this), 0, 0);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->addItems(TFunc_sql_dlgCore::Functions());
    // Set before the signal is connected, so the preset does not reach the core.
    ComboBox1->setCurrentText(QStringLiteral("SUM"));
    grid->addWidget(ComboBox1, 1, 0);
    ButtonTest = new QPushButton(plat::txt("TFunc_sql_dlg_Test", "Test Query"), this);
    ButtonTest->setObjectName(QStringLiteral("ButtonTest"));
    grid->addWidget(ButtonTest, 1, 1);
    grid->addWidget(new QLabel(plat::txt("TFunc_sql_dlg_Label4", "Campo Rinominato"), this), 0, 2);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    grid->addWidget(Edit1, 1, 2);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    ButtonCancel = new QPushButton(plat::txt("TFunc_sql_dlg_Cancel", "Annulla"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonConfirm = new QPushButton(plat::txt("TFunc_sql_dlg_Confirm", "Conferma"), this);
    ButtonConfirm->setObjectName(QStringLiteral("ButtonConfirm"));
    row->addWidget(ButtonCancel);
    row->addWidget(ButtonConfirm);
    layout->addLayout(row);
    resize(640, 212);

    // Every edit or choice of the function moves the rule live.
    connect(ComboBox1, &QComboBox::currentTextChanged, this, [this] {
        if (!m_starting)
            store();
    });
    connect(ButtonTest, &QPushButton::clicked, this, [this] {
        m_core.TestQuery(SynMemoSQL1->text(), ComboBox1->currentText(), Edit1->text(), this);
    });
    // A refused confirmation closes the dialog as well; it does not return the user to the fields.
    connect(ButtonConfirm, &QPushButton::clicked, this, [this] {
        if (m_core.Confirm(SynMemoSQL1->text(), ComboBox1->currentText(), Edit1->text()))
            accept();
        else
            reject();
    });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Sends all three fields whichever one changed, so the rule takes the expression and the name as
// they stand at that moment.
void TFunc_sql_dlg::store()
{
    m_core.Store(SynMemoSQL1->text(), ComboBox1->currentText(), Edit1->text());
}

// The core's Expression must be set before this call. The function is left as it is, SUM unless
// changed.
void TFunc_sql_dlg::Start()
{
    SynMemoSQL1->setText(m_core.Expression);
    Edit1->setText(m_core.ProposedName());
    m_starting = false;
}

bool TFunc_sql_dlg::StartFromRule(const QString& key)
{
    QString fn;
    QString name;
    // On failure the fields stay untouched and m_starting stays true, so nothing is stored for a
    // missing rule.
    if (!m_core.StartFromRule(key, fn, name))
        return false;
    SynMemoSQL1->setText(m_core.Expression);
    // For a rule using MAX this replaces SUM and fires the change signal while Edit1 does not yet
    // hold the rule's name. m_starting is cleared only after all fields are set, so that
    // half-filled state is not stored.
    ComboBox1->setCurrentText(fn);
    Edit1->setText(name);
    m_starting = false;
    return true;
}

void TFunc_sql_dlg::done(int result)
{
    // done can be entered more than once, but the core must be closed a single time, and before
    // its Confirmed flag is read.
    if (!m_closed) {
        m_closed = true;
        m_core.Close();
    }
    // The core's flag decides, not the argument: an Accepted passed in without a confirmed rule
    // still ends as Rejected.
    QDialog::done(m_core.Confirmed ? QDialog::Accepted : QDialog::Rejected);
    Q_UNUSED(result);
}
