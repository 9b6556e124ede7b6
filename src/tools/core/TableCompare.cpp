/*
 * Compares the fields of two endpoints' datasets and builds the report as lines of text. compare
 * does the work for one direction; bothWays finds the two datasets and runs it once or twice, and
 * currentReport and pairReport put their headings in front. currentReport takes the datasets as
 * they are, while pairReport first switches both endpoints to the named tables and leaves them
 * there. pairsReport repeats that by position and switches back at the end. The other functions
 * list and filter table names, save a report and name a phase.
 */
#include "tools/core/TableCompare.h"

#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/sys/AtomicSave.h"

#include <QIODevice>

namespace tablecompare {

QStringList tableNames(TImporter& endpoint)
{
    // A connection that exists but is not open is passed over, and the endpoint's table list is
    // tried instead.
    if (plat::Connection* c = endpoint.GetConnection(); c && c->Connected())
        return c->GetTableNames(QString(), QString(), QString());
    if (const SortedStringList* list = endpoint.GetListTable())
        return list->Strings();
    return {};
}

// Walks the fields of a alone, so a field that b has and a lacks shows up when the call is
// repeated with the two swapped, as bothWays does.
QStringList compare(const plat::DataSet& a, const plat::DataSet& b, Direction direction)
{
    const QString missing = direction == Direction::Forward
        ? QStringLiteral("[ERR.01 not found in dest]")
        : QStringLiteral("[ERR.01 not found in org]");
    QStringList lines;
    // A field gives one line at most, tested in the order missing, type, size: ftString 20 against
    // ftWideString 30 reports the type and says nothing of the size.
    for (const plat::Field* f : a.Fields()) {
        const plat::Field* other = nullptr;
        for (const plat::Field* g : b.Fields())
            if (g->FieldName().compare(f->FieldName(), Qt::CaseInsensitive) == 0) {
                other = g;
                break;
            }
        if (!other)
            lines << missing + f->FieldName() + u' ' + plat::fieldTypeName(f->DataType()) + u' '
                    + QString::number(f->Size());
        else if (other->DataType() != f->DataType())
            lines << QStringLiteral("[ERR.02]") + f->FieldName()
                    + QStringLiteral(" Different DataType ");
        else if (other->Size() != f->Size())
            lines << QStringLiteral("[ERR.03]") + f->FieldName()
                    + QStringLiteral(" Different Size ");
    }
    return lines;
}

namespace {

// The endpoint's shown dataset; a table opened for its structure only (OpenTableCheck, also on
// the destination side) is in the endpoint's own table.
plat::DataSet* openData(TImporter& endpoint, bool structureOpen)
{
    bool isMemory = false;
    plat::DataSet* ds = structureOpen ? endpoint.GetDataSet() : endpoint.GetDB(isMemory);
    // A closed dataset counts as none, so bothWays needs just a null test.
    return ds && ds->Active() ? ds : nullptr;
}

// The table becomes the endpoint's current one, opened for its structure.
void openAs(TImporter& endpoint, const QString& table)
{
    endpoint.ChangeTableName(table);
    endpoint.OpenTableCheck(table);
}

void bothWays(TImporter& origin, TImporter& destination, bool reciprocal, bool structureOpen,
    const QString& reverseHeading, QStringList& lines)
{
    plat::DataSet* a = openData(origin, structureOpen);
    plat::DataSet* b = openData(destination, structureOpen);
    // A side that is not open ends the report here, before reverseHeading is added.
    if (!a || !b)
        return;
    lines << compare(*a, *b, Direction::Forward);
    if (reciprocal) {
        lines << reverseHeading;
        lines << compare(*b, *a, Direction::Reverse);
    }
}

} // namespace

QStringList currentReport(TImporter& origin, TImporter& destination, bool reciprocal)
{
    QStringList lines = { QStringLiteral("Check ") + origin.GetTableName(), QStringLiteral(" ") };
    bothWays(origin, destination, reciprocal, false,
        QStringLiteral("Check ") + destination.GetTableName(), lines);
    return lines;
}

QStringList pairReport(
    TImporter& origin, TImporter& destination, const QString& o, const QString& d, bool reciprocal)
{
    QStringList lines = { QStringLiteral("Check..") + o + QStringLiteral(" Vs. ") + d };
    openAs(origin, o);
    openAs(destination, d);
    bothWays(origin, destination, reciprocal, true,
        QStringLiteral("Check..") + d + QStringLiteral(" Vs. ") + o, lines);
    return lines;
}

void pairsReport(TImporter& origin, TImporter& destination, const QStringList& selOrg,
    const QStringList& selDest, bool reciprocal,
    const std::function<void(int, const QStringList&)>& pair)
{
    // Taken before the first pair changes the active tables, and declared before restore, which
    // holds references to both names and so must be destroyed first.
    const QString wasOrg = origin.GetActiveTableName();
    const QString wasDest = destination.GetActiveTableName();
    struct Restore {
        TImporter& origin;
        TImporter& destination;
        const QString& o;
        const QString& d;
        ~Restore()
        {
            // No exception may leave a destructor: this one may be running because a pair threw,
            // and a second exception would end the program.
            try {
                if (!o.isEmpty())
                    openAs(origin, o);
                if (!d.isEmpty())
                    openAs(destination, d);
            } catch (...) {
                // The report stands; the tables stay as the last pair left them.
            }
        }
    } restore { origin, destination, wasOrg, wasDest };
    // Stops at the end of the shorter list.
    for (qsizetype i = 0; i < selOrg.size() && i < selDest.size(); ++i)
        pair(int(i + 1), pairReport(origin, destination, selOrg[i], selDest[i], reciprocal));
}

void saveReport(const QString& fileName, const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& l : lines)
        bytes += l.toUtf8() + "\r\n";
    plat::saveFileAtomically(
        fileName, [&](QIODevice& out) { out.write(bytes); }, QStringLiteral("report"));
}

QStringList filtered(const QStringList& names, const QString& text)
{
    // The filter text is not trimmed, so a single blank keeps just the names that contain a blank.
    if (text.isEmpty())
        return names;
    QStringList kept;
    for (const QString& n : names)
        if (n.contains(text, Qt::CaseInsensitive))
            kept << n;
    return kept;
}

QString phaseName(const QString& origin, const QString& destination)
{
    // The cut falls on the end: two names of 120 characters make 241, of which 200 stay, namely
    // the origin, the hyphen and 79 characters of the destination.
    return (origin + u'-' + destination).left(200);
}

} // namespace tablecompare
