/*
 * Finds the procedure that a heading in an SQL text names, picks the scripts a project attaches to
 * a procedure, and turns an action query into the kind and parameters of an import rule. The
 * functions share no state and do not call one another. ScriptsFor compares names as plain text,
 * so a name with quotes or a qualifier matches a rule whose destination is written the same way.
 * ActionRuleKind and ActionRuleParams must be given the same moment, or the side flag will not fit
 * the kind.
 */
#include "query/core/StoredProcRules.h"

#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/TextMarks.h"
#include "project/core/ProjectEditor.h"
#include "project/core/RunRuleParams.h"

namespace procrules {

std::optional<QString> ProcedureName(const QString& text, const plat::SqlSyntax& syntax)
{
    const std::vector<plat::SqlToken> t = plat::sqlTokens(text, syntax);
    // False past the last token, so the look-ahead below needs no bounds checks.
    const auto word = [&](size_t i, const char* w) {
        return i < t.size() && t[i].isWord(text, QLatin1String(w));
    };
    for (size_t i = 0; i < t.size(); ++i) {
        size_t at = 0;
        if (word(i, "CREATE") && word(i + 1, "OR") && word(i + 2, "ALTER"))
            at = i + 3;
        else if (word(i, "CREATE") || word(i, "ALTER"))
            at = i + 1;
        else
            continue;
        // Another kind of statement, such as CREATE TABLE, does not end the search: a heading
        // further on is still found.
        if (!word(at, "PROCEDURE") && !word(at, "FUNCTION"))
            continue;
        // The name: names joined by "." (a schema's qualifier), up to a blank or "(".
        size_t n = at + 1;
        // A heading without a name after it ends the search with no result.
        if (n >= t.size()
            || (t[n].kind != plat::SqlToken::Word && t[n].kind != plat::SqlToken::Quoted))
            return std::nullopt;
        const qsizetype begin = t[n].begin;
        qsizetype end = t[n].end;
        // Token ends are exclusive, so equal positions mean no blank between the parts. In "CREATE
        // PROCEDURE dbo.Calc(" dbo spans 17 to 20, the point starts at 20 and Calc spans 21 to 25:
        // the result is the 8 characters "dbo.Calc".
        while (n + 2 < t.size() && t[n + 1].isPunct(text, u'.') && t[n + 1].begin == end
            && t[n + 2].begin == end + 1
            && (t[n + 2].kind == plat::SqlToken::Word || t[n + 2].kind == plat::SqlToken::Quoted)) {
            n += 2;
            end = t[n].end;
        }
        return text.mid(begin, end - begin);
    }
    return std::nullopt;
}

std::vector<AttachedScript> ScriptsFor(
    const ProjectEditor& project, const QString& procedure, int moment)
{
    std::vector<AttachedScript> out;
    for (const auto& [number, rule] : project.MapRegole) {
        if (rule.Tipo != kindNumber(RuleKind::StoredProcScript)
            || rule.Destinazione.trimmed().compare(procedure.trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        // The moment is known only after decoding, so it is tested here and not with the kind and
        // the name above.
        const auto p = ruleparams::StoredProcScriptParams::decode(rule.Origine, rule.Parametri);
        if (p.moment == moment)
            out.push_back({ number, p.script, p.recordView });
    }
    return out;
}

bool IsSelect(const QString& script)
{
    return script.trimmed().toUpper().startsWith(QLatin1String("SELECT"));
}

int ActionRuleKind(ActionMoment moment)
{
    switch (moment) {
    case ActionMoment::Start:
        return kindNumber(RuleKind::StartQuery);
    case ActionMoment::End:
        return kindNumber(RuleKind::EndQuery);
    case ActionMoment::EveryRecord:
        break;
    }
    // Reached for EveryRecord and also for a value outside the enum.
    return kindNumber(RuleKind::QueryBeforePost);
}

QString ActionRuleParams(const QString& text, bool destinationSide, ActionMoment moment)
{
    ruleparams::QueryRuleParams p;
    p.statement = text;
    // The pairs go first: were lone line feeds replaced before them, a carriage return would stay
    // in front of each mark.
    p.statement.replace(QLatin1String("\r\n"), QString(plat::marks::LineBreak));
    p.statement.replace(u'\n', plat::marks::LineBreak);
    // The run reads the flag per kind: the start and every-record queries run on the origin
    // when it is set, the end query on the destination. The rule runs on the editor's side.
    p.sideFlag = moment == ActionMoment::End ? destinationSide : !destinationSide;
    p.hasThreads = moment == ActionMoment::EveryRecord;
    p.threads = false;
    return p.encode();
}

} // namespace procrules
