/*
 * Builds an index statement from a table's fields and runs it on the importer's connection.
 * Prepare fills the field list when the window is shown, and double clicks copy names into
 * ListBox1, whose row order is the column order of the index. Each change of list, name or
 * uniqueness ends in BuildIndexScript, which rewrites the preview from the controls. CreaClick
 * runs the preview's text, not the controls, so a manual edit counts as long as no later change
 * rebuilds it.
 */
#include "dbobjects/ui/TNewIndex.h"

#include "dbobjects/core/DdlStatements.h"
#include "dbobjects/core/TImportInfo.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "sql/ui/TSynMemoSQL.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/ui/FieldListView.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

TNewIndex::TNewIndex(TImporter* importer, QWidget* parent)
    : QDialog(parent)
    , Importer(importer)
{
    setObjectName(QStringLiteral("NewIndex"));
    setWindowTitle(plat::txt("TNewIndex_Caption", "NewIndex"));
    Label3 = new QLabel(this);
    QFont bold = Label3->font();
    bold.setBold(true);
    Label3->setFont(bold);
    // An origin-side list: it selects several fields at once.
    ListBoxFieldModel = new TListBoxField(this);
    ListBoxField1 = new FieldListView(ListBoxFieldModel, this);
    ListBoxField1->setObjectName(QStringLiteral("ListBoxField1"));
    // Fields pass to the index by double click, so dragging and dropping are switched off on this
    // list.
    ListBoxField1->setDragEnabled(false);
    ListBoxField1->setAcceptDrops(false);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    sbDeleteRegola = new QPushButton(QStringLiteral("▲"), this);
    sdDeleteAll = new QPushButton(QStringLiteral("▼"), this);
    sbRemove = new QPushButton(plat::txt("TNewIndex_Remove", "Togli"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    cboUnique = new QCheckBox(plat::txt("TNewIndex_cboUnique", "Unique"), this);
    SynMemoSQL1 = new TSynMemoSQL(this);
    SynMemoSQL1->setObjectName(QStringLiteral("SynMemoSQL1"));
    SynMemoSQL1->SetImporter(importer);
    Crea = new QPushButton(plat::txt("TNewIndex_Crea", "Crea"), this);
    Crea->setObjectName(QStringLiteral("Crea"));
    auto* cancel = new QPushButton(plat::txt("TNewIndex_Button2", "Annulla"), this);

    auto* moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(sbDeleteRegola);
    moves->addWidget(sdDeleteAll);
    moves->addWidget(sbRemove);
    moves->addStretch();
    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(plat::txt("TNewIndex_Label1", "Fields"), this), 0, 0);
    lists->addWidget(new QLabel(plat::txt("TNewIndex_Label4", "Index Fields"), this), 0, 1);
    lists->addWidget(ListBoxField1, 1, 0);
    lists->addWidget(ListBox1, 1, 1);
    lists->addLayout(moves, 1, 2);
    auto* name = new QHBoxLayout;
    name->addWidget(new QLabel(plat::txt("TNewIndex_Label2", "Index Name"), this));
    name->addWidget(Edit1, 1);
    name->addWidget(cboUnique);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Crea);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label3);
    layout->addLayout(lists, 2);
    layout->addLayout(name);
    layout->addWidget(new QLabel(plat::txt("TNewIndex_Label6", "Anteprima script"), this));
    layout->addWidget(SynMemoSQL1, 1);
    layout->addLayout(buttons);
    resize(749, 467);

    connect(ListBoxFieldModel, &TListBoxField::fieldDoubleClicked, this,
        &TNewIndex::ListBoxField1DblClick);
    connect(sbDeleteRegola, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(sdDeleteAll, &QPushButton::clicked, this, [this] { Move(1); });
    connect(sbRemove, &QPushButton::clicked, this, &TNewIndex::Remove);
    connect(Edit1, &QLineEdit::textChanged, this, &TNewIndex::BuildIndexScript);
    connect(cboUnique, &QCheckBox::toggled, this, &TNewIndex::BuildIndexScript);
    connect(Crea, &QPushButton::clicked, this, &TNewIndex::CreaClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TNewIndex::Prepare()
{
    Label3->setText(TableName);
    // The list is emptied before the connection is tried, so with no importer, no connection or a
    // failed read it stays empty instead of showing another table's fields.
    ListBoxFieldModel->KeyList.clear();
    ListBoxFieldModel->SetFieldNames({});
    plat::Connection* c = Importer ? Importer->GetConnection() : nullptr;
    if (c) {
        try {
            if (!c->Connected())
                c->Open();
            QStringList keys = c->GetKeyFieldNames(QString(), QString(), TableName);
            keys.sort();
            ListBoxFieldModel->KeyList = keys;
            ListBoxFieldModel->SetFieldNames(c->GetFieldNames(QString(), QString(), TableName));
            // Nothing chosen until the user picks a field.
            ListBoxFieldModel->ClearSelection();
        } catch (const plat::Error& e) {
            plat::Ui::instance().error(e.message());
        }
    }
    // The number lies between 0 and 9999, which gives names from IND_0 to IND_9999.
    Edit1->setText(
        QStringLiteral("IND_") + QString::number(QRandomGenerator::global()->bounded(10000)));
    // Setting the name rebuilds the preview only when the text really changes; this call covers an
    // unchanged name with a new TableName.
    BuildIndexScript();
}

// Runs at each show event, because TableName is set after construction. It reads the fields again
// and proposes a new name.
void TNewIndex::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Prepare();
}

QStringList TNewIndex::IndexFieldList() const
{
    QStringList out;
    for (int i = 0; i < ListBox1->count(); ++i)
        out << ListBox1->item(i)->text();
    return out;
}

// Replaces the whole preview, including what the user typed into it. Without an importer there is
// no syntax to write in, so the preview is empty.
void TNewIndex::BuildIndexScript()
{
    SynMemoSQL1->setText(Importer ? dbobjects::indexScript(dbobjects::syntaxOf(*Importer),
                             Edit1->text(), TableName, IndexFieldList(), cboUnique->isChecked())
                                  : QString());
}

// Takes the selected fields in list order, not in the order they were clicked: with A, B and C
// listed and C then A selected, A and C are appended. A field already among the index fields is
// added again.
void TNewIndex::ListBoxField1DblClick()
{
    const QStringList names = ListBoxFieldModel->items();
    bool any = false;
    for (int i = 0; i < names.size(); ++i)
        if (ListBoxFieldModel->selected(i)) {
            ListBox1->addItem(names[i]);
            any = true;
        }
    // With nothing selected the current item is used, so a double click still adds a field.
    if (!any && !ListBoxFieldModel->currentItem().isEmpty())
        ListBox1->addItem(ListBoxFieldModel->currentItem());
    BuildIndexScript();
}

void TNewIndex::Move(int by)
{
    const int row = ListBox1->currentRow();
    const int to = row + by;
    if (row < 0 || to < 0 || to >= ListBox1->count())
        return;
    // The item is taken out before it is put back, so the target row counts in the shortened list.
    // Moving A down in A, B, C takes row 0, leaves B, C and inserts at 1, giving B, A, C.
    ListBox1->insertItem(to, ListBox1->takeItem(row));
    // Keeps the moved field current, so repeated clicks on an arrow go on moving the same one.
    ListBox1->setCurrentRow(to);
    BuildIndexScript();
}

void TNewIndex::Remove()
{
    const int row = ListBox1->currentRow();
    if (row < 0)
        return;
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete ListBox1->takeItem(row);
    BuildIndexScript();
}

// The check looks at the list of index fields, not at the preview, so typed text alone does not
// run.
bool TNewIndex::CreaClick()
{
    if (!Importer || ListBox1->count() == 0)
        return false;
    // On failure the error is shown and the dialog stays open with its text, ready to be corrected
    // and run again.
    try {
        TImportInfo::RunStatement(*Importer, SynMemoSQL1->text());
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return false;
    }
    accept();
    return true;
}
