// The variables dialog of the REST engine, driven offscreen through the program's own
// interface: the engine loads an API file, asks for "TParamRequest" by name, the user types
// a value into the real dialog and confirms (or cancels), and the engine's variables table
// holds what was typed.

#include "web/ui/TParamRequest.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/widgets/QtUi.h"
#include "web/core/TOAut2JSON.h"
#include "web/ui/WebDialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace tparamrequesttest {

namespace {

QString q(const char* text)
{
    return QString::fromUtf8(text);
}

// Creates the application object only when none exists, so whichever test runs first makes it and
// the later ones share it. It is never deleted and lives until the process ends.
void ensureApp()
{
    if (!QApplication::instance()) {
        // QApplication keeps references to argc and argv for its whole life, so these must outlive
        // this call; static storage gives them that.
        static int argc = 1;
        static char arg0[] = "test";
        static char* argv[] = { arg0, nullptr };
        new QApplication(argc, argv);
    }
}

const char* kFile
    = R"({"info":1,"authenticate-item":[{"NAME":"token","request":{"method":"POST",)"
      R"("URL":"http://127.0.0.1:1/token","params":[{"KEY":"client_id","VALUE":"@client_id"},)"
      R"({"KEY":"client_secret","VALUE":"@client_secret"}],"header":[]},)"
      R"("response":[{"KEY":"access_token","VALUE":"@access_token"}]}]})";

// While the dialog is open: types into the Value cells and presses a button.
void answerWhenShown(const QString& id, const QString& secret, bool confirm)
{
    // Must be called before the load, which blocks while its modal dialog is open. The zero timer
    // fires once an event loop runs; if the active modal window is not yet a TParamRequest, the
    // function queues itself again and tries on the next pass. The lambda copies its arguments
    // because the caller's temporaries are gone by then.
    QTimer::singleShot(0, [=] {
        auto* dlg = qobject_cast<TParamRequest*>(QApplication::activeModalWidget());
        if (!dlg) {
            answerWhenShown(id, secret, confirm);
            return;
        }
        ASSERT_EQ(dlg->windowTitle(), q("Parametri richiesti"));
        ASSERT_EQ(dlg->DBGrid1->rowCount(), 2);
        EXPECT_EQ(dlg->DBGrid1->item(0, 0)->text(), q("client_id"));
        EXPECT_FALSE(dlg->DBGrid1->item(0, 0)->flags() & Qt::ItemIsEditable);
        dlg->DBGrid1->item(0, 1)->setText(id);
        dlg->DBGrid1->item(1, 1)->setText(secret);
        (confirm ? dlg->Button1 : dlg->Button2)->click();
    });
}

QString valueOf(TOAut2JSON& engine, const QString& variable)
{
    plat::MemTable* vars = engine.getAllParams();
    for (vars->First(); !vars->Eof(); vars->Next())
        if (vars->FieldByName(q("Variable"))->AsString() == variable)
            return vars->FieldByName(q("Value"))->AsString();
    return q("<none>");
}

} // namespace

TEST(TParamRequest, TheEngineAsksForItsVariablesThroughTheRealDialog)
{
    ensureApp();
    // The dialogs are registered before the move, since qt is empty afterwards. The Ui that was
    // installed before is kept and put back at the end, so other tests do not inherit this one.
    auto qt = std::make_unique<plat::QtUi>();
    registerWebDialogs(*qt);
    auto previous = plat::Ui::install(std::move(qt));

    TOAut2JSON engine;
    answerWhenShown(q("cid-9"), q("s3cret"), true);
    EXPECT_TRUE(engine.LoadFromText(q(kFile)));
    EXPECT_EQ(valueOf(engine, q("@client_id")), q("cid-9"));
    EXPECT_EQ(valueOf(engine, q("@client_secret")), q("s3cret"));

    answerWhenShown(q("other"), q("x"), false);
    EXPECT_FALSE(engine.LoadFromText(q(kFile)));
    EXPECT_EQ(valueOf(engine, q("@client_id")), QString()) << "a cancelled dialog stores nothing";

    plat::Ui::install(std::move(previous));
}

TEST(TParamRequest, ASecretValueIsTypedMasked)
{
    ensureApp();
    TParamRequest dlg;
    dlg.setRows({ QVariantMap { { q("Key"), q("client_secret") }, { q("Value"), q("abc") },
                      { q("Variable"), q("@s") }, { q("Response"), false } },
        QVariantMap { { q("Key"), q("client_id") }, { q("Value"), q("id") },
            { q("Variable"), q("@i") }, { q("Response"), false } } });
    QAbstractItemDelegate* delegate = dlg.DBGrid1->itemDelegateForColumn(1);
    ASSERT_NE(delegate, nullptr);
    const QStyleOptionViewItem option;
    // Asks the delegate directly for each row's editor, without starting an edit in the grid. The
    // editors are children of dlg but are declared after it, so they are destroyed first and
    // detach themselves before the dialog would delete them.
    std::unique_ptr<QWidget> secret(
        delegate->createEditor(&dlg, option, dlg.DBGrid1->model()->index(0, 1)));
    std::unique_ptr<QWidget> plain(
        delegate->createEditor(&dlg, option, dlg.DBGrid1->model()->index(1, 1)));
    ASSERT_TRUE(qobject_cast<QLineEdit*>(secret.get()));
    EXPECT_EQ(qobject_cast<QLineEdit*>(secret.get())->echoMode(), QLineEdit::Password);
    EXPECT_EQ(qobject_cast<QLineEdit*>(plain.get())->echoMode(), QLineEdit::Normal);
    // Masking concerns only the editor: values() still returns the plain text, keyed by the
    // variable "@s" and not by the key "client_secret".
    EXPECT_EQ(dlg.values().value(q("@s")).toString(), q("abc"));
}

} // namespace tparamrequesttest
