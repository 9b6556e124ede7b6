// The templates shipped in data/TEMPLATE, as a fresh install finds them: the home page's
// gallery lists them, each one reads as a template, and a project made from the customers
// template on another origin folder and another SQLite database runs, its rows read back.
#include "app/core/TListNewProjectModel.h"
#include "app/lib/MainWindow.h"
#include "app/lib/THomePage.h"
#include "app/lib/TListNewProject.h"
#include "common/TestSupport.h"
#include "engine/core/ImportHost.h"
#include "engine/core/SampleProject.h"
#include "platform/db/Connection.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/RowCipher.h"
#include "project/core/TImportManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

namespace shippedtemplatestest {

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// The source tree's data folder, the one a build without an install runs from.
QString sourceData()
{
    return QDir::cleanPath(
        QDir(testsupport::fixturePath(s("app"), QString())).filePath(s("../../../data")));
}

QStringList clientIds(const QString& folder)
{
    plat::Connection c;
    c.setDriverName(s("SQLite"));
    c.setParamValue(s("Database"), QDir(folder).filePath(s("sample.sqlite")));
    c.Open();
    QStringList out;
    for (const auto& row : c.queryRows(s("SELECT ID FROM CLIENTI ORDER BY ID")))
        out << row.value(0).toString();
    return out;
}

} // namespace

TEST(ShippedTemplates, TheGalleryListsThemAndTheCustomersTemplateMakesAProjectThatRuns)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    plat::installSqliteFilterEvaluator();
    RowCipher::setKey({}); // the installation's own key, as a fresh install has it
    const QString data = sourceData();
    ASSERT_TRUE(QFileInfo(data + s("/TEMPLATE")).isDir()) << data.toStdString();
    qputenv("CALPURNA_PROGRAM_DIR", data.toLocal8Bit());

    const QString customers = data + s("/TEMPLATE/Clienti CSV in SQLite.TTD");
    {
        MainWindow w;
        w.show();
        THomePage* home = w.home();
        ASSERT_NE(home, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return home->ListNewProject1->count() >= 1; }, 5000));
        QStringList listed;
        for (int i = 0; i < home->ListNewProject1->count(); ++i)
            listed << QFileInfo(home->ListNewProject1->model()->entry(i)->File).fileName();
        EXPECT_TRUE(listed.contains(s("Clienti CSV in SQLite.TTD")))
            << listed.join(',').toStdString();
        // Every shipped template reads whole, with its description for the template window.
        for (const QString& name :
            QDir(data + s("/TEMPLATE")).entryList({ s("*.TTD") }, QDir::Files)) {
            const auto content = TImportManager::ReadTemplate(data + s("/TEMPLATE/") + name);
            EXPECT_FALSE(content.message.isEmpty()) << name.toStdString();
        }
    }
    qputenv("CALPURNA_PROGRAM_DIR", folders.program().toLocal8Bit());

    // Another origin (8 customers, 6 with a city) and another, empty database.
    const QString origin = folders.root() + s("/src");
    const QString dest = folders.root() + s("/dst");
    SampleProject::write(origin, 8);
    SampleProject::write(dest, 1);
    QFile::remove(dest + s("/clienti.csv"));
    {
        ImportHost host;
        ASSERT_TRUE(
            host.manager().NewProjectFromTemplate(customers, origin, dest + s("/sample.sqlite")));
        EXPECT_EQ(host.manager().GetProjectFileName(), dest + s("/CLIENTI.tsp"));
    }
    ImportHost runner;
    QStringList log;
    ASSERT_TRUE(runner.runProject(dest + s("/CLIENTI.tsp"), QString(), &log))
        << runner.manager().RunError.toStdString() << log.join('\n').toStdString();
    EXPECT_EQ(clientIds(dest), (QStringList { s("1"), s("2"), s("3"), s("5"), s("6"), s("7") }));
    EXPECT_TRUE(clientIds(origin).isEmpty());
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join('\n').toStdString();
}

// The gallery names a template as the user saved it, without the file's extension, and a
// template with no thumbnail beside it still gets a picture in its card.
TEST(ShippedTemplates, TheGalleryShowsATemplateByItsNameWithAPicture)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    const QString data = sourceData();
    ASSERT_FALSE(QFileInfo::exists(data + s("/TEMPLATE/Clienti CSV in SQLite.PNG")));
    qputenv("CALPURNA_PROGRAM_DIR", data.toLocal8Bit());
    MainWindow w;
    w.resize(1280, 760);
    w.show();
    TListNewProject* gallery = w.home()->ListNewProject1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return gallery->count() >= 1; }, 5000));
    qputenv("CALPURNA_PROGRAM_DIR", folders.program().toLocal8Bit());
    int row = -1;
    for (int i = 0; i < gallery->count(); ++i)
        if (QFileInfo(gallery->model()->entry(i)->File).fileName()
            == s("Clienti CSV in SQLite.TTD"))
            row = i;
    ASSERT_GE(row, 0);
    const QModelIndex index = gallery->model()->index(row);
    EXPECT_EQ(index.data(Qt::DisplayRole).toString(), s("Clienti CSV in SQLite"));
    EXPECT_EQ(
        index.data(Qt::ToolTipRole).toString(), data + s("/TEMPLATE/Clienti CSV in SQLite.TTD"));

    const QRect card = gallery->visualRect(index);
    ASSERT_FALSE(card.isEmpty());
    // The picture square of the card, against the card's own background; the list lays its
    // items out after it shows, so the count is taken once it has painted.
    auto drawnPixels = [&] {
        const QImage image = gallery->viewport()->grab().toImage();
        const qreal scale = image.devicePixelRatio();
        const QColor background
            = image.pixelColor(int((card.right() - 4) * scale), int((card.bottom() - 4) * scale));
        int n = 0;
        for (int y = card.top() + 4; y < card.top() + 44; ++y)
            for (int x = card.left() + 4; x < card.left() + 44; ++x)
                n += image.pixelColor(int(x * scale), int(y * scale)) != background;
        return n;
    };
    int drawn = 0;
    (void)QTest::qWaitFor([&] { return (drawn = drawnPixels()) > 40 * 40 / 2; }, 3000);
    EXPECT_GT(drawn, 40 * 40 / 2) << "the card's picture square is empty";
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join('\n').toStdString();
}

} // namespace shippedtemplatestest
