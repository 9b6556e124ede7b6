/*
 * Tests a catalogue of macros and SQL functions that is read from three text files on a pool
 * thread. LoadFiles refuses at once when the macro file is missing; otherwise it starts the load,
 * and WaitForLoad has to succeed before the new content can be relied on. The content is a map of
 * macro entries, a display list, an insert list parallel to it, and a sorted list of names.
 * Colours go into the display markup, so they are set before loading. The fixture writes the files
 * into a temporary folder, and the later tests read, reload or destroy the catalogue while a load
 * is pending.
 */
#include "expr/core/TExpressionBuilSync.h"
#include "expr/core/TTaskExpressionBuilSync.h"

#include "common/TestSupport.h"
#include "platform/rtl/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

const QString kText = QStringLiteral("clBlack");
const QString kKind = QStringLiteral("$00C08000");

// Builds the display line expected for a macro: the hint stands in the first column and the
// caption in bold in the second. The function text and the description do not appear in it.
QString macroItem(const QString& hint, const QString& caption)
{
    return "\\color{" + kKind + "}Func \\color{clOlive} " + hint + " \\column{}\\color{" + kText
        + "}\\style{+B}" + caption + "\\style{-B}";
}

// An SQL function has no hint or caption, so the fixed word SQL takes the hint's place and the
// whole file line serves as the caption.
QString sqlItem(const QString& line)
{
    return "\\color{" + kKind + "}SQL \\color{clOlive} SQL \\column{}\\color{" + kText
        + "}\\style{+B}" + line + "\\style{-B}";
}

// Each test gets its own empty folder, so a file that a test does not write is a missing file.
class TExpressionBuilSyncTest : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Joins the names without creating anything, so it can also name files that are meant to be
    // missing.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Writes the bytes unchanged, with no line-end translation, which the tests on line breaks and
    // encodings need. The file is flushed and closed when f goes out of scope on return.
    QString write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }

    // Sets the same colours that macroItem and sqlItem use. It has to come before load, as the
    // display lines are built with the colours in force at that time.
    static void prepare(TExpressionBuilSync& c)
    {
        c.SetTextColor(kText);
        c.SetKindColor(kKind);
    }

    // Loads the three files of the folder and waits for the load.
    void load(TExpressionBuilSync& c)
    {
        // A true result means just that the load has started; the lists may be compared once
        // WaitForLoad has returned true.
        ASSERT_TRUE(c.LoadFiles(path("macro.txt"), path("canexecutelist.txt"), path("func.txt")));
        ASSERT_TRUE(c.WaitForLoad());
        ASSERT_FALSE(c.IsLoading());
    }

    QTemporaryDir m_dir;
};

TEST_F(TExpressionBuilSyncTest, LoadsTheThreeFilesIntoTheMapAndTheLists)
{
    // This file ends its lines with CR LF and the other two with LF. The blank in AVG( ) has to
    // survive, because the function text is the key of the entry.
    write("macro.txt",
        "Somma;SUM(x);numero;Somma dei valori\r\n"
        "Media;AVG( );numero;La media\r\n"
        "Oggi;NOW;data;Data e ora correnti\r\n");
    write("canexecutelist.txt", "upper\nABS\n\nConcat\n");
    write("func.txt", "COALESCE(a, b)\nCAST(x AS INTEGER)\n");
    TExpressionBuilSync c;
    prepare(c);
    load(c);

    const auto entries = c.Entries();
    ASSERT_EQ(entries.size(), 3u);
    // The key is the second field of the line, and the entry holds all four fields, the key
    // included.
    EXPECT_EQ(
        entries.at("SUM(x)"), tExpressionSync("Somma", "SUM(x)", "numero", "Somma dei valori"));
    EXPECT_EQ(c.GetCaption("AVG( )"), "Media");
    EXPECT_EQ(c.GetDescription("NOW"), "Data e ora correnti");

    // Macros come first in file order, then the SQL functions. Index i in this list and in the
    // insert list means the same item.
    EXPECT_EQ(c.DisplayList(),
        QStringList({ macroItem("numero", "Somma"), macroItem("numero", "Media"),
            macroItem("data", "Oggi"), sqlItem("COALESCE(a, b)"), sqlItem("CAST(x AS INTEGER)") }));
    EXPECT_EQ(c.InsertList(),
        QStringList({ "SUM(x)", "AVG( )", "NOW", "COALESCE(a, b)", "CAST(x AS INTEGER)" }));
    // Macro names before "(" (NOW has none: an empty name), every can-execute line (the empty
    // one too), no SQL functions; sorted with letter case ignored.
    EXPECT_EQ(c.CanExecuteList(), QStringList({ "", "", "ABS", "AVG", "Concat", "SUM", "upper" }));
    EXPECT_TRUE(c.LoadErrors().isEmpty());
}

TEST_F(TExpressionBuilSyncTest, SqlFunctionsHaveNoCaptionOrDescription)
{
    write("macro.txt", "Somma;SUM(x);numero;Somma dei valori\n");
    write("canexecutelist.txt", "");
    write("func.txt", "UPPER(s)\n");
    TExpressionBuilSync c;
    prepare(c);
    load(c);
    EXPECT_EQ(c.InsertList().last(), "UPPER(s)");
    // SQL functions are in the two lists but not in the map, and a lookup without an entry gives
    // an empty text.
    EXPECT_EQ(c.GetCaption("UPPER(s)"), "");
    EXPECT_EQ(c.GetDescription("UPPER(s)"), "");
}

TEST(TTaskExpressionBuilSyncFields, MacroLinesAreCutAtRunsOfSemicolons)
{
    struct Case {
        const char* line;
        QStringList fields;
    };
    // Four fields are needed, and the rest of the line is dropped. Empty pieces do not count, so
    // A;;F(x);h has three fields and gives an empty list, while A;;F(x);h;d is complete. Blanks
    // are kept, and a field made of blanks counts.
    const Case cases[] = {
        { "A;F(x);h;d", { "A", "F(x)", "h", "d" } },
        { "A;F(x);h", {} },
        { "", {} },
        { ";;;", {} },
        { "A;;F(x);h;d", { "A", "F(x)", "h", "d" } },
        { ";A;F(x);h;d;", { "A", "F(x)", "h", "d" } },
        { "A;;F(x);h", {} },
        { "A;F(x);h;d;fifth;sixth", { "A", "F(x)", "h", "d" } },
        { " A ; F(x) ;  ; d ", { " A ", " F(x) ", "  ", " d " } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TTaskExpressionBuilSync::MacroFields(QString::fromUtf8(c.line)), c.fields)
            << c.line;
}

TEST(TTaskExpressionBuilSyncFields, LinesEndAtAnyLineBreak)
{
    using T = TTaskExpressionBuilSync;
    // An empty text has no lines, whereas a single line break ends one empty line.
    EXPECT_EQ(T::SplitLines(""), QStringList());
    EXPECT_EQ(T::SplitLines("a"), QStringList({ "a" }));
    EXPECT_EQ(T::SplitLines("a\r\nb\nc\rd"), QStringList({ "a", "b", "c", "d" }));
    // The break at the end closes the last line and does not open another; the empty line in the
    // middle is kept.
    EXPECT_EQ(T::SplitLines("a\n\nb\n"), QStringList({ "a", "", "b" }));
    EXPECT_EQ(T::SplitLines("\n"), QStringList({ "" }));
    // CR LF counts as one break even right after LF: the LF ends a, and the pair ends an empty
    // line.
    EXPECT_EQ(T::SplitLines("a\n\r\n"), QStringList({ "a", "" }));
}

TEST_F(TExpressionBuilSyncTest, MalformedLinesAreSkippedAndLoseNoOtherLine)
{
    // Good lines stand between bad ones, so a reader that lost its place would miss some. Corta
    // has four pieces but three fields once the empty one is left out, and the last line has no
    // line break.
    write("macro.txt",
        "solo tre;F1(x);campi\n"
        "\n"
        ";;;;\n"
        "Buona;GOOD(x);h;d;ignorato\n"
        "Spostata;;SHIFT(x);h;d\n"
        "Corta;;SHORT(x);h\n"
        "Ultima;LAST(y);h2;d2");
    write("canexecutelist.txt", "");
    write("func.txt", "");
    TExpressionBuilSync c;
    prepare(c);
    load(c);
    EXPECT_EQ(c.InsertList(), QStringList({ "GOOD(x)", "SHIFT(x)", "LAST(y)" }));
    EXPECT_EQ(c.GetDescription("GOOD(x)"), "d");
    EXPECT_EQ(c.GetCaption("SHIFT(x)"), "Spostata");
    EXPECT_EQ(c.GetDescription("LAST(y)"), "d2");
    EXPECT_EQ(c.GetCaption("F1(x)"), "");
    EXPECT_EQ(c.GetCaption("SHORT(x)"), "");
    // The skipped lines must leave no name here either.
    EXPECT_EQ(c.CanExecuteList(), QStringList({ "GOOD", "LAST", "SHIFT" }));
}

TEST_F(TExpressionBuilSyncTest, TheFirstLineOfAFunctionTextKeepsTheEntry)
{
    // Both lines have the same function text and so compete for one key in the map.
    write("macro.txt", "Primo;F(x);h1;prima\nSecondo;F(x);h2;seconda\n");
    write("canexecutelist.txt", "");
    write("func.txt", "");
    TExpressionBuilSync c;
    prepare(c);
    load(c);
    EXPECT_EQ(c.Entries().size(), 1u);
    EXPECT_EQ(c.GetCaption("F(x)"), "Primo");
    EXPECT_EQ(c.GetDescription("F(x)"), "prima");
    EXPECT_EQ(
        c.DisplayList(), QStringList({ macroItem("h1", "Primo"), macroItem("h2", "Secondo") }));
    // The lists keep both lines, so they stay parallel and can be longer than the map.
    EXPECT_EQ(c.InsertList(), QStringList({ "F(x)", "F(x)" }));
    EXPECT_EQ(c.CanExecuteList(), QStringList({ "F", "F" }));
}

TEST_F(TExpressionBuilSyncTest, LookupsAreExact)
{
    write("macro.txt", "Somma;SUM(x);numero;Somma dei valori\n");
    write("canexecutelist.txt", "");
    write("func.txt", "");
    TExpressionBuilSync c;
    prepare(c);
    load(c);
    EXPECT_EQ(c.GetCaption("SUM(x)"), "Somma");
    // Letter case and blanks at the end both count.
    EXPECT_EQ(c.GetCaption("sum(x)"), "");
    EXPECT_EQ(c.GetDescription("SUM(X)"), "");
    EXPECT_EQ(c.GetDescription("SUM(x) "), "");
    // SUM is the name offered in the can-execute list, but the map's key is the full text SUM(x).
    EXPECT_EQ(c.GetCaption("SUM"), "");
}

TEST_F(TExpressionBuilSyncTest, AMissingMacroFileLoadsNothingAndKeepsTheContent)
{
    TExpressionBuilSync empty;
    // None of the files exists yet. The refusal comes from the call itself, so no load is pending
    // afterwards.
    EXPECT_FALSE(empty.LoadFiles(path("macro.txt"), path("canexecutelist.txt"), path("func.txt")));
    EXPECT_FALSE(empty.IsLoading());
    EXPECT_TRUE(empty.DisplayList().isEmpty());
    EXPECT_TRUE(empty.CanExecuteList().isEmpty());
    EXPECT_TRUE(empty.Entries().empty());

    write("macro.txt", "Somma;SUM(x);numero;Somma dei valori\n");
    write("canexecutelist.txt", "ABS\n");
    write("func.txt", "UPPER(s)\n");
    TExpressionBuilSync c;
    prepare(c);
    load(c);
    // Holds the content before the refused calls, to compare with what is there after them.
    const auto before = c.Snapshot();
    EXPECT_FALSE(c.LoadFiles(path("missing.txt"), path("canexecutelist.txt"), path("func.txt")));
    // An empty path is refused in the same way as a path with no file behind it.
    EXPECT_FALSE(c.LoadFiles(QString(), path("canexecutelist.txt"), path("func.txt")));
    // If a refused call had started a load after all, this would let it finish before the
    // comparison, so the change would show.
    c.WaitForLoad();
    EXPECT_EQ(c.DisplayList(), before.DisplayList);
    EXPECT_EQ(c.InsertList(), before.InsertList);
    EXPECT_EQ(c.CanExecuteList(), before.CanExecuteList);
    EXPECT_EQ(c.GetCaption("SUM(x)"), "Somma");
}

TEST_F(TExpressionBuilSyncTest, AMissingFunctionFileKeepsMacrosAndNames)
{
    write("macro.txt", "Somma;SUM(x);numero;Somma dei valori\n");
    write("canexecutelist.txt", "ZETA\nABS\n");
    TExpressionBuilSync c;
    prepare(c);
    load(c);
    // The load still succeeds without func.txt: the macros and names are published, and the
    // missing file shows up in LoadErrors.
    EXPECT_EQ(c.InsertList(), QStringList({ "SUM(x)" }));
    EXPECT_EQ(c.CanExecuteList(), QStringList({ "ABS", "SUM", "ZETA" }));
    ASSERT_EQ(c.LoadErrors().size(), 1);
    EXPECT_TRUE(c.LoadErrors().first().contains(path("func.txt")));
}

TEST_F(TExpressionBuilSyncTest, AMissingCanExecuteFileStillLoadsTheFunctionFile)
{
    write("macro.txt", "Somma;SUM(x);numero;Somma dei valori\n");
    write("func.txt", "UPPER(s)\n");
    TExpressionBuilSync c;
    prepare(c);
    load(c);
    // The missing file is the middle argument, so this shows that the one after it is still read.
    EXPECT_EQ(c.InsertList(), QStringList({ "SUM(x)", "UPPER(s)" }));
    EXPECT_EQ(c.CanExecuteList(), QStringList({ "SUM" }));
    ASSERT_EQ(c.LoadErrors().size(), 1);
    EXPECT_TRUE(c.LoadErrors().first().contains(path("canexecutelist.txt")));
}

TEST_F(TExpressionBuilSyncTest, ReadsUtf8WithAndWithoutBomAndTheLegacyCodePage)
{
    // UTF-8 with a byte-order mark: Cyrillic, Greek and Chinese texts.
    const QString macro = QStringLiteral("Сумма;СУММА(x);число;Сумма значений\n"
                                         "Άθροισμα;ΆΘΡ(x);αριθμός;Περιγραφή\n"
                                         "求和;求和(x);数字;求和说明\n");
    write("macro.txt", plat::encodeText(macro, true));
    // UTF-8 without a mark.
    write("canexecutelist.txt", QStringLiteral("élan\nÖL\n").toUtf8());
    // Windows-1252: "città" and "€uro" as 8-bit bytes.
    write("func.txt", QByteArray("citt\xe0(x)\n\x80uro()\n"));
    TExpressionBuilSync c;
    prepare(c);
    load(c);
    EXPECT_EQ(c.GetCaption(QStringLiteral("СУММА(x)")), QStringLiteral("Сумма"));
    EXPECT_EQ(c.GetDescription(QStringLiteral("ΆΘΡ(x)")), QStringLiteral("Περιγραφή"));
    EXPECT_EQ(c.GetCaption(QStringLiteral("求和(x)")), QStringLiteral("求和"));
    // The byte 0xE0 followed by a bracket is not valid UTF-8, which lets this file be told apart
    // from the UTF-8 file that has no mark.
    EXPECT_EQ(c.InsertList(),
        QStringList({ QStringLiteral("СУММА(x)"), QStringLiteral("ΆΘΡ(x)"),
            QStringLiteral("求和(x)"), QStringLiteral("città(x)"), QStringLiteral("€uro()") }));
    EXPECT_TRUE(c.CanExecuteList().contains(QStringLiteral("élan")));
    EXPECT_TRUE(c.CanExecuteList().contains(QStringLiteral("СУММА")));
    EXPECT_TRUE(c.CanExecuteList().contains(QStringLiteral("求和")));
    // Three macro names and two file lines; the SQL functions add none.
    EXPECT_EQ(c.CanExecuteList().size(), 5);
}

TEST_F(TExpressionBuilSyncTest, TheLoadUsesTheColoursSetBeforeIt)
{
    write("macro.txt", "Somma;SUM(x);numero;d\n");
    write("canexecutelist.txt", "");
    write("func.txt", "UPPER(s)\n");
    TExpressionBuilSync c;
    // Colours other than those of prepare, to show that the markup takes them from the catalogue.
    // The olive between them is fixed.
    c.SetTextColor("clWindowText");
    c.SetKindColor("clRed");
    load(c);
    EXPECT_EQ(c.DisplayList(),
        QStringList({ "\\color{clRed}Func \\color{clOlive} numero \\column{}\\color{clWindowText}"
                      "\\style{+B}Somma\\style{-B}",
            "\\color{clRed}SQL \\color{clOlive} SQL \\column{}\\color{clWindowText}"
            "\\style{+B}UPPER(s)\\style{-B}" }));
}

TEST_F(TExpressionBuilSyncTest, AReloadReplacesTheContent)
{
    write("macro.txt", "Uno;ONE(x);h;d\n");
    write("canexecutelist.txt", "A\n");
    write("func.txt", "F1()\n");
    TExpressionBuilSync c;
    prepare(c);
    load(c);
    // Opening for writing empties the old file first. The previous load has been waited for, so
    // nothing is still reading it.
    write("macro.txt", "Due;TWO(x);h;d\n");
    write("canexecutelist.txt", "B\n");
    write("func.txt", "F2()\n");
    load(c);
    EXPECT_EQ(c.InsertList(), QStringList({ "TWO(x)", "F2()" }));
    EXPECT_EQ(c.CanExecuteList(), QStringList({ "B", "TWO" }));
    // The old key is gone, so the map is replaced and not merged.
    EXPECT_EQ(c.GetCaption("ONE(x)"), "");
}

// Writes a catalogue big enough that a load takes a while; n macro lines, n SQL lines.
void writeBigCatalogue(const QString& folder, int n)
{
    // For i = 7 the lines are Cap7;F7(x);hint7;desc7, then N7, then SQL7(). All function texts
    // differ, so the map gets n entries.
    QByteArray macro, names, funcs;
    for (int i = 0; i < n; ++i) {
        const QByteArray k = QByteArray::number(i);
        macro += "Cap" + k + ";F" + k + "(x);hint" + k + ";desc" + k + "\n";
        names += "N" + k + "\n";
        funcs += "SQL" + k + "()\n";
    }
    // The lambda returns nothing because a failing ASSERT_TRUE leaves it with a plain return. Each
    // file is closed when its call ends.
    const auto put = [&folder](const char* name, const QByteArray& bytes) {
        QFile f(QDir(folder).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    put("macro.txt", macro);
    put("canexecutelist.txt", names);
    put("func.txt", funcs);
}

TEST_F(TExpressionBuilSyncTest, ReadersDuringALoadSeeEitherNothingOrTheWholeContent)
{
    const int n = 20000;
    writeBigCatalogue(m_dir.path(), n);
    TExpressionBuilSync c;
    prepare(c);
    // In the later rounds a reader may see the content of the round before. It has the same sizes
    // and captions, so the same checks hold.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(c.LoadFiles(path("macro.txt"), path("canexecutelist.txt"), path("func.txt")));
        int reads = 0;
        // Reads at least twice, even when the load ends before IsLoading is first asked.
        do {
            // A snapshot takes all four parts together, so their sizes must agree: 2n display and
            // insert items, 2n names (n from macros, n from the file) and n map entries.
            const auto s = c.Snapshot();
            const qsizetype items = s.DisplayList.size();
            ASSERT_TRUE(items == 0 || items == 2 * n) << items;
            ASSERT_EQ(s.InsertList.size(), items);
            ASSERT_EQ(s.CanExecuteList.size(), items == 0 ? 0 : 2 * n);
            ASSERT_EQ(s.Entries.size(), items == 0 ? 0u : size_t(n));
            // Separate calls can fall on either side of the moment the content is published, so
            // each is judged alone and not against the snapshot.
            const QString caption = c.GetCaption("F7(x)");
            ASSERT_TRUE(caption.isEmpty() || caption == "Cap7") << caption.toStdString();
            const qsizetype names = c.CanExecuteList().size();
            ASSERT_TRUE(names == 0 || names == 2 * n);
            ++reads;
        } while (c.IsLoading() || reads < 2);
        ASSERT_TRUE(c.WaitForLoad());
        EXPECT_EQ(c.DisplayList().size(), 2 * n);
        // The last macro line, to show that the load reached the end of the file.
        EXPECT_EQ(c.GetDescription(QString("F%1(x)").arg(n - 1)), QString("desc%1").arg(n - 1));
    }
}

TEST_F(TExpressionBuilSyncTest, ALaterLoadSupersedesOneStillRunning)
{
    // The first load is made slow, so that the second is likely to start, and perhaps finish,
    // before it ends.
    writeBigCatalogue(m_dir.path(), 20000);
    QTemporaryDir small;
    ASSERT_TRUE(small.isValid());
    const auto put = [&small](const char* name, const QByteArray& bytes) {
        QFile f(small.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    put("macro.txt", "Ultimo;LAST(x);h;d\n");
    put("canexecutelist.txt", "");
    put("func.txt", "");
    TExpressionBuilSync c;
    prepare(c);
    ASSERT_TRUE(c.LoadFiles(path("macro.txt"), path("canexecutelist.txt"), path("func.txt")));
    // Started without waiting for the first. Whichever finishes last, the content has to be that
    // of this call.
    ASSERT_TRUE(c.LoadFiles(small.filePath("macro.txt"), small.filePath("canexecutelist.txt"),
        small.filePath("func.txt")));
    ASSERT_TRUE(c.WaitForLoad());
    EXPECT_EQ(c.InsertList(), QStringList({ "LAST(x)" }));
    // F1(x) exists in the big catalogue alone, so an empty caption shows that nothing of the
    // earlier load was kept.
    EXPECT_EQ(c.GetCaption("F1(x)"), "");
}

TEST_F(TExpressionBuilSyncTest, DestroyingTheCatalogueDuringALoadIsSafe)
{
    writeBigCatalogue(m_dir.path(), 20000);
    for (int i = 0; i < 5; ++i) {
        auto c = std::make_unique<TExpressionBuilSync>();
        prepare(*c);
        ASSERT_TRUE(c->LoadFiles(path("macro.txt"), path("canexecutelist.txt"), path("func.txt")));
        // The task may be queued, reading or publishing at this moment, and it must not touch the
        // destroyed object. The rounds repeat this with different timing; a failure would show as
        // a crash, not as a failed check.
        c.reset();
    }
}

TEST_F(TExpressionBuilSyncTest, DestroyingTheCatalogueDropsALoadStillQueued)
{
    write("macro.txt", "Somma;SUM(x);numero;d\n");
    write("canexecutelist.txt", "");
    write("func.txt", "");
    // The load runs in the global pool, so filling that pool is enough to hold it back.
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // Occupy every pool thread until released, so that the load can only queue.
    QSemaphore started, release;
    std::atomic<int> timedOut { 0 };
    for (int i = 0; i < threads; ++i) {
        pool->start([&] {
            started.release();
            // The time limit breaks a deadlock: if the destructor waited for the pool, the
            // blockers would give up after 30 seconds and the count would reveal it.
            if (!release.tryAcquire(1, 30000))
                ++timedOut;
        });
    }
    // Waits until each blocker really occupies a thread; before that, the load could still get
    // one.
    ASSERT_TRUE(started.tryAcquire(threads, 30000));
    auto c = std::make_unique<TExpressionBuilSync>();
    ASSERT_TRUE(c->LoadFiles(path("macro.txt"), path("canexecutelist.txt"), path("func.txt")));
    // A load that is queued but has not begun already counts as loading.
    EXPECT_TRUE(c->IsLoading());
    c.reset(); // must not wait for the busy pool
    release.release(threads);
    // The tasks refer to local variables of this test, so they have to end before it returns. A
    // load left in the queue would also run here, with its catalogue gone.
    pool->waitForDone();
    EXPECT_EQ(timedOut.load(), 0);
}

TEST(TExpressionBuilSyncDefaults, TheCatalogueFilesLieInTheMacroFolder)
{
    testsupport::ScopedFolders folders;
    const QString program = folders.program();
    ASSERT_TRUE(QDir(program).mkpath("Macro"));
    // The name is in capitals, so on a case-sensitive file system the default has to find the file
    // as it is spelled on disk.
    QFile f(QDir(program).filePath("Macro/MACRO.TXT"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // canonicalFilePath is empty for a file that does not exist, so equality also proves that the
    // default names an existing file.
    EXPECT_EQ(QFileInfo(TExpressionBuilSync::DefaultMacroFile()).canonicalFilePath(),
        QFileInfo(f.fileName()).canonicalFilePath());
    // This file and the can-execute file are not created here, so their name or folder is compared
    // and not a canonical path.
    EXPECT_EQ(QFileInfo(TExpressionBuilSync::DefaultFunctionFile()).fileName(), "func.txt");
    EXPECT_EQ(QFileInfo(TExpressionBuilSync::DefaultCanExecuteFile()).absolutePath(),
        QFileInfo(f.fileName()).absolutePath());
}

TEST(TExpressionBuilSyncDefaults, ANewCatalogueIsEmpty)
{
    TExpressionBuilSync c;
    EXPECT_TRUE(c.Entries().empty());
    EXPECT_TRUE(c.DisplayList().isEmpty());
    EXPECT_TRUE(c.InsertList().isEmpty());
    EXPECT_TRUE(c.CanExecuteList().isEmpty());
    EXPECT_TRUE(c.TextColor().isEmpty());
    EXPECT_TRUE(c.KindColor().isEmpty());
    EXPECT_FALSE(c.IsLoading());
    // With nothing pending, waiting succeeds even with a time limit of 0.
    EXPECT_TRUE(c.WaitForLoad(0));
}

} // namespace
