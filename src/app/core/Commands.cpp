/*
 * Builds the command and menu tables of the main window on first use and answers later requests
 * from those constant lists. Commands::all() joins the rows made here with those of utility(),
 * which another source of the same class defines, and find() walks the joined list by name. Each
 * row is plain data: its name is both the lookup key and the translation key, its group and tag
 * select the handler, and its menu column refers to a row of menus() by name. Captions are stored
 * in Italian and translated at each call of text(), so the tables hold no language state.
 */
#include "app/core/Commands.h"

#include "platform/ui/Lang.h"

namespace {

using G = CommandDef::Group;

// Fills one row from positional arguments, so the order of the three flags matters: tool bar, home
// page, checkable. FileNew passes true, true and stands in both the tool bar and the home page;
// Italiano1 passes false, false, true and is only checkable; Action1 passes a single true, for the
// tool bar. The shortcut must be written out, even as an empty string, before a flag can be given.
// A string placed one argument too late still compiles, because a pointer converts to bool, and
// switches that flag on.
CommandDef cmd(const char* name, G group, int tag, const QString& caption, const char* menu,
    const char* shortcut = "", bool toolBar = false, bool homePage = false, bool checkable = false)
{
    // The row starts from the defaults of CommandDef. No argument sets the hidden field, so it
    // stays false for the rows made here; the utility list has its own wrapper for setting it.
    CommandDef c;
    // The Latin-1 conversion makes one character of each byte, so names, menu names and shortcuts
    // must stay plain ASCII. The caption arrives as a ready QString because some captions have
    // accents, as in "Integrità Referenziale..": in UTF-8 the "à" takes two bytes and would come
    // out here as two wrong characters.
    c.name = QString::fromLatin1(name);
    c.group = group;
    // A tag means something only together with its group: A1 is File 100 while SetOrigine is Menu
    // 100. A pair may also stand in two rows, as when Regola1 in the menu and sbAddRegola beside
    // the rule list are both Speed 0. Changing the tag of one such row makes the two differ, and a
    // search by group and tag cannot tell them apart; only the name identifies a row.
    c.tag = tag;
    c.caption = caption;
    c.menu = QString::fromLatin1(menu);
    c.shortcut = QString::fromLatin1(shortcut);
    c.toolBar = toolBar;
    c.homePage = homePage;
    c.checkable = checkable;
    return c;
}

// One shortcut per command: where several controls claimed the same keys (Ctrl+S for save,
// for the special rules and for the JSON tools; Ctrl+A for open and for deleting a rule),
// the project command keeps them and the others go without, so that a key press never
// depends on which action Qt happens to find first.
QList<CommandDef> makeCommands()
{
    return {
        cmd("FileNew", G::File, 0, QStringLiteral("Nuovo Progetto.."), "File1", "Ctrl+N", true,
            true),
        cmd("open", G::File, 3, QStringLiteral("Apri progetto.."), "File1", "Ctrl+A", true, true),
        cmd("Save", G::File, 1, QStringLiteral("Salva Progetto"), "File1", "Ctrl+S", true),
        cmd("SaveAs", G::File, 2, QStringLiteral("Salva Progetto con nome.."), "File1", "", true),
        cmd("SaveAsT", G::File, 4, QStringLiteral("Salva progetto come template.."), "File1"),
        cmd("NewTemplate", G::File, 7, QStringLiteral("Nuovo Progetto con Template.."), "File1"),
        cmd("Explora", G::File, 5, QStringLiteral("Esplora database (progetto vuoto) [Read Only]"),
            "File1"),
        cmd("ExploraE", G::File, 6, QStringLiteral("Esplora database (progetto vuoto) "), "File1"),
        cmd("NewImport", G::File, 10, QStringLiteral("Nuova importazione"), "File1", "", true),
        cmd("DeleteCurImport", G::File, 11, QStringLiteral("Elimina Importazione"), "File1", "",
            true),
        cmd("DeleteAllFAsi", G::File, 12, QStringLiteral("Elimina tutte le fasi di importazione"),
            "File1", "", true),
        cmd("Print", G::File, 20, QStringLiteral("Stampa"), "File1", "", true),
        cmd("QueryBuild", G::File, 21, QStringLiteral("Nuova query origine"), "File1", "", true),
        cmd("Gestionerecenti1", G::File, 55, QStringLiteral("Gestione recenti.."), "File1"),
        cmd("Esportaregolesufile1", G::File, 200, QStringLiteral("Esporta regole su file.."),
            "File1"),
        cmd("Importaregoladafile1", G::File, 201, QStringLiteral("Importa regola da file.."),
            "File1"),
        cmd("AppendRegoledafile1", G::File, 202, QStringLiteral("Append Regole da file.."),
            "File1"),
        cmd("Salvareportimportazione1", G::File, 400, QStringLiteral("Salva report importazione"),
            "File1"),
        cmd("Aggiungiapreferiti2", G::File, 410, QStringLiteral("Aggiungi a preferiti.."), "File1"),
        cmd("GestionePreferiti", G::File, 411, QStringLiteral("Gestione Preferiti.."), "File1"),

        cmd("SetOrigine", G::Menu, 100, QStringLiteral("Imposta origine.."), "Origine1"),
        cmd("Modificapercordodatabaseorigine1", G::Menu, 501,
            QStringLiteral("Modifica percorso database origine.."), "Origine1"),
        cmd("A1", G::File, 100, QStringLiteral("Esporta database.."), "Origine1"),
        cmd("IntegritReferenziale1", G::File, 301, QStringLiteral("Integrità Referenziale.."),
            "Origine1"),
        cmd("Documenta1", G::File, 302, QStringLiteral("Documenta"), "Origine1"),
        cmd("AnalisiDuplicatiOrg", G::Action, 10,
            QStringLiteral("Analisi (Duplicati, crea script).."), "Origine1"),
        cmd("Params1", G::Menu, 520, QStringLiteral("Params"), "Origine1"),
        cmd("ModificaNometableorigine1", G::Menu, 503, QStringLiteral("Modifica tabella origine.."),
            "Origine1"),
        cmd("Impostacampivisibili1", G::Menu, 530, QStringLiteral("Imposta campi visibili.."),
            "Origine1"),
        cmd("Copiadatiorigine1", G::Menu, 505,
            QStringLiteral("Copia dati origine da record successivi / in record successivi"),
            "Origine1"),
        cmd("CaricaprofiloREST2", G::Menu, 540, QStringLiteral("Carica profilo REST.."),
            "Origine1"),
        cmd("B1", G::Menu, 550, QStringLiteral("Trova"), "Origine1"),
        cmd("EseguiScriptORIGINE1", G::Menu, 560, QStringLiteral("Esegui Script ORIGINE.."),
            "Origine1"),
        cmd("StampastrutturaDBORIGINE1", G::Menu, 570,
            QStringLiteral("Stampa struttura DB ORIGINE.."), "Origine1"),
        cmd("SpeedqueryDBOrigine1", G::Menu, 701, QStringLiteral("Speed query DB Origine"),
            "Origine1"),
        cmd("Creaschemapertracciatoimportazione1", G::Menu, 31,
            QStringLiteral("Crea schema per tracciato importazione.."), "Origine1"),
        cmd("CreamemoryTableconstrutturaorigine1", G::Menu, 35,
            QStringLiteral("Crea memory Table con struttura origine.."), "Origine1"),

        cmd("SetDest", G::Menu, 200, QStringLiteral("Imposta destinazione.."), "Destinazione1"),
        cmd("Svuotadestinazione1", G::Menu, 201, QStringLiteral("Svuota destinazione.."),
            "Destinazione1"),
        cmd("Modificapercordodatabasedestinazione1", G::Menu, 502,
            QStringLiteral("Modifica percorso database destinazione.."), "Destinazione1"),
        cmd("Modificastrutturadestinazione1", G::Menu, 251,
            QStringLiteral("Modifica struttura destinazione.."), "Destinazione1"),
        cmd("A2", G::File, 101, QStringLiteral("Esporta database.."), "Destinazione1"),
        cmd("IntegritReferenziale2", G::File, 303, QStringLiteral("Integrità Referenziale.."),
            "Destinazione1"),
        cmd("Documenta2", G::File, 304, QStringLiteral("Documenta"), "Destinazione1"),
        cmd("AnalisiDuplicatiDest", G::Action, 11,
            QStringLiteral("Analisi (Duplicati,crea script).."), "Destinazione1"),
        cmd("Params2", G::Menu, 521, QStringLiteral("Params"), "Destinazione1"),
        cmd("Modificanometabledest1", G::Menu, 504,
            QStringLiteral("Modifica tabella destinazione.."), "Destinazione1"),
        cmd("Impostacampivisibili2", G::Menu, 531, QStringLiteral("Imposta campi visibili.."),
            "Destinazione1"),
        cmd("CaricaprofiloREST1", G::Menu, 541, QStringLiteral("Carica profilo REST.."),
            "Destinazione1"),
        cmd("B2", G::Menu, 551, QStringLiteral("Trova"), "Destinazione1"),
        cmd("EseguiScriptDESTINAZIONE1", G::Menu, 561,
            QStringLiteral("Esegui Script DESTINAZIONE.."), "Destinazione1"),
        cmd("StampastrutturaDBDESTINAZIONE1", G::Menu, 571,
            QStringLiteral("Stampa struttura DB DESTINAZIONE.."), "Destinazione1"),
        cmd("SpeedqueryDEst1", G::Menu, 702, QStringLiteral("Speed query DB destinazione"),
            "Destinazione1"),
        cmd("CreastrutturaJSON1", G::Menu, 601, QStringLiteral("Crea struttura JSON da origine .."),
            "Destinazione1"),
        cmd("CreaunatabellaMemDataSetbin1", G::Menu, 30,
            QStringLiteral("Crea una tabella (MemTable *.bin|*.cds|*.*)"), "Destinazione1"),
        cmd("CreamemoryTableconstrutturaorigine2", G::Menu, 36,
            QStringLiteral("Crea memory Table con struttura destinazione.."), "Destinazione1"),

        cmd("Regola1", G::Speed, 0, QStringLiteral("Collega campi selezionati.."), "Azioni1"),
        cmd("Regolespeciali1", G::Speed, 1, QStringLiteral("Regole speciali.."), "Azioni1"),
        cmd("Macroregole1", G::Menu, 2, QStringLiteral("Macro regole.."), "Azioni1", "Ctrl+M"),
        cmd("Eliminaregolaattiva1", G::Speed, 2, QStringLiteral("Elimina regola attiva"), "Azioni1",
            "Del"),
        cmd("Eliminatutteleregole1", G::Speed, 3, QStringLiteral("Elimina tutte le regole.."),
            "Azioni1", "Ctrl+T"),
        cmd("FormattazioneRegola1", G::Speed, 10, QStringLiteral("Formatta Regola.."), "Azioni1"),
        cmd("Mostratabellecampi1", G::Menu, 500, QStringLiteral("Mostra tabelle-campi"), "Azioni1",
            "", false, false, true),
        cmd("Disabilitaottimizzazioni1", G::Menu, 20, QStringLiteral("Disabilita ottimizzazioni"),
            "Azioni1", "", false, false, true),
        // Its own handler in the window, told by its name (no tag).
        cmd("Variabilidelprogetto1", G::Menu, -1, QStringLiteral("Variabili del progetto.."),
            "Azioni1"),
        cmd("Proteggi1", G::Menu, 900, QStringLiteral("Protezione.."), "Azioni1"),
        cmd("Aggiungiunapassworddiprotezione1", G::Menu, 901,
            QStringLiteral("Aggiungi una password di protezione.."), "Azioni1"),

        cmd("Schedulazioneprogetti1", G::Menu, 1000, QStringLiteral("Schedulazione progetti.."),
            "Schedulazione1"),
        cmd("Visualizzareport1", G::Menu, 1001, QStringLiteral("Visualizza report.."),
            "Schedulazione1"),
        cmd("InstallaservizioSocketServerAvviareilservercomeamministratore1", G::Service, 1,
            QStringLiteral("Installa servizio schedule"), "Schedulazione1"),
        cmd("Disinstallaserviziosocket1", G::Service, 0,
            QStringLiteral("Disinstalla servizio schedule"), "Schedulazione1"),
        cmd("AvviaservizioSocketServer1", G::Service, 2, QStringLiteral("Avvia servizio schedule"),
            "Schedulazione1"),
        cmd("Action1", G::Menu, 1100, QStringLiteral("Visualizza presentazione"), "Visualizza1", "",
            true),

        cmd("Italiano1", G::Language, 1, QStringLiteral("Italiano"), "Linguage1", "", false, false,
            true),
        cmd("English1", G::Language, 2, QStringLiteral("Inglese"), "Linguage1", "", false, false,
            true),
        cmd("Deutsh1", G::Language, 3, QStringLiteral("Tedesco"), "Linguage1", "", false, false,
            true),
        cmd("French1", G::Language, 4, QStringLiteral("Francese"), "Linguage1", "", false, false,
            true),
        cmd("Spagnolo1", G::Language, 5, QStringLiteral("Spagnolo"), "Linguage1", "", false, false,
            true),
        cmd("Cinese1", G::Language, 6, QStringLiteral("Cinese"), "Linguage1", "", false, false,
            true),
        cmd("Russian1", G::Language, 7, QStringLiteral("Russo"), "Linguage1", "", false, false,
            true),

        cmd("SetupMapping1", G::Convert, 9, QStringLiteral("Setup Mapping.."), "raslatate1"),
        cmd("oFirebird30orLater1", G::Convert, 0, QStringLiteral("In Firebird 3.0 or Later"),
            "raslatate1"),
        cmd("oSQLLite1", G::Convert, 1, QStringLiteral("In SQL Lite "), "raslatate1"),
        cmd("oMSQServer1", G::Convert, 2, QStringLiteral("In MSSQLServer"), "raslatate1"),
        cmd("oOracle9iorLater1", G::Convert, 3, QStringLiteral("In Oracle 9i or Later"),
            "raslatate1"),
        cmd("oInterbase1", G::Convert, 4, QStringLiteral("In Interbase"), "raslatate1"),
        cmd("oMySQL1", G::Convert, 5, QStringLiteral("In MySQL"), "raslatate1"),
        cmd("In1", G::Convert, 6, QStringLiteral("In Postgresql"), "raslatate1"),
        cmd("InMariaDB1", G::Convert, 7, QStringLiteral("In MariaDB"), "raslatate1"),
        cmd("InMSAccess1", G::Convert, 8, QStringLiteral("In MSAccess"), "raslatate1"),

        cmd("XMLindataset1", G::Tool, 0, QStringLiteral("XML in Dataset"), "Utilit1", "Ctrl+Alt+X"),
        cmd("JSONinDataset1", G::Tool, 1, QStringLiteral("JSON in Dataset"), "Utilit1",
            "Ctrl+Alt+J"),
        cmd("Resttester1", G::Tool, 2, QStringLiteral("Rest tester.."), "Utilit1", "Ctrl+Alt+R"),
        cmd("CheckJSONFILE1", G::Tool, 10, QStringLiteral("Check JSON FILE"), "Utilit1"),
        cmd("EstrairighedafileCSVTXT1", G::Tool, 11, QStringLiteral("Estrai righe da file CSV,TXT"),
            "Utilit1"),
        cmd("Convertiestraifiletracciatodelimitatoinmemorytable1", G::Tool, 17,
            QStringLiteral("Converti (estrai) file tracciato delimitato in memory table.."),
            "Utilit1"),
        cmd("Modificaestensionetabelle1", G::Menu, 202,
            QStringLiteral("Modifica estensione file tabelle.."), "Utilit1"),
        cmd("ConfrontadueDatabase1", G::Tool, 12,
            QStringLiteral("Confronta Origine/Destinazione.."), "Utilit1"),
        cmd("ControntaAllTable", G::Tool, 13,
            QStringLiteral("Confronta tutte le tabelle (Origine/Destinazione).."), "Utilit1"),
        cmd("RecuperadaHistory1", G::Tool, 14, QStringLiteral("Recupera da History.."), "Utilit1"),
        cmd("Opzioni2", G::Tool, 15, QStringLiteral("Opzioni"), "Utilit1", "Ctrl+O"),
        cmd("Creascriptdalistacampi1", G::Tool, 16, QStringLiteral("Crea script da lista campi"),
            "Utilit1"),
        cmd("DefaultTXT1", G::Tool, 31, QStringLiteral("Crea certificato per ServerRest"),
            "Utilit1"),

        cmd("Closeall1", G::Windows, 0, QStringLiteral("Close all"), "Finestre2"),
        cmd("ile1", G::Windows, 1, QStringLiteral("Tile"), "Finestre2"),
        cmd("Cascate1", G::Windows, 2, QStringLiteral("Cascate"), "Finestre2"),
        cmd("ileCascate1", G::Windows, 3, QStringLiteral("Tile-Cascate"), "Finestre2"),

        cmd("Informazioni1", G::Menu, 1, QStringLiteral("Informazioni.."), "Info1"),

        // The buttons beside the rule list and above the field lists.
        cmd("sbAddRegola", G::Speed, 0, QStringLiteral("Aggiunge regola con campi selezionati "),
            ""),
        cmd("sbRegolaSpeciale", G::Speed, 1, QStringLiteral("Regole speciali.."), ""),
        cmd("sbDeleteRegola", G::Speed, 2, QStringLiteral("Elimina regola attiva"), ""),
        cmd("sdDeleteAll", G::Speed, 3, QStringLiteral("Elimina tutte le regole"), ""),
        cmd("sbSU", G::Speed, 4, QStringLiteral("Muove su regola attiva"), ""),
        cmd("sbGIU", G::Speed, 5, QStringLiteral("Muove giù regola attiva"), ""),
        cmd("MAcroRegole", G::Menu, 2, QStringLiteral("Macro regole.."), ""),
        cmd("Expression1", G::Menu, 3, QStringLiteral("/*-+"), ""),
        cmd("CancelDest", G::Menu, 800, QStringLiteral("Cancella contenuto tabella destinazione"),
            ""),
        cmd("SpeedButton13", G::Menu, 499, QStringLiteral("Check/Uncheck Rules"), ""),
        cmd("SpeedButton4", G::Menu, 500, QStringLiteral("Mostra tabelle-campi"), "", "", false,
            false, true),
        cmd("FormatField", G::Menu, 801, QStringLiteral("Formatta il campo selezionato"), ""),

        cmd("Button1", G::Start, 0, QStringLiteral("Avvia Importazione"), ""),
        cmd("BEND", G::Start, 1, QStringLiteral("Ferma"), ""),
    };
}

} // namespace

// The lookup is repeated at each call and its result is not stored, so a change of language shows
// the next time the text is asked for. A control that was given the earlier text has to be given
// the new one.
QString CommandDef::text() const
{
    // For Save the identifier is "MNU_Save" and the default text is "Salva Progetto". Renaming a
    // command therefore also parts it from its existing translations. Rows with equal captions,
    // such as Documenta1 and Documenta2, have separate identifiers and can be translated
    // differently.
    return plat::Lang::tr(QStringLiteral("MNU_") + name, caption);
}

// Returns a reference to a single list that lives until the program ends. The pointers handed out
// by find() point into it, so the list must stay constant; a copy returned by value would leave
// those pointers dangling.
const QList<CommandDef>& Commands::all()
{
    // C++ builds a static local once, on the first call, even when several threads arrive
    // together. The order of the sum decides the order in menus shared by both lists: in File1,
    // Esci1 comes after GestionePreferiti and so ends the menu.
    static const QList<CommandDef> table = makeCommands() + utility();
    return table;
}

// Compares names exactly, including case: "open" is found and "Open" is not, and Macroregole1 and
// MAcroRegole are two different commands. Rows marked hidden are found like the others, for
// example Eseguiquerydestinazione1. The table keeps ownership of the result, so the caller must
// not delete it.
const CommandDef* Commands::find(const QString& name)
{
    // The loop variable has to be a reference, since its address is returned. With a copy, the
    // pointer would refer to a local object that is gone once the function returns.
    for (const CommandDef& c : all())
        if (c.name == name)
            return &c;
    // No row has an empty name, so an empty argument ends here too, like a misspelt one.
    return nullptr;
}

// Draws on the same "MNU_" identifiers as the commands do, so a menu and a command must not share
// a name: a command called File1 would receive the translation meant for the File menu.
QString Commands::MenuDef::text() const
{
    return plat::Lang::tr(QStringLiteral("MNU_") + name, caption);
}

// The name links a menu to its commands, while the caption is only for display and may differ
// widely: rows with "Azioni1" belong to the menu captioned "Regole", and those with "raslatate1"
// to "Converti DB". Renaming a menu means changing the same string in both command lists.
const QList<Commands::MenuDef>& Commands::menus()
{
    // Only the Italian captions are stored, so building the list once does not fix the language;
    // MenuDef::text() translates later.
    static const QList<MenuDef> table = {
        { QStringLiteral("File1"), QStringLiteral("File") },
        { QStringLiteral("Origine1"), QStringLiteral("Origine") },
        { QStringLiteral("Destinazione1"), QStringLiteral("Destinazione") },
        { QStringLiteral("Azioni1"), QStringLiteral("Regole") },
        { QStringLiteral("Schedulazione1"), QStringLiteral("Schedulazione") },
        { QStringLiteral("Visualizza1"), QStringLiteral("Visualizza") },
        { QStringLiteral("Linguage1"), QStringLiteral("Linguaggio") },
        { QStringLiteral("raslatate1"), QStringLiteral("Converti DB") },
        { QStringLiteral("Utilit1"), QStringLiteral("Utilità") },
        { QStringLiteral("Finestre2"), QStringLiteral("Finestre") },
        { QStringLiteral("Info1"), QStringLiteral("?") },
    };
    return table;
}

// Derives the list from menus() instead of naming the menus again, so a menu added there is
// switched off while docked without a change here. With the eleven menus above it gives ten names,
// in bar order. These are names, not captions, and must be matched against MenuDef::name.
QStringList Commands::menusOffWhileDocked()
{
    QStringList names;
    // The test uses the fixed name because the displayed text can change with the language. If
    // Info1 is renamed in menus(), it must be renamed here too, or that menu would be switched off
    // with the rest.
    for (const MenuDef& m : menus())
        if (m.name != QLatin1String("Info1"))
            names << m.name;
    return names;
}
