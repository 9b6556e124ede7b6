// What the rule windows say a rule does, in Italian and in English, for a table of kinds:
// the words follow the language, the names, files and values the rule holds stay as typed.

#include "common/ShippedLanguage.h"
#include "project/core/RuleKind.h"
#include "project/core/RunRuleParams.h"
#include "project/core/tRegola.h"
#include "rules/core/TCopyNextRecCore.h"
#include "rules/core/TMacroRegoleDlgCore.h"

#include <gtest/gtest.h>

namespace ruletextsenglishtest {

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// One rule and the sentence expected for it in each language. A single space as origin or
// destination stands for a side the rule does not use. The name becomes part of the test's name,
// so it has to be unique and made of letters and digits.
struct KindCase {
    const char* name;
    RuleKind kind;
    const char* origin;
    const char* destination;
    QString params;
    const char* italian;
    const char* english;
};

// Mode 1 gives the words "update only the empty fields", and append gives the closing part about a
// new record. The two key lists appear in the sentence as the pair ID -> COD.
QString keyUpdate()
{
    ruleparams::KeyUpdateParams p;
    p.originKeys = QStringList { s("ID") };
    p.destinationKeys = QStringList { s("COD") };
    p.mode = 1;
    p.append = true;
    return p.encode();
}

const KindCase kKinds[] = {
    { "EmptyDestination", RuleKind::EmptyDestination, " ", " ", QString(),
        "Prima dell'importazione vengono cancellati tutti i record della tabella destinazione",
        "Before the import all records of the destination table are deleted" },
    { "DeleteOriginFile", RuleKind::DeleteOriginFile, " ", " ", QString(),
        "Dopo l'importazione viene ELIMINATO il file di origine: /dati/clienti.csv",
        "After the import the origin file is DELETED: /dati/clienti.csv" },
    { "DiscardExisting", RuleKind::DiscardExisting, "CODICE", "COD", QString(),
        "Se il valore di CODICE è presente in COD scarta il record",
        "If the value of CODICE is present in COD discard the record" },
    { "DeleteDuplicatesAtEnd", RuleKind::DeleteDuplicatesAtEnd, " ", "NOME", QString(),
        "Controllo duplicati a fine importazione sul campo NOME",
        "Duplicate check at the end of the import on the field NOME" },
    { "KeyUpdate", RuleKind::KeyUpdate, " ", " ", keyUpdate(),
        "Se il record con chiave ID -> COD è presente: aggiorna solo i campi vuoti; se non "
        "presente aggiunge un nuovo record",
        "If the record with key ID -> COD is present: update only the empty fields; if not "
        "present a new record is added" },
    { "StartQuery", RuleKind::StartQuery, " ", " ", QString(),
        "Query eseguita sul database destinazione", "Query run on the destination database" },
    { "ScriptParam", RuleKind::ScriptParam, "ANNO", " ", QString(), "Variabile ANNO",
        "Variable ANNO" },
};

class RuleTextsEnglish : public ::testing::TestWithParam<KindCase> { };

TEST_P(RuleTextsEnglish, TheSummaryOfAKindFollowsTheLanguage)
{
    const KindCase& c = GetParam();
    const tRegola rule(kindNumber(c.kind), s(c.origin), s(c.destination), c.params,
        plat::clWindowText, s("Tahoma"), true);
    macroregole::OriginPaths paths;
    // The path feeds the sentence of DeleteOriginFile; the other cases of the table expect no file
    // name, though they receive it too.
    paths.file = s("/dati/clienti.csv");
    {
        // The Italian object ends with its block, before the English one is made, so the two are
        // not alive at the same time. The same rule object is summarised under both, which shows
        // that the text is put together on each call and not kept in the rule.
        const testsupport::ShippedLanguage italian("it");
        EXPECT_EQ(macroregole::summary(rule, paths), s(c.italian));
    }
    const testsupport::ShippedLanguage english("en");
    EXPECT_EQ(macroregole::summary(rule, paths), s(c.english));
}

// Uses each case's name in place of a number, so a failing kind can be read from the test's name.
INSTANTIATE_TEST_SUITE_P(Kinds, RuleTextsEnglish, ::testing::ValuesIn(kKinds),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RuleTextsEnglish, TheCopyFromFollowingRecordsTextFollowsTheLanguage)
{
    TCopyNextRecCore::Entries e;
    e.target = s("TEL");
    e.source = s("NUMERO");
    // The entries turn into words one by one: step 2 becomes "No.2", and condition 2 becomes "is
    // equal to". The field names and the value T are carried over unchanged, and the condition's
    // half of the sentence is there because when.on is set.
    e.step = 2;
    e.when.on = true;
    e.when.field = s("TIPO");
    e.when.condition = 2;
    e.when.value = s("T");
    const testsupport::ShippedLanguage english("en");
    EXPECT_EQ(TCopyNextRecCore::description(e),
        s("Copy into [ORG]:TEL the content of the field [ORG]:NUMERO of the following record "
          "No.2 run only if the field [ORG]:TIPO is equal to the value T"));
    EXPECT_EQ(macroregole::generalCaption(0), s("Empty the DESTINATION TABLE"));
}

} // namespace

} // namespace ruletextsenglishtest
