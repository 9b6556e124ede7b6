/*
 * Shows a data set of saved queries in a grid, with a navigator that can delete rows. The two
 * reach the data set by different ways, the navigator through m_source and the grid through its
 * core, so SetArchive and the destructor have to set or clear both. A deletion is recognised by
 * comparing the record count taken when the button goes down with the count after the click.
 */
#include "query/ui/TListQuerArch.h"

#include "grid/core/TFieldDataLink.h"
#include "grid/ui/DBControls.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/LangText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TListQuerArch::TListQuerArch(QWidget* owner)
    : QDialog(owner)
    , m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("ListQuerArch"));
    setWindowTitle(plat::txt("LQA_Caption", "Lista query nell'archivio"));
    resize(580, 420);
    DBGridImport1 = new TDBGridImport(this);
    DBGridImport1->setObjectName(QStringLiteral("DBGridImport1"));
    DBNavigator1 = new TDBNavigator(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    for (const auto b : { TDBNavigator::nbInsert, TDBNavigator::nbEdit, TDBNavigator::nbPost,
             TDBNavigator::nbCancel })
        DBNavigator1->button(b)->setVisible(false);
    DBNavigator1->SetDataSource(m_source.get());
    Chiudi = new QPushButton(plat::txt("LQA_Close", "Chiudi"), this);
    Chiudi->setObjectName(QStringLiteral("Chiudi"));
    connect(Chiudi, &QPushButton::clicked, this, &QDialog::accept);
    auto* root = new QVBoxLayout(this);
    root->addWidget(DBGridImport1, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(DBNavigator1);
    row->addStretch(1);
    row->addWidget(Chiudi);
    root->addLayout(row);
    // The navigator's own handler runs first (it deletes); this one sees what it did.
    QToolButton* del = DBNavigator1->button(TDBNavigator::nbDelete);
    // Shared by the two lambdas below, which run long after the constructor's locals are gone.
    auto rows = std::make_shared<int>(0);
    // pressed comes before clicked, so this count is the one before the deletion.
    connect(del, &QToolButton::pressed, this, [this, rows] {
        plat::DataSet* ds = m_source->DataSet();
        *rows = ds && ds->Active() ? ds->RecordCount() : 0;
    });
    connect(del, &QToolButton::clicked, this,
        [this, rows] { DBNavigator1Click(TDBNavigator::nbDelete, *rows); });
}

TListQuerArch::~TListQuerArch()
{
    // m_source is destroyed before the child widgets, which go with the base class, so the widgets
    // are detached from it first.
    DBNavigator1->SetDataSource(nullptr);
    DBGridImport1->core().setDataSet(nullptr);
    m_source->SetDataSet(nullptr);
}

void TListQuerArch::SetArchive(plat::DataSet* archive)
{
    m_source->SetDataSet(archive);
    DBGridImport1->core().setDataSet(archive);
    if (archive && archive->Active()) {
        for (int c = 0; c < DBGridImport1->model()->columnCount(); ++c) {
            // Columns are found by field name, so their order does not matter; one without a field
            // is passed over.
            plat::Field* f = DBGridImport1->fieldAt(c);
            if (!f)
                continue;
            if (f->FieldName().compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
                DBGridImport1->setColumnWidth(c, 249);
            else if (f->FieldName().compare(QLatin1String("QUERY"), Qt::CaseInsensitive) == 0)
                DBGridImport1->setColumnWidth(c, 263);
        }
    }
    DBNavigator1->UpdateButtons();
}

void TListQuerArch::DBNavigator1Click(int button, int rowsBefore)
{
    plat::DataSet* ds = m_source->DataSet();
    // With 5 rows before and 4 after the flag is set; a refused deletion leaves 5 and 5 and sets
    // nothing.
    if (button == TDBNavigator::nbDelete && ds && ds->Active() && ds->RecordCount() < rowsBefore)
        ArchiveChanged = true;
    DBNavigator1->UpdateButtons();
}
