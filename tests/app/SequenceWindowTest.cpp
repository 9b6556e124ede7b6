// The sequence editor driven offscreen on each test server through the inspector's
// "New Generator/Sequence..": the window writes its dialect's form, the inspector runs it,
// and the sequence is read back from the server's catalogue.
#include "app/lib/AppDialogs.h"
#include "common/WindowUi.h"
#include "dbobjects/ServerEndpoint.h"
#include "dbobjects/core/DdlStatements.h"
#include "dbobjects/core/TImportInfo.h"
#include "dbobjects/ui/TSeq_dlg.h"
#include "platform/widgets/Int64SpinBox.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace sequencewindowtest {

namespace {

// One row per server the tests run against. The names passed to is() in the tests are those of the
// first column.
const DbServer kSequenceServers[] = {
    { "PostgreSQL", "PostgreSQL Native", "PG" },
    { "MariaDB", "MYSQL Native", "MARIADB" },
    { "Firebird", "Firebird Native", "FB" },
};

// Adds nothing to OnServer; it gives these tests a suite name of their own to instantiate.
class SequenceWindow : public OnServer { };

// The window is opened by NewGen(), which returns once the callback has finished with it. What the
// server then holds is checked through the inspector and by direct reads.
TEST_P(SequenceWindow, WritesItsDialectsFormAndTheInspectorRunsIt)
{
    testsupport::ScopedWindowUi ui { { QStringLiteral("TSeq_dlg") },
        [](plat::QtUi& qt) { registerAppDialogs(qt); } };
    TImportInfo info;
    ep.imp.SetImportInfo(&info);
    const QString name = folded("scr63_win_seq");
    // A sequence of this name already on the server would make the window's CREATE fail, so the
    // drop comes first.
    fresh(QStringLiteral("DROP SEQUENCE ") + name);
    bool cycleOffered = false;
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TSeq_dlg*>(w);
        ASSERT_NE(d, nullptr);
        // An empty name is refused and the window stays.
        QTest::mouseClick(d->Button4, Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(d->ResultScript.isEmpty());
        d->Edit1->setText(QStringLiteral("scr63_win_seq"));
        d->Start->setValue(3);
        d->Max->setValue(50);
        // Read before the box is ticked. setChecked() also works on a disabled box, so on Firebird
        // the tick is set although the option is not offered, and creation must still succeed.
        cycleOffered = d->cicle->isEnabled();
        d->cicle->setChecked(true);
        QTest::mouseClick(d->Button4, Qt::LeftButton);
    });
    ASSERT_TRUE(info.NewGen());
    // The last message is still the one from the empty name, so the second click raised none.
    EXPECT_EQ(ui->questions().back().text, QStringLiteral("Enter name"));
    EXPECT_EQ(cycleOffered, !is("Firebird"));
    QStringList names;
    ASSERT_TRUE(info.GetGenerator(names));
    EXPECT_TRUE(names.contains(name, Qt::CaseInsensitive)) << names.join(u' ').toStdString();
    const qint64 now = dbobjects::sequenceValue(conn(), name);
    // Nothing has been drawn from the sequence yet, so with a start of 3 both the start itself and
    // the step before it are accepted.
    EXPECT_TRUE(now == 2 || now == 3) << now;
    if (is("PostgreSQL")) {
        EXPECT_TRUE(conn()
                        .ExecSQLScalar(
                            QStringLiteral("SELECT cycle FROM pg_sequences WHERE sequencename = ?"),
                            { name })
                        .toBool());
    }
}

// The values lie above 4294967295, the largest unsigned 32-bit number. Cut to 32 bits, 5000000000
// would turn into 705032704, so any narrowing on the way in or out shows up.
TEST_P(SequenceWindow, RestartsBeyondThirtyTwoBits)
{
    testsupport::ScopedWindowUi ui { { QStringLiteral("TSeq_dlg") },
        [](plat::QtUi& qt) { registerAppDialogs(qt); } };
    TImportInfo info;
    ep.imp.SetImportInfo(&info);
    const QString name = folded("s75_big_seq");
    fresh(QStringLiteral("DROP SEQUENCE ") + name);
    conn().ExecSQL(QStringLiteral("CREATE SEQUENCE ") + name);
    conn().ExecSQL(
        QStringLiteral("ALTER SEQUENCE ") + name + QStringLiteral(" RESTART WITH 5000000000"));
    qint64 proposed = 0;
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TSeq_dlg*>(w);
        ASSERT_NE(d, nullptr);
        // Taken before anything is typed, so it is the value the window read from the server.
        proposed = d->SpinEdit1->value();
        // Typed, then one step up.
        d->SpinEdit1->selectAll();
        // The selected text is replaced by the typed digits, and the step up then carries through
        // every digit: 5999999999 + 1 = 6000000000.
        QTest::keyClicks(d->SpinEdit1, QStringLiteral("5999999999"));
        QTest::keyClick(d->SpinEdit1, Qt::Key_Up);
        EXPECT_EQ(d->SpinEdit1->value(), 6000000000LL);
        EXPECT_EQ(d->SpinEdit1->text(), QStringLiteral("6000000000"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    ASSERT_TRUE(info.EditGenerator(name));
    EXPECT_EQ(proposed, 5000000000LL);
    EXPECT_EQ(dbobjects::sequenceValue(conn(), name), 6000000000LL);
}

// Runs both tests once for each row of the table, six runs in all, with serverName supplying the
// suffix of each test's name.
INSTANTIATE_TEST_SUITE_P(
    Servers, SequenceWindow, ::testing::ValuesIn(kSequenceServers), serverName);

} // namespace

} // namespace sequencewindowtest
