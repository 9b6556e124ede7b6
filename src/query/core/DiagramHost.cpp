/*
 * Keeps a query model and a stored diagram arrangement in step for one endpoint and side. Bind has
 * to run first, because loading, saving and adding tables read the importer and side it records.
 * LoadSchema then takes the arrangement from the hook or the project into the model, and
 * SaveSchema goes the other way. The moves and AddRelation mark the model as edited, a successful
 * save clears that mark, and QueryClose decides by it. The two namespaces fill the same rule map,
 * one from foreign keys read from the database, the other from relations made by hand.
 */
#include "query/core/DiagramHost.h"

#include "dbobjects/core/IntegrityDiagram.h"
#include "dbobjects/core/TImportInfo.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "project/core/ProjectDocument.h"
#include "query/core/JoinDrop.h"
#include "query/core/SchemaCanvas.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"

#include <QVariantMap>

#include <vector>

namespace {

ProjectDocument* projectOf(const TImporter* importer)
{
    // Gives null both without an importer and when its manager is not a ProjectDocument.
    // LoadSchema then goes on with a default arrangement, while SaveSchema turns the null into an
    // error.
    return importer ? dynamic_cast<ProjectDocument*>(importer->ImportManager) : nullptr;
}

QString noProjectText()
{
    return plat::txt("DiagramHost_NoProject", "Nessun progetto aperto: lo schema non è salvato");
}

} // namespace

DiagramHost::DiagramHost(TQueryManagerQV& model, diagramstore::Diagram diagram)
    : Model(model)
    , Kind(diagram)
{
}

void DiagramHost::Bind(TImporter* importer, bool originSide)
{
    // Stored before anything else because DriverClass, called a few lines down, reads the member
    // and not the parameter.
    Importer = importer;
    OriginSide = originSide;
    Model.RootManager = &Model;
    Model.Importer = importer;
    Model.MasterDriver = DriverClass();
    if (plat::Connection* c = importer ? importer->GetConnection() : nullptr) {
        // The saved windows open their tables on it, so it is open before they are loaded,
        // as the inspector's reads open it; a failure is told by the first read that needs it.
        if (!c->Connected() && importer->DriverKind() == endpoint::Driver::Connection) {
            // A plat::Error from opening is dropped here and the connection is still handed to the
            // model below, so binding goes through with a database that cannot be reached.
            try {
                c->Open();
            } catch (const plat::Error&) {
            }
        }
        Model.OrigineConnection = c;
    }
    if (Kind == diagramstore::Diagram::Integrity) {
        Model.DisegnoSchema = qtIntegra;
        Model.RelationKind = trqForeignKey;
    } else {
        Model.DisegnoSchema = qtDocumenta;
        Model.RelationKind = trqRelation1To1;
        Model.CheckValidateSchema = true;
    }
    // The handler captures nothing and works on the importer it is handed, so it does not depend
    // on this host staying alive.
    Model.OnShowTable = [](TImporter* imp, const QString& table) {
        if (!imp)
            return;
        plat::Ui::instance().runDialog(QStringLiteral("TExploreTable_Dlg"),
            { { QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(imp)) },
                { QStringLiteral("table"), table } });
    };
}

QString DiagramHost::DriverClass() const
{
    return Importer ? Importer->GetMasterDriver() : QString();
}

QString DiagramHost::TipoFile() const
{
    return Importer ? Importer->TipoFile : QString();
}

QStringList DiagramHost::Tables() const
{
    // An endpoint without a table list gives an empty list, the same result as no importer at all.
    const SortedStringList* list = Importer ? Importer->GetListTable() : nullptr;
    return list ? list->Strings() : QStringList();
}

bool DiagramHost::LoadSchema()
{
    // Stays at its defaults when there is neither a hook nor a project; the zoom is still applied
    // and the load counts as complete.
    diagramstore::Arrangement a;
    if (LoadArrangement) {
        a = LoadArrangement();
    } else if (ProjectDocument* project = projectOf(Importer)) {
        a = diagramstore::Load(*project, Kind, OriginSide);
    }
    Model.ScaleFactor = a.scale;
    if (OnZoomSteps)
        OnZoomSteps(a.scale);
    bool complete = true;
    if (!a.text.isEmpty()) {
        // The scale is already in the model when the windows are built from the text. Rekey comes
        // after this call because it works on the rules the text has just put into the map, and
        // before CreateRules so that the lines are made from the final keys.
        complete = Model.LoadEditor(a.text);
        if (Kind == diagramstore::Diagram::Documentation)
            documentarules::Rekey(Model);
        if (!complete)
            plat::Ui::instance().warn(plat::txt("DiagramHost_MissingTable",
                "Lo schema salvato nomina una tabella che il database non elenca più: le "
                "tabelle che la seguono non sono state ricaricate"));
    }
    Model.CreateRules(false);
    return complete;
}

bool DiagramHost::SaveSchema()
{
    diagramstore::Arrangement a;
    a.scale = Model.ScaleFactor;
    Model.SaveEditor(a.text);
    // A missing project is thrown as plat::Error so that it takes the same path as a failed store:
    // one message, a false result and the edited mark untouched. A SaveArrangement hook reports
    // its failure the same way; other exception types pass through.
    try {
        if (SaveArrangement) {
            SaveArrangement(a);
        } else {
            ProjectDocument* project = projectOf(Importer);
            if (!project)
                throw plat::Error(noProjectText());
            diagramstore::Save(*project, Kind, OriginSide, a);
        }
    } catch (const plat::Error& e) {
        // The diagram stays edited: closing still asks, and nothing looks saved that is not.
        plat::Ui::instance().error(e.message());
        return false;
    }
    Model.EditSchema(false);
    return true;
}

bool DiagramHost::QueryClose()
{
    if (!Model.IsEditSchema())
        return true;
    // The result of SaveSchema is passed on for Yes, so a failed save keeps the window open just
    // as Cancel does.
    switch (plat::Ui::instance().confirmCancel(
        plat::txt("DiagramHost_SaveChange", "save change in schema?"), plat::Ui::Answer::Cancel,
        plat::txt("IDS_FO4", "Conferma"))) {
    case plat::Ui::Answer::Yes:
        return SaveSchema();
    case plat::Ui::Answer::No:
        return true;
    case plat::Ui::Answer::Cancel:
        break;
    }
    return false;
}

void DiagramHost::AddAllTables(const QStringList& tables, int height)
{
    // The driver class and file kind come from the bound importer; without one they are empty
    // strings. Unlike the moves, this method does not itself redraw the lines or set the edited
    // mark.
    for (const QString& t : tables)
        Model.AddTable(DriverClass(), TipoFile(), t, height, false, QString(), QString(), false);
}

void DiagramHost::move(TTableFieldsDlgCore& w, bool vertical, int position)
{
    // The window's own move handling would take the move for a drag of the user's.
    w.Busy = true;
    if (vertical)
        w.MoveTop(position);
    else
        w.MoveLeft(position);
    // Cleared rather than put back to its former value, so a caller must not rely on a Busy it set
    // itself before the move.
    w.Busy = false;
}

void DiagramHost::movedAll()
{
    // Kept apart from move so that MoveAll redraws the lines once after the last window instead of
    // once per window.
    Model.CreateRules(true);
    Model.EditSchema(true);
}

void DiagramHost::MoveAll(bool vertical, int position)
{
    for (const auto& w : Model.GetFormTable())
        move(*w, vertical, position);
    movedAll();
}

bool DiagramHost::MoveActive(bool vertical, int position)
{
    TTableFieldsDlgCore* w = Model.GetActiveWin();
    if (!w)
        return false;
    move(*w, vertical, position);
    movedAll();
    return true;
}

void DiagramHost::SetRelationKind(int kind)
{
    // Bind sets the kind too, so a choice made before Bind is overwritten.
    Model.RelationKind = kind;
}

namespace integrityrules {

TTypeRuleQuery KindOf(dbobjects::IntegrityKind kind)
{
    // There is no default case, so a compiler that checks enum switches can point out a kind added
    // later. Plain, like a value outside the enum, ends at trqForeignKey.
    switch (kind) {
    case dbobjects::IntegrityKind::DeleteCascade:
        return trqForeignKeyDelete;
    case dbobjects::IntegrityKind::UpdateCascade:
        return trqForeignKeyUpdate;
    case dbobjects::IntegrityKind::BothCascade:
        return trqForeignKeyCascade;
    case dbobjects::IntegrityKind::Plain:
        break;
    }
    return trqForeignKey;
}

// Turns the lines into rules first, then adds the table windows, then has the canvas make its
// lines. A line is dropped when its key was already drawn by hand or its rule name is taken;
// neither counts in the result.
int Put(DiagramHost& host, const dbobjects::IntegrityDiagram& diagram)
{
    TQueryManagerQV& model = host.Model;
    int added = 0;
    for (const dbobjects::IntegrityLine& l : diagram.lines) {
        tRuleQuery r;
        r.Key = l.table + QLatin1Char('.') + l.field;
        r.Key2 = l.refTable + QLatin1Char('.') + l.refField;
        r.Table = l.table;
        r.Table2 = l.refTable;
        r.Field = l.field;
        r.Field2 = l.refField;
        r.Fn = l.clause;
        r.Kind = KindOf(l.kind);
        r.Color = l.color;
        // The next free position. With 3 rules in the map the first new one gets 3 and the next 4;
        // a line that is skipped or refused leaves the count alone, so no position is lost.
        r.Pos = model.Rules.Count();
        // A key drawn in this window is kept under its constraint's bare name: read back, it
        // is the same key, not a second line.
        if (!l.name.isEmpty() && l.ruleName == l.key) {
            // The same name is not enough: the table and field must agree as well, without regard
            // to case. A rule called FK1 on another table does not hide this line.
            const tRuleQuery* drawn = model.Rules.Find(l.name);
            // The drawn key names its fields as the windows show them, quoted or not.
            const auto bare = [](QString name) {
                // Strips one matching pair, so "Orders" in double quotes or backticks becomes
                // Orders. The size test keeps a lone quote character from being taken as both its
                // own start and end.
                if (name.size() > 1 && (name.front() == u'"' || name.front() == u'`')
                    && name.back() == name.front())
                    name = name.mid(1, name.size() - 2);
                return name;
            };
            if (drawn && bare(drawn->Table).compare(l.table, Qt::CaseInsensitive) == 0
                && bare(drawn->Field).compare(l.field, Qt::CaseInsensitive) == 0)
                continue;
        }
        // A line read before keeps its place and look (a key changed since is read anew only
        // after the window is opened again).
        if (model.Rules.Insert(l.ruleName, r))
            ++added;
    }
    // Sorted in a copy, since the diagram is const. The sort is case-sensitive, so Zeta comes
    // before alpha.
    QStringList tables = diagram.tables;
    tables.sort();
    for (const QString& t : tables)
        model.AddTable(
            host.DriverClass(), host.TipoFile(), t, 200, false, QString(), QString(), false);
    // The canvas is optional; without one the rules and windows are still put into the model.
    if (model.WindowSchema)
        model.WindowSchema->CreateRules();
    model.UpdateSchema(true);
    return added;
}

bool ReadForeignKeys(DiagramHost& host, TImportInfo& info, const std::function<void()>& progress)
{
    // The whole read is done before Put touches the model, so a database error or a driver that
    // cannot list keys leaves the diagram as it was. True says that the keys were read, not that
    // new ones were added.
    const dbobjects::IntegrityDiagram d
        = dbobjects::readIntegrityDiagram(info, host.Tables(), progress);
    if (!d.listed)
        return false;
    Put(host, d);
    return true;
}

} // namespace integrityrules

namespace documentarules {

QStringList ActiveCheckedFields(const TQueryManagerQV& model)
{
    QStringList out;
    if (const TTableFieldsDlgCore* w = model.GetActiveWin())
        for (const QString& f : w->CheckedFields())
            out << f;
    return out;
}

QStringList WindowTables(const TQueryManagerQV& model)
{
    QStringList out;
    for (const auto& w : model.GetFormTable())
        out << w->TableName;
    return out;
}

QStringList TableFields(const DiagramHost& host, const QString& table)
{
    QStringList fields;
    if (host.Importer && host.Importer->ImportInfo
        && host.Importer->ImportInfo->GetFieldNames(table, fields) && !fields.isEmpty())
        return fields;
    // A read that failed may have left names behind, so the list is emptied before the window's
    // fields are used. The window is found by the exact table name and the first match is enough;
    // with no match the result is empty.
    fields.clear();
    for (const auto& w : host.Model.GetFormTable())
        if (w->TableName == table) {
            for (const FieldCheck& f : w->CheckListBox1)
                fields << f.Name;
            break;
        }
    return fields;
}

namespace {

joindrop::Quote quoter(const TQueryManagerQV& model)
{
    // Holds the model by reference, so the returned function must not outlive it. Both callers use
    // it up within one joindrop::Relation call.
    return [&model](const QString& name) { return model.CheckValidFieldName(name); };
}

} // namespace

void Rekey(TQueryManagerQV& model)
{
    struct Moved {
        QString from;
        joindrop::Made to;
    };
    // The changes are collected first and applied after the loop, because removing and inserting
    // while walking the map would disturb the iteration.
    std::vector<Moved> moved;
    for (const auto& [key, rule] : model.Rules) {
        if (rule.Kind != trqRelation1To1 && rule.Kind != trqRelation1ToMany)
            continue;
        // Passing the rule's own position keeps its place in the order. A relation whose new key
        // equals the old one is left alone.
        joindrop::Made made = joindrop::Relation(
            rule.Kind, rule.Table, rule.Field, rule.Table2, rule.Field2, rule.Pos, quoter(model));
        if (made.key == key)
            continue;
        // Relation makes a fresh rule, so the colour saved with the diagram is carried over by
        // hand.
        made.rule.Color = rule.Color;
        moved.push_back({ key, std::move(made) });
    }
    for (const Moved& m : moved) {
        model.Rules.Remove(m.from);
        model.Rules.Insert(m.to.key, m.to.rule);
    }
    if (!moved.empty())
        model.UpdateSchema(true);
}

bool AddRelation(DiagramHost& host, bool oneToOne, const QString& table, const QString& field,
    const QString& table2, const QString& field2)
{
    TQueryManagerQV& model = host.Model;
    const joindrop::Made made = joindrop::Relation(oneToOne ? trqRelation1To1 : trqRelation1ToMany,
        table, field, table2, field2, model.Rules.Count(), quoter(model));
    // Refused when the key is in the map already. The redraw and the edited mark below follow in
    // either case; the result alone tells the caller whether a relation was added.
    const bool added = model.Rules.Insert(made.key, made.rule);
    model.CreateRules(true);
    model.UpdateSchema(true);
    model.EditSchema(true);
    return added;
}

} // namespace documentarules
