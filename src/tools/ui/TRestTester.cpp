/*
 * Runs a REST client window on top of an engine and a core that do the requests and the files. The
 * constructor builds the controls, wraps some of them as sinks the engine writes into and connects
 * the handlers. A send gathers the controls into a RestSetup, sets up the HTTP client, hands the
 * setup over and navigates; the reply comes back through the sinks and becomes grid rows when a
 * reply page is changed. Requests started here run between beginBusy and endBusy, which also
 * finish a close asked meanwhile. Loading a file fills the controls with m_loading raised, so the
 * change handlers stay quiet.
 */
#include "tools/ui/TRestTester.h"

#include "grid/ui/TDBGridImport.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/sys/Process.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "project/core/ProxySettings.h"
#include "sql/ui/TBarraSQL.h"
#include "sql/ui/TSynMemoSQL.h"
#include "tools/core/BrowserFolder.h"
#include "web/core/JsonTree.h"
#include "web/core/RestSinks.h"
#include "web/core/TJSONtoDataSet.h"
#include "web/core/TOAut2JSON.h"
#include "web/core/TWebModule1.h"
#include "web/ui/TFileListBoxRest.h"
#include "widgets/core/TListRecentModel.h"
#include "widgets/core/TMRUQV.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

using plat::txt;

namespace {

// The section under which showEvent reads the browser's folder and closeEvent writes it.
const QString kRestSection = QStringLiteral("REST");

// The UTF-8 form of text in a buffer of its exact size (a whole-text conversion reserves
// three bytes per character), converted a piece at a time.
QByteArray exactUtf8(const QString& text)
{
    // A first pass counts the bytes so that the buffer is reserved once. Each half of a surrogate
    // pair counts 2, giving 4 for the pair; "a", "é" and "€" count 1, 2 and 3, so 6 together.
    qsizetype size = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        size += u < 0x80 ? 1 : u < 0x800 ? 2 : QChar::isSurrogate(u) ? 2 : 3;
    }
    QByteArray out;
    out.reserve(size);
    // The temporary made by each conversion is limited to one piece, about a million UTF-16 units,
    // however long the text is.
    constexpr qsizetype kPiece = 1 << 20;
    for (qsizetype at = 0; at < text.size();) {
        // The piece is shortened below only when more text follows it, and then n is the full
        // piece size, so it stays above zero and the loop moves on.
        qsizetype n = std::min(kPiece, text.size() - at);
        // A pair of surrogates stays in one piece.
        if (at + n < text.size() && text.at(at + n - 1).isHighSurrogate())
            --n;
        out += QStringView(text).mid(at, n).toUtf8();
        at += n;
    }
    return out;
}

// The window's text controls as the engine's sinks. Whatever reaches them was masked by the
// engine already.
class EditorSink : public RestTextSink {
public:
    // large, when given, takes the UTF-8 bytes of a text longer than largeChars instead of the
    // editor (and an empty array when a text is shown whole).
    explicit EditorSink(TSynMemoSQL* editor, std::function<void(QByteArray&&)> large = {},
        const qsizetype* largeChars = nullptr)
        : m_editor(editor)
        , m_large(std::move(large))
        , m_largeChars(largeChars)
    {
    }
    void setText(const QString& text) override
    {
        // An empty array ends the large-reply state, which also makes the editor writable again
        // and hides the note, before the new text goes in.
        if (m_large)
            m_large(QByteArray());
        m_editor->setText(text);
    }
    // The editor keeps the text in UTF-8: the caller's copy is converted into a buffer of the
    // exact size and let go before the editor takes the bytes, so that a reply of hundreds of
    // megabytes is not held twice, and no copy of it is kept for undoing.
    void takeText(QString&& text) override
    {
        // The limit is read through a pointer at each reply, so a changed value applies to the
        // next one. It counts UTF-16 units, not bytes.
        if (m_large && m_largeChars && text.size() > *m_largeChars) {
            QByteArray bytes = exactUtf8(text);
            text = QString();
            m_large(std::move(bytes));
            return;
        }
        if (m_large)
            m_large(QByteArray());
        // Raw UTF-8 would be misread by an editor set to another encoding, so that case goes
        // through the ordinary setText.
        if (!m_editor->isUtf8()) {
            m_editor->setText(text);
            return;
        }
        QByteArray bytes = exactUtf8(text);
        text = QString();
        // Scintilla refuses changes to a read-only document, so the state is lifted for the swap
        // and put back afterwards.
        const bool readOnly = m_editor->isReadOnly();
        m_editor->setReadOnly(false);
        m_editor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        // With collection off, the old and the new text are not recorded as an undo step. The undo
        // buffer is emptied on both sides of the swap because its steps would refer to text that
        // is gone.
        m_editor->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0UL);
        m_editor->SendScintilla(QsciScintillaBase::SCI_SETTEXT, bytes.constData());
        bytes = QByteArray();
        m_editor->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1UL);
        m_editor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        m_editor->setReadOnly(readOnly);
    }
    void append(const QString& line) override
    {
        // The whole text is read and set again, so a call costs as much as what is already there.
        // The first line goes in without a leading line break.
        m_editor->setText(m_editor->text().isEmpty() ? line : m_editor->text() + u'\n' + line);
    }
    QString text() const override { return m_editor->text(); }

private:
    // Not owned: the editor is a child widget of the window, while the sinks are members of it and
    // are destroyed first.
    TSynMemoSQL* m_editor;
    std::function<void(QByteArray&&)> m_large;
    const qsizetype* m_largeChars;
};

class MemoSink : public RestTextSink {
public:
    explicit MemoSink(QPlainTextEdit* memo)
        : m_memo(memo)
    {
    }
    void setText(const QString& text) override { m_memo->setPlainText(text); }
    void append(const QString& line) override { m_memo->appendPlainText(line); }
    QString text() const override { return m_memo->toPlainText(); }

private:
    QPlainTextEdit* m_memo;
};

class LabelSink : public RestTextSink {
public:
    explicit LabelSink(QLabel* label)
        : m_label(label)
    {
    }
    void setText(const QString& text) override { m_label->setText(text); }
    // A label has room for one message, so appending replaces the text instead of adding to it.
    void append(const QString& line) override { m_label->setText(line); }
    QString text() const override { return m_label->text(); }

private:
    QLabel* m_label;
};

class BarSink : public RestProgressSink {
public:
    explicit BarSink(QProgressBar* bar)
        : m_bar(bar)
    {
    }
    void setMaximum(int maximum) override { m_bar->setMaximum(maximum); }
    void setPosition(int position) override { m_bar->setValue(position); }
    int position() const override { return m_bar->value(); }

private:
    QProgressBar* m_bar;
};

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    // The caption stays whole when the layout is short of room.
    b->setMinimumWidth(b->sizeHint().width());
    return b;
}

QLineEdit* edit(QWidget* parent, const char* name, const QString& text = {})
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& text)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QComboBox* combo(QWidget* parent, const char* name, const QStringList& items, bool editable)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    c->addItems(items);
    return c;
}

// Limits typing to digits but accepts an empty text and sets no upper bound, so whoever reads the
// field still checks the range. The edit is the validator's parent and frees it.
void digitsOnly(QLineEdit* e)
{
    e->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
}

// A plat::Error carries its message as a QString; the text of other exceptions is read as UTF-8.
void showError(const std::exception& e)
{
    const auto* pe = dynamic_cast<const plat::Error*>(&e);
    plat::Ui::instance().error(pe ? pe->message() : QString::fromUtf8(e.what()));
}

// The method colours, matched exactly: false for any other text.
bool methodColours(const QString& method, QColor& back, QColor& text)
{
    struct Colour {
        const char* method;
        QColor back;
        QColor text;
    };
    // "get" or "GET " matches nothing here, and then the caller's two colours are left as they
    // were.
    static const Colour colours[] = {
        { "DELETE", QColor(255, 0, 0), Qt::white },
        { "GET", QColor(60, 157, 255), Qt::white },
        { "POST", QColor(40, 150, 37), Qt::white },
        { "PUT", QColor(255, 165, 74), Qt::white },
        { "PATCH", QColor(255, 221, 187), Qt::black },
    };
    for (const Colour& c : colours)
        if (method == QLatin1String(c.method)) {
            back = c.back;
            text = c.text;
            return true;
        }
    return false;
}

// The method colours of the combos' items.
void colourMethods(QComboBox* box)
{
    QColor back, text;
    for (int i = 0; i < box->count(); ++i)
        if (methodColours(box->itemText(i), back, text)) {
            box->setItemData(i, back, Qt::BackgroundRole);
            box->setItemData(i, text, Qt::ForegroundRole);
        }
}

// The cells of the API list's method column in the method colours; a "PATCH" cell also gets
// black text, the others keep the grid's font.
class MethodCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base call fills the option from the model, so it must come first: run later, it
        // would overwrite the colours set below.
        QStyledItemDelegate::initStyleOption(option, index);
        QColor back, text;
        const QString method = index.data(Qt::DisplayRole).toString();
        if (!methodColours(method, back, text))
            return;
        option->backgroundBrush = back;
        if (method == QLatin1String("PATCH"))
            option->palette.setColor(QPalette::Text, text);
    }
};

// The closed combo takes the colours of its method too.
void colourCurrentMethod(QComboBox* box)
{
    // Reads the colours that colourMethods stored with the items, so that must have run before.
    // With no item selected, or one without colours, the style sheet is cleared and the box looks
    // plain again.
    const QVariant back = box->currentData(Qt::BackgroundRole);
    const QVariant text = box->currentData(Qt::ForegroundRole);
    if (!back.isValid()) {
        box->setStyleSheet(QString());
        return;
    }
    box->setStyleSheet(QStringLiteral("QComboBox { background-color: %1; color: %2; }")
                           .arg(back.value<QColor>().name(), text.value<QColor>().name()));
}

void followMethodColours(QComboBox* box)
{
    colourMethods(box);
    colourCurrentMethod(box);
    // This signal also fires for changes made by code, so the closed box follows a method loaded
    // from a file as well as one the user picks. The box is the context, which ends the connection
    // with it.
    QObject::connect(
        box, &QComboBox::currentIndexChanged, box, [box] { colourCurrentMethod(box); });
}

} // namespace

// The build steps depend on each other: pages need PageControl1, arrange needs the finished
// widgets and layouts, and the connect steps dereference controls from several pages. The edits
// are connected after loadRecent, so filling the URL box at the start is not taken for a change by
// the user.
TRestTester::TRestTester(QWidget* parent)
    : QWidget(parent)
    , m_engine(std::make_unique<TOAut2JSON>())
    , m_core(std::make_unique<TRestTesterCore>(*m_engine))
    , m_listener(std::make_unique<TWebModule1>())
    , m_result(std::make_unique<plat::MemTable>())
    , m_converter(std::make_unique<TJSONtoDataSet>())
{
    setObjectName(QStringLiteral("TRestTester"));
    setWindowTitle(txt("TRestTester_Caption", "Rest tester"));

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* file = MainMenu1->addMenu(txt("TRestTester_File", "File"));
    ApriRecenti = file->addMenu(txt("TRestTester_ApriRecenti", "Apri recenti.."));
    MenuSalva = file->addAction(txt("TRestTester_MenuSalva", "Salva"));
    MenuChiudi = file->addAction(txt("TRestTester_MenuChiudi", "Chiudi"));

    // Also makes the model of recent files that loadRecent hands to MRUQV1.
    buildSide();

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* request = new QWidget(PageControl1);
    request->setObjectName(QStringLiteral("TabRequest"));
    // Must run before buildAuth, which hides RefreshToken and links its visibility to the
    // authorization kind; the button is made here.
    buildRequest(request);
    PageControl1->addTab(request, txt("TRestTester_TabRequest", "Request"));
    auto* params = new QWidget(PageControl1);
    params->setObjectName(QStringLiteral("TabParametri"));
    buildParams(params);
    PageControl1->addTab(params, txt("TRestTester_TabParametri", "Parametri"));
    auto* auth = new QWidget(PageControl1);
    auth->setObjectName(QStringLiteral("TabAuthentication"));
    buildAuth(auth);
    PageControl1->addTab(auth, txt("TRestTester_TabAuthentication", "Authentication"));
    auto* connection = new QWidget(PageControl1);
    connection->setObjectName(QStringLiteral("TabConnessione"));
    buildConnection(connection);
    PageControl1->addTab(connection, txt("TRestTester_TabConnessione", "Connessione"));
    buildSwagger();
    QVBoxLayout* actions = buildActions();
    buildApiList();
    buildReply();
    QVBoxLayout* replyButtons = buildReplyButtons();
    arrange(actions, replyButtons);
    bindEngine();
    loadRecent();
    connectButtons();
    connectEdits();
    addShortcuts();
    // Brings the authorization page in line with the kind the combo starts on. It stands last
    // because it goes through URLChange, which touches controls of other pages.
    cboAutorizeClick();
}

// The page of the Swagger file and its contact.
void TRestTester::buildSwagger()
{
    auto* swagger = new QWidget(PageControl1);
    swagger->setObjectName(QStringLiteral("TabSwagger"));
    Edit1 = edit(swagger, "Edit1");
    Button19 = button(swagger, "Button19", txt("TRestTester_Button19", "Apri"));
    Edit2 = edit(swagger, "Edit2");
    {
        auto* grid = new QGridLayout(swagger);
        grid->addWidget(new QLabel(txt("TRestTester_LSwagger", "Swagger"), swagger), 0, 0);
        grid->addWidget(Edit1, 0, 1);
        grid->addWidget(Button19, 0, 2);
        grid->addWidget(new QLabel(txt("TRestTester_LContatto", "Contatto"), swagger), 1, 0);
        grid->addWidget(Edit2, 1, 1);
        grid->setRowStretch(2, 1);
    }
    PageControl1->addTab(swagger, txt("TRestTester_TabSwagger", "Swagger"));
}

// The buttons beside the request pages, in a column.
QVBoxLayout* TRestTester::buildActions()
{
    Button1 = button(this, "Button1", txt("TRestTester_Button1", "Send request (ctrl+r)"));
    bCancel = button(this, "bCancel", txt("TRestTester_bCancel", "Annulla"));
    bCancel->setToolTip(
        txt("TRestTester_bCancelHint", "Interrompe la richiesta o l'autorizzazione in corso"));
    bCancel->setEnabled(false);
    Button3 = button(this, "Button3", txt("TRestTester_Button3", "Apri progetto"));
    Button2 = button(this, "Button2", txt("TRestTester_Button2", "Salva progetto con nome.."));
    Save = button(this, "Save", txt("TRestTester_Save", "Salva (ctrl+s)"));
    // Turned on by the change handlers, and by them only while CurrentFile names a file.
    Save->setEnabled(false);
    Button7 = button(this, "Button7", txt("TRestTester_Button7", "Identa JSON"));
    Button7->setEnabled(false);
    Button10 = button(this, "Button10", txt("TRestTester_Button10", "Crea da - Carica schema"));
    Button10->setToolTip(
        txt("TRestTester_Button10Hint", "Crea un nuovo progetto da uno schema JSON"));
    CheckBox4 = check(this, "CheckBox4", txt("TRestTester_CheckBox4", "Auto-Timer-Send"));
    // Becomes available after a send that raised no exception, so the repeated sending starts from
    // a request that has already run once.
    CheckBox4->setEnabled(false);
    auto* actions = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*> {
             Button1, bCancel, Button3, Button2, Save, Button7, Button10, CheckBox4 })
        actions->addWidget(w);
    actions->addStretch(1);
    return actions;
}

// The API list, hidden until it is asked for.
void TRestTester::buildApiList()
{
    PListURL = new QWidget(this);
    PListURL->setObjectName(QStringLiteral("PListURL"));
    DBGridImport2 = new TDBGridImport(PListURL);
    DBGridImport2->setObjectName(QStringLiteral("DBGridImport2"));
    // The labels are set on the fields before the table is attached, so the grid takes its
    // captions from them.
    m_core->tbl_URLList()
        .FieldByName(QStringLiteral("Caption"))
        ->setDisplayLabel(txt("TRestTester_Descrizione", "Descrizione"));
    m_core->tbl_URLList()
        .FieldByName(QStringLiteral("Method"))
        ->setDisplayLabel(txt("TRestTester_LMethod", "Method"));
    DBGridImport2->core().setDataSet(&m_core->tbl_URLList());
    DBGridImport2->setMinimumHeight(150);
    // The column is looked up by field name, so the coloured cells stay on the method if the
    // table's fields are put in another order.
    DBGridImport2->setItemDelegateForColumn(
        m_core->tbl_URLList().FieldByName(QStringLiteral("Method"))->Index(),
        new MethodCellDelegate(DBGridImport2));
    Button15 = button(PListURL, "Button15", txt("TRestTester_Modulo", "Modulo"));
    Button13 = button(PListURL, "Button13", txt("TRestTester_Button13", "Chiudi lista"));
    Button16 = button(PListURL, "Button16", txt("TRestTester_Button16", "Conferma"));
    {
        auto* bar = new QHBoxLayout;
        bar->addWidget(Button15);
        bar->addStretch(1);
        bar->addWidget(Button13);
        bar->addWidget(Button16);
        auto* lay = new QVBoxLayout(PListURL);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(DBGridImport2, 1);
        lay->addLayout(bar);
    }
    // More than looks: Button1Click takes the current row of this list into the request whenever
    // the panel is visible.
    PListURL->hide();
}

// The reply: its text, its rows as a grid, the actions on each result, its header.
void TRestTester::buildReply()
{
    PageControl2 = new QTabWidget(this);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    TabResponse = new QWidget(PageControl2);
    TabResponse->setObjectName(QStringLiteral("TabResponse"));
    Memo1 = new TSynMemoSQL(TabResponse);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->SetHighlighter(TSynMemoSQL::Highlighter::Json);
    LStatus = new QLabel(TabResponse);
    LStatus->setObjectName(QStringLiteral("LStatus"));
    LStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ReplyNote = new QLabel(TabResponse);
    ReplyNote->setObjectName(QStringLiteral("ReplyNote"));
    ReplyNote->setWordWrap(true);
    ReplyNote->hide();
    {
        auto* lay = new QVBoxLayout(TabResponse);
        lay->addWidget(LStatus);
        lay->addWidget(ReplyNote);
        lay->addWidget(Memo1, 1);
    }
    PageControl2->addTab(TabResponse, txt("TRestTester_TabResponse", "Response"));
    auto* gridPage = new QWidget(PageControl2);
    gridPage->setObjectName(QStringLiteral("TabGrid"));
    Root = edit(gridPage, "Root");
    Button17 = button(gridPage, "Button17", txt("TRestTester_Button17", "Home"));
    Button18 = button(gridPage, "Button18", txt("TRestTester_Modulo", "Modulo"));
    DBGridImport1 = new TDBGridImport(gridPage);
    DBGridImport1->setObjectName(QStringLiteral("DBGridImport1"));
    // Double clicks are handled in connectEdits, which opens a nested value as a table of its own.
    DBGridImport1->core().DisableCustomDClick = true;
    {
        auto* bar = new QHBoxLayout;
        bar->addWidget(new QLabel(txt("TRestTester_LRoot", "Root element"), gridPage));
        bar->addWidget(Root, 1);
        bar->addWidget(Button17);
        bar->addWidget(Button18);
        auto* lay = new QVBoxLayout(gridPage);
        lay->addLayout(bar);
        lay->addWidget(DBGridImport1, 1);
    }
    PageControl2->addTab(gridPage, txt("TRestTester_TabGrid", "JSon to DataSet"));
    auto* actionsPage = new QWidget(PageControl2);
    actionsPage->setObjectName(QStringLiteral("TabActions"));
    Action_cbo = combo(actionsPage, "Action_cbo", TRestTesterCore::Methods(), false);
    followMethodColours(Action_cbo);
    Action_URL = edit(actionsPage, "Action_URL", QStringLiteral("URL"));
    Action_Root = edit(actionsPage, "Action_Root");
    Action_key = edit(actionsPage, "Action_key");
    cboAutoStart
        = check(actionsPage, "cboAutoStart", txt("TRestTester_cboAutoStart", "Abilita azioni"));
    Button9 = button(actionsPage, "Button9", txt("TRestTester_Button9", "Button9"));
    Memo2 = new QPlainTextEdit(actionsPage);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    {
        auto* grid = new QGridLayout(actionsPage);
        grid->addWidget(
            new QLabel(txt("TRestTester_LActions", "Esegui su ogni risultato"), actionsPage), 0, 0,
            1, 4);
        grid->addWidget(Action_cbo, 1, 0);
        grid->addWidget(Action_URL, 1, 1, 1, 3);
        grid->addWidget(new QLabel(txt("TRestTester_LRoot", "Root element"), actionsPage), 2, 0);
        grid->addWidget(Action_Root, 2, 1);
        grid->addWidget(new QLabel(txt("TRestTester_LKey", "Key Extract"), actionsPage), 2, 2);
        grid->addWidget(Action_key, 2, 3);
        grid->addWidget(cboAutoStart, 3, 0);
        grid->addWidget(Button9, 3, 3);
        grid->addWidget(Memo2, 4, 0, 1, 4);
        grid->setRowStretch(4, 1);
    }
    PageControl2->addTab(actionsPage, txt("TRestTester_TabActions", "Actions"));
    MHader = new QPlainTextEdit(PageControl2);
    MHader->setObjectName(QStringLiteral("MHader"));
    // Closes the page to typing only; the header sink can still write, since setPlainText and
    // appendPlainText work on a read-only editor.
    MHader->setReadOnly(true);
    PageControl2->addTab(MHader, txt("TRestTester_TabHeader", "Header"));
}

// The buttons beside the reply, and the status line's controls.
QVBoxLayout* TRestTester::buildReplyButtons()
{
    Button6 = button(this, "Button6", txt("TRestTester_Button7", "Identa JSON"));
    // Turned on by a reply that contains a brace or by typing in the reply.
    Button6->setEnabled(false);
    bEstrai = button(this, "bEstrai", txt("TRestTester_bEstrai", "Estrai dal risultato.."));
    bEstrai->setEnabled(false);
    OpenJSONEd = button(this, "OpenJSONEd", txt("TRestTester_OpenJSONEd", "JSON Editor"));
    LInfo = new QLabel(this);
    LInfo->setObjectName(QStringLiteral("LInfo"));
    LInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    Button8 = button(this, "Button8", txt("TRestTester_Button8", "Chiudi"));
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);

    auto* replyButtons = new QVBoxLayout;
    replyButtons->addWidget(Button6);
    replyButtons->addWidget(bEstrai);
    replyButtons->addWidget(OpenJSONEd);
    replyButtons->addStretch(1);
    return replyButtons;
}

// The request above the reply, the side list on the left, the status line below.
void TRestTester::arrange(QVBoxLayout* actions, QVBoxLayout* replyButtons)
{
    // The layouts built earlier have no parent until they are added here; adding them hands them,
    // and the placing of their widgets, to this window.
    auto* top = new QHBoxLayout;
    top->addWidget(PageControl1, 1);
    top->addLayout(actions);
    auto* topWidget = new QWidget(this);
    auto* topLay = new QVBoxLayout(topWidget);
    topLay->setContentsMargins(0, 0, 0, 0);
    topLay->addLayout(top, 1);
    topLay->addWidget(PListURL);
    auto* bottomWidget = new QWidget(this);
    auto* bottom = new QHBoxLayout(bottomWidget);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(PageControl2, 1);
    bottom->addLayout(replyButtons);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(topWidget);
    split->addWidget(bottomWidget);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    auto* status = new QHBoxLayout;
    status->addWidget(LInfo, 1);
    status->addWidget(ProgressBar1);
    status->addWidget(Button8);
    auto* right = new QVBoxLayout;
    right->addWidget(split, 1);
    right->addLayout(status);
    auto* mainRow = new QHBoxLayout;
    mainRow->addWidget(SplitView);
    mainRow->addLayout(right, 1);
    auto* root = new QVBoxLayout(this);
    // The window is a plain QWidget, which has no menu bar place of its own, so the layout
    // reserves the strip at the top.
    root->setMenuBar(MainMenu1);
    root->addLayout(mainRow, 1);
}

// The engine's sinks and tables.
void TRestTester::bindEngine()
{
    // A text over WholeReplyChars goes to showLargeReply as bytes instead of into the editor.
    m_memo1Sink = std::make_unique<EditorSink>(
        Memo1, [this](QByteArray&& bytes) { showLargeReply(std::move(bytes)); }, &WholeReplyChars);
    m_headerSink = std::make_unique<MemoSink>(MHader);
    m_memo2Sink = std::make_unique<MemoSink>(Memo2);
    m_infoSink = std::make_unique<LabelSink>(LInfo);
    m_progressSink = std::make_unique<BarSink>(ProgressBar1);
    TOAut2JSON& e = *m_engine;
    // The engine gets plain pointers. The sinks belong to this window and must live as long as the
    // engine may write a reply.
    e.MemoResult = m_memo1Sink.get();
    e.MemoHader = m_headerSink.get();
    e.Memo2 = m_memo2Sink.get();
    e.LabelInfo = m_infoSink.get();
    e.ProgressBar = m_progressSink.get();
    // One table is shared by the engine, the converter and the reply grid, which is why the grid
    // is detached before its contents are replaced.
    e.FDMemTableResult = m_result.get();
    plat::MemTable* listTable = &m_core->tbl_URLList();
    // The engine works on the same list the API grid shows, and Button16Click takes its row from
    // it.
    e.tblListURL = listTable;
    e.RedirectListener = m_listener.get();
    e.OnStartWeb = [this] { OAut2JSON1StartWeb(); };
    e.OnEndWeb = [this] { OAut2JSON1EndWeb(); };
    e.OnUpdateControlText = [this] { Token->setText(m_engine->getToken()); };
    // Entry 6 is the one for which cboAutorizeClick shows the OAuth2 page. Texts other than
    // "OAUTH2" leave the choice alone.
    e.OnSetAuth = [this](const QString& text) {
        if (text == QLatin1String("OAUTH2")) {
            // The pages follow when the kind is clicked.
            const QSignalBlocker block(cboAutorize);
            cboAutorize->setCurrentIndex(6);
        }
    };
}

// The recent list and the URL history.
void TRestTester::loadRecent()
{
    m_core->LoadUrlHistory(TRestTesterCore::urlHistoryFile());
    refreshUrlItems();
    URL->setCurrentText(QString());
    MRUQV1 = new TMRUQV(this);
    MRUQV1->setObjectName(QStringLiteral("MRUQV1"));
    MRUQV1->MaxFile = 40;
    MRUQV1->FileIni = plat::joinPath(plat::Folders::userDir(), QStringLiteral("c_rest.ini"));
    MRUQV1->SetListaRecenti(m_recentModel);
    // Opens without adding the file again, so picking a recent file does not rewrite the recent
    // list.
    MRUQV1->OnClickItemFile = [this](const QString& f) { OpenConfig(f, false); };
    connect(MRUQV1, &TMRUQV::changed, this, [this] { refreshRecentMenu(); });
}

void TRestTester::connectButtons()
{
    connect(MenuSalva, &QAction::triggered, this, [this] { SaveClick(); });
    // Goes through the button, so the menu gets the same treatment of a running request.
    connect(MenuChiudi, &QAction::triggered, this, [this] { Button8->click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Save, &QPushButton::clicked, this, [this] { SaveClick(); });
    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(Button10, &QPushButton::clicked, this, [this] { Button10Click(); });
    connect(Button16, &QPushButton::clicked, this, [this] { Button16Click(); });
    connect(Button13, &QPushButton::clicked, PListURL, &QWidget::hide);
    connect(Button17, &QPushButton::clicked, this, [this] { Button17Click(); });
    connect(Button19, &QPushButton::clicked, this, [this] { Button19Click(); });
    connect(bEstrai, &QPushButton::clicked, this, [this] { bEstraiClick(); });
    // The form needs rows to show; before the first conversion the grid may have no data set, or a
    // closed one.
    connect(Button18, &QPushButton::clicked, this, [this] {
        if (DBGridImport1->dataSet() && DBGridImport1->dataSet()->Active())
            DBGridImport1->Modulo();
    });
    connect(Button15, &QPushButton::clicked, this, [this] {
        if (m_core->tbl_URLList().RecordCount() > 0)
            DBGridImport2->Modulo();
    });
    connect(Button9, &QPushButton::clicked, this, [this] {
        // A refusal means something is already running. The handler must then leave without
        // endBusy, which would release the controls of that other request.
        if (!beginBusy())
            return;
        try {
            m_engine->GetResult(Action_URL->text());
        } catch (const std::exception& ex) {
            showFailure(ex);
        }
        endBusy();
    });
    connect(bCancel, &QPushButton::clicked, this, [this] { cancelRunning(false); });
    connect(OpenJSONEd, &QPushButton::clicked, this, [this] {
        if (OnJsonEditor)
            OnJsonEditor();
    });
    connect(Button8, &QPushButton::clicked, this, [this] {
        // The engine and the window must outlive the request under way: it is cancelled
        // first, and the window goes once it has ended.
        if (m_busy || m_engine->Busy()) {
            cancelRunning(true);
            return;
        }
        // A host that holds this window supplies its own way to close it; without one the widget
        // closes itself.
        if (OnChiudi)
            OnChiudi();
        else
            close();
    });
}

// The edits and choices that change the request or its authorization.
void TRestTester::connectEdits()
{
    connect(CheckBox4, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            Timer1->start();
        else
            Timer1->stop();
    });
    // A tick that falls during a request finds the button disabled and is dropped, so sends do not
    // pile up when a reply takes longer than the interval.
    connect(Timer1, &QTimer::timeout, this, [this] {
        if (Button1->isEnabled())
            Button1Click();
    });
    // Limited to the text page: on the grid page the button is turned on by a successful
    // conversion and does not depend on a selection.
    connect(Memo1, &QsciScintilla::selectionChanged, this, [this] {
        if (PageControl2->currentWidget() == TabResponse)
            bEstrai->setEnabled(Memo1->hasSelectedText());
    });
    // The focus tells typing apart from text the engine puts in while the user is elsewhere; a
    // reply gets its own check in Button1Click.
    connect(Memo1, &QsciScintilla::textChanged, this, [this] {
        if (!m_loading && Memo1->hasFocus())
            Button6->setEnabled(true);
    });
    // Runs at each page change, whichever page comes up. Text that cannot be shown as a grid is
    // left alone by the methods behind it.
    connect(PageControl2, &QTabWidget::currentChanged, this, [this] { showReplyInGrid(); });
    connect(
        DBGridImport1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
            // Grid rows count from 0 and record numbers from 1, so the first row is record 1. The
            // record is moved before the handler reads the value.
            if (plat::DataSet* ds = DBGridImport1->dataSet(); ds && index.isValid() && ds->Active())
                ds->setRecNo(index.row() + 1);
            DBGridImport1DblClick();
        });
    connect(URL->lineEdit(), &QLineEdit::returnPressed, this, [this] { Button1Click(); });
    // These signals also fire when code sets the text; URLChange returns while m_loading is up.
    for (QComboBox* c : { cboMethod, URL, Action_cbo, cbo1 })
        connect(c, &QComboBox::currentTextChanged, this, [this] { URLChange(); });
    // textEdited reports typing and not setText, so loading a file does not come through here.
    for (QLineEdit* le : { TimeOut, TimeOutS, EditPort, Action_URL })
        connect(le, &QLineEdit::textEdited, this, [this] { URLChange(); });
    for (QCheckBox* c : { SSL2, SSL3, TLS1, TLS11, TLS12, TLS13 })
        connect(c, &QCheckBox::toggled, this, [this] { URLChange(); });
    connect(body, &QsciScintilla::textChanged, this, [this] {
        if (!m_loading)
            URLChange();
    });
    // These fields do not touch the parameter grid or the name suggestions, so the lighter
    // handler, which just turns Save on, is enough.
    for (QLineEdit* le : { eResource, KeyName, KeyValue, Token, URL_Bearer, User_Bearer,
             Pass_Bearer, UserName, Password, AccesToken, HeaderPrefix, Edit1, Edit2, Edit3 })
        connect(le, &QLineEdit::textEdited, this, [this] { Edit1Change(); });
    connect(cboContent, &QComboBox::currentTextChanged, this, [this] { Edit1Change(); });
}

void TRestTester::addShortcuts()
{
    auto* send = new QShortcut(QKeySequence(QStringLiteral("Ctrl+R")), this);
    // The window can sit docked beside others, so the keys act only while the focus is inside it.
    send->setContext(Qt::WidgetWithChildrenShortcut);
    connect(send, &QShortcut::activated, this, [this] {
        if (Button1->isEnabled())
            Button1Click();
    });
    auto* save = new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), this);
    save->setContext(Qt::WidgetWithChildrenShortcut);
    connect(save, &QShortcut::activated, this, [this] {
        if (Save->isEnabled())
            SaveClick();
    });
}

TRestTester::~TRestTester()
{
    // Stops the engine and the listener before anything is taken apart, since the engine's
    // callbacks and sinks lead back into this window.
    m_engine->Cancel();
    m_listener->Close();
    try {
        m_core->SaveUrlHistory(TRestTesterCore::urlHistoryFile());
    } catch (const plat::Error&) {
        // The history is a convenience; a window going away does not stop on it.
    }
    // The tables belong to members, which are destroyed before the child widgets. Grids still
    // attached at that point would refer to freed tables.
    DBGridImport1->core().setDataSet(nullptr);
    DBGridImport2->core().setDataSet(nullptr);
    DBGrid2->core().setDataSet(nullptr);
}

void TRestTester::buildSide()
{
    SplitView = new QWidget(this);
    SplitView->setObjectName(QStringLiteral("SplitView"));
    SplitView->setFixedWidth(250);
    MenuVirtualImage = new QToolButton(SplitView);
    MenuVirtualImage->setObjectName(QStringLiteral("MenuVirtualImage"));
    MenuVirtualImage->setText(QStringLiteral("☰"));
    SpeedButton12 = new QToolButton(SplitView);
    SpeedButton12->setObjectName(QStringLiteral("SpeedButton12"));
    SpeedButton12->setText(txt("TRestTester_SpeedButton12", "File / Recenti"));
    SpeedButton12->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* strip = new QHBoxLayout;
    strip->addWidget(MenuVirtualImage);
    strip->addWidget(SpeedButton12);
    strip->addStretch(1);

    NavPanel = new QWidget(SplitView);
    NavPanel->setObjectName(QStringLiteral("NavPanel"));
    UsersButton = button(NavPanel, "UsersButton", txt("TRestTester_UsersButton", "Desktop"));
    DashboardButton
        = button(NavPanel, "DashboardButton", txt("TRestTester_DashboardButton", "Documenti"));
    AcctsButton = button(NavPanel, "AcctsButton", txt("TRestTester_AcctsButton", "Recenti"));
    m_dirs = new QFileSystemModel(this);
    m_dirs->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_dirs->setRootPath(QDir::rootPath());
    DirectoryListBox1 = new QTreeView(NavPanel);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setModel(m_dirs);
    // Column 0 holds the folder names; size, type and date are left out of the narrow panel.
    for (int c = 1; c < m_dirs->columnCount(); ++c)
        DirectoryListBox1->hideColumn(c);
    DirectoryListBox1->header()->hide();
    FilterComboBox1 = combo(NavPanel, "FilterComboBox1",
        { QStringLiteral("Rest config (*.rest)"), QStringLiteral("All File (*.*)") }, false);
    FileListBox1 = new TFileListBoxRest(NavPanel);
    FileListBox1->setMask(QStringLiteral("*.rest"));
    auto* nav = new QVBoxLayout(NavPanel);
    nav->setContentsMargins(0, 0, 0, 0);
    auto* folders = new QHBoxLayout;
    folders->addWidget(UsersButton);
    folders->addWidget(DashboardButton);
    folders->addWidget(AcctsButton);
    nav->addLayout(folders);
    nav->addWidget(DirectoryListBox1, 1);
    nav->addWidget(FilterComboBox1);
    nav->addWidget(FileListBox1, 1);

    RecentPanel = new QWidget(SplitView);
    RecentPanel->setObjectName(QStringLiteral("RecentPanel"));
    SearchBox1 = edit(RecentPanel, "SearchBox1");
    SearchBox1->setPlaceholderText(txt("TRestTester_SearchBox1", "Cerca"));
    // An installed maker can supply its own list, fed with the search box and the open and delete
    // actions. Without one, or when it returns no view, the plain list below is built.
    if (recentListMaker())
        m_recent = recentListMaker()(
            RecentPanel, SearchBox1, [this](const QString& f) { OpenConfig(f, false); },
            [this] { ListRecent1DeleteItem(); });
    if (!m_recent.view) {
        auto* model = new TListRecentModel(this);
        model->Drawing = TListRecentModel::TypeDrawing::rest;
        auto* view = new QListView(RecentPanel);
        view->setModel(model);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The rest of the window reaches the list through these two functions, so it does not
        // matter which kind of view was made. A current row of -1 means none.
        m_recent = { view, model,
            [view] {
                const QModelIndex i = view->currentIndex();
                return i.isValid() ? i.row() : -1;
            },
            [view, model](int row) { view->setCurrentIndex(model->index(row)); } };
        connect(view, &QAbstractItemView::doubleClicked, this, [this, model](const QModelIndex& i) {
            if (const tMenuProjectList* e = model->entry(i.row()))
                OpenConfig(e->File, false);
        });
        auto* del = new QShortcut(QKeySequence::Delete, view);
        // Works only while the list has the focus, so Delete in the search box still deletes a
        // character.
        del->setContext(Qt::WidgetShortcut);
        connect(del, &QShortcut::activated, this, [this] { ListRecent1DeleteItem(); });
        connect(SearchBox1, &QLineEdit::textChanged, this, [view, model](const QString& text) {
            // Rows are hidden, not removed, so a view row keeps its number in the model and
            // entry(row) stays right. An empty search shows them again.
            for (int row = 0; row < model->rowCount(); ++row) {
                const tMenuProjectList* e = model->entry(row);
                view->setRowHidden(
                    row, !text.isEmpty() && e && !e->File.contains(text, Qt::CaseInsensitive));
            }
        });
    }
    ListRecent1 = m_recent.view;
    ListRecent1->setObjectName(QStringLiteral("ListRecent1"));
    m_recentModel = m_recent.model;
    auto* recent = new QVBoxLayout(RecentPanel);
    recent->setContentsMargins(0, 0, 0, 0);
    recent->addWidget(SearchBox1);
    recent->addWidget(ListRecent1, 1);
    // The recent list shows first; the browser's buttons wait for it to be switched.
    NavPanel->hide();

    auto* side = new QVBoxLayout(SplitView);
    side->setContentsMargins(0, 0, 0, 0);
    side->addLayout(strip);
    side->addWidget(NavPanel, 1);
    side->addWidget(RecentPanel, 1);

    connect(MenuVirtualImage, &QToolButton::clicked, this, [this] {
        // The state is read from the width itself: at 250 the panel counts as open and shrinks to
        // the button's width plus 4; a panel narrower than 100 counts as closed and goes back to
        // 250.
        const bool open = SplitView->maximumWidth() < 100;
        SplitView->setFixedWidth(open ? 250 : MenuVirtualImage->sizeHint().width() + 4);
        SpeedButton12->setVisible(open);
        // m_recentShown keeps which of the two panels was up, so opening the side again brings
        // back the same one.
        RecentPanel->setVisible(open && m_recentShown);
        NavPanel->setVisible(open && !m_recentShown);
    });
    connect(SpeedButton12, &QToolButton::clicked, this, [this] {
        m_recentShown = !m_recentShown;
        RecentPanel->setVisible(m_recentShown);
        NavPanel->setVisible(!m_recentShown);
    });
    // A location the system does not know gives an empty path, which SetBrowserFolder ignores.
    const auto special = [this](QStandardPaths::StandardLocation where) {
        SetBrowserFolder(QStandardPaths::writableLocation(where));
    };
    connect(UsersButton, &QPushButton::clicked, this,
        [special] { special(QStandardPaths::DesktopLocation); });
    connect(DashboardButton, &QPushButton::clicked, this,
        [special] { special(QStandardPaths::DocumentsLocation); });
    connect(AcctsButton, &QPushButton::clicked, this,
        [special] { special(QStandardPaths::HomeLocation); });
    connect(DirectoryListBox1, &QTreeView::clicked, this,
        [this](const QModelIndex& index) { FileListBox1->setDirectory(m_dirs->filePath(index)); });
    // The index stands for the order of the two filter entries above; adding one in front means
    // changing this test.
    connect(FilterComboBox1, &QComboBox::currentIndexChanged, this, [this](int index) {
        FileListBox1->setMask(index == 0 ? QStringLiteral("*.rest") : QStringLiteral("*.*"));
    });
    connect(FileListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        // showEvent sets the first folder before it raises Shown, so a current item that this
        // produces does not open a file by itself.
        if (Shown)
            OpenFromBrowser(FileListBox1->fileName());
    });
    // A click on the item that is already current raises no change of selection, so the double
    // click is what loads the same file again.
    connect(FileListBox1, &QAbstractItemView::doubleClicked, this,
        [this] { OpenFromBrowser(FileListBox1->fileName()); });
}

void TRestTester::buildRequest(QWidget* page)
{
    cboMethod = combo(page, "cboMethod", TRestTesterCore::Methods(), false);
    cboMethod->setCurrentIndex(2);
    followMethodColours(cboMethod);
    URL = combo(page, "URL", {}, true);
    URL->setMaxVisibleItems(30);
    // Enter would otherwise add the typed address to the list; the history grows through
    // AddUrlHistory after a send.
    URL->setInsertPolicy(QComboBox::NoInsert);
    URL->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Button12 = button(page, "Button12", QStringLiteral(".."));
    Button12->setFixedWidth(30);
    cboContent = combo(page, "cboContent", TRestTesterCore::ContentTypes(), true);
    cboContent->setCurrentIndex(0);
    UnixStyle
        = check(page, "UnixStyle", txt("TRestTester_UnixStyle", "Body Unix-Style \\r\\n = \\r"));
    BarraSQL1 = new TBarraSQL(page);
    BarraSQL1->setObjectName(QStringLiteral("BarraSQL1"));
    body = new TSynMemoSQL(page);
    body->setObjectName(QStringLiteral("body"));
    body->SetHighlighter(TSynMemoSQL::Highlighter::Json);
    // Makes the tool bar act on the body editor.
    BarraSQL1->SetSynMemo(body);
    RefreshToken = button(page, "RefreshToken", QStringLiteral("RefreshToken"));
    auto* line = new QHBoxLayout;
    line->addWidget(cboMethod);
    line->addWidget(URL, 1);
    line->addWidget(Button12);
    auto* second = new QHBoxLayout;
    second->addWidget(cboContent, 1);
    second->addWidget(UnixStyle);
    second->addWidget(RefreshToken);
    auto* lay = new QVBoxLayout(page);
    lay->addLayout(line);
    lay->addLayout(second);
    lay->addWidget(BarraSQL1);
    lay->addWidget(body, 1);
    connect(Button12, &QPushButton::clicked, this, [this] { Button14Click(); });
    connect(RefreshToken, &QPushButton::clicked, this, [this] { RefreshTokenClick(); });
    // activated fires for the user's choice alone, so a file that stores this method opens without
    // the warning. The warning does not undo the choice.
    connect(cboMethod, &QComboBox::activated, this, [this](int index) {
        // A DELETE chosen by the user with a body: it is not sent as a list of records.
        if (index == 3 && !body->text().isEmpty())
            plat::Ui::instance().warn(txt("TRestTester_Delete",
                "Attenzione DELETE non consente l'invio di un elenco JSON con i record da "
                "eliminare\n"
                "Usare PUT con il paramentro &delete=1"));
    });
}

void TRestTester::buildParams(QWidget* page)
{
    cbo1 = combo(page, "cbo1", TRestTesterCore::ParamKinds(), false);
    cbo2 = combo(page, "cbo2", {}, true);
    cbo2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Value = edit(page, "Value");
    Button4 = button(page, "Button4", txt("TRestTester_Button4", "Aggiungi parametro"));
    Button5 = button(page, "Button5", txt("TRestTester_Button5", "Controllo parametri URL"));
    Button14 = button(page, "Button14", txt("TRestTester_Button14", "Lista API REST"));
    eResource = edit(page, "eResource");
    DBGrid2 = new TDBGridImport(page);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->core().DisableCustomDClick = true;
    // Cells are not edited in place; changes go through the parameter dialog opened by
    // DBGrid2DblClick.
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->core().setDataSet(&m_core->tblParam());
    ParamEdit = button(page, "ParamEdit", txt("TRestTester_ParamEdit", "Modifica.."));
    ParamDelete = button(page, "ParamDelete", txt("TRestTester_ParamDelete", "Elimina"));
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(txt("TRestTester_LKind", "Tipo"), page), 0, 0);
    grid->addWidget(new QLabel(txt("TRestTester_LName", "Nome"), page), 0, 1);
    grid->addWidget(new QLabel(txt("TRestTester_LValue", "Valore"), page), 0, 2);
    grid->addWidget(cbo1, 1, 0);
    grid->addWidget(cbo2, 1, 1);
    grid->addWidget(Value, 1, 2);
    grid->addWidget(Button4, 1, 3);
    grid->addWidget(new QLabel(txt("TRestTester_LResource", "Resource:"), page), 2, 0);
    grid->addWidget(eResource, 2, 1, 1, 2);
    grid->addWidget(Button5, 2, 3);
    grid->addWidget(DBGrid2, 3, 0, 1, 3);
    auto* side = new QVBoxLayout;
    side->addWidget(ParamEdit);
    side->addWidget(ParamDelete);
    side->addWidget(Button14);
    side->addStretch(1);
    grid->addLayout(side, 3, 3);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Value, &QLineEdit::returnPressed, this, [this] { Button4Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(Button14, &QPushButton::clicked, this, [this] { Button14Click(); });
    connect(ParamEdit, &QPushButton::clicked, this, [this] { DBGrid2DblClick(); });
    connect(DBGrid2, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        plat::MemTable& t = m_core->tblParam();
        if (index.isValid() && t.Active())
            t.setRecNo(index.row() + 1);
        DBGrid2DblClick();
    });
    connect(ParamDelete, &QPushButton::clicked, this, [this] {
        plat::MemTable& t = m_core->tblParam();
        const QModelIndex current = DBGrid2->currentIndex();
        // With no current cell or an empty table there is no row to delete.
        if (!current.isValid() || t.RecordCount() == 0)
            return;
        // The table deletes its current record, which need not be the one selected in the grid, so
        // it is moved there first.
        t.setRecNo(current.row() + 1);
        t.Delete();
        URLChange();
    });
    // A kind picked by the user starts a new parameter, so name and value are emptied, even when
    // the same kind is picked again. URLChange, in contrast, keeps the typed name.
    connect(cbo1, &QComboBox::activated, this, [this] {
        cbo2->clear();
        Value->clear();
        cbo2->addItems(TRestTesterCore::NameSuggestions(cbo1->currentIndex()));
        cbo2->setCurrentText(QString());
    });
}

void TRestTester::buildAuth(QWidget* page)
{
    QStringList kinds = TOAut2JSON::AutorizeCaptions();
    cboAutorize = combo(page, "cboAutorize", kinds, false);
    cboAutorize->setMaxVisibleItems(14);
    PCAut = new QStackedWidget(page);
    PCAut->setObjectName(QStringLiteral("PCAut"));
    // Pages get their stack index from the order of these calls: empty 0, key 1, bearer 2, basic
    // 3, OAuth2 4, certificate 5. The switch in cboAutorizeClick relies on these numbers.
    const auto pageOf = [this](const char* name) {
        auto* w = new QWidget(PCAut);
        w->setObjectName(QString::fromLatin1(name));
        PCAut->addWidget(w);
        return w;
    };
    // Index 0 of the stack: the kinds without fields.
    QWidget* empty = pageOf("PageEmpty");
    NotImplemented = new QLabel(empty);
    NotImplemented->setObjectName(QStringLiteral("NotImplemented"));
    NotImplemented->setWordWrap(true);
    (new QVBoxLayout(empty))->addWidget(NotImplemented, 0, Qt::AlignTop);

    QWidget* key = pageOf("PageApyKey");
    KeyName = edit(key, "KeyName");
    KeyName->setPlaceholderText(QStringLiteral("KeyName"));
    KeyValue = edit(key, "KeyValue");
    KeyValue->setPlaceholderText(QStringLiteral("value"));
    KeyValue->setEchoMode(QLineEdit::Password);
    AddTo
        = combo(key, "AddTo", { QStringLiteral("Header"), QStringLiteral("Query Params") }, false);
    AddTo->setCurrentIndex(1);
    {
        auto* f = new QFormLayout(key);
        f->addRow(QStringLiteral("Key"), KeyName);
        f->addRow(QStringLiteral("Value"), KeyValue);
        f->addRow(QStringLiteral("Add to"), AddTo);
    }

    QWidget* bearer = pageOf("PageBearer");
    Token = edit(bearer, "Token");
    Token->setPlaceholderText(QStringLiteral("Token"));
    Token->setEchoMode(QLineEdit::Password);
    cboBearer = check(
        bearer, "cboBearer", txt("TRestTester_cboBearer", "Token  from username/password "));
    PBear = new QWidget(bearer);
    PBear->setObjectName(QStringLiteral("PBear"));
    URL_Bearer = edit(PBear, "URL_Bearer");
    URL_Bearer->setPlaceholderText(txt("TRestTester_URLAuth", "URL authentication"));
    User_Bearer = edit(PBear, "User_Bearer");
    User_Bearer->setPlaceholderText(QStringLiteral("UserName"));
    Pass_Bearer = edit(PBear, "Pass_Bearer");
    Pass_Bearer->setPlaceholderText(QStringLiteral("Password"));
    Pass_Bearer->setEchoMode(QLineEdit::Password);
    CheckBox1 = check(PBear, "CheckBox1", txt("TRestTester_ShowPassword", "Mostra password"));
    {
        auto* p = new QVBoxLayout(PBear);
        p->setContentsMargins(0, 0, 0, 0);
        p->addWidget(URL_Bearer);
        p->addWidget(User_Bearer);
        p->addWidget(Pass_Bearer);
        p->addWidget(CheckBox1);
        auto* b = new QVBoxLayout(bearer);
        b->addWidget(Token);
        b->addWidget(cboBearer);
        b->addWidget(PBear);
        b->addStretch(1);
    }
    // Starts hidden like the unticked box; from then on the toggled signal shows and hides it.
    PBear->hide();

    QWidget* basic = pageOf("PageBasic");
    UserName = edit(basic, "UserName");
    Password = edit(basic, "Password");
    Password->setEchoMode(QLineEdit::Password);
    CheckBox3 = check(basic, "CheckBox3", txt("TRestTester_ShowPassword", "Mostra password"));
    {
        auto* f = new QFormLayout(basic);
        f->addRow(QStringLiteral("UserName/ClientID"), UserName);
        f->addRow(QStringLiteral("Password/ClientSecret"), Password);
        f->addRow(QString(), CheckBox3);
        f->addRow(
            new QLabel(QStringLiteral("Authorization: Basic Base64(UserName:Password)"), basic));
    }

    QWidget* oauth = pageOf("PageOAuth2");
    AccesToken = edit(oauth, "AccesToken");
    AccesToken->setEchoMode(QLineEdit::Password);
    HeaderPrefix = edit(oauth, "HeaderPrefix", QStringLiteral("Bearer"));
    cboSaveToken = check(
        oauth, "cboSaveToken", txt("TRestTester_cboSaveToken", "Salva il Token in configurazione"));
    cboOAut2_metrhod = combo(oauth, "cboOAut2_metrhod",
        { QStringLiteral("AutoRefreshToken"), QStringLiteral("ManualRefresh") }, false);
    Button11 = button(oauth, "Button11", txt("TRestTester_Button11", "Mostra tutti i parametri"));
    {
        auto* f = new QFormLayout(oauth);
        f->addRow(QStringLiteral("Access Token - @access_token"), AccesToken);
        f->addRow(QStringLiteral("Header Prefix - Token Type @token_type"), HeaderPrefix);
        f->addRow(QString(), cboSaveToken);
        f->addRow(QString(), cboOAut2_metrhod);
        f->addRow(QString(), Button11);
    }

    QWidget* cert = pageOf("PageCertificate");
    Edit3 = edit(cert, "Edit3");
    // Has no place on the page but still carries a value: showSetup fills it and readSetup returns
    // it, so a signature stored in a file survives a save.
    Edit4 = edit(cert, "Edit4");
    Edit4->hide();
    {
        auto* f = new QFormLayout(cert);
        f->addRow(QStringLiteral("Cert.Name"), Edit3);
        auto* where = new QLabel(txt("TRestTester_CertWhere",
                                     "Il certificato è il file <nome>.p12 nella cartella "
                                     "\"certificates\" dei dati dell'utente"),
            cert);
        where->setWordWrap(true);
        f->addRow(where);
    }

    auto* lay = new QVBoxLayout(page);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(txt("TRestTester_LMethod", "Method"), page));
    head->addWidget(cboAutorize, 1);
    lay->addLayout(head);
    lay->addWidget(PCAut, 1);

    connect(cboAutorize, &QComboBox::activated, this, [this] { cboAutorizeClick(); });
    // Unlike activated, this also follows a kind set by code, so loading a file shows or hides the
    // button too.
    connect(cboAutorize, &QComboBox::currentIndexChanged, this,
        [this] { RefreshToken->setVisible(cboAutorize->currentIndex() == 6); });
    connect(cboBearer, &QCheckBox::toggled, PBear, &QWidget::setVisible);
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        Pass_Bearer->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
    });
    connect(CheckBox3, &QCheckBox::toggled, this,
        [this](bool on) { Password->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password); });
    connect(Button11, &QPushButton::clicked, this, [this] { Button11Click(); });
    // The combo starts on another kind and has raised no signal yet, so the first state is set by
    // hand.
    RefreshToken->setVisible(false);
}

void TRestTester::buildConnection(QWidget* page)
{
    bUseProxy = check(page, "bUseProxy", txt("TRestTester_bUseProxy", "Usa un proxy"));
    PUrl = edit(page, "PUrl");
    PPort = edit(page, "PPort");
    digitsOnly(PPort);
    PUser = edit(page, "PUser");
    PPassword = edit(page, "PPassword");
    PPassword->setEchoMode(QLineEdit::Password);
    CheckBox2 = check(page, "CheckBox2", txt("TRestTester_CheckBox2", "Usa un timeout"));
    TimeOut = edit(page, "TimeOut", QStringLiteral("60000"));
    TimeOutS = edit(page, "TimeOutS", QStringLiteral("60000"));
    digitsOnly(TimeOut);
    digitsOnly(TimeOutS);
    SSL2 = check(page, "SSL2", QStringLiteral("SSL 2"));
    SSL3 = check(page, "SSL3", QStringLiteral("SSL 3"));
    TLS1 = check(page, "TLS1", QStringLiteral("TLS 1"));
    TLS11 = check(page, "TLS11", QStringLiteral("TLS 1.1"));
    TLS12 = check(page, "TLS12", QStringLiteral("TLS 1.2"));
    TLS13 = check(page, "TLS13", QStringLiteral("TLS 1.3"));
    // The TLS library offers none of these: the boxes keep what a file stores.
    for (QCheckBox* c : { SSL2, SSL3, TLS1, TLS11 }) {
        c->setEnabled(false);
        c->setToolTip(txt("TRestTester_NotOffered", "Protocollo non sicuro: non viene usato"));
    }
    EditPort = edit(page, "EditPort", QStringLiteral("8080"));
    digitsOnly(EditPort);
    EditPort->setToolTip(txt("TRestTester_EditPortHint",
        "Porta dell'indirizzo 127.0.0.1 su cui attendere la risposta del browser (0: una libera)"));
    auto* grid = new QGridLayout(page);
    grid->addWidget(bUseProxy, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("URL"), page), 1, 0);
    grid->addWidget(PUrl, 1, 1);
    grid->addWidget(new QLabel(txt("TRestTester_LPort", "Porta"), page), 1, 2);
    grid->addWidget(PPort, 1, 3);
    grid->addWidget(new QLabel(txt("TRestTester_LUser", "User"), page), 2, 0);
    grid->addWidget(PUser, 2, 1);
    grid->addWidget(new QLabel(txt("TRestTester_LPassword", "Password"), page), 2, 2);
    grid->addWidget(PPassword, 2, 3);
    grid->addWidget(CheckBox2, 3, 0, 1, 2);
    grid->addWidget(new QLabel(txt("TRestTester_LTimeOut", "Response"), page), 4, 0);
    grid->addWidget(TimeOut, 4, 1);
    grid->addWidget(new QLabel(txt("TRestTester_LTimeOutSend", "Send"), page), 4, 2);
    grid->addWidget(TimeOutS, 4, 3);
    auto* protocols = new QHBoxLayout;
    for (QCheckBox* c : { SSL2, SSL3, TLS1, TLS11, TLS12, TLS13 })
        protocols->addWidget(c);
    protocols->addStretch(1);
    grid->addLayout(protocols, 5, 0, 1, 4);
    grid->addWidget(new QLabel(txt("TRestTester_LEditPort", "Porta http:"), page), 6, 0);
    grid->addWidget(EditPort, 6, 1);
    grid->setRowStretch(7, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    const auto proxyFields = [this](bool on) {
        for (QLineEdit* e : { PUrl, PPort, PUser, PPassword })
            e->setEnabled(on);
    };
    // toggled fires on a change, and the box starts unticked, so the fields are switched off once
    // by hand. The same goes for the timeouts below. Disabled fields keep their text, and
    // readConnection still reads it next to the flag that says whether to use it.
    proxyFields(false);
    connect(bUseProxy, &QCheckBox::toggled, this, proxyFields);
    const auto timeouts = [this](bool on) {
        TimeOut->setEnabled(on);
        TimeOutS->setEnabled(on);
    };
    timeouts(false);
    connect(CheckBox2, &QCheckBox::toggled, this, timeouts);
}

// ---- Setup ----

RestSetup TRestTester::readSetup() const
{
    // A snapshot of the controls, the counterpart of showSetup: a new setting has to be added to
    // both, or a save would lose what a load showed. Combo boxes are stored by index, so their
    // items' order matters to saved files.
    RestSetup s;
    s.Method = cboMethod->currentIndex();
    s.URL = URL->currentText();
    s.ContentType = cboContent->currentText();
    s.Body = body->text();
    s.AMethod = cboAutorize->currentIndex();
    s.KeyName = KeyName->text();
    s.KeyValue = KeyValue->text();
    s.AddTo = AddTo->currentIndex();
    s.Token = Token->text();
    s.TokenFromUser = cboBearer->isChecked();
    s.URL_Bearer = URL_Bearer->text();
    s.User_Bearer = User_Bearer->text();
    s.Pass_Bearer = Pass_Bearer->text();
    s.UserName = UserName->text();
    s.Password = Password->text();
    s.HeaderPrefix = HeaderPrefix->text();
    s.AccesToken = AccesToken->text();
    s.SaveToken = cboSaveToken->isChecked();
    s.OAut2Method = cboOAut2_metrhod->currentIndex();
    s.Port = EditPort->text();
    s.Resource = eResource->text();
    // The order must match the array of boxes in showSetup, since the flags are matched by
    // position.
    s.Protocols = { SSL2->isChecked(), SSL3->isChecked(), TLS1->isChecked(), TLS11->isChecked(),
        TLS12->isChecked(), TLS13->isChecked() };
    s.Root = Root->text();
    s.ActionMethod = Action_cbo->currentIndex();
    s.ActionURL = Action_URL->text();
    s.ActionRoot = Action_Root->text();
    s.ActionKey = Action_key->text();
    s.ActionEnabled = cboAutoStart->isChecked();
    s.Swagger = Edit1->text();
    s.Referente = Edit2->text();
    s.CerName = Edit3->text();
    s.Signature = Edit4->text();
    s.UnixStyle = UnixStyle->isChecked();
    return s;
}

void TRestTester::showSetup(const RestSetup& s)
{
    // Filling the controls raises the same signals as the user's changes; while the flag is up,
    // URLChange and Edit1Change return at once.
    m_loading = true;
    // Numbers from a file are forced into the list's range: a stored 9 selects item 4 and a
    // negative one item 0.
    cboMethod->setCurrentIndex(std::clamp(s.Method, 0, 4));
    URL->setCurrentText(s.URL);
    // A content type missing from the list gives -1, which clears the selection; its text is then
    // put into the editable box as if typed.
    const int content
        = cboContent->findText(s.ContentType, Qt::MatchExactly | Qt::MatchCaseSensitive);
    cboContent->setCurrentIndex(content);
    if (content < 0)
        cboContent->setCurrentText(s.ContentType);
    Root->setText(s.Root);
    body->setText(s.Body);
    cboAutorize->setCurrentIndex(std::clamp(s.AMethod, 0, cboAutorize->count() - 1));
    KeyName->setText(s.KeyName);
    KeyValue->setText(s.KeyValue);
    AddTo->setCurrentIndex(std::clamp(s.AddTo, 0, 1));
    Token->setText(s.Token);
    cboBearer->setChecked(s.TokenFromUser);
    URL_Bearer->setText(s.URL_Bearer);
    User_Bearer->setText(s.User_Bearer);
    Pass_Bearer->setText(s.Pass_Bearer);
    UserName->setText(s.UserName);
    Password->setText(s.Password);
    HeaderPrefix->setText(s.HeaderPrefix);
    AccesToken->setText(s.AccesToken);
    cboSaveToken->setChecked(s.SaveToken);
    cboOAut2_metrhod->setCurrentIndex(std::clamp(s.OAut2Method, 0, 1));
    EditPort->setText(s.Port);
    eResource->setText(s.Resource);
    const std::array<QCheckBox*, 6> boxes { SSL2, SSL3, TLS1, TLS11, TLS12, TLS13 };
    for (size_t i = 0; i < boxes.size(); ++i)
        boxes[i]->setChecked(s.Protocols[i]);
    Action_cbo->setCurrentIndex(std::clamp(s.ActionMethod, 0, 4));
    Action_URL->setText(s.ActionURL);
    Action_Root->setText(s.ActionRoot);
    Action_key->setText(s.ActionKey);
    cboAutoStart->setChecked(s.ActionEnabled);
    Edit1->setText(s.Swagger);
    Edit2->setText(s.Referente);
    Edit3->setText(s.CerName);
    Edit4->setText(s.Signature);
    UnixStyle->setChecked(s.UnixStyle);
    // Lowered before cboAutorizeClick, because that starts with URLChange, which would return
    // without refreshing anything while the flag is up.
    m_loading = false;
    cboAutorizeClick();
    DBGrid2->Optimize();
}

RestConnection TRestTester::readConnection() const
{
    RestConnection c;
    c.UseProxy = bUseProxy->isChecked();
    c.Url = PUrl->text();
    c.Port = PPort->text();
    c.User = PUser->text();
    // The field stays empty when a stored password is in use, so an empty field means the stored
    // one and typed text takes its place.
    c.Password = PPassword->text().isEmpty() ? m_proxyPassword : PPassword->text();
    c.UseTimeout = CheckBox2->isChecked();
    c.Response = TimeOut->text();
    c.Send = TimeOutS->text();
    return c;
}

// ---- Window ----

void TRestTester::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The settings are read at the first show; later shows keep what the user has changed since.
    if (Shown)
        return;
    try {
        const ProxySettings proxy = ProxySettings::read(ProxySettings::fileName());
        bUseProxy->setChecked(proxy.UseProxy);
        PUrl->setText(proxy.URL);
        PPort->setText(proxy.Port);
        PUser->setText(proxy.User);
        // The stored password is used, never put into the field: typing one replaces it.
        m_proxyPassword = proxy.Password;
        PPassword->clear();
        PPassword->setPlaceholderText(proxy.Password.isEmpty()
                ? QString()
                : QStringLiteral("\u2022\u2022\u2022\u2022\u2022\u2022"));
    } catch (const plat::Error&) {
        // No shared proxy settings: the tab keeps its defaults.
    }
    const QString folder = BrowserFolder::Read(kRestSection);
    // A remembered folder that has been removed or was not saved falls back to the home folder.
    SetBrowserFolder(folder.isEmpty() || !QFileInfo(folder).isDir() ? QDir::homePath() : folder);
    try {
        // If the list cannot be read the window still opens, with the entries MRUQV1 holds at that
        // point.
        MRUQV1->ReadList(false);
    } catch (const plat::Error&) {
    }
    refreshRecentMenu();
    // Raised last: until now a change of the current file in the browser is the result of this
    // setup and must not open anything.
    Shown = true;
}

void TRestTester::closeEvent(QCloseEvent* event)
{
    if (m_busy || m_engine->Busy()) {
        // The close is refused for now and remembered; closeWhenIdle repeats it once the request
        // has ended.
        cancelRunning(true);
        event->ignore();
        return;
    }
    if (!m_folderSaved) {
        // Set before the attempt, so a folder that cannot be written is not tried again at the
        // next close.
        m_folderSaved = true;
        try {
            BrowserFolder::Write(kRestSection, FileListBox1->directory());
        } catch (const plat::Error&) {
        }
    }
    QWidget::closeEvent(event);
}

void TRestTester::keyPressEvent(QKeyEvent* event)
{
    // Esc is not "send": it does nothing here, and does not close the docked window either.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the key keeps it from travelling on to a parent widget that might act on it.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TRestTester::SetBrowserFolder(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    // Setting the tree's current index below does not emit clicked, so the file list has to be
    // given the folder directly.
    FileListBox1->setDirectory(folder);
    const QModelIndex index = m_dirs->index(folder);
    DirectoryListBox1->setCurrentIndex(index);
    DirectoryListBox1->scrollTo(index);
}

void TRestTester::URLChange()
{
    if (m_loading)
        return;
    // The parameter columns fit what they hold.
    if (m_core->tblParam().RecordCount() > 0)
        DBGrid2->Optimize();
    if (!CurrentFile.isEmpty())
        Save->setEnabled(true);
    Button7->setEnabled(true);
    // The name suggestions follow the kind; what is typed stays.
    const QString name = cbo2->currentText();
    const QStringList suggestions = TRestTesterCore::NameSuggestions(cbo1->currentIndex());
    // The list is rebuilt only when its entries differ from the suggestions for the kind. This
    // runs at each change of the request, and rebuilding every time would disturb the name being
    // typed.
    QStringList shown;
    for (int i = 0; i < cbo2->count(); ++i)
        shown << cbo2->itemText(i);
    if (shown != suggestions) {
        const QSignalBlocker block(cbo2);
        cbo2->clear();
        cbo2->addItems(suggestions);
        cbo2->setCurrentText(name);
    }
}

void TRestTester::Edit1Change()
{
    if (!m_loading && !CurrentFile.isEmpty())
        Save->setEnabled(true);
}

void TRestTester::refreshUrlItems()
{
    const QString text = URL->currentText();
    // Clearing the box empties its text and would report a change; with the signals blocked and
    // the text put back, a refreshed history does not count as an edit.
    const QSignalBlocker block(URL);
    URL->clear();
    URL->addItems(m_core->UrlHistory);
    URL->setCurrentText(text);
}

void TRestTester::refreshRecentMenu()
{
    ApriRecenti->clear();
    for (const tMenuProjectList& e : MRUQV1->entries()) {
        // A single ampersand in a menu text marks a shortcut letter and is not shown, so "A&B" is
        // passed as "A&&B" to appear as typed.
        QAction* a = ApriRecenti->addAction(QString(e.File).replace(u'&', QStringLiteral("&&")));
        // The action keeps a copy of the path, because the entry it came from may be gone by the
        // time it is triggered.
        const QString file = e.File;
        connect(a, &QAction::triggered, this, [this, file] { OpenConfig(file, false); });
    }
    ApriRecenti->setEnabled(!MRUQV1->entries().isEmpty());
}

void TRestTester::writeRecent()
{
    try {
        MRUQV1->WriteList();
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

void TRestTester::addRecent(const QString& file, const QString& method, const QString& url)
{
    // Method and address come in empty when a file is opened and filled when one is saved under a
    // new name.
    MRUQV1->AddFile(file, QFileInfo(file).absolutePath(), QStringLiteral("QVREST"), method, url);
    writeRecent();
    refreshRecentMenu();
}

// ---- Send ----

bool TRestTester::confirmFiles()
{
    const QStringList files = m_core->UnconfirmedFiles();
    if (files.isEmpty())
        return true;
    // The preset answer is No, and anything other than Yes stops the send.
    if (plat::Ui::instance().confirm(
            txt("TRestTester_ConfirmFiles", "La richiesta invierà questi file:\n%1\nInviarli?")
                .arg(files.join(u'\n')),
            plat::Ui::Answer::No)
        != plat::Ui::Answer::Yes)
        return false;
    // Kept with the engine, so the answer covers the files of this request when the engine comes
    // to send them.
    m_engine->ConfirmedFiles.append(files);
    return true;
}

void TRestTester::applyCertificate()
{
    const QString name = Edit3->text().trimmed();
    if (name.isEmpty())
        return;
    // A null text means the password has not been asked for yet. Once it has been accepted, later
    // sends reuse it without a question.
    if (m_certPassword.isNull()) {
        const auto answer = plat::Ui::instance().inputPassword(
            txt("TRestTester_CertPassword", "Password del certificato %1").arg(name));
        if (!answer)
            throw plat::Error(txt("TRestTester_CertCancelled", "Richiesta annullata"));
        m_certPassword = *answer;
    }
    try {
        TRestTesterCore::ApplyCertificate(name, m_certPassword, m_engine->NetHTTPClient);
    } catch (...) {
        // A certificate that cannot be applied may mean a wrong password, so it is forgotten and
        // the next send asks again. The exception goes on to the caller, which reports it.
        m_certPassword = QString();
        throw;
    }
}

void TRestTester::Button1Click()
{
    // The timer, the shortcut and Enter in the address box also arrive here, so the check is made
    // again. The button is tested first because a successful beginBusy must be followed by endBusy
    // on each way out.
    if (!Button1->isEnabled() || !beginBusy())
        return;
    try {
        // With the API list open, its current row is taken into the request first; reading the
        // setup before this would send the old address.
        if (PListURL->isVisible() && m_core->tbl_URLList().RecordCount() > 0)
            Button16Click();
        if (!confirmFiles()) {
            endBusy();
            return;
        }
        // The grid lets go before the table is closed, so it does not read rows that are
        // disappearing.
        DBGridImport1->core().setDataSet(nullptr);
        m_result->Close();
        // Ends the large-reply state of the previous answer and frees its bytes before the new one
        // arrives.
        showLargeReply(QByteArray());
        Memo1->setText(QString());
        LStatus->clear();
        const RestSetup setup = readSetup();
        TRestTesterCore::ApplyConnection(
            readConnection(), setup.Protocols, m_engine->NetHTTPClient);
        // Kind 11 is the one with the certificate page. The certificate goes onto the same HTTP
        // client, after the connection settings.
        if (setup.AMethod == 11)
            applyCertificate();
        // The engine must have method, body and authorization before Navigate, which is given just
        // the address and the resource.
        m_core->HandOver(setup);
        MHader->clear();
        m_engine->Navigate(setup.URL, setup.Resource);
        // The send counts as done whatever the status; the status says how it went.
        if (m_engine->LastStatus() > 0) {
            // A 204 shows as "HTTP 204" with its reason in the normal style; a 404 gets the word
            // for error in front and turns red and bold. Without a status the label stays empty.
            const bool ok = m_engine->LastStatus() >= 200 && m_engine->LastStatus() < 300;
            LStatus->setText((ok ? QString() : txt("TRestTester_StatusError", "Errore") + u' ')
                + QStringLiteral("HTTP %1 %2")
                      .arg(m_engine->LastStatus())
                      .arg(m_engine->LastReason()));
            LStatus->setStyleSheet(
                ok ? QString() : QStringLiteral("color: #b00020; font-weight: bold"));
        }
        // Reached when the send raised no exception, so an address that could not be requested
        // does not enter the history. The box is refilled only when the history changed.
        if (m_core->AddUrlHistory(setup.URL))
            refreshUrlItems();
        // Looked for in the editor's own buffer: a copy of a large reply is not made for it.
        const auto length = Memo1->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        // Points into the editor's own memory and holds until the text next changes, so it is used
        // at once. A brace is a single byte in UTF-8 and cannot turn up inside another character.
        const auto* chars = reinterpret_cast<const char*>(
            Memo1->SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
        if (chars && length > 0 && std::memchr(chars, '{', size_t(length)) && !ShowsReplyHead())
            Button6->setEnabled(true);
        CheckBox4->setEnabled(true);
    } catch (const std::exception& e) {
        showFailure(e);
    }
    endBusy();
}

bool TRestTester::beginBusy()
{
    // Refuses without changing anything, both for a request of this window and for one the engine
    // follows by itself. A caller that gets false must not call endBusy.
    if (m_busy || m_engine->Busy())
        return false;
    m_busy = true;
    // Clears the mark of an earlier cancel, which would otherwise make showFailure report a real
    // error of this request as cancelled.
    m_cancelAsked = false;
    setBusyControls(true);
    return true;
}

void TRestTester::endBusy()
{
    // Lowered before closeWhenIdle, which looks at the flag to choose its delay.
    m_busy = false;
    setBusyControls(false);
    if (m_closeWhenDone)
        closeWhenIdle();
}

void TRestTester::closeWhenIdle()
{
    // Later, from the event loop: the handler that asked is still on the stack, and a page
    // of a chain the engine follows by itself may still be ending.
    QTimer::singleShot(m_busy || m_engine->Busy() ? 20 : 0, this, [this] {
        // More than one timer can be waiting; the first to carry out the close lowers the flag and
        // the others then do nothing.
        if (!m_closeWhenDone)
            return;
        // Looks again every 20 milliseconds until both the window and the engine are idle. The
        // window is the timer's context, so a waiting call ends with it.
        if (m_busy || m_engine->Busy()) {
            closeWhenIdle();
            return;
        }
        m_closeWhenDone = false;
        if (OnChiudi)
            OnChiudi();
        else
            close();
    });
}

void TRestTester::setBusyControls(bool busy)
{
    const QString why = txt(
        "TRestTester_BusyHint", "Una richiesta è in corso: attendi la fine o premi \"Annulla\"");
    for (QWidget* w : std::initializer_list<QWidget*> {
             Button1, Button10, RefreshToken, Button9, Button11, Button3, Button16 }) {
        if (!w)
            continue;
        if (busy) {
            // Remembers tooltip and state so that a button that was off before the request stays
            // off after it. The send button is recorded as on whatever its state. Two busy calls
            // in a row would record the disabled state as the normal one; beginBusy prevents that.
            m_idleState.insert(w, { w->toolTip(), w->isEnabled() || w == Button1 });
            w->setToolTip(why);
            w->setEnabled(false);
        } else if (m_idleState.contains(w)) {
            w->setToolTip(m_idleState.value(w).first);
            w->setEnabled(m_idleState.value(w).second);
        }
    }
    // Emptied so that the next request records the states of that moment.
    if (!busy)
        m_idleState.clear();
    bCancel->setEnabled(busy);
    if (busy)
        LInfo->setText(txt("TRestTester_Running", "Richiesta in corso..."));
}

void TRestTester::cancelRunning(bool close)
{
    if (!m_busy && !m_engine->Busy())
        return;
    // Set before the cancel, because the running call may fail as a result and showFailure needs
    // to know why.
    m_cancelAsked = true;
    m_engine->Cancel();
    m_listener->Close();
    // The close is remembered once, however often the user asks while the request is ending. With
    // m_busy up, the waiting starts from endBusy instead.
    if (close && !m_closeWhenDone) {
        m_closeWhenDone = true;
        // A page the engine fetches by itself ends without this window's handlers.
        if (!m_busy)
            closeWhenIdle();
    }
}

void TRestTester::showFailure(const std::exception& e)
{
    // The failure is what the user asked for, so it is told in the status line and not in a
    // message box.
    if (m_cancelAsked) {
        LInfo->setText(txt("TRestTester_Cancelled", "Richiesta annullata"));
        return;
    }
    showError(e);
}

quint16 TRestTester::listenerPort() const
{
    // An empty text lets the system choose a port.
    const QString text = EditPort->text().trimmed();
    // Starts true because an empty text skips the conversion. "8080" passes, while "70000"
    // converts but is beyond 65535 and is refused.
    bool ok = true;
    const int port = text.isEmpty() ? 0 : text.toInt(&ok);
    if (!ok || port < 0 || port > 65535)
        throw plat::Error(txt("TRestTester_BadPort", "Porta http non valida: \"%1\"").arg(text));
    return quint16(port);
}

void TRestTester::OAut2JSON1StartWeb()
{
    // The port is read at each start; a flow starts only after it was checked (Button10Click).
    try {
        m_listener->Port = listenerPort();
    } catch (const plat::Error&) {
        // An exception does not leave this callback into the engine; an unreadable port falls back
        // to one chosen by the system.
        m_listener->Port = 0;
    }
}

void TRestTester::OAut2JSON1EndWeb()
{
    // The current texts go in by reference and come back as TakeToken leaves them. Writing them
    // with setText raises no textEdited, so a received token does not turn Save on.
    QString token = AccesToken->text();
    QString prefix = HeaderPrefix->text();
    TRestTesterCore::TakeToken(*m_engine, token, prefix);
    AccesToken->setText(token);
    HeaderPrefix->setText(prefix);
    m_listener->Close();
}

void TRestTester::RefreshTokenClick()
{
    if (!beginBusy())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The client may not have been set up by a send yet, so proxy, timeouts and protocols are
        // applied here too.
        TRestTesterCore::ApplyConnection(
            readConnection(), readSetup().Protocols, m_engine->NetHTTPClient);
        m_engine->RefreshToken();
    } catch (const std::exception& e) {
        // The wait cursor is a stack that must be popped once on each way out, and here before a
        // message appears, so that the pointer looks normal over it.
        QApplication::restoreOverrideCursor();
        showFailure(e);
        endBusy();
        return;
    }
    QApplication::restoreOverrideCursor();
    endBusy();
}

void TRestTester::Button10Click()
{
    if (!beginBusy())
        return;
    try {
        // Called for its exception alone: a bad port ends the flow before a schema is chosen.
        // OAut2JSON1StartWeb reads the number again when the engine starts listening.
        listenerPort();
        TRestTesterCore::ApplyConnection(
            readConnection(), readSetup().Protocols, m_engine->NetHTTPClient);
        if (m_engine->LoadFromFile())
            m_engine->Start();
    } catch (const std::exception& e) {
        // After a failure the end callback may not come, so the listener is closed here.
        m_listener->Close();
        showFailure(e);
    }
    endBusy();
}

void TRestTester::Button11Click()
{
    if (m_busy)
        return;
    // There may be no parameter table, or a closed one, before a flow has run; then nothing opens.
    if (m_engine->getAllParams() && m_engine->getAllParams()->Active())
        m_engine->ShowParams();
}

void TRestTester::cboAutorizeClick()
{
    URLChange();
    const int kind = cboAutorize->currentIndex();
    // The first kind needs no settings, so the whole stack is hidden for it.
    PCAut->setVisible(kind > 0);
    int page = 0;
    // Translates the kind into a stack page: 1 to 3 map to themselves, 6 to page 4 and 11 to page
    // 5. Other kinds share page 0, where the label tells when one is not available.
    switch (kind) {
    case 1:
        page = 1;
        break;
    case 2:
        page = 2;
        break;
    case 3:
        page = 3;
        break;
    case 6:
        page = 4;
        break;
    case 11:
        page = 5;
        break;
    default:
        break;
    }
    NotImplemented->setText(TRestTesterCore::KindImplemented(kind)
            ? QString()
            : txt("TRestTester_NotImplemented",
                "L'autorizzazione \"%1\" non è disponibile: le richieste con questo metodo non "
                "vengono inviate")
                  .arg(cboAutorize->currentText()));
    PCAut->setCurrentIndex(page);
}

// ---- Body and reply ----

void TRestTester::Button7Click()
{
    try {
        // The body is replaced only once the new text is complete, so an exception leaves what the
        // user typed.
        body->setText(TOAut2JSON::Identa(body->text()));
    } catch (const std::exception& e) {
        showError(e);
    }
}

void TRestTester::Button6Click()
{
    // The editor then holds just the beginning of the reply, which is not a whole JSON text.
    if (ShowsReplyHead())
        return;
    try {
        const QString text = Memo1->text();
        // Called for its exception; the parsed result is dropped. Invalid text is reported and
        // stays in the editor unchanged.
        parseJson(text);
        Memo1->setText(TOAut2JSON::Identa(text));
    } catch (const std::exception& e) {
        const auto* pe = dynamic_cast<const plat::Error*>(&e);
        plat::Ui::instance().error(txt("TRestTester_JsonNotValid", "JSON not valid") + u'\n'
            + (pe ? pe->message() : QString::fromUtf8(e.what())));
    }
}

void TRestTester::showResultTable()
{
    // Detaching first makes the grid build its columns anew, since a conversion can leave the same
    // table with other fields.
    DBGridImport1->core().setDataSet(nullptr);
    DBGridImport1->core().setDataSet(m_result.get());
    DBGridImport1->Optimize();
}

void TRestTester::showLargeReply(QByteArray&& bytes)
{
    const bool head = !bytes.isEmpty();
    // Non-empty bytes start the state and an empty array ends it. Ending it when it is not on does
    // nothing, so callers may do so before each new text.
    if (!head && !ShowsReplyHead())
        return;
    // The bytes become the window's own copy, from which the grid and the extraction read the
    // whole reply.
    LargeReply = std::move(bytes);
    Memo1->setReadOnly(head);
    ReplyNote->setVisible(head);
    Button6->setToolTip(head ? txt("TRestTester_ReplyNoIndent",
                            "L'editor mostra solo l'inizio della risposta: non si reindenta.")
                             : QString());
    if (!head) {
        Memo1->setText(QString());
        return;
    }
    Button6->setEnabled(false);
    // The head ends at a whole line, else before a character cut in two.
    qsizetype n = std::min(ReplyHeadBytes, LargeReply.size());
    // If 10 bytes may be shown and the last line break among them is at 7, n becomes 8. Without
    // one, a three-byte character at 8 to 10 is backed over: bytes 10 and 9 are continuation
    // bytes, so n falls to 8 and the character is left out. A reply that fits is not cut.
    if (n < LargeReply.size()) {
        const qsizetype lineEnd = LargeReply.lastIndexOf('\n', n - 1);
        if (lineEnd > 0)
            n = lineEnd + 1;
        else
            while (n > 0 && (uchar(LargeReply.at(n)) & 0xC0) == 0x80)
                --n;
    }
    Memo1->setText(QString::fromUtf8(LargeReply.constData(), n));
    ReplyNote->setText(txt("TRestTester_ReplyHead",
        "La risposta (%1 MB) è troppo grande per l'editor: ne mostra solo l'inizio (%2 KB), in "
        "sola lettura; la tabella e l'estrazione leggono la risposta intera.")
                           .arg(double(LargeReply.size()) / (1024 * 1024), 0, 'f', 1)
                           .arg(n / 1024));
}

void TRestTester::showReplyInGrid()
{
    if (!ShowsReplyHead()) {
        ShowJsonInGrid(Memo1->text());
        return;
    }
    // The beginning in the editor is enough for this test; the conversion below works on the
    // complete bytes.
    if (!TRestTesterCore::ShowsInGrid(Memo1->text()))
        return;
    try {
        m_converter->DataSet = m_result.get();
        m_converter->StringFieldSize = 8192;
        m_converter->NestedElementsDepth = 1;
        m_converter->RootElement = Root->text();
        // The converter rebuilds the table the grid is showing, so the grid is detached until
        // showResultTable, which the failure path calls as well.
        DBGridImport1->core().setDataSet(nullptr);
        m_converter->Active(JsonSource::utf8(LargeReply));
        // The source is now the byte copy. An older text left here could be brought back by
        // Button17Click once the large reply is gone.
        LastJson.clear();
        showResultTable();
        bEstrai->setEnabled(true);
    } catch (const std::exception& e) {
        showResultTable();
        showError(e);
    }
}

void TRestTester::ShowJsonInGrid(const QString& text)
{
    // Text that is not suitable leaves the table and the remembered JSON as they were.
    if (!TRestTesterCore::ShowsInGrid(text))
        return;
    try {
        m_converter->DataSet = m_result.get();
        m_converter->StringFieldSize = 8192;
        m_converter->NestedElementsDepth = 1;
        m_converter->RootElement = Root->text();
        DBGridImport1->core().setDataSet(nullptr);
        m_converter->Active(text);
        // Remembered after a successful conversion only. DBGridImport1DblClick does not change it,
        // so Button17Click can return from a nested value to the whole reply.
        LastJson = text;
        showResultTable();
        bEstrai->setEnabled(true);
    } catch (const std::exception& e) {
        showResultTable();
        showError(e);
    }
}

void TRestTester::Button17Click()
{
    if (LastJson.isEmpty() && !ShowsReplyHead())
        return;
    try {
        m_converter->DataSet = m_result.get();
        m_converter->StringFieldSize = 4096;
        m_converter->NestedElementsDepth = 1;
        // Read again at each conversion, so a root element typed since the last one takes effect
        // here.
        m_converter->RootElement = Root->text();
        DBGridImport1->core().setDataSet(nullptr);
        m_converter->Active(
            ShowsReplyHead() ? JsonSource::utf8(LargeReply) : JsonSource::text(LastJson));
        showResultTable();
    } catch (const std::exception& e) {
        showResultTable();
        showError(e);
    }
}

void TRestTester::DBGridImport1DblClick()
{
    plat::MemTable& t = *m_result;
    const QModelIndex index = DBGridImport1->currentIndex();
    // Column and field numbers run together, so a column beyond the table's fields is refused
    // before it is used as an index.
    if (!t.Active() || !index.isValid() || size_t(index.column()) >= t.Fields().size())
        return;
    plat::Field* f = t.Fields().at(index.column());
    const QString value = f->AsString().trimmed();
    // Only a value that begins like a JSON array or object has something inside to open.
    if (!value.startsWith(u'[') && !value.startsWith(u'{'))
        return;
    // Name and value are copied out now: the conversion rebuilds the table, and the field pointer
    // must not be used after it.
    const QString name = f->FieldName();
    try {
        DBGridImport1->core().setDataSet(nullptr);
        // A value with its closing bracket, such as [{"id":1}], is converted as it stands. One
        // without it may have been cut to the field's size, so the converter is asked to open the
        // field by name instead.
        if (value.endsWith(u']') || value.endsWith(u'}')) {
            // The nested value is a document of its own, so the root element meant for the whole
            // reply does not apply to it.
            m_converter->RootElement.clear();
            m_converter->StringFieldSize = 8192;
            m_converter->NestedElementsDepth = 1;
            m_converter->Active(value);
        } else {
            m_converter->ActiveField(name);
        }
        showResultTable();
    } catch (const std::exception& e) {
        showResultTable();
        showError(e);
    }
}

void TRestTester::bEstraiClick()
{
    QVariantMap inputs;
    // A selection counts on the text page alone. Otherwise the dialog gets the whole reply, from
    // the byte copy when the editor shows just its beginning, together with the field names.
    if (PageControl2->currentWidget() == TabResponse && Memo1->hasSelectedText()) {
        inputs.insert(QStringLiteral("selectedText"), Memo1->selectedText());
    } else {
        inputs.insert(QStringLiteral("responseText"),
            ShowsReplyHead() ? QString::fromUtf8(LargeReply).trimmed() : Memo1->text().trimmed());
        QStringList fields;
        // Without an open result table the list of fields is passed empty.
        if (m_result->Active())
            for (plat::Field* f : m_result->Fields())
                fields << f->FieldName();
        inputs.insert(QStringLiteral("fields"), fields);
    }
    try {
        plat::Ui::instance().runDialog(QStringLiteral("TEstraiFromDataset"), inputs);
    } catch (const std::exception& e) {
        showError(e);
    }
}

void TRestTester::Button19Click()
{
    const QString address = Edit1->text().trimmed();
    // The address can come from a project file, and openDocument hands its text to the system, so
    // anything but a web address stops here.
    if (!TRestTesterCore::isWebAddress(address)) {
        plat::Ui::instance().warn(
            txt("TRestTester_OnlyWeb", "Si possono aprire solo indirizzi http o https: \"%1\"")
                .arg(address));
        return;
    }
    plat::Process::openDocument(address);
}

// ---- Parameters and API list ----

void TRestTester::Button4Click()
{
    try {
        // A refused parameter raises an exception, so URLChange, which marks the project as
        // changed, is skipped.
        m_core->AddParam(cbo1->currentText(), cbo2->currentText(), Value->text());
        URLChange();
    } catch (const std::exception& e) {
        showError(e);
    }
}

void TRestTester::Button5Click()
{
    try {
        m_core->CheckUrlSegments(URL->currentText());
        URLChange();
    } catch (const std::exception& e) {
        showError(e);
    }
}

void TRestTester::DBGrid2DblClick()
{
    plat::MemTable& t = m_core->tblParam();
    if (t.RecordCount() == 0)
        return;
    // The dialog edits the table's current record, so that is first moved to the selected row;
    // without a selection it stays where it is.
    const QModelIndex current = DBGrid2->currentIndex();
    if (current.isValid())
        t.setRecNo(current.row() + 1);
    try {
        // The table travels as a plain pointer and is edited in place. It belongs to the core,
        // which outlives the dialog.
        const auto result = plat::Ui::instance().runDialog(QStringLiteral("TParamEdit"),
            { { QStringLiteral("table"), QVariant::fromValue<void*>(&t) } });
        if (result.accepted)
            URLChange();
    } catch (const std::exception& e) {
        showError(e);
    }
}

void TRestTester::Button14Click()
{
    // Column widths need rows to measure. The panel opens even when the list is empty.
    if (m_core->tbl_URLList().RecordCount() > 0) {
        DBGridImport2->Optimize();
        // The addresses are what the user picks by.
        DBGridImport2->resizeColumnToContents(
            m_core->tbl_URLList().FieldByName(QStringLiteral("URL"))->Index());
    }
    PListURL->show();
}

void TRestTester::Button16Click()
{
    // Hidden first, so the next send does not take the row a second time over changes the user
    // makes afterwards.
    PListURL->hide();
    RestSetup s = readSetup();
    plat::MemTable& list = m_core->tbl_URLList();
    const QModelIndex current = DBGridImport2->currentIndex();
    if (current.isValid() && list.Active())
        list.setRecNo(current.row() + 1);
    // False means no row was taken, and the controls stay as they are.
    if (!m_core->TakeApiRow(s))
        return;
    // The five controls are set without their change handlers; one URLChange afterwards does the
    // work for all of them.
    m_loading = true;
    cboMethod->setCurrentIndex(s.Method);
    URL->setCurrentText(s.URL);
    body->setText(s.Body);
    cboContent->setCurrentText(s.ContentType);
    Root->setText(s.Root);
    m_loading = false;
    URLChange();
}

// ---- Files ----

bool TRestTester::OpenConfig(const QString& fileName, bool addToRecent)
{
    CurrentFile = fileName;
    Save->setEnabled(false);
    try {
        showSetup(m_core->OpenConfig(fileName, readSetup()));
    } catch (const std::exception& e) {
        showError(e);
        return false;
    }
    // Filling the controls ended in URLChange, which turned the button on although nothing differs
    // from the file yet.
    Save->setEnabled(false);
    SetBrowserFolder(QFileInfo(fileName).absolutePath());
    if (addToRecent)
        addRecent(fileName, QString(), QString());
    return true;
}

void TRestTester::OpenFromBrowser(const QString& fileName)
{
    // The browser can report an empty name or a folder, and neither is a project to load.
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return;
    try {
        showSetup(m_core->OpenConfig(fileName, readSetup()));
    } catch (const std::exception& e) {
        showError(e);
        return;
    }
    // Assigned after the load, so a file that cannot be read leaves the previous one as the target
    // of Save.
    CurrentFile = fileName;
    Save->setEnabled(true);
    addRecent(fileName, QString(), QString());
}

void TRestTester::Button3Click()
{
    plat::Ui::FileRequest request;
    request.filter = QStringLiteral("rest config|*.rest|Rest config|*.REST");
    request.defaultExt = QStringLiteral("rest");
    request.folder = FileListBox1->directory();
    const QString file = plat::Ui::instance().chooseFile(request);
    // An empty name means the dialog was cancelled. A file chosen here joins the recent list,
    // unlike one opened from that list.
    if (!file.isEmpty())
        OpenConfig(file, true);
}

void TRestTester::Button2Click()
{
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Save;
    request.filter = QStringLiteral("rest config|*.rest|Rest config|*.REST");
    request.defaultExt = QStringLiteral("rest");
    request.folder = FileListBox1->directory();
    const QString file = plat::Ui::instance().chooseFile(request);
    if (file.isEmpty())
        return;
    try {
        // Written before CurrentFile changes, so a failed save keeps the earlier file as the
        // target.
        m_core->SaveConfig(readSetup(), file);
    } catch (const std::exception& e) {
        showError(e);
        return;
    }
    // From now on "Salva" writes the file just saved.
    CurrentFile = file;
    Save->setEnabled(false);
    // The new file may lie in the folder on show and would be missing from the list without this.
    FileListBox1->refresh();
    addRecent(file, cboMethod->currentText(), URL->currentText());
}

void TRestTester::SaveClick()
{
    // A project without a file yet is asked for a name, and the other handler does the rest.
    if (CurrentFile.isEmpty()) {
        Button2Click();
        return;
    }
    // Turned off in advance and on again after a failure, so the button keeps telling whether
    // something is unsaved.
    Save->setEnabled(false);
    try {
        m_core->SaveConfig(readSetup(), CurrentFile);
    } catch (const std::exception& e) {
        Save->setEnabled(true);
        showError(e);
    }
}

void TRestTester::ListRecent1DeleteItem()
{
    const int row = m_recent.currentRow();
    // No selection and a row the model does not know both end here.
    const tMenuProjectList* e = row < 0 ? nullptr : m_recentModel->entry(row);
    if (!e)
        return;
    try {
        // The entry lives in the model and may go with the removal, so the pointer is not used
        // after this call.
        MRUQV1->RemoveFile(e->File);
    } catch (const plat::Error& err) {
        plat::Ui::instance().error(err.message());
    }
    refreshRecentMenu();
    const int count = m_recentModel->rowCount();
    if (count == 0)
        return;
    // The entry after the removed one moves into its row: removing row 2 of five selects row 2
    // again, and removing the last, row 4, selects row 3.
    m_recent.setCurrentRow(row > 0 && row < count ? row : count - 1);
}

TRestTester::RecentListMaker& TRestTester::recentListMaker()
{
    // Made at first use and shared by the windows of the program. buildSide reads it during
    // construction, so a maker has to be set before the window is created.
    static RecentListMaker maker;
    return maker;
}
