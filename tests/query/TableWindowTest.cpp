// The table window's state: the texts its field list draws (type texts, notes, tags), the
// ticks and their guard, the field order, the search, the field menu's commands and the
// dialogs they ask for, closing a window, the drop of a field, the double click, and the
// foreign-key script the DDL generator reads.

#include "dbobjects/core/TImportInfo.h"
#include "dbobjects/core/TSQLConvert.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/FieldDef.h"
#include "platform/ui/ScriptedUi.h"
#include "query/QueryTestSupport.h"
#include "query/core/QuerySqlNames.h"
#include "query/core/TCheckListBoxFields.h"
#include "query/core/TTableFieldsDlgCore.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

namespace tablewindowtest {

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// A field of a memory table of the given definition, opened.
struct OneField {
    plat::MemTable t;
    explicit OneField(const plat::FieldDef& def)
    {
        t.FieldDefs().Add(def);
        t.CreateDataSet();
    }
    // The table owns the field, so the reference is good only while this object lives.
    const plat::Field& field() const { return *t.Fields().front(); }
};

// For the decimal types size is the number of decimals and precision the total of digits:
// def(ftBCD, 2, 10) is drawn as (10,2).
plat::FieldDef def(plat::FieldType type, int size = 0, int precision = 0, bool required = false)
{
    plat::FieldDef d;
    d.name = q("F");
    d.dataType = type;
    d.size = size;
    d.precision = precision;
    d.required = required;
    return d;
}

// A model over memory-table files: add("ORDERS") adds a window of ID, CODE, name, TOTAL.
class Window : public ::testing::Test {
protected:
    Window()
    {
        imp.PathDatabase = dir.path();
        m.Importer = &imp;
        m.RootManager = &m;
    }
    // The file is written on the first call for a name only; later calls open the same one. The
    // lower-case "name" is the one column that the SQL text has to quote. The reference returned
    // is to the window added last.
    TTableFieldsDlgCore& add(const char* table)
    {
        const QString file = dir.filePath(q(table) + q(".bin"));
        if (!QFileInfo::exists(file)) {
            plat::MemTable t;
            t.FieldDefs().Add(q("ID"), plat::FieldType::ftInteger, 0, true);
            t.FieldDefs().Add(q("CODE"), plat::FieldType::ftString, 10);
            t.FieldDefs().Add(q("name"), plat::FieldType::ftString, 20);
            t.FieldDefs().Add(q("TOTAL"), plat::FieldType::ftFloat);
            t.CreateDataSet();
            t.SaveToFile(file, plat::MemTable::StorageFormat::sfBinary);
        }
        m.AddTable(q("MEM"), q("BIN"), q(table) + q(".bin"), 0, false, {}, {}, false);
        return *m.GetFormTable().back();
    }
    // The select list, every column qualified by the table as the model writes them.
    std::string select()
    {
        QStringList lines;
        m.CampiIncollonati = false;
        m.GetSQL(lines);
        return lines.value(0).toStdString();
    }
    // Names go in as they must appear in the SQL, so callers write the lower-case column with its
    // double quotes.
    static std::string columns(const char* table, const QStringList& names)
    {
        QStringList out;
        for (const QString& n : names)
            out << q(table) + u'.' + n;
        return (q("SELECT DISTINCT ") + out.join(u',')).toStdString();
    }

    QTemporaryDir dir;
    TImporter imp;
    TQueryManagerQV m;
};

} // namespace

TEST(TableWindowTexts, TypeTextsAsTheListDrawsThem)
{
    using plat::FieldType;
    // The spaces are part of the text. A labelled type such as Integer ends in a bracket and a
    // space, and a required field adds " not null", hence the two spaces in between. ftBlob and
    // ftTime are shown by the enumerator's name.
    struct Case {
        plat::FieldDef d;
        const char* text;
    } cases[] = {
        { def(FieldType::ftString, 20, 0, true), "[String (20)]  not null" },
        { def(FieldType::ftWideString, 5), "[WideString (5)] " },
        { def(FieldType::ftMemo, 0), "[Memo (0)] " },
        { def(FieldType::ftInteger), "[Integer] " },
        { def(FieldType::ftAutoInc, 0, 0, true), "[AutoInc]  not null" },
        // The decimal forms keep their odd brackets.
        { def(FieldType::ftBCD, 2, 10), "[BCD] (10,2)" },
        { def(FieldType::ftFMTBcd, 4, 18), "[FMTBcd] (18,4)" },
        { def(FieldType::ftFloat, 8, 15), "[Float] 15,8)" },
        { def(FieldType::ftDate), "[Date] " },
        { def(FieldType::ftBlob), "[ftBlob]" },
        { def(FieldType::ftTime), "[ftTime]" },
    };
    for (const Case& c : cases) {
        OneField f(c.d);
        EXPECT_EQ(TTableFieldsDlgCore::TypeText(f.field()), q(c.text)) << c.text;
    }
    OneField blob(def(FieldType::ftGuid));
    EXPECT_EQ(TTableFieldsDlgCore::TypeToStr(blob.field()), q("ftGuid"));
}

TEST(TableWindowTexts, FixNameQuotesDottedAndSpacedNamesWithoutApostrophe)
{
    // A dot or a space brings the apostrophes. A name that already holds an apostrophe is returned
    // untouched even with a dot in it, as O'HARA.T shows, and an empty name stays empty.
    const char* cases[][2] = {
        { "dbo.ORDERS", "'dbo.ORDERS'" },
        { "MY ORDERS", "'MY ORDERS'" },
        { "ORDERS", "ORDERS" },
        { "O'HARA.T", "O'HARA.T" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TTableFieldsDlgCore::FixName(q(c[0])), q(c[1])) << c[0];
}

TEST(TableWindowTexts, NotesKeepLineBreaksAsBr)
{
    // FixSave turns each CR LF pair into one break mark. The flag of ReadSave picks the way back:
    // true puts a space, for display on one line, and false restores the pair. Breaks are not
    // merged, so two in a row give two spaces.
    EXPECT_EQ(TTableFieldsDlgCore::FixSave(q("one\r\ntwo")), q("one<br>two"));
    EXPECT_EQ(TTableFieldsDlgCore::ReadSave(q("one<br>two"), true), q("one two"));
    EXPECT_EQ(TTableFieldsDlgCore::ReadSave(q("one<br>two"), false), q("one\r\ntwo"));
    EXPECT_EQ(TTableFieldsDlgCore::ReadSave(q("a<br><br>b"), true), q("a  b"));
    // A lone carriage return or line feed is not a line break of the stored form.
    EXPECT_EQ(TTableFieldsDlgCore::FixSave(q("a\nb\rc")), q("a\nb\rc"));

    // Notes need no model or importer: the window keeps them in its own map. The setter stores the
    // one-line form, the getter hands back the line breaks, and a field without a note reads as
    // empty.
    TTableFieldsDlgCore w;
    w.SetNoteField(q("ID"), q("first\r\nsecond"));
    EXPECT_EQ(w.Notes.at(q("ID")), q("first<br>second"));
    EXPECT_EQ(w.GetNoteField(q("ID")), q("first\r\nsecond"));
    EXPECT_EQ(w.GetNoteField(q("NONE")), QString());
    w.DeleteNoteField(q("NONE"));
    w.DeleteNoteField(q("ID"));
    EXPECT_TRUE(w.Notes.empty());
    w.SetConstraintField(q("ID"), q("CHECK (ID > 0)\r\nNOT NULL"));
    EXPECT_EQ(w.Constraints.at(q("ID")), q("CHECK (ID > 0)<br>NOT NULL"));
    w.DeleteConstraintField(q("ID"));
    EXPECT_TRUE(w.Constraints.empty());
}

TEST(TableWindowTexts, AliasLettersPast25CarryANumber)
{
    // The letter alone serves up to number 24; from 25 on the number minus 25 is added, so 40
    // gives A15. One window is reused, so SetAlias must replace the earlier alias, not add to it.
    TTableFieldsDlgCore w;
    const std::pair<int, const char*> cases[]
        = { { 1, "A" }, { 24, "A" }, { 25, "A0" }, { 26, "A1" }, { 40, "A15" } };
    for (const auto& [n, text] : cases) {
        w.SetAlias(n, q("A"));
        EXPECT_EQ(w.AliasName, q(text)) << n;
        EXPECT_EQ(w.AliasCaption, q(text)) << n;
    }
}

TEST(TableWindowTexts, BareNamesTakeEveryQuotingOff)
{
    // Each part between dots loses its own quoting, be it apostrophes, double quotes, brackets or
    // backquotes. A doubled quote inside a quoted name stands for one, and a quote that is not
    // closed is left as it is.
    const char* cases[][2] = {
        { "'dbo.ORDERS'", "dbo.ORDERS" },
        { "dbo.\"ORDERS\"", "dbo.ORDERS" },
        { "[dbo].[my t]", "dbo.my t" },
        { "`a``b`", "a`b" },
        { "\"na\"\"me\"", "na\"me" },
        { "ORDERS.\"name\"", "ORDERS.name" },
        { "\"open", "\"open" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuerySql::BareName(q(c[0])), q(c[1])) << c[0];
    // Both sides are compared without quotes but with their case: the second check fails because
    // NAME is not name.
    EXPECT_TRUE(QuerySql::IsFieldKey(q("'dbo.T'.\"name\""), q("dbo.T"), q("name")));
    EXPECT_FALSE(QuerySql::IsFieldKey(q("dbo.T.NAME"), q("dbo.T"), q("name")));
}

TEST_F(Window, TagsOfEveryRuleKindOnALowerCaseJoinedField)
{
    TTableFieldsDlgCore& w = add("ORDERS");
    add("CUSTOMERS");
    // The join keys the field quoted, as the drag writes it.
    tRuleQuery join(trqLeftJoin, q("ORDERS"), q("\"name\""), {}, q("AND"), {});
    join.Table2 = q("CUSTOMERS");
    join.Field2 = q("ID");
    join.Key2 = q("CUSTOMERS.ID");
    m.Rules.Insert(q("ORDERS.\"name\".CUSTOMERS.ID"), join);
    m.Rules.Insert(q("name CALC"), tRuleQuery(trqWhere, q("ORDERS"), q("\"name\""), {}, {}, {}));
    m.Rules.Insert(q("calc"), tRuleQuery(trqCalcField, q("ORDERS"), q("name"), {}, {}, {}));
    m.Rules.Insert(q("ORDERSnameSUM"),
        tRuleQuery(trqAggregate, q("ORDERS"), q("name"), q("A.\"name\""), q("SUM"), {}));
    tRuleQuery having(trqHaving, q("ORDERS"), q("name"), {}, q(">"), {});
    having.Fn = q("COUNT");
    m.Rules.Insert(QueryRuleKeys::having(q("ORDERS"), q("name"), q("COUNT")), having);
    m.Rules.Insert(QueryRuleKeys::in(q("ORDERS"), q("name")),
        tRuleQuery(trqIn, q("ORDERS"), q("name"), q("SELECT 1"), q("AND"), {}));
    m.Rules.Insert(QueryRuleKeys::alias(q("ORDERS"), q("name")),
        tRuleQuery(trqAlias, q("ORDERS"), q("name"), q("NOME"), {}, {}));
    m.Rules.Insert(QueryRuleKeys::cast(q("ORDERS"), q("name")),
        tRuleQuery(trqCast, q("'ORDERS'"), q("name"), q("CAST(x AS INT)"), {}, {}));

    // Tags come in the order of the map's keys, not of insertion, so the expected list is built by
    // walking the map and telling the rules apart by the form of their keys. The two flags mark
    // the aggregate tag and the alias tag.
    std::vector<FieldRuleTag> expected;
    // In map order of the keys.
    for (const auto& [key, r] : m.Rules) {
        Q_UNUSED(r);
        if (key.startsWith(q("HAVING")))
            expected.push_back({ q("(HAVING COUNT)") });
        else if (key.endsWith(q("SUM")))
            expected.push_back({ q("(SUM)"), true });
        else if (key.endsWith(q("_AS_AS_AS")))
            expected.push_back({ q("(AS NOME)"), false, true });
        else if (key.endsWith(q("CAST_")))
            expected.push_back({ q("(cast)") });
        else if (key.endsWith(q("tfcIn")))
            expected.push_back({ q("(IN)") });
        else if (key == q("calc"))
            expected.push_back({ q("(Formula)") });
        else if (key == q("name CALC"))
            expected.push_back({ q("(Where)") });
    }
    // Eight rules went in, and the join gives no tag. A key whose form no branch above recognises
    // would be missing from the list, and the test stops here.
    ASSERT_EQ(expected.size(), 7u);
    EXPECT_EQ(w.TagsOf(q("name")), expected);
    EXPECT_TRUE(w.TagsOf(q("CODE")).empty());
    // The cast written under the quoted table name is still the field's cast.
    EXPECT_EQ(w.GetFieldCast(q("name")), q("CAST(x AS INT)"));
    EXPECT_EQ(w.GetFieldAlias(q("name")), q("NOME"));

    // The list reads the window at each call, so key fields and display mode set after its
    // creation show up at once. The key "id" matches the field ID whatever the case.
    TCheckListBoxFields list(w);
    w.KeyFields = QStringList { q("id") };
    w.ShowTypeField = stField;
    const TCheckListBoxFields::Item id = list.item(0);
    EXPECT_TRUE(id.key);
    EXPECT_EQ(id.extra, q("[Integer]  not null"));
    EXPECT_EQ(list.item(2).tags, expected);
    w.Notes[q("CODE")] = q("a<br>b");
    w.ShowTypeField = stNote;
    EXPECT_EQ(list.item(1).extra, q("a b"));
    EXPECT_EQ(list.item(0).extra, QString());
}

TEST_F(Window, TicksAndOrderMakeTheSelectListAndTheDatasetOrder)
{
    TTableFieldsDlgCore& w = add("ORDERS");
    TCheckListBoxFields list(w);
    EXPECT_EQ(select(), columns("ORDERS", { q("ID"), q("CODE"), q("\"name\""), q("TOTAL") }));
    // Goes through the Qt item model, as a click in a view does, and must set both change flags of
    // the query model.
    list.setData(list.index(1), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_TRUE(m.IsSchemaChange());
    EXPECT_TRUE(m.IsEditSchema());
    EXPECT_EQ(select(), columns("ORDERS", { q("ID"), q("\"name\""), q("TOTAL") }));
    // True moves up: TOTAL passes "name", and the current index follows the moved field from 3 to
    // 2.
    w.ItemIndex = 3;
    w.MoveField(true);
    EXPECT_EQ(w.ItemIndex, 2);
    EXPECT_EQ(select(), columns("ORDERS", { q("ID"), q("TOTAL"), q("\"name\"") }));
    // The dataset's fields are reordered along with the list. They still include CODE, which is
    // only unticked and so missing from the select list alone.
    EXPECT_EQ(
        w.DataSet->GetFieldNames(), (QStringList { q("ID"), q("CODE"), q("TOTAL"), q("name") }));
    w.ItemIndex = 0;
    w.MoveField(false);
    EXPECT_EQ(
        w.DataSet->GetFieldNames(), (QStringList { q("CODE"), q("ID"), q("TOTAL"), q("name") }));
    EXPECT_EQ(w.DataSet->FindField(q("ID"))->Index(), 1);
    // The last field down and the first up stay where they are.
    w.ItemIndex = 3;
    w.MoveField(false);
    EXPECT_EQ(w.ItemIndex, 3);
    w.ItemIndex = 0;
    w.MoveField(true);
    EXPECT_EQ(w.ItemIndex, 0);
    w.CheckAll(false);
    EXPECT_FALSE(w.IsChecked());
    w.CheckAll(true);
    EXPECT_EQ(select(), columns("ORDERS", { q("CODE"), q("ID"), q("TOTAL"), q("\"name\"") }));
}

TEST_F(Window, AnAggregatedFieldCannotBeTicked)
{
    TTableFieldsDlgCore& w = add("ORDERS");
    // The aggregate written under the quoted table name and the quoted field.
    tRuleQuery agg(trqAggregate, q("'ORDERS'"), q("\"name\""), q("A.\"name\""), q("SUM"), {});
    m.Rules.Insert(q("ORDERSnameSUM"), agg);
    // Set directly in the list, past the guard, so the refused tick below can be told from one
    // that was there already.
    w.CheckListBox1[2].Checked = false;
    // ClickCheck returns false when it refuses; the tick stays off and the schema is not marked as
    // edited. The rule is found although its table and field are written with quotes.
    EXPECT_FALSE(w.ClickCheck(2, true));
    EXPECT_FALSE(w.CheckListBox1[2].Checked);
    EXPECT_FALSE(m.IsEditSchema());
    EXPECT_TRUE(w.ClickCheck(1, false));
    EXPECT_TRUE(w.ClickCheck(1, true));
    // CheckAll obeys the same guard and passes over the aggregated field.
    w.CheckAll(true);
    EXPECT_FALSE(w.CheckListBox1[2].Checked);
}

TEST_F(Window, IncrementalSearchFindsTheFirstFieldByItsBeginning)
{
    TTableFieldsDlgCore& w = add("ORDERS");
    // The name's beginning is matched and the result is the field's index: "na" gives 2. No match
    // and an empty text both give -1, so an emptied search picks no field.
    EXPECT_EQ(w.SearchField(q("na")), 2);
    EXPECT_EQ(w.SearchField(q("T")), 3);
    EXPECT_EQ(w.SearchField(q("x")), -1);
    EXPECT_EQ(w.SearchField(q("C")), 1);
    EXPECT_EQ(w.SearchField(QString()), -1);
}

namespace {

// One menu command: its tag, the dialog it must open and the exact inputs. The manager is a
// pointer and is checked apart from the map.
struct MenuCase {
    int tag;
    const char* dialog;
    QVariantMap inputs; // beside "manager"
};

} // namespace

TEST_F(Window, EachMenuCommandAsksForItsDialogWithItsArguments)
{
    TTableFieldsDlgCore& w = add("ORDERS");
    w.ItemIndex = 2; // "name"
    const QString table = q("ORDERS");
    const QString alias = w.AliasName;
    ASSERT_FALSE(alias.isEmpty());
    // The inputs are compared whole, so an extra or a missing one fails. The WHERE dialog gets the
    // table name as its alias while the others get the window's alias. The aggregate's qualified
    // name carries the field in quotes; the HAVING one further down does not.
    const MenuCase cases[] = {
        { TTableFieldsDlgCore::tagCalcField, "TQueryFieldEditorDlg",
            { { q("table"), table }, { q("field"), q("name") }, { q("alias"), alias },
                { q("kind"), int(trqCalcField) } } },
        { TTableFieldsDlgCore::tagWhere, "TAddWhileDLG",
            { { q("table"), table }, { q("field"), q("name") }, { q("alias"), table },
                { q("kind"), int(trqWhere) } } },
        { TTableFieldsDlgCore::tagAggregate, "TFunc_sql_dlg",
            { { q("table"), table }, { q("field"), q("name") }, { q("alias"), alias },
                { q("qualified"), alias + q(".\"name\"") }, { q("kind"), int(trqAggregate) } } },
        { TTableFieldsDlgCore::tagCast, "TCastFieldForm",
            { { q("table"), table }, { q("field"), q("name") }, { q("alias"), alias } } },
    };
    for (const MenuCase& c : cases) {
        plat::ScopedScriptedUi ui;
        ui->answerDialog(q(c.dialog), {});
        w.MenuClick(c.tag);
        ASSERT_EQ(ui->questions().size(), 1u) << c.dialog;
        QVariantMap inputs = ui->questions().front().inputs;
        EXPECT_EQ(inputs.take(q("manager")).value<QObject*>(), &m) << c.dialog;
        EXPECT_EQ(inputs, c.inputs) << c.dialog;
        EXPECT_TRUE(ui->failures().isEmpty()) << c.dialog;
    }
    {
        // The aggregate dialog is not there in this run: nothing changes.
        plat::ScopedScriptedUi ui;
        ui->answerDialog(q("TAddHavingDLG"), {});
        w.MenuClick(TTableFieldsDlgCore::tagHaving);
        ASSERT_EQ(ui->questions().size(), 1u);
        EXPECT_EQ(
            ui->questions().front().inputs.value(q("qualified")).toString(), alias + q(".name"));
        EXPECT_EQ(ui->questions().front().inputs.value(q("kind")).toInt(), int(trqHaving));
    }
    {
        plat::ScopedScriptedUi ui;
        ui->answerDialog(q("TQueryEdiitor_dlg"), {});
        w.MenuClick(TTableFieldsDlgCore::tagIn);
        ASSERT_EQ(ui->questions().size(), 1u);
        const QVariantMap in = ui->questions().front().inputs;
        EXPECT_EQ(in.value(q("mode")).toString(), q("IN"));
        EXPECT_EQ(in.value(q("table")).toString(), table);
        EXPECT_EQ(in.value(q("field")).toString(), q("name"));
    }
    {
        plat::ScopedScriptedUi ui;
        ui->answerText(q("NOME"));
        w.MenuClick(TTableFieldsDlgCore::tagRename);
        ASSERT_EQ(ui->questions().size(), 1u);
        EXPECT_EQ(ui->questions().front().text, q("NewName"));
        EXPECT_EQ(ui->questions().front().title, q("Inserisci il nome del campo"));
        EXPECT_EQ(w.GetFieldAlias(q("name")), q("NOME"));
        // nullopt is a dismissed prompt: the alias given before has to survive it.
        ui->answerText(std::nullopt);
        w.MenuClick(TTableFieldsDlgCore::tagRename);
        EXPECT_EQ(w.GetFieldAlias(q("name")), q("NOME"));
    }
    {
        // Commands on a field ask nothing without a current field.
        plat::ScopedScriptedUi ui;
        w.ItemIndex = -1;
        // The tags are given as plain numbers, so this list has to follow a renumbering of the tag
        // constants.
        for (int tag : { 1, 2, 3, 4, 5, 7 })
            w.MenuClick(tag);
        EXPECT_TRUE(ui->questions().empty());
    }
}

TEST_F(Window, TheAggregateOverSeveralFieldsUnticksThemOnlyWhenConfirmed)
{
    TTableFieldsDlgCore& w = add("ORDERS");
    w.MultiSelect = true;
    for (int i : { 0, 2, 3 })
        w.CheckListBox1[size_t(i)].Selected = true;
    w.ItemIndex = 3;
    const QString a = w.AliasName;
    {
        plat::ScopedScriptedUi ui;
        ui->answerDialog(q("TFunc_sql_dlg"), {});
        w.MenuClick(TTableFieldsDlgCore::tagAggregate);
        // The selected fields are joined with + in list order, each behind the alias; for an alias
        // A that is A.ID+A."name"+A.TOTAL.
        EXPECT_EQ(ui->questions().front().inputs.value(q("qualified")).toString(),
            a + q(".ID+") + a + q(".\"name\"+") + a + q(".TOTAL"));
        // Cancelled: every field stays ticked.
        for (const FieldCheck& f : w.CheckListBox1)
            EXPECT_TRUE(f.Checked) << f.Name.toStdString();
    }
    plat::ScopedScriptedUi ui;
    plat::Ui::DialogResult ok;
    // A default DialogResult is not accepted, so the flag has to be set. Confirming is enough to
    // untick the three fields: the scripted dialog adds no aggregate rule.
    ok.accepted = true;
    ui->answerDialog(q("TFunc_sql_dlg"), ok);
    w.MenuClick(TTableFieldsDlgCore::tagAggregate);
    EXPECT_EQ(w.CheckedFields(), std::vector<QString> { q("CODE") });
}

TEST_F(Window, TheMenuFollowsTheDrawingMode)
{
    TTableFieldsDlgCore& w = add("ORDERS");
    FieldMenuState s = w.PopupMenuState();
    EXPECT_TRUE(s.QueryItemsVisible);
    EXPECT_FALSE(s.NotesVisible);
    EXPECT_TRUE(s.PrincipaleChecked);
    // The HAVING command needs an aggregate rule: it is off here and on after the insert below.
    EXPECT_FALSE(s.HavingEnabled);
    m.Rules.Insert(q("agg"), tRuleQuery(trqAggregate, q("ORDERS"), q("ID"), {}, q("SUM"), {}));
    EXPECT_TRUE(w.PopupMenuState().HavingEnabled);
    m.SetDrawRules(qtDocumenta);
    s = w.PopupMenuState();
    EXPECT_FALSE(s.QueryItemsVisible);
    EXPECT_TRUE(s.NotesVisible);
    // One display holds at a time. Choosing another replaces it, and choosing the one in force
    // turns it off: the steps below go through notes, types, none and constraints.
    w.MenuClick(TTableFieldsDlgCore::tagShowNotes);
    EXPECT_EQ(w.ShowTypeField, stNote);
    EXPECT_TRUE(w.PopupMenuState().NotesChecked);
    // "Mostra tipi campi" while notes are shown switches to types, not to nothing.
    w.MenuClick(TTableFieldsDlgCore::tagShowTypes);
    EXPECT_EQ(w.ShowTypeField, stField);
    w.MenuClick(TTableFieldsDlgCore::tagShowTypes);
    EXPECT_EQ(w.ShowTypeField, stNone);
    w.MenuClick(TTableFieldsDlgCore::tagShowConstraints);
    EXPECT_EQ(w.ShowTypeField, stConstrains);
    // Back in query mode the query's items come back.
    m.SetDrawRules(qtQuery);
    EXPECT_TRUE(w.PopupMenuState().QueryItemsVisible);
}

TEST_F(Window, ClosingAWindowWithRulesAsksFirst)
{
    add("ORDERS");
    add("CUSTOMERS");
    // The rule belongs to CUSTOMERS and names ORDERS only as its second table, so closing ORDERS
    // has to look at both sides of a rule.
    tRuleQuery join(trqInnerJoin, q("CUSTOMERS"), q("ID"), {}, {}, {});
    join.Table2 = q("ORDERS");
    join.Field2 = q("ID");
    m.Rules.Insert(q("j"), join);
    {
        plat::ScopedScriptedUi ui;
        ui->answerConfirm(plat::Ui::Answer::No);
        EXPECT_FALSE(m.GetFormTable()[0]->HideWindow());
        EXPECT_EQ(m.GetFormTable().size(), 2u);
        EXPECT_EQ(m.Rules.Count(), 1);
        // Yes takes the rule away together with the window, because a join cannot stand with one
        // of its tables gone.
        ui->answerConfirm(plat::Ui::Answer::Yes);
        EXPECT_TRUE(m.GetFormTable()[0]->HideWindow());
        ASSERT_EQ(m.GetFormTable().size(), 1u);
        EXPECT_EQ(m.GetFormTable()[0]->TableName, q("CUSTOMERS"));
        EXPECT_EQ(m.Rules.Count(), 0);
    }
    // Without rules nothing is asked.
    plat::ScopedScriptedUi ui;
    EXPECT_TRUE(m.GetFormTable()[0]->HideWindow());
    EXPECT_TRUE(m.GetFormTable().empty());
    EXPECT_TRUE(ui->questions().empty());
}

TEST_F(Window, ADropOnAFieldOfAnotherWindowDeliversTheEvent)
{
    TTableFieldsDlgCore& a = add("ORDERS");
    TTableFieldsDlgCore& b = add("CUSTOMERS");
    QStringList events;
    // The handler is set on the window the drag starts from, but the sender it gets is the window
    // dropped on. The texts are origin table, target table, origin field and target field.
    a.OnEndDragRegola = [&](TTableFieldsDlgCore& sender, const QString& o, const QString& d,
                            const QString& fo, const QString& fd) {
        events << (sender.TableName + u'|' + o + u'|' + d + u'|' + fo + u'|' + fd);
    };
    a.ItemIndex = 2;
    a.DropOn(b, 0);
    EXPECT_EQ(events, QStringList { q("CUSTOMERS|ORDERS|CUSTOMERS|name|ID") });
    EXPECT_EQ(b.ItemIndex, 0);
    // Between items, or on the list itself: nothing.
    a.DropOn(b, 9);
    EXPECT_EQ(b.ItemIndex, -1);
    a.DropOn(a, 1);
    EXPECT_EQ(events.size(), 1);
    // A field node of the object tree: its table joins the query.
    add("ITEMS");
    // Adding and removing the table leaves its file on disk and no window, so the tree drop has
    // something to load.
    m.RemoveTable(q("ITEMS"));
    // The node's text carries the type after the name, and only CODE may reach the event. The
    // event keeps the file name ITEMS.bin while the new window is called ITEMS, and the sender is
    // now the starting window itself.
    a.DropOnTreeField(q("ITEMS.bin"), q("CODE [String 10]"));
    ASSERT_EQ(m.GetFormTable().size(), 3u);
    EXPECT_EQ(m.GetFormTable()[2]->TableName, q("ITEMS"));
    EXPECT_EQ(events.last(), q("ORDERS|ORDERS|ITEMS.bin|name|CODE"));
}

TEST_F(Window, ADoubleClickOpensTheEditorsOfTheFieldsRules)
{
    TTableFieldsDlgCore& a = add("ORDERS");
    add("CUSTOMERS");
    // ORDERS is the second table of this join and its field is stored quoted, so the double click
    // must match that side and ignore quotes.
    tRuleQuery join(trqLeftJoin, q("CUSTOMERS"), q("ID"), {}, {}, {});
    join.Table2 = q("ORDERS");
    join.Field2 = q("\"name\"");
    join.Key2 = q("ORDERS.\"name\"");
    m.Rules.Insert(q("CUSTOMERS.ID.ORDERS.\"name\""), join);
    tRuleQuery where(trqWhere, q("ORDERS"), q("name"), q("x = 1"), {}, {});
    m.Rules.Insert(q("nameCALC"), where);
    a.ItemIndex = 2;
    plat::ScopedScriptedUi ui;
    ui->answerDialog(q("TAddWhileDLG"), {}).answerDialog(q("TLinkTable"), {});
    a.DoubleClick();
    ASSERT_EQ(ui->questions().size(), 2u);
    EXPECT_EQ(ui->questions()[0].inputs.value(q("key")).toString(), q("nameCALC"));
    EXPECT_EQ(ui->questions()[0].inputs.value(q("field")).toString(), q("name"));
    EXPECT_TRUE(ui->failures().isEmpty());
}

TEST_F(Window, TheForeignKeyScriptOfTheWindowsTable)
{
    TTableFieldsDlgCore& w = add("ORDERS");
    add("CUSTOMERS");
    tRuleQuery fk1(trqForeignKeyDelete, q("ORDERS"), q("ID"), {}, {}, {});
    fk1.Table2 = q("CUSTOMERS");
    fk1.Field2 = q("ID");
    fk1.Fn = q(" ON DELETE CASCADE");
    m.Rules.Insert(q("FK1"), fk1);
    tRuleQuery fk2(trqForeignKey, q("ORDERS"), q("\"name\""), {}, {}, {});
    fk2.Table2 = q("CUSTOMERS");
    fk2.Field2 = q("name");
    m.Rules.Insert(q("FK2"), fk2);
    // Two rules that must not show up in the script: a foreign key owned by CUSTOMERS that merely
    // refers to ORDERS, and a join, which is no foreign key.
    tRuleQuery other(trqForeignKey, q("CUSTOMERS"), q("ID"), {}, {}, {});
    other.Table2 = q("ORDERS");
    other.Field2 = q("ID");
    m.Rules.Insert(q("FK3"), other);
    tRuleQuery join(trqInnerJoin, q("ORDERS"), q("ID"), {}, {}, {});
    join.Table2 = q("CUSTOMERS");
    join.Field2 = q("ID");
    m.Rules.Insert(q("J"), join);
    // The two spaces before ON are real: the statement ends in a space and Fn starts with one.
    // Without Fn the trailing space stays, as in s2.
    const QString s1 = q("ALTER TABLE ORDERS ADD FOREIGN KEY (ID) REFERENCES CUSTOMERS(ID)  ON "
                         "DELETE CASCADE");
    const QString s2
        = q("ALTER TABLE ORDERS ADD FOREIGN KEY (\"name\") REFERENCES CUSTOMERS(\"name\") ");
    EXPECT_EQ(w.CreateConstrains(false), (QStringList { s1, q("GO"), s2, q("GO") }));
    EXPECT_EQ(w.CreateConstrains(true),
        (QStringList { q("<SCRIPT>"), s1, q("</SCRIPT>"), q("<SCRIPT>"), s2, q("</SCRIPT>") }));

    // The DDL generator reads the script and the key fields through the window.
    w.KeyFields = QStringList { q("ID") };
    dbobjects::TSQLConvert ddl;
    ddl.CreateList();
    ddl.SQLCreateConstrains(w, false);
    EXPECT_EQ(ddl.TableScript, (QStringList { s1, q("GO"), s2, q("GO") }));
    ddl.Clear();
    dbobjects::DdlStructure s = dbobjects::DdlStructure::of(*w.DataSet);
    // The dataset's structure brings no key of its own; the window passed last supplies it from
    // KeyFields.
    ddl.SQLCreateTable(s, q("ORDERS"), false, &w);
    EXPECT_TRUE(ddl.TableScript.contains(q(",PRIMARY KEY (\"ID\")")))
        << ddl.TableScript.join(u'\n').toStdString();
    // Without the window the structure names no key.
    ddl.Clear();
    ddl.SQLCreateTable(s, q("ORDERS"), false);
    EXPECT_FALSE(ddl.TableScript.join(u'\n').contains(q("PRIMARY KEY")));
}

TEST_F(Window, KeysThatCannotBeReadAreToldAndLeaveTheWindowStanding)
{
    TTableFieldsDlgCore& w = add("ORDERS");
    // A database no one answers on.
    plat::Connection conn;
    // Nothing is opened here: the failure has to come when ReadKeyFields reaches for the server.
    conn.setDriverName(q("PG"));
    conn.setParamValue(q("Server"), q("127.0.0.1"));
    conn.setParamValue(q("Port"), q("1"));
    conn.setParamValue(q("Database"), q("none"));
    TImporter live;
    live.Connection = &conn;
    live.MasterDriver = q("CON");
    TImportInfo info;
    info.BindImporter(&live);
    live.ImportInfo = &info;
    w.Importer = &live;
    plat::ScopedScriptedUi ui;
    w.ReadKeyFields();
    // The window counts as shown although the reading failed, the key list stays empty, and the
    // user gets one warning naming the table instead of an exception.
    EXPECT_TRUE(w.Shown);
    EXPECT_TRUE(w.KeyFields.isEmpty());
    ASSERT_EQ(ui->questions().size(), 1u);
    EXPECT_EQ(ui->questions().front().kind, plat::ScriptedUi::Kind::Warn);
    EXPECT_TRUE(ui->questions().front().text.contains(q("ORDERS")));
    live.Connection = nullptr;
}

TEST_F(Window, MoveTopAndLeftGoFromThePlaceOfTheFirstCall)
{
    TTableFieldsDlgCore& w = add("ORDERS");
    // The position at the first call is the base, and each offset counts from it: two calls with
    // 10 give 40 + 10 = 50, not 60. Left starts at 7, goes to 2 and then to 7 + 3 = 10.
    w.Top = 40;
    w.Left = 7;
    w.MoveTop(10);
    w.MoveTop(10);
    EXPECT_EQ(w.Top, 50);
    w.MoveLeft(-5);
    w.MoveLeft(3);
    EXPECT_EQ(w.Left, 10);
}

} // namespace tablewindowtest
