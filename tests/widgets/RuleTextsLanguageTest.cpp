// The rule texts follow the current language by key, with the Italian text where the
// language's table lacks a key.

#include "common/TestSupport.h"
#include "platform/ui/Lang.h"
#include "project/core/tRegola.h"
#include "widgets/core/TDrawRules.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace rules;

namespace ruletextslanguagetest {

namespace {

QString words(int kind, const QString& params)
{
    const TDrawRules draw;
    const RuleText t = draw.draw(tRegola(kind, QStringLiteral("F"), QStringLiteral("G"), params,
                                     plat::clWindowText, QStringLiteral("Tahoma"), true),
        RulePrefixes {});
    return t.main.plain() + u'|' + t.second.plain();
}

TEST(RuleTextsLanguage, KeysAreLookedUpInTheCurrentLanguage)
{
    testsupport::ScopedFolders folders;
    ASSERT_TRUE(QDir(folders.program()).mkpath("lang"));
    QFile f(folders.program() + "/lang/en.lang");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("R101=Delete content DESTINATION TABLE\n"
            "L10=Replace\nL11=with\n");
    f.close();
    ASSERT_EQ(QStringLiteral("en"), plat::Lang::setLanguage("en"));
    const QString p = QStringLiteral("0\x04"
                                     "a\x04"
                                     "b\x04");
    EXPECT_EQ(QStringLiteral("Delete content DESTINATION TABLE|"), words(5, QString()));
    // L12 is not in the table: its Italian text stands.
    EXPECT_EQ(QStringLiteral("Replace a with b in F|"), words(22, p));
    plat::Lang::setLanguage("it");
    EXPECT_EQ(QStringLiteral("Cancella contenuto TABELLA DESTINAZIONE|"), words(5, QString()));
    EXPECT_EQ(QStringLiteral("Sostituisci a con b in F|"), words(22, p));
}

} // namespace

} // namespace ruletextslanguagetest
