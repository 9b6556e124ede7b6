#pragma once
// The JSON form of a dataset (docs/formats.md, "Dataset JSON"): a readable document with the
// field definitions and the rows in cursor order, every null explicit, blobs in Base64 and
// nested datasets (ftDataSet cells holding a dataset stream) as nested objects.

#include <QString>
#include <memory>

class QIODevice;

namespace plat {

class DataSet;
class RecordStore;

class DataSetJson {
public:
    // The top object's "format" member, which tells our documents from other JSON.
    static const QString& formatName();
    // The highest version of the form this program reads; the one it writes.
    static constexpr int kVersion = 1;

    // Writes the active dataset as a UTF-8 document. DataSetError when it is closed or has
    // no fields; FileError when the device refuses the bytes.
    static void write(const DataSet& dataSet, QIODevice& device);
    // A new storage with the document's structure and rows. FileError naming sourceName
    // when the document is not one of ours, is of a newer version or is damaged.
    static std::shared_ptr<RecordStore> parse(QIODevice& device, const QString& sourceName);
};

} // namespace plat
