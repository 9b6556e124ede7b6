/*
 * Builds, by value and without shared state, the heading and detail bands of the master-detail
 * prints; the detail band comes back without objects and only points to its dataset.
 */
#include "designer/core/PrintBands.h"

namespace printbands {

plat::ReportBand masterHeading(const QString& objectName, const QString& field, bool bold)
{
    plat::ReportBand band;
    band.kind = plat::BandKind::Master;
    band.name = QStringLiteral("MasterData1");
    band.heightMm = 6;
    band.fill = 4227072; // red 0, green 128, blue 64
    plat::ReportObject name;
    name.name = objectName;
    name.field = field;
    // The full printable width: 210 mm of A4 less two margins of 10 mm.
    name.widthMm = 190;
    name.ink = plat::clWhite;
    name.bold = bold;
    name.fontPx = 13;
    band.objects << name;
    return band;
}

plat::ReportBand detailRows(
    plat::DataSet* detail, const QString& detailField, const QString& masterField)
{
    plat::ReportBand band;
    band.kind = plat::BandKind::Detail;
    band.name = QStringLiteral("DetailData1");
    band.heightMm = 5;
    // Lets a row grow beyond its 5 mm when its text needs more lines.
    band.stretch = true;
    band.dataSet = detail;
    band.detailField = detailField;
    band.masterField = masterField;
    return band;
}

} // namespace printbands
