/*
 * Fills one field over a run of records with a constant, a running series or the result of an
 * expression. The field's class decides how a value is written; for text fields the panel shown
 * decides which series is turned into text. Fill walks a dataset from its current record, noting
 * old values so that a cancel can put them back. FillPaged does not walk: it hands the paged table
 * a function giving the value at any place k, or the expression text. The two choose their series
 * by the same tests, so a change to one belongs in the other.
 */
#include "grid/core/TCompletaCore.h"

#include "grid/core/TDBGridImportCore.h"
#include "platform/db/Abort.h"
#include "platform/db/Bookmark.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetExpression.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/PagedTable.h"
#include "platform/rtl/DateTimeUtils.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/NumberUtils.h"
#include "platform/ui/LangText.h"
#include "platform/ui/LongTask.h"

#include <QDateTime>

#include <memory>
#include <vector>

using Panel = CompletaOptions::Panel;

// The numbers are the field classes that both fills test; a class without a panel of its own gives
// None.
Panel TCompletaCore::PanelForClass(int fieldClass)
{
    switch (fieldClass) {
    case 0:
        return Panel::String;
    case 1:
        return Panel::Num;
    case 2:
        return Panel::Date;
    case 3:
        return Panel::Bool;
    case 5:
        return Panel::Float;
    case 8:
        return Panel::Time;
    default:
        return Panel::None;
    }
}

// Choices are numbered differently from field classes: 0 is a date here but text in PanelForClass,
// so the two must not be mixed. Anything outside 0 to 4 means text.
Panel TCompletaCore::PanelForConversion(int choice)
{
    switch (choice) {
    case 0:
        return Panel::Date;
    case 1:
        return Panel::Num;
    case 2:
        return Panel::Time;
    case 3:
        return Panel::Bool;
    case 4:
        return Panel::Float;
    default:
        return Panel::String;
    }
}

// Filters one typed character; a null character means the key is refused. Its position is not
// checked, so "1-2" can be typed, and ReadDecimal judges the whole text.
QChar TCompletaCore::DecimalKey(QChar typed)
{
    if (typed == u',' || typed == u'.')
        return QLatin1Char('.');
    // isDigit also accepts the digits of other scripts; the limit of 128 keeps 0 to 9.
    if ((typed.isDigit() && typed.unicode() < 128) || typed == u'-')
        return typed;
    return QChar();
}

// Reads with a dot as decimal separator whatever the user's settings, matching DecimalKey and
// DecimalText. Surrounding blanks are ignored; the error quotes the text as given.
double TCompletaCore::ReadDecimal(const QString& text)
{
    plat::FormatSettings point = plat::formatSettings();
    point.decimalSeparator = QLatin1Char('.');
    point.thousandSeparator = QChar();
    double v = 0;
    if (!plat::TryStrToFloat(text.trimmed(), v, point))
        throw plat::ConvertError(
            QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

QString TCompletaCore::DecimalText(double value)
{
    plat::FormatSettings point = plat::formatSettings();
    point.decimalSeparator = QLatin1Char('.');
    return plat::FloatToStr(value, point);
}

namespace {

// The running value of the series the fill writes.
struct FillSeries {
    const CompletaOptions& o;
    qint64 num = 0;
    double dec = 0;
    double decStep = 0;
    QDate date;
    QTime time;

    // The decimal start and step are not set here: Fill reads them from text, and only when the
    // fill needs them.
    explicit FillSeries(const CompletaOptions& options)
        : o(options)
        , num(options.NumStart)
        , date(options.DateStart)
        , time(options.TimeStart)
    {
    }
    // Fill advances a series only after writing from it, so a record left alone uses up no value.
    void advanceNum() { num += o.NumStep; }
    void advanceDec() { dec += decStep; }
    void advanceDate() { date = date.addDays(o.DateStep); }
    // QTime wraps at midnight: 23:30 plus 3600 seconds is 00:30.
    void advanceTime() { time = time.addSecs(o.TimeStep); }
};

void writeDate(plat::Field& f, const QDate& d)
{
    if (f.Kind() == plat::ValueKind::Date)
        f.setAsDate(d);
    else
        f.setAsDateTime(QDateTime(d, QTime(0, 0)));
}

// A field that is not a pure time gets a date-time on 30 December 1899, day zero of OLE dates, so
// its date part counts as zero.
void writeTime(plat::Field& f, const QTime& t)
{
    if (f.Kind() == plat::ValueKind::Time)
        f.setAsTime(t);
    else
        f.setAsDateTime(QDateTime(QDate(1899, 12, 30), t));
}

} // namespace

namespace {

// What a fill replaced, kept so that a cancel can put it back: the records of a table that logs
// its changes and had none of their own are taken back whole through the log; any other record's
// old value is kept in a table of the field's type (compact, as every table is), with the
// record's bookmark: a record the fill's own value took out of a filter is still found.
class Replaced {
public:
    // The change log serves only a memory table that is logging. For any other dataset m_logged
    // ends up null and each record is noted by value.
    Replaced(plat::DataSet& ds, plat::Field& f)
        : m_ds(ds)
        , m_f(f)
        , m_logged(dynamic_cast<plat::MemTable*>(&ds))
    {
        if (m_logged && !m_logged->LogChanges())
            m_logged = nullptr;
        m_old.FieldDefs().Add(QStringLiteral("ROW"), plat::FieldType::ftLargeint);
        m_old.FieldDefs().Add(QStringLiteral("GEN"), plat::FieldType::ftLargeint);
        plat::FieldDef d;
        d.name = QStringLiteral("OLD");
        // A counter's old value is a number like any other here, not one to generate.
        d.dataType = f.DataType() == plat::FieldType::ftAutoInc ? plat::FieldType::ftLargeint
                                                                : f.DataType();
        d.size = f.Size();
        d.precision = f.Precision();
        m_old.FieldDefs().Add(d);
        m_old.CreateDataSet();
        m_row = m_old.Fields(0);
        m_gen = m_old.Fields(1);
        m_value = m_old.Fields(2);
    }
    // Notes the current record's value before the fill writes it.
    void note()
    {
        // Must be asked before the fill edits the record. One that already had changes is noted by
        // value, because reverting it through the log would lose those changes too.
        if (m_logged && m_ds.updateStatus() == plat::UpdateStatus::usUnmodified) {
            m_unlog.push_back(m_ds.activeRow());
            return;
        }
        const plat::Bookmark at = m_ds.GetBookmark();
        m_old.Append();
        m_row->setAsLargeInt(qint64(at.row));
        m_gen->setAsLargeInt(qint64(at.generation));
        // A null is left unset, and restore turns it back into a null.
        if (!m_f.IsNull())
            m_value->setAsVariant(m_f.AsVariant());
        m_old.Post();
    }
    // Puts back every value noted, the window kept painting.
    void restore(plat::LongTask* task)
    {
        const qint64 total = m_old.RecordCount();
        qint64 done = 0;
        // Every record the fill wrote is reached, whether its new value passes the filter.
        const bool filtered = m_ds.Filtered();
        if (filtered && total > 0)
            m_ds.setFiltered(false);
        // Goes backwards, last noted first, and the progress runs back with it: three values
        // report 2, 1, 0.
        for (m_old.Last(); !m_old.Bof(); m_old.Prior()) {
            m_ds.GotoBookmark({ plat::RowId(m_row->AsLargeInt()), quint32(m_gen->AsLargeInt()) });
            m_ds.Edit();
            if (m_value->IsNull())
                m_f.Clear();
            else
                m_f.setAsVariant(m_value->AsVariant());
            m_ds.Post();
            if (task)
                task->progress(total - ++done, total);
            if (m_old.RecNo() == 1)
                break;
        }
        if (filtered && !m_ds.Filtered())
            m_ds.setFiltered(true);
        // m_unlog is filled only while m_logged is set, so the pointer is not null here.
        if (!m_unlog.empty())
            m_logged->RevertRecords(m_unlog);
    }

private:
    plat::DataSet& m_ds;
    plat::Field& m_f;
    plat::MemTable* m_logged;
    plat::MemTable m_old;
    plat::Field* m_row = nullptr;
    plat::Field* m_gen = nullptr;
    plat::Field* m_value = nullptr;
    std::vector<plat::RowId> m_unlog;
};

} // namespace

// Returns the number of records written, not visited. A cancel throws Abort after putting the old
// values back; any other error drops the pending edit and leaves the records already posted.
int TCompletaCore::Fill(plat::DataSet& ds, const CompletaOptions& o)
{
    plat::Field& f = *ds.FieldByName(o.FieldName);
    const int cls = TDBGridImportCore::GetTipoCampo(f);
    const bool expression = o.Shown == Panel::Expression;
    const bool writes
        = expression || cls == 1 || cls == 2 || cls == 5 || cls == 3 || cls == 8 || cls == 0;

    FillSeries s(o);
    const bool decimal = !expression && (cls == 5 || (cls == 0 && o.Shown == Panel::Float));
    if (decimal) {
        // Both read before anything is written, so a bad step writes nothing either.
        s.dec = ReadDecimal(o.FloatStart);
        s.decStep = ReadDecimal(o.FloatStep);
    }

    // The natural order, kept on the current record: the count and the walk agree.
    if (!ds.IndexFieldNames().isEmpty())
        ds.setIndexFieldNames(QString());
    const int startRec = ds.RecNo();
    const int count = ds.RecordCount();
    // The current record counts: at record 4 of 10, ToEnd gives 7. A RecNo below 1 means there is
    // no record to start from.
    int n = o.ToEnd ? count - startRec + 1 : o.Rows;
    if (startRec < 1 || !writes)
        n = 0;

    // Made before the first write, so an error in building it leaves the records untouched.
    std::unique_ptr<plat::DataSetExpression> compiled;
    if (expression && n > 0)
        compiled = std::make_unique<plat::DataSetExpression>(o.Expression, ds);

    int written = 0;
    ds.DisableControls();
    // Runs on return and on exception alike. Nothing may escape the destructor, since a second
    // exception during unwinding ends the program. Controls are enabled last, once the dataset is
    // back on its starting record.
    struct Restore {
        plat::DataSet& ds;
        int recNo;
        ~Restore()
        {
            try {
                if (ds.State() == plat::dsEdit || ds.State() == plat::dsInsert)
                    ds.Cancel();
                if (recNo >= 1 && recNo <= ds.RecordCount())
                    ds.setRecNo(recNo);
            } catch (...) {
                // The error that stopped the fill is the one the user hears.
            }
            ds.EnableControls();
        }
    } restore { ds, startRec };

    // A long fill keeps the window live, with progress and Cancel; the progress window is modal,
    // so nobody edits the rows while they are written. A cancel puts back every value written.
    std::unique_ptr<plat::LongTask> task = n > 0
        ? plat::LongTask::open(
            plat::txt("TCompleta_Filling", "Riempimento del campo %1").arg(o.FieldName))
        : nullptr;
    // Exists exactly when task does, and only task can report a cancel, so the restore in the loop
    // has its notes.
    std::unique_ptr<Replaced> replaced = task ? std::make_unique<Replaced>(ds, f) : nullptr;

    for (int visit = 0; visit < n; ++visit) {
        if (visit > 0) {
            if (ds.RecNo() >= ds.RecordCount())
                break;
            ds.Next();
        }
        if (task && !task->progress(visit, n)) {
            replaced->restore(task.get());
            throw plat::Abort();
        }
        // The record uses up a visit but no value: with start 10, step 5 and the second of three
        // records already filled, the first gets 10 and the third 15.
        if (o.OnlyEmpty && !f.IsNull())
            continue;
        if (replaced)
            replaced->note();
        ds.Edit();
        if (expression) {
            f.setAsVariant(compiled->evaluate());
        } else if (cls == 1) {
            f.setAsLargeInt(s.num);
            s.advanceNum();
        } else if (cls == 2) {
            writeDate(f, s.date);
            s.advanceDate();
        } else if (cls == 5) {
            f.setAsFloat(s.dec);
            s.advanceDec();
        } else if (cls == 3) {
            f.setAsBoolean(o.BoolChoice == 0);
        } else if (cls == 8) {
            writeTime(f, s.time);
            s.advanceTime();
        } else if (o.Shown == Panel::Date) {
            // From here on only text fields (class 0) are left: the panel shown picks the series,
            // and its value is stored as text.
            f.setAsString(plat::DateToStr(s.date));
            s.advanceDate();
        } else if (o.Shown == Panel::Time) {
            f.setAsString(plat::TimeToStr(s.time));
            s.advanceTime();
        } else if (o.Shown == Panel::Bool) {
            f.setAsString(o.BoolChoice == 0 ? QStringLiteral("true") : QStringLiteral("false"));
        } else if (o.Shown == Panel::Float) {
            f.setAsString(DecimalText(s.dec));
            s.advanceDec();
        } else if (o.Shown == Panel::Num) {
            f.setAsString(QString::number(s.num));
            s.advanceNum();
        } else {
            f.setAsString(o.Text);
        }
        ds.Post();
        ++written;
    }
    return written;
}

namespace {

// The decimal series as the fill adds it up, step after step in double precision, reached at
// any place: the sums at every 1,024th place are kept as they are reached.
class DecimalSeries {
public:
    DecimalSeries(double start, double step)
        : m_step(step)
        , m_marks { start }
    {
    }
    // Adds the step rather than multiplying, because the results differ: 0.1 added ten times to 0
    // gives 0.9999999999999999, not 1. Place 2500 starts from mark 2, the sum at 2048, and adds
    // 452 steps. k must not be negative, as it selects a mark.
    double at(qint64 k)
    {
        const auto mark = size_t(k / kEvery);
        while (m_marks.size() <= mark) {
            double v = m_marks.back();
            for (int i = 0; i < kEvery; ++i)
                v += m_step;
            m_marks.push_back(v);
        }
        double v = m_marks[mark];
        for (qint64 i = 0; i < k % kEvery; ++i)
            v += m_step;
        return v;
    }

private:
    static constexpr int kEvery = 1024;
    double m_step;
    std::vector<double> m_marks;
};

// The product is taken in 64 bits and cut to less than a day before it becomes an int. Start
// 23:00, step 3600, k 25: 90000 leaves 3600, which gives 00:00.
QTime timeAt(const QTime& start, qint64 k, int step)
{
    // Seconds wrap at midnight, as each step of the walk does.
    return start.addSecs(int((k * step) % 86400));
}

} // namespace

// Each value is computed from its place k instead of a running value, so it does not depend on the
// order in which places are asked for.
int TCompletaCore::FillPaged(plat::PagedTable& table, int row, const CompletaOptions& o)
{
    const int col = table.fieldIndex(o.FieldName);
    plat::Field* f = table.field(col);
    if (!f)
        throw plat::DataSetError(
            QStringLiteral("Field '%1' not found").arg(o.FieldName), o.FieldName);
    const int cls = TDBGridImportCore::GetTipoCampo(*f);
    const bool expression = o.Shown == Panel::Expression;
    const bool writes
        = expression || cls == 1 || cls == 2 || cls == 5 || cls == 3 || cls == 8 || cls == 0;
    const bool decimal = !expression && (cls == 5 || (cls == 0 && o.Shown == Panel::Float));
    std::shared_ptr<DecimalSeries> dec;
    // Both texts are read now, so a bad one throws before the fill is added. The pointer is shared
    // so that copies of the closure use one set of marks.
    if (decimal)
        dec = std::make_shared<DecimalSeries>(ReadDecimal(o.FloatStart), ReadDecimal(o.FloatStep));

    plat::PagedTable::Fill fill;
    fill.col = col;
    fill.onlyEmpty = o.OnlyEmpty;
    // -1 stands for "to the end"; a negative Rows is raised to 0 so that it cannot be taken for
    // that.
    fill.rows = !writes ? 0 : o.ToEnd ? -1 : std::max(0, o.Rows);
    const bool dateKind = f->Kind() == plat::ValueKind::Date;
    const bool timeKind = f->Kind() == plat::ValueKind::Time;
    // The closures hold this copy, not the caller's options, so they stay valid after the call
    // returns.
    const CompletaOptions c = o;
    if (expression) {
        fill.expression = o.Expression;
    } else if (cls == 1) {
        fill.series = [c](qint64 k) { return QVariant(qlonglong(c.NumStart + k * c.NumStep)); };
    } else if (cls == 2) {
        fill.series = [c, dateKind](qint64 k) {
            const QDate d = c.DateStart.addDays(k * c.DateStep);
            return dateKind ? QVariant(d) : QVariant(QDateTime(d, QTime(0, 0)));
        };
    } else if (cls == 5) {
        fill.series = [dec](qint64 k) { return QVariant(dec->at(k)); };
    } else if (cls == 3) {
        fill.series = [c](qint64) { return QVariant(c.BoolChoice == 0); };
        // Set where the value does not depend on k.
        fill.constant = true;
    } else if (cls == 8) {
        fill.series = [c, timeKind](qint64 k) {
            const QTime t = timeAt(c.TimeStart, k, c.TimeStep);
            return timeKind ? QVariant(t) : QVariant(QDateTime(QDate(1899, 12, 30), t));
        };
    } else if (o.Shown == Panel::Date) {
        fill.series = [c](qint64 k) {
            return QVariant(plat::DateToStr(c.DateStart.addDays(k * c.DateStep)));
        };
    } else if (o.Shown == Panel::Time) {
        fill.series = [c](qint64 k) {
            return QVariant(plat::TimeToStr(timeAt(c.TimeStart, k, c.TimeStep)));
        };
    } else if (o.Shown == Panel::Bool) {
        fill.series = [c](qint64) {
            return QVariant(c.BoolChoice == 0 ? QStringLiteral("true") : QStringLiteral("false"));
        };
        fill.constant = true;
    } else if (o.Shown == Panel::Float) {
        fill.series = [dec](qint64 k) { return QVariant(DecimalText(dec->at(k))); };
    } else if (o.Shown == Panel::Num) {
        fill.series
            = [c](qint64 k) { return QVariant(QString::number(c.NumStart + k * c.NumStep)); };
    } else {
        fill.series = [c](qint64) { return QVariant(c.Text); };
        fill.constant = true;
    }
    return table.addFill(row, std::move(fill));
}
