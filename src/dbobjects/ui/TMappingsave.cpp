/*
 * Edits the mapping set of a driver, made of a table from field types to SQL types and four SQL
 * templates. FormShow, at the end of construction, and cboMappingChange have SQLConvert1 load the
 * chosen driver, then showSet copies its set into the controls. Button1Click goes the other way
 * and saves the controls' contents under the selected name. Type-map lines that don't fit the
 * table wait in m_otherLines between loading and saving, so nothing of the map is lost.
 */
#include "dbobjects/ui/TMappingsave.h"

#include "dbobjects/core/MappingFiles.h"
#include "dbobjects/core/TSQLConvert.h"
#include "platform/db/FieldType.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/FieldTypeLabel.h"
#include "sql/ui/TSynMemoSQL.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Puts a caption above an editor. The layout makes box the editor's parent, and the stretch of 1
// gives the editor the spare height.
QWidget* titled(const QString& caption, QWidget* editor, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(caption, box));
    layout->addWidget(editor, 1);
    return box;
}

QString linesText(const QStringList& lines)
{
    return lines.join(u'\n');
}

// Reverses linesText: line ends become single newlines and one closing newline is dropped.
// "a\r\nb\r\n" gives a and b, while "a\n\n" gives a and an empty line. Empty text is handled apart
// because split would return one empty line instead of none.
QStringList editorLines(const TSynMemoSQL* editor)
{
    QString text = editor->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

} // namespace

TMappingsave::TMappingsave(QWidget* parent)
    : QDialog(parent)
    , SQLConvert1(new dbobjects::TSQLConvert)
{
    setWindowTitle(plat::txt("TMappingsave_Caption", "Mapping"));
    auto* label = new QLabel(plat::txt("TMappingsave_Label1", "Mapping"), this);
    cboMapping = new QComboBox(this);
    cboMapping->setObjectName(QStringLiteral("cboMapping"));
    cboMapping->setMinimumWidth(160);
    Button1 = new QPushButton(plat::txt("TMappingsave_Button1", "Salva modifiche"), this);
    Button1->setObjectName(QStringLiteral("Button1"));

    PageControl1 = new QTabWidget(this);
    TypeMap = new QStandardItemModel(0, 2, this);
    TypeMap->setHorizontalHeaderLabels({ plat::txt("TMappingsave_Key", "Tipo campo"),
        plat::txt("TMappingsave_Value", "Tipo SQL") });
    ValueListEditor1 = new QTableView(this);
    ValueListEditor1->setObjectName(QStringLiteral("ValueListEditor1"));
    ValueListEditor1->setModel(TypeMap);
    ValueListEditor1->verticalHeader()->hide();
    ValueListEditor1->setColumnWidth(0, 379);
    ValueListEditor1->horizontalHeader()->setStretchLastSection(true);
    PageControl1->addTab(ValueListEditor1, plat::txt("TMappingsave_Page1", "Field Mapping"));

    MAutoInc = new TSynMemoSQL(this);
    MAutoInc->setObjectName(QStringLiteral("MAutoInc"));
    TriggerAutoInc = new TSynMemoSQL(this);
    TriggerAutoInc->setObjectName(QStringLiteral("TriggerAutoInc"));
    auto* sequences = new QSplitter(Qt::Vertical, this);
    sequences->addWidget(
        titled(plat::txt("TMappingsave_Label2", "Sequenze AutoInc"), MAutoInc, sequences));
    sequences->addWidget(
        titled(plat::txt("TMappingsave_Label3", " Trigger AutoInc"), TriggerAutoInc, sequences));
    PageControl1->addTab(sequences, plat::txt("TMappingsave_Page2", "Sequenze"));

    Index = new TSynMemoSQL(this);
    Index->setObjectName(QStringLiteral("Index"));
    IndexAuto = new TSynMemoSQL(this);
    IndexAuto->setObjectName(QStringLiteral("IndexAuto"));
    auto* indexes = new QWidget(this);
    auto* indexLayout = new QVBoxLayout(indexes);
    indexLayout->addWidget(
        titled(plat::txt("TMappingsave_Label4", "Secondary Index"), Index, indexes), 1);
    indexLayout->addWidget(
        titled(plat::txt("TMappingsave_Label5", "Unique Index"), IndexAuto, indexes), 1);
    PageControl1->addTab(indexes, plat::txt("TMappingsave_Page3", "Index"));
    PageControl1->addTab(new QWidget(this), plat::txt("TMappingsave_Page4", "Alter Field"));

    // The activated signal comes only from the user's choice, so filling the list in FormShow
    // doesn't trigger a load. Choosing the same driver again does, and that reloads its set over
    // unsaved edits.
    connect(cboMapping, &QComboBox::activated, this, [this] { cboMappingChange(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(cboMapping);
    top->addSpacing(16);
    top->addWidget(Button1);
    top->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(PageControl1, 1);
    resize(900, 600);
    // This comes last because showSet writes to the table model and the four editors created
    // above.
    FormShow();
}

TMappingsave::~TMappingsave()
{
    // The converter is created without a parent, so the dialog deletes it itself.
    delete SQLConvert1;
}

void TMappingsave::FormShow()
{
    cboMapping->clear();
    cboMapping->addItems(dbobjects::driverSqlNames());
    if (cboMapping->count() > 0)
        cboMapping->setCurrentIndex(0);
    // If the first driver can't be loaded the editors stay blank. Unlike cboMappingChange, opening
    // the dialog doesn't write an empty type map for it.
    if (SQLConvert1->UpdateDriver(cboMapping->currentText()))
        showSet();
}

void TMappingsave::cboMappingChange()
{
    const QString name = cboMapping->currentText();
    try {
        // A driver that can't be loaded gets an empty type map and one more try. If that fails
        // too, the method returns before showSet and the controls stay unchanged.
        if (!SQLConvert1->UpdateDriver(name)) {
            dbobjects::writeEmptyTypeMap(name);
            if (!SQLConvert1->UpdateDriver(name))
                return;
        }
    } catch (const plat::Error& e) {
        // What the editor showed stays.
        plat::Ui::instance().error(e.message());
        return;
    }
    showSet();
}

void TMappingsave::showSet()
{
    const MappingSet& set = SQLConvert1->Set();
    // Removing the rows keeps the column headers, which clearing the whole model would drop as
    // well.
    TypeMap->removeRows(0, TypeMap->rowCount());
    m_otherLines.clear();
    for (const QString& line : set.typeMap()) {
        // The first equals sign divides key from value, so "A=B=C" gives the key A and the value
        // "B=C". A line without one can't fill two columns and is set aside for saving.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) {
            m_otherLines << line;
            continue;
        }
        // The user reads the type's name; the file keeps its key.
        const QString key = line.left(eq);
        const plat::FieldType type = MappingSet::typeFromName(key);
        // A key that matches no known type is shown as it stands, so its row can still be edited
        // and saved.
        auto* keyItem = new QStandardItem(
            type == plat::FieldType::ftUnknown ? key : plat::fieldTypeLabel(type));
        // The raw key is kept beside the label because Button1Click writes this one back. The cell
        // is read-only, so the label and the key can't drift apart.
        keyItem->setData(key, Qt::UserRole);
        keyItem->setToolTip(key);
        keyItem->setEditable(false);
        TypeMap->appendRow({ keyItem, new QStandardItem(line.mid(eq + 1)) });
    }
    // These four pairs of editor and template are repeated in Button1Click; a template added to
    // one list must be added to the other.
    MAutoInc->setText(linesText(set.templateLines(MappingSet::SeqAutoInc)));
    TriggerAutoInc->setText(linesText(set.templateLines(MappingSet::TriggerAutoInc)));
    Index->setText(linesText(set.templateLines(MappingSet::Index)));
    IndexAuto->setText(linesText(set.templateLines(MappingSet::IndexUnique)));
}

// Returns false after showing the error when saving fails. The dialog stays open either way, with
// the user's edits still in the controls.
bool TMappingsave::Button1Click()
{
    const QString name = cboMapping->currentText();
    QStringList typeMap;
    // Each row becomes "key=value" again, from the stored key and the edited SQL type.
    for (int r = 0; r < TypeMap->rowCount(); ++r)
        typeMap << TypeMap->item(r, 0)->data(Qt::UserRole).toString() + u'='
                + TypeMap->item(r, 1)->text();
    // Lines without an equals sign go after the rows, wherever they stood before: "A=1", "note",
    // "B=2" is saved as "A=1", "B=2", "note".
    typeMap << m_otherLines;
    try {
        dbobjects::saveMappingSet(name, typeMap,
            { { MappingSet::SeqAutoInc, editorLines(MAutoInc) },
                { MappingSet::TriggerAutoInc, editorLines(TriggerAutoInc) },
                { MappingSet::Index, editorLines(Index) },
                { MappingSet::IndexUnique, editorLines(IndexAuto) } });
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return false;
    }
    return true;
}
