/*
 * Splits the version file's text into fields and compares version texts by number. Comparisons go
 * through versionParts, which turns a text into a list of numbers or an empty list when it is
 * malformed, and compareParts, which walks two such lists.
 */
#include "app/core/VersionFile.h"

#include <QStringList>
#include <QVector>

void VersionFile::read(const QString& text)
{
    QString used = text;
    // "4.1+addr\n+notes" is cut to "4.1+addr".
    const int cut = text.indexOf(QLatin1String("\n+"));
    if (cut >= 0)
        used = text.left(cut);
    // Skipped empty fields move the later ones up: in "4.1++x" the x becomes the second field,
    // SetupAddress.
    const QStringList fields = used.split(QLatin1Char('+'), Qt::SkipEmptyParts);
    const auto flag = [](const QString& f) { return f.startsWith(QLatin1Char('1')); };
    if (fields.size() < 1)
        return;
    NewVersion = fields.at(0);
    if (fields.size() < 2)
        return;
    SetupAddress = fields.at(1);
    if (fields.size() < 3)
        return;
    Reserved = fields.at(2).trimmed().toInt();
    if (fields.size() < 4)
        return;
    ManualUpdate = flag(fields.at(3));
    if (fields.size() < 5)
        return;
    ReservedFlag = flag(fields.at(4));
}

namespace {

// The numeric parts of a version text; empty when the text is not one.
QVector<qulonglong> versionParts(const QString& text)
{
    QVector<qulonglong> parts;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return parts;
    for (const QString& p : t.split(QLatin1Char('.'))) {
        bool ok = false;
        // An empty part rejects "4..1" and "4.1.". Eighteen digits always fit in 64 bits, so the
        // conversion below cannot overflow.
        if (p.isEmpty() || p.size() > 18)
            return {};
        // Checked by hand because toULongLong would also take a sign, as in "+4".
        for (const QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return {};
        const qulonglong n = p.toULongLong(&ok);
        if (!ok)
            return {};
        parts.append(n);
    }
    return parts;
}

int compareParts(const QVector<qulonglong>& a, const QVector<qulonglong>& b)
{
    const qsizetype n = qMax(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const qulonglong x = i < a.size() ? a.at(i) : 0;
        const qulonglong y = i < b.size() ? b.at(i) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace

bool isVersionText(const QString& text)
{
    return !versionParts(text).isEmpty();
}

int compareVersions(const QString& a, const QString& b)
{
    return compareParts(versionParts(a), versionParts(b));
}

bool isNewerVersion(const QString& candidate, const QString& current)
{
    const QVector<qulonglong> c = versionParts(candidate);
    if (c.isEmpty())
        return false;
    // An unreadable current has no parts and counts as zeros, so any readable candidate with a
    // part above 0 is newer.
    return compareParts(c, versionParts(current)) > 0;
}
