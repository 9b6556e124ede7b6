#pragma once
// An endpoint's tables read and written (see TImporter.h): delimited and fixed-layout text,
// copies and structure files, field lists, lookups, the open of the run's tables, and the
// current dataset and its saving. Built on ImporterCore; TImporter builds on it.

#include "endpoints/core/ImporterCore.h"
#include "endpoints/core/TextBlocks.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace plat {
class BatchMove;
} // namespace plat

class RemoteTableClient;
class TFDBatchMoveMappingItemQV;

class ImporterTableIO : public ImporterCore {
public:
    // The block read of the last delimited load, while its table holds one block of the file;
    // null when the table holds the whole file.
    TextBlocks* TextBlockRead() const { return m_textBlocks.get(); }
    // Ends a block read: the file is let go and the table, which holds only the last block,
    // is closed, so that whoever reads the table next loads it whole.
    void EndTextBlocks();
    // Called on a block read of a delimited load once its first pass read the file and found
    // it sound, before the first block is read: work that may go side by side with that read
    // starts there.
    std::function<void()> OnFirstPassRead;
    // ==== Delimited text reader (TImporter_Text.cpp) ====

    // Loads a delimited text file into dest, or with FileTextScript every line of any text
    // file into the single field SCRIPT (wide string, 2000). One pass over the file: lines
    // before IgnoreTextRowNum are dropped, the first line holding CSVSeparator fixes the
    // column count (NumSeparatori + 1), CSVTextFilter keeps lines, CorreggiFileCSV repairs
    // them, and every kept line is counted in NumRiga (a header line included). A line ends
    // at LF, CR LF or CR outside a quoted value, so quoted line breaks stay in their value.
    // The encoding follows the text-file rule (BOM, else UTF-8, else Windows-1252).
    // The table is replaced only once the whole file was read. String mode
    // (DisableCSVOptimize): every column a wide string of CVSFieldSize; analysed mode:
    // types guessed from every value (integer, large integer, float, date, time, date-time,
    // else wide string). Values keep the blanks around them (a number or a date is read
    // without them); an empty value is null. A line with fewer fields than the first has its
    // missing fields null, one with more loses the extra ones: both are logged with their
    // line, as are repairs, cut values and unterminated quotes. A missing file changes
    // nothing; an unreadable one throws FileError; an empty one shows "CSV is empty or file
    // in use" and leaves dest untouched; any other failure is logged and ends in
    // plat::Abort, dest untouched.
    void CaricaCSVTXT(const QString& FileName, plat::MemTable* dest);
    // True when the line holds CSVSeparator and passes the line filter (the header of a
    // file with names, nKept 0, passes without the filter).
    bool CheckLine(const QString& line, int nKept) const;
    // The separators outside quoted text (any quote character flips the quoted state).
    int ContaSeparatori(const QString& line) const;
    // The line split, each field trimmed of blanks and tabs, quoted when the delimiter is
    // active (a quote inside a value doubled), joined with a separator after every field.
    QString formatCSV(const QString& line) const;
    // Cuts the line right after the separator that goes past expected, or pads it with
    // separator-and-blank pairs up to expected. Returns the number of fields cut.
    int CoreggiRigaSepCSV(QString& line, int expected) const;
    // Fills names from the header line (or the generated "Field_i" names without
    // CSVWithFieldNames, whose header line is returned).
    QString FitListaCampi(QStringList& names, const QString& line, int nFields) const;
    // The error handler of the endpoint's batch moves: logs "[E74] Error:" + message and
    // "Disable analyze file" to the run log and skips the row (returns true).
    bool FDBatchMove1Error(plat::BatchMove& Sender, qint64 rowNo, const QString& message);
    // A name for a scratch copy of FileName in the private temporary folder, unpredictable
    // and not yet taken.
    QString GetTempSaveFile(const QString& FileName) const;

    // ==== Delimited text writers (TImporter_TextWrite.cpp) ====

    // Writes dataSet (null: the dataset shown through DataSource) with the endpoint's
    // options. An empty FileName asks for one ("CSV files (*.csv)|*.CSV"); cancelling writes
    // nothing. A failure is logged and ends in plat::Abort; the old file stays.
    void ExportToCSV(const QString& FileName, plat::DataSet* dataSet = nullptr);
    // Writes dataSet with the given options (QChar() for no separator or delimiter).
    // Failures throw; the old file stays.
    void ExportCSV(const QString& FileName, plat::DataSet* dataSet, bool withFieldNames,
        QChar separator, QChar delimiter);

    // ==== Table copies and structure files (TImporter_Copy.cpp) ====

    // Empties target (keeping its fields) and appends every source row by field position,
    // over the positions both tables have; a null source value is not written.
    void CopyDataSet(plat::MemTable* source, plat::MemTable* target, bool disableControls);
    // As CopyDataSet from any dataset, by position or by name; shows progress.
    void CopyClientDataSet(plat::DataSet* source, plat::MemTable* target, bool byName);
    // target re-created with the source's fields (type, name, size), then the rows copied.
    void CreaCopiaTabella(plat::DataSet* source, plat::MemTable* target);
    // Asks for a name ("F6") and writes folder/name.CJSON: DataSet's structure, no rows.
    // A name leading outside folder throws FileError.
    void CreaTabellaJSON(const QString& folder);
    // The add-columns dialog ("TAddColonneDlg" through the Ui port, inputs "grid",
    // "importer", "ListFieldDB"); false when it was cancelled.
    bool AddColonne(QObject* grid);

    // ==== Fixed-layout text (TImporter_Layout.cpp) ====

    // Reads a fixed-layout text file (an existing path, else PathDatabase/name) into table,
    // cut by the record layout FileTracciato. A missing data file changes nothing.
    void OpenTableTracciato(const QString& sFileName, plat::MemTable* table, bool bindDataSources,
        bool prepareScartati);
    // table re-created empty with one ftString field (Nome, Size) per layout row.
    void CreaTableTracciato(plat::MemTable* layout, plat::MemTable* table);
    // Fills the current record of table from line by the layout's widths; cutting stops at
    // the first field that does not end within the line.
    void AppendSchema(const QString& line, plat::DataSet* layout, plat::DataSet* table);
    // Lets the user choose another layout file ("Tracciato|*.trc"); true when one that
    // exists was chosen, which then becomes FileTracciato and re-reads the data file.
    bool ChangeTracciato();
    // The record-layout editor ("TEditTrack" through the Ui port, inputs "importer",
    // "FileTracciato"); nothing when the layout file does not exist.
    void EditTracciato(const QString& path);
    // What "Conferma" of the editor does: layout written over path (atomically); when path
    // is the endpoint's own layout, the current data file is read again with it.
    void SaveTracciato(const QString& path, plat::MemTable& layout);
    // What "Salva nel template" does after SaveTracciato: the template file (*.TTD, a
    // one-record dataset file) gets TRACCIATONAME (the layout's file name) and TRACCIATO
    // (the layout table). Throws on failure.
    void SaveTracciatoInTemplate(
        const QString& templateFile, const QString& layoutPath, plat::MemTable& layout);

    // ==== Field lists (TImporter_Fields.cpp) ====

    // The field names of a table of a file kind (TipoFile), or of the Firebase node in
    // DataSet. False, list untouched, for other kinds and missing files (except the tax
    // export, client dataset and layout kinds, which give true and an empty list).
    bool GetFieldNames(const QString& table, QStringList& list);
    // As GetFieldNames with entries "NAME [ftWideString] (255)".
    bool GetFullFieldNames(const QString& table, QStringList& list);

    // ---- Lookups ----

    // The cached lookup table of that name (loaded on first use, see TTableLocateList) and
    // its position in the cache. Load errors pass to the caller; null when no loader
    // applies to the name.
    plat::MemTable* GetTable(const QString& name, int& index);
    // The lookups. Each reads the key value(s), searches the lookup table case-insensitively
    // on its key fields (several key fields and origin fields each followed by U+0001; any
    // number of them), and on success puts the result field's value into result and
    // returns the table; null when nothing was found (result untouched) or an origin key is
    // NULL. Not-found and NULL lines ("[E60]", "[E61]") go to the project's run log.
    // Field lists, cached table: a single key not found leaves the searched value, as text,
    // in tableName.
    plat::MemTable* Locate(bool quiet, QString& tableName, plat::DataSet* origin,
        const QString& keyFields, const QString& originFields, const QString& resultField,
        QVariant& result, const QString& terminators, int maxLength, bool trim,
        QStringList* unused = nullptr);
    // Key values given by the caller (count of them), cached table.
    plat::MemTable* Locate(plat::DataSet* origin, bool quiet, const QString& tableName,
        const QString& keyFields, const QVariantList& keyValues, int count,
        const QString& resultField, QVariant& result, const QString& terminators, int maxLength,
        bool trim, QStringList* unused = nullptr);
    // Field lists on a table the caller holds (no cache).
    plat::MemTable* Locate(bool quiet, const QString& tableName, plat::MemTable* table,
        plat::DataSet* origin, const QString& keyFields, const QString& originFields,
        const QString& resultField, QVariant& result, const QString& terminators, int maxLength,
        bool trim, QStringList* unused = nullptr);
    // Field lists for a batch mapping item: every origin value first passes the item's
    // sub-rules (ProjectLink::CheckSubRegoleOrg).
    plat::MemTable* Locate(TFDBatchMoveMappingItemQV* item, const QString& tableName,
        plat::DataSet* origin, const QString& keyFields, const QString& originFields,
        const QString& resultField, QVariant& result, const QString& terminators, int maxLength,
        bool trim);

    // ==== Opening the run's tables (TImporter_Open.cpp) ====

    // Makes the table name the current source (callers set TableName to name first): raises
    // OnTableChange, reads the table of the endpoint's kind into its datasets, binds the data
    // sources, gives TableDup and TableScartati its structure on the destination side, and
    // raises OnAfterTableChange. limit, where a statement is sent: below 0 every row (the
    // remote table pages with PaginazioneRest), 0 the structure only, above 0 at most that
    // many rows; file kinds read the whole file. Database and remote names must be listed
    // (ListTable, and ListSysTable on the destination side) and are sent quoted, in the case
    // the listing gives. Returns false when nothing could be opened (a missing file, a table
    // that is not listed, a failed remote fetch): OpenError says why, the run log has the
    // line, the user is warned unless the project runs hidden, and OnAfterTableChange is not
    // raised. Read and database errors throw, also without OnAfterTableChange. The writes to
    // a database destination (through Query, EmpyDB, GetFDQuery) go into one transaction of
    // its connection, begun by the first of them and committed by Save.
    bool OpenTableR(const QString& name, int limit);
    // Closes DBClient and DataSet and opens TableName again (nothing when it is empty).
    void ReopenCurTable(int limit);
    // A new remote table (RemoteTableClient::create) configured from the endpoint.
    void RebuildWebTable();
    // Closes the server's table of the side's remote table, when it has one; nothing else.
    void CloseRest();
    // Sets (or, with an empty text, drops) the rule's profile; a remote table already made
    // is fitted with it at once, every one made later too.
    void SetRemoteProfile(const QString& profile);
    // Why the last OpenTableR or save failed; empty after one that worked.
    QString OpenError;
    // The remote table of the kind "QVREST", recreated by every open.
    std::shared_ptr<RemoteTableClient> RemoteTable;
    // The statement of the last remote open, sent again when the remote table is reloaded.
    QString RemoteStatement;
    // The listed spelling of a database or remote table name: the entry equal to name, else
    // the one equal ignoring case; empty when neither list (ListSysTable only withSystem)
    // holds it.
    QString ListedTableName(const QString& name, bool withSystem) const;
    // The listed name quoted by the connection driver's rules (each part of a qualified ODBC
    // name); empty when it is not listed.
    QString QuotedTableName(const QString& name, bool withSystem) const;
    // "SELECT * FROM " + the quoted name, with the row limit applied as described above.
    QString OpenStatement(const QString& quotedName, int limit);

    // ==== Current dataset and saving (TImporter_Save.cpp) ====

    // The dataset that holds the current rows: the remote table for "QVREST", DataSet for a
    // file table, the live Query for a database destination, DataSet otherwise.
    plat::DataSet* GetDB(bool& isMemory);
    // Sets the index field names (";"-separated) of the dataset that holds the rows.
    void OrderBy(const QString& fields);
    // A database destination: its table reopened through Query, then ListFieldDB refitted.
    void Refresh();
    // Reopens table through Query and copies it into DataSet (the structure only for the
    // "CON" destination, whose rows stay in Query). An unlisted name opens nothing and
    // returns false with OpenError set and a run-log line.
    bool RefreshDestQuery(const QString& table);
    // Reloads a tax-export file into DataSet and refills the field lists.
    void RefreshLoadDB();
    // Writes a file table back to its file, or commits the database destination's
    // transaction (writing pending cached changes of Query first). A file is written to a
    // temporary file and renamed over the old one only when complete; the old file stays
    // when writing fails, SalvaFile is cleared and the error passes to the caller.
    bool Save();
    // Posts pending edits of the shown dataset (the current one when nothing is shown) and
    // stores them per kind; the remote table's post message for "QVREST", else "".
    QString SaveChange(ProgressSink* bar, bool showMessage);
    // Empties the current table; the rows removed.
    int EmpyDB();
    // The last emptying of a database table by EmpyDB inside its connection's transaction:
    // the statement and that transaction's serial (plat::Connection::transactionSerial).
    // While the transaction is still open, the batch run makes the emptying final with its
    // first block, and makes the statement again when it has to roll back before that.
    QString EmptiedInTransaction;
    quint64 EmptiedTransaction = 0;
    // Records the key fields (";"-separated) used for updates and marks them on the open
    // table; a name the open table lacks throws.
    void SetKeyUpdate(const QString& keys, bool unused = false);
    // Lets the user choose the remote key fields ("TWebkeys" through the Ui port).
    void UpdateKeyRest();
    // Query prepared as "SELECT * FROM " + the quoted TableName (closed), after deleting every
    // row of the table when emptyFirst; native receives NativeDriver.
    plat::Query* GetFDQuery(bool emptyFirst, bool& native);
    // Query reopened on TableName, on its first row; sets QueryUpdate.
    plat::Query* GetQueryUpdate();
    // The file of the current table: PathDatabase and TableName joined.
    QString GetFullTableName() const;

    // More than two rows between the table and the lines the reader kept (NumRiga): raises
    // OnFixCSVErrorNRecord (FileTable, the record count) or warns "F8".
    void CheckRowCount(plat::DataSet& table);

protected:
    explicit ImporterTableIO(QObject* Owner)
        : ImporterCore(Owner)
    {
    }
    ~ImporterTableIO() override;

    std::unique_ptr<TextBlocks> m_textBlocks;
    // The run-log line of a value the delimited writer leaves out of fileName.
    RefusedValue refusedValueLog(const QString& fileName) const;
    // The project's run log for the lookup lines, watched or not; null without one.
    TMemoReport* lookupLog() const;
    QVariant lookupKeyValue(const plat::Field& field, const QString& terminators, int maxLength,
        bool trim, bool single, TFDBatchMoveMappingItemQV* item) const;
    plat::MemTable* locateFields(int form, bool quiet, QString* tableNameOut,
        const QString& tableName, plat::MemTable* table, plat::DataSet* origin,
        const QString& keyFields, const QString& originFields, const QString& resultField,
        QVariant& result, const QString& terminators, int maxLength, bool trim,
        TFDBatchMoveMappingItemQV* item);
};
