#pragma once
// TAnalisiFormDLG, "Analisi Dataset": the window in which an aggregate analysis runs. The
// result table in a data grid, the chart under it, the value windows docked on the left,
// the chart options and the measures window on the right, a tool bar for the chart types
// and the refresh (F5). It starts 200 ms after it is made and cannot be closed before the
// start has ended; while a statement runs, a bar and "Annulla" under the chart show it and
// stop it.

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QChartView;
class QLabel;
class QListView;
class QStringListModel;
struct AnalysisVariables;
class QProgressBar;
class QPushButton;
class QSlider;
class QTimer;
class QVBoxLayout;
class TAnalisiDataSet;
class TDBGridImport;
class TImportManager;
class TRaggruppa_Select;

namespace plat {
class DataSet;
class MemTable;
} // namespace plat

class TAnalisiFormDLG : public QMainWindow {
    Q_OBJECT
public:
    TAnalisiFormDLG(plat::DataSet& dataSet, const QString& selectList, const QString& groupList,
        QWidget* parent = nullptr);
    TAnalisiFormDLG(TImportManager& project, const QString& queryName, const QString& selectList,
        const QString& groupList, QWidget* parent = nullptr);
    ~TAnalisiFormDLG() override;

    // The caption and the chart title.
    void setTitle(const QString& title);
    // The start now (the timer's work); true when it ran without error.
    bool Start();
    bool Started() const { return m_started; }
    bool Running() const { return m_running; }
    TAnalisiDataSet& engine() { return *AnalisiDataSet1; }

    QPointer<TAnalisiDataSet> Launcher;

    QAction* ToolButton[5]; // bars, pie, fast line, area, horizontal bars
    QAction* Refresh;
    QAction* ToolButton6; // "Stampa": the analysis print with the chart
    TDBGridImport* DBGrid1;
    QChartView* DBChart1;
    QWidget* Panel1; // the value windows
    QWidget* Panel5; // chart options
    QWidget* Panel6; // the measures window
    QSlider* TrackBar1;
    QSlider* TrackBar2;
    QSlider* TrackBar3;
    QSlider* TrackBar4;
    QCheckBox* CheckBox2; // "Mostra grafico"
    QCheckBox* CheckBox1; // "Grafico 3D"
    QCheckBox* CheckBox3; // "Leggenda"
    QPushButton* SpeedButton7; // "Pie %"
    QPushButton* SpeedButton8; // "Aggiungi campo gruppo"
    QLabel* Params; // the current value of a list variable
    QListView* ListBox1; // the values of the list variables
    QProgressBar* ProgressBar1;
    QPushButton* CancelButton;
    QLabel* StatusLabel;
    TAnalisiDataSet* AnalisiDataSet1;

    // What a run answered: empty, or the error shown for it.
    QString LastError() const { return m_lastError; }
    // The option windows made for the engine's value and measures windows.
    const QList<TRaggruppa_Select*>& OptionWindows() const { return m_options; }
    // A change of an option window: the analysis runs again.
    void UpdateAnalisi(bool rebuild = false);
    void ChooseGroupFields();
    // A value of ListBox1 chosen: its variable is rewritten and the project asked to open
    // the analysis again.
    void ChooseVariable(const QString& value);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    // The steps of building the window, a page or a group of controls each.
    void buildToolBar();
    void rebuildOptions();
    void afterChange();
    // Runs work with the bar and the cancel shown; errors are shown and kept.
    bool guarded(const std::function<void()>& work);
    void chartType(int tag);
    void showChart(bool on);

    plat::DataSet* m_dataSet = nullptr;
    TImportManager* m_project = nullptr;
    QString m_queryName;
    // The saved query's fields when the server runs the analysis (a remote-table origin).
    std::unique_ptr<plat::MemTable> m_remoteStructure;
    QString m_selectList;
    QString m_groupList;
    bool m_started = false;
    bool m_running = false;
    bool m_cancel = false;
    QString m_lastError;
    QTimer* m_timer = nullptr;
    QVBoxLayout* m_valueLayout = nullptr;
    QVBoxLayout* m_measuresLayout = nullptr;
    QList<TRaggruppa_Select*> m_options;
    std::unique_ptr<AnalysisVariables> m_variables;
    QStringListModel* m_variableValues = nullptr;
};
