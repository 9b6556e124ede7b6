#pragma once
// What the WHERE dialog (TAddWhileDLG) does to the query model, without the window: the
// dialog's state in its three modes, the tables and fields it offers, the builder's inputs
// that come from that state, and storing, testing and leaving.
//
// Modes, by the request the model sends ("TAddWhileDLG"):
//   new        "table", "field", "alias": a new condition on the field, stored under
//              NewKey(field)
//   field      the same and "key", "editByKey": the condition under that key, composed anew
//   rule list  "index" (and "key"): the condition of that rule-list line, its text edited by
//              hand
// Every store goes through one RuleTrial: leaving without saving puts the map back as the
// dialog found it, a rule tested in rule-list mode included.

#include "query/core/RuleTrial.h"
#include "query/core/WhereConditionText.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

class QObject;
class TQueryManagerQV;

namespace plat {
class DataSet;
}

class TAddWhileDLGCore {
public:
    enum class Mode { New, Field, RuleList };

    TAddWhileDLGCore(TQueryManagerQV& model, const QVariantMap& request);

    // The key of a new condition on a field: one condition per field name made with the
    // dialog, kept apart from the calculated fields (whose proposed names end in "CALC").
    static QString NewKey(const QString& field) { return field + QStringLiteral("WHERE"); }

    TQueryManagerQV& QueryManagerQV;
    Mode mode = Mode::New;
    QString FieldName;
    QString TableName;
    QString TableAlias;
    QString Key; // where the rule is stored
    int RuleIndex = -1;
    int CastType = WhereCondition::CastNone;
    bool Saved = false;

    // The rule-list mode's rule as the dialog found it; null in the other modes or when the
    // line holds no rule.
    const tRuleQuery* ListedRule() const { return m_hasListed ? &m_listed : nullptr; }

    // The tables of the query as the table-field page lists them, and the position of the
    // field's own table among them.
    QStringList TableNames() const;
    int OwnTable() const;
    // The field names of the table at that position, sorted.
    QStringList FieldsOf(int table) const;
    // The class of the field in its table (GetTipoCampo), before a conversion; text when the
    // table has no such field.
    int FieldClass() const;
    // The builder's inputs that the state gives: field, qualifier, class and conversion.
    WhereCondition::Inputs BaseInputs() const;

    struct Choice {
        QString expr; // the editor's text
        QString op; // the connector: "AND", "OR", "NOT", "OR NOT"
        bool parameter = false;
        QString paramName;
    };
    // "Salva regola": false, and nothing stored, when the text is empty (new and field mode).
    bool Save(const Choice& c);
    // "Test Query": stores the rule and asks the query editor to run the query
    // (OnForceUpdateQuery, sender as given); false, and nothing done, for an empty text.
    bool Test(const Choice& c, QObject* sender);
    // A close without saving: the map as the dialog found it, the model refreshed.
    void Leave();
    const QString& LastKey() const { return m_trial.LastKey(); }

private:
    plat::DataSet* ownDataSet() const;
    void store(const Choice& c);

    RuleTrial m_trial;
    tRuleQuery m_listed;
    bool m_hasListed = false;
};
