/*
 * Lets the user pair a field of the active table with a field of another table and pick the kind
 * of relation. The caller fills the first two lists and supplies FieldsOf, which is asked for the
 * third list's content when a table is clicked. After the dialog is accepted, the choices are read
 * from the list selections and the kind buttons, so the dialog must still exist at that point.
 */
#include "query/ui/TDocumManuale.h"

#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QToolButton>

TDocumManuale::TDocumManuale(QWidget* parent)
    : QDialog(parent)
    , m_active(new QStringListModel(this))
    , m_tables(new QStringListModel(this))
    , m_fields(new QStringListModel(this))
{
    setWindowTitle(plat::txt("TDocumManuale_Caption", "Documenta"));
    resize(737, 401);
    auto* grid = new QGridLayout(this);
    const auto list = [this](QStringListModel* m) {
        auto* v = new QListView(this);
        // A view does not own its model; the models belong to the dialog, which frees them with
        // its other children.
        v->setModel(m);
        // QStringListModel items are editable by default, so without this a double click could
        // change a field or table name in the list.
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        return v;
    };
    Label1 = new QLabel(plat::txt("TDocumManuale_Label1", "Campi Tabella attiva"), this);
    Label2 = new QLabel(plat::txt("TDocumManuale_Label2", "Tabelle nello schema"), this);
    Label3 = new QLabel(plat::txt("TDocumManuale_Label3", "Campi tabella relaziona"), this);
    ListBox1 = list(m_active);
    ListBox2 = list(m_tables);
    ListBox3 = list(m_fields);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Label2, 0, 1);
    grid->addWidget(Label3, 0, 2);
    grid->addWidget(ListBox1, 1, 0);
    grid->addWidget(ListBox2, 1, 1);
    grid->addWidget(ListBox3, 1, 2);
    auto* buttons = new QHBoxLayout;
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setText(QStringLiteral("1 : 1"));
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setText(QStringLiteral("1 : many"));
    // The group is exclusive by default: pressing one kind releases the other, and with the first
    // one checked below there is a kind from the start.
    auto* kinds = new QButtonGroup(this);
    for (QToolButton* b : { SpeedButton1, SpeedButton2 }) {
        b->setCheckable(true);
        kinds->addButton(b);
        buttons->addWidget(b);
    }
    SpeedButton1->setChecked(true);
    buttons->addStretch(1);
    Button1 = new QPushButton(plat::txt("TDocumManuale_Button1", "Crea"), this);
    Button2 = new QPushButton(plat::txt("TDocumManuale_Button2", "Annulla"), this);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    grid->addLayout(buttons, 2, 0, 1, 3);
    connect(ListBox2, &QListView::clicked, this, [this] { tableClicked(); });
    connect(Button1, &QPushButton::clicked, this, [this] { crea(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TDocumManuale::SetActiveFields(const QStringList& fields)
{
    m_active->setStringList(fields);
}

void TDocumManuale::SetTables(const QStringList& tables)
{
    m_tables->setStringList(tables);
    if (!tables.isEmpty())
        ListBox2->setCurrentIndex(m_tables->index(0, 0));
}

void TDocumManuale::Select(int list, int row)
{
    // Numbers other than 1 and 2 mean the third list.
    QListView* v = list == 1 ? ListBox1 : list == 2 ? ListBox2 : ListBox3;
    v->setCurrentIndex(v->model()->index(row, 0));
    // setCurrentIndex does not emit clicked, so the third list has to be refilled here by a direct
    // call.
    if (list == 2)
        tableClicked();
}

QString TDocumManuale::chosen(const QListView* view)
{
    // What the user chose, not the row the list's focus happens to stand on.
    const QModelIndexList chosen = view->selectionModel()->selectedIndexes();
    // With nothing selected the result is a null string, which crea and tableClicked recognise by
    // isEmpty.
    return chosen.isEmpty() ? QString() : chosen.first().data().toString();
}

QString TDocumManuale::ActiveField() const
{
    return chosen(ListBox1);
}

QString TDocumManuale::Table() const
{
    return chosen(ListBox2);
}

QString TDocumManuale::TableField() const
{
    return chosen(ListBox3);
}

bool TDocumManuale::OneToOne() const
{
    // One button answers for both, because the group keeps exactly one of them down.
    return SpeedButton1->isChecked();
}

void TDocumManuale::tableClicked()
{
    const QString table = Table();
    if (table.isEmpty())
        return;
    // Setting the list resets the model and with it the selection, so a field picked for the
    // previous table does not stay chosen. Without FieldsOf the list is simply emptied.
    m_fields->setStringList(FieldsOf ? FieldsOf(table) : QStringList());
}

void TDocumManuale::crea()
{
    // The message leaves the dialog open with the choices made so far, so the user can add the
    // missing field and press Crea again.
    if (ActiveField().isEmpty() || TableField().isEmpty()) {
        plat::Ui::instance().inform(plat::txt("TDocumManuale_SelectRule", "Selezionare la regola"));
        return;
    }
    accept();
}
