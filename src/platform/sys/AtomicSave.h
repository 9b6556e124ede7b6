#pragma once
// Writes a file so that readers see either the old content or the whole new one: the data
// goes to a temporary file in the same folder, which is renamed over the target only when
// every byte reached it. A failure throws FileError naming the file and leaves the old file
// as it was, with no temporary left behind.

#include <QString>
#include <functional>

class QIODevice;

namespace plat {

// Who may read the file written: Shared keeps the usual mode (the old file's, or the
// default); Private gives mode 0600, for files that hold a key, a secret or values of a run.
enum class FileAccess { Shared, Private };

// write fills the device; it may throw, which cancels the save. what names the file's kind
// in the message ("ini file", "dataset file").
void saveFileAtomically(const QString& fileName, const std::function<void(QIODevice&)>& write,
    const QString& what, FileAccess access = FileAccess::Shared);

// A copy of the file from, written as saveFileAtomically writes (a private copy has mode
// 0600 whatever the mode of from). Throws FileError naming the file that failed.
void copyFileAtomically(const QString& from, const QString& to, const QString& what,
    FileAccess access = FileAccess::Shared);

} // namespace plat
