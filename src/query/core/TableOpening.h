#pragma once
// How the model opens a table source: the importer and settings it is opened with (shared by
// the adding of windows and the loading of a saved table-source list).

#include "query/core/TQueryManagerQV.h"

#include <QString>

struct TQueryManagerQV::Opening {
    TImporter* importer = nullptr;
    plat::Connection* connection = nullptr; // set only when connected
    QString kind;
    QString dataBaseName;
    bool xmlOption = false;
    QString layout;
    bool remote = false;
    bool wholeTable = false;
    QString driverClass; // the driver class the source takes
    bool takeImporterDriver = false; // a connection source takes the importer's driver class
};
