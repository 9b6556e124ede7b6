#pragma once
// What the fuzz targets share: a Qt core application for the readers that need one, and the
// checks that a dataset read from outside input writes and reads back in every form.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzz {

// Makes the QCoreApplication once (text codecs and temporary folders want one).
void ensureApplication();

// The bytes as a QByteArray without a copy.
QByteArray bytesOf(const uint8_t* data, size_t size);

// Writes bytes to a file of that name in a temporary folder kept for the whole run (the
// readers that take a path) and returns its path.
QString writeFile(const QString& name, const QByteArray& bytes);

// Loads bytes as a dataset in the given form (0 binary, 1 XML, 2 JSON); a FileError or
// DataSetError is an expected answer to bad input. A table that loads is written in each
// form and read back: our own output must always read, with the same number of records.
void datasetRoundTrip(const QByteArray& bytes, int form);

} // namespace fuzz
