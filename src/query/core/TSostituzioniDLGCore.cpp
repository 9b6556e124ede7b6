/*
 * Replaces table names in an SQL text by templates with placeholders and gives each table an
 * alias. The keyword templates are read from a text file when the object is made. The propose
 * methods then fill Rows with search and replace pairs, counting aliases in AliasCount, and
 * ProposeForTables also collects the placeholder values in Values. Apply is static and takes the
 * rows as an argument, so they can be changed between proposal and use. It runs them in order and
 * marks what each one inserted, so that later rows leave it alone.
 */
#include "query/core/TSostituzioniDLGCore.h"

#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <utility>

namespace {

// AliasOf takes more than letters from this string: its length decides where numbered aliases
// begin, and its last letter is their prefix.
const QString kSubstitutionAliases = QStringLiteral("ABCDEFGHILMNOPQRSTZWXKJ");

// The full stop is left out on purpose: it ends a name, and replaceWholeNamesIn tests for it
// separately in front of a match.
bool isSubstitutionNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

} // namespace

QString TSostituzioniDLGCore::DefaultTemplateFile()
{
    const QString folder = plat::Folders::macroDir();
    const QString name = QStringLiteral("substitution.txt");
    const QString found = plat::findFileCaseInsensitive(folder, name);
    // Without a match the plain path is returned although no such file was found; LoadTemplates
    // then gives an empty list.
    return found.isEmpty() ? plat::joinPath(folder, name) : found;
}

QList<SubstitutionTemplate> TSostituzioniDLGCore::LoadTemplates(const QString& path)
{
    QList<SubstitutionTemplate> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString content = utf8(f.readAll());
    for (const QString& raw : content.split(u'\n')) {
        // Trimming also removes the carriage return left by Windows line ends.
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // The first equals sign divides the line, so a template may contain more of them. A line
        // with none, or with nothing before it, is skipped.
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        // The keyword is upper-cased because TemplateOf looks for it in an upper-cased name.
        SubstitutionTemplate t { line.left(eq).trimmed().toUpper(), line.mid(eq + 1).trimmed() };
        if (!t.Template.isEmpty())
            out << t;
    }
    return out;
}

TSostituzioniDLGCore::TSostituzioniDLGCore()
    : TSostituzioniDLGCore(LoadTemplates(DefaultTemplateFile()))
{
}

TSostituzioniDLGCore::TSostituzioniDLGCore(QList<SubstitutionTemplate> templates)
    : m_templates(std::move(templates))
{
    // The placeholders "+" writes come from the table itself: the first keyword with a
    // trailing placeholder gives both.
    for (const SubstitutionTemplate& t : m_templates) {
        // "<A>TAB<B>" gives "<A>" and "<B>"; a template that ends with its keyword is passed over.
        const qsizetype gt = t.Template.indexOf(u'>');
        const qsizetype lt = gt < 0 ? -1 : t.Template.indexOf(u'<', gt + 1);
        if (lt < 0)
            continue;
        m_secondLeading = t.Template.left(gt + 1);
        m_trailing = t.Template.mid(lt);
        break;
    }
}

// Index 22 gives "J", 23 gives "J0" and 24 gives "J1"; a negative index is taken as 0 and gives
// "A".
QString TSostituzioniDLGCore::AliasOf(int index)
{
    const int letters = int(kSubstitutionAliases.size());
    if (index < letters)
        return QString(kSubstitutionAliases.at(std::max(index, 0)));
    return QString(kSubstitutionAliases.back()) + QString::number(index - letters);
}

QString TSostituzioniDLGCore::TemplateOf(const QString& name) const
{
    QString kept = name.toUpper();
    const qsizetype dot = kept.indexOf(u'.');
    if (dot >= 0)
        kept = kept.left(dot);
    // The keyword may stand anywhere in the name and the first hit wins, so a longer keyword has
    // to come in the file before a shorter one it contains.
    for (const SubstitutionTemplate& t : m_templates)
        if (!t.Keyword.isEmpty() && kept.contains(t.Keyword))
            return t.Template;
    return kept;
}

// For "AZ1CLIENTI01" and "<DITTA>CLIENTI<ANNO>" the keyword is found at 3, which adds
// "<DITTA>=AZ1" and "<ANNO>=01". A template without placeholders, such as the bare name TemplateOf
// returns when no keyword fits, adds nothing.
void TSostituzioniDLGCore::AddPlaceholderValues(const QString& name, const QString& templ)
{
    const qsizetype gt = templ.indexOf(u'>');
    if (gt < 0)
        return;
    const QString leading = templ.left(gt + 1);
    const QString rest = templ.mid(gt + 1);
    const qsizetype lt = rest.indexOf(u'<');
    const QString trailing = lt < 0 ? QString() : rest.mid(lt);
    const QString keyword = lt < 0 ? rest : rest.left(lt);
    if (keyword.isEmpty())
        return;
    const qsizetype at = name.indexOf(keyword);
    if (at < 0)
        return;
    // The line is written even with an empty value, as when the name begins with the keyword, and
    // tables sharing a placeholder each add their own.
    Values << leading + u'=' + name.left(at);
    if (!trailing.isEmpty())
        Values << trailing + u'=' + name.mid(at + keyword.size());
}

void TSostituzioniDLGCore::ProposeForTables(
    const QList<SubstitutionTable>& tables, const QString& text)
{
    AliasCount = 0;
    Rows.clear();
    Values.clear();
    for (qsizetype i = tables.size() - 1; i >= 0; --i) {
        const QString name = tables[i].TableName;
        const QString quoted = u'\'' + name + u'\'';
        // A name the text writes in quotes is searched so and its template kept in quotes;
        // the placeholders stand for parts of the name itself, inside the quotes.
        const bool inQuotes = text.contains(quoted);
        // A single quoted occurrence is enough to make all three rows of this table search for the
        // quoted form.
        const QString s = inQuotes ? quoted : name;
        const QString alias = NextAlias();
        const QString templ = TemplateOf(tables[i].RequestedName);
        const QString written = inQuotes ? u'\'' + templ + u'\'' : templ;
        // Must come before the bare name: that also matches in front of a full stop, and
        // "CLIENTI.COD" would become the template and alias followed by ".COD".
        Rows << SubstitutionRow { s + u'.', alias + u'.' };
        Rows << SubstitutionRow { s, written + u' ' + alias };
        Rows << SubstitutionRow { s + u' ' + alias, written + u' ' + alias };
        AddPlaceholderValues(name, templ);
        ++AliasCount;
    }
}

void TSostituzioniDLGCore::ProposeForModel(const TQueryManagerQV& model, const QString& text)
{
    QList<SubstitutionTable> tables;
    for (const auto& w : model.GetFormTable())
        tables << SubstitutionTable { w->TableName, w->RequestedName };
    ProposeForTables(tables, text);
}

// Appends to the existing rows and takes the next free alias, unlike ProposeForTables, which
// starts afresh.
void TSostituzioniDLGCore::ProposeForTable(const QString& name)
{
    if (name.isEmpty())
        return;
    const QString alias = NextAlias();
    Rows << SubstitutionRow { name + u'.', alias + u'.' };
    Rows << SubstitutionRow { name, name + u' ' + alias };
    ++AliasCount;
    // Has the same search text as the row before it, and Apply uses the first such row, so this
    // one takes effect only once the earlier one is deleted.
    Rows << SubstitutionRow { name, m_secondLeading + name + m_trailing };
}

// AliasCount stays as it is, so the alias of a deleted row is not handed out again.
void TSostituzioniDLGCore::DeleteRow(int index)
{
    if (index >= 0 && index < Rows.size())
        Rows.removeAt(index);
}

namespace {

// Every whole-name occurrence of search outside the protected characters of text replaced;
// what is put in is protected in its turn.
void replaceWholeNamesIn(
    QString& text, QByteArray& fixed, const QString& search, const QString& replacement)
{
    // An empty search text has no first or last character to test, and it would be found at every
    // position without the loop moving on.
    if (search.isEmpty())
        return;
    // An edge is tested only if it is a name character itself: "CLIENTI." may be followed by a
    // column name, while "CLIENTI" does not match in "CLIENTI_OLD".
    const bool checkBefore = isSubstitutionNameChar(search.front());
    const bool checkAfter = isSubstitutionNameChar(search.back());
    QString out;
    QByteArray outFixed;
    qsizetype from = 0;
    qsizetype at = text.indexOf(search, from);
    while (at >= 0) {
        const qsizetype end = at + search.size();
        bool whole = (!checkBefore || at == 0
                         || (!isSubstitutionNameChar(text.at(at - 1)) && text.at(at - 1) != u'.'))
            && (!checkAfter || end == text.size() || !isSubstitutionNameChar(text.at(end)));
        // fixed holds one byte for each character of text, so the two must keep the same length. A
        // match touching even one protected character is refused.
        for (qsizetype i = at; whole && i < end; ++i)
            whole = fixed.at(i) == 0;
        if (!whole) {
            // Goes on one character further, not after the refused match, since a valid one may
            // begin inside it. The skipped text is copied later because from does not move.
            at = text.indexOf(search, at + 1);
            continue;
        }
        out += QStringView(text).mid(from, at - from);
        outFixed += fixed.mid(from, at - from);
        out += replacement;
        outFixed += QByteArray(replacement.size(), 1);
        from = end;
        at = text.indexOf(search, end);
    }
    out += QStringView(text).mid(from);
    outFixed += fixed.mid(from);
    text = out;
    fixed = outFixed;
}

} // namespace

QString TSostituzioniDLGCore::ReplaceWholeName(
    const QString& text, const QString& search, const QString& replacement)
{
    QString out = text;
    QByteArray fixed(text.size(), 0);
    replaceWholeNamesIn(out, fixed, search, replacement);
    return out;
}

QString TSostituzioniDLGCore::Apply(const QString& text, const QList<SubstitutionRow>& rows)
{
    // Later rows work on the text as earlier rows left it, but never inside what an earlier
    // row put in: "T" -> "<DITTA>T A" followed by "T A" -> "<DITTA>T A" would otherwise
    // write the placeholder twice, and a second row of the same search text would replace
    // the first one's result again.
    QString out = text;
    // The marks last across all rows; ReplaceWholeName starts with fresh ones on each call.
    QByteArray fixed(text.size(), 0);
    for (const SubstitutionRow& row : rows) {
        QString replacement = row.Replace;
        for (const SubstitutionRow& first : rows)
            if (first.Search == row.Search) {
                replacement = first.Replace;
                break;
            }
        // With rows "T." to "A." and "T" to "<D>T A", the text "SELECT T.X FROM T" becomes "SELECT
        // A.X FROM T" and then "SELECT A.X FROM <D>T A".
        replaceWholeNamesIn(out, fixed, row.Search, replacement);
    }
    return out;
}
