#pragma once
// What the SQL example library window ("SQL TUTOR") does, without the window. The library
// folder (REDIDEZE under the per-user data folder, SqlLibraryTable::defaultFolder) holds the
// shared table TUTOR.BIN and, in its PRIVATE folder, the user's own PRIVATE.BIN; both have
// SqlLibraryTable's layout and are written through it (whole, atomically).
//
// LoadTutor makes what is missing: the folder, TUTOR.BIN (the example set shipped in the
// program's tutor folder when there is one, else an empty table) and PRIVATE.BIN (empty).
// It registers the tables with local SQL as "FDMemTable1" (shared, not loaded in mode 1) and
// "FDMemTable2" (private), and RunFilter runs one SELECT over them into FDQuery1: by source
// (Mode), category, driver and the search text, which is bound as a parameter and matched
// literally, letters in either case, in the search keys and the description of the interface
// language. Each result row carries DESCRIZIONE_CALC (the description in the interface
// language), the layout's fields and GENERE ("T" shared, "P" private).
//
// Only private rows are ever changed or deleted, each found by its ID in PRIVATE.BIN; the
// shared file is written only when it is made or replaced by an import.

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace plat {
class LocalSql;
class MemTable;
} // namespace plat

class TREDIDEZECore {
public:
    // Category filter items: 0 to 5 the categories 1 to 6, 6 "Mostra tutto".
    static constexpr int AllCategories = 7;
    static constexpr int ShowAllItem = AllCategories - 1;

    TREDIDEZECore();
    ~TREDIDEZECore();
    TREDIDEZECore(const TREDIDEZECore&) = delete;
    TREDIDEZECore& operator=(const TREDIDEZECore&) = delete;

    // The driver filter's choices, "All" first (no driver condition).
    static QStringList drivers();

    // The category item shown for the window's "category" input, which every opener sends in
    // the form TImporter::Tutor uses: the 1-based category number minus 1 (0 "SQL Query" ...
    // 5 "SQL Script", 6 "Mostra tutto"). Anything outside 0..6 shows "Mostra tutto". The
    // filter applied is always the shown item's: Category = item + 1.
    static int categoryItemOfInput(int input);
    void presetCategory(int input) { Category = categoryItemOfInput(input) + 1; }
    // The item that shows Category ("Mostra tutto" for 7 and for no condition).
    int categoryItem() const;

    // The filter. Mode: 0 shared and private rows, 1 private only, 2 shared only. Category:
    // 1 to 6 one TIPO, 7 every row with a TIPO, 0 or less no condition. DriverFilter: a
    // driver id, "All" for none (rows of driver "All" are not added to a driver's rows).
    int Mode = 0;
    int Category = AllCategories;
    QString DriverFilter = QStringLiteral("All");
    QString SearchText;
    // The description column of the interface language (SqlLibraryTable::descriptionColumn).
    QString DescriptionField = QStringLiteral("DESCRIZIONE");

    // The library folder; empty: SqlLibraryTable::defaultFolder() at LoadTutor.
    QString Folder;
    QString libraryFolder() const;
    QString sharedFile() const;
    QString privateFile() const;

    // The statement RunFilter runs and its parameters.
    QString filterSql() const;
    QVariantMap filterParams() const;

    // Makes what is missing, loads the tables and runs the filter. A file that cannot be
    // made or read throws plat::FileError; the query's failure passes on.
    void LoadTutor();
    // Runs the filter again into FDQuery1 (its first row current); a failure passes on and
    // leaves FDQuery1 closed.
    void RunFilter();
    // Whether TUTOR.BIN was placed from the shipped examples by the last LoadTutor.
    bool seededShared() const { return m_seeded; }

    plat::MemTable& FDQuery1() const { return *m_query; }
    plat::MemTable& FDMemTable1() const { return *m_shared; }
    plat::MemTable& FDMemTable2() const { return *m_private; }

    // The current row of FDQuery1: its ID (0 when none) and its GENERE (empty when none).
    qint64 currentId() const;
    QString currentGenere() const;
    bool currentIsPrivate() const { return currentGenere() == QLatin1String("P"); }
    // Moves FDQuery1 to the row of that ID and source; false, the cursor unmoved, when none.
    bool selectRow(qint64 id, const QString& genere);

    // The private row id: TESTO becomes text / TIPO, DRIVER and CHIAVI become the values
    // given; PRIVATE.BIN is saved, the filter runs again and the row is current again.
    // False, nothing written, when PRIVATE.BIN has no row id.
    bool StorePrivateText(qint64 id, const QString& text);
    bool StorePrivateInfo(qint64 id, int tipo, const QString& driver, const QString& keys);
    // The private row id removed from PRIVATE.BIN, which is saved; the filter runs again.
    // False, nothing written, when there is no such row.
    bool DeletePrivate(qint64 id);

    // The export script: the examples added in this window, each after the first followed
    // by a line "GO" (first, GO, second, GO, third, GO, ...). StartScript begins it in file
    // (replacing what the file held) with text; AddToScript adds text. Both write the whole
    // script to ScriptFile, atomically (a failure throws plat::FileError).
    QString ScriptFile;
    QStringList ScriptLines;
    int ScriptCount = 0;
    void StartScript(const QString& file, const QString& text);
    void AddToScript(const QString& text);
    QString scriptText() const;

    // Exchanging the library with another folder as the pair TUTOR.BIN and PRIVATE.BIN. Each
    // copy is written atomically over its target; the result lists the copies that failed,
    // one text each naming the file and why (empty: all done). An import takes only a file
    // that reads as a library table, and reloads (LoadTutor) afterwards.
    bool libraryExists() const;
    QStringList ExportTables(const QString& folder) const;
    QStringList ImportTables(const QString& folder);

private:
    void unregisterAll();
    void placeShared(const QString& file);

    std::unique_ptr<plat::MemTable> m_shared;
    std::unique_ptr<plat::MemTable> m_private;
    std::unique_ptr<plat::MemTable> m_query;
    std::unique_ptr<plat::LocalSql> m_sql;
    bool m_seeded = false;
};
