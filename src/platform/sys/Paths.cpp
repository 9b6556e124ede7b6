#include "Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace plat {

namespace {

bool isDelimiter(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

qsizetype lastDelimiter(const QString& path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (isDelimiter(path.at(i)))
            return i;
    }
    return -1;
}

// Index of the dot that starts the extension of the file-name part, or -1.
qsizetype extensionDot(const QString& path)
{
    const qsizetype delim = lastDelimiter(path);
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > delim ? dot : -1;
}

// The entry of `folder` named `component`: exact first, else the first case-folded match
// in name order. Empty when none.
QString findEntry(const QString& folder, const QString& component)
{
    const QString exact = folder + QLatin1Char('/') + component;
    if (QFileInfo::exists(exact) || QFileInfo(exact).isSymLink())
        return exact;
    const QDir dir(folder);
    const QStringList entries = dir.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(component, Qt::CaseInsensitive) == 0)
            return folder + QLatin1Char('/') + entry;
    }
    return {};
}

} // namespace

QString toPortablePath(const QString& path)
{
    QString result = path;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return result;
}

QString joinPathList(std::initializer_list<QString> parts)
{
    QString result;
    bool first = true;
    for (const QString& raw : parts) {
        if (raw.isEmpty())
            continue;
        QString part = toPortablePath(raw);
        if (first) {
            // Keep the root of the first part; drop only the trailing separators.
            qsizetype end = part.size();
            while (end > 1 && part.at(end - 1) == QLatin1Char('/'))
                --end;
            result = part.left(end);
            first = false;
            continue;
        }
        qsizetype begin = 0;
        while (begin < part.size() && part.at(begin) == QLatin1Char('/'))
            ++begin;
        qsizetype end = part.size();
        while (end > begin && part.at(end - 1) == QLatin1Char('/'))
            --end;
        if (begin == end)
            continue;
        if (!result.endsWith(QLatin1Char('/')))
            result += QLatin1Char('/');
        result += QStringView(part).mid(begin, end - begin);
    }
    return result;
}

QString findFileCaseInsensitive(const QString& folder, const QString& name)
{
    if (name.isEmpty())
        return {};
    const QStringList components = toPortablePath(name).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = folder;
    while (current.size() > 1 && isDelimiter(current.back()))
        current.chop(1);
    for (const QString& component : components) {
        if (component == QLatin1String("."))
            continue;
        if (component == QLatin1String("..")) {
            current += QLatin1String("/..");
            continue;
        }
        current = findEntry(current, component);
        if (current.isEmpty())
            return {};
    }
    return components.isEmpty() ? QString() : current;
}

bool isInsideFolder(const QString& folder, const QString& path)
{
    const QString folderAbs = QFileInfo(toPortablePath(folder)).absoluteFilePath();
    QString base = QFileInfo(folderAbs).canonicalFilePath();
    if (base.isEmpty())
        base = QDir::cleanPath(folderAbs);

    QString full = toPortablePath(path);
    if (QDir::isRelativePath(full))
        full = folderAbs + QLatin1Char('/') + full;

    // Walk from the root, following links while the walked part exists, so that "link/.."
    // means the link target's parent, as the kernel will see it.
    const QStringList components = full.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = QStringLiteral("/");
    bool existing = true;
    for (const QString& component : components) {
        if (component == QLatin1String("."))
            continue;
        if (component == QLatin1String("..")) {
            current = QFileInfo(current).path();
            continue;
        }
        const QString next = current == QLatin1String("/") ? current + component
                                                           : current + QLatin1Char('/') + component;
        if (existing) {
            const QFileInfo info(next);
            if (info.isSymLink() && !info.exists())
                return false;
            if (info.exists()) {
                current = info.canonicalFilePath();
                continue;
            }
            existing = false;
        }
        current = next;
    }
    if (current == base)
        return true;
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    return current.startsWith(prefix);
}

QString ExtractFileName(const QString& path)
{
    return path.mid(lastDelimiter(path) + 1);
}

QString ExtractFilePath(const QString& path)
{
    return path.left(lastDelimiter(path) + 1);
}

QString ExtractFileDir(const QString& path)
{
    const qsizetype delim = lastDelimiter(path);
    if (delim < 0)
        return {};
    if (delim == 0)
        return path.left(1);
    return path.left(delim);
}

QString ExtractFileExt(const QString& path)
{
    const qsizetype dot = extensionDot(path);
    return dot < 0 ? QString() : path.mid(dot);
}

QString ChangeFileExt(const QString& path, const QString& ext)
{
    const qsizetype dot = extensionDot(path);
    return (dot < 0 ? path : path.left(dot)) + ext;
}

QString IncludeTrailingPathDelimiter(const QString& path)
{
    if (!path.isEmpty() && isDelimiter(path.back()))
        return path;
    return path + QLatin1Char('/');
}

QString ExcludeTrailingPathDelimiter(const QString& path)
{
    if (path.size() > 1 && isDelimiter(path.back()))
        return path.left(path.size() - 1);
    return path;
}

} // namespace plat
