#include "platform/ui/Lang.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using plat::Lang;

namespace {

class LangTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(folders.program()).mkpath("lang"));
        QFile f(folders.program() + "/lang/en.lang");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBF# test table\n"
                "IDS_IM7 = Import finished\\nRecords: %d\n"
                "R01=Rule\n"
                "\n"
                "R01=Rule (later line wins)\n"
                "PATH=C:\\data\\x\\t, backslash \\\\ end  \r\n"
                "R30=   \\sis empty\\s\n"
                "=no identifier\n"
                "no equals sign\n");
    }
    void TearDown() override { Lang::setLanguage("it"); }

    testsupport::ScopedFolders folders;
};

TEST_F(LangTest, LooksUpTheCurrentLanguageWithTheItalianDefault)
{
    EXPECT_EQ(Lang::tr("IDS_IM7", "Importazione terminata"), "Importazione terminata");
    EXPECT_EQ(Lang::setLanguage("en"), "en");
    // Calls with string literals must reach the tables, not QObject's tr().
    EXPECT_EQ(Lang::tr("IDS_IM7", "Importazione terminata"), "Import finished\nRecords: %d");
    EXPECT_EQ(Lang::tr("R01", "Regola"), "Rule (later line wins)");
    EXPECT_EQ(Lang::tr("PATH", "x"), "C:\\data\\x\t, backslash \\ end  ");
    // A leading space is written \s: the spaces after "=" are not the text's.
    EXPECT_EQ(Lang::tr("R30", " è vuoto"), " is empty ");
    EXPECT_EQ(Lang::tr("IDS_MISSING", "Testo italiano"), "Testo italiano");
    EXPECT_EQ(Lang::tr("", "vuoto"), "vuoto");
}

TEST_F(LangTest, SwitchEmitsOnceAndUnknownCodesMeanItalian)
{
    QStringList changes;
    const auto connection = QObject::connect(
        &Lang::instance(), &Lang::languageChanged, [&](const QString& code) { changes << code; });
    Lang::setLanguage("en");
    Lang::setLanguage("en"); // same language: tables re-read, no signal
    EXPECT_EQ(Lang::setLanguage("xx"), "it");
    EXPECT_EQ(Lang::tr("R01", "Regola"), "Regola");
    Lang::setLanguage("de"); // a language without a table shows the defaults
    EXPECT_EQ(Lang::tr("R01", "Regola"), "Regola");
    QObject::disconnect(connection);
    EXPECT_EQ(changes, (QStringList { "en", "it", "de" }));
    EXPECT_EQ(Lang::language(), "de");
}

TEST(LangCodesTest, NumbersAndCodesOfTheSevenLanguages)
{
    struct Case {
        const char* code;
        int number;
        const char* name;
    };
    const Case cases[] = {
        { "it", 1, "Italiano" },
        { "en", 2, "Inglese" },
        { "de", 3, "Tedesco" },
        { "fr", 4, "Francese" },
        { "sp", 5, "Spagnolo" },
        { "ru", 6, "Cinese" },
        { "ci", 7, "Russo" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Lang::languageNumber(c.code), c.number) << c.code;
        EXPECT_EQ(Lang::languageCode(c.number), c.code);
        EXPECT_EQ(Lang::languageName(c.number), c.name);
    }
    EXPECT_EQ(Lang::languageNumber("EN"), 1); // codes compare exactly
    EXPECT_EQ(Lang::languageNumber(""), 1);
    EXPECT_EQ(Lang::languageCode(8), "it");
    EXPECT_EQ(Lang::languageCode(0), "it");
}

TEST(LangCodesTest, ShippedEnglishTableIsFoundWithoutSettings)
{
    // A build runs in place: with no program folder set, the shipped tables are used.
    const QByteArray saved = qgetenv("CALPURNA_PROGRAM_DIR");
    qunsetenv("CALPURNA_PROGRAM_DIR");
    Lang::setLanguage("en");
    const QString filter = Lang::tr("IDS_DBG14", "Salva/Aggiorna filtro come regola progetto");
    const QString multi = Lang::tr("TEST_MULTILINE", "");
    Lang::setLanguage("it");
    if (!saved.isEmpty())
        qputenv("CALPURNA_PROGRAM_DIR", saved);

    EXPECT_EQ(filter, "Save/Update filter as project rule");
    EXPECT_EQ(multi, "First line\nSecond line\tafter a tab, a backslash \\ and C:\\path kept");
}

} // namespace
