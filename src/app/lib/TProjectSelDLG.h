#pragma once
// TProjectSelDLG "Seleziona progetto": the projects of a folder (".TSP" and ".ICF" files
// directly in it) or the favourite projects, as tiles; "Avvia" runs the tile's project, or
// every line of a run list, with the dialog's parameters, the run reporting into the
// dialog's own log, label and bars. "Procedura terminata" tells that a run went through.
// The search box keeps the tiles whose file name holds its text. One tile runs at a time.
//
// The dialog is registered as "TProjectSelDLG" (inputs "manager", "params", "folder"; no
// folder: the favourites; "checkUpdate": the update strip at the top checks for a newer
// version). While it is shown the manager's transfers report into its second bar.

#include <QDialog>
#include <QStringList>
#include <memory>

class LabelBinding;
class ProgressBinding;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QScrollArea;
class TImportManager;
class TMemoReport;
class TPanelUpdate;
class TProjectList;
namespace plat {
class DataSet;
}

class TProjectSelDLG : public QDialog {
    Q_OBJECT
public:
    TProjectSelDLG(TImportManager& manager, QWidget* parent = nullptr);
    ~TProjectSelDLG() override;

    QString Params;
    QString Direcorty;
    // The favourites (field "Path") when no folder is given; not owned.
    plat::DataSet* TableProject = nullptr;

    QLineEdit* SearchBox1 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    TProjectList* ProjectList1 = nullptr;
    QLabel* LInfo = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QProgressBar* ProgressBar2 = nullptr;
    QListView* MemoReport1 = nullptr;
    TMemoReport* Report = nullptr;
    QPushButton* Button2 = nullptr;
    TPanelUpdate* PanelUpdate = nullptr; // only after checkForUpdates()

    // The files the tiles are built from (folder or favourites), before the search.
    const QStringList& Files() const { return m_files; }
    // Puts the update strip at the top and starts its check in the background.
    void checkForUpdates();
    // Builds the tiles (also after a search or a widening).
    void rebuild();
    // The run of the clicked tile (SelectedFile of the list).
    void ProjectList1ClickButton();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TImportManager& m_manager;
    QStringList m_files;
    std::unique_ptr<LabelBinding> m_label;
    std::unique_ptr<ProgressBinding> m_progress;
    std::unique_ptr<ProgressBinding> m_rest;
    bool m_restSet = false;
    int m_builtWidth = 0;
};
