/*
 * Asks the user for the values of a set of variables in a four-column table. setRows() fills the
 * table from maps and marks the cells of rows whose key names a secret; the delegate of the value
 * column reads that mark to hide the text on screen and in the editor. The table's items hold the
 * real values throughout. After the dialog is accepted, values() collects them by variable name.
 */
#include "web/ui/TParamRequest.h"

#include "platform/rtl/SecretMask.h"
#include "platform/ui/LangText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The order must match the header labels set in the constructor, as these numbers are the table's
// column indexes.
enum Column { ColKey, ColValue, ColVariable, ColResponse };
// Item data role that carries the secret mark from setRows() to the delegate.
constexpr int kSecretRole = Qt::UserRole + 1;

// Values of secret rows: dots on screen, a password editor.
class SecretValueDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Always eight dots, so a value of 3 characters and one of 40 look the same and the length
        // is not shown. An empty value stays blank, so the user sees that it is still to be typed.
        // Only the drawn text changes, not the item.
        if (index.data(kSecretRole).toBool() && !option->text.isEmpty())
            option->text = QString(8, QChar(0x2022));
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The default editor for text is a line edit; any other kind of editor is left as it is.
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && index.data(kSecretRole).toBool())
            line->setEchoMode(QLineEdit::Password);
        return editor;
    }
};

} // namespace

TParamRequest::TParamRequest(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(plat::txt("TParamRequest_Caption", "Parametri richiesti"));
    DBGrid1 = new QTableWidget(0, 4, this);
    // The columns name the API file's own fields; their headers are words of the interface.
    DBGrid1->setHorizontalHeaderLabels(
        { plat::txt("TParamRequest_ColKey", "Key"), plat::txt("TParamRequest_ColValue", "Value"),
            plat::txt("TParamRequest_ColVariable", "Variable"),
            plat::txt("TParamRequest_ColResponse", "Response") });
    DBGrid1->horizontalHeader()->setSectionResizeMode(ColValue, QHeaderView::Stretch);
    DBGrid1->verticalHeader()->setVisible(false);
    DBGrid1->setItemDelegateForColumn(ColValue, new SecretValueDelegate(DBGrid1));
    Button1 = new QPushButton(plat::txt("TParamRequest_Button1", "Conferma"), this);
    Button2 = new QPushButton(plat::txt("TParamRequest_Button2", "Annulla"), this);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, [this] {
        // A value still in its editor is taken too.
        DBGrid1->setCurrentItem(nullptr);
        accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1);
    layout->addLayout(buttons);
    resize(640, 320);
}

void TParamRequest::setRows(const QVariantList& rows)
{
    // Rows beyond the new count are dropped and setItem() replaces the cells of the rest, so a
    // second call leaves nothing of the first.
    DBGrid1->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QVariantMap row = rows[r].toMap();
        const QString key = row.value(QStringLiteral("Key")).toString();
        const auto cell = [&](int column, const QString& text, bool editable) {
            auto* item = new QTableWidgetItem(text);
            // Table items are editable by default, so the flag is cleared for each column but the
            // value.
            if (!editable)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            // The mark depends on the key, not on the variable name or the value. It is set on all
            // four cells, but only the value column has the delegate that acts on it.
            item->setData(kSecretRole, plat::isSecretName(key));
            DBGrid1->setItem(r, column, item);
        };
        cell(ColKey, key, false);
        cell(ColValue, row.value(QStringLiteral("Value")).toString(), true);
        cell(ColVariable, row.value(QStringLiteral("Variable")).toString(), false);
        cell(ColResponse,
            row.value(QStringLiteral("Response")).toBool() ? QStringLiteral("True")
                                                           : QStringLiteral("False"),
            false);
    }
    DBGrid1->resizeColumnToContents(ColKey);
    DBGrid1->resizeColumnToContents(ColVariable);
}

// Relies on setRows() having put an item in each cell, since item() returns null for an unfilled
// one. If two rows share a variable name, the lower row's value replaces the upper one's.
QVariantMap TParamRequest::values() const
{
    QVariantMap out;
    for (int r = 0; r < DBGrid1->rowCount(); ++r)
        out.insert(DBGrid1->item(r, ColVariable)->text(), DBGrid1->item(r, ColValue)->text());
    return out;
}
