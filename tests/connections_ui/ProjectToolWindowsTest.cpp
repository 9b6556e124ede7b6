// The project password, the file key, the shown-fields dialog and the restructure of a
// memory table, each driven through the road that opens it as a user drives it, and the
// effect read back from the project, the endpoint, the table or the file written.

#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "connections/core/TRecstructure.h"
#include "connections/ui/EndpointToolDialogs.h"
#include "connections/ui/TCriptaDlg.h"
#include "connections/ui/TRecstructureDlg.h"
#include "connections/ui/TSetPassW.h"
#include "connections/ui/TShowHide_dlg.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "grid/core/TDBGridImportCore.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "project/core/RuleKind.h"
#include "project/core/TImportManager.h"
#include "project/core/TSetPassWCore.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace projecttoolwindowstest {

namespace {

using testsupport::q;

using Ui = testsupport::ScopedWindowUi;
using plat::FieldType;

// Keeps the texts of one kind from the questions the scripted UI has recorded, in their recorded
// order. An empty result means nothing of that kind was told, so a caller can check for silence as
// well as for the exact messages.
QStringList told(const plat::ScriptedUi& ui, plat::ScriptedUi::Kind kind)
{
    QStringList out;
    for (const auto& question : ui.questions())
        if (question.kind == kind)
            out << question.text;
    return out;
}

// ---- Project password ----

// What the user does in the password window, one step at a time.
struct PassStep {
    // TypeCurrent empties the current-password box, types and presses Return. Type1 and Type2 add
    // to what their box already holds, while Clear empties both new-password boxes. Wait moves the
    // test's clock and does not sleep.
    enum What { TypeCurrent, Wait, Type1, Type2, Clear, Confirm, Cancel } what;
    const char* text = "";
};

// One run of the window: the starting password, the steps, and what must hold during and after
// them. An empty string in before or after stands for a project without a password, and the test
// detects it by looking at the first character.
struct PassCase {
    const char* name;
    const char* before; // the project's password before ("" for none)
    std::vector<PassStep> steps;
    bool panelAtStart;
    // The list must be as long as the number of Type1, Type2 and Clear steps, because the whole
    // vector is compared. Confirm, Cancel, TypeCurrent and Wait add nothing to it.
    std::vector<bool> confirmEnabled; // after each Type1/Type2/Clear step, in order
    bool accepted;
    const char* after; // the password that matches afterwards ("" for none)
    // Nonzero marks a case that runs into a pause, and switches on the two pause checks at the end
    // of the loop. It comes last with a default so that the other rows can leave it out.
    int failures = 0;
};

TEST(ProjectToolWindows, PasswordWindowCases)
{
    using S = PassStep;
    // In the first case the second box is filled first, so confirm is off; the first box then
    // matches it and confirm goes on. Typing "!" makes "Segreta!" against "Segreta" and turns it
    // off again. Two empty boxes keep confirm off when the project has no password, but turn it on
    // when there is one to remove, as the fourth case shows.
    const PassCase cases[] = {
        { "no password: the two boxes at once, equal and not empty to confirm", "",
            { { S::Type2, "Segreta" }, { S::Type1, "Segreta" }, { S::Type1, "!" }, { S::Clear },
                { S::Type1, "Segreta" }, { S::Type2, "Segreta" }, { S::Confirm } },
            false, { false, true, false, false, false, true }, true, "Segreta" },
        { "no password: two empty boxes set nothing", "",
            { { S::Clear }, { S::Confirm }, { S::Cancel } }, false, { false }, false, "" },
        { "a password: the other case does not unlock, the pause holds, then it does", "Chiave1",
            { { S::TypeCurrent, "chiave1" }, { S::TypeCurrent, "Chiave1" }, { S::Wait },
                { S::TypeCurrent, "Chiave1" }, { S::Type1, "Nuova" }, { S::Type2, "Nuova" },
                { S::Confirm } },
            true, { false, true }, true, "Nuova", 1 },
        { "a password removed: both boxes empty", "Chiave1",
            { { S::TypeCurrent, "Chiave1" }, { S::Clear }, { S::Confirm } }, true, { true }, true,
            "" },
        { "cancelled: the password stays", "Chiave1",
            { { S::TypeCurrent, "Chiave1" }, { S::Type1, "Altra" }, { S::Type2, "Altra" },
                { S::Cancel } },
            true, { false, true }, false, "Chiave1" },
    };
    // Folders, host and UI are built anew for each case, so no password, project state or queued
    // window handler passes from one case to the next.
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScopedFolders folders;
        ImportHost host;
        TImportManager& pm = host.manager();
        pm.CreateProjectTables();
        if (*c.before)
            pm.SetProjectPassword(q(c.before));
        // Set after the password, so that the state checked at the end can have changed only
        // through the window.
        pm.SetStato(spSaved);
        Ui ui({ q("TSetPassW") }, registerEndpointToolDialogs);
        bool panelAtStart = false;
        std::vector<bool> enabled;
        int failures = 0;
        QString pauseText;
        bool boxRestsInPause = false;
        // This only queues the handler. It runs when SetPassword opens the window further down,
        // and it writes its findings into the locals above, which are checked after the window has
        // closed.
        ui->drive([&](QWidget* w) {
            auto* d = qobject_cast<TSetPassW*>(w);
            ASSERT_NE(d, nullptr);
            qint64 now = 1000000;
            // The pause is measured on this replaced clock, which stands still until a Wait step
            // adds to it. The case with a wrong password therefore gives the same result on a slow
            // machine as on a fast one.
            d->Core().Now = [&now] { return now; };
            panelAtStart = d->Panel1->isVisible();
            for (const PassStep& s : c.steps) {
                switch (s.what) {
                case S::TypeCurrent:
                    // The box is emptied first because keyClicks adds to the existing text, and a
                    // refused password could still be there.
                    d->Edit3->clear();
                    QTest::keyClicks(d->Edit3, q(s.text));
                    QTest::keyClick(d->Edit3, Qt::Key_Return);
                    // A box disabled after Return is the sign that the password was refused and a
                    // pause has begun. The label is read at once, before EndPause is called.
                    if (!d->Edit3->isEnabled()) {
                        pauseText = d->Label5->text();
                        // Typed again before the pause ends: not even checked.
                        d->EndPause();
                        // EndPause was called with the clock unmoved, so the pause still has its
                        // full time to run. The right password is now put in, and Edit3Confirm is
                        // called directly so that the try arrives whether or not the box is
                        // enabled. Panel1 still showing and an unchanged failure count prove that
                        // the refusal depends on the time and is not counted as another failed
                        // try.
                        const int before = d->Core().Failures();
                        d->Edit3->setText(q("Chiave1"));
                        d->Edit3Confirm();
                        boxRestsInPause = d->Panel1->isVisible() && d->Core().Failures() == before;
                        d->EndPause();
                    }
                    break;
                case S::Wait:
                    // The clock moves by exactly the first pause, so the moment the pause runs out
                    // must already count as its end. The third case relies on this: its next
                    // TypeCurrent has to unlock the window.
                    now += TSetPassWCore::FirstPauseMs;
                    d->EndPause();
                    break;
                case S::Type1:
                    // Nothing is cleared first, which is how the "!" step turns a matching entry
                    // into a different one. The button is read right after the typing, so it must
                    // follow the text without the box losing focus.
                    QTest::keyClicks(d->Edit1, q(s.text));
                    enabled.push_back(d->Button1->isEnabled());
                    break;
                case S::Type2:
                    QTest::keyClicks(d->Edit2, q(s.text));
                    enabled.push_back(d->Button1->isEnabled());
                    break;
                case S::Clear:
                    d->Edit1->clear();
                    d->Edit2->clear();
                    enabled.push_back(d->Button1->isEnabled());
                    break;
                case S::Confirm:
                    // The click is sent even if the button is disabled, in which case it has no
                    // effect. The case with two empty boxes needs that: the window stays open and
                    // the following Cancel closes it.
                    QTest::mouseClick(d->Button1, Qt::LeftButton);
                    break;
                case S::Cancel:
                    QTest::mouseClick(d->Button2, Qt::LeftButton);
                    break;
                }
                failures = d->Core().Failures();
                // The breaks inside the switch leave only the switch. This one ends the loop over
                // the steps once the window has closed, so that no further keys or clicks go to a
                // hidden window.
                if (!d->isVisible())
                    break;
            }
            // A case whose steps leave the window open fails, and does not hang.
            if (d->isVisible()) {
                ADD_FAILURE() << "the window is still open";
                d->reject();
            }
        });
        // The call opens the window and returns after the handler above has closed it, so what the
        // handler recorded is complete from here on.
        const bool accepted = pm.SetPassword();
        // Had no window opened, panelAtStart would still be false and would match the cases that
        // expect false. This check tells that situation apart.
        EXPECT_TRUE(ui->allDriven());
        EXPECT_EQ(panelAtStart, c.panelAtStart);
        EXPECT_EQ(enabled, c.confirmEnabled);
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(pm.HasProjectPassword(), *c.after != 0);
        if (*c.after) {
            EXPECT_TRUE(pm.CheckProjectPassword(q(c.after)));
        }
        // The old password must stop matching where the case replaced or removed it. A cancelled
        // change has the same text before and after, and a project that had no password has
        // nothing to test.
        if (*c.before && QString::fromUtf8(c.before) != QString::fromUtf8(c.after)) {
            EXPECT_FALSE(pm.CheckProjectPassword(q(c.before)));
        }
        // An accepted window marks the project as changed, even when the change was to remove the
        // password. A cancelled one leaves it as saved.
        EXPECT_EQ(pm.GetStato(), accepted ? spModified : spSaved);
        if (c.failures) {
            // The first failed try costs 1000 ms, which the label has to give in seconds.
            EXPECT_TRUE(pauseText.contains(q("1 secondi"))) << pauseText.toStdString();
            EXPECT_TRUE(boxRestsInPause);
        }
        Q_UNUSED(failures);
    }
}

// The pause starts at 1000 ms and doubles: the second failure gives 2000 and the fourth 1000 x 8 =
// 8000. The sixth would give 1000 x 32 = 32000 and is held at 30000. Sixty failures check that the
// limit still holds where plain doubling would no longer fit in 64 bits.
TEST(ProjectToolWindows, PausesGrowAfterEachFailedTry)
{
    EXPECT_EQ(TSetPassWCore::PauseAfter(0), 0);
    EXPECT_EQ(TSetPassWCore::PauseAfter(1), 1000);
    EXPECT_EQ(TSetPassWCore::PauseAfter(2), 2000);
    EXPECT_EQ(TSetPassWCore::PauseAfter(4), 8000);
    EXPECT_EQ(TSetPassWCore::PauseAfter(6), 30000);
    EXPECT_EQ(TSetPassWCore::PauseAfter(60), 30000);
}

// Four rounds on one importer, each starting from the key the round before has left: a key
// applied, another key cancelled, blanks applied, an empty box applied. The placeholders checked
// at the end depend on that order.
TEST(ProjectToolWindows, FileKeyIsTypedMaskedAndABlankKeyIsNoKey)
{
    ImportHost host;
    TImporter& dest = host.destination();
    Ui ui({ q("TCriptaDlg") }, registerEndpointToolDialogs);
    // What one opening of the window showed before anything was typed. The entries follow the
    // order of the rounds, so seen[1] belongs to the cancelled one.
    struct Seen {
        bool masked = false;
        QString shown;
        QString placeholder;
    };
    std::vector<Seen> seen;
    // Queues the handler for the next window; the SetChiave call after it is what opens that
    // window. The key and the flag are captured by value because the handler runs after this
    // lambda has returned.
    auto type = [&](const char* key, bool apply) {
        ui->drive([&, key, apply](QWidget* w) {
            auto* d = qobject_cast<TCriptaDlg*>(w);
            ASSERT_NE(d, nullptr);
            // Recorded before the typing below, so the text is what the window itself put in the
            // box.
            seen.push_back({ d->Edit1->echoMode() == QLineEdit::Password, d->Edit1->text(),
                d->Edit1->placeholderText() });
            // The box is named by a label, which stays when the placeholder goes.
            auto* label = d->findChild<QLabel*>(q("Label1"));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->buddy(), d->Edit1);
            EXPECT_FALSE(label->text().isEmpty());
            QTest::keyClicks(d->Edit1, q(key));
            QTest::mouseClick(apply ? d->Button1 : d->Button2, Qt::LeftButton);
        });
    };
    type("k3y segreta", true);
    EXPECT_TRUE(dest.SetChiave());
    EXPECT_EQ(dest.ChiaveCriptaggio, q("k3y segreta"));
    EXPECT_TRUE(dest.HasChiave());
    // Cancelling makes SetChiave return false and leaves the earlier key in force.
    type("altra", false);
    EXPECT_FALSE(dest.SetChiave());
    EXPECT_EQ(dest.ChiaveCriptaggio, q("k3y segreta"));
    // Applying blanks counts as a confirmed change, so SetChiave returns true. The three spaces
    // are stored as a single one, and HasChiave treats that as no key at all.
    type("   ", true);
    EXPECT_TRUE(dest.SetChiave());
    EXPECT_EQ(dest.ChiaveCriptaggio, q(" "));
    EXPECT_FALSE(dest.HasChiave());
    type("", true);
    EXPECT_TRUE(dest.SetChiave());
    EXPECT_FALSE(dest.HasChiave());
    EXPECT_TRUE(ui->allDriven());
    // An assertion that ends the test, because the lines below index into the vector up to
    // seen[3].
    ASSERT_EQ(seen.size(), 4u);
    for (const Seen& s : seen) {
        EXPECT_TRUE(s.masked);
        EXPECT_TRUE(s.shown.isEmpty()); // the key is never put back in the box
    }
    EXPECT_EQ(seen[0].placeholder, q("Nessuna chiave impostata"));
    // The second window opens while the first key is set, so it says so without showing the key.
    // The fourth opens after the blanks have removed the key, and has the same text as the first.
    EXPECT_EQ(seen[1].placeholder, q("Chiave impostata: vuoto per nessuna chiave"));
    EXPECT_EQ(seen[3].placeholder, q("Nessuna chiave impostata"));
}

// ---- Shown fields ----

struct Folder {
    // Writes two small semicolon-separated tables with a header line: three fields and two rows
    // for the origin, three fields and one row for the destination. The tests declare the folder
    // before the host, so the files outlive the host that has them open.
    Folder()
    {
        write("clienti.csv", "ID;NOME;CITTA\r\n1;Anna;Roma\r\n2;Bruno;Pisa\r\n");
        write("ordini.csv", "NUM;CLIENTE;TOTALE\r\n7;1;10,5\r\n");
    }
    void write(const char* name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(q(name)));
        // ASSERT_TRUE needs a function that returns void and leaves only that function. A failed
        // open therefore marks the test as failed while the constructor goes on to the next file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Members are built before the constructor's body runs, so the directory already exists when
    // the files are written. It is deleted together with this object.
    QTemporaryDir dir;
};

// Brings one side from inactive to an open table in the order a user would: activate it, choose
// the kind, give the folder, list the tables, then name and open one. A failed ASSERT leaves only
// this helper, so the test that called it carries on.
void openCsv(ImportHost& host, TImporter& side, const QString& folder, const char* table)
{
    side.SetActive(true);
    ASSERT_TRUE(host.chooseKind(side, q("CSV,TXT")));
    side.PathDatabase = folder;
    side.GetTableNames();
    side.TableName = q(table);
    ASSERT_TRUE(side.OpenTableR(side.TableName, -1)) << side.OpenError.toStdString();
}

// Reads the visibility from the fields of the open table and not from the window, so it shows what
// the window's choice really did. The names come in field order.
QStringList visibleFields(const TImporter& side)
{
    QStringList out;
    for (const plat::Field* f : side.DataSource->dataSet()->Fields())
        if (f->Visible())
            out << f->FieldName();
    return out;
}

// Returns the first rule that holds shown fields, or null if there is none. The pointer leads into
// the manager's own map and is not a copy, so the tests fetch it again after a window that may
// have changed the rules.
const tRegola* shownRule(const TImportManager& pm, int* count = nullptr)
{
    const tRegola* first = nullptr;
    int n = 0;
    // The loop goes on after the first match because the count must cover the whole map: a second
    // rule for the other side would be an error the caller has to see.
    for (const auto& [number, r] : pm.MapRegole)
        if (r.Tipo == RuleKind::ShownFields) {
            ++n;
            if (!first)
                first = &r;
        }
    if (count)
        *count = n;
    return first;
}

// Five windows in a row, each starting from what the last one left. In this dialog Button1 applies
// the ticks to the open table, Button2 stores them as a rule, and Button3 cancels.
TEST(ProjectToolWindows, ShownFieldsForTheTableAndAsOneRuleForBothSides)
{
    testsupport::ScopedFolders folders;
    Folder data;
    ImportHost host;
    TImportManager& pm = host.manager();
    pm.CreateProjectTables();
    ASSERT_TRUE(pm.NewImport(q("Clienti")));
    openCsv(host, host.origin(), data.dir.path(), "CLIENTI.CSV");
    openCsv(host, host.destination(), data.dir.path(), "ORDINI.CSV");
    // Opening the tables comes before this, so the state checks below see only what the dialogs
    // did.
    pm.SetStato(spSaved);
    Ui ui({ q("TShowHide_dlg") }, registerEndpointToolDialogs);

    // Origin, for the open table only: CITTA hidden, no rule, the project unchanged.
    QString caption;
    QStringList listed;
    // Starts at -2 because -1 is a real answer here, meaning no row, and a handler that did not
    // run must not pass for it.
    int selectedNo = -2, selectedNone = -2;
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TShowHide_dlg*>(w);
        ASSERT_NE(d, nullptr);
        caption = d->windowTitle();
        // Each entry joins the field name with + for ticked or - for unticked, so one comparison
        // covers the names, their order and their ticks.
        for (int r = 0; r < d->Items->rowCount(); ++r)
            listed << d->Items->item(r)->text()
                    + (d->Items->item(r)->checkState() == Qt::Checked ? q("+") : q("-"));
        // The search ignores case: "no" finds NOME in row 1, while neither ID nor CITTA contains
        // it. A text that matches nothing must drop the selection and give -1, and not keep the
        // old row.
        QTest::keyClicks(d->SearchBox1, q("no"));
        selectedNo = d->SelectedRow();
        d->SearchBox1->setText(q("zz"));
        selectedNone = d->SelectedRow();
        d->Items->item(2)->setCheckState(Qt::Unchecked);
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    host.origin().ShowHideFields();
    EXPECT_EQ(caption, q("Visualizza nascondi campi"));
    EXPECT_EQ(listed, (QStringList { q("ID+"), q("NOME+"), q("CITTA+") }));
    EXPECT_EQ(selectedNo, 1);
    EXPECT_EQ(selectedNone, -1);
    EXPECT_EQ(visibleFields(host.origin()), (QStringList { q("ID"), q("NOME") }));
    EXPECT_EQ(shownRule(pm), nullptr);
    EXPECT_EQ(pm.GetStato(), spSaved);

    // Origin as a rule: without a rule every field starts ticked; the list of the origin,
    // nothing set for the destination.
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TShowHide_dlg*>(w);
        d->Items->item(0)->setCheckState(Qt::Unchecked);
        d->Items->item(2)->setCheckState(Qt::Unchecked);
        QTest::mouseClick(d->Button2, Qt::LeftButton);
    });
    host.origin().ShowHideFields();
    const tRegola* rule = shownRule(pm);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->Origine, q("NOME"));
    // A single space means that the rule sets nothing for that side. This is not the same as an
    // empty list, which hides all the fields: the destination window below opens fully ticked from
    // the space, and the origin's last window opens fully unticked from the empty list.
    EXPECT_EQ(rule->Destinazione, q(" "));
    EXPECT_EQ(rule->Parametri, q(" "));
    EXPECT_EQ(pm.GetStato(), spModified);

    // Destination: every field ticked (the rule sets nothing there); untick all, tick one,
    // as a rule: the same rule gets its destination list, the origin's stays.
    pm.SetStato(spSaved);
    QStringList destListed;
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TShowHide_dlg*>(w);
        caption = d->windowTitle();
        for (int r = 0; r < d->Items->rowCount(); ++r)
            destListed << d->Items->item(r)->text()
                    + (d->Items->item(r)->checkState() == Qt::Checked ? q("+") : q("-"));
        // SpeedButton2 unticks all the rows, so the tick set next on row 2 leaves TOTALE as the
        // one shown field.
        QTest::mouseClick(d->SpeedButton2, Qt::LeftButton);
        d->Items->item(2)->setCheckState(Qt::Checked);
        QTest::mouseClick(d->Button2, Qt::LeftButton);
    });
    host.destination().ShowHideFields();
    EXPECT_EQ(caption, q("Show Field Dest"));
    EXPECT_EQ(destListed, (QStringList { q("NUM+"), q("CLIENTE+"), q("TOTALE+") }));
    int rules = 0;
    // Fetched again together with the count: exactly one rule must now hold both sides, with the
    // origin's NOME untouched.
    rule = shownRule(pm, &rules);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rules, 1);
    EXPECT_EQ(rule->Origine, q("NOME"));
    EXPECT_EQ(rule->Destinazione, q("TOTALE"));
    EXPECT_EQ(pm.GetStato(), spModified); // an updated rule is a change too
    EXPECT_EQ(visibleFields(host.destination()), QStringList { q("TOTALE") });

    // The origin's window follows the rule; nothing ticked as a rule stores an empty list,
    // which shows every field unticked next time; Annulla changes nothing.
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TShowHide_dlg*>(w);
        caption = d->windowTitle();
        listed.clear();
        for (int r = 0; r < d->Items->rowCount(); ++r)
            listed << d->Items->item(r)->text()
                    + (d->Items->item(r)->checkState() == Qt::Checked ? q("+") : q("-"));
        QTest::mouseClick(d->SpeedButton2, Qt::LeftButton);
        QTest::mouseClick(d->Button2, Qt::LeftButton);
    });
    host.origin().ShowHideFields();
    EXPECT_EQ(caption, q("Show Field Org"));
    // The ticks come from the stored rule, which names NOME alone, so the other two fields open
    // unticked.
    EXPECT_EQ(listed, (QStringList { q("ID-"), q("NOME+"), q("CITTA-") }));
    EXPECT_EQ(shownRule(pm)->Origine, QString());
    EXPECT_TRUE(visibleFields(host.origin()).isEmpty());
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TShowHide_dlg*>(w);
        listed.clear();
        for (int r = 0; r < d->Items->rowCount(); ++r)
            listed << d->Items->item(r)->text()
                    + (d->Items->item(r)->checkState() == Qt::Checked ? q("+") : q("-"));
        QTest::mouseClick(d->SpeedButton1, Qt::LeftButton);
        QTest::mouseClick(d->Button3, Qt::LeftButton);
    });
    host.origin().ShowHideFields();
    EXPECT_EQ(listed, (QStringList { q("ID-"), q("NOME-"), q("CITTA-") }));
    EXPECT_TRUE(visibleFields(host.origin()).isEmpty());
    EXPECT_TRUE(ui->allDriven());
    host.origin().SetActive(false);
    host.destination().SetActive(false);
}

// ---- Restructure ----

// A grid core as the data source of a table, as the endpoint's grid is.
struct Source {
    // The data set may be null, which stands for a grid with no table behind it. The tests declare
    // the table before its Source, so the grid is destroyed first.
    explicit Source(plat::DataSet* ds) { core.setDataSet(ds); }
    TDBGridImportCore core;
};

// Reads the structure grid as name, type name and size, from columns 0, 1 and 2. The size is taken
// through the edit role, which holds it as a number.
std::vector<std::tuple<QString, QString, int>> gridRows(const TRecstructureDlg& d)
{
    std::vector<std::tuple<QString, QString, int>> out;
    for (int r = 0; r < d.Structure->rowCount(); ++r)
        out.emplace_back(d.Structure->item(r, 0)->text(), d.Structure->item(r, 1)->text(),
            d.Structure->item(r, 2)->data(Qt::EditRole).toInt());
    return out;
}

// Finds a row by its exact name as the grid has it now, so a field just renamed is no longer found
// under its old name. The callers pass the result straight to item(), so the name they ask for
// must be in the grid.
int rowOf(const TRecstructureDlg& d, const QString& name)
{
    for (int r = 0; r < d.Structure->rowCount(); ++r)
        if (d.Structure->item(r, 0)->text() == name)
            return r;
    return -1;
}

TEST(ProjectToolWindows, RestructureOfAMemoryTableWithEveryFieldTypeReadBack)
{
    // One field of every type, named after it, and two rows.
    plat::MemTable t;
    const QStringList types = TRecstructureCore::TypeNames();
    // The dialog offers one name fewer than there are field types. If a type is added without a
    // name to offer, this stops the test before the loop.
    ASSERT_EQ(types.size(), plat::fieldTypeCount - 1);
    for (const QString& name : types) {
        const FieldType type = plat::fieldTypeFromName(name);
        // A size is given only to types that keep one: 2 for the two BCD types and 20 for the
        // others. The rest get 0.
        const int size = TRecstructureCore::KeepsSize(type)
            ? (type == FieldType::ftBCD || type == FieldType::ftFMTBcd ? 2 : 20)
            : 0;
        // Dropping the two letters "ft" turns ftString into F_String. The checks after the
        // restructure build the names in the same way, so the two places must stay in step.
        t.FieldDefs().Add(q("F_") + name.mid(2), type, size);
    }
    t.CreateDataSet();
    t.Append();
    t.FieldByName(q("F_String"))->setAsString(q("Anna"));
    t.FieldByName(q("F_Integer"))->setAsInteger(42);
    t.FieldByName(q("F_Float"))->setAsFloat(2.5);
    // A leap day, so that a date rebuilt wrongly is likely to show. The empty time makes it
    // midnight.
    t.FieldByName(q("F_Date"))->setAsDateTime(QDateTime(QDate(2024, 2, 29), QTime()));
    t.FieldByName(q("F_Boolean"))->setAsBoolean(true);
    t.FieldByName(q("F_FixedChar"))->setAsString(q("AB"));
    t.FieldByName(q("F_Single"))->setAsFloat(1.5);
    t.FieldByName(q("F_Memo"))->setAsString(q("lungo testo"));
    t.Post();
    // The second row fills two fields and leaves the rest unset, so the copy also has to cope with
    // fields that have no value.
    t.Append();
    t.FieldByName(q("F_String"))->setAsString(q("Bruno"));
    t.FieldByName(q("F_Integer"))->setAsInteger(7);
    t.Post();

    Source source(&t);
    TRecstructure links;
    links.DataSource = &source.core;
    Ui ui({ q("TRecstructureDlg") }, registerEndpointToolDialogs);
    std::vector<std::tuple<QString, QString, int>> shown;
    QString confirmCaption;
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TRecstructureDlg*>(w);
        ASSERT_NE(d, nullptr);
        shown = gridRows(*d);
        confirmCaption = d->Button3->text();
        // The integer becomes text, the fixed-size text gets 25, the float is renamed (its
        // values dropped), the blob goes, a new field is added.
        d->Structure->item(rowOf(*d, q("F_Integer")), 1)->setText(q("ftString"));
        d->Structure->item(rowOf(*d, q("F_Integer")), 2)->setData(10, Qt::EditRole);
        d->Structure->item(rowOf(*d, q("F_FixedChar")), 2)->setData(25, Qt::EditRole);
        d->Structure->item(rowOf(*d, q("F_Float")), 0)->setText(q("F_Decimale"));
        // Button2 removes the current row of the grid, so F_Blob has to be made current first.
        // Button1 then adds a field with default values, and Button3 confirms the whole structure
        // in one go.
        d->DBGrid1->setCurrentIndex(d->Structure->index(rowOf(*d, q("F_Blob")), 0));
        QTest::mouseClick(d->Button2, Qt::LeftButton);
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        QTest::mouseClick(d->Button3, Qt::LeftButton);
    });
    // Opens the window, and returns true when the confirmed structure has been applied to the
    // table.
    EXPECT_TRUE(links.Execute());
    EXPECT_TRUE(ui->allDriven());
    EXPECT_TRUE(told(*ui, plat::ScriptedUi::Kind::Error).isEmpty())
        << told(*ui, plat::ScriptedUi::Kind::Error).join(q("\n")).toStdString();
    EXPECT_EQ(confirmCaption, q("Modifica struttura"));
    ASSERT_EQ(shown.size(), size_t(types.size()));
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(std::get<1>(shown[i]), types[int(i)]) << std::get<0>(shown[i]).toStdString();
    // Every type rebuilt under its name, but for the changes.
    ASSERT_EQ(t.FieldCount(), types.size());
    // One field was removed and one added, so the count asserted above equals the original one.
    // F_Float must be gone under its old name, and its new name is checked after the loop.
    for (const QString& name : types) {
        const QString field = q("F_") + name.mid(2);
        if (field == q("F_Blob") || field == q("F_Float"))
            EXPECT_EQ(t.FindField(field), nullptr) << field.toStdString();
        else if (field == q("F_Integer"))
            EXPECT_EQ(TRecstructure::TypeToStr(*t.FieldByName(field)), q("ftString"));
        else
            EXPECT_EQ(TRecstructure::TypeToStr(*t.FieldByName(field)), name) << field.toStdString();
    }
    EXPECT_EQ(TRecstructure::TypeToStr(*t.FieldByName(q("F_Decimale"))), q("ftFloat"));
    EXPECT_EQ(t.FieldByName(q("F_FixedChar"))->Size(), 25);
    // The new field goes to the end and keeps the dialog's defaults, a text field of 50 named
    // NuovoCampo.
    EXPECT_EQ(t.Fields().back()->FieldName(), q("NuovoCampo"));
    EXPECT_EQ(TRecstructure::TypeToStr(*t.Fields().back()), q("ftString"));
    EXPECT_EQ(t.Fields().back()->Size(), 50);
    // The rows, carried over by name.
    ASSERT_EQ(t.RecordCount(), 2);
    t.First();
    EXPECT_EQ(t.FieldByName(q("F_String"))->AsString(), q("Anna"));
    EXPECT_EQ(t.FieldByName(q("F_Integer"))->AsString(), q("42"));
    EXPECT_EQ(t.FieldByName(q("F_Date"))->AsDateTime().date(), QDate(2024, 2, 29));
    EXPECT_TRUE(t.FieldByName(q("F_Boolean"))->AsBoolean());
    // A fixed-size text may come back padded with blanks to its length, so the comparison is made
    // on the trimmed value.
    EXPECT_EQ(t.FieldByName(q("F_FixedChar"))->AsString().trimmed(), q("AB"));
    // 1.5 is exact in single precision as well, so nothing may be lost on the way through the
    // rebuild.
    EXPECT_DOUBLE_EQ(t.FieldByName(q("F_Single"))->AsFloat(), 1.5);
    EXPECT_EQ(t.FieldByName(q("F_Memo"))->AsString(), q("lungo testo"));
    // The rows are matched by field name. F_Decimale is a name the old table did not have, so it
    // starts without a value, just like the added field.
    EXPECT_TRUE(t.FieldByName(q("F_Decimale"))->IsNull());
    EXPECT_TRUE(t.FieldByName(q("NuovoCampo"))->IsNull());
    t.Next();
    EXPECT_EQ(t.FieldByName(q("F_String"))->AsString(), q("Bruno"));
    EXPECT_EQ(t.FieldByName(q("F_Integer"))->AsString(), q("7"));
}

TEST(ProjectToolWindows, AFailedRestructureIsToldAndLeavesTheTableAsItWas)
{
    plat::MemTable t;
    t.FieldDefs().Add(q("CODICE"), FieldType::ftString, 10);
    t.FieldDefs().Add(q("NOME"), FieldType::ftString, 20);
    t.CreateDataSet();
    t.AppendRecord({ q("10"), q("Anna") });
    t.AppendRecord({ q("B7a"), q("Bruno") });
    t.AppendRecord({ q("30"), q("Carla") });
    Source source(&t);
    TRecstructure links;
    links.DataSource = &source.core;
    Ui ui({ q("TRecstructureDlg") }, registerEndpointToolDialogs);
    struct Try {
        const char* name;
        std::function<void(TRecstructureDlg&)> edit;
        const char* error; // part of the message told
    };
    // In the first try the first row, "10", would convert and the second, "B7a", would not, so the
    // failure comes in the middle of the data. In the second try "codice" clashes with CODICE,
    // which shows that names are compared without regard to case.
    const Try tries[] = {
        { "a value the new type cannot take (B7a as an integer)",
            [](TRecstructureDlg& d) { d.Structure->item(0, 1)->setText(q("ftInteger")); }, "B7a" },
        { "two fields of one name",
            [](TRecstructureDlg& d) { d.Structure->item(1, 0)->setText(q("codice")); }, "codice" },
        { "a type that is none",
            [](TRecstructureDlg& d) { d.Structure->item(1, 1)->setText(q("ftTesto")); },
            "ftTesto" },
    };
    std::vector<bool> stayed;
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TRecstructureDlg*>(w);
        ASSERT_NE(d, nullptr);
        // Inside this loop t is the try and hides the table of the same name. All the tries share
        // one window, so it must survive a refused confirm, and the cells are put back before the
        // next one.
        for (const Try& t : tries) {
            t.edit(*d);
            QTest::mouseClick(d->Button3, Qt::LeftButton);
            stayed.push_back(d->isVisible());
            // Back to the table's own structure for the next try.
            d->Structure->item(0, 1)->setText(q("ftString"));
            d->Structure->item(1, 0)->setText(q("NOME"));
            d->Structure->item(1, 1)->setText(q("ftString"));
        }
        QTest::mouseClick(d->Button4, Qt::LeftButton);
    });
    // Button4 closes the window after the last refusal, and with no structure applied Execute
    // returns false.
    EXPECT_FALSE(links.Execute());
    EXPECT_TRUE(ui->allDriven());
    EXPECT_EQ(stayed, (std::vector<bool> { true, true, true }));
    const QStringList errors = told(*ui, plat::ScriptedUi::Kind::Error);
    // Exactly three messages means one for each refused try, and the loop below relies on their
    // being in the order of the tries.
    ASSERT_EQ(errors.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(errors[i].contains(q(tries[i].error))) << errors[i].toStdString();
    // Structure and every row as before, none half-copied.
    ASSERT_EQ(t.FieldCount(), 2);
    EXPECT_EQ(t.Fields(0)->DataType(), FieldType::ftString);
    EXPECT_EQ(t.Fields(0)->Size(), 10);
    QStringList rows;
    for (t.First(); !t.Eof(); t.Next())
        rows << t.Fields(0)->AsString() + u':' + t.Fields(1)->AsString();
    EXPECT_EQ(rows, (QStringList { q("10:Anna"), q("B7a:Bruno"), q("30:Carla") }));
}

TEST(ProjectToolWindows, RestructureOfAnEndpointTableAndANewEmptyTableFile)
{
    testsupport::ScopedFolders folders;
    Folder data;
    ImportHost host;
    host.manager().CreateProjectTables();
    openCsv(host, host.origin(), data.dir.path(), "CLIENTI.CSV");
    Ui ui({ q("TRecstructureDlg") }, registerEndpointToolDialogs);

    // The delimited file's table in memory: CITTA goes, the rows stay.
    TRecstructure links;
    links.DataSource = host.origin().DataSource;
    links.Importer = &host.origin();
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TRecstructureDlg*>(w);
        // Row 2 is CITTA, the third field of the file. Button2 removes the row made current here.
        d->DBGrid1->setCurrentIndex(d->Structure->index(2, 0));
        QTest::mouseClick(d->Button2, Qt::LeftButton);
        QTest::mouseClick(d->Button3, Qt::LeftButton);
    });
    EXPECT_TRUE(links.Execute());
    // Asked for after Execute, so the checks see the data set the endpoint holds now, even if the
    // restructure has put another in place of the old one.
    plat::DataSet* ds = host.origin().DataSource->dataSet();
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->GetFieldNames(), (QStringList { q("ID"), q("NOME") }));
    QStringList rows;
    for (ds->First(); !ds->Eof(); ds->Next())
        rows << ds->FieldByName(q("NOME"))->AsString();
    EXPECT_EQ(rows, (QStringList { q("Anna"), q("Bruno") }));

    // No table: the grid starts empty, "Save" writes the new empty table into the folder.
    TRecstructure fresh;
    // A grid without a data set makes the dialog create a table and not change one. The folder and
    // the file name below say where that table is written.
    Source none(nullptr);
    fresh.DataSource = &none.core;
    fresh.FilePath = data.dir.path();
    fresh.TableName = q("nuova.bin");
    QString caption;
    int rowsAtStart = -1;
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TRecstructureDlg*>(w);
        caption = d->Button3->text();
        rowsAtStart = d->Structure->rowCount();
        // Two default fields are added and just the second is edited, so the file has to hold one
        // field with the defaults and one changed in name, type and size.
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        d->Structure->item(1, 0)->setText(q("IMPORTO"));
        d->Structure->item(1, 1)->setText(q("ftBCD"));
        d->Structure->item(1, 2)->setData(2, Qt::EditRole);
        QTest::mouseClick(d->Button3, Qt::LeftButton);
    });
    EXPECT_TRUE(fresh.Execute());
    EXPECT_EQ(caption, q("Save"));
    EXPECT_EQ(rowsAtStart, 0);
    // The file is loaded into a separate table, so the checks rest on what was written and not on
    // anything left in memory.
    plat::MemTable written;
    written.LoadFromFile(data.dir.filePath(q("nuova.bin")));
    EXPECT_EQ(written.GetFieldNames(), (QStringList { q("NuovoCampo"), q("IMPORTO") }));
    EXPECT_EQ(written.Fields(0)->Size(), 50);
    EXPECT_EQ(written.Fields(1)->DataType(), FieldType::ftBCD);
    EXPECT_EQ(written.RecordCount(), 0);
    EXPECT_TRUE(ui->allDriven());
    host.origin().SetActive(false);
}

TEST(ProjectToolWindows, ADatabaseTableIsNotRestructured)
{
    testsupport::ScopedFolders folders;
    QTemporaryDir dir;
    ImportHost host;
    TImporter& dest = host.destination();
    dest.SetActive(true);
    ASSERT_TRUE(host.chooseKind(dest, q("SQLLite Native")));
    const QString db = dir.filePath(q("dest.sqlite"));
    // The same file is given to the connection and to the endpoint, so that the table created
    // through the connection below is the one the endpoint lists and opens.
    dest.Connection->setParamValue(q("Database"), db);
    dest.PathDatabase = db;
    dest.Connection->Open();
    dest.Connection->ExecSQL(q("CREATE TABLE CLIENTI (ID INTEGER, NOME TEXT)"));
    dest.Connection->ExecSQL(q("INSERT INTO CLIENTI VALUES (1, 'Anna')"));
    dest.GetTableNames();
    dest.TableName = q("CLIENTI");
    dest.QueryUpdate = true;
    ASSERT_TRUE(dest.OpenTableR(dest.TableName, -1)) << dest.OpenError.toStdString();
    TRecstructure links;
    links.DataSource = dest.DataSource;
    links.Importer = &dest;
    Ui ui({ q("TRecstructureDlg") }, registerEndpointToolDialogs);
    bool closed = false;
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TRecstructureDlg*>(w);
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        QTest::mouseClick(d->Button3, Qt::LeftButton);
        // Noted before the fallback below: a window still open is rejected so that Execute can
        // return, and the test then fails on this value instead of hanging.
        closed = !d->isVisible();
        if (!closed)
            d->reject();
    });
    // Confirming closes the window, but Execute still returns false because nothing was
    // restructured.
    EXPECT_FALSE(links.Execute());
    EXPECT_TRUE(closed);
    // Compared as a whole list, so the user must be told exactly once.
    EXPECT_EQ(told(*ui, plat::ScriptedUi::Kind::Inform),
        QStringList { q("funzione disponibile per le tabelle in memoria") });
    // The table in the database keeps its two columns.
    EXPECT_EQ(dest.Connection->GetFieldNames(QString(), QString(), q("CLIENTI")),
        (QStringList { q("ID"), q("NOME") }));
    dest.SetActive(false);
}

} // namespace

} // namespace projecttoolwindowstest
