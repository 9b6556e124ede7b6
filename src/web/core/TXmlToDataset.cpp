// The conversion: structure pass, column typing, the result table, fill pass and duplicate
// control. Reading the document is in TXmlToDataset_Read.cpp.

#include "web/core/TXmlToDataset.h"

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/DateTimeUtils.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberUtils.h"
#include "platform/ui/Lang.h"
#include "platform/ui/Ui.h"

#include <QElapsedTimer>
#include <algorithm>
#include <array>

using plat::FieldType;

namespace {

// Texts at least this long make their column a memo: the reader once dropped them, and a
// sized string column that long is more than many destinations accept.
constexpr int kLongText = 1020;

// The date formats a column may take, in the order they are tried: texts with "-" try the
// first two, texts with "/" the last two.
struct DateFormat {
    const char16_t* pattern;
    char16_t separator;
};
// The position in this table is also the index into ConversionSettings::dates and the bit number
// in AllDateFormats. CheckIsDate further relies on the "-" pair starting at 0 and the "/" pair at
// 2, so a reordering has to be carried through there.
constexpr std::array<DateFormat, 4> kDateFormats { { { u"yyyy-mm-dd", u'-' },
    { u"dd-mm-yyyy", u'-' }, { u"yyyy/mm/dd", u'/' }, { u"dd/mm/yyyy", u'/' } } };

int dateFormatIndex(const QString& pattern)
{
    for (size_t i = 0; i < kDateFormats.size(); ++i)
        if (pattern == QStringView(kDateFormats[i].pattern))
            return int(i);
    return -1;
}

// Compares with the ASCII range because QChar::isDigit also accepts the digits of other scripts.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// False for an empty text and for any sign, so "-5" does not count as digits.
bool onlyDigits(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isAsciiDigit);
}

// Orders two stored rows by one field as an ascending index does: nulls first, numbers and
// dates by value, texts by code unit with case.
int compareCells(const plat::Field& field, plat::RowId a, plat::RowId b)
{
    const bool nullA = field.isNullAt(a);
    const bool nullB = field.isNullAt(b);
    if (nullA || nullB)
        return nullA == nullB ? 0 : (nullA ? -1 : 1);
    switch (field.Kind()) {
    case plat::ValueKind::Integer: {
        const qint64 x = field.asLargeIntAt(a), y = field.asLargeIntAt(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case plat::ValueKind::Float:
    case plat::ValueKind::Currency: {
        const double x = field.asFloatAt(a), y = field.asFloatAt(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case plat::ValueKind::Date: {
        const QDate x = field.asDateAt(a), y = field.asDateAt(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    default:
        return QString::compare(field.asStringAt(a), field.asStringAt(b), Qt::CaseSensitive);
    }
}

} // namespace

// The locale settings one conversion reads numbers and dates with: the process-wide
// settings with the separator or date format of each candidate type.
struct TXmlToDataset::ConversionSettings {
    plat::FormatSettings dot;
    plat::FormatSettings comma;
    std::array<plat::FormatSettings, 4> dates;

    // Copies the process-wide settings, so one conversion reads both passes with the same rules
    // even if those settings change meanwhile. convert builds a new object for each run.
    ConversionSettings()
    {
        const plat::FormatSettings& base = plat::formatSettings();
        dot = base;
        dot.decimalSeparator = u'.';
        comma = base;
        comma.decimalSeparator = u',';
        for (size_t i = 0; i < kDateFormats.size(); ++i) {
            dates[i] = base;
            dates[i].shortDateFormat = QString::fromUtf16(kDateFormats[i].pattern);
            dates[i].dateSeparator = QChar(kDateFormats[i].separator);
        }
    }
};

TXmlToDataset::TXmlToDataset(QObject* Owner)
    : QObject(Owner)
{
}

TXmlToDataset::~TXmlToDataset() = default;

void TXmlToDataset::ProcessFileName(const QString& FileName)
{
    XmlFile(FileName);
}

void TXmlToDataset::XmlFile(const QString& FileName)
{
    // Dropped before the file is read: if reading throws, the table of the previous file is not
    // left looking like the new result.
    freeResult();
    convert(readFile(FileName));
}

void TXmlToDataset::LoadFromStringList(const QStringList& Lines)
{
    freeResult();
    Source source;
    source.text = Lines.join(u'\n');
    source.decoded = true;
    if (source.text.trimmed().isEmpty())
        fail(source,
            plat::Lang::tr(
                QStringLiteral("XmlToDataset.EmptyText"), QStringLiteral("Testo XML vuoto")));
    convert(source);
}

void TXmlToDataset::LoadFromFile()
{
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Open;
    request.filter = QStringLiteral("Xml File |*.xml|Xml File |*.XML");
    request.defaultExt = QStringLiteral("xlm");
    const QString fileName = plat::Ui::instance().chooseFile(request);
    // An empty name leaves the current result in place, since only XmlFile drops it.
    if (!fileName.isEmpty())
        XmlFile(fileName);
}

void TXmlToDataset::CloseXml()
{
    freeResult();
}

void TXmlToDataset::freeResult()
{
    // These pointers lead into the table's fields, so they are cleared before the table goes. The
    // rest of each column entry survives, and DataSource hears of the removal only if there was a
    // table.
    for (auto& entry : Columns)
        entry.second.ColumnField = nullptr;
    if (ResultTable) {
        ResultTable.reset();
        if (DataSource)
            DataSource(nullptr);
    }
}

// The document is walked twice because a row can only be built once the whole structure is known:
// the first walk settles column types, lengths and how often each element occurs, and the second
// writes the values. Any exception on the way drops the table and is passed on, so Onterminate
// runs only after success.
void TXmlToDataset::convert(const Source& source)
{
    // Needed before the structure pass, whose type checks already read numbers and dates with it.
    Settings = std::make_unique<ConversionSettings>();
    // A negative time lets the first progress report through without waiting for the interval.
    LastProgressMs = -1;
    m_attributesLeftOut = 0;
    m_attributeNames.clear();
    m_repeated.clear();
    try {
        structurePass(source);
        if (Columns.empty())
            fail(source,
                plat::Lang::tr(QStringLiteral("XmlToDataset.NoData"),
                    QStringLiteral("Nessun elemento con un valore in %1"))
                    .arg(source.name.isEmpty() ? plat::Lang::tr(
                             QStringLiteral("XmlToDataset.Text"), QStringLiteral("testo XML"))
                                               : source.name));
        // resolveTypes relies on flags that the structure pass updates only when CheckFieldType is
        // on, so the two go together.
        if (CheckFieldType)
            resolveTypes();
        CreateDataSet();
        // A wrong column name fails before the fill pass rather than after it.
        if (!CheckFiledDuplicati.isEmpty())
            ResultTable->FieldByName(CheckFiledDuplicati);
        fillPass(source);
        if (!CheckFiledDuplicati.isEmpty())
            ControlloDuplicati();
        // The pointers serve the filling only; clearing them keeps any from outliving the table.
        for (auto& entry : Columns)
            entry.second.ColumnField = nullptr;
        ResultTable->First();
    } catch (...) {
        // No half-filled table is left for a caller to take as the result.
        freeResult();
        throw;
    }
    // Forced, because the last report may be less than 100 ms old and the final 100 would
    // otherwise be swallowed.
    reportProgress(100, true);
    if (Onterminate)
        Onterminate(this);
}

// ---- Structure pass ----

void TXmlToDataset::structurePass(const Source& source)
{
    Columns.clear();
    UsedColumnNames.clear();
    MaxCount = 0;
    walk(source, 0, 50, [this](const QString& key, const QString& name, const QString& text) {
        // Columns are told apart by key, not by name, so two elements of the same name under
        // different keys get separate columns, for example Code and Code1.
        auto it = Columns.find(key);
        if (it == Columns.end()) {
            tCampiList entry;
            entry.ElementName = name;
            entry.ColumnName = CheckDuplicateField(name);
            UsedColumnNames.insert(entry.ColumnName.toCaseFolded());
            it = Columns.emplace(key, std::move(entry)).first;
        } else {
            ++it->second.Count;
        }
        CurrentKey = key;
        tCampiList& entry = it->second;
        entry.MaxLength = std::max(entry.MaxLength, int(text.size()));
        // Ends up holding the last text of the column in the document, which CheckCurDefValue uses
        // for rows where the element is missing.
        entry.Sample = text;
        if (CheckFieldType) {
            trackConversions(entry, text);
            // The number test must come first: it sets a column already known as not numeric back
            // to string on each text, and CheckIsDate then restores the date type if the column
            // has shown a date.
            if (!CheckIsNumer(entry, text))
                CheckIsDate(entry, text);
        }
    });
}

// Only proposes a name; the caller has to add it to UsedColumnNames in case-folded form. The
// number is added to the original name each time, so with Code and Code1 taken the answer is
// Code2, not Code11.
QString TXmlToDataset::CheckDuplicateField(const QString& name) const
{
    // Field names of the table compare without case, so "Code" and "code" must differ here.
    if (UsedColumnNames.count(name.toCaseFolded()) == 0)
        return name;
    for (int n = 1;; ++n) {
        const QString candidate = name + QString::number(n);
        if (UsedColumnNames.count(candidate.toCaseFolded()) == 0)
            return candidate;
    }
}

// Returns true when the text looks like a number and sets the column type provisionally. The last
// deciding text wins here; resolveTypes later checks the choice against all texts.
bool TXmlToDataset::CheckIsNumer(tCampiList& entry, const QString& text) const
{
    // Codes with leading zeros settle nothing, so a column of them stays a string.
    if (text.startsWith(u'0'))
        return false;
    // Once a text has ruled numbers out, later numeric texts cannot bring them back.
    if (entry.NotNumeric) {
        entry.FieldType = FieldType::ftString;
        return false;
    }
    bool separator = false;
    for (QChar c : text) {
        if (isAsciiDigit(c))
            continue;
        if (c == u'.' || c == u',') {
            separator = true;
            continue;
        }
        // Anything but digits, "." and "," ends up here, so a single "-5" or "1e3" rules out a
        // numeric column.
        entry.FieldType = FieldType::ftString;
        entry.NotNumeric = true;
        return false;
    }
    if (!separator) {
        qint64 value = 0;
        if (!plat::TryStrToInt64(text, value)) {
            // Too many digits for a 64-bit integer: an identifier, not a number.
            entry.FieldType = FieldType::ftString;
            entry.NotNumeric = true;
            return false;
        }
        // Integers widen a float column rather than narrow it.
        if (entry.FieldType != FieldType::ftFloat)
            entry.FieldType = FieldType::ftLargeint;
        return true;
    }
    entry.FieldType = FieldType::ftFloat;
    double value = 0;
    // A first guess from this text alone: the comma is taken whenever the dot does not read it.
    // resolveTypes chooses again from the whole column.
    entry.DecimalSep = plat::TryStrToFloat(text, value, Settings->dot) ? u'.' : u',';
    return true;
}

void TXmlToDataset::CheckIsDate(tCampiList& entry, const QString& text) const
{
    // All four patterns are ten characters long; a text such as "1/2/2024" has eight and leaves
    // the type as it is.
    if (entry.NotDate || text.size() != 10)
        return;
    for (QChar c : text) {
        if (isAsciiDigit(c) || c == u'/' || c == u'-')
            continue;
        // In the structure pass only a text starting with 0 arrives here with the type still
        // ftDate, because CheckIsNumer returns early for it. "0A12345678" therefore turns the
        // column into a string for good.
        if (entry.DateSeen && entry.FieldType == FieldType::ftDate) {
            entry.FieldType = FieldType::ftString;
            entry.NotDate = true;
        }
        return;
    }
    // With neither separator the start stays at 4, past the table, and the loop below does not
    // run.
    size_t first = kDateFormats.size();
    if (text.contains(u'-'))
        first = 0;
    else if (text.contains(u'/'))
        first = 2;
    for (size_t i = first; i < first + 2 && i < kDateFormats.size(); ++i) {
        QDate date;
        if (plat::TryStrToDate(text, date, Settings->dates[i])) {
            entry.ShortDateFormat = QString::fromUtf16(kDateFormats[i].pattern);
            entry.LongDateFormat = entry.ShortDateFormat;
            entry.DateSep = QChar(kDateFormats[i].separator);
            entry.DateSeen = true;
            break;
        }
    }
    // One date seen earlier is enough, even if this text did not read as one. That undoes the
    // string type CheckIsNumer has just set; resolveTypes still rejects the column if no format
    // reads every text.
    if (entry.DateSeen)
        entry.FieldType = FieldType::ftDate;
}

// Keeps, next to the provisional type, which readings have fitted every text so far. The flags
// only go from true to false, so a reading that failed once is not tried again.
void TXmlToDataset::trackConversions(tCampiList& entry, const QString& text) const
{
    if (entry.AllInteger) {
        qint64 value = 0;
        // The digit test keeps signs and spaces out of integer columns, whatever TryStrToInt64
        // itself accepts.
        entry.AllInteger = onlyDigits(text) && plat::TryStrToInt64(text, value);
    }
    double number = 0;
    if (entry.AllFloatDot)
        entry.AllFloatDot = plat::TryStrToFloat(text, number, Settings->dot);
    if (entry.AllFloatComma)
        entry.AllFloatComma = plat::TryStrToFloat(text, number, Settings->comma);
    for (size_t i = 0; i < kDateFormats.size() && entry.AllDateFormats != 0; ++i) {
        const unsigned bit = 1u << i;
        QDate date;
        // Clears the bit of a format that fails. If a text reads only as dd-mm-yyyy, index 1, a
        // mask of 1111 becomes 0010.
        if ((entry.AllDateFormats & bit) && !plat::TryStrToDate(text, date, Settings->dates[i]))
            entry.AllDateFormats &= ~bit;
    }
}

// The type the texts decided, made one that every text of the column reads in: an integer
// column with a text that is no integer widens to float, a float or date column with a text
// that does not read becomes a string column.
void TXmlToDataset::resolveTypes()
{
    for (auto& item : Columns) {
        tCampiList& entry = item.second;
        switch (entry.FieldType) {
        case FieldType::ftLargeint:
            if (entry.AllInteger)
                break;
            // Happens with "0.5" followed by "12": the first text settles nothing, the second
            // makes the column integer, but AllInteger is already false. The fall through then
            // looks for a decimal separator that reads both.
            entry.FieldType = FieldType::ftFloat;
            [[fallthrough]];
        case FieldType::ftFloat:
            if (entry.AllFloatDot)
                entry.DecimalSep = u'.';
            else if (entry.AllFloatComma)
                entry.DecimalSep = u',';
            else
                entry.FieldType = FieldType::ftString;
            break;
        case FieldType::ftDate: {
            int chosen = dateFormatIndex(entry.ShortDateFormat);
            // The format recognised last is kept if it reads every text; otherwise the lowest bit
            // still set is taken. With index 0 recorded and a mask of 0010, the column switches to
            // index 1. An empty mask leaves -1 and makes a string column. The test for a negative
            // index comes first because it must not reach the shift.
            if (chosen < 0 || !(entry.AllDateFormats & (1u << chosen))) {
                chosen = -1;
                for (size_t i = 0; i < kDateFormats.size() && chosen < 0; ++i)
                    if (entry.AllDateFormats & (1u << i))
                        chosen = int(i);
            }
            if (chosen < 0) {
                entry.FieldType = FieldType::ftString;
                break;
            }
            entry.ShortDateFormat = QString::fromUtf16(kDateFormats[size_t(chosen)].pattern);
            entry.LongDateFormat = entry.ShortDateFormat;
            entry.DateSep = QChar(kDateFormats[size_t(chosen)].separator);
            break;
        }
        default:
            entry.FieldType = FieldType::ftString;
            break;
        }
    }
}

// ---- Result table ----

void TXmlToDataset::CreateDataSet()
{
    freeResult();
    auto table = std::make_unique<plat::MemTable>();
    // Counted here as the repetitions of the most frequent element, which fillPass takes as the
    // sign of a new row.
    MaxCount = 0;
    for (const auto& item : Columns)
        MaxCount = std::max(MaxCount, item.second.Count);
    for (auto& item : Columns) {
        tCampiList& entry = item.second;
        // With bOnlyDati, elements repeated less often than the most frequent one get no column:
        // of counts 1, 3 and 3, only the last two remain.
        if (bOnlyDati && entry.Count != MaxCount)
            continue;
        FieldType type = entry.FieldType;
        int size = 0;
        if (type == FieldType::ftString) {
            // A longest text of 1019 characters gives a string column of that size, one of 1020 a
            // memo. Only the table definition changes; entry.FieldType stays ftString, and
            // writeValue stores both kinds as text.
            if (entry.MaxLength >= kLongText)
                type = FieldType::ftMemo;
            else
                size = entry.MaxLength;
        }
        table->FieldDefs().Add(entry.ColumnName, type, size);
    }
    table->CreateDataSet();
    // Looked up once the table has created its fields. Moving the unique_ptr below does not move
    // the table, so the pointers stay valid.
    for (auto& item : Columns)
        item.second.ColumnField = table->FindField(item.second.ColumnName);
    ResultTable = std::move(table);
    if (DataSource)
        DataSource(ResultTable.get());
}

// ---- Fill pass ----

void TXmlToDataset::fillPass(const Source& source)
{
    plat::MemTable& table = *ResultTable;
    const auto editing
        = [&table] { return table.State() == plat::dsEdit || table.State() == plat::dsInsert; };
    walk(
        source, 50, 90,
        [&](const QString& key, const QString&, const QString& text) {
            const auto it = Columns.find(key);
            // Columns left out by bOnlyDati have no field, and their texts are skipped.
            if (it == Columns.end() || !it->second.ColumnField)
                return;
            tCampiList& entry = it->second;
            CurrentKey = entry.ColumnName;
            if (!editing())
                table.Append();
            if (entry.ColumnField->IsNull() || entry.Count != MaxCount) {
                // A less repeated element met again in the row: its earlier text is replaced.
                if (!entry.ColumnField->IsNull() && !m_repeated.contains(entry.ElementName))
                    m_repeated.append(entry.ElementName);
                FitValueInTable(entry, text);
            } else {
                // A most repeated element met again: the row is complete.
                CheckCurDefValue();
                table.Post();
                table.Append();
                FitValueInTable(entry, text);
            }
        },
        true);
    // Rows are posted when the next one begins, so the last one is still open here.
    if (editing()) {
        CheckCurDefValue();
        table.Post();
    }
}

// Gives an empty text when nothing was left out. The repeated elements are those fillPass
// overwrote within a row, each name listed once; convert resets both parts at the start of a run.
QString TXmlToDataset::LeftOutReport() const
{
    QStringList parts;
    if (m_attributesLeftOut > 0)
        parts.append(plat::Lang::tr(QStringLiteral("XmlToDataset.AttributesLeftOut"),
            QStringLiteral("%1 attributi non letti (%2)"))
                         .arg(m_attributesLeftOut)
                         .arg(m_attributeNames.join(QStringLiteral(", "))));
    if (!m_repeated.isEmpty())
        parts.append(plat::Lang::tr(QStringLiteral("XmlToDataset.RepeatedLeftOut"),
            QStringLiteral("elementi ripetuti nella stessa riga, di cui resta solo l'ultimo "
                           "valore: %1"))
                         .arg(m_repeated.join(QStringLiteral(", "))));
    return parts.join(QStringLiteral("; "));
}

void TXmlToDataset::FitValueInTable(tCampiList& entry, const QString& text)
{
    try {
        writeValue(entry, text);
    } catch (const plat::Error& error) {
        // The handler gets the column name and the message as a notice only. The same exception
        // then goes on, so the first value that does not fit ends the conversion. CheckCurDefValue
        // calls writeValue directly and does not pass through here.
        if (MemoError)
            MemoError(entry.ColumnName + u':' + error.message());
        throw;
    }
}

void TXmlToDataset::writeValue(const tCampiList& entry, const QString& text)
{
    plat::Field* field = entry.ColumnField;
    switch (entry.FieldType) {
    case FieldType::ftLargeint:
        field->setAsLargeInt(plat::StrToInt64(text));
        break;
    case FieldType::ftFloat:
        // The separator belongs to the column, so every text in it is read the same way.
        field->setAsFloat(
            plat::StrToFloat(text, entry.DecimalSep == u',' ? Settings->comma : Settings->dot));
        break;
    case FieldType::ftDate: {
        // An unknown pattern gives -1, which becomes index 0 so that the array access stays in
        // range.
        const int format = std::max(0, dateFormatIndex(entry.ShortDateFormat));
        field->setAsDate(plat::StrToDate(text, Settings->dates[size_t(format)]));
        break;
    }
    default:
        field->setAsString(text);
        break;
    }
}

// Fills the gaps of the open row and so must run before Post. Only columns repeated less often
// than MaxCount are filled; a most repeated element that is missing stays null.
void TXmlToDataset::CheckCurDefValue()
{
    for (const auto& item : Columns) {
        const tCampiList& entry = item.second;
        if (entry.ColumnField && entry.Count < MaxCount && entry.ColumnField->IsNull()
            && !entry.Sample.isEmpty())
            writeValue(entry, entry.Sample);
    }
}

// ---- Duplicate control ----

void TXmlToDataset::ControlloDuplicati()
{
    plat::MemTable& source = *ResultTable;
    const plat::Field& key = *source.FieldByName(CheckFiledDuplicati);
    const int count = source.RecordCount();
    std::vector<plat::RowId> rows;
    rows.reserve(size_t(count));
    for (int pos = 0; pos < count; ++pos)
        rows.push_back(source.rowIdAt(pos));
    // Stability keeps rows with equal keys in document order, so the earliest survives. The sort
    // respects case while the set below does not: of "ab" and "AB", "AB" sorts first and is kept
    // even if it came later.
    std::stable_sort(rows.begin(), rows.end(),
        [&key](plat::RowId a, plat::RowId b) { return compareCells(key, a, b) < 0; });

    auto unique = std::make_unique<plat::MemTable>();
    // Taking over the same definitions lets the copy below match fields by index.
    unique->FieldDefs() = source.FieldDefs();
    unique->CreateDataSet();
    std::set<QString> seen;
    int done = 0;
    for (plat::RowId row : rows) {
        if (seen.insert(key.asStringAt(row).toCaseFolded()).second) {
            unique->Append();
            for (int i = 0; i < source.FieldCount(); ++i) {
                const plat::Field* from = source.Fields(i);
                // A null is not copied; the field of the newly appended row is simply left unset.
                if (!from->isNullAt(row))
                    unique->Fields(i)->setAsVariant(from->valueAt(row));
            }
            unique->Post();
        }
        ++done;
        // Integer division maps the rows onto 90 to 100: after 50 of 200 rows, 10 * 50 / 200 gives
        // 2, so 92 is reported.
        reportProgress(90 + 10 * done / std::max(count, 1));
    }
    for (auto& entry : Columns)
        entry.second.ColumnField = nullptr;
    // Destroys the old table, and with it what source and key refer to, so neither may be used
    // after this line.
    ResultTable = std::move(unique);
    if (DataSource)
        DataSource(ResultTable.get());
}

void TXmlToDataset::reportProgress(int percent, bool force)
{
    if (!OnProgress)
        return;
    // One clock serves all converters, while LastProgressMs belongs to each object; only
    // differences between readings matter.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    const qint64 now = clock.elapsed();
    // At most one unforced report per 100 ms: after one at 250, a call at 300 is dropped and one
    // at 350 goes through.
    if (!force && LastProgressMs >= 0 && now - LastProgressMs < 100)
        return;
    LastProgressMs = now;
    OnProgress(std::clamp(percent, 0, 100));
}
