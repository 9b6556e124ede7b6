#include "platform/report/Report.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

#include <QDate>
#include <QRegularExpression>
#include <cmath>
#include <map>

namespace plat {

namespace {

// Puts a dataset's cursor back where it was when the walk ends, however it ends.
class KeepPosition {
public:
    explicit KeepPosition(DataSet* ds)
        : m_ds(ds && ds->Active() ? ds : nullptr)
        , m_recNo(m_ds ? m_ds->RecNo() : 0)
    {
    }
    ~KeepPosition()
    {
        if (!m_ds || !m_ds->Active())
            return;
        try {
            if (m_recNo > 0)
                m_ds->setRecNo(m_recNo);
            else
                m_ds->First();
        } catch (...) {
        }
    }
    KeepPosition(const KeepPosition&) = delete;
    KeepPosition& operator=(const KeepPosition&) = delete;

private:
    DataSet* m_ds;
    int m_recNo;
};

QString fieldText(DataSet* ds, const QString& field)
{
    if (!ds || field.isEmpty())
        return {};
    const Field* f = ds->FindField(field);
    return f && !f->IsNull() ? f->AsString() : QString();
}

double fieldNumber(DataSet* ds, const QString& field)
{
    const Field* f = ds ? ds->FindField(field) : nullptr;
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

} // namespace

ReportBand* ReportTemplate::band(const QString& bandName)
{
    for (ReportBand& b : bands)
        if (b.name == bandName)
            return &b;
    return nullptr;
}

ReportObject* ReportTemplate::object(const QString& objectName)
{
    for (ReportBand& b : bands)
        for (ReportObject& o : b.objects)
            if (o.name == objectName)
                return &o;
    return nullptr;
}

PreparedReport ReportTemplate::prepare()
{
    PreparedReport out;
    out.name = name;
    out.page = page;
    if (page.landscape && page.widthMm < page.heightMm)
        std::swap(out.page.widthMm, out.page.heightMm);
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));

    // Sums by band kind (group or report) and field.
    std::map<QString, double> groupSums;
    std::map<QString, double> totalSums;

    auto put = [&](const ReportBand& b, DataSet* ds, QList<ReportRow>* into) {
        if (!b.visible)
            return;
        ReportRow row;
        row.kind = b.kind;
        row.band = b.name;
        row.heightMm = b.heightMm;
        row.stretch = b.stretch;
        row.fill = b.fill;
        row.objects = b.objects;
        if (BeforePrintBand)
            BeforePrintBand(row);
        QList<ReportObject> shown;
        for (ReportObject o : row.objects) {
            if (!o.field.isEmpty())
                o.text = fieldText(ds, o.field);
            if (!o.sumField.isEmpty()) {
                const auto& sums = b.kind == BandKind::GroupFooter ? groupSums : totalSums;
                const auto it = sums.find(o.sumField);
                o.text = formatReportNumber(it == sums.end() ? 0.0 : it->second, o.sumDecimals);
            }
            o.text.replace(QStringLiteral("[Date]"), today);
            if (BeforePrint)
                BeforePrint(o, row);
            if (o.visible)
                shown << o;
        }
        row.objects = shown;
        (into ? *into : out.rows) << row;
    };
    auto each = [&](BandKind kind, const std::function<void(const ReportBand&)>& f) {
        for (const ReportBand& b : bands)
            if (b.kind == kind)
                f(b);
    };

    each(BandKind::Title, [&](const ReportBand& b) { put(b, master, nullptr); });
    each(BandKind::Header, [&](const ReportBand& b) { put(b, master, nullptr); });

    const ReportBand* groupHeader = nullptr;
    for (const ReportBand& b : bands)
        if (b.kind == BandKind::GroupHeader && b.visible && !b.groupField.isEmpty())
            groupHeader = &b;

    if (master && master->Active()) {
        KeepPosition keepMaster(master);
        QString group;
        bool inGroup = false;
        auto closeGroup = [&] {
            if (inGroup)
                each(BandKind::GroupFooter, [&](const ReportBand& b) { put(b, master, nullptr); });
            groupSums.clear();
        };
        for (master->First(); !master->Eof(); master->Next()) {
            if (groupHeader) {
                const QString value = fieldText(master, groupHeader->groupField);
                if (!inGroup || value != group) {
                    // The footer of a group is printed on the last record of that group.
                    if (inGroup) {
                        master->Prior();
                        closeGroup();
                        master->Next();
                    }
                    group = value;
                    inGroup = true;
                    put(*groupHeader, master, nullptr);
                }
            }
            each(BandKind::Master, [&](const ReportBand& b) { put(b, master, nullptr); });
            // Each summed field once per record, for the group and the whole report.
            QStringList summed;
            for (const ReportBand& b : bands)
                for (const ReportObject& o : b.objects)
                    if (!o.sumField.isEmpty() && !summed.contains(o.sumField))
                        summed << o.sumField;
            for (const QString& f : summed) {
                const double v = fieldNumber(master, f);
                groupSums[f] += v;
                totalSums[f] += v;
            }
            each(BandKind::Detail, [&](const ReportBand& b) {
                if (!b.dataSet || !b.dataSet->Active())
                    return;
                KeepPosition keepDetail(b.dataSet);
                const QString key = fieldText(master, b.masterField);
                for (b.dataSet->First(); !b.dataSet->Eof(); b.dataSet->Next())
                    if (b.detailField.isEmpty() || fieldText(b.dataSet, b.detailField) == key)
                        put(b, b.dataSet, nullptr);
            });
        }
        if (inGroup) {
            master->Last();
            closeGroup();
        }
    }
    each(BandKind::Footer, [&](const ReportBand& b) { put(b, master, nullptr); });
    each(BandKind::PageFooter, [&](const ReportBand& b) { put(b, master, &out.pageFooter); });
    return out;
}

QString reportPlainText(const QString& markup)
{
    static const QRegularExpression br(
        QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString s = markup;
    s.replace(br, QStringLiteral("\n"));
    s.remove(tag);
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    s.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return s;
}

QString formatReportNumber(double value, int decimals, QChar decimalSep, QChar thousandSep)
{
    if (!std::isfinite(value))
        return {};
    const bool negative = value < 0;
    QString digits = QString::number(std::fabs(value), 'f', decimals);
    QString frac;
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        frac = digits.mid(dot + 1);
        digits.truncate(dot);
    }
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, thousandSep);
    QString out = (negative ? QStringLiteral("-") : QString()) + digits;
    if (!frac.isEmpty())
        out += decimalSep + frac;
    return out;
}

} // namespace plat
