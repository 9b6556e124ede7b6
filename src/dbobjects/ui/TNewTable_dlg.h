#pragma once
// TNewTable_dlg: the new-table dialog ("Nuova tabella"). The user lists the columns of a new
// table in a grid (by hand, from another table or file, from a *.tbl schema, from an SQL
// file or from a pasted list) and "Conferma" either shows the CREATE TABLE script of the
// endpoint's mapping set, which "Crea" runs on the endpoint's connection through the script
// runner, or writes an empty file table of the endpoint's kind. What a click does is a
// function of dbobjects/core/NewTableCore.h; the window holds the controls.
// Opened through the Ui port as "TNewTable_dlg" (see DbObjectDialogs.cpp for its inputs);
// the result is CreatedFile, the file or table made.

#include <QDialog>
#include <QString>
#include <memory>
#include <vector>

class QHBoxLayout;
class ProjectLink;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableView;
class TImporter;
class TSynMemoSQL;
class MappingSet;
namespace dbobjects {
struct NewTableRow;
}

namespace plat {
class DataSet;
class DataSetModel;
class MemTable;
} // namespace plat

class TNewTable_dlg : public QDialog {
    Q_OBJECT

public:
    explicit TNewTable_dlg(QWidget* parent = nullptr);
    ~TNewTable_dlg() override;

    TImporter* Importer = nullptr;
    ProjectLink* ImportManager = nullptr;
    bool CopyStructure = false;
    plat::MemTable* DesignerTable = nullptr;
    plat::DataSet* SourceDataSet = nullptr;
    QString SourceTableName;
    QString InitialFolder;
    int OriginStructureAllowed = 0;
    bool SqlMode = false;
    QString TableName;
    QString CreatedFile;

    plat::MemTable& tblTable() const { return *m_grid; }
    plat::MemTable& tblMapping() const { return *m_mapping; }
    // The IDs the type column offers now (all 51, or the mapped ones with "Solo Mappati").
    const std::vector<int>& TypeIds() const { return m_typeIds; }

    QTabWidget* PageControl1 = nullptr;
    QTableView* DBGrid1 = nullptr;
    QTableView* DBGrid2 = nullptr;
    QStackedWidget* Stack = nullptr;
    QWidget* Panel1 = nullptr; // the script panel
    TSynMemoSQL* SynMemo1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr; // the list
    QPlainTextEdit* Memo2 = nullptr; // messages
    QComboBox* ComboBox1 = nullptr; // list layout
    QComboBox* cboTipo = nullptr;
    QComboBox* Ext = nullptr;
    QLabel* LabelExt = nullptr;
    QCheckBox* CheckBox1 = nullptr; // tab separator
    QCheckBox* CheckBox2 = nullptr; // reset
    QCheckBox* CheckBox3 = nullptr; // as a memory table
    QCheckBox* CheckBox4 = nullptr; // <SCRIPT> blocks
    QCheckBox* cboMap = nullptr; // only mapped types
    QLineEdit* Edit1 = nullptr; // default size
    QLineEdit* Edit2 = nullptr; // other separator
    QPushButton* Button1 = nullptr; // "Conferma"
    QPushButton* Button2 = nullptr; // "Annulla"
    QPushButton* Button3 = nullptr; // "Crea campi"
    QPushButton* Button4 = nullptr; // "Mapping dei campi"
    QPushButton* ButtonCrea = nullptr;
    QPushButton* ButtonAnnullaScript = nullptr;
    QPushButton* ButtonSources = nullptr; // the menu of structure sources
    QAction* OriginStructure = nullptr; // "Crea struttura da tabella origine attiva.."

    void FormShow();
    // "Conferma": true when the dialog closed with OK (file form) or shows its script.
    bool Button1Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void SpeedButton1Click(int tag);
    void SpeedButton11Click(int tag);
    void cboMapClick();
    void CreadastrutturaClientDataSet1Click();
    void CreadastrutturaFDMemDataSet1Click();
    void Creadascriptsql1Click();
    // "Crea": true when the script ran whole; a failed run stays open with its log.
    bool CreaClick();
    void AnnullaClick();
    // A new grid row with the row defaults.
    void AddRow();
    void DeleteRow();

    void BuildScript();
    bool CreateFileTable();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The steps of building the window, a page or a group of controls each.
    void setupTables();
    void buildFieldsPage();
    void buildListPage();
    void buildScriptPanel();
    QHBoxLayout* buildBottomRow();
    void FillTypeList(bool mappedOnly);
    void structureFrom(plat::DataSet& source, bool reset);
    // Appends rows through the row checks; the first that fails is told and ends the command.
    bool appendRows(const std::vector<dbobjects::NewTableRow>& rows);
    void log(const QString& line);
    bool postGrid();
    void showScriptPanel(bool on);

    std::unique_ptr<plat::MemTable> m_grid;
    std::unique_ptr<plat::MemTable> m_mapping;
    std::unique_ptr<MappingSet> m_set;
    plat::DataSetModel* m_gridModel = nullptr;
    plat::DataSetModel* m_mappingModel = nullptr;
    std::vector<int> m_typeIds;
    bool m_shown = false;
};
