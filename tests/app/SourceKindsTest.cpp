/*
 * Pins the table of source kinds from which new projects are made, and what the home page shows of
 * it. The first test reads the table directly; the second opens the main window and goes through
 * the list model behind the page, whose length must match the table's.
 */
#include "app/core/SourceKinds.h"
#include "app/core/TListNewProjectModel.h"
#include "app/lib/MainWindow.h"
#include "app/lib/THomePage.h"
#include "app/lib/TListNewProject.h"
#include "common/TestSupport.h"
#include "platform/ui/ScriptedUi.h"

#include <gtest/gtest.h>

namespace sourcekindstest {

TEST(SourceKinds, TwentySixRowsInTheirOrderWithTheirIndexes)
{
    const auto& rows = SourceKinds::rows();
    ASSERT_EQ(rows.size(), size_t(26));
    std::vector<int> indexes;
    for (const auto& r : rows)
        indexes.push_back(r.Index);
    // The Index is not the row's position: position 3 holds 21 and position 4 holds 3. Code that
    // has an Index must search for its row.
    EXPECT_EQ(indexes,
        std::vector<int>({ 0, 1, 2, 21, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 15, 19, 20, 22, 23,
            24, 25, 18, 17, 14 }));
    // Trailing blanks are part of the texts.
    EXPECT_EQ(rows[4].Driver, "ODBC Driver ");
    EXPECT_EQ(rows[25].Kind, "CDC");
    EXPECT_EQ(rows[3].LinkKind, SourceKind::Link::Vendor);
    EXPECT_EQ(rows[15].LinkKind, SourceKind::Link::Article);
}

// The home page's list of new projects names databases and formats: no connector library,
// no other product. The kind codes stored in projects stay as older projects hold them.
TEST(SourceKinds, TheHomePageNamesNoOtherProductAndTheStoredKindsStay)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    MainWindow w;
    w.show();
    THomePage* home = w.home();
    ASSERT_NE(home, nullptr);
    const TListNewProjectModel& list = *home->ListBox1->model();
    ASSERT_EQ(list.rowCount(), int(SourceKinds::rows().size()));
    QStringList kinds;
    for (int i = 0; i < list.rowCount(); ++i) {
        const tMenuProjectList* e = list.entry(i);
        ASSERT_NE(e, nullptr);
        // The stored codes are gathered apart from the shown texts, because codes such as
        // "SQLLite" are among the very names refused in File and DBOrg just below.
        kinds << e->DriverOrg;
        for (const QString& shown : { e->File, e->DBOrg })
            for (const char* name : { "CData", "VORANTE", "BRENVALE", "FireDAC", "SQLLite",
                     "ClientDataSet", "MemTable" })
                EXPECT_FALSE(shown.contains(QString::fromLatin1(name), Qt::CaseInsensitive))
                    << i << ": " << shown.toStdString();
    }
    for (const char* stored : { "CDATA", "CDS", "REST", "SQLLite", "MEM", "CDC" })
        EXPECT_TRUE(kinds.contains(QString::fromLatin1(stored))) << stored;
}

} // namespace sourcekindstest
