#pragma once
// The client of the remote-table server (kind "QVREST") as a memory table: its SQL text goes
// to the server as one GET (docs/formats.md, "Remote-table protocol"), the reply becomes its
// columns and rows, and a large result arrives in pages that worker threads fetch while the
// first page is already shown. Everything that changes the table happens on the main
// thread; a worker gets a copy of its request and hands its rows back through a queued call
// that a new query or the table's end makes void (a generation token).

#include "platform/db/MemTable.h"
#include "web/core/TThreadWGet.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class TAES256;
struct JsonNode;
using JsonArrayReply = std::vector<JsonNode>;
class TMemoReport;

class TWebMemTable : public plat::MemTable {
public:
    TWebMemTable();
    ~TWebMemTable() override;

    // ---- Published settings ----
    QString Chiave;
    QString TableName;
    QString RemoteLocalSQL;
    bool Compress = false;
    int TipoLista = 0; // 0 origin, 1 destination, 2 lookup
    QStringList SQL;
    QStringList VisibleFieldUpperCase;
    QString Resource = QStringLiteral("query");
    QStringList Parametri;
    QNetworkAccessManager* NetHTTPRequest = nullptr; // the main thread's client; not owned
    TMemoReport* MemoInfo = nullptr;
    std::function<void(const QString&)> LabelInfo;
    std::function<void(int position, int maximum)> PostBar;
    bool QVFormat = true;
    QString GeneratorName;
    QString AutoIncFieldName;
    TWebMemTable* DetailDataSet = nullptr;
    // Kept for the owner; the table itself never raises it.
    NotifyEvent MyAfterScroll;
    TAES256* bDES = nullptr;

    // ---- Connection and state ----
    QString URL; // base address, ":" port and "/" after FitsRest
    QString ApyKey;
    QString ProfileRest;
    QString LastError;
    int PageSize = 0;
    int ThreadCount = 5;
    int PageOffset = 0;
    int RecordTotal = 0;
    int PageCount = 0;
    int PrefetchCount = 0;
    // Response time-out of one request (doubled once for a restarted page).
    int Timeout = 360000;
    // How often one page is asked again before the query fails naming it.
    int MaxRestarts = 3;
    QString EmptyMask;
    bool TrackChanges = true;
    std::unique_ptr<plat::MemTable> ChangeTable;
    // The key values of the row whose edit began last (table-stream layout only).
    QVariantList OldKeyValues;
    // The server's reply to the last post (the run logs it), or "Nessun record da
    // aggiungere/aggiornare" when there was nothing to send.
    QString PostReply;
    std::unique_ptr<plat::MemTable> PrefetchTable;

    // ---- The frame ----
    void FitsRest(const QString& connection, const QString& profile);
    void AddParams(const QString& name, const QString& value);
    void ClearParams() { Parametri.clear(); }
    void SetSQL(const QStringList* sql);
    // The query text Q of the data query (escaped SQL, then the parts of the table), and the
    // URL that carries it (Q encrypted whole when the cipher asks for it).
    QString DataQuery(const QString& sqlText, bool withPage) const;
    QByteArray RequestUrl(const QString& q) const;

    // ---- Queries ----
    // The data query: the rows of the SQL text, then the detail table, then the paging
    // workers when PageSize is above 0. True when the reply yielded a table; false with
    // LastError. A failed transfer is also reported through LastError (and false).
    bool wGet(bool reEnable);
    // The table-name form: blocks of 5000 rows of table, and prefetch blocks when
    // PrefetchCount asks for them.
    void wGet(const QString& table, bool reEnable);
    // The page at PageOffset, fetched on this thread and appended to the rows (a page in the
    // reply's own form); false with LastError. PageOffset stays.
    bool wGetNext(bool reEnable);
    // The next manual page (PageSize -1): ManualPage rows at PageOffset, appended; false with
    // LastError, which is also logged.
    bool wGetNextManual();
    // Rows of a manual page.
    static constexpr int ManualPage = 100;
    // Loads target from the table stream in the blob column of source's current row (any of
    // our storage formats). Throws plat::Error when the column is missing or unreadable.
    static void LoadFromStream(
        plat::MemTable& source, plat::MemTable& target, const QString& column);
    // With true the data query runs (as wGet(true)); false does nothing.
    void SetActiveWeb(bool active);
    void ForceEvent() { }
    // Waits, processing events, until the pages of the last data query are in (or it
    // failed); true when every page arrived.
    bool WaitPaging();
    // Counts the data queries; a worker's or a block's rows of an older one are dropped.
    quint64 Generation() const { return m_generation; }
    bool Paging() const { return m_running > 0 || m_nextOffset < m_pagingEnd; }
    // The server's row count of a SELECT; 0 for another statement or on failure (LastError).
    int GetNumRecordInQuery(const QString& sqlText);
    // The server's tables, one name per entry; throws plat::Error on a failed request.
    QStringList GetTableNames();
    QStringList GetProfiliRest();
    // The server's clause that limits a query to rows rows and its kind (1 after SELECT, 2 a
    // condition, 3 at the end); clause and kind stay as given when the server has none.
    void AsLimit(QString& clause, int& kind, int rows);
    // Tell the server to close its database connection, or its REST session; the reply is
    // read and not judged.
    void CloseConnection();
    void CloseRest();
    // Fills the detail table's parameters from the current row; true when one was added.
    bool CheckParamsDetails();

    // ---- Catalogue (docs/formats.md, "Remote-table protocol") ----
    // Each is one GET; a failed command (transfer, an error form, a reply that is no list)
    // gives false with LastError, never an empty answer. A list command that succeeds closes
    // this table and replaces list with the names the server gave, in its order.
    bool GetIndexes(const QString& table, QStringList& list);
    bool GetStoredProc(QStringList& list);
    bool GetFieldsNames(const QString& table, QStringList& list);
    bool GetKeyFieldNames(const QString& table, QStringList& list);
    // Appends to this open table (at least three columns) one row per parameter of the
    // procedure not already in its first column (whole name, case counts).
    bool GetParamStoredProc(const QString& procedure);
    // The highest value of a column, and the next value of a server sequence (the server
    // advances it, so no two calls give one value); nothing with LastError on failure.
    std::optional<qint64> GetProgTable(const QString& table, const QString& field);
    std::optional<qint64> GetProgSeq(const QString& sequence);

    // ---- Change tracking ----
    // name equals one of keys' ";"-separated names, in upper case.
    static bool FieldInKey(const QString& name, const QString& keys);
    // Builds the change set in ChangeTable, ordered by keys: the deleted rows with their keys
    // and state, one row per changed row with its changed and key columns, mask and state;
    // every row of the table is then unmarked.
    void PreparePostTable(const QString& keys);
    // Forgets every mark: inserted rows go, edited rows are unmarked, deleted rows return.
    void ResetChanges();

    // ---- Writes ----
    // Sends the inserted, changed and deleted rows to the server table, matched on keys
    // (";"-separated): packed when the cipher is on, whole rows in JSON with Compress, else
    // in blocks of 200 changed rows. True only when the server took every row; otherwise
    // LastError names the block (or the reply) and the rows it did not take keep their
    // marks. PostReply holds the server's replies.
    bool PostTable(const QString& table, const QString& keys, const QString& fields);
    // Whole rows in JSON (encrypted when the cipher is on); the marks go after a reply
    // without error.
    bool PostTableCompress(const QString& table, const QString& keys);
    // A statement run by the server (the SQL text for the form without arguments).
    bool ExecSQL(const QString& statement);
    bool ExecSQL();
    bool wPost();
    // The rows of this table as the parameters of the procedure.
    bool ExecProc(const QString& procedure);
    // Uploads the text of the local file its caller names, or the lines of a list.
    bool PostFile(const QString& localFile, const QString& destinationFile);
    bool PostStringListFile(const QStringList& lines, const QString& destinationFile);
    // Makes profile the server's REST profile for this connection.
    bool SetProfile(const QString& profile);
    // The affected-row count of the last ExecSQL the server gave (0 when it gave none).
    qint64 RowsAffected = 0;

    // ---- Row writers ----
    // One header member per field of data ("<ordinal>;<size>"), and one row member per field
    // of data's current record, in the value forms the row readers take back
    // (docs/formats.md, "JSON rows"); an empty value is null.
    static void FitJSONHeader(JsonNode& object, const plat::DataSet& data);
    static void FitJSON(JsonNode& object, const plat::DataSet& data);

    // ---- Row marks ----
    void CheckVisibleField();
    void FitOnChangeField();
    void OnChangeField(plat::Field& field);

    // ---- Hook points of change tracking ----
    virtual void DoAfterInsert();
    virtual void DoBeforeDelete();
    virtual void DoBeforeEdit();
    virtual void DoBeforePost();
    virtual void DoBeforeScroll() { }
    // After the cursor moved: the detail follows the current row, the AfterScroll event is
    // raised, and at the last loaded row the next manual page or the prefetched rows are
    // appended. A manual page that fails throws plat::Error (the rows would be missing).
    virtual void DoAfterScroll();
    // Refresh asks the server again (the data query), when the table is open.
    virtual void DoAfterRefresh();

    // Called by the paging workers' queued hand-back (main thread).
    void MergePage(quint64 generation, int slot, int offset, int timeout,
        std::shared_ptr<plat::MemTable> page, const QString& error);

protected:
    void postingRow(plat::RowId newValues, plat::RowId oldValues) override;
    void deletingRow(plat::RowId row) override;
    void editStarting() override;
    void rowInserting() override;
    void scrolled() override;
    void refreshed() override;

private:
    struct Sent;
    bool fetch(const QString& q, plat::MemTable& into, const QString& what, QString& error);
    void afterBuild(bool streamLayout);
    void startPaging();
    void launch(int slot, int offset, int timeout);
    void flushPages();
    // Appends page's rows as loaded rows (no marks), the cursor staying on its row.
    void appendRows(plat::MemTable& page);
    bool appendPage(const QString& q, const QString& what, bool reEnable, bool log);
    void Repeat(int slot, int offset, const QString& error);
    void CheckNext(int slot);
    void progress(const QString& text, bool log);
    void stopPaging();
    QString keyPart() const;
    // A command word with the key and the profile.
    QString commandQuery(const QString& command) const;
    QString profilePart() const;
    QString paramsPart() const;
    // The reply of a catalogue command as its JSON array; false with LastError.
    bool catalogue(const QString& q, const QString& what, JsonArrayReply& items);
    bool listCommand(const QString& q, const QString& what, QStringList& list);
    std::optional<qint64> integerCommand(const QString& q, const QString& what);
    // One POST; false with LastError (what and the server's error) when the reply is an
    // error form or the transfer failed; reply is the reply's text.
    bool postCommand(const QString& q, const QByteArray& body, bool acceptText, const QString& what,
        QString& reply, bool log);
    // The whole rows of the change set: every marked row, then the deleted rows.
    std::unique_ptr<plat::MemTable> wholeRows();
    void unmarkAll();
    bool SaveBlockCanghe(const QByteArray& url, const std::vector<plat::Bookmark>& rows, int block,
        int blocks, QString& reply);
    void restoreMarks(const std::vector<plat::Bookmark>& rows);

    // Set while rows are copied into the table by its readers or by ResetChanges: no mark,
    // no old key, no sequence value.
    int m_filling = 0;
    bool m_streamLayout = false;
    // The marks a changed row had before PreparePostTable, by its row in ChangeTable.
    struct Mark {
        plat::Bookmark row;
        QVariant state;
        QString mask;
    };
    std::map<plat::RowId, Mark> m_marks;

    std::shared_ptr<TWebMemTable*> m_self; // the workers' weak handle on this table
    std::shared_ptr<TThreadWGet::Ticket> m_ticket; // the workers of the paged query
    quint64 m_generation = 0;
    int m_running = 0;
    int m_nextOffset = 0; // next page offset to hand out
    int m_pagingEnd = 0; // RecordTotal of the paged query
    int m_nextAppend = 0; // offset of the next page to append
    QMap<int, std::shared_ptr<plat::MemTable>> m_waiting; // fetched pages not yet appended
    QMap<int, int> m_restarts;
    QString m_pagingError;
    // The last manual page came back full: the server may hold more rows.
    bool m_manualMore = false;
    int m_querying = 0; // a data query runs (no refresh re-enters it)
};
