/*
 * Sends SQL text to a remote server as a URL query and holds the reply's rows as a local table
 * with change marks. A query goes through DataQuery, RequestUrl and fetch into a scratch table, is
 * copied into this one, and afterBuild then prepares the marks. Further rows come from pool
 * workers that hand pages to MergePage, from manual pages asked for while scrolling, or from
 * prefetch blocks waiting in PrefetchTable. Each new query raises m_generation, which voids
 * results still on their way. While m_filling or m_querying is above zero, the scroll, refresh and
 * edit hooks do not treat the table's own loading as user action.
 */
#include "web/core/TWebMemTable.h"

#include "platform/db/Field.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "runlog/core/TMemoReport.h"
#include "web/core/JsonTree.h"
#include "web/core/RemoteTableFields.h"
#include "web/core/RemoteTableRequest.h"
#include "web/core/RemoteTableWire.h"
#include "web/core/TAES256.h"
#include "web/core/TThreadLQuery.h"
#include "web/core/TThreadWGet.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

namespace {

// Rows per block in the table-name form of wGet: block n skips kBlock * n rows, so block 2 starts
// after row 10000.
constexpr int kBlock = 5000;

// An empty text, a single space and "0" all count as not set, so their parameter is left out of
// the query.
bool sendable(const QString& value)
{
    return !value.isEmpty() && value != QLatin1String(" ") && value != QLatin1String("0");
}

// One pool serves every table, so at most 20 pages are fetched at once in the whole program; pages
// beyond that queue in the pool. It is reached through a plain static pointer, so its destructor
// does not run at program exit.
QThreadPool& pagingPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(20);
        return p;
    }();
    return *pool;
}

} // namespace

// m_self is the only strong handle to this table. Workers and prefetch blocks get weak copies, so
// resetting it in the destructor is enough to make their later lookups fail.
TWebMemTable::TWebMemTable()
    : m_self(std::make_shared<TWebMemTable*>(this))
{
    setCachedUpdates(true);
}

TWebMemTable::~TWebMemTable()
{
    // Workers still running find no table when they hand their rows back; they are
    // cancelled and none outlives the table.
    m_self.reset();
    stopPaging();
}

// The connection text holds up to three parts split by the character U+0004: "h", "80" and "k"
// give URL "h:80/" and ApyKey "k". Empty parts are dropped before counting, and a text without a
// third part leaves ApyKey as it was.
void TWebMemTable::FitsRest(const QString& connection, const QString& profile)
{
    ProfileRest = profile;
    const QStringList tokens = connection.split(QChar(0x0004), Qt::SkipEmptyParts);
    if (tokens.size() > 0)
        URL = tokens.at(0);
    if (tokens.size() > 1)
        URL += QLatin1Char(':') + tokens.at(1) + QLatin1Char('/');
    if (tokens.size() > 2)
        ApyKey = tokens.at(2);
}

// Entries are stored raw and escaped only in paramsPart. A name added twice is sent twice, so
// callers that refill the list clear it first.
void TWebMemTable::AddParams(const QString& name, const QString& value)
{
    Parametri.append(name + QLatin1Char('=') + value);
}

void TWebMemTable::SetSQL(const QStringList* sql)
{
    SQL = sql ? *sql : QStringList();
}

// An empty key adds nothing at all, not an empty parameter.
QString TWebMemTable::keyPart() const
{
    return ApyKey.isEmpty() ? QString()
                            : QStringLiteral("&ApyKey=")
            + remotetable::encodeValue(ApyKey, QStringLiteral("The API key"));
}

QString TWebMemTable::paramsPart() const
{
    QString q;
    for (const QString& entry : Parametri) {
        // Only the first '=' splits an entry, so "a=b=c" is sent as name a with value b=c. An
        // entry without '=' is sent as a name with an empty value.
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? entry : entry.left(eq);
        const QString value = eq < 0 ? QString() : entry.mid(eq + 1);
        q += QLatin1Char('&') + remotetable::encodeValue(name, QStringLiteral("The parameter name"))
            + QLatin1Char('=')
            + remotetable::encodeValue(
                value, QStringLiteral("The value of parameter %1").arg(name));
    }
    return q;
}

// Builds the query in clear text; RequestUrl encrypts it later if a cipher is set. It can throw
// plat::Error, which each caller catches. The page size is added only when PageSize is above zero,
// so manual paging (PageSize -1) appends its own &page.
QString TWebMemTable::DataQuery(const QString& sqlText, bool withPage) const
{
    QString q = remotetable::FixURLQuery(sqlText) + paramsPart();
    if (QVFormat)
        q += QStringLiteral("&QV=1");
    q += keyPart();
    if (sendable(ProfileRest))
        q += QStringLiteral("&ProfileQVRest=")
            + remotetable::encodeValue(ProfileRest, QStringLiteral("The REST profile"));
    if (sendable(RemoteLocalSQL))
        q += QStringLiteral("&RemoteLocalSQL=")
            + remotetable::encodeValue(RemoteLocalSQL, QStringLiteral("The remote local SQL"));
    if (Compress)
        q += QStringLiteral("&compress=1");
    if (withPage && PageSize > 0)
        q += QStringLiteral("&page=") + QString::number(PageSize);
    return q;
}

// Takes the finished query: with a cipher the whole text, key and parameters included, becomes one
// encrypted value. Anything such as &offset must therefore be appended to q before this call, as
// text added afterwards would stand outside the encrypted part.
QByteArray TWebMemTable::RequestUrl(const QString& q) const
{
    QString base = URL;
    if (base.size() > 1 && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    QString e = q;
    if (bDES && bDES->Encrypts())
        e = remotetable::encodeValue(bDES->EncryptString(q), QStringLiteral("The query"));
    // toLatin1 cannot carry characters outside Latin-1, so the query must already be escaped when
    // it gets here. The slashes inside Resource are kept as path separators.
    return base.toUtf8() + QUrl::toPercentEncoding(Resource, "/") + "?query=" + e.toLatin1();
}

// Runs one request and waits for it. There are two ways to fail: false, with error possibly still
// empty, or a plat::Error thrown on the way, so callers handle both.
bool TWebMemTable::fetch(
    const QString& q, plat::MemTable& into, const QString& what, QString& error)
{
    const remotetable::Reply reply
        = remotetable::get(NetHTTPRequest, RequestUrl(q), Timeout, what, ApyKey);
    // The form has to match the settings the query was built with, since it tells readReply how to
    // undo compression and encryption.
    remotetable::ReplyForm form;
    form.compress = Compress;
    form.encrypted = bDES && bDES->Encrypts();
    form.qvFormat = QVFormat;
    return remotetable::readReply(reply.body, form, bDES, into, error, what);
}

// Runs after every successful main query, once the columns exist. It resets all that belonged to
// the previous rows: the empty mask, the change table, the marks and the old key values.
void TWebMemTable::afterBuild(bool streamLayout)
{
    // EmptyMask gets one '0' for each data column, leaving out the change-tracking and old-key
    // columns: three data columns give "000".
    int data = 0;
    for (plat::Field* f : Fields())
        if (!remotetable::isChangeTracking(f->FieldName())
            && !f->FieldName().startsWith(remotetable::oldKeyPrefix(), Qt::CaseInsensitive))
            ++data;
    EmptyMask = QString(data, QLatin1Char('0'));
    CheckVisibleField();
    for (const QLatin1String name : { remotetable::editStateField(), remotetable::editMaskField() })
        if (plat::Field* f = FindField(name))
            f->setVisible(false);
    // ChangeTable starts as an empty copy of the current columns, so it has to be rebuilt whenever
    // the structure changes.
    ChangeTable = std::make_unique<plat::MemTable>();
    ChangeTable->CopyDataSet(*this, plat::coStructure);
    m_marks.clear();
    m_streamLayout = streamLayout;
    OldKeyValues.clear();
    if (!streamLayout)
        FitOnChangeField();
}

// The main query: loads the first rows, then the detail, then starts paging. It returns false with
// LastError set when the request fails. With reEnable false the controls stay disabled after
// success, and the caller has to enable them; after a failed request they are enabled in either
// case.
bool TWebMemTable::wGet(bool reEnable)
{
    if (URL.isEmpty()) {
        LastError = QStringLiteral("The remote table has no server address");
        return false;
    }
    // Paging is stopped before the generation is raised, so pages of the previous query are
    // cancelled and any that still arrive no longer match in MergePage.
    stopPaging();
    ++m_generation;
    if (PageSize > 0 || PageSize == -1)
        PageOffset = 0;
    m_manualMore = false;
    const QString sqlText = SQL.join(QStringLiteral("\r\n"));
    // Held until the detail has loaded too, so that a scroll or refresh arriving meanwhile does
    // not start a second query inside this one.
    ++m_querying;
    DisableControls();
    bool ok = false;
    try {
        QString q = DataQuery(sqlText, true);
        // Manual pages: the first one, the rest as the user scrolls past the loaded rows.
        if (PageSize == -1)
            q += QStringLiteral("&page=") + QString::number(ManualPage);
        // The reply is read into a scratch table first, so the current rows stay in place until
        // the new ones have been read. A reply that cannot be read closes the table.
        plat::MemTable reply;
        QString error;
        TrackChanges = false;
        ok = fetch(q, reply, QStringLiteral("the data query"), error);
        TrackChanges = true;
        if (!ok) {
            if (!error.isEmpty())
                LastError = error;
            Close();
        } else {
            const bool stream = Compress;
            if (stream && TipoLista != 0) {
                // The stream layout: the received columns, the hidden marks, the old keys.
                plat::FieldDefs defs = reply.FieldDefs();
                // The mark columns are added after the received ones, so the received columns keep
                // their positions, which OnChangeField uses as positions in the mask.
                defs.Add(remotetable::editStateField(), plat::FieldType::ftSmallint);
                defs.Add(remotetable::editMaskField(), plat::FieldType::ftString,
                    reply.FieldCount() + 1);
                // Each key column named in Chiave gets a twin with the old-key prefix and the same
                // type and size. A key the reply does not contain is skipped.
                for (const QString& key : Chiave.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                    if (const plat::Field* k = reply.FindField(key))
                        defs.Add(remotetable::oldKeyPrefix() + key, k->DataType(), k->Size());
                Close();
                FieldDefs() = defs;
                CreateDataSet();
                ++m_filling;
                TrackChanges = false;
                // Copied without coStructure: the columns were just created with the extra marks,
                // and taking the reply's structure would drop them.
                CopyDataSet(reply, plat::coRestart | plat::coAppend);
                TrackChanges = true;
                --m_filling;
                // Commits the loaded rows so that they do not count as pending changes of the
                // user.
                CommitUpdates();
            } else {
                Close();
                ++m_filling;
                TrackChanges = false;
                CopyDataSet(reply, plat::coStructure | plat::coRestart | plat::coAppend);
                TrackChanges = true;
                --m_filling;
                CommitUpdates();
            }
            afterBuild(stream);
            // The detail follows below, once; the scroll step is not run for it.
            ++m_filling;
            First();
            --m_filling;
            // A full first page suggests that more rows exist: with ManualPage 100, 100 rows leave
            // manual paging on and 99 turn it off.
            m_manualMore = PageSize == -1 && RecordCount() >= ManualPage;
        }
    } catch (const plat::Error& e) {
        // The exception may have come from between a raise of m_filling and its matching drop, so
        // both guards are put back here. Otherwise the edit and scroll hooks would stay silent
        // from then on.
        TrackChanges = true;
        m_filling = 0;
        LastError = e.message();
        ok = false;
    }
    // The detail's parameters come from the master's current row, so this has to follow First().
    // The detail's own wGet loads its detail in turn.
    if (ok && DetailDataSet) {
        DetailDataSet->ClearParams();
        // A detail that fails is told; the master's rows stand.
        if (CheckParamsDetails() && !DetailDataSet->wGet(true))
            plat::Ui::instance().error(plat::txt("TWebMemTable_Detail", "Errore")
                + QStringLiteral(": ") + DetailDataSet->LastError);
    }
    if (reEnable || !ok)
        EnableControls();
    --m_querying;
    if (ok && PageSize > 0)
        startPaging();
    // Manual pages go on while the server holds more rows than are loaded.
    if (ok && PageSize == -1)
        RecordTotal = m_manualMore ? GetNumRecordInQuery(sqlText) : RecordCount();
    return ok;
}

// Scans the detail's SQL for :name marks and adds a parameter for each name that is a column here
// with a value. It returns true if at least one was added, and callers query the detail only then.
// It only appends, so ClearParams has to come first.
bool TWebMemTable::CheckParamsDetails()
{
    if (!DetailDataSet)
        return false;
    QString text = DetailDataSet->SQL.join(QStringLiteral("\r\n"));
    bool added = false;
    for (;;) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        if (colon < 0)
            break;
        // The text is consumed from the front, so the loop ends when no colon is left. In "A = :ID
        // AND B = :NO" it finds ID, then NO; a name ends at a space, a line break or the end of
        // the text.
        text.remove(0, colon + 1);
        qsizetype end = 0;
        while (end < text.size() && text.at(end) != QLatin1Char(' ')
            && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n'))
            ++end;
        const QString name = text.left(end);
        text.remove(0, end);
        const plat::Field* f = name.isEmpty() ? nullptr : FindField(name);
        if (!f)
            continue;
        // A null or empty master value adds no parameter and empties the detail, so it does not go
        // on showing the rows of the previous master row.
        if (f->IsNull() || f->AsString().isEmpty()) {
            if (DetailDataSet->Active())
                DetailDataSet->EmptyDataSet();
        } else {
            DetailDataSet->AddParams(name, f->AsString());
            added = true;
        }
    }
    return added;
}

// Asks the server how many rows the whole statement yields. Text that does not start with SELECT,
// a failed request and an empty reply all give 0, so 0 also means "unknown".
int TWebMemTable::GetNumRecordInQuery(const QString& sqlText)
{
    QString statement = sqlText.trimmed();
    if (!statement.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
        return 0;
    // The statement becomes a subquery, where a closing semicolon would break the syntax: "SELECT
    // * FROM A;" is sent as "SELECT COUNT(*) FROM (SELECT * FROM A) AS t".
    while (statement.endsWith(QLatin1Char(';')))
        statement.chop(1);
    const QString count = QStringLiteral("SELECT COUNT(*) FROM (%1) AS t").arg(statement);
    // DataQuery reads QVFormat from the member, so it is switched off to leave &QV=1 out of the
    // count and restored on both the normal and the error path.
    const bool qv = QVFormat;
    QVFormat = false;
    QString q;
    try {
        q = DataQuery(count, false);
    } catch (const plat::Error& e) {
        QVFormat = qv;
        LastError = e.message();
        return 0;
    }
    QVFormat = qv;
    plat::MemTable reply;
    QString error;
    try {
        remotetable::ReplyForm form;
        form.compress = Compress;
        form.encrypted = bDES && bDES->Encrypts();
        form.qvFormat = false;
        const remotetable::Reply r = remotetable::get(
            NetHTTPRequest, RequestUrl(q), Timeout, QStringLiteral("the row count"), ApyKey);
        if (!remotetable::readReply(
                r.body, form, bDES, reply, error, QStringLiteral("the row count"))) {
            LastError = error.isEmpty() ? QStringLiteral("the row count: no reply") : error;
            return 0;
        }
    } catch (const plat::Error& e) {
        LastError = e.message();
        return 0;
    }
    if (reply.FieldCount() == 0 || reply.IsEmpty())
        return 0;
    reply.First();
    const int n = int(reply.Fields(0)->AsLargeInt());
    if (MemoInfo)
        MemoInfo->AddR(QStringLiteral("Record:%1").arg(n), true);
    return n;
}

void TWebMemTable::progress(const QString& text, bool log)
{
    if (LabelInfo)
        LabelInfo(text);
    if (log && MemoInfo)
        MemoInfo->AddR(text, true);
}

// Starts one chain of pages per slot; each slot asks for its next page in CheckNext once the last
// one has arrived. A count of 0 ends here too, so a failed count leaves just the first page
// loaded.
void TWebMemTable::startPaging()
{
    RecordTotal = GetNumRecordInQuery(SQL.join(QStringLiteral("\r\n")));
    if (PageSize >= RecordTotal)
        return;
    PageCount = int(RecordTotal / PageSize);
    // m_nextOffset is the next page to ask for and m_nextAppend the next page to add. Both start
    // at PageSize because the main query has already loaded offset 0.
    m_pagingEnd = RecordTotal;
    m_nextAppend = PageSize;
    m_nextOffset = PageSize;
    m_waiting.clear();
    m_restarts.clear();
    m_pagingError.clear();
    // No more slots than pages still missing: 1050 rows in pages of 100 leave 1049 / 100 = 10. The
    // -1 matters for exact multiples: 1000 rows leave 9 pages, not 10. ThreadCount caps the
    // result, and at least one slot runs.
    const int threads = std::max(1, std::min(ThreadCount, (RecordTotal - 1) / PageSize));
    for (int slot = 0; slot < threads && m_nextOffset < m_pagingEnd; ++slot) {
        PageOffset = m_nextOffset;
        m_nextOffset += PageSize;
        launch(slot, PageOffset, Timeout);
    }
}

// Packs everything the worker needs into a copy, so the worker does not touch the table. Used for
// new pages and for repeats alike.
void TWebMemTable::launch(int slot, int offset, int timeout)
{
    TThreadWGet::Request r;
    try {
        r.url = RequestUrl(DataQuery(SQL.join(QStringLiteral("\r\n")), true)
            + QStringLiteral("&offset=") + QString::number(offset));
    } catch (const plat::Error& e) {
        m_pagingError = e.message();
        LastError = m_pagingError;
        // The query text could not be built, so the other pages would fail the same way. Moving
        // the next offset to the end stops every slot from asking for more.
        m_nextOffset = m_pagingEnd;
        return;
    }
    r.form.compress = Compress;
    r.form.encrypted = bDES && bDES->Encrypts();
    r.form.qvFormat = QVFormat;
    r.passPhrase = bDES ? bDES->Key() : QString();
    r.secret = ApyKey;
    r.offset = offset;
    r.slot = slot;
    r.timeout = timeout;
    r.generation = m_generation;
    // stopPaging gives its ticket away, so a new query gets a fresh one here and a cancelled
    // ticket is not used again.
    if (!m_ticket)
        m_ticket = std::make_shared<TThreadWGet::Ticket>();
    r.ticket = m_ticket;
    r.notifier = TThreadWGet::Notifier();
    // Counted before the start and counted down in MergePage, so WaitPaging cannot see zero while
    // a page is still due. The pool deletes the worker after its run.
    ++m_running;
    pagingPool().start(new TThreadWGet(m_self, std::move(r)));
}

// Runs on the main thread for each finished worker, with either rows or an error text. A good page
// is stored and flushed, then the slot goes on to its next page.
void TWebMemTable::MergePage(quint64 generation, int slot, int offset, int timeout,
    std::shared_ptr<plat::MemTable> page, const QString& error)
{
    // This has to come before the count goes down: stopPaging already set m_running to 0, so a
    // late page of an older query would otherwise be taken off the new query's count.
    if (generation != m_generation)
        return;
    --m_running;
    Q_UNUSED(timeout);
    if (!error.isEmpty()) {
        if (MemoInfo)
            MemoInfo->AddR(QStringLiteral("Thread %1%2").arg(slot).arg(error), true);
        Repeat(slot, offset, error);
        return;
    }
    m_waiting.insert(offset, std::move(page));
    flushPages();
    const QString line = QStringLiteral("Thread %1 progress record %2 of %3")
                             .arg(slot)
                             .arg(RecordCount())
                             .arg(RecordTotal);
    if (PostBar)
        PostBar(RecordCount(), RecordTotal);
    progress(line, true);
    if (m_pagingError.isEmpty())
        CheckNext(slot);
}

// The slot stays with its failed page until that page arrives or is given up.
void TWebMemTable::Repeat(int slot, int offset, const QString& error)
{
    // The failed page is asked again at its own offset, a bounded number of times.
    const int tries = ++m_restarts[offset];
    // With MaxRestarts 3, failures one to three ask again and the fourth ends paging with an
    // error. Once one page has been given up, other failing pages are not repeated either, and
    // only the first error is kept.
    if (tries > MaxRestarts || !m_pagingError.isEmpty()) {
        if (m_pagingError.isEmpty()) {
            m_pagingError = QStringLiteral("The page at offset %1 failed %2 times: %3")
                                .arg(offset)
                                .arg(tries)
                                .arg(error);
            LastError = m_pagingError;
            if (MemoInfo)
                MemoInfo->AddR(m_pagingError, true);
        }
        m_nextOffset = m_pagingEnd;
        return;
    }
    // A repeat gets twice the normal timeout. The factor is not cumulative: with Timeout 1000,
    // each repeat waits up to 2000.
    launch(slot, offset, Timeout * 2);
    progress(QStringLiteral("Restart Thread %1 progress record %2 of %3 offeset %4")
                 .arg(slot)
                 .arg(RecordCount())
                 .arg(RecordTotal)
                 .arg(offset),
        true);
}

// Gives the slot the next offset nobody has asked for yet, or reports the end when none is left.
void TWebMemTable::CheckNext(int slot)
{
    if (m_nextOffset >= m_pagingEnd) {
        if (LabelInfo)
            LabelInfo(QStringLiteral("End thread progress record %1 of %2")
                          .arg(RecordCount())
                          .arg(RecordTotal));
        return;
    }
    PageOffset = m_nextOffset;
    m_nextOffset += PageSize;
    launch(slot, PageOffset, Timeout);
    progress(QStringLiteral("New Thread %1 progress record %2 of %3 offeset %4")
                 .arg(slot)
                 .arg(RecordCount())
                 .arg(RecordTotal)
                 .arg(PageOffset),
        true);
}

// With pages of 100 and offset 100 due, page 200 waits if it arrives first; when page 100 comes,
// both are added and 300 is due. A missing page holds back all pages after it, so the rows never
// have a gap.
void TWebMemTable::flushPages()
{
    // Pages go in by offset, whatever order their workers finished in.
    while (m_waiting.contains(m_nextAppend)) {
        const std::shared_ptr<plat::MemTable> page = m_waiting.take(m_nextAppend);
        m_nextAppend += PageSize;
        if (page && page->Active())
            appendRows(*page);
    }
}

// Adds rows as loaded data, not as user edits, and keeps the user on the current row. Paging,
// manual pages and prefetch blocks all end up here.
void TWebMemTable::appendRows(plat::MemTable& page)
{
    const bool tracking = TrackChanges;
    TrackChanges = false;
    ++m_filling;
    // Restores the guards even if the copy throws. TrackChanges goes back to its earlier value,
    // not simply to true, as the caller may have had it off.
    struct Restore {
        TWebMemTable& t;
        bool tracking;
        ~Restore()
        {
            --t.m_filling;
            t.TrackChanges = tracking;
        }
    } restore { *this, tracking };
    const plat::Bookmark at = GetBookmark();
    CopyDataSet(page, plat::coRestart | plat::coAppend);
    CommitUpdates();
    if (BookmarkValid(at))
        GotoBookmark(at);
}

// Fetches one page and waits for it, then appends it. The table must already be open, since the
// page brings rows but not the structure. PageOffset is not moved here: the caller sets it before
// and undoes it on failure.
bool TWebMemTable::appendPage(const QString& q, const QString& what, bool reEnable, bool log)
{
    if (URL.isEmpty()) {
        LastError = QStringLiteral("The remote table has no server address");
        return false;
    }
    if (!Active()) {
        LastError = QStringLiteral("%1: the table has no rows to append to").arg(what);
        return false;
    }
    DisableControls();
    bool ok = false;
    int rows = 0;
    try {
        plat::MemTable page;
        QString error;
        ok = fetch(q, page, what, error);
        if (!ok) {
            LastError = error.isEmpty() ? QStringLiteral("%1: the reply holds no rows").arg(what)
                                        : QStringLiteral("%1: %2").arg(what, error);
        } else {
            rows = page.RecordCount();
            appendRows(page);
        }
    } catch (const plat::Error& e) {
        LastError = e.message();
        ok = false;
    }
    if (reEnable || !ok)
        EnableControls();
    if (!ok && log && MemoInfo)
        MemoInfo->AddR(LastError, true);
    // A page shorter than ManualPage is the last one. A failure clears the flag as well, and
    // DoAfterScroll sets it again so that the page can be retried.
    if (PageSize == -1)
        m_manualMore = ok && rows >= ManualPage;
    return ok;
}

// Fetches the page at the current PageOffset; the caller moves the offset between calls. An offset
// of 0 is not sent.
bool TWebMemTable::wGetNext(bool reEnable)
{
    QString q;
    try {
        q = DataQuery(SQL.join(QStringLiteral("\r\n")), true);
    } catch (const plat::Error& e) {
        LastError = e.message();
        return false;
    }
    if (PageOffset > 0)
        q += QStringLiteral("&offset=") + QString::number(PageOffset);
    return appendPage(q, QStringLiteral("the page at offset %1").arg(PageOffset), reEnable, false);
}

// Like wGetNext, but with ManualPage as the page size, since DataQuery adds none when PageSize is
// -1. Failures are also written to MemoInfo.
bool TWebMemTable::wGetNextManual()
{
    QString q;
    try {
        q = DataQuery(SQL.join(QStringLiteral("\r\n")), false) + QStringLiteral("&page=")
            + QString::number(ManualPage);
    } catch (const plat::Error& e) {
        LastError = e.message();
        if (MemoInfo)
            MemoInfo->AddR(LastError, true);
        return false;
    }
    if (PageOffset > 0)
        q += QStringLiteral("&offset=") + QString::number(PageOffset);
    return appendPage(q, QStringLiteral("the page at offset %1").arg(PageOffset), true, true);
}

// Loads into target the table stored in one column of source's current row, so source has to be
// positioned first.
void TWebMemTable::LoadFromStream(
    plat::MemTable& source, plat::MemTable& target, const QString& column)
{
    // An edit still open in target is posted before its content is replaced.
    if (target.State() == plat::dsEdit || target.State() == plat::dsInsert)
        target.Post();
    const plat::Field* f = source.FindField(column);
    if (!f)
        throw plat::Error(QStringLiteral("The reply has no column %1").arg(column));
    // QBuffer reads through the pointer and makes no copy, so bytes has to live until the load is
    // done.
    QByteArray bytes = f->AsBytes();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    target.LoadFromStream(buffer, plat::MemTable::StorageFormat::sfAuto);
}

// Activating runs the query; passing false does nothing and does not close the table.
void TWebMemTable::SetActiveWeb(bool active)
{
    if (active)
        wGet(true);
}

void TWebMemTable::stopPaging()
{
    // A page still on its way belongs to an older generation and is dropped when it arrives.
    m_running = 0;
    m_nextOffset = m_pagingEnd = 0;
    m_waiting.clear();
    if (!m_ticket)
        return;
    // Taking the ticket out of the member first lets the next launch create its own, while this
    // local handle keeps the old one alive during the wait.
    const std::shared_ptr<TThreadWGet::Ticket> ticket = std::move(m_ticket);
    // The cancel has to be set before running is read. A worker does the reverse, raising the
    // count and then reading the cancel, so either it sees the cancel or it is counted here.
    ticket->cancelled = true;
    // A worker on its request gives up within 50 ms; one not yet started ends as it starts.
    if (ticket->running > 0) {
        QElapsedTimer waited;
        waited.start();
        // Blocks the calling thread without running events. The workers can still finish, because
        // their hand-back is only queued. The wait ends after 10 seconds at the latest.
        while (ticket->running > 0 && waited.elapsed() < 10000)
            QThread::msleep(2);
    }
}

// Waits until no page is due and returns false if paging ended in an error. Events must run inside
// the loop, because MergePage, which lowers m_running, is itself delivered by the main thread's
// event loop.
bool TWebMemTable::WaitPaging()
{
    while (m_running > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (m_pagingError.isEmpty() && m_nextAppend < m_pagingEnd && !m_waiting.isEmpty())
        flushPages();
    return m_pagingError.isEmpty();
}

// Loads a whole table by name: the first 5000 rows at once, further blocks in the background. It
// returns nothing, so a failure shows only in LastError.
void TWebMemTable::wGet(const QString& table, bool reEnable)
{
    PrefetchTable.reset();
    Chiave.clear();
    const plat::SqlSyntax standard;
    QStringList parts;
    // Each part of a qualified name is unquoted and then quoted, so a.b becomes "a"."b" and a name
    // that came quoted is not quoted twice.
    for (const QString& part : plat::splitQualifiedName(standard, table.trimmed()))
        parts << plat::quoteIdentifier(standard, plat::unquoteIdentifier(standard, part));
    const QString name = parts.join(QLatin1Char('.'));
    SQL = QStringList { QStringLiteral("SELECT FIRST %1 SKIP 0 * FROM %2").arg(kBlock).arg(name) };
    if (!wGet(reEnable))
        return;
    // Created only after the first block is in, as it copies that block's columns. Prefetch blocks
    // look for this table and stop when it is missing.
    PrefetchTable = std::make_unique<plat::MemTable>();
    PrefetchTable->CopyDataSet(*this, plat::coStructure);
    // PrefetchCount 20000 gives 4 blocks, skipping 5000, 10000, 15000 and 20000 rows. Five is the
    // limit, and below 10000 nothing is prefetched.
    const int blocks = std::min(5, PrefetchCount / kBlock);
    if (blocks <= 1)
        return;
    // The blocks are fetched one after the other, so that they join the table in order.
    std::unique_ptr<TThreadLQuery> chain;
    // Built from the last block to the first because each block owns the one after it; the loop
    // therefore ends with block 1 at the head.
    for (int n = blocks; n >= 1; --n) {
        auto t = std::make_unique<TThreadLQuery>(m_self, m_generation,
            QStringLiteral("SELECT FIRST %1 SKIP %2 * FROM %3")
                .arg(kBlock)
                .arg(kBlock * n)
                .arg(name));
        t->Then(std::move(chain));
        chain = std::move(t);
    }
    // Ownership passes to the block itself, which deletes itself after its run.
    chain.release()->Start();
}

// Replaces SQL and clears the parameters, so a later wGet needs its SQL set again. Errors are
// thrown to the caller.
QStringList TWebMemTable::GetTableNames()
{
    Parametri.clear();
    SQL = QStringList { QStringLiteral("GetTableNames") };
    QString q = QStringLiteral("GetTableNames") + keyPart();
    if (sendable(ProfileRest))
        q += QStringLiteral("&ProfileQVRest=")
            + remotetable::encodeValue(ProfileRest, QStringLiteral("The REST profile"));
    if (Compress)
        q += QStringLiteral("&compress=1");
    Close();
    plat::MemTable reply;
    QString error;
    const remotetable::Reply r = remotetable::get(
        NetHTTPRequest, RequestUrl(q), Timeout, QStringLiteral("GetTableNames"), ApyKey);
    remotetable::ReplyForm form;
    form.compress = Compress;
    form.encrypted = bDES && bDES->Encrypts();
    form.qvFormat = false;
    // Without compression the reply is a plain list of names; with it the reply is a table that
    // has to be read through its TABLE_NAME column.
    if (!Compress)
        return remotetable::readList(r.body, QStringLiteral("GetTableNames"));
    if (!remotetable::readReply(r.body, form, bDES, reply, error, QStringLiteral("GetTableNames")))
        throw plat::Error(QStringLiteral("GetTableNames: %1").arg(error));
    const plat::Field* f = reply.FindField(QStringLiteral("TABLE_NAME"));
    if (!f)
        throw plat::Error(QStringLiteral("GetTableNames: the reply has no TABLE_NAME column"));
    QStringList names;
    for (reply.First(); !reply.Eof(); reply.Next())
        names << f->AsString();
    return names;
}

QStringList TWebMemTable::GetProfiliRest()
{
    Parametri.clear();
    SQL = QStringList { QStringLiteral("GetProfileRest") };
    // The key is always sent here, even when empty, unlike in keyPart.
    QString q = QStringLiteral("GetProfileRest&ApyKey=")
        + remotetable::encodeValue(ApyKey, QStringLiteral("The API key"));
    if (sendable(ProfileRest))
        q += QStringLiteral("&ProfileQVRest=")
            + remotetable::encodeValue(ProfileRest, QStringLiteral("The REST profile"));
    Close();
    const remotetable::Reply r = remotetable::get(
        NetHTTPRequest, RequestUrl(q), Timeout, QStringLiteral("GetProfileRest"), ApyKey);
    // A failed request lists no profiles; LastError says why.
    try {
        return remotetable::readList(r.body, QStringLiteral("GetProfileRest"));
    } catch (const plat::Error& e) {
        LastError = e.message();
        return {};
    }
}

QString TWebMemTable::profilePart() const
{
    return sendable(ProfileRest) ? QStringLiteral("&ProfileQVRest=")
            + remotetable::encodeValue(ProfileRest, QStringLiteral("The REST profile"))
                                 : QString();
}

// Server commands carry the key and the profile but neither SQL nor the stored parameters.
QString TWebMemTable::commandQuery(const QString& command) const
{
    return command + keyPart() + profilePart();
}

// Asks the server for its row-limiting clause for the given number of rows. When the reply is an
// error or has another shape, clause and kind keep the values the caller passed in.
void TWebMemTable::AsLimit(QString& clause, int& kind, int rows)
{
    const QString q = commandQuery(QStringLiteral("GetLimit&NRecord=") + QString::number(rows));
    const remotetable::Reply r = remotetable::get(
        NetHTTPRequest, RequestUrl(q), Timeout, QStringLiteral("GetLimit"), ApyKey);
    const QString text = TAES256::fromWire(r.body);
    if (text.contains(QLatin1String("Internal Application Error")))
        return;
    JsonNode doc;
    try {
        doc = parseJson(text);
    } catch (const plat::Error&) {
        return;
    }
    if (!doc.isArray() || doc.items.empty() || !doc.items.front().isObject())
        return;
    const JsonNode& first = doc.items.front();
    const QString compact = first.toJson();
    if ((compact.contains(QLatin1String("RESULT")) && compact.contains(QLatin1String("error:")))
        || first.members.empty())
        return;
    // The values are taken by position, not by name: a first object of {"a":"LIMIT 10","b":"1"}
    // gives clause "LIMIT 10" and kind 1. A missing or non-numeric second value gives kind -1.
    clause = first.members.front().second.text;
    bool ok = false;
    const int k = first.members.size() > 1 ? first.members.at(1).second.text.toInt(&ok) : -1;
    kind = ok ? k : -1;
}

// The reply is not looked at; an exception from the request goes to the caller.
void TWebMemTable::CloseConnection()
{
    remotetable::get(NetHTTPRequest, RequestUrl(commandQuery(QStringLiteral("CloseConnection"))),
        Timeout, QStringLiteral("CloseConnection"), ApyKey);
}

void TWebMemTable::CloseRest()
{
    remotetable::get(NetHTTPRequest, RequestUrl(commandQuery(QStringLiteral("CloseRest"))), Timeout,
        QStringLiteral("CloseRest"), ApyKey);
}

void TWebMemTable::FitJSONHeader(JsonNode& object, const plat::DataSet& data)
{
    remotetable::writeHeader(object, data);
}

void TWebMemTable::FitJSON(JsonNode& object, const plat::DataSet& data)
{
    remotetable::writeRow(object, data);
}

// An empty list hides nothing. The old-key columns are handled last because the list would
// normally have hidden them, and they are to stay visible.
void TWebMemTable::CheckVisibleField()
{
    if (!VisibleFieldUpperCase.isEmpty())
        for (plat::Field* f : Fields())
            if (!VisibleFieldUpperCase.contains(f->FieldName(), Qt::CaseInsensitive))
                f->setVisible(false);
    for (const QString& key : Chiave.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (plat::Field* f = FindField(remotetable::oldKeyPrefix() + key))
            f->setVisible(true);
}

void TWebMemTable::FitOnChangeField()
{
    if (!QVFormat || !FindField(remotetable::editMaskField()))
        return;
    // The tracking columns get no handler; otherwise writing the mask in OnChangeField would call
    // that method again.
    for (plat::Field* f : Fields())
        if (!remotetable::isChangeTracking(f->FieldName()))
            f->OnChange = [this](plat::Field& field) { OnChangeField(field); };
}

// Marks a changed column in the row's mask by its position: with three columns, a change to the
// second turns "000" into "010". Loading rows leaves no marks, because TrackChanges is off then.
void TWebMemTable::OnChangeField(plat::Field& field)
{
    if (!QVFormat || !TrackChanges)
        return;
    plat::Field* mask = FindField(remotetable::editMaskField());
    if (!mask)
        return;
    QString m = mask->AsString();
    // A mask that is empty or too short is first filled with '0' to one character per data column,
    // so that the position exists.
    if (m.size() < EmptyMask.size())
        m = m.leftJustified(EmptyMask.size(), QLatin1Char('0'));
    const int at = field.Index();
    if (at < m.size())
        m[at] = QLatin1Char('1');
    mask->setAsString(m);
}

// A refresh runs the whole query again. The guards keep a refresh raised during a query or a fill
// from starting another one.
void TWebMemTable::DoAfterRefresh()
{
    if (Active() && m_querying == 0 && m_filling == 0)
        wGet(true);
}

void TWebMemTable::refreshed()
{
    DoAfterRefresh();
}

void TWebMemTable::scrolled()
{
    DoAfterScroll();
}

// Follows the cursor: reloads the detail for the new row, then fetches or appends more rows when
// the last loaded one is reached. It does nothing during an edit, as loading rows would disturb
// the open row.
void TWebMemTable::DoAfterScroll()
{
    if (State() == plat::dsEdit || State() == plat::dsInsert || m_filling > 0 || m_querying > 0)
        return;
    if (DetailDataSet) {
        DetailDataSet->ClearParams();
        if (CheckParamsDetails() && !DetailDataSet->wGet(true))
            plat::Ui::instance().error(plat::txt("TWebMemTable_Detail", "Errore")
                + QStringLiteral(": ") + DetailDataSet->LastError);
    }
    plat::MemTable::scrolled();
    // A filtered view's last row is not the last row loaded.
    const bool atLast = !Filtered() && !IsEmpty() && RecNo() >= RecordCount();
    // A RecordTotal of 0 or less means the count is not known, so pages are asked for until a
    // short one arrives. With a known total, paging ends once that many rows are loaded.
    if (PageSize == -1 && m_manualMore && atLast
        && (RecordTotal <= 0 || RecordCount() < RecordTotal)) {
        // The offset moves first because wGetNextManual reads it: with ManualPage 100, the first
        // scroll past the end asks for offset 100.
        PageOffset += ManualPage;
        if (!wGetNextManual()) {
            // Asked again at the next scroll; a reader is not left believing it saw every row.
            PageOffset -= ManualPage;
            m_manualMore = true;
            throw plat::Error(LastError);
        }
    }
    // All waiting rows are added in one go and the waiting table is emptied, so they cannot be
    // added twice. Blocks that arrive later fill it again for the next time the end is reached.
    if (atLast && PrefetchTable && PrefetchTable->Active() && !PrefetchTable->IsEmpty()) {
        appendRows(*PrefetchTable);
        PrefetchTable->EmptyDataSet();
    }
}

// The table's own step runs before the base class stores the row, and only for changes that are
// tracked and not part of a fill.
void TWebMemTable::postingRow(plat::RowId newValues, plat::RowId oldValues)
{
    if (TrackChanges && m_filling == 0)
        DoBeforePost();
    plat::MemTable::postingRow(newValues, oldValues);
}

void TWebMemTable::deletingRow(plat::RowId row)
{
    // A deleted row is kept for the next post whether or not tracking is on.
    if (m_filling == 0)
        DoBeforeDelete();
    plat::MemTable::deletingRow(row);
}

// Rows being loaded do not count as edits, so the hook runs only outside a fill; rowInserting
// follows the same rule.
void TWebMemTable::editStarting()
{
    if (m_filling == 0)
        DoBeforeEdit();
}

void TWebMemTable::rowInserting()
{
    if (m_filling == 0)
        DoAfterInsert();
}
