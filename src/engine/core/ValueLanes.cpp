#include "engine/core/ValueLanes.h"

#include "engine/core/RuleWriter.h"
#include "engine/core/RunDataSet.h"
#include "engine/core/RunRecords.h"
#include "project/core/TImportManager.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSetExpression.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/RecordStore.h"
#include "platform/rtl/Cores.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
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
    // By item, for the part in hand: an expression rule's text compiled on the origin's cursor
    // (what its writer would find in the records' cache for each record).
    std::vector<plat::DataSetExpression*> expressions;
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
    enum Made : char { None, Value, Text };
    int base = 0; // the origin's record number base when it was made (its block)
    int first = 0; // the position of its first record in the origin's cursor order
    int count = 0;
    int each = 1; // records a part
    std::vector<QVariant> values; // by record, then by item
    std::vector<char> made; // Made, by cell
    // A text kept as bytes: where in its part's texts (offset, size), by cell.
    std::vector<std::pair<quint32, quint32>> spans;
    std::vector<std::string> texts; // by part
    int pending = 0; // parts given and not yet made (under the lanes' mutex)

    bool holds(int b, int position) const
    {
        return count > 0 && b == base && position >= first && position < first + count;
    }
};

std::unique_ptr<ValueLanes> ValueLanes::make(TImportManager& pm, const QString& phase,
    plat::MemTable& origin, plat::DataSet& destination, std::vector<Item> items, bool texts)
{
    const int threads = std::min(8, plat::usableCores() - 1);
    if (items.empty() || threads < 1 || !origin.Active())
        return nullptr;
    return std::unique_ptr<ValueLanes>(
        new ValueLanes(pm, phase, origin, destination, std::move(items), threads, texts));
}

ValueLanes::ValueLanes(TImportManager& pm, const QString& phase, plat::MemTable& origin,
    plat::DataSet& destination, std::vector<Item> items, int threads, bool texts)
    : m_pm(pm)
    , m_phase(phase)
    , m_origin(origin)
    , m_texts(texts)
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
        w->expressions.assign(m_items.size(), nullptr);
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
        make(w, *s, w.from / s->each, w.from, w.to);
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

namespace {

// The text of a field of one byte a character (Latin-1, ASCII among it) as UTF-8, appended to
// out: the bytes the writers would make of its value. False for a null, an empty text or a
// text held otherwise, whose value goes as it is.
bool appendLatin1Text(const plat::Field& f, std::string& out)
{
    plat::TextRef text;
    if (!f.currentText(text) || text.length == 0 || !text.latin1())
        return false;
    text.appendUtf8(out);
    return true;
}

} // namespace

void ValueLanes::make(Worker& w, Stretch& s, int part, int from, int to)
{
    std::string& texts = s.texts[size_t(part)];
    texts.clear();
    try {
        w.origin.setRecNo(s.first + from + 1);
    } catch (...) {
        return;
    }
    // An expression of the origin's record, as its writer makes it, with the text compiled
    // on the cursor found once: the fields stay as they are for the part.
    for (size_t j = 0; j < m_items.size(); ++j) {
        w.expressions[j] = nullptr;
        const tRegola& rule = *m_items[j].rule;
        if (rule.Tipo != RuleKind::Expression || rule.Origine == QStringLiteral("2")
            || w.records.keyUpdateOnlyEmpty)
            continue;
        try {
            plat::DataSet* context = requiredRunDataSet(w.records.orgDs, true);
            if (!w.records.expressions)
                w.records.expressions = std::make_shared<plat::DataSetExpressionCache>();
            w.expressions[j] = &w.records.expressions->get(rule.Parametri, *context);
        } catch (...) {
            // Each record's writer meets the same failure: the move makes the values.
            w.expressions[j] = nullptr;
        }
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
                if (plat::DataSetExpression* e = w.expressions[j]) {
                    target->setAsVariant(e->evaluate());
                } else {
                    RuleWriter writer(m_pm, w.records);
                    m_items[j].writer(writer, *m_items[j].rule);
                }
            } catch (...) {
                continue;
            }
            if (w.records.valueRefused || w.records.quietLines > 0)
                continue;
            const size_t at = size_t(r) * m_items.size() + j;
            s.made[at] = Stretch::Value;
            if (target->IsNull())
                continue;
            const size_t offset = texts.size();
            if (m_texts && appendLatin1Text(*target, texts)) {
                s.spans[at] = { quint32(offset), quint32(texts.size() - offset) };
                s.made[at] = Stretch::Text;
                continue;
            }
            s.values[at] = target->Value();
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
    s.each = each;
    const size_t cells = size_t(s.count) * m_items.size();
    s.values.assign(cells, QVariant());
    s.made.assign(cells, Stretch::None);
    if (m_texts)
        s.spans.resize(cells);
    s.texts.resize(m_workers.size());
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

qsizetype ValueLanes::cellOf(size_t place)
{
    if (place >= m_laneOf.size() || m_laneOf[place] < 0 || !m_origin.Active()
        || m_origin.State() != plat::dsBrowse)
        return -1;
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
        return -1;
    const size_t cell = size_t(at - m_current->first) * m_items.size() + size_t(m_laneOf[place]);
    if (m_current->made[cell] == Stretch::None)
        return -1;
    return qsizetype(cell);
}

bool ValueLanes::take(size_t place, QVariant& value)
{
    std::string_view text;
    if (!take(place, value, text))
        return false;
    if (text.data())
        value = QString::fromUtf8(text.data(), qsizetype(text.size()));
    return true;
}

bool ValueLanes::take(size_t place, QVariant& value, std::string_view& text)
{
    const qsizetype cell = cellOf(place);
    if (cell < 0)
        return false;
    Stretch& s = *m_current;
    const auto at = size_t(cell);
    // Each value is taken once: it moves out, and a second take of it finds it gone (the
    // caller then makes it itself).
    if (s.made[at] == Stretch::Text) {
        const auto [offset, size] = s.spans[at];
        const std::string& texts = s.texts[at / m_items.size() / size_t(s.each)];
        text = std::string_view(texts.data() + offset, size);
    } else {
        value = std::move(s.values[at]);
    }
    s.made[at] = Stretch::None;
    return true;
}
