#pragma once
// The parts the new-table dialogs share: the grid of field rows ("DBGrid1") over its table,
// the posting of a pending edit, the deletion of the current row and the inputs of the
// "Crea da lista" page (the list, its format, the tab separator and another separator).

class QCheckBox;
class QComboBox;
class QLineEdit;
class QObject;
class QPlainTextEdit;
class QTableView;
class QWidget;

namespace plat {
class DataSetModel;
class MemTable;
} // namespace plat

namespace fieldrows {

// The grid in parent over table (its model owned by owner, given back in model); a cell
// edit the table refuses is told to the user.
QTableView* makeGrid(
    QWidget* parent, plat::MemTable* table, QObject* owner, plat::DataSetModel*& model);
// Widens each column of the grid that is narrower than its header's caption.
void fitHeaders(QTableView* grid);
// Posts the table's pending insert or edit; false, told to the user, when it fails.
bool postPending(plat::MemTable& table);
// Deletes the grid's current row, if any.
void deleteCurrentRow(QTableView* grid, plat::MemTable& table);
// The list page's inputs, in page: "Memo1", "ComboBox1" (the two formats), "CheckBox1" (the
// tab separator, checked) and "Edit2" (another separator).
void makeListInputs(QWidget* page, QPlainTextEdit*& memo, QComboBox*& format, QCheckBox*& tab,
    QLineEdit*& separator);

} // namespace fieldrows
