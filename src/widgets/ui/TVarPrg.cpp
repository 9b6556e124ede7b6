/*
 * Builds the window for editing the project variables, with the rows held in a ValueListModel.
 * Data runs both ways between the grid and the two boxes: the model's OnSetEditText callback loads
 * them, and Button7Click writes their texts back as a row. The closing buttons store nothing
 * themselves; they end the dialog with a result code, and the opener reads the model and the
 * widgets.
 */
#include "widgets/ui/TVarPrg.h"

#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "widgets/core/ValueListModel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using plat::txt;

TVarPrg::TVarPrg(QWidget* parent)
    : QDialog(parent)
    , m_values(new ValueListModel(true, this))
{
    setObjectName(QStringLiteral("TVarPrg"));
    setWindowTitle(txt("TVarPrg.Caption", "Variabili"));
    ValueListEditor1 = new QTableView(this);
    ValueListEditor1->setObjectName(QStringLiteral("ValueListEditor1"));
    // The model has to be set before the column width below, since a header without a model has no
    // column to size.
    ValueListEditor1->setModel(m_values);
    ValueListEditor1->verticalHeader()->hide();
    ValueListEditor1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ValueListEditor1->setSelectionMode(QAbstractItemView::SingleSelection);
    ValueListEditor1->setColumnWidth(0, 150);
    ValueListEditor1->horizontalHeader()->setStretchLastSection(true);
    ValueListEditor1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // The boxes start empty: the key box's text is handed to the opener, which would
    // otherwise receive a name that no variable has.
    Key = new QLineEdit(this);
    Key->setObjectName(QStringLiteral("Key"));
    Key->setPlaceholderText(plat::txt("TVarPrg_Key", "Key"));
    rValue = new QLineEdit(this);
    rValue->setObjectName(QStringLiteral("rValue"));
    rValue->setPlaceholderText(plat::txt("TVarPrg_Value", "Value"));
    Button7 = new QPushButton(QStringLiteral("+"), this);
    Button7->setObjectName(QStringLiteral("Button7"));
    Button8 = new QPushButton(QStringLiteral("-"), this);
    Button8->setObjectName(QStringLiteral("Button8"));
    for (QPushButton* b : { Button7, Button8 }) {
        b->setFixedWidth(32);
        // Keeps Enter in one of the boxes from adding or deleting a row.
        b->setAutoDefault(false);
    }
    CheckBox1 = new QCheckBox(txt("TVarPrg.CheckBox1", "Chiedi conferma avvio importazione"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Button1 = new QPushButton(txt("TVarPrg.Button1", "Conferma"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // A button draws the double ampersand as a single one; a lone & would turn the next character
    // into a shortcut mark.
    Button3 = new QPushButton(txt("TVarPrg.Button3", "Conferma && Refresh "), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button2 = new QPushButton(txt("TVarPrg.Button2", "Annulla"), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    auto* entry = new QHBoxLayout;
    entry->addWidget(Key, 2);
    entry->addWidget(rValue, 3);
    entry->addWidget(Button7);
    entry->addWidget(Button8);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox1);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button3);
    buttons->addWidget(Button2);
    auto* root = new QVBoxLayout(this);
    root->addWidget(ValueListEditor1, 1);
    root->addLayout(entry);
    root->addLayout(buttons);

    // The row number is ignored. Setting the boxes does not touch the model, so this cannot call
    // itself again.
    m_values->OnSetEditText = [this](int, const QString& name, const QString& text) {
        rValue->setText(text);
        Key->setText(name);
    };
    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    connect(Button8, &QPushButton::clicked, this, [this] { Button8Click(); });
    // The codes are part of the agreement with the opener. 1 equals QDialog::Accepted, while 12
    // and 2 are neither Accepted nor Rejected, so for them Qt emits finished but not accepted or
    // rejected. Escape goes through reject and gives 0, a further result the opener can meet.
    connect(Button1, &QPushButton::clicked, this, [this] { done(1); });
    connect(Button3, &QPushButton::clicked, this, [this] { done(12); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(2); });
    resize(540, 333);
}

TVarPrg::~TVarPrg() = default;

void TVarPrg::Button7Click()
{
    // Both texts go to the model as typed, without trimming or a test for an empty name.
    m_values->AddOrReplace(Key->text(), rValue->text());
}

void TVarPrg::Button8Click()
{
    // Any cell of the row will do, as only its row number is used. With an empty grid or no
    // current cell the index is invalid and nothing is deleted.
    const QModelIndex current = ValueListEditor1->currentIndex();
    if (current.isValid())
        m_values->DeleteRow(current.row());
}
