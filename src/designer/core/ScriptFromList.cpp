/*
 * Expands a script template once for each field line, and supplies a default template and field
 * list to start from. Output follows the order of the fields, with the whole template repeated for
 * each, so the 40 default fields and 4 template lines give 160 lines. Blank field lines produce
 * nothing.
 */
#include "designer/core/ScriptFromList.h"

namespace designer {

QStringList scriptFromFieldList(const QStringList& templateLines, const QStringList& fieldLines)
{
    const QString marker = QStringLiteral("<RIGA>");
    QStringList out;
    for (const QString& raw : fieldLines) {
        if (raw.trimmed().isEmpty())
            continue;
        // Drops one comma in the very first position, as left from a column list: ',"CODICE"
        // VARCHAR(20)' becomes 'ADD "CODICE" VARCHAR(20)' with the default template. A comma after
        // a leading blank stays.
        const QString line = raw.startsWith(u',') ? raw.mid(1) : raw;
        // Taken by copy, because the marker is overwritten and the next field needs the template
        // intact.
        for (QString t : templateLines) {
            const qsizetype at = t.indexOf(marker);
            // Only the first marker of a line is replaced; lines without one are copied unchanged.
            if (at >= 0)
                t.replace(at, marker.size(), line);
            out << t;
        }
    }
    return out;
}

// Only <RIGA> is filled in by scriptFromFieldList; the other tags pass into the script as they
// stand.
QStringList defaultScriptTemplate()
{
    return { QStringLiteral("<SCRIPT>"), QStringLiteral("ALTER TABLE <COMUNE>CODIFICA"),
        QStringLiteral("ADD <RIGA>"), QStringLiteral("</SCRIPT>") };
}

QStringList defaultFieldList()
{
    static const char* const columns[][2] = { { "CODICE", "VARCHAR(20)" },
        { "DESCRIZIONE", "VARCHAR(100)" }, { "DESCRIZIONE2", "VARCHAR(100)" },
        { "CATEGORIA", "VARCHAR(20)" }, { "SOTTOCATEGORIA", "VARCHAR(20)" },
        { "UNITA_MISURA", "VARCHAR(5)" }, { "PREZZO", "NUMERIC(15,4)" },
        { "PREZZO_ACQUISTO", "NUMERIC(15,4)" }, { "COSTO_MEDIO", "NUMERIC(15,4)" },
        { "ALIQUOTA_IVA", "VARCHAR(5)" }, { "SCONTO1", "NUMERIC(7,2)" },
        { "SCONTO2", "NUMERIC(7,2)" }, { "FORNITORE", "VARCHAR(20)" },
        { "CODICE_FORNITORE", "VARCHAR(30)" }, { "BARCODE", "VARCHAR(30)" },
        { "PESO", "NUMERIC(12,3)" }, { "VOLUME", "NUMERIC(12,3)" },
        { "SCORTA_MINIMA", "NUMERIC(12,3)" }, { "SCORTA_MASSIMA", "NUMERIC(12,3)" },
        { "GIACENZA", "NUMERIC(12,3)" }, { "ORDINATO", "NUMERIC(12,3)" },
        { "IMPEGNATO", "NUMERIC(12,3)" }, { "UBICAZIONE", "VARCHAR(20)" },
        { "MARCA", "VARCHAR(40)" }, { "MODELLO", "VARCHAR(40)" }, { "COLORE", "VARCHAR(20)" },
        { "TAGLIA", "VARCHAR(10)" }, { "NOTE", "VARCHAR(255)" }, { "ATTIVO", "SMALLINT" },
        { "DATA_INSERIMENTO", "DATE" }, { "DATA_MODIFICA", "DATE" }, { "UTENTE", "VARCHAR(20)" },
        { "ANNO", "INTEGER" }, { "COMUNE", "VARCHAR(60)" }, { "PROVINCIA", "VARCHAR(2)" },
        { "CAP", "VARCHAR(5)" }, { "NAZIONE", "VARCHAR(3)" }, { "LISTINO", "VARCHAR(10)" },
        { "VALUTA", "VARCHAR(3)" }, { "CODICE_ESTERNO", "VARCHAR(30)" } };
    // Each entry is written as a column-list line with a leading comma and a quoted name, the form
    // scriptFromFieldList accepts.
    QStringList out;
    for (const auto& c : columns)
        out << QStringLiteral(",\"%1\" %2")
                   .arg(QString::fromLatin1(c[0]), QString::fromLatin1(c[1]));
    return out;
}

} // namespace designer
