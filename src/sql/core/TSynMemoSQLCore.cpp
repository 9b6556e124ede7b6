/*
 * Fills the table and field lists for SQL completion, decides from the text at the caret whether a
 * list opens, and turns a choice into the text to insert and the next caret move. Outside local
 * SQL, names are recognised through TableList, so it has to be filled first. A recognised table
 * becomes CurrentTable, and UpdateFiels then rebuilds the field list for it. Two flags carry a
 * decision to a later call: TableBeforeCaret from FieldxecuteNoControl to FieldCompletion, and
 * BracketFunction from FieldCompletion to AfterFieldCompletion. The static helpers for names,
 * dates and brackets keep no state.
 */
#include "sql/core/TSynMemoSQLCore.h"

#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "query/core/QuerySqlNames.h"
#include "query/core/TGeneric.h"
#include "query/core/TQueryManagerQV.h"
#include "sql/core/SqlHighlightRules.h"

namespace {

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

QString quoted(const QString& name, QChar q)
{
    // A quote inside the name is doubled, so the name can never close the quotes early.
    QString inner = name;
    // With a double quote as q, the name a"b becomes a""b here and "a""b" once wrapped.
    inner.replace(q, QString(2, q));
    return q + inner + q;
}

// The dataset the endpoint has open: a file kind's table, else the database query.
plat::DataSet* openDataSetOf(TImporter* imp)
{
    if (!imp)
        return nullptr;
    // A file's table wins when both are open. A closed dataset is passed over, so the caller gets
    // either an active one or nullptr.
    if (imp->DataSet && imp->DataSet->Active())
        return imp->DataSet;
    if (imp->Query && imp->Query->Active())
        return imp->Query;
    return nullptr;
}

QStringList fieldNames(const plat::DataSet& ds)
{
    QStringList names;
    for (const plat::Field* f : ds.Fields())
        names << f->FieldName();
    return names;
}

} // namespace

TSynMemoSQLCore::TSynMemoSQLCore()
{
    // Clear leaves a Title alone, so the table list keeps this one, while the first fill of the
    // field list replaces its title with one that ends in CurrentTable.
    TableProposal.Title = plat::txt("TSynMemoSQL_ChooseTable", "Seleziona tabella");
    FieldProposal.Title = plat::txt("TSynMemoSQL_ChooseField", "Seleziona Field");
}

bool TSynMemoSQLCore::UseLocalSQL() const
{
    return QueryManagerQV && QueryManagerQV->UseLocalSQL;
}

// The result is borrowed from the model's query list: use it at once and do not keep it, since the
// source may be removed later.
const TGeneric* TSynMemoSQLCore::localSource(const QString& word) const
{
    if (!UseLocalSQL() || word.isEmpty())
        return nullptr;
    for (const auto& g : QueryManagerQV->GetQueryList())
        if (g->Name == word || g->SQLName == word)
            return g.get();
    return nullptr;
}

// ---- Items ----

QString TSynMemoSQLCore::tableItem(const QString& kind, const QString& name) const
{
    // This is display text only. The plain name is handed to Add separately, so none of this
    // markup reaches the SQL.
    return QStringLiteral("\\color{") + KindColor + QStringLiteral("}") + kind
        + QStringLiteral("  \t\\column{}\\color{") + TextColor + QStringLiteral("}\\style{+B}")
        + name + QStringLiteral("\\style{-B}");
}

QString TSynMemoSQLCore::fieldItem(const QString& kindWord, const QString& name) const
{
    return QStringLiteral("\\color{") + KindColor + QStringLiteral("}") + kindWord
        + QStringLiteral("\\color{clOlive} ") + CurrentTable
        + QStringLiteral("  \\column{}\\color{") + TextColor + QStringLiteral("}\\style{+B}") + name
        + QStringLiteral("\\style{-B}");
}

// ---- Filling ----

void TSynMemoSQLCore::FitTable(TImporter* importer)
{
    // Importer must be set before the other overload runs, because that one reads it to fetch the
    // sequences. The cache is keyed by table name alone, so entries from an earlier endpoint would
    // answer for a table of the same name in the new one.
    Importer = importer;
    m_fieldCache.clear();
    FitTable(
        importer && importer->GetListTable() ? importer->GetListTable()->Strings() : QStringList());
}

void TSynMemoSQLCore::FitTable(const QStringList& names)
{
    TableList.Clear();
    TableList.AddStrings(names);
    TableProposal.Clear();
    for (const QString& name : TableList.Strings())
        TableProposal.Add(tableItem(QStringLiteral("TableName"), name), name);
    // Sequences go into the proposal but not into TableList. Choosing one therefore inserts its
    // name without making it CurrentTable, unless a table has that name too.
    if (Importer && Importer->Connection && Importer->Connection->Connected()) {
        QStringList sequences;
        try {
            sequences = Importer->Connection->GetGeneratorNames({}, {});
        } catch (const plat::Error&) {
            // A database that cannot list its sequences offers its tables only.
        }
        for (const QString& name : sequences)
            TableProposal.Add(tableItem(QStringLiteral("Generator"), name), name);
    }
}

QStringList TSynMemoSQLCore::FieldNamesOf(const QString& table)
{
    // Upper-casing the key lets Orders and ORDERS share one entry, so the second spelling is
    // answered without asking the endpoint.
    const QString key = table.toUpper();
    const auto found = m_fieldCache.constFind(key);
    if (found != m_fieldCache.constEnd())
        return *found;
    QStringList names;
    if (Importer) {
        try {
            // An open connection is asked with the name RestoreTableName gives back. Without one
            // the endpoint itself is asked, with the name as it was passed in.
            if (Importer->Connection && Importer->Connection->Connected())
                names = Importer->Connection->GetFieldNames(
                    {}, {}, Importer->RestoreTableName(table));
            else
                Importer->GetFieldNames(table, names);
        } catch (const plat::Error&) {
            // A table the endpoint cannot describe has no fields to offer.
            names.clear();
        }
    }
    // An empty answer is stored too, even after an error, so a table that failed is not asked
    // again until FitTable is called with an importer. The overload that takes names leaves the
    // cache as it is.
    m_fieldCache.insert(key, names);
    return names;
}

void TSynMemoSQLCore::FitFields(CompletionProposal& proposal, const QStringList& names) const
{
    proposal.Clear();
    proposal.Title = plat::txt("TSynMemoSQL_ChooseFieldOf", "Seleziona Field:") + CurrentTable;
    for (const QString& name : names)
        proposal.Add(fieldItem(QStringLiteral("Field "), name), name);
}

void TSynMemoSQLCore::FitFields()
{
    // A linked grid takes precedence over the endpoint. When neither gives a dataset, the lists
    // keep their earlier content.
    plat::DataSet* ds = DBGrid ? DBGrid : openDataSetOf(Importer);
    if (!ds)
        return;
    // The overload called below is const and fills only the proposal. FieldList has to be refilled
    // here as well, because FieldCompletion uses it to tell fields from other items.
    FieldList.Clear();
    FieldList.AddStrings(fieldNames(*ds));
    FitFields(FieldProposal, FieldList.Strings());
}

void TSynMemoSQLCore::FitFieldTable(
    plat::DataSet* dataSet, CompletionProposal& proposal, const QStringList* names)
{
    proposal.Clear();
    proposal.Title = plat::txt("TSynMemoSQL_ChooseFieldOf", "Seleziona Field:") + CurrentTable;
    // This item is left out of FieldList, so with auto-fit on FieldCompletion inserts it as it
    // stands, without a table prefix.
    if (!DBGrid && Importer && Importer->FileKind() == endpoint::Kind::Firebase)
        proposal.Add(QStringLiteral("FIRE_ID"), QStringLiteral("'{FIRE_ID}'"));
    FieldList.Clear();
    // A names pointer to an empty list still counts as given: the dataset is then not consulted
    // and no fields are offered.
    const QStringList list = names ? *names : (dataSet ? fieldNames(*dataSet) : QStringList());
    FieldList.AddStrings(list);
    for (const QString& name : list)
        proposal.Add(fieldItem(QStringLiteral("Field    "), name), name);
    // The blank entry means the list holds at least one item, even for a table without fields.
    proposal.Add(QStringLiteral(" "), QStringLiteral(" "));
}

void TSynMemoSQLCore::FitFieldTable(CompletionProposal& proposal) const
{
    // Title is not copied, so the target list keeps its own.
    proposal.ItemList = FieldProposal.ItemList;
    proposal.InsertList = FieldProposal.InsertList;
}

void TSynMemoSQLCore::UpdateFiels()
{
    if (Importer && !CurrentTable.isEmpty() && !DBGrid) {
        // The endpoint answers first. An empty answer is accepted only when there is no model;
        // otherwise the search goes on among the model's sources below.
        const QStringList names = FieldNamesOf(CurrentTable);
        // A local table of a file source is known to the model only.
        if (!names.isEmpty() || !QueryManagerQV) {
            FitFieldTable(nullptr, FieldProposal, &names);
            return;
        }
    }
    if (!QueryManagerQV || CurrentTable.isEmpty())
        return;
    const QString quoted = QLatin1Char('\'') + CurrentTable + QLatin1Char('\'');
    // Each match clears and refills the list, so if several sources match, the fields of the last
    // one remain. If none does, the previous list stays.
    for (const auto& g : QueryManagerQV->GetQueryList()) {
        const QString sqlName = g->GetTableName(UseLocalSQL());
        if ((sqlName == CurrentTable || sqlName == quoted || g->Name == CurrentTable)
            && g->GetDataSet())
            FitFieldTable(g->GetDataSet(), FieldProposal, nullptr);
    }
}

void TSynMemoSQLCore::AddFunction(
    const QString& caption, const QString& insert, const QString& hint)
{
    // Functions are added to the proposal only, not to FieldList, so they are inserted without a
    // table name. The next fill clears them, which is why they are added again from
    // OnAfterFitField.
    FieldProposal.Add(QStringLiteral("\\color{") + KindColor
            + QStringLiteral("}Function \\color{clOlive} ") + hint
            + QStringLiteral("  \\column{}\\color{") + TextColor + QStringLiteral("}\\style{+B}")
            + caption + QStringLiteral("\\style{-B}"),
        insert);
}

void TSynMemoSQLCore::FitCanExecute(const QStringList& names)
{
    CanExecuteList = names;
    CanExecuteList.sort();
}

bool TSynMemoSQLCore::SynMemoEnter()
{
    if (DisableAutoFit)
        return false;
    // The lists are filled only while TableList is empty and a table is already current. FitTable
    // comes first because it drops the cached fields that UpdateFiels then asks for. The result is
    // true even when there was nothing to fill.
    if (Importer && TableList.Count() == 0 && !CurrentTable.isEmpty()) {
        FitTable(Importer);
        UpdateFiels();
        if (OnAfterFitField)
            OnAfterFitField();
    }
    return true;
}

// ---- Opening ----

QString TSynMemoSQLCore::WordAt(const QString& line, int index)
{
    if (index < 0 || index >= line.size() || !isIdentChar(line[index]))
        return {};
    // The word is widened both ways to the range from start up to, but not including, end. In
    // "a.ORDERS x", index 4 gives start 2 and end 8, so "ORDERS"; index 1 is the dot and gives an
    // empty string.
    int start = index;
    while (start > 0 && isIdentChar(line[start - 1]))
        --start;
    int end = index + 1;
    while (end < line.size() && isIdentChar(line[end]))
        ++end;
    return line.mid(start, end - start);
}

bool TSynMemoSQLCore::TableExecute(const QString& line, int caret)
{
    if (ForceProposal)
        return true;
    // The character just before the caret is taken as the typed separator, so the word is sought
    // one further left. In "ORDERS." with the caret at 7, index 5 is the final S.
    const QString word = WordAt(line, caret - 2).toUpper();
    if (UseLocalSQL())
        return localSource(word) != nullptr;
    return !word.isEmpty() && TableList.Contains(word);
}

bool TSynMemoSQLCore::FieldxecuteNoControl(const QString& line, int caret)
{
    if (ForceProposal)
        return true;
    QString word;
    // Walks left over spaces and punctuation to the nearest identifier. In "FROM ORDERS , " with
    // the caret at 14, indexes 13 to 11 give nothing and index 10 gives ORDERS.
    for (int i = caret - 1; i >= 0 && word.isEmpty(); --i)
        word = WordAt(line, i);
    word = word.toUpper();
    // Cleared before the lookup so that a match from an earlier opening cannot make
    // FieldCompletion drop the table prefix. A forced opening returns above and leaves the flag
    // unchanged.
    TableBeforeCaret = false;
    if (const TGeneric* g = localSource(word)) {
        // The source's Name is stored even when the word matched its SQL name.
        CurrentTable = g->Name;
        UpdateFiels();
        if (OnAfterFitField)
            OnAfterFitField();
        TableBeforeCaret = true;
    } else if (!word.isEmpty() && TableList.Contains(word)) {
        CurrentTable = word;
        UpdateFiels();
        if (OnAfterFitField)
            OnAfterFitField();
        TableBeforeCaret = true;
    }
    return TableBeforeCaret;
}

// ---- Choosing ----

QString TSynMemoSQLCore::TableCompletion(const QString& insert)
{
    const QString chosen = insert;
    QString text = insert;
    if (OnBeforeTableSelect)
        OnBeforeTableSelect(text);
    // The lookup uses the item as chosen, not text, because the handler may have changed text into
    // something TableList does not hold.
    if (TableList.Contains(chosen)) {
        CurrentTable = chosen;
        UpdateFiels();
        if (OnAfterFitField)
            OnAfterFitField();
    }
    return text;
}

void TSynMemoSQLCore::AfterTableCompletion(const QString& inserted)
{
    if (inserted.isEmpty())
        return;
    QString name = inserted;
    // Undoes the quoting GetTableName applies: 'my table' is looked up as my table.
    if (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    if (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    // UseLocalSQL is true only with a model linked, so QueryManagerQV can be used below without
    // its own null test.
    if (UseLocalSQL()) {
        // Local SQL reads only the model's table sources: the chosen table becomes one, in a
        // window one pixel high.
        if (!localSource(name) && Importer)
            QueryManagerQV->AddTable(Importer->GetMasterDriver(), Importer->TipoFile,
                Importer->RestoreTableName(name), 1, false, QString(), QString(), false);
        return;
    }
    if (TableList.Contains(name))
        CurrentTable = name;
}

QString TSynMemoSQLCore::FieldCompletion(const QString& insert)
{
    if (insert.isEmpty())
        return insert;
    BracketFunction = false;
    // "SUM( )" is inserted as "SUM()". The flag then makes AfterFieldCompletion move the caret one
    // to the left, between the brackets, and reopen the list.
    if (insert.contains(QLatin1String("( )"))) {
        BracketFunction = true;
        return QString(insert).replace(QLatin1String("( )"), QLatin1String("()"));
    }
    if (DisableAutoFit)
        return Fix(insert);
    // Functions, the blank entry and other items that are not fields are inserted unchanged.
    if (!FieldList.Contains(insert))
        return insert;
    // The table is already written before the caret, so only the field name is added. The flag
    // serves one choice; the next field gets its table prefix again.
    if (TableBeforeCaret) {
        TableBeforeCaret = false;
        return QuerySql::CheckValidFieldName(NameSyntax(), insert);
    }
    const QString table
        = Importer ? Importer->FixTableName(CurrentTable) : GetTableName(CurrentTable);
    return table + QLatin1Char('.') + QuerySql::CheckValidFieldName(NameSyntax(), insert);
}

TSynMemoSQLCore::CaretMove TSynMemoSQLCore::AfterFieldCompletion(
    const QString& inserted, const QString& text, int caret)
{
    if (BracketFunction)
        return { -1, true };
    if (inserted.contains(QLatin1String("()")))
        return {};
    const int open = int(inserted.indexOf(QLatin1Char('(')));
    if (open >= 0) {
        // The caret goes from the end of the inserted text to just after its opening bracket. For
        // "SUBSTR(a,b)", size 11 and open 6 give -11 + 6 + 1 = -4, which is column 7.
        if (inserted.contains(QLatin1Char(',')))
            return { -int(inserted.size()) + open + 1, true };
        return { 1, false };
    }
    // The character right after the caret: a comma is stepped over and the list reopens for
    // the next field; a closing bracket is stepped over too (and a comma after it).
    const auto at = [&](int i) { return i >= 0 && i < text.size() ? text[i] : QChar(); };
    if (at(caret) == QLatin1Char(','))
        return { 1, true };
    // Must be tested before the lone bracket below, which would also match here and step over one
    // character only.
    if (at(caret) == QLatin1Char(')') && at(caret + 1) == QLatin1Char(','))
        return { 2, true };
    if (at(caret) == QLatin1Char(')'))
        return { 1, false };
    return {};
}

// ---- Name forms ----

QString TSynMemoSQLCore::DateToSQL(const QDate& date, const QString& driver, bool iso)
{
    const QString y = QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
    const QString m = QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
    const QString d = QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
    const QString isoText
        = QLatin1Char('\'') + y + QLatin1Char('-') + m + QLatin1Char('-') + d + QLatin1Char('\'');
    // The iso flag overrides the driver. Driver names are compared exactly, and an unknown one
    // gets the ISO form at the end. For 5 March 2024, FB gives '03/05/2024', MSSQL '20240305' and
    // MSACC #03/05/2024#.
    if (iso)
        return isoText;
    if (driver == QLatin1String("FB") || driver == QLatin1String("IB"))
        return QLatin1Char('\'') + m + QLatin1Char('/') + d + QLatin1Char('/') + y
            + QLatin1Char('\'');
    if (driver == QLatin1String("Ora"))
        return QStringLiteral("to_date('") + y + QLatin1Char('-') + m + QLatin1Char('-') + d
            + QStringLiteral("','YYYY-MM-DD')");
    if (driver == QLatin1String("MSSQL") || driver == QLatin1String("MySQL"))
        return QLatin1Char('\'') + y + m + d + QLatin1Char('\'');
    // The Access driver is named both ways in the system (the endpoint's kind table and the
    // connection layer); either spelling writes Access's own literal.
    if (driver == QLatin1String("MSACC") || driver == QLatin1String("MSAcc"))
        return QLatin1Char('#') + m + QLatin1Char('/') + d + QLatin1Char('/') + y
            + QLatin1Char('#');
    return isoText;
}

QString TSynMemoSQLCore::Fix(const QString& name)
{
    if (name.contains(QLatin1Char(' ')) || name.contains(QLatin1Char('\''))
        || name.contains(QLatin1Char('#')))
        return quoted(name, QLatin1Char('"'));
    return name;
}

QString TSynMemoSQLCore::GetTableName(const QString& name)
{
    // A name with a dot or space is quoted, so my.table becomes 'my.table'. One that already holds
    // a single quote is returned as it is, so a second call adds nothing.
    if ((name.contains(QLatin1Char('.')) || name.contains(QLatin1Char(' ')))
        && !name.contains(QLatin1Char('\'')))
        return QLatin1Char('\'') + name + QLatin1Char('\'');
    return name;
}

QString TSynMemoSQLCore::FixName(const QString& name, bool localSql)
{
    if (!localSql)
        return name;
    // Everything from the first dot on is dropped before spaces are replaced: "my orders.csv"
    // becomes "my_orders".
    QString cut = name;
    const int dot = int(cut.indexOf(QLatin1Char('.')));
    if (dot >= 0)
        cut.truncate(dot);
    for (int i = 0; i + 1 < cut.size(); ++i)
        if (cut[i] == QLatin1Char(' '))
            cut[i] = QLatin1Char('_');
    return cut;
}

QString TSynMemoSQLCore::ShortName(const QString& name)
{
    // The last dot counts here, unlike in FixName: "db.dbo.ORDERS" gives "ORDERS".
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    return dot < 0 ? name : name.mid(dot + 1);
}

plat::SqlSyntax TSynMemoSQLCore::NameSyntax() const
{
    // Written as the query generator writes the same field for the same database.
    if (UseLocalSQL())
        return plat::sqlSyntaxOf(plat::DriverKind::SQLite);
    if (Importer && Importer->Connection)
        return plat::sqlSyntaxOf(Importer->Connection->DriverName());
    return plat::SqlSyntax {};
}

QString TSynMemoSQLCore::CheckValidFieldName(const QString& name, bool skip)
{
    return QuerySql::CheckValidFieldName(plat::SqlSyntax {}, name, skip);
}

bool TSynMemoSQLCore::IsCharBracket(QChar c)
{
    return QStringView(u"()[]{}<>").contains(c);
}

TSynMemoSQLCore::BracketPair TSynMemoSQLCore::BracketsAt(
    const SqlHighlightRules& rules, const QString& text, int caret)
{
    const auto at = [&](int i) { return i >= 0 && i < text.size() ? text[i] : QChar(); };
    int pos = -1;
    if (IsCharBracket(at(caret)))
        pos = caret;
    else if (IsCharBracket(at(caret - 1)))
        pos = caret - 1;
    if (pos < 0)
        return {};
    const QVector<SqlHighlightRules::Token> tokens = rules.tokens(text);
    // The symbol positions of the text (brackets elsewhere are text).
    QVector<bool> symbol(text.size(), false);
    // Marking each symbol position once lets the scan below test any character directly, without
    // searching the tokens again.
    for (const auto& t : tokens)
        if (t.kind == SqlHighlightRules::TokenKind::Symbol)
            for (int i = t.start; i < t.start + t.length; ++i)
                symbol[i] = true;
    if (!symbol[pos])
        return {};
    static const QString pairs = QStringLiteral("(){}[]<>");
    // Opening brackets sit at even positions and their partners right after them. For ']' k is 5,
    // so k & ~1 is 4, the '[', and k | 1 is 5.
    const int k = int(pairs.indexOf(text[pos]));
    const QChar open = pairs[k & ~1];
    const QChar close = pairs[k | 1];
    const bool forward = text[pos] == open;
    int depth = 0;
    // The scan starts on the bracket itself, which raises depth to 1, so zero is first reached at
    // the partner. In "((a))" from position 0, depth runs 1, 2, 1, 0 and the match is 4. Only
    // brackets of the same kind are counted.
    for (int i = pos; i >= 0 && i < text.size(); i += forward ? 1 : -1) {
        if (!symbol[i])
            continue;
        if (text[i] == open)
            depth += forward ? 1 : -1;
        else if (text[i] == close)
            depth += forward ? -1 : 1;
        if (depth == 0)
            return { pos, i };
    }
    return { pos, -1 };
}
