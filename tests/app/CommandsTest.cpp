/*
 * Checks the command table against what depends on it: unique names and shortcuts, a menu or a
 * known place outside the menus for each command, and a registered dialog behind each name found
 * in the sources. The dialog check reads the program's own .cpp files as text and compares the
 * names it finds with what registerAppDialogs puts into a QtUi. The service tests pass
 * ServiceCommands::run a lambda in place of a real process, so they see the program path and
 * arguments and choose the exit code. Answers to confirmations are queued on the scripted UI
 * before the run that asks for them.
 */
#include "app/core/Commands.h"
#include "app/core/ServiceCommands.h"
#include "app/core/StateRules.h"
#include "app/lib/AppDialogs.h"
#include "common/TestSupport.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/widgets/QtUi.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace commandstest {

namespace {

// Climbs four levels from a fixture path, where the made-up file name "x" counts as the first.
// cleanPath folds the ".." parts as text, so "x" need not exist. The depth is tied to where the
// fixtures lie: move them and the scan looks in the wrong folder.
QString sourceRoot()
{
    return QDir::cleanPath(
        testsupport::fixturePath(QStringLiteral("app"), QStringLiteral("x")) + "/../../../..");
}

// Every name the code asks for through Ui::runDialog: a literal, or a constant of the same
// file that holds one.
QSet<QString> dialogNamesAskedFor()
{
    QSet<QString> names;
    // Group 1 holds a literal name and group 2 an identifier, so runDialog(QStringLiteral("Abc")
    // fills group 1 with Abc, while runDialog(kAbc fills only group 2.
    const QRegularExpression call(QString::fromUtf8(
        R"re(runDialog\(\s*(?:QStringLiteral\(\s*"([^"]+)"\s*\)|([A-Za-z_]\w*)))re"));
    QDirIterator it(sourceRoot() + QStringLiteral("/src"), { QStringLiteral("*.cpp") }, QDir::Files,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QLatin1String("/platform/")))
            continue; // the port itself
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = call.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            if (!match.captured(1).isEmpty()) {
                names.insert(match.captured(1));
                continue;
            }
            // "name" and "QString" are skipped because they come from a forwarded parameter or a
            // declaration, which hold no dialog name to look up.
            const QString constant = match.captured(2);
            // "const": an override's declaration, no call.
            if (constant == QLatin1String("name") || constant == QLatin1String("QString")
                || constant == QLatin1String("const"))
                continue;
            // Looks in the same file's text for the constant's assignment, so kAbc =
            // QStringLiteral("Abc") yields Abc. A constant defined elsewhere, for instance in a
            // header, fails the expectation below, which names the file and the constant.
            const QRegularExpression def(QRegularExpression::escape(constant)
                + QString::fromUtf8(R"re(\s*=\s*QStringLiteral\(\s*"([^"]+)"\s*\))re"));
            const auto d = def.match(text);
            EXPECT_TRUE(d.hasMatch()) << path.toStdString() << ": " << constant.toStdString();
            if (d.hasMatch())
                names.insert(d.captured(1));
        }
    }
    return names;
}

} // namespace

TEST(Commands, NamesAndShortcutsAreUnique)
{
    QSet<QString> names;
    QHash<QString, QString> shortcuts;
    for (const CommandDef& c : Commands::all()) {
        EXPECT_FALSE(names.contains(c.name)) << c.name.toStdString();
        names.insert(c.name);
        if (c.shortcut.isEmpty())
            continue;
        // Going through QKeySequence gives one spelling per key, so "ctrl+s" and "Ctrl+S" count as
        // the same shortcut. Text that yields no key comes back empty and fails the next check.
        const QString key = QKeySequence(c.shortcut).toString();
        EXPECT_FALSE(key.isEmpty()) << c.name.toStdString();
        EXPECT_FALSE(shortcuts.contains(key))
            << key.toStdString() << " for " << c.name.toStdString() << " and "
            << shortcuts.value(key).toStdString();
        shortcuts.insert(key, c.name);
    }
    // The project keeps the keys several controls claimed.
    EXPECT_EQ(shortcuts.value("Ctrl+S"), "Save");
    EXPECT_EQ(shortcuts.value("Ctrl+A"), "open");
    EXPECT_EQ(shortcuts.value("Ctrl+N"), "FileNew");
}

TEST(Commands, EveryCommandStandsInAMenuOrBesideTheLists)
{
    QSet<QString> menus;
    for (const Commands::MenuDef& m : Commands::menus())
        menus.insert(m.name);
    // A command with an empty menu passes only if it is named here, so a new one outside the menus
    // must be added to this list.
    const QStringList besideLists = { "sbAddRegola", "sbRegolaSpeciale", "sbDeleteRegola",
        "sdDeleteAll", "sbSU", "sbGIU", "MAcroRegole", "Expression1", "CancelDest", "SpeedButton13",
        "Button1", "BEND", "SpeedButton5", "SpeedButton6", "Demo", "SpeedButton4", "FormatField" };
    for (const CommandDef& c : Commands::all()) {
        if (c.menu.isEmpty())
            EXPECT_TRUE(besideLists.contains(c.name)) << c.name.toStdString();
        else
            EXPECT_TRUE(menus.contains(c.menu)) << c.name.toStdString();
        EXPECT_FALSE(c.caption.isEmpty()) << c.name.toStdString();
    }
    // The count is exact: adding or removing a menu that goes off while a window is docked means
    // changing it here too. Info1 has to stay usable meanwhile.
    EXPECT_EQ(Commands::menusOffWhileDocked().size(), 10);
    EXPECT_FALSE(Commands::menusOffWhileDocked().contains("Info1"));
}

TEST(Commands, EveryDialogTheCoreAsksForIsRegistered)
{
    const QSet<QString> asked = dialogNamesAskedFor();
    // Without this guard, a scan that found no sources would leave the first loop nothing to
    // check, and it would pass.
    ASSERT_FALSE(asked.isEmpty());
    const QStringList registered = registeredDialogNames();
    plat::QtUi ui;
    registerAppDialogs(ui);
    for (const QString& name : asked) {
        EXPECT_TRUE(registered.contains(name)) << "not registered: " << name.toStdString();
        EXPECT_TRUE(ui.hasDialog(name)) << name.toStdString();
    }
    // Covers the listed names that the scan did not meet, so the list cannot promise a dialog that
    // registerAppDialogs leaves out.
    for (const QString& name : registered)
        EXPECT_TRUE(ui.hasDialog(name)) << name.toStdString();
}

TEST(ServiceCommands, FixedArgumentsAndSuccessOnlyFromTheExitStatus)
{
    struct Row {
        ServiceCommands::Item item;
        const char* argument;
        bool confirmed; // install and uninstall ask first
        int exitCode;
        bool ok;
        const char* message; // part of what the user is told; empty: nothing
    };
    // Only exit code 0 counts as success; 1, 3 and -1 all fail alike. A successful start is
    // announced, while a successful install or uninstall stays silent.
    const QList<Row> rows = {
        { ServiceCommands::Item::Start, "-start", false, 0, true, "Servizio avviato" },
        { ServiceCommands::Item::Start, "-start", false, 1, false, "Procedura fallita" },
        { ServiceCommands::Item::Start, "-start", false, -1, false, "Procedura fallita" },
        { ServiceCommands::Item::Install, "-install", true, 0, true, "" },
        { ServiceCommands::Item::Install, "-install", true, 3, false, "Procedura fallita" },
        { ServiceCommands::Item::Uninstall, "-uninstall", true, 0, true, "" },
    };
    for (const Row& row : rows) {
        plat::ScopedScriptedUi ui;
        // Queued only for the rows that ask, so allAnswered at the end of the loop also shows that
        // the question was really put.
        if (row.confirmed)
            ui->answerConfirm(plat::Ui::Answer::Yes);
        QString program;
        QStringList args;
        const auto outcome = ServiceCommands::run(row.item, QStringLiteral("/opt/calpurna/bin"),
            [&](const QString& p, const QStringList& a, QString* out) {
                program = p;
                args = a;
                // The failing rows write a line of output here, which must turn up in the user's
                // message: Install with code 3 has to show both "Procedura fallita" and "unit not
                // found".
                if (out)
                    *out = row.exitCode ? QStringLiteral("unit not found") : QString();
                return row.exitCode;
            });
        EXPECT_EQ(program, "/opt/calpurna/bin/calpurna-schedule") << row.argument;
        EXPECT_EQ(args, QStringList { row.argument });
        EXPECT_EQ(outcome.ok, row.ok) << row.argument << " " << row.exitCode;
        // An empty expected text needs its own branch, since contains("") is true of any message.
        if (*row.message)
            EXPECT_TRUE(outcome.message.contains(row.message)) << outcome.message.toStdString();
        else
            EXPECT_TRUE(outcome.message.isEmpty());
        if (!row.ok) {
            EXPECT_TRUE(outcome.message.contains("unit not found"));
        }
        EXPECT_TRUE(ui->allAnswered());
    }
}

TEST(ServiceCommands, ARefusedInstallRunsNothing)
{
    plat::ScopedScriptedUi ui;
    ui->answerConfirm(plat::Ui::Answer::No);
    bool ran = false;
    const auto outcome = ServiceCommands::run(ServiceCommands::Item::Install, "/opt/x",
        [&](const QString&, const QStringList&, QString*) {
            // The runner would report success, so a false outcome.ok can only come from the
            // refusal. The empty message sets a refusal apart from a failed run, which does tell
            // the user something.
            ran = true;
            return 0;
        });
    EXPECT_FALSE(ran);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.message.isEmpty());
    // The question shows the command exactly as it will run.
    EXPECT_TRUE(ui->questions().front().text.contains("/opt/x/calpurna-schedule -install"));
}

} // namespace commandstest
