#pragma once
// The data analysis without its window: an open dataset is the table "QueryQV1" of a
// private local-SQL engine; the select list (aggregates with their aliases) runs over it,
// first without grouping, then again whenever the option windows filter values or ask for
// totals per value. Each outcome is copied into the result table, which the grid and the
// chart show, never a live query.
//
// Result layouts: without grouping and with one row, the vertical one ("TESTO", "Valore":
// one row per measure); otherwise one column per result column, the grouping columns first.
//
// What reaches SQL: the select list is the user's own formula text and runs as one SELECT
// that may only read (an authorizer refuses anything else); grouping fields are quoted
// names; the values ticked in the value windows are bound parameters.
//
// Long statements: while one runs, OnProgress is called at most every 100 ms (the window
// keeps painting); Cancel, or OnProgress answering false, interrupts it, and the run throws
// plat::Abort leaving the previous result as it was.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class TRaggruppaSelectCore;

namespace plat {
class DataSet;
class LocalSql;
class MemTable;
} // namespace plat

// The values of the project's list variables ("a;b;c") that the analysis of an analysis
// project offers: choosing one makes it the variable's first value, the analysis then opens
// again on it. A value belongs to the first variable that lists it; a choice rewrites that
// variable alone, with its own other values after the chosen one.
struct AnalysisVariables {
    QStringList values; // sorted
    std::map<QString, QString> variableOf; // value -> variable
    std::map<QString, QStringList> elements; // variable -> its values, as stored
    QString current; // the first value of the first list variable

    static AnalysisVariables from(const std::map<QString, QString>& variables);
    // The variable and its new value when value is chosen; an empty name when value is the
    // current one or no variable lists it.
    std::pair<QString, QString> choose(const QString& value) const;
};

class TAnalisiDataSetCore {
public:
    static constexpr const char* kTableName = "QueryQV1";

    TAnalisiDataSetCore();
    ~TAnalisiDataSetCore();
    TAnalisiDataSetCore(const TAnalisiDataSetCore&) = delete;
    TAnalisiDataSetCore& operator=(const TAnalisiDataSetCore&) = delete;

    // Registers source (open) as the table, builds a value window per grouping field of
    // groupList ("," separated) that the source has, runs selectList without filter nor
    // grouping and builds the measures window. Errors of the statement pass on.
    void StartAnalisi(plat::DataSet& source, const QString& selectList, const QString& groupList);
    // After a change in the option windows: the shown measures from the measures window,
    // the filters and groupings from the value windows; the query runs again when a value
    // window changed. rebuild builds the option windows anew afterwards. False when a
    // value window refused its filter (too many values ticked): nothing ran.
    bool UpdateAnalisi(bool rebuild = false);
    // New grouping fields: their value windows replace the old ones and the analysis runs
    // without filter and without grouping.
    void UpdateFieldsGroup(const QString& groupList);
    // Interrupts the running statement.
    void Cancel();

    // The refresh statement: grouping columns, the select list, the filter and GROUP BY.
    static QString RefreshSql(
        const QString& selectList, const QString& filter, const QStringList& groupFields);
    // 1 + the commas of the group-by text: the number of grouping columns (1 when none).
    int CountGroup() const;
    // The chart label of the result's current row: the grouping columns' texts joined
    // without separator; the first column's text without grouping.
    QString GetTitleGroup() const;

    plat::DataSet* Source() const { return m_source; }
    QString SelectList() const { return m_selectList; }
    QStringList GroupFields() const { return m_groupFields; }
    // The grouping columns of the current result (empty when it is not grouped).
    QStringList GroupBy() const { return m_groupBy; }
    QString GroupByText() const { return m_groupBy.join(u','); }
    bool Vertical() const { return m_vertical; }
    // The measures shown; empty means every measure.
    QStringList GetCampiShow() const { return m_campiShow; }
    plat::MemTable& Result() { return *m_result; }
    plat::MemTable& Query() { return *m_query; }
    QString LastSql() const { return m_lastSql; }

    // The option windows: one per grouping field, then the measures window.
    const std::vector<std::unique_ptr<TRaggruppaSelectCore>>& ValueWindows() const
    {
        return m_valueWindows;
    }
    TRaggruppaSelectCore* Measures() const { return m_measures.get(); }

    // After the result table was filled or its view changed.
    std::function<void()> OnAfterChange;
    // Any user change in an option window (the window answers with UpdateAnalisi).
    std::function<void(TRaggruppaSelectCore&)> OnRulesChange;
    // The option windows were made anew (their windows must follow).
    std::function<void()> OnOptionsRebuilt;
    // While a statement runs, at most every 100 ms; false cancels it.
    std::function<bool()> OnProgress;
    // A remote-table origin: the statements over "QueryQV1" run on the server (sql with
    // its "?" parameters, the grouping fields it groups by), and a value window's values
    // are the server's (the distinct values of field). Unset: the local engine runs them.
    std::function<std::unique_ptr<plat::MemTable>(
        const QString& sql, const QStringList& groupBy, const QVariantList& params)>
        RemoteRun;
    std::function<std::unique_ptr<plat::MemTable>(const QString& field)> RemoteValues;

private:
    struct Guard;
    std::unique_ptr<plat::MemTable> run(
        const QString& sql, const QVariantList& params = {}, const QStringList& groupBy = {});
    void buildValueWindows();
    void buildMeasures();
    void refreshQuery(const QString& filter, const QVariantList& values, const QStringList& group);
    void fillCampiShow();
    bool isShown(const QString& name) const;
    void createDataSet();
    void fitView();
    void updateVista();
    void watch(TRaggruppaSelectCore& window);
    static int progressHandler(void* self);

    std::unique_ptr<plat::LocalSql> m_sql;
    std::unique_ptr<plat::MemTable> m_query;
    std::unique_ptr<plat::MemTable> m_result;
    plat::DataSet* m_source = nullptr;
    QString m_selectList;
    QStringList m_groupFields;
    QStringList m_groupBy;
    QStringList m_campiShow;
    bool m_vertical = true;
    QString m_lastSql;
    std::vector<std::unique_ptr<TRaggruppaSelectCore>> m_valueWindows;
    std::unique_ptr<TRaggruppaSelectCore> m_measures;
    bool m_cancel = false;
    qint64 m_lastTick = 0;
};
