/*
 * Turns the entries of each dialog page into a rule and reads them back from a stored one, without
 * touching any widget. Each build function checks its entries and returns a Built that holds
 * either a rule or a refusal text. That Built goes to store, which alone writes to the
 * TImportManager, so a build can be repeated or dropped without effect on the project. The load
 * functions decode the same parameter structs that the build functions encode, so a change to one
 * side needs the same change on the other. Pages and list items are tied to kinds by two constant
 * tables, the only data the functions share.
 */
#include "rules/core/TMacroRegoleDlgCore.h"

#include "endpoints/core/ProjectLink.h"
#include "platform/rtl/TextMarks.h"
#include "platform/rtl/Tokens.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "project/core/RuleKinds.h"
#include "project/core/RuleParams.h"
#include "project/core/RunRuleParams.h"
#include "project/core/TImportManager.h"

#include <QDir>
#include <QFileInfo>

using plat::txt;

namespace macroregole {

namespace {

using plat::marks::Blank;
using plat::marks::EmptyMark;

// Gives the Blank mark for an empty origin or destination, so a rule built here does not carry an
// empty text in either place. Code that reads these fields back must expect the mark where nothing
// was entered.
QString blankIfEmpty(const QString& s)
{
    return s.isEmpty() ? QString(Blank) : s;
}

// Leaves the optional rule unset, which is how store recognises a refusal; the text is what store
// then hands to its caller.
Built refused(const QString& why)
{
    Built b;
    b.refusal = why;
    return b;
}

// The colour, font and final flag only complete the tRegola. When the rule is stored, store passes
// on the kind, origin, destination and parameters together with its own colour argument, so the
// values set here do not reach the project through it. Parameters are taken as given: a caller
// with none passes the Blank mark itself.
Built made(TTipoRegola kind, const QString& origin, const QString& destination,
    const QString& params, bool macro = false)
{
    Built b;
    b.rule = tRegola(kind, blankIfEmpty(origin), blankIfEmpty(destination), params,
        plat::clWindowText, QStringLiteral("Tahoma"), true);
    b.macro = macro;
    return b;
}

// The kind of each page but the general one, by position.
constexpr TTipoRegola kPageKinds[PageCount] = { 0, kindNumber(RuleKind::DiscardExisting),
    kindNumber(RuleKind::DeleteDuplicatesAtEnd), kindNumber(RuleKind::Formats),
    kindNumber(RuleKind::OriginFilter), kindNumber(RuleKind::KeyUpdate),
    kindNumber(RuleKind::JsonFile), kindNumber(RuleKind::DecimalSeparator),
    kindNumber(RuleKind::StartQuery), kindNumber(RuleKind::EndQuery),
    kindNumber(RuleKind::QueryBeforePost), kindNumber(RuleKind::QueryAfterPost),
    kindNumber(RuleKind::DestinationScript), kindNumber(RuleKind::ScriptParam) };

} // namespace

// Finds the page by searching the kind table, after the two kinds that are edited on the general
// page and so have no entry of their own there.
int pageOfKind(TTipoRegola kind)
{
    if (kind == RuleKind::Renumber || kind == RuleKind::RepeatLast)
        return General;
    // The search starts at 1 because slot 0 belongs to the general page and holds only 0; starting
    // at 0 would make kind 0 answer with the general page instead of -1. The position in the table
    // is the page number, so its order must follow the Page enum.
    for (int p = 1; p < PageCount; ++p)
        if (kPageKinds[p] == kind)
            return p;
    return -1;
}

// Gives 0 for the general page, whose kind depends on the selected item, and for a number outside
// the pages.
TTipoRegola kindOfPage(int page)
{
    return page > 0 && page < PageCount ? kPageKinds[page] : 0;
}

// The position in this list is the index that GeneralEntries carries, while a stored rule keeps
// the kind. Reordering the items therefore leaves stored rules valid but changes what a fixed
// index means. The texts stay untranslated here, since the list is built once, and generalCaption
// translates at each call.
const QList<GeneralItem>& generalItems()
{
    static const QList<GeneralItem> items = {
        { "MR_G0", "Cancella contenuto TABELLA DESTINAZIONE",
            kindNumber(RuleKind::EmptyDestination) },
        { "MR_G1", "Aggiungi Nuovo Record", kindNumber(RuleKind::ExtraRecord) },
        { "MR_G2", "Rinumera un contatore (Campo chiave)", kindNumber(RuleKind::Renumber) },
        { "MR_G3", "Cancella contenuto TABELLA DESTINAZIONE avvio multiimport",
            kindNumber(RuleKind::EmptyDestinationMulti) },
        { "MR_G4", "Elimina FILE ORIGINE dopo importazione",
            kindNumber(RuleKind::DeleteOriginFile) },
        { "MR_G5", "Cambia estensione FILE ORIGINE dopo importazione",
            kindNumber(RuleKind::ChangeOriginExtension) },
        { "MR_G6", "Sposta FILE ORIGINE dopo importazione [Documents/calpurna]",
            kindNumber(RuleKind::MoveOriginFile) },
        { "MR_G7", "Richiedi selezione file Database", kindNumber(RuleKind::AskOriginDatabase) },
        { "MR_G8", "Salva destinazione in CSV", kindNumber(RuleKind::SaveAsText) },
        { "MR_G9", "ApplyUpdates in REST project", kindNumber(RuleKind::ApplyRestUpdates) },
        { "MR_G10", "Save Edit ORIGINE", kindNumber(RuleKind::SaveOriginChanges) },
        { "MR_G11", "Se Campo Origine vuoto inserisci ultimo valore valido",
            kindNumber(RuleKind::RepeatLast) },
    };
    return items;
}

QString generalCaption(int index)
{
    const auto& items = generalItems();
    return index >= 0 && index < items.size() ? txt(items[index].id, items[index].italian)
                                              : QString();
}

int generalIndexOfKind(TTipoRegola kind)
{
    const auto& items = generalItems();
    for (int i = 0; i < items.size(); ++i)
        if (items[i].kind == kind)
            return i;
    return -1;
}

// ---- The general page ----

Built buildGeneral(const GeneralEntries& e)
{
    const auto& items = generalItems();
    if (e.index < 0 || e.index >= items.size())
        return refused(txt("MR_NOITEM", "Scegliere una regola dell'elenco"));
    // The index is known to be in range from here on. The kind decides which other entries count:
    // Renumber reads the counter, SaveAsText the CSV entries, RepeatLast the field list, and the
    // rest use none.
    const TTipoRegola kind = items[e.index].kind;
    switch (kind) {
    case kindNumber(RuleKind::Renumber): {
        if (e.counterField.trimmed().isEmpty())
            return refused(txt("MR_NOCOUNTER", "Scegliere il campo contatore"));
        // An empty start becomes 1. The field goes both into the parameters, from which
        // loadGeneral and summary read it, and into the rule's destination.
        const ruleparams::RenumberParams p { e.counterField,
            e.counterStart.isEmpty() ? QStringLiteral("1") : e.counterStart };
        return made(kindNumber(RuleKind::Renumber), QString(), e.counterField, p.encode());
    }
    case kindNumber(RuleKind::SaveAsText): {
        QString file = e.csvFile.trimmed();
        // An empty name is accepted and skips the path checks; the rule's origin then holds the
        // Blank mark and summary describes where the file comes from instead.
        if (!file.isEmpty()) {
            // The name is kept as the full path the user gave: a relative one would land
            // wherever the program happens to run (the scheduler's folder, for one).
            if (!QDir::isAbsolutePath(file))
                return refused(txt("MR_CSVREL", "Indicare il percorso completo del file CSV"));
            file = QDir::cleanPath(file);
            // Only a folder that exists is caught here; a path that does not exist yet passes as a
            // file name.
            if (QFileInfo(file).isDir())
                return refused(txt("MR_CSVDIR", "Il nome indicato è una cartella, non un file"));
        }
        // This kind has no parameter text: the file sits in the origin, and the destination holds
        // the flag "1" (beside the origin) or "0". loadGeneral and summary compare with exactly
        // "1", so any other text counts as off.
        return made(kindNumber(RuleKind::SaveAsText), file,
            e.csvBesideOrigin ? QStringLiteral("1") : QStringLiteral("0"), QString(Blank));
    }
    case kindNumber(RuleKind::RepeatLast):
        // An empty field list would repeat nothing and leave an empty text in the rule.
        if (e.repeatFields.isEmpty())
            return refused(txt("MR_NOREPEAT", "Scegliere almeno un campo"));
        return made(kindNumber(RuleKind::RepeatLast), e.repeatFields.join(QLatin1Char(';')),
            QString(), QString(Blank));
    default:
        // A plain macro rule stores its caption as origin, in the language in use when it is
        // built. The caption is only text to show: generalIndexOfKind finds the item by kind, so a
        // later change of language does not lose it.
        return made(kind, generalCaption(e.index), QString(), QString(Blank), true);
    }
}

// Only the entries of the rule's own kind are replaced, so what base holds for the other items
// survives. The index is always overwritten, and becomes -1 when the list does not have the kind.
GeneralEntries loadGeneral(const tRegola& rule, GeneralEntries base)
{
    base.index = generalIndexOfKind(rule.Tipo);
    if (rule.Tipo == RuleKind::Renumber) {
        const auto p = ruleparams::RenumberParams::decode(rule.Parametri);
        base.counterField = p.field;
        base.counterStart = p.start;
    } else if (rule.Tipo == RuleKind::SaveAsText) {
        base.csvFile = rule.Origine.trimmed();
        base.csvBesideOrigin = rule.Destinazione.trimmed() == QLatin1String("1");
    } else if (rule.Tipo == RuleKind::RepeatLast) {
        base.repeatFields = plat::tokens(rule.Origine.trimmed(), QLatin1Char(';'));
    }
    return base;
}

// ---- Duplicates, formats, filters, numbers ----

Built buildDuplicateCheck(const DuplicateEntries& e)
{
    if (e.originField.isEmpty() || e.destinationField.isEmpty())
        return refused(txt("MR_NODUPFIELDS", "Scegliere il campo origine e il campo destinazione"));
    ruleparams::DiscardExistingParams p;
    // The count is typed text but is stored as a number, so loadDuplicateCheck returns the
    // number's plain decimal form, not necessarily the characters typed.
    p.compareChars = ruleparams::leadingInt(e.compareChars);
    p.trim = e.trim;
    return made(
        kindNumber(RuleKind::DiscardExisting), e.originField, e.destinationField, p.encode());
}

DuplicateEntries loadDuplicateCheck(const tRegola& rule)
{
    const auto p = ruleparams::DiscardExistingParams::decode(rule.Parametri);
    return { rule.Origine.trimmed(), rule.Destinazione.trimmed(), QString::number(p.compareChars),
        p.trim };
}

Built buildDeleteDuplicates(const QString& field)
{
    if (field.isEmpty())
        return refused(txt("MR_NODUPFIELD", "Scegliere il campo di controllo"));
    // The origin stays blank because the check concerns one destination field; the parameters are
    // the codec's defaults.
    return made(kindNumber(RuleKind::DeleteDuplicatesAtEnd), QString(), field,
        ruleparams::DeleteDuplicatesParams {}.encode());
}

Built buildFormats(const QStringList& eight)
{
    ruleparams::FormatsParams p;
    // The order of these pointers is the meaning of the list's positions, and loadFormats must
    // return the fields in the same order or formats would change places on each edit.
    QString* places[] = { &p.longDate, &p.shortDate, &p.dateSeparator, &p.longTime, &p.shortTime,
        &p.timeSeparator, &p.decimalSeparator, &p.thousandSeparator };
    // A short list leaves the remaining formats empty and anything past the eighth is ignored:
    // three texts fill longDate, shortDate and dateSeparator, and the other five become empty.
    for (int i = 0; i < 8; ++i)
        *places[i] = i < eight.size() ? eight[i] : QString();
    return made(kindNumber(RuleKind::Formats), QString(), QString(), p.encode());
}

QStringList loadFormats(const tRegola& rule)
{
    const auto p = ruleparams::FormatsParams::decode(rule.Parametri);
    return { p.longDate, p.shortDate, p.dateSeparator, p.longTime, p.shortTime, p.timeSeparator,
        p.decimalSeparator, p.thousandSeparator };
}

Built buildFilter(const QString& filter)
{
    return made(kindNumber(RuleKind::OriginFilter), QString(), QString(),
        ruleparams::OriginFilterParams { filter }.encode());
}

QString loadFilter(const tRegola& rule)
{
    return ruleparams::OriginFilterParams::decode(rule.Parametri).filter;
}

Built buildNumbers(const QString& separator)
{
    return made(kindNumber(RuleKind::DecimalSeparator), QString(), QString(),
        ruleparams::DecimalSeparatorParams { separator }.encode());
}

QString loadNumbers(const tRegola& rule)
{
    return ruleparams::DecimalSeparatorParams::decode(rule.Parametri).separator;
}

// ---- Key update ----

QString linkLine(const QStringList& origin, const QStringList& destination)
{
    // With one side empty the arrow is still written, so origin A and no destination give "A -> ".
    // loadKeyUpdate looks for that arrow to tell links from a blank origin.
    if (origin.isEmpty() && destination.isEmpty())
        return QString();
    return origin.join(QLatin1Char(';')) + QStringLiteral(" -> ")
        + destination.join(QLatin1Char(';'));
}

Built buildKeyUpdate(const KeyUpdateEntries& e)
{
    if (e.originKeys.isEmpty())
        return refused(txt("MR_NOKEYS", "Regola di collegamento campi chiave non indicata"));
    ruleparams::KeyUpdateParams p;
    p.originKeys = e.originKeys;
    p.destinationKeys = e.destinationKeys;
    // The mode is clamped before the two options below are derived from it. Mode 1 keeps both
    // append and changedFields, mode 2 keeps append but clears the fields, and mode 3 drops both,
    // so an option left over from an earlier choice of mode is not stored.
    p.mode = qBound(0, e.mode, 3);
    p.append = appendOffered(p.mode) && e.append;
    p.originLoop = e.originLoop;
    p.substringSearch = e.substring;
    p.changedFields = changedFieldsOffered(p.mode) ? e.changedFields : QString();
    // The alternative links go into the rule's origin, separated by EmptyMark because each link
    // already uses ";" between its fields. The keys themselves are in the parameters. With no
    // links the joined text is empty and made puts the Blank mark there.
    return made(kindNumber(RuleKind::KeyUpdate), e.links.join(EmptyMark), QString(), p.encode());
}

KeyUpdateEntries loadKeyUpdate(const tRegola& rule)
{
    const auto p = ruleparams::KeyUpdateParams::decode(rule.Parametri);
    KeyUpdateEntries e;
    e.originKeys = p.originKeys;
    e.destinationKeys = p.destinationKeys;
    e.mode = qBound(0, p.mode, 3);
    e.append = p.append;
    e.originLoop = p.originLoop;
    e.substring = p.substringSearch;
    e.changedFields = p.changedFields;
    // Without an arrow the origin holds no links, as when made wrote the Blank mark; splitting it
    // anyway could show that mark as a link.
    if (rule.Origine.contains(QStringLiteral(" -> ")))
        e.links = plat::tokens(rule.Origine, EmptyMark);
    return e;
}

bool appendOffered(int mode)
{
    return mode < 3;
}

bool changedFieldsOffered(int mode)
{
    return mode < 2;
}

QString joinChangedFields(const QStringList& ticked)
{
    return ticked.join(QLatin1Char(';'));
}

// Compares whole names without regard to case: "Name;Code" ticks CODE but not COD, which a plain
// search in the text would also find.
bool changedFieldTicked(const QString& changedFields, const QString& field)
{
    for (const QString& piece : plat::tokens(changedFields, QLatin1Char(';')))
        if (piece.toUpper() == field.toUpper())
            return true;
    return false;
}

// ---- JSON output and FTP upload ----

Built buildJson(const JsonEntries& e, const std::function<QString(const QString&)>& seal)
{
    ruleparams::JsonFileParams p;
    p.indented = e.indented;
    // Any format other than 1 is stored as 0, and loadJson applies the same rule when reading.
    p.format = e.format == 1 ? 1 : 0;
    p.hasFtp = true;
    p.host = e.host.trimmed();
    p.user = e.user;
    p.folder = e.folder.trimmed();
    // An empty password entry keeps the sealed text already in the rule, which must therefore
    // travel from loadJson through the entries and back. seal is called only for a typed password;
    // it must then hold a callable, since calling an empty std::function throws.
    p.storedPassword = e.password.isEmpty() ? e.storedPassword : seal(e.password);
    p.publish = e.publish;
    if (p.publish && p.host.isEmpty())
        return refused(txt("MR_NOHOST", "Indicare il server FTP su cui pubblicare il file"));
    return made(kindNumber(RuleKind::JsonFile), QString(), QString(), p.encode());
}

JsonEntries loadJson(const tRegola& rule)
{
    const auto p = ruleparams::JsonFileParams::decode(rule.Parametri);
    JsonEntries e;
    e.indented = p.indented;
    e.format = p.format == 1 ? 1 : 0;
    // A rule without the FTP part yields an empty host and folder, replacing the defaults that
    // JsonEntries starts with, and publish is off whatever the decoded flag says.
    e.host = p.hasFtp ? p.host : QString();
    e.user = p.user;
    e.folder = p.hasFtp ? p.folder : QString();
    e.storedPassword = p.storedPassword;
    e.publish = p.hasFtp && p.publish;
    return e;
}

// ---- Queries, script and variable ----

QString storedText(const QString& memo)
{
    if (memo.isEmpty())
        return QString();
    // Every line ended by CR LF, the last one too, then kept on one line.
    QStringList lines = memo.split(QLatin1Char('\n'));
    // The CR of a pasted CR LF is removed first, or the loop below would write it twice.
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    // A memo that ends with a line break splits into one extra empty piece, which would become an
    // additional blank line. Only that piece goes: "a\n\n" keeps its blank line. The list has at
    // least one element here, because the memo is not empty, so last() is valid.
    if (lines.last().isEmpty())
        lines.removeLast();
    QString text;
    for (const QString& l : lines)
        text += l + QStringLiteral("\r\n");
    return ProjectLink::FixQueryText(text, true);
}

// Undoes storedText: FixQueryText restores the line breaks, the single CR LF that storedText put
// after the last line is cut, and the rest become "\n". Without the cut the memo would show an
// empty last line after each load.
QString memoText(const QString& stored)
{
    QString text = ProjectLink::FixQueryText(stored, false);
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

Built buildQuery(int page, const QueryEntries& e)
{
    const TTipoRegola kind = kindOfPage(page);
    const QString statement = storedText(e.text);
    switch (page) {
    case StartQuery:
    case EndQuery:
    case BeforePost:
    case AfterPost: {
        ruleparams::QueryRuleParams p;
        p.statement = statement;
        p.sideFlag = e.side;
        p.hasSide = true;
        // Only the two post pages have the threads option. For the start and end queries both
        // flags are off, whatever the entry says, so the entry's default of true does not get into
        // the rule.
        p.hasThreads = page == BeforePost || page == AfterPost;
        p.threads = p.hasThreads && e.threads;
        return made(kind, QString(), QString(), p.encode());
    }
    case Script:
        return made(kind, QString(), QString(), ruleparams::ScriptParams { statement }.encode());
    case Variable:
        if (e.variable.trimmed().isEmpty())
            return refused(txt("MR_NOVAR", "Indicare il nome della variabile"));
        return made(
            kind, e.variable.trimmed(), QString(), ruleparams::ScriptParams { statement }.encode());
    default:
        // The remaining pages hold no statement, so nothing is built and there is no text to show
        // the user.
        return refused(QString());
    }
}

QueryEntries loadQuery(const tRegola& rule)
{
    QueryEntries e;
    // These two kinds carry only a text, so side and threads keep the defaults of QueryEntries,
    // and the variable's name comes from the rule's origin.
    if (rule.Tipo == RuleKind::DestinationScript || rule.Tipo == RuleKind::ScriptParam) {
        e.text = memoText(ruleparams::ScriptParams::decode(rule.Parametri).text);
        if (rule.Tipo == RuleKind::ScriptParam)
            e.variable = rule.Origine.trimmed();
        return e;
    }
    const auto p = ruleparams::QueryRuleParams::decode(rule.Parametri);
    e.text = memoText(p.statement);
    // A flag missing from the stored parameters loads as false, not as the default true of
    // QueryEntries, so the boxes show what the rule holds.
    e.side = p.hasSide && p.sideFlag;
    e.threads = p.hasThreads && p.threads;
    return e;
}

// ---- Storing and the summary ----

int store(
    TImportManager& pm, int editNumber, const Built& built, plat::TColor colour, QString& refusal)
{
    // Cleared first so that a reason from an earlier call does not outlive a successful one.
    refusal.clear();
    if (!built.rule) {
        refusal = built.refusal;
        return 0;
    }
    const tRegola& r = *built.rule;
    // Runs before anything is written, so a refusal leaves the project as it was. The rule being
    // edited is skipped by its number; otherwise saving rule 5 again would be refused because of
    // rule 5 itself.
    if (RuleKinds::has(r.Tipo, rkOncePerPhase)) {
        for (const auto& [number, other] : pm.MapRegole)
            if (other.Tipo == r.Tipo && number != editNumber) {
                refusal = txt("MR_ONCE",
                    "La fase ha già la regola \"%1\": non ne viene aggiunta "
                    "un'altra")
                              .arg(r.Origine.trimmed());
                return 0;
            }
    }
    int number = 0;
    // An edit goes through UpdateRegola for every kind, macro rules included; the macro flag
    // matters only when adding. AddMacroRegola receives just the kind, the caption and the colour,
    // while the advanced call also takes the destination and parameters.
    if (editNumber > 0) {
        number
            = pm.UpdateRegola(editNumber, r.Tipo, r.Origine, r.Destinazione, r.Parametri, colour);
        if (number <= 0)
            refusal = txt("MR_GONE", "La regola non esiste più: non è stata modificata");
    } else if (built.macro) {
        number = pm.AddMacroRegola(r.Tipo, r.Origine, colour);
    } else {
        number = pm.AddRegolaAvanzata(r.Tipo, r.Origine, r.Destinazione, r.Parametri, colour, 0);
    }
    // A number above 0 is the sign that a rule was written; on any other result the project's
    // state stays unchanged.
    if (number > 0)
        pm.SetStato(spModified);
    return number;
}

QString summary(const tRegola& rule, const OriginPaths& paths)
{
    const QString& originFile = paths.file;
    // This is text for the sentence and may be a phrase instead of a path, so code that works on
    // the path must test originFile.
    const QString file = originFile.isEmpty()
        ? txt("MR_S_NOFILE", "il file di origine (l'origine attuale non è un file)")
        : originFile;
    switch (rule.Tipo) {
    case kindNumber(RuleKind::EmptyDestination):
        return txt("MR_S5",
            "Prima dell'importazione vengono cancellati tutti i record della "
            "tabella destinazione");
    case kindNumber(RuleKind::EmptyDestinationMulti):
        return txt("MR_S48",
            "All'avvio di un'importazione su più fasi o file vengono cancellati "
            "tutti i record della tabella destinazione");
    case kindNumber(RuleKind::DeleteOriginFile):
        return txt("MR_S49", "Dopo l'importazione viene ELIMINATO il file di origine: %1")
            .arg(file);
    case kindNumber(RuleKind::ChangeOriginExtension): {
        QString target = txt("MR_S50N", "lo stesso nome con estensione .III");
        if (!originFile.isEmpty()) {
            // completeBaseName cuts only the last extension, so orders.old.txt is announced as
            // orders.old.III.
            const QFileInfo info(originFile);
            target = plat::joinPath(info.absolutePath(), info.completeBaseName())
                + QStringLiteral(".III");
        }
        // Both values go into one arg call, so a "%2" inside the file's own path is not taken for
        // the second placeholder.
        return txt("MR_S50", "Dopo l'importazione il file di origine %1 viene rinominato in %2")
            .arg(file, target);
    }
    case kindNumber(RuleKind::MoveOriginFile):
        return txt("MR_S51",
            "Dopo l'importazione il file di origine %1 viene spostato nella "
            "cartella %2")
            .arg(file, paths.moved);
    case kindNumber(RuleKind::SaveAsText): {
        // With the flag at "1" and a database file known, the CSV goes beside that file and the
        // rule's own file name is not used. With the flag at "1" but no database, a file name in
        // the rule wins and is handled further down; only when both are missing does the SAVEAS
        // notice inside this branch apply.
        if (rule.Destinazione.trimmed() == QLatin1String("1")
            && !(paths.database.isEmpty() && !rule.Origine.trimmed().isEmpty())) {
            // The run writes beside the origin's database file, never over the origin.
            if (paths.database.isEmpty())
                return txt("MR_S62X",
                    "L'origine non è un file: senza il parametro di esecuzione "
                    "SAVEAS la destinazione non viene salvata in CSV");
            const QString target = plat::ChangeFileExt(paths.database, QStringLiteral(".csv"));
            return txt("MR_S62O", "Dopo l'importazione la destinazione viene salvata in CSV: %1")
                .arg(target);
        }
        // The rule's own file, unless the run parameters name another.
        if (!rule.Origine.trimmed().isEmpty())
            return txt("MR_S62O", "Dopo l'importazione la destinazione viene salvata in CSV: %1")
                .arg(rule.Origine.trimmed());
        return txt("MR_S62P",
            "Dopo l'importazione la destinazione viene salvata in CSV nel file "
            "del parametro di esecuzione SAVEAS (%1)")
            .arg(rule.Origine.trimmed().isEmpty() ? QStringLiteral("-") : rule.Origine.trimmed());
    }
    case kindNumber(RuleKind::Renumber): {
        const auto p = ruleparams::RenumberParams::decode(rule.Parametri);
        return txt("MR_S3", "A fine importazione il campo %1 viene rinumerato partendo da %2")
            .arg(p.field, p.start);
    }
    case kindNumber(RuleKind::RepeatLast):
        return txt("MR_S71", "Se il campo origine è vuoto viene scritto l'ultimo valore valido: %1")
            .arg(rule.Origine.trimmed());
    case kindNumber(RuleKind::DiscardExisting):
        return txt("MR_S11", "Se il valore di %1 è presente in %2 scarta il record")
            .arg(rule.Origine.trimmed(), rule.Destinazione.trimmed());
    case kindNumber(RuleKind::DeleteDuplicatesAtEnd):
        return txt("MR_S21", "Controllo duplicati a fine importazione sul campo %1")
            .arg(rule.Destinazione.trimmed());
    case kindNumber(RuleKind::KeyUpdate): {
        const auto p = ruleparams::KeyUpdateParams::decode(rule.Parametri);
        const QString modes[] = { txt("MR_S33M0", "aggiorna i dati"),
            txt("MR_S33M1", "aggiorna solo i campi vuoti"), txt("MR_S33M2", "ignora il record"),
            txt("MR_S33M3", "CANCELLA il record destinazione") };
        // With no destination keys the origin names are shown on both sides: keys A and B read as
        // "A;B -> A;B".
        const QString dest
            = p.destinationKeys.isEmpty() ? p.originKeys.join(u';') : p.destinationKeys.join(u';');
        // The stored mode is clamped because it indexes an array of four texts; a value outside 0
        // to 3 would read past it.
        QString s = txt("MR_S33", "Se il record con chiave %1 -> %2 è presente: %3")
                        .arg(p.originKeys.join(u';'), dest, modes[qBound(0, p.mode, 3)]);
        if (p.append)
            s += txt("MR_S33A", "; se non presente aggiunge un nuovo record");
        return s;
    }
    case kindNumber(RuleKind::JsonFile): {
        const auto p = ruleparams::JsonFileParams::decode(rule.Parametri);
        QString s = txt("MR_S34", "A fine importazione la destinazione viene scritta in JSON");
        if (p.publish)
            s += (u' ' + txt("MR_S34F", "e inviata in FTP a %1%2")).arg(p.host, p.folder);
        return s;
    }
    case kindNumber(RuleKind::StartQuery):
    case kindNumber(RuleKind::EndQuery):
    case kindNumber(RuleKind::QueryBeforePost):
    case kindNumber(RuleKind::QueryAfterPost): {
        const auto p = ruleparams::QueryRuleParams::decode(rule.Parametri);
        // The end query's flag has the opposite sense to the other three: set, it means the
        // destination, while for the start and post queries it means the origin.
        const bool onOrigin = rule.Tipo == RuleKind::EndQuery ? !p.sideFlag : p.sideFlag;
        QString s = txt("MR_SQ", "Query eseguita sul database %1")
                        .arg(onOrigin ? txt("MR_SQO", "origine") : txt("MR_SQD", "destinazione"));
        if (rule.Tipo == RuleKind::QueryBeforePost || rule.Tipo == RuleKind::QueryAfterPost)
            s += txt("MR_SQB",
                "; i valori org.(CAMPO) e dest.(CAMPO) sono passati come "
                "parametri");
        return s;
    }
    case kindNumber(RuleKind::ScriptParam):
        return txt("MR_S73", "Variabile %1").arg(rule.Origine.trimmed());
    // For a plain macro rule the origin is its caption, which already says what the rule does.
    default:
        return rule.Origine.trimmed();
    }
}

} // namespace macroregole
