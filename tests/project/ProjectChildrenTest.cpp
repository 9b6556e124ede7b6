// The catalogue load at start, the services the endpoints ask of the project, and the
// rules that act as soon as a rule file is loaded.

#include "common/TestFiles.h"
#include "common/TestSupport.h"
#include "expr/core/TExpressionBuilSync.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "project/core/CommandButton.h"
#include "project/core/RuleLine.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace projectchildrentest {

using testsupport::q;
using testsupport::writeFile;

namespace {

struct Button : CommandButton {
    QString text;
    QString caption() const override { return text; }
    void setCaption(const QString& t) override { text = t; }
    void setEnabled(bool) override { }
    void setVisible(bool) override { }
    void setOnClick(ClickEvent) override { }
};

} // namespace

TEST(ProjectChildren, LoadChildrenLogsTheFirstMissingCatalogueFile)
{
    testsupport::ScopedFolders folders;
    const QString macro = folders.program() + q("/macro");
    QDir().mkpath(macro);
    writeFile(macro + q("/macro.txt"), "");
    writeFile(macro + q("/func.txt"), "");

    TMemoReport log;
    TImportManager pm;
    pm.MemoInfo = &log;
    pm.LoadChildren();
    ASSERT_EQ(log.FullList().size(), 1);
    EXPECT_TRUE(log.FullList().at(0).startsWith(q("[E102] file func not found [")));
    EXPECT_TRUE(log.FullList().at(0).contains(q("canexecutelist.txt")));
    EXPECT_FALSE(pm.getfunction_builder()->IsLoading());

    writeFile(macro + q("/canexecutelist.txt"), "");
    pm.LoadChildren();
    pm.getfunction_builder()->WaitForLoad(10000);
    EXPECT_EQ(log.FullList().size(), 1); // all three there: loaded, nothing logged
}

TEST(ProjectChildren, EndpointServices)
{
    testsupport::ScopedFolders folders;
    TImportManager pm;
    Button start;
    pm.SetAvvioCaption(q("x")); // no button bound: nothing happens
    pm.Avvio = &start;
    pm.SetAvvioCaption(q("Avvio aggiornamento"));
    EXPECT_EQ(start.text, q("Avvio aggiornamento"));

    plat::MemTable t;
    t.FieldDefs().Add(q("A"), plat::FieldType::ftInteger);
    t.CreateDataSet();
    t.AppendRecord({ 7 });
    const QString file = folders.root() + q("/dest.json");
    pm.WriteTableJSONArray(&t, file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(f.readAll()).toVariant().toList().size(), 1);
    EXPECT_FALSE(pm.Importazione_hide()); // the silent mode it used is given back
}

TEST(ProjectChildren, InitialFilterRulesActWhenARuleFileIsLoaded)
{
    testsupport::ScopedFolders folders;
    TImportManager pm;
    int handed = 0;
    pm.DBGridRulesSet = [&](QObject*, const QStringList&) { ++handed; };
    tRegola filter(kindNumber(RuleKind::InitialFilter), q(" "), q(" "), q("A = 1") + QChar(0x0004),
        plat::clBlack, q("Tahoma"), true);
    const QString file = folders.root() + q("/r.rts");
    writeFile(file, (RuleLine::Write(filter) + q("\r\n")).toUtf8());
    pm.LoadRegoleFromFileName(file, true);
    EXPECT_EQ(pm.MapRegole.size(), 1u);
    EXPECT_EQ(handed, 1); // the grids got the filter rules of the loaded file
}

} // namespace projectchildrentest
