#pragma once
// The bands the designer's master-detail prints share (the notes of the schema's tables,
// the rules of the phases): the green heading of each master record, its name across the
// page in white, and the band of its detail rows under it, growing with their text. Each
// print adds its own title, objects and footer.

#include "platform/report/Report.h"

namespace printbands {

// The heading band "MasterData1": the master's field in an object named objectName.
plat::ReportBand masterHeading(const QString& objectName, const QString& field, bool bold);
// The band "DetailData1" of the detail rows whose detailField matches the master's
// masterField; the caller adds its objects.
plat::ReportBand detailRows(
    plat::DataSet* detail, const QString& detailField, const QString& masterField);

} // namespace printbands
