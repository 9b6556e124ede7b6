// The schedule editor on the offscreen platform: what each page stores, the duplicate check,
// loading older or newer files and saving on close.
#include "app/schedule/TSchedula_DLG.h"
#include "common/TestSupport.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/sys/SettingsStore.h"
#include "platform/ui/ScriptedUi.h"
#include "schedule/core/ScheduleFile.h"
#include "service/QtPrinters.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {

// Each test drives the dialog through its widgets and handlers, then reads the result either from
// the file on disk, with saved(), or from the dialog's list in memory.
class ScheduleEditor : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The joined failure texts are printed with a failed check, so the log shows what the
        // script objected to.
        EXPECT_TRUE(m_ui->failures().isEmpty())
            << m_ui->failures().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(m_ui->allAnswered());
    }

    // Showing the dialog is what loads or creates the schedule file, so a test that needs an
    // existing file must write it before calling this.
    std::unique_ptr<TSchedula_DLG> open()
    {
        auto dlg = std::make_unique<TSchedula_DLG>();
        dlg->show();
        return dlg;
    }

    // Only builds a name under the test's root folder. No project file is created there, and
    // adding an entry does not need one.
    QString path(const QString& name) const { return plat::joinPath(m_folders.root(), name); }

    // Reads the file, not the open dialog, so edits are seen here only once they have been saved.
    std::vector<ScheduleEntry> saved() const
    {
        return ScheduleFile::readEntries(ScheduleFile::userScheduleFile());
    }

    int messages(plat::ScriptedUi::Kind kind, const QString& text) const
    {
        int n = 0;
        // The bool of the comparison adds 1 for each question that matches in both kind and text,
        // and 0 otherwise.
        for (const auto& q : m_ui->questions())
            n += q.kind == kind && q.text == text;
        return n;
    }

    testsupport::ScopedFolders m_folders;
    plat::ScopedScriptedUi m_ui;
};

TEST_F(ScheduleEditor, FirstShowWritesUserDirAndAnEmptyFile)
{
    auto dlg = open();
    EXPECT_TRUE(QFileInfo::exists(ScheduleFile::userScheduleFile()));
    // The dialog is still open here, so the empty file comes from showing it and not from closing
    // it.
    EXPECT_TRUE(saved().empty());
    EXPECT_EQ(ScheduleFile::readUserDir(plat::SettingsStore()),
        plat::IncludeTrailingPathDelimiter(plat::Folders::userDir()));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Schedulatore"));
}

TEST_F(ScheduleEditor, DuplicatePathsAreRefusedButCaseCounts)
{
    auto dlg = open();
    const QString p = path(QStringLiteral("Vendite.tsp"));
    // One answer for each Button3Click: the same path twice, then one that differs only in the
    // case of its first letter.
    m_ui->answerFile(p).answerFile(p).answerFile(path(QStringLiteral("vendite.tsp")));
    dlg->Button3Click();
    dlg->Button3Click();
    EXPECT_EQ(
        messages(plat::ScriptedUi::Kind::Inform, QStringLiteral("Progetto già schedulato")), 1);
    dlg->Button3Click();
    dlg->CloseButton()->click();
    EXPECT_FALSE(dlg->isVisible());
    const auto entries = saved();
    // Three picks leave two entries: the repeat was refused, while Vendite.tsp and vendite.tsp
    // count as different projects.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Progetto, QStringLiteral("Vendite.tsp"));
    EXPECT_EQ(entries[0].File, p);
    EXPECT_EQ(entries[1].Progetto, QStringLiteral("vendite.tsp"));
}

TEST_F(ScheduleEditor, CancelledFileQuestionAddsNothing)
{
    auto dlg = open();
    // An empty file name is how the script plays a cancelled file question.
    m_ui->answerFile(QString());
    dlg->Button3Click();
    EXPECT_TRUE(dlg->List().IsEmpty());
    const auto& q = m_ui->questions().back();
    EXPECT_EQ(q.file.title, QStringLiteral("Aggiungi progetto allo schedulatore"));
    EXPECT_EQ(q.file.defaultExt, QStringLiteral("tsp"));
}

TEST_F(ScheduleEditor, AnEntryAddedOnTheWeeklyPageIsWeekly)
{
    auto dlg = open();
    // The page must be chosen before the entry is added, because the new entry takes its type and
    // settings from the page showing at that moment.
    dlg->Pages()->setCurrentIndex(TSchedula_DLG::Settimanale);
    // An item's row is its place in DayWeek, with Sunday at 0. Checking rows 1 to 5 gives
    // "0;1;1;1;1;1;0;".
    for (int day = 1; day <= 5; ++day) // Monday to Friday
        dlg->Days()->item(day)->setCheckState(Qt::Checked);
    dlg->timePicker(TSchedula_DLG::Settimanale)->setTime(QTime(7, 0));
    // Button5Click adds the project named in ProgettoAttivo without a file question, unlike
    // Button3Click, so no answer is queued.
    dlg->ProgettoAttivo = path(QStringLiteral("a.tsp"));
    dlg->Button5Click();
    dlg->close();
    const auto entries = saved();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Tipo, 1);
    EXPECT_EQ(entries[0].Ora, 7);
    EXPECT_EQ(entries[0].DayWeek, QStringLiteral("0;1;1;1;1;1;0;"));
    EXPECT_FALSE(entries[0].OgniOra);
}

TEST_F(ScheduleEditor, EveryHourOnTheDailyAndMonthlyPages)
{
    auto dlg = open();
    dlg->ProgettoAttivo = path(QStringLiteral("a.tsp"));
    dlg->Button5Click();
    // On the daily page the box takes the place of a fixed hour: the picker is hidden and the
    // entry is stored with Ora -1.
    dlg->everyHourBox(TSchedula_DLG::Giornaliera)->click();
    EXPECT_TRUE(dlg->timePicker(TSchedula_DLG::Giornaliera)->isHidden());
    dlg->Button2Click();

    // Every change of a page stores into the current entry, so the new one comes first.
    dlg->Pages()->setCurrentIndex(TSchedula_DLG::Mensile);
    dlg->ProgettoAttivo = path(QStringLiteral("b.tsp"));
    dlg->Button5Click();
    dlg->timePicker(TSchedula_DLG::Mensile)->setTime(QTime(9, 0));
    // Rows count from 0, so row 1 sets the second of the twelve values in Mount: "0;1;0;...".
    dlg->Months()->item(1)->setCheckState(Qt::Checked);
    // The button's id in the group is the number stored as MountOp, here 1.
    dlg->DayOption()->button(1)->click();
    dlg->everyHourBox(TSchedula_DLG::Mensile)->click();
    // Unlike the daily page, the monthly one leaves the picker visible, and the entry holds both
    // OgniOra and the hour 9.
    EXPECT_FALSE(dlg->timePicker(TSchedula_DLG::Mensile)->isHidden());
    dlg->close();

    const auto entries = saved();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Tipo, 0);
    EXPECT_EQ(entries[0].Ora, -1);
    EXPECT_TRUE(entries[0].OgniOra);
    EXPECT_EQ(entries[1].Tipo, 2);
    EXPECT_EQ(entries[1].Ora, 9); // the monthly page keeps its hour
    EXPECT_TRUE(entries[1].OgniOra);
    EXPECT_EQ(entries[1].Mount, QStringLiteral("0;1;0;0;0;0;0;0;0;0;0;0;"));
    EXPECT_EQ(entries[1].MountOp, 1);
}

TEST_F(ScheduleEditor, MovingBetweenEntriesShowsThemAndChangesNothing)
{
    auto dlg = open();
    QCheckBox* every = dlg->everyHourBox(TSchedula_DLG::Giornaliera);
    QTimeEdit* picker = dlg->timePicker(TSchedula_DLG::Giornaliera);
    dlg->ProgettoAttivo = path(QStringLiteral("every.tsp"));
    dlg->Button5Click();
    // This click changes the first entry, which is still the current one, before the second is
    // added.
    every->click();
    dlg->ProgettoAttivo = path(QStringLiteral("fixed.tsp"));
    dlg->Button5Click(); // takes the page as it is: every hour ...
    every->click(); // ... until changed: a fixed hour
    picker->setTime(QTime(14, 0));
    dlg->Button2Click();

    // Changing the grid's row makes that record current and fills the page from it. Filling the
    // widgets must not count as an edit, or one entry's values would be stored into another.
    dlg->Grid()->setCurrentIndex(dlg->Grid()->model()->index(0, 0));
    EXPECT_TRUE(every->isChecked());
    EXPECT_TRUE(picker->isHidden());
    dlg->Grid()->setCurrentIndex(dlg->Grid()->model()->index(1, 0));
    EXPECT_FALSE(every->isChecked());
    EXPECT_FALSE(picker->isHidden());
    EXPECT_EQ(picker->time().hour(), 14);

    // Taken from the list in memory after visiting both rows. A stray store while moving would
    // show up as hour 14 in the first entry or -1 in the second.
    const auto entries = ScheduleFile::entries(dlg->List());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Ora, -1);
    EXPECT_TRUE(entries[0].OgniOra);
    EXPECT_EQ(entries[1].Ora, 14);
    EXPECT_FALSE(entries[1].OgniOra);
}

TEST_F(ScheduleEditor, RemoveAsksFirst)
{
    auto dlg = open();
    dlg->Button4Click(); // empty list: no question
    dlg->ProgettoAttivo = path(QStringLiteral("a.tsp"));
    dlg->Button5Click();
    // The No must keep the record and the Yes remove it, hence the counts 1 and then 0.
    m_ui->answerConfirm(plat::Ui::Answer::No).answerConfirm(plat::Ui::Answer::Yes);
    dlg->Button4Click();
    EXPECT_EQ(dlg->List().RecordCount(), 1);
    dlg->Button4Click();
    EXPECT_EQ(dlg->List().RecordCount(), 0);
    EXPECT_EQ(m_ui->questions().back().text, QStringLiteral("Elimina progetto"));
    EXPECT_EQ(m_ui->questions().back().title, QStringLiteral("Conferma"));
}

TEST_F(ScheduleEditor, NoActiveProjectOrTooLongPathAddsNothing)
{
    auto dlg = open();
    // ProgettoAttivo has not been set yet, so there is no project to add.
    dlg->Button5Click();
    // The path has 1 + 300 + 4 = 305 characters, more than the 255 that the File field holds in
    // the table built in the loading test below.
    dlg->ProgettoAttivo
        = QStringLiteral("/") + QString(300, QLatin1Char('x')) + QStringLiteral(".tsp");
    dlg->Button5Click();
    dlg->Button2Click(); // nothing to store into
    EXPECT_TRUE(dlg->List().IsEmpty());
    // Two messages for three calls fit one for each refused add and none from Button2Click.
    EXPECT_EQ(m_ui->questions().size(), 2u);
    dlg->close();
    EXPECT_TRUE(saved().empty());
}

TEST_F(ScheduleEditor, LoadsOlderAndNewerFilesAndRewritesThemOnClose)
{
    {
        // This table has no MountOp column and an extra Nota one, so it stands for both an older
        // and a newer layout. The block ends its life before the dialog opens the file.
        plat::MemTable file;
        file.FieldDefs().Add(QStringLiteral("Progetto"), plat::FieldType::ftString, 50);
        file.FieldDefs().Add(QStringLiteral("File"), plat::FieldType::ftString, 255);
        file.FieldDefs().Add(QStringLiteral("Tipo"), plat::FieldType::ftSmallint);
        file.FieldDefs().Add(QStringLiteral("Ora"), plat::FieldType::ftSmallint);
        file.FieldDefs().Add(QStringLiteral("DayWeek"), plat::FieldType::ftString, 18);
        file.FieldDefs().Add(QStringLiteral("Nota"), plat::FieldType::ftString, 20);
        file.CreateDataSet();
        file.AppendRecord({ QStringLiteral("w.tsp"), QStringLiteral("/p/w.tsp"), 1, -1,
            QStringLiteral("1;0;0;0;0;0;1;"), QStringLiteral("extra") });
        // Only four values are given, so DayWeek and Nota get none in this record.
        file.AppendRecord({ QStringLiteral("d.tsp"), QStringLiteral("/p/d.tsp"), 0, 6 });
        // The user folder must exist before the table is saved, as no dialog has been shown yet to
        // create it.
        plat::Folders::ensureUserDir();
        file.SaveToFile(ScheduleFile::userScheduleFile());
    }
    auto dlg = open();
    ASSERT_EQ(dlg->List().RecordCount(), 2);
    // The first record is current after loading, and its Tipo 1 brings up the weekly page. Its Ora
    // -1 checks the every-hour box.
    EXPECT_EQ(dlg->Pages()->currentIndex(), TSchedula_DLG::Settimanale);
    EXPECT_TRUE(dlg->everyHourBox(TSchedula_DLG::Settimanale)->isChecked());
    EXPECT_EQ(dlg->Days()->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(dlg->Days()->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(dlg->Days()->item(6)->checkState(), Qt::Checked);
    // A column missing from the file stays null in the list and does not turn into 0.
    EXPECT_TRUE(dlg->List().FieldByName(QStringLiteral("MountOp"))->IsNull());
    dlg->close();

    // Read back after the rewrite: loading, showing and closing must leave the values of both
    // records as they were, including the second one, which was never made current.
    const auto entries = saved();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].File, QStringLiteral("/p/w.tsp"));
    EXPECT_EQ(entries[0].Tipo, 1);
    EXPECT_EQ(entries[0].Ora, -1);
    EXPECT_EQ(entries[0].DayWeek, QStringLiteral("1;0;0;0;0;0;1;"));
    EXPECT_EQ(entries[1].File, QStringLiteral("/p/d.tsp"));
    EXPECT_EQ(entries[1].Tipo, 0);
    EXPECT_EQ(entries[1].Ora, 6);
}

TEST_F(ScheduleEditor, AnUnreadableFileIsKeptBesideTheNewOne)
{
    plat::Folders::ensureUserDir();
    {
        // The inner block destroys the QFile, which flushes and closes it, before the dialog reads
        // the file.
        QFile f(ScheduleFile::userScheduleFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("damaged");
    }
    auto dlg = open();
    // Asserted, not just expected, because front() on an empty list would be undefined.
    ASSERT_EQ(m_ui->questions().size(), 1u);
    EXPECT_EQ(m_ui->questions().front().kind, plat::ScriptedUi::Kind::Error);
    dlg->ProgettoAttivo = path(QStringLiteral("a.tsp"));
    dlg->Button5Click();
    dlg->close();
    // After the error the dialog carries on with an empty list, so the file written on close holds
    // just the entry added here.
    EXPECT_EQ(saved().size(), 1u);
    QFile copy(ScheduleFile::userScheduleFile() + QStringLiteral(".bak"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The .bak copy must hold the original bytes unchanged, so that saving a new schedule does not
    // lose the old content.
    EXPECT_EQ(copy.readAll(), QByteArray("damaged"));
}

} // namespace
