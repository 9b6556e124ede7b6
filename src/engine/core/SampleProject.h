#pragma once
// The sample project of the examples folder, made by the program's own project code so that
// it always matches the current file format: a delimited file of customers imported into a
// SQLite table, with a few rules of the kinds the record loop runs.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class SampleProject {
public:
    // Where the sample's customers go: an endpoint kind (its caption), the connection
    // parameters, the database location the settings block keeps and a table that exists
    // with the columns ID, NOME and CITTA.
    struct Destination {
        QString Kind = QStringLiteral("SQLLite Native");
        QMap<QString, QString> Params;
        QString PathDatabase;
        QString Table = QStringLiteral("CLIENTI");
        // Rules put into the phase after the sample's own: kind, origin text, destination
        // text, parameters (the tests add what they look at).
        struct Rule {
            int Kind = 0;
            QString Origin;
            QString Destination;
            QString Params;
        };
        QList<Rule> MoreRules;
        // Project variables the project stores, "name=value".
        QStringList Variables;
        // The field separator of the origin file, which the file is written with too.
        QString OriginSeparator = QStringLiteral(";");
    };

    // Writes into folder "clienti.csv" (rows customers, one of them without a city),
    // "sample.sqlite" with the empty table CLIENTI and the project "sample.tsp" with one
    // phase "Clienti": empty the destination, accept only customers with a city, copy ID,
    // NOME and CITTA. Returns the project file's path; throws plat::Error on failure.
    static QString write(const QString& folder, int rows = 10);
    // The same project and file, with the customers going into destination instead.
    static QString write(const QString& folder, int rows, const Destination& destination);
    // The rows of CLIENTI in the sample database of folder.
    static int destinationRows(const QString& folder);
};
