// The remote table's catalogue commands, its change tracking and its writes
// (docs/formats.md, "Remote-table protocol").

#include "platform/db/ControlsOff.h"
#include "platform/db/Field.h"
#include "platform/rtl/Error.h"
#include "runlog/core/TMemoReport.h"
#include "web/core/JsonTree.h"
#include "web/core/RemoteTableFields.h"
#include "web/core/RemoteTableRequest.h"
#include "web/core/RemoteTableWire.h"
#include "web/core/TAES256.h"
#include "web/core/TWebMemTable.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>

namespace {

// Runs the catalogue commands, change tracking and writes of the remote table. Catalogue calls go
// through one GET whose checked JSON array becomes names or an integer. Edits leave a state (1
// changed, 2 inserted, 3 deleted) and a column mask in the row, while deleted rows are copied to
// ChangeTable. A post sends either whole marked rows or a reduced change set in blocks, and clears
// marks according to the server's judged reply. Loops over the table's own rows raise m_filling
// and switch TrackChanges off while they rewrite marks, so that this bookkeeping is not itself
// tracked.
constexpr int kBlockRows = 200;

QString nothingToSend()
{
    return QStringLiteral("Nessun record da aggiungere/aggiornare");
}

// "&name=value" with the value encoded; nothing for an empty value.
QString part(const char* name, const QString& value)
{
    // An empty value drops the whole parameter, name included, so a caller can chain parts without
    // testing which of them are set.
    if (value.isEmpty())
        return {};
    return QStringLiteral("&%1=").arg(QLatin1String(name))
        + remotetable::encodeValue(
            value, QStringLiteral("The value of %1").arg(QLatin1String(name)));
}

QByteArray jsonOf(plat::MemTable& table)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    table.SaveToStream(buffer, plat::MemTable::StorageFormat::sfJSON);
    return bytes;
}

// Tells the user's columns from the bookkeeping ones: state, mask and the old-key copies.
// PreparePostTable counts mask positions over these columns only, so a change here shifts which
// mask character belongs to which column.
bool isDataField(const plat::Field& f)
{
    return !remotetable::isChangeTracking(f.FieldName())
        && !f.FieldName().startsWith(remotetable::oldKeyPrefix(), Qt::CaseInsensitive);
}

// A missing state column and a null state both read as 0, that is, unmarked. Callers can therefore
// compare the result without first asking whether the table tracks changes.
int stateOf(const plat::DataSet& table)
{
    const plat::Field* f = table.FindField(remotetable::editStateField());
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

// Copies the non-empty columns of the current row of from into the current row of to, by
// position.
void copyByPosition(const plat::DataSet& from, plat::DataSet& to)
{
    // Matching by position needs both tables to have the same column order; surplus columns on
    // either side are ignored. Null source columns are skipped, which leaves the target's own
    // value, so the target is normally a freshly appended row.
    const int n = std::min(from.FieldCount(), to.FieldCount());
    for (int i = 0; i < n; ++i)
        if (!from.Fields(i)->IsNull())
            to.Fields(i)->setAsVariant(from.Fields(i)->AsVariant());
}

} // namespace

// ---- Catalogue ----

bool TWebMemTable::catalogue(const QString& q, const QString& what, JsonArrayReply& items)
{
    // The reply passes its checks in a fixed order: transfer, error form, JSON, array, judgement,
    // shape of the elements. Each failure writes LastError and returns before items is touched, so
    // the caller's vector changes only on success.
    QByteArray body;
    try {
        body = remotetable::get(NetHTTPRequest, RequestUrl(q), Timeout, what, ApyKey).body;
    } catch (const plat::Error& e) {
        LastError = e.message();
        return false;
    }
    const QString text = TAES256::fromWire(body);
    QString error;
    // Error forms are caught before parsing because they need not be JSON; otherwise the server's
    // own message would be replaced by a complaint about syntax. Here judgeReply is called for its
    // error text, not for its verdict.
    if (remotetable::isErrorText(body)
        || text.contains(QLatin1String("Internal Application Error"))) {
        remotetable::judgeReply(body, error);
        LastError = QStringLiteral("%1: %2").arg(what, error);
        return false;
    }
    JsonNode doc;
    try {
        doc = parseJson(text);
    } catch (const plat::Error& e) {
        LastError = QStringLiteral("%1: the reply is not JSON (%2)").arg(what, e.message());
        return false;
    }
    if (!doc.isArray()) {
        LastError = QStringLiteral("%1: the reply is not a JSON array").arg(what);
        return false;
    }
    // Text that parses as an array can still be judged an error, so the verdict is asked for again
    // now that the form is known to be right.
    if (!remotetable::judgeReply(body, error)) {
        LastError = QStringLiteral("%1: %2").arg(what, error);
        return false;
    }
    // This check is what lets listCommand, GetParamStoredProc and integerCommand call
    // members.front() without a test of their own. An empty array passes: it is a valid answer
    // with no entries.
    for (const JsonNode& item : doc.items)
        if (!item.isObject() || item.members.empty()) {
            LastError = QStringLiteral("%1: an element of the reply is not an object with a value")
                            .arg(what);
            return false;
        }
    items = std::move(doc.items);
    return true;
}

// Takes the first member's value of each element and ignores the member's name, so the server may
// call that column anything. On failure list keeps its former content, whereas the table is closed
// by failures too, except the one tested below.
bool TWebMemTable::listCommand(const QString& q, const QString& what, QStringList& list)
{
    JsonArrayReply items;
    const bool ok = catalogue(q, what, items);
    // An answer closes this table, as a new query would.
    if (!ok && LastError.contains(QLatin1String("Internal Application Error")))
        return false;
    Close();
    if (!ok)
        return false;
    list.clear();
    for (const JsonNode& item : items)
        list << item.members.front().second.text;
    return true;
}

bool TWebMemTable::GetIndexes(const QString& table, QStringList& list)
{
    return listCommand(
        QStringLiteral("GetIndexes") + keyPart() + part("TableName", table) + profilePart(),
        QStringLiteral("GetIndexes"), list);
}

bool TWebMemTable::GetStoredProc(QStringList& list)
{
    return listCommand(QStringLiteral("GetStoredProc") + keyPart() + profilePart(),
        QStringLiteral("GetStoredProc"), list);
}

bool TWebMemTable::GetFieldsNames(const QString& table, QStringList& list)
{
    return listCommand(
        QStringLiteral("GetFieldNames") + part("TableName", table) + keyPart() + profilePart(),
        QStringLiteral("GetFieldNames"), list);
}

bool TWebMemTable::GetKeyFieldNames(const QString& table, QStringList& list)
{
    return listCommand(
        QStringLiteral("GetKeyFieldNames") + part("TableName", table) + keyPart() + profilePart(),
        QStringLiteral("GetKeyFieldNames"), list);
}

bool TWebMemTable::GetParamStoredProc(const QString& procedure)
{
    const QString what = QStringLiteral("GetParamStoredProc");
    // The table must already be open, because this command appends to it rather than closing it as
    // the list commands do. Three columns are required since the loop below writes Fields(0) to
    // Fields(2).
    if (!Active() || FieldCount() < 3) {
        LastError
            = QStringLiteral("%1: the parameter table is not open with three columns").arg(what);
        return false;
    }
    JsonArrayReply items;
    if (!catalogue(QStringLiteral("GetParamStoredProc") + part("Procname", procedure) + keyPart()
                + profilePart(),
            what, items))
        return false;
    const QString first = Fields(0)->FieldName();
    for (const JsonNode& item : items) {
        // Each new row is posted before the next name is looked up, so a name that occurs twice in
        // one reply is added once, and a repeated call adds only what is not there yet.
        const QString name = item.members.front().second.text;
        // A parameter is known by its whole name: a longer one that begins with it is another.
        if (Locate(first, name))
            continue;
        Append();
        // An element with fewer than three members still gives a full row: with two members,
        // columns 0 and 1 take their texts and column 2 an empty string. Members after the third
        // are ignored.
        for (int i = 0; i < 3; ++i)
            Fields(i)->setAsString(size_t(i) < item.members.size()
                    ? item.members.at(size_t(i)).second.text
                    : QString());
        Post();
    }
    return true;
}

// Returns nothing instead of 0 when there is no usable number, so that a caller can tell a failure
// from a real zero. Only the first member of the first element is read.
std::optional<qint64> TWebMemTable::integerCommand(const QString& q, const QString& what)
{
    JsonArrayReply items;
    if (!catalogue(q, what, items))
        return std::nullopt;
    if (items.empty()) {
        LastError = QStringLiteral("%1: the server gave no value").arg(what);
        return std::nullopt;
    }
    const QString text = items.front().members.front().second.text;
    bool ok = false;
    // The whole trimmed text must be an integer that fits 64 bits: " 42 " gives 42, while "4.5",
    // an empty text or a number above 9223372036854775807 is a failure.
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok) {
        LastError = QStringLiteral("%1: \"%2\" is not an integer").arg(what, text.left(60));
        return std::nullopt;
    }
    return value;
}

// Gives the highest value as the server reports it, with nothing added; a caller that wants the
// next free number has to add one itself. Unlike GetProgSeq, asking does not advance anything on
// the server.
std::optional<qint64> TWebMemTable::GetProgTable(const QString& table, const QString& field)
{
    return integerCommand(QStringLiteral("GetMaxValue") + part("TableName", table)
            + QStringLiteral("&FieldName=")
            + remotetable::encodeValue(field, QStringLiteral("The field name")) + keyPart()
            + profilePart(),
        QStringLiteral("GetMaxValue"));
}

// Each successful call uses up a sequence value, even when the row it was meant for is later
// cancelled, so gaps in the numbers are normal.
std::optional<qint64> TWebMemTable::GetProgSeq(const QString& sequence)
{
    return integerCommand(QStringLiteral("GetMaxSeq&SeqName=")
            + remotetable::encodeValue(sequence, QStringLiteral("The sequence name")) + keyPart()
            + profilePart(),
        QStringLiteral("GetMaxSeq"));
}

// ---- Change tracking ----

bool TWebMemTable::FieldInKey(const QString& name, const QString& keys)
{
    // Both sides are upper-cased and each key is trimmed, so "code" is found in "ID; Code". Names
    // are compared whole: "ID" does not match a key "ID2". An empty key list matches nothing.
    const QString upper = name.toUpper();
    for (const QString& key : keys.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (key.trimmed().toUpper() == upper)
            return true;
    return false;
}

void TWebMemTable::DoBeforeEdit()
{
    if (!m_streamLayout || Chiave.isEmpty())
        return;
    // The list is rebuilt for every edit, in the order of the names in Chiave. DoBeforePost reads
    // it by that same index, so both loops must split Chiave in the same way.
    OldKeyValues.clear();
    for (const QString& key : Chiave.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        OldKeyValues << FieldByName(key)->AsVariant();
}

void TWebMemTable::DoBeforePost()
{
    if (plat::Field* state = FindField(remotetable::editStateField())) {
        const int s = state->IsNull() ? 0 : state->AsInteger();
        // An inserted row that is edited again stays 2, since the server does not know it yet and
        // must still insert it; 3 is kept as well. Every other state, null included, becomes 1.
        if (s != 2 && s != 3)
            state->setAsInteger(1);
    }
    if (!m_streamLayout || Chiave.isEmpty())
        return;
    int i = 0;
    for (const QString& key : Chiave.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        plat::Field* old = FieldByName(remotetable::oldKeyPrefix() + key);
        // The first edit's value stays: the server finds the row by it.
        if (old->IsNull() && i < OldKeyValues.size())
            old->setAsVariant(OldKeyValues.at(i));
        // The index advances even when the old value was already stored. With keys A and B and
        // only B's old value still null, B must take OldKeyValues[1], not A's value at 0.
        ++i;
    }
}

// The two halves are independent: with TrackChanges off the row gets no marks but still receives
// its sequence value. The sequence is asked only after the key column has been found, so a wrong
// AutoIncFieldName uses up no number.
void TWebMemTable::DoAfterInsert()
{
    if (TrackChanges) {
        if (plat::Field* state = FindField(remotetable::editStateField()))
            state->setAsInteger(2);
        if (plat::Field* mask = FindField(remotetable::editMaskField()))
            mask->setAsString(EmptyMask);
    }
    if (GeneratorName.isEmpty())
        return;
    plat::Field* key = FindField(AutoIncFieldName);
    if (!key)
        return;
    // A row without its key would be written with a made-up one: the insert fails instead.
    const std::optional<qint64> next = GetProgSeq(GeneratorName);
    if (!next)
        throw plat::Error(
            QStringLiteral("The new row has no value for %1: %2").arg(AutoIncFieldName, LastError));
    key->setAsLargeInt(*next);
}

// Must run while the row is still current, because its values are copied from there into
// ChangeTable. A row that was edited and then deleted ends up as 3 only: its mark as changed goes
// with it, and the server gets just the deletion.
void TWebMemTable::DoBeforeDelete()
{
    if (!FindField(remotetable::editStateField()) || !ChangeTable || !ChangeTable->Active())
        return;
    if (stateOf(*this) == 2)
        return; // never on the server: nothing to delete there
    ChangeTable->Append();
    copyByPosition(*this, *ChangeTable);
    ChangeTable->FieldByName(remotetable::editStateField())->setAsInteger(3);
    ChangeTable->Post();
}

void TWebMemTable::PreparePostTable(const QString& keys)
{
    // Entries left from an earlier post would tie row ids of ChangeTable to the wrong table rows,
    // so the map starts empty each time.
    m_marks.clear();
    if (!ChangeTable || !ChangeTable->Active() || !Active())
        return;
    plat::Field* state = FindField(remotetable::editStateField());
    plat::Field* mask = FindField(remotetable::editMaskField());
    if (!state || !mask)
        return;
    ChangeTable->setIndexFieldNames(keys);
    // A deleted row travels with its keys and its state only.
    for (ChangeTable->First(); !ChangeTable->Eof(); ChangeTable->Next()) {
        if (stateOf(*ChangeTable) != 3)
            continue;
        ChangeTable->Edit();
        // Clearing everything outside the keys keeps a deletion small and leaves the sort order
        // alone, as the index uses the keys only. The state column is spared because it is what
        // tells the server that the row is to be deleted.
        for (plat::Field* f : ChangeTable->Fields())
            if (f->FieldName().compare(remotetable::editStateField(), Qt::CaseInsensitive) != 0
                && !FieldInKey(f->FieldName(), keys))
                f->Clear();
        ChangeTable->Post();
    }
    // Position, filter and tracking are saved here and put back on both ways out, normal and by
    // exception. Without that, a failure in the middle of the loop would leave the table
    // unfiltered and deaf to later edits.
    const plat::Bookmark at = GetBookmark();
    const QString filter = Filter();
    const bool filtered = Filtered();
    plat::ControlsOff off(this);
    const bool tracking = TrackChanges;
    TrackChanges = false;
    ++m_filling;
    try {
        // Rows hidden by the user's filter may carry marks too, so the filter must be off while
        // the table is scanned.
        setFiltered(false);
        for (First(); !Eof(); Next()) {
            const int s = state->IsNull() ? 0 : state->AsInteger();
            if (s <= 0)
                continue;
            const QString m = mask->AsString();
            if (m.contains(QLatin1Char('1'))) {
                ChangeTable->Append();
                int column = 0;
                // Position n of the mask belongs to the nth data column, which is why column
                // advances only past bookkeeping fields. With columns ID, NAME, CITY, key ID and
                // mask "010", ID is copied as key and NAME as changed, while CITY stays null.
                for (plat::Field* f : Fields()) {
                    if (!isDataField(*f))
                        continue;
                    if ((column < m.size() && m.at(column) == QLatin1Char('1'))
                        || FieldInKey(f->FieldName(), keys))
                        ChangeTable->FieldByName(f->FieldName())->setAsVariant(f->AsVariant());
                    ++column;
                }
                ChangeTable->FieldByName(remotetable::editMaskField())->setAsString(m);
                ChangeTable->FieldByName(remotetable::editStateField())->setAsInteger(s);
                ChangeTable->Post();
                // Keyed by the row in ChangeTable, since that is what a refused block names later.
                // Deleted rows get no entry, and restoreMarks relies on that to tell the two kinds
                // apart. The state and mask must be captured before the lines below reset them.
                m_marks[ChangeTable->GetBookmark().row] = Mark { GetBookmark(), s, m };
            }
            Edit();
            state->setAsInteger(0);
            mask->setAsString(EmptyMask);
            Post();
            QCoreApplication::processEvents();
        }
    } catch (...) {
        --m_filling;
        TrackChanges = tracking;
        setFilter(filter);
        setFiltered(filtered);
        throw;
    }
    --m_filling;
    TrackChanges = tracking;
    setFilter(filter);
    setFiltered(filtered);
    if (BookmarkValid(at))
        GotoBookmark(at);
}

void TWebMemTable::ResetChanges()
{
    if (!Active())
        return;
    plat::Field* state = FindField(remotetable::editStateField());
    plat::Field* mask = FindField(remotetable::editMaskField());
    // The position is remembered by number rather than bookmark because the row itself may be an
    // inserted one that is about to go. The number is used at the end only if the table still has
    // that many rows.
    const int recNo = RecNo();
    plat::ControlsOff off(this);
    const bool tracking = TrackChanges;
    TrackChanges = false;
    ++m_filling;
    if (state) {
        First();
        while (!Eof()) {
            const int s = state->IsNull() ? 0 : state->AsInteger();
            if (s == 2) {
                // Deleting brings the following row under the cursor, so the loop continues
                // without Next; a Next here would skip that row.
                Delete();
                continue;
            }
            if (s != 0) {
                Edit();
                state->setAsInteger(0);
                if (mask)
                    mask->setAsString(EmptyMask);
                Post();
            }
            Next();
        }
    }
    if (ChangeTable && ChangeTable->Active()) {
        // Runs after the loop above so that the returning rows are not scanned again. Each one is
        // removed from ChangeTable once it is back in the table, which both advances this loop and
        // ends it when ChangeTable is empty.
        for (ChangeTable->First(); !ChangeTable->Eof();) {
            Append();
            copyByPosition(*ChangeTable, *this);
            if (state)
                state->setAsInteger(0);
            if (mask)
                mask->setAsString(EmptyMask);
            Post();
            ChangeTable->Delete();
        }
    }
    m_marks.clear();
    --m_filling;
    TrackChanges = tracking;
    if (recNo > 0 && recNo <= RecordCount())
        setRecNo(recNo);
}

// ---- Writes ----

bool TWebMemTable::postCommand(const QString& q, const QByteArray& body, bool acceptText,
    const QString& what, QString& reply, bool log)
{
    // Common path of the commands that judge a single reply, such as ExecSQL and ExecProc.
    // RequestUrl is inside the try, so a URL that cannot be built is reported through LastError
    // like a failed transfer.
    remotetable::Headers headers;
    if (acceptText)
        headers << qMakePair(QByteArrayLiteral("Accept"), remotetable::acceptText());
    QByteArray answer;
    try {
        answer
            = remotetable::post(NetHTTPRequest, RequestUrl(q), body, headers, Timeout, what, ApyKey)
                  .body;
    } catch (const plat::Error& e) {
        LastError = e.message();
        return false;
    }
    // The reply is handed out and logged before it is judged, so the caller and the log also see
    // the text of a refusal. After a failed transfer reply keeps whatever the caller had in it.
    reply = TAES256::fromWire(answer);
    if (log && MemoInfo)
        MemoInfo->AddR(reply, true);
    QString error;
    if (!remotetable::judgeReply(answer, error)) {
        LastError = QStringLiteral("%1: %2").arg(what, error);
        return false;
    }
    return true;
}

// Builds a separate table and leaves marks and ChangeTable as they are, so a failed post can
// simply be repeated. The marked rows come first, with all their columns; the deleted rows follow
// with the values they had when they were deleted.
std::unique_ptr<plat::MemTable> TWebMemTable::wholeRows()
{
    auto rows = std::make_unique<plat::MemTable>();
    rows->CopyDataSet(*this, plat::coStructure);
    const plat::Bookmark at = GetBookmark();
    const QString filter = Filter();
    const bool filtered = Filtered();
    {
        plat::ControlsOff off(this);
        // A marked row hidden by the filter has to be sent as well; skipped here, it would still
        // lose its mark in unmarkAll after a successful post.
        setFiltered(false);
        for (First(); !Eof(); Next())
            if (stateOf(*this) > 0) {
                rows->Append();
                copyByPosition(*this, *rows);
                rows->Post();
            }
        setFilter(filter);
        setFiltered(filtered);
        if (BookmarkValid(at))
            GotoBookmark(at);
    }
    if (ChangeTable && ChangeTable->Active())
        for (ChangeTable->First(); !ChangeTable->Eof(); ChangeTable->Next()) {
            rows->Append();
            copyByPosition(*ChangeTable, *rows);
            rows->Post();
        }
    return rows;
}

// To be called only after the server has accepted everything: it drops the deleted rows as well as
// the marks, and nothing is kept from which they could be restored. ChangeTable is emptied even
// when the table has no state column.
void TWebMemTable::unmarkAll()
{
    if (ChangeTable && ChangeTable->Active())
        ChangeTable->EmptyDataSet();
    plat::Field* state = FindField(remotetable::editStateField());
    plat::Field* mask = FindField(remotetable::editMaskField());
    if (!state)
        return;
    const plat::Bookmark at = GetBookmark();
    const QString filter = Filter();
    const bool filtered = Filtered();
    plat::ControlsOff off(this);
    const bool tracking = TrackChanges;
    TrackChanges = false;
    ++m_filling;
    setFiltered(false);
    for (First(); !Eof(); Next())
        if (stateOf(*this) > 0) {
            Edit();
            state->setAsInteger(0);
            if (mask)
                mask->setAsString(EmptyMask);
            Post();
        }
    --m_filling;
    TrackChanges = tracking;
    setFilter(filter);
    setFiltered(filtered);
    if (BookmarkValid(at))
        GotoBookmark(at);
}

bool TWebMemTable::PostTable(const QString& table, const QString& keys, const QString& fields)
{
    const QString what = QStringLiteral("PostTable");
    // A row still being edited has neither its final values nor its mark; posting it first runs
    // DoBeforePost, so that this last edit is part of what is sent.
    if (State() == plat::dsEdit || State() == plat::dsInsert)
        Post();
    QStringList keyNames;
    for (const QString& k : keys.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        keyNames << remotetable::encodeValue(k, QStringLiteral("The key field name"));
    QString q = QStringLiteral("PostTable") + part("TableName", table);
    // The separator is a percent-encoded plus sign, because a bare plus in a query string is
    // commonly read as a space. Each name is encoded before joining, which keeps the separator
    // distinct from the names' own characters.
    if (!keyNames.isEmpty())
        q += QStringLiteral("&KeyFields=") + keyNames.join(QStringLiteral("%2B"));
    q += keyPart() + part("ListFields", fields) + profilePart();
    if (Compress)
        q += QStringLiteral("&compress=1");
    QByteArray url;
    try {
        // Built once and shared by all blocks: they differ in their body only, not in their
        // address.
        url = RequestUrl(q);
    } catch (const plat::Error& e) {
        LastError = e.message();
        return false;
    }

    // The cipher is tested before Compress, so with both on the body takes the packed form and
    // Compress merely adds its flag to the URL. This form and the next send everything in one
    // request, so the outcome is all or nothing.
    if (bDES && bDES->Encrypts()) {
        // Packed: the whole rows in our dataset stream, zlib-packed, then encrypted.
        const std::unique_ptr<plat::MemTable> rows = wholeRows();
        if (rows->IsEmpty()) {
            PostReply = nothingToSend();
            return true;
        }
        const QByteArray body = bDES->CriptaStream(TAES256::CompressMemTable(*rows));
        QByteArray answer;
        try {
            answer = remotetable::post(NetHTTPRequest, url, body,
                { { "Accept", "application/x-zip-compressed" }, { "Accept-Encoding", "UTF-8" },
                    { "Content-Type", "application/octet-stream" } },
                Timeout, what, ApyKey)
                         .body;
        } catch (const plat::Error& e) {
            LastError = e.message();
            return false;
        }
        PostReply = TAES256::fromWire(answer);
        QString error;
        if (!remotetable::judgeReply(answer, error)) {
            LastError = QStringLiteral("%1: %2").arg(what, error);
            return false;
        }
        // Reached only after judgeReply has accepted the answer. On the failure paths above, the
        // marks and ChangeTable are untouched and the same rows go out with the next post.
        unmarkAll();
        return true;
    }

    if (Compress) {
        const std::unique_ptr<plat::MemTable> rows = wholeRows();
        if (rows->IsEmpty()) {
            PostReply = nothingToSend();
            if (MemoInfo)
                MemoInfo->AddR(PostReply, true);
            return true;
        }
        QByteArray answer;
        try {
            answer = remotetable::post(NetHTTPRequest, url, jsonOf(*rows),
                { { "Accept", remotetable::acceptText() }, { "Accept-Encoding", "UTF-8" } },
                Timeout, what, ApyKey)
                         .body;
        } catch (const plat::Error& e) {
            LastError = e.message();
            return false;
        }
        PostReply = TAES256::fromWire(answer);
        if (MemoInfo)
            MemoInfo->AddR(PostReply, true);
        QString error;
        if (!remotetable::judgeReply(answer, error)) {
            // The deleted rows stay in ChangeTable and the marks stay: a later post sends
            // them again.
            LastError = QStringLiteral("%1: %2").arg(what, error);
            return false;
        }
        unmarkAll();
        return true;
    }

    // Blocks of the change set.
    PreparePostTable(keys);
    // The rows are listed by bookmark before sending starts, because SaveBlockCanghe moves
    // ChangeTable's cursor. The list also fixes the key order set by PreparePostTable and lets a
    // refused block be named row by row.
    std::vector<plat::Bookmark> order;
    for (ChangeTable->First(); !ChangeTable->Eof(); ChangeTable->Next())
        order.push_back(ChangeTable->GetBookmark());
    PostReply.clear();
    if (order.empty()) {
        PostReply = nothingToSend();
        return true;
    }
    const int total = int(order.size());
    // Rounds up so that a partial last block is counted: 450 rows give (450 + 199) / 200 = 3
    // blocks, of 200, 200 and 50 rows. The min below keeps the last block's end at 450 instead of
    // 600.
    const int blocks = (total + kBlockRows - 1) / kBlockRows;
    if (PostBar)
        PostBar(0, total);
    int position = 0;
    QStringList failures;
    std::vector<plat::Bookmark> refused;
    QStringList replies;
    for (int b = 0; b < blocks; ++b) {
        const auto from = order.begin() + b * kBlockRows;
        const auto to = order.begin() + std::min(total, (b + 1) * kBlockRows);
        const std::vector<plat::Bookmark> rows(from, to);
        QString reply;
        if (SaveBlockCanghe(url, rows, b + 1, blocks, reply)) {
            position += int(rows.size());
            if (PostBar)
                PostBar(position, total);
        } else {
            // A refused block does not stop the ones after it. LastError is overwritten by each
            // failure, so its text is collected here and all of them are joined at the end. The
            // progress position counts accepted rows only.
            failures << LastError;
            refused.insert(refused.end(), rows.begin(), rows.end());
        }
        if (!reply.isEmpty())
            replies << reply;
        QCoreApplication::processEvents();
    }
    PostReply = replies.join(QLatin1Char('\n'));
    // What the server took leaves the change set; what it refused keeps its marks.
    restoreMarks(refused);
    if (PostBar)
        PostBar(0, total);
    if (!failures.isEmpty()) {
        LastError = failures.join(QLatin1Char('\n'));
        return false;
    }
    return true;
}

// Copies the block's rows into a table of their own, because the JSON writer takes a whole table.
// ChangeTable keeps its rows, whatever the result; restoreMarks decides later which of them leave.
// A failed transfer leaves reply empty, and PostTable then adds no line for this block.
bool TWebMemTable::SaveBlockCanghe(const QByteArray& url, const std::vector<plat::Bookmark>& rows,
    int block, int blocks, QString& reply)
{
    plat::MemTable part;
    part.CopyDataSet(*ChangeTable, plat::coStructure);
    for (const plat::Bookmark& b : rows) {
        ChangeTable->GotoBookmark(b);
        part.Append();
        copyByPosition(*ChangeTable, part);
        part.Post();
    }
    const QString what = QStringLiteral("PostTable, block %1 of %2 (%3 rows)")
                             .arg(block)
                             .arg(blocks)
                             .arg(rows.size());
    QByteArray answer;
    try {
        answer = remotetable::post(NetHTTPRequest, url, jsonOf(part),
            { { "Accept", remotetable::acceptText() } }, Timeout, what, ApyKey)
                     .body;
    } catch (const plat::Error& e) {
        LastError = e.message();
        return false;
    }
    reply = TAES256::fromWire(answer);
    if (MemoInfo)
        MemoInfo->AddR(reply, true);
    QString error;
    if (!remotetable::judgeReply(answer, error)) {
        LastError = QStringLiteral("%1: %2").arg(what, error);
        return false;
    }
    return true;
}

void TWebMemTable::restoreMarks(const std::vector<plat::Bookmark>& refused)
{
    // Rows the server refused: a changed row gets its marks back in the table, a deleted row
    // stays in ChangeTable (with its keys); every other change-set row goes.
    std::vector<plat::RowId> keep;
    // Has to run after every block post, with an empty list too: it is also what empties
    // ChangeTable of the accepted rows and removes the key index set for sending.
    plat::Field* state = FindField(remotetable::editStateField());
    plat::Field* mask = FindField(remotetable::editMaskField());
    const bool tracking = TrackChanges;
    // Tracking is off while the marks are written back; otherwise these edits would count as new
    // changes and alter the very state being restored.
    TrackChanges = false;
    ++m_filling;
    for (const plat::Bookmark& b : refused) {
        const auto it = m_marks.find(b.row);
        // No entry in m_marks means a deleted row: it no longer exists in the table, so its copy
        // in ChangeTable is the only record of the deletion and must stay for the next post.
        if (it == m_marks.end()) {
            keep.push_back(b.row);
            continue;
        }
        if (state && BookmarkValid(it->second.row)) {
            GotoBookmark(it->second.row);
            Edit();
            state->setAsVariant(it->second.state);
            if (mask)
                mask->setAsString(it->second.mask);
            Post();
        }
    }
    --m_filling;
    TrackChanges = tracking;
    ChangeTable->First();
    // The cursor moves on by Next for a kept row and by the deletion itself for the others.
    // Refused changed rows are removed here too, since their marks are back in the table and the
    // next PreparePostTable builds them anew.
    while (!ChangeTable->Eof()) {
        if (std::find(keep.begin(), keep.end(), ChangeTable->GetBookmark().row) != keep.end())
            ChangeTable->Next();
        else
            ChangeTable->Delete();
    }
    ChangeTable->setIndexFieldNames(QString());
    m_marks.clear();
}

// Differs from PostTable in always sending whole rows as JSON: the cipher seals that JSON instead
// of a dataset stream, and Compress decides only the URL flag. No field list is sent. With nothing
// marked it returns true without contacting the server.
bool TWebMemTable::PostTableCompress(const QString& table, const QString& keys)
{
    const QString what = QStringLiteral("PostTable");
    if (State() == plat::dsEdit || State() == plat::dsInsert)
        Post();
    QStringList keyNames;
    for (const QString& k : keys.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        keyNames << remotetable::encodeValue(k, QStringLiteral("The key field name"));
    QString q = QStringLiteral("PostTable") + part("TableName", table);
    if (!keyNames.isEmpty())
        q += QStringLiteral("&KeyFields=") + keyNames.join(QStringLiteral("%2B"));
    q += keyPart() + profilePart();
    if (Compress)
        q += QStringLiteral("&compress=1");
    const std::unique_ptr<plat::MemTable> rows = wholeRows();
    if (rows->IsEmpty()) {
        PostReply = nothingToSend();
        return true;
    }
    QByteArray body = jsonOf(*rows);
    // Encryption comes last, over the finished JSON, and the result replaces the body. Without a
    // cipher the JSON goes out as it is.
    if (bDES && bDES->Encrypts()) {
        QByteArray sealed;
        bDES->EncryptCompress(body, sealed);
        body = sealed;
    }
    QByteArray answer;
    try {
        answer = remotetable::post(NetHTTPRequest, RequestUrl(q), body,
            { { "Accept", remotetable::acceptText() }, { "Accept-Encoding", "UTF-8" } }, Timeout,
            what, ApyKey)
                     .body;
    } catch (const plat::Error& e) {
        LastError = e.message();
        return false;
    }
    PostReply = TAES256::fromWire(answer);
    if (MemoInfo)
        MemoInfo->AddR(PostReply, true);
    QString error;
    if (!remotetable::judgeReply(answer, error)) {
        LastError = QStringLiteral("%1: %2").arg(what, error);
        return false;
    }
    unmarkAll();
    return true;
}

bool TWebMemTable::ExecSQL(const QString& statement)
{
    const QString what = QStringLiteral("ExecSQL");
    // Reset before anything can fail, so that a failed statement never shows the count of the one
    // before it.
    RowsAffected = 0;
    QString q;
    try {
        q = remotetable::FixURLQuery(statement) + paramsPart() + keyPart() + profilePart();
    } catch (const plat::Error& e) {
        LastError = e.message();
        return false;
    }
    QString reply;
    if (!postCommand(q, QByteArray(), false, what, reply, false))
        return false;
    // The server may tell the rows the statement affected as the first value of its answer.
    try {
        // The statement has already succeeded here, so a reply that is not JSON, or has no first
        // value, does not turn it into a failure: RowsAffected just stays 0. A first value that is
        // not an integer gives 0 as well.
        const JsonNode doc = parseJson(reply);
        if (doc.isArray() && !doc.items.empty() && doc.items.front().isObject()
            && !doc.items.front().members.empty())
            RowsAffected = doc.items.front().members.front().second.text.toLongLong();
    } catch (const plat::Error&) {
    }
    return true;
}

bool TWebMemTable::ExecSQL()
{
    return ExecSQL(SQL.join(QStringLiteral("\r\n")));
}

// Sends the same SQL text and parameters as ExecSQL without arguments, but honours Compress, logs
// the reply and leaves RowsAffected alone.
bool TWebMemTable::wPost()
{
    const QString what = QStringLiteral("wPost");
    QString q;
    try {
        q = remotetable::FixURLQuery(SQL.join(QStringLiteral("\r\n"))) + paramsPart() + keyPart()
            + profilePart();
    } catch (const plat::Error& e) {
        LastError = e.message();
        return false;
    }
    if (Compress)
        q += QStringLiteral("&compress=1");
    QString reply;
    return postCommand(q, QByteArray(), false, what, reply, true);
}

// An open edit is posted first so that its values reach the procedure. All rows the table shows as
// JSON form the body; a closed table sends an empty body, which suits a procedure without
// parameters.
bool TWebMemTable::ExecProc(const QString& procedure)
{
    const QString what = QStringLiteral("PostProcParams");
    if (State() == plat::dsEdit || State() == plat::dsInsert)
        Post();
    QString q;
    try {
        q = QStringLiteral("PostProcParams") + part("sProcName", procedure) + keyPart()
            + profilePart();
    } catch (const plat::Error& e) {
        LastError = e.message();
        return false;
    }
    QString reply;
    return postCommand(q, Active() ? jsonOf(*this) : QByteArray(), true, what, reply, false);
}

bool TWebMemTable::PostStringListFile(const QStringList& lines, const QString& destinationFile)
{
    const QString what = QStringLiteral("PostFile");
    QString q;
    QByteArray body;
    try {
        q = QStringLiteral("PostFile") + part("DestFileName", destinationFile) + keyPart()
            + profilePart();
        // Every line ends with CR LF, the last one included. An empty list is still posted, with
        // an empty body. Text that cannot be converted fails the call before anything is sent.
        for (const QString& line : lines)
            body += TAES256::toWire(line, QStringLiteral("The file's text")) + "\r\n";
    } catch (const plat::Error& e) {
        LastError = e.message();
        return false;
    }
    QString reply;
    return postCommand(q, body, true, what, reply, true);
}

bool TWebMemTable::PostFile(const QString& localFile, const QString& destinationFile)
{
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        LastError
            = QStringLiteral("PostFile: %1 cannot be read: %2").arg(localFile, file.errorString());
        return false;
    }
    const QString text = TAES256::fromWire(file.readAll());
    // Text mode has already turned CR LF into LF, so "a", CR LF, "b", CR LF splits into "a", "b"
    // and an empty string. That last piece is only the mark of the final line break; kept, it
    // would add a blank line to the uploaded file.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return PostStringListFile(lines, destinationFile);
}

// Only tells the server; ProfileRest on this side is not changed here. The reply is logged whether
// or not the server accepts the profile.
bool TWebMemTable::SetProfile(const QString& profile)
{
    const QString what = QStringLiteral("PostProfile");
    QString q;
    try {
        q = QStringLiteral("PostProfile") + part("ProfileName", profile) + keyPart()
            + profilePart();
    } catch (const plat::Error& e) {
        LastError = e.message();
        return false;
    }
    QString reply;
    return postCommand(q, QByteArray(), true, what, reply, true);
}
