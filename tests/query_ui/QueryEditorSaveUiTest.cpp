// The query editor's save and load commands driven offscreen through the real window, the
// file and name answers scripted: "Salva nel progetto" with its name checks (a table's name
// in another case, a name in use, 21 characters, an UPDATE, a procedure's text that is never
// run), "Salva come vista" on every server with the view read back and dropped, a query file
// and a text file saved and opened through the File menu, the archive and its menu, and an
// IN sub-query written into its parent by the nested editor.

#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "dbobjects/core/TListViewSQLCore.h"
#include "dbobjects/ui/TListViewSQL.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/sys/IniFile.h"
#include "project/core/TImportManager.h"
#include "query/QueryTestSupport.h"
#include "query/core/QueryEditorPresenter.h"
#include "query/core/SavedQueryStore.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "query/ui/QueryEditorDialogs.h"
#include "query/ui/TQueryEdiitor_dlg.h"
#include "query_ui/QueryEditorFixture.h"
#include "sql/ui/TSynMemoSQL.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace queryeditorsaveuitest {

using plat::ScriptedUi;
using querytest::Server;
using savedqueries::Check;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

using queryeditorfixture::openEditor;

// The bound is exclusive, so the result runs from 100000 to 999998 and always has six digits. It
// goes into the view's name, making a clash unlikely when several runs share one server.
QString suffix()
{
    return QString::number(QRandomGenerator::global()->bounded(100000, 999999));
}

// An editor on a database origin of a project, with one table of two rows.
class Editor : public queryeditorfixture::EditorOnTable {
public:
    bool open(const Server& s) { return EditorOnTable::open(s, q("s83_t")); }
    // Counts the project's saved queries, which is how the tests see whether a save added a row,
    // rewrote one or was refused.
    int rows() const { return project.tblQuery->RecordCount(); }
};

// The questions asked since from, of one kind.
QStringList asked(const ScriptedUi& ui, size_t from, ScriptedUi::Kind kind)
{
    // The list of questions keeps growing during a test, so a caller notes its size before an
    // action and passes that as from. Passing 0 takes the questions since the start. The texts
    // come back in the order asked.
    QStringList out;
    for (size_t i = from; i < ui.questions().size(); ++i)
        if (ui.questions()[i].kind == kind)
            out << ui.questions()[i].text;
    return out;
}

const Server kSqlite { "SQLite", nullptr, "SQLite" };

} // namespace

TEST(QueryEditorSave, IntoTheProjectWithTheNameCheckedAsStored)
{
    // The editor is a real window here, while the names, files and confirmations it asks for are
    // answered from the script. An answer therefore has to be queued before the click or trigger
    // that needs it.
    testsupport::ScopedWindowUi ui({ q("TQueryEdiitor_dlg") }, registerQueryEditorDialogs);
    Editor e;
    ASSERT_TRUE(e.open(kSqlite));
    // The checks below read e.project, so the editor has to save into that same project.
    ASSERT_EQ(e.dlg->ImportManager, &e.project);
    e.addTable();
    const QString sql = e.dlg->Memo1->text();
    // Saved under a free name: one new row with the text and the diagram; the window stays.
    ui->answerText(q("S83_Q1"));
    // Answering No to the closing question keeps the window open, and every case below reuses it.
    ui->answerConfirm(plat::Ui::Answer::No);
    QTest::mouseClick(e.dlg->Button2, Qt::LeftButton);
    ASSERT_EQ(e.rows(), 1);
    e.project.tblQuery->First();
    EXPECT_EQ(e.project.tblQuery->FieldByName(q("Name"))->AsString(), q("S83_Q1"));
    EXPECT_EQ(e.project.tblQuery->FieldByName(q("QUERY"))->AsString(), sql);
    EXPECT_FALSE(e.project.tblQuery->FieldByName(q("View"))->AsBoolean());
    QStringList editor;
    e.project.LoadFromStream(editor, *e.project.tblQuery, q("EDITOR"));
    EXPECT_FALSE(editor.isEmpty()) << "the diagram is kept";
    EXPECT_EQ(asked(*ui, 0, ScriptedUi::Kind::ConfirmCancel),
        QStringList { q("Close the query manager?") });
    EXPECT_TRUE(e.dlg->isVisible());

    const QString inUse = savedqueries::Message(Check::Taken);
    // An empty message marks a name that must be accepted. A null text leaves in the editor
    // whatever the previous case left there, and a null name stands for the table's own name in
    // capitals.
    struct Case {
        const char* name;
        const char* text; // nullptr: the diagram's
        QString message;
    };
    const QString tableOtherCase = e.table.toUpper();
    // The limit is tried on both sides: "S83_ventuno_caratter" has 20 characters and is stored,
    // one more letter makes 21 and is refused. The UPDATE comes last because its text stays in the
    // editor, where a later case with a null text would pick it up. Its name is short and unused,
    // so only the text can cause the refusal.
    const Case cases[] = {
        { "s83_q1", nullptr, inUse }, // an existing query, another case
        { nullptr, nullptr, inUse }, // the table's name in another case (below)
        { "S83_ventuno_caratter", nullptr, QString() }, // 20: fine, for the next case
        { "S83_ventuno_caratteri", nullptr, savedqueries::Message(Check::TooLong) },
        { "S83_U", "UPDATE s83_x SET id = 1", savedqueries::Message(Check::NoSelect) },
    };
    // One row exists already, S83_Q1. Only the 20-character name adds another, so the count goes
    // from 1 to 2 and stays there through the procedure check after the loop.
    int expectedRows = 1;
    for (const Case& c : cases) {
        if (c.text)
            e.type(q(c.text));
        const QString name = c.name ? q(c.name) : tableOtherCase;
        ui->answerText(name);
        // Only a completed save reaches the question about closing. An answer queued for a refused
        // name would stay unused and fail the allAnswered check at the end.
        if (c.message.isEmpty())
            ui->answerConfirm(plat::Ui::Answer::No);
        const size_t before = ui->questions().size();
        QTest::mouseClick(e.dlg->Button2, Qt::LeftButton);
        if (c.message.isEmpty()) {
            ++expectedRows;
            EXPECT_TRUE(asked(*ui, before, ScriptedUi::Kind::Warn).isEmpty());
        } else {
            EXPECT_EQ(asked(*ui, before, ScriptedUi::Kind::Warn), QStringList { c.message })
                << name.toStdString();
        }
        EXPECT_EQ(e.rows(), expectedRows) << name.toStdString();
        // The button has to work again after a refusal as well as after a save, since the next
        // case clicks it.
        EXPECT_TRUE(e.dlg->Button2->isEnabled()) << "enabled again: " << name.toStdString();
    }
    // A procedure's text: refused before any name is asked, and never run.
    e.type(q("CREATE TABLE s83_ran AS SELECT 1 AS x /* PROCEDURE */"));
    // The text typed above has PROCEDURE only inside a comment and is otherwise a valid CREATE
    // TABLE. If the editor ran it, the table s83_ran would appear in sqlite_master, which is what
    // the count below looks for.
    const size_t before = ui->questions().size();
    QTest::mouseClick(e.dlg->Button2, Qt::LeftButton);
    EXPECT_TRUE(asked(*ui, before, ScriptedUi::Kind::InputText).isEmpty());
    EXPECT_EQ(asked(*ui, before, ScriptedUi::Kind::Warn),
        QStringList { savedqueries::Message(Check::NoSelect) });
    EXPECT_EQ(e.conn.ExecSQLScalar(q("SELECT COUNT(*) FROM sqlite_master WHERE name = 's83_ran'"))
                  .toInt(),
        0);
    EXPECT_EQ(e.rows(), expectedRows);
    EXPECT_TRUE(ui->allAnswered());
}

class ViewOnServer : public ::testing::TestWithParam<Server> { };

TEST_P(ViewOnServer, CreatedFromTheEditorReopenedAsATableAndDropped)
{
    testsupport::ScopedWindowUi ui({ q("TQueryEdiitor_dlg") }, registerQueryEditorDialogs);
    Editor e;
    // A server that can't be opened ends the test here. The empty optional tells the macro that
    // there are no settings to go on with.
    if (!e.open(GetParam())) {
        SKIP_OR_FAIL_WITHOUT(std::optional<int>(), GetParam().server);
    }
    const QString view = q("V83B_") + suffix();
    // The drop is noted before the view exists, so it is already on the list if a later check ends
    // the test early. The list is emptied further down, once the test has dropped the view itself.
    e.drops << q("DROP VIEW ") + view;
    e.type(q("SELECT id, nome FROM %1").arg(e.table));
    ASSERT_TRUE(e.dlg->Button10->isEnabled());
    ui->answerText(view);
    ui->answerConfirm(plat::Ui::Answer::No);
    QTest::mouseClick(e.dlg->Button10, Qt::LeftButton);
    EXPECT_TRUE(asked(*ui, 0, ScriptedUi::Kind::Error).isEmpty())
        << asked(*ui, 0, ScriptedUi::Kind::Error).join(u'\n').toStdString();
    // Saved as a view of the project.
    ASSERT_EQ(e.rows(), 1);
    e.project.tblQuery->First();
    EXPECT_EQ(e.project.tblQuery->FieldByName(q("Name"))->AsString(), view);
    EXPECT_TRUE(e.project.tblQuery->FieldByName(q("View"))->AsBoolean());
    // The database has it: listed again, and read like a table.
    e.imp.GetTableNames();
    // There may be no list of views, hence the null check. The tables' names are added so that the
    // view is found whichever of the two lists reports it.
    QStringList listed = e.imp.GetListView() ? e.imp.GetListView()->Strings() : QStringList();
    listed += e.imp.GetListTable()->Strings();
    // Unquoted names are folded by some servers: PostgreSQL stores V83B_ as v83b_, Firebird keeps
    // capitals. The comparison ignores case for that reason.
    EXPECT_TRUE(listed.contains(view, Qt::CaseInsensitive)) << listed.join(u',').toStdString();
    EXPECT_EQ(e.conn.ExecSQLScalar(q("SELECT COUNT(*) FROM ") + view).toInt(), 2);
    e.conn.ExecSQL(q("DROP VIEW ") + view);
    e.drops.clear();
    e.imp.GetTableNames();
    listed = e.imp.GetListView() ? e.imp.GetListView()->Strings() : QStringList();
    EXPECT_FALSE(listed.contains(view, Qt::CaseInsensitive));
}

const Server kServers[] = {
    { "SQLite", nullptr, "SQLite" },
    { "PostgreSQL", "PG", "PG" },
    { "MariaDB", "MARIADB", "MySQL" },
    { "Firebird", "FB", "FB" },
};

// The server's name becomes the end of the test's name, so each entry of kServers needs a distinct
// one made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Servers, ViewOnServer, ::testing::ValuesIn(kServers),
    [](const ::testing::TestParamInfo<Server>& info) { return std::string(info.param.name); });

TEST(QueryEditorSave, QueryFileAndTextFileThroughTheFileMenu)
{
    // The recent list is expected to hold exactly one file later on, so it must start empty. Being
    // declared first, the folders are also destroyed last, after the editor.
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui({ q("TQueryEdiitor_dlg") }, registerQueryEditorDialogs);
    Editor e;
    ASSERT_TRUE(e.open(kSqlite));
    e.addTable();
    const QString sql = e.dlg->Memo1->text();
    EXPECT_FALSE(e.dlg->SaveFileQuery->isEnabled()) << "no file yet";
    EXPECT_EQ(e.dlg->SaveFileQuery->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));

    // "Save query con nome..": the name, then the file.
    const QString qrsv = e.dir.filePath(q("s83 query.qrsv"));
    ui->answerText(q("S83_FILE"));
    ui->answerFile(qrsv);
    size_t from = ui->questions().size();
    e.dlg->SaveAs->trigger();
    ASSERT_TRUE(QFile::exists(qrsv));
    // Keeps the last file question of this command. The pointer leads into the script's own list,
    // so it is read at once, before another command can add questions.
    const ScriptedUi::Question* file = nullptr;
    for (size_t i = from; i < ui->questions().size(); ++i)
        if (ui->questions()[i].kind == ScriptedUi::Kind::ChooseFile)
            file = &ui->questions()[i];
    ASSERT_NE(file, nullptr);
    // The proposed file name comes from the query's name, S83_FILE, and not from the path
    // answered, which is "s83 query.qrsv".
    EXPECT_EQ(file->file.fileName, q("S83_FILE.qrsv"));
    EXPECT_EQ(file->file.defaultExt, q("qrsv"));
    EXPECT_TRUE(file->file.filter.contains(q("*.qrsv")));
    EXPECT_FALSE(file->file.filter.contains(q("*.tqt"))) << "a query file's filter names it alone";
    // The recent query files: path, folder, project, description, kind.
    EXPECT_EQ(QueryEditorPresenter::RecentFiles(), QStringList { qrsv });
    // The raw entry is read to check its layout: path, folder and a blank project at the start,
    // the kind QR at the end. The description between them is not checked.
    const QString line
        = plat::IniFile(QueryEditorPresenter::RecentFilesIni()).ReadString(q("MRUList"), q("1"));
    EXPECT_TRUE(line.startsWith(qrsv + u';' + e.dir.path() + q("; ;"))) << line.toStdString();
    EXPECT_TRUE(line.endsWith(q(";QR;"))) << line.toStdString();
    EXPECT_TRUE(e.dlg->SaveFileQuery->isEnabled());

    // "Nuova query...": an empty editor and diagram.
    ui->answerText(q("S83_NEW"));
    e.dlg->Nuovaquery1->trigger();
    // Text and diagram must both be empty here, otherwise the load that follows could pass on what
    // was left over.
    EXPECT_TRUE(e.dlg->Memo1->text().isEmpty());
    EXPECT_TRUE(e.m().GetFormTable().empty());

    // "Apri query file..": text and diagram back, the text the master.
    ui->answerFile(qrsv);
    e.dlg->OpenQuery->trigger();
    EXPECT_EQ(e.dlg->Memo1->text(), sql);
    ASSERT_EQ(e.m().GetFormTable().size(), 1u);
    EXPECT_EQ(e.m().GetFormTable()[0]->TableName, e.table);
    EXPECT_TRUE(e.dlg->DisableSchema->isChecked());
    // Ctrl+S: "Salva modifiche" writes the file again, its name kept.
    const QString changed = sql + q(" WHERE 1 = 1");
    e.type(changed);
    e.dlg->SaveFileQuery->trigger();
    // The file is read into a separate table, so the check sees what is on disk and not the
    // editor's own state.
    plat::MemTable reread;
    savedqueries::LoadQueryFile(qrsv, reread);
    EXPECT_EQ(reread.FieldByName(q("QUERY"))->AsString(), changed);
    EXPECT_EQ(reread.FieldByName(q("Name"))->AsString(), q("S83_FILE"));

    // "Salva text query su file.." and its "Salva modifiche", then "Carica text-query".
    const QString tqt = e.dir.filePath(q("s83.tqt"));
    ui->answerFile(tqt);
    from = ui->questions().size();
    e.dlg->Savequerytofile1->trigger();
    QFile f(tqt);
    // Opened without the Text flag, so Qt leaves the line ends alone. A text "a", line feed, "b"
    // must be stored as "a", CR LF, "b", CR LF.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each line ended by CR LF.
    EXPECT_EQ(
        QString::fromUtf8(f.readAll()), QString(changed).replace(u'\n', q("\r\n")) + q("\r\n"));
    // Closed before "Salva modifiche" writes the same file again, since an open handle can block
    // that on some systems.
    f.close();
    for (size_t i = from; i < ui->questions().size(); ++i)
        if (ui->questions()[i].kind == ScriptedUi::Kind::ChooseFile) {
            EXPECT_TRUE(ui->questions()[i].file.filter.contains(q("*.tqt")));
            EXPECT_FALSE(ui->questions()[i].file.filter.contains(q("*.qrsv")));
        }
    ASSERT_TRUE(e.dlg->Savechange2->isEnabled());
    e.type(q("SELECT nome FROM %1").arg(e.table));
    e.dlg->Savechange2->trigger();
    EXPECT_EQ(savedqueries::ReadTextFile(tqt), q("SELECT nome FROM %1").arg(e.table));
    // A throwaway text, so that the load has something different to replace.
    e.type(q("SELECT 0"));
    ui->answerFile(tqt);
    e.dlg->LoadqueryfromFile1->trigger();
    EXPECT_EQ(e.dlg->Memo1->text(), q("SELECT nome FROM %1").arg(e.table));

    // With an external origin the text alone would lose it: refused.
    e.m().OriginiEsterne[q("S83_EXT")] = std::make_unique<TImporter>();
    // No file answer is queued this time: the refusal has to come before a file is asked for, with
    // a single warning.
    from = ui->questions().size();
    e.dlg->Savequerytofile1->trigger();
    EXPECT_TRUE(asked(*ui, from, ScriptedUi::Kind::ChooseFile).isEmpty());
    EXPECT_EQ(asked(*ui, from, ScriptedUi::Kind::Warn).size(), 1);
    e.m().OriginiEsterne.clear();
    EXPECT_TRUE(ui->allAnswered());
}

TEST(QueryEditorSave, ArchivedAndReopenedFromTheArchiveMenu)
{
    testsupport::ScopedWindowUi ui({ q("TQueryEdiitor_dlg") }, registerQueryEditorDialogs);
    Editor e;
    ASSERT_TRUE(e.open(kSqlite));
    e.addTable();
    const QString sql = e.dlg->Memo1->text();
    ASSERT_TRUE(e.dlg->Button6->isEnabled());
    ui->answerText(q("S83_ARCH"));
    QTest::mouseClick(e.dlg->Button6, Qt::LeftButton);
    ASSERT_EQ(e.project.tblQueryList->RecordCount(), 1);
    ASSERT_EQ(e.dlg->ArchivioQuery1->actions().size(), 1);
    EXPECT_EQ(e.dlg->ArchivioQuery1->actions()[0]->text(), q("S83_ARCH"));
    // Archiving the same name again rewrites the entry.
    ui->answerText(q("S83_ARCH"));
    // The second click must find the entry by its name, leaving one row in the table and one
    // action in the menu.
    QTest::mouseClick(e.dlg->Button6, Qt::LeftButton);
    EXPECT_EQ(e.project.tblQueryList->RecordCount(), 1);
    EXPECT_EQ(e.dlg->ArchivioQuery1->actions().size(), 1);

    ui->answerText(q("S83_NEW"));
    e.dlg->Nuovaquery1->trigger();
    ASSERT_TRUE(e.m().GetFormTable().empty());
    e.dlg->ArchivioQuery1->actions()[0]->trigger();
    EXPECT_EQ(e.dlg->Memo1->text(), sql);
    EXPECT_EQ(e.m().GetFormTable().size(), 1u);

    // "Gestione archivio query..": a row gone, the menu filled again.
    e.project.tblQueryList->First();
    e.project.tblQueryList->Delete();
    plat::Ui::DialogResult changed;
    changed.accepted = true;
    changed.outputs.insert(q("ArchiveChanged"), true);
    ui->answerDialog(q("TListQuerArch"), changed);
    e.dlg->Gestionearchivioquery1->trigger();
    EXPECT_TRUE(e.dlg->ArchivioQuery1->actions().isEmpty());
    EXPECT_TRUE(ui->allAnswered());
}

TEST(QueryEditorSave, AnInSubQueryIsSavedIntoItsParent)
{
    testsupport::ScopedWindowUi ui({ q("TQueryEdiitor_dlg") }, registerQueryEditorDialogs);
    Editor e;
    ASSERT_TRUE(e.open(kSqlite));
    e.addTable();
    TQueryManagerQV& parent = e.m();
    TTableFieldsDlgCore* w = parent.GetFormTable()[0].get();
    // The rule command works on the active table window and its selected field. Both are set
    // directly here, as a click on the field would do.
    parent.ActiveWin = 0;
    for (size_t i = 0; i < w->CheckListBox1.size(); ++i)
        if (w->CheckListBox1[i].Name.compare(q("id"), Qt::CaseInsensitive) == 0)
            w->ItemIndex = int(i);
    const QString field = w->CheckListBox1[size_t(w->ItemIndex)].Name;
    const QString key = QueryRuleKeys::in(e.table, field);
    // Two passes on the same field: the second sub-query must take the place of the first under
    // the same key.
    for (const char* sub :
        { "SELECT id FROM s83_other", "SELECT id FROM s83_other WHERE id > 1" }) {
        QString caption, button;
        // Registered before the trigger, because the nested editor opens and closes while the
        // trigger is still running. Caption and button text are copied out, as the nested window
        // may be gone by the time they are checked.
        ui->drive([&](QWidget* top) {
            auto* nested = qobject_cast<TQueryEdiitor_dlg*>(top);
            ASSERT_NE(nested, nullptr);
            ASSERT_NE(nested, e.dlg);
            caption = nested->Label1->text();
            button = nested->Button2->text();
            nested->PageControl1->setCurrentIndex(1);
            nested->Memo1->setFocus();
            nested->Memo1->setText(q(sub));
            QTest::mouseClick(nested->Button2, Qt::LeftButton);
        });
        // Qt ignores a trigger on an action that was explicitly disabled, so the action is enabled
        // first.
        e.dlg->FieldActions.at(q("RegolaIN"))->setEnabled(true);
        e.dlg->FieldActions.at(q("RegolaIN"))->trigger();
        // Shows that the nested editor did open. Without this, a callback that never ran would
        // show up only as empty captions.
        EXPECT_TRUE(ui->allDriven());
        EXPECT_EQ(caption, e.table + u'.' + field + q(" IN ..."));
        EXPECT_EQ(button, q("Save rules IN.."));
        ASSERT_TRUE(parent.Rules.Contains(key)) << key.toStdString();
        EXPECT_EQ(parent.Rules.Find(key)->Expr, q(sub));
        EXPECT_EQ(parent.Rules.Find(key)->Kind, trqIn);
        // Finding the key isn't enough, since an older rule could remain under another one.
        // Counting the IN rules over the whole map must give 1 after each pass.
        int inRules = 0;
        for (const auto& [k, r] : parent.Rules)
            inRules += r.Kind == trqIn ? 1 : 0;
        EXPECT_EQ(inRules, 1) << "the earlier rule replaced";
    }
}

} // namespace queryeditorsaveuitest
