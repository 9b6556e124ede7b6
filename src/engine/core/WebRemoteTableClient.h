#pragma once
// The endpoints' remote-table client (RemoteTableClient) on the web data sources'
// TWebMemTable. The program and the service install its factory at start; a request waits
// for every page of a paged result, so what the endpoint reads is the whole result.

#include "endpoints/core/RemoteTableClient.h"

#include <memory>

class TWebMemTable;

class WebRemoteTableClient : public RemoteTableClient {
public:
    WebRemoteTableClient();
    ~WebRemoteTableClient() override;

    void FitsRest(const QString& connection, const QString& profile) override;
    void ClearParams() override;
    void AddParams(const QString& name, const QString& value) override;
    bool wGet(const QString& sql, bool flag) override;
    QString LastError() const override;
    plat::MemTable* Table() override;
    QStringList GetTableNames() override;
    // The catalogue and the writes: a failed command throws plat::Error with the server's
    // error, never an empty answer or a success.
    QStringList GetKeyFieldNames(const QString& table) override;
    QStringList GetStoredProc() override;
    QStringList GetIndexes(const QString& table) override;
    QStringList GetFieldsNames(const QString& table) override;
    plat::MemTable* GetParamStoredProc(const QString& procedure) override;
    QString PostTable(const QString& table, const QString& keys, const QString& fields) override;
    int ExecSQL(const QString& sql) override;
    void ExecProc(const QString& procedure, const std::vector<ProcParam>& params) override;
    QStringList GetProfiliRest() override;
    void SetProfile(const QString& profile) override;
    void CloseRest() override;

    TWebMemTable& table() { return *m_table; }

    // Makes RemoteTableClient::create() return clients of this class, and the remote kind's
    // row-limit clause (TImporter::RemoteAsLimit) the server's.
    static void install();
    // Undoes install (tests).
    static void uninstall();

private:
    void configure();
    void bindBar();

    std::unique_ptr<TWebMemTable> m_table;
};
