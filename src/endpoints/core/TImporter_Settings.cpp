// The settings block: an endpoint's whole configuration as text lines, kept by the project
// for each side of every phase, by saved queries for their external origins and by
// templates. GetParamsSave writes it; SetParamsSave restores an endpoint from it (and
// reconnects, repairs a missing path, lists the tables); the two light readers serve the
// project editor and the rule printing.
//
// Secrets never stand in the clear in a block: the remote server's API key, the file key
// and every connection parameter line pass through the project's row protection
// (CriptaRiga). The readers undo it, and take a field that was never protected as it is, so
// blocks written without protection still read.

#include "endpoints/core/ChoiceList.h"
#include "endpoints/core/DriverLink.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/core/TTableLocateList.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/NumberUtils.h"
#include "platform/rtl/SecretMask.h"
#include "platform/rtl/TextMarks.h"
#include "platform/rtl/TokenReader.h"
#include "platform/rtl/Tokens.h"
#include "platform/ui/LangText.h"

#include <QSet>

namespace {

constexpr QChar kSep0 = plat::marks::TokenEnd; // lines 0 and 3
constexpr QChar kSep5 = plat::marks::EmptyMark; // line 5
const QString kBlank = QStringLiteral(" ");
const QString kBel = QString(plat::marks::SettingsEmpty);
const QString kTab = QString(plat::marks::SettingsNoTable);
const QString kBs = QString(plat::marks::SettingsNoQuery);

QString flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

QString orMark(const QString& value, const QString& mark)
{
    return value.isEmpty() ? mark : value;
}

bool emptyPath(const QString& p)
{
    return p.isEmpty() || p == QLatin1String("0") || p == kBlank;
}

QString fixVar(const TImporter& imp, const QString& text)
{
    return imp.ImportManager ? imp.ImportManager->FixVarSost(text) : text;
}

// Without a project there is no key to protect a value with: a secret (a key, or a
// parameter line of a secret name) is then left out, never written in clear.
QString protect(const TImporter& imp, const QString& value, bool secret = true)
{
    if (value.isEmpty())
        return value;
    if (imp.ImportManager)
        return imp.ImportManager->CriptaRiga(value);
    return secret ? QString() : value;
}

bool isSecretLine(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq > 0 && plat::isSecretName(line.left(eq));
}

// row: the line of the settings block the value comes from, named in the error of a
// protected value that does not open.
QString unprotect(const TImporter& imp, const QString& value, qsizetype row)
{
    if (!imp.ImportManager || value.isEmpty())
        return value;
    try {
        return imp.ImportManager->DeCriptaRiga(value);
    } catch (const plat::Error& e) {
        throw plat::Error(plat::txt("TImporter_SettingsRow", "%1: riga %2 delle impostazioni: %3")
                              .arg(imp.objectName(), QString::number(row + 1), e.message()));
    }
}

// The parameter name of a "name=value" line: up to and including the first "=".
QString paramName(const QString& line)
{
    return line.left(line.indexOf(QLatin1Char('=')) + 1).toUpper();
}

} // namespace

// ---- Writing ----

void TImporter::GetParamsSave(QStringList& list, bool flag2)
{
    Q_UNUSED(flag2);
    list.clear();
    if (!Active)
        return;

    // Line 0.
    QString line0;
    if (DriverKind() == endpoint::Driver::Remote) {
        const QStringList rest = ConnessioneRest.split(kSep0);
        auto part = [&rest](int i) { return i < rest.size() ? rest.at(i) : QString(); };
        const QStringList fields = { part(0), part(1), protect(*this, part(2)),
            flag(GetUseLocalSQL()), orMark(ProfiloRest, kBlank), orMark(Catalogo, kBlank),
            orMark(Schema, kBlank), flag(CompressRest), QString::number(PaginazioneRest),
            QString::number(ThreadRest) };
        line0 = plat::joinTokens(fields, kSep0, kBlank);
    } else {
        if (emptyPath(PathDatabaseOld))
            PathDatabaseOld = PathDatabase;
        if (emptyPath(PathDatabase)) {
            DriverID.clear();
            MasterDriver.clear();
            TipoFile.clear();
        }
        line0 = plat::joinTokens({ PathDatabase, orMark(Catalogo, kBlank), orMark(Schema, kBlank),
                                     QString::number(CDataIndex) },
            kSep0, kBlank);
    }
    list << line0;

    // Line 1.
    list << DriverID;

    // Line 2.
    if (FileTracciato.isEmpty() && ConfigFirebase.isEmpty())
        list << TipoFile;
    else
        list << TipoFile + QLatin1Char(';') + orMark(FileTracciato, QStringLiteral("~"))
                + QLatin1Char(';') + ConfigFirebase;

    // Line 3. The keys are blanks when unset; a set file key is protected.
    list << plat::joinTokens(
        { TipoDriver, MasterDriver, MappingName,
            ChiaveCriptaggio == kBlank ? kBlank : orMark(protect(*this, ChiaveCriptaggio), kBlank),
            FileCriptato },
        kSep0, kBlank);

    // Line 4.
    list << (LinkODBC ? LinkODBC->ODBCDriver : QString());

    // Line 5. An empty separator has no mark of its own in older blocks; BEL keeps the
    // later fields in place and reads back as empty.
    if (TableName.isEmpty())
        TableName = kTab;
    if (QueryName.isEmpty())
        QueryName = kBs;
    const QStringList fields5 = { TableName, QueryName, orMark(CSVSeparator, kBel),
        orMark(CSVTextDelimitaror, kBel), flag(CSVWithFieldNames), orMark(TextFilter, kBel),
        QString::number(IgnoreTextRowNum > 0 ? IgnoreTextRowNum : 0), flag(AnalizeText),
        orMark(TagDuplicati, kBel), flag(FileTextScript), flag(DisableCSVOptimize),
        flag(CSVFiltroInizio), orMark(CSVTextFilter, kBel), QString::number(CVSFieldSize),
        flag(CorreggiFileCSV) };
    list << plat::joinTokens(fields5, kSep5, kBel);

    // Lines 6 on: the connection parameters, a value split over items joined back.
    if (!Connection)
        return;
    const QStringList& params = Connection->Params();
    for (qsizetype i = 0; i < params.size(); ++i) {
        if (params.at(i).isEmpty())
            break;
        QString line = params.at(i);
        for (int cont = 0; cont < 2 && i + 1 < params.size() && !params.at(i + 1).isEmpty()
             && !params.at(i + 1).contains(QLatin1Char('='));
             ++cont)
            line += params.at(++i);
        // Every parameter line is protected, the first one too: it may be the password.
        const QString stored = protect(*this, line, isSecretLine(line));
        if (!stored.isEmpty())
            list << stored;
    }
}

// ---- Reading, shared by the three readers ----

namespace {

// Line 2: kind code, record-layout file, Firebase settings. templateWins: the project's
// record-layout template replaces a stored layout file (else it only keeps the member).
void readLine2(TImporter& imp, const QString& line, bool templateWins)
{
    if (!line.contains(QLatin1Char(';'))) {
        imp.TipoFile = line;
        return;
    }
    plat::TokenReader r(line, QLatin1Char(';'));
    imp.TipoFile = r.next();
    QString layout;
    if (!r.next(layout) || layout.startsWith(QLatin1Char('~'))) {
        imp.FileTracciato.clear();
        if (!layout.isEmpty())
            imp.ConfigFirebase = r.next();
        return;
    }
    const QString tmpl = imp.ImportManager ? imp.ImportManager->GetTracciatoTemplate() : QString();
    if (templateWins)
        imp.FileTracciato = tmpl.isEmpty() ? layout : tmpl;
    else if (tmpl.isEmpty())
        imp.FileTracciato = layout;
    imp.ConfigFirebase = r.next();
}

// A text field of line 5: BEL is its empty mark.
QString markedText(const QString& t)
{
    return t == kBel ? QString() : t;
}

// Line 5, with the defaults the caller set already: the fields in order, up to the first
// missing one.
void readLine5(TImporter& imp, const QString& line)
{
    using Field = void (*)(TImporter&, const QString&);
    static const Field fields[] = {
        [](TImporter& i, const QString& t) {
            i.TableName = t == kTab ? t : i.FixTableNameVarSost(t);
        },
        [](TImporter& i, const QString& t) { i.QueryName = t == kBs ? QString() : t; },
        [](TImporter& i, const QString& t) { i.CSVSeparator = markedText(t); },
        [](TImporter& i, const QString& t) { i.CSVTextDelimitaror = markedText(t); },
        [](TImporter& i, const QString& t) { i.CSVWithFieldNames = plat::tokenFlag(t); },
        [](TImporter& i, const QString& t) { i.TextFilter = markedText(t); },
        [](TImporter& i, const QString& t) { i.IgnoreTextRowNum = plat::wtoi(t); },
        [](TImporter& i, const QString& t) { i.AnalizeText = plat::tokenFlag(t); },
        [](TImporter& i, const QString& t) { i.TagDuplicati = markedText(t); },
        [](TImporter& i, const QString& t) { i.FileTextScript = plat::tokenFlag(t); },
        [](TImporter& i, const QString& t) { i.DisableCSVOptimize = plat::tokenFlag(t); },
        [](TImporter& i, const QString& t) { i.CSVFiltroInizio = plat::tokenFlag(t); },
        // BEL stays: the delimited-text reader takes it for "no filter".
        [](TImporter& i, const QString& t) { i.CSVTextFilter = t; },
        [](TImporter& i, const QString& t) { i.CVSFieldSize = plat::wtoi(t); },
        [](TImporter& i, const QString& t) { i.CorreggiFileCSV = plat::tokenFlag(t); },
    };
    plat::TokenReader r(line, kSep5);
    QString t;
    for (const Field set : fields) {
        if (!r.next(t))
            return;
        set(imp, t);
    }
}

// Lines 6 on, through the protection, first line per parameter name (case-insensitive),
// block order. dropPassword also leaves out the "Password=" line.
QStringList keptParams(const TImporter& imp, const QStringList& block, bool dropPassword)
{
    QStringList kept;
    QSet<QString> names;
    for (qsizetype i = 6; i < block.size(); ++i) {
        const QString line = unprotect(imp, block.at(i), i);
        if (!line.contains(QLatin1Char('=')) || line.contains(QLatin1String("DriverID="))
            || line.contains(QLatin1String("Database="))
            || (dropPassword && line.contains(QLatin1String("Password="))))
            continue;
        const QString name = paramName(line);
        if (names.contains(name))
            continue;
        names.insert(name);
        kept.append(line);
    }
    return kept;
}

void renewOdbcLink(TImporter& imp, const QString& odbcDriver)
{
    if (imp.LinkODBC) {
        imp.LinkODBC->Release();
        delete imp.LinkODBC;
    }
    QObject* owner = imp.OwnerComponent ? imp.OwnerComponent : static_cast<QObject*>(&imp);
    imp.LinkODBC = new DriverLink(owner, QStringLiteral("ODBC"), imp.Name());
    imp.LinkODBC->ODBCDriver = odbcDriver;
}

} // namespace

// ---- SetParamsSave ----

bool TImporter::readLine0(const QString& line, const QString& line2)
{
    if (!line.contains(kSep0)) {
        PathDatabaseOld = line;
        PathDatabase = fixVar(*this, line);
        Catalogo.clear();
        Schema.clear();
        return false;
    }
    plat::TokenReader r(line, kSep0);
    QString t;
    if (line2.startsWith(QLatin1String("QVREST"))) {
        r.next(t);
        PathDatabaseOld = t;
        PathDatabase = fixVar(*this, t) + kSep0;
        ProfiloRest.clear();
        PaginazioneRest = 0;
        ThreadRest = 5;
        UseLocalSQL(false);
        if (r.next(t))
            PathDatabase += t + kSep0;
        if (r.next(t))
            PathDatabase += unprotect(*this, t, 0);
        ConnessioneRest = PathDatabase;
        if (r.next(t))
            UseLocalSQL(plat::tokenFlag(t));
        if (!r.next(t)) {
            Catalogo.clear();
            Schema.clear();
            return true;
        }
        ProfiloRest = t == QLatin1String("0") ? kBlank : t;
        if (r.next(t))
            Catalogo = t == kBlank ? QString() : t;
        if (!r.next(t)) {
            Schema.clear();
            return true;
        }
        Schema = t == kBlank ? QString() : t;
        if (r.next(t))
            CompressRest = plat::tokenFlag(t);
        if (r.next(t))
            PaginazioneRest = plat::wtoi(t);
        if (r.next(t))
            ThreadRest = plat::wtoi(t);
        return true;
    }
    r.next(t);
    PathDatabaseOld = t;
    PathDatabase = fixVar(*this, t);
    if (!r.next(t)) {
        Catalogo.clear();
        Schema.clear();
        return false;
    }
    Catalogo = t == kBlank ? QString() : t;
    if (!r.next(t)) {
        Schema.clear();
        return false;
    }
    Schema = t == kBlank ? QString() : t;
    if (r.next(t))
        CDataIndex = plat::wtoi(t);
    return false;
}

void TImporter::readLine3(const QString& line)
{
    ChiaveCriptaggio = kBlank;
    FileCriptato = kBlank;
    plat::TokenReader r(line, kSep0);
    QString t;
    if (!r.next(t)) {
        TipoDriver = line;
        return;
    }
    TipoDriver = t;
    if (r.next(t))
        MasterDriver = t;
    if (r.next(t))
        MappingName = t;
    if (r.next(t))
        ChiaveCriptaggio = t == kBlank ? kBlank : unprotect(*this, t, 3);
    if (r.next(t))
        FileCriptato = t;
}

bool TImporter::SetParamsSave(
    const QStringList& block, bool bSoloParametri, bool bAnalisi, bool bPulisciListe)
{
    if (block.size() <= 5) {
        SetActive(false);
        TableName.clear();
        return false;
    }
    if (!Active)
        SetActive(true);
    if (DataSet && DataSet->Active())
        DataSet->Close();

    const bool remote = readLine0(block.at(0), block.at(2));
    DriverID = remote ? QString() : block.at(1);
    readLine2(*this, block.at(2), true);
    readLine3(block.at(3));
    UpdateLocalSQL(TipoDriver);
    renewOdbcLink(*this, block.at(4));

    QueryName.clear();
    TextFilter.clear();
    IgnoreTextRowNum = 0;
    AnalizeText = false;
    TagDuplicati.clear();
    FileTextScript = false;
    DisableCSVOptimize = false;
    CSVFiltroInizio = true;
    CSVTextFilter.clear();
    CVSFieldSize = 255;
    CorreggiFileCSV = false;
    readLine5(*this, block.at(5));

    if (!bSoloParametri && bPulisciListe) {
        if (ListFileDB)
            ListFileDB->clear();
        if (ImportManager)
            ImportManager->BeginClearRules();
    }

    const QStringList kept = keptParams(*this, block, false);
    QStringList keptSorted = kept;
    keptSorted.sort(Qt::CaseInsensitive);

    // Connection parameters. The same parameters in another order are the same
    // connection: comparing sorted with sorted keeps an open connection open.
    bool changed = true;
    if (Connection && Connection->Connected()) {
        QStringList current = Connection->Params();
        current.sort(Qt::CaseInsensitive);
        changed = current != keptSorted || Connection->DriverName() != DriverID;
        if (changed) {
            Connection->Close();
            Connection->setParams(kept);
        }
    } else if (Connection) {
        if (!remote)
            Connection->setDriverName(DriverID);
        Connection->setParams(kept);
    }

    bool pathRepaired = false;
    if (!bSoloParametri && (AsFolder() || AsSelectFolder())) {
        bool result = true;
        if (TableName.startsWith(kTab)) {
            result = false;
            // No table chosen yet: the connection still names the stored database, so that a
            // table made before one is chosen goes there and never into a temporary database.
            if (Connection && !Connection->Connected() && FileKind() != endpoint::Kind::Remote
                && !(PathDatabase.isEmpty() || PathDatabase == kBlank)) {
                QStringList params = keptSorted;
                try {
                    SetParams(PathDatabase, Connection->paramValue(QStringLiteral("User_Name")),
                        Connection->paramValue(QStringLiteral("Password")), &params, TipoDriver);
                } catch (const plat::Error&) {
                    // The open reports false either way; the table choice says why later.
                }
            }
        } else if (FileKind() != endpoint::Kind::Remote && ImportManager
            && !ImportManager->CheckValidDatabase(PathDatabase)) {
            const bool origin = TipoLista == tlOrigine;
            result = ImportManager->EditPath(origin ? 0 : 1,
                origin ? plat::txt("TImporter_PathOrgMissing",
                    "Cartella/File database origine non trovato! Correggi il percorso")
                       : plat::txt("TImporter_PathDestMissing",
                           "Cartella/File database destinazione non trovato! Correggi il "
                           "percorso"),
                PathDatabase);
            pathRepaired = result;
        }
        if (!result) {
            // The lists follow the parameters as far as they can; a folder still missing
            // lists nothing, and the restore reports false either way.
            if (changed && !(PathDatabase.isEmpty() || PathDatabase == kBlank)) {
                try {
                    GetTableNames();
                } catch (const plat::Error&) {
                }
            }
            return false;
        }
    }

    if (!bSoloParametri) {
        if (FileKind() == endpoint::Kind::Remote) {
            ConnessioneRest = PathDatabase;
            KeyRest.clear();
            if (OnGetProfileRest)
                OnGetProfileRest(this);
        }
        if (Connection && !Connection->Connected()) {
            QStringList params = keptSorted;
            if (!SetParams(PathDatabase, Connection->paramValue(QStringLiteral("User_Name")),
                    Connection->paramValue(QStringLiteral("Password")), &params, TipoDriver))
                return false;
        }
        if (changed && !GetTableNames())
            return false;
        if (TableName.startsWith(kTab))
            return false;
        // A table that is gone and that nobody replaced keeps its name: opening it then
        // fails naming it. Another table of the folder or database is never taken in its
        // place, so an unattended run cannot import the wrong file and report success.
        if (!bAnalisi && FileKind() != endpoint::Kind::Firebase
            && !CheckTableValid(QueryName, TableName) && ListTable->Count() == 0)
            return false;
    }

    if (bAnalisi && ImportManager)
        ImportManager->CheckAnalisi(false);
    if (pathRepaired && ImportManager)
        ImportManager->SetStato(spModified);
    return true;
}

// ---- The light readers ----

bool TImporter::SetParamsSaveEditor(const QStringList& block, bool bMantieniListe)
{
    if (block.size() <= 5) {
        SetActive(false);
        TableName.clear();
        return false;
    }
    if (!Active)
        SetActive(true);
    if (DataSet && DataSet->Active())
        DataSet->Close();
    if (Connection && Connection->Connected())
        Connection->Close();
    if (Connection)
        Connection->Params().clear();

    PathDatabaseOld = block.at(0);
    PathDatabase = fixVar(*this, block.at(0));
    DriverID = block.at(1);
    if (Connection)
        Connection->setDriverName(DriverID);
    readLine2(*this, block.at(2), true);
    TipoDriver = block.at(3);
    renewOdbcLink(*this, block.at(4));

    QueryName.clear();
    TextFilter.clear();
    CVSFieldSize = 255;
    readLine5(*this, block.at(5));

    if (!bMantieniListe) {
        if (ListFileDB)
            ListFileDB->clear();
        if (ImportManager)
            ImportManager->BeginClearRules();
    }
    // The password stays with the editor's connection (masked by whatever shows it), so
    // that writing the block back does not lose it.
    if (Connection)
        Connection->Params().append(keptParams(*this, block, false));
    return true;
}

bool TImporter::SetParamsSaveReadOnly(const QStringList& block, bool flag2)
{
    Q_UNUSED(flag2);
    if (block.size() <= 5) {
        TableName.clear();
        return false;
    }
    PathDatabaseOld = block.at(0);
    PathDatabase = fixVar(*this, block.at(0));
    DriverID = block.at(1);
    readLine2(*this, block.at(2), false);
    TipoDriver = block.at(3);
    QueryName.clear();
    TextFilter.clear();
    readLine5(*this, block.at(5));
    return true;
}

void TImporter::ClearParamsList()
{
    TableLocateList->ClearTables();
    MapLookupRename.clear();
}
