// The SQL text helpers of the endpoint: row-limit clauses, table-name quoting for the SQL
// editor, substitution of project variables, saved-query variables and record values, the
// cleaning of names into identifiers and the dialect code of the schema-script generator.
// They keep no state; each reads the kind members and returns a new text.
//
// Substitution is the feature (a query is written with variable names in it), but a value
// that lands inside a string literal of the statement is escaped as a literal, so that a
// value such as O'Neil cannot end the literal early and turn the rest into SQL.

#include "endpoints/core/ImporterShared.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/QueryModelLink.h"
#include "endpoints/core/TImporter.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/StringUtils.h"
#include "platform/rtl/TextMarks.h"
#include "platform/ui/LangText.h"

#include <utility>
#include <vector>

namespace {

// A caption restored whole from a settings line keeps the line's other fields behind
// U+0004; only the caption in front names the kind.
QString kindCaption(const QString& tipoDriver)
{
    const qsizetype cut = tipoDriver.indexOf(plat::marks::TokenEnd);
    return cut < 0 ? tipoDriver : tipoDriver.left(cut);
}

// The lexical rules of the SQL the endpoint's text goes to: the driver's on a database
// connection, SQLite's for the file kinds (local SQL), the default ones for the remote
// table server.
plat::SqlSyntax syntaxOf(const TImporter& imp)
{
    if (imp.FileKind() == endpoint::Kind::Remote)
        return plat::SqlSyntax {};
    if (imp.DriverKind() == endpoint::Driver::Connection)
        return plat::sqlSyntaxOf(imp.DriverID);
    return plat::sqlSyntaxOf(plat::DriverKind::SQLite);
}

using Ranges = std::vector<std::pair<qsizetype, qsizetype>>;

bool inside(const Ranges& ranges, qsizetype pos)
{
    for (const auto& [begin, end] : ranges)
        if (pos > begin && pos < end)
            return true;
    return false;
}

// The value as the body of a string literal of that syntax.
QString asLiteralBody(const QString& value, const plat::SqlSyntax& syntax)
{
    QString out = value;
    if (syntax.backslashEscapes)
        out.replace(u'\\', QStringLiteral("\\\\"));
    out.replace(u'\'', QStringLiteral("''"));
    return out;
}

// What a substitution does inside a string literal: puts the value there as a literal body,
// or leaves the literal as it stands (a table's name written in a literal is data).
enum class InLiterals { Escape, Keep };

// Replaces the occurrences of search (case-sensitive; with wholeNames only where it stands
// as a whole name, ProjectLink::IndexOfVarName) by value, searching on behind the inserted
// text.
QString substitute(const QString& text, const QString& search, const QString& value,
    const plat::SqlSyntax& syntax, bool wholeNames, InLiterals inLiterals = InLiterals::Escape)
{
    if (search.isEmpty())
        return text;
    const auto next = [&](qsizetype from) {
        return wholeNames ? ProjectLink::IndexOfVarName(text, search, from)
                          : text.indexOf(search, from, Qt::CaseSensitive);
    };
    qsizetype hit = next(0);
    if (hit < 0)
        return text;
    const Ranges literals = plat::sqlLiteralRanges(text, syntax);
    const QString escaped = asLiteralBody(value, syntax);
    QString out;
    qsizetype from = 0;
    while (hit >= 0) {
        out += QStringView(text).mid(from, hit - from);
        if (!inside(literals, hit))
            out += value;
        else if (inLiterals == InLiterals::Escape)
            out += escaped;
        else
            out += QStringView(text).mid(hit, search.size());
        from = hit + search.size();
        hit = next(from);
    }
    out += QStringView(text).mid(from);
    return out;
}

// The project variables put into text: every whole-name occurrence of each, in name order.
QString substituteVariables(const TImporter& imp, const QString& text)
{
    if (!imp.ImportManager || text.isEmpty())
        return text;
    const plat::SqlSyntax syntax = syntaxOf(imp);
    QString out = text;
    for (const auto& [name, stored] : imp.ImportManager->GetMapVarSost()) {
        const QString value = ProjectLink::VarValue(stored);
        if (name == value)
            continue;
        out = substitute(out, name, value, syntax, true);
    }
    return out;
}

bool holdsDotOrBlank(const QString& name)
{
    return name.contains(u'.') || name.contains(u' ');
}

QString replaceEach(QString s, const QString& chars, QChar by)
{
    for (QChar& c : s)
        if (chars.contains(c))
            c = by;
    return s;
}

} // namespace

int ImporterCore::AsLimit(QString& clause, int rows)
{
    struct Limit {
        const char* caption;
        const char* prefix;
        int code;
    };
    static const Limit kLimits[] = {
        { "Firebird Native", "FIRST ", 1 },
        { "MS SQLSERVER Native", "TOP ", 1 },
        { "MS Access Native", "TOP ", 1 },
        { "Oracle Native", "ROWNUM <=", 2 },
        { "Interbase Native", "FIRST ", 1 },
        { "MYSQL Native", "LIMIT ", 3 },
        { "SQLLite Native", "LIMIT ", 3 },
        { "PostgreSQL Native", "LIMIT ", 3 },
    };
    const QString caption = kindCaption(TipoDriver);
    for (const Limit& l : kLimits) {
        if (caption == QLatin1String(l.caption)) {
            clause = QLatin1String(l.prefix) + QString::number(rows);
            return l.code;
        }
    }
    int code = -1;
    if (caption == QLatin1String("REST BRENVALE") && RemoteAsLimit)
        RemoteAsLimit(self(), clause, code, rows);
    return code;
}

QString ImporterCore::FixTableName(const QString& name) const
{
    if (name.isEmpty())
        return name;
    if (FileKind() == endpoint::Kind::Remote) {
        // The remote server reads its own dialect, in which apostrophes delimit a name.
        if (holdsDotOrBlank(name) && !name.contains(u'\''))
            return u'\'' + name + u'\'';
        return name;
    }
    const plat::SqlSyntax syntax = syntaxOf(self());
    if (DriverKind() == endpoint::Driver::Connection) {
        // A dot separates schema and table here, so only the parts with a blank need quotes.
        QStringList parts = plat::splitQualifiedName(syntax, name);
        bool changed = false;
        for (QString& part : parts) {
            if (part.contains(u' ') && !plat::isQuotedIdentifier(syntax, part)) {
                part = plat::quoteIdentifier(syntax, part);
                changed = true;
            }
        }
        return changed ? parts.join(u'.') : name;
    }
    if (holdsDotOrBlank(name) && !plat::isQuotedIdentifier(syntax, name))
        return plat::quoteIdentifier(syntax, name);
    return name;
}

QString ImporterCore::RestoreTableName(const QString& name) const
{
    QString out = name;
    if (FileKind() != endpoint::Kind::Remote && !out.isEmpty()) {
        const plat::SqlSyntax syntax = syntaxOf(self());
        QStringList parts = plat::splitQualifiedName(syntax, out);
        bool quoted = false;
        for (QString& part : parts) {
            if (plat::isQuotedIdentifier(syntax, part)) {
                part = plat::unquoteIdentifier(syntax, part);
                quoted = true;
            }
        }
        if (quoted)
            out = parts.join(u'.');
    }
    // Names typed or stored between apostrophes; each end is looked at on its own.
    if (out.startsWith(u'\''))
        out.remove(0, 1);
    if (out.endsWith(u'\''))
        out.chop(1);
    return out;
}

QString ImporterCore::FixTableNameVarSost(const QString& text) const
{
    return substituteVariables(self(), text);
}

QString ImporterCore::FixMacro(const QStringList* schema, const QString& sql) const
{
    Q_UNUSED(schema);
    const plat::SqlSyntax syntax = syntaxOf(self());
    QString out = sql;
    for (const auto& [key, p] : MapParamQuery) {
        Q_UNUSED(key);
        if (p.Tipo == 1) {
            // A table of the query is named as local SQL names it. It is renamed wherever it
            // stands as a whole name (before a field's ".", a blank, a quote, a line end or
            // the end of the text), never inside a longer name or a string literal: a name
            // missed here would let the query run on the old table without a word.
            const QString from = FixName(p.Testo);
            if (from.isEmpty())
                continue;
            out = substitute(out, from, FixName(p.Valore), syntax, true, InLiterals::Keep);
        } else if (p.Tipo == 2) {
            out = substitute(out, p.Testo, p.Valore, syntax, false);
        }
    }
    return substituteVariables(self(), out);
}

void ImporterCore::QueryManagerQV1FixNameTable(QObject* Sender, QString& sTableName) const
{
    Q_UNUSED(Sender);
    // Only the table the variable was made for is renamed: the query's other tables keep
    // their names.
    for (const auto& [key, p] : MapParamQuery) {
        Q_UNUSED(key);
        if (p.Tipo != 1 || p.Testo.isEmpty())
            continue;
        if (sTableName.compare(p.Testo, Qt::CaseInsensitive) == 0
            || (!FixName(sTableName).isEmpty() && FixName(sTableName) == FixName(p.Testo))) {
            sTableName = p.Valore;
            return;
        }
    }
}

QString ImporterHelpers::RemoteTableName(const QString& name)
{
    const plat::SqlSyntax standard;
    const QStringList parts = plat::splitQualifiedName(standard, name.trimmed());
    QStringList quoted;
    for (const QString& part : parts) {
        const QString bare = plat::unquoteIdentifier(standard, part);
        bool control = false;
        for (const QChar c : bare)
            control = control || c.unicode() < 0x20;
        if (bare.trimmed().isEmpty() || control)
            throw plat::Error(
                plat::txt("TImporter_NotTableName", "\"%1\" non è un nome di tabella").arg(name));
        quoted << plat::quoteIdentifierIfNeeded(standard, bare);
    }
    if (quoted.isEmpty())
        throw plat::Error(plat::txt("TImporter_RemoteNoName", "La tabella remota non ha un nome"));
    return quoted.join(QLatin1Char('.'));
}

void ImporterCore::LinkFixNameTable(bool on) const
{
    if (!QueryManager)
        return;
    if (on)
        QueryManager->SetOnFixNameTable(
            [this](QObject* sender, QString& name) { QueryManagerQV1FixNameTable(sender, name); });
    else
        QueryManager->SetOnFixNameTable({});
}

QString ImporterCore::MergeFields(plat::DataSet* dataSet, const QString& text) const
{
    if (!dataSet || !text.contains(u'<'))
        return text;
    // One pass over the text, so that a value holding another field's placeholder is
    // inserted as it is.
    std::vector<std::pair<QString, const plat::Field*>> placeholders;
    for (const plat::Field* f : dataSet->Fields())
        placeholders.emplace_back(u'<' + plat::AnsiUpperCase(f->FieldName()) + u'>', f);
    QString out;
    qsizetype pos = 0;
    while (pos < text.size()) {
        bool replaced = false;
        if (text.at(pos) == u'<') {
            for (const auto& [placeholder, field] : placeholders) {
                if (QStringView(text).mid(pos).startsWith(placeholder, Qt::CaseSensitive)) {
                    out += field->AsString();
                    pos += placeholder.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out += text.at(pos++);
    }
    return out;
}

QString ImporterHelpers::FixName(const QString& name)
{
    QString out = name;
    const qsizetype dot = out.indexOf(u'.');
    if (dot >= 0)
        out.truncate(dot);
    out = replaceEach(out, QStringLiteral(" -'"), u'_');
    if (!out.isEmpty() && out.at(0) >= u'0' && out.at(0) <= u'9')
        out = u'T' + plat::Trim(out);
    return out;
}

QString ImporterHelpers::FixFieldName(const QString& name)
{
    QString out = name;
    out.remove(u'"');
    return replaceEach(out, QStringLiteral(" .;&%:()[]*/!"), u'_');
}

QString ImporterHelpers::FixNomeField(const QString& name)
{
    return replaceEach(name, QStringLiteral(" \\/"), u'_');
}

QString ImporterHelpers::CheckFieldName(QString name)
{
    if (name == QLatin1String("%"))
        name = QStringLiteral("PERC");
    name.replace(u'.', u'_');
    return plat::AnsiUpperCase(name);
}

QString ImporterCore::GetTraslateExt() const
{
    static const std::pair<const char*, const char*> kDialects[] = {
        { "Firebird Native", "FB" },
        { "MS SQLSERVER Native", "MSSQL" },
        { "Oracle Native", "Ora" },
        { "Interbase Native", "IB" },
        { "MYSQL Native", "MySQL" },
        { "SQLLite Native", "SQLite" },
    };
    const QString caption = kindCaption(TipoDriver);
    for (const auto& [c, code] : kDialects)
        if (caption == QLatin1String(c))
            return QString::fromLatin1(code);
    return QString();
}
