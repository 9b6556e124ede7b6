#pragma once
// ProjectControls: what a host hands the project to show it and hear of it: the controls the
// project drives (progress bars, the information label, the phase list, the start and stop
// buttons, the field lists, the rule list, the table tree), the events it raises, the colours
// of its rule texts and the hooks of the host's windows (lookup window, grids, child
// windows). None of the controls is owned.

#include "endpoints/core/ComponentEvents.h"
#include "platform/rtl/FormatSettings.h"
#include "project/core/tRegola.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

namespace plat {
class MemTable;
}
class ChoiceList;
class CommandButton;
class FieldList;
class ProgressSink;
class RuleListModel;
class StatusSink;
class TImporter;
class TMemoReport;
class TTreeViewImp;
class ValueListSink;

// A row hook: Origine is the line, Destinazione receives the result.
using TOnCriptaRiga
    = std::function<void(QObject* Sender, const QString& Origine, QString& Destinazione)>;

class ProjectControls {
public:
    // ---- Events and controls ----

    TOnAfterClientLogin OnStateChange; // after changes of the project state
    TMemoReport* MemoInfo = nullptr; // the run log; not owned
    TOnCriptaRiga OnCriptaRiga;
    TOnCriptaRiga OnDeCriptaRiga;

    // The controls the project drives; none is owned. The rule list is set with
    // SetListBoxRegole.
    ProgressSink* ProgressBar = nullptr; // opening a project and a run
    ProgressSink* ProgressBarMove = nullptr; // a batch run and a preview run
    ProgressSink* ProgressBarImport = nullptr; // the phases of a run of all phases
    ProgressSink* ProgressBarRest = nullptr; // the endpoints' HTTP transfers
    StatusSink* LabelInfo = nullptr; // one-line information label
    ChoiceList* ComboImportazioni = nullptr; // the phase list
    CommandButton* Avvio = nullptr; // start button
    CommandButton* Ferma = nullptr; // stop button
    FieldList* ListBoxFieldOrg = nullptr; // origin fields
    FieldList* ListBoxFieldDest = nullptr; // destination fields

    TOnAfterClientLogin OnListaRegoleChange; // after a rule is added or updated
    TOnAfterClientLogin OnRestoreStateChange; // the advanced-rule dialog was hidden
    TOnAfterClientLogin OnEndImport;
    TOnAfterClientLogin OnStartImport;
    TOnAfterClientLogin OnAfterSaveProject;
    TOnAfterClientLogin OnAfterOpenProject;
    TOnAfterClientLogin OnUpdateBallons;
    TOnAfterClientLogin OnUpdateAnalisiVar;
    TOnAfterClientLogin OnBeforeAvvio;
    TOnAfterClientLogin OnChangeFaseImp;
    // After a phase load has set up the phase's endpoints and rules (OnChangeFaseImp comes
    // before it); not for the load inside a project's open, which OnAfterOpenProject ends.
    TOnAfterClientLogin OnAfterChangeFaseImp;
    TOnClickField OnAddFileGroupToMUList;
    // Before a key update that searches the destination by its keys: the host may check or
    // prepare an index on KEyFlieds (";"-separated) and answers in AsIndex; the run goes on
    // whatever it answers.
    std::function<void(QObject* Sender, const QString& KEyFlieds, bool& AsIndex)>
        OnCheckUpdateIndexKey;
    // The start wizard's conversion: the origin's database into a new SQL database of the
    // kind at iTipoOrgDest (0 Firebird, 1 SQLite, 2 MS SQL Server, 3 Oracle, 4 InterBase,
    // 5 MySQL).
    std::function<void(QObject* Sender, int iTipoOrgDest)> OnTraslateSQL;

    plat::TColor ColorFontDestinazione = plat::clMaroon;
    plat::TColor ActiveTable = plat::clGreen;
    plat::TColor ColorFontBaseNode = plat::clRed;
    plat::TColor ColorFontNodeOrigine = plat::clBlue;
    plat::TColor ColorRegoleAvanz = plat::clMaroon;
    plat::TColor ColorFisso = plat::clTeal;
    plat::TColor ColorAccetta = plat::clRed;
    plat::TColor ColorMacroRegole = plat::clMaroon;
    plat::TColor ColorLabelInfo = plat::clRed;

    // ---- Rule list, table tree and the lookup window ----

    RuleListModel* ListBoxRegole() const { return m_listBoxRegole; }
    TTreeViewImp* GetTreeView() const { return m_treeView; }
    plat::TColor GetColorRegolaLookup() const { return m_lookupColour; }
    QString GetTableNameRegolaLookup() const { return m_lookupTable; }
    int GetCurTipoOrigine() const { return m_lookupSide; }
    // Set by the host that owns the lookup window: show it for the lookup rule (itemText the
    // clicked item's text, empty when opened by link number), and hide it.
    std::function<void(const tRegola& lookup, const QString& itemText, QPoint position)>
        OnShowLookup;
    std::function<void()> OnHideLookup;

    // ---- The host's windows ----

    // The favourites (fields "Name", "Path", "DriverOrg", "DriverDest", "DBOrg", "DBDest")
    // and their file, set by the host; not owned. Without them the two operations below do
    // nothing.
    plat::MemTable* tblPreferiti = nullptr;
    QString FavouritesFile;
    // The application title texts the open and the phase commands set; the host shows it.
    QString ApplicationTitle;
    TOnAfterClientLogin OnTitleChange;
    std::function<void(const QStringList& names)> OnUpdateAux;
    int ChildFormCount() const { return int(m_childForms.size()); }
    // Arrangements over the desktop rectangle (DesktopRect) through OnPlaceForm, windows in
    // registration order; nothing with fewer than two.
    std::function<QRect()> DesktopRect;
    std::function<void(QObject* form, const QRect& rect)> OnPlaceForm;
    std::function<void(QObject* Sender, const QStringList& Reules)> DBGridRulesSet;
    std::function<void(QObject* Sender, const QStringList& Reules, int TipoGriglia)>
        DBGridRulesColorAltert;
    // Run parameters (name=value), searched before the kind-57 rules; not owned.
    ValueListSink* ValueListEditor = nullptr;
    // The expression edit of the main window, when it assigns one; not owned.
    class TEditExpCore* EditExpression = nullptr;
    // The Firebase destination. GetFirebase makes the client on first use (a child of the
    // manager) unless the host assigned one.
    class TFirebaseDB* Firebase = nullptr;

protected:
    TImporter* m_importerOrg = nullptr;
    TImporter* m_importerDest = nullptr;
    TTreeViewImp* m_treeView = nullptr;
    RuleListModel* m_listBoxRegole = nullptr;
    // The lookup whose window was opened last (its group's new rules take these).
    plat::TColor m_lookupColour = plat::clMaroon;
    int m_lookupSide = 0;
    QString m_lookupTable;
    // Guarded: a window that owns registered windows of its own (the query editor and its
    // result windows) takes them along when it goes.
    std::map<int, QPointer<QObject>> m_childForms;
    int m_childFormCounter = 0;
};
