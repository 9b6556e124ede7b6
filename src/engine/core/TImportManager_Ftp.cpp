// Upload of a run's result file to an FTP server, through libcurl.
//
// One curl handle lives for one SendFileFtp call, so every step (login, the folder walk,
// the upload) runs on the same connection, and destroying the handle closes it on every
// path. The transfer is binary (ASCII mode would rewrite the file's line ends), passive
// unless configured otherwise, and encrypted whenever the server accepts AUTH TLS. The
// password goes to curl as an option of its own: it is never part of the URL, of a command
// text or of a message.

#include "project/core/TImportManager.h"

#include "endpoints/core/StatusSink.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "runlog/core/TMemoReport.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <curl/curl.h>
#include <mutex>

// The connection of one upload: the manager points at it while SendFileFtp runs, so that
// AttivaDirFtp works on the same connection.
struct FtpSession {
    CURL* curl = nullptr;
    QByteArray baseUrl; // "ftp://host:port/": the login folder
    QString hostText; // host:port as messages name it
    QString password; // only to keep it out of messages
    char errorBuffer[CURL_ERROR_SIZE] = {};

    FtpSession() = default;
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;
    // Sends QUIT and closes the connection.
    ~FtpSession()
    {
        if (curl)
            curl_easy_cleanup(curl);
        password.fill(QChar(u'\0'));
    }

    // The cause of the last failure, with any echo of the password masked (a server may
    // repeat what it was sent).
    QString cause(CURLcode code) const
    {
        QString text = errorBuffer[0] ? QString::fromUtf8(errorBuffer)
                                      : QString::fromUtf8(curl_easy_strerror(code));
        if (!password.isEmpty())
            text.replace(password, QStringLiteral("***"));
        return text;
    }

    CURLcode perform()
    {
        errorBuffer[0] = '\0';
        return curl_easy_perform(curl);
    }

    // The code of the server's last reply; 0 when none was read.
    long replyCode() const
    {
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        return code;
    }

    // Runs the raw commands on the connection, transferring nothing.
    CURLcode commands(const QStringList& lines)
    {
        curl_slist* list = nullptr;
        for (const QString& line : lines)
            list = curl_slist_append(list, line.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_URL, baseUrl.constData());
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(curl, CURLOPT_QUOTE, list);
        const CURLcode code = perform();
        curl_easy_setopt(curl, CURLOPT_QUOTE, nullptr);
        curl_slist_free_all(list);
        return code;
    }
};

namespace {

// Not named tr: inside the members QObject::tr would be found first.
QString ftpText(const char* id, const char* italian)
{
    return plat::Lang::tr(QString::fromLatin1(id), QString::fromUtf8(italian));
}

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool hasControlChar(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// "host:port" for the URL. The host text may carry its own port, a leading "ftp://" or a
// trailing "/"; user names, paths and other URL parts are refused, since they would
// change which server or account the upload reaches.
QString hostAndPort(const QString& hostText, int defaultPort)
{
    QString host = hostText.trimmed();
    if (host.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive))
        host = host.mid(6);
    while (host.endsWith(u'/'))
        host.chop(1);
    const auto invalid = [&] {
        // What precedes an "@" may be a password: it is not repeated.
        const qsizetype at = hostText.lastIndexOf(u'@');
        const QString shown = at < 0 ? hostText : QStringLiteral("***") + hostText.mid(at);
        return plat::Error(
            ftpText("IDS_FTPHOST", "Indirizzo del server FTP non valido: %1").arg(shown));
    };
    if (host.isEmpty() || hasControlChar(host))
        throw invalid();
    for (QChar c : QStringLiteral(" /\\@?#%"))
        if (host.contains(c))
            throw invalid();
    const QString port = QString::number(defaultPort);
    if (host.startsWith(u'[')) {
        const qsizetype close = host.indexOf(u']');
        if (close < 0)
            throw invalid();
        return close == host.size() - 1 ? host + u':' + port : host;
    }
    const qsizetype colons = host.count(u':');
    if (colons == 0)
        return host + u':' + port;
    if (colons > 1) // a bare IPv6 address
        return u'[' + host + QStringLiteral("]:") + port;
    bool ok = false;
    const int own = host.mid(host.indexOf(u':') + 1).toInt(&ok);
    if (!ok || own <= 0 || own > 65535)
        throw invalid();
    return host;
}

size_t readLocalFile(char* buffer, size_t size, size_t count, void* userData)
{
    const qint64 n = static_cast<QFile*>(userData)->read(buffer, qint64(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

} // namespace

QStringList TImportManager::FtpDirPaths(const QString& folder)
{
    QStringList paths;
    QString path = QStringLiteral("/");
    for (const QString& part : folder.split(u'/', Qt::SkipEmptyParts)) {
        path += part + u'/';
        paths << path;
    }
    return paths;
}

void TImportManager::AttivaDirFtp(const QString& folder)
{
    if (!m_ftpSession)
        throw plat::Error(ftpText("IDS_FTPNOCONN", "Nessuna connessione FTP aperta"));
    FtpSession& session = *m_ftpSession;
    // A line break in a folder name would end the command and start another.
    if (hasControlChar(folder))
        throw plat::Error(
            ftpText("IDS_FTPBADDIR", "Nome di cartella FTP non valido: %1").arg(folder));
    for (const QString& path : FtpDirPaths(folder)) {
        // "*" lets curl go on when the folder is missing (a failed command would cost the
        // connection); the reply code tells whether it was entered.
        if (session.commands({ QStringLiteral("*CWD ") + path }) == CURLE_OK
            && session.replyCode() / 100 == 2)
            continue;
        const CURLcode code
            = session.commands({ QStringLiteral("MKD ") + path, QStringLiteral("CWD ") + path });
        if (code != CURLE_OK)
            throw plat::Error(ftpText("IDS_FTPDIR", "Cartella FTP %1 su %2 non accessibile: %3")
                                  .arg(path, session.hostText, session.cause(code)));
    }
}

void TImportManager::SendFileFtp(const QString& file, const QString& host, const QString& user,
    const QString& password, const QString& folder)
{
    ftpServer.Host = host;
    ftpServer.Username = user;
    const bool silent = Importazione_hide();
    const auto label = [&](const QString& text) {
        if (!silent && LabelInfo)
            LabelInfo->setText(text);
    };
    const auto log = [&](const QString& text) {
        if (!silent && MemoInfo)
            MemoInfo->AddR(text);
    };

    const QString attempt = ftpText("IDS_IM33", "Tentativo di connessione FTP in corso..");
    label(attempt);
    log(attempt);

    try {
        QFile local(file);
        if (!local.open(QIODevice::ReadOnly))
            throw plat::FileError(file,
                ftpText("IDS_FTPFILE", "File da inviare non leggibile: %1 (%2)")
                    .arg(file, local.errorString()));
        const QString name = QFileInfo(file).fileName();
        if (name.isEmpty() || hasControlChar(name))
            throw plat::FileError(file,
                ftpText("IDS_FTPNAME", "Nome di file non valido per l'invio FTP: %1").arg(file));

        initCurlOnce();
        FtpSession session;
        session.hostText = hostAndPort(ftpServer.Host, ftpServer.Port);
        session.baseUrl = "ftp://" + session.hostText.toUtf8() + '/';
        session.password = password;
        session.curl = curl_easy_init();
        if (!session.curl)
            throw plat::Error(ftpText("IDS_FTPINIT", "Client FTP non disponibile"));
        CURL* curl = session.curl;
        const QByteArray userBytes = ftpServer.Username.toUtf8();
        QByteArray passwordBytes = password.toUtf8();
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, session.errorBuffer);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(curl, CURLOPT_USERNAME, userBytes.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, passwordBytes.constData());
        passwordBytes.fill('\0'); // curl keeps its own copy
        curl_easy_setopt(
            curl, CURLOPT_USE_SSL, long(ftpServer.UseTls ? CURLUSESSL_TRY : CURLUSESSL_NONE));
        curl_easy_setopt(curl, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(ftpServer.ConnectTimeout));
        curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(ftpServer.ResponseTimeout));
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, long(ftpServer.LowSpeedLimit));
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(ftpServer.LowSpeedTime));
        if (!ftpServer.Passive) {
            curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
            curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, long(ftpServer.ConnectTimeout) * 1000);
        }
        curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
        curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));

        // Connecting and logging in, nothing transferred.
        curl_easy_setopt(curl, CURLOPT_URL, session.baseUrl.constData());
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        if (const CURLcode code = session.perform(); code != CURLE_OK)
            throw plat::Error(
                ftpText("IDS_FTPCONN", "Connessione FTP a %1 (utente %2) non riuscita: %3")
                    .arg(session.hostText, ftpServer.Username, session.cause(code)));

        struct SessionScope {
            FtpSession*& slot;
            ~SessionScope() { slot = nullptr; }
        } scope { m_ftpSession };
        m_ftpSession = &session;
        AttivaDirFtp(folder);

        const QString connected = ftpText("IDS_IM34", "Connessione stabilita");
        log(connected);
        label(connected);
        label(QStringLiteral("Upload ") + file);

        // The target named from the server's root, so that the file lands in the folder just
        // walked even if curl has to log in again.
        QByteArray target = session.baseUrl;
        const QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
        if (!parts.isEmpty()) {
            target += "%2F";
            for (const QString& part : parts)
                target += QUrl::toPercentEncoding(part) + '/';
        }
        target += QUrl::toPercentEncoding(name);
        const qint64 size = local.size();
        curl_easy_setopt(curl, CURLOPT_URL, target.constData());
        curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_APPEND, 0L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &readLocalFile);
        curl_easy_setopt(curl, CURLOPT_READDATA, &local);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
        CURLcode code = session.perform();
        curl_off_t sent = 0;
        if (code == CURLE_OK)
            curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &sent);
        if (code != CURLE_OK || sent != size) {
            const QString cause = code != CURLE_OK
                ? session.cause(code)
                : ftpText("IDS_FTPSHORT", "inviati %1 byte su %2").arg(sent).arg(size);
            const QString where
                = parts.isEmpty() ? QStringLiteral(".") : u'/' + parts.join(u'/') + u'/';
            throw plat::Error(ftpText("IDS_FTPPUT", "Invio FTP di %1 in %2 su %3 non riuscito: %4")
                                  .arg(name, where, session.hostText, cause));
        }
        label(QStringLiteral("End Uploading..close"));
        log(ftpText("IDS_IM35", "Trasferimento FTP terminato"));
    } catch (const plat::Error& e) {
        const QString failed = ftpText("IDS_IM36", "Connessione FTP fallita");
        label(failed);
        log(failed + QStringLiteral(": ") + e.message());
        throw;
    }
}
