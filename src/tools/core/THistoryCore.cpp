/*
 * Offers the saved copies of one project file for restoring or deletion. The constructor finds the
 * history folder and Reload fills m_names, the list that Restore checks against and DeleteAll
 * walks through.
 */
#include "tools/core/THistoryCore.h"

#include "platform/rtl/Error.h"
#include "platform/sys/AtomicSave.h"
#include "platform/sys/Paths.h"
#include "platform/ui/LangText.h"
#include "project/core/ProjectHistoryFolder.h"
#include "tools/core/THistoryQVBrenvale.h"

#include <QDir>
#include <QFile>
#include <algorithm>

THistoryCore::THistoryCore(const QString& projectFile)
    : m_projectFile(projectFile)
    , m_historyDir(ProjectHistoryFolder::of(projectFile))
{
    Reload();
}

void THistoryCore::Reload()
{
    m_names.clear();
    if (m_historyDir.isEmpty() || !QDir(m_historyDir).exists())
        return;
    m_names = THistoryQVBrenvale::Copies(m_historyDir);
    // The list is kept in the reverse of the order in which Copies returns the names.
    std::reverse(m_names.begin(), m_names.end());
}

QString THistoryCore::RestoreQuestion(const QString& name) const
{
    return plat::txt("THistory_Restore", "Recuperare il file '%1'\nIl file '%2' verrà sovrascritto")
        .arg(name, plat::ExtractFileName(plat::toPortablePath(m_projectFile)));
}

void THistoryCore::Restore(const QString& name) const
{
    const QString copy = plat::joinPath(m_historyDir, name);
    // The name must be in the list from the last Reload and its path inside the history folder;
    // the file is checked too, as it may have gone since.
    if (!m_names.contains(name) || !plat::isInsideFolder(m_historyDir, copy)
        || !QFile::exists(copy))
        throw plat::FileError(
            copy, plat::txt("THistory_NoCopy", "Copia non trovata nell'history: %1").arg(name));
    plat::copyFileAtomically(
        copy, m_projectFile, QStringLiteral("project file"), plat::FileAccess::Private);
}

QStringList THistoryCore::DeleteAll()
{
    QStringList left;
    for (const QString& name : m_names)
        if (!QFile::remove(plat::joinPath(m_historyDir, name)))
            left << name;
    // Reread only after the loop, which walks m_names; copies that could not be removed are listed
    // again.
    Reload();
    return left;
}
