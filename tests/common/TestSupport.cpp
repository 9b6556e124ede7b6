#include "TestSupport.h"

#include <QDir>

namespace testsupport {

namespace {
const char* const kFolderVars[] = {"CALPURNA_USER_DIR", "CALPURNA_SHARED_DIR",
                                   "CALPURNA_PROGRAM_DIR", "CALPURNA_TEMP_DIR"};
const char* const kFolderNames[] = {"user", "shared", "program", "temp"};
}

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

QString ScopedFolders::user() const { return root() + QStringLiteral("/user"); }
QString ScopedFolders::shared() const { return root() + QStringLiteral("/shared"); }
QString ScopedFolders::program() const { return root() + QStringLiteral("/program"); }
QString ScopedFolders::temp() const { return root() + QStringLiteral("/temp"); }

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
    s.database = QString::fromUtf8(qgetenv(prefix + "DATABASE"));
    return s;
}

QString fixturePath(const QString& area, const QString& name)
{
    QString src = qEnvironmentVariable("CALPURNA_SOURCE_DIR");
    if (src.isEmpty())
        src = QStringLiteral(CALPURNA_TEST_SOURCE_DIR);
    return src + QStringLiteral("/tests/") + area + QStringLiteral("/fixtures/") + name;
}

} // namespace testsupport
