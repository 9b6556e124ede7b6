#pragma once
// Which commands of the main window are enabled, as a function of the project's state and
// of the window's lists. The window reads a ProjectStateView after every change of state
// (and when the Regole, Origine and Destinazione menus open) and applies enables() to its
// command registry; nothing here touches a widget, so the rules are tested as a table.
//
// The rules, in the order they are applied (a later rule may overwrite an earlier one for
// the same command; the map holds the final value):
//    1 V1                                 a destination field is selected
//    2 V2                                 a destination field is selected
//    3 V3                                 an origin field is selected
//    4 V4                                 a destination field is selected
//    5 sbAddRegola, sbRegolaSpeciale      origin has selected items or a current item, and a
//                                         destination field is selected
//    6 origin path, QueryBuild, A1        the origin's database location is not empty;
//      IntegritReferenziale1, Documenta1  and the origin is on a database connection
//    7 destination path, A2               the destination's database location is not empty;
//      IntegritReferenziale2, Documenta2  and the destination is on a database connection
//      B1 / B2 ("Trova")                  the origin / destination dataset is open
//      Listaquery1                        there is a project (state not 0)
//    8 AnalisiDuplicatiOrg/Dest           the origin / destination list has items
//    9 Esportaregolesufile1               the rule list has items
//   10 Importaregoladafile1, Append..     sbAddRegola enabled or the origin list has items
//   11 sbSU, SpeedButton5/6, rimFieldname1 the selected rule's index is greater than 0
//   12 sbGIU                              a rule is selected and it is not the last
//   13 sbDeleteRegola, FormattazioneRegola1 the rule list has items and a rule is selected
//   14 sdDeleteAll, Eliminaregolaattiva1, Eliminatutteleregole1  the rule list has items
//   15 MAcroRegole, Expression1, Update, CancelDest  destination list has items
//   16 FormatField                        a destination field is selected
//   17 Svuotadestinazione1, Modificastrutturadestinazione1  destination dataset open
//   18 Button6 (shown)                    origin dataset open
//   19 Proteggi1, SaveAs, ... Variabilidelprogetto1  analysis project, origin active, or
//                                         either dataset open; Regola1 also needs rule 5
//   20 ModificaOrigineLocaleRest1 / ModificaDestinazioneLocaleRestRestLocale1  the origin /
//                                         destination endpoint is active
//   21 Save                               state new (1) or modified (4)
//   22 Aggiungiunapassworddiprotezione1, NewImport, RecuperadaHistory1,
//      ConfrontadueDatabase1, ControntaAllTable  the phase table is open
//   23 DeleteCurImport                    the phase table is open with at least 2 phases
//   24 DeleteAllFAsi                      the phase table is open with more than 1 phase
//   25 Print                              the rule list has items
//   26 Button1                            no run in progress and the rule list has items
//   27 the preview flag is cleared        whenever the state is not saved (3)
//
// During a run every command is off but those liveDuringRun() names, whatever the rules
// above say: the run reads the project's tables, its endpoints and its phase, so nothing
// that could change them is offered until the run has ended (also by a failure or a stop).
//
// DeleteCurImport is enabled from 2 phases, not 1: its command deletes nothing while the
// project has a single phase, and a command that does nothing is not offered.

#include <QHash>
#include <QString>
#include <QStringList>

class TImportManager;

struct ProjectStateView {
    int stato = 0; // TStateProject: 0 none, 1 new, 2 opened, 3 saved, 4 modified
    int orgFieldCount = 0;
    int orgSelectedCount = 0;
    int orgItemIndex = -1;
    int destFieldCount = 0;
    int destItemIndex = -1;
    int ruleCount = 0;
    int ruleIndex = -1;
    bool orgHasPath = false;
    bool destHasPath = false;
    bool orgActive = false;
    bool destActive = false;
    bool orgOpen = false; // the origin's dataset exists and is open
    bool destOpen = false;
    bool orgOnDb = false; // the origin is on a database connection
    bool destOnDb = false;
    bool phasesOpen = false;
    int phaseCount = 0;
    bool running = false; // the stop button is visible
    bool analysis = false;

    // The state of the manager's project and of the lists bound to it. running comes from
    // the window (its stop button).
    static ProjectStateView read(TImportManager& manager, bool running);
};

class StateRules {
public:
    // Command name → enabled (for Button6: shown). Every name of names() is present.
    static QHash<QString, bool> enables(const ProjectStateView& view);
    // Rule 27: whether the manager's preview flag is to be cleared.
    static bool clearsPreview(const ProjectStateView& view);
    // Every command name the rules decide, each once, sorted.
    static QStringList names();
    // Whether the command stays enabled while a run goes on: the stop and the arrangement of
    // the windows, which change neither the project, nor its endpoints, nor its phase.
    static bool liveDuringRun(const QString& command);
    // Why the command is off, in the user's language: what its rule (here or in a menu's
    // own check) waits for. running: a run holds every command but the live ones. Empty for
    // a command no rule turns off.
    static QString disabledReason(const QString& command, bool running);
};
