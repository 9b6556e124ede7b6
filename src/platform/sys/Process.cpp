#include "Process.h"

#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QtDebug>

namespace plat {

namespace {

QMutex& openProgramMutex()
{
    static QMutex mutex;
    return mutex;
}

QString& openProgramName()
{
    static QString name = QStringLiteral("xdg-open");
    return name;
}

bool isUrl(const QString& path)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return path.contains(QLatin1String("://")) || path.startsWith(QLatin1String("mailto:"))
        || (scheme.match(path).hasMatch() && !QFileInfo::exists(path));
}

} // namespace

bool Process::startDetached(
    const QString& program, const QStringList& args, const QString& workingDir)
{
    if (program.isEmpty())
        return false;
    const bool started = QProcess::startDetached(program, args, workingDir);
    if (!started)
        qWarning().noquote() << "cannot start" << program;
    return started;
}

int Process::run(const QString& program, const QStringList& args, int timeoutMs, QString* output,
    const QString& workingDir)
{
    if (output)
        output->clear();
    if (program.isEmpty())
        return -1;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    process.start(program, args, QIODevice::ReadOnly);
    if (!process.waitForStarted(timeoutMs < 0 ? -1 : timeoutMs)) {
        qWarning().noquote() << "cannot start" << program << process.errorString();
        return -1;
    }
    if (!process.waitForFinished(timeoutMs < 0 ? -1 : timeoutMs)) {
        qWarning().noquote() << program << "did not finish in time; killed";
        process.kill();
        process.waitForFinished(-1);
        if (output)
            *output = QString::fromUtf8(process.readAll());
        return -1;
    }
    if (output)
        *output = QString::fromUtf8(process.readAll());
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

bool Process::openDocument(const QString& path)
{
    if (path.trimmed().isEmpty())
        return false;
    const QString target = isUrl(path) ? path : QFileInfo(path).absoluteFilePath();
    return startDetached(openProgram(), { target });
}

void Process::setOpenProgram(const QString& program)
{
    QMutexLocker lock(&openProgramMutex());
    openProgramName() = program;
}

QString Process::openProgram()
{
    QMutexLocker lock(&openProgramMutex());
    return openProgramName();
}

} // namespace plat
