// The small web components without a window: the sign-in window's parameter lines, what a
// link label opens, the method badge of a REST file name, and the web-app skeleton generator
// with its JSON row functions (over the shipped template tree and over fixtures of its own).

#include "common/TestSupport.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"
#include "web/core/JsonTree.h"
#include "web/core/OAuth2Params.h"
#include "web/core/RestBadge.h"
#include "web/core/TAngularJs.h"
#include "web/core/WebLink.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace webcomponentstest {

using oauth2params::Page;
using plat::FieldType;

// The table crosses the two pages with three entries. Confirm writes the page's own lines whether
// the edits are filled or not, then an AuthScheme line when schemeKind is not 0. The params form
// differs on the OAuth page, where it gives no AuthScheme line, while the ApiKey page keeps that
// line in both forms.
TEST(OAuth2Lines, WhatEachButtonWritesBySchemeKind)
{
    const oauth2params::OAuth2Entry filled { "id", "s3cret", "http://127.0.0.1:50034/cb", "KEY",
        0 };
    oauth2params::OAuth2Entry empty;
    oauth2params::OAuth2Entry explicitScheme = filled;
    // The number 5 does not choose the scheme name. The same entry gives AuthScheme=OAuth on the
    // OAuth page and AuthScheme=APIKey on the ApiKey page, so the name follows the page and
    // schemeKind only decides whether the line is written.
    explicitScheme.schemeKind = 5;
    struct Case {
        Page page;
        const oauth2params::OAuth2Entry* entry;
        QStringList confirm;
        QStringList params;
    };
    // Rows hold pointers to the three entries above, so those must stay declared before the table
    // and unchanged until the loop has run.
    const Case cases[] = {
        { Page::OAuth, &filled,
            { "InitiateOAuth=GETANDREFRESH", "OAuthClientId=id", "OAuthClientSecret=s3cret",
                "CallbackURL=http://127.0.0.1:50034/cb" },
            { "InitiateOAuth=GETANDREFRESH", "OAuthClientId=id", "OAuthClientSecret=s3cret",
                "CallbackURL=http://127.0.0.1:50034/cb" } },
        // Empty edits still give their lines on confirm; "PARAMS" leaves them out.
        { Page::OAuth, &empty,
            { "InitiateOAuth=GETANDREFRESH",
                "OAuthClientId=", "OAuthClientSecret=", "CallbackURL=" },
            { "InitiateOAuth=GETANDREFRESH" } },
        { Page::OAuth, &explicitScheme,
            { "InitiateOAuth=GETANDREFRESH", "OAuthClientId=id", "OAuthClientSecret=s3cret",
                "CallbackURL=http://127.0.0.1:50034/cb", "AuthScheme=OAuth" },
            { "InitiateOAuth=GETANDREFRESH", "OAuthClientId=id", "OAuthClientSecret=s3cret",
                "CallbackURL=http://127.0.0.1:50034/cb" } },
        { Page::ApiKey, &filled, { "APIKey=KEY" }, { "APIKey=KEY" } },
        { Page::ApiKey, &explicitScheme, { "APIKey=KEY", "AuthScheme=APIKey" },
            { "APIKey=KEY", "AuthScheme=APIKey" } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(oauth2params::confirmLines(c.page, *c.entry), c.confirm);
        EXPECT_EQ(oauth2params::paramsLines(c.page, *c.entry), c.params);
    }
}

TEST(OAuth2Lines, TheRefreshTokenIsDroppedAndAGridEditIsWhatAConfirmStartsFrom)
{
    // Two RTK lines show how far the drop goes: the first keeps its name and loses its value, the
    // second stays as it was. The line itself is not removed, so the list keeps its length.
    QStringList lines { "User=a", "RTK=tok1", "RTK=tok2" };
    oauth2params::dropRefreshToken(lines);
    EXPECT_EQ(lines, (QStringList { "User=a", "RTK=", "RTK=tok2" }));

    // A null grid pointer means there was no grid edit to merge with, and the confirm lines come
    // back unchanged.
    const QStringList confirm { "APIKey=NEW", "AuthScheme=APIKey" };
    EXPECT_EQ(oauth2params::confirmedLines(confirm, nullptr), confirm);
    // The merge matches names without regard to case and keeps the grid's order. "apikey=OLD" is
    // replaced in its place by "APIKey=NEW", "Timeout=30" survives because confirm has no such
    // name, and "AuthScheme=APIKey", unknown to the grid, goes to the end.
    const QStringList grid { "apikey=OLD", "Timeout=30" };
    EXPECT_EQ(oauth2params::confirmedLines(confirm, &grid),
        (QStringList { "APIKey=NEW", "Timeout=30", "AuthScheme=APIKey" }));
}

// The target function takes the link by pointer because it can change it: an empty link is
// replaced by the default site, without a prefix. In the other rows the prefix appears only in the
// returned text and the link stays as typed.
TEST(WebLinks, PrefixDefaultSiteAndOwnSchemes)
{
    struct Case {
        TURLType type;
        const char* link;
        const char* opened;
        const char* linkAfter;
    };
    const Case cases[] = {
        { TURLType::lnHttp, "", "http://www.site.example", "www.site.example" },
        { TURLType::lnMailto, "", "http://www.site.example", "www.site.example" },
        { TURLType::lnMailto, "info@site.example", "mailto:info@site.example",
            "info@site.example" },
        { TURLType::lnHttps, "site.example/help", "https://site.example/help",
            "site.example/help" },
        // A link with a scheme of its own keeps it: no doubled prefix.
        { TURLType::lnHttp, "http://site.example", "http://site.example", "http://site.example" },
        { TURLType::lnHttp, "https://site.example", "https://site.example",
            "https://site.example" },
        { TURLType::lnHttps, "mailto:a@b.example", "mailto:a@b.example", "mailto:a@b.example" },
        { TURLType::lnHttp, "host.example:8080/x", "http://host.example:8080/x",
            "host.example:8080/x" },
        { TURLType::lnFtp, "ftp.site.example", "ftp://ftp.site.example", "ftp.site.example" },
        { TURLType::lnNews, "comp.lang", "news:comp.lang", "comp.lang" },
    };
    for (const Case& c : cases) {
        // A fresh copy for each row, because the call may write the default site into it.
        QString link = QString::fromLatin1(c.link);
        EXPECT_EQ(weblink::target(c.type, &link, QStringLiteral("www.site.example")),
            QString::fromLatin1(c.opened))
            << c.link;
        EXPECT_EQ(link, QString::fromLatin1(c.linkAfter));
    }
    QString none;
    EXPECT_TRUE(weblink::target(TURLType::lnHttp, &none, QString()).isEmpty());
}

// The earliest position in the name wins, in any letter case, and the word need not stand alone:
// "target.rest" is a GET because of the "get" inside it, and "DELETE and GET.rest" is a DELETE. A
// name with no method gives an empty word and zero colours. PATCH is the one row with black text,
// on its pale background.
TEST(RestBadges, TheFirstMethodWordDecides)
{
    struct Case {
        const char* name;
        const char* word;
        int red, green, blue;
        bool black;
    };
    const Case cases[] = {
        { "get_users.rest", "GET", 60, 157, 255, false },
        { "DELETE and GET.rest", "DELETE", 255, 0, 0, false },
        { "post-order.rest", "POST", 40, 150, 37, false },
        { "Put item.rest", "PUT", 255, 165, 74, false },
        { "patch_item.rest", "PATCH", 255, 221, 187, true },
        { "target.rest", "GET", 60, 157, 255, false },
        { "list.rest", "", 0, 0, 0, false },
    };
    for (const Case& c : cases) {
        const restbadge::Badge b = restbadge::of(QString::fromLatin1(c.name));
        EXPECT_EQ(b.word, QString::fromLatin1(c.word)) << c.name;
        EXPECT_EQ(int(b.red), c.red) << c.name;
        EXPECT_EQ(int(b.green), c.green) << c.name;
        EXPECT_EQ(int(b.blue), c.blue) << c.name;
        EXPECT_EQ(b.blackText, c.black) << c.name;
    }
}

// ---- The skeleton generator ----

QString readAll(const QString& path)
{
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. A
    // file that does not open marks the test as failed and the caller goes on with an empty text.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(f.readAll());
}

void write(const QString& path, const QByteArray& text)
{
    // QFile does not create folders, so the parent path is made first. Fixtures can then name
    // files in subfolders that do not exist yet.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// The column order matters: the rows appended later give their values by position, as page name,
// tick and controller. The definitions must be in place before CreateDataSet builds the table from
// them.
void pagesTable(plat::MemTable& t)
{
    t.FieldDefs().Add(QStringLiteral("PAGINA"), FieldType::ftString, 100);
    t.FieldDefs().Add(QStringLiteral("CREA"), FieldType::ftBoolean);
    t.FieldDefs().Add(QStringLiteral("Controller"), FieldType::ftString, 100);
    t.CreateDataSet();
}

TEST(WebAppSkeleton, TheShippedTreeBecomesAProjectWithEveryPlaceholderFilled)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    QTemporaryDir root;
    plat::MemTable pages;
    pagesTable(pages);
    TAngularJs gen;
    gen.SourceRoot = QDir(testsupport::fixturePath(QStringLiteral("web"), QString()))
                         .absoluteFilePath(QStringLiteral("../../../data"));
    // FitTable gets only a folder, so the table it fills has to be set before the call. The
    // generator holds a plain pointer, and the table is declared first so that it outlives it.
    gen.tblConfigPageSource = &pages;
    gen.FitTable(QDir(gen.SourceRoot).filePath(QStringLiteral("templates")));
    ASSERT_EQ(pages.RecordCount(), 4);
    gen.PathRadice = root.path();
    gen.NomeAppAJs = QStringLiteral("negozio");
    gen.Titolo = QStringLiteral("Il negozio");
    gen.ClassName = QStringLiteral("TServerMethods1");
    gen.Host = QStringLiteral("127.0.0.1");
    gen.Port = QStringLiteral("8080");
    // Each module is checked in two places below: "ng-table" must appear in the module list of
    // main.js and also as a script line for js/ng-table.js in index.html.
    gen.Moduli = { QStringLiteral("ngRoute"), QStringLiteral("ng-table") };
    QList<int> progress;
    QStringList steps;
    gen.ProgressBar = [&](int p, int) { progress << p; };
    gen.LabelInfo = [&](const QString& s) { steps << s; };
    gen.Crea();
    EXPECT_TRUE(ui->questions().empty());
    // The bar is called once with 0 before the steps and then up to 4, so it has one call more
    // than the label, which gets one text per step.
    EXPECT_EQ(progress, (QList<int> { 0, 1, 2, 3, 4 }));
    EXPECT_EQ(steps.size(), 4);

    // The same tree is expected five times: in the root itself, which is the empty entry, and in
    // each of the four build folders.
    for (const char* build :
        { "", "/Win32/Release", "/Win32/Debug", "/Win64/Debug", "/Win64/Release" }) {
        const QString base = root.path() + QString::fromLatin1(build);
        for (const char* f :
            { "/css/signin.css", "/fonts/LEGGIMI.txt", "/js/main.js", "/js/controllers.js",
                "/js/services.js", "/templates/index.html", "/templates/home.html" })
            EXPECT_TRUE(QFile::exists(base + QString::fromLatin1(f))) << base.toStdString() << f;
    }
    // None of the values set above contains a tilde, so one found in these five texts can only be
    // a placeholder that was left unfilled.
    const QString all = readAll(root.filePath("js/main.js"))
        + readAll(root.filePath("js/services.js")) + readAll(root.filePath("js/controllers.js"))
        + readAll(root.filePath("templates/index.html"))
        + readAll(root.filePath("templates/home.html"));
    EXPECT_FALSE(all.contains(QLatin1Char('~'))) << all.toStdString();
    const QString main = readAll(root.filePath("js/main.js"));
    // "datasnap" is put first without being asked for, followed by Moduli in the order given.
    EXPECT_TRUE(main.contains("angular.module('negozio', ['datasnap','ngRoute','ng-table'])"));
    EXPECT_TRUE(main.contains(".when('/home', {templateUrl: 'templates/home.html',controller: "
                              "'homeCtrl'})"));
    // The index page gets no route of its own, and the check further down finds no indexCtrl
    // either.
    EXPECT_FALSE(main.contains("templates/index.html"));
    EXPECT_TRUE(main.contains("host: '127.0.0.1', port: '8080', className: 'TServerMethods1'"));
    const QString controllers = readAll(root.filePath("js/controllers.js"));
    EXPECT_TRUE(controllers.startsWith("mainApp.controller('homeCtrl'"));
    EXPECT_TRUE(controllers.contains("$scope.logons = [{username: '', password:''}];"));
    EXPECT_FALSE(controllers.contains("indexCtrl"));
    const QString index = readAll(root.filePath("templates/index.html"));
    EXPECT_TRUE(index.contains("<title>Il negozio</title>"));
    EXPECT_TRUE(index.contains("    <script src=\"js/ng-table.js\"></script>"));
    // This tag is not one of the tilde placeholders and has to come through the generator
    // untouched.
    EXPECT_TRUE(index.contains("<#serverfunctionsjs>"));
}

TEST(WebAppSkeleton, PlaceholderCasesAndAFailedCopyIsReported)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    QTemporaryDir source;
    // A line holding ~SCRIPT~ is replaced whole, once for each marker on it: two markers give two
    // script lines, and the "a " and "b " around them disappear. ~APP~ is replaced inside its
    // line, so "end " stays.
    write(source.filePath("templates/twice.html"), "a ~SCRIPT~ b ~SCRIPT~\nend ~APP~\n");
    write(source.filePath("templates/skipped.html"), "x\n");
    write(source.filePath("js/main.js"), "m(~MODULE~)~CONTROLLERS~\n");
    // Of controllers.js only the generated blocks survive, and the lines around the marker are
    // lost. The readback below looks for "dropped", which covers both of them.
    write(source.filePath("js/controllers.js"), "dropped\n~CONTROLLERS~\nalso dropped\n");
    QTemporaryDir root;
    plat::MemTable pages;
    pagesTable(pages);
    // The null controller is a case of its own: the route for this page is written without a
    // controller part.
    pages.AppendRecord({ QStringLiteral("twice.html"), true, QVariant() });
    // The rows "noext" and "index.html" are ticked but have no file in the source folder. The copy
    // must still run without asking the user anything.
    pages.AppendRecord({ QStringLiteral("noext"), true, QStringLiteral("nCtrl") });
    pages.AppendRecord({ QStringLiteral("index.html"), true, QStringLiteral("iCtrl") });
    pages.AppendRecord({ QStringLiteral("skipped.html"), false, QStringLiteral("sCtrl") });
    TAngularJs gen;
    gen.SourceRoot = source.path();
    gen.tblConfigPageSource = &pages;
    gen.PathRadice = root.path();
    gen.NomeAppAJs = QStringLiteral("app");
    gen.CopiaTipo(QStringLiteral("templates"));
    gen.CopiaTipo(QStringLiteral("js"));

    const QString twice = readAll(root.filePath("templates/twice.html"));
    EXPECT_EQ(twice.count("<script src=\"js/main.js\"></script>"), 2);
    EXPECT_FALSE(twice.contains("a "));
    EXPECT_TRUE(twice.endsWith("end app\n"));
    EXPECT_FALSE(QFile::exists(root.filePath("templates/skipped.html")));
    // No modules: the marker goes; routes for every ticked page but index.html, a name
    // without a dot whole.
    EXPECT_EQ(readAll(root.filePath("js/main.js")),
        "m().when('/twice', {templateUrl: 'templates/twice.html'}).when('/noext', {templateUrl: "
        "'templates/noext',controller: 'nCtrl'})\n");
    const QString controllers = readAll(root.filePath("js/controllers.js"));
    EXPECT_FALSE(controllers.contains("dropped"));
    EXPECT_EQ(controllers.count("mainApp.controller("), 2);
    EXPECT_TRUE(ui->questions().empty());

    // A target file that cannot be written: the user is told, the file is not processed.
    QTemporaryDir blocked;
    // A folder named main.js stands where the file should go, so opening the target for writing
    // fails.
    QDir(blocked.path()).mkpath(QStringLiteral("js/main.js"));
    EXPECT_FALSE(
        gen.CopiaFile(source.filePath("js"), blocked.filePath("js"), QStringLiteral("js")));
    // The list was empty just before this block, so the single message comes from this copy.
    // ASSERT stops the test here because front() on an empty list is not allowed.
    ASSERT_EQ(ui->questions().size(), 1);
    EXPECT_TRUE(ui->questions().front().text.startsWith("Impossibile procedere"));
    EXPECT_TRUE(ui->questions().front().text.contains("main.js"));

    // The root is the user's: the generator never makes it.
    gen.PathRadice = root.filePath("missing");
    EXPECT_THROW(gen.CreaRadici(QStringLiteral("css")), plat::FileError);
    EXPECT_FALSE(QDir(root.filePath("missing")).exists());
}

TEST(WebAppSkeleton, RowsToJsonAndBackKeepEveryValueWhole)
{
    plat::MemTable t;
    // One row drives everything for a column: its definition, its value and the three expected
    // texts. A new column therefore needs only a new row here.
    struct Col {
        const char* name;
        FieldType type;
        QVariant value;
        const char* asObject; // member in TableRowToJSONObject
        const char* asUpper; // member in TableRowToJSON
        const char* asNull; // the member when the value is null (object form)
    };
    // The two forms differ in more than the letter case of the names: the upper form puts quotes
    // around the 64-bit, auto-increment and BCD values. 9007199254740993 is 2^53 + 1, which a
    // double cannot hold, so a detour through one would show as ...992. Both forms drop the time
    // of day from "dt", and a null becomes a space, a zero or "false" by field type.
    const Col cols[] = {
        { "s", FieldType::ftString, QStringLiteral("a\"b"), "\"a\\\"b\"", "\"a\\\"b\"", "\" \"" },
        { "i", FieldType::ftInteger, 42, "42", "42", "0" },
        { "big", FieldType::ftLargeint, QVariant(qint64(9007199254740993LL)), "9007199254740993",
            "\"9007199254740993\"", "0" },
        // The empty record gets the next number of its own.
        { "auto", FieldType::ftAutoInc, 7, "7", "\"7\"", "8" },
        { "f", FieldType::ftFloat, 0.1, "0.1", "0.1", "0" },
        { "bcd", FieldType::ftBCD, 12345678901.2345, "12345678901.2345", "\"12345678901.2345\"",
            "0" },
        { "b", FieldType::ftBoolean, true, "\"True\"", "\"True\"", "\"false\"" },
        { "d", FieldType::ftDate, QDate(2024, 3, 7), "\"2024-03-07\"", "\"2024-03-07\"", "\" \"" },
        { "dt", FieldType::ftDateTime, QDateTime(QDate(2024, 3, 7), QTime(10, 5)), "\"2024-03-07\"",
            "\"2024-03-07\"", "\" \"" },
        { "m", FieldType::ftMemo, QStringLiteral("testo"), "\"testo\"", "\"testo\"", "\" \"" },
    };
    QVariantList values;
    // The string column gets 20 characters. The BCD column gets 4, which matches the four decimals
    // of 12345678901.2345.
    for (const Col& c : cols) {
        t.FieldDefs().Add(QString::fromLatin1(c.name), c.type,
            c.type == FieldType::ftString ? 20 : (c.type == FieldType::ftBCD ? 4 : 0));
        values << c.value;
    }
    t.CreateDataSet();
    t.AppendRecord(values);
    TAngularJs gen;
    QString object = QStringLiteral("{");
    QString upper = QStringLiteral("{");
    for (const Col& c : cols) {
        // Both texts start as "{", so a length above 1 means a member is already there and a comma
        // is due. One test serves both, as they gain members together.
        const QString sep = object.size() > 1 ? QStringLiteral(",") : QString();
        object += sep + QLatin1Char('"') + QString::fromLatin1(c.name) + QStringLiteral("\":")
            + QString::fromLatin1(c.asObject);
        upper += sep + QLatin1Char('"') + QString::fromLatin1(c.name).toUpper()
            + QStringLiteral("\":") + QString::fromLatin1(c.asUpper);
    }
    // Record number 0 stands for the current row, which is the one just appended. The same 0 after
    // the next append gives the empty record.
    EXPECT_EQ(gen.TableRowToJSONObject(t, 0).toJson(), object + QLatin1Char('}'));
    JsonNode o;
    gen.TableRowToJSON(t, o, 0);
    EXPECT_EQ(o.toJson(), upper + QLatin1Char('}'));

    // No values at all: every column is null except "auto", which counts on from 7 to 8.
    t.AppendRecord({});
    QString nulls = QStringLiteral("{");
    for (const Col& c : cols)
        nulls += (nulls.size() > 1 ? QStringLiteral(",") : QString()) + QLatin1Char('"')
            + QString::fromLatin1(c.name) + QStringLiteral("\":") + QString::fromLatin1(c.asNull);
    EXPECT_EQ(gen.TableRowToJSONObject(t, 0).toJson(), nulls + QLatin1Char('}'));

    // A field the handler refuses is left out.
    gen.OnAcceptFieldInJSON = [](int, plat::DataSet&, const QString& f, const JsonNode&,
                                  bool& accept) { accept = f != QLatin1String("s"); };
    // The current row is still the empty one, where "s" would otherwise be written as a single
    // space. Its absence is therefore the handler's doing and not the null's.
    EXPECT_FALSE(gen.TableRowToJSONObject(t, 0).toJson().contains("\"s\""));

    // Back: the members fill the fields of their names; a 64-bit key and a decimal whole.
    t.Append();
    // The function only fills fields, so the caller opens the row with Append and closes it with
    // Post. The member "other" has no field and is passed over, and "d" has no member and stays
    // null.
    TAngularJs::JSONObjectToTableRow(
        parseJson(QStringLiteral("{\"s\":\"x\",\"i\":5,\"big\":9007199254740993,"
                                 "\"f\":2.5,\"bcd\":1.2345,\"b\":true,\"other\":1}")),
        t);
    t.Post();
    EXPECT_EQ(t.FieldByName("s")->AsString(), "x");
    EXPECT_EQ(t.FieldByName("i")->AsInteger(), 5);
    EXPECT_EQ(t.FieldByName("big")->AsLargeInt(), 9007199254740993LL);
    EXPECT_DOUBLE_EQ(t.FieldByName("f")->AsFloat(), 2.5);
    EXPECT_EQ(t.FieldByName("bcd")->AsString(), "1.2345");
    EXPECT_TRUE(t.FieldByName("b")->AsBoolean());
    EXPECT_TRUE(t.FieldByName("d")->IsNull());
    t.Append();
    // A text that is no number must throw and not store a zero. The row is still open after that,
    // and Cancel discards it.
    EXPECT_THROW(
        TAngularJs::JSONObjectToTableRow(parseJson(QStringLiteral("{\"i\":\"dodici\"}")), t),
        plat::ConvertError);
    t.Cancel();
}

TEST(WebAppSkeleton, FieldsFromAJsonObjectAndTheTextHelpers)
{
    plat::MemTable t;
    // The fields come from the first object of the array alone, so "q" adds nothing. They keep the
    // order of the text, "z" before "a", and a null, which tells no type, becomes a string of 250.
    EXPECT_TRUE(TAngularJs::JSONObjectBuildTable(
        parseJson(QStringLiteral("[{\"z\":1.5,\"a\":true,\"n\":null,\"s\":\"x\"},{\"q\":1}]")), t));
    ASSERT_EQ(t.FieldDefs().Count(), 4);
    EXPECT_EQ(t.FieldDefs()[0].name, "z");
    EXPECT_EQ(t.FieldDefs()[0].dataType, FieldType::ftFloat);
    EXPECT_EQ(t.FieldDefs()[1].dataType, FieldType::ftBoolean);
    EXPECT_EQ(t.FieldDefs()[2].dataType, FieldType::ftString);
    EXPECT_EQ(t.FieldDefs()[2].size, 250);
    // An array without objects still returns true, and the four definitions from the call before
    // are cleared.
    EXPECT_TRUE(TAngularJs::JSONObjectBuildTable(parseJson(QStringLiteral("[1,2]")), t));
    EXPECT_EQ(t.FieldDefs().Count(), 0);

    // IsNumeric accepts an empty text, digits, dots and commas, but not a minus sign. IsDate
    // refuses the year-first form, although FormatDate writes it, with the year padded to four
    // digits.
    EXPECT_TRUE(TAngularJs::IsNumeric(QString()));
    EXPECT_TRUE(TAngularJs::IsNumeric(QStringLiteral("1.234,5")));
    EXPECT_FALSE(TAngularJs::IsNumeric(QStringLiteral("-1")));
    EXPECT_FALSE(TAngularJs::IsDate(QStringLiteral("2024-01-01")));
    EXPECT_EQ(TAngularJs::FormatDate(QDate(7, 3, 1)), "0007-03-01");

    plat::ScopedScriptedUi ui;
    // The project folder and the separator after it are cut off, and backslashes become forward
    // slashes.
    EXPECT_EQ(
        TAngularJs::GetRifPath(QStringLiteral("C:\\prj\\data\\a.json"), QStringLiteral("C:\\prj")),
        "data/a.json");
    EXPECT_EQ(TAngularJs::GetRifPath(QStringLiteral("/other/a.json"), QStringLiteral("/prj")), "");
    // One message after two calls: the path outside the project was reported and answered with an
    // empty text, and the path inside it raised nothing.
    ASSERT_EQ(ui->questions().size(), 1);
    EXPECT_EQ(ui->questions().front().text,
        "I File JSON devono essere in una sottocartella del progetto");
}

} // namespace webcomponentstest
