// The project editor's grids of one side, made from settings blocks read by the endpoint's
// own reader (without connecting), and the grids written back through its writer: a table
// of blocks and the rows they give, and the values the grids do not show kept as read.

#include "designer/core/PhaseGrids.h"
#include "common/TestSupport.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"

#include <gtest/gtest.h>

namespace phasegridstest {

using testsupport::q;

const QString S4 = QString(QChar(4));
const QString S1 = QString(QChar(1));
const QString BEL = QString(QChar(7));
const QString BS = QString(QChar(8));

// A block of a CSV origin; line 5 from its fields (each followed by U+0001).
QStringList block(const QString& line0, const QString& line2, const QStringList& line5,
    const QStringList& params = {}, const QString& line3 = {})
{
    return QStringList { line0, q("SQLLiteImporterOrg"), line2,
        line3.isEmpty() ? q("CSV,TXT") + S4 + q("MEM") + S4 + q("CSVMAP") + S4 + q(" ") + S4
                + q("crypt.bin") + S4
                        : line3,
        QString(), line5.join(S1) + S1 }
    + params;
}

// By position: table name, a backspace mark, separator, text delimiter, field-names flag, file
// filter. The cases below replace single positions, with BEL standing for an empty value.
const QStringList kLine5 = { q("A.CSV"), BS, q(";"), q("\""), q("1"), q("*.txt") };

// The importer must take the block before split() is called, because split() gets only the
// importer and the lines from index 6 on. For a block of just six lines, mid(6) is an empty list.
phasegrids::SideGrids read(TImporter& imp, const QStringList& b)
{
    imp.SetParamsSave(b, true, false, false);
    return phasegrids::split(imp, b.mid(6));
}

TEST(PhaseGrids, RowsOfEachKindOfLine)
{
    struct Case {
        const char* what;
        // The rows need not list the whole grid: keys left out of a case are not checked, apart
        // from the first and last row tested in the loop.
        QStringList block;
        // key, value; a null value: the row is absent.
        QList<std::pair<const char*, QString>> rows;
    };
    const QString path = q("/data/a");
    const QList<Case> cases = {
        { "location without separators: the whole line, no catalog or schema",
            block(q("/data/folder"), q("CSV"), kLine5),
            { { "DatabaseName", q("/data/folder") }, { "Catalog", q("") }, { "Schema", q("") } } },
        { "a blank catalog shows empty",
            block(path + S4 + q(" ") + S4 + q("SC") + S4 + q("0") + S4, q("CSV"), kLine5),
            { { "DatabaseName", path }, { "Catalog", q("") }, { "Schema", q("SC") } } },
        { "file kind, no layout, cloud part", block(path + S4, q("TRC;~;cloud-settings"), kLine5),
            { { "DefaultExt", q("TRC") }, { "sTracciato", QString() },
                { "sCloud", q("cloud-settings") } } },
        { "file kind without ';'", block(path + S4, q("CSVX"), kLine5),
            { { "DefaultExt", q("CSVX") }, { "sTracciato", QString() }, { "sCloud", QString() } } },
        { "layout file", block(path + S4, q("TRC;/l/a.trc;"), kLine5),
            { { "sTracciato", q("/l/a.trc") } } },
        { "kind line", block(path + S4, q("CSV"), kLine5),
            { { "TextDriver", q("CSV,TXT") }, { "MasterDriver", q("MEM") },
                { "DriverName", q("SQLLiteImporterOrg") } } },
        { "table line", block(path + S4, q("CSV"), kLine5),
            { { "sTableName", q("A.CSV") }, { "CSVSeparator", q(";") },
                { "CSVTextDelimitaror", q("\"") }, { "WithFieldNames", q("1") },
                { "TextFilter", q("*.txt") } } },
        { "empty delimiter mark, names flag not 1, no filter",
            block(path + S4, q("CSV"), { q("A.CSV"), BS, q(";"), BEL, q("x"), BEL }),
            { { "CSVTextDelimitaror", q("") }, { "WithFieldNames", q("0") },
                { "TextFilter", QString() } } },
        { "empty separator: no delimited-text rows",
            block(path + S4, q("CSV"), { q("A.CSV"), BS, BEL, q("\""), q("1"), BEL }),
            { { "CSVSeparator", QString() }, { "CSVTextDelimitaror", QString() },
                { "WithFieldNames", QString() } } },
        { "no table", block(path + S4, q("CSV"), { q("\t"), BS, q(";"), q("\""), q("1"), BEL }),
            { { "sTableName", QString() } } },
        { "remote server",
            block(q("http://h") + S4 + q("8080") + S4 + q("KEY") + S4 + q("1") + S4 + q("prof") + S4
                    + q("CAT") + S4 + q(" ") + S4,
                q("QVREST"), kLine5, {},
                q("REST BRENVALE") + S4 + q("QVREST") + S4 + q("REST") + S4 + q(" ") + S4 + q(" ")
                    + S4),
            { { "URL", q("http://h") }, { "Port", q("8080") }, { "ApyKey", q("KEY") },
                { "UseLocalSQL", q("1") }, { "ProfiloRest", q("prof") }, { "Catalog", q("CAT") },
                { "Schema", q("") }, { "DatabaseName", QString() } } },
    };
    for (const Case& c : cases) {
        // A new importer for each case keeps values read from one block out of the next.
        TImporter imp;
        const phasegrids::SideGrids g = read(imp, c.block);
        for (const auto& [key, value] : c.rows) {
            if (value.isNull())
                EXPECT_FALSE(phasegrids::has(g.general, q(key))) << c.what << ": " << key;
            else
                EXPECT_EQ(phasegrids::value(g.general, q(key)), value) << c.what << ": " << key;
        }
        // The order of the general grid is fixed at both ends for file and remote origins alike,
        // even where the rows between them differ.
        EXPECT_EQ(g.general.first().key, q("DriverName")) << c.what;
        EXPECT_EQ(g.general.last().key, q("Schema")) << c.what;
    }
}

TEST(PhaseGrids, DatabaseRowsAreSortedAndTheLaterOfOneNameStays)
{
    TImporter imp;
    const phasegrids::SideGrids g = read(imp,
        block(q("/db") + S4, q("*"), kLine5,
            { q("User_Name=b"), q("Database=/db"), q("User_Name=a"), q("Password=p") }));
    // "Later" means later in sorted order, not in the block: User_Name=b is read before
    // User_Name=a, yet b is the one that stays.
    EXPECT_EQ(phasegrids::toLines(g.database),
        (QStringList { q("Database=/db"), q("Password=p"), q("User_Name=b") }));
}

TEST(PhaseGrids, WritingBackKeepsWhatTheGridsDoNotShow)
{
    TImporter imp;
    const QStringList b
        = block(q("/data/a") + S4 + q("C") + S4 + q("S") + S4 + q("0") + S4, q("TRC;/l/a.trc;fb"),
            { q("A.CSV"), BS, q(";"), q("\""), q("1"), q("*.txt"), q("3"), q("0"), BEL, q("1") });
    phasegrids::SideGrids g = read(imp, b);
    // An edited name, a database path given with a second field, an emptied schema.
    phasegrids::set(g.general, q("sTableName"), q("B.CSV"));
    phasegrids::set(g.general, q("DatabaseName"), q("/data/b") + S4 + q("extra"));
    phasegrids::set(g.general, q("Schema"), QString());
    // The edits go into the same importer that read the block, and GetParamsSave then writes the
    // lines from it, so apply() has to come first.
    phasegrids::apply(imp, g);
    QStringList out;
    imp.GetParamsSave(out);
    // A fatal check, since the at() calls below reach index 5 and need that many lines.
    ASSERT_GE(out.size(), 6);
    // The emptied schema is written as a single blank, which keeps its field in place. What
    // follows the schema on this line is not checked.
    EXPECT_TRUE(out.at(0).startsWith(q("/data/b") + S4 + q("C") + S4 + q(" ") + S4));
    EXPECT_EQ(out.at(2), q("TRC;/l/a.trc;fb"));
    // The mapping name and the encrypted-file name of the kind line, unseen, stay.
    EXPECT_TRUE(out.at(3).contains(q("CSVMAP"))) << out.at(3).toStdString();
    EXPECT_TRUE(out.at(3).contains(q("crypt.bin"))) << out.at(3).toStdString();
    // Line 5: the new table, the lines to skip and the script flag as read.
    const QStringList f5 = out.at(5).split(S1);
    EXPECT_EQ(f5.value(0), q("B.CSV"));
    EXPECT_EQ(f5.value(6), q("3"));
    EXPECT_EQ(f5.value(9), q("1"));
    // Read again, the grids are the edited ones.
    TImporter again;
    const phasegrids::SideGrids g2 = read(again, out);
    EXPECT_EQ(phasegrids::value(g2.general, q("DatabaseName")), q("/data/b"));
    EXPECT_EQ(phasegrids::value(g2.general, q("sTableName")), q("B.CSV"));
    // QString's == treats null and empty as equal, so this accepts the blank schema read back as
    // empty.
    EXPECT_EQ(phasegrids::value(g2.general, q("Schema")), QString());
    EXPECT_EQ(phasegrids::value(g2.general, q("Catalog")), q("C"));
}

} // namespace phasegridstest
