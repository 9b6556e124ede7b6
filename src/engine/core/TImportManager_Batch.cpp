// The batch run: the phase moved in one pass of a batch move. The choice of the path, the
// batch move set up in the mode of the run, its events (values, accept tests, the record
// found by key, progress), the change check of updates, and the lines of the run log.

#include "engine/core/RunContext.h"
#include "engine/core/RunText.h"
#include "engine/core/TFDBatchMoveDataSetWriterQV.h"
#include "engine/core/TFDBatchMoveMappingItemQV.h"
#include "project/core/TImportManager.h"

#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/ProgressSink.h"
#include "endpoints/core/StatusSink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/BatchMove.h"
#include "platform/db/BatchMoveReaders.h"
#include "platform/db/BatchMoveSQLWriter.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DriverInfo.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/Query.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/StringUtils.h"
#include "platform/rtl/TextMarks.h"
#include "platform/rtl/Tokens.h"
#include "platform/ui/Lang.h"
#include "platform/ui/Ui.h"
#include "project/core/RuleKinds.h"
#include "runlog/core/TMemoReport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <climits>

namespace {

constexpr QChar kSep = plat::marks::TokenEnd;
constexpr QChar kKeySep = plat::marks::EmptyMark;

using runtext::txt;

using runtext::elapsedText;

// Kinds whose effect the batch path gives as the record loop does: the value writers it
// carries, the accept test, the key update (in the form BatchPathCarries checks), and the
// rules that act once before or after the walk without reading the walked records. Every
// other kind keeps its phase on the record loop.
bool carriedKind(TTipoRegola kind)
{
    switch (::RuleKind(kind)) {
    case ::RuleKind::CopyFields:
    case ::RuleKind::AutoIncrement:
    case ::RuleKind::Increment:
    case ::RuleKind::FixedValue:
    case ::RuleKind::Expression:
    case ::RuleKind::AcceptOrigin:
    case ::RuleKind::KeyUpdate:
    case ::RuleKind::EmptyDestination:
    case ::RuleKind::OriginFilter:
    case ::RuleKind::DecimalSeparator:
    case ::RuleKind::CopyFromNext:
    case ::RuleKind::CopyIntoFollowing:
    case ::RuleKind::DeleteOriginFile:
    case ::RuleKind::ChangeOriginExtension:
    case ::RuleKind::MoveOriginFile:
    case ::RuleKind::SaveOriginChanges:
    // Content, mixed text, substring, series, lookups with their further fields and edits,
    // the accept-by-lookup and discard tests, and the string edits.
    case ::RuleKind::ContentCondition:
    case ::RuleKind::MixedText:
    case ::RuleKind::Substring:
    case ::RuleKind::Series:
    case ::RuleKind::Lookup:
    case ::RuleKind::LookupField:
    case ::RuleKind::LookupReplace:
    case ::RuleKind::LookupDeleteChars:
    case ::RuleKind::LookupCutText:
    case ::RuleKind::LookupAccept:
    case ::RuleKind::DiscardExisting:
    case ::RuleKind::Replace:
    case ::RuleKind::DeleteChars:
    case ::RuleKind::CutText:
    case ::RuleKind::ExtractBetween:
    case ::RuleKind::PadText:
    case ::RuleKind::LetterCase:
    // The repeat of the previous value for empty origin values (read by the field copies).
    case ::RuleKind::RepeatLast:
        return true;
    default:
        break;
    }
    return !RuleKinds::actsAt(kind, rtRecord) && !RuleKinds::actsAt(kind, rtStart)
        && !RuleKinds::actsAt(kind, rtEnd) && !RuleKinds::actsAt(kind, rtLookup);
}

// Kinds that the batch move maps to a value item of the destination record.
bool valueKind(TTipoRegola kind)
{
    switch (::RuleKind(kind)) {
    case ::RuleKind::CopyFields:
    case ::RuleKind::ContentCondition:
    case ::RuleKind::MixedText:
    case ::RuleKind::AutoIncrement:
    case ::RuleKind::Increment:
    case ::RuleKind::FixedValue:
    case ::RuleKind::Substring:
    case ::RuleKind::Lookup:
    case ::RuleKind::Series:
    case ::RuleKind::Expression:
        return true;
    default:
        return false;
    }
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
    return plat::tokens(token, kKeySep).join(QLatin1Char(';'));
}

} // namespace

// What one batch run keeps besides the manager's published state.
struct TImportManager::BatchRunState {
    RunContext* run = nullptr;
    bool silent = false;
    const tRegola* keyRule = nullptr;
    int updateType = 0;
    // Records the key update passed over (no counterpart and nothing to add, or a found
    // record left as it is): the record loop does not count them as processed.
    qint64 passedOver = 0;
    // Records an accept test skipped.
    qint64 rejected = 0;
    // The running number of the update and delete lines.
    int changedLines = 0;
    int progress = 0;
    int commitCount = 200;
    QElapsedTimer sinceEvents;
};

bool TImportManager::BatchPathCarries(QString* why) const
{
    auto no = [&](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (DisableOptimize)
        return no(QStringLiteral("DisableOptimize"));
    const TImporter* dest = GetImporterDest();
    if (dest && !dest->ConfigFirebase.isEmpty())
        return no(QStringLiteral("Firebase destination"));
    for (const auto& [number, rule] : MapRegole) {
        Q_UNUSED(number);
        if (rule.Attiva && !carriedKind(rule.Tipo))
            return no(QStringLiteral("kind %1").arg(rule.Tipo));
    }
    const tRegola* key = keyUpdateRule(MapRegole);
    // The batch move has nothing to map without a value rule or a key, and moves nothing;
    // the record loop writes a record for each accepted origin record even so.
    bool anyValue = key != nullptr;
    for (const auto& [number, rule] : MapRegole) {
        Q_UNUSED(number);
        anyValue = anyValue || (rule.Attiva && valueKind(rule.Tipo));
    }
    if (!anyValue)
        return no(QStringLiteral("no value rule"));
    if (key) {
        const QStringList t = plat::tokens(key->Parametri, kSep);
        if (keyList(t.value(1)).isEmpty())
            return no(QStringLiteral("key update without destination keys"));
        // The batch move walks the origin and finds each record's counterpart: the record
        // loop gives the same rows only when it walks the origin too.
        if (!(t.size() > 4 && plat::tokenFlag(t[4])))
            return no(QStringLiteral("key update walking the destination"));
        // The record loop applies these edits before it reads the key; the batch move finds
        // the counterpart before any rule runs.
        for (const auto& [number, rule] : MapRegole) {
            Q_UNUSED(number);
            if (rule.Attiva
                && (rule.Tipo == ::RuleKind::DeleteChars || rule.Tipo == ::RuleKind::CutText))
                return no(QStringLiteral("key update with string edits of kind %1").arg(rule.Tipo));
        }
    }
    return true;
}

void TImportManager::RunBatch(RunContext& run)
{
    BatchRunState state;
    state.run = &run;
    state.silent = Importazione_hide();
    state.keyRule = keyUpdateRule(MapRegole);
    m_batch = &state;
    struct Clear {
        TImportManager& pm;
        ~Clear()
        {
            pm.m_batch = nullptr;
            pm.KeyUpdateOnlyEmpty = false;
        }
    } clear { *this };

    bool update = false;
    bool append = false;
    OriginKeyFields.clear();
    DestKeyFields.clear();
    ChangeCheckFields.clear();
    if (state.keyRule) {
        const QStringList t = plat::tokens(state.keyRule->Parametri, kSep);
        update = true;
        OriginKeyFields = keyList(t.value(0));
        DestKeyFields = keyList(t.value(1));
        state.updateType = t.value(2).toInt();
        append = plat::tokenFlag(t.value(3));
        // An empty mark (blank, U+0001) is no list.
        ChangeCheckFields = plat::Trim(t.value(6));
    }
    WaitAllThreads();
    ImportaBatchMove(update, run.orgDs, run.destDs, state.updateType, append);
}

void TImportManager::ImportaBatchMove(
    bool update, plat::DataSet* org, plat::DataSet* dest, int updateType, bool append)
{
    BatchRunState fallback;
    BatchRunState& state = m_batch ? *m_batch : fallback;
    const bool silent = Importazione_hide();
    state.silent = silent;
    const QString phase = m_batch && m_batch->run ? m_batch->run->phase : RunPhaseName;
    const QString project = m_batch && m_batch->run ? m_batch->run->project : QString();
    TImporter* destImp = GetImporterDest();

    if (!silent && MemoInfo)
        MemoInfo->AddRBM(txt("IDS_IM7", "Avvio Importazione") + QStringLiteral(" fase:") + phase
            + QStringLiteral(" prg:") + project);
    const QDateTime start = QDateTime::currentDateTime();
    ChangedCount = 0;
    CopyFromDestFields.clear();
    DestinationCopy.clear();

    auto move = std::make_unique<plat::BatchMove>();
    auto reader = std::make_unique<plat::BatchMoveDataSetReader>(*org);
    reader->StayOnRow = true;
    auto writer = std::make_unique<TFDBatchMoveDataSetWriterQV>(*dest);
    BatchReader = reader.get();
    BatchWriter = writer.get();
    plat::Connection* connection = destImp ? destImp->GetConnection() : nullptr;
    if (connection && !connection->Connected())
        connection = nullptr;

    // Each block is a transaction of its own: writes the run made before the move (the
    // destination emptied by a start rule) are made final first.
    if (connection && connection->InTransaction())
        connection->Commit();

    bool nothingToWrite = false;
    if (!update) {
        move->Mode = plat::BatchMoveMode::dmAlwaysInsert;
    } else if (updateType == 0 || updateType == 1) {
        move->Mode = append ? plat::BatchMoveMode::dmAppendUpdate : plat::BatchMoveMode::dmUpdate;
    } else if (updateType == 3) {
        move->Mode = plat::BatchMoveMode::dmDelete;
    } else {
        move->Mode = plat::BatchMoveMode::dmAppend;
        nothingToWrite = !append;
    }
    move->CommitCount = 200;
    move->StatisticsInterval = move->CommitCount;
    state.commitCount = move->CommitCount;
    move->OnProgress
        = [this](plat::BatchMove& bm, const plat::BatchMoveCounts&) { MyProgressBatch(bm); };
    if (update)
        move->OnFindDestRecord
            = [this](plat::BatchMove& bm, bool& found) { FDBatchMove1FindDestRecord(bm, found); };
    if (!ChangeCheckFields.isEmpty())
        writer->OnCheckChange = [this](TFDBatchMoveDataSetWriterQV& w) { MyCheckChange(w); };
    if (connection)
        writer->BlockConnection = connection;

    plat::BatchMove* bm = move.get();
    BatchMove = bm;
    struct Release {
        TImportManager& pm;
        plat::DataSet* org;
        plat::DataSet* dest;
        ~Release()
        {
            pm.BatchMove = nullptr;
            pm.BatchReader = nullptr;
            pm.BatchWriter = nullptr;
            pm.RunOrgDataSet = org;
            pm.RunDestDataSet = dest;
        }
    } release { *this, RunOrgDataSet, RunDestDataSet };

    int counted = 0;
    qint64 readCount = 0, inserted = 0, updated = 0, deleted = 0;
    bool aborted = false;
    try {
        counted = BatchMoveSetRules(bm, update);

        // Inserts into a database table go to it in bulk when the record the rules compose
        // holds every value the table receives.
        auto* query = dynamic_cast<plat::Query*>(dest);
        // The discard test looks for keys among the destination's rows, those the run
        // inserts included, so those inserts go through the destination dataset.
        if (!update && connection && query && query->Updatable() && destImp
            && !BatchReadsDestinationRows()) {
            QStringList columns;
            bool bulk = true;
            QStringList written;
            for (const auto& item : bm->MappingItems())
                written << item->DestinationFieldName.toUpper();
            for (const plat::ColumnInfo& c : connection->fields(query->updateTable())) {
                const plat::Field* f = dest->FindField(c.name);
                if (!f || !f->hasProviderFlag(plat::pfInUpdate))
                    continue;
                // A column the database fills stays out, as the dataset's insert leaves it
                // out while it is null. A rule that writes it sends the records one by one,
                // except into SQLite's row id, which the database fills when it is given null
                // as when it is left out.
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
                writer->SetBulkTarget(
                    std::make_unique<plat::BatchMoveSQLWriter>(*connection, query->updateTable()),
                    columns);
        }

        RunOrgDataSet = org;
        RunDestDataSet = &writer->DataSet();
        for (auto& base : bm->MappingItems()) {
            auto* item = static_cast<TFDBatchMoveMappingItemQV*>(base.get());
            item->Target = writer->DataSet().FindField(item->DestinationFieldName);
            if (item->RuleKind != 1) {
                continue;
            }
            auto it = MapRegole.find(item->RuleNumber);
            if (it == MapRegole.end())
                continue;
            const tRegola& rule = it->second;
            item->Single = std::make_unique<SingleFieldRule>(PrepareRegolaSingle(
                rule.Origine, rule.Destinazione, rule.Parametri, org, &writer->DataSet()));
            const SingleFieldRule& r = *item->Single;
            item->RepeatPrevious = !r.joined && r.source && r.target
                && CopyFromDestFields.contains(r.target->FieldName(), Qt::CaseInsensitive);
            // A copy of a field into a field of the same type that no option touches is an
            // assignment of the value read.
            item->Direct = !r.joined && !r.sourceIsDest && r.source && r.target && !r.swap
                && r.format.isEmpty() && !r.trim && !r.after && !r.before && !r.onlyIfEmpty
                && r.source->DataType() == r.target->DataType() && plainType(r.target->DataType())
                && item->SourceFieldName.compare(r.source->FieldName(), Qt::CaseInsensitive) == 0
                && !item->RepeatPrevious;
            // Any other copy computes its value from the records themselves.
            if (!item->Direct)
                item->SourceExpression = QStringLiteral("1");
        }
        BatchPrepareRecordSteps(bm, writer.get());
        // A phase of plain copies only: the values read are the values stored.
        if (writer->Bulk() && !bm->MappingItems().empty()) {
            bool plain = true;
            for (const auto& base : bm->MappingItems())
                plain = plain && static_cast<TFDBatchMoveMappingItemQV*>(base.get())->Direct;
            writer->PassThrough = plain;
            if (plain) {
                reader->TextCells = true;
                for (const auto& base : bm->MappingItems())
                    base->ValueEvent = false;
            }
        }
        bm->setReader(std::move(reader));
        bm->setWriter(std::move(writer));

        if (!silent && ProgressBarMove) {
            const int maximum = org->RecordCount() / bm->CommitCount;
            ProgressBarMove->setRange(0, maximum);
            ProgressBarMove->setPosition(0);
            ProgressBarMove->setVisible(true);
            if (ProgressBar)
                ProgressBar->setRange(0, maximum);
        }
        state.progress = 0;
        state.passedOver = 0;
        state.rejected = 0;
        if (MemoInfo)
            MemoInfo->AddR(QStringLiteral("Start BatchMove.."), true);
        QCoreApplication::processEvents();
        state.sinceEvents.start();
        // A stop clicked before the move starts leaves it unstarted.
        if (StopImport || StopImport2)
            aborted = true;
        else if (counted > 0 && !nothingToWrite)
            bm->Execute();
        QCoreApplication::processEvents();
        readCount = bm->ReadCount();
        inserted = bm->InsertCount();
        deleted = bm->DeleteCount();
        updated = bm->UpdateCount();
        if (updated < 0 || updated > readCount)
            updated = ChangedCount;
        aborted = aborted || bm->Aborted();
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        if (MemoInfo) {
            // The blocks before the failed one stay written; the failed one is rolled back.
            // A bulk writer holds blocks back until it commits, and knows which it wrote.
            const bool bulk = BatchWriter && BatchWriter->HoldsBlocks();
            const qint64 written = bulk ? BatchWriter->CommittedRows
                                        : bm->InsertCount() + bm->UpdateCount() + bm->DeleteCount();
            const qint64 first = bulk && BatchWriter->FailedBlockFirstRow > 0
                ? BatchWriter->FailedBlockFirstRow
                : bm->BlockFirstRow();
            RunLog(txt("IDS_BM1", "[%1] Blocco dal record %2 non scritto: %3")
                       .arg(phase)
                       .arg(first)
                       .arg(message),
                true);
            RunLog(
                txt("IDS_BM2", "[%1] Record già scritti e confermati: %2").arg(phase).arg(written),
                true);
        }
        // The origin stays on the refused record, as the record loop leaves it, so that the
        // run's failure names that record.
        if (bm->FailedRow() > 0 && org->Active() && bm->FailedRow() <= org->RecordCount()) {
            try {
                org->setRecNo(int(bm->FailedRow()));
            } catch (const std::exception&) {
            }
        }
        if (AskUser && !silent)
            plat::Ui::instance().warn(message);
        throw;
    }

    const qint64 processed = readCount - state.passedOver;
    const qint64 discarded = state.rejected + DiscardCount;
    if (LabelInfo)
        LabelInfo->setText(txt("IDS_IM21", "Elaborazione") + QLatin1Char(' ')
            + QString::number(processed) + txt("IDS_IM32", " di ") + QString::number(processed));
    const QString line = phase + QLatin1Char(' ') + txt("F18", "Elaborati") + QLatin1Char(':')
        + QString::number(processed) + QLatin1Char(' ') + txt("IDS_IM8", "Importare n.")
        + QString::number(inserted) + QStringLiteral(" Updating:") + QString::number(updated)
        + QStringLiteral(" deleting:") + QString::number(deleted) + QStringLiteral(" discarded:")
        + QString::number(discarded);
    const QString time
        = QStringLiteral("Time:") + elapsedText(start.msecsTo(QDateTime::currentDateTime()));
    if (MemoInfo) {
        if (aborted)
            RunLog(txt("IDS_BM3", "[%1] Importazione interrotta: record scritti e confermati %2")
                       .arg(phase)
                       .arg(inserted + updated + deleted),
                true);
        RunLog(QStringLiteral("End  BatchMove.."), true);
        RunLog(line, true);
        if (!silent)
            RunLog(time, true);
    }
    if (m_batch && m_batch->run) {
        RunContext& run = *m_batch->run;
        run.counts.processed = int(processed);
        run.counts.inserted = int(inserted);
        run.counts.updated = int(updated);
        run.counts.deleted = int(deleted);
        run.counts.discarded = int(discarded);
        if (run.summary && !silent) {
            RunSummary << line;
            RunSummary << time;
        }
    }
    if (!silent && ProgressBarMove)
        ProgressBarMove->setVisible(false);
    QCoreApplication::processEvents();
    CopyFromDestFields.clear();
    DestinationCopy.clear();
}

void TImportManager::FDBatchMove1WriteValue(
    plat::BatchMove& sender, TFDBatchMoveMappingItemQV* item, QVariant& value)
{
    const auto& items = sender.MappingItems();
    try {
        // A new record: its steps start again.
        if (items.front().get() == item) {
            BatchStepsDone = 0;
            BatchRecordDropped = false;
            RecordValueRefused = false;
        }
        if (item->RuleKind != 0)
            CheckSubRegole(item->RulePosition);
        switch (BatchRecordDropped ? 0 : item->RuleKind) {
        case 0:
            // A key item finds the record; the rules alone write its fields, as in the
            // record loop.
            value = item->Target ? item->Target->Value() : QVariant();
            break;
        case kindNumber(::RuleKind::CopyFields):
            value = WriteBatchMoveSingleRules(item, value);
            break;
        case kindNumber(::RuleKind::AutoIncrement):
            value = WriteBatchMoveAutoIncRules(item, value);
            break;
        case kindNumber(::RuleKind::Increment):
            value = WriteBatchIncrementaRules(item, value);
            break;
        case kindNumber(::RuleKind::FixedValue):
            value = WriteBatchMoveFissoRules(item, value);
            break;
        case kindNumber(::RuleKind::Expression):
            value = WriteBatchMoveExpressionRules(item, value);
            break;
        case kindNumber(::RuleKind::ContentCondition):
            value = WriteBatchMoveContenutoRules(item, value);
            break;
        case kindNumber(::RuleKind::MixedText):
            value = WriteBatchTestoMistoStringaRules(item, value);
            break;
        case kindNumber(::RuleKind::Substring):
            value = WriteBatchMoveSottoStringaRules(item, value);
            break;
        case kindNumber(::RuleKind::Series):
            value = WriteBatchMoveSerieRules(item, value);
            break;
        case kindNumber(::RuleKind::Lookup):
            value = WriteBatchMoveLookup(item, QVariant());
            break;
        default:
            break;
        }
        if (items.back().get() == item)
            CheckSubRegole(INT_MAX);
        // A lookup or an accept-by-lookup test dropped the record; the lookup counted it.
        if (BatchRecordDropped && BatchWriter)
            BatchWriter->SkipRecord = true;
        // A value that did not convert drops its record, counted as discarded, once.
        if (RecordValueRefused && !BatchRecordDropped && items.back().get() == item) {
            if (BatchWriter)
                BatchWriter->SkipRecord = true;
            if (m_batch)
                ++m_batch->rejected;
        }
    } catch (const std::exception& e) {
        // A value the record loop could not write fails its run: the batch run fails too
        // (the block in hand is rolled back) instead of storing a value that is not the
        // rule's.
        if (MemoInfo) {
            const QString phase = m_batch && m_batch->run ? m_batch->run->phase : RunPhaseName;
            MemoInfo->AddRBM(QStringLiteral("[E411]") + QString::number(item->RuleKind)
                + QStringLiteral(" Record [Prg.") + phase + QStringLiteral("].(Rec.Org.No:")
                + QString::number(RunOrgDataSet ? RunOrgDataSet->RecNo() : 0) + QStringLiteral(") ")
                + QString::fromUtf8(e.what()));
        }
        throw;
    }
}

void TImportManager::FDBatchMove1WriteRecord(plat::BatchMove&, bool& skip)
{
    const bool silent = m_batch ? m_batch->silent : Importazione_hide();
    const QString phase = m_batch && m_batch->run ? m_batch->run->phase : RunPhaseName;
    MessageText.clear();
    for (const auto& [number, rule] : RecordRules) {
        Q_UNUSED(number);
        if (rule.Tipo == ::RuleKind::DiscardExisting && RunOrgDataSet && BatchWriter) {
            if (!CheckScartaBatch(RunOrgDataSet, &BatchWriter->Destination(), rule.Origine,
                    rule.Destinazione, rule.Parametri))
                continue;
            // The duplicate found (the destination stands on it) goes to the duplicates grid,
            // as in the record loop.
            const TImporter* d = GetImporterDest();
            if (plat::DataSet* dup
                = d && d->DataSourceDup ? d->DataSourceDup->dataSet() : nullptr) {
                const plat::DataSet& found = BatchWriter->Destination();
                dup->Append();
                for (const plat::Field* f : found.Fields())
                    if (plat::Field* g = dup->FindField(f->FieldName()))
                        g->setValue(f->AsVariant());
                dup->Post();
            }
            if (!silent && MemoInfo)
                MemoInfo->AddRBM(QStringLiteral("[E43] Record [Prg.") + phase
                    + QStringLiteral("].(Rec.Org.No:") + QString::number(RunOrgDataSet->RecNo())
                    + QStringLiteral(") ") + txt("IDS_IM18", "scartato - duplicato"));
            // The first test that discards decides, as in the record loop.
            skip = true;
            if (m_batch)
                ++m_batch->rejected;
            return;
        }
        if (rule.Tipo != ::RuleKind::AcceptOrigin)
            continue;
        if (CheckAccetta(rule.Origine, rule.Destinazione, rule.Parametri, false))
            continue;
        if (!silent && MemoInfo)
            MemoInfo->AddRBM(QStringLiteral("[E43] Prg.") + phase + QStringLiteral("].(Rec.Org.No:")
                + QString::number(RunOrgDataSet ? RunOrgDataSet->RecNo() : 0) + QStringLiteral(") ")
                + txt("IDS_IM19", "scartato") + QStringLiteral(" - ") + rule.Origine
                + QLatin1Char(' ') + MessageText);
        skip = true;
        if (m_batch)
            ++m_batch->rejected;
        return;
    }
}

void TImportManager::FDBatchMove1FindDestRecord(plat::BatchMove& sender, bool& found)
{
    found = false;
    KeyUpdateOnlyEmpty = false;
    const tRegola* key = m_batch ? m_batch->keyRule : keyUpdateRule(MapRegole);
    if (!key || !BatchWriter)
        return;
    bool append = false;
    bool onlyEmpty = false;
    // The counterpart is found as the record loop finds it when it walks the origin.
    CheckRegolaUpdate(&BatchWriter->Destination(), key->Origine, key->Destinazione, key->Parametri,
        found, append, onlyEmpty);
    KeyUpdateOnlyEmpty = found && onlyEmpty;
    const int type = m_batch ? m_batch->updateType : 0;
    if (m_batch && ((found && type == 2) || (!found && !append)))
        ++m_batch->passedOver;
    const bool silent = m_batch ? m_batch->silent : Importazione_hide();
    if (found) {
        // The lines the record loop writes for each record it updates or deletes.
        if (!silent && MemoInfo && m_batch && type != 2) {
            const int n = ++m_batch->changedLines;
            if (type == 3)
                MemoInfo->AddR(plat::Lang::tr(QStringLiteral("F16"), QStringLiteral("Cancellati"))
                    + QStringLiteral(": ") + QString::number(n));
            else
                MemoInfo->AddR(txt("IDS_IM20", "Aggiornamento record") + QStringLiteral(" dest.N.")
                    + QString::number(BatchWriter->Destination().RecNo())
                    + QStringLiteral(" modificati:") + QString::number(n));
        }
        return;
    }
    if (!silent && MemoInfo
        && (sender.Mode == plat::BatchMoveMode::dmUpdate
            || sender.Mode == plat::BatchMoveMode::dmDelete)) {
        const TImporter* o = GetImporterOrg();
        const TImporter* d = GetImporterDest();
        MemoInfo->AddR(QStringLiteral("[E193] ") + DestKeyFields
                + QStringLiteral(" not found:RecNo")
                + QString::number(RunOrgDataSet ? RunOrgDataSet->RecNo() : 0) + QLatin1Char('-')
                + (o ? o->GetActiveTableName() : QString()) + QLatin1Char('/')
                + (d ? d->GetActiveTableName() : QString()),
            false);
    }
}

void TImportManager::MyProgressBatch(plat::BatchMove& sender)
{
    const bool silent = m_batch ? m_batch->silent : Importazione_hide();
    if (m_batch && !silent && ProgressBarMove) {
        ++m_batch->progress;
        ProgressBarMove->setPosition(m_batch->progress);
        if (ProgressBar)
            ProgressBar->setPosition(m_batch->progress);
        if (LabelInfo)
            LabelInfo->setText(txt("IDS_IM21", "Elaborazione") + QLatin1Char(' ')
                + QString::number(qint64(m_batch->progress) * sender.CommitCount)
                + txt("IDS_IM32", " di ")
                + QString::number(RunOrgDataSet ? RunOrgDataSet->RecordCount() : 0));
    }
    // The window gets its events (and the stop button its click) at most every 100 ms.
    if (!m_batch || !m_batch->sinceEvents.isValid() || m_batch->sinceEvents.elapsed() >= 100) {
        QCoreApplication::processEvents();
        if (m_batch)
            m_batch->sinceEvents.restart();
    }
}

void TImportManager::MyCheckChange(TFDBatchMoveDataSetWriterQV& sender)
{
    if (CheckAsChangeFields(&sender.DataSet()))
        ++ChangedCount;
    else
        sender.AsChange = false;
}

bool TImportManager::CheckAsChangeFields(plat::DataSet* dataSet) const
{
    const QStringList names = plat::tokens(ChangeCheckFields, QLatin1Char(';'));
    if (names.isEmpty())
        return true;
    bool any = false;
    for (const QString& name : names) {
        const QString field = plat::Trim(name);
        if (field.isEmpty())
            continue;
        any = true;
        if (CheckAsChangeField(dataSet, field))
            return true;
    }
    return !any;
}

bool TImportManager::CheckAsChangeField(plat::DataSet* dataSet, const QString& name)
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
