/*
 * Lists the tables of an importer with a tick each and turns the ticks into a structure report.
 * The first showEvent() calls FormShow(), which fills the list; after that the list itself holds
 * the state, and BuildStructure() reads it. Preview and export both call BuildStructure(), so each
 * click works from the current ticks and fills m_rows for the report. The importer is a plain
 * pointer that the dialog does not delete; it may be null, which leaves the list empty.
 */
#include "dbobjects/ui/TPrtSchema.h"

#include "dbobjects/core/StructurePrint.h"
#include "dbobjects/core/TImportInfo.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ReportPreview.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

TPrtSchema::TPrtSchema(TImporter* importer, QWidget* parent)
    : QDialog(parent)
    , m_importer(importer)
    , m_rows(std::make_unique<plat::MemTable>())
{
    setObjectName(QStringLiteral("PrtSchema"));
    setWindowTitle(plat::txt("TPrtSchema", "Stampa Schema DB"));
    clTabelle = new QListWidget(this);
    clTabelle->setObjectName(QStringLiteral("clTabelle"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("+"));
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("-"));
    Info = new QLabel(this);
    Info->setObjectName(QStringLiteral("Info"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    Button1 = new QPushButton(plat::txt("TPrtSchema_Stampa", "Stampa"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button3 = new QPushButton(plat::txt("TPrtSchema_Export", "Export"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button2 = new QPushButton(plat::txt("TPrtSchema_Annulla", "Annulla"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // The menu hands over the export kind as an int, the form ExportExcel1Click() takes.
    Button3->setMenu(plat::ReportPreview::exportMenu(
        Button3, [this](plat::ReportExportKind kind) { ExportExcel1Click(int(kind)); }));
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(0); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton1Click(1); });
    connect(Button1, &QPushButton::clicked, this, &TPrtSchema::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto* ticks = new QHBoxLayout;
    ticks->addWidget(SpeedButton1);
    ticks->addWidget(SpeedButton2);
    ticks->addWidget(Info, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ProgressBar1, 1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button3);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(ticks);
    layout->addWidget(clTabelle, 1);
    layout->addLayout(buttons);
    resize(460, 420);
}

TPrtSchema::~TPrtSchema() = default;

void TPrtSchema::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only the first show fills the list, so hiding and showing the dialog again keeps the ticks
    // the user has set.
    if (!m_listed)
        FormShow();
}

// Calling this again by hand starts over: the names are read anew and every table is ticked.
void TPrtSchema::FormShow()
{
    // Set before the importer is tested, so a dialog without one does not try again at each show.
    m_listed = true;
    clTabelle->clear();
    if (!m_importer)
        return;
    QStringList names;
    plat::Connection* c = m_importer->GetConnection();
    // An open connection is asked for its tables first; the importer's own list serves only when
    // there is no connection or it is closed. With neither, names stays empty and the label
    // reports 0.
    if (c && c->Connected()) {
        names = c->GetTableNames(QString(), QString(), QString());
    } else if (const SortedStringList* list = m_importer->GetListTable()) {
        names = list->Strings();
    }
    for (const QString& n : names) {
        auto* item = new QListWidgetItem(n, clTabelle);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    Info->setText(plat::txt("TPrtSchema_Count", "%1 tabelle").arg(names.size()));
}

// Tag 0 ticks every table, any other value clears them all.
void TPrtSchema::SpeedButton1Click(int tag)
{
    for (int i = 0; i < clTabelle->count(); ++i)
        clTabelle->item(i)->setCheckState(tag == 0 ? Qt::Checked : Qt::Unchecked);
}

// Runs from the ticks to the rows, from there into m_rows, and finally to the prepared report. It
// lets plat::Error through to its callers, which show it.
plat::PreparedReport TPrtSchema::BuildStructure()
{
    QStringList tables;
    QSet<QString> ticked;
    for (int i = 0; i < clTabelle->count(); ++i) {
        // Every name is passed on, ticked or not; the ticked ones are also gathered in a set, so
        // build() receives both the full list and the choice.
        tables << clTabelle->item(i)->text();
        if (clTabelle->item(i)->checkState() == Qt::Checked)
            ticked.insert(clTabelle->item(i)->text());
    }
    TImportInfo own;
    // The importer's own ImportInfo is preferred. Otherwise the local object stands in and has to
    // be bound to the importer first; it lives until the function returns, which covers its use in
    // build().
    TImportInfo* info = m_importer && m_importer->ImportInfo ? m_importer->ImportInfo : &own;
    if (info == &own)
        own.BindImporter(m_importer);
    // The maximum is at least 1 because a QProgressBar with the range 0 to 0 shows a busy
    // animation instead of a value.
    ProgressBar1->setRange(0, qMax(1, int(tables.size())));
    ProgressBar1->setValue(0);
    const QList<structureprint::Row> rows
        = structureprint::build(*info, tables, ticked, [this](int done, int) {
              ProgressBar1->setValue(done);
              // build() runs on the interface thread, so without this call the bar would not be
              // redrawn until the work is over.
              QCoreApplication::processEvents();
          });
    // The table must be filled before the template is made from it and prepared.
    structureprint::fill(*m_rows, rows);
    plat::ReportTemplate t = structureprint::report(*m_rows, windowTitle());
    return t.prepare();
}

void TPrtSchema::Button1Click()
{
    try {
        // The report is built before the preview exists, so an error while building it opens no
        // window and goes straight to the message below.
        plat::ReportPreview preview({ BuildStructure() }, this);
        preview.exec();
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

void TPrtSchema::ExportExcel1Click(int tag)
{
    // Rejects a number outside the range 0 to 3 before any table is read.
    if (tag < 0 || tag > 3)
        return;
    try {
        plat::ReportPreview::askAndExport({ BuildStructure() }, plat::ReportExportKind(tag));
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}
