#pragma once
// TExploreTable_Dlg: the table viewer. A data grid over one table, a navigator, a search
// line for the active column whose controls follow the column's category (text with
// "Partial key", number with an operator, day with an operator, "True"), "Vertical Row"
// (the current record as a form) and "<<  Indietro". Typing narrows the rows at every key;
// emptying the box shows them all again; what the filter is made of is explore::FilterText.
//
// Opened through the Ui port as "TExploreTable_Dlg": with "dataSet" (a plat::DataSet*, as
// void*; modal, the caller's dataset shown as it is) or with "importer" (QObject*) and
// "table" (the endpoint reads the table into the viewer's own memory table; shown without
// waiting, freed when closed); "field" names the column selected when shown; "caption" the
// label's text.

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class TDBGridImport;
class TImporter;
class TImportManager;
class StatusSink;

namespace explore {
struct Search;
}

namespace plat {
class Field;
class Connection;
class DataSet;
class MemTable;
class PagedTable;
}

class TExploreTable_Dlg : public QDialog {
    Q_OBJECT

public:
    explicit TExploreTable_Dlg(QWidget* parent = nullptr);
    ~TExploreTable_Dlg() override;

    // The viewer's own memory table, which the endpoint fills.
    plat::MemTable& Table() { return *m_table; }
    // Reads table of importer into the viewer (labelled caption, or "Tabella: " and the name
    // when empty, until the endpoint labels it); false when nothing was read.
    bool OpenFrom(TImporter& importer, const QString& table, const QString& caption = {});
    // Shows a whole database table a block at a time from the server, through a connection
    // of the viewer's own with source's settings; false when it cannot (an in-memory SQLite
    // database, a failed open): the table is then read into the viewer's own table.
    bool openPaged(plat::Connection& source, const QString& table);
    // The table shown a block at a time (null when none).
    plat::PagedTable* Paged() const { return m_paged.get(); }
    // Shows dataSet (not owned) instead of the viewer's own table.
    void ShowDataSet(plat::DataSet* dataSet);

    TImportManager* ImportManager = nullptr; // may be null
    QString FieldToSelect;

    TDBGridImport* DBGrid1 = nullptr;
    QLabel* Label1 = nullptr; // "Cerca colonna attiva"
    QLabel* Label2 = nullptr;
    QWidget* DBNavigator1 = nullptr;
    QToolButton* NavFirst = nullptr;
    QToolButton* NavPrior = nullptr;
    QToolButton* NavNext = nullptr;
    QToolButton* NavLast = nullptr;
    QStackedWidget* Notebook1 = nullptr; // "Stringa": CheckBox1, SearchBox1; "DATE"
    QCheckBox* CheckBox1 = nullptr; // "Partial key"
    QLineEdit* SearchBox1 = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QStackedWidget* Notebook2 = nullptr; // "Stringa": SearchBox2, ComboBox3; "DATE": CheckBox2
    QLineEdit* SearchBox2 = nullptr;
    QComboBox* ComboBox3 = nullptr;
    QCheckBox* CheckBox2 = nullptr; // "True"
    QPushButton* Button2 = nullptr; // "Vertical Row"
    QLabel* LabelInfo = nullptr;
    QPushButton* Button1 = nullptr; // "<<  Indietro"

    // The column of the selected field became the active one.
    void DBGrid1ColEnter();
    // A change of the search controls.
    void SearchBox1Change();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    explore::Search currentSearch(const plat::Field& field) const;
    void searchPaged(const plat::Field& field, const explore::Search& search);
    // The paged table read whole into the viewer's own table, shown from now on; false when
    // the user cancelled (the paged table stays).
    bool readWhole();
    void movePaged(plat::PagedTable& table, void (plat::DataSet::*step)());

    std::unique_ptr<plat::MemTable> m_table;
    std::unique_ptr<plat::Connection> m_pagedConnection;
    std::unique_ptr<plat::PagedTable> m_paged;
    std::unique_ptr<StatusSink> m_label;
    QString m_lastField;
};
