#include "platform/widgets/FieldTypeLabel.h"

#include "platform/ui/Lang.h"

#include <iterator>

namespace plat {

namespace {

struct Label {
    const char* id;
    const char* italian;
};

// In the order of the enumeration.
constexpr Label kLabels[] = {
    { "FTY_UNKNOWN", "Sconosciuto" }, // ftUnknown
    { "FTY_STRING", "Testo" }, // ftString
    { "FTY_SMALLINT", "Intero corto" }, // ftSmallint
    { "FTY_INTEGER", "Intero" }, // ftInteger
    { "FTY_WORD", "Intero senza segno (16 bit)" }, // ftWord
    { "FTY_BOOLEAN", "Sì/No" }, // ftBoolean
    { "FTY_FLOAT", "Numero decimale" }, // ftFloat
    { "FTY_CURRENCY", "Valuta" }, // ftCurrency
    { "FTY_BCD", "Decimale esatto (BCD)" }, // ftBCD
    { "FTY_DATE", "Data" }, // ftDate
    { "FTY_TIME", "Ora" }, // ftTime
    { "FTY_DATETIME", "Data e ora" }, // ftDateTime
    { "FTY_BYTES", "Byte fissi" }, // ftBytes
    { "FTY_VARBYTES", "Byte variabili" }, // ftVarBytes
    { "FTY_AUTOINC", "Contatore automatico" }, // ftAutoInc
    { "FTY_BLOB", "Dati binari" }, // ftBlob
    { "FTY_MEMO", "Testo lungo" }, // ftMemo
    { "FTY_GRAPHIC", "Immagine" }, // ftGraphic
    { "FTY_FMTMEMO", "Testo formattato" }, // ftFmtMemo
    { "FTY_PARADOXOLE", "Oggetto OLE (Paradox)" }, // ftParadoxOle
    { "FTY_DBASEOLE", "Oggetto OLE (dBase)" }, // ftDBaseOle
    { "FTY_TYPEDBINARY", "Binario tipizzato" }, // ftTypedBinary
    { "FTY_CURSOR", "Cursore" }, // ftCursor
    { "FTY_FIXEDCHAR", "Testo a lunghezza fissa" }, // ftFixedChar
    { "FTY_WIDESTRING", "Testo Unicode" }, // ftWideString
    { "FTY_LARGEINT", "Intero grande" }, // ftLargeint
    { "FTY_ADT", "Tipo strutturato" }, // ftADT
    { "FTY_ARRAY", "Vettore" }, // ftArray
    { "FTY_REFERENCE", "Riferimento" }, // ftReference
    { "FTY_DATASET", "Tabella annidata" }, // ftDataSet
    { "FTY_ORABLOB", "Dati binari Oracle" }, // ftOraBlob
    { "FTY_ORACLOB", "Testo lungo Oracle" }, // ftOraClob
    { "FTY_VARIANT", "Variante" }, // ftVariant
    { "FTY_INTERFACE", "Interfaccia" }, // ftInterface
    { "FTY_IDISPATCH", "Interfaccia IDispatch" }, // ftIDispatch
    { "FTY_GUID", "GUID" }, // ftGuid
    { "FTY_TIMESTAMP", "Marca temporale" }, // ftTimeStamp
    { "FTY_FMTBCD", "Decimale esatto" }, // ftFMTBcd
    { "FTY_FIXEDWIDECHAR", "Testo Unicode a lunghezza fissa" }, // ftFixedWideChar
    { "FTY_WIDEMEMO", "Testo lungo Unicode" }, // ftWideMemo
    { "FTY_ORATIMESTAMP", "Marca temporale Oracle" }, // ftOraTimeStamp
    { "FTY_ORAINTERVAL", "Intervallo Oracle" }, // ftOraInterval
    { "FTY_LONGWORD", "Intero senza segno (32 bit)" }, // ftLongWord
    { "FTY_SHORTINT", "Intero a 8 bit" }, // ftShortint
    { "FTY_BYTE", "Byte" }, // ftByte
    { "FTY_EXTENDED", "Numero decimale esteso" }, // ftExtended
    { "FTY_CONNECTION", "Connessione" }, // ftConnection
    { "FTY_PARAMS", "Parametri" }, // ftParams
    { "FTY_STREAM", "Flusso di dati" }, // ftStream
    { "FTY_TIMESTAMPOFFSET", "Marca temporale con fuso" }, // ftTimeStampOffset
    { "FTY_OBJECT", "Oggetto" }, // ftObject
    { "FTY_SINGLE", "Numero decimale singolo" }, // ftSingle
};

static_assert(std::size(kLabels) == fieldTypeCount);

} // namespace

QString fieldTypeLabel(FieldType type)
{
    const int i = int(type);
    if (i < 0 || i >= fieldTypeCount)
        return QString();
    return Lang::tr(QString::fromLatin1(kLabels[i].id), QString::fromUtf8(kLabels[i].italian));
}

} // namespace plat
