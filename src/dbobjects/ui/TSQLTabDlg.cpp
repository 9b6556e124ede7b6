/*
 * Shows the creation script of one table, written with the type mapping the user picks. Opening
 * the dialog, choosing a mapping and toggling the check box all lead to Rebuild(), which creates a
 * new generator, loads the mapping into it and lets TImportInfo write the script. The text goes to
 * SynMemo1 and the generator's messages to SynEdit1. Importer and TableName must be set before the
 * dialog is shown, as showing it already builds the script.
 */
#include "dbobjects/ui/TSQLTabDlg.h"

#include "dbobjects/core/TImportInfo.h"
#include "dbobjects/core/TSQLConvert.h"
#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/MappingSet.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Error.h"
#include "platform/sys/Folders.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "sql/ui/TBarraSQL.h"
#include "sql/ui/TSynMemoSQL.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

// Serves as the data of the last combo item. Comparing this fixed string, and not the visible
// label, keeps the test working when the label is translated.
QString TSQLTabDlg::externalItem()
{
    return QStringLiteral("Carica da file esterno");
}

TSQLTabDlg::TSQLTabDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(
        plat::Lang::tr(QStringLiteral("TSQLTabDlg.Caption"), QStringLiteral("SQL Table")));
    auto* label = new QLabel(
        plat::Lang::tr(QStringLiteral("TSQLTabDlg.Label1"), QStringLiteral("Mapping")), this);
    cboMapping = new QComboBox(this);
    cboMapping->setObjectName(QStringLiteral("cboMapping"));
    // The mapping names are file stems, never translated; the last item is a command.
    cboMapping->addItems({ QStringLiteral("FB"), QStringLiteral("Ora"), QStringLiteral("MSSQL"),
        QStringLiteral("SQLLite"), QStringLiteral("IB"), QStringLiteral("MYSQL"),
        QStringLiteral("PG"), QStringLiteral("MDB"), QStringLiteral("MSAC") });
    // Only this item carries data; for the others currentData() converts to an empty string, which
    // never equals the marker.
    cboMapping->addItem(plat::txt("TSQLTabDlg_External", "Carica da file esterno"), externalItem());
    CheckBox4 = new QCheckBox(plat::txt("TSQLTabDlg.CheckBox1", "Add <SCRIPT></SCRIPT>"), this);
    CheckBox4->setObjectName(QStringLiteral("CheckBox4"));
    SynMemo1 = new TSynMemoSQL(this);
    SynMemo1->setObjectName(QStringLiteral("SynMemo1"));
    BarraSQL1 = new TBarraSQL(this);
    BarraSQL1->SetSynMemo(SynMemo1);
    SynEdit1 = new QPlainTextEdit(this);
    SynEdit1->setObjectName(QStringLiteral("SynEdit1"));
    SynEdit1->setReadOnly(true);
    SynEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
    SynEdit1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    SynEdit1->setMaximumHeight(90);
    Button1 = new QPushButton(
        plat::Lang::tr(QStringLiteral("TSQLTabDlg.Button1"), QStringLiteral("Chiudi")), this);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    // activated fires on a user's choice even if the item is already current, so picking the
    // external entry again allows another file to be chosen.
    connect(cboMapping, &QComboBox::activated, this, [this] { cboMappingChange(); });
    connect(CheckBox4, &QCheckBox::toggled, this, [this] { Rebuild(); });

    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(cboMapping);
    top->addSpacing(16);
    top->addWidget(CheckBox4);
    top->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(BarraSQL1);
    layout->addWidget(SynMemo1, 1);
    layout->addWidget(SynEdit1);
    layout->addLayout(bottom);
    resize(720, 480);
}

void TSQLTabDlg::cboMappingChange()
{
    // The external entry asks for a file before rebuilding; a built-in mapping goes straight to
    // Rebuild().
    if (cboMapping->currentData().toString() == externalItem()) {
        plat::Ui::FileRequest request;
        request.title = plat::txt("TSQLTabDlg_ExternalTitle", "File di mapping");
        request.folder = plat::Folders::mappingDir();
        request.filter = plat::txt("TSQLTabDlg_ExternalFilter", "Mapping|*.txt;*.TXT");
        const QString file = plat::Ui::instance().chooseFile(request);
        // Cancelling keeps the script on display and any file chosen earlier, while the combo
        // stays on the external entry.
        if (file.isEmpty())
            return;
        m_externalFile = file;
    }
    Rebuild();
}

// Each early return leaves the previous script in the editor; only a successful run replaces it.
void TSQLTabDlg::Rebuild()
{
    const plat::DataSet* open
        = Importer && Importer->DataSource ? Importer->DataSource->dataSet() : nullptr;
    // The script is made only while the importer's data set is open.
    if (!open || !open->Active())
        return;
    dbobjects::TSQLConvert generator;
    // Lines are appended, so messages of earlier runs remain above the new ones.
    generator.MemoInfo = [this](const QString& line) { SynEdit1->appendPlainText(line); };
    const bool external = cboMapping->currentData().toString() == externalItem();
    // Reached when the file dialog was cancelled with no file chosen before and the check box is
    // then toggled.
    if (external && m_externalFile.isEmpty())
        return;
    try {
        // For a built-in mapping the visible text is itself the argument, for example "PG", which
        // is why those entries must not be translated.
        const bool loaded = external ? generator.UpdateDriverFile(m_externalFile)
                                     : generator.UpdateDriver(cboMapping->currentText());
        if (!loaded)
            return;
        TImportInfo info;
        info.BindImporter(Importer);
        if (!info.CreateTableScript(generator, TableName, CheckBox4->isChecked()))
            return;
        // Placed after both checks and inside the try, so a failed load or an exception cannot
        // overwrite the text with a partial script.
        SynMemo1->setText(generator.TableScript.join(u'\n'));
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
    generator.DeleteList();
}

void TSQLTabDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs at every show, so a dialog shown again picks up a changed Importer or TableName.
    Rebuild();
}
