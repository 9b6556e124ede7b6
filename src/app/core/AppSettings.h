#pragma once
// The workbench's own settings in lotrax.ini (user data folder): the keys of sections "Main"
// and "Thread" that the main window reads at start and writes at close. The file's other
// sections (recent files, database-selection paths, converter folders) belong to their own
// components and are left as they are.
//
//   [Main] StyleDark   true                    read at start, written at close
//   [Main] PathBigA    "C:\impresa\progetti"   read at start, written at close
//   [Main] CurrentDir  empty                   read at start, written at close
//   [Main] Language    "it"                    read at start; written by the language menu
//   [Main] OpenRecent  true                    read at start (then not used)
//   [Main] Driver_SQL  the dialect list        read by the schema tools; set by hand
//   [Thread] MAX       30                      read at start; set by hand
//   [Batch] Sessions   0 (from the cores)      read at start; set by hand

#include <QString>

struct AppSettings {
    bool StyleDark = true;
    QString PathBigA = QStringLiteral("C:\\impresa\\progetti");
    QString CurrentDir;
    QString Language = QStringLiteral("it");
    bool OpenRecent = true;
    QString DriverSQL
        = QStringLiteral("FB,Ora,MSSQL,SQLLite,IB,MYSQL,MDB,MSAC,IF,DB2,Mongo,PG,SYB,TR");
    int MaxThread = 30;
    // Sessions the batch run writes one table through at once; 0: from the client's cores.
    int BatchSessions = 0;

    // lotrax.ini in the user data folder as the environment names it now.
    static QString fileName();
    // The settings of the file; a missing file or key gives the default.
    static AppSettings read(const QString& fileName);
    // Writes what the close writes (StyleDark, CurrentDir, PathBigA) and nothing else; the
    // file is created when missing and its other lines are kept. Throws plat::FileError when
    // the file cannot be written.
    void writeAtClose(const QString& fileName) const;
    // Writes Language at once (the language menu).
    static void writeLanguage(const QString& fileName, const QString& code);

    // 1..7; a code outside the seven gives 1 (Italian).
    int IndexLanguage() const;
    // The style applied on the first show.
    QString StyleName() const;
};
