/*
 * Lists the files of a folder by extension and gives a chosen set of them another extension. Files
 * supplies the sorted names, and Change passes each one through NewName and renames it on disk,
 * collecting failures as text instead of stopping at them.
 */
#include "tools/core/TFChangeExtCore.h"

#include "platform/sys/Paths.h"
#include "platform/ui/LangText.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

QStringList TFChangeExtCore::Files(const QString& folder, const QString& extension, bool typed)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    if (typed) {
        // The wildcard pattern is anchored to the whole name, so "csv" matches "a.CSV" but not
        // "a.csv.bak".
        const QRegularExpression mask(
            QRegularExpression::wildcardToRegularExpression(QStringLiteral("*.") + extension),
            QRegularExpression::CaseInsensitiveOption);
        QStringList kept;
        for (const QString& n : names) {
            // With no extension the mask would be "*.", which needs a dot at the end, so names
            // without a suffix are looked for directly.
            const bool match
                = extension.isEmpty() ? QFileInfo(n).suffix().isEmpty() : mask.match(n).hasMatch();
            if (match)
                kept << n;
        }
        names = kept;
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(),
        [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return names;
}

QString TFChangeExtCore::NewName(const QString& name, const QString& newExtension)
{
    // Only the last dot counts: "a.tar.gz" with "zip" gives "a.tar.zip". A dot in first place is
    // part of the name, so ".profile" becomes ".profile.zip".
    const int dot = int(name.lastIndexOf(u'.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    return newExtension.isEmpty() ? base : base + u'.' + newExtension;
}

TFChangeExtCore::Outcome TFChangeExtCore::Change(const QString& folder, const QStringList& names,
    const QString& newExtension, const std::function<void(int, int)>& progress)
{
    Outcome out;
    int done = 0;
    for (const QString& name : names) {
        const QString target = NewName(name, newExtension);
        // A name that already has the wanted extension counts neither as renamed nor as failed,
        // yet still advances the progress.
        if (target != name) {
            const QString from = plat::joinPath(folder, name);
            const QString to = plat::joinPath(folder, target);
            QFile file(from);
            if (QFileInfo::exists(to))
                out.failed
                    << plat::txt("TFChangeExt_Exists", "%1: esiste già %2").arg(name, target);
            else if (!file.rename(to))
                out.failed << QStringLiteral("%1: %2").arg(name, file.errorString());
            else
                ++out.renamed;
        }
        if (progress)
            progress(++done, int(names.size()));
    }
    return out;
}
