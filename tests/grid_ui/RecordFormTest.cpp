// The record form driven offscreen on a memory table and on an SQLite table: one editor per
// field type, typing (negative numbers, the decimal separator of the format settings),
// posting and cancelling with the navigator, the date pickers on null records and on
// 30 December 1899, and "Duplica", which leaves counters and keys to the table. Values are
// read back from the dataset and, for SQLite, from the database.
#include "grid/core/TFieldDataLink.h"
#include "grid/ui/DBControls.h"
#include "grid/ui/TDBDateTimePicker.h"
#include "grid/ui/TModulGridDB.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/ScriptedUi.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using plat::FieldType;

namespace recordformtest {

namespace {

// The fixture holds the table that the form tests open on, under Italian format settings. Those
// settings are shared by the whole process, so a copy is taken first and put back by the
// destructor. The tests declare their form after the fixture, which destroys the form before the
// table it shows.
struct FormFixture {
    // Initialised before the constructor body runs, so it holds the settings as they were before
    // the switch to the Italian ones.
    plat::FormatSettings saved = plat::formatSettings();
    plat::ScopedScriptedUi ui;
    plat::MemTable t;
    FormFixture()
    {
        plat::formatSettings() = plat::FormatSettings::italian();
        t.FieldDefs().Add("ID", FieldType::ftAutoInc);
        t.FieldDefs().Add("NAME", FieldType::ftWideString, 20);
        t.FieldDefs().Add("QTA", FieldType::ftInteger);
        t.FieldDefs().Add("PREZZO", FieldType::ftFloat);
        t.FieldDefs().Add("NATO", FieldType::ftDate);
        t.FieldDefs().Add("ORA", FieldType::ftDateTime);
        t.FieldDefs().Add("ATTIVO", FieldType::ftBoolean);
        t.FieldDefs().Add("NOTE", FieldType::ftWideMemo);
        t.FieldDefs().Add("DATI", FieldType::ftBlob);
        t.FieldDefs().Add("SEGRETO", FieldType::ftWideString, 10);
        t.CreateDataSet();
        // Visibility belongs to the field, not to its definition, so it is set once CreateDataSet
        // has run. It must also come before a form is built, as the form makes no editor or label
        // for a hidden field.
        t.FieldByName("SEGRETO")->setVisible(false);
        // The null ID lets the counter number the record, 1 here and 2 for the next, which is why
        // later tests expect 3 for a new one. NATO is 30 December 1899, day zero of the TDateTime
        // scale: code that took a zero date for null would show it empty. DATI and SEGRETO get no
        // value.
        t.AppendRecord({ QVariant(), "alpha", 3, 1.5, QDate(1899, 12, 30),
            QDateTime(QDate(2024, 5, 6), QTime(7, 30)), true, "n1" });
        // Only the name is given, so the other editors meet a null on this record.
        t.AppendRecord({ QVariant(), "beta" });
        // Appending leaves the cursor on the new record; the tests count on opening at "alpha",
        // RecNo 1.
        t.First();
    }
    ~FormFixture() { plat::formatSettings() = saved; }
};

// Works through the button a user would press, so text still waiting in an editor has to reach the
// field by way of the form.
void clickNav(TModulGridDB& form, TDBNavigator::Button b)
{
    QTest::mouseClick(form.DBNavigator1->button(b), Qt::LeftButton);
}

TEST(RecordForm, OneEditorPerFieldTypeAtTheEditorColumn)
{
    FormFixture fx;
    TModulGridDB form(fx.t);
    form.show();
    QApplication::processEvents();
    const struct {
        const char* field;
        const char* kind;
    } cases[] = { { "ID", "TDBEdit" }, { "NAME", "TDBEdit" }, { "QTA", "TDBEdit" },
        { "PREZZO", "TDBEdit" }, { "NATO", "TDBDateTimePicker" }, { "ORA", "TDBDateTimePicker" },
        { "ATTIVO", "TDBCheckBox" }, { "NOTE", "TDBMemo" } };
    // Starts below zero so that a first editor at y = 0 passes. The strict comparison then proves
    // that the editors follow the order of the cases, with no two at the same height.
    int lastY = -1;
    for (const auto& c : cases) {
        QWidget* e = form.Editor(QString::fromLatin1(c.field));
        ASSERT_NE(e, nullptr) << c.field;
        // The class name is compared rather than cast, because a cast would also accept a derived
        // class.
        EXPECT_STREQ(e->metaObject()->className(), c.kind) << c.field;
        EXPECT_EQ(e->x(), 155) << c.field;
        EXPECT_GT(e->y(), lastY) << c.field;
        lastY = e->y();
    }
    // The class is the same for text and numbers, so the key filter is what tells a numeric editor
    // from a plain one.
    EXPECT_EQ(qobject_cast<TDBEdit*>(form.Editor("QTA"))->keyFilter, TDBEdit::kfInteger);
    EXPECT_EQ(qobject_cast<TDBEdit*>(form.Editor("PREZZO"))->keyFilter, TDBEdit::kfDecimal);
    // A date and time field gets a time picker beside the date picker.
    auto* time = qobject_cast<TDBDateTimePicker*>(form.Editor("ORA", 1));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->kind(), TDBDateTimePicker::dtkTime);
    EXPECT_EQ(time->time(), QTime(7, 30));
    // Binary and hidden fields get nothing; the text editor ends before the right margin.
    EXPECT_EQ(form.Editor("DATI"), nullptr);
    EXPECT_EQ(form.Editor("SEGRETO"), nullptr);
    EXPECT_EQ(form.Label("SEGRETO"), nullptr);
    // The right edge may be at most 841 - 50 = 791.
    EXPECT_LE(form.Editor("NAME")->geometry().right(), 841 - 50);
    EXPECT_EQ(qobject_cast<QLineEdit*>(form.Editor("NAME"))->text(), "alpha");
    EXPECT_EQ(form.windowTitle(), "Append/Edit Record");
}

TEST(RecordForm, NegativeNumbersAndTheDecimalSeparatorAreTypedAndPosted)
{
    // Whatever the separator of the format settings, "." and "," type it.
    for (const QChar sep : { QChar(u','), QChar(u'.') }) {
        // Each pass needs its own fixture: the first one posts new values into the record and
        // changes the settings, and both must be back at the start for the second.
        FormFixture fx;
        plat::formatSettings().decimalSeparator = sep;
        // The two separators always differ: a decimal comma goes with a thousand point, and a
        // decimal point with a thousand comma. They are set before the form is built.
        plat::formatSettings().thousandSeparator = sep == u',' ? QChar(u'.') : QChar(u',');
        TModulGridDB form(fx.t);
        form.show();
        QApplication::processEvents();
        auto* qta = qobject_cast<QLineEdit*>(form.Editor("QTA"));
        auto* prezzo = qobject_cast<QLineEdit*>(form.Editor("PREZZO"));
        qta->setFocus();
        qta->selectAll();
        // The integer filter drops "x" and ".", and the remaining keys join up: "-12x.5" becomes
        // "-125". The typing alone puts the dataset in edit state.
        QTest::keyClicks(qta, "-12x.5");
        EXPECT_EQ(qta->text(), "-125");
        EXPECT_EQ(fx.t.State(), plat::dsEdit);
        prezzo->setFocus();
        prezzo->selectAll();
        // The typed point turns into the current separator: "-3,25" in the first pass, "-3.25" in
        // the second.
        QTest::keyClicks(prezzo, "-3.25");
        EXPECT_EQ(prezzo->text(), QStringLiteral("-3") + sep + QStringLiteral("25"));
        // The second number replaces the first, so the value posted below is -3.75 and not -3.25.
        prezzo->selectAll();
        QTest::keyClicks(prezzo, "-3,75");
        EXPECT_EQ(prezzo->text(), QStringLiteral("-3") + sep + QStringLiteral("75"));
        clickNav(form, TDBNavigator::nbPost);
        EXPECT_EQ(fx.t.State(), plat::dsBrowse);
        fx.t.First();
        EXPECT_EQ(fx.t.FieldByName("QTA")->AsInteger(), -125);
        EXPECT_DOUBLE_EQ(fx.t.FieldByName("PREZZO")->AsFloat(), -3.75);
        EXPECT_TRUE(fx.ui->questions().empty());
    }
}

TEST(RecordForm, CancelDropsWhatWasTypedAndMovingPostsIt)
{
    FormFixture fx;
    TModulGridDB form(fx.t);
    form.show();
    QApplication::processEvents();
    auto* name = qobject_cast<QLineEdit*>(form.Editor("NAME"));
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "gamma");
    clickNav(form, TDBNavigator::nbCancel);
    // Both the field and the editor are checked, since a cancel that reset only one of them would
    // leave the form showing something the table does not hold.
    EXPECT_EQ(fx.t.FieldByName("NAME")->AsString(), "alpha");
    EXPECT_EQ(name->text(), "alpha");
    EXPECT_EQ(fx.t.State(), plat::dsBrowse);

    name->selectAll();
    QTest::keyClicks(name, "delta");
    // The record is still being edited here. Moving has to post "delta" first and then load the
    // next record into the same editor.
    clickNav(form, TDBNavigator::nbNext);
    EXPECT_EQ(fx.t.RecNo(), 2);
    EXPECT_EQ(name->text(), "beta");
    fx.t.First();
    EXPECT_EQ(fx.t.FieldByName("NAME")->AsString(), "delta");

    // A new record through the navigator, typed and posted.
    clickNav(form, TDBNavigator::nbInsert);
    EXPECT_EQ(fx.t.State(), plat::dsInsert);
    // The editor has to be empty, because the next line types without selecting the old text.
    EXPECT_TRUE(name->text().isEmpty());
    QTest::keyClicks(name, "nuovo");
    clickNav(form, TDBNavigator::nbPost);
    EXPECT_EQ(fx.t.RecordCount(), 3);
    // Locate also moves the cursor to the record it finds, so the ID read next is that of "nuovo".
    EXPECT_TRUE(fx.t.Locate("NAME", "nuovo"));
    // The counter had given 1 and 2; the edits cancelled and posted above used up no number.
    EXPECT_EQ(fx.t.FieldByName("ID")->AsInteger(), 3);
}

TEST(RecordForm, DatePickersShowNullAsEmptyAndKeep30December1899)
{
    FormFixture fx;
    TModulGridDB form(fx.t);
    form.show();
    QApplication::processEvents();
    auto* nato = qobject_cast<TDBDateTimePicker*>(form.Editor("NATO"));
    ASSERT_NE(nato, nullptr);
    // Null and the date are checked apart, because day zero is a real date that a test on its
    // value alone could take for null.
    EXPECT_FALSE(nato->DateIsNull());
    EXPECT_EQ(nato->date(), QDate(1899, 12, 30));
    EXPECT_EQ(nato->text(), "30-12-1899");

    // The next record's date is null: the picker is empty, not the date before.
    clickNav(form, TDBNavigator::nbNext);
    EXPECT_TRUE(nato->DateIsNull());
    EXPECT_TRUE(nato->text().trimmed().isEmpty());
    EXPECT_TRUE(qobject_cast<TDBDateTimePicker*>(form.Editor("ORA", 1))->DateIsNull());
    EXPECT_FALSE(qobject_cast<QCheckBox*>(form.Editor("ATTIVO"))->isChecked());

    // A date picked on the null record is written; the time stays as the field had it.
    nato->setDate(QDate(1899, 12, 30));
    // Setting the date in code must start the edit just as a key would, or the post that follows
    // would have nothing to write.
    EXPECT_EQ(fx.t.State(), plat::dsEdit);
    clickNav(form, TDBNavigator::nbPost);
    EXPECT_EQ(fx.t.FieldByName("NATO")->AsDate(), QDate(1899, 12, 30));
    EXPECT_FALSE(fx.t.FieldByName("NATO")->IsNull());

    // Delete empties the picker and the field.
    nato->setFocus();
    QTest::keyClick(nato, Qt::Key_Delete);
    EXPECT_TRUE(nato->DateIsNull());
    clickNav(form, TDBNavigator::nbPost);
    EXPECT_TRUE(fx.t.FieldByName("NATO")->IsNull());

    // The date picker of a date and time field keeps its time, the time picker its day.
    clickNav(form, TDBNavigator::nbFirst);
    auto* ora = qobject_cast<TDBDateTimePicker*>(form.Editor("ORA"));
    ora->setDate(QDate(2025, 1, 2));
    auto* oraTime = qobject_cast<TDBDateTimePicker*>(form.Editor("ORA", 1));
    oraTime->setTime(QTime(9, 15));
    EXPECT_EQ(oraTime->time(), QTime(9, 15));
    // Both pickers belong to one field and both are pending before the single post. Each must
    // write its own half without bringing back the old half of the other: 2 January 2025 from one
    // and 09:15 from the other.
    EXPECT_TRUE(oraTime->Link().Modified());
    EXPECT_TRUE(ora->Link().Modified());
    clickNav(form, TDBNavigator::nbPost);
    EXPECT_EQ(fx.t.FieldByName("ORA")->AsDateTime().toString(Qt::ISODate), "2025-01-02T09:15:00");
}

TEST(RecordForm, ReadOnlyPickerAndFieldDropInput)
{
    FormFixture fx;
    fx.t.FieldByName("NATO")->setReadOnly(true);
    TModulGridDB form(fx.t);
    form.show();
    QApplication::processEvents();
    auto* nato = qobject_cast<TDBDateTimePicker*>(form.Editor("NATO"));
    nato->setFocus();
    // Up would step the date and Delete would empty it; neither may even start an edit.
    QTest::keyClick(nato, Qt::Key_Up);
    QTest::keyClick(nato, Qt::Key_Delete);
    EXPECT_EQ(nato->date(), QDate(1899, 12, 30));
    EXPECT_EQ(fx.t.State(), plat::dsBrowse);
    // A change made another way is undone: the field cannot take it.
    nato->setDate(QDate(2000, 1, 1));
    EXPECT_EQ(nato->date(), QDate(1899, 12, 30));
    // This is the picker's own setting, apart from that of the field: it also keeps the focus
    // away.
    nato->SetReadOnly(true);
    EXPECT_EQ(nato->focusPolicy(), Qt::NoFocus);
}

TEST(RecordForm, DuplicaLeavesTheCounterToTheTable)
{
    FormFixture fx;
    TModulGridDB form(fx.t);
    form.show();
    QApplication::processEvents();
    // Button2 is "Duplica"; it copies the current record, "alpha".
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    EXPECT_EQ(fx.t.RecordCount(), 3);
    // The form stays on the record it copied.
    EXPECT_EQ(fx.t.RecNo(), 1);
    EXPECT_EQ(qobject_cast<QLineEdit*>(form.Editor("NAME"))->text(), "alpha");
    // The copy is the last record. Its ID is 3, the next number of the counter, and not the 1 of
    // its source, while the name and the date with its time are carried over.
    fx.t.Last();
    EXPECT_EQ(fx.t.FieldByName("ID")->AsInteger(), 3);
    EXPECT_EQ(fx.t.FieldByName("NAME")->AsString(), "alpha");
    EXPECT_EQ(fx.t.FieldByName("ORA")->AsDateTime(), QDateTime(QDate(2024, 5, 6), QTime(7, 30)));
    EXPECT_TRUE(fx.t.FieldByName("SEGRETO")->IsNull());
}

TEST(RecordForm, OnAnSqliteTableTheDatabaseGivesTheKeyOfTheCopy)
{
    plat::ScopedScriptedUi ui;
    // Declared before the connection, so it is destroyed after it, and the folder goes only when
    // the connection to its file is gone.
    QTemporaryDir dir;
    plat::Connection c;
    c.setDriverName(QStringLiteral("SQLite"));
    c.setParamValue(QStringLiteral("Database"), dir.filePath(QStringLiteral("form.db")));
    c.Open();
    // SQLite numbers an INTEGER PRIMARY KEY itself when an insert gives it no value; copying the 7
    // would break the key.
    c.ExecSQL(QStringLiteral(
        "CREATE TABLE clienti (id INTEGER PRIMARY KEY, nome VARCHAR(20), qta INTEGER)"));
    c.ExecSQL(QStringLiteral("INSERT INTO clienti VALUES (7, 'Rossi', 2)"));
    plat::Query q(&c);
    q.setSQL(QStringLiteral("SELECT id, nome, qta FROM clienti"));
    q.Open();
    {
        // The inner block destroys the form before the database is read, so the checks see only
        // what was really saved.
        TModulGridDB form(q);
        form.show();
        QApplication::processEvents();
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        auto* qta = qobject_cast<QLineEdit*>(form.Editor("qta"));
        ASSERT_NE(qta, nullptr);
        qta->setFocus();
        qta->selectAll();
        // Typed after the copy was made: the form is still on row 7, so -4 belongs there and the
        // copy keeps the 2 it was given.
        QTest::keyClicks(qta, "-4");
        // Button1 is pressed with the edit still open, and the typed value has to be saved all the
        // same.
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        EXPECT_TRUE(ui->questions().empty());
    }
    // Read through the connection and not through the query, whose rows could differ from those
    // stored. The copy is found as the row whose id is not 7, so the test does not depend on the
    // number SQLite chose.
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM clienti")).toInt(), 2);
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT qta FROM clienti WHERE id = 7")).toInt(), -4);
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT nome FROM clienti WHERE id <> 7")).toString(),
        "Rossi");
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT qta FROM clienti WHERE id <> 7")).toInt(), 2);
}

} // namespace

} // namespace recordformtest
