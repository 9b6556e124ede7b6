// The table tree filled for an SQLite database of 2,000 tables (three columns and a key
// each), offscreen: the time to list the tables, to fill both branches from the lists, to
// refill the origin after a filter, to paint the window, and to read one table's fields
// when its node is opened. One measurement per figure, the best of five; run it on a quiet
// machine.
//   tree_bench [tables]
#include "dbobjects/core/TImportInfo.h"
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "widgets/ui/TTreeViewImp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

// Runs the callable the given number of times and returns the shortest run in milliseconds. The
// minimum is used rather than a mean because other work on the machine can only lengthen a run.
// Nothing is reset between runs, so each one starts from the state the previous one left.
double bestOf(int runs, const std::function<void()>& f)
{
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        // Nanoseconds divided by 1e6 give milliseconds with their fraction: 2,500,000 ns count as
        // 2.5.
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform plugin while it is being
    // constructed. A platform already named in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int tables = argc > 1 ? std::atoi(argv[1]) : 2000;
    QTextStream out(stdout);

    // Locals are destroyed in reverse order, so the folder is removed only after the importer that
    // uses the database inside it is gone.
    QTemporaryDir dir;
    QObject owner;
    ChoiceListModel kinds;
    TImporter imp(&owner);
    imp.SetName(QStringLiteral("ImporterOrg"));
    imp.SetTipoLista(tlOrigine);
    imp.SetOrgDriver(&kinds);
    imp.SetActive(true);
    kinds.choose(QStringLiteral("SQLLite Native"));
    imp.TipoDriver = QStringLiteral("SQLLite Native");
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    imp.PathDatabase = file;
    plat::Connection& c = *imp.Connection;
    c.setParamValue(QStringLiteral("Database"), file);
    c.Open();
    // One transaction around the whole loop; otherwise SQLite would commit every CREATE TABLE
    // separately and the set-up would take far longer.
    c.StartTransaction();
    // The number is padded to five digits, so the default run makes T00000 to T01999. The filter
    // text T01 used further down then begins the names of numbers 1000 to 1999, half of the
    // tables.
    for (int i = 0; i < tables; ++i)
        c.ExecSQL(QStringLiteral("CREATE TABLE T%1 (ID INTEGER PRIMARY KEY, NOME VARCHAR(40), "
                                 "PREZZO NUMERIC(15,2))")
                      .arg(i, 5, 10, QLatin1Char('0')));
    c.Commit();
    TImportInfo info;
    imp.SetImportInfo(&info);
    info.BindImporter(&imp);

    TTreeViewImp tree;
    tree.resize(360, 700);
    tree.SetImporterOrg(&imp);
    tree.Init();
    tree.show();
    TTreeViewImpCore& core = tree.core();

    const double list = bestOf(5, [&] { imp.GetTableNames(); });
    const QStringList names = imp.GetListTable()->Strings();
    QStringList params;
    imp.GetParams(params);
    // Each call gets its own copy of params, so one run cannot hand changed parameters to the
    // next.
    const double fill = bestOf(5, [&] {
        QStringList p = params;
        core.SetOrigine(p, imp.TipoDriver, file, names, {}, {}, QString(), false, true);
        QStringList d = params;
        core.SetDestinazione(d, imp.TipoDriver, file, names, {}, {}, QString(), false, true);
    });
    const double whole = bestOf(5, [&] { core.UpdateOrg(); });
    // Filtering and clearing are timed as a pair, so every run starts from the unfiltered tree and
    // the later figures see all the tables again.
    const double filter = bestOf(5, [&] {
        core.ApplyFilter(TreeSide::Origin, QStringLiteral("T01"));
        core.ApplyFilter(TreeSide::Origin, QString());
    });
    // Pending events are delivered inside the timed part, so work the tree has queued counts
    // towards the painting.
    const double paint = bestOf(5, [&] {
        QApplication::processEvents();
        const QImage image = tree.grab().toImage();
        (void)image;
    });
    // The indexes are taken after the fills and the filter because a QModelIndex does not outlive
    // a change of its model. With 2,000 tables the row is 1000, in the middle of the section, and
    // fields is that table's first child.
    const QModelIndex section = core.section(TreeSide::Origin, TreeRole::TablesSection);
    const QModelIndex fields = core.index(0, 0, core.index(tables / 2, 0, section));
    const double expand = bestOf(5, [&] { core.Expand(fields); });

    out << "tables: " << names.size() << " in the list, " << core.rowCount(section) << " shown\n";
    out << "list the tables (catalogue):        " << list << " ms\n";
    out << "fill both branches from the lists:  " << fill << " ms\n";
    out << "refill the origin (list and fill):  " << whole << " ms\n";
    out << "filter and clear the filter:        " << filter << " ms\n";
    out << "paint the window:                   " << paint << " ms\n";
    out << "open one table's fields:            " << expand << " ms\n";
    imp.SetActive(false);
    return 0;
}
