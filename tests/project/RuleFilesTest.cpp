// Rule files (*.rts), the history copy, the phase row's lines and the clipboard.

#include "RuleTestSupport.h"

#include "common/TestFiles.h"
#include "common/TestSupport.h"
#include "endpoints/core/ChoiceListModel.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"
#include "platform/ui/HeadlessUi.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/RuleLine.h"

#include <QDir>
#include <QFile>
#include <climits>

namespace rulefilestest {

using testsupport::readAll;

namespace {

// A failed ASSERT_TRUE returns from this helper alone: the calling test runs on with the failure
// recorded. WriteOnly empties a file that already exists.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Each test gets its own fixture object, so a test that wants the sample rules has to call fill()
// itself. The tests then count on rule numbers 1 to 5 in list rows 0 to 4, which holds as long as
// pm was empty before.
class RuleFiles : public RuleFixture {
protected:
    // A small phase: a plain copy rule, an inactive query rule with a kept line break, a
    // lookup group and a non-Latin fixed value.
    void fill()
    {
        pm.AddRegola(u8("CODICE"),
            u8("COD\x05"
               "0\x05"),
            QString(), true);
        // U+0003 keeps the line break inside the query and U+0004 ends each parameter, so neither
        // the break nor the ';' in the text cuts this rule in two.
        add(kindNumber(RuleKind::StartQuery), 0, u8(" "), u8(" "),
            u8("DELETE FROM t\x03WHERE a = ';'\x04"
               "1\x04"));
        // Rows count from 0 and rule numbers from 1, so row 1 is rule 2. The mark and the rule's
        // own flag are cleared together to agree; the phase row test sets them apart again.
        list.SetChecked(1, false);
        pm.MapRegole.at(2).Attiva = false;
        // Rules 3 and 4 share link 3, which makes them one group. The paste tests look for this 3
        // and for the numbers these two rules get in the target.
        add(kindNumber(RuleKind::Lookup), 3, u8("ID"), u8("DESCR"), u8("0\x04TAB\x04"));
        add(kindNumber(RuleKind::LookupField), 3, u8("NOME"), u8("NOMINATIVO"),
            u8("0\x04TAB\x04"
               "3\x04"));
        add(kindNumber(RuleKind::FixedValue), 0, u8(" "), u8("città"), u8("日本語 ✓\x04"));
    }

    testsupport::ScopedFolders folders;
};

// A replacing load is run into a second manager and compared line by line with the source, then
// the same file is appended to it.
TEST_F(RuleFiles, SavedFileLoadsBackWithTheSameLines)
{
    fill();
    const QStringList before = pm.RuleLines(false);
    ASSERT_EQ(before.size(), 5);
    const QString path = QDir(folders.temp()).filePath(u8("regole.rts"));
    pm.SaveRegoleIntoFile(path);
    const QByteArray bytes = readAll(path);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // One line end for each of the five rules: the break kept inside rule 2 has not become a
    // sixth, and the last line is ended too.
    EXPECT_EQ(bytes.count("\r\n"), 5);
    EXPECT_TRUE(bytes.contains(u8("città").toUtf8()));

    TImportManager other;
    RuleListModel otherList;
    other.SetListBoxRegole(&otherList);
    // With the counter at 40, a load that merely counted on would number its first rule 41. The
    // check for 1 below therefore proves the restart.
    other.ContaRegole = 40;
    other.LoadRegoleFromFileName(path, true);
    EXPECT_EQ(other.RuleLines(false), before);
    EXPECT_EQ(other.MapRegole.begin()->first, 1); // numbers restart at 1
    // The cleared mark of rule 2 has to survive the file and come back on row 1 of the new list.
    EXPECT_FALSE(otherList.GetChecked(1));
    EXPECT_EQ(other.GetStato(), spModified);
    // Appending keeps what is there and counts on.
    other.LoadRegoleFromFileName(path, false);
    // 5 rules kept plus 5 read again make 10, and the second batch takes numbers 6 to 10.
    EXPECT_EQ(other.MapRegole.size(), 10u);
    EXPECT_EQ(other.MapRegole.rbegin()->first, 10);
}

TEST_F(RuleFiles, LinesOfThePhaseRowTakeTheCheckMarks)
{
    fill();
    pm.MapRegole.at(2).Attiva = true; // the mark, not the rule's flag, is what a phase keeps
    // The old entry shows that saving replaces the contents: had it been kept, there would be 6
    // rows and rows[1] would be rule 1.
    QStringList rows { u8("stale") };
    pm.SaveRegoleToStream(rows);
    ASSERT_EQ(rows.size(), 5);
    tRegola r;
    // rows[1] is rule 2, whose flag says active while its mark is off. The line must read as
    // inactive.
    ASSERT_TRUE(RuleLine::Read(rows[1], r));
    EXPECT_FALSE(r.Attiva);

    TImportManager other;
    RuleListModel otherList;
    other.SetListBoxRegole(&otherList);
    FakeButton start;
    other.Avvio = &start;
    // This kind 63 line is part of the first load, which returns true, and is cut off by mid(0, 5)
    // in the second, which returns false. It stops after the font, so it gives neither a link nor
    // an active flag.
    rows.append(u8("x\x07y\x07"
                   "63\x07"
                   "clBlack\x07p\x07"
                   "Tahoma\x07"));
    EXPECT_TRUE(other.LoadRegoleFromLinesToControlParams(rows, true));
    EXPECT_EQ(start.text, u8("Analisi dati.."));
    EXPECT_EQ(otherList.UpdateDepth(), 1); // left open for the caller
    EXPECT_EQ(other.MapRegole.size(), 6u);
    EXPECT_FALSE(other.LoadRegoleFromLinesToControlParams(rows.mid(0, 5), false));
}

TEST_F(RuleFiles, AMissingActiveFlagReadsAsActiveAfterAnInactiveLine)
{
    // The first line says inactive. The second ends after the font and must fall back to active
    // instead of taking over the 0 before it. The third has kind 0 and is skipped, so the fourth
    // becomes rule 3.
    const QStringList rows {
        u8("A\x07"
           "B\x07"
           "4\x07"
           "clRed\x07"
           "p\x07"
           "Tahoma\x07"
           "0\x07"
           "0\x07"),
        u8("A\x07"
           "B\x07"
           "4\x07"
           "clRed\x07"
           "p\x07"
           "Tahoma\x07"),
        u8("A\x07"
           "B\x07"
           "0\x07"
           "clRed\x07"
           "p\x07"
           "Tahoma\x07"),
        u8("C\x07"
           "D\x07"
           "9\x07"
           "clRed\x07"
           "p\x07"
           "Tahoma\x07"),
    };
    pm.LoadRegoleFromLines(rows);
    ASSERT_EQ(pm.MapRegole.size(), 3u);
    EXPECT_FALSE(pm.MapRegole.at(1).Attiva);
    EXPECT_TRUE(pm.MapRegole.at(2).Attiva);
    EXPECT_EQ(pm.MapRegole.at(3).Origine, u8("C")); // the skipped line takes no number
    // This loader closes its own list update, unlike the one for the phase row, which returns with
    // a depth of 1.
    EXPECT_EQ(list.UpdateDepth(), 0);
}

// Loading has to be all or nothing: a bad line throws, and the rules, the list and its update
// depth stay as they were.
TEST_F(RuleFiles, ADamagedFileLoadsNothingAndNamesTheLine)
{
    fill();
    const QStringList before = pm.RuleLines(false);
    const QString path = QDir(folders.temp()).filePath(u8("rotto.rts"));
    writeAll(path,
        plat::encodeText(u8("A\x07"
                            "B\x07"
                            "4\x07"
                            "clRed\x07"
                            "p\x07"
                            "Tahoma\x07\r\n"
                            "C\x07"
                            "D\x07"
                            "4\x07"
                            "clRed\x07"
                            "p\x07"
                            "Tahoma\x07\r\n"
                            "E\x07"
                            "F\x07"
                            "4\x07"
                            "nonsense\x07"
                            "p\x07"
                            "Tahoma\x07\r\n"),
            true));
    // Both modes can go wrong in their own way. Adding rules while reading would leave 5 + 2 = 7
    // when appending, and clearing first would leave 2 when replacing.
    for (bool replace : { true, false }) {
        try {
            pm.LoadRegoleFromFileName(path, replace);
            ADD_FAILURE() << "a damaged line must fail the load";
        } catch (const plat::FileError& e) {
            // The error carries the path, and its message has to give the line number and the text
            // that could not be read, so that a user can find the spot.
            EXPECT_EQ(e.file(), path);
            EXPECT_TRUE(e.message().contains(u8("3"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(u8("nonsense"))) << e.message().toStdString();
        }
        EXPECT_EQ(pm.RuleLines(false), before);
        EXPECT_EQ(list.Count(), 5);
        // A depth above 0 here would mean that the throw left a list update open.
        EXPECT_EQ(list.UpdateDepth(), 0);
    }
    // A file that cannot be opened gives the same exception type as a damaged one, and even a
    // replacing load must not have cleared the five rules by then.
    EXPECT_THROW(pm.LoadRegoleFromFileName(path + u8(".missing"), true), plat::FileError);
    EXPECT_EQ(pm.MapRegole.size(), 5u);
}

TEST_F(RuleFiles, FileCommandsAskThroughTheUi)
{
    fill();
    const QString path = QDir(folders.temp()).filePath(u8("scelto.rts"));
    // The answers are used up in the order of the calls: a path for the save, an empty name for
    // the cancelled load, and the path again for the load that goes through.
    ui->answerFile(path).answerFile(QString()).answerFile(path);
    pm.SaveRegoleToFile(false);
    ASSERT_TRUE(QFile::exists(path));
    const plat::ScriptedUi::Question& asked = ui->questions().back();
    EXPECT_EQ(asked.file.mode, plat::Ui::FileMode::Save);
    EXPECT_EQ(asked.file.defaultExt, u8("RTS"));
    EXPECT_EQ(asked.file.filter, u8("Rules files (*.rts)|*.RTS"));
    pm.LoadRegoleFromFile(true); // cancelled
    EXPECT_EQ(pm.MapRegole.size(), 5u);
    pm.LoadRegoleFromFile(true);
    // Still five because the load replaces; appending would give 10. The first number is 1 again
    // for the same reason.
    EXPECT_EQ(pm.MapRegole.size(), 5u);
    EXPECT_EQ(pm.MapRegole.begin()->first, 1);
    // Started with command-line parameters, nothing is asked or saved.
    pm.HasCommandLineParams = true;
    pm.SaveRegoleToFile(false);
    // The three earlier calls took all the prepared answers, so a question asked by this last save
    // would have found none.
    EXPECT_TRUE(ui->allAnswered());
    EXPECT_TRUE(ui->failures().isEmpty());
}

// The history copy is named after the current phase and goes to a folder named after the project.
// The folder must already exist, and a phase name must not lead out of it.
TEST_F(RuleFiles, HistoryCopyStaysInsideTheHistoryFolder)
{
    fill();
    ChoiceListModel phases;
    pm.ComboImportazioni = &phases;
    const QDir root(folders.temp());
    // Two dots on purpose: the folder name stops at the first one, giving history/Vendite and not
    // history/Vendite.2024.
    pm.SetProjectFileName(root.filePath(u8("Vendite.2024.tsp")));
    phases.addItem(u8("Fase1"));
    phases.setCurrentIndex(0);
    pm.SaveRegoleToFile(true); // no history folder: nothing is written
    EXPECT_FALSE(root.exists(u8("history")));

    ASSERT_TRUE(root.mkpath(u8("history/Vendite")));
    pm.SaveRegoleToFile(true);
    EXPECT_TRUE(root.exists(u8("history/Vendite/Fase1.rts")));

    phases.addItem(u8("../../fuori"));
    phases.setCurrentIndex(1);
    pm.SaveRegoleToFile(true);
    // Taken literally, the phase name would climb two levels from history/Vendite and end up as
    // fuori.rts in the root.
    EXPECT_FALSE(root.exists(u8("fuori.rts")));
    // Each '/' turns into '_' while the dots stay, so "../../fuori" becomes the plain file name
    // ".._.._fuori".
    EXPECT_TRUE(root.exists(u8("history/Vendite/.._.._fuori.rts")));
}

TEST_F(RuleFiles, CopyAndPasteSeveralRules)
{
    fill();
    ui->setClipboardText(u8("untouched"));
    list.SetItemIndex(-1);
    pm.CopyRules(false); // nothing selected
    EXPECT_EQ(ui->clipboardText(), u8("untouched"));

    list.SetItemIndex(4);
    // With false only the selected row is copied, here row 4 and so one line; with true the whole
    // list is copied, whatever is selected.
    pm.CopyRules(false);
    EXPECT_EQ(RuleLine::SplitLines(ui->clipboardText()).size(), 1);
    EXPECT_TRUE(ui->clipboardText().endsWith(u8("\r\n")));

    pm.CopyRules(true);
    const QStringList copied = RuleLine::SplitLines(ui->clipboardText());
    EXPECT_EQ(copied, pm.RuleLines(false));

    TImportManager other;
    RuleListModel otherList;
    other.SetListBoxRegole(&otherList);
    // A rule already in the target shifts the numbers: Z is rule 1, the pasted ones become 2 to 6,
    // and the lookup that was rule 3 is now rule 4. That is why mid(1) and at(4) are used below.
    other.AddRegola(u8("Z"), u8("Z"), QString(), true);
    other.PasteRules();
    ASSERT_EQ(other.MapRegole.size(), 6u);
    EXPECT_EQ(other.RuleLines(false).mid(1), copied);
    EXPECT_EQ(other.MapRegole.at(4).Collegamento, 3); // a free link number is kept
    EXPECT_GE(other.IndexRegole, 3); // and new groups will not take it
    EXPECT_EQ(otherList.Count(), 6);
}

TEST_F(RuleFiles, PastingAGroupIntoTheSamePhaseGivesItItsOwnLink)
{
    fill();
    // fill() hands link 3 to its rules directly, so the counter is raised here to cover a number
    // that is already in use.
    pm.IndexRegole = 3;
    pm.CopyRules(true);
    pm.PasteRules();
    // The copies take numbers 6 to 10, which puts the pasted lookup at 8 and its field rule at 9.
    ASSERT_EQ(pm.MapRegole.size(), 10u);
    const int pastedLink = pm.MapRegole.at(8).Collegamento;
    EXPECT_EQ(pm.MapRegole.at(8).Tipo, kindNumber(RuleKind::Lookup));
    EXPECT_NE(pastedLink, 3);
    // The sub-rule must get the same new link as its lookup, or the pasted group would fall apart.
    EXPECT_EQ(pm.MapRegole.at(9).Collegamento, pastedLink);
    // Deleting the pasted lookup leaves the first group whole.
    list.SetItemIndex(-1);
    const auto o = order();
    // DeleteRegola takes a list row, not a rule number, so rule 8 is first looked up in the list
    // order.
    const int at = int(std::find(o.begin(), o.end(), 8) - o.begin());
    ui->answerConfirm(plat::Ui::Answer::Yes);
    pm.DeleteRegola(at);
    // 10 less the pasted lookup and its field rule. Had the copies kept link 3, rule 4 of the
    // first group would have gone with them.
    EXPECT_EQ(pm.MapRegole.size(), 8u);
    EXPECT_EQ(pm.MapRegole.count(4), 1u);

    // A damaged clipboard adds nothing.
    ui->setClipboardText(u8("A\x07"
                            "B\x07"
                            "4\x07"
                            "clRed\x07"
                            "p\x07"
                            "Tahoma\x07\r\n"
                            "A\x07"
                            "B\x07"
                            "4\x07"
                            "rosso?\x07"
                            "p\x07"
                            "Tahoma\x07\r\n"));
    EXPECT_THROW(pm.PasteRules(), plat::ConvertError);
    EXPECT_EQ(pm.MapRegole.size(), 8u);
    ui->setClipboardText(QString());
    pm.PasteRules();
    EXPECT_EQ(pm.MapRegole.size(), 8u);
}

// Neither manager has a list box here, so copying all rules and pasting them must work from the
// rule map alone.
TEST(RuleClipboard, HeadlessRunsCopyAndPasteWithoutADisplay)
{
    // install() hands back the UI that was active. It is kept and put back at the end, because the
    // UI is shared with the tests that run later in the same process.
    auto previous = plat::Ui::install(std::make_unique<plat::HeadlessUi>());
    TImportManager a;
    a.AddRegolaAvanzata(
        kindNumber(RuleKind::Replace), u8("A"), u8("B"), u8("x\x04y\x04"), plat::clBlack, 0);
    a.CopyRules(true);
    TImportManager b;
    b.PasteRules();
    EXPECT_EQ(b.RuleLines(false), a.RuleLines(false));
    plat::Ui::install(std::move(previous));
}

TEST_F(RuleFiles, TheLargestLinkNumberPastedAgainGetsAFreeNumberNotANegativeOne)
{
    // One more than INT_MAX does not fit an int, so "highest link plus one" cannot give the next
    // free number for this group.
    const QString maxLink = QString::number(INT_MAX);
    const QString group = u8("ID\x07"
                             "DESCR\x07"
                             "17\x07"
                             "clBlack\x07"
                             "0\x04TAB\x04\x07"
                             "Tahoma\x07")
        + maxLink
        + u8("\x07"
             "1\x07\r\n"
             "NOME\x07"
             "NOMINATIVO\x07"
             "18\x07"
             "clBlack\x07"
             "0\x04TAB\x04\x07"
             "Tahoma\x07")
        + maxLink
        + u8("\x07"
             "1\x07\r\n");
    // The first paste finds the link free; the second and third meet it already in use and need
    // other numbers.
    for (int i = 0; i < 3; ++i) {
        ui->setClipboardText(group);
        pm.PasteRules();
    }
    ASSERT_EQ(pm.MapRegole.size(), 6u);
    std::set<int> links;
    // Each paste adds two rules, so the lookups are rules 1, 3 and 5, each followed by its
    // sub-rule at head + 1.
    for (int head = 1; head <= 5; head += 2) {
        const int link = pm.MapRegole.at(head).Collegamento;
        EXPECT_GT(link, 0);
        EXPECT_EQ(pm.MapRegole.at(head + 1).Collegamento, link); // the sub-rule follows
        links.insert(link);
    }
    EXPECT_EQ(links.size(), 3u);
    // The counter stays at its limit instead of running over, and asking for a new link from there
    // must still give a positive number.
    EXPECT_EQ(pm.IndexRegole, INT_MAX);
    EXPECT_GT(pm.GetIndexRegolaL(), 0);

    // The lines a save writes for the phase keep every group's link.
    std::set<int> saved;
    // Reading the six written lines back must give the same three links, so that the groups are
    // still apart after a save and a load.
    for (const QString& line : pm.RuleLines(false)) {
        tRegola rule;
        ASSERT_TRUE(RuleLine::Read(line, rule));
        saved.insert(rule.Collegamento);
    }
    EXPECT_EQ(saved, links);
}

} // namespace rulefilestest
