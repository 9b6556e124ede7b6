#include "designer/ui/TPrintFormDlg.h"

#include "designer/core/RulePrint.h"
#include "platform/db/DataSet.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ReportPreview.h"
#include "project/core/TImportManager.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>

TPrintFormDlg::TPrintFormDlg(QWidget* parent)
    : QDialog(parent)
    , m_rows(std::make_unique<plat::MemTable>())
{
    setObjectName(QStringLiteral("PrintFormDlg"));
    setWindowTitle(plat::txt("TPrintFormDlg", "Stampa"));
    Button2 = new QPushButton(plat::txt("TPrintFormDlg_Anteprima", "Anteprima"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(plat::txt("TPrintFormDlg_Stampa", "Stampa"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button3 = new QPushButton(plat::txt("TPrintFormDlg_Annulla", "Annulla"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button2->setDefault(true);
    connect(Button2, &QPushButton::clicked, this, [this] { Button1Click(1); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(0); });
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout(this);
    row->addWidget(Button2);
    row->addWidget(Button1);
    row->addWidget(Button3);
    setFixedSize(sizeHint().expandedTo(QSize(275, 80)));
}

TPrintFormDlg::~TPrintFormDlg() = default;

void TPrintFormDlg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_built)
        FormShow();
}

void TPrintFormDlg::FormShow()
{
    m_built = true;
    if (!Phases || !ImportManager)
        return;
    m_savedRecNo = Phases->RecNo();
    ruleprint::fill(*m_rows, ruleprint::projectRows(*ImportManager, *Phases));
}

plat::PreparedReport TPrintFormDlg::prepared()
{
    if (!m_built)
        FormShow();
    QString title = ImportManager
        ? QFileInfo(ImportManager->GetProjectFileName()).completeBaseName()
        : QString();
    if (title.isEmpty())
        title = plat::txt("TPrintFormDlg_Untitled", "Progetto senza nome");
    if (!Phases)
        return {};
    plat::ReportTemplate t = ruleprint::report(*Phases, *m_rows, title);
    return t.prepare();
}

void TPrintFormDlg::Button1Click(int tag)
{
    try {
        const QList<plat::PreparedReport> reports { prepared() };
        if (tag == 1) {
            plat::ReportPreview preview(reports, this);
            preview.exec();
        } else {
            plat::ReportPreview::printWithDialog(reports, this);
        }
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

void TPrintFormDlg::done(int r)
{
    if (Phases && Phases->Active() && m_savedRecNo > 0) {
        try {
            Phases->setRecNo(m_savedRecNo);
        } catch (const plat::Error&) {
        }
    }
    QDialog::done(r);
}
