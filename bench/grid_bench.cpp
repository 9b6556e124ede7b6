// A 1,000,000-row memory table shown in the data grid, offscreen: the time to the first
// painted rows, to scroll to the last row, to sort one column by a title click, and the memory
// the grid adds over the table (resident set). One measurement per figure; run it on a quiet
// machine.
//   grid_bench [rows]
#include "grid/ui/TDBGridImport.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTextStream>

#include <unistd.h>

namespace {

double residentMiB()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1
        ? parts[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0)
        : 0;
}

void paint(QWidget& w)
{
    QApplication::processEvents();
    const QImage image = w.grab().toImage();
    (void)image;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTextStream out(stdout);

    plat::MemTable table;
    table.FieldDefs().Add(QStringLiteral("ID"), plat::FieldType::ftInteger);
    table.FieldDefs().Add(QStringLiteral("NAME"), plat::FieldType::ftWideString, 40);
    table.FieldDefs().Add(QStringLiteral("AMOUNT"), plat::FieldType::ftFloat);
    table.FieldDefs().Add(QStringLiteral("DAY"), plat::FieldType::ftDate);
    table.CreateDataSet();
    const std::vector<plat::RowId> ids = table.BulkAppend(size_t(rows));
    {
        plat::Field* id = table.FieldByName(QStringLiteral("ID"));
        plat::Field* name = table.FieldByName(QStringLiteral("NAME"));
        plat::Field* amount = table.FieldByName(QStringLiteral("AMOUNT"));
        plat::Field* day = table.FieldByName(QStringLiteral("DAY"));
        table.EndBulkAppend();
        table.DisableControls();
        table.First();
        int i = 0;
        while (!table.Eof()) {
            table.Edit();
            id->setAsInteger((i * 7919) % rows);
            name->setAsString(QStringLiteral("Customer %1").arg(i));
            amount->setAsFloat(i * 0.25);
            day->setAsDate(QDate(2020, 1, 1).addDays(i % 2000));
            table.Post();
            table.Next();
            ++i;
        }
        table.First();
        table.EnableControls();
    }
    const double before = residentMiB();

    QElapsedTimer timer;
    timer.start();
    TDBGridImport grid;
    grid.resize(1000, 700);
    grid.core().setDataSet(&table);
    grid.show();
    paint(grid);
    const qint64 firstPaint = timer.nsecsElapsed();

    timer.restart();
    table.Last();
    grid.scrollToBottom();
    paint(grid);
    const qint64 toLast = timer.nsecsElapsed();
    const bool lastShown = grid.dataModel()->rowCount() == rows;
    const double afterScroll = residentMiB();

    timer.restart();
    grid.TitleClick(0, false);
    paint(grid);
    const qint64 sort = timer.nsecsElapsed();
    const double after = residentMiB();

    out << "rows: " << rows << "\n";
    out << "first painted rows: " << firstPaint / 1e6 << " ms\n";
    out << "scroll to the last row: " << toLast / 1e6
        << " ms (last row shown: " << (lastShown ? "yes" : "no") << ")\n";
    out << "sort one column (title click): " << sort / 1e6 << " ms\n";
    out << "memory added by the grid (shown and scrolled to the end): " << (afterScroll - before)
        << " MiB; after the sort (the dataset's index included): " << (after - before)
        << " MiB; table and process before: " << before << " MiB\n";
    grid.core().setDataSet(nullptr);
    return lastShown ? 0 : 1;
}
