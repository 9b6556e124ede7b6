// The schedule file "Schedule32.DAT" as the scheduler service reads it every minute.

#include "FuzzSupport.h"

#include "platform/rtl/Error.h"
#include "schedule/core/ScheduleFile.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    static QTemporaryDir dir;
    // The reader's own file name is used, in a folder kept for the whole run.
    const QString path = dir.filePath(ScheduleFile::fileName());
    {
        // The block closes the file before readEntries opens it by path, so no bytes are still
        // waiting in the buffer.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    try {
        (void)ScheduleFile::readEntries(path);
    } catch (const plat::Error&) {
    }
    return 0;
}
