#include "app/core/CommandLine.h"
#include "app/core/ProgramStart.h"

#include <QSet>
#include <gtest/gtest.h>

namespace commandlinetest {

namespace {

using Action = CommandLine::Action;

PathProbe fakeDisk()
{
    static const QSet<QString> files { "/p/proj.tsp", "/p/list.ICF", "/p/lower.icf", "/d/org.db",
        "/d/dest.db" };
    static const QSet<QString> dirs { "/p", "/projects", "/p.d", "TEMPLATE" };
    return PathProbe { [](const QString& p) { return files.contains(p); },
        [](const QString& p) { return dirs.contains(p); } };
}

struct Case {
    QStringList args;
    Action action;
    QString fileProject;
    QString params = {};
    QString orgDB = {};
    QString orgTable = "0";
    QString destDB = {};
    QString destTable = "0";
    bool report = false;
    bool logOnly = false;
};

} // namespace

TEST(CommandLine, FormsTable)
{
    const std::vector<Case> cases = {
        { {}, Action::Interactive, "" },
        // The word wins over a folder of that name.
        { { "TEMPLATE" }, Action::NewFromTemplate, "TEMPLATE" },
        { { "/projects" }, Action::ChooseInFolder, "/projects" },
        // A name with a dot is never a folder, and a folder is not a file.
        { { "/p.d" }, Action::ChooseFavourites, "/p.d" },
        { { "/p/list.ICF" }, Action::RunList, "/p/list.ICF" },
        { { "/p/lower.icf" }, Action::RunList, "/p/lower.icf" },
        { { "/p/proj.tsp" }, Action::RunProject, "/p/proj.tsp" },
        { { "/p/missing.tsp" }, Action::ChooseFavourites, "/p/missing.tsp" },
        { { "-n:/p/proj.tsp" }, Action::RunProject, "/p/proj.tsp", {}, {}, "0", {}, "0", true },
        // "-n:" anywhere, first occurrence only.
        { { "/p/pr-n:oj.tsp" }, Action::RunProject, "/p/proj.tsp", {}, {}, "0", {}, "0", true },
        { { "/p/proj.tsp-n:-n:" }, Action::ChooseFavourites, "/p/proj.tsp-n:", {}, {}, "0", {}, "0",
            true },
        { { "-p:[VAR=1]/p/proj.tsp" }, Action::RunProject, "/p/proj.tsp", "VAR=1" },
        { { "-n:-p:[A=b=c]/p/proj.tsp" }, Action::RunProject, "/p/proj.tsp", "A=b=c", {}, "0", {},
            "0", true },
        // Text before the marker stays with the path; it never becomes part of the variable.
        { { "X-p:[VAR=1]/p/proj.tsp" }, Action::ChooseFavourites, "X/p/proj.tsp", "VAR=1" },
        // Without "]" only the marker goes.
        { { "-p:[VAR=1/p/proj.tsp" }, Action::ChooseFavourites, "VAR=1/p/proj.tsp" },
        { { "/p/proj.tsp", "-a" }, Action::RunAll, "/p/proj.tsp" },
        { { "-p:[V=1]/p/proj.tsp", "-a" }, Action::RunAll, "/p/proj.tsp", "V=1" },
        // "-a" must be the whole argument: anything else is an origin database.
        { { "/p/proj.tsp", "-A" }, Action::RunWithEndpoints, "/p/proj.tsp", {}, "-A", "0", "0", "0",
            false, true },
        { { "/p/proj.tsp", "-a " }, Action::RunWithEndpoints, "/p/proj.tsp", {}, "-a ", "0", "0",
            "0", false, true },
        { { "/p/proj.tsp", "-f:/d/org.db-t:CLIENTI" }, Action::RunWithEndpoints, "/p/proj.tsp", {},
            "/d/org.db", "CLIENTI", "0", "0", false, true },
        { { "/p/proj.tsp", "server:db" }, Action::RunWithEndpoints, "/p/proj.tsp", {}, "server:db",
            "0", "0", "0", false, true },
        // An origin file that does not exist: the project runs with its own endpoints.
        { { "/p/proj.tsp", "-f:/d/none.db" }, Action::RunProject, "/p/proj.tsp" },
        // "-f:" inside a path is no marker: nothing is cut off the front.
        { { "/p/proj.tsp", "/d/x-f:org.db" }, Action::RunWithEndpoints, "/p/proj.tsp", {},
            "/d/x-f:org.db", "0", "0", "0", false, true },
        { { "/p/proj.tsp", "-f:/d/org.db-t:A", "-f:/d/dest.db-t:B" }, Action::RunWithEndpoints,
            "/p/proj.tsp", {}, "/d/org.db", "A", "/d/dest.db", "B", false, true },
        // A failed check in the three-argument form keeps the normal layout; the run happens.
        { { "/p/proj.tsp", "-f:/d/org.db", "-f:/d/none.db" }, Action::RunWithEndpoints,
            "/p/proj.tsp", {}, "/d/org.db", "0", "/d/none.db", "0", false, false },
        { { "/p/none.tsp", "a", "b" }, Action::ChooseFavourites, "/p/none.tsp" },
        { { "/p/none.tsp", "-a" }, Action::ChooseFavourites, "/p/none.tsp" },
        { { "/p/proj.tsp", "a", "b", "c" }, Action::RunProject, "/p/proj.tsp" },
        { { "/p/list.ICF", "-a" }, Action::RunAll, "/p/list.ICF" },
        { { "/projects", "x" }, Action::ChooseInFolder, "/projects" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QStringLiteral(" | ")).toStdString());
        const CommandLine cl = CommandLine::parse(c.args, fakeDisk());
        EXPECT_EQ(CommandLine::actionName(cl.action).toStdString(),
            CommandLine::actionName(c.action).toStdString());
        EXPECT_EQ(cl.FileProject, c.fileProject);
        EXPECT_EQ(cl.ParamsProject, c.params);
        EXPECT_EQ(cl.OrgDB, c.orgDB);
        EXPECT_EQ(cl.OrgTable, c.orgTable);
        EXPECT_EQ(cl.DestDB, c.destDB);
        EXPECT_EQ(cl.DestTable, c.destTable);
        EXPECT_EQ(cl.ReportToFile, c.report);
        EXPECT_EQ(cl.LogOnly, c.logOnly);
        EXPECT_EQ(cl.AutoRunAll, c.action == Action::RunAll);
        EXPECT_EQ(cl.AutoRunDB, c.action == Action::RunWithEndpoints);
    }
}

TEST(CommandLine, StartsHiddenOnlyForOneArgumentNamingFolderOrFile)
{
    const PathProbe disk = fakeDisk();
    EXPECT_TRUE(CommandLine::parse({ "/projects" }, disk).StartHidden);
    EXPECT_TRUE(CommandLine::parse({ "/p/proj.tsp" }, disk).StartHidden);
    // Tested on the argument as given: with a marker it names no file.
    EXPECT_FALSE(CommandLine::parse({ "-n:/p/proj.tsp" }, disk).StartHidden);
    EXPECT_FALSE(CommandLine::parse({ "/p/proj.tsp", "-a" }, disk).StartHidden);
    EXPECT_FALSE(CommandLine::parse({}, disk).StartHidden);
}

TEST(CommandLine, UnattendedFormsAreTheRuns)
{
    const PathProbe disk = fakeDisk();
    EXPECT_TRUE(CommandLine::parse({ "/p/proj.tsp" }, disk).unattended());
    EXPECT_TRUE(CommandLine::parse({ "/p/list.ICF" }, disk).unattended());
    EXPECT_TRUE(CommandLine::parse({ "/p/proj.tsp", "-a" }, disk).unattended());
    EXPECT_TRUE(CommandLine::parse({ "/p/proj.tsp", "x", "y" }, disk).unattended());
    EXPECT_FALSE(CommandLine::parse({}, disk).unattended());
    EXPECT_FALSE(CommandLine::parse({ "TEMPLATE" }, disk).unattended());
    EXPECT_FALSE(CommandLine::parse({ "/projects" }, disk).unattended());
    EXPECT_FALSE(CommandLine::parse({ "/p/none.tsp" }, disk).unattended());
}

// The starts that wait for the user in a window (no arguments, the template window, the
// chooser of a folder) refuse to start without a screen; unattended runs start anyway.
TEST(ProgramStart, StartsThatNeedAWindowRefuseWithoutAScreen)
{
    using V = ProgramStart::Verdict;
    ProgramStart::Environment none;
    ProgramStart::Environment offscreen;
    offscreen.platform = "offscreen";
    ProgramStart::Environment x11;
    x11.x11 = true;
    const struct {
        QStringList args;
        const ProgramStart::Environment& env;
        V verdict;
        int exitCode;
        QByteArray platforms;
    } cases[] = {
        { {}, none, V::Refuse, 1, "" },
        { { "TEMPLATE" }, none, V::Refuse, 1, "" },
        { { "TEMPLATE" }, offscreen, V::Refuse, 1, "" },
        { { "/projects" }, none, V::Refuse, 1, "" },
        { { "/projects" }, offscreen, V::Refuse, 1, "" },
        { { "/projects" }, x11, V::Proceed, 0, "xcb;offscreen" },
        { { "TEMPLATE" }, x11, V::Proceed, 0, "xcb;offscreen" },
        { { "/p/proj.tsp" }, none, V::Proceed, 0, "offscreen" },
        { { "/p/proj.tsp" }, offscreen, V::Proceed, 0, "" },
        { { "/p/missing.tsp" }, x11, V::Refuse, 1, "" },
    };
    for (const auto& c : cases) {
        const ProgramStart s = ProgramStart::decide(c.args, c.env, fakeDisk());
        const std::string name = c.args.join(' ').toStdString();
        EXPECT_EQ(s.verdict, c.verdict) << name;
        EXPECT_EQ(s.exitCode, c.exitCode) << name;
        EXPECT_EQ(s.platforms, c.platforms) << name;
        if (c.verdict == V::Refuse && c.args.value(0) != "/p/missing.tsp") {
            EXPECT_EQ(s.message, ProgramStart::noScreenText()) << name;
        }
    }
}

} // namespace commandlinetest
