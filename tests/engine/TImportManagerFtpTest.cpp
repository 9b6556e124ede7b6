// Upload of result files against a real FTP server (pyftpdlib) on loopback, started by the
// fixture for each test in a folder of its own.

#include "common/TestFiles.h"
#include "common/TestSupport.h"
#include "endpoints/core/StatusSink.h"
#include "platform/rtl/Error.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace timportmanagerftptest {

using testsupport::fileBytes;
using testsupport::writeFile;

namespace {

const QString kUser = QStringLiteral("uploader");
// TearDown looks for this value in every log line and label text, so it must be a string that no
// ordinary message would contain.
const QString kPassword = QStringLiteral("S3cr3t-pw!");

// Keeps every text set, not just the last, so tests can check the steps in between and search all
// of them for the password.
class RecordingLabel : public StatusSink {
public:
    void setText(const QString& text) override { texts << text; }
    QString text() const override { return texts.isEmpty() ? QString() : texts.last(); }
    QStringList texts;
};

// Port 0 lets the system pick an unused port. The probe closes on return, which leaves the port
// free for the FTP server to bind, or with no listener at all for the unreachable case.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QString python()
{
    // The Debian interpreter: the one that sees python3-pyftpdlib.
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

// A pyftpdlib server with one writable account rooted in a temporary folder.
class FtpServer {
public:
    // Returns once the server accepts connections, or after giving up. It doesn't fail the test
    // itself: SetUp checks ready() and reports failure().
    FtpServer()
    {
        m_port = freePort();
        // collect() reads one stream only, so error output is merged into it and reaches m_log as
        // well.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(python(),
            { QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"),
                QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(m_port),
                QStringLiteral("-d"), m_root.path(), QStringLiteral("-u"), kUser,
                QStringLiteral("-P"), kPassword, QStringLiteral("-w") });
        QElapsedTimer waited;
        waited.start();
        // A server still starting up refuses the connection, so the attempt is repeated every 50
        // ms for up to 20 seconds, unless the process is seen to have ended.
        while (waited.elapsed() < 20000 && m_process.state() != QProcess::NotRunning) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, quint16(m_port));
            if (socket.waitForConnected(200)) {
                socket.disconnectFromHost();
                // Sessions are counted from here on: the probe's must be in the log first.
                m_ready = sessionsClosed(1);
                break;
            }
            QThread::msleep(50);
        }
    }
    ~FtpServer()
    {
        // The server is asked to stop and is killed only if it hasn't done so within 5 seconds.
        // The last wait collects a killed process, so that nothing still uses the root folder when
        // it is deleted.
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }

    bool ready() const { return m_ready; }
    QString failure()
    {
        collect();
        return QStringLiteral("the FTP server did not start (is python3-pyftpdlib installed? "
                              "scripts/install-deps): ")
            + m_log;
    }
    int port() const { return m_port; }
    // Host and port joined as SendFileFtp takes them, in one text.
    QString host() const { return QStringLiteral("127.0.0.1:") + QString::number(m_port); }
    QString root() const { return m_root.path(); }

    // The server's log so far.
    const QString& log()
    {
        collect();
        return m_log;
    }
    // Counts over the whole log, which includes the constructor's probe. Tests therefore note the
    // count before an upload and expect one more after it.
    int opened() { return int(log().count(QStringLiteral("FTP session opened"))); }
    int closed() { return int(log().count(QStringLiteral("FTP session closed"))); }
    // Waits until the server has logged the end of its first total sessions; true when
    // exactly that many were opened and all of them are closed.
    bool sessionsClosed(int total)
    {
        QElapsedTimer waited;
        waited.start();
        // closed() reads new output on each pass, and waitForReadyRead lets the process deliver
        // it, since no event loop runs here.
        while (closed() < total && waited.elapsed() < 10000)
            m_process.waitForReadyRead(100);
        // An upload that opened a second connection would push opened() past total and give false,
        // even with all sessions closed.
        return opened() == total && closed() == total;
    }

private:
    // readAll empties the process's buffer, so the text is kept in m_log, where the counts can go
    // over it again.
    void collect() { m_log += QString::fromUtf8(m_process.readAll()); }

    // Declared before m_process, so the folder is deleted only after the process object is gone.
    QTemporaryDir m_root;
    QProcess m_process;
    QString m_log;
    int m_port = 0;
    bool m_ready = false;
};

// A result file whose bytes an ASCII-mode transfer would change: CR LF and lone LF line
// ends, a NUL, bytes above 127; larger than one read of the upload.
QByteArray resultBytes()
{
    QByteArray data("{\"rows\":[\r\n");
    // Each line takes 26 to 30 bytes, depending on the digits of i, so the loop alone makes about
    // 589,000 bytes.
    for (int i = 0; i < 20000; ++i)
        data += "{\"n\":" + QByteArray::number(i) + ",\"t\":\"a\\u00e8\xc3\xa8\"},\r\n";
    data += "\n\x00\xff\r\r\n]}\r\n";
    data.append('\0');
    return data;
}

// Each test has a server, a local folder and an import manager of its own, with the manager's log
// and label captured in memo and label. The tests call SendFileFtp, directly or through failureOf,
// then compare what the server holds and logged with what the manager reported.
class FtpUpload : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a missing server shows as
        // this message and not as a failed upload.
        ASSERT_TRUE(server.ready()) << server.failure().toStdString();
        pm.MemoInfo = &memo;
        pm.LabelInfo = &label;
        // The file lies two folders deep, so a test can tell that only its bare name is used on
        // the server.
        localFile = local.filePath(QStringLiteral("out/run/Result.CJSON"));
        writeFile(localFile, resultBytes());
    }
    // Runs after every test, including those whose upload fails, so no path through the upload may
    // write the password to the log or the label.
    void TearDown() override
    {
        for (const QString& line : memo.FullList())
            EXPECT_FALSE(line.contains(kPassword)) << line.toStdString();
        for (const QString& text : label.texts)
            EXPECT_FALSE(text.contains(kPassword)) << text.toStdString();
    }

    // The upload's failure; fails the test when the upload succeeds.
    QString failureOf(const QString& host, const QString& password, const QString& folder)
    {
        // Only plat::Error counts as the expected failure; an exception of another type escapes
        // and fails the test. The upload uses the member localFile, so a test can point it
        // elsewhere first.
        try {
            pm.SendFileFtp(localFile, host, kUser, password, folder);
        } catch (const plat::Error& e) {
            return e.message();
        }
        // This marks the test as failed without ending it, and the caller goes on with an empty
        // message.
        ADD_FAILURE() << "the upload did not fail";
        return {};
    }

    QStringList linesStartingWith(const QString& prefix) const
    {
        QStringList found;
        for (const QString& line : memo.FullList())
            if (line.startsWith(prefix))
                found << line;
        return found;
    }

    // The server starts while the fixture is being constructed, before SetUp asks whether it is
    // ready.
    FtpServer server;
    QTemporaryDir local;
    QString localFile;
    TImportManager pm;
    TMemoReport memo;
    RecordingLabel label;
};

struct FolderCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    const char* folder;
    const char* existing; // folders present before the upload, below the server root
    const char* arrives; // where the file must arrive, below the server root
};

// GoogleTest finds this by argument type and prints the case name. Without it, it would print the
// struct's raw bytes, which are pointers here.
void PrintTo(const FolderCase& c, std::ostream* os)
{
    *os << c.name;
}

class FtpUploadFolders : public FtpUpload, public ::testing::WithParamInterface<FolderCase> { };

TEST_P(FtpUploadFolders, FileArrivesByteForByteUnderItsBareName)
{
    const FolderCase& c = GetParam();
    // Empty text means that the server starts with no folders.
    if (*c.existing) {
        ASSERT_TRUE(QDir(server.root()).mkpath(QString::fromUtf8(c.existing)));
    }
    // A file of that name already there is replaced, not appended to.
    const QString target = server.root() + u'/' + QString::fromUtf8(c.arrives);
    // The parent folder exists beforehand only in the Existing and LoginFolder cases, so those two
    // test the replacement. Appending would leave 300,000 bytes of 'x' in front of the result.
    if (QDir(QFileInfo(target).absolutePath()).exists())
        writeFile(target, QByteArray(300000, 'x'));
    const int sessionsBefore = server.opened();

    pm.SendFileFtp(localFile, server.host(), kUser, kPassword, QString::fromUtf8(c.folder));

    EXPECT_EQ(fileBytes(target), resultBytes());
    // The whole list is compared, so entering or creating folders must not add lines of its own.
    EXPECT_EQ(memo.FullList(),
        QStringList({ QStringLiteral("Tentativo di connessione FTP in corso.."),
            QStringLiteral("Connessione stabilita"),
            QStringLiteral("Trasferimento FTP terminato") }));
    // The text before the last one. value() gives an empty text when the index is out of range, so
    // too few label texts fail the comparison instead of stopping the program.
    EXPECT_EQ(label.texts.value(label.texts.size() - 2), QStringLiteral("Upload ") + localFile);
    EXPECT_EQ(label.text(), QStringLiteral("End Uploading..close"));
    EXPECT_EQ(pm.ftpServer.Host, server.host());
    EXPECT_EQ(pm.ftpServer.Username, kUser);
    // One connection for the whole upload, closed at its end.
    EXPECT_TRUE(server.sessionsClosed(sessionsBefore + 1)) << server.log().toStdString();
}

// The folder may come with or without a leading slash, and repeated slashes count as one:
// "//web//x/" leads to web/x. An empty folder leaves the file where the login lands.
INSTANTIATE_TEST_SUITE_P(FtpUpload, FtpUploadFolders,
    ::testing::Values(FolderCase { "NewNested", "web/site/data", "", "web/site/data/Result.CJSON" },
        FolderCase { "PartlyExisting", "//web//x/", "web", "web/x/Result.CJSON" },
        FolderCase { "Existing", "/exist/inner", "exist/inner", "exist/inner/Result.CJSON" },
        FolderCase { "LoginFolder", "", "", "Result.CJSON" }),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

TEST_F(FtpUpload, RefusedLoginIsLoggedWithoutThePasswordAndRethrown)
{
    // TearDown looks only for the right password, so this test searches the message and the log
    // for the wrong one itself.
    const QString wrong = QStringLiteral("Wr0ng-Pa55word");
    const int sessionsBefore = server.opened();
    const QString message = failureOf(server.host(), wrong, QStringLiteral("web"));

    EXPECT_TRUE(message.contains(server.host())) << message.toStdString();
    // 530 is the FTP reply code for a login that was not accepted.
    EXPECT_TRUE(message.contains(QStringLiteral("530"))) << message.toStdString();
    EXPECT_FALSE(message.contains(wrong));
    const QStringList failed = linesStartingWith(QStringLiteral("Connessione FTP fallita"));
    ASSERT_EQ(failed.size(), 1) << memo.FullList().join(u'\n').toStdString();
    // The log line carries the same message that the caller gets in the exception.
    EXPECT_TRUE(failed[0].contains(message));
    for (const QString& line : memo.FullList())
        EXPECT_FALSE(line.contains(wrong)) << line.toStdString();
    EXPECT_EQ(label.text(), QStringLiteral("Connessione FTP fallita"));
    // No folder may be made before the login has succeeded.
    EXPECT_FALSE(QDir(server.root() + QStringLiteral("/web")).exists());
    EXPECT_TRUE(server.sessionsClosed(sessionsBefore + 1)) << server.log().toStdString();
}

TEST_F(FtpUpload, FolderThatCanBeNeitherEnteredNorCreatedFailsAndClosesTheConnection)
{
    // A file where the folder should be: CWD and MKD both fail.
    writeFile(server.root() + QStringLiteral("/blocked"), "not a folder");
    const int sessionsBefore = server.opened();
    const QString message = failureOf(server.host(), kPassword, QStringLiteral("blocked/inner"));

    // The path in the message has the form FtpDirPaths gives, with a slash at both ends.
    EXPECT_TRUE(message.contains(QStringLiteral("/blocked/"))) << message.toStdString();
    // A failure after the login is logged under the same heading as a failed connection.
    EXPECT_EQ(linesStartingWith(QStringLiteral("Connessione FTP fallita")).size(), 1);
    EXPECT_TRUE(linesStartingWith(QStringLiteral("Trasferimento FTP terminato")).isEmpty());
    EXPECT_TRUE(server.sessionsClosed(sessionsBefore + 1)) << server.log().toStdString();
}

// FTP commands end at a line break, so this name sent as it stands would reach the server as three
// commands, the second of them creating a folder.
TEST_F(FtpUpload, LineBreakInAFolderNameSendsNoCommand)
{
    const int sessionsBefore = server.opened();
    const QString message
        = failureOf(server.host(), kPassword, QStringLiteral("web\r\nMKD /injected\r\nCWD /web"));

    EXPECT_FALSE(message.isEmpty());
    EXPECT_FALSE(QDir(server.root() + QStringLiteral("/injected")).exists());
    // Not even the harmless part before the first line break may be acted on.
    EXPECT_FALSE(QDir(server.root() + QStringLiteral("/web")).exists());
    // The connection had been opened by then, so it must also be closed again.
    EXPECT_TRUE(server.sessionsClosed(sessionsBefore + 1)) << server.log().toStdString();
}

TEST_F(FtpUpload, MissingLocalFileFailsBeforeConnecting)
{
    localFile = local.filePath(QStringLiteral("none.CJSON"));
    const int sessionsBefore = server.opened();
    const QString message = failureOf(server.host(), kPassword, QStringLiteral("web"));

    // The message names the local path, since that is what the user has to correct.
    EXPECT_TRUE(message.contains(localFile)) << message.toStdString();
    EXPECT_EQ(linesStartingWith(QStringLiteral("Connessione FTP fallita")).size(), 1);
    // An unchanged count shows that the local file is checked before the server is contacted.
    EXPECT_EQ(server.opened(), sessionsBefore);
}

// Hiding the run silences the log and the label only: the first upload still delivers the file,
// and the second, with a wrong password, still throws.
TEST_F(FtpUpload, SilentRunWritesNoLinesButStillFails)
{
    pm.SetImportazioneHide(true);
    pm.SendFileFtp(localFile, server.host(), kUser, kPassword, QStringLiteral("quiet"));
    EXPECT_EQ(fileBytes(server.root() + QStringLiteral("/quiet/Result.CJSON")), resultBytes());

    EXPECT_FALSE(failureOf(server.host(), QStringLiteral("wrong-one"), {}).isEmpty());
    EXPECT_TRUE(memo.FullList().isEmpty()) << memo.FullList().join(u'\n').toStdString();
    EXPECT_TRUE(label.texts.isEmpty());
}

// The texts are an empty host, one with a login in front, one with a path behind and one whose
// port is no number. Each must fail, and the message must not repeat the password from the second.
TEST_F(FtpUpload, InvalidHostTextIsRefusedWithoutConnecting)
{
    for (const QString& host : { QStringLiteral(""), QStringLiteral("user:pw@127.0.0.1"),
             QStringLiteral("127.0.0.1/other"), QStringLiteral("127.0.0.1:notaport") }) {
        const QString message = failureOf(host, kPassword, {});
        EXPECT_FALSE(message.isEmpty()) << host.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral(":pw"))) << message.toStdString();
    }
}

// A server that cannot be reached: nothing listens, or something accepts the connection and
// never answers. Both end with an error within the configured times.
TEST_F(FtpUpload, UnreachableServerFailsWithinTheTimeouts)
{
    pm.ftpServer.ConnectTimeout = 2;
    pm.ftpServer.ResponseTimeout = 2;

    // freePort has already closed its socket, so nothing listens on this port and the connection
    // is refused.
    const QString closedHost = QStringLiteral("127.0.0.1:") + QString::number(freePort());
    const QString refused = failureOf(closedHost, kPassword, QStringLiteral("web"));
    EXPECT_TRUE(refused.contains(closedHost)) << refused.toStdString();

    QTcpServer mute; // the kernel completes the handshake; no greeting ever comes
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost, 0));
    const QString muteHost = QStringLiteral("127.0.0.1:") + QString::number(mute.serverPort());
    // The connection itself succeeds here, so only the limit on waiting for a reply can end this
    // upload.
    const QString silent = failureOf(muteHost, kPassword, QStringLiteral("web"));
    EXPECT_TRUE(silent.contains(muteHost)) << silent.toStdString();

    // One line for each of the two attempts.
    EXPECT_EQ(linesStartingWith(QStringLiteral("Connessione FTP fallita")).size(), 2);
}

// The result has one path per level, each with a slash at both ends and parents before children,
// the order in which missing folders can be made one at a time.
TEST(FtpDirPaths, EveryFolderOnTheWayFromTheRoot)
{
    EXPECT_EQ(TImportManager::FtpDirPaths(QStringLiteral("web/site/data")),
        QStringList({ QStringLiteral("/web/"), QStringLiteral("/web/site/"),
            QStringLiteral("/web/site/data/") }));
    EXPECT_EQ(TImportManager::FtpDirPaths(QStringLiteral("//a//b//")),
        QStringList({ QStringLiteral("/a/"), QStringLiteral("/a/b/") }));
    // Slashes alone name no folder, so the list is empty, just as for an empty text.
    EXPECT_TRUE(TImportManager::FtpDirPaths(QStringLiteral("///")).isEmpty());
    EXPECT_TRUE(TImportManager::FtpDirPaths(QString()).isEmpty());
}

// Uses no fixture, since no server is needed: without a connection opened by an upload, the call
// must throw instead of trying to change folder.
TEST(FtpDirPaths, AttivaDirFtpNeedsAnOpenUpload)
{
    TImportManager pm;
    EXPECT_THROW(pm.AttivaDirFtp(QStringLiteral("web")), plat::Error);
}

} // namespace

} // namespace timportmanagerftptest
