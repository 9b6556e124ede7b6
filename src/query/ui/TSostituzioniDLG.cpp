/*
 * Lets the user edit a list of search and replace pairs, then applies them to a text. The pairs
 * live in the core's Rows and the table shows a copy: showRows writes Rows to the table, takeEdits
 * brings the typed replacements back. Each button handler that changes or applies the rows calls
 * takeEdits first, because otherwise what was typed would be lost. The constructor ends by loading
 * the proposals, and AggiungiClick stores the changed text and accepts the dialog.
 */
#include "query/ui/TSostituzioniDLG.h"

#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TSostituzioniDLGCore.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TSostituzioniDLG::TSostituzioniDLG(TQueryManagerQV& manager, const QString& text, QWidget* parent)
    : QDialog(parent)
    , m_manager(manager)
    , m_text(text)
    , m_core(std::make_unique<TSostituzioniDLGCore>())
{
    setObjectName(QStringLiteral("SostituzioniDLG"));
    setWindowTitle(plat::txt("TSostituzioniDLG_Caption", "Replace"));
    auto* root = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    Button2 = new QPushButton(QStringLiteral("+"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setMaximumWidth(Button2->fontMetrics().height() * 3);
    Button2->setToolTip(
        plat::txt("TSostituzioniDLG_AddHint", "Aggiunge le righe della tabella scelta"));
    Button1 = new QPushButton(plat::txt("TSostituzioniDLG_Elimina", "Elimina riga"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* label = new QLabel(plat::txt("TSostituzioniDLG_Tabella", "Tabella da aggiungere:"), this);
    label->setBuddy(ComboBox1);
    top->addWidget(label);
    top->addWidget(ComboBox1, 1);
    top->addWidget(Button2);
    top->addWidget(Button1);
    root->addLayout(top);

    ValueListEditor1 = new QTableWidget(0, 2, this);
    ValueListEditor1->setObjectName(QStringLiteral("ValueListEditor1"));
    ValueListEditor1->setHorizontalHeaderLabels({ plat::txt("TSostituzioniDLG_Cerca", "Cerca"),
        plat::txt("TSostituzioniDLG_Sostituisci", "Sostituisci") });
    ValueListEditor1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ValueListEditor1->verticalHeader()->setVisible(false);
    ValueListEditor1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ValueListEditor1->setSelectionMode(QAbstractItemView::SingleSelection);
    root->addWidget(ValueListEditor1, 1);

    auto* buttons = new QHBoxLayout;
    Aggiungi = new QPushButton(plat::txt("TSostituzioniDLG_Procedi", "Procedi"), this);
    Aggiungi->setObjectName(QStringLiteral("Aggiungi"));
    Aggiungi->setDefault(true);
    auto* cancel = new QPushButton(plat::txt("TSostituzioniDLG_Annulla", "Annulla"), this);
    cancel->setObjectName(QStringLiteral("Annulla"));
    buttons->addStretch(1);
    buttons->addWidget(Aggiungi);
    buttons->addWidget(cancel);
    root->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &TSostituzioniDLG::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TSostituzioniDLG::Button2Click);
    connect(Aggiungi, &QPushButton::clicked, this, &TSostituzioniDLG::AggiungiClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(620, 420);
    // Comes last because it fills the table and the combo box created above.
    FormShow();
}

// Defined here, where the core's header is included, because the unique_ptr needs the complete
// type to delete it.
TSostituzioniDLG::~TSostituzioniDLG() = default;

QStringList TSostituzioniDLG::Values() const
{
    return m_core->Values;
}

void TSostituzioniDLG::FormShow()
{
    m_core->ProposeForModel(m_manager, m_text);
    showRows();
    ComboBox1->clear();
    // Without an importer or its table list the combo box stays empty, and Button2Click then
    // passes an empty table name to the core.
    if (m_manager.Importer && m_manager.Importer->GetListTable())
        ComboBox1->addItems(m_manager.Importer->GetListTable()->Strings());
    if (ComboBox1->count() > 0)
        ComboBox1->setCurrentIndex(0);
}

void TSostituzioniDLG::showRows()
{
    // Filling the cells would otherwise emit the table's change signals as if the user had edited
    // them.
    const QSignalBlocker block(ValueListEditor1);
    ValueListEditor1->setRowCount(int(m_core->Rows.size()));
    for (int i = 0; i < int(m_core->Rows.size()); ++i) {
        auto* key = new QTableWidgetItem(m_core->Rows[i].Search);
        // The search text is read-only, so takeEdits has only column 1 to read back.
        key->setFlags(key->flags() & ~Qt::ItemIsEditable);
        ValueListEditor1->setItem(i, 0, key);
        ValueListEditor1->setItem(i, 1, new QTableWidgetItem(m_core->Rows[i].Replace));
    }
}

// The replacements as the user left them in the list.
void TSostituzioniDLG::takeEdits()
{
    // Table rows and core rows are matched by position, so this must run before Rows changes. The
    // double bound covers a difference in length, and a cell without an item leaves its Replace as
    // it was.
    for (int i = 0; i < int(m_core->Rows.size()) && i < ValueListEditor1->rowCount(); ++i)
        if (const QTableWidgetItem* value = ValueListEditor1->item(i, 1))
            m_core->Rows[i].Replace = value->text();
}

void TSostituzioniDLG::Button1Click()
{
    // showRows below refills the whole table from Rows, so pending edits have to be in Rows by
    // then.
    takeEdits();
    // The current row is -1 when no cell is current, and then nothing is deleted.
    const int row = ValueListEditor1->currentRow();
    if (row < 0)
        return;
    m_core->DeleteRow(row);
    showRows();
    // Keeps the selection near the deleted row, so that repeated clicks can go on deleting. Of
    // three rows, deleting row 2 leaves two and selects min(2, 1) = 1, while deleting row 0
    // selects the new row 0.
    if (ValueListEditor1->rowCount() > 0)
        ValueListEditor1->setCurrentCell(std::min(row, ValueListEditor1->rowCount() - 1), 1);
}

void TSostituzioniDLG::Button2Click()
{
    // Saves the typed replacements before the core works on its rows and the table is refilled.
    takeEdits();
    m_core->ProposeForTable(ComboBox1->currentText());
    showRows();
}

void TSostituzioniDLG::AggiungiClick()
{
    takeEdits();
    // The button stays disabled until the closing message has been shown, so a second click cannot
    // start another run meanwhile.
    Aggiungi->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The result takes the place of the input text, so a further run would work on text already
    // replaced.
    m_text = TSostituzioniDLGCore::Apply(m_text, m_core->Rows);
    QApplication::restoreOverrideCursor();
    plat::Ui::instance().inform(plat::txt("TSostituzioniDLG_Done", "Sostituzione completata"));
    Aggiungi->setEnabled(true);
    accept();
}
