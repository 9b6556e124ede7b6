#include "platform/rtl/SecretMask.h"

#include <QMutex>
#include <QRegularExpression>

#include <algorithm>

namespace plat {

namespace {

const char* const kSecretWords[] = { "password", "pwd", "secret", "token", "key" };

const QString kMask = QStringLiteral("***");

bool mentionsSecret(const QString& text)
{
    for (const char* word : kSecretWords)
        if (text.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    return false;
}

const QRegularExpression& assignment()
{
    // A name holding a secret word and "=", or a quoted one and ":" (JSON), then the value
    // up to a separator. A value in quotes is masked up to its closing quote. A bare
    // "name: text" is prose or data ("key:-Nk1" in a statement), not a setting.
    // A value in braces (an ODBC connection string's) ends at the brace that is not doubled.
    static const QRegularExpression re(
        QStringLiteral(R"((\b[\w.\-]*(?:password|pwd|secret|token|key)[\w.\-]*\s*=\s*)"
                       R"(|"[\w.\-]*(?:password|pwd|secret|token|key)[\w.\-]*"\s*:\s*))"
                       R"(("[^"]*"|'[^']*'|\{(?:[^}]|\}\})*\}|[^\s;&,"'}\]]+))"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

QString replaceValue(const QString& text, const QString& value, bool anywhere)
{
    if (anywhere && value.size() >= 4) {
        QString out = text;
        out.replace(value, kMask);
        return out;
    }
    QString out;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(value); at >= 0; at = text.indexOf(value, at + 1)) {
        const qsizetype end = at + value.size();
        const bool alone = (at == 0 || !isWordChar(text.at(at - 1)))
            && (end >= text.size() || !isWordChar(text.at(end)));
        if (!alone || at < from)
            continue;
        out += text.mid(from, at - from) + kMask;
        from = end;
    }
    return out + text.mid(from);
}

// The secrets the process has used, longest first, so that a secret holding another is
// masked whole. Each is masked where it stands as a word of its own: a password that is also
// a word of a name ("calpurna" in "calpurna_test") leaves the name readable.
struct Remembered {
    QMutex mutex;
    QStringList values;
};

Remembered& remembered()
{
    static Remembered r;
    return r;
}

QString maskRemembered(const QString& text)
{
    Remembered& r = remembered();
    QMutexLocker lock(&r.mutex);
    QString out = text;
    for (const QString& value : r.values)
        if (out.contains(value))
            out = replaceValue(out, value, false);
    return out;
}

} // namespace

void rememberSecret(const QString& value)
{
    // A braced or quoted value is also used, and shown, without its marks.
    QString bare = value;
    if (bare.size() >= 2
        && ((bare.front() == QLatin1Char('{') && bare.back() == QLatin1Char('}'))
            || (bare.front() == QLatin1Char('"') && bare.back() == QLatin1Char('"'))
            || (bare.front() == QLatin1Char('\'') && bare.back() == QLatin1Char('\''))))
        bare = bare.mid(1, bare.size() - 2);
    Remembered& r = remembered();
    QMutexLocker lock(&r.mutex);
    for (const QString& v : { value, bare }) {
        if (v.trimmed().isEmpty() || r.values.contains(v))
            continue;
        r.values << v;
    }
    std::stable_sort(r.values.begin(), r.values.end(),
        [](const QString& a, const QString& b) { return a.size() > b.size(); });
}

void rememberSecrets(const QStringList& params)
{
    for (const QString& line : params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString value = line.mid(eq + 1);
        if (isSecretName(line.left(eq))) {
            rememberSecret(value);
            continue;
        }
        if (!mentionsSecret(value))
            continue;
        auto it = assignment().globalMatch(value);
        while (it.hasNext())
            rememberSecret(it.next().captured(2));
    }
}

bool isSecretName(const QString& name)
{
    return mentionsSecret(name);
}

QString maskSecretAssignments(const QString& text)
{
    QString out = maskRemembered(text);
    if (!mentionsSecret(out))
        return out;
    out.replace(assignment(), QStringLiteral("\\1***"));
    return out;
}

QString maskSecrets(const QString& text, const QStringList& params)
{
    QString out = text;
    for (const QString& line : params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || !isSecretName(line.left(eq)))
            continue;
        const QString value = line.mid(eq + 1);
        if (!value.isEmpty())
            out = replaceValue(out, value, true);
    }
    return maskSecretAssignments(out);
}

} // namespace plat
