#pragma once
// The rule writers' tests: an origin memory table with one posted record and a destination
// memory table with one record being appended, set as the run's datasets.

#include "EngineFixture.h"

#include <QChar>
#include <QStringList>

#include <cctype>
#include <string>

namespace enginetest {

inline const QString E1 = QString(QChar(0x0001));

// A table case's test name: its index and its name with every other character than letters
// and digits as "_".
template <class Case> std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string s = std::to_string(info.index) + "_";
    for (const char* c = info.param.name; *c; ++c)
        s += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return s;
}

class WriterTest : public EngineTest {
protected:
    // Origin fields (text of 60 unless told) with the values of one posted record.
    void origin(const std::vector<Column>& fields, const QVariantList& values)
    {
        org = table(fields);
        for (size_t i = 0; i < size_t(values.size()) && i < fields.size(); ++i)
            org->Fields(int(i))->setAsVariant(values[i]);
        org->Post();
        rec.orgDs = org.get();
    }
    void destination(const std::vector<Column>& fields)
    {
        dest = table(fields);
        rec.destDs = dest.get();
    }
    QString o(const char* name) const
    {
        return shown(*org->FieldByName(QString::fromLatin1(name)));
    }
    QString d(const char* name) const
    {
        return shown(*dest->FieldByName(QString::fromLatin1(name)));
    }

    std::unique_ptr<plat::MemTable> org;
    std::unique_ptr<plat::MemTable> dest;
};

} // namespace enginetest
