/*
 * Edits a table's structure as rows of a three-column model and has the core rebuild the table
 * from them. The core supplies the first rows and judges the result; in between, the edits live
 * only in the model, so cancelling rebuilds nothing. Types stay in the model under their own
 * names, and the column's delegate turns them into labels. Confirming reads the model back row by
 * row, and the core's outcome decides whether the window closes.
 */
#include "connections/ui/TRecstructureDlg.h"

#include "connections/core/TRecstructure.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/FieldTypeLabel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

using plat::txt;

namespace {

// The pick list of the type column: the cells keep the type's own name ("ftInteger"), as
// the restructure reads it, and show and offer the name a user reads.
class TypeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // A name that is not a known type is shown as it stands instead of being replaced by a label.
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        bool ok = false;
        const plat::FieldType type = plat::fieldTypeFromName(value.toString(), &ok);
        return ok ? plat::fieldTypeLabel(type) : QStyledItemDelegate::displayText(value, locale);
    }
    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // Each entry shows the label and carries the type's name as its data; the two methods
        // below rely on that data and not on the text.
        auto* box = new QComboBox(parent);
        for (const QString& name : TRecstructureCore::TypeNames())
            box->addItem(plat::fieldTypeLabel(plat::fieldTypeFromName(name)), name);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        bool ok = false;
        const plat::FieldType type = plat::fieldTypeFromName(index.data().toString(), &ok);
        // The name is turned into a type and back, so the search uses the same spelling as the
        // list. An unknown name selects nothing.
        box->setCurrentIndex(ok ? box->findData(plat::fieldTypeName(type)) : -1);
    }
    void setModelData(
        QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // Stores the entry's data, "ftInteger" for example, and not the label on screen, because
        // Button3Click passes the cell's text to the core.
        model->setData(index, static_cast<QComboBox*>(editor)->currentData().toString());
    }
};

} // namespace

TRecstructureDlg::TRecstructureDlg(TRecstructure& links, QWidget* parent)
    : QDialog(parent)
    , m_core(std::make_unique<TRecstructureCore>(links))
{
    setObjectName(QStringLiteral("TRecstructureDlg"));
    setWindowTitle(txt("TRecstructureDlg.Caption", "Ristruttura tabella"));
    Label1 = new QLabel(txt("TRecstructureDlg.Label1", "Struttura tabella"), this);
    Structure = new QStandardItemModel(0, 3, this);
    Structure->setHorizontalHeaderLabels({ txt("TRecstructureDlg.ColName", "Nome campo"),
        txt("TRecstructureDlg.ColType", "Tipo"), txt("TRecstructureDlg.ColSize", "Dimensione") });
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(Structure);
    // A view does not take ownership of its delegate, so the grid is made its parent and deletes
    // it.
    DBGrid1->setItemDelegateForColumn(1, new TypeDelegate(DBGrid1));
    DBGrid1->setColumnWidth(0, 200);
    DBGrid1->setColumnWidth(1, 200);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);

    Button1 = new QPushButton(txt("TRecstructureDlg.Button1", "Aggiungi nuovo campo"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(txt("TRecstructureDlg.Button2", "Elimina campo"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(txt("TRecstructureDlg.Button3", "Modifica struttura"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button4 = new QPushButton(txt("TRecstructureDlg.Button4", "Annulla"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    // Buttons in a dialog are auto-default, so Enter pressed while working in the grid could
    // otherwise trigger one of them.
    for (QPushButton* b : { Button1, Button2, Button3, Button4 })
        b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch();
    buttons->addWidget(Button3);
    buttons->addWidget(Button4);
    auto* root = new QVBoxLayout(this);
    root->addWidget(Label1);
    root->addWidget(DBGrid1, 1);
    root->addLayout(buttons);

    // With no table yet there is no structure to modify, so the button offers to save one.
    if (!m_core->Table())
        Button3->setText(plat::txt("TRecstructureDlg_Save", "Save"));
    for (const TRecstructureCore::Row& row : m_core->Rows())
        AddRow(row.name, row.type, row.size);

    connect(Button1, &QPushButton::clicked, this, &TRecstructureDlg::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TRecstructureDlg::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TRecstructureDlg::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 420);
}

// Defined here because the header only declares TRecstructureCore, and unique_ptr needs the full
// type to delete it.
TRecstructureDlg::~TRecstructureDlg() = default;

void TRecstructureDlg::AddRow(const QString& name, const QString& type, int size)
{
    auto* sizeItem = new QStandardItem;
    // Set as a number through the edit role, so the cell is edited as a number. Passing the size
    // to the item's constructor would set a count of child rows instead.
    sizeItem->setData(size, Qt::EditRole);
    Structure->appendRow({ new QStandardItem(name), new QStandardItem(type), sizeItem });
}

void TRecstructureDlg::Button1Click()
{
    const TRecstructureCore::Row row = TRecstructureCore::NewRow();
    AddRow(row.name, row.type, row.size);
    // The new row is the last one: with four rows after the append, row 3 becomes current, ready
    // to be typed over.
    DBGrid1->setCurrentIndex(Structure->index(Structure->rowCount() - 1, 0));
}

void TRecstructureDlg::Button2Click()
{
    // With no current cell, as in an empty grid, nothing is removed.
    const QModelIndex current = DBGrid1->currentIndex();
    if (current.isValid())
        Structure->removeRow(current.row());
}

void TRecstructureDlg::Button3Click()
{
    // A cell being edited counts as typed: its editor gives its text to the grid when the
    // focus leaves it.
    Button3->setFocus();
    // The rows go to the core in grid order. A size that cannot be read as a number becomes 0.
    std::vector<TRecstructureCore::Row> rows;
    for (int r = 0; r < Structure->rowCount(); ++r)
        rows.push_back({ Structure->item(r, 0)->text(), Structure->item(r, 1)->text(),
            Structure->item(r, 2)->data(Qt::EditRole).toInt() });
    // Done closes with OK, and NotMemory explains itself and closes as cancelled. Refused shows
    // the reason and keeps the window open, so the rows can be corrected and tried again.
    switch (m_core->Rebuild(rows)) {
    case TRecstructureCore::Outcome::Done:
        accept();
        break;
    case TRecstructureCore::Outcome::NotMemory:
        plat::Ui::instance().inform(m_core->Error());
        reject();
        break;
    case TRecstructureCore::Outcome::Refused:
        plat::Ui::instance().error(m_core->Error());
        break;
    }
}
