#pragma once
// The project editor window ("Editor Progetto.."): a project file opened without running
// it, its phases in a list, the origin and destination settings of the selected phase in
// two name/value grids each (general, database parameters), the phase commands, the
// connection test and parameter grid, and the panel that switches a side of every phase to
// the remote-table kind. The work is TEditorPrgCore's; the window binds controls to it.

#include "designer/core/TEditorPrgCore.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QTableView;
class PhaseGridModel;

class TEditorPrg : public QDialog {
public:
    // recentIni: the settings file whose recent projects "Apri recenti" lists (read only).
    explicit TEditorPrg(const QString& recentIni = {}, QWidget* parent = nullptr);
    ~TEditorPrg() override;

    TEditorPrgCore& core() { return m_core; }

    // Opens a project as "Open Project" does after its file dialog; false when it failed
    // (the log says why).
    bool LoadProjectFile(const QString& fileName);

    QMenuBar* MainMenu1 = nullptr;
    QMenu* Aprirecenti1 = nullptr;
    QMenu* Modifica1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QPushButton* AggiornaNomeFase = nullptr;
    QTableView* Memo1 = nullptr;
    QTableView* Memo2 = nullptr;
    QTableView* Memo1DB = nullptr;
    QTableView* Memo2DB = nullptr;
    QPushButton* Button1 = nullptr; // "Open Project"
    QPushButton* Button2 = nullptr; // "Save Project"
    QPushButton* SaveAs = nullptr;
    QPushButton* Button3 = nullptr; // "Salva modifiche fase attiva"
    QPushButton* Button4 = nullptr; // "Salva config DB in tutte le fasi"
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button5 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* BConn1 = nullptr;
    QPushButton* BConn2 = nullptr;
    QPushButton* BC1 = nullptr;
    QPushButton* BC2 = nullptr;
    QListView* Memo3 = nullptr;

    // The remote-table panel.
    QGroupBox* PREST = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* URL = nullptr;
    QLineEdit* PORT = nullptr;
    QLineEdit* APYKEY = nullptr;
    QLineEdit* EProfilo = nullptr;
    QPushButton* Button13 = nullptr;
    QLineEdit* ECatalogoRest = nullptr;
    QLineEdit* ESchemaRest = nullptr;
    QCheckBox* cboLocalSql = nullptr;
    QCheckBox* CheckBox5 = nullptr;
    // Shown as the panel has always had them; neither does anything.
    QCheckBox* CheckBox2 = nullptr; // "Proxy Setting", disabled
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Button12 = nullptr;
    QPushButton* Button10 = nullptr;
    QPushButton* BREST = nullptr;
    QPushButton* Bannulla = nullptr;

    void Button1Click();
    void Button2Click();
    void SaveAsClick();
    void Button3Click();
    void Button4Click();
    void SetDatabaseClick(int side);
    void AggiornaNomeFaseClick();
    void BConn1Click(int side);
    void BC1Click(int side);
    void CambiaDestinazioneinREST1Click(int side);
    void Button10Click();
    void Button12Click();
    void Button13Click();
    void BRESTClick();
    void MRUQV1ClickItemFile(const QString& fileName);

    void done(int result) override;

private:
    // The steps of building the window, a page or a group of controls each.
    void createControls();
    void buildRestPanel();
    void arrange();
    void connectSignals();
    TEditorPrgCore m_core;
    QString m_recentIni;
    PhaseGridModel* m_general[2] = {};
    PhaseGridModel* m_database[2] = {};
    bool m_restOrigin = true;
    // "Save Project" has written the file and nothing was typed since.
    bool m_justSaved = false;

    void buildMenu();
    void fillRecent();
    void showPhase();
    void updateState();
    void gridEdited(int side);
    // Asks about unsaved edits; false when the user cancels.
    bool settleEdits();
    TEditorPrgCore::RestPanel panel() const;
    // Runs a command of the core; an error is shown, and the grids show what is stored.
    template <typename F> void guarded(F&& f);
};
