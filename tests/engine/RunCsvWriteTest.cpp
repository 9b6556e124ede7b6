// A delimited-text destination written by a run, on the record loop and on the batch path,
// and read back by the program's own reader: with a text delimiter, values holding the
// separator, the delimiter or line ends come back whole; without one, such a value is left
// out of the file with a line naming its record and field, and the file still reads back
// column for column. A save that fails names its cause in the run's failure line.

#include "BothPaths.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

#include <QDir>

using namespace runtest;

namespace runcsvwritetest {

namespace {

class CsvWrite : public BatchFixture, public ::testing::WithParamInterface<DbKind> {
protected:
    // The origin table, with the values a delimited file must carry.
    std::unique_ptr<ScratchTable> origin()
    {
        auto t = table("ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), NOTA VARCHAR(40)");
        const char* rows[] = {
            "1, 'a;b', 'he said \"hi\"'",
            "2, 'two' || CHR(13) || CHR(10) || 'lines', '  spaced  '",
            "3, 'plain', 'line' || CHR(10) || 'feed'",
            "4, NULL, 'last'",
        };
        for (const char* r : rows) {
            QString row = qs(r);
            if (!kind.server) // SQLite's CHAR
                row.replace(qs("CHR("), qs("CHAR("));
            t->exec(qs("INSERT INTO ") + t->quoted() + qs(" VALUES (") + row + qs(")"));
        }
        return t;
    }
    // Runs the phase from the origin into the delimited file folder/OUT.CSV.
    void run(const ScratchTable& from, const QString& folder, const QString& delimiter, bool batch)
    {
        log.ClearR();
        org.database(kind.caption, db, settings, from.name, -1);
        QDir().mkpath(folder);
        QFile header(folder + qs("/out.csv"));
        ASSERT_TRUE(header.open(QIODevice::WriteOnly | QIODevice::Truncate));
        header.write("ID;NOME;NOTA\r\n");
        header.close();
        dest.imp.CSVTextDelimitaror = delimiter;
        dest.csv(folder, qs("OUT.CSV"));
        copies();
        pm.DisableOptimize = !batch;
        pm.Importa(false, false, nullptr);
        ASSERT_EQ(tookBatch(), batch) << text().toStdString();
    }
    // Copies that keep the values as they are (no trimming).
    void copies()
    {
        pm.MapRegole.clear();
        for (const char* f : { "ID", "NOME", "NOTA" })
            rule(kindNumber(RuleKind::CopyFields), f, f, qs("0\u00050\u00050\u0005"));
    }
    // The file as the program's reader reads it, with the same options.
    QStringList readBack(const QString& folder, const QString& delimiter)
    {
        Side back("Back", tlOrigine);
        back.imp.CSVTextDelimitaror = delimiter;
        back.csv(folder, qs("OUT.CSV"));
        bool isMemory = false;
        plat::DataSet* ds = back.imp.GetDB(isMemory);
        QStringList rows;
        if (!ds)
            return rows;
        rows << ds->GetFieldNames().join(qs("|"));
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList cells;
            for (int i = 0; i < ds->FieldCount(); ++i)
                cells << (ds->Fields(i)->IsNull() ? qs("<null>") : ds->Fields(i)->AsString());
            rows << cells.join(qs("|"));
        }
        return rows;
    }
};

struct Delimiting {
    const char* name;
    const char* delimiter;
    QStringList rows; // as read back
    QStringList refused; // the log lines of the values left out
};

TEST_P(CsvWrite, TheFileWrittenReadsBackColumnForColumn)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    auto from = origin();
    const Delimiting cases[] = {
        { "text delimiter", "\"",
            { qs("ID|NOME|NOTA"), qs("1|a;b|he said \"hi\""), qs("2|two\r\nlines|  spaced  "),
                qs("3|plain|line\nfeed"), qs("4|<null>|last") },
            {} },
        { "no text delimiter", "\u0007",
            { qs("ID|NOME|NOTA"), qs("1|<null>|he said \"hi\""), qs("2|<null>|  spaced  "),
                qs("3|plain|<null>"), qs("4|<null>|last") },
            { qs("/out.csv record 1: NOME contiene il separatore o una fine riga e il file non ha "
                 "delimitatore di testo: il valore non \u00e8 scritto: \u00ABa;b\u00BB"),
                qs("/out.csv record 2: NOME contiene il separatore o una fine riga e il file non "
                   "ha delimitatore di testo: il valore non \u00e8 scritto: "
                   "\u00ABtwo\\r\\nlines\u00BB"),
                qs("/out.csv record 3: NOTA contiene il separatore o una fine riga e il file non "
                   "ha delimitatore di testo: il valore non \u00e8 scritto: "
                   "\u00ABline\\nfeed\u00BB") } },
    };
    int k = 0;
    for (const Delimiting& c : cases)
        for (const bool batch : { false, true }) {
            const QString folder = path("out") + QString::number(k++);
            run(*from, folder, qs(c.delimiter), batch);
            const std::string why = std::string(c.name)
                + (batch ? ", batch path:\n" : ", record loop:\n") + text().toStdString();
            ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << why;
            EXPECT_EQ(readBack(folder, qs(c.delimiter)).join(qs("\n")).toStdString(),
                c.rows.join(qs("\n")).toStdString())
                << why;
            QStringList refused;
            for (const QString& l : lines())
                if (l.contains(qs("contiene il separatore o una fine riga")))
                    refused << l;
            EXPECT_EQ(refused.size(), c.refused.size()) << why;
            for (int i = 0; i < std::min(refused.size(), c.refused.size()); ++i)
                EXPECT_TRUE(refused[i].contains(c.refused[i])) << refused[i].toStdString();
        }
}

// The folder of the file is gone when the run saves it: the run fails and says why.
TEST_P(CsvWrite, AFailedSaveNamesItsCauseInTheFailureLine)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    auto from = origin();
    for (const bool batch : { false, true }) {
        const QString folder = path(batch ? "gone1" : "gone0");
        log.ClearR();
        org.database(kind.caption, db, settings, from->name, -1);
        QDir().mkpath(folder);
        QFile header(folder + qs("/out.csv"));
        ASSERT_TRUE(header.open(QIODevice::WriteOnly | QIODevice::Truncate));
        header.write("ID;NOME;NOTA\r\n");
        header.close();
        dest.csv(folder, qs("OUT.CSV"));
        copies();
        ASSERT_TRUE(QDir(folder).removeRecursively());
        pm.DisableOptimize = !batch;
        pm.Importa(false, false, nullptr);
        const std::string why = (batch ? "batch path:\n" : "record loop:\n") + text().toStdString();
        EXPECT_TRUE(pm.RunFailed) << why;
        EXPECT_TRUE(pm.RunError.contains(qs("out.csv"), Qt::CaseInsensitive))
            << pm.RunError.toStdString() << "\n"
            << why;
        EXPECT_FALSE(pm.RunError.contains(qs("Operation aborted"))) << pm.RunError.toStdString();
        const QStringList failed = linesStarting(qs("[P1] Importazione non riuscita: "));
        ASSERT_EQ(failed.size(), 1) << why;
        EXPECT_TRUE(failed[0].contains(pm.RunError)) << failed[0].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, CsvWrite, ::testing::Values(kSqlite, kPostgres),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace runcsvwritetest
