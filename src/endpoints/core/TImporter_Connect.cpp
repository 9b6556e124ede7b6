// Activation of an endpoint (creating and freeing its run-time objects), choosing its
// database through the selection dialog, and the connection's error handler.

#include "endpoints/core/ChoiceList.h"
#include "endpoints/core/DriverLink.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/core/TTableLocateList.h"
#include "platform/db/Connection.h"
#include "platform/db/LocalSql.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/SecretMask.h"
#include "platform/ui/Ui.h"

#include <QVariant>

namespace {

const QString kSelectDbDialog = QStringLiteral("TSelectDB_DLG");

// The named links in the order they are created, with their base codes.
struct NamedLink {
    DriverLink* ImporterLinks::*member;
    const char* baseCode;
};

const NamedLink kNamedLinks[] = {
    { &TImporter::LinkFB, "FB" },
    { &TImporter::LinkMSAccess, "MSACC" },
    { &TImporter::LinkIB, "IB" },
    { &TImporter::LinkODBC, "ODBC" },
    { &TImporter::LinkMSSQL, "MSSQL" },
    { &TImporter::LinkMySQL, "MYSQL" },
    { &TImporter::LinkMongo, "Mongo" },
    { &TImporter::LinkInformix, "IF" },
    { &TImporter::LinkDB2, "DB2" },
    { &TImporter::LinkOracle, "Ora" },
    { &TImporter::LinkSQLite, "SQLLite" },
    { &TImporter::LinkPostgres, "PG" },
    { &TImporter::LinkASA, "SYB" },
    { &TImporter::LinkTData, "TR" },
    { &TImporter::LinkDS, "DS" },
};

// A CData link keeps its connector's plain identifier ("CDataExcel"): only one endpoint
// at a time reaches a given connector.
QString cdataCode(int index)
{
    return QStringLiteral("CData") + TImporter::CDataDriverName(index).remove(QLatin1Char(' '));
}

template <typename T> void freeAndNull(T*& p)
{
    delete p;
    p = nullptr;
}

void clearBoundLists(TImporter& imp)
{
    // The field list (TListBoxField) belongs to the table-tree subsystem and is emptied
    // by it; the table-name list is a ChoiceList of this folder.
    if (imp.ListFileDB)
        imp.ListFileDB->clear();
}

void resetFileKey(TImporter& imp)
{
    imp.FileCriptato = QStringLiteral(" ");
    imp.ChiaveCriptaggio = QStringLiteral(" ");
}

// Copies one dialog output into a member when the dialog returned it.
template <typename T> void readBack(const QVariantMap& out, const char* key, T& member)
{
    const auto it = out.constFind(QString::fromUtf8(key));
    if (it == out.constEnd())
        return;
    member = it->value<T>();
}

} // namespace

void ImporterCore::SetActive(bool value)
{
    if (value == Active) {
        // Deactivating after DeActiveTable must not leave the kept connection behind:
        // whoever asks for an inactive endpoint expects nothing of it to remain.
        if (!value && Connection)
            dropConnection();
        return;
    }

    resetFileKey(self());
    // Lookup tables belong to one activation.
    TableLocateList->ClearTables();
    if (Active)
        Delete(true);

    if (value) {
        QObject* owner = OwnerComponent ? OwnerComponent : this;
        const bool newConnection = Connection == nullptr;
        try {
            DataSet = new plat::MemTable;
            TableDup = new plat::MemTable;
            TableScartati = new plat::MemTable;
            DBClient = new plat::MemTable;
            if (newConnection) {
                Connection = new plat::Connection;
                m_ownConnection = Connection;
                Connection->setLoginPrompt(false);
                Connection->OnError = [this](plat::Connection& c, const plat::DatabaseError& e) {
                    FDConnection1Error(c, e);
                };
                // A kind chosen before activation already named its driver.
                if (!DriverID.isEmpty())
                    Connection->setDriverName(DriverID);
            }
            MetaInfoQuery = new plat::Query(Connection);
            Query = new plat::Query(Connection);
            for (const NamedLink& l : kNamedLinks) {
                // A link made while inactive (the ODBC chooser makes one) gives way to the
                // set of this activation.
                freeAndNull(this->*(l.member));
                this->*(l.member) = new DriverLink(owner, QString::fromLatin1(l.baseCode), Name());
            }
            for (int i = 0; i < CDataCount; ++i)
                LinkCData[size_t(i)] = new DriverLink(owner, cdataCode(i), QString());
        } catch (...) {
            // Nothing half-made stays behind; a connection that existed before survives.
            Delete(newConnection);
            throw;
        }
    } else {
        clearBoundLists(self());
    }

    Active = value;
}

void ImporterCore::Delete(bool FreeConnection)
{
    TableLocateList->ClearTables();
    freeAndNull(Query);
    // The engine reads DataSet, so it goes first.
    delete LocalSQL;
    LocalSQL = nullptr;
    for (plat::DataSet* t : LocalTables)
        delete t;
    LocalTables.clear();

    if (LinkODBC) {
        try {
            LinkODBC->Release();
        } catch (...) {
            // The link goes whether or not its driver could be released.
        }
        freeAndNull(LinkODBC);
    }
    for (const NamedLink& l : kNamedLinks)
        freeAndNull(this->*(l.member));
    for (DriverLink*& link : LinkCData)
        freeAndNull(link);

    // The metadata query goes before the connection it reads.
    freeAndNull(MetaInfoQuery);
    if (FreeConnection)
        dropConnection();

    freeAndNull(DataSet);
    freeAndNull(TableDup);
    freeAndNull(TableScartati);
    freeAndNull(DBClient);
}

void ImporterCore::dropConnection()
{
    if (Connection && Connection == m_ownConnection) {
        closeConnection();
        delete Connection;
    }
    m_ownConnection = nullptr;
    Connection = nullptr;
    // The transaction lives and dies with its connection.
    Transaction = nullptr;
}

void ImporterCore::DeActiveTable()
{
    resetFileKey(self());
    if (Active)
        Delete(false);
    clearBoundLists(self());
    Active = false;
}

bool ImporterCore::Connect(bool ClearTable, int Entry)
{
    if (!Active)
        SetActive(true);

    try {
        QVariantMap inputs;
        inputs.insert(QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(this)));
        inputs.insert(QStringLiteral("mode"),
            TipoLista != tlOrigine ? QStringLiteral("destination") : QStringLiteral("origin"));
        if (Entry >= 0)
            inputs.insert(QStringLiteral("entry"), Entry);

        const plat::Ui::DialogResult r = plat::Ui::instance().runDialog(kSelectDbDialog, inputs);
        if (!r.accepted)
            return false;

        if (ClearTable) {
            TableName.clear();
            clearBoundLists(self());
        }

        const QVariantMap& out = r.outputs;
        if (out.value(QStringLiteral("VK_TAB")).toBool())
            CSVSeparator = QStringLiteral("\t");
        else
            readBack(out, "Separator", CSVSeparator);
        readBack(out, "Delimiter", CSVTextDelimitaror);
        readBack(out, "Ignora le prime N.righe", IgnoreTextRowNum);
        readBack(out, "1 riga nomi campi", CSVWithFieldNames);
        readBack(out, "Analize Text", AnalizeText);
        readBack(out, "Tag Check duplicati", TagDuplicati);
        const auto contains = out.constFind(QStringLiteral("oppure che contengono il testo"));
        if (contains != out.constEnd())
            CSVFiltroInizio = !contains->toBool();
        readBack(out, "disabilita analyze file ", DisableCSVOptimize);
        readBack(out, "Solo le righe che iniziano con il testo", CSVTextFilter);
        readBack(out, "Field size", CVSFieldSize);
        readBack(out, "Correggi il file con lo stesso num. di speratori", CorreggiFileCSV);
        readBack(out, "File with script", FileTextScript);
        return true;
    } catch (...) {
        // An endpoint is never left half-configured by a failed choice.
        if (Active)
            SetActive(false);
        throw;
    }
}

void ImporterCore::SetNewDest(const QString& DriverCode, plat::Connection* ExistingConnection,
    const QStringList& ConnectionParams)
{
    if (!Active)
        SetActive(true);

    QVariantMap inputs;
    inputs.insert(QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(this)));
    inputs.insert(QStringLiteral("mode"),
        TipoLista != tlOrigine ? QStringLiteral("destination") : QStringLiteral("origin"));
    inputs.insert(QStringLiteral("SelectDriver"), true);
    inputs.insert(QStringLiteral("driver"), DriverCode);
    if (ExistingConnection) {
        inputs.insert(QStringLiteral("connectionDriverName"), ExistingConnection->DriverName());
        inputs.insert(QStringLiteral("connectionParams"), ExistingConnection->Params());
    }
    inputs.insert(QStringLiteral("params"), ConnectionParams);
    plat::Ui::instance().runDialog(kSelectDbDialog, inputs);
}

void ImporterCore::FDConnection1Error(plat::Connection& ASender, const plat::Error& AException)
{
    // The connection masks its password already; masking here too keeps the message safe
    // when the error comes from elsewhere (a driver's own text).
    const QString text = plat::maskSecrets(AException.message(), ASender.Params());
    ErroreConnessione = true;
    plat::Ui::instance().warn(text);
}

void ImporterCore::GetParams(QStringList& list) const
{
    list.clear();
    if (Connection && Connection->Connected())
        list = Connection->Params();
}
