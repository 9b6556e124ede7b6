// A table of a million rows as the origin, opened in the main window (offscreen) as the table
// tree opens it: the first rows show in the origin's grid before the rest is read, at the first
// row, with the field list and the after-change event waiting for the whole table; a cancelled
// read leaves the table not opened; the columns hold a date and a number whole; a title click
// sorts the million rows on workers in the order of the sort in place.

#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/SampleProject.h"
#include "grid/core/GridExports.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Field.h"
#include "platform/db/RecordStore.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/ui/LongTask.h"
#include "platform/widgets/QtUi.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/ui/ImportLists.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace largeorigintest {

namespace {

using testsupport::q;

constexpr int kRows = 1000000;

// What the origin looked like at each call of the long work's progress.
struct Seen {
    int rows = -1; // the dataset's records
    int gridRows = -1; // the rows the grid's model shows
    QString firstId; // the text of the grid's first cell
    int topRow = -1;
    int afterChanges = -1; // after-change events raised so far
    QString fields; // the origin's field list
    qint64 done = 0;
};

struct Bench {
    Bench()
    {
        plat::installSqliteFilterEvaluator();
        project = SampleProject::write(dir.path(), 12);
        w.show();
        ui->answerFile(project);
        w.action(q("open"))->trigger();
        w.showProjectPages();
        TImporter& org = *w.ImporterOrg;
        const auto before = org.OnAfterTableChange;
        org.OnAfterTableChange = [this, before](QObject* sender) {
            ++afterChanges;
            if (before)
                before(sender);
        };
    }
    ~Bench() { plat::LongTask::factory() = {}; }
    QString database() const { return dir.filePath(q("sample.sqlite")); }
    void originOn(const char* kind)
    {
        TImporter& org = *w.ImporterOrg;
        auto* kinds = dynamic_cast<ChoiceListModel*>(org.GetOrgDriver());
        ASSERT_TRUE(kinds && kinds->choose(q(kind)));
        org.TipoDriver = q(kind);
    }
    // The sample's SQLite database with the table BIG of kRows rows added.
    void originOnSqlite()
    {
        {
            plat::Connection c;
            c.setDriverName(q("SQLite"));
            c.setParamValue(q("Database"), database());
            c.Open();
            c.ExecSQL(q("CREATE TABLE BIG (ID INTEGER PRIMARY KEY, NAME VARCHAR(30), "
                        "WHEN_AT DATETIME, AMOUNT NUMERIC(12,2))"));
            // One statement, one transaction: a million rows in about a second.
            c.ExecSQL(q("INSERT INTO BIG WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                        "FROM n WHERE x < ")
                + QString::number(kRows)
                + q(") SELECT x, 'Name ' || (x % 1000), datetime('2024-01-01 00:00:00', '+' || x "
                    "|| ' seconds'), x / 100.0 FROM n"));
            if (c.InTransaction())
                c.Commit();
        }
        originOn("SQLLite Native");
        TImporter& org = *w.ImporterOrg;
        org.PathDatabase = database();
        org.Connection->setParamValue(q("Database"), database());
        org.Connection->Open();
        org.RefreshTableList();
    }
    // A server's database with the table BIG of kRows rows; false when it does not run.
    bool originOnPostgres()
    {
        const auto s = testsupport::serverSettings(q("PG"));
        if (!s)
            return false;
        originOn("PostgreSQL Native");
        plat::Connection& c = *w.ImporterOrg->Connection;
        c.Close();
        c.setParamValue(q("Server"), s->host);
        c.setParamValue(q("Port"), QString::number(s->port));
        c.setParamValue(q("Database"), s->database);
        c.setParamValue(q("User_Name"), s->user);
        c.setParamValue(q("Password"), s->password);
        c.Open();
        c.ExecSQL(q("DROP TABLE IF EXISTS big"));
        c.ExecSQL(q("CREATE TABLE big AS SELECT x AS id, 'Name ' || (x % 1000) AS name, "
                    "timestamp '2024-01-01' + x * interval '1 second' AS when_at, "
                    "(x / 100.0)::numeric(12,2) AS amount FROM generate_series(1, %1) AS g(x)")
                      .arg(kRows));
        if (c.InTransaction())
            c.Commit();
        w.ImporterOrg->RefreshTableList();
        return true;
    }
    void dropPostgres()
    {
        plat::Connection& c = *w.ImporterOrg->Connection;
        c.ExecSQL(q("DROP TABLE IF EXISTS big"));
        if (c.InTransaction())
            c.Commit();
    }

    // Watches the open through a LongTask that records what the window shows at each call and
    // cancels at the call cancelAt (0: never).
    void watch(int cancelAt)
    {
        seen.clear();
        plat::LongTask::factory() = [this, cancelAt](const QString&) {
            struct Task : plat::LongTask {
                Bench* b;
                int cancelAt;
                bool progress(qint64 done, qint64) override
                {
                    Seen s;
                    TDBGridImport& g = *b->w.GridOrg;
                    plat::DataSet* ds = g.dataSet();
                    s.rows = ds && ds->Active() ? ds->RecordCount() : -1;
                    s.gridRows = g.model()->rowCount();
                    s.firstId = g.model()->index(0, 0).data().toString();
                    s.topRow = g.TopRow();
                    s.afterChanges = b->afterChanges;
                    s.fields = b->w.Lists->ListFieldOrg()->items().join(u',');
                    s.done = done;
                    b->seen.push_back(s);
                    return int(b->seen.size()) != cancelAt;
                }
            };
            auto t = std::make_unique<Task>();
            t->b = this;
            t->cancelAt = cancelAt;
            return t;
        };
    }
    QString fields() const { return w.Lists->ListFieldOrg()->items().join(u','); }

    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui { {}, [](plat::QtUi& qt) { registerAppDialogs(qt); } };
    QTemporaryDir dir;
    QString project;
    MainWindow w;
    int afterChanges = 0;
    std::vector<Seen> seen;
};

// The whole table is in, the grid at its first row, the fields listed, one after-change event;
// while it was read the grid showed the first block at its top and nothing else had moved on.
void expectOpened(Bench& b, const QString& table)
{
    TDBGridImport& g = *b.w.GridOrg;
    ASSERT_TRUE(g.dataSet() && g.dataSet()->Active());
    EXPECT_EQ(g.dataSet()->RecordCount(), kRows);
    EXPECT_EQ(g.TopRow(), 0);
    EXPECT_EQ(g.currentIndex().row(), 0);
    EXPECT_EQ(g.dataSet()->RecNo(), 1);
    EXPECT_EQ(b.fields().toUpper(), q("ID,NAME,WHEN_AT,AMOUNT"));
    EXPECT_EQ(b.afterChanges, 1);
    ASSERT_GE(b.seen.size(), 2u) << table.toStdString();
    const Seen& first = b.seen.front();
    EXPECT_GT(first.rows, 0);
    EXPECT_LT(first.rows, kRows);
    EXPECT_GT(first.gridRows, 0);
    EXPECT_EQ(first.firstId, q("1"));
    EXPECT_EQ(first.topRow, 0);
    EXPECT_EQ(first.afterChanges, 0) << "no after-change event before the whole table is in";
    EXPECT_NE(first.fields.toUpper(), q("ID,NAME,WHEN_AT,AMOUNT"))
        << "the field list waits for the whole table";
    // The count of rows read so far, shown as it grows, ends at the table's.
    EXPECT_EQ(b.seen.back().done, kRows);
    for (size_t i = 1; i < b.seen.size(); ++i)
        EXPECT_GE(b.seen[i].done, b.seen[i - 1].done);
}

// The columns of a date and of a number hold their values whole, as opened and once optimised.
void expectWholeValues(TDBGridImport& g)
{
    for (int pass = 0; pass < 2; ++pass) {
        for (const char* name : { "WHEN_AT", "AMOUNT", "ID" }) {
            const plat::Field* f = g.dataSet()->FieldByName(q(name));
            const int column = static_cast<plat::DataSetModel*>(g.model())->columnOf(f);
            ASSERT_GE(column, 0) << name;
            const QString text = g.model()->index(0, column).data().toString();
            ASSERT_FALSE(text.isEmpty()) << name;
            EXPECT_GE(g.columnWidth(column), g.fontMetrics().horizontalAdvance(text) + 8)
                << name << " " << text.toStdString() << (pass ? " optimised" : " as opened");
        }
        g.Optimize();
    }
}

} // namespace

TEST(LargeOrigin, SqliteShowsTheFirstRowsAndFillsTheRestLive)
{
    Bench b;
    b.originOnSqlite();
    TImporter& org = *b.w.ImporterOrg;

    // Cancelled at the third look: the table is not opened.
    b.watch(3);
    org.TableName = q("BIG");
    org.OpenTable(q("BIG"), nullptr, -1, true);
    EXPECT_EQ(b.seen.size(), 3u);
    EXPECT_EQ(b.afterChanges, 0);
    plat::DataSet* ds = b.w.GridOrg->dataSet();
    EXPECT_FALSE(ds && ds->Active() && ds->RecordCount() > 0);
    EXPECT_NE(b.fields().toUpper(), q("ID,NAME,WHEN_AT,AMOUNT"));
    EXPECT_FALSE(org.OpenError.isEmpty());

    b.watch(0);
    org.OpenTable(q("BIG"), nullptr, -1, true);
    expectOpened(b, q("BIG"));
    expectWholeValues(*b.w.GridOrg);

    // A title click sorts the million rows on the workers: the first click on a column orders
    // it descending, as the sort in place does.
    TDBGridImport& g = *b.w.GridOrg;
    b.seen.clear();
    const int nameColumn = static_cast<plat::DataSetModel*>(g.model())->columnOf(
        g.dataSet()->FieldByName(q("NAME")));
    g.TitleClick(nameColumn, false);
    EXPECT_FALSE(b.seen.empty()) << "the sort ran on the workers";
    EXPECT_EQ(g.dataSet()->IndexFieldNames(), q("NAME:D"));
    g.dataSet()->First();
    EXPECT_EQ(g.dataSet()->FieldByName(q("NAME"))->AsString(), q("Name 999"));
    EXPECT_EQ(g.dataSet()->FieldByName(q("ID"))->AsInteger(), 999) << "ties in the natural order";
    EXPECT_EQ(g.TopRow(), 0);

    // The grid's export writes every row of the table, not those the grid fetched.
    g.dataSet()->setIndexFieldNames(QString());
    const QString exported = b.dir.filePath(q("big.csv"));
    GridExports::ExportCSV(*g.dataSet(), exported);
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    qint64 lines = 0;
    QByteArray last;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (!line.trimmed().isEmpty()) {
            ++lines;
            last = line;
        }
    }
    EXPECT_EQ(lines, kRows + 1) << "the field names and every row";
    EXPECT_TRUE(last.startsWith(QByteArray::number(kRows) + ';')) << last.constData();

    // The program's own progress window over the same open.
    plat::LongTask::factory() = {};
    plat::installLongTaskWindow(); // as the program's Ui does at its start
    b.afterChanges = 0;
    org.OpenTable(q("BIG"), nullptr, -1, true);
    ASSERT_TRUE(g.dataSet() && g.dataSet()->Active());
    EXPECT_EQ(g.dataSet()->RecordCount(), kRows);
    EXPECT_EQ(g.TopRow(), 0);
    EXPECT_EQ(b.afterChanges, 1);
}

TEST(LargeOrigin, PostgresShowsTheFirstRowsAndFillsTheRestLive)
{
    Bench b;
    const bool running = b.originOnPostgres();
    auto settings = running ? testsupport::serverSettings(q("PG")) : std::nullopt;
    SKIP_OR_FAIL_WITHOUT(settings, "PG");
    TImporter& org = *b.w.ImporterOrg;
    b.watch(0);
    org.TableName = q("big");
    org.OpenTable(q("big"), nullptr, -1, true);
    expectOpened(b, q("big"));
    expectWholeValues(*b.w.GridOrg);
    b.dropPostgres();
}

} // namespace largeorigintest
