// Requests from the parameter table: building the address, sending by method, following
// next pages, and the batch of GET requests over the rows of a result table.

#include "web/core/TOAut2JSON.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "web/core/TOAut2JSON_Parts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMutex>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

namespace {

// Builds an address from a template and the parameter table, sends it by the chosen method and
// shows the masked reply. Navigate starts a request; when the reply names a next page, a timer
// calls NextRequest, which rebuilds the address from the values the last reply left in the
// RESPONSE rows. GetResult instead sends one GET per row of the result table through a thread
// pool. Both ways share PutParams, which also refills the header lists and the multipart form as
// it goes, so what it changes on the engine must be used or copied before the next call.
const QString kNextPage = QStringLiteral("{NEXTPAGE}");

// A column the table does not have reads as an empty text, so such tables still work.
QString column(plat::MemTable& table, const QString& name)
{
    plat::Field* field = table.FindField(name);
    return field ? field->AsString() : QString();
}

// The results of a batch: replies under a lock, the failures counted.
struct BatchResults {
    // Guards lines, which the pool threads append to; failures is atomic and needs no lock.
    QMutex lock;
    QStringList lines;
    std::atomic<int> failures { 0 };
};

} // namespace

// One GET of a batch, on a pool thread, with a request and a client of its own.
class TRestExtract : public QRunnable {
public:
    // Client and request are held by value, taken while the row's headers are in place, because
    // PutParams clears and refills the engine's own for the next row.
    TRestExtract(TOAut2JSON* engine, const TRestRequest& request, const QString& url,
        const QString& method, BatchResults* results)
        : m_engine(engine)
        , m_client(engine->NetHTTPClient)
        , m_request(request)
        , m_results(results)
    {
        m_request.URL = url;
        m_request.MethodString = method;
        // The pool deletes the task after run, so the pointer must not be used once it is started.
        setAutoDelete(true);
    }

    void run() override { Invoke(); }

    void Invoke()
    {
        // Nothing may escape into the pool thread, and the count below must go down on failure
        // too, or GetResult would wait forever.
        try {
            const TRestReply reply = TOAut2JSON::send(m_client, m_request, "GET", {});
            const QString text = reply.text().trimmed();
            if (!reply.ok()) {
                ++m_results->failures;
            } else if (!text.isEmpty()) {
                QMutexLocker locker(&m_results->lock);
                // Reply and comma are added under one lock, so they stay together. Replies come in
                // order of completion, not of rows.
                m_results->lines.append(text);
                m_results->lines.append(QStringLiteral(","));
            }
        } catch (...) {
            ++m_results->failures;
        }
        // This has to be the last step: once the count reaches zero, GetResult reads the results
        // and may leave the scope that holds them.
        m_engine->DecrementThreadIndex();
    }

private:
    TOAut2JSON* m_engine;
    TRestClient m_client;
    TRestRequest m_request;
    BatchResults* m_results;
};

// The tilde, which Qt would leave alone, is encoded as well: "a b~" becomes "a%20b%7E".
QString TOAut2JSON::percentEncode(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArray(), "~"));
}

// Created with the first part, so MultipartData stays null when no row asks for one. Navigate and
// NextRequest delete it before they build the next form.
QHttpMultiPart* TOAut2JSON::multipart()
{
    if (!MultipartData)
        MultipartData = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    return MultipartData;
}

// A missing file is skipped or refused according to mustExist, but a file that exists must be in
// ConfirmedFiles in both cases. Both sides are compared as absolute paths, so a relative entry
// matches too.
void TOAut2JSON::addFilePart(const QString& field, const QString& path, bool mustExist)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        if (!mustExist)
            return;
        throw plat::FileError(
            path, plat::txt("TOAut2JSON_NoFile", "Il file da inviare non esiste: %1").arg(path));
    }
    bool confirmed = false;
    for (const QString& allowed : ConfirmedFiles)
        confirmed = confirmed || QFileInfo(allowed).absoluteFilePath() == info.absoluteFilePath();
    if (!confirmed)
        throw plat::FileError(path,
            plat::txt("TOAut2JSON_Unconfirmed", "Il file %1 non è stato confermato per l'invio")
                .arg(path));
    auto* file = new QFile(info.absoluteFilePath());
    if (!file->open(QIODevice::ReadOnly)) {
        const QString why = file->errorString();
        delete file;
        throw plat::FileError(path,
            plat::txt("TOAut2JSON_Read", "Impossibile leggere il file %1: %2").arg(path, why));
    }
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
        QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(field, info.fileName()));
    part.setBodyDevice(file);
    // The part does not own its device. As a child of the form, the file stays open while the form
    // is sent and is closed and deleted with it.
    file->setParent(multipart());
    multipart()->append(part);
}

// Applies one table row to the address, the headers, the pairs or the form. Kinds are compared
// exactly, and an unknown kind has no effect.
void TOAut2JSON::applyRow(QString& url, const QString& kind, const QString& name,
    const QString& value, const QString& special, const QString& replaceWith, int converson,
    QStringList& pairs)
{
    if (kind == QLatin1String("URL-SEGMENT")) {
        const QString tag = u'{' + name + u'}';
        // Only the first tag is replaced: "{id}" with the value "a/b" becomes "a%2Fb".
        const int at = int(url.indexOf(tag));
        if (at >= 0)
            url.replace(at, tag.size(), percentEncode(value));
    } else if (kind == QLatin1String("QUERY")) {
        // No question mark is written, so the address must already bring it: "items?" with rows
        // a=1 and b=2 becomes "items?a=1&b=2". Names go in as they are.
        url += (m_queryRows++ > 0 ? QStringLiteral("&") : QString()) + name + u'='
            + percentEncode(value);
    } else if (kind == QLatin1String("HEADER")) {
        if (name == QLatin1String("Accept"))
            NetHTTPRequest.Accept = value;
        else if (name == QLatin1String("AcceptCharSet"))
            NetHTTPRequest.AcceptCharSet = value;
        else if (name == QLatin1String("AcceptEncoding"))
            NetHTTPRequest.AcceptEncoding = value;
        else if (name == QLatin1String("AcceptLanguage"))
            NetHTTPRequest.AcceptLanguage = value;
        else
            NetHTTPClient.CustomHeaders.append({ name.toUtf8(), value.toUtf8() });
    } else if (kind == QLatin1String("GET/POST")) {
        // Collected only; PutParams puts the pairs into the address after the last row.
        pairs.append(name + u'=' + percentEncode(value));
    } else if (kind == QLatin1String("FILE")) {
        addFilePart(name, value, true);
    } else if (kind == QLatin1String("RESPONSE")) {
        // The value is what an earlier reply, or the host, left in the row. Only a filled NEXTPAGE
        // row changes the address.
        if (special != QLatin1String("NEXTPAGE") || value.isEmpty())
            return;
        const int at = int(url.indexOf(kNextPage));
        if (at < 0)
            return;
        // "items?size=10{NEXTPAGE}" with ReplaceWith "page" and value "2" becomes
        // "items?size=10&page=2".
        const QString piece
            = (url.contains(u'?') ? u'&' : u'/') + replaceWith + u'=' + percentEncode(value);
        url.replace(at, kNextPage.size(), piece);
        // Set only when the placeholder was really replaced. The raw value is kept so that a
        // repeated page can be recognised.
        NextPagePending = true;
        m_nextValue = value;
    } else if (kind == QLatin1String("MULTIPART-FIELD")) {
        QString text = value == QLatin1String("BODY") ? JsonBody.join(u'\n') : value;
        // 0 sends the text as it is, 1 without line breaks, 2 as Base64 and 3 as binary digits;
        // with another number the field is left out of the form.
        switch (converson) {
        case 0:
            break;
        case 1:
            text.remove(u'\n');
            break;
        case 2:
            text = EncodeBase64(text);
            break;
        case 3:
            text = TextToBinaryString(text);
            break;
        default:
            return;
        }
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
            QStringLiteral("form-data; name=\"%1\"").arg(name));
        part.setBody(text.toUtf8());
        multipart()->append(part);
    } else if (kind == QLatin1String("MULTIPART-FILE")) {
        addFilePart(name, value, false);
    }
}

// Rows are applied in table order, each to the address the rows before it left. NextPagePending is
// set here but not cleared, so Navigate and NextRequest clear it before they call.
QString TOAut2JSON::PutParams(const QString& urlTemplate, const QString& resource)
{
    QString url = urlTemplate;
    NetHTTPClient.CustomHeaders.clear();
    url += resource;
    m_queryRows = 0;
    m_nextValue.clear();
    QStringList pairs;
    if (plat::MemTable* table = tblParamGetPost; table && table->Active()) {
        const bool filtered = table->Filtered();
        table->DisableControls();
        const auto restore = [&] {
            table->setFiltered(filtered);
            table->EnableControls();
        };
        try {
            table->setFiltered(false);
            for (table->First(); !table->Eof(); table->Next()) {
                // A missing or null Converson counts as 0, no conversion.
                plat::Field* conv = table->FindField(QStringLiteral("Converson"));
                applyRow(url, column(*table, QStringLiteral("Kind")),
                    column(*table, QStringLiteral("Name")), column(*table, QStringLiteral("Value")),
                    column(*table, QStringLiteral("SpecialTag")),
                    column(*table, QStringLiteral("ReplaceWith")),
                    conv && !conv->IsNull() ? conv->AsInteger() : 0, pairs);
            }
        } catch (...) {
            restore();
            throw;
        }
        restore();
    }
    if (!pairs.isEmpty()) {
        QString lines;
        for (const QString& pair : pairs)
            lines += pair + u'\n';
        // Pairs go before a query already present: "items?x=1" with a=1 and b=2 becomes
        // "items?a=1&b=2&x=1". Without a query, "items/" becomes "items?a=1&b=2".
        const int question = int(url.indexOf(u'?'));
        if (question >= 0) {
            url.insert(question + 1, lines);
        } else {
            if (url.endsWith(u'/'))
                url.chop(1);
            url += u'?' + lines;
        }
        if (url.endsWith(u'\n'))
            url.chop(1);
        // Line breaks inside values are already encoded as %0A, so the ones found here are
        // separators between pairs.
        url.replace(u'\n', u'&');
    }
    // With no next-page value the placeholder is still there and must not be sent.
    const int at = int(url.indexOf(kNextPage));
    if (at >= 0)
        url.remove(at, kNextPage.size());
    return url;
}

// GET and DELETE go out without body or form. For an unknown Method, sent becomes false and the
// empty reply must not be read as an answer.
TRestReply TOAut2JSON::sendByMethod(const QByteArray& body, bool& sent)
{
    sent = true;
    switch (Method) {
    case 0:
        return send(NetHTTPClient, NetHTTPRequest, "POST", body, MultipartData);
    case 1:
        return send(NetHTTPClient, NetHTTPRequest, "PUT", body, MultipartData);
    case 2:
        return send(NetHTTPClient, NetHTTPRequest, "GET", {});
    case 3:
        return send(NetHTTPClient, NetHTTPRequest, "DELETE", {});
    case 4:
        return send(NetHTTPClient, NetHTTPRequest, "PATCH", body, MultipartData);
    default:
        sent = false;
        return {};
    }
}

void TOAut2JSON::showReply(QString&& text)
{
    if (!MemoResult)
        return;
    // The indented copy of a very large reply would take many times its size in memory; such
    // a reply is shown as it came.
    constexpr qsizetype kIndentLimit = 16 * 1024 * 1024;
    // Size counts 16-bit characters, so indentation stops above 16,777,216 of them. Masking comes
    // last, on the text as it will be shown.
    QString shown = text.isEmpty()   ? QString()
        : text.size() > kIndentLimit ? mask(text)
                                     : mask(Identa(text));
    text = QString(); // the shown copy is the only one left
    MemoResult->takeText(std::move(shown));
}

// The order matters: defaults first, then the rows through PutParams, then the emptying of the
// RESPONSE rows, then authorization and sending.
void TOAut2JSON::Navigate(const QString& urlTemplate, const QString& resource)
{
    const EngineOperation operation(*this);
    m_lastStatus = 0;
    m_lastReason.clear();
    NextPagePending = false;
    LastURL = urlTemplate;
    LastResource = resource;
    delete MultipartData;
    MultipartData = nullptr;
    m_pages = 0;
    m_pageValues.clear();
    // A page still due from an earlier chain must not run into this request.
    if (Timer1Next)
        Timer1Next->stop();

    // Set before PutParams, because HEADER rows may replace the Accept values.
    NetHTTPClient.ContentType = ContentType;
    NetHTTPClient.AcceptEncoding = QStringLiteral("UTF-8");
    NetHTTPRequest.Accept = oaut2::kAccept;
    NetHTTPRequest.AcceptCharSet.clear();
    NetHTTPRequest.AcceptEncoding.clear();
    NetHTTPRequest.AcceptLanguage.clear();

    const QString url = PutParams(urlTemplate, resource);
    // The first page's value counts as visited, so a later reply that names it again ends the
    // chain.
    if (NextPagePending)
        m_pageValues.append(m_nextValue);
    if (AutoryzeIndex == 6 && AutoryzeRefreshMethod == 0)
        RefreshToken();
    // Only now, after PutParams has read the next-page value from these rows; earlier it would be
    // lost.
    ResetResponseParams();

    QString text = JsonBody.isEmpty() ? QString() : JsonBody.join(u'\n') + u'\n';
    if (UnixStyle)
        text.remove(u'\n');
    // The headers from the table are in the client's list and are not touched by this.
    NetHTTPRequest.CustomHeaders.clear();
    NetHTTPRequest.URL = url;
    if (LabelInfo)
        LabelInfo->setText(mask(url));
    NetHTTPRequest.MethodString = MethodString;
    CheckAutorize();

    bool sent = false;
    TRestReply reply = sendByMethod(text.toUtf8(), sent);
    // The last status stays 0 when nothing was sent.
    if (!sent)
        return;
    m_lastStatus = reply.status;
    m_lastReason = reply.reason;
    if (MemoHader) {
        MemoHader->append(QStringLiteral("Status=%1 %2").arg(reply.status).arg(reply.reason));
        for (const auto& [name, value] : reply.headers)
            MemoHader->append(mask(QString::fromLatin1(name) + u'=' + QString::fromUtf8(value)));
    }
    QString body = reply.text().trimmed();
    reply.body = QByteArray(); // the text holds it now
    bool more = false;
    // Only a GET reply that looks like JSON fills the rows, so only GET requests can start a
    // chain. The rows are filled first because showReply may take the text away.
    if (Method == 2 && body.contains(u'{') && body.contains(u'}')) {
        more = CheckResponseParams(body);
        showReply(std::move(body));
    } else if (MemoResult) {
        QString shown = mask(body);
        body = QString();
        MemoResult->takeText(std::move(shown));
    }
    if (!reply.ok())
        return; // the status is shown; an error page names no next page to follow
    // The reply must name a next page, and this request's address must itself have been built with
    // a next-page value.
    if (more && NextPagePending) {
        if (!Timer1Next) {
            // Each further page starts from the event loop, 100 ms later, so a long chain does not
            // nest calls. The timer is created once and used again.
            Timer1Next = new QTimer();
            Timer1Next->setInterval(100);
            Timer1Next->setSingleShot(false);
            QObject::connect(Timer1Next, &QTimer::timeout, [this] { Timer1NextTimer(); });
        }
        Timer1Next->start();
    }
}

void TOAut2JSON::Timer1NextTimer()
{
    // The timer repeats, so it is stopped before the fetch; NextRequest starts it again if another
    // page follows.
    Timer1Next->stop();
    const EngineOperation operation(*this);
    m_fetching = true;
    try {
        NextRequest();
        m_fetching = false;
    } catch (const std::exception& e) {
        m_fetching = false;
        // A page that fails ends the chain; the host's label says why.
        if (LabelInfo)
            LabelInfo->setText(mask(QString::fromUtf8(e.what())));
    }
}

// True while a page is being fetched and also in the pause before the next one.
bool TOAut2JSON::Paging() const
{
    return m_fetching || (Timer1Next && Timer1Next->isActive());
}

// Sends the page named by the last reply and starts the timer again if the new reply names
// another. A repeated value, the page bound, an empty reply or a failed status ends the chain.
void TOAut2JSON::NextRequest()
{
    delete MultipartData;
    MultipartData = nullptr;
    NextPagePending = false;
    const QString url = PutParams(LastURL, LastResource);
    if (NextPagePending) {
        // After the values 1, 2 and 3, a reply naming 2 again stops here, before anything is sent.
        if (m_pageValues.contains(m_nextValue)) {
            if (LabelInfo)
                LabelInfo->setText(plat::txt("TOAut2JSON_PageRepeat",
                    "Paginazione interrotta: la pagina successiva \"%1\" "
                    "si ripete")
                                       .arg(mask(m_nextValue)));
            return;
        }
        // The request made by Navigate is not counted: with MaxPages 3, at most four requests go
        // out.
        if (m_pages >= MaxPages) {
            if (LabelInfo)
                LabelInfo->setText(
                    plat::txt("TOAut2JSON_PageBound", "Paginazione interrotta dopo %1 pagine")
                        .arg(m_pages));
            return;
        }
        m_pageValues.append(m_nextValue);
    }
    const QString text = JsonBody.isEmpty() ? QString() : JsonBody.join(u'\n') + u'\n';
    NetHTTPRequest.URL = url;
    if (LabelInfo)
        LabelInfo->setText(mask(url));
    bool sent = false;
    TRestReply reply = sendByMethod(text.toUtf8(), sent);
    if (!sent)
        return;
    ++m_pages;
    m_lastStatus = reply.status;
    m_lastReason = reply.reason;
    QString body = reply.text().trimmed();
    reply.body = QByteArray(); // the text holds it now
    if (body.isEmpty()) {
        if (MemoResult)
            MemoResult->setText(QStringLiteral("null"));
        return;
    }
    const bool more = CheckResponseParams(body);
    showReply(std::move(body));
    // The failed reply has been shown by now; it just starts no further page.
    if (!reply.ok()) {
        if (LabelInfo)
            LabelInfo->setText(
                plat::txt("TOAut2JSON_PageStatus", "Paginazione interrotta: risposta %1 %2")
                    .arg(reply.status)
                    .arg(reply.reason));
        return;
    }
    if (more && Timer1Next)
        Timer1Next->start();
}

// Uses the current row of the result table: "items/{ID}" with ID 7 becomes "items/7". Columns are
// applied before the parameter rows, so they win over a URL-SEGMENT row of the same name.
QString TOAut2JSON::PutParamsResult(const QString& urlTemplate)
{
    QString url = urlTemplate;
    if (FDMemTableResult)
        for (plat::Field* field : FDMemTableResult->Fields()) {
            const QString tag = u'{' + field->FieldName() + u'}';
            const int at = int(url.indexOf(tag));
            if (at >= 0)
                url.replace(at, tag.size(), percentEncode(field->AsString()));
        }
    return PutParams(url, QString());
}

// Runs on the calling thread and returns only when the requests it started have ended. ThreadIndex
// counts those queued or running.
void TOAut2JSON::GetResult(const QString& urlTemplate)
{
    const EngineOperation operation(*this);
    BatchResults results;
    ThreadIndex = 0;
    m_batchFailures = 0;
    if (!FDMemTableResult || !FDMemTableResult->Active()) {
        if (Memo2)
            Memo2->setText(QString());
        return;
    }
    // Declared after the results, so the pool is destroyed first and waits for its threads while
    // the results still exist.
    QThreadPool pool;
    pool.setMaxThreadCount(MaxTasks > 0 ? MaxTasks : 51);
    // Events are handled while waiting, so the window stays alive and a cancel can arrive.
    const auto waitWhile = [](const auto& condition) {
        while (condition()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(2);
        }
    };
    FDMemTableResult->First();
    if (ProgressBar) {
        ProgressBar->setMaximum(FDMemTableResult->RecordCount());
        ProgressBar->setPosition(0);
    }
    const auto finish = [&] {
        if (ProgressBar)
            ProgressBar->setPosition(0);
        // The tasks point to the results and to this engine, so both must outlive them, also when
        // the loop ends by an exception.
        waitWhile([&] { return ThreadIndex.load() > 0; });
        m_batchFailures = results.failures.load();
        if (Memo2) {
            QMutexLocker locker(&results.lock);
            Memo2->setText(mask(results.lines.join(u'\n')));
        }
    };
    try {
        while (!FDMemTableResult->Eof()) {
            const QString url = PutParamsResult(urlTemplate);
            // Holding back here keeps no more tasks than threads, however many rows there are.
            waitWhile([&] { return ThreadIndex.load() >= pool.maxThreadCount(); });
            // Checked after the wait, since the events handled there may have set the flag.
            if (NetHTTPClient.CancelFlag && NetHTTPClient.CancelFlag->load())
                throw plat::Error(plat::txt("TOAut2JSON_RequestCancelled", "Richiesta annullata"));
            // Counted before the start, because a fast task may lower the count before start
            // returns.
            ++ThreadIndex;
            pool.start(
                new TRestExtract(this, NetHTTPRequest, url, QStringLiteral("GET"), &results));
            FDMemTableResult->Next();
            if (ProgressBar)
                ProgressBar->setPosition(ProgressBar->position() + 1);
            QCoreApplication::processEvents();
        }
    } catch (...) {
        // After a cancel the replies already gathered are still shown, then the error goes on to
        // the caller.
        finish();
        throw;
    }
    finish();
}

// Lines have 76 characters with a break between them but none at the end: 60 bytes give 80
// characters, written as 76 and 4.
QString TOAut2JSON::EncodeBase64(const QString& text)
{
    const QByteArray encoded = text.toUtf8().toBase64();
    QString out;
    for (qsizetype at = 0; at < encoded.size(); at += 76) {
        if (at > 0)
            out += QStringLiteral("\r\n");
        out += QString::fromLatin1(encoded.mid(at, 76));
    }
    return out;
}

// Qt skips characters outside the Base64 alphabet, so the line breaks of EncodeBase64 do no harm.
QByteArray TOAut2JSON::Base64ToBytes(const QString& text)
{
    return QByteArray::fromBase64(text.toUtf8());
}

// Writes the low 8 bits of each UTF-16 unit, each group followed by a space: "A" gives "01000001
// ", and for characters above U+00FF the high byte is dropped.
QString TOAut2JSON::TextToBinaryString(const QString& text)
{
    QString out;
    for (const QChar c : text)
        out += QStringLiteral("%1 ").arg(c.unicode() & 0xFF, 8, 2, QLatin1Char('0'));
    return out;
}
