// The referential-integrity diagram read from a fixture schema on SQLite and on each test
// server: a key of two columns that cascades both ways, keys of one column that cascade on
// update, on delete or not at all, two tables' keys of one name (where the server allows
// it) and a table without keys. Then the arrangement of each side kept in the project record,
// the project saved and opened again.

#include "dbobjects/core/IntegrityDiagram.h"
#include "dbobjects/ServerEndpoint.h"
#include "dbobjects/core/TImportInfo.h"
#include "platform/db/Field.h"
#include "project/ProjectTestSupport.h"

#include <algorithm>

namespace integritydiagramtest {

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

using dbobjects::IntegrityKind;

// One line as comparable text, names in upper case (each server folds them its own way).
QString lineText(const dbobjects::IntegrityLine& l)
{
    return QStringList { l.table, l.field, l.refTable, l.refField, QString::number(int(l.kind)),
        QString::number(qlonglong(l.color)), l.clause }
        .join(u'|')
        .toUpper();
}

class IntegrityRead : public OnServer {
protected:
    void SetUp() override
    {
        OnServer::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ep.imp.SetImportInfo(&info);
        parent = uniqueName("s78par");
        ref = uniqueName("s78ref");
        one = uniqueName("s78one");
        two = uniqueName("s78two");
        alone = uniqueName("s78aln");
        fkBoth = uniqueName("s78fkb");
        fkUpd = uniqueName("s78fku");
        // One name in two tables only where the server keeps constraint names per table.
        fkDel = is("PostgreSQL") ? fkUpd : uniqueName("s78fkd");
        fkPlain = uniqueName("s78fkp");
        for (const QString& t : { two, one, parent, ref, alone })
            fresh(q("DROP TABLE ") + t);
        plat::Connection& c = conn();
        c.ExecSQL(q("CREATE TABLE ") + parent
            + q(" (A INTEGER NOT NULL, B INTEGER NOT NULL, PRIMARY KEY (A, B))"));
        c.ExecSQL(q("CREATE TABLE ") + ref + q(" (ID INTEGER NOT NULL PRIMARY KEY)"));
        c.ExecSQL(q("CREATE TABLE ") + alone + q(" (ID INTEGER NOT NULL PRIMARY KEY)"));
        c.ExecSQL(q("CREATE TABLE ") + one
            + q(" (ID INTEGER NOT NULL PRIMARY KEY, PA INTEGER, PB INTEGER, RID INTEGER, "
                "CONSTRAINT ")
            + fkBoth + q(" FOREIGN KEY (PA, PB) REFERENCES ") + parent
            + q(" (A, B) ON DELETE CASCADE ON UPDATE CASCADE, CONSTRAINT ") + fkUpd
            + q(" FOREIGN KEY (RID) REFERENCES ") + ref + q(" (ID) ON UPDATE CASCADE)"));
        c.ExecSQL(q("CREATE TABLE ") + two
            + q(" (ID INTEGER NOT NULL PRIMARY KEY, R1 INTEGER, R2 INTEGER, CONSTRAINT ") + fkDel
            + q(" FOREIGN KEY (R1) REFERENCES ") + ref + q(" (ID) ON DELETE CASCADE, CONSTRAINT ")
            + fkPlain + q(" FOREIGN KEY (R2) REFERENCES ") + ref + q(" (ID))"));
        if (c.InTransaction())
            c.Commit();
    }
    QString n(const QString& name) const { return plat::foldIdentifierCase(syntax, name); }

    TImportInfo info;
    QString parent, ref, one, two, alone, fkBoth, fkUpd, fkDel, fkPlain;
};

TEST_P(IntegrityRead, EveryPairOfEveryKeyIsALineOfItsKindColourAndClause)
{
    int progressed = 0;
    const dbobjects::IntegrityDiagram d = dbobjects::readIntegrityDiagram(
        info, { n(alone), n(two), n(one), n(parent), n(ref) }, [&] { ++progressed; });
    ASSERT_TRUE(d.listed);
    EXPECT_EQ(progressed, 4); // once a key

    // The tables with keys and the tables they name, sorted, each once; not the lone one.
    QStringList tables = d.tables;
    for (QString& t : tables)
        t = t.toUpper();
    QStringList expectedTables { one.toUpper(), parent.toUpper(), ref.toUpper(), two.toUpper() };
    expectedTables.sort();
    EXPECT_EQ(tables, expectedTables);
    EXPECT_TRUE(std::is_sorted(d.tables.begin(), d.tables.end()));

    const QString P = parent.toUpper(), R = ref.toUpper();
    const QString both
        = q("FOREIGN KEY (PA,PB) REFERENCES ") + P + q("(A,B) ON DELETE CASCADE ON UPDATE CASCADE");
    const auto text = [](const QString& t, const char* f, const QString& rt, const char* rf,
                          IntegrityKind k, const QString& clause) {
        dbobjects::IntegrityLine l;
        l.table = t;
        l.field = q(f);
        l.refTable = rt;
        l.refField = q(rf);
        l.kind = k;
        l.color = dbobjects::integrityColor(k);
        l.clause = clause;
        return lineText(l);
    };
    QStringList expected {
        text(one, "PA", P, "A", IntegrityKind::BothCascade, both),
        text(one, "PB", P, "B", IntegrityKind::BothCascade, both),
        text(one, "RID", R, "ID", IntegrityKind::UpdateCascade,
            q("FOREIGN KEY (RID) REFERENCES ") + R + q("(ID) ON UPDATE CASCADE")),
        text(two, "R1", R, "ID", IntegrityKind::DeleteCascade,
            q("FOREIGN KEY (R1) REFERENCES ") + R + q("(ID) ON DELETE CASCADE")),
        text(two, "R2", R, "ID", IntegrityKind::Plain,
            q("FOREIGN KEY (R2) REFERENCES ") + R + q("(ID)")),
    };
    QStringList got;
    for (const auto& l : d.lines)
        got << lineText(l);
    expected.sort();
    got.sort();
    EXPECT_EQ(got, expected);

    // Every line has a name of its own; both pairs of a key share the key.
    QStringList ruleNames, keys;
    for (const auto& l : d.lines) {
        ruleNames << l.ruleName.toUpper();
        keys << l.key.toUpper();
        EXPECT_TRUE(l.key.startsWith(l.table + u'.')) << l.key.toStdString();
    }
    ruleNames.removeDuplicates();
    EXPECT_EQ(ruleNames.size(), 5);
    keys.removeDuplicates();
    EXPECT_EQ(keys.size(), 4);
    const auto pair = std::find_if(
        d.lines.begin(), d.lines.end(), [](const auto& l) { return l.field.toUpper() == q("PB"); });
    ASSERT_NE(pair, d.lines.end());
    EXPECT_EQ(pair->ruleName, pair->key + q("#2"));
    if (is("SQLite")) {
        // Unnamed keys, told apart by table and place.
        EXPECT_TRUE(keys.contains(two.toUpper() + q(".FK1")));
        EXPECT_TRUE(keys.contains(two.toUpper() + q(".FK2")));
        EXPECT_TRUE(keys.contains(one.toUpper() + q(".FK1")));
    } else {
        EXPECT_TRUE(keys.contains(one.toUpper() + u'.' + fkBoth.toUpper()));
        EXPECT_TRUE(keys.contains(one.toUpper() + u'.' + fkUpd.toUpper()));
        // On PostgreSQL this is the same name as the one above, in another table.
        EXPECT_TRUE(keys.contains(two.toUpper() + u'.' + fkDel.toUpper()));
    }

    // Asked again, the same diagram.
    const dbobjects::IntegrityDiagram again
        = dbobjects::readIntegrityDiagram(info, { n(alone), n(two), n(one), n(parent), n(ref) });
    EXPECT_EQ(again.lines, d.lines);

    // The designer is asked for by name with the endpoint and the side.
    plat::ScopedScriptedUi ui;
    ui->answerDialog(q("TIntegritaDlg"), {});
    info.Integrita(false);
    ui->answerDialog(q("TIntegritaDlg"), {});
    info.Integrita(true);
    ASSERT_EQ(ui->questions().size(), 2u);
    EXPECT_EQ(ui->questions()[0].text, q("TIntegritaDlg"));
    EXPECT_EQ(ui->questions()[0].inputs.value(q("origin")), QVariant(false));
    EXPECT_EQ(ui->questions()[1].inputs.value(q("origin")), QVariant(true));
    EXPECT_EQ(ui->questions()[1].inputs.value(q("importer")).value<QObject*>(), &ep.imp);
}

TEST_P(IntegrityRead, ASchemaWithoutKeysHasNoTablesAndNoLines)
{
    const dbobjects::IntegrityDiagram d = dbobjects::readIntegrityDiagram(info, { n(alone) });
    EXPECT_TRUE(d.listed);
    EXPECT_TRUE(d.tables.isEmpty());
    EXPECT_TRUE(d.lines.empty());
}

INSTANTIATE_TEST_SUITE_P(Servers, IntegrityRead, ::testing::ValuesIn(kDbServers), serverName);

class IntegrityKept : public ProjectFixture { };

TEST_F(IntegrityKept, EachSideKeepsItsOwnArrangementThroughTheProjectFile)
{
    ASSERT_TRUE(pm.NewImport(qs("Fase")));
    // Nothing saved yet: an empty text and no zoom steps.
    EXPECT_EQ(dbobjects::loadIntegrityArrangement(pm, true), dbobjects::IntegrityArrangement());
    EXPECT_EQ(dbobjects::loadIntegrityArrangement(pm, false), dbobjects::IntegrityArrangement());

    const dbobjects::IntegrityArrangement origin {
        { qs("2"), qs("CLIENTI;10;20;200;150"), qs("ORDINI;300;20;200;150") }, 3
    };
    const dbobjects::IntegrityArrangement destination { { qs("1"), qs("ANAG;5;5;120;80") }, -2 };
    dbobjects::saveIntegrityArrangement(pm, true, origin);
    const QByteArray originBytes = pm.tblProject->FieldByName(qs("IntegrityORG"))->AsBytes();
    dbobjects::saveIntegrityArrangement(pm, false, destination);
    // The destination's save leaves the origin's fields as they were.
    EXPECT_EQ(pm.tblProject->FieldByName(qs("IntegrityORG"))->AsBytes(), originBytes);
    EXPECT_EQ(pm.tblProject->FieldByName(qs("ScaleFactoryORG"))->AsInteger(), 3);
    EXPECT_EQ(dbobjects::loadIntegrityArrangement(pm, true), origin);
    EXPECT_EQ(dbobjects::loadIntegrityArrangement(pm, false), destination);

    const QString file = dir.filePath(qs("integrita.tsp"));
    pm.SetProjectFileName(file);
    ASSERT_TRUE(pm.Save());
    SecondProject reopened;
    reopened.m.Open(file);
    EXPECT_EQ(dbobjects::loadIntegrityArrangement(reopened.m, true), origin);
    EXPECT_EQ(dbobjects::loadIntegrityArrangement(reopened.m, false), destination);

    // Saving one side again changes only that side.
    const dbobjects::IntegrityArrangement moved { { qs("1"), qs("ANAG;50;60;120;80") }, 0 };
    dbobjects::saveIntegrityArrangement(reopened.m, false, moved);
    EXPECT_EQ(dbobjects::loadIntegrityArrangement(reopened.m, false), moved);
    EXPECT_EQ(dbobjects::loadIntegrityArrangement(reopened.m, true), origin);
}

TEST_F(IntegrityKept, AnEndpointWithoutADatabaseListsNoKeysAndOpensNoDesigner)
{
    org.folder("CSV,TXT", csvDir, qs("CLIENTI.CSV"));
    TImportInfo info;
    org.imp.SetImportInfo(&info);
    const dbobjects::IntegrityDiagram d
        = dbobjects::readIntegrityDiagram(info, { qs("CLIENTI.CSV") });
    EXPECT_FALSE(d.listed);
    EXPECT_TRUE(d.tables.isEmpty());
    EXPECT_TRUE(d.lines.empty());
    info.Integrita(true);
    EXPECT_TRUE(ui->questions().empty());
}

} // namespace

} // namespace integritydiagramtest
