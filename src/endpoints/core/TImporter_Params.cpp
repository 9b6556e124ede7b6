// Where an endpoint's data is and how it is reached: setting the connection from a chosen
// database, moving to another path, the text shown for the database, and the small option
// dialogs (file key, REST profile, delimited-text options).

#include "endpoints/core/ChoiceList.h"
#include "endpoints/core/DriverLink.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/SecretMask.h"
#include "platform/rtl/TextMarks.h"
#include "platform/rtl/Tokens.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "runlog/core/TMemoReport.h"

#include <QSet>
#include <QVariant>

namespace {

constexpr QChar kSep4 = plat::marks::TokenEnd;

QString substituted(const TImporter& imp, const QString& text)
{
    return imp.ImportManager ? imp.ImportManager->FixVarSost(text) : text;
}

QObject* asObject(TImporter* imp)
{
    return static_cast<QObject*>(imp);
}

} // namespace

bool ImporterHelpers::IsFileKind(const QString& tipoFile)
{
    // XML, Firebase and the remote table are not here: they are not folders of files, yet
    // they have no connection to renew either (UpdatePathDatabase knows them).
    return endpoint::kindInfo(tipoFile).fileKind;
}

QString ImporterHelpers::MasterDriverOf(const QString& tipoFile)
{
    return endpoint::driverText(endpoint::kindInfo(tipoFile).driver);
}

void ImporterCore::Disconnect()
{
    if (Connection && Connection->Connected()) {
        Connection->Close();
        Connection->Params().clear();
        Connection->setDriverName(QString());
    }
    if (DataSet)
        DataSet->Close();
}

void ImporterHelpers::FixDupParams(QStringList& params)
{
    QSet<QString> seen;
    QStringList kept;
    for (const QString& line : std::as_const(params)) {
        if (seen.contains(line))
            continue;
        seen.insert(line);
        kept.append(line);
    }
    params = kept;
}

bool ImporterCore::SetParams(const QString& sDB, const QString& sUser, const QString& sPass,
    QStringList* params, const QString& sTipoDriver)
{
    ErroreConnessione = false;
    ConnectError.clear();
    const QString db = substituted(self(), sDB);
    PathDatabase = db;
    TipoDriver = sTipoDriver;

    MasterDriver = MasterDriverOf(TipoFile);
    if (DriverKind() != endpoint::Driver::Connection)
        return true;

    try {
        if (!Connection)
            throw plat::Error(
                plat::txt("TImporter_NotActive", "L'origine o la destinazione non è attiva"));
        Disconnect();
        Connection->Params().clear();
        Connection->setDriverName(DriverID);
        if (MappingName == QLatin1String(endpoint::kCDataMapping)) {
            if (DriverID == QLatin1String("CDataExcel")) {
                Connection->Params().append(QStringLiteral("ExcelFile=") + db);
                Connection->Params().append(QStringLiteral("URI=") + db);
            } else if (DriverID == QLatin1String("CDataAccess")) {
                Connection->Params().append(QStringLiteral("DataSource=") + db);
            }
        } else {
            Connection->setParamValue(QStringLiteral("Database"), db);
        }
        Connection->setParamValue(QStringLiteral("User_Name"), sUser);
        Connection->setParamValue(QStringLiteral("Password"), sPass);
        if (!Catalogo.isEmpty())
            Connection->Params().append(QStringLiteral("MetaDefCatalog=") + Catalogo);
        if (!Schema.isEmpty())
            Connection->Params().append(QStringLiteral("MetaDefSchema=") + Schema);
        if (params) {
            FixDupParams(*params);
            for (const QString& line : std::as_const(*params))
                Connection->Params().append(line);
        }
        // The ODBC driver chosen for the endpoint is the connection's, unless its parameters
        // name a driver or a data source themselves.
        if (IsODBC && LinkODBC && !LinkODBC->ODBCDriver.isEmpty()
            && Connection->paramValue(QStringLiteral("ODBCDriver")).isEmpty()
            && Connection->paramValue(QStringLiteral("DataSource")).isEmpty())
            Connection->setParamValue(QStringLiteral("ODBCDriver"), LinkODBC->ODBCDriver);
        if (!(sDB == QLatin1String("0") || sDB == QLatin1String(" ") || sDB.isEmpty())) {
            Connection->Open();
            ConnectErrorTold.clear();
        }
        // A database kind reached through its own link; ODBC goes through the ODBC link.
        NativeDriver = !IsODBC;
        return !ErroreConnessione;
    } catch (const plat::Error& e) {
        if (MappingName == QLatin1String(endpoint::kCDataMapping)) {
            // A cloud connector that does not connect (not installed, refused) leaves the
            // endpoint configured and closed, so its settings stay usable once it connects;
            // but the connect failed, and the caller and the log hear it.
            if (Connection && Connection->Connected())
                Connection->Close();
            reportConnectFailure(e.message());
            return false;
        }
        // The server's own reason (a refused login, an unknown database) goes to the log;
        // a run nobody watches stops there, the user may choose another database.
        reportConnectFailure(e.message());
        if (ImportManager && !ImportManager->MayAsk())
            return false;
        return reselectDatabase(params);
    }
}

void ImporterCore::reportConnectFailure(const QString& message)
{
    const bool told = ErroreConnessione;
    ErroreConnessione = true;
    const QString text
        = (TipoLista == tlOrigine ? plat::Lang::tr(
               QStringLiteral("F4"), QStringLiteral("Connessione al server ORIGINE fallita"))
                                  : plat::Lang::tr(QStringLiteral("F5"),
                                      QStringLiteral("Connessione al server DESTINAZIONE fallita")))
        + QStringLiteral(": ")
        + plat::maskSecrets(message, Connection ? Connection->Params() : QStringList());
    TMemoReport* log = ImportManager ? ImportManager->GetMemoInfo() : nullptr;
    if (!log)
        log = MemoInfo;
    // The same failure again (the phase loaded again for its run) is no news for the log.
    const bool repeated = text == ConnectErrorTold;
    ConnectError = ConnectErrorTold = text;
    if (log && !repeated)
        log->AddR(text, true);
    // The connection's error event has shown its message already; a failure that did not
    // pass through it is shown here, to somebody who can read it.
    if (!told && (!ImportManager || ImportManager->MayAsk()))
        plat::Ui::instance().warn(text);
}

bool ImporterCore::reselectDatabase(QStringList* params)
{
    QVariantMap inputs;
    inputs.insert(QStringLiteral("importer"), QVariant::fromValue(asObject(&self())));
    inputs.insert(QStringLiteral("kinds"), KindCaptions(TipoLista));
    inputs.insert(QStringLiteral("Caption"),
        TipoLista == tlOrigine ? plat::Lang::tr(
            QStringLiteral("F4"), QStringLiteral("Connessione al server ORIGINE fallita"))
                               : plat::Lang::tr(QStringLiteral("F5"),
                                   QStringLiteral("Connessione al server DESTINAZIONE fallita")));
    inputs.insert(QStringLiteral("TipoLista"), int(TipoLista));
    inputs.insert(QStringLiteral("TipoFile"), TipoFile);
    inputs.insert(QStringLiteral("MappingName"), MappingName);
    inputs.insert(QStringLiteral("ODBCDriver"), LinkODBC ? LinkODBC->ODBCDriver : QString());
    inputs.insert(QStringLiteral("params"), params ? *params : QStringList());
    if (Connection)
        inputs.insert(QStringLiteral("connectionParams"), Connection->Params());
    return plat::Ui::instance().runDialog(QStringLiteral("TReSelectDB_DLG"), inputs).accepted;
}

void ImporterCore::UpdatePathDatabase(const QString& path, bool bNoConnect, const QString& table)
{
    const bool takesPath = !path.isEmpty() && path != QLatin1String("0") && path.size() > 1;
    if (takesPath) {
        PathDatabaseOld = path;
        PathDatabase = substituted(self(), path);
        ConnessioneRest = PathDatabase;
    }
    if (table != QLatin1String("0") && !table.isEmpty())
        TableName = FixTableNameVarSost(table);
    // A path that was not taken is not connected to either: the connection stays on the
    // database it had instead of opening one named by a stray character.
    // XML, Firebase and the remote table have no database connection to renew: their path
    // is a file, a settings file or an address.
    const endpoint::Kind kind = FileKind();
    if (bNoConnect || !takesPath || IsFileKind(TipoFile) || kind == endpoint::Kind::Xml
        || kind == endpoint::Kind::Firebase || kind == endpoint::Kind::Remote)
        return;
    if (!Connection)
        throw plat::Error(
            plat::txt("TImporter_NotActive", "L'origine o la destinazione non è attiva"));
    // Disconnect forgets the driver name together with the parameters: keep it, since only
    // the database changes.
    const QString driver = Connection->DriverName();
    QStringList kept = Connection->Params();
    Disconnect();
    Connection->setDriverName(driver);
    Connection->setParams(kept);
    Connection->setParamValue(QStringLiteral("Database"), substituted(self(), path));
    Connection->Open();
}

QString ImporterCore::GetDataBaseName(bool bMaschera) const
{
    if (FileKind() != endpoint::Kind::Remote)
        return PathDatabase;
    const QStringList parts = plat::tokens(PathDatabase, kSep4);
    if (parts.isEmpty())
        return QString();
    QString text = bMaschera ? QStringLiteral("http*://**.**.**.**") : parts.at(0);
    if (parts.size() > 1) {
        text += QLatin1Char(':') + parts.at(1);
        if (!ProfiloRest.isEmpty())
            text += QStringLiteral(" [") + ProfiloRest + QLatin1Char(']');
    }
    return text;
}

bool ImporterCore::HasChiave() const
{
    return !ChiaveCriptaggio.trimmed().isEmpty();
}

bool ImporterCore::SetChiave()
{
    // The window shows whether a key is set, never the key itself.
    QVariantMap inputs;
    inputs.insert(QStringLiteral("hasKey"), HasChiave());
    const plat::Ui::DialogResult r
        = plat::Ui::instance().runDialog(QStringLiteral("TCriptaDlg"), inputs);
    if (!r.accepted)
        return false;
    const QString key = r.outputs.value(QStringLiteral("Edit1")).toString();
    // Blanks alone are no key: they are kept as the one blank the settings block reads as
    // none.
    ChiaveCriptaggio = key.trimmed().isEmpty() ? QStringLiteral(" ") : key;
    return true;
}

QString ImporterCore::LoadProfiloRest(bool bSoloProfilo, const QString& connection)
{
    QVariantMap inputs;
    inputs.insert(QStringLiteral("importer"), QVariant::fromValue(asObject(&self())));
    inputs.insert(QStringLiteral("Button3Visible"), !bSoloProfilo);
    if (!connection.isEmpty())
        inputs.insert(QStringLiteral("connection"), connection);
    const plat::Ui::DialogResult r
        = plat::Ui::instance().runDialog(QStringLiteral("TProfili_Rest_dlg"), inputs);
    if (!r.accepted)
        return QString();
    if (ListFileDB)
        ListFileDB->clear();
    return r.outputs.value(QStringLiteral("profile")).toString();
}

void ImporterCore::EditParams()
{
    QVariantMap in;
    in.insert(QStringLiteral("Edit3"), TextFilter);
    const bool tab = CSVSeparator.startsWith(QLatin1Char('\t'));
    in.insert(QStringLiteral("VK_TAB"), tab);
    in.insert(QStringLiteral("Edit1"), tab ? QString() : CSVSeparator);
    in.insert(QStringLiteral("Edit2"), CSVTextDelimitaror);
    in.insert(QStringLiteral("1 riga nomi campi"), CSVWithFieldNames);
    in.insert(QStringLiteral("oppure che contengono il testo"), !CSVFiltroInizio);
    in.insert(QStringLiteral("disabilita ottimizzazione"), DisableCSVOptimize);
    in.insert(QStringLiteral("EFiltroCSV"), CSVTextFilter);
    in.insert(QStringLiteral("LS1"), CVSFieldSize);
    in.insert(QStringLiteral("Correggi il file con lo stesso num. di speratori"), CorreggiFileCSV);
    const plat::Ui::DialogResult r
        = plat::Ui::instance().runDialog(QStringLiteral("TParamImp"), in);
    if (!r.accepted)
        return;
    const QVariantMap& out = r.outputs;
    auto take = [&out](const char* key, auto& member) {
        const auto it = out.constFind(QString::fromUtf8(key));
        if (it != out.constEnd())
            member = it->value<std::decay_t<decltype(member)>>();
    };
    take("Edit3", TextFilter);
    if (out.value(QStringLiteral("VK_TAB")).toBool())
        CSVSeparator = QStringLiteral("\t");
    else
        take("Edit1", CSVSeparator);
    take("Edit2", CSVTextDelimitaror);
    take("1 riga nomi campi", CSVWithFieldNames);
    const auto contains = out.constFind(QStringLiteral("oppure che contengono il testo"));
    if (contains != out.constEnd())
        CSVFiltroInizio = !contains->toBool();
    take("disabilita ottimizzazione", DisableCSVOptimize);
    take("EFiltroCSV", CSVTextFilter);
    take("LS1", CVSFieldSize);
    take("Correggi il file con lo stesso num. di speratori", CorreggiFileCSV);
    // The table tree shows the new options once it exists for this endpoint.
}

QString ImporterCore::TreeDisplayText() const
{
    QString text = PathDatabase;
    for (const QString* part : { &ProfiloRest, &Catalogo, &Schema })
        if (!part->isEmpty())
            text += QStringLiteral(" [") + *part + QLatin1Char(']');
    return text;
}
