#pragma once
// The report layer: a report is a template of bands (title, header, group header, master,
// detail, group footer, footer, page footer), each holding named objects (memos and
// pictures) placed in millimetres. prepare() walks the master dataset (and the detail
// dataset of each master record) and gives the rows of the report in print order: one row
// per band instance, its objects' texts final. Before an object or a band goes into a row,
// the template's hooks see it by name with the datasets on the record being printed, and
// may change its text, colours, alignment or visibility, as the printing windows format
// their reports.
//
// A memo's text may name a dataset field ("[FIELD]" in `field`), and a total cell sums a
// field over the master records of its group or of the whole report (`sumField`). "[Date]"
// in a text is today's date; "[Page]" and "[TotalPages#]" are filled in when the rows are
// laid out on pages (ReportPages in the widgets half). Memo texts with `html` set are in the
// small markup the memos render: <b>, <i>, <u>, <font color=...> and their closing tags,
// <br>, and the entities &amp; &lt; &gt; &quot;.
//
// The datasets' positions are kept: prepare() puts every cursor back where it found it.

#include "platform/rtl/Colors.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace plat {

class DataSet;

enum class BandKind { Title, Header, GroupHeader, Master, Detail, GroupFooter, Footer, PageFooter };

struct ReportObject {
    QString name;
    QString text; // may hold "[Date]", "[Page]", "[TotalPages#]"
    QString field; // the master (or, in a detail band, the detail) field shown as text
    QString sumField; // a total: the sum of this field over the group or the report
    int sumDecimals = 2; // a total's decimals ("%2.2n": grouped thousands, two decimals)
    bool html = false;
    double leftMm = 0;
    double topMm = 0; // from the band's top
    double widthMm = 20;
    double heightMm = 0; // 0: the band's height
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    TColor ink = clBlack;
    TColor fill = clNone;
    bool bold = false;
    bool italic = false;
    int fontPx = 11;
    QString fontFamily = QStringLiteral("Arial");
    bool visible = true;
    QByteArray picture; // PNG bytes: the object is a picture
};

struct ReportBand {
    BandKind kind = BandKind::Master;
    QString name;
    double heightMm = 5;
    bool stretch = false; // grows with its html memos' text
    bool visible = true;
    TColor fill = clNone;
    // Group header: the field whose change starts a group (the master dataset's).
    QString groupField;
    // Detail: the detail dataset and its link to the master record.
    DataSet* dataSet = nullptr;
    QString detailField;
    QString masterField;
    QList<ReportObject> objects;
};

// One band instance as it prints.
struct ReportRow {
    BandKind kind = BandKind::Master;
    QString band;
    double heightMm = 5;
    bool stretch = false;
    TColor fill = clNone;
    QList<ReportObject> objects;
};

struct ReportPageSetup {
    bool landscape = false;
    double widthMm = 210; // A4
    double heightMm = 297;
    double marginMm = 10;
};

struct PreparedReport {
    QString name;
    ReportPageSetup page;
    QList<ReportRow> rows; // every band but the page footer, in print order
    QList<ReportRow> pageFooter; // printed at the foot of every page
};

class ReportTemplate {
public:
    QString name;
    ReportPageSetup page;
    QList<ReportBand> bands;
    DataSet* master = nullptr;

    // Called for every band instance before its objects (fill, height, visibility) and for
    // every object before it goes into the row.
    std::function<void(ReportRow& band)> BeforePrintBand;
    std::function<void(ReportObject& object, const ReportRow& band)> BeforePrint;

    ReportBand* band(const QString& bandName);
    ReportObject* object(const QString& objectName);

    PreparedReport prepare();
};

// Plain text of a memo's markup: tags dropped, <br> a line break, entities read.
QString reportPlainText(const QString& markup);
// "1.234,56" style: grouped thousands and the decimals with the separators given.
QString formatReportNumber(double value, int decimals, QChar decimalSep = QLatin1Char(','),
    QChar thousandSep = QLatin1Char('.'));

} // namespace plat
