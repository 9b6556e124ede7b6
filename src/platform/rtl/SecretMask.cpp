#include "platform/rtl/SecretMask.h"

#include <QRegularExpression>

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
    static const QRegularExpression re(
        QStringLiteral(R"((\b[\w.\-]*(?:password|pwd|secret|token|key)[\w.\-]*\s*=\s*)"
                       R"(|"[\w.\-]*(?:password|pwd|secret|token|key)[\w.\-]*"\s*:\s*))"
                       R"(("[^"]*"|'[^']*'|[^\s;&,"'}\]]+))"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

QString replaceValue(const QString& text, const QString& value)
{
    if (value.size() >= 4) {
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

} // namespace

bool isSecretName(const QString& name)
{
    return mentionsSecret(name);
}

QString maskSecretAssignments(const QString& text)
{
    if (!mentionsSecret(text))
        return text;
    QString out = text;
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
            out = replaceValue(out, value);
    }
    return maskSecretAssignments(out);
}

} // namespace plat
