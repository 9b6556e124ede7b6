// Adding, moving and deleting rules; lookup groups; the field-usage queries and the start
// button's caption.

#include "RuleTestSupport.h"

#include "endpoints/core/ChoiceListModel.h"
#include "platform/rtl/Tokens.h"

using plat::ScriptedUi;

namespace rulemodeltest {

using Answer = plat::Ui::Answer;

// The field names and the separator go through the dialog, and its answer, not the list selection,
// decides the order in the rule.
TEST_F(RuleFixture, AddRegolaJoinsTheOrderedFieldsWithTheSeparator)
{
    // Rows 0 and 2 are the origin fields A and C, and destination row 1 is Y.
    org.selection = { 0, 2 };
    org.current = 2;
    dest.current = 1;
    // The answer has to be queued before AddRegola asks for it. It returns C before A, the reverse
    // of the list order.
    ui->answerDialog(u8("TSeparator_DLG"),
        { true,
            { { u8("separator"), u8("-") }, { u8("items"), QStringList { u8("C"), u8("A") } } } });
    const int n = pm.AddRegola(false);
    ASSERT_EQ(n, 1);
    // The separator stands as a token of its own between the two field names, which is how a
    // reader can tell it from them.
    EXPECT_EQ(pm.MapRegole.at(1).Origine,
        u8("C\x05-\x05"
           "A\x05"));
    // The token after the field name is the append flag: 0 here, and 1 in the second rule, added
    // with true.
    EXPECT_EQ(pm.MapRegole.at(1).Destinazione,
        u8("Y\x05"
           "0\x05"));
    EXPECT_EQ(pm.MapRegole.at(1).Parametri, u8("0"));
    EXPECT_EQ(pm.MapRegole.at(1).Tipo, kindNumber(RuleKind::CopyFields));
    // The dialog is offered the fields in list order, whichever order comes back.
    EXPECT_EQ(ui->questions().front().inputs.value(u8("items")).toStringList(),
        (QStringList { u8("A"), u8("C") }));

    // Without a separator the fields follow one another; Ctrl appends to the destination.
    ui->answerDialog(u8("TSeparator_DLG"),
        { true,
            { { u8("separator"), QString() },
                { u8("items"), QStringList { u8("A"), u8("C") } } } });
    ASSERT_EQ(pm.AddRegola(true), 2);
    EXPECT_EQ(pm.MapRegole.at(2).Origine,
        u8("A\x05"
           "C\x05"));
    EXPECT_EQ(pm.MapRegole.at(2).Destinazione,
        u8("Y\x05"
           "1\x05"));

    // An emptied field order adds nothing.
    ui->answerDialog(u8("TSeparator_DLG"), { false, {} });
    // 0 means that the dialog led to no rule; missing fields give -1 instead, as the next test
    // shows. A rule number is above 0, so callers can test for that.
    EXPECT_EQ(pm.AddRegola(false), 0);
    EXPECT_EQ(pm.MapRegole.size(), 2u);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(pm.GetStato(), spModified);
    EXPECT_TRUE(ui->failures().isEmpty());
}

// Each call lacks one side: first the destination, then the origin. Both must stop with a message
// before a rule is made or the project is marked as modified.
TEST_F(RuleFixture, AddRegolaWithoutSelectedFieldsChangesNothing)
{
    org.current = 0; // no destination field
    EXPECT_EQ(pm.AddRegola(false), -1);
    dest.current = 0;
    org.current = -1;
    EXPECT_EQ(pm.AddRegolaAvanz(-1, QPoint(10, 10)), -1);
    // One message for each refused call and no dialog in between.
    ASSERT_EQ(ui->questions().size(), 2u);
    EXPECT_EQ(ui->questions()[0].kind, ScriptedUi::Kind::Inform);
    EXPECT_EQ(ui->questions()[0].text, u8("Seleziona i campi"));
    EXPECT_TRUE(pm.MapRegole.empty());
    EXPECT_EQ(pm.GetStato(), spNone);
}

TEST_F(RuleFixture, PlainRulesAndDefaultsOfTheFourArgumentAdd)
{
    int changes = 0;
    pm.OnListaRegoleChange = [&](QObject*) { ++changes; };
    dest.filterOn = true;
    // The parameters are left empty here, so the rule must get the default set "0", "1", "0" for a
    // plain copy.
    const int n = pm.AddRegola(u8("A"), u8("X"), QString(), true);
    const tRegola& r = pm.MapRegole.at(n);
    EXPECT_EQ(r.Parametri,
        u8("0\x05"
           "1\x05"
           "0\x05"));
    EXPECT_EQ(r.Font, u8("Tahoma"));
    EXPECT_TRUE(r.Attiva);
    EXPECT_EQ(r.Collegamento, 0);
    // Adding one rule reports one change, not one for each list that is brought up to date.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(dest.filterApplied, 1); // the unlinked-only filter is applied again
    EXPECT_EQ(org.repainted, 1);
    // The new rule becomes the selected one and is checked, so a rule added next goes behind it
    // where the groups allow.
    EXPECT_EQ(list.GetItemIndex(), 0);
    EXPECT_TRUE(list.GetChecked(0));
}

TEST_F(RuleFixture, NewRulesGoAfterTheSelectionOnlyWhereTheGroupsAllow)
{
    const int plain1 = add(kindNumber(RuleKind::CopyFields));
    const int head = add(kindNumber(RuleKind::Lookup), 5);
    const int sub = add(kindNumber(RuleKind::LookupField), 5);
    const int plain2 = add(kindNumber(RuleKind::CopyFields));
    // A lookup's row text is its rule number followed by "@ ". GetIndexRegola reads the number
    // back from such a text.
    EXPECT_EQ(list.ItemText(1), QString::number(head) + u8("@ "));
    // A plain rule with a grouped rule selected goes to the end.
    list.SetItemIndex(1);
    // Going right behind row 1 would put the plain rule between the lookup and its sub-rule and
    // split the group.
    const int plain3 = add(kindNumber(RuleKind::CopyFields));
    EXPECT_EQ(order(), (std::vector<int> { plain1, head, sub, plain2, plain3 }));
    EXPECT_EQ(list.GetItemIndex(), 4);
    // A plain rule after a plain one, and a grouped one after anything, go right behind it.
    list.SetItemIndex(0);
    const int plain4 = add(kindNumber(RuleKind::CopyFields));
    EXPECT_EQ(order(), (std::vector<int> { plain1, plain4, head, sub, plain2, plain3 }));
    // After the last insertion row 3 holds the sub-rule, so the new one lands in row 4 and still
    // belongs to the group.
    list.SetItemIndex(3);
    const int sub2 = add(kindNumber(RuleKind::LookupReplace), 5);
    EXPECT_EQ(order(), (std::vector<int> { plain1, plain4, head, sub, sub2, plain2, plain3 }));
    EXPECT_EQ(list.GetItemIndex(), 4);
}

TEST_F(RuleFixture, DeletingALookupDeletesItsWholeGroupAndNothingElse)
{
    const int head = add(kindNumber(RuleKind::Lookup), 1);
    const int s18 = add(kindNumber(RuleKind::LookupField), 1);
    const int s27 = add(kindNumber(RuleKind::LookupReplace), 1);
    const int s31 = add(kindNumber(RuleKind::LookupExtractBetween), 1);
    const int other = add(kindNumber(RuleKind::Lookup), 2);
    const int other18 = add(kindNumber(RuleKind::LookupField), 2);
    const int plain = add(kindNumber(RuleKind::CopyFields));
    (void)s18;
    (void)s27;
    (void)s31;
    // With nothing selected, the result can only come from the row passed to DeleteRegola.
    list.SetItemIndex(-1);

    ui->answerConfirm(Answer::No);
    // Row 0 is the lookup with link 1. Answering No must leave all seven rules.
    pm.DeleteRegola(0);
    EXPECT_EQ(pm.MapRegole.size(), 7u);

    ui->answerConfirm(Answer::Yes);
    pm.DeleteRegola(0);
    // The four rules with link 1 go and three stay. List order and map keys are both checked
    // because each rule is held in both, and a deletion has to keep them in step.
    EXPECT_EQ(order(), (std::vector<int> { other, other18, plain }));
    std::vector<int> keys;
    for (const auto& [k, r] : pm.MapRegole)
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<int> { other, other18, plain }));
    EXPECT_EQ(ui->questions().back().text, u8("Conferma elimina regola attiva?"));
    EXPECT_EQ(ui->questions().back().title, u8("Conferma"));
    (void)head;
    EXPECT_TRUE(ui->failures().isEmpty());
}

TEST_F(RuleFixture, DeleteAllKeepsCountingAndShownFieldRulesRefillTheirLists)
{
    add(kindNumber(RuleKind::CopyFields));
    // The rule names shown fields for the origin side and a blank for the destination. When it is
    // deleted, the origin list alone has to be filled again.
    add(kindNumber(RuleKind::ShownFields), 0, u8("A;B"), u8(" "));
    ui->answerConfirm(Answer::Yes);
    int cleared = 0;
    list.OnBeforeClear = [&](QObject*) { ++cleared; };
    pm.DeleteAllRegole();
    EXPECT_TRUE(pm.MapRegole.empty());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(org.refilled, 1);
    EXPECT_EQ(dest.refilled, 0);
    // The counter is not reset: rules 1 and 2 are gone, yet the next one is 3. A replacing load
    // from a file does start again at 1.
    EXPECT_EQ(add(kindNumber(RuleKind::CopyFields)), 3);
}

TEST_F(RuleFixture, CheckMoveKeepsGroupsApart)
{
    const int plainA = add(kindNumber(RuleKind::CopyFields));
    const int head1 = add(kindNumber(RuleKind::Lookup), 1);
    const int sub1 = add(kindNumber(RuleKind::LookupField), 1);
    const int head2 = add(kindNumber(RuleKind::Lookup), 2);
    const int plainB = add(kindNumber(RuleKind::CopyFields));
    // CheckMove works with rows, while the cases name rules by number; this turns a number into
    // its present row.
    const auto pos = [&](int n) {
        const auto o = order();
        return int(std::find(o.begin(), o.end(), n) - o.begin());
    };
    const struct {
        int from, to;
        bool allowed;
    } cases[] = {
        { plainA, plainB, true }, { head1, plainB, true },
        { head1, head2, false }, // a lookup onto another group
        { sub1, head2, false }, // a sub-rule onto a lookup
        { sub1, plainA, false }, // a sub-rule out of its group
        { plainA, sub1, false }, // a plain rule into a group
    };
    for (const auto& c : cases) {
        int link = -1;
        bool lookup = false;
        EXPECT_EQ(pm.CheckMove(pos(c.from), pos(c.to), link, lookup), c.allowed)
            << c.from << "->" << c.to;
    }
    // The two output arguments tell the caller that a lookup is being moved and which link its
    // group has, so that the sub-rules can be brought along.
    int link = 0;
    bool lookup = false;
    pm.CheckMove(pos(head1), pos(plainB), link, lookup);
    EXPECT_TRUE(lookup);
    EXPECT_EQ(link, 1);
}

TEST_F(RuleFixture, DraggingALookupBringsItsGroupBehindItInOrder)
{
    const int head = add(kindNumber(RuleKind::Lookup), 4);
    const int s1 = add(kindNumber(RuleKind::LookupField), 4);
    const int s2 = add(kindNumber(RuleKind::LookupReplace), 4);
    const int s3 = add(kindNumber(RuleKind::LookupField), 4);
    const int a = add(kindNumber(RuleKind::CopyFields));
    const int b = add(kindNumber(RuleKind::CopyFields));
    // Adding rules marks the project as modified. Setting it to saved here makes sure that the
    // later check sees the effect of the move.
    pm.SetStato(spSaved);
    // The group fills rows 0 to 3. After the move a and b are on top, and the sub-rules follow
    // their lookup in their old order.
    ASSERT_TRUE(list.DragMove(0, 5)); // down, onto the last plain rule
    EXPECT_EQ(order(), (std::vector<int> { a, b, head, s1, s2, s3 }));
    // The selection stays with the lookup that was dragged and does not end on the last sub-rule
    // moved after it.
    EXPECT_EQ(list.GetItemIndex(), 2);
    EXPECT_EQ(pm.GetStato(), spModified);
    // Moving up is tried as well because rows shift the other way while the group is being moved.
    ASSERT_TRUE(list.DragMove(2, 0)); // up again
    EXPECT_EQ(order(), (std::vector<int> { head, s1, s2, s3, a, b }));
    EXPECT_EQ(list.GetItemIndex(), 0);
    // A refused drag returns false and must leave the order as it was.
    EXPECT_FALSE(list.DragMove(1, 5)); // a sub-rule stays in its group
    EXPECT_EQ(order(), (std::vector<int> { head, s1, s2, s3, a, b }));
}

TEST_F(RuleFixture, MacroRulesOfOncePerPhaseKindsAreRefusedASecondTime)
{
    EXPECT_GT(pm.AddMacroRegola(kindNumber(RuleKind::EmptyDestination), u8("Svuota destinazione"),
                  plat::clMaroon),
        0);
    // Refusal is reported as 0, and the rule already there keeps its text, as the check of the
    // first rule below shows.
    EXPECT_EQ(
        pm.AddMacroRegola(kindNumber(RuleKind::EmptyDestination), u8("ancora"), plat::clMaroon), 0);
    EXPECT_GT(pm.AddMacroRegola(
                  kindNumber(RuleKind::DeleteOriginFile), u8("Cancella file"), plat::clMaroon),
        0);
    // This kind is not limited to once per phase, so the second one is accepted: 1 + 2 = 3 rules
    // in the end.
    EXPECT_GT(pm.AddMacroRegola(
                  kindNumber(RuleKind::DeleteOriginFile), u8("Cancella file"), plat::clMaroon),
        0);
    const tRegola& r = pm.MapRegole.begin()->second;
    EXPECT_EQ(r.Origine, u8("Svuota destinazione"));
    EXPECT_EQ(r.Destinazione, u8(" "));
    EXPECT_EQ(r.Parametri, u8(" "));
    EXPECT_EQ(pm.MapRegole.size(), 3u);
}

TEST_F(RuleFixture, UpdateRegolaAvanzataChangesTheCurrentRuleOnly)
{
    add(kindNumber(RuleKind::ContentCondition));
    const int n = add(kindNumber(RuleKind::ContentCondition));
    pm.SetStato(spSaved);
    // The change goes to the current rule, here the one added last. The first has the same kind
    // beforehand, so a change to the wrong rule would show.
    pm.UpdateRegolaAvanzata(
        kindNumber(RuleKind::Increment), u8("O2"), u8("D2"), u8("1\x04"), plat::clRed);
    const tRegola& r = pm.MapRegole.at(n);
    EXPECT_EQ(r.Tipo, kindNumber(RuleKind::Increment));
    EXPECT_EQ(r.Origine, u8("O2"));
    EXPECT_EQ(r.Colore, plat::clRed);
    EXPECT_EQ(pm.MapRegole.begin()->second.Tipo, kindNumber(RuleKind::ContentCondition));
    // The update leaves the project state alone, so a caller that wants the project marked as
    // modified has to do that itself.
    EXPECT_EQ(pm.GetStato(), spSaved);
}

// Origin names are matched without regard to letter case and destination names exactly, so
// "codice" is found as an origin but not as a destination.
TEST_F(RuleFixture, FieldUsageQueries)
{
    add(kindNumber(RuleKind::CopyFields), 0, u8("CODICE"),
        u8("Codice\x05"
           "0\x05"));
    add(kindNumber(RuleKind::CopyFields), 0,
        u8("Nome\x05 \x05"
           "codice\x05"),
        u8("NOME"));
    add(kindNumber(RuleKind::EmptyDestination), 0, u8("Descr"), u8("Descr"));
    plat::TColor colour = 0;
    QString font;
    // The result is a yes or no, neither a count nor a rule number: "Codice" is in both copy rules
    // and "nome" in the second alone, yet both give 1. Colour and font of a match come back
    // through the arguments.
    EXPECT_EQ(pm.CampoOrigineInRegole(u8("Codice"), colour, font), 1);
    EXPECT_EQ(font, u8("Tahoma"));
    EXPECT_EQ(pm.CampoOrigineInRegole(u8("nome"), colour, font), 1);
    EXPECT_EQ(pm.CampoOrigineInRegole(u8("Descr"), colour, font), 0); // kind 5 is skipped
    EXPECT_EQ(pm.CampoDestinazioneInRegole(u8("Codice"), colour, font), 1);
    EXPECT_EQ(pm.CampoDestinazioneInRegole(u8("codice"), colour, font), 0);
    EXPECT_EQ(pm.CampoDestinazioneInRegole(u8("Descr"), colour, font), 0);
    // A copy rule writes the field named before its flags; the JSON export counts it.
    EXPECT_TRUE(pm.CheckCampoJSONSave(u8("Codice")));
    EXPECT_TRUE(pm.CheckCampoJSONSave(u8("NOME")));
    add(kindNumber(RuleKind::DeleteDuplicatesAtEnd), 0, u8(" "), u8("DUP"));
    // Being named as a destination is not enough: a rule of this kind does not count as writing
    // the field for the export.
    EXPECT_FALSE(pm.CheckCampoJSONSave(u8("DUP")));
}

TEST_F(RuleFixture, StartCaptionFollowsTheFirstKeyUpdateRule)
{
    // The third parameter decides: 3 gives the delete caption, while 1 or no value gives the
    // update one. Doubled separators in the second case must be passed over, or its third token
    // would be 0 instead of 3.
    const struct {
        const char* params;
        const char* caption;
    } cases[] = {
        { "K\x04"
          "0\x04"
          "3\x04",
            "Avvio cancellazione" },
        { "K\x04\x04"
          "0\x04\x04"
          "3\x04",
            "Avvio cancellazione" },
        { "K\x04"
          "0\x04"
          "1\x04",
            "Avvio aggiornamento" },
        { "K\x04"
          "0\x04",
            "Avvio aggiornamento" },
    };
    for (const auto& c : cases) {
        TImportManager m;
        FakeButton button;
        m.Avvio = &button;
        // Without a key-update rule the button shows the plain import caption. From then on,
        // adding the rule refreshes it with no further call.
        m.UpdateCaptionAvvio();
        EXPECT_EQ(button.text, u8("Avvio Importazione"));
        m.AddRegolaAvanzata(
            kindNumber(RuleKind::KeyUpdate), u8("K"), u8("K"), u8(c.params), plat::clBlack, 0);
        // A second key-update rule with another third parameter must not replace the caption set
        // by the first.
        m.AddRegolaAvanzata(kindNumber(RuleKind::KeyUpdate), u8("K"), u8("K"),
            u8("K\x04"
               "0\x04"
               "0\x04"),
            plat::clBlack, 0);
        EXPECT_EQ(button.text, u8(c.caption)) << c.params;
    }
}

TEST_F(RuleFixture, FindFieldWrapsOnceAndNeedsASelection)
{
    add(kindNumber(RuleKind::CopyFields), 0, u8("A"), u8("X"));
    add(kindNumber(RuleKind::CopyFields), 0, u8("B"), u8("Y"));
    add(kindNumber(RuleKind::CopyFields), 0, u8("A"), u8("Z"));
    list.SetItemIndex(-1);
    // The search starts from the selected row, so with none selected it does nothing, although two
    // rules match.
    pm.FindField(u8("A"), true);
    EXPECT_EQ(list.GetItemIndex(), -1);
    list.SetItemIndex(2);
    // Row 2 matches "A" itself, but the search begins behind it and wraps round to row 0. The next
    // call passes over B and reaches row 2 again.
    pm.FindField(u8("A"), true);
    EXPECT_EQ(list.GetItemIndex(), 0);
    pm.FindField(u8("A"), true);
    EXPECT_EQ(list.GetItemIndex(), 2);
    // With false the destination names are searched: from row 2 the search wraps and stops at Y in
    // row 1.
    pm.FindField(u8("Y"), false);
    EXPECT_EQ(list.GetItemIndex(), 1);
}

TEST(TImportManagerRules, ItemTextsAndCharacterClasses)
{
    // The number is read up to the first character that is not a digit, and a text without a
    // leading digit gives 0, which is no valid rule number.
    EXPECT_EQ(TImportManager::GetIndexRegola(QStringLiteral("12@ ")), 12);
    EXPECT_EQ(TImportManager::GetIndexRegola(QStringLiteral("12\x04more")), 12);
    EXPECT_EQ(TImportManager::GetIndexRegola(QStringLiteral("x")), 0);
    // A text is in one class at most. A blank counts as a character, so " 1" is mixed, and the
    // empty text belongs to none of the three.
    const struct {
        const char* text;
        bool numbers, characters, both;
    } cases[] = {
        { "", false, false, false },
        { "0123", true, false, false },
        { "abc", false, true, false },
        { "a1", false, false, true },
        { " 1", false, false, true },
    };
    for (const auto& c : cases) {
        const QString t = QString::fromUtf8(c.text);
        EXPECT_EQ(TImportManager::SoloNumeri(t), c.numbers) << c.text;
        EXPECT_EQ(TImportManager::SoloCaratteri(t), c.characters) << c.text;
        EXPECT_EQ(TImportManager::CaratteriENumeri(t), c.both) << c.text;
    }
}

TEST_F(RuleFixture, RuleWindowsAreAskedForByNameWithTheirInputs)
{
    org.current = 1;
    dest.current = 0;
    // Four answers for the four calls below, in the same order. They carry no result, so no window
    // reports a rule.
    ui->answerDialog(u8("TRegoleAvDlg"), {}).answerDialog(u8("TMacroRegoleDlg"), {});
    ui->answerDialog(u8("TMacroRegoleDlg"), {}).answerDialog(u8("TMacroRegoleDlg"), {});
    EXPECT_EQ(pm.AddRegolaAvanz(2, QPoint(30, 40)), 1);
    pm.MacroRegole(100, 200);
    pm.MacroRegole(0, 200);
    pm.ShowRegolaUpdate({ u8("X") });
    ASSERT_EQ(ui->questions().size(), 4u);
    const QVariantMap& av = ui->questions()[0].inputs;
    // The window receives the manager itself, through which it can store its rules.
    EXPECT_EQ(av.value(u8("manager")).value<QObject*>(), &pm);
    EXPECT_EQ(av.value(u8("page")).toInt(), 2);
    EXPECT_EQ(av.value(u8("top")).toInt(), 40);
    const QVariantMap& macro = ui->questions()[1].inputs;
    EXPECT_EQ(macro.value(u8("cboOrg")).toStringList(), org.fields);
    EXPECT_EQ(macro.value(u8("cboOrgIndex")).toInt(), 1);
    EXPECT_EQ(macro.value(u8("cboDestIndex")).toInt(), 0);
    EXPECT_EQ(macro.value(u8("left")).toInt(), 100);
    EXPECT_FALSE(macro.value(u8("updateFields")).toBool());
    // A left position of 0 counts as not given: the key is absent, so the window can tell this
    // from a real position.
    EXPECT_FALSE(ui->questions()[2].inputs.contains(u8("left")));
    const QVariantMap& update = ui->questions()[3].inputs;
    // ShowRegolaUpdate opens the same window as MacroRegole; this flag and the field list tell the
    // two uses apart.
    EXPECT_TRUE(update.value(u8("updateFields")).toBool());
    EXPECT_EQ(update.value(u8("LDest")).toStringList(), QStringList { u8("X") });
    // Windows that stored no rule leave the project as it was.
    EXPECT_NE(pm.GetStato(), spModified);
    EXPECT_TRUE(ui->failures().isEmpty());
}

// No project file is loaded here, so these values must come from the constructor. Code that builds
// a manager by hand relies on them.
TEST(TImportManagerDefaults, ACodeBuiltManagerHasTheDocumentedDefaults)
{
    TImportManager pm;
    EXPECT_EQ(pm.ColorFontDestinazione, plat::clMaroon);
    EXPECT_EQ(pm.ActiveTable, plat::clGreen);
    EXPECT_EQ(pm.ColorFontBaseNode, plat::clRed);
    EXPECT_EQ(pm.ColorFontNodeOrigine, plat::clBlue);
    EXPECT_EQ(pm.ColorMacroRegole, plat::clMaroon);
    EXPECT_EQ(pm.ColorAccetta, plat::clRed);
    EXPECT_EQ(pm.ColorFisso, plat::clTeal);
    EXPECT_EQ(pm.ColorRegoleAvanz, plat::clMaroon);
    EXPECT_EQ(pm.ColorLabelInfo, plat::clRed);
    EXPECT_TRUE(pm.AskPassword);
    EXPECT_TRUE(pm.ImportFinished);
    EXPECT_FALSE(pm.StopImport || pm.StopImport2 || pm.RunByName || pm.Anteprima());
    EXPECT_EQ(pm.ContaRegole, 0);
    EXPECT_EQ(pm.IndexRegole, 0);

    // Without a start button the key-update rule still ends a preview.
    pm.SetAnteprima(true);
    // Adding this rule refreshes the start caption. With no button there is nothing to write to,
    // but the preview flag must still be cleared.
    pm.AddRegolaAvanzata(
        kindNumber(RuleKind::KeyUpdate), u8("K"), u8("K"), u8("K\x04"), plat::clBlack, 0);
    EXPECT_FALSE(pm.Anteprima());
}

TEST(TImportManagerDefaults, SelectItemIgnoresLetterCase)
{
    ChoiceListModel combo;
    for (const char* s : { "Fase1", "fase2", "FASE3" })
        combo.addItem(u8(s));
    TImportManager::SelectItem(&combo, u8("FASE2"));
    EXPECT_EQ(combo.currentIndex(), 1);
    // A name that is not in the list leaves the selection where it was, so callers get no sign
    // that it was not found.
    TImportManager::SelectItem(&combo, u8("nessuna"));
    EXPECT_EQ(combo.currentIndex(), 1);
}

TEST(TImportManagerDefaults, TheRuleListOutlivingItsProjectForgetsIt)
{
    RuleListModel list;
    {
        // The inner block ends the manager's life before the list's, the reverse of the order in
        // which they were made.
        TImportManager pm;
        pm.SetListBoxRegole(&list);
        pm.AddRegolaAvanzata(
            kindNumber(RuleKind::ContentCondition), u8("A"), u8("B"), u8("p"), plat::clBlack, 0);
        EXPECT_EQ(list.GetImportManager(), &pm);
    }
    // The list must drop its pointer when the manager goes, or the calls below would reach a
    // destroyed object.
    EXPECT_EQ(list.GetImportManager(), nullptr);
    list.SetItemIndex(0);
    list.Add(u8("9"), 1, true, true, true); // no project to ask: appended
    EXPECT_EQ(list.Count(), 2);
    // Whether a move is allowed depends on the project's groups, so without a project the drag is
    // refused.
    EXPECT_FALSE(list.DragMove(0, 1));
}

} // namespace rulemodeltest
