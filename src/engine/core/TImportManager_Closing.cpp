// Series and expression writers of the record loop, and the closing rules that work on the
// whole destination after it: renumbering and the duplicate check.

#include "endpoints/core/ProgressSink.h"
#include "engine/core/RuleWriter.h"
#include "engine/core/RunDataSet.h"
#include "project/core/DecodedParams.h"
#include "project/core/RunRuleParams.h"
#include "project/core/TImportManager.h"
#include "project/core/ValueRuleParams.h"

#include "platform/db/Bookmark.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetExpression.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/ui/Lang.h"
#include "runlog/core/TMemoReport.h"

#include <QCoreApplication>
#include <QSet>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// The first maximal run of digits that is exactly n long: its 0-based start, or -1.
qsizetype seriesAt(const QString& v, int n, qsizetype& length)
{
    qsizetype i = 0;
    while (i < v.size()) {
        if (!v.at(i).isDigit()) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < v.size() && v.at(j).isDigit())
            ++j;
        if (j - i == n) {
            length = j - i;
            return i;
        }
        i = j;
    }
    return -1;
}

// The key of a value in the duplicate check: exact, letter case included; nulls are one value.
QString dupKey(const plat::Field& f)
{
    return f.IsNull() ? QStringLiteral("\x01") : QStringLiteral("=") + f.AsString();
}

// The same key for a value as the database gives it back.
QString valueKey(const QVariant& v)
{
    return v.isNull() ? QStringLiteral("\x01") : QStringLiteral("=") + v.toString();
}

} // namespace

QString RuleWriter::WriteSerie(
    const QString& origine, const QString& destinazione, const QString& parametri, bool preview)
{
    const auto params = ruleparams::decodedParams<ruleparams::SeriesParams>(parametri);
    const int n = params.length.toInt();
    const bool firstPart = params.copyFirstPart;
    const bool include = params.includeSeries;
    const bool fromDest = params.useDestination;
    const bool byPosition = params.byPosition;

    const plat::Field* source = fromDest
        ? requiredRunDataSet(rec.destDs, false)->FieldByName(params.sourceField)
        : requiredRunDataSet(rec.orgDs, true)->FieldByName(origine);
    QString v = source->AsString();
    plat::Field* out
        = preview ? nullptr : requiredRunDataSet(rec.destDs, false)->FieldByName(destinazione);
    // A NULL holds no series: the destination receives NULL, not an empty text.
    if (source->IsNull()) {
        if (out)
            out->Clear();
        return QString();
    }

    if (byPosition) {
        const qsizetype start = qMax(1, params.startPosition.toInt());
        qsizetype count = params.count.isEmpty() ? v.size() : params.count.toInt();
        if (count == 0)
            count = v.size();
        QString cut = start > v.size() ? QString() : v.mid(start - 1, count);
        if (preview)
            return cut;
        out->setAsString(cut);
        return v;
    }

    qsizetype length = 0;
    const qsizetype p = seriesAt(v, n, length);
    if (p >= 0) {
        if (firstPart)
            v = include ? v.left(p + length) : v.left(p);
        else
            v = include ? v.mid(p) : v.mid(p + length);
        if (!preview) {
            out->setAsString(v);
            // A thread making values ahead has no window to keep alive.
            if (!rec.quiet)
                QCoreApplication::processEvents();
        }
        return v;
    }
    if (!preview)
        out->setAsString(v);
    return v;
}

void RuleWriter::WriteRegolaExpression(
    const QString& origine, const QString& destinazione, const QString& parametri)
{
    plat::DataSet* dest = requiredRunDataSet(rec.destDs, false);
    plat::DataSet* context
        = origine == QStringLiteral("2") ? dest : requiredRunDataSet(rec.orgDs, true);
    plat::Field* out = dest->FieldByName(destinazione);
    if (rec.keyUpdateOnlyEmpty && !out->IsNull())
        return;
    if (!rec.expressions)
        rec.expressions = std::make_shared<plat::DataSetExpressionCache>();
    out->setAsVariant(rec.expressions->get(parametri, *context).evaluate());
}

namespace {

// The query a database destination reads its table through, when it can write to it.
plat::Query* tableQuery(plat::DataSet* ds)
{
    auto* q = dynamic_cast<plat::Query*>(ds);
    if (!q || !q->Updatable() || !q->connection() || !q->connection()->Connected())
        return nullptr;
    return q;
}

QString quotedColumn(const plat::Query& q, const plat::Field& f)
{
    return plat::quoteIdentifier(q.connection()->DriverName(), f.FieldName());
}

// A text that reads whole as an integer number.
bool integerText(const QString& text, qint64& value)
{
    bool ok = false;
    value = text.trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

void RuleWriter::PrepareClosingRules()
{
    rec.destBefore = {};
    std::vector<QString> renumbered;
    bool wanted = false;
    bool dupWanted = false;
    for (const auto& [number, rule] : pm.MapRegole) {
        Q_UNUSED(number);
        if (!rule.Attiva)
            continue;
        if (rule.Tipo == RuleKind::Renumber) {
            renumbered.push_back(ruleparams::RenumberParams::decode(rule.Parametri).field);
            wanted = true;
        } else if (rule.Tipo == RuleKind::DeleteDuplicatesAtEnd) {
            wanted = dupWanted = true;
        }
    }
    if (!wanted || !rec.destDs)
        return;
    // The duplicate check tells the run's rows from the ones held before by their row ids.
    if (dupWanted) {
        plat::DataSet& d = *rec.destDs;
        const plat::Bookmark mark = d.GetBookmark();
        d.DisableControls();
        for (d.First(); !d.Eof(); d.Next())
            rec.destBefore.held.insert(d.GetBookmark().row);
        if (d.BookmarkValid(mark))
            d.GotoBookmark(mark);
        d.EnableControls();
        rec.destBefore.noted = true;
    }
    plat::Query* q = tableQuery(rec.destDs);
    if (!q)
        return;
    // A destination that holds every row of its table (a file, or a table read in full) is
    // renumbered and checked whole; one opened with a row limit holds only what it read.
    plat::Connection& c = *q->connection();
    const QString table = q->updateTable();
    const qint64 rows
        = c.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
    if (rows <= q->RecordCount())
        return;
    rec.destBefore.partial = true;
    if (!rec.destBefore.noted) {
        const plat::Bookmark mark = q->GetBookmark();
        q->DisableControls();
        for (q->First(); !q->Eof(); q->Next())
            rec.destBefore.held.insert(q->GetBookmark().row);
        if (q->BookmarkValid(mark))
            q->GotoBookmark(mark);
        q->EnableControls();
    }
    // The highest number each renumbered field holds in the table: the run's rows are numbered
    // after it. A text field counts only the texts that read whole as integers.
    for (const QString& name : renumbered) {
        const plat::Field* f = q->FieldByName(name);
        const QString column = quotedColumn(*q, *f);
        const int category = pm.GetTipoCampo(*f);
        std::optional<qint64> highest;
        if (category == 1 || category == 5) {
            const QVariant v = c.ExecSQLScalar(
                QStringLiteral("SELECT MAX(") + column + QStringLiteral(") FROM ") + table);
            if (!v.isNull())
                highest = qint64(std::floor(v.toDouble()));
        } else {
            for (const QVariantList& row :
                c.queryRows(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table
                    + QStringLiteral(" WHERE ") + column + QStringLiteral(" IS NOT NULL"))) {
                qint64 n = 0;
                if (integerText(row.value(0).toString(), n) && (!highest || n > *highest))
                    highest = n;
            }
        }
        if (highest)
            rec.destBefore.highest[name.toUpper()] = *highest;
    }
}

void RuleWriter::WriteRegolaRinumera(const QString& parametri)
{
    plat::DataSet* dest = requiredRunDataSet(rec.destDs, false);
    const auto params = ruleparams::RenumberParams::decode(parametri);
    const QString& name = params.field;
    bool ok = false;
    qint64 start = params.start.toLongLong(&ok);
    if (!ok)
        start = 0;
    plat::Field* f = dest->FieldByName(name);
    const int category = pm.GetTipoCampo(*f);
    dest->setIndexFieldNames(name);
    // A table the destination holds only part of keeps its rows' numbers: the run's rows are
    // numbered after the highest number the table held, so that no number repeats.
    const bool partial = rec.destBefore.partial;
    if (partial) {
        const auto highest = rec.destBefore.highest.find(name.toUpper());
        if (highest != rec.destBefore.highest.end() && highest->second >= start)
            start = highest->second + 1;
    }

    // The order is taken once before anything is written: a record whose new number moves
    // it in the index must not make the walk skip or repeat records.
    std::vector<plat::Bookmark> order;
    dest->DisableControls();
    for (dest->First(); !dest->Eof(); dest->Next()) {
        const plat::Bookmark b = dest->GetBookmark();
        if (!partial || !rec.destBefore.held.count(b.row))
            order.push_back(b);
    }
    if (pm.ProgressBar) {
        pm.ProgressBar->setRange(0, int(order.size()));
        pm.ProgressBar->setPosition(0);
    }
    qint64 number = start;
    int done = 0;
    for (const plat::Bookmark& b : order) {
        dest->GotoBookmark(b);
        dest->Edit();
        if (category == 1 || category == 5)
            f->setAsLargeInt(number);
        else
            f->setAsString(QString::number(number));
        dest->Post();
        ++number;
        if (pm.ProgressBar)
            pm.ProgressBar->setPosition(++done);
        QCoreApplication::processEvents();
    }
    dest->First();
    dest->EnableControls();
}

void RuleWriter::logDuplicateRemoved(
    const QString& name, const plat::Field& f, bool heldBefore) const
{
    // Said whether or not anyone watches: the row is gone from the destination.
    if (!pm.MemoInfo)
        return;
    const QString phase = rec.phase.isEmpty() ? pm.CurrentPhaseName() : rec.phase;
    pm.MemoInfo->AddR(QStringLiteral("[E43] Record [Prg.") + phase + QStringLiteral("] ") + name
            + QLatin1Char('=') + (f.IsNull() ? QString() : f.AsString()) + QLatin1Char(' ')
            + plat::Lang::tr(QStringLiteral("IDS_IM18"), QStringLiteral("scartato - duplicato"))
            + (heldBefore ? QLatin1Char(' ')
                        + plat::Lang::tr(QStringLiteral("IDS_DUPHELD"),
                            QStringLiteral("(riga presente prima dell'importazione)"))
                          : QString()),
        false);
}

int RuleWriter::WriteRegolaCheckDupFine(const QString&, const QString& destinazione, const QString&)
{
    plat::DataSet* dest = requiredRunDataSet(rec.destDs, false);
    dest->setIndexFieldNames(destinazione);
    const plat::Field* f = dest->FieldByName(destinazione);
    if (rec.destBefore.partial) {
        if (plat::Query* q = tableQuery(dest))
            return checkDupAgainstTable(*q, destinazione, *f);
    }
    int runRows = 0;
    // The values already seen. Values that differ only in letter case are different values:
    // a duplicate check must never delete a record it cannot tell apart by its value.
    QSet<QString> seen;
    dest->First();
    const int total = dest->RecordCount();
    if (pm.ProgressBar) {
        pm.ProgressBar->setRange(0, total);
        pm.ProgressBar->setPosition(0);
    }
    pm.StopImport2 = false;
    int handled = 0;
    while (!pm.StopImport2 && !dest->Eof() && handled < total) {
        const QString key = dupKey(*f);
        if (seen.contains(key)) {
            const bool heldBefore
                = rec.destBefore.noted && rec.destBefore.held.count(dest->GetBookmark().row) > 0;
            logDuplicateRemoved(destinazione, *f, heldBefore);
            if (!heldBefore)
                ++runRows;
            dest->Delete();
        } else {
            seen.insert(key);
            dest->Next();
        }
        ++handled;
        if (pm.ProgressBar)
            pm.ProgressBar->setPosition(handled);
        QCoreApplication::processEvents();
    }
    return runRows;
}

// The duplicate check of a table the destination holds only part of: each of the run's rows
// whose value a row of the table already held, or an earlier row of the run holds, goes. The
// table is asked only for the run's values, a block of them at a time; the rows it held
// before the run stay as they are.
int RuleWriter::checkDupAgainstTable(plat::Query& q, const QString& name, const plat::Field& f)
{
    int removed = 0;
    plat::Connection& c = *q.connection();
    const QString table = q.updateTable();
    const QString column = quotedColumn(q, f);
    // The run's rows in the field's order, with the value each holds.
    std::vector<std::pair<plat::Bookmark, QString>> runRows;
    std::map<QString, qint64> inRun; // the value's text -> rows of the run that hold it
    std::map<QString, QVariant> values;
    bool nullInRun = false;
    q.DisableControls();
    for (q.First(); !q.Eof(); q.Next()) {
        const plat::Bookmark b = q.GetBookmark();
        if (rec.destBefore.held.count(b.row))
            continue;
        const QString key = valueKey(f.AsVariant());
        runRows.emplace_back(b, key);
        ++inRun[key];
        if (f.IsNull())
            nullInRun = true;
        else
            values.emplace(key, f.AsVariant());
    }
    q.EnableControls();

    // How many rows of the table hold each value, the run's rows among them.
    std::map<QString, qint64> inTable;
    constexpr size_t kBlock = 200;
    std::vector<QVariant> pending;
    auto ask = [&]() {
        if (pending.empty())
            return;
        QString marks;
        for (size_t i = 0; i < pending.size(); ++i)
            marks += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
        const QVariantList bound(pending.begin(), pending.end());
        for (const QVariantList& row : c.queryRows(QStringLiteral("SELECT ") + column
                     + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ") + column
                     + QStringLiteral(" IN (") + marks + QStringLiteral(")"),
                 bound)) {
            const QVariant& v = row.value(0);
            if (!v.isNull())
                ++inTable[valueKey(v)];
        }
        pending.clear();
    };
    for (const auto& [key, value] : values) {
        Q_UNUSED(key);
        pending.push_back(value);
        if (pending.size() == kBlock)
            ask();
    }
    ask();
    if (nullInRun)
        inTable[valueKey(QVariant())]
            = c.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM ") + table
                   + QStringLiteral(" WHERE ") + column + QStringLiteral(" IS NULL"))
                  .toLongLong();

    if (pm.ProgressBar) {
        pm.ProgressBar->setRange(0, int(runRows.size()));
        pm.ProgressBar->setPosition(0);
    }
    pm.StopImport2 = false;
    QSet<QString> seen;
    int handled = 0;
    for (const auto& [mark, key] : runRows) {
        if (pm.StopImport2)
            break;
        // The table's count holds the run's rows too: more rows than the run's means the
        // table held the value before.
        const auto counted = inTable.find(key);
        const bool before = counted != inTable.end() && counted->second > inRun[key];
        if (before || seen.contains(key)) {
            q.GotoBookmark(mark);
            logDuplicateRemoved(name, f, false);
            q.Delete();
            ++removed;
        } else {
            seen.insert(key);
        }
        ++handled;
        if (pm.ProgressBar)
            pm.ProgressBar->setPosition(handled);
        QCoreApplication::processEvents();
    }
    return removed;
}
