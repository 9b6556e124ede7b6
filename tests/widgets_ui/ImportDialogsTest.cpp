// The small windows around a run, driven as a user drives them through the roads that open
// them: the delimited-text options of a real endpoint, the project variables and the query
// variables of a real project, the edit lock of a saved project, the key fields of an
// endpoint's table, the renumbering of a tax-product file (read back from the file) and the
// window of a version update.

#include "widgets/ui/ImportDialogs.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "project/core/QueryVariables.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"
#include "project/core/TPassLockCore.h"
#include "project/core/UpdateProgress.h"
#include "widgets/core/TWebkeysCore.h"
#include "widgets/core/ValueListModel.h"
#include "widgets/ui/TParamImp.h"
#include "widgets/ui/TPassLock.h"
#include "widgets/ui/TQueryVariabili.h"
#include "widgets/ui/TUtilityDlg.h"
#include "widgets/ui/TVarPrg.h"
#include "widgets/ui/TWebkeys.h"
#include "widgets/ui/TdlgUpdate.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace importdialogstest {

namespace {

using testsupport::q;

using Ui = testsupport::ScopedWindowUi;

// The expectation only records a failure, so a window of another class still comes back as null.
// Callers use the result at once, so W must name the class the test is about to open.
template <typename W> W* as(QWidget* w)
{
    auto* window = qobject_cast<W*>(w);
    EXPECT_NE(window, nullptr);
    return window;
}

// Filters the recorded questions by kind and keeps their order, so a test can compare both the
// wording and the number of messages.
QStringList messages(const plat::ScriptedUi& ui, plat::ScriptedUi::Kind kind)
{
    QStringList out;
    for (const auto& question : ui.questions())
        if (question.kind == kind)
            out << question.text;
    return out;
}

// A project with its endpoints as every host makes it, with a phase list and a rule list.
struct Host {
    // The two lists are attached to the manager before the project tables are created, and the
    // endpoints become active last.
    Host()
    {
        pm().SetComboImportazioni(&phases);
        pm().SetListBoxRegole(&rules);
        pm().CreateProjectTables();
        host.origin().SetActive(true);
        host.destination().SetActive(true);
    }
    // The body runs before any member is destroyed, so both endpoints are switched off while the
    // manager and its two lists still exist.
    ~Host()
    {
        host.origin().SetActive(false);
        host.destination().SetActive(false);
    }
    TImportManager& pm() { return host.manager(); }
    // The manager is given the addresses of these two lists. Members are destroyed in reverse
    // order, so declaring them before the host keeps them alive until the host is gone.
    ChoiceListModel phases;
    RuleListModel rules;
    ImportHost host;
};

// ASSERT_TRUE needs a function returning void and leaves only this function, so after a failed
// open the calling test goes on. The file is closed when f goes out of scope, which makes the
// bytes readable for the next step.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(ImportDialogs, DelimitedOptionsOfAnEndpointAppliedOnlyWhenTheyPassTheCheck)
{
    testsupport::ScopedFolders folders;
    Host h;
    TImporter& org = h.host.origin();
    ASSERT_TRUE(h.host.chooseKind(org, q("CSV,TXT")));
    // Each starting value is chosen to show in the window: the tab selects the tick box instead of
    // the separator box, and active optimisation hides the size box.
    org.CSVSeparator = q("\t");
    org.DisableCSVOptimize = false;
    org.CSVFiltroInizio = true;
    org.CorreggiFileCSV = false;
    Ui ui({ q("TParamImp") }, registerImportDialogs);
    bool editHidden = false, sizeHidden = false, kept = false, exclusive = false;
    // The steps are handed over before the window exists and run once EditParams opens it. Results
    // are carried out in captured locals and checked after the call returns.
    ui->drive([&](QWidget* w) {
        auto* d = as<TParamImp>(w);
        // TAB: "VK_TAB" ticked, the separator box hidden; optimisation on: no size box.
        editHidden = d->CheckBox3->isChecked() && d->Edit1->isHidden();
        sizeHidden = d->LS1->isHidden() && d->LS->isHidden();
        // Unticking the tab box brings the separator box back, filled with ";" rather than with
        // the tab that was set.
        QTest::mouseClick(d->CheckBox3, Qt::LeftButton);
        kept = d->Edit1->isVisible() && d->Edit1->text() == q(";");
        d->Edit1->setText(q("ab"));
        QTest::mouseClick(d->Button1, Qt::LeftButton); // refused: the window stays
        // Had the two-character separator closed the window, the remaining steps would have
        // nothing to act on. Leaving here makes the later expectations fail instead.
        if (!d->isVisible())
            return;
        d->Edit1->setText(q("|"));
        d->cboAllPos->setChecked(true);
        d->cboCorreggi->setChecked(true);
        // Ticking either box must clear the other, so both directions are tried. The sequence ends
        // with cboAllPos ticked and cboCorreggi clear, which is the state the options are compared
        // with below.
        exclusive = !d->cboAllPos->isChecked();
        d->cboAllPos->setChecked(true);
        exclusive = exclusive && !d->cboCorreggi->isChecked();
        // Switching the optimisation off is what makes the field size matter; the 800 entered next
        // is expected in CVSFieldSize.
        QTest::mouseClick(d->cboDisableOptimize, Qt::LeftButton);
        d->LS1->setValue(800);
        QTest::keyClick(d->Edit3, Qt::Key_Return); // Enter applies
    });
    org.EditParams();
    EXPECT_TRUE(ui->allDriven());
    EXPECT_TRUE(editHidden);
    EXPECT_TRUE(sizeHidden);
    EXPECT_TRUE(kept);
    EXPECT_TRUE(exclusive);
    // One warning in total: "ab" was refused, while "|" went through without a message.
    EXPECT_EQ(messages(*ui, plat::ScriptedUi::Kind::Warn).size(), 1);
    EXPECT_EQ(org.CSVSeparator, q("|"));
    EXPECT_FALSE(org.CSVFiltroInizio); // "contains" ticked
    EXPECT_FALSE(org.CorreggiFileCSV);
    EXPECT_TRUE(org.DisableCSVOptimize);
    EXPECT_EQ(org.CVSFieldSize, 800);

    // Annulla leaves every option as it was.
    ui->drive([](QWidget* w) {
        auto* d = as<TParamImp>(w);
        d->Edit1->setText(q(","));
        QTest::mouseClick(d->Button2, Qt::LeftButton);
    });
    org.EditParams();
    EXPECT_EQ(org.CSVSeparator, q("|"));
}

TEST(ImportDialogs, ProjectVariablesEditedThroughTheWindow)
{
    testsupport::ScopedFolders folders;
    QTemporaryDir dir;
    Host h;
    TImportManager& pm = h.pm();
    pm.SetProjectFileName(dir.filePath(q("variabili.tsp")));
    pm.AddVarSost(QStringList { q("#A#=1"), q("#B#=2"), q("#C#=3") });
    Ui ui({ q("TVarPrg") }, registerImportDialogs);
    QString keyBox, valueBox;
    ui->drive([&](QWidget* w) {
        auto* d = as<TVarPrg>(w);
        // The name is typed in lower case on purpose: it matches the stored #B# regardless of
        // case, and the spelling just typed replaces the old one.
        QTest::keyClicks(d->Key, q("#b#"));
        QTest::keyClicks(d->rValue, q("nove"));
        QTest::mouseClick(d->Button7, Qt::LeftButton); // replaces #B#, as the last row
        QTest::mouseClick(d->CheckBox1, Qt::LeftButton);
        // The user edits the value of the first row: its pair comes into the boxes.
        QAbstractItemModel* m = d->ValueListEditor1->model();
        // Column 0 holds the names and column 1 the values, so this changes the value of #A# from
        // 1 to uno.
        m->setData(m->index(0, 1), q("uno"));
        keyBox = d->Key->text();
        valueBox = d->rValue->text();
        // Replacing #B# moved it to the end, so the rows now read #A#, #C#, #b# and row 1 is #C#.
        d->ValueListEditor1->setCurrentIndex(m->index(1, 0));
        QTest::mouseClick(d->Button8, Qt::LeftButton); // deletes #C#
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    bool confirmed = false;
    // The return value is a variable's name, not its value. It is #A#, the pair the edit brought
    // into the boxes, although another row was selected and deleted before confirming.
    EXPECT_EQ(pm.SetVarPrg(confirmed), q("#A#"));
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(keyBox, q("#A#"));
    EXPECT_EQ(valueBox, q("uno"));
    const std::map<QString, QString> expected = { { q("#A#"), q("uno") }, { q("#b#"), q("nove") } };
    // The whole map is compared, so this also proves that #B# and #C# are gone and not merely that
    // the new pairs were added.
    EXPECT_EQ(pm.GetMapVarSost(), expected);
    EXPECT_TRUE(pm.tblProject->FieldByName(q("ShowParamStart"))->AsBoolean());

    // Nothing typed, nothing chosen: no name goes back to the ".." buttons.
    ui->drive([](QWidget* w) { QTest::mouseClick(as<TVarPrg>(w)->Button1, Qt::LeftButton); });
    // An empty name does not mean the window was cancelled. The flag tells the two apart: true
    // here, false after Annulla below.
    EXPECT_EQ(pm.SetVarPrg(confirmed), QString());
    EXPECT_TRUE(confirmed);
    // Annulla: nothing changes.
    ui->drive([](QWidget* w) {
        auto* d = as<TVarPrg>(w);
        // The pair goes into the window's own list, so the project's variables must still equal
        // the earlier map once the window is cancelled.
        d->Values().AddOrReplace(q("#Z#"), q("z"));
        QTest::mouseClick(d->Button2, Qt::LeftButton);
    });
    EXPECT_EQ(pm.SetVarPrg(confirmed), QString());
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(pm.GetMapVarSost(), expected);
    // "Conferma && Refresh " answers 12.
    ui->drive([](QWidget* w) { QTest::mouseClick(as<TVarPrg>(w)->Button3, Qt::LeftButton); });
    // Here the window is opened by name with its input passed as a map, so its raw result and its
    // list can be read without going through the manager.
    const auto r = ui->runDialog(q("TVarPrg"), { { q("Variables"), QStringList { q("#X#=1") } } });
    EXPECT_TRUE(r.accepted);
    EXPECT_EQ(r.outputs.value(q("ModalResult")).toInt(), 12);
    EXPECT_EQ(r.outputs.value(q("Variables")).toStringList(), QStringList { q("#X#=1") });
    EXPECT_TRUE(ui->allDriven());
}

TEST(ImportDialogs, QueryVariablesOnlyTheirValuesChange)
{
    testsupport::ScopedFolders folders;
    Host h;
    TImportManager& pm = h.pm();
    Ui ui({ q("TQueryVariabili") }, registerImportDialogs);
    EXPECT_FALSE(QueryVariables::Edit(pm)); // none stored: no window
    EXPECT_TRUE(ui->opened.isEmpty());
    // The variables are stored in the QVariabili field of the project table, so a row is appended
    // and posted before they are written.
    pm.tblProject->Append();
    pm.tblProject->Post();
    pm.SaveToStream(
        QStringList { q(":DAL=01/01/2024"), q(":AL=31/12/2024") }, *pm.tblProject, q("QVariabili"));
    bool nameFixed = false;
    ui->drive([&](QWidget* w) {
        auto* d = as<TQueryVariabili>(w);
        QAbstractItemModel* m = d->ValueListEditor1->model();
        // setData answers false when the model refuses an edit, which is how the names in column 0
        // prove to be fixed.
        nameFixed = !m->setData(m->index(0, 0), q(":X"));
        // Row 1 is :AL, so only the closing date changes and :DAL keeps its value.
        m->setData(m->index(1, 1), q("30/06/2024"));
        QTest::mouseClick(d->Salva, Qt::LeftButton);
    });
    QStringList editor;
    // The state is set to saved first, so that the modified state checked at the end can only come
    // from the edit.
    pm.SetStato(spSaved);
    EXPECT_TRUE(QueryVariables::Edit(pm, &editor));
    EXPECT_TRUE(nameFixed);
    const QStringList after = { q(":DAL=01/01/2024"), q(":AL=30/06/2024") };
    // The edited list is checked twice: as handed back through the pointer, and as loaded again
    // from the project.
    EXPECT_EQ(editor, after);
    EXPECT_EQ(QueryVariables::Load(pm), after);
    EXPECT_EQ(pm.GetStato(), spModified);
}

TEST(ImportDialogs, TheLockWindowLocksASavedProjectUnderItsPassword)
{
    testsupport::ScopedFolders folders;
    QTemporaryDir dir;
    Host h;
    TImportManager& pm = h.pm();
    ASSERT_TRUE(pm.NewImport(q("Clienti")));
    pm.SetProjectFileName(dir.filePath(q("lock.tsp")));
    ASSERT_TRUE(pm.Save());
    Ui ui({ q("TPassLock") }, registerImportDialogs);
    QString caption;
    bool shown = false, stayed = false;
    ui->drive([&](QWidget* w) {
        auto* d = as<TPassLock>(w);
        caption = d->Button1->text();
        QTest::keyClicks(d->Edit1, q("segreta"));
        // The two entries differ only in the last letter, so the first confirmation must fail and
        // leave the window open.
        QTest::keyClicks(d->Edit2, q("segreto"));
        // The eye action is a toggle: the first trigger shows the password as plain text, the
        // second masks it again. Both states are needed for the flag to be true.
        d->Eye1->trigger();
        shown = d->Edit1->echoMode() == QLineEdit::Normal;
        d->Eye1->trigger();
        shown = shown && d->Edit1->echoMode() == QLineEdit::Password;
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        stayed = d->isVisible();
        d->Edit2->setText(q("segreta"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    // The same call locks an open project and unlocks a locked one. The button's caption, read
    // inside the window, shows which of the two is about to happen.
    TPassLockCore::Proteggi(pm);
    EXPECT_TRUE(ui->allDriven());
    EXPECT_EQ(caption, q("Lock"));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(stayed);
    // Comparing the full list shows that the mismatch warned once and that the matching pair added
    // nothing.
    EXPECT_EQ(
        messages(*ui, plat::ScriptedUi::Kind::Warn), QStringList { q("Conferma password errata") });
    EXPECT_TRUE(pm.IsProjectLocked());
    ui->drive([&](QWidget* w) {
        auto* d = as<TPassLock>(w);
        caption = d->Button1->text();
        d->Edit1->setText(q("segreta"));
        d->Edit2->setText(q("segreta"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    TPassLockCore::Proteggi(pm);
    EXPECT_EQ(caption, q("UnLock"));
    EXPECT_FALSE(pm.IsProjectLocked());
}

TEST(ImportDialogs, KeyFieldsOfTheEndpointsTableKeptAsKeysOrAsARule)
{
    testsupport::ScopedFolders folders;
    QTemporaryDir dir;
    writeBytes(dir.filePath(q("clienti.csv")), "Id;Codice;Nome\r\n1;A;Anna\r\n");
    Host h;
    TImporter& dest = h.host.destination();
    ASSERT_TRUE(h.host.chooseKind(dest, q("CSV,TXT")));
    dest.PathDatabase = dir.path();
    dest.GetTableNames();
    dest.TableName = q("CLIENTI.CSV");
    ASSERT_TRUE(dest.OpenTableR(dest.TableName, -1)) << dest.OpenError.toStdString();
    // The keys are given in mixed case and the window is expected to show them in capitals, as
    // ID;CODICE.
    dest.KeyRest = q("id;Codice");
    dest.KeyUpdate = true;
    Ui ui({ q("TWebkeys") }, registerImportDialogs);
    QString first, afterSearch, afterUntick;
    ui->drive([&](QWidget* w) {
        auto* d = as<TWebkeys>(w);
        first = d->Edit1->text();
        // Typing "co" makes CODICE the current row, the field whose name begins with those
        // letters.
        QTest::keyClicks(d->SearchBox1, q("co"));
        afterSearch = d->CheckListBoxFields1->currentIndex().data().toString();
        // This button clears every tick: ID and CODICE were both keys, and the key box is empty
        // afterwards.
        QTest::mouseClick(d->SpeedButton2, Qt::LeftButton);
        afterUntick = d->Edit1->text();
        QAbstractItemModel* m = d->CheckListBoxFields1->model();
        // The rows follow the header of the file, so row 2 is NOME. The tick is set through the
        // check-state role, as the list holds it there and not in the text.
        m->setData(m->index(2, 0), Qt::Checked, Qt::CheckStateRole);
        QTest::mouseClick(d->Button3, Qt::LeftButton); // "Conferma come regola"
    });
    dest.UpdateKeyRest();
    EXPECT_EQ(first, q("ID;CODICE"));
    EXPECT_EQ(afterSearch, q("CODICE"));
    EXPECT_EQ(afterUntick, QString());
    EXPECT_EQ(dest.KeyRest, q("NOME"));
    EXPECT_TRUE(dest.KeyUpdate);
    // This one must stop the test on failure, because the next lines read the first rule of the
    // map.
    ASSERT_EQ(h.pm().MapRegole.size(), 1u);
    EXPECT_EQ(h.pm().MapRegole.begin()->second.Tipo, kindNumber(RuleKind::RestKeyFields));
    EXPECT_EQ(h.pm().MapRegole.begin()->second.Origine, q("NOME"));

    // Annulla: the keyed update is switched off, the keys stay.
    ui->drive([](QWidget* w) { QTest::mouseClick(as<TWebkeys>(w)->Button2, Qt::LeftButton); });
    dest.UpdateKeyRest();
    EXPECT_FALSE(dest.KeyUpdate);
    EXPECT_EQ(dest.KeyRest, q("NOME"));
    EXPECT_TRUE(ui->allDriven());
}

TEST(ImportDialogs, RenumberingATaxFileReachesTheFile)
{
    testsupport::ScopedFolders folders;
    QTemporaryDir dir;
    {
        plat::MemTable t;
        t.FieldDefs().Add(q("CODICE"), plat::FieldType::ftString, 10);
        t.FieldDefs().Add(q("NUM"), plat::FieldType::ftInteger);
        t.FieldDefs().Add(q("DATA"), plat::FieldType::ftDate);
        t.CreateDataSet();
        for (int i = 0; i < 3; ++i)
            t.AppendRecord({ q("C%1").arg(i), 0, QDate(2024, 3, i + 1) });
        t.SaveToFile(dir.filePath(q("clienti.alder")), plat::MemTable::StorageFormat::sfBinary);
    }
    Host h;
    TImporter& dest = h.host.destination();
    ASSERT_TRUE(h.host.chooseKind(dest, q("ALDER Export DB")));
    dest.PathDatabase = dir.path();
    dest.GetTableNames();
    dest.TableName = q("CLIENTI.ALDER");
    ASSERT_TRUE(dest.OpenTableR(dest.TableName, -1)) << dest.OpenError.toStdString();
    Ui ui({ q("TUtilityDlg") }, registerImportDialogs);
    QStringList fields;
    ui->drive([&](QWidget* w) {
        auto* d = as<TUtilityDlg>(w);
        for (int i = 0; i < d->ComboBox1->count(); ++i)
            fields << d->ComboBox1->itemText(i);
        // The date field is tried first, so its refusal and the successful run that follows are
        // seen in the same window.
        d->ComboBox1->setCurrentText(q("DATA"));
        QTest::mouseClick(d->Button1, Qt::LeftButton); // a date field: said, nothing changed
        d->ComboBox1->setCurrentText(q("NUM"));
        d->Edit1->clear();
        QTest::keyClicks(d->Edit1, q("-10")); // digits only: "10"
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        QTest::mouseClick(d->Button2, Qt::LeftButton);
    });
    dest.Utility();
    EXPECT_TRUE(ui->allDriven());
    EXPECT_EQ(fields, (QStringList { q("CODICE"), q("NUM"), q("DATA") }));
    const QStringList warned = messages(*ui, plat::ScriptedUi::Kind::Warn);
    ASSERT_EQ(warned.size(), 1);
    EXPECT_TRUE(warned.first().contains(q("DATA")));
    // Two runs were started but only one completion message is expected, since the refused date
    // field does not count as finished.
    EXPECT_EQ(
        messages(*ui, plat::ScriptedUi::Kind::Inform), QStringList { q("Procedura terminata") });
    // The file is loaded into a fresh table instead of asking the endpoint, so the check covers
    // what was really written and not just what is in memory.
    plat::MemTable stored;
    stored.LoadFromFile(dir.filePath(q("clienti.alder")));
    QStringList numbers, dates;
    for (stored.First(); !stored.Eof(); stored.Next()) {
        numbers << stored.FieldByName(q("NUM"))->AsString();
        dates << stored.FieldByName(q("DATA"))->AsDateTime().date().toString(Qt::ISODate);
    }
    // Numbering starts at the 10 left in the box and goes up by one for each row: 10, 11, 12.
    EXPECT_EQ(numbers, (QStringList { q("10"), q("11"), q("12") }));
    EXPECT_EQ(dates, (QStringList { q("2024-03-01"), q("2024-03-02"), q("2024-03-03") }));
}

// Forwards to the real window and reads what it shows after each call.
struct ShownUpdate : UpdateProgress {
    // The wrapper owns the real progress object, while the list below belongs to the test and must
    // outlive the wrapper.
    std::unique_ptr<UpdateProgress> real;
    QStringList* seen;
    ShownUpdate(std::unique_ptr<UpdateProgress> r, QStringList* s)
        : real(std::move(r))
        , seen(s)
    {
    }
    // Searches the application's top-level widgets, because the progress interface gives no access
    // to the window behind it. Hidden windows are passed over, and null means none is on screen.
    static TdlgUpdate* window()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TdlgUpdate*>(w); d && d->isVisible())
                return d;
        return nullptr;
    }
    void setMaximum(int maximum) override { real->setMaximum(maximum); }
    void step() override
    {
        // The step is forwarded before anything is read, so the recorded text and counter are
        // those the user sees after it, such as "Update Prima 1/3".
        real->step();
        if (TdlgUpdate* d = window())
            *seen << d->LInfo->text()
                    + q(" %1/%2").arg(d->ProgressBar1->value()).arg(d->ProgressBar1->maximum());
    }
    void setInfo(const QString& text) override { real->setInfo(text); }
};

TEST(ImportDialogs, TheVersionUpdateShowsEachPhaseInItsWindow)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi scripted;
    QTemporaryDir dir;
    const QString file = dir.filePath(q("vecchio.tsp"));
    {
        Host h;
        // Three phases give the progress bar its maximum of 3 and one recorded line each.
        for (const char* phase : { "Prima", "Seconda", "Terza" })
            ASSERT_TRUE(h.pm().NewImport(q(phase)));
        // Version 0 is saved with the project, so opening the file later finds an old project and
        // runs the update. The host that wrote it is destroyed before another one reads it.
        h.pm().Version = 0;
        h.pm().SetProjectFileName(file);
        ASSERT_TRUE(h.pm().Save());
    }
    plat::QtUi qt;
    registerImportDialogs(qt);
    // A copy is taken before the factory is replaced. A wrapper that asked for the current factory
    // would get itself back and never reach the real window.
    const UpdateProgress::Factory realFactory = UpdateProgress::factory();
    QStringList seen;
    UpdateProgress::factory() = [&] { return std::make_unique<ShownUpdate>(realFactory(), &seen); };
    {
        Host h;
        h.pm().Open(file);
    }
    // The factory is shared beyond this test and its lambda refers to local variables, so it is
    // emptied before they go out of scope.
    UpdateProgress::factory() = {};
    EXPECT_EQ(seen,
        (QStringList { q("Update Prima 1/3"), q("Update Seconda 2/3"), q("Update Terza 3/3") }));
    // The window is gone once the update is done.
    EXPECT_EQ(ShownUpdate::window(), nullptr);
}

} // namespace

} // namespace importdialogstest
