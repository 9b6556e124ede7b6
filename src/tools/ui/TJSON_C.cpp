/*
 * Edits a JSON text and shows it as a table, with a file browser beside it and a page for trying
 * extractions. A file comes in through OpenFile(), which settles unsaved edits, reads the text,
 * sets NomeFile and the head mode, fills both editors and runs convert(); the core fills its table
 * and showTable() binds it to the grid. Drill-down and Home take the same way through the core.
 * Two flags tie this together: m_loading marks changes the code makes itself, and m_head says the
 * editor holds only the start of NomeFile, so converting and saving work from the file.
 */
#include "tools/ui/TJSON_C.h"

#include "grid/ui/TDBGridImport.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "sql/ui/TBarraSQL.h"
#include "sql/ui/TSynMemoSQL.h"
#include "tools/core/BrowserFolder.h"
#include "tools/core/TJSON_CCore.h"
#include "tools/ui/FilePages.h"
#include "web/core/JsonRecords.h"
#include "widgets/ui/FileBrowserPanel.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

using plat::txt;

namespace {

// The folder is restored and written under this one section name; the two uses must stay the same
// or the remembered folder is lost.
const QString kJsonSection = QStringLiteral("JSON");

// Takes the general exception type because a conversion can also throw errors that are not
// plat::Error; those carry only what(), which is read as UTF-8.
void showJsonError(const std::exception& e)
{
    const auto* pe = dynamic_cast<const plat::Error*>(&e);
    plat::Ui::instance().error(pe ? pe->message() : QString::fromUtf8(e.what()));
}

} // namespace

TJSON_C::TJSON_C(QWidget* parent)
    : QWidget(parent)
    , m_core(std::make_unique<TJSON_CCore>())
{
    setObjectName(QStringLiteral("TJSON_C"));
    setWindowTitle(txt("TJSON_C_Caption", "JSON_C"));

    Label1 = new QLabel(txt("TJSON_C_Label1", "Espandi elementi"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(140);
    Edit1->setMaximumWidth(220);
    CheckBox1 = new QCheckBox(txt("TJSON_C_CheckBox1", "Espandi sub record"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Button2 = filepages::button(this, "Button2", txt("TJSON_C_Button2", "Apri file JSON"));
    Button3 = filepages::button(this, "Button3", txt("TJSON_C_Button3", "Converti Testo JSON"));
    Button4 = filepages::button(this, "Button4", txt("TJSON_C_Button4", "Identa JSON"));
    bsave = filepages::button(this, "bsave", txt("TJSON_C_bsave", "Salva modifiche"));
    bsaveAs = filepages::button(this, "bsaveAs", txt("TJSON_C_bsaveAs", "Salva con nome.."));
    Button8 = filepages::button(this, "Button8", txt("TJSON_C_Button8", "Base64 Selezione"));
    Button10 = filepages::button(this, "Button10", txt("TJSON_C_Button10", "Bynary Selezione"));
    Button1 = filepages::button(this, "Button1", txt("TJSON_C_Button1", "Chiudi"));
    // Nothing is loaded or selected yet: SynEdit1Change() and OpenFile() switch the save buttons
    // on later, selectionStatus() the other two.
    for (QPushButton* b : { bsave, bsaveAs, Button8, Button10 })
        b->setEnabled(false);
    Info = new QLabel(this);
    Info->setObjectName(QStringLiteral("Info"));
    Info->setWordWrap(true);
    Info->hide();

    // makePages() fills in the page, bar, editor and grid pointers passed to it, so every line
    // that uses them, such as the parent of Button5, has to come after it.
    filepages::makePages(this, TSynMemoSQL::Highlighter::Json,
        txt("TJSON_C_TabSheet1", "JSON Testo"), PageControl1, TabSheet1, BarraSQL1, SynEdit1,
        TabSheet2, DBGrid1);
    SynEdit1->setEdgeColumn(5000);
    DBGrid1->core().DisableCustomDClick = true;
    // The table is filled on a thread of its own: the grid lets go of it first.
    m_core->OnBeforeFill = [this] { DBGrid1->core().setDataSet(nullptr); };
    Button5 = filepages::button(TabSheet2, "Button5", txt("TJSON_C_Button5", "Modulo"));
    Button6 = filepages::button(TabSheet2, "Button6", txt("TJSON_C_Button6", "Home"));
    auto* gridButtons = new QHBoxLayout;
    gridButtons->addWidget(Button5);
    gridButtons->addWidget(Button6);
    gridButtons->addStretch();
    filepages::addGridPage(
        PageControl1, TabSheet2, DBGrid1, gridButtons, txt("TJSON_C_TabSheet2", "DataSet"));

    // The page has an editor of its own: OpenFile() puts the same text in both, but later edits in
    // one do not reach the other.
    Test = new QWidget(PageControl1);
    Test->setObjectName(QStringLiteral("Test"));
    Root = new QLabel(txt("TJSON_C_Root", "Root"), Test);
    Edit3 = new QLineEdit(Test);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setPlaceholderText(QStringLiteral("payload.headers"));
    Edit3->setToolTip(QStringLiteral("payload.headers"));
    Keys = new QLabel(txt("TJSON_C_Keys", "Keys"), Test);
    Edit4 = new QLineEdit(Test);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Edit4->setPlaceholderText(QStringLiteral("name:Received?value"));
    Edit4->setToolTip(QStringLiteral("name:Received?value"));
    Button7 = filepages::button(Test, "Button7", txt("TJSON_C_Button7", "Estrai"));
    Button11 = filepages::button(Test, "Button11", txt("TJSON_C_Button4", "Identa JSON"));
    Button12 = filepages::button(Test, "Button12", QStringLiteral("Button12"));
    Button12->hide();
    SynMemoSQL1 = new TSynMemoSQL(Test);
    SynMemoSQL1->setObjectName(QStringLiteral("SynMemoSQL1"));
    SynMemoSQL1->SetHighlighter(TSynMemoSQL::Highlighter::Json);
    Memo1 = new QPlainTextEdit(Test);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* testHead = new QHBoxLayout;
    testHead->addWidget(Root);
    testHead->addWidget(Edit3, 1);
    testHead->addWidget(Keys);
    testHead->addWidget(Edit4, 1);
    testHead->addWidget(Button7);
    testHead->addWidget(Button11);
    testHead->addWidget(Button12);
    auto* page3 = new QVBoxLayout(Test);
    page3->setContentsMargins(0, 0, 0, 0);
    page3->addLayout(testHead);
    page3->addWidget(SynMemoSQL1, 3);
    page3->addWidget(Memo1, 2);
    PageControl1->addTab(Test, txt("TJSON_C_Test", "Test"));

    Browser
        = new FileBrowserPanel(QStringLiteral("Json File|*.json|Json text file|*.txt|All File|*.*"),
            QStringLiteral("*.json"), this);

    auto* tools = new QGridLayout;
    tools->addWidget(Label1, 0, 0);
    tools->addWidget(Edit1, 0, 1);
    tools->addWidget(CheckBox1, 0, 2);
    tools->addWidget(Button2, 0, 3);
    tools->addWidget(Button3, 0, 4);
    tools->addWidget(Button4, 0, 5);
    tools->addWidget(bsave, 1, 3);
    tools->addWidget(bsaveAs, 1, 4);
    tools->addWidget(Button8, 1, 5);
    tools->addWidget(Button10, 1, 6);
    tools->setColumnStretch(7, 1);
    tools->addWidget(Button1, 0, 8);
    tools->addWidget(Info, 2, 0, 1, 9);
    filepages::arrange(this, Browser, tools, PageControl1);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    // Escape closes the window as "Chiudi" does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Limits the shortcut to moments when the focus is in this widget or a child, so a docked
    // window does not take Escape from the rest of the main window.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button11, &QPushButton::clicked, this, [this] { Button11Click(); });
    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    connect(Button8, &QPushButton::clicked, this, [this] { Button8Click(); });
    connect(Button10, &QPushButton::clicked, this, [this] { Button10Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(bsave, &QPushButton::clicked, this, [this] { bsaveClick(); });
    connect(bsaveAs, &QPushButton::clicked, this, [this] { bsaveAsClick(); });
    // The table must stand on the clicked record before the drill-down reads its field. Model rows
    // count from 0 and record numbers from 1, so a double click on row 4 moves to record 5.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (plat::DataSet* ds = DBGrid1->dataSet(); ds && index.isValid() && ds->Active())
            ds->setRecNo(index.row() + 1);
        DBGrid1DblClick();
    });
    BarraSQL1->OnChangeMemo = [this](QsciScintilla*) { SynEdit1Change(); };
    BarraSQL1->OnChangeStatus
        = [this](QsciScintilla* memo) { selectionStatus(memo && memo->hasSelectedText()); };
    // The editor of the Test page reports its selection by this signal; both editors drive the
    // same two buttons, and selection() decides later which one is read.
    connect(SynMemoSQL1, &QsciScintilla::selectionChanged, this,
        [this] { selectionStatus(SynMemoSQL1->hasSelectedText()); });
    Browser->OnSelect = [this](const QString& path) { FileListBox1Change(path); };
    Browser->OnActivate = [this](const QString& path) { FileListBox1DblClick(path); };
}

// Members are destroyed before the QWidget base deletes its children, so the grid outlives m_core
// and would otherwise still point at its table.
TJSON_C::~TJSON_C()
{
    // The grid lets go of the table before the core frees it.
    DBGrid1->core().setDataSet(nullptr);
}

// FileListBox1Change() ignores the browser as long as Avviato is false, so selections reported
// before the first show load nothing.
void TJSON_C::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    filepages::restoreFolderOnce(Browser, kJsonSection, Avviato);
}

void TJSON_C::closeEvent(QCloseEvent* event)
{
    // The main window takes a docked window away when it closes itself: the edits are
    // offered for saving then too (there is no staying open).
    if (m_modified
        && plat::Ui::instance().confirm(
               txt("TJSON_C_AskSave", "Il testo JSON è stato modificato. Salvare le modifiche?"),
               plat::Ui::Answer::Yes, txt("TJSON_C_Caption", "JSON_C"))
            == plat::Ui::Answer::Yes) {
        if (!NomeFile.isEmpty() && QFileInfo::exists(NomeFile))
            bsaveClick();
        else
            bsaveAsClick();
    }
    // Cleared whatever the answer, so a second close event does not ask again.
    m_modified = false;
    // Button1Click() may already have written the folder; the flag keeps it from being written
    // twice.
    if (!m_folderSaved) {
        m_folderSaved = true;
        BrowserFolder::Write(kJsonSection, Browser->Directory());
    }
    QWidget::closeEvent(event);
}

// Returns true when the caller may go on. "No" leaves m_modified set: the caller clears it once
// the text is really given up, so if OpenFile() then fails to read the new file, the edits still
// count as unsaved.
bool TJSON_C::AskSave()
{
    if (!m_modified)
        return true;
    const auto answer = plat::Ui::instance().confirmCancel(
        txt("TJSON_C_AskSave", "Il testo JSON è stato modificato. Salvare le modifiche?"),
        plat::Ui::Answer::Cancel, txt("TJSON_C_Caption", "JSON_C"));
    if (answer == plat::Ui::Answer::Cancel)
        return false;
    if (answer == plat::Ui::Answer::No)
        return true;
    // Saving in place needs a file that is still on disk; a typed text, or a file deleted
    // meanwhile, asks for a name instead.
    if (!NomeFile.isEmpty() && QFileInfo::exists(NomeFile))
        bsaveClick();
    else
        bsaveAsClick();
    // Only a completed save clears m_modified. After a write error or a cancelled file dialog it
    // is still set, so the answer is false and the text stays.
    return !m_modified;
}

void TJSON_C::Button1Click()
{
    if (!AskSave())
        return;
    // Cleared before closing, otherwise closeEvent() would ask a second time about edits the user
    // has just chosen to drop.
    m_modified = false;
    BrowserFolder::Write(kJsonSection, Browser->Directory());
    m_folderSaved = true;
    if (OnChiudi)
        OnChiudi();
    else
        close();
}

// Runs for typed changes and for setText() alike. During a load m_loading keeps the text from
// counting as edited, while a reformatting asked for by the user does mark it.
void TJSON_C::SynEdit1Change()
{
    if (!m_loading)
        m_modified = true;
    bsaveAs->setEnabled(true);
    bsave->setEnabled(!m_head && !NomeFile.isEmpty() && QFileInfo::exists(NomeFile));
}

// Switches everything that depends on whether the editor holds the whole file, in both directions,
// so opening a small file after a large one restores the buttons and tips. It is also the one
// place that hides Info, and so removes an old cancel note.
void TJSON_C::headMode(bool on, qint64 fileSize)
{
    m_head = on;
    SynEdit1->setReadOnly(on);
    Info->setVisible(on);
    // With the default HeadBytes, a file of 20971520 bytes gives "20.0" MB and 1048576 / 1024 =
    // 1024 KB.
    if (on)
        Info->setText(txt("TJSON_C_Head",
            "Il file (%1 MB) è troppo grande per l'editor: ne mostra solo l'inizio (%2 KB), in "
            "sola lettura; la conversione legge il file intero.")
                          .arg(double(fileSize) / (1024 * 1024), 0, 'f', 1)
                          .arg(HeadBytes / 1024));
    bsave->setToolTip(on ? txt("TJSON_C_HeadNoSave",
                          "L'editor mostra solo l'inizio del file: non c'è nulla da salvare e "
                          "il file resta intero.")
                         : QString());
    bsaveAs->setToolTip(on ? txt("TJSON_C_HeadSaveAs",
                            "Salva una copia del file intero (l'editor ne mostra solo l'inizio)")
                           : QString());
    Button4->setEnabled(!on);
    Button4->setToolTip(on ? txt("TJSON_C_HeadNoIndent",
                            "L'editor mostra solo l'inizio del file: il file non si reindenta qui.")
                           : QString());
}

void TJSON_C::selectionStatus(bool selected)
{
    Button8->setEnabled(selected);
    Button10->setEnabled(selected);
}

// OnBeforeFill takes the table away from the grid before a fill, so each path after a conversion,
// failed and cancelled ones included, has to come through here or the grid stays without data.
void TJSON_C::showTable()
{
    plat::MemTable& table = m_core->FDMemTable1();
    DBGrid1->core().setDataSet(nullptr);
    DBGrid1->core().setDataSet(&table);
    DBGrid1->Optimize();
}

// Converts the whole document: from the file when the editor holds only its head, since a cut text
// is not complete JSON, otherwise from the editor with its unsaved edits. A cancel is caught ahead
// of the general handler, so it gives a note in Info and not an error message.
void TJSON_C::convert()
{
    try {
        if (m_head)
            m_core->ConvertFile(NomeFile, Edit1->text(), CheckBox1->isChecked());
        else
            m_core->Convert(SynEdit1->text(), Edit1->text(), CheckBox1->isChecked());
    } catch (const JsonReadCancelled&) {
        showTable();
        Info->setText(txt("TJSON_C_Cancelled", "Conversione annullata"));
        Info->show();
        return;
    } catch (const std::exception& e) {
        showTable();
        showJsonError(e);
        return;
    }
    showTable();
    // With sub records expanded the editor text is reformatted too, but never a head. Comparing
    // first avoids a setText() that would mark an unchanged text as modified.
    if (CheckBox1->isChecked() && !m_head) {
        try {
            const QString formatted = TJSON_CCore::IndentaJSON(SynEdit1->text());
            if (formatted != SynEdit1->text())
                SynEdit1->setText(formatted);
        } catch (const plat::Error&) {
            // The text converted, so it is JSON.
        }
    }
}

void TJSON_C::Button3Click()
{
    convert();
}

// Serves both editors. The head check stands here as well as in the disabled Button4, so a direct
// call to Button4Click() cannot reformat a cut text either.
void TJSON_C::indent(TSynMemoSQL* editor)
{
    if (editor == SynEdit1 && m_head)
        return;
    try {
        const QString formatted = TJSON_CCore::IndentaJSON(editor->text());
        if (formatted != editor->text())
            editor->setText(formatted);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(
            txt("TJSON_C_NotValid", "JSON not valid") + QLatin1Char('\n') + e.message());
    }
}

void TJSON_C::Button4Click()
{
    indent(SynEdit1);
}

void TJSON_C::Button11Click()
{
    indent(SynMemoSQL1);
}

// Any page other than the first, the grid page included, reads the selection of the Test page's
// editor.
QString TJSON_C::selection() const
{
    return PageControl1->currentWidget() == TabSheet1 ? SynEdit1->selectedText()
                                                      : SynMemoSQL1->selectedText();
}

void TJSON_C::Button8Click()
{
    // Read before the page changes, because selection() depends on which page is current.
    const QString selected = selection();
    if (selected.isEmpty())
        return;
    Memo1->setPlainText(TJSON_CCore::Base64Selection(selected));
    PageControl1->setCurrentWidget(Test);
}

void TJSON_C::Button10Click()
{
    const QString selected = selection();
    if (selected.isEmpty())
        return;
    Memo1->setPlainText(TJSON_CCore::BinarySelection(selected));
}

// Works on the Test page's own text, not on the main editor. The memo is cleared first, so a
// search that finds nothing leaves it empty; otherwise each result is appended as its own
// paragraph.
void TJSON_C::Button7Click()
{
    Memo1->clear();
    const QStringList found
        = TJSON_CCore::Estrai(SynMemoSQL1->text(), Edit3->text(), Edit4->text());
    for (const QString& text : found)
        Memo1->appendPlainText(text);
}

void TJSON_C::Button5Click()
{
    if (DBGrid1->dataSet() && DBGrid1->dataSet()->Active())
        DBGrid1->Modulo();
}

// The core says whether there is a new table to show; on false the grid stays as it is. Cancel and
// errors end as in convert(), with the table bound again first.
void TJSON_C::Button6Click()
{
    try {
        if (m_core->Home(Edit1->text()))
            showTable();
    } catch (const JsonReadCancelled&) {
        showTable();
        Info->setText(txt("TJSON_C_Cancelled", "Conversione annullata"));
        Info->show();
    } catch (const std::exception& e) {
        showTable();
        showJsonError(e);
    }
}

// Relies on the record set by the doubleClicked handler: the field gives only the column name, and
// the core takes the value from the current record.
void TJSON_C::DBGrid1DblClick()
{
    const plat::Field* field = DBGrid1->SelectedField();
    if (!field)
        return;
    try {
        if (m_core->DrillDown(field->FieldName()))
            showTable();
    } catch (const JsonReadCancelled&) {
        showTable();
        Info->setText(txt("TJSON_C_Cancelled", "Conversione annullata"));
        Info->show();
    } catch (const std::exception& e) {
        showTable();
        showJsonError(e);
    }
}

bool TJSON_C::OpenFile(const QString& fileName, bool moveBrowser)
{
    // An empty name, as from a cancelled file dialog, stops here before any question about unsaved
    // edits.
    if (fileName.isEmpty() || !AskSave())
        return false;
    // The limit itself still counts as whole: with the default, 16777216 bytes are read completely
    // and 16777217 show only the head.
    const qint64 size = QFileInfo(fileName).size();
    const bool head = size > WholeFileLimit;
    QString text;
    // The text is read before any member changes, so a file that cannot be read leaves the editor,
    // NomeFile and the edits as they were.
    try {
        text = head ? TJSON_CCore::ReadHead(fileName, HeadBytes) : TJSON_CCore::ReadFile(fileName);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return false;
    }
    // NomeFile and the head mode must be set before setText() and convert(): the change handler
    // tests both for the save button, and the conversion of a large file reads NomeFile.
    NomeFile = fileName;
    m_loading = true;
    headMode(head, size);
    SynEdit1->setText(text);
    SynMemoSQL1->setText(text);
    // Lets go of this copy before the conversion starts to use memory of its own.
    text.clear();
    convert();
    m_loading = false;
    m_modified = false;
    if (moveBrowser) {
        Browser->SetDirectory(QFileInfo(fileName).absolutePath());
        // Selecting the file makes the browser report it; m_loading keeps that report from
        // starting another load.
        m_loading = true;
        Browser->SelectFile(QFileInfo(fileName).fileName());
        m_loading = false;
    }
    bsaveAs->setEnabled(true);
    bsave->setEnabled(!m_head && QFileInfo::exists(NomeFile));
    return true;
}

void TJSON_C::Button2Click()
{
    plat::Ui::FileRequest request;
    request.title = txt("TJSON_C_Button2", "Apri file JSON");
    request.folder = Browser->Directory();
    request.filter = QStringLiteral("File json|*.json|File JSON|*.JSON");
    request.defaultExt = QStringLiteral("json");
    OpenFile(plat::Ui::instance().chooseFile(request), true);
}

void TJSON_C::FileListBox1Change(const QString& path)
{
    // Passes over reports made before the first show or by the code itself, the file already open,
    // and entries that are not files, such as folders.
    if (!Avviato || m_loading || path == NomeFile || !QFileInfo(path).isFile())
        return;
    if (!OpenFile(path, false)) {
        // The list shows the file the editor holds.
        m_loading = true;
        if (!NomeFile.isEmpty())
            Browser->SelectFile(QFileInfo(NomeFile).fileName());
        m_loading = false;
    }
}

// Unlike a selection, a double click on the open file reloads it when it has edits; OpenFile()
// asks first, and "No" drops them for the text on disk.
void TJSON_C::FileListBox1DblClick(const QString& path)
{
    if (path == NomeFile && !m_modified)
        return;
    OpenFile(path, false);
}

void TJSON_C::save(const QString& fileName)
{
    try {
        // The head of a large file is never written over a file: the file itself is copied.
        if (m_head) {
            // Compared as files and not as strings, so two spellings of one path do not copy the
            // file onto itself.
            if (QFileInfo(fileName) != QFileInfo(NomeFile))
                TJSON_CCore::CopyFile(NomeFile, fileName);
        } else {
            TJSON_CCore::SaveFile(fileName, SynEdit1->text());
        }
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return;
    }
    // Reached only after a successful write. After a head is saved under another name, NomeFile is
    // the copy, and later conversions read that.
    NomeFile = fileName;
    m_modified = false;
    bsave->setEnabled(!m_head);
}

void TJSON_C::bsaveClick()
{
    // A head shown is the file's own start: the file stays as it is.
    if (NomeFile.isEmpty() || m_head)
        return;
    save(NomeFile);
}

void TJSON_C::bsaveAsClick()
{
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Save;
    request.title = txt("TJSON_C_bsaveAs", "Salva con nome..");
    request.folder = Browser->Directory();
    request.fileName = NomeFile;
    request.filter = QStringLiteral("File json|*.json|File JSON|*.JSON");
    request.defaultExt = QStringLiteral("json");
    const QString fileName = plat::Ui::instance().chooseFile(request);
    if (fileName.isEmpty())
        return;
    save(fileName);
    // Refreshing and selecting make the browser report changes; without m_loading they could load
    // a file over the editor.
    m_loading = true;
    Browser->Refresh();
    Browser->SelectFile(QFileInfo(fileName).fileName());
    m_loading = false;
}
