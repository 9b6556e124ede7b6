// The connection help beside the selection dialogs, as shipped: each of the nine kinds
// with a help has its Italian text and its English one, and the English language finds the
// English file, the German one the German file (the other languages: HelpLanguagesTest).

#include "common/TestSupport.h"
#include "endpoints/core/SelectionKinds.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace connectionhelplanguagetest {

TEST(ConnectionHelpLanguage, EveryHelpHasItsEnglishText)
{
    const QString data
        = QDir::cleanPath(testsupport::fixturePath(QStringLiteral("app"), QStringLiteral("x"))
            + QStringLiteral("/../../../../data"));
    const char* const kinds[]
        = { "Firebird Native", "MS SQLSERVER Native", "MS Access Native", "Oracle Native",
              "Interbase Native", "MYSQL Native", "SQLLite Native", "ODBC", "PostgreSQL Native" };
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        const QString suffix = selection::help(QString::fromLatin1(kind)).suffix;
        ASSERT_FALSE(suffix.isEmpty());
        const QString italian = selection::helpFile(data, 1, suffix);
        const QString english = selection::helpFile(data, 2, suffix);
        const QString german = selection::helpFile(data, 3, suffix);
        EXPECT_EQ(italian, data + QStringLiteral("/Required/") + suffix.mid(1));
        EXPECT_EQ(english, data + QStringLiteral("/Required/en") + suffix);
        EXPECT_EQ(german, data + QStringLiteral("/Required/de") + suffix);
        QFile f(english);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral("Database Name"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral(" il "))) << text.toStdString();
    }
}

} // namespace connectionhelplanguagetest
