#include "ProgramProcess.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace programtest {

QString programFile()
{
    return QStringLiteral(CALPURNA_PROGRAM_FILE);
}

QString scheduleFile()
{
    return QStringLiteral(CALPURNA_SCHEDULE_FILE);
}

QString Result::firstLine() const
{
    // The platforms' own notices (offscreen, an xcb that finds no display) are not the
    // program's output.
    for (const QString* text : { &out, &err })
        for (const QString& line : text->split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1String("qt.qpa."))
                && !line.startsWith(QLatin1String("This plugin does not support")))
                return line.trimmed();
    return {};
}

Result run(const QStringList& arguments, Screen screen)
{
    return runFile(programFile(), arguments, screen);
}

Result runFile(const QString& file, const QStringList& arguments, Screen screen)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    switch (screen) {
    case Screen::Offscreen:
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        break;
    case Screen::None:
        break;
    case Screen::Unreachable:
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97"));
        break;
    }
    // A runtime folder of the test's own, so that Qt has nothing to say about a missing one.
    static QTemporaryDir runtime;
    QFile::setPermissions(
        runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(file, arguments);
    Result r;
    if (!p.waitForStarted(30000))
        return r;
    r.finished = p.waitForFinished(120000);
    if (!r.finished) {
        p.kill();
        p.waitForFinished(10000);
    }
    r.crashed = p.exitStatus() == QProcess::CrashExit;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

std::string shown(const Result& r)
{
    return (u8("exit ") + QString::number(r.exitCode) + (r.finished ? u8("") : u8(" (hung)"))
        + u8("\n--- out\n") + r.out + u8("\n--- err\n") + r.err)
        .toStdString();
}

void replaceFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace programtest
