#pragma once
// The create-table script of an open dataset in the dialect of a mapping set, as the DDL
// generator (TSQLConvert) writes it without keys.

#include <QString>
#include <QStringList>

namespace plat {
class DataSet;
}

namespace dbobjects {

// The mapping names the preview offers: the type maps of the mapping folder ("FB", "PG",
// ...), sorted; the templates ("FB_index.txt") are not type maps.
QStringList mappingNames(const QString& folder = {});

// TSQLConvert::SQLCreateTable's TableScript, lines joined by "\n": with scriptTags between
// "<SCRIPT>" and "</SCRIPT>" lines, else followed by "GO". A mapping without a type map uses
// "vuoto.txt"; a closed dataset, or neither map, gives an empty text.
QString createTableScript(const plat::DataSet& dataSet, const QString& table,
    const QString& mappingName, bool scriptTags, const QString& folder = {});

} // namespace dbobjects
