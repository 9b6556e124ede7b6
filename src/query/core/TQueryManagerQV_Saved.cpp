// The saved texts of a query: the rule lines, the diagram text (windows, then rules) and the
// table-source list that lets a saved query be run without windows.

#include "query/core/TQueryManagerQV.h"

#include "endpoints/core/EndpointKind.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "query/core/SavedQueryText.h"
#include "query/core/TGeneric.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "query/core/TableOpening.h"

#include "dbobjects/core/TImportInfo.h"
#include "dbobjects/core/TListViewSQLCore.h"
#include "project/core/ProjectEditor.h"

#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <set>

namespace {

const QChar kEot(0x0004);
// A saved window line nests two separators: BEL ends each of its four groups, and EOT ends each
// field inside the first group. The ticked field names and the geometry use semicolons within
// their own groups.
const QChar kBel(0x0007);

// Pieces at every separator, empty ones kept, the one after the last separator dropped.
QStringList piecesOf(const QString& line, QChar separator)
{
    // Every writer closes its pieces with the separator, so "a|b|" splits into a, b and an empty
    // tail, and only that tail goes. An empty piece in the middle stays, because the loader finds
    // fields by position.
    QStringList parts = line.split(separator);
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

QString blankIfEmpty(const QString& text)
{
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

QString emptyIfBlank(const QString& text)
{
    return text == QLatin1String(" ") ? QString() : text;
}

// A null importer, or one that has no table list, counts as not having the table, so callers need
// no check of their own.
bool lists(const TImporter* importer, const QString& table)
{
    const SortedStringList* tables = importer ? importer->GetListTable() : nullptr;
    return tables && tables->Contains(table);
}

void tellNotes(const QStringList& notes)
{
    if (!notes.isEmpty())
        plat::Ui::instance().warn(notes.join(QLatin1Char('\n')));
}

} // namespace

// A filter of 1 leaves the relations out, 2 keeps only the relations, and any other value writes
// every rule. SaveEditor passes clear as false so that the rules land after the window lines it
// has already written.
void TQueryManagerQV::SaveEditorRules(QStringList& lines, bool clear, int filter) const
{
    if (clear)
        lines.clear();
    for (const auto& [key, rule] : Rules) {
        const bool relation = rule.Kind == trqRelation1To1 || rule.Kind == trqRelation1ToMany;
        if ((relation && filter == 1) || (!relation && filter == 2))
            continue;
        // A rule that yields no text is skipped, so there can be fewer lines than rules.
        const QString line = savedquery::ruleLine(rule);
        if (!line.isEmpty())
            lines << line;
    }
}

// Rules is not emptied here, so a caller that wants to replace the rules has to clear them first.
// The reader state is shared by the whole loop because a line may be read in the light of those
// before it, and the notes are gathered and shown as one message after the schema is updated.
void TQueryManagerQV::LoadEditorRules(const QStringList& lines)
{
    savedquery::RuleReadState state;
    QStringList notes;
    for (int i = 0; i < lines.size(); ++i)
        savedquery::readRuleLine(
            lines.at(i), i, savedquery::RuleReader::Rules, state, Rules, &notes);
    UpdateSchema(true);
    tellNotes(notes);
}

// Writes the window count, then one line per window, then every rule. Sources and windows are
// paired by index, so QueryList[i] has to be the source of FormTable[i]. LoadEditor reads the
// groups and fields by position, so any change to their order has to be made in both methods.
void TQueryManagerQV::SaveEditor(QStringList& lines) const
{
    lines.clear();
    lines << QString::number(QueryList.size());
    for (size_t i = 0; i < QueryList.size() && i < FormTable.size(); ++i) {
        const TGeneric& s = *QueryList[i];
        const TTableFieldsDlgCore& w = *FormTable[i];
        QString line;
        // The window's table name is what the loader matches the line's window by, and the
        // support mark is the one the window shows.
        for (const QString& f : { w.RequestedName.isEmpty() ? w.TableName : w.RequestedName,
                 s.TipoFile, blankIfEmpty(s.MasterDriver),
                 QString(w.IsSupport ? QStringLiteral("1") : QStringLiteral("0")),
                 s.GetTableName(UseLocalSQL) })
            line += f + kEot;
        line += kBel;
        QStringList ticked;
        for (const FieldCheck& c : w.CheckListBox1)
            if (c.Checked)
                ticked << c.Name;
        line += ticked.join(QLatin1Char(';')) + kBel;
        line += QStringLiteral("%1;%2;%3;%4").arg(w.Left).arg(w.Top).arg(w.Width).arg(w.Height)
            + kBel;
        line += blankIfEmpty(w.ExternalOrigin) + kBel;
        lines << line;
    }
    SaveEditorRules(lines, false, 0);
}

bool TQueryManagerQV::LoadEditor(const QStringList& lines)
{
    // This keeps OriginiEsterne, which the window lines below look their origins up in, so the
    // external origins must be loaded before this method is called.
    ClearAll(true);
    bool ok = false;
    const int n = lines.value(0).trimmed().toInt(&ok);
    if (!ok)
        throw plat::ConvertError(
            QStringLiteral("'%1' is not a valid integer value").arg(lines.value(0)));
    if (lines.size() < n + 1)
        throw plat::Error(plat::txt("SavedQuery_ShortDiagram",
            "Il testo dello schema dichiara %1 tabelle ma ne contiene %2")
                              .arg(n)
                              .arg(lines.size() - 1));
    for (int i = 1; i <= n; ++i) {
        const QStringList groups = piecesOf(lines.at(i), kBel);
        const QStringList source = piecesOf(groups.value(0), kEot);
        const QString table = source.value(0);
        const QString kind = source.value(1);
        const QString driverClass = emptyIfBlank(source.value(2));
        const bool support = source.value(3).startsWith(QLatin1Char('1'));
        const QString sqlName = source.value(4).isEmpty() ? table : source.value(4);
        const QString geometry = groups.value(2);
        const QString origin = emptyIfBlank(groups.value(3));
        // Besides checking the table, this proves that a named origin exists in the map, which is
        // what lets the at() call below succeed. The rules are not read until every window has
        // passed.
        if (!CheckPresenzaTable(table, origin))
            return false;
        if (!origin.isEmpty()) {
            TImporter* imp = OriginiEsterne.at(origin).get();
            AddTableEsternal(origin, imp, imp->GetMasterDriver(), imp->TipoFile, table, 0, support,
                sqlName, geometry, true);
        } else {
            AddTable(driverClass, kind, table, 0, support, sqlName, geometry, true);
        }
        // The window of this line is the one of its table and origin, wherever it stands.
        for (const auto& w : FormTable) {
            // The last window in the list cannot be assumed to be this line's, since adding a
            // table that is already there returns without making a window.
            if (w->RequestedName != table || w->ExternalOrigin != origin)
                continue;
            CheckListField(w->CheckListBox1, groups.value(1));
            break;
        }
    }
    savedquery::RuleReadState state;
    QStringList notes;
    for (int i = n + 1; i < lines.size(); ++i)
        savedquery::readRuleLine(
            lines.at(i), i, savedquery::RuleReader::Editor, state, Rules, &notes);
    UpdateSchema(true);
    tellNotes(notes);
    return true;
}

// An empty origin means the model's own Importer. An unknown origin name gives false, the same
// answer as a table that is not listed.
bool TQueryManagerQV::CheckPresenzaTable(const QString& table, const QString& origin) const
{
    if (origin.isEmpty())
        return lists(Importer, table);
    const auto it = OriginiEsterne.find(origin);
    return it != OriginiEsterne.end() && lists(it->second.get(), table);
}

// The list is set, not added to: a field that is not named loses its tick, and an empty text
// clears them all. Case is ignored, so "id;Name" ticks ID and NAME.
void TQueryManagerQV::CheckListField(std::vector<FieldCheck>& list, const QString& names)
{
    std::set<QString> wanted;
    for (const QString& n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        wanted.insert(n.toUpper());
    for (FieldCheck& c : list)
        c.Checked = wanted.count(c.Name.toUpper()) != 0;
}

// Without local SQL the text is the single line "0". With it, the lines are "1", the number of
// sources and one line per source, so the sources start at index 2, where LoadSchema begins
// reading.
void TQueryManagerQV::SaveSchema(QStringList& lines) const
{
    lines.clear();
    lines << (UseLocalSQL ? QStringLiteral("1") : QStringLiteral("0"));
    if (!UseLocalSQL)
        return;
    lines << QString::number(QueryList.size());
    for (const auto& s : QueryList)
        lines << savedquery::sourceLine(*s);
}

// Rebuilds QueryList alone, with no windows, so the pairing by index with FormTable does not hold
// for what it loads. An empty text leaves the present sources untouched.
void TQueryManagerQV::LoadSchema(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    const QString countText = lines.value(1).trimmed();
    qsizetype digits = 0;
    while (digits < countText.size() && countText.at(digits).isDigit())
        ++digits;
    // Only the leading digits count, so "3x" is read as 3 and a text without digits as 0.
    const int count = countText.left(digits).toInt();
    QueryList.clear();
    // The last source sits at index count + 1, capped by the lines present. A count of 3 with two
    // source lines gives four lines in all, so reading stops at index 3 instead of 4 and the
    // warning at the end reports 3 declared and 2 found.
    const int last = std::min<qsizetype>(count + 1, lines.size() - 1);
    for (int i = 2; i <= last; ++i) {
        const std::optional<savedquery::SourceLine> line = savedquery::readSourceLine(lines.at(i));
        // An unreadable line ends the load at once, and the sources read before it stay.
        if (!line) {
            stateChanged();
            return;
        }
        QString name = line->name;
        // The hook runs before the table is looked up and opened, so the name it leaves is the one
        // both steps use.
        if (OnFixNameTable)
            OnFixNameTable(this, name);
        Opening o;
        o.wholeTable = UseLocalSQL;
        o.kind = line->kind;
        o.dataBaseName = line->database;
        o.driverClass = line->driverClass;
        QString originName;
        TImporter* origin = nullptr;
        if (!line->origin.isEmpty()) {
            const auto it = OriginiEsterne.find(line->origin);
            if (it != OriginiEsterne.end())
                origin = it->second.get();
            originName = line->origin;
        }
        std::unique_ptr<TGeneric> source;
        if (!originName.isEmpty() && !origin) {
            // The origin is gone: the source stays without data, which a local-SQL run names.
            source = std::make_unique<TGeneric>();
        } else if (origin) {
            // For an external origin the line's database field holds the REST connection. It has
            // to be set before openSource, whose remote branch reads it from the importer, while
            // the database name proper comes from the origin itself.
            origin->ConnessioneRest = line->database;
            origin->SetProfiloRest(line->restProfile);
            // Thrown, not only shown: the caller runs the query next, and a run over the
            // sources that are there would read too little and still look like a success.
            if (!lists(origin, name))
                throw plat::Error(plat::txt("SavedQuery_TableNotFound", "Tabella non trovata")
                    + QStringLiteral(": ") + name);
            o.importer = origin;
            // A connection that is not open is passed as null, which makes openSource pick a
            // branch by kind and driver.
            o.connection = origin->GetConnection() && origin->GetConnection()->Connected()
                ? origin->GetConnection()
                : nullptr;
            o.kind = origin->TipoFile;
            o.dataBaseName = origin->GetDataBaseName(false);
            o.xmlOption = origin->AnalizeText;
            o.layout = origin->FileTracciato;
            o.remote = line->driverClass == QLatin1String("QVREST")
                || (endpoint::kindOf(origin->TipoFile) == endpoint::Kind::Remote && !UseLocalSQL);
            source = openSource(o, name);
            source->NomeOrigine = originName;
        } else {
            o.importer = Importer;
            const bool useConnection = OrigineConnection && OrigineConnection->Connected();
            o.connection = useConnection ? OrigineConnection : nullptr;
            o.xmlOption = Importer && Importer->AnalizeText;
            o.layout = Tracciato;
            o.remote = line->driverClass == QLatin1String("QVREST")
                || (Importer && endpoint::kindOf(Importer->TipoFile) == endpoint::Kind::Remote
                    && !UseLocalSQL);
            source = openSource(o, name);
        }
        source->IsSupport = line->support;
        // The saved table name comes back as the alias; the SQL name is the opening's.
        const QString sqlName = source->SQLName;
        source->SetAlias(line->table);
        // Taken before SetAlias and put back after it, so the alias cannot replace the name the
        // opening chose. If the opening set none, whatever SetAlias left stays.
        if (!sqlName.isEmpty())
            source->SQLName = sqlName;
        QueryList.push_back(std::move(source));
    }
    stateChanged();
    if (count + 1 > lines.size() - 1)
        plat::Ui::instance().warn(plat::txt("SavedQuery_ShortSources",
            "L'elenco delle tabelle della query ne dichiara %1 ma ne contiene %2: caricate quelle "
            "presenti")
                                      .arg(count)
                                      .arg(std::max<qsizetype>(lines.size() - 2, 0)));
}

// Writes one row per external origin, the name in Name and its parameter lines in ORIGINE. An
// active data set keeps its structure and loses its rows; an inactive one is created with these
// two fields. The work list is a scratch buffer, emptied for each origin.
void TQueryManagerQV::SaveOriginiEsterne(
    ProjectEditor& manager, plat::MemTable& dataSet, QStringList& work) const
{
    if (dataSet.Active()) {
        dataSet.EmptyDataSet();
    } else {
        dataSet.FieldDefs().Clear();
        dataSet.FieldDefs().Add(QStringLiteral("Name"), plat::FieldType::ftWideString, 250);
        dataSet.FieldDefs().Add(QStringLiteral("ORIGINE"), plat::FieldType::ftBlob);
        dataSet.CreateDataSet();
    }
    work.clear();
    // std::map keeps the names in ordinal order (upper case first).
    for (const auto& [name, origin] : OriginiEsterne) {
        dataSet.Append();
        dataSet.FieldByName(QStringLiteral("Name"))->setAsString(name);
        // The name is posted first, so the row already exists and is the current one when
        // SaveToStream writes the blob.
        dataSet.Post();
        work.clear();
        origin->GetParamsSave(work);
        manager.SaveToStream(work, dataSet, QStringLiteral("ORIGINE"));
    }
}

// Replaces all external origins with those in the rows. A plat::Error is shown to the user and
// thrown again, so the caller must not show it a second time; the origins restored before it
// remain in the map.
void TQueryManagerQV::LoadOriginiEsterne(
    ProjectEditor& manager, plat::DataSet& dataSet, QStringList& work, TListViewSQLCore* tree)
{
    ClearOriginiEsterne();
    try {
        for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
            auto origin = std::make_unique<TImporter>();
            origin->ImportManager = &manager;
            origin->SetImportInfo(new TImportInfo(origin.get()));
            // The request object and transfer settings are taken from the model's own importer
            // before the saved parameters are applied.
            if (Importer) {
                origin->NetHTTPRequest = Importer->NetHTTPRequest;
                origin->bDES = Importer->bDES;
                origin->CompressRest = Importer->CompressRest;
            }
            work.clear();
            manager.LoadFromStream(work, dataSet, QStringLiteral("ORIGINE"));
            const QString name = dataSet.FieldByName(QStringLiteral("Name"))->AsString();
            if (!origin->SetParamsSave(work, false, false, false))
                throw plat::Error(plat::txt("SavedQuery_OriginNotRestored",
                    "L'origine esterna %1 non può essere ripristinata")
                                      .arg(name));
            // The first row of a name wins. This test comes after the restore, so a repeated row
            // that cannot be restored still fails the load.
            if (OriginiEsterne.count(name))
                continue;
            // The pointer is taken before the move, which leaves origin null. The map owns the
            // importer and the tree only gets a pointer to it.
            TImporter* added = origin.get();
            OriginiEsterne.emplace(name, std::move(origin));
            if (tree)
                tree->AddNewOrigine(name, added);
        }
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        throw;
    }
}

// Accepts only a project that is really a ProjectEditor and throws for any other kind. The result
// is the number of origins in the map, so rows with a repeated name are counted once.
int TQueryManagerQV::LoadOriginiEsterne(ProjectLink& project, plat::DataSet& origins)
{
    auto* document = dynamic_cast<ProjectEditor*>(&project);
    if (!document)
        throw plat::Error(plat::txt("SavedQuery_NoProject",
            "Le origini esterne della query si leggono solo da un progetto"));
    QStringList work;
    LoadOriginiEsterne(*document, origins, work);
    return int(OriginiEsterne.size());
}
