// The query editor's tools driven offscreen: a stored procedure written in the editor and run
// through its docked parameter form with a script before and one after it (PostgreSQL,
// MariaDB, Firebird), the scripts' effects read back; action queries kept from the editor as
// start, end and every-record rules and run by an import (SQLite, PostgreSQL); an analysis
// project made from a query and its grouped rows read back; an example taken from the SQL
// library and written back after a run; the mass substitution's text taken in.

#include "common/WindowUi.h"
#include "dbobjects/ui/TListViewSQL.h"
#include "engine/RunBench.h"
#include "engine/core/ImportHost.h"
#include "grid/core/TAnalisiDataSetCore.h"
#include "grid/core/TRaggruppaSelectCore.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/TextMarks.h"
#include "project/core/RuleKind.h"
#include "project/core/RunRuleParams.h"
#include "project/core/SqlLibraryTable.h"
#include "query/core/QueryEditorPresenter.h"
#include "query/core/StoredProcRules.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TREDIDEZECore.h"
#include "query/ui/LibraryDialogs.h"
#include "query/ui/QueryExecDialogs.h"
#include "query/ui/TFitsParamQV.h"
#include "query/ui/TPanelQV.h"
#include "query/ui/TQueryEdiitor_dlg.h"
#include "query/ui/TREDIDEZE.h"
#include "sql/ui/TSynMemoSQL.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace queryeditortoolsuitest {

using runtest::DbKind;
using runtest::kFirebird;
using runtest::kMariaDb;
using runtest::kPostgres;
using runtest::kSqlite;
using runtest::qs;
using runtest::RunTest;
using runtest::Side;

namespace {

QString suffix()
{
    return QString::number(QRandomGenerator::global()->bounded(100000, 999999));
}

// A connection of the endpoint to a test server (settings) or to the SQLite file.
void connectSide(Side& side, const DbKind& k, const std::optional<testsupport::ServerSettings>& s,
    const QString& sqliteFile)
{
    side.kind(k.caption);
    plat::Connection* c = side.imp.Connection;
    if (s) {
        c->setParamValue(qs("Server"), s->host);
        c->setParamValue(qs("Port"), QString::number(s->port));
        c->setParamValue(qs("Database"), s->database);
        c->setParamValue(qs("User_Name"), s->user);
        c->setParamValue(qs("Password"), s->password);
    } else {
        c->setParamValue(qs("Database"), sqliteFile);
        side.imp.PathDatabase = sqliteFile;
    }
    c->Open();
}

void exec(plat::Connection& c, const QString& sql)
{
    c.ExecSQL(sql);
    if (c.InTransaction())
        c.Commit();
}

QStringList rows(plat::Connection& c, const QString& sql)
{
    QStringList out;
    for (const QVariantList& row : c.queryRows(sql)) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << v.toString();
        out << cells.join(u'|');
    }
    if (c.InTransaction())
        c.Commit();
    return out;
}

// The editor as the endpoint opens it for a new query.
std::unique_ptr<TQueryEdiitor_dlg> openEditor(TImporter& imp, bool actionQuery = false)
{
    auto e = std::make_unique<TQueryEdiitor_dlg>();
    QueryEditorOpening o;
    o.Importer = &imp;
    o.MasterDriver = imp.GetMasterDriver();
    o.TipoFile = imp.TipoFile;
    // As the table tree opens it on an action query.
    o.TextOnly = actionQuery;
    o.SaveToProject = true;
    e->Open(o);
    e->show();
    e->StartUp();
    return e;
}

void type(TQueryEdiitor_dlg& e, const QString& text)
{
    e.PageControl1->setCurrentIndex(1);
    e.Memo1->setText(text);
}

} // namespace

// ---- A stored procedure run from the editor with its scripts ----

class StoredFromEditor : public RunTest, public ::testing::WithParamInterface<DbKind> {
protected:
    void SetUp() override
    {
        const DbKind& k = GetParam();
        settings = testsupport::serverSettings(qs(k.server));
        SKIP_OR_FAIL_WITHOUT(settings, k.server);
        connectSide(dest, k, settings, QString());
        const QString n = suffix();
        log = qs("T84B_LOG_") + n;
        proc = qs("T84B_Proc_") + n; // mixed case: the server keeps or folds it, as written
        exec(*dest.imp.Connection, qs("CREATE TABLE %1 (STEP VARCHAR(10), V INTEGER)").arg(log));
    }
    void TearDown() override
    {
        if (!settings || !dest.imp.Connection)
            return;
        plat::Connection& c = *dest.imp.Connection;
        for (const QString& sql : { qs("DROP PROCEDURE ") + proc, qs("DROP TABLE ") + log }) {
            try {
                if (c.InTransaction())
                    c.Rollback();
                exec(c, sql);
            } catch (const std::exception&) {
            }
        }
    }
    QString procedureText() const
    {
        const QString kind = qs(GetParam().driver);
        if (kind == qs("PG"))
            return qs("CREATE PROCEDURE %1(a integer) LANGUAGE plpgsql AS $$ BEGIN INSERT INTO "
                      "%2 (STEP, V) VALUES ('proc', a); END $$")
                .arg(proc, log);
        if (kind == qs("MySQL"))
            return qs("CREATE PROCEDURE %1(IN a INT) BEGIN INSERT INTO %2 (STEP, V) VALUES "
                      "('proc', a); END")
                .arg(proc, log);
        return qs("CREATE PROCEDURE %1 (A INTEGER) AS BEGIN INSERT INTO %2 (STEP, V) VALUES "
                  "('proc', :A); END")
            .arg(proc, log);
    }
    void script(const QString& procedure, int moment, const QString& text)
    {
        ruleparams::StoredProcScriptParams p;
        p.moment = moment;
        p.script = text;
        const int n = int(pm.MapRegole.size()) + 1;
        pm.MapRegole[n] = tRegola(kindNumber(RuleKind::StoredProcScript), p.originText(), procedure,
            p.paramsText(), plat::TColor(0), QString(), true);
    }

    std::optional<testsupport::ServerSettings> settings;
    QString log, proc;
};

TEST_P(StoredFromEditor, RunsThroughTheDockedFormWithTheScriptsBeforeAndAfter)
{
    script(proc, 0, qs("INSERT INTO %1 (STEP, V) VALUES ('before', 1)").arg(log));
    script(proc.toUpper(), 1, qs("UPDATE %1 SET V = V * 10 WHERE STEP = 'proc'").arg(log));
    script(qs("T84B_OTHER"), 0, qs("INSERT INTO %1 (STEP, V) VALUES ('other', 0)").arg(log));
    // A SELECT after the procedure shows in the grid.
    script(proc, 1, qs("  select STEP, V from %1 order by STEP").arg(log));

    std::unique_ptr<TQueryEdiitor_dlg> e = openEditor(dest.imp);
    type(*e, procedureText());
    ASSERT_TRUE(e->StoredButton->isVisible());
    EXPECT_EQ(e->StoredButton->text(), qs("Execute ") + proc);
    // A window of a laptop's size, where a form docked beside the tree took its room.
    e->resize(900, 600);
    QCoreApplication::processEvents();
    const int treeWidth = e->ListViewSQL1->width();
    ASSERT_GT(treeWidth, 0);

    e->StoredButton->trigger();
    TFitsParamQV* form = e->StoredForm();
    ASSERT_NE(form, nullptr) << [this, &e] {
        std::string out;
        for (const auto& question : ui->questions())
            out += question.text.toStdString() + " / ";
        out += e->QueryManagerQV1().GetRunError().toStdString();
        return out;
    }();
    EXPECT_TRUE(e->PanelDoc->isVisible());
    // The docked form stands under the pages: the object tree keeps its width.
    QCoreApplication::processEvents();
    EXPECT_GE(e->ListViewSQL1->width(), treeWidth) << treeWidth;
    EXPECT_EQ(e->PanelDoc->parentWidget(), e->GridOrg->parentWidget());
    EXPECT_LE(e->PanelDoc->geometry().bottom(), e->GridOrg->geometry().top());
    EXPECT_EQ(form->windowTitle(), qs("Stored Proc:") + proc);
    EXPECT_FALSE(e->StoredButton->isVisible());
    EXPECT_FALSE(form->BtConferma->isVisible());
    ASSERT_EQ(form->rows().size(), 1u);
    form->rows()[0]->Edit->setText(qs("5"));

    ui->answerConfirm(plat::Ui::Answer::Yes).answerConfirm(plat::Ui::Answer::Yes);
    form->BtEsegui->click();
    EXPECT_TRUE(ui->allAnswered());
    // The user saw which scripts run before they did.
    bool shown = false;
    for (const auto& question : ui->questions())
        shown = shown || question.text.contains(qs("'before', 1"));
    EXPECT_TRUE(shown);
    EXPECT_EQ(rows(*dest.imp.Connection, qs("SELECT STEP, V FROM %1 ORDER BY STEP").arg(log)),
        (QStringList { qs("before|1"), qs("proc|50") }));
    plat::DataSet* grid = e->GridOrg->dataSet();
    ASSERT_TRUE(grid && grid->Active());
    EXPECT_EQ(grid->RecordCount(), 2);

    // Refused scripts: nothing runs, the procedure neither.
    ui->answerConfirm(plat::Ui::Answer::No);
    form->BtEsegui->click();
    EXPECT_EQ(rows(*dest.imp.Connection, qs("SELECT COUNT(*) FROM %1").arg(log)),
        QStringList { qs("2") });

    // "Regole procedure": the database's procedures, the text's one chosen.
    ui->answerDialog(qs("TRulesQueryM"), {});
    e->ToolButton8->trigger();
    const auto& asked = ui->questions().back();
    ASSERT_EQ(asked.text, qs("TRulesQueryM"));
    EXPECT_EQ(asked.inputs.value(qs("procedure")).toString(), proc);
    bool listed = false;
    for (const QString& p : asked.inputs.value(qs("procedures")).toStringList())
        listed = listed || p.compare(proc, Qt::CaseInsensitive) == 0;
    EXPECT_TRUE(listed);

    // Closing the form offers the command again.
    form->reject();
    QCoreApplication::processEvents();
    EXPECT_TRUE(e->StoredButton->isVisible());
    EXPECT_FALSE(e->PanelDoc->isVisible());
}

const DbKind kServerKinds[] = { kPostgres, kMariaDb, kFirebird };
INSTANTIATE_TEST_SUITE_P(Servers, StoredFromEditor, ::testing::ValuesIn(kServerKinds),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Action queries kept as import rules ----

class RulesFromEditor : public RunTest, public ::testing::WithParamInterface<DbKind> {
protected:
    void SetUp() override
    {
        const DbKind& k = GetParam();
        if (k.server) {
            settings = testsupport::serverSettings(qs(k.server));
            SKIP_OR_FAIL_WITHOUT(settings, k.server);
        }
        const QString n = suffix();
        target = qs("T84B_DST_") + n;
        audit = qs("T84B_AUD_") + n;
        connectSide(dest, k, settings, db);
        exec(*dest.imp.Connection,
            qs("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40))").arg(target));
        exec(*dest.imp.Connection, qs("CREATE TABLE %1 (TAG VARCHAR(10), N INTEGER)").arg(audit));
        dest.imp.GetTableNames();
        for (const QString& t : dest.imp.GetListTable()->Strings())
            if (t.compare(target, Qt::CaseInsensitive) == 0)
                target = t;
        dest.imp.TableName = target;
        ASSERT_TRUE(dest.imp.OpenTableR(target, 0)) << dest.imp.OpenError.toStdString();
    }
    void TearDown() override
    {
        if (!dest.imp.Connection || !dest.imp.Connection->Connected())
            return;
        dest.imp.SetActive(false);
        plat::Connection c;
        c.setDriverName(qs(GetParam().driver));
        if (settings) {
            c.setParamValue(qs("Server"), settings->host);
            c.setParamValue(qs("Port"), QString::number(settings->port));
            c.setParamValue(qs("Database"), settings->database);
            c.setParamValue(qs("User_Name"), settings->user);
            c.setParamValue(qs("Password"), settings->password);
        } else {
            c.setParamValue(qs("Database"), db);
        }
        c.Open();
        for (const QString& t : { target, audit }) {
            try {
                exec(c, qs("DROP TABLE ") + t);
            } catch (const std::exception&) {
            }
        }
    }
    QString db = path("rules.sqlite");
    std::optional<testsupport::ServerSettings> settings;
    QString target, audit;
};

TEST_P(RulesFromEditor, StartEndAndEveryRecordRulesRunInTheImport)
{
    writeFile("clienti.csv", "ID;NOME\r\n1;Anna\r\n2;Bruno\r\n");
    org.csv(dir.path(), qs("CLIENTI.CSV"));

    const QString count = qs("INSERT INTO %1 (TAG, N)\r\nSELECT '%2', COUNT(*) FROM %3")
                              .arg(audit, qs("%1"), target);
    const struct {
        int tag;
        const char* name;
        RuleKind kind;
    } saves[] = {
        { 0, "start", RuleKind::StartQuery },
        { 1, "end", RuleKind::EndQuery },
        { 2, "pre", RuleKind::QueryBeforePost },
    };
    for (const auto& s : saves) {
        std::unique_ptr<TQueryEdiitor_dlg> e = openEditor(dest.imp, true);
        type(*e, count.arg(qs(s.name)));
        const std::size_t before = pm.MapRegole.size();
        // "Salva nel progetto" offers the three moments in a popup.
        QTest::mouseClick(e->Button2, Qt::LeftButton);
        QMenu* popup = e->PopupRules;
        for (int i = 0; i < 200 && !popup->isVisible(); ++i)
            QTest::qWait(10);
        ASSERT_TRUE(popup->isVisible()) << s.name;
        QAction* save = e->findChild<QAction*>(qs("SaveRule%1").arg(s.tag));
        ASSERT_TRUE(popup->actions().contains(save));
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(save).center());
        ASSERT_EQ(pm.MapRegole.size(), before + 1) << s.name;
        const tRegola& r = pm.MapRegole.rbegin()->second;
        EXPECT_EQ(r.Tipo, kindNumber(s.kind));
        EXPECT_EQ(r.Origine, qs(" "));
        EXPECT_EQ(r.Destinazione, qs(" "));
        EXPECT_FALSE(r.Parametri.contains(u'\n'));
        // Through the kinds' codec, run on the editor's side (the destination).
        const auto p = ruleparams::QueryRuleParams::decode(r.Parametri);
        EXPECT_EQ(p.statement,
            QString(count.arg(qs(s.name))).replace(qs("\r\n"), QString(plat::marks::LineBreak)));
        EXPECT_EQ(p.sideFlag, s.tag == 1);
        EXPECT_EQ(p.hasThreads, s.tag == 2);
        // The editor closes once the rule is kept.
        EXPECT_FALSE(e->isVisible());
    }

    copy("ID", "ID");
    copy("NOME", "NOME");
    pm.Importa(false, false, nullptr);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    EXPECT_EQ(
        rows(*dest.imp.Connection, qs("SELECT TAG, N FROM %1 ORDER BY N, TAG DESC").arg(audit)),
        (QStringList { qs("start|0"), qs("pre|0"), qs("pre|1"), qs("end|2") }));
}

const DbKind kRuleKinds[] = { kSqlite, kPostgres };
INSTANTIATE_TEST_SUITE_P(Kinds, RulesFromEditor, ::testing::ValuesIn(kRuleKinds),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The analysis project, the library and the substitution on SQLite ----

class ToolsOnSqlite : public ::testing::Test {
protected:
    ToolsOnSqlite()
    {
        org.SetActive(true);
        EXPECT_TRUE(host.chooseKind(org, qs("SQLLite Native")));
        org.Connection->setParamValue(qs("Database"), dir.filePath(qs("tools.sqlite")));
        org.Connection->Open();
        exec(*org.Connection, qs("CREATE TABLE T84B_SALES (REGIONE VARCHAR(10), IMPORTO INTEGER)"));
        for (const char* row : { "'Nord', 10", "'Sud', 5", "'Nord', 7", "'Sud', 1" })
            exec(*org.Connection, qs("INSERT INTO T84B_SALES VALUES (%1)").arg(qs(row)));
        org.GetTableNames();
    }
    ~ToolsOnSqlite() override { org.SetActive(false); }
    QString said() const
    {
        QStringList out;
        for (const auto& question : ui->questions())
            out << question.text;
        return out.join(qs(" / "));
    }
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    ImportHost host;
    TImporter& org = host.origin();
    TImportManager& pm = host.manager();
};

TEST_F(ToolsOnSqlite, AnalysisProjectFromTheQueryRunsGrouped)
{
    std::unique_ptr<TQueryEdiitor_dlg> e = openEditor(org);
    type(*e, qs("SELECT REGIONE, IMPORTO FROM T84B_SALES"));
    ASSERT_TRUE(e->ToolButton14->isEnabled());
    plat::Ui::DialogResult ok;
    ok.accepted = true;
    ui->answerDialog(qs("TAnalisiDBGriglia"), ok);
    ui->answerDialog(qs("TAnalisiDBGriglia"), ok);
    EXPECT_TRUE(e->CreateAnalysisProject()) << said().toStdString();
    // Made twice: the second save replaces the first row.
    e = openEditor(org);
    type(*e, qs("SELECT REGIONE, IMPORTO FROM T84B_SALES ORDER BY REGIONE"));
    EXPECT_TRUE(e->CreateAnalysisProject());
    int found = 0;
    for (pm.tblQuery->First(); !pm.tblQuery->Eof(); pm.tblQuery->Next())
        if (pm.tblQuery->FieldByName(qs("Name"))->AsString() == qs("q_analisi_qv"))
            ++found;
    EXPECT_EQ(found, 1);
    bool asked = false;
    for (const auto& question : ui->questions())
        asked = asked
            || (question.kind == plat::ScriptedUi::Kind::Dialog
                && question.inputs.value(qs("query")).toString() == qs("q_analisi_qv"));
    EXPECT_TRUE(asked);

    // The analysis opens the saved query through the origin and groups its rows.
    org.OpenQueryAnalisi(pm.tblQuery, qs("Q_ANALISI_QV"), QString(), QString());
    ASSERT_TRUE(org.GetDataSet() && org.GetDataSet()->Active());
    TAnalisiDataSetCore analysis;
    analysis.StartAnalisi(*org.GetDataSet(), qs("SUM(IMPORTO) AS TOT"), qs("REGIONE"));
    ASSERT_EQ(analysis.ValueWindows().size(), 1u);
    analysis.ValueWindows()[0]->SetGroupBy(true);
    ASSERT_TRUE(analysis.UpdateAnalisi());
    QStringList grouped;
    plat::MemTable& r = analysis.Result();
    for (r.First(); !r.Eof(); r.Next()) {
        QStringList cells;
        for (plat::Field* f : r.Fields())
            cells << f->AsString();
        grouped << cells.join(u'|');
    }
    EXPECT_EQ(grouped, (QStringList { qs("Nord|17"), qs("Sud|6") }));
    EXPECT_TRUE(analysis.LastSql().contains(qs("QueryQV1"))) << analysis.LastSql().toStdString();
}

TEST_F(ToolsOnSqlite, SubstitutionTextReplacesTheEditorsText)
{
    std::unique_ptr<TQueryEdiitor_dlg> e = openEditor(org);
    // SQLite keeps no procedures: "Regole procedure" says so and opens nothing.
    e->ToolButton8->trigger();
    ASSERT_FALSE(ui->questions().empty());
    EXPECT_EQ(ui->questions().back().text, qs("Stored procedure not found in Database"));
    // No heading, no "Esegui stored procedure" (a column named FUNCTION is no heading).
    type(*e, qs("SELECT 1 AS FUNCTION FROM T84B_SALES"));
    EXPECT_FALSE(e->StoredButton->isVisible());
    type(*e, qs("SELECT * FROM T84B_SALES"));
    plat::Ui::DialogResult done;
    done.accepted = true;
    done.outputs.insert(qs("text"), qs("SELECT * FROM <T1>"));
    done.outputs.insert(qs("values"), QStringList { qs("T1=T84B_SALES") });
    ui->answerDialog(qs("TSostituzioniDLG"), done);
    e->SostituzioniAction->trigger();
    EXPECT_EQ(e->Memo1->text(), qs("SELECT * FROM <T1>"));
    // Cancelled: the text stays.
    ui->answerDialog(qs("TSostituzioniDLG"), {});
    e->SostituzioniAction->trigger();
    EXPECT_EQ(e->Memo1->text(), qs("SELECT * FROM <T1>"));
}

// The parameter form real, docked into the editor by a run of a text with parameters.
class ParamFormDocked : public ToolsOnSqlite {
protected:
    // The rows the result grid shows, "REGIONE|IMPORTO".
    static QStringList gridRows(TQueryEdiitor_dlg& e)
    {
        QStringList out;
        plat::DataSet* ds = e.GridOrg->dataSet();
        if (!ds || !ds->Active())
            return out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->Fields().at(0)->AsString() + u'|' + ds->Fields().at(1)->AsString();
        return out;
    }
    static TFitsParamQV* docked(TQueryEdiitor_dlg& e)
    {
        const auto& forms = e.QueryManagerQV1().FormDock;
        return forms.empty() ? nullptr : qobject_cast<TFitsParamQV*>(forms.back().data());
    }
    // Waits, a bounded time, for the form to be freed (its model removes it once the click's
    // handler has returned).
    static bool gone(const QPointer<TFitsParamQV>& form)
    {
        for (int i = 0; i < 200 && form; ++i) {
            QTest::qWait(10);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return form.isNull();
    }
    // A parameter form shown modally (the run waiting on it) is closed at once and noted, so
    // that a run that does not dock fails instead of waiting.
    void refuseModal()
    {
        windows->drive([this](QWidget* w) {
            if (auto* d = qobject_cast<QDialog*>(w)) {
                wentModal = true;
                d->reject();
            }
        });
    }
    static void typeValue(TFitsParamQV& form, const QString& value)
    {
        ASSERT_EQ(form.rows().size(), 1u);
        QLineEdit* edit = form.rows()[0]->Edit;
        ASSERT_NE(edit, nullptr);
        edit->clear();
        QTest::keyClicks(edit, value);
    }
    testsupport::ScopedWindowUi windows { { qs("TFitsParamQV"), qs("TShowParams") },
        registerQueryExecDialogs };
    bool wentModal = false;
};

TEST_F(ParamFormDocked, AQueryDocksOneFormWhoseRunsFillTheGridAndWhichLeavesByItsButtons)
{
    std::unique_ptr<TQueryEdiitor_dlg> e = openEditor(org);
    e->resize(900, 600);
    type(*e,
        qs("SELECT REGIONE, IMPORTO FROM T84B_SALES WHERE IMPORTO >= :MINIMO ORDER BY IMPORTO"));
    // The run hands the statement to the form and returns: no window waits for an answer.
    refuseModal();
    ASSERT_TRUE(e->Esegui()) << said().toStdString();
    QCoreApplication::processEvents();
    EXPECT_FALSE(wentModal);
    QPointer<TFitsParamQV> form = docked(*e);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->docked());
    EXPECT_EQ(e->PanelDoc->widget(), form.data());
    EXPECT_TRUE(e->PanelDoc->isVisible());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(gridRows(*e).isEmpty());
    ASSERT_EQ(form->rows().size(), 1u);
    EXPECT_EQ(form->rows()[0]->GetName(), qs("MINIMO"));
    // Docked under the pages, the form leaves the object tree its room.
    EXPECT_EQ(e->PanelDoc->parentWidget(), e->GridOrg->parentWidget());

    typeValue(*form, qs("7"));
    QTest::mouseClick(form->BtEsegui, Qt::LeftButton);
    EXPECT_FALSE(form->LabelError->isVisible()) << form->LabelError->text().toStdString();
    EXPECT_EQ(gridRows(*e), (QStringList { qs("Nord|7"), qs("Nord|10") }));
    EXPECT_TRUE(form->isVisible()); // the form stays after "Esegui"

    // A second run reuses the form, its value kept, and waits for it again.
    ASSERT_TRUE(e->Esegui());
    EXPECT_EQ(e->QueryManagerQV1().FormDock.size(), 1u);
    EXPECT_EQ(docked(*e), form.data());
    EXPECT_EQ(windows->opened, QStringList { qs("TFitsParamQV") });
    EXPECT_EQ(form->rows()[0]->Edit->text(), qs("7"));

    // Enter in a row is "Conferma": the statement runs with the value and the form leaves.
    typeValue(*form, qs("5"));
    ASSERT_TRUE(form->BtConferma->isVisible());
    QTest::keyClick(form->rows()[0]->Edit, Qt::Key_Return);
    EXPECT_EQ(gridRows(*e), (QStringList { qs("Sud|5"), qs("Nord|7"), qs("Nord|10") }));
    EXPECT_TRUE(gone(form));
    EXPECT_TRUE(e->QueryManagerQV1().FormDock.empty());
    EXPECT_FALSE(e->PanelDoc->isVisible());

    // The text edited while the form is docked: the focus coming into the form makes its
    // rows follow the text; a run of a text that names others makes them follow too.
    type(*e, qs("SELECT REGIONE, IMPORTO FROM T84B_SALES WHERE IMPORTO < :MASSIMO"));
    ASSERT_TRUE(e->Esegui());
    form = docked(*e);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->rows().size(), 1u);
    type(*e, qs("SELECT REGIONE, IMPORTO FROM T84B_SALES WHERE REGIONE = :REGIONE"));
    e->activateWindow();
    e->Memo1->setFocus();
    QCoreApplication::processEvents();
    form->BtAnnulla->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(form->rows().size(), 1u);
    EXPECT_EQ(form->rows()[0]->GetName(), qs("REGIONE"));
    type(*e,
        qs("SELECT REGIONE, IMPORTO FROM T84B_SALES WHERE REGIONE = :REGIONE AND IMPORTO > "
           ":MINIMO"));
    ASSERT_TRUE(e->Esegui());
    EXPECT_EQ(docked(*e), form.data());
    ASSERT_EQ(form->rows().size(), 2u);
    EXPECT_EQ(form->rows()[1]->GetName(), qs("MINIMO"));
    // "Annulla" leaves without a run.
    QTest::mouseClick(form->BtAnnulla, Qt::LeftButton);
    EXPECT_TRUE(gone(form));
    EXPECT_FALSE(e->PanelDoc->isVisible());
    EXPECT_EQ(gridRows(*e), (QStringList { qs("Sud|5"), qs("Nord|7"), qs("Nord|10") }));
}

TEST_F(ParamFormDocked, ACommandRunsFromTheFormAndAgainAtOnceWhileItIsDocked)
{
    std::unique_ptr<TQueryEdiitor_dlg> e = openEditor(org);
    type(*e, qs("UPDATE T84B_SALES SET IMPORTO = IMPORTO + 1 WHERE REGIONE = :REGIONE"));
    refuseModal();
    ASSERT_TRUE(e->Esegui()) << said().toStdString();
    QCoreApplication::processEvents();
    EXPECT_FALSE(wentModal);
    QPointer<TFitsParamQV> form = docked(*e);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(
        rows(*org.Connection, qs("SELECT SUM(IMPORTO) FROM T84B_SALES WHERE REGIONE = 'Sud'")),
        QStringList { qs("6") });
    typeValue(*form, qs("Sud"));
    QTest::mouseClick(form->BtEsegui, Qt::LeftButton);
    EXPECT_FALSE(form->LabelError->isVisible()) << form->LabelError->text().toStdString();
    EXPECT_EQ(
        rows(*org.Connection, qs("SELECT SUM(IMPORTO) FROM T84B_SALES WHERE REGIONE = 'Sud'")),
        QStringList { qs("8") });
    // With the form docked the editor's run runs the command with the form's value.
    ASSERT_TRUE(e->Esegui());
    EXPECT_EQ(
        rows(*org.Connection, qs("SELECT SUM(IMPORTO) FROM T84B_SALES WHERE REGIONE = 'Sud'")),
        QStringList { qs("10") });
    EXPECT_EQ(
        rows(*org.Connection, qs("SELECT SUM(IMPORTO) FROM T84B_SALES WHERE REGIONE = 'Nord'")),
        QStringList { qs("17") });
    // The window goes with its form.
    e.reset();
    EXPECT_TRUE(form.isNull());
}

// The library's windows real, the rest scripted.
class LibraryFromEditor : public ToolsOnSqlite {
protected:
    LibraryFromEditor()
        : savedHome(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        plat::MemTable t;
        SqlLibraryTable::createEmpty(t);
        t.Append();
        t.FieldByName(qs("ID"))->setAsLargeInt(2);
        t.FieldByName(qs("DRIVER"))->setAsString(qs("SQLite"));
        t.FieldByName(qs("TIPO"))->setAsInteger(1);
        t.FieldByName(qs("CHIAVI"))->setAsString(qs("SELECT "));
        for (const QString& d : SqlLibraryTable::descriptionColumns())
            t.FieldByName(d)->setAsString(qs("Vendite"));
        t.FieldByName(qs("TESTO"))->setAsString(qs("SELECT REGIONE FROM T84B_SALES"));
        t.Post();
        priv = SqlLibraryTable::defaultPrivateFile();
        QDir().mkpath(QFileInfo(priv).path());
        SqlLibraryTable::save(t, priv);
    }
    ~LibraryFromEditor() override
    {
        if (savedHome.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", savedHome);
    }
    QTemporaryDir home;
    QByteArray savedHome;
    QString priv;
    testsupport::ScopedWindowUi windows { libraryDialogNames(), registerLibraryDialogs };
};

TEST_F(LibraryFromEditor, ExampleTakenIntoTheEditorAndWrittenBackAfterARun)
{
    std::unique_ptr<TQueryEdiitor_dlg> e = openEditor(org);
    // Not tied to an example: "Aggiorna nel Tutor" refuses.
    pm.IdTutor = -1;
    e->cboUpdateTutor->setChecked(true);
    e->cboUpdateTutorClick();
    EXPECT_FALSE(e->cboUpdateTutor->isChecked());

    windows->drive([](QWidget* w) {
        auto* lib = qobject_cast<TREDIDEZE*>(w);
        ASSERT_NE(lib, nullptr);
        ASSERT_TRUE(lib->Core().selectRow(2, qs("P")));
        EXPECT_TRUE(lib->Button1->isVisible()); // the editor can run it
        QTest::mouseClick(lib->OK, Qt::LeftButton);
    });
    e->ToolButton6->trigger();
    EXPECT_EQ(e->Memo1->text(), qs("SELECT REGIONE FROM T84B_SALES"));
    EXPECT_EQ(pm.IdTutor, 2);
    EXPECT_TRUE(e->cboUpdateTutor->isVisible());
    EXPECT_TRUE(e->cboUpdateTutor->isChecked());
    EXPECT_TRUE(e->DisableSchema->isChecked());

    // A run writes the changed text back into the private example, once the user agrees.
    e->Memo1->setText(qs("SELECT REGIONE, IMPORTO FROM T84B_SALES"));
    windows->answerConfirm(plat::Ui::Answer::Yes);
    ASSERT_TRUE(e->Esegui());
    plat::MemTable t;
    SqlLibraryTable::loadOrCreate(t, priv);
    ASSERT_TRUE(SqlLibraryTable::locateId(t, 2));
    EXPECT_EQ(
        t.FieldByName(qs("TESTO"))->AsString(), qs("SELECT REGIONE, IMPORTO FROM T84B_SALES"));
}

} // namespace queryeditortoolsuitest
