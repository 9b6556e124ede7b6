#pragma once
// What the whole-run benchmarks share: an endpoint with its kind list, the reference tools
// run as programs, and the settings of the test servers.

#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>

#include <cstdio>
#include <memory>

namespace bench {

// One side of an import with the kinds it may be given.
struct Side {
    Side(const char* name, TTipoLista side)
        : imp(&owner)
    {
        imp.SetName(QString::fromLatin1(name));
        imp.SetTipoLista(side);
        imp.SetOrgDriver(&kinds);
        imp.SetActive(true);
    }
    ~Side() { imp.SetActive(false); }
    void choose(const char* caption)
    {
        kinds.choose(QString::fromLatin1(caption));
        imp.TipoDriver = QString::fromLatin1(caption);
    }
    QObject owner;
    ChoiceListModel kinds;
    TImporter imp;
};

// Seconds the program took, or -1 when it failed.
inline double runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(
            stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return -1;
    }
    return t.elapsed() / 1000.0;
}

inline QString env(const char* name)
{
    return QString::fromUtf8(qgetenv(name));
}

// An open connection to the test server whose settings are in CALPURNA_TEST_<prefix>_*
// (PG, MARIADB); null when they are not set.
inline std::unique_ptr<plat::Connection> serverConnection(const char* driver, const char* prefix)
{
    const QString p = QStringLiteral("CALPURNA_TEST_%1_").arg(QString::fromLatin1(prefix));
    auto get = [&](const char* what) { return env(qPrintable(p + QString::fromLatin1(what))); };
    if (get("HOST").isEmpty())
        return nullptr;
    auto c = std::make_unique<plat::Connection>();
    c->setDriverName(QString::fromLatin1(driver));
    c->setParamValue(QStringLiteral("Server"), get("HOST"));
    c->setParamValue(QStringLiteral("Port"), get("PORT"));
    c->setParamValue(QStringLiteral("Database"), get("DATABASE"));
    c->setParamValue(QStringLiteral("User_Name"), get("USER"));
    c->setParamValue(QStringLiteral("Password"), get("PASSWORD"));
    c->Open();
    return c;
}

} // namespace bench
