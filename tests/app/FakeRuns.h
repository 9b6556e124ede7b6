/*
 * Records each requested operation as one line of text in calls, in the order asked, and does no
 * project work. The three ways of starting a run all end in run(), which decides the outcome from
 * the text it is given, while saveProject() follows the two flags a test sets beforehand.
 */
#pragma once
// Project operations that record their calls; a run fails when its file or line holds
// "FAIL" (an error thrown) or "PHASE" (a phase reported an error).

#include "app/core/CommandLine.h"
#include "app/core/ProjectRuns.h"
#include "runlog/core/TMemoReport.h"

#include <QStringList>

class FakeRuns : public ProjectRuns {
public:
    QStringList calls;
    TMemoReport* log = nullptr; // lines a run writes, when given
    bool saveResult = true;
    bool saveThrows = false;

    // The log line is written before the outcome is decided, so a run that throws has still left
    // it. FAIL is tested first: a text with both words throws. The match is case-sensitive, so
    // "fail.tsp" succeeds.
    bool run(const QString& what)
    {
        if (log)
            log->AddR(QStringLiteral("[I] run ") + what);
        if (what.contains(QLatin1String("FAIL")))
            throw plat::Error(QStringLiteral("cannot open ") + what);
        return !what.contains(QLatin1String("PHASE"));
    }
    bool runProject(const QString& file, const QString& params) override
    {
        calls << QStringLiteral("runProject ") + file + QStringLiteral(" ") + params;
        return run(file);
    }
    bool runProjectWithEndpoints(const CommandLine& cl) override
    {
        calls << QStringLiteral("runProjectWithEndpoints ") + cl.FileProject + QStringLiteral(" ")
                + cl.OrgDB + QStringLiteral(" ") + cl.DestDB;
        return run(cl.FileProject);
    }
    bool runListEntry(const QString& line) override
    {
        calls << QStringLiteral("runListEntry ") + line;
        return run(line);
    }
    void newProjectTemplate() override { calls << QStringLiteral("newProjectTemplate"); }
    // Empty params leave two spaces before the folder in the recorded line.
    bool selectProject(const QString& params, const QString& folder, bool checkUpdate) override
    {
        calls << QStringLiteral("selectProject ") + params + QStringLiteral(" ") + folder
                + (checkUpdate ? QStringLiteral(" update") : QString());
        return true;
    }
    bool saveProject() override
    {
        calls << QStringLiteral("saveProject");
        // The call is already recorded here, and throwing wins over saveResult.
        if (saveThrows)
            throw plat::FileError(QStringLiteral("/x.tsp"), QStringLiteral("disk full"));
        return saveResult;
    }
    void saveProjectAsUltimo() override { calls << QStringLiteral("saveProjectAsUltimo"); }
};
