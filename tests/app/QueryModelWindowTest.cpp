// The main window places the origin's query model: handed to the origin endpoint at start
// (through the endpoint's interface), linked to the origin field list, its select list one
// item a line; the SQL editor's naming rules follow a linked model's local-SQL flag.
#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "endpoints/core/QueryModelLink.h"
#include "endpoints/core/TImporter.h"
#include "platform/ui/ScriptedUi.h"
#include "query/core/TQueryManagerQV.h"
#include "sql/core/TSynMemoSQLCore.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/ui/ImportLists.h"

#include <gtest/gtest.h>

namespace querymodelwindowtest {

TEST(QueryModelWindow, MainWindowLinksItsModelToTheOrigin)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    MainWindow w;
    ASSERT_NE(w.QueryManagerQV1, nullptr);
    EXPECT_TRUE(w.QueryManagerQV1->CampiIncollonati);
    EXPECT_EQ(w.ImporterOrg->QueryManager, static_cast<QueryModelLink*>(w.QueryManagerQV1));
    EXPECT_EQ(w.ImporterDest->QueryManager, nullptr);
    EXPECT_EQ(w.Lists->ListFieldOrg()->QueryManagerQV, w.QueryManagerQV1);
    EXPECT_EQ(w.Lists->ListFieldDest()->QueryManagerQV, nullptr);

    // The endpoint's table-name handler reaches the window's model through the interface.
    w.ImporterOrg->LinkFixNameTable(true);
    EXPECT_TRUE(w.QueryManagerQV1->OnFixNameTable);
    w.ImporterOrg->LinkFixNameTable(false);
    EXPECT_FALSE(w.QueryManagerQV1->OnFixNameTable);
}

TEST(QueryModelWindow, SqlEditorNamesFollowTheLinkedModel)
{
    TSynMemoSQLCore editor;
    EXPECT_FALSE(editor.UseLocalSQL());
    EXPECT_EQ(editor.FixName(QStringLiteral("my file.csv")), QStringLiteral("my file.csv"));
    TQueryManagerQV model;
    editor.QueryManagerQV = &model;
    EXPECT_FALSE(editor.UseLocalSQL());
    model.SetUseLocalSQL(true);
    EXPECT_TRUE(editor.UseLocalSQL());
    EXPECT_EQ(editor.FixName(QStringLiteral("my file.csv")),
        TSynMemoSQLCore::FixName(QStringLiteral("my file.csv"), true));
    EXPECT_NE(editor.FixName(QStringLiteral("my file.csv")), QStringLiteral("my file.csv"));
}

} // namespace querymodelwindowtest
