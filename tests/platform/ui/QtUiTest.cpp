#include "platform/widgets/QtUi.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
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

} // namespace
