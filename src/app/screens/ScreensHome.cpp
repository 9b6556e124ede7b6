// The rows of the screens walk for the workbench: its home page with the recent projects,
// the windows it opens from there, and the workbench with the sample project open.
#include "app/screens/ScreenStage.h"

#include "app/lib/MainWindow.h"
#include "app/lib/THomePage.h"
#include "app/lib/TMRUDLG.h"
#include "app/lib/TProjectList.h"
#include "app/lib/TProjectSelDLG.h"
#include "app/lib/TTemplateList.h"
#include "project/core/TImportManager.h"
#include "widgets/core/TMRUQV.h"
#include "widgets/ui/TListRecent.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QThread>

namespace screenwalk {

// The sample project among the recent projects, a missing one below it, and the
// sample's folder as the projects folder of the tiles.
void showTForm1_PHome(Stage& s)
{
    MainWindow& home = *s.main;
    THomePage& page = *home.home();
    page.MRUQV1->AddFile(QDir(s.sampleDir).filePath(QStringLiteral("assente.tsp")),
        QStringLiteral("clienti.db"), QStringLiteral("CSV"), QString(), QString());
    page.MRUQV1->AddFile(s.project, QStringLiteral("clienti.csv"), QStringLiteral("CSV"),
        QStringLiteral("sample.sqlite"), QStringLiteral("SQLLite"));
    home.shell().settings().PathBigA = s.sampleDir;
    home.show();
    page.Label10Click();
    for (int i = 0; i < 100 && page.ProjectList1->tiles().isEmpty(); ++i) {
        QThread::msleep(20);
        QCoreApplication::processEvents();
    }
    s.visit(home, QStringLiteral("TForm1_PHome"));
}

void showTMRUDLG(Stage& s)
{
    THomePage& page = *s.main->home();
    TMRUDLG recent(*page.MRUQV1, 0);
    recent.ListRecent1->ImageList = page.ListRecent1->ImageList;
    s.visit(recent, QStringLiteral("TMRUDLG"));
}

void showTProjectSelDLG(Stage& s)
{
    TProjectSelDLG chooser(*s.main->ImportManager1);
    chooser.Direcorty = s.sampleDir;
    s.visit(chooser, QStringLiteral("TProjectSelDLG"));
}

// The sample saved as a template beside two more, the first one chosen, the
// sample's places typed in.
void showTTemplateList(Stage& s)
{
    MainWindow& home = *s.main;
    const QString templateDir = QDir(s.sampleDir).filePath(QStringLiteral("TEMPLATE"));
    QDir().mkpath(templateDir);
    home.ImportManager1->OpenProjectFile(s.project);
    for (const char* name : { "Clienti da CSV.TTD", "Fatture.TTD", "Ordini mensili.TTD" })
        home.ImportManager1->SaveProjectAsTemplate(
            QDir(templateDir).filePath(QString::fromUtf8(name)));
    TTemplateList templates(*home.ImportManager1);
    templates.core().Folder = templateDir;
    templates.fillList();
    if (templates.FileListBox1->count() > 0)
        templates.FileListBox1->setCurrentRow(0);
    templates.EDBase->setText(s.sampleDir);
    templates.EDest->setText(QDir(s.sampleDir).filePath(QStringLiteral("sample.sqlite")));
    s.visit(templates, QStringLiteral("TTemplateList"));
}

// The sample project opened on the rules page, as opening a project from the menu leaves
// it; the rows of the project scene go on from here.
void showTForm1(Stage& s)
{
    MainWindow& w = *s.main;
    w.ImportManager1->OpenProjectFile(s.project);
    w.projectPages()->setCurrentIndex(0);
    w.showProjectPages();
    s.visit(w, QStringLiteral("TForm1"));
}

} // namespace screenwalk
