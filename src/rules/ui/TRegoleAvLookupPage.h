#pragma once
// The page "Lookup" of the advanced rule window: a lookup rule (17) writes into the
// destination field a field of the lookup-table record whose compare fields equal the
// selected origin (or destination) fields; on its sub-page "Accetta se presente" the same
// search accepts or discards the origin record (68). The lookup table is a table of the
// origin, of the destination or one of the project's auxiliary tables.

#include "rules/core/TRegoleAvLookupCore.h"

#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabBar;
class QTabWidget;
class RadioGroup;
class TImportManager;
class TListBoxField;
class TRegoleAvDlg;

class TRegoleAvLookupPage : public QWidget {
    Q_OBJECT

public:
    TRegoleAvLookupPage(TRegoleAvDlg& dlg, TImportManager& pm, QWidget* parent = nullptr);
    // Makes the page and adds it to the window as page 4.
    static void Register(TRegoleAvDlg& dlg, TImportManager& pm);

    QTabBar* TabSet1 = nullptr;
    QLineEdit* SearchOrg = nullptr;
    QListWidget* ListTableRicerca = nullptr;
    QLabel* Label3 = nullptr;
    QListWidget* ListaCampiL = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QLabel* Label12 = nullptr;
    QComboBox* cboResult = nullptr;
    QCheckBox* cboLookIgnore = nullptr;
    RadioGroup* RadioGroup5 = nullptr;
    QCheckBox* cboLookUpDest = nullptr;
    QListWidget* cboCampi = nullptr;
    QLabel* Label21 = nullptr;
    QLineEdit* ECarConfr = nullptr;
    QLabel* Label18 = nullptr;
    QLineEdit* L[7] = {};
    QCheckBox* cboTrim = nullptr;
    QLabel* Label7 = nullptr;
    QPushButton* Button4 = nullptr;
    QFrame* Panel4 = nullptr;
    QListWidget* ListBox3 = nullptr;
    QLineEdit* Edit14 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;

    // The run condition (an origin field, ";", a value; empty for none).
    QString CondizioneLookup;
    // The link number of the lookup rule being edited; 0 for a new one.
    int IndexRegolaL = 0;

    regoleav::LookupEntries Entries() const;
    // The fields the lookup table read offers (empty when none is loaded).
    const QList<regoleav::LookupField>& TableFields() const { return m_fields; }

    // The page's handlers.
    void RiempiTabelleLookup(int source);
    void CaricaTabellaLookup(const QStringList& compareFields);
    void TabSet1Change(int source);
    void ListTableRicercaDblClick();
    void cboLookUpDestClick();
    void Button4Click();
    void Button2Click();
    void Button3Click();

private:
    // The steps of building the window, a page or a group of controls each.
    void connectSignals();
    std::optional<tRegola> RegolaLookUp(bool quiet);
    void CaricaLookup(const tRegola& rule);
    void newRule();
    void fieldsChanged();
    void changed();
    TListBoxField* origin() const;
    TListBoxField* destination() const;
    regoleav::ListChoice originChoice() const;

    TRegoleAvDlg& m_dlg;
    TImportManager& m_pm;
    QList<regoleav::LookupField> m_fields;
    bool m_loading = false;
};
