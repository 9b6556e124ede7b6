// The schema designer without its window: a drawing saved to a schema file and read back
// equal; files of other versions and broken files; the field editor keeping the rows; the DDL
// of two related tables as golden text and run on SQLite and on each test server; the
// field-notes print as a real PDF.

#include "designer/core/NotesPrint.h"
#include "designer/core/TDisegnaDlgCore.h"

#include "common/TestSupport.h"
#include "dbobjects/ServerEndpoint.h"
#include "dbobjects/core/ScriptRunner.h"
#include "dbobjects/core/TImportInfo.h"
#include "dbobjects/core/TSQLConvert.h"
#include "platform/db/DataSetStream.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/widgets/ReportPreview.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace schemadesignertest {

using plat::FieldType;
using testsupport::q;

namespace {

// Drawings are built in memory from small tables made by table() and relations added by addRule(),
// then taken through saving and loading, field edits, script making and the notes print.
// snapshot() turns a drawing into text so that two can be compared as lists. drawThree() gives the
// file and notes tests a drawing with something in each stored part, and drawTwo() gives the
// script tests a child and its parent. Each script goes through a TSQLConvert that must first be
// given a driver mapping; on a server it is run statement by statement and its keys are then tried
// with inserts.
struct Col {
    const char* name;
    FieldType type;
    // Stays 0 for types that carry no length, such as integers and dates.
    int size = 0;
};

// Builds a filled table that the caller owns. The fields are defined before CreateDataSet makes
// the table from them, and the rows can be appended only after that.
std::unique_ptr<plat::MemTable> table(
    std::initializer_list<Col> cols, std::initializer_list<QVariantList> rows = {})
{
    auto t = std::make_unique<plat::MemTable>();
    for (const Col& c : cols)
        t->FieldDefs().Add(q(c.name), c.type, c.size);
    t->CreateDataSet();
    for (const QVariantList& r : rows)
        t->AppendRecord(r);
    // Appending moves the cursor, so it is put back on the first row for readers that start where
    // it stands.
    t->First();
    return t;
}

// Adds a relation from t1.f1 to t2.f2. For a foreign key t1 is the child and t2 the parent, and
// the rule is stored under a key that starts with FK_ and ends with the parent, such as
// "-G90_CLIENTI.ID".
void addRule(TQueryManagerQV& m, TTypeRuleQuery kind, const char* t1, const char* f1,
    const char* t2, const char* f2, const char* fn = "")
{
    tRuleQuery r(kind, q(t1), q(f1), QString(), QString(), QString());
    // The constructor is given the first side only, so the second side and its joined key are
    // filled in by hand.
    r.Table2 = q(t2);
    r.Field2 = q(f2);
    r.Key2 = r.Table2 + u'.' + r.Field2;
    r.Fn = q(fn);
    // The count before the insertion is the position of the new rule: 0 for the first, 1 for the
    // second.
    r.Pos = m.Rules.Count();
    const QString key = q(kind == trqRelation1To1 ? "[1>1]:" : "FK_") + r.Key + q("-") + r.Key2;
    // ASSERT_TRUE returns from this helper only, not from the test that called it; the failure is
    // still recorded.
    ASSERT_TRUE(m.Rules.Insert(key, r));
}

// Everything a drawing keeps, as text, window by window.
QStringList snapshot(const TDisegnaDlgCore& d)
{
    QStringList out;
    TQueryManagerQV& m = d.QueryManagerQV1();
    // Windows are written in the order the manager keeps them, so two drawings with the same
    // windows in another order do not compare as equal.
    for (const auto& w : m.GetFormTable()) {
        out << q("window ") + w->TableName
                + q(" %1;%2;%3;%4").arg(w->Left).arg(w->Top).arg(w->Width).arg(w->Height);
        QStringList fields, checked;
        for (const FieldCheck& f : w->CheckListBox1) {
            fields << f.Name;
            if (f.Checked)
                checked << f.Name;
        }
        out << q("fields ") + fields.join(u',') << q("checked ") + checked.join(u',')
            << q("keys ") + w->KeyFields.join(u',');
        for (const auto& [k, v] : w->Notes)
            out << q("note ") + k + u'=' + v;
        for (const auto& [k, v] : w->Constraints)
            out << q("constraint ") + k + u'=' + v;
        for (const auto& [k, v] : w->Defaults)
            out << q("default ") + k + u'=' + v;
        plat::DataSet& ds = *w->DataSet;
        // The type goes in as its number next to the size, because a field whose type was changed
        // by the file could still print the same values.
        for (const plat::Field* f : ds.Fields())
            out << q("def %1 %2 %3").arg(f->FieldName()).arg(int(f->DataType())).arg(f->Size());
        // The walk moves the window's own cursor and leaves it past the last row.
        for (ds.First(); !ds.Eof(); ds.Next()) {
            QStringList row;
            for (const plat::Field* f : ds.Fields())
                row << f->AsString();
            out << q("row ") + row.join(u'|');
        }
    }
    QStringList rules;
    // Relations are compared in the text form the manager itself produces, so their fields need
    // not be listed here.
    m.SaveEditorRules(rules, true, 0);
    for (const QString& r : rules)
        out << q("rule ") + r;
    plat::MemTable& queries = d.tblQuery();
    // The rules of a saved query are a blob of text lines; they are joined with "/" to stay on one
    // line of the snapshot.
    for (queries.First(); !queries.Eof(); queries.Next())
        out << q("query ") + queries.FieldByName(q("Nome"))->AsString() + u'|'
                + queries.FieldByName(q("SQL"))->AsString() + u'|'
                + TDisegnaDlgCore::blobToLines(queries.FieldByName(q("Rules"))->AsBytes())
                      .join(u'/');
    out << q("scale %1").arg(m.ScaleFactor);
    return out;
}

// Three tables with keys, notes with line breaks, a constraint holding ";", a default, a
// one-to-one relation and a foreign key, two saved queries and a zoom.
void drawThree(TDisegnaDlgCore& d)
{
    auto clienti = table({ { "ID", FieldType::ftInteger }, { "NOME", FieldType::ftString, 40 } },
        { { 1, q("Rossi") }, { 2, q("Bianchi") } });
    auto ordini = table({ { "ID", FieldType::ftInteger }, { "CLIENTE", FieldType::ftInteger },
                            { "TOTALE", FieldType::ftFloat } },
        { { 10, 1, 12.5 } });
    // No rows and a key of two fields: both an empty table and a compound key have to come through
    // the file.
    auto righe = table({ { "ORDINE", FieldType::ftInteger }, { "RIGA", FieldType::ftSmallint },
        { "DESCR", FieldType::ftWideString, 80 } });
    const QStringList k1 { q("ID") }, k3 { q("ORDINE"), q("RIGA") };
    TTableFieldsDlgCore& a = d.AddTableWindow(q("G90_CLIENTI"), *clienti, &k1, true, nullptr);
    a.Left = 30;
    a.Top = 40;
    a.Width = 210;
    a.Height = 120;
    // One field unchecked, so that the list of checked fields differs from the list of all fields.
    a.SetChecked(q("NOME"), false);
    // Notes are stored one to a line, so a line break inside a note cannot go in as it is; the
    // file holds <br> in its place.
    a.SetNoteField(q("NOME"), q("prima riga\r\nseconda riga"));
    // The text itself holds the separator. Reading must cut only at the first ";", after the field
    // name, and keep the rest whole: "CHECK (ID > 0); e poi".
    a.SetConstraintField(q("ID"), q("CHECK (ID > 0); e poi"));
    a.Defaults[q("NOME")] = q("anonimo; senza nome");
    TTableFieldsDlgCore& b = d.AddTableWindow(q("G90_ORDINI"), *ordini, &k1, true, nullptr);
    b.Left = 300;
    b.SetNoteField(q("TOTALE"), q("in euro"));
    TTableFieldsDlgCore& c = d.AddTableWindow(q("G90_RIGHE"), *righe, &k3, true, nullptr);
    c.Top = 260;
    TQueryManagerQV& m = d.QueryManagerQV1();
    addRule(m, trqRelation1To1, "G90_RIGHE", "ORDINE", "G90_ORDINI", "ID");
    addRule(m, trqForeignKey, "G90_ORDINI", "CLIENTE", "G90_CLIENTI", "ID");
    d.SaveQueryAs(q("Clienti"), q("SELECT * FROM G90_CLIENTI"));
    d.SaveQueryAs(q("Ordini"), q("SELECT ID,\r\nTOTALE FROM G90_ORDINI"));
    // Not 0, which is the scale of a drawing whose file has none, so that a lost scale would show.
    m.ScaleFactor = 2;
}

} // namespace

TEST(SchemaDesigner, AThreeTableSchemaSavedAndReopenedIsEqual)
{
    QTemporaryDir dir;
    TDisegnaDlgCore d;
    QStringList recent;
    // Saving and loading both report the file name, and both drawings write to this list; that is
    // why the name is expected twice.
    d.OnRecentFile = [&recent](const QString& f) { recent << f; };
    drawThree(d);
    EXPECT_TRUE(d.Modified) << "a saved query and the windows mark the drawing modified";
    // SaveSchemaFile takes no name; it writes to the one set here.
    d.SchemaFileName = dir.filePath(q("schema.isc"));
    d.SaveSchemaFile();
    EXPECT_FALSE(d.Modified);
    const QStringList before = snapshot(d);

    TDisegnaDlgCore e;
    e.OnRecentFile = [&recent](const QString& f) { recent << f; };
    e.LoadSchemaFile(d.SchemaFileName);
    // The comparison covers windows, rows, relations, queries and scale at once; the checks after
    // it name a few values so that a loss common to both snapshots is caught too.
    EXPECT_EQ(snapshot(e), before);
    EXPECT_FALSE(e.Modified);
    EXPECT_EQ(e.SchemaFileName, d.SchemaFileName);
    EXPECT_EQ(recent, (QStringList { d.SchemaFileName, d.SchemaFileName }));
    const TTableFieldsDlgCore* a = e.FindWindow(q("G90_CLIENTI"));
    ASSERT_NE(a, nullptr);
    // The note comes back with its line breaks, the constraint and the default whole after
    // their first ";".
    EXPECT_EQ(a->GetNoteField(q("NOME")), q("prima riga\r\nseconda riga"));
    EXPECT_EQ(a->Constraints.at(q("ID")), q("CHECK (ID > 0); e poi"));
    EXPECT_EQ(TDisegnaDlgCore::ReadField(*a, q("NOME")).defaultValue, q("anonimo; senza nome"));
    // The text blobs are UTF-8 lines, each followed by CR LF.
    plat::MemTable stored;
    stored.LoadFromFile(d.SchemaFileName);
    plat::MemTable rows;
    // The file is a dataset of one record, and its TABELLE blob is again a streamed dataset with a
    // row for each window. The first row is G90_CLIENTI, the first window drawn.
    plat::DataSetStream::fromBytes(rows, stored.FieldByName(q("TABELLE"))->AsBytes());
    EXPECT_EQ(
        rows.FieldByName(q("Note"))->AsBytes(), QByteArray("NOME;prima riga<br>seconda riga\r\n"));
    // The first line holds the checked fields, just ID since drawThree unchecked NOME; the second
    // is left, top, width and height; the third names both fields.
    EXPECT_EQ(rows.FieldByName(q("Position"))->AsBytes(),
        QByteArray("ID\r\n30;40;210;120\r\nID;NOME\r\n"));
}

TEST(SchemaDesigner, FilesLackingOrAddingFieldsStillLoad)
{
    QTemporaryDir dir;
    // A table row with only a name, a table and two position lines, in a record with a
    // field of a later version and without QUERY or Scale.
    auto t = table({ { "CODICE", FieldType::ftString, 10 }, { "N", FieldType::ftInteger } },
        { { q("A"), 1 } });
    plat::MemTable schema;
    schema.FieldDefs().Add(q("name"), FieldType::ftWideString, 200);
    schema.FieldDefs().Add(q("Table"), FieldType::ftBlob);
    schema.FieldDefs().Add(q("Position"), FieldType::ftBlob);
    schema.FieldDefs().Add(q("Colore"), FieldType::ftInteger);
    schema.CreateDataSet();
    // Only the first two position lines are given: the checked field, then 5;6;150;90 for left,
    // top, width and height. The third line and the note, constraint and default fields are
    // absent.
    schema.AppendRecord({ q("VECCHIA"), plat::DataSetStream::toBytes(*t),
        TDisegnaDlgCore::linesToBlob({ q("CODICE"), q("5;6;150;90") }), 3 });
    plat::MemTable project;
    // The name is in small letters while the saved files are read with TABELLE, so the lookup must
    // not depend on case.
    project.FieldDefs().Add(q("tabelle"), FieldType::ftBlob);
    project.FieldDefs().Add(q("FUTURO"), FieldType::ftWideString, 20);
    project.CreateDataSet();
    project.AppendRecord({ plat::DataSetStream::toBytes(schema), q("x") });
    const QString file = dir.filePath(q("vecchio.isc"));
    project.SaveToFile(file);

    TDisegnaDlgCore d;
    d.LoadSchemaFile(file);
    ASSERT_EQ(d.QueryManagerQV1().GetFormTable().size(), 1u);
    const TTableFieldsDlgCore& w = *d.QueryManagerQV1().GetFormTable().front();
    EXPECT_EQ(w.TableName, q("VECCHIA"));
    EXPECT_EQ(w.Left, 5);
    EXPECT_EQ(w.Height, 90);
    // N exists in the table but not in the first position line, so it comes back unchecked.
    EXPECT_EQ(w.CheckedFields(), std::vector<QString> { q("CODICE") });
    // Without a Scale field the drawing takes 0, and without QUERY it has no saved queries.
    EXPECT_EQ(d.QueryManagerQV1().ScaleFactor, 0);
    EXPECT_TRUE(d.tblQuery().IsEmpty());
}

TEST(SchemaDesigner, AFailedLoadKeepsNoFileNameAndTheBrokenFileIsNotWritten)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath(q("rotto.isc"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("questo non è uno schema");
    }
    TDisegnaDlgCore d;
    // The drawing is filled before the load, so there is something to lose: a failed load must
    // leave neither the old windows nor the modified mark, or a later save could write a drawing
    // that belongs to no file.
    drawThree(d);
    EXPECT_THROW(d.LoadSchemaFile(broken), plat::FileError);
    EXPECT_TRUE(d.SchemaFileName.isEmpty());
    EXPECT_TRUE(d.QueryManagerQV1().GetFormTable().empty());
    EXPECT_FALSE(d.Modified);
    // A stream that is good but whose tables blob is damaged fails the same way.
    plat::MemTable project;
    TDisegnaDlgCore::DefineProjectFields(project);
    project.CreateDataSet();
    // This record reads without trouble; the failure comes only when the tables blob inside it is
    // opened, a later step than in the first case.
    project.AppendRecord({ QByteArray("CALPDS\x1a\nrotto"), QVariant(), 0, QVariant() });
    const QString damaged = dir.filePath(q("danneggiato.isc"));
    project.SaveToFile(damaged);
    EXPECT_THROW(d.LoadSchemaFile(damaged), plat::FileError);
    EXPECT_TRUE(d.SchemaFileName.isEmpty());
    EXPECT_TRUE(d.QueryManagerQV1().GetFormTable().empty());
}

TEST(SchemaDesigner, FieldEditsKeepTheRowsByFieldName)
{
    struct Case {
        const char* what;
        std::function<TDisegnaDlgCore::FieldResult(TDisegnaDlgCore&)> edit;
        QStringList defs; // name:type ordinal
        QStringList rows;
        QStringList keys;
    };
    // Sets only what the cases share. Key, required and default value keep the form's own defaults
    // unless a case fills them in.
    const auto form = [](const char* name, const char* type, int size = 0) {
        TDisegnaDlgCore::FieldForm f;
        f.table = q("G90_T");
        f.name = q(name);
        f.type = q(type);
        f.size = size;
        return f;
    };
    // Each case starts from the same table: COD and QTA as strings, COD the key, rows A|12 and
    // B|x. In the expected definitions 1 is ftString and 3 is ftInteger.
    const Case cases[] = {
        { "renaming a field carries its values and its key",
            [&](TDisegnaDlgCore& d) {
                // SaveField finds the field to change by CurrentFieldName, while the form carries
                // the new name; here COD becomes CODICE.
                d.CurrentFieldName = q("COD");
                auto f = form("CODICE", "ftString", 12);
                // The form decides whether the field is in the key, so it has to say so again for
                // the renamed field to stay there.
                f.key = true;
                return d.SaveField(f);
            },
            { q("CODICE:1"), q("QTA:1") }, { q("A|12"), q("B|x") }, { q("CODICE") } },
        { "a new type converts what it can hold and leaves the rest empty",
            [&](TDisegnaDlgCore& d) {
                // "12" becomes the number 12, while "x" is no number and its value ends up empty;
                // the row itself is kept.
                d.CurrentFieldName = q("QTA");
                return d.SaveField(form("QTA", "ftInteger"));
            },
            { q("COD:1"), q("QTA:3") }, { q("A|12"), q("B|") }, { q("COD") } },
        { "a new field keeps the rows, its default stored",
            [&](TDisegnaDlgCore& d) {
                auto f = form("CITTA", "ftString", 30);
                // The default belongs to the field's definition and is not written into rows that
                // already exist, hence the empty last column in both.
                f.defaultValue = q("Roma");
                return d.NewField(f);
            },
            { q("COD:1"), q("QTA:1"), q("CITTA:1") }, { q("A|12|"), q("B|x|") }, { q("COD") } },
        { "Elimina campo removes the field named in the editor, and its key",
            [&](TDisegnaDlgCore& d) { return d.DeleteField(q("COD")); }, { q("QTA:1") },
            { q("12"), q("x") }, {} },
        { "a name in use is refused, nothing changes",
            [&](TDisegnaDlgCore& d) { return d.NewField(form("QTA", "ftString", 5)); },
            { q("COD:1"), q("QTA:1") }, { q("A|12"), q("B|x") }, { q("COD") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDisegnaDlgCore d;
        auto t = table({ { "COD", FieldType::ftString, 10 }, { "QTA", FieldType::ftString, 10 } },
            { { q("A"), q("12") }, { q("B"), q("x") } });
        const QStringList keys { q("COD") };
        TTableFieldsDlgCore& w = d.AddTableWindow(q("G90_T"), *t, &keys, true, nullptr);
        // A value set by hand, so that a window rebuilt by the edit would be noticed.
        w.Left = 77;
        // Adding the window has already marked the drawing modified; clearing it here ties the
        // later check to the edit alone.
        d.SetModified(false);
        const TDisegnaDlgCore::FieldResult r = c.edit(d);
        // Fetched after the edit, so that the checks look at the dataset the window holds now.
        plat::DataSet& ds = *w.DataSet;
        QStringList defs, rows;
        for (const plat::Field* f : ds.Fields())
            defs << f->FieldName() + u':' + QString::number(int(f->DataType()));
        for (ds.First(); !ds.Eof(); ds.Next()) {
            QStringList row;
            for (const plat::Field* f : ds.Fields())
                row << f->AsString();
            rows << row.join(u'|');
        }
        EXPECT_EQ(defs, c.defs);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(w.KeyFields, c.keys);
        EXPECT_EQ(w.Left, 77) << "the window keeps its place";
        // Only the case with the name in use is meant to end in the other branch. An edit refused
        // by mistake is caught above, because its field definitions would not match.
        if (r == TDisegnaDlgCore::FieldResult::Done)
            EXPECT_TRUE(d.Modified);
        else
            EXPECT_EQ(TDisegnaDlgCore::FieldResultText(r), q("Change FName"));
    }
}

TEST(SchemaDesigner, ARequiredNewFieldOnRowsWithoutAValueLeavesTheTableAsItWas)
{
    TDisegnaDlgCore d;
    auto t = table({ { "COD", FieldType::ftString, 10 } }, { { q("A") } });
    TTableFieldsDlgCore& w = d.AddTableWindow(q("G90_T"), *t, nullptr, true, nullptr);
    TDisegnaDlgCore::FieldForm f;
    f.table = q("G90_T");
    f.name = q("OBBL");
    f.type = q("ftInteger");
    f.required = true;
    // The existing row has no value for the new required field and the form gives no default, so
    // the change cannot be completed.
    EXPECT_THROW(d.NewField(f), plat::Error);
    // One field and one row: the failed edit must not leave the new field or an emptied table
    // behind.
    EXPECT_EQ(w.DataSet->FieldCount(), 1);
    EXPECT_EQ(w.DataSet->RecordCount(), 1);
}

TEST(SchemaDesigner, NewTableNamesNeverCollide)
{
    TDisegnaDlgCore d;
    auto t = table({ { "A", FieldType::ftInteger } });
    QSet<QString> names;
    for (int i = 0; i < 300; ++i) {
        const QString n = d.NewTableName();
        ASSERT_TRUE(n.startsWith(q("tbl")));
        ASSERT_FALSE(names.contains(n)) << n.toStdString();
        names.insert(n);
        // Each name is put to use before the next one is asked for, so the generator has to cope
        // with a drawing that grows to 300 windows.
        d.AddTableWindow(n, *t, nullptr, true, nullptr);
    }
}

// ---- Scripts ----

namespace {

QString shippedMapping()
{
    // cleanPath works on the text alone, so the file x need not exist: the first ".." cancels it
    // and the other three climb from the fixture folder.
    return QDir::cleanPath(
        testsupport::fixturePath(q("designer"), q("x")) + q("/../../../../data/mapping"));
}

// Two related tables: G90_P (the key ID) and G90_F, whose PADRE references it.
void drawTwo(TDisegnaDlgCore& d)
{
    auto p = table({ { "ID", FieldType::ftInteger }, { "NOME", FieldType::ftString, 30 } });
    auto f = table({ { "ID", FieldType::ftInteger }, { "PADRE", FieldType::ftInteger },
        { "GIORNO", FieldType::ftDate } });
    const QStringList k { q("ID") };
    // The child is drawn first: its key to the parent must still come after both tables.
    d.AddTableWindow(q("G90_F"), *f, &k, true, nullptr);
    d.AddTableWindow(q("G90_P"), *p, &k, true, nullptr);
    // The child and its field come first, the parent it points to second.
    addRule(d.QueryManagerQV1(), trqForeignKey, "G90_F", "PADRE", "G90_P", "ID");
}

} // namespace

TEST(SchemaDesignerScript, TwoRelatedTablesMakeTheirScriptInOrder)
{
    TDisegnaDlgCore d;
    drawTwo(d);
    dbobjects::TSQLConvert g;
    // The mapping decides how field types are written, so it must be loaded before a script is
    // made; with this one a string of 30 becomes VARCHAR(30).
    ASSERT_TRUE(g.UpdateDriver(q("PG"), shippedMapping()));
    const QString script = d.CreateScript(g, false, false);
    // Split at line breaks, so the list fixes the order as well as the words: both tables, then
    // the foreign key. The last element is GO, which means the script ends without a trailing line
    // break.
    EXPECT_EQ(script.split(u'\n'),
        (QStringList { q("CREATE TABLE \"G90_F\""), q("("), q("\"ID\" INTEGER"),
            q(",\"PADRE\" INTEGER"), q(",\"GIORNO\" DATE"), q(",PRIMARY KEY (\"ID\")"), q(")"),
            q("GO"), q("CREATE TABLE \"G90_P\""), q("("), q("\"ID\" INTEGER"),
            q(",\"NOME\" VARCHAR(30)"), q(",PRIMARY KEY (\"ID\")"), q(")"), q("GO"),
            q("ALTER TABLE \"G90_F\" ADD FOREIGN KEY (\"PADRE\") REFERENCES \"G90_P\"(\"ID\")"),
            q("GO") }))
        << script.toStdString();
    EXPECT_FALSE(d.LastScriptForActive);
    // The block form frames every statement.
    const QString blocks = d.CreateScript(g, false, true);
    EXPECT_TRUE(blocks.startsWith(q("<SCRIPT>\nCREATE TABLE \"G90_F\""))) << blocks.toStdString();
    // In this form the tags mark where a statement ends, so the GO lines must be gone.
    EXPECT_FALSE(blocks.contains(q("\nGO")));
}

// A name of its own lets the tests below be instantiated for the servers without touching other
// suites built on OnServer.
class SchemaScriptOnServer : public OnServer { };

// Gives the mapping name for a server. A name that matches no branch falls through to the SQLite
// mapping, so a new server in the list needs a branch here.
const char* mappingOf(const DbServer& s)
{
    const QString n = QString::fromLatin1(s.name);
    if (n == q("PostgreSQL"))
        return "PG";
    if (n == q("MariaDB"))
        return "MYSQL";
    if (n == q("Firebird"))
        return "FB";
    return "SQLLite";
}

TEST_P(SchemaScriptOnServer, TheSchemaScriptRunsAndItsKeysHold)
{
    plat::ScopedScriptedUi ui;
    TImportInfo info;
    ep.imp.SetImportInfo(&info);
    // The script creates its names in quotes, so each later statement has to quote them too:
    // PostgreSQL folds an unquoted name to small letters, Firebird to capitals.
    const auto quoted = [this](const char* n) { return plat::quoteIdentifier(syntax, q(n)); };
    // The child goes first, since a server refuses to drop a parent table that a foreign key still
    // references.
    fresh(q("DROP TABLE ") + quoted("G90_F"));
    fresh(q("DROP TABLE ") + quoted("G90_P"));
    TDisegnaDlgCore d;
    drawTwo(d);
    dbobjects::TSQLConvert g;
    ASSERT_TRUE(g.UpdateDriver(q(mappingOf(GetParam())), shippedMapping()));
    const QString script = d.CreateScript(g, false, false);
    // SQLite does not enforce foreign keys unless a connection asks for it; without this the
    // orphan row below would be accepted and the last expectation would fail.
    if (is("SQLite"))
        conn().ExecSQL(q("PRAGMA foreign_keys = ON"));
    dbobjects::ScriptRunner runner(conn());
    QStringList log;
    // The runner's messages are collected so that a failure shows them next to the script that
    // caused it.
    runner.OnLog = [&log](const QString& l) { log << l; };
    const dbobjects::ScriptRunOutcome r = runner.Run(script);
    ASSERT_TRUE(r.ok()) << log.join(u'\n').toStdString() << "\n" << script.toStdString();

    QStringList fields, keys;
    // Fields and key are read back from the server, so the check is on what it created and not on
    // what the script says.
    ASSERT_TRUE(info.GetFieldNamesAndKey(q("G90_F"), fields, keys));
    EXPECT_EQ(fields, (QStringList { q("ID"), q("PADRE"), q("GIORNO") }));
    EXPECT_EQ(keys, QStringList { q("ID") });
    // The parent row goes in first, because the child inserted next refers to it.
    conn().ExecSQL(q("INSERT INTO ") + quoted("G90_P") + q(" (") + quoted("ID") + q(", ")
        + quoted("NOME") + q(") VALUES (1, 'uno')"));
    conn().ExecSQL(q("INSERT INTO ") + quoted("G90_F") + q(" (") + quoted("ID") + q(", ")
        + quoted("PADRE") + q(") VALUES (1, 1)"));
    // The foreign key holds: a child of a parent that does not exist is refused.
    EXPECT_THROW(conn().ExecSQL(q("INSERT INTO ") + quoted("G90_F") + q(" (") + quoted("ID")
                     + q(", ") + quoted("PADRE") + q(") VALUES (2, 99)")),
        plat::Error);
    // The refused insert can leave a transaction open, and on PostgreSQL such a transaction
    // rejects all further statements until it is rolled back. The test for one is needed because a
    // connection may have none.
    if (conn().InTransaction())
        conn().Rollback();
}

INSTANTIATE_TEST_SUITE_P(
    Servers, SchemaScriptOnServer, ::testing::ValuesIn(kDbServers), serverName);

// ---- Notes print ----

TEST(SchemaDesignerNotes, TheNotesPrintAsARealPdf)
{
    TDisegnaDlgCore d;
    drawThree(d);
    plat::MemTable master, detail;
    notesprint::fill(d.QueryManagerQV1(), master, detail);
    // Two tables have notes; their fields in sorted order, line breaks as blanks.
    ASSERT_EQ(master.RecordCount(), 2);
    master.First();
    EXPECT_EQ(master.FieldByName(q("NomeTabella"))->AsString(), q("G90_CLIENTI"));
    detail.First();
    // The carriage return and line feed together become one blank, not two.
    EXPECT_EQ(detail.FieldByName(q("Nota"))->AsString(), q("prima riga seconda riga"));

    plat::ReportTemplate t = notesprint::report(master, detail, q("Project: prova.isc"));
    const plat::PreparedReport p = t.prepare();
    QStringList bands;
    // value(0) gives an empty object for a band without any, where at(0) would be out of range.
    for (const plat::ReportRow& r : p.rows)
        bands << r.band + u':' + r.objects.value(0).text;
    // G90_RIGHE has no note, so it gets no band; only the fields with a note appear below their
    // table.
    EXPECT_EQ(bands,
        (QStringList { q("ReportTitle1:Project: prova.isc"), q("MasterData1:G90_CLIENTI"),
            q("DetailData1:NOME"), q("MasterData1:G90_ORDINI"), q("DetailData1:TOTALE") }));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(q("note.pdf"));
    plat::ReportPreview::exportTo({ p }, plat::ReportExportKind::Pdf, pdf);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A PDF file starts with these five bytes.
    EXPECT_TRUE(f.read(5) == "%PDF-");
    const QString keep = qEnvironmentVariable("CALPURNA_NOTES_PDF");
    if (!keep.isEmpty()) {
        // QFile::copy does not overwrite, so an earlier copy has to be removed first.
        QFile::remove(keep);
        QFile::copy(pdf, keep);
    }
    const QString pdftoppm = QStandardPaths::findExecutable(q("pdftoppm"));
    // Skipping comes after the checks on content and file header, so those have run even where the
    // tool is not installed.
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    QProcess run;
    // At 40 dots an inch the picture stays small, which keeps the pixel loop below short. The tool
    // adds the page number to the prefix, giving page-1.png while the report has fewer than ten
    // pages.
    run.start(pdftoppm, { q("-png"), q("-r"), q("40"), pdf, dir.filePath(q("page")) });
    ASSERT_TRUE(run.waitForFinished(60000));
    QImage page(dir.filePath(q("page-1.png")));
    ASSERT_FALSE(page.isNull());
    // The green band of a table name is on the page.
    int green = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // Adds 1 for a pixel inside the bounds and 0 otherwise: red 0, green 128, blue 64
            // counts, while white fails on red and black on green.
            green += c.red() < 30 && c.green() > 100 && c.green() < 150 && c.blue() < 90;
        }
    EXPECT_GT(green, 100);
}

} // namespace schemadesignertest
