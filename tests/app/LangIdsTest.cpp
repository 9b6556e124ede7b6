// Every text identifier the code looks up, read from the sources, against the English table
// the program ships (data/lang/en.lang): each looked-up identifier has an English entry, each
// English entry is looked up somewhere, no entry is written twice, and no lookup builds its
// identifier in a way this reader cannot follow (the identifier of such a lookup could be
// missing from the table without any test seeing it).
//
// The lookups read:
//  - `txt("ID", ...)` (plat::txt and any other function of that name);
//  - `Lang::tr("ID", ...)`, `Lang::tr(QStringLiteral("ID"), ...)`, `Lang::tr(u"ID"_s, ...)`;
//  - a helper `QString name(const char* id, const char* italian)` whose body calls
//    Lang::tr with `QString::fromLatin1(id)`, optionally after a fixed prefix
//    (`QStringLiteral("Form.") + QString::fromLatin1(id)`): each `name("ID", ...)` call;
//  - tables of a struct with the members `const char* id` and `const char* italian` (or
//    `text`): the `id` of each entry of an array or list of that struct;
//  - the commands and menus of the main window, whose identifiers are "MNU_" and the name
//    in the command table (read from the table itself).
// A lookup whose identifier is none of these (a variable, a built text, a `.arg()` on the
// identifier) is reported with its place, except `x.id` or `x->id` of a table entry.

#include "app/core/Commands.h"
#include "common/TestSupport.h"
#include "platform/ui/Lang.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace langidstest {

namespace {

using testsupport::q;

QString sourceRoot()
{
    return QDir::cleanPath(testsupport::fixturePath(q("app"), q("x")) + q("/../../../.."));
}

struct Lookup {
    QString id;
    QString where; // file:line
};

struct SourceFile {
    QString path; // relative to the source root
    QString text;
};

int lineOf(const QString& text, qsizetype pos)
{
    return int(QStringView(text).left(pos).count(u'\n')) + 1;
}

// The end of the balanced block whose opening brace is at `open`; -1 when it has none.
// String and character literals and comments are skipped.
qsizetype blockEnd(const QString& t, qsizetype open, QChar opening = u'{', QChar closing = u'}')
{
    int depth = 0;
    for (qsizetype i = open; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == u'"' || c == u'\'') {
            for (++i; i < t.size() && t.at(i) != c; ++i)
                if (t.at(i) == u'\\')
                    ++i;
        } else if (c == u'/' && i + 1 < t.size() && t.at(i + 1) == u'/') {
            i = t.indexOf(u'\n', i);
            if (i < 0)
                return -1;
        } else if (c == u'/' && i + 1 < t.size() && t.at(i + 1) == u'*') {
            i = t.indexOf(q("*/"), i + 2);
            if (i < 0)
                return -1;
            ++i;
        } else if (c == opening) {
            ++depth;
        } else if (c == closing) {
            if (--depth == 0)
                return i;
        }
    }
    return -1;
}

// The elements of a brace list's body, split at its top-level commas.
QStringList topLevelItems(const QString& body)
{
    QStringList items;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c == u'"' || c == u'\'') {
            for (++i; i < body.size() && body.at(i) != c; ++i)
                if (body.at(i) == u'\\')
                    ++i;
        } else if (c == u'{' || c == u'(' || c == u'[') {
            ++depth;
        } else if (c == u'}' || c == u')' || c == u']') {
            --depth;
        } else if (c == u',' && depth == 0) {
            items << body.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    const QString last = body.mid(start).trimmed();
    if (!last.isEmpty())
        items << last;
    return items;
}

// Comments blanked out (kept as spaces, so that positions and lines stay), literals kept.
QString withoutComments(const QString& text)
{
    QString t = text;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == u'"' || c == u'\'') {
            if (c == u'\'' && i > 0 && t.at(i - 1).isLetterOrNumber())
                continue; // a digit separator
            for (++i; i < t.size() && t.at(i) != c && t.at(i) != u'\n'; ++i)
                if (t.at(i) == u'\\')
                    ++i;
        } else if (c == u'/' && i + 1 < t.size() && t.at(i + 1) == u'/') {
            for (; i < t.size() && t.at(i) != u'\n'; ++i)
                t[i] = u' ';
        } else if (c == u'/' && i + 1 < t.size() && t.at(i + 1) == u'*') {
            for (; i + 1 < t.size() && !(t.at(i) == u'*' && t.at(i + 1) == u'/'); ++i)
                if (t.at(i) != u'\n')
                    t[i] = u' ';
            if (i + 1 < t.size()) {
                t[i] = u' ';
                t[i + 1] = u' ';
                ++i;
            }
        }
    }
    return t;
}

QList<SourceFile> readSources(const QString& root, const QStringList& folders)
{
    QList<SourceFile> files;
    for (const QString& folder : folders) {
        QDirIterator it(root + u'/' + folder, { q("*.cpp"), q("*.h") }, QDir::Files,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            files.append({ QDir(root).relativeFilePath(path),
                withoutComments(QString::fromUtf8(f.readAll())) });
        }
    }
    std::sort(files.begin(), files.end(),
        [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
    return files;
}

// The identifiers the sources look up, and the lookups whose identifier cannot be read.
struct Scan {
    QList<Lookup> lookups;
    QList<Lookup> unreadable; // id holds the lookup's text
};

const QString kId = q(R"re(([A-Za-z][A-Za-z0-9_.]*))re");

// A literal identifier as a lookup's first argument, and the "," after it.
const QString kLiteralArg
    = q(R"re(\s*(?:QStringLiteral\(\s*|QString::fromLatin1\(\s*|QLatin1String\(\s*|u)?")re") + kId
    + q(R"re("\s*\)?(?:_s)?\s*,)re");

// A table entry's member read as the identifier: `e.id`, `e->id`, `rows[i].id`.
const QRegularExpression kMemberArg(q(
    R"re(^\s*(?:QString::fromLatin1\(\s*)?[A-Za-z_][A-Za-z0-9_]*(?:\[[^\]]*\])?(?:\.|->)id\b)re"));

struct Wrapper {
    QString name;
    QString prefix;
    QString file; // the defining file, when the helper is private to it
    int arity = 2;
};

Scan scan(const QList<SourceFile>& files)
{
    Scan out;

    // Helpers whose first parameter is the identifier: functions and lambdas.
    const QRegularExpression wrapperDef(q(
        R"re((?:\b([A-Za-z_][A-Za-z0-9_]*)\s*=\s*\[[^\]]*\]\s*|\b([A-Za-z_][A-Za-z0-9_]*)\s*)\(\s*const\s+char\s*\*\s*([A-Za-z_][A-Za-z0-9_]*)\s*((?:,[^(){};]*)?)\)\s*(?:const\s*)?(?:->\s*[A-Za-z_:]+\s*)?\{)re"));
    QList<Wrapper> wrappers { { q("txt"), QString(), QString(), 2 } };
    // Where a helper's own body forwards its parameter: not a lookup to report.
    QHash<QString, QList<std::pair<qsizetype, qsizetype>>> helperBodies;
    for (const SourceFile& f : files) {
        for (auto m = wrapperDef.globalMatch(f.text); m.hasNext();) {
            const auto d = m.next();
            const qsizetype open = d.capturedEnd() - 1;
            const qsizetype end = blockEnd(f.text, open);
            if (end < 0)
                continue;
            const QString body = f.text.mid(open, end - open);
            const QString param = QRegularExpression::escape(d.captured(3));
            const QRegularExpression forward(
                q(R"re(Lang::tr\(\s*(?:QStringLiteral\(\s*"([^"]*)"\s*\)\s*\+\s*)?QString::fromLatin1\(\s*)re")
                + param + q(R"re(\s*\))re"));
            const auto fm = forward.match(body);
            if (!fm.hasMatch())
                continue;
            helperBodies[f.path].append({ open, end });
            const QString name = d.captured(1).isEmpty() ? d.captured(2) : d.captured(1);
            const int arity = 1 + int(d.captured(4).count(u','));
            if (name != q("txt") || !fm.captured(1).isEmpty())
                wrappers.append(
                    { name, fm.captured(1), f.path.endsWith(q(".h")) ? QString() : f.path, arity });
        }
    }
    auto inHelper = [&](const QString& path, qsizetype pos) {
        for (const auto& [b, e] : helperBodies.value(path))
            if (pos > b && pos < e)
                return true;
        return false;
    };

    auto argumentAt = [](const QString& t, qsizetype open) {
        const qsizetype close = blockEnd(t, open, u'(', u')');
        const QStringList args = topLevelItems(t.mid(open + 1, close < 0 ? 200 : close - open - 1));
        return args.value(0);
    };

    for (const SourceFile& f : files) {
        const bool langItself = f.path.startsWith(q("src/platform/ui/Lang"));
        // Lang::tr calls.
        const QRegularExpression trCall(q(R"re(\bLang::tr\()re"));
        const QRegularExpression trLiteral(q(R"re(^\bLang::tr\()re") + kLiteralArg);
        for (auto m = trCall.globalMatch(f.text); m.hasNext();) {
            const auto c = m.next();
            const QString rest = f.text.mid(c.capturedStart(), 300);
            const auto lit = trLiteral.match(rest);
            const QString where
                = f.path + u':' + QString::number(lineOf(f.text, c.capturedStart()));
            if (lit.hasMatch()) {
                out.lookups.append({ lit.captured(1), where });
                continue;
            }
            const QString arg = argumentAt(f.text, c.capturedEnd() - 1);
            if (langItself || inHelper(f.path, c.capturedStart())
                || kMemberArg.match(arg).hasMatch())
                continue;
            // The commands' identifiers, read from the command table below.
            if (f.path == q("src/app/core/Commands.cpp")
                && arg == q("QStringLiteral(\"MNU_\") + name"))
                continue;
            out.unreadable.append({ arg.simplified(), where });
        }
        // Calls of txt and of the helpers.
        for (const Wrapper& w : wrappers) {
            if (!w.file.isEmpty() && w.file != f.path)
                continue;
            const QRegularExpression call(q(R"re((?<![A-Za-z0-9_:.>])(?:plat::)?)re")
                + QRegularExpression::escape(w.name) + q(R"re(\()re"));
            const QRegularExpression literal(q(R"re(^\()re") + kLiteralArg);
            for (auto m = call.globalMatch(f.text); m.hasNext();) {
                const auto c = m.next();
                const qsizetype open = c.capturedEnd() - 1;
                const QString where = f.path + u':' + QString::number(lineOf(f.text, open));
                const auto lit = literal.match(f.text.mid(open, 300));
                if (lit.hasMatch()) {
                    out.lookups.append({ w.prefix + lit.captured(1), where });
                    continue;
                }
                const QString arg = argumentAt(f.text, open);
                // The helper's own declaration or definition.
                if (arg.startsWith(q("const char")))
                    continue;
                if (arg.isEmpty() || kMemberArg.match(arg).hasMatch() || inHelper(f.path, open))
                    continue;
                // Another function of the same name: only calls with the helper's number of
                // arguments count.
                const QStringList args = topLevelItems(f.text.mid(open + 1,
                    std::max<qsizetype>(0, blockEnd(f.text, open, u'(', u')') - open - 1)));
                if (args.size() != w.arity)
                    continue;
                out.unreadable.append({ arg.simplified(), where });
            }
        }
    }

    // Tables of identifiers and their Italian texts.
    const QRegularExpression structDef(q(R"re(\bstruct\s*([A-Za-z_][A-Za-z0-9_]*)?\s*\{)re"));
    const QRegularExpression member(q(R"re(([^;]*?)\b([A-Za-z_][A-Za-z0-9_]*)\s*;)re"));
    struct TableType {
        QString name;
        int idIndex = -1;
    };
    for (const SourceFile& f : files) {
        for (auto m = structDef.globalMatch(f.text); m.hasNext();) {
            const auto s = m.next();
            const qsizetype open = s.capturedEnd() - 1;
            const qsizetype end = blockEnd(f.text, open);
            if (end < 0)
                continue;
            const QString body = f.text.mid(open + 1, end - open - 1);
            if (body.contains(u'(') || body.contains(u'{'))
                continue; // a class with functions or nested types, not a plain table row
            int index = 0;
            int idIndex = -1;
            bool hasText = false;
            for (auto mm = member.globalMatch(body); mm.hasNext(); ++index) {
                const auto mem = mm.next();
                const QString type = mem.captured(1).simplified();
                const QString name = mem.captured(2);
                const bool chars = type.endsWith(q("char*")) || type.endsWith(q("char *"));
                if (chars && name == q("id"))
                    idIndex = index;
                if (chars && (name == q("italian") || name == q("text")))
                    hasText = true;
            }
            if (idIndex < 0 || !hasText)
                continue;
            // The tables of this row type: the anonymous struct's own array, or any array
            // or list of the named type in any file.
            QList<std::pair<const SourceFile*, qsizetype>> tables;
            if (s.captured(1).isEmpty()) {
                const qsizetype eq = f.text.indexOf(u'{', end + 1);
                if (eq > 0)
                    tables.append({ &f, eq });
            } else {
                const QString n = QRegularExpression::escape(s.captured(1));
                const QRegularExpression use(q(R"re((?:\b)re") + n
                    + q(R"re(\s+[A-Za-z_][A-Za-z0-9_]*\s*\[[^\]]*\]|<\s*)re") + n
                    + q(R"re(\s*>\s*[A-Za-z_][A-Za-z0-9_]*)\s*=?\s*\{)re"));
                for (const SourceFile& g : files)
                    for (auto um = use.globalMatch(g.text); um.hasNext();)
                        tables.append({ &g, um.next().capturedEnd() - 1 });
            }
            for (const auto& [g, at] : tables) {
                const qsizetype close = blockEnd(g->text, at);
                if (close < 0)
                    continue;
                const QStringList rows = topLevelItems(g->text.mid(at + 1, close - at - 1));
                qsizetype searchFrom = at;
                for (const QString& row : rows) {
                    if (!row.startsWith(u'{') || !row.endsWith(u'}'))
                        continue;
                    const QStringList cells = topLevelItems(row.mid(1, row.size() - 2));
                    const QRegularExpression lit(q(R"re(^")re") + kId + q(R"re("$)re"));
                    const auto lm = lit.match(cells.value(idIndex));
                    if (!lm.hasMatch())
                        continue;
                    const qsizetype pos = g->text.indexOf(row, searchFrom);
                    if (pos >= 0)
                        searchFrom = pos;
                    out.lookups.append({ lm.captured(1),
                        g->path + u':'
                            + QString::number(lineOf(g->text, std::max<qsizetype>(pos, at))) });
                }
            }
        }
    }

    // The main window's commands and menus: "MNU_" and the name in the table.
    for (const CommandDef& c : Commands::all())
        out.lookups.append({ q("MNU_") + c.name, q("src/app/core/Commands.cpp (command table)") });
    for (const Commands::MenuDef& m : Commands::menus())
        out.lookups.append({ q("MNU_") + m.name, q("src/app/core/Commands.cpp (menu table)") });
    return out;
}

struct English {
    QSet<QString> ids;
    QStringList twice;
};

English readEnglish()
{
    English e;
    QFile f(sourceRoot() + q("/data/lang/en.lang"));
    if (!f.open(QIODevice::ReadOnly))
        return e;
    const QHash<QString, QString> table = plat::Lang::parseTable(f.readAll());
    f.seek(0);
    QSet<QString> seen;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype eq = line.indexOf(u'=');
        if (line.isEmpty() || line.startsWith(u'#') || eq <= 0)
            continue;
        const QString id = line.left(eq).trimmed();
        if (seen.contains(id))
            e.twice << id;
        seen.insert(id);
    }
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        e.ids.insert(it.key());
    return e;
}

const Scan& sourceScan()
{
    static const Scan s = scan(readSources(sourceRoot(), { q("src") }));
    return s;
}

std::vector<std::string> areas()
{
    std::vector<std::string> out;
    for (const QString& d :
        QDir(sourceRoot() + q("/src")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        out.push_back(d.toStdString());
    return out;
}

} // namespace

// One case per folder of src/, so that a table still missing texts of one area shows there.
class LangIds : public ::testing::TestWithParam<std::string> { };

TEST_P(LangIds, EveryLookedUpIdentifierHasEnglishAndCanBeRead)
{
    const QString area = q("src/") + QString::fromStdString(GetParam()) + u'/';
    const English english = readEnglish();
    ASSERT_FALSE(english.ids.isEmpty());
    QMap<QString, QString> missing;
    for (const Lookup& l : sourceScan().lookups)
        if ((l.where.startsWith(area)) && !english.ids.contains(l.id) && !missing.contains(l.id))
            missing.insert(l.id, l.where);
    QStringList report;
    for (auto it = missing.cbegin(); it != missing.cend(); ++it)
        report << it.key() + q("  (") + it.value() + u')';
    EXPECT_TRUE(report.isEmpty()) << report.size() << " identifiers without English:\n"
                                  << report.join(u'\n').toStdString();

    QStringList unreadable;
    for (const Lookup& l : sourceScan().unreadable)
        if (l.where.startsWith(area))
            unreadable << l.where + q(": ") + l.id;
    EXPECT_TRUE(unreadable.isEmpty())
        << unreadable.size() << " lookups whose identifier cannot be read from the source:\n"
        << unreadable.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Areas, LangIds, ::testing::ValuesIn(areas()),
    [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(LangIdsTable, EveryEnglishEntryIsLookedUpAndWrittenOnce)
{
    const English english = readEnglish();
    QSet<QString> used;
    for (const Lookup& l : sourceScan().lookups)
        used.insert(l.id);
    // The tests' own lookups count: a test may read an entry the table keeps for it.
    for (const Lookup& l : scan(readSources(sourceRoot(), { q("tests") })).lookups)
        used.insert(l.id);
    QStringList unused;
    for (const QString& id : english.ids)
        if (!used.contains(id))
            unused << id;
    unused.sort();
    EXPECT_TRUE(unused.isEmpty()) << unused.size() << " English entries no code looks up:\n"
                                  << unused.join(u'\n').toStdString();
    EXPECT_TRUE(english.twice.isEmpty()) << "entries written twice:\n"
                                         << english.twice.join(u'\n').toStdString();
}

// The reader finds each form of lookup it promises to, and reports the ones it cannot follow.
TEST(LangIdsReader, ReadsEveryLookupFormAndReportsTheOthers)
{
    const QString code = q(R"cpp(
namespace {
QString hint(const char* id, const char* italian)
{
    return plat::Lang::tr(QString::fromLatin1(id), QString::fromUtf8(italian));
}
QString form(const char* id, const char* italian)
{
    return plat::Lang::tr(QStringLiteral("TForm.") + QString::fromLatin1(id), QString::fromUtf8(italian));
}
struct Row {
    int colour;
    const char* id;
    const char* italian;
};
constexpr Row kRows[] = {
    { 1, "ROW_ONE", "Uno" },
    { 2, "ROW_TWO", "Due, tre" },
};
}
void f(int n, const QString& name)
{
    // txt("IN_A_COMMENT", "x")
    plat::txt("ID_TXT", "Testo");
    label->setText(plat::txt(
        "ID_WRAPPED", "Testo "
                      "lungo"));
    plat::Lang::tr(QStringLiteral("ID_TR"), QStringLiteral("x"));
    plat::Lang::tr("ID_PLAIN", "x");
    hint("ID_HINT", "x");
    form("Button1", "Chiudi");
    for (const Row& r : kRows)
        plat::Lang::tr(QString::fromLatin1(r.id), QString::fromUtf8(r.italian));
    plat::Lang::tr(QStringLiteral("ID_N%1").arg(n), QStringLiteral("x"));
    plat::txt(name.toLatin1().constData(), "x");
}
)cpp");
    const Scan s = scan({ { q("src/x/X.cpp"), withoutComments(code) } });
    QStringList ids;
    for (const Lookup& l : s.lookups)
        if (!l.id.startsWith(q("MNU_")))
            ids << l.id;
    ids.sort();
    EXPECT_EQ(ids,
        QStringList({ q("ID_HINT"), q("ID_PLAIN"), q("ID_TR"), q("ID_TXT"), q("ID_WRAPPED"),
            q("ROW_ONE"), q("ROW_TWO"), q("TForm.Button1") }))
        << ids.join(u' ').toStdString();
    QStringList bad;
    for (const Lookup& l : s.unreadable)
        bad << l.id;
    EXPECT_EQ(bad.size(), 2) << bad.join(u'\n').toStdString();
    EXPECT_TRUE(bad.join(u' ').contains(q("ID_N%1"))) << bad.join(u'\n').toStdString();
    EXPECT_TRUE(bad.join(u' ').contains(q("name.toLatin1()"))) << bad.join(u'\n').toStdString();
}

} // namespace langidstest
