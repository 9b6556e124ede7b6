// The inserts a query holds back and sends in one COPY (PostgreSQL), LOAD DATA (MariaDB) or a
// run of the prepared INSERT on a thread of its own (SQLite):
// which records may be held, the stream of held rows into the open COPY, and the answer for a
// refused one.

#include "Query.h"

#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/InsertWriter.h"
#include "platform/db/RecordStore.h"
#include "platform/rtl/Error.h"

namespace plat {

qsizetype Query::StraightBlockRows = 50000;

// Held rows may be set aside while they are sent (answerThenStream, a refused block), and a
// statement run meanwhile comes back here: straight rows are let go only by the outermost send.
struct Query::Sending {
    int& depth;
    explicit Sending(int& depth)
        : depth(depth)
    {
        ++depth;
    }
    Sending(const Sending&) = delete;
    Sending& operator=(const Sending&) = delete;
    ~Sending() { --depth; }
};

const std::vector<const Field*>& Query::copyFields()
{
    if (m_copyPlain < 0) {
        m_copyFields = writableFields();
        m_copyPlain = !m_copyFields.empty() && InsertWriter::plainKinds(m_copyFields) ? 1 : 0;
        // The columns the database fills, found once: every posted record asks about them.
        m_copyAutoInc.clear();
        m_copyTexts = m_copyPlain == 1;
        for (const Field* f : m_copyFields) {
            const size_t i = size_t(f->Index());
            if (i < m_columnRoles.size() && (m_columnRoles[i] & crAutoInc))
                m_copyAutoInc.push_back(f);
            if (f->Kind() != ValueKind::Text)
                m_copyTexts = false;
        }
        if (!m_copyAutoInc.empty())
            m_copyTexts = false;
    }
    return m_copyFields;
}

bool Query::streamsHeld()
{
    if (!m_builder || !m_connection)
        return false;
    const DriverKind kind = m_connection->driver().kind;
    // MariaDB loads them from memory, unless it refused local files once; SQLite writes them
    // on a thread of their own where its library allows it.
    const bool streams = kind == DriverKind::PostgreSQL
        || (kind == DriverKind::MySQL && !(m_inserts && m_inserts->copyRefused()))
        || (kind == DriverKind::SQLite && InsertWriter::sqliteStreams());
    if (!streams)
        return false;
    copyFields();
    return m_copyPlain == 1;
}

bool Query::copyable(RowId row)
{
    if (!streamsHeld())
        return false;
    for (const Field* f : m_copyAutoInc)
        if (f->isNullAt(row))
            return false;
    return true;
}

bool Query::holdsPost(RowId newValues, RowId oldValues)
{
    return m_deferInserts && oldValues == kNoRow && !CachedUpdates() && m_connection
        && m_connection->Connected() && m_connection->InTransaction() && copyable(newValues);
}

bool Query::takesStraight()
{
    return m_deferInserts && Active() && !CachedUpdates() && m_connection
        && m_connection->Connected() && streamsHeld() && m_copyTexts;
}

bool Query::holdsStraight()
{
    return takesStraight() && m_connection->InTransaction();
}

void Query::postStraight()
{
    const quint64 serial = m_straight.endRow(copyFields().size());
    // As a held post: a full block streams first, and a failure leaves the row unposted.
    try {
        if (straightBlockFull()) {
            if (m_keepPosted)
                streamHeld();
            else
                answerThenStream();
        }
    } catch (...) {
        m_straight.dropLast();
        throw;
    }
    if (HeldInserts() == 0) {
        m_connection->setPendingWrites(this);
        m_registered = true;
    }
    m_held.push_back(kStraight | RowId(serial % kStraightSpan));
    m_heldTags.push_back(m_insertTag);
    m_postedLeft = true;
    trimStraight();
    // The row's line made now, while the database stores the block before.
    if (m_held.size() == 1)
        dropAhead();
    if (m_aheadRows + 1 == m_held.size()) {
        InsertWriter& w = inserts();
        if (w.copiesText())
            InsertWriter::formatCopyLine(m_ahead, m_straight, serial, copyFields().size());
        else if (w.loadsText())
            w.addAheadLine(m_straight, serial, copyFields().size());
        else
            return;
        if (m_aheadRows == 0)
            m_aheadFirst = serial;
        ++m_aheadRows;
    }
}

// Whether the lines made ahead are those of the held rows, in their order.
bool Query::aheadHoldsHeld() const
{
    if (m_aheadRows == 0 || m_aheadRows != m_held.size())
        return false;
    if (m_ahead.empty() && (!m_inserts || m_inserts->aheadLines() != qint64(m_aheadRows)))
        return false;
    for (size_t i = 0; i < m_held.size(); ++i)
        if (!isStraight(m_held[i]) || straightSerial(m_held[i]) != m_aheadFirst + i)
            return false;
    return true;
}

void Query::dropAhead()
{
    m_ahead.clear();
    m_aheadRows = 0;
    if (m_inserts)
        m_inserts->dropAheadLines();
}

// A block of straight rows is larger than one of records (a row of texts costs a few bytes
// beyond its texts, a record far more), up to a bound in bytes.
bool Query::straightBlockFull() const
{
    const auto held = qsizetype(m_held.size());
    if (held < kInsertBlock)
        return false;
    if (held >= StraightBlockRows)
        return true;
    for (RowId row : m_held)
        if (isStraight(row))
            return m_straight.bytesFrom(straightSerial(row)) >= kStraightBytes;
    return true;
}

quint64 Query::straightSerial(RowId row) const
{
    const quint64 low = row & ~kStraight;
    const quint64 first = m_straight.firstSerial();
    return first + (low + kStraightSpan - first % kStraightSpan) % kStraightSpan;
}

void Query::addHeldLine(InsertWriter& w, RowId row)
{
    if (isStraight(row))
        w.addCopyLine(m_straight, straightSerial(row), copyFields());
    else
        w.addCopyLine(*store(), copyFields(), row);
}

// A straight row is written alone as the INSERT of the record it would have been: its texts
// go into a record of the store for that statement only.
void Query::insertHeld(RowId row)
{
    if (!isStraight(row)) {
        writeInsert(row);
        return;
    }
    RecordStore& s = *store();
    const quint64 serial = straightSerial(row);
    const RowId scratch = s.allocRow();
    struct Free {
        RecordStore& s;
        RowId row;
        Free(RecordStore& s, RowId row)
            : s(s)
            , row(row)
        {
        }
        Free(const Free&) = delete;
        Free& operator=(const Free&) = delete;
        ~Free() { s.freeRow(row); }
    } free(s, scratch);
    const std::vector<const Field*>& fields = copyFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        const TextRows::Cell c = m_straight.cell(serial, i);
        if (c.data)
            s.setUtf8(fields[i]->column(), scratch, c.data, c.size);
    }
    writeInsert(scratch);
}

// The straight rows before the first one still held are let go (held rows keep their order).
void Query::trimStraight()
{
    if (m_sending > 0 || m_straight.firstSerial() == m_straight.endSerial())
        return;
    for (const std::vector<RowId>* rows : { &m_streamed, &m_held })
        for (RowId row : *rows)
            if (isStraight(row)) {
                m_straight.dropBefore(straightSerial(row));
                return;
            }
    m_straight.clear();
}

void Query::setDeferInserts(bool on)
{
    // Rows already held stay held: they go out at the next occasion as any held row does.
    m_deferInserts = on;
}

void Query::FlushInserts()
{
    sendPending();
    // Records that leave once answered for: those answered for now leave too.
    if (!m_keepPosted && !m_posted.empty() && State() == dsBrowse)
        releasePosted();
}

void Query::waitForStatement() noexcept
{
    if (m_inserts)
        m_inserts->waitForWrites();
}

void Query::answerThenStream()
{
    // The block before is answered for with the rows now held set aside, so that a refusal
    // leaves them held after the rows it leaves held.
    const Sending sending(m_sending);
    std::vector<RowId> rows;
    std::vector<qint64> tags;
    rows.swap(m_held);
    tags.swap(m_heldTags);
    try {
        sendHeld();
    } catch (...) {
        m_held.insert(m_held.end(), rows.begin(), rows.end());
        m_heldTags.insert(m_heldTags.end(), tags.begin(), tags.end());
        throw;
    }
    m_held.swap(rows);
    m_heldTags.swap(tags);
    streamHeld();
}

void Query::releaseHeld() noexcept
{
    if (m_inserts)
        m_inserts->abortCopy();
    m_held.clear();
    m_heldTags.clear();
    m_streamed.clear();
    m_streamedTags.clear();
    m_straight.clear();
    dropAhead();
    if (m_registered && m_connection)
        m_connection->clearPendingWrites(this);
    m_registered = false;
}

void Query::dropPending() noexcept
{
    // The connection has unregistered this query.
    m_registered = false;
    if (m_inserts) {
        m_inserts->abortCopy();
        m_inserts->clearCopy();
    }
    m_held.clear();
    m_heldTags.clear();
    m_streamed.clear();
    m_streamedTags.clear();
    m_straight.clear();
    dropAhead();
}

void Query::streamHeld()
{
    if (m_held.empty())
        return;
    Connection& c = requireConnection();
    // The held rows must still be records of this query; anything else would send or lose
    // rows unseen.
    for (RowId row : m_held) {
        if (!store() || (!isStraight(row) && !store()->isLive(row))) {
            const QString why
                = QStringLiteral("%1 held rows for %2 were lost before they were written")
                      .arg(HeldInserts())
                      .arg(m_updateTable);
            c.markTransactionIncomplete(why);
            throw DatabaseError(why);
        }
    }
    InsertWriter& w = inserts();
    const std::vector<const Field*>& fields = copyFields();
    const bool ahead = aheadHoldsHeld();
    try {
        w.startCopy(fields);
        if (ahead) {
            if (w.copiesText())
                w.addCopyText(m_ahead, qsizetype(m_aheadRows));
            else
                w.takeAheadLines(qsizetype(m_aheadRows));
            m_aheadRows = 0;
        } else {
            dropAhead();
            for (RowId row : m_held)
                addHeldLine(w, row);
        }
        w.putCopy();
    } catch (...) {
        // Nothing of the COPY stays in the table: the rows it had taken are held again.
        w.abortCopy();
        w.clearCopy();
        m_held.insert(m_held.begin(), m_streamed.begin(), m_streamed.end());
        m_heldTags.insert(m_heldTags.begin(), m_streamedTags.begin(), m_streamedTags.end());
        m_streamed.clear();
        m_streamedTags.clear();
        throw;
    }
    m_streamed.insert(m_streamed.end(), m_held.begin(), m_held.end());
    m_streamedTags.insert(m_streamedTags.end(), m_heldTags.begin(), m_heldTags.end());
    m_held.clear();
    m_heldTags.clear();
}

void Query::writeHeldAlone(
    const std::vector<RowId>& rows, const std::vector<qint64>& tags, size_t from, size_t to)
{
    Connection& c = requireConnection();
    const QString savepoint = QStringLiteral("calpurna_insert_row");
    for (size_t i = from; i < to; ++i) {
        try {
            c.ExecSQL(QStringLiteral("SAVEPOINT ") + savepoint);
            try {
                insertHeld(rows[i]);
            } catch (const Error& e) {
                c.ExecSQL(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint);
                c.ExecSQL(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
                const auto* db = dynamic_cast<const DatabaseError*>(&e);
                throw DeferredInsertError(e.message(), db ? db->statement() : QString(), tags[i]);
            }
            c.ExecSQL(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
        } catch (const DeferredInsertError&) {
            m_held.assign(rows.begin() + std::ptrdiff_t(i) + 1, rows.end());
            m_heldTags.assign(tags.begin() + std::ptrdiff_t(i) + 1, tags.end());
            throw;
        } catch (...) {
            // The row's fate is unknown (the savepoint itself failed): it and the rest stay
            // held, and the transaction is spoilt for the caller to roll back.
            m_held.assign(rows.begin() + std::ptrdiff_t(i), rows.end());
            m_heldTags.assign(tags.begin() + std::ptrdiff_t(i), tags.end());
            throw;
        }
    }
}

void Query::sendPending()
{
    {
        const Sending sending(m_sending);
        sendHeld();
    }
    trimStraight();
}

void Query::sendHeld()
{
    // Each refused row taken alone after all sends the rest again: a loop, not a recursion,
    // since on MariaDB every row of a block may go that way.
    while (HeldInserts() > 0) {
        streamHeld();
        InsertWriter& w = inserts();
        QString error;
        qint64 line = 0;
        bool ok = false;
        try {
            ok = w.endCopy(error, line);
        } catch (...) {
            // The savepoint could not be released or rolled back: the rows stay held, and the
            // transaction is spoilt for the caller to roll back.
            m_held.insert(m_held.begin(), m_streamed.begin(), m_streamed.end());
            m_heldTags.insert(m_heldTags.begin(), m_streamedTags.begin(), m_streamedTags.end());
            m_streamed.clear();
            m_streamedTags.clear();
            throw;
        }
        std::vector<RowId> rows;
        std::vector<qint64> tags;
        rows.swap(m_streamed);
        tags.swap(m_streamedTags);
        if (ok)
            return;
        // The COPY was refused and taken back as a whole. The server names the refused line:
        // the rows before it go again in one COPY, the refused one alone as the INSERT a post
        // would have run (its error is the one reported), the rows after it stay held.
        if (line >= 1 && size_t(line) <= rows.size()) {
            const size_t bad = size_t(line) - 1;
            bool before = true;
            if (bad > 0) {
                for (size_t k = 0; k < bad; ++k)
                    addHeldLine(w, rows[k]);
                QString again;
                before = w.sendCopy(copyFields(), again);
            }
            if (before) {
                writeHeldAlone(rows, tags, bad, bad + 1);
                // Taken alone after all: the rest go out again.
                m_held.assign(rows.begin() + std::ptrdiff_t(bad) + 1, rows.end());
                m_heldTags.assign(tags.begin() + std::ptrdiff_t(bad) + 1, tags.end());
                continue;
            }
        }
        writeHeldAlone(rows, tags, 0, rows.size());
        return;
    }
}

} // namespace plat
