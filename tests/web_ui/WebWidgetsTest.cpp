// The web components' windows driven offscreen: the sign-in window's buttons write their
// lines into the real endpoint's connection and the caller's list only on a confirm; a link
// label opens its address through the desktop handler; the REST file list draws its badges.

#include "common/TestSupport.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/sys/Process.h"
#include "platform/ui/ScriptedUi.h"
#include "web/ui/TFileListBoxRest.h"
#include "web/ui/TOaut2Form.h"
#include "web/ui/TWbLabel.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace webwidgetstest {

namespace {

void ensureApp()
{
    if (!QApplication::instance()) {
        static int argc = 1;
        static char arg0[] = "test";
        static char* argv[] = { arg0, nullptr };
        new QApplication(argc, argv);
    }
}

// An endpoint with a connection of its own whose lines the window replaces.
struct Endpoint {
    Endpoint()
    {
        conn.setParams({ QStringLiteral("Old=1"), QStringLiteral("RTK=refresh-token") });
        imp.Connection = &conn;
    }
    ~Endpoint() { imp.Connection = nullptr; }
    QObject owner;
    plat::Connection conn;
    TImporter imp { &owner };
};

enum class Act { GetAndRefresh, ApiKeyConfirm, ParamsThenConfirm, ParamsThenCancel, Cancel };

struct Case {
    const char* name;
    Act act;
    int schemeKind;
    bool accepted;
    QStringList lines; // on the connection and in the list afterwards
};

} // namespace

TEST(OAuth2Window, EachButtonAndSchemeKindWritesItsLinesOnlyOnConfirm)
{
    ensureApp();
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    const QStringList before { "Old=1", "RTK=refresh-token" };
    const QStringList oauth { "InitiateOAuth=GETANDREFRESH", "OAuthClientId=client",
        "OAuthClientSecret=s3cret", "CallbackURL=http://127.0.0.1:50034/cb" };
    const Case cases[] = {
        { "GETANDREFRESH", Act::GetAndRefresh, 0, true, oauth },
        { "GETANDREFRESH, scheme 5", Act::GetAndRefresh, 5, true,
            oauth + QStringList { "AuthScheme=OAuth" } },
        { "Conferma", Act::ApiKeyConfirm, 0, true, { "APIKey=KEY" } },
        { "Conferma, scheme 5", Act::ApiKeyConfirm, 5, true,
            { "APIKey=KEY", "AuthScheme=APIKey" } },
        // The grid got the connection's lines with the refresh token dropped and the page's
        // lines added; the user added a line; the confirm keeps it.
        { "PARAMS then GETANDREFRESH", Act::ParamsThenConfirm, 0, true,
            { "Old=1", "RTK=", "InitiateOAuth=GETANDREFRESH", "OAuthClientId=client",
                "OAuthClientSecret=s3cret", "CallbackURL=http://127.0.0.1:50034/cb",
                "Timeout=9" } },
        { "PARAMS then Annulla", Act::ParamsThenCancel, 0, false, before },
        { "Annulla", Act::Cancel, 5, false, before },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Endpoint ep;
        QStringList list = before;
        TOaut2Form dlg;
        dlg.Importer = &ep.imp;
        dlg.ParamList = &list;
        dlg.SchemeKind = c.schemeKind;
        dlg.showApiKeyPage(true);
        QStringList gridSaw;
        dlg.ParamEditor = [&gridSaw](QStringList& lines) {
            gridSaw = lines;
            lines << QStringLiteral("Timeout=9");
            return true;
        };
        dlg.show();
        // The secrets are typed masked and never prefilled.
        EXPECT_EQ(dlg.Edit2->echoMode(), QLineEdit::Password);
        EXPECT_EQ(dlg.eAPIKey->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(dlg.Edit2->text().isEmpty());
        QTest::keyClicks(dlg.Edit1, QStringLiteral("client"));
        QTest::keyClicks(dlg.Edit2, QStringLiteral("s3cret"));
        QTest::keyClicks(dlg.Edit3, QStringLiteral("http://127.0.0.1:50034/cb"));
        QTest::keyClicks(dlg.eAPIKey, QStringLiteral("KEY"));
        switch (c.act) {
        case Act::GetAndRefresh:
            QTest::mouseClick(dlg.Button1, Qt::LeftButton);
            EXPECT_TRUE(dlg.oauthPageActive());
            break;
        case Act::ApiKeyConfirm:
            dlg.PageControl1->setCurrentWidget(dlg.APIKEY);
            QTest::mouseClick(dlg.Button6, Qt::LeftButton);
            EXPECT_FALSE(dlg.oauthPageActive());
            break;
        case Act::ParamsThenConfirm:
            QTest::mouseClick(dlg.Button3, Qt::LeftButton);
            EXPECT_EQ(gridSaw.value(1), "RTK=");
            EXPECT_TRUE(dlg.isVisible());
            QTest::mouseClick(dlg.Button1, Qt::LeftButton);
            break;
        case Act::ParamsThenCancel:
            QTest::mouseClick(dlg.Button3, Qt::LeftButton);
            QTest::mouseClick(dlg.Button2, Qt::LeftButton);
            break;
        case Act::Cancel:
            dlg.PageControl1->setCurrentWidget(dlg.APIKEY);
            QTest::mouseClick(dlg.Button4, Qt::LeftButton);
            break;
        }
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(ep.conn.Params(), c.lines);
        EXPECT_EQ(list, c.lines);
    }
}

TEST(OAuth2Window, WithoutAnApiKeyPageOnlyTheOAuthPageShows)
{
    ensureApp();
    TOaut2Form dlg;
    dlg.show();
    EXPECT_TRUE(dlg.PageControl1->isTabVisible(dlg.PageControl1->indexOf(dlg.TabSheet1)));
    EXPECT_FALSE(dlg.PageControl1->isTabVisible(dlg.PageControl1->indexOf(dlg.APIKEY)));
    // No parameter grid was given: "PARAMS" cannot be pressed.
    EXPECT_FALSE(dlg.Button3->isEnabled());
    EXPECT_EQ(dlg.windowTitle(), "OAuth 2.0 or APIKey Config");
}

TEST(LinkLabel, AClickOpensItsAddressThroughTheDesktopHandler)
{
    ensureApp();
    testsupport::ScopedFolders folders;
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("opened.txt"));
    const QString handler = dir.filePath(QStringLiteral("open.sh"));
    {
        QFile f(handler);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + log.toUtf8() + "\"\n");
    }
    QFile::setPermissions(handler, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString previous = plat::Process::openProgram();
    plat::Process::setOpenProgram(handler);

    TWbLabel site(QStringLiteral("Sito"), QString(), TURLType::lnHttp);
    TWbLabel mail(QStringLiteral("Posta"), QStringLiteral("info@site.example"), TURLType::lnMailto);
    TWbLabel own(
        QStringLiteral("Aiuto"), QStringLiteral("https://help.example/a b"), TURLType::lnHttp);
    for (TWbLabel* l : { &site, &mail, &own }) {
        l->show();
        QTest::mouseClick(l, Qt::LeftButton);
    }
    // The default site fills an empty link and stays in it.
    EXPECT_EQ(site.Link, "www.brenvale.com");
    QStringList opened;
    for (int i = 0; i < 100 && opened.size() < 3; ++i) {
        QTest::qWait(50);
        QFile f(log);
        if (f.open(QIODevice::ReadOnly))
            opened = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    plat::Process::setOpenProgram(previous);
    opened.sort();
    EXPECT_EQ(opened,
        (QStringList {
            "http://www.brenvale.com", "https://help.example/a b", "mailto:info@site.example" }));

    // Hover: the active colour while the mouse is over it, the normal one after.
    site.SetHover(true);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&site, &enter);
    EXPECT_EQ(site.palette().color(QPalette::WindowText), site.ActiveFontColor);
    EXPECT_FALSE(site.font().underline());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&site, &leave);
    EXPECT_EQ(site.palette().color(QPalette::WindowText), site.NormalFontColor);
    EXPECT_TRUE(site.font().underline());
}

TEST(RestFileList, ListsTheMaskAndDrawsABadgeAsWideAsItsWord)
{
    ensureApp();
    QTemporaryDir dir;
    for (const char* name :
        { "delete_and_get.rest", "get_users.rest", "patch_item.rest", "list.rest", "notes.txt" }) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TFileListBoxRest list;
    list.setMask(QStringLiteral("*.rest"));
    list.setDirectory(dir.path());
    EXPECT_EQ(list.items(),
        (QStringList { "delete_and_get.rest", "get_users.rest", "list.rest", "patch_item.rest" }));
    list.resize(300, 200);
    list.show();
    QApplication::processEvents();
    const QImage shot = list.viewport()->grab().toImage();
    const QFontMetrics fm(list.font());
    // The share of a row's pixels at column x that have the colour: a badge fills its
    // column where the name's glyphs leave it free.
    auto share = [&](int x, int row, const QColor& colour) {
        const QRect r = list.visualRect(list.model()->index(row, 0));
        int hits = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            hits += shot.pixelColor(x, y) == colour;
        return double(hits) / r.height();
    };
    const QColor red(255, 0, 0), blue(60, 157, 255), light(255, 221, 187);
    EXPECT_GT(share(2, 0, red), 0.2); // DELETE comes first
    EXPECT_GT(share(2, 1, blue), 0.2);
    EXPECT_EQ(share(2, 2, blue), 0.0); // no method word: no badge
    EXPECT_GT(share(2, 3, light), 0.2);
    // Past GET's badge, DELETE's still goes on.
    const int x = fm.horizontalAdvance(QStringLiteral("GET")) + 8;
    ASSERT_LT(x, fm.horizontalAdvance(QStringLiteral("DELETE")));
    EXPECT_EQ(share(x, 1, blue), 0.0);
    EXPECT_GT(share(x, 0, red), 0.2);
    list.setCurrentIndex(list.model()->index(1, 0));
    EXPECT_EQ(list.fileName(), dir.filePath(QStringLiteral("get_users.rest")));
}

} // namespace webwidgetstest
