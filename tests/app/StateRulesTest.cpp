/*
 * Feeds hand-made project states to StateRules and checks which commands come out enabled, without
 * opening a window or a database. A test fills a ProjectStateView, StateRules::enables turns it
 * into a hash from command name to flag, and StateRules::names supplies the full list to compare
 * against. The table of cases states the expected set for one combination of inputs per row, so a
 * command that is wrongly on fails just like one that is wrongly off. Two further tests cover the
 * preview flag and selections that lie outside their list.
 */
#include "app/core/StateRules.h"

#include <gtest/gtest.h>

#include <functional>

namespace staterulestest {

namespace {

// One row of the table: set changes an empty view, and on must be complete, because a command left
// out of it is expected to be off.
struct Case {
    const char* what;
    // Receives a view that is already empty, so a row writes only the inputs it is about.
    std::function<void(ProjectStateView&)> set;
    QStringList on; // every other command of the rules is off
};

// A view with nothing in it: every rule is off.
ProjectStateView empty()
{
    // The rows lean on these defaults. A row that sets destFieldCount to 3 and nothing else
    // expects FormatField off, so the default index has to mean that no field is selected.
    return ProjectStateView();
}

} // namespace

TEST(StateRules, NothingOpenDisablesEveryCommand)
{
    const QHash<QString, bool> e = StateRules::enables(empty());
    // The loop below visits only the keys that are present, so a command missing from the hash
    // would go unnoticed without this size check.
    EXPECT_EQ(e.size(), StateRules::names().size());
    for (auto it = e.begin(); it != e.end(); ++it)
        EXPECT_FALSE(it.value()) << it.key().toStdString();
    EXPECT_TRUE(StateRules::clearsPreview(empty()));
}

// Each row turns one input on and lists exactly the commands that become enabled.
TEST(StateRules, EachInputEnablesItsCommands)
{
    const QList<Case> cases = {
        { "destination list has items", [](ProjectStateView& v) { v.destFieldCount = 3; },
            { "AnalisiDuplicatiDest", "MAcroRegole", "Expression1", "Update", "CancelDest" } },
        { "destination field selected",
            [](ProjectStateView& v) {
                // Same count as the row above. The selected index is what adds V1, V2, V4 and
                // FormatField.
                v.destFieldCount = 3;
                v.destItemIndex = 1;
            },
            { "V1", "V2", "V4", "AnalisiDuplicatiDest", "MAcroRegole", "Expression1", "Update",
                "CancelDest", "FormatField" } },
        { "origin field selected",
            [](ProjectStateView& v) {
                // Index 0 is a real selection, the first of two fields, and must not be taken for
                // none.
                v.orgFieldCount = 2;
                v.orgItemIndex = 0;
            },
            { "V3", "AnalisiDuplicatiOrg", "Importaregoladafile1", "AppendRegoledafile1" } },
        { "origin and destination selected: rules can be made",
            [](ProjectStateView& v) {
                // orgItemIndex keeps its default here, so V3, which the row above expects with a
                // current origin field, stays off. Two selected fields are still expected to allow
                // sbAddRegola and sbRegolaSpeciale.
                v.orgFieldCount = 2;
                v.orgSelectedCount = 2;
                v.destFieldCount = 1;
                v.destItemIndex = 0;
            },
            { "V1", "V2", "V4", "sbAddRegola", "sbRegolaSpeciale", "AnalisiDuplicatiOrg",
                "AnalisiDuplicatiDest", "Importaregoladafile1", "AppendRegoledafile1",
                "MAcroRegole", "Expression1", "Update", "CancelDest", "FormatField" } },
        { "origin path", [](ProjectStateView& v) { v.orgHasPath = true; },
            { "Modificapercordodatabaseorigine1", "QueryBuild", "A1" } },
        { "origin path on a database",
            [](ProjectStateView& v) {
                // Being on a database adds IntegritReferenziale1 and Documenta1 to what the path
                // alone enables.
                v.orgHasPath = true;
                v.orgOnDb = true;
            },
            { "Modificapercordodatabaseorigine1", "QueryBuild", "A1", "IntegritReferenziale1",
                "Documenta1" } },
        { "destination path", [](ProjectStateView& v) { v.destHasPath = true; },
            { "Modificapercordodatabasedestinazione1", "A2" } },
        { "destination path on a database",
            [](ProjectStateView& v) {
                v.destHasPath = true;
                v.destOnDb = true;
            },
            { "Modificapercordodatabasedestinazione1", "A2", "IntegritReferenziale2",
                "Documenta2" } },
        { "both paths",
            [](ProjectStateView& v) {
                // Expects the commands of both single-path rows plus
                // Creafasisutabelleselezionate1, which neither path enables alone.
                v.orgHasPath = true;
                v.destHasPath = true;
            },
            { "Modificapercordodatabaseorigine1", "QueryBuild", "A1",
                "Modificapercordodatabasedestinazione1", "A2", "Creafasisutabelleselezionate1" } },
        { "rules without selection", [](ProjectStateView& v) { v.ruleCount = 3; },
            { "Esportaregolesufile1", "sdDeleteAll", "Eliminaregolaattiva1",
                "Eliminatutteleregole1", "Print", "Button1" } },
        { "first rule selected",
            [](ProjectStateView& v) {
                // Index 0 of 3 has rules below it and none above, so sbGIU is on while sbSU and
                // the commands listed with it in the next row are off.
                v.ruleCount = 3;
                v.ruleIndex = 0;
            },
            { "Esportaregolesufile1", "sdDeleteAll", "Eliminaregolaattiva1",
                "Eliminatutteleregole1", "Print", "Button1", "sbGIU", "sbDeleteRegola",
                "FormattazioneRegola1" } },
        { "last rule selected",
            [](ProjectStateView& v) {
                // With 3 rules the last index is 2, the mirror of the row above: sbSU is on and
                // sbGIU is off.
                v.ruleCount = 3;
                v.ruleIndex = 2;
            },
            { "Esportaregolesufile1", "sdDeleteAll", "Eliminaregolaattiva1",
                "Eliminatutteleregole1", "Print", "Button1", "sbSU", "SpeedButton5", "SpeedButton6",
                "rimFieldname1", "sbDeleteRegola", "FormattazioneRegola1" } },
        { "a run in progress keeps start off",
            [](ProjectStateView& v) {
                // Compared with the row that has rules and no selection, Button1 is the one
                // command that drops out while running is set.
                v.ruleCount = 1;
                v.running = true;
            },
            { "Esportaregolesufile1", "sdDeleteAll", "Eliminaregolaattiva1",
                "Eliminatutteleregole1", "Print" } },
        { "destination dataset open", [](ProjectStateView& v) { v.destOpen = true; },
            { "Svuotadestinazione1", "Modificastrutturadestinazione1", "B2", "Proteggi1", "SaveAs",
                "Refreshprogetto1", "SaveAsT", "Regolespeciali1", "Macroregole1", "SetOrigine",
                "SetDest", "Variabilidelprogetto1" } },
        { "origin dataset open", [](ProjectStateView& v) { v.orgOpen = true; },
            { "Button6", "CreacorrispondenzeORIGINEDESTINAZIONE1", "B1", "Proteggi1", "SaveAs",
                "Refreshprogetto1", "SaveAsT", "Regolespeciali1", "Macroregole1", "SetOrigine",
                "SetDest", "Variabilidelprogetto1" } },
        { "origin open with fields selected on both sides: they can be linked",
            [](ProjectStateView& v) {
                // Regola1 is expected in this row alone: an open origin is not enough without the
                // fields, nor the fields without the open origin.
                v.orgOpen = true;
                v.orgFieldCount = 1;
                v.orgItemIndex = 0;
                v.destFieldCount = 1;
                v.destItemIndex = 0;
            },
            { "Button6", "CreacorrispondenzeORIGINEDESTINAZIONE1", "B1", "Proteggi1", "SaveAs",
                "Refreshprogetto1", "SaveAsT", "Regola1", "Regolespeciali1", "Macroregole1",
                "SetOrigine", "SetDest", "Variabilidelprogetto1", "V1", "V2", "V3", "V4",
                "sbAddRegola", "sbRegolaSpeciale", "AnalisiDuplicatiOrg", "AnalisiDuplicatiDest",
                "Importaregoladafile1", "AppendRegoledafile1", "MAcroRegole", "Expression1",
                "Update", "CancelDest", "FormatField" } },
        { "origin active", [](ProjectStateView& v) { v.orgActive = true; },
            { "Proteggi1", "SaveAs", "Refreshprogetto1", "SaveAsT", "Regolespeciali1",
                "Macroregole1", "SetOrigine", "SetDest", "Variabilidelprogetto1",
                "ModificaOrigineLocaleRest1" } },
        { "destination active", [](ProjectStateView& v) { v.destActive = true; },
            { "ModificaDestinazioneLocaleRestRestLocale1" } },
        { "analysis project", [](ProjectStateView& v) { v.analysis = true; },
            { "Proteggi1", "SaveAs", "Refreshprogetto1", "SaveAsT", "Regolespeciali1",
                "Macroregole1", "SetOrigine", "SetDest", "Variabilidelprogetto1" } },
        { "new project", [](ProjectStateView& v) { v.stato = 1; }, { "Save", "Listaquery1" } },
        { "opened project", [](ProjectStateView& v) { v.stato = 2; }, { "Listaquery1" } },
        { "saved project", [](ProjectStateView& v) { v.stato = 3; }, { "Listaquery1" } },
        { "modified project", [](ProjectStateView& v) { v.stato = 4; }, { "Save", "Listaquery1" } },
        { "phase table open with one phase",
            [](ProjectStateView& v) {
                // With a single phase both delete commands stay off; the next row, with two
                // phases, expects them on.
                v.phasesOpen = true;
                v.phaseCount = 1;
            },
            { "Aggiungiunapassworddiprotezione1", "NewImport", "RecuperadaHistory1",
                "ConfrontadueDatabase1", "ControntaAllTable" } },
        { "phase table open with two phases",
            [](ProjectStateView& v) {
                v.phasesOpen = true;
                v.phaseCount = 2;
            },
            { "Aggiungiunapassworddiprotezione1", "NewImport", "RecuperadaHistory1",
                "ConfrontadueDatabase1", "ControntaAllTable", "DeleteCurImport",
                "DeleteAllFAsi" } },
    };
    for (const Case& c : cases) {
        // A fresh view per row keeps the inputs of one case from leaking into the next.
        ProjectStateView v = empty();
        c.set(v);
        const QHash<QString, bool> e = StateRules::enables(v);
        // Walks all the names, not just the expected ones, so both directions are compared. A name
        // absent from the hash reads as false here.
        for (const QString& name : StateRules::names())
            EXPECT_EQ(e.value(name), c.on.contains(name)) << c.what << ": " << name.toStdString();
        // A misspelt name in a row is not among names(), so the loop above would never look at it.
        // This one reports it as unknown.
        for (const QString& name : c.on)
            EXPECT_TRUE(e.contains(name)) << c.what << ": unknown " << name.toStdString();
    }
}

TEST(StateRules, ThePreviewFlagSurvivesOnlyASavedProject)
{
    // Covers the four values the rows above use (1 new, 2 opened, 3 saved, 4 modified) and also 0.
    for (int stato = 0; stato <= 4; ++stato) {
        ProjectStateView v;
        v.stato = stato;
        // For 3 the expected result is false, for 0, 1, 2 and 4 it is true. The number is printed
        // on failure to tell the rounds apart.
        EXPECT_EQ(StateRules::clearsPreview(v), stato != 3) << stato;
    }
}

TEST(StateRules, ASelectionOutsideTheListCountsAsNone)
{
    ProjectStateView v;
    // Two rules allow the indexes 0 and 1. A rule that only asked whether the index is above 0
    // would accept 5 and wrongly enable sbSU.
    v.ruleCount = 2;
    v.ruleIndex = 5;
    // One field allows index 0 only, so 3 selects nothing and FormatField has to stay off.
    v.destFieldCount = 1;
    v.destItemIndex = 3;
    const QHash<QString, bool> e = StateRules::enables(v);
    EXPECT_FALSE(e.value("sbSU"));
    EXPECT_FALSE(e.value("sbGIU"));
    EXPECT_FALSE(e.value("sbDeleteRegola"));
    EXPECT_FALSE(e.value("FormatField"));
    // Depends on the count and not on the index. It also shows that the rules were seen, since
    // value() would return false for the names above even on an empty hash.
    EXPECT_TRUE(e.value("sdDeleteAll"));
}

} // namespace staterulestest
