/*
 * Offers a list of names, narrows it by a filter and lets the dialog close only when the core
 * agrees to the chosen one. The rule fields are gathered once, during construction, and handed to
 * m_core, which decides in Button1Click. m_names keeps the full list, while ListBox1 shows the
 * part that passes the filter.
 */
#include "connections/ui/TChangeDBNameDlg.h"

#include "connections/core/RuleFieldNames.h"
#include "endpoints/core/TImporter.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "project/core/TImportManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Without an endpoint, or when its ImportManager is not a TImportManager, the list is empty and
// the core is given no field names. The second argument is true for every list type but tlOrigine.
QStringList ruleFieldsOf(TImporter* endpoint)
{
    const auto* pm
        = endpoint ? dynamic_cast<const TImportManager*>(endpoint->ImportManager) : nullptr;
    return pm ? RuleFieldNames::of(*pm, endpoint->GetTipoLista() != tlOrigine) : QStringList();
}

} // namespace

TChangeDBNameDlg::TChangeDBNameDlg(TImporter* endpoint, const QStringList& names, QWidget* parent)
    : QDialog(parent)
    , m_core(endpoint, ruleFieldsOf(endpoint))
    , m_names(names)
{
    setObjectName(QStringLiteral("TChangeDBNameDlg"));
    setWindowTitle(plat::txt("TChangeDBNameDlg_ChangeDB", "Change DB"));
    SearchDest = new QLineEdit(this);
    SearchDest->setObjectName(QStringLiteral("SearchDest"));
    SearchDest->setPlaceholderText(
        plat::Lang::tr(QStringLiteral("CDB_Filter"), QStringLiteral("Filtro tabelle")));
    SearchDest->setClearButtonEnabled(true);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->addItems(m_names);
    CheckBox1 = new QCheckBox(
        plat::Lang::tr(QStringLiteral("CDB_Force"), QStringLiteral("Forza cambio..")), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Button1 = new QPushButton(
        plat::Lang::tr(QStringLiteral("CDB_Apply"), QStringLiteral("Applica")), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(
        plat::Lang::tr(QStringLiteral("CDB_Cancel"), QStringLiteral("Annulla")), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(20);
    // Single shot, so a pause gives one rebuild and not one every 20 ms. Calling start on a
    // running timer begins the interval again.
    Timer1->setSingleShot(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox1);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* root = new QVBoxLayout(this);
    root->addWidget(SearchDest);
    root->addWidget(ListBox1, 1);
    root->addLayout(buttons);
    resize(360, 420);

    // Each keystroke only restarts the delay; the list is rebuilt once typing pauses.
    connect(SearchDest, &QLineEdit::textChanged, Timer1, qOverload<>(&QTimer::start));
    connect(Timer1, &QTimer::timeout, this, &TChangeDBNameDlg::Timer1Timer);
    connect(Button1, &QPushButton::clicked, this, &TChangeDBNameDlg::Button1Click);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TChangeDBNameDlg::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TChangeDBNameDlg::Timer1Timer()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ListBox1->setUpdatesEnabled(false);
    ListBox1->clear();
    // Filters the full list and not the rows on show, so shortening the text brings names back.
    // The rebuild also drops the current row, and a name has to be picked again before "Applica"
    // does anything.
    ListBox1->addItems(TChangeDBNameCore::filtered(m_names, SearchDest->text()));
    ListBox1->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
}

void TChangeDBNameDlg::Button1Click()
{
    const QListWidgetItem* item = ListBox1->currentItem();
    if (!item)
        return;
    // A refusal leaves the window open for another pick or for ticking the force box.
    if (!m_core.accept(item->text(), CheckBox1->isChecked()))
        return;
    // Set before accept() so that it is ready when exec() returns; closing in any other way leaves
    // it empty.
    Chosen = item->text();
    accept();
}
