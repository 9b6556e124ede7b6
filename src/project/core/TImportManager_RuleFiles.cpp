// Rule lines of the current phase: the phase row's copy, rule files (*.rts) and the
// clipboard.

#include "project/core/TImportManager.h"

#include "endpoints/core/ChoiceList.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"
#include "platform/sys/AtomicSave.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Lang.h"
#include "platform/ui/Ui.h"
#include "project/core/CommandButton.h"
#include "project/core/FieldList.h"
#include "project/core/ProjectHistoryFolder.h"
#include "project/core/RuleLine.h"
#include "project/core/RuleListModel.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QVariant>
#include <climits>
#include <set>

namespace {

// Turns the rules of the current phase into text lines, one line per rule, and back, for the phase
// row, for rule files and for the clipboard. On the way out RuleLines walks the list box when
// there is one, so the lines follow the order on screen. On the way in ReadRuleLines parses the
// lines into a vector before MapRegole is touched, and AddReadRules then gives the rules their
// numbers and rows. Loading a file and pasting end with applyRulesOnLoad; the two loaders that
// take lines directly do not run it.
const QString kRulesFilter = QStringLiteral("Rules files (*.rts)|*.RTS");
const QString kRulesExt = QStringLiteral("RTS");

// A phase name as a file name: separators and the names "." and ".." cannot lead out of
// the history folder.
QString phaseFileName(const QString& phase)
{
    QString name = phase;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    // The test runs after the separators are replaced. A phase "a/b" gives "a_b.rts", ".." gives
    // "__.rts", and an empty name gives just ".rts".
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        name.fill(QLatin1Char('_'));
    return name + QStringLiteral(".rts");
}

} // namespace

// The digits at the start of a row's text lead to its rule in MapRegole, and a row without a rule
// is left out. fromCheckMarks writes the row's check mark in place of Attiva; without a list box
// it has no effect and the rules come in the order of the map.
QStringList ProjectEditor::RuleLines(bool fromCheckMarks) const
{
    QStringList lines;
    if (!m_listBoxRegole) {
        for (const auto& [number, rule] : MapRegole)
            lines.append(RuleLine::Write(rule));
        return lines;
    }
    for (int i = 0; i < m_listBoxRegole->Count(); ++i) {
        const auto it = MapRegole.find(GetIndexRegola(i));
        if (it == MapRegole.end())
            continue;
        lines.append(RuleLine::Write(
            it->second, fromCheckMarks ? m_listBoxRegole->GetChecked(i) : it->second.Attiva));
    }
    return lines;
}

void ProjectEditor::SaveRegoleToStream(QStringList& list) const
{
    list = RuleLines(true);
}

void ProjectEditor::SaveRegoleIntoFile(const QString& fileName) const
{
    // Attiva decides here, not the check marks. The bytes are complete before the save starts, so
    // a failure while building them leaves the file on disk alone.
    const QByteArray bytes = plat::encodeText(RuleLine::JoinLines(RuleLines(false)), true);
    plat::saveFileAtomically(
        fileName, [&bytes](QIODevice& out) { out.write(bytes); }, QStringLiteral("rule file"));
}

// An empty result means there is nowhere to save, and SaveRegoleToFile then writes nothing and
// shows no message. The history folder is not created here.
QString ProjectEditor::HistoryFileName() const
{
    const QString folder = ProjectHistoryFolder::of(m_projectFileName);
    if (folder.isEmpty() || !QDir(folder).exists())
        return {};
    const QString phase = ComboImportazioni ? ComboImportazioni->currentText() : QString();
    const QString path = plat::joinPath(folder, phaseFileName(phase));
    return plat::isInsideFolder(folder, path) ? path : QString();
}

void ProjectEditor::SaveRegoleToFile(bool history)
{
    if (HasCommandLineParams)
        return;
    if (!history) {
        plat::Ui::FileRequest request;
        request.mode = plat::Ui::FileMode::Save;
        request.filter = kRulesFilter;
        request.defaultExt = kRulesExt;
        const QString fileName = plat::Ui::instance().chooseFile(request);
        if (!fileName.isEmpty())
            SaveRegoleIntoFile(fileName);
        return;
    }
    // A project that was never saved has no history folder.
    if (m_projectFileName.isEmpty())
        return;
    const QString fileName = HistoryFileName();
    if (!fileName.isEmpty())
        SaveRegoleIntoFile(fileName);
}

namespace {

// The smallest positive link number in neither set.
int smallestFreeLink(const std::set<int>& a, const std::set<int>& b)
{
    int candidate = 1;
    while (a.count(candidate) || b.count(candidate))
        ++candidate;
    return candidate;
}

} // namespace

int ProjectDocument::GetIndexRegolaL()
{
    // Adding 1 at INT_MAX would overflow, so from then on the lowest number that no rule of the
    // phase uses is taken. That branch reserves nothing: a second call before a rule with the
    // number is in MapRegole returns the same number.
    if (IndexRegole < INT_MAX)
        return ++IndexRegole;
    std::set<int> used;
    for (const auto& [number, rule] : MapRegole)
        if (rule.Collegamento > 0)
            used.insert(rule.Collegamento);
    return smallestFreeLink(used, {});
}

// A line for which Read returns false is skipped without an error. A line that throws ConvertError
// ends the reading, so the caller gets no partial result. badLine may be null; it counts from 1
// and is written only on failure.
std::vector<tRegola> ProjectDocument::ReadRuleLines(const QStringList& lines, int* badLine)
{
    std::vector<tRegola> rules;
    rules.reserve(std::size_t(lines.size()));
    for (int i = 0; i < lines.size(); ++i) {
        tRegola rule;
        try {
            if (RuleLine::Read(lines[i], rule))
                rules.push_back(std::move(rule));
        } catch (const plat::ConvertError&) {
            if (badLine)
                *badLine = i + 1;
            throw;
        }
    }
    return rules;
}

void ProjectEditor::AddReadRules(std::vector<tRegola> rules, bool select, bool insideUpdate)
{
    // Link numbers of added rules that another group of the phase already uses get numbers
    // of their own, so that two groups never share one; the counter then stays above every
    // link number in use.
    std::set<int> inUse;
    for (const auto& [number, rule] : MapRegole)
        if (rule.Collegamento > 0)
            inUse.insert(rule.Collegamento);
    std::set<int> added;
    for (const tRegola& rule : rules)
        if (rule.Collegamento > 0)
            added.insert(rule.Collegamento);
    std::map<int, int> renumbered;
    // Say the phase uses links 1 and 2, the added rules use 2 and 5, and the counter is at 4. Link
    // 2 first tries 5, which an added group holds, and then gets 6; link 5 stays 5, and the
    // counter ends at 6.
    for (int link : added) {
        int to = link;
        if (inUse.count(link)) {
            // The counter can land on a number already held, so it is raised until neither set has
            // it. At INT_MAX smallestFreeLink takes over, and its result ends the loop at once.
            do
                to = IndexRegole < INT_MAX ? ++IndexRegole : smallestFreeLink(inUse, added);
            while (inUse.count(to) || added.count(to));
        }
        inUse.insert(to);
        renumbered.emplace(link, to);
    }
    // The rules of one group share one entry in renumbered and so stay together. That entry exists
    // for every positive link, so at() does not throw; rules with link 0 stay unlinked.
    for (tRegola& rule : rules)
        if (rule.Collegamento > 0)
            rule.Collegamento = renumbered.at(rule.Collegamento);
    for (const auto& entry : renumbered)
        IndexRegole = std::max(IndexRegole, entry.second);

    for (tRegola& rule : rules) {
        const int number = GetIDRegola();
        // Kind and active flag are copied out first, because the move into the map leaves rule
        // without dependable contents.
        const TTipoRegola kind = rule.Tipo;
        const bool active = rule.Attiva;
        MapRegole.emplace(number, std::move(rule));
        if (m_listBoxRegole)
            m_listBoxRegole->Add(QString::number(number), kind, select, active, insideUpdate);
    }
}

// Map and rows are emptied together, since a row refers to its rule by number. IndexRegole keeps
// its value, so link numbers go on from there.
void ProjectEditor::ClearRegole()
{
    MapRegole.clear();
    ContaRegole = 0;
    if (m_listBoxRegole)
        m_listBoxRegole->Clear(false);
}

void ProjectEditor::LoadRegoleFromFile(bool replace)
{
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Open;
    request.filter = kRulesFilter;
    request.defaultExt = kRulesExt;
    const QString fileName = plat::Ui::instance().chooseFile(request);
    if (!fileName.isEmpty())
        LoadRegoleFromFileName(fileName, replace);
}

// The rules that take effect as soon as they are loaded (the initial filter, the colour
// alerts of the grids, the destination's key fields, the shown fields of both endpoints),
// for the rules of a phase as for rules read from a file or the clipboard.
void ProjectEditor::applyRulesOnLoad()
{
    CheckRegolaFiltroIniziale();
    CheckRegolaColorAlertIniziale();
    CheckKeyUpdateFields(m_importerDest);
    CheckHideShowFields();
}

void ProjectEditor::LoadRegoleFromFileName(const QString& fileName, bool replace)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw plat::FileError(fileName,
            plat::Lang::tr(QStringLiteral("RULES_NOREAD"),
                QStringLiteral("Impossibile leggere il file regole %1: %2"))
                .arg(fileName, file.errorString()));
    const QStringList lines = RuleLine::SplitLines(plat::decodeText(file.readAll()));
    // Every line is read before anything changes: a damaged file loads nothing.
    std::vector<tRegola> rules;
    int badLine = 0;
    try {
        rules = ReadRuleLines(lines, &badLine);
    } catch (const plat::ConvertError& e) {
        throw plat::FileError(fileName,
            plat::Lang::tr(
                QStringLiteral("RULES_BADLINE"), QStringLiteral("File regole %1, riga %2: %3"))
                .arg(fileName)
                .arg(badLine)
                .arg(e.message()));
    }
    if (replace)
        ClearRegole();
    if (m_listBoxRegole)
        m_listBoxRegole->BeginUpdate();
    AddReadRules(std::move(rules), true, false);
    if (m_listBoxRegole)
        m_listBoxRegole->EndUpdate(false);
    applyRulesOnLoad();
}

void ProjectEditor::CopyRules(bool all)
{
    QStringList lines;
    if (all) {
        lines = RuleLines(false);
    } else if (m_listBoxRegole) {
        const auto it = MapRegole.find(GetIndexRegola(m_listBoxRegole->GetItemIndex()));
        if (m_listBoxRegole->GetItemIndex() >= 0 && it != MapRegole.end())
            lines.append(RuleLine::Write(it->second));
    }
    if (lines.isEmpty())
        return;
    plat::Ui::instance().setClipboardText(RuleLine::JoinLines(lines));
}

// Pasted rules are added to the phase and do not replace its rules. A lookup group pasted beside
// its original gets a link number of its own in AddReadRules, so the two stay apart.
void ProjectEditor::PasteRules()
{
    const QString text = plat::Ui::instance().clipboardText();
    if (text.isEmpty())
        return;
    int badLine = 0;
    std::vector<tRegola> rules;
    try {
        rules = ReadRuleLines(RuleLine::SplitLines(text), &badLine);
    } catch (const plat::ConvertError& e) {
        throw plat::ConvertError(plat::Lang::tr(
            QStringLiteral("RULES_BADPASTE"), QStringLiteral("Regole negli appunti, riga %1: %2"))
                                     .arg(badLine)
                                     .arg(e.message()));
    }
    if (m_listBoxRegole)
        m_listBoxRegole->BeginUpdate();
    AddReadRules(std::move(rules), true, false);
    if (m_listBoxRegole)
        m_listBoxRegole->EndUpdate(false);
    applyRulesOnLoad();
}

void ProjectEditor::LoadRegoleFromLines(const QStringList& lines)
{
    // Parsed first, so that a line that cannot be read throws while the old rules are still in
    // place. No badLine is passed, and the error goes up without a line number.
    std::vector<tRegola> rules = ReadRuleLines(lines);
    MapRegole.clear();
    ContaRegole = 0;
    if (m_listBoxRegole) {
        m_listBoxRegole->BeginUpdate();
        m_listBoxRegole->Clear(false);
    }
    AddReadRules(std::move(rules), false, false);
    if (m_listBoxRegole)
        m_listBoxRegole->EndUpdate(false);
}

bool ProjectEditor::LoadRegoleFromLinesToControlParams(const QStringList& lines, bool update)
{
    std::vector<tRegola> rules = ReadRuleLines(lines);
    MapRegole.clear();
    ContaRegole = 0;
    if (m_listBoxRegole) {
        if (update)
            m_listBoxRegole->BeginUpdate();
        m_listBoxRegole->Clear(false);
    }
    bool analysis = false;
    // Must come before AddReadRules, because the move below takes the contents of rules away.
    for (const tRegola& r : rules)
        analysis = analysis || r.Tipo == RuleKind::Analysis;
    AddReadRules(std::move(rules), false, update);
    if (analysis && Avvio)
        Avvio->setCaption(
            plat::Lang::tr(QStringLiteral("IDS_DBG18"), QStringLiteral("Analisi dati..")));
    return analysis;
}

void ProjectEditor::MacroRegole(long x, long y)
{
    QVariantMap inputs { { QStringLiteral("manager"), QVariant::fromValue<QObject*>(this) },
        { QStringLiteral("updateFields"), false }, { QStringLiteral("newRule"), true } };
    // Each list gives two inputs, its items under the name and its position under the name plus
    // Index, such as cboOrg and cboOrgIndex. A missing list gives no items and -1.
    const auto fields = [&inputs](FieldList* list, const QString& name) {
        inputs.insert(name, list ? list->items() : QStringList());
        inputs.insert(name + QStringLiteral("Index"), list ? list->itemIndex() : -1);
    };
    fields(ListBoxFieldOrg, QStringLiteral("cboOrg"));
    fields(ListBoxFieldDest, QStringLiteral("cboDest"));
    // A position is passed only when both coordinates differ from 0; x = 0 with y = 200 passes
    // neither.
    if (x != 0 && y != 0) {
        inputs.insert(QStringLiteral("left"), qlonglong(x));
        inputs.insert(QStringLiteral("top"), qlonglong(y));
    }
    plat::Ui::instance().runDialog(QStringLiteral("TMacroRegoleDlg"), inputs);
}

void ProjectEditor::ShowRegolaUpdate(const QStringList& fields)
{
    plat::Ui::instance().runDialog(QStringLiteral("TMacroRegoleDlg"),
        { { QStringLiteral("manager"), QVariant::fromValue<QObject*>(this) },
            { QStringLiteral("updateFields"), true }, { QStringLiteral("newRule"), true },
            { QStringLiteral("LDest"), fields } });
}
