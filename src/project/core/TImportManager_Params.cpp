// Query parameters (run parameters and kind-57 rules) and analysis projects (kind 63).

#include "project/core/LoadRuleParams.h"
#include "project/core/TImportManager.h"

#include "endpoints/core/ProgressSink.h"
#include "endpoints/core/ValueListSink.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/DateTimeUtils.h"
#include "platform/rtl/NumberUtils.h"
#include "platform/rtl/TextMarks.h"
#include "platform/rtl/Tokens.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Lang.h"
#include "platform/ui/Ui.h"
#include "project/core/FieldList.h"
#include "project/core/RuleListModel.h"
#include "project/core/SqlLibraryTable.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

// A run parameter beats any rule and switches asking off. Its name must match exactly, including
// letter case and spaces before the equals sign, and the value is everything after the first
// equals sign. When nothing matches, value and ask stay as the caller passed them.
bool ProjectEditor::GetParamQuery(const QString& name, QVariant& value, bool& ask) const
{
    if (ValueListEditor) {
        for (const QString& line : ValueListEditor->lines()) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq >= 0 && line.left(eq) == name) {
                value = line.mid(eq + 1);
                ask = false;
                return true;
            }
        }
    }
    bool found = false;
    // The loop does not stop at the first match, so with several rules of one name the last one
    // decides ask, and the last one whose text converts decides the value.
    for (const auto& [number, rule] : MapRegole) {
        if (rule.Tipo != RuleKind::QueryParam || rule.Origine != name)
            continue;
        const auto params = ruleparams::QueryParamParams::decode(rule.Parametri);
        ask = params.ask;
        // The conversion goes into a local first: a text that cannot be read as the rule's type
        // leaves value untouched, yet the parameter still counts as found.
        QVariant converted;
        if (ruleparams::QueryParamParams::readValue(
                rule.Destinazione, params.type, DateSettingStorage, converted))
            value = converted;
        found = true;
    }
    return found;
}

// A parameter whose name already exists in any letter case is left as it is, its value included,
// and neither the state nor the listeners are touched.
void ProjectEditor::AddRegolaQueryParam(
    const QString& name, const QString& value, int type, plat::TColor colour, const QString& ask)
{
    for (const auto& [number, rule] : MapRegole)
        if (rule.Tipo == RuleKind::QueryParam
            && rule.Origine.compare(name, Qt::CaseInsensitive) == 0)
            return;
    const int number = GetIDRegola();
    MapRegole.emplace(number,
        tRegola(RuleKind::QueryParam, name, value,
            ruleparams::QueryParamParams { type, ask.startsWith(QLatin1Char('1')) }.encode(),
            colour, QStringLiteral("Tahoma"), true));
    if (m_listBoxRegole)
        m_listBoxRegole->Add(
            QString::number(number), kindNumber(RuleKind::QueryParam), true, true, false);
    SetStato(spModified);
    if (OnListaRegoleChange)
        OnListaRegoleChange(this);
}

// Answers -1 when there are no origin fields to work with, 0 when the dialog is cancelled and 1
// when it is accepted. This method makes no rule itself; it only opens the dialog and marks the
// project modified.
int ProjectEditor::AddRegolaQueryParam()
{
    if (!ListBoxFieldOrg || ListBoxFieldOrg->items().isEmpty()) {
        plat::Ui::instance().warn(
            plat::Lang::tr(QStringLiteral("IDS_IM4"), QStringLiteral("Seleziona i campi")));
        return -1;
    }
    const plat::Ui::DialogResult result
        = plat::Ui::instance().runDialog(QStringLiteral("TQueryParam_DLG"),
            { { QStringLiteral("manager"), QVariant::fromValue<QObject*>(this) },
                { QStringLiteral("newParameter"), true } });
    if (!result.accepted)
        return 0;
    m_stato = spModified;
    if (!Importazione_hide() && OnStateChange)
        OnStateChange(this);
    return 1;
}

// The result says whether the phase has an analysis rule, not whether a window was opened: once
// such a rule is found, every early exit still returns true.
bool ProjectSession::CheckAnalisi(bool show)
{
    const tRegola* analysis = nullptr;
    for (const auto& [number, rule] : MapRegole)
        if (rule.Tipo == RuleKind::Analysis) {
            analysis = &rule;
            break;
        }
    if (!analysis)
        return false;
    if (plat::tokenCount(analysis->Parametri, plat::marks::TokenEnd) == 0)
        return true;
    const auto params = ruleparams::AnalysisParams::decode(analysis->Parametri);
    // The open mark alone carries the method through the query look-up and the progress step, but
    // the dialog further down needs show.
    const bool open = params.open || show;
    if (!open || params.definition.isEmpty())
        return true;
    // Locate leaves tblQuery on the row of the analysis query, so this check also positions the
    // table before the dialog opens.
    if (!tblQuery || !tblQuery->Active()
        || !tblQuery->Locate(
            QStringLiteral("Name"), analysis->Destinazione, plat::loCaseInsensitive))
        return true;
    if (ProgressBar && !Importazione_hide())
        ProgressBar->setPosition(9);
    // Pending events are handled here so that the new progress position can be painted before the
    // dialog takes over. Without an application object the step is left out.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    if (show)
        plat::Ui::instance().runDialog(QStringLiteral("TAnalisiDataSet"),
            { { QStringLiteral("manager"), QVariant::fromValue<QObject*>(this) },
                { QStringLiteral("query"), analysis->Destinazione },
                { QStringLiteral("origine"), analysis->Origine },
                { QStringLiteral("definition"), params.definition },
                { QStringLiteral("title"), params.title } });
    return true;
}

// ---- The private SQL examples ----

QString ProjectEditor::GetPrivateTutorFile() const
{
    if (!PrivateTutorFile.isEmpty())
        return PrivateTutorFile;
    return SqlLibraryTable::defaultPrivateFile();
}

// Replaces the SQL text of the example with number IdTutor in the private file, after the user
// agrees. Every way out before the save leaves the old text in place.
void ProjectEditor::AggiornaPrivateTutor(plat::MemTable& table, const QString& sql)
{
    const QString file = GetPrivateTutorFile();
    // The table is closed on every exit, including an exception from loading or saving, so the
    // caller gets it back closed.
    struct CloseAtEnd {
        plat::MemTable& t;
        ~CloseAtEnd() { t.Close(); }
    } closeAtEnd { table };
    SqlLibraryTable::loadOrCreate(table, file);
    if (!SqlLibraryTable::locateId(table, IdTutor)) {
        plat::Ui::instance().warn(
            QStringLiteral("Unable to update the tutor query, origin not found"));
        return;
    }
    plat::Field* text = table.FieldByName(QStringLiteral("TESTO"));
    // An unchanged text ends here, without a question and without writing the file.
    if (text->AsString() == sql)
        return;
    const int language = plat::Lang::languageNumber(plat::Lang::language());
    // The question names the example in the language of the interface. If the table lacks that
    // language's column, the name is simply left empty.
    const plat::Field* description = table.FindField(SqlLibraryTable::descriptionColumn(language));
    const QString what = description ? description->AsString() : QString();
    if (plat::Ui::instance().confirm(
            QStringLiteral("Update in the tutor ") + what + QLatin1Char('?'), plat::Ui::Answer::No,
            plat::Lang::tr(QStringLiteral("IDS_FO4"), QStringLiteral("Conferma")))
        != plat::Ui::Answer::Yes)
        return;
    // The row must be in edit state before the field is set, and posted before the save, so that
    // the file receives the new text.
    table.Edit();
    text->setAsString(sql);
    table.Post();
    SqlLibraryTable::save(table, file);
}
