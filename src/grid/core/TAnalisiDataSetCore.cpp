/*
 * Runs aggregate SELECT statements over a dataset and copies their rows into an in-memory table
 * made for display. StartAnalisi registers the source, runs the first query and builds the option
 * windows: one per grouping field with its values, and one for the measures. UpdateAnalisi reads
 * those windows and either queries again or only changes the view. Each new query passes through
 * refreshQuery, createDataSet, fitView and updateVista in that order, sharing m_query, m_groupBy
 * and m_campiShow. Statements run on the local SQLite connection unless RemoteRun is set.
 */
#include "grid/core/TAnalisiDataSetCore.h"

#include "grid/core/ChangeTracking.h"
#include "grid/core/TRaggruppaSelectCore.h"
#include "platform/db/Abort.h"
#include "platform/db/ControlsOff.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldType.h"
#include "platform/db/LocalSql.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <sqlite3.h>

#include <chrono>

using analysis::isChangeTracking;

namespace {

const QString kTesto = QStringLiteral("TESTO");
const QString kValore = QStringLiteral("Valore");
const QString kFloatFormat = QStringLiteral("#,##0.00");

QString quoted(const QString& name)
{
    return plat::quoteIdentifier(plat::sqlSyntaxOf(plat::DriverKind::SQLite), name);
}

bool isStringField(plat::FieldType t)
{
    return t == plat::FieldType::ftString || t == plat::FieldType::ftWideString
        || t == plat::FieldType::ftFixedChar || t == plat::FieldType::ftFixedWideChar;
}

QStringList splitGroups(const QString& groupList)
{
    QStringList out;
    for (const QString& g : groupList.split(u','))
        if (!g.trimmed().isEmpty())
            out << g.trimmed();
    return out;
}

// Statements of the analysis only read: the select list is formula text, never a command.
int readOnlyAuthorizer(void*, int action, const char*, const char*, const char*, const char*)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

// The steady clock does not jump when the system time is changed, so differences between two calls
// can be trusted as elapsed time.
qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The authorizer and the progress handler, for the one statement that runs.
struct TAnalisiDataSetCore::Guard {
    // Clears the cancel flag, so a Cancel made before the statement starts does not stop it.
    // SQLite then calls the progress handler about every 20000 of its virtual machine
    // instructions.
    explicit Guard(TAnalisiDataSetCore& core)
        : db(core.m_sql->handle())
    {
        core.m_cancel = false;
        core.m_lastTick = nowMs();
        sqlite3_set_authorizer(db, readOnlyAuthorizer, nullptr);
        sqlite3_progress_handler(db, 20000, &TAnalisiDataSetCore::progressHandler, &core);
    }
    // Also runs when the statement throws. The connection is used again for registering datasets,
    // which must not meet the read-only authorizer.
    ~Guard()
    {
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
        sqlite3_set_authorizer(db, nullptr, nullptr);
    }
    sqlite3* db;
};

TAnalisiDataSetCore::TAnalisiDataSetCore()
    : m_sql(std::make_unique<plat::LocalSql>())
    , m_query(std::make_unique<plat::MemTable>())
    , m_result(std::make_unique<plat::MemTable>())
{
}

// Fixes the order whatever the order of the members. The windows go first, as their callbacks
// capture this object, then the SQL connection, and the query and result tables last.
TAnalisiDataSetCore::~TAnalisiDataSetCore()
{
    m_valueWindows.clear();
    m_measures.reset();
    m_sql.reset();
}

// SQLite calls this far more often than the user needs, so OnProgress is asked at most once in 100
// ms. With calls at 40, 80 and 120 ms, only the third asks it. A result other than zero interrupts
// the statement.
int TAnalisiDataSetCore::progressHandler(void* self)
{
    auto& core = *static_cast<TAnalisiDataSetCore*>(self);
    const qint64 now = nowMs();
    if (now - core.m_lastTick >= 100) {
        core.m_lastTick = now;
        if (core.OnProgress && !core.OnProgress())
            core.m_cancel = true;
    }
    return core.m_cancel ? 1 : 0;
}

// Only sets a flag. The local statement stops at its next progress call, and with RemoteRun set
// run does not look at the flag.
void TAnalisiDataSetCore::Cancel()
{
    m_cancel = true;
}

std::unique_ptr<plat::MemTable> TAnalisiDataSetCore::run(
    const QString& sql, const QVariantList& params, const QStringList& groupBy)
{
    // Noted before the statement runs, so the text is also there after a failure.
    m_lastSql = sql;
    if (RemoteRun)
        return RemoteRun(sql, groupBy, params);
    Guard guard(*this);
    try {
        return m_sql->open(sql, params);
    } catch (const plat::DatabaseError&) {
        // An interrupted statement arrives as an ordinary database error. The flag tells a cancel
        // from a real failure, which is passed on as it is.
        if (m_cancel)
            throw plat::Abort();
        throw;
    }
}

// Puts the grouping columns in front of the select list, and the other methods count on that to
// find the first measure by position. Grouping by A with SUM("P") gives SELECT "A",SUM("P") FROM
// the table GROUP BY "A". The filter's values are not in the text but are bound by run.
QString TAnalisiDataSetCore::RefreshSql(
    const QString& selectList, const QString& filter, const QStringList& groupFields)
{
    QStringList names;
    for (const QString& g : groupFields)
        names << quoted(g);
    QString sql = QStringLiteral("SELECT ");
    if (!names.isEmpty())
        sql += names.join(u',') + u',';
    sql += selectList + QStringLiteral(" FROM ") + QLatin1String(kTableName);
    if (!filter.isEmpty())
        sql += QStringLiteral(" WHERE ") + filter;
    if (!names.isEmpty())
        sql += QStringLiteral(" GROUP BY ") + names.join(u',');
    return sql;
}

// Without grouping the answer is 1, not 0, because the first column then serves as the label of
// several rows. Callers that need 0 test m_groupBy themselves.
int TAnalisiDataSetCore::CountGroup() const
{
    return m_groupBy.isEmpty() ? 1 : int(m_groupBy.size());
}

// The source is kept by pointer for later updates, so it must outlive the analysis or be replaced
// by another call.
void TAnalisiDataSetCore::StartAnalisi(
    plat::DataSet& source, const QString& selectList, const QString& groupList)
{
    // The table name is the same for each analysis, so the previous source has to leave it before
    // the new one is registered.
    m_sql->unregisterDataSet(QLatin1String(kTableName));
    m_source = &source;
    m_sql->registerDataSet(QLatin1String(kTableName), source, true);
    m_selectList = selectList;
    m_groupFields = splitGroups(groupList);
    // An empty list makes refreshQuery choose the measures again from the new result.
    m_campiShow.clear();
    m_measures.reset();
    if (RemoteRun) {
        // The server lists a grouping field's values from the result of the analysis it ran
        // last for this computer: that one goes first.
        refreshQuery({}, {}, {});
        buildValueWindows();
    } else {
        buildValueWindows();
        refreshQuery({}, {}, {});
    }
    // Needs the finished query, because the measures are taken from its columns and its row count.
    buildMeasures();
    if (OnOptionsRebuilt)
        OnOptionsRebuilt();
    // fitView returns early for an empty query and then sends no notice, so the end of the start
    // is reported here in any case.
    if (OnAfterChange)
        OnAfterChange();
}

// The handler is looked up when the window fires, so OnRulesChange may be set or replaced after
// the windows are built.
void TAnalisiDataSetCore::watch(TRaggruppaSelectCore& window)
{
    window.OnRulesChange = [this](TRaggruppaSelectCore& w) {
        if (OnRulesChange)
            OnRulesChange(w);
    };
}

// Replaces all value windows, so pointers to the old ones become invalid. The values come from the
// source without the current filter. A field the source lacks, or one without rows, gets no
// window.
void TAnalisiDataSetCore::buildValueWindows()
{
    m_valueWindows.clear();
    if (!m_source)
        return;
    for (const QString& field : m_groupFields) {
        if (!m_source->FindField(field))
            continue;
        std::unique_ptr<plat::MemTable> values = RemoteValues
            ? RemoteValues(field)
            : run(QStringLiteral("SELECT DISTINCT ") + quoted(field) + QStringLiteral(" FROM ")
                + QLatin1String(kTableName));
        if (values->IsEmpty())
            continue;
        auto window = std::make_unique<TRaggruppaSelectCore>();
        window->SetValues(field, *values);
        watch(*window);
        m_valueWindows.push_back(std::move(window));
    }
}

void TAnalisiDataSetCore::buildMeasures()
{
    m_measures = std::make_unique<TRaggruppaSelectCore>();
    // Below two rows every column counts as a measure. Otherwise the label or grouping columns are
    // skipped: with five rows grouped by two fields, the measures start at column 2.
    m_measures->SetFields(*m_query, m_query->RecordCount() < 2 ? 0 : CountGroup());
    watch(*m_measures);
}

// An empty list hides nothing.
bool TAnalisiDataSetCore::isShown(const QString& name) const
{
    return m_campiShow.isEmpty() || m_campiShow.contains(name, Qt::CaseInsensitive);
}

// Picks the columns that are not text, starting at the same position as buildMeasures. The list is
// sorted because UpdateAnalisi compares it with a sorted one.
void TAnalisiDataSetCore::fillCampiShow()
{
    m_campiShow.clear();
    const int first = m_query->RecordCount() < 2 ? 0 : CountGroup();
    for (int i = first; i < m_query->FieldCount(); ++i) {
        const plat::Field* f = m_query->Fields(i);
        if (!plat::isTextType(f->DataType()))
            m_campiShow << f->FieldName();
    }
    m_campiShow.sort();
}

void TAnalisiDataSetCore::refreshQuery(
    const QString& filter, const QVariantList& values, const QStringList& group)
{
    std::unique_ptr<plat::MemTable> query
        = run(RefreshSql(m_selectList, filter, group), values, group);
    // The old query and grouping are replaced only after the new statement has succeeded.
    // m_groupBy must be set before the calls below, which use it to tell labels from measures.
    m_query = std::move(query);
    m_groupBy = group;
    if (m_campiShow.isEmpty())
        fillCampiShow();
    createDataSet();
    fitView();
}

void TAnalisiDataSetCore::createDataSet()
{
    plat::MemTable& r = *m_result;
    const plat::MemTable& q = *m_query;
    r.Close();
    r.FieldDefs().Clear();
    // A single row of totals reads better downwards, so each measure becomes a row of its own with
    // name and value.
    bool vertical = m_groupBy.isEmpty() && q.RecordCount() == 1;
    if (!vertical) {
        const int groups = m_groupBy.isEmpty() ? 0 : CountGroup();
        for (int i = 0; i < q.FieldCount(); ++i) {
            const plat::Field* f = q.Fields(i);
            const QString name = f->FieldName();
            if (isChangeTracking(name))
                continue;
            // The grouping columns keep their type: a numeric one is a label, not a measure.
            if (isStringField(f->DataType()) || i < groups || (i == 0 && !q.IsEmpty()))
                r.FieldDefs().Add(name, f->DataType(), f->Size());
            else if (isShown(name))
                r.FieldDefs().Add(name, plat::FieldType::ftFloat);
        }
        // If no column is left, the name and value layout is used instead, so the table is not
        // created without fields.
        vertical = r.FieldDefs().Count() == 0;
    }
    if (vertical) {
        r.FieldDefs().Clear();
        r.FieldDefs().Add(kTesto, plat::FieldType::ftString, 200);
        r.FieldDefs().Add(kValore, plat::FieldType::ftFloat);
    }
    m_vertical = vertical;
    r.CreateDataSet();
    for (plat::Field* f : r.Fields())
        if (f->DataType() == plat::FieldType::ftFloat
            || f->DataType() == plat::FieldType::ftCurrency) {
            f->setDisplayFormat(kFloatFormat);
            f->setDisplayWidth(30);
        }
}

void TAnalisiDataSetCore::fitView()
{
    plat::MemTable& r = *m_result;
    plat::MemTable& q = *m_query;
    // createDataSet has just left the result empty, so there is nothing to fill.
    if (q.IsEmpty())
        return;
    {
        // Controls are off only within this block and work again before updateVista changes the
        // columns.
        plat::ControlsOff off(&r);
        r.EmptyDataSet();
        if (m_vertical) {
            q.First();
            const int first = m_groupBy.isEmpty() ? 0 : CountGroup();
            for (int i = first; i < q.FieldCount(); ++i) {
                const plat::Field* f = q.Fields(i);
                if (isChangeTracking(f->FieldName()) || !isShown(f->FieldName()))
                    continue;
                // A null total is shown as zero here: C_A = 10 and C_B null give the rows C_A 10
                // and C_B 0.
                r.AppendRecord({ f->FieldName(), f->IsNull() ? 0.0 : f->AsFloat() });
            }
        } else {
            // Columns are matched by name once, before the loop. Positions may differ, since
            // tracking fields and hidden measures are left out of the result.
            std::vector<std::pair<plat::Field*, plat::Field*>> pairs;
            for (plat::Field* target : r.Fields())
                if (plat::Field* from = q.FindField(target->FieldName()))
                    pairs.emplace_back(from, target);
            for (q.First(); !q.Eof(); q.Next()) {
                r.Append();
                for (auto& [from, target] : pairs)
                    if (!from->IsNull())
                        target->setAsVariant(from->AsVariant());
                r.Post();
            }
        }
        r.First();
    }
    updateVista();
}

// Label and grouping columns stay visible whatever is ticked. In the vertical layout measures are
// rows, so there are no columns to hide.
void TAnalisiDataSetCore::updateVista()
{
    if (!m_vertical) {
        const int groups = m_groupBy.isEmpty() ? 1 : CountGroup();
        for (int i = 0; i < m_result->FieldCount(); ++i) {
            plat::Field* f = m_result->Fields(i);
            f->setVisible(i < groups || isShown(f->FieldName()));
        }
    }
    if (OnAfterChange)
        OnAfterChange();
}

// Describes the current row. Group values are joined without a separator, so 2018 and Nord give
// "2018Nord"; without grouping the first column is the title.
QString TAnalisiDataSetCore::GetTitleGroup() const
{
    const plat::MemTable& r = *m_result;
    if (!r.Active() || r.FieldCount() == 0)
        return {};
    if (m_groupBy.isEmpty())
        return r.Fields(0)->AsString();
    QString out;
    for (const QString& g : m_groupBy)
        if (const plat::Field* f = r.FindField(g))
            out += f->AsString();
    return out;
}

// Collects the state of all windows, then does the least work needed. False means that a window
// has too many ticked values; the query and the Changed marks of the value windows are then left
// as they were.
bool TAnalisiDataSetCore::UpdateAnalisi(bool rebuild)
{
    bool viewChange = false;
    if (m_measures) {
        // At least one measure has to stay ticked, so the first is put back. The handler is
        // detached meanwhile, or this correction would be reported as a choice of the user.
        if (m_measures->Count() > 0 && m_measures->CheckedItems().isEmpty()) {
            const auto keep = m_measures->OnRulesChange;
            m_measures->OnRulesChange = nullptr;
            m_measures->SetChecked(0, true);
            m_measures->OnRulesChange = keep;
        }
        QStringList shown = m_measures->CheckedItems();
        shown.sort();
        if (!shown.isEmpty() && shown != m_campiShow) {
            viewChange = true;
            m_campiShow = shown;
        }
        m_measures->Changed = false;
    }
    QStringList filters;
    QVariantList values;
    QStringList group;
    bool dataChange = false;
    for (const auto& w : m_valueWindows) {
        bool tooMany = false;
        const AnalysisFilter f = w->GetFiltro(tooMany);
        if (tooMany) {
            plat::Ui::instance().inform(plat::txt("TAnalisiDataSet_MaxValues",
                "Selezionare tutti i valori oppure al massimo %1 valori")
                                            .arg(TRaggruppaSelectCore::kMaxChecked));
            return false;
        }
        if (!f.empty()) {
            // Texts and values are added in the same window order, so the bound values line up
            // with their places in the joined filter.
            filters << f.text;
            values << f.values;
        }
        // Windows without a change still add their filter and grouping, because the whole
        // statement is built anew.
        if (w->GroupBy)
            group << w->FieldName;
        if (w->Changed)
            dataChange = true;
    }
    if (dataChange) {
        refreshQuery(filters.join(QStringLiteral(" AND ")), values, group);
        // Cleared only after the query has succeeded. If it throws, the marks remain and the next
        // call tries again.
        for (const auto& w : m_valueWindows)
            w->Changed = false;
        if (rebuild) {
            buildValueWindows();
            buildMeasures();
            if (OnOptionsRebuilt)
                OnOptionsRebuilt();
        }
    } else if (viewChange) {
        // The vertical layout lists the measures as rows: it is filled again.
        if (m_vertical)
            fitView();
        else
            updateVista();
    }
    return true;
}

// Starts again without filter or grouping, since the windows that held those choices are replaced.
// The chosen measures in m_campiShow are kept.
void TAnalisiDataSetCore::UpdateFieldsGroup(const QString& groupList)
{
    if (!m_source)
        return;
    m_groupFields = splitGroups(groupList);
    buildValueWindows();
    refreshQuery({}, {}, {});
    if (OnOptionsRebuilt)
        OnOptionsRebuilt();
}

// Only a value with a semicolon counts as a list. With X = "b;a" and Y = "a;c", current is b and
// values is a, b, c.
AnalysisVariables AnalysisVariables::from(const std::map<QString, QString>& variables)
{
    AnalysisVariables out;
    for (const auto& [name, value] : variables) {
        if (!value.contains(u';'))
            continue;
        const QStringList parts = value.split(u';', Qt::SkipEmptyParts);
        if (parts.isEmpty())
            continue;
        if (out.current.isEmpty())
            out.current = parts.first();
        out.elements[name] = parts;
        for (const QString& p : parts)
            if (out.variableOf.emplace(p, name).second)
                out.values << p;
    }
    out.values.sort();
    return out;
}

// Gives the variable to change and its new text, or an empty pair for the current or an unknown
// value. Choosing a in that example returns X with "a;b": the chosen value moves to the front,
// where from looks for the current one, and the rest follow in sorted order.
std::pair<QString, QString> AnalysisVariables::choose(const QString& value) const
{
    const auto it = variableOf.find(value);
    if (value == current || it == variableOf.end())
        return {};
    const QStringList& own = elements.at(it->second);
    QStringList ordered { value };
    for (const QString& v : values)
        if (v != value && own.contains(v))
            ordered << v;
    return { it->second, ordered.join(u';') };
}
