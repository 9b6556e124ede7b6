/*
 * Lets the user choose a mapped field type with its size and precision, previews the SQL made from
 * them and runs it. Prepare, called whenever the dialog is shown, reads the dialect, syntax and
 * type map from Importer and refills the list. A change in the controls then goes through
 * ComboBox1Change, which asks the derived class for the statement and puts it in the preview.
 * Button1Click runs the text the preview holds at that moment. The list and m_map must keep the
 * same order, since the list's index looks up the map.
 */
#include "dbobjects/ui/FieldTypeDialog.h"

#include "dbobjects/core/TImportInfo.h"
#include "endpoints/core/TImporter.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/FieldTypeLabel.h"
#include "sql/ui/TSynMemoSQL.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

// Creates and connects the controls but arranges none of them, which is left to the derived class.
// Nothing is previewed yet either: statement is pure virtual and can't be reached from this
// constructor, so the first fill waits for Prepare.
FieldTypeDialog::FieldTypeDialog(TImporter* importer, QWidget* parent)
    : QDialog(parent)
    , Importer(importer)
{
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setStyleSheet(QStringLiteral("color: #c0392b"));
    Label4->setWordWrap(true);
    LabelSize = new QLabel(plat::txt("FieldTypeDialog_Size", "Size"), this);
    ESize = new QSpinBox(this);
    ESize->setObjectName(QStringLiteral("ESize"));
    ESize->setRange(0, 1000000);
    LabelPrecision = new QLabel(plat::txt("FieldTypeDialog_Precision", "Precision"), this);
    EPrecision = new QSpinBox(this);
    EPrecision->setObjectName(QStringLiteral("EPrecision"));
    EPrecision->setRange(0, 1000);
    Script = new TSynMemoSQL(this);
    Script->setObjectName(QStringLiteral("Script"));
    Script->setWrapMode(QsciScintilla::WrapWord);
    Script->SetImporter(importer);
    Button1 = new QPushButton(plat::txt("FieldTypeDialog_Button1", "Applica"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &FieldTypeDialog::ComboBox1Change);
    connect(ESize, &QSpinBox::valueChanged, this, &FieldTypeDialog::ComboBox1Change);
    connect(EPrecision, &QSpinBox::valueChanged, this, &FieldTypeDialog::ComboBox1Change);
    connect(Button1, &QPushButton::clicked, this, &FieldTypeDialog::Button1Click);
}

QWidget* FieldTypeDialog::makeApplyRow()
{
    auto* row = new QWidget(this);
    auto* cancel = new QPushButton(plat::txt("FieldTypeDialog_Button2", "Annulla"), row);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch();
    // Adding Button1 to this layout moves it from the dialog to the row, which then owns it.
    h->addWidget(Button1);
    h->addWidget(cancel);
    return row;
}

void FieldTypeDialog::Prepare()
{
    m_dialect = Importer ? dbobjects::dialectOf(*Importer) : dbobjects::Dialect::Other;
    m_syntax = Importer ? dbobjects::syntaxOf(*Importer) : plat::SqlSyntax {};
    const QString mapping = Importer ? Importer->GetMappingName() : QString();
    bool found = false;
    m_map = dbobjects::loadTypeMap(mapping, found);
    Label4->setText(found
            ? QString()
            : QStringLiteral("Error Mapping fields ") + mapping + QStringLiteral(" not found"));
    // A refusal replaces the message about a missing mapping and also disables the button. A
    // missing mapping alone shows its message and leaves the button enabled.
    const QString refused = refusal();
    if (!refused.isEmpty())
        Label4->setText(refused);
    Button1->setEnabled(refused.isEmpty());
    // Clearing the list and adding its first item change the current index, which would rebuild
    // the preview from a half-filled list. The signals are held back and the explicit call at the
    // end rebuilds it once.
    const QSignalBlocker block(ComboBox1);
    ComboBox1->clear();
    // The user reads the type's name in words; the map's own name goes with it.
    for (const auto& e : m_map) {
        bool known = false;
        const plat::FieldType type = plat::fieldTypeFromName(e.name, &known);
        ComboBox1->addItem(known ? plat::fieldTypeLabel(type) : e.name, e.name);
    }
    if (ComboBox1->count() > 0)
        ComboBox1->setCurrentIndex(0);
    ComboBox1Change();
}

void FieldTypeDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Prepare();
}

void FieldTypeDialog::ComboBox1Change()
{
    const int i = ComboBox1->currentIndex();
    // An empty list has index -1, which gives an empty mapped type instead of a read outside
    // m_map.
    const QString mapped = i >= 0 && i < int(m_map.size()) ? m_map[size_t(i)].type : QString();
    const dbobjects::FieldTypeText t
        = dbobjects::fieldTypeText(mapped, ESize->text(), EPrecision->text(), cutAtDefault());
    LabelSize->setVisible(t.usesSize);
    ESize->setVisible(t.usesSize);
    LabelPrecision->setVisible(t.usesPrecision);
    EPrecision->setVisible(t.usesPrecision);
    // This replaces the whole preview, so text typed by hand lasts only until the type, size or
    // precision next changes.
    Script->setText(refusal().isEmpty() ? statement(t.text) : QString());
}

bool FieldTypeDialog::Button1Click()
{
    // A refusal leaves the preview empty, so it ends here without a call to the endpoint.
    if (!Importer || Script->text().trimmed().isEmpty())
        return false;
    try {
        TImportInfo::RunStatement(*Importer, Script->text());
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return false;
    }
    accept();
    return true;
}
