#include "endpoints/ui/TEditTrack.h"

#include "endpoints/core/TImporter.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TEditTrack::TEditTrack(TImporter* importer, const QString& fileTracciato, QWidget* parent)
    : QDialog(parent)
    , m_importer(importer)
    , m_file(fileTracciato)
    , FDMemTable1(std::make_unique<plat::MemTable>())
{
    setObjectName(QStringLiteral("EditTrack"));
    setWindowTitle(plat::Lang::tr(QStringLiteral("EditTrack"), QStringLiteral("Edit tracciato")));
    FDMemTable1->LoadFromFile(plat::toPortablePath(m_file));
    FDMemTable1->AfterInsert = [this](plat::DataSet&) { FDMemTable1AfterInsert(); };

    DataSource1 = new plat::DataSetModel(FDMemTable1.get(), this);
    DBGridImport1 = new QTableView(this);
    DBGridImport1->setObjectName(QStringLiteral("DBGridImport1"));
    DBGridImport1->setModel(DataSource1);

    auto* add = new QPushButton(QStringLiteral("+"), this);
    add->setObjectName(QStringLiteral("AddRow"));
    add->setToolTip(
        plat::Lang::tr(QStringLiteral("EditTrackAdd"), QStringLiteral("Aggiungi campo")));
    auto* del = new QPushButton(QStringLiteral("-"), this);
    del->setObjectName(QStringLiteral("DeleteRow"));
    del->setToolTip(
        plat::Lang::tr(QStringLiteral("EditTrackDel"), QStringLiteral("Elimina campo")));
    Button1 = new QPushButton(
        plat::Lang::tr(QStringLiteral("EditTrackOk"), QStringLiteral("Conferma")), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(
        plat::Lang::tr(QStringLiteral("EditTrackCancel"), QStringLiteral("Annulla")), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(
        plat::Lang::tr(QStringLiteral("EditTrackTemplate"), QStringLiteral("Salva nel template")),
        this);
    Button3->setObjectName(QStringLiteral("Button3"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(del);
    buttons->addStretch();
    buttons->addWidget(Button3);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridImport1);
    layout->addLayout(buttons);
    resize(520, 420);

    connect(add, &QPushButton::clicked, this, &TEditTrack::AddRow);
    connect(del, &QPushButton::clicked, this, &TEditTrack::DeleteRow);
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (Button1Click())
            accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, &TEditTrack::Button3Click);
}

TEditTrack::~TEditTrack()
{
    DataSource1->setDataSet(nullptr);
}

void TEditTrack::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TEditTrack::FormShow()
{
    DBGridImport1->resizeColumnsToContents();
    DBGridImport1->horizontalHeader()->setStretchLastSection(true);
}

void TEditTrack::FDMemTable1AfterInsert()
{
    if (plat::Field* f = FDMemTable1->FindField(QStringLiteral("IDTIPO")))
        f->setAsInteger(0);
}

void TEditTrack::AddRow()
{
    FDMemTable1->Append();
    FDMemTable1->Post();
    DBGridImport1->setCurrentIndex(DataSource1->index(FDMemTable1->RecordCount() - 1, 0));
}

void TEditTrack::DeleteRow()
{
    const QModelIndex current = DBGridImport1->currentIndex();
    if (!current.isValid() || FDMemTable1->IsEmpty())
        return;
    FDMemTable1->setRecNo(current.row() + 1);
    FDMemTable1->Delete();
}

bool TEditTrack::Button1Click()
{
    try {
        if (m_importer)
            m_importer->SaveTracciato(m_file, *FDMemTable1);
        else {
            TImporter none;
            none.SaveTracciato(m_file, *FDMemTable1);
        }
        return true;
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return false;
    }
}

void TEditTrack::Button3Click()
{
    if (!Button1Click())
        return;
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Open;
    request.filter = QStringLiteral("Template files (*.ttd)|*.TTD");
    request.defaultExt = QStringLiteral("TTD");
    const QString folder = plat::Folders::templateDir();
    if (QFileInfo(folder).isDir())
        request.folder = folder;
    const QString chosen = plat::Ui::instance().chooseFile(request);
    if (!chosen.isEmpty()) {
        try {
            TImporter* imp = m_importer;
            TImporter none;
            (imp ? *imp : none).SaveTracciatoInTemplate(chosen, m_file, *FDMemTable1);
            plat::Ui::instance().inform(plat::txt("TEditTrack_OkSuccess", "Ok success"));
        } catch (const plat::Error& e) {
            plat::Ui::instance().error(e.message());
            return;
        }
    }
    accept();
}
