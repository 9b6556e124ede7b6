// The strip of buttons that goes on to further rows: every button keeps its whole caption, no
// two overlap, and the window it stands in keeps room for every row.

#include "platform/widgets/FlowLayout.h"

#include <QApplication>
#include <QPushButton>
#include <QSplitter>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

TEST(FlowLayout, ANarrowStripWrapsWholeButtonsAndItsSplitterKeepsRoomForTheRows)
{
    QSplitter splitter(Qt::Vertical);
    auto* top = new QTextEdit(&splitter);
    auto* bottom = new QWidget(&splitter);
    auto* column = new QVBoxLayout(bottom);
    auto* strip = new plat::FlowLayout;
    column->addLayout(strip);
    auto* below = new QTextEdit(bottom);
    below->setMinimumHeight(40);
    column->addWidget(below, 1);
    std::vector<QPushButton*> buttons;
    for (const char* caption : { "Сохранить как представление", "Сохранить в проекте",
             "Désactiver le schéma visuel", "Esegui F9", "Interrompi" }) {
        buttons.push_back(new QPushButton(QString::fromUtf8(caption), bottom));
        strip->addWidget(buttons.back());
    }
    // Inserted before the first, as the query editor puts its saving commands first.
    auto* first = new QPushButton(QStringLiteral("Archivia"), bottom);
    strip->insertWidget(0, first);
    EXPECT_EQ(strip->indexOf(first), 0);
    buttons.insert(buttons.begin(), first);

    splitter.resize(320, 400);
    splitter.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();

    int lowest = 0;
    for (size_t i = 0; i < buttons.size(); ++i) {
        QPushButton* b = buttons[i];
        EXPECT_GE(b->width(), std::min(b->sizeHint().width(), bottom->width()))
            << b->text().toStdString();
        EXPECT_LE(b->geometry().right(), bottom->width()) << b->text().toStdString();
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(b->geometry().intersects(buttons[j]->geometry()))
                << b->text().toStdString() << " / " << buttons[j]->text().toStdString();
        lowest = std::max(lowest, b->geometry().bottom());
    }
    EXPECT_GT(buttons.back()->y(), buttons.front()->y()) << "the strip did not wrap";
    EXPECT_LT(lowest, below->y()) << "the rows run into the widget under the strip";
    EXPECT_GE(bottom->minimumSizeHint().height(), lowest - bottom->contentsRect().top());
    (void)top;
}

} // namespace
