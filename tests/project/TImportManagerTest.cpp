// The project document's binding, state, row obscuring, variables and the text helpers the
// endpoints share with it.

#include "project/core/TImportManager.h"
#include "common/TestSupport.h"
#include "common/VarSubstitutionCases.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/FieldType.h"
#include "platform/rtl/Error.h"
#include "platform/sys/SettingsStore.h"
#include "project/core/RowCipher.h"

#include <QFile>

#include <gtest/gtest.h>

using plat::FieldType;

namespace timportmanagertest {

using testsupport::q;

namespace {

// Row tests use a key of their own so that they touch no settings.
struct FixedRowKey {
    FixedRowKey() { RowCipher::setKey(QByteArray(32, 'k')); }
    ~FixedRowKey() { RowCipher::setKey({}); }
};

} // namespace

TEST(TImportManager, SetImporterBindsBothEndpointsToTheProject)
{
    TImportManager pm;
    EXPECT_EQ(pm.Version, 0);
    EXPECT_EQ(pm.MaxThread, 40);
    EXPECT_EQ(pm.GetStato(), spNone);
    {
        TImporter org, dest;
        EXPECT_EQ(pm.SetImporter(&org, &dest, nullptr), &pm);
        EXPECT_EQ(pm.GetImporterOrg(), &org);
        EXPECT_EQ(pm.GetImporterDest(), &dest);
        EXPECT_EQ(org.ImportManager, &pm);
        EXPECT_EQ(dest.ImportManager, &pm);
        EXPECT_EQ(pm.GetTreeView(), nullptr);
        pm.SetImporter(nullptr, nullptr, nullptr);
    }
    auto* other = new TImportManager;
    TImporter imp;
    other->SetImporter(&imp, nullptr, nullptr);
    delete other; // the endpoint outlives its project and forgets it
    EXPECT_EQ(imp.ImportManager, nullptr);
}

TEST(TImportManager, SetStatoRaisesOnStateChange)
{
    TImportManager pm;
    int raised = 0;
    pm.OnStateChange = [&](QObject* sender) {
        EXPECT_EQ(sender, &pm);
        ++raised;
    };
    pm.SetStato(spModified);
    EXPECT_EQ(pm.GetStato(), spModified);
    pm.SetStato(spModified);
    EXPECT_EQ(raised, 2);
}

TEST(TImportManager, RowsComeBackExactlyAndHoldNoControlCharacters)
{
    FixedRowKey key;
    TImportManager pm;
    const QString lines[] = { q("Password=s3cret"), q("Server=db;Port=5432"), q(" "),
        q("\x01\x04\x07 tabs\tand\x03marks"), q("città € 漢字"), QString(400, QChar(u'x')) };
    for (const QString& line : lines) {
        const QString stored = pm.CriptaRiga(line);
        EXPECT_NE(stored, line);
        EXPECT_FALSE(stored.contains(q("s3cret")));
        for (QChar c : stored)
            EXPECT_GE(c.unicode(), 0x20) << "control character in a stored row";
        EXPECT_EQ(pm.DeCriptaRiga(stored), line);
    }
    EXPECT_EQ(pm.CriptaRiga(QString()), QString());
    EXPECT_EQ(pm.DeCriptaRiga(QString()), QString());
    // A row that was never protected reads as it is; one protected under another key is an
    // error, never its cipher text passed on as the value.
    EXPECT_EQ(pm.DeCriptaRiga(q("User_Name=sa")), q("User_Name=sa"));
    const QString sealed = pm.CriptaRiga(q("Password=x"));
    RowCipher::setKey(QByteArray(32, 'z'));
    EXPECT_THROW(pm.DeCriptaRiga(sealed), plat::Error);
}

TEST(TImportManager, RowHooksServeOnlyInVersion1)
{
    FixedRowKey key;
    TImportManager pm;
    pm.OnCriptaRiga = [](QObject*, const QString& in, QString& out) { out = q("enc:") + in; };
    pm.OnDeCriptaRiga = [](QObject*, const QString& in, QString& out) { out = in.mid(4); };
    EXPECT_NE(pm.CriptaRiga(q("a")), q("enc:a")); // Version 0: the project's own cipher
    pm.Version = 1;
    EXPECT_EQ(pm.CriptaRiga(q("a")), q("enc:a"));
    EXPECT_EQ(pm.DeCriptaRiga(q("enc:a")), q("a"));
}

// New rows are sealed with the installation's own phrase, made at its first need and kept in
// its settings file; another installation opens them only with the same phrase set, and the
// built-in phrase opens what was sealed with it before.
TEST(RowCipher, AnInstallationSealsWithAPhraseOfItsOwn)
{
    const QString path = RowCipher::settingsKeyPath();
    const QString name = RowCipher::settingsValueName();
    QString sealed, phrase;
    {
        testsupport::ScopedFolders installation;
        RowCipher::setKey({});
        sealed = RowCipher::encode(q("Password=x"));
        const plat::SettingsStore store;
        phrase = store.readString(path, name);
        EXPECT_EQ(phrase.size(), 64);
        // Nobody but its owner reads the phrase.
        EXPECT_FALSE(QFile::permissions(store.fileName())
            & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                | QFileDevice::WriteOther));
        EXPECT_EQ(RowCipher::decode(sealed), q("Password=x"));
    }
    {
        testsupport::ScopedFolders another;
        RowCipher::setKey({});
        EXPECT_THROW(RowCipher::decode(sealed), plat::Error);
        EXPECT_NE(plat::SettingsStore().readString(path, name), phrase);
        // Rows sealed before installations had a phrase of their own still open.
        RowCipher::setKey(RowCipher::builtInKey());
        const QString older = RowCipher::encode(q("Password=old"));
        RowCipher::setKey({});
        EXPECT_EQ(RowCipher::decode(older), q("Password=old"));
    }
    {
        // Two machines that share projects set the same phrase.
        testsupport::ScopedFolders sharing;
        plat::SettingsStore().writeString(path, name, phrase);
        RowCipher::setKey({});
        EXPECT_EQ(RowCipher::decode(sealed), q("Password=x"));
    }
    RowCipher::setKey({});
}

TEST(TImportManager, FixVarSostReplacesEveryWholeNameInNameOrder)
{
    TImportManager pm;
    pm.AddVarSost(QStringList { q("ANNO=2024;numero"), q("no pair"), q("E=X"), q("SELF=SELF"),
        q("ANNO=2025"), q("P= a = b ") });
    EXPECT_EQ(pm.GetMapVarSost().size(), 4u);
    EXPECT_EQ(pm.GetMapVarSost().at(q("ANNO")), q("2024;numero")); // the first pair stays
    EXPECT_EQ(pm.GetMapVarSost().at(q("P")), q(" a = b "));

    TImportManager table;
    for (const auto& [name, value] : testsupport::substitutionVariables())
        table.AddVarSost(name + u'=' + value);
    for (const testsupport::SubstitutionCase& c : testsupport::kSubstitutionCases) {
        EXPECT_EQ(table.FixVarSost(q(c.text)).toStdString(), c.expected) << c.text;
        // The SQL form differs only inside literals, where a value's apostrophes double.
        EXPECT_EQ(table.FixVarSostSQL(q(c.text)).toStdString(), c.expected) << c.text;
    }
}

TEST(ProjectLink, FixQueryTextKeepsLoneLineEnds)
{
    EXPECT_EQ(ProjectLink::FixQueryText(q("a\r\nb\rc\nd"), true),
        q("a\x03"
          "b\rc\nd"));
    EXPECT_EQ(ProjectLink::FixQueryText(q("a\x03"
                                          "b\x03"),
                  false),
        q("a\r\nb\r\n"));
}

TEST(ProjectLink, ChangeQueryToOpenOnlyField)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        { "select * from t", "select * from t WHERE (1 = -1)" },
        { "select * from t where a=1", "select * from t where (1 = -1) AND (a=1)" },
        { "select a from t group by a", "select a from t WHERE (1 = -1) group by a" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProjectLink::ChangeQueryToOpenOnlyField(q(c.in)).toStdString(), c.out);
}

TEST(ProjectLink, LimitRecordPutsTheClauseByPosition)
{
    const struct {
        const char* sql;
        const char* clause;
        int pos;
        const char* out;
    } cases[] = {
        { "SELECT * FROM Tab", "FIRST 10", 1, "SELECT FIRST 10 * FROM Tab" },
        { "select * from Tab", "TOP 5", 1, "select TOP 5 * from Tab" },
        { "SELECT * FROM Tab", "ROWNUM <= 3", 2, "SELECT * FROM Tab WHERE ROWNUM <= 3" },
        { "SELECT * FROM Tab where x=1", "ROWNUM <= 3", 2,
            "SELECT * FROM Tab where (x=1) AND (ROWNUM <= 3)" },
        { "SELECT * FROM Tab", " LIMIT 7", 3, "SELECT * FROM Tab LIMIT 7" },
        { "SELECT * FROM Tab", "x", -1, "SELECT * FROM Tab" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProjectLink::LimitRecord(q(c.sql), q(c.clause), c.pos).toStdString(), c.out);
}

TEST(ProjectLink, GetTipoCampoFollowsTheCategoryTable)
{
    const std::pair<FieldType, int> cases[] = {
        { FieldType::ftString, 0 },
        { FieldType::ftWideMemo, 0 },
        { FieldType::ftFixedWideChar, 0 },
        { FieldType::ftInteger, 1 },
        { FieldType::ftLargeint, 1 },
        { FieldType::ftSingle, 1 },
        { FieldType::ftAutoInc, 1 },
        { FieldType::ftDate, 2 },
        { FieldType::ftTimeStampOffset, 2 },
        { FieldType::ftBoolean, 3 },
        { FieldType::ftFloat, 5 },
        { FieldType::ftBCD, 5 },
        { FieldType::ftVarBytes, 5 },
        { FieldType::ftFMTBcd, 5 },
        { FieldType::ftBlob, 6 },
        { FieldType::ftOraClob, 6 },
        { FieldType::ftObject, 6 },
        { FieldType::ftByte, 7 },
        { FieldType::ftExtended, 7 },
        { FieldType::ftGuid, 7 },
        { FieldType::ftUnknown, 7 },
    };
    for (const auto& [type, category] : cases)
        EXPECT_EQ(ProjectLink::GetTipoCampo(type), category)
            << plat::fieldTypeName(type).toStdString();
}

} // namespace timportmanagertest
