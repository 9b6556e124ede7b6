#pragma once
// The rule writers of a run as an object of the engine: the field writers of each rule kind,
// the value conversions and typed writes they use, the accept, discard and key tests, the
// lookups and the condition tests. A RuleWriter is two references (the project and the run's
// records) and is made wherever a writer is called: the record loop and the batch path make
// it on their own records, a window or a command outside a run on EndpointRecords.

#include "engine/core/FormatSlot.h"
#include "engine/core/RunRecords.h"
#include "engine/core/SingleFieldRule.h"
#include "project/core/TImportManager.h"
#include "web/core/FirebaseNodePath.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <vector>

class ProgressSink;

namespace plat {
class Field;
class Query;
} // namespace plat

class RuleWriter {
public:
    // Passes a text value of an origin field through the origin-side secondary rules of
    // that field (the batch engine binds it to its mapping item); empty means none.
    using TSubRuleHook = std::function<QVariant(const QVariant& value, const QString& fieldName)>;

    RuleWriter(TImportManager& pm, RunRecords& rec)
        : pm(pm)
        , rec(rec)
    {
    }
    // The records of the endpoints' open tables and the current phase (else RunPhaseName):
    // what a writer called outside a run works on.
    static RunRecords EndpointRecords(const TImportManager& pm);

    // Discard and accept tests of the record loop.
    bool CheckScarta(plat::DataSet* dest, const QString& orgField, const QString& destField,
        const QString& params);
    bool CheckAccetta(
        const QString& field, const QString& other, const QString& params, bool destSide);
    bool CheckAccettaDest(const QString& orgField, const QString& destField, const QString& params);
    // An unknown page or condition rejects.
    bool CheckAccettaRules(plat::DataSet* tested, plat::DataSet* other, const QString& field,
        const QString& otherField, const QString& params, bool destSide);
    bool GetCondScatto(
        plat::DataSet* dataSet, const QString& field, int cond, const QString& value);
    // Fixed value (10), auto-increment (8), increment (9), new field (19).
    void WriteRegolaFisso(
        const QString& origine, const QString& destinazione, const QString& parametri);
    void WriteRegolaAutoInc(
        const QString& origine, const QString& destinazione, const QString& parametri);
    void WriteRegolaIncrementa(
        const QString& origine, const QString& destinazione, const QString& parametri);
    // All auto-increment rules of a run share the counter AutoIncStart, which the run start
    // sets to 0; then it calls this for each active auto-increment rule. "Last number + 1"
    // sets the counter to the destination's highest value of the field, so that the first
    // value written is highest + 1, and offers that number under the rule's variable name in
    // ListaContatori. The destination must be in browse state.
    void PrepareRegolaAutoInc(
        const QString& origine, const QString& destinazione, const QString& parametri);
    // String edits on the origin or destination record (22, 24, 25, 30, 40) and on the located
    // lookup record (27, 28, 29, 31), which the lookup rule passes.
    void WriteReplaceOrigine(
        const QString& origine, const QString& destinazione, const QString& parametri);
    void WriteDeleteStringOrigine(
        const QString& origine, const QString& destinazione, const QString& parametri);
    void WriteTerminaStringOrigine(
        const QString& origine, const QString& destinazione, const QString& parametri);
    void WriteEstraiStringOrigine(
        const QString& origine, const QString& destinazione, const QString& parametri);
    void WriteAppendStringOrigine(
        const QString& origine, const QString& destinazione, const QString& parametri);
    void WriteReplaceOrigineLookup(const QString& origine, const QString& destinazione,
        const QString& parametri, plat::DataSet* lookup);
    void WriteDeleteStringOrigineLookup(const QString& origine, const QString& destinazione,
        const QString& parametri, plat::DataSet* lookup);
    void WriteTerminaStringOrigineLookup(const QString& origine, const QString& destinazione,
        const QString& parametri, plat::DataSet* lookup);
    // Kind 31, the extraction of kind 30 on the lookup record (tokens after the three link
    // tokens): the extract goes into the lookup's edited values, not into lookup.
    void WriteEstraiStringOrigineLookup(const QString& origine, const QString& destinazione,
        const QString& parametri, plat::DataSet* lookup);
    // The value as a lookup string edit (27, 28, 29) of parametri leaves it; other kinds and
    // an empty value come back unchanged. The record forms above post what this gives.
    static QString EditLookupValue(int kind, const QString& parametri, const QString& value);
    // Conversion (12), case (56), short copy (15), number format (45), table name (47),
    // masking (26).
    void WriteRegolaConverti(
        const QString& origine, const QString& destinazione, const QString& parametri);
    void WriteRegolaConvertMinMan(
        const QString& origine, const QString& destinazione, const QString& parametri);
    void WriteRegolaBreve(
        const QString& origine, const QString& destinazione, const QString& parametri);
    void WriteRegolaFormat(
        const QString& origine, const QString& destinazione, const QString& parametri);
    // value rounded through the picture format; literal text of the format is ignored.
    // plat::ConvertError when the format yields no number.
    static double FArrotonda(double value, const QString& format);
    void WriteRegolaTableName(
        const QString& origine, const QString& destinazione, const QString& parametri);
    void WriteRegolaDemo(
        const QString& origine, const QString& destinazione, const QString& parametri);
    // Substring rule (16); returns the extract (written unless preview).
    QString WriteRegolaSottoStringa(const QString& origine, const QString& destinazione,
        const QString& parametri, bool preview);
    // Content rule (4): the value if true or if false into the destination field. A failure
    // is raised as plat::Error "<origin field>: <cause>".
    void WriteRegolaContenuto(
        const QString& origine, const QString& destinazione, const QString& parametri);
    // Mixed-text rule (7): one of seventeen extractions of a field's text; returns the result
    // (written unless preview or empty).
    QString WriteRegolaTestoMisto(const QString& origine, const QString& destinazione,
        const QString& parametri, bool preview);
    // Items of text separated by any character of separators; their count, and the sum of
    // the numbers they begin with ("." as decimal point).
    static int Conta(const QString& text, const QString& separators);
    static long double ContaSomma(const QString& text, const QString& separators);
    // Formula rule (20).
    void WriteRegolaFormula(
        const QString& origine, const QString& destinazione, const QString& parametri);
    // The field name of an "org.(" (origin: true) or "dest.(" (false) reference; empty, flag
    // untouched, for neither.
    static QString CheckCampo(QString text, bool& origin);
    static void FixFormula(QString& formula);
    // Key update (kind 33), called once per walked record before any field writer. Finds the
    // counterpart record by key fields (origin loop: in the destination; destination loop:
    // in the origin, which is left on it) and, in the destination loop, through the
    // secondary links of origine. found and append are cleared on entry; onlyEmpty is set
    // only when a counterpart was found. True: act on the record (modes 0, 1, 3 found).
    bool CheckRegolaUpdate(plat::DataSet* target, const QString& origine,
        const QString& destinazione, const QString& parametri, bool& found, bool& append,
        bool& onlyEmpty);
    // The secondary links ("LEFT -> RIGHT" joined with U+0001) tried in order; the first
    // that finds the origin record wins. append is set (per record: cleared first) only
    // when none finds a counterpart and appendWanted is set.
    bool ControlloRegoleSecondarie(bool& found, plat::DataSet* org, plat::DataSet* target,
        plat::DataSet* dest, const QString& regole, int mode, bool onlyEmpty, bool originLoop,
        bool appendWanted, bool& append);
    bool ControlloRegolaSecondaria(bool& found, const QString& regola, plat::DataSet* org,
        plat::DataSet* target, plat::DataSet* dest, int mode, bool onlyEmpty, bool originLoop,
        bool appendWanted, bool& append);
    // True: the record stays accepted. The record loop passes silent false and
    // keepIfNotFound true.
    bool WriteRegolaLookup(const QString& origine, const QString& destinazione,
        const QString& parametri, bool silent, QStringList* unused, bool keepIfNotFound);
    bool CheckLookAccetta(const QString& origine, const QString& destinazione,
        const QString& parametri, QStringList* unused);
    // The ticked further-field rules (kind 18) of the link number in rule-list order, on the
    // found record. -(link + 1) runs the link's string edits (27, 28, 29, 31) instead, into
    // the edited values the lookup then writes (the lookup table itself is never changed).
    void WriteSubRegoleLookup(int collegamento, QStringList* unused);
    void WriteRegolaLookupLinkField(
        const QString& origine, const QString& destinazione, const QString& parametri);
    // "FIELD;VALUE": the dataset's field text equals the value exactly.
    static bool ValidLookupRules(const QString& condizione, plat::DataSet* dataSet);
    // Origin pre-pass (kinds 36 and 37) on the run's origin working copy, before the loop.
    // target and source are fields of the origin table.
    void FixOrigine(const QString& target, const QString& source, const QString& parametri,
        ProgressSink* progress = nullptr);
    void CopyFieldOrigine(const QString& target, const QString& source, const QString& parametri,
        ProgressSink* progress = nullptr);
    // Trims the origin and destination texts of every rule where the trimmed name is a field
    // of its table; logs the names the tables do not have. The project becomes modified.
    void TrimFieldName();
    // Series (kind 66): the part of the source text before or after the first run of exactly
    // N digits, or a stretch by position; with preview nothing is written.
    QString WriteSerie(const QString& origine, const QString& destinazione,
        const QString& parametri, bool preview);
    // Expression (kind 69) on the origin record (origine "2": the destination record),
    // through the dataset expression engine.
    void WriteRegolaExpression(
        const QString& origine, const QString& destinazione, const QString& parametri);
    // Closing rules: renumbering (kind 3) and the duplicate check (kind 21). Before the
    // first record PrepareClosingRules notes, for a database destination that holds only part
    // of its table, the rows it holds and the highest number of each renumbered field; the
    // closing rules then renumber after it and check the run's rows against the table's.
    // Each row the duplicate check removes is said in the run log; it returns how many of
    // them the run had written, which the run counts as discarded instead of imported.
    void PrepareClosingRules();
    void WriteRegolaRinumera(const QString& parametri);
    int WriteRegolaCheckDupFine(
        const QString& origine, const QString& destinazione, const QString& parametri);
    int checkDupAgainstTable(plat::Query& q, const QString& name, const plat::Field& f);
    void logDuplicateRemoved(const QString& name, const plat::Field& f, bool heldBefore) const;
    bool runLookupSearch(const QString& origine, const QString& parametri, bool silent,
        QVariant& value, bool& searched, bool& failedCounts);
    // Destination scripts instead of the record loop: each record's first field as one
    // statement (a script-file origin; a failing one is reported and the loop goes on), or
    // every script of the list once per record with its ":name" parameters bound from the
    // kind-73 rules or the record's fields (a failing one is reported and ends the run with
    // plat::Abort). Both stop at the stop flags and run only on a database destination.
    // Returns the statements that ran.
    int ExecuteScriptDest(plat::DataSet* dataSet);
    int ExecuteScriptDest(plat::DataSet* dataSet, const QStringList& scripts);
    // Field references "org.(NAME)" and "dest.(NAME)" replaced by the current records'
    // values as text; a missing field leaves nothing, a reference without ")" loses only
    // its marker. For texts that are not SQL and not node paths.
    static QString CheckCampiTabella(plat::DataSet* org, plat::DataSet* dest, const QString& text);
    // The SQL form: each reference becomes a named parameter bound in params (a reference
    // that is a whole text literal, 'org.(NAME)', takes the literal's place). A reference
    // inside a longer literal is written into it only when its value holds no quote,
    // backslash or control character; otherwise false, with the reason in why.
    static bool BindCampiTabella(plat::DataSet* org, plat::DataSet* dest, QString& sql,
        QVariantMap& params, QString* why = nullptr);
    // Query rules before (kind 43) and after (kind 44) each post: token 1 the statement,
    // token 2 "1" for the origin's database, token 3 "1" for a worker thread. A direct
    // statement that fails is logged with the record and thrown again.
    void WriteRegolaQueryBeforePost(plat::DataSet* org, plat::DataSet* dest, const QString& params);
    void WriteRegolaQueryAfterPost(plat::DataSet* org, plat::DataSet* dest, const QString& params);
    // Root of the client with its field references resolved: each "/" piece of Root is a
    // segment, a record value stays inside its segment whatever it holds.
    FirebaseNodePath FirebaseNode(plat::DataSet* org, plat::DataSet* dest) const;
    static FirebaseNodePath ResolveNodePath(
        const QString& text, plat::DataSet* org, plat::DataSet* dest);
    void WriteRegolaQuery(
        plat::DataSet* org, plat::DataSet* dest, const QString& params, bool afterPost);
    // A failing script statement: a box in an attended run, the run log otherwise.
    void ReportScriptError(const QString& statement, const QString& reason, int record);
    // True when text holds "dest.(" (exactly so written), and text then becomes the field
    // name: what follows the marker up to the first ")".
    static bool GetOrgDestFieldName(QString& text);
    // The format of a format text: its first non-empty U+0005 token; empty for "0", for a
    // single blank and when there is none.
    static QString FormatOf(const QString& formatText);
    // The text of the names (destination references, origin fields or literals) joined, or
    // passed to the format. A format that does not fit the values logs "[E52] " + format +
    // " " + the error (also in silent runs) and throws plat::Abort. A reference to a
    // destination field that does not exist throws the dataset's error.
    QString getFormattazione(const QString& formatText, const QStringList& names,
        plat::DataSet* org, plat::DataSet* dest, bool trim, const TSubRuleHook& subRules = {});
    QString getFormattazioneS(const QString& formatText, const QString& name, plat::DataSet* org,
        plat::DataSet* dest, bool trim);
    // The names resolved once, for callers that format every record.
    static std::vector<FormatSlot> ResolveFormatSlots(
        const QStringList& names, plat::DataSet* org, plat::DataSet* dest);
    // format as FormatOf gives it; integersAsFloat reads integer destination fields as
    // floating-point numbers (the one-name form).
    QString FormatSlots(const QString& format, const std::vector<FormatSlot>& parts, bool trim,
        bool integersAsFloat, const TSubRuleHook& subRules = {});
    // The value of source as it goes into target: the variant form hands it back in result
    // (left as the caller set it when nothing is converted), the field form assigns it. A
    // date or number that cannot be read logs "[E50]" or "[E51]" and assigns nothing.
    void CheckTypeCampi(QVariant& result, bool trim, bool before, bool after,
        const plat::Field& target, const plat::Field& source, const QString& pattern);
    void CheckTypeCampi(bool trim, bool before, bool after, plat::Field& target,
        const plat::Field& source, const QString& pattern);
    // The field form of a copy with no option but the trim whose conversion is its text (a
    // number's or a date's text, a text trimmed or into another text type), made as UTF-8 from
    // the source's bytes; false, with nothing written, for a text the target would cut, which
    // CheckTypeCampi writes and tells.
    bool CopyTextBytes(bool trim, plat::Field& target, const plat::Field& source);
    // The same, the way and the limit already found (see SingleFieldRule::BytesCopy).
    bool CopyTextBytes(
        bool trim, plat::Field& target, const plat::Field& source, bool text, int limit);
    // The rule's three texts resolved against the datasets, once per run.
    SingleFieldRule PrepareRegolaSingle(const QString& origine, const QString& destinazione,
        const QString& parametri, plat::DataSet* org, plat::DataSet* dest) const;
    // Writes the destination field (with swap, the origin field) of the current records.
    // A failed write throws plat::Error with the rule's origin text as message.
    void WriteRegolaSingle(const SingleFieldRule& rule);
    // The value the record form would write; 0 where it writes nothing.
    QVariant WriteRegolaSingleValue(const SingleFieldRule& rule);
    // The same on the run's datasets, from the rule's texts.
    void WriteRegolaSingle(
        const QString& origine, const QString& destinazione, const QString& parametri);
    QVariant WriteRegolaSingle(
        int index, const QString& origine, const QString& parametri, const QString& destinazione);
    // The text into the field by its category. dateMode for date fields: 1 now, 2 the
    // first of January, 3 the thirty-first of December of this year; otherwise the text read
    // with the storage settings.
    void SetText(plat::Field& field, const QString& text, int dateMode);
    void SetValore(plat::Field& field, double value);
    void SetValore(plat::Field& field, int value);
    // A literal text into the named field of the run's destination record.
    void WriteValDest(const QString& fieldName, const QString& text);
    void WriteValDest(plat::Field& field, const QString& text);
    // "~" + an origin field name: the caller's text loses its first character; the origin
    // field's value goes into the named destination field, converted by both categories.
    void WriteFieldDest(const QString& fieldName, QString& originRef);
    void WriteFieldDest(plat::Field& dest, const plat::Field& origin);
    // ---- Condition tests (content rule) ----
    //
    // cond: U+0001 for none, "~" + a number for a code (the "~" is removed from the
    // caller's text when the code is read), any other text a plain condition. The origin
    // forms read the run's origin record; the destination forms the given dataset, or the
    // run's destination when it is null.
    bool VerificaContenutoCampoOrigine(const QString& field, QString& cond, bool& anywhere);
    bool VerificaStringaCampoOrigine(const QString& operand, const QString& field, QString& cond);
    bool VerificaStringaCampoDest(
        const QString& operand, const QString& field, QString& cond, plat::DataSet* dataSet);
    bool VerificaNumeriCampoOrigine(const QString& operand, const QString& field, QString& cond);
    bool VerificaNumeriCampoDest(
        const QString& operand, const QString& field, QString& cond, plat::DataSet* dataSet);
    bool VerificaDataCampoOrigine(const QString& operand, const QString& field, QString& cond);
    bool VerificaDataCampoDest(
        const QString& operand, const QString& field, QString& cond, plat::DataSet* dataSet);
    bool VerificaBoolCampoOrigine(const QString& operand, const QString& field, QString& cond);
    bool VerificaBoolCampoDest(
        const QString& operand, const QString& field, QString& cond, plat::DataSet* dataSet);
    // The same tests on a resolved field; destination selects the destination's table of
    // codes.
    bool VerificaContenuto(const plat::Field& field, QString& cond, bool anywhere) const;
    bool VerificaStringa(
        const plat::Field& field, const QString& operand, QString& cond, bool destination) const;
    bool VerificaNumeri(
        const plat::Field& field, const QString& operand, QString& cond, bool destination) const;
    bool VerificaData(const plat::Field& field, const QString& operand, QString& cond) const;
    bool VerificaBool(const plat::Field& field, const QString& operand, QString& cond) const;
    // A value that does not fit its field: "[code]Record [Org." + phase + "].(" + origin
    // record number + ") " + text + " " + the translated reason; only with a log and when
    // not silent.
    void LogValueLine(const QString& code, const QString& text, const QString& reason) const;
    // The same line for the origin's record recNo.
    void LogValueLine(
        const QString& code, const QString& text, const QString& reason, qint64 recNo) const;
    // A value of the record that does not convert into its field: the line of LogValueLine
    // with the field's name after the reason, and the record is marked refused, so that the
    // run discards it (counted) instead of writing the field as something else.
    void RefuseValue(const QString& code, const QString& text, const QString& field,
        const QString& reason) const;
    // The same for the origin's record recNo.
    void RefuseValue(const QString& code, const QString& text, const QString& field,
        const QString& reason, qint64 recNo) const;

    // A text cut to the size of field: the "[E54]" line of LogValueLine, and the record is
    // counted among those stored with a cut value (the run ends with errors).
    void CutValue(const QString& field, const QString& text) const;
    // The same for the origin's record recNo.
    void CutValue(const QString& field, const QString& text, qint64 recNo) const;

    TImportManager& pm;
    RunRecords& rec;
};
