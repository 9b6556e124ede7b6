// TImportManager's rule writers: each forwards to the engine's RuleWriter on the endpoints'
// open tables and the current phase. The run itself calls RuleWriter on its own records.
// Its thread members forward to the project's RunThreads, with the manager's log and limits.

#include "endpoints/core/TImporter.h"
#include "engine/core/RuleWriter.h"
#include "engine/core/RunThreads.h"
#include "project/core/TImportManager.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

namespace {

// Builds the origin table, destination table and phase name that the rule forwarders below hand to
// a RuleWriter. Each forwarder calls it afresh, so a rule sees the importers and the phase as they
// stand at that call, and no records are kept between two calls. The records sit in a local of the
// forwarder, which outlasts the temporary writer working on them. The thread members further down
// do not use these records; they share the one RunThreads object behind Threads(), which is
// created at first use.
RunRecords runRecordsOf(const TImportManager& pm)
{
    // A missing importer leaves its table pointer as RunRecords initialises it, while the other
    // table and the phase are still filled in.
    RunRecords rec;
    // GetDB takes a flag argument; one variable serves both calls, and its value is not carried
    // into the records.
    bool memory = false;
    if (TImporter* org = pm.GetImporterOrg())
        rec.orgDs = org->GetDB(memory);
    if (TImporter* dest = pm.GetImporterDest())
        rec.destDs = dest->GetDB(memory);
    rec.phase = pm.CurrentPhaseName();
    // CurrentPhaseName() wins and RunPhaseName is only the fallback: with an empty current name
    // and a run phase "Load" the writer gets "Load", with "Copy" and "Load" it gets "Copy". The
    // Firebase worker threads pick their phase by the same rule, so change both together.
    if (rec.phase.isEmpty())
        rec.phase = pm.RunPhaseName;
    return rec;
}

} // namespace

// The dest argument travels beside the records and does not replace rec.destDs, so the writer can
// be given a table other than the one the destination importer has open.
bool TImportManager::CheckScarta(
    plat::DataSet* dest, const QString& orgField, const QString& destField, const QString& params)
{
    RunRecords rec = runRecordsOf(*this);
    return RuleWriter(*this, rec).CheckScarta(dest, orgField, destField, params);
}

// Takes field names but no table, so the open tables reach the writer only through rec; destSide
// is passed on as given.
bool TImportManager::CheckAccetta(
    const QString& field, const QString& other, const QString& params, bool destSide)
{
    RunRecords rec = runRecordsOf(*this);
    return RuleWriter(*this, rec).CheckAccetta(field, other, params, destSide);
}

// Origin field first, destination field second: both are plain strings, so a swapped call still
// compiles.
bool TImportManager::CheckAccettaDest(
    const QString& orgField, const QString& destField, const QString& params)
{
    RunRecords rec = runRecordsOf(*this);
    return RuleWriter(*this, rec).CheckAccettaDest(orgField, destField, params);
}

// Both tables come from the caller here, in the order tested, other, and the field names follow in
// the same order. Swapping either pair compiles without a warning, because the types are equal.
bool TImportManager::CheckAccettaRules(plat::DataSet* tested, plat::DataSet* other,
    const QString& field, const QString& otherField, const QString& params, bool destSide)
{
    RunRecords rec = runRecordsOf(*this);
    return RuleWriter(*this, rec)
        .CheckAccettaRules(tested, other, field, otherField, params, destSide);
}

// cond is a bare int that is handed on without a range check, so the caller has to pass a code the
// writer knows.
bool TImportManager::GetCondScatto(
    plat::DataSet* dataSet, const QString& field, int cond, const QString& value)
{
    RunRecords rec = runRecordsOf(*this);
    return RuleWriter(*this, rec).GetCondScatto(dataSet, field, cond, value);
}

// Returns nothing, so a caller cannot tell from this call whether the rule changed a value. The
// same holds for the other void writers below.
void TImportManager::WriteRegolaFisso(
    const QString& origine, const QString& destinazione, const QString& parametri)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).WriteRegolaFisso(origine, destinazione, parametri);
}

// Since the records are rebuilt per call, a counter kept between two calls cannot live in them; it
// has to come from the manager, the tables or the parameter text.
void TImportManager::WriteRegolaAutoInc(
    const QString& origine, const QString& destinazione, const QString& parametri)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).WriteRegolaAutoInc(origine, destinazione, parametri);
}

void TImportManager::WriteRegolaIncrementa(
    const QString& origine, const QString& destinazione, const QString& parametri)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).WriteRegolaIncrementa(origine, destinazione, parametri);
}

// This and the next four writers share one parameter list, origine, destinazione, parametri. The
// three strings have the same type, so only their order tells them apart.
void TImportManager::WriteReplaceOrigine(
    const QString& origine, const QString& destinazione, const QString& parametri)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).WriteReplaceOrigine(origine, destinazione, parametri);
}

void TImportManager::WriteDeleteStringOrigine(
    const QString& origine, const QString& destinazione, const QString& parametri)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).WriteDeleteStringOrigine(origine, destinazione, parametri);
}

void TImportManager::WriteTerminaStringOrigine(
    const QString& origine, const QString& destinazione, const QString& parametri)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).WriteTerminaStringOrigine(origine, destinazione, parametri);
}

void TImportManager::WriteEstraiStringOrigine(
    const QString& origine, const QString& destinazione, const QString& parametri)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).WriteEstraiStringOrigine(origine, destinazione, parametri);
}

void TImportManager::WriteAppendStringOrigine(
    const QString& origine, const QString& destinazione, const QString& parametri)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).WriteAppendStringOrigine(origine, destinazione, parametri);
}

// The lookup variants add a table chosen by the caller. It is passed as a separate argument
// because the records have room only for the origin and destination tables filled in above.
void TImportManager::WriteReplaceOrigineLookup(const QString& origine, const QString& destinazione,
    const QString& parametri, plat::DataSet* lookup)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).WriteReplaceOrigineLookup(origine, destinazione, parametri, lookup);
}

void TImportManager::WriteDeleteStringOrigineLookup(const QString& origine,
    const QString& destinazione, const QString& parametri, plat::DataSet* lookup)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).WriteDeleteStringOrigineLookup(origine, destinazione, parametri, lookup);
}

// The lookup pointer is not tested here; a null one reaches the writer unchanged.
void TImportManager::WriteTerminaStringOrigineLookup(const QString& origine,
    const QString& destinazione, const QString& parametri, plat::DataSet* lookup)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec)
        .WriteTerminaStringOrigineLookup(origine, destinazione, parametri, lookup);
}

void TImportManager::WriteEstraiStringOrigineLookup(const QString& origine,
    const QString& destinazione, const QString& parametri, plat::DataSet* lookup)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).WriteEstraiStringOrigineLookup(origine, destinazione, parametri, lookup);
}

// Works on the tables found at the moment of the call, so the importers must already have the
// wanted tables open when a rule is applied through the manager.
void TImportManager::WriteRegolaConverti(
    const QString& origine, const QString& destinazione, const QString& parametri)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).WriteRegolaConverti(origine, destinazione, parametri);
}

void TImportManager::WriteRegolaConvertMinMan(
    const QString& origine, const QString& destinazione, const QString& parametri)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).WriteRegolaConvertMinMan(origine, destinazione, parametri);
}

void TImportManager::WriteRegolaBreve(
    const QString& origine, const QString& destinazione, const QString& parametri)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).WriteRegolaBreve(origine, destinazione, parametri);
}

void TImportManager::WriteRegolaFormat(
    const QString& origine, const QString& destinazione, const QString& parametri)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).WriteRegolaFormat(origine, destinazione, parametri);
}

// Neither a table nor a table name is passed as an argument of its own; what the writer gets
// besides the three texts is the manager and the records.
void TImportManager::WriteRegolaTableName(
    const QString& origine, const QString& destinazione, const QString& parametri)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).WriteRegolaTableName(origine, destinazione, parametri);
}

void TImportManager::WriteRegolaDemo(
    const QString& origine, const QString& destinazione, const QString& parametri)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).WriteRegolaDemo(origine, destinazione, parametri);
}

// Unlike the void writers, this one hands a text back. The preview flag goes through untouched, so
// any difference between a preview and a real write is decided in the writer.
QString TImportManager::WriteRegolaSottoStringa(
    const QString& origine, const QString& destinazione, const QString& parametri, bool preview)
{
    RunRecords rec = runRecordsOf(*this);
    return RuleWriter(*this, rec)
        .WriteRegolaSottoStringa(origine, destinazione, parametri, preview);
}

void TImportManager::WriteRegolaContenuto(
    const QString& origine, const QString& destinazione, const QString& parametri)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).WriteRegolaContenuto(origine, destinazione, parametri);
}

// Has the same shape as WriteRegolaSottoStringa, with the text returned and preview passed
// through, so a caller can treat the two alike.
QString TImportManager::WriteRegolaTestoMisto(
    const QString& origine, const QString& destinazione, const QString& parametri, bool preview)
{
    RunRecords rec = runRecordsOf(*this);
    return RuleWriter(*this, rec).WriteRegolaTestoMisto(origine, destinazione, parametri, preview);
}

void TImportManager::WriteRegolaFormula(
    const QString& origine, const QString& destinazione, const QString& parametri)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).WriteRegolaFormula(origine, destinazione, parametri);
}

// found, append and onlyEmpty are the caller's own variables, passed on by reference. The bool
// result is separate from them, so a caller has to look at both. Initialise the three before the
// call, as nothing here gives them a value.
bool TImportManager::CheckRegolaUpdate(plat::DataSet* target, const QString& origine,
    const QString& destinazione, const QString& parametri, bool& found, bool& append,
    bool& onlyEmpty)
{
    RunRecords rec = runRecordsOf(*this);
    return RuleWriter(*this, rec)
        .CheckRegolaUpdate(target, origine, destinazione, parametri, found, append, onlyEmpty);
}

// Takes the rules as one text. The three tables stand in the order org, target, dest and share a
// type, so a mix-up is not caught by the compiler. Of the flags only found and append are
// references; onlyEmpty is a plain value here, unlike in CheckRegolaUpdate.
bool TImportManager::ControlloRegoleSecondarie(bool& found, plat::DataSet* org,
    plat::DataSet* target, plat::DataSet* dest, const QString& regole, int mode, bool onlyEmpty,
    bool originLoop, bool appendWanted, bool& append)
{
    RunRecords rec = runRecordsOf(*this);
    return RuleWriter(*this, rec)
        .ControlloRegoleSecondarie(
            found, org, target, dest, regole, mode, onlyEmpty, originLoop, appendWanted, append);
}

// Handles a single rule, whose text comes second, right after found, and not after the tables as
// in ControlloRegoleSecondarie. Keep this in mind when turning a call of one into a call of the
// other.
bool TImportManager::ControlloRegolaSecondaria(bool& found, const QString& regola,
    plat::DataSet* org, plat::DataSet* target, plat::DataSet* dest, int mode, bool onlyEmpty,
    bool originLoop, bool appendWanted, bool& append)
{
    RunRecords rec = runRecordsOf(*this);
    return RuleWriter(*this, rec)
        .ControlloRegolaSecondaria(
            found, regola, org, target, dest, mode, onlyEmpty, originLoop, appendWanted, append);
}

// unused is an optional-style pointer that is passed on without a null test, and the caller keeps
// ownership of the list. The bool result comes straight from the writer.
bool TImportManager::WriteRegolaLookup(const QString& origine, const QString& destinazione,
    const QString& parametri, bool silent, QStringList* unused, bool keepIfNotFound)
{
    RunRecords rec = runRecordsOf(*this);
    return RuleWriter(*this, rec)
        .WriteRegolaLookup(origine, destinazione, parametri, silent, unused, keepIfNotFound);
}

// Takes the same three texts and list pointer as WriteRegolaLookup, but has no silent or
// keepIfNotFound switch.
bool TImportManager::CheckLookAccetta(const QString& origine, const QString& destinazione,
    const QString& parametri, QStringList* unused)
{
    RunRecords rec = runRecordsOf(*this);
    return RuleWriter(*this, rec).CheckLookAccetta(origine, destinazione, parametri, unused);
}

// The rules are selected by the number collegamento instead of by field names, and no range is
// enforced before the writer gets it.
void TImportManager::WriteSubRegoleLookup(int collegamento, QStringList* unused)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).WriteSubRegoleLookup(collegamento, unused);
}

void TImportManager::WriteRegolaLookupLinkField(
    const QString& origine, const QString& destinazione, const QString& parametri)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).WriteRegolaLookupLinkField(origine, destinazione, parametri);
}

// The target name comes first and the source second, the reverse of the origine, destinazione
// order used by WriteRegolaFormula. Both are strings, so a call written in the usual order would
// compile and exchange the two fields.
void TImportManager::FixOrigine(
    const QString& target, const QString& source, const QString& parametri, ProgressSink* progress)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).FixOrigine(target, source, parametri, progress);
}

// Uses the target-first order of FixOrigine. The progress sink is borrowed for the duration of the
// call and is passed on without a null test.
void TImportManager::CopyFieldOrigine(
    const QString& target, const QString& source, const QString& parametri, ProgressSink* progress)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).CopyFieldOrigine(target, source, parametri, progress);
}

// Needs no argument, so its effect depends wholly on the manager and on the tables open at the
// time of the call.
void TImportManager::TrimFieldName()
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).TrimFieldName();
}

// Returns the text the writer produced; preview is passed through, as in WriteRegolaSottoStringa.
QString TImportManager::WriteSerie(
    const QString& origine, const QString& destinazione, const QString& parametri, bool preview)
{
    RunRecords rec = runRecordsOf(*this);
    return RuleWriter(*this, rec).WriteSerie(origine, destinazione, parametri, preview);
}

void TImportManager::WriteRegolaExpression(
    const QString& origine, const QString& destinazione, const QString& parametri)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).WriteRegolaExpression(origine, destinazione, parametri);
}

// Has no field names of its own: whatever names the rule needs must be inside parametri.
void TImportManager::WriteRegolaRinumera(const QString& parametri)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).WriteRegolaRinumera(parametri);
}

void TImportManager::WriteRegolaCheckDupFine(
    const QString& origine, const QString& destinazione, const QString& parametri)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).WriteRegolaCheckDupFine(origine, destinazione, parametri);
}

// Passes no script list, which selects the writer's own overload without one. The int result is
// returned as it comes, with no mapping to success or failure.
int TImportManager::ExecuteScriptDest(plat::DataSet* dataSet)
{
    RunRecords rec = runRecordsOf(*this);
    return RuleWriter(*this, rec).ExecuteScriptDest(dataSet);
}

// An empty list is still passed to the two-argument writer; it does not fall back to the overload
// above.
int TImportManager::ExecuteScriptDest(plat::DataSet* dataSet, const QStringList& scripts)
{
    RunRecords rec = runRecordsOf(*this);
    return RuleWriter(*this, rec).ExecuteScriptDest(dataSet, scripts);
}

// The tables given here are passed on next to the records and may differ from the ones in rec, so
// both sets reach the writer.
void TImportManager::WriteRegolaQueryBeforePost(
    plat::DataSet* org, plat::DataSet* dest, const QString& params)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).WriteRegolaQueryBeforePost(org, dest, params);
}

// Counterpart of WriteRegolaQueryBeforePost with the same arguments. The caller decides when the
// post happens; nothing here checks that it has.
void TImportManager::WriteRegolaQueryAfterPost(
    plat::DataSet* org, plat::DataSet* dest, const QString& params)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).WriteRegolaQueryAfterPost(org, dest, params);
}

// The names are looked up in the org and dest given here, not in the tables of the records. A name
// like dest.(CODE) reads the field CODE of dest, a name found in org reads that field, and other
// names go in as plain text. A failing format is logged and ends in plat::Abort, so callers must
// let that exception through.
QString TImportManager::getFormattazione(const QString& formatText, const QStringList& names,
    plat::DataSet* org, plat::DataSet* dest, bool trim, const TSubRuleHook& subRules)
{
    RunRecords rec = runRecordsOf(*this);
    return RuleWriter(*this, rec).getFormattazione(formatText, names, org, dest, trim, subRules);
}

// One name instead of a list, and no sub-rule hook. It also differs in numbers: an integer 7 read
// from dest enters the format as the floating value 7.0, while getFormattazione passes it as a
// whole number.
QString TImportManager::getFormattazioneS(const QString& formatText, const QString& name,
    plat::DataSet* org, plat::DataSet* dest, bool trim)
{
    RunRecords rec = runRecordsOf(*this);
    return RuleWriter(*this, rec).getFormattazioneS(formatText, name, org, dest, trim);
}

// Delivers through result; target and source are both const here, so the target field cannot be
// changed through this call.
void TImportManager::CheckTypeCampi(QVariant& result, bool trim, bool before, bool after,
    const plat::Field& target, const plat::Field& source, const QString& pattern)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).CheckTypeCampi(result, trim, before, after, target, source, pattern);
}

// This overload has no result variable and takes target as a mutable field instead. The two are
// told apart by the first argument, a QVariant there and a bool here.
void TImportManager::CheckTypeCampi(bool trim, bool before, bool after, plat::Field& target,
    const plat::Field& source, const QString& pattern)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).CheckTypeCampi(trim, before, after, target, source, pattern);
}

void TImportManager::WriteRegolaSingle(
    const QString& origine, const QString& destinazione, const QString& parametri)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).WriteRegolaSingle(origine, destinazione, parametri);
}

// The order differs from the three-string overload: parametri comes before destinazione. Both are
// strings, so copying the argument order of the other overload would exchange them unnoticed.
QVariant TImportManager::WriteRegolaSingle(
    int index, const QString& origine, const QString& parametri, const QString& destinazione)
{
    RunRecords rec = runRecordsOf(*this);
    return RuleWriter(*this, rec).WriteRegolaSingle(index, origine, parametri, destinazione);
}

// The field is given directly, so no name lookup is needed here; dateMode is handed on without a
// range check.
void TImportManager::SetText(plat::Field& field, const QString& text, int dateMode)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).SetText(field, text, dateMode);
}

// The argument type picks the overload: a float is promoted to double and lands here, a bool or
// short is promoted to int and lands in the other one.
void TImportManager::SetValore(plat::Field& field, double value)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).SetValore(field, value);
}

// A 64-bit integer fits neither overload better and does not compile as an argument, so the caller
// must cast and thereby choose between exactness and range.
void TImportManager::SetValore(plat::Field& field, int value)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).SetValore(field, value);
}

// Names the field by text, while the overload below takes a field the caller has already found.
void TImportManager::WriteValDest(const QString& fieldName, const QString& text)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).WriteValDest(fieldName, text);
}

void TImportManager::WriteValDest(plat::Field& field, const QString& text)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).WriteValDest(field, text);
}

// originRef is a non-const reference, so the caller must pass a variable, not a literal, and must
// expect it to be changed.
void TImportManager::WriteFieldDest(const QString& fieldName, QString& originRef)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).WriteFieldDest(fieldName, originRef);
}

// Both fields come from the caller. Only dest is mutable; origin is const, which also makes a
// swapped call fail when the origin is held as const.
void TImportManager::WriteFieldDest(plat::Field& dest, const plat::Field& origin)
{
    RunRecords rec = runRecordsOf(*this);
    RuleWriter(*this, rec).WriteFieldDest(dest, origin);
}

// cond and anywhere are passed by reference, so the caller's condition text may differ after the
// call. Pass a copy if the original is needed again, for example for the next record.
bool TImportManager::VerificaContenutoCampoOrigine(
    const QString& field, QString& cond, bool& anywhere)
{
    RunRecords rec = runRecordsOf(*this);
    return RuleWriter(*this, rec).VerificaContenutoCampoOrigine(field, cond, anywhere);
}

// The checks from here on come in pairs for text, numbers, dates and booleans. The origin form
// takes no table and depends on the records, while the destination form is given the table to
// test.
bool TImportManager::VerificaStringaCampoOrigine(
    const QString& operand, const QString& field, QString& cond)
{
    RunRecords rec = runRecordsOf(*this);
    return RuleWriter(*this, rec).VerificaStringaCampoOrigine(operand, field, cond);
}

// dataSet is passed on beside rec.destDs, so a destination table other than the importer's can be
// tested.
bool TImportManager::VerificaStringaCampoDest(
    const QString& operand, const QString& field, QString& cond, plat::DataSet* dataSet)
{
    RunRecords rec = runRecordsOf(*this);
    return RuleWriter(*this, rec).VerificaStringaCampoDest(operand, field, cond, dataSet);
}

// The operand is a text, not an enum, so a misspelt one is not caught at compile time.
bool TImportManager::VerificaNumeriCampoOrigine(
    const QString& operand, const QString& field, QString& cond)
{
    RunRecords rec = runRecordsOf(*this);
    return RuleWriter(*this, rec).VerificaNumeriCampoOrigine(operand, field, cond);
}

bool TImportManager::VerificaNumeriCampoDest(
    const QString& operand, const QString& field, QString& cond, plat::DataSet* dataSet)
{
    RunRecords rec = runRecordsOf(*this);
    return RuleWriter(*this, rec).VerificaNumeriCampoDest(operand, field, cond, dataSet);
}

bool TImportManager::VerificaDataCampoOrigine(
    const QString& operand, const QString& field, QString& cond)
{
    RunRecords rec = runRecordsOf(*this);
    return RuleWriter(*this, rec).VerificaDataCampoOrigine(operand, field, cond);
}

bool TImportManager::VerificaDataCampoDest(
    const QString& operand, const QString& field, QString& cond, plat::DataSet* dataSet)
{
    RunRecords rec = runRecordsOf(*this);
    return RuleWriter(*this, rec).VerificaDataCampoDest(operand, field, cond, dataSet);
}

bool TImportManager::VerificaBoolCampoOrigine(
    const QString& operand, const QString& field, QString& cond)
{
    RunRecords rec = runRecordsOf(*this);
    return RuleWriter(*this, rec).VerificaBoolCampoOrigine(operand, field, cond);
}

bool TImportManager::VerificaBoolCampoDest(
    const QString& operand, const QString& field, QString& cond, plat::DataSet* dataSet)
{
    RunRecords rec = runRecordsOf(*this);
    return RuleWriter(*this, rec).VerificaBoolCampoDest(operand, field, cond, dataSet);
}

// ---- Worker threads of a run ----

RunThreads& TImportManager::Threads()
{
    // Created on first use, so a manager that never starts a thread has no such object.
    // GetNumThead and WaitThreadsEnded test the pointer themselves to avoid creating it.
    if (!m_threads)
        m_threads = new RunThreads(*this);
    return *m_threads;
}

// Being const, it cannot go through Threads(); a missing object means that nothing was counted
// yet, hence 0.
int TImportManager::GetNumThead() const
{
    return m_threads ? m_threads->count() : 0;
}

// Counterpart of ScaleThead: a count in without its count out leaves the number too high for the
// waits below.
void TImportManager::IncThead()
{
    Threads().countIn();
}

void TImportManager::ScaleThead()
{
    Threads().countOut();
}

// The sender is not looked at: the call lowers the count whichever object reports, so it must
// arrive once per counted thread.
void TImportManager::ThreadTerminated(QObject* Sender)
{
    Q_UNUSED(Sender);
    // When Importazione_hide() is true the log pointer is null, but the thread is still counted
    // out.
    Threads().countOutWithLog(Importazione_hide() ? nullptr : MemoInfo);
}

// The result must be checked, since a false means the thread was not started. The Firebase writers
// give up on the record in that case.
bool TImportManager::StartThread(QThread* thread)
{
    return Threads().start(thread, MemoInfo);
}

// Waits against the limit MaxThread, so that a new thread can be added without exceeding it.
// ThreadWaitMs is read at each call, so a changed setting applies from the next wait.
bool TImportManager::WaitThreadSlot()
{
    return Threads().wait(MaxThread, ThreadWaitMs, MemoInfo);
}

// The same wait with limit 0 instead of MaxThread: with three threads counted, all three have to
// be counted out first.
bool TImportManager::WaitAllThreads()
{
    return Threads().wait(0, ThreadWaitMs, MemoInfo);
}

void TImportManager::ResetThreads()
{
    Threads().reset();
}

void TImportManager::WaitThreadsEnded()
{
    // With no RunThreads object there is nothing to wait for, and creating one just to wait would
    // be pointless, for instance while the manager is being torn down.
    if (m_threads)
        m_threads->waitUntilEnded();
}
