// The field lists: filling, filters, what each item shows, and the rules made by dropping
// fields (the token texts they write read back through the rule codecs).

#include "ListsTestSupport.h"

#include "platform/db/Field.h"
#include "project/core/LoadRuleParams.h"
#include "project/core/LookupRuleParams.h"
#include "widgets/core/TListBoxLookup.h"

using plat::FieldType;

namespace fieldlisttest {

TEST_F(ListsFixture, FillingLeavesOutTrackingAndHiddenFieldsAndSelectsTheFirstOriginField)
{
    plat::MemTable& t = *org.DataSet;
    t.FieldDefs().Add(q("ID"), FieldType::ftInteger);
    t.FieldDefs().Add(q("xyzcodedit"), FieldType::ftInteger);
    t.FieldDefs().Add(q("NOTE"), FieldType::ftString, 20);
    t.FieldDefs().Add(q("xyzcodeditpos"), FieldType::ftInteger);
    t.CreateDataSet();
    t.FieldByName(q("NOTE"))->setVisible(false);
    orgSource.setDataSet(&t);

    lo.FitField(false, false);
    EXPECT_EQ(lo.items(), (QStringList { q("ID"), q("NOTE") }));
    EXPECT_EQ(lo.itemIndex(), 0);
    EXPECT_TRUE(lo.selected(0));
    lo.FitField(true, false);
    EXPECT_EQ(lo.items(), (QStringList { q("ID") }));
    lo.ReFitField();
    EXPECT_EQ(lo.items(), (QStringList { q("ID") }));

    // A destination list makes its first field current without a multi-selection.
    destinationFields({ q("A"), q("B") });
    EXPECT_EQ(ld.itemIndex(), 0);
    EXPECT_EQ(ld.selCount(), 0);
    EXPECT_FALSE(ld.MultiSelect());
    EXPECT_TRUE(lo.MultiSelect());

    // Only the key fields: none known, none listed.
    ld.SetOnlyKey(true);
    EXPECT_TRUE(ld.items().isEmpty());
    ld.KeyList = QStringList { q("B") };
    ld.SetOnlyKey(true);
    EXPECT_EQ(ld.items(), (QStringList { q("B") }));
    EXPECT_TRUE(ld.item(0).key);
}

TEST_F(ListsFixture, SameNamedFieldsAreLinkedOnceIgnoringCase)
{
    originFields({ q("Nome"), q("CODICE") });
    destinationFields({ q("NOME"), q("Codice") });
    lo.FitField(true, true);
    ASSERT_EQ(pm.MapRegole.size(), 2u);
    EXPECT_EQ(pm.MapRegole.at(1).Origine, q("Nome"));
    EXPECT_EQ(pm.MapRegole.at(1).Destinazione, q("NOME"));
    EXPECT_EQ(pm.MapRegole.at(2).Origine, q("CODICE"));
    EXPECT_EQ(pm.MapRegole.at(2).Destinazione, q("Codice"));
    lo.FitField(true, true);
    EXPECT_EQ(pm.MapRegole.size(), 2u);
    EXPECT_EQ(rules.Count(), 2);
    EXPECT_TRUE(rules.PaintEnabled());
    EXPECT_EQ(pm.GetStato(), spModified);
}

TEST_F(ListsFixture, SearchAndOnlyUnlinkedFiltersAndItemNumbers)
{
    originFields({ q("ID"), q("CODICE"), q("cod_fisc"), q("NOME") });
    pm.AddRegola(q("ID"), q("X"), QString(), false);
    lo.FiltroNonCollegati(true);
    EXPECT_EQ(lo.items(), (QStringList { q("CODICE"), q("cod_fisc"), q("NOME") }));
    EXPECT_EQ(lo.item(2).number, 3);
    // Searching sets the only-unlinked filter aside; clearing the text brings it back.
    lo.SetSearchText(q("cod"));
    EXPECT_EQ(lo.items(), (QStringList { q("CODICE"), q("cod_fisc") }));
    lo.SetSearchText(QString());
    EXPECT_EQ(lo.items().size(), 3);
    lo.FiltroNonCollegati(false);
    EXPECT_EQ(lo.items().size(), 4);
    EXPECT_EQ(lo.item(0).mark, TListBoxField::MarkLink);
    EXPECT_EQ(lo.item(1).mark, TListBoxField::NoMark);
}

TEST_F(ListsFixture, ItemsShowTypeAndValueAndTheLayoutLine)
{
    plat::MemTable& t = *org.DataSet;
    t.FieldDefs().Add(q("ID"), FieldType::ftInteger, 0, true);
    t.FieldDefs().Add(q("NOME"), FieldType::ftString, 30);
    t.FieldDefs().Add(q("PREZZO"), FieldType::ftBCD, 2);
    t.CreateDataSet();
    t.AppendRecord({ 1, q("via Roma 1"), QVariant() });
    orgSource.setDataSet(&t);
    lo.FitField(true, false);
    lo.MostraCampi = true;

    const TListBoxField::Item id = lo.item(0);
    EXPECT_EQ(id.typeLabel, q("[Integer]  not null"));
    const TListBoxField::Item nome = lo.item(1);
    EXPECT_EQ(nome.typeLabel, q("[String (30)] "));
    EXPECT_EQ(nome.value, q("via.Roma.1"));
    EXPECT_EQ(lo.item(2).value, q("NULL"));
    EXPECT_TRUE(lo.item(2).typeLabel.startsWith(q("[BCD] (")));

    EXPECT_EQ(lo.GetTracciato(0), q("ID\tInteger \t"));
    EXPECT_EQ(lo.GetTracciato(1), q("NOME\tString \t30"));
    EXPECT_EQ(
        lo.data(lo.index(1), Qt::ToolTipRole).toString(), q("NOME via.Roma.1 [String (30)] "));
    lo.MostraCampi = false;
    EXPECT_FALSE(lo.item(1).info);
}

// The drops of the drag-made rules, one row per gesture: the texts the rule gets.
TEST_F(ListsFixture, DropsMakeTheFieldRules)
{
    originFields({ q("A"), q("B"), q("C"), q("CODICE"), q("D") });
    destinationFields({ q("ID"), q("X"), q("Z"), q("NOTE"), q("DESCR") });
    // A rule into "Id" is not the rule of the field ID (names compare exactly).
    pm.AddRegola(q("A"), j({ "Id", "0" }), QString(), false);
    rules.SetItemIndex(-1);
    const QString defaults = q("0\x05"
                               "1\x05"
                               "0\x05");

    // Origin CODICE on destination ID, without Ctrl, then with Ctrl onto X.
    lo.SetItemIndex(row(lo, "CODICE"));
    lo.DropOn(ld, row(ld, "ID"));
    ASSERT_EQ(pm.MapRegole.size(), 2u);
    EXPECT_EQ(last().Origine, q("CODICE"));
    EXPECT_EQ(last().Destinazione, j({ "ID", "0" }));
    EXPECT_EQ(last().Parametri, defaults);
    EXPECT_EQ(rules.GetItemIndex(), 1); // the new rule is selected
    lo.CtrlDown = [] { return true; };
    lo.DropOn(ld, row(ld, "X"));
    EXPECT_EQ(last().Destinazione, j({ "X", "1" }));
    lo.CtrlDown = {};

    // A destination field dragged onto an origin field.
    ld.SetItemIndex(row(ld, "Z"));
    ld.DropOn(lo, row(lo, "CODICE"));
    EXPECT_EQ(pm.MapRegole.size(), 4u);
    EXPECT_EQ(last().Origine, j({ "CODICE" }));
    EXPECT_EQ(last().Destinazione, j({ "Z", "0" }));

    // A destination field dropped on another destination field.
    ld.SetItemIndex(row(ld, "NOTE"));
    ld.DropOn(ld, row(ld, "DESCR"));
    EXPECT_EQ(last().Origine, q("dest.(NOTE)"));
    EXPECT_EQ(last().Destinazione, j({ "DESCR", "0" }));

    // Off an item, or onto an unrelated list: nothing.
    TListBoxField other;
    lo.DropOn(ld, -1);
    lo.DropOn(other, 0);
    EXPECT_EQ(pm.MapRegole.size(), 5u);
    EXPECT_TRUE(ui->failures().isEmpty());
}

TEST_F(ListsFixture, JoinedFieldsKeepTheirOrderAndOptionsWhenTheRuleIsExtended)
{
    originFields({ q("A"), q("B"), q("C"), q("D") });
    destinationFields({ q("X") });
    ld.SetItemIndex(0);

    // A, B and C dropped at once, confirmed with the joiner "-" and only trim ticked.
    selectOrigin({ q("A"), q("B"), q("C") });
    ui->answerDialog(q("TSeparator_DLG"),
        { true,
            { { q("items"), QStringList { q("A"), q("B"), q("C") } }, { q("separator"), q("-") },
                { q("format"), QString() }, { q("trim"), true } } });
    lo.DropOn(ld, 0);
    ASSERT_EQ(pm.MapRegole.size(), 1u);
    EXPECT_TRUE(ui->questions().back().inputs.value(q("trim")).toBool());
    EXPECT_EQ(last().Origine, j({ "A", "-", "B", "-", "C" }));
    EXPECT_EQ(last().Destinazione, j({ "X", "0" }));
    EXPECT_EQ(last().Parametri, j({ " ", "1", "0", "0", "0", "0", "0" }));
    // The texts read back through the codecs and are written again unchanged.
    const auto params = ruleparams::CopyFieldsParams::decode(last().Parametri);
    EXPECT_TRUE(params.trim);
    EXPECT_EQ(params.encode(), last().Parametri);
    EXPECT_EQ(ruleparams::JoinedOrigin::decode(last().Origine).encode(), last().Origine);

    // The user reorders to C, A, B and sets "only if empty"; then D joins with Ctrl held.
    pm.MapRegole.begin()->second.Origine = j({ "C", "-", "A", "-", "B" });
    pm.MapRegole.begin()->second.Parametri = j({ " ", "1", "1", "0", "0", "0", "0" });
    selectOrigin({ q("D") });
    lo.CtrlDown = [] { return true; };
    ui->answerDialog(q("TSeparator_DLG"),
        { true,
            { { q("items"), QStringList { q("C"), q("A"), q("B"), q("D") } },
                { q("separator"), q("-") }, { q("format"), QString() }, { q("trim"), true },
                { q("onlyIfEmpty"), true } } });
    lo.DropOn(ld, 0);
    const QVariantMap asked = ui->questions().back().inputs;
    EXPECT_EQ(
        asked.value(q("items")).toStringList(), (QStringList { q("C"), q("A"), q("B"), q("D") }));
    EXPECT_EQ(asked.value(q("separator")).toString(), q("-"));
    EXPECT_TRUE(asked.value(q("onlyIfEmpty")).toBool());
    ASSERT_EQ(pm.MapRegole.size(), 1u);
    EXPECT_EQ(last().Origine, j({ "C", "-", "A", "-", "B", "-", "D" }));
    EXPECT_EQ(last().Destinazione, j({ "X", "0" })); // unchanged, Ctrl or not
    EXPECT_EQ(last().Parametri, j({ " ", "1", "1", "0", "0", "0", "0" }));

    // A cancelled dialog changes nothing.
    const tRegola before = last();
    pm.SetStato(spOpened);
    ui->answerDialog(q("TSeparator_DLG"), { false, {} });
    lo.DropOn(ld, 0);
    EXPECT_EQ(last().Origine, before.Origine);
    EXPECT_EQ(last().Parametri, before.Parametri);
    EXPECT_EQ(pm.GetStato(), spOpened);
    EXPECT_TRUE(ui->allAnswered());
}

TEST_F(ListsFixture, ALookupFieldOnADestinationFieldMakesTheLookupsFurtherField)
{
    destinationFields({ q("NOME"), q("CITTA") });
    plat::MemTable table;
    define(table, { q("COD"), q("DESCRIZIONE"), q("cod_istat") });
    TListBoxLookup lookup;
    lookup.Collegamento = 7;
    lookup.TipoOrigine = 1;
    lookup.TableName = q("COMUNI");
    lookup.ExtraText = q("3@ ");
    lookup.SetTable(&table);
    EXPECT_EQ(lookup.itemIndex(), 0);
    lookup.SetSearchText(q("cod"));
    EXPECT_EQ(lookup.items(), (QStringList { q("COD"), q("cod_istat") }));
    lookup.SetSearchText(QString());

    // The lookup field DESCRIZIONE dropped on CITTA.
    lookup.SetItemIndex(1);
    lookup.DropOn(ld, row(ld, "CITTA"));
    ASSERT_EQ(pm.MapRegole.size(), 1u);
    EXPECT_EQ(last().Tipo, kindNumber(RuleKind::LookupField));
    EXPECT_EQ(last().Origine, q("DESCRIZIONE"));
    EXPECT_EQ(last().Destinazione, q("CITTA"));
    EXPECT_EQ(last().Collegamento, 7);
    const auto p = ruleparams::LookupFieldParams::decode(last().Parametri);
    EXPECT_EQ(p.side, q("1"));
    EXPECT_EQ(p.table, q("COMUNI"));
    EXPECT_EQ(p.link, 7);
    EXPECT_EQ(p.parentItem, q("3@ "));
    EXPECT_EQ(p.encode(), last().Parametri);

    // The destination field NOME dropped on the lookup field COD.
    ld.SetItemIndex(row(ld, "NOME"));
    ld.DropOnLookup(lookup, 0);
    EXPECT_EQ(last().Origine, q("COD"));
    EXPECT_EQ(last().Destinazione, q("NOME"));
    // An origin list's drop on the lookup list is not a destination: the lookup refuses.
    TListBoxField originList;
    lookup.DropOn(originList, 0);
    EXPECT_EQ(pm.MapRegole.size(), 2u);
}

TEST_F(ListsFixture, EndpointHooksRefitTheListAndSetItsKeys)
{
    originFields({ q("A") });
    ASSERT_TRUE(TImporter::ReFitFieldHook);
    ASSERT_TRUE(TImporter::SetKeyFieldsHook);
    define(*org.DataSet, { q("A"), q("B") });
    TImporter::ReFitFieldHook(lo);
    EXPECT_EQ(lo.items(), (QStringList { q("A"), q("B") }));
    TImporter::SetKeyFieldsHook(lo, { q("B"), q("A") });
    EXPECT_EQ(lo.KeyList, (QStringList { q("A"), q("B") }));
    lo.ClearAll();
    EXPECT_TRUE(lo.items().isEmpty());
    EXPECT_TRUE(lo.KeyList.isEmpty());
}

} // namespace fieldlisttest
