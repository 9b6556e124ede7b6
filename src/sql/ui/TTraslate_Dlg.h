#pragma once
// TTraslate_Dlg: the schema-script generator window (" Universal SQL generator"). It shows
// and edits the state of TraslateCore: the origin's tables with their search, the options of
// the current phase of a project (TraslateProject), the generated scripts, the templates and
// the type map of the driver; it creates or connects a destination database and runs the
// scripts in it. Each click calls one function of the core or of the project; the window
// only moves texts between its controls and them. Opened through the Ui port as
// "TTraslate_Dlg" with the component TTraslateSQL.

#include "sql/core/TraslateCore.h"
#include "sql/core/TraslateProject.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TSynMemoSQL;
class TTraslateSQL;

namespace plat {
class Connection;
}

class TTraslate_Dlg : public QDialog {
    Q_OBJECT

public:
    TTraslate_Dlg(TTraslateSQL& component, const QString& table, QWidget* parent = nullptr);
    ~TTraslate_Dlg() override;

    TraslateCore& core() { return m_core; }
    TraslateProject& project() { return m_project; }
    plat::Connection& FDConnection2() { return *m_creation; }
    const QString& ProjectFile() const { return m_projectFile; }

    // The connection editor ("Crea DB"): the parameter lines it starts from, the confirmed
    // lines or nothing when cancelled. Tests put their own answer here.
    std::function<std::optional<QStringList>(const QStringList&)> editParams;

    // ---- Controls ----
    QListWidget* DBGridFasi = nullptr; // the phases
    QLineEdit* EditFase = nullptr; // "Nome fase"
    QLineEdit* EditSearch = nullptr;
    QListWidget* clTabelle = nullptr;
    QListWidget* ListBoxField1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QTabWidget* PageOptions = nullptr;
    QTabWidget* PageOutput = nullptr;
    QRadioButton* Formato0 = nullptr;
    QRadioButton* Formato1 = nullptr;
    QLineEdit* EditDriver = nullptr;
    QWidget* PanelCrea = nullptr;
    QLineEdit* EditDatabase = nullptr;
    QLineEdit* EditUser = nullptr;
    QLineEdit* EditPassword = nullptr;
    QCheckBox* KeepPassword = nullptr;
    QPushButton* BtnConnetti = nullptr;
    QPushButton* BtnCreaNuovo = nullptr;
    QLabel* LabelParams = nullptr;
    QListWidget* ListParams = nullptr;
    QPushButton* BtnAggiungi = nullptr; // "Aggiugi tabelle nel DB"
    QPushButton* BtnGenera = nullptr; // "genera script fase attiva"
    QPushButton* BtnGeneraTutto = nullptr;
    QPushButton* BtnSoloTabella = nullptr;
    QCheckBox* SalvaSuFile = nullptr;
    QCheckBox* SequenzeOn = nullptr;
    QCheckBox* ConstrainsOn = nullptr;
    QLineEdit* Cerca[3] = {};
    QLineEdit* Sost[3] = {};
    QLineEdit* EditPath = nullptr;
    QLineEdit* OutputName[TraslatePhase::OutputCount] = {};
    TSynMemoSQL* MapEditor = nullptr; // the type map
    QCheckBox* TriggerDelete = nullptr;
    QCheckBox* TriggerUpdate = nullptr;
    QLineEdit* EditEscludi = nullptr;
    QListWidget* LTabelle = nullptr;
    QListWidget* LEsclude = nullptr;
    QListWidget* Ladd = nullptr;
    QListWidget* ListBox1 = nullptr;
    TSynMemoSQL* Memo3 = nullptr; // substitutions
    TSynMemoSQL* MemoScript = nullptr; // "Script manuali"
    TSynMemoSQL *mTableCreate = nullptr, *mDeleteTable = nullptr, *mIndexCreate = nullptr,
                *mSequenceCreate = nullptr, *SetSEQValue = nullptr, *mSequenceDelete = nullptr,
                *mTriggerCreate = nullptr, *mTriggerDelete = nullptr, *MemoConstrains = nullptr,
                *MemoConstrainsDelete = nullptr, *SynMemo1 = nullptr;
    TSynMemoSQL* Templates[9] = {}; // "Modelli", by the save tag
    QLineEdit* SaveName[6] = {}; // the output pages' file names
    QLabel* LabelStatus = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    TSynMemoSQL* Memo2 = nullptr; // the log
    QPushButton* BtnChiudi = nullptr;
    QPushButton* BtnEsegui = nullptr;
    QAction* ActSave = nullptr;
    QAction* ActSaveAs = nullptr;
    QMenu* MenuRecenti = nullptr;

    // ---- Operations (what the clicks do) ----
    void applySearch(const QString& text);
    void showCheckList();
    void setFormat(int item);
    void StorePhase();
    void LoadPhase();
    void ReadPhaseFiles();
    void WritePhaseFiles();
    // Project commands by tag: 0 new, 1 save as, 2 save, 3 open; fileName replaces the dialog.
    void projectCommand(int tag, const QString& fileName = {});
    void openProject(const QString& fileName, bool addRecent);
    bool addPhase(const QString& name = {});
    void deletePhase();
    // Makes phase row current; asks first when the phase left has unsaved edits.
    bool selectPhase(int row);
    void generateCurrent();
    void generateAll();
    void generateSelected();
    void generateBackup();
    void saveOutput(int tag, const QString& fileName = {});
    void saveTemplate(int tag);
    void saveTypeMap();
    void newRule();
    void addAutoIncExclusion();
    void addAutoIncRule();
    void refreshOrdered();
    void moveOrdered(int delta);
    void runOnOrigin();
    void createOrConnect(int tag);
    void addTablesToDb();
    void markModified();
    bool isModified() const { return m_modified; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TTraslateSQL& m_component;
    TraslateCore m_core;
    TraslateProject m_project;
    traslate::TraslateRecent m_recent;
    std::unique_ptr<plat::Connection> m_creation;
    QString m_projectFile;
    QString m_runPassword;
    bool m_modified = false;
    bool m_shown = false;
    bool m_loading = false;

    void build();
    QWidget* buildOptionsPage();
    // The tabs of the options page.
    QWidget* buildOptionsTab();
    QWidget* buildMappingTab();
    QWidget* buildProcessTab();
    QWidget* buildOrderPage();
    QWidget* buildRulesPage();
    QWidget* buildOutputPage();
    QWidget* buildTemplatesPage();
    void showOutputs();
    void takeOutputs();
    void loadTemplates();
    void updateCaption();
    void enableProject(bool on);
    void fillRecentMenu();
    void refreshPhaseList();
    void showFields();
    QString selectedTable() const;
    void generate(const QStringList& tables);
    QStringList listLines(const QListWidget* list) const;
    void setListLines(QListWidget* list, const QString& text);
};
