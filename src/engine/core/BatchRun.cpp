// The batch path of one phase run: the choice of the path, the batch move set up in the
// mode of the run, the rules as mapping items, its events (values, the record steps, accept
// tests, the record found by key, progress), the change check of updates, and the lines of
// the run log. Each value item runs the record loop's writer of its kind on the record the
// batch move composes (the writer's dataset, in insert or edit state) and returns what the
// field then holds, so the two paths cannot drift apart.

#include "engine/core/BatchRun.h"
#include "engine/core/BatchSessions.h"

#include "endpoints/core/ProjectLink.h"

#include "engine/core/RuleWriter.h"
#include "engine/core/RunText.h"
#include "engine/core/RunThreads.h"
#include "engine/core/SingleFieldRule.h"
#include "engine/core/TFDBatchMoveDataSetWriterQV.h"
#include "engine/core/TFDBatchMoveMappingItemQV.h"
#include "engine/core/TypeConversion.h"
#include "engine/core/ValueLanes.h"
#include "platform/ui/LangText.h"
#include "project/core/RuleKind.h"
#include "project/core/RuleKindPaths.h"
#include "project/core/RunRuleParams.h"
#include "project/core/TImportManager.h"
#include "project/core/TextRuleParams.h"
#include "project/core/ValueRuleParams.h"

#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/ProgressSink.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/StatusSink.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/core/TextBlockRecord.h"
#include "platform/db/BatchMove.h"
#include "platform/db/BatchMoveReaders.h"
#include "platform/db/BatchMoveSQLWriter.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DriverInfo.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/RecordStore.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StringUtils.h"
#include "platform/rtl/TextMarks.h"
#include "platform/rtl/Tokens.h"
#include "platform/ui/Lang.h"
#include "platform/ui/Ui.h"
#include "project/core/RuleKinds.h"
#include "project/core/RuleListModel.h"
#include "runlog/core/TMemoReport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <climits>
#include <mutex>

namespace {

using runtext::txt;

using runtext::elapsedText;

// How the batch path takes a rule of the kind, as the table of kind paths says. A number
// outside the table is a rule neither path acts on, which the batch path carries as the
// record loop does, by doing nothing with it.
BatchPath batchPathOf(TTipoRegola kind)
{
    const RuleKindPath* row = rulekindpaths::find(kind);
    return row ? row->batch : BatchPath::Carried;
}

// Kinds whose effect the batch path gives as the record loop does (the value items, the
// record steps and the kinds it carries otherwise); a phase with any other kind stays on
// the record loop.
bool carriedKind(TTipoRegola kind)
{
    return batchPathOf(kind) != BatchPath::RecordLoop;
}

// Kinds that the batch move maps to a value item of the destination record.
bool valueKind(TTipoRegola kind)
{
    return batchPathOf(kind) == BatchPath::ValueItem;
}

// Kinds applied as a step on the whole composed record between the value items.
bool recordStepKind(TTipoRegola kind)
{
    return batchPathOf(kind) == BatchPath::RecordStep;
}

// What setRules makes of an active rule of the kind.
batchkinds::Mapping mappingOf(TTipoRegola kind)
{
    using batchkinds::Mapping;
    switch (kind) {
    case kindNumber(::RuleKind::CopyFields):
        return Mapping::CopyItem;
    case kindNumber(::RuleKind::ContentCondition):
    case kindNumber(::RuleKind::MixedText):
    case kindNumber(::RuleKind::AutoIncrement):
    case kindNumber(::RuleKind::Increment):
    case kindNumber(::RuleKind::Substring):
    case kindNumber(::RuleKind::Lookup):
    case kindNumber(::RuleKind::Series):
    case kindNumber(::RuleKind::Expression):
        return Mapping::ValueItem;
    case kindNumber(::RuleKind::FixedValue):
        return Mapping::FixedItem;
    case kindNumber(::RuleKind::DiscardExisting):
    case kindNumber(::RuleKind::AcceptOrigin):
    case kindNumber(::RuleKind::LookupAccept):
        return Mapping::RecordTest;
    case kindNumber(::RuleKind::Replace):
    case kindNumber(::RuleKind::DeleteChars):
    case kindNumber(::RuleKind::CutText):
    case kindNumber(::RuleKind::ExtractBetween):
    case kindNumber(::RuleKind::PadText):
    case kindNumber(::RuleKind::LetterCase):
        return Mapping::StringEdit;
    case kindNumber(::RuleKind::RepeatLast):
        return Mapping::RepeatFields;
    default:
        return Mapping::None;
    }
}

// How the value event computes the value of a mapping item of the kind.
enum class ValueBy {
    Nothing, // the item's value is the one the move read
    Key, // a key item: the found record's value
    Copy, // the field copy
    Writer, // the record loop's writer of the kind on the composed record
    Lookup, // the lookup, which may drop the record
};

ValueBy valueByOf(TTipoRegola itemKind)
{
    switch (itemKind) {
    case TFDBatchMoveMappingItemQV::KeyItemKind:
        return ValueBy::Key;
    case kindNumber(::RuleKind::CopyFields):
        return ValueBy::Copy;
    case kindNumber(::RuleKind::AutoIncrement):
    case kindNumber(::RuleKind::Increment):
    case kindNumber(::RuleKind::FixedValue):
    case kindNumber(::RuleKind::Expression):
    case kindNumber(::RuleKind::ContentCondition):
    case kindNumber(::RuleKind::MixedText):
    case kindNumber(::RuleKind::Substring):
    case kindNumber(::RuleKind::Series):
        return ValueBy::Writer;
    case kindNumber(::RuleKind::Lookup):
        return ValueBy::Lookup;
    default:
        return ValueBy::Nothing;
    }
}

// The record loop's writer of a value kind, as the value event calls it.
using ValueWriter = void (*)(RuleWriter& w, const tRegola& r);

ValueWriter valueWriterOf(TTipoRegola kind)
{
    switch (kind) {
    case kindNumber(::RuleKind::ContentCondition):
        return [](RuleWriter& w, const tRegola& r) {
            w.WriteRegolaContenuto(r.Origine, r.Destinazione, r.Parametri);
        };
    case kindNumber(::RuleKind::MixedText):
        return [](RuleWriter& w, const tRegola& r) {
            w.WriteRegolaTestoMisto(r.Origine, r.Destinazione, r.Parametri, false);
        };
    case kindNumber(::RuleKind::AutoIncrement):
        return [](RuleWriter& w, const tRegola& r) {
            w.WriteRegolaAutoInc(r.Origine, r.Destinazione, r.Parametri);
        };
    case kindNumber(::RuleKind::Increment):
        return [](RuleWriter& w, const tRegola& r) {
            w.WriteRegolaIncrementa(r.Origine, r.Destinazione, r.Parametri);
        };
    case kindNumber(::RuleKind::FixedValue):
        return [](RuleWriter& w, const tRegola& r) {
            w.WriteRegolaFisso(r.Origine, r.Destinazione, r.Parametri);
        };
    case kindNumber(::RuleKind::Substring):
        return [](RuleWriter& w, const tRegola& r) {
            w.WriteRegolaSottoStringa(r.Origine, r.Destinazione, r.Parametri, false);
        };
    case kindNumber(::RuleKind::Series):
        return [](RuleWriter& w, const tRegola& r) {
            w.WriteSerie(r.Origine, r.Destinazione, r.Parametri, false);
        };
    case kindNumber(::RuleKind::Expression):
        return [](RuleWriter& w, const tRegola& r) {
            w.WriteRegolaExpression(r.Origine, r.Destinazione, r.Parametri);
        };
    default:
        return nullptr;
    }
}

// The writer of a record step; false when it drops the record.
using StepWriter = bool (*)(RuleWriter& w, const tRegola& r);

StepWriter stepWriterOf(TTipoRegola kind)
{
    switch (kind) {
    case kindNumber(::RuleKind::Replace):
        return [](RuleWriter& w, const tRegola& r) {
            w.WriteReplaceOrigine(r.Origine, r.Destinazione, r.Parametri);
            return true;
        };
    case kindNumber(::RuleKind::DeleteChars):
        return [](RuleWriter& w, const tRegola& r) {
            w.WriteDeleteStringOrigine(r.Origine, r.Destinazione, r.Parametri);
            return true;
        };
    case kindNumber(::RuleKind::CutText):
        return [](RuleWriter& w, const tRegola& r) {
            w.WriteTerminaStringOrigine(r.Origine, r.Destinazione, r.Parametri);
            return true;
        };
    case kindNumber(::RuleKind::ExtractBetween):
        return [](RuleWriter& w, const tRegola& r) {
            w.WriteEstraiStringOrigine(r.Origine, r.Destinazione, r.Parametri);
            return true;
        };
    case kindNumber(::RuleKind::PadText):
        return [](RuleWriter& w, const tRegola& r) {
            w.WriteAppendStringOrigine(r.Origine, r.Destinazione, r.Parametri);
            return true;
        };
    case kindNumber(::RuleKind::LetterCase):
        return [](RuleWriter& w, const tRegola& r) {
            w.WriteRegolaConvertMinMan(r.Origine, r.Destinazione, r.Parametri);
            return true;
        };
    case kindNumber(::RuleKind::LookupAccept):
        return [](RuleWriter& w, const tRegola& r) {
            return w.CheckLookAccetta(r.Origine, r.Destinazione, r.Parametri, nullptr);
        };
    default:
        return nullptr;
    }
}

// A content rule reads the destination record when it examines a destination field or puts a
// destination value into what it writes.
bool contentReadsDestination(const QString& parametri)
{
    const auto p = ruleparams::ContentConditionParams::decode(parametri);
    const auto refersToDestination = [](const ruleparams::RuleValue& v) {
        return v.text.contains(QStringLiteral("dest.("), Qt::CaseInsensitive);
    };
    return p.examineDestination || refersToDestination(p.value) || refersToDestination(p.elseValue);
}

// Types whose value a field stores as it is given (a text within the field's size): a copy
// between two fields of such a type is the value read.
bool plainType(plat::FieldType type)
{
    using plat::FieldType;
    switch (type) {
    case FieldType::ftString:
    case FieldType::ftWideString:
    case FieldType::ftMemo:
    case FieldType::ftWideMemo:
    case FieldType::ftSmallint:
    case FieldType::ftInteger:
    case FieldType::ftWord:
    case FieldType::ftLargeint:
    case FieldType::ftBoolean:
    case FieldType::ftFloat:
    case FieldType::ftDate:
        return true;
    default:
        return false;
    }
}

// The last active key-update rule of the map (the one the record loop uses).
const tRegola* keyUpdateRule(const std::map<int, tRegola>& rules)
{
    const tRegola* found = nullptr;
    for (const auto& [number, rule] : rules) {
        Q_UNUSED(number);
        if (rule.Attiva && rule.Tipo == ::RuleKind::KeyUpdate)
            found = &rule;
    }
    return found;
}

QString keyList(const QString& token)
{
    if (token == QStringLiteral("~"))
        return QString();
    return plat::tokens(token, plat::marks::EmptyMark).join(QLatin1Char(';'));
}

// Whether the rule's value is made of the origin's record in hand alone (an expression of it,
// a substring, a mixed text or a series of one of its fields, an increment), by a writer that
// may run on another thread over a record of its own.
bool readsOriginRecordOnly(const tRegola& r)
{
    switch (r.Tipo) {
    case kindNumber(::RuleKind::Expression):
        return r.Origine != QStringLiteral("2");
    case kindNumber(::RuleKind::Substring):
    case kindNumber(::RuleKind::Increment):
        return true;
    case kindNumber(::RuleKind::MixedText):
        return !ruleparams::MixedTextParams::decode(r.Parametri).useDestination;
    case kindNumber(::RuleKind::ContentCondition):
        return !contentReadsDestination(r.Parametri);
    case kindNumber(::RuleKind::Series):
        return !ruleparams::SeriesParams::decode(r.Parametri).useDestination;
    default:
        return false;
    }
}

QVariant current(const plat::Field* f)
{
    if (!f || f->IsNull())
        return QVariant();
    return f->Value();
}

const QChar kDupSep(0x0001);

// Blanks and control characters (up to U+0020) removed at both ends, or at the end only.
QString trimmedKey(const QString& s)
{
    qsizetype a = 0;
    qsizetype b = s.size();
    while (a < b && s.at(a).unicode() <= 32)
        ++a;
    while (b > a && s.at(b - 1).unicode() <= 32)
        --b;
    return s.mid(a, b - a);
}

QString trimmedKeyRight(const QString& s)
{
    qsizetype b = s.size();
    while (b > 0 && s.at(b - 1).unicode() <= 32)
        --b;
    return s.left(b);
}

} // namespace

namespace batchkinds {

bool carried(TTipoRegola kind)
{
    return carriedKind(kind);
}

bool valueItem(TTipoRegola kind)
{
    return valueKind(kind);
}

bool recordStep(TTipoRegola kind)
{
    return recordStepKind(kind);
}

Mapping mapping(TTipoRegola kind)
{
    return mappingOf(kind);
}

bool writesValue(TTipoRegola kind)
{
    switch (valueByOf(kind)) {
    case ValueBy::Copy:
    case ValueBy::Lookup:
        return true;
    case ValueBy::Writer:
        return valueWriterOf(kind) != nullptr;
    case ValueBy::Key:
    case ValueBy::Nothing:
        break;
    }
    return false;
}

bool runsStep(TTipoRegola kind)
{
    return stepWriterOf(kind) != nullptr;
}

} // namespace batchkinds

BatchRun::BatchRun(TImportManager& pm, RunContext* run)
    : pm(pm)
    , m_run(run)
    , m_silent(pm.Importazione_hide())
    , m_phase(run ? run->phase : pm.RunPhaseName)
    , m_keyRule(keyUpdateRule(pm.MapRegole))
{
}

BatchRun::~BatchRun() = default;

void BatchRun::log(const QString& line, bool flush) const
{
    if (pm.MemoInfo)
        pm.MemoInfo->AddR(line, flush);
}

bool BatchRun::carries(const TImportManager& pm, QString* why)
{
    auto no = [&](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (pm.DisableOptimize)
        return no(QStringLiteral("DisableOptimize"));
    const TImporter* dest = pm.GetImporterDest();
    if (dest && !dest->ConfigFirebase.isEmpty())
        return no(QStringLiteral("Firebase destination"));
    for (const auto& [number, rule] : pm.MapRegole) {
        Q_UNUSED(number);
        if (rule.Attiva && !carriedKind(rule.Tipo))
            return no(QStringLiteral("kind %1").arg(rule.Tipo));
    }
    const tRegola* key = keyUpdateRule(pm.MapRegole);
    // The batch move has nothing to map without a value rule or a key, and moves nothing;
    // the record loop writes a record for each accepted origin record even so.
    bool anyValue = key != nullptr;
    for (const auto& [number, rule] : pm.MapRegole) {
        Q_UNUSED(number);
        anyValue = anyValue || (rule.Attiva && valueKind(rule.Tipo));
    }
    if (!anyValue)
        return no(QStringLiteral("no value rule"));
    if (key) {
        const QStringList t = plat::tokens(key->Parametri, plat::marks::TokenEnd);
        if (keyList(t.value(1)).isEmpty())
            return no(QStringLiteral("key update without destination keys"));
        // The batch move walks the origin and finds each record's counterpart: the record
        // loop gives the same rows only when it walks the origin too.
        if (!(t.size() > 4 && plat::tokenFlag(t[4])))
            return no(QStringLiteral("key update walking the destination"));
        // The record loop applies these edits before it reads the key; the batch move finds
        // the counterpart before any rule runs.
        for (const auto& [number, rule] : pm.MapRegole) {
            Q_UNUSED(number);
            if (rule.Attiva
                && (rule.Tipo == ::RuleKind::DeleteChars || rule.Tipo == ::RuleKind::CutText))
                return no(QStringLiteral("key update with string edits of kind %1").arg(rule.Tipo));
        }
    }
    return true;
}

struct BatchRun::MadeValues {
    struct Value {
        size_t place = 0; // in the move's items
        const tRegola* rule = nullptr;
        ValueWriter write = nullptr;
        plat::Field* target = nullptr; // in the reader's record
        plat::Field* again = nullptr; // in the move's thread's record
        bool constant = false; // made once, before the move (a fixed value)
        QVariant value; // of a constant
        // A constant text: its characters, which value's text refers to without owning them,
        // so that the rows' copies of it, made and dropped on different threads, share no count.
        QString text;
        // And its UTF-8, which every row's cell carries as it is (empty: the cell carries the
        // value).
        std::string utf8;
    };
    std::vector<Value> values;
    std::vector<int> valueAt; // by place: the index in values, -1 for none
    // The values that are not constants, made on threads of their own ahead of the reader,
    // which takes them in record order (null with one core).
    std::unique_ptr<ValueLanes> lanes;
    // The reader's records: the origin's (set as each row is read) and one of the destination's
    // structure; the writers' records there, quiet.
    plat::MemTable destination;
    RunRecords records;
    // The move's thread's records of the destination's and the origin's structure, for the
    // values made again.
    plat::MemTable again;
    plat::MemTable originAgain;
    // The origin's records of the rows whose values are made again, by the reader's row
    // number (the move's): the record's number and its values.
    struct Copy {
        int recNo = 0;
        QVariantList values;
    };
    std::mutex mutex;
    std::map<qint64, Copy> copies;
    qint64 copied = 0; // the row of the last copy (the reader's)

    void copyRecord(plat::DataSet& origin, qint64 rowNo)
    {
        if (copied == rowNo)
            return;
        copied = rowNo;
        Copy copy;
        copy.recNo = origin.RecNo();
        for (const plat::Field* f : origin.Fields())
            copy.values << (f->IsNull() ? QVariant() : f->Value());
        const std::lock_guard<std::mutex> lock(mutex);
        copies[rowNo] = std::move(copy);
    }
};

bool BatchRun::readsOriginOnce(const TImportManager& pm)
{
    // A file read as a script is walked by the script run, not by either path.
    if (const TImporter* org = pm.GetImporterOrg(); org && org->FileTextScript)
        return false;
    const bool batch = carries(pm);
    for (const auto& [number, rule] : pm.MapRegole) {
        Q_UNUSED(number);
        if (!rule.Attiva)
            continue;
        const RuleKindPath* path = rulekindpaths::find(rule.Tipo);
        if (path && path->origin != OriginReads::Once)
            return false;
        // The record loop's key update walks the destination, locating each record's
        // counterpart in the origin, unless it walks the origin.
        if (!batch && rule.Tipo == ::RuleKind::KeyUpdate
            && !ruleparams::KeyUpdateParams::decode(rule.Parametri).originLoop)
            return false;
    }
    return true;
}

void BatchRun::run()
{
    // The key update's "only empty fields" switch is the run's, not the project's.
    struct Clear {
        RunRecords& records;
        ~Clear() { records.keyUpdateOnlyEmpty = false; }
    } clear { m_records };

    bool update = false;
    bool append = false;
    m_originKeyFields.clear();
    m_destKeyFields.clear();
    m_changeCheckFields.clear();
    if (m_keyRule) {
        const QStringList t = plat::tokens(m_keyRule->Parametri, plat::marks::TokenEnd);
        update = true;
        m_originKeyFields = keyList(t.value(0));
        m_destKeyFields = keyList(t.value(1));
        m_updateType = t.value(2).toInt();
        append = plat::tokenFlag(t.value(3));
        // An empty mark (blank, U+0001) is no list.
        m_changeCheckFields = plat::Trim(t.value(6));
    }
    requireThreadsEnded(pm);
    move(update, m_run->orgDs, m_run->destDs, m_updateType, append);
}

void BatchRun::move(
    bool update, plat::DataSet* org, plat::DataSet* dest, int updateType, bool append)
{
    TImporter* destImp = pm.GetImporterDest();
    const QDateTime start = startMove();

    auto move = std::make_unique<plat::BatchMove>();
    auto reader = std::make_unique<plat::BatchMoveDataSetReader>(*org);
    reader->StayOnRow = true;
    TextBlocks* blocks = m_run ? m_run->originBlocks : nullptr;
    // The threads that make values ahead read the block in hand: it is replaced once they end.
    if (blocks)
        reader->NextBlock = [this, blocks] {
            if (m_lanes)
                m_lanes->settle();
            if (m_made && m_made->lanes)
                m_made->lanes->settle();
            return blocks->nextBlock();
        };
    auto writer = std::make_unique<TFDBatchMoveDataSetWriterQV>(*dest);
    m_reader = reader.get();
    m_writer = writer.get();
    plat::Connection* connection = takeTransaction(*writer, destImp);
    const bool nothingToWrite = setMode(*move, update, updateType, append);
    connectEvents(*move, *writer, update, connection);

    plat::BatchMove* bm = move.get();
    m_move = bm;
    m_org = org;
    // The writers read the move's records while it runs; the run's own datasets come back
    // when it ends, however it ends.
    struct Release {
        BatchRun& batch;
        ~Release()
        {
            batch.m_move = nullptr;
            batch.m_reader = nullptr;
            batch.m_writer = nullptr;
            batch.pm.ChangedCount = batch.m_changed;
            batch.m_records.orgDs = nullptr;
            batch.m_records.destDs = nullptr;
        }
    } release { *this };

    MoveCounts counts;
    try {
        const int counted = setRules(bm, update);
        chooseBulkTarget(*bm, *writer, dest, connection, destImp, update);
        m_records.orgDs = org;
        m_records.destDs = &writer->DataSet();
        m_records.phase = m_phase;
        prepareCopyItems(*bm, *writer, org);
        prepareRecordSteps(bm, writer.get());
        textCells(bm, *reader, *writer);
        prepareMadeValues(*bm, *reader, *writer, org, update);
        passPlainCopies(*bm, *reader, *writer);
        typedTextCells(*bm, *reader, *writer, connection);
        typedValueCells(*bm, *reader, *writer);
        handMadeValuesBack(*writer);
        if (!writer->PassThrough)
            makeLanes(*bm, org, update);
        setReaderAndWriter(*bm, std::move(reader), std::move(writer), org, blocks, update);
        showMoveProgress(*bm, org, blocks);
        counts = execute(*bm, counted > 0 && !nothingToWrite);
        // What follows may show another block of the origin.
        m_lanes.reset();
        if (m_made)
            m_made->lanes.reset();
    } catch (const std::exception& e) {
        m_lanes.reset();
        if (m_made)
            m_made->lanes.reset();
        reportFailure(e, *bm, org, blocks);
        throw;
    }
    summary(counts, start);
    endMove();
}

QDateTime BatchRun::startMove()
{
    if (!m_run && !m_silent && pm.MemoInfo)
        pm.MemoInfo->AddRBM(txt("IDS_IM7", "Avvio Importazione")
            + txt("TImportManager_StartPhase", " fase:") + m_phase
            + txt("TImportManager_StartProject", " prg:"));
    QDateTime start = QDateTime::currentDateTime();
    m_changed = 0;
    pm.ChangedCount = 0;
    m_copyFromDestFields.clear();
    m_destinationCopy.clear();
    m_typedRecord.reset();
    return start;
}

plat::Connection* BatchRun::takeTransaction(TFDBatchMoveDataSetWriterQV& writer, TImporter* destImp)
{
    plat::Connection* connection = destImp ? destImp->GetConnection() : nullptr;
    if (connection && !connection->Connected())
        connection = nullptr;
    m_startedInTransaction = false;

    // The destination emptied before the move is made final with the first block, never
    // without one: the writer takes the run's open transaction over.
    if (connection && connection->InTransaction() && destImp
        && !destImp->EmptiedInTransaction.isEmpty()
        && destImp->EmptiedTransaction == connection->transactionSerial())
        writer.OpeningWrites
            = [connection, sql = destImp->EmptiedInTransaction] { connection->ExecSQL(sql); };
    else if (connection && connection->InTransaction()) {
        m_startedInTransaction = true;
        connection->Commit();
    }
    return connection;
}

bool BatchRun::setMode(plat::BatchMove& bm, bool update, int updateType, bool append)
{
    if (!update) {
        bm.Mode = plat::BatchMoveMode::dmAlwaysInsert;
    } else if (updateType == 0 || updateType == 1) {
        bm.Mode = append ? plat::BatchMoveMode::dmAppendUpdate : plat::BatchMoveMode::dmUpdate;
    } else if (updateType == 3) {
        bm.Mode = plat::BatchMoveMode::dmDelete;
    } else {
        bm.Mode = plat::BatchMoveMode::dmAppend;
        return !append;
    }
    return false;
}

// Blocks of 200 rows, each with its progress event; the record found by key for an update,
// the change check when the key rule names fields, and the connection the blocks commit on.
void BatchRun::connectEvents(plat::BatchMove& bm, TFDBatchMoveDataSetWriterQV& writer, bool update,
    plat::Connection* connection)
{
    bm.CommitCount = 200;
    bm.StatisticsInterval = bm.CommitCount;
    bm.OnProgress
        = [this](plat::BatchMove& sender, const plat::BatchMoveCounts&) { onProgress(sender); };
    if (update)
        bm.OnFindDestRecord
            = [this](plat::BatchMove& sender, bool& found) { onFindDestRecord(sender, found); };
    if (!m_changeCheckFields.isEmpty())
        writer.OnCheckChange = [this](TFDBatchMoveDataSetWriterQV& w) { onCheckChange(w); };
    if (connection)
        writer.BlockConnection = connection;
}

// Inserts into a database table go to it in bulk when the record the rules compose holds
// every value the table receives.
void BatchRun::chooseBulkTarget(plat::BatchMove& bm, TFDBatchMoveDataSetWriterQV& writer,
    plat::DataSet* dest, plat::Connection* connection, TImporter* destImp, bool update)
{
    auto* query = dynamic_cast<plat::Query*>(dest);
    // The discard test looks for keys among the destination's rows, those the run inserts
    // included, so those inserts go through the destination dataset.
    const batchsessions::Start sessions { m_phase, query ? query->updateTable() : QString(), update,
        m_startedInTransaction, bool(writer.OpeningWrites),
        m_run ? m_run->sessionLogins : nullptr };
    // The logins ahead go with the writer that takes them; those it does not take close now.
    if (m_run)
        m_run->sessionLogins.reset();
    if (update || !connection || !query || !query->Updatable() || !destImp
        || readsDestinationRows()) {
        if (connection && query && (update || readsDestinationRows()))
            batchsessions::tellOneSession(pm, *connection, sessions);
        return;
    }
    QStringList columns;
    bool bulk = true;
    QStringList written;
    for (const auto& item : bm.MappingItems())
        written << item->DestinationFieldName.toUpper();
    // The catalog as the query read it at its open: the fields are the same moment's.
    std::vector<plat::ColumnInfo> catalog = query->updateTableColumns();
    if (catalog.empty())
        catalog = connection->fields(query->updateTable());
    for (const plat::ColumnInfo& c : catalog) {
        const plat::Field* f = dest->FindField(c.name);
        if (!f || !f->hasProviderFlag(plat::pfInUpdate))
            continue;
        // A column the database fills stays out, as the dataset's insert leaves it out while
        // it is null. A rule that writes it sends the records one by one, except into
        // SQLite's row id, which the database fills when it is given null as when it is left
        // out.
        if (c.autoIncrement) {
            if (!written.contains(c.name.toUpper()))
                continue;
            if (connection->driver().kind != plat::DriverKind::SQLite) {
                bulk = false;
                continue;
            }
        }
        columns << f->FieldName();
    }
    if (bulk && !columns.isEmpty())
        writer.SetBulkTarget(batchsessions::tableWriter(pm, *connection, sessions), columns);
}

// The field copies: each item's field of the composed record, and how its value is made (an
// assignment of the value read, the text the origin's cell carries, or the copy's writer).
void BatchRun::prepareCopyItems(
    plat::BatchMove& bm, TFDBatchMoveDataSetWriterQV& writer, plat::DataSet* org)
{
    for (auto& base : bm.MappingItems()) {
        auto* item = static_cast<TFDBatchMoveMappingItemQV*>(base.get());
        item->Target = writer.DataSet().FindField(item->DestinationFieldName);
        if (item->RuleKind != ::RuleKind::CopyFields) {
            continue;
        }
        auto it = pm.MapRegole.find(item->RuleNumber);
        if (it == pm.MapRegole.end())
            continue;
        const tRegola& rule = it->second;
        item->Single = std::make_unique<SingleFieldRule>(
            RuleWriter(pm, m_records)
                .PrepareRegolaSingle(
                    rule.Origine, rule.Destinazione, rule.Parametri, org, &writer.DataSet()));
        const SingleFieldRule& r = *item->Single;
        item->RepeatPrevious = !r.joined && r.source && r.target
            && m_copyFromDestFields.contains(r.target->FieldName(), Qt::CaseInsensitive);
        const bool simpleCopy = !r.joined && !r.sourceIsDest && r.source && r.target && !r.swap
            && r.format.isEmpty() && !r.after && !r.before && !r.onlyIfEmpty
            && item->SourceFieldName.compare(r.source->FieldName(), Qt::CaseInsensitive) == 0
            && !item->RepeatPrevious;
        // The trim acts on texts only.
        const bool textSource = ProjectLink::GetTipoCampo(*r.source) == 0;
        const bool plainCopy = simpleCopy && (!r.trim || !textSource);
        // A copy of a field into a field of the same type that no option touches is an
        // assignment of the value read.
        item->Direct = plainCopy && r.source->DataType() == r.target->DataType()
            && plainType(r.target->DataType());
        // So is a number or a date copied into a text field, on its way to a table in bulk,
        // once the origin's cell carries the text it becomes.
        item->AsText = plainCopy && !item->Direct && writer.Bulk()
            && TypeConversion::CopiesAsText(*r.target, *r.source);
        // And a text into a text field, trimmed or into a field of another text type, once
        // the origin's cell carries the text the copy makes (see textCells).
        item->TextCopy = simpleCopy && !item->Direct && !item->AsText && writer.Bulk()
            && TypeConversion::CopiesTextAsText(*r.target, *r.source);
        item->TextTrim = item->TextCopy && r.trim;
        // And a text into a number or a date field, whose conversion reads the text alone
        // (the trim does not touch it), once the origin's cell carries its value (see
        // typedValueCells; a phase of plain copies only).
        item->TypedText = simpleCopy && !item->Direct && !item->AsText && !item->TextCopy
            && writer.Bulk() && TypeConversion::CopiesTextAsValue(*r.target, *r.source);
        item->Direct = item->Direct || item->AsText || item->TextCopy || item->TypedText;
        // Any other copy computes its value from the records themselves.
        if (!item->Direct)
            item->SourceExpression = QStringLiteral("1");
    }
}

// A phase of plain copies only: the values read are the values stored. In a phase that mixes
// them with other rules, the plain copies' values go to the table as they were read too (no
// other rule reads them from the record: see prepareRecordSteps); the first and the last item
// keep their events, which start and end each record.
void BatchRun::passPlainCopies(
    plat::BatchMove& bm, plat::BatchMoveDataSetReader& reader, TFDBatchMoveDataSetWriterQV& writer)
{
    if (!writer.Bulk() || bm.MappingItems().empty())
        return;
    const auto& items = bm.MappingItems();
    auto itemAt = [&](size_t i) { return static_cast<TFDBatchMoveMappingItemQV*>(items[i].get()); };
    const bool plain = std::all_of(items.begin(), items.end(), [](const auto& base) {
        return static_cast<const TFDBatchMoveMappingItemQV*>(base.get())->Direct;
    });
    // A text converted into a number or a date where the origin is read and refused by that
    // conversion is handed back to the run: by the writer in a phase of plain copies, in the
    // copy's place among the record's rules otherwise (tellPassedTyped).
    std::vector<bool> passed(items.size(), false);
    for (size_t i = 0; i < items.size(); ++i)
        passed[i] = itemAt(i)->Direct;
    writer.PassThrough = plain;
    writer.Passed = passed;
    writer.CutAsField.assign(items.size(), false);
    writer.CutTrims.assign(items.size(), false);
    for (size_t i = 0; i < items.size(); ++i) {
        const auto* item = static_cast<TFDBatchMoveMappingItemQV*>(items[i].get());
        writer.CutAsField[i] = item->AsText;
        writer.CutTrims[i] = item->TextTrim;
    }
    // With no value event at all the writer tells the texts it cuts; among other rules the
    // copy's cut is told in its place in the record (tellPassedCut). The move's row is the
    // origin's record (the origin may stand ahead of it).
    if (plain)
        writer.OnCut = [this](qint64 rowNo, const QString& field, const QString& text) {
            RuleWriter(pm, m_records).CutValue(field, text, rowNo);
        };
    if (std::find(passed.begin(), passed.end(), true) != passed.end())
        reader.TextCells = true;
    for (size_t i = 0; i < items.size(); ++i)
        if (passed[i] && (plain || (i > 0 && i + 1 < items.size())))
            items[i]->ValueEvent = false;
}

void BatchRun::typedTextCells(plat::BatchMove& bm, plat::BatchMoveDataSetReader& reader,
    const TFDBatchMoveDataSetWriterQV& writer, const plat::Connection* connection)
{
    if (!writer.PassThrough || !connection
        || connection->driver().kind != plat::DriverKind::PostgreSQL)
        return;
    const QStringList names = reader.fieldNames();
    if (reader.TextForms.size() < size_t(names.size()))
        reader.TextForms.resize(size_t(names.size()));
    for (const auto& base : bm.MappingItems()) {
        const auto* item = static_cast<const TFDBatchMoveMappingItemQV*>(base.get());
        // The items that carry a text of their own (AsText, TextCopy) have their forms; a
        // field read by one of those is read by no plain assignment (see textCells).
        if (!item->Direct || item->AsText || item->TextCopy || !item->Single
            || !item->Single->source || !plat::hasCopyValueText(*item->Single->source))
            continue;
        for (qsizetype i = 0; i < names.size(); ++i)
            if (names[i].compare(item->SourceFieldName, Qt::CaseInsensitive) == 0
                && !reader.TextForms[size_t(i)])
                reader.TextForms[size_t(i)] = [](const plat::Field& f, std::string& out) {
                    return plat::appendCopyValueText(out, f);
                };
    }
}

// A phase of plain copies with texts copied into number or date fields: each such text is
// converted where the origin is read (on the read-ahead's thread), into a record of the
// destination's structure of the reader's own, so that the cell carries the very value the
// field would hold. A text the conversion refuses, or whose value the field does not take,
// stays a text cell; the writer hands it back to typedTextValue, which refuses the record
// or fails the move as the copy's writer does.
void BatchRun::typedValueCells(
    plat::BatchMove& bm, plat::BatchMoveDataSetReader& reader, TFDBatchMoveDataSetWriterQV& writer)
{
    const auto& items = bm.MappingItems();
    writer.TypedValues.assign(items.size(), false);
    if (!writer.Bulk())
        return;
    const QStringList names = reader.fieldNames();
    for (size_t place = 0; place < items.size(); ++place) {
        const auto* item = static_cast<const TFDBatchMoveMappingItemQV*>(items[place].get());
        if (!item->TypedText || !item->Target)
            continue;
        writer.TypedValues[place] = true;
        qsizetype at = -1;
        for (qsizetype i = 0; i < names.size() && at < 0; ++i)
            if (names[i].compare(item->SourceFieldName, Qt::CaseInsensitive) == 0)
                at = i;
        if (reader.ValueForms.size() < size_t(names.size()))
            reader.ValueForms.resize(size_t(names.size()));
        // Two copies of one field into fields of one type share the cell (see textCells).
        if (at < 0 || reader.ValueForms[size_t(at)])
            continue;
        if (!m_typedRecord) {
            m_typedRecord = std::make_unique<plat::MemTable>();
            m_typedRecord->CopyDataSet(writer.DataSet(), plat::coStructure);
            m_typedRecord->Append();
        }
        plat::Field* field = m_typedRecord->FindField(item->Target->FieldName());
        if (!field)
            continue;
        const plat::FormatSettings& origin = pm.FormatSettingOrigine;
        reader.ValueForms[size_t(at)] = [field, &origin](const plat::Field& f, plat::BatchCell& c) {
            const TypeConversion::Result r
                = TypeConversion::ConvertText(*field, f.AsString(), origin);
            if (r.outcome != TypeConversion::Outcome::Assign)
                return false;
            try {
                TypeConversion::Assign(*field, r);
            } catch (const plat::Error&) {
                return false;
            }
            c.value = field->Value();
            c.kind = c.value.isNull() ? plat::BatchCell::Null : plat::BatchCell::Value;
            return true;
        };
    }
    writer.OnTypedText
        = [this](qint64 rowNo, size_t place, const plat::BatchCell& text, plat::BatchCell& value) {
              return typedTextValue(rowNo, place, text, value);
          };
}

bool BatchRun::typedTextValue(
    qint64 rowNo, size_t place, const plat::BatchCell& text, plat::BatchCell& value)
{
    const auto* item
        = static_cast<const TFDBatchMoveMappingItemQV*>(m_move->MappingItems()[place].get());
    plat::Field& target = *item->Target;
    const SingleFieldRule& single = *item->Single;
    // An empty value is NULL, as the record loop reads it (not the number 0): a NOT NULL
    // column then refuses it as it refuses an empty text.
    if (text.size == 0) {
        value.value = QVariant();
        value.kind = plat::BatchCell::Null;
        return true;
    }
    const QString source = QString::fromUtf8(text.text, text.size);
    const TypeConversion::Result r
        = TypeConversion::ConvertText(target, source, pm.FormatSettingOrigine);
    if (r.outcome == TypeConversion::Outcome::InvalidNumber
        || r.outcome == TypeConversion::Outcome::InvalidDate) {
        const bool date = r.outcome == TypeConversion::Outcome::InvalidDate;
        RuleWriter(pm, m_records)
            .RefuseValue(date ? QStringLiteral("[E50]") : QStringLiteral("[E51]"), r.sourceText,
                target.FieldName(),
                date ? plat::txt("IDS_IM23", "Data non valida")
                     : plat::txt("IDS_IM23N", "Numero non valido"),
                rowNo);
        // A value that did not convert drops its record, counted as discarded, once (among
        // other rules, by the record's last value event, as a copy's refusal).
        if (m_writer && m_writer->PassThrough && m_refusedRow != rowNo) {
            m_refusedRow = rowNo;
            ++m_rejected;
            ++m_refused;
        }
        return false;
    }
    // The value the field does not take fails the run, as the copy's writer fails it.
    plat::DataSet& record = target.DataSet() ? *target.DataSet() : m_writer->DataSet();
    record.Append();
    try {
        TypeConversion::Assign(target, r);
        value.value = target.Value();
        value.kind = value.value.isNull() ? plat::BatchCell::Null : plat::BatchCell::Value;
        record.Cancel();
    } catch (const plat::Error& e) {
        record.Cancel();
        // The origin may stand ahead of this record (read ahead of the writer): the run's
        // failure names this one.
        m_madeFailedRow = rowNo;
        const QString message = single.origine + QStringLiteral(": ") + e.message();
        if (pm.MemoInfo && m_writer && m_writer->PassThrough)
            pm.MemoInfo->AddRBM(QStringLiteral("[E411]") + QString::number(item->RuleKind)
                + QStringLiteral(" Record [Prg.") + (m_run ? m_run->phase : m_phase)
                + QStringLiteral("].(Rec.Org.No:") + QString::number(rowNo) + QStringLiteral(") ")
                + message);
        throw plat::Error(message);
    }
    return true;
}

// A phase of plain copies from an origin the run reads in blocks, which nothing else looks at
// while the move runs: the origin is read on a thread of its own, ahead of the writer. (A cut
// of the file's long values is told by the last block's load, so that load stays here.)
void BatchRun::setReaderAndWriter(plat::BatchMove& bm,
    std::unique_ptr<plat::BatchMoveDataSetReader> reader,
    std::unique_ptr<TFDBatchMoveDataSetWriterQV> writer, plat::DataSet* org,
    const TextBlocks* blocks, bool update)
{
    const TImporter* orgImp = pm.GetImporterOrg();
    if (writer->PassThrough && blocks && !update && !bm.OnWriteRecord && org->Unwatched() && orgImp
        && !orgImp->DisableCSVOptimize)
        bm.setReader(std::make_unique<plat::BatchMoveReadAhead>(std::move(reader)));
    else
        bm.setReader(std::move(reader));
    bm.setWriter(std::move(writer));
}

// The move's progress bar, a step a block, over the origin's records (those of the whole file
// when the dataset holds one block of it).
void BatchRun::showMoveProgress(const plat::BatchMove& bm, plat::DataSet* org, TextBlocks* blocks)
{
    if (m_silent || !pm.ProgressBarMove)
        return;
    const qint64 originCount = blocks ? blocks->records() : org->RecordCount();
    const int maximum = int(originCount / bm.CommitCount);
    pm.ProgressBarMove->setRange(0, maximum);
    pm.ProgressBarMove->setPosition(0);
    pm.ProgressBarMove->setVisible(true);
    if (pm.ProgressBar)
        pm.ProgressBar->setRange(0, maximum);
}

BatchRun::MoveCounts BatchRun::execute(plat::BatchMove& bm, bool write)
{
    MoveCounts counts;
    m_progress = 0;
    m_passedOver = 0;
    m_rejected = 0;
    m_refused = 0;
    m_refusedRow = 0;
    if (pm.MemoInfo)
        pm.MemoInfo->AddR(QStringLiteral("Start BatchMove.."), true);
    QCoreApplication::processEvents();
    m_sinceEvents.start();
    // A stop clicked before the move starts leaves it unstarted.
    if (pm.StopImport || pm.StopImport2)
        counts.aborted = true;
    else if (write)
        bm.Execute();
    QCoreApplication::processEvents();
    counts.read = bm.ReadCount();
    counts.inserted = bm.InsertCount();
    counts.deleted = bm.DeleteCount();
    counts.updated = bm.UpdateCount();
    if (counts.updated < 0 || counts.updated > counts.read)
        counts.updated = m_changed;
    counts.aborted = counts.aborted || bm.Aborted();
    return counts;
}

void BatchRun::reportFailure(
    const std::exception& e, plat::BatchMove& bm, plat::DataSet* org, TextBlocks* blocks)
{
    const QString message = QString::fromUtf8(e.what());
    if (pm.MemoInfo) {
        // The blocks before the failed one stay written; the failed one is rolled back. A
        // bulk writer holds blocks back until it commits, and knows which it wrote.
        const bool bulk = m_writer && m_writer->HoldsBlocks();
        const qint64 written = bulk ? m_writer->CommittedRows
                                    : bm.InsertCount() + bm.UpdateCount() + bm.DeleteCount();
        const qint64 first = bulk && m_writer->FailedBlockFirstRow > 0
            ? m_writer->FailedBlockFirstRow
            : bm.BlockFirstRow();
        log(txt("IDS_BM1", "[%1] Blocco dal record %2 non scritto: %3")
                .arg(m_phase)
                .arg(first)
                .arg(message),
            true);
        log(txt("IDS_BM2", "[%1] Record già scritti e confermati: %2").arg(m_phase).arg(written),
            true);
        if (m_run)
            m_run->batchCommitted = written > 0;
    }
    // The origin stays on the refused record, as the record loop leaves it, so that the run's
    // failure names that record (the table's, or the one whose value failed where it was made
    // again).
    const qint64 failedRow = bm.FailedRow() > 0 ? bm.FailedRow() : m_madeFailedRow;
    if (blocks && failedRow > 0 && org->Active()) {
        try {
            showTextRecord(*blocks, failedRow);
        } catch (const std::exception&) {
        }
    }
    if (failedRow > org->RecNoBase() && org->Active()
        && failedRow <= org->RecNoBase() + org->RecordCount()) {
        try {
            org->setRecNo(int(failedRow));
        } catch (const std::exception&) {
        }
    }
    // The error goes on to the phase's failure handling, which tells the user once.
}

void BatchRun::summary(const MoveCounts& counts, const QDateTime& start)
{
    const qint64 processed = counts.read;
    const qint64 skipped = m_passedOver;
    const qint64 discarded = m_rejected + pm.DiscardCount;
    if (pm.LabelInfo)
        pm.LabelInfo->setText(txt("IDS_IM21", "Elaborazione") + QLatin1Char(' ')
            + QString::number(processed) + txt("IDS_IM32", " di ") + QString::number(processed));
    const qint64 leftOut = m_run ? m_run->counts.leftOut : 0;
    const QString line = runtext::summaryLine(m_phase, processed, counts.inserted, counts.updated,
        counts.deleted, discarded, skipped, leftOut);
    // The phase's time from its start, the statements and waits before the move included.
    const QDateTime since = m_run && m_run->start.isValid() ? m_run->start : start;
    const QString time
        = QStringLiteral("Time:") + elapsedText(since.msecsTo(QDateTime::currentDateTime()));
    if (pm.MemoInfo) {
        if (counts.aborted)
            log(txt("IDS_BM3", "[%1] Importazione interrotta: record scritti e confermati %2")
                    .arg(m_phase)
                    .arg(counts.inserted + counts.updated + counts.deleted),
                true);
        log(QStringLiteral("End  BatchMove.."), true);
        log(line, true);
        log(time, true);
    }
    if (m_run) {
        RunContext& run = *m_run;
        run.counts.processed = int(processed);
        run.counts.inserted = int(counts.inserted);
        run.counts.updated = int(counts.updated);
        run.counts.deleted = int(counts.deleted);
        run.counts.discarded = int(discarded);
        run.counts.refused = int(m_refused);
        run.counts.cut = int(m_records.cutRecords);
        // The move ended: what it wrote is committed, the emptying before it with it.
        run.batchCommitted = true;
        run.counts.skipped = int(skipped);
        if (!m_silent) {
            pm.RunSummary << line;
            pm.RunSummary << time;
        }
    }
}

void BatchRun::endMove()
{
    if (!m_silent && pm.ProgressBarMove)
        pm.ProgressBarMove->setVisible(false);
    QCoreApplication::processEvents();
    m_copyFromDestFields.clear();
    m_destinationCopy.clear();
}

void BatchRun::onWriteValue(
    plat::BatchMove& sender, TFDBatchMoveMappingItemQV* item, QVariant& value)
{
    const auto& items = sender.MappingItems();
    // The rule whose value failed: a passed copy fails in the next event's place.
    TTipoRegola failing = item->RuleKind;
    try {
        // A new record: its steps start again.
        if (items.front().get() == item) {
            m_stepsDone = 0;
            m_recordDropped = false;
            m_records.valueRefused = false;
            m_nextItem = 0;
        }
        // The plain copies before this item that had no event of their own.
        for (; m_nextItem < items.size() && items[m_nextItem].get() != item; ++m_nextItem) {
            auto* passed = static_cast<TFDBatchMoveMappingItemQV*>(items[m_nextItem].get());
            if (passed->ValueEvent || m_recordDropped)
                continue;
            if (passed->TypedText) {
                failing = passed->RuleKind;
                tellPassedTyped(m_nextItem, nullptr);
                failing = item->RuleKind;
            } else {
                tellPassedCut(passed);
            }
        }
        m_place = m_nextItem;
        ++m_nextItem;
        if (item->RuleKind != TFDBatchMoveMappingItemQV::KeyItemKind)
            runSteps(item->RulePosition);
        switch (m_recordDropped ? ValueBy::Key : valueByOf(item->RuleKind)) {
        case ValueBy::Key:
            // A key item finds the record; the rules alone write its fields, as in the
            // record loop.
            value = item->Target ? item->Target->Value() : QVariant();
            break;
        case ValueBy::Copy:
            value = writeSingle(item, value);
            break;
        case ValueBy::Writer:
            value = writeByRule(item);
            break;
        case ValueBy::Lookup:
            value = writeLookup(item);
            break;
        case ValueBy::Nothing:
            break;
        }
        if (items.back().get() == item)
            runSteps(INT_MAX);
        // A lookup or an accept-by-lookup test dropped the record; the lookup counted it.
        if (m_recordDropped && m_writer)
            m_writer->SkipRecord = true;
        // A value that did not convert drops its record, counted as discarded, once.
        if (m_records.valueRefused && !m_recordDropped && items.back().get() == item) {
            if (m_writer)
                m_writer->SkipRecord = true;
            ++m_rejected;
            ++m_refused;
        }
    } catch (const std::exception& e) {
        // A value the record loop could not write fails its run: the batch run fails too
        // (the block in hand is rolled back) instead of storing a value that is not the
        // rule's.
        if (pm.MemoInfo) {
            const QString phase = m_run ? m_run->phase : m_phase;
            pm.MemoInfo->AddRBM(QStringLiteral("[E411]") + QString::number(failing)
                + QStringLiteral(" Record [Prg.") + phase + QStringLiteral("].(Rec.Org.No:")
                + QString::number(m_records.orgDs ? m_records.orgDs->RecNo() : 0)
                + QStringLiteral(") ") + QString::fromUtf8(e.what()));
        }
        throw;
    }
}

void BatchRun::onWriteRecord(plat::BatchMove&, bool& skip)
{
    const QString& phase = m_phase;
    pm.MessageText.clear();
    for (const auto& [number, rule] : m_recordRules) {
        Q_UNUSED(number);
        if (rule.Tipo == ::RuleKind::DiscardExisting && m_records.orgDs && m_writer) {
            if (!discardTest(m_records.orgDs, &m_writer->Destination(), rule.Origine,
                    rule.Destinazione, rule.Parametri))
                continue;
            // The duplicate found (the destination stands on it) goes to the duplicates grid,
            // as in the record loop.
            const TImporter* d = pm.GetImporterDest();
            if (plat::DataSet* dup
                = d && d->DataSourceDup ? d->DataSourceDup->dataSet() : nullptr) {
                const plat::DataSet& found = m_writer->Destination();
                dup->Append();
                for (const plat::Field* f : found.Fields())
                    if (plat::Field* g = dup->FindField(f->FieldName()))
                        g->setValue(f->AsVariant());
                dup->Post();
            }
            if (pm.MemoInfo)
                pm.MemoInfo->AddRBM(QStringLiteral("[E43] Record [Prg.") + phase
                    + QStringLiteral("].(Rec.Org.No:") + QString::number(m_records.orgDs->RecNo())
                    + QStringLiteral(") ") + txt("IDS_IM18", "scartato - duplicato"));
            // The first test that discards decides, as in the record loop.
            skip = true;
            ++m_rejected;
            return;
        }
        if (rule.Tipo != ::RuleKind::AcceptOrigin)
            continue;
        if (RuleWriter(pm, m_records)
                .CheckAccetta(rule.Origine, rule.Destinazione, rule.Parametri, false))
            continue;
        if (pm.MemoInfo)
            pm.MemoInfo->AddRBM(QStringLiteral("[E43] Prg.") + phase
                + QStringLiteral("].(Rec.Org.No:")
                + QString::number(m_records.orgDs ? m_records.orgDs->RecNo() : 0)
                + QStringLiteral(") ") + txt("IDS_IM19", "scartato") + QStringLiteral(" - ")
                + rule.Origine + QLatin1Char(' ') + pm.MessageText);
        skip = true;
        ++m_rejected;
        return;
    }
}

void BatchRun::onFindDestRecord(plat::BatchMove& sender, bool& found)
{
    found = false;
    m_records.keyUpdateOnlyEmpty = false;
    const tRegola* key = m_keyRule;
    if (!key || !m_writer)
        return;
    bool append = false;
    bool onlyEmpty = false;
    // The counterpart is found as the record loop finds it when it walks the origin.
    RuleWriter(pm, m_records)
        .CheckRegolaUpdate(&m_writer->Destination(), key->Origine, key->Destinazione,
            key->Parametri, found, append, onlyEmpty);
    m_records.keyUpdateOnlyEmpty = found && onlyEmpty;
    const int type = m_updateType;
    if ((found && type == 2) || (!found && !append))
        ++m_passedOver;
    if (found) {
        // The lines the record loop writes for each record it updates or deletes.
        if (pm.MemoInfo && type != 2) {
            const int n = ++m_changedLines;
            if (type == 3)
                pm.MemoInfo->AddR(
                    plat::Lang::tr(QStringLiteral("F16"), QStringLiteral("Cancellati"))
                    + QStringLiteral(": ") + QString::number(n));
            else
                pm.MemoInfo->AddR(txt("IDS_IM20", "Aggiornamento record")
                    + QStringLiteral(" dest.N.") + QString::number(m_writer->Destination().RecNo())
                    + QStringLiteral(" modificati:") + QString::number(n));
        }
        return;
    }
    if (pm.MemoInfo
        && (sender.Mode == plat::BatchMoveMode::dmUpdate
            || sender.Mode == plat::BatchMoveMode::dmDelete)) {
        const TImporter* o = pm.GetImporterOrg();
        const TImporter* d = pm.GetImporterDest();
        pm.MemoInfo->AddR(QStringLiteral("[E193] ") + m_destKeyFields
                + QStringLiteral(" not found:RecNo")
                + QString::number(m_records.orgDs ? m_records.orgDs->RecNo() : 0) + QLatin1Char('-')
                + (o ? o->GetActiveTableName() : QString()) + QLatin1Char('/')
                + (d ? d->GetActiveTableName() : QString()),
            false);
    }
}

void BatchRun::onProgress(plat::BatchMove& sender)
{
    const bool silent = m_silent;
    if (!silent && pm.ProgressBarMove) {
        ++m_progress;
        pm.ProgressBarMove->setPosition(m_progress);
        if (pm.ProgressBar)
            pm.ProgressBar->setPosition(m_progress);
        if (pm.LabelInfo)
            pm.LabelInfo->setText(txt("IDS_IM21", "Elaborazione") + QLatin1Char(' ')
                + QString::number(qint64(m_progress) * sender.CommitCount) + txt("IDS_IM32", " di ")
                + QString::number(m_run && m_run->originBlocks ? m_run->originBlocks->records()
                        : m_records.orgDs                      ? m_records.orgDs->RecordCount()
                                                               : 0));
    }
    // The window gets its events (and the stop button its click) at most every 100 ms.
    if (!m_sinceEvents.isValid() || m_sinceEvents.elapsed() >= 100) {
        QCoreApplication::processEvents();
        m_sinceEvents.restart();
    }
    // The stop button ends the move at the block in hand.
    if (pm.StopImport || pm.StopImport2)
        sender.AbortJob();
}

void BatchRun::onCheckChange(TFDBatchMoveDataSetWriterQV& sender)
{
    if (changedFields(&sender.DataSet()))
        ++m_changed;
    else
        sender.AsChange = false;
}

bool BatchRun::changedFields(plat::DataSet* dataSet) const
{
    const QStringList names = plat::tokens(m_changeCheckFields, QLatin1Char(';'));
    if (names.isEmpty())
        return true;
    bool any = false;
    for (const QString& name : names) {
        const QString field = plat::Trim(name);
        if (field.isEmpty())
            continue;
        any = true;
        if (changedField(dataSet, field))
            return true;
    }
    return !any;
}

bool BatchRun::changedField(plat::DataSet* dataSet, const QString& name)
{
    const plat::Field* f = dataSet->FieldByName(name);
    const QVariant now = f->IsNull() ? QVariant() : f->Value();
    const QVariant old = f->OldValue();
    const bool nowNull = !now.isValid() || now.isNull();
    const bool oldNull = !old.isValid() || old.isNull();
    switch (f->DataType()) {
    case plat::FieldType::ftString:
    case plat::FieldType::ftWideString:
        return now.toString().trimmed() != old.toString().trimmed();
    case plat::FieldType::ftFloat:
    case plat::FieldType::ftCurrency:
    case plat::FieldType::ftBCD:
    case plat::FieldType::ftVarBytes:
    case plat::FieldType::ftFMTBcd:
        if (nowNull || oldNull)
            return nowNull != oldNull;
        return now.toDouble() != old.toDouble();
    default:
        if (nowNull || oldNull)
            return nowNull != oldNull;
        return now != old;
    }
}

int BatchRun::setRules(plat::BatchMove* bm, bool update)
{
    bm->MappingItems().clear();
    int counted = 0;

    m_ruleOrder.clear();
    if (RuleListModel* list = pm.ListBoxRegole()) {
        for (int i = 0; i < list->Count(); ++i)
            m_ruleOrder.push_back(pm.GetIndexRegola(list->ItemText(i)));
    } else {
        for (const auto& [number, rule] : pm.MapRegole) {
            Q_UNUSED(rule);
            m_ruleOrder.push_back(number);
        }
    }
    m_ruleOrder.push_back(0);

    if (update) {
        // Key items come first. Each counts, so that an update run whose only rule is the
        // key update still runs (a delete by a composite key deletes as the record loop
        // does).
        const QStringList orgKeys = m_originKeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        const QStringList destKeys = m_destKeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (int j = 0; j < destKeys.size(); ++j) {
            auto* item = new TFDBatchMoveMappingItemQV(*bm);
            item->SourceFieldName = orgKeys.value(j, destKeys[j]).trimmed();
            item->SourceExpression = QStringLiteral("1");
            item->DestinationFieldName = destKeys[j].trimmed();
            item->SetIndex(j);
            item->RulePosition = j;
            ++counted;
        }
    }

    m_recordRules.clear();
    m_copyFromDestFields.clear();
    m_orgSubRules.clear();
    m_destSubRules.clear();
    bool recordEvents = false;
    for (size_t i = 0; i + 1 < m_ruleOrder.size(); ++i) {
        const int number = m_ruleOrder[i];
        auto it = pm.MapRegole.find(number);
        if (it == pm.MapRegole.end() || !it->second.Attiva)
            continue;
        const tRegola& r = it->second;
        const int position = int(i) + 1;
        switch (mappingOf(r.Tipo)) {
        case batchkinds::Mapping::CopyItem:
            addSingleItem(position, number, bm, r.Origine, r.Destinazione, r.Parametri, update);
            ++counted;
            break;
        case batchkinds::Mapping::ValueItem:
            addValueItem(position, r.Tipo, number, bm, r.Destinazione);
            ++counted;
            break;
        case batchkinds::Mapping::FixedItem:
            addFixedItem(position, number, bm, r.Destinazione, r.Parametri);
            ++counted;
            break;
        case batchkinds::Mapping::RecordTest:
            m_recordRules[number] = tRegola(r.Tipo, r.Origine, r.Destinazione, r.Parametri,
                r.Colore, QStringLiteral("Tahoma"), true);
            recordEvents = true;
            break;
        case batchkinds::Mapping::StringEdit: {
            const int side = plat::tokenAt(r.Parametri, plat::marks::TokenEnd, 1).trimmed().toInt();
            OtherRules& entry = (side == 1 ? m_destSubRules : m_orgSubRules)[r.Origine];
            if (entry.Numbers.empty())
                entry.Tipo = r.Tipo;
            entry.Numbers.push_back(number);
            entry.Positions.push_back(position);
            break;
        }
        case batchkinds::Mapping::RepeatFields:
            // Several rules add up: each one's fields repeat their previous value.
            for (const QString& f : r.Origine.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                if (!plat::Trim(f).isEmpty())
                    m_copyFromDestFields << plat::Trim(f);
            break;
        case batchkinds::Mapping::None:
            break;
        }
    }
    if (recordEvents)
        bm->OnWriteRecord = [this](plat::BatchMove& move, plat::BatchMoveAction& action) {
            bool skip = false;
            onWriteRecord(move, skip);
            if (skip)
                action = plat::BatchMoveAction::paSkip;
        };
    bm->OnWriteValue
        = [this](plat::BatchMove& move, plat::BatchMoveMappingItem& item, QVariant& value) {
              onWriteValue(move, static_cast<TFDBatchMoveMappingItemQV*>(&item), value);
          };
    return counted;
}

void BatchRun::addSingleItem(int position, int number, plat::BatchMove* bm, const QString& origine,
    const QString& destinazione, const QString& parametri, bool update)
{
    auto* item = new TFDBatchMoveMappingItemQV(*bm);
    item->RuleNumber = number;
    item->RulePosition = position;
    item->RuleKind = kindNumber(::RuleKind::CopyFields);
    item->UpdateProject = update;
    item->Parameters = parametri;
    const QStringList tok = plat::tokens(parametri, plat::marks::JoinMark);
    auto flag = [&](int n) { return tok.size() >= n && plat::tokenFlag(tok[n - 1]); };
    item->FormatText = tok.isEmpty() || tok[0] == QLatin1String("0") ? QString() : tok[0];
    item->TrimValue = flag(2);
    item->OnlyIfEmpty = flag(3);
    item->IgnoreInUpdate = flag(5);
    item->AppendValue = flag(6);
    item->PrependValue = flag(7);
    const qsizetype mark = destinazione.indexOf(plat::marks::JoinMark);
    item->DestinationFieldName = mark < 0 ? destinazione : destinazione.left(mark);

    QString o = origine;
    const qsizetype first = o.indexOf(plat::marks::JoinMark);
    if (first >= 0 && first == o.size() - 1)
        o.chop(1);
    item->MultiField = o.contains(plat::marks::JoinMark);
    if (!item->MultiField) {
        item->SourceFieldName = o;
        return;
    }
    auto names = std::make_unique<QStringList>();
    plat::DataSet* org = m_records.orgDs;
    for (const QString& part : o.split(plat::marks::JoinMark)) {
        if (item->FormatText == QLatin1String(" ") && !(org && org->FindField(part)))
            item->JoinText = part;
        else
            *names << part;
    }
    item->SourceFieldName = names->value(0);
    item->SourceFields = std::move(names);
}

void BatchRun::addFixedItem(int position, int number, plat::BatchMove* bm,
    const QString& destinazione, const QString& parametri)
{
    auto* item = new TFDBatchMoveMappingItemQV(*bm);
    // The fixed-value writer decides what is stored; the constant is only a start value
    // (never parsed as an expression, so a variable's text cannot change anything).
    QString value = plat::tokenAt(parametri, plat::marks::TokenEnd, 1);
    value.replace(QLatin1Char('\''), QStringLiteral("''"));
    item->SourceExpression = QLatin1Char('\'') + value + QLatin1Char('\'');
    item->DestinationFieldName = destinazione;
    item->RuleNumber = number;
    item->RulePosition = position;
    item->RuleKind = kindNumber(::RuleKind::FixedValue);
}

void BatchRun::addValueItem(
    int position, TTipoRegola kind, int number, plat::BatchMove* bm, const QString& destinazione)
{
    auto* item = new TFDBatchMoveMappingItemQV(*bm);
    item->RuleNumber = number;
    item->RulePosition = position;
    item->RuleKind = kind;
    item->DestinationFieldName = destinazione;
    item->SourceExpression = QStringLiteral("1");
}

QVariant BatchRun::writeSingle(TFDBatchMoveMappingItemQV* item, const QVariant& value)
{
    plat::Field* target = item->Target;
    // A key update that fills only empty fields leaves a field that holds a value.
    if (m_records.keyUpdateOnlyEmpty && target && !target->IsNull())
        return current(target);
    if (item->Direct) {
        if (!value.isValid() || value.isNull())
            return current(target);
        // The writer cuts it as the field would; told here, in the copy's place.
        if (item->AsText) {
            tellPassedCut(item);
            return value;
        }
        if (item->TypedText) {
            QVariant made = value;
            tellPassedTyped(m_place, &made);
            return made;
        }
        // A text longer than its field is cut as the field copy cuts it.
        if (plat::isSizedTextType(target->DataType()) && target->Size() > 0) {
            const QString text = value.toString();
            if (text.size() > target->Size()) {
                RuleWriter(pm, m_records).CutValue(target->FieldName(), text);
                return TypeConversion::Cut(text, target->Size(), item->TextTrim);
            }
        }
        return value;
    }
    if (!item->Single)
        return current(target);
    const SingleFieldRule& single = *item->Single;
    if (!item->RepeatPrevious) {
        RuleWriter(pm, m_records).WriteRegolaSingle(single);
        return current(single.target ? single.target : target);
    }
    // Kind 71: an empty origin value (null, or an empty text as a delimited file gives it)
    // repeats what the copy wrote for the previous record.
    const QString key = single.target->FieldName().toUpper();
    if (single.source->IsNull() || single.source->AsString().isEmpty()) {
        const auto previous = m_destinationCopy.find(key);
        if (previous != m_destinationCopy.end()) {
            // Into the composed record too, where the writer takes it from.
            single.target->setValue(previous->second);
            return previous->second;
        }
    }
    RuleWriter(pm, m_records).WriteRegolaSingle(single);
    QVariant stored = current(single.target);
    if (!stored.isNull())
        m_destinationCopy[key] = stored;
    return stored;
}

// A plain copy whose value goes to the table as read: the log line of the text that does not
// fit its field, as writeSingle tells it (the writer cuts the text).
void BatchRun::tellPassedCut(TFDBatchMoveMappingItemQV* item)
{
    const plat::Field* target = item->Target;
    const plat::Field* source = item->Single ? item->Single->source : nullptr;
    if (!target || !source || !plat::isSizedTextType(target->DataType()) || target->Size() <= 0
        || source->IsNull())
        return;
    // A number or a date goes as the text the copy makes of it.
    if (item->AsText) {
        const QString value
            = TypeConversion::CopyText(*source, pm.FormatSettingOrigine, plat::formatSettings());
        if (value.size() > target->Size())
            RuleWriter(pm, m_records).CutValue(target->FieldName(), value);
        return;
    }
    plat::TextRef text;
    // A text of no more bytes or UTF-16 units than the size has no more characters either.
    if (source->currentText(text) && text.length <= target->Size())
        return;
    const QString value = source->AsString();
    if (value.size() > target->Size())
        RuleWriter(pm, m_records).CutValue(target->FieldName(), value);
}

void BatchRun::tellPassedTyped(size_t place, QVariant* value)
{
    const plat::BatchCell* cell = m_move ? m_move->SourceCell(place) : nullptr;
    if (!cell || cell->kind != plat::BatchCell::Text)
        return;
    plat::BatchCell made;
    // The refusal's line sets the record's refusal, which its last value event counts.
    if (typedTextValue(m_records.orgDs ? m_records.orgDs->RecNo() : 0, place, *cell, made) && value)
        *value = made.toVariant();
}

// Items whose writer reads the origin's record and writes only its own field, made on other
// threads (ValueLanes): an expression of the origin, a substring, an increment, a mixed text
// or a series of an origin field, a content rule on origin fields.
void BatchRun::makeLanes(plat::BatchMove& bm, plat::DataSet* org, bool update)
{
    auto* origin = dynamic_cast<plat::MemTable*>(org);
    // A key update composes the found record; a string edit may change the origin's; a
    // filtered origin's cursors would run its filter (and its handler) on the other threads.
    if (update || !m_steps.empty() || !origin || !m_records.destDs || origin->Filtered()
        || origin->OnFilterRecord())
        return;
    const auto laneKind = [](const tRegola& r) { return readsOriginRecordOnly(r); };
    const auto& items = bm.MappingItems();
    std::map<QString, int> writers; // by destination field: the items that give it
    for (const auto& base : items)
        ++writers[static_cast<const TFDBatchMoveMappingItemQV*>(base.get())
                      ->DestinationFieldName.trimmed()
                      .toUpper()];
    std::vector<ValueLanes::Item> lanes;
    for (size_t place = 0; place < items.size(); ++place) {
        const auto* item = static_cast<const TFDBatchMoveMappingItemQV*>(items[place].get());
        if (!item->ValueEvent || valueByOf(item->RuleKind) != ValueBy::Writer)
            continue;
        const auto it = pm.MapRegole.find(item->RuleNumber);
        if (it == pm.MapRegole.end() || it->second.Tipo != item->RuleKind || !laneKind(it->second)
            || writers[item->DestinationFieldName.trimmed().toUpper()] != 1)
            continue;
        if (ValueWriter write = valueWriterOf(item->RuleKind))
            lanes.push_back({ place, &it->second, write });
    }
    m_lanes = ValueLanes::make(pm, m_phase, *origin, *m_records.destDs, std::move(lanes));
}

void BatchRun::prepareMadeValues(plat::BatchMove& bm, plat::BatchMoveDataSetReader& reader,
    TFDBatchMoveDataSetWriterQV& writer, plat::DataSet* org, bool update)
{
    m_made.reset();
    m_madeFailedRow = 0;
    auto* origin = dynamic_cast<plat::MemTable*>(org);
    // As for the values made ahead (makeLanes): no key update, no record steps, an origin no
    // filter reads; and no record test, no lookup, no secondary rule of a value's field.
    // Only where the origin is read ahead, on a thread of its own: otherwise the values made
    // ahead (makeLanes) spread over more threads.
    const TImporter* orgImp = pm.GetImporterOrg();
    if (!m_run || !m_run->originBlocks || !org->Unwatched() || !orgImp
        || orgImp->DisableCSVOptimize)
        return;
    if (update || !writer.Bulk() || !m_steps.empty() || !origin || origin->Filtered()
        || origin->OnFilterRecord() || !m_recordRules.empty() || !m_orgSubRules.empty()
        || !m_records.destDs || bm.MappingItems().empty())
        return;
    const auto& items = bm.MappingItems();
    std::map<QString, int> writers; // by destination field: the items that give it
    for (const auto& base : items)
        ++writers[static_cast<const TFDBatchMoveMappingItemQV*>(base.get())
                      ->DestinationFieldName.trimmed()
                      .toUpper()];
    auto made = std::make_shared<MadeValues>();
    made->destination.CopyDataSet(*m_records.destDs, plat::coStructure);
    made->destination.Append();
    made->again.CopyDataSet(*m_records.destDs, plat::coStructure);
    made->again.Append();
    made->originAgain.CopyDataSet(*org, plat::coStructure);
    made->originAgain.Append();
    made->originAgain.Post();
    made->valueAt.assign(items.size(), -1);
    for (size_t place = 0; place < items.size(); ++place) {
        const auto* item = static_cast<const TFDBatchMoveMappingItemQV*>(items[place].get());
        if (item->Direct)
            continue;
        const QString field = item->DestinationFieldName.trimmed().toUpper();
        const auto it = pm.MapRegole.find(item->RuleNumber);
        if (it == pm.MapRegole.end() || it->second.Tipo != item->RuleKind || !item->Target
            || writers[field] != 1 || m_destSubRules.count(field) > 0
            || m_copyFromDestFields.contains(field, Qt::CaseInsensitive))
            return;
        const tRegola& rule = it->second;
        MadeValues::Value v;
        v.place = place;
        v.rule = &rule;
        v.write = valueWriterOf(rule.Tipo);
        v.target = made->destination.FindField(item->Target->FieldName());
        v.again = made->again.FindField(item->Target->FieldName());
        if (!v.write || !v.target || !v.again)
            return;
        if (rule.Tipo == ::RuleKind::FixedValue) {
            // The same value for every record: made once, here, unless its writer would tell
            // something or its value is the day's.
            if (ruleparams::FixedValueParams::decode(rule.Parametri).option != 0)
                return;
            RunRecords records;
            records.orgDs = org;
            records.destDs = &made->destination;
            records.phase = m_phase;
            records.quiet = true;
            v.target->Clear();
            try {
                RuleWriter w(pm, records);
                v.write(w, rule);
            } catch (...) {
                return;
            }
            if (records.valueRefused || records.quietLines > 0)
                return;
            v.constant = true;
            v.value = current(v.target);
            if (v.value.typeId() == QMetaType::QString && !v.value.toString().isEmpty()) {
                v.text = v.value.toString();
                v.value = QString::fromRawData(v.text.constData(), v.text.size());
                // (A text that its UTF-8 does not give back whole keeps going as a value.)
                if (const QByteArray utf8 = v.text.toUtf8(); QString::fromUtf8(utf8) == v.text)
                    v.utf8.assign(utf8.constData(), size_t(utf8.size()));
            }
        } else if (!readsOriginRecordOnly(rule) || valueByOf(rule.Tipo) != ValueBy::Writer) {
            return;
        }
        made->valueAt[place] = int(made->values.size());
        made->values.push_back(v);
    }
    if (made->values.empty())
        return;
    made->records.destDs = &made->destination;
    made->records.phase = m_phase;
    made->records.quiet = true;
    std::vector<ValueLanes::Item> lanes;
    for (const MadeValues::Value& v : made->values)
        if (!v.constant)
            lanes.push_back({ v.place, v.rule, v.write });
    made->lanes = ValueLanes::make(pm, m_phase, *origin, *m_records.destDs, std::move(lanes), true);
    // A cell that is the empty text asks for its value to be made again; a value that is a text
    // of some characters goes as its UTF-8 in a text cell (made once for a constant, on the
    // lanes' threads for the others), as the writers would send it.
    static const char kAgain[] = "";
    TImportManager& manager = pm;
    for (size_t k = 0; k < made->values.size(); ++k) {
        const MadeValues::Value& v = made->values[k];
        auto* item = static_cast<TFDBatchMoveMappingItemQV*>(items[v.place].get());
        const QString name = QStringLiteral("\x01made%1").arg(v.place);
        item->SourceFieldName = name;
        item->SourceExpression.clear();
        item->Direct = true;
        reader.MadeCells.push_back({ name,
            [m = made, k, &manager](plat::DataSet& record, qint64 rowNo, plat::BatchCell& cell) {
                const MadeValues::Value& v = m->values[k];
                std::string_view text;
                if (v.constant && !v.utf8.empty())
                    text = v.utf8;
                QVariant value = text.empty() ? v.value : QVariant();
                bool ok = v.constant || (m->lanes && m->lanes->take(v.place, value, text));
                if (ok && !text.empty()) {
                    if (cell.kind == plat::BatchCell::Value)
                        cell.value = QVariant();
                    cell.kind = plat::BatchCell::Text;
                    cell.text = text.data();
                    cell.size = qsizetype(text.size());
                    return;
                }
                if (!ok) {
                    m->records.orgDs = &record;
                    m->records.valueRefused = false;
                    m->records.quietLines = 0;
                    v.target->Clear();
                    try {
                        RuleWriter w(manager, m->records);
                        v.write(w, *v.rule);
                        ok = !m->records.valueRefused && m->records.quietLines == 0;
                    } catch (...) {
                        ok = false;
                    }
                    if (ok)
                        value = current(v.target);
                }
                if (!ok) {
                    m->copyRecord(record, rowNo);
                    cell.value = QVariant();
                    cell.kind = plat::BatchCell::Text;
                    cell.text = kAgain;
                    cell.size = 0;
                    return;
                }
                cell.kind = value.isValid() ? plat::BatchCell::Value : plat::BatchCell::Null;
                cell.value = std::move(value);
            } });
    }
    m_made = std::move(made);
}

void BatchRun::handMadeValuesBack(TFDBatchMoveDataSetWriterQV& writer)
{
    if (!m_made)
        return;
    if (writer.TypedValues.size() < m_made->valueAt.size())
        writer.TypedValues.resize(m_made->valueAt.size(), false);
    for (const MadeValues::Value& v : m_made->values)
        writer.TypedValues[v.place] = true;
    writer.OnTypedText
        = [this](qint64 rowNo, size_t place, const plat::BatchCell& text, plat::BatchCell& value) {
              if (m_made && place < m_made->valueAt.size() && m_made->valueAt[place] >= 0) {
                  // A value made as its text; only the empty text asks to be made again.
                  if (text.size > 0) {
                      value = text;
                      return true;
                  }
                  return madeAgain(rowNo, place, value);
              }
              return typedTextValue(rowNo, place, text, value);
          };
}

bool BatchRun::madeAgain(qint64 rowNo, size_t place, plat::BatchCell& value)
{
    MadeValues& made = *m_made;
    const MadeValues::Value& v = made.values[size_t(made.valueAt[place])];
    MadeValues::Copy copy;
    {
        const std::lock_guard<std::mutex> lock(made.mutex);
        // The copies of the rows before this one are done with.
        while (!made.copies.empty() && made.copies.begin()->first < rowNo)
            made.copies.erase(made.copies.begin());
        const auto it = made.copies.find(rowNo);
        if (it == made.copies.end())
            throw plat::Error(QStringLiteral("The origin record %1 was not kept").arg(rowNo));
        copy = it->second;
    }
    plat::MemTable& origin = made.originAgain;
    origin.First();
    origin.Edit();
    for (qsizetype i = 0; i < copy.values.size() && i < qsizetype(origin.Fields().size()); ++i)
        origin.Fields()[size_t(i)]->setValue(copy.values[i]);
    origin.Post();
    origin.setRecNoBase(copy.recNo - 1);
    // The writer runs on the record as the value event would run it, telling what it tells.
    struct Records {
        RunRecords& records;
        plat::DataSet* org;
        plat::DataSet* dest;
        ~Records()
        {
            records.orgDs = org;
            records.destDs = dest;
        }
    } restore { m_records, m_records.orgDs, m_records.destDs };
    m_records.orgDs = &origin;
    m_records.destDs = &made.again;
    m_records.valueRefused = false;
    v.again->Clear();
    try {
        RuleWriter w(pm, m_records);
        v.write(w, *v.rule);
    } catch (const std::exception& e) {
        m_madeFailedRow = rowNo;
        if (pm.MemoInfo)
            pm.MemoInfo->AddRBM(QStringLiteral("[E411]") + QString::number(v.rule->Tipo)
                + QStringLiteral(" Record [Prg.") + (m_run ? m_run->phase : m_phase)
                + QStringLiteral("].(Rec.Org.No:") + QString::number(copy.recNo)
                + QStringLiteral(") ") + QString::fromUtf8(e.what()));
        throw;
    }
    if (m_records.valueRefused) {
        m_records.valueRefused = false;
        if (m_refusedRow != rowNo) {
            m_refusedRow = rowNo;
            ++m_rejected;
            ++m_refused;
        }
        return false;
    }
    value.value = current(v.again);
    value.kind = value.value.isValid() ? plat::BatchCell::Value : plat::BatchCell::Null;
    return true;
}

QVariant BatchRun::writeByRule(TFDBatchMoveMappingItemQV* item)
{
    auto it = pm.MapRegole.find(item->RuleNumber);
    if (it == pm.MapRegole.end() || it->second.Tipo != item->RuleKind)
        return current(item->Target);
    // Made ahead: the value goes into the field the writer would have written.
    if (QVariant made; item->Target && m_lanes && m_lanes->take(m_place, made)) {
        if (made.isValid())
            item->Target->setAsVariant(made);
        else
            item->Target->Clear();
        return current(item->Target);
    }
    if (ValueWriter write = valueWriterOf(item->RuleKind)) {
        RuleWriter w(pm, m_records);
        write(w, it->second);
    }
    return current(item->Target);
}

QVariant BatchRun::writeLookup(TFDBatchMoveMappingItemQV* item)
{
    auto it = pm.MapRegole.find(item->RuleNumber);
    if (it != pm.MapRegole.end() && it->second.Tipo == ::RuleKind::Lookup
        && !RuleWriter(pm, m_records)
                .WriteRegolaLookup(it->second.Origine, it->second.Destinazione,
                    it->second.Parametri, false, nullptr, true))
        m_recordDropped = true;
    return current(item->Target);
}

// The origin fields whose cells carry the text of their copies into text fields: a number's
// or a date's text, or a text trimmed. A field that another plain copy reads as its value (or
// as its text as it stands, or that a copy of another form reads first) keeps its cell, and
// those copies go through the record.
void BatchRun::textCells(
    plat::BatchMove* bm, plat::BatchMoveDataSetReader& reader, TFDBatchMoveDataSetWriterQV& writer)
{
    const auto& items = bm->MappingItems();
    auto formed = [](const TFDBatchMoveMappingItemQV* item) {
        return item->AsText || item->TextTrim || item->TypedText;
    };
    auto readsValue = [&](const QString& source) {
        return std::any_of(items.begin(), items.end(), [&](const auto& base) {
            const auto* other = static_cast<const TFDBatchMoveMappingItemQV*>(base.get());
            return other->Direct && !formed(other)
                && other->SourceFieldName.compare(source, Qt::CaseInsensitive) == 0;
        });
    };
    const QStringList names = reader.fieldNames();
    reader.TextForms.assign(size_t(names.size()), {});
    reader.TextParts.assign(size_t(names.size()), {});
    // By origin field: the item whose form its cell carries.
    std::vector<const TFDBatchMoveMappingItemQV*> formOf(size_t(names.size()), nullptr);
    auto sameForm = [](const TFDBatchMoveMappingItemQV* a, const TFDBatchMoveMappingItemQV* b) {
        if (a->TypedText || b->TypedText)
            return a->TypedText && b->TypedText && a->Target->DataType() == b->Target->DataType();
        return a->AsText == b->AsText && a->TextTrim == b->TextTrim
            && (!a->TextTrim
                || TypeConversion::TextCopyLimit(*a->Target)
                    == TypeConversion::TextCopyLimit(*b->Target));
    };
    for (size_t place = 0; place < items.size(); ++place) {
        auto* item = static_cast<TFDBatchMoveMappingItemQV*>(items[place].get());
        if (!formed(item))
            continue;
        qsizetype at = -1;
        for (qsizetype i = 0; i < names.size() && at < 0; ++i)
            if (names[i].compare(item->SourceFieldName, Qt::CaseInsensitive) == 0)
                at = i;
        if (at < 0 || readsValue(item->SourceFieldName) || !item->Target
            || (formOf[size_t(at)] && !sameForm(formOf[size_t(at)], item))) {
            item->AsText = false;
            item->TextCopy = false;
            item->TextTrim = false;
            item->TypedText = false;
            item->Direct = false;
            item->SourceExpression = QStringLiteral("1");
            writer.Composed[place] = true;
            continue;
        }
        if (formOf[size_t(at)])
            continue;
        formOf[size_t(at)] = item;
        // Its value is made once the path is known (typedValueCells).
        if (item->TypedText)
            continue;
        if (item->TextTrim) {
            const int limit = TypeConversion::TextCopyLimit(*item->Target);
            reader.TextForms[size_t(at)] = [limit](const plat::Field& f, std::string& out) {
                return TypeConversion::AppendTextCopy(out, f, true, limit);
            };
            // A text stored as UTF-8 is the part of its bytes the trim keeps, not copied.
            reader.TextParts[size_t(at)] = { &TypeConversion::TrimmedTextBounds, limit };
            continue;
        }
        const plat::FormatSettings& origin = pm.FormatSettingOrigine;
        const plat::FormatSettings& program = plat::formatSettings();
        reader.TextForms[size_t(at)] = [&origin, &program](const plat::Field& f, std::string& out) {
            TypeConversion::AppendCopyText(out, f, origin, program);
            return true;
        };
    }
}

void BatchRun::prepareRecordSteps(plat::BatchMove* bm, TFDBatchMoveDataSetWriterQV* writer)
{
    m_steps.clear();
    m_stepsDone = 0;
    m_recordDropped = false;
    for (size_t i = 0; i + 1 < m_ruleOrder.size(); ++i) {
        auto it = pm.MapRegole.find(m_ruleOrder[i]);
        if (it == pm.MapRegole.end() || !it->second.Attiva || !recordStepKind(it->second.Tipo))
            continue;
        m_steps.push_back({ int(i) + 1, m_ruleOrder[i] });
    }
    // A plain assignment reaches the record only when the writer stores it, after every value
    // writer ran: it would store the value read before an origin edit, over a value that a
    // later rule put into its field in place or that another item gives the same field, and
    // a writer that reads the destination record (an expression, a condition, an increment, an
    // only-if-empty value) would not see it.
    // A constant, a counter, an increment, a part of an origin field (a substring, a series, a
    // mixed text), a content rule on origin fields and an expression, on the origin's record,
    // read nothing of the destination record but their own field (which no other item gives).
    auto readsOtherFields = [this](const TFDBatchMoveMappingItemQV& item) {
        const auto rule = [&]() -> const tRegola* {
            const auto it = pm.MapRegole.find(item.RuleNumber);
            return it == pm.MapRegole.end() ? nullptr : &it->second;
        };
        switch (item.RuleKind) {
        case TFDBatchMoveMappingItemQV::KeyItemKind:
        case kindNumber(::RuleKind::CopyFields):
        case kindNumber(::RuleKind::AutoIncrement):
        case kindNumber(::RuleKind::FixedValue):
        case kindNumber(::RuleKind::Increment):
        case kindNumber(::RuleKind::Substring):
            return false;
        case kindNumber(::RuleKind::Expression): {
            const tRegola* r = rule();
            return !r || r->Origine == QStringLiteral("2");
        }
        case kindNumber(::RuleKind::MixedText): {
            const tRegola* r = rule();
            return !r || ruleparams::MixedTextParams::decode(r->Parametri).useDestination;
        }
        case kindNumber(::RuleKind::ContentCondition): {
            const tRegola* r = rule();
            return !r || contentReadsDestination(r->Parametri);
        }
        case kindNumber(::RuleKind::Series): {
            const tRegola* r = rule();
            return !r || ruleparams::SeriesParams::decode(r->Parametri).useDestination;
        }
        default:
            return true;
        }
    };
    bool readsRecord = false;
    QSet<QString> targets;
    for (const auto& base : bm->MappingItems()) {
        const auto* item = static_cast<const TFDBatchMoveMappingItemQV*>(base.get());
        if (readsOtherFields(*item))
            readsRecord = true;
        if (item->RuleKind == TFDBatchMoveMappingItemQV::KeyItemKind)
            continue;
        const QString target = item->DestinationFieldName.toUpper();
        if (targets.contains(target))
            readsRecord = true;
        targets.insert(target);
    }
    // A string edit of the destination record changes one of its fields (an extract between
    // markers also reads the field it extracts from): the items that give those fields go
    // through the record, the others pass as they were read. An edit of the origin's record
    // (which posts it, while the cells read of it are in flight), of any other kind, or made
    // for a lookup, keeps every item in the record.
    bool stepsReadAll = false;
    QSet<QString> destEdited;
    for (const Step& step : m_steps) {
        const tRegola& rule = pm.MapRegole.at(step.number);
        QStringList fields { rule.Origine };
        switch (rule.Tipo) {
        case kindNumber(::RuleKind::Replace):
        case kindNumber(::RuleKind::DeleteChars):
        case kindNumber(::RuleKind::CutText):
        case kindNumber(::RuleKind::PadText):
        case kindNumber(::RuleKind::LetterCase):
            break;
        case kindNumber(::RuleKind::ExtractBetween):
            fields << ruleparams::ExtractBetweenParams::decode(rule.Parametri).field;
            break;
        default:
            stepsReadAll = true;
            continue;
        }
        const auto target = ruleparams::TextRuleTarget::decode(rule.Parametri);
        if (target.fromLookup || !target.onDestination)
            stepsReadAll = true;
        for (const QString& f : fields)
            destEdited.insert(f.trimmed().toUpper());
    }
    const auto inPlace = [&](const TFDBatchMoveMappingItemQV& item) {
        return readsRecord || stepsReadAll
            || destEdited.contains(item.DestinationFieldName.trimmed().toUpper());
    };
    writer->Composed.assign(bm->MappingItems().size(), false);
    for (size_t i = 0; i < bm->MappingItems().size(); ++i) {
        auto* item = static_cast<TFDBatchMoveMappingItemQV*>(bm->MappingItems()[i].get());
        // A key item writes nothing: its field keeps the found record's value, or what a
        // destination edit made of it.
        if (item->RuleKind == TFDBatchMoveMappingItemQV::KeyItemKind) {
            writer->Composed[i] = true;
            continue;
        }
        if (item->Direct && inPlace(*item)) {
            item->Direct = false;
            item->AsText = false;
            item->TextCopy = false;
            item->TextTrim = false;
            item->TypedText = false;
            item->SourceExpression = QStringLiteral("1");
        }
        writer->Composed[i] = !item->Direct;
    }
}

void BatchRun::runSteps(int beforePosition)
{
    while (m_stepsDone < m_steps.size() && m_steps[m_stepsDone].position < beforePosition) {
        const Step step = m_steps[m_stepsDone++];
        // A dropped record is not composed further.
        if (m_recordDropped)
            continue;
        auto it = pm.MapRegole.find(step.number);
        if (it == pm.MapRegole.end())
            continue;
        if (StepWriter step = stepWriterOf(it->second.Tipo)) {
            RuleWriter w(pm, m_records);
            if (!step(w, it->second))
                m_recordDropped = true;
        }
    }
}

bool BatchRun::discardTest(plat::DataSet* org, plat::DataSet* dest, const QString& orgField,
    const QString& destField, const QString& params)
{
    const plat::Field* of = org->FieldByName(orgField);
    const plat::Field* df = dest->FieldByName(destField);
    const QStringList tok = plat::tokens(params, kDupSep);
    bool found = false;
    QString key;
    if (!tok.isEmpty()) {
        key = trimmedKey(of->AsString());
        bool isInt = false;
        const int n = tok[0].trimmed().toInt(&isInt);
        if (isInt && pm.GetTipoCampo(*of) == 0 && pm.GetTipoCampo(*df) == 0 && n > 0
            && n < key.size())
            key = trimmedKeyRight(key.left(n));
        found = !key.isEmpty() && dest->Locate(destField, key, plat::loCaseInsensitive);
    } else if (!of->IsNull()) {
        // Without parameters the typed value is looked for as the record loop looks for it, an
        // empty text included.
        key = of->AsString();
        found = dest->Locate(destField, of->AsVariant(), plat::loCaseInsensitive);
    }
    // The record loop's line for a key the destination does not hold.
    if (!found && pm.MemoInfo) {
        const TImporter* o = pm.GetImporterOrg();
        const TImporter* d = pm.GetImporterDest();
        pm.MemoInfo->AddR(QStringLiteral("[E193] ") + QString::number(org->RecNo())
                + QLatin1Char('[') + key + QStringLiteral("] RecNo org not found CheckScarta - ")
                + (o ? o->GetActiveTableName() : QString()) + QLatin1Char('/')
                + (d ? d->GetActiveTableName() : QString()),
            false);
    }
    return found;
}

bool BatchRun::readsDestinationRows() const
{
    for (const auto& [number, rule] : pm.MapRegole) {
        Q_UNUSED(number);
        if (rule.Attiva && rule.Tipo == ::RuleKind::DiscardExisting)
            return true;
    }
    return false;
}
