/*
 * Places the base dialog's type controls around a bold label for the field's name, and supplies
 * the statement text for the chosen type. TableName and FieldName are set after construction and
 * before the window is shown. From then on the base class does the work and reaches this class
 * through the overridden virtual methods.
 */
#include "dbobjects/ui/TModifyFieldTypeDlg.h"

#include "platform/ui/LangText.h"
#include "sql/ui/TSynMemoSQL.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

TModifyFieldTypeDlg::TModifyFieldTypeDlg(TImporter* importer, QWidget* parent)
    : FieldTypeDialog(importer, parent)
{
    setObjectName(QStringLiteral("ModifyFieldTypeDlg"));
    setWindowTitle(plat::txt("TModifyFieldTypeDlg_Caption", "Modifica tipo campo"));
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    QFont bold = Label3->font();
    bold.setBold(true);
    Label3->setFont(bold);
    auto* grid = new QGridLayout;
    grid->addWidget(
        new QLabel(plat::txt("TModifyFieldTypeDlg_Label2", "Modifica tipo campo:"), this), 0, 0);
    grid->addWidget(Label3, 0, 1, 1, 3);
    grid->addWidget(new QLabel(plat::txt("TModifyFieldTypeDlg_Label1", "Cambia in:"), this), 1, 0);
    grid->addWidget(ComboBox1, 1, 1, 1, 3);
    grid->addWidget(LabelSize, 2, 0);
    grid->addWidget(ESize, 2, 1);
    grid->addWidget(LabelPrecision, 2, 2);
    grid->addWidget(EPrecision, 2, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(Label4);
    layout->addWidget(
        new QLabel(plat::txt("TModifyFieldTypeDlg_Label7", "Anteprima script "), this));
    layout->addWidget(Script, 1);
    layout->addWidget(makeApplyRow());
    setFixedSize(502, 317);
}

// An empty string means the change is allowed. On SQLite the text is the reason shown to the user.
QString TModifyFieldTypeDlg::refusal() const
{
    return m_dialect == dbobjects::Dialect::SQLite
        ? plat::txt("TModifyFieldTypeDlg_NoSQLite", "SQLite non può cambiare il tipo di un campo")
        : QString();
}

// Head and type are joined with nothing between them, so the head must already end where a type
// name can follow.
QString TModifyFieldTypeDlg::statement(const QString& typeText) const
{
    return dbobjects::modifyFieldHead(m_dialect, m_syntax, TableName, FieldName) + typeText;
}

void TModifyFieldTypeDlg::showEvent(QShowEvent* event)
{
    // FieldName is still empty while the constructor runs, so the label is filled at show time.
    Label3->setText(FieldName);
    FieldTypeDialog::showEvent(event);
}
