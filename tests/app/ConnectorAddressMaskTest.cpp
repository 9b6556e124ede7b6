// The REST-connector settings file's last line ("Mask IP") reaches the workbench: the main
// window's table tree shows remote-server addresses masked when the file says "1", and plainly
// when it says "0", has fewer lines or is missing.

#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "engine/core/ImportHost.h"
#include "platform/sys/Folders.h"
#include "platform/sys/SettingsStore.h"
#include "project/core/RowCipher.h"
#include "web/core/TAES256.h"
#include "widgets/core/TTreeViewImpCore.h"
#include "widgets/ui/TTreeViewImp.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace connectormasktest {

using testsupport::q;

struct MaskCase {
    const char* name;
    QStringList lines; // the values, each written encrypted; empty: no file
    bool masked;
};

class ConnectorAddressMask : public ::testing::TestWithParam<MaskCase> { };

TEST_P(ConnectorAddressMask, TheTreeMasksAddressesAsTheFileSays)
{
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui({}, [](plat::QtUi& qt) { registerAppDialogs(qt); });
    if (!GetParam().lines.isEmpty()) {
        // Written under the installation's certificate key, as the settings dialog writes it.
        plat::SettingsStore().writeString(
            RowCipher::settingsKeyPath(), q("AesCertKey"), q("installation cert key"));
        TAES256 writer;
        writer.SetKeyCert(q("installation cert key"));
        QDir().mkpath(plat::Folders::sharedDir());
        QFile f(plat::Folders::sharedDir() + q("/restclient.cfg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QString& v : GetParam().lines)
            f.write((writer.EncryptString(v, writer.KeyCert()) + q("\r\n")).toLatin1());
    }
    {
        ImportHost host;
        EXPECT_EQ(host.masksServerAddresses(), GetParam().masked);
    }
    MainWindow w;
    EXPECT_EQ(w.TreeViewImp1->core().MaskIP, GetParam().masked);
}

const MaskCase kMaskCases[] = {
    { "NoFile", {}, false },
    { "MaskOn", { q("http://h"), q("8080"), q("api"), q("stream"), q("1"), q("1") }, true },
    { "MaskOff", { q("http://h"), q("8080"), q("api"), q("stream"), q("1"), q("0") }, false },
    { "FiveLines", { q("http://h"), q("8080"), q("api"), q("stream"), q("1") }, false },
};

INSTANTIATE_TEST_SUITE_P(Files, ConnectorAddressMask, ::testing::ValuesIn(kMaskCases),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.name); });

} // namespace connectormasktest
