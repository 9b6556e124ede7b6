/*
 * Takes an XML file from disk into an editor and from there into a table shown in a grid. OpenFile
 * reads the text, format re-indents it, Button3Click has the core convert it, and showTable binds
 * the core's table to the grid. m_head decides the source of a conversion: the editor's text, or
 * the file named by m_current when the editor holds only its beginning. The core owns the table,
 * so the grid must let go of it before a conversion and before the window is destroyed.
 * m_handedBack is shared by both ways of closing, so OnChiudi runs at most once.
 */
#include "tools/ui/TXML_C.h"

#include "grid/ui/TDBGridImport.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "sql/ui/TBarraSQL.h"
#include "sql/ui/TSynMemoSQL.h"
#include "tools/core/BrowserFolder.h"
#include "tools/core/TXML_CCore.h"
#include "tools/ui/FilePages.h"
#include "widgets/ui/FileBrowserPanel.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

using plat::txt;

namespace {

// Used for restoring the browser's folder as well as for writing it, so both must keep the same
// section.
const QString kXmlSection = QStringLiteral("XML");

} // namespace

TXML_C::TXML_C(QWidget* parent)
    : QWidget(parent)
    , m_core(std::make_unique<TXML_CCore>())
{
    setObjectName(QStringLiteral("TXML_C"));
    setWindowTitle(txt("TXML_C_Caption", "XML_C"));
    Button2 = filepages::button(this, "Button2", txt("TXML_C_Button2", "Apri file XML"));
    Button3 = filepages::button(this, "Button3", txt("TXML_C_Button3", "Converti Testo XML"));
    Button4 = filepages::button(this, "Button4", txt("TXML_C_Button4", "Identa XML"));
    Button1 = filepages::button(this, "Button1", txt("TXML_C_Button1", "Chiudi"));

    // The page, editor and grid members are null until this call fills them, so it has to come
    // before anything that uses TabSheet2 or DBGrid1.
    filepages::makePages(this, TSynMemoSQL::Highlighter::Xml, txt("TXML_C_TabSheet1", "XML Text"),
        PageControl1, TabSheet1, BarraSQL1, SynEdit1, TabSheet2, DBGrid1);
    Button5 = filepages::button(TabSheet2, "Button5", txt("TXML_C_Button5", "Modulo"));
    LLeftOut = new QLabel(TabSheet2);
    LLeftOut->setObjectName(QStringLiteral("LLeftOut"));
    LLeftOut->setWordWrap(true);
    LLeftOut->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* gridButtons = new QHBoxLayout;
    gridButtons->addWidget(Button5);
    gridButtons->addWidget(LLeftOut, 1);
    filepages::addGridPage(
        PageControl1, TabSheet2, DBGrid1, gridButtons, txt("TXML_C_TabSheet2", "DataSet"));

    Info = new QLabel(this);
    Info->setObjectName(QStringLiteral("Info"));
    Info->setWordWrap(true);
    Info->hide();

    Browser = new FileBrowserPanel(
        QStringLiteral("XML File|*.xml|All File|*.*"), QStringLiteral("*.xml"), this);

    auto* tools = new QHBoxLayout;
    tools->addWidget(Button2);
    tools->addWidget(Button3);
    tools->addWidget(Button4);
    tools->addStretch();
    tools->addWidget(Button1);
    auto* toolRows = new QVBoxLayout;
    toolRows->addLayout(tools);
    toolRows->addWidget(Info);
    filepages::arrange(this, Browser, toolRows, PageControl1);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    // Escape closes the window as "Chiudi" does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Limits Escape to when the focus is in this window or one of its children, so that it does
    // not act for the rest of a main window that docks it.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    Browser->OnSelect = [this](const QString& path) { FileListBox1Change(path); };
    Browser->OnActivate = [this](const QString& path) { FileListBox1DblClick(path); };
}

TXML_C::~TXML_C()
{
    // The core is freed with the members, while the grid, a child widget, lives until the QWidget
    // base destructor. Without this the grid would still point to a freed table.
    DBGrid1->core().setDataSet(nullptr);
}

void TXML_C::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // FileListBox1Change ignores selections while Avviato is false, so filling the browser for the
    // first time does not open a file.
    filepages::restoreFolderOnce(Browser, kXmlSection, Avviato);
}

void TXML_C::closeEvent(QCloseEvent* event)
{
    BrowserFolder::Write(kXmlSection, Browser->Directory());
    QWidget::closeEvent(event);
    // Skipped when Button1Click has already handed the window back. The flag is set before the
    // call, so a close made from inside OnChiudi does not call it again.
    if (!m_handedBack) {
        m_handedBack = true;
        if (OnChiudi)
            OnChiudi();
    }
}

void TXML_C::Button1Click()
{
    // With a handler set, the window is handed over instead of closed, so the folder is written
    // here rather than left to closeEvent. Nothing is touched after OnChiudi. Without a handler,
    // or on a second call, close() does the work.
    if (OnChiudi && !m_handedBack) {
        m_handedBack = true;
        BrowserFolder::Write(kXmlSection, Browser->Directory());
        OnChiudi();
        return;
    }
    close();
}

void TXML_C::showTable()
{
    // The core's table is the same object each time, so passing null first makes the grid go
    // through a real change of data set.
    DBGrid1->core().setDataSet(nullptr);
    DBGrid1->core().setDataSet(&m_core->FDMemTable1());
    DBGrid1->Optimize();
}

void TXML_C::headMode(bool on, qint64 fileSize)
{
    // Sets everything that depends on the mode in one place, for on and off alike. For a file of
    // 41943040 bytes and the default HeadBytes of 1048576, the note reads 40.0 MB and 1024 KB.
    m_head = on;
    m_fileSize = fileSize;
    SynEdit1->setReadOnly(on);
    Info->setVisible(on);
    if (on)
        Info->setText(txt("TXML_C_Head",
            "Il file (%1 MB) è troppo grande per l'editor: ne mostra solo l'inizio (%2 KB), in "
            "sola lettura; la conversione legge il file intero.")
                          .arg(double(fileSize) / (1024 * 1024), 0, 'f', 1)
                          .arg(HeadBytes / 1024));
    Button4->setEnabled(!on);
    Button4->setToolTip(on ? txt("TXML_C_HeadNoIndent",
                            "L'editor mostra solo l'inizio del file: il file non si reindenta qui.")
                           : QString());
}

bool TXML_C::format()
{
    // The head of a large file is the file's own start, shown as it is.
    if (m_head)
        return true;
    try {
        const QString formatted = TXML_CCore::Format(SynEdit1->text());
        // Text already in its formatted form is not set again.
        if (formatted != SynEdit1->text())
            SynEdit1->setText(formatted);
        return true;
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return false;
    }
}

void TXML_C::Button3Click()
{
    LLeftOut->clear();
    // A note of an earlier cancel goes; that of a head shown stays.
    headMode(m_head, m_fileSize);
    // The table is emptied and filled beside the window: the grid lets it go meanwhile.
    DBGrid1->core().setDataSet(nullptr);
    try {
        // A head is not a complete document, so the conversion then goes to the file on disk.
        if (m_head)
            m_core->ConvertFile(m_current);
        else
            m_core->Convert(SynEdit1->text());
    } catch (const XmlReadCancelled&) {
        showTable();
        // Borrows the label of the head note; the headMode call at the next conversion or opening
        // puts the right state back.
        Info->setText(txt("TXML_C_Cancelled", "Conversione annullata"));
        Info->show();
        return;
    } catch (const plat::Error& e) {
        showTable();
        plat::Ui::instance().error(e.message());
        return;
    }
    showTable();
    LLeftOut->setText(m_core->LeftOut());
}

void TXML_C::Button4Click()
{
    format();
}

void TXML_C::Button5Click()
{
    if (DBGrid1->dataSet() && DBGrid1->dataSet()->Active())
        DBGrid1->Modulo();
}

bool TXML_C::OpenFile(const QString& fileName, bool moveBrowser)
{
    // Cancelling the file dialog arrives here as an empty name and ends without a message.
    if (fileName.isEmpty())
        return false;
    // The limit itself still counts as whole: by default 16777216 bytes are loaded entirely, and
    // one byte more gives a head. A missing file has size 0 and so goes to ReadFile.
    const qint64 size = QFileInfo(fileName).size();
    const bool head = size > WholeFileLimit;
    QString text;
    try {
        text = head ? TXML_CCore::ReadHead(fileName, HeadBytes) : TXML_CCore::ReadFile(fileName);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return false;
    }
    // Nothing has changed up to here, so a failed read leaves the earlier file in place. The name
    // and the mode must be set before format and Button3Click, which depend on them.
    m_current = fileName;
    headMode(head, size);
    SynEdit1->setText(text);
    text.clear();
    // A text that cannot be formatted stays in the editor unconverted, and the result is still
    // true, since the file was read.
    if (format())
        Button3Click();
    if (moveBrowser) {
        Browser->SetDirectory(QFileInfo(fileName).absolutePath());
        // Selecting the file can call back into FileListBox1Change, which returns while m_loading
        // is set, so the file is not opened twice.
        m_loading = true;
        Browser->SelectFile(QFileInfo(fileName).fileName());
        m_loading = false;
    }
    return true;
}

void TXML_C::Button2Click()
{
    plat::Ui::FileRequest request;
    request.title = txt("TXML_C_Button2", "Apri file XML");
    request.folder = Browser->Directory();
    request.filter = QStringLiteral("File xml|*.xml|File XML|*.XML");
    request.defaultExt = QStringLiteral("xml");
    OpenFile(plat::Ui::instance().chooseFile(request), true);
}

void TXML_C::FileListBox1Change(const QString& path)
{
    if (!Avviato || m_loading || path == m_current || !QFileInfo(path).isFile())
        return;
    OpenFile(path, false);
}

void TXML_C::FileListBox1DblClick(const QString& path)
{
    // Has none of the checks of a plain selection, so a double click on the current file reads it
    // from disk again.
    OpenFile(path, false);
}
