/*
 * Installs, removes and starts a systemd user unit by managing its file and calling systemctl.
 * install refuses a privileged process, chooses between the shipped unit and a written one,
 * removes files that would conflict, then reloads and enables; uninstall and start first require
 * isInstalled. Folders come from environment variables read at each call, so these must be the
 * same when installing and uninstalling. Each systemctl call goes through Runner, and a nonzero
 * code becomes a plat::Error that ends the operation there, with the earlier steps left done.
 */
#include "service/core/ServiceUnit.h"

#include "platform/rtl/Error.h"
#include "platform/sys/AtomicSave.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/sys/Process.h"
#include "platform/ui/Lang.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <unistd.h>

namespace {

constexpr int kSystemctlTimeoutMs = 60000;

// The variables that move the system's folders; the service must see the same ones.
const char* const kPassedVariables[]
    = { "CALPURNA_USER_DIR", "CALPURNA_SHARED_DIR", "CALPURNA_PROGRAM_DIR", "XDG_DATA_HOME" };

} // namespace

ServiceUnit::ServiceUnit()
    : Runner([](const QString& program, const QStringList& args, QString* output) {
        return plat::Process::run(program, args, kSystemctlTimeoutMs, output);
    })
    , Privileged(&ServiceUnit::runsPrivileged)
{
}

QString ServiceUnit::unitFolder()
{
    // The override is the complete folder; systemd/user is appended only to the configuration
    // folder.
    const QString over = qEnvironmentVariable("CALPURNA_SYSTEMD_USER_DIR");
    if (!over.isEmpty())
        return over;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = plat::joinPath(QDir::homePath(), QStringLiteral(".config"));
    return plat::joinPath(config, QStringLiteral("systemd"), QStringLiteral("user"));
}

QString ServiceUnit::unitPath()
{
    return plat::joinPath(unitFolder(), unitFileName());
}

QString ServiceUnit::quoteWord(const QString& word, bool execLine)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : word) {
        // The escape goes in before c, which is added once below, so /a$b 5% becomes "/a$$b 5%%"
        // with execLine and "/a$b 5%%" without.
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        else if (c == QLatin1Char('%'))
            out += QLatin1Char('%');
        else if (execLine && c == QLatin1Char('$'))
            out += QLatin1Char('$');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

namespace {

void checkUnitValue(const QString& value)
{
    // A line break would end the setting and let the rest be read as another line of the unit.
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        throw plat::Error(plat::Lang::tr(QStringLiteral("IDS_SCHUNIT1"),
            QStringLiteral("Il servizio non può usare un percorso che contiene un a capo: %1"))
                              .arg(value));
}

} // namespace

QString ServiceUnit::unitText(const QString& programPath)
{
    if (!QFileInfo(programPath).isAbsolute())
        throw plat::Error(plat::Lang::tr(QStringLiteral("IDS_SCHUNIT2"),
            QStringLiteral("Il programma del servizio deve avere un percorso assoluto: %1"))
                              .arg(programPath));
    checkUnitValue(programPath);
    QString text;
    text += QStringLiteral("[Unit]\nDescription=%1\n\n[Service]\nType=simple\n").arg(serviceName());
    for (const char* name : kPassedVariables) {
        const QString value = qEnvironmentVariable(name);
        if (value.isEmpty())
            continue;
        checkUnitValue(value);
        // The quotes enclose NAME=value as a whole, so a value with blanks stays one assignment.
        text += QStringLiteral("Environment=%1\n")
                    .arg(quoteWord(QString::fromLatin1(name) + QLatin1Char('=') + value, false));
    }
    // The word run stays outside the quotes and so reaches the program as a separate argument.
    text += QStringLiteral("ExecStart=%1 run\n").arg(quoteWord(programPath, true));
    text += QStringLiteral(
        "Restart=on-failure\nRestartSec=60\n\n[Install]\nWantedBy=default.target\n");
    return text;
}

QString ServiceUnit::shippedUnitPath()
{
    const QString over = qEnvironmentVariable("CALPURNA_SYSTEMD_SHIPPED_DIR");
    return plat::joinPath(
        over.isEmpty() ? QStringLiteral("/usr/lib/systemd/user") : over, unitFileName());
}

bool ServiceUnit::usesShippedUnit(const QString& programPath)
{
    // One folder variable set is enough to need a written unit, since unitText is what passes them
    // on.
    for (const char* name : kPassedVariables)
        if (!qEnvironmentVariableIsEmpty(name))
            return false;
    QFile shipped(shippedUnitPath());
    if (!shipped.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = QString::fromUtf8(shipped.readAll()).split(QLatin1Char('\n'));
    // Whole lines are compared, so a unit for /usr/bin/ab does not match /usr/bin/a; the path may
    // stand bare or quoted.
    return lines.contains(QStringLiteral("ExecStart=%1 run").arg(programPath))
        || lines.contains(QStringLiteral("ExecStart=%1 run").arg(quoteWord(programPath, true)));
}

bool ServiceUnit::isInstalled()
{
    return QFileInfo::exists(unitPath()) || QFileInfo::exists(shippedUnitPath());
}

bool ServiceUnit::runsPrivileged()
{
    return geteuid() == 0;
}

void ServiceUnit::systemctl(const QStringList& args)
{
    QStringList all { QStringLiteral("--user") };
    all += args;
    QString output;
    // An empty Runner gives -1 and so fails like a command that could not run.
    const int code = Runner ? Runner(QStringLiteral("systemctl"), all, &output) : -1;
    if (code != 0)
        throw plat::Error(plat::Lang::tr(QStringLiteral("IDS_SCHUNIT3"),
            QStringLiteral("Il comando \"systemctl %1\" non è riuscito (codice %2): %3"))
                              .arg(all.join(QLatin1Char(' ')))
                              .arg(code)
                              .arg(output.trimmed()));
}

namespace {

void refusePrivileged(const std::function<bool()>& privileged)
{
    // Without a check to call, the process counts as privileged and is refused.
    if (!privileged || privileged())
        throw plat::Error(plat::Lang::tr(QStringLiteral("IDS_SCHUNIT4"),
            QStringLiteral("Il servizio si installa per l'utente di cui esegue la "
                           "schedulazione, non come superutente.")));
}

plat::Error notInstalled()
{
    return plat::Error(plat::Lang::tr(QStringLiteral("IDS_SCHUNIT5"),
        QStringLiteral("Il servizio %1 non è installato (%2).")
            .arg(ServiceUnit::serviceName(), ServiceUnit::unitPath())));
}

} // namespace

void ServiceUnit::removeUnitFile(const QString& path, const QString& name)
{
    // Stops and disables the unit while its file still exists; if that throws, the file stays and
    // the removal can be tried again.
    systemctl({ QStringLiteral("disable"), QStringLiteral("--now"), name });
    // A file already gone is no error: only one that remains makes this throw.
    if (!QFile::remove(path) && QFileInfo::exists(path))
        throw plat::FileError(path,
            plat::Lang::tr(
                QStringLiteral("IDS_SCHUNIT6"), QStringLiteral("Impossibile eliminare il file %1"))
                .arg(path));
}

void ServiceUnit::install(const QString& programPath)
{
    refusePrivileged(Privileged);
    const bool shipped = usesShippedUnit(programPath);
    // Built before anything is removed or written, so a path unitText rejects leaves the present
    // installation untouched.
    const QByteArray text = shipped ? QByteArray() : unitText(programPath).toUtf8();
    const QString path = unitPath();
    const QString older = plat::joinPath(unitFolder(), olderUnitFileName());
    if (QFileInfo::exists(older))
        removeUnitFile(older, olderUnitFileName());
    if (shipped) {
        if (QFileInfo::exists(path))
            removeUnitFile(path, unitFileName());
    } else {
        plat::Folders::ensureFolder(unitFolder());
        plat::saveFileAtomically(
            path, [&](QIODevice& out) { out.write(text); }, QStringLiteral("unit file"));
    }
    // The reload makes the user manager read the changed files before enable; enable without --now
    // does not start the unit, which is left to start().
    systemctl({ QStringLiteral("daemon-reload") });
    systemctl({ QStringLiteral("enable"), unitFileName() });
}

void ServiceUnit::uninstall()
{
    if (!isInstalled())
        throw notInstalled();
    const QString path = unitPath();
    // With no file in the user's folder, isInstalled can only have found the shipped unit, which
    // is disabled by name.
    if (QFileInfo::exists(path))
        removeUnitFile(path, unitFileName());
    else
        systemctl({ QStringLiteral("disable"), QStringLiteral("--now"), unitFileName() });
    systemctl({ QStringLiteral("daemon-reload") });
}

void ServiceUnit::start()
{
    if (!isInstalled())
        throw notInstalled();
    systemctl({ QStringLiteral("start"), unitFileName() });
}
