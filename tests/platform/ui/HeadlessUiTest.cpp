#include "platform/ui/HeadlessUi.h"

#include <gtest/gtest.h>

#include <QStringList>

using plat::HeadlessUi;
using plat::Ui;

namespace {

TEST(HeadlessUiTest, AnswersWithTheCallersDefaultAndLogsEachEvent)
{
    QStringList log;
    HeadlessUi ui([&](const QString& line) { log << line; });

    EXPECT_EQ(ui.confirm("Sovrascrivere?", Ui::Answer::Yes), Ui::Answer::Yes);
    EXPECT_EQ(ui.confirm("Cancellare?", Ui::Answer::No), Ui::Answer::No);
    EXPECT_EQ(ui.confirm("Yes/No only", Ui::Answer::Cancel), Ui::Answer::No);
    EXPECT_EQ(ui.confirmCancel("Salvare il progetto?", Ui::Answer::Cancel, "Conferma"),
        Ui::Answer::Cancel);
    EXPECT_EQ(ui.inputText("Valore", "42"), std::optional<QString>("42"));
    EXPECT_EQ(ui.chooseFile({ Ui::FileMode::Open, "Apri", "/data", {}, "*.tsp", {} }), QString());
    EXPECT_EQ(ui.chooseFolder("Cartella", "/data"), QString());
    ui.inform("Importazione terminata");
    ui.warn("Attenzione");
    ui.error("[E43] errore");
    const Ui::DialogResult dialog = ui.runDialog("SelectDB", { { "kind", "CSV" } });
    EXPECT_FALSE(dialog.accepted);

    ASSERT_EQ(log.size(), 11);
    const char* expectedParts[] = { "Sovrascrivere?", "Cancellare?", "Yes/No only",
        "Salvare il progetto?", "Valore", "Apri", "Cartella", "Importazione terminata",
        "Attenzione", "[E43] errore", "SelectDB" };
    for (int i = 0; i < log.size(); ++i)
        EXPECT_TRUE(log.at(i).contains(QString::fromUtf8(expectedParts[i])))
            << log.at(i).toStdString();
    EXPECT_TRUE(log.at(3).contains("Conferma"));
    EXPECT_TRUE(log.at(3).contains("Cancel"));
}

TEST(HeadlessUiTest, NeverLogsAPassword)
{
    QStringList log;
    HeadlessUi ui([&](const QString& line) { log << line; });
    EXPECT_EQ(ui.inputPassword("Password del database", "s3cr3t-Pw"),
        std::optional<QString>("s3cr3t-Pw"));
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().contains("Password del database"));
    EXPECT_FALSE(log.first().contains("s3cr3t"));

    // A text input that asks for a secret is masked as well.
    EXPECT_EQ(ui.inputText("API Token", "tok-123456"), std::optional<QString>("tok-123456"));
    ASSERT_EQ(log.size(), 2);
    EXPECT_FALSE(log.last().contains("tok-123456"));
}

TEST(HeadlessUiTest, DialogHandlerAnswersANamedDialog)
{
    HeadlessUi ui([](const QString&) {});
    ui.setDialogHandler("ProjectVariables", [](const QVariantMap& inputs) {
        return Ui::DialogResult { true, { { "echo", inputs.value("name") } } };
    });
    const Ui::DialogResult result = ui.runDialog("ProjectVariables", { { "name", "ANNO" } });
    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(result.outputs.value("echo").toString(), "ANNO");
    EXPECT_FALSE(ui.runDialog("Other").accepted);
}

TEST(UiTest, InstanceIsHeadlessUntilAnotherIsInstalled)
{
    EXPECT_NE(dynamic_cast<HeadlessUi*>(&Ui::instance()), nullptr);
    auto mine = std::make_unique<HeadlessUi>([](const QString&) {});
    Ui* raw = mine.get();
    std::unique_ptr<Ui> previous = Ui::install(std::move(mine));
    EXPECT_EQ(&Ui::instance(), raw);
    std::unique_ptr<Ui> back = Ui::install(std::move(previous));
    EXPECT_EQ(back.get(), raw);
    EXPECT_NE(&Ui::instance(), raw);
    EXPECT_NE(dynamic_cast<HeadlessUi*>(&Ui::instance()), nullptr);
}

TEST(UiTest, ConvertsRunTimeLibraryFilters)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        { "File progetto tessiro|*.tsp", "File progetto tessiro (*.tsp)" },
        { "Testo|*.txt;*.csv|Tutti|*.*", "Testo (*.txt *.csv);;Tutti (*)" },
        { "File progetto tessiro|*.tsp|*.TSP", "File progetto tessiro (*.tsp);;*.TSP (*.TSP)" },
        { "Text (*.txt);;All (*)", "Text (*.txt);;All (*)" },
        { "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ui::qtFilter(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

} // namespace
