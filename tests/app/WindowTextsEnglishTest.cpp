// The windows of the screens walk with English chosen: for each window a table of texts its
// controls must show, and Italian texts none of them may show any more; and the texts that were
// English in both languages, shown in Italian at the first start.

#include "app/core/AppSettings.h"
#include "app/screens/ScreenWalk.h"
#include "common/ShippedLanguage.h"
#include "common/TestSupport.h"
#include "engine/core/SampleProject.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/ui/HeadlessUi.h"
#include "platform/ui/Ui.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSet>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace windowtextsenglishtest {

namespace {

using testsupport::q;

// Every text the window and its controls show.
QSet<QString> textsOf(QWidget& w)
{
    // A set keeps each text once and forgets which control showed it, so a test can say that a
    // text appears in the window but not where. Hidden controls are included, since nothing here
    // asks whether a control is visible.
    QSet<QString> out { w.windowTitle() };
    QList<QWidget*> all = w.findChildren<QWidget*>();
    // findChildren returns the descendants but not the window itself, which is added so that its
    // own tooltip is collected too.
    all << &w;
    for (QWidget* c : all) {
        // The tests are separate ifs and not a chain, so one control can give several texts, such
        // as a button its caption and its tooltip.
        if (auto* l = qobject_cast<QLabel*>(c))
            out << l->text();
        // The base class covers push buttons, check boxes, radio buttons and tool buttons at once.
        if (auto* b = qobject_cast<QAbstractButton*>(c))
            out << b->text();
        if (auto* g = qobject_cast<QGroupBox*>(c))
            out << g->title();
        if (auto* t = qobject_cast<QTabBar*>(c))
            for (int i = 0; i < t->count(); ++i)
                out << t->tabText(i);
        // Takes the placeholder only. What a field contains is data, not a text of the interface,
        // and is left out.
        if (auto* e = qobject_cast<QLineEdit*>(c))
            out << e->placeholderText();
        // Takes all entries and not just the current one, so an untranslated choice further down
        // the list is found as well.
        if (auto* box = qobject_cast<QComboBox*>(c))
            for (int i = 0; i < box->count(); ++i)
                out << box->itemText(i);
        if (!c->toolTip().isEmpty())
            out << c->toolTip();
        // A view may have no model, so the loop condition tests for it before asking for the
        // columns. Only the column headers are read; the cells hold data.
        if (auto* v = qobject_cast<QTableView*>(c))
            for (int i = 0; v->model() && i < v->model()->columnCount(); ++i)
                out << v->model()->headerData(i, Qt::Horizontal).toString();
    }
    return out;
}

// One window and the texts to look for. They are compared whole, not as parts: "Close" is not
// found in a longer caption, and a trailing space, as in "Simple search ", counts.
struct WindowCase {
    const char* window; // the walk's name of the picture
    QStringList english; // texts that must be shown
    QStringList italian; // texts that must no longer be shown
};

// The Italian texts catch a window that shows both languages, which the English list alone would
// let through. A window name that the walk does not deliver makes its row fail.
const WindowCase kWindows[] = {
    { "TMacroRegoleDlg", { q("General rules"), q("Duplicate check"), q("Create Rule") },
        { q("Regole generiche"), q("Chiudi") } },
    { "TCopyNextRec", { q("Take data from following records"), q("Close"), q("is not empty") },
        { q("Crea Regola"), q("Chiudi") } },
    { "TSeparator_DLG",
        { q("Separate the fields with the symbol"), q("Swap ORIGIN and DESTINATION"),
            q("Confirm") },
        { q("Conferma"), q("Annulla") } },
    { "TSetValFisso_DLG", { q("Fixed Value (Default)"), q("Apply") }, { q("Applica") } },
    { "TAcccettaRecordDlg", { q("Accept Record"), q("Apply"), q("Cancel") }, { q("Annulla") } },
    { "TFiltroGridDlg",
        { q("Automatic filter"), q("Add condition"),
            q("Link to another filter on a different column") },
        { q("Uguale a:"), q("Annulla") } },
    { "TAnalisiDBGriglia", { q("Grid Analysis"), q("Calculated fields"), q("Analyse") },
        { q("Annulla") } },
    { "TAnalisiFormDLG", { q("Update Analysis"), q("Bars"), q("Show chart") },
        { q("Torta"), q("Leggenda") } },
    { "TTrovaDlg", { q("Find"), q("Simple search "), q("Close") }, { q("Trova"), q("Chiudi") } },
    { "TAddColonneDlg", { q("Add fields"), q("Available fields"), q("Add as rule") },
        { q("Annulla") } },
    { "TFiltroListaDlg", { q("List filter"), q("Accept if present") }, { q("Annulla") } },
    { "TRaggruppa_Select", { q("Include NULL values"), q("Confirm") }, { q("Conferma") } },
    { "TExportToJSON", { q("Indent"), q("Confirm") }, { q("Conferma") } },
    { "TCSVParams", { q("CSV parameters"), q("Field separator"), q("Text delimiter") },
        { q("Conferma") } },
    { "TVerticalGrid", { q("Close"), q("Enable field mapping") }, { q("Chiudi") } },
    { "TSQLTabDlg", { q("Close") }, { q("Chiudi") } },
    { "Tchoosedate", { q("Select date"), q("Confirm") }, { q("Conferma") } },
    { "TExpressin_dlg", { q("Expressions"), q("Expression rule"), q("Clear") },
        { q("Annulla"), q("Conferma") } },
    { "TFormattRegolaDLG", { q("Rule Formatting"), q("Apply") }, { q("Applica") } },
    { "TRiepologo_dlg", { q("Reporting"), q("Close") }, { q("Riepilogo"), q("Chiudi") } },
    { "TExploreTable_Dlg", { q("Vertical Row"), q("Range") },
        { q("Riga verticale"), q("Intervallo") } },
    { "TChangePathDlg", { q("Destination database folder/file not found! Fix the path") },
        { q("Cartella/File database destinazione non trovato! Correggi il percorso") } },
    { "TSelectDB_DLG", { q("TXT with track") }, { q("TXT con tracciato") } },
    { "TReSelectDB_DLG", { q("Connection to the DESTINATION server failed") },
        { q("Connessione al server DESTINAZIONE fallita") } },
    { "TConfigDB1", { q("Connection configuration") }, { q("Configurazione connessione") } },
};

// The same windows in Italian, the language of the first start: the texts that were English
// in both languages before they were looked up.
const WindowCase kItalianWindows[] = {
    { "TRiepologo_dlg", { q("Riepilogo"), q("Chiudi") }, { q("Reporting"), q("Close") } },
    { "TExploreTable_Dlg", { q("Riga verticale"), q("Intervallo") }, { q("Vertical Row") } },
    { "TChangePathDlg",
        { q("Cartella/File database destinazione non trovato! Correggi il percorso") }, {} },
    { "TExpressin_dlg", { q("F12 Elenco campi") }, { q("F12 List Fields") } },
    { "TVerticalGrid", { q("DESCRIZIONE"), q("Valore") }, { q("DESCRIPTION"), q("Value") } },
    { "TSelectDB_DLG", { q("TXT con tracciato") }, {} },
};

// The texts of every window of the screens walk, in the language `code`.
QHash<QString, QSet<QString>> walkIn(const char* code)
{
    // Walks all the windows once in the given language and returns their texts by window name.
    // Settings, sample project and Ui are set up anew at each call, so one test can walk in
    // several languages in turn.
    testsupport::ScopedFolders folders;
    const testsupport::ShippedLanguage language(code);
    // The workbench takes its language from the settings at its start.
    AppSettings::writeLanguage(AppSettings::fileName(), QString::fromLatin1(code));
    plat::installSqliteFilterEvaluator();
    // The installed Ui is shared by the whole process. install() hands back the previous one,
    // which is kept and put back after the walk so that later tests find it again.
    auto previous = plat::Ui::install(std::make_unique<plat::HeadlessUi>([](const QString&) {}));
    QTemporaryDir sample;
    QTemporaryDir scratch;
    SampleProject::write(sample.path(), 12);
    QHash<QString, QSet<QString>> shown;
    // The callback runs while the window exists and copies its texts, so the result remains valid
    // after the windows are gone. If a name comes twice, the later window replaces the earlier
    // one.
    screenwalk::walk(sample.path(), scratch.path(),
        [&](QWidget& w, const QString& name) { shown.insert(name, textsOf(w)); });
    plat::Ui::install(std::move(previous));
    return shown;
}

// A failed ASSERT leaves only this function, so the caller's loop goes on with the next window and
// one run reports all the windows that are wrong.
void expectTexts(const QHash<QString, QSet<QString>>& shown, const WindowCase& c)
{
    const QString name = QString::fromLatin1(c.window);
    // Needed before value(), which returns an empty set for an unknown name. Every check on the
    // texts that must not appear would then pass without a window.
    ASSERT_TRUE(shown.contains(name)) << c.window;
    // value() returns a copy, and binding it to a const reference keeps that copy alive to the end
    // of the function.
    const QSet<QString>& texts = shown.value(name);
    for (const QString& t : c.english)
        EXPECT_TRUE(texts.contains(t)) << c.window << " lacks \"" << t.toStdString() << "\"";
    for (const QString& t : c.italian)
        EXPECT_FALSE(texts.contains(t)) << c.window << " still shows \"" << t.toStdString() << "\"";
}

TEST(WindowTextsEnglish, TheRuleGridAndSqlWindowsShowTheirEnglishTexts)
{
    // One walk serves all the rows, since each walk builds every window again.
    const QHash<QString, QSet<QString>> shown = walkIn("en");
    for (const WindowCase& c : kWindows)
        expectTexts(shown, c);
}

TEST(WindowTextsEnglish, TheTextsOnceEnglishInBothLanguagesAreItalianAtTheFirstStart)
{
    // Here the roles turn round: the `italian` list of these rows holds the English texts that
    // must be gone.
    const QHash<QString, QSet<QString>> shown = walkIn("it");
    for (const WindowCase& c : kItalianWindows)
        expectTexts(shown, c);
}

// The date picker's calendar names the month of its date in the interface's language, not
// in the system's.
TEST(WindowTextsEnglish, TheDatePickerNamesItsMonthInTheChosenLanguage)
{
    const int month = QDate::currentDate().month();
    // The expected names come from locales fixed by language, so the system's own locale has no
    // part in them. For month 5 they are "May" and "maggio".
    const QString english = QLocale(QLocale::English).standaloneMonthName(month);
    const QString italian = QLocale(QLocale::Italian).standaloneMonthName(month);
    // If the walk did not deliver the window, value() gives an empty set and the first check below
    // fails, so the second cannot hide it.
    const QSet<QString> inEnglish = walkIn("en").value(q("Tchoosedate"));
    EXPECT_TRUE(inEnglish.contains(english)) << english.toStdString();
    EXPECT_FALSE(inEnglish.contains(italian)) << italian.toStdString();
    const QSet<QString> inItalian = walkIn("it").value(q("Tchoosedate"));
    EXPECT_TRUE(inItalian.contains(italian)) << italian.toStdString();
    EXPECT_FALSE(inItalian.contains(english)) << english.toStdString();
    // The languages after English name it in their own words too.
    const QString german = QLocale(QLocale::German).standaloneMonthName(month);
    const QSet<QString> inGerman = walkIn("de").value(q("Tchoosedate"));
    EXPECT_TRUE(inGerman.contains(german)) << german.toStdString();
    // Compared with the Italian name and not the English one, because April, August, September and
    // November are spelled alike in English and German.
    EXPECT_FALSE(inGerman.contains(italian)) << italian.toStdString();
}

} // namespace

} // namespace windowtextsenglishtest
