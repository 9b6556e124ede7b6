#pragma once
// A prepared report laid out on pages and painted: rows one under the other, a stretched
// row as high as its tallest memo, a new page when a row does not fit, the page footer at
// the foot of every page with "[Page]" and "[TotalPages#]" filled in. The same painting
// serves the preview, the printer and PDF files.

#include "platform/report/Report.h"

#include <QList>

class QPagedPaintDevice;
class QPainter;

namespace plat {

class ReportPages {
public:
    explicit ReportPages(PreparedReport report);

    const PreparedReport& report() const { return m_report; }
    int pageCount() const { return int(m_pages.size()); }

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
    void layout();
    double rowHeight(const ReportRow& row) const;
    void paintPage(QPainter& p, int page) const;
    void setUp(QPagedPaintDevice& device) const;
    // Pages painted with a painter begun on the device; newPage before each one when
    // `afterOther` (another report's pages came first).
    void paintOn(QPainter& p, QPagedPaintDevice& device, bool afterOther) const;
    void paintRow(QPainter& p, const ReportRow& row, double top, double height, int page) const;

    PreparedReport m_report;
    QList<QList<Placed>> m_pages;
    double m_pageWidth = 0; // layout pixels
    double m_pageHeight = 0;
    double m_margin = 0;
};

} // namespace plat
