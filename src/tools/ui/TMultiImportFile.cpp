/*
 * A dialog that shows a list of files with ticks and records what the user wants imported.
 * TMultiImportFileCore is both the list's model and the holder of the choices: the constructor
 * gives it the files, the two sign buttons change the ticks, and Button3 sets a flag in it. No
 * import runs here, so the caller has to check the dialog's result and then read the core.
 */
#include "tools/ui/TMultiImportFile.h"

#include "widgets/ui/ProjectListTools.h"

#include "platform/ui/LangText.h"
#include "tools/core/TMultiImportFileCore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using plat::txt;

TMultiImportFile::TMultiImportFile(const QStringList& files, QWidget* parent)
    : QDialog(parent)
    , m_core(new TMultiImportFileCore(this))
{
    setObjectName(QStringLiteral("TMultiImportFile"));
    setWindowTitle(txt("TMultiImportFile_Caption", "Importa file in lista"));
    // The files are in the model before the view is attached, so the list opens already filled.
    m_core->SetFiles(files);

    Label1 = new QLabel(txt("TMultiImportFile_Label1", "Ordine Importazione"), this);
    ListBox1 = projectlist::list(this);
    ListBox1->setModel(m_core);

    SpeedButton3 = projectlist::signTool(this, "SpeedButton3", QStringLiteral("+"),
        txt("TMultiImportFile_SpeedButton3", "Seleziona tutti"));
    SpeedButton4 = projectlist::signTool(this, "SpeedButton4", QStringLiteral("-"),
        txt("TMultiImportFile_SpeedButton4", "Deseleziona tutti"));
    LInfo = new QLabel(this);
    LInfo->setObjectName(QStringLiteral("LInfo"));
    LInfo->setWordWrap(true);

    Button1 = new QPushButton(txt("TMultiImportFile_Button1", "Importa selezionati"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(txt("TMultiImportFile_Button2", "Annulla"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(txt("TMultiImportFile_Button3", "Pulisci destinazione"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    for (QPushButton* b : { Button1, Button2, Button3 })
        b->setAutoDefault(false);

    QHBoxLayout* listRow = projectlist::listRow(ListBox1, {}, { SpeedButton3, SpeedButton4 });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button3);
    buttons->addStretch();
    buttons->addWidget(Button2);
    auto* root = new QVBoxLayout(this);
    root->addWidget(Label1);
    root->addLayout(listRow, 1);
    root->addWidget(LInfo);
    root->addLayout(buttons);

    // The number tells the shared handler which button was pressed: 0 ticks every file, 1 unticks
    // every file.
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(0); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton3Click(1); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    resize(420, 380);
}

TMultiImportFile::~TMultiImportFile() = default;

// CheckAll() receives the comparison, so 0 gives true and any other number gives false.
void TMultiImportFile::SpeedButton3Click(int tag)
{
    m_core->CheckAll(tag == 0);
}

void TMultiImportFile::Button1Click()
{
    accept();
}

// Only notes the wish in the core; no table is touched at this point. The button is disabled
// because the choice cannot be taken back in this dialog. Cancelling does not reset the flag
// either, so it counts only when the dialog was accepted.
void TMultiImportFile::Button3Click()
{
    m_core->DestCleared = true;
    Button3->setEnabled(false);
    LInfo->setText(txt("TMultiImportFile_Cleared",
        "La tabella destinazione sarà pulita prima del primo file importato"));
}
