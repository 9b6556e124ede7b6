#include "platform/widgets/QtUi.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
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
