#pragma once
// A prepared report laid out on pages and painted: rows one under the other, a stretched
// row as high as its tallest memo, a new page when a row does not fit, the page footer at
// the foot of every page with "[Page]" and "[TotalPages#]" filled in. The same painting
// serves the preview, the printer and PDF files.
//
// A text wider than its box wraps at word boundaries, and inside a word only where the word
// alone is wider than the box; every band grows to hold all the lines of its texts, also a
// band of a fixed height, so nothing is cut. The lines are laid out once for measuring and
// painting alike, and laidOut() gives them for a reader that checks where they went.

#include "platform/report/Report.h"

#include <QList>
#include <QRectF>
#include <QString>

class QPagedPaintDevice;
class QPainter;

namespace plat {

class ReportPages {
public:
    explicit ReportPages(PreparedReport report);

    const PreparedReport& report() const { return m_report; }
    int pageCount() const { return int(m_pages.size()); }
    // The page in layout pixels (96 per inch).
    double pageWidth() const { return m_pageWidth; }
    double pageHeight() const { return m_pageHeight; }
    double margin() const { return m_margin; }

    // One line of a text as it is painted: its rectangle on the page (layout pixels from the
    // page's top-left corner), the width its glyphs take and its characters.
    struct TextLine {
        QRectF rect;
        double naturalWidth = 0;
        QString text;
    };
    // A text object as it is painted on a page: its band's rectangle, its own box and its
    // lines.
    struct LaidObject {
        int page = 0;
        QString band;
        QString object;
        QRectF bandRect;
        QRectF box;
        QList<TextLine> lines;
    };
    // Every text object of every page, in painting order (pictures are left out).
    QList<LaidObject> laidOut() const;

    // Paints every page onto the device (a printer or a PDF writer), starting a new page
    // between pages; the device's page size and margins are set from the report.
    void print(QPagedPaintDevice& device) const;
    // Several reports on one device, each from a page of its own with its own orientation.
    static void printAll(const QList<const ReportPages*>& reports, QPagedPaintDevice& device);
    // Writes the report as a PDF file (written whole or not at all); throws plat::FileError.
    void writePdf(const QString& fileName) const;

private:
    struct Placed {
        int row; // index into the report's rows, -1 - i for page footer row i
        double top; // in layout pixels (96 per inch) from the page's top edge
        double height;
    };
    class Text;
    void layout();
    double rowHeight(const ReportRow& row) const;
    void paintPage(QPainter& p, int page) const;
    void setUp(QPagedPaintDevice& device) const;
    // Pages painted with a painter begun on the device; newPage before each one when
    // `afterOther` (another report's pages came first).
    void paintOn(QPainter& p, QPagedPaintDevice& device, bool afterOther) const;
    void paintRow(QPainter& p, const ReportRow& row, double top, double height, int page) const;
    // Each object of a row placed at `top` with its box on the page (grown to hold its text),
    // its text laid out (null for a picture) and where the text's top-left corner goes.
    using ObjectVisit = std::function<void(
        const ReportObject& o, const QRectF& box, const Text* text, QPointF textOrigin)>;
    void eachObject(
        const ReportRow& row, double top, double height, int page, const ObjectVisit& visit) const;

    PreparedReport m_report;
    QList<QList<Placed>> m_pages;
    double m_pageWidth = 0; // layout pixels
    double m_pageHeight = 0;
    double m_margin = 0;
};

} // namespace plat
