/*
 * Shows the SQL example library as a filtered list and, for the current row, its driver,
 * description and SQL text. The core owns the table; the handlers hand it filter values or changes
 * and then refresh the view. A handler that alters the table detaches the grid, lets the core work
 * inside guarded, and calls bindGrid, which attaches the grid again and refills the detail panes.
 * A row observer starts the same refill when the cursor moves. The constructor only builds and
 * presets the controls; FormShow must follow to load the library.
 */
#include "query/ui/TREDIDEZE.h"

#include "grid/ui/TDBGridImport.h"
#include "platform/db/DataSetObserver.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/RadioGroup.h"
#include "project/core/SqlLibraryTable.h"
#include "query/core/SqlLibraryHost.h"
#include "query/core/TREDIDEZECore.h"
#include "sql/ui/TBarraSQL.h"
#include "sql/ui/TSynMemoSQL.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using plat::txt;

namespace tredideze {

// Gives an empty string for a closed table, an empty list or a column that does not exist, so
// callers fill labels and dialog inputs without checks. Button2Click turns the result into a
// number for TIPO, and an empty string then becomes 0.
QString fieldText(const plat::MemTable& q, const char* name)
{
    if (!q.Active() || q.IsEmpty())
        return {};
    const plat::Field* f = q.FindField(QString::fromLatin1(name));
    return f ? f->AsString() : QString();
}

} // namespace tredideze

// The window hears every move of the list's cursor and every new list.
class TREDIDEZE::RowWatch : public plat::DataSetObserver {
public:
    explicit RowWatch(TREDIDEZE& w)
        : m_w(w)
    {
    }
    // A reset and a cursor move end in the same refresh, since either can change which row is
    // current. While bindGrid works, m_filling makes the refresh return at once.
    void dataSetReset(plat::DataSet&) override { m_w.FDQuery1AfterScroll(); }
    void cursorMoved(plat::DataSet&, int) override { m_w.FDQuery1AfterScroll(); }
    bool readsData() const override { return true; }

private:
    TREDIDEZE& m_w;
};

TREDIDEZE::TREDIDEZE(QWidget* parent)
    : TREDIDEZE(0, TREDIDEZECore::ShowAllItem, parent, nullptr)
{
}

TREDIDEZE::TREDIDEZE(int mode, int category, QWidget* parent, SqlLibraryHost* host)
    : QDialog(parent)
    , QueryEditor(host)
    , m_core(std::make_unique<TREDIDEZECore>())
{
    // A mode outside 0 to 2 falls back to 0, so 3 and -1 both mean all examples. The value is used
    // as an item index of RadioGroup1, which has exactly three items.
    m_core->Mode = mode >= 0 && mode <= 2 ? mode : 0;
    m_core->presetCategory(category);
    // Needs the core with its mode and category already set: connectControls reads both for the
    // presets, and the navigators take the address of the core's table.
    build();
    m_watch = std::make_unique<RowWatch>(*this);
    // Registered after build, so that no event of the table can reach FDQuery1AfterScroll before
    // the widgets it writes to exist.
    m_core->FDQuery1().addObserver(m_watch.get());
}

TREDIDEZE::~TREDIDEZE()
{
    // m_watch is declared after m_core and so is destroyed first; without this the table would
    // keep a pointer to a deleted observer while it is itself taken down.
    m_core->FDQuery1().removeObserver(m_watch.get());
    // The grid is a child widget, deleted by the base class after the members are gone. It must
    // let go of the table while the core still exists.
    DBGrid1->core().setDataSet(nullptr);
}

// Catches plat::Error alone; an exception of another kind passes through to the caller. The result
// tells whether work ran to its end, which the export script uses to decide on its message; the
// other handlers rebind the grid in both cases and ignore it.
template <typename F> bool TREDIDEZE::guarded(F&& work)
{
    try {
        work();
        return true;
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return false;
    }
}

void TREDIDEZE::build()
{
    setObjectName(QStringLiteral("TREDIDEZE"));
    setWindowTitle(txt("TREDIDEZE_Caption", "SQL TUTOR"));

    // The order matters: layOut places widgets, the menu bar included, that the steps before it
    // create, and connectControls comes last so that filling the controls starts no filter.
    buildMenu();
    buildFilters();
    buildViews();
    buildNavigators();
    buildButtons();
    layOut();
    connectControls();
    resize(1100, 700);
}

// The category and mode filters, the driver and the search box.
void TREDIDEZE::buildFilters()
{
    // The order of the items is the category number minus one, and the click handlers add the one:
    // "SQL Query" at index 0 is category 1, "Mostra tutto" at index 6 is category 7. An item moved
    // or inserted here changes what is filtered.
    RadioGroup2 = new RadioGroup(txt("TREDIDEZE_RadioGroup2", "Filtro categoria"),
        { txt("TUTOR_Cat1", "SQL Query"), txt("TUTOR_Cat2", "Trigger"),
            txt("TUTOR_Cat3", "Sequenze"), txt("TUTOR_Cat4", "Stored Procedure"),
            txt("TUTOR_Cat5", "SQL Function"), txt("TUTOR_Cat6", "SQL Script"),
            txt("TUTOR_Cat7", "Mostra tutto") },
        4, this);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    // The item index is used directly as the core's Mode: 0 all, 1 private, 2 shared.
    RadioGroup1 = new RadioGroup(txt("TREDIDEZE_RadioGroup1", "Filtro"),
        { txt("TREDIDEZE_Tutti", "Tutti"), txt("TREDIDEZE_Private", "Private"),
            txt("TREDIDEZE_Turor", "Turor") },
        1, this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Adding entries to an empty combo box makes the first one current and emits
    // currentTextChanged; at this point the signal is not connected yet, so no filter runs.
    ComboBox1->addItems(TREDIDEZECore::drivers());
    SearchBox1 = new QLineEdit(this);
    SearchBox1->setObjectName(QStringLiteral("SearchBox1"));
    SearchBox1->setPlaceholderText(txt("TREDIDEZE_SearchBox1Hint", "Cerca query "));
    SearchBox1->setClearButtonEnabled(true);
}

// The grid of the texts, the title, the description and the SQL of the current one.
void TREDIDEZE::buildViews()
{
    DBGrid1 = new TDBGridImport(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBText1 = new QLabel(this);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    QFont big = DBText1->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    big.setItalic(true);
    DBText1->setFont(big);
    Memo2 = new QPlainTextEdit(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setReadOnly(true);
    Memo1 = new TSynMemoSQL(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    BarraSQL1 = new TBarraSQL(this);
    BarraSQL1->setObjectName(QStringLiteral("BarraSQL1"));
    BarraSQL1->SetSynMemo(Memo1);
}

// The two navigators of the grid, the second also deleting and storing a private text.
void TREDIDEZE::buildNavigators()
{
    // Builds one row of buttons. NavDelete and NavPost are set only in the call with editing true,
    // so exactly one navigator may be built that way, or the later one would replace the pointers.
    auto navigator = [this](const char* name, bool editing) {
        auto* nav = new QWidget(this);
        nav->setObjectName(QString::fromLatin1(name));
        auto* row = new QHBoxLayout(nav);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        auto button = [&](const char* text, const QString& tip, auto slot) {
            auto* b = new QToolButton(nav);
            // Read as UTF-8 because the delete and post buttons carry a minus sign and a check
            // mark outside ASCII.
            b->setText(QString::fromUtf8(text));
            b->setToolTip(tip);
            row->addWidget(b);
            connect(b, &QToolButton::clicked, this, slot);
            return b;
        };
        // The slots keep this plain pointer, so the core must keep the same table object as long
        // as the window is in use. They only move the cursor; the detail panes follow through
        // RowWatch.
        plat::MemTable* q = &m_core->FDQuery1();
        button("|<", txt("TREDIDEZE_First", "Primo"), [q] { q->First(); });
        button("<", txt("TREDIDEZE_Prior", "Precedente"), [q] { q->Prior(); });
        button(">", txt("TREDIDEZE_Next", "Successivo"), [q] { q->Next(); });
        button(">|", txt("TREDIDEZE_Last", "Ultimo"), [q] { q->Last(); });
        if (editing) {
            NavDelete
                = button("\u2212", txt("TREDIDEZE_Delete", "Elimina"), [this] { DeleteCurrent(); });
            NavDelete->setObjectName(QStringLiteral("NavDelete"));
            NavPost
                = button("\u2713", txt("TREDIDEZE_Post", "Salva"), [this] { StorePrivateText(); });
            NavPost->setObjectName(QStringLiteral("NavPost"));
        }
        return nav;
    };
    DBNavigator1 = navigator("DBNavigator1", false);
    DBNavigator2 = navigator("DBNavigator2", true);
}

void TREDIDEZE::buildButtons()
{
    Button1 = new QPushButton(txt("TREDIDEZE_Button1", "Scrivi/Aggiorna nel DB"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral(".."), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setToolTip(txt("TREDIDEZE_Button2Hint", "Tipo, chiavi e driver dell'esempio"));
    Button3 = new QPushButton(QStringLiteral("+"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setToolTip(txt("TREDIDEZE_Button3Hint", "Add new private turor text"));
    OK = new QPushButton(txt("TREDIDEZE_OK", "Applica"), this);
    OK->setObjectName(QStringLiteral("OK"));
    CANCEL = new QPushButton(txt("TUTOR_Annulla", "Annulla"), this);
    CANCEL->setObjectName(QStringLiteral("CANCEL"));
    // Push buttons in a QDialog are auto-default, so Enter in the search box would also press one
    // of them, perhaps closing the window. With this off, Enter only runs the search.
    for (QPushButton* b : { Button1, Button2, Button3, OK, CANCEL })
        b->setAutoDefault(false);
    // Shown only if there is an opener and it says that it can run a text; without a host the
    // button stays hidden.
    Button1->setVisible(QueryEditor && QueryEditor->canRunLibraryText());
}

// The filters above, the grid and the text side by side, the buttons below.
void TREDIDEZE::layOut()
{
    auto* filters = new QHBoxLayout;
    filters->addWidget(RadioGroup2, 3);
    filters->addWidget(RadioGroup1, 1);
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(txt("TUTOR_Driver", "Driver"), this));
    search->addWidget(ComboBox1);
    search->addSpacing(12);
    search->addWidget(SearchBox1, 1);
    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addLayout(search);
    leftLayout->addWidget(DBGrid1, 1);
    auto* nav = new QHBoxLayout;
    nav->addWidget(DBNavigator1);
    nav->addWidget(DBNavigator2);
    nav->addStretch(1);
    nav->addWidget(Button2);
    nav->addWidget(Button3);
    leftLayout->addLayout(nav);
    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(DBText1);
    rightLayout->addWidget(Memo2, 1);
    rightLayout->addWidget(BarraSQL1);
    rightLayout->addWidget(Memo1, 3);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addStretch(1);
    buttons->addWidget(OK);
    buttons->addWidget(CANCEL);
    auto* root = new QVBoxLayout(this);
    // A QDialog has no menu bar of its own; given to the layout, the bar sits above the contents
    // and outside the margins.
    root->setMenuBar(MainMenu1);
    root->addLayout(filters);
    root->addWidget(split, 1);
    root->addLayout(buttons);
}

void TREDIDEZE::connectControls()
{
    // Presets without running the filter: it first runs when the window is shown.
    RadioGroup1->setItemIndex(m_core->Mode);
    RadioGroup2->setItemIndex(m_core->categoryItem());
    connect(RadioGroup1, &RadioGroup::itemClicked, this, &TREDIDEZE::RadioGroup1Click);
    connect(RadioGroup2, &RadioGroup::itemClicked, this, &TREDIDEZE::RadioGroup2Click);
    connect(ComboBox1, &QComboBox::currentTextChanged, this, &TREDIDEZE::ComboBox1Change);
    // Typing in the box or clearing it leaves the last SearchText in force until Enter is pressed.
    connect(SearchBox1, &QLineEdit::returnPressed, this, &TREDIDEZE::SearchBox1Enter);
    connect(Button1, &QPushButton::clicked, this, &TREDIDEZE::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TREDIDEZE::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TREDIDEZE::Button3Click);
    connect(OK, &QPushButton::clicked, this, &TREDIDEZE::OKClick);
    connect(CANCEL, &QPushButton::clicked, this, &QDialog::reject);
    connect(Creaaggiungiascriptdiesportazione1, &QAction::triggered, this,
        &TREDIDEZE::Creaaggiungiascriptdiesportazione1Click);
    connect(EsportaidbTutor1, &QAction::triggered, this, &TREDIDEZE::EsportaidbTutor1Click);
    connect(ImportaesovrascriviiDBtutor1, &QAction::triggered, this,
        &TREDIDEZE::ImportaesovrascriviiDBtutor1Click);
}

// The options menu: the export script, the export and the import of the libraries.
void TREDIDEZE::buildMenu()
{
    MainMenu1 = new QMenuBar(this);
    QMenu* options = MainMenu1->addMenu(txt("TREDIDEZE_Opzioni", "Opzioni"));
    Creaaggiungiascriptdiesportazione1
        = options->addAction(txt("TREDIDEZE_Script", "Crea aggiungi a script di esportazione.."));
    Creaaggiungiascriptdiesportazione1->setObjectName(
        QStringLiteral("Creaaggiungiascriptdiesportazione1"));
    EsportaidbTutor1 = options->addAction(txt("TREDIDEZE_Esporta", "Esporta i db Tutor"));
    EsportaidbTutor1->setObjectName(QStringLiteral("EsportaidbTutor1"));
    ImportaesovrascriviiDBtutor1
        = options->addAction(txt("TREDIDEZE_Importa", "Importa e sovrascrivi i DB tutor.. "));
    ImportaesovrascriviiDBtutor1->setObjectName(QStringLiteral("ImportaesovrascriviiDBtutor1"));
}

void TREDIDEZE::FormShow()
{
    // With the user's own examples the source is fixed, so its filter group is hidden. The
    // navigators set here are set again by the refresh at the end of bindGrid, which goes by the
    // current row.
    const bool own = m_core->Mode == 1;
    DBNavigator2->setVisible(own);
    DBNavigator1->setVisible(!own);
    RadioGroup1->setVisible(!own);
    // Set before LoadTutor, so that the load finds the description column of the current interface
    // language already chosen.
    m_core->DescriptionField
        = SqlLibraryTable::descriptionColumn(plat::Lang::languageNumber(plat::Lang::language()));
    // Detached while the core rebuilds the table, so that the grid does not follow half-finished
    // contents.
    DBGrid1->core().setDataSet(nullptr);
    try {
        m_core->LoadTutor();
    } catch (...) {
        // Even after a failed load the grid is attached again and the panes match the table,
        // before the error goes on to the caller. This load is not wrapped in guarded, since the
        // opener has to learn of the failure.
        bindGrid();
        throw;
    }
    bindGrid();
}

// Second half of each change to the table: it sets up the fields, attaches the grid and refreshes
// the panes. It also copes with a table that is not open, which then only gets attached and leaves
// the panes empty.
void TREDIDEZE::bindGrid()
{
    plat::MemTable& q = m_core->FDQuery1();
    // Attaching the table may move the cursor; while this is set, the observer's calls do nothing,
    // and the one call at the end refreshes the panes once.
    m_filling = true;
    if (q.Active()) {
        for (plat::Field* f : q.Fields()) {
            // The list is a view: a row changes through the navigator and "..", which write
            // the private file.
            f->setReadOnly(true);
            const QString& n = f->FieldName();
            // Hidden fields remain readable: the panes and the dialog still take DRIVER, TESTO and
            // TIPO from the table through fieldText.
            f->setVisible(n == QLatin1String("DESCRIZIONE_CALC") || n == QLatin1String("CHIAVI")
                || n == QLatin1String("ID"));
        }
        // The library's own columns: their headers are words of the interface.
        if (plat::Field* d = q.FindField(QStringLiteral("DESCRIZIONE_CALC")))
            d->setDisplayLabel(plat::txt("TREDIDEZE_ColDescription", "DESCRIZIONE"));
        if (plat::Field* k = q.FindField(QStringLiteral("CHIAVI")))
            k->setDisplayLabel(plat::txt("TREDIDEZE_ColKeys", "CHIAVI"));
    }
    DBGrid1->core().setDataSet(&q);
    if (q.Active()) {
        // The widths go by column position, so they have to be kept in step with the fields made
        // visible above.
        DBGrid1->setColumnWidth(0, 280);
        DBGrid1->setColumnWidth(1, 200);
        DBGrid1->setColumnWidth(2, 50);
    }
    m_filling = false;
    FDQuery1AfterScroll();
}

// The new list is bound even when the filter fails: the error is shown first, and the grid then
// shows whatever the table holds.
void TREDIDEZE::RunFilter()
{
    DBGrid1->core().setDataSet(nullptr);
    guarded([this] { m_core->RunFilter(); });
    bindGrid();
}

void TREDIDEZE::RadioGroup1Click(int index)
{
    // The other group is read again too, so that Mode and Category both match what the window
    // shows. Here index is the source; with the third category selected (index 2), Category
    // becomes 3.
    m_core->Mode = index;
    m_core->Category = RadioGroup2->itemIndex() + 1;
    RunFilter();
}

void TREDIDEZE::RadioGroup2Click(int index)
{
    m_core->Mode = RadioGroup1->itemIndex();
    m_core->Category = index + 1;
    RunFilter();
}

void TREDIDEZE::ComboBox1Change(const QString& driver)
{
    m_core->DriverFilter = driver;
    RunFilter();
}

void TREDIDEZE::SearchBox1Enter()
{
    m_core->SearchText = SearchBox1->text();
    RunFilter();
}

// Fills the panes from the current row and chooses the navigator by its kind: "P" gets the editing
// one and the ".." button, "T" the browsing one. With neither value, as on an empty list, both
// navigators are hidden and ".." is disabled.
void TREDIDEZE::FDQuery1AfterScroll()
{
    if (m_filling)
        return;
    const plat::MemTable& q = m_core->FDQuery1();
    const QString genere = m_core->currentGenere();
    DBNavigator2->setVisible(genere == QLatin1String("P"));
    DBNavigator1->setVisible(genere == QLatin1String("T"));
    Button2->setEnabled(genere == QLatin1String("P"));
    DBText1->setText(tredideze::fieldText(q, "DRIVER"));
    Memo2->setPlainText(tredideze::fieldText(q, "DESCRIZIONE_CALC"));
    // Each refresh replaces the editor's text, so edits that were not stored are gone after it.
    // Handlers that still need the text must copy it before they rebind the grid.
    Memo1->setText(tredideze::fieldText(q, "TESTO"));
}

void TREDIDEZE::StorePrivateText()
{
    if (!m_core->currentIsPrivate())
        return;
    // Id, text and scroll position are taken before the core writes, because bindGrid below
    // refills the editor from the table and may find another row current.
    const qint64 id = m_core->currentId();
    const QString text = Memo1->text();
    const int top = Memo1->firstVisibleLine();
    DBGrid1->core().setDataSet(nullptr);
    guarded([&] { m_core->StorePrivateText(id, text); });
    bindGrid();
    // Refilling the editor loses the scroll position, so the user is put back at the line that was
    // on top before storing.
    Memo1->setFirstVisibleLine(top);
}

void TREDIDEZE::DeleteCurrent()
{
    if (!m_core->currentIsPrivate())
        return;
    if (plat::Ui::instance().confirm(txt("TREDIDEZE_DeleteAsk", "Eliminare l'esempio?"))
        != plat::Ui::Answer::Yes)
        return;
    // The row is deleted by its id and not by its position, so nothing depends on the cursor once
    // the grid is detached.
    const qint64 id = m_core->currentId();
    DBGrid1->core().setDataSet(nullptr);
    guarded([&] { m_core->DeletePrivate(id); });
    bindGrid();
}

void TREDIDEZE::Button1Click()
{
    if (!QueryEditor)
        return;
    // Keeps a second click from starting the same text again while it runs. guarded swallows a
    // plat::Error, so the button is enabled again after a failed run too.
    Button1->setEnabled(false);
    // Copied before storing, since StorePrivateText refills the editor. If storing fails, the
    // error is shown and the run still uses the text the user saw.
    const QString text = Memo1->text();
    if (m_core->currentIsPrivate())
        StorePrivateText();
    guarded([&] { QueryEditor->runLibraryText(text); });
    Button1->setEnabled(true);
}

void TREDIDEZE::Button2Click()
{
    if (!m_core->currentIsPrivate())
        return;
    const plat::MemTable& q = m_core->FDQuery1();
    // Taken before the dialog opens, so the answer is stored to the row whose values were shown in
    // it.
    const qint64 id = m_core->currentId();
    const plat::Ui::DialogResult r = plat::Ui::instance().runDialog(QStringLiteral("TEditTutor"),
        { { QStringLiteral("TIPO"), tredideze::fieldText(q, "TIPO").toInt() },
            { QStringLiteral("CHIAVI"), tredideze::fieldText(q, "CHIAVI") },
            { QStringLiteral("DRIVER"), tredideze::fieldText(q, "DRIVER") } });
    if (!r.accepted)
        return;
    DBGrid1->core().setDataSet(nullptr);
    guarded([&] {
        // Writes kind, driver and keys only. An SQL text edited but not yet stored is not part of
        // this, and the rebinding below replaces it with the table's text.
        m_core->StorePrivateInfo(id, r.outputs.value(QStringLiteral("TIPO")).toInt(),
            r.outputs.value(QStringLiteral("DRIVER")).toString(),
            r.outputs.value(QStringLiteral("CHIAVI")).toString());
    });
    bindGrid();
}

void TREDIDEZE::Button3Click()
{
    const plat::Ui::DialogResult r = plat::Ui::instance().runDialog(
        QStringLiteral("TAddInTutor"), { { QStringLiteral("file"), m_core->privateFile() } });
    if (!r.accepted)
        return;
    DBGrid1->core().setDataSet(nullptr);
    guarded([&] {
        // The dialog gets only the path of the private file, so the list is loaded again to bring
        // in the new row before selectRow looks for it. The "P" says that the id is that of a
        // private row.
        m_core->LoadTutor();
        m_core->selectRow(r.outputs.value(QStringLiteral("ID")).toLongLong(), QStringLiteral("P"));
    });
    bindGrid();
}

// Hands over the text as it stands in the editor, including edits that were never stored. Without
// an opener the dialog just closes as accepted.
void TREDIDEZE::OKClick()
{
    if (QueryEditor)
        QueryEditor->insertLibraryText(Memo1->text(), m_core->currentId(), m_core->currentGenere());
    accept();
}

void TREDIDEZE::Creaaggiungiascriptdiesportazione1Click()
{
    const QString text = Memo1->text();
    // Stays empty when a script is already under way; that is how the work below tells adding to
    // the script from starting one. Cancelling the file choice leaves without a change.
    QString file;
    if (m_core->ScriptFile.isEmpty()) {
        plat::Ui::FileRequest request;
        request.mode = plat::Ui::FileMode::Save;
        request.filter = QStringLiteral("Export script|*.txt|Export script|*.TXT");
        request.defaultExt = QStringLiteral("TXT");
        file = plat::Ui::instance().chooseFile(request);
        if (file.isEmpty())
            return;
    }
    const bool done = guarded([&] {
        if (!file.isEmpty())
            m_core->StartScript(file, text);
        else
            m_core->AddToScript(text);
    });
    if (done)
        plat::Ui::instance().inform(txt("TREDIDEZE_AddingInScript", "Adding in script:")
            + tredideze::fieldText(m_core->FDQuery1(), "DESCRIZIONE_CALC"));
}

void TREDIDEZE::EsportaidbTutor1Click()
{
    if (!m_core->libraryExists()) {
        plat::Ui::instance().inform(txt("TREDIDEZE_TutorAssente", "Tutor assente"));
        return;
    }
    const QString folder = plat::Ui::instance().chooseFolder(
        txt("TREDIDEZE_ExportFolder", "Cartella in cui esportare TUTOR.BIN e PRIVATE.BIN"));
    if (folder.isEmpty())
        return;
    // Failures come back as a list rather than as an exception, and are shown together, one to a
    // line. A complete export gives no message.
    const QStringList failed = m_core->ExportTables(folder);
    if (!failed.isEmpty())
        plat::Ui::instance().error(txt("TREDIDEZE_CopyFailed", "Copia non riuscita:")
            + QLatin1Char('\n') + failed.join(QLatin1Char('\n')));
}

void TREDIDEZE::ImportaesovrascriviiDBtutor1Click()
{
    if (!m_core->libraryExists()) {
        plat::Ui::instance().inform(txt("TREDIDEZE_CartellaAssente", "Cartella tutor assente"));
        return;
    }
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Open;
    request.filter = QStringLiteral("Tutor DB|*.bin|Tutor DB|*.BIN");
    request.defaultExt = QStringLiteral("BIN");
    const QString file = plat::Ui::instance().chooseFile(request);
    if (file.isEmpty())
        return;
    // Declared outside the work so that it survives it. If the import throws, the list stays empty
    // and only the message from guarded appears.
    QStringList failed;
    DBGrid1->core().setDataSet(nullptr);
    // Only the folder of the chosen file counts: picking TUTOR.BIN or PRIVATE.BIN in the same
    // folder gives the same import.
    guarded([&] { failed = m_core->ImportTables(QFileInfo(file).path()); });
    // The grid is bound again before the failures are shown, so the list already matches the table
    // behind the message.
    bindGrid();
    if (!failed.isEmpty())
        plat::Ui::instance().error(txt("TREDIDEZE_CopyFailed", "Copia non riuscita:")
            + QLatin1Char('\n') + failed.join(QLatin1Char('\n')));
}
