// Local SQL joins whose inner table is looked up by value ("column = ?") instead of read
// whole for every outer row: the same rows as the join without the lookup, for number and
// text keys, keys of another type than the column, NULL keys, a filtered dataset and a
// case-insensitive comparison (which the lookup leaves to the full read).

#include "platform/db/Field.h"
#include "platform/db/LocalSql.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqliteFilterEvaluator.h"

#include <gtest/gtest.h>

namespace localsqljoinindextest {

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

QStringList rowsOf(plat::DataSet& t)
{
    QStringList rows;
    for (t.First(); !t.Eof(); t.Next()) {
        QStringList cells;
        for (plat::Field* f : t.Fields())
            cells << (f->IsNull() ? q("<null>") : f->AsString());
        rows << cells.join(u'|');
    }
    return rows;
}

} // namespace

TEST(LocalSqlJoinIndex, LookedUpJoinsGiveTheRowsOfAFullRead)
{
    plat::MemTable a;
    a.FieldDefs().Add(q("ID"), plat::FieldType::ftInteger);
    a.FieldDefs().Add(q("CODE"), plat::FieldType::ftWideString, 10);
    a.FieldDefs().Add(q("PRICE"), plat::FieldType::ftFloat);
    a.CreateDataSet();
    a.AppendRecord({ 1, q("x"), 1.5 });
    a.AppendRecord({ 2, q("Y"), 2.0 });
    a.AppendRecord({ 3, QVariant(), 0.0 });
    a.AppendRecord({ 2, q("z"), -0.0 });
    plat::MemTable b;
    b.FieldDefs().Add(q("AID"), plat::FieldType::ftInteger);
    b.FieldDefs().Add(q("TXT"), plat::FieldType::ftWideString, 10);
    b.FieldDefs().Add(q("NUM"), plat::FieldType::ftFloat);
    b.CreateDataSet();
    b.AppendRecord({ 2, q("y"), 2.0 });
    b.AppendRecord({ 1, q("x"), 0.0 });
    b.AppendRecord({ QVariant(), QVariant(), QVariant() });
    b.AppendRecord({ 9, q("2"), 1.5 });
    plat::LocalSql sql;
    sql.registerDataSet(q("A"), a);
    sql.registerDataSet(q("B"), b);
    const struct {
        const char* join;
        int rows;
    } cases[] = {
        // A number key, several matches, a NULL key that matches nothing.
        { "a.ID = b.AID", 3 },
        // A text key compared case-sensitively.
        { "a.CODE = b.TXT", 1 },
        // Case-insensitive: the lookup does not serve it, the rows are the same.
        { "a.CODE = b.TXT COLLATE NOCASE", 2 },
        // A float key: 0.0 and -0.0 are one value.
        { "a.PRICE = b.NUM", 4 },
        // A text holding a number against a number column.
        { "a.ID = b.TXT", 2 },
    };
    for (const auto& c : cases) {
        // B is the outer table, so that A is the one looked up.
        const QString text
            = q("SELECT a.ID, a.CODE, b.AID, b.TXT FROM B b JOIN A a ON %1 ORDER BY 1, 2, 3, 4")
                  .arg(q(c.join));
        auto looked = sql.open(text);
        // The same join with the lookup made impossible (an expression on the column).
        QString full = text;
        full.replace(q("ON a."), q("ON +a."));
        auto whole = sql.open(full);
        EXPECT_EQ(rowsOf(*looked), rowsOf(*whole)) << c.join;
        EXPECT_EQ(looked->RecordCount(), c.rows) << c.join;
    }
    // A filtered dataset: the lookup sees only its visible rows.
    plat::installSqliteFilterEvaluator();
    a.setFilter(q("ID <> 1"));
    a.setFiltered(true);
    auto filtered = sql.open(q("SELECT a.ID FROM B b JOIN A a ON a.ID = b.AID ORDER BY 1"));
    EXPECT_EQ(rowsOf(*filtered), (QStringList { q("2"), q("2") }));
}

} // namespace localsqljoinindextest
