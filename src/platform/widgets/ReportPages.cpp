#include "platform/widgets/ReportPages.h"

#include "platform/rtl/Error.h"
#include "platform/sys/AtomicSave.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

namespace plat {

namespace {

// Layout pixels: 96 to the inch, the unit the memos' font sizes are given in.
constexpr double kPxPerMm = 96.0 / 25.4;

bool hasColour(TColor c)
{
    return c != clNone && c != clDefault && (c & clSystemColor) == 0;
}

QColor qColour(TColor c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QFont fontOf(const ReportObject& o)
{
    QFont f(o.fontFamily);
    f.setPixelSize(qMax(1, o.fontPx));
    f.setBold(o.bold);
    f.setItalic(o.italic);
    return f;
}

QString pageText(QString text, int page, int pages)
{
    text.replace(QStringLiteral("[Page]"), QString::number(page + 1));
    text.replace(QStringLiteral("[TotalPages#]"), QString::number(pages));
    return text;
}

void setUpDocument(QTextDocument& doc, const ReportObject& o, double width)
{
    doc.setDocumentMargin(1);
    doc.setDefaultFont(fontOf(o));
    doc.setDefaultStyleSheet(QStringLiteral("body { color: %1; }")
                                 .arg(qColour(hasColour(o.ink) ? o.ink : clBlack).name()));
    doc.setHtml(QStringLiteral("<body>") + o.text + QStringLiteral("</body>"));
    doc.setTextWidth(width);
}

} // namespace

ReportPages::ReportPages(PreparedReport report)
    : m_report(std::move(report))
{
    const ReportPageSetup& s = m_report.page;
    const double w = s.landscape ? qMax(s.widthMm, s.heightMm) : qMin(s.widthMm, s.heightMm);
    const double h = s.landscape ? qMin(s.widthMm, s.heightMm) : qMax(s.widthMm, s.heightMm);
    m_pageWidth = w * kPxPerMm;
    m_pageHeight = h * kPxPerMm;
    m_margin = s.marginMm * kPxPerMm;
    layout();
}

double ReportPages::rowHeight(const ReportRow& row) const
{
    double h = row.heightMm * kPxPerMm;
    for (const ReportObject& o : row.objects) {
        const double own = (o.topMm + (o.heightMm > 0 ? o.heightMm : row.heightMm)) * kPxPerMm;
        h = qMax(h, own);
        if (!row.stretch || !o.picture.isEmpty())
            continue;
        const double width = o.widthMm * kPxPerMm;
        if (o.html) {
            QTextDocument doc;
            setUpDocument(doc, o, width);
            h = qMax(h, doc.size().height());
        } else {
            const QFontMetricsF fm(fontOf(o));
            h = qMax(h,
                fm.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, o.text).height() + 2);
        }
    }
    return h;
}

void ReportPages::layout()
{
    double footer = 0;
    for (const ReportRow& r : m_report.pageFooter)
        footer += rowHeight(r);
    const double bottom = m_pageHeight - m_margin - footer;
    m_pages.clear();
    m_pages.append(QList<Placed>());
    double y = m_margin;
    for (int i = 0; i < m_report.rows.size(); ++i) {
        const double h = rowHeight(m_report.rows[i]);
        if (y + h > bottom && !m_pages.last().isEmpty()) {
            m_pages.append(QList<Placed>());
            y = m_margin;
        }
        m_pages.last().append(Placed { i, y, h });
        y += h;
    }
    for (QList<Placed>& page : m_pages) {
        double fy = m_pageHeight - m_margin - footer;
        for (int j = 0; j < m_report.pageFooter.size(); ++j) {
            const double h = rowHeight(m_report.pageFooter[j]);
            page.append(Placed { -1 - j, fy, h });
            fy += h;
        }
    }
}

void ReportPages::paintRow(
    QPainter& p, const ReportRow& row, double top, double height, int page) const
{
    const double left = m_margin;
    const double width = m_pageWidth - 2 * m_margin;
    if (hasColour(row.fill))
        p.fillRect(QRectF(left, top, width, height), qColour(row.fill));
    for (const ReportObject& o : row.objects) {
        const double objectTop = top + o.topMm * kPxPerMm;
        const QRectF r(left + o.leftMm * kPxPerMm, objectTop, o.widthMm * kPxPerMm,
            o.heightMm > 0 && !row.stretch ? o.heightMm * kPxPerMm : height - o.topMm * kPxPerMm);
        if (hasColour(o.fill))
            p.fillRect(r, qColour(o.fill));
        if (!o.picture.isEmpty()) {
            const QImage img = QImage::fromData(o.picture);
            if (!img.isNull()) {
                const QSizeF fit = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
                p.drawImage(QRectF(r.topLeft(), fit), img);
            }
            continue;
        }
        const QString text = pageText(o.text, page, pageCount());
        if (o.html) {
            QTextDocument doc;
            ReportObject shown = o;
            shown.text = text;
            setUpDocument(doc, shown, r.width());
            p.save();
            p.translate(r.topLeft());
            doc.drawContents(&p, QRectF(QPointF(0, 0), r.size()));
            p.restore();
            continue;
        }
        p.setFont(fontOf(o));
        p.setPen(qColour(hasColour(o.ink) ? o.ink : clBlack));
        p.drawText(r.adjusted(1, 0, -1, 0), int(o.align) | Qt::TextWordWrap, text);
    }
}

void ReportPages::paintPage(QPainter& p, int page) const
{
    for (const Placed& pl : m_pages[page]) {
        const ReportRow& row
            = pl.row >= 0 ? m_report.rows[pl.row] : m_report.pageFooter[-1 - pl.row];
        paintRow(p, row, pl.top, pl.height, page);
    }
}

void ReportPages::setUp(QPagedPaintDevice& device) const
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
        m_report.page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

void ReportPages::paintOn(QPainter& p, QPagedPaintDevice& device, bool afterOther) const
{
    const QRect paper = device.pageLayout().fullRectPixels(device.logicalDpiX());
    const double scale = paper.width() / m_pageWidth;
    for (int i = 0; i < pageCount(); ++i) {
        if (i > 0 || afterOther)
            device.newPage();
        p.save();
        p.scale(scale, scale);
        paintPage(p, i);
        p.restore();
    }
}

void ReportPages::printAll(const QList<const ReportPages*>& reports, QPagedPaintDevice& device)
{
    if (reports.isEmpty())
        return;
    reports.first()->setUp(device);
    QPainter p;
    if (!p.begin(&device))
        throw Error(QStringLiteral("the report cannot be printed on this device"));
    bool afterOther = false;
    for (const ReportPages* r : reports) {
        // The layout of a report's pages applies from its first page on.
        if (afterOther)
            r->setUp(device);
        r->paintOn(p, device, afterOther);
        afterOther = true;
    }
    p.end();
}

void ReportPages::print(QPagedPaintDevice& device) const
{
    printAll({ this }, device);
}

void ReportPages::writePdf(const QString& fileName) const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(300);
        pdf.setTitle(m_report.name);
        pdf.setCreator(QStringLiteral("Calpurna"));
        print(pdf);
    }
    const QByteArray bytes = buffer.data();
    saveFileAtomically(
        fileName, [&bytes](QIODevice& out) { out.write(bytes); }, QStringLiteral("PDF file"));
}

} // namespace plat
