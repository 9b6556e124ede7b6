#pragma once
// The values of a batch move's value items that read only the origin's record (an expression
// of it, a substring, a mixed text or a series of one of its fields, an increment), made for
// the records ahead of the move on threads of their own (started once, for the whole move), a
// stretch of records at a time and each thread a part of it: the move takes them in record order in
// place of running the writer on its own thread. Each thread runs the same writer on a cursor of
// its own over the origin's records and on a record of its own of the destination's structure. A
// value whose writer would log a line, refuse it or fail is not made there: the move makes it
// itself, in its place, as before.
//
// The origin's records must stay as they are while the threads read them: nothing but the
// move's own cursor may move over them, and the block a delimited origin holds is replaced
// only after settle(). (So an expression rule's text is found compiled once for each part,
// not once a record.)

#include <QVariant>
#include <memory>
#include <string_view>
#include <vector>

class RuleWriter;
class TImportManager;
struct tRegola;

namespace plat {
class DataSet;
class MemTable;
} // namespace plat

class ValueLanes {
public:
    using Writer = void (*)(RuleWriter& w, const tRegola& r);
    struct Item {
        size_t place = 0; // in the move's items
        const tRegola* rule = nullptr;
        Writer writer = nullptr;
    };

    // Null when there is nothing to spread: no item, or one core. With texts, a value that is
    // a text of one byte a character is kept as its UTF-8 bytes, for a taker that hands texts
    // on as bytes (take with a text).
    static std::unique_ptr<ValueLanes> make(TImportManager& pm, const QString& phase,
        plat::MemTable& origin, plat::DataSet& destination, std::vector<Item> items,
        bool texts = false);
    ~ValueLanes();
    ValueLanes(const ValueLanes&) = delete;
    ValueLanes& operator=(const ValueLanes&) = delete;

    // The value made for the item at place for the origin's current record; false when the
    // caller makes it.
    bool take(size_t place, QVariant& value);
    // As take; a text kept as bytes comes as them (never empty) in text instead, value left as
    // it was. The bytes stay until a take for another record.
    bool take(size_t place, QVariant& value, std::string_view& text);
    // Waits for the threads: the origin's records may change afterwards.
    void settle();

private:
    struct Worker;
    struct Stretch;
    struct Sync;
    ValueLanes(TImportManager& pm, const QString& phase, plat::MemTable& origin,
        plat::DataSet& destination, std::vector<Item> items, int threads, bool texts);
    void start(Stretch& s, int first);
    void finish(Stretch& s);
    int position() const;
    // The cell of the current record's value of the item at place, made (rotating the
    // stretches as the records go by); -1 for none.
    qsizetype cellOf(size_t place);
    // A worker's thread: the parts of stretches it is given, until the lanes end.
    void serve(Worker& w);
    void make(Worker& w, Stretch& s, int part, int from, int to);

    TImportManager& m_pm;
    QString m_phase;
    plat::MemTable& m_origin;
    bool m_texts = false;
    std::vector<Item> m_items;
    std::vector<int> m_laneOf; // by place: the item's index in m_items, -1 for none
    std::vector<std::unique_ptr<Worker>> m_workers;
    std::unique_ptr<Stretch> m_current;
    std::unique_ptr<Stretch> m_ahead;
    // Guards the workers' parts and the stretches' counts of parts not yet made.
    std::unique_ptr<Sync> m_sync;
};
