#pragma once
// The settings of an endpoint that its settings block keeps, by role: its kind (the texts of
// EndpointKind.h and the flags a kind sets), the options of its text files, and the options of
// the remote table and Firebase kinds. TImporter has these members as its own (each struct is
// one of its bases).

#include "endpoints/core/EndpointKind.h"

#include <QString>
#include <QtGlobal>

class QNetworkAccessManager;
class TAES256;

// The kind: what DriverChange sets from a caption, and a settings block restores.
struct ImporterKindState {
    bool bUseLocalSQL = false; // the kind is read into memory and takes local SQL
    QString MasterDriver; // driver class: "CON", "MEM", "CDS", "CDC", "QVREST"
    QString MappingName; // kind family and name of the type-mapping file
    QString DriverID; // driver identifier of the connection; empty for files
    bool NativeDriver = false; // a database reached through one of the named links
    int CDataIndex = 0; // the CData link in use, 0 to 14
    bool IsODBC = false;
    bool IsDatabase = false;
    bool IsFile = false;
    bool IsFileDatabase = false;
    QString TipoFile; // kind code; for file kinds the extension without the dot
    QString FiltroFile; // file dialog filter, "description|mask|..."
    QString TipoDriver; // the kind caption as the settings block keeps it
    QString GetMasterDriver() const { return MasterDriver; }
    // The kind of TipoFile and the driver class of MasterDriver (see EndpointKind.h).
    endpoint::Kind FileKind() const { return endpoint::kindOf(TipoFile); }
    const endpoint::KindInfo& FileKindInfo() const { return endpoint::kindInfo(TipoFile); }
    endpoint::Driver DriverKind() const { return endpoint::driverOf(MasterDriver); }
    void SetMasterDriver(const QString& s) { MasterDriver = s; }
    QString GetMappingName() const { return MappingName; }
    void SetMappingName(const QString& s) { MappingName = s; }
    QString GetDriverID() const { return DriverID; }
    QString GetDriver() const { return DriverID; }
    bool GetUseLocalSQL() const { return bUseLocalSQL; }
    void UseLocalSQL(bool b) { bUseLocalSQL = b; }
};

// Delimited and fixed-layout text: how files are read and written, and what the last read saw.
struct ImporterTextOptions {
    QString CSVSeparator = QStringLiteral(";");
    QString CSVTextDelimitaror = QStringLiteral("\"");
    // Extra masks ("*.run;*.x") whose files also count as tables of a folder.
    QString TextFilter;
    bool CSVWithFieldNames = true;
    int IgnoreTextRowNum = 0; // leading lines of a text file to skip
    bool FileTextScript = false; // delimited files are read as scripts
    bool DisableCSVOptimize = false;
    QString CSVTextFilter; // only lines holding this text are loaded
    bool CSVFiltroInizio = false; // CSVTextFilter must start the line
    bool CorreggiFileCSV = false; // repair lines with a wrong separator count
    int CVSFieldSize = 255; // width of every text field of delimited text
    int NumSeparatori = 0; // separators on the first usable line of delimited text
    bool AnalizeText = false;
    QString FileTracciato;
    int NumRiga = 0;
    // The lines the last delimited load left out because they hold no record (no separator,
    // not blank); each is told in the run log, and the run's summary counts them.
    qint64 LinesLeftOut = 0;
    // Records per block of the next delimited load when it may read the file a block at a
    // time (the batch path of a phase that reads its origin once, in order); 0 loads it
    // whole. The load takes the setting and sets it back to 0.
    int TextBlockRows = 0;
    // A delimited file of this many bytes or more has its first pass read in parts, on threads
    // of their own (the tests set it high to compare with one pass).
    static inline qint64 TextPartsFrom = qint64(16) << 20;
    QString TagDuplicati;
};

// The remote table server and Firebase.
struct ImporterRemoteOptions {
    TAES256* bDES = nullptr; // handed to the remote table; not owned
    QNetworkAccessManager* NetHTTPRequest = nullptr; // handed to the remote table; not owned
    QString ProfiloRest;
    QString RuleProfileRest; // profile of the phase's REST-profile rule; empty for none
    QString KeyRest; // key fields posted with changed rows to the remote server
    // Firebase settings: key, URL, root, e-mail, obscured password, depth; each followed by
    // U+0004 (see FirebaseField).
    QString ConfigFirebase;
    QString ConnessioneRest;
    bool CompressRest = true;
    int PaginazioneRest = 0;
    int ThreadRest = 5;
    QString GetProfiloRest() const { return ProfiloRest; }
    void SetProfiloRest(const QString& s) { ProfiloRest = s; }
    // The profile the remote table is fitted with: a phase's REST-profile rule, while it
    // holds one, in place of the stored ProfiloRest. Not saved with the settings block.
    QString RemoteProfile() const
    {
        return RuleProfileRest.isEmpty() ? ProfiloRest : RuleProfileRest;
    }
};
