// The running main window switched to English and back with the shipped tables: menus,
// commands, pages, the start button, the table tree's fixed captions, the search boxes of
// the lists, the rule list's words, a message box and a window opened after the switch each
// speak the language chosen, and the choice is what the settings keep.

#include "app/core/AppSettings.h"
#include "app/core/TListNewProjectModel.h"
#include "app/lib/MainWindow.h"
#include "app/lib/THomePage.h"
#include "app/lib/TInfoDLG.h"
#include "app/lib/TLBYuotube.h"
#include "app/lib/TListNewProject.h"
#include "common/TestSupport.h"
#include "dbobjects/ui/TNewTable_dlg.h"
#include "engine/core/SampleProject.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/Lang.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/ui/Ui.h"
#include "project/core/TImportManager.h"
#include "widgets/core/TListBoxRegole.h"
#include "widgets/ui/FieldListView.h"
#include "widgets/ui/ImportLists.h"
#include "widgets/ui/RuleListView.h"
#include "widgets/ui/TTreeViewImp.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

namespace languageswitchtest {

namespace {

using testsupport::q;

struct Control {
    const char* what;
    std::function<QString(MainWindow&)> text;
    const char* italian;
    const char* english;
};

QString ruleWords(MainWindow& w)
{
    TListBoxRegole* rules = w.Lists->ruleView()->rules();
    QStringList words;
    for (int row = 0; row < rules->rowCount(); ++row) {
        const TListBoxRegole::Drawing d = rules->drawing(row);
        words << d.main + u' ' + d.second;
    }
    return words.join(u'|');
}

// The first item of a context menu as the list builds it when it opens.
QString firstItem(QMenu* menu)
{
    return menu && !menu->actions().isEmpty() ? menu->actions().first()->text() : QString();
}

QString placeholders(MainWindow& w)
{
    QStringList out;
    for (const QLineEdit* e : w.findChildren<QLineEdit*>())
        if (!e->placeholderText().isEmpty())
            out << e->placeholderText();
    out.sort();
    return out.join(u'|');
}

// Whether `text` holds `part`; the table's texts are parts of what the control shows.
bool holds(const QString& text, const char* part)
{
    return text.contains(QString::fromUtf8(part));
}

const Control kControls[] = {
    { "menu Regole", [](MainWindow& w) { return w.menu(q("Azioni1"))->title(); }, "Regole",
        "Rules" },
    { "menu Origine", [](MainWindow& w) { return w.menu(q("Origine1"))->title(); }, "Origine",
        "Origin" },
    { "menu Linguaggio", [](MainWindow& w) { return w.menu(q("Linguage1"))->title(); },
        "Linguaggio", "Language" },
    { "command Nuovo progetto", [](MainWindow& w) { return w.action(q("FileNew"))->text(); },
        "Nuovo Progetto..", "New project.." },
    { "utility command", [](MainWindow& w) { return w.action(q("V1"))->text(); },
        "Imposta valore fisso campo destinazione..", "Set fixed value of destination field.." },
    { "command Esci", [](MainWindow& w) { return w.action(q("Esci1"))->text(); }, "Esci", "Exit" },
    { "page 1", [](MainWindow& w) { return w.projectPages()->tabText(0); }, "Regole", "Rules" },
    { "page 2", [](MainWindow& w) { return w.projectPages()->tabText(1); }, "Origine", "Origin" },
    { "page 4", [](MainWindow& w) { return w.projectPages()->tabText(3); }, "Registro Duplicati",
        "Duplicates log" },
    { "page 5", [](MainWindow& w) { return w.projectPages()->tabText(4); }, "Scartati",
        "Discarded" },
    { "start button", [](MainWindow& w) { return w.startButton()->text(); }, "Importazione",
        "Start import" },
    { "tree, origin",
        [](MainWindow& w) { return w.TreeViewImp1->model()->index(0, 0).data().toString(); },
        "Origine", "Origin" },
    { "search boxes, fields", placeholders, "Filtro campi", "Filter fields" },
    { "search boxes, rules", placeholders, "Filtro regole", "Filter rules" },
    { "rule list menu", [](MainWindow& w) { return firstItem(w.Lists->ruleView()->buildMenu()); },
        "Regole avanzate", "Advanced rules" },
    { "field list menu",
        [](MainWindow& w) { return firstItem(w.Lists->originView()->buildMenu()); },
        "Mostra/Nascondi info campi", "Show/Hide field info" },
    { "rule list, accept rule", ruleWords, "Accetta record se", "Accept record if" },
    { "rule list, macro rule", ruleWords, "Cancella contenuto TABELLA DESTINAZIONE",
        "Delete the DESTINATION TABLE's content" },
};

void expectLanguage(MainWindow& w, bool english)
{
    for (const Control& c : kControls) {
        const QString shown = c.text(w);
        const char* want = english ? c.english : c.italian;
        const char* other = english ? c.italian : c.english;
        EXPECT_TRUE(holds(shown, want))
            << c.what << ": \"" << shown.toStdString() << "\" lacks \"" << want << "\"";
        // A text of the other language is left over, unless it is part of this one's.
        if (!holds(QString::fromUtf8(want), other)) {
            EXPECT_FALSE(holds(shown, other))
                << c.what << ": \"" << shown.toStdString() << "\" still shows \"" << other << "\"";
        }
    }
}

// The window's question at close, refused so that the window stays.
void expectCloseQuestion(MainWindow& w, plat::ScriptedUi& ui, const char* text, const char* title)
{
    ui.answerConfirm(plat::Ui::Answer::Cancel);
    EXPECT_FALSE(w.close());
    ASSERT_FALSE(ui.questions().empty());
    EXPECT_EQ(ui.questions().back().text, QString::fromUtf8(text));
    EXPECT_EQ(ui.questions().back().title, QString::fromUtf8(title));
}

// Every text the window shows, by the place of its control: labels, buttons, tabs, hints,
// tool tips, menus and their items.
QMap<QString, QString> texts(QWidget& root)
{
    QMap<QString, QString> out;
    const std::function<void(QObject&, const QString&)> walk = [&](QObject& o,
                                                                   const QString& path) {
        int n = 0;
        for (QObject* child : o.children()) {
            const QString name = child->objectName().isEmpty()
                ? QString::fromLatin1(child->metaObject()->className()) + u'#' + QString::number(n)
                : child->objectName();
            ++n;
            const QString at = path + u'/' + name;
            if (auto* a = qobject_cast<QAction*>(child)) {
                out.insert(at + q(":text"), a->text());
                out.insert(at + q(":tip"), a->toolTip());
            } else if (auto* m = qobject_cast<QMenu*>(child)) {
                out.insert(at + q(":title"), m->title());
            } else if (auto* l = qobject_cast<QLabel*>(child)) {
                out.insert(at + q(":text"), l->text());
            } else if (auto* b = qobject_cast<QAbstractButton*>(child)) {
                out.insert(at + q(":text"), b->text());
            } else if (auto* e = qobject_cast<QLineEdit*>(child)) {
                out.insert(at + q(":hint"), e->placeholderText());
            } else if (auto* t = qobject_cast<QTabBar*>(child)) {
                for (int i = 0; i < t->count(); ++i)
                    out.insert(at + q(":tab") + QString::number(i), t->tabText(i));
            }
            if (auto* w = qobject_cast<QWidget*>(child))
                out.insert(at + q(":tooltip"), w->toolTip());
            walk(*child, at);
        }
    };
    walk(root, q("w"));
    return out;
}

} // namespace

// What a switch leaves on the screen is what a start in that language shows: no control
// keeps the text of the language before.
TEST(LanguageSwitch, ASwitchedWindowShowsWhatAStartInThatLanguageShows)
{
    testsupport::ScopedFolders folders;
    const QByteArray program = qgetenv("CALPURNA_PROGRAM_DIR");
    qputenv("CALPURNA_PROGRAM_DIR",
        QDir::cleanPath(testsupport::fixturePath(q("app"), q("x")) + q("/../../../../data"))
            .toUtf8());
    plat::ScopedScriptedUi ui;
    for (const char* target : { "en", "it" }) {
        SCOPED_TRACE(target);
        const char* first = QByteArray(target) == "en" ? "it" : "en";
        AppSettings::writeLanguage(AppSettings::fileName(), QString::fromLatin1(first));
        MainWindow switched;
        switched.ChangeLinguage(plat::Lang::languageNumber(QString::fromLatin1(target)));
        const QMap<QString, QString> after = texts(switched);
        MainWindow started;
        ASSERT_EQ(plat::Lang::language(), QString::fromLatin1(target));
        const QMap<QString, QString> fresh = texts(started);
        // The walk sees the window: its menus, commands and pages.
        EXPECT_GT(fresh.size(), 300);
        EXPECT_TRUE(fresh.values().contains(QString::fromLatin1(
            QByteArray(target) == "en" ? "Duplicates log" : "Registro Duplicati")));
        QStringList stale;
        for (auto it = fresh.cbegin(); it != fresh.cend(); ++it)
            if (after.value(it.key()) != it.value())
                stale << it.key() + q(": \"") + after.value(it.key()) + q("\" instead of \"")
                        + it.value() + u'"';
        EXPECT_TRUE(stale.isEmpty()) << stale.size() << " texts kept from before the switch:\n"
                                     << stale.join(u'\n').toStdString();
    }
    plat::Lang::setLanguage(q("it"));
    qputenv("CALPURNA_PROGRAM_DIR", program);
}

TEST(LanguageSwitch, TheRunningWindowSpeaksEnglishAndItalianAgain)
{
    testsupport::ScopedFolders folders;
    // The shipped tables.
    const QByteArray program = qgetenv("CALPURNA_PROGRAM_DIR");
    qputenv("CALPURNA_PROGRAM_DIR",
        QDir::cleanPath(testsupport::fixturePath(q("app"), q("x")) + q("/../../../../data"))
            .toUtf8());
    plat::Lang::setLanguage(q("it"));
    plat::installSqliteFilterEvaluator();
    QTemporaryDir sample;
    const QString project = SampleProject::write(sample.path(), 8);
    plat::ScopedScriptedUi ui;
    {
        MainWindow w;
        EXPECT_EQ(w.startButton()->text(), q("Avvia Importazione"));
        ui->answerFile(project);
        w.action(q("open"))->trigger();
        ASSERT_EQ(w.ImportManager1->GetProjectFileName(), project);
        w.ImportManager1->ChangeInEditMode();
        // The caption the project gives the button follows the language as the window's does.
        w.ImportManager1->UpdateCaptionAvvio();
        EXPECT_EQ(w.startButton()->text(), q("Avvio Importazione"));

        expectLanguage(w, false);
        expectCloseQuestion(w, *ui, "Salvare le modifiche", "Conferma");

        w.action(q("English1"))->trigger();
        EXPECT_EQ(plat::Lang::language(), q("en"));
        EXPECT_EQ(plat::IniFile(AppSettings::fileName()).ReadString(q("Main"), q("Language"), {}),
            q("en"));
        expectLanguage(w, true);
        EXPECT_EQ(w.startButton()->text(), q("Start import"));
        expectCloseQuestion(w, *ui, "Save the changes", "Confirm");
        // A window opened after the switch.
        {
            TInfoDLG info(q("1.0"), q("-h"), &w);
            EXPECT_EQ(info.windowTitle(), q("Info"));
            const auto* tabs = info.findChild<QTabWidget*>();
            ASSERT_NE(tabs, nullptr);
            EXPECT_EQ(tabs->tabText(0), q("Licence"));
        }

        w.action(q("Italiano1"))->trigger();
        EXPECT_EQ(plat::IniFile(AppSettings::fileName()).ReadString(q("Main"), q("Language"), {}),
            q("it"));
        expectLanguage(w, false);
        EXPECT_EQ(w.startButton()->text(), q("Avvio Importazione"));
        expectCloseQuestion(w, *ui, "Salvare le modifiche", "Conferma");
        ui->answerConfirm(plat::Ui::Answer::No);
        EXPECT_TRUE(w.close());
    }
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
    plat::Lang::setLanguage(q("it"));
    qputenv("CALPURNA_PROGRAM_DIR", program);
}

// The choice holds on the next start, in the texts of the shipped table of that language; a
// code outside the list starts in Italian.
TEST(LanguageSwitch, TheStoredChoiceHoldsOnTheNextStart)
{
    testsupport::ScopedFolders folders;
    const QByteArray program = qgetenv("CALPURNA_PROGRAM_DIR");
    qputenv("CALPURNA_PROGRAM_DIR",
        QDir::cleanPath(testsupport::fixturePath(q("app"), q("x")) + q("/../../../../data"))
            .toUtf8());
    plat::ScopedScriptedUi ui;
    struct Start {
        const char* stored; // nullptr: no settings file, the first start
        const char* active;
        const char* menu;
    };
    const Start starts[] = {
        { nullptr, "it", "Regole" },
        { "en", "en", "Rules" },
        { "it", "it", "Regole" },
        { "de", "de", "Regeln" },
        { "ru", "ru", "规则" },
        { "ci", "ci", "Правила" },
        { "xx", "it", "Regole" },
    };
    for (const Start& s : starts) {
        SCOPED_TRACE(s.stored ? s.stored : "first start");
        if (s.stored)
            AppSettings::writeLanguage(AppSettings::fileName(), QString::fromLatin1(s.stored));
        else
            QFile::remove(AppSettings::fileName());
        plat::Lang::setLanguage(q("it"));
        MainWindow w;
        EXPECT_EQ(plat::Lang::language(), QString::fromLatin1(s.active));
        EXPECT_EQ(w.menu(q("Azioni1"))->title(), QString::fromUtf8(s.menu));
        emit w.menu(q("Linguage1"))->aboutToShow();
        int ticked = 0;
        for (int n = 1; n <= 7; ++n) {
            static const char* const items[] = { "Italiano1", "English1", "Deutsh1", "French1",
                "Spagnolo1", "Cinese1", "Russian1" };
            if (w.action(QString::fromLatin1(items[n - 1]))->isChecked()) {
                ++ticked;
                EXPECT_EQ(plat::Lang::languageCode(n), QString::fromLatin1(s.active));
            }
        }
        EXPECT_EQ(ticked, 1);
    }
    plat::Lang::setLanguage(q("it"));
    qputenv("CALPURNA_PROGRAM_DIR", program);
}

} // namespace languageswitchtest

namespace languageswitchtest {

// Each item of the language menu switches to its language and keeps its code ("Cinese" is
// "ru", "Russo" is "ci"), and the menus speak that language's shipped table at once.
TEST(LanguageSwitch, EachMenuItemKeepsItsCodeAndSpeaksItsTable)
{
    testsupport::ScopedFolders folders;
    const QByteArray program = qgetenv("CALPURNA_PROGRAM_DIR");
    qputenv("CALPURNA_PROGRAM_DIR",
        QDir::cleanPath(testsupport::fixturePath(q("app"), q("x")) + q("/../../../../data"))
            .toUtf8());
    plat::ScopedScriptedUi ui;
    plat::Lang::setLanguage(q("it"));
    MainWindow w;
    struct Item {
        const char* action;
        const char* code;
        const char* rules; // the menu "Regole" in that language
    };
    const Item items[] = {
        { "English1", "en", "Rules" },
        { "Deutsh1", "de", "Regeln" },
        { "French1", "fr", "Règles" },
        { "Spagnolo1", "sp", "Reglas" },
        { "Cinese1", "ru", "规则" },
        { "Russian1", "ci", "Правила" },
        { "Italiano1", "it", "Regole" },
    };
    for (const Item& i : items) {
        SCOPED_TRACE(i.action);
        w.action(QString::fromLatin1(i.action))->trigger();
        EXPECT_EQ(plat::Lang::language(), QString::fromLatin1(i.code));
        EXPECT_EQ(plat::IniFile(AppSettings::fileName()).ReadString(q("Main"), q("Language"), {}),
            QString::fromLatin1(i.code));
        EXPECT_EQ(w.menu(q("Azioni1"))->title(), QString::fromUtf8(i.rules));
    }
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
    plat::Lang::setLanguage(q("it"));
    qputenv("CALPURNA_PROGRAM_DIR", program);
}

// What stayed in the language of the start until a restart follows a live switch: the home
// page's source kinds and cards, the empty video list, the column headers of the program's
// own grids, the file kinds of a file question. German and Chinese, then Italian again.
TEST(LanguageSwitch, TheHomePageGridHeadersAndFileKindsFollowALiveSwitch)
{
    testsupport::ScopedFolders folders;
    const QByteArray program = qgetenv("CALPURNA_PROGRAM_DIR");
    qputenv("CALPURNA_PROGRAM_DIR",
        QDir::cleanPath(testsupport::fixturePath(q("app"), q("x")) + q("/../../../../data"))
            .toUtf8());
    plat::ScopedScriptedUi ui;
    plat::Lang::setLanguage(q("it"));
    MainWindow w;
    THomePage& home = *w.home();
    // A template card, as the gallery's scan adds one.
    home.ListNewProject1->model()->Add(
        -1, q("/tmp/modello.TTD"), q("Template"), q("CSV"), {}, {}, {}, -1, true);
    // The row of the exported dataset files, whose title is a phrase of the interface.
    int exported = -1;
    for (int row = 0; row < home.ListBox1->count(); ++row)
        if (home.ListBox1->model()->entry(row)->Index == 2)
            exported = row;
    ASSERT_GE(exported, 0);
    struct Step {
        const char* action;
        const char* kind; // the title of the exported files' row
        const char* source; // the line under a kind's title, before the driver
        const char* card; // the line of a template card
        const char* videos;
        const char* name; // the new-table grid's headers of the name and the type
        const char* type;
        const char* files; // the file kind of the project open question
    };
    const Step steps[] = {
        { "Deutsh1", "Exportierte Datensatzdateien", "Quell-DB: ", "Projektvorlage",
            "Keine Videokurse verfügbar", "Name", "Typ", "Calpurna-Projektdatei (*.tsp *.TSP)" },
        { "Cinese1", "导出的数据集文件", "源数据库：", "项目模板", "没有可用的视频课程", "名称",
            "类型", "Calpurna 项目文件 (*.tsp *.TSP)" },
        { "Italiano1", "File dataset esportati", "DB origine: ", "Modello di progetto",
            "Nessun video-corso disponibile", "Nome", "Tipo",
            "File progetto Calpurna (*.tsp *.TSP)" },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.action);
        w.action(QString::fromLatin1(s.action))->trigger();
        const QStringList kind = home.ListBox1->lines(exported);
        ASSERT_EQ(kind.size(), 3);
        EXPECT_EQ(kind[0], QString::fromUtf8(s.kind));
        EXPECT_TRUE(kind[1].startsWith(QString::fromUtf8(s.source))) << kind[1].toStdString();
        const QStringList card = home.ListNewProject1->lines(0);
        ASSERT_EQ(card.size(), 3);
        EXPECT_EQ(card[1], QString::fromUtf8(s.card));
        EXPECT_EQ(TLBYuotube::emptyText(), QString::fromUtf8(s.videos));
        {
            TNewTable_dlg table(&w);
            QStringList headers;
            QAbstractItemModel* m = table.DBGrid1->model();
            for (int c = 0; c < m->columnCount(); ++c)
                headers << m->headerData(c, Qt::Horizontal).toString();
            EXPECT_TRUE(headers.contains(QString::fromUtf8(s.name)))
                << headers.join(u'|').toStdString();
            EXPECT_TRUE(headers.contains(QString::fromUtf8(s.type)))
                << headers.join(u'|').toStdString();
        }
        ui->answerFile(QString());
        w.action(q("open"))->trigger();
        ASSERT_FALSE(ui->questions().empty());
        EXPECT_EQ(
            plat::Ui::qtFilter(ui->questions().back().file.filter), QString::fromUtf8(s.files));
    }
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
    plat::Lang::setLanguage(q("it"));
    qputenv("CALPURNA_PROGRAM_DIR", program);
}

} // namespace languageswitchtest
