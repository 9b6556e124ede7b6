/*
 * Turns one typed search into a filter text for an in-memory dataset or into a condition for a
 * database server, and walks a dataset's records to find a text. PanelFor sorts a field category
 * into a kind of search; FilterText and ServerCondition both branch on it and share the number
 * parsing, so they agree on what counts as a number. ApplySearch hands FilterText's result to the
 * dataset. The find functions leave the filter alone: they move the dataset's cursor and report
 * through Found.
 */
#include "grid/core/TExploreTableCore.h"

#include "platform/db/DriverInfo.h"

#include "platform/db/ControlsOff.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/LangText.h"

#include <QLocale>
#include <cmath>
#include <utility>

namespace explore {

namespace {

// A number as the user types it, with a decimal point or a decimal comma and no group
// separators, written back in the filter syntax's form.
std::optional<QString> numberText(QString text)
{
    // A comma becomes a decimal point, so "1,5" gives 1.5, while "1.234,5" turns into "1.234.5",
    // which is no number, and yields nothing.
    text = text.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (text.isEmpty())
        return std::nullopt;
    // An integer keeps its own digits, so a large key is not rounded through a double.
    bool isInt = false;
    // 9007199254740993 has no exact double and would come back ending in 992; this path keeps it.
    // A whole number too large for 64 bits fails here and goes on to the double below.
    const qlonglong whole = text.toLongLong(&isInt);
    if (isInt)
        return QString::number(whole);
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(text, &ok);
    // Qt's parser also accepts "inf" and "nan", which are no number literals for a condition.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // Seventeen significant digits are enough to read the same double back: 0.1 is written
    // 0.10000000000000001.
    return QString::number(value, 'g', 17);
}

// The two numbers of an "Intervallo" search ("from;to"); none unless it holds two numbers.
std::optional<std::pair<QString, QString>> numberBounds(const QString& text)
{
    const QStringList bounds = text.split(QLatin1Char(';'));
    // "5" splits into one part and "1;2;3" into three, so both are refused here; "1;" has two
    // parts but fails below on the empty second one.
    if (bounds.size() != 2)
        return std::nullopt;
    std::optional<QString> from = numberText(bounds[0]);
    std::optional<QString> to = numberText(bounds[1]);
    if (!from || !to)
        return std::nullopt;
    return std::pair { std::move(*from), std::move(*to) };
}

QString sqlOperator(const QString& op)
{
    return op == QLatin1String("!=") ? QStringLiteral("<>") : op;
}

QString dayText(const QDate& day)
{
    return QuoteText(day.toString(Qt::ISODate));
}

// upper must already be upper-cased, since only the field's value is converted here. An empty
// upper would match any value, so the scanning callers turn an empty text away first.
bool matches(plat::DataSet& dataSet, const QString& field, const QString& upper)
{
    const plat::Field* f = dataSet.FindField(field);
    return f && f->AsString().toUpper().contains(upper);
}

Found foundHere(plat::DataSet& dataSet, const QString& field)
{
    Found out;
    out.found = true;
    if (const plat::Field* f = dataSet.FindField(field))
        out.value = f->AsString();
    return out;
}

} // namespace

SearchPanel PanelFor(int category)
{
    // Categories 1 and 5 share the number search. Any other value outside 0 to 3, such as the -1 a
    // fresh Search starts with, gives None, for which neither condition builder returns a text.
    switch (category) {
    case 0:
        return SearchPanel::Text;
    case 1:
    case 5:
        return SearchPanel::Number;
    case 2:
        return SearchPanel::Date;
    case 3:
        return SearchPanel::Boolean;
    default:
        return SearchPanel::None;
    }
}

const QStringList& Operators()
{
    static const QStringList ops = { QStringLiteral("="), QStringLiteral(">="),
        QStringLiteral("<="), QStringLiteral("!="), QStringLiteral("Intervallo") };
    return ops;
}

// Brackets serve unless the name itself holds "]", which would close them early. Such a name goes
// in double quotes instead, with inner ones doubled: a]"b becomes "a]""b".
QString QuoteName(const QString& field)
{
    if (!field.contains(QLatin1Char(']')))
        return QLatin1Char('[') + field + QLatin1Char(']');
    QString inner = field;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString QuoteText(const QString& text)
{
    QString inner = text;
    // Doubling keeps a quote inside the literal instead of ending it: l'ora becomes 'l''ora'.
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

std::optional<ServerFilter> ServerCondition(
    plat::DriverKind kind, const QString& quotedField, const Search& search)
{
    switch (PanelFor(search.category)) {
    case SearchPanel::Text: {
        // Texts compare in memory by their characters' codes, letter case and accents kept:
        // so they do in SQLite and PostgreSQL, and in MariaDB compared as bytes (its own
        // collations ignore case and trailing blanks). Firebird pads texts with blanks to
        // compare them, so its rows would differ.
        ServerFilter f;
        // The text travels as a bound parameter, so unlike in FilterText it needs no quoting. The
        // key here and the placeholder below must keep the same name, or the value would not reach
        // the condition.
        f.params.insert(QStringLiteral("calpurna_search"), search.text);
        const QString value = QStringLiteral(":calpurna_search");
        switch (kind) {
        case plat::DriverKind::SQLite:
            f.condition = search.partialKey ? QStringLiteral("instr(") + quotedField
                    + QStringLiteral(", ") + value + QStringLiteral(") > 0")
                                            : quotedField + QStringLiteral(" = ") + value;
            return f;
        case plat::DriverKind::PostgreSQL:
            f.condition = search.partialKey ? QStringLiteral("strpos(") + quotedField
                    + QStringLiteral(", ") + value + QStringLiteral(") > 0")
                                            : quotedField + QStringLiteral(" = ") + value;
            return f;
        case plat::DriverKind::MySQL: {
            const QString bytes
                = QStringLiteral("CAST(") + quotedField + QStringLiteral(" AS BINARY)");
            const QString searched
                = QStringLiteral("CAST(") + value + QStringLiteral(" AS BINARY)");
            // LOCATE takes the searched text first and the field second, the reverse of instr and
            // strpos above.
            f.condition = search.partialKey ? QStringLiteral("LOCATE(") + searched
                    + QStringLiteral(", ") + bytes + QStringLiteral(") > 0")
                                            : bytes + QStringLiteral(" = ") + searched;
            return f;
        }
        default:
            return std::nullopt;
        }
    }
    case SearchPanel::Number: {
        // The number is checked as a number; every server compares numbers as memory does.
        if (!Operators().contains(search.op))
            return std::nullopt;
        ServerFilter f;
        if (search.op == QLatin1String("Intervallo")) {
            const auto bounds = numberBounds(search.text);
            if (!bounds)
                return std::nullopt;
            const auto& [from, to] = *bounds;
            // The bounds can stand in the condition directly, with params left empty, because
            // numberText rewrites them from a parsed value and never passes the typed text
            // through. Bounds are not swapped: "10;5" asks for at least 10 and at most 5, which no
            // number meets.
            f.condition = quotedField + QStringLiteral(" >= ") + from + QStringLiteral(" AND ")
                + quotedField + QStringLiteral(" <= ") + to;
            return f;
        }
        const std::optional<QString> value = numberText(search.text);
        if (!value)
            return std::nullopt;
        f.condition = quotedField + u' ' + sqlOperator(search.op) + u' ' + *value;
        return f;
    }
    // Date and boolean searches get no server condition, though FilterText can build a text for
    // them.
    default:
        return std::nullopt;
    }
}

std::optional<QString> FilterText(const QString& field, const Search& search)
{
    const QString name = QuoteName(field);
    switch (PanelFor(search.category)) {
    case SearchPanel::Text: {
        if (search.text.isEmpty())
            return std::nullopt;
        if (!search.partialKey)
            return name + QStringLiteral(" = ") + QuoteText(search.text);
        QString pattern = search.text;
        // Backslashes are doubled first; done later, this step would also double the ones added
        // before % and _. A typed 50%_a ends up as LIKE '%50\%\_a%' with the backslash as escape
        // character.
        pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        pattern.replace(QLatin1Char('%'), QStringLiteral("\\%"));
        pattern.replace(QLatin1Char('_'), QStringLiteral("\\_"));
        return name + QStringLiteral(" LIKE ")
            + QuoteText(QLatin1Char('%') + pattern + QLatin1Char('%'))
            + QStringLiteral(" ESCAPE '\\'");
    }
    case SearchPanel::Number: {
        if (!Operators().contains(search.op))
            return std::nullopt;
        if (search.op == QLatin1String("Intervallo")) {
            const auto bounds = numberBounds(search.text);
            if (!bounds)
                return std::nullopt;
            const auto& [from, to] = *bounds;
            return name + QStringLiteral(">=") + from + QStringLiteral(" AND ") + name
                + QStringLiteral("<=") + to;
        }
        const std::optional<QString> value = numberText(search.text);
        if (!value)
            return std::nullopt;
        return name + sqlOperator(search.op) + *value;
    }
    case SearchPanel::Date: {
        if (!search.date.isValid() || !Operators().contains(search.op))
            return std::nullopt;
        // A date-time value of the chosen day passes "=" and "Intervallo" at any hour.
        const QString from = dayText(search.date);
        // Each day comparison is built from the start of the chosen day and the start of the next.
        // For the 5th, "=" keeps values from the 5th up to but not including the 6th, so 18:30 on
        // the 5th passes, and "<=" means before the 6th, so that it takes in the whole day.
        const QString next = dayText(search.date.addDays(1));
        if (search.op == QLatin1String("=") || search.op == QLatin1String("Intervallo"))
            return name + QStringLiteral(">=") + from + QStringLiteral(" AND ") + name
                + QStringLiteral("<") + next;
        if (search.op == QLatin1String(">="))
            return name + QStringLiteral(">=") + from;
        if (search.op == QLatin1String("<="))
            return name + QStringLiteral("<") + next;
        // Only "!=" can reach this point: before the day starts or from the next day on. The
        // parentheses hold the OR together should the text be joined to another condition with
        // AND.
        return QLatin1Char('(') + name + QStringLiteral("<") + from + QStringLiteral(" OR ") + name
            + QStringLiteral(">=") + next + QLatin1Char(')');
    }
    case SearchPanel::Boolean:
        return name
            + (search.trueTicked ? QStringLiteral(" = 'true'") : QStringLiteral(" <> 'true'"));
    case SearchPanel::None:
        break;
    }
    return std::nullopt;
}

void ApplySearch(plat::DataSet& dataSet, const QString& field, const Search& search)
{
    // Filtering goes off before the new text is set, and stays off when FilterText gives nothing;
    // the previous filter text is then still stored in the dataset.
    dataSet.setFiltered(false);
    const std::optional<QString> text = FilterText(field, search);
    if (!text)
        return;
    dataSet.setFilter(*text);
    try {
        dataSet.setFiltered(true);
    } catch (...) {
        // The refused text is cleared as well, so that switching the filter on later does not meet
        // it again.
        dataSet.setFilter(QString());
        throw;
    }
}

QString Found::Message() const
{
    return found ? plat::txt("TExploreTable_Dlg.Found", "Trovato ") + value
                 : plat::txt("TExploreTable_Dlg.NotFound", "Non trovato ");
}

Found FindSimple(plat::DataSet& dataSet, const QString& field, const QString& text)
{
    if (text.isEmpty() || !dataSet.FindField(field))
        return {};
    if (!dataSet.Locate(field, text, plat::loPartialKey))
        return {};
    return foundHere(dataSet, field);
}

Found FindAdvanced(plat::DataSet& dataSet, const QString& field, const QString& text)
{
    if (text.isEmpty() || !dataSet.FindField(field))
        return {};
    const QString upper = text.toUpper();
    plat::ControlsOff off(&dataSet);
    // Returning from inside the loop leaves the cursor on the matching record, so the first match
    // in the dataset's current order wins.
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
        if (matches(dataSet, field, upper))
            return foundHere(dataSet, field);
    return {};
}

Found FindNext(plat::DataSet& dataSet, const QString& field, const QString& text)
{
    if (text.isEmpty() || !dataSet.FindField(field) || dataSet.IsEmpty())
        return {};
    const QString upper = text.toUpper();
    plat::ControlsOff off(&dataSet);
    // The bookmark is taken before the cursor moves, since a failed scan runs to the end. The
    // search does not wrap around: matches before the current record are not considered.
    const plat::Bookmark start = dataSet.GetBookmark();
    for (dataSet.Next(); !dataSet.Eof(); dataSet.Next())
        if (matches(dataSet, field, upper))
            return foundHere(dataSet, field);
    if (dataSet.BookmarkValid(start))
        dataSet.GotoBookmark(start);
    return {};
}

} // namespace explore
