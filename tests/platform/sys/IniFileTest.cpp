#include "platform/sys/IniFile.h"

#include "platform/rtl/Error.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using plat::IniFile;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// A file with what real settings files hold: lines before the first section, comments,
// blank lines, spacing around "=", ";" inside values, a duplicate key, a line without "=".
const QByteArray kSample = "; written by hand\n"
                           "loose=before any section\n"
                           "\n"
                           "[Main]\n"
                           "Language = en\n"
                           "Filter=*.csv;*.txt ; not a comment\n"
                           "; a comment line\n"
                           "Quoted=\"kept as is\"\n"
                           "Equation=a=b=c\n"
                           "Dup=first\n"
                           "dup=second\n"
                           "just a line\n"
                           "\n"
                           "[PATH]\n"
                           "PATH_DATABASE=/data/db\n";

class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name = QStringLiteral("test.ini")) const
    {
        return dir.filePath(name);
    }
};

TEST_F(IniFileTest, ReadsValuesByWindowsRules)
{
    writeAll(path(), kSample);
    const IniFile ini(path());
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        { "Main", "Language", "en" },
        { "MAIN", "language", "en" },
        { "Main", "Filter", "*.csv;*.txt ; not a comment" },
        { "Main", "Quoted", "\"kept as is\"" },
        { "Main", "Equation", "a=b=c" },
        { "Main", "DUP", "first" },
        { "path", "path_database", "/data/db" },
        { "Main", "; a comment line", "<default>" },
        { "Main", "just a line", "<default>" },
        { "", "loose", "<default>" },
        { "Missing", "Language", "<default>" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini.ReadString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                      QStringLiteral("<default>")),
            QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
    }
    EXPECT_EQ(ini.ReadSections(), (QStringList { "Main", "PATH" }));
    EXPECT_EQ(ini.ReadSection("main"),
        (QStringList { "Language", "Filter", "Quoted", "Equation", "Dup", "dup" }));
    EXPECT_EQ(ini.ReadSectionValues("PATH"), QStringList { "PATH_DATABASE=/data/db" });
    EXPECT_TRUE(ini.SectionExists("path"));
    EXPECT_FALSE(ini.SectionExists("Thread"));
    EXPECT_TRUE(ini.ValueExists("Main", "FILTER"));
    EXPECT_FALSE(ini.ValueExists("Main", "; a comment line"));
}

TEST_F(IniFileTest, WritingOneValueChangesOnlyItsLine)
{
    writeAll(path(), kSample);
    {
        IniFile ini(path());
        ini.WriteString("main", "LANGUAGE", "de"); // existing key, other case: keeps its spelling
        ini.WriteString("Main", "Filter", "a;b"); // ";" stays part of the value
        ini.WriteString("Main", "NewKey", "x"); // goes before the blank line
        ini.WriteInteger("Thread", "MAX", 30); // new section at the end
        ini.UpdateFile();
    }
    const QByteArray expected = "; written by hand\n"
                                "loose=before any section\n"
                                "\n"
                                "[Main]\n"
                                "Language=de\n"
                                "Filter=a;b\n"
                                "; a comment line\n"
                                "Quoted=\"kept as is\"\n"
                                "Equation=a=b=c\n"
                                "Dup=first\n"
                                "dup=second\n"
                                "just a line\n"
                                "NewKey=x\n"
                                "\n"
                                "[PATH]\n"
                                "PATH_DATABASE=/data/db\n"
                                "\n"
                                "[Thread]\n"
                                "MAX=30\n";
    EXPECT_EQ(readAll(path()), expected);
    const IniFile again(path());
    EXPECT_EQ(again.ReadString("Main", "Filter"), "a;b");
    EXPECT_EQ(again.ReadInteger("Thread", "max"), 30);
}

TEST_F(IniFileTest, EraseSectionAndDeleteKey)
{
    writeAll(path(), kSample);
    {
        IniFile ini(path());
        ini.DeleteKey("Main", "dup"); // the first of the duplicates goes; the second shows
        ini.EraseSection("path");
        ini.DeleteKey("Missing", "x");
        ini.UpdateFile();
    }
    const IniFile ini(path());
    EXPECT_EQ(ini.ReadString("Main", "Dup"), "second");
    EXPECT_FALSE(ini.SectionExists("PATH"));
    EXPECT_FALSE(readAll(path()).contains("PATH_DATABASE"));
    EXPECT_TRUE(readAll(path()).contains("; a comment line\n"));
}

TEST_F(IniFileTest, TypedValues)
{
    writeAll(path(),
        "[T]\n"
        "one=1\nzero=0\nt=true\nf=FALSE\ntwo=2\nword=abc\nempty=\n"
        "hex=$1F\nchex=0x10\nspaced=  42  \nfloat=2.5\ncomma=2,5\n");
    const IniFile ini(path());
    struct BoolCase {
        const char* key;
        bool def;
        bool expected;
    };
    const BoolCase bools[] = {
        { "one", false, true },
        { "zero", true, false },
        { "t", false, true },
        { "f", true, false },
        { "two", false, true },
        { "word", true, true },
        { "word", false, false },
        { "empty", true, true },
        { "missing", true, true },
    };
    for (const BoolCase& c : bools)
        EXPECT_EQ(ini.ReadBool("T", c.key, c.def), c.expected) << c.key << " default " << c.def;

    EXPECT_EQ(ini.ReadInteger("T", "hex", -1), 31);
    EXPECT_EQ(ini.ReadInteger("T", "chex", -1), 16);
    EXPECT_EQ(ini.ReadInteger("T", "spaced", -1), 42);
    EXPECT_EQ(ini.ReadInteger("T", "word", -1), -1);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("T", "float", -1), 2.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("T", "comma", -1), -1);
}

TEST_F(IniFileTest, WritesBooleansAsDigitsAndFloatsWithDotWhateverTheLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    {
        IniFile ini(path());
        ini.WriteBool("S", "on", true);
        ini.WriteBool("S", "off", false);
        ini.WriteFloat("S", "ratio", 1234.5);
        ini.UpdateFile();
    }
    QLocale::setDefault(saved);
    EXPECT_EQ(readAll(path()), "[S]\non=1\noff=0\nratio=1234.5\n");
}

TEST_F(IniFileTest, DecodesBomAndLegacyFilesAndWritesUtf8WithoutBom)
{
    static constexpr char16_t kUtf16[] = u"[Sez]\nNome=Perch\u00E8 \u20AC\n"; // little-endian host
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        { "utf8 with BOM", QByteArray("\xEF\xBB\xBF[Sez]\nNome=Perch\xC3\xA8 \xE2\x82\xAC\n") },
        { "utf16le with BOM",
            QByteArray("\xFF\xFE", 2)
                + QByteArray(
                    reinterpret_cast<const char*>(kUtf16), sizeof(kUtf16) - sizeof(char16_t)) },
        { "windows-1252", QByteArray("[Sez]\nNome=Perch\xE8 \x80\n") },
        { "utf8 without BOM", QByteArray("[Sez]\nNome=Perch\xC3\xA8 \xE2\x82\xAC\n") },
    };
    for (const Case& c : cases) {
        writeAll(path(), c.bytes);
        IniFile ini(path());
        EXPECT_EQ(ini.ReadString("Sez", "Nome"), QString::fromUtf8("Perch\xC3\xA8 \xE2\x82\xAC"))
            << c.name;
        ini.WriteString("Sez", "Altro", "1");
        ini.UpdateFile();
        EXPECT_EQ(readAll(path()), QByteArray("[Sez]\nNome=Perch\xC3\xA8 \xE2\x82\xAC\nAltro=1\n"))
            << c.name;
    }
}

TEST_F(IniFileTest, KeepsCrLfLineEnds)
{
    writeAll(path(), "[A]\r\nx=1\r\n");
    IniFile ini(path());
    ini.WriteString("A", "y", "2");
    ini.UpdateFile();
    EXPECT_EQ(readAll(path()), "[A]\r\nx=1\r\ny=2\r\n");
}

TEST_F(IniFileTest, WritesOnlyWhenChanged)
{
    writeAll(path(), "[A]\nx=1\n");
    {
        IniFile ini(path());
        // Another process rewrites the file; an unchanged value must not overwrite it.
        writeAll(path(), "other");
        ini.WriteString("A", "x", "1");
        ini.DeleteKey("A", "missing");
        EXPECT_FALSE(ini.isModified());
        ini.UpdateFile();
    }
    EXPECT_EQ(readAll(path()), "other");
}

TEST_F(IniFileTest, OnUpdateWaitsForUpdateFileOrDestructorImmediateWritesAtOnce)
{
    {
        IniFile ini(path(), IniFile::WriteMode::OnUpdate);
        ini.WriteString("A", "x", "1");
        EXPECT_FALSE(QFile::exists(path()));
    }
    EXPECT_EQ(readAll(path()), "[A]\nx=1\n");

    const QString other = this->path("immediate.ini");
    IniFile ini(other, IniFile::WriteMode::Immediate);
    ini.WriteString("A", "x", "1");
    EXPECT_EQ(IniFile(other).ReadString("A", "x"), "1");
    ini.EraseSection("A");
    EXPECT_FALSE(IniFile(other).SectionExists("A"));
}

TEST_F(IniFileTest, RefusesEntriesThatCannotBeReadBack)
{
    IniFile ini(path());
    EXPECT_THROW(ini.WriteString("A", "k", "two\nlines"), plat::Error);
    EXPECT_THROW(ini.WriteString("A", "a=b", "v"), plat::Error);
    EXPECT_THROW(ini.WriteString("A", "", "v"), plat::Error);
    EXPECT_THROW(ini.WriteString("A", ";k", "v"), plat::Error);
    EXPECT_FALSE(ini.isModified());
}

TEST_F(IniFileTest, FailedWriteLeavesTheOldFile)
{
    // A file-size limit makes the write fail for any user, root included.
    const QByteArray old = "[A]\nx=old\n";
    writeAll(path(), old);
    IniFile ini(path());
    ini.WriteString("A", "x", QString(4096, QLatin1Char('v')));

    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        ini.UpdateFile();
    } catch (const plat::FileError& e) {
        threw = true;
        EXPECT_EQ(e.file(), path());
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(threw);
    EXPECT_EQ(readAll(path()), old);
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::Files), QStringList { "test.ini" }); // no temporary left
    EXPECT_TRUE(ini.isModified());
}

TEST_F(IniFileTest, FailedWriteInReadOnlyFolderLeavesTheOldFile)
{
    const QString folder = dir.filePath("ro");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + "/a.ini";
    writeAll(file, "[A]\nx=old\n");
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const bool privileged = ::access(folder.toLocal8Bit().constData(), W_OK) == 0;
    if (!privileged) {
        IniFile ini(file);
        ini.WriteString("A", "x", "new");
        EXPECT_THROW(ini.UpdateFile(), plat::FileError);
        EXPECT_EQ(readAll(file), "[A]\nx=old\n");
    }
    QFile::setPermissions(
        folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (privileged)
        GTEST_SKIP()
            << "the user may write into read-only folders; see FailedWriteLeavesTheOldFile";
}

} // namespace
