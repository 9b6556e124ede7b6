#pragma once
// The create-table script of an open dataset in the dialect of a mapping set: one column a
// field, its type from the set's type map (the field's size and precision filled in), every
// name quoted by the dialect's rules. Used by the create-table preview.

#include <QString>
#include <QStringList>

namespace plat {
class DataSet;
}

namespace dbobjects {

// The mapping names the preview offers: the type maps of the mapping folder ("FB", "PG",
// ...), sorted; the templates ("FB_index.txt") are not type maps.
QStringList mappingNames(const QString& folder = {});

// "CREATE TABLE name (" with one line a field and ");". With scriptTags the statement stands
// between a "<SCRIPT>" and a "</SCRIPT>" line. An unknown mapping name uses the generic map;
// a closed dataset gives an empty text.
QString createTableScript(const plat::DataSet& dataSet, const QString& table,
    const QString& mappingName, bool scriptTags, const QString& folder = {});

} // namespace dbobjects
