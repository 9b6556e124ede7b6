#pragma once
// TRemoteDBConfig: the connection profile of the database a remote-table server publishes,
// with the server's two access keys (read/write and read-only), kept in a per-user folder:
// the active profile (FileConfig, "DovelConfig.txt"), named profiles ("<name>.prf") and the
// key file "RestServerApyKey.api". Nothing a profile holds in secret reaches a file in
// clear: the value of every secret line (a parameter whose name holds "password", "pwd",
// "secret", "token" or "key", wherever that name stands in the line's name) and both keys,
// in the profiles and in the key file, are sealed through the secrets hooks EncryptSecret
// and DecryptSecret, which the host assigns; without them nothing secret is written or read
// and the call throws. The files are written whole or not at all, for their owner only.
//
// Profile lines are "name=value", UTF-8 with a byte-order mark; the keys travel in a profile
// as "QVApyKeyRead=" and "QVApyKeyWrite=" lines. The dialogs TConfigDB and TConfigDB1 edit
// profiles through the routines below.

#include <QString>
#include <QStringList>
#include <functional>

class TRemoteDBConfig {
public:
    using SecretHook = std::function<QString(const QString&)>;

    QString EnviromentPath = QStringLiteral("APPDATA");
    QString INIForder;
    QString ApyKey; // read/write key
    QString ApyKeyRead; // read-only key
    QString FileConfig = QStringLiteral("DovelConfig.txt");
    // The secrets hooks: a secret value to its sealed text and back. DecryptSecret throws
    // plat::Error for a text it cannot open.
    SecretHook EncryptSecret;
    SecretHook DecryptSecret;

    static QString KeyReadName() { return QStringLiteral("QVApyKeyRead="); }
    static QString KeyWriteName() { return QStringLiteral("QVApyKeyWrite="); }

    // The folder of the profiles: the value of the environment variable EnviromentPath (the
    // user's data home when it is not set), the program's folder "calpurna", then INIForder.
    QString ProfileFolder() const;
    QString ActiveProfile() const;
    QString KeyFile() const;
    // The file of a named profile; empty for a name that is no plain file name (a path, "..",
    // a separator, a control character) or that is empty.
    QString NamedProfile(const QString& name) const;
    // Creates the profile folder (and its parents) when missing.
    void EnsureFolder() const;

    // Where the value of a secret line starts (after its "="); -1 for a line that holds no
    // secret.
    static int SecretValueStart(const QString& line);

    // The lines as a window shows them: each secret line's value replaced by one "*" a
    // character when mask is asked, the rest as they are. Nothing when target is null.
    static void CheckLoadConfig(const QStringList& lines, QStringList* target, bool mask);
    // Seals the value of every secret line in place, once: nothing when encrypted is already
    // true, which it is afterwards. An empty value stays empty.
    void CheckSaveConfig(QStringList& lines, bool& encrypted) const;
    // Stored lines to connection parameters: the key lines are taken out into ApyKey and
    // ApyKeyRead, every secret value is opened. keyRead and keyWrite, when given, receive the
    // keys instead of the properties.
    void CheckApyKey(QStringList& lines, QString* keyRead = nullptr, QString* keyWrite = nullptr);
    // Removes every key line.
    static void DeleteApyKey(QStringList& lines);

    // Writes lines as a profile at path: secret values sealed (unless encrypted says they
    // are), key lines replaced by the two keys given (none for an empty key), sealed.
    void SaveProfile(const QString& path, QStringList lines, bool& encrypted,
        const QString& keyRead, const QString& keyWrite) const;
    // The stored lines of a profile (values still sealed); empty when there is no file.
    static QStringList LoadLines(const QString& path);
    // The two keys to the key file, sealed.
    void SaveKeyFile(const QString& keyWrite, const QString& keyRead) const;

    // The dialog "TConfigDB" (input "config": this, as void*) of the four database kinds.
    // True when the profile was applied.
    bool Config();
    // The connection dialog "TConfigDB1" (inputs "config", "connection": this and a
    // plat::Connection, as void*; "caption"): the profile's lines with the two keys; on OK the
    // keys the dialog ends with become ApyKey and ApyKeyRead. True on OK.
    bool Config1(void* connection, const QString& caption);

    // Makes the profile at path the active one, with the key file beside it ("<name>.api")
    // when there is one, whose keys become ApyKey and ApyKeyRead. False when path does not
    // exist. File errors throw.
    bool OpenProfile(const QString& path);

    // ---- The four database kinds of the dialog TConfigDB ----
    // Its profile layout: "Database=", "User_Name=", "Password=" (sealed) by position, then
    // the further parameter lines, one of which is "DriverID=".
    struct KindFields {
        QString database;
        QString user;
        QString password; // open
        QStringList params;
    };
    // "Firebird", "Interbase", "Oracle", "MSSQLServer" (kinds 0 to 3).
    static QStringList KindNames();
    // The kind the first of the lines that is exactly "DriverID=Ora", "=FB", "=IB" or
    // "=MSSQL" names; -1 when none is.
    static int KindOfLines(const QStringList& lines);
    // The kind of a "DriverID" value; -1 for another one.
    static int KindOfDriver(const QString& driverId);
    // The fields a kind starts from. The default passwords are settings ("RemoteDBPassword"
    // and "RemoteDBPasswordOra" under the maker's key of the settings store), so that an
    // installation sets its own.
    static KindFields Defaults(int kind);
    // The open lines of the layout to its fields (a line without its name taken whole).
    static KindFields FieldsOfLines(const QStringList& lines);
    static QStringList LinesOfFields(const KindFields& fields);
    // The statement the connection test lists tables with; empty when the test only
    // connects.
    static QString TestQuery(int kind);
    // Writes fields as the active profile in the layout above; the key lines the profile
    // had are kept.
    void SaveKindProfile(const KindFields& fields) const;
    // The active profile's fields, the password opened; nothing when there is no profile.
    KindFields LoadKindProfile(QStringList* lines = nullptr) const;

private:
    QString seal(const QString& value) const;
    QString open(const QString& sealed) const;
};
