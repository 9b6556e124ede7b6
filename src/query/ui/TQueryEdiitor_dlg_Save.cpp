// The query editor's save and load commands: "Salva nel progetto", "Salva come vista", the
// File menu (query files *.qrsv, SQL text files *.tqt, the recent query files), "Archivia"
// and the archive menus, and the nested editor of an IN or UNION sub-query. What each
// command decides is the presenter's (QueryEditorPresenter_Save.cpp); here the controls,
// the file questions and the refreshes around it.

#include "query/ui/TQueryEdiitor_dlg.h"

#include "dbobjects/ui/TListViewSQL.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/FlowLayout.h"
#include "project/core/TImportManager.h"
#include "query/core/QueryEditorPresenter.h"
#include "query/core/SavedQueryStore.h"
#include "query/core/TQueryManagerQV.h"
#include "sql/ui/TSynMemoSQL.h"
#include "widgets/core/TMRUQV.h"
#include "widgets/ui/TTreeViewImp.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCursor>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>

namespace {

using savedqueries::Check;

// The filter alternates label and pattern, split by '|'. With the Italian defaults it reads "File
// query|*.qrsv|Tutti i file|*.*".
QString queryFileFilter()
{
    return plat::txt("QE_FilterQueryFile", "File query") + QStringLiteral("|*.qrsv|")
        + plat::txt("QE_FilterAll", "Tutti i file") + QStringLiteral("|*.*");
}

// One pair may hold several patterns split by ';'. The extension stands in both cases, so a match
// that respects case still finds QUERY.TQT.
QString textFileFilter()
{
    return plat::txt("QE_FilterTextFile", "Testo query") + QStringLiteral("|*.tqt;*.TQT|")
        + plat::txt("QE_FilterAll", "Tutti i file") + QStringLiteral("|*.*");
}

// An empty path, as when no file of that kind was used yet, gives an empty folder.
// "/data/q/sales.qrsv" gives "/data/q".
QString folderOf(const QString& path)
{
    return path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
}

// The file the user picks for a query file (*.qrsv) or a text file (*.tqt), in the folder of
// the file last used for that kind; empty when the dialog is cancelled.
QString chooseQueryFile(plat::Ui::FileMode mode, bool textFile, const QString& title,
    const QString& lastFile, const QString& fileName = {})
{
    plat::Ui::FileRequest request;
    request.mode = mode;
    request.title = title;
    request.folder = folderOf(lastFile);
    request.fileName = fileName;
    // The textFile flag switches the filter and the default extension together. Keep the two in
    // step, or a name typed without an extension would get one that the filter does not list.
    request.filter = textFile ? textFileFilter() : queryFileFilter();
    request.defaultExt = textFile ? QStringLiteral("tqt") : QStringLiteral("qrsv");
    return plat::Ui::instance().chooseFile(request);
}

// The bottom strip that holds the button.
plat::FlowLayout* stripOf(QWidget* button)
{
    // The strip may be nested inside other layouts, so every layout below the parent is searched
    // for the one that lists the button directly. Null means that none does, and buildSaving then
    // leaves the new buttons out of any layout.
    QWidget* parent = button->parentWidget();
    const QList<QLayout*> layouts = parent->findChildren<QLayout*>();
    for (QLayout* l : layouts)
        if (auto* strip = dynamic_cast<plat::FlowLayout*>(l); strip && strip->indexOf(button) >= 0)
            return strip;
    return nullptr;
}

} // namespace

// The menu bar, ToolBar1 and Button2 must exist before this runs, because the new items are placed
// relative to them. Button6 is made here too, and saveStateChange tests it to learn whether the
// controls are there.
void TQueryEdiitor_dlg::buildSaving()
{
    // The editor, not the menu, is the parent of each action. The same action can therefore also
    // stand on the tool bar, with one enabled state for both places.
    auto action = [this](QMenu* menu, const QString& text, const QKeySequence& key = {}) {
        auto* a = new QAction(text, this);
        if (!key.isEmpty())
            a->setShortcut(key);
        menu->addAction(a);
        return a;
    };
    auto* file = new QMenu(plat::txt("QE_MenuFile", "File"), this);
    // On an empty menu bar value(0) gives null, and insertMenu then appends instead of inserting
    // before an entry.
    menuBar()->insertMenu(menuBar()->actions().value(0), file);
    Nuovaquery1 = action(
        file, plat::txt("QE_NewQuery", "Nuova query..."), QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(Nuovaquery1, &QAction::triggered, this, &TQueryEdiitor_dlg::Nuovaquery1Click);
    OpenQuery = action(file, plat::txt("QE_OpenQueryFile", "Apri query file.."),
        QKeySequence(Qt::CTRL | Qt::Key_O));
    OpenQuery->setObjectName(QStringLiteral("OpenQuery"));
    connect(OpenQuery, &QAction::triggered, this, &TQueryEdiitor_dlg::Caricaqueryschema1Click);
    SaveAs = action(file, plat::txt("QE_SaveQueryAs", "Save query con nome.."));
    SaveAs->setObjectName(QStringLiteral("SaveAs"));
    connect(SaveAs, &QAction::triggered, this, &TQueryEdiitor_dlg::Savequeryasfle1Click);
    SaveFileQuery = action(
        file, plat::txt("QE_SaveChanges", "Salva modifiche"), QKeySequence(Qt::CTRL | Qt::Key_S));
    SaveFileQuery->setObjectName(QStringLiteral("SaveFileQuery"));
    connect(SaveFileQuery, &QAction::triggered, this, &TQueryEdiitor_dlg::Savechange1Click);
    file->addSeparator();
    LoadqueryfromFile1 = action(file, plat::txt("QE_LoadTextFile", "Carica text-query da file.."));
    connect(
        LoadqueryfromFile1, &QAction::triggered, this, &TQueryEdiitor_dlg::LoadqueryfromFile1Click);
    Savequerytofile1 = action(file, plat::txt("QE_SaveTextFile", "Salva text query su file.."));
    connect(Savequerytofile1, &QAction::triggered, this, &TQueryEdiitor_dlg::Savequerytofile1Click);
    // This has the same label as SaveFileQuery but another target: it rewrites the *.tqt text
    // file, while SaveFileQuery (Ctrl+S) rewrites the *.qrsv query file.
    Savechange2 = action(file, plat::txt("QE_SaveChanges", "Salva modifiche"));
    Savechange2->setObjectName(QStringLiteral("Savechange2"));
    connect(Savechange2, &QAction::triggered, this, &TQueryEdiitor_dlg::Savechange2Click);
    file->addSeparator();
    Recenti1 = file->addMenu(plat::txt("QE_RecentFiles", "Recenti"));
    connect(Recenti1, &QMenu::aboutToShow, this, [this] {
        // The side panel's list: the same component, read again (another editor may have
        // added a file).
        MRUQV2->ReadList(true);
        Recenti1->clear();
        for (const tMenuProjectList& e : MRUQV2->entries()) {
            // The path is copied so that the click handler keeps its own value after the list has
            // been read again.
            const QString path = e.File;
            // A single '&' in menu text marks a shortcut letter, so "R&D.qrsv" has to be written
            // "R&&D.qrsv" to be shown as it is. Only the label is changed; the handler opens the
            // plain path.
            QAction* a = Recenti1->addAction(QString(path).replace(u'&', QLatin1String("&&")));
            connect(a, &QAction::triggered, this, [this, path] { OpenRecentFile(path); });
        }
    });
    // The submenu starts empty; FillArchiveMenu gives it its entries.
    ArchivioQuery1 = file->addMenu(plat::txt("QE_ArchiveMenu", "Archivio Query.."));
    Gestionearchivioquery1
        = action(file, plat::txt("QE_ManageArchive", "Gestione archivio query.."));
    connect(Gestionearchivioquery1, &QAction::triggered, this,
        &TQueryEdiitor_dlg::Gestionearchivioquery1Click);

    // The file commands lead the tool bar.
    QAction* first = ToolBar1->actions().value(0);
    ToolBar1->insertActions(first, { OpenQuery, SaveAs, SaveFileQuery });
    ToolBar1->insertSeparator(first);

    // "Archivia" and "Salva come vista" stand before "Salva nel progetto".
    Button6 = new QPushButton(plat::txt("QE_Archive", "Archivia"), Button2->parentWidget());
    Button6->setObjectName(QStringLiteral("Button6"));
    Button10
        = new QPushButton(plat::txt("QE_SaveView", "Salva come vista"), Button2->parentWidget());
    Button10->setObjectName(QStringLiteral("Button10"));
    if (plat::FlowLayout* strip = stripOf(Button2)) {
        // Both buttons are inserted at the same index, so the later one pushes the earlier one to
        // the right. With Button2 at 3, the result is Button6 at 3, Button10 at 4 and Button2 at
        // 5.
        const int at = strip->indexOf(Button2);
        strip->insertWidget(at, Button10);
        strip->insertWidget(at, Button6);
    }
    connect(Button2, &QPushButton::clicked, this, &TQueryEdiitor_dlg::Button2Click);
    connect(Button6, &QPushButton::clicked, this, &TQueryEdiitor_dlg::Button6Click);
    connect(Button10, &QPushButton::clicked, this, &TQueryEdiitor_dlg::Button10Click);

    // What the nested editor builds, above everything.
    Panel1 = new QToolBar(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setMovable(false);
    Label1 = new QLabel(Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setPixelSize(27);
    Label1->setFont(big);
    Panel1->addWidget(Label1);
    // A row of its own above the tool bar.
    insertToolBar(ToolBar1, Panel1);
    insertToolBarBreak(ToolBar1);
    Panel1->hide();
}

// Does nothing until buildSaving has made the buttons, so a state change that comes earlier is
// harmless.
void TQueryEdiitor_dlg::saveStateChange()
{
    if (!Button6)
        return;
    const QueryEditorEnabling e = QueryEditorPresenter::Enabling(m_presenter->State(Memo1->text()));
    Button2->setEnabled(e.Run);
    Button6->setEnabled(e.Run);
    // Saving as a view asks for more than the other two buttons: the query must be runnable and
    // the presenter must also accept it as a view.
    Button10->setEnabled(e.Run && m_presenter->CanSaveAsView());
    // The two "Salva modifiche" commands write without asking for a file, so each one needs a file
    // name that is already known.
    SaveFileQuery->setEnabled(!m_presenter->QueryFileName.isEmpty());
    Savechange2->setEnabled(!m_presenter->TextFileName.isEmpty());
}

// Turns a new editor into the editor of a sub-query. Exactly one of InMode and UnionMode is set
// here, and Button2Click reads them to save and close without any question. The presenter and the
// model each keep their own copy of the mode, so both must be set.
void TQueryEdiitor_dlg::OpenNested(TQueryManagerQV* parent, bool unionMode, const QString& table,
    const QString& field, const QString& caption)
{
    QueryEditorPresenter& p = *m_presenter;
    p.ParentQuery = parent;
    p.InMode = !unionMode;
    p.UnionMode = unionMode;
    p.ParentTable = table;
    p.ParentField = field;
    // The sub-query is a plain SELECT (IN) or a part of the parent's UNION.
    m_model->NestedIn = !unionMode;
    m_model->NestedUnion = unionMode;
    // The parent's root manager is handed down, so an editor nested inside a nested one still
    // refers to the same root. Without a parent, or when the parent has no root, the model keeps
    // what it had.
    if (parent && parent->RootManager)
        m_model->RootManager = parent->RootManager;
    Label1->setText(caption);
    Panel1->show();
    Button2->setText(unionMode ? plat::txt("QE_SaveUnion", "Save rules Union..")
                               : plat::txt("QE_SaveIn", "Save rules IN.."));
    Button2->show();
    Button10->hide();
    // The sub-query starts with the diagram as the master, which is why the box that makes the
    // text the master is cleared.
    m_presenter->DiagramEdited();
    DisableSchema->setChecked(false);
}

// Without an importer or its tree there is nothing to refresh. An error is only shown and not
// passed on, because the save before it is already done. If the first refresh fails, the second is
// skipped.
void TQueryEdiitor_dlg::refreshTrees()
{
    TTreeViewImp* tree = Importer ? Importer->GetTreeViewImp() : nullptr;
    if (!tree)
        return;
    try {
        tree->core().RefreshOrg();
        tree->core().RefreshDestinazione();
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

// Takes one of three ways: a text-only query opens the rule menu, a sub-query is saved and the
// editor closes, and any other query is saved and goes on to afterSaved.
void TQueryEdiitor_dlg::Button2Click()
{
    // An action query's text becomes an import rule instead: the user picks when it runs.
    if (m_presenter->opening().TextOnly && !m_presenter->InMode && !m_presenter->UnionMode) {
        SyncText();
        // popup() returns at once. The choice arrives later in
        // Salvacomeregolainizioimportazione1Click, through the menu that buildTools fills.
        PopupRules->popup(QCursor::pos());
        return;
    }
    // The button is off while the save runs, so a second click cannot start another. Each way out
    // below either leads to StateChange or closes the editor.
    Button2->setEnabled(false);
    SyncText();
    const Check check = m_presenter->SaveQueryToProject(QString(), Memo1->text(), false);
    if (check != Check::Ok) {
        StateChange();
        return;
    }
    if (m_presenter->InMode || m_presenter->UnionMode) {
        close();
        return;
    }
    afterSaved(0);
}

// The common end of the two save buttons: closeKind is 0 from "Salva nel progetto" and 1 from
// "Salva come vista". It is stored only on Yes, and before close(), so that it is already set
// while the editor closes. Any other answer leaves the editor open.
void TQueryEdiitor_dlg::afterSaved(int closeKind)
{
    refreshTrees();
    StateChange();
    if (plat::Ui::instance().confirmCancel(plat::txt("QE_CloseManager", "Close the query manager?"),
            plat::Ui::Answer::Cancel, plat::txt("QE_ConfirmEn", "Confirm"))
        == plat::Ui::Answer::Yes) {
        m_presenter->CloseKind = closeKind;
        close();
    }
}

void TQueryEdiitor_dlg::Button10Click()
{
    if (!m_presenter->CanSaveAsView())
        return;
    SyncText();
    if (m_presenter->SaveAsView(Memo1->text()) != Check::Ok) {
        StateChange();
        return;
    }
    // The view is already saved at this point. A failed refresh of the list is only reported, and
    // the closing question still follows.
    try {
        ListViewSQL1->core().RefreshOrg();
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
    afterSaved(1);
}

// The shared last step for query files, text files and archived queries. With textMaster true the
// text rules: the presenter's DisableSchema is set, the model's schema check is off and the box is
// ticked. With false all three are the other way round.
void TQueryEdiitor_dlg::showLoaded(const QString& text, const QString& message, bool textMaster)
{
    PageControl1->setCurrentIndex(1);
    setText(text);
    m_presenter->DisableSchema = textMaster;
    m_model->CheckValidateSchema = !textMaster;
    // The flag is raised only around setChecked, so that a change made by this code can be told
    // from one made by the user.
    m_settingText = true;
    DisableSchema->setChecked(textMaster);
    m_settingText = false;
    // The message waits until the text and the mode are in place, so the user reads it with the
    // loaded query behind it.
    if (!message.isEmpty())
        plat::Ui::instance().warn(message);
    StateChange();
}

void TQueryEdiitor_dlg::Nuovaquery1Click()
{
    // When the presenter answers false, the current text stays as it is.
    if (!m_presenter->NewQuery())
        return;
    setText(QString());
    StateChange();
}

// Returns false after showing the error, and the text box then keeps its text, because showLoaded
// is reached only when the whole file was read.
bool TQueryEdiitor_dlg::openQueryFile(const QString& path, bool textMaster)
{
    QString message;
    QString text;
    try {
        text = m_presenter->OpenQueryFile(path, &message);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return false;
    }
    showLoaded(text, message, textMaster);
    return true;
}

void TQueryEdiitor_dlg::Caricaqueryschema1Click()
{
    const QString path = chooseQueryFile(plat::Ui::FileMode::Open, false,
        plat::txt("QE_OpenQueryFile", "Apri query file.."), m_presenter->QueryFileName);
    if (!path.isEmpty())
        openAndRemember(path);
}

// True means that the file is open. A failure to update the recent list is shown but does not
// change the result. The text passed on is the one showLoaded has just put in the box.
bool TQueryEdiitor_dlg::openAndRemember(const QString& path)
{
    if (!openQueryFile(path, true))
        return false;
    try {
        m_presenter->AddRecentFile(path, Memo1->text());
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
    return true;
}

void TQueryEdiitor_dlg::OpenRecentFile(const QString& path)
{
    // From the recent list the diagram is the master, and the list stays as it is.
    openQueryFile(path, false);
}

void TQueryEdiitor_dlg::Savequeryasfle1Click()
{
    // The name comes first because it makes the proposed file name: "Sales" gives "Sales.qrsv".
    // Refusing the name or cancelling the file dialog ends the command with nothing written.
    if (!m_presenter->AskFileQueryName())
        return;
    const QString path = chooseQueryFile(plat::Ui::FileMode::Save, false,
        plat::txt("QE_SaveQueryAs", "Save query con nome.."), m_presenter->QueryFileName,
        m_presenter->FileQueryName + QStringLiteral(".qrsv"));
    if (path.isEmpty())
        return;
    // The text box is read only after SyncText, here and in the other commands that write or
    // archive the text.
    SyncText();
    try {
        m_presenter->SaveQueryFileAs(path, Memo1->text());
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
    StateChange();
}

// Asks for no file, since the presenter writes to the query file it already knows. saveStateChange
// keeps the command off while there is none.
void TQueryEdiitor_dlg::Savechange1Click()
{
    SyncText();
    try {
        m_presenter->SaveQueryFileChanges(Memo1->text());
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

void TQueryEdiitor_dlg::LoadqueryfromFile1Click()
{
    const QString path = chooseQueryFile(plat::Ui::FileMode::Open, true,
        plat::txt("QE_LoadTextFile", "Carica text-query da file.."), m_presenter->TextFileName);
    if (path.isEmpty())
        return;
    // The file is read into a local first, so a failed read leaves the editor's text and mode
    // untouched.
    QString text;
    try {
        text = savedqueries::ReadTextFile(path);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return;
    }
    // A *.tqt file holds text and no diagram, so the presenter is told that the text was edited
    // and showLoaded makes the text the master.
    m_presenter->TextEdited();
    showLoaded(text, QString(), true);
}

void TQueryEdiitor_dlg::Savequerytofile1Click()
{
    // The refusal is checked before the file dialog, so the user does not pick a file for nothing.
    if (m_presenter->TextFileRefused()) {
        plat::Ui::instance().warn(plat::txt("QE_TextRefused",
            "Query in LocalSQL\nImpossibile salvare come testo.\nUsare Salva query..."));
        return;
    }
    const QString path = chooseQueryFile(plat::Ui::FileMode::Save, true,
        plat::txt("QE_SaveTextFile", "Salva text query su file.."), m_presenter->TextFileName);
    if (path.isEmpty())
        return;
    SyncText();
    try {
        savedqueries::WriteTextFile(path, Memo1->text());
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return;
    }
    // The name is kept only after the write succeeded. After a failure Savechange2Click goes on
    // writing to the earlier file.
    m_presenter->TextFileName = path;
    StateChange();
}

void TQueryEdiitor_dlg::Savechange2Click()
{
    const QString path = m_presenter->TextFileName;
    // A file that was deleted or moved in the meantime is not created again; the command then ends
    // without a message.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    SyncText();
    try {
        savedqueries::WriteTextFile(path, Memo1->text());
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

void TQueryEdiitor_dlg::Button6Click()
{
    Button6->setEnabled(false);
    SyncText();
    const int archived = m_presenter->Archive(Memo1->text());
    // Only the result 1 rebuilds the archive menu. StateChange follows in every case, as the
    // button was switched off above.
    if (archived == 1)
        FillArchiveMenu();
    StateChange();
}

// Rebuilds the submenu from the presenter's names. clear() also deletes the old entries that the
// menu owns, and their connections go with them. With no names the submenu is greyed.
void TQueryEdiitor_dlg::FillArchiveMenu()
{
    if (!ArchivioQuery1)
        return;
    ArchivioQuery1->clear();
    for (const QString& name : m_presenter->ArchiveNames()) {
        QAction* a = ArchivioQuery1->addAction(QString(name).replace(u'&', QLatin1String("&&")));
        connect(a, &QAction::triggered, this, [this, name] { OpenArchivedQuery(name); });
    }
    ArchivioQuery1->setEnabled(!ArchivioQuery1->isEmpty());
}

void TQueryEdiitor_dlg::OpenArchivedQuery(const QString& caption)
{
    QString text;
    QString message;
    // False leaves the text and the mode as they were; showLoaded runs only for a query that was
    // really opened.
    if (!m_presenter->OpenArchived(caption, text, &message))
        return;
    showLoaded(text, message, true);
}

void TQueryEdiitor_dlg::Gestionearchivioquery1Click()
{
    if (!ImportManager || !ImportManager->tblQueryList)
        return;
    // The table travels as a void pointer that was first cast to plat::DataSet*. The dialog must
    // cast it back to exactly that type, or the address could be wrong.
    const plat::Ui::DialogResult r = plat::Ui::instance().runDialog(QStringLiteral("TListQuerArch"),
        { { QStringLiteral("archive"),
            QVariant::fromValue<void*>(
                static_cast<plat::DataSet*>(ImportManager->tblQueryList)) } });
    // When the dialog gives no such output, the empty value reads as false and the menu is left
    // alone.
    if (r.outputs.value(QStringLiteral("ArchiveChanged")).toBool())
        FillArchiveMenu();
}
