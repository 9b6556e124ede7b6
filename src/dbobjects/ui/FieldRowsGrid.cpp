/*
 * Builds and drives an editable grid of table rows through free functions that keep no state of
 * their own: the caller holds the grid, the table and the model and passes them in. makeGrid ties
 * the three together, and fitHeaders reads the captions from the model set there, so it has to
 * come later. Posting and deleting act on the table rather than on the widget.
 */
#include "dbobjects/ui/FieldRowsGrid.h"

#include "platform/db/DataSetModel.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTableView>

namespace fieldrows {

QTableView* makeGrid(
    QWidget* parent, plat::MemTable* table, QObject* owner, plat::DataSetModel*& model)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    model = new plat::DataSetModel(table, owner);
    grid->setModel(model);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->setDefaultSectionSize(22);
    QObject::connect(model, &plat::DataSetModel::editFailed, owner,
        [](const QString& message) { plat::Ui::instance().warn(message); });
    return grid;
}

void fitHeaders(QTableView* grid)
{
    QHeaderView* header = grid->horizontalHeader();
    // The margin covers both sides of the caption plus 8 pixels. With a style margin of 4, a
    // caption 60 wide needs 60 + 2 * 4 + 8 = 76, so a column of 50 grows to 76 and one of 100
    // keeps its width.
    const int margin
        = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 8;
    QAbstractItemModel* model = grid->model();
    for (int c = 0; c < model->columnCount(); ++c) {
        const int need = header->fontMetrics().horizontalAdvance(
                             model->headerData(c, Qt::Horizontal).toString())
            + margin;
        if (grid->columnWidth(c) < need)
            grid->setColumnWidth(c, need);
    }
}

bool postPending(plat::MemTable& table)
{
    // Outside insert and edit nothing is pending and the answer is true, so false stands for a
    // failed Post alone.
    if (table.State() != plat::dsInsert && table.State() != plat::dsEdit)
        return true;
    try {
        table.Post();
        return true;
    } catch (const plat::Error& e) {
        plat::Ui::instance().warn(e.message());
        return false;
    }
}

void deleteCurrentRow(QTableView* grid, plat::MemTable& table)
{
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid() || table.IsEmpty())
        return;
    // Grid rows count from 0 and record numbers from 1, so row 2 is record 3. The move comes first
    // because Delete takes no row.
    table.setRecNo(current.row() + 1);
    table.Delete();
}

void makeListInputs(QWidget* page, QPlainTextEdit*& memo, QComboBox*& format, QCheckBox*& tab,
    QLineEdit*& separator)
{
    memo = new QPlainTextEdit(page);
    memo->setObjectName(QStringLiteral("Memo1"));
    format = new QComboBox(page);
    format->setObjectName(QStringLiteral("ComboBox1"));
    format->addItems({ plat::txt("TNewTable_dlg_ListFormat1", "[Nome campo] [Tipo]"),
        plat::txt("TNewTable_dlg_ListFormat2", "[Nome campo] [size] [Tipo]") });
    tab = new QCheckBox(plat::txt("TNewTable_dlg_Tab", "Separatore (Tabulatore)"), page);
    tab->setObjectName(QStringLiteral("CheckBox1"));
    tab->setChecked(true);
    separator = new QLineEdit(page);
    separator->setObjectName(QStringLiteral("Edit2"));
}

} // namespace fieldrows
