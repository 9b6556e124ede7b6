// The window "Importa file in lista" over the multi-file run: a fixed-layout origin of three
// files, one of them unticked by the user, imported into SQLite after the destination was
// emptied from the window; and "Annulla", which leaves the destination as it was.

#include "common/TestSupport.h"
#include "common/TrackProject.h"
#include "common/WindowUi.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "tools/core/TMultiImportFileCore.h"
#include "tools/ui/TMultiImportFile.h"
#include "tools/ui/ToolDialogs.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace multiimportfilewindowtest {

using testsupport::q;

namespace {

// Clicks the tick of row in the list, where the user would.
void clickTick(QListView* view, int row)
{
    const QModelIndex at = view->model()->index(row, 0);
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(at);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect tick
        = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, tick.center());
}

struct Bench {
    Bench()
    {
        plat::installSqliteFilterEvaluator();
        project = trackproject::write(dir.path(),
            { { q("a.txt"), "1Anna   \r\n2Bruno  \r\n" }, { q("b.txt"), "3Carla  \r\n" },
                { q("c.txt"), "4Dario  \r\n5Elena  \r\n" } });
        pm().SetComboImportazioni(&phases);
        pm().SetListBoxRegole(&rules);
        pm().OpenProjectFile(project);
        // A row of an earlier run, which emptying the destination takes away.
        plat::Connection c;
        c.setDriverName(q("SQLite"));
        c.setParamValue(q("Database"), trackproject::databaseFile(dir.path()));
        c.Open();
        c.ExecSQL(q("INSERT INTO CLIENTI (ID, NOME) VALUES (9, 'Vecchio')"));
        if (c.InTransaction())
            c.Commit();
    }
    ~Bench()
    {
        pm().SetComboImportazioni(nullptr);
        pm().SetListBoxRegole(nullptr);
    }
    TImportManager& pm() { return host.manager(); }

    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui { { q("TMultiImportFile") }, registerToolDialogs };
    QTemporaryDir dir;
    QString project;
    ChoiceListModel phases;
    RuleListModel rules;
    ImportHost host;
};

} // namespace

TEST(MultiImportFileWindow, TheTickedFilesRunIntoSQLiteAfterTheDestinationIsEmptied)
{
    Bench b;
    QStringList listed;
    b.ui->drive([&listed](QWidget* w) {
        auto* dlg = qobject_cast<TMultiImportFile*>(w);
        ASSERT_NE(dlg, nullptr);
        for (int i = 0; i < dlg->Core().Count(); ++i) {
            listed << dlg->Core().Name(i);
            EXPECT_TRUE(dlg->Core().Checked(i));
        }
        clickTick(dlg->ListBox1, 1);
        QTest::mouseClick(dlg->Button3, Qt::LeftButton);
        EXPECT_FALSE(dlg->LInfo->text().isEmpty());
        QTest::mouseClick(dlg->Button1, Qt::LeftButton);
    });
    b.pm().ClickAvvio(nullptr);

    ASSERT_FALSE(b.pm().RunFailed) << b.pm().RunError.toStdString();
    EXPECT_TRUE(b.ui->allDriven());
    EXPECT_EQ(listed, (QStringList { q("A.TXT"), q("B.TXT"), q("C.TXT") }));
    EXPECT_EQ(trackproject::ids(b.dir.path()), (QStringList { q("1"), q("2"), q("4"), q("5") }));
    // Emptied from the window: the question is not asked; the end is told.
    for (const auto& question : b.ui->questions())
        EXPECT_NE(question.kind, plat::ScriptedUi::Kind::Confirm) << question.text.toStdString();
    EXPECT_EQ(b.ui->questions().back().text, q("Procedura terminata"));
    EXPECT_TRUE(b.ui->failures().isEmpty()) << b.ui->failures().join(q("\n")).toStdString();
}

TEST(MultiImportFileWindow, PlusAndMinusTickEveryFileAndAnnullaRunsNothing)
{
    Bench b;
    b.ui->drive([](QWidget* w) {
        auto* dlg = qobject_cast<TMultiImportFile*>(w);
        ASSERT_NE(dlg, nullptr);
        QTest::mouseClick(dlg->SpeedButton4, Qt::LeftButton);
        EXPECT_TRUE(dlg->Core().Ticked().isEmpty());
        QTest::mouseClick(dlg->SpeedButton3, Qt::LeftButton);
        EXPECT_EQ(dlg->Core().Ticked().size(), 3);
        QTest::mouseClick(dlg->Button3, Qt::LeftButton);
        QTest::mouseClick(dlg->Button2, Qt::LeftButton);
    });
    b.pm().ClickAvvio(nullptr);

    EXPECT_TRUE(b.ui->allDriven());
    EXPECT_EQ(trackproject::ids(b.dir.path()), QStringList { q("9") });
    EXPECT_TRUE(b.ui->failures().isEmpty()) << b.ui->failures().join(q("\n")).toStdString();
}

} // namespace multiimportfilewindowtest
