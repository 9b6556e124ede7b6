// Project templates end to end through the real project code: a project of a delimited
// origin and a memory-table destination saved as a template, a new project made from it in
// another folder on another origin, run as the program runs projects, and the destination
// rows read back from its file; and the templates that must be refused before the open
// project is touched.

#include "common/ListedHost.h"
#include "common/TemplateVariant.h"
#include "common/TestFiles.h"
#include "common/TestSupport.h"
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "platform/db/DataSetStream.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/RowCipher.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace templateruntest {

using testsupport::writeFile;

QString qs(const char* s)
{
    return QString::fromUtf8(s);
}

// The rows of a memory-table file as "ID:NOME", in file order.
QStringList binRows(const QString& file)
{
    plat::MemTable t;
    t.LoadFromFile(file, plat::MemTable::StorageFormat::sfBinary);
    QStringList out;
    for (t.First(); !t.Eof(); t.Next())
        out << t.FieldByName(qs("ID"))->AsString() + qs(":")
                + t.FieldByName(qs("NOME"))->AsString();
    return out;
}

class Templates : public ::testing::Test {
protected:
    Templates()
    {
        RowCipher::setKey(QByteArray(32, 't'));
        writeFile(path("src/clienti.csv"), "ID;NOME\r\n1;Anna\r\n2;Bruno\r\n");
        plat::MemTable layout;
        layout.FieldDefs().Add(qs("ID"), plat::FieldType::ftInteger);
        layout.FieldDefs().Add(qs("NOME"), plat::FieldType::ftString, 40);
        layout.CreateDataSet();
        QDir().mkpath(path("d0"));
        layout.SaveToFile(path("d0/clienti.bin"), plat::MemTable::StorageFormat::sfBinary);

        // The project as the window makes it: one phase, two field copies.
        testsupport::ListedHost host;
        TImportManager& pm = host.manager();
        TImporter& org = host.origin();
        TImporter& dest = host.destination();
        makeProject(host);
        pm.SetProjectFileName(path("d0/clienti.tsp"));
        EXPECT_TRUE(pm.Save(false, true));
        dest.OpenTableR(dest.TableName, 0);
        const TStateProject state = pm.GetStato();
        QDir().mkpath(QFileInfo(tpl).absolutePath());
        pm.SaveProjectAsTemplate(tpl);
        EXPECT_EQ(pm.GetStato(), state);
        org.SetActive(false);
        dest.SetActive(false);
    }

    QString path(const char* name) const { return dir.filePath(qs(name)); }

    // The project as the window makes it: one phase "Clienti" from the delimited files of
    // "src" into the memory table of "d0", two field copies.
    void makeProject(testsupport::ListedHost& host)
    {
        TImportManager& pm = host.manager();
        TImporter& org = host.origin();
        TImporter& dest = host.destination();
        org.SetActive(true);
        dest.SetActive(true);
        EXPECT_TRUE(pm.NewImport(qs("Clienti")));
        EXPECT_TRUE(host.chooseKind(org, qs("CSV,TXT")));
        EXPECT_TRUE(host.chooseKind(dest, qs("FDMemDataSet *.bin")));
        org.PathDatabase = path("src");
        org.PathDatabaseOld.clear();
        org.TableName = qs("clienti.csv");
        dest.PathDatabase = path("d0");
        dest.PathDatabaseOld.clear();
        dest.TableName = qs("clienti.bin");
        pm.AddRegola(qs("ID"), qs("ID"), QString(), false);
        pm.AddRegola(qs("NOME"), qs("NOME"), QString(), false);
        pm.SaveCurImport(qs("Clienti"));
    }

    // A copy of the good template with one text field changed.
    QString variant(const char* name, const char* field, const QString& value)
    {
        return testsupport::templateVariant(tpl, path(name), field, value);
    }

    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    // Outside the program's TEMPLATE folder: checked like any other.
    QString tpl = dir.filePath(qs("elsewhere/clienti.TTD"));
};

TEST_F(Templates, AProjectMadeFromATemplateRunsOnTheChosenOriginIntoTheChosenFolder)
{
    ASSERT_TRUE(QFileInfo::exists(tpl));
    const TImportManager::TemplateContent c = TImportManager::ReadTemplate(tpl);
    EXPECT_EQ(c.extDest, qs("BIN"));
    EXPECT_EQ(c.destName, qs("clienti.bin"));
    EXPECT_TRUE(c.layoutName.isEmpty());
    EXPECT_EQ(c.destination->FieldDefs().Count(), 2);

    writeFile(path("src2/clienti.csv"), "ID;NOME\r\n3;Carla\r\n4;Dario\r\n5;Elena\r\n");
    QDir().mkpath(path("d1"));
    {
        testsupport::ListedHost host;
        TImportManager& pm = host.manager();
        EXPECT_EQ(host.manager().TemplatePhaseKind(tpl, 0), qs("CSV"));
        EXPECT_EQ(host.manager().TemplatePhaseKind(tpl, 1), qs("BIN"));
        ASSERT_TRUE(pm.NewProjectFromTemplate(tpl, path("src2"), path("d1")));
        EXPECT_EQ(pm.GetProjectFileName(), path("d1/clienti.tsp"));
        EXPECT_EQ(pm.GetStato(), spSaved);
        EXPECT_EQ(pm.PhaseNames(), QStringList { qs("Clienti") });
        EXPECT_EQ(pm.MapRegole.size(), 2u);
    }
    ASSERT_TRUE(QFileInfo::exists(path("d1/clienti.tsp")));
    ASSERT_TRUE(QFileInfo::exists(path("d1/clienti.bin")));
    EXPECT_TRUE(binRows(path("d1/clienti.bin")).isEmpty());

    ImportHost runner;
    QStringList log;
    ASSERT_TRUE(runner.runProject(path("d1/clienti.tsp"), QString(), &log))
        << runner.manager().RunError.toStdString() << log.join('\n').toStdString();
    EXPECT_EQ(binRows(path("d1/clienti.bin")),
        (QStringList { qs("3:Carla"), qs("4:Dario"), qs("5:Elena") }));
    // The template's own project and destination stay as they were.
    EXPECT_TRUE(binRows(path("d0/clienti.bin")).isEmpty());
    EXPECT_TRUE(ui->failures().isEmpty());
}

TEST_F(Templates, ABadTemplateIsRefusedBeforeTheOpenProjectIsTouched)
{
    QDir().mkpath(path("d1"));
    QDir().mkpath(path("outside"));
    plat::MemTable noProject;
    noProject.FieldDefs().Add(qs("DESTNAME"), plat::FieldType::ftString, 250);
    noProject.CreateDataSet();
    noProject.Append();
    noProject.FieldByName(qs("DESTNAME"))->setAsString(qs("x.bin"));
    noProject.Post();
    noProject.SaveToFile(path("noproject.TTD"), plat::MemTable::StorageFormat::sfBinary);
    writeFile(path("garbage.TTD"), "not a dataset at all");

    const struct {
        const char* name;
        QString file;
        QString dest;
    } cases[] = {
        { "no PROGETTO", path("noproject.TTD"), path("d1") },
        { "not a dataset", path("garbage.TTD"), path("d1") },
        { "missing file", path("nothing.TTD"), path("d1") },
        { "DESTNAME leaving the folder", variant("up.TTD", "DESTNAME", qs("../outside/x.bin")),
            path("d1") },
        { "DESTNAME dot-dot", variant("dots.TTD", "DESTNAME", qs("..")), path("d1") },
        { "DESTNAME absolute", variant("abs.TTD", "DESTNAME", path("outside/x.bin")), path("d1") },
        { "TRACCIATONAME leaving the folder",
            variant("layout.TTD", "TRACCIATONAME", qs("../outside/l.bin")), path("d1") },
        { "destination folder missing", tpl, path("no-such-folder") },
    };
    for (const auto& c : cases) {
        testsupport::ListedHost host;
        TImportManager& pm = host.manager();
        host.openProject(path("d0/clienti.tsp"));
        const int asked = int(ui->questions().size());
        EXPECT_FALSE(pm.NewProjectFromTemplate(c.file, path("src"), c.dest)) << c.name;
        // One message says why; the open project is the one that was open.
        ASSERT_EQ(int(ui->questions().size()), asked + 1) << c.name;
        const auto& q = ui->questions().back();
        if (QString(c.name).startsWith(qs("destination")))
            EXPECT_EQ(q.text, qs("Path o file non valido")) << c.name;
        else
            EXPECT_TRUE(q.text.startsWith(qs("File template non valido"))) << c.name;
        EXPECT_EQ(pm.GetProjectFileName(), path("d0/clienti.tsp")) << c.name;
        EXPECT_EQ(pm.PhaseNames(), QStringList { qs("Clienti") }) << c.name;
        EXPECT_EQ(pm.MapRegole.size(), 2u) << c.name;
    }
    EXPECT_FALSE(QFileInfo::exists(path("outside/x.bin")));
    EXPECT_FALSE(QFileInfo::exists(path("outside/l.bin")));
    EXPECT_TRUE(QDir(path("d1")).isEmpty());
}

TEST_F(Templates, FilesAlreadyInTheFolderAreReplacedOnlyWhenTheUserAgrees)
{
    QDir().mkpath(path("d1"));
    writeFile(path("d1/clienti.bin"), "precious");
    ImportHost host;
    TImportManager& pm = host.manager();
    ui->answerConfirm(plat::Ui::Answer::No);
    EXPECT_FALSE(pm.NewProjectFromTemplate(tpl, path("src"), path("d1")));
    QFile f(path("d1/clienti.bin"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("precious"));
    f.close();
    EXPECT_FALSE(QFileInfo::exists(path("d1/clienti.tsp")));
    ui->answerConfirm(plat::Ui::Answer::Yes);
    EXPECT_TRUE(pm.NewProjectFromTemplate(tpl, path("src"), path("d1")));
    EXPECT_TRUE(binRows(path("d1/clienti.bin")).isEmpty());
    EXPECT_TRUE(ui->allAnswered());
}

// The template window's choice goes to the same creation; cancelled, nothing happens.
TEST_F(Templates, TheTemplateWindowHandsItsChoiceToTheCreation)
{
    QDir().mkpath(path("d2"));
    ImportHost host;
    TImportManager& pm = host.manager();
    ui->answerDialog(qs("TTemplateList"), {});
    EXPECT_FALSE(pm.NewProjectTemplate(tpl));
    plat::Ui::DialogResult ok;
    ok.accepted = true;
    ok.outputs = { { qs("templateFile"), tpl }, { qs("origin"), path("src") },
        { qs("destination"), path("d2") } };
    ui->answerDialog(qs("TTemplateList"), ok);
    EXPECT_TRUE(pm.NewProjectTemplate());
    EXPECT_EQ(ui->questions().front().inputs.value(qs("templateFile")).toString(), tpl);
    EXPECT_TRUE(QFileInfo::exists(path("d2/clienti.tsp")));
    EXPECT_TRUE(ui->allAnswered());
}

// A template saved from a project protected by a password and never saved: the project made
// from it asks for that password and then reads its phase (its kinds and rules) whole; without
// the password nothing is made and no project file is written.
TEST_F(Templates, AProtectedNeverSavedProjectMakesATemplateThatAsksForItsPassword)
{
    const QString protectedTpl = path("elsewhere/protetto.TTD");
    {
        testsupport::ListedHost host;
        TImportManager& pm = host.manager();
        TImporter& org = host.origin();
        TImporter& dest = host.destination();
        makeProject(host);
        pm.SetProjectPassword(qs("segreto"));
        dest.OpenTableR(dest.TableName, 0);
        pm.SaveProjectAsTemplate(protectedTpl);
        org.SetActive(false);
        dest.SetActive(false);
    }
    QDir().mkpath(path("d3"));
    {
        ImportHost host;
        ui->answerPassword(std::nullopt);
        EXPECT_FALSE(host.manager().NewProjectFromTemplate(protectedTpl, path("src"), path("d3")));
        EXPECT_FALSE(QFileInfo::exists(path("d3/clienti.tsp")));
    }
    {
        testsupport::ListedHost host;
        TImportManager& pm = host.manager();
        // The empty destination file the first try wrote is replaced.
        ui->answerConfirm(plat::Ui::Answer::Yes);
        ui->answerPassword(qs("segreto"));
        ASSERT_TRUE(pm.NewProjectFromTemplate(protectedTpl, path("src"), path("d3")));
        EXPECT_EQ(pm.PhaseNames(), QStringList { qs("Clienti") });
        EXPECT_EQ(pm.MapRegole.size(), 2u);
        EXPECT_EQ(pm.TemplatePhaseKind(protectedTpl, 0), qs("CSV"));
        EXPECT_EQ(host.destination().TipoFile, qs("BIN"));
        EXPECT_TRUE(pm.HasProjectPassword());
    }
    EXPECT_TRUE(QFileInfo::exists(path("d3/clienti.tsp")));
    EXPECT_TRUE(ui->allAnswered());
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

} // namespace templateruntest
