/*
 * Repeats a template for each record of a dataset and fills the names between "#" marks with
 * escaped field values. expandRecordScript walks the records and supplies a lookup on the current
 * one; expandTemplateLine finds the marks and passes each value through literalText.
 */
#include "dbobjects/core/RecordScript.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

namespace dbobjects {

QString literalText(const QString& value, const plat::SqlSyntax& syntax)
{
    QString out = value;
    if (syntax.backslashEscapes)
        out.replace(u'\\', QStringLiteral("\\\\"));
    out.replace(u'\'', QStringLiteral("''"));
    return out;
}

QString expandTemplateLine(const QString& line,
    const std::function<QString(const QString& name)>& lookup, const plat::SqlSyntax& syntax)
{
    QString out;
    qsizetype pos = 0;
    while (pos < line.size()) {
        const qsizetype open = line.indexOf(u'#', pos);
        const qsizetype close = open < 0 ? -1 : line.indexOf(u'#', open + 1);
        // Marks pair from left to right. With X holding 5, "a#X#b#c" becomes "a5b#c": the last
        // mark has no partner, so the rest is copied as it stands.
        if (close < 0) {
            out += QStringView(line).mid(pos);
            break;
        }
        out += QStringView(line).mid(pos, open - pos);
        const QString name = line.mid(open + 1, close - open - 1);
        // "##" names no field, so it vanishes without a lookup.
        const QString value = name.isEmpty() ? QString() : lookup(name);
        if (!value.isNull())
            out += literalText(value, syntax);
        pos = close + 1;
    }
    return out;
}

void expandRecordScript(const QStringList& templateLines, plat::DataSet& dataSet,
    const plat::SqlSyntax& syntax, QStringList& out, const std::function<void(int record)>& step)
{
    const auto lookup = [&dataSet](const QString& name) {
        const plat::Field* f = dataSet.FindField(name);
        if (!f)
            return QString();
        const QString v = f->AsString();
        // A null string is kept for unknown names, so a field's null text is turned into an empty
        // one.
        return v.isNull() ? QStringLiteral("") : v;
    };
    dataSet.First();
    int record = 0;
    while (!dataSet.Eof()) {
        for (const QString& line : templateLines)
            out << (line.contains(u'#') ? expandTemplateLine(line, lookup, syntax) : line);
        // The cursor moves on before step runs, so step already sees the next record, or the end.
        dataSet.Next();
        if (step)
            step(++record);
    }
}

} // namespace dbobjects
