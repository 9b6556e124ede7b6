#include "platform/ui/FolderMoveLog.h"

#include "platform/ui/Lang.h"

namespace plat {

QString FolderMoveLog::line(const Folders::Moved& moved)
{
    if (moved.ok)
        return Lang::tr(QStringLiteral("IDS_FOLDMOVE1"),
            QStringLiteral("Cartella spostata al nuovo nome: %1 -> %2"))
            .arg(moved.from, moved.to);
    return Lang::tr(QStringLiteral("IDS_FOLDMOVE2"),
        QStringLiteral("Impossibile spostare la cartella %1 in %2 (la lascia dov'è)"))
        .arg(moved.from, moved.to);
}

} // namespace plat
