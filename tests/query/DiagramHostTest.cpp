// The two diagrams of a connection's schema that the project keeps, without windows: the
// foreign keys of a fixture schema drawn as lines (every column pair, a kind and a colour per
// key, both clauses of a key that cascades both ways, keys of one name in two tables) on SQLite
// and on each test server; each diagram's arrangement saved for each side, the project saved
// and opened again, the arrangement back and the other side untouched; closing asks first and
// Cancel keeps the diagram; a failed save keeps it edited; relations made by hand keyed as
// dragged ones.

#include "query/core/DiagramHost.h"
#include "dbobjects/ServerEndpoint.h"
#include "dbobjects/core/TImportInfo.h"
#include "endpoints/core/SortedStringList.h"
#include "platform/db/Field.h"
#include "platform/rtl/Error.h"
#include "project/ProjectTestSupport.h"
#include "query/core/JoinDrop.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"

#include <algorithm>

namespace diagramhosttest {

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

using diagramstore::Diagram;

class DiagramOnServer : public OnServer {
protected:
    void SetUp() override
    {
        OnServer::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RowCipher::setKey(QByteArray(32, 'r'));
        ep.imp.SetImportInfo(&info);
        parent = uniqueName("D78_par");
        ref = uniqueName("D78_ref");
        one = uniqueName("D78_one");
        two = uniqueName("D78_two");
        fkBoth = uniqueName("D78_fkb");
        fkUpd = uniqueName("D78_fku");
        // One name in two tables where the server keeps constraint names per table.
        fkDel = is("PostgreSQL") ? fkUpd : uniqueName("D78_fkd");
        fkPlain = uniqueName("D78_fkp");
        for (const QString& t : { two, one, parent, ref })
            fresh(q("DROP TABLE ") + t);
        plat::Connection& c = conn();
        c.ExecSQL(q("CREATE TABLE ") + parent
            + q(" (A INTEGER NOT NULL, B INTEGER NOT NULL, NOTE VARCHAR(10), "
                "PRIMARY KEY (A, B))"));
        c.ExecSQL(q("CREATE TABLE ") + ref + q(" (ID INTEGER NOT NULL PRIMARY KEY)"));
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
        // The endpoint lists this test's tables only (the servers are shared).
        SortedStringList* tables = ep.imp.GetListTable();
        ASSERT_NE(tables, nullptr);
        tables->Clear();
        tables->AddStrings({ n(two), n(one), n(parent), n(ref) });
        // A project the diagrams are kept in.
        pm.SetImporter(&org.imp, &dest.imp, nullptr);
        pm.SetComboImportazioni(&combo);
        pm.SetListBoxRegole(&list);
        pm.CreateProjectTables();
        ASSERT_TRUE(pm.NewImport(q("Fase")));
        ep.imp.ImportManager = &pm;
    }
    void TearDown() override
    {
        model.ClearAll(true);
        ep.imp.ImportManager = nullptr;
        RowCipher::setKey({});
        OnServer::TearDown();
    }
    QString n(const QString& name) const { return plat::foldIdentifierCase(syntax, name); }

    TImportInfo info;
    QString parent, ref, one, two, fkBoth, fkUpd, fkDel, fkPlain;
    plat::ScopedScriptedUi ui;
    Side org { "ImporterOrg", tlOrigine };
    Side dest { "ImporterDest", tlDestinazione };
    ChoiceListModel combo;
    RuleListModel list;
    TImportManager pm;
    TQueryManagerQV model;
};

// A line as comparable text, names in upper case (each server folds them its own way).
QString ruleText(const tRuleQuery& r)
{
    return QStringList { r.Table, r.Field, r.Table2, r.Field2, QString::number(int(r.Kind)),
        QString::number(qlonglong(r.Color)), r.Fn }
        .join(u'|')
        .toUpper();
}

QStringList windowTables(const TQueryManagerQV& m)
{
    QStringList out;
    for (const auto& w : m.GetFormTable())
        out << w->TableName.toUpper();
    return out;
}

TEST_P(DiagramOnServer, EveryPairOfEveryKeyIsALineOfItsKindColourAndClauses)
{
    DiagramHost host(model, Diagram::Integrity);
    host.Bind(&ep.imp, true);
    EXPECT_EQ(model.DisegnoSchema, qtIntegra);
    EXPECT_EQ(model.RelationKind, int(trqForeignKey));
    int progressed = 0;
    ASSERT_TRUE(integrityrules::ReadForeignKeys(host, info, [&] { ++progressed; }));
    EXPECT_EQ(progressed, 4);

    const QString P = parent.toUpper(), R = ref.toUpper();
    const QString both
        = q("FOREIGN KEY (PA,PB) REFERENCES ") + P + q("(A,B) ON DELETE CASCADE ON UPDATE CASCADE");
    const auto line = [](const QString& t, const char* f, const QString& rt, const char* rf,
                          TTypeRuleQuery k, plat::TColor colour, const QString& fn) {
        tRuleQuery r;
        r.Table = t;
        r.Field = q(f);
        r.Table2 = rt;
        r.Field2 = q(rf);
        r.Kind = k;
        r.Color = colour;
        r.Fn = fn;
        return ruleText(r);
    };
    QStringList expected {
        // The key of two columns: a line for each pair, both clauses, a kind and colour of its own.
        line(one, "PA", P, "A", trqForeignKeyCascade, joindrop::kForeignKeyCascadeColor, both),
        line(one, "PB", P, "B", trqForeignKeyCascade, joindrop::kForeignKeyCascadeColor, both),
        line(one, "RID", R, "ID", trqForeignKeyUpdate, plat::clYellow,
            q("FOREIGN KEY (RID) REFERENCES ") + R + q("(ID) ON UPDATE CASCADE")),
        line(two, "R1", R, "ID", trqForeignKeyDelete, plat::clRed,
            q("FOREIGN KEY (R1) REFERENCES ") + R + q("(ID) ON DELETE CASCADE")),
        line(two, "R2", R, "ID", trqForeignKey, plat::clGreen,
            q("FOREIGN KEY (R2) REFERENCES ") + R + q("(ID)")),
    };
    QStringList got;
    for (const auto& [key, rule] : model.Rules) {
        got << ruleText(rule);
        EXPECT_EQ(rule.Key.toUpper(), (rule.Table + u'.' + rule.Field).toUpper());
        EXPECT_EQ(rule.Key2.toUpper(), (rule.Table2 + u'.' + rule.Field2).toUpper());
        // Told apart by table and name: every key begins with its table.
        EXPECT_TRUE(key.startsWith(rule.Table + u'.')) << key.toStdString();
    }
    expected.sort();
    got.sort();
    EXPECT_EQ(got, expected);
    if (is("PostgreSQL")) {
        // The two tables' keys of one name both stand.
        EXPECT_TRUE(model.Rules.Contains(n(one) + u'.' + n(fkUpd)));
        EXPECT_TRUE(model.Rules.Contains(n(two) + u'.' + n(fkDel)));
    }

    // A window per table that has or is the target of a key, in alphabetical order.
    QStringList tables { one.toUpper(), parent.toUpper(), ref.toUpper(), two.toUpper() };
    tables.sort();
    EXPECT_EQ(windowTables(model), tables);

    // Read again ("Mostra"): nothing doubles, the lines stay as drawn.
    const int rules = model.Rules.Count();
    model.Rules.Find(model.Rules.At(0)->first)->Color = plat::clBlue;
    ASSERT_TRUE(integrityrules::ReadForeignKeys(host, info, {}));
    EXPECT_EQ(model.Rules.Count(), rules);
    EXPECT_EQ(model.Rules.At(0)->second.Color, plat::clBlue);
    EXPECT_EQ(model.GetFormTable().size(), 4u);
}

// What a diagram of the kind shows before it is saved: the key lines, or two relations.
void draw(DiagramHost& host, TImportInfo& info, const QString& one, const QString& parent,
    const QString& ref)
{
    if (host.Kind == Diagram::Integrity) {
        ASSERT_TRUE(integrityrules::ReadForeignKeys(host, info, {}));
        return;
    }
    host.AddAllTables(host.Tables(), 500);
    const auto field = [&](const QString& t, const char* f) {
        for (const QString& name : documentarules::TableFields(host, t))
            if (name.compare(q(f), Qt::CaseInsensitive) == 0)
                return name;
        return QString();
    };
    EXPECT_TRUE(
        documentarules::AddRelation(host, true, one, field(one, "RID"), ref, field(ref, "ID")));
    EXPECT_TRUE(documentarules::AddRelation(
        host, false, parent, field(parent, "A"), one, field(one, "PA")));
    // The same relation again is refused; the first stays.
    EXPECT_FALSE(
        documentarules::AddRelation(host, true, one, field(one, "RID"), ref, field(ref, "ID")));
}

TEST_P(DiagramOnServer, EachDiagramOfEachSideComesBackFromTheProjectFileAndLeavesTheOtherSide)
{
    for (const Diagram kind : { Diagram::Integrity, Diagram::Documentation }) {
        SCOPED_TRACE(kind == Diagram::Integrity ? "integrity" : "documentation");
        // The destination's diagram first, then the origin's, each arranged its own way.
        QStringList saved[2];
        int scale[2] = { 0, 0 };
        for (const bool origin : { false, true }) {
            model.ClearAll(true);
            DiagramHost host(model, kind);
            host.Bind(&ep.imp, origin);
            ASSERT_TRUE(host.LoadSchema());
            EXPECT_TRUE(model.GetFormTable().empty());
            draw(host, info, n(one), n(parent), n(ref));
            host.MoveAll(true, origin ? 40 : 15);
            host.MoveAll(false, origin ? 300 : 7);
            model.SetActiveWin(model.GetFormTable().front()->TableName);
            EXPECT_TRUE(host.MoveActive(true, 90));
            EXPECT_TRUE(model.IsEditSchema());
            model.ScaleFactor = origin ? 2 : -1;
            ASSERT_TRUE(host.SaveSchema());
            EXPECT_FALSE(model.IsEditSchema());
            model.SaveEditor(saved[origin]);
            scale[origin] = model.ScaleFactor;
            EXPECT_EQ(diagramstore::Load(pm, kind, origin).text, saved[origin]);
        }
        // The origin's save left the destination's diagram as it was.
        EXPECT_EQ(diagramstore::Load(pm, kind, false).text, saved[false]);
        EXPECT_NE(saved[true], saved[false]);
        if (kind == Diagram::Documentation) {
            // The integrity diagram saved before is still there.
            EXPECT_FALSE(diagramstore::Load(pm, Diagram::Integrity, true).text.isEmpty());
        }

        const QString file = dir.filePath(q("diagrammi.tsp"));
        pm.SetProjectFileName(file);
        ASSERT_TRUE(pm.Save());
        SecondProject reopened;
        reopened.m.Open(file);
        ep.imp.ImportManager = &reopened.m;
        for (const bool origin : { true, false }) {
            TQueryManagerQV again;
            DiagramHost host(again, kind);
            host.Bind(&ep.imp, origin);
            int zoomed = 99;
            host.OnZoomSteps = [&](int steps) { zoomed = steps; };
            ASSERT_TRUE(host.LoadSchema());
            QStringList text;
            again.SaveEditor(text);
            EXPECT_EQ(text, saved[origin]) << origin;
            EXPECT_EQ(again.ScaleFactor, scale[origin]);
            EXPECT_EQ(zoomed, scale[origin]);
            if (kind == Diagram::Documentation) {
                EXPECT_TRUE(again.Rules.HasKind(trqRelation1To1));
                EXPECT_TRUE(again.Rules.HasKind(trqRelation1ToMany));
            } else {
                // The key lines are read again from the database on top of the arrangement.
                ASSERT_TRUE(integrityrules::ReadForeignKeys(host, info, {}));
                EXPECT_EQ(again.Rules.Count(), 5);
                QStringList after;
                again.SaveEditor(after);
                EXPECT_EQ(after.mid(0, 5), saved[origin].mid(0, 5));
            }
            again.ClearAll(true);
        }
        ep.imp.ImportManager = &pm;
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, DiagramOnServer, ::testing::ValuesIn(kDbServers), serverName);

// Closing, and saves that fail, without a database: a project of its own, a model whose
// arrangement is a text of two windows.
class DiagramClose : public ProjectFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pm.NewImport(qs("Fase")));
        org.imp.ImportManager = &pm;
    }
    TQueryManagerQV model;
};

TEST_F(DiagramClose, CancelKeepsTheDiagramOpenNoLeavesTheProjectYesSavesIt)
{
    struct Case {
        const char* name;
        plat::Ui::Answer answer;
        bool failingSave;
        bool closes;
        bool stored;
        bool editedAfter;
    };
    const Case cases[] = {
        { "yes", plat::Ui::Answer::Yes, false, true, true, false },
        { "no", plat::Ui::Answer::No, false, true, false, true },
        { "cancel", plat::Ui::Answer::Cancel, false, false, false, true },
        { "yes, the save fails", plat::Ui::Answer::Yes, true, false, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool origin : { true, false })
            diagramstore::Save(pm, Diagram::Documentation, origin, { { qs("0") }, 1 });
        DiagramHost host(model, Diagram::Documentation);
        host.Bind(&org.imp, false);
        if (c.failingSave)
            host.SaveArrangement
                = [](const diagramstore::Arrangement&) { throw plat::Error(qs("disk full")); };
        // Nothing edited: it closes without a question.
        const size_t asked = ui->questions().size();
        EXPECT_TRUE(host.QueryClose());
        EXPECT_EQ(ui->questions().size(), asked);
        model.ScaleFactor = 3;
        model.EditSchema(true);
        ui->answerConfirm(c.answer);
        EXPECT_EQ(host.QueryClose(), c.closes);
        ASSERT_GT(ui->questions().size(), asked);
        EXPECT_EQ(ui->questions()[asked].text, qs("save change in schema?"));
        EXPECT_EQ(ui->questions()[asked].kind, plat::ScriptedUi::Kind::ConfirmCancel);
        EXPECT_EQ(model.IsEditSchema(), c.editedAfter);
        const diagramstore::Arrangement kept
            = diagramstore::Load(pm, Diagram::Documentation, false);
        EXPECT_EQ(kept.scale, c.stored ? 3 : 1);
        if (c.failingSave) {
            ASSERT_EQ(ui->questions().size(), asked + 2);
            EXPECT_EQ(ui->questions()[asked + 1].kind, plat::ScriptedUi::Kind::Error);
            EXPECT_EQ(ui->questions()[asked + 1].text, qs("disk full"));
        }
        // The origin's documentation was never touched.
        EXPECT_EQ(diagramstore::Load(pm, Diagram::Documentation, true).scale, 1);
        model.EditSchema(false);
    }
}

TEST_F(DiagramClose, AnEmptySideOpensEmptyWithItsStoredZoomAndWithoutAProjectTheSaveFails)
{
    for (const Diagram kind : { Diagram::Integrity, Diagram::Documentation }) {
        diagramstore::Save(pm, kind, true, { {}, 4 });
        DiagramHost host(model, kind);
        host.Bind(&org.imp, true);
        int zoomed = 0;
        host.OnZoomSteps = [&](int steps) { zoomed = steps; };
        ASSERT_TRUE(host.LoadSchema());
        EXPECT_EQ(model.ScaleFactor, 4);
        EXPECT_EQ(zoomed, 4);
        EXPECT_TRUE(model.GetFormTable().empty());
    }
    // A zoom count beyond the documentation's 16-bit field is kept at its end.
    diagramstore::Save(pm, Diagram::Documentation, false, { {}, 70000 });
    EXPECT_EQ(diagramstore::Load(pm, Diagram::Documentation, false).scale, 32767);

    TImporter alone;
    DiagramHost host(model, Diagram::Documentation);
    host.Bind(&alone, true);
    model.EditSchema(true);
    EXPECT_FALSE(host.SaveSchema());
    EXPECT_TRUE(model.IsEditSchema());
    ASSERT_FALSE(ui->questions().empty());
    EXPECT_EQ(ui->questions().back().kind, plat::ScriptedUi::Kind::Error);
}

} // namespace

} // namespace diagramhosttest
