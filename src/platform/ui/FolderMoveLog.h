#pragma once
// The start-up log's line for a folder that Folders::moveOlderFolders() moved (or could not
// move), in the user's language. The workbench and the scheduler both write it.

#include "platform/sys/Folders.h"

#include <QString>

namespace plat {

class FolderMoveLog {
public:
    static QString line(const Folders::Moved& moved);
};

} // namespace plat
