// Phases: the rows of the phase table, the phase list that names the current one, adding,
// storing, switching (which configures both endpoints from the phase's settings blocks and
// rebuilds the rules), selecting by name, deleting, renaming, reordering and reloading.

#include "project/core/LoadRuleParams.h"
#include "project/core/ProjectTitle.h"
#include "project/core/RunRuleParams.h"
#include "project/core/TImportManager.h"

#include "endpoints/core/ChoiceList.h"
#include "endpoints/core/ProgressSink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextMarks.h"
#include "platform/rtl/Tokens.h"
#include "platform/ui/Lang.h"
#include "platform/ui/Ui.h"
#include "project/core/FieldList.h"
#include "project/core/RuleListModel.h"

namespace {

// Longest phase name in characters. Adding and renaming both cut the name before they test for
// duplicates, so two long names that differ only after the 200th character count as the same.
constexpr int kMaxPhaseName = 200;

QString duplicateText()
{
    return plat::Lang::tr(
        QStringLiteral("IDS_IM29"), QStringLiteral("Nome importazione già presente"));
}

} // namespace

// ---- The phase list ----

bool ProjectSession::OriginFormats(plat::FormatSettings& out) const
{
    // Works on a copy of the stored origin formats. Active rules are applied in rule order, so a
    // later one can override an earlier one, and out is written only if at least one rule supplied
    // a format.
    plat::FormatSettings fs = FormatSettingOrigine;
    bool given = false;
    for (const auto& [number, rule] : MapRegole) {
        Q_UNUSED(number);
        if (rule.Attiva && ruleparams::applyOriginFormat(rule.Tipo, rule.Parametri, fs))
            given = true;
    }
    if (given)
        out = fs;
    return given;
}

// The phase list has the last word when there is one; m_currentPhase serves a session that runs
// without a list.
QString ProjectSession::CurrentPhaseName() const
{
    return ComboImportazioni ? ComboImportazioni->currentText() : m_currentPhase;
}

// Besides answering, this moves the cursor of the shared phase table. The methods that read or
// write a phase row work on the row it leaves current, so call it again after anything that may
// have moved the cursor. Letter case is ignored and an empty name is never found.
bool ProjectDocument::LocatePhase(const QString& name) const
{
    if (!tblSubProject || !tblSubProject->Active() || name.isEmpty())
        return false;
    return tblSubProject->Locate(QStringLiteral("NAME"), name, plat::loCaseInsensitive);
}

QStringList ProjectDocument::PhaseNames() const
{
    QStringList names;
    if (!tblSubProject || !tblSubProject->Active() || tblSubProject->IsEmpty())
        return names;
    // The walk would leave the cursor at the end of the table, so the caller's row is marked here
    // and restored afterwards. The names come in the table's current order.
    const plat::Bookmark here = tblSubProject->GetBookmark();
    for (tblSubProject->First(); !tblSubProject->Eof(); tblSubProject->Next())
        names.append(tblSubProject->FieldByName(QStringLiteral("NAME"))->AsString());
    if (tblSubProject->BookmarkValid(here))
        tblSubProject->GotoBookmark(here);
    return names;
}

void ProjectSession::SetComboImportazioni(ChoiceList* list)
{
    // The replaced list loses its handler, otherwise a change in it would still load phases in
    // this session.
    if (ComboImportazioni && ComboImportazioni != list)
        ComboImportazioni->setOnChange({});
    ComboImportazioni = list;
    EnableComboChange(true);
}

void ProjectSession::EnableComboChange(bool enable)
{
    // The wish is remembered even without a list. Code that silences the list for a moment calls
    // setOnChange directly and then passes m_comboWired back in, so a list that was disabled
    // before stays disabled.
    m_comboWired = enable;
    if (!ComboImportazioni)
        return;
    if (enable)
        ComboImportazioni->setOnChange([this] { ComboImportazioniChange(this); });
    else
        ComboImportazioni->setOnChange({});
}

// Rebuilds the list from the table and puts the cursor on the selected row, but does not load the
// phase; a caller that wants it loaded must do so itself. The index counts from 0 and falls back
// to 0 when out of range: with three phases, 2 selects the third and 3 selects the first.
void ProjectSession::FillComboImportazioni(int select)
{
    const QStringList names = PhaseNames();
    const int index = select >= 1 && select < names.size() ? select : 0;
    m_currentPhase = names.value(index);
    if (ComboImportazioni) {
        // The handler is off while the list is refilled, because clearing it and setting the index
        // could otherwise start a phase load halfway through.
        ComboImportazioni->setOnChange({});
        ComboImportazioni->clear();
        for (const QString& n : names)
            ComboImportazioni->addItem(n);
        ComboImportazioni->setCurrentIndex(names.isEmpty() ? -1 : index);
        EnableComboChange(m_comboWired);
    }
    LocatePhase(m_currentPhase);
}

// ---- Rules of the phase row ----

bool ProjectEditor::LoadRegoleFromStreamToControlParams(bool update)
{
    QStringList lines;
    if (tblSubProject && tblSubProject->Active() && !tblSubProject->IsEmpty())
        LoadFromStream(lines, *tblSubProject, QStringLiteral("REGOLE"));
    return LoadRegoleFromLinesToControlParams(lines, update);
}

// Replaces all rules in memory with those of the current phase row; list returns the stored lines.
// Without a current row the result is an empty rule map.
void ProjectEditor::LoadRegoleFromStream(QStringList& list, bool unused)
{
    Q_UNUSED(unused);
    list.clear();
    if (tblSubProject && tblSubProject->Active() && !tblSubProject->IsEmpty())
        LoadFromStream(list, *tblSubProject, QStringLiteral("REGOLE"));
    std::vector<tRegola> rules = ReadRuleLines(list);
    MapRegole.clear();
    // The counter restarts together with the map, before the read rules are added.
    ContaRegole = 0;
    if (m_listBoxRegole) {
        // This method does not end the update it begins. During a phase load, LoadScope calls
        // EndUpdate on the way out.
        m_listBoxRegole->BeginUpdate();
        m_listBoxRegole->Clear(false);
    }
    AddReadRules(std::move(rules), false, false);
    applyRulesOnLoad();
}

// Writes to whichever phase row is current, so the cursor must already stand on the phase the
// rules belong to. Without a current row only list is filled.
void ProjectEditor::SaveRegoleToPhaseRow(QStringList& list)
{
    SaveRegoleToStream(list);
    if (tblSubProject && tblSubProject->Active() && !tblSubProject->IsEmpty())
        SaveToStream(list, *tblSubProject, QStringLiteral("REGOLE"));
}

// Leaves the list box in update mode after emptying it; the caller has to end the update.
void ProjectSession::BeginClearRules()
{
    if (m_listBoxRegole)
        m_listBoxRegole->BeginUpdate();
    MapRegole.clear();
    ContaRegole = 0;
    if (m_listBoxRegole)
        m_listBoxRegole->Clear(false);
}

void ProjectSession::LoadPhaseRules()
{
    QStringList lines;
    LoadRegoleFromStream(lines);
}

// ---- Loading a phase ----

void ProjectSession::ReleaseEndpoint(TImporter* imp, bool odbcAsWhole)
{
    if (!imp)
        return;
    // An ODBC endpoint can be switched off as a whole; any other one that is active only gives up
    // its table. A phase load always asks for the whole release of the origin, but for the
    // destination only when the origin could not be configured.
    if (odbcAsWhole && imp->IsODBCDriver())
        imp->SetActive(false);
    else if (imp->Active)
        imp->DeActiveTable();
}

// Loads the current phase. The origin is configured first, then the destination, and the rules
// come last; each step reads the row that LocatePhase made current. It is called by the list's
// handler and also directly, by code that has silenced that handler.
void ProjectSession::ComboImportazioniChange(QObject* sender)
{
    Q_UNUSED(sender);
    const QString name = CurrentPhaseName();
    // An unknown phase leaves endpoints and rules as they are. The list update is still ended,
    // since a caller may have begun one.
    if (!LocatePhase(name)) {
        if (m_listBoxRegole)
            m_listBoxRegole->EndUpdate(true);
        UpdateCaptionAvvio();
        return;
    }

    // Every path out ends the list updates and the painting pause, also an exception.
    struct LoadScope {
        ProjectSession& pm;
        explicit LoadScope(ProjectSession& m)
            : pm(m)
        {
            // A count rather than a flag, because a load can start inside another. EditPath reads
            // it and reloads the phase itself only when it is 0.
            ++pm.m_loadingPhase;
        }
        ~LoadScope()
        {
            --pm.m_loadingPhase;
            if (pm.m_listBoxRegole) {
                pm.m_listBoxRegole->EnablePaint(true);
                pm.m_listBoxRegole->EndUpdate(true);
            }
        }
    } scope(*this);

    if (OnChangeFaseImp)
        OnChangeFaseImp(this);
    for (TImporter* imp : { m_importerOrg, m_importerDest })
        if (imp)
            imp->ClearQueryName();
    if (m_listBoxRegole) {
        m_listBoxRegole->BeginUpdate();
        m_listBoxRegole->EnablePaint(false);
    }
    m_isProjectAnalisi = false;

    QStringList block;
    // The origin block is read before the rules are looked at, since CheckRegolaCheckPathDBOrg may
    // still change it before the origin is configured from it.
    LoadFromStream(block, *tblSubProject, QStringLiteral("ORIGINE"));
    ReleaseEndpoint(m_importerOrg, true);
    // This has to come before the origin is set up: the result tells whether the phase is an
    // analysis, and SetParamsSave of the origin takes it as an argument.
    const bool analysis = LoadRegoleFromStreamToControlParams(true);
    m_isProjectAnalisi = analysis;
    if (analysis && ProgressBar && !Importazione_hide())
        ProgressBar->setPosition(8);

    // The run's own origin file (run parameter "FILE", or asked for by a kind-61 rule)
    // takes the place of the stored one before the origin is set up.
    CheckRegolaCheckPathDBOrg(block);
    const bool orgReady
        = m_importerOrg && m_importerOrg->SetParamsSave(block, false, analysis, true);
    // A path repair inside the endpoint may have moved the phase table.
    LocatePhase(name);
    // With no origin and no analysis, the previous phase's rules are dropped before the
    // destination is configured.
    if (!orgReady && !analysis)
        ClearRegole();

    // The same list is used again, now for the destination's settings; the origin's are no longer
    // needed.
    LoadFromStream(block, *tblSubProject, QStringLiteral("DESTINAZIONE"));
    ReleaseEndpoint(m_importerDest, !orgReady);
    const bool destReady
        = m_importerDest && m_importerDest->SetParamsSave(block, false, false, true);
    LocatePhase(name);

    // The rules come from the row whenever an endpoint is configured, or for an analysis
    // phase; otherwise the phase shows none.
    if (orgReady || destReady || analysis) {
        // The old rules go first, then the row's rules are loaded, and only then are the new
        // fields added, because CheckRegoleNewFields reads the rules from MapRegole.
        ClearRegole();
        LoadPhaseRules();
        CheckRegoleNewFields();
    } else {
        ClearRegole();
    }
    if (destReady) {
        RefreshFieldLists();
        if (OnStateChange)
            OnStateChange(this);
    }
    UpdateCaptionAvvio();
    if (ProgressBar && !Importazione_hide())
        ProgressBar->setPosition(0);

    // An analysis marked to open at start is opened by the host when it hears of it.
    if (analysis && OnUpdateAnalisiVar && !Importazione_hide())
        for (const auto& [number, rule] : MapRegole)
            if (rule.Tipo == RuleKind::Analysis) {
                if (ruleparams::AnalysisParams::decode(rule.Parametri).open)
                    OnUpdateAnalisiVar(this);
                // Only the first analysis rule counts; if it is not marked to open, later ones are
                // not looked at.
                break;
            }
    // Held back while a project is being opened. The handler still runs inside the load, with
    // m_loadingPhase above 0.
    if (OnAfterChangeFaseImp && m_openingProject == 0)
        OnAfterChangeFaseImp(this);
}

// One writer is shared by all sessions, because the variable is static. It is null until someone
// assigns it through the returned reference, and until then the add-field rules write nothing.
TImportManager::TNewFieldWriter& ProjectSession::NewFieldWriter()
{
    static TNewFieldWriter writer = nullptr;
    return writer;
}

void ProjectSession::CheckRegoleNewFields()
{
    // MapRegole is ordered by running number, the order the rules were made in.
    bool any = false;
    for (const auto& [number, rule] : MapRegole) {
        Q_UNUSED(number);
        if (rule.Tipo != RuleKind::AddField)
            continue;
        any = true;
        if (TNewFieldWriter writer = NewFieldWriter())
            writer(manager(), rule.Parametri);
    }
    // The field lists are refreshed once after all the rules, not once for each added field, and
    // also when no writer is set.
    if (any)
        RefreshFieldLists();
}

// Selects a phase by name and loads it. The name must match the list exactly, letter case
// included, and an unknown name changes nothing.
void ProjectSession::AttivaSubProject(const QString& name)
{
    if (ComboImportazioni) {
        const int index = int(ComboImportazioni->items().indexOf(name));
        if (index < 0)
            return;
        // The handler is silenced while the index moves and the load is started by hand below. So
        // the phase loads exactly once, even if the index was already the right one.
        ComboImportazioni->setOnChange({});
        ComboImportazioni->setCurrentIndex(index);
        EnableComboChange(m_comboWired);
    } else {
        if (!PhaseNames().contains(name))
            return;
        m_currentPhase = name;
    }
    ComboImportazioniChange(this);
    // The initial filter and colour alert are checked after the load, when the new phase's rules
    // are in place. The load itself does not call these checks, so a plain change in the list does
    // not reach them from there.
    CheckRegolaFiltroIniziale();
    CheckRegolaColorAlertIniziale();
}

// ---- Editing the phases ----

void ProjectSession::SaveCurImport(const QString& name)
{
    CreateProjectTables();
    // If no row has this name, nothing is stored and the state does not change. Otherwise the
    // cursor now stands on the row that storePhaseRow is to fill.
    if (!LocatePhase(name))
        return;
    storePhaseRow();
    StoreNestedTables();
    SetStato(spModified);
}

// Stores the phase being left before anything else, so its edits survive even if the new name is
// then cancelled or refused.
bool ProjectSession::NewImport(const QString& name)
{
    CreateProjectTables();
    SaveCurImport(CurrentPhaseName());

    QString phase = name;
    if (phase.isEmpty()) {
        const int count
            = ComboImportazioni ? ComboImportazioni->count() : tblSubProject->RecordCount();
        // The proposal counts the existing phases: with two of them it is "Phase3". It may already
        // be taken, and the duplicate test below covers that case too.
        const QString proposed = QStringLiteral("Phase") + QString::number(count + 1);
        const std::optional<QString> answer = plat::Ui::instance().inputText(
            plat::Lang::tr(QStringLiteral("IDS_IM28"), QStringLiteral("Nome")), proposed,
            plat::Lang::tr(
                QStringLiteral("IDS_IM27"), QStringLiteral("Nome importazione (fase progetto)")));
        // Cancel adds nothing, as an emptied answer does.
        if (!answer || answer->trimmed().isEmpty())
            return false;
        phase = *answer;
    }
    phase = phase.left(kMaxPhaseName);

    // The row count is taken before the append, so the new phase gets the next position: with
    // three rows its ORDINE is 4.
    const int rows = tblSubProject->RecordCount();
    const plat::Bookmark here = tblSubProject->GetBookmark();
    // A name already in use moves the cursor to that other phase, so the bookmark brings it back
    // before the refusal is returned.
    if (LocatePhase(phase)) {
        plat::Ui::instance().warn(duplicateText());
        if (rows > 0 && tblSubProject->BookmarkValid(here))
            tblSubProject->GotoBookmark(here);
        return false;
    }
    tblSubProject->Append();
    tblSubProject->FieldByName(QStringLiteral("NAME"))->setAsString(phase);
    tblSubProject->FieldByName(QStringLiteral("ORDINE"))->setAsInteger(rows + 1);
    tblSubProject->Post();

    m_currentPhase = phase;
    if (ComboImportazioni) {
        ComboImportazioni->addItem(phase);
        ComboImportazioni->setCurrentIndex(ComboImportazioni->count() - 1);
    }
    // The new phase starts without rules and with both endpoints' data sets closed, so nothing of
    // the previous phase stays on show.
    ClearRegole();
    for (TImporter* imp : { m_importerOrg, m_importerDest })
        if (imp && imp->DataSet && imp->DataSet->Active())
            imp->DataSet->Close();

    m_stato = spNew;
    // The phase belongs to the project of this file: the title names the file a save writes.
    ApplicationTitle = ProjectTitle::of(m_projectFileName);
    if (OnTitleChange)
        OnTitleChange(this);
    if (OnStateChange)
        OnStateChange(this);
    return true;
}

// Removes the row and its list item, then loads the first remaining phase. An unknown name deletes
// nothing, but the first phase is still selected and loaded and the project marked modified.
void ProjectSession::DeleteImport(const QString& name)
{
    CreateProjectTables();
    // The row and the list item go by the same key: the name the row carries.
    if (LocatePhase(name)) {
        const QString rowName = tblSubProject->FieldByName(QStringLiteral("NAME"))->AsString();
        tblSubProject->Delete();
        if (ComboImportazioni) {
            QStringList items = ComboImportazioni->items();
            // An exact match is preferred; the loop runs only if there is none, and takes the
            // first item that differs in letter case alone.
            qsizetype at = items.indexOf(rowName);
            for (qsizetype i = 0; at < 0 && i < items.size(); ++i)
                if (items.at(i).compare(rowName, Qt::CaseInsensitive) == 0)
                    at = i;
            if (at >= 0)
                items.removeAt(at);
            ComboImportazioni->setOnChange({});
            ComboImportazioni->clear();
            for (const QString& item : items)
                ComboImportazioni->addItem(item);
            EnableComboChange(m_comboWired);
        }
    }
    // Refilling the list does not trigger a load, so the load is started explicitly on the next
    // line.
    FillComboImportazioni(0);
    ComboImportazioniChange(this);
    SetStato(spModified);
}

// Renames the current phase in the table, in m_currentPhase and in the list, without reloading it.
// It returns false and changes nothing when the answer is cancelled or empty, the current phase
// has no row, or the name is taken.
bool ProjectSession::RinominaFaseProgetto()
{
    const std::optional<QString> answer = plat::Ui::instance().inputText(
        plat::Lang::tr(QStringLiteral("IDS_IM2"), QStringLiteral("Nome")), QString(),
        plat::Lang::tr(QStringLiteral("IDS_IM1"), QStringLiteral("Nome fase importazione")));
    if (!answer || answer->isEmpty())
        return false;
    const QString newName = answer->left(kMaxPhaseName);
    const QString current = CurrentPhaseName();
    if (!LocatePhase(current))
        return false;
    // The record number tells the phase's own row from the others, so changing only the letter
    // case, such as "import" to "Import", is allowed.
    const int currentRec = tblSubProject->RecNo();

    // Another phase of that name (any letter case) refuses the rename.
    bool duplicate = false;
    for (tblSubProject->First(); !tblSubProject->Eof(); tblSubProject->Next())
        if (tblSubProject->RecNo() != currentRec
            && tblSubProject->FieldByName(QStringLiteral("NAME"))
                    ->AsString()
                    .compare(newName, Qt::CaseInsensitive)
                == 0)
            duplicate = true;
    // The search walked through the whole table, so the cursor must return to the phase being
    // renamed before the edit.
    tblSubProject->setRecNo(currentRec);
    if (duplicate) {
        plat::Ui::instance().warn(duplicateText());
        return false;
    }

    tblSubProject->Edit();
    tblSubProject->FieldByName(QStringLiteral("NAME"))->setAsString(newName);
    tblSubProject->Post();
    m_currentPhase = newName;
    if (ComboImportazioni) {
        // The index is read before the list is cleared, since clearing would lose the selection.
        // The handler stays off until the selection is back, so the rename does not load the phase
        // again.
        const int index = ComboImportazioni->currentIndex();
        QStringList items = ComboImportazioni->items();
        if (index >= 0 && index < items.size())
            items[index] = newName;
        ComboImportazioni->setOnChange({});
        ComboImportazioni->clear();
        for (const QString& item : items)
            ComboImportazioni->addItem(item);
        ComboImportazioni->setCurrentIndex(index);
        EnableComboChange(m_comboWired);
    }
    SetStato(spModified);
    return true;
}

void ProjectSession::Refresh()
{
    if (!LocatePhase(CurrentPhaseName()))
        return;
    // The name is taken from the row, not from CurrentPhaseName, because the row is found in any
    // letter case while AttivaSubProject needs the exact spelling.
    AttivaSubProject(tblSubProject->FieldByName(QStringLiteral("NAME"))->AsString());
}

// Renumbers the phases and keeps the current one selected without reloading it. With phases A, B
// and C and the names C and a, the order becomes C, A, B with ORDINE 1, 2 and 3. Unknown names are
// skipped.
void ProjectSession::SetOrdineFasi(const QStringList& names)
{
    CreateProjectTables();
    const QString current = CurrentPhaseName();
    const QStringList before = PhaseNames();
    QStringList order;
    for (const QString& n : names)
        if (LocatePhase(n)) {
            // The row's own spelling goes into the order, so a name given twice in different
            // letter case is entered once.
            const QString rowName = tblSubProject->FieldByName(QStringLiteral("NAME"))->AsString();
            if (!order.contains(rowName))
                order.append(rowName);
        }
    // Phases the caller did not name keep their relative order after the named ones.
    for (const QString& n : before)
        if (!order.contains(n))
            order.append(n);
    // The sort order is taken off while ORDINE is rewritten, so that rows do not change places
    // under the cursor during the pass.
    tblSubProject->setIndexFieldNames(QString());
    for (int i = 0; i < order.size(); ++i) {
        if (!LocatePhase(order.at(i)))
            continue;
        tblSubProject->Edit();
        tblSubProject->FieldByName(QStringLiteral("ORDINE"))->setAsInteger(i + 1);
        tblSubProject->Post();
    }
    // The sorting has to be back before the list is filled, because PhaseNames reads the rows in
    // table order and the index passed below refers to that new order.
    tblSubProject->setIndexFieldNames(QStringLiteral("Ordine"));
    // A current phase that is not in the order gives -1, which max turns into 0, the first phase.
    FillComboImportazioni(std::max(0, int(order.indexOf(current))));
    if (ComboImportazioni && order.indexOf(current) == 0)
        ComboImportazioni->setCurrentIndex(0);
    SetStato(spModified);
}
