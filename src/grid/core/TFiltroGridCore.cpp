/*
 * Turns the filter settings of one grid column at a time into dataset filter text and back.
 * Choosing a column finds its saved state in the grid's rule map and spreads it over the controls;
 * applying builds state and condition text side by side, stores them as two rules and joins the
 * texts of the filtered columns into the dataset's filter. CurrentField and ColumnState carry over
 * between calls, so a column must be chosen before a condition is added. Reader and writer of the
 * state share one fixed token order and must change together.
 */
#include "grid/core/TFiltroGridCore.h"

#include "grid/core/TDBGridImportCore.h"
#include "platform/db/ControlsOff.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/DateTimeUtils.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/Tokens.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "project/core/tRegola.h"

using plat::txt;

namespace {

// Separates the parts of a column state: link, first operator, first value, connector, second
// operator, second value, added conditions. A boolean column stores no values.
constexpr QChar kFilterSep = QChar(0x0004);
constexpr QChar kFilterTab = QChar(0x0009);
constexpr QChar kLine = QChar(0x0008);

// Shifts only a to z, so accented letters keep their case: "città" becomes "CITTà".
QString upperAscii(const QString& s)
{
    QString out = s;
    for (QChar& ch : out)
        if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'))
            ch = QChar(ch.unicode() - 32);
    return out;
}

// Tries a plain date first, then a date with a time, whose time part is dropped. On false setUp
// keeps the date the control had.
bool readFilterDate(const QString& text, QDate& date)
{
    if (plat::TryStrToDate(text.trimmed(), date))
        return true;
    QDateTime dt;
    if (plat::TryStrToDateTime(text.trimmed(), dt)) {
        date = dt.date();
        return true;
    }
    return false;
}

// A TAB is what valueText writes for an empty box; U+0001 is accepted on reading as well.
bool isPlaceholder(const QString& token)
{
    return token == QString(kFilterTab) || token == QStringView(u"\u0001");
}

} // namespace

TFiltroGridCore::TFiltroGridCore(TDBGridImportCore& grid)
    : Grid(grid)
{
}

QStringList TFiltroGridCore::FieldNames() const
{
    QStringList names;
    const plat::DataSet* ds = Grid.fieldsDataSet();
    if (ds && ds->Active())
        for (const plat::Field* f : ds->Fields())
            names << upperAscii(f->FieldName());
    return names;
}

int TFiltroGridCore::fieldClass() const
{
    return CurrentField ? TDBGridImportCore::GetTipoCampo(*CurrentField) : 7;
}

QStringList TFiltroGridCore::OperatorCaptions(int fieldClass)
{
    // A caption's position is the operator number Condition expects, so the order here and the
    // cases there must match. Item 3 of a number column is "greater or equal" and ops[3] is ">=",
    // while item 3 of a text column is "begins with". Item 0 means no operator.
    switch (fieldClass) {
    case 0:
        return { QString(), txt("FiltroGridDlg_F1", "Uguale a:"),
            txt("FiltroGridDlg_F6", "Diverso da:"), txt("FiltroGridDlg_F13", "Inizia con:"),
            txt("FiltroGridDlg_F14", "Termina con:"), txt("FiltroGridDlg_F15", "Contiene:"),
            txt("FiltroGridDlg_F16", "Non contiene:"), txt("FiltroGridDlg_F7", "Vuoto:"),
            txt("FiltroGridDlg_F8", "Non vuoto:") };
    case 1:
    case 5:
    case 2:
        return { QString(), txt("FiltroGridDlg_F1", "Uguale a:"),
            txt("FiltroGridDlg_F2", "Maggiore di:"),
            txt("FiltroGridDlg_F3", "Maggiore o uguale a:"), txt("FiltroGridDlg_F4", "Minore di:"),
            txt("FiltroGridDlg_F5", "Minore o uguale a:"), txt("FiltroGridDlg_F6", "Diverso da:"),
            txt("FiltroGridDlg_F7", "Vuoto:"), txt("FiltroGridDlg_F8", "Non vuoto:") };
    case 3:
        return { QString(), txt("FiltroGridDlg_F9", "Uguale a Vero:"),
            txt("FiltroGridDlg_F10", "Uguale a Falso:"),
            txt("FiltroGridDlg_F11", "Non assegnato (vuoto):"),
            txt("FiltroGridDlg_F12", "Assegnato (non vuoto):") };
    default:
        return {};
    }
}

QString TFiltroGridCore::workingName(const QString& name) const
{
    QString working = name;
    if (Grid.OnOrgFieldCalc) {
        // The event works on a copy, so a name it alters without setting handled is ignored.
        QString asked = working;
        bool handled = false;
        Grid.OnOrgFieldCalc(Grid.Owner, asked, handled);
        if (handled)
            working = asked;
    }
    return working;
}

int TFiltroGridCore::Open(FilterControls& c)
{
    if (!CurrentField)
        CurrentField = Grid.SelectedField();
    const QStringList names = FieldNames();
    const QString working
        = workingName(CurrentField ? upperAscii(CurrentField->FieldName()) : QString());
    // The search is case-sensitive over upper-cased names, so a name given by OnOrgFieldCalc must
    // be in capitals to be found.
    const int row = int(names.indexOf(working));
    CurrentField = row >= 0 ? Grid.fieldsDataSet()->FindField(working) : nullptr;
    // ChangeField passes this name through workingName again, so OnOrgFieldCalc is also asked
    // about a name it has already translated.
    ChangeField(row >= 0 ? names.at(row) : QString(), c);
    return row;
}

void TFiltroGridCore::ChangeField(const QString& listText, FilterControls& c)
{
    c.list.clear();
    c.ticked.clear();
    const QString working = workingName(listText);
    plat::DataSet* ds = Grid.fieldsDataSet();
    if (ds && ds->Active() && !working.isEmpty())
        CurrentField = ds->FindField(working);
    ColumnState.clear();
    bool found = false;
    for (const auto& [key, rule] : Grid.MapRegole)
        if (rule.Tipo == RuleKind::InitialFilter && rule.Origine == working) {
            ColumnState = rule.Parametri;
            c.linkShown = rule.Destinazione == QLatin1String("1");
            found = true;
            break;
        }
    // Without a saved state the link is offered as soon as the map holds a rule of whatever kind.
    if (!found)
        c.linkShown = !Grid.MapRegole.empty();
    setUp(c);
}

void TFiltroGridCore::setUp(FilterControls& c)
{
    const int cls = fieldClass();
    if (cls == 6 || cls == 7 || cls == 8)
        return;
    c.op1 = 1;
    c.op2 = 0;
    const bool boolean = cls == 3;
    if (!ColumnState.isEmpty()) {
        const QStringList t = plat::tokens(ColumnState, kFilterSep);
        int i = 0;
        auto next = [&](QString& out) {
            if (i >= t.size())
                return false;
            out = t.at(i++);
            return true;
        };
        QString tok;
        auto value = [&](int which) {
            if (isPlaceholder(tok))
                return;
            if (cls == 2) {
                QDate d;
                if (readFilterDate(tok, d))
                    (which == 1 ? c.date1 : c.date2) = d;
            } else {
                (which == 1 ? c.value1 : c.value2) = tok;
            }
        };
        // A one-pass loop: break leaves at the first missing token and keeps what was read so far.
        // Short states are normal, since Apply ends the state early when no first operator is
        // chosen.
        do {
            if (!next(tok))
                break;
            c.link = tok.toInt();
            if (!next(tok))
                break;
            c.op1 = tok.toInt();
            if (!boolean) {
                if (!next(tok))
                    break;
                value(1);
            }
            if (!next(tok))
                break;
            c.connector = tok.toInt();
            if (!next(tok))
                break;
            c.op2 = tok.toInt();
            if (!boolean) {
                if (!next(tok))
                    break;
                value(2);
            }
            if (!next(tok))
                break;
            // The stored list ends with kLine, and SkipEmptyParts drops the empty tail. Ticks are
            // not stored, so each restored condition starts ticked.
            c.list = StateToList(tok).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            c.ticked.assign(size_t(c.list.size()), true);
        } while (false);
    }
    // The preset comes after the state, so it replaces the first operator and value but leaves the
    // second condition and the list.
    if (!InitialValue.isEmpty()) {
        if (boolean) {
            c.op1 = InitialValue.toUpper() == QLatin1String("TRUE") ? 1 : 2;
        } else {
            c.op1 = 1;
            if (cls == 2) {
                QDate d;
                if (readFilterDate(InitialValue, d))
                    c.date1 = d;
            } else {
                c.value1 = InitialValue;
            }
        }
    }
}

// The capitals match the Upper() that Condition puts around a text field. D'Angelo becomes
// D''ANGELO; the outer quotes are added by Condition.
QString TFiltroGridCore::QuoteValue(const QString& value)
{
    QString v = upperAscii(value);
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    return v;
}

// Day first and without leading zeros: 1 July 2018 gives '1/7/2018'. The quotes belong to the
// result because Condition inserts dates as they come.
QString TFiltroGridCore::DateLiteral(QDate date)
{
    return QStringLiteral("'%1/%2/%3'").arg(date.day()).arg(date.month()).arg(date.year());
}

QString TFiltroGridCore::ListToState(const QString& text)
{
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QString(kLine));
    return s;
}

QString TFiltroGridCore::StateToList(const QString& text)
{
    QString s = text;
    s.replace(kLine, QStringLiteral("\r\n"));
    return s;
}

QString TFiltroGridCore::Condition(
    int fieldClass, const QString& field, int op, const QString& value, bool first)
{
    const QString f = QLatin1Char('[') + field + QLatin1Char(']');
    if (fieldClass == 0) {
        const QString u = QStringLiteral("Upper(") + f + QLatin1Char(')');
        switch (op) {
        case 1:
            return QStringLiteral("(%1 = '%2')").arg(u, value);
        case 2:
            return QStringLiteral("(%1 <> '%2')").arg(u, value);
        case 3:
            return QStringLiteral("(%1 LIKE '%2%')").arg(u, value);
        case 4:
            // QString::arg leaves a percent sign alone when no digit follows it, so "%%2" yields a
            // wildcard and then the value: ROSSI gives LIKE '%ROSSI'. Field and value go into a
            // single arg call, so a "%1" inside the value is not replaced in turn.
            return QStringLiteral("(%1 LIKE '%%2')").arg(u, value);
        case 5:
            return QStringLiteral("(%1 LIKE '%%2%')").arg(u, value);
        case 6:
            // Only the first form starts with a blank; a later condition already has the blank
            // that ends its connector.
            return QStringLiteral("%1(NOT %2 LIKE '%%3%')")
                .arg(first ? QStringLiteral(" ") : QString(), u, value);
        case 7:
            return QStringLiteral("(%1 IS NULL)").arg(u);
        case 8:
            return QStringLiteral("(%1 IS NOT NULL)").arg(u);
        default:
            return QString();
        }
    }
    if (fieldClass == 3) {
        switch (op) {
        case 1:
            return QStringLiteral("(%1 = 'TRUE')").arg(f);
        case 2:
            return QStringLiteral("(%1 = 'FALSE')").arg(f);
        case 3:
            return QStringLiteral("(%1 IS NULL)").arg(f);
        case 4:
            return QStringLiteral("(%1 IS NOT NULL)").arg(f);
        default:
            return QString();
        }
    }
    static const char* const ops[] = { nullptr, "=", ">", ">=", "<", "<=", "<>" };
    if (op >= 1 && op <= 6)
        return QStringLiteral("(%1 %2 %3)").arg(f, QLatin1String(ops[op]), value);
    if (op == 7)
        return QStringLiteral("(%1 IS NULL)").arg(f);
    if (op == 8)
        return QStringLiteral("(%1 IS NOT NULL)").arg(f);
    return QString();
}

// The value as the column state keeps it (TAB for an empty box).
QString TFiltroGridCore::valueText(int which, const FilterControls& c) const
{
    if (fieldClass() == 2)
        return plat::DateToStr(which == 1 ? c.date1 : c.date2);
    // Text is kept as typed, unlike in literal, so reopening the column shows the user's own
    // spelling.
    const QString& v = which == 1 ? c.value1 : c.value2;
    return v.isEmpty() ? QString(kFilterTab) : v;
}

// The value as it goes into the condition.
QString TFiltroGridCore::literal(int which, const FilterControls& c) const
{
    switch (fieldClass()) {
    case 0:
        return QuoteValue(which == 1 ? c.value1 : c.value2);
    case 2:
        return DateLiteral(which == 1 ? c.date1 : c.date2);
    default:
        return which == 1 ? c.value1 : c.value2;
    }
}

QString TFiltroGridCore::Apply(const QString& listText, FilterControls& c, bool& missingOperator)
{
    missingOperator = false;
    // A table browsed a block at a time: the filter of its fields, which the grid then
    // hands to the server or to the table read whole.
    plat::DataSet* ds = Grid.fieldsDataSet();
    if (!ds)
        throw plat::DataSetError(QStringLiteral("Field '%1' not found").arg(listText));
    plat::Field* field = ds->FieldByName(listText);
    CurrentField = field;
    const int cls = fieldClass();
    QString text;
    if (cls == 0 || cls == 1 || cls == 5 || cls == 2 || cls == 3) {
        const bool boolean = cls == 3;
        // An empty number box would leave the comparison without a right-hand side. The zero is
        // written into the controls so that state and text agree on it.
        if ((cls == 1 || cls == 5) && c.value1.isEmpty())
            c.value1 = QStringLiteral("0");
        ColumnState = QString::number(c.link) + kFilterSep + QString::number(c.op1) + kFilterSep;
        if (!boolean)
            ColumnState += valueText(1, c) + kFilterSep;
        // The state ends here and the text stays empty, so CombinedFilter skips the column, though
        // both rules are still stored below.
        if (c.op1 <= 0) {
            missingOperator = true;
        } else {
            text = Condition(cls, listText, c.op1, literal(1, c), true);
            ColumnState += QString::number(c.connector) + kFilterSep;
            // Example for a number column QTA with link 0, operators 3 and 5, values 5 and 9,
            // connector 0: the text is "([QTA] >= 5) AND ([QTA] <= 9)" and the state's tokens are
            // 0, 3, 5, 0, 5, 9.
            if (c.op2 > 0) {
                ColumnState += QString::number(c.op2) + kFilterSep;
                if (!boolean)
                    ColumnState += valueText(2, c);
                text += (c.connector == 0 ? QStringLiteral(" AND ") : QStringLiteral(" OR "))
                    + Condition(cls, listText, c.op2, literal(2, c), false);
            } else {
                ColumnState += QStringLiteral("0") + kFilterSep;
                if (!boolean)
                    ColumnState += kFilterTab;
            }
            ColumnState += kFilterSep;
            if (!c.list.isEmpty())
                ColumnState += ListToState(c.list.join(QStringLiteral("\r\n"))) + kLine;
            // The state keeps all added conditions, the text only the ticked ones. Each begins
            // with its own connector, so plain appending is enough.
            for (qsizetype i = 0; i < c.list.size(); ++i)
                if (size_t(i) < c.ticked.size() && c.ticked[size_t(i)])
                    text += c.list.at(i);
        }
    }

    // Entries are matched by kind and column name, not by key, so an entry is found whatever key
    // it was given.
    auto find = [&](RuleKind kind) -> tRegola* {
        for (auto& [key, rule] : Grid.MapRegole)
            if (rule.Tipo == kind && rule.Origine == listText)
                return &rule;
        return nullptr;
    };
    const QString link = c.linkShown ? QString::number(c.link) : QStringLiteral("-1");
    tRegola* state = find(RuleKind::InitialFilter);
    // The key is requested even when the entry exists and then goes unused. Field number 3
    // proposes 503 here and 1027 for the text below.
    const int stateKey = Grid.NewRuleKey(Dialog, field->FieldNo() + 500);
    // Only the settings are replaced; the stored flag for showing the link stays as it was first
    // written.
    if (state)
        state->Parametri = ColumnState;
    else
        Grid.InsertRule(stateKey,
            tRegola(RuleKind::InitialFilter, listText,
                c.linkShown ? QStringLiteral("1") : QStringLiteral("0"), ColumnState, 0xFFFF,
                QStringLiteral("Tahoma"), true));
    tRegola* column = find(RuleKind::GridFilter);
    const int columnKey = Grid.NewRuleKey(Dialog, field->FieldNo() + 1024);
    if (column) {
        column->Destinazione = text;
        column->Parametri = link;
    } else {
        Grid.InsertRule(columnKey,
            tRegola(RuleKind::GridFilter, listText, text, link, 0xFFFF, QStringLiteral("Tahoma"),
                true));
    }

    const QString combined = CombinedFilter(Grid.MapRegole);
    plat::ControlsOff off(ds);
    // The text changes while filtering is off, so the new filter takes effect in one step when it
    // is switched on again.
    ds->setFiltered(false);
    ds->setFilter(combined);
    ds->setFiltered(true);
    return text;
}

void TFiltroGridCore::AddCondition(FilterControls& c)
{
    const int cls = fieldClass();
    QString item;
    if (c.op2 > 0 && (cls == 0 || cls == 1 || cls == 5 || cls == 2 || cls == 3)) {
        const QString field = CurrentField ? upperAscii(CurrentField->FieldName()) : QString();
        item = (c.connector == 0 ? QStringLiteral(" AND ") : QStringLiteral(" OR "))
            + Condition(cls, field, c.op2, literal(2, c), false);
    }
    if (cls == 0 || cls == 1 || cls == 5)
        c.value2.clear();
    if (!item.isEmpty()) {
        c.list << item;
        c.ticked.push_back(true);
    }
    // If the operator stayed set, Apply would write the condition twice, once as the second one
    // and once from the list.
    c.op2 = 0;
}

QString TFiltroGridCore::CombinedFilter(const std::map<int, tRegola>& map)
{
    struct Piece {
        QString text;
        bool orLink;
    };
    std::vector<Piece> pieces;
    for (const auto& [key, rule] : map)
        if (rule.Tipo == RuleKind::GridFilter && !rule.Destinazione.isEmpty())
            pieces.push_back({ rule.Destinazione, rule.Parametri == QLatin1String("1") });
    const bool bracket = pieces.size() > 1;
    QString out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        // A link joins its column to the ones before it, so the first piece's link is unused.
        // Texts A, B, C with links 1, 0, 1 give "(A) and (B) or (C)".
        if (i > 0)
            out += pieces[i].orLink ? QStringLiteral(" or ") : QStringLiteral(" and ");
        out += bracket ? QLatin1Char('(') + pieces[i].text + QLatin1Char(')') : pieces[i].text;
    }
    return out;
}
