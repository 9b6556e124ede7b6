/*
 * Loads an API description from JSON into memory tables, asks the user for the parameter values it
 * needs, and sends single HTTP requests with limits on time and size. A load runs from the chosen
 * file through a full check of its items to two tables: one row per item, and one row per
 * parameter. The dialog then writes the user's answers back into the parameter table, whose cursor
 * the row search moves. Sending is separate from loading: it takes its settings from the client
 * and request passed in, waits for the answer, and turns transport failures into errors. The last
 * functions keep a whole table as bytes in a field of another dataset's record.
 */
#include "web/core/TOAut2JSON.h"

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/SecretMask.h"
#include "platform/rtl/TextCodec.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/sys/Process.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "web/core/HttpWait.h"
#include "web/core/JsonTree.h"
#include "web/core/TJSONtoDataSet.h"
#include "web/core/TOAut2JSON_Parts.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QUrl>

using namespace oaut2;

namespace {

// An absent node, a null, an object and an array all give an empty text, so callers can compare
// the result without testing the node first.
QString scalarText(const JsonNode* node)
{
    if (!node || node->isNull() || node->isObject() || node->isArray())
        return {};
    return node->text;
}

QString restHostOf(const QUrl& url)
{
    return url.port() > 0 ? url.host() + u':' + QString::number(url.port()) : url.host();
}

} // namespace

// Header names ignore case, so a second call with "accept" replaces the value stored under
// "Accept". The entry keeps its place and its first spelling.
void TRestRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    for (auto& header : CustomHeaders)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    CustomHeaders.append({ name, value });
}

QString TRestReply::text() const
{
    // The charset comes from the Content-Type parameters: for text/html; charset="ISO-8859-1" the
    // 8 characters of charset= are cut off, then the quotes, leaving ISO-8859-1. Without a
    // charset, or with one the decoder does not know, the body is read as UTF-8.
    QByteArray charset;
    for (const auto& [name, value] : headers)
        if (name.compare("content-type", Qt::CaseInsensitive) == 0)
            for (QByteArray part : value.split(';')) {
                part = part.trimmed();
                if (part.toLower().startsWith("charset="))
                    charset = part.mid(8).trimmed().replace('"', QByteArray());
            }
    if (!charset.isEmpty() && charset.compare("utf-8", Qt::CaseInsensitive) != 0) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

TOAut2JSON::TOAut2JSON(QObject* owner)
    : QObject(owner)
    , OpenBrowser([](const QString& url) { return plat::Process::openDocument(url); })
{
    // The flag is shared, so a copy of the client still points to the same one, and setting it
    // reaches a request already waiting in send.
    NetHTTPClient.CancelFlag = std::make_shared<std::atomic<bool>>(false);
}

TOAut2JSON::~TOAut2JSON()
{
    // Both are raw pointers owned by this object; deleting a null one does nothing.
    delete MultipartData;
    delete Timer1Next;
}

void TOAut2JSON::InitChild()
{
    // Each part is created only when it does not exist yet, so this can be called again at no cost
    // and without losing rows. Methods that need the tables call it first.
    if (!m_converter)
        m_converter = std::make_unique<TJSONtoDataSet>();
    if (!TableProject)
        TableProject = std::make_unique<plat::MemTable>();
    if (!tblAllParams) {
        tblAllParams = std::make_unique<plat::MemTable>();
        // Wide enough for a whole token.
        tblAllParams->FieldDefs().Add(kKey, plat::FieldType::ftWideString, 1024);
        tblAllParams->FieldDefs().Add(kValue, plat::FieldType::ftWideString, 16384);
        tblAllParams->FieldDefs().Add(kVariable, plat::FieldType::ftWideString, 1024);
        tblAllParams->FieldDefs().Add(kResponse, plat::FieldType::ftBoolean);
        tblAllParams->CreateDataSet();
    }
}

bool TOAut2JSON::LoadFromFile()
{
    plat::Ui::FileRequest request;
    request.filter = QStringLiteral("File config json|*.json|FILE  jCONFIG JSON|*.JSON");
    request.defaultExt = QStringLiteral("json");
    // False means that no file was chosen, or that LoadFromText gave false; a file that cannot be
    // opened raises FileError instead.
    const QString path = plat::Ui::instance().chooseFile(request);
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw plat::FileError(path,
            plat::txt("TOAut2JSON_Read", "Impossibile leggere il file %1: %2")
                .arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    const QString text = plat::decodeText(bytes);
    return LoadFromText(text);
}

// The file is checked whole before anything is replaced, so a file with a missing member
// leaves the tables as they were and the error names the member.
bool TOAut2JSON::LoadFromText(const QString& text)
{
    const JsonNode root = parseJson(text);
    // One of the two members is enough: a file with "info" and no "authenticate-item" is accepted
    // and gives no item rows.
    if (!root.isObject()
        || (!root.member(QStringLiteral("info"))
            && !root.member(QStringLiteral("authenticate-item")))) {
        plat::Ui::instance().error(plat::txt("TOAut2JSON_NotValid", "File JSON not valid"));
        return false;
    }
    const JsonNode* items = root.member(QStringLiteral("authenticate-item"));
    if (items && !items->isArray())
        throw plat::Error(plat::txt("TOAut2JSON_ItemsArray",
            "Il membro \"authenticate-item\" del file API deve essere un elenco"));
    // Builds the error and leaves the throw to the caller. The index counts from 0 and the message
    // from 1, so index 0 is reported as "L'elemento 1".
    const auto missing = [](int index, const QString& name) {
        return plat::Error(
            plat::txt("TOAut2JSON_Missing", "L'elemento %1 del file API non ha il membro \"%2\"")
                .arg(index + 1)
                .arg(name));
    };
    if (items)
        for (size_t i = 0; i < items->items.size(); ++i) {
            const JsonNode& item = items->items[i];
            if (!item.isObject())
                throw missing(int(i), QStringLiteral("request"));
            const JsonNode* request = memberCi(item, QStringLiteral("request"));
            if (!request || !request->isObject())
                throw missing(int(i), QStringLiteral("request"));
            if (!memberCi(item, QStringLiteral("response")))
                throw missing(int(i), QStringLiteral("response"));
            const JsonNode* method = memberCi(*request, QStringLiteral("method"));
            if (!method)
                throw missing(int(i), QStringLiteral("method"));
            if (!memberCi(*request, QStringLiteral("URL")))
                throw missing(int(i), QStringLiteral("URL"));
            // Which member is required depends on the method: exactly "GET" needs "query",
            // anything else needs "params". A method that is not a scalar reads as empty text and
            // so falls in the second group.
            const QString rows = scalarText(method) == QLatin1String("GET")
                ? QStringLiteral("query")
                : QStringLiteral("params");
            if (!memberCi(*request, rows))
                throw missing(int(i), rows);
            if (!memberCi(*request, QStringLiteral("header")))
                throw missing(int(i), QStringLiteral("header"));
        }

    InitChild();
    // From here on the previous state is given up; the checks that can reject an item have to stay
    // above this point.
    m_codeVerifier.clear();
    m_redirectUri.clear();
    m_responseAll.clear();
    if (TableProject->Active())
        TableProject->Close();
    tblAllParams->EmptyDataSet();

    if (tblListURL) {
        // A file without "ApiList" empties a list left by an earlier load, so that its entries are
        // not taken for those of the new file.
        if (const JsonNode* list = root.member(QStringLiteral("ApiList")))
            CaricaListaApi(list->toJson());
        else if (tblListURL->Active())
            tblListURL->EmptyDataSet();
    }
    if (OnSetAuth)
        if (const JsonNode* method = root.member(QStringLiteral("authenticate-method")))
            OnSetAuth(method->isObject() || method->isArray() ? method->toJson() : method->text);

    // With no items the converter is given "[]", which opens no rows but still replaces the
    // previous content.
    const QString itemsText = items ? items->toJson() : QStringLiteral("[]");
    m_converter->DataSet = TableProject.get();
    m_converter->RootElement.clear();
    // Depth 1 keeps nested objects such as "request" and "response" whole, each in its own column
    // as JSON text.
    m_converter->NestedElementsDepth = 1;
    // No single value is longer than the text that contains it, so this width cuts nothing off;
    // for "[]" it is 2 + 10 = 12.
    m_converter->StringFieldSize = int(itemsText.size()) + 10;
    m_converter->Active(itemsText);
    if (items)
        for (const JsonNode& item : items->items)
            getRequestResponseParams(item);
    if (TableProject->Active())
        TableProject->First();
    // The table was emptied above, so these rows belong to this load. If the user cancels the
    // dialog the result is false, although the tables already hold the new file.
    if (tblAllParams->RecordCount() > 0)
        return ShowParams();
    return true;
}

void TOAut2JSON::CaricaListaApi(const QString& text)
{
    if (!tblListURL)
        return;
    // Declared before the converter and so destroyed after it: the converter's DataSet pointer
    // stays valid for its whole life.
    plat::MemTable rows;
    TJSONtoDataSet converter;
    converter.DataSet = &rows;
    converter.NestedElementsDepth = 1;
    converter.StringFieldSize = int(text.size()) + 10;
    converter.Active(text);
    if (!rows.Active())
        return;
    tblListURL->DisableControls();
    try {
        for (rows.First(); !rows.Eof(); rows.Next()) {
            tblListURL->Append();
            // Values are matched by field name. A column the target does not have is dropped, and
            // a null leaves the target field untouched.
            for (plat::Field* field : rows.Fields())
                if (!field->IsNull())
                    if (plat::Field* target = tblListURL->FindField(field->FieldName()))
                        target->setAsVariant(field->AsVariant());
            tblListURL->Post();
        }
    } catch (...) {
        // A failure between Append and Post leaves a half-filled record open, which is cancelled
        // here; rows posted before it stay. Controls are enabled again on this path too, to
        // balance DisableControls.
        if (tblListURL->State() != plat::dsBrowse)
            tblListURL->Cancel();
        tblListURL->EnableControls();
        throw;
    }
    tblListURL->EnableControls();
}

bool TOAut2JSON::ShowParams()
{
    InitChild();
    QVariantList rows;
    for (tblAllParams->First(); !tblAllParams->Eof(); tblAllParams->Next()) {
        // Rows marked as response are not offered to the user.
        if (tblAllParams->FieldByName(kResponse)->AsBoolean())
            continue;
        rows.append(QVariantMap { { kKey, tblAllParams->FieldValue(kKey) },
            { kValue, tblAllParams->FieldValue(kValue) },
            { kVariable, tblAllParams->FieldValue(kVariable) } });
    }
    const plat::Ui::DialogResult result = plat::Ui::instance().runDialog(
        QStringLiteral("TParamRequest"), QVariantMap { { QStringLiteral("rows"), rows } });
    if (!result.accepted)
        return false;
    const QVariantMap values = result.outputs.value(QStringLiteral("values")).toMap();
    // The dialog's values are keyed by variable name. variableRow leaves the cursor on the row it
    // finds, and Edit relies on that, so nothing may move the cursor between the two. Names
    // without a row are skipped.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (variableRow(kVariable, it.key()) >= 0) {
            tblAllParams->Edit();
            tblAllParams->FieldByName(kValue)->setAsString(it.value().toString());
            tblAllParams->Post();
            // The row's key, not its variable name, decides whether the value is registered as a
            // secret.
            if (plat::isSecretName(tblAllParams->FieldByName(kKey)->AsString()))
                plat::rememberSecret(it.value().toString());
        }
    return true;
}

void TOAut2JSON::LoadParams()
{
    // A missing params.prt is not an error: the parameters stay as they are.
    const QString path = plat::joinPath(plat::Folders::userDir(), QStringLiteral("params.prt"));
    if (!QFile::exists(path))
        return;
    InitChild();
    tblAllParams->LoadFromFile(path);
}

int TOAut2JSON::variableRow(const QString& column, const QString& value) const
{
    if (!tblAllParams || !tblAllParams->Active())
        return -1;
    // The search moves the table's cursor although the method is const: it stops on the first
    // match, ignoring case, or runs to the end and gives -1. Callers that are iterating over the
    // table would lose their place.
    for (tblAllParams->First(); !tblAllParams->Eof(); tblAllParams->Next())
        if (tblAllParams->FieldByName(column)->AsString().compare(value, Qt::CaseInsensitive) == 0)
            return tblAllParams->RecNo();
    return -1;
}

QString TOAut2JSON::mask(const QString& text) const
{
    return plat::maskSecretAssignments(text);
}

void TOAut2JSON::trace(const QString& line) const
{
    // Lines are masked before they reach the memo; without a memo nothing is done.
    if (MemoDebug)
        MemoDebug->append(mask(line));
}

TRestReply TOAut2JSON::send(const TRestClient& client, const TRestRequest& request,
    const QByteArray& verb, const QByteArray& body, QHttpMultiPart* multipart)
{
    const QUrl url(request.URL, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // Only http and https addresses with a host are accepted. The message leaves out user info and
    // query, where credentials may be written.
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw plat::Error(plat::txt("TOAut2JSON_BadUrl", "Indirizzo della richiesta non valido: %1")
                              .arg(plat::maskSecretAssignments(
                                  url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery))));
    // Declared before the reply so that it is destroyed after it; a manager destroyed first would
    // delete its child reply, and the unique_ptr would delete it again.
    QNetworkAccessManager manager;
    manager.setProxy(client.Proxy);
    QNetworkRequest http(url);
    // The certificate is verified (the default); a failed check fails the request.
    if (client.Tls) {
        // Works on a copy, so the client's own configuration is unchanged, and verification is
        // switched on whatever that configuration says.
        QSslConfiguration tls = *client.Tls;
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        http.setSslConfiguration(tls);
    }
    const auto header = [&](const QByteArray& name, const QString& value) {
        if (!value.isEmpty())
            http.setRawHeader(name, value.toUtf8());
    };
    header("Accept", request.Accept);
    header("Accept-Charset", request.AcceptCharSet);
    header("Accept-Language", request.AcceptLanguage);
    // For a multipart body Qt writes the Content-Type itself, because it must carry the boundary
    // that separates the parts.
    if (!multipart && !body.isEmpty())
        header("Content-Type", client.ContentType);
    // setRawHeader replaces an earlier value of the same name, so order is precedence: the
    // request's custom headers win over the client's, and those over the fields set above.
    for (const auto& [name, value] : client.CustomHeaders)
        http.setRawHeader(name, value);
    for (const auto& [name, value] : request.CustomHeaders)
        http.setRawHeader(name, value);

    QNetworkReply* raw = nullptr;
    // deleteResource takes no body, so a DELETE that has one goes through sendCustomRequest, as do
    // the other verbs. A GET without multipart is sent without its body.
    if (multipart)
        raw = manager.sendCustomRequest(http, verb, multipart);
    else if (verb == "GET")
        raw = manager.get(http);
    else if (verb == "DELETE" && body.isEmpty())
        raw = manager.deleteResource(http);
    else
        raw = manager.sendCustomRequest(http, verb, body);
    std::unique_ptr<QNetworkReply> reply(raw);

    webwait::Limits limits;
    // A timeout of zero or less means 60000 ms of silence, not an unlimited wait.
    limits.idleMs = client.TimeoutMs > 0 ? client.TimeoutMs : 60000;
    limits.totalMs = client.TotalTimeoutMs;
    limits.maxBytes = client.MaxReplyBytes;
    limits.cancel = client.CancelFlag.get();
    auto* guard = new webwait::Guard(reply.get(), limits);
    // The window stays usable while it waits (its Cancel sets the flag); on a pool thread
    // there is no input to take.
    webwait::wait(*reply, *guard, QThread::currentThread() == qApp->thread());

    const QString host = restHostOf(url);
    // The guard's outcome is read before the reply's error, so that a cancel, a timeout or an
    // exceeded limit gets its own message and not the general one about an unreachable server.
    if (guard->end() == webwait::End::Cancelled)
        throw plat::Error(plat::txt("TOAut2JSON_RequestCancelled", "Richiesta annullata"));
    if (guard->end() == webwait::End::Idle)
        throw plat::Error(
            plat::txt("TOAut2JSON_Timeout", "Il server %1 non ha risposto entro %2 secondi")
                .arg(host)
                .arg(limits.idleMs / 1000.0, 0, 'g', 3));
    if (guard->limited())
        throw plat::Error(guard->message(host));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int error = reply->error();
    // Qt numbers connection and proxy errors below 200 and errors reported by the server from 200
    // up. A 404 (error 203) is therefore no exception: the caller gets it as a reply with status
    // 404 and its body. An answer without an HTTP status counts as a failure.
    if ((error > 0 && error < 200) || !status.isValid() || status.toInt() <= 0) {
        // The transport's text names the address, whose query may hold a key.
        QString why = reply->errorString();
        // The address is replaced in both its readable and its percent-encoded form, since the
        // error text may quote either.
        for (const QString& form : { url.toString(), QString::fromLatin1(url.toEncoded()) })
            why.replace(form, host);
        throw plat::Error(plat::txt("TOAut2JSON_Net", "Impossibile raggiungere il server %1: %2")
                              .arg(host, plat::maskSecretAssignments(why)));
    }
    TRestReply answer;
    answer.status = status.toInt();
    answer.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    for (const auto& pair : reply->rawHeaderPairs())
        answer.headers.append(pair);
    answer.body = guard->takeBody();
    return answer;
}

namespace {

void postPending(plat::DataSet& table)
{
    // Changes to the current row are not stored until they are posted, so a table is posted before
    // it is written out.
    if (table.State() == plat::dsEdit || table.State() == plat::dsInsert)
        table.Post();
}

QByteArray tableBytes(plat::MemTable& table)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    table.SaveToStream(buffer);
    return buffer.data();
}

void loadTable(plat::MemTable& table, const QByteArray& bytes)
{
    QBuffer buffer;
    // The data has to be set before opening: QBuffer ignores setData while it is open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    table.LoadFromStream(buffer);
}

} // namespace

void TOAut2JSON::SaveTableInProject(
    plat::MemTable& table, plat::DataSet& record, const QString& fieldName)
{
    // The record must already be in edit or insert state, and posting it is left to the caller;
    // SaveToStream does both itself.
    postPending(table);
    record.FieldByName(fieldName)->setAsBytes(tableBytes(table));
}

void TOAut2JSON::LoadTableFromProject(
    plat::MemTable& table, plat::DataSet& record, const QString& fieldName)
{
    plat::Field* field = record.FieldByName(fieldName);
    // A null field leaves the table with the content it had.
    if (!field->IsNull())
        loadTable(table, field->AsBytes());
}

void TOAut2JSON::SaveToStream(
    plat::MemTable& table, plat::DataSet& record, const QString& fieldName)
{
    postPending(table);
    // A record already being edited is not reopened, but it is posted below in either case, which
    // also stores the other changes pending in it.
    if (record.State() != plat::dsEdit && record.State() != plat::dsInsert)
        record.Edit();
    record.FieldByName(fieldName)->setAsBytes(tableBytes(table));
    record.Post();
}

void TOAut2JSON::LoadFromStream(
    plat::MemTable& table, plat::DataSet& record, const QString& fieldName)
{
    // A row still being edited is posted first, so the load does not start in the middle of an
    // edit. The record is only read, and its state does not change.
    postPending(table);
    loadTable(table, record.FieldByName(fieldName)->AsBytes());
}
