#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QProcess>
#include <QSet>
#include <cstdio>

namespace testsupport {

namespace {
const char* const kFolderVars[]
    = { "CALPURNA_USER_DIR", "CALPURNA_SHARED_DIR", "CALPURNA_PROGRAM_DIR", "CALPURNA_TEMP_DIR" };
const char* const kFolderNames[] = { "user", "shared", "program", "temp" };

QString sourceDir()
{
    QString src = qEnvironmentVariable("CALPURNA_SOURCE_DIR");
    if (src.isEmpty())
        src = QStringLiteral(CALPURNA_TEST_SOURCE_DIR);
    return src;
}

// What sets this test program's databases apart from the others': its file name, less the
// "test_" every test program starts with (test_engine works in calpurna_test_engine).
QString programTag()
{
    QString name = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath())
                       .fileName()
                       .toLower();
    if (name.startsWith(QLatin1String("test_")))
        name = name.mid(5);
    QString tag;
    for (const QChar ch : name)
        tag += (ch.unicode() < 128 && ch.isLetterOrNumber()) ? ch : u'_';
    return tag.left(40);
}

// The database of this program on the server of kind, from the database the servers' script
// names: calpurna_test becomes calpurna_test_engine, Firebird's calpurna_test.fdb beside it
// calpurna_test_engine.fdb.
QString programDatabase(const QString& kind, const QString& shared)
{
    if (kind == QLatin1String("FB")) {
        const QFileInfo file(shared);
        return file.path() + u'/' + file.completeBaseName() + u'_' + programTag() + u'.'
            + file.suffix();
    }
    return shared + u'_' + programTag();
}

// Makes sure this program's databases are on the servers: the servers' script makes them the
// first time one of the program's tests asks, and marks each done. The processes of one
// program (ctest runs each test in one) take turns through a lock file, so only the first
// makes them. Says on stderr why they could not be made; the test then fails on connecting.
void makeProgramDatabases(const QString& kind)
{
    static QMutex mutex;
    static QSet<QString> asked;
    const QMutexLocker locked(&mutex);
    if (asked.contains(kind))
        return;
    asked.insert(kind);
    QString servers = qEnvironmentVariable("CALPURNA_TEST_SERVERS_DIR");
    if (servers.isEmpty())
        servers = sourceDir() + QStringLiteral("/build/test-servers");
    const QString marks = servers + QStringLiteral("/databases");
    const QString tag = programTag();
    const QString mark = marks + u'/' + kind.toLower() + u'/' + tag;
    if (QFileInfo::exists(mark))
        return;
    QDir().mkpath(marks);
    QLockFile turn(marks + u'/' + tag + QStringLiteral(".lock"));
    // Stale only when its process is gone: making them can take longer than any fixed age.
    turn.setStaleLockTime(0);
    if (!turn.tryLock(300000)) {
        std::fprintf(stderr, "test databases: %s is locked\n", qPrintable(turn.fileName()));
        return;
    }
    if (QFileInfo::exists(mark))
        return;
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(sourceDir() + QStringLiteral("/scripts/test-servers"),
        { QStringLiteral("databases"), tag });
    const bool finished = script.waitForFinished(300000);
    if (!finished || script.exitCode() != 0 || !QFileInfo::exists(mark))
        std::fprintf(stderr, "test databases: scripts/test-servers databases %s failed: %s\n",
            qPrintable(tag), script.readAll().constData());
}
} // namespace

ScopedFolders::ScopedFolders()
{
    for (int i = 0; i < 4; ++i) {
        const QString var = QString::fromLatin1(kFolderVars[i]);
        m_saved.insert(var, qgetenv(kFolderVars[i]));
        const QString path = m_dir.path() + QLatin1Char('/') + QLatin1String(kFolderNames[i]);
        QDir().mkpath(path);
        qputenv(kFolderVars[i], path.toUtf8());
    }
}

ScopedFolders::~ScopedFolders()
{
    for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
        if (it.value().isEmpty())
            qunsetenv(it.key().toLatin1().constData());
        else
            qputenv(it.key().toLatin1().constData(), it.value());
    }
}

QString ScopedFolders::user() const
{
    return root() + QStringLiteral("/user");
}
QString ScopedFolders::shared() const
{
    return root() + QStringLiteral("/shared");
}
QString ScopedFolders::program() const
{
    return root() + QStringLiteral("/program");
}
QString ScopedFolders::temp() const
{
    return root() + QStringLiteral("/temp");
}

std::optional<ServerSettings> serverSettings(const QString& kind)
{
    const QByteArray prefix = "CALPURNA_TEST_" + kind.toUpper().toLatin1() + "_";
    const QByteArray host = qgetenv(prefix + "HOST");
    if (host.isEmpty())
        return std::nullopt;
    ServerSettings s;
    s.host = QString::fromUtf8(host);
    s.port = qEnvironmentVariableIntValue(prefix + "PORT");
    s.user = QString::fromUtf8(qgetenv(prefix + "USER"));
    s.password = QString::fromUtf8(qgetenv(prefix + "PASSWORD"));
    const QString upper = kind.toUpper();
    makeProgramDatabases(upper);
    s.database = programDatabase(upper, QString::fromUtf8(qgetenv(prefix + "DATABASE")));
    return s;
}

QString fixturePath(const QString& area, const QString& name)
{
    return sourceDir() + QStringLiteral("/tests/") + area + QStringLiteral("/fixtures/") + name;
}

} // namespace testsupport
