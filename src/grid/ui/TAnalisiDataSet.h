#pragma once
// TAnalisiDataSet: the data analysis as the windows use it. As a launcher (on the grid's
// definition dialog, on the main window for an analysis project) it opens the analysis
// window with ShowFormAnalisi and keeps at most one. As the engine of that window it holds
// the headless analysis (TAnalisiDataSetCore) and draws its result on the chart (Qt
// Charts): bars, pie, fast line, area, horizontal bars, line or points, one series per
// shown measure, the labels made of the grouping values; and the joined pie.

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class TAnalisiDataSetCore;
class TAnalisiFormDLG;
class TImportManager;

namespace plat {
class DataSet;
} // namespace plat

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

enum class TGrafType { gtBar, gtPie, gtFastLine, gtArea, gtHorzBar, gtLine, gtPoint };

class TAnalisiDataSet : public QObject {
    Q_OBJECT
public:
    explicit TAnalisiDataSet(QObject* parent = nullptr);
    ~TAnalisiDataSet() override;

    TAnalisiDataSetCore& core() { return *m_core; }

    // ---- Launcher ----
    // Dataset mode: a new analysis window over dataSet (the previous one closed), shown
    // modeless with the title as caption and chart title.
    TAnalisiFormDLG* ShowFormAnalisi(plat::DataSet& dataSet, const QString& selectList,
        const QString& groupList, const QString& title);
    // Project mode: over the saved query queryName, opened through the project's origin.
    TAnalisiFormDLG* ShowFormAnalisi(TImportManager& project, const QString& queryName,
        const QString& selectList, const QString& groupList, const QString& title);
    TAnalisiFormDLG* Form() const;
    void CloseForm();

    // ---- Chart ----
    QChart* DBChart = nullptr;
    TGrafType GrafType() const { return m_grafType; }
    void SetGrafType(TGrafType type);
    bool ShowGraf() const { return m_showGraf; }
    void ShowGrafico(bool on);
    // Redraws the chart from the result table (nothing without a chart or with ShowGraf off).
    void UpdateGrafico();
    // One pie over every row of the one shown measure; false (and the message) otherwise.
    bool PieGrafUnito();
    void ClearSerie();
    // The analysis print of the result with the chart (asked through the Ui port as
    // "TPrintAnalisiDlg").
    void Print(QChart* chart);

private:
    void dropForm();

    std::unique_ptr<TAnalisiDataSetCore> m_core;
    QPointer<TAnalisiFormDLG> m_form;
    TGrafType m_grafType = TGrafType::gtBar;
    bool m_showGraf = false;
};
