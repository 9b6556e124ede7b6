/*
 * Breaks a prepared report into pages when it is constructed, then replays that result for
 * painting, printing, PDF output and inspection. layout() measures each row with rowHeight() and
 * records its place in m_pages; nothing changes those places afterwards. Painting and laidOut()
 * both walk them through eachObject(), which works out boxes and text origins in one place, so
 * what is reported is what is painted. All positions are in layout pixels, and only paintOn()
 * scales them to the device's resolution.
 */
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
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <memory>

namespace plat {

namespace {

// Layout pixels: 96 to the inch, the unit the memos' font sizes are given in.
constexpr double kPxPerMm = 96.0 / 25.4;

// "No colour", "default" and system colours carry no red, green and blue of their own, so callers
// must ask here before they use qColour().
bool hasColour(TColor c)
{
    return c != clNone && c != clDefault && (c & clSystemColor) == 0;
}

// Red sits in the lowest byte and blue in the third: 0x0000FF is red, 0xFF0000 is blue.
QColor qColour(TColor c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QFont fontOf(const ReportObject& o)
{
    QFont f(o.fontFamily);
    // Qt refuses a pixel size of zero or less, hence the minimum of 1.
    f.setPixelSize(qMax(1, o.fontPx));
    f.setBold(o.bold);
    f.setItalic(o.italic);
    return f;
}

// `page` counts from 0 and is shown from 1: page 0 of 3 turns "[Page]/[TotalPages#]" into "1/3".
QString pageText(QString text, int page, int pages)
{
    text.replace(QStringLiteral("[Page]"), QString::number(page + 1));
    text.replace(QStringLiteral("[TotalPages#]"), QString::number(pages));
    return text;
}

// A plain text's padding on every side of its box.
constexpr double kPad = 1;

// Wrapped at word boundaries, and inside a word only where the word alone is wider than the
// line: a long name without blanks breaks where it must instead of running out of its box.
QTextOption wrapping(const ReportObject& o)
{
    QTextOption option(o.align & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

void setUpDocument(QTextDocument& doc, const ReportObject& o, double width)
{
    doc.setDefaultTextOption(wrapping(o));
    doc.setDocumentMargin(1);
    doc.setDefaultFont(fontOf(o));
    // The style sheet has to be in place before setHtml(), since Qt applies it only to markup set
    // afterwards. It carries the ink, because a document does not take its colour from the
    // painter's pen.
    doc.setDefaultStyleSheet(QStringLiteral("body { color: %1; }")
                                 .arg(qColour(hasColour(o.ink) ? o.ink : clBlack).name()));
    doc.setHtml(QStringLiteral("<body>") + o.text + QStringLiteral("</body>"));
    doc.setTextWidth(width);
}

} // namespace

// A memo's text laid out for the width of its box, once: the lines measured are the lines
// painted.
class ReportPages::Text {
public:
    // Exactly one of m_layout and m_document is created, and the other methods tell plain text
    // from markup by which one is there.
    Text(const ReportObject& o, const QString& text, double width)
    {
        if (o.html) {
            m_document = std::make_unique<QTextDocument>();
            ReportObject shown = o;
            shown.text = text;
            setUpDocument(*m_document, shown, width);
            m_height = m_document->size().height();
            return;
        }
        QString shown = text;
        // QTextLayout breaks a line at LineSeparator and not at a newline. The pair "\r\n" goes
        // first, otherwise its "\r" would stay behind in the text.
        shown.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
        shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
        m_layout = std::make_unique<QTextLayout>(shown, fontOf(o));
        m_layout->setTextOption(wrapping(o));
        m_layout->beginLayout();
        double y = kPad;
        for (QTextLine line = m_layout->createLine(); line.isValid();
             line = m_layout->createLine()) {
            // Setting the width is what fills the line with text, so it must come before height()
            // is read. The minimum of 1 keeps the width positive in a very narrow box.
            line.setLineWidth(qMax(1.0, width - 2 * kPad));
            line.setPosition(QPointF(kPad, y));
            y += line.height();
        }
        m_layout->endLayout();
        m_height = y + kPad;
    }

    double height() const { return m_height; }

    QList<TextLine> lines(QPointF origin) const
    {
        QList<TextLine> out;
        auto add = [&out](const QTextLayout& layout, const QString& text, QPointF at) {
            for (int i = 0; i < layout.lineCount(); ++i) {
                const QTextLine line = layout.lineAt(i);
                // textStart() counts within the text of its own layout, so each block is passed
                // with its own text; layout.position() adds the block's place in the document.
                out.append(TextLine { line.naturalTextRect().translated(at + layout.position()),
                    line.naturalTextWidth(), text.mid(line.textStart(), line.textLength()) });
            }
        };
        if (m_layout) {
            add(*m_layout, m_layout->text(), origin);
        } else {
            for (QTextBlock b = m_document->begin(); b.isValid(); b = b.next())
                if (b.layout())
                    add(*b.layout(), b.text(), origin);
        }
        return out;
    }

    void draw(QPainter& p, QPointF origin) const
    {
        if (m_layout) {
            m_layout->draw(&p, origin);
            return;
        }
        p.save();
        // drawContents() takes no origin, so the painter is moved instead, and put back
        // afterwards.
        p.translate(origin);
        m_document->drawContents(&p);
        p.restore();
    }

private:
    std::unique_ptr<QTextLayout> m_layout; // plain text
    std::unique_ptr<QTextDocument> m_document; // markup
    double m_height = 0;
};

ReportPages::ReportPages(PreparedReport report)
    : m_report(std::move(report))
{
    const ReportPageSetup& s = m_report.page;
    // The orientation decides which side is the width, in whichever order the two are given: 210
    // by 297 mm in portrait is about 794 by 1123 layout pixels.
    const double w = s.landscape ? qMax(s.widthMm, s.heightMm) : qMin(s.widthMm, s.heightMm);
    const double h = s.landscape ? qMin(s.widthMm, s.heightMm) : qMax(s.widthMm, s.heightMm);
    m_pageWidth = w * kPxPerMm;
    m_pageHeight = h * kPxPerMm;
    m_margin = s.marginMm * kPxPerMm;
    layout();
}

double ReportPages::rowHeight(const ReportRow& row) const
{
    // Every band grows to hold its texts whole, also a band the template gives a fixed height.
    double h = row.heightMm * kPxPerMm;
    // An object reaches down from its own top: 2 mm from the band's top and 5 mm high needs 7 mm.
    // Without a height of its own it counts with the row's. A picture adds only this much, while a
    // text may push the band further. Texts are measured with their page placeholders still in, as
    // the number of pages is not known yet.
    for (const ReportObject& o : row.objects) {
        const double own = (o.topMm + (o.heightMm > 0 ? o.heightMm : row.heightMm)) * kPxPerMm;
        h = qMax(h, own);
        if (!o.picture.isEmpty())
            continue;
        const Text text(o, o.text, o.widthMm * kPxPerMm);
        h = qMax(h, o.topMm * kPxPerMm + text.height());
    }
    return h;
}

void ReportPages::layout()
{
    double footer = 0;
    for (const ReportRow& r : m_report.pageFooter)
        footer += rowHeight(r);
    // The footer's height is taken off every page beforehand, so the rows stop above it.
    const double bottom = m_pageHeight - m_margin - footer;
    m_pages.clear();
    m_pages.append(QList<Placed>());
    double y = m_margin;
    for (int i = 0; i < m_report.rows.size(); ++i) {
        const double h = rowHeight(m_report.rows[i]);
        // A row higher than a whole page is placed at the top of an empty one; without the
        // isEmpty() test it would leave a blank page before it.
        if (y + h > bottom && !m_pages.last().isEmpty()) {
            m_pages.append(QList<Placed>());
            y = m_margin;
        }
        m_pages.last().append(Placed { i, y, h });
        y += h;
    }
    // Footers go in after all rows are placed, because the isEmpty() test above must see body rows
    // only. Footer row j is stored as -1 - j: rows 0 and 1 become -1 and -2, and -1 - (-2) gives 1
    // back.
    for (QList<Placed>& page : m_pages) {
        double fy = m_pageHeight - m_margin - footer;
        for (int j = 0; j < m_report.pageFooter.size(); ++j) {
            const double h = rowHeight(m_report.pageFooter[j]);
            page.append(Placed { -1 - j, fy, h });
            fy += h;
        }
    }
}

// Needs a finished layout(), since pageCount() goes into the texts. The Text handed to `visit`
// lives only during that call.
void ReportPages::eachObject(
    const ReportRow& row, double top, double height, int page, const ObjectVisit& visit) const
{
    for (const ReportObject& o : row.objects) {
        const double objectTop = top + o.topMm * kPxPerMm;
        // In a stretched row, or without a height of its own, an object reaches to the bottom of
        // the band.
        const double given
            = o.heightMm > 0 && !row.stretch ? o.heightMm * kPxPerMm : height - o.topMm * kPxPerMm;
        const QRectF at(m_margin + o.leftMm * kPxPerMm, objectTop, o.widthMm * kPxPerMm, given);
        if (!o.picture.isEmpty()) {
            visit(o, at, nullptr, at.topLeft());
            continue;
        }
        const Text text(o, pageText(o.text, page, pageCount()), at.width());
        const QRectF box(at.topLeft(), QSizeF(at.width(), qMax(given, text.height())));
        double offset = 0;
        // Vertical alignment is for plain text only; markup starts at the top. In a box 40 high, a
        // text 20 high moves down by 10 when centred and by 20 at the bottom.
        if (!o.html && (o.align & Qt::AlignVCenter))
            offset = (box.height() - text.height()) / 2;
        else if (!o.html && (o.align & Qt::AlignBottom))
            offset = box.height() - text.height();
        visit(o, box, &text, box.topLeft() + QPointF(0, offset));
    }
}

void ReportPages::paintRow(
    QPainter& p, const ReportRow& row, double top, double height, int page) const
{
    // The band's fill comes first, so that objects are painted over it.
    if (hasColour(row.fill))
        p.fillRect(QRectF(m_margin, top, m_pageWidth - 2 * m_margin, height), qColour(row.fill));
    eachObject(row, top, height, page,
        [&p](const ReportObject& o, const QRectF& box, const Text* text, QPointF origin) {
            if (hasColour(o.fill))
                p.fillRect(box, qColour(o.fill));
            if (!text) {
                const QImage img = QImage::fromData(o.picture);
                if (!img.isNull()) {
                    // Keeps the proportions and the top-left corner: a 200 by 100 image in a 50 by
                    // 50 box is drawn 50 by 25. Data that cannot be decoded draws nothing.
                    const QSizeF fit = QSizeF(img.size()).scaled(box.size(), Qt::KeepAspectRatio);
                    p.drawImage(QRectF(box.topLeft(), fit), img);
                }
                return;
            }
            p.setFont(fontOf(o));
            // Plain text takes its colour from this pen; markup brings its own from
            // setUpDocument().
            p.setPen(qColour(hasColour(o.ink) ? o.ink : clBlack));
            text->draw(p, origin);
        });
}

QList<ReportPages::LaidObject> ReportPages::laidOut() const
{
    QList<LaidObject> out;
    for (int page = 0; page < pageCount(); ++page) {
        for (const Placed& pl : m_pages[page]) {
            const ReportRow& row
                = pl.row >= 0 ? m_report.rows[pl.row] : m_report.pageFooter[-1 - pl.row];
            const QRectF band(m_margin, pl.top, m_pageWidth - 2 * m_margin, pl.height);
            eachObject(row, pl.top, pl.height, page,
                [&](const ReportObject& o, const QRectF& box, const Text* text, QPointF origin) {
                    if (text)
                        out.append(
                            LaidObject { page, row.band, o.name, band, box, text->lines(origin) });
                });
        }
    }
    return out;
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
    // The device gets no margins of its own because m_margin is already part of every position.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
        m_report.page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

void ReportPages::paintOn(QPainter& p, QPagedPaintDevice& device, bool afterOther) const
{
    const QRect paper = device.pageLayout().fullRectPixels(device.logicalDpiX());
    // At 300 dots per inch an A4 page in portrait is about 2480 dots wide, and 2480 / 794 gives a
    // scale of about 3.125, which is 300 / 96.
    const double scale = paper.width() / m_pageWidth;
    for (int i = 0; i < pageCount(); ++i) {
        // The device already has its first page when the painter begins, so a report of 3 pages
        // printed alone asks for 2 new ones.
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
    // The first page takes its layout when the painter begins, so this has to come before begin().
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
    // The PDF is made in memory first, so an error while painting leaves an existing file
    // untouched.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        // Set before printing, because paintOn() takes its scale from the device's resolution.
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
