#pragma once
// The preview of one or more reports: their pages on screen, zoom, "Stampa" to a printer
// and "Export" as CSV, RTF, PDF or HTML (the file asked through plat::Ui).

#include "platform/report/ReportExport.h"

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>

class QMenu;
class QPrinter;
class QPrintPreviewWidget;

namespace plat {

class ReportPages;
struct PreparedReport;

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    // Several reports show one after the other (a chart page, then the table).
    explicit ReportPreview(const QList<PreparedReport>& reports, QWidget* parent = nullptr);
    ~ReportPreview() override;

    int pageCount() const;
    QPrintPreviewWidget* view() const { return m_view; }

    // Writes every report to the file (PDF: all pages in one file; the other kinds the
    // reports one after the other). Throws plat::FileError.
    static void exportTo(
        const QList<PreparedReport>& reports, ReportExportKind kind, const QString& fileName);
    // Asks for the file name and exports; false when the user cancelled.
    static bool askAndExport(const QList<PreparedReport>& reports, ReportExportKind kind);
    // The "Export CSV/RTF/PDF/HTML" menu of the printing windows, calling chosen(kind).
    static QMenu* exportMenu(QWidget* parent, std::function<void(ReportExportKind)> chosen);
    // Sends every report to a printer the user chooses; false when cancelled.
    static bool printWithDialog(const QList<PreparedReport>& reports, QWidget* parent);

private:
    std::vector<std::unique_ptr<ReportPages>> m_pages;
    QList<PreparedReport> m_reports;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget* m_view = nullptr;
};

} // namespace plat
