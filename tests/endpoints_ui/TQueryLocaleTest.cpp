// The "Query" window through the Qt Ui on a real delimited-file endpoint: it opens with the
// UPDATE of the current table, the user completes it and "Esegui" runs it on the table;
// "Annulla" runs nothing; a run says how many rows it changed.

#include "endpoints/ui/TQueryLocale.h"
#include "common/TestSupport.h"
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/ui/EndpointDialogs.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/widgets/QtUi.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace tquerylocaletest {

namespace {

using testsupport::q;

// Acts on the window once it shows.
void whenShown(std::function<void(TQueryLocale&)> act)
{
    QTimer::singleShot(0, [act] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<TQueryLocale*>(w); dlg && dlg->isVisible())
                act(*dlg);
    });
}

TEST(TQueryLocaleWindow, RunsTheCompletedUpdateOnlyOnEsegui)
{
    QTemporaryDir dir;
    {
        QFile f(dir.filePath(q("clienti.csv")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ID;NOME\r\n1;Rossi\r\n2;Bianchi\r\n");
    }
    QObject owner;
    ChoiceListModel kinds;
    TImporter imp(&owner);
    imp.SetName(q("ImporterOrg"));
    imp.SetOrgDriver(&kinds);
    imp.SetActive(true);
    ASSERT_TRUE(kinds.choose(q("CSV,TXT")));
    imp.PathDatabase = dir.path();
    imp.GetTableNames();
    imp.TableName = q("CLIENTI.CSV");
    ASSERT_TRUE(imp.OpenTableR(imp.TableName, -1));

    auto owned = std::make_unique<plat::QtUi>();
    registerEndpointDialogs(*owned);
    std::unique_ptr<plat::Ui> previous = plat::Ui::install(std::move(owned));

    QString shown;
    whenShown([&](TQueryLocale& w) {
        shown = w.Memo()->toPlainText();
        w.AnnullaButton()->click();
    });
    imp.LocalQuery();
    EXPECT_EQ(shown, q("UPDATE CLIENTI.CSV"));
    EXPECT_EQ(imp.DataSet->FieldByName(q("NOME"))->AsString(), q("Rossi"));

    whenShown([&](TQueryLocale& w) {
        w.Memo()->moveCursor(QTextCursor::End);
        w.Memo()->insertPlainText(q(" SET NOME = 'Verdi' WHERE ID = 2"));
        w.EseguiButton()->click();
    });
    // The statement says what it changed, in one message box, closed here.
    QStringList told;
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [&told] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                told << box->text();
                box->accept();
            }
    });
    boxes.start(10);
    imp.LocalQuery();
    boxes.stop();
    plat::Ui::install(std::move(previous));
    ASSERT_EQ(told.size(), 1) << told.join(u'\n').toStdString();
    EXPECT_TRUE(told.front().contains(q("righe modificate 1"))) << told.front().toStdString();
    QStringList names;
    for (imp.DataSet->First(); !imp.DataSet->Eof(); imp.DataSet->Next())
        names << imp.DataSet->FieldByName(q("NOME"))->AsString();
    EXPECT_EQ(names, (QStringList { q("Rossi"), q("Verdi") }));
    imp.SetActive(false);
}

} // namespace

} // namespace tquerylocaletest
