// The stored-routine editor and the trigger and view editor with its wizard, driven offscreen
// through the inspector on each test server: a procedure created, run, changed and dropped, a
// trigger made from its server's skeleton, altered and dropped, a view updated and dropped;
// what ran is read back from the server's catalogue, and a dataset open on the same
// connection stays open through it all.
#include "app/lib/AppDialogs.h"
#include "common/WindowUi.h"
#include "dbobjects/ServerEndpoint.h"
#include "dbobjects/core/CatalogueReader.h"
#include "dbobjects/core/TImportInfo.h"
#include "dbobjects/ui/TStoredProcDlg.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "sql/ui/TSynMemoSQL.h"
#include "sql/ui/TTriggerForm.h"
#include "widgets/core/TTreeViewImpCore.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>

namespace routinewindowstest {

namespace {

// Every literal in this file goes through here and is read as UTF-8, so plain string literals can
// be joined with QString names by + in the statements below.
QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// Runs action once the active modal window is a T (and ready says so), polling the event
// loop: the wizard opens from the trigger window's own first paint.
template <class T>
void whenActive(std::function<void(T*)> action, std::function<bool(T*)> ready = {})
{
    // Each round is a fresh single shot of 10 ms, so the window under test keeps painting and
    // handling input between looks. With no modal window activeModalWidget gives null, the cast
    // gives null, and the wait is renewed. Nothing limits the number of rounds, so call this only
    // where the awaited window is bound to come up. Both functions are copied into the timer, but
    // what they capture by reference must outlive the wait.
    QTimer::singleShot(10, [action, ready] {
        auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!w || (ready && !ready(w))) {
            whenActive<T>(action, ready);
            return;
        }
        action(w);
    });
}

// Sets every item, not just the named ones, so an earlier choice is wiped: after INSERT and
// UPDATE, a call with UPDATE alone leaves INSERT unchecked. A name the list does not hold is
// ignored.
void check(QListWidget* list, const QStringList& events)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(
            events.contains(list->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
}

class RoutineWindows : public OnServer {
protected:
    void SetUp() override
    {
        OnServer::SetUp();
        // A skip raised in the base SetUp returns only from that function, so it has to be asked
        // for here before the connection is used.
        if (IsSkipped())
            return;
        // The importer is given its info object before a test opens a window, since the tests
        // start the windows through info and pass ep.imp to the dialogs as their importer.
        ep.imp.SetImportInfo(&info);
        table = folded(uniqueName("s85_rw_t").toLatin1().constData());
        fresh(QStringLiteral("DROP TABLE ") + table);
        conn().ExecSQL(QStringLiteral("CREATE TABLE ") + table + q(" (ID INTEGER)"));
        conn().ExecSQL(QStringLiteral("INSERT INTO ") + table + q(" (ID) VALUES (7)"));
        // The table and its row are committed before the dataset opens, so they do not hang on a
        // transaction that a window may later end. Where the connection has none open, there is
        // nothing to commit.
        if (conn().InTransaction())
            conn().Commit();
        open.setConnection(&conn());
        open.Open(QStringLiteral("SELECT ID FROM ") + table);
        // A fatal failure in SetUp keeps the test body from running, so each test can count on an
        // open dataset when it starts.
        ASSERT_TRUE(open.Active());
    }
    // The dataset is closed before the base class tears down, so no cursor is left on the table by
    // then. GoogleTest calls this after a skipped SetUp too, when the dataset was never opened.
    void TearDown() override
    {
        open.Close();
        OnServer::TearDown();
    }
    // The dataset opened before the windows ran is still open and still reads its row.
    void expectStillOpen()
    {
        // The row is read only if the dataset is still active, so a closed one shows up as one
        // failed expectation and not as an error from reading a field. The 7 is the value SetUp
        // inserted.
        EXPECT_TRUE(open.Active());
        if (open.Active()) {
            open.First();
            EXPECT_EQ(open.FieldByName(q("ID"))->AsInteger(), 7);
        }
    }
    // The two windows named here are really shown, and the tests click their buttons. Another
    // dialog, such as TFitsParamQV, is answered from the script and recorded among the questions
    // with the inputs it was given.
    testsupport::ScopedWindowUi ui { { q("TStoredProcDlg"), q("TTriggerForm") },
        [](plat::QtUi& qt) { registerAppDialogs(qt); } };
    TImportInfo info;
    plat::Query open;
    QString table;
};

// One server's statements for the same routine: create makes it, and change replaces it under the
// same name without a drop in between.
struct ProcTexts {
    QString create;
    QString change;
    QString marker; // in the changed source
};

// The server name is compared exactly, and one that is neither PostgreSQL nor MariaDB gets the
// Firebird text, so callers must leave SQLite out first. For a routine P, MariaDB's create text is
// "CREATE PROCEDURE P(IN a INT) BEGIN SELECT a; END". All three forms take one integer input;
// Firebird's also has the output B.
ProcTexts procTexts(const char* server, const QString& name)
{
    if (qstrcmp(server, "PostgreSQL") == 0)
        return { q("CREATE PROCEDURE ") + name
                + q("(a integer) LANGUAGE plpgsql AS $$ BEGIN PERFORM a; END $$"),
            q("CREATE OR REPLACE PROCEDURE ") + name
                + q("(a integer) LANGUAGE plpgsql AS $$ BEGIN PERFORM a + 85; END $$"),
            q("85") };
    if (qstrcmp(server, "MariaDB") == 0)
        return { q("CREATE PROCEDURE ") + name + q("(IN a INT) BEGIN SELECT a; END"),
            q("CREATE OR REPLACE PROCEDURE ") + name + q("(IN a INT) BEGIN SELECT a + 85; END"),
            q("85") };
    return { q("CREATE PROCEDURE ") + name
            + q(" (A INTEGER) RETURNS (B INTEGER) AS BEGIN B = A; SUSPEND; END"),
        q("CREATE OR ALTER PROCEDURE ") + name
            + q(" (A INTEGER) RETURNS (B INTEGER) AS BEGIN B = A + 85; SUSPEND; END"),
        q("85") };
}

TEST_P(RoutineWindows, AProcedureIsCreatedRunChangedAndDropped)
{
    // This must come before procTexts, which would hand SQLite the Firebird statements.
    if (is("SQLite"))
        GTEST_SKIP() << "SQLite has no stored procedures";
    const QString name = folded(uniqueName("s85_proc").toLatin1().constData());
    fresh(QStringLiteral("DROP PROCEDURE ") + name);
    const ProcTexts texts = procTexts(GetParam().name, name);

    // New: the incomplete opening text is refused and the window stays; "Esegui" creates the
    // procedure and hands it to the parameter form; "Annulla" then ends without OK.
    bool panelShown = false;
    QString opening;
    // The answer is queued ahead of time because the parameter form comes up inside the click on
    // Esegui, when the test has no chance to step in.
    ui->answerDialog(q("TFitsParamQV"), {});
    // The callback is registered before NewStored is called, since that call returns only once the
    // window has closed. An ASSERT in the callback leaves the callback alone; the test goes on
    // after it.
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TStoredProcDlg*>(w);
        ASSERT_NE(d, nullptr);
        opening = d->Text();
        EXPECT_TRUE(d->Esegui->isVisible());
        EXPECT_TRUE(d->Panel2->isVisible());
        EXPECT_FALSE(d->Panel4->isVisible());
        // The window still holds its opening text, a CREATE PROCEDURE with no parameters or body,
        // which the server cannot accept. The window must stay open with that text untouched, so
        // that the user can correct it.
        QTest::mouseClick(d->Button2, Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->Text(), opening);
        d->SetText(texts.create);
        d->Edit1->setText(name);
        QTest::mouseClick(d->Esegui, Qt::LeftButton);
        panelShown = d->Panel4->isVisible();
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    // The result tells how the window was closed, not whether a procedure was made: Button1 ends
    // it without OK although Esegui has already created the routine. The catalogue is asked about
    // the routine further down.
    EXPECT_FALSE(info.NewStored());
    EXPECT_EQ(opening, q("CREATE PROCEDURE procName"));
    EXPECT_TRUE(panelShown);
    // The first error and the first parameter form are picked out of everything recorded. The
    // pointers lead into that list, so they are used before another window can add to it.
    const plat::ScriptedUi::Question* refused = nullptr;
    const plat::ScriptedUi::Question* fits = nullptr;
    for (const auto& a : ui->questions()) {
        if (!refused && a.kind == plat::ScriptedUi::Kind::Error)
            refused = &a;
        if (!fits && a.kind == plat::ScriptedUi::Kind::Dialog && a.text == q("TFitsParamQV"))
            fits = &a;
    }
    EXPECT_NE(refused, nullptr);
    // This one is fatal because fits is dereferenced on the next lines, while refused is only
    // compared with null.
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(fits->inputs.value(q("procedure")).toString(), name);
    EXPECT_EQ(fits->inputs.value(q("Caption")).toString(), q("Stored Proc:") + name);
    EXPECT_EQ(fits->inputs.value(q("importer")).value<QObject*>(), &ep.imp);
    // The parameters as the catalogue lists them: the one input (Firebird's output after it).
    QStringList inputs;
    // Firebird lists both A and B, and only A is flagged as input, so the filter leaves the same
    // single name on each server. Upper case evens out the spelling: the PostgreSQL and MariaDB
    // texts declare a, the Firebird text A.
    for (const QVariant& p : fits->inputs.value(q("parameters")).toList())
        if (p.toMap().value(q("input")).toBool())
            inputs << p.toMap().value(q("name")).toString().toUpper();
    EXPECT_EQ(inputs, QStringList { q("A") });
    EXPECT_TRUE(catalogue::storedProcedureNames(conn()).contains(name, Qt::CaseInsensitive));

    // Change: the name row is hidden, "Update" runs the changed source and closes with OK.
    QString shown;
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TStoredProcDlg*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(d->Panel2->isVisible());
        EXPECT_EQ(d->Button2->text(), q("Update"));
        shown = d->Text();
        d->SetText(texts.change);
        QTest::mouseClick(d->Button2, Qt::LeftButton);
    });
    info.EditStored(name);
    EXPECT_TRUE(shown.contains(name, Qt::CaseInsensitive)) << shown.toStdString();
    EXPECT_TRUE(catalogue::routineSource(conn(), name).contains(texts.marker));

    // Drop: the proposed statement names the routine; "Elimina proc" runs it.
    QString drop;
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TStoredProcDlg*>(w);
        ASSERT_NE(d, nullptr);
        drop = d->Text();
        EXPECT_EQ(d->Button2->text(), q("Elimina proc"));
        QTest::mouseClick(d->Button2, Qt::LeftButton);
    });
    // Here the dialog is started directly by its registered name. Mode 2 is its drop form, and no
    // text is passed, so the statement read in the callback is the window's own proposal. The
    // importer is cast so that the variant holds a QObject pointer, the type by which the test
    // read it back above.
    EXPECT_TRUE(plat::Ui::instance()
                    .runDialog(q("TStoredProcDlg"),
                        { { q("importer"), QVariant::fromValue(static_cast<QObject*>(&ep.imp)) },
                            { q("mode"), 2 }, { q("name"), name } })
                    .accepted);
    // Only the start and the routine name are fixed, which leaves room for what a server wants
    // after the name, such as an argument list.
    EXPECT_TRUE(drop.startsWith(q("DROP PROCEDURE ")) && drop.contains(name, Qt::CaseInsensitive))
        << drop.toStdString();
    EXPECT_FALSE(catalogue::storedProcedureNames(conn()).contains(name, Qt::CaseInsensitive));
    EXPECT_TRUE(ui->allDriven());
    EXPECT_TRUE(ui->allAnswered());
    expectStillOpen();
}

TEST_P(RoutineWindows, ATriggerIsMadeFromItsServersSkeletonAlteredAndDropped)
{
    const bool firebird = is("Firebird");
    // MariaDB and SQLite triggers fire on a single event, so there the wizard has to refuse two.
    // Firebird and PostgreSQL can join events with OR, and both stay checked.
    const bool oneEvent = is("MariaDB") || is("SQLite");
    // Built from the same seed as the table in SetUp, so it must come out as the table name plus
    // _BI, which is what the wizard proposes: for a table T, T_BI. The test relies on uniqueName
    // giving the same result for the same seed.
    const QString trigger = folded((uniqueName("s85_rw_t") + q("_BI")).toLatin1().constData());
    // A PostgreSQL trigger calls a separate function, and dropping the trigger leaves that
    // function behind, so it gets a cleanup statement of its own. It is added after the table's,
    // because the server refuses to drop a function that a trigger still uses.
    if (is("PostgreSQL"))
        drops << QStringLiteral("DROP FUNCTION IF EXISTS ") + trigger + q("_fn()");
    QString caption, proposed, skeleton;
    bool position = false, refusedNone = false, refusedTwo = false, wizardButton = false;
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TTriggerForm*>(w);
        ASSERT_NE(d, nullptr);
        caption = d->Button1->text();
        wizardButton = d->Wizard->isVisible();
        // Control passes through three steps: this callback arms the wait and returns, the wizard
        // then opens over the trigger window, and once it is accepted the trigger window is active
        // again. The results go into locals of the test, which stay alive because NewTrigger is
        // still waiting.
        whenActive<TTriggWizardDlg>([&, d](TTriggWizardDlg* z) {
            position = z->SpinEdit1->isVisible();
            proposed = z->Edit1->text();
            // No event is checked yet, so the wizard must refuse and stay open.
            QTest::mouseClick(z->Button2, Qt::LeftButton);
            refusedNone = z->isVisible();
            check(z->CheckListBox1, { q("INSERT"), q("UPDATE") });
            if (oneEvent) {
                QTest::mouseClick(z->Button2, Qt::LeftButton);
                refusedTwo = z->isVisible();
                check(z->CheckListBox1, { q("UPDATE") });
            }
            // An emptied name gets the proposed one.
            z->Edit1->clear();
            QTest::mouseClick(z->Button2, Qt::LeftButton);
            // Being active again is not enough: the trigger window may be found before the
            // skeleton has been put into it, and a click then would run an empty text. The second
            // function holds the click back until there is text.
            whenActive<TTriggerForm>(
                [&](TTriggerForm* f) {
                    skeleton = f->Text();
                    QTest::mouseClick(f->Button1, Qt::LeftButton);
                },
                [](TTriggerForm* f) { return !f->Text().isEmpty(); });
        });
    });
    EXPECT_TRUE(info.NewTrigger(table));
    EXPECT_EQ(caption, q("Crea Trigger"));
    EXPECT_TRUE(wizardButton);
    EXPECT_EQ(position, firebird);
    EXPECT_TRUE(refusedNone);
    // Where several events are allowed the second refusal is never tried, so refusedTwo keeps its
    // initial false and still matches oneEvent.
    EXPECT_EQ(refusedTwo, oneEvent);
    EXPECT_EQ(proposed.toUpper(), (table + q("_BI")).toUpper());
    EXPECT_TRUE(skeleton.startsWith(q("CREATE "))) << skeleton.toStdString();
    // The name was cleared in the wizard, so finding the trigger under this name shows that the
    // proposed one was put back, and that the skeleton ran as it stood.
    EXPECT_TRUE(catalogue::triggerNames(conn(), table).contains(trigger, Qt::CaseInsensitive))
        << skeleton.toStdString();

    // Alter: the catalogue's source, no wizard; closing runs nothing.
    QString alterCaption, source;
    // Starts with the value the test rejects, so a callback that never ran would fail the check
    // below and not slip through.
    bool wizardOnAlter = true;
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TTriggerForm*>(w);
        ASSERT_NE(d, nullptr);
        alterCaption = d->Button1->text();
        wizardOnAlter = d->Wizard->isVisible();
        source = d->Text();
        QTest::mouseClick(d->Button2, Qt::LeftButton);
    });
    info.EditTrigger(trigger, table);
    EXPECT_EQ(alterCaption, q("Alter Trigger"));
    EXPECT_FALSE(wizardOnAlter);
    EXPECT_TRUE(source.contains(trigger, Qt::CaseInsensitive)) << source.toStdString();

    // Delete: a statement the server refuses keeps the window and its text; the right one
    // runs and closes with OK.
    const QString drop = is("PostgreSQL") ? q("DROP TRIGGER ") + trigger + q(" ON ") + table
                                          : q("DROP TRIGGER ") + trigger;
    bool keptOpen = false;
    QString kept;
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TTriggerForm*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Button1->text(), q("Delete Trigger"));
        // No server has a trigger of this name, and PostgreSQL already stops at the missing ON
        // clause. The window must report that and keep the text, after which the same window runs
        // the right statement.
        d->SetText(q("DROP TRIGGER s85_no_such_trigger_x"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        keptOpen = d->isVisible();
        kept = d->Text();
        d->SetText(drop);
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    // Kind 0 is the trigger form of this window and mode 2 its delete form. For a trigger, name
    // carries the table, and the statement comes in as text, unlike the procedure dialog, which
    // writes its own.
    EXPECT_TRUE(
        plat::Ui::instance()
            .runDialog(q("TTriggerForm"),
                { { q("importer"), QVariant::fromValue(static_cast<QObject*>(&ep.imp)) },
                    { q("kind"), 0 }, { q("mode"), 2 }, { q("name"), table }, { q("text"), drop } })
            .accepted);
    EXPECT_TRUE(keptOpen);
    EXPECT_EQ(kept, q("DROP TRIGGER s85_no_such_trigger_x"));
    EXPECT_FALSE(catalogue::triggerNames(conn(), table).contains(trigger, Qt::CaseInsensitive));
    EXPECT_TRUE(ui->allDriven());
    expectStillOpen();
}

TEST_P(RoutineWindows, AViewIsUpdatedAndDropped)
{
    const QString view = folded(uniqueName("s85_rw_v").toLatin1().constData());
    fresh(QStringLiteral("DROP VIEW ") + view);
    // Swapping the two ends reverses the list while it holds just the table's and the view's
    // statements. With a third entry the middle one would stay where it is.
    std::swap(drops.front(), drops.back()); // the view goes before its table
    conn().ExecSQL(QStringLiteral("CREATE VIEW ") + view + q(" AS SELECT ID FROM ") + table);
    // SQLite cannot replace a view in place, so an empty text marks it and the callback only looks
    // and closes. For a view V on a table T, Firebird gets "CREATE OR ALTER VIEW V AS SELECT ID,
    // ID * 2 AS DOPPIO FROM T". The new column stands last because PostgreSQL's replace accepts
    // added columns only at the end.
    const QString changed = is("SQLite")
        ? QString()
        : (is("Firebird") ? q("CREATE OR ALTER VIEW ") : q("CREATE OR REPLACE VIEW ")) + view
            + q(" AS SELECT ID, ID * 2 AS DOPPIO FROM ") + table;
    QString title, caption, source;
    bool wizard = true;
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TTriggerForm*>(w);
        ASSERT_NE(d, nullptr);
        title = d->windowTitle();
        caption = d->Button1->text();
        wizard = d->Wizard->isVisible();
        source = d->Text();
        if (changed.isEmpty()) {
            QTest::mouseClick(d->Button2, Qt::LeftButton);
            return;
        }
        d->SetText(changed);
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    info.EditView(view);
    EXPECT_EQ(title, q("Query View"));
    EXPECT_EQ(caption, q("Update View"));
    EXPECT_FALSE(wizard);
    EXPECT_TRUE(source.contains(view, Qt::CaseInsensitive)) << source.toStdString();
    if (!changed.isEmpty()) {
        // The column list is read from the server, so DOPPIO can appear only if the changed
        // statement really ran. Case is ignored because servers fold unquoted names differently.
        const QStringList fields = conn().GetFieldNames(QString(), QString(), view);
        EXPECT_TRUE(fields.contains(q("DOPPIO"), Qt::CaseInsensitive))
            << fields.join(u' ').toStdString();
    }

    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TTriggerForm*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Button1->text(), q("Delete View"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    // Kind 2 is the view form of the window; here name is the view itself, where the trigger form
    // takes the table.
    EXPECT_TRUE(plat::Ui::instance()
                    .runDialog(q("TTriggerForm"),
                        { { q("importer"), QVariant::fromValue(static_cast<QObject*>(&ep.imp)) },
                            { q("kind"), 2 }, { q("mode"), 2 }, { q("name"), view },
                            { q("text"), q("DROP VIEW ") + view } })
                    .accepted);
    // The view is gone when the catalogue has no source for it; the same lookup by name would
    // return its text otherwise.
    EXPECT_TRUE(catalogue::viewSource(conn(), view).isEmpty());
    expectStillOpen();
}

INSTANTIATE_TEST_SUITE_P(Servers, RoutineWindows, ::testing::ValuesIn(kDbServers), serverName);

// The table tree's items, each driven to its window and the group it changes read again.
class RoutineTreeItems : public RoutineWindows {
protected:
    // Looks at direct children only and returns the first match, or an invalid index if there is
    // none. In a Qt model an invalid parent stands for the root, so a failed lookup passed on as
    // parent searches the top level.
    QModelIndex child(const QModelIndex& parent, const QString& caption)
    {
        for (int i = 0; i < tree.rowCount(parent); ++i) {
            const QModelIndex c = tree.index(i, 0, parent);
            if (tree.captionOf(c).compare(caption, Qt::CaseInsensitive) == 0)
                return c;
        }
        return {};
    }
    // Finds a group by its role and not its caption, so the wording shown in the tree does not
    // matter. An invalid index means the group is absent.
    QModelIndex group(const QModelIndex& t, TreeRole role)
    {
        for (int i = 0; i < tree.rowCount(t); ++i)
            if (tree.roleOf(tree.index(i, 0, t)) == role)
                return tree.index(i, 0, t);
        return {};
    }
    // An item missing from the menu counts as disabled. MenuProcess takes a tag and no node, so
    // the tree has to know the node already; the test therefore calls this on the wanted node just
    // before each MenuProcess, and that order should be kept.
    bool enabled(const QModelIndex& node, int tag)
    {
        for (const TreeMenuItem& it : tree.MenuFor(node))
            if (it.tag == tag)
                return it.enabled;
        return false;
    }
    TTreeViewImpCore tree;
};

TEST_P(RoutineTreeItems, EachReachesItsWindowAndReadsItsGroupAgain)
{
    const QString view = folded(uniqueName("s85_ti_v").toLatin1().constData());
    fresh(QStringLiteral("DROP VIEW ") + view);
    std::swap(drops.front(), drops.back());
    conn().ExecSQL(QStringLiteral("CREATE VIEW ") + view + q(" AS SELECT ID FROM ") + table);
    const QString trigger = folded((uniqueName("s85_ti") + q("_trg")).toLatin1().constData());
    // Added after the swap, so it stays behind the table: dropping the table takes its trigger
    // along, and only then can PostgreSQL drop the function.
    if (is("PostgreSQL"))
        drops << QStringLiteral("DROP FUNCTION IF EXISTS ") + trigger + q("_fn()");
    tree.SetImporterOrg(&ep.imp);
    tree.Init();
    tree.UpdateOrg();
    const QModelIndex t = child(tree.section(TreeSide::Origin, TreeRole::TablesSection), table);
    ASSERT_TRUE(t.isValid());
    // Each level is expanded before its children are looked up, first the table for its groups,
    // then the group for its triggers.
    tree.Expand(t);
    QModelIndex triggers = group(t, TreeRole::TriggerGroup);
    ASSERT_TRUE(triggers.isValid());
    tree.Expand(triggers);

    // New Trigger: the wizard's skeleton run, the trigger group read again.
    ASSERT_TRUE(enabled(triggers, 600));
    ui->drive([&](QWidget*) {
        whenActive<TTriggWizardDlg>([&](TTriggWizardDlg* z) {
            // A single event is accepted on all the servers, so no refusal gets in the way. The
            // name is typed in this time, which makes the new node easy to find by caption.
            check(z->CheckListBox1, { q("INSERT") });
            z->Edit1->setText(trigger);
            QTest::mouseClick(z->Button2, Qt::LeftButton);
            whenActive<TTriggerForm>(
                [](TTriggerForm* f) { QTest::mouseClick(f->Button1, Qt::LeftButton); },
                [](TTriggerForm* f) { return !f->Text().isEmpty(); });
        });
    });
    tree.MenuProcess(600);
    EXPECT_TRUE(ui->allDriven());
    // The path is walked again from the section because the group has been read anew, and a plain
    // QModelIndex must not be kept across changes to the model.
    triggers = group(child(tree.section(TreeSide::Origin, TreeRole::TablesSection), table),
        TreeRole::TriggerGroup);
    const QModelIndex node = child(triggers, trigger);
    ASSERT_TRUE(node.isValid()) << tree.childCaptions(triggers).join(u' ').toStdString();

    // Edit/Show Trigger: the trigger's source in the window.
    ASSERT_TRUE(enabled(node, 601));
    QString source;
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TTriggerForm*>(w);
        ASSERT_NE(d, nullptr);
        source = d->Text();
        QTest::mouseClick(d->Button2, Qt::LeftButton);
    });
    tree.MenuProcess(601);
    EXPECT_TRUE(source.contains(trigger, Qt::CaseInsensitive)) << source.toStdString();

    // Edit SQL View: the view's source in the view form of the window.
    const QModelIndex v = child(tree.section(TreeSide::Origin, TreeRole::ViewsSection), view);
    ASSERT_TRUE(v.isValid());
    ASSERT_TRUE(enabled(v, 650));
    QString viewTitle;
    ui->drive([&](QWidget* w) {
        viewTitle = w->windowTitle();
        QTest::mouseClick(qobject_cast<TTriggerForm*>(w)->Button2, Qt::LeftButton);
    });
    tree.MenuProcess(650);
    EXPECT_EQ(viewTitle, q("Query View"));

    if (!is("SQLite")) {
        // New Stored proc: created in the window, the routine list read again.
        const QString name = folded(uniqueName("s85_ti_p").toLatin1().constData());
        // The place of this entry in the cleanup list does not matter, since none of the procedure
        // texts uses the table or the view.
        fresh(QStringLiteral("DROP PROCEDURE ") + name);
        const ProcTexts texts = procTexts(GetParam().name, name);
        QModelIndex stored = tree.section(TreeSide::Origin, TreeRole::StoredSection);
        ASSERT_TRUE(stored.isValid());
        tree.Expand(stored);
        ASSERT_TRUE(enabled(stored, 700));
        ui->drive([&](QWidget* w) {
            auto* d = qobject_cast<TStoredProcDlg*>(w);
            ASSERT_NE(d, nullptr);
            d->SetText(texts.create);
            // Button2 runs the text and closes the window in one go, without the parameter form
            // that Esegui brings up; the name comes from the statement alone, as the name box is
            // not filled in.
            QTest::mouseClick(d->Button2, Qt::LeftButton);
        });
        tree.MenuProcess(700);
        stored = tree.section(TreeSide::Origin, TreeRole::StoredSection);
        const QModelIndex proc = child(stored, name);
        ASSERT_TRUE(proc.isValid()) << tree.childCaptions(stored).join(u' ').toStdString();

        // Show code Stored proc: the routine's source, to change.
        ASSERT_TRUE(enabled(proc, 701));
        QString code;
        ui->drive([&](QWidget* w) {
            auto* d = qobject_cast<TStoredProcDlg*>(w);
            ASSERT_NE(d, nullptr);
            code = d->Text();
            QTest::mouseClick(d->Button1, Qt::LeftButton);
        });
        tree.MenuProcess(701);
        EXPECT_TRUE(code.contains(name, Qt::CaseInsensitive)) << code.toStdString();

        // Delete Stored proc reaches its confirmation; declined, the routine stays.
        ASSERT_TRUE(enabled(proc, 702));
        // Queued before the menu call because the question is asked inside it. After No, the
        // confirmation must be the last question recorded and the routine must still be in the
        // catalogue.
        ui->answerConfirm(plat::Ui::Answer::No);
        tree.MenuProcess(702);
        EXPECT_EQ(ui->questions().back().kind, plat::ScriptedUi::Kind::Confirm);
        EXPECT_TRUE(catalogue::storedProcedureNames(conn()).contains(name, Qt::CaseInsensitive));
    }
    EXPECT_TRUE(ui->allDriven());
    EXPECT_TRUE(ui->allAnswered());
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
    expectStillOpen();
}

// GoogleTest keeps a suite for each fixture class, so the derived fixture needs its own
// instantiation, and the tests of RoutineWindows are not run a second time through it.
INSTANTIATE_TEST_SUITE_P(Servers, RoutineTreeItems, ::testing::ValuesIn(kDbServers), serverName);

} // namespace

} // namespace routinewindowstest
