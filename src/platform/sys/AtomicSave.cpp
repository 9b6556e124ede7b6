#include "AtomicSave.h"

#include "platform/rtl/Error.h"

#include <QFile>
#include <QSaveFile>

namespace plat {

void saveFileAtomically(const QString& fileName, const std::function<void(QIODevice&)>& write,
    const QString& what, FileAccess access)
{
    const auto fail = [&](const QString& reason) {
        throw FileError(
            fileName, QStringLiteral("cannot write the %1 \"%2\": %3").arg(what, fileName, reason));
    };
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString());
    // Set on the temporary before any byte reaches it; the rename keeps the mode.
    if (access == FileAccess::Private
        && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        fail(reason);
    }
    try {
        write(file);
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    // QSaveFile reports a short write (disk full, size limit) only through flush(); commit()
    // alone would rename the truncated temporary over the good file.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        fail(reason);
    }
    if (!file.commit())
        fail(file.errorString());
}

void copyFileAtomically(
    const QString& from, const QString& to, const QString& what, FileAccess access)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw FileError(from,
            QStringLiteral("cannot read the %1 \"%2\": %3").arg(what, from, source.errorString()));
    saveFileAtomically(
        to,
        [&](QIODevice& out) {
            char buffer[64 * 1024];
            for (qint64 n; (n = source.read(buffer, sizeof buffer)) > 0;)
                if (out.write(buffer, n) != n)
                    return;
            if (source.error() != QFileDevice::NoError)
                throw FileError(from,
                    QStringLiteral("cannot read the %1 \"%2\": %3")
                        .arg(what, from, source.errorString()));
        },
        what, access);
}

} // namespace plat
