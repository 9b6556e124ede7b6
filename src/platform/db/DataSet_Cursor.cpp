// The cursor of DataSet: navigation, the view (index order and filter), bookmarks and the
// bookkeeping between cursors that share one storage.

#include "DataSet.h"

#include "Abort.h"

#include "Field.h"
#include "FilterEvaluator.h"
#include "RecordStore.h"

#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/LongTask.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace plat {

// ---- View ----

const std::vector<RowId>& DataSet::orderVector() const
{
    // With no filter and no index the store's own order serves directly, so no second vector is
    // kept; the result may change with every rebuild of the view.
    return m_viewActive ? m_view : m_store->order();
}

int DataSet::viewSize() const
{
    return int(orderVector().size());
}

// The position and the row are set together, so they cannot drift apart. A pos of zero or more
// must lie inside orderVector(), as there is no range check; -1 stands for no current row.
void DataSet::setPosition(int pos)
{
    m_pos = pos;
    m_curRow = pos >= 0 ? orderVector()[size_t(pos)] : kNoRow;
}

// While the handler runs, m_filterRow makes activeRow() answer with the row under test instead of
// the current one. Row and state are restored on both ways out, or a throwing handler would leave
// the cursor stuck in dsFilter.
bool DataSet::callFilterHandler(RowId row)
{
    const RowId savedRow = m_filterRow;
    const DataSetState savedState = m_state;
    m_filterRow = row;
    m_state = dsFilter;
    try {
        const bool ok = m_onFilterRecord(*this);
        m_filterRow = savedRow;
        m_state = savedState;
        return ok;
    } catch (...) {
        m_filterRow = savedRow;
        m_state = savedState;
        throw;
    }
}

// The compiled filter and the handler must both accept the row. The handler is asked last, so it
// does not see rows the text filter has already refused.
bool DataSet::rowPassesFilter(RowId row)
{
    if (!m_filtered)
        return true;
    if (m_compiledFilter && !m_compiledFilter->accepts(*this, row))
        return false;
    if (m_onFilterRecord && !callFilterHandler(row))
        return false;
    return true;
}

// The first key that differs decides, with its sign turned for a descending key. 0 means equal on
// every key; the stable sorts then leave such rows in the order they came in.
int DataSet::compareRowsByIndex(RowId a, RowId b) const
{
    for (const IndexKey& k : m_index) {
        int c = m_store->compare(k.column, a, b, k.caseInsensitive);
        if (c != 0)
            return k.descending ? -c : c;
    }
    return 0;
}

namespace {

// Set while a filter the user asked for is applied: its scan may run on a worker.
thread_local bool t_liveFilter = false;

// Raises the flag for the length of a scope, so it also drops when rebuildView() throws. Being
// thread local, it does not affect a rebuild on another thread.
struct LiveFilter {
    LiveFilter() { t_liveFilter = true; }
    ~LiveFilter() { t_liveFilter = false; }
    LiveFilter(const LiveFilter&) = delete;
    LiveFilter& operator=(const LiveFilter&) = delete;
};

// The rows of candidates that filter passes, scanned on a worker while the window stays live
// (it goes on showing the rows it had). A cancel takes effect once the scan ends (an engine's
// scan cannot be cut short): Abort, out untouched.
void filterRowsLive(CompiledFilter& filter, DataSet& ds, const std::vector<RowId>& candidates,
    std::vector<RowId>& out)
{
    std::unique_ptr<LongTask> task
        = LongTask::open(plat::txt("DataSet_Filtering", "Filtro delle righe"));
    const qint64 total = qint64(candidates.size());
    if (task && !task->progress(0, total))
        throw Abort();
    // The worker fills its own vector, so an error or a cancel can drop the result without
    // touching out.
    std::vector<RowId> passed;
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::exception_ptr error;
    std::thread worker([&] {
        try {
            filter.filterRows(ds, candidates, passed);
        } catch (...) {
            // An exception that leaves a thread function ends the program, so it is carried over
            // and thrown again on the calling thread after the join.
            error = std::current_exception();
        }
        const std::lock_guard lock(m);
        done = true;
        cv.notify_all();
    });
    bool cancelled = false;
    for (;;) {
        {
            std::unique_lock lock(m);
            // The wait ends as soon as the worker is done. Otherwise it gives up after 5 ms so
            // that progress() can be called, which keeps the window alive and tells of a cancel.
            if (cv.wait_for(lock, std::chrono::milliseconds(5), [&] { return done; }))
                break;
        }
        // After a cancel progress() is no longer called, but the loop still waits: the worker uses
        // locals of this function by reference and must end first.
        if (task && !cancelled && !task->progress(0, total))
            cancelled = true;
    }
    worker.join();
    if (error)
        std::rethrow_exception(error);
    if (cancelled)
        throw Abort();
    out.swap(passed);
}

} // namespace

// Builds m_view from the store's order by filtering first and sorting what is left, so the sort
// handles fewer rows. The current position is not touched; callers must set it again with
// setPosition(), since the old one may point at another row or past the end.
void DataSet::rebuildView()
{
    const bool filtering = m_filtered && (m_compiledFilter || m_onFilterRecord);
    // The live way is closed when there is a filter handler, because the handler works through
    // this cursor's own state and would have to run on the worker. It also means that filtering
    // here implies a compiled filter, which the dereference below relies on.
    if (t_liveFilter && !m_onFilterRecord && (filtering || !m_index.empty())
        && m_store->order().size() >= kLiveSortRows && LongTask::factory()) {
        // The view is made aside and takes the place of the old one only when it is whole.
        std::vector<RowId> rows;
        if (filtering)
            filterRowsLive(*m_compiledFilter, *this, m_store->order(), rows);
        else
            rows = m_store->order();
        if (!m_index.empty()) {
            // The size is tested again because the filter may have left few rows, for which a
            // plain sort on this thread will do.
            if (rows.size() >= kLiveSortRows)
                sortRowsLive(rows, m_index);
            else
                std::stable_sort(rows.begin(), rows.end(),
                    [this](RowId a, RowId b) { return compareRowsByIndex(a, b) < 0; });
        }
        // The members change only after the last step that can throw Abort, so a cancelled rebuild
        // leaves the old view and its flags in force.
        m_viewActive = true;
        m_viewDirty = false;
        m_view.swap(rows);
        return;
    }
    m_viewActive = filtering || !m_index.empty();
    m_viewDirty = false;
    m_view.clear();
    if (!m_viewActive) {
        // clear() keeps the capacity; this asks for the memory back while the store's order is in
        // use.
        m_view.shrink_to_fit();
        return;
    }
    const std::vector<RowId>& order = m_store->order();
    if (filtering) {
        if (m_compiledFilter)
            m_compiledFilter->filterRows(*this, order, m_view);
        else
            m_view = order;
        if (m_onFilterRecord) {
            std::vector<RowId> kept;
            kept.reserve(m_view.size());
            // The handler sees the rows in store order, since the sort comes after it, and the
            // kept rows are gathered apart so that m_view is not changed while it is walked.
            for (RowId r : m_view)
                if (callFilterHandler(r))
                    kept.push_back(r);
            m_view.swap(kept);
        }
    } else {
        m_view = order;
    }
    if (!m_index.empty())
        std::stable_sort(m_view.begin(), m_view.end(),
            [this](RowId a, RowId b) { return compareRowsByIndex(a, b) < 0; });
}

namespace {

// Thrown by the comparison to break out of std::stable_sort or std::inplace_merge, which have no
// other way to stop. It stays inside sortRowsLive(), where it is turned into Abort.
struct SortStopped { };

} // namespace

void DataSet::sortRowsLive(std::vector<RowId>& rows, const std::vector<IndexKey>& keys) const
{
    // The order is made on workers over a copy while the window stays live and goes on showing
    // the order it had (the records are not changed meanwhile: the progress window is modal,
    // and before it shows no user input is handled); a cancel leaves rows as they were.
    std::unique_ptr<LongTask> task
        = LongTask::open(plat::txt("DataSet_Sorting", "Ordinamento delle righe"));
    if (task && !task->progress(0, qint64(rows.size())))
        throw Abort();
    const qint64 total = qint64(rows.size());
    // The workers move ids about in this copy; a sort broken off by an exception may leave it in
    // any order, and it is then thrown away.
    std::vector<RowId> sorted = rows;
    std::atomic<bool> stop { false };
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::exception_ptr error;
    const RecordStore& store = *m_store;
    auto less = [&store, &keys, &stop](RowId a, RowId b) {
        // Each thread counts its own calls, so the threads share no counter. The stop flag is read
        // once in 16384 comparisons, which keeps its cost out of the sort's inner loop.
        thread_local unsigned calls = 0;
        if ((++calls & 0x3FFF) == 0 && stop.load(std::memory_order_relaxed))
            throw SortStopped {};
        for (const IndexKey& k : keys) {
            const int c = store.compare(k.column, a, b, k.caseInsensitive);
            if (c != 0)
                return (k.descending ? -c : c) < 0;
        }
        return false;
    };
    std::thread worker([&] {
        try {
            // Stable sorts of consecutive slices side by side, then stable merges in order.
            const size_t parts
                = std::clamp<size_t>(std::thread::hardware_concurrency(), size_t(1), size_t(4));
            const size_t n = sorted.size();
            std::vector<size_t> bounds;
            // Slice i runs from bounds[i] to bounds[i + 1]. Ten rows in four parts give the bounds
            // 0, 2, 5, 7, 10, so the slices cover all rows without overlap, and with fewer rows
            // than parts some are simply empty.
            for (size_t i = 0; i <= parts; ++i)
                bounds.push_back(n * i / parts);
            std::vector<std::thread> slices;
            std::vector<std::exception_ptr> errors(parts);
            for (size_t i = 0; i < parts; ++i)
                slices.emplace_back([&, i] {
                    try {
                        std::stable_sort(sorted.begin() + std::ptrdiff_t(bounds[i]),
                            sorted.begin() + std::ptrdiff_t(bounds[i + 1]), less);
                    } catch (...) {
                        // Each slice writes its own element, so no lock is needed; the first error
                        // in slice order is thrown again after all slices are joined.
                        errors[i] = std::current_exception();
                    }
                });
            for (std::thread& t : slices)
                t.join();
            for (const std::exception_ptr& e : errors)
                if (e)
                    std::rethrow_exception(e);
            // The sorted front grows by one slice each turn: with the bounds 0, 2, 5, 7, 10 it
            // covers 5 rows, then 7, then 10. For equal rows the left part goes first, which keeps
            // the whole sort stable.
            for (size_t i = 1; i < parts; ++i)
                std::inplace_merge(sorted.begin(), sorted.begin() + std::ptrdiff_t(bounds[i]),
                    sorted.begin() + std::ptrdiff_t(bounds[i + 1]), less);
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard lock(m);
        done = true;
        cv.notify_all();
    });
    for (;;) {
        {
            std::unique_lock lock(m);
            if (cv.wait_for(lock, std::chrono::milliseconds(5), [&] { return done; }))
                break;
        }
        // The loop goes on after a cancel until the worker has noticed the flag and reported done.
        // If the sort finishes before it looks at the flag again, there is no error and the new
        // order is taken.
        if (task && !task->progress(0, total))
            stop = true;
    }
    worker.join();
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const SortStopped&) {
            throw Abort();
        }
    }
    rows.swap(sorted);
}

// Gives the place after all rows with an equal key, as a stable sort would put a newcomer. With no
// index all rows compare equal and the result is the end. m_view must be sorted by the current
// index, and the row's cells must already be in the store.
int DataSet::insertPositionInView(RowId row) const
{
    auto it = std::upper_bound(m_view.begin(), m_view.end(), row,
        [this](RowId a, RowId b) { return compareRowsByIndex(a, b) < 0; });
    return int(it - m_view.begin());
}

// With an index, a binary search narrows the view to the rows with the same key and the row is
// looked for among those. The full scan after it serves views without an index and rows the search
// misses, such as one whose cells changed after the sort.
int DataSet::positionOf(RowId row) const
{
    if (row == kNoRow)
        return -1;
    const std::vector<RowId>& v = orderVector();
    if (m_viewActive && !m_index.empty()) {
        auto range = std::equal_range(v.begin(), v.end(), row,
            [this](RowId a, RowId b) { return compareRowsByIndex(a, b) < 0; });
        auto it = std::find(range.first, range.second, row);
        if (it != range.second)
            return int(it - v.begin());
    }
    auto it = std::find(v.begin(), v.end(), row);
    return it == v.end() ? -1 : int(it - v.begin());
}

// Brings the cursor up to date when it is first read after another cursor changed the store, which
// is why const readers call it. The current row is kept if it is still in the view. Otherwise the
// cursor stays at the same position, held inside the range: position 4 in a view shrunk to 3 rows
// becomes 2.
void DataSet::syncCursor() const
{
    if (!m_syncNeeded && !m_viewDirty)
        return;
    DataSet* self = const_cast<DataSet*>(this);
    if (m_viewDirty)
        self->rebuildView();
    m_syncNeeded = false;
    const int n = viewSize();
    int pos = m_store->isLive(m_curRow) ? positionOf(m_curRow) : -1;
    if (pos < 0)
        pos = n == 0 ? -1 : std::clamp(m_pos, 0, n - 1);
    self->setPosition(pos);
    if (n == 0)
        self->m_bof = self->m_eof = true;
}

// The cursor that made the change is left out, since it updates its own view; the others are just
// marked and do the work when next read.
void DataSet::markStoreChanged()
{
    for (DataSet* other : m_store->cursors())
        if (other != this)
            other->sharedStoreChanged();
}

void DataSet::sharedStoreChanged()
{
    // Without a view the store's order is read directly, so there is nothing to rebuild, but the
    // position must still be found again.
    m_viewDirty = m_viewActive;
    m_syncNeeded = true;
    notifyReset();
}

// Rebuilds the view even if nothing is marked as changed. A row that is no longer in the view
// sends the cursor to the first row, not to the nearest position as in syncCursor().
void DataSet::Refresh()
{
    checkActive();
    CheckBrowseMode();
    const RowId cur = m_curRow;
    rebuildView();
    const int pos = positionOf(cur);
    setPosition(pos >= 0 ? pos : (viewSize() > 0 ? 0 : -1));
    notifyReset();
    refreshed();
}

// ---- Navigation ----

void DataSet::First()
{
    checkActive();
    CheckBrowseMode();
    doBeforeScroll();
    syncCursor();
    const int n = viewSize();
    setPosition(n > 0 ? 0 : -1);
    m_bof = true;
    // In an empty view both ends are true at once; otherwise only the end that was asked for is
    // set, even when there is a single row.
    m_eof = n == 0;
    notifyCursor();
    doAfterScroll();
}

void DataSet::Last()
{
    checkActive();
    CheckBrowseMode();
    doBeforeScroll();
    syncCursor();
    const int n = viewSize();
    // For an empty view this is -1, which setPosition() takes as no row.
    setPosition(n - 1);
    m_eof = true;
    m_bof = n == 0;
    notifyCursor();
    doAfterScroll();
}

void DataSet::Next()
{
    MoveBy(1);
}

void DataSet::Prior()
{
    MoveBy(-1);
}

// Moves by distance, stops at the ends and returns the rows really moved. From position 7 of 10
// rows, MoveBy(5) stops at 9, sets m_eof and returns 2. The end flags are set by running past an
// end, not by landing on the last or first row.
int DataSet::MoveBy(int distance)
{
    checkActive();
    CheckBrowseMode();
    doBeforeScroll();
    syncCursor();
    if ((distance > 0 && m_eof) || (distance < 0 && m_bof) || distance == 0)
        return 0;
    const int n = viewSize();
    if (n == 0) {
        m_bof = m_eof = true;
        return 0;
    }
    // The sum is made in 64 bits, so a very large distance cannot overflow before it is cut to the
    // range.
    qint64 target = qint64(m_pos) + distance;
    m_eof = m_bof = false;
    if (target >= n) {
        target = n - 1;
        m_eof = true;
    } else if (target < 0) {
        target = 0;
        m_bof = true;
    }
    const int moved = int(target) - m_pos;
    setPosition(int(target));
    notifyCursor();
    doAfterScroll();
    return moved;
}

// Counts from 1 on top of m_recNoBase: with a base of 100, position 0 is record 101. An empty view
// gives 0, an inactive set or a row being inserted gives -1.
int DataSet::RecNo() const
{
    if (!Active() || m_state == dsInsert)
        return -1;
    syncCursor();
    return viewSize() == 0 ? 0 : m_recNoBase + m_pos + 1;
}

void DataSet::setRecNo(int recNo)
{
    checkActive();
    CheckBrowseMode();
    syncCursor();
    // The range is checked before doBeforeScroll(), so a bad number throws without a scroll event
    // and without a move.
    if (recNo - m_recNoBase < 1 || recNo - m_recNoBase > viewSize())
        throw DataSetError(QStringLiteral("Record number %1 out of range").arg(recNo));
    doBeforeScroll();
    setPosition(recNo - m_recNoBase - 1);
    m_bof = m_eof = false;
    notifyCursor();
    doAfterScroll();
}

int DataSet::RecordCount() const
{
    checkActive();
    syncCursor();
    return viewSize();
}

RowId DataSet::rowIdAt(int pos) const
{
    syncCursor();
    return orderVector()[size_t(pos)];
}

RowId DataSet::activeRow() const
{
    // The row under a filter test comes first, before the sync: the filter may be running inside
    // syncCursor() itself, and reading a field must not start it again.
    if (m_filterRow != kNoRow)
        return m_filterRow;
    if (m_syncNeeded)
        syncCursor();
    // During an edit or insert the values live in the pending row, so readers see the changes not
    // yet posted.
    if (m_state == dsEdit || m_state == dsInsert)
        return m_pendingRow;
    return m_curRow;
}

int DataSet::currentPos() const
{
    if (!Active() || m_state == dsInsert)
        return -1;
    syncCursor();
    return m_pos;
}

// ---- Filter ----

void DataSet::compileFilter()
{
    // The old filter is dropped first, so after a failure no compiled filter for an earlier text
    // is left behind.
    m_compiledFilter.reset();
    if (!m_filtered || m_filterText.trimmed().isEmpty())
        return;
    std::shared_ptr<FilterEvaluator> ev = m_evaluator ? m_evaluator : defaultFilterEvaluator();
    if (!ev)
        throw DataSetError(
            QStringLiteral("The filter '%1' cannot be evaluated: no filter engine is installed")
                .arg(m_filterText));
    m_compiledFilter = ev->compile(m_filterText, *this);
}

void DataSet::setFilter(const QString& text)
{
    if (text == m_filterText)
        return;
    // Without an active, filtered set the text is just stored; setFiltered(true) compiles it
    // later, so a wrong text shows up there.
    if (!Active() || !m_filtered) {
        m_filterText = text;
        return;
    }
    CheckBrowseMode();
    const QString oldText = m_filterText;
    m_filterText = text;
    try {
        compileFilter();
    } catch (...) {
        // A text that does not compile turns filtering off, and the view is rebuilt without it
        // before the error goes on. The new text stays in m_filterText.
        m_filtered = false;
        m_compiledFilter.reset();
        rebuildView();
        First();
        throw;
    }
    try {
        const LiveFilter live;
        rebuildView();
    } catch (const Abort&) {
        // Cancelled: the old filter stays, with the rows it shows.
        m_filterText = oldText;
        // compileFilter() has already replaced the old filter, so it is compiled again from the
        // restored text to match the rows still on show.
        compileFilter();
        throw;
    }
    notifyReset();
    First();
}

void DataSet::setFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    if (!Active()) {
        m_filtered = filtered;
        return;
    }
    CheckBrowseMode();
    m_filtered = filtered;
    try {
        compileFilter();
    } catch (...) {
        // Filtering ends up off, and m_view is untouched because the rebuild had not begun.
        m_filtered = false;
        m_compiledFilter.reset();
        throw;
    }
    try {
        const LiveFilter live;
        rebuildView();
    } catch (const Abort&) {
        // Cancelled: the rows stay as they were shown, unfiltered.
        m_filtered = !filtered;
        compileFilter();
        throw;
    }
    notifyReset();
    First();
}

void DataSet::setOnFilterRecord(FilterRecordEvent handler)
{
    // The handler is stored even when the set is inactive or unfiltered; the view is rebuilt here
    // only if the handler already has a say in it.
    m_onFilterRecord = std::move(handler);
    if (Active() && m_filtered) {
        CheckBrowseMode();
        rebuildView();
        notifyReset();
        First();
    }
}

void DataSet::setFilterEvaluator(std::shared_ptr<FilterEvaluator> evaluator)
{
    // The filter in use keeps its old engine; the new one is asked at the next compileFilter().
    m_evaluator = std::move(evaluator);
}

// ---- Index ----

void DataSet::parseIndex(const QString& names, std::vector<IndexKey>& keys) const
{
    // Reads a list such as "Name:DN;Code": Name descending without regard to case, then Code
    // ascending. The letters may be in either case, and A is accepted for the default order.
    keys.clear();
    const QStringList parts = names.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& raw : parts) {
        QString name = raw.trimmed();
        if (name.isEmpty())
            continue;
        bool desc = false, nocase = false;
        const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
        if (colon > 0) {
            const QString opts = name.mid(colon + 1).trimmed().toUpper();
            bool valid = !opts.isEmpty();
            for (QChar c : opts)
                valid = valid && (c == u'A' || c == u'D' || c == u'N');
            // If the part after the last colon holds any other letter, or is empty, the colon
            // counts as part of the field name and the whole text is looked up.
            if (valid) {
                desc = opts.contains(u'D');
                nocase = opts.contains(u'N');
                name = name.left(colon).trimmed();
            }
        }
        const Field* f = FieldByName(name);
        keys.push_back({ f->column(), desc, nocase });
    }
}

void DataSet::setIndexFieldNames(const QString& names)
{
    if (!Active()) {
        m_indexFieldNames = names;
        return;
    }
    std::vector<IndexKey> keys;
    // The names are parsed into a local list, so an error there leaves the present index and order
    // as they were.
    parseIndex(names, keys);
    CheckBrowseMode();
    syncCursor();
    // The row is remembered by id, since its position changes with the order; the cursor follows
    // it to its new place below.
    const RowId cur = m_curRow;
    const bool filtering = m_filtered && (m_compiledFilter || m_onFilterRecord);
    // This shortcut sorts the store's whole order and so cannot be taken when a filter is at work;
    // rebuildView() handles that case.
    if (!keys.empty() && !filtering && m_store->order().size() >= kLiveSortRows
        && LongTask::factory()) {
        // A long sort on workers; a cancel throws Abort with the order and index as they were.
        std::vector<RowId> sorted = m_store->order();
        sortRowsLive(sorted, keys);
        m_index = std::move(keys);
        m_view.swap(sorted);
        m_viewActive = true;
        m_viewDirty = false;
    } else {
        m_index = std::move(keys);
        rebuildView();
    }
    m_indexFieldNames = names;
    const int pos = positionOf(cur);
    setPosition(pos >= 0 ? pos : (viewSize() > 0 ? 0 : -1));
    notifyReset();
}

void DataSet::copyCursorSettings(const DataSet& other)
{
    // Copies just the settings. Nothing is parsed, compiled or rebuilt here, so m_index and
    // m_compiledFilter do not yet match them.
    m_indexFieldNames = other.m_indexFieldNames;
    m_filterText = other.m_filterText;
    m_filtered = other.m_filtered;
    m_onFilterRecord = other.m_onFilterRecord;
    m_evaluator = other.m_evaluator;
}

// ---- Bookmarks ----

Bookmark DataSet::GetBookmark() const
{
    if (!Active())
        return {};
    syncCursor();
    if (m_curRow == kNoRow)
        return {};
    // The generation goes with the row id so that BookmarkValid() can tell when the id no longer
    // means the same record.
    return { m_curRow, m_store->generation(m_curRow) };
}

bool DataSet::BookmarkValid(const Bookmark& bookmark) const
{
    if (!Active() || bookmark.isNull() || !m_store->isLive(bookmark.row)
        || m_store->generation(bookmark.row) != bookmark.generation)
        return false;
    syncCursor();
    // A live row that the filter hides has no position, so its bookmark does not count as valid
    // while the filter is on.
    return positionOf(bookmark.row) >= 0;
}

void DataSet::GotoBookmark(const Bookmark& bookmark)
{
    checkActive();
    CheckBrowseMode();
    if (!BookmarkValid(bookmark))
        throw DataSetError(plat::txt("DataSet_RecordNotFound", "Record non trovato"));
    doBeforeScroll();
    // The position is looked up after doBeforeScroll(), not kept from the check above.
    setPosition(positionOf(bookmark.row));
    m_bof = m_eof = false;
    notifyCursor();
    doAfterScroll();
}

// Null bookmarks sort before all others and are equal to each other. The rest compare by position
// in the current view, not by row id, so the answer changes with the index.
int DataSet::CompareBookmarks(const Bookmark& a, const Bookmark& b) const
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    if (a == b)
        return 0;
    const int pa = positionOf(a.row), pb = positionOf(b.row);
    return pa < pb ? -1 : (pa > pb ? 1 : 0);
}

} // namespace plat

namespace plat {

void DataSet::storageChanged(RowId keepRow)
{
    // Taken before the rebuild as the fallback when keepRow is gone. If the last of 5 rows is
    // deleted, the old position 4 is cut to 3, the new last row.
    const int oldPos = m_pos;
    rebuildView();
    int pos = m_store->isLive(keepRow) ? positionOf(keepRow) : -1;
    const int n = viewSize();
    if (pos < 0)
        pos = n == 0 ? -1 : std::clamp(oldPos, 0, n - 1);
    setPosition(pos);
    m_bof = n == 0;
    m_eof = n == 0;
    // The other cursors are told after this one has its new view and position, so listeners they
    // notify find it already consistent.
    markStoreChanged();
    notifyReset();
}

} // namespace plat
