// The table DDL viewer and the mapping-file editor, offscreen: the viewer opened through the
// inspector on an SQLite table, switching mappings, the script form and an external mapping
// file; the editor listing the configured names, writing an empty map for an unknown one,
// and an edited mapping saved and used by the generator, the program's folder untouched.
#include "app/lib/AppDialogs.h"
#include "common/ShippedLanguage.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "dbobjects/core/TImportInfo.h"
#include "dbobjects/core/TSQLConvert.h"
#include "dbobjects/ui/TMappingsave.h"
#include "dbobjects/ui/TSQLTabDlg.h"
#include "endpoints/EndpointFixture.h"
#include "endpoints/core/DataSourceLink.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/FieldType.h"
#include "platform/sys/Folders.h"
#include "platform/sys/IniFile.h"
#include "sql/ui/TSynMemoSQL.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace ddlwindowstest {

using testsupport::q;

namespace {

// Qt sends activated only for a choice made by the user, and setCurrentIndex alone does not send
// it, so the signal is emitted by hand. It goes out even when the entry is already the current
// one. The ASSERT leaves only this helper: the calling test goes on after a missing entry, with
// the failure recorded.
void choose(QComboBox* box, const QString& text)
{
    const int i = box->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    box->setCurrentIndex(i);
    emit box->activated(i);
}

// Hashes the name and the bytes of each readable file directly in the folder, in name order, so
// two calls give the same digest when nothing changed. An added, renamed or rewritten file changes
// it. Subfolders are not entered, and an empty folder gives the hash of no input.
QByteArray digest(const QString& folder)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly)) {
            h.addData(name.toUtf8());
            h.addData(f.readAll());
        }
    }
    return h.result();
}

// The data source of a window that shows the endpoint's table.
class Source : public DataSourceLink {
public:
    void setDataSet(plat::DataSet* ds) override { m_ds = ds; }
    plat::DataSet* dataSet() const override { return m_ds; }

private:
    plat::DataSet* m_ds = nullptr;
};

// An importer with DDLV open on an SQLite file, ready for ShowSQL. The members are built in the
// order declared below and destroyed in reverse, so source and the temporary folder outlive the
// endpoint that uses them.
struct Viewer {
    Viewer()
    {
        ep.imp.DataSource = &source;
        ep.imp.SetActive(true);
        ep.chooseKind("SQLLite Native");
        {
            // This connection only creates the table; it is gone at the end of the block, before
            // the endpoint's own connection opens the same file.
            plat::Connection c;
            c.setDriverName(q("SQLite"));
            c.setParamValue(q("Database"), dir.filePath(q("v.db")));
            c.Open();
            c.ExecSQL(q("CREATE TABLE DDLV (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30), "
                        "PREZZO DOUBLE)"));
        }
        plat::Connection& c = *ep.imp.Connection;
        c.setParamValue(q("Database"), dir.filePath(q("v.db")));
        c.Open();
        ep.imp.PathDatabase = dir.filePath(q("v.db"));
        ep.imp.ListTable->Add(q("DDLV"));
        // The result and the error text are kept because gtest's ASSERT macros cannot be used in a
        // constructor; the test that needs the table open asserts on them.
        opened = ep.imp.OpenTableR(q("DDLV"), -1);
        error = ep.imp.OpenError;
        ep.imp.SetImportInfo(&info);
    }
    testsupport::ScopedFolders folders;
    // The tests compare Italian texts, such as the "Carica da file esterno" entry, so the language
    // is fixed here.
    testsupport::ShippedLanguage italian { "it" };
    testsupport::ScopedWindowUi ui { { q("TSQLTabDlg"), q("TMappingsave") },
        [](plat::QtUi& qt) { registerAppDialogs(qt); } };
    QTemporaryDir dir;
    Source source;
    EndpointFixture ep;
    bool opened = false;
    QString error;
    TImportInfo info;
};

TEST(DdlWindows, ViewerSwitchesMappingsFormsAndAnExternalFile)
{
    Viewer v;
    const plat::DataSet* open = v.ep.imp.DataSource ? v.ep.imp.DataSource->dataSet() : nullptr;
    ASSERT_TRUE(v.opened) << v.error.toStdString();
    ASSERT_TRUE(open && open->Active());
    QTemporaryDir external;
    {
        // The block closes the file, which flushes QFile's buffer, before the viewer reads it.
        QFile f(external.filePath(q("MYDB.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One line for each type DDLV needs. NOME has length 30, so VARCHAR2(<SIZE>) must come out
        // as VARCHAR2(30); ID becomes NUMBER(9) and PREZZO BINARY_DOUBLE.
        f.write(
            "ftInteger=NUMBER(9)\r\nftWideString=VARCHAR2(<SIZE>)\r\nftFloat=BINARY_DOUBLE\r\n");
    }
    struct Shown {
        const char* mapping;
        const char* text;
    };
    // What the viewer shows for the dialects the tests run: the names as the database finds
    // them, unquoted.
    const Shown golden[] = {
        { "FB",
            "CREATE TABLE DDLV\n(\nID INTEGER DEFAULT 0 NOT NULL\n,NOME "
            "VARCHAR(30)\n,PREZZO DOUBLE PRECISION\n,PRIMARY KEY (ID)\n)\nGO" },
        { "PG",
            "CREATE TABLE DDLV\n(\nID INTEGER DEFAULT 0 NOT NULL\n,NOME "
            "VARCHAR(30)\n,PREZZO DOUBLE PRECISION\n,PRIMARY KEY (ID)\n)\nGO" },
        { "MYSQL",
            "CREATE TABLE DDLV\n(\nID INT DEFAULT 0 NOT NULL\n,NOME VARCHAR(30)\n,"
            "PREZZO DOUBLE\n,PRIMARY KEY (ID)\n)\nGO" },
        { "SQLLite",
            "CREATE TABLE DDLV\n(\nID INTEGER DEFAULT 0 NOT NULL\n,NOME "
            "VARCHAR(30)\n,PREZZO DOUBLE\n,PRIMARY KEY (ID)\n)\nGO" },
    };
    // Filled by the callback below through references and checked once ShowSQL has returned, so
    // they have to be declared outside it.
    QStringList seen;
    QString external1, cancelled, oraTwice;
    bool wrapped = false;
    // Starts at a count no text box can have, so a callback that never ran is not taken for an
    // empty list.
    int infoLines = -1;
    v.ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TSQLTabDlg*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->MappingBox()->currentText(), q("FB"));
        EXPECT_EQ(
            d->MappingBox()->itemText(d->MappingBox()->count() - 1), q("Carica da file esterno"));
        for (const Shown& s : golden) {
            choose(d->MappingBox(), q(s.mapping));
            seen << d->Memo()->text();
        }
        // Wraps the current statement in the script tags, then takes them off again, because the
        // texts read further down are compared without them.
        d->ScriptBox()->setChecked(true);
        const QString text = d->Memo()->text();
        wrapped = text.startsWith(q("<SCRIPT>\n")) && text.endsWith(q("\n</SCRIPT>"));
        d->ScriptBox()->setChecked(false);
        // A mapping without a type map: every type unmapped, listed below, twice for two
        // generations.
        choose(d->MappingBox(), q("Ora"));
        // Moves away and back, so that Ora is generated a second time.
        choose(d->MappingBox(), q("FB"));
        choose(d->MappingBox(), q("Ora"));
        oraTwice = d->Memo()->text();
        infoLines = d->InfoMemo()->blockCount();
        // The answer has to be waiting before the entry is chosen, since choosing it is what asks
        // for the file.
        v.ui->answerFile(external.filePath(q("MYDB.txt")));
        choose(d->MappingBox(), q("Carica da file esterno"));
        external1 = d->Memo()->text();
        // An empty name is a cancelled file question: the viewer must keep the statement it
        // already shows.
        v.ui->answerFile(QString());
        // If the box still stands on this entry, setCurrentIndex changes nothing, and only the
        // activated signal sent by choose asks for the file again.
        choose(d->MappingBox(), q("Carica da file esterno"));
        cancelled = d->Memo()->text();
        d->accept();
    });
    v.info.ShowSQL(q("DDLV"));
    EXPECT_TRUE(v.ui->allDriven());
    // Stops here on a short list, because the loop below indexes all four entries.
    ASSERT_EQ(seen.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(seen[i], q(golden[i].text)) << golden[i].mapping;
    EXPECT_TRUE(wrapped);
    EXPECT_TRUE(oraTwice.contains(q("NOME ftWideStringErrore campo non mappato")))
        << oraTwice.toStdString();
    // Three columns without a mapping in each of two Ora generations: 3 x 2 = 6 lines. The FB
    // choice between them neither adds lines nor clears the list.
    EXPECT_EQ(infoLines, 6);
    EXPECT_EQ(external1,
        q("CREATE TABLE DDLV\n(\nID NUMBER(9) DEFAULT 0 NOT NULL\n,NOME VARCHAR2(30)\n,"
          "PREZZO BINARY_DOUBLE\n,PRIMARY KEY (ID)\n)\nGO"));
    EXPECT_EQ(cancelled, external1);
}

// The importer is set but no table was opened on it, so choosing a mapping has no columns to work
// from: both the statement and the list of unmapped fields stay empty.
TEST(DdlWindows, ViewerWithoutAnOpenTableShowsNothing)
{
    testsupport::ScopedFolders folders;
    testsupport::ShippedLanguage italian("it");
    EndpointFixture ep;
    TSQLTabDlg d;
    d.Importer = &ep.imp;
    d.TableName = q("X");
    d.show();
    choose(d.MappingBox(), q("PG"));
    EXPECT_TRUE(d.Memo()->text().isEmpty());
    EXPECT_EQ(d.InfoMemo()->toPlainText(), QString());
}

TEST(DdlWindows, MappingEditorSavesIntoTheUserFolderAndTheGeneratorUsesIt)
{
    Viewer v;
    const QString programMapping = plat::Folders::mappingDir();
    // Taken before the editor runs and compared after the save, to show that saving left the
    // program's mapping files as they were.
    const QByteArray before = digest(programMapping);
    {
        plat::IniFile ini(plat::Folders::userDir() + q("/lotrax.ini"));
        // The empty name between the two commas must be dropped: the editor is expected to list
        // PG, NEWMAP and FB.
        ini.WriteString(q("Main"), q("Driver_SQL"), q("PG,,NEWMAP,FB"));
    }
    // The editor is what TSQLConvert::Mapping opens.
    bool saved = false;
    QStringList items;
    int fallbackRows = -1;
    v.ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TMappingsave*>(w);
        ASSERT_NE(d, nullptr);
        for (int i = 0; i < d->cboMapping->count(); ++i)
            items << d->cboMapping->itemText(i);
        // A name without a type map shows the fallback's entries and writes nothing.
        choose(d->cboMapping, q("NEWMAP"));
        fallbackRows = d->TypeMap->rowCount();
        choose(d->cboMapping, q("PG"));
        // The row is found by the type name stored under Qt::UserRole in the first column, not by
        // its position or shown text; the second column holds the database type to edit.
        for (int r = 0; r < d->TypeMap->rowCount(); ++r)
            if (d->TypeMap->item(r, 0)->data(Qt::UserRole).toString() == q("ftInteger"))
                d->TypeMap->item(r, 1)->setText(q("INT4"));
        d->MAutoInc->setText(q("CREATE SEQUENCE <NAME> START WITH 5"));
        // Checked first because a disabled button ignores the click, and the save would then be
        // missing without a clear reason.
        EXPECT_TRUE(d->Button1->isEnabled());
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        saved = true;
        // The button has already written the files, so leaving through reject does not undo the
        // save.
        d->reject();
    });
    dbobjects::TSQLConvert::Mapping();
    EXPECT_TRUE(v.ui->allDriven());
    EXPECT_TRUE(saved);
    EXPECT_EQ(items, (QStringList { q("PG"), q("NEWMAP"), q("FB") }));
    EXPECT_GT(fallbackRows, 30);
    EXPECT_FALSE(QFile::exists(plat::Folders::userDir() + q("/mapping/NEWMAP.txt")));
    EXPECT_TRUE(QFile::exists(plat::Folders::userDir() + q("/mapping/PG.txt")));
    EXPECT_TRUE(QFile::exists(plat::Folders::userDir() + q("/mapping/PG_SeqAutoInc.txt")));
    EXPECT_EQ(digest(programMapping), before);

    dbobjects::TSQLConvert g;
    ASSERT_TRUE(g.UpdateDriver(q("PG")));
    g.Clear();
    // Table and column, separated by a semicolon. This rule makes ID an auto-increment column,
    // which brings the sequence and trigger scripts checked below; the sequence name G_TID joins
    // G_, T and ID.
    g.ListRulesAutoInc = { q("T;ID") };
    g.SQLCreateTable({ { { q("ID"), plat::FieldType::ftInteger, 0, 0 },
                           { q("N"), plat::FieldType::ftString, 4, 0 } },
                         {} },
        q("T"), false);
    EXPECT_EQ(g.TableScript.value(2), q("\"ID\" INT4"));
    EXPECT_EQ(g.TableScript.value(3), q(",\"N\" VARCHAR(4)"));
    EXPECT_EQ(g.SequenceScript.value(0), q("CREATE SEQUENCE \"G_TID\" START WITH 5"));
    // The templates not edited still come from the program's folder.
    EXPECT_TRUE(g.TriggerScript.join(u'\n').contains(q("nextval('\"G_TID\"')")));
}

TEST(DdlWindows, MappingEditorWritesAnEmptyMapWhenNoneExists)
{
    testsupport::ScopedFolders folders; // an empty program folder: no "vuoto.txt"
    testsupport::ScopedWindowUi ui { {}, [](plat::QtUi&) {} };
    {
        plat::IniFile ini(plat::Folders::userDir() + q("/lotrax.ini"));
        ini.WriteString(q("Main"), q("Driver_SQL"), q("ZZ"));
    }
    TMappingsave d;
    ASSERT_EQ(d.cboMapping->count(), 1);
    // Choosing the name is enough to write its file; no save button is pressed in this test.
    choose(d.cboMapping, q("ZZ"));
    QFile f(plat::Folders::userDir() + q("/mapping/ZZ.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file ends with a line break, which would otherwise give one more, empty, part. Each of
    // the 36 lines is a type name and an equals sign with nothing after it.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(q("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 36);
    EXPECT_EQ(lines.first(), q("ftString="));
    EXPECT_EQ(lines.last(), q("ftSingle="));
    EXPECT_EQ(d.TypeMap->rowCount(), 36);
    EXPECT_FALSE(QDir(plat::Folders::programDir() + q("/mapping")).exists());
}

// No Driver_SQL is written here, so the built-in list appears. Nothing is chosen either: the
// constructor itself must load the type map and the sequence template of the first name, FB.
TEST(DdlWindows, MappingEditorListsTheDefaultNamesWithoutASetting)
{
    testsupport::ScopedFolders folders;
    testsupport::ShippedLanguage italian("it");
    TMappingsave d;
    QStringList items;
    for (int i = 0; i < d.cboMapping->count(); ++i)
        items << d.cboMapping->itemText(i);
    EXPECT_EQ(items.join(u','), q("FB,Ora,MSSQL,SQLLite,IB,MYSQL,MDB,MSAC,IF,DB2,Mongo,PG,SYB,TR"));
    EXPECT_EQ(d.cboMapping->currentText(), q("FB"));
    EXPECT_GT(d.TypeMap->rowCount(), 30);
    EXPECT_TRUE(d.MAutoInc->text().contains(q("CREATE SEQUENCE")));
}

} // namespace
} // namespace ddlwindowstest
