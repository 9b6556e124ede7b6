// The fill rules of PagedTable: a column fill kept as a rule over the rows, shown wherever the
// rows are read and written by applyEdits. A rule knows its first row (by key) and its last
// (the key of the last record visited, or the end). Which rows it writes, and the place of
// each in its series, come per block of rows: in the table's order the rows of a block follow
// each other, so a block's places follow from the block before it, or from one server count of
// the rows written before the block's first key; in another order (a sort, another filter) the
// server numbers the block's rows itself (ROW_NUMBER over the rule's rows).

#include "platform/db/PagedTableFill.h"
#include "platform/db/PagedTable.h"

#include "platform/db/Abort.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSetExpression.h"
#include "platform/db/DriverInfo.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/QueryParam.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/LongTask.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <limits>

namespace plat {

namespace {

// Passed to layered as the upper bound on stamps when the current state of a cell is wanted.
// m_stamp counts up from 0 and does not come near this value, so no edit or fill is left out.
constexpr quint64 kNow = std::numeric_limits<quint64>::max();

// The rule's filter with its parameters renamed for the rule, so that the conditions of
// several rules (each with the filter of its time) go in one statement.
QString renamedWhere(
    const QString& where, const QVariantMap& whereParams, quint64 stamp, QVariantMap& params)
{
    // With stamp 7 the parameter :city becomes :cfw7_city, in the text and in params alike. Stamps
    // differ from rule to rule, so two rules made under different values of :city keep both.
    // Writing one rule's filter twice in a statement is harmless: the second pass inserts the same
    // names with the same values.
    QString text = where;
    const QString prefix = QStringLiteral("cfw%1_").arg(stamp);
    for (auto it = whereParams.cbegin(); it != whereParams.cend(); ++it) {
        // The lookahead ends the match at the whole name: without it, renaming :a would also
        // rewrite the start of :ab. The key is escaped because it goes into a pattern.
        const QRegularExpression name(
            u':' + QRegularExpression::escape(it.key()) + QStringLiteral("(?![A-Za-z0-9_])"));
        text.replace(name, u':' + prefix + it.key());
        params.insert(prefix + it.key(), it.value());
    }
    return text;
}

// sql's named parameters (those of params) as "?", their values in order.
QString positional(const QString& sql, const QVariantMap& params, QVariantList& values)
{
    // Turns "K >= :cfk0 AND K <= :cfk1" into "K >= ? AND K <= ?" with the two values in that
    // order. A name used twice adds its value twice, since each "?" takes one value of its own.
    static const QRegularExpression name(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    QString out;
    qsizetype at = 0;
    for (auto it = name.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const auto p = params.constFind(m.captured(1));
        // A colon followed by a word that is not one of params stays in the text as it was. The
        // position at is not moved, so the next piece copied includes it.
        if (p == params.constEnd())
            continue;
        out += QStringView(sql).mid(at, m.capturedStart() - at);
        out += u'?';
        values << p.value();
        at = m.capturedEnd();
    }
    out += QStringView(sql).mid(at);
    return out;
}

// A record of the table's fields to hold any values (none required, none read-only).
std::unique_ptr<MemTable> scratchRecord(const FieldDefs& defs)
{
    // The record is posted empty, so users can go straight to Edit without appending. Required is
    // switched off because that first Post, and later ones with cleared fields, would otherwise
    // have to supply values. Read-only is switched off because every field may be written here.
    auto record = std::make_unique<MemTable>();
    record->FieldDefs() = defs;
    for (int i = 0; i < record->FieldDefs().Count(); ++i) {
        record->FieldDefs()[i].required = false;
        record->FieldDefs()[i].readOnly = false;
    }
    record->CreateDataSet();
    record->Append();
    record->Post();
    return record;
}

// Values whose name the statement does not contain are skipped, so a caller may pass a map wider
// than its SQL.
void bind(Query& q, const QVariantMap& params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        if (QueryParam* p = q.Params().FindParam(it.key()))
            p->setValue(it.value());
}

} // namespace

// Compares whole keys the way ORDER BY on the key fields does, spelled out field by field instead
// of as a row comparison. For a key (A, B) and values (1, 2), ">=" gives ((A > 1) OR (A = 1 AND B
// >= 2)). Comparing each field on its own, A >= 1 AND B >= 2, would lose the row (2, 0), which
// comes later in the order.
QString PagedTable::keyCondition(
    const QString& op, const QVariantList& values, QVariantMap& params) const
{
    // The map's size numbers the parameter, so each insertion gets a new name as long as params
    // only grows while a statement is built. The same map must therefore be handed to every
    // condition of one statement, and nothing may be removed from it in between.
    auto param = [&params](const QVariant& v) {
        const QString name = QStringLiteral("cfk%1").arg(params.size());
        params.insert(name, v);
        return u':' + name;
    };
    const qsizetype n = std::min<qsizetype>(values.size(), qsizetype(m_keyCols.size()));
    if (op == QLatin1String("=")) {
        QStringList parts;
        for (qsizetype i = 0; i < n; ++i)
            parts << quoted(def(m_keyCols[size_t(i)]).name) + QStringLiteral(" = ")
                    + param(values.at(i));
        return u'(' + parts.join(QStringLiteral(" AND ")) + u')';
    }
    // In the key's order, field after field.
    const QString strict = op.left(1);
    // Only the last key field may carry the "or equal". On an earlier field it would let in rows
    // that tie on that field but come before the given key in a later one.
    const bool orEqual = op.size() > 1;
    QStringList alternatives;
    for (qsizetype i = 0; i < n; ++i) {
        QStringList parts;
        for (qsizetype j = 0; j < i; ++j)
            parts << quoted(def(m_keyCols[size_t(j)]).name) + QStringLiteral(" = ")
                    + param(values.at(j));
        const bool lastField = i == n - 1;
        parts << quoted(def(m_keyCols[size_t(i)]).name) + u' '
                + (lastField && orEqual ? op : strict) + u' ' + param(values.at(i));
        alternatives << u'(' + parts.join(QStringLiteral(" AND ")) + u')';
    }
    return u'(' + alternatives.join(QStringLiteral(" OR ")) + u')';
}

// An empty list gives a condition that is false for every row, so a caller can join it with AND,
// OR or NOT without a special case.
QString PagedTable::keyListCondition(
    const std::vector<QVariantList>& keys, QVariantMap& params) const
{
    QStringList parts;
    for (const QVariantList& k : keys)
        parts << keyCondition(QStringLiteral("="), k, params);
    return parts.isEmpty() ? QStringLiteral("(1 = 0)")
                           : u'(' + parts.join(QStringLiteral(" OR ")) + u')';
}

QString PagedTable::keyColumns() const
{
    QStringList names;
    for (int c : m_keyCols)
        names << quoted(def(c).name);
    return names.join(QStringLiteral(", "));
}

// The text goes after an ORDER BY, without which an offset has no fixed meaning. offset is
// 0-based, while ROWS counts from 1 with both ends included: offset 4 with 1 row gives ROWS 5 TO 5
// on Firebird and LIMIT 1 OFFSET 4 in the default form.
QString PagedTable::limitText(qint64 offset, qint64 rows) const
{
    switch (m_connection.driver().kind) {
    case DriverKind::Firebird:
    case DriverKind::InterBase:
        return QStringLiteral(" ROWS %1 TO %2").arg(offset + 1).arg(offset + rows);
    case DriverKind::MSSQL:
        return QStringLiteral(" OFFSET %1 ROWS FETCH NEXT %2 ROWS ONLY").arg(offset).arg(rows);
    default:
        return QStringLiteral(" LIMIT %1 OFFSET %2").arg(rows).arg(offset);
    }
}

// Always returns a complete condition in parentheses, so callers can append AND whatever the
// filter is, and an OR inside the filter cannot escape. The rule's stamp must be set before this
// is called, since it makes the parameter names.
QString PagedTable::fillWhere(const FillRule& f, QVariantMap& params) const
{
    if (f.where.trimmed().isEmpty())
        return QStringLiteral("(1 = 1)");
    return u'(' + renamedWhere(f.where, f.whereParams, f.stamp, params) + u')';
}

// Both ends are included. Without a last key there is no upper bound: the fill was asked to run to
// the end, or fewer records than asked followed its first one. The range holds all rows visited;
// for a fill of only empty fields the rows written are a part of it, picked by fillEmpty.
QString PagedTable::fillRange(const FillRule& f, QVariantMap& params) const
{
    QString text = fillWhere(f, params) + QStringLiteral(" AND ")
        + keyCondition(QStringLiteral(">="), f.first, params);
    if (f.last)
        text += QStringLiteral(" AND ") + keyCondition(QStringLiteral("<="), *f.last, params);
    return u'(' + text + u')';
}

// Describes emptiness at the time of the fill, though the server knows neither the kept edits nor
// the fills. The key lists are not cut to the rule's range, so the result has to be joined with
// AND to the range or to bounds inside it, as the callers do.
QString PagedTable::fillEmpty(const FillRule& f, QVariantMap& params) const
{
    // Null on the server, in no earlier fill of the field (whose rows it filled) and not
    // edited before; or edited empty before.
    QString text = quoted(def(f.fill.col).name) + QStringLiteral(" IS NULL");
    for (size_t e : f.earlier)
        text += QStringLiteral(" AND NOT ") + fillRange(*m_fills[e], params);
    // Rows whose field was edited are taken out of the server's null test altogether, whether left
    // empty or full, because the server's value no longer counts for them. Those left empty are
    // then let back in by key with the OR below.
    std::vector<QVariantList> edited = f.emptyKeys;
    edited.insert(edited.end(), f.fullKeys.begin(), f.fullKeys.end());
    if (!edited.empty())
        text += QStringLiteral(" AND NOT ") + keyListCondition(edited, params);
    if (!f.emptyKeys.empty())
        text = u'(' + text + QStringLiteral(") OR ") + keyListCondition(f.emptyKeys, params);
    // The outer parentheses keep that OR from binding looser than the AND conditions the callers
    // put in front.
    return u'(' + text + u')';
}

// Row numbers can stand for places in the fill only when the rows come in key order and under the
// very filter the fill was made with, parameter values included. The same filter text with another
// value selects other rows, and firstPos would then count something else.
bool PagedTable::fillCompatible(const FillRule& f, const RowsPlace& place) const
{
    if (!place.positional || !place.where)
        return false;
    return f.where.trimmed() == place.where->trimmed() && f.whereParams == *place.whereParams;
}

// Block 3 with 1000 rows a block starts at place 3000. The ends of the preceding block are taken
// only if that block is still in the cache; otherwise before stays empty and fillRows asks the
// server for the count. The place points at the table's own filter, so it must not outlive a
// change of it.
PagedTable::RowsPlace PagedTable::placeOfBlock(int number)
{
    RowsPlace place;
    place.positional = m_sortKeys.empty();
    place.first = qint64(number) * m_blockRows;
    place.where = &m_where;
    place.whereParams = &m_whereParams;
    const auto prev = m_blocks.find(number - 1);
    if (prev != m_blocks.end())
        place.before = endsOf(prev->second.fills);
    return place;
}

// An entry is empty when the fill was not worked out for that block or its end could not be told.
// That differs from 0, which says the fill had written nothing by then.
std::vector<std::optional<qint64>> PagedTable::endsOf(const std::vector<FillRows>& state)
{
    std::vector<std::optional<qint64>> ends;
    ends.reserve(state.size());
    for (const FillRows& r : state)
        ends.push_back(r.done && r.endKnown ? std::optional<qint64>(r.end) : std::nullopt);
    return ends;
}

// Runs directly when there is no application object, or when the connection is already lent to a
// worker, as it is if this is reached from work running there. The lambda may capture locals by
// reference because v is read right after runOnWorker returns.
QVariant PagedTable::fillScalar(const QString& sql, const QVariantMap& params)
{
    QVariant v;
    // A count walks rows: on a worker while the window stays live.
    if (QCoreApplication::instance() && !m_connection.lentToWorker())
        m_connection.runOnWorker(
            [this, &v, &sql, &params] { v = m_connection.ExecSQLScalar(sql, params); });
    else
        v = m_connection.ExecSQLScalar(sql, params);
    return v;
}

// The query is returned open. The seeks flag only decides where it runs: callers that set it
// accept that the calling thread waits for the statement.
std::unique_ptr<Query> PagedTable::fillQuery(
    const QString& sql, const QVariantMap& params, bool seeks)
{
    auto q = std::make_unique<Query>(&m_connection);
    q->setSQL(sql);
    bind(*q, params);
    if (!seeks && QCoreApplication::instance() && !m_connection.lentToWorker()) {
        Query* p = q.get();
        m_connection.runOnWorker([p] { p->Open(); });
    } else {
        q->Open();
    }
    return q;
}

// Works out, for one block, which rows a fill writes and the place k of each in its series,
// leaving -1 on the others. There are three ways: arithmetic on positions, a key lookup for fills
// of only empty fields, and numbering by the server for any other order. Expression fills get
// their values at the end, through layered, which may call back here. Those calls only reach fills
// with a lower stamp, so the recursion ends.
PagedTable::FillRows& PagedTable::fillRows(
    std::vector<FillRows>& state, const Query& rows, size_t fill, const RowsPlace& place)
{
    // The vector takes its full size before a reference into it is held. The nested calls for
    // earlier fills then find it large enough and do not move its elements.
    if (state.size() < m_fills.size())
        state.resize(m_fills.size());
    FillRows& r = state[fill];
    if (r.done)
        return r;
    const FillRule& f = *m_fills[fill];
    const int n = rows.RecordCount();
    r.rank.assign(size_t(n), -1);
    // Only expression fills store values. A series gives its value from k whenever it is asked.
    r.values.assign(f.expression ? size_t(n) : 0, QVariant());
    r.end = 0;
    r.endKnown = false;
    if (n > 0 && fillCompatible(f, place)) {
        // The rows follow each other in the rule's order: row j is the rule's visit
        // place.first + j - firstPos.
        const qint64 lo = std::clamp<qint64>(f.firstPos - place.first, 0, n);
        qint64 hi = n;
        if (f.fill.rows >= 0)
            hi = std::clamp<qint64>(f.firstPos + f.fill.rows - place.first, 0, n);
        if (!f.fill.onlyEmpty) {
            for (qint64 j = lo; j < hi; ++j)
                r.rank[size_t(j)] = place.first + j - f.firstPos;
            r.end = std::max<qint64>(0, place.first + hi - f.firstPos);
            r.endKnown = true;
        } else if (lo < hi) {
            // Rows written before the block: the block before says, or the server counts them.
            qint64 written = 0;
            if (place.first > f.firstPos) {
                if (place.before.size() > fill && place.before[fill]) {
                    // Taking over the previous block's end saves a count over all the fill's rows
                    // up to here, which grows with the distance from its first row.
                    written = *place.before[fill];
                } else {
                    QVariantMap params;
                    // The block's first row is the rule's: the rows before it are bounded by
                    // the rule's first key and its own (one bound each side for the index).
                    const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + m_table
                        + QStringLiteral(" WHERE ") + fillWhere(f, params) + QStringLiteral(" AND ")
                        + keyCondition(QStringLiteral(">="), f.first, params)
                        + QStringLiteral(" AND ")
                        + keyCondition(QStringLiteral("<"), keyValues(rows, 0), params)
                        + QStringLiteral(" AND ") + fillEmpty(f, params);
                    // The block's first key is excluded by "<": that row is numbered in the loop
                    // below, and counting it here as well would shift the whole series by one.
                    written = fillScalar(sql, params).toLongLong();
                }
            }
            // The block's rows that are empty for the rule (rows lo to hi are the rule's: the
            // block's keys alone bound the search, which the server's index then serves).
            QVariantMap params;
            const QString sql = QStringLiteral("SELECT ") + keyColumns() + QStringLiteral(" FROM ")
                + m_table + QStringLiteral(" WHERE ") + fillWhere(f, params)
                + QStringLiteral(" AND ")
                + keyCondition(QStringLiteral(">="), keyValues(rows, int(lo)), params)
                + QStringLiteral(" AND ")
                + keyCondition(QStringLiteral("<="), keyValues(rows, int(hi - 1)), params)
                + QStringLiteral(" AND ") + fillEmpty(f, params);
            // Through the key's index: at once, and read as plain rows.
            QVariantList values;
            const QString text = positional(sql, params, values);
            // The joined text has to match what keyOf gives for the same row, separator included,
            // or no row would be found below. The separator after each field keeps the keys ("1",
            // "23") and ("12", "3") apart.
            QSet<QString> keys;
            for (const QVariantList& k : m_connection.queryRows(text, values)) {
                QString joined;
                for (const QVariant& v : k)
                    joined += keyText(v) + u'\x1f';
                keys.insert(joined);
            }
            // Goes through the rows in block order, because the server's answer has no ORDER BY.
            // With 40 rows written before, and rows 3 and 7 empty, these get ranks 40 and 41 and
            // the end becomes 42.
            for (qint64 j = lo; j < hi; ++j)
                if (keys.contains(keyOf(rows, int(j))))
                    r.rank[size_t(j)] = written++;
            r.end = written;
            r.endKnown = true;
        } else if (place.first + n <= f.firstPos) {
            r.endKnown = true; // before the rule's first row: nothing written yet
        }
    } else if (n > 0) {
        // Another order: the server numbers the rule's rows, and gives the block's.
        const QString order = QStringLiteral(" ORDER BY ")
            + keyColumns().replace(QStringLiteral(", "), QStringLiteral(" ASC, "))
            + QStringLiteral(" ASC");
        // Keys asked for in one statement. It bounds the length of the OR list and the number of
        // parameters: a key of two fields brings 400 of them for 200 rows.
        constexpr int kChunk = 200;
        for (int from = 0; from < n; from += kChunk) {
            std::vector<QVariantList> keys;
            for (int j = from; j < std::min(n, from + kChunk); ++j)
                keys.push_back(keyValues(rows, j));
            QVariantMap params;
            // The numbering sits in an inner select over all the fill's rows, and the block's keys
            // are picked outside it. With both conditions at one level, ROW_NUMBER would count
            // only the rows of this chunk and each chunk would start again at 1.
            QString inner = QStringLiteral("SELECT ") + keyColumns()
                + QStringLiteral(", ROW_NUMBER() OVER (") + order.trimmed()
                + QStringLiteral(") AS calpurna_rank FROM ") + m_table + QStringLiteral(" WHERE ")
                + fillRange(f, params);
            // Goes inside the numbering too, since rows that were not empty take no place in the
            // series.
            if (f.fill.onlyEmpty)
                inner += QStringLiteral(" AND ") + fillEmpty(f, params);
            const QString sql = QStringLiteral("SELECT * FROM (") + inner
                + QStringLiteral(") calpurna_fill WHERE ") + keyListCondition(keys, params);
            const std::unique_ptr<Query> ranked = fillQuery(sql, params);
            QHash<QString, qint64> rankOf;
            const int keyCount = int(m_keyCols.size());
            // The key fields come first in the select list, so the rank is the column at index
            // keyCount. ROW_NUMBER starts at 1 and ranks at 0, hence the minus one.
            for (int i = 0; i < ranked->RecordCount(); ++i) {
                QString text;
                const RowId id = ranked->rowIdAt(i);
                for (int c = 0; c < keyCount; ++c)
                    text += keyText(ranked->Fields(c)->valueAt(id)) + u'\x1f';
                rankOf.insert(text, ranked->Fields(keyCount)->valueAt(id).toLongLong() - 1);
            }
            for (int j = from; j < std::min(n, from + kChunk); ++j) {
                // A row of the block that the server did not return is not one the fill writes,
                // and keeps its -1.
                const auto it = rankOf.constFind(keyOf(rows, j));
                if (it != rankOf.constEnd())
                    r.rank[size_t(j)] = it.value();
            }
        }
    }
    r.done = true;
    if (f.expression) {
        // Each row written: the expression on the row's values of the fill's time, the result
        // read by the field as a post of it would read it.
        MemTable& record = *f.scratch;
        for (int j = 0; j < n; ++j) {
            if (r.rank[size_t(j)] < 0)
                continue;
            record.Edit();
            // All fields are set on each pass, nulls by Clear, so nothing of the previous row
            // remains for the expression to read. The bound f.stamp leaves out this fill and
            // everything kept later: a fill of A with A + 1 reads the A from before it.
            for (int c = 0; c < fieldCount(); ++c) {
                const QVariant v = layered(state, rows, j, c, f.stamp, place);
                if (v.isNull())
                    record.Fields(c)->Clear();
                else
                    record.Fields(c)->setAsVariant(v);
            }
            record.Post();
            // The result goes through the target field and is read back from it, so the value kept
            // is the field's own form of it and not the raw result of the expression.
            const QVariant result = f.expression->evaluate();
            record.Edit();
            if (result.isNull())
                record.Fields(f.fill.col)->Clear();
            else
                record.Fields(f.fill.col)->setAsVariant(result);
            record.Post();
            state[fill].values[size_t(j)] = record.Fields(f.fill.col)->AsVariant();
        }
    }
    return state[fill];
}

// Finds the newest layer on one cell that is older than before. The edit, of which there is at
// most one per cell, is looked up first and its stamp becomes the mark to beat; then the fills are
// tried from the newest down. set tells a layer that holds null from no layer at all, which the
// returned value alone cannot show.
QVariant PagedTable::layered(std::vector<FillRows>& state, const Query& rows, int pos, int col,
    quint64 before, const RowsPlace& place, bool* set)
{
    if (set)
        *set = false;
    quint64 best = 0;
    QVariant v;
    bool fromEdit = false;
    if (!m_edits.isEmpty()) {
        const auto e = m_edits.constFind(keyOf(rows, pos));
        if (e != m_edits.constEnd()) {
            const auto s = e->stamps.find(col);
            if (s != e->stamps.end() && s->second < before) {
                best = s->second;
                v = e->values.at(col);
                fromEdit = true;
            }
        }
    }
    for (size_t i = m_fills.size(); i-- > 0;) {
        const FillRule& f = *m_fills[i];
        // The fills are stored in stamp order, so once one is older than the edit the remaining
        // ones are too. With no edit, best is 0 and the loop goes through them all.
        if (f.stamp <= best)
            break;
        if (f.fill.col != col || f.stamp >= before)
            continue;
        const FillRows& r = fillRows(state, rows, i, place);
        const qint64 k = r.rank[size_t(pos)];
        // The fill is on this column but does not write this row, either outside its range or not
        // empty at the time. An older fill may still hold the cell.
        if (k < 0)
            continue;
        if (set)
            *set = true;
        return f.expression ? r.values[size_t(pos)] : f.fill.series(k);
    }
    if (fromEdit) {
        if (set)
            *set = true;
        return v;
    }
    return rows.Fields(col)->valueAt(rows.rowIdAt(pos));
}

// Fixes in the rule everything later readings need: the filter of this moment, the first key and
// its place, the last key, and which edited cells counted as empty. Errors in the arguments and in
// the expression are raised before the sort is dropped and before anything is added to m_fills.
int PagedTable::addFill(int row, Fill fill)
{
    if (!m_active)
        return row;
    if (!editable())
        throw DataSetError(
            QStringLiteral("The table %1 has no primary key: it cannot be edited").arg(m_table));
    if (fill.col < 0 || fill.col >= fieldCount())
        throw DataSetError(QStringLiteral("No field %1").arg(fill.col));
    if (std::find(m_keyCols.begin(), m_keyCols.end(), fill.col) != m_keyCols.end())
        throw DataSetError(QStringLiteral("Field '%1' is part of the key").arg(def(fill.col).name),
            def(fill.col).name);
    Block& b = block(row / m_blockRows);
    const int pos = row % m_blockRows;
    if (row < 0 || pos >= b.rows->RecordCount())
        throw DataSetError(QStringLiteral("Record not found"));
    auto rule = std::make_unique<FillRule>();
    rule->fill = std::move(fill);
    // Taken as a key before setSort below, since row means a place in the current order only.
    // After the sort is dropped the same number may be another record.
    rule->first = keyValues(*b.rows, pos);
    rule->where = m_where;
    rule->whereParams = m_whereParams;
    // A count of -1 means to the end. With 0 or another negative number nothing is kept, but the
    // sort is still dropped and the record's place in the table's order is still returned.
    const bool keeps = rule->fill.rows > 0 || rule->fill.rows == -1;
    if (keeps && rule->fill.onlyEmpty) {
        for (size_t i = 0; i < m_fills.size(); ++i) {
            if (m_fills[i]->fill.col != rule->fill.col)
                continue;
            if (m_fills[i]->expression)
                throw DataSetError(QStringLiteral("Field '%1' was filled by an expression: "
                                                  "its empty fields are known once saved")
                                       .arg(def(rule->fill.col).name),
                    def(rule->fill.col).name);
            // Earlier fills of the field are noted by index. They are needed because the server
            // still shows null in rows that those fills have already given a value.
            rule->earlier.push_back(i);
        }
    }
    if (keeps && !rule->fill.series) {
        // The expression is compiled against this record and reads its fields from it, so the two
        // are kept together in the rule.
        rule->scratch = scratchRecord(m_defs);
        rule->expression
            = std::make_unique<DataSetExpression>(rule->fill.expression, *rule->scratch);
    }
    // The fill walks the table's order from the record.
    setSort(QString());
    // Set before the first statement because fillWhere builds its parameter names from it. It also
    // places the fill above every edit and fill kept so far.
    rule->stamp = ++m_stamp;
    {
        QVariantMap params;
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + m_table
            + QStringLiteral(" WHERE ") + fillWhere(*rule, params) + QStringLiteral(" AND ")
            + keyCondition(QStringLiteral("<"), rule->first, params);
        // The number of records before the first one is its 0-based place: if the keys under the
        // filter are 10, 20 and 30 and the fill starts at 30, the count is 2.
        rule->firstPos = fillScalar(sql, params).toLongLong();
    }
    if (!keeps)
        return int(rule->firstPos);
    if (rule->fill.rows > 0) {
        QVariantMap params;
        const QString order = QStringLiteral(" ORDER BY ")
            + keyColumns().replace(QStringLiteral(", "), QStringLiteral(" ASC, "))
            + QStringLiteral(" ASC");
        // Skips rows - 1 records from the first one on and takes one: for a fill of 5 records, the
        // fifth visited. Records count here whether their field is empty or not.
        const QString sql = QStringLiteral("SELECT ") + keyColumns() + QStringLiteral(" FROM ")
            + m_table + QStringLiteral(" WHERE ") + fillWhere(*rule, params)
            + QStringLiteral(" AND ") + keyCondition(QStringLiteral(">="), rule->first, params)
            + order + limitText(rule->fill.rows - 1, 1);
        const std::unique_ptr<Query> last = fillQuery(sql, params);
        // Past the end, the last record is the last visited.
        if (last->RecordCount() > 0) {
            QVariantList key;
            for (int c = 0; c < last->FieldCount(); ++c)
                key << last->Fields(c)->valueAt(last->rowIdAt(0));
            rule->last = key;
        }
    }
    // Settled now and stored as keys, because these edits may be changed later while the fill must
    // keep to the state it was made on.
    if (rule->fill.onlyEmpty) {
        // A field edited before: empty or not as the edit (or a later fill) left it.
        for (const Edit& e : std::as_const(m_edits)) {
            const auto s = e.stamps.find(rule->fill.col);
            if (s == e.stamps.end())
                continue;
            bool empty = e.values.at(rule->fill.col).isNull();
            for (size_t i : rule->earlier) {
                const FillRule& earlier = *m_fills[i];
                // Only a cell the edit left null, and only fills made after that edit, need a
                // look. If one of them covers the row, it has filled the cell since. Example:
                // field cleared at stamp 3, filled at stamp 5, this fill at stamp 6: the cell
                // counts as full.
                if (!empty || earlier.stamp < s->second)
                    continue;
                QVariantMap params;
                const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + m_table
                    + QStringLiteral(" WHERE ") + keyCondition(QStringLiteral("="), e.key, params)
                    + QStringLiteral(" AND ") + fillRange(earlier, params);
                if (fillScalar(sql, params).toLongLong() > 0)
                    empty = false;
            }
            (empty ? rule->emptyKeys : rule->fullKeys).push_back(e.key);
        }
    }
    // Copied out first, since rule is null once it has been moved into m_fills.
    const int at = int(rule->firstPos);
    m_fills.push_back(std::move(rule));
    reset();
    return at;
}

// Lets a field of the table format a value that is not in any row of a block. The record is made
// on first use and reused for later values, which is why a failed assignment must be cancelled
// before returning: the next call starts with Edit again.
QString PagedTable::displayOf(int col, const QVariant& v)
{
    if (v.isNull())
        return QString();
    if (!m_display)
        m_display = scratchRecord(m_defs);
    Field* f = m_display->Fields(col);
    try {
        m_display->Edit();
        f->setAsVariant(v);
        m_display->Post();
    } catch (const Error&) {
        // A value the field cannot hold is shown as it is.
        if (m_display->State() != dsBrowse)
            m_display->Cancel();
        return v.toString();
    }
    return f->DisplayText();
}

// Each column once, in the order of the first fill that writes it.
std::vector<int> PagedTable::filledColumns() const
{
    std::vector<int> cols;
    for (const auto& f : m_fills)
        if (std::find(cols.begin(), cols.end(), f->fill.col) == cols.end())
            cols.push_back(f->fill.col);
    return cols;
}

void PagedTable::fillWalkBlock(
    MemTable& out, const Query& rows, std::vector<FillRows>& state, const RowsPlace& place)
{
    // Only columns that some fill or edit touches are looked at; the other cells of the copy
    // already hold the server's values.
    std::vector<int> cols = filledColumns();
    for (const Edit& e : std::as_const(m_edits))
        for (const auto& [col, v] : e.values)
            if (std::find(cols.begin(), cols.end(), col) == cols.end())
                cols.push_back(col);
    const int n = rows.RecordCount();
    for (int pos = 0; pos < n; ++pos) {
        bool editing = false;
        for (int col : cols) {
            bool set = false;
            const QVariant v = layered(state, rows, pos, col, kNow, place, &set);
            if (!set)
                continue;
            // The record is opened at the first cell that a layer holds, so rows without changes
            // are neither edited nor posted. setRecNo counts from 1 and pos from 0.
            if (!editing) {
                out.setRecNo(pos + 1);
                out.Edit();
                editing = true;
            }
            if (v.isNull())
                out.Fields(col)->Clear();
            else
                out.Fields(col)->setAsVariant(v);
        }
        if (editing)
            out.Post();
    }
    // Hands the block over on its first record, as the loop leaves it on the last one changed.
    out.First();
}

// An UPDATE that reports at least one row is done. With 0 rows, a MySQL connection asks whether
// the key still exists; on the others 0 is taken to mean that the row is gone.
void PagedTable::writeRow(const QString& sql, const QVariantList& params, const QVariantList& key)
{
    if (m_connection.ExecSQL(sql, params) > 0)
        return;
    if (m_connection.driver().kind == DriverKind::MySQL) {
        QVariantMap p;
        const QString there = QStringLiteral("SELECT COUNT(*) FROM ") + m_table
            + QStringLiteral(" WHERE ") + keyCondition(QStringLiteral("="), key, p);
        if (m_connection.ExecSQLScalar(there, p).toLongLong() > 0)
            return;
    }
    throw DatabaseError(QStringLiteral("The record was changed or deleted by another user"), sql);
}

// Merges fills and edits into at most one UPDATE per walked row, taking each cell's final value
// from layered. Afterwards come the edited rows the walk did not meet, then the single-statement
// fills. An error or a stop by the user leaves through an exception, in which case m_rowsWritten
// keeps its earlier value.
void PagedTable::applyFills()
{
    // The rows in the key's order, a block a statement, from the first fill's first row: under
    // the fills' filter when they share one (their places then follow from block to block),
    // else every row (the server numbers each block's rows for each fill).
    // A fill of one value, alone on its field, is one statement of its own, after the walk (which
    // reads the rows as they were).
    std::vector<const FillRule*> whole;
    std::vector<const FillRule*> walking;
    for (const auto& f : m_fills) {
        // Such a fill needs no ranks, as every row gets series(0). Another fill or an edit on the
        // same field rules it out, because the order of the layers would then decide cell by cell.
        bool alone = f->fill.constant && f->fill.series;
        for (const auto& g : m_fills)
            alone = alone && (g == f || g->fill.col != f->fill.col);
        for (const Edit& e : std::as_const(m_edits))
            alone = alone && e.values.count(f->fill.col) == 0;
        (alone ? whole : walking).push_back(f.get());
    }
    std::vector<int> wholeCols;
    wholeCols.reserve(whole.size());
    for (const FillRule* f : whole)
        wholeCols.push_back(f->fill.col);
    bool shared = true;
    for (const FillRule* f : walking)
        shared = shared && f->where.trimmed() == walking.front()->where.trimmed()
            && f->whereParams == walking.front()->whereParams;
    const QString where = shared && !walking.empty() ? walking.front()->where : QString();
    const QVariantMap whereParams
        = shared && !walking.empty() ? walking.front()->whereParams : QVariantMap();
    const FillRule* from = walking.empty() ? nullptr : walking.front();
    qint64 end = 0; // the place after the last row visited, when every fill has one
    bool ends = true;
    for (const FillRule* f : walking) {
        if (f->firstPos < from->firstPos)
            from = f;
        // A fill to the end has rows at -1, which makes its contribution to end meaningless; ends
        // turns false with it and end is then not used.
        ends = ends && f->fill.rows >= 0;
        end = std::max(end, f->firstPos + f->fill.rows);
    }
    // Places are counted under a filter, so an end place can stop the walk only if all the walked
    // fills share that filter.
    ends = ends && shared;
    const QString order = QStringLiteral(" ORDER BY ")
        + keyColumns().replace(QStringLiteral(", "), QStringLiteral(" ASC, "))
        + QStringLiteral(" ASC");

    std::unique_ptr<LongTask> task
        = LongTask::open(txt("PagedTable_Writing", "Scrittura delle modifiche di %1").arg(m_table));
    // Stays 0 when the number of rows to walk is not known beforehand.
    const qint64 total = from && shared && ends ? end - from->firstPos : 0;
    QSet<QString> seen;
    std::vector<FillRows> before;
    QVariantList after;
    qint64 walked = from && shared ? from->firstPos : 0;
    qint64 written = 0;
    std::vector<std::pair<QString, QVariantList>> deferred;
    // The key values go last in the parameters, in key order. run depends on this: it cuts them
    // off the end to give writeRow the key. For two changed fields and a one-field key the list is
    // a, b, id, and mid(2) gives id.
    const auto update = [this](const QVariantList& key, const std::map<int, QVariant>& values) {
        QStringList sets;
        QVariantList params;
        for (const auto& [col, v] : values) {
            sets << quoted(def(col).name) + QStringLiteral(" = ?");
            params << v;
        }
        QStringList keys;
        for (size_t i = 0; i < m_keyCols.size(); ++i) {
            keys << quoted(def(m_keyCols[i]).name) + QStringLiteral(" = ?");
            params << key.at(qsizetype(i));
        }
        const QString sql = QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET ")
            + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ")
            + keys.join(QStringLiteral(" AND "));
        return std::make_pair(sql, params);
    };
    // A block's statements go to the worker in one piece instead of one trip each. The list is
    // emptied afterwards, so it cannot be run twice.
    const auto run = [this, &task](std::vector<std::pair<QString, QVariantList>>& statements) {
        if (statements.empty())
            return;
        const auto work = [this, &statements] {
            for (const auto& [sql, params] : statements)
                writeRow(sql, params, params.mid(params.size() - qsizetype(m_keyCols.size())));
        };
        if (QCoreApplication::instance() && !m_connection.lentToWorker())
            m_connection.runOnWorker(work);
        else
            work();
        statements.clear();
        if (task && !task->progress(0, 0))
            throw Abort();
    };
    while (from) {
        QVariantMap params;
        QStringList conditions;
        if (!where.trimmed().isEmpty())
            conditions << u'(' + where + u')';
        // Only one filter is in this statement, so it keeps its own parameter names. It must be in
        // params before keyCondition is called, which numbers from the map's size: after two
        // filter values the first key parameter is :cfk2.
        params = whereParams;
        // Each block continues from the last key read and not from an offset. The rows just
        // written may no longer meet the filter, and an offset would then jump over rows not yet
        // visited.
        conditions << (after.isEmpty() ? keyCondition(QStringLiteral(">="), from->first, params)
                                       : keyCondition(QStringLiteral(">"), after, params));
        const QString sql = QStringLiteral("SELECT * FROM ") + m_table + QStringLiteral(" WHERE ")
            + conditions.join(QStringLiteral(" AND ")) + order + limitText(0, m_blockRows);
        const std::unique_ptr<Query> rows = fillQuery(sql, params, true);
        const int n = rows->RecordCount();
        RowsPlace place;
        place.positional = shared;
        place.first = walked;
        place.where = &where;
        place.whereParams = &whereParams;
        place.before = endsOf(before);
        std::vector<FillRows> state;
        std::vector<std::pair<QString, QVariantList>> statements;
        for (int pos = 0; pos < n; ++pos) {
            std::map<int, QVariant> values;
            for (int col = 0; col < fieldCount(); ++col) {
                // Left to the single statements at the end. Including them here would turn each
                // into an UPDATE per row.
                if (std::find(wholeCols.begin(), wholeCols.end(), col) != wholeCols.end())
                    continue;
                bool set = false;
                const QVariant v = layered(state, *rows, pos, col, kNow, place, &set);
                // A layer that sets null must be written as well, so set decides and not the
                // value.
                if (set)
                    values[col] = v;
            }
            const QString key = keyOf(*rows, pos);
            // The row's edits are already merged into values, so the loop after the walk must not
            // write them a second time.
            if (m_edits.contains(key))
                seen.insert(key);
            if (!values.empty())
                statements.push_back(update(keyValues(*rows, pos), values));
        }
        written += qint64(statements.size());
        // Numbered by the server over every row, the fills' places would move with the rows
        // written: then everything is written once the walk is over.
        if (shared)
            run(statements);
        else
            deferred.insert(deferred.end(), statements.begin(), statements.end());
        if (task && !task->progress(walked + n - from->firstPos, total))
            throw Abort();
        walked += n;
        // A short block is the end of the table or of the filtered rows. With an end for every
        // fill the walk can stop sooner: a fill of 200 records at place 1500 ends it once walked
        // reaches 1700.
        if (n < m_blockRows || (ends && walked >= end))
            break;
        after = keyValues(*rows, n - 1);
        // Hands the places reached to the next block. The rows written meanwhile are no longer
        // null on the server, so a count taken there instead would come out too low and the series
        // would repeat values.
        before = std::move(state);
    }
    std::vector<std::pair<QString, QVariantList>> statements = std::move(deferred);
    // Edited rows that no walked block contained, for instance those outside the shared filter or
    // before the first fill; without a walk, all of them. Each is written with just its own edited
    // fields.
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        if (!seen.contains(it.key()))
            statements.push_back(update(it->key, it->values));
    written += qint64(statements.size());
    run(statements);
    for (const FillRule* f : whole) {
        QVariantMap params;
        params.insert(QStringLiteral("calpurna_fill_value"), f->fill.series(0));
        QString sql = QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET ")
            + quoted(def(f->fill.col).name) + QStringLiteral(" = :calpurna_fill_value WHERE ")
            + fillRange(*f, params);
        // The server's null test is enough here: a fill gets this far only if its field has no
        // edit and no other fill, so nothing but the stored value decides what was empty.
        if (f->fill.onlyEmpty)
            sql += QStringLiteral(" AND ") + quoted(def(f->fill.col).name)
                + QStringLiteral(" IS NULL");
        int n = 0;
        if (QCoreApplication::instance() && !m_connection.lentToWorker())
            m_connection.runOnWorker(
                [this, &n, &sql, &params] { n = m_connection.ExecSQL(sql, params); });
        else
            n = m_connection.ExecSQL(sql, params);
        // Adds the number of rows the server reports for the statement, where the walk counted one
        // for each UPDATE.
        written += n;
        if (task && !task->progress(0, 0))
            throw Abort();
    }
    m_rowsWritten = written;
}

} // namespace plat
