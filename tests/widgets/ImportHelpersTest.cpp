// The cores of the small windows around a run, without their windows: the variables' rows,
// the delimited-text options and their check, the remote key fields and their rule, and the
// renumbering of a field.

#include "endpoints/core/ProgressSink.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/TImportManager.h"
#include "widgets/core/TParamImpCore.h"
#include "widgets/core/TUtilityDlgCore.h"
#include "widgets/core/TWebkeysCore.h"
#include "widgets/core/ValueListModel.h"

#include <gtest/gtest.h>

namespace importhelperstest {

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

TEST(ValueList, PlusReplacesTheRowOfTheSameNameAndEditsEchoTheRow)
{
    // The constructor's flag decides whether names may be edited: true here, false for the query
    // variables at the end of the test.
    ValueListModel rows(true);
    // A line splits at its first "=", so "#C#=tre=3" has the value "tre=3". "#D#" has no "=" and
    // gets an empty value; it is written back as "#D#=".
    rows.setLines({ q("#A#=1"), q("#B#=2"), q("#C#=tre=3"), q("#D#") });
    EXPECT_EQ(rows.Value(2), q("tre=3"));
    EXPECT_EQ(rows.Value(3), QString());
    // The match ignores case, so "#b#" takes out "#B#". The new row goes to the end with the new
    // spelling instead of taking the old place.
    rows.AddOrReplace(q("#b#"), q("nove"));
    EXPECT_EQ(rows.lines(), (QStringList { q("#A#=1"), q("#C#=tre=3"), q("#D#="), q("#b#=nove") }));
    rows.AddOrReplace(QString(), q("x")); // no name, no row
    EXPECT_EQ(rows.Count(), 4);
    // Deleting row 0 leaves #C#, #D#, #b#, the order the row numbers below rely on. Row 9 does not
    // exist and the call changes nothing.
    rows.DeleteRow(0);
    rows.DeleteRow(9);
    EXPECT_EQ(rows.Name(0), q("#C#"));

    int echoedRow = -1;
    QString echoedName, echoedText;
    rows.OnSetEditText = [&](int row, const QString& name, const QString& text) {
        echoedRow = row;
        echoedName = name;
        echoedText = text;
    };
    // Editing the value of the third row loads its name and the new value.
    EXPECT_TRUE(rows.setData(rows.index(2, 1), q("dieci")));
    EXPECT_EQ(echoedRow, 2);
    EXPECT_EQ(echoedName, q("#b#"));
    EXPECT_EQ(echoedText, q("dieci"));
    // A name another row has (any case), or none, is refused.
    EXPECT_FALSE(rows.setData(rows.index(0, 0), q("#d#")));
    EXPECT_FALSE(rows.setData(rows.index(0, 0), QString()));
    // The row being edited does not count as a duplicate of itself, so changing only the case of
    // its name passes, while "#d#" above clashes with "#D#" in row 1.
    EXPECT_TRUE(rows.setData(rows.index(0, 0), q("#c#")));
    EXPECT_EQ(rows.Name(0), q("#c#"));

    // The query variables: only values change.
    ValueListModel fixed(false);
    fixed.setLines({ q(":DAL=1"), q(":AL=2") });
    EXPECT_FALSE(fixed.flags(fixed.index(0, 0)).testFlag(Qt::ItemIsEditable));
    // The flag only keeps views from opening an editor; setData has to refuse the name column
    // itself when it is called directly.
    EXPECT_FALSE(fixed.setData(fixed.index(0, 0), q(":X")));
    EXPECT_TRUE(fixed.setData(fixed.index(1, 1), q("31/12/2024")));
    EXPECT_EQ(fixed.lines(), (QStringList { q(":DAL=1"), q(":AL=31/12/2024") }));
}

TEST(DelimitedOptions, TheEndpointsOptionsComeAndGoByTheirKeys)
{
    // A TAB endpoint hands over no separator: the box keeps ";" for when TAB is unticked.
    const TParamImpCore tab = TParamImpCore::fromInputs(
        { { q("VK_TAB"), true }, { q("Edit1"), QString() }, { q("Edit2"), q("'") },
            { q("LS1"), 600 }, { q("oppure che contengono il testo"), true } });
    EXPECT_TRUE(tab.Tab);
    EXPECT_EQ(tab.Separator, q(";"));
    EXPECT_EQ(tab.Delimiter, q("'"));
    EXPECT_EQ(tab.FieldSize, 600);
    EXPECT_TRUE(tab.Contains);
    EXPECT_EQ(tab.TextFilter, q("*.run;*.dat")); // not given: the design value
    // While Tab is on, the output carries a real tab character although Separator still holds ";".
    // Switching Tab off, as below, brings the ";" back.
    EXPECT_EQ(tab.toOutputs().value(q("Edit1")).toString(), q("\t"));
    TParamImpCore semicolon = tab;
    semicolon.Tab = false;
    EXPECT_EQ(semicolon.toOutputs().value(q("Edit1")).toString(), q(";"));
    EXPECT_EQ(TParamImpCore::fromInputs(semicolon.toOutputs()).Separator, q(";"));
}

TEST(DelimitedOptions, TheCheckSaysWhatIsWrong)
{
    struct Case {
        const char* name;
        bool tab;
        const char* separator;
        const char* delimiter;
        int size;
        const char* problem; // a part of the message; empty: accepted
    };
    // With Tab on, the separator box is not checked, so both "" and ";;" pass, but the delimiter
    // is still compared with the tab itself. The sizes test both edges: 50 and 4000 pass, 49 and
    // 4001 do not.
    const Case cases[] = {
        { "design values", false, ";", "\"", 255, "" },
        { "tab", true, "", "\"", 255, "" },
        { "tab with the box left as it was", true, ";;", "\"", 255, "" },
        { "no delimiter", false, "|", "", 255, "" },
        { "smallest size", false, ";", "\"", 50, "" },
        { "largest size", false, ";", "\"", 4000, "" },
        { "empty separator", false, "", "\"", 255, "separatore dei campi" },
        { "two characters", false, ";;", "\"", 255, "separatore dei campi" },
        { "the word VK_TAB typed", false, "VK_TAB", "\"", 255, "VK_TAB" },
        { "line break", false, "\n", "\"", 255, "a capo" },
        { "long delimiter", false, ";", "''", 255, "delimitatore" },
        { "delimiter is the separator", false, ",", ",", 255, "differire" },
        { "tab as delimiter too", true, "", "\t", 255, "differire" },
        { "size too small", false, ";", "\"", 49, "tra 50 e 4000" },
        { "size too large", false, ";", "\"", 4001, "tra 50 e 4000" },
    };
    for (const Case& c : cases) {
        TParamImpCore o;
        o.Tab = c.tab;
        o.Separator = q(c.separator);
        o.Delimiter = q(c.delimiter);
        o.FieldSize = c.size;
        const QString problem = o.Check();
        // A first character of 0 means the expected text is empty, so the options must be
        // accepted. Otherwise only a part of the message is compared.
        if (*c.problem == 0)
            EXPECT_TRUE(problem.isEmpty()) << c.name << ": " << problem.toStdString();
        else
            EXPECT_TRUE(problem.contains(q(c.problem))) << c.name << ": " << problem.toStdString();
    }
}

TEST(RemoteKeys, TheKeyTextTicksTheFieldsAndTheTicksMakeTheKeyText)
{
    const QStringList fields = { q("Id"), q("codice"), q("NOME") };
    TWebkeysCore keys;
    // Covers empty parts between and after the semicolons, which are skipped, and names in another
    // case, which still match. Names come back in upper case.
    const QString given = q("id;;Codice;");
    keys.Load(fields, given);
    EXPECT_EQ(given, q("id;;Codice;"));
    EXPECT_EQ(keys.Name(1), q("CODICE"));
    EXPECT_TRUE(keys.Checked(0) && keys.Checked(1) && !keys.Checked(2));
    EXPECT_EQ(keys.KeyText(), q("ID;CODICE"));
    keys.SetChecked(0, false);
    keys.SetChecked(2, true);
    // The key text follows the order of the table's fields, not the order of ticking.
    EXPECT_EQ(keys.KeyText(), q("CODICE;NOME"));
    keys.CheckAll(false);
    EXPECT_EQ(keys.KeyText(), QString());
    keys.CheckAll(true);
    EXPECT_EQ(keys.KeyText(), q("ID;CODICE;NOME"));

    // Names that are no field of the table tick the first field.
    keys.Load(fields, q("ALTRO"));
    EXPECT_EQ(keys.KeyText(), q("ID"));
    // With no fields there is no first one to fall back on, so the key text stays empty.
    keys.Load({}, q("ALTRO"));
    EXPECT_EQ(keys.KeyText(), QString());

    keys.Load(fields, QString());
    // Find takes a partial name in any case and returns its index: "co" finds CODICE at 1. No
    // match and an empty text both give -1.
    EXPECT_EQ(keys.Find(q("co")), 1);
    EXPECT_EQ(keys.Find(q("N")), 2);
    EXPECT_EQ(keys.Find(q("x")), -1);
    EXPECT_EQ(keys.Find(QString()), -1);
}

TEST(RemoteKeys, KeptAsARuleTheFirstKeyRuleIsRewritten)
{
    plat::ScopedScriptedUi ui;
    TImportManager pm;
    pm.CreateProjectTables();
    TWebkeysCore::StoreAsRule(pm, q("ID;CODICE"));
    ASSERT_EQ(pm.MapRegole.size(), 1u);
    const tRegola& rule = pm.MapRegole.begin()->second;
    EXPECT_EQ(rule.Tipo, kindNumber(RuleKind::RestKeyFields));
    EXPECT_EQ(rule.Origine, q("ID;CODICE"));
    EXPECT_EQ(rule.Destinazione, q(" "));
    EXPECT_EQ(rule.Parametri, q(" "));
    EXPECT_EQ(rule.Colore, plat::clWindowText);
    EXPECT_EQ(rule.Collegamento, 0);
    // Resets the state first, so that spModified at the end can only come from the second store.
    pm.SetStato(spSaved);
    TWebkeysCore::StoreAsRule(pm, q("NOME"));
    ASSERT_EQ(pm.MapRegole.size(), 1u);
    EXPECT_EQ(pm.MapRegole.begin()->second.Origine, q("NOME"));
    EXPECT_EQ(pm.GetStato(), spModified);
}

// Records what the renumbering reports. Both fields start at -1, a value the run does not report,
// so an untouched bar cannot pass for one that was set to 3 and returned to 0.
struct Bar : ProgressSink {
    int maximum = -1;
    int position = -1;
    void setRange(int, int max) override { maximum = max; }
    void setPosition(int p) override { position = p; }
    void setVisible(bool) override { }
};

TEST(Renumbering, NumbersTextAndNumberFieldsAndSaysWhatItDidNot)
{
    using R = TUtilityDlgCore::Result;
    struct Case {
        const char* field;
        const char* start;
        R result;
        QStringList values; // the field's texts afterwards
    };
    const QStringList codes = { q("A"), q("B"), q("C") };
    const QStringList dates = { q("01/02/2024"), q("02/02/2024"), q("03/02/2024") };
    // The start text is trimmed, so " 7 " numbers 7, 8, 9; an empty text or "1a" is refused before
    // a record changes. A date field is not covered and keeps its dates. Empty values mean there
    // is no field to read back.
    const Case cases[] = {
        { "CODICE", "10", R::Done, { q("10"), q("11"), q("12") } },
        { "NUM", " 7 ", R::Done, { q("7"), q("8"), q("9") } },
        { "IMPORTO", "1", R::Done, { q("1"), q("2"), q("3") } },
        { "DATA", "1", R::NotCovered, dates },
        { "CODICE", "", R::BadStart, codes },
        { "CODICE", "1a", R::BadStart, codes },
        { "ALTRO", "1", R::NoField, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // A new table for each case, because a successful run overwrites the field and would spoil
        // the next case's starting values.
        plat::MemTable t;
        t.FieldDefs().Add(q("CODICE"), plat::FieldType::ftString, 10);
        t.FieldDefs().Add(q("NUM"), plat::FieldType::ftInteger);
        t.FieldDefs().Add(q("IMPORTO"), plat::FieldType::ftFloat);
        t.FieldDefs().Add(q("DATA"), plat::FieldType::ftDate);
        t.CreateDataSet();
        for (int i = 0; i < 3; ++i)
            t.AppendRecord({ codes[i], 0, 0.5, QDate(2024, 2, i + 1) });
        TUtilityDlgCore core(&t);
        EXPECT_EQ(
            core.FieldNames(), (QStringList { q("CODICE"), q("NUM"), q("IMPORTO"), q("DATA") }));
        Bar bar;
        const auto out = core.Rinumera(q(c.field), q(c.start), &bar);
        EXPECT_EQ(out.result, c.result);
        EXPECT_FALSE(out.message.isEmpty());
        // Checked for every result: the table's controls must be enabled again after a refusal as
        // well as after a full run.
        EXPECT_FALSE(t.ControlsDisabled());
        if (c.result == R::Done) {
            EXPECT_EQ(out.records, 3);
            EXPECT_EQ(out.message, q("Procedura terminata"));
            EXPECT_EQ(bar.maximum, 3);
            // The range was the record count, and the position goes back to 0 when the run is
            // done.
            EXPECT_EQ(bar.position, 0);
        } else {
            EXPECT_NE(out.message, q("Procedura terminata"));
        }
        // For "ALTRO" the table has no such field, so the reading loop below must not be reached.
        if (c.values.isEmpty())
            continue;
        QStringList values;
        for (t.First(); !t.Eof(); t.Next()) {
            // Dates are formatted here with a fixed pattern so that they compare with the expected
            // texts; the other types use their own text.
            const plat::Field* f = t.FieldByName(q(c.field));
            values << (f->DataType() == plat::FieldType::ftDate
                    ? f->AsDateTime().date().toString(q("dd/MM/yyyy"))
                    : f->AsString());
        }
        EXPECT_EQ(values, c.values);
    }
    EXPECT_TRUE(TUtilityDlgCore::CoversKind(q("DGX")));
    EXPECT_FALSE(TUtilityDlgCore::CoversKind(q("SQLite")));
}

} // namespace

} // namespace importhelperstest
