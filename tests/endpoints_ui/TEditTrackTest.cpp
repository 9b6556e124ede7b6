// The record-layout editor window: it shows the layout, new rows get IDTIPO 0, "Conferma"
// writes the file and recuts the endpoint's data, "Annulla" writes nothing, "Salva nel
// template" stores the layout and says "Ok success" only when it did; and it is reachable
// by name through the Qt Ui.

#include "endpoints/ui/TEditTrack.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/ui/EndpointDialogs.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/widgets/QtUi.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

namespace tedittracktest {

namespace {

using plat::FieldType;

// Field sizes 2 and 3 decide how the fixture's data is cut: "12345" becomes "12" and "345".
void writeLayout(const QString& path)
{
    plat::MemTable l;
    l.FieldDefs().Add(QStringLiteral("Nome"), FieldType::ftString, 255);
    l.FieldDefs().Add(QStringLiteral("IDTIPO"), FieldType::ftInteger);
    l.FieldDefs().Add(QStringLiteral("Size"), FieldType::ftInteger);
    l.FieldDefs().Add(QStringLiteral("Precision"), FieldType::ftInteger);
    l.CreateDataSet();
    l.AppendRecord({ QStringLiteral("A"), 3, 2, 0 });
    l.AppendRecord({ QStringLiteral("B"), 3, 3, 0 });
    l.SaveToFile(path, plat::MemTable::StorageFormat::sfBinary);
}

class EditTrack : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Widgets need one QApplication per process, so the first test creates it and it is left
        // alive for the others. Qt keeps referring to argc and argv for as long as the application
        // lives, which is why they are static.
        if (!QApplication::instance()) {
            static int argc = 1;
            static char arg0[] = "test";
            static char* argv[] = { arg0, nullptr };
            new QApplication(argc, argv);
        }
        layout = dir.filePath(QStringLiteral("rec.trc"));
        writeLayout(layout);
        QFile f(dir.filePath(QStringLiteral("D.TXT")));
        f.open(QIODevice::WriteOnly);
        f.write("12345\n");
        // Closing flushes the line to disk before the importer opens the file by its path.
        f.close();
        imp.FileTracciato = layout;
        imp.PathDatabase = dir.path();
        imp.TableName = QStringLiteral("D.TXT");
        imp.DataSet = &data;
        // The importer's layout, folder, table and dataset are set first, then this call fills the
        // dataset from the text file. The tests compare later cuts with this first one.
        imp.OpenTableTracciato(imp.TableName, &data, false, false);
    }
    QTemporaryDir dir;
    QString layout;
    // Declared before the importer that points to it, so it is destroyed after it; the temporary
    // folder, declared first, goes last.
    plat::MemTable data;
    TImporter imp;
};

TEST_F(EditTrack, ShowsTheLayoutAndNewRowsGetTypeZero)
{
    TEditTrack w(&imp, layout);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Edit tracciato"));
    EXPECT_EQ(w.ConfermaButton()->text(), QStringLiteral("Conferma"));
    EXPECT_EQ(w.AnnullaButton()->text(), QStringLiteral("Annulla"));
    EXPECT_EQ(w.TemplateButton()->text(), QStringLiteral("Salva nel template"));
    EXPECT_EQ(w.Grid()->model()->rowCount(), 2);
    w.AddRow();
    EXPECT_EQ(w.Grid()->model()->rowCount(), 3);
    // The added row is the last one, so the cursor moves there before its type is read.
    w.Layout().Last();
    EXPECT_EQ(w.Layout().FieldByName(QStringLiteral("IDTIPO"))->AsInteger(), 0);
    w.show();
    EXPECT_FALSE(w.grab().isNull());
}

TEST_F(EditTrack, ConfermaWritesAndRecutsAnnullaWritesNothing)
{
    {
        // The edit is posted to the window's own layout table. Cancelling must leave the file and
        // the endpoint's data alone, so the first field still reads "12".
        TEditTrack w(&imp, layout);
        w.Layout().First();
        w.Layout().Edit();
        w.Layout().FieldByName(QStringLiteral("Size"))->setAsInteger(1);
        w.Layout().Post();
        w.AnnullaButton()->click();
        EXPECT_EQ(w.result(), QDialog::Rejected);
    }
    data.First();
    EXPECT_EQ(data.Fields(0)->AsString(), QStringLiteral("12"));
    {
        // A new window loads the layout from the file again, so the edit is repeated. With sizes 1
        // and 3, "12345" is cut into "1" and "234", and the 5 falls outside the layout.
        TEditTrack w(&imp, layout);
        w.Layout().First();
        w.Layout().Edit();
        w.Layout().FieldByName(QStringLiteral("Size"))->setAsInteger(1);
        w.Layout().Post();
        w.ConfermaButton()->click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    data.First();
    EXPECT_EQ(data.Fields(0)->AsString(), QStringLiteral("1"));
    EXPECT_EQ(data.Fields(1)->AsString(), QStringLiteral("234"));
}

TEST_F(EditTrack, TemplateFailureIsNotReportedAsSuccess)
{
    plat::ScopedScriptedUi ui;
    const QString notTemplate = dir.filePath(QStringLiteral("x.TTD"));
    // The file has the template's extension but holds a plain record layout, so storing into it
    // has to fail.
    writeLayout(notTemplate);
    // The answer is queued before the click, because the button asks for a file at once. The file
    // question is then entry 0 and the error entry 1.
    ui->answerFile(notTemplate);
    TEditTrack w(&imp, layout);
    w.TemplateButton()->click();
    ASSERT_EQ(ui->questions().size(), 2u);
    EXPECT_EQ(ui->questions()[1].kind, plat::ScriptedUi::Kind::Error);
    for (const auto& q : ui->questions())
        EXPECT_NE(q.text, QStringLiteral("Ok success"));
}

TEST_F(EditTrack, OpensByNameThroughTheQtUi)
{
    plat::QtUi qtUi;
    registerEndpointDialogs(qtUi);
    ASSERT_TRUE(qtUi.hasDialog(QStringLiteral("TEditTrack")));
    // runDialog blocks until the window closes, so the click is queued beforehand and fires inside
    // the dialog's event loop. Without it the test would hang.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<TEditTrack*>(w))
                dlg->AnnullaButton()->click();
    });
    QVariantMap inputs;
    // The importer travels as a QObject pointer, hence the cast before it is wrapped in the
    // variant.
    inputs.insert(QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(&imp)));
    inputs.insert(QStringLiteral("FileTracciato"), layout);
    EXPECT_FALSE(qtUi.runDialog(QStringLiteral("TEditTrack"), inputs).accepted);
}

} // namespace

} // namespace tedittracktest
