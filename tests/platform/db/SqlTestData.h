#pragma once
// Fixtures of the SQL engine tests: the SQLite filter engine installed for one test, and a
// small table of people with every kind of value the filter syntax treats specially.

#include "DbTestUtil.h"

#include "platform/db/FilterEvaluator.h"
#include "platform/db/SqliteFilterEvaluator.h"

#include <QDate>
#include <QDateTime>
#include <vector>

namespace sqltest {

// Installs the SQLite engine as the process default and puts back what was there before,
// so tests that expect no engine still find none.
class ScopedEngine {
public:
    ScopedEngine()
        : m_saved(plat::defaultFilterEvaluator())
    {
        plat::setDefaultFilterEvaluator(nullptr);
        plat::installSqliteFilterEvaluator();
    }
    ~ScopedEngine() { plat::setDefaultFilterEvaluator(m_saved); }

private:
    std::shared_ptr<plat::FilterEvaluator> m_saved;
};

// ID, NAME, [Ragione Sociale], CITY, AGE, DATA (date), TS (date-time), FLAG (boolean),
// NOTE (nulls and an empty text), Categoria, PRICE (float). NAME is required.
inline void makePeople(plat::MemTable& t)
{
    using plat::FieldType;
    t.FieldDefs().Clear();
    t.FieldDefs().Add("ID", FieldType::ftInteger);
    t.FieldDefs().Add("NAME", FieldType::ftString, 30, true);
    t.FieldDefs().Add("Ragione Sociale", FieldType::ftString, 40);
    t.FieldDefs().Add("CITY", FieldType::ftString, 20);
    t.FieldDefs().Add("AGE", FieldType::ftInteger);
    t.FieldDefs().Add("DATA", FieldType::ftDate);
    t.FieldDefs().Add("TS", FieldType::ftDateTime);
    t.FieldDefs().Add("FLAG", FieldType::ftBoolean);
    t.FieldDefs().Add("NOTE", FieldType::ftMemo);
    t.FieldDefs().Add("Categoria", FieldType::ftInteger);
    t.FieldDefs().Add("PRICE", FieldType::ftFloat);
    t.CreateDataSet();
    const QVariant null;
    auto dt = [](int y, int m, int d, int h = 0, int mi = 0) {
        return QVariant(QDateTime(QDate(y, m, d), QTime(h, mi)));
    };
    t.AppendRecord({ 1, "Rossi", "Acme Srl", "Roma", 30, QDate(2020, 12, 31),
        dt(2020, 12, 31, 10, 30), true, null, 3, 10.5 });
    t.AppendRecord({ 2, "Bianchi", "Beta Spa", "Milano", 17, QDate(2021, 1, 15), dt(2020, 12, 31),
        false, "x", 1, 99.0 });
    t.AppendRecord({ 3, "O'Brien", "alfa snc", "Roma", 45, QDate(2019, 6, 1), dt(2019, 6, 1, 8, 0),
        true, null, 3, 0.5 });
    t.AppendRecord({ 4, "Rosa", "Abaco", "Napoli", 18, null, null, null, "note", 2, null });
    t.AppendRecord({ 5, "Verdi", "Zeta", "Torino", 60, QDate(2021, 3, 1), dt(2021, 3, 1, 23, 59),
        false, "", 3, 20.0 });
    t.AppendRecord({ 6, QString::fromUtf8("élise"), "Città d'arte", "Roma", 25, QDate(2022, 2, 28),
        dt(2022, 2, 28, 12, 0), true, "è", 1, 5.25 });
}

// The ID values in cursor order; the cursor ends after the last.
inline std::vector<int> ids(plat::DataSet& t)
{
    std::vector<int> out;
    plat::Field* f = t.FieldByName("ID");
    for (t.First(); !t.Eof(); t.Next())
        out.push_back(f->AsInteger());
    return out;
}

} // namespace sqltest
