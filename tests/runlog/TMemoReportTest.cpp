// The run log: update blocks that views see only when they close, code filters, the go-to
// parse and saving what is shown.

#include "runlog/core/TMemoReport.h"
#include "common/TestSupport.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Feeds lines to the log through AddR and AddRBM and compares three views of it: what attached
// views see (rowCount, data), what is currently shown (Lines, Count) and all that was logged
// (FullList). A line may sit in the full list, or even among the shown lines, before views know of
// it. Filters and UndoFilter rebuild the shown lines, and saving writes those. Each case builds
// its own log, so no state passes between cases.
QString n(int i)
{
    return QStringLiteral("line %1").arg(i);
}

} // namespace

TEST(TMemoReport, ViewsSeeLinesInBlocksOf101)
{
    TMemoReport log;
    // Passing false asks for no flush, so the block can close only by its size: 100 lines stay
    // held and the 101st releases them together.
    for (int i = 1; i <= 100; ++i)
        log.AddR(n(i), false);
    EXPECT_EQ(log.rowCount(), 0); // held back, but already logged
    EXPECT_EQ(log.Count(), 100);
    EXPECT_EQ(log.PendingCount(), 100);
    log.AddR(n(101), false);
    EXPECT_EQ(log.rowCount(), 101);
    EXPECT_EQ(log.PendingCount(), 0);
    // The index is zero-based, so 100 is the newest of the 101 rows: the selection follows the
    // log's end.
    EXPECT_EQ(log.ItemIndex(), 100);
    log.AddR(n(102), false); // a new block
    EXPECT_EQ(log.rowCount(), 101);
    EXPECT_EQ(log.PendingCount(), 1);
}

TEST(TMemoReport, FlushShowsTheLineWithEverythingHeldBack)
{
    TMemoReport log;
    log.AddR(n(1), false);
    log.AddR(n(2), false);
    log.AddR(QString(), true); // empty: ignored, flushes nothing
    EXPECT_EQ(log.rowCount(), 0);
    EXPECT_EQ(log.PendingCount(), 2);
    log.AddR(n(3), true);
    EXPECT_EQ(log.rowCount(), 3);
    // Row 2 is the flushed line itself; the two held lines come out before it, in the order they
    // were added.
    EXPECT_EQ(log.data(log.index(2)).toString(), n(3));
}

TEST(TMemoReport, LineBreakMarksBecomeBlanks)
{
    TMemoReport log;
    // The literal is split because a hex escape takes every hex digit after it: "\x03b" in one
    // piece would be the single character 0x3b.
    log.AddR(QStringLiteral("a\x03"
                            "b\x03\x03"
                            "c"),
        true);
    // Marks are replaced one for one, so the pair before "c" leaves two blanks.
    EXPECT_EQ(log.Lines().at(0), QStringLiteral("a b  c"));
    EXPECT_EQ(log.FullList().at(0), QStringLiteral("a b  c"));
}

// Whoever writes a line, no secret value reaches the log or its file.
TEST(TMemoReport, SecretValuesNeverReachTheLog)
{
    TMemoReport log;
    log.AddR(QStringLiteral("[E] connect: Server=db;Password=s;pwd=LongSecret1"), true);
    // The batch path needs the same masking as AddR. FullList is checked because a batch line is
    // not among the shown lines yet.
    log.AddRBM(QStringLiteral("apiKey=AIza refused"));
    EXPECT_EQ(log.FullList().at(0), QStringLiteral("[E] connect: Server=db;Password=***;pwd=***"));
    EXPECT_EQ(log.FullList().at(1), QStringLiteral("apiKey=*** refused"));
}

TEST(TMemoReport, ErrorLinesAreStyledByTheirCode)
{
    // The size of the number does not decide the weight: 411 is coloured only, while 50 and 102
    // are also bold.
    const struct {
        const char* line;
        TMemoReport::LineStyle style;
    } cases[] = {
        { "[E43] Record [Prg.x]", TMemoReport::ErrorColoured },
        { "[E411] x", TMemoReport::ErrorColoured },
        { "[E50]Record [Org.Fase1].(3) boom", TMemoReport::ErrorColouredBold },
        { "[E102] Exception [x]", TMemoReport::ErrorColouredBold },
        { "Avvio Importazione", TMemoReport::Plain },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TMemoReport::StyleOf(QString::fromUtf8(c.line)), c.style) << c.line;
}

TEST(TMemoReport, KeepHideAndUndoFilters)
{
    TMemoReport log;
    const QStringList lines = { QStringLiteral("[E50]Record [Org.F].(1) a"),
        QStringLiteral("plain"), QStringLiteral("[E50]Record [Org.F].(2) b"),
        QStringLiteral("[E60] Record [Prg.F].(Rec.Org.No:4) c") };
    for (const QString& l : lines)
        log.AddR(l, false);
    EXPECT_FALSE(log.Filtered());

    log.KeepFilter(TMemoReport::FilterKey(lines[0]));
    EXPECT_EQ(log.Lines(), (QStringList { lines[0], lines[2] }));
    EXPECT_EQ(log.rowCount(), 2);
    EXPECT_TRUE(log.Filtered());

    // Without this undo lines[3] would already be gone, and the hide below would prove nothing.
    log.UndoFilter();
    log.HideFilter(TMemoReport::FilterKey(lines[3]));
    EXPECT_EQ(log.Lines(), (QStringList { lines[0], lines[1], lines[2] }));
    // Starting from the three lines still shown, this removes 0 and 2. A hide that started from
    // the full list would bring lines[3] back.
    log.HideFilter(QStringLiteral("[E50]")); // hiding works on what is shown
    EXPECT_EQ(log.Lines(), (QStringList { lines[1] }));

    // One undo drops both hides, not just the latest.
    log.UndoFilter();
    EXPECT_EQ(log.Lines(), lines);
    EXPECT_FALSE(log.Filtered());
    EXPECT_EQ(TMemoReport::FilterKey(QStringLiteral("no code")), QString());
}

TEST(TMemoReport, BatchLinesAppearWhenTheViewIsRebuilt)
{
    TMemoReport log;
    log.AddR(QStringLiteral("start"), true);
    EXPECT_EQ(log.AddRBM(QStringLiteral("[E74] Error: x")), 1);
    EXPECT_EQ(log.AddRBM(QStringLiteral("[E74] Error: y")), 2);
    EXPECT_EQ(log.FullList().size(), 3);
    EXPECT_EQ(log.Count(), 1);
    // No filter was set, but three lines are logged and one is shown, and that difference counts
    // as filtered.
    EXPECT_TRUE(log.Filtered());
    log.UndoFilter();
    EXPECT_EQ(log.Count(), 3);
    EXPECT_EQ(log.rowCount(), 3);
}

TEST(TMemoReport, ClearAfterHeldLinesLeavesTheLogWorking)
{
    TMemoReport log;
    // One line waits in an open block and one only in the full list, so the clear has to drop both
    // kinds.
    log.AddR(n(1), false);
    log.AddRBM(n(2));
    log.ClearR();
    EXPECT_EQ(log.FullList().size(), 0);
    EXPECT_EQ(log.PendingCount(), 0);
    EXPECT_EQ(log.ItemIndex(), -1);
    // Exactly one row must appear: a held line that outlived the clear would come out with this
    // flush.
    log.AddR(n(3), true);
    EXPECT_EQ(log.rowCount(), 1);
}

TEST(TMemoReport, GoToParsesThePhaseAndTheRecord)
{
    QString name;
    int record = 0;
    // The part before the dot is dropped and the blank inside the name is kept: "Org.Fase 1" gives
    // "Fase 1".
    TMemoReport::ParseRecordRef(
        QStringLiteral("[E50]Record [Org.Fase 1].(42) bad value"), name, record);
    EXPECT_EQ(name, QStringLiteral("Fase 1"));
    EXPECT_EQ(record, 42);

    // The first has text instead of a number in the parentheses, the second has no reference at
    // all, and the third never closes its parenthesis.
    for (const char* bad : { "[E60] Record [Prg.F].(Rec.Org.No:4) x", "no reference", "x.(12" })
        EXPECT_THROW(
            TMemoReport::ParseRecordRef(QString::fromUtf8(bad), name, record), plat::ConvertError)
            << bad;

    TMemoReport log;
    QString gotName;
    int gotRecord = -1;
    log.OnOpenRecordOrigine = [&](QObject*, const QString& s, int r) {
        gotName = s;
        gotRecord = r;
    };
    log.AddR(QStringLiteral("[E50]Record [Org.F2].(7) boom"), true);
    // Nothing is selected by hand: the flushed line is the current one.
    log.GoToSelectedRecord();
    EXPECT_EQ(gotName, QStringLiteral("F2"));
    EXPECT_EQ(gotRecord, 7);
    log.AddR(QStringLiteral("[E60] Record [Prg.F].(Rec.Org.No:4) x"), true);
    gotRecord = -1;
    // The parse fails before the handler is called, so the -1 set above survives.
    EXPECT_THROW(log.GoToSelectedRecord(), plat::ConvertError);
    EXPECT_EQ(gotRecord, -1);
}

TEST(TMemoReport, SaveWritesTheShownLinesOnly)
{
    testsupport::ScopedFolders folders;
    TMemoReport log;
    log.AddR(QStringLiteral("[E50] uno"), false);
    log.AddR(QStringLiteral("già due"), false);
    log.KeepFilter(QStringLiteral("[E50]"));

    const QString file = folders.root() + QStringLiteral("/report.TXT");
    plat::ScopedScriptedUi ui;
    // The answer must be in place before SaveReport asks for a file name.
    ui->answerFile(file);
    ASSERT_TRUE(log.SaveReport());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is opened without text mode, so the bytes show the CR LF that ends even the last
    // line.
    EXPECT_EQ(f.readAll(), QByteArray("[E50] uno\r\n"));

    log.UndoFilter();
    // Saving to the same path replaces the content: the first line appears once below, not twice.
    log.SaveToFile(file);
    QFile again(file);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QString::fromUtf8("[E50] uno\r\ngià due\r\n").toUtf8());
    // A report quotes values of the data: only its owner reads it.
    EXPECT_EQ(QFile::permissions(file)
            & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                | QFileDevice::WriteOther),
        QFileDevice::Permissions());

    ui->answerFile(QString()); // cancelled
    EXPECT_FALSE(log.SaveReport());
}
