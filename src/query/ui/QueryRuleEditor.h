#pragma once
// The SQL editor of a query rule dialog set up as every one of them needs it.

class TQueryManagerQV;
class TSynMemoSQL;

// The model's dialect and completion (none without a model), the right edge at column 200,
// tabs typed into the text.
void setUpRuleEditor(TSynMemoSQL& memo, TQueryManagerQV* manager);
