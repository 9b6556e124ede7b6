#include "query/core/TTableFieldsDlgCore.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

TTableFieldsDlgCore::~TTableFieldsDlgCore()
{
    if (OnFree)
        OnFree();
}

void TTableFieldsDlgCore::LinkTo(const QString& table, const QString& localName,
    plat::DataSet* dataSet, TQueryManagerQV* manager)
{
    Caption = table;
    TableName = table;
    Manager = manager;
    LocalName = localName;
    UpdateFields(dataSet);
}

void TTableFieldsDlgCore::UpdateFields(plat::DataSet* dataSet)
{
    DataSet = dataSet;
    CheckListBox1.clear();
    if (dataSet)
        for (const plat::Field* f : dataSet->Fields())
            if (f->Visible())
                CheckListBox1.push_back({ f->FieldName(), true });
    Changed();
}

void TTableFieldsDlgCore::SetAlias(int n, const QString& letter)
{
    AliasName = n <= 24 ? letter : letter + QString::number(n - 25);
    AliasCaption = AliasName;
    Changed();
}

bool TTableFieldsDlgCore::IsChecked() const
{
    for (const FieldCheck& f : CheckListBox1)
        if (f.Checked)
            return true;
    return false;
}

int TTableFieldsDlgCore::IndexOfField(const QString& name) const
{
    for (size_t i = 0; i < CheckListBox1.size(); ++i)
        if (CheckListBox1[i].Name == name)
            return int(i);
    return -1;
}

bool TTableFieldsDlgCore::SetChecked(const QString& field, bool checked)
{
    const int i = IndexOfField(field);
    if (i < 0)
        return false;
    CheckListBox1[size_t(i)].Checked = checked;
    Changed();
    return true;
}

std::vector<QString> TTableFieldsDlgCore::CheckedFields() const
{
    std::vector<QString> out;
    for (const FieldCheck& f : CheckListBox1)
        if (f.Checked)
            out.push_back(f.Name);
    return out;
}

void TTableFieldsDlgCore::FitHeight()
{
    Height = int(CheckListBox1.size()) * kItemHeight + kPanelHeight + kAliasHeight + 4;
}

void TTableFieldsDlgCore::Changed() const
{
    if (OnChanged)
        OnChanged();
}
