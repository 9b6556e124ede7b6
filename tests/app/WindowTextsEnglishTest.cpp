// The rule, grid and SQL windows of the screens walk with English chosen: for each window a
// table of texts its controls must show, and Italian texts none of them may show any more.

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
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTabBar>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace windowtextsenglishtest {

namespace {

using testsupport::q;

// Every text the window and its controls show.
QSet<QString> textsOf(QWidget& w)
{
    QSet<QString> out { w.windowTitle() };
    QList<QWidget*> all = w.findChildren<QWidget*>();
    all << &w;
    for (QWidget* c : all) {
        if (auto* l = qobject_cast<QLabel*>(c))
            out << l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(c))
            out << b->text();
        if (auto* g = qobject_cast<QGroupBox*>(c))
            out << g->title();
        if (auto* t = qobject_cast<QTabBar*>(c))
            for (int i = 0; i < t->count(); ++i)
                out << t->tabText(i);
        if (auto* e = qobject_cast<QLineEdit*>(c))
            out << e->placeholderText();
        if (auto* box = qobject_cast<QComboBox*>(c))
            for (int i = 0; i < box->count(); ++i)
                out << box->itemText(i);
        if (!c->toolTip().isEmpty())
            out << c->toolTip();
    }
    return out;
}

struct WindowCase {
    const char* window; // the walk's name of the picture
    QStringList english; // texts that must be shown
    QStringList italian; // texts that must no longer be shown
};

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
};

TEST(WindowTextsEnglish, TheRuleGridAndSqlWindowsShowTheirEnglishTexts)
{
    testsupport::ScopedFolders folders;
    const testsupport::ShippedLanguage english("en");
    // The workbench takes its language from the settings at its start.
    AppSettings::writeLanguage(AppSettings::fileName(), q("en"));
    plat::installSqliteFilterEvaluator();
    auto previous = plat::Ui::install(std::make_unique<plat::HeadlessUi>([](const QString&) {}));
    QTemporaryDir sample;
    QTemporaryDir scratch;
    SampleProject::write(sample.path(), 12);

    QHash<QString, QSet<QString>> shown;
    screenwalk::walk(sample.path(), scratch.path(),
        [&](QWidget& w, const QString& name) { shown.insert(name, textsOf(w)); });
    plat::Ui::install(std::move(previous));

    for (const WindowCase& c : kWindows) {
        const QString name = QString::fromLatin1(c.window);
        ASSERT_TRUE(shown.contains(name)) << c.window;
        const QSet<QString>& texts = shown.value(name);
        for (const QString& t : c.english)
            EXPECT_TRUE(texts.contains(t)) << c.window << " lacks \"" << t.toStdString() << "\"";
        for (const QString& t : c.italian)
            EXPECT_FALSE(texts.contains(t))
                << c.window << " still shows \"" << t.toStdString() << "\"";
    }
}

} // namespace

} // namespace windowtextsenglishtest
