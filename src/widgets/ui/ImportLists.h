#pragma once
// The lists of the rules page put together for a project: the origin and destination field
// lists (each with its search box), the rule list with its search box and the recycle bin,
// bound to the project document, its two endpoints and its rule list. A host (the main
// window) places the three panels; everything the user does in them reaches the project
// through the list models.

#include "endpoints/core/ComponentEvents.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

class FieldListView;
class QLineEdit;
class QWidget;
class RuleListModel;
class RuleListView;
class TCestino;
class TImportManager;
class TListBoxField;
class TListBoxRegole;
class TLocateTableDlg;
struct tRegola;

class ImportLists : public QObject {
    Q_OBJECT

public:
    // rules is the project's full rule list (TImportManager::ListBoxRegole).
    ImportLists(TImportManager& manager, RuleListModel& rules, QObject* parent = nullptr);
    ~ImportLists() override;

    // The three panels, made on first use with the given parent.
    QWidget* originPanel(QWidget* parent);
    QWidget* rulesPanel(QWidget* parent);
    QWidget* destinationPanel(QWidget* parent);

    TListBoxField* ListFieldOrg() const { return m_org; }
    TListBoxField* ListFieldDest() const { return m_dest; }
    TListBoxRegole* ListRegole() const { return m_rules; }
    FieldListView* originView() const { return m_orgView; }
    FieldListView* destinationView() const { return m_destView; }
    RuleListView* ruleView() const { return m_ruleView; }
    TCestino* recycleBin() const { return m_bin; }
    QLineEdit* ruleSearch() const { return m_ruleSearch; }
    // The lookup window of the last lookup rule double-clicked (null before).
    TLocateTableDlg* lookupWindow() const { return m_lookupWindow; }
    // Shows the lookup window for the rule of the shown row, when it is a lookup (through
    // the project, which remembers the lookup being extended).
    bool ClickRegolaLookup(int row);
    // Opens both endpoints' current tables (their structure at least) so that the field
    // lists show their fields; done when a project is opened and when the phase changes.
    void ShowTables();

signals:
    // Items, selection or rules changed: the host refreshes its commands.
    void stateChanged();

private:
    void showLookup(const tRegola& rule, const QString& itemText, QPoint place);
    QWidget* fieldPanel(
        TListBoxField* model, FieldListView*& view, const QString& name, QWidget* parent);

    QPointer<TImportManager> m_manager;
    // The project's and the endpoints' handlers these lists were chained after.
    TOnAfterClientLogin m_beforeOrgTable;
    TOnAfterClientLogin m_beforeDestTable;
    TOnAfterClientLogin m_beforeOpen;
    TOnAfterClientLogin m_beforePhaseLoaded;
    TListBoxField* m_org;
    TListBoxField* m_dest;
    TListBoxRegole* m_rules;
    FieldListView* m_orgView = nullptr;
    FieldListView* m_destView = nullptr;
    RuleListView* m_ruleView = nullptr;
    TCestino* m_bin = nullptr;
    QLineEdit* m_ruleSearch = nullptr;
    TLocateTableDlg* m_lookupWindow = nullptr;
};
