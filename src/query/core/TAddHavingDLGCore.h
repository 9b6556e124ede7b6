#pragma once
// What the HAVING dialog (TAddHavingDLG) does to the query model, without the window: one
// HAVING rule per table, field and function (QueryRuleKeys::having), stored on every change of
// the function, on a test and on saving, each store taking the place of the one before; a
// close without saving leaves the map as the dialog found it.
//
// The request ("TAddHavingDLG") carries "table", "field", "alias" and "qualified", the
// expression the editor starts with (the window's alias, "." and the field, or several such
// joined by "+").

#include "query/core/RuleTrial.h"

#include "platform/rtl/FormatSettings.h"

#include <QString>
#include <QVariantMap>

class QObject;
class TQueryManagerQV;

class TAddHavingDLGCore {
public:
    TAddHavingDLGCore(TQueryManagerQV& model, const QVariantMap& request);

    TQueryManagerQV& QueryManagerQV;
    QString FieldName;
    QString TableName;
    QString TableAlias;
    QString Expression;
    bool Saved = false;

    struct Choice {
        QString expr; // the editor's text: the aggregate's argument
        QString fn; // the function, as chosen or typed
        QString op; // the comparison
        QString value; // as typed
    };
    // The compared value as it goes into the statement: a number read in the locale's form
    // and written in SQL's, anything else a quoted text literal, so that nothing typed there
    // changes the statement.
    static QString ValueSQL(
        const QString& typed, const TQueryManagerQV& dialect, const plat::FormatSettings& fs);

    // StoreRule: the rule under the key of its function; the model refreshed.
    void Store(const Choice& c);
    // "Salva regola": false, and nothing stored, for an empty editor.
    bool Save(const Choice& c);
    // "Test Query": stores and asks the query editor to run the query (OnForceUpdateQuery,
    // sender as given); false for an empty editor.
    bool Test(const Choice& c, QObject* sender);
    // A close without saving.
    void Leave();
    const QString& LastKey() const { return m_trial.LastKey(); }

private:
    RuleTrial m_trial;
};
