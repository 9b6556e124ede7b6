#include "expr/core/ItemModelVarGrid.h"
#include "expr/core/TEditExpCore.h"

#include "platform/db/DataSetModel.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

namespace {

// Variables kept in a dataset and shown by its grid model: the heading is the fields'
// labels, each record one variable (name in the second field, value in the third).
class ItemModelVarGridTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_saved = plat::formatSettings();
        plat::formatSettings() = plat::FormatSettings::italian();
        m_table.FieldDefs().Add("N", plat::FieldType::ftInteger);
        m_table.FieldDefs().Add("NAME", plat::FieldType::ftString, 20);
        m_table.FieldDefs().Add("VALUE", plat::FieldType::ftFloat);
        m_table.CreateDataSet();
    }
    void TearDown() override { plat::formatSettings() = m_saved; }

    plat::FormatSettings m_saved;
    plat::MemTable m_table;
};

TEST_F(ItemModelVarGridTest, ReadsTheVariablesOfADataSet)
{
    m_table.AppendRecord({ 1, "A", 2.5 });
    m_table.AppendRecord({ 2, "b", 4.0 });
    auto model = std::make_unique<plat::DataSetModel>(&m_table);
    ItemModelVarGrid grid(model.get());
    EXPECT_EQ(3, grid.ColCount());
    EXPECT_EQ(3, grid.RowCount());
    EXPECT_EQ(QStringLiteral("NAME"), grid.Cells(1, 0));

    TEditExpCore edit;
    edit.SetUseVar(true);
    edit.SetVarGrid(&grid);
    edit.SetText("[A]*[B]");
    EXPECT_EQ(10.0, edit.Value());
    EXPECT_EQ(QStringLiteral("2.5*4"), edit.Exp());

    // Once the model is gone the grid is empty and nothing is substituted.
    model.reset();
    EXPECT_EQ(0, grid.ColCount());
    EXPECT_EQ(QString(), grid.Cells(1, 1));
    EXPECT_EQ(0.0, edit.Value());
    EXPECT_TRUE(edit.Error());
}

TEST_F(ItemModelVarGridTest, SeesRowsBeyondTheFirstFetchedBlock)
{
    const int rows = plat::DataSetModel::kFetchBlock + 10;
    for (int i = 1; i <= rows; ++i)
        m_table.AppendRecord({ i, QStringLiteral("V%1").arg(i), double(i) });
    plat::DataSetModel model(&m_table);
    ItemModelVarGrid grid(&model);
    EXPECT_EQ(rows + 1, grid.RowCount());

    TEditExpCore edit;
    edit.SetUseVar(true);
    edit.SetVarGrid(&grid);
    edit.SetText(QStringLiteral("[V%1]+1").arg(rows));
    EXPECT_EQ(double(rows + 1), edit.Value());
}

} // namespace
