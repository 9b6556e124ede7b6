/*
 * Turns the ticked tables of an origin connection into creation scripts for another database
 * dialect, and runs those scripts. setDriver picks the dialect and start or filter builds the
 * check list; generate then reads each table's structure from the catalogue, passes it to
 * SQLConvert1 and copies the resulting scripts into out. The run functions cut the texts in out
 * into statements, so out has to be filled first, by generate or by setPhaseTexts. A statement the
 * database refuses is collected as a TraslateRunError and the rest of its step still runs. The
 * last part keeps the Firebird administrator's login in the settings, the password sealed with a
 * key that lives in a separate file.
 */
#include "sql/core/TraslateCore.h"

#include "dbobjects/core/CatalogueReader.h"
#include "endpoints/core/MappingSet.h"
#include "platform/crypto/Secrets.h"
#include "platform/db/Connection.h"
#include "platform/db/DriverInfo.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/db/SqlScript.h"
#include "platform/rtl/Error.h"
#include "platform/sys/AtomicSave.h"
#include "platform/sys/Folders.h"
#include "platform/sys/SettingsStore.h"
#include "platform/ui/LangText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <map>

namespace {

using dbobjects::DdlIndex;
using dbobjects::DdlStructure;

// Reads text back into lines as textOf wrote it: "a\r\nb\n" gives "a" and "b". One final line
// break is the end of the last line, not an extra empty line, so it is cut before the split.
QStringList linesOf(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (t.endsWith(u'\n'))
        t.chop(1);
    // Splitting an empty string would give a list holding one empty line, so empty text is
    // answered with an empty list instead.
    return t.isEmpty() ? QStringList() : t.split(u'\n');
}

// The counterpart of linesOf: each line, the last included, ends in a line break, and an empty
// list gives empty text rather than a lone break.
QString textOf(const QStringList& lines)
{
    return lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n';
}

// For lists typed by hand, one entry a line: blank lines drop out and the spaces around an entry
// do not count.
QStringList nonEmptyLines(const QString& text)
{
    QStringList out;
    for (const QString& l : linesOf(text))
        if (!l.trimmed().isEmpty())
            out << l.trimmed();
    return out;
}

// The name without quotes or schema, as the catalogue queries bind it.
QString bareName(const plat::Connection& c, const QString& table)
{
    const plat::SqlSyntax syntax = plat::sqlSyntaxOf(c.driver().kind);
    QString name = table;
    const qsizetype dot = name.lastIndexOf(u'.');
    // The cut applies to plain names, so dbo.Orders becomes Orders. A name ending in a quote is
    // left whole, because its last dot may stand inside the quotes, as in "A.B".
    if (dot > 0 && !name.endsWith(u'"') && !name.endsWith(u'`'))
        name = name.mid(dot + 1);
    return plat::unquoteIdentifier(syntax, name);
}

// The table's indexes other than its primary key (and, on Firebird, the ones its
// constraints own), each with its columns in key order.
std::vector<DdlIndex> secondaryIndexes(plat::Connection& c, const QString& table)
{
    using K = plat::DriverKind;
    const QString name = bareName(c, table);
    QString sql;
    // Each catalogue is asked for the same three things, index name, unique flag and column, one
    // row a column. SQLite is handled apart since it needs a second query for each index; a driver
    // with no case here reports no secondary indexes.
    switch (c.driver().kind) {
    case K::SQLite: {
        std::vector<DdlIndex> out;
        for (const QVariantList& ix :
            c.queryRows(QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list(?)"),
                { name })) {
            // SQLite marks the index behind a primary key with the origin "pk". structureOf adds
            // the key itself, so letting this one through would list it twice.
            if (ix.value(2).toString() == QLatin1String("pk"))
                continue;
            QStringList cols;
            for (const QVariantList& col :
                c.queryRows(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"),
                    { ix.value(0) }))
                cols << col.value(0).toString();
            out.push_back({ cols.join(u';'), ix.value(1).toInt() != 0 });
        }
        return out;
    }
    case K::PostgreSQL:
        // unnest WITH ORDINALITY numbers the key columns, and sorting by that number keeps them in
        // key order rather than in table order. The name is compared as given and in lower case,
        // since PostgreSQL folds unquoted names to lower case.
        sql = QStringLiteral(
            "SELECT i.relname, ix.indisunique, a.attname FROM pg_index ix "
            "JOIN pg_class t ON t.oid = ix.indrelid JOIN pg_class i ON i.oid = ix.indexrelid "
            "JOIN pg_namespace n ON n.oid = t.relnamespace "
            "CROSS JOIN LATERAL unnest(ix.indkey) WITH ORDINALITY AS k(attnum, ord) "
            "JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = k.attnum "
            "WHERE n.nspname = current_schema() AND NOT ix.indisprimary "
            "AND (t.relname = ? OR t.relname = lower(?)) ORDER BY i.relname, k.ord");
        break;
    case K::MySQL:
        // NON_UNIQUE = 0 turns MySQL's flag round, so that the second column means "unique" as in
        // the other queries. The table name is compared twice only to take the same two parameters
        // as they do.
        sql = QStringLiteral(
            "SELECT INDEX_NAME, NON_UNIQUE = 0, COLUMN_NAME FROM information_schema.STATISTICS "
            "WHERE TABLE_SCHEMA = DATABASE() AND INDEX_NAME <> 'PRIMARY' "
            "AND (TABLE_NAME = ? OR TABLE_NAME = ?) ORDER BY INDEX_NAME, SEQ_IN_INDEX");
        break;
    case K::Firebird:
    case K::InterBase:
        // The left join with the IS NULL test keeps just the indexes that no constraint owns.
        // Names are compared as given and in upper case, as Firebird stores unquoted names in
        // upper case.
        sql = QStringLiteral(
            "SELECT TRIM(i.RDB$INDEX_NAME), COALESCE(i.RDB$UNIQUE_FLAG, 0), "
            "TRIM(s.RDB$FIELD_NAME) FROM RDB$INDICES i "
            "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
            "LEFT JOIN RDB$RELATION_CONSTRAINTS rc ON rc.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
            "WHERE rc.RDB$CONSTRAINT_NAME IS NULL AND COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0 "
            "AND (i.RDB$RELATION_NAME = ? OR i.RDB$RELATION_NAME = UPPER(?)) "
            "ORDER BY 1, s.RDB$FIELD_POSITION");
        break;
    default:
        return {};
    }
    std::vector<DdlIndex> out;
    QString current;
    // Rows are grouped by a change of index name, which works only because every query sorts by
    // that name first. Rows (IX1, A), (IX1, B), (IX2, C) give one index "A;B" and one index "C".
    // The first row always opens an entry, so out.back() has something to refer to.
    for (const QVariantList& row : c.queryRows(sql, { name, name })) {
        if (row.value(0).toString() != current) {
            current = row.value(0).toString();
            out.push_back({ QString(), row.value(1).toInt() != 0 });
        }
        QString& fields = out.back().fields;
        fields += (fields.isEmpty() ? QString() : QStringLiteral(";")) + row.value(2).toString();
    }
    return out;
}

// Decides which one-field keys autoIncRules may turn into a sequence; a key of another type, such
// as text, gets none.
bool isIntegerType(plat::FieldType t)
{
    using plat::FieldType;
    return t == FieldType::ftInteger || t == FieldType::ftSmallint || t == FieldType::ftLargeint
        || t == FieldType::ftAutoInc || t == FieldType::ftWord;
}

// After an error PostgreSQL refuses every further statement of the transaction until a rollback.
// runStatements asks this to know whether it must set savepoints.
bool abortsTransactionOnError(const plat::Connection& c)
{
    return c.driver().kind == plat::DriverKind::PostgreSQL;
}

} // namespace

// ---- Outputs ----

traslate::PhaseTexts TraslateOutputs::phaseTexts() const
{
    // The order here must match the TraslatePhase indexes that setPhaseTexts reads by, or a script
    // would come back in the wrong editor. Both drop scripts for triggers and sequences go the
    // other way round from creation: triggers first, then the sequences.
    return { textOf(table + index), textOf(sequence), textOf(trigger), textOf(triggerDrop),
        textOf(sequenceDrop), textOf(sequenceValue), textOf(tableDrop) };
}

void TraslateOutputs::setPhaseTexts(const traslate::PhaseTexts& t)
{
    // A list shorter than expected is accepted: each missing text leaves its editor empty instead
    // of reading past the end.
    const auto at
        = [&](int i) { return size_t(i) < t.size() ? linesOf(t[size_t(i)]) : QStringList(); };
    table = at(TraslatePhase::TablesAndIndexes);
    // The index lines were joined to the table lines when written and come back within table, so
    // keeping the old ones here would run or save them twice. The constraint and backup editors
    // are not part of the phase texts and stay as they are.
    index.clear();
    sequence = at(TraslatePhase::Sequences);
    trigger = at(TraslatePhase::Triggers);
    triggerDrop = at(TraslatePhase::TriggerDrops);
    sequenceDrop = at(TraslatePhase::SequenceDrops);
    sequenceValue = at(TraslatePhase::SequenceValues);
    tableDrop = at(TraslatePhase::TableDrops);
}

// ---- TraslateCore ----

TraslateCore::TraslateCore() = default;
TraslateCore::~TraslateCore() = default;

// The three callbacks are optional, which lets the core run without a window. Calling an empty
// std::function throws, hence the test here and in status and progress.
void TraslateCore::log(const QString& line) const
{
    if (onLog)
        onLog(line);
}

void TraslateCore::status(const QString& text) const
{
    if (onStatus)
        onStatus(text);
}

void TraslateCore::progress(int pos, int max) const
{
    if (onProgress)
        onProgress(pos, max);
}

bool TraslateCore::setDriver(const QString& id)
{
    // The mapping is looked up before anything is stored, so a refused identifier leaves the
    // earlier driver and its loaded map in force.
    const QString mapping = traslate::mappingNameOf(id);
    if (mapping.isEmpty())
        return false;
    m_driver = id;
    SQLConvert1.UpdateDriver(mapping);
    // The names are written by the rules of the dialect the identifier stands for.
    SQLConvert1.Syntax = dbobjects::TSQLConvert::syntaxOfMapping(id);
    return true;
}

QStringList TraslateCore::readTableNames() const
{
    if (!origin)
        return {};
    return origin->GetTableNames(
        {}, {}, {}, plat::osMy, plat::tkTable | plat::tkView | plat::tkSynonym, true);
}

void TraslateCore::start()
{
    TableNames = readTableNames();
    checkList.clear();
    // The table argument goes on the list as given, even when TableNames does not hold it, and
    // then stands there alone.
    if (!tableArg.isEmpty())
        checkList.push_back({ tableArg, true });
    else
        for (const QString& n : TableNames)
            checkList.push_back({ n, true });
}

void TraslateCore::filter(const QString& search)
{
    // The list is built anew, so ticks set by hand are lost with each search, and so is the limit
    // to tableArg that start applied.
    checkList.clear();
    for (const QString& n : TableNames)
        if (search.isEmpty() || n.contains(search, Qt::CaseInsensitive))
            checkList.push_back({ n, true });
}

QStringList TraslateCore::tickedTables() const
{
    QStringList out;
    for (const Item& i : checkList)
        if (i.ticked)
            out << i.name;
    return out;
}

void TraslateCore::tickAll(bool on)
{
    for (Item& i : checkList)
        i.ticked = on;
}

// With A, B and C ticked and the ordered list C, X, A, the result is C, A, B: X is not ticked and
// falls out, B follows at the end. Names are compared with case, and a name repeated in the
// ordered list counts once.
QStringList TraslateCore::generationOrder(const QStringList& ordered) const
{
    const QStringList ticked = tickedTables();
    QStringList out;
    for (const QString& n : ordered)
        if (ticked.contains(n) && !out.contains(n))
            out << n;
    for (const QString& n : ticked)
        if (!out.contains(n))
            out << n;
    return out;
}

void TraslateCore::tickOrdered(const QStringList& ordered)
{
    // All ticks are cleared first, so that what stays ticked comes from the ordered list alone.
    // Names that the check list lacks are passed over.
    tickAll(false);
    for (const QString& n : ordered)
        for (Item& i : checkList)
            if (i.name == n) {
                i.ticked = true;
                break;
            }
}

// Without an origin the structure is empty. Otherwise the order of the indexes carries meaning:
// the primary key comes first, with its columns joined by ";", and the secondary ones follow.
DdlStructure TraslateCore::structureOf(const QString& table) const
{
    DdlStructure s;
    if (!origin)
        return s;
    for (const plat::ColumnInfo& col : origin->fields(table)) {
        const plat::FieldDef d = col.fieldDef();
        s.fields.push_back({ col.name, d.dataType, d.size, d.precision });
    }
    // The generator takes the first index as the primary key: a table without a key gets
    // no index at all rather than a key it never had.
    const QStringList keys = origin->GetKeyFieldNames({}, {}, table);
    if (keys.isEmpty())
        return s;
    s.indexes.push_back({ keys.join(u';'), true });
    for (DdlIndex& ix : secondaryIndexes(*origin, table))
        s.indexes.push_back(std::move(ix));
    return s;
}

QStringList TraslateCore::notCarried(const QString& table, bool withKeys) const
{
    QStringList out;
    if (!origin)
        return out;
    plat::Connection& c = *origin;
    using K = plat::DriverKind;
    const K kind = c.driver().kind;
    const QString name = bareName(c, table);
    // Views are looked up by full name and by bare name, because the catalogue's list may write
    // the name with a schema or quotes where the caller did not. One line is enough, so the loop
    // ends at the first match.
    const QStringList views = c.GetTableNames({}, {}, {}, plat::osMy, plat::tkView, true);
    for (const QString& v : views)
        if (v == table || bareName(c, v) == name) {
            out << QStringLiteral("VIEW ") + name;
            break;
        }
    const QStringList keys = c.GetKeyFieldNames({}, {}, table);
    // Key columns are left out of the list because the primary key already forbids nulls in them.
    for (const plat::ColumnInfo& col : c.fields(table))
        if (!col.nullable && !keys.contains(col.name, Qt::CaseInsensitive))
            out << QStringLiteral("NOT NULL ") + col.name;
    // The columns' defaults as each catalogue states them (MariaDB says NULL for none).
    QString sql;
    // Most of the queries below compare the name in two ways and so take it twice; the SQLite one
    // has a single placeholder and replaces this list.
    QVariantList params { name, name };
    switch (kind) {
    case K::PostgreSQL:
        // PostgreSQL keeps the expressions of generated columns in pg_attrdef as well. The
        // attgenerated test drops them, so that only true defaults are listed.
        sql = QStringLiteral("SELECT a.attname FROM pg_attrdef d JOIN pg_attribute a "
                             "ON a.attrelid = d.adrelid AND a.attnum = d.adnum "
                             "JOIN pg_class t ON t.oid = d.adrelid "
                             "JOIN pg_namespace n ON n.oid = t.relnamespace "
                             "WHERE n.nspname = current_schema() AND a.attgenerated = '' "
                             "AND (t.relname = ? OR t.relname = lower(?)) ORDER BY a.attnum");
        break;
    case K::MySQL:
        sql = QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS "
                             "WHERE TABLE_SCHEMA = DATABASE() AND (TABLE_NAME = ? OR TABLE_NAME = "
                             "?) AND COLUMN_DEFAULT IS NOT NULL AND COLUMN_DEFAULT <> 'NULL' "
                             "ORDER BY ORDINAL_POSITION");
        break;
    case K::Firebird:
    case K::InterBase:
        sql = QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                             "WHERE (RDB$RELATION_NAME = ? OR RDB$RELATION_NAME = UPPER(?)) "
                             "AND RDB$DEFAULT_SOURCE IS NOT NULL ORDER BY RDB$FIELD_POSITION");
        break;
    case K::SQLite:
        sql = QStringLiteral(
            "SELECT name FROM pragma_table_info(?) WHERE dflt_value IS NOT NULL ORDER BY cid");
        params = { name };
        break;
    default:
        break;
    }
    // Drivers without a case above leave sql empty, and their defaults are simply not reported.
    if (!sql.isEmpty())
        for (const QVariantList& row : c.queryRows(sql, params))
            out << QStringLiteral("DEFAULT ") + row.value(0).toString().trimmed();
    if (kind == K::SQLite || kind == K::PostgreSQL || kind == K::MySQL || kind == K::Firebird
        || kind == K::InterBase) {
        for (const QString& con : catalogue::constraintNames(c, table)) {
            // The kind of a constraint is told from the first word of its source text, whatever
            // its case. Constraints of other kinds are not listed here; foreign keys have their
            // own loop below.
            const QString text = catalogue::constraintSource(c, table, con);
            if (text.startsWith(QLatin1String("CHECK"), Qt::CaseInsensitive))
                out << QStringLiteral("CHECK ") + con;
            // Firebird's UNIQUE owns its index, which the generator does not read.
            else if ((kind == K::Firebird || kind == K::InterBase)
                && text.startsWith(QLatin1String("UNIQUE"), Qt::CaseInsensitive))
                out << QStringLiteral("UNIQUE ") + con;
        }
        for (const QString& trg : catalogue::triggerNames(c, table))
            out << QStringLiteral("TRIGGER ") + trg;
        // With withKeys the foreign keys reach the constraint script, so naming them here as lost
        // would be wrong.
        if (!withKeys)
            for (const catalogue::ForeignKey& fk : catalogue::foreignKeys(c, table))
                out << QStringLiteral("FOREIGN KEY ") + fk.name;
    }
    // A table without a key gets no index at all.
    if (keys.isEmpty())
        for (const QString& ix : catalogue::indexNames(c, table))
            out << QStringLiteral("INDEX ") + ix;
    return out;
}

QStringList TraslateCore::excludedFields(const QString& text)
{
    // Empty parts are skipped, so "A,,B," gives A and B, and an empty text excludes no field.
    return text.split(u',', Qt::SkipEmptyParts);
}

QStringList TraslateCore::autoIncRules(
    const TraslatePhase& phase, const QStringList& extraRules, const QStringList& tables) const
{
    QStringList excluded;
    for (const QString& t : nonEmptyLines(phase.LEsclude))
        excluded << t.toUpper();
    QStringList rules;
    // Every source of rules passes through here, so the exclusion list also overrides entries
    // added by hand. The table is put in upper case and the field kept as written: orders and Id
    // give "ORDERS;Id". A rule that differs only in case from an earlier one is dropped, so the
    // first spelling wins.
    const auto add = [&](const QString& table, const QString& field) {
        const QString rule = table.toUpper() + u';' + field;
        if (!excluded.contains(table.toUpper()) && !rules.contains(rule, Qt::CaseInsensitive))
            rules << rule;
    };
    for (const QString& r : nonEmptyLines(phase.Ladd) + extraRules) {
        // An entry needs a table and a field, as in "ORDERS;ID"; one without both is ignored, and
        // anything after a second ";" is not read.
        const QStringList parts = r.split(u';');
        if (parts.size() >= 2 && !parts.at(0).isEmpty() && !parts.at(1).isEmpty())
            add(parts.at(0), parts.at(1));
    }
    if (phase.SEQUENZEON) {
        for (const QString& t : tables) {
            const DdlStructure s = structureOf(t);
            // The first index is the primary key. A ";" in its fields means a key of several
            // columns, which no single sequence can fill, and a table without a key has nothing to
            // number.
            if (s.indexes.empty() || s.indexes.front().fields.contains(u';'))
                continue;
            const dbobjects::DdlField* f = s.field(s.indexes.front().fields);
            if (f && isIntegerType(f->type))
                add(t, f->name);
        }
    }
    return rules;
}

void TraslateCore::generate(
    const TraslatePhase& phase, const QStringList& tables, const QStringList& extraRules)
{
    dbobjects::TSQLConvert& g = SQLConvert1;
    const bool script = phase.FORMATO == 0;
    // The generator keeps its scripts and counters between calls, so it is reset before the
    // phase's settings are put in. The rules must be in place before the first table is generated.
    g.CreateList();
    g.Clear();
    g.Importer = importerOrg;
    g.Comune = phase.CERCA;
    g.ComuneSost = phase.SOST;
    g.ComuneE = phase.CERCA1;
    g.ComuneESost = phase.SOST1;
    g.Anno = phase.CERCA2;
    g.AnnoSost = phase.SOST2;
    g.MemoSostituzioni = phase.NamesTralate;
    g.MemoInfo = [this](const QString& line) { log(line); };
    g.ListRulesAutoInc = autoIncRules(phase, extraRules, tables);
    g.NamesByOrigin = true;
    g.OriginSyntax = origin ? plat::sqlSyntaxOf(origin->driver().kind) : plat::SqlSyntax();
    // This empties every editor, the backup included, so generateBackup has to be called after
    // generate if both results are wanted.
    out = TraslateOutputs();
    createdPairs.clear();
    // SQLite adds no constraint to a table it has made: its keys are listed as not carried.
    const bool keys = phase.ConstrainsON && m_driver != QLatin1String("SQLite");
    progress(0, int(tables.size()));
    status(plat::txt("IDS_TR02", "Inizio creazione tabelle"));
    int done = 0;
    for (const QString& t : tables) {
        status(plat::txt("IDS_TR03", "Generazione script") + t);
        const DdlStructure s = structureOf(t);
        const qsizetype at = g.TableScript.size() + (script ? 1 : 0);
        g.SQLCreateTable(s, t, script);
        g.SQLCreateIndexTable(s, t, script);
        // What the table leaves behind is said where it is made (a comment of the statement
        // itself, so that no statement is a comment alone) and in the log.
        const QStringList lost = notCarried(t, keys);
        // Adding i to the position keeps the comment lines in the order of the list; inserting
        // each at the same place would turn them round.
        for (qsizetype i = 0; i < lost.size(); ++i) {
            g.TableScript.insert(at + i, QStringLiteral("-- Non riportato: ") + lost.at(i));
            log(QStringLiteral("Non riportato: ") + t + QStringLiteral(": ") + lost.at(i));
        }
        if (keys && origin)
            g.SQLCreateConstraingTable(
                t, catalogue::foreignKeys(*origin, t), out.constraints, out.constraintsDrop);
        else if (keys)
            g.SQLCreateConstraingTable(t, out.constraints, out.constraintsDrop);
        // The destination name is asked from the generator, since the substitutions of the phase
        // can make it differ from the origin's.
        createdPairs.emplace_back(t, g.CatalogueTableName(t));
        if (script)
            out.tableDrop << QStringLiteral("<SCRIPT>");
        // Each drop is wrapped in the same form as the creation script, so statementsOf can cut
        // either one.
        out.tableDrop << QStringLiteral("DROP TABLE ") + g.TableToken(t);
        out.tableDrop << (script ? QStringLiteral("</SCRIPT>") : QStringLiteral("GO"));
        progress(++done, int(tables.size()));
    }
    const QString name = phase.NOMEFASE;
    log(QStringLiteral("Create n.%1 tabelle in phase:").arg(g.TableCount) + name);
    log(QStringLiteral("Create n.%1 sequenze in phase:").arg(g.SequenceCount) + name);
    log(QStringLiteral("Creati n.%1 trigger in phase:").arg(g.TriggerCount) + name);
    log(QStringLiteral("Creati n.%1 indici unici in phase:").arg(g.UniqueIndexCount) + name);
    log(QStringLiteral("Creati n.%1 indici in phase:").arg(g.IndexCount) + name);
    if (!out.constraints.isEmpty())
        log(QStringLiteral("Vincoli in ConstraingCreate.sql: da eseguire dopo i dati"));
    out.table = g.TableScript;
    out.index = g.IndexScript;
    out.sequence = g.SequenceScript;
    out.trigger = g.TriggerScript;
    out.sequenceDrop = g.SequenceDropScript;
    out.triggerDrop = g.TriggerDropScript;
    out.sequenceValue = g.SequenceValueScript;
    // The phase's own script is added after the generated lines were copied, so it runs at the end
    // of the first step, when the tables are already there.
    for (const QString& l : linesOf(phase.Script))
        out.table << l;
    status({});
}

void TraslateCore::generateBackup(const TraslatePhase& phase, const QStringList& tables,
    const QString& excluded, bool deleteTrigger, bool updateTrigger)
{
    dbobjects::TSQLConvert& g = SQLConvert1;
    g.CreateList();
    progress(0, int(tables.size()));
    status(plat::txt("IDS_TR02", "Inizio creazione tabelle"));
    const QString mapping = traslate::mappingNameOf(m_driver);
    // The templates are optional: with the box unticked, no known mapping or no such file, the
    // list is empty and the generation still goes on.
    const auto read = [&](const char* suffix, bool on) {
        if (!on || mapping.isEmpty())
            return QStringList();
        const QString path = MappingSet::filePath(mapping + QString::fromLatin1(suffix));
        return QFileInfo::exists(path) ? MappingSet::readLines(path) : QStringList();
    };
    const QStringList del = read("_triggerDelete.txt", deleteTrigger);
    const QStringList upd = read("_triggerUPDATE.txt", updateTrigger);
    QStringList result;
    int done = 0;
    for (const QString& t : tables) {
        status(plat::txt("IDS_TR03", "Generazione script") + t);
        // result is handed to every call and collects the lines of all the tables; out.backup is
        // replaced only once the loop has ended.
        g.SQLCreateTableBack(
            structureOf(t), t, phase.FORMATO == 0, result, excludedFields(excluded), del, upd);
        progress(++done, int(tables.size()));
    }
    out.backup = result;
    status({});
}

// ---- Running ----

QStringList TraslateCore::statementsOf(const QStringList& lines, const QString& driver)
{
    // The block form's markers become "GO" lines: "<SCRIPT>" opens a block (what stood
    // before it without a marker is a statement of its own), "</SCRIPT>" ends it.
    QStringList text;
    for (const QString& l : lines) {
        // Markers are recognised with any case and any spaces around them, but only alone on their
        // line. "<SCRIPT>", "DROP TABLE A", "</SCRIPT>" becomes "GO", "DROP TABLE A", "GO", so
        // both forms go through the same splitter.
        const QString t = l.trimmed();
        if (t.compare(QLatin1String("<SCRIPT>"), Qt::CaseInsensitive) == 0
            || t.compare(QLatin1String("</SCRIPT>"), Qt::CaseInsensitive) == 0)
            text << QStringLiteral("GO");
        else
            text << l;
    }
    QStringList out;
    for (const plat::ScriptStatement& s :
        plat::Script::split(text.join(u'\n'), plat::sqlSyntaxOf(driver), QStringLiteral("GO")))
        out << s.text;
    return out;
}

// Runs every statement even when some fail, noting each failure with its step number, and returns
// how many failed. Only database errors are caught; anything else passes to the caller.
int TraslateCore::runStatements(plat::Connection& c, const QStringList& statements, int step,
    std::vector<TraslateRunError>& errors)
{
    int failed = 0;
    // A savepoint makes sense only inside a transaction. Without one, each PostgreSQL statement
    // stands alone and a failure cannot spoil the next.
    const bool savepoints = abortsTransactionOnError(c) && c.InTransaction();
    for (const QString& sql : statements) {
        try {
            if (savepoints)
                c.ExecSQL(QStringLiteral("SAVEPOINT traslate_step"));
            c.ExecSQL(sql);
            if (savepoints)
                c.ExecSQL(QStringLiteral("RELEASE SAVEPOINT traslate_step"));
        } catch (const plat::DatabaseError& e) {
            // Going back to the savepoint undoes just the failed statement and makes the
            // transaction usable again. Should this call fail too, its exception leaves the
            // function, and runInDestination then rolls the whole step back.
            if (savepoints)
                c.ExecSQL(QStringLiteral("ROLLBACK TO SAVEPOINT traslate_step"));
            ++failed;
            errors.push_back({ step, sql, e.message() });
            log(QStringLiteral("Error ") + e.message());
        }
    }
    return failed;
}

std::vector<TraslateRunError> TraslateCore::runOnOrigin()
{
    std::vector<TraslateRunError> errors;
    // Only a run for a single table may touch the origin; with no tableArg nothing is executed and
    // the list is not refreshed.
    if (!origin || tableArg.isEmpty())
        return errors;
    runStatements(*origin, statementsOf(out.table, origin->DriverName()), 1, errors);
    refreshTables();
    return errors;
}

void TraslateCore::refreshTables()
{
    const QStringList now = readTableNames();
    // The loop goes from the end to the start, so that erasing an item does not shift those still
    // to be checked. Items that remain keep their ticks.
    for (size_t i = checkList.size(); i-- > 0;)
        if (!now.contains(checkList[i].name))
            checkList.erase(checkList.begin() + qsizetype(i));
    // Names unknown when TableNames was read are taken as new and added without a tick, so they
    // are not generated by accident.
    for (const QString& n : now)
        if (!TableNames.contains(n))
            checkList.push_back({ n, false });
}

// Only what is filled in gets a line. The create choice matters for SQLite alone: Firebird always
// receives OpenOrCreate, which openCreation reads to decide whether a failed opening may lead to a
// new database.
QStringList TraslateCore::creationParams(const QString& driver, bool create, const QString& path,
    const QString& user, const QString& password)
{
    QStringList lines;
    if (!path.isEmpty())
        lines << QStringLiteral("Database=") + path;
    if (!user.isEmpty())
        lines << QStringLiteral("User_Name=") + user;
    if (!password.isEmpty())
        lines << QStringLiteral("Password=") + password;
    if (driver == QLatin1String("FB"))
        lines << QStringLiteral("OpenMode=OpenOrCreate");
    else if (driver == QLatin1String("SQLite") && create)
        lines << QStringLiteral("CreateDatabase=YES");
    return lines;
}

TraslateCore::EditedParams TraslateCore::editedParams(
    const QString& driver, const QStringList& lines)
{
    EditedParams p;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("Database="), Qt::CaseInsensitive)) {
            QString db = line.mid(9);
            // Only the file name is searched for a dot, so one in a folder name does not count:
            // for "FB", /data.old/shop becomes /data.old/shop.FDB, while shop.gdb stays as typed.
            if (!QFileInfo(db).fileName().contains(u'.')) {
                if (driver == QLatin1String("FB"))
                    db += QStringLiteral(".FDB");
                else if (driver == QLatin1String("SQLite"))
                    db += QStringLiteral(".sqlite");
            }
            p.database = db;
        } else if (line.startsWith(QLatin1String("User_Name="), Qt::CaseInsensitive)) {
            // The value starts right after the prefix, 10 characters here and 9 for the other two,
            // and runs to the end of the line, so a further "=" belongs to it. When a key is
            // repeated, the last line wins.
            p.user = line.mid(10);
        } else if (line.startsWith(QLatin1String("Password="), Qt::CaseInsensitive)) {
            p.password = line.mid(9);
        } else {
            p.others << line;
        }
    }
    return p;
}

void TraslateCore::openCreation(plat::Connection& c)
{
    const plat::DriverKind kind = c.driver().kind;
    const bool orCreate
        = (kind == plat::DriverKind::Firebird || kind == plat::DriverKind::InterBase)
        && c.paramValue(QStringLiteral("OpenMode"))
                .compare(QLatin1String("OpenOrCreate"), Qt::CaseInsensitive)
            == 0;
    try {
        c.Open();
    } catch (const plat::DatabaseError&) {
        // Without OpenOrCreate the failure goes to the caller unchanged. With it, any database
        // error on opening leads to the attempt to create, and if that fails too, its own error is
        // the one the caller sees.
        if (!orCreate)
            throw;
        c.CreateFirebirdDatabase();
        c.Open();
    }
}

// The steps point into out rather than copying it, so out must not be changed until the run is
// over, not even by goOn. Progress returns to 0 on every way out.
TraslateRunReport TraslateCore::runInDestination(
    plat::Connection& dest, const std::function<bool(const std::vector<TraslateRunError>&)>& goOn)
{
    TraslateRunReport report;
    // The four steps in this order, one transaction each: tables, then their indexes, then
    // the sequences, then the triggers that use the sequences. A step whose statements
    // failed stops the ones after it unless the user, shown its errors, goes on.
    struct Step {
        const QStringList* lines;
        QString before, after;
    };
    const Step steps[] = {
        { &out.table, plat::txt("IDS_TR08", "Creazione tabelle nel DB"),
            plat::txt("IDS_TR09", "Fine creazione tabelle nel DB") },
        { &out.index, plat::txt("IDS_TR10", "Creazione indici"),
            plat::txt("IDS_TR11", "Fine indici") },
        { &out.sequence, plat::txt("IDS_TR12", "Creazione Sequenze"),
            plat::txt("IDS_TR13", "Fine Sequenze") },
        { &out.trigger, plat::txt("IDS_TR14", "Creazione Trigger"),
            plat::txt("IDS_TR15", "Fine Trigger") },
    };
    progress(0, 4);
    for (int i = 0; i < 4; ++i) {
        const Step& s = steps[i];
        status(s.before);
        log(QStringLiteral("//") + s.before);
        std::vector<TraslateRunError> errors;
        // Firebird's DDL runs each statement in a transaction of its own, which the connection
        // retries when other work on the database holds the metadata for a moment; a step's
        // transaction would fail whole at its commit then. The statements that ran stay
        // either way, as the failed ones are counted and the others committed.
        const plat::DriverKind kind = dest.driver().kind;
        const bool stepTransaction
            = kind != plat::DriverKind::Firebird && kind != plat::DriverKind::InterBase;
        if (stepTransaction)
            dest.StartTransaction();
        try {
            runStatements(dest, statementsOf(*s.lines, dest.DriverName()), i + 1, errors);
            if (stepTransaction)
                dest.Commit();
        } catch (...) {
            if (i == 0)
                log(QStringLiteral("//") + s.after);
            // There may be no transaction to undo: Firebird's steps do not open one here, and the
            // failure may have come when starting or committing it.
            if (dest.InTransaction())
                dest.Rollback();
            progress(0, 4);
            throw;
        }
        status(i == 3 ? QString() : s.after);
        log(QStringLiteral("//") + s.after);
        // Set once the step is past its commit, so a step with refused statements counts as run as
        // well; the errors list tells the difference.
        report.stepsRun = i + 1;
        progress(i + 1, 4);
        const bool failed = !errors.empty();
        report.errors.insert(report.errors.end(), errors.begin(), errors.end());
        if (failed) {
            // With no goOn set, the first step with errors ends the run. The question is also put
            // after the fourth step: a refusal there gives stepsRun 4 with completed still false.
            // What was committed before stays in the database.
            if (!goOn || !goOn(errors)) {
                progress(0, 4);
                return report;
            }
            report.wentOnAfterErrors = true;
        }
    }
    progress(0, 4);
    report.completed = true;
    return report;
}

// ---- Firebird administrator ----

namespace traslate {

namespace {

const QString kKeyPath = QStringLiteral("Software\\Brenvale\\LOTRAX\\Traslate");
// Sealing and opening both pass this same value; the two calls must keep using one constant.
const QByteArray kPurpose = QByteArrayLiteral("traslate-firebird-admin");

QString keyFile()
{
    return QDir(plat::Folders::userDir()).filePath(QStringLiteral("ctraslate.key"));
}

// Returns the 32-byte key, or an empty array when there is none and create is false. With create,
// a file that is missing or does not decode to 32 bytes is replaced by a new key, and a password
// sealed with the former key can then no longer be opened.
QByteArray secretKey(bool create)
{
    QFile f(keyFile());
    if (f.open(QIODevice::ReadOnly)) {
        // The file holds the key as base64 text, 44 characters for 32 bytes; trimming allows for a
        // line break added at the end.
        QByteArray key = QByteArray::fromBase64(f.readAll().trimmed());
        if (key.size() == 32)
            return key;
    }
    if (!create)
        return {};
    QByteArray key(32, Qt::Uninitialized);
    for (char& b : key)
        b = char(QRandomGenerator::system()->bounded(256));
    // The folder is made ready before the key is written, and the file itself gets private access
    // too, as whoever reads it can open the sealed password.
    plat::Folders::ensurePrivateFolder(plat::Folders::userDir());
    plat::saveFileAtomically(
        keyFile(), [&](QIODevice& d) { d.write(key.toBase64()); }, QStringLiteral("key file"),
        plat::FileAccess::Private);
    return key;
}

} // namespace

QString FirebirdAdmin::user()
{
    return plat::SettingsStore().readString(
        kKeyPath, QStringLiteral("FirebirdUser"), QStringLiteral("SYSDBA"));
}

void FirebirdAdmin::setUser(const QString& user)
{
    plat::SettingsStore().writeString(kKeyPath, QStringLiteral("FirebirdUser"), user);
}

// Looks only at whether a sealed text is present, not whether it can be opened. If the key file is
// gone this still says true while storedPassword returns an empty string.
bool FirebirdAdmin::hasStoredPassword()
{
    return !plat::SettingsStore()
                .readString(kKeyPath, QStringLiteral("FirebirdPassword"))
                .isEmpty();
}

QString FirebirdAdmin::storedPassword()
{
    const QString sealed
        = plat::SettingsStore().readString(kKeyPath, QStringLiteral("FirebirdPassword"));
    // Reading must not create a key: a new one could not open what was sealed before, and would
    // only leave a useless file.
    const QByteArray key = secretKey(false);
    if (sealed.isEmpty() || key.isEmpty())
        return {};
    try {
        return plat::Secrets::openText(sealed, key, kPurpose);
    } catch (const plat::Error&) {
        // A text that cannot be opened, for instance after the key changed, is treated like no
        // stored password instead of stopping the caller.
        return {};
    }
}

void FirebirdAdmin::storePassword(const QString& password)
{
    // Storing an empty password means forgetting it: the setting is removed, so hasStoredPassword
    // turns false, while the key file stays for later use.
    if (password.isEmpty()) {
        plat::SettingsStore().deleteValue(kKeyPath, QStringLiteral("FirebirdPassword"));
        return;
    }
    plat::SettingsStore().writeString(kKeyPath, QStringLiteral("FirebirdPassword"),
        plat::Secrets::sealText(password, secretKey(true), kPurpose));
}

QString FirebirdAdmin::passwordForRun(const QString& typed, bool keep)
{
    // An empty field means "use the stored one", whatever keep says, so leaving it blank never
    // erases the stored password. The result is empty when none is stored or it cannot be opened.
    if (typed.isEmpty())
        return storedPassword();
    if (keep)
        storePassword(typed);
    return typed;
}

} // namespace traslate
