// Table windows and their sources: adding a table of the own origin or of an external one,
// mirroring a nested model's table into the root, removing, emptying, the main table, the
// active window and the active window's data.

#include "query/core/TQueryManagerQV.h"

#include "endpoints/core/EndpointKind.h"
#include "endpoints/core/RemoteTableClient.h"
#include "endpoints/core/TImporter.h"
#include "query/core/JoinDrop.h"
#include "query/core/RuleLineList.h"
#include "query/core/SchemaCanvas.h"
#include "query/core/TGeneric.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "query/core/TableOpening.h"

#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"

#include <algorithm>
#include <optional>

namespace {

// Null counts as not connected, so an unset connection and a closed one are treated alike.
bool connected(plat::Connection* c)
{
    return c && c->Connected();
}

// Turns a null importer into an error that names the table, for the openings that cannot work
// without one.
TImporter& needImporter(TImporter* importer, const QString& table)
{
    if (!importer)
        throw plat::Error(plat::txt(
            "TQueryManagerQV_NoImporter", "La tabella %1 non ha un'origine da cui essere letta")
                              .arg(table));
    return *importer;
}

// The geometry text "Left;Top;Width;Height", each field read up to the first missing one.
struct Geometry {
    // A value that is not set leaves the window's own position or size as it is.
    std::optional<int> values[4];
};

// Reading stops at the first empty field: "10;20;;90" sets Left and Top only, and the 90 is
// ignored. A field holding just a space is not empty and throws, like any other text that is not a
// number. An empty text sets nothing.
Geometry parseGeometry(const QString& text)
{
    Geometry g;
    if (text.trimmed().isEmpty())
        return g;
    const QStringList parts = text.split(u';');
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        if (parts.at(i).isEmpty())
            break;
        bool ok = false;
        const int v = parts.at(i).trimmed().toInt(&ok);
        if (!ok)
            throw plat::ConvertError(
                QStringLiteral("'%1' is not a valid integer value").arg(parts.at(i)));
        g.values[i] = v;
    }
    return g;
}

void apply(TTableFieldsDlgCore& w, const Geometry& g)
{
    if (g.values[0])
        w.Left = *g.values[0];
    if (g.values[1])
        w.Top = *g.values[1];
    if (g.values[2])
        w.Width = *g.values[2];
    if (g.values[3])
        w.Height = *g.values[3];
}

bool isRemoteKind(const QString& kind)
{
    return endpoint::kindOf(kind) == endpoint::Kind::Remote;
}

} // namespace

// Opens a table in the first way that fits: a live connection, then the delimited, XML and track
// kinds, then remote, then the MEM driver, and a client data set for the rest. The order matters,
// as a delimited kind is opened as CSV even when the remote mark is set. The table name is passed
// by reference and may come back changed, so callers that need the requested name copy it
// beforehand.
std::unique_ptr<TGeneric> TQueryManagerQV::openSource(const Opening& o, QString& table) const
{
    auto s = std::make_unique<TGeneric>();
    s->DataBaseName = o.dataBaseName;
    s->MasterDriver = o.driverClass;
    const endpoint::KindInfo& kind = endpoint::kindInfo(o.kind);
    if (connected(o.connection)) {
        s->OpenConnection(o.dataBaseName, o.connection, o.wholeTable, o.kind, table);
        // Over a live connection the importer's driver can replace the one asked for, but only
        // when the caller requests it.
        if (o.takeImporterDriver && o.importer)
            s->MasterDriver = o.importer->GetMasterDriver();
    } else if (kind.delimited) {
        s->OpenCSV(o.dataBaseName, table, needImporter(o.importer, table), o.kind);
    } else if (kind.kind == endpoint::Kind::Xml) {
        s->OpenXML(o.dataBaseName, table, o.xmlOption, o.kind);
    } else if (kind.kind == endpoint::Kind::Track) {
        s->OpenTrack(o.dataBaseName, table, o.layout, o.kind);
    } else if (o.remote) {
        TImporter& imp = needImporter(o.importer, table);
        s->OpenRest(
            imp.ConnessioneRest, o.dataBaseName, o.wholeTable, imp, o.driverClass, o.kind, table);
    } else if (o.driverClass == QLatin1String("MEM")) {
        s->OpenMemTableFile(o.dataBaseName, table, o.driverClass, o.kind);
    } else {
        s->OpenClientDataSet(o.dataBaseName, table, o.driverClass, o.kind);
    }
    return s;
}

// Compares the name the table was asked for by, not TableName, which the opening or a numbered
// suffix can make different. The origin is not considered. Gives -1 when there is no match.
int TQueryManagerQV::indexOfRequested(const QString& table) const
{
    for (size_t i = 0; i < FormTable.size(); ++i)
        if (FormTable[i]->RequestedName == table)
            return int(i);
    return -1;
}

// Appends a window to the owner's list and returns a reference that outlasts growth or reordering
// of that list, since the list holds pointers. Callers push the source to QueryList first, so both
// end up at the same index. The window starts busy, and the caller clears that once it is filled
// and placed.
TTableFieldsDlgCore& TQueryManagerQV::newWindow(TQueryManagerQV& owner, TImporter* importer)
{
    auto w = std::make_unique<TTableFieldsDlgCore>();
    w->Busy = true;
    w->Importer = importer;
    // Tested before the window is added, so the first window of a model becomes the main one.
    w->Principale = owner.FormTable.empty();
    TTableFieldsDlgCore* window = w.get();
    // The handler keeps a reference to the owner and a plain pointer to the window. The pointer
    // holds because the handler belongs to that same window, but the owner has to outlive it.
    w->OnEndDragRegola = [&owner, window](TTableFieldsDlgCore& sender, const QString& origine,
                             const QString& destinazione, const QString& fieldOrigine,
                             const QString& fieldDestinazione) {
        joindrop::Drop(
            owner, *window, sender, origine, destinazione, fieldOrigine, fieldDestinazione);
    };
    owner.FormTable.push_back(std::move(w));
    // Only the index moves here. The window flags and captions change in SetActiveWin, which is
    // not called during a load.
    owner.ActiveWin = int(owner.FormTable.size()) - 1;
    return *owner.FormTable.back();
}

// Puts the window at the running position and moves that position on. With windows 200 wide on a
// canvas 400 wide, the first is at 0 and the second at 222; the position then reaches 444, past
// the edge, so the third starts at 0, lower by the height of the second. A height of 0 means fit
// to content, kept 50 below the canvas height. Without a canvas the row never wraps.
void TQueryManagerQV::placeWindow(TTableFieldsDlgCore& w, int height)
{
    w.Left = NextLeft;
    w.Top = NextTop;
    if (height != 0) {
        w.Height = height;
    } else {
        w.FitHeight();
        if (WindowSchema)
            w.Height = std::min(w.Height, WindowSchema->height() - 50);
    }
    NextLeft += w.Width + 22;
    if (WindowSchema && NextLeft > WindowSchema->width()) {
        NextLeft = 0;
        NextTop += w.Height;
    }
}

// The root's canvas comes first, so a nested model's window follows the zoom of the root; its own
// canvas is used only when the root has none.
void TQueryManagerQV::fitZoom(TTableFieldsDlgCore& w) const
{
    SchemaCanvas* canvas
        = RootManager && RootManager->WindowSchema ? RootManager->WindowSchema : WindowSchema;
    if (canvas)
        canvas->FitZoom(w);
}

// Opens a table of the model's own origin and gives it a window. A table already requested is left
// alone, though MasterDriver has changed by then. With loading set, the window is neither made
// active nor mirrored into the root, as a saved diagram restores many in a row.
void TQueryManagerQV::AddTable(const QString& driverClass, const QString& kind, QString table,
    int height, bool support, const QString& name, const QString& geometry, bool loading)
{
    Q_UNUSED(name);
    MasterDriver = driverClass;
    if (indexOfRequested(table) >= 0)
        return;
    const QString requested = table;
    // Parsed before anything is opened or added, so a bad geometry text throws while both lists
    // are still unchanged.
    const Geometry placed = parseGeometry(geometry);
    DataBaseName = Importer ? Importer->GetDataBaseName(false) : QString();

    Opening o;
    o.importer = Importer;
    o.connection = connected(OrigineConnection) ? OrigineConnection : nullptr;
    o.kind = kind;
    o.dataBaseName = DataBaseName;
    o.xmlOption = Importer && Importer->AnalizeText;
    o.layout = Tracciato;
    o.remote = MasterDriver == QLatin1String("QVREST")
        || (Importer && isRemoteKind(Importer->TipoFile) && !UseLocalSQL);
    o.wholeTable = UseLocalSQL;
    o.driverClass = MasterDriver;
    o.takeImporterDriver = true;
    std::unique_ptr<TGeneric> source = openSource(o, table);
    source->IsSupport = support;
    if (!table.isEmpty())
        source->SetAlias(table);
    // Added only after a successful opening, so a failed one leaves no source without a window.
    QueryList.push_back(std::move(source));
    TGeneric& s = *QueryList.back();

    TTableFieldsDlgCore& w = newWindow(*this, Importer);
    w.AliasCaption = s.Name;
    w.RequestedName = requested;
    w.LinkTo(table, s.SQLName, s.GetDataSet(), this);
    if (WindowSchema)
        WindowSchema->AddWindow(w);
    w.AliasName = s.AliasName.isEmpty() ? s.SQLName : s.AliasName;
    w.IsSupport = support;
    placeWindow(w, height);
    fitZoom(w);
    // The saved geometry comes after placeWindow, which has already advanced the running position
    // by the default layout. For a support window the fixed height set next overrides a saved
    // height, while Left, Top and Width keep their saved values.
    apply(w, placed);
    if (support)
        w.Height = TTableFieldsDlgCore::kSupportHeight;
    w.Visible = true;
    if (!loading)
        SetActiveWin(w.TableName);
    w.Busy = false;
    w.Changed();
    if (!loading)
        AddTableInMAGAGER(MasterDriver, kind, requested);
    stateChanged();
}

// Works like AddTable, but the kind, driver, connection and layout come from the given origin. A
// null origin throws. The same name from the same origin is ignored, while the same name from
// elsewhere is added under a numbered name.
void TQueryManagerQV::AddTableEsternal(const QString& originName, TImporter* origin,
    const QString& driverClass, const QString& kind, QString table, int height, bool support,
    const QString& name, const QString& geometry, bool loading)
{
    Q_UNUSED(name);
    Q_UNUSED(kind);
    MasterDriver = driverClass;
    // A table of that name from another origin is a table of its own: it gets a name of its
    // own, which its window, its rules and local SQL know it by (the origin still reads it
    // under its own name).
    bool sameName = false;
    for (const auto& w : FormTable) {
        if (w->RequestedName != table)
            continue;
        if (w->ExternalOrigin == originName)
            return;
        sameName = true;
    }
    const QString requested = table;
    const Geometry placed = parseGeometry(geometry);
    TImporter& imp = needImporter(origin, table);

    Opening o;
    o.importer = &imp;
    o.connection = connected(imp.GetConnection()) ? imp.GetConnection() : nullptr;
    o.kind = imp.TipoFile;
    o.dataBaseName = imp.GetDataBaseName(false);
    o.xmlOption = imp.AnalizeText;
    o.layout = imp.FileTracciato;
    o.remote = imp.GetMasterDriver() == QLatin1String("QVREST")
        || (isRemoteKind(imp.TipoFile) && !UseLocalSQL);
    o.wholeTable = UseLocalSQL;
    o.driverClass = imp.GetMasterDriver();
    // Opened before any suffix is added, so the origin is asked for the table by its real name.
    std::unique_ptr<TGeneric> source = openSource(o, table);
    source->IsSupport = support;
    source->NomeOrigine = originName;
    if (sameName) {
        const auto taken = [this](const QString& n) {
            return std::any_of(FormTable.begin(), FormTable.end(),
                [&n](const auto& w) { return w->TableName == n || w->LocalName == n; });
        };
        // If ORDERS is already open from another origin, this one becomes ORDERS_2, or ORDERS_3
        // when a window already uses ORDERS_2 as its TableName or LocalName.
        int k = 2;
        while (taken(table + QLatin1Char('_') + QString::number(k)))
            ++k;
        table += QLatin1Char('_') + QString::number(k);
    }
    if (!table.isEmpty())
        source->SetAlias(table);
    QueryList.push_back(std::move(source));
    TGeneric& s = *QueryList.back();

    TTableFieldsDlgCore& w = newWindow(*this, &imp);
    w.AliasCaption = s.Name;
    w.RequestedName = requested;
    w.ExternalOrigin = originName;
    w.LinkTo(table, s.AliasName, s.GetDataSet(), this);
    if (WindowSchema)
        WindowSchema->AddWindow(w);
    w.AliasName = s.AliasName.isEmpty() ? s.SQLName : s.AliasName;
    w.IsSupport = support;
    placeWindow(w, height);
    // A saved height wins over the support height.
    if (support)
        w.Height = TTableFieldsDlgCore::kSupportHeight;
    if (WindowSchema)
        WindowSchema->FitZoom(w);
    apply(w, placed);
    w.Visible = true;
    if (!loading)
        SetActiveWin(w.TableName);
    w.Busy = false;
    w.Changed();
    // An external table is mirrored into the root only under local SQL, unlike a table of the own
    // origin.
    if (!loading && UseLocalSQL)
        AddTableInMAGAGER(MasterDriver, imp.TipoFile, requested);
    stateChanged();
}

// Gives the root model a support copy of a table added in a nested one. Nothing happens without a
// root, when the root already has the table, or when the root has an OrigineConnection, open or
// not.
void TQueryManagerQV::AddTableInMAGAGER(
    const QString& driverClass, const QString& kind, QString table)
{
    if (!RootManager)
        return;
    MasterDriver = driverClass;
    TQueryManagerQV& root = *RootManager;
    if (root.indexOfRequested(table) >= 0 || root.OrigineConnection)
        return;
    const QString requested = table;
    Opening o;
    o.importer = root.Importer;
    o.kind = kind;
    o.dataBaseName = root.Importer ? root.Importer->GetDataBaseName(false) : QString();
    o.xmlOption = root.Importer && root.Importer->AnalizeText;
    o.layout = root.Tracciato;
    o.remote = MasterDriver == QLatin1String("QVREST")
        || (Importer && isRemoteKind(Importer->TipoFile) && !UseLocalSQL);
    o.wholeTable = UseLocalSQL;
    o.driverClass = MasterDriver;
    // A remote table is read through this model's importer, not the root's, and the root's
    // database name is kept.
    if (o.remote)
        o.importer = Importer;
    std::unique_ptr<TGeneric> source = openSource(o, table);
    source->IsSupport = true;
    root.QueryList.push_back(std::move(source));
    TGeneric& s = *root.QueryList.back();

    TTableFieldsDlgCore& w = newWindow(root, root.Importer);
    w.RequestedName = requested;
    w.LinkTo(table, UseLocalSQL ? s.GetTableName(true) : s.SQLName, s.GetDataSet(), &root);
    if (root.WindowSchema)
        root.WindowSchema->AddWindow(w);
    // The copy takes the root's running position with a fixed height and a gap of 12. It does not
    // go through placeWindow, so it never starts a new row.
    w.Left = root.NextLeft;
    w.Height = 70;
    root.NextLeft += w.Width + 12;
    w.IsSupport = true;
    if (root.WindowSchema)
        root.WindowSchema->FitZoom(w);
    w.Visible = true;
    w.Busy = false;
    root.SetActiveWin(w.TableName);
}

// Wraps a given data set as a design table at a fixed spot, without moving the running position or
// checking for a repeated name. The returned reference is good until the window is removed.
TTableFieldsDlgCore& TQueryManagerQV::AddMemTable(const QString& name, plat::DataSet& table)
{
    auto source = std::make_unique<TGeneric>();
    source->OpenMemTable(name, table);
    QueryList.push_back(std::move(source));
    TGeneric& s = *QueryList.back();
    TTableFieldsDlgCore& w = newWindow(*this, Importer);
    w.DesignTable = true;
    w.AliasCaption = name;
    w.RequestedName = name;
    w.LinkTo(name, s.SQLName, s.GetDataSet(), this);
    if (WindowSchema)
        WindowSchema->AddWindow(w);
    w.AliasName = name;
    w.Left = 10;
    w.Top = 10;
    w.FitHeight();
    fitZoom(w);
    w.Visible = true;
    w.Busy = false;
    SetActiveWin(w.TableName);
    w.Changed();
    stateChanged();
    return w;
}

// Looks for the name among the TableName values, then hands over to AddTable, which tests the
// requested names as well. The driver is whichever one was used last.
void TQueryManagerQV::CheckAddTable(const QString& table)
{
    for (const auto& w : FormTable)
        if (w->TableName == table)
            return;
    AddTable(
        MasterDriver, Importer ? Importer->TipoFile : QString(), table, 0, false, {}, {}, false);
}

// Takes the rightmost edge of the windows left: one at 0 with width 200 and one at 222 with width
// 150 give 372. With no windows it is 0.
void TQueryManagerQV::recomputeNextLeft()
{
    NextLeft = 0;
    for (const auto& w : FormTable)
        NextLeft = std::max(NextLeft, w->Left + w->Width);
}

// Removes the window and its source at the same index, which keeps the two lists paired. OnHide is
// cleared first so that no hide callback runs while the window is destroyed. The active index is
// dropped because later windows have shifted.
void TQueryManagerQV::dropWindow(size_t index)
{
    FormTable[index]->OnHide = nullptr;
    FormTable.erase(FormTable.begin() + qsizetype(index));
    if (index < QueryList.size())
        QueryList.erase(QueryList.begin() + qsizetype(index));
    ActiveWin = -1;
}

void TQueryManagerQV::RemoveTable(const QString& table)
{
    WaitReloads();
    for (size_t i = FormTable.size(); i-- > 0;) {
        if (FormTable[i]->TableName != table)
            continue;
        // The rules go while the window still exists, since the name passed in may be that
        // window's own TableName and would be gone after dropWindow.
        RemoveLinkTable(table);
        dropWindow(i);
        break;
    }
    // The lines are those of the map: a line that only mentions the name (another table's
    // join to it was removed above, a condition naming it in its text) is not deleted by
    // itself.
    rebuildRuleList();
    recomputeNextLeft();
    stateChanged();
}

// Removes each rule with the table on either side. The rule list is not rebuilt here; RemoveTable
// and RemoveAttiva do that once the window is gone.
void TQueryManagerQV::RemoveLinkTable(const QString& table)
{
    Rules.RemoveIf([&](const tRuleQuery& r) { return r.Table == table || r.Table2 == table; });
    FSchemaChange = true;
    stateChanged();
}

// Empties windows, sources and rules but keeps the external origins. During destruction only the
// model's own containers are emptied: the rule list, the canvas and the listeners are not touched,
// as they may already be gone.
void TQueryManagerQV::ClearAll(bool freeWindows)
{
    WaitReloads();
    Q_UNUSED(freeWindows); // the states are the model's; their views are told either way
    while (!FormTable.empty()) {
        FormTable.back()->OnHide = nullptr;
        FormTable.pop_back();
    }
    QueryList.clear();
    if (ListRuleSQL && !m_destroying)
        ListRuleSQL->Clear();
    Rules.Clear();
    ActiveWin = -1;
    NextLeft = 0;
    if (!m_destroying && WindowSchema)
        WindowSchema->DeleteLines();
    if (!m_destroying)
        stateChanged();
}

// Destroys the importers. Windows made by AddTableEsternal point to theirs, so those windows have
// to be removed first.
void TQueryManagerQV::ClearOriginiEsterne()
{
    OriginiEsterne.clear();
}

// Leaves at most one main window, and a null pointer leaves none. Only windows whose mark really
// changes are notified.
void TQueryManagerQV::SetPrincipale(TTableFieldsDlgCore* window)
{
    for (const auto& w : FormTable) {
        const bool main = w.get() == window;
        if (w->Principale != main) {
            w->Principale = main;
            w->Changed();
        }
    }
    FSchemaChange = true;
    stateChanged();
}

// Brings a main window to the front of both lists. A main window that takes part in a join keeps
// its role; otherwise the joins decide, and without any joins nothing is moved. Fewer than two
// windows need no work.
void TQueryManagerQV::ReIndexPrincipale()
{
    if (FormTable.size() < 2)
        return;
    int chosen = -1;
    for (size_t i = 0; i < FormTable.size() && chosen < 0; ++i)
        if (FormTable[i]->Principale && AsRelation(*FormTable[i]))
            chosen = int(i);
    if (chosen < 0) {
        int best = 0;
        chosen = 0;
        for (size_t i = 0; i < FormTable.size(); ++i) {
            int score = 0;
            for (const auto& [key, r] : Rules) {
                Q_UNUSED(key);
                if (!isJoinRule(r.Kind))
                    continue;
                // Being on the first side of a join weighs ten times the second side. With joins
                // A-B, A-C and C-B, A scores 20, C 11 and B 2, so A is chosen. A tie goes to the
                // earlier window, because only a higher score replaces the best.
                if (r.Table == FormTable[i]->TableName)
                    score += 10;
                else if (r.Table2 == FormTable[i]->TableName)
                    score += 1;
            }
            if (score > best) {
                best = score;
                chosen = int(i);
            }
        }
        if (best > 0)
            SetPrincipale(FormTable[size_t(chosen)].get());
    }
    if (chosen > 0) {
        // Rotating keeps the order of the others: with index 2 chosen, A, B, C, D becomes C, A, B,
        // D. The sources turn the same way to stay paired, and an active index of 0 or 1 moves up
        // by one, 2 becomes 0 and 3 stays.
        std::rotate(FormTable.begin(), FormTable.begin() + chosen, FormTable.begin() + chosen + 1);
        if (size_t(chosen) < QueryList.size())
            std::rotate(
                QueryList.begin(), QueryList.begin() + chosen, QueryList.begin() + chosen + 1);
        if (ActiveWin >= 0 && ActiveWin < chosen)
            ++ActiveWin;
        else if (ActiveWin == chosen)
            ActiveWin = 0;
    }
    FSchemaChange = true;
    stateChanged();
}

// Marks the named window active and all others inactive. An unknown name clears every mark but
// leaves the ActiveWin index as it was.
void TQueryManagerQV::SetActiveWin(const QString& table)
{
    for (size_t i = FormTable.size(); i-- > 0;) {
        TTableFieldsDlgCore& w = *FormTable[i];
        if (w.TableName != table) {
            w.Caption = w.TableName;
            w.ActiveWin = false;
        } else {
            ActiveWin = int(i);
            w.Caption = w.TableName + QStringLiteral(" (")
                + plat::txt("TQueryManagerQV_Active", "Attiva") + QLatin1Char(')');
            w.ActiveWin = true;
            // The handler runs in the middle of the loop, when windows with a lower index still
            // have their old marks. It must not add or remove windows, as the loop goes on using
            // this one.
            if (OnActiveFormChild)
                OnActiveFormChild(this);
        }
        w.Changed();
    }
}

// The range check covers both -1 and an index past the end, so callers get null instead of a bad
// window.
TTableFieldsDlgCore* TQueryManagerQV::GetActiveWin() const
{
    return ActiveWin >= 0 && ActiveWin < int(FormTable.size()) ? FormTable[size_t(ActiveWin)].get()
                                                               : nullptr;
}

// A name that matches no window gives the first source's data, so a result is no proof that the
// table was found.
plat::DataSet* TQueryManagerQV::GetActiveDataSet(const QString& table) const
{
    if (FormTable.empty() || QueryList.empty())
        return nullptr;
    for (size_t i = std::min(FormTable.size(), QueryList.size()); i-- > 0;)
        if (FormTable[i]->TableName == table)
            return QueryList[i]->GetDataSet();
    return QueryList.front()->GetDataSet();
}

// Finds the active window by its own mark, not by the index, and does nothing when no window is
// marked or it has no source.
void TQueryManagerQV::UpdateActiveDataSet(const QString& newTable, plat::MemTable& table,
    const QString& oldField, const QString& newField)
{
    size_t at = FormTable.size();
    for (size_t i = 0; i < FormTable.size(); ++i)
        if (FormTable[i]->ActiveWin) {
            at = i;
            break;
        }
    if (at >= FormTable.size() || at >= QueryList.size())
        return;
    TTableFieldsDlgCore& w = *FormTable[at];
    TGeneric& s = *QueryList[at];
    // Copied by value, since the window's name is overwritten before the rules are updated from
    // the old one.
    const QString oldTable = w.TableName;
    // The source's data becomes the copy, whatever held it before.
    auto copy = std::make_unique<plat::MemTable>();
    // The copy is made before the old holders are released, because the table passed in may be the
    // very one this source owns.
    copy->CopyDataSet(table);
    s.ClientDataSet.reset();
    s.Query.reset();
    s.WebTable.reset();
    s.MemTable = std::move(copy);
    // GetDataSet has to be asked again here, as the data set the window was linked to has been
    // replaced.
    w.UpdateFields(s.GetDataSet());
    w.TableName = newTable;
    w.Caption = newTable;
    w.AliasCaption = newTable;
    w.Changed();
    if (oldTable != newTable || oldField != newField)
        UpdateRules(oldTable, newTable, oldField, newField);
}

// Every window is set, so names that match nothing simply remove all highlights.
void TQueryManagerQV::FocusWindows(const QString& table1, const QString& table2)
{
    for (const auto& w : FormTable) {
        w->Highlighted = w->TableName == table1 || w->TableName == table2;
        w->Changed();
    }
}

// Counts only join rules, on either side; a plain condition on the table is not enough.
bool TQueryManagerQV::AsRelation(const TTableFieldsDlgCore& window) const
{
    for (const auto& [key, r] : Rules) {
        Q_UNUSED(key);
        if (isJoinRule(r.Kind) && (r.Table == window.TableName || r.Table2 == window.TableName))
            return true;
    }
    return false;
}

// Looser than AsRelation: any rule naming the table will do, and a window on its own is valid
// without one.
bool TQueryManagerQV::CheckValidSchema(const TTableFieldsDlgCore& window) const
{
    if (FormTable.size() <= 1)
        return true;
    for (const auto& [key, r] : Rules) {
        Q_UNUSED(key);
        if (r.Table == window.TableName || r.Table2 == window.TableName)
            return true;
    }
    return false;
}

// Removes by index, so the right window goes even if two share a name. The name is used for the
// rules before the window is dropped.
void TQueryManagerQV::RemoveAttiva()
{
    if (ActiveWin < 0 || FormTable.empty() || ActiveWin >= int(FormTable.size())) {
        stateChanged();
        return;
    }
    RemoveLinkTable(FormTable[size_t(ActiveWin)]->TableName);
    dropWindow(size_t(ActiveWin));
    rebuildRuleList();
    recomputeNextLeft();
    stateChanged();
}

// Lines the windows up in list order with a gap of 2 and leaves Top alone: widths of 100 and 150
// give positions 0 and 102, and the next free one is 254.
void TQueryManagerQV::SortSchema()
{
    NextLeft = 0;
    for (const auto& w : FormTable) {
        w->Left = NextLeft;
        NextLeft += w->Width + 2;
        w->Changed();
    }
}
