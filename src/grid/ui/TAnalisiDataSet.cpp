/*
 * Opens analysis windows and draws an analysis result on a chart. As launcher it tracks the
 * current window through a QPointer, which turns null if the window is destroyed elsewhere, and
 * drops the old one before opening the next. For drawing, the core's result table is copied into
 * Column records, each turned into one series, bar set or pie. Until DBChart is set from outside
 * nothing is drawn, and a redraw starts from an emptied chart.
 */
#include "grid/ui/TAnalisiDataSet.h"

#include "grid/core/TAnalisiDataSetCore.h"
#include "grid/ui/TAnalisiFormDLG.h"
#include "platform/db/Bookmark.h"
#include "platform/db/ControlsOff.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QValueAxis>
#include <QWidget>

#include <algorithm>

namespace {

// One measure of the result. labels and values match by position, with one entry of each per
// result row.
struct Column {
    QString title;
    QStringList labels;
    QList<qreal> values;
};

// Null counts as 0 rather than being skipped, which keeps the values in step with the labels.
double valueOf(const plat::Field& f)
{
    return f.IsNull() ? 0.0 : f.AsFloat();
}

// The series of the result table: the vertical layout gives one (TESTO as labels, Valore as
// values); the grouped one a series per visible measure, labelled by the grouping values.
std::vector<Column> columnsOf(TAnalisiDataSetCore& core)
{
    plat::MemTable& r = core.Result();
    std::vector<Column> out;
    if (!r.Active() || r.FieldCount() == 0)
        return out;
    plat::ControlsOff off(&r);
    const plat::Bookmark keep = r.GetBookmark();
    if (core.Vertical()) {
        Column c;
        c.title = r.Fields(1)->FieldName();
        for (r.First(); !r.Eof(); r.Next()) {
            c.labels << r.Fields(0)->AsString();
            c.values << valueOf(*r.Fields(1));
        }
        out.push_back(std::move(c));
    } else {
        // The leading grouping columns are not drawn, or the first column when there is no
        // grouping. With 2 grouping columns and 5 fields, i runs from 2 to 4.
        const int groups = core.GroupBy().isEmpty() ? 1 : core.CountGroup();
        QStringList labels;
        for (r.First(); !r.Eof(); r.Next())
            labels << core.GetTitleGroup();
        for (int i = groups; i < r.FieldCount(); ++i) {
            plat::Field* f = r.Fields(i);
            if (!f->Visible())
                continue;
            Column c;
            c.title = f->FieldName();
            c.labels = labels;
            for (r.First(); !r.Eof(); r.Next())
                c.values << valueOf(*f);
            out.push_back(std::move(c));
        }
    }
    if (r.BookmarkValid(keep))
        r.GotoBookmark(keep);
    return out;
}

// Captions need a second pass, because a slice's percentage depends on the total of all slices.
// Values 30 and 10 labelled A and B give "A 75.0%" and "B 25.0%".
QPieSeries* pieOf(const Column& c)
{
    auto* pie = new QPieSeries;
    pie->setName(c.title);
    for (int i = 0; i < c.values.size(); ++i) {
        QPieSlice* slice = pie->append(c.labels.value(i), c.values.at(i));
        slice->setLabelVisible(true);
    }
    // Label and percentage, as the marks of a pie show them.
    for (QPieSlice* slice : pie->slices())
        slice->setLabel(QStringLiteral("%1 %2%")
                            .arg(slice->label())
                            .arg(slice->percentage() * 100.0, 0, 'f', 1));
    return pie;
}

} // namespace

TAnalisiDataSet::TAnalisiDataSet(QObject* parent)
    : QObject(parent)
    , m_core(std::make_unique<TAnalisiDataSetCore>())
{
}

TAnalisiDataSet::~TAnalisiDataSet()
{
    delete m_form.data();
}

TAnalisiFormDLG* TAnalisiDataSet::ShowFormAnalisi(plat::DataSet& dataSet, const QString& selectList,
    const QString& groupList, const QString& title)
{
    dropForm();
    m_form = new TAnalisiFormDLG(dataSet, selectList, groupList, qobject_cast<QWidget*>(parent()));
    m_form->setWindowFlag(Qt::Window);
    m_form->setTitle(title);
    m_form->Launcher = this;
    m_form->show();
    m_form->raise();
    return m_form;
}

TAnalisiFormDLG* TAnalisiDataSet::ShowFormAnalisi(TImportManager& project, const QString& queryName,
    const QString& selectList, const QString& groupList, const QString& title)
{
    dropForm();
    m_form = new TAnalisiFormDLG(
        project, queryName, selectList, groupList, qobject_cast<QWidget*>(parent()));
    m_form->setWindowFlag(Qt::Window);
    m_form->setTitle(title);
    m_form->Launcher = this;
    m_form->show();
    m_form->raise();
    return m_form;
}

void TAnalisiDataSet::dropForm()
{
    // The old window may be the one whose click asked for the new: it goes once that ends.
    if (m_form) {
        m_form->hide();
        m_form->deleteLater();
    }
    m_form = nullptr;
}

TAnalisiFormDLG* TAnalisiDataSet::Form() const
{
    return m_form;
}

// Form() returns null from here on, though the window itself goes only when the event loop runs
// its deferred deletion.
void TAnalisiDataSet::CloseForm()
{
    if (m_form)
        m_form->deleteLater();
    m_form = nullptr;
}

void TAnalisiDataSet::SetGrafType(TGrafType type)
{
    m_grafType = type;
    UpdateGrafico();
}

// Switching off only stops redrawing; what is already on the chart stays.
void TAnalisiDataSet::ShowGrafico(bool on)
{
    m_showGraf = on;
    if (on)
        UpdateGrafico();
}

void TAnalisiDataSet::ClearSerie()
{
    if (!DBChart)
        return;
    DBChart->removeAllSeries();
    // removeAxis hands the axis back to the caller, so it must be deleted here; removeAllSeries
    // deletes the series itself.
    for (QAbstractAxis* axis : DBChart->axes())
        DBChart->removeAxis(axis), delete axis;
}

void TAnalisiDataSet::UpdateGrafico()
{
    if (!DBChart || !m_showGraf)
        return;
    // Clearing comes before the data check, so an empty result leaves a blank chart, not the old
    // one.
    ClearSerie();
    const std::vector<Column> columns = columnsOf(*m_core);
    if (columns.empty())
        return;
    const QStringList labels = columns.front().labels;
    auto* categories = new QBarCategoryAxis;
    categories->append(labels);
    auto* values = new QValueAxis;
    switch (m_grafType) {
    case TGrafType::gtPie: {
        const int n = int(columns.size());
        for (int i = 0; i < n; ++i) {
            QPieSeries* pie = pieOf(columns[size_t(i)]);
            // The pies share the width side by side: with two, each has size 0.4 and the centres
            // lie at 0.25 and 0.75.
            pie->setPieSize(0.8 / n);
            pie->setHorizontalPosition((i + 0.5) / n);
            DBChart->addSeries(pie);
        }
        // A pie has no axes, and as these were never added to the chart nothing else would free
        // them.
        delete categories;
        delete values;
        return;
    }
    case TGrafType::gtBar:
    case TGrafType::gtHorzBar: {
        QAbstractBarSeries* bars = m_grafType == TGrafType::gtBar
            ? static_cast<QAbstractBarSeries*>(new QBarSeries)
            : new QHorizontalBarSeries;
        for (const Column& c : columns) {
            auto* set = new QBarSet(c.title);
            set->append(c.values);
            bars->append(set);
        }
        // A value stands beyond the end of its bar, in the chart's text colour: inside a
        // bar narrower than the number it would lose its digits.
        bars->setLabelsVisible(true);
        bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        const QColor text = DBChart->titleBrush().color();
        for (QBarSet* set : bars->barSets())
            set->setLabelColor(text);
        DBChart->addSeries(bars);
        const bool horizontal = m_grafType == TGrafType::gtHorzBar;
        DBChart->addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
        DBChart->addAxis(values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
        bars->attachAxis(categories);
        bars->attachAxis(values);
        // Room beyond the longest bar for its value.
        qreal low = 0, high = 0;
        for (const Column& c : columns)
            for (double v : c.values)
                low = std::min(low, v), high = std::max(high, v);
        // Values from 0 to 200 give the range 0 to 230, -40 to 200 gives -46 to 230, only
        // negatives down to -40 give -46 to 0, and all zeros give 0 to 1.
        values->setRange(low < 0 ? low * 1.15 : 0, high > 0 ? high * 1.15 : (low < 0 ? 0 : 1));
        return;
    }
    default:
        break;
    }
    DBChart->addAxis(categories, Qt::AlignBottom);
    DBChart->addAxis(values, Qt::AlignLeft);
    qreal low = 0, high = 0;
    for (const Column& c : columns) {
        QXYSeries* line = m_grafType == TGrafType::gtPoint
            ? static_cast<QXYSeries*>(new QScatterSeries)
            : new QLineSeries;
        for (int i = 0; i < c.values.size(); ++i) {
            // x is the row number, as the category axis places its categories at 0, 1, 2 and so
            // on.
            line->append(i, c.values.at(i));
            low = std::min(low, c.values.at(i));
            high = std::max(high, c.values.at(i));
        }
        line->setName(c.title);
        line->setPointLabelsVisible(m_grafType != TGrafType::gtFastLine);
        QAbstractSeries* series = line;
        if (m_grafType == TGrafType::gtArea) {
            auto* area = new QAreaSeries(static_cast<QLineSeries*>(line));
            // The line is not added to the chart itself; as a child of the area it is deleted with
            // it.
            line->setParent(area);
            area->setName(c.title);
            series = area;
        }
        DBChart->addSeries(series);
        series->attachAxis(categories);
        series->attachAxis(values);
    }
    // low is at most 0 and high at least 0, so zero is in range; a top of 200 gives 220. The two
    // are equal only when the values are all 0, and the range is then 0 to 1.
    values->setRange(low, high > low ? high * 1.1 : low + 1);
}

// Ignores ShowGraf and the chart type, so the next UpdateGrafico with ShowGraf on replaces this
// pie. An empty result still returns true, with the chart cleared.
bool TAnalisiDataSet::PieGrafUnito()
{
    if (m_core->GetCampiShow().size() != 1) {
        plat::Ui::instance().inform(
            plat::txt("TAnalisiDataSet_OneField", "Selezionare un solo campo dati da comparare"));
        return false;
    }
    if (!DBChart)
        return false;
    ClearSerie();
    const std::vector<Column> columns = columnsOf(*m_core);
    if (columns.empty())
        return true;
    Column joined = columns.front();
    for (QString& label : joined.labels)
        if (label.isEmpty())
            label = QStringLiteral("NULL");
    DBChart->addSeries(pieOf(joined));
    return true;
}

// The table is cast to DataSet* before it becomes a void*, because whoever reads the void* must
// cast back to that exact type.
void TAnalisiDataSet::Print(QChart* chart)
{
    plat::Ui::instance().runDialog(QStringLiteral("TPrintAnalisiDlg"),
        { { QStringLiteral("chart"), QVariant::fromValue<QObject*>(chart) },
            { QStringLiteral("group"), m_core->GroupByText() },
            { QStringLiteral("dataset"),
                QVariant::fromValue<void*>(static_cast<plat::DataSet*>(&m_core->Result())) } });
}
