#pragma once
// The analysis of an analysis project whose origin is a remote table: the remote-table
// server runs the analysis's statements over the saved query's result and lists the values
// of each grouping field ("GetFileNames"), so the rows never come over whole.

#include <QString>
#include <QVariantList>

class TAnalisiDataSetCore;
class TImporter;

namespace plat {
class DataSet;
class MemTable;
} // namespace plat

namespace remoteanalysis {

// Opens the saved query's fields into structure (no rows) and makes core run its
// statements and value lists on the server through origin. The source the analysis then
// starts on is structure.
void bind(TAnalisiDataSetCore& core, TImporter& origin, plat::DataSet* queries,
    const QString& queryName, plat::MemTable& structure);

// sql with each "?" outside quotes and comments numbered ":AP1", ":AP2", …, and the
// parameters of those names with params' values as texts, in order.
QString namedParameters(
    const QString& sql, const QVariantList& params, QList<QPair<QString, QString>>& named);

} // namespace remoteanalysis
