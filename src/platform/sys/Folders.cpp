#include "Folders.h"

#include "Paths.h"
#include "platform/rtl/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QTemporaryDir>

#include <memory>

#ifndef CALPURNA_SOURCE_DATA_DIR
#define CALPURNA_SOURCE_DATA_DIR ""
#endif
#ifndef CALPURNA_INSTALL_DATA_DIR
#define CALPURNA_INSTALL_DATA_DIR ""
#endif

namespace plat {

namespace {

QString envPath(const char* name)
{
    return QDir::cleanPath(toPortablePath(qEnvironmentVariable(name)));
}

bool envSet(const char* name)
{
    return !qEnvironmentVariableIsEmpty(name);
}

// The temporary folders made by this process, one per base folder. They live until static
// destruction, when QTemporaryDir removes each with its content.
struct TempFolders {
    QMutex mutex;
    QHash<QString, std::shared_ptr<QTemporaryDir>> byBase;
};

TempFolders& tempFolders()
{
    static TempFolders folders;
    return folders;
}

} // namespace

QString Folders::dataHome()
{
    if (envSet("XDG_DATA_HOME")) {
        const QString xdg = envPath("XDG_DATA_HOME");
        // The XDG rules ignore a relative value.
        if (QDir::isAbsolutePath(xdg))
            return xdg;
    }
    return joinPath(QDir::homePath(), QStringLiteral(".local/share"));
}

QString Folders::userDir()
{
    if (envSet("CALPURNA_USER_DIR"))
        return envPath("CALPURNA_USER_DIR");
    return joinPath(dataHome(), makerFolderName(), QStringLiteral("LOTRAX"));
}

QString Folders::sharedDir()
{
    if (envSet("CALPURNA_SHARED_DIR"))
        return envPath("CALPURNA_SHARED_DIR");
    return joinPath(dataHome(), makerFolderName(), QStringLiteral("Tessiro"));
}

QString Folders::programDir()
{
    if (envSet("CALPURNA_PROGRAM_DIR"))
        return envPath("CALPURNA_PROGRAM_DIR");
    const QString installed = QStringLiteral(CALPURNA_INSTALL_DATA_DIR);
    if (!installed.isEmpty() && QFileInfo(installed).isDir())
        return QDir::cleanPath(installed);
    return QDir::cleanPath(QStringLiteral(CALPURNA_SOURCE_DATA_DIR));
}

QString Folders::programSubdir(const QString& name)
{
    const QString base = programDir();
    const QString found = findFileCaseInsensitive(base, name);
    if (!found.isEmpty() && QFileInfo(found).isDir())
        return found;
    return joinPath(base, name);
}

QString Folders::mappingDir()
{
    return programSubdir(QStringLiteral("mapping"));
}
QString Folders::macroDir()
{
    return programSubdir(QStringLiteral("macro"));
}
QString Folders::templateDir()
{
    return programSubdir(QStringLiteral("TEMPLATE"));
}
QString Folders::tutorDir()
{
    return programSubdir(QStringLiteral("tutor"));
}
QString Folders::langDir()
{
    return programSubdir(QStringLiteral("lang"));
}

QString Folders::tempDir()
{
    const QString base = envSet("CALPURNA_TEMP_DIR") ? envPath("CALPURNA_TEMP_DIR")
                                                     : QDir::cleanPath(QDir::tempPath());
    TempFolders& folders = tempFolders();
    QMutexLocker lock(&folders.mutex);
    auto it = folders.byBase.constFind(base);
    if (it != folders.byBase.constEnd() && QFileInfo(it.value()->path()).isDir())
        return it.value()->path();

    if (!QDir().mkpath(base))
        throw FileError(base, QStringLiteral("cannot create the temporary base folder"));
    // QTemporaryDir makes the folder with mkdtemp semantics: a fresh name, mode 0700.
    auto dir = std::make_shared<QTemporaryDir>(joinPath(base, QStringLiteral("calpurna-XXXXXX")));
    if (!dir->isValid())
        throw FileError(
            base, QStringLiteral("cannot create a temporary folder: ") + dir->errorString());
    folders.byBase.insert(base, dir);
    return dir->path();
}

QString Folders::ensureFolder(const QString& path)
{
    if (path.isEmpty())
        throw FileError(path, QStringLiteral("no folder given"));
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path))
        throw FileError(path, QStringLiteral("cannot create the folder"));
    return path;
}

QString Folders::ensurePrivateFolder(const QString& path)
{
    ensureFolder(path);
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (!QFile::setPermissions(path, owner))
        throw FileError(path, QStringLiteral("cannot make the folder private"));
    return path;
}

QString Folders::ensureUserDir()
{
    return ensureFolder(userDir());
}
QString Folders::ensureSharedDir()
{
    return ensureFolder(sharedDir());
}

} // namespace plat
