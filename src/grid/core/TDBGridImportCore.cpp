/*
 * Carries out the grid's commands on one of two sources: a dataset held in memory, or a paged
 * table whose sorts and filters run on the server. Where both are set, the paged table generally
 * comes first, and methods branch on it before they look at the dataset. Sorting keeps a direction
 * flag and a sort spec beside the source's own order and puts them back when a sort fails. The
 * rule map is filled from separator-delimited lines, written back in the same format, and read at
 * paint time to colour cells. Handlers set by the window choose rule keys, redraw after a reset
 * and read a table whole when a command needs its rows in memory.
 */
#include "grid/core/TDBGridImportCore.h"

#include "grid/core/GridAlerts.h"
#include "grid/core/GridServerFilter.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/PagedTable.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/NumberUtils.h"
#include "platform/rtl/Tokens.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "project/core/LoadRuleParams.h"
#include "project/core/TImportManager.h"

#include <QDateTime>

#include <algorithm>
#include <functional>

using plat::FieldType;

namespace {

// Separates the parts of a rule line. GetRegolaString writes it and lineParts splits on it, so
// both must keep using the same character.
constexpr QChar kGridField = QChar(0x0001);

// The dataset's sort fields: each piece before its first ":", trimmed.
QStringList sortFields(const QString& indexNames)
{
    // The direction is dropped and the order kept: "NOME:D;CITTA" gives NOME and CITTA. A piece
    // with nothing before its colon is left out.
    QStringList out;
    for (const QString& piece : plat::tokens(indexNames, QLatin1Char(';'))) {
        const qsizetype colon = piece.indexOf(QLatin1Char(':'));
        const QString name = (colon < 0 ? piece : piece.left(colon)).trimmed();
        if (!name.isEmpty())
            out << name;
    }
    return out;
}

bool containsName(const QStringList& names, const QString& name)
{
    // Case is ignored, so a column is found in the sort even when the spec writes its name in
    // other capitals.
    return std::any_of(names.begin(), names.end(),
        [&](const QString& n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
}

// A grid line split as a tokenizer does: runs of U+0001 count as one, a missing part is
// empty.
QStringList lineParts(const QString& line, int count)
{
    QStringList parts = plat::tokens(line, kGridField);
    // The padding lets callers read every index below count without a range check, even for an
    // empty line.
    while (parts.size() < count)
        parts << QString();
    return parts;
}

tRegola gridRule(
    TTipoRegola kind, const QString& origin, const QString& dest, const QString& params)
{
    // Filter and alert entries get the same colour, font and flag, so they differ only in kind and
    // in their three texts.
    tRegola r(kind, origin, dest, params, plat::clYellow, QStringLiteral("Tahoma"), true);
    r.Collegamento = 0;
    return r;
}

} // namespace

TDBGridImportCore::~TDBGridImportCore()
{
    // The dataset can outlive the grid. Without this it would keep a pointer to m_watch, a member
    // that dies with this object, and call it later.
    if (m_dataSet)
        m_dataSet->removeObserver(&m_watch);
}

void TDBGridImportCore::setDataSet(plat::DataSet* dataSet)
{
    // The watch leaves the old dataset while the pointer still names it. Handing over the same
    // dataset again removes and re-adds the watch, and still raises OnDataSetChanged.
    if (m_dataSet)
        m_dataSet->removeObserver(&m_watch);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->addObserver(&m_watch);
    // Raised last, so a handler that calls dataSet() or isOpen() already gets the new dataset.
    if (OnDataSetChanged)
        OnDataSetChanged(dataSet);
}

void TDBGridImportCore::Watch::dataSetDestroyed(plat::DataSet& dataSet)
{
    // Called from the dataset's destructor: forget it without calling it again.
    if (m_core.m_dataSet != &dataSet)
        return;
    // Cleared before the handler runs, so isOpen() is false inside it and nothing reaches into the
    // dataset being destroyed.
    m_core.m_dataSet = nullptr;
    if (m_core.OnDataSetChanged)
        m_core.OnDataSetChanged(nullptr);
}

bool TDBGridImportCore::isOpen() const
{
    return m_dataSet && m_dataSet->Active();
}

int TDBGridImportCore::GetTipoCampo(FieldType type)
{
    // OptimizedWidth and alertColours switch on these numbers, so a class cannot be renumbered
    // here alone. No type gives 4, and a type not listed falls into 7.
    switch (type) {
    case FieldType::ftString:
    case FieldType::ftMemo:
    case FieldType::ftFmtMemo:
    case FieldType::ftFixedChar:
    case FieldType::ftWideString:
    case FieldType::ftFixedWideChar:
    case FieldType::ftWideMemo:
        return 0;
    case FieldType::ftSmallint:
    case FieldType::ftInteger:
    case FieldType::ftWord:
    case FieldType::ftAutoInc:
    case FieldType::ftLargeint:
    case FieldType::ftLongWord:
    case FieldType::ftShortint:
    case FieldType::ftSingle:
        return 1;
    case FieldType::ftDate:
    case FieldType::ftDateTime:
        return 2;
    case FieldType::ftBoolean:
        return 3;
    case FieldType::ftFloat:
    case FieldType::ftCurrency:
    case FieldType::ftBCD:
    case FieldType::ftVarBytes:
    case FieldType::ftFMTBcd:
        return 5;
    case FieldType::ftBlob:
    case FieldType::ftGraphic:
    case FieldType::ftParadoxOle:
    case FieldType::ftDBaseOle:
    case FieldType::ftTypedBinary:
    case FieldType::ftOraBlob:
    case FieldType::ftOraClob:
    case FieldType::ftStream:
    case FieldType::ftObject:
        return 6;
    case FieldType::ftTime:
    case FieldType::ftTimeStamp:
    case FieldType::ftOraTimeStamp:
    case FieldType::ftTimeStampOffset:
        return 8;
    default:
        return 7;
    }
}

int TDBGridImportCore::GetTipoCampo(const plat::Field& field)
{
    return GetTipoCampo(field.DataType());
}

bool TDBGridImportCore::sortableType(FieldType type)
{
    // Takes in every type that GetTipoCampo classes as text, integer, date, Boolean or time. Of
    // the decimal class ftVarBytes is left out, and the binary and other classes are refused,
    // which makes TitleClick ignore their columns.
    switch (type) {
    case FieldType::ftString:
    case FieldType::ftWideString:
    case FieldType::ftSmallint:
    case FieldType::ftInteger:
    case FieldType::ftLargeint:
    case FieldType::ftShortint:
    case FieldType::ftBoolean:
    case FieldType::ftFloat:
    case FieldType::ftCurrency:
    case FieldType::ftBCD:
    case FieldType::ftDate:
    case FieldType::ftTime:
    case FieldType::ftDateTime:
    case FieldType::ftWideMemo:
    case FieldType::ftMemo:
    case FieldType::ftFmtMemo:
    case FieldType::ftFMTBcd:
    case FieldType::ftLongWord:
    case FieldType::ftWord:
    case FieldType::ftAutoInc:
    case FieldType::ftFixedChar:
    case FieldType::ftTimeStamp:
    case FieldType::ftFixedWideChar:
    case FieldType::ftOraTimeStamp:
    case FieldType::ftTimeStampOffset:
    case FieldType::ftSingle:
        return true;
    default:
        return false;
    }
}

plat::Field* TDBGridImportCore::SelectedField() const
{
    // While a paged table is set the dataset is not consulted, even if the paged table is closed.
    // The result is then null, as it is with no column selected.
    if (m_paged)
        return m_paged->Active() && !SelectedFieldName.isEmpty()
            ? m_paged->field(m_paged->fieldIndex(SelectedFieldName))
            : nullptr;
    return isOpen() && !SelectedFieldName.isEmpty() ? m_dataSet->FindField(SelectedFieldName)
                                                    : nullptr;
}

void TDBGridImportCore::setPagedTable(plat::PagedTable* table)
{
    // No watch is placed on a paged table as there is on a dataset, so its owner must pass null
    // here before the table goes away.
    m_paged = table;
    // Back to a dataset, the sort spec stays: the dataset read whole takes it over.
    if (table)
        m_indexF = table->sort();
}

bool TDBGridImportCore::Ordable(const QString& fieldName) const
{
    if (m_paged) {
        const plat::Field* f
            = m_paged->Active() ? m_paged->field(m_paged->fieldIndex(fieldName)) : nullptr;
        return f && sortableType(f->DataType());
    }
    const plat::Field* f = isOpen() ? m_dataSet->FindField(fieldName) : nullptr;
    return f && sortableType(f->DataType());
}

bool TDBGridImportCore::IsIndexCol(const QString& fieldName) const
{
    if (m_paged)
        return containsName(sortFields(m_paged->sort()), fieldName);
    if (!isOpen() || m_dataSet->IndexFieldNames().isEmpty())
        return false;
    return containsName(sortFields(m_dataSet->IndexFieldNames()), fieldName);
}

void TDBGridImportCore::TitleClick(const QString& fieldName, bool alt)
{
    // The paged path has its own method because a server sort can also fail while its first rows
    // are fetched, which calls for a different way back.
    if (m_paged) {
        pagedTitleClick(fieldName, alt);
        return;
    }
    if (!isOpen() || !Ordable(fieldName))
        return;
    const bool wasDescending = Descending;
    const QString wasIndexF = m_indexF;
    // Descending is one flag for the whole grid. With no sort and the flag false, a click on NOME
    // turns it on and sorts "NOME:D"; a second click gives "NOME". A click on another column then
    // keeps the direction, and an Alt+click never flips it.
    if (!alt) {
        const QStringList current = sortFields(m_dataSet->IndexFieldNames());
        if (current.isEmpty() || containsName(current, fieldName))
            Descending = !Descending;
    }
    const QString spec = fieldName + (Descending ? QStringLiteral(":D") : QString());
    // Alt appends to the remembered spec: with "NOME:D" and Descending on, Alt+click on CITTA
    // gives "NOME:D;CITTA:D". A plain click, or an empty spec, starts again with this column
    // alone.
    m_indexF = m_indexF.isEmpty() || !alt ? spec : m_indexF + QLatin1Char(';') + spec;
    // Views stay quiet until the sort and the move to the first record are both done, so they do
    // not follow each step.
    m_dataSet->DisableControls();
    try {
        m_dataSet->setIndexFieldNames(m_indexF);
        m_dataSet->First();
    } catch (const plat::Error&) {
        // A sort the dataset refuses (or the user cancelled) leaves the grid as it was,
        // without a message: the next click starts from the order shown.
        if (m_dataSet->IndexFieldNames() != m_indexF) {
            // Undone only when the dataset did not take the new order. If the sort was accepted
            // and First failed, the new flag and spec describe what is shown and must stay.
            Descending = wasDescending;
            m_indexF = wasIndexF;
        }
    }
    m_dataSet->EnableControls();
}

void TDBGridImportCore::pagedTitleClick(const QString& fieldName, bool alt)
{
    if (!m_paged->Active() || !Ordable(fieldName))
        return;
    const bool wasDescending = Descending;
    const QString wasIndexF = m_indexF;
    // The direction follows the same rule as in TitleClick, read from the table's own sort; a
    // change to one of the two methods belongs in the other as well.
    if (!alt) {
        const QStringList current = sortFields(m_paged->sort());
        if (current.isEmpty() || containsName(current, fieldName))
            Descending = !Descending;
    }
    const QString spec = fieldName + (Descending ? QStringLiteral(":D") : QString());
    m_indexF = m_indexF.isEmpty() || !alt ? spec : m_indexF + QLatin1Char(';') + spec;
    // Kept apart from wasIndexF because the two can differ: ResetIndex empties the table's sort
    // but leaves m_indexF alone.
    const QString wasSort = m_paged->sort();
    bool sorted = false;
    bool changed = false;
    try {
        sorted = m_paged->setSort(m_indexF);
        // Remembers that the table took the new order, even when fetching its rows fails below and
        // sorted goes back to false.
        changed = sorted;
        // The first rows of the new order (the server sorts on a worker, with Cancel).
        if (sorted)
            m_paged->fetchNextBlock();
    } catch (const plat::Error&) {
        // As a sort of a dataset: refused, failed or cancelled without a message, the order
        // shown before kept.
        sorted = false;
        // Going back can fail too. That error is swallowed as well, so the flag and spec below are
        // restored in any case.
        try {
            m_paged->setSort(wasSort);
        } catch (const plat::Error&) {
        }
    }
    if (!sorted) {
        Descending = wasDescending;
        m_indexF = wasIndexF;
    }
    // Also raised after a failed fetch: the table has changed order by then, so the window has to
    // show it afresh from the first row.
    if (changed && OnPagedReset)
        OnPagedReset();
}

void TDBGridImportCore::ResetIndex()
{
    if (m_paged) {
        // The window is told only when setSort reports true; a closed table is left alone.
        if (m_paged->Active() && m_paged->setSort(QString()) && OnPagedReset)
            OnPagedReset();
        return;
    }
    if (!m_dataSet)
        return;
    m_dataSet->DisableControls();
    try {
        m_dataSet->setIndexFieldNames(QString());
    } catch (const plat::Error&) {
        // As a sort: nothing is reported.
    }
    m_dataSet->EnableControls();
}

void TDBGridImportCore::Reset()
{
    // Forgets only the remembered spec. The dataset keeps its present order until the next sort or
    // ResetIndex.
    m_indexF.clear();
    if (m_dataSet)
        m_dataSet->setFilter(QString());
    MapRegole.clear();
}

int TDBGridImportCore::OptimizedWidth(int fieldClass, int width, int hold)
{
    // Known classes are only ever narrowed: a text column of 350 becomes 200, one of 80 stays 80.
    // For an integer column of 300, hold 150 raises the limit from 120 to 150, so the result is
    // 150; with hold 0 it is 120. The remaining classes get 100 whatever their width, so a Boolean
    // column of 60 grows.
    switch (fieldClass) {
    case 0:
        return std::min(width, 200);
    case 1:
    case 5:
        return std::min(width, std::max(120, hold));
    case 2:
    case 8:
        return std::min(width, std::max(100, hold));
    default:
        return 100;
    }
}

int TDBGridImportCore::fallbackKey() const
{
    // The map is ordered by key, so its last entry has the largest: keys 3 and 7 give 8. An empty
    // map starts at 1.
    return MapRegole.empty() ? 1 : MapRegole.rbegin()->first + 1;
}

int TDBGridImportCore::NewRuleKey(QObject* sender, int proposed) const
{
    // The handler gets the proposed key by reference; one that leaves it alone accepts the
    // proposal.
    int key = proposed;
    if (OnGetIDRegola)
        OnGetIDRegola(sender, key);
    return key;
}

bool TDBGridImportCore::InsertRule(int key, const tRegola& rule)
{
    // emplace never overwrites, so the entry already under the key wins. SetRules and
    // SetRulesAlert do not look at the result, so OnGetIDRegola has to give keys that are free in
    // the map.
    return MapRegole.emplace(key, rule).second;
}

void TDBGridImportCore::SetRules(const QStringList& lines)
{
    // With no open dataset nothing happens at all: the old filter entries are not removed either.
    if (!isOpen())
        return;
    // The filter entries are replaced; the colour alerts stay, whichever of the two the
    // project hands over first.
    for (auto it = MapRegole.begin(); it != MapRegole.end();)
        it = it->second.Tipo == RuleKind::InitialFilter || it->second.Tipo == RuleKind::GridFilter
            ? MapRegole.erase(it)
            : std::next(it);
    for (const QString& line : lines) {
        // A line holds the kind letter, origin, destination and parameters. Anything other than
        // "A" in the first part is read as a grid filter.
        const QStringList p = lineParts(line, 4);
        const TTipoRegola kind = p.at(0) == QLatin1String("A") ? kindNumber(RuleKind::InitialFilter)
                                                               : kindNumber(RuleKind::GridFilter);
        // Worked out anew for each line, after the previous insert. Without a handler, lines added
        // behind an alert with key 5 get 6, 7 and so on, which keeps their order in the map.
        const int key = OnGetIDRegola ? NewRuleKey(Owner, 0) : fallbackKey();
        InsertRule(key, gridRule(kind, p.at(1), p.at(2), p.at(3)));
    }
}

void TDBGridImportCore::SetRulesAlert(const QStringList& lines)
{
    if (!isOpen())
        return;
    for (const QString& line : lines) {
        // There is no kind letter here: the field, the colours and the condition go to Origine,
        // Destinazione and Parametri, where alertColours reads them. Nothing is removed first, so
        // a second call adds to the alerts already present.
        const QStringList p = lineParts(line, 3);
        const int key = OnGetIDRegola ? NewRuleKey(Owner, 0) : fallbackKey();
        InsertRule(key, gridRule(kindNumber(RuleKind::ColorAlert), p.at(0), p.at(1), p.at(2)));
    }
}

QString TDBGridImportCore::GetRegolaString() const
{
    ruleparams::GridRulesParams params;
    params.first = m_dataSet ? m_dataSet->Filter() : QString();
    // Walks the map in key order, which therefore becomes the order of the saved lines. Colour
    // alerts are skipped.
    for (const auto& [key, rule] : MapRegole) {
        const bool initial = rule.Tipo == RuleKind::InitialFilter;
        if (!initial && rule.Tipo != RuleKind::GridFilter)
            continue;
        // The mirror image of what SetRules reads: the letter first, then the three texts, each
        // behind the separator.
        params.lines << (initial ? QStringLiteral("A") : QStringLiteral("B")) + kGridField
                + rule.Origine + kGridField + rule.Destinazione + kGridField + rule.Parametri;
    }
    return params.encode();
}

void TDBGridImportCore::SaveFilterAsProjectRule(TImportManager& project, plat::TColor colour) const
{
    const QString params = GetRegolaString();
    for (auto& [number, rule] : project.MapRegole)
        if (rule.Tipo == RuleKind::InitialFilter) {
            // When the text is the same the project's state is not touched, so saving an unchanged
            // filter does not mark an existing rule as modified.
            if (rule.Parametri != params) {
                rule.Parametri = params;
                // The rule kept with the project changed: the project must be saved again.
                project.SetStato(spModified);
            }
            // Stops at the first rule of this kind; any later ones keep their parameters.
            return;
        }
    project.AddRegolaAvanzata(kindNumber(RuleKind::InitialFilter), QStringLiteral(" "),
        QStringLiteral(" "), params, colour, 0);
}

namespace {

// A cell's value as each class of alert reads it.
struct AlertCell {
    // These are functions, not values, so only the conversion that the field's class needs is run
    // for each painted cell.
    std::function<QString()> text;
    std::function<double()> number;
    std::function<QDateTime()> dateTime;
    std::function<bool()> boolean;
    std::function<bool()> null;
};

bool alertColours(const TDBGridImportCore& core, const plat::Field& field, const AlertCell& cell,
    bool selected, plat::TColor& font, bool& hasFont, plat::TColor& back, bool& hasBack)
{
    // Both flags start false, and font or back is written only together with its flag, so a caller
    // must check the flag before using the colour.
    hasFont = hasBack = false;
    const int cls = TDBGridImportCore::GetTipoCampo(field);
    for (const auto& [key, rule] : core.MapRegole) {
        // The field name must match exactly, capitals included, unlike the comparison of sort
        // fields.
        if (rule.Tipo != RuleKind::ColorAlert || rule.Origine != field.FieldName())
            continue;
        if (selected)
            return false;
        bool holds = false;
        switch (cls) {
        case 0:
            holds = CheckAlertString(cell.text(), rule.Parametri);
            break;
        case 1:
        case 5:
            holds = CheckAlertNumber(cell.number(), rule.Parametri);
            break;
        case 2:
        case 8:
            holds = CheckAlertDate(cell.dateTime(), rule.Parametri);
            break;
        case 3:
            // Null is passed separately because a null Boolean reads as false, and the condition
            // could not otherwise tell the two apart.
            holds = CheckAlertBoolean(cell.boolean(), rule.Parametri, cell.null());
            break;
        default:
            break;
        }
        if (!holds)
            continue;
        // Font and background are settled separately. If the entry with key 3 sets both and the
        // one with key 5 only the background, the cell gets the font of 3 and the background of 5.
        const gridalerts::Colours c = gridalerts::readColours(rule.Destinazione);
        if (c.hasFont) {
            font = c.font;
            hasFont = true;
        }
        if (c.hasBack) {
            back = c.back;
            hasBack = true;
        }
    }
    return hasFont || hasBack;
}

} // namespace

bool TDBGridImportCore::AlertColours(const plat::Field& field, plat::RowId row, bool selected,
    plat::TColor& font, bool& hasFont, plat::TColor& back, bool& hasBack) const
{
    // The lambdas refer to field and row by reference, so the cell must not be kept beyond this
    // call.
    const AlertCell cell { [&] { return field.asStringAt(row); },
        [&] { return field.asFloatAt(row); }, [&] { return field.asDateTimeAt(row); },
        [&] { return field.asBooleanAt(row); }, [&] { return field.isNullAt(row); } };
    return alertColours(*this, field, cell, selected, font, hasFont, back, hasBack);
}

bool TDBGridImportCore::AlertColoursOf(const plat::Field& field, const QVariant& value,
    bool selected, plat::TColor& font, bool& hasFont, plat::TColor& back, bool& hasBack) const
{
    // A null value still goes through the conditions, as empty text, zero, an invalid date or
    // false according to the field's class.
    const AlertCell cell { [&] { return value.isNull() ? QString() : value.toString(); },
        [&] { return value.isNull() ? 0.0 : value.toDouble(); },
        [&] {
            if (value.isNull())
                return QDateTime();
            // A plain date counts as midnight at its start.
            if (value.typeId() == QMetaType::QDate)
                return QDateTime(value.toDate(), QTime(0, 0));
            // A QVariant holding only a time does not convert to a QDateTime, so it is given a day
            // here. Every time gets the same one, which leaves the clock time as the only
            // difference between them.
            if (value.typeId() == QMetaType::QTime)
                return QDateTime(QDate(1899, 12, 30), value.toTime());
            return value.toDateTime();
        },
        [&] { return !value.isNull() && value.toBool(); }, [&] { return value.isNull(); } };
    return alertColours(*this, field, cell, selected, font, hasFont, back, hasBack);
}

void TDBGridImportCore::InfoRecordCount() const
{
    // A paged table that is closed shows nothing; the count does not fall back to the dataset.
    if (m_paged) {
        if (m_paged->Active())
            plat::Ui::instance().inform(QString::number(m_paged->count()));
        return;
    }
    if (isOpen())
        plat::Ui::instance().inform(QString::number(m_dataSet->RecordCount()));
}

void TDBGridImportCore::GoToRecord() const
{
    if (m_paged && m_paged->Active()) {
        const auto answer
            = plat::Ui::instance().inputText(menuText("IDS_DBG17", "Numero", "Numero"),
                QStringLiteral("1"), menuText("IDS_DBG16", "Vai al record N.", "Vai al record N."));
        int number = 0;
        if (!answer || !plat::TryStrToInt(answer->trimmed(), number))
            return;
        // The user counts from 1 and the handler from 0: with 50 rows, 1 shows row 0 and 50 shows
        // row 49, while 0 or 51 raises the error.
        if (number < 1 || number > m_paged->count())
            throw plat::DataSetError(QStringLiteral("Record number %1 out of range").arg(number));
        if (OnPagedGoTo)
            OnPagedGoTo(number - 1);
        return;
    }
    if (!isOpen())
        return;
    const auto answer = plat::Ui::instance().inputText(menuText("IDS_DBG17", "Numero", "Numero"),
        QStringLiteral("1"), menuText("IDS_DBG16", "Vai al record N.", "Vai al record N."));
    int number = 0;
    // The number goes to the dataset as typed; unlike the paged branch, no range is checked here.
    if (answer && plat::TryStrToInt(answer->trimmed(), number))
        m_dataSet->setRecNo(number);
}

void TDBGridImportCore::CancelFilter()
{
    if (m_paged) {
        MapRegole.clear();
        // ApplyPagedFilter reads the filter from these fields, so the flag has to go off here or
        // its next call would apply the old text again.
        if (plat::DataSet* fields = m_paged->structure())
            fields->setFiltered(false);
        // The window is reset only when the server was really filtering; otherwise the rows shown
        // are already the right ones.
        if (m_paged->Active() && !m_paged->where().isEmpty()) {
            m_paged->setWhere(QString());
            if (OnPagedReset)
                OnPagedReset();
        }
        return;
    }
    MapRegole.clear();
    if (m_dataSet)
        m_dataSet->setFiltered(false);
}

bool TDBGridImportCore::DuplicateRecord()
{
    if (!isOpen() || m_dataSet->IsEmpty())
        return false;
    if (plat::Ui::instance().confirm(plat::txt("TDBGridImport_DupRecord", "Duplicate record?"),
            plat::Ui::Answer::Yes, plat::txt("IDS_FO4", "Conferma"))
        != plat::Ui::Answer::Yes)
        return false;
    m_dataSet->CheckBrowseMode();
    // The values are copied before Append, which moves the dataset to the new record, where the
    // fields no longer show the source record.
    QVariantList values;
    for (const plat::Field* f : m_dataSet->Fields())
        values << (f->IsNull() ? QVariant() : f->Value());
    m_dataSet->Append();
    const auto& fields = m_dataSet->Fields();
    // Read-only fields are not written, and null values are skipped, so those fields keep whatever
    // the new record starts with.
    for (size_t i = 0; i < fields.size() && i < size_t(values.size()); ++i)
        if (!values.at(qsizetype(i)).isNull() && !fields[i]->ReadOnly())
            fields[i]->setValue(values.at(qsizetype(i)));
    return true;
}

QString TDBGridImportCore::ValueFilterFieldName() const
{
    QString name = SelectedFieldName.toUpper();
    if (OnOrgFieldCalc) {
        // The handler works on a copy. A name it changes without setting handled is dropped, and
        // the selected field's name stands.
        QString asked = name;
        bool handled = false;
        OnOrgFieldCalc(Owner, asked, handled);
        if (handled)
            name = asked;
    }
    return name;
}

QString TDBGridImportCore::menuText(
    const char* id, const char* translated, const char* builtIn) const
{
    if (!Translated)
        return QString::fromUtf8(builtIn);
    return plat::Lang::tr(QString::fromLatin1(id), QString::fromUtf8(translated));
}

std::vector<GridMenuItem> TDBGridImportCore::CommandMenuItems() const
{
    struct Def {
        const char* id;
        const char* text;
        const char* builtIn;
    };
    // A row's position here is its tag and its index in items, and the code below addresses items
    // by those numbers. A row added in the middle shifts them all, including the tags in the paged
    // branch. The number in an identifier is not the tag: IDS_DBG21 has tag 11.
    static const Def defs[] = {
        { "IDS_DBG1", "Vista ottimizzata", "Vista ottimizzata" },
        { "IDS_DBG2", "Controllo duplicati..", "Controllo duplicati.." },
        { "IDS_DBG3", "Esporta in csv..", "Esporta in csv.." },
        { "IDS_DBG4", "Esporta in JSON..", "Esporta in JSON.." },
        { "IDS_DBG5", "Esporta in ClientDataSet..", "Esporta in ClientDataSet.." },
        { "IDS_DBG6", "Esporta in MemTable..", "Esporta in MemTable.." },
        { "IDS_DBG7", "Info n.record", "Info n.record" },
        { "IDS_DBG8", "Aggiungi Rimuovi/Colonne..", "Aggiungi Rimuovi/Colonne.." },
        { "IDS_DBG9", "Vai a record N..", "Vai a record N." },
        { "IDS_DBG10", "Filtro valore..", "Filtro valore.." },
        { "IDS_DBG11", "Filtro colonna..", "Filtro colonna.." },
        { "IDS_DBG21", "Filtro lista..", "Filtro Lista.." },
        { "IDS_DBG12", "Annulla Filtro", "Annulla Filtro" },
        { "IDS_DBG20", "Completa colonna", "Completa Colonna" },
        { "IDS_DBG13", "Evidenzia con colore", "Evidenzia con colore" },
        { nullptr, "-", "-" },
        { "IDS_DBG15", "Form Aggiungi/Modifica Record", "Form Aggiungi/Modifica Record" },
        { "IDS_DBG18", "Analisi dati..", "Analisi dati" },
        { nullptr, "Script..", "Script.." },
    };
    const bool open = isOpen();
    const bool filtered = open && m_dataSet->Filtered();
    const bool pagedFiltered = m_paged && m_paged->Active() && !m_paged->where().isEmpty();
    std::vector<GridMenuItem> items;
    int tag = 0;
    for (const Def& d : defs) {
        GridMenuItem item;
        item.tag = tag++;
        item.text = d.id ? menuText(d.id, d.text, d.builtIn) : QString::fromLatin1(d.text);
        item.enabled = open;
        items.push_back(item);
    }
    items[7].visible = !DisableRecstruture;
    items[12].enabled = filtered;
    items[14].enabled = !DisableAlerColor;
    if (m_paged) {
        // Over a table browsed a block at a time: the commands that reach every row of the
        // server's table.
        const bool active = m_paged->Active();
        // Replaces the enabled states set above, which depend on the dataset. Visibility is not
        // touched, so a hidden column command stays hidden.
        for (GridMenuItem& item : items)
            item.enabled
                = active && pagedCommand(item.tag) && !(item.tag == 14 && DisableAlerColor);
        // For a paged table the sign of a filter is its server condition, not the dataset's
        // Filtered flag.
        items[12].enabled = pagedFiltered;
        if (active && !OnPagedReadWhole)
            // Rows that cannot be read whole (a query result kept in the session's file):
            // the commands that work on the rows in memory have nothing to work on.
            for (const int tag : { 1, 7, 16, 17, 18 })
                offForWholeRows(items[size_t(tag)]);
        // The column fill is the command that writes to the rows, so it goes off, with its reason
        // as the tip, when they cannot be edited.
        if (active && !m_paged->editable()) {
            items[13].enabled = false;
            items[13].tip
                = plat::txt("TDBGridImportCore_ReadOnlyRows", "Queste righe sono di sola lettura");
        }
    }
    return items;
}

void TDBGridImportCore::offForWholeRows(GridMenuItem& item)
{
    item.enabled = false;
    item.tip = plat::txt("TDBGridImportCore_NeedsWholeRows",
        "Questo comando lavora sulle righe in memoria, e questa griglia ne tiene solo una parte");
}

bool TDBGridImportCore::pagedCommand(int tag)
{
    // Every command: the filters run on the server or over the table read whole, the exports
    // and the count walk every row, the column fill is kept as a rule over the rows, the alert
    // colours read the painted rows, and the commands that need the rows in memory read the
    // table whole first.
    return tag >= 0;
}

plat::DataSet* TDBGridImportCore::fieldsDataSet() const
{
    // A closed paged table gives null, without falling back to the dataset, so callers have to
    // allow for null.
    if (m_paged)
        return m_paged->Active() ? m_paged->structure() : nullptr;
    return m_dataSet;
}

bool TDBGridImportCore::ApplyPagedFilter()
{
    // With no open paged table there is nothing to apply, which counts as success; false is kept
    // for a whole read that did not happen.
    if (!m_paged || !m_paged->Active())
        return true;
    plat::DataSet* fields = m_paged->structure();
    // This is a copy of the text, so it can still be set on the dataset after the whole read,
    // whatever becomes of the paged table's fields. A filter that is switched off counts as empty.
    const QString text = fields && fields->Filtered() ? fields->Filter() : QString();
    if (text.trimmed().isEmpty()) {
        // An empty filter removes the server condition, and the window is reset only if there was
        // one.
        if (!m_paged->where().isEmpty()) {
            m_paged->setWhere(QString());
            if (OnPagedReset)
                OnPagedReset();
        }
        return true;
    }
    if (const auto server = gridfilter::ServerCondition(text, *m_paged)) {
        m_paged->setWhere(server->condition, server->params);
        if (OnPagedReset)
            OnPagedReset();
        return true;
    }
    // The server would keep other rows: the table read whole, filtered in memory.
    if (!OnPagedReadWhole || !OnPagedReadWhole() || !m_dataSet)
        return false;
    // By now the host has handed over the dataset read whole, so the filter moves from the server
    // to the rows in memory.
    m_dataSet->setFilter(text);
    m_dataSet->setFiltered(true);
    return true;
}

std::vector<GridMenuItem> TDBGridImportCore::ColumnMenuItems() const
{
    const bool open = isOpen();
    const bool filtered = open && m_dataSet->Filtered();
    // The tags count separately from the command menu's: cancelling the filter is 3 here and 12
    // there. The positions 3 and 5 used below depend on this order.
    std::vector<GridMenuItem> items = {
        { 0, menuText("IDS_DBG1", "Vista ottimizzata", "Vista ottimizzata"), open, true, {} },
        { 1, menuText("IDS_DBG10", "Filtro valore..", "Filtro valore.."), open, true, {} },
        { 2, menuText("IDS_DBG11", "Filtro colonna..", "Filtro colonna.."), open, true, {} },
        { 3, menuText("IDS_DBG12", "Annulla Filtro", "Annulla Filtro"), filtered, true, {} },
        { 4, menuText("IDS_DBG13", "Evidenzia con colore", "Evidenzia con colore"), open, true,
            {} },
        { 5, menuText("IDS_DBG18", "Analisi dati..", "Analisi dati"), open, true, {} },
    };
    if (m_paged) {
        // Every command as in the command menu.
        const bool active = m_paged->Active();
        for (GridMenuItem& item : items)
            item.enabled = active;
        // Set after the loop, which has just enabled every item: cancelling needs a server
        // condition to remove.
        items[3].enabled = active && !m_paged->where().isEmpty();
        if (active && !OnPagedReadWhole)
            offForWholeRows(items[5]);
    }
    return items;
}
