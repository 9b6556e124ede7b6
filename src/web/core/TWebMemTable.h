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
#include <functional>
#include <memory>

class QNetworkAccessManager;
class TAES256;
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

    // ---- Row marks ----
    void CheckVisibleField();
    void FitOnChangeField();
    void OnChangeField(plat::Field& field);

    // ---- Hook points of change tracking ----
    virtual void DoAfterInsert() { }
    virtual void DoBeforeDelete() { }
    virtual void DoBeforeEdit() { }
    virtual void DoBeforePost() { }
    virtual void DoBeforeScroll() { }
    virtual void DoAfterScroll() { }
    virtual void DoAfterRefresh();

    // Called by the paging workers' queued hand-back (main thread).
    void MergePage(quint64 generation, int slot, int offset, int timeout,
        std::shared_ptr<plat::MemTable> page, const QString& error);

protected:
    void postingRow(plat::RowId newValues, plat::RowId oldValues) override;
    void deletingRow(plat::RowId row) override;

private:
    struct Sent;
    bool fetch(const QString& q, plat::MemTable& into, const QString& what, QString& error);
    void afterBuild(bool streamLayout);
    void startPaging();
    void launch(int slot, int offset, int timeout);
    void flushPages();
    void progress(const QString& text, bool log);
    void stopPaging();
    QString keyPart() const;
    // A command word with the key and the profile.
    QString commandQuery(const QString& command) const;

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
};
