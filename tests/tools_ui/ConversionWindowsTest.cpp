// The conversion windows driven offscreen on real files: "JSON in Dataset" opening a file from
// its browser, drilling into a field with a double click and back with "Home", asking before
// unsaved edits are replaced and saving them as UTF-8, a large file shown by its head and never
// cut, its conversion beside the live window and cancelled; "XML in Dataset" opening a file, a
// large one shown by its head and converted whole from disk beside the live window, and
// cancelled; the JSON check; the extension change (a taken name, multi-select with nothing
// selected); the extraction of a file's lines with a filter and a start line, saved as a memory
// table.

#include "common/TestSupport.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/sys/Folders.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/LongTask.h"
#include "platform/ui/ScriptedUi.h"
#include "sql/ui/TSynMemoSQL.h"
#include "tools/core/TJSON_CCore.h"
#include "tools/core/TXML_CCore.h"
#include "tools/ui/TCheckJSONDlg.h"
#include "tools/ui/TExtraiDaFileTxt.h"
#include "tools/ui/TFChangeExt.h"
#include "tools/ui/TJSON_C.h"
#include "tools/ui/TXML_C.h"
#include "widgets/ui/FileBrowserPanel.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace conversionwindowstest {

using testsupport::q;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int rowOf(QListWidget* list, const char* name)
{
    const auto found = list->findItems(q(name), Qt::MatchExactly);
    return found.isEmpty() ? -1 : list->row(found.front());
}

// A double click on the grid's cell of field in the first row, where the user would.
void doubleClickCell(TDBGridImport* grid, const char* field)
{
    int column = -1;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (grid->fieldAt(c) && grid->fieldAt(c)->FieldName() == q(field))
            column = c;
    ASSERT_GE(column, 0) << field;
    const QModelIndex at = grid->model()->index(0, column);
    grid->setCurrentIndex(at);
    const QPoint p = grid->visualRect(at).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, p);
}

QStringList names(const plat::DataSet* t)
{
    QStringList out;
    if (t)
        for (const plat::Field* f : t->Fields())
            out << f->FieldName();
    return out;
}

} // namespace

TEST(JsonWindow, AFileFromTheBrowserIsATableToDrillIntoAndEditsAreNeverLost)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    const QString first = QDir(dir.path()).filePath(q("ordini.json"));
    const QString second = QDir(dir.path()).filePath(q("altro.json"));
    writeFile(first, R"({"id": 1, "cliente": {"nome": "Anna", "citta": "Roma"}})");
    writeFile(second, R"([{"x": 1}, {"x": 2}])");
    TJSON_C w;
    w.resize(1100, 700);
    w.show();
    ASSERT_TRUE(w.Avviato);
    w.Browser->SetDirectory(dir.path());
    QListWidget* files = w.Browser->FileListBox1;
    ASSERT_EQ(files->count(), 2);

    files->setCurrentRow(rowOf(files, "ordini.json"));
    EXPECT_EQ(w.NomeFile, first);
    EXPECT_TRUE(w.SynEdit1->text().contains(q("Anna")));
    EXPECT_EQ(w.SynMemoSQL1->text(), w.SynEdit1->text());
    EXPECT_FALSE(w.Modified());
    EXPECT_TRUE(w.bsave->isEnabled());
    EXPECT_EQ(names(w.DBGrid1->dataSet()), (QStringList { q("id"), q("cliente") }));

    // A double click on the object's cell shows its members; "Home" the document again.
    w.PageControl1->setCurrentWidget(w.TabSheet2);
    doubleClickCell(w.DBGrid1, "cliente");
    EXPECT_EQ(names(w.DBGrid1->dataSet()), (QStringList { q("nome"), q("citta") }));
    EXPECT_EQ(w.DBGrid1->model()->rowCount(), 1);
    QTest::mouseClick(w.Button6, Qt::LeftButton);
    EXPECT_EQ(names(w.DBGrid1->dataSet()), (QStringList { q("nome"), q("citta") }))
        << "Home converts the value the converter now holds";

    // An edit, then another file: the user keeps the edit (Cancel), then saves it (Yes).
    w.SynEdit1->setText(q(R"({"id": 2, "nota": "perché Ωμέγα"})"));
    EXPECT_TRUE(w.Modified());
    ui->answerConfirm(plat::Ui::Answer::Cancel);
    files->setCurrentRow(rowOf(files, "altro.json"));
    EXPECT_EQ(w.NomeFile, first);
    EXPECT_EQ(files->currentItem()->text(), q("ordini.json"));
    EXPECT_TRUE(w.SynEdit1->text().contains(q("Ωμέγα")));
    ui->answerConfirm(plat::Ui::Answer::Yes);
    files->setCurrentRow(rowOf(files, "altro.json"));
    EXPECT_EQ(w.NomeFile, second);
    EXPECT_EQ(readFile(first), q("{\"id\": 2, \"nota\": \"perché Ωμέγα\"}\r\n").toUtf8());
    EXPECT_EQ(w.DBGrid1->model()->rowCount(), 2);

    // "Salva modifiche" writes the selected file.
    w.SynEdit1->setText(q("[{\"x\": 3}]"));
    QTest::mouseClick(w.bsave, Qt::LeftButton);
    EXPECT_EQ(readFile(second), QByteArray("[{\"x\": 3}]\r\n"));
    EXPECT_FALSE(w.Modified());

    // Reformatting an empty editor says so and changes nothing.
    w.SynEdit1->setText(QString());
    QTest::mouseClick(w.Button4, Qt::LeftButton);
    ASSERT_FALSE(ui->questions().empty());
    EXPECT_EQ(ui->questions().back().kind, plat::ScriptedUi::Kind::Error);
    EXPECT_TRUE(ui->questions().back().text.startsWith(q("JSON not valid")));

    // A Base64 selection goes decoded to the test page.
    w.PageControl1->setCurrentWidget(w.TabSheet1);
    w.SynEdit1->setText(QString::fromLatin1(q("città").toUtf8().toBase64()));
    w.SynEdit1->selectAll();
    EXPECT_TRUE(w.Button8->isEnabled());
    QTest::mouseClick(w.Button8, Qt::LeftButton);
    EXPECT_EQ(w.Memo1->toPlainText(), q("città"));
    EXPECT_EQ(w.PageControl1->currentWidget(), w.Test);

    // The browser's folder is remembered when the window closes.
    w.SynEdit1->setText(QString());
    ui->answerConfirm(plat::Ui::Answer::No);
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    EXPECT_EQ(plat::IniFile(QDir(plat::Folders::userDir()).filePath(q("lotrax.ini")))
                  .ReadString(q("JSON"), q("InitialDir")),
        QDir(dir.path()).absolutePath());
    EXPECT_TRUE(ui->allAnswered());
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

TEST(JsonWindow, ATextNeverSavedIsOfferedWhenTheWindowIsClosed)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(q("nuovo.json"));
    TJSON_C w;
    w.show();
    w.SynEdit1->setText(q("{\"città\": \"Zürich\"}"));
    ui->answerConfirm(plat::Ui::Answer::Yes).answerFile(file);
    w.close();
    EXPECT_EQ(readFile(file), q("{\"città\": \"Zürich\"}\r\n").toUtf8());
    EXPECT_TRUE(ui->allAnswered());
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

TEST(JsonWindow, ALargeFileShowsItsHeadReadOnlyConvertsWholeAndIsNeverCut)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    const QString big = QDir(dir.path()).filePath(q("grande.json"));
    const QString copy = QDir(dir.path()).filePath(q("copia.json"));
    // About 50 MB of records, one a line.
    QByteArray bytes = "[\n";
    int records = 0;
    while (bytes.size() < 50 * 1024 * 1024) {
        if (records)
            bytes += ",\n";
        bytes += "{\"id\": " + QByteArray::number(records) + ", \"nome\": \"record "
            + QByteArray::number(records) + " con un testo che lo allunga un poco\"}";
        ++records;
    }
    bytes += "\n]\n";
    writeFile(big, bytes);

    TJSON_C w;
    w.resize(1100, 700);
    w.show();
    ASSERT_TRUE(w.OpenFile(big, true));
    EXPECT_TRUE(w.ShowsHead());
    EXPECT_TRUE(w.SynEdit1->isReadOnly());
    EXPECT_LE(w.SynEdit1->text().toUtf8().size(), w.HeadBytes);
    EXPECT_TRUE(bytes.startsWith(w.SynEdit1->text().toUtf8()));
    EXPECT_TRUE(w.Info->isVisible());
    EXPECT_TRUE(
        w.Info->text().contains(QString::number(double(bytes.size()) / (1024 * 1024), 'f', 1)))
        << w.Info->text().toStdString();
    // The table holds the whole file, not the head.
    ASSERT_NE(w.DBGrid1->dataSet(), nullptr);
    EXPECT_EQ(w.DBGrid1->dataSet()->RecordCount(), records);
    EXPECT_FALSE(w.Modified());

    // "Salva modifiche" is off and says why; used all the same, it leaves the file whole.
    EXPECT_FALSE(w.bsave->isEnabled());
    EXPECT_FALSE(w.bsave->toolTip().isEmpty());
    EXPECT_FALSE(w.Button4->isEnabled());
    w.bsaveClick();
    EXPECT_EQ(readFile(big), bytes);
    // "Salva con nome.." writes the whole file.
    EXPECT_TRUE(w.bsaveAs->isEnabled());
    ui->answerFile(copy);
    w.bsaveAsClick();
    EXPECT_EQ(readFile(copy), bytes);
    EXPECT_EQ(readFile(big), bytes);
    EXPECT_EQ(w.NomeFile, copy);

    // A small file is edited whole again.
    const QString small = QDir(dir.path()).filePath(q("piccolo.json"));
    writeFile(small, R"([{"x": 1}])");
    ASSERT_TRUE(w.OpenFile(small, false));
    EXPECT_FALSE(w.ShowsHead());
    EXPECT_FALSE(w.SynEdit1->isReadOnly());
    EXPECT_FALSE(w.Info->isVisible());
    EXPECT_TRUE(w.bsave->isEnabled());
    w.close();
    EXPECT_TRUE(ui->allAnswered());
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

TEST(JsonWindow, TheConversionRunsBesideTheWindowAndCancelLeavesNoTable)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    const QString big = QDir(dir.path()).filePath(q("lungo.json"));
    QByteArray bytes = "[";
    for (int i = 0; bytes.size() < 8 * 1024 * 1024; ++i)
        bytes += (i ? ",\n" : "") + QByteArray("{\"id\": ") + QByteArray::number(i) + "}";
    bytes += "]";
    writeFile(big, bytes);
    // The window's side of the work: it is called before the work starts and then while the
    // work goes on, with the window's thread free; its first call asks to cancel.
    struct Task : plat::LongTask {
        int* calls;
        explicit Task(int* c)
            : calls(c)
        {
        }
        bool progress(qint64, qint64) override { return ++*calls > 1; }
    };
    int calls = 0;
    plat::LongTask::factory() = [&calls](const QString&) { return std::make_unique<Task>(&calls); };
    TJSON_C w;
    w.show();
    w.WholeFileLimit = 1024 * 1024;
    ASSERT_TRUE(w.OpenFile(big, false));
    plat::LongTask::factory() = {};
    EXPECT_GE(calls, 1);
    EXPECT_TRUE(w.Info->isVisible());
    EXPECT_EQ(w.Info->text(), q("Conversione annullata"));
    EXPECT_FALSE(w.Core().FDMemTable1().Active());
    // Again without a cancel: every record.
    QTest::mouseClick(w.Button3, Qt::LeftButton);
    EXPECT_EQ(w.Core().FDMemTable1().RecordCount(), bytes.count('{'));
    w.close();
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

TEST(XmlWindow, AnOpenedFileIsReformattedAndConverted)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(q("clienti.xml"));
    writeFile(file,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><clienti><c><nome>Anna</nome></c>"
        "<c><nome>Bruno</nome></c><c><nome>Carla</nome></c></clienti>");
    TXML_C w;
    w.show();
    ui->answerFile(file);
    QTest::mouseClick(w.Button2, Qt::LeftButton);
    EXPECT_TRUE(w.SynEdit1->text().contains(q("\n    <nome>Anna</nome>")))
        << w.SynEdit1->text().toStdString();
    EXPECT_EQ(names(w.DBGrid1->dataSet()), QStringList { q("nome") });
    EXPECT_EQ(w.DBGrid1->model()->rowCount(), 3);
    EXPECT_EQ(w.Browser->Directory(), QDir(dir.path()).absolutePath());
    // The browser opens and closes with its button.
    EXPECT_TRUE(w.Browser->IsOpen());
    QTest::mouseClick(w.Browser->MenuVirtualImage, Qt::LeftButton);
    EXPECT_FALSE(w.Browser->IsOpen());
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

TEST(XmlWindow, ALargeFileShowsItsHeadReadOnlyAndConvertsWholeFromDisk)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    const QString big = QDir(dir.path()).filePath(q("grande.xml"));
    // Just over the limit, one record a line.
    QByteArray bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<clienti>\n";
    int records = 0;
    TXML_C w;
    while (bytes.size() <= w.WholeFileLimit) {
        bytes += "  <c><id>" + QByteArray::number(records) + "</id><nome>cliente "
            + QByteArray::number(records) + " con un testo che lo allunga</nome></c>\n";
        ++records;
    }
    bytes += "</clienti>\n";
    writeFile(big, bytes);

    w.resize(1100, 700);
    w.show();
    ASSERT_TRUE(w.OpenFile(big, true));
    EXPECT_TRUE(w.ShowsHead());
    EXPECT_TRUE(w.SynEdit1->isReadOnly());
    // The head as the file has it, not reformatted, ending at a whole line.
    const QByteArray shown = w.SynEdit1->text().toUtf8();
    EXPECT_LE(shown.size(), w.HeadBytes);
    EXPECT_GT(shown.size(), w.HeadBytes / 2);
    EXPECT_TRUE(bytes.startsWith(shown));
    EXPECT_TRUE(shown.endsWith('\n'));
    EXPECT_TRUE(w.Info->isVisible());
    EXPECT_TRUE(
        w.Info->text().contains(QString::number(double(bytes.size()) / (1024 * 1024), 'f', 1)))
        << w.Info->text().toStdString();
    // The table holds every record of the file, not those of the head.
    ASSERT_NE(w.DBGrid1->dataSet(), nullptr);
    EXPECT_EQ(w.DBGrid1->dataSet()->RecordCount(), records);
    EXPECT_EQ(names(w.DBGrid1->dataSet()), (QStringList { q("id"), q("nome") }));

    // "Identa XML" is off and says why; used all the same, it changes neither editor nor file.
    EXPECT_FALSE(w.Button4->isEnabled());
    EXPECT_FALSE(w.Button4->toolTip().isEmpty());
    w.Button4Click();
    EXPECT_EQ(w.SynEdit1->text().toUtf8(), shown);
    // The conversion runs beside the window: the window's side is called before and while it
    // goes on, with the window's thread free; a cancel asked there leaves no table.
    struct Task : plat::LongTask {
        int* calls;
        explicit Task(int* c)
            : calls(c)
        {
        }
        bool progress(qint64, qint64) override { return ++*calls > 1; }
    };
    int calls = 0;
    plat::LongTask::factory() = [&calls](const QString&) { return std::make_unique<Task>(&calls); };
    QTest::mouseClick(w.Button3, Qt::LeftButton);
    plat::LongTask::factory() = {};
    EXPECT_GE(calls, 1);
    EXPECT_EQ(w.Info->text(), q("Conversione annullata"));
    EXPECT_FALSE(w.Core().FDMemTable1().Active());
    // "Converti Testo XML" converts the whole file again.
    QTest::mouseClick(w.Button3, Qt::LeftButton);
    EXPECT_EQ(w.Core().FDMemTable1().RecordCount(), records);
    EXPECT_NE(w.Info->text(), q("Conversione annullata"));
    EXPECT_EQ(readFile(big), bytes);

    // A small file is edited and reformatted whole again.
    const QString small = QDir(dir.path()).filePath(q("piccolo.xml"));
    writeFile(small, "<r><i><a>1</a></i><i><a>2</a></i></r>");
    ASSERT_TRUE(w.OpenFile(small, false));
    EXPECT_FALSE(w.ShowsHead());
    EXPECT_FALSE(w.SynEdit1->isReadOnly());
    EXPECT_FALSE(w.Info->isVisible());
    EXPECT_TRUE(w.Button4->isEnabled());
    EXPECT_TRUE(w.SynEdit1->text().contains(q("\n    <a>1</a>")))
        << w.SynEdit1->text().toStdString();
    EXPECT_EQ(w.Core().FDMemTable1().RecordCount(), 2);
    w.close();
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

TEST(XmlWindow, TheConversionSaysWhatItDidNotRead)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    TXML_C w;
    w.show();
    w.SynEdit1->setText(q("<clienti><c id=\"1\"><nome>Anna</nome><tel>1</tel><tel>2</tel></c>"
                          "<c id=\"2\"><nome>Bruno</nome></c><c><nome>Carla</nome></c></clienti>"));
    QTest::mouseClick(w.Button3, Qt::LeftButton);
    EXPECT_EQ(w.DBGrid1->model()->rowCount(), 3);
    const QString said = w.LLeftOut->text();
    EXPECT_TRUE(said.contains(q("2 attributi"))) << said.toStdString();
    EXPECT_TRUE(said.contains(q("c@id"))) << said.toStdString();
    EXPECT_TRUE(said.contains(q("tel"))) << said.toStdString();
    w.SynEdit1->setText(q("<r><i><a>1</a></i></r>"));
    QTest::mouseClick(w.Button3, Qt::LeftButton);
    EXPECT_TRUE(w.LLeftOut->text().isEmpty());
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

TEST(JsonCheckWindow, AnArrayOfObjectsIsATableAndAnythingElseIsSaid)
{
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    const QString good = QDir(dir.path()).filePath(q("ok.json"));
    const QString bad = QDir(dir.path()).filePath(q("ko.json"));
    writeFile(good, R"([{"a": 1, "b": true, "c": "x"}, {"a": 2, "b": false}])");
    writeFile(bad, R"({"a": 1})");
    TCheckJSONDlg dlg;
    dlg.show();
    ui->answerFile(good);
    QTest::mouseClick(dlg.Button1, Qt::LeftButton);
    EXPECT_EQ(dlg.DBGrid1->model()->rowCount(), 2);
    ASSERT_FALSE(ui->questions().empty());
    EXPECT_EQ(ui->questions().back().kind, plat::ScriptedUi::Kind::Warn);
    EXPECT_TRUE(ui->questions().back().text.contains(q("manca il membro \"c\"")));
    ui->answerFile(bad);
    QTest::mouseClick(dlg.Button1, Qt::LeftButton);
    EXPECT_EQ(ui->questions().back().kind, plat::ScriptedUi::Kind::Error);
    EXPECT_FALSE(dlg.FDMemTable1().Active());
    EXPECT_EQ(dlg.DBGrid1->model()->rowCount(), 0);
}

TEST(ExtensionWindow, ATakenNameIsToldAndTheListShowsTheNewNames)
{
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    for (const char* n : { "a.txt", "b.txt", "b.csv" })
        writeFile(QDir(dir.path()).filePath(q(n)), "x");
    TFChangeExt dlg;
    dlg.show();
    dlg.SetDirectory(dir.path());
    EXPECT_EQ(dlg.FileListBox1->count(), 3) << "every file before an extension is typed";
    QTest::keyClicks(dlg.A1, q("txt"));
    EXPECT_EQ(dlg.FileListBox1->count(), 2);
    QTest::keyClicks(dlg.A2, q("csv"));

    // Multi-select with nothing selected: nothing changes, the procedure still ends.
    QTest::mouseClick(dlg.CheckBox1, Qt::LeftButton, {}, QPoint(6, dlg.CheckBox1->height() / 2));
    ASSERT_TRUE(dlg.CheckBox1->isChecked());
    QTest::mouseClick(dlg.Button2, Qt::LeftButton);
    EXPECT_EQ(ui->questions().back().text, q("Procedura terminata"));
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(q("a.txt"))));
    EXPECT_EQ(dlg.FileListBox1->count(), 2);

    QTest::mouseClick(dlg.CheckBox1, Qt::LeftButton, {}, QPoint(6, dlg.CheckBox1->height() / 2));
    const size_t before = ui->questions().size();
    QTest::mouseClick(dlg.Button2, Qt::LeftButton);
    ASSERT_EQ(ui->questions().size(), before + 2);
    EXPECT_EQ(ui->questions()[before].kind, plat::ScriptedUi::Kind::Error);
    EXPECT_TRUE(ui->questions()[before].text.contains(q("b.txt")))
        << ui->questions()[before].text.toStdString();
    EXPECT_EQ(ui->questions()[before + 1].text, q("Procedura terminata"));
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(q("a.csv"))));
    // The list shows the folder as it is now: only b.txt is left with the old extension.
    ASSERT_EQ(dlg.FileListBox1->count(), 1);
    EXPECT_EQ(dlg.FileListBox1->item(0)->text(), q("b.txt"));
}

TEST(ExtractionWindow, TheFilteredLinesFromTheStartLineAreShownAndSaved)
{
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(q("righe.csv"));
    writeFile(file, "esportazione\r\nCODICE;NOME\r\nA1;Anna\r\nB2;Bruno\r\nA3;Carla\r\n");
    TExtraiDaFileTxt dlg;
    dlg.show();
    EXPECT_FALSE(dlg.Avvia->isEnabled());
    EXPECT_FALSE(dlg.Button3->isEnabled());
    EXPECT_FALSE(dlg.LS1->isVisible());
    QTest::mouseClick(dlg.CheckBox3, Qt::LeftButton);
    EXPECT_TRUE(dlg.LS1->isVisible());
    QTest::mouseClick(dlg.CheckBox3, Qt::LeftButton);
    QTest::mouseClick(dlg.CheckBox4, Qt::LeftButton);
    EXPECT_FALSE(dlg.Edit2->isVisible());
    QTest::mouseClick(dlg.CheckBox4, Qt::LeftButton);
    EXPECT_TRUE(dlg.Edit2->isVisible());
    QTest::mouseClick(dlg.CheckBox1, Qt::LeftButton, {}, QPoint(6, dlg.CheckBox1->height() / 2));
    QTest::mouseClick(dlg.cboCorreggi, Qt::LeftButton);
    EXPECT_TRUE(dlg.cboCorreggi->isChecked());
    EXPECT_FALSE(dlg.CheckBox1->isChecked()) << "the two exclude each other";
    QTest::mouseClick(dlg.cboCorreggi, Qt::LeftButton);

    ui->answerFile(file);
    QTest::mouseClick(dlg.Button1, Qt::LeftButton);
    ASSERT_TRUE(dlg.Avvia->isEnabled());
    QTest::keyClicks(dlg.Cerca, q("A"));
    dlg.Edit1->setText(q("2"));
    QTest::mouseClick(dlg.Avvia, Qt::LeftButton);
    EXPECT_EQ(names(dlg.DBGridImport1->dataSet()), (QStringList { q("CODICE"), q("NOME") }));
    EXPECT_EQ(dlg.DBGridImport1->model()->rowCount(), 2);
    ASSERT_TRUE(dlg.Button3->isEnabled());

    const QString bin = QDir(dir.path()).filePath(q("estratte.bin"));
    ui->answerFile(bin);
    QTest::mouseClick(dlg.Button3, Qt::LeftButton);
    plat::MemTable back;
    back.LoadFromFile(bin);
    EXPECT_EQ(back.RecordCount(), 2);
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

} // namespace conversionwindowstest
