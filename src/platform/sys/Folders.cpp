#include "Folders.h"

#include "IniFile.h"
#include "Paths.h"
#include "platform/rtl/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

#ifndef CALPURNA_SOURCE_DATA_DIR
#define CALPURNA_SOURCE_DATA_DIR ""
#endif
#ifndef CALPURNA_INSTALL_DATA_DIR
#define CALPURNA_INSTALL_DATA_DIR ""
#endif
#ifndef CALPURNA_BIN_TO_DATA_DIR
#define CALPURNA_BIN_TO_DATA_DIR ""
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
        QString xdg = envPath("XDG_DATA_HOME");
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
    return joinPath(dataHome(), makerFolderName(), QStringLiteral("user"));
}

QString Folders::sharedDir()
{
    if (envSet("CALPURNA_SHARED_DIR"))
        return envPath("CALPURNA_SHARED_DIR");
    return joinPath(dataHome(), makerFolderName(), QStringLiteral("shared"));
}

QString Folders::programDir()
{
    if (envSet("CALPURNA_PROGRAM_DIR"))
        return envPath("CALPURNA_PROGRAM_DIR");
    // An installed program finds its data beside its own folder (bin/../share/calpurna),
    // wherever the prefix was moved to; then where the build's prefix put it.
    const QString relative = QStringLiteral(CALPURNA_BIN_TO_DATA_DIR);
    if (!relative.isEmpty()) {
        const QString program = QCoreApplication::instance()
            ? QCoreApplication::applicationDirPath()
            : QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
        QString beside = QDir::cleanPath(joinPath(program, relative));
        if (!program.isEmpty() && QFileInfo(beside).isDir())
            return beside;
    }
    const QString installed = QStringLiteral(CALPURNA_INSTALL_DATA_DIR);
    if (!installed.isEmpty() && QFileInfo(installed).isDir())
        return QDir::cleanPath(installed);
    return QDir::cleanPath(QStringLiteral(CALPURNA_SOURCE_DATA_DIR));
}

QString Folders::programSubdir(const QString& name)
{
    const QString base = programDir();
    QString found = findFileCaseInsensitive(base, name);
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

namespace {

QString documentsFolder()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return docs.isEmpty() ? QDir::homePath() : docs;
}

// Renames from to to (same file system: one rename, nothing copied) and records the result.
void moveOne(const QString& from, const QString& to, QVector<Folders::Moved>& moved)
{
    const bool ok = !QFileInfo::exists(to) && QDir().rename(from, to);
    moved.append({ from, to, ok });
}

// A settings file moved with its folder may name paths inside the moved folders (the
// schedule's "UserDir"): each such value follows its folder to the new place.
void followMovedPaths(const QString& iniFile, const QVector<Folders::Moved>& moved)
{
    if (!QFileInfo(iniFile).isFile())
        return;
    IniFile ini(iniFile);
    ini.setPrivate(true);
    for (const QString& section : ini.ReadSections()) {
        for (const QString& key : ini.ReadSection(section)) {
            const QString value = ini.ReadString(section, key);
            const QString path = toPortablePath(value);
            for (const Folders::Moved& m : moved) {
                if (!m.ok)
                    continue;
                if (path == m.from || path.startsWith(m.from + QLatin1Char('/'))) {
                    ini.WriteString(section, key, m.to + path.mid(m.from.size()));
                    break;
                }
            }
        }
    }
    try {
        if (ini.isModified())
            ini.UpdateFile();
    } catch (const Error&) {
        // The start goes on; the settings keep naming the older place.
    }
}

} // namespace

QString Folders::movedFilesDir()
{
    return joinPath(documentsFolder(), makerFolderName());
}

QVector<Folders::Moved> Folders::moveOlderFolders()
{
    QVector<Moved> moved;
    if (envSet("CALPURNA_USER_DIR") || envSet("CALPURNA_SHARED_DIR"))
        return moved;

    const QString older = joinPath(dataHome(), olderMakerFolderName());
    const QString own = joinPath(dataHome(), makerFolderName());
    if (QFileInfo(older).isDir() && !QFileInfo::exists(own)) {
        if (!QDir().mkpath(own)) {
            moved.append({ older, own, false });
        } else {
            const QDir from(older);
            const auto entries
                = from.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            for (const QFileInfo& e : entries) {
                QString name = e.fileName();
                if (name == QLatin1String("LOTRAX"))
                    name = QStringLiteral("user");
                else if (name == QLatin1String("Tessiro"))
                    name = QStringLiteral("shared");
                moveOne(e.filePath(), joinPath(own, name), moved);
            }
            QDir().rmdir(older);
            followMovedPaths(
                joinPath(own, QStringLiteral("shared"), QStringLiteral("registry.ini")), moved);
        }
    }

    const QString docs = documentsFolder();
    const QString olderMoved = joinPath(docs, QStringLiteral("Tessiro"));
    const QString ownMoved = movedFilesDir();
    if (QFileInfo(olderMoved).isDir() && !QFileInfo::exists(ownMoved))
        moveOne(olderMoved, ownMoved, moved);
    return moved;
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
