#pragma once
// The Italian texts the sources give beside their identifiers, read from the source tree:
// `"ID", "testo"` in a lookup or in a table of identifiers and texts (a default built at run
// time is not read). The language tables are checked against them, and so is what the windows
// show in the other languages.

#include "common/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace testsupport {

// A C++ string literal's text with its escapes decoded.
inline QString decodedLiteral(const QString& lit)
{
    QString out;
    for (qsizetype i = 0; i < lit.size(); ++i) {
        const QChar c = lit.at(i);
        if (c == u'\\' && i + 1 < lit.size()) {
            const QChar n = lit.at(++i);
            out += n == u'n' ? u'\n' : n == u't' ? u'\t' : n;
            continue;
        }
        out += c;
    }
    return out;
}

// Identifier → the Italian defaults written beside it.
inline const QHash<QString, QSet<QString>>& italianDefaults()
{
    static const QHash<QString, QSet<QString>> found = [] {
        QHash<QString, QSet<QString>> out;
        const QRegularExpression pair(QStringLiteral(
            R"re("([A-Za-z][A-Za-z0-9_.]*)"\s*\)?(?:_s)?\s*,\s*(?:QStringLiteral\(\s*|u8?)?"((?:[^"\\\n]|\\.)*)")re"));
        const QString root = QDir::cleanPath(fixturePath(QStringLiteral("app"), QStringLiteral("x"))
            + QStringLiteral("/../../../.."));
        QDirIterator it(root + QStringLiteral("/src"),
            { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(f.readAll());
            for (auto m = pair.globalMatch(text); m.hasNext();) {
                const auto c = m.next();
                out[c.captured(1)].insert(decodedLiteral(c.captured(2)));
            }
        }
        return out;
    }();
    return found;
}

} // namespace testsupport
