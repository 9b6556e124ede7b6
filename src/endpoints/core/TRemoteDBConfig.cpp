/*
 * Turns database connection profiles between text files, lists of "name=value" lines and the
 * fields of a dialog, with secret values sealed on the way out and opened on the way in. Reading
 * goes through LoadLines, which leaves values sealed; CheckApyKey or LoadKindProfile then opens
 * them. Writing seals through CheckSaveConfig and ends in writeLines. Both directions depend on
 * the two hooks, and each path on EnviromentPath, INIForder and FileConfig, so a host sets these
 * before the first call. ApyKey and ApyKeyRead hold the opened keys between calls.
 */
#include "endpoints/core/TRemoteDBConfig.h"

#include "platform/rtl/Error.h"
#include "platform/rtl/SecretMask.h"
#include "platform/rtl/TextCodec.h"
#include "platform/sys/AtomicSave.h"
#include "platform/sys/Folders.h"
#include "platform/sys/SettingsStore.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QVariant>

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

// Undoes writeLines: the final newline yields one empty last piece, which is dropped. Only that
// one goes, so "a\n\n" gives "a" and "", and a key file of two empty lines still comes back as two
// entries. Empty text gives an empty list.
QStringList splitLines(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Builds the whole content in memory before the atomic save, so the file on disk is replaced in
// one step. Each line, the last included, ends in a bare "\n".
void writeLines(const QString& path, const QStringList& lines, const QString& what)
{
    QByteArray bytes = kBom;
    for (const QString& line : lines)
        bytes += line.toUtf8() + '\n';
    plat::saveFileAtomically(
        path, [&](QIODevice& out) { out.write(bytes); }, what, plat::FileAccess::Private);
}

// Both names include their "=", so a parameter that merely begins with the same letters is not
// taken for a key line. The match is case-sensitive and must start at the first character.
bool isKeyLine(const QString& line)
{
    return line.startsWith(TRemoteDBConfig::KeyReadName())
        || line.startsWith(TRemoteDBConfig::KeyWriteName());
}

} // namespace

QString TRemoteDBConfig::ProfileFolder() const
{
    QString base = qEnvironmentVariable(EnviromentPath.toLocal8Bit().constData());
    // A variable that is set but empty counts as not set; otherwise the folder would become
    // relative to the working directory.
    if (base.isEmpty())
        base = plat::Folders::dataHome();
    QString folder = QDir(base).filePath(plat::Folders::makerFolderName());
    // QDir::filePath returns an absolute argument unchanged, so an absolute INIForder replaces the
    // base and maker folder instead of being added to them.
    if (!INIForder.isEmpty())
        folder = QDir(folder).filePath(INIForder);
    return folder;
}

QString TRemoteDBConfig::ActiveProfile() const
{
    return QDir(ProfileFolder()).filePath(FileConfig);
}

QString TRemoteDBConfig::KeyFile() const
{
    return QDir(ProfileFolder()).filePath(QStringLiteral("RestServerApyKey.api"));
}

QString TRemoteDBConfig::NamedProfile(const QString& name) const
{
    // Outer blanks are trimmed before the checks, so " ufficio " gives "ufficio.prf". An empty
    // result stands for a refused name, and SaveProfile throws on it.
    const QString n = name.trimmed();
    if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String("..") || n.size() > 200)
        return {};
    // Separators and ":" are refused on all platforms, so the name cannot lead to another folder
    // or drive.
    for (const QChar c : n)
        if (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control)
            return {};
    return QDir(ProfileFolder()).filePath(n + QStringLiteral(".prf"));
}

void TRemoteDBConfig::EnsureFolder() const
{
    plat::Folders::ensurePrivateFolder(ProfileFolder());
}

int TRemoteDBConfig::SecretValueStart(const QString& line)
{
    const int eq = int(line.indexOf(QLatin1Char('=')));
    // Covers both a line without "=" (-1) and one that starts with it (0), as neither has a name
    // to judge.
    if (eq <= 0)
        return -1;
    // For "Password=abc" the "=" is at 8 and the result is 9, the index of "a". With an empty
    // value the result equals the line's length, which is why callers test start < line.size()
    // before sealing or opening.
    return plat::isSecretName(line.left(eq).trimmed()) ? eq + 1 : -1;
}

// With mask, "Password=abc" is shown as "Password=***": start is 9, the length 12, so three stars.
// The masked text cannot be turned back, so a caller that saves must keep the original lines.
// target must be another list than lines, because it is cleared before lines is read.
void TRemoteDBConfig::CheckLoadConfig(const QStringList& lines, QStringList* target, bool mask)
{
    if (!target)
        return;
    target->clear();
    for (const QString& line : lines) {
        const int start = SecretValueStart(line);
        if (start < 0 || !mask)
            *target << line;
        else
            *target << line.left(start) + QString(line.size() - start, QLatin1Char('*'));
    }
}

QString TRemoteDBConfig::seal(const QString& value) const
{
    // Tested here because calling an empty std::function would throw std::bad_function_call
    // instead of an error with a readable message.
    if (!EncryptSecret)
        throw plat::Error(plat::txt("TRemoteDBConfig_NoCipherSave",
            "Nessuna cifratura assegnata al profilo del database remoto: nessun dato segreto viene "
            "salvato"));
    return EncryptSecret(value);
}

QString TRemoteDBConfig::open(const QString& sealed) const
{
    // Same guard as in seal. Callers skip empty values before coming here, except for key lines,
    // which CheckApyKey opens whatever they hold.
    if (!DecryptSecret)
        throw plat::Error(plat::txt("TRemoteDBConfig_NoCipherRead",
            "Nessuna cifratura assegnata al profilo del database remoto: nessun dato segreto viene "
            "letto"));
    return DecryptSecret(sealed);
}

void TRemoteDBConfig::CheckSaveConfig(QStringList& lines, bool& encrypted) const
{
    if (encrypted)
        return;
    // Works on a copy: if seal throws halfway, lines and encrypted keep their old state and the
    // caller never holds a half-sealed list.
    QStringList sealed = lines;
    for (QString& line : sealed) {
        // Key lines are left to the callers, which add them already sealed; sealing them here as
        // well would need two openings to get the key back.
        if (isKeyLine(line))
            continue;
        const int start = SecretValueStart(line);
        if (start >= 0 && start < line.size())
            line = line.left(start) + seal(line.mid(start));
    }
    lines = sealed;
    encrypted = true;
}

void TRemoteDBConfig::CheckApyKey(QStringList& lines, QString* keyRead, QString* keyWrite)
{
    // The list and both keys are gathered in locals and assigned at the end, so a failed open
    // changes nothing. A key without a line in the list keeps the value it had before the call.
    QStringList out = lines;
    QString read = keyRead ? *keyRead : ApyKeyRead;
    QString write = keyWrite ? *keyWrite : ApyKey;
    // Goes from the end so that removeAt does not shift the lines still to be visited. If a key
    // line occurs twice, the one nearer the top is handled last and wins.
    for (qsizetype i = out.size() - 1; i >= 0; --i) {
        const QString line = out.at(i);
        if (line.startsWith(KeyReadName())) {
            read = open(line.mid(KeyReadName().size()));
            out.removeAt(i);
        } else if (line.startsWith(KeyWriteName())) {
            write = open(line.mid(KeyWriteName().size()));
            out.removeAt(i);
        } else if (const int start = SecretValueStart(line); start >= 0 && start < line.size()) {
            out[i] = line.left(start) + open(line.mid(start));
        }
    }
    lines = out;
    (keyRead ? *keyRead : ApyKeyRead) = read;
    (keyWrite ? *keyWrite : ApyKey) = write;
}

void TRemoteDBConfig::DeleteApyKey(QStringList& lines)
{
    lines.removeIf(isKeyLine);
}

void TRemoteDBConfig::SaveProfile(const QString& path, QStringList lines, bool& encrypted,
    const QString& keyRead, const QString& keyWrite) const
{
    if (path.isEmpty())
        throw plat::Error(plat::txt("TRemoteDBConfig_NoName", "Il profilo non ha un nome valido"));
    // Old key lines go first, so the keys given are the only ones in the file and a repeated save
    // does not pile them up.
    DeleteApyKey(lines);
    CheckSaveConfig(lines, encrypted);
    // Appended after CheckSaveConfig and sealed on their own. All sealing comes before
    // EnsureFolder, so a missing cipher throws before the disk is touched.
    if (!keyRead.isEmpty())
        lines << KeyReadName() + seal(keyRead);
    if (!keyWrite.isEmpty())
        lines << KeyWriteName() + seal(keyWrite);
    EnsureFolder();
    writeLines(path, lines, QStringLiteral("profile"));
}

QStringList TRemoteDBConfig::LoadLines(const QString& path)
{
    QFile file(path);
    // A missing file is an ordinary empty profile, while one that exists but cannot be opened
    // throws, so the two cases stay distinct.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw plat::FileError(
            path, plat::txt("TRemoteDBConfig_CannotRead", "Impossibile leggere %1").arg(path));
    return splitLines(plat::decodeText(file.readAll()));
}

// Position gives the meaning: write key on the first line, read key on the second, as OpenProfile
// expects. An empty key still takes its line, or the other would move into its place. The
// arguments come in the reverse order of SaveProfile's.
void TRemoteDBConfig::SaveKeyFile(const QString& keyWrite, const QString& keyRead) const
{
    EnsureFolder();
    writeLines(KeyFile(),
        { keyWrite.isEmpty() ? QString() : seal(keyWrite),
            keyRead.isEmpty() ? QString() : seal(keyRead) },
        QStringLiteral("key file"));
}

bool TRemoteDBConfig::OpenProfile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    const QStringList lines = LoadLines(path);
    EnsureFolder();
    // The lines are copied as stored, still sealed, so no cipher is needed for this step. Nothing
    // is rewritten when path already is the active profile; the comparison is of path text, not of
    // file identity.
    if (QFileInfo(path).absoluteFilePath() != QFileInfo(ActiveProfile()).absoluteFilePath())
        writeLines(ActiveProfile(), lines, QStringLiteral("profile"));
    const QFileInfo info(path);
    // completeBaseName drops only the last suffix: "sede.nord.prf" pairs with "sede.nord.api".
    const QString api
        = QDir(info.absolutePath()).filePath(info.completeBaseName() + QStringLiteral(".api"));
    if (QFileInfo::exists(api)) {
        const QStringList keys = LoadLines(api);
        if (QFileInfo(api).absoluteFilePath() != QFileInfo(KeyFile()).absoluteFilePath())
            writeLines(KeyFile(), keys, QStringLiteral("key file"));
        // An empty line clears its key, whereas a missing line leaves the property as it was.
        // Without a key file beside the profile both keys stay unchanged.
        if (!keys.isEmpty())
            ApyKey = keys.at(0).isEmpty() ? QString() : open(keys.at(0));
        if (keys.size() > 1)
            ApyKeyRead = keys.at(1).isEmpty() ? QString() : open(keys.at(1));
    }
    return true;
}

bool TRemoteDBConfig::Config()
{
    // The explicit cast makes the variant hold a void*, the type under which the dialog receives
    // it; it must be cast back to exactly TRemoteDBConfig*.
    return plat::Ui::instance()
        .runDialog(QStringLiteral("TConfigDB"),
            { { QStringLiteral("config"), QVariant::fromValue(static_cast<void*>(this)) } })
        .accepted;
}

bool TRemoteDBConfig::Config1(void* connection, const QString& caption)
{
    const plat::Ui::DialogResult r = plat::Ui::instance().runDialog(QStringLiteral("TConfigDB1"),
        { { QStringLiteral("config"), QVariant::fromValue(static_cast<void*>(this)) },
            { QStringLiteral("connection"), QVariant::fromValue(connection) },
            { QStringLiteral("caption"), caption } });
    return r.accepted;
}

// ---- The four kinds of TConfigDB ----

namespace {

// The index is the kind number, so the order must match KindNames and the cases of Defaults and
// TestQuery.
const char* const kDrivers[] = { "FB", "IB", "Ora", "MSSQL" };

// Removes the first occurrence of name wherever it stands: "User_Name=anna" gives "anna", and a
// line without the name comes back whole.
QString cutName(const QString& line, const QString& name)
{
    const qsizetype at = line.indexOf(name);
    return at < 0 ? line : line.left(at) + line.mid(at + name.size());
}

} // namespace

QStringList TRemoteDBConfig::KindNames()
{
    return { QStringLiteral("Firebird"), QStringLiteral("Interbase"), QStringLiteral("Oracle"),
        QStringLiteral("MSSQLServer") };
}

int TRemoteDBConfig::KindOfDriver(const QString& driverId)
{
    for (int k = 0; k < 4; ++k)
        if (driverId == QLatin1String(kDrivers[k]))
            return k;
    return -1;
}

// A "DriverID=" line with an unknown value does not end the search; a later line can still decide.
// Case counts, so "DriverID=ora" gives -1.
int TRemoteDBConfig::KindOfLines(const QStringList& lines)
{
    const QString prefix = QStringLiteral("DriverID=");
    for (const QString& line : lines)
        if (line.startsWith(prefix))
            if (const int k = KindOfDriver(line.mid(prefix.size())); k >= 0)
                return k;
    return -1;
}

TRemoteDBConfig::KindFields TRemoteDBConfig::Defaults(int kind)
{
    const plat::SettingsStore store;
    const QString keyPath = QStringLiteral("Software\\Brenvale\\Tessiro");
    const QString fbPassword = store.readString(
        keyPath, QStringLiteral("RemoteDBPassword"), QStringLiteral("plumtower"));
    const QString oraPassword
        = store.readString(keyPath, QStringLiteral("RemoteDBPasswordOra"), QStringLiteral("gavel"));
    const QString base = QDir(plat::Folders::programDir()).filePath(QStringLiteral("Calpurna"));
    KindFields f;
    switch (kind) {
    case 0:
    case 1:
        f.database = base + (kind == 0 ? QStringLiteral(".FDB") : QStringLiteral(".IB"));
        f.user = QStringLiteral("SYSDBA");
        f.password = fbPassword;
        f.params = { QStringLiteral("DriverID=") + QLatin1String(kDrivers[kind]),
            QStringLiteral("CreateDatabase=no") };
        break;
    case 2:
        f.database = QStringLiteral("<HOST>:<PORTA>/<SERVICE_NAME>");
        f.user = QStringLiteral("SYSTEM");
        f.password = oraPassword;
        f.params = { QStringLiteral("DriverID=Ora"), QStringLiteral("CharacterSet=UTF8"),
            QStringLiteral("OSAuthent=No") };
        break;
    case 3:
        f.database = QStringLiteral("<NOME DATABASE>");
        f.user = QStringLiteral("SYSTEM");
        f.password = oraPassword;
        f.params = { QStringLiteral("DriverID=MSSQL"), QStringLiteral("OSAuthent=Yes"),
            QStringLiteral("Server=<NOME PC SERVER>") };
        break;
    // An unrecognised kind, such as the -1 of KindOfLines, starts as Firebird, in agreement with
    // TestQuery.
    default:
        f.database = base + QStringLiteral(".FDB");
        f.user = QStringLiteral("SYSDBA");
        f.password = fbPassword;
        f.params = { QStringLiteral("DriverID=FB") };
        break;
    }
    return f;
}

// Reads the first three lines by position, not by name, so key lines must be taken out beforehand.
// Shorter lists leave the remaining fields empty, and mid(3) past the end gives an empty list.
TRemoteDBConfig::KindFields TRemoteDBConfig::FieldsOfLines(const QStringList& lines)
{
    KindFields f;
    if (lines.size() > 0)
        f.database = cutName(lines.at(0), QStringLiteral("Database="));
    if (lines.size() > 1)
        f.user = cutName(lines.at(1), QStringLiteral("User_Name="));
    if (lines.size() > 2)
        f.password = cutName(lines.at(2), QStringLiteral("Password="));
    f.params = lines.mid(3);
    return f;
}

QStringList TRemoteDBConfig::LinesOfFields(const KindFields& fields)
{
    return QStringList { QStringLiteral("Database=") + fields.database,
        QStringLiteral("User_Name=") + fields.user, QStringLiteral("Password=") + fields.password }
    + fields.params;
}

QString TRemoteDBConfig::TestQuery(int kind)
{
    if (kind == 0 || kind == 1 || kind < 0)
        return QStringLiteral("SELECT DISTINCT RDB$RELATION_NAME FROM RDB$RELATION_FIELDS WHERE "
                              "RDB$SYSTEM_FLAG=0");
    if (kind == 2)
        return QStringLiteral("SELECT * FROM ALL_TABLES");
    return {};
}

void TRemoteDBConfig::SaveKindProfile(const KindFields& fields) const
{
    QStringList lines = LinesOfFields(fields);
    // Key lines among the parameters are dropped, or they would stand beside the stored ones added
    // below.
    lines.removeIf(isKeyLine);
    bool encrypted = false;
    // The fields are open text, so the flag starts false and the password gets sealed. The stored
    // key lines are read before writeLines replaces that same file, and go last to keep the first
    // three positions fixed.
    CheckSaveConfig(lines, encrypted);
    // The keys another dialog stored in the profile stay, sealed as they were.
    for (const QString& line : LoadLines(ActiveProfile()))
        if (isKeyLine(line))
            lines << line;
    EnsureFolder();
    writeLines(ActiveProfile(), lines, QStringLiteral("profile"));
}

TRemoteDBConfig::KindFields TRemoteDBConfig::LoadKindProfile(QStringList* linesOut) const
{
    QStringList lines = LoadLines(ActiveProfile());
    // Keys are removed without being opened: this method leaves ApyKey and ApyKeyRead alone, and
    // FieldsOfLines needs the bare layout.
    lines.removeIf(isKeyLine);
    for (QString& line : lines)
        if (const int start = SecretValueStart(line); start >= 0 && start < line.size())
            line = line.left(start) + open(line.mid(start));
    if (linesOut)
        *linesOut = lines;
    return FieldsOfLines(lines);
}
