#include "engine/core/ImportHost.h"

#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/core/ValueListSink.h"
#include "engine/core/RemoteCipher.h"
#include "engine/core/RunText.h"
#include "engine/core/RunThreads.h"
#include "platform/rtl/Error.h"
#include "platform/sys/Folders.h"
#include "project/core/RowCipher.h"
#include "project/core/TImportManager.h"
#include "query/core/TQueryManagerQV.h"
#include "runlog/core/TMemoReport.h"
#include "web/core/TAES256.h"

#include <QFileInfo>
#include <QObject>

namespace {

// A data source with no grid behind it: it only keeps the dataset the endpoint shows, which
// the run reads back (the destination's duplicates, the origin's filtered rows).
class HeldDataSource : public DataSourceLink {
public:
    void setDataSet(plat::DataSet* dataSet) override { m_dataSet = dataSet; }
    plat::DataSet* dataSet() const override { return m_dataSet; }

private:
    plat::DataSet* m_dataSet = nullptr;
};

// The name=value list of a window without the window: the run parameters of a run-list
// entry ("FILE=..." among them) and the type-mapping file of a kind land here.
class HeldValueList : public ValueListSink {
public:
    QStringList lines() const override { return m_lines; }
    void setLines(const QStringList& lines) override { m_lines = lines; }

private:
    QStringList m_lines;
};

void setUp(TImporter& endpoint, const char* name, TTipoLista side, ChoiceListModel& kinds,
    DataSourceLink& source, ValueListSink& values, TMemoReport& log)
{
    endpoint.SetName(QString::fromLatin1(name));
    endpoint.SetTipoLista(side);
    endpoint.SetOrgDriver(&kinds);
    endpoint.CSVSeparator = QStringLiteral(";");
    endpoint.CSVTextDelimitaror = QStringLiteral("\"");
    endpoint.CSVWithFieldNames = true;
    endpoint.CVSFieldSize = 255;
    endpoint.DataSource = &source;
    endpoint.ValueListEditor = &values;
    endpoint.MemoInfo = &log;
}

} // namespace

// The members are destroyed in reverse order: the manager first (it lets go of the
// endpoints), then the endpoints (they close what they opened), then what they pointed to.
struct ImportHost::Parts {
    QObject owner;
    TMemoReport log;
    TAES256 cipher;
    bool maskIp = false;
    ChoiceListModel orgKinds;
    ChoiceListModel destKinds;
    HeldDataSource orgSource;
    HeldDataSource destSource;
    HeldDataSource destDuplicates;
    HeldValueList values;
    TImporter org { &owner };
    TImporter dest { &owner };
    TImportManager manager;
    // After the endpoints: it is emptied before the origin it points to goes.
    TQueryManagerQV queryModel;

    Parts()
    {
        setUp(org, "ImporterOrg", tlOrigine, orgKinds, orgSource, values, log);
        setUp(dest, "ImporterDest", tlDestinazione, destKinds, destSource, values, log);
        dest.DataSourceDup = &destDuplicates;
        // The remote-table cipher of both endpoints, keyed as the installation says.
        remotecipher::keyFromSettings(cipher);
        try {
            remotecipher::applyConnectorSettings(cipher, plat::Folders::sharedDir(), &maskIp);
        } catch (const plat::Error& e) {
            log.AddR(e.message());
        }
        org.bDES = &cipher;
        dest.bDES = &cipher;
        manager.SetImporter(&org, &dest, nullptr);
        queryModel.CampiIncollonati = true;
        org.SetQueryManager(&queryModel);
        manager.MemoInfo = &log;
        manager.ValueListEditor = &values;
        // Every host reads and writes protected rows alike, so a project saved by one host
        // opens in another as it is, without being brought up to another version first.
        manager.Version = 1;
        manager.OnCriptaRiga
            = [](QObject*, const QString& line, QString& out) { out = RowCipher::encode(line); };
        manager.OnDeCriptaRiga
            = [](QObject*, const QString& line, QString& out) { out = RowCipher::decode(line); };
        manager.CreateProjectTables();
        // Whenever an endpoint opens a table (the phase's, one the user picks, the run's own
        // reopen) the rules that act on open tables take effect on it: the shown fields on
        // both, the key fields on the destination.
        org.OnAfterTableChange = [this](QObject*) { manager.CheckHideShowFields(); };
        dest.OnAfterTableChange = [this](QObject*) {
            manager.CheckKeyUpdateFields(&dest);
            manager.CheckHideShowFields();
        };
        // Before a remote endpoint asks its server for tables, the phase's REST-profile rule
        // chooses the profile it asks with.
        org.OnGetProfileRest = [this](QObject*) { manager.CheckProfiloRest(&org); };
        dest.OnGetProfileRest = [this](QObject*) { manager.CheckProfiloRest(&dest); };
    }
    ~Parts()
    {
        // Threads a run gave up waiting for may still use the project's log and endpoints'
        // settings: the document goes only once they have ended.
        manager.Threads().waitUntilEnded();
        org.OnAfterTableChange = nullptr;
        dest.OnAfterTableChange = nullptr;
        org.OnGetProfileRest = nullptr;
        dest.OnGetProfileRest = nullptr;
        org.SetQueryManager(nullptr);
        manager.MemoInfo = nullptr;
        manager.ValueListEditor = nullptr;
        org.SetActive(false);
        dest.SetActive(false);
        org.DataSource = nullptr;
        dest.DataSource = nullptr;
        dest.DataSourceDup = nullptr;
        org.MemoInfo = nullptr;
        dest.MemoInfo = nullptr;
        org.ValueListEditor = nullptr;
        dest.ValueListEditor = nullptr;
    }
};

ImportHost::ImportHost()
    : m_parts(std::make_unique<Parts>())
{
}

ImportHost::~ImportHost() = default;

TImportManager& ImportHost::manager()
{
    return m_parts->manager;
}

TImporter& ImportHost::origin()
{
    return m_parts->org;
}

TImporter& ImportHost::destination()
{
    return m_parts->dest;
}

TMemoReport& ImportHost::log()
{
    return m_parts->log;
}

TQueryManagerQV& ImportHost::queryModel()
{
    return m_parts->queryModel;
}

TAES256& ImportHost::cipher()
{
    return m_parts->cipher;
}

bool ImportHost::masksServerAddresses() const
{
    return m_parts->maskIp;
}

bool ImportHost::chooseKind(TImporter& endpoint, const QString& caption)
{
    ChoiceListModel* kinds = &endpoint == &m_parts->org ? &m_parts->orgKinds
        : &endpoint == &m_parts->dest                   ? &m_parts->destKinds
                                                        : nullptr;
    if (!kinds || !kinds->choose(caption))
        return false;
    endpoint.TipoDriver = caption;
    return true;
}

namespace {

void requireFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw plat::FileError(
            path, runtext::txt("IDS_RUN11", "File del progetto non trovato: %1").arg(path));
    if (!info.isFile())
        throw plat::FileError(
            path, runtext::txt("IDS_RUN12", "Il progetto non è un file: %1").arg(path));
}

} // namespace

void ImportHost::openProject(const QString& path, const QString& varAssign)
{
    requireFile(path);
    m_parts->manager.OpenProjectName(path, varAssign);
}

bool ImportHost::runProject(const QString& path, const QString& varAssign, QStringList* runLog)
{
    requireFile(path);
    return m_parts->manager.RunProjectUnattended(path, varAssign, runLog);
}
