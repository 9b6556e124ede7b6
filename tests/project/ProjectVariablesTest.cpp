// Project variables kept with the project and edited in their dialog, and their
// substitution into SQL texts.

#include "ProjectTestSupport.h"
#include "platform/db/Field.h"
#include "runlog/core/TMemoReport.h"

namespace projectvariablestest {

// Follows a variable from its "name=value;choices" text into the manager's map, through the
// project file or the dialog, and out again into a query. Opening a project replaces the map and
// then applies the command-line pair on top, and the substitution uses only the part before the
// semicolon. FixVarSostSQL differs from FixVarSost in minding the quotes around a name.
class ProjectVariables : public ProjectFixture { };

TEST_F(ProjectVariables, TheCommandLinePairTakesThePlaceOfTheStoredOneSayingSo)
{
    ASSERT_TRUE(pm.NewImport(qs("Uno")));
    // A and AB share their first letter on purpose: in the substitution at the end AB must become
    // 2, not 1B.
    pm.AddVarSost(QStringList {
        qs("#ANNO#=2024;anno corrente"), qs("senza uguale"), qs("A=1"), qs("AB=2"), qs("=vuoto") });
    const QString file = dir.filePath(qs("vars.tsp"));
    pm.SetProjectFileName(file);
    ASSERT_TRUE(pm.Save());

    SecondProject two;
    TMemoReport log;
    // Set before Open, which writes the message. It is cleared later because the log is declared
    // after the project and so destroyed before it.
    two.m.MemoInfo = &log;
    two.m.AddVarSost(qs("RESIDUO=x")); // replaced by the opened project's map
    two.m.Open(file, qs("#ANNO#=1999"));
    // The given value, the stored list of choices after its ";" kept.
    EXPECT_EQ(two.m.GetMapVarSost().at(qs("#ANNO#")), qs("1999;anno corrente"));
    EXPECT_EQ(two.m.GetMapVarSost().at(qs("A")), qs("1"));
    EXPECT_EQ(two.m.GetMapVarSost().count(qs("RESIDUO")), 0u);
    // The message quotes the old value as "2024", without the choices behind the semicolon.
    EXPECT_TRUE(log.FullList().contains(qs("Variabile #ANNO#: il valore della riga di comando "
                                           "\"1999\" prende il posto di quello del progetto "
                                           "\"2024\"")))
        << log.FullList().join(u'\n').toStdString();
    two.m.MemoInfo = nullptr;

    SecondProject three;
    TMemoReport quiet;
    three.m.MemoInfo = &quiet;
    three.m.Open(file, qs("#MESE#=05"));
    EXPECT_EQ(three.m.GetMapVarSost().at(qs("#MESE#")), qs("05"));
    EXPECT_EQ(three.m.GetMapVarSost().at(qs("#ANNO#")), qs("2024;anno corrente"));
    // A name the project does not store is simply added.
    EXPECT_FALSE(quiet.FullList().join(u'\n').contains(qs("riga di comando")));
    three.m.MemoInfo = nullptr;

    // Substitution: every whole name, the part before ";".
    EXPECT_EQ(two.m.FixVarSost(qs("#ANNO# AB #ANNO#")), qs("1999 2 1999"));
}

TEST_F(ProjectVariables, DialogConfirmRefreshAndCancel)
{
    ASSERT_TRUE(pm.NewImport(qs("Uno")));
    pm.SetProjectFileName(dir.filePath(qs("dlg.tsp")));
    pm.AddVarSost(qs("K=v"));

    // An unaccepted result stands for Cancel. The flag below starts as true, so the call itself
    // must set it to false, and the map keeps K.
    ui->answerDialog(qs("TVarPrg"), plat::Ui::DialogResult {});
    bool confirmed = true;
    EXPECT_TRUE(pm.SetVarPrg(confirmed).isEmpty());
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(pm.GetMapVarSost().at(qs("K")), qs("v"));
    EXPECT_EQ(ui->questions().back().inputs.value(qs("Variables")).toStringList(),
        QStringList { qs("K=v") });

    plat::Ui::DialogResult ok;
    ok.accepted = true;
    // The confirmed list replaces the map instead of adding to it: K is gone and two entries
    // remain.
    ok.outputs = { { qs("Variables"), QStringList { qs("X=1"), qs("Y=2;nota") } },
        { qs("ShowParamStart"), true }, { qs("ModalResult"), 12 } };
    ui->answerDialog(qs("TVarPrg"), ok);
    // Set to saved first, so that the modified state seen afterwards can only come from confirming
    // the dialog.
    pm.SetStato(spSaved);
    EXPECT_EQ(pm.SetVarPrg(confirmed), qs("Key")); // the untouched key box
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(pm.GetMapVarSost().size(), 2u);
    EXPECT_EQ(pm.GetMapVarSost().at(qs("Y")), qs("2;nota"));
    EXPECT_TRUE(pm.tblProject->FieldByName(qs("ShowParamStart"))->AsBoolean());
    EXPECT_EQ(pm.GetStato(), spModified);
    EXPECT_TRUE(ui->allAnswered());
}

TEST_F(ProjectVariables, ValuesInsideSqlLiteralsCannotEndTheLiteral)
{
    pm.AddVarSost(QStringList { qs("#NOME#=O'Brien"), qs("#TAB#=CLIENTI") });
    struct Case {
        // Inside quotes an apostrophe in the value is doubled, so O'Brien becomes O''Brien and the
        // literal stays whole. The third case has finished literals before the name: the quotes
        // must be followed from the start of the text to know that #NOME# lies inside one.
        const char* sql;
        const char* expected;
    } const cases[] = {
        { "SELECT * FROM #TAB# WHERE N = '#NOME#'", "SELECT * FROM CLIENTI WHERE N = 'O''Brien'" },
        { "SELECT '#TAB#' AS T", "SELECT 'CLIENTI' AS T" },
        { "SELECT 1 WHERE 'a' = 'b' AND X = '#NOME#'",
            "SELECT 1 WHERE 'a' = 'b' AND X = 'O''Brien'" },
        { "SELECT #NOME#", "SELECT O'Brien" }, // outside a literal the text is the feature
    };
    for (const Case& c : cases)
        EXPECT_EQ(pm.FixVarSostSQL(qs(c.sql)), qs(c.expected)) << c.sql;
    // FixVarSost itself stays plain.
    EXPECT_EQ(pm.FixVarSost(qs("'#NOME#'")), qs("'O'Brien'"));
}

} // namespace projectvariablestest
