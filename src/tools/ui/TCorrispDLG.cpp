/*
 * Lets the user build search rules and key pairs from the fields of two open tables, then creates
 * and fills a correspondence table from them. The two rule lists are the working state: the
 * handlers read them through searchRules and keyPairs whenever they build, generate or save, and
 * loading a file replaces both. Button7Click must have built the table before Button8Click can
 * fill it or Button12Click can store it. The work on data is done by TCorrispCore; this code
 * collects input, attaches and detaches the grids and shows errors.
 */
#include "tools/ui/TCorrispDLG.h"

#include "endpoints/core/TImporter.h"
#include "grid/core/TDBGridImportCore.h"
#include "grid/core/TFieldDataLink.h"
#include "grid/ui/DBControls.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "project/core/TImportManager.h"
#include "tools/core/TCorrispCore.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using plat::txt;

namespace {

// Gives the endpoint's data set only when it is open. A missing endpoint, a missing data set and a
// closed one all come back as null, so callers have a single case to test.
plat::DataSet* openData(TImporter* endpoint)
{
    if (!endpoint)
        return nullptr;
    bool isMemory = false;
    plat::DataSet* ds = endpoint->GetDB(isMemory);
    return ds && ds->Active() ? ds : nullptr;
}

// Field names in the data set's own order; a null data set gives an empty list, so the window can
// open with no tables.
QStringList fieldNames(const plat::DataSet* ds)
{
    QStringList names;
    if (ds)
        for (const plat::Field* f : ds->Fields())
            names << f->FieldName();
    return names;
}

// The texts of all entries, top to bottom and whatever the selection; this is how the rule lists
// are read back.
QStringList items(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The selected entries, top to bottom.
QStringList selected(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            out << list->item(i)->text();
    return out;
}

// One filter for both saving and opening, with the extension in both cases because some file
// systems tell them apart.
QString corFilter()
{
    return txt("TCorrispDLG_Filter", "File corrispondenze|*.cor|File corrispondenze|*.COR");
}

} // namespace

TCorrispDLG::TCorrispDLG(TImportManager& manager, QWidget* parent)
    : QDialog(parent)
    , m_pm(manager)
    , m_auxSource(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("TCorrispDLG"));
    setWindowTitle(txt("TCorrispDLG_Caption", "Corrispondenze"));
    // The data sets are looked up once, here. The core and the four field lists are set up from
    // these two pointers, either of which may be null.
    plat::DataSet* org = openData(manager.GetImporterOrg());
    plat::DataSet* dest = openData(manager.GetImporterDest());
    m_core = std::make_unique<TCorrispCore>(org, dest, &manager);

    // Makes one list of a page. With "many" several entries can be selected together; with "drag"
    // the user can move entries within the list, which matters because selected() reads them from
    // top to bottom.
    auto list = [](QWidget* page, const char* name, bool many, bool drag) {
        auto* l = new QListWidget(page);
        l->setObjectName(QString::fromLatin1(name));
        l->setSelectionMode(
            many ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
        if (drag)
            l->setDragDropMode(QAbstractItemView::InternalMove);
        return l;
    };
    auto button = [](QWidget* page, const char* name, const QString& text) {
        auto* b = new QPushButton(text, page);
        b->setObjectName(QString::fromLatin1(name));
        // In a QDialog push buttons are auto-default, so Enter in the name field could press one
        // of them; this turns that off.
        b->setAutoDefault(false);
        return b;
    };
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    TabSheet1 = new QWidget(PageControl1);
    LOrg = list(TabSheet1, "LOrg", true, true);
    LDest = list(TabSheet1, "LDest", true, true);
    LRegole = list(TabSheet1, "LRegole", false, false);
    Button2 = button(TabSheet1, "Button2", QStringLiteral("+"));
    Button3 = button(TabSheet1, "Button3", QStringLiteral("-"));
    Button4 = button(TabSheet1, "Button4", QStringLiteral("- All"));
    {
        auto* side = new QVBoxLayout;
        for (QPushButton* b : { Button2, Button3, Button4 })
            side->addWidget(b);
        side->addStretch();
        auto* row = new QHBoxLayout(TabSheet1);
        row->addWidget(LOrg, 1);
        row->addWidget(LDest, 1);
        row->addLayout(side);
        row->addWidget(LRegole, 2);
    }
    PageControl1->addTab(TabSheet1, txt("TCorrispDLG_TabSheet1", "Crea regole di ricerca"));

    TabSheet2 = new QWidget(PageControl1);
    LCOrg = list(TabSheet2, "LCOrg", false, false);
    LCDest = list(TabSheet2, "LCDest", false, false);
    LCRegole = list(TabSheet2, "LCRegole", false, false);
    Button5 = button(TabSheet2, "Button5", QStringLiteral("+"));
    Button6 = button(TabSheet2, "Button6", QStringLiteral("-"));
    Button7 = button(TabSheet2, "Button7", txt("TCorrispDLG_Button7", "Crea tabella"));
    {
        auto* side = new QVBoxLayout;
        for (QPushButton* b : { Button5, Button6, Button7 })
            side->addWidget(b);
        side->addStretch();
        auto* row = new QHBoxLayout(TabSheet2);
        row->addWidget(LCOrg, 1);
        row->addWidget(LCDest, 1);
        row->addLayout(side);
        row->addWidget(LCRegole, 2);
    }
    PageControl1->addTab(TabSheet2, txt("TCorrispDLG_TabSheet2", "Tabella di corrispondenza"));

    TabSheet3 = new QWidget(PageControl1);
    DBGridImport1 = new TDBGridImport(TabSheet3);
    DBGridImport1->setObjectName(QStringLiteral("DBGridImport1"));
    Button11 = button(TabSheet3, "Button11", txt("TCorrispDLG_Button7", "Crea tabella"));
    Button8 = button(TabSheet3, "Button8", txt("TCorrispDLG_Button8", "Genera corrispondenza"));
    CheckBox1 = new QCheckBox(
        txt("TCorrispDLG_CheckBox1", "Se non c'è corrispondenza genera autoinc da ultimo ID "),
        TabSheet3);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Memo1 = new QPlainTextEdit(TabSheet3);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    {
        auto* bar = new QHBoxLayout;
        bar->addWidget(Button11);
        bar->addWidget(Button8);
        bar->addWidget(CheckBox1);
        bar->addStretch();
        auto* col = new QVBoxLayout(TabSheet3);
        col->addWidget(DBGridImport1, 3);
        col->addLayout(bar);
        col->addWidget(Memo1, 1);
    }
    PageControl1->addTab(TabSheet3, txt("TCorrispDLG_TabSheet3", "Tabella Corrispondenza"));

    TabSheet4 = new QWidget(PageControl1);
    DBGrid1 = new TDBGridImport(TabSheet4);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBNavigator1 = new TDBNavigator(TabSheet4);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->button(TDBNavigator::nbInsert)->setVisible(false);
    Button13 = button(TabSheet4, "Button13", txt("TCorrispDLG_Button13", "Salva modifiche"));
    // This call must come before tblAusiliari is read: the grid and the data source below take the
    // pointer as it is at that moment.
    manager.CreateProjectTables();
    DBGrid1->core().setDataSet(manager.tblAusiliari);
    m_auxSource->SetDataSet(manager.tblAusiliari);
    DBNavigator1->SetDataSource(m_auxSource.get());
    {
        auto* bar = new QHBoxLayout;
        bar->addWidget(DBNavigator1);
        bar->addStretch();
        bar->addWidget(Button13);
        auto* col = new QVBoxLayout(TabSheet4);
        col->addWidget(DBGrid1, 1);
        col->addLayout(bar);
    }
    PageControl1->addTab(TabSheet4, txt("TCorrispDLG_TabSheet4", "Progetti Salvati"));

    Label1 = new QLabel(txt("TCorrispDLG_Label1", "Nome"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setPlaceholderText(txt("TCorrispDLG_Edit1", "Nome progetto"));
    Button12 = button(this, "Button12", txt("TCorrispDLG_Button12", "Salva aggiorna su Progetto"));
    Button9 = button(this, "Button9", txt("TCorrispDLG_Button9", "Salva Progetto su file"));
    Button10 = button(this, "Button10", txt("TCorrispDLG_Button10", "Apri Progetto su file"));
    Button1 = button(this, "Button1", txt("TCorrispDLG_Button1", "Chiudi"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(Label1);
    nameRow->addWidget(Edit1, 1);
    nameRow->addWidget(Button12);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button9);
    buttons->addWidget(Button10);
    buttons->addStretch();
    buttons->addWidget(Button1);
    auto* root = new QVBoxLayout(this);
    root->addWidget(PageControl1, 1);
    root->addLayout(nameRow);
    root->addWidget(ProgressBar1);
    root->addLayout(buttons);

    // Both pages offer the same fields but keep separate lists, so reordering or selecting on the
    // first page does not touch the second.
    LOrg->addItems(fieldNames(org));
    LCOrg->addItems(fieldNames(org));
    LDest->addItems(fieldNames(dest));
    LCDest->addItems(fieldNames(dest));

    connectSignals();
    resize(783, 540);
}

void TCorrispDLG::connectSignals()
{
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    // Deleting a QListWidgetItem also takes it out of its list. With no current entry the pointer
    // is null and the delete does nothing.
    connect(Button3, &QPushButton::clicked, this, [this] { delete LRegole->currentItem(); });
    connect(Button4, &QPushButton::clicked, LRegole, &QListWidget::clear);
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(Button6, &QPushButton::clicked, this, [this] { delete LCRegole->currentItem(); });
    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    // Both "Crea tabella" buttons run the same handler, so the table can be rebuilt from the page
    // that shows it.
    connect(Button11, &QPushButton::clicked, this, [this] { Button7Click(); });
    connect(Button8, &QPushButton::clicked, this, [this] { Button8Click(); });
    connect(Button9, &QPushButton::clicked, this, [this] { Button9Click(); });
    connect(Button10, &QPushButton::clicked, this, [this] { Button10Click(); });
    connect(Button12, &QPushButton::clicked, this, [this] { Button12Click(); });
    connect(Button13, &QPushButton::clicked, this, [this] { Button13Click(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

// The child grids are deleted after the members, so DBGridImport1 would outlive the table inside
// m_core. DBGrid1 shows a table reached through the manager, and it lets go of it here too.
TCorrispDLG::~TCorrispDLG()
{
    DBGridImport1->core().setDataSet(nullptr);
    DBGrid1->core().setDataSet(nullptr);
}

QStringList TCorrispDLG::searchRules() const
{
    return items(LRegole);
}

QStringList TCorrispDLG::keyPairs() const
{
    return items(LCRegole);
}

// Replaces both lists as a whole; rules entered before are dropped, not merged.
void TCorrispDLG::setLists(const QStringList& rules, const QStringList& keys)
{
    LRegole->clear();
    LRegole->addItems(rules);
    LCRegole->clear();
    LCRegole->addItems(keys);
}

// Builds one rule from all the fields selected on both sides. Each selection is passed from top to
// bottom, not in the order of the clicks, so dragging the entries is the way to change the order.
void TCorrispDLG::Button2Click()
{
    const QString rule = TCorrispCore::SearchRule(selected(LOrg), selected(LDest));
    // An empty result means there is no rule to add. Repeats are not filtered: the same selection
    // added twice gives two entries.
    if (!rule.isEmpty())
        LRegole->addItem(rule);
}

void TCorrispDLG::Button5Click()
{
    // These lists allow one choice each, so the current entry is enough. A side without one is
    // passed as an empty string, and only a non-empty pair is added.
    const QString pair
        = TCorrispCore::KeyPair(LCOrg->currentItem() ? LCOrg->currentItem()->text() : QString(),
            LCDest->currentItem() ? LCDest->currentItem()->text() : QString());
    if (!pair.isEmpty())
        LCRegole->addItem(pair);
}

// Builds the correspondence table from the key pairs and turns to the page that shows it. It also
// runs after a rule file has been loaded.
void TCorrispDLG::Button7Click()
{
    if (!m_core->HasData()) {
        plat::Ui::instance().warn(
            txt("TCorrispDLG_NoData", "Aprire la tabella origine e la tabella destinazione"));
        return;
    }
    try {
        // The grid lets go of the table before it is rebuilt, so it never draws a structure that
        // is being changed. It is attached again only after success; on false or an Error it stays
        // empty and the page does not change.
        DBGridImport1->core().setDataSet(nullptr);
        if (!m_core->BuildTable(keyPairs()))
            return;
        DBGridImport1->core().setDataSet(&m_core->Table());
        PageControl1->setCurrentWidget(TabSheet3);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

// Fills the built table by the search rules. The grid is detached from the rows during the run,
// and each way out after that point attaches it again, clears the bar and shows the notes.
void TCorrispDLG::Button8Click()
{
    // With no rules or no table the click does nothing, and the notes of the last run stay on
    // view.
    if (searchRules().isEmpty() || !m_core->Built())
        return;
    Memo1->clear();
    // Declared outside the try block so that the notes gathered before an Error can still be shown
    // in the catch branch.
    QStringList notes;
    int rows = 0;
    DBGridImport1->setAttached(false);
    try {
        rows = m_core->Generate(
            searchRules(), CheckBox1->isChecked(), notes, [this](int done, int total) {
                // The total is set anew at each call. A total of 0 gives the range 0 to 1, since
                // QProgressBar takes 0 to 0 as a busy state.
                ProgressBar1->setRange(0, qMax(1, total));
                ProgressBar1->setValue(done);
                QCoreApplication::processEvents();
            });
    } catch (const plat::Error& e) {
        // The grid is attached again before the message box opens, so the user sees the table
        // behind it.
        DBGridImport1->setAttached(true);
        Memo1->setPlainText(notes.join(u'\n'));
        ProgressBar1->setValue(0);
        plat::Ui::instance().error(e.message());
        return;
    }
    DBGridImport1->setAttached(true);
    Memo1->setPlainText(notes.join(u'\n'));
    ProgressBar1->setValue(0);
    plat::Ui::instance().inform(TCorrispCore::CreatedText(rows));
}

void TCorrispDLG::Button9Click()
{
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Save;
    request.filter = corFilter();
    request.defaultExt = QStringLiteral("COR");
    const QString file = plat::Ui::instance().chooseFile(request);
    if (file.isEmpty())
        return;
    try {
        // Only the two lists go to the file; the rows of the table are not passed.
        TCorrispCore::SaveRules(file, searchRules(), keyPairs());
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

void TCorrispDLG::Button10Click()
{
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Open;
    request.filter = corFilter();
    request.defaultExt = QStringLiteral("COR");
    const QString file = plat::Ui::instance().chooseFile(request);
    if (file.isEmpty())
        return;
    try {
        // The file is read into local lists first, so an Error leaves the lists on screen as they
        // were.
        QStringList rules;
        QStringList keys;
        TCorrispCore::LoadRules(file, rules, keys);
        setLists(rules, keys);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return;
    }
    // The table is built at once from the loaded key pairs. If the tables are not open, this call
    // warns and the loaded rules stay in the lists.
    Button7Click();
}

// Stores the table and both lists under the typed name, with the name of the current phase. The
// checks run from cheap to costly for the user: a name, then a built table, then the question
// about replacing.
void TCorrispDLG::Button12Click()
{
    // Trimming makes a name of blanks count as empty and keeps " abc " and "abc" from becoming two
    // projects.
    const QString name = Edit1->text().trimmed();
    if (name.isEmpty()) {
        plat::Ui::instance().warn(txt("TCorrispDLG_NoName", "Inserire un nome di progetto"));
        return;
    }
    if (!m_core->Built()) {
        plat::Ui::instance().warn(
            txt("TCorrispDLG_NoTable", "Creare prima la tabella di corrispondenza"));
        return;
    }
    // The question is asked only when the name is already in the project, and any answer but Yes
    // leaves the stored one untouched.
    if (m_core->InProject(name)
        && plat::Ui::instance().confirm(txt("TCorrispDLG_Exists", "Nome già esistente"),
               plat::Ui::Answer::No, txt("TCorrispDLG_ExistsCaption", "aggiornare il progetto"))
            != plat::Ui::Answer::Yes)
        return;
    try {
        m_core->StoreInProject(name, m_pm.CurrentPhaseName(), searchRules(), keyPairs());
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

void TCorrispDLG::Button13Click()
{
    plat::MemTable* aux = m_pm.tblAusiliari;
    if (!aux)
        return;
    // Values typed into a row stay in its edit buffer until Post, so an open edit or insert is
    // posted before UpdateAux; otherwise the last change would be left out. In other states there
    // is nothing to post.
    if (aux->State() == plat::dsEdit || aux->State() == plat::dsInsert)
        aux->Post();
    m_pm.UpdateAux();
    m_pm.ChangeInEditMode();
}
