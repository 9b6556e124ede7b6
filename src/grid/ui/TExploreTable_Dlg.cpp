/*
 * Shows one table in a grid, with record navigation, a search on the selected column and a view of
 * a single record. Rows come either from a paged table, read in blocks over a connection of the
 * dialog's own, or from a dataset held in memory or handed in. The selected column decides which
 * search controls appear, and changing them searches at once: on the server while the table is
 * paged, if the condition can be put there. Otherwise readWhole() loads the rows into memory and
 * the dialog leaves paging for good. The grid must let go of a table before that table is
 * destroyed.
 */
#include "grid/ui/TExploreTable_Dlg.h"

#include "endpoints/core/ImporterShared.h"
#include "endpoints/core/StatusSink.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/core/TableViewer.h"
#include "grid/core/TDBGridImportCore.h"
#include "grid/core/TExploreTableCore.h"
#include "grid/ui/TDBGridImport.h"
#include "grid/ui/TVerticalGrid.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/PagedTable.h"
#include "platform/db/PagedTableModel.h"
#include "platform/db/Query.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/DatePicker.h"
#include "project/core/TImportManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using plat::txt;

namespace {

// The operators as the search compares them, in the item data; the range shown in the
// interface's language.
void addOperators(QComboBox* box)
{
    for (const QString& op : explore::Operators())
        box->addItem(op == QLatin1String("Intervallo")
                ? plat::txt("TExploreTable_Dlg_Range", "Intervallo")
                : op,
            op);
}

// Lets the code that opens a table report its status as a StatusSink while the text lands in a
// QLabel. The label is borrowed: it belongs to the dialog's widget tree, which is deleted after
// the dialog's own members, this sink included.
class LabelSink : public StatusSink {
public:
    explicit LabelSink(QLabel* label)
        : m_label(label)
    {
    }
    void setText(const QString& text) override { m_label->setText(text); }
    QString text() const override { return m_label->text(); }

private:
    QLabel* m_label;
};

QToolButton* navButton(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setAutoRaise(true);
    return b;
}

} // namespace

TExploreTable_Dlg::TExploreTable_Dlg(QWidget* parent)
    : QDialog(parent)
    , m_table(std::make_unique<plat::MemTable>())
{
    setObjectName(QStringLiteral("TExploreTable_Dlg"));
    setWindowTitle(txt("TExploreTable_Dlg.Caption", "Tabella"));
    setSizeGripEnabled(true);

    DBGrid1 = new TDBGridImport(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    Label1 = new QLabel(txt("TExploreTable_Dlg.Label1", "Cerca colonna attiva"), this);
    Label2 = new QLabel(txt("TExploreTable_Dlg.Label2",
                            "Progetto con regole impostate, per assegnare questa tabella elimina "
                            "prima tutte le regole"),
        this);
    Label2->setWordWrap(true);
    Label2->hide();

    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    NavFirst = navButton("NavFirst", QStringLiteral("|<"), DBNavigator1);
    NavPrior = navButton("NavPrior", QStringLiteral("<"), DBNavigator1);
    NavNext = navButton("NavNext", QStringLiteral(">"), DBNavigator1);
    NavLast = navButton("NavLast", QStringLiteral(">|"), DBNavigator1);
    auto* nav = new QHBoxLayout(DBNavigator1);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(0);
    for (QToolButton* b : { NavFirst, NavPrior, NavNext, NavLast })
        nav->addWidget(b);

    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    auto* text = new QWidget(Notebook1);
    CheckBox1 = new QCheckBox(plat::txt("TExploreTable_Dlg.Partial", "Partial key"), text);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    SearchBox1 = new QLineEdit(text);
    SearchBox1->setObjectName(QStringLiteral("SearchBox1"));
    SearchBox1->setClearButtonEnabled(true);
    auto* textRow = new QHBoxLayout(text);
    textRow->setContentsMargins(0, 0, 0, 0);
    textRow->addWidget(CheckBox1);
    textRow->addWidget(SearchBox1, 1);
    auto* date = new QWidget(Notebook1);
    DateTimePicker1 = new QDateEdit(QDate::currentDate(), date);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    plat::speakInterfaceLanguage(*DateTimePicker1);
    ComboBox1 = new QComboBox(date);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    addOperators(ComboBox1);
    auto* dateRow = new QHBoxLayout(date);
    dateRow->setContentsMargins(0, 0, 0, 0);
    dateRow->addWidget(ComboBox1);
    dateRow->addWidget(DateTimePicker1, 1);
    // The page order is fixed: DBGrid1ColEnter() selects page 0 for text and page 1 for dates by
    // number.
    Notebook1->addWidget(text);
    Notebook1->addWidget(date);

    Notebook2 = new QStackedWidget(this);
    Notebook2->setObjectName(QStringLiteral("Notebook2"));
    auto* number = new QWidget(Notebook2);
    ComboBox3 = new QComboBox(number);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    addOperators(ComboBox3);
    SearchBox2 = new QLineEdit(number);
    SearchBox2->setObjectName(QStringLiteral("SearchBox2"));
    SearchBox2->setClearButtonEnabled(true);
    SearchBox2->setToolTip(txt("TExploreTable_Dlg.Range", "Intervallo: da;a"));
    auto* numberRow = new QHBoxLayout(number);
    numberRow->setContentsMargins(0, 0, 0, 0);
    numberRow->addWidget(ComboBox3);
    numberRow->addWidget(SearchBox2, 1);
    auto* boolean = new QWidget(Notebook2);
    CheckBox2 = new QCheckBox(plat::txt("TExploreTable_Dlg.True", "True"), boolean);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    auto* boolRow = new QHBoxLayout(boolean);
    boolRow->setContentsMargins(0, 0, 0, 0);
    boolRow->addWidget(CheckBox2);
    boolRow->addStretch();
    // Here page 0 is the number search and page 1 the boolean one, again selected by number in
    // DBGrid1ColEnter().
    Notebook2->addWidget(number);
    Notebook2->addWidget(boolean);
    Notebook2->hide();

    Button2 = new QPushButton(plat::txt("TExploreTable_Dlg.Vertical", "Riga verticale"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    LabelInfo = new QLabel((u' ' + txt("TExploreTable_Dlg.LabelInfo", "Tabella origine")), this);
    LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
    Button1 = new QPushButton(txt("TExploreTable_Dlg.Button1", "<<  Indietro"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    m_label = std::make_unique<LabelSink>(LabelInfo);

    auto* search = new QHBoxLayout;
    search->addWidget(DBNavigator1);
    search->addSpacing(12);
    search->addWidget(Label1);
    search->addWidget(Notebook1, 1);
    search->addWidget(Notebook2, 1);
    search->addWidget(Button2);
    auto* lower = new QHBoxLayout;
    lower->addWidget(LabelInfo, 1);
    lower->addWidget(Button1);
    auto* root = new QVBoxLayout(this);
    root->addLayout(search);
    root->addWidget(Label2);
    root->addWidget(DBGrid1, 1);
    root->addLayout(lower);

    // One handler serves the four buttons, with the dataset method to run passed as a member
    // pointer. An active paged table takes precedence and has no such methods, so movePaged()
    // turns the pointer into a row number; otherwise the method is called on the grid's dataset.
    auto move = [this](void (plat::DataSet::*step)()) {
        if (plat::PagedTable* t = DBGrid1->pagedTable(); t && t->Active()) {
            movePaged(*t, step);
            return;
        }
        if (plat::DataSet* ds = DBGrid1->dataSet(); ds && ds->Active())
            (ds->*step)();
    };
    connect(NavFirst, &QToolButton::clicked, this, [move] { move(&plat::DataSet::First); });
    connect(NavPrior, &QToolButton::clicked, this, [move] { move(&plat::DataSet::Prior); });
    connect(NavNext, &QToolButton::clicked, this, [move] { move(&plat::DataSet::Next); });
    connect(NavLast, &QToolButton::clicked, this, [move] { move(&plat::DataSet::Last); });
    // The search signals are connected only after the operator boxes are filled, because adding
    // the first item to a QComboBox already changes its current text and would start a search
    // during construction.
    connect(SearchBox1, &QLineEdit::textChanged, this, &TExploreTable_Dlg::SearchBox1Change);
    connect(SearchBox2, &QLineEdit::textChanged, this, &TExploreTable_Dlg::SearchBox1Change);
    connect(CheckBox1, &QCheckBox::toggled, this, &TExploreTable_Dlg::SearchBox1Change);
    connect(CheckBox2, &QCheckBox::toggled, this, &TExploreTable_Dlg::SearchBox1Change);
    connect(ComboBox1, &QComboBox::currentTextChanged, this, &TExploreTable_Dlg::SearchBox1Change);
    connect(ComboBox3, &QComboBox::currentTextChanged, this, &TExploreTable_Dlg::SearchBox1Change);
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, &TExploreTable_Dlg::SearchBox1Change);
    // The current cell also changes when moving between rows. Comparing the field name limits the
    // switch of search controls to real column changes, so going from row 3 to row 4 in the same
    // column leaves them alone.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        const plat::Field* f = DBGrid1->SelectedField();
        const QString name = f ? f->FieldName() : QString();
        if (name != m_lastField) {
            m_lastField = name;
            DBGrid1ColEnter();
        }
    });
    // The grid's commands that need every row in memory read the paged table whole first,
    // as a search the server cannot run does.
    DBGrid1->core().OnPagedReadWhole = [this] { return m_paged && readWhole(); };
    connect(Button2, &QPushButton::clicked, this, &TExploreTable_Dlg::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);
    resize(820, 520);
}

// The grid is a child widget, deleted by the base class destructor after the dialog's unique_ptr
// members are gone. Without these calls it would for a while point at tables already freed.
TExploreTable_Dlg::~TExploreTable_Dlg()
{
    // The grid lets go of the table before the table goes.
    DBGrid1->core().setDataSet(nullptr);
    DBGrid1->setPagedTable(nullptr);
}

// Translates a navigation step into a row of the paged table. First has no branch and keeps the
// initial row 0. With 10 rows and row 9 current, Next gives min(10, 9) = 9 and so stays on the
// last row.
void TExploreTable_Dlg::movePaged(plat::PagedTable& table, void (plat::DataSet::*step)())
{
    // With no current cell the index row is -1, which counts here as row 0.
    const int current = std::max(0, DBGrid1->currentIndex().row());
    int row = 0;
    try {
        if (step == &plat::DataSet::Last)
            row = table.count() - 1;
        else if (step == &plat::DataSet::Next)
            row = std::min(current + 1, std::max(0, table.count() - 1));
        else if (step == &plat::DataSet::Prior)
            row = std::max(0, current - 1);
        // Last on an empty table gives 0 - 1 = -1, and there is no row to show.
        if (row >= 0)
            DBGrid1->showPagedRow(row);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

// Tries to show the table in blocks. False means that nothing has been changed in the dialog and
// the caller has to read the table another way; errors from opening are not shown to the user.
bool TExploreTable_Dlg::openPaged(plat::Connection& source, const QString& table)
{
    // A database only this process's connection sees cannot be read by a second one.
    const QString database = source.paramValue(QStringLiteral("Database")).trimmed();
    // SQLite gives each connection its own private database for an empty name as well as for
    // :memory:, so a second connection would find none of the tables.
    if (source.driver().kind == plat::DriverKind::SQLite
        && (database.isEmpty() || database.startsWith(QLatin1String(":memory"))
            || database.startsWith(QLatin1String("file::memory"))))
        return false;
    // A connection of the viewer's own: the endpoint may close or replace its own while the
    // viewer is open.
    auto connection = std::make_unique<plat::Connection>();
    connection->setDriverName(source.DriverName());
    connection->setParams(source.Params());
    // The paged table reads through this connection. Being declared after it, it is also destroyed
    // first if opening fails and both locals are dropped.
    auto paged = std::make_unique<plat::PagedTable>(*connection, table);
    paged->setBlockRows(plat::PagedTable::settingBlockRows());
    paged->setWindowRows(plat::PagedTable::settingWindowRows());
    try {
        connection->Open();
        paged->Open();
    } catch (const plat::DatabaseError&) {
        // Read whole through the endpoint, as without paging.
        return false;
    }
    // The grid gets a plain pointer, which stays valid when the unique_ptr is moved into the
    // member. The order matters if a paged table was open before: the grid switches away from it
    // first, then the old table is freed, and last its connection.
    DBGrid1->setPagedTable(paged.get());
    m_paged = std::move(paged);
    m_pagedConnection = std::move(connection);
    return true;
}

// Hands the importer a viewer that bundles the memory table, the grid's core, the status label and
// the paging attempt. The importer decides through them how the table is shown, and its result is
// returned unchanged. An empty caption is replaced by one built from the table name.
bool TExploreTable_Dlg::OpenFrom(TImporter& importer, const QString& table, const QString& caption)
{
    if (!caption.isEmpty())
        LabelInfo->setText(caption);
    else
        LabelInfo->setText(ImportManager ? txt("F3", "Tabella") + QStringLiteral(": ") + table
                                         : QStringLiteral("Table: ") + table);
    // The viewer is a local and ends with this call, while the things it points to belong to the
    // dialog.
    TableViewer viewer;
    viewer.table = m_table.get();
    viewer.source = &DBGrid1->core();
    viewer.label = m_label.get();
    viewer.openPaged = [this](plat::Connection& c, const QString& t) { return openPaged(c, t); };
    return importer.OpenTable(table, &viewer, -1, true);
}

// Passes on the pointer alone: the dialog neither opens the dataset nor takes ownership of it.
void TExploreTable_Dlg::ShowDataSet(plat::DataSet* dataSet)
{
    DBGrid1->core().setDataSet(dataSet);
}

void TExploreTable_Dlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    plat::DataSet* ds = DBGrid1->dataSet();
    // The origin's importer is preferred, and the destination's is used when there is no origin.
    if (ImportManager)
        DBGrid1->core().Importer = ImportManager->GetImporterOrg()
            ? ImportManager->GetImporterOrg()
            : ImportManager->GetImporterDest();
    // For a paged table the requested column is selected on the first row. An unknown field name
    // gives a negative index and leaves the selection as it is.
    if (plat::PagedTable* t = DBGrid1->pagedTable(); t && !FieldToSelect.isEmpty()) {
        const int column = t->fieldIndex(FieldToSelect);
        if (column >= 0)
            DBGrid1->setCurrentIndex(DBGrid1->model()->index(0, column));
    }
    if (ds && ds->Active() && !FieldToSelect.isEmpty())
        if (plat::Field* f = ds->FindField(FieldToSelect)) {
            // RecNo counts from 1 and view rows from 0, so record 5 selects row 4. The lower bound
            // of 0 covers a dataset that reports no current record.
            const int column = DBGrid1->dataModel()->columnOf(f);
            if (column >= 0)
                DBGrid1->setCurrentIndex(
                    DBGrid1->model()->index(std::max(0, ds->RecNo() - 1), column));
        }
    DBGrid1->Optimize();
    // Called directly because the selection signal does so only when the field name changes, and
    // the controls must fit the column on every showing.
    DBGrid1ColEnter();
}

// Chooses the search controls from the type of the selected column. Without a selected field it
// returns before hiding anything, so the previous controls stay.
void TExploreTable_Dlg::DBGrid1ColEnter()
{
    const plat::Field* f = DBGrid1->SelectedField();
    if (!f)
        return;
    // Hiding both stacks first ensures that at most one is visible afterwards; a type that cannot
    // be searched leaves both hidden.
    Notebook1->hide();
    Notebook2->hide();
    switch (explore::PanelFor(TDBGridImportCore::GetTipoCampo(*f))) {
    case explore::SearchPanel::Text:
        Notebook1->setCurrentIndex(0);
        Notebook1->show();
        break;
    case explore::SearchPanel::Number:
        Notebook2->setCurrentIndex(0);
        Notebook2->show();
        break;
    case explore::SearchPanel::Date:
        Notebook1->setCurrentIndex(1);
        Notebook1->show();
        break;
    case explore::SearchPanel::Boolean:
        Notebook2->setCurrentIndex(1);
        Notebook2->show();
        break;
    case explore::SearchPanel::None:
        break;
    }
}

// Every search control ends up here, so each keystroke, tick or operator change runs the search
// again with the values of that moment.
void TExploreTable_Dlg::SearchBox1Change()
{
    const plat::Field* f = DBGrid1->SelectedField();
    // Both pointers are needed: during readWhole() the grid is already detached while m_paged
    // still holds the table, and a change arriving then must not start a paged search.
    if (m_paged && f && DBGrid1->pagedTable()) {
        searchPaged(*f, currentSearch(*f));
        return;
    }
    plat::DataSet* ds = DBGrid1->dataSet();
    if (!ds || !ds->Active() || !f)
        return;
    const explore::Search search = currentSearch(*f);
    try {
        explore::ApplySearch(*ds, f->FieldName(), search);
    } catch (const plat::Error& e) {
        plat::Ui::instance().warn(e.message());
    }
}

// Has three outcomes: no condition clears the server filter, a condition the server can match is
// set there, and any other is applied in memory after readWhole(). In the last case m_paged is
// gone afterwards, so later searches take the dataset path of SearchBox1Change().
void TExploreTable_Dlg::searchPaged(const plat::Field& field, const explore::Search& search)
{
    plat::PagedTable& table = *m_paged;
    // Copied up front, since readWhole() replaces what the grid shows and the name is still needed
    // after it.
    const QString name = field.FieldName();
    try {
        if (!explore::FilterText(name, search)) {
            // The rows are reset only if a filter was set, so clearing an already empty search
            // causes no new read.
            if (!table.where().isEmpty()) {
                table.setWhere(QString());
                DBGrid1->pagedReset();
            }
            return;
        }
        const auto server = explore::ServerCondition(table.connection().driver().kind,
            plat::quoteIdentifier(table.connection().DriverName(), name), search);
        if (server) {
            table.setWhere(server->condition, server->params);
            DBGrid1->pagedReset();
            return;
        }
        // The server would keep other rows than the search in memory: the table is read
        // whole (with progress and Cancel) and filtered in memory from now on.
        if (!readWhole())
            return;
        // From here on the local reference to the paged table is dangling, because readWhole() has
        // destroyed its target; only m_table may be used.
        explore::ApplySearch(*m_table, name, search);
    } catch (const plat::Error& e) {
        plat::Ui::instance().warn(e.message());
    }
}

// Replaces the paged table by the memory table holding all its rows, kept edits, fills and sort
// order. Returns false when the reading was not completed, with the paged view put back. On
// success m_paged and its connection are destroyed, so callers must not use references to them any
// more.
bool TExploreTable_Dlg::readWhole()
{
    plat::PagedTable& table = *m_paged;
    // The query goes before the connection it reads through.
    auto q = std::make_unique<plat::Query>(&table.connection());
    q->setFirstBlock(importer::kFirstBlock);
    // In the key's order, as the paged view shows the rows: a server may hand a table's rows
    // in any order (PostgreSQL starts a scan where another one is), and the memory table keeps
    // the order it reads.
    QStringList order;
    for (const QString& key : table.keyFields())
        order << plat::quoteIdentifier(table.connection().DriverName(), key);
    // Opened while the grid still shows the paged table, so an error thrown here leaves the view
    // as it was. Two keys A and B give an ORDER BY with both quoted names separated by a comma;
    // without keys the clause is left out.
    q->Open(QStringLiteral("SELECT * FROM ") + table.table()
        + (order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order.join(u", ")));
    // Saved now because the sort is cleared before the fills are walked and the paged table is
    // later destroyed.
    const QString sort = table.sort();
    DBGrid1->setPagedTable(nullptr);
    const bool read = importer::fillInBlocks(
        *q, *m_table, table.table(), [this] { DBGrid1->core().setDataSet(m_table.get()); });
    q.reset();
    if (!read) {
        // The partly filled memory table is detached before the paged table returns. Its filter
        // and sort were not touched so far, so the earlier view comes back.
        DBGrid1->core().setDataSet(nullptr);
        DBGrid1->setPagedTable(m_paged.get());
        return false;
    }
    // Edits kept for the paged rows stay with their rows, as the memory table's own.
    const QString keys = table.keyFields().join(u';');
    table.forEachEdit([&](const QVariantList& key, const std::map<int, QVariant>& values) {
        // Locate takes a plain value for a single key field and a list for several, matching names
        // joined by semicolons. An edit whose row was not found in the rows read is skipped.
        if (!m_table->Locate(keys, key.size() == 1 ? key.first() : QVariant(key)))
            return;
        m_table->Edit();
        for (const auto& [col, v] : values)
            m_table->Fields(col)->setValue(v);
        m_table->Post();
    });
    if (table.fillCount() > 0) {
        // The fills' values too: the walk gives every row in the key's order, as read above.
        table.setWhere(QString());
        table.setSort(QString());
        const std::vector<int> cols = table.filledColumns();
        plat::PagedTable::Walk walk(table);
        // The grid shows the rows again once they are all there.
        m_table->DisableControls();
        // A guard object rather than a plain call at the end, so that the controls are enabled
        // again even if a step of the walk throws.
        struct Enable {
            plat::MemTable& t;
            ~Enable() { t.EnableControls(); }
        } enable { *m_table };
        m_table->First();
        while (plat::MemTable* rows = walk.next()) {
            // Rows are paired by position, not by key: both cursors advance together, and the
            // inner loop stops when either side runs out.
            for (rows->First(); !rows->Eof() && !m_table->Eof(); rows->Next()) {
                bool editing = false;
                for (int c : cols) {
                    const QVariant v = rows->Fields(c)->AsVariant();
                    // Only differing values are written, and the record enters edit state at the
                    // first of them. If columns 2 and 5 are filled and only 5 differs, there is
                    // one Edit, one assignment and one Post; a row without differences is not
                    // edited at all.
                    if (v == m_table->Fields(c)->AsVariant())
                        continue;
                    if (!editing)
                        m_table->Edit();
                    editing = true;
                    if (v.isNull())
                        m_table->Fields(c)->Clear();
                    else
                        m_table->Fields(c)->setValue(v);
                }
                if (editing)
                    m_table->Post();
                m_table->Next();
            }
        }
    }
    // Applied only after the edits and the walk, since the pairing above relies on the memory
    // table still being in key order.
    if (!sort.isEmpty())
        m_table->setIndexFieldNames(sort);
    m_table->First();
    // The table goes before the connection it was built on.
    m_paged.reset();
    m_pagedConnection.reset();
    DBGrid1->core().setDataSet(m_table.get());
    return true;
}

// Gathers the values of all search controls into one record. The column's type selects which text
// box and which operator box count; the remaining values are filled in regardless, and the
// category tells the search what to use.
explore::Search TExploreTable_Dlg::currentSearch(const plat::Field& field) const
{
    const plat::Field* f = &field;
    explore::Search search;
    search.category = TDBGridImportCore::GetTipoCampo(*f);
    search.partialKey = CheckBox1->isChecked();
    search.text = explore::PanelFor(search.category) == explore::SearchPanel::Number
        ? SearchBox2->text()
        : SearchBox1->text();
    // The item data is read instead of the visible text, because the range operator is shown
    // translated but compared by its fixed name.
    search.op = explore::PanelFor(search.category) == explore::SearchPanel::Date
        ? ComboBox1->currentData().toString()
        : ComboBox3->currentData().toString();
    search.date = DateTimePicker1->date();
    search.trueTicked = CheckBox2->isChecked();
    return search;
}

// Opens the current record in a vertical view. A dataset is passed as it is, while a paged table
// has no dataset to offer and gets a temporary one with a single record.
void TExploreTable_Dlg::Button2Click()
{
    if (plat::PagedTable* t = DBGrid1->pagedTable(); t && t->Active()) {
        // The current row of the paged table, its kept edits and fills in, as one record.
        const int row = std::max(0, DBGrid1->currentIndex().row());
        plat::MemTable record;
        record.FieldDefs() = t->fieldDefs();
        // Fields marked read-only, as copied from the paged table, must be writable here for the
        // values to be stored.
        for (int c = 0; c < record.FieldDefs().Count(); ++c)
            record.FieldDefs()[c].readOnly = false;
        record.CreateDataSet();
        try {
            // The row may not have been fetched yet; if it cannot be made available, no view is
            // opened.
            if (!DBGrid1->pagedModel() || !DBGrid1->pagedModel()->ensureRow(row))
                return;
            record.Append();
            for (int c = 0; c < t->fieldCount(); ++c)
                if (const QVariant v = t->value(row, c); !v.isNull())
                    record.Fields(c)->setAsVariant(v);
            record.Post();
        } catch (const plat::Error& e) {
            plat::Ui::instance().error(e.message());
            return;
        }
        // The record is declared before the view and exec() blocks until the view is closed, so
        // the temporary table outlives its use.
        TVerticalGrid view(this, ImportManager);
        view.SetRecordDataSet(&record);
        view.exec();
        return;
    }
    plat::DataSet* ds = DBGrid1->dataSet();
    if (!ds || !ds->Active())
        return;
    TVerticalGrid view(this, ImportManager);
    view.SetRecordDataSet(ds);
    view.exec();
}
