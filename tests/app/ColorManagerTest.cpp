// The main window gives the SQL editors their style colours: once shown it holds
// "ColorManager1" set to its style.

#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "platform/ui/ScriptedUi.h"
#include "sql/core/TColorManager.h"

#include <gtest/gtest.h>

namespace colormanagertest {

TEST(MainWindowColours, TheShownWindowHoldsTheStyleColoursOfTheSqlEditors)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    MainWindow w;
    EXPECT_EQ(w.findChild<TColorManager*>("ColorManager1"), nullptr);
    w.show();
    auto* cm = w.findChild<TColorManager*>("ColorManager1");
    ASSERT_NE(cm, nullptr);
    // The window's style (dark by default): aqua identifiers, else blue.
    EXPECT_EQ(cm->StyleIdentifierAttriForeground, cm->Dark ? plat::clAqua : plat::clBlue);
    EXPECT_EQ(cm->StyleSymbolAttributeForeground, plat::clRed);
    // Applying a style again reuses the one instance.
    const bool dark = cm->Dark;
    EXPECT_EQ(TColorManager::Install(&w, !dark, plat::clWhite), cm);
    EXPECT_EQ(cm->StyleIdentifierAttriForeground, dark ? plat::clBlue : plat::clAqua);
    EXPECT_EQ(cm->StyleStringAttriForeground, plat::clWhite);
    EXPECT_EQ(w.findChildren<TColorManager*>().size(), 1);
}

} // namespace colormanagertest
