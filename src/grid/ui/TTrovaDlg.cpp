/*
 * Builds the two search pages over one dataset and turns their buttons into calls of the explore
 * functions. Each handler passes the dataset, the chosen field and the typed text, then puts the
 * returned message into the shared result line. Button3 is tied to the advanced page: it is
 * enabled only by a Button2 search that found something.
 */
#include "grid/ui/TTrovaDlg.h"

#include "grid/core/TExploreTableCore.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using plat::txt;

TTrovaDlg::TTrovaDlg(plat::DataSet& dataSet, QWidget* parent)
    : QDialog(parent)
    , m_dataSet(dataSet)
{
    setObjectName(QStringLiteral("TTrovaDlg"));
    setWindowTitle(txt("TTrovaDlg.Caption", "Trova"));
    // Read once for both combo boxes; a field added to the dataset later does not appear in an
    // open window.
    const QStringList fields = dataSet.GetFieldNames();

    PageControl1 = new QTabWidget(this);
    auto* simple = new QWidget(PageControl1);
    ComboBox1 = new QComboBox(simple);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(fields);
    Edit1 = new QLineEdit(simple);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Button1 = new QPushButton(txt("TTrovaDlg.Button1", "Trova"), simple);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* g1 = new QGridLayout(simple);
    g1->addWidget(new QLabel(txt("TTrovaDlg.Label1", "Cerca in:"), simple), 0, 0);
    g1->addWidget(ComboBox1, 0, 1);
    g1->addWidget(new QLabel(txt("TTrovaDlg.Label2", "Cosa:"), simple), 1, 0);
    g1->addWidget(Edit1, 1, 1);
    g1->addWidget(Button1, 1, 2);
    // The empty row below the controls takes the spare height, which keeps them at the top of the
    // page.
    g1->setRowStretch(2, 1);
    g1->setColumnStretch(1, 1);

    auto* advanced = new QWidget(PageControl1);
    ComboBox2 = new QComboBox(advanced);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(fields);
    Edit2 = new QLineEdit(advanced);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Button2 = new QPushButton(txt("TTrovaDlg.Button2", "Trova"), advanced);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(txt("TTrovaDlg.Button3", "Trova succ"), advanced);
    Button3->setObjectName(QStringLiteral("Button3"));
    // There is nothing to continue from until an advanced search has found a record.
    Button3->setEnabled(false);
    auto* g2 = new QGridLayout(advanced);
    g2->addWidget(new QLabel(txt("TTrovaDlg.Label4", "Cerca in:"), advanced), 0, 0);
    g2->addWidget(ComboBox2, 0, 1);
    g2->addWidget(
        new QLabel(txt("TTrovaDlg.Label5", "testo in qualsiasi posizione"), advanced), 1, 0);
    g2->addWidget(Edit2, 1, 1);
    g2->addWidget(Button2, 1, 2);
    g2->addWidget(Button3, 2, 2);
    g2->setRowStretch(3, 1);
    g2->setColumnStretch(1, 1);

    PageControl1->addTab(simple, txt("TTrovaDlg.TabSheet1", "Ricerca semplice "));
    PageControl1->addTab(advanced, txt("TTrovaDlg.TabSheet2", "Ricerca avanzata"));
    PageControl1->setCurrentIndex(1);

    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Button4 = new QPushButton(txt("TTrovaDlg.Button4", "Chiudi"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    auto* lower = new QHBoxLayout;
    lower->addWidget(Label3, 1);
    lower->addWidget(Button4);
    auto* root = new QVBoxLayout(this);
    root->addWidget(PageControl1, 1);
    root->addLayout(lower);

    connect(Button1, &QPushButton::clicked, this, &TTrovaDlg::Button1Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &TTrovaDlg::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TTrovaDlg::Button2Click);
    connect(Edit2, &QLineEdit::returnPressed, this, &TTrovaDlg::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TTrovaDlg::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::accept);
    // A push button in a QDialog is auto-default, so Enter in an edit would also click one of
    // them, on top of the search that returnPressed already starts.
    for (QPushButton* b : { Button1, Button2, Button3, Button4 })
        b->setAutoDefault(false);
    resize(460, 220);
}

// An empty text returns before anything is touched, so the previous result stays on display.
void TTrovaDlg::Button1Click()
{
    if (Edit1->text().isEmpty())
        return;
    Label3->setText(
        explore::FindSimple(m_dataSet, ComboBox1->currentText(), Edit1->text()).Message());
}

// The old result is dropped and Button3 disabled before the text is tested, so an empty text or a
// failed search leaves no stale message and no way to continue.
void TTrovaDlg::Button2Click()
{
    Label3->clear();
    Button3->setEnabled(false);
    if (Edit2->text().isEmpty())
        return;
    const explore::Found found
        = explore::FindAdvanced(m_dataSet, ComboBox2->currentText(), Edit2->text());
    Label3->setText(found.Message());
    Button3->setEnabled(found.found);
}

// Field and text are read from the controls again, so a change made since the last search counts
// here. Button3 stays enabled whatever the outcome.
void TTrovaDlg::Button3Click()
{
    Label3->clear();
    Label3->setText(
        explore::FindNext(m_dataSet, ComboBox2->currentText(), Edit2->text()).Message());
}
