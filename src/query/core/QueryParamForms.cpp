/*
 * Turns the answers of the parameter dialogs into stored rules and back. One half works on the
 * designer's model: it offers table names and adds parameter rules, then has the schema refreshed.
 * The other half reads and writes the project's query-parameter rules and leaves the coding of
 * their texts to ruleparams::QueryParamParams. A caller carries the rule number from one write to
 * the next, since a negative number adds a rule and any other number updates one.
 */
#include "query/core/QueryParamForms.h"

#include "endpoints/core/TImporter.h"
#include "project/core/LoadRuleParams.h"
#include "project/core/ProjectEditor.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"

#include <QLocale>

namespace queryparams {

QStringList TableChoices(const TQueryManagerQV& model)
{
    QStringList out;
    const auto& windows = model.GetFormTable();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (*it)
            out << (*it)->RequestedName;
    return out;
}

bool AddDesignerParam(TQueryManagerQV& model, const QString& subject, Sort sort)
{
    if (subject.isEmpty())
        return false;
    const QString field = sort == Sort::Table ? QStringLiteral("1") : QStringLiteral("2");
    // One rule per subject: a rule read back from the saved text is keyed the same way, and
    // one of the same subject and sort under any older key goes too.
    const QString key = QueryRuleKeys::param(subject);
    // Both removals come before Insert, which keeps a rule already under the key and would drop
    // this one. For the subject ORDERS as a table, Field is "1" and the rule's own Key is
    // "ORDERS.1", while the map key comes from QueryRuleKeys.
    model.Rules.Remove(key);
    model.Rules.RemoveIf([&](const tRuleQuery& r) {
        return r.Kind == trqParam && r.Table == subject && r.Field == field;
    });
    tRuleQuery r;
    r.Kind = trqParam;
    r.Table = subject;
    r.Field = field;
    r.Key = subject + QLatin1Char('.') + field;
    model.Rules.Insert(key, r);
    model.UpdateSchema(true);
    return true;
}

QStringList TypeNames()
{
    return { QStringLiteral("UnicodeString"), QStringLiteral("Date"), QStringLiteral("DateTime"),
        QStringLiteral("Time"), QStringLiteral("Boolean"), QStringLiteral("Integer"),
        QStringLiteral("Numeric") };
}

std::optional<ParamRule> ReadParamRule(const ProjectEditor& project, int number)
{
    const auto it = project.MapRegole.find(number);
    if (it == project.MapRegole.end() || it->second.Tipo != kindNumber(RuleKind::QueryParam))
        return std::nullopt;
    const tRegola& rule = it->second;
    const auto params = ruleparams::QueryParamParams::decode(rule.Parametri);
    ParamRule out;
    out.name = rule.Origine;
    // A stored code outside the seven names is pulled to the nearest end: 9 becomes 6 and -1
    // becomes 0. The value below is then read by this clamped type.
    out.type = std::clamp(params.type, 0, static_cast<int>(TypeNames().size()) - 1);
    out.ask = params.ask;
    out.color = rule.Colore;
    QVariant value;
    if (ruleparams::QueryParamParams::readValue(
            rule.Destinazione, out.type, project.DateSettingStorage, value))
        out.value = value;
    return out;
}

WriteResult WriteParamRule(ProjectEditor& project, int& number, const ParamRule& rule)
{
    const QString value = ruleparams::QueryParamParams::writeValue(rule.value, rule.type);
    const auto named = [&]() -> int {
        for (const auto& [n, r] : project.MapRegole)
            if (r.Tipo == kindNumber(RuleKind::QueryParam)
                && r.Origine.compare(rule.name, Qt::CaseInsensitive) == 0)
                return n;
        return -1;
    };
    if (number < 0) {
        if (named() >= 0)
            return WriteResult::DuplicateName;
        project.AddRegolaQueryParam(rule.name, value, rule.type, rule.color,
            rule.ask ? QStringLiteral("1") : QStringLiteral("0"));
        // The number is found again by name, which works because the check above has shown that no
        // earlier parameter rule bears it, in any case.
        number = named();
        return WriteResult::Added;
    }
    const QString params = ruleparams::QueryParamParams { rule.type, rule.ask }.encode();
    if (project.UpdateRegola(
            number, kindNumber(RuleKind::QueryParam), rule.name, value, params, rule.color)
        == 0)
        return WriteResult::Missing;
    if (TImporter* origin = project.GetImporterOrg())
        origin->UpdateQueryAttiva();
    return WriteResult::Updated;
}

std::optional<double> ReadDecimal(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double d = QLocale().toDouble(t, &ok);
    if (ok)
        return d;
    // The C form comes second: where "," is the decimal sign and "." groups thousands, "1.234" has
    // already been read as 1234, and "3.5", which the locale rejects, becomes 3.5 here.
    const double c = QLocale::c().toDouble(t, &ok);
    if (ok)
        return c;
    return std::nullopt;
}

} // namespace queryparams
