// The SQL editor's completion writes a field the way the query generator writes it for the
// same database: one rule, with that database's quotes, folding and reserved words.

#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "query/core/TQueryManagerQV.h"
#include "sql/core/TSynMemoSQLCore.h"

#include <gtest/gtest.h>

namespace sqlnameformtest {

namespace {

// Runs a table of driver and field pairs through the editor's FieldCompletion and the generator's
// CheckValidFieldName, both tied to one connection, and holds each result to the same literal.
TEST(SqlNameForm, CompletionAndGeneratorGiveOneNameFormPerDatabase)
{
    struct Case {
        const char* driver;
        const char* field;
        const char* written;
    };
    // PRICE stays bare on SQLite and MySQL but is quoted on PG, which folds unquoted names to
    // lower case; Price is mixed case, ORDER is reserved and "unit price" has a space, so they
    // need quotes.
    const Case cases[] = {
        { "SQLite", "Price", "\"Price\"" },
        { "SQLite", "PRICE", "PRICE" },
        { "SQLite", "ORDER", "\"ORDER\"" },
        { "PG", "PRICE", "\"PRICE\"" },
        { "PG", "unit price", "\"unit price\"" },
        { "MySQL", "Price", "`Price`" },
        { "MySQL", "KEY", "`KEY`" },
        { "MySQL", "PRICE", "PRICE" },
        { "FB", "Price", "\"Price\"" },
        { "FB", "POSITION", "\"POSITION\"" },
    };
    for (const Case& c : cases) {
        // Declared before the objects that keep its address, so it is destroyed after them. Only
        // the driver name is set; the test never opens it.
        plat::Connection conn;
        conn.setDriverName(QString::fromLatin1(c.driver));
        TImporter imp;
        imp.Connection = &conn;
        TSynMemoSQLCore editor;
        editor.Importer = &imp;
        editor.FieldList.Add(QString::fromUtf8(c.field));
        editor.TableBeforeCaret = true;
        TQueryManagerQV generator;
        generator.OrigineConnection = &conn;
        const QString field = QString::fromUtf8(c.field);
        // EXPECT lets the remaining rows run after a mismatch, and the streamed driver and field
        // tell which row failed.
        EXPECT_EQ(editor.FieldCompletion(field), QString::fromUtf8(c.written))
            << c.driver << " " << c.field;
        EXPECT_EQ(generator.CheckValidFieldName(field), QString::fromUtf8(c.written))
            << c.driver << " " << c.field;
    }
}

} // namespace

} // namespace sqlnameformtest
