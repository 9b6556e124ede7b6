/*
 * Makes, lists, prunes and restores time-stamped copies of a project file. History asks GetNewName
 * for the target, copies the file there and passes the folder to Prune, which relies on the
 * oldest-first order that Copies gives. No index of the copies is kept: each call reads the folder
 * again.
 */
#include "tools/core/THistoryQVBrenvale.h"

#include "platform/rtl/Error.h"
#include "platform/sys/AtomicSave.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Ui.h"
#include "project/core/ProjectHistoryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

QString THistoryQVBrenvale::CopyName(const QString& projectName, const QDateTime& at)
{
    // The name does not identify a date: 1 November and 11 January 2026 both start with "11126_".
    // This is why ordering must not rest on it.
    const QDate d = at.date();
    const QTime t = at.time();
    return projectName + QString::number(d.day()) + QString::number(d.month())
        + QStringLiteral("%1").arg(d.year() % 100, 2, 10, QLatin1Char('0')) + QLatin1Char('_')
        + t.toString(QStringLiteral("HHmmsszzz")) + QStringLiteral(".tsp");
}

QString THistoryQVBrenvale::GetNewName(const QString& FileName)
{
    if (FileName.isEmpty() || !QFileInfo(FileName).isFile())
        return {};
    const QString folder = ProjectHistoryFolder::of(FileName);
    plat::Folders::ensureFolder(folder);
    return plat::joinPath(folder,
        CopyName(ProjectHistoryFolder::projectName(FileName), QDateTime::currentDateTime()));
}

QString THistoryQVBrenvale::History(const QString& FileName)
{
    const QString newName = GetNewName(FileName);
    // A taken name is refused, so an earlier copy is not overwritten.
    if (newName.isEmpty() || QFileInfo::exists(newName))
        return {};
    plat::copyFileAtomically(
        FileName, newName, QStringLiteral("project file"), plat::FileAccess::Private);
    // Pruning comes after the copy: when the copy throws, no older one has been given up.
    Prune(plat::ExtractFileDir(newName), MaxFileInHistory);
    return newName;
}

QStringList THistoryQVBrenvale::Copies(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort);
    files.erase(std::remove_if(files.begin(), files.end(),
                    [](const QFileInfo& f) {
                        return f.suffix().compare(QLatin1String("tsp"), Qt::CaseInsensitive) != 0;
                    }),
        files.end());
    // The name settles equal times, which keeps the order fixed between calls.
    std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const QDateTime ta = a.lastModified();
        const QDateTime tb = b.lastModified();
        return ta != tb ? ta < tb : a.fileName() < b.fileName();
    });
    QStringList names;
    for (const QFileInfo& f : files)
        names << f.fileName();
    return names;
}

QStringList THistoryQVBrenvale::Prune(const QString& folder, int max)
{
    const QStringList copies = Copies(folder);
    QStringList removed;
    // The difference is signed: 42 copies with max 40 remove entries 0 and 1, while 3 copies give
    // -37 and remove nothing. A negative max counts as 0.
    for (qsizetype i = 0; i < copies.size() - std::max(max, 0); ++i)
        if (QFile::remove(plat::joinPath(folder, copies[i])))
            removed << copies[i];
    return removed;
}

bool THistoryQVBrenvale::Recovery(const QString& FileName)
{
    const plat::Ui::DialogResult r = plat::Ui::instance().runDialog(
        QStringLiteral("THistory"), { { QStringLiteral("projectFile"), FileName } });
    if (!r.accepted || !r.outputs.value(QStringLiteral("restored")).toBool())
        return false;
    if (OnRecovery)
        OnRecovery();
    return true;
}
