// Errors a user reads in a message box or the run log, in the language chosen: the Italian
// text at the first start, the English one with English chosen.

#include "common/ShippedLanguage.h"
#include "common/TestSupport.h"
#include "endpoints/core/MappingSet.h"
#include "endpoints/core/TRemoteDBConfig.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace errortextslanguagetest {

namespace {

using testsupport::q;

// The two texts are matched with contains(), so each needs to be only a stretch of the message
// that does not vary, without paths or other details.
struct Case {
    const char* name;
    std::function<void(const QString& dir)> fail; // throws the error
    const char* italian; // a piece of its text in Italian
    const char* english; // the same piece in English
};

const Case kCases[] = {
    { "a required field left empty",
        [](const QString&) {
            plat::MemTable t;
            t.FieldDefs().Add("CODE", plat::FieldType::ftString, 10, true);
            // Nothing is put into CODE between Append and Post, so the required field is still
            // empty when the row is posted.
            t.CreateDataSet();
            t.Append();
            t.Post();
        },
        "Il campo 'CODE' deve avere un valore", "Field 'CODE' must have a value" },
    { "a file that is no dataset file",
        [](const QString& dir) {
            const QString path = dir + q("/clienti.bin");
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("ID;NOME\r\n1;Anna\r\n");
            // Closing flushes the buffered bytes, so the load below sees the whole text file under
            // its .bin name.
            f.close();
            plat::MemTable t;
            t.LoadFromFile(path, plat::MemTable::StorageFormat::sfBinary);
        },
        "non è un file di dati di questo programma", "is not a dataset file of this program" },
    { "a mapping file that cannot be read",
        [](const QString& dir) { MappingSet::readLines(dir + q("/nessuno_index.txt")); },
        "Impossibile leggere il file di mappatura", "Cannot read the mapping file" },
    { "a profile without a name",
        [](const QString&) {
            TRemoteDBConfig config;
            bool encrypted = false;
            config.SaveProfile(QString(), { q("DriverID=PG") }, encrypted, QString(), QString());
        },
        "Il profilo non ha un nome valido", "The profile has no valid name" },
};

// Runs one case and hands back the text of the plat::Error it throws. If nothing is thrown, or an
// ASSERT in the case returns early, the result is empty and the caller's contains() check fails;
// an exception of another type passes through to the test.
QString messageOf(const Case& c, const QString& dir)
{
    try {
        c.fail(dir);
    } catch (const plat::Error& e) {
        return e.message();
    }
    return QString();
}

} // namespace

TEST(ErrorTextsLanguage, TheErrorsSpeakTheChosenLanguage)
{
    // One directory serves all cases in both languages: clienti.bin is simply overwritten on the
    // second run, and no case creates nessuno_index.txt, so reading it fails each time.
    QTemporaryDir dir;
    for (const Case& c : kCases) {
        {
            // The language object lives until the end of its block, so the error is raised while
            // it is in place and it is gone before the English one is made.
            const testsupport::ShippedLanguage italian("it");
            const QString said = messageOf(c, dir.path());
            EXPECT_TRUE(said.contains(QString::fromUtf8(c.italian)))
                << c.name << ": " << said.toStdString();
        }
        {
            const testsupport::ShippedLanguage english("en");
            // The case is run again instead of reusing the first error, so that its message is
            // produced under English.
            const QString said = messageOf(c, dir.path());
            EXPECT_TRUE(said.contains(QString::fromUtf8(c.english)))
                << c.name << ": " << said.toStdString();
        }
    }
}

} // namespace errortextslanguagetest
