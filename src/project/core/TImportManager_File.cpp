// The project file: the project tables and their layouts, the helpers that move text lines
// and whole tables into and out of blob fields, the password protection of the first
// settings lines, saving and opening.

#include "project/core/TImportManager.h"

#include "endpoints/core/ChoiceList.h"
#include "endpoints/core/ProgressSink.h"
#include "endpoints/core/StatusSink.h"
#include "endpoints/core/TImporter.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/Secrets.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/db/DataSetStream.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"
#include "platform/rtl/TextMarks.h"
#include "platform/sys/AtomicSave.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "project/core/ProjectTitle.h"
#include "project/core/RuleListModel.h"
#include "project/core/UpdateProgress.h"
#include "runlog/core/TMemoReport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

using plat::FieldType;

namespace {

const QByteArray kSettingsPurpose = QByteArrayLiteral("project-settings-line");
const QString kKeySpecPrefix = QStringLiteral("pbkdf2-sha256$");
const QString kCrLf = QStringLiteral("\r\n");

bool editing(const plat::DataSet& ds)
{
    return ds.State() == plat::dsEdit || ds.State() == plat::dsInsert;
}

void editRow(plat::DataSet& ds)
{
    if (!editing(ds))
        ds.Edit();
}

void postIfEditing(plat::DataSet& ds)
{
    if (editing(ds))
        ds.Post();
}

QString joinLines(const QStringList& lines)
{
    QString out;
    for (const QString& l : lines)
        out += l + kCrLf;
    return out;
}

// Lines ended by CR LF (or a lone LF); the end of the last line needs none.
QStringList splitLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    QString t = text;
    t.replace(kCrLf, QStringLiteral("\n"));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool isSettingsBlock(const QString& fieldName)
{
    return fieldName.compare(QLatin1String("ORIGINE"), Qt::CaseInsensitive) == 0
        || fieldName.compare(QLatin1String("DESTINAZIONE"), Qt::CaseInsensitive) == 0;
}

// The obscured lines of a settings block: the first four that hold something.
bool sealedLine(int index, const QString& line)
{
    return index < 4 && !line.isEmpty() && line != QLatin1String("0");
}

// The key that seals the settings lines of a project with a password, from the password and
// the project's key salt record (KEYSALT).
QByteArray settingsKey(const QString& password, const QString& keySpec)
{
    const QStringList parts = keySpec.split(QLatin1Char('$'));
    bool ok = false;
    const int iterations = parts.size() == 3 ? parts.at(1).toInt(&ok) : 0;
    QByteArray salt;
    if (ok)
        salt = plat::Base64::decode(parts.at(2));
    if (!ok || iterations < 1 || iterations > plat::Secrets::MaxIterations || salt.size() < 8)
        throw plat::Error(plat::Lang::tr(QStringLiteral("PRJ_BADKEYSPEC"),
            QStringLiteral("La protezione del progetto è danneggiata (KEYSALT)")));
    return plat::Secrets::deriveKey(password, salt, iterations);
}

// ---- The values of a settings block that the row cipher seals ----

// What a sealed value of a settings block is, to name it when it does not open.
enum class RowSecret { ParamLine, FileKey, ApiKey, FirebasePassword };

constexpr QChar kTokenEnd = plat::marks::TokenEnd;

// Where the n-th token of a token text stands: tokens are separated by sep and empty runs
// between separators are no tokens, as the endpoint's reader takes them.
std::optional<std::pair<qsizetype, qsizetype>> tokenSpan(const QString& line, QChar sep, int n)
{
    qsizetype i = 0;
    int found = 0;
    while (i < line.size()) {
        while (i < line.size() && line.at(i) == sep)
            ++i;
        if (i >= line.size())
            break;
        qsizetype end = line.indexOf(sep, i);
        if (end < 0)
            end = line.size();
        if (found++ == n)
            return std::pair { i, end - i };
        i = end;
    }
    return std::nullopt;
}

// Calls visit for every value of a settings block (its plain lines, as the endpoint reads
// them) that the row cipher seals: the remote server's key in line 0, the Firebase password
// in line 2, the file key in line 3 and every connection parameter line from line 6 on.
// visit gets the block's line index, the kind of value and its stored text, and returns the
// text to put in its place, or nothing to leave it.
template <typename Visit> void forEachRowSecret(QStringList& block, Visit&& visit)
{
    if (block.size() <= 5)
        return;
    const auto token = [&](qsizetype row, QChar sep, int n, RowSecret what, const auto& inner) {
        const auto span = tokenSpan(block.at(row), sep, n);
        if (!span)
            return;
        const QString value = block.at(row).mid(span->first, span->second);
        if (const std::optional<QString> put = inner(value, what))
            block[row].replace(span->first, span->second, *put);
    };
    const auto whole = [&](qsizetype row) {
        return [&visit, row](const QString& value, RowSecret what) -> std::optional<QString> {
            if (value.isEmpty() || value == QLatin1String(" "))
                return std::nullopt;
            return visit(row, what, value);
        };
    };
    if (block.at(2).startsWith(QLatin1String("QVREST")) && block.at(0).contains(kTokenEnd))
        token(0, kTokenEnd, 2, RowSecret::ApiKey, whole(0));
    if (block.at(2).contains(QLatin1Char(';')))
        token(2, QLatin1Char(';'), 2, RowSecret::FirebasePassword,
            [&](const QString& config, RowSecret what) -> std::optional<QString> {
                QStringList fields = config.split(kTokenEnd);
                if (fields.size() <= 4 || fields.at(4).isEmpty())
                    return std::nullopt;
                const std::optional<QString> put = visit(2, what, fields.at(4));
                if (!put)
                    return std::nullopt;
                fields[4] = *put;
                return fields.join(kTokenEnd);
            });
    if (block.at(3).contains(kTokenEnd))
        token(3, kTokenEnd, 3, RowSecret::FileKey, whole(3));
    for (qsizetype row = 6; row < block.size(); ++row)
        if (const auto put = whole(row)(block.at(row), RowSecret::ParamLine))
            block[row] = *put;
}

QString rowSecretName(RowSecret what)
{
    switch (what) {
    case RowSecret::FileKey:
        return plat::Lang::tr(
            QStringLiteral("PRJ_SECRET_FILEKEY"), QStringLiteral("chiave del file"));
    case RowSecret::ApiKey:
        return plat::Lang::tr(
            QStringLiteral("PRJ_SECRET_APIKEY"), QStringLiteral("chiave del server remoto"));
    case RowSecret::FirebasePassword:
        return plat::Lang::tr(
            QStringLiteral("PRJ_SECRET_FIREBASE"), QStringLiteral("password di Firebase"));
    case RowSecret::ParamLine:
        break;
    }
    return plat::Lang::tr(
        QStringLiteral("PRJ_SECRET_PARAM"), QStringLiteral("parametro di connessione"));
}

QString sideName(bool origin)
{
    return origin ? plat::Lang::tr(QStringLiteral("PRJ_SIDE_ORG"), QStringLiteral("origine"))
                  : plat::Lang::tr(QStringLiteral("PRJ_SIDE_DEST"), QStringLiteral("destinazione"));
}

// The text lines of a blob field, and back.
QStringList fieldLines(const plat::Field& f)
{
    return splitLines(
        plat::isTextType(f.DataType()) ? f.AsString() : plat::decodeText(f.AsBytes()));
}

void setFieldLines(plat::Field& f, const QStringList& lines)
{
    if (plat::isTextType(f.DataType()))
        f.setAsString(joinLines(lines));
    else
        f.setAsBytes(plat::encodeText(joinLines(lines)));
}

// Opens every sealed value of the settings blocks of every phase of a project being opened,
// before the open project is replaced, so that a project is opened whole or not at all.
// settingsKey is the key of the project's password (empty without one). A value sealed
// under another installation's key is asked again of the user, who can answer, and sealed
// anew with this installation's key in the phase row (a cancelled answer leaves it empty);
// a run nobody watches fails naming the connection instead. True when a value was asked.
bool openSealedRows(TImportManager& pm, const QString& fileName, plat::MemTable& phases,
    const QByteArray& settingsKey)
{
    bool asked = false;
    for (phases.First(); !phases.Eof(); phases.Next()) {
        const plat::Field* nameField = phases.FindField(QStringLiteral("Name"));
        const QString phase = nameField && !nameField->IsNull() ? nameField->AsString() : QString();
        for (const bool origin : { true, false }) {
            plat::Field* f = phases.FindField(
                origin ? QStringLiteral("ORIGINE") : QStringLiteral("DESTINAZIONE"));
            if (!f || f->IsNull())
                continue;
            const QString where
                = plat::Lang::tr(QStringLiteral("PRJ_SECRET_WHERE"), QStringLiteral("fase %1, %2"))
                      .arg(phase, sideName(origin));
            QStringList block = fieldLines(*f);
            if (!settingsKey.isEmpty())
                for (int i = 0; i < block.size() && i < 4; ++i)
                    if (sealedLine(i, block.at(i))) {
                        try {
                            block[i] = plat::Secrets::openText(
                                block.at(i), settingsKey, kSettingsPurpose);
                        } catch (const plat::Error&) {
                            throw plat::FileError(fileName,
                                plat::Lang::tr(QStringLiteral("PRJ_BADROW"),
                                    QStringLiteral("%1: %2, riga %3 delle impostazioni: "
                                                   "illeggibile, file danneggiato"))
                                    .arg(fileName, where, QString::number(i + 1)));
                        }
                    }
            bool changed = false;
            forEachRowSecret(block,
                [&](qsizetype row, RowSecret what,
                    const QString& stored) -> std::optional<QString> {
                    QString why;
                    try {
                        pm.DeCriptaRiga(stored);
                        return std::nullopt;
                    } catch (const plat::Error& e) {
                        why = e.message();
                    }
                    const QString value
                        = plat::Lang::tr(QStringLiteral("PRJ_SECRET_ROW"),
                            QStringLiteral("%1, riga %2 delle impostazioni (%3)"))
                              .arg(where, QString::number(row + 1), rowSecretName(what));
                    if (!pm.MayAsk())
                        throw plat::FileError(fileName,
                            plat::Lang::tr(QStringLiteral("PRJ_SECRET_FAIL"),
                                QStringLiteral(
                                    "%1: la connessione della %2 ha un dato protetto che "
                                    "non si apre con la chiave di questa installazione: "
                                    "%3"))
                                .arg(fileName, value, why));
                    const std::optional<QString> answer = plat::Ui::instance().inputPassword(
                        plat::Lang::tr(QStringLiteral("PRJ_SECRET_ASK"),
                            QStringLiteral("Il progetto è stato protetto da un'altra installazione "
                                           "e questo dato non si legge: %1.\nScrivilo di nuovo "
                                           "(nome=valore; un valore solo è la password):"))
                            .arg(value),
                        QString(),
                        plat::Lang::tr(QStringLiteral("PRJ_SECRET_TITLE"),
                            QStringLiteral("Dato protetto non leggibile")));
                    asked = true;
                    changed = true;
                    QString plain = answer.value_or(QString());
                    if (what == RowSecret::ParamLine && !plain.isEmpty()
                        && !plain.contains(QLatin1Char('=')))
                        plain = QStringLiteral("Password=") + plain;
                    if (plain.isEmpty())
                        // No value: the parameter line goes, a key stays unset.
                        return what == RowSecret::FileKey || what == RowSecret::ApiKey
                            ? QStringLiteral(" ")
                            : QString();
                    return pm.CriptaRiga(plain);
                });
            if (!changed)
                continue;
            // The block goes back as it is stored: the first lines under the project's
            // password, a parameter line left without a value dropped.
            QStringList stored;
            for (int i = 0; i < block.size(); ++i) {
                if (i >= 6 && block.at(i).isEmpty())
                    continue;
                stored << (!settingsKey.isEmpty() && sealedLine(i, block.at(i))
                        ? plat::Secrets::sealText(block.at(i), settingsKey, kSettingsPurpose)
                        : block.at(i));
            }
            phases.Edit();
            setFieldLines(*f, stored);
            phases.Post();
        }
    }
    return asked;
}

QString notAProject(const QString& fileName)
{
    return plat::Lang::tr(QStringLiteral("PRJ_NOTPROJECT"),
        QStringLiteral("%1 non è un file progetto di questo programma"))
        .arg(fileName);
}

} // namespace

// What Open reads of a project file and checks before the open project is touched: the
// project's record, its nested tables, the password's hash and its key's parameters.
struct ProjectSession::OpenedFile {
    plat::MemTable record;
    plat::MemTable phases, queries, queryList, aux;
    bool hasPhases = false, hasQueries = false, hasAux = false, hasQueryList = false;
    QString hash;
    QString keySpec;
};

// Reads the file (or, without readFile, the open project's record) into parts; a file that
// is no project or whose protection is damaged is a plat::FileError naming it.
namespace {

using OpenedFile = ProjectSession::OpenedFile;

void readOpenedFile(
    const QString& fileName, bool readFile, plat::MemTable& project, OpenedFile& parts)
{
    plat::MemTable& record = parts.record;
    if (readFile) {
        record.LoadFromFile(fileName, plat::MemTable::StorageFormat::sfBinary);
        if (record.RecordCount() != 1 || !record.FindField(QStringLiteral("IMPORTAZIONI")))
            throw plat::FileError(fileName, notAProject(fileName));
    } else {
        record.CopyDataSet(project);
    }
    record.First();
    const auto nested = [&](plat::MemTable& table, const char* field) {
        const plat::Field* f = record.FindField(QString::fromLatin1(field));
        if (record.IsEmpty() || !f || f->IsNull())
            return false;
        try {
            plat::DataSetStream::fromBytes(table, f->AsBytes());
        } catch (const plat::Error& e) {
            throw plat::FileError(fileName, e.message());
        }
        return true;
    };
    parts.hasPhases = nested(parts.phases, "IMPORTAZIONI");
    parts.hasQueries = nested(parts.queries, "QUERY");
    parts.hasAux = nested(parts.aux, "AUSILIARI");
    parts.hasQueryList = nested(parts.queryList, "QUERYSAVE");
    if (parts.hasPhases && !parts.phases.FindField(QStringLiteral("NAME")))
        throw plat::FileError(fileName, notAProject(fileName));

    QString& hash = parts.hash;
    if (const plat::Field* f = record.FindField(QStringLiteral("REGOLEP"));
        f && !record.IsEmpty() && !f->IsNull())
        hash = splitLines(plat::decodeText(f->AsBytes())).value(0);
    QString& keySpec = parts.keySpec;
    if (const plat::Field* f = record.FindField(QStringLiteral("KEYSALT"));
        f && !record.IsEmpty() && !f->IsNull())
        keySpec = f->AsString();
    if (!hash.isEmpty()
        && (!keySpec.startsWith(kKeySpecPrefix) || keySpec.split(QLatin1Char('$')).size() != 3))
        throw plat::FileError(fileName,
            plat::Lang::tr(QStringLiteral("PRJ_BADKEYSPEC"),
                QStringLiteral("La protezione del progetto è danneggiata (KEYSALT)")));
}

// The password of a project that has one (hash), asked until it is right; empty for a
// project without one. Nullopt when the user gives none; a run that cannot ask (mayNotAsk)
// fails instead.
std::optional<QString> askProjectPassword(
    const QString& fileName, const QString& hash, bool mayNotAsk)
{
    if (hash.isEmpty())
        return QString();
    for (;;) {
        const std::optional<QString> answer
            = plat::Ui::instance().inputPassword(QStringLiteral("Password"), QString(),
                plat::txt("File_InsertPassword", "Insert password"));
        if (!answer || answer->isEmpty()) {
            if (mayNotAsk)
                throw plat::Error(plat::Lang::tr(QStringLiteral("PRJ_NEEDPASSWORD"),
                    QStringLiteral("Il progetto %1 è protetto da password: password non fornita"))
                                      .arg(fileName));
            return std::nullopt;
        }
        if (plat::Secrets::verifyPassword(*answer, hash))
            return *answer;
    }
}

} // namespace

void ProjectDocument::TableDeleter::operator()(plat::MemTable* table) const
{
    delete table;
}

// ---- Layouts ----

void ProjectDocument::DefineProjectFields(plat::MemTable& t)
{
    plat::FieldDefs& d = t.FieldDefs();
    d.Clear();
    d.Add(QStringLiteral("Name"), FieldType::ftString, 50);
    d.Add(QStringLiteral("ORIGINE"), FieldType::ftBlob);
    d.Add(QStringLiteral("DESTINAZIONE"), FieldType::ftBlob);
    d.Add(QStringLiteral("REGOLE"), FieldType::ftBlob);
    d.Add(QStringLiteral("IMPORTAZIONI"), FieldType::ftBlob);
    d.Add(QStringLiteral("SubAttivo"), FieldType::ftSmallint);
    d.Add(QStringLiteral("IndexRegole"), FieldType::ftInteger);
    d.Add(QStringLiteral("QUERY"), FieldType::ftBlob);
    d.Add(QStringLiteral("REGOLEP"), FieldType::ftBlob, 10);
    d.Add(QStringLiteral("Version"), FieldType::ftInteger);
    d.Add(QStringLiteral("QuerySAve"), FieldType::ftBlob);
    d.Add(QStringLiteral("QVariabili"), FieldType::ftBlob, 100);
    d.Add(QStringLiteral("Ausiliari"), FieldType::ftBlob);
    d.Add(QStringLiteral("IntegrityORG"), FieldType::ftBlob);
    d.Add(QStringLiteral("IntegrityDEST"), FieldType::ftBlob);
    d.Add(QStringLiteral("ScaleFactoryORG"), FieldType::ftSmallint);
    d.Add(QStringLiteral("ScaleFactoryDEST"), FieldType::ftSmallint);
    d.Add(QStringLiteral("DocumentaORG"), FieldType::ftBlob);
    d.Add(QStringLiteral("DocumentaDest"), FieldType::ftBlob);
    d.Add(QStringLiteral("ScaleFactoryDOrg"), FieldType::ftSmallint);
    d.Add(QStringLiteral("ScaleFactoryDDest"), FieldType::ftSmallint);
    d.Add(QStringLiteral("SOSTITUZIONI"), FieldType::ftWideMemo, 10);
    d.Add(QStringLiteral("Lock"), FieldType::ftBoolean);
    d.Add(QStringLiteral("password"), FieldType::ftWideString, 50);
    d.Add(QStringLiteral("ShowParamStart"), FieldType::ftBoolean);
    // How the key that seals the settings lines is derived from the password.
    d.Add(QStringLiteral("KEYSALT"), FieldType::ftWideString, 200);
}

void ProjectDocument::DefinePhaseFields(plat::MemTable& t)
{
    plat::FieldDefs& d = t.FieldDefs();
    d.Clear();
    d.Add(QStringLiteral("Name"), FieldType::ftString, 200);
    d.Add(QStringLiteral("ORIGINE"), FieldType::ftBlob);
    d.Add(QStringLiteral("DESTINAZIONE"), FieldType::ftBlob);
    d.Add(QStringLiteral("REGOLE"), FieldType::ftBlob);
    d.Add(QStringLiteral("Progetti"), FieldType::ftBlob);
    d.Add(QStringLiteral("Ordine"), FieldType::ftSmallint);
}

void ProjectDocument::DefineQueryFields(plat::MemTable& t, bool queryList)
{
    plat::FieldDefs& d = t.FieldDefs();
    d.Clear();
    d.Add(QStringLiteral("Name"), FieldType::ftString, 20);
    d.Add(QStringLiteral("QUERY"), FieldType::ftMemo, 800);
    d.Add(QStringLiteral("Tipo"), FieldType::ftSmallint);
    d.Add(QStringLiteral("REGOLE"), FieldType::ftBlob);
    d.Add(QStringLiteral("EDITOR"), FieldType::ftBlob);
    d.Add(QStringLiteral("Variabili"), FieldType::ftBlob, 100);
    if (queryList)
        return;
    d.Add(QStringLiteral("ScaleFactor"), FieldType::ftSmallint);
    d.Add(QStringLiteral("NumEsterne"), FieldType::ftSmallint);
    d.Add(QStringLiteral("Esterne"), FieldType::ftBlob);
    d.Add(QStringLiteral("UseLocalSQL"), FieldType::ftBoolean);
    d.Add(QStringLiteral("View"), FieldType::ftBoolean);
}

void ProjectDocument::DefineAuxFields(plat::MemTable& t)
{
    plat::FieldDefs& d = t.FieldDefs();
    d.Clear();
    d.Add(QStringLiteral("ID"), FieldType::ftAutoInc);
    d.Add(QStringLiteral("Nome"), FieldType::ftWideString, 100);
    d.Add(QStringLiteral("SubProgetto"), FieldType::ftWideString, 255);
    d.Add(QStringLiteral("Tabella"), FieldType::ftBlob);
    d.Add(QStringLiteral("Progetto"), FieldType::ftBlob);
}

void ProjectDocument::CreateProjectTables()
{
    const auto make = [this](plat::MemTable*& table, auto define) {
        if (!table) {
            m_ownTables.emplace_back(new plat::MemTable);
            table = m_ownTables.back().get();
        }
        if (!table->Active()) {
            if (table->FieldDefs().isEmpty())
                define(*table);
            table->CreateDataSet();
        }
    };
    make(tblProject, &DefineProjectFields);
    make(tblSubProject, &DefinePhaseFields);
    make(tblQuery, [](plat::MemTable& t) { DefineQueryFields(t, false); });
    make(tblQueryList, [](plat::MemTable& t) { DefineQueryFields(t, true); });
    make(tblAusiliari, &DefineAuxFields);
}

// ---- Password ----

void ProjectDocument::SetProjectPassword(const QString& password)
{
    CreateProjectTables();
    // Every phase's settings lines are read under the old protection and stored again
    // under the new one, so that no row is left sealed with a key nobody has.
    std::vector<std::pair<QStringList, QStringList>> blocks;
    const plat::Bookmark here = tblSubProject->GetBookmark();
    for (tblSubProject->First(); !tblSubProject->Eof(); tblSubProject->Next()) {
        QStringList org, dest;
        LoadFromStream(org, *tblSubProject, QStringLiteral("ORIGINE"));
        LoadFromStream(dest, *tblSubProject, QStringLiteral("DESTINAZIONE"));
        blocks.emplace_back(org, dest);
    }

    m_passwordFile = password;
    m_keyFor.clear();
    m_passwordKey.clear();
    if (password.isEmpty()) {
        m_passwordHash.clear();
        m_passwordKeySpec.clear();
    } else {
        m_passwordHash = plat::Secrets::hashPassword(password);
        m_passwordKeySpec = kKeySpecPrefix + QString::number(plat::Secrets::DefaultIterations)
            + QLatin1Char('$') + plat::Base64::encodeText(plat::SecureRandom::bytes(16));
    }

    std::size_t i = 0;
    for (tblSubProject->First(); !tblSubProject->Eof() && i < blocks.size();
         tblSubProject->Next(), ++i) {
        SaveToStream(blocks[i].first, *tblSubProject, QStringLiteral("ORIGINE"));
        SaveToStream(blocks[i].second, *tblSubProject, QStringLiteral("DESTINAZIONE"));
    }
    if (tblSubProject->BookmarkValid(here))
        tblSubProject->GotoBookmark(here);
}

void ProjectDocument::WritePasswordFields()
{
    // The password is kept only as its salted hash; a project without one has neither the
    // hash nor the key salt, so that a removed password is not asked again.
    editRow(*tblProject);
    plat::Field* regolep = tblProject->FieldByName(QStringLiteral("REGOLEP"));
    plat::Field* keySalt = tblProject->FindField(QStringLiteral("KEYSALT"));
    if (HasProjectPassword()) {
        // Without its key salt a protected project could never be opened again.
        if (!keySalt) {
            tblProject->Cancel();
            throw plat::DataSetError(QStringLiteral("The project table has no KEYSALT field"),
                QStringLiteral("KEYSALT"));
        }
        regolep->setAsBytes(plat::encodeText(m_passwordHash + kCrLf));
        keySalt->setAsString(m_passwordKeySpec);
    } else {
        regolep->setAsVariant(QVariant());
        if (keySalt)
            keySalt->setAsVariant(QVariant());
    }
    tblProject->Post();
}

bool ProjectDocument::CheckProjectPassword(const QString& password) const
{
    return !m_passwordHash.isEmpty() && plat::Secrets::verifyPassword(password, m_passwordHash);
}

QByteArray ProjectDocument::PasswordKey() const
{
    if (m_passwordFile.isEmpty())
        return {};
    if (m_keyFor == m_passwordFile && !m_passwordKey.isEmpty())
        return m_passwordKey;
    m_passwordKey = settingsKey(m_passwordFile, m_passwordKeySpec);
    m_keyFor = m_passwordFile;
    return m_passwordKey;
}

QString ProjectDocument::SealSettingsLine(const QString& line) const
{
    return plat::Secrets::sealText(line, PasswordKey(), kSettingsPurpose);
}

QString ProjectDocument::OpenSettingsLine(const QString& line) const
{
    try {
        return plat::Secrets::openText(line, PasswordKey(), kSettingsPurpose);
    } catch (const plat::Error&) {
        throw plat::Error(plat::Lang::tr(QStringLiteral("PRJ_BADSEAL"),
            QStringLiteral(
                "Impostazioni della fase illeggibili: password errata o file danneggiato")));
    }
}

bool ProjectDocument::IsProjectLocked() const
{
    if (!tblProject || !tblProject->Active() || tblProject->IsEmpty())
        return false;
    const plat::Field* f = tblProject->FindField(QStringLiteral("Lock"));
    return f && !f->IsNull() && f->AsBoolean();
}

// ---- Blob helpers ----

void ProjectDocument::SaveToStream(
    const QStringList& lines, plat::DataSet& dataSet, const QString& fieldName)
{
    QStringList out = lines;
    if (HasProjectPassword() && isSettingsBlock(fieldName))
        for (int i = 0; i < out.size() && i < 4; ++i)
            if (sealedLine(i, out.at(i)))
                out[i] = SealSettingsLine(out.at(i));
    plat::Field* f = dataSet.FieldByName(fieldName);
    editRow(dataSet);
    if (plat::isTextType(f->DataType()))
        f->setAsString(joinLines(out));
    else
        f->setAsBytes(plat::encodeText(joinLines(out)));
    dataSet.Post();
}

void ProjectDocument::LoadFromStream(
    QStringList& lines, plat::DataSet& dataSet, const QString& fieldName)
{
    lines.clear();
    const plat::Field* f = dataSet.FieldByName(fieldName);
    if (dataSet.IsEmpty() || f->IsNull())
        return;
    lines = splitLines(
        plat::isTextType(f->DataType()) ? f->AsString() : plat::decodeText(f->AsBytes()));
    if (HasProjectPassword() && isSettingsBlock(fieldName))
        for (int i = 0; i < lines.size() && i < 4; ++i)
            if (sealedLine(i, lines.at(i)))
                lines[i] = OpenSettingsLine(lines.at(i));
}

void ProjectDocument::SaveToStream(
    plat::DataSet& source, plat::DataSet& target, const QString& fieldName)
{
    postIfEditing(source);
    plat::Field* f = target.FieldByName(fieldName);
    const QByteArray image = plat::DataSetStream::toBytes(source);
    editRow(target);
    f->setAsBytes(image);
    target.Post();
}

void ProjectDocument::LoadFromStream(
    plat::MemTable& target, plat::DataSet& source, const QString& fieldName)
{
    postIfEditing(target);
    const plat::Field* f = source.FieldByName(fieldName);
    if (source.IsEmpty() || f->IsNull())
        return;
    plat::DataSetStream::fromBytes(target, f->AsBytes());
}

// ---- Saving ----

void ProjectSession::StoreNestedTables()
{
    CreateProjectTables();
    if (tblProject->IsEmpty()) {
        tblProject->Append();
        tblProject->Post();
    }
    SaveToStream(*tblSubProject, *tblProject, QStringLiteral("IMPORTAZIONI"));
    SaveToStream(*tblQuery, *tblProject, QStringLiteral("QUERY"));
    SaveToStream(*tblQueryList, *tblProject, QStringLiteral("QUERYSAVE"));
    SaveToStream(*tblAusiliari, *tblProject, QStringLiteral("AUSILIARI"));
}

void ProjectSession::StoreCurrentPhase()
{
    const QString phase = CurrentPhaseName();
    if (phase.isEmpty() || !LocatePhase(phase))
        return;
    storePhaseRow();
}

void ProjectSession::storePhaseRow()
{
    QStringList list;
    if (m_importerOrg)
        m_importerOrg->GetParamsSave(list);
    else
        list.clear();
    SaveToStream(list, *tblSubProject, QStringLiteral("ORIGINE"));
    if (m_importerDest)
        m_importerDest->GetParamsSave(list);
    else
        list.clear();
    SaveToStream(list, *tblSubProject, QStringLiteral("DESTINAZIONE"));
    SaveRegoleToPhaseRow(list);
}

int ProjectSession::CurrentPhaseIndex() const
{
    if (ComboImportazioni)
        return std::max(0, ComboImportazioni->currentIndex());
    return std::max(0, int(PhaseNames().indexOf(m_currentPhase)));
}

bool ProjectSession::SaveChange()
{
    CreateProjectTables();
    if (tblProject->IsEmpty())
        tblProject->Append();
    editRow(*tblProject);
    tblProject->FieldByName(QStringLiteral("Name"))
        ->setAsString(plat::ExtractFileName(plat::toPortablePath(m_projectFileName)));
    tblProject->FieldByName(QStringLiteral("SubAttivo"))->setAsInteger(CurrentPhaseIndex());
    tblProject->FieldByName(QStringLiteral("IndexRegole"))->setAsInteger(IndexRegole);
    tblProject->FieldByName(QStringLiteral("Version"))->setAsInteger(Version);
    tblProject->Post();
    StoreCurrentPhase();
    StoreNestedTables();
    return true;
}

bool ProjectSession::SaveProjectAs()
{
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Save;
    request.filter = QStringLiteral("Progetto (*.tsp)|*.TSP");
    request.defaultExt = QStringLiteral("tsp");
    request.fileName = m_projectFileName;
    const QString fileName = plat::Ui::instance().chooseFile(request);
    if (fileName.isEmpty())
        return false;
    m_projectFileName = fileName;
    return Save(false, false);
}

bool ProjectSession::Save(bool keepVersion, bool force)
{
    CreateProjectTables();
    // A run by name (the command line, a run list, the scheduler) never writes the project
    // it runs, nor its backup.
    if (RunByName)
        return false;
    // A locked project is not written, and the caller hears that it was not saved.
    if (!force && IsProjectLocked()) {
        if (!Importazione_hide())
            plat::Ui::instance().warn(plat::Lang::tr(
                QStringLiteral("PRJ_LOCKED"), QStringLiteral("Project is lock\nUnable to save!")));
        return false;
    }
    if (m_listBoxRegole)
        m_listBoxRegole->ClearFiltro();
    if (m_projectFileName.isEmpty())
        return SaveProjectAs();

    if (tblProject->IsEmpty())
        tblProject->Append();
    editRow(*tblProject);
    tblProject->FieldByName(QStringLiteral("Name"))
        ->setAsString(plat::ExtractFileName(plat::toPortablePath(m_projectFileName)));
    tblProject->FieldByName(QStringLiteral("SubAttivo"))->setAsInteger(CurrentPhaseIndex());
    tblProject->FieldByName(QStringLiteral("IndexRegole"))->setAsInteger(IndexRegole);
    if (!keepVersion)
        tblProject->FieldByName(QStringLiteral("Version"))->setAsInteger(Version);
    tblProject->Post();

    StoreCurrentPhase();
    StoreNestedTables();
    WriteVar(*tblProject);

    WritePasswordFields();

    // The first backup is kept: it is made only when none exists, and as a copy, so that
    // the project file stays in place until the new one has been written whole. Both hold
    // the phases' sealed connection rows: only their owner reads them.
    const QString bak = plat::ChangeFileExt(m_projectFileName, QStringLiteral(".bak"));
    if (QFileInfo::exists(m_projectFileName) && !QFileInfo::exists(bak)) {
        try {
            plat::copyFileAtomically(
                m_projectFileName, bak, QStringLiteral("project file"), plat::FileAccess::Private);
        } catch (const plat::FileError& e) {
            throw plat::FileError(bak,
                plat::Lang::tr(QStringLiteral("PRJ_NOBAK"),
                    QStringLiteral("Impossibile creare la copia di sicurezza %1"))
                        .arg(bak)
                    + QStringLiteral(": ") + e.message());
        }
    }
    tblProject->SaveToFile(m_projectFileName, plat::MemTable::StorageFormat::sfBinary, true);

    SetStato(spSaved);
    // A save as gives the project another file, and the title names it.
    ApplicationTitle = ProjectTitle::of(m_projectFileName);
    if (OnTitleChange)
        OnTitleChange(this);
    if (OnAfterSaveProject)
        OnAfterSaveProject(this);
    return true;
}

// ---- Opening ----

void ProjectSession::Open(const QString& fileName, const QString& varAssign, bool changePaths,
    const QString& dbOrg, const QString& dbDest, const QString& tableOrg, const QString& tableDest,
    bool forceLoad, bool asLast)
{
    ++m_openingProject;
    const auto opened = qScopeGuard([this] { --m_openingProject; });
    // A connect that failed for the project open before is this one's to try and tell again.
    for (TImporter* imp : { m_importerOrg, m_importerDest })
        if (imp)
            imp->ConnectErrorTold.clear();
    CreateProjectTables();
    const auto log = [this](const QString& line) {
        if (MemoInfo && !Importazione_hide())
            MemoInfo->AddR(line);
    };
    const auto progress = [this](int position) {
        if (!ProgressBar || Importazione_hide())
            return;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        ProgressBar->setPosition(position);
    };

    // Everything is read and checked before the open project is touched.
    const bool readFile = !(changePaths && !forceLoad);
    OpenedFile parts;
    readOpenedFile(fileName, readFile, *tblProject, parts);
    const QString& hash = parts.hash;
    const QString& keySpec = parts.keySpec;

    if (!RunByName && MemoInfo)
        MemoInfo->ClearR();
    if (!asLast)
        log(plat::txt("File_OpenProject", "Apertura progetto[") + fileName + QStringLiteral("] ")
            + dbOrg + QStringLiteral("...."));

    // The password is asked whenever the project has one: without it the settings lines
    // cannot be read, and a run by name that cannot answer fails instead of going on.
    const std::optional<QString> given
        = askProjectPassword(fileName, hash, RunByName || Importazione_hide());
    if (!given) {
        closeUnopened();
        return;
    }
    const QString password = *given;

    // Every sealed row of the phases is opened before the open project is touched: a row
    // that does not open leaves the open project as it was, or is asked again.
    const bool asked = parts.hasPhases
        && openSealedRows(manager(), fileName, parts.phases,
            password.isEmpty() ? QByteArray() : settingsKey(password, keySpec));

    // From here on the open project is replaced.
    m_mapVarSost.clear();
    DeleteListaAux();
    if (LabelInfo)
        LabelInfo->setText(QString());
    if (m_listBoxRegole)
        m_listBoxRegole->EndUpdate(true);
    m_isProjectAnalisi = false;
    m_changePaths = changePaths;
    ApplicationTitle = ProjectTitle::of(fileName);
    if (OnTitleChange)
        OnTitleChange(this);
    if (!asLast)
        m_projectFileName = fileName;

    try {
        for (TImporter* imp : { m_importerOrg, m_importerDest })
            if (imp)
                imp->SetActive(false);
        ClearRegole();
        progress(4);

        loadOpenedTables(parts, password, varAssign, changePaths, dbOrg, dbDest, tableOrg,
            tableDest, readFile, progress);
        showOpenedProject(fileName, progress, log);
    } catch (...) {
        if (m_listBoxRegole)
            m_listBoxRegole->EndUpdate(true);
        m_changePaths = false;
        // What was read so far is no project: a save asks for a file instead of writing it
        // over one.
        if (!asLast) {
            m_projectFileName.clear();
            m_stato = spNone;
        }
        throw;
    }

    if (!asLast)
        m_stato = spOpened;
    // Values asked again are sealed anew in memory only: saving keeps them.
    if (asked)
        SetStato(spModified);
    progress(13);
    UpdateCaptionAvvio();
    if (ProgressBar && !Importazione_hide())
        ProgressBar->setPosition(0);
    if (!asLast) {
        m_projectFileName = plat::ChangeFileExt(m_projectFileName, QStringLiteral(".tsp"));
        ApplicationTitle = ProjectTitle::of(m_projectFileName);
        if (OnTitleChange)
            OnTitleChange(this);
    }
    m_changePaths = false;
}

// A project whose password the user did not give is closed: nothing of it stays open.
void ProjectSession::closeUnopened()
{
    m_mapVarSost.clear();
    DeleteListaAux();
    ClearRegole();
    for (plat::MemTable* t : { tblProject, tblSubProject, tblQuery, tblQueryList, tblAusiliari })
        t->EmptyDataSet();
    if (ComboImportazioni)
        ComboImportazioni->clear();
    m_currentPhase.clear();
    m_passwordFile.clear();
    m_passwordHash.clear();
    m_passwordKeySpec.clear();
    m_projectFileName.clear();
    SetStato(spNone);
    if (OnAfterOpenProject)
        OnAfterOpenProject(this);
}

// The open project's tables take the file's rows (the phases with their paths changed when
// asked), its substitutions and the command line's variables, and its password.
void ProjectSession::loadOpenedTables(OpenedFile& parts, const QString& password,
    const QString& varAssign, bool changePaths, const QString& dbOrg, const QString& dbDest,
    const QString& tableOrg, const QString& tableDest, bool readFile,
    const std::function<void(int)>& progress)
{
    plat::MemTable& record = parts.record;
    plat::MemTable& phases = parts.phases;
    const QString& hash = parts.hash;
    const QString& keySpec = parts.keySpec;
    if (readFile) {
        tblProject->EmptyDataSet();
        tblProject->Append();
        for (plat::Field* f : record.Fields()) {
            if (f->IsNull())
                continue;
            if (plat::Field* to = tblProject->FindField(f->FieldName()))
                to->setAsVariant(f->Value());
        }
        tblProject->Post();
    }
    for (plat::MemTable* t : { tblSubProject, tblQuery, tblQueryList, tblAusiliari })
        t->EmptyDataSet();
    tblSubProject->setIndexFieldNames(QString());

    const plat::Field* index = tblProject->FindField(QStringLiteral("IndexRegole"));
    IndexRegole = index && !index->IsNull() ? index->AsInteger() : 0;

    QStringList lines;
    if (!tblProject->IsEmpty()
        && !tblProject->FieldByName(QStringLiteral("SOSTITUZIONI"))->IsNull()) {
        LoadFromStream(lines, *tblProject, QStringLiteral("SOSTITUZIONI"));
        AddVarSost(lines);
    }
    if (!varAssign.isEmpty())
        AssignCommandLineVar(varAssign);

    m_passwordFile = password;
    m_passwordHash = password.isEmpty() ? QString() : hash;
    m_passwordKeySpec = password.isEmpty() ? QString() : keySpec;
    m_keyFor.clear();
    m_passwordKey.clear();

    if (parts.hasPhases) {
        for (phases.First(); !phases.Eof(); phases.Next()) {
            tblSubProject->Append();
            for (plat::Field* f : phases.Fields())
                if (!f->IsNull())
                    if (plat::Field* to = tblSubProject->FindField(f->FieldName()))
                        to->setAsVariant(f->Value());
            tblSubProject->Post();
            if (changePaths) {
                ChangePathAttivo(dbOrg, 0, tableOrg);
                ChangePathAttivo(dbDest, 1, tableDest);
            }
        }
    }
    progress(6);
    const auto copyRows = [](plat::MemTable& from, plat::MemTable& to) {
        for (from.First(); !from.Eof(); from.Next()) {
            to.Append();
            for (plat::Field* f : from.Fields())
                if (!f->IsNull())
                    if (plat::Field* t = to.FindField(f->FieldName()))
                        t->setAsVariant(f->Value());
            to.Post();
        }
    };
    if (parts.hasQueries)
        copyRows(parts.queries, *tblQuery);
    if (parts.hasAux)
        copyRows(parts.aux, *tblAusiliari);
    if (parts.hasQueryList)
        copyRows(parts.queryList, *tblQueryList);
}

// The project opened: its first phase's destination, its phase list, its version brought
// up to date, and the events that tell the host.
void ProjectSession::showOpenedProject(const QString& fileName,
    const std::function<void(int)>& progress, const std::function<void(const QString&)>& log)
{
    QStringList lines;
    progress(7);
    tblSubProject->setIndexFieldNames(QStringLiteral("Ordine"));
    tblSubProject->First();
    SetStato(spOpened);

    // The destination of the first phase, taken without connecting.
    if (m_importerDest && !tblSubProject->IsEmpty()) {
        LoadFromStream(lines, *tblSubProject, QStringLiteral("DESTINAZIONE"));
        progress(8);
        m_importerDest->SetParamsSave(lines, true, false, true);
    }
    progress(9);

    const plat::Field* sub = tblProject->FindField(QStringLiteral("SubAttivo"));
    const int subAttivo = sub && !sub->IsNull() ? sub->AsInteger() : 0;
    FillComboImportazioni(subAttivo);
    ComboImportazioniChange(this);
    progress(11);
    UpdateAux();
    if (!Importazione_hide() && OnStateChange)
        OnStateChange(this);

    const plat::Field* ver = tblProject->FindField(QStringLiteral("Version"));
    const int fileVersion = ver && !ver->IsNull() ? ver->AsInteger() : 0;
    if (fileVersion != Version)
        UpdateVersion(fileVersion);
    progress(12);
    log(plat::txt("File_RunProject", "Avvio esecuzione progetto[") + fileName
        + QStringLiteral("]..."));
    if (OnAfterOpenProject)
        OnAfterOpenProject(this);
}

void ProjectSession::UpdateVersion(int storedVersion)
{
    // A run nobody watches reads the project as it is and never writes it: the file is
    // brought up to date when somebody opens and saves it.
    if (storedVersion != 0 || m_projectFileName.isEmpty() || !MayAsk())
        return;
    const QStringList names = PhaseNames();
    const bool silent = Importazione_hide();
    std::unique_ptr<UpdateProgress> window
        = silent ? nullptr : UpdateProgress::open(int(names.size()));
    // The update rewrites what the file holds in the current form; it is no change of the
    // user's, so a locked project is rewritten too (its saves skip the lock check) rather than
    // left half in the old form.
    for (const QString& name : names) {
        const QString info = QStringLiteral("Update ") + name;
        if (window) {
            window->setInfo(info);
            window->step();
        } else if (LabelInfo && !silent) {
            LabelInfo->setText(info);
        }
        AttivaSubProject(name);
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        Save(true, true);
    }
    if (!names.isEmpty())
        AttivaSubProject(names.first());
    Save(false, true);
}
