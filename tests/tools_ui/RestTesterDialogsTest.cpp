// The REST tester's dialogs driven offscreen: the parameter editor opened from the tester's
// parameter grid, editing a row into a multipart kind with a conversion, "Annulla" leaving
// the row as it was, the navigator moving between rows; the extraction of a selected Base64 text,
// and of a text member kept whole.

#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "grid/ui/DBControls.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/sys/Process.h"
#include "tools/ui/RestDialogs.h"
#include "tools/ui/TEstraiFromDataset.h"
#include "tools/ui/TParamEdit.h"
#include "tools/ui/TRestTester.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace resttesterdialogstest {

using testsupport::q;

namespace {

// Record numbers count from 1, so row 1 here is row 0 of the grid's model. The call leaves the
// table's current record on that row; a step that depends on the current row sets it again first.
QString cell(plat::MemTable& t, int row, const char* field)
{
    t.setRecNo(row);
    return t.FieldByName(q(field))->AsString();
}

} // namespace

TEST(RestTesterDialogs, TheParameterEditorEditsMovesAndCancels)
{
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui { { q("TParamEdit") }, registerRestDialogs };
    TRestTester form;
    form.show();
    form.Core().AddParam(q("GET/POST"), q("a"), q("1"));
    form.Core().AddParam(q("HEADER"), q("b"), q("2"));
    plat::MemTable& t = form.Core().tblParam();
    // The editor works on the current row, so the grid is put on the row of "a"; the check on
    // DBEdit1 in the first handler relies on this.
    form.DBGrid2->setCurrentIndex(form.DBGrid2->model()->index(0, 0));

    // The handler is given before the click because the click itself runs the dialog. The cells
    // are read straight after the click, so the handler has to close the dialog.
    ui->drive([](QWidget* w) {
        auto* dlg = qobject_cast<TParamEdit*>(w);
        ASSERT_NE(dlg, nullptr);
        QStringList kinds;
        for (int i = 0; i < dlg->DBComboBox1->count(); ++i)
            kinds << dlg->DBComboBox1->itemText(i);
        EXPECT_TRUE(kinds.contains(q("MULTIPART-FIELD")));
        EXPECT_TRUE(kinds.contains(q("MULTIPART-FILE")));
        EXPECT_EQ(dlg->DBEdit1->text(), q("a"));
        dlg->DBComboBox1->setCurrentText(q("MULTIPART-FIELD"));
        // QComboBox emits activated only for a user's choice, not for setCurrentText or
        // setCurrentIndex, so the test emits it by hand as a user's pick would.
        emit dlg->DBComboBox1->activated(dlg->DBComboBox1->currentIndex());
        dlg->DBEdit2->clear();
        QTest::keyClicks(dlg->DBEdit2, q("BODY"));
        dlg->DBLookupComboBox1->setCurrentIndex(2);
        emit dlg->DBLookupComboBox1->activated(2);
        QTest::mouseClick(dlg->Button1, Qt::LeftButton);
    });
    QTest::mouseClick(form.ParamEdit, Qt::LeftButton);
    EXPECT_EQ(cell(t, 1, "Kind"), q("MULTIPART-FIELD"));
    EXPECT_EQ(cell(t, 1, "Value"), q("BODY"));
    // The entry picked at index 2 reaches the field as the text "2".
    EXPECT_EQ(cell(t, 1, "Converson"), q("2"));

    // "Annulla" after typing leaves the row as it was.
    ui->drive([](QWidget* w) {
        auto* dlg = qobject_cast<TParamEdit*>(w);
        ASSERT_NE(dlg, nullptr);
        // keyClicks sends real key events, so the edit holds typed text that is not yet accepted
        // when Annulla is clicked.
        dlg->DBEdit1->clear();
        QTest::keyClicks(dlg->DBEdit1, q("altro"));
        dlg->DBEdit3->setCurrentText(q("NEXTPAGE"));
        emit dlg->DBEdit3->activated(1);
        QTest::mouseClick(dlg->Annulla, Qt::LeftButton);
    });
    QTest::mouseClick(form.ParamEdit, Qt::LeftButton);
    // One typed value and one picked value were changed; both fields have to show their former
    // content, "a" and empty.
    EXPECT_EQ(cell(t, 1, "Name"), q("a"));
    EXPECT_EQ(cell(t, 1, "SpecialTag"), QString());

    // The navigator moves to the next row.
    form.DBGrid2->setCurrentIndex(form.DBGrid2->model()->index(0, 0));
    QString second;
    ui->drive([&second](QWidget* w) {
        auto* dlg = qobject_cast<TParamEdit*>(w);
        ASSERT_NE(dlg, nullptr);
        QTest::mouseClick(dlg->DBNavigator1->button(TDBNavigator::nbNext), Qt::LeftButton);
        // Read before the dialog closes, while its controls show the row the navigator moved to:
        // name "b" and kind "HEADER" give "b/HEADER".
        second = dlg->DBEdit1->text() + u'/' + dlg->DBComboBox1->currentText();
        dlg->reject();
    });
    QTest::mouseClick(form.ParamEdit, Qt::LeftButton);
    EXPECT_EQ(second, q("b/HEADER"));
    // The expectations inside a handler count only if it ran; this catches a dialog that did not
    // open.
    EXPECT_TRUE(ui->allDriven());
}

TEST(RestTesterDialogs, ASelectionIsDecodedAndATextMemberKeepsItsCharacters)
{
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui { { q("TEstraiFromDataset") }, registerRestDialogs };
    // The open program is shared by the whole process, so it is kept here and put back after the
    // second dialog. Meanwhile "true", a command that does nothing, stands in for a viewer.
    const QString handler = plat::Process::openProgram();
    plat::Process::setOpenProgram(q("true"));
    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath(q("sel.pdf"));
    // Queued ahead of time: the click on EstraiPDF asks for a file name, and this is the answer it
    // gets.
    ui->answerFile(pdf);
    ui->drive([](QWidget* w) {
        auto* dlg = qobject_cast<TEstraiFromDataset*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_FALSE(dlg->ListBox1->isVisible());
        // The selection is decoded whatever the box says.
        dlg->CheckBox1->setChecked(false);
        QTest::mouseClick(dlg->EstraiPDF, Qt::LeftButton);
        EXPECT_TRUE(dlg->Opened());
        dlg->reject();
    });
    plat::Ui::instance().runDialog(q("TEstraiFromDataset"),
        { { q("selectedText"), QString::fromLatin1(QByteArray("%PDF-1.4 x").toBase64()) } });
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("%PDF-1.4 x"));

    // A member written as text: UTF-8, every character kept; a script is saved, not opened.
    const QString script = QDir(dir.path()).filePath(q("nota.sh"));
    ui->answerFile(script);
    ui->drive([](QWidget* w) {
        auto* dlg = qobject_cast<TEstraiFromDataset*>(w);
        ASSERT_NE(dlg, nullptr);
        // The two entries of "fields" fill the list in their order, so row 1 is "nota".
        ASSERT_EQ(dlg->ListBox1->count(), 2);
        dlg->ListBox1->setCurrentRow(1);
        // With the box off the member is written as its own text, not decoded as Base64.
        dlg->CheckBox1->setChecked(false);
        QTest::mouseClick(dlg->EstraiPDF, Qt::LeftButton);
        EXPECT_FALSE(dlg->Opened());
        dlg->reject();
    });
    plat::Ui::instance().runDialog(q("TEstraiFromDataset"),
        { { q("responseText"), q("{\"id\": 1, \"nota\": \"città è più\"}") },
            { q("fields"), QStringList { q("id"), q("nota") } } });
    plat::Process::setOpenProgram(handler);
    QFile g(script);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    // Decoding as UTF-8 is part of the check: accented letters written in a single-byte code page
    // would come back as replacement characters.
    EXPECT_EQ(QString::fromUtf8(g.readAll()), q("città è più"));
    EXPECT_FALSE(QFileInfo(script).permissions() & QFile::ExeOwner);
    EXPECT_TRUE(ui->allDriven());
}

} // namespace resttesterdialogstest
