/*
 * Shows the model's join rules as lines of text and lets the user change or delete them. Lines and
 * Keys run in parallel: the same index gives a rule's text and its key in the model, so both must
 * change together. Edits go straight to the model's rules, after which its schema is updated and
 * invalidated.
 */
#include "query/core/TLinkTableCore.h"

#include "query/core/JoinDrop.h"
#include "query/core/QueryRuleMap.h"
#include "query/core/TQueryManagerQV.h"

TLinkTableCore::TLinkTableCore(TQueryManagerQV& model)
    : m_model(model)
{
    FitLinkList();
}

void TLinkTableCore::FitLinkList()
{
    Lines.clear();
    Keys.clear();
    for (const auto& [key, r] : m_model.Rules) {
        if (!isJoinRule(r.Kind))
            continue;
        // The rule's kind is the index here, so the order of the words must follow the kinds'
        // values. Kind 1 from orders.cust to customers.id with AND reads "INNER JOIN customers ON
        // orders.cust = customers.id [AND]".
        static const char* const kWords[]
            = { "LEFT JOIN ", "INNER JOIN ", "FULL OUTER JOIN ", "RIGHT JOIN " };
        Lines << QString::fromLatin1(kWords[r.Kind]) + r.Table2 + QStringLiteral(" ON ") + r.Table
                + QLatin1Char('.') + r.Field + QStringLiteral(" = ") + r.Table2 + QLatin1Char('.')
                + r.Field2 + QStringLiteral(" [") + r.Op + QLatin1Char(']');
        Keys << key;
    }
}

bool TLinkTableCore::Modifica(int line)
{
    if (line < 0 || line >= Keys.size())
        return false;
    // The list holds keys, not pointers, so a rule that has since left the model is noticed here.
    tRuleQuery* r = m_model.Rules.Find(Keys[line]);
    if (!r)
        return false;
    joindrop::JoinOffer offer = joindrop::ModelOffer(m_model, r->Table, r->Table2);
    offer.connector = true;
    offer.color = r->Color;
    const std::optional<joindrop::JoinChoice> choice
        = joindrop::AskJoin(offer, r->Op.isEmpty() ? QStringLiteral("AND") : r->Op, int(r->Kind));
    if (!choice)
        return false;
    r->Op = choice->op;
    // One join stands between two tables: its other conditions take the new type with it,
    // or the text would join the two tables twice, or fold a condition of one type into the
    // other's line.
    const QString table = r->Table;
    const QString table2 = r->Table2;
    // The edited rule matches too, and this is where it gets its own new type.
    for (auto& [key, other] : m_model.Rules)
        if (isJoinRule(other.Kind) && other.Table == table && other.Table2 == table2)
            other.Kind = choice->kind;
    // Several lines may have changed, so the whole list is rebuilt.
    FitLinkList();
    m_model.UpdateSchema(true);
    m_model.InvalidateSchema();
    UpdateVisible = true;
    return true;
}

bool TLinkTableCore::Elimina(int line)
{
    // The range check comes first, and both lists stay untouched unless the model really removed
    // the rule.
    if (line < 0 || line >= Keys.size() || !m_model.Rules.Remove(Keys[line]))
        return false;
    Keys.removeAt(line);
    Lines.removeAt(line);
    m_model.UpdateSchema(true);
    m_model.InvalidateSchema();
    return true;
}

void TLinkTableCore::Aggiorna()
{
    if (m_model.OnForceUpdateQuery)
        m_model.OnForceUpdateQuery(&m_model);
}
