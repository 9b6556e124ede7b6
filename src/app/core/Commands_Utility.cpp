// The utility commands of the main window: record layout, blanks shown as dots, the demo mask,
// the UTF-8 conversion, the SQL example library, the private SQL examples (import and
// export), the Firebase test and node deletion, the destination's quick SQL window (hidden),
// the destination's file key, quick rules, project operations, and the rule list's "+" and
// "-".
#include "app/core/Commands.h"

namespace {

using G = CommandDef::Group;

CommandDef util(const char* name, const char* caption, const char* menu, const char* shortcut = "",
    bool checkable = false)
{
    CommandDef c;
    c.name = QString::fromLatin1(name);
    c.group = G::Utility;
    c.caption = QString::fromUtf8(caption);
    c.menu = QString::fromLatin1(menu);
    c.shortcut = QString::fromLatin1(shortcut);
    c.checkable = checkable;
    return c;
}

CommandDef hidden(CommandDef c)
{
    c.hidden = true;
    return c;
}

} // namespace

QList<CommandDef> Commands::utility()
{
    return {
        util("Rinominafaseprogetto1", "Rinomina fase progetto", "File1"),
        util("Refreshprogetto1", "Refresh progetto..", "File1"),
        util("Nuovoprogettotemplate1", "Nuovo Progetto con Template..", "File1"),
        util("Progetti1", "Seleziona..", "File1"),
        util("Gruppiprogetti1", "Gruppi progetti..", "File1"),
        util("EditorProgetto1", "Editor Progetto..", "File1"),
        util("ImportfromWEB1", "Importa dal WEB..", "File1"),
        util("Esci1", "Esci", "File1"),
        util("Listaquery1", "Lista query", "Visualizza1"),

        util("Creatracciato1", "Aggiungi a tracciato..", "Origine1"),
        util("Cleartraccaito1", "Clear traccaito..", "Origine1"),
        util("Salvatracciato1", "Salva tracciato..", "Origine1"),
        util("Mostraspazicampitesto1", "Mostra spazi campi testo", "Origine1", "", true),
        util("ImportazioneMultiFile1", "Importazione Multi File..", "Origine1"),
        util("ModificaOrigineLocaleRest1", "Modifica Origine - Locale/Rest - Rest/Locale",
            "Origine1"),
        // The SQL example library on the origin: every example, or the user's own to edit.
        util("ApritutorSQL1", "Apri tutor SQL", "Origine1"),
        util("Gestisciletuequery1", "Gestisci le tue query", "Origine1"),

        util("Criptadestinazione1", "Assegna chiave criptaggio destinazione..", "Destinazione1"),
        util("ModificaDestinazioneLocaleRestRestLocale1",
            "Modifica Destinazione- Locale/Rest - Rest/Locale", "Destinazione1"),

        util("V2", "Svuota tabella destinazione..", "Azioni1", "Ctrl+E"),
        util("V1", "Imposta valore fisso campo destinazione..", "Azioni1", "Ctrl+F"),
        util("V3", "Imposta valore campo Origine", "Azioni1", "Ctrl+I"),
        util("V4", "Imposta valore campo destinazione", "Azioni1", "Ctrl+J"),
        util("Update", "Aggiorna tabella", "Azioni1"),
        util("rimFieldname1", "Rifila nome del campo tabella", "Azioni1"),

        util("ConvertifileCSVTextUTF81", "Converti file CSV/Text  UTF-8", "Utilit1"),
        util("Importaqueryprivate1", "Importa da file  query private..(Pulisci tutor privato)",
            "Utilit1"),
        util("Importaeaggiungiaqueryprivate1",
            "Importa da file e aggiungi a query private (Mantieni tutor privato)", "Utilit1"),
        util("Firebasetest1", "Firebase test", "Utilit1"),
        util("Firebasedeletenode1", "Firebase delete node..", "Utilit1"),
        util("Esportaqueryprivate1", "Esporta query private..", "Utilit1"),
        hidden(util("Eseguiquerydestinazione1", "Esegui query destinazione..", "Utilit1")),
        util("Creafasisutabelleselezionate1", "Crea fasi su tabelle selezionate..", "Utilit1"),
        util("CreacorrispondenzeORIGINEDESTINAZIONE1", "Crea corrispondenze ORIGINE/DESTINAZIONE",
            "Utilit1"),

        // The buttons beside the rule list and on the origin page.
        util("SpeedButton5", "+", ""),
        util("SpeedButton6", "-", ""),
        util("Demo", "Demo Campo", ""),
    };
}
