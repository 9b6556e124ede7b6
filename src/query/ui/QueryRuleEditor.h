#pragma once
// What the query's rule dialogs share: their SQL editor set up as every one of them needs it,
// and the model a request names.

#include <QVariantMap>

class TQueryManagerQV;
class TSynMemoSQL;

// The request's "manager"; null when it names none.
TQueryManagerQV* queryManagerOf(const QVariantMap& inputs);

// The model's dialect and completion (none without a model), the right edge at column 200,
// tabs typed into the text.
void setUpRuleEditor(TSynMemoSQL& memo, TQueryManagerQV* manager);
