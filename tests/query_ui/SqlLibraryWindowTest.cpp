// The SQL example library's windows driven offscreen as a user drives them, opened by name as
// their openers open them: taking an example back into an editor, changing, reclassifying
// and deleting private examples, adding examples from an editor's text and from "+", the
// export script, "Scrivi/Aggiorna nel DB" run through the editor on SQLite, and the exchange
// of the library through a folder. Every drive ends in the library files or the database.
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "endpoints/core/TImporter.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "platform/widgets/RadioGroup.h"
#include "project/core/SqlLibraryTable.h"
#include "query/core/SqlLibraryHost.h"
#include "query/core/TREDIDEZECore.h"
#include "query/ui/LibraryDialogs.h"
#include "query/ui/TAddInTutor.h"
#include "query/ui/TAddToTutorDlg.h"
#include "query/ui/TEditTutor.h"
#include "query/ui/TREDIDEZE.h"
#include "sql/ui/TSynMemoSQL.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace sqllibrarywindowtest {

using testsupport::q;

namespace {

// TIPO counts from 1 while the classification radio groups count from 0, so a row with tipo 6
// shows as item 5. The one description in it is written to the description column of each
// language.
struct Row {
    qint64 id;
    const char* driver;
    int tipo;
    const char* keys;
    const char* it;
    const char* text;
};

// Builds the rows in memory on the library's own schema and saves them in the order given, which
// is the order idsOf reads back. The caller picks the IDs, so two files may hold the same ones.
void writeTable(const QString& file, std::initializer_list<Row> rows)
{
    plat::MemTable t;
    SqlLibraryTable::createEmpty(t);
    for (const Row& r : rows) {
        t.Append();
        t.FieldByName(q("ID"))->setAsLargeInt(r.id);
        t.FieldByName(q("DRIVER"))->setAsString(q(r.driver));
        t.FieldByName(q("TIPO"))->setAsInteger(r.tipo);
        t.FieldByName(q("CHIAVI"))->setAsString(q(r.keys));
        // With the same words in each description column, a test can expect "Righe collegate"
        // whatever language the window runs in.
        for (const QString& d : SqlLibraryTable::descriptionColumns())
            t.FieldByName(d)->setAsString(q(r.it));
        t.FieldByName(q("TESTO"))->setAsString(q(r.text));
        t.Post();
    }
    // The fixture points the data folder at a fresh temporary directory, so the library's folder
    // may not exist yet. mkpath creates the missing parents and also succeeds when the folder is
    // already there.
    QDir().mkpath(QFileInfo(file).path());
    SqlLibraryTable::save(t, file);
}

// A file that can't be opened gives an empty array rather than a failure, so a before and after
// comparison means something only when the file existed at the first reading.
QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One row of a library file, by ID; empty when none.
QVariantMap rowOf(const QString& file, qint64 id)
{
    // The file is loaded into a table of its own, so the result shows what was really saved and
    // not what an open window still holds. When the ID is missing, value() on the empty map gives
    // an invalid QVariant that reads as "" or 0.
    plat::MemTable t;
    t.LoadFromFile(file);
    QVariantMap out;
    if (!SqlLibraryTable::locateId(t, id))
        return out;
    for (const plat::Field* f : t.Fields())
        out.insert(f->FieldName(), f->Value());
    return out;
}

// Keeps file order and any duplicates, so comparing with { 2, 3 } checks the order and the absence
// of extra rows as well as the IDs.
QList<qint64> idsOf(const QString& file)
{
    plat::MemTable t;
    t.LoadFromFile(file);
    QList<qint64> out;
    for (t.First(); !t.Eof(); t.Next())
        out << t.FieldByName(q("ID"))->AsLargeInt();
    return out;
}

// The editor that opened the library: a real SQL editor control, and a SQLite connection on
// which "Scrivi/Aggiorna nel DB" runs the text as the query editor's run would.
class EditorHost : public SqlLibraryHost {
public:
    // The connection name is fixed and Qt replaces an existing connection when a name is added
    // again, so only one EditorHost may be alive at a time.
    explicit EditorHost(const QString& dbFile)
        : db(QSqlDatabase::addDatabase(q("QSQLITE"), q("s82_library_host")))
    {
        db.setDatabaseName(dbFile);
        db.open();
    }
    ~EditorHost() override
    {
        db.close();
        // The member is itself a handle on the connection. It has to be replaced by an empty one
        // before removeDatabase, or Qt warns that the connection is still in use and leaves it
        // unusable for remaining handles.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(q("s82_library_host"));
    }
    QString libraryText() const override { return editor.text(); }
    // Besides setting the editor's text, this records which example was handed over, so a test can
    // tell shared row 2 from private row 2.
    void insertLibraryText(const QString& sql, qint64 id, const QString& genere) override
    {
        editor.setText(sql);
        takenId = id;
        takenGenere = genere;
    }
    bool canRunLibraryText() const override { return true; }
    void runLibraryText(const QString& sql) override
    {
        // SQLite's message travels in the exception. The write test relies on that: it looks for
        // the name of the missing table in the error the window shows.
        QSqlQuery query(db);
        if (!query.exec(sql))
            throw plat::Error(query.lastError().text());
    }
    // Gives the first column of the first row. A failed statement and an empty result both give a
    // null QVariant, which reads as an empty string and so fails a comparison with "sette".
    QVariant scalar(const QString& sql) const
    {
        QSqlQuery query(db);
        return query.exec(sql) && query.next() ? query.value(0) : QVariant();
    }

    TSynMemoSQL editor;
    QSqlDatabase db;
    // No fixture row has ID -1, so this value means that nothing has been taken yet.
    qint64 takenId = -1;
    QString takenGenere;
};

class SqlLibraryWindow : public ::testing::Test {
protected:
    // The old XDG_DATA_HOME is saved in the initializer list, before the body overwrites it. The
    // variable must be set before defaultFolder() and defaultPrivateFile() are asked for their
    // paths, or the rows would be written to the real user's library.
    SqlLibraryWindow()
        : savedHome(qgetenv("XDG_DATA_HOME"))
    {
        // The library under the per-user data folder, as the program finds it.
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        shared = QDir(SqlLibraryTable::defaultFolder()).filePath(q("TUTOR.BIN"));
        priv = SqlLibraryTable::defaultPrivateFile();
        // Both files use IDs 1 to 3 on purpose. An ID alone does not identify an example; it needs
        // the source letter too, "T" for this file and "P" for the private one.
        writeTable(shared,
            { { 1, "FB", 1, "SELECT ", "Clienti dell'anno", "SELECT 'T1'" },
                { 2, "All", 1, "SELECT JOIN ", "Righe collegate", "SELECT 'T2'" },
                { 3, "PG", 2, "CREATE TRIGGER ", "Trigger", "SELECT 'T3'" } });
        writeTable(priv,
            { { 1, "FB", 1, "SELECT ", "Ordine dell'anno", "SELECT 'P1'" },
                { 2, "SQLite", 6, "INSERT ", "Script di prova", "SELECT 'P2'" },
                { 3, "FB", 4, "CREATE PROCEDURE ", "Procedura", "SELECT 'P3'" } });
    }
    ~SqlLibraryWindow() override
    {
        // The environment belongs to the whole process, so it is put back for the tests that
        // follow. qgetenv returns an empty array for an unset variable, hence the unset in that
        // case.
        if (savedHome.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", savedHome);
    }

    // Opens the library as an opener does; drive runs while it is shown.
    plat::Ui::DialogResult open(
        int mode, int category, SqlLibraryHost* host, const std::function<void(TREDIDEZE*)>& drive)
    {
        QVariantMap in { { q("mode"), mode }, { q("category"), category } };
        // The key is left out altogether when there is no host, which is how the tests open the
        // library without an editor behind it.
        if (host)
            in.insert(q("host"), QVariant::fromValue<SqlLibraryHost*>(host));
        // The drive is queued before runDialog because the result comes back only once the window
        // has closed. A drive that ends without pressing a closing button has the window rejected
        // for it, so its result is not accepted; after OK the window is already hidden and the
        // acceptance stands.
        ui->drive([drive](QWidget* w) {
            auto* lib = qobject_cast<TREDIDEZE*>(w);
            ASSERT_NE(lib, nullptr);
            drive(lib);
            if (lib->isVisible())
                lib->reject();
        });
        return ui->runDialog(q("TREDIDEZE"), in);
    }

    // Clicks the grid row of that source and ID, as the user does.
    static void click(TREDIDEZE* w, const char* genere, qint64 id)
    {
        // selectRow finds the record, whose number then gives the place to click. RecNo counts
        // from 1 and model rows from 0: with P1, P2 and P3 listed, P2 is record 2 and model row 1.
        // A failed ASSERT here ends only this helper, and the calling drive goes on.
        plat::MemTable& rows = w->Core().FDQuery1();
        ASSERT_TRUE(w->Core().selectRow(id, q(genere))) << genere << id;
        const int row = rows.RecNo() - 1;
        const QModelIndex index = w->DBGrid1->model()->index(row, 0);
        // Without scrolling first, the rectangle of a row outside the view would give a point that
        // the viewport can't receive a click on.
        w->DBGrid1->scrollTo(index);
        QTest::mouseClick(
            w->DBGrid1->viewport(), Qt::LeftButton, {}, w->DBGrid1->visualRect(index).center());
        ASSERT_EQ(w->Core().currentId(), id);
        ASSERT_EQ(w->Core().currentGenere(), q(genere));
    }

    // Returns source and ID joined, such as "P2", in grid order. It walks the window's own data
    // set and leaves it on the last row, so a drive that needs a certain row afterwards should
    // click it again.
    static QStringList listed(TREDIDEZE* w)
    {
        QStringList out;
        plat::MemTable& r = w->Core().FDQuery1();
        for (int i = 0; i < w->DBGrid1->model()->rowCount(); ++i) {
            r.setRecNo(i + 1);
            out << r.FieldByName(q("GENERE"))->AsString()
                    + QString::number(r.FieldByName(q("ID"))->AsLargeInt());
        }
        return out;
    }

    // Members are destroyed in reverse order, so the window support declared below goes before the
    // folder that holds the library files.
    QTemporaryDir home;
    QByteArray savedHome;
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui { libraryDialogNames(), registerLibraryDialogs };
    QString shared;
    QString priv;
};

} // namespace

// The edited text must reach the opener in two ways, through insertLibraryText and through the
// dialog's outputs. The source letter is checked along with the ID because the private file has a
// row 2 as well.
TEST_F(SqlLibraryWindow, TakesTheExampleAsShownBackIntoTheEditor)
{
    QTemporaryDir dbDir;
    EditorHost host(QDir(dbDir.path()).filePath(q("host.db")));
    host.editor.setText(q("old text"));
    const plat::Ui::DialogResult r = open(0, 0, &host, [](TREDIDEZE* w) {
        EXPECT_TRUE(w->Button1->isVisible());
        EXPECT_EQ(w->RadioGroup2->itemIndex(), 0);
        click(w, "T", 2);
        EXPECT_EQ(w->Memo1->text(), q("SELECT 'T2'"));
        EXPECT_EQ(w->Memo2->toPlainText(), q("Righe collegate"));
        EXPECT_EQ(w->DBText1->text(), q("All"));
        // A shared row is browsed only.
        EXPECT_TRUE(w->DBNavigator1->isVisible());
        EXPECT_FALSE(w->DBNavigator2->isVisible());
        EXPECT_FALSE(w->Button2->isEnabled());
        w->Memo1->setText(q("SELECT 'T2' -- mine"));
        QTest::mouseClick(w->OK, Qt::LeftButton);
    });
    ASSERT_TRUE(r.accepted);
    EXPECT_EQ(host.editor.text(), q("SELECT 'T2' -- mine"));
    EXPECT_EQ(host.takenId, 2);
    EXPECT_EQ(host.takenGenere, q("T"));
    EXPECT_EQ(r.outputs.value(q("SQL")).toString(), q("SELECT 'T2' -- mine"));
    EXPECT_EQ(r.outputs.value(q("ID")).toLongLong(), 2);
    EXPECT_EQ(r.outputs.value(q("GENERE")).toString(), q("T"));

    // Without an editor to run in there is no "Scrivi/Aggiorna nel DB"; "Annulla" hands
    // nothing back.
    const plat::Ui::DialogResult cancelled = open(0, 0, nullptr, [](TREDIDEZE* w) {
        EXPECT_FALSE(w->Button1->isVisible());
        QTest::mouseClick(w->CANCEL, Qt::LeftButton);
    });
    EXPECT_FALSE(cancelled.accepted);
}

TEST_F(SqlLibraryWindow, TheCategoryTheTutorCommandSendsIsTheOneShownAndFiltered)
{
    TImporter imp;
    for (int category = 1; category <= 8; ++category) {
        // Stays -1 if no library window is driven, so category 1, which expects item 0, can't pass
        // by accident.
        int shown = -1;
        QList<int> kinds;
        ui->drive([&](QWidget* w) {
            auto* lib = qobject_cast<TREDIDEZE*>(w);
            ASSERT_NE(lib, nullptr);
            shown = lib->RadioGroup2->itemIndex();
            plat::MemTable& r = lib->Core().FDQuery1();
            for (r.First(); !r.Eof(); r.Next())
                kinds << r.FieldByName(q("TIPO"))->AsInteger();
            lib->reject();
        });
        imp.Tutor(1, category);
        // The radio item is one below the category, so category 1 gives item 0, and the result is
        // capped at ShowAllItem.
        const int item = std::min(category - 1, TREDIDEZECore::ShowAllItem);
        EXPECT_EQ(shown, item) << category;
        // Only private rows are expected, in ID order: their kinds are 1, 6 and 4. Category 2 is
        // empty although shared row 3 has TIPO 2, which shows that shared rows stay out of this
        // view.
        const QList<int> expected[] = { { 1 }, {}, {}, { 4 }, {}, { 6 }, { 1, 6, 4 }, { 1, 6, 4 } };
        EXPECT_EQ(kinds, expected[category - 1]) << category;
    }
}

// Edits go through the window but are judged from the private file after it has closed. The shared
// file is compared byte by byte, since its rows carry the same IDs.
TEST_F(SqlLibraryWindow, ChangesAPrivateTextAndItsClassificationAndDeletesAPrivateRow)
{
    const QByteArray sharedBefore = bytesOf(shared);
    open(1, 7, nullptr, [this](TREDIDEZE* w) {
        // The user's own examples: no source filter, the editing navigator.
        EXPECT_FALSE(w->RadioGroup1->isVisible());
        EXPECT_EQ(listed(w), (QStringList { q("P1"), q("P2"), q("P3") }));
        click(w, "P", 2);
        EXPECT_TRUE(w->DBNavigator2->isVisible());
        w->Memo1->setText(q("SELECT 'changed'"));
        QTest::mouseClick(w->NavPost, Qt::LeftButton);
        EXPECT_EQ(w->Core().currentId(), 2);
        EXPECT_EQ(w->Memo1->text(), q("SELECT 'changed'"));

        // The second window's drive must be queued before Button2 is clicked, because that click
        // opens the window.
        ui->drive([](QWidget* d) {
            auto* e = qobject_cast<TEditTutor*>(d);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->DBRadioGroup1->itemIndex(), 5); // "SQL Script"
            EXPECT_EQ(e->DBComboBox1->currentText(), q("SQLite"));
            // Item 1 is stored as TIPO 2, which the check on the file confirms.
            e->DBRadioGroup1->item(1)->click(); // "Trigger"
            // A driver name typed by hand, not picked from the list, must be kept as written.
            e->DBComboBox1->setEditText(q("Driver a mano"));
            e->DBEdit1->setText(q("TRIGGER "));
            QTest::mouseClick(e->Button1, Qt::LeftButton);
        });
        QTest::mouseClick(w->Button2, Qt::LeftButton);
        EXPECT_EQ(w->Core().currentId(), 2);
        EXPECT_EQ(w->DBText1->text(), q("Driver a mano"));

        // Delete, after the question.
        click(w, "P", 1);
        // The answer has to be waiting before the click, since the delete button asks its question
        // during it.
        ui->answerConfirm(plat::Ui::Answer::Yes);
        QTest::mouseClick(w->NavDelete, Qt::LeftButton);
        EXPECT_EQ(listed(w), (QStringList { q("P2"), q("P3") }));
        QTest::mouseClick(w->CANCEL, Qt::LeftButton);
    });
    const QVariantMap p2 = rowOf(priv, 2);
    EXPECT_EQ(p2.value(q("TESTO")).toString(), q("SELECT 'changed'"));
    EXPECT_EQ(p2.value(q("TIPO")).toInt(), 2);
    EXPECT_EQ(p2.value(q("DRIVER")).toString(), q("Driver a mano"));
    EXPECT_EQ(p2.value(q("CHIAVI")).toString(), q("TRIGGER "));
    // Reclassifying must leave the description as it was.
    EXPECT_EQ(p2.value(q("DESCRIZIONE")).toString(), q("Script di prova"));
    EXPECT_EQ(idsOf(priv), (QList<qint64> { 2, 3 }));
    EXPECT_EQ(bytesOf(shared), sharedBefore);
}

// ID 1 exists in both files, so a delete that went by ID alone would also hit T1. The first pass
// answers No and must change nothing; the second answers Yes and must remove only P1.
TEST_F(SqlLibraryWindow, DeletingThePrivateRowOfASharedIdKeepsTheSharedOne)
{
    const QByteArray sharedBefore = bytesOf(shared);
    ui->answerConfirm(plat::Ui::Answer::No);
    open(0, 7, nullptr, [](TREDIDEZE* w) {
        click(w, "P", 1);
        EXPECT_TRUE(w->DBNavigator2->isVisible());
        QTest::mouseClick(w->NavDelete, Qt::LeftButton);
        EXPECT_TRUE(listed(w).contains(q("P1")));
        EXPECT_TRUE(w->Core().selectRow(1, q("P")));
    });
    EXPECT_EQ(idsOf(priv), (QList<qint64> { 1, 2, 3 }));
    ui->answerConfirm(plat::Ui::Answer::Yes);
    open(0, 7, nullptr, [](TREDIDEZE* w) {
        click(w, "P", 1);
        QTest::mouseClick(w->NavDelete, Qt::LeftButton);
        EXPECT_FALSE(listed(w).contains(q("P1")));
        EXPECT_TRUE(listed(w).contains(q("T1")));
    });
    EXPECT_EQ(idsOf(priv), (QList<qint64> { 2, 3 }));
    EXPECT_EQ(bytesOf(shared), sharedBefore);
}

TEST_F(SqlLibraryWindow, AddsExamplesFromAnEditorsTextAndFromPlus)
{
    QTemporaryDir dbDir;
    EditorHost host(QDir(dbDir.path()).filePath(q("host.db")));
    host.editor.setText(q("select * from ORDINI where DATA_UPDATE is null"));
    ui->drive([](QWidget* d) {
        auto* a = qobject_cast<TAddToTutorDlg*>(d);
        ASSERT_NE(a, nullptr);
        // The proposed keys include UPDATE although the text has it only inside the name
        // DATA_UPDATE, and SELECT although it is typed in lower case. Each key is followed by a
        // space, as in the stored rows.
        EXPECT_EQ(a->DBEdit1->text(), q("SELECT UPDATE "));
        EXPECT_EQ(a->DBComboBox1->currentText(), q("All"));
        EXPECT_EQ(a->DBRadioGroup1->itemIndex(), 0);
        a->DBComboBox1->setCurrentText(q("SQLite"));
        a->Memo1->setPlainText(q("Ordini da aggiornare"));
        QTest::mouseClick(a->Button1, Qt::LeftButton);
    });
    const plat::Ui::DialogResult r = ui->runDialog(
        q("TAddToTutorDlg"), { { q("host"), QVariant::fromValue<SqlLibraryHost*>(&host) } });
    ASSERT_TRUE(r.accepted);
    // The private file already holds IDs 1 to 3, so the new row takes 4.
    EXPECT_EQ(r.outputs.value(q("ID")).toLongLong(), 4);
    // The dialog fills the description of the current language, so the column is worked out the
    // same way here and not fixed to one name.
    const QString description
        = SqlLibraryTable::descriptionColumn(plat::Lang::languageNumber(plat::Lang::language()));
    const QVariantMap added = rowOf(priv, 4);
    EXPECT_EQ(added.value(q("TESTO")).toString(), host.editor.text());
    EXPECT_EQ(added.value(q("CHIAVI")).toString(), q("SELECT UPDATE "));
    EXPECT_EQ(added.value(q("DRIVER")).toString(), q("SQLite"));
    EXPECT_EQ(added.value(q("TIPO")).toInt(), 1);
    EXPECT_EQ(added.value(description).toString(), q("Ordini da aggiornare"));

    // "Annulla" leaves the file as it was.
    const QByteArray before = bytesOf(priv);
    ui->drive([](QWidget* d) {
        auto* a = qobject_cast<TAddToTutorDlg*>(d);
        ASSERT_NE(a, nullptr);
        a->Memo1->setPlainText(q("non salvato"));
        QTest::mouseClick(a->Button2, Qt::LeftButton);
    });
    // Here the text is passed directly as "sql", with no host behind the dialog.
    EXPECT_FALSE(ui->runDialog(q("TAddToTutorDlg"), { { q("sql"), q("select 2") } }).accepted);
    EXPECT_EQ(bytesOf(priv), before);

    // "+" in the library: the new example is listed and current.
    open(0, 7, nullptr, [this](TREDIDEZE* w) {
        ui->drive([](QWidget* d) {
            auto* a = qobject_cast<TAddInTutor*>(d);
            ASSERT_NE(a, nullptr);
            a->DBMemo1->setText(q("SELECT 42"));
            // Item 4 is stored as TIPO 5, checked in the file below.
            a->DBRadioGroup1->item(4)->click(); // "SQL Function"
            a->Memo1->setPlainText(q("La risposta"));
            QTest::mouseClick(a->Button1, Qt::LeftButton);
        });
        QTest::mouseClick(w->Button3, Qt::LeftButton);
        // Row 4 was added earlier in this test, so the example added from "+" becomes P5.
        EXPECT_TRUE(listed(w).contains(q("P5")));
        EXPECT_EQ(w->Core().currentId(), 5);
        EXPECT_EQ(w->Memo1->text(), q("SELECT 42"));
    });
    EXPECT_EQ(rowOf(priv, 5).value(q("TIPO")).toInt(), 5);
    EXPECT_EQ(rowOf(priv, 5).value(q("TESTO")).toString(), q("SELECT 42"));
}

TEST_F(SqlLibraryWindow, BuildsAThreeExampleExportScript)
{
    const QString script = QDir(home.path()).filePath(q("export.txt"));
    // One file answer is queued for three exports, and all three examples must end up in that
    // file.
    ui->answerFile(script);
    open(0, 7, nullptr, [](TREDIDEZE* w) {
        // Shared and private examples are mixed, and ID 2 is used from both sources, so the script
        // shows that the right text is taken each time.
        for (const auto& [genere, id] : { std::pair { "T", 1 }, { "T", 2 }, { "P", 2 } }) {
            click(w, genere, id);
            w->Creaaggiungiascriptdiesportazione1->trigger();
        }
    });
    // Examples are appended in the order they were triggered, each followed by its own GO line,
    // the last one included.
    EXPECT_EQ(bytesOf(script), QByteArray("SELECT 'T1'\nGO\nSELECT 'T2'\nGO\nSELECT 'P2'\nGO\n"));
    QStringList told;
    // questions() holds every kind of message, so the informing ones are picked out before
    // counting: one for each export, ending with the example's description.
    for (const auto& question : ui->questions())
        if (question.kind == plat::ScriptedUi::Kind::Inform)
            told << question.text;
    ASSERT_EQ(told.size(), 3);
    EXPECT_TRUE(told.at(0).endsWith(q("Clienti dell'anno")));
    EXPECT_TRUE(told.at(2).endsWith(q("Script di prova")));
}

TEST_F(SqlLibraryWindow, WriteUpdateInTheDbRunsThroughTheEditorOnSqlite)
{
    // Declared before the host so that the connection is closed before the folder with its
    // database is removed.
    QTemporaryDir dbDir;
    EditorHost host(QDir(dbDir.path()).filePath(q("host.db")));
    // The query is a temporary that ends with this statement, so it does not keep the connection
    // in use when the host is destroyed.
    ASSERT_TRUE(QSqlQuery(host.db).exec(q("CREATE TABLE S82_ITEMS (ID INTEGER, NAME TEXT)")));
    const QByteArray sharedBefore = bytesOf(shared);
    open(0, 7, &host, [this](TREDIDEZE* w) {
        // A private row: its text is stored, then run.
        click(w, "P", 2);
        w->Memo1->setText(q("INSERT INTO S82_ITEMS (ID, NAME) VALUES (7, 'sette')"));
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        // A shared row: run only.
        click(w, "T", 1);
        w->Memo1->setText(q("INSERT INTO S82_ITEMS (ID, NAME) VALUES (8, 'otto')"));
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        // A failure is shown, and the button is offered again.
        w->Memo1->setText(q("INSERT INTO S82_MISSING VALUES (1)"));
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        EXPECT_TRUE(w->Button1->isEnabled());
        ASSERT_FALSE(ui->questions().empty());
        EXPECT_EQ(ui->questions().back().kind, plat::ScriptedUi::Kind::Error);
        EXPECT_TRUE(ui->questions().back().text.contains(q("S82_MISSING")));
    });
    EXPECT_EQ(host.scalar(q("SELECT NAME FROM S82_ITEMS WHERE ID = 7")).toString(), q("sette"));
    EXPECT_EQ(host.scalar(q("SELECT NAME FROM S82_ITEMS WHERE ID = 8")).toString(), q("otto"));
    // The private row now holds the text that was run, while the shared file must be unchanged
    // even though an edited text was run from T1.
    EXPECT_EQ(rowOf(priv, 2).value(q("TESTO")).toString(),
        q("INSERT INTO S82_ITEMS (ID, NAME) VALUES (7, 'sette')"));
    EXPECT_EQ(bytesOf(shared), sharedBefore);
}

TEST_F(SqlLibraryWindow, ExportsAndImportsThroughAFolderAndReportsFailedCopies)
{
    QTemporaryDir out;
    // A plain file stands where a folder is expected. Nothing can be created beneath it, so the
    // second export has to fail.
    const QString notAFolder = QDir(home.path()).filePath(q("plain-file"));
    {
        QFile f(notAFolder);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QTemporaryDir in;
    // A single row with an ID unlike those in the library makes it plain whether an import
    // replaces the private rows or adds to them.
    writeTable(QDir(in.path()).filePath(q("PRIVATE.BIN")),
        { { 9, "All", 3, "", "Importato", "SELECT 'imported'" } });
    // Answers are queued in the order of use: a good folder for the first export, the plain file
    // for the second, then the file to import.
    ui->answerFolder(out.path());
    ui->answerFolder(notAFolder);
    ui->answerFile(QDir(in.path()).filePath(q("PRIVATE.BIN")));
    const QByteArray sharedBefore = bytesOf(shared);
    // Kept before the window opens because the import replaces the private file, while the
    // exported copy must match its content from before that.
    const QByteArray privateBefore = bytesOf(priv);
    open(0, 7, nullptr, [&](TREDIDEZE* w) {
        w->EsportaidbTutor1->trigger();
        w->EsportaidbTutor1->trigger();
        ASSERT_FALSE(ui->questions().empty());
        EXPECT_EQ(ui->questions().back().kind, plat::ScriptedUi::Kind::Error);
        EXPECT_TRUE(ui->questions().back().text.contains(notAFolder));
        w->ImportaesovrascriviiDBtutor1->trigger();
        // P1 to P3 are gone and P9 is the only private row, so the import overwrites; the shared
        // rows stay listed.
        EXPECT_EQ(listed(w), (QStringList { q("T1"), q("T2"), q("T3"), q("P9") }));
        // The library folder gone while the window is open.
        QDir(SqlLibraryTable::defaultFolder()).removeRecursively();
        w->EsportaidbTutor1->trigger();
        w->ImportaesovrascriviiDBtutor1->trigger();
    });
    EXPECT_EQ(bytesOf(QDir(out.path()).filePath(q("TUTOR.BIN"))), sharedBefore);
    EXPECT_EQ(bytesOf(QDir(out.path()).filePath(q("PRIVATE.BIN"))), privateBefore);
    QStringList told;
    for (const auto& question : ui->questions())
        if (question.kind == plat::ScriptedUi::Kind::Inform)
            told << question.text;
    // Five actions are triggered but only two informing messages are expected, so a copy that
    // fails must not be reported as done.
    ASSERT_EQ(told.size(), 2);
    EXPECT_TRUE(ui->allAnswered());
}

} // namespace sqllibrarywindowtest
