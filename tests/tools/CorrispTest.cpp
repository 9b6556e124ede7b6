// The correspondence table without its window: rules from the selected fields, the table of
// two key pairs filled for every pair, a record matched by two rules counted once, generated
// keys after the highest destination key (refused for a text key), the main window's
// datasets left where they were, and the rules and table kept in a file and in the project.

#include "common/TestSupport.h"
#include "endpoints/core/ChoiceListModel.h"
#include "engine/core/ImportHost.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"
#include "tools/core/TCorrispCore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corrisptest {

using plat::FieldType;
using testsupport::q;

namespace {

// Origin rows chosen against destination(): 1 and 2 agree with a destination row on the tax field
// exactly and on the code only when letter case is ignored ("a1" against "A1", "B2" against "b2").
// Row 3 agrees with nothing, and row 4 has no PIVA to search with.
std::unique_ptr<plat::MemTable> origin()
{
    auto t = std::make_unique<plat::MemTable>();
    t->FieldDefs().Add(q("ID"), FieldType::ftInteger);
    t->FieldDefs().Add(q("CODICE"), FieldType::ftString, 10);
    t->FieldDefs().Add(q("PIVA"), FieldType::ftString, 11);
    t->CreateDataSet();
    const struct {
        int id;
        const char* code;
        const char* piva;
    } rows[] = { { 1, "a1", "111" }, { 2, "B2", "222" }, { 3, "C3", "333" }, { 4, "D4", nullptr } };
    for (const auto& r : rows) {
        t->Append();
        t->FieldByName(q("ID"))->setAsInteger(r.id);
        t->FieldByName(q("CODICE"))->setAsString(q(r.code));
        // Row 4 skips the assignment, so its PIVA is never given a value, which is not the same as
        // being given an empty text.
        if (r.piva)
            t->FieldByName(q("PIVA"))->setAsString(q(r.piva));
        t->Post();
    }
    return t;
}

// The highest ID, 40, sits on the first row and the last row has 12, so a next key taken from the
// last row (13) or from the row count (4) would show up as wrong. Row 12 has no COD and a
// PARTITAIVA that no origin row holds. Pass false to get the same fields with no rows.
std::unique_ptr<plat::MemTable> destination(bool withRows = true)
{
    auto t = std::make_unique<plat::MemTable>();
    t->FieldDefs().Add(q("ID"), FieldType::ftInteger);
    t->FieldDefs().Add(q("COD"), FieldType::ftString, 10);
    t->FieldDefs().Add(q("PARTITAIVA"), FieldType::ftString, 11);
    t->CreateDataSet();
    // The table is already created here, so rules can still name its fields when it is empty.
    if (!withRows)
        return t;
    const struct {
        int id;
        const char* code;
        const char* piva;
    } rows[] = { { 40, "A1", "111" }, { 7, "b2", "222" }, { 12, nullptr, "999" } };
    for (const auto& r : rows) {
        t->Append();
        t->FieldByName(q("ID"))->setAsInteger(r.id);
        if (r.code)
            t->FieldByName(q("COD"))->setAsString(q(r.code));
        t->FieldByName(q("PARTITAIVA"))->setAsString(q(r.piva));
        t->Post();
    }
    return t;
}

// Gives each row as its cells joined by colons, such as "1:40:a1:A1". It changes the table it
// reads: the index is cleared and the cursor ends past the last row, so check the index or the
// current record before calling it.
QStringList rowsOf(plat::MemTable& t)
{
    QStringList out;
    t.setIndexFieldNames(QString());
    for (t.First(); !t.Eof(); t.Next()) {
        QStringList cells;
        for (plat::Field* f : t.Fields())
            cells << f->AsString();
        out << cells.join(u':');
    }
    return out;
}

QStringList fieldNames(const plat::DataSet& t)
{
    QStringList names;
    for (const plat::Field* f : t.Fields())
        names << f->FieldName();
    return names;
}

} // namespace

TEST(Corrisp, RulesFromTheSelectedFields)
{
    // With several fields each name is followed by a semicolon, including the last one before the
    // plus sign; with one field on each side there are no semicolons at all.
    EXPECT_EQ(TCorrispCore::SearchRule({ q("CODICE"), q("PIVA") }, { q("COD"), q("PARTITAIVA") }),
        q("CODICE;PIVA;+COD;PARTITAIVA;"));
    EXPECT_EQ(TCorrispCore::SearchRule({ q("CODICE") }, { q("COD") }), q("CODICE+COD"));
    // Two fields against one cannot be paired, so the rule comes back empty instead of partly
    // filled. The same goes for no fields and for a key pair with one side missing.
    EXPECT_EQ(TCorrispCore::SearchRule({ q("CODICE"), q("PIVA") }, { q("COD") }), QString());
    EXPECT_EQ(TCorrispCore::SearchRule({}, {}), QString());
    EXPECT_EQ(TCorrispCore::KeyPair(q("ID"), QString()), QString());
}

TEST(Corrisp, EveryKeyPairIsFilledAndARecordMatchedTwiceCountsOnce)
{
    auto org = origin();
    auto dest = destination();
    // The origin is left on ID 2, neither its first nor its last row, and the destination on ID
    // 12, so the position checks at the end fail if the generation leaves a cursor where its own
    // scan stopped or rewinds it.
    org->First();
    org->Next();
    dest->Last();
    TCorrispCore core(org.get(), dest.get(), nullptr);
    ASSERT_TRUE(core.BuildTable({ q("ID+ID"), q("CODICE+COD") }));
    EXPECT_EQ(fieldNames(core.Table()),
        QStringList({ q("Org_ID"), q("Dest_ID"), q("Org_CODICE"), q("Dest_COD") }));
    // The columns go pair by pair, but the index puts both origin fields before both destination
    // fields. This is checked before rowsOf() clears the index.
    EXPECT_EQ(core.Table().IndexFieldNames(), q("Org_ID;Org_CODICE;Dest_ID;Dest_COD"));
    QStringList notes;
    // Both rules find the same two pairs, 1 with 40 and 2 with 7, so the result is 2 and not 4.
    // With false no keys are generated, and origins 3 and 4 get no row.
    const int n = core.Generate({ q("CODICE+COD"), q("PIVA+PARTITAIVA") }, false, notes);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(rowsOf(core.Table()), QStringList({ q("1:40:a1:A1"), q("2:7:B2:b2") }));
    // The notes are compared as a whole: a second phase, or a second line about a null value,
    // would fail here.
    EXPECT_EQ(notes, QStringList({ q("Avvio fase1"), q("Valore ricerca DEST null") }));
    // The main window's records stay where they were.
    EXPECT_EQ(org->FieldByName(q("ID"))->AsInteger(), 2);
    EXPECT_EQ(dest->FieldByName(q("ID"))->AsInteger(), 12);
    EXPECT_FALSE(org->ControlsDisabled());
    EXPECT_EQ(TCorrispCore::CreatedText(n), q("Create N.2 corrispondenze"));
}

TEST(Corrisp, UnmatchedOriginsGetKeysAfterTheHighestDestinationKey)
{
    // With rows, 1 and 2 match and keep keys 40 and 7, then 3 and 4 get 40 + 1 = 41 and 42.
    // Without rows nothing matches and the keys start from 1.
    const struct {
        bool destRows;
        QStringList rows;
    } cases[] = {
        { true, { q("1:40"), q("2:7"), q("3:41"), q("4:42") } },
        { false, { q("1:1"), q("2:2"), q("3:3"), q("4:4") } },
    };
    for (const auto& c : cases) {
        auto org = origin();
        auto dest = destination(c.destRows);
        TCorrispCore core(org.get(), dest.get(), nullptr);
        ASSERT_TRUE(core.BuildTable({ q("ID+ID") }));
        QStringList notes;
        core.Generate({ q("CODICE;PIVA;+COD;PARTITAIVA;") }, true, notes);
        EXPECT_EQ(rowsOf(core.Table()), c.rows) << c.destRows;
        EXPECT_TRUE(notes.contains(q("Avvio fase2")));
    }
}

TEST(Corrisp, GeneratedKeysAreRefusedForATextKey)
{
    auto org = origin();
    auto dest = destination();
    TCorrispCore core(org.get(), dest.get(), nullptr);
    ASSERT_TRUE(core.BuildTable({ q("CODICE+COD") }));
    QStringList notes;
    // The rule itself would match origins 1 and 2, so the two checks below show that the refusal
    // comes before the first phase has written a row or a note.
    EXPECT_THROW(core.Generate({ q("PIVA+PARTITAIVA") }, true, notes), plat::Error);
    EXPECT_TRUE(core.Table().IsEmpty());
    EXPECT_TRUE(notes.isEmpty());
}

TEST(Corrisp, RulesComeBackFromTheirFileAndTheTableIsStoredInTheProject)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(q("clienti.cor"));
    // One rule in the form with semicolons and one in the plain form, so that both go through the
    // file.
    const QStringList rules = { q("CODICE;PIVA;+COD;PARTITAIVA;"), q("PIVA+PARTITAIVA") };
    const QStringList keys = { q("ID+ID") };
    TCorrispCore::SaveRules(file, rules, keys);
    QStringList readRules;
    QStringList readKeys;
    TCorrispCore::LoadRules(file, readRules, readKeys);
    EXPECT_EQ(readRules, rules);
    EXPECT_EQ(readKeys, keys);

    // The folders and the scripted user are declared before the host, so they exist when it is
    // built and are destroyed after it.
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    ImportHost host;
    TImportManager& pm = host.manager();
    auto org = origin();
    auto dest = destination();
    // This core gets a project manager because storing is checked through its tblAusiliari; the
    // tests above only build and fill the table and pass null.
    TCorrispCore core(org.get(), dest.get(), &pm);
    ASSERT_TRUE(core.BuildTable(keys));
    QStringList notes;
    core.Generate(rules, false, notes);
    EXPECT_FALSE(core.InProject(q("clienti")));
    core.StoreInProject(q("clienti"), q("Fase1"), rules, keys);
    // The name differs from the first only in letter case, so it replaces that record: one record
    // remains, and its phase is Fase2.
    core.StoreInProject(q("Clienti"), q("Fase2"), rules, keys);
    EXPECT_TRUE(core.InProject(q("CLIENTI")));
    plat::MemTable& aux = *pm.tblAusiliari;
    EXPECT_EQ(aux.RecordCount(), 1);
    ASSERT_TRUE(aux.Locate(q("NOME"), q("CLIENTI")));
    EXPECT_EQ(aux.FieldByName(q("SubProgetto"))->AsString(), q("Fase2"));
    // The stored table is a stream inside a field of the record found by Locate, so it is loaded
    // into a separate table to be read.
    plat::MemTable stored;
    pm.LoadFromStream(stored, aux, q("Tabella"));
    EXPECT_EQ(rowsOf(stored), QStringList({ q("1:40"), q("2:7") }));
    plat::MemTable project;
    pm.LoadFromStream(project, aux, q("Progetto"));
    project.First();
    // RegoleCL holds the key pairs, not the search rules.
    EXPECT_EQ(project.FieldByName(q("RegoleCL"))->AsString(), q("ID+ID"));
}

} // namespace corrisptest
