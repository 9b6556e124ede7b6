// The rules that act on an endpoint as a phase or a rule file loads, before any run: the
// origin file of the run (the "FILE" run parameter, or the user's choice for a kind-61 rule)
// put into the origin's settings block, the key fields of a kind-52 rule given to the
// destination and the shown fields of a kind-53 rule to both endpoints. Also the small
// look-ups they and the engine share.

#include "endpoints/core/TImporter.h"
#include "endpoints/core/ValueListSink.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextMarks.h"
#include "platform/ui/Lang.h"
#include "platform/ui/Ui.h"
#include "project/core/LoadRuleParams.h"
#include "project/core/RuleKind.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"

#include <QRegularExpression>

namespace {

const QChar kSep = plat::marks::TokenEnd;

} // namespace

const tRegola* ProjectDocument::FirstRuleOfKind(TTipoRegola kind) const
{
    for (const auto& [number, rule] : MapRegole)
        if (rule.Tipo == kind)
            return &rule;
    return nullptr;
}

QString ProjectEditor::RunParam(const QString& name, bool* found) const
{
    if (found)
        *found = false;
    if (!ValueListEditor)
        return {};
    for (const QString& line : ValueListEditor->lines()) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (found)
            *found = true;
        return line.mid(eq + 1);
    }
    return {};
}

void ProjectEditor::CheckRegolaCheckPathDBOrg(QStringList& block)
{
    bool hasFile = false;
    RunParam(QStringLiteral("FILE"), &hasFile);
    if (!FirstRuleOfKind(kindNumber(RuleKind::AskOriginDatabase)) || hasFile) {
        GetNewFILEDB(block);
        return;
    }
    // The phase wants its origin file from whoever starts it. A run nobody watches cannot
    // be asked, and going on with the stored origin would import a file nobody chose: the
    // run fails, saying what it lacked.
    if (!MayAsk()) {
        const QString text = plat::Lang::tr(QStringLiteral("LoadRules_NoFileUnattended"),
            QStringLiteral("Fase %1: la regola \"Richiedi file origine\" chiede il file "
                           "d'origine, ma l'esecuzione è senza utente e manca il parametro "
                           "FILE="))
                                 .arg(CurrentPhaseName());
        if (MemoInfo)
            MemoInfo->AddR(text, true);
        throw plat::Error(text);
    }
    const plat::Ui::DialogResult answer
        = plat::Ui::instance().runDialog(QStringLiteral("TSelectNewDBFile"),
            { { QStringLiteral("block"), block },
                { QStringLiteral("manager"), QVariant::fromValue<QObject*>(this) } });
    if (answer.accepted && answer.outputs.contains(QStringLiteral("block")))
        block = answer.outputs.value(QStringLiteral("block")).toStringList();
}

void ProjectEditor::GetNewFILEDB(QStringList& block)
{
    bool found = false;
    const QString file = RunParam(QStringLiteral("FILE"), &found);
    if (!found || block.isEmpty())
        return;
    QString& line = block[0];
    if (!line.contains(kSep)) {
        line = file;
    } else {
        // Only the path is the run's: the other fields of the location line stay as stored.
        QStringList fields = line.split(kSep);
        const qsizetype first = fields.indexOf(QRegularExpression(QStringLiteral(".+")));
        if (first < 0)
            fields.prepend(file);
        else
            fields[first] = file;
        line = fields.join(kSep);
    }
    // The run list's process report says which file the entry imported. Only the path goes
    // there: the other fields of the location line may hold the login.
    AddReportLine(QStringLiteral("FILE=") + file);
    if (MemoInfo && !Importazione_hide())
        MemoInfo->AddR(QStringLiteral("FILE=") + file);
}

void ProjectEditor::CheckKeyUpdateFields(TImporter* imp)
{
    if (!imp)
        return;
    if (const tRegola* rule = FirstRuleOfKind(kindNumber(RuleKind::RestKeyFields)))
        imp->SetKeyUpdate(rule->Origine);
}

void ProjectEditor::CheckHideShowFields()
{
    const tRegola* rule = FirstRuleOfKind(kindNumber(RuleKind::ShownFields));
    if (!rule)
        return;
    const QLatin1String none(" ");
    if (m_importerOrg && rule->Origine != none)
        m_importerOrg->SetHideShow(rule->Origine);
    if (m_importerDest && rule->Destinazione != none)
        m_importerDest->SetHideShow(rule->Destinazione);
}

void ProjectEditor::CheckProfiloRest(TImporter* imp)
{
    if (!imp)
        return;
    // The endpoint lists its tables while the phase loads, before the phase's rules are in
    // the rule map: the rule is read from the phase row itself.
    QStringList lines;
    if (tblSubProject && tblSubProject->Active() && !tblSubProject->IsEmpty())
        LoadFromStream(lines, *tblSubProject, QStringLiteral("REGOLE"));
    QString profile;
    for (const tRegola& rule : ReadRuleLines(lines)) {
        if (rule.Tipo != kindNumber(RuleKind::RestProfiles))
            continue;
        profile = ruleparams::RestProfileRule::decode(rule.Origine, rule.Destinazione)
                      .of(imp->GetTipoLista() == tlDestinazione);
        break;
    }
    // A profile a previous phase's rule set does not outlive that phase.
    imp->SetRemoteProfile(profile);
}

bool ProjectEditor::KeepRestProfileRule(TImporter* imp, const QString& profile)
{
    if (!imp)
        return false;
    // A destination's profile is the destination text; any other endpoint's the origin text.
    const bool destination = imp->GetTipoLista() == tlDestinazione;
    bool kept = false;
    for (auto& [number, rule] : MapRegole) {
        if (rule.Tipo != kindNumber(RuleKind::RestProfiles))
            continue;
        ruleparams::RestProfileRule texts
            = ruleparams::RestProfileRule::decode(rule.Origine, rule.Destinazione);
        texts.set(destination, profile);
        rule.Origine = texts.originText();
        rule.Destinazione = texts.destinationText();
        kept = true;
        SetStato(spModified);
        if (m_listBoxRegole)
            m_listBoxRegole->Invalidate();
        break;
    }
    if (!kept) {
        ruleparams::RestProfileRule texts;
        texts.set(destination, profile);
        AddRegolaAvanzata(kindNumber(RuleKind::RestProfiles), texts.originText(),
            texts.destinationText(), QStringLiteral(" "), plat::clWindowText, 0);
    }
    // The phase row holds the rule at once: the endpoint reads it from there when it lists
    // its tables again.
    QStringList lines;
    SaveRegoleToPhaseRow(lines);
    return true;
}
