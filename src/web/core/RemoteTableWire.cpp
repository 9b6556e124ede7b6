/*
 * Translates between the server's replies and in-memory tables, in both directions. A text reply
 * is a JSON array whose first element describes the columns and whose others are rows: readReply
 * cuts it into spans with arrayElements, builds the table through readHeader and fills it through
 * readRow and store. writeHeader and writeRow produce the same two kinds of element from a data
 * set. Both directions rely on groupOf for the form a column type takes in JSON, so a change there
 * affects reading and writing alike. Packed replies bypass the JSON and load straight into the
 * table.
 */
#include "web/core/RemoteTableWire.h"

#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "web/core/RemoteTableFields.h"
#include "web/core/TAES256.h"

#include "web/core/JsonTree.h"

#include <QBuffer>
#include <QLocale>

#include <cmath>

namespace remotetable {

namespace {

using plat::FieldType;

// The forms a value can take in JSON; column types of one group are read and written the same way.
enum class Group { Integer, Float, Boolean, Date, Time, DateTime, Bytes, Text };

Group groupOf(FieldType t)
{
    switch (t) {
    case FieldType::ftSmallint:
    case FieldType::ftInteger:
    case FieldType::ftWord:
    case FieldType::ftAutoInc:
    case FieldType::ftLargeint:
    case FieldType::ftLongWord:
    case FieldType::ftShortint:
    case FieldType::ftByte:
        return Group::Integer;
    case FieldType::ftFloat:
    case FieldType::ftCurrency:
    case FieldType::ftBCD:
    case FieldType::ftFMTBcd:
    case FieldType::ftExtended:
    case FieldType::ftSingle:
        return Group::Float;
    case FieldType::ftBoolean:
        return Group::Boolean;
    case FieldType::ftDate:
        return Group::Date;
    case FieldType::ftTime:
        return Group::Time;
    case FieldType::ftDateTime:
    case FieldType::ftTimeStamp:
    case FieldType::ftOraTimeStamp:
    case FieldType::ftTimeStampOffset:
        return Group::DateTime;
    default:
        break;
    }
    // Types not listed above end here: binary blobs travel as base64, and whatever else remains is
    // treated as text.
    if (plat::isBlobType(t) && !plat::isTextType(t))
        return Group::Bytes;
    return Group::Text;
}

// The text of a JSON value as the server wrote it; a number keeps its exact digits.
const QString& textOf(const JsonNode& v)
{
    return v.text;
}

// The text is cut to 80 characters so that a huge cell does not fill the message. Name and text go
// into one arg call, because with two calls a column name holding "%3" would itself be taken for a
// place marker.
[[noreturn]] void badValue(const plat::Field& f, const QString& text, int rowNumber)
{
    throw plat::ConvertError(
        QStringLiteral("row %1, column %2: \"%3\" is not a value of the column's type")
            .arg(rowNumber)
            .arg(f.FieldName(), text.left(80)));
}

// Null, arrays and objects clear the field. In the groups other than Text the value is trimmed
// first, and an unreadable one throws instead of becoming null.
void store(plat::Field& f, const JsonNode& v, int rowNumber)
{
    if (v.isNull() || v.isArray() || v.isObject()) {
        f.Clear();
        return;
    }
    const QString text = textOf(v).trimmed();
    bool ok = false;
    switch (groupOf(f.DataType())) {
    case Group::Integer: {
        // Whole numbers only: 1.0 or 1e3 is refused, and so is an empty string.
        const qint64 i = text.toLongLong(&ok);
        if (!ok)
            badValue(f, text, rowNumber);
        f.setAsLargeInt(i);
        return;
    }
    case Group::Float: {
        // The C locale keeps the point as decimal sign whatever the user's settings are.
        const double d = QLocale::c().toDouble(text, &ok);
        if (!ok)
            badValue(f, text, rowNumber);
        f.setAsFloat(d);
        return;
    }
    case Group::Boolean:
        // A JSON true or false is taken directly; a number or a string must read 1, 0, true or
        // false, the words in either case.
        if (v.kind == JsonNode::Kind::Bool)
            f.setAsBoolean(text == QLatin1String("true"));
        else if (text == QLatin1String("1")
            || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            f.setAsBoolean(true);
        else if (text == QLatin1String("0")
            || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            f.setAsBoolean(false);
        else
            badValue(f, text, rowNumber);
        return;
    case Group::Date: {
        // Takes the first ten characters, so "2024-03-05T10:30:00" gives 2024-03-05 and the time
        // is dropped.
        const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
        if (!d.isValid())
            badValue(f, text, rowNumber);
        f.setAsDate(d);
        return;
    }
    case Group::Time: {
        const QTime t = QTime::fromString(text, Qt::ISODateWithMs);
        if (!t.isValid())
            badValue(f, text, rowNumber);
        f.setAsTime(t);
        return;
    }
    case Group::DateTime: {
        QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
        // A text that reads only as a date counts as midnight of that day.
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(text, Qt::ISODate);
            if (d.isValid())
                dt = QDateTime(d, QTime(0, 0));
        }
        if (!dt.isValid())
            badValue(f, text, rowNumber);
        f.setAsDateTime(dt);
        return;
    }
    case Group::Bytes: {
        // With this option a decoding error yields an empty array, so an empty result from a text
        // that was not empty means damage, while an empty text is a valid empty value.
        const QByteArray raw
            = QByteArray::fromBase64(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (raw.isEmpty() && !text.isEmpty())
            badValue(f, text.left(16), rowNumber);
        f.setAsBytes(raw);
        return;
    }
    case Group::Text:
        break;
    }
    // Uses the untrimmed text, since blanks around it belong to the data. A number sent for a text
    // column arrives as written: 12.50 stays "12.50".
    f.setAsString(textOf(v));
}

// Looks through the compact JSON of the whole element, so the two marks may stand in names or in
// values. Both are needed and their case counts.
bool isErrorElement(const JsonNode& first)
{
    const QString text = first.toJson();
    return text.contains(QLatin1String("RESULT")) && text.contains(QLatin1String("error:"));
}

void loadStream(const QByteArray& bytes, plat::MemTable& table)
{
    // QBuffer wants a pointer to a non-const array; the copy shares its bytes with the original,
    // as nothing writes to it.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    table.LoadFromStream(buffer, plat::MemTable::StorageFormat::sfAuto);
}

// The start and length of each element of the JSON array that text holds, found by their
// brackets, braces and strings; false when text is not an array (also an unclosed one).
bool arrayElements(const QString& text, std::vector<std::pair<qsizetype, qsizetype>>& spans)
{
    // In [{"a":1}, 2] the spans are (1, 7) and (10, 1). Only the nesting is followed here; whether
    // an element is valid JSON shows when its span is parsed.
    spans.clear();
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto blank = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == QChar(0xFEFF);
    };
    while (i < n && blank(p[i]))
        ++i;
    if (i >= n || p[i] != u'[')
        return false;
    ++i;
    int depth = 0;
    bool inString = false;
    qsizetype start = -1;
    for (; i < n; ++i) {
        const QChar c = p[i];
        if (inString) {
            // Skips the character after a backslash, so that an escaped quote does not end the
            // string.
            if (c == u'\\')
                ++i;
            else if (c == u'"')
                inString = false;
            continue;
        }
        // An element starts at its first character that is neither blank nor a comma, nor the
        // bracket that closes the outer array.
        if (start < 0 && !blank(c) && c != u',' && !(depth == 0 && c == u']'))
            start = i;
        if (c == u'"') {
            inString = true;
        } else if (c == u'{' || c == u'[') {
            // Brackets and braces share one counter. A mismatch such as {] passes here and is
            // refused by parseJson later.
            ++depth;
        } else if (c == u'}' || (c == u']' && depth > 0)) {
            --depth;
        } else if (depth == 0 && (c == u',' || c == u']')) {
            // Nothing between two commas makes no span, so [1,,2] gives two elements and [] gives
            // none, though it still returns true.
            if (start >= 0) {
                qsizetype end = i;
                while (end > start && blank(p[end - 1]))
                    --end;
                spans.emplace_back(start, end - start);
            }
            start = -1;
            // Ends at the bracket that closes the outer array; what follows it is not looked at.
            if (c == u']')
                return true;
        }
    }
    return false;
}

} // namespace

QString encodeValue(const QString& value, const QString& what)
{
    return QString::fromLatin1(TAES256::toWire(value, what).toPercentEncoding());
}

// Puts a statement on one line for the address: each CR LF becomes a space, then blanks and
// control characters at both ends go. " SELECT *\r\nFROM T\r\n" becomes "SELECT * FROM T". A
// single line feed inside the text stays.
QString FixURLQuery(const QString& sql)
{
    QString text = sql;
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return encodeValue(text.mid(begin, end - begin), QStringLiteral("The SQL text"));
}

// The mark must lie within the first ten bytes, which leaves room for up to four bytes before it.
// A body of ten bytes or fewer is not taken for an error.
bool isErrorText(const QByteArray& body)
{
    return body.size() > 10 && body.left(10).contains("ERROR:");
}

// Each member gives a column: its name, and a value "type;size" such as "N;20", N being the type's
// ordinal. A size that is missing, negative or unreadable counts as 0, but an unknown type throws
// and leaves the table closed. The old definitions must go first, and CreateDataSet must come
// after the last Add.
void readHeader(const JsonNode& header, plat::MemTable& table, bool hidden)
{
    table.Close();
    table.FieldDefs().Clear();
    int columns = 0;
    for (const JsonMember& m : header.members) {
        const QStringList parts = textOf(m.second).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        bool ok = false;
        const int ordinal = parts.value(0).trimmed().toInt(&ok);
        bool known = false;
        const FieldType type = plat::fieldTypeFromOrdinal(ordinal, &known);
        if (!ok || !known)
            throw plat::Error(QStringLiteral("column %1: \"%2\" is not a type the reader knows")
                                  .arg(m.first, textOf(m.second)));
        const int size = parts.size() > 1 ? std::max(0, parts.at(1).trimmed().toInt()) : 0;
        table.FieldDefs().Add(m.first, type, size);
        ++columns;
    }
    if (hidden) {
        table.FieldDefs().Add(editStateField(), FieldType::ftSmallint);
        // One character longer than the mask that readReply fills in: three columns give a size of
        // 4 and the mask "000".
        table.FieldDefs().Add(editMaskField(), FieldType::ftString, columns + 1);
    }
    table.CreateDataSet();
}

// Matches by name, so the order of members does not matter and names the table lacks are passed
// over. Tracking columns sent by the server are ignored and set here to the unchanged state.
void readRow(const JsonNode& row, plat::MemTable& table, const QString& mask, int rowNumber)
{
    table.Append();
    try {
        for (const JsonMember& m : row.members) {
            plat::Field* f = table.FindField(m.first);
            if (!f || isChangeTracking(f->FieldName()))
                continue;
            store(*f, m.second, rowNumber);
        }
        if (plat::Field* state = table.FindField(editStateField())) {
            state->setAsInteger(0);
            if (plat::Field* m = table.FindField(editMaskField()))
                m->setAsString(mask);
        }
        table.Post();
    } catch (...) {
        // Gives up the half-filled row before the error goes on; otherwise the table would stay in
        // the middle of an insert.
        table.Cancel();
        throw;
    }
}

// Has three outcomes. True means the table is filled. False means a refusal by the server, with
// error set, or a reply that is no array or an empty one, with error left empty. Damage throws,
// and rows posted before the damaged one stay in the table.
bool readReply(const QByteArray& body, const ReplyForm& form, const TAES256* cipher,
    plat::MemTable& table, QString& error, const QString& what)
{
    error.clear();
    // Comes before the packed form is considered, since an error arrives as plain text and would
    // otherwise be fed to the cipher or the table loader.
    if (isErrorText(body)) {
        error = TAES256::fromWire(body);
        return false;
    }
    if (form.compress) {
        try {
            if (form.encrypted) {
                if (!cipher)
                    throw plat::Error(QStringLiteral("no cipher is set"));
                TAES256::DeCompressMemTable(table, cipher->DeCriptaStream(body));
            } else {
                loadStream(body, table);
            }
        } catch (const plat::Error& e) {
            throw plat::Error(QStringLiteral("%1: the reply cannot be read (a damaged reply or a "
                                             "wrong key): %2")
                                  .arg(what, e.message()));
        }
        return true;
    }
    const QString text = TAES256::fromWire(body);
    if (text.contains(QLatin1String("Internal Application Error"))) {
        error = QStringLiteral("Internal Application Error");
        return false;
    }
    // The rows are parsed one element at a time, so that a large reply is never held as a
    // whole tree.
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    if (!arrayElements(text, spans) || spans.empty())
        return false;
    // Parses one span on demand. Element 0 is the header, so the index in the message is also the
    // row's number, counted from 1.
    auto element = [&text, &what](size_t i, const std::pair<qsizetype, qsizetype>& span) {
        try {
            return parseJson(text.mid(span.first, span.second));
        } catch (const plat::Error& e) {
            throw plat::Error(QStringLiteral("%1: element %2 of the reply is damaged: %3")
                                  .arg(what)
                                  .arg(i)
                                  .arg(e.message()));
        }
    };
    const JsonNode header = element(0, spans.front());
    if (isErrorElement(header)) {
        error = header.toJson();
        return false;
    }
    try {
        readHeader(header, table, form.qvFormat);
        const QString mask(qsizetype(header.members.size()), QLatin1Char('0'));
        table.DisableControls();
        // Its destructor switches the controls back on when a row throws as well, so each
        // DisableControls gets its counterpart.
        struct Enable {
            plat::MemTable& t;
            ~Enable() { t.EnableControls(); }
        } enable { table };
        for (size_t i = 1; i < spans.size(); ++i)
            readRow(element(i, spans[i]), table, mask, int(i));
        table.First();
    } catch (const plat::Error& e) {
        // Errors from element already begin with the request's name; the others get it here, so
        // that it appears once.
        if (e.message().startsWith(what + QLatin1Char(':')))
            throw;
        throw plat::Error(QStringLiteral("%1: %2").arg(what, e.message()));
    }
    return true;
}

// Judges a reply that carries no table: it counts as success unless it shows one of the error
// forms.
bool judgeReply(const QByteArray& body, QString& error)
{
    const QString text = TAES256::fromWire(body);
    if (isErrorText(body)) {
        error = text.left(300).trimmed();
        return false;
    }
    if (text.contains(QLatin1String("Internal Application Error"))) {
        error = QStringLiteral("Internal Application Error");
        return false;
    }
    JsonNode doc;
    try {
        doc = parseJson(text);
    } catch (const plat::Error&) {
        return true; // a text reply of the server's own
    }
    if (doc.isArray() && !doc.items.empty() && isErrorElement(doc.items.front())) {
        const JsonNode& first = doc.items.front();
        // Prefers the bare text of the first member. That text is empty when the value is null, an
        // array or an object, and then the whole element is given instead.
        error = first.isObject() && !first.members.empty() ? first.members.front().second.text
                                                           : first.toJson();
        if (error.isEmpty())
            error = first.toJson();
        return false;
    }
    return true;
}

// The counterpart of readHeader: each field becomes "type;size" under its name. Members are
// appended, so header should come in empty.
void writeHeader(JsonNode& header, const plat::DataSet& data)
{
    header.kind = JsonNode::Kind::Object;
    for (const plat::Field* f : data.Fields()) {
        JsonNode v;
        v.kind = JsonNode::Kind::String;
        v.text = QStringLiteral("%1;%2").arg(int(f->DataType())).arg(f->Size());
        header.members.emplace_back(f->FieldName(), std::move(v));
    }
}

// Writes each group in the form store reads back. A null field keeps the new node's Null kind, so
// its name is still present in the row.
void writeRow(JsonNode& row, const plat::DataSet& data)
{
    row.kind = JsonNode::Kind::Object;
    for (const plat::Field* f : data.Fields()) {
        JsonNode v;
        if (!f->IsNull()) {
            switch (groupOf(f->DataType())) {
            case Group::Integer:
                v.kind = JsonNode::Kind::Number;
                v.text = QString::number(f->AsLargeInt());
                break;
            case Group::Float: {
                const double d = f->AsFloat();
                // JSON has no infinities: such a value travels as its text.
                v.kind = std::isfinite(d) ? JsonNode::Kind::Number : JsonNode::Kind::String;
                // Seventeen significant digits are enough to restore the same double: 0.1 goes out
                // as 0.10000000000000001.
                v.text = QLocale::c().toString(d, 'g', 17);
                break;
            }
            case Group::Boolean:
                v.kind = JsonNode::Kind::Bool;
                v.text = f->AsBoolean() ? QStringLiteral("true") : QStringLiteral("false");
                break;
            case Group::Date:
                v.kind = JsonNode::Kind::String;
                v.text = f->AsDate().toString(Qt::ISODate);
                break;
            case Group::Time:
                v.kind = JsonNode::Kind::String;
                v.text = f->AsTime().toString(Qt::ISODateWithMs);
                break;
            case Group::DateTime:
                v.kind = JsonNode::Kind::String;
                v.text = f->AsDateTime().toString(Qt::ISODateWithMs);
                break;
            case Group::Bytes:
                v.kind = JsonNode::Kind::String;
                v.text = QString::fromLatin1(f->AsBytes().toBase64());
                break;
            case Group::Text:
                v.kind = JsonNode::Kind::String;
                v.text = f->AsString();
                break;
            }
        }
        row.members.emplace_back(f->FieldName(), std::move(v));
    }
}

// Collects the first member's text of each object, whatever its name: [{"N":"A"},{"N":"B"}] gives
// A and B. Unlike readReply it throws on a server error; a reply that is not JSON or not an array
// gives an empty list.
QStringList readList(const QByteArray& body, const QString& what)
{
    const QString text = TAES256::fromWire(body);
    if (isErrorText(body) || text.contains(QLatin1String("Internal Application Error")))
        throw plat::Error(QStringLiteral("%1: %2").arg(what, text.left(300)));
    JsonNode doc;
    try {
        doc = parseJson(text);
    } catch (const plat::Error&) {
        return {};
    }
    QStringList names;
    if (!doc.isArray())
        return names;
    if (!doc.items.empty() && isErrorElement(doc.items.front()))
        throw plat::Error(QStringLiteral("%1: %2").arg(what, doc.items.front().toJson()));
    for (const JsonNode& item : doc.items)
        if (item.isObject() && !item.members.empty())
            names << item.members.front().second.text;
    return names;
}

} // namespace remotetable
