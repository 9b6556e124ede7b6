/*
 * Holds the choices of an aggregate analysis and converts them to and from one project rule.
 * SetFields fills the lists of fields on offer, while Aggregates and Groups carry what was picked.
 * Save joins these into the rule's texts and Load splits them again, so both sides must keep the
 * same separators. RuleNumber links the object to its rule and is renewed when Save has to add
 * one.
 */
#include "grid/core/TAnalisiDBGrigliaCore.h"

#include "grid/core/ChangeTracking.h"
#include "grid/core/TDBGridImportCore.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Colors.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "project/core/LoadRuleParams.h"
#include "project/core/TImportManager.h"

using analysis::isChangeTracking;

namespace {

// Trims each name and drops blank ones, so "A, ,B" gives A and B, and an empty text gives an empty
// list.
QStringList groupsOf(const QString& text)
{
    QStringList out;
    for (const QString& g : text.split(u','))
        if (!g.trimmed().isEmpty())
            out << g.trimmed();
    return out;
}

} // namespace

const QStringList& TAnalisiDBGrigliaCore::Functions()
{
    static const QStringList names = { QStringLiteral("SUM"), QStringLiteral("AVG"),
        QStringLiteral("COUNT"), QStringLiteral("MIN"), QStringLiteral("MAX") };
    return names;
}

void TAnalisiDBGrigliaCore::SetFields(const plat::DataSet& dataSet, bool withoutTracking)
{
    AllFields.clear();
    NumericFields.clear();
    for (const plat::Field* f : dataSet.Fields()) {
        const QString name = f->FieldName();
        // The skip comes before both lists, so a tracking field is not offered for grouping or for
        // calculation.
        if (withoutTracking && isChangeTracking(name))
            continue;
        AllFields << name;
        const int cls = TDBGridImportCore::GetTipoCampo(f->DataType());
        if (cls == 1 || cls == 5)
            NumericFields << name;
    }
}

// The prefix C_ is joined to the name before quoting, so the alias stays one identifier even when
// the field name has spaces.
QString TAnalisiDBGrigliaCore::AggregateItem(const QString& fn, const QString& field)
{
    const plat::SqlSyntax syntax = plat::sqlSyntaxOf(plat::DriverKind::SQLite);
    return fn + u'(' + plat::quoteIdentifier(syntax, field) + QStringLiteral(") AS ")
        + plat::quoteIdentifier(syntax, QStringLiteral("C_") + field);
}

// The returned index lets the caller keep the moved item selected.
int TAnalisiDBGrigliaCore::MoveUp(int index)
{
    if (index <= 0 || index >= Aggregates.size())
        return index;
    Aggregates.swapItemsAt(index, index - 1);
    return index - 1;
}

int TAnalisiDBGrigliaCore::MoveDown(int index)
{
    // The last item has nowhere to go: with three items, index 2 comes back unchanged. For an
    // empty list the limit is -1, so index 0 is refused too.
    if (index < 0 || index >= Aggregates.size() - 1)
        return index;
    Aggregates.swapItemsAt(index, index + 1);
    return index + 1;
}

void TAnalisiDBGrigliaCore::Remove(QStringList& list, int index)
{
    if (index >= 0 && index < list.size())
        list.removeAt(index);
}

// Walks the text once, tracking bracket depth and the open quote. SUM(ROUND("A",2)),MAX("B,C")
// gives two items: the first comma is at depth 2, the second at depth 0, the third inside quotes.
// Items keep their outer spaces, and blank ones are dropped.
QStringList TAnalisiDBGrigliaCore::SplitAggregates(const QString& text)
{
    QStringList out;
    QString item;
    int depth = 0;
    QChar quote;
    for (const QChar c : text) {
        // Within quotes only the closing mark counts. A doubled mark closes and reopens the quote
        // at once, so the state stays right.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            quote = c;
        } else if (c == u'[') {
            quote = u']';
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            // The floor of zero lets later commas still split after an unmatched closing bracket.
            depth = std::max(0, depth - 1);
        } else if (c == u',' && depth == 0) {
            if (!item.trimmed().isEmpty())
                out << item;
            item.clear();
            continue;
        }
        item += c;
    }
    if (!item.trimmed().isEmpty())
        out << item;
    return out;
}

bool TAnalisiDBGrigliaCore::Save(TImportManager& project)
{
    // Checked before the project is touched, so a refused save changes nothing in it.
    if (Aggregates.isEmpty()) {
        plat::Ui::instance().inform(
            plat::txt("AnalisiDBGriglia_NoField", "Nessun campo analisi specificato"));
        return false;
    }
    ruleparams::AnalysisParams params;
    params.open = OpenAtStart;
    params.definition = Groups.join(u',');
    params.title = Title;
    const QString parametri = params.encode();
    project.SetProjectAnalisi(true);
    // The rule is rewritten if it has a number and the update succeeds. Otherwise it is added, and
    // its new number is kept so that the next Save rewrites it.
    if (RuleNumber < 0
        || !project.UpdateRegola(RuleNumber, kindNumber(RuleKind::Analysis), AggregateText(),
            QueryName, parametri, plat::clRed))
        RuleNumber = project.AddRegolaAvanzata(
            kindNumber(RuleKind::Analysis), AggregateText(), QueryName, parametri, plat::clRed, 0);
    project.SetStato(spModified);
    return true;
}

bool TAnalisiDBGrigliaCore::Load(const TImportManager& project)
{
    // The number may now belong to a rule of another kind, so the kind is checked as well. No
    // member is written until all checks pass.
    const auto it = project.MapRegole.find(RuleNumber);
    if (RuleNumber < 0 || it == project.MapRegole.end()
        || it->second.Tipo != kindNumber(RuleKind::Analysis))
        return false;
    const tRegola& rule = it->second;
    const auto params = ruleparams::AnalysisParams::decode(rule.Parametri);
    OpenAtStart = params.open;
    Groups = groupsOf(params.definition);
    Title = params.title;
    QueryName = rule.Destinazione.trimmed();
    Aggregates = SplitAggregates(rule.Origine);
    return true;
}
