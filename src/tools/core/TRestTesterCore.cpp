/*
 * Keeps the settings of a REST request in in-memory tables, moves them to and from a configuration
 * file and loads them into the engine that sends the request. Saving runs from a RestSetup through
 * one configuration row to the file; opening runs the other way, with the parameter and API tables
 * nested in that row as blobs. The engine shares the configuration and parameter tables through
 * raw pointers. Before a send, HandOver passes the request and its credentials, and
 * ApplyConnection must run before ApplyCertificate because it replaces the whole TLS
 * configuration. Stored secrets go through RowCipher, and the helpers that open them also accept
 * clear values.
 */
#include "tools/core/TRestTesterCore.h"

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"
#include "platform/sys/AtomicSave.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/ui/LangText.h"
#include "project/core/RowCipher.h"
#include "web/core/TOAut2JSON.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QIODevice>
#include <QList>
#include <QNetworkProxy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QUrl>

namespace {

using plat::FieldType;

// One column of a table layout, turned into a field definition by define(). The size is given for
// the string types; memo, blob, number and boolean columns carry 0.
struct FieldRow {
    const char* name;
    FieldType type;
    int size;
};

// The configuration table, in the order of the file.
const FieldRow kConfigFields[] = {
    { "Method", FieldType::ftSmallint, 0 },
    { "URL", FieldType::ftString, 255 },
    { "contentType", FieldType::ftString, 255 },
    { "Body", FieldType::ftWideMemo, 0 },
    { "AMethod", FieldType::ftSmallint, 0 },
    { "User", FieldType::ftWideString, 255 },
    // Sealed values are longer than the clear ones: memo fields.
    { "Password", FieldType::ftWideMemo, 0 },
    { "Token", FieldType::ftWideMemo, 0 },
    { "URLA", FieldType::ftString, 255 },
    { "SAveToken", FieldType::ftBoolean, 0 },
    { "params", FieldType::ftBlob, 0 },
    { "Resource", FieldType::ftWideString, 255 },
    { "SSL", FieldType::ftString, 10 },
    { "GeTokenUserPass", FieldType::ftBoolean, 0 },
    { "Index_method", FieldType::ftSmallint, 0 },
    { "OAut2_tbl1", FieldType::ftBlob, 0 },
    { "OAut2_params", FieldType::ftBlob, 0 },
    { "OAut2_prefix", FieldType::ftString, 100 },
    { "OAut2_access_token", FieldType::ftWideMemo, 0 },
    { "OAut2_method", FieldType::ftSmallint, 0 },
    { "PORTA", FieldType::ftString, 6 },
    { "URLList", FieldType::ftBlob, 0 },
    { "RootElement", FieldType::ftWideString, 600 },
    { "Action_methods", FieldType::ftSmallint, 0 },
    { "Action_URL", FieldType::ftWideString, 255 },
    { "Action_root", FieldType::ftWideString, 255 },
    { "Action_MaxThead", FieldType::ftSmallint, 0 },
    { "Action_key", FieldType::ftWideString, 200 },
    { "Action_enabled", FieldType::ftBoolean, 0 },
    { "swagger", FieldType::ftWideString, 255 },
    { "Referente", FieldType::ftWideString, 255 },
    { "CerName", FieldType::ftWideString, 255 },
    { "Signature", FieldType::ftWideString, 255 },
    { "UnixStyle", FieldType::ftBoolean, 0 },
};

// Kind is exactly wide enough for its longest item: "MULTIPART-FIELD" has 15 characters. A longer
// kind in ParamKinds needs a wider column here. Column names are also the keys by which
// copyRowsByName matches stored rows, so a renamed column no longer picks up its values from
// existing files.
const FieldRow kParamFields[] = {
    { "Kind", FieldType::ftString, 15 },
    { "Name", FieldType::ftWideString, 255 },
    { "Value", FieldType::ftWideString, 255 },
    { "SpecialTag", FieldType::ftString, 20 },
    { "ReplaceWith", FieldType::ftWideString, 50 },
    { "Converson", FieldType::ftSmallint, 0 },
};

// Method holds the text of the method, not its index, and 6 characters just fit "DELETE".
// TakeApiRow turns the text back into an index through Methods().
const FieldRow kUrlFields[] = {
    { "Method", FieldType::ftString, 6 },
    { "URL", FieldType::ftWideString, 255 },
    { "Caption", FieldType::ftWideString, 100 },
    { "Body", FieldType::ftWideMemo, 0 },
    { "Content-type", FieldType::ftWideString, 200 },
    { "header", FieldType::ftWideMemo, 0 },
    { "root", FieldType::ftWideString, 300 },
};

// The mark in front of a sealed table stream; an older file's clear stream never starts so.
const QByteArray kSealedStream = QByteArrayLiteral("calpurna-sealed:1:");

// N is deduced from the array, so a row added to a layout needs no count changed elsewhere. The
// definitions must all be in place before CreateDataSet builds the table from them.
template <size_t N> void define(plat::MemTable& table, const FieldRow (&rows)[N])
{
    for (const FieldRow& row : rows)
        table.FieldDefs().Add(QString::fromLatin1(row.name), row.type, row.size);
    table.CreateDataSet();
}

QString q(const char* text)
{
    return QString::fromLatin1(text);
}

// For columns the table is known to have: callers use the result without a null test. Where a
// column may be absent, as in a table loaded from a stream, text() and isNull() look it up with
// FindField instead.
plat::Field* field(plat::DataSet& table, const char* name)
{
    return table.FieldByName(q(name));
}

// A missing column and a null value both give an empty string, so a caller that must tell null
// from empty asks isNull() first.
QString text(plat::DataSet& table, const char* name)
{
    plat::Field* f = table.FindField(q(name));
    return f && !f->IsNull() ? f->AsString() : QString();
}

bool isNull(plat::DataSet& table, const char* name)
{
    plat::Field* f = table.FindField(q(name));
    return !f || f->IsNull();
}

void setText(plat::DataSet& table, const char* name, const QString& value)
{
    field(table, name)->setAsString(value);
}

void setSecret(plat::DataSet& table, const char* name, const QString& clear)
{
    setText(table, name, TRestTesterCore::sealSecret(clear));
}

// A row still being edited or inserted is posted first, so that its values are part of the stream.
// The caller's table therefore leaves its edit state here.
QByteArray tableBytes(plat::MemTable& table)
{
    if (table.State() == plat::dsEdit || table.State() == plat::dsInsert)
        table.Post();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    table.SaveToStream(buffer);
    return buffer.data();
}

// The table takes its columns from the stream as well as its rows: callers pass freshly built
// tables with no layout defined. That is why stored lists are read into a scratch table and then
// copied by name.
void loadBytes(plat::MemTable& table, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    table.LoadFromStream(buffer);
}

// Every non-null field of the source's rows whose name the target has.
void copyRowsByName(plat::DataSet& source, plat::DataSet& target)
{
    for (source.First(); !source.Eof(); source.Next()) {
        // Null source fields are skipped, so those columns keep whatever Append gave the new row.
        // Columns the target lacks are dropped, which lets files with a different set of columns
        // be read. The loop leaves the source at its end and the target on the last row added.
        target.Append();
        for (plat::Field* f : source.Fields())
            if (!f->IsNull())
                if (plat::Field* to = target.FindField(f->FieldName()))
                    to->setAsVariant(f->AsVariant());
        target.Post();
    }
}

void emptyTable(plat::MemTable& table)
{
    if (table.Active())
        table.EmptyDataSet();
}

// A variable holding a token or an authorisation code: blanked in a stored copy unless the
// user asked for the token to be kept.
bool tokenVariable(const QString& key, const QString& variable)
{
    // Either name is enough. "token" matches anywhere, so "@refresh_token" and "@token_type" both
    // count, while "code" must be the whole name with or without "@": a variable called
    // "code_verifier" is kept.
    for (const QString& name : { key, variable }) {
        const QString lower = name.toLower();
        if (lower.contains(QLatin1String("token")) || lower == QLatin1String("code")
            || lower == QLatin1String("@code"))
            return true;
    }
    return false;
}

QByteArray variablesForFile(plat::MemTable& variables, bool keepTokens)
{
    QByteArray bytes = tableBytes(variables);
    if (keepTokens)
        return bytes;
    // The blanking is done on a second table built from the bytes, so the engine's live variables
    // keep their tokens and the session can go on after a save.
    plat::MemTable copy;
    loadBytes(copy, bytes);
    for (copy.First(); !copy.Eof(); copy.Next()) {
        if (!tokenVariable(text(copy, "Key"), text(copy, "Variable")))
            continue;
        copy.Edit();
        field(copy, "Value")->setAsString(QString());
        copy.Post();
    }
    return tableBytes(copy);
}

// Surrounding blanks are allowed: " 8080 " gives 8080. Empty text, letters, a negative value or
// one too large for an int throws, and "what" names the setting in the message.
int number(const QString& value, const QString& what)
{
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    if (!ok || n < 0)
        throw plat::Error(plat::txt("TRestTester_NotNumber", "%1: \"%2\" non è un numero intero")
                              .arg(what, value));
    return n;
}

} // namespace

// The layouts are created before the engine receives the two pointers, so it gets tables that
// already have their columns. The engine does not own them, and it must outlive this object
// because the destructor writes to it again.
TRestTesterCore::TRestTesterCore(TOAut2JSON& engine)
    : m_engine(engine)
    , m_config(std::make_unique<plat::MemTable>())
    , m_params(std::make_unique<plat::MemTable>())
    , m_urls(std::make_unique<plat::MemTable>())
{
    define(*m_config, kConfigFields);
    define(*m_params, kParamFields);
    define(*m_urls, kUrlFields);
    m_engine.tblParamGetPost = m_params.get();
    m_engine.ConfigTBL = m_config.get();
}

TRestTesterCore::~TRestTesterCore()
{
    // The pointers are cleared only if they still point at this object's tables; another tester
    // may have attached its own to the same engine since. The tables are freed after this body, so
    // the engine is not left pointing at them.
    if (m_engine.tblParamGetPost == m_params.get())
        m_engine.tblParamGetPost = nullptr;
    if (m_engine.ConfigTBL == m_config.get())
        m_engine.ConfigTBL = nullptr;
}

QStringList TRestTesterCore::Methods()
{
    // The position in this list is the method number kept in RestSetup::Method and in saved files,
    // for example 2 for "GET". Reordering the list would change the meaning of existing
    // configurations; new items belong at the end.
    return { q("POST"), q("PUT"), q("GET"), q("DELETE"), q("PATCH") };
}

QStringList TRestTesterCore::ContentTypes()
{
    return { q("application/atom+xml"), q("application/json"), q("application/xml"),
        q("application/x-www-form-urlencoded"), q("text/html"), q("multipart/form-data") };
}

QStringList TRestTesterCore::ParamKinds()
{
    // Rows store the kind as text, but NameSuggestions works by position: 3 is "HEADER" and 8 is
    // "MULTIPART-FIELD". Inserting an item before those means changing the numbers there too.
    return { q("COOKIE"), q("GET/POST"), q("URL-SEGMENT"), q("HEADER"), q("BODY"), q("FILE"),
        q("QUERY"), q("RESPONSE"), q("MULTIPART-FIELD"), q("MULTIPART-FILE") };
}

QStringList TRestTesterCore::HeaderNames()
{
    return { q("Accept"), q("Accept-Charset"), q("Accept-Encoding"), q("Accept-Language"),
        q("Accept-Ranges"), q("Age"), q("Allow"), q("Authorization"), q("Cache-Control"),
        q("Connection"), q("Content-Encoding"), q("Content-Language"), q("Content-Length"),
        q("Content-Location"), q("Content-MD5"), q("Content-Range"), q("Content-Type"), q("Date"),
        q("ETag"), q("Expect"), q("Expires"), q("From"), q("Host"), q("If-Match"),
        q("If-Modified-Since"), q("If-None-Match"), q("If-Range"), q("If-Unmodified-Since"),
        q("Last-Modified"), q("Location"), q("Max-Forwards"), q("Pragma"), q("Proxy-Authenticate"),
        q("Proxy-Authorization"), q("Range"), q("Referer"), q("Retry-After"), q("Server"), q("TE"),
        q("Trailer"), q("Transfer-Encoding"), q("Upgrade"), q("User-Agent"), q("Vary"), q("Via"),
        q("Warning"), q("WWW-Authenticate"), q("X-Embarcadero-Application-Id"),
        q("X-Embarcadero-App-Secret"), q("X-Embarcadero-Master-Secret"),
        q("X-Embarcadero-Session-Token"), q("X-Embarcadero-Tenant-Id"),
        q("X-Embarcadero-Tenant-Secret") };
}

QStringList TRestTesterCore::NameSuggestions(int kindIndex)
{
    if (kindIndex == 3)
        return HeaderNames();
    if (kindIndex == 8)
        return { q("value=BODY use JSON body") };
    return {};
}

bool TRestTesterCore::KindImplemented(int kind)
{
    // Must stay in step with the switch in HandOver, which has a case for 1, 2, 3, 6 and 11. Kind
    // 0 falls to its default branch and passes no credentials.
    return kind == 0 || kind == 1 || kind == 2 || kind == 3 || kind == 6 || kind == 11;
}

// ---- Configuration ----

void TRestTesterCore::FormToConfig(const RestSetup& s)
{
    plat::MemTable& t = *m_config;
    // The old row goes first, so the table holds a single row. If a field then refuses its value,
    // the new row is cancelled and the table is left empty, not with the previous configuration.
    t.EmptyDataSet();
    t.Append();
    try {
        field(t, "Method")->setAsInteger(s.Method);
        setText(t, "URL", s.URL);
        setText(t, "contentType", s.ContentType);
        setText(t, "Body", s.Body);
        field(t, "AMethod")->setAsInteger(s.AMethod);
        field(t, "SAveToken")->setAsBoolean(s.SaveToken);
        setText(t, "Resource", s.Resource);
        // Six characters, one per protocol in the order of the array: with only TLS 1.2 and TLS
        // 1.3 ticked the text is "000011".
        QString ssl;
        for (bool on : s.Protocols)
            ssl += on ? u'1' : u'0';
        setText(t, "SSL", ssl);
        setText(t, "RootElement", s.Root);
        setText(t, "swagger", s.Swagger);
        setText(t, "Referente", s.Referente);
        setText(t, "CerName", s.CerName);
        setText(t, "Signature", s.Signature);
        field(t, "UnixStyle")->setAsBoolean(s.UnixStyle);
        // The kinds share the User and Password columns, so AMethod is what tells ConfigToForm
        // whose values they are. Credentials typed for a kind that is not selected are not stored.
        // Kind 11 needs no case because its name and signature are written above for all kinds.
        switch (s.AMethod) {
        case 1:
            setText(t, "User", s.KeyName);
            setSecret(t, "Password", s.KeyValue);
            field(t, "Index_method")->setAsInteger(s.AddTo);
            break;
        case 2:
            setText(t, "User", s.User_Bearer);
            setSecret(t, "Password", s.Pass_Bearer);
            // When the token is to be fetched with user and password, an empty text is sealed in
            // place of the one in the setup.
            setSecret(t, "Token", s.TokenFromUser ? QString() : s.Token);
            setText(t, "URLA", s.URL_Bearer);
            field(t, "GeTokenUserPass")->setAsBoolean(s.TokenFromUser);
            break;
        case 3:
            setText(t, "User", s.UserName);
            setSecret(t, "Password", s.Password);
            break;
        case 6:
            if (plat::MemTable* project = m_engine.getTableProject(); project && project->Active())
                field(t, "OAut2_tbl1")->setAsBytes(tableBytes(*project));
            if (plat::MemTable* vars = m_engine.getAllParams(); vars && vars->Active()) {
                // Takes the filter off before the variables are copied, and does not put it back.
                // The order inside matters too: tokens are blanked first, then the resulting
                // stream is sealed.
                vars->setFiltered(false);
                field(t, "OAut2_params")
                    ->setAsBytes(sealStream(variablesForFile(*vars, s.SaveToken)));
            }
            setText(t, "OAut2_prefix", s.HeaderPrefix);
            if (s.SaveToken)
                setSecret(t, "OAut2_access_token", s.AccesToken);
            field(t, "OAut2_method")->setAsInteger(s.OAut2Method);
            break;
        default:
            break;
        }
        setText(t, "PORTA", s.Port);
        field(t, "Action_methods")->setAsInteger(s.ActionMethod);
        setText(t, "Action_URL", s.ActionURL);
        setText(t, "Action_root", s.ActionRoot);
        setText(t, "Action_key", s.ActionKey);
        field(t, "Action_enabled")->setAsBoolean(s.ActionEnabled);
        t.Post();
    } catch (...) {
        t.Cancel();
        throw;
    }
    // The two lists are stored once the main row has been posted, into the blob fields that
    // ConfigToForm reads back.
    TOAut2JSON::SaveToStream(*m_params, t, q("params"));
    TOAut2JSON::SaveToStream(*m_urls, t, q("URLList"));
}

RestSetup TRestTesterCore::ConfigToForm(const RestSetup& current)
{
    plat::MemTable& t = *m_config;
    // Starting from current is what preserves the credentials of the kinds the row does not use.
    // Fields read with text() are overwritten even when null and come back empty; those read
    // through integer() with a value of s as default keep it.
    RestSetup s = current;
    t.First();
    // Both lists are emptied even if the row has no blobs for them, so rows of the configuration
    // opened before do not linger.
    emptyTable(*m_urls);
    emptyTable(*m_params);
    const auto integer = [&t](const char* name, int def) {
        return isNull(t, name) ? def : field(t, name)->AsInteger();
    };
    const auto boolean
        = [&t](const char* name) { return !isNull(t, name) && field(t, name)->AsBoolean(); };
    s.Method = integer("Method", s.Method);
    s.URL = text(t, "URL");
    s.ContentType = text(t, "contentType");
    s.Root = text(t, "RootElement");
    s.Body = text(t, "Body");
    s.AMethod = integer("AMethod", 0);
    s.Swagger = text(t, "swagger");
    s.Referente = text(t, "Referente");
    s.CerName = text(t, "CerName");
    s.Signature = text(t, "Signature");
    s.UnixStyle = boolean("UnixStyle");
    s.SaveToken = boolean("SAveToken");
    m_engine.UnixStyle = s.UnixStyle;
    switch (s.AMethod) {
    case 1:
        s.KeyName = text(t, "User");
        s.KeyValue = openSecret(text(t, "Password"));
        s.AddTo = integer("Index_method", s.AddTo);
        break;
    case 2:
        s.User_Bearer = text(t, "User");
        s.Pass_Bearer = openSecret(text(t, "Password"));
        s.Token = openSecret(text(t, "Token"));
        s.URL_Bearer = text(t, "URLA");
        s.TokenFromUser = boolean("GeTokenUserPass");
        break;
    case 3:
        s.UserName = text(t, "User");
        s.Password = openSecret(text(t, "Password"));
        break;
    case 6:
        // InitChild has to come before the loads, which go straight into the two tables the engine
        // hands out.
        m_engine.InitChild();
        if (!isNull(t, "OAut2_tbl1"))
            loadBytes(*m_engine.getTableProject(), field(t, "OAut2_tbl1")->AsBytes());
        if (!isNull(t, "OAut2_params"))
            loadBytes(*m_engine.getAllParams(), openStream(field(t, "OAut2_params")->AsBytes()));
        s.HeaderPrefix = text(t, "OAut2_prefix");
        s.AccesToken = openSecret(text(t, "OAut2_access_token"));
        s.OAut2Method = integer("OAut2_method", 0);
        s.Port = isNull(t, "PORTA") ? q("8080") : text(t, "PORTA");
        break;
    default:
        break;
    }
    if (!isNull(t, "URLList")) {
        // The scratch table takes the columns of the stored stream, and the copy by name leaves
        // m_urls with the layout defined in the constructor.
        plat::MemTable base;
        loadBytes(base, field(t, "URLList")->AsBytes());
        copyRowsByName(base, *m_urls);
    }
    if (!isNull(t, "params")) {
        plat::MemTable base;
        loadBytes(base, field(t, "params")->AsBytes());
        copyRowsByName(base, *m_params);
    }
    s.Resource = text(t, "Resource");
    s.ActionMethod = integer("Action_methods", 0);
    s.ActionURL = text(t, "Action_URL");
    s.ActionRoot = text(t, "Action_root");
    s.ActionKey = text(t, "Action_key");
    s.ActionEnabled = boolean("Action_enabled");
    const QString ssl = text(t, "SSL");
    // Texts shorter than five characters count as nothing ticked. Five are accepted and leave the
    // sixth protocol off: "00001" gives TLS 1.2 without TLS 1.3.
    for (int i = 0; i < 6; ++i)
        s.Protocols[size_t(i)] = ssl.size() >= 5 && i < ssl.size() && ssl.at(i) == u'1';
    return s;
}

void TRestTesterCore::SaveConfig(const RestSetup& setup, const QString& fileName)
{
    // Runs before the file is touched, so a value the table refuses leaves the existing file as it
    // is.
    FormToConfig(setup);
    plat::saveFileAtomically(
        fileName, [this](QIODevice& device) { m_config->SaveToStream(device); },
        plat::txt("TRestTester_FileKind", "configurazione REST"), plat::FileAccess::Private);
}

RestSetup TRestTesterCore::OpenConfig(const QString& fileName, const RestSetup& current)
{
    // The file is loaded into a separate table first: if LoadFromFile throws, m_config has not
    // been emptied yet. Copying by name then keeps the layout of m_config whatever columns the
    // file has.
    plat::MemTable copy;
    copy.LoadFromFile(fileName);
    m_config->EmptyDataSet();
    copyRowsByName(copy, *m_config);
    return ConfigToForm(current);
}

// ---- Parameters ----

void TRestTesterCore::AddParam(const QString& kind, const QString& name, const QString& value)
{
    m_params->Append();
    try {
        field(*m_params, "Kind")->setAsString(kind);
        field(*m_params, "Name")->setAsString(name);
        field(*m_params, "Value")->setAsString(value);
        m_params->Post();
    } catch (...) {
        // Without the cancel the table would stay in insert state with a half-filled row, which a
        // later tableBytes() would post.
        m_params->Cancel();
        throw;
    }
}

void TRestTesterCore::AddUrlSegment(const QString& name)
{
    // Only the name is compared, not the kind: a "HEADER" row called "ID" also keeps a segment
    // "id" from being added. The search moves the table's current row.
    for (m_params->First(); !m_params->Eof(); m_params->Next())
        if (text(*m_params, "Name").compare(name, Qt::CaseInsensitive) == 0)
            return;
    AddParam(q("URL-SEGMENT"), name, QString());
}

QStringList TRestTesterCore::UrlSegmentNames(const QString& url)
{
    QStringList names;
    bool collecting = false;
    QString name;
    // One pass with a single flag. "a/{id}/b/{x}" gives "id" and "x"; repeated names are returned
    // again, and AddUrlSegment sorts them out. A "{" inside an open name becomes part of it, so
    // "{a{b}" gives "a{b". A name that is not closed is dropped, and a "}" without an opening
    // brace gives an empty name.
    for (const QChar c : url) {
        if (collecting) {
            if (c == u'}') {
                names.append(name);
                collecting = false;
            } else {
                name += c;
            }
        } else if (c == u'{') {
            collecting = true;
            name.clear();
        } else if (c == u'}') {
            names.append(QString());
        }
    }
    return names;
}

void TRestTesterCore::CheckUrlSegments(const QString& url)
{
    for (const QString& name : UrlSegmentNames(url))
        AddUrlSegment(name);
}

QStringList TRestTesterCore::UnconfirmedFiles() const
{
    QStringList files;
    // Although the method is const, the walk moves the current row of the shared parameter table
    // to its end. Paths are compared exactly, and one used by several rows is listed once.
    for (m_params->First(); !m_params->Eof(); m_params->Next()) {
        const QString kind = text(*m_params, "Kind");
        const QString path = text(*m_params, "Value");
        if ((kind == QLatin1String("FILE") || kind == QLatin1String("MULTIPART-FILE"))
            && !path.isEmpty() && !m_engine.ConfirmedFiles.contains(path) && !files.contains(path))
            files.append(path);
    }
    return files;
}

// ---- API list ----

bool TRestTesterCore::TakeApiRow(RestSetup& s)
{
    plat::MemTable& t = *m_urls;
    // Works on the row the table stands on and does not move to the first one, so the caller's
    // selection decides.
    if (t.IsEmpty() || t.Eof())
        return false;
    // An unknown text gives -1 and the setup keeps its method; "get" in lower case is such a text.
    // A null content type is likewise kept, whereas URL, body and root are replaced even by empty
    // values.
    const int method = int(Methods().indexOf(text(t, "Method")));
    if (method >= 0)
        s.Method = method;
    s.URL = text(t, "URL");
    s.Body = text(t, "Body");
    if (!isNull(t, "Content-type"))
        s.ContentType = text(t, "Content-type");
    s.Root = text(t, "root");
    CheckUrlSegments(s.URL);
    return true;
}

// ---- URL history ----

bool TRestTesterCore::AddUrlHistory(const QString& url)
{
    if (UrlHistory.isEmpty()) {
        UrlHistory.append(url);
        return true;
    }
    if (UrlHistory.contains(url))
        return false;
    // Trimming comes before the insert: a list of 31 drops its oldest to 30 and ends at 31 again,
    // while one of 30 simply grows to 31. A URL already in the list returned earlier and keeps its
    // old place.
    if (UrlHistory.size() > 30)
        UrlHistory.removeLast();
    UrlHistory.prepend(url);
    return true;
}

QString TRestTesterCore::urlHistoryFile()
{
    return plat::joinPath(plat::Folders::userDir(), q("url_list.txt"));
}

void TRestTesterCore::LoadUrlHistory(const QString& fileName)
{
    // Cleared before the file is opened, so a missing or unreadable file gives an empty history
    // and not the previous one.
    UrlHistory.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Each line is sealed as the project's secrets are (a URL may carry an API key); a line
    // of an older file in clear is read as it is, and one that does not open is left out.
    for (const QString& line : plat::decodeText(file.readAll()).split(u'\n')) {
        QString url;
        try {
            url = RowCipher::decode(QString(line).remove(u'\r'));
        } catch (const plat::Error&) {
            continue;
        }
        // The limit equals the one AddUrlHistory keeps. Lines are stored newest first, so in a
        // longer file it is the oldest that are left out.
        if (!url.isEmpty() && UrlHistory.size() < 31)
            UrlHistory.append(url);
    }
}

void TRestTesterCore::SaveUrlHistory(const QString& fileName) const
{
    QByteArray bytes;
    for (const QString& url : UrlHistory)
        bytes += RowCipher::encode(url).toLatin1() + '\n';
    plat::saveFileAtomically(
        fileName, [&bytes](QIODevice& device) { device.write(bytes); },
        plat::txt("TRestTester_HistoryKind", "cronologia degli indirizzi"),
        plat::FileAccess::Private);
}

// ---- Sending ----

bool TRestTesterCore::ShowsInGrid(const QString& text)
{
    // Looks at the very first characters without skipping blanks: "[{" qualifies, but "[1,2]",
    // "[]" and a reply that begins with a space or a line break do not.
    return text.startsWith(u'{') || text.startsWith(QLatin1String("[{"));
}

void TRestTesterCore::HandOver(const RestSetup& s)
{
    TOAut2JSON& e = m_engine;
    e.AutoryzeIndex = s.AMethod;
    switch (s.AMethod) {
    case 1:
        e.SetApyKeyOAut(s.KeyValue);
        break;
    case 2:
        e.SetSimpleOAut(s.URL_Bearer, s.User_Bearer, s.Pass_Bearer, s.Token);
        break;
    case 3:
        e.SetBasicOAut(s.UserName, s.Password);
        break;
    case 6:
        e.SetOAut2(s.HeaderPrefix, s.AccesToken);
        break;
    case 11:
        e.SetCertificate(s.CerName, s.Signature);
        break;
    default:
        break;
    }
    // Splitting an empty text would give a list with one empty line, so an empty body is passed as
    // an empty list.
    e.JsonBody = s.Body.isEmpty() ? QStringList() : s.Body.split(u'\n');
    // value() returns an empty string for an index outside the list, where operator[] would not be
    // allowed.
    e.MethodString = Methods().value(s.Method);
    e.Method = s.Method;
    e.ContentType = s.ContentType;
    e.AutoryzeRefreshMethod = s.OAut2Method;
    e.Action_enabled = s.ActionEnabled;
    e.UnixStyle = s.UnixStyle;
}

void TRestTesterCore::ApplyConnection(
    const RestConnection& c, const std::array<bool, 6>& protocols, TRestClient& client)
{
    // A ticked proxy with a blank address counts as no proxy, and its port is then not checked.
    // NoProxy is set explicitly because a default-constructed QNetworkProxy would follow the
    // application's proxy setting.
    if (c.UseProxy && !c.Url.trimmed().isEmpty()) {
        const int port = number(c.Port, plat::txt("TRestTester_ProxyPort", "Porta del proxy"));
        client.Proxy = QNetworkProxy(
            QNetworkProxy::HttpProxy, c.Url.trimmed(), quint16(port), c.User, c.Password);
    } else {
        client.Proxy = QNetworkProxy(QNetworkProxy::NoProxy);
    }
    client.TimeoutMs = 60000;
    if (c.UseTimeout) {
        // The engine knows one time-out: no byte sent or received for that long.
        const int response = number(c.Response, plat::txt("TRestTester_Response", "Response"));
        const int send = number(c.Send, plat::txt("TRestTester_Send", "Send"));
        // The longer of the two wins, as a shorter one would cut off the other phase: 60000 and
        // 5000 give 60000. Two zeros give 1. A refused number throws after the proxy has been
        // stored, so the client is then only partly set up.
        client.TimeoutMs = std::max(1, std::max(response, send));
    }
    // SSL 2 and 3 and TLS 1.0 and 1.1 are not offered by the TLS library; of the others, the
    // ticked ones are the protocols allowed. With none ticked the library's secure default
    // holds. The certificate of the server is verified in every case.
    const bool tls12 = protocols[4];
    const bool tls13 = protocols[5];
    QSsl::SslProtocol protocol = QSsl::SecureProtocols;
    if (tls12 && tls13)
        protocol = QSsl::TlsV1_2OrLater;
    else if (tls12)
        protocol = QSsl::TlsV1_2;
    else if (tls13)
        protocol = QSsl::TlsV1_3;
    // A fresh configuration: a client certificate of an earlier send does not stay.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(protocol);
    // The configuration is replaced as a whole, not modified in place; whoever still holds the
    // earlier shared pointer sees no change.
    client.Tls = std::make_shared<const QSslConfiguration>(tls);
}

// ".p12" is preferred when both files exist. If neither does, the ".p12" path is returned all the
// same, so that ApplyCertificate has a path to name in its error. The name is joined as given; its
// form is checked by ApplyCertificate.
QString TRestTesterCore::certificateFile(const QString& name)
{
    const QString folder = plat::joinPath(plat::Folders::userDir(), q("certificates"));
    for (const char* ext : { ".p12", ".pfx" }) {
        const QString path = plat::joinPath(folder, name + q(ext));
        if (QFile::exists(path))
            return path;
    }
    return plat::joinPath(folder, name + q(".p12"));
}

void TRestTesterCore::ApplyCertificate(
    const QString& name, const QString& password, TRestClient& client)
{
    // The name becomes a file name inside the certificates folder, never a path.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.startsWith(u'.'))
        throw plat::Error(
            plat::txt("TRestTester_CertName", "Nome del certificato non valido: \"%1\"").arg(name));
    const QString path = certificateFile(name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw plat::FileError(path,
            plat::txt("TRestTester_CertMissing", "Certificato %1 non trovato: %2").arg(name, path));
    QSslKey key;
    QSslCertificate certificate;
    QList<QSslCertificate> chain;
    if (!QSslCertificate::importPkcs12(&file, &key, &certificate, &chain, password.toUtf8()))
        throw plat::Error(plat::txt("TRestTester_CertOpen",
            "Il certificato %1 non si apre: file non valido o password errata")
                              .arg(name));
    // Compared in UTC, so the local time zone has no influence. This stands before the client is
    // touched: after a throw from here or above, its TLS settings are unchanged.
    if (certificate.expiryDate() < QDateTime::currentDateTimeUtc())
        throw plat::Error(plat::txt("TRestTester_CertExpired", "Certificato expired"));
    // Builds on the client's present configuration, so the protocol chosen by ApplyConnection is
    // kept. The default is used only if none has been set.
    QSslConfiguration tls = client.Tls ? *client.Tls : QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(key);
    client.Tls = std::make_shared<const QSslConfiguration>(tls);
}

void TRestTesterCore::TakeToken(TOAut2JSON& engine, QString& token, QString& prefix)
{
    plat::MemTable* vars = engine.getAllParams();
    if (!vars || !vars->Active())
        return;
    // A filter could hide the two variables from the walk, so it is removed, and it stays off
    // afterwards. The loop runs to the end: with several rows of the same name the last one wins,
    // and a row with a null value empties the text.
    vars->setFiltered(false);
    for (vars->First(); !vars->Eof(); vars->Next()) {
        const QString variable = text(*vars, "Variable");
        if (variable.compare(QLatin1String("@access_token"), Qt::CaseInsensitive) == 0)
            token = text(*vars, "Value");
        else if (variable.compare(QLatin1String("@token_type"), Qt::CaseInsensitive) == 0)
            prefix = text(*vars, "Value");
    }
}

bool TRestTesterCore::isWebAddress(const QString& text)
{
    // Blanks around the text are ignored for the test only. Text without a scheme, such as
    // "host/path", has no host part for QUrl and is refused, as are schemes like "file".
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString TRestTesterCore::sealSecret(const QString& plain)
{
    return RowCipher::encode(plain);
}

QString TRestTesterCore::openSecret(const QString& stored)
{
    try {
        return RowCipher::decode(stored);
    } catch (const plat::Error&) {
        // A clear value of an older file that happens to read as a sealed one.
        return stored;
    }
}

QByteArray TRestTesterCore::sealStream(const QByteArray& plain)
{
    // RowCipher works on text, so the binary stream is turned into Base64 first; Latin-1
    // conversion then loses nothing of it. openStream undoes the steps in reverse order.
    return kSealedStream + RowCipher::encode(QString::fromLatin1(plain.toBase64())).toLatin1();
}

QByteArray TRestTesterCore::openStream(const QByteArray& stored)
{
    // The mark alone decides: bytes without it are returned untouched. With it, an error from
    // decode passes on to the caller, unlike in openSecret, because the data is known to be
    // sealed. Changing the mark would make existing sealed streams look clear.
    if (!stored.startsWith(kSealedStream))
        return stored;
    return QByteArray::fromBase64(
        RowCipher::decode(QString::fromLatin1(stored.mid(kSealedStream.size()))).toLatin1());
}
