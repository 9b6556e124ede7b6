#include "designer/ui/TStampaNoteDlg.h"

#include "designer/core/NotesPrint.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ReportPreview.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TStampaNoteDlg::TStampaNoteDlg(QWidget* parent)
    : QDialog(parent)
    , m_master(std::make_unique<plat::MemTable>())
    , m_detail(std::make_unique<plat::MemTable>())
{
    setObjectName(QStringLiteral("StampaNoteDlg"));
    setWindowTitle(plat::txt("TStampaNoteDlg", "Stampa Note"));
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    m_model = new plat::DataSetModel(nullptr, this);
    DBGrid1->setModel(m_model);
    CheckBox1 = new QCheckBox(plat::txt("TStampaNoteDlg_Anteprima", "Anteprima"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Button1 = new QPushButton(plat::txt("TStampaNoteDlg_Stampa", "Stampa"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(plat::txt("TStampaNoteDlg_Annulla", "Annulla"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* l = new QVBoxLayout(this);
    l->addWidget(DBGrid1, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(CheckBox1);
    row->addStretch(1);
    row->addWidget(Button1);
    row->addWidget(Button2);
    l->addLayout(row);
    resize(420, 320);
}

TStampaNoteDlg::~TStampaNoteDlg()
{
    m_model->setDataSet(nullptr);
}

void TStampaNoteDlg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_filled)
        FormShow();
}

void TStampaNoteDlg::FormShow()
{
    m_filled = true;
    m_model->setDataSet(nullptr);
    if (QueryManagerQV1)
        notesprint::fill(*QueryManagerQV1, *m_master, *m_detail);
    if (!m_master->Active())
        return;
    // The grid shows the table names only.
    if (plat::Field* id = m_master->FindField(QStringLiteral("ID")))
        id->setVisible(false);
    m_model->setDataSet(m_master.get());
}

plat::PreparedReport TStampaNoteDlg::prepared()
{
    if (!m_filled)
        FormShow();
    if (!m_master->Active())
        return {};
    plat::ReportTemplate t = notesprint::report(*m_master, *m_detail, Title);
    if (plat::ReportObject* memo = t.object(QStringLiteral("Memo3")))
        memo->text = Title;
    return t.prepare();
}

void TStampaNoteDlg::Button1Click()
{
    try {
        const QList<plat::PreparedReport> reports { prepared() };
        if (CheckBox1->isChecked()) {
            plat::ReportPreview preview(reports, this);
            preview.exec();
        } else {
            plat::ReportPreview::printWithDialog(reports, this);
        }
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}
