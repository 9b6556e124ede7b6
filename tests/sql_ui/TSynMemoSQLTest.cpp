// The SQL editor control driven as a user does, offscreen: typing opens the completion lists
// filled from a real SQLite endpoint, choices insert qualified and quoted names, F9 inserts
// a date literal through the real date picker, the bar's find and replace panels work on
// the editor's text, the data-aware editor follows a dataset, and the style's colours reach
// the highlighter.

#include "sql/ui/TSynMemoSQL.h"
#include "sql/ui/CompletionPopup.h"
#include "sql/ui/SqlLexer.h"
#include "sql/ui/TBarraSQL.h"
#include "sql/ui/TDBSynMemoSQL.h"
#include "sql/ui/TPanelFindSQL.h"
#include "sql/ui/TReplacePanelSQL.h"
#include "sql/ui/Tchoosedate.h"

#include "common/ShippedLanguage.h"
#include "common/TestSupport.h"
#include "endpoints/core/TImporter.h"
#include "expr/core/TExpressionBuilSync.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/widgets/ReadableInk.h"
#include "sql/core/TColorManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace tsynmemosqltest {

namespace {

// Checks the condition every 10 ms while the event loop runs, which timers and delayed lists need
// in order to fire. The time counted is the sum of the waits asked for, so slow events can make it
// last longer than ms. The last check catches a condition met during the final wait.
bool waitFor(const std::function<bool()>& done, int ms = 3000)
{
    for (int waited = 0; waited < ms; waited += 10) {
        if (done())
            return true;
        QTest::qWait(10);
    }
    return done();
}

// An editor in a window, over a real SQLite endpoint with two tables.
class EditorWindow : public ::testing::Test {
protected:
    // The order counts: the tables exist before the importer reads their names, and the importer
    // has them before FitTable hands it to the editor. The window is shown and activated last,
    // because focus and key handling depend on it.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_conn.setDriverName("SQLite");
        m_conn.setParams({ "Database=" + m_dir.filePath("t.db") });
        m_conn.Open();
        // The quoted mixed-case column lets the tests see when an inserted name gets quotes; the
        // upper-case ones go in without.
        m_conn.ExecSQL("CREATE TABLE CUSTOMERS (ID INTEGER, NOME TEXT, \"Citta\" TEXT)");
        m_conn.ExecSQL("CREATE TABLE ORDERS (N INTEGER)");
        m_imp.Connection = &m_conn;
        m_imp.TipoFile = "*";
        m_imp.MappingName = "SQLLite";
        ASSERT_TRUE(m_imp.GetTableNames());

        m_window.resize(700, 400);
        auto* layout = new QVBoxLayout(&m_window);
        m_bar = new TBarraSQL(&m_window);
        m_editor = new TSynMemoSQL(&m_window);
        layout->addWidget(m_bar);
        layout->addWidget(m_editor);
        m_bar->SetSynMemo(m_editor);
        m_editor->FitTable(&m_imp);
        m_window.show();
        QApplication::setActiveWindow(&m_window);
        m_editor->setFocus();
        QCoreApplication::processEvents();
    }
    // The importer borrows the connection of the fixture, so it is detached before the members are
    // destroyed.
    void TearDown() override { m_imp.Connection = nullptr; }

    // Declared first and so destroyed last: the connection has closed the database file by the
    // time the folder is deleted.
    QTemporaryDir m_dir;
    plat::Connection m_conn;
    TImporter m_imp;
    QWidget m_window;
    // Both widgets are children of m_window, which deletes them; the fixture holds plain pointers.
    TBarraSQL* m_bar = nullptr;
    TSynMemoSQL* m_editor = nullptr;
};

} // namespace

TEST_F(EditorWindow, TypingATableAndADotOpensItsFieldsAndAChoiceInsertsOne)
{
    QTest::keyClicks(m_editor, "SELECT customers.");
    // The list opens after a delay and not with the key itself, hence the wait. The table was
    // typed in lower case and is matched to CUSTOMERS.
    ASSERT_TRUE(waitFor([&] { return m_editor->IsFieldListOpen(); }));
    EXPECT_EQ(m_editor->Popup()->Title(), "Seleziona Field:CUSTOMERS");
    // After the fields comes an entry that inserts a single blank.
    EXPECT_EQ(m_editor->Popup()->VisibleInserts(), (QStringList { "ID", "NOME", "Citta", " " }));
    // Typing limits the list; Enter inserts the field alone (the table is already written).
    QTest::keyClicks(m_editor, "ci");
    EXPECT_EQ(m_editor->Popup()->VisibleInserts(), (QStringList { "Citta" }));
    QTest::keyClick(m_editor, Qt::Key_Return);
    EXPECT_FALSE(m_editor->IsListOpen());
    // The choice replaces the typed "ci" instead of following it, and the mixed-case name is
    // inserted with its quotes.
    EXPECT_EQ(m_editor->text(), "SELECT customers.\"Citta\"");

    // A comma after a table-less position: no list; F12 forces it and the choice is
    // qualified by the current table.
    QTest::keyClicks(m_editor, ", ");
    // The pause gives a delayed list the time to appear before its absence is checked.
    QTest::qWait(150);
    EXPECT_FALSE(m_editor->IsListOpen());
    QTest::keyClick(m_editor, Qt::Key_F12);
    ASSERT_TRUE(m_editor->IsFieldListOpen());
    // Down moves from ID to NOME, and Tab confirms as Enter does. The qualifier is the table's own
    // name in capitals, not the spelling typed before.
    QTest::keyClick(m_editor, Qt::Key_Down);
    QTest::keyClick(m_editor, Qt::Key_Tab);
    EXPECT_EQ(m_editor->text(), "SELECT customers.\"Citta\", CUSTOMERS.NOME");
}

TEST_F(EditorWindow, F11ChoosesATableAndABlankAfterItOffersTheTables)
{
    QTest::keyClicks(m_editor, "SELECT * FROM ");
    QTest::qWait(150);
    EXPECT_FALSE(m_editor->IsListOpen()); // FROM is no table
    QTest::keyClick(m_editor, Qt::Key_F11);
    ASSERT_TRUE(m_editor->IsTableListOpen());
    EXPECT_EQ(m_editor->Popup()->Title(), "Seleziona tabella");
    // The typed letters both limit the list and stand in the text; the choice then replaces them,
    // so ORDERS appears once.
    QTest::keyClicks(m_editor, "or");
    EXPECT_EQ(m_editor->Popup()->VisibleInserts(), (QStringList { "ORDERS" }));
    QTest::keyClick(m_editor, Qt::Key_Return);
    EXPECT_EQ(m_editor->text(), "SELECT * FROM ORDERS");
    EXPECT_EQ(m_editor->CurrentTable(), "ORDERS");
    // F11 forces a proposal for one choice; the flag must be down again afterwards, or the next
    // list would open as a forced one.
    EXPECT_FALSE(m_editor->Core().ForceProposal);

    // Escape closes a list without inserting anything.
    QTest::keyClick(m_editor, Qt::Key_F11);
    ASSERT_TRUE(m_editor->IsListOpen());
    QTest::keyClick(m_editor, Qt::Key_Escape);
    EXPECT_FALSE(m_editor->IsListOpen());
    EXPECT_EQ(m_editor->text(), "SELECT * FROM ORDERS");
}

TEST_F(EditorWindow, FunctionsGoInWithTheCaretBetweenTheBracketsAndABracketClosesTheList)
{
    m_editor->SetFitOnF12(false);
    // The blank between the brackets marks where the caret goes and is not inserted itself.
    m_editor->AddFunction("Conta", "COUNT( )", "numero");
    QTest::keyClicks(m_editor, "SELECT ");
    QTest::keyClick(m_editor, Qt::Key_F12);
    ASSERT_TRUE(m_editor->IsFieldListOpen());
    QTest::keyClicks(m_editor, "COU");
    QTest::keyClick(m_editor, Qt::Key_Return);
    EXPECT_EQ(m_editor->text(), "SELECT COUNT()");
    // "SELECT " has 7 characters and "COUNT(" has 6, so 13 is the place between the brackets.
    EXPECT_EQ(m_editor->CaretOffset(), 13);
    // The list reopens for the argument.
    ASSERT_TRUE(waitFor([&] { return m_editor->IsFieldListOpen(); }));
    // "(" closes the list and goes into the text.
    QTest::keyClicks(m_editor, "(");
    EXPECT_FALSE(m_editor->IsFieldListOpen());
    EXPECT_EQ(m_editor->text(), "SELECT COUNT(()");
}

TEST_F(EditorWindow, TheCatalogueFunctionsFollowTheFields)
{
    testsupport::ScopedFolders folders;
    TExpressionBuilSync catalogue;
    const QString macro = QDir(CALPURNA_SOURCE_DATA).filePath("macro/");
    ASSERT_TRUE(
        catalogue.LoadFiles(macro + "macro.txt", macro + "canexecutelist.txt", macro + "func.txt"));
    // The catalogue has to be loaded before the editor takes it over; the wait allows up to ten
    // seconds for that.
    ASSERT_TRUE(catalogue.WaitForLoad(10000));
    m_editor->UseCatalogue(&catalogue);
    EXPECT_FALSE(m_editor->Core().CanExecuteList.isEmpty());
    // The text is empty, so the table whose fields are listed has to be set by hand.
    m_editor->SetCurrentTable("CUSTOMERS");
    QTest::keyClick(m_editor, Qt::Key_F12);
    ASSERT_TRUE(m_editor->IsFieldListOpen());
    const QStringList shown = m_editor->Popup()->VisibleInserts();
    // Guards the slice below: more than the four entries of the table means that functions were
    // added.
    ASSERT_GT(shown.size(), 4);
    EXPECT_EQ(shown.mid(0, 4), (QStringList { "ID", "NOME", "Citta", " " }));
    EXPECT_TRUE(shown.contains("UPPER(x)"));
    EXPECT_TRUE(shown.contains("COUNT()"));
}

TEST_F(EditorWindow, F9InsertsTheDateLiteralOfTheChosenDate)
{
    // The editor asks for the date and this handler turns it into SQL text, so the form of the
    // literal is decided here, not by the editor.
    m_editor->OnChooseDate = [](TSynMemoSQL*, const QDate& d, QString& sql) {
        sql = TSynMemoSQL::DateToSQL(d, "FB", false);
    };
    m_editor->setText("WHERE D = X");
    // Offset 10 is the X. The literal replaces the selection, which has to survive the cancelled
    // attempt for the second one to work.
    m_editor->SelectOffsets(10, 1);
    // Must be called before the key press: F9 opens a modal dialog and returns after it closes, so
    // the click has to be queued beforehand. The zero timer fires inside the event loop of the
    // dialog.
    auto answer = [](bool confirm) {
        QTimer::singleShot(0, [confirm] {
            auto* dlg = qobject_cast<Tchoosedate*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->windowTitle(), "Seleziona data");
            dlg->DateTimePicker()->setDate(QDate(2024, 3, 7));
            (confirm ? dlg->ConfermaButton() : dlg->AnnullaButton())->click();
        });
    };
    answer(false);
    QTest::keyClick(m_editor, Qt::Key_F9);
    EXPECT_EQ(m_editor->text(), "WHERE D = X");
    answer(true);
    QTest::keyClick(m_editor, Qt::Key_F9);
    // The FB literal is written month first: 7 March 2024 becomes 03/07/2024.
    EXPECT_EQ(m_editor->text(), "WHERE D = '03/07/2024'");
    // Without a handler nothing is inserted.
    m_editor->OnChooseDate = nullptr;
    answer(true);
    QTest::keyClick(m_editor, Qt::Key_F9);
    EXPECT_EQ(m_editor->text(), "WHERE D = '03/07/2024'");
}

// The tool bar, the find panel and its count with English chosen.
TEST_F(EditorWindow, TheBarAndTheFindPanelSpeakEnglish)
{
    // Chosen before the bar is built. The fixture's own bar was made in SetUp, before English was
    // set, so a second one is used here.
    const testsupport::ShippedLanguage english("en");
    TBarraSQL bar;
    bar.SetSynMemo(m_editor);
    EXPECT_EQ(bar.Button(0)->toolTip(), "Copy");
    EXPECT_EQ(bar.Button(6)->toolTip(), "Find");
    EXPECT_EQ(bar.Button(7)->toolTip(), "Replace");
    m_editor->setText("ID, IDX, (ID), ID_CLIENTE, ID");
    bar.Button(6)->click();
    TPanelFindSQL* find = bar.FindPanel();
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->ParolaIntera()->text(), "Whole word");
    EXPECT_EQ(find->GetComboSearch()->lineEdit()->placeholderText(), "Find");
    find->GetComboSearch()->setEditText("ID");
    find->ParolaIntera()->click();
    QTest::keyClick(find->GetComboSearch()->lineEdit(), Qt::Key_Return);
    // As whole words the first ID, the one in brackets and the last one count. IDX and ID_CLIENTE
    // do not, since the underscore is part of a word.
    EXPECT_EQ(find->Counter()->text(), "Found n.3 occurrences in the page.");
    find->CercaAvanti();
    EXPECT_EQ(find->Counter()->text(), "2 occurrences of 3");
}

TEST_F(EditorWindow, TheFindPanelStepsWithF3AndF4AndForgetsOnAChange)
{
    m_editor->setText("ID, IDX, (ID), ID_CLIENTE, ID");
    m_bar->Button(6)->click();
    TPanelFindSQL* find = m_bar->FindPanel();
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(m_bar->Button(6)->isChecked());
    EXPECT_GT(m_bar->height(), m_bar->ToolBarHeight());
    find->GetComboSearch()->setEditText("ID");
    find->ParolaIntera()->click();
    QTest::keyClick(find->GetComboSearch()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(find->Counter()->text(), "Trovate n.3 occorrenze nella pagina.");
    EXPECT_EQ(m_editor->selectedText(), "ID");
    // The caret stands behind the match, so the next step forward starts from there.
    EXPECT_EQ(m_editor->CaretOffset(), 2);
    QTest::keyClick(m_editor, Qt::Key_F3);
    EXPECT_EQ(find->Counter()->text(), "2 occorrenze di 3");
    // The bracketed ID covers offsets 10 and 11, which puts the caret at 12.
    EXPECT_EQ(m_editor->CaretOffset(), 12);
    QTest::keyClick(m_editor, Qt::Key_F3);
    // The first of these two presses reaches the third match; the second finds nothing further and
    // empties the counter.
    QTest::keyClick(m_editor, Qt::Key_F3);
    EXPECT_EQ(find->Counter()->text(), ""); // no wrap
    QTest::keyClick(m_editor, Qt::Key_F4);
    EXPECT_EQ(find->Counter()->text(), "2 occorrenze di 3");

    // A change of the text: the next step counts again.
    m_editor->SetCaretOffset(0);
    QTest::keyClicks(m_editor, "ID ");
    // The typed ID makes a fourth whole word. The text has changed since the last count, so this
    // call starts a new search and shows the total instead of a position.
    find->CercaAvanti();
    EXPECT_EQ(find->Counter()->text(), "Trovate n.4 occorrenze nella pagina.");

    // The replace button closes the find panel and opens its own; again closes it.
    m_bar->Button(7)->click();
    EXPECT_EQ(m_bar->FindPanel(), nullptr);
    EXPECT_NE(m_bar->ReplacePanel(), nullptr);
    m_bar->Button(7)->click();
    EXPECT_EQ(m_bar->ReplacePanel(), nullptr);
    // With no panel open the bar shrinks back to its tool bar plus 2 pixels.
    EXPECT_EQ(m_bar->height(), m_bar->ToolBarHeight() + 2);
}

TEST_F(EditorWindow, TheReplacePanelReplacesFromTheCaret)
{
    m_editor->setText("select a; Select b; SELECT c");
    m_editor->SetCaretOffset(0);
    m_bar->Replace();
    TReplacePanelSQL* panel = m_bar->ReplacePanel();
    ASSERT_NE(panel, nullptr);
    panel->GetComboSearch()->setEditText("select");
    panel->ReplaceEdit()->setText("UPDATE");
    // The search ignores case, so all three spellings are counted, but Enter replaces just the
    // first match.
    QTest::keyClick(panel->GetComboSearch()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(panel->Counter()->text(), "Trovate n.3 occorrenze nella pagina.");
    EXPECT_EQ(m_editor->text(), "UPDATE a; Select b; SELECT c");
    panel->DownButton()->click();
    // The count is taken before the replacement: one match was already replaced, so two are left
    // from the caret on.
    EXPECT_EQ(panel->Counter()->text(), "Trovate n.2 occorrenze nella pagina.");
    EXPECT_EQ(m_editor->text(), "UPDATE a; UPDATE b; SELECT c");
    // One undo takes one step back.
    m_editor->undo();
    EXPECT_EQ(m_editor->text(), "UPDATE a; Select b; SELECT c");

    // All, backward from the middle: only what lies before the caret.
    m_editor->setText("x1 x2 x3");
    // Offset 3 lies just before x2, so going backward leaves x1 as the only match and "x1 x2 x3"
    // becomes "yy1 x2 x3".
    m_editor->SetCaretOffset(3);
    panel->GetComboSearch()->setEditText("x");
    panel->ReplaceEdit()->setText("yy");
    panel->SostituisciTutto()->click();
    panel->UpButton()->click();
    EXPECT_EQ(m_editor->text(), "yy1 x2 x3");
    // An empty replacement does nothing at all.
    panel->ReplaceEdit()->clear();
    panel->DownButton()->click();
    EXPECT_EQ(m_editor->text(), "yy1 x2 x3");
}

TEST_F(EditorWindow, BracketsAndTheCommandMenu)
{
    m_editor->setText("f((a), ')')");
    m_editor->SetCaretOffset(1);
    // The bracket at 1 pairs with the last one at 10: the inner pair at 2 and 4 is balanced, and
    // the one at 8 sits in a string literal and is left out of the count.
    EXPECT_EQ(m_editor->HighlightedBrackets(), (TSynMemoSQLCore::BracketPair { 1, 10 }));
    m_editor->SetCaretOffset(8);
    // Offset 8 is the bracket inside the literal, which has no partner.
    EXPECT_EQ(m_editor->HighlightedBrackets(), (TSynMemoSQLCore::BracketPair {}));
    m_editor->SelectOffsets(0, 3);
    // The selection ends right behind the bracket at 2, yet no pair is shown while text is
    // selected.
    EXPECT_EQ(m_editor->HighlightedBrackets(), (TSynMemoSQLCore::BracketPair {}));

    QMenu* menu = m_editor->CommandMenu();
    const QList<QAction*> items = menu->actions();
    // The checks below address the actions by position, so a new or moved menu entry means
    // adapting the indexes here.
    ASSERT_EQ(items.size(), 11);
    EXPECT_EQ(items[0]->text(), "Copy");
    EXPECT_TRUE(items[0]->isEnabled());
    EXPECT_TRUE(items[7]->isEnabled()); // a bar is linked
    EXPECT_TRUE(items[9]->isVisible()); // an endpoint is linked
    items[7]->trigger();
    EXPECT_NE(m_bar->FindPanel(), nullptr);
    // Menu entry and bar button drive the same setting: switching it on in the menu checks the
    // button, and the button switches it off for the editor.
    items[8]->trigger();
    EXPECT_EQ(m_editor->whitespaceVisibility(), QsciScintilla::WsVisible);
    EXPECT_TRUE(m_bar->Button(8)->isChecked());
    m_bar->Button(8)->click();
    EXPECT_EQ(m_editor->whitespaceVisibility(), QsciScintilla::WsInvisible);
    EXPECT_FALSE(m_bar->Button(8)->isChecked());
    items[10]->trigger();
    EXPECT_TRUE(m_editor->IsFieldListOpen());
    m_editor->CloseList();

    // An editor with no bar, no endpoint and no text: the actions that need one of these are
    // disabled, and the endpoint's own entry is hidden.
    TSynMemoSQL plain;
    plain.setText("");
    const QList<QAction*> plainItems = plain.CommandMenu()->actions();
    EXPECT_FALSE(plainItems[0]->isEnabled());
    EXPECT_FALSE(plainItems[5]->isEnabled());
    EXPECT_FALSE(plainItems[7]->isEnabled());
    EXPECT_FALSE(plainItems[9]->isVisible());
    // No bar: F3 does nothing.
    plain.setText("a a");
    QTest::keyClick(&plain, Qt::Key_F3);
    EXPECT_FALSE(plain.hasSelectedText());
}

// Starts from the application's palette and changes just the two colours that matter here: Base is
// the paper of the editor, Text its default ink.
QPalette editorPalette(bool dark)
{
    QPalette p = QApplication::palette();
    p.setColor(QPalette::Base, dark ? QColor(0x1f, 0x25, 0x30) : QColor(Qt::white));
    p.setColor(QPalette::Text, dark ? QColor(0xe6, 0xe9, 0xef) : QColor(Qt::black));
    return p;
}

// Every token the highlighter paints, and the bracket pair, stands against its paper at
// 4.5:1 at least, on a light and on a dark editor, with the colours of either style (the
// dark style's aqua names used to be drawn on the light editor at 1.3:1).
TEST(TSynMemoSQLColours, EveryStyleIsReadableOnTheEditorsPaper)
{
    // Paper and style vary independently, which gives four combinations, among them the mismatched
    // ones where a colour chosen for one background lands on the other.
    for (const bool darkPaper : { false, true }) {
        for (const bool darkStyle : { false, true }) {
            SCOPED_TRACE(
                testing::Message() << "dark paper " << darkPaper << ", dark style " << darkStyle);
            QWidget main;
            auto* cm = new TColorManager(&main);
            // The editor is not given the manager by any call; the object name and the shown
            // window are all that leads to it. Both must be in place before the editor is created.
            cm->setObjectName("ColorManager1");
            cm->ApplyStyle(darkStyle, darkStyle ? plat::clWhite : plat::clBlack);
            main.show();
            TSynMemoSQL editor;
            editor.setPalette(editorPalette(darkPaper));
            editor.show();
            SqlLexer* lexer = editor.Lexer();
            // Runs over every style number of the lexer, so a newly added style is checked without
            // a change here.
            for (int s = 0; s < SqlLexer::StyleCount; ++s) {
                SCOPED_TRACE(lexer->description(s).toStdString());
                EXPECT_EQ(lexer->paper(s), editorPalette(darkPaper).color(QPalette::Base));
                EXPECT_GE(
                    plat::contrastRatio(lexer->color(s), lexer->paper(s)), plat::kReadableContrast);
            }
            // Scintilla packs a colour with red in the lowest byte and blue in the third, the
            // reverse of the usual RGB order: 0x0000FF is red, so the bytes are taken apart one by
            // one.
            const auto styleColour = [&](int attribute) {
                const long bgr
                    = editor.SendScintilla(attribute, long(QsciScintillaBase::STYLE_BRACELIGHT));
                return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
            };
            EXPECT_GE(plat::contrastRatio(styleColour(QsciScintillaBase::SCI_STYLEGETFORE),
                          styleColour(QsciScintillaBase::SCI_STYLEGETBACK)),
                plat::kReadableContrast);
        }
    }
}

TEST(TSynMemoSQLColours, TheStyleColoursReachTheHighlighter)
{
    QWidget main;
    auto* cm = new TColorManager(&main);
    cm->setObjectName("ColorManager1");
    cm->ApplyStyle(true, plat::clWhite);
    main.show();
    {
        // This editor lives in its own block and is gone before the style changes; the light style
        // is then read by a fresh one.
        TSynMemoSQL editor;
        editor.setPalette(editorPalette(true));
        editor.show();
        EXPECT_EQ(editor.Lexer()->color(SqlLexer::Identifier), QColor(0, 255, 255));
        EXPECT_EQ(editor.Lexer()->color(SqlLexer::String), QColor(255, 255, 255));
        // Pure red is too dark on the dark paper: it is drawn lighter, still red.
        const QColor symbol = editor.Lexer()->color(SqlLexer::Symbol);
        EXPECT_EQ(symbol.red(), 255);
        // Raising green and blue by the same amount lightens the red without shifting its hue.
        EXPECT_EQ(symbol.green(), symbol.blue());
        EXPECT_GT(symbol.green(), 0);
    }
    cm->ApplyStyle(false, plat::clBlack);
    TSynMemoSQL editor;
    editor.show();
    EXPECT_EQ(editor.Lexer()->color(SqlLexer::Identifier), QColor(0, 0, 255));
}

TEST(TDBSynMemoSQL, ShowsTheFieldAndAKeyStartsAnEdit)
{
    plat::MemTable t;
    t.FieldDefs().Add("TESTO", plat::FieldType::ftWideMemo);
    t.CreateDataSet();
    t.Append();
    t.FieldByName("TESTO")->setAsString("SELECT 1");
    t.Post();
    t.Append();
    t.FieldByName("TESTO")->setAsString("SELECT 2");
    t.Post();
    TDBSynMemoSQL editor;
    editor.SetFiedlName("TESTO");
    editor.SetDataSource(&t);
    editor.show();
    // The second Append left the dataset on its last record, and that is what the editor shows
    // when it is attached.
    EXPECT_EQ(editor.text(), "SELECT 2");
    t.First();
    EXPECT_EQ(editor.text(), "SELECT 1");
    // Moving the caret changes no text but is enough to put the dataset into edit. It also leaves
    // the caret at offset 1, where the X goes next.
    QTest::keyClick(&editor, Qt::Key_Right);
    EXPECT_EQ(t.State(), plat::dsEdit);
    // While editing the user's text stays; after posting the record the field shows again.
    QTest::keyClicks(&editor, "X");
    EXPECT_EQ(editor.text(), "SXELECT 1");
    // The text is written to the field by hand before the Post, so the record and the editor agree
    // when the field is shown again.
    t.FieldByName("TESTO")->setAsString(editor.text());
    t.Post();
    EXPECT_EQ(editor.text(), "SXELECT 1");
    t.Next();
    EXPECT_EQ(editor.text(), "SELECT 2");
}

TEST_F(EditorWindow, TheHighlightingFollowsTheEndpointsDialect)
{
    m_editor->setText("SELECT \"a\" # note");
    EXPECT_EQ(m_editor->Lexer()->Rules().dialect(), SqlHighlightRules::Dialect::Standard);
    m_imp.DriverID = "MySQL";
    // Changing the driver on the importer does not reach the editor by itself; FitTable has to be
    // called again for the lexer to change dialect.
    m_editor->FitTable(&m_imp);
    EXPECT_EQ(m_editor->Lexer()->Rules().dialect(), SqlHighlightRules::Dialect::MySQL);
    // The editor's styles: a string and a comment in MySQL.
    QCoreApplication::processEvents();
    // The position is a byte offset in Scintilla; here it equals the character offset because the
    // text is plain ASCII.
    const auto styleAt = [&](int offset) {
        return int(m_editor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, long(offset)));
    };
    EXPECT_EQ(styleAt(0), SqlLexer::Keyword);
    // Offset 8 is the letter between the double quotes, which MySQL reads as a string where
    // standard SQL sees a quoted name. Offset 12 lies behind the #, a comment sign in MySQL.
    EXPECT_EQ(styleAt(8), SqlLexer::String);
    EXPECT_EQ(styleAt(12), SqlLexer::Comment);
}

TEST_F(EditorWindow, StylingAfterAnEditMatchesTheWholeText)
{
    // Many lines, a comment over two of them, accented text: after each edit the styles of
    // the editor equal the tokens of the whole text.
    QString sql;
    // The accented letter takes two bytes in UTF-8, so byte and character offsets drift apart by
    // one more on each line.
    for (int i = 0; i < 300; ++i)
        sql += QStringLiteral("SELECT 'città %1', x FROM T -- nota\n").arg(i);
    sql.insert(sql.indexOf("SELECT", 2000), "/* a\nb */ ");
    m_editor->setText(sql);
    const auto check = [&](const char* what) {
        // Styles the document from start to end, so the parts outside the visible lines can be
        // compared as well.
        m_editor->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L);
        const QString text = m_editor->text();
        const QByteArray utf8 = text.toUtf8();
        // Tokens count characters and Scintilla counts bytes, so the byte position is built up
        // from the UTF-8 length of each token. The style is read at the first byte of each token.
        int byte = 0;
        int wrong = 0;
        for (const auto& t : m_editor->Lexer()->Rules().tokens(text)) {
            const int style
                = int(m_editor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, long(byte)));
            if (t.length > 0 && style != SqlLexer::StyleOf(t.kind))
                ++wrong;
            byte += int(text.mid(t.start, t.length).toUtf8().size());
        }
        EXPECT_EQ(wrong, 0) << what;
        // The lengths add up to the whole text only if the tokens cover it without gaps or
        // overlaps; otherwise the positions compared above would be off.
        EXPECT_EQ(byte, utf8.size());
    };
    check("loaded");
    // An opened string runs to the end; closing it again restores the rest.
    const int at = int(sql.indexOf("FROM T", 5000));
    m_editor->SetCaretOffset(at);
    QTest::keyClicks(m_editor, "'");
    check("quote opened");
    QTest::keyClick(m_editor, Qt::Key_Backspace);
    check("quote removed");
    // Offset 3 is inside the first keyword. The opened comment changes the styles of lines far
    // below the one typed in, so restyling just that line would leave wrong ones behind.
    m_editor->SetCaretOffset(3);
    QTest::keyClicks(m_editor, "/*");
    check("comment opened at the top");
}

TEST_F(EditorWindow, TheFirstEntryFillsTheListsUnlessDeferred)
{
    auto* other = new TSynMemoSQL(&m_window);
    m_window.layout()->addWidget(other);
    // The importer is set without FitTable, so the lists can be filled by the first focus alone.
    other->SetImporter(&m_imp);
    other->SetCurrentTable("CUSTOMERS");
    // Has to be set before the editor gets the focus, since that is the moment at which the lists
    // would be filled.
    other->SetDisableAutoFit(true);
    other->show();
    other->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(other->hasFocus());
    EXPECT_EQ(other->Core().TableList.Count(), 0);
    // The focus has to leave and come back: clearing the flag fills nothing, the next entry does.
    m_editor->setFocus();
    other->SetDisableAutoFit(false);
    other->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(other->Core().TableList.Contains("ORDERS"));
    EXPECT_EQ(other->Core().FieldProposal.InsertList, (QStringList { "ID", "NOME", "Citta", " " }));

    // A pause after a blank behind a known table offers the tables.
    QTest::keyClicks(other, "SELECT * FROM CUSTOMERS ");
    // The blank typed last follows a table name, unlike the one after FROM, so the list opens
    // without a key such as F11.
    EXPECT_TRUE(waitFor([&] { return other->IsTableListOpen(); }));
    EXPECT_EQ(other->Popup()->VisibleInserts(), (QStringList { "CUSTOMERS", "ORDERS" }));
    other->CloseList();
}

} // namespace tsynmemosqltest
