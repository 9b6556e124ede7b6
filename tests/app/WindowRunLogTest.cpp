// The run log of the main window read back after the user opens the sample project (its
// origin with a line that holds no record) and starts its run: each thing is said once.
#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "engine/core/SampleProject.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/ui/ImportLists.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace windowrunlogtest {

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Counts lines, not occurrences: a line that holds the text twice counts once. The search respects
// upper and lower case.
int linesWith(const QStringList& lines, const QString& text)
{
    int n = 0;
    for (const QString& line : lines)
        n += line.contains(text) ? 1 : 0;
    return n;
}

} // namespace

TEST(WindowRunLog, OpeningAndRunningSayEachThingOnce)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    plat::installSqliteFilterEvaluator();
    QTemporaryDir dir;
    const QString project = SampleProject::write(dir.path(), 4);
    {
        // Replaces the sample's data. The closing brace destroys the QFile, which writes out its
        // buffer, so the window later reads the complete file.
        QFile f(QDir(dir.path()).filePath(s("clienti.csv")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(
            "ID;NOME;CITTA\r\n1;Anna;Roma\r\nquesta riga non ha separatori\r\n3;Carla;Bari\r\n");
    }
    MainWindow w;
    w.show();
    // The answer is prepared before the trigger, because the command asks for the file while it
    // runs.
    ui->answerFile(project);
    w.action(s("open"))->trigger();
    ASSERT_EQ(w.ImportManager1->GetProjectFileName(), project);
    // The lists show the tables of the opened phase.
    EXPECT_EQ(w.Lists->ListFieldDest()->items(), (QStringList { s("ID"), s("NOME"), s("CITTA") }));
    // The log as it stands after opening. The line without a separator must already be reported
    // here, once, and the same count after the run shows that the run does not report it again.
    const QStringList opened = w.Memo1->FullList();
    const QString openedText = opened.join(s("\n"));
    EXPECT_EQ(linesWith(opened, s("Tabella non presente nel database")), 0)
        << openedText.toStdString();
    EXPECT_EQ(linesWith(opened, s("line 3: the line holds no separator")), 1)
        << openedText.toStdString();

    QTest::mouseClick(w.startButton(), Qt::LeftButton);
    // Checked straight after the click with no waiting, so the run has to be complete when the
    // click returns.
    EXPECT_FALSE(w.ImportManager1->RunFailed) << w.ImportManager1->RunError.toStdString();
    const QStringList all = w.Memo1->FullList();
    const QString allText = all.join(s("\n"));
    EXPECT_EQ(linesWith(all, s("Tabella non presente nel database")), 0) << allText.toStdString();
    EXPECT_EQ(linesWith(all, s("line 3: the line holds no separator")), 1) << allText.toStdString();
    EXPECT_EQ(linesWith(all, s("Avvio Importazione fase:Clienti")), 1) << allText.toStdString();
    // Of the three lines below the header only Anna's and Carla's are records, hence 2 in both
    // places.
    EXPECT_EQ(linesWith(all, s("Clienti Elaborati:2 Importare n.2")), 1) << allText.toStdString();
}

} // namespace windowrunlogtest
