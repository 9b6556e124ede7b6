/*
 * Shows the rows that a core query selects from a file of SQL examples and exports them to a file
 * the user picks. The category and driver handlers store their value in the core and then run
 * RefreshQuery, which also picks up the search text. Loading, filtering and exporting share one
 * pattern: the grid is detached, the core works on the query, and bindGrid attaches it again both
 * on success and after a plat::Error. FormShow has to come first, since it loads the file the
 * other steps work on. The window owns the core, and the grid merely borrows the core's query.
 */
#include "tools/ui/TPrivateTutor.h"

#include "grid/ui/TDBGridImport.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/RadioGroup.h"
#include "project/core/SqlLibraryTable.h"
#include "tools/core/TPrivateTutorCore.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using plat::txt;

namespace {

// The columns the grid shows; the other fields of a row go to the export but stay hidden.
const QStringList& shownColumns()
{
    static const QStringList names
        = { QStringLiteral("ID"), QStringLiteral("DESCRIZIONE_CALC"), QStringLiteral("DRIVER"),
              QStringLiteral("TIPO"), QStringLiteral("CHIAVI"), QStringLiteral("TESTO") };
    return names;
}

} // namespace

TPrivateTutor::TPrivateTutor(QWidget* parent)
    : QDialog(parent)
    , m_core(std::make_unique<TPrivateTutorCore>())
{
    setObjectName(QStringLiteral("TPrivateTutor"));
    setWindowTitle(txt("TPrivateTutor_Caption", "Esportazione tutor privato"));
    RadioGroup2 = new RadioGroup(txt("TPrivateTutor_RadioGroup2", "Filtro categoria"),
        { txt("TPrivateTutor_Cat1", "SQL Query"), txt("TPrivateTutor_Cat2", "Trigger"),
            txt("TPrivateTutor_Cat3", "Sequenze"), txt("TPrivateTutor_Cat4", "Stored Procedure"),
            txt("TPrivateTutor_Cat5", "SQL Function"), txt("TPrivateTutor_Cat6", "SQL Script"),
            txt("TPrivateTutor_Cat7", "Mostra tutto") },
        4, this);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    // Radio items count from 0 and the core's categories from 1, here and in the click handler:
    // "Trigger" is item 1 and category 2.
    RadioGroup2->setItemIndex(TPrivateTutorCore::AllCategories - 1);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(TPrivateTutorCore::drivers());
    SearchBox1 = new QLineEdit(this);
    SearchBox1->setObjectName(QStringLiteral("SearchBox1"));
    SearchBox1->setPlaceholderText(txt("TPrivateTutor_SearchBox1Hint", "Cerca query "));
    SearchBox1->setClearButtonEnabled(true);
    DBGrid1 = new TDBGridImport(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    Button1 = new QPushButton(txt("TPrivateTutor_Button1", "Esporta"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(txt("TPrivateTutor_Button2", "Annulla"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Without this, Enter in the search box could press a button of the dialog as well as run the
    // search.
    for (QPushButton* b : { Button1, Button2 })
        b->setAutoDefault(false);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setValue(0);

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(txt("TPrivateTutor_Label1", "Driver"), this));
    filters->addWidget(ComboBox1);
    filters->addSpacing(16);
    filters->addWidget(new QLabel(txt("TPrivateTutor_Label2", "Filtro descrizione"), this));
    filters->addWidget(SearchBox1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ProgressBar1, 1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* root = new QVBoxLayout(this);
    root->addWidget(RadioGroup2);
    root->addLayout(filters);
    root->addWidget(DBGrid1, 1);
    root->addLayout(buttons);

    // Picked once from the interface language, before the first load, so the query reads its
    // descriptions from that column.
    m_core->DescriptionColumn
        = SqlLibraryTable::descriptionColumn(plat::Lang::languageNumber(plat::Lang::language()));
    // The filters are connected after the controls have their starting values, so filling the
    // driver list does not run a query before a file is loaded.
    connect(RadioGroup2, &RadioGroup::itemClicked, this, [this](int index) {
        m_core->Category = index + 1;
        RefreshQuery();
    });
    connect(ComboBox1, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        m_core->DriverFilter = text;
        RefreshQuery();
    });
    // The search text has no handler for each key typed. RefreshQuery reads the box itself, so
    // text typed without Enter is also applied when the category or the driver changes.
    connect(SearchBox1, &QLineEdit::returnPressed, this, &TPrivateTutor::RefreshQuery);
    connect(Button1, &QPushButton::clicked, this, &TPrivateTutor::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, 560);
}

TPrivateTutor::~TPrivateTutor()
{
    // The core is a member and is destroyed before the child widgets, so the grid must let go of
    // its query here.
    DBGrid1->core().setDataSet(nullptr);
}

// Sets visibility and captions on the fields before attaching, so the grid builds its columns from
// the final state. An inactive query is attached too, which leaves the grid empty.
void TPrivateTutor::bindGrid()
{
    plat::MemTable& q = m_core->FDQuery1();
    if (q.Active()) {
        for (plat::Field* f : q.Fields())
            f->setVisible(shownColumns().contains(f->FieldName(), Qt::CaseInsensitive));
        if (plat::Field* d = q.FindField(QStringLiteral("DESCRIZIONE_CALC")))
            d->setDisplayLabel(txt("TPrivateTutor_Description", "Descrizione"));
        if (plat::Field* k = q.FindField(QStringLiteral("CHIAVI")))
            k->setDisplayLabel(txt("TREDIDEZE_ColKeys", "CHIAVI"));
    }
    DBGrid1->core().setDataSet(&q);
    if (!q.Active())
        return;
    // Comes before the fixed widths below, which override what it worked out for the six columns.
    DBGrid1->Optimize();
    // The description and the SQL text are what the user reads the list by.
    const struct {
        int column;
        int width;
    } widths[] = { { 0, 50 }, { 1, 280 }, { 2, 90 }, { 3, 50 }, { 4, 220 }, { 5, 160 } };
    for (const auto& w : widths)
        DBGrid1->setColumnWidth(w.column, w.width);
}

void TPrivateTutor::FormShow(const QString& file)
{
    DBGrid1->core().setDataSet(nullptr);
    try {
        m_core->Load(file);
    } catch (const plat::Error& e) {
        // The grid is bound before the message, so it already has its data set while the message
        // is open.
        bindGrid();
        plat::Ui::instance().error(e.message());
        return;
    }
    bindGrid();
}

void TPrivateTutor::RefreshQuery()
{
    m_core->SearchText = SearchBox1->text();
    // The grid lets go of the rows while the query makes them again.
    DBGrid1->core().setDataSet(nullptr);
    try {
        m_core->RefreshQuery();
    } catch (const plat::Error& e) {
        bindGrid();
        plat::Ui::instance().error(e.message());
        return;
    }
    bindGrid();
}

void TPrivateTutor::Button1Click()
{
    // Stays off while the file dialog and the export run, so a second click cannot start another
    // export.
    Button1->setEnabled(false);
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Save;
    request.filter = QStringLiteral("BIN files (*.bin)|*.BIN");
    request.defaultExt = QStringLiteral("BIN");
    const QString file = plat::Ui::instance().chooseFile(request);
    if (!file.isEmpty()) {
        DBGrid1->core().setDataSet(nullptr);
        QElapsedTimer painted;
        painted.start();
        try {
            m_core->Export(file, [&](int done, int total) {
                // A maximum of 0 would turn the bar into Qt's endless busy indicator, so an export
                // of no rows uses 1.
                ProgressBar1->setMaximum(std::max(total, 1));
                ProgressBar1->setValue(done);
                // Repaints at most about ten times a second. User input is held back, so no click
                // can change the filter while the rows are being written.
                if (painted.elapsed() >= 100) {
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                    painted.restart();
                }
            });
        } catch (const plat::Error& e) {
            bindGrid();
            ProgressBar1->setValue(0);
            Button1->setEnabled(true);
            plat::Ui::instance().error(e.message());
            return;
        }
        bindGrid();
        ProgressBar1->setValue(0);
    }
    Button1->setEnabled(true);
}
