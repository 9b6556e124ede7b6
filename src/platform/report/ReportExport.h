#pragma once
// The exports of a prepared report that need no pages: CSV (the objects of each row in
// order, ";" between them), RTF (each row a table row of its objects, with their fill, ink,
// weight and the memos' markup) and HTML (one table, each row with its objects placed at
// their widths). Each file is written whole or not at all (plat::saveFileAtomically). PDF and
// paper are the widgets half's (ReportPages).

#include <QString>

namespace plat {

struct PreparedReport;

enum class ReportExportKind { Csv = 0, Rtf = 1, Pdf = 2, Html = 3 };

QString reportCsv(const PreparedReport& report);
QString reportRtf(const PreparedReport& report);
QString reportHtml(const PreparedReport& report);

// Writes the CSV, RTF or HTML form (UTF-8) to fileName; throws plat::FileError.
void saveReport(const PreparedReport& report, ReportExportKind kind, const QString& fileName);

// The file filter of a kind for a save dialog ("PDF (*.pdf)") and its extension.
QString reportFileFilter(ReportExportKind kind);

} // namespace plat
