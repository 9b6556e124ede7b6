// The main window's title names the program and the project's file, whatever changed the
// file: a new project, a save as, an open, another save as; and a project without a file is
// "senza nome" in the user's language.
#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "platform/ui/Lang.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/TImportManager.h"

#include <QByteArray>
#include <functional>
#include <gtest/gtest.h>

namespace windowtitletest {

TEST(WindowTitle, NamesTheProjectFileAfterEveryChangeOfIt)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    MainWindow w;
    // A reference into the window's own manager, valid only as long as w lives.
    TImportManager& pm = *w.ImportManager1;
    const QString first = folders.root() + QStringLiteral("/primo.tsp");
    const QString second = folders.root() + QStringLiteral("/secondo.tsp");

    // An action that returns whether it succeeded, and the title expected after it. The steps
    // share one window and build on each other, so their order matters: the last one opens the
    // primo.tsp that the first "save as" wrote.
    struct Step {
        const char* what;
        std::function<bool()> act;
        QString title;
    };
    const Step steps[] = {
        { "start", [] { return true; }, QStringLiteral("Calpurna - senza nome") },
        { "new project", [&] { return pm.NewProject(QStringLiteral("Fase1")); },
            QStringLiteral("Calpurna - senza nome") },
        { "save as",
            [&] {
                // The answer must be waiting before SaveProjectAs() asks for the file name.
                ui->answerFile(first);
                return pm.SaveProjectAs();
            },
            QStringLiteral("Calpurna - primo.tsp") },
        { "save as another file",
            [&] {
                ui->answerFile(second);
                return pm.SaveProjectAs();
            },
            QStringLiteral("Calpurna - secondo.tsp") },
        { "save", [&] { return pm.SaveProject(); }, QStringLiteral("Calpurna - secondo.tsp") },
        { "new project again", [&] { return pm.NewProject(QStringLiteral("Fase1")); },
            QStringLiteral("Calpurna - senza nome") },
        { "open, the new project not kept",
            [&] {
                // The new project has not been saved, so opening another asks first; No drops it
                // and lets the open go on.
                ui->answerConfirm(plat::Ui::Answer::No);
                return pm.OpenProjectFile(first);
            },
            QStringLiteral("Calpurna - primo.tsp") },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_TRUE(s.act());
        EXPECT_EQ(w.windowTitle(), s.title);
        // The manager keeps the same title as the window, so both are checked after each step.
        EXPECT_EQ(pm.ApplicationTitle, s.title);
    }
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join('\n').toStdString();
}

TEST(WindowTitle, AProjectWithoutAFileIsUnnamedInEnglish)
{
    testsupport::ScopedFolders folders;
    // The shipped language tables.
    const QByteArray program = qgetenv("CALPURNA_PROGRAM_DIR");
    qunsetenv("CALPURNA_PROGRAM_DIR");
    plat::ScopedScriptedUi ui;
    {
        MainWindow w;
        // The window already exists when the language changes, so its title has to follow without
        // any change of project.
        plat::Lang::setLanguage(QStringLiteral("en"));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Calpurna - unnamed"));
        // Builds the title again through a project change, which must also use the current
        // language.
        w.ImportManager1->NewProject(QStringLiteral("Phase1"));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Calpurna - unnamed"));
        // The language is shared by the process too; this checks the way back and leaves Italian
        // set when the test ends.
        plat::Lang::setLanguage(QStringLiteral("it"));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Calpurna - senza nome"));
    }
    qputenv("CALPURNA_PROGRAM_DIR", program);
}

} // namespace windowtitletest
