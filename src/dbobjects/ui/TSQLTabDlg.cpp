#include "dbobjects/ui/TSQLTabDlg.h"

#include "dbobjects/core/CreateTableScript.h"
#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TSQLTabDlg::TSQLTabDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(
        plat::Lang::tr(QStringLiteral("TSQLTabDlg.Caption"), QStringLiteral("SQL Create Table")));
    auto* label = new QLabel(
        plat::Lang::tr(QStringLiteral("TSQLTabDlg.Label1"), QStringLiteral("Mapping")), this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(dbobjects::mappingNames());
    const int fb = ComboBox1->findText(QStringLiteral("FB"));
    if (fb >= 0)
        ComboBox1->setCurrentIndex(fb);
    CheckBox1 = new QCheckBox(plat::txt("TSQLTabDlg.CheckBox1", "Add <SCRIPT></SCRIPT>"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Button1 = new QPushButton(
        plat::Lang::tr(QStringLiteral("TSQLTabDlg.Button1"), QStringLiteral("Chiudi")), this);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ComboBox1, &QComboBox::currentTextChanged, this, [this] { Rebuild(); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { Rebuild(); });

    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(ComboBox1);
    top->addSpacing(16);
    top->addWidget(CheckBox1);
    top->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Memo1, 1);
    layout->addLayout(bottom);
    resize(640, 420);
}

void TSQLTabDlg::Rebuild()
{
    const plat::DataSet* open
        = Importer && Importer->DataSource ? Importer->DataSource->dataSet() : nullptr;
    Memo1->setPlainText(open ? dbobjects::createTableScript(
                            *open, TableName, ComboBox1->currentText(), CheckBox1->isChecked())
                             : QString());
}

void TSQLTabDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Rebuild();
}
