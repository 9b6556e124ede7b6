// The data grid window driven offscreen as a user drives it: title clicks, the column button,
// the filter, value-filter and alert dialogs, duplicating a record, the record form and every
// command of the menus on a small memory table; files written by the exports are read back.
#include "endpoints/core/TImporter.h"
#include "grid/ui/TAlertDlg.h"
#include "grid/ui/TAnalisiDuplicati_dg.h"
#include "grid/ui/TCSVParams.h"
#include "grid/ui/TCompleta_DLG.h"
#include "grid/ui/TDBGridImport.h"
#include "grid/ui/TExportToJSON.h"
#include "grid/ui/TFiltroGridDlg.h"
#include "grid/ui/TFiltroListaDlg.h"
#include "grid/ui/TModulGridDB.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/sys/Process.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/widgets/ColourBox.h"
#include "platform/widgets/RadioGroup.h"
#include "project/core/TImportManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using plat::FieldType;

namespace gridwindowtest {

namespace {

// Runs driver on the next modal window once its loop runs.
template <class Dialog> void drive(std::function<void(Dialog*)> driver)
{
    QTimer::singleShot(0, [driver] {
        auto* dlg = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        driver(dlg);
    });
}

struct GridFixture {
    plat::FormatSettings saved = plat::formatSettings();
    plat::ScopedScriptedUi ui;
    plat::MemTable t;
    TDBGridImport grid;
    GridFixture()
    {
        plat::formatSettings() = plat::FormatSettings::italian();
        plat::installSqliteFilterEvaluator();
        plat::Process::setOpenProgram(QStringLiteral("true"));
        t.FieldDefs().Add("ID", FieldType::ftInteger);
        t.FieldDefs().Add("NAME", FieldType::ftWideString, 30);
        t.FieldDefs().Add("NOTE", FieldType::ftWideMemo);
        t.CreateDataSet();
        t.AppendRecord({ 2, "beta", "n2" });
        t.AppendRecord({ 1, "alpha", "n1" });
        t.AppendRecord({ 3, "gamma", QVariant() });
        t.First();
        grid.resize(600, 300);
        grid.core().setDataSet(&t);
        grid.show();
        QApplication::processEvents();
    }
    ~GridFixture()
    {
        grid.core().setDataSet(nullptr);
        plat::formatSettings() = saved;
    }
    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 0; r < grid.model()->rowCount(); ++r)
            out << grid.model()->index(r, c).data().toString();
        return out;
    }
    QPoint titlePoint(int column, int fromRight) const
    {
        QHeaderView* h = grid.horizontalHeader();
        return QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) - fromRight,
            h->height() / 2);
    }
    void selectCell(int row, int column)
    {
        grid.setCurrentIndex(grid.model()->index(row, column));
        QApplication::processEvents();
    }
    QAction* command(int tag)
    {
        grid.ShowPopupMenu(QPoint(10, 10));
        for (QAction* a : grid.CommandMenu()->actions())
            if (a->data().toInt() == tag && !a->isSeparator())
                return a;
        return nullptr;
    }
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(GridWindow, TitleClicksSortAndTheButtonOpensTheColumnMenu)
{
    GridFixture fx;
    EXPECT_EQ(fx.column(0), QStringList({ "2", "1", "3" }));
    QWidget* header = fx.grid.horizontalHeader()->viewport();
    QTest::mouseClick(header, Qt::LeftButton, {}, fx.titlePoint(0, 40));
    EXPECT_EQ(fx.column(0), QStringList({ "3", "2", "1" }));
    QTest::mouseClick(header, Qt::LeftButton, {}, fx.titlePoint(0, 40));
    EXPECT_EQ(fx.column(0), QStringList({ "1", "2", "3" }));
    // 3 pixels from the right edge is a title click, 4 pixels the column button.
    QTest::mouseClick(header, Qt::LeftButton, {}, fx.titlePoint(1, 3));
    EXPECT_EQ(fx.column(1), QStringList({ "alpha", "beta", "gamma" }));
    EXPECT_EQ(fx.grid.ColumnMenu(), nullptr);
    QTest::mousePress(header, Qt::LeftButton, {}, fx.titlePoint(0, 4));
    ASSERT_NE(fx.grid.ColumnMenu(), nullptr);
    EXPECT_EQ(fx.grid.ColumnMenu()->actions().size(), 6);
    EXPECT_EQ(fx.grid.core().ColFiltro, 0);
    EXPECT_EQ(fx.grid.core().SelectedFieldName, "ID");
    fx.grid.ColumnMenu()->close();
    // The right button opens the command menu, with the custom item when it has a handler.
    int custom = 0;
    fx.grid.core().CustomItemMenu = "Salva";
    fx.grid.CustomItemMenuClick = [&](QObject*) { ++custom; };
    QTest::mousePress(fx.grid.viewport(), Qt::RightButton, {}, QPoint(20, 10));
    ASSERT_NE(fx.grid.CommandMenu(), nullptr);
    ASSERT_EQ(fx.grid.CommandMenu()->actions().size(), 20);
    fx.grid.CommandMenu()->actions().at(19)->trigger();
    EXPECT_EQ(custom, 1);
}

TEST(GridWindow, FilterDialogValueFilterDuplicateAndAlertColours)
{
    GridFixture fx;
    // F10 on the NAME column: "Contiene:" "a" OR ends with "a"... typed into the dialog.
    fx.selectCell(0, 1);
    drive<TFiltroGridDlg>([](TFiltroGridDlg* dlg) {
        EXPECT_EQ(dlg->LCampi->currentText(), "NAME");
        EXPECT_TRUE(dlg->PString->isVisible());
        dlg->ComboBox1->setCurrentIndex(3); // begins with
        QTest::keyClicks(dlg->Edit1, "g");
        dlg->ComboBox2->setCurrentIndex(4); // ends with
        EXPECT_TRUE(dlg->Edit2->isVisible());
        QTest::keyClicks(dlg->Edit2, "TA");
        dlg->RadioGroup1->setItemIndex(1);
        QTest::mouseClick(dlg->Button1, Qt::LeftButton);
    });
    QTest::keyClick(&fx.grid, Qt::Key_F10);
    EXPECT_EQ(fx.t.Filter(), "(Upper([NAME]) LIKE 'G%') OR (Upper([NAME]) LIKE '%TA')");
    EXPECT_EQ(fx.column(1), QStringList({ "beta", "gamma" }));
    // Reopened on the column, the dialog shows what was applied; Annulla changes nothing.
    drive<TFiltroGridDlg>([](TFiltroGridDlg* dlg) {
        EXPECT_EQ(dlg->ComboBox1->currentIndex(), 3);
        EXPECT_EQ(dlg->Edit1->text(), "g");
        EXPECT_EQ(dlg->ComboBox2->currentIndex(), 4);
        EXPECT_EQ(dlg->RadioGroup1->itemIndex(), 1);
        QTest::mouseClick(dlg->Button2, Qt::LeftButton);
    });
    QTest::keyClick(&fx.grid, Qt::Key_F10);
    EXPECT_EQ(fx.column(1), QStringList({ "beta", "gamma" }));

    // Cancel the filter from the menu, then F8 on "alpha": equal to the cell's value.
    fx.command(12)->trigger();
    EXPECT_FALSE(fx.t.Filtered());
    EXPECT_EQ(fx.grid.model()->rowCount(), 3);
    fx.selectCell(1, 1);
    drive<TFiltroGridDlg>([](TFiltroGridDlg* dlg) {
        EXPECT_EQ(dlg->ComboBox1->currentIndex(), 1);
        EXPECT_EQ(dlg->Edit1->text(), "alpha");
        QTest::keyClick(dlg->Edit1, Qt::Key_Return);
    });
    QTest::keyClick(&fx.grid, Qt::Key_F8);
    EXPECT_EQ(fx.column(1), QStringList({ "alpha" }));
    fx.grid.core().CancelFilter();

    // F9 duplicates the current record once confirmed.
    fx.selectCell(2, 0);
    fx.ui->answerConfirm(plat::Ui::Answer::Yes);
    QTest::keyClick(&fx.grid, Qt::Key_F9);
    ASSERT_EQ(fx.t.State(), plat::dsInsert);
    fx.t.Post();
    EXPECT_EQ(fx.t.RecordCount(), 4);
    EXPECT_EQ(fx.column(1).count("gamma"), 2);

    // An alert on NAME: "Contiene:" "et" in red on yellow, not kept in the project.
    fx.selectCell(0, 1);
    drive<TAlertDlg>([](TAlertDlg* dlg) {
        EXPECT_EQ(dlg->Label3->text(), "NAME");
        EXPECT_EQ(dlg->Button1->text(), "Crea Regola");
        dlg->ComboBox1->setCurrentIndex(5);
        dlg->Edit1->setText("et");
        dlg->ColorListBox1->setColour(plat::clRed);
        dlg->ColorBox1->setColour(plat::clYellow);
        dlg->CheckBox1->setChecked(false);
        QTest::mouseClick(dlg->Button1, Qt::LeftButton);
    });
    int after = 0;
    fx.grid.core().OnAfterAlertColor = [&](QObject*) { ++after; };
    fx.command(14)->trigger();
    EXPECT_EQ(after, 1);
    ASSERT_EQ(fx.grid.core().MapRegole.size(), 1u);
    // The cell "beta" (row 0) is painted yellow once another cell is selected.
    fx.selectCell(1, 0);
    const QImage image = fx.grid.viewport()->grab().toImage();
    const QRect beta = fx.grid.visualRect(fx.grid.model()->index(0, 1));
    const QRect alpha = fx.grid.visualRect(fx.grid.model()->index(1, 1));
    EXPECT_EQ(image.pixelColor(beta.left() + 2, beta.center().y()), QColor(Qt::yellow));
    EXPECT_NE(image.pixelColor(alpha.left() + 2, alpha.center().y()), QColor(Qt::yellow));
    EXPECT_TRUE(fx.ui->failures().isEmpty()) << fx.ui->failures().join("\n").toStdString();
}

TEST(GridWindow, EveryCommandOfTheMenuOnASmallTable)
{
    GridFixture fx;
    QTemporaryDir dir;
    TImporter org;
    TImporter dest;
    TImportManager pm;
    pm.CreateProjectTables();
    pm.SetImporter(&org, &dest, nullptr);
    org.DataSource = &fx.grid.core();
    fx.grid.core().Importer = &org;
    fx.grid.core().Translated = false;
    fx.grid.setColumnWidth(1, 300);
    fx.grid.setColumnWidth(2, 20);

    // 0 optimized view: text at most 200, binary and other classes 100.
    fx.command(0)->trigger();
    EXPECT_EQ(fx.grid.columnWidth(1), 200);
    EXPECT_TRUE(fx.grid.core().Optimized);
    // 6 record count, 8 go to record.
    fx.command(6)->trigger();
    EXPECT_EQ(fx.ui->questions().back().text, "3");
    fx.ui->answerText(QStringLiteral("3"));
    fx.command(8)->trigger();
    EXPECT_EQ(fx.t.RecNo(), 3);
    EXPECT_EQ(fx.grid.currentIndex().row(), 2);

    // 2 delimited text: the file asked, the options dialog, the file read back.
    const QString csv = dir.filePath("g.csv");
    fx.ui->answerFile(csv);
    drive<TCSVParams>([](TCSVParams* dlg) {
        EXPECT_EQ(dlg->CheckListBox1->count(), 3);
        dlg->CheckListBox1->item(2)->setCheckState(Qt::Unchecked);
        QTest::mouseClick(dlg->Conferma, Qt::LeftButton);
    });
    fx.command(2)->trigger();
    EXPECT_EQ(readAll(csv), "ID;NAME\r\n2;beta\r\n1;alpha\r\n3;gamma\r\n");
    EXPECT_EQ(fx.t.RecNo(), 3);
    // Cancelled options write nothing and leave the file there as it was.
    fx.ui->answerFile(csv);
    drive<TCSVParams>([](TCSVParams* dlg) { QTest::mouseClick(dlg->Annulla, Qt::LeftButton); });
    fx.command(2)->trigger();
    EXPECT_EQ(readAll(csv), "ID;NAME\r\n2;beta\r\n1;alpha\r\n3;gamma\r\n");

    // 3 JSON through the project's writer: label and value pairs.
    const QString json = dir.filePath("g.json");
    fx.ui->answerFile(json);
    drive<TExportToJSON>([](TExportToJSON* dlg) {
        dlg->LabelField->setCurrentIndex(2);
        dlg->ValueField->setCurrentIndex(1);
        QTest::mouseClick(dlg->Conferma, Qt::LeftButton);
    });
    fx.command(3)->trigger();
    const QByteArray bytes = readAll(json);
    // No byte-order mark: a JSON reader takes the file as it is.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << bytes.constData();
    ASSERT_EQ(doc.array().size(), 3);
    EXPECT_EQ(doc.array().at(1).toObject().value("label").toString(), "alpha");
    // When no program of the desktop opens the written file, a warning says where it is.
    plat::Process::setOpenProgram(QStringLiteral("false-program-that-does-not-exist"));
    const std::size_t asked = fx.ui->questions().size();
    fx.ui->answerFile(json);
    drive<TExportToJSON>(
        [](TExportToJSON* dlg) { QTest::mouseClick(dlg->Conferma, Qt::LeftButton); });
    fx.command(3)->trigger();
    plat::Process::setOpenProgram(QStringLiteral("true"));
    ASSERT_GT(fx.ui->questions().size(), asked);
    EXPECT_EQ(fx.ui->questions().back().kind, plat::ScriptedUi::Kind::Warn);
    EXPECT_TRUE(fx.ui->questions().back().text.contains(QDir::toNativeSeparators(json)))
        << fx.ui->questions().back().text.toStdString();

    // 4 client dataset, 5 memory table as XML: both read back.
    for (int tag : { 4, 5 }) {
        const QString file = dir.filePath(tag == 4 ? "g.cdc" : "g.xml");
        fx.ui->answerFile(file);
        fx.command(tag)->trigger();
        plat::MemTable back;
        back.LoadFromFile(file);
        EXPECT_EQ(back.RecordCount(), 3) << tag;
    }

    // 7 add and remove columns, 17 analysis, 18 script: the windows by name; 1 the
    // duplicate finder on the grid's table; 13 the column fill, kept beside the grid.
    fx.ui->answerDialog("TAddColonneDlg", {});
    fx.ui->answerDialog("TAnalisiDBGriglia", {});
    fx.ui->answerDialog("TScriptGen", {});
    for (int tag : { 7, 17, 18 })
        fx.command(tag)->trigger();
    drive<TAnalisiDuplicati_dg>([](TAnalisiDuplicati_dg* dlg) {
        EXPECT_EQ(dlg->ListBox1->count(), 3);
        dlg->reject();
    });
    fx.command(1)->trigger();
    fx.selectCell(0, 1);
    fx.command(13)->trigger();
    ASSERT_NE(fx.grid.CompletaDlg(), nullptr);
    EXPECT_TRUE(fx.grid.CompletaDlg()->isVisible());
    EXPECT_EQ(fx.grid.CompletaDlg()->ComboBox1->currentText(), "NAME");
    fx.grid.CompletaDlg()->hide();

    // 11 list filter: the field, the list file; records whose NAME is in the list pass.
    const QString list = dir.filePath("list.txt");
    {
        QFile f(list);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("gamma\r\nalpha\r\n");
    }
    fx.ui->answerFile(list);
    drive<TFiltroListaDlg>([](TFiltroListaDlg* dlg) {
        QTest::keyClicks(dlg->SearchOrg, "am");
        ASSERT_EQ(dlg->ListBox1->count(), 1);
        dlg->ListBox1->setCurrentRow(0);
        QTest::mouseClick(dlg->Apply, Qt::LeftButton);
    });
    fx.command(11)->trigger();
    EXPECT_EQ(fx.column(1), QStringList({ "alpha", "gamma" }));
    // 12 cancel the filter.
    fx.command(12)->trigger();
    EXPECT_EQ(fx.grid.model()->rowCount(), 3);

    // 16 the record form: a value changed and posted.
    fx.selectCell(0, 1);
    drive<TModulGridDB>([](TModulGridDB* dlg) {
        auto* name = qobject_cast<QLineEdit*>(dlg->Editor("NAME"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), "beta");
        name->selectAll();
        QTest::keyClicks(name, "delta");
        QTest::mouseClick(dlg->Button1, Qt::LeftButton);
    });
    fx.command(16)->trigger();
    EXPECT_EQ(fx.column(1).at(0), "delta");
    // 9 and 10 open the filter, 14 the alert dialog; closed without a change.
    drive<TFiltroGridDlg>([](TFiltroGridDlg* dlg) { dlg->reject(); });
    fx.command(9)->trigger();
    drive<TFiltroGridDlg>([](TFiltroGridDlg* dlg) { dlg->reject(); });
    fx.command(10)->trigger();
    drive<TAlertDlg>([](TAlertDlg* dlg) { dlg->reject(); });
    fx.command(14)->trigger();
    EXPECT_FALSE(fx.t.Filtered());
    EXPECT_TRUE(fx.grid.core().MapRegole.empty());
    EXPECT_TRUE(fx.ui->allAnswered());
    EXPECT_TRUE(fx.ui->failures().isEmpty()) << fx.ui->failures().join("\n").toStdString();
    org.DataSource = nullptr;
}

TEST(GridWindow, ADoubleClickEditsAMemoInItsEditor)
{
    GridFixture fx;
    const QRect cell = fx.grid.visualRect(fx.grid.model()->index(1, 2));
    QTimer::singleShot(0, [] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        auto* edit = w->findChild<QPlainTextEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->toPlainText(), "n1");
        edit->setPlainText("changed");
        w->findChildren<QPushButton*>().at(0)->click();
    });
    QTest::mouseDClick(fx.grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(fx.t.State(), plat::dsBrowse);
    fx.t.setRecNo(2);
    EXPECT_EQ(fx.t.FieldByName("NOTE")->AsString(), "changed");
}

} // namespace gridwindowtest
