// The origin pre-pass: rules that change the origin rows before the record loop reads them
// (a value taken from a following record, a value carried forward). They change the run's
// copy of the origin; the origin's database is never written.

#include "endpoints/core/ProgressSink.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/RuleWriter.h"
#include "engine/core/RunDataSet.h"
#include "project/core/RunRuleParams.h"
#include "project/core/TImportManager.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/rtl/TextMarks.h"
#include "platform/rtl/Tokens.h"
#include "runlog/core/TMemoReport.h"

#include <QCoreApplication>

namespace {

// The origin as the pass may change it: a dataset that would post into its database keeps
// the changes in its change log instead, which the origin never applies.
plat::DataSet* workingOrigin(plat::DataSet* org)
{
    if (auto* q = dynamic_cast<plat::Query*>(org))
        q->setCachedUpdates(true);
    return org;
}

struct PassFrame {
    plat::DataSet& ds;
    ProgressSink* progress;
    PassFrame(plat::DataSet& d, ProgressSink* p)
        : ds(d)
        , progress(p)
    {
        if (progress) {
            progress->setRange(0, ds.RecordCount());
            progress->setPosition(0);
        }
        ds.DisableControls();
        ds.First();
    }
    void step()
    {
        if (progress)
            progress->setPosition(ds.RecNo());
        QCoreApplication::processEvents();
    }
    ~PassFrame()
    {
        ds.First();
        ds.EnableControls();
    }
};

} // namespace

void RuleWriter::FixOrigine(
    const QString& target, const QString& source, const QString& parametri, ProgressSink* progress)
{
    plat::DataSet& ds = *workingOrigin(requiredRunDataSet(rec.orgDs, true));
    const auto p = ruleparams::CopyFromNextParams::decode(parametri);
    const int n = p.step < 1 ? 1 : p.step;
    const bool conditioned = p.when.on;
    const QString& condField = p.when.field;
    const int condIndex = p.when.condition;
    const QString& condValue = p.when.value;
    plat::Field* targetField = ds.FieldByName(target);
    plat::Field* sourceField = ds.FieldByName(source);

    PassFrame frame(ds, progress);
    // Every record that has a record N further on receives that record's source value; the
    // records ahead are read before they are written, so each copy sees the original value.
    // A record with fewer than N records after it is left as it is.
    const int count = ds.RecordCount();
    for (int rec = 1; rec + n <= count; ++rec) {
        ds.setRecNo(rec);
        if (conditioned && !GetCondScatto(&ds, condField, condIndex, condValue)) {
            frame.step();
            continue;
        }
        ds.setRecNo(rec + n);
        const QString value = sourceField->AsString();
        ds.setRecNo(rec);
        ds.Edit();
        targetField->setAsString(value);
        ds.Post();
        frame.step();
    }
}

void RuleWriter::CopyFieldOrigine(
    const QString& target, const QString& source, const QString& parametri, ProgressSink* progress)
{
    plat::DataSet& ds = *workingOrigin(requiredRunDataSet(rec.orgDs, true));
    const auto p = ruleparams::CopyIntoFollowingParams::decode(parametri);
    const ruleparams::CopyCondition& from = p.source;
    const ruleparams::CopyCondition& into = p.target;
    plat::Field* targetField = ds.FieldByName(target);
    plat::Field* sourceField = ds.FieldByName(source);

    PassFrame frame(ds, progress);
    QString carried;
    QString candidate;
    while (!ds.Eof()) {
        if (!from.on || GetCondScatto(&ds, from.field, from.condition, from.value))
            candidate = sourceField->AsString();
        if (!into.on || GetCondScatto(&ds, into.field, into.condition, into.value)) {
            if (!candidate.isEmpty())
                carried = candidate;
            ds.Edit();
            targetField->setAsString(carried);
            ds.Post();
        }
        frame.step();
        ds.Next();
    }
}

namespace {

// Characters with codes up to 32 removed at both ends.
QString trimControls(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from).unicode() <= 32)
        ++from;
    while (to > from && text.at(to - 1).unicode() <= 32)
        --to;
    return text.mid(from, to - from);
}

plat::DataSet* sideDataSet(TImporter* imp, plat::DataSet* fallback)
{
    bool isMemory = false;
    plat::DataSet* ds = imp ? imp->GetDB(isMemory) : nullptr;
    return ds ? ds : fallback;
}

} // namespace

void RuleWriter::TrimFieldName()
{
    plat::DataSet* org = sideDataSet(pm.GetImporterOrg(), rec.orgDs);
    plat::DataSet* dest = sideDataSet(pm.GetImporterDest(), rec.destDs);
    auto check = [this](QString& text, plat::DataSet* ds, const QString& label) {
        const QString trimmed = trimControls(text);
        if (ds && ds->Active() && ds->FindField(trimmed))
            text = trimmed;
        else if (pm.MemoInfo)
            pm.MemoInfo->AddR(label + trimmed);
    };
    for (auto& [number, rule] : pm.MapRegole) {
        check(rule.Origine, org, QStringLiteral("[Org.] Field not found:"));
        check(rule.Destinazione, dest, QStringLiteral("[Dest.] Field not found:"));
    }
    pm.SetStato(spModified);
}
