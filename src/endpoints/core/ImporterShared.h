#pragma once
// The marks, kind tests and small steps that several of TImporter's source files use, written
// once so that the files agree on them.

#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/TextMarks.h"
#include "runlog/core/TMemoReport.h"

#include <QChar>
#include <QLatin1String>
#include <QString>
#include <functional>

namespace plat {
class Query;
}

namespace importer {

// Between the fields of the Firebase settings text.
inline constexpr QChar kFirebaseSep = plat::marks::TokenEnd;

// How a memory table takes a loaded table: its structure and all its rows, or its structure
// only.
inline constexpr plat::CopyOptions kAllRows = plat::coStructure | plat::coRestart | plat::coAppend;
inline constexpr plat::CopyOptions kStructureOnly = plat::coStructure | plat::coRestart;

// Rows of a whole database table shown before the rest is read, and read between two looks at
// the window while it fills.
inline constexpr int kFirstBlock = 1000;
inline constexpr int kFillBlock = 5000;

// Opens q on statement with its first block of firstBlock rows (0: every row at once), the
// first-block setting put back whether the open holds or throws.
void openFirstBlock(plat::Query& q, const QString& statement, int firstBlock);
// Copies every row of the open query q, opened with its first block (Query::setFirstBlock),
// into `into`: the structure and the first block, then shown() (the caller binds its views,
// which show the first rows now), then the rest a block at a time with progress and Cancel
// where the program shows them (plat::LongTask), named after table. False when the user
// cancelled: q and `into` are closed, as they are when a block fails to read (the error is
// thrown on). `into` ends on its first record.
bool fillInBlocks(
    plat::Query& q, plat::MemTable& into, const QString& table, const std::function<void()>& shown);
// The same for a query that is itself the table shown and edited (a destination's): the rest
// of q is appended to q's own records. False when the user cancelled: q is closed, as it is
// when a block fails to read.
bool fillQueryInBlocks(plat::Query& q, const QString& table, const std::function<void()>& shown);

// The export-DB kinds (ALDER, BIRCH, CEDAR, DOGWOOD, ELM).
inline bool isTaxKind(const QString& k)
{
    return endpoint::kindInfo(k).taxExport;
}

// A text delimiter or a line filter of the delimited text settings counts unless it is empty
// or the settings' empty mark.
inline bool delimiterActive(const QString& d)
{
    return !d.isEmpty() && d != QString(plat::marks::SettingsEmpty);
}
inline bool filterActive(const QString& f)
{
    return !f.isEmpty() && f.at(0) != plat::marks::SettingsEmpty;
}

// Points a data source link, when there is one, at a data set.
inline void bind(DataSourceLink* link, plat::DataSet* dataSet)
{
    if (link)
        link->setDataSet(dataSet);
}

// A line of the run log of the importer's project, when it has one.
inline void logLine(const TImporter& imp, const QString& line, bool flush = true)
{
    if (imp.ImportManager)
        if (TMemoReport* memo = imp.ImportManager->GetMemoInfo())
            memo->AddR(line, flush);
}

} // namespace importer
