#include "engine/core/ValueLanes.h"

#include "engine/core/RuleWriter.h"
#include "engine/core/RunRecords.h"
#include "project/core/TImportManager.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Cores.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Records a thread makes values for at a time: enough that starting it is nothing beside
// the work, few enough that the move rarely waits at the start of a stretch.
constexpr int kRowsEach = 1024;

} // namespace

struct ValueLanes::Worker {
    plat::MemTable origin; // a cursor on the origin's records
    plat::MemTable destination; // one record of the destination's structure
    RunRecords records;
    std::vector<plat::Field*> targets; // by item
    // The part given (under the lanes' mutex): of stretch, the records [from, to).
    Stretch* stretch = nullptr;
    int from = 0;
    int to = 0;
    std::thread thread;
};

struct ValueLanes::Sync {
    std::mutex mutex;
    std::condition_variable work; // a part was given, or the lanes end
    std::condition_variable done; // a stretch's last part was made
    bool quit = false;
};

struct ValueLanes::Stretch {
    int base = 0; // the origin's record number base when it was made (its block)
    int first = 0; // the position of its first record in the origin's cursor order
    int count = 0;
    std::vector<QVariant> values; // by record, then by item
    std::vector<char> made;
    int pending = 0; // parts given and not yet made (under the lanes' mutex)

    bool holds(int b, int position) const
    {
        return count > 0 && b == base && position >= first && position < first + count;
    }
};

std::unique_ptr<ValueLanes> ValueLanes::make(TImportManager& pm, const QString& phase,
    plat::MemTable& origin, plat::DataSet& destination, std::vector<Item> items)
{
    const int threads = std::min(8, plat::usableCores() - 1);
    if (items.empty() || threads < 1 || !origin.Active())
        return nullptr;
    return std::unique_ptr<ValueLanes>(
        new ValueLanes(pm, phase, origin, destination, std::move(items), threads));
}

ValueLanes::ValueLanes(TImportManager& pm, const QString& phase, plat::MemTable& origin,
    plat::DataSet& destination, std::vector<Item> items, int threads)
    : m_pm(pm)
    , m_phase(phase)
    , m_origin(origin)
    , m_items(std::move(items))
    , m_current(std::make_unique<Stretch>())
    , m_ahead(std::make_unique<Stretch>())
    , m_sync(std::make_unique<Sync>())
{
    for (size_t j = 0; j < m_items.size(); ++j) {
        if (m_laneOf.size() <= m_items[j].place)
            m_laneOf.resize(m_items[j].place + 1, -1);
        m_laneOf[m_items[j].place] = int(j);
    }
    for (int t = 0; t < threads; ++t) {
        auto w = std::make_unique<Worker>();
        w->destination.CopyDataSet(destination, plat::coStructure);
        w->destination.Append();
        for (const Item& item : m_items)
            w->targets.push_back(w->destination.FindField(item.rule->Destinazione));
        w->records.orgDs = &w->origin;
        w->records.destDs = &w->destination;
        w->records.phase = m_phase;
        w->records.quiet = true;
        m_workers.push_back(std::move(w));
    }
    for (auto& w : m_workers)
        w->thread = std::thread([this, worker = w.get()] { serve(*worker); });
}

ValueLanes::~ValueLanes()
{
    settle();
    {
        const std::lock_guard lock(m_sync->mutex);
        m_sync->quit = true;
    }
    m_sync->work.notify_all();
    for (auto& w : m_workers)
        w->thread.join();
}

void ValueLanes::serve(Worker& w)
{
    for (;;) {
        Stretch* s = nullptr;
        {
            std::unique_lock lock(m_sync->mutex);
            m_sync->work.wait(lock, [&] { return m_sync->quit || w.stretch; });
            if (!w.stretch)
                return;
            s = w.stretch;
        }
        make(w, *s, w.from, w.to);
        bool last = false;
        {
            const std::lock_guard lock(m_sync->mutex);
            w.stretch = nullptr;
            last = --s->pending == 0;
        }
        if (last)
            m_sync->done.notify_all();
    }
}

void ValueLanes::make(Worker& w, Stretch& s, int from, int to)
{
    try {
        w.origin.setRecNo(s.first + from + 1);
    } catch (...) {
        return;
    }
    for (int r = from; r < to && !w.origin.Eof(); ++r, w.origin.Next()) {
        for (size_t j = 0; j < m_items.size(); ++j) {
            plat::Field* target = w.targets[j];
            if (!target)
                continue;
            target->Clear();
            w.records.valueRefused = false;
            w.records.quietLines = 0;
            try {
                RuleWriter writer(m_pm, w.records);
                m_items[j].writer(writer, *m_items[j].rule);
            } catch (...) {
                continue;
            }
            if (w.records.valueRefused || w.records.quietLines > 0)
                continue;
            const size_t at = size_t(r) * m_items.size() + j;
            if (!target->IsNull())
                s.values[at] = target->Value();
            s.made[at] = 1;
        }
    }
}

int ValueLanes::position() const
{
    return m_origin.RecNo() - m_origin.RecNoBase() - 1;
}

void ValueLanes::start(Stretch& s, int first)
{
    s.base = m_origin.RecNoBase();
    s.first = first;
    const int rows = m_origin.RecordCount() - first;
    const int each = std::max(1, std::min(kRowsEach, rows / int(m_workers.size()) + 1));
    s.count = std::max(0, std::min(rows, each * int(m_workers.size())));
    const size_t cells = size_t(s.count) * m_items.size();
    s.values.assign(cells, QVariant());
    s.made.assign(cells, 0);
    // Each thread a cursor of its own on the origin's records, in the move's order, made
    // before any thread reads them (a new block of a delimited origin keeps the fields: the
    // cursor follows it).
    const size_t used = std::min(m_workers.size(), size_t((s.count + each - 1) / each));
    for (size_t k = 0; k < used; ++k) {
        plat::MemTable& cursor = m_workers[k]->origin;
        if (!cursor.Active() || cursor.FieldCount() != m_origin.FieldCount())
            cursor.CloneCursor(m_origin);
    }
    // Each worker is idle: the stretch made before has been waited for.
    {
        const std::lock_guard lock(m_sync->mutex);
        for (size_t k = 0; k < used; ++k) {
            Worker& w = *m_workers[k];
            w.stretch = &s;
            w.from = int(k) * each;
            w.to = std::min(s.count, w.from + each);
        }
        s.pending = int(used);
    }
    m_sync->work.notify_all();
}

void ValueLanes::finish(Stretch& s)
{
    std::unique_lock lock(m_sync->mutex);
    m_sync->done.wait(lock, [&] { return s.pending == 0; });
}

void ValueLanes::settle()
{
    finish(*m_ahead);
    finish(*m_current);
    m_ahead->count = 0;
    m_current->count = 0;
}

bool ValueLanes::take(size_t place, QVariant& value)
{
    if (place >= m_laneOf.size() || m_laneOf[place] < 0 || !m_origin.Active()
        || m_origin.State() != plat::dsBrowse)
        return false;
    const int base = m_origin.RecNoBase();
    const int at = position();
    if (!m_current->holds(base, at)) {
        finish(*m_ahead);
        if (m_ahead->holds(base, at)) {
            std::swap(m_current, m_ahead);
        } else {
            start(*m_current, at);
            finish(*m_current);
        }
        m_ahead->count = 0;
        // The stretch after it is made while the move takes this one.
        const int next = m_current->first + m_current->count;
        if (m_current->count > 0 && next < m_origin.RecordCount())
            start(*m_ahead, next);
    }
    if (!m_current->holds(base, at))
        return false;
    const size_t cell = size_t(at - m_current->first) * m_items.size() + size_t(m_laneOf[place]);
    if (!m_current->made[cell])
        return false;
    // Each value is taken once: it moves out, and a second take of it finds it gone (the
    // caller then makes it itself).
    value = std::move(m_current->values[cell]);
    m_current->made[cell] = 0;
    return true;
}
