/*
 * Turns the description of a new table into a CREATE TABLE script or a file table. A grid holds
 * one record per column; newTableRows reads it into NewTableRow values and appendNewTableRows
 * writes such values back, while rowsFromStructure and rowsFromList make them from a data set's
 * fields or from lines of text. newTableScript maps the included rows to SQL through a MappingSet.
 * For a file, buildFileTable has to define and open the target before writeFileTable saves it. A
 * type travels as its plat::FieldType ordinal, with -1 where none is known.
 */
#include "dbobjects/core/NewTableCore.h"

#include "endpoints/core/ImporterHelpers.h"
#include "endpoints/core/MappingSet.h"
#include "endpoints/core/ProjectLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/sys/AtomicSave.h"
#include "platform/ui/LangText.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>

namespace dbobjects {

namespace {

// Exclusive upper bound of the type ids, so 0 to 50 are valid. typeOf, validId and
// newTableTypeNames share it, which makes every id that passes validId an index into the name
// list.
constexpr int kTypeCount = 51;

plat::FieldType typeOf(int id)
{
    bool ok = false;
    // An ordinal the platform refuses, or one from kTypeCount up, becomes ftUnknown, so callers
    // may pass an unchecked id.
    const plat::FieldType t = plat::fieldTypeFromOrdinal(id, &ok);
    return ok && id < kTypeCount ? t : plat::FieldType::ftUnknown;
}

bool validId(int id)
{
    return id >= 0 && id < kTypeCount;
}

QVariant optionalValue(const std::optional<int>& v)
{
    // A missing number goes into the grid as an empty value and not as 0, because newTableRowError
    // takes a 0 as a size that was given.
    return v ? QVariant(*v) : QVariant();
}

std::optional<int> optionalOf(const plat::Field* f)
{
    // The way back from optionalValue: a column that is absent or null gives no number.
    if (!f || f->IsNull())
        return std::nullopt;
    return f->AsInteger();
}

QString textOf(const plat::DataSet& ds, const char* name)
{
    // FindField may come back empty here: loadTableSchema insists on two columns only, and the
    // others fall back to an empty text or, in boolOf, to the caller's default.
    const plat::Field* f = ds.FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsString() : QString();
}

bool boolOf(const plat::DataSet& ds, const char* name, bool otherwise)
{
    const plat::Field* f = ds.FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsBoolean() : otherwise;
}

// A name that can stand unquoted in a sequence or trigger name: letters, digits and "_".
QString plainWord(const QString& text)
{
    QString out = text;
    // Replaces character by character, so the length stays: "né-1" becomes "n__1". Letters outside
    // ASCII are replaced too.
    for (QChar& c : out)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_')
            c = u'_';
    return out;
}

QString replaceFirst(QString text, const QString& what, const QString& with)
{
    // Later occurrences stay, and a text without the mark comes back unchanged.
    const qsizetype at = text.indexOf(what);
    if (at >= 0)
        text.replace(at, what.size(), with);
    return text;
}

// A text literal by the dialect's rule: quotes doubled, and where a backslash escapes
// (MariaDB's default mode) backslashes doubled too, so that a text ending in one does not
// swallow its closing quote.
QString quotedLiteral(const plat::SqlSyntax& syntax, const QString& value)
{
    QString v = value;
    if (syntax.backslashEscapes)
        v.replace(u'\\', QStringLiteral("\\\\"));
    v.replace(u'\'', QStringLiteral("''"));
    return u'\'' + v + u'\'';
}

} // namespace

const QStringList& newTableTypeNames()
{
    // Built on the first call and kept. An ordinal without a type of its own still adds the name
    // of ftUnknown, so that position and id stay equal.
    static const QStringList names = [] {
        QStringList out;
        for (int i = 0; i < kTypeCount; ++i)
            out << plat::fieldTypeName(typeOf(i));
        return out;
    }();
    return names;
}

int TypeIdOf(plat::FieldType type)
{
    const int id = int(type);
    // A type beyond the range is stored as 0 and not as -1, which stands for a type that was not
    // found.
    return validId(id) ? id : 0;
}

int TypeCategory(int id)
{
    // Category 7 also covers the id -1; buildFileTable leaves such rows out.
    if (!validId(id))
        return 7;
    return ProjectLink::GetTipoCampo(typeOf(id));
}

bool typeNeedsSize(int id)
{
    if (!validId(id))
        return false;
    const plat::FieldType t = typeOf(id);
    // These types take a size whatever their category is. rowsFromStructure asks the same question
    // before it copies a field's size, so the dialog's check and the copied rows agree.
    switch (t) {
    case plat::FieldType::ftString:
    case plat::FieldType::ftBCD:
    case plat::FieldType::ftVarBytes:
    case plat::FieldType::ftBlob:
    case plat::FieldType::ftMemo:
    case plat::FieldType::ftGraphic:
    case plat::FieldType::ftFmtMemo:
    case plat::FieldType::ftParadoxOle:
    case plat::FieldType::ftDBaseOle:
    case plat::FieldType::ftTypedBinary:
    case plat::FieldType::ftWideString:
    case plat::FieldType::ftADT:
    case plat::FieldType::ftArray:
    case plat::FieldType::ftOraBlob:
    case plat::FieldType::ftOraClob:
    case plat::FieldType::ftFMTBcd:
    case plat::FieldType::ftWideMemo:
    case plat::FieldType::ftStream:
        return true;
    default:
        // The fixed-length text types carry a size as every text type does.
        return TypeCategory(id) == 0;
    }
}

bool typeNeedsPrecision(int id)
{
    return id == int(plat::FieldType::ftBCD) || id == int(plat::FieldType::ftFMTBcd);
}

QString newTableRowError(const NewTableRow& row, bool typeGiven)
{
    // The checks run in the order type, name, size, precision and only the first gap is reported;
    // an empty text means the row is complete.
    if (!typeGiven)
        return plat::txt("TNewTable_dlg_SelType", "Select Field Type");
    if (row.nome.trimmed().isEmpty())
        return plat::txt("TNewTable_dlg_SelName", "Select Field Name");
    // Tests whether a size is present, not its value, so an entered 0 passes.
    if (!row.size && typeNeedsSize(row.idTipo))
        return plat::txt("TNewTable_dlg_SelSize", "Select Field Size");
    if (!row.precision && typeNeedsPrecision(row.idTipo))
        return plat::txt("TNewTable_dlg_SelPrecision", "Select Field Precision");
    return {};
}

void createNewTableGrid(plat::MemTable& grid)
{
    using plat::FieldType;
    // Starts from nothing: the rows and columns the grid had are gone afterwards.
    grid.Close();
    grid.FieldDefs().Clear();
    // The order of these columns is the order in which appendNewTableRows lists its values; change
    // both together.
    grid.FieldDefs().Add(QStringLiteral("include"), FieldType::ftBoolean);
    grid.FieldDefs().Add(QStringLiteral("Key"), FieldType::ftBoolean);
    grid.FieldDefs().Add(QStringLiteral("Nome"), FieldType::ftString, 255);
    grid.FieldDefs().Add(QStringLiteral("IDTIPO"), FieldType::ftInteger);
    grid.FieldDefs().Add(QStringLiteral("Size"), FieldType::ftInteger);
    grid.FieldDefs().Add(QStringLiteral("Precision"), FieldType::ftInteger);
    grid.FieldDefs().Add(QStringLiteral("DEFAULT"), FieldType::ftWideString, 100);
    grid.FieldDefs().Add(QStringLiteral("Constraints"), FieldType::ftWideString, 100);
    grid.FieldDefs().Add(QStringLiteral("Required"), FieldType::ftBoolean);
    grid.CreateDataSet();
}

std::vector<NewTableRow> newTableRows(plat::DataSet& grid)
{
    std::vector<NewTableRow> out;
    if (!grid.Active())
        return out;
    // The walk moves the grid's own cursor, so the position is kept and set again at the end, with
    // the controls switched off to keep them from following every step.
    const int at = grid.RecNo();
    grid.DisableControls();
    grid.First();
    while (!grid.Eof()) {
        NewTableRow r;
        r.key = boolOf(grid, "Key", false);
        r.nome = textOf(grid, "Nome");
        const plat::Field* id = grid.FindField(QStringLiteral("IDTIPO"));
        // A row whose type is still open gets -1, which validId refuses.
        r.idTipo = id && !id->IsNull() ? id->AsInteger() : -1;
        r.size = optionalOf(grid.FindField(QStringLiteral("Size")));
        r.precision = optionalOf(grid.FindField(QStringLiteral("Precision")));
        r.defaultValue = textOf(grid, "DEFAULT");
        r.constraints = textOf(grid, "Constraints");
        r.required = boolOf(grid, "Required", false);
        // Without a value the row takes part, unlike Key and Required, which default to false.
        r.include = boolOf(grid, "include", true);
        out.push_back(r);
        grid.Next();
    }
    if (at > 0)
        grid.setRecNo(at);
    grid.EnableControls();
    return out;
}

void appendNewTableRows(plat::MemTable& grid, const std::vector<NewTableRow>& rows)
{
    // Values go in by position, in the column order of createNewTableGrid. An empty default or
    // constraint is stored as no value.
    for (const NewTableRow& r : rows)
        grid.AppendRecord({ r.include, r.key, r.nome, r.idTipo, optionalValue(r.size),
            optionalValue(r.precision), r.defaultValue.isEmpty() ? QVariant() : r.defaultValue,
            r.constraints.isEmpty() ? QVariant() : r.constraints, r.required });
}

void saveTableSchema(plat::MemTable& grid, const QString& fileName)
{
    grid.SaveToFile(fileName, plat::MemTable::StorageFormat::sfBinary);
}

void loadTableSchema(plat::MemTable& grid, const QString& fileName)
{
    // Read into a table of its own, so that a file that cannot be loaded or is no schema leaves
    // the user's grid as it was.
    plat::MemTable read;
    read.LoadFromFile(fileName);
    for (const char* need : { "Nome", "IDTIPO" })
        if (!read.FindField(QString::fromLatin1(need)))
            throw plat::FileError(fileName,
                plat::txt("TNewTable_dlg_NotSchema", "Il file non è uno schema di tabella"));
    createNewTableGrid(grid);
    // The rows pass through NewTableRow and are not copied as records, so a schema with other
    // column orders or without the optional columns still fits the grid just created.
    appendNewTableRows(grid, newTableRows(read));
    grid.First();
}

std::vector<NewTableRow> rowsFromStructure(
    const plat::DataSet& source, const QStringList& keyFields)
{
    std::vector<NewTableRow> out;
    for (int i = 0; i < source.FieldCount(); ++i) {
        const plat::Field& f = *source.Fields(i);
        NewTableRow r;
        r.nome = f.FieldName();
        r.idTipo = TypeIdOf(f.DataType());
        // A size only where the type has one: an integer's or a date's storage width is
        // no size a CREATE TABLE takes.
        if (typeNeedsSize(r.idTipo))
            r.size = std::max(f.Size(), 0);
        r.required = f.Required();
        const bool decimal = f.DataType() == plat::FieldType::ftBCD
            || f.DataType() == plat::FieldType::ftFMTBcd
            || f.DataType() == plat::FieldType::ftFloat;
        // A float gets a precision only when its size and precision are both above 0. A BCD type
        // falls to the second branch otherwise and always gets one, even 0, so newTableRowError
        // finds it present.
        if (f.Size() > 0 && TypeCategory(r.idTipo) == 5 && decimal && f.Precision() > 0)
            r.precision = f.Precision();
        else if (typeNeedsPrecision(r.idTipo))
            r.precision = f.Precision();
        // The comparison respects case: keyFields has to spell the names as the data set does.
        r.key = keyFields.contains(r.nome);
        out.push_back(r);
    }
    return out;
}

QStringList splitListLine(const QString& line, const FieldListFormat& format)
{
    // Each character of separators splits by itself; with ";," the line "ID;10,CHAR" gives ID, 10
    // and CHAR. tabSeparated overrides them.
    const QString seps = format.tabSeparated ? QStringLiteral("\t") : format.separators;
    // Without a separator the whole line is one piece, and an empty line gives no pieces.
    if (seps.isEmpty())
        return line.isEmpty() ? QStringList() : QStringList { line };
    QStringList out;
    QString piece;
    for (const QChar c : line) {
        if (seps.contains(c)) {
            // Empty pieces are dropped, so a run of separators counts as one and leading or
            // trailing ones add nothing: "ID;;CHAR" gives two pieces.
            if (!piece.isEmpty())
                out << piece;
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.isEmpty())
        out << piece;
    return out;
}

int suggestedTypeId(const QString& word)
{
    // The word only has to contain the mark, in any case, and the first match wins: "varchar2"
    // gives ftString, "NUMERIC" ftBCD. A word that matches none gives -1, and the choice stays
    // with the user.
    const QString w = word.toUpper();
    if (w.contains(QLatin1String("CHAR")))
        return int(plat::FieldType::ftString);
    if (w.contains(QLatin1String("DATE")))
        return int(plat::FieldType::ftDateTime);
    if (w.contains(QLatin1String("INTEGER")))
        return int(plat::FieldType::ftInteger);
    if (w.contains(QLatin1String("NUMER")))
        return int(plat::FieldType::ftBCD);
    return -1;
}

std::vector<TypeWord> listTypeWords(const QStringList& lines, const FieldListFormat& format)
{
    std::vector<TypeWord> out;
    // A line reads name, size, type with withSize and name, type without it, so the type stands at
    // index 2 or 1. rowsFromList counts the same way.
    const int at = format.withSize ? 2 : 1;
    for (const QString& line : lines) {
        const QStringList p = splitListLine(line, format);
        // A line too short to hold a type adds no word here; rowsFromList still makes a row of it.
        if (p.size() <= at)
            continue;
        const QString word = p.at(at).trimmed();
        if (word.isEmpty())
            continue;
        bool seen = false;
        // Words that differ only in case count as one, kept in the spelling met first.
        for (const TypeWord& t : out)
            seen = seen || t.word.compare(word, Qt::CaseInsensitive) == 0;
        if (!seen)
            out.push_back({ word, suggestedTypeId(word) });
    }
    return out;
}

std::vector<NewTableRow> rowsFromList(
    const QStringList& lines, const FieldListFormat& format, const std::vector<TypeWord>& mapping)
{
    // Trims and ignores case as listTypeWords does, so each word that function collected finds its
    // entry again. A word without an entry gives -1.
    const auto mapped = [&mapping](const QString& word) {
        for (const TypeWord& t : mapping)
            if (t.word.compare(word.trimmed(), Qt::CaseInsensitive) == 0)
                return t.idTipo;
        return -1;
    };
    std::vector<NewTableRow> out;
    for (int n = 0; n < lines.size(); ++n) {
        const QStringList p = splitListLine(lines.at(n), format);
        // Blank lines and lines with a blank name are passed over, but n still counts them, so the
        // number in the error below is the line's place in the list.
        if (p.isEmpty() || p.front().trimmed().isEmpty())
            continue;
        NewTableRow r;
        r.nome = ImporterHelpers::FixNomeField(p.front().trimmed());
        const int typeAt = format.withSize ? 2 : 1;
        if (p.size() > typeAt)
            r.idTipo = mapped(p.at(typeAt));
        // Text types and unmatched words take a width. For other types the size piece is not even
        // read, so a text there raises no error.
        if (TypeCategory(r.idTipo) == 0 || r.idTipo == -1) {
            // Every row gets a width: the list's own, else the default size.
            r.size = format.defaultSize;
            if (format.withSize && p.size() > 1 && !p.at(1).trimmed().isEmpty()) {
                bool ok = false;
                // The text has to be a whole number: "20" replaces the default size, while "20
                // bytes" stops the import with the line's number.
                const int size = p.at(1).trimmed().toInt(&ok);
                if (!ok)
                    throw plat::ConvertError(
                        plat::txt("TNewTable_dlg_BadSize", "Riga %1: dimensione non valida: %2")
                            .arg(n + 1)
                            .arg(p.at(1).trimmed()));
                r.size = size;
            }
        }
        out.push_back(r);
    }
    return out;
}

NewTableScript newTableScript(const std::vector<NewTableRow>& rows, const MappingSet& set,
    const NewTableScriptOptions& options)
{
    NewTableScript out;
    const plat::SqlSyntax& syntax = options.syntax;
    const QString table = typedName(syntax, options.table);
    const QString unmapped = plat::txt("IDS_TR05", "Errore campo non mappato");
    std::vector<const NewTableRow*> included;
    // The pointers refer into rows, which outlives them. Rows the user left out count neither as
    // keys nor as auto-increment columns.
    for (const NewTableRow& r : rows)
        if (r.include)
            included.push_back(&r);
    QStringList keys;
    // Key names, autoInc and the column names below all pass through CheckFieldName, since they
    // are compared with each other as text.
    for (const NewTableRow* r : included)
        if (r->key)
            keys << ImporterHelpers::CheckFieldName(r->nome);
    // The first auto-increment column is the one the dialect's own form serves.
    QString autoInc;
    for (const NewTableRow* r : included)
        if (r->idTipo == int(plat::FieldType::ftAutoInc)) {
            autoInc = ImporterHelpers::CheckFieldName(r->nome);
            break;
        }
    // SQLite takes AUTOINCREMENT only inside the column's own INTEGER PRIMARY KEY. That fits when
    // no key is marked or the column is the only one; with keys A and ID the message is given and
    // the mapped type stays.
    const bool sqliteAuto = options.dialect == Dialect::SQLite && !autoInc.isEmpty()
        && (keys.isEmpty() || keys == QStringList { autoInc });
    if (options.dialect == Dialect::SQLite && !autoInc.isEmpty() && !sqliteAuto)
        out.messages << plat::txt("TNewTable_dlg_SqliteAuto",
            "SQLite: AUTOINCREMENT solo su una chiave primaria di una colonna INTEGER");
    // The column declares the key itself; a PRIMARY KEY clause as well would give the table two.
    if (sqliteAuto)
        keys.clear();
    QStringList lines;
    if (options.scriptTags)
        lines << QStringLiteral("<SCRIPT>");
    lines << QStringLiteral("CREATE TABLE ") + table << QStringLiteral("(");
    bool first = true;
    for (const NewTableRow* r : included) {
        const QString name = ImporterHelpers::CheckFieldName(r->nome);
        const QString quoted = plat::quoteIdentifier(syntax, name);
        const QString typeName = validId(r->idTipo) ? newTableTypeNames().at(r->idTipo) : QString();
        const QString mapped
            = typeName.isEmpty() ? QString() : MappingSet::mapValue(set.typeMap(), typeName);
        QString type;
        // An unmapped type writes its name and the error text into the script, where the user sees
        // the spot, and adds a message for each such column.
        if (mapped.isEmpty()) {
            type = typeName + unmapped;
            out.messages << unmapped;
        } else {
            // With a size of 30, "VARCHAR(<SIZE>)" becomes VARCHAR(30). The last argument keeps a
            // DEFAULT clause of the mapping, which a new table may carry.
            type = fieldTypeText(mapped, r->size ? QString::number(*r->size) : QString(),
                r->precision ? QString::number(*r->precision) : QString(), false)
                       .text;
            // A mapped type may refer to its own column once; it gets the quoted name, the same
            // text the line starts with.
            type = replaceFirst(type, QStringLiteral("<FIELD>"), quoted);
        }
        if (sqliteAuto && name == autoInc)
            type = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        // The comma leads the line, so every column after the first brings its own and the key
        // clauses below can follow without a look back.
        QString line = (first ? QString() : QStringLiteral(",")) + quoted + u' ' + type;
        first = false;
        // The parts follow in the order type, DEFAULT, NOT NULL, constraints; Firebird accepts
        // DEFAULT only before NOT NULL. Text defaults are quoted, while others go in as typed, so
        // a number or a function call works.
        if (!r->defaultValue.isEmpty())
            line += QStringLiteral(" DEFAULT ")
                + (TypeCategory(r->idTipo) == 0 ? quotedLiteral(syntax, r->defaultValue)
                                                : r->defaultValue);
        if (r->required)
            line += QStringLiteral(" NOT NULL");
        if (!r->constraints.trimmed().isEmpty())
            line += u' ' + r->constraints.trimmed();
        lines << line;
    }
    QStringList keyNames;
    for (const QString& k : keys)
        keyNames << plat::quoteIdentifier(syntax, k);
    // MariaDB takes an AUTO_INCREMENT column only when a key starts with it.
    if (options.dialect == Dialect::MySQL && !autoInc.isEmpty() && !sqliteAuto) {
        // Without marked keys the column becomes the primary key. With key A alone, ID gets a
        // UNIQUE clause of its own and A stays primary. A key list that already holds ID adds
        // nothing.
        if (keys.isEmpty())
            keyNames << plat::quoteIdentifier(syntax, autoInc);
        else if (!keys.contains(autoInc))
            lines << QStringLiteral(",UNIQUE (") + plat::quoteIdentifier(syntax, autoInc) + u')';
    }
    if (!keyNames.isEmpty())
        lines << QStringLiteral(",PRIMARY KEY (") + keyNames.join(u',') + u')';
    lines << QStringLiteral(")");
    // Ends the CREATE TABLE as a unit of its own; scriptForRun later turns the closing tag into
    // the same GO.
    lines << (options.scriptTags ? QStringLiteral("</SCRIPT>") : QStringLiteral("GO"));
    // SQLite, PostgreSQL and MariaDB number the column by its own form (AUTOINCREMENT,
    // identity, AUTO_INCREMENT); the mapping's sequence and trigger serve the others, whose
    // column form cannot.
    const bool ownForm = options.dialect == Dialect::SQLite
        || options.dialect == Dialect::PostgreSQL || options.dialect == Dialect::MySQL;
    if (!autoInc.isEmpty() && !sqliteAuto && !ownForm) {
        // Only the last part of a qualified name goes into the object names, without its quotes,
        // because a schema's dot or a quote would end up as an underscore.
        const QStringList parts = plat::splitQualifiedName(syntax, options.table);
        const QString bareTable
            = plat::unquoteIdentifier(syntax, parts.isEmpty() ? options.table : parts.constLast());
        // On Firebird the table orders with the column ID gives G_ordersID, folded to G_ORDERSID;
        // the trigger gets T_ in the same way.
        const QString seq = plat::foldIdentifierCase(
            syntax, plainWord(QStringLiteral("G_") + bareTable + autoInc));
        const QString trigger = plat::foldIdentifierCase(
            syntax, plainWord(QStringLiteral("T_") + bareTable + autoInc));
        const QString field = plat::quoteIdentifier(syntax, autoInc);
        // Table first, then sequence, then trigger, since the trigger refers to both. Each call
        // gets the same seq, so the trigger draws from the sequence made here.
        lines << set.expand(MappingSet::SeqAutoInc, seq, table, field, seq, options.scriptTags);
        lines << set.expand(
            MappingSet::TriggerAutoInc, trigger, table, field, seq, options.scriptTags);
    }
    out.text = lines.join(u'\n');
    return out;
}

QString scriptForRun(const QString& text)
{
    QStringList out;
    for (const QString& line : text.split(u'\n')) {
        // The trimmed copy serves only the comparison; other lines are kept with their
        // indentation. An opening tag vanishes and a closing one becomes GO, so a text without
        // tags comes back unchanged.
        const QString t = line.trimmed();
        if (t.compare(QLatin1String("<SCRIPT>"), Qt::CaseInsensitive) == 0)
            continue;
        out << (t.compare(QLatin1String("</SCRIPT>"), Qt::CaseInsensitive) == 0
                ? QStringLiteral("GO")
                : line);
    }
    return out.join(u'\n');
}

bool isClientDataSetKind(const QString& kind)
{
    static const QStringList kinds = { QStringLiteral("CDS"), QStringLiteral("CDC"),
        QStringLiteral("ALDER"), QStringLiteral("BRC"), QStringLiteral("CDQ"),
        QStringLiteral("DGX"), QStringLiteral("ELX") };
    return kinds.contains(kind.toUpper());
}

bool isPlainFileName(const QString& name)
{
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Separators would lead to another folder, a colon names a drive on Windows, and control
    // characters have no place in a file name.
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 32)
            return false;
    return true;
}

void buildFileTable(const std::vector<NewTableRow>& rows, plat::MemTable& target)
{
    target.Close();
    target.FieldDefs().Clear();
    for (const NewTableRow& r : rows) {
        if (!r.include)
            continue;
        const int cat = TypeCategory(r.idTipo);
        const QString name = ImporterHelpers::FixNomeField(r.nome);
        // A text column without a positive size gets 255. Other types are added without a size,
        // and category 7 gives no field.
        if (cat == 0)
            target.FieldDefs().Add(name, typeOf(r.idTipo), r.size && *r.size > 0 ? *r.size : 255);
        else if (cat != 7)
            target.FieldDefs().Add(name, typeOf(r.idTipo));
    }
    // With no field left the target stays closed, which writeFileTable reports as a table without
    // fields.
    if (target.FieldDefs().items().empty() == false)
        target.CreateDataSet();
}

namespace {

QString companionOf(const QString& fileName)
{
    const QFileInfo f(fileName);
    // Only the last extension is replaced, in the same folder: "a.b.csv" gives "a.b.BIN".
    return QDir(f.path()).filePath(f.completeBaseName() + QStringLiteral(".BIN"));
}

void writeText(const QString& fileName, const QByteArray& bytes)
{
    plat::saveFileAtomically(
        fileName, [&bytes](QIODevice& d) { d.write(bytes); }, QStringLiteral("file table"));
}

QString csvHeader(const plat::MemTable& target, const FileTableText& text)
{
    QStringList names;
    for (const plat::FieldDef& def : target.FieldDefs()) {
        QString n = def.name;
        if (!text.delimiter.isNull()) {
            // With the delimiter " and the separator ; the names A and B"C give "A";"B""C".
            // Without a delimiter the names stand bare.
            n.replace(text.delimiter, QString(2, text.delimiter));
            n = text.delimiter + n + text.delimiter;
        }
        names << n;
    }
    return names.join(text.separator.isNull() ? QString() : QString(text.separator));
}

} // namespace

void writeFileTable(
    plat::MemTable& target, const QString& fileName, const QString& kind, const FileTableText& text)
{
    using SF = plat::MemTable::StorageFormat;
    const QString k = kind.toUpper();
    // Has to come first: buildFileTable leaves the target closed when no row gave a field.
    if (!target.Active())
        throw plat::Error(plat::txt("TNewTable_dlg_NoFields", "La nuova tabella non ha campi"));
    const auto saveBinary = [&target](const QString& f) { target.SaveToFile(f, SF::sfBinary); };
    if (k == QLatin1String("CSV") || k == QLatin1String("TXT")) {
        // The text file holds only the column names, so types and sizes survive only in the binary
        // companion beside it.
        saveBinary(companionOf(fileName));
        writeText(fileName, (csvHeader(target, text) + QStringLiteral("\r\n")).toUtf8());
    } else if (k == QLatin1String("JSON") || k == QLatin1String("CJSON")) {
        saveBinary(companionOf(fileName));
        // A new table has no records, hence an empty array; here the companion is the only place
        // that knows the fields.
        writeText(fileName, QByteArrayLiteral("[]\n"));
    } else if (k == QLatin1String("FBC")) {
        saveBinary(companionOf(fileName));
        saveBinary(fileName);
    } else {
        saveBinary(fileName);
    }
}

QString fileTablePath(const QString& folder, const QString& name, const QString& kind)
{
    if (!isPlainFileName(name))
        throw plat::Error(plat::txt("TNewTable_dlg_NotPlain",
            "Il nome della tabella deve essere un nome di file senza cartella: %1")
                              .arg(name));
    QString f = folder;
    // One character always stays, so that the root folder "/" does not become an empty path.
    while (f.size() > 1 && (f.endsWith(u'/') || f.endsWith(u'\\')))
        f.chop(1);
    // Folder "/data/", name "orders" and kind "CSV" give /data/orders.csv.
    return QDir(f).filePath(name + u'.' + kind.toLower());
}

} // namespace dbobjects
