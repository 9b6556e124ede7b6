#pragma once
// The background check for a newer published version of the program: the core of the update
// panel. One GET of the version file (through the proxy of proxy.ini when it is on), with a
// time limit, on the caller's thread's event loop, so the window never waits on it. When the
// file names a version greater than CurVersion, updateAvailable() is raised; an equal, older
// or unreadable version raises nothing. Every step and error goes to OnMessage, which the
// main window adds to its log: being offline is one quiet line there.
//
// Nothing is downloaded or started: the panel says that a new version exists and where to
// get it.

#include "app/core/VersionFile.h"

#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

class UpdateCheck : public QObject {
    Q_OBJECT

public:
    explicit UpdateCheck(QObject* parent = nullptr);
    ~UpdateCheck() override;

    // The address of the version file; empty means no check (nothing is asked).
    QString FileVersionHttp;
    // The 64-bit edition's version file: kept for the settings, never read by this program.
    QString FileVersionHttp64;
    // The running program's version.
    QString CurVersion;
    // Milliseconds one check may take before it is given up.
    int TimeoutMs = 10000;

    // Starts one check; a check still running is abandoned for the new one.
    void CheckUpdate();
    bool isRunning() const { return m_reply != nullptr; }
    // The fields of the last version file read.
    const VersionFile& versionFile() const { return m_file; }

    // The version file's address from lotrax.ini ([Main] UpdateURL); empty when not set.
    static QString settingsAddress();
    // The version of this build of the program.
    static QString programVersion();

signals:
    void OnMessage(const QString& text);
    void updateAvailable();
    // Raised after every check, whatever its outcome.
    void checkEnded();

private:
    void finished(QNetworkReply* reply);

    QNetworkAccessManager* m_net = nullptr;
    QNetworkReply* m_reply = nullptr; // the check running, owned by m_net
    VersionFile m_file;
};
