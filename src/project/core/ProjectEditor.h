#pragma once
// ProjectEditor: the part of the open project that edits its content through the host's
// controls: the binding of the endpoints, the state, the rules of the current phase as the
// rule list shows them, the lookup groups, the rule lines, rule files and the clipboard, the
// rules applied on load and the query parameters. It is the base of ProjectSession and so of
// TImportManager, and is made only as part of one.

#include "endpoints/core/ProjectLink.h"
#include "project/core/ProjectControls.h"
#include "project/core/ProjectDocument.h"
#include "project/core/RunState.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace plat {
class DataSet;
class Field;
class MemTable;
} // namespace plat
class ChoiceList;
class CommandButton;
class FieldList;
class ProgressSink;
class RuleListModel;
class TExpressionBuilSync;
class TImporter;
class TMemoReport;
class TImportManager;
class TTreeViewImp;

class ProjectEditor : public QObject,
                      public ProjectLink,
                      public ProjectDocument,
                      public ProjectControls,
                      public RunState {
public:
    ProjectEditor(const ProjectEditor&) = delete;
    ProjectEditor& operator=(const ProjectEditor&) = delete;

    // ---- Binding ----

    TImporter* GetImporterOrg() const override { return m_importerOrg; }
    TImporter* GetImporterDest() const override { return m_importerDest; }

    // ---- State ----

    TStateProject GetStato() const override { return m_stato; }
    // Stores the state and raises OnStateChange.
    void SetStato(TStateProject value) override;

    // The silent flag: set by named and scheduled runs.
    bool Importazione_hide() const override { return m_importazioneHide; }
    bool MayAsk() const override { return AskUser && !RunByName && !m_importazioneHide; }

    TMemoReport* GetMemoInfo() const override { return MemoInfo; }

    // ---- Row obscuring ----

    // With Version 1 and the hook assigned, the hook's result; otherwise the row cipher
    // (RowCipher). An empty line stays empty either way.
    QString CriptaRiga(const QString& line) override;
    QString DeCriptaRiga(const QString& line) override;

    // ---- Project variables ----

    const std::map<QString, QString>& GetMapVarSost() const override { return m_mapVarSost; }
    // Each variable's name (case-sensitive, in name order) replaced by its value wherever it
    // stands as a whole name (IndexOfVarName); a variable whose name equals its value is
    // skipped.
    QString FixVarSost(const QString& text) const override;
    // The pair given on the command line ("-p:[name=value]"): added like AddVarSost, except
    // that it takes the place of a stored variable of the same name (keeping the stored
    // value's part from its ";" when the given value has none), with a line in the run log
    // saying so.
    void AssignCommandLineVar(const QString& line);

    // ---- The rules of the current phase ----

    // Stores the list and gives it this project.
    void SetListBoxRegole(RuleListModel* list);

    // The running number of the item at position; 0 when none.
    int GetIndexRegola(int position) const;
    using ProjectDocument::GetIndexRegola;
    // The rule of the item at position; null when the map does not hold it.
    tRegola* RegolaAt(int position);

    // A kind-1 rule from the selected fields (ctrl: append to the destination's content).
    // Returns the running number, 0 when the field order came back empty, -1 when fields
    // are not selected ("IDS_IM4").
    int AddRegola(bool ctrl);
    // A kind-1 rule with these texts (empty parameters: no format, trim, not only-if-empty).
    int AddRegola(
        const QString& origine, const QString& destinazione, const QString& parametri, bool select);
    // A kind-47 rule writing the origin table name into the current destination field.
    int AddRegolaNomeTabella(const QString& unused = {});
    // Offers the advanced-rule dialog ("TRegoleAvDlg") at a page and a screen position.
    int AddRegolaAvanz(int page, QPoint position);
    int AddRegolaAvanzata(TTipoRegola tipo, const QString& origine, const QString& destinazione,
        const QString& parametri, plat::TColor colore, int collegamento);
    // A macro rule (caption as origin); 0 for a second rule of a once-per-phase kind.
    int AddMacroRegola(TTipoRegola tipo, const QString& caption, plat::TColor colore);
    // Replaces the texts, kind and colour of the rule list's current rule. Always 0.
    int UpdateRegolaAvanzata(TTipoRegola tipo, const QString& origine, const QString& destinazione,
        const QString& parametri, plat::TColor colore);
    // Rewrites the rule with this running number (its link number and active flag stay),
    // whatever the rule list has selected. The number; 0 when the phase no longer holds it.
    int UpdateRegola(int numero, TTipoRegola tipo, const QString& origine,
        const QString& destinazione, const QString& parametri, plat::TColor colore);
    // A double click on the rule with this running number: the editor of its kind, from the
    // one table of editors (TImportManager_RuleEditors.cpp), placed near position. A lookup
    // clicked within 20 pixels of its item's start (mouseX) opens nothing here: the list then
    // opens its lookup window. A kind without an editor says so. True when the advanced rule
    // window (left open beside the main window) or the key-field dialog ran.
    bool EditRegola(int numero, QPoint position = {}, int mouseX = 20);
    // Whether the table of editors has one for the kind.
    static bool HasRuleEditor(TTipoRegola kind);
    // The editor of the rule's kind (or the message that there is none); EditRegola's result.
    bool OpenRuleEditor(int numero, const tRegola& rule, QPoint position);

    // ---- Lookup groups (TImportManager_Lookups.cpp) ----
    //
    // A lookup (kind 17) and the rules sharing its link number form a group. Opening the
    // lookup window for a lookup remembers its colour, side and table, which the rules made
    // in that window (kind 18) take.

    // For a kind-17 rule: remembers the lookup and asks the host to show its window
    // (OnShowLookup) at position. Other rules: nothing. Always false.
    bool ClickRegolaLookup(int numero, QPoint position = {});
    // The window of the first lookup (running-number order) with this link number, opened
    // with no item text; the remembered colour stays. Nothing when no lookup has the link.
    void OpenLookupDlg(int collegamento, QPoint position = {});
    void HideLookDgl();

    // Deletes the rule at position after asking ("IDS_IM5"); a lookup takes its group along.
    void DeleteRegola(int position);
    // Deletes every rule after asking ("IDS_IM6"); the running numbers go on counting.
    void DeleteAllRegole();
    // Removes every sub-rule of the lookup group.
    void DeleteLookupCollegati(int collegamento);
    // After the rule list moved a lookup to position target: its sub-rules follow it.
    void MoveLookupCollegati(int collegamento, int target, bool down);
    // Whether a new item may go right after the item at position.
    bool CheckInsert(const QString& itemText, int position) const;
    // Whether the item at from may be dragged onto to; tells whether it is a lookup and
    // its link number.
    bool CheckMove(int from, int to, int& collegamento, bool& isLookup) const;

    // Selects the first item equal to text, letter case ignored.
    static void SelectItem(ChoiceList* list, const QString& text);

    // Sets the start button's caption from the first key-update rule.
    void UpdateCaptionAvvio();
    // Selects the next rule that reads (originSide) or writes the field.
    void FindField(const QString& field, bool originSide);

    // ---- Rule lines, rule files and the clipboard ----

    // The lines of the rules in rule-list order; the active flag from the check marks
    // (fromCheckMarks) or from the rules.
    QStringList RuleLines(bool fromCheckMarks) const;
    // The list emptied and filled with the lines of the current rules (check marks as
    // active flags), as the phase row keeps them.
    void SaveRegoleToStream(QStringList& list) const;
    // The lines of all rules written to the file (UTF-8 with BOM), replacing it whole.
    void SaveRegoleIntoFile(const QString& fileName) const;
    // Asks for a file name and saves; with history into the project's history folder.
    void SaveRegoleToFile(bool history);
    // Asks for a rule file and loads it, replacing the rules or appending to them. A file
    // that cannot be read throws plat::FileError and changes nothing.
    void LoadRegoleFromFile(bool replace);
    // The rules of a rule file, replacing or appended; throws plat::FileError naming the
    // file and the line when a line cannot be read, with nothing loaded.
    void LoadRegoleFromFileName(const QString& fileName, bool replace);
    // The lines of all rules, or of the selected one, to the clipboard.
    void CopyRules(bool all);
    // Appends the rules of the clipboard's text.
    void PasteRules();
    // Rebuilds the rules from the lines of a phase row: numbers 1..n in line order.
    void LoadRegoleFromLines(const QStringList& lines);
    // As LoadRegoleFromLines, applying nothing; true when the phase has an analysis rule
    // (kind 63), which also renames the start button. With update, an update of the rule
    // list is begun and left open for the caller.
    bool LoadRegoleFromLinesToControlParams(const QStringList& lines, bool update);
    // Offers the macro-rule window ("TMacroRegoleDlg") for a new rule, placed at (x, y)
    // when both are non-zero. Its inputs: "manager" (this, QObject*), "cboOrg"/"cboDest"
    // (the field names) with "cboOrgIndex"/"cboDestIndex" (the current ones), "left",
    // "top", "updateFields" false, "newRule" true.
    void MacroRegole(long x, long y);
    // The same window in its update-fields mode, its destination list ("LDest") replaced
    // by fields.
    void ShowRegolaUpdate(const QStringList& fields);
    // The phase switch's rule load: REGOLE of the current phase row into list, the rules
    // rebuilt from it (numbers 1..n) and the on-load rules applied (initial filter, colour
    // alerts). The rule list's update is begun and left open for the caller.
    void LoadRegoleFromStream(QStringList& list, bool unused = false);
    // The same load applying nothing: true when the phase has an analysis rule (kind 63).
    // With update an update of the rule list is begun and left open.
    bool LoadRegoleFromStreamToControlParams(bool update);
    // SaveRegoleToStream, then the lines stored into REGOLE of the current phase row.
    void SaveRegoleToPhaseRow(QStringList& list);

    // ---- Initial filter and colour alerts ----

    // The first kind-41 rule (map order, active or not): token 1 is the origin's filter,
    // the rest go to DBGridRulesSet.
    void CheckRegolaFiltroIniziale();
    // The first kind-46 rule: token 1 the grid selector, the rest to DBGridRulesColorAltert.
    void CheckRegolaColorAlertIniziale();
    // The alert lines straight to a grid's SetRulesAlert.
    void GetRulesColorAlert(const std::function<void(const QStringList&)>& setRulesAlert);

    // ---- Rules that act on the endpoints as a phase loads ----

    // The value of a run parameter (a "name=value" line of ValueListEditor, the name
    // compared ignoring case); found tells whether the line exists.
    QString RunParam(const QString& name, bool* found = nullptr) const;
    // Run-time files. The origin settings block of a phase before it is restored: a
    // kind-61 rule takes "FILE" or else asks through the "TSelectNewDBFile" dialog (inputs
    // "block" (QStringList), "manager" (QObject*); output "block"); without one "FILE"
    // still applies.
    void CheckRegolaCheckPathDBOrg(QStringList& block);
    // Line 0 of the block with its path replaced by the "FILE" run parameter; user,
    // password and any later fields of the location line stay.
    void GetNewFILEDB(QStringList& block);
    // The kind-52 key fields to the endpoint (SetKeyUpdate), a remote table or a database
    // destination alike; nothing without such a rule.
    void CheckKeyUpdateFields(TImporter* imp);
    // The first kind-53 rule's field lists to the endpoints (SetHideShow): its origin text to
    // the origin, its destination text to the destination; a single blank leaves that side
    // alone, and so does an endpoint with no open table.
    void CheckHideShowFields() override;
    // The first kind-54 rule's REST profile to the remote table of imp: its origin text for
    // the origin, its destination text for the destination. A single blank, or a phase
    // without such a rule, leaves the endpoint on its stored profile.
    void CheckProfiloRest(TImporter* imp);
    bool KeepRestProfileRule(TImporter* imp, const QString& profile) override;

    // ---- Query parameters and analysis ----

    // The value of a query parameter: a run-parameter row, else the last kind-57 rule of that
    // name (exact); a text that does not convert by its type leaves value as it was.
    bool GetParamQuery(const QString& name, QVariant& value, bool& ask) const override;
    // The saved queries (tblQuery) and the kind-73 variables, for the endpoints.
    plat::MemTable* GetSavedQueries() const override { return tblQuery; }
    QList<QPair<QString, QString>> ScriptVariables() const override;
    // A kind-57 rule, unless one of that name (any case) exists.
    void AddRegolaQueryParam(const QString& name, const QString& value, int type,
        plat::TColor colour, const QString& ask);
    // The parameter dialog ("TQueryParam_DLG") for a new parameter: 1 made, 0 cancelled,
    // -1 refused (no origin fields, "IDS_IM4").
    int AddRegolaQueryParam();

    QString GetPrivateTutorFile() const;
    // Writes sql into the private example IdTutor after asking, when its text differs. The
    // table is loaded from the file (a missing or unreadable file throws plat::FileError)
    // and closed on every path.
    void AggiornaPrivateTutor(plat::MemTable& table, const QString& sql);

protected:
    explicit ProjectEditor(QObject* owner)
        : QObject(owner)
    {
    }
    // The whole project this part belongs to (a ProjectEditor is only ever made as part of a
    // TImportManager), for the windows and writers that take the project.
    TImportManager& manager();
    const TImportManager& manager() const;

    void applyRulesOnLoad();
    // Raises OnStateChange (not while silent), then OnListaRegoleChange.
    void NotifyRegole();
    static void RefreshFieldList(FieldList* list);
    void RefreshFieldLists();
    int NewRegola(tRegola rule, const QString& itemText, bool select);
    void AddReadRules(std::vector<tRegola> rules, bool select, bool insideUpdate);
    void ClearRegole();
    QString HistoryFileName() const;
};
