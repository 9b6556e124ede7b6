// The rule list as shown: filters that only hide rules, ticks, moves and deletions of shown
// rules reaching the full list, drops on the field lists, the colour, and what each rule
// paints.

#include "ListsTestSupport.h"

#include "widgets/core/ProjectFieldInfo.h"
#include "widgets/core/TDrawRules.h"
#include "widgets/core/TListBoxRegole.h"

#include <algorithm>

namespace rulelisttest {

using Answer = plat::Ui::Answer;

namespace {

class RuleListFixture : public ListsFixture {
protected:
    RuleListFixture()
    {
        shown.SetRules(&rules);
        originFields({ q("NOME"), q("CITTA"), q("CAP") });
        destinationFields({ q("NAME"), q("CITY"), q("ZIP") });
        // 1 NOME->NAME, 2 CITTA->CITY, 3 a query parameter, 4 CAP->ZIP, 5 a replace, each
        // appended (nothing selected).
        pm.AddRegola(q("NOME"), q("NAME"), QString(), false);
        pm.AddRegola(q("CITTA"), q("CITY"), QString(), false);
        pm.AddRegolaAvanzata(
            kindNumber(RuleKind::QueryParam), q("P"), q("1"), q("0\x04"), plat::clBlack, 0);
        rules.SetItemIndex(-1);
        pm.AddRegola(q("CAP"), q("ZIP"), QString(), false);
        pm.AddRegolaAvanzata(kindNumber(RuleKind::Replace), q("CITTA"), q(" "),
            q("0\x04"
              "a\x04"
              "b\x04"),
            plat::clRed, 0);
        rules.SetItemIndex(-1);
        pm.SetStato(spOpened);
    }

    std::vector<int> full() const
    {
        std::vector<int> out;
        out.reserve(size_t(rules.Count()));
        for (int i = 0; i < rules.Count(); ++i)
            out.push_back(TImportManager::GetIndexRegola(rules.ItemText(i)));
        return out;
    }
    std::vector<int> visible() const
    {
        std::vector<int> out;
        for (int i = 0; i < shown.rowCount(); ++i)
            out.push_back(shown.RuleNumber(i));
        return out;
    }

    TListBoxRegole shown;
};

} // namespace

// Each step: what the user does with a filter in force, the shown and the full order after.
TEST_F(RuleListFixture, FiltersNeverLoseRulesOrTheirMarks)
{
    // The search text names CITTA and CAP on the origin side (and CITY on the destination).
    shown.SetSearchText(q("c"));
    EXPECT_EQ(visible(), (std::vector<int> { 2, 4, 5 }));
    EXPECT_EQ(full(), (std::vector<int> { 1, 2, 3, 4, 5 }));

    // Ticking a shown rule off reaches its mark in the full list, and the save.
    shown.SetChecked(1, false);
    EXPECT_FALSE(rules.GetChecked(3));
    EXPECT_EQ(pm.GetStato(), spModified);

    // Moving rule 5 onto rule 2 moves it alone: rules 1 and 3 keep their places.
    shown.SetItemIndex(2);
    ASSERT_TRUE(shown.DragMove(2, 0));
    EXPECT_EQ(visible(), (std::vector<int> { 5, 2, 4 }));
    EXPECT_EQ(full(), (std::vector<int> { 1, 5, 2, 3, 4 }));
    EXPECT_EQ(shown.GetItemIndex(), 0);

    // Deleting a shown rule deletes it from the full list only.
    ui->answerConfirm(Answer::Yes);
    ASSERT_TRUE(shown.DeleteItem(1));
    EXPECT_EQ(full(), (std::vector<int> { 1, 5, 3, 4 }));
    EXPECT_EQ(pm.MapRegole.count(2), 0u);
    EXPECT_EQ(shown.GetItemIndex(), 0); // the rule above
    ui->answerConfirm(Answer::No);
    EXPECT_FALSE(shown.DeleteItem(0));
    EXPECT_EQ(full().size(), 4u);

    // The save and the run read the full list: hidden rules with their marks.
    const QStringList lines = pm.RuleLines(true);
    EXPECT_EQ(lines.size(), 4);
    rules.UpdateEnabledRules();
    EXPECT_FALSE(pm.MapRegole.at(4).Attiva);
    EXPECT_TRUE(pm.MapRegole.at(1).Attiva);

    // The query-parameter filter, then clearing shows every rule in the full order.
    shown.FiltroParamsQuery();
    EXPECT_EQ(visible(), (std::vector<int> { 3 }));
    EXPECT_TRUE(shown.AsParamQuery());
    shown.ClearFiltro();
    EXPECT_EQ(visible(), full());
    EXPECT_FALSE(shown.GetChecked(3));
    EXPECT_TRUE(shown.AsRules());
}

TEST_F(RuleListFixture, UpDownFindAndNewRulesUnderAFilter)
{
    // Giu with nothing selected selects the first rule; Su on the first only marks.
    shown.Giu();
    EXPECT_EQ(shown.GetItemIndex(), 0);
    pm.SetStato(spOpened);
    shown.Su();
    EXPECT_EQ(full(), (std::vector<int> { 1, 2, 3, 4, 5 }));
    EXPECT_EQ(pm.GetStato(), spModified);
    shown.Giu();
    EXPECT_EQ(full(), (std::vector<int> { 2, 1, 3, 4, 5 }));
    EXPECT_EQ(shown.GetItemIndex(), 1);

    // The next rule reading CITTA after the selection, then from the first after the last.
    shown.FindField(q("CITTA"), true);
    EXPECT_EQ(shown.RuleNumber(shown.GetItemIndex()), 5);
    shown.FindField(q("CITTA"), true);
    EXPECT_EQ(shown.RuleNumber(shown.GetItemIndex()), 2);

    // A rule added while a filter hides it is in the full list and shows when it matches.
    rules.SetItemIndex(-1);
    shown.SetSearchText(q("ZIP"));
    pm.AddRegola(q("NOME"), q("NAME2"), QString(), false);
    EXPECT_EQ(visible(), (std::vector<int> { 4 }));
    const std::vector<int> all = full();
    EXPECT_EQ(std::count(all.begin(), all.end(), 6), 1);
    rules.SetItemIndex(-1);
    pm.AddRegola(q("CAP"), q("ZIP2"), QString(), false);
    EXPECT_EQ(visible(), (std::vector<int> { 4, 7 }));
}

TEST_F(RuleListFixture, DroppingARuleOnAFieldCopiesLookupsAndTextRules)
{
    // A field-to-field rule is not copied, yet the project is marked modified.
    shown.SetItemIndex(0);
    shown.DropOnFieldList(lo, row(lo, "CAP"));
    EXPECT_EQ(pm.MapRegole.size(), 5u);
    EXPECT_EQ(pm.GetStato(), spModified);
    // The replace rule copied onto the origin field CAP.
    shown.SetItemIndex(4);
    shown.DropOnFieldList(lo, row(lo, "CAP"));
    ASSERT_EQ(pm.MapRegole.size(), 6u);
    EXPECT_EQ(last().Tipo, kindNumber(RuleKind::Replace));
    EXPECT_EQ(last().Origine, q("CAP"));
    EXPECT_EQ(last().Colore, plat::clRed);
    // Not on an item: nothing.
    shown.DropOnFieldList(lo, -1);
    EXPECT_EQ(pm.MapRegole.size(), 6u);

    // The apply-updates rule is added once.
    shown.AddApplyUpdates();
    shown.AddApplyUpdates();
    int applies = 0;
    for (const auto& [n, r] : pm.MapRegole)
        applies += r.Tipo == RuleKind::ApplyRestUpdates ? 1 : 0;
    EXPECT_EQ(applies, 1);
}

TEST_F(RuleListFixture, TheColourDialogColoursTheRuleOnlyWhenApplied)
{
    shown.SetItemIndex(1);
    ui->answerDialog(q("TFormattRegolaDLG"), { false, {} });
    EXPECT_FALSE(shown.FormattaRegola());
    EXPECT_EQ(pm.GetStato(), spOpened);
    ui->answerDialog(
        q("TFormattRegolaDLG"), { true, { { q("colour"), qlonglong(plat::clTeal) } } });
    EXPECT_TRUE(shown.FormattaRegola());
    EXPECT_EQ(pm.MapRegole.at(2).Colore, plat::clTeal);
    EXPECT_EQ(pm.GetStato(), spModified);
    EXPECT_EQ(ui->questions().front().inputs.value(q("colour")).toLongLong(), plat::clWindowText);
    // A red text rule is painted red; a field rule in the style's text colour.
    EXPECT_FALSE(shown.drawing(4).styleTextColour);
    EXPECT_TRUE(shown.drawing(1).styleTextColour);
}

TEST_F(RuleListFixture, EachRuleShowsTheRenderersWordsAndItsMarks)
{
    const rules::ProjectFieldInfo info(pm);
    const rules::TDrawRules renderer(&info);
    const rules::RulePrefixes prefixes { q("[Org:T]."), q(" [Dest:D].") };
    for (int row = 0; row < shown.rowCount(); ++row) {
        const TListBoxRegole::Drawing d = shown.drawing(row);
        const rules::RuleText t = renderer.draw(pm.MapRegole.at(shown.RuleNumber(row)), prefixes);
        EXPECT_TRUE(d.found);
        EXPECT_EQ(d.main, t.main.plain()) << row;
        EXPECT_EQ(d.second, t.second.plain()) << row;
    }
    EXPECT_EQ(shown.drawing(0).main, q("[Org:T].TRIM(NOME)"));
    EXPECT_EQ(shown.drawing(0).second, q(" [Dest:D].NAME"));
    // Without the table names the words carry no prefixes.
    shown.SetMostraORGDEST(false);
    EXPECT_EQ(shown.drawing(0).main, q("TRIM(NOME)"));
    EXPECT_EQ(shown.drawing(2).paramIcon, true);

    // The kinds the list words itself.
    pm.AddRegolaAvanzata(
        kindNumber(RuleKind::ApplyRestUpdates), q(" "), q(" "), q(" "), plat::clRed, 0);
    pm.AddRegolaAvanzata(
        kindNumber(RuleKind::RepeatLast), q("A;B"), q(" "), q(" "), plat::clRed, 0);
    pm.AddRegolaAvanzata(kindNumber(RuleKind::GridFilter), q("A"), q(" "), q(" "), plat::clRed, 0);
    const int n = shown.rowCount();
    EXPECT_EQ(shown.drawing(n - 3).main, q("ApplyUpdates after import/updates/delteting REST"));
    EXPECT_EQ(shown.drawing(n - 3).icon, -1);
    EXPECT_EQ(shown.drawing(n - 2).main,
        q("if Origin Field is empty, repeat the last assigned value:[A;B]"));
    EXPECT_TRUE(shown.drawing(n - 1).main.isEmpty());
    EXPECT_TRUE(shown.drawing(n - 1).found);

    // The selected fields mark the rules that use them; nothing selected marks nothing.
    QString selOrg = q("CITTA");
    QString selDest;
    shown.OnGetFieldAttivi = [&](QString& o, QString& d) {
        o = selOrg;
        d = selDest;
    };
    EXPECT_TRUE(shown.drawing(1).originMark);
    EXPECT_FALSE(shown.drawing(0).originMark);
    selOrg.clear();
    EXPECT_FALSE(shown.drawing(n - 1).originMark);
    EXPECT_FALSE(shown.drawing(n - 1).destinationMark);
    selDest = q("ZIP");
    EXPECT_TRUE(shown.drawing(3).destinationMark);
}

} // namespace rulelisttest
