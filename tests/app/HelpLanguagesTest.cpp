// The help texts that ship beside the program, in each of the seven languages: the connection
// help of the selection dialog (Required/<code>_<kind>.txt, Italian without a prefix), the
// macro help of the completion lists (macro/<code>_macro.txt beside the Italian macro.txt) and
// the SQL library's descriptions (one column per language in tutor/TUTOR.json). Each language
// finds its own file, which is written in its language and names the dialog's fields as that
// language's table does; a language without its file falls back to the Italian one; and the
// real dialog and the catalogue show what the files hold.

#include "common/ShippedLanguage.h"
#include "common/TestSupport.h"
#include "connections/ui/TSelectDB_DLG.h"
#include "endpoints/core/SelectionKinds.h"
#include "endpoints/core/TImporter.h"
#include "expr/core/TExpressionBuilSync.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/ui/Lang.h"
#include "project/core/SqlLibraryTable.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace helplanguagestest {

namespace {

using testsupport::q;

QString dataDir()
{
    return QDir::cleanPath(testsupport::fixturePath(q("app"), q("x")) + q("/../../../../data"));
}

QString read(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

struct Language {
    int number;
    const char* code; // the settings' code
    const char* prefix; // the help files' prefix
    const char* script; // the letters every text of the language has; empty for the Latin ones
};

const Language kLanguages[] = {
    { 1, "it", "it", "" },
    { 2, "en", "en", "" },
    { 3, "de", "de", "" },
    { 4, "fr", "fr", "" },
    { 5, "sp", "es", "" },
    { 6, "ru", "zh", "\\p{Han}" },
    { 7, "ci", "ru", "\\p{Cyrillic}" },
};

const char* const kHelpKinds[]
    = { "Firebird Native", "MS SQLSERVER Native", "MS Access Native", "Oracle Native",
          "Interbase Native", "MYSQL Native", "SQLLite Native", "ODBC", "PostgreSQL Native" };

void expectScript(const Language& l, const QString& text, const QString& where)
{
    if (*l.script) {
        EXPECT_TRUE(text.contains(QRegularExpression(q(l.script))))
            << l.code << " " << where.toStdString() << "\n"
            << text.toStdString();
    }
}

} // namespace

TEST(HelpLanguages, EachLanguageFindsItsConnectionHelpWrittenWithItsCaptions)
{
    const QString data = dataDir();
    for (const Language& l : kLanguages) {
        testsupport::ShippedLanguage shipped(l.code);
        // The help names the fields as the dialog beside it captions them.
        const QString database = plat::Lang::tr(q("TSelectDB_DLG_DatabaseName"), q("-"));
        for (const char* kind : kHelpKinds) {
            SCOPED_TRACE(std::string(l.code) + " " + kind);
            const QString suffix = selection::help(q(kind)).suffix;
            const QString file = selection::helpFile(data, l.number, suffix);
            const QString expected = l.number == 1
                ? data + q("/Required/") + suffix.mid(1)
                : data + q("/Required/") + QString::fromLatin1(l.prefix) + suffix;
            EXPECT_EQ(file, expected);
            const QString text = read(file);
            ASSERT_FALSE(text.isEmpty());
            if (l.number > 1) {
                EXPECT_TRUE(text.contains(database, Qt::CaseInsensitive))
                    << database.toStdString() << "\n"
                    << text.toStdString();
            }
            expectScript(l, text, file);
            // Not left as the Italian or the English text.
            if (l.number > 2) {
                EXPECT_NE(text, read(selection::helpFile(data, 1, suffix)));
                EXPECT_NE(text, read(selection::helpFile(data, 2, suffix)));
            }
        }
    }
}

TEST(HelpLanguages, ALanguageWithoutItsConnectionHelpReadsTheItalianOne)
{
    QTemporaryDir program;
    QDir(program.path()).mkpath(q("Required"));
    QFile italian(program.path() + q("/Required/fb.txt"));
    ASSERT_TRUE(italian.open(QIODevice::WriteOnly));
    italian.write("Firebird");
    italian.close();
    for (int number = 1; number <= 7; ++number)
        EXPECT_EQ(selection::helpFile(program.path(), number, q("_fb.txt")),
            program.path() + q("/Required/fb.txt"))
            << number;
}

// The dialog that the user opens in German and in Chinese shows that language's help beside
// the Firebird kind.
TEST(HelpLanguages, TheSelectionDialogShowsTheHelpOfTheLanguage)
{
    for (const Language& l : kLanguages) {
        if (l.number != 3 && l.number != 6)
            continue;
        testsupport::ShippedLanguage shipped(l.code);
        TImporter importer;
        TSelectDB_DLG dlg(&importer, false);
        dlg.SpeedButton1Click(0); // "Firebird Native"
        auto* help = dlg.findChild<QPlainTextEdit*>(q("Memo1"));
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->toPlainText(),
            read(dataDir() + q("/Required/") + QString::fromLatin1(l.prefix) + q("_fb.txt")))
            << l.code;
        EXPECT_FALSE(help->isHidden());
    }
}

TEST(HelpLanguages, EachLanguageFindsItsMacroHelpWithTheSameFunctions)
{
    testsupport::ShippedLanguage shipped("it");
    const QString italianFile = TExpressionBuilSync::MacroFileFor(1);
    EXPECT_EQ(QFileInfo(italianFile).fileName(), q("macro.txt"));
    const auto functions = [](const QString& text) {
        QStringList out;
        for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
            out << line.section(u';', 1, 1);
        return out;
    };
    const QStringList italianLines = read(italianFile).split(u'\n', Qt::SkipEmptyParts);
    for (const Language& l : kLanguages) {
        if (l.number == 1)
            continue;
        SCOPED_TRACE(l.code);
        const QString file = TExpressionBuilSync::MacroFileFor(l.number);
        EXPECT_EQ(QFileInfo(file).fileName(), QString::fromLatin1(l.prefix) + q("_macro.txt"));
        const QString text = read(file);
        const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), italianLines.size());
        for (int i = 0; i < lines.size(); ++i) {
            const QStringList own = lines[i].split(u';');
            const QStringList it = italianLines[i].split(u';');
            ASSERT_EQ(own.size(), 4) << lines[i].toStdString();
            // The same function, its name the SQL one; caption and description the language's.
            EXPECT_EQ(own[1].section(u'(', 0, 0), it[1].section(u'(', 0, 0));
            EXPECT_NE(own[0], it[0]);
            EXPECT_NE(own[3], it[3]);
            expectScript(l, own[0] + own[3], lines[i]);
        }
        EXPECT_EQ(functions(text).size(), functions(read(italianFile)).size());
    }
}

TEST(HelpLanguages, TheCatalogueReadsTheMacroHelpOfTheLanguageAndFallsBackToTheItalian)
{
    {
        testsupport::ShippedLanguage shipped("de");
        TExpressionBuilSync catalogue;
        ASSERT_TRUE(catalogue.LoadFiles(TExpressionBuilSync::DefaultMacroFile(),
            TExpressionBuilSync::DefaultCanExecuteFile(),
            TExpressionBuilSync::DefaultFunctionFile()));
        ASSERT_TRUE(catalogue.WaitForLoad(30000));
        EXPECT_TRUE(catalogue.GetDescription(q("UPPER(x)")).contains(q("Großbuchstaben")))
            << catalogue.GetDescription(q("UPPER(x)")).toStdString();
    }
    // A program folder with the Italian file alone: every language reads it.
    QTemporaryDir program;
    QDir(program.path()).mkpath(q("macro"));
    QFile italian(program.path() + q("/macro/macro.txt"));
    ASSERT_TRUE(italian.open(QIODevice::WriteOnly));
    italian.write("Maiuscolo;UPPER(x);testo;Il testo in lettere maiuscole\n");
    italian.close();
    testsupport::ShippedLanguage shipped("it");
    qputenv("CALPURNA_PROGRAM_DIR", program.path().toUtf8());
    for (int number = 1; number <= 7; ++number)
        EXPECT_EQ(QDir::cleanPath(TExpressionBuilSync::MacroFileFor(number)),
            QDir::cleanPath(program.path() + q("/macro/macro.txt")))
            << number;
}

TEST(HelpLanguages, TheSqlLibraryDescribesEveryShippedExampleInEveryLanguage)
{
    plat::MemTable t;
    t.LoadFromFile(dataDir() + q("/tutor/TUTOR.json"));
    ASSERT_GT(t.RecordCount(), 0);
    for (t.First(); !t.Eof(); t.Next()) {
        const QString italian = t.FieldByName(SqlLibraryTable::descriptionColumn(1))->AsString();
        const QString english = t.FieldByName(SqlLibraryTable::descriptionColumn(2))->AsString();
        for (const Language& l : kLanguages) {
            const QString column = SqlLibraryTable::descriptionColumn(l.number);
            const QString text = t.FieldByName(column)->AsString();
            SCOPED_TRACE(column.toStdString() + " " + italian.toStdString());
            EXPECT_FALSE(text.trimmed().isEmpty());
            if (l.number > 2) {
                EXPECT_NE(text, italian);
                EXPECT_NE(text, english);
            }
            expectScript(l, text, column);
        }
    }
}

} // namespace helplanguagestest
