/*
 * Shows prepared reports in a print preview and sends them to a printer or an export file. The
 * preview lays the reports out once and repaints those pages whenever its widget asks. Printing
 * and PDF export lay out pages of their own from the same reports, while the other formats go to
 * saveReport() as rows without pages. The static methods need no open preview, so other windows
 * can offer the same export and print commands.
 */
#include "platform/widgets/ReportPreview.h"

#include "platform/report/Report.h"
#include "platform/rtl/Error.h"
#include "platform/sys/AtomicSave.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ReportPages.h"

#include <QBuffer>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace plat {

namespace {

// The list only borrows the pages; `pages` keeps owning them and must last until the call returns.
void printAll(const std::vector<std::unique_ptr<ReportPages>>& pages, QPagedPaintDevice& device)
{
    QList<const ReportPages*> list;
    for (const auto& p : pages)
        list << p.get();
    ReportPages::printAll(list, device);
}

std::vector<std::unique_ptr<ReportPages>> pagesOf(const QList<PreparedReport>& reports)
{
    std::vector<std::unique_ptr<ReportPages>> out;
    for (const PreparedReport& r : reports)
        out.push_back(std::make_unique<ReportPages>(r));
    return out;
}

} // namespace

// The printer is created before the view, which works on it without owning it. It serves the
// preview only: real printing makes a printer of its own.
ReportPreview::ReportPreview(const QList<PreparedReport>& reports, QWidget* parent)
    : QDialog(parent)
    , m_pages(pagesOf(reports))
    , m_reports(reports)
    , m_printer(std::make_unique<QPrinter>(QPrinter::ScreenResolution))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(plat::txt("REP_Preview", "Anteprima di stampa"));
    m_view = new QPrintPreviewWidget(m_printer.get(), this);
    m_view->setObjectName(QStringLiteral("Preview"));
    connect(m_view, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        // The preview paints each report from a page of its own, as the printer would.
        printAll(m_pages, *printer);
    });
    auto* bar = new QToolBar(this);
    QAction* print = bar->addAction(plat::txt("REP_Print", "Stampa"));
    print->setObjectName(QStringLiteral("PrintReport"));
    // Passes the reports and not m_pages: printWithDialog() lays them out again.
    connect(print, &QAction::triggered, this, [this] { printWithDialog(m_reports, this); });
    bar->addAction(plat::txt("REP_ZoomIn", "Ingrandisci"), m_view, [this] { m_view->zoomIn(); });
    bar->addAction(plat::txt("REP_ZoomOut", "Riduci"), m_view, [this] { m_view->zoomOut(); });
    bar->addAction(
        plat::txt("REP_FitWidth", "Larghezza pagina"), m_view, [this] { m_view->fitToWidth(); });
    auto* exportButton = new QToolButton(bar);
    exportButton->setObjectName(QStringLiteral("Export"));
    exportButton->setText(plat::txt("REP_Export", "Export"));
    // The button has no action of its own, so a click opens the menu at once.
    exportButton->setPopupMode(QToolButton::InstantPopup);
    // A failed export is reported in a message box and the preview stays open. Cancelling the file
    // dialog just returns false, which needs no message.
    QMenu* menu = exportMenu(exportButton, [this](ReportExportKind kind) {
        try {
            askAndExport(m_reports, kind);
        } catch (const Error& e) {
            Ui::instance().error(e.message());
        }
    });
    exportButton->setMenu(menu);
    bar->addWidget(exportButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_view, 1);
    resize(900, 700);
}

ReportPreview::~ReportPreview() = default;

int ReportPreview::pageCount() const
{
    int n = 0;
    for (const auto& p : m_pages)
        n += p->pageCount();
    return n;
}

// Formats other than PDF need at least one report, as first() is called on the list;
// askAndExport() turns an empty list away beforehand. An existing file name is not asked about
// here.
void ReportPreview::exportTo(
    const QList<PreparedReport>& reports, ReportExportKind kind, const QString& fileName)
{
    if (kind != ReportExportKind::Pdf) {
        if (reports.size() == 1) {
            saveReport(reports.first(), kind, fileName);
            return;
        }
        // Several reports: one after the other in one file.
        PreparedReport all = reports.first();
        // The merged copy keeps the name, page setup and footer of the first report; only the rows
        // of the others are added. Reports of 10 and 5 rows give one of 15.
        for (int i = 1; i < reports.size(); ++i)
            all.rows += reports[i].rows;
        saveReport(all, kind, fileName);
        return;
    }
    // Every report in one PDF, each from a page of its own.
    const auto pages = pagesOf(reports);
    // Painted into memory and saved in one go, so a failure while painting never reaches the file.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(300);
        pdf.setCreator(QStringLiteral("Calpurna"));
        printAll(pages, pdf);
    }
    const QByteArray bytes = buffer.data();
    saveFileAtomically(
        fileName, [&bytes](QIODevice& out) { out.write(bytes); }, QStringLiteral("PDF file"));
}

// True only once the file has been written; false for an empty list or a cancelled dialog. Errors
// from the export pass on to the caller.
bool ReportPreview::askAndExport(const QList<PreparedReport>& reports, ReportExportKind kind)
{
    if (reports.isEmpty())
        return false;
    Ui::FileRequest req;
    req.mode = Ui::FileMode::Save;
    req.title = plat::txt("REP_Export", "Export");
    req.filter = reportFileFilter(kind);
    // Takes the extension out of the filter's pattern: "Text (*.csv)" is cut to "csv)" after "*.",
    // then to "csv" before the bracket.
    req.defaultExt = req.filter.section(QStringLiteral("*."), 1).section(QLatin1Char(')'), 0, 0);
    req.fileName = reports.first().name;
    const QString file = Ui::instance().chooseFile(req);
    if (file.isEmpty())
        return false;
    exportTo(reports, kind, file);
    return true;
}

// The menu belongs to `parent`. Each action keeps its own copy of `chosen`, so whatever that
// function captures must live as long as the menu.
QMenu* ReportPreview::exportMenu(QWidget* parent, std::function<void(ReportExportKind)> chosen)
{
    struct Entry {
        const char* id;
        const char* italian;
        ReportExportKind kind;
    };
    static const Entry entries[] = { { "REP_ExportCsv", "Export CSV", ReportExportKind::Csv },
        { "REP_ExportRtf", "Export RTF", ReportExportKind::Rtf },
        { "REP_ExportPdf", "Export PDF", ReportExportKind::Pdf },
        { "REP_ExportHtml", "Export HTML", ReportExportKind::Html } };
    auto* menu = new QMenu(parent);
    for (const Entry& e : entries) {
        const ReportExportKind kind = e.kind;
        // The texts are looked up each time a menu is built, while the static table holds only
        // their ids and fallback words.
        menu->addAction(plat::txt(e.id, e.italian), menu, [chosen, kind] { chosen(kind); });
    }
    return menu;
}

bool ReportPreview::printWithDialog(const QList<PreparedReport>& reports, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dlg(&printer, parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // The layout does not depend on the device, so the page breaks are those of the preview
    // despite the printer's higher resolution. The temporary pages live until printAll() has
    // returned.
    printAll(pagesOf(reports), printer);
    return true;
}

} // namespace plat
