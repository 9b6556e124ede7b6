/*
 * Turns the structure of a table into the text of a DDL script for another database. A driver call
 * loads the mapping set and the destination's syntax; the generating methods then append table,
 * index, sequence and trigger blocks to shared lists and counters, which Clear empties for the
 * next run. SQLCreateTable drives the work and calls the sequence, trigger and key index steps
 * itself, while the secondary indexes have a call of their own. Names go through one chain:
 * reduced to a base, put in the destination's case, then quoted where needed. NamesByOrigin
 * chooses whether that chain follows the origin's case rules or plainly upper-cases and quotes.
 */
#include "dbobjects/core/TSQLConvert.h"

#include "endpoints/core/ProjectLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QFileInfo>

namespace dbobjects {

namespace {

// Must match how the block was opened: with script on, the callers write an opening SCRIPT tag
// first, otherwise nothing opens the block and GO ends it.
QString endMark(bool script)
{
    return script ? QStringLiteral("</SCRIPT>") : QStringLiteral("GO");
}

// Integer and decimal key columns get a default and a null clause of their own.
bool numericKind(plat::FieldType type)
{
    const int kind = ProjectLink::GetTipoCampo(type);
    return kind == 1 || kind == 5;
}

// Looks for the word anywhere in the type text, so BIGSERIAL counts through SERIAL and "int
// identity(1,1)" through IDENTITY.
bool countsItself(const QString& type)
{
    for (const char* word : { "AUTO_INCREMENT", "AUTOINCREMENT", "IDENTITY", "SERIAL" })
        if (type.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    return false;
}

// Empty parts are dropped, so a line holding only ";" gives an empty list: callers check the size
// before they read the first part.
QStringList ruleParts(const QString& rule)
{
    return rule.split(u';', Qt::SkipEmptyParts);
}

} // namespace

// The key becomes the first index, and the rest of the class reads index 0 as the primary key: ID
// and YEAR are stored as "ID;YEAR", unique. A closed data set gives no fields, yet the key is
// still recorded.
DdlStructure DdlStructure::of(const plat::DataSet& dataSet, const QStringList& keyFields)
{
    DdlStructure s;
    if (dataSet.Active()) {
        for (const plat::Field* f : dataSet.Fields())
            s.fields.push_back({ f->FieldName(), f->DataType(), f->Size(), f->Precision() });
    }
    if (!keyFields.isEmpty())
        s.indexes.push_back({ keyFields.join(u';'), true });
    return s;
}

// The pointer leads into the fields vector and lasts only until that vector changes. Null when no
// name matches, ignoring case.
const DdlField* DdlStructure::field(const QString& name) const
{
    for (const DdlField& f : fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

TSQLConvert::TSQLConvert() = default;

plat::SqlSyntax TSQLConvert::syntaxOfMapping(const QString& mappingName)
{
    if (mappingName == QLatin1String("MDB") || mappingName == QLatin1String("MSAC"))
        return plat::sqlSyntaxOf(plat::DriverKind::MSAccess);
    return plat::sqlSyntaxOf(mappingName);
}

// The driver name is set and the lists are made available before the load is tried. After a false
// result Syntax still belongs to the previous mapping, so the result has to be checked before
// generating.
bool TSQLConvert::UpdateDriver(const QString& mappingName, const QString& folder)
{
    Driver = mappingName;
    CreateList();
    if (!m_set.load(mappingName, folder))
        return false;
    Syntax = syntaxOfMapping(mappingName);
    return true;
}

// The mapping's name is the file name up to its last dot, and its folder is where the set is
// loaded from: maps/ORACLE.ini loads ORACLE from maps.
bool TSQLConvert::UpdateDriverFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    return UpdateDriver(info.completeBaseName(), info.absolutePath());
}

void TSQLConvert::Mapping(const QString&)
{
    plat::Ui::instance().runDialog(QStringLiteral("TMappingsave"), {});
}

// Only raises the flag that needLists tests. The lists are plain members, so text already in them
// stays until Clear or DeleteList.
void TSQLConvert::CreateList()
{
    m_lists = true;
}

// From here on the generating methods that call needLists throw, until CreateList or UpdateDriver
// is called. Only UpdateDriver also brings the templates back.
void TSQLConvert::DeleteList()
{
    m_lists = false;
    for (QStringList* l : { &TableScript, &IndexScript, &SequenceScript, &SequenceDropScript,
             &SequenceValueScript, &TriggerScript, &TriggerDropScript })
        l->clear();
    // The templates go with the lists: a later generation loads the set again.
    m_set = MappingSet();
}

// Starts a new run with the same mapping: templates, driver and syntax stay, while the scripts,
// the counters and the record of created tables go.
void TSQLConvert::Clear()
{
    needLists();
    CreatedTables.clear();
    for (QStringList* l : { &TableScript, &IndexScript, &SequenceScript, &SequenceDropScript,
             &SequenceValueScript, &TriggerScript, &TriggerDropScript })
        l->clear();
    TableCount = SequenceCount = TriggerCount = UniqueIndexCount = IndexCount = 0;
}

// The order lets each block find what it names: tables come first, and sequences precede the
// triggers that are given their names. The drop and set-value scripts are left out and must be
// fetched from their own lists.
QStringList TSQLConvert::AllScripts() const
{
    return TableScript + SequenceScript + TriggerScript + IndexScript;
}

void TSQLConvert::needLists() const
{
    if (!m_lists)
        throw plat::Error(QStringLiteral("TSQLConvert: the script lists do not exist (call "
                                         "UpdateDriver or CreateList first)"));
}

QString TSQLConvert::quoted(const QString& name) const
{
    return plat::quoteIdentifier(Syntax, name);
}

QString TSQLConvert::quotedList(const QStringList& names) const
{
    QStringList out;
    for (const QString& n : names)
        out << quoted(n);
    return out.join(u',');
}

// ---- Naming ----

namespace {

// The bound of 127 is needed because isLetter also accepts accented letters: Città is refused,
// _LOG2 passes, 2LOG fails on its first character.
bool plainWord(const QString& name)
{
    if (name.isEmpty() || !(name.at(0).isLetter() || name.at(0) == u'_'))
        return false;
    for (const QChar c : name)
        if (c.unicode() > 127 || !(c.isLetterOrNumber() || c == u'_'))
            return false;
    return true;
}

} // namespace

// True when the bare name, after the origin's own case folding, is still the same name. With an
// origin that folds to upper case ORDERS passes, while Orders could only be reached there between
// quotes.
bool TSQLConvert::originFindsUnquoted(const QString& name) const
{
    return plainWord(name) && !plat::isReservedWord(OriginSyntax, name)
        && plat::foldIdentifierCase(OriginSyntax, name) == name;
}

// Under NamesByOrigin a name the origin finds without quotes has no case of its own, so it is
// upper-cased when the destination folds case. With an origin folding to lower case, orders
// becomes ORDERS but Orders keeps its spelling.
QString TSQLConvert::destinationCase(const QString& name) const
{
    if (!NamesByOrigin)
        return name.toUpper();
    if (Syntax.foldCase == plat::SqlSyntax::IdentifierCase::AsIs || !originFindsUnquoted(name))
        return name;
    return name.toUpper();
}

// caseFree must be worked out on the origin's spelling, before destinationCase changes it. For a
// destination folding to lower case, ORDERS with caseFree set is written bare and ends up as
// orders; Orders without it is quoted and keeps its capital.
QString TSQLConvert::nameToken(const QString& name, bool caseFree) const
{
    if (!NamesByOrigin)
        return quoted(name);
    if (!plainWord(name) || plat::isReservedWord(Syntax, name))
        return quoted(name);
    if (Syntax.foldCase == plat::SqlSyntax::IdentifierCase::AsIs)
        return name;
    // Where the destination folds case, a name the origin needs quotes for keeps its case
    // only between quotes, unless it is in the destination's folding case already.
    return caseFree || plat::foldIdentifierCase(Syntax, name) == name ? name : quoted(name);
}

// In both modes a leading underscore gets an F in front, so _LOG becomes F_LOG. A name that splits
// into no parts is used as it came.
QString TSQLConvert::tableBase(const QString& table) const
{
    QString name = table;
    if (NamesByOrigin) {
        // The catalogue's name may come qualified or quoted: the table's own name, bare.
        const QStringList parts = plat::splitQualifiedName(OriginSyntax, table.trimmed());
        name = parts.isEmpty() ? table : plat::unquoteIdentifier(OriginSyntax, parts.last());
    }
    if (name.startsWith(u'_'))
        name.prepend(u'F');
    return name;
}

// Also records the table in CreatedTables, once whatever its case. The result is the bare name
// without FixName or quotes; scripts take TableToken instead.
QString TSQLConvert::GetTableName(const QString& table)
{
    const QString name = destinationCase(tableBase(table));
    if (!CreatedTables.contains(name, Qt::CaseInsensitive))
        CreatedTables << name;
    return name;
}

// The quoting test uses the base name, since the name has already changed case and had its parts
// replaced by the time it is written.
QString TSQLConvert::TableToken(const QString& table) const
{
    const QString base = tableBase(table);
    return nameToken(FixName(destinationCase(base)), originFindsUnquoted(base));
}

// Gives the name as the destination will store it: a quoted token loses its quotes and keeps its
// case, a bare one is folded as that database folds it.
QString TSQLConvert::CatalogueTableName(const QString& table) const
{
    const QString token = TableToken(table);
    if (plat::isQuotedIdentifier(Syntax, token))
        return plat::unquoteIdentifier(Syntax, token);
    return plat::foldIdentifierCase(Syntax, token);
}

// Only a name that is exactly "%" becomes PERC. Dots turn into underscores, because an unquoted
// dot would separate qualifiers: A.B gives A_B.
QString TSQLConvert::columnBase(const QString& field) const
{
    QString out = field == QLatin1String("%") ? QStringLiteral("PERC") : field;
    out.replace(u'.', u'_');
    return out;
}

QString TSQLConvert::ColumnToken(const QString& field) const
{
    const QString base = columnBase(field);
    return nameToken(destinationCase(base), originFindsUnquoted(base));
}

QString TSQLConvert::columnList(const QStringList& fields) const
{
    QStringList out;
    for (const QString& f : fields)
        out << ColumnToken(f.trimmed());
    return out.join(u',');
}

// An empty Comune switches off all the replacements, Anno included. They run in sequence on each
// other's result and are case-sensitive, so without NamesByOrigin the searched texts must be in
// capitals to match the upper-cased name.
QString TSQLConvert::FixName(const QString& name) const
{
    if (Comune.isEmpty())
        return name;
    QString out = name;
    out.replace(Comune, ComuneSost);
    if (!ComuneE.isEmpty())
        out.replace(ComuneE, ComuneESost);
    if (!Anno.isEmpty())
        out.replace(Anno, AnnoSost);
    return out;
}

// Each line holds one "old;new" pair. Blank lines are passed on, and the callers skip them when
// ruleParts finds nothing; a text without any semicolon counts as no pairs.
QStringList TSQLConvert::substitutionPairs() const
{
    if (MemoSostituzioni.isEmpty() || !MemoSostituzioni.contains(u';'))
        return {};
    QStringList lines = MemoSostituzioni.split(u'\n');
    for (QString& l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    return lines;
}

// The suffix goes in front of the replaced year, or at the end when there is none. With Comune
// set, Anno 2024 and AnnoSost X, ORD2024 with suffix ID gives ORDIDX, while ORD gives ORDID.
QString TSQLConvert::FixName(const QString& name, const QString& suffix) const
{
    QString out = name;
    bool yearReplaced = false;
    if (!Comune.isEmpty()) {
        out.replace(Comune, ComuneSost);
        if (!ComuneE.isEmpty())
            out.replace(ComuneE, ComuneESost);
        if (!Anno.isEmpty() && out.contains(Anno)) {
            out.replace(Anno, suffix + AnnoSost);
            yearReplaced = true;
        }
    }
    if (!yearReplaced)
        out += suffix;
    for (const QString& line : substitutionPairs()) {
        const QStringList parts = ruleParts(line);
        if (parts.isEmpty())
            continue;
        // Here a pair must match the whole name, and a later pair sees the result of an earlier
        // one, so the order of the lines matters.
        if (out == parts.at(0))
            out = parts.value(1);
    }
    return out;
}

// Removes the texts that FixName would replace, then adds the fields without commas: ORDERS with
// "ID,YEAR" gives ORDERSIDYEAR.
QString TSQLConvert::FixNameRadice(const QString& name, const QString& fieldList) const
{
    QString out = name;
    if (!Comune.isEmpty()) {
        out.remove(Comune);
        if (!ComuneE.isEmpty())
            out.remove(ComuneE);
        if (!Anno.isEmpty())
            out.remove(Anno);
    }
    return out + QString(fieldList).remove(u',');
}

// Makes the same replacements as columnBase but upper-cases in every mode; the sequences and
// triggers written for a table window use it.
QString TSQLConvert::CheckFieldName(const QString& name)
{
    QString out = name == QLatin1String("%") ? QStringLiteral("PERC") : name;
    out.replace(u'.', u'_');
    return out.toUpper();
}

// Builds one index statement and counts it, and also records the table through GetTableName. The
// field list must be separated by commas, while DdlIndex keeps semicolons.
QString TSQLConvert::GetStringIndex(
    const DdlStructure&, const QString& table, bool unique, const QString& fieldList)
{
    const QString base = GetTableName(table);
    const QStringList fields = fieldList.split(u',', Qt::SkipEmptyParts);
    QStringList bases;
    bool caseFree = originFindsUnquoted(tableBase(table));
    for (const QString& f : fields) {
        const QString column = columnBase(f.trimmed());
        bases << destinationCase(column);
        // One part that the origin needs quotes for is enough to lose the case-free status of the
        // whole index name, since the name is joined from all of them.
        caseFree = caseFree && originFindsUnquoted(column);
    }
    // The cut to 25 characters comes before quoting, so quotes do not count: ORDERS_ARCHIVE with
    // CUSTOMERNUMBER becomes ORDERS_ARCHIVECUSTOMERNUM.
    const QString root = FixNameRadice(base, NamesByOrigin ? bases.join(u',') : fieldList).left(25);
    const MappingSet::Template kind = unique ? MappingSet::IndexUnique : MappingSet::Index;
    if (unique)
        ++UniqueIndexCount;
    else
        ++IndexCount;
    // The index templates give one line between the block's markers.
    const QStringList block = m_set.expand(
        kind, nameToken(root, caseFree), TableToken(table), columnList(fields), {}, false);
    // Gives an empty string when the template expands to no line.
    return block.value(0);
}

// ---- Keys ----

bool TSQLConvert::AsIndex(const DdlStructure& s)
{
    return !s.indexes.empty();
}

// Looks only at the first index, the primary key, and compares case-sensitively, so the field must
// be spelled as it is there.
bool TSQLConvert::IsIndex(const DdlStructure& s, const QString& field)
{
    return !s.indexes.empty() && s.indexes.front().fields.split(u';').contains(field);
}

// Without an index count is left untouched, so callers set it to 0 first. "ID;YEAR" comes back as
// "ID,YEAR" with a count of 2.
QString TSQLConvert::GetPriorIndex(const DdlStructure& s, int& count)
{
    if (s.indexes.empty())
        return {};
    const QStringList fields = s.indexes.front().fields.split(u';');
    count = int(fields.size());
    return fields.join(u',');
}

// ---- Tables ----

QString TSQLConvert::columnLine(
    const DdlStructure& s, const DdlField& f, bool first, bool report) const
{
    const QString column = ColumnToken(f.name);
    QString type = m_set.columnType(f.type, f.size, f.precision, column);
    // An unmapped type is only reported: the line is still written, with the error text standing
    // in it as the type.
    if (report && MemoInfo && type.endsWith(QLatin1String("Errore campo non mappato")))
        MemoInfo(type);
    // The comma leads the line, so the key clause can follow the last column without knowing which
    // one that was.
    QString line = (first ? QString() : QStringLiteral(",")) + column + u' ' + type;
    // The words are looked for in the type text: a column named NOTA still gets its clause.
    if (IsIndex(s, f.name) && numericKind(f.type)) {
        // A type that numbers its rows itself takes no default: PostgreSQL and MariaDB refuse
        // one beside IDENTITY or AUTO_INCREMENT.
        if (!type.contains(QLatin1String("DEFAULT")) && !countsItself(type))
            line += QStringLiteral(" DEFAULT 0");
        // An INTEGER key column ID thus reads ID INTEGER DEFAULT 0 NOT NULL, a SERIAL one gets
        // only NOT NULL, and a type that already says NOT NULL gets only the default.
        if (!type.contains(QLatin1String("NULL")) && !type.contains(QLatin1String("NOT")))
            line += QStringLiteral(" NOT NULL");
    }
    return line;
}

// Writes the whole table block. With a window, its key fields take precedence, and the sequence
// and trigger of each auto-increment field follow in TableScript itself; those made by rules or
// for a composite key go to their own lists.
void TSQLConvert::SQLCreateTable(
    const DdlStructure& s, const QString& table, bool script, const TableWindowSource* window)
{
    needLists();
    const QString upper = table.toUpper();
    // All rules are checked before the first line is written, so a throw leaves scripts and
    // counters as they were. The table part of a rule must be in capitals, as it is compared with
    // the upper-cased name; the field may be in any case.
    for (const QString& rule : ListRulesAutoInc) {
        const QStringList parts = ruleParts(rule);
        if (parts.size() >= 2 && parts.at(0) == upper && !s.field(parts.at(1)))
            throw plat::Error(plat::txt("TSQLConvert_RuleField",
                "Regola auto-incremento \"%1\": la tabella %2 non ha il campo %3")
                                  .arg(rule, table, parts.at(1)));
    }
    // Called for its side effect of recording the table in CreatedTables.
    GetTableName(table);
    if (script)
        TableScript << QStringLiteral("<SCRIPT>");
    TableScript << QStringLiteral("CREATE TABLE ") + TableToken(table);
    ++TableCount;
    TableScript << QStringLiteral("(");
    QString firstAutoInc;
    QStringList autoIncs;
    bool first = true;
    for (const DdlField& f : s.fields) {
        if (MappingSet::typeName(f.type) == QLatin1String("ftAutoInc")) {
            if (firstAutoInc.isEmpty())
                firstAutoInc = f.name;
            autoIncs << f.name;
        }
        TableScript << columnLine(s, f, first, true);
        first = false;
    }
    const QStringList windowKeys = window ? window->KeyFieldNames() : QStringList();
    if (!windowKeys.isEmpty()) {
        TableScript << QStringLiteral(",PRIMARY KEY (")
                + (NamesByOrigin ? columnList(windowKeys) : quotedList(windowKeys)) + u')';
    } else if (AsIndex(s)) {
        int count = 0;
        const QString key = GetPriorIndex(s, count);
        TableScript << QStringLiteral(",PRIMARY KEY (")
                + columnList(key.split(u',', Qt::SkipEmptyParts)) + u')';
        // Inside a key of several fields the auto-increment field is not unique by itself. For a
        // key "YEAR;ID" with ID counting, count is 2 and ID gets a unique index of its own.
        if (count > 1 && !firstAutoInc.isEmpty())
            CreaIndexAutoInc(s, table, script, firstAutoInc);
    }
    // A rule applies whatever the key: also to a one-field key.
    applyRules(s, table, script);
    TableScript << QStringLiteral(")") << endMark(script);
    if (window) {
        // Runs after the end mark, so these blocks stand behind the finished table block and not
        // inside its parentheses.
        for (const QString& f : autoIncs) {
            SQLCreateSequenzAutoIncTable(s, table, script, TableScript, f);
            SQLCreateTriggerAutoIncTable(s, table, script, TableScript, f);
        }
    }
}

void TSQLConvert::applyRules(const DdlStructure& s, const QString& table, bool script)
{
    const QString upper = table.toUpper();
    for (const QString& rule : ListRulesAutoInc) {
        const QStringList parts = ruleParts(rule);
        if (parts.size() < 2 || parts.at(0) != upper)
            continue;
        // Not tested for null: SQLCreateTable has already thrown for a rule whose field is absent.
        // Another caller would have to make the same check first.
        const DdlField* f = s.field(parts.at(1));
        SQLCreateSequenzAutoIncTable(s, table, script, f->name);
        SQLCreateTriggerAutoIncTable(s, table, script, f->name);
    }
}

void TSQLConvert::SQLCreateIndexTable(const DdlStructure& s, const QString& table, bool script)
{
    needLists();
    // Starts at 1 because index 0 is the primary key, which belongs to the CREATE TABLE statement.
    for (std::size_t i = 1; i < s.indexes.size(); ++i) {
        const DdlIndex& ix = s.indexes[i];
        if (script)
            IndexScript << QStringLiteral("<SCRIPT>");
        IndexScript << GetStringIndex(s, table, ix.unique, QString(ix.fields).replace(u';', u','));
        IndexScript << endMark(script);
    }
}

void TSQLConvert::CreaIndexAutoInc(
    const DdlStructure& s, const QString& table, bool script, const QString& field)
{
    needLists();
    int count = 0;
    // A key made of this field alone already makes it unique, so the extra index is skipped.
    if (GetPriorIndex(s, count).toUpper() != field.toUpper()) {
        if (script)
            IndexScript << QStringLiteral("<SCRIPT>");
        IndexScript << GetStringIndex(s, table, true, field) << endMark(script);
    }
    // A mapping set decides by its templates whether auto-increment needs more objects. The
    // trigger is written only together with the sequence, because it is given that sequence's
    // name.
    if (!m_set.templateLines(MappingSet::SeqAutoInc).isEmpty()) {
        SQLCreateSequenzAutoIncTable(s, table, script, field);
        if (!m_set.templateLines(MappingSet::TriggerAutoInc).isEmpty())
            SQLCreateTriggerAutoIncTable(s, table, script, field);
    }
}

// Works on its own copy of the lines. skipMarkers keeps a pair from altering the block markers,
// which must stay exact to delimit the blocks.
QStringList TSQLConvert::substituted(QStringList lines, bool skipMarkers) const
{
    const QStringList pairs = substitutionPairs();
    if (pairs.isEmpty())
        return lines;
    for (QString& line : lines) {
        if (skipMarkers
            && (line == QLatin1String("<SCRIPT>") || line == QLatin1String("</SCRIPT>")
                || line == QLatin1String("GO")))
            continue;
        for (const QString& p : pairs) {
            const QStringList parts = ruleParts(p);
            if (parts.isEmpty())
                continue;
            // Unlike in FixName the old text may stand anywhere in the line, but only its first
            // occurrence is replaced by each pair.
            const qsizetype at = line.indexOf(parts.at(0));
            if (at >= 0)
                line.replace(at, parts.at(0).size(), parts.value(1));
        }
    }
    return lines;
}

// Fills the create, drop and set-value lists together, so the three describe the same sequence.
// With no replacements set, table ORDERS and field ID give G_ORDERSID.
void TSQLConvert::SQLCreateSequenzAutoIncTable(
    const DdlStructure&, const QString& table, bool script, const QString& field)
{
    needLists();
    ++SequenceCount;
    const QString base = GetTableName(table);
    const QString column = destinationCase(columnBase(field));
    const bool caseFree
        = originFindsUnquoted(tableBase(table)) && originFindsUnquoted(columnBase(field));
    const QString seq
        = nameToken(QStringLiteral("G_") + FixName(base, NamesByOrigin ? column : field), caseFree);
    const QString tab = TableToken(table);
    const QString col = ColumnToken(field);
    SequenceScript << m_set.expand(MappingSet::SeqAutoInc, seq, tab, col, {}, script);
    SequenceDropScript << m_set.expand(MappingSet::SeqAutoIncDrop, seq, tab, col, {}, script);
    // Only the set-value lines get the substitution pairs applied to their text; the create and
    // drop lines see them just through the sequence name that FixName built.
    SequenceValueScript << substituted(
        m_set.expand(MappingSet::SeqAutoIncSetValue, seq, tab, col, {}, script), true);
}

void TSQLConvert::SQLCreateTriggerAutoIncTable(
    const DdlStructure&, const QString& table, bool script, const QString& field)
{
    needLists();
    ++TriggerCount;
    const QString base = GetTableName(table);
    const QString column = destinationCase(columnBase(field));
    const bool caseFree
        = originFindsUnquoted(tableBase(table)) && originFindsUnquoted(columnBase(field));
    // Must be built exactly as in SQLCreateSequenzAutoIncTable: the trigger refers to the sequence
    // by this name, so a change in one has to be made in the other.
    const QString stem = FixName(base, NamesByOrigin ? column : field);
    const QString seq = nameToken(QStringLiteral("G_") + stem, caseFree);
    const QString trg = nameToken(QStringLiteral("T_") + stem, caseFree);
    const QString tab = TableToken(table);
    const QString col = ColumnToken(field);
    TriggerScript << m_set.expand(MappingSet::TriggerAutoInc, trg, tab, col, seq, script);
    TriggerDropScript << m_set.expand(MappingSet::TriggerAutoIncDrop, trg, tab, col, seq, script);
}

// The variant for a table window: it appends to the caller's list, takes the table name as given,
// without FixName or case change, and raises no counter.
void TSQLConvert::SQLCreateSequenzAutoIncTable(const DdlStructure&, const QString& table,
    bool script, QStringList& target, const QString& field)
{
    const QString seq = quoted(QStringLiteral("G_") + table + field);
    target << m_set.expand(
        MappingSet::SeqAutoInc, seq, quoted(table), quoted(CheckFieldName(field)), {}, script);
}

void TSQLConvert::SQLCreateTriggerAutoIncTable(const DdlStructure&, const QString& table,
    bool script, QStringList& target, const QString& field)
{
    // Repeats the sequence name of the matching window variant, so the trigger finds the sequence
    // written just before it.
    const QString seq = quoted(QStringLiteral("G_") + table + field);
    const QString trg = quoted(QStringLiteral("T_") + table + field);
    target << m_set.expand(
        MappingSet::TriggerAutoInc, trg, quoted(table), quoted(CheckFieldName(field)), seq, script);
}

} // namespace dbobjects
