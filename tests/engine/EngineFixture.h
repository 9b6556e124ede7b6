#pragma once
// What the engine tests share: pinned format settings (program-wide and the run's), a
// project with a run log, and one-row memory tables with the fields a test names.

#include "engine/core/RuleWriter.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/FormatSettings.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace enginetest {

// The run's settings as the project starts them, on Italian separators.
inline plat::FormatSettings runSettings()
{
    plat::FormatSettings fs = plat::FormatSettings::italian();
    fs.shortDateFormat = QStringLiteral("DD/MM/YYYY");
    fs.longDateFormat = QStringLiteral("DD/MM/YYYY");
    fs.dateSeparator = QLatin1Char('/');
    return fs;
}

struct Column {
    QString name;
    plat::FieldType type;
    int size = 0;
};

// An open memory table with the given fields and one record being appended.
inline std::unique_ptr<plat::MemTable> table(const std::vector<Column>& fields)
{
    auto t = std::make_unique<plat::MemTable>();
    for (const Column& f : fields)
        t->FieldDefs().Add(f.name, f.type, f.size);
    t->CreateDataSet();
    t->Append();
    return t;
}

// The text a test compares a field with: "<null>" for null.
inline QString shown(const plat::Field& f)
{
    return f.IsNull() ? QStringLiteral("<null>") : f.AsString();
}

// The lines of a run log that contain part.
inline QStringList linesWith(const TMemoReport& log, const QString& part)
{
    QStringList out;
    for (const QString& line : log.FullList())
        if (line.contains(part))
            out << line;
    return out;
}

// A rule's parameter text: each token followed by the token-end mark.
inline QString params(const QStringList& tokens)
{
    QString out;
    for (const QString& t : tokens)
        out += t + QChar(0x0004);
    return out;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = plat::formatSettings();
        plat::formatSettings() = plat::FormatSettings::italian();
        pm.FormatSettingOrigine = runSettings();
        pm.DateSettingStorage = runSettings();
        pm.MemoInfo = &log;
        pm.RunPhaseName = QStringLiteral("P1");
        rec.phase = QStringLiteral("P1");
    }
    void TearDown() override
    {
        pm.MemoInfo = nullptr;
        plat::formatSettings() = m_saved;
    }
    QStringList lines() const { return log.FullList(); }
    QStringList linesWith(const QString& part) const { return enginetest::linesWith(log, part); }

    // The rule writers on the test's records.
    RuleWriter writer() { return RuleWriter(pm, rec); }

    TImportManager pm;
    RunRecords rec;
    TMemoReport log;

private:
    plat::FormatSettings m_saved;
};

} // namespace enginetest
