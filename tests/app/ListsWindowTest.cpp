// The lists of the rules page driven in the real main window on the sample project: fields
// dropped as a user drops them (the drag's data delivered to the list under the point), the
// rule list's filter, the recycle bin, and the project saved, opened again and run into its
// SQLite destination, read back.
#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "engine/core/SampleProject.h"
#include "platform/db/Connection.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/widgets/ListDrag.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TListBoxRegole.h"
#include "widgets/ui/FieldListView.h"
#include "widgets/ui/ImportLists.h"
#include "widgets/ui/RuleListView.h"
#include "widgets/ui/TCestino.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace listswindowtest {

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Delivers a drag of the given role and model to target at pos, as the drag's end does.
bool dropOn(QWidget* target, QPoint pos, listdrag::Role role, QObject* model,
    Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    std::unique_ptr<QMimeData> mime(listdrag::make(role, model));
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, mods);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(pos, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, mods);
    QApplication::sendEvent(target, &move);
    if (!move.isAccepted())
        return false;
    QDropEvent drop(
        QPointF(pos), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, mods);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

QPoint centreOf(QAbstractItemView* view, int row)
{
    return view->visualRect(view->model()->index(row, 0)).center();
}

int rowOf(TListBoxField* list, const char* name)
{
    return int(list->items().indexOf(s(name)));
}

// The kind-1 rule writing into the destination field; null when none.
const tRegola* ruleInto(const TImportManager& pm, const QString& field)
{
    for (const auto& [n, r] : pm.MapRegole)
        if (r.Tipo == RuleKind::CopyFields && r.Destinazione.section(QChar(u'\x05'), 0, 0) == field)
            return &r;
    return nullptr;
}

struct Sample {
    QTemporaryDir dir;
    QString project;
    Sample()
    {
        plat::installSqliteFilterEvaluator();
        project = SampleProject::write(dir.path(), 8);
    }
    QStringList cities() const
    {
        plat::Connection c;
        c.setDriverName(s("SQLite"));
        c.setParamValue(s("Database"), QDir(dir.path()).filePath(s("sample.sqlite")));
        c.Open();
        QStringList out;
        for (const QVariantList& row : c.queryRows(s("SELECT CITTA FROM CLIENTI ORDER BY ID")))
            out.append(row.value(0).isNull() ? s("<null>") : row.value(0).toString());
        return out;
    }
};

void open(MainWindow& w, plat::ScriptedUi& ui, const QString& project)
{
    ui.answerFile(project);
    w.action(s("open"))->trigger();
    ASSERT_EQ(w.ImportManager1->GetProjectFileName(), project);
}

} // namespace

TEST(ListsWindow, ADroppedFieldMakesARuleThatIsSavedReopenedAndRun)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    Sample sample;
    {
        MainWindow w;
        w.show();
        open(w, *ui, sample.project);
        ImportLists& lists = *w.Lists;
        TListBoxField* org = lists.ListFieldOrg();
        TListBoxField* dest = lists.ListFieldDest();
        // Opening the project filled both lists from the endpoints' tables.
        EXPECT_EQ(org->items(), (QStringList { s("ID"), s("NOME"), s("CITTA") }));
        EXPECT_EQ(dest->items(), (QStringList { s("ID"), s("NOME"), s("CITTA") }));
        TListBoxRegole* shown = lists.ListRegole();
        ASSERT_EQ(shown->rowCount(), 5);

        // The CITTA rule is dragged onto the recycle bin and the deletion confirmed.
        const tRegola* citta = ruleInto(*w.ImportManager1, s("CITTA"));
        ASSERT_NE(citta, nullptr);
        int cittaRow = -1;
        for (int r = 0; r < shown->rowCount(); ++r)
            if (&w.ImportManager1->MapRegole.at(shown->RuleNumber(r)) == citta)
                cittaRow = r;
        ASSERT_GE(cittaRow, 0);
        lists.ruleView()->setCurrentIndex(shown->index(cittaRow, 0));
        ASSERT_EQ(shown->GetItemIndex(), cittaRow);
        ui->answerConfirm(plat::Ui::Answer::Yes);
        EXPECT_TRUE(dropOn(lists.recycleBin(), QPoint(19, 30), listdrag::Role::Rule, shown));
        EXPECT_EQ(ruleInto(*w.ImportManager1, s("CITTA")), nullptr);
        EXPECT_EQ(shown->rowCount(), 4);
        EXPECT_TRUE(lists.recycleBin()->animating());
        EXPECT_EQ(w.ImportManager1->GetStato(), spModified);

        // The user drags the origin field CITTA onto the destination field CITTA.
        FieldListView* orgView = lists.originView();
        FieldListView* destView = lists.destinationView();
        orgView->setCurrentIndex(org->index(rowOf(org, "CITTA")));
        ASSERT_EQ(org->currentItem(), s("CITTA"));
        EXPECT_TRUE(dropOn(destView->viewport(), centreOf(destView, rowOf(dest, "CITTA")),
            listdrag::Role::Origin, org));
        const tRegola* made = ruleInto(*w.ImportManager1, s("CITTA"));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->Origine, s("CITTA"));
        EXPECT_EQ(made->Destinazione,
            s("CITTA\x05"
              "0\x05"));
        EXPECT_EQ(shown->rowCount(), 5);
        // The new rule is the selected one, and its words are painted.
        EXPECT_EQ(shown->drawing(shown->GetItemIndex()).second, s(" [Dest:CLIENTI].CITTA"));
        // Its field is marked in both lists (on the origin side by the accept rule, the
        // first rule reading CITTA).
        EXPECT_EQ(org->item(rowOf(org, "CITTA")).mark, TListBoxField::MarkAccetta);
        EXPECT_EQ(dest->item(rowOf(dest, "CITTA")).mark, TListBoxField::MarkLink);

        // An origin field dropped on the rule list or on its own list makes nothing.
        EXPECT_FALSE(
            dropOn(orgView->viewport(), centreOf(orgView, 0), listdrag::Role::Origin, org));
        EXPECT_EQ(shown->rowCount(), 5);

        // A filter in force when saving: every rule is still saved.
        QTest::keyClicks(lists.ruleSearch(), s("NOME"));
        EXPECT_EQ(shown->rowCount(), 1);
        lists.ruleView()->setCurrentIndex(shown->index(0, 0));
        QTest::mouseClick(lists.ruleView()->viewport(), Qt::LeftButton, {},
            QPoint(lists.ruleView()->visualRect(shown->index(0, 0)).left() + 7,
                lists.ruleView()->visualRect(shown->index(0, 0)).center().y()));
        EXPECT_FALSE(shown->GetChecked(0)); // NOME ticked off through the filter
        // ...and ticked on again.
        shown->SetChecked(0, true);
        w.action(s("Save"))->trigger();
        EXPECT_EQ(w.ImportManager1->GetStato(), spSaved);
    }
    {
        MainWindow w;
        w.show();
        open(w, *ui, sample.project);
        EXPECT_EQ(w.ListRegole->Count(), 5);
        const tRegola* made = ruleInto(*w.ImportManager1, s("CITTA"));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->Origine, s("CITTA"));
        QTest::mouseClick(w.startButton(), Qt::LeftButton);
        EXPECT_FALSE(w.ImportManager1->RunFailed) << w.ImportManager1->RunError.toStdString();
    }
    // Every fourth customer has no city and is not accepted; the others have theirs.
    const QStringList cities = sample.cities();
    EXPECT_EQ(cities.size(), 6);
    EXPECT_FALSE(cities.contains(s("<null>")));
    EXPECT_EQ(cities.first(), s("Pisa"));
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join("\n").toStdString();
}

TEST(ListsWindow, RuleButtonsAndTheDeleteKeyWorkOnTheShownRules)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    Sample sample;
    MainWindow w;
    w.show();
    open(w, *ui, sample.project);
    TListBoxRegole* shown = w.Lists->ListRegole();
    RuleListView* view = w.Lists->ruleView();
    // Rule 4 (NOME) moved up with the button, then dragged onto the first rule.
    view->setCurrentIndex(shown->index(3, 0));
    w.action(s("sbSU"))->trigger();
    EXPECT_EQ(shown->RuleNumber(2), 4);
    EXPECT_EQ(shown->GetItemIndex(), 2);
    EXPECT_TRUE(dropOn(view->viewport(), centreOf(view, 0), listdrag::Role::Rule, shown));
    EXPECT_EQ(shown->RuleNumber(0), 4);
    // The Delete key, cancelled, then confirmed.
    view->setFocus();
    ui->answerConfirm(plat::Ui::Answer::No);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(shown->rowCount(), 5);
    ui->answerConfirm(plat::Ui::Answer::Yes);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(shown->rowCount(), 4);
    EXPECT_EQ(w.ImportManager1->MapRegole.count(4), 0u);
    // The colour command on the selected rule.
    view->setCurrentIndex(shown->index(1, 0));
    view->setCurrentIndex(shown->index(0, 0));
    ASSERT_TRUE(w.action(s("FormattazioneRegola1"))->isEnabled());
    ui->answerDialog(s("TFormattRegolaDLG"), { true, { { s("colour"), qlonglong(0x808000) } } });
    w.action(s("FormattazioneRegola1"))->trigger();
    EXPECT_TRUE(ui->allAnswered());
    EXPECT_EQ(w.ImportManager1->MapRegole.at(shown->RuleNumber(0)).Colore, 0x808000);
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join("\n").toStdString();
}

} // namespace listswindowtest
