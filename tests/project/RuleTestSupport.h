#pragma once
// Small stand-ins for the controls the project drives, and a fixture with a project, its
// rule list, both field lists and a scripted user.

#include "platform/ui/ScriptedUi.h"
#include "project/core/CommandButton.h"
#include "project/core/FieldList.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"

#include <gtest/gtest.h>

#include <set>

class FakeFieldList : public FieldList {
public:
    QStringList fields;
    int current = -1;
    std::set<int> selection;
    bool filterOn = false;
    int refilled = 0;
    int filterApplied = 0;
    int repainted = 0;

    QStringList items() const override { return fields; }
    int itemIndex() const override { return current; }
    int selCount() const override { return int(selection.size()); }
    bool selected(int index) const override { return selection.count(index) > 0; }
    bool GetFiltroNonCollegati() const override { return filterOn; }
    void FiltroNonCollegati(bool) override { ++filterApplied; }
    void FitField(bool, bool) override { ++refilled; }
    void Invalidate() override { ++repainted; }
};

class FakeButton : public CommandButton {
public:
    QString text;
    QString caption() const override { return text; }
    void setCaption(const QString& t) override { text = t; }
    void setEnabled(bool) override { }
    void setVisible(bool) override { }
    void setOnClick(ClickEvent) override { }
};

inline QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

class RuleFixture : public ::testing::Test {
protected:
    RuleFixture()
    {
        pm.SetListBoxRegole(&list);
        pm.ListBoxFieldOrg = &org;
        pm.ListBoxFieldDest = &dest;
        pm.Avvio = &avvio;
        org.fields = QStringList { u8("A"), u8("B"), u8("C") };
        dest.fields = QStringList { u8("X"), u8("Y") };
    }

    // A rule of the given kind and link number, added as the advanced rules add them.
    int add(TTipoRegola kind, int link = 0, const QString& origine = u8("o"),
        const QString& destinazione = u8("d"), const QString& params = u8("p"))
    {
        return pm.AddRegolaAvanzata(kind, origine, destinazione, params, plat::clBlack, link);
    }

    // The running numbers of the list's items, in list order.
    std::vector<int> order() const
    {
        std::vector<int> out;
        for (int i = 0; i < list.Count(); ++i)
            out.push_back(TImportManager::GetIndexRegola(list.ItemText(i)));
        return out;
    }

    plat::ScopedScriptedUi ui;
    TImportManager pm;
    RuleListModel list;
    FakeFieldList org;
    FakeFieldList dest;
    FakeButton avvio;
};
