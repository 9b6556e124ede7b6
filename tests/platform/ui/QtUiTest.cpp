#include "platform/widgets/QtUi.h"

#include "common/TestSupport.h"
#include "platform/ui/Lang.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using plat::QtUi;
using plat::Ui;

namespace {

TEST(QtUiTest, ConfirmShowsAMessageBoxAndReturnsTheClickedButton)
{
    QtUi ui;
    QString shownText;
    bool defaultWasNo = false;
    // The box runs its own modal loop; a timer polls until it is up, then clicks Yes.
    QTimer clicker;
    clicker.setInterval(10);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        clicker.stop();
        shownText = box->text();
        defaultWasNo
            = static_cast<QAbstractButton*>(box->defaultButton()) == box->button(QMessageBox::No);
        box->button(QMessageBox::Yes)->click();
    });
    clicker.start();
    EXPECT_EQ(ui.confirm("Sovrascrivere il file?", Ui::Answer::No, "Conferma"), Ui::Answer::Yes);
    EXPECT_EQ(shownText, "Sovrascrivere il file?");
    EXPECT_TRUE(defaultWasNo);
}

// The boxes' buttons speak the interface's language, Italian and English alike.
TEST(QtUiTest, ButtonsSpeakTheInterfaceLanguage)
{
    testsupport::ScopedFolders folders;
    const QByteArray program = qgetenv("CALPURNA_PROGRAM_DIR");
    qputenv("CALPURNA_PROGRAM_DIR",
        QDir::cleanPath(testsupport::fixturePath("app", "x") + "/../../../../data").toUtf8());
    struct Case {
        const char* language;
        QStringList box; // Yes, No, Cancel
        QStringList input; // OK, Cancel
    };
    const Case cases[] = {
        { "it", { "Sì", "No", "Annulla" }, { "OK", "Annulla" } },
        { "en", { "Yes", "No", "Cancel" }, { "OK", "Cancel" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        plat::Lang::setLanguage(QString::fromLatin1(c.language));
        QtUi ui;
        QStringList seen;
        QTimer clicker;
        clicker.setInterval(10);
        QObject::connect(&clicker, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                clicker.stop();
                for (auto b : { QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel })
                    seen << box->button(b)->text();
                box->button(QMessageBox::Cancel)->click();
            } else if (auto* input = qobject_cast<QInputDialog*>(modal)) {
                clicker.stop();
                seen << input->okButtonText() << input->cancelButtonText();
                input->reject();
            }
        });
        clicker.start();
        EXPECT_EQ(ui.confirmCancel("Salvare?"), Ui::Answer::Cancel);
        EXPECT_EQ(seen, c.box);
        seen.clear();
        clicker.start();
        EXPECT_EQ(ui.inputText("Nome"), std::nullopt);
        EXPECT_EQ(seen, c.input);
    }
    plat::Lang::setLanguage("it");
    qputenv("CALPURNA_PROGRAM_DIR", program);
}

// A splash that is the active window when a dialog opens, and is deleted while the dialog
// runs, must not take the dialog along.
TEST(QtUiTest, ADialogOutlivesTheSplashThatWasActiveWhenItOpened)
{
    QtUi ui;
    auto* splash = new QDialog(nullptr, Qt::FramelessWindowHint | Qt::SplashScreen);
    splash->show();
    QApplication::setActiveWindow(splash);
    QWidget* parentSeen = splash;
    ui.registerDialog(QStringLiteral("Probe"), [&](const QVariantMap&, QWidget* parent) {
        parentSeen = parent;
        QDialog dialog(parent);
        QPointer<QDialog> alive(&dialog);
        QTimer::singleShot(0, [&] {
            delete splash;
            QTimer::singleShot(0, &dialog, &QDialog::accept);
        });
        dialog.exec();
        Ui::DialogResult result;
        result.accepted = !alive.isNull();
        return result;
    });
    EXPECT_TRUE(ui.runDialog(QStringLiteral("Probe"), {}).accepted);
    EXPECT_EQ(parentSeen, nullptr);
}

} // namespace
