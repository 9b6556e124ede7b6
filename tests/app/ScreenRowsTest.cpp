// The table of the screens walk against the dialog registry: every registered window has a
// row, and a row that pictures nothing says why.

#include "app/lib/AppDialogs.h"
#include "app/screens/ScreenWalk.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace screenrowstest {

namespace {

// Every class name a row names, with the rows that name it.
QSet<QString> rowWindows()
{
    QSet<QString> out;
    for (const screenwalk::Row& row : screenwalk::rows())
        for (const QString& w : QString::fromLatin1(row.windows).split(u' ', Qt::SkipEmptyParts))
            out << w;
    return out;
}

} // namespace

TEST(ScreenRows, EveryRegisteredWindowHasARow)
{
    const QSet<QString> windows = rowWindows();
    const QStringList registered = registeredDialogNames();
    ASSERT_FALSE(registered.isEmpty());
    for (const QString& name : registered)
        EXPECT_TRUE(windows.contains(name)) << "no row of the screens walk: " << name.toStdString();
}

TEST(ScreenRows, ARowWithoutAFunctionSaysWhyAndNamesOneWindow)
{
    for (const screenwalk::Row& row : screenwalk::rows()) {
        EXPECT_FALSE(QString::fromLatin1(row.windows).trimmed().isEmpty());
        if (row.show)
            continue;
        EXPECT_NE(row.unpictured, nullptr) << row.windows;
        EXPECT_EQ(QString::fromLatin1(row.windows).split(u' ', Qt::SkipEmptyParts).size(), 1)
            << row.windows;
    }
}

} // namespace screenrowstest
