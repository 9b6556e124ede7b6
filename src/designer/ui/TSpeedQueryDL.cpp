#include "designer/ui/TSpeedQueryDL.h"

#include "designer/core/TSpeedQueryDLCore.h"
#include "endpoints/core/TImporter.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "sql/ui/TBarraSQL.h"
#include "sql/ui/TSynMemoSQL.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

using plat::txt;

TSpeedQueryDL::TSpeedQueryDL(TImporter* destination, QWidget* parent)
    : QDialog(parent)
    , m_core(std::make_unique<TSpeedQueryDLCore>(destination))
{
    setObjectName(QStringLiteral("SpeedQueryDL"));
    setWindowTitle(txt("TSpeedQueryDL_Caption", "SpeedQueryDL"));
    auto* top = new QWidget(this);
    Memo2 = new TSynMemoSQL(top);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(13);
    font.setStyleHint(QFont::Monospace);
    Memo2->setFont(font);
    Memo2->setEdgeColumn(1000);
    Memo2->SetImporter(destination);
    Memo2->ApplyColorManager();
    BarraSQL2 = new TBarraSQL(top);
    BarraSQL2->setObjectName(QStringLiteral("BarraSQL2"));
    BarraSQL2->SetSynMemo(Memo2);
    auto* editor = new QVBoxLayout(top);
    editor->setContentsMargins(0, 0, 0, 0);
    editor->addWidget(BarraSQL2);
    editor->addWidget(Memo2, 1);
    DBGrid1 = new TDBGridImport(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(top);
    split->addWidget(DBGrid1);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);

    Button1 = new QPushButton(txt("TSpeedQueryDL_Button1", "Button1"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setToolTip(txt("TSpeedQueryDL_Button1Hint", "Esegue l'istruzione sulla destinazione"));
    Button2 = new QPushButton(txt("TSpeedQueryDL_Button2", "Button2"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setToolTip(txt("TSpeedQueryDL_Button2Hint",
        "Esegue l'istruzione su una copia della tabella destinazione (REGISTROALDER)"));
    Button3 = new QPushButton(txt("TSpeedQueryDL_Button3", "DATAS"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setToolTip(txt("TSpeedQueryDL_Button3Hint", "Mostra la tabella destinazione"));
    for (QPushButton* b : { Button1, Button2, Button3 })
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    buttons->addStretch();
    auto* root = new QVBoxLayout(this);
    root->addWidget(split, 1);
    root->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TSpeedQueryDL::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TSpeedQueryDL::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TSpeedQueryDL::Button3Click);
    resize(860, 620);
}

TSpeedQueryDL::~TSpeedQueryDL()
{
    DBGrid1->core().setDataSet(nullptr);
}

void TSpeedQueryDL::Button1Click()
{
    try {
        m_core->RunOnDestination(Memo2->text());
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

void TSpeedQueryDL::Button2Click()
{
    // The grid lets go of the copy while it is made again.
    DBGrid1->core().setDataSet(nullptr);
    try {
        m_core->RunOnCopy(Memo2->text());
    } catch (const plat::Error& e) {
        if (m_core->FDMemTable1().Active())
            DBGrid1->core().setDataSet(&m_core->FDMemTable1());
        plat::Ui::instance().error(e.message());
        return;
    }
    m_core->FDMemTable1().First();
    DBGrid1->core().setDataSet(&m_core->FDMemTable1());
}

void TSpeedQueryDL::Button3Click()
{
    DBGrid1->core().setDataSet(m_core->DestinationTable());
}
