#include "platform/ui/ScriptedUi.h"

#include "platform/rtl/Error.h"

#include <gtest/gtest.h>

using plat::ScriptedUi;
using plat::Ui;

namespace {

TEST(ScriptedUiTest, AnswersInOrderAndRecordsEveryQuestion)
{
    ScriptedUi ui;
    ui.answerConfirm(Ui::Answer::Yes)
        .answerConfirm(Ui::Answer::Cancel)
        .answerText("abc")
        .answerPassword(std::nullopt)
        .answerFile("/data/a.csv")
        .answerFolder("/data")
        .answerDialog("SelectDB", Ui::DialogResult { true, { { "kind", "PG" } } });

    EXPECT_EQ(ui.confirm("Q1", Ui::Answer::No), Ui::Answer::Yes);
    ui.inform("between questions");
    EXPECT_EQ(ui.confirmCancel("Q2"), Ui::Answer::Cancel);
    EXPECT_EQ(ui.inputText("Nome", "def"), std::optional<QString>("abc"));
    EXPECT_EQ(ui.inputPassword("Password"), std::nullopt);
    EXPECT_EQ(ui.chooseFile({ Ui::FileMode::Save, "Salva", {}, "x.csv", "CSV|*.csv", "csv" }),
        "/data/a.csv");
    EXPECT_EQ(ui.chooseFolder("Cartella"), "/data");
    const Ui::DialogResult dialog = ui.runDialog("SelectDB", { { "side", 1 } });
    EXPECT_TRUE(dialog.accepted);
    EXPECT_EQ(dialog.outputs.value("kind").toString(), "PG");

    EXPECT_TRUE(ui.allAnswered());
    EXPECT_TRUE(ui.failures().isEmpty());
    const auto& q = ui.questions();
    ASSERT_EQ(q.size(), 8u);
    EXPECT_EQ(q[0].kind, ScriptedUi::Kind::Confirm);
    EXPECT_EQ(q[0].defaultValue.toInt(), int(Ui::Answer::No));
    EXPECT_EQ(q[1].kind, ScriptedUi::Kind::Inform);
    EXPECT_EQ(q[1].text, "between questions");
    EXPECT_EQ(q[3].defaultValue.toString(), "def");
    EXPECT_EQ(q[5].file.defaultExt, "csv");
    EXPECT_EQ(q[7].inputs.value("side").toInt(), 1);
}

TEST(ScriptedUiTest, UnexpectedQuestionsFailClearly)
{
    struct Case {
        const char* name;
        std::function<void(ScriptedUi&)> script;
        std::function<void(ScriptedUi&)> ask;
    };
    const Case cases[] = {
        { "nothing queued", [](ScriptedUi&) {},
            [](ScriptedUi& ui) { ui.confirm("Sovrascrivere?"); } },
        { "wrong kind", [](ScriptedUi& ui) { ui.answerText("x"); },
            [](ScriptedUi& ui) { ui.confirm("Sovrascrivere?"); } },
        { "cancel for yes/no", [](ScriptedUi& ui) { ui.answerConfirm(Ui::Answer::Cancel); },
            [](ScriptedUi& ui) { ui.confirm("Sovrascrivere?"); } },
        { "other dialog", [](ScriptedUi& ui) { ui.answerDialog("A", {}); },
            [](ScriptedUi& ui) { ui.runDialog("Sovrascrivere?"); } },
    };
    for (const Case& c : cases) {
        ScriptedUi ui;
        c.script(ui);
        EXPECT_THROW(c.ask(ui), plat::Error) << c.name;
        // Recorded as well, for code under test that swallows exceptions.
        ASSERT_EQ(ui.failures().size(), 1) << c.name;
        EXPECT_TRUE(ui.failures().first().contains("Sovrascrivere?")) << c.name;
        EXPECT_EQ(ui.questions().size(), 1u) << c.name;
    }
}

} // namespace
