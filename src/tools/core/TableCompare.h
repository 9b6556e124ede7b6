#pragma once
// What the comparison windows ("Confronta", "Confronta tabelle origine e destinazione") and
// the phase wizard share, without a window: the table names an endpoint offers, and the
// report of how the fields of one dataset differ from those of another.
//
// Report lines: "[ERR.01 not found in dest]NAME TYPE SIZE" for a field the second dataset
// lacks, "[ERR.02]NAME Different DataType " for a field of another type (types compared
// exactly, so ftString and ftWideString differ), "[ERR.03]NAME Different Size " for one of
// another size; names compared without regard to case. The reciprocal pass (destination
// against origin) says "not found in org", so that the report tells the side the field is
// missing from.

#include <QStringList>
#include <functional>

class TImporter;

namespace plat {
class DataSet;
}

namespace tablecompare {

enum class Direction { Forward, Reverse };

// The names an endpoint offers for pairing: those of its open database connection (own
// tables, views and synonyms, full names), else its current table list.
QStringList tableNames(TImporter& endpoint);
// The lines for every field of a that b lacks or holds differently, in a's field order.
QStringList compare(const plat::DataSet& a, const plat::DataSet& b, Direction direction);
// "Confronta": "Check " + the origin table, a line of one blank, then the forward lines of
// the two endpoints' current datasets and, when reciprocal, "Check " + the destination table
// and the reverse lines. Only the heading lines when either dataset is not open.
QStringList currentReport(TImporter& origin, TImporter& destination, bool reciprocal);
// One pair of "Confronta tabelle origine e destinazione": "Check.." + o + " Vs. " + d, the
// two tables opened, the forward lines and, when reciprocal, "Check.." + d + " Vs. " + o and
// the reverse lines. Only the heading when a table could not be opened.
QStringList pairReport(
    TImporter& origin, TImporter& destination, const QString& o, const QString& d, bool reciprocal);
// Every pair by position (the lists have one length); pair(position from 1, its lines) after
// each, so a pair that throws leaves the lines of the pairs before it with the caller. The
// tables active before the run are opened again at its end, also when a pair threw.
void pairsReport(TImporter& origin, TImporter& destination, const QStringList& selOrg,
    const QStringList& selDest, bool reciprocal,
    const std::function<void(int, const QStringList&)>& pair);
// The report written as UTF-8 text, a line each ended by CR LF; throws FileError.
void saveReport(const QString& fileName, const QStringList& lines);
// The names (in order) kept by a filter text: all for an empty text, else those
// containing it without regard to case.
QStringList filtered(const QStringList& names, const QString& text);
// The name of a phase made from a pair: origin, "-", destination, at most 200 characters.
QString phaseName(const QString& origin, const QString& destination);

} // namespace tablecompare
