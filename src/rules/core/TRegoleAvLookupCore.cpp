/*
 * Supplies the lookup page with tables and fields, checks its entries and converts them to a
 * lookup rule and back. lookupTables and lookupTableFields read from the origin, the destination
 * or the auxiliary tables, as source says. The field lists then serve the user's choices, held as
 * ListChoice, and chosenFields turns a choice into names for the rule. checkLookup should pass
 * before buildLookup, which does not repeat its tests. loadLookup rebuilds the entries from a
 * rule, and its lists contain only the stored names, not the table's full set.
 */
#include "rules/core/TRegoleAvLookupCore.h"

#include "endpoints/core/EndpointKind.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/RemoteTableClient.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "project/core/LookupRuleParams.h"
#include "project/core/TImportManager.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <exception>

using plat::txt;

namespace regoleav {

namespace {

// Separates the names when a rule has several origin fields. buildLookup writes it after every
// name, the last included, and its presence tells loadLookup to split the text.
const QString kJoin = QString(QChar(0x0001));

TImporter* sideOf(const TImportManager& pm, int source)
{
    return source == lsOrigin     ? pm.GetImporterOrg()
        : source == lsDestination ? pm.GetImporterDest()
                                  : nullptr;
}

// Copies name, category and size, so the result stays valid after the table or query it came from
// is gone.
QList<LookupField> fieldsOf(const plat::DataSet& ds)
{
    QList<LookupField> out;
    for (const plat::Field* f : ds.Fields())
        out.append({ f->FieldName(), ProjectLink::GetTipoCampo(*f), f->Size() });
    return out;
}

// The comparison is case-sensitive and the lists are in capitals, so ext must be upper-cased
// first.
bool hasExtension(const QString& ext, std::initializer_list<const char*> list)
{
    for (const char* e : list)
        if (ext == QLatin1String(e))
            return true;
    return false;
}

// The file of a table of the endpoint's folder; empty when the name leads out of it.
QString folderFile(const TImporter& imp, const QString& name)
{
    // PathDatabase may name a folder or a file; for a file, its containing folder is used.
    const QString folder = QFileInfo(imp.PathDatabase).isDir()
        ? imp.PathDatabase
        : QFileInfo(imp.PathDatabase).absolutePath();
    const QString file = QDir(folder).filePath(name);
    // The test has to follow the joining: filePath returns an absolute name unchanged and keeps
    // any "..", so the result can lie outside folder.
    return plat::isInsideFolder(folder, file) ? file : QString();
}

} // namespace

// Several selected rows come out in list order, whatever order they were picked in: items A, B, C
// with rows 2 and 0 selected give A, C. With one row or none selected, current decides and
// selected is not read. Rows outside the list are skipped.
QStringList chosenFields(const ListChoice& list)
{
    QStringList out;
    if (list.selected.size() > 1) {
        QList<int> rows = list.selected;
        std::sort(rows.begin(), rows.end());
        for (int r : rows)
            if (r >= 0 && r < list.items.size())
                out << list.items[r];
        return out;
    }
    if (list.current >= 0 && list.current < list.items.size())
        out << list.items[list.current];
    return out;
}

QStringList lookupTables(const TImportManager& pm, int source, const QString& filter)
{
    QStringList all;
    if (source == lsAuxiliary) {
        plat::MemTable* aux = pm.tblAusiliari;
        if (aux && aux->Active()) {
            // The loop moves the cursor of a table that belongs to the import manager, so the
            // position is saved here and put back afterwards.
            const plat::Bookmark at = aux->GetBookmark();
            for (aux->First(); !aux->Eof(); aux->Next())
                if (const plat::Field* f = aux->FindField(QStringLiteral("NOME")))
                    all << f->AsString();
            if (aux->BookmarkValid(at))
                aux->GotoBookmark(at);
        }
    } else if (TImporter* imp = sideOf(pm, source)) {
        if (SortedStringList* list = imp->GetListTable())
            all = list->Strings();
    }
    QStringList out;
    for (const QString& t : all)
        if (filter.isEmpty() || t.contains(filter, Qt::CaseInsensitive))
            out << t;
    out.sort(Qt::CaseInsensitive);
    return out;
}

// Tries the sources in a fixed order: auxiliary table, file by extension, remote server, then the
// SQL connection. An empty result with an empty error means there was nothing to read, such as no
// such file or a closed connection; error is filled only by a failed remote request or an
// exception, and exceptions derived from std::exception do not leave the method.
QList<LookupField> lookupTableFields(
    TImportManager& pm, int source, const QString& table, QString* error)
{
    if (error)
        error->clear();
    if (table.isEmpty())
        return {};
    try {
        if (source == lsAuxiliary) {
            plat::MemTable* aux = pm.tblAusiliari;
            if (!aux || !aux->Active()
                || !aux->Locate(QStringLiteral("NOME"), table, plat::loCaseInsensitive))
                return {};
            // Locate has to succeed first, because it places the cursor on the row whose TABELLA
            // is loaded here.
            plat::MemTable t;
            pm.LoadFromStream(t, *aux, QStringLiteral("TABELLA"));
            return fieldsOf(t);
        }
        TImporter* imp = sideOf(pm, source);
        if (!imp)
            return {};
        // The extension is tested before the endpoint's kind, so a name ending in ".csv" is
        // handled as a file and never reaches the remote or SQL branch.
        const QString ext = QFileInfo(table).suffix().toUpper();
        if (hasExtension(
                ext, { "CDC", "CDS", "ALDER", "BRC", "CDQ", "DGX", "ELX", "BIN", "CJSON" })) {
            const QString file = folderFile(*imp, table);
            if (file.isEmpty() || !QFileInfo::exists(file))
                return {};
            plat::MemTable t;
            t.LoadFromFile(file);
            return fieldsOf(t);
        }
        if (hasExtension(ext, { "CSV", "TXT" })) {
            if (source != lsOrigin)
                return {};
            const QString file = folderFile(*imp, table);
            if (file.isEmpty() || !QFileInfo::exists(file))
                return {};
            plat::MemTable t;
            imp->CaricaCSVTXT(file, &t);
            return fieldsOf(t);
        }
        if (imp->FileKind() == endpoint::Kind::Remote) {
            // The server answers the empty query with the table's structure alone; the name,
            // quoted by the remote rule, can only name a table.
            std::unique_ptr<RemoteTableClient> web = RemoteTableClient::create();
            web->NetHTTPRequest = imp->NetHTTPRequest;
            web->FitsRest(imp->ConnessioneRest, imp->RemoteProfile());
            web->ClearParams();
            web->Compress = imp->CompressRest;
            web->bDES = imp->bDES;
            if (!web->wGet(QStringLiteral("SELECT * FROM ") + TImporter::RemoteTableName(table)
                        + QStringLiteral(" WHERE 1 = 0"),
                    true)) {
                if (error)
                    *error = web->LastError();
                return {};
            }
            plat::MemTable* rows = web->Table();
            return rows ? fieldsOf(*rows) : QList<LookupField> {};
        }
        plat::Connection* c = imp->Connection;
        if (!c || !c->Connected())
            return {};
        // The name as the endpoint listed it (the catalog's spelling), every part quoted: it
        // can only ever name that table.
        const plat::SqlSyntax syntax = plat::sqlSyntaxOf(c->DriverName());
        QStringList parts = plat::splitQualifiedName(syntax, table.trimmed());
        // A part that is already quoted is kept, since quoting it again would make its quotes part
        // of the name. The parts are quoted one by one because quotes around the whole would turn
        // the dots into part of a single name.
        for (QString& part : parts)
            if (!plat::isQuotedIdentifier(syntax, part))
                part = plat::quoteIdentifier(syntax, part);
        plat::Query q(c);
        q.Open(
            QStringLiteral("SELECT * FROM ") + parts.join(u'.') + QStringLiteral(" WHERE 1 = 0"));
        QList<LookupField> out = fieldsOf(q);
        q.Close();
        // This ends whichever transaction the connection is in, including one that was already
        // open before the call.
        if (c->InTransaction())
            c->Commit();
        return out;
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return {};
    }
}

// For a single field the result is its size, or nullopt when it is not text or not found. For
// several it is the longest text size: text fields of 20 and 35 beside a number give 35. If none
// of several is text the result is 0, not nullopt.
std::optional<int> suggestedCompareLength(
    const QList<LookupField>& fields, const ListChoice& compare)
{
    auto find = [&](const QString& name) -> const LookupField* {
        for (const LookupField& f : fields)
            if (f.name == name)
                return &f;
        return nullptr;
    };
    if (compare.selected.size() <= 1) {
        if (compare.current < 0 || compare.current >= compare.items.size())
            return std::nullopt;
        const LookupField* f = find(compare.items[compare.current]);
        if (!f || f->category != 0)
            return std::nullopt;
        return f->size;
    }
    int longest = 0;
    for (const QString& name : chosenFields(compare))
        if (const LookupField* f = find(name); f && f->category == 0)
            longest = std::max(longest, f->size);
    return longest;
}

// An empty string means the entries are accepted. Selected rows are counted, not names: 2 against
// 1 is refused, and so is 1 against 0, while 0 against 0 passes because chosenFields then falls
// back on the current row of each list.
QString checkLookup(const LookupEntries& e, const ListChoice& origin)
{
    if (e.table.isEmpty() || e.compare.current < 0 || e.resultField.isEmpty())
        return txt("RAV_LK01", "Dati regola incompleti");
    const qsizetype searched
        = e.searchWithDestination ? e.destination.selected.size() : origin.selected.size();
    const qsizetype compared = e.compare.selected.size();
    if (searched != compared && (searched > 0 || compared > 0))
        return txt("RAV_LK02", "Numero campi ricerca diverso da numero campi valori");
    return {};
}

// The link goes both into the parameters and onto the rule, and comes from the argument, not from
// e.link. An accept rule wraps the same lookup parameters and adds acceptWhen, where any value
// other than 1 becomes 0.
tRegola buildLookup(const LookupEntries& e, const ListChoice& origin,
    const QString& destinationField, int link, plat::TColor colour)
{
    ruleparams::LookupParams p;
    p.source = e.source;
    p.table = e.table;
    p.compareFields = chosenFields(e.compare);
    p.resultField = e.resultField;
    p.link = link;
    p.hasOptions = true;
    p.searchWithDestination = e.searchWithDestination;
    p.destinationFields = chosenFields(e.destination);
    const QString length = e.compareLength.trimmed();
    // Text that is not a whole number also gives 0, because toInt returns 0 on failure.
    p.compareLength = length.isEmpty() ? 0 : length.toInt();
    p.discardWhenNotFound = e.discardWhenNotFound;
    p.trim = e.trim;
    p.condition = e.condition;
    p.terminators = e.terminators;
    QString params;
    TTipoRegola kind = kindNumber(RuleKind::Lookup);
    if (e.accept) {
        ruleparams::LookupAcceptParams a;
        a.acceptWhen = e.acceptWhen == 1 ? 1 : 0;
        a.lookup = p;
        params = a.encode();
        kind = kindNumber(RuleKind::LookupAccept);
    } else {
        params = p.encode();
    }
    const QStringList fields = chosenFields(origin);
    QString originText;
    // Fields A and B become A, separator, B, separator. A single name is stored bare, and no
    // choice gives an empty text.
    if (fields.size() > 1) {
        for (const QString& f : fields)
            originText += f + kJoin;
    } else {
        originText = fields.value(0);
    }
    tRegola rule(
        kind, originText, destinationField, params, colour, QStringLiteral("Tahoma"), true);
    rule.Collegamento = link;
    return rule;
}

LookupEntries loadLookup(const tRegola& rule, QStringList* originFields)
{
    LookupEntries e;
    ruleparams::LookupParams p;
    if (rule.Tipo == RuleKind::LookupAccept) {
        const ruleparams::LookupAcceptParams a
            = ruleparams::LookupAcceptParams::decode(rule.Parametri);
        e.accept = true;
        e.acceptWhen = a.acceptWhen == 1 ? 1 : 0;
        p = a.lookup;
    } else {
        p = ruleparams::LookupParams::decode(rule.Parametri);
    }
    // A source number outside the known range is read as the origin.
    e.source = p.source >= lsOrigin && p.source <= lsAuxiliary ? p.source : lsOrigin;
    e.table = p.table;
    e.compare.items = p.compareFields;
    for (int i = 0; i < p.compareFields.size(); ++i)
        e.compare.selected << i;
    // current must be set as well as selected: chosenFields reads current when there is one field,
    // and checkLookup refuses a negative one.
    e.compare.current = p.compareFields.isEmpty() ? -1 : 0;
    e.resultField = p.resultField;
    e.searchWithDestination = p.hasOptions && p.searchWithDestination;
    e.destination.items = p.destinationFields;
    for (int i = 0; i < p.destinationFields.size(); ++i)
        e.destination.selected << i;
    e.destination.current = p.destinationFields.isEmpty() ? -1 : 0;
    // A rule of the older form (five tokens) compares 200 characters.
    e.compareLength = p.hasOptions ? QString::number(p.compareLength) : QStringLiteral("200");
    e.discardWhenNotFound = p.discardWhenNotFound;
    e.trim = p.hasOptions ? p.trim : true;
    e.condition = p.condition;
    e.terminators = p.terminators;
    e.link = p.link;
    if (originFields)
        *originFields = rule.Origine.contains(kJoin) ? rule.Origine.split(kJoin, Qt::SkipEmptyParts)
                                                     : QStringList { rule.Origine };
    return e;
}

// Only the first ";" separates: "STATO;A;B" gives STATO and "A;B". condition must not be the same
// object as field, which is overwritten before value is cut from condition.
void splitCondition(const QString& condition, QString& field, QString& value)
{
    const qsizetype at = condition.indexOf(QLatin1Char(';'));
    field = at < 0 ? condition : condition.left(at);
    value = at < 0 ? QString() : condition.mid(at + 1);
}

// Without a field the value is dropped. An empty value still leaves the ";", and splitCondition
// reads "STATO;" back as the same pair.
QString joinCondition(const QString& field, const QString& value)
{
    return field.isEmpty() ? QString() : field + u';' + value;
}

} // namespace regoleav
