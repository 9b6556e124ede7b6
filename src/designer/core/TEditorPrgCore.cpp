/*
 * Keeps a project as in-memory tables and edits one phase at a time through two name/value grids.
 * Opening fills the tables; selecting a phase decodes its two stored blocks into the endpoints and
 * from there into the grids. Saving runs the other way: grids into endpoints, endpoints into
 * blocks, blocks into the phase row, phase table into the project record, record into the file.
 * All of this depends on the cursor of tblSubProject and on m_current, so a phase must be
 * positioned before its blocks are read or written. Operations over all phases repeat that cycle
 * for each one.
 */
#include "designer/core/TEditorPrgCore.h"

#include "endpoints/core/RemoteTableClient.h"
#include "endpoints/core/SelectionKinds.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/SecretMask.h"
#include "platform/rtl/TextMarks.h"
#include "platform/ui/LangText.h"
#include "project/core/RowCipher.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QObject>
#include <QScopeGuard>

namespace {

const QString kRest = QStringLiteral("QVREST");
const QString kOrigine = QStringLiteral("ORIGINE");
const QString kDestinazione = QStringLiteral("DESTINAZIONE");

// Picks the field of the phase row that holds a side's block. Anything other than Origin means the
// destination, the same rule as endpoint(), so block and endpoint stay paired.
const QString& blobOf(int side)
{
    return side == TEditorPrgCore::Origin ? kOrigine : kDestinazione;
}

// Gives the three endpoints the same text settings, so they differ only in name and side. The log
// is kept by address and must outlive the endpoint, or be detached first as ~Parts() does.
void setUp(TImporter& imp, const char* name, TTipoLista side, TMemoReport& log)
{
    imp.SetName(QString::fromLatin1(name));
    imp.SetTipoLista(side);
    imp.CSVSeparator = QStringLiteral(";");
    imp.CSVTextDelimitaror = QStringLiteral("\"");
    imp.CSVWithFieldNames = true;
    imp.TextFilter = QStringLiteral("*.run");
    imp.MemoInfo = &log;
}

} // namespace

// Declaration order matters here. Members are destroyed in reverse, so the manager goes first,
// then the endpoints, while the log, the network manager and the parent object they point to still
// exist.
struct TEditorPrgCore::Parts {
    QObject owner;
    TMemoReport log;
    QNetworkAccessManager http;
    TImporter org { &owner };
    TImporter dest { &owner };
    TImporter importer1 { &owner };
    TImportManager manager;

    Parts()
    {
        setUp(org, "ImporterOrg", tlOrigine, log);
        setUp(dest, "ImporterDest", tlDestinazione, log);
        setUp(importer1, "Importer1", tlOrigine, log);
        org.NetHTTPRequest = &http;
        dest.NetHTTPRequest = &http;
        importer1.NetHTTPRequest = &http;
        // The system's row hooks, as every program that reads projects assigns them.
        manager.Version = 1;
        // Both hooks must be a matching pair: loadPhase() decodes parameter lines through the
        // manager, and a line encoded one way and decoded another would be unreadable. They are
        // assigned before any project can be opened.
        manager.OnCriptaRiga
            = [](QObject*, const QString& line, QString& out) { out = RowCipher::encode(line); };
        manager.OnDeCriptaRiga
            = [](QObject*, const QString& line, QString& out) { out = RowCipher::decode(line); };
        manager.MaxThread = 40;
        manager.MemoInfo = &log;
        manager.CreateProjectTables();
        importer1.ImportManager = &manager;
    }
    // Cuts the links between manager, endpoints and log while all of them are still alive, so that
    // no member's own destructor follows a pointer to one already destroyed.
    ~Parts()
    {
        manager.SetImporter(nullptr, nullptr, nullptr);
        manager.MemoInfo = nullptr;
        for (TImporter* imp : { &org, &dest, &importer1 }) {
            imp->SetActive(false);
            imp->MemoInfo = nullptr;
            imp->ImportManager = nullptr;
        }
    }
};

TEditorPrgCore::TEditorPrgCore()
    : m_parts(std::make_unique<Parts>())
{
}

// Defined here because destroying the unique_ptr needs the complete Parts type, which the header
// only declares.
TEditorPrgCore::~TEditorPrgCore() = default;

TImportManager& TEditorPrgCore::manager()
{
    return m_parts->manager;
}

TImporter& TEditorPrgCore::endpoint(int side)
{
    return side == Origin ? m_parts->org : m_parts->dest;
}

TImporter& TEditorPrgCore::scratch()
{
    return m_parts->importer1;
}

TMemoReport& TEditorPrgCore::log()
{
    return m_parts->log;
}

// All three endpoints hold the same pointer. testRest() copies it from the scratch endpoint for
// each test, so a change applies from the next test on.
void TEditorPrgCore::setCipher(TAES256* cipher)
{
    for (TImporter* imp : { &m_parts->org, &m_parts->dest, &m_parts->importer1 })
        imp->bDES = cipher;
}

// ---- The project file ----

void TEditorPrgCore::clear()
{
    // An empty file name is what isOpen() reads as closed, so from this line on the saving methods
    // do nothing. m_lastError is left alone, which lets open() call this after recording a
    // failure.
    m_fileName.clear();
    m_current = -1;
    m_grids[0] = {};
    m_grids[1] = {};
    m_gridsEdited = false;
    m_fileBehind = false;
    TImportManager& pm = m_parts->manager;
    // The endpoints are unbound before the tables are emptied, so the manager no longer holds them
    // while its rows disappear.
    pm.SetImporter(nullptr, nullptr, nullptr);
    for (plat::MemTable* t :
        { pm.tblProject, pm.tblSubProject, pm.tblQuery, pm.tblQueryList, pm.tblAusiliari })
        if (t && t->Active())
            t->EmptyDataSet();
    m_parts->org.SetActive(false);
    m_parts->dest.SetActive(false);
}

bool TEditorPrgCore::open(const QString& fileName)
{
    TMemoReport& log = m_parts->log;
    TImportManager& pm = m_parts->manager;
    clear();
    m_lastError.clear();
    log.ClearR();
    log.AddR(QStringLiteral("Begin:") + fileName);
    log.AddR(QStringLiteral("[] Open:") + fileName, true);
    try {
        // Opened with no endpoint bound, so that nothing connects or lists tables; the
        // phases are read into the endpoints one at a time, without connecting. The model's
        // own lines (a run's) stay out of the editor's log.
        pm.MemoInfo = nullptr;
        // Puts the log back on success and on an exception alike. On an exception this happens
        // during unwinding, before the handler below runs.
        const auto logBack = qScopeGuard([&pm, &log] { pm.MemoInfo = &log; });
        pm.Open(fileName);
        // Open() can also come back without an exception and without a project. An empty project
        // file name shows that case, and throwing sends it through the same handler as any other
        // failure.
        if (pm.GetProjectFileName().isEmpty())
            throw plat::Error(
                plat::txt("TEditorPrg_NotOpened", "Progetto non aperto: %1").arg(fileName));
    } catch (const plat::Error& e) {
        m_lastError = e.message();
        log.AddR(QStringLiteral("[E1078] Error:") + m_lastError, true);
        // A failed open may already have filled some tables, so everything is emptied a second
        // time.
        clear();
        return false;
    }
    pm.SetImporter(&m_parts->org, &m_parts->dest, nullptr);
    // Must be set before phaseNames() is called, because that returns an empty list while no file
    // name is recorded. A project without phases still counts as open, with m_current at -1.
    m_fileName = fileName;
    if (!phaseNames().isEmpty())
        selectPhase(0);
    return true;
}

// Takes only what is already in the phase table; grid edits must have gone through storeSide()
// first. The phase table is packed into the project record before the record is written, otherwise
// the file would carry the previous phases. The flag is cleared last, so a write that throws
// leaves it as it was.
void TEditorPrgCore::writeFile(const QString& fileName)
{
    TImportManager& pm = m_parts->manager;
    pm.SaveToStream(*pm.tblSubProject, *pm.tblProject, QStringLiteral("IMPORTAZIONI"));
    pm.tblProject->SaveToFile(fileName, plat::MemTable::StorageFormat::sfBinary, true);
    m_fileBehind = false;
}

// Grid edits that have not been saved into their phase are not included, and m_gridsEdited stays
// set for them. Renames are included, since they are made directly in the phase table.
void TEditorPrgCore::saveProject()
{
    if (!isOpen())
        return;
    writeFile(m_fileName);
}

void TEditorPrgCore::saveProjectAs(const QString& fileName)
{
    if (!isOpen() || fileName.isEmpty())
        return;
    // Written before the name changes: if this throws, the project keeps its old file name.
    writeFile(fileName);
    m_fileName = fileName;
    m_parts->manager.SetProjectFileName(fileName);
}

// ---- Phases ----

QStringList TEditorPrgCore::phaseNames() const
{
    QStringList names;
    plat::MemTable* t = m_parts->manager.tblSubProject;
    if (!isOpen() || !t || !t->Active())
        return names;
    for (t->First(); !t->Eof(); t->Next())
        names << t->FieldByName(QStringLiteral("NAME"))->AsString();
    // The loop above leaves the shared cursor at the end of the table, although the method is
    // const. It is brought back to the current phase: with m_current at 2, First() and two Next()
    // calls land on the third row. With no current phase the cursor stays at the end.
    if (m_current >= 0) {
        t->First();
        for (int i = 0; i < m_current && !t->Eof(); ++i)
            t->Next();
    }
    return names;
}

// Positions count from 0 in table order. The table must be open; an index beyond the last row ends
// at Eof without an error, so callers check the range first.
void TEditorPrgCore::gotoPhase(int index)
{
    plat::MemTable* t = m_parts->manager.tblSubProject;
    t->First();
    for (int i = 0; i < index && !t->Eof(); ++i)
        t->Next();
}

// Reads the row under the cursor, so gotoPhase() must come first. Both grids are replaced and the
// edited flag cleared, which drops any grid edit not yet stored.
void TEditorPrgCore::loadPhase()
{
    TImportManager& pm = m_parts->manager;
    for (int side : { Origin, Destination }) {
        TImporter& imp = endpoint(side);
        imp.ClearQueryName();
        QStringList block;
        pm.LoadFromStream(block, *pm.tblSubProject, blobOf(side));
        // The endpoint's own reader, without connecting; the parameter lines are read here
        // whole (the reader leaves the database path's line to the connection it makes).
        imp.SetParamsSave(block, true, false, false);
        QStringList params;
        // Parameter lines start at index 6 and are decoded one by one. A block of 8 lines gives
        // two of them, from indexes 6 and 7; a block of exactly 6 gives none but is still split
        // into grids.
        for (qsizetype i = 6; i < block.size(); ++i)
            params << pm.DeCriptaRiga(block.at(i));
        // Five lines or fewer means the side is not set up in this phase, so its grids are shown
        // empty.
        if (block.size() <= 5)
            m_grids[side] = {};
        else
            m_grids[side] = phasegrids::split(imp, params);
    }
    m_gridsEdited = false;
}

void TEditorPrgCore::selectPhase(int index)
{
    // phaseNames() returns nothing when no project is open, so the range test below also refuses
    // every index in that case. A refused index changes nothing.
    const int count = int(phaseNames().size());
    if (index < 0 || index >= count)
        return;
    m_current = index;
    gotoPhase(index);
    loadPhase();
}

bool TEditorPrgCore::renamePhase(int index, const QString& name)
{
    const int count = int(phaseNames().size());
    if (index < 0 || index >= count || name.trimmed().isEmpty())
        return false;
    plat::MemTable* t = m_parts->manager.tblSubProject;
    gotoPhase(index);
    t->Edit();
    t->FieldByName(QStringLiteral("NAME"))->setAsString(name);
    t->Post();
    // The new name is only in memory until writeFile() runs, and modified() reports it through
    // this flag. The renamed phase also becomes current and is reloaded.
    m_fileBehind = true;
    m_current = index;
    gotoPhase(index);
    loadPhase();
    return true;
}

// ---- Grids ----

void TEditorPrgCore::setGrids(int side, const phasegrids::SideGrids& grids)
{
    // Setting identical grids does not mark the phase as edited, so a window may pass its contents
    // back without causing a false change.
    if (m_grids[side & 1] == grids)
        return;
    m_grids[side & 1].general = grids.general;
    m_grids[side & 1].database = grids.database;
    m_gridsEdited = true;
}

// Writes to the row under the cursor, using the grids of the same phase. The endpoint still holds
// what loadPhase() read, and the grid values are applied over it before it produces the new block.
void TEditorPrgCore::storeSide(int side)
{
    TImportManager& pm = m_parts->manager;
    TImporter& imp = endpoint(side);
    QStringList block;
    if (imp.Active) {
        phasegrids::apply(imp, m_grids[side]);
        imp.GetParamsSave(block);
    } else {
        // A side the phase does not set up stays as it was stored.
        pm.LoadFromStream(block, *pm.tblSubProject, blobOf(side));
    }
    pm.SaveToStream(block, *pm.tblSubProject, blobOf(side));
}

void TEditorPrgCore::savePhase()
{
    if (!isOpen() || m_current < 0)
        return;
    // The cursor is shared with other methods, so it is set again before either side is stored;
    // otherwise the blocks could land in another phase.
    gotoPhase(m_current);
    storeSide(Origin);
    storeSide(Destination);
    m_gridsEdited = false;
    writeFile(m_fileName);
    // The grids show what was stored.
    gotoPhase(m_current);
    loadPhase();
}

int TEditorPrgCore::saveDbConfigAllPhases()
{
    if (!isOpen())
        return 0;
    // The configuration of the current phase's side goes to the sides of every phase that
    // are of its own driver kind: a database's parameters to the database sides, a remote
    // server to the remote sides. A side of another kind keeps its own (an empty list or
    // location would wipe it).
    const QString kinds[2] = { endpoint(Origin).MasterDriver, endpoint(Destination).MasterDriver };
    // These are copies taken before the loop, because loadPhase() overwrites both grids and both
    // endpoints for each phase. They include edits to the current grids that have not been saved.
    const phasegrids::Rows db[2] = { m_grids[0].database, m_grids[1].database };
    const QString location[2] = { phasegrids::restLocation(m_grids[0].general),
        phasegrids::restLocation(m_grids[1].general) };
    const QString con = QStringLiteral("CON");
    TImportManager& pm = m_parts->manager;
    const int count = int(phaseNames().size());
    for (int i = 0; i < count; ++i) {
        m_current = i;
        gotoPhase(i);
        loadPhase();
        for (int side : { Origin, Destination }) {
            TImporter& imp = endpoint(side);
            // For example, if the current phase has a CON origin and a QVREST destination, a phase
            // with QVREST on both sides keeps its origin and receives only the new destination
            // location.
            if (!imp.Active || imp.MasterDriver != kinds[side])
                continue;
            if (kinds[side] == con) {
                // Each phase keeps its own path: its "Database" parameter, else its general
                // row, else the path it has.
                const QString key = QStringLiteral("Database");
                // Starts from the path the endpoint has, preferring PathDatabaseOld when it is
                // filled, and is replaced by a "Database" row if there is one. The database grid
                // wins over the general grid.
                QString path
                    = imp.PathDatabaseOld.isEmpty() ? imp.PathDatabase : imp.PathDatabaseOld;
                if (phasegrids::has(m_grids[side].database, key))
                    path = phasegrids::value(m_grids[side].database, key);
                else if (phasegrids::has(m_grids[side].general, key))
                    path = phasegrids::value(m_grids[side].general, key);
                imp.PathDatabase = path;
                imp.PathDatabaseOld = path;
                if (plat::Connection* c = imp.GetConnection())
                    c->setParams(phasegrids::toLines(db[side]));
            } else if (kinds[side] == kRest) {
                imp.ConnessioneRest = location[side];
                imp.PathDatabase = location[side];
            } else {
                continue;
            }
            QStringList block;
            imp.GetParamsSave(block);
            // The block goes straight into the phase row without storeSide(), since the endpoint
            // has been changed here and the freshly loaded grids still show the old values.
            pm.SaveToStream(block, *pm.tblSubProject, blobOf(side));
        }
        // Lets a window repaint between phases of a long project; skipped when there is no
        // application object.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
    // One write after the loop covers all phases. The count returned is that of the phases
    // visited, including those where no side matched.
    writeFile(m_fileName);
    selectPhase(0);
    return count;
}

// The side indexes the grids directly, without the mask setGrids() applies, so it must be 0 or 1.
// Unsaved grid edits are dropped when the first phase is selected, and the last phase is current
// at the end.
QString TEditorPrgCore::setDatabaseAllPhases(int side, const QString& name)
{
    if (!isOpen())
        return QString();
    // An empty path is how a block records a side with no kind: it would wipe every phase.
    if (name.trimmed().isEmpty())
        return plat::txt("TEditorPrg_EmptyDatabase", "Inserire il nome del nuovo database");
    const int count = int(phaseNames().size());
    for (int i = 0; i < count; ++i) {
        selectPhase(i);
        for (phasegrids::Rows* rows : { &m_grids[side].general, &m_grids[side].database }) {
            phasegrids::setIfPresent(*rows, QStringLiteral("DatabaseName"), name);
            phasegrids::setIfPresent(*rows, QStringLiteral("Database"), name);
        }
        // Each pass also writes the file, so if a write throws, the phases before it are already
        // saved under the new name.
        savePhase();
    }
    return QString();
}

// ---- Connection tools ----

bool TEditorPrgCore::hasDatabaseConnection(int side) const
{
    const TImporter& imp = side == Origin ? m_parts->org : m_parts->dest;
    // The connection is asked for last, after the side is known to be active and of the database
    // kind. testConnection() relies on this check before it uses the pointer.
    return isOpen() && imp.Active && imp.GetMasterDriver() == QLatin1String("CON")
        && imp.GetConnection();
}

TEditorPrgCore::TestResult TEditorPrgCore::testConnection(int side)
{
    TestResult r;
    if (!hasDatabaseConnection(side))
        return r;
    r.ran = true;
    plat::Connection* c = endpoint(side).GetConnection();
    // The rows come from the grid, so edits can be tried before they are saved. The same lines are
    // given to maskSecrets() so that secret values among them are hidden in the error text.
    const QStringList params = phasegrids::toLines(m_grids[side].database);
    // The editor shows the outcome itself: the endpoint's own error box would say it twice.
    const auto handler = c->OnError;
    c->OnError = nullptr;
    try {
        // Closed first so that the new parameters are used by a fresh connection and not by one
        // already open.
        c->Close();
        c->setParams(params);
        c->Open();
        r.ok = true;
        r.message = plat::txt("TEditorPrg_Connect", "Connect");
    } catch (const plat::Error& e) {
        r.message = plat::maskSecrets(e.message(), params);
    }
    c->OnError = handler;
    return r;
}

void TEditorPrgCore::setConnectionLines(int side, const QStringList& lines)
{
    // Works on a copy and goes through setGrids(), so the general rows are kept and unchanged
    // lines do not mark the phase as edited.
    phasegrids::SideGrids g = m_grids[side & 1];
    g.database = phasegrids::fromLines(lines);
    setGrids(side, g);
}

// Catalog, schema and the JSON option are not touched and keep what the panel had.
void TEditorPrgCore::restDefaults(RestPanel& panel, const QString& settingsFile)
{
    const selection::RestDefaults d = selection::defaultRest(settingsFile);
    panel.url = d.url;
    panel.port = d.port;
    panel.apiKey = d.apiKey;
    panel.profile.clear();
    panel.localSql = false;
}

QString TEditorPrgCore::restRefusal(const RestPanel& panel, bool needKey)
{
    if (panel.url.trimmed().isEmpty() || panel.port.trimmed().isEmpty())
        return plat::txt("TEditorPrg_Incomplete", "Parametri incompleti");
    if (needKey && panel.apiKey.isEmpty())
        return plat::txt("TEditorPrg_NoApiKey", "Inserire ApyKey");
    return QString();
}

namespace {

// Joins address, port and key in that order with the token mark between them. The first two are
// trimmed as restRefusal() judges them, while the key is passed exactly as entered.
QString connectionText(const TEditorPrgCore::RestPanel& p)
{
    return p.url.trimmed() + plat::marks::TokenEnd + p.port.trimmed() + plat::marks::TokenEnd
        + p.apiKey;
}

} // namespace

TEditorPrgCore::TestResult TEditorPrgCore::testRest(const RestPanel& panel)
{
    TestResult r;
    r.message = restRefusal(panel, false);
    if (!r.message.isEmpty())
        return r;
    r.ran = true;
    // The scratch endpoint takes the panel's values, so a test never alters the endpoints of the
    // current phase.
    TImporter& imp = m_parts->importer1;
    imp.ConnessioneRest = connectionText(panel);
    imp.PathDatabase = imp.ConnessioneRest;
    imp.SetProfiloRest(panel.profile);
    imp.SetCatalogo(panel.catalog);
    imp.SetSchema(panel.schema);
    imp.UseLocalSQL(panel.localSql);
    imp.CompressRest = !panel.notJson;
    try {
        std::unique_ptr<RemoteTableClient> web = RemoteTableClient::create();
        web->NetHTTPRequest = imp.NetHTTPRequest;
        web->bDES = imp.bDES;
        web->FitsRest(imp.ConnessioneRest, panel.profile);
        web->ClearParams();
        web->Compress = imp.CompressRest;
        const QStringList names = web->GetTableNames();
        r.ok = true;
        // A server that answers with no tables is still a successful test, so it gets its own text
        // in place of a first table name.
        r.message = names.isEmpty()
            ? plat::txt("TEditorPrg_NoTables", "Connessione riuscita: il server non ha tabelle")
            : names.first();
    } catch (const plat::Error& e) {
        // The key is given as a name=value line, the form in which parameters are passed for
        // masking elsewhere in this class.
        r.message = plat::maskSecrets(e.message(), { QStringLiteral("ApyKey=") + panel.apiKey });
    }
    return r;
}

// Needs address and port but not a key. An empty result can mean an incomplete panel as well as a
// cancelled choice, and the panel itself is not changed: the caller stores the name.
QString TEditorPrgCore::chooseProfile(const RestPanel& panel)
{
    if (!restRefusal(panel, false).isEmpty())
        return QString();
    TImporter& imp = m_parts->importer1;
    imp.ConnessioneRest = connectionText(panel);
    imp.PathDatabase = imp.ConnessioneRest;
    imp.SetCatalogo(panel.catalog);
    imp.SetSchema(panel.schema);
    imp.UseLocalSQL(panel.localSql);
    return imp.LoadProfiloRest(true, imp.ConnessioneRest);
}

QString TEditorPrgCore::switchQuestion(int side) const
{
    const int count = int(phaseNames().size());
    return (side == Origin
            ? plat::txt("TEditorPrg_AskRestOrg",
                "L'origine di %1 fasi diventa una tabella remota (REST) e perde i "
                "parametri di connessione al database. Continuare?")
            : plat::txt("TEditorPrg_AskRestDest",
                "La destinazione di %1 fasi diventa una tabella remota (REST) e perde i "
                "parametri di connessione al database. Continuare?"))
        .arg(count);
}

int TEditorPrgCore::switchToRest(int side, const RestPanel& panel)
{
    // Here the key is required as well, and nothing is changed unless the whole panel passes.
    if (!isOpen() || !restRefusal(panel, true).isEmpty())
        return 0;
    const int count = int(phaseNames().size());
    for (int i = 0; i < count; ++i) {
        selectPhase(i);
        TImporter& imp = endpoint(side);
        // storeSide() applies grids only to an active endpoint and otherwise stores the old block
        // again, so a side that was not set up has to be activated for the switch to be saved.
        if (!imp.Active)
            imp.SetActive(true);
        imp.SetMasterDriver(kRest);
        phasegrids::Rows& g = m_grids[side].general;
        // A side that had no settings has an empty grid; it gets its driver row first, and the
        // remaining rows are added below.
        if (g.isEmpty())
            g.append({ QStringLiteral("DriverName"), imp.DriverID });
        phasegrids::remove(g, QStringLiteral("DatabaseName"));
        phasegrids::setIfPresent(g, QStringLiteral("MasterDriver"), kRest);
        phasegrids::set(g, QStringLiteral("DefaultExt"), kRest);
        phasegrids::set(g, QStringLiteral("TextDriver"), QStringLiteral("REST BRENVALE"));
        phasegrids::set(g, QStringLiteral("URL"), panel.url.trimmed());
        phasegrids::set(g, QStringLiteral("ApyKey"), panel.apiKey);
        phasegrids::set(g, QStringLiteral("Port"), panel.port.trimmed());
        phasegrids::set(g, QStringLiteral("ProfiloRest"), panel.profile);
        phasegrids::set(g, QStringLiteral("UseLocalSQL"),
            panel.localSql ? QStringLiteral("1") : QStringLiteral("0"));
        phasegrids::set(g, QStringLiteral("Catalog"), panel.catalog);
        phasegrids::set(g, QStringLiteral("Schema"), panel.schema);
        m_grids[side].database.clear();
        // Stores both sides, writes the file and reloads the grids before the next phase is
        // selected. The reference g is taken afresh in each pass.
        savePhase();
    }
    return count;
}
