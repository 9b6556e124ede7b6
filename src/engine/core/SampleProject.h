#pragma once
// The sample project of the examples folder, made by the program's own project code so that
// it always matches the current file format: a delimited file of customers imported into a
// SQLite table, with a few rules of the kinds the record loop runs.

#include <QString>

class SampleProject {
public:
    // Writes into folder "clienti.csv" (rows customers, one of them without a city),
    // "sample.sqlite" with the empty table CLIENTI and the project "sample.tsp" with one
    // phase "Clienti": empty the destination, accept only customers with a city, copy ID,
    // NOME and CITTA. Returns the project file's path; throws plat::Error on failure.
    static QString write(const QString& folder, int rows = 10);
    // The rows of CLIENTI in the sample database of folder.
    static int destinationRows(const QString& folder);
};
