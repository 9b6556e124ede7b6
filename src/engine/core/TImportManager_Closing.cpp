// Series and expression writers of the record loop, and the closing rules that work on the
// whole destination after it: renumbering and the duplicate check.

#include "endpoints/core/ProgressSink.h"
#include "engine/core/RuleWriter.h"
#include "engine/core/RunDataSet.h"
#include "project/core/RunRuleParams.h"
#include "project/core/TImportManager.h"
#include "project/core/ValueRuleParams.h"

#include "platform/db/Bookmark.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetExpression.h"
#include "platform/db/Field.h"

#include <QCoreApplication>
#include <QSet>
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

} // namespace

QString RuleWriter::WriteSerie(
    const QString& origine, const QString& destinazione, const QString& parametri, bool preview)
{
    const auto params = ruleparams::SeriesParams::decode(parametri);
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
        const QString cut = start > v.size() ? QString() : v.mid(start - 1, count);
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
    plat::DataSetExpression expression(parametri, *context);
    out->setAsVariant(expression.evaluate());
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

    // The order is taken once before anything is written: a record whose new number moves
    // it in the index must not make the walk skip or repeat records.
    std::vector<plat::Bookmark> order;
    dest->DisableControls();
    for (dest->First(); !dest->Eof(); dest->Next())
        order.push_back(dest->GetBookmark());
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

void RuleWriter::WriteRegolaCheckDupFine(
    const QString&, const QString& destinazione, const QString&)
{
    plat::DataSet* dest = requiredRunDataSet(rec.destDs, false);
    dest->setIndexFieldNames(destinazione);
    const plat::Field* f = dest->FieldByName(destinazione);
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
}
