// Every window that opens the SQL example library opens it on the category it means, shown
// and applied alike, and takes the chosen example into its own editor: the trigger dialog's
// "?" ("SQL Query"), the stored-procedure dialog's "?" ("Stored Procedure") and "Tutor.."
// (every category), and the script window's "Cerca nel turor" ("SQL Script").
#include "app/core/PrivateLibraryImport.h"
#include "app/lib/AppDialogs.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "dbobjects/ui/TScriptDlg.h"
#include "dbobjects/ui/TStoredProcDlg.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/widgets/RadioGroup.h"
#include "project/core/SqlLibraryTable.h"
#include "query/core/TAddToTutorDlgCore.h"
#include "query/core/TREDIDEZECore.h"
#include "query/ui/TREDIDEZE.h"
#include "sql/ui/TSynMemoSQL.h"
#include "sql/ui/TTriggerForm.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace sqllibraryopenerstest {

using testsupport::q;

namespace {

class SqlLibraryOpeners : public ::testing::Test {
protected:
    SqlLibraryOpeners()
        : savedHome(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        // One private example of each category, its text naming it.
        plat::MemTable t;
        SqlLibraryTable::createEmpty(t);
        for (int tipo = 1; tipo <= 6; ++tipo) {
            t.Append();
            t.FieldByName(q("ID"))->setAsInteger(tipo);
            t.FieldByName(q("DRIVER"))->setAsString(q("All"));
            t.FieldByName(q("TIPO"))->setAsInteger(tipo);
            t.FieldByName(q("TESTO"))->setAsString(q("-- example %1").arg(tipo));
            t.Post();
        }
        const QString file = SqlLibraryTable::defaultPrivateFile();
        QDir().mkpath(QFileInfo(file).path());
        SqlLibraryTable::save(t, file);
    }
    ~SqlLibraryOpeners() override
    {
        if (savedHome.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", savedHome);
    }

    // The next library window: notes the item shown and the kinds listed, takes the last row.
    void expectLibrary(int item, const QList<int>& kinds)
    {
        ui->drive([item, kinds](QWidget* w) {
            auto* lib = qobject_cast<TREDIDEZE*>(w);
            ASSERT_NE(lib, nullptr);
            EXPECT_EQ(lib->RadioGroup2->itemIndex(), item);
            QList<int> listed;
            plat::MemTable& r = lib->Core().FDQuery1();
            for (r.First(); !r.Eof(); r.Next())
                listed << r.FieldByName(q("TIPO"))->AsInteger();
            EXPECT_EQ(listed, kinds);
            r.Last();
            QTest::mouseClick(lib->OK, Qt::LeftButton);
        });
    }

    QTemporaryDir home;
    QByteArray savedHome;
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui { { q("TREDIDEZE") }, registerAppDialogs };
    TImporter imp;
};

} // namespace

TEST_F(SqlLibraryOpeners, EachOpenerShowsAndFiltersTheCategoryItMeansAndTakesTheExample)
{
    {
        TTriggerForm dlg(&imp, 0, 0, 0);
        expectLibrary(0, { 1 });
        QTest::mouseClick(dlg.SpeedButton1, Qt::LeftButton);
        EXPECT_EQ(dlg.Text(), q("-- example 1"));
    }
    {
        TStoredProcDlg dlg(0, &imp);
        expectLibrary(3, { 4 });
        QTest::mouseClick(dlg.SpeedButton1, Qt::LeftButton);
        EXPECT_EQ(dlg.Text(), q("-- example 4"));
        expectLibrary(TREDIDEZECore::ShowAllItem, { 1, 2, 3, 4, 5, 6 });
        QTest::mouseClick(dlg.SpeedButton2, Qt::LeftButton);
        EXPECT_EQ(dlg.Text(), q("-- example 6"));
    }
    {
        TScriptDlg dlg(&imp);
        expectLibrary(5, { 6 });
        QTest::mouseClick(dlg.Button4, Qt::LeftButton);
        EXPECT_TRUE(dlg.Memo1->text().contains(q("-- example 6")));
    }
    EXPECT_TRUE(ui->allDriven());
}

TEST_F(SqlLibraryOpeners, AnExampleAddedAfterAnImportTakesTheLargestIdPlusOne)
{
    // The imported file's own IDs are not kept; the library numbers them after its largest.
    QTemporaryDir other;
    const QString file = QDir(other.path()).filePath(q("EXPORT.BIN"));
    plat::MemTable t;
    SqlLibraryTable::createEmpty(t);
    for (int id : { 40, 3 }) {
        t.Append();
        t.FieldByName(q("ID"))->setAsInteger(id);
        t.FieldByName(q("TESTO"))->setAsString(q("-- imported %1").arg(id));
        t.Post();
    }
    SqlLibraryTable::save(t, file);
    ui->answerFile(file);
    const QString library = SqlLibraryTable::defaultPrivateFile();
    ASSERT_EQ(PrivateLibraryImport::run(library, false), PrivateLibraryImport::Result::Imported);
    TAddToTutorDlgCore add;
    add.Open(q("select 1"));
    EXPECT_EQ(add.Confirm(), 9);
    plat::MemTable after;
    after.LoadFromFile(library);
    QList<int> ids;
    for (after.First(); !after.Eof(); after.Next())
        ids << after.FieldByName(q("ID"))->AsInteger();
    EXPECT_EQ(ids, (QList<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
}

} // namespace sqllibraryopenerstest
