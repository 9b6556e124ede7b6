// Every window the screens tool pictures, walked with the sample project open as it is there,
// in each of the seven languages: no text a user reads shows a stored code or an internal name
// (a colour as "clRed" or "$00A4FFFF", a key as "VK_TAB", a field type as "ftInteger", a macro
// group as "Char_MACRO", a driver's class name, a text identifier or an object name such as
// "AddWhile"); outside Italian, no text is an Italian default of the code that the language's
// table does not give as its own; no label, button, group title, tab or header is cut because
// its text is wider than the room it is given (Chinese in the CJK fonts); and no tool bar
// hides commands behind its overflow button.

#include "app/core/AppSettings.h"
#include "app/screens/ScreenWalk.h"
#include "common/ItalianDefaults.h"
#include "common/TestSupport.h"
#include "engine/core/SampleProject.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/ui/HeadlessUi.h"
#include "platform/ui/Lang.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ColourBox.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

#include <gtest/gtest.h>

namespace screentextstest {

namespace {

using testsupport::q;

// Codes of the stored formats and names of the program's own classes.
// A code stands as a word of its own: "test_app-clIHzv", a temporary folder's random name
// that a file browser lists, is none.
const QRegularExpression kStoredCode(
    q(R"((?<![\w-])(cl|ft)[A-Z]|\$00|VK_|_MACRO|^memTable$|^ClientDataSet$)"));

QString plain(const QString& text, bool rich)
{
    QString s = text;
    if (rich) {
        QTextDocument doc;
        doc.setHtml(text);
        s = doc.toPlainText();
    }
    // The mnemonic's ampersand takes no room.
    s.replace(q("&&"), QString(QChar(0x1)));
    s.remove(u'&');
    s.replace(QChar(0x1), u'&');
    return s;
}

int widest(const QFontMetrics& fm, const QString& text)
{
    int w = 0;
    for (const QString& line : text.split(u'\n'))
        w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

// Names of products and formats that are written as one word with capitals inside, the same
// in every language, and the Italian windows' own captions that read as such a word.
const QSet<QString>& productNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> out;
        for (const char* n : { "MySQL", "PostgreSQL", "SQLite", "MariaDB", "InterBase", "MongoDB",
                 "DataSnap", "FireDac", "JSon", "CData", "OAuth2", "ClientDataSet", "MemTable",
                 "FDMemTable", "FDMemDataSet", "DB2", "IPv4", "IPv6", "UTF8", "UTF16", "Base64",
                 "SQLLite", "ODBC32", "iOS", "macOS", "GitHub", "YouTube", "DBase" })
            out.insert(q(n));
        return out;
    }();
    return names;
}

// Texts that stand the same in every language although the code also has them as an
// Italian default: codes and values the windows list (a driver's code "Ora", the field types
// "Date", "Memo", "AutoInc", a boolean cell, a connection parameter's key, a folder's name).
const QSet<QString>& sharedTexts()
{
    static const QSet<QString> texts = [] {
        QSet<QString> out;
        for (const char* t :
            { "JSON", "Ora", "tmp", "Query", "default", "TIME", "DatabaseName", "Database",
                "ApyKey", "True", "False", "Date", "Memo", "AutoInc", "Float", "DataSet", "Params",
                "Numeric", "None", "Value", "Password", "Schema", "URL", "Byte" })
            out.insert(q(t));
        return out;
    }();
    return texts;
}

// The sample project's own data that the walk shows: its field "Nome", the column of the
// delimited file it searches.
bool sampleData(const QString& window, const QString& text)
{
    static const QSet<QString> windows = { q("TScrollBoxSQL"), q("TScrollBoxSQL_Zoom"),
        q("TTableFieldsDlg"), q("TAddWhileDLG"), q("TAddWhileDLG_Fields") };
    return (text == q("Nome") && windows.contains(window))
        || (text == q("DESCRIZIONE") && window == q("TExtraiDaFileTxt"));
}

// What a language's walk compares the windows' texts with.
struct Words {
    QString language;
    // Every text identifier (the English table's) and every object name seen in the walk.
    QSet<QString> identifiers;
    // The Italian defaults of the code.
    QSet<QString> italian;
    // The language's own texts (its table's), which may equal an Italian default.
    QSet<QString> own;
    // Captions of the Italian windows that are a code-like word by design.
    QSet<QString> allowed;
};

// A word as code writes it: letters and digits with a capital inside, a digit after a letter
// or an underscore ("AddWhile", "Button1", "IDS_IM7").
bool codeLike(const QString& text)
{
    static const QRegularExpression word(q(R"(^[A-Za-z][A-Za-z0-9_]*$)"));
    static const QRegularExpression inner(q(R"([a-z][A-Z]|[A-Za-z][0-9]|_)"));
    return word.match(text).hasMatch() && inner.match(text).hasMatch();
}

class Walker {
public:
    QStringList faults;
    const Words* words = nullptr;

    void check(QWidget& window, const QString& name)
    {
        const bool top = window.isWindow();
        if (top)
            window.show();
        QCoreApplication::processEvents();
        m_name = name;
        if (words) {
            m_names = words->identifiers;
            for (const QObject* o : window.findChildren<QObject*>())
                if (!o->objectName().isEmpty())
                    m_names.insert(o->objectName());
            m_names.insert(window.objectName());
            if (top)
                language(window, q("title"), window.windowTitle());
        }
        checkTree(window);
        if (top)
            window.hide();
    }

private:
    QString m_name;
    QSet<QString> m_names;

    // The text's words against the language: no identifier, and no Italian where the language
    // has its own.
    void language(const QWidget& w, const QString& what, const QString& text)
    {
        if (!words)
            return;
        const QString t = text.trimmed();
        if (t.isEmpty())
            return;
        if (codeLike(t) && m_names.contains(t) && !productNames().contains(t)
            && !words->allowed.contains(t))
            fault(w, what, text, q("shows an identifier"));
        static const QRegularExpression letter(q(R"(\p{L}.*\p{L})"));
        if (words->language != QLatin1String("it") && words->italian.contains(text)
            && !words->own.contains(text) && !productNames().contains(t)
            && !sharedTexts().contains(t) && !sampleData(m_name, t) && letter.match(t).hasMatch())
            fault(w, what, text, q("shows the Italian text in %1").arg(words->language));
    }

    void fault(const QWidget& w, const QString& what, const QString& text, const QString& why)
    {
        faults << q("%1: %2 %3 \"%4\": %5")
                      .arg(m_name, QString::fromLatin1(w.metaObject()->className()),
                          w.objectName().isEmpty() ? q("-") : w.objectName(), text.left(60),
                          what + q(" ") + why);
    }

    void code(const QWidget& w, const QString& what, const QString& text)
    {
        language(w, what, text);
        const QRegularExpressionMatch m = kStoredCode.match(text);
        if (m.hasMatch())
            fault(w, what, text, q("shows a stored code (%1)").arg(m.captured()));
    }

    void room(const QWidget& w, const QString& what, const QString& text, int need, int have)
    {
        if (need > have)
            fault(w, what, text, q("needs %1 px, has %2").arg(need).arg(have));
    }

    void checkTree(QWidget& root)
    {
        QList<QWidget*> all = root.findChildren<QWidget*>();
        all.prepend(&root);
        for (QWidget* w : all) {
            if (!w->isVisible() || w->width() <= 0)
                continue;
            const QFontMetrics fm = w->fontMetrics();
            if (auto* label = qobject_cast<QLabel*>(w)) {
                if (label->text().isEmpty())
                    continue;
                const bool rich = label->textFormat() == Qt::RichText
                    || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
                const QString text = plain(label->text(), rich);
                code(*w, q("label"), text);
                if (!label->wordWrap())
                    room(*w, q("label"), text, widest(fm, text), label->contentsRect().width());
            } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                auto* tool = qobject_cast<QToolButton*>(w);
                if (button->text().isEmpty()
                    || (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly
                        && !tool->icon().isNull()))
                    continue;
                const QString text = plain(button->text(), false);
                code(*w, q("button"), text);
                if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
                    room(*w, q("button"), text, button->sizeHint().width(), button->width());
                } else {
                    int need = widest(fm, text) + 6;
                    if (!button->icon().isNull())
                        need += button->iconSize().width() + 4;
                    room(*w, q("button"), text, need, button->width());
                }
            } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
                const QString text = plain(group->title(), false);
                code(*w, q("group"), text);
                int need = widest(fm, text) + 8;
                if (group->isCheckable())
                    need += w->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6;
                room(*w, q("group"), text, need, group->width());
            } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
                for (int i = 0; i < tabs->count(); ++i) {
                    const QString text = plain(tabs->tabText(i), false);
                    code(*w, q("tab"), text);
                }
            } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
                QAbstractItemModel* model = header->model();
                if (!model)
                    continue;
                const int n = header->count();
                const int margin = 2 * w->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, w);
                for (int i = 0; i < n && i < 200; ++i) {
                    if (header->isSectionHidden(i))
                        continue;
                    const QString text
                        = model->headerData(i, header->orientation(), Qt::DisplayRole).toString();
                    if (text.isEmpty())
                        continue;
                    code(*w, q("header"), text);
                    if (header->orientation() == Qt::Horizontal)
                        room(*w, q("header"), text, widest(header->fontMetrics(), text) + margin,
                            header->sectionSize(i));
                }
            } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
                for (int i = 0; i < combo->count() && i < 200; ++i)
                    code(*w, q("combo item"), combo->itemText(i));
            } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                // What the user typed is the user's; what the window puts in a box it does
                // not let the user change, or writes as a hint, the window says.
                if (edit->isReadOnly())
                    code(*w, q("read-only box"), edit->text());
                code(*w, q("placeholder"), edit->placeholderText());
            } else if (auto* bar = qobject_cast<QToolBar*>(w)) {
                // Qt shows the extension button when the commands do not fit.
                for (const QToolButton* b : bar->findChildren<QToolButton*>(
                         q("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly))
                    if (b->isVisible())
                        fault(*w, q("tool bar"), bar->windowTitle(),
                            q("hides commands: needs %1 px, has %2")
                                .arg(bar->sizeHint().width())
                                .arg(bar->width()));
            } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
                QAbstractItemModel* model = view->model();
                if (!model)
                    continue;
                checkRows(*view, *model, view->rootIndex(), 0);
            }
        }
    }

    // What the view shows of each item: its delegate's text when the delegate has one.
    void checkRows(
        QAbstractItemView& w, const QAbstractItemModel& model, const QModelIndex& parent, int depth)
    {
        const int rows = std::min(model.rowCount(parent), 200);
        const int cols = std::min(model.columnCount(parent), 40);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const QModelIndex i = model.index(r, c, parent);
                const QVariant value = model.data(i, Qt::DisplayRole);
                QString text = value.toString();
                if (auto* d = qobject_cast<QStyledItemDelegate*>(w.itemDelegateForIndex(i)))
                    text = d->displayText(value, w.locale());
                code(w, q("item"), text);
                if (c == 0 && depth < 3 && model.hasChildren(i))
                    checkRows(w, model, i, depth + 1);
            }
    }
};

} // namespace

// The texts of a shipped table as the program reads it (escapes decoded); empty for Italian.
QHash<QString, QString> shippedTable(const QString& code)
{
    QFile f(QDir::cleanPath(testsupport::fixturePath("app", "x") + q("/../../../../data/lang/"))
        + u'/' + code + q(".lang"));
    return f.open(QIODevice::ReadOnly) ? plat::Lang::parseTable(f.readAll())
                                       : QHash<QString, QString>();
}

Words wordsOf(const QString& code)
{
    Words w;
    w.language = code;
    const QHash<QString, QString> english = shippedTable(q("en"));
    for (auto it = english.cbegin(); it != english.cend(); ++it)
        w.identifiers.insert(it.key());
    // The defaults of the identifiers the tables translate: the source reader also sees pairs
    // of literals that are no lookup (field names, sample rows).
    const QHash<QString, QSet<QString>>& defaults = testsupport::italianDefaults();
    for (auto it = english.cbegin(); it != english.cend(); ++it)
        w.italian.unite(defaults.value(it.key()));
    if (code != QLatin1String("it")) {
        const QHash<QString, QString> own = shippedTable(code);
        for (const QString& t : own)
            w.own.insert(t);
    }
    // Italian captions written as one word, as the windows' descriptions give them: two
    // commands of the query editor's tool bar and the system tables' node of the table tree.
    w.allowed = { q("AddWhile"), q("Union1"), q("SysTable"), q("NewIndex"), q("ScriptGen"),
        q("SpeedQueryDL"), q("VerticalGrid"), q("ElementsDepth"), q("AutoInc"), q("Button1"),
        q("Button2"), q("Button9") };
    if (code != QLatin1String("it"))
        w.allowed.clear();
    return w;
}

// The windows in the seven languages: Italian, the built-in one, English, and the five
// tables after it (German and Russian long, Chinese in its own script and fonts).
class ScreenTexts : public ::testing::TestWithParam<const char*> { };

TEST_P(ScreenTexts, NoWindowShowsAStoredCodeOrACutText)
{
    testsupport::ScopedFolders folders;
    const QByteArray program = qgetenv("CALPURNA_PROGRAM_DIR");
    qputenv("CALPURNA_PROGRAM_DIR",
        QDir::cleanPath(testsupport::fixturePath("app", "x") + q("/../../../../data")).toUtf8());
    const QString language = plat::Lang::language();
    // The workbench takes its language from the settings at its start, as after a switch.
    AppSettings::writeLanguage(AppSettings::fileName(), QString::fromLatin1(GetParam()));
    plat::Lang::setLanguage(QString::fromLatin1(GetParam()));
    const QString code = QString::fromLatin1(GetParam());
    if (code == q("it")) {
        ASSERT_EQ(ColourBox::colourName(plat::clRed), q("Rosso"));
    } else {
        ASSERT_NE(ColourBox::colourName(plat::clRed), q("Rosso"));
    }
    // The Chinese texts are measured in a font that has them, as a user's system shows them.
    if (code == q("ru")) {
        ASSERT_FALSE(QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty())
            << "no font for Chinese: install fonts-noto-cjk (scripts/install-deps)";
    }
    plat::installSqliteFilterEvaluator();
    auto previous = plat::Ui::install(std::make_unique<plat::HeadlessUi>([](const QString&) {}));
    QTemporaryDir sample;
    QTemporaryDir scratch;
    SampleProject::write(sample.path(), 12);

    const Words words = wordsOf(code);
    Walker walker;
    walker.words = &words;
    QStringList names;
    QStringList otherLanguage;
    screenwalk::walk(sample.path(), scratch.path(), [&](QWidget& w, const QString& name) {
        names << name;
        if (plat::Lang::language() != QString::fromLatin1(GetParam()))
            otherLanguage << name + u' ' + plat::Lang::language();
        walker.check(w, name);
    });
    plat::Ui::install(std::move(previous));
    plat::Lang::setLanguage(language);
    qputenv("CALPURNA_PROGRAM_DIR", program);

    EXPECT_GE(names.size(), 80) << names.join(u' ').toStdString();
    // Each window a row of the walk names gives a picture of its own: named by its class,
    // or by the class, "_" or "-" and the state shown.
    for (const screenwalk::Row& row : screenwalk::rows()) {
        if (!row.show || row.unpictured)
            continue;
        for (const QString& window :
            QString::fromLatin1(row.windows).split(u' ', Qt::SkipEmptyParts)) {
            const bool pictured = std::any_of(names.begin(), names.end(), [&](const QString& n) {
                return n == window || n.startsWith(window + u'_') || n.startsWith(window + u'-');
            });
            EXPECT_TRUE(pictured) << "no picture of " << window.toStdString();
        }
    }
    EXPECT_TRUE(otherLanguage.isEmpty()) << otherLanguage.join(u' ').toStdString();
    EXPECT_TRUE(walker.faults.isEmpty()) << walker.faults.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ScreenTexts, ::testing::Values("it", "en", "de", "fr", "sp", "ru", "ci"));

// The walk sees what it looks for: a window with a label too narrow for its words, a button
// named by a key code, a colour list of stored names, a header cut short and a list of
// field types, each reported; the same window with room and names is not.
TEST(ScreenTextsWalk, SeesACutTextAndAStoredCode)
{
    for (const bool faulty : { true, false }) {
        QWidget window;
        window.resize(400, 300);
        auto* label = new QLabel(
            faulty ? q("Una descrizione molto lunga di questo campo") : q("Nome"), &window);
        label->setGeometry(10, 10, 60, 20);
        auto* check = new QCheckBox(faulty ? q("VK_TAB") : q("Tab"), &window);
        check->setGeometry(10, 40, 200, 20);
        auto* combo = new QComboBox(&window);
        combo->addItems(
            faulty ? QStringList { q("Rosso"), q("clRed") } : QStringList { q("Rosso") });
        combo->setGeometry(10, 70, 200, 24);
        auto* list = new QListWidget(&window);
        list->addItem(faulty ? q("ftInteger") : q("Intero"));
        list->setGeometry(10, 100, 200, 60);
        auto* table = new QTableWidget(1, 1, &window);
        table->setHorizontalHeaderLabels(
            { faulty ? q("Intestazione di colonna molto lunga") : q("Tipo") });
        table->horizontalHeader()->setStretchLastSection(false);
        table->setColumnWidth(0, 60);
        table->setGeometry(10, 170, 200, 100);
        Walker walker;
        walker.check(window, q("Prova"));
        const QString found = walker.faults.join(u'\n');
        if (faulty) {
            EXPECT_EQ(walker.faults.size(), 5) << found.toStdString();
            for (const char* what : { "label", "button", "combo item", "item", "header" })
                EXPECT_TRUE(found.contains(q(what))) << what << "\n" << found.toStdString();
        } else {
            EXPECT_TRUE(walker.faults.isEmpty()) << found.toStdString();
        }
    }
}

// The walk in a language sees an object name shown as a caption and an Italian default left
// where the language's table has its own text; the language's own texts, a product name and
// the same window in Italian are not reported.
TEST(ScreenTextsWalk, SeesAnIdentifierAndAnItalianTextLeftInAnotherLanguage)
{
    Words german;
    german.language = q("de");
    german.identifiers = { q("IDS_IM7") };
    german.italian = { q("Conferma"), q("Annulla"), q("Nome") };
    german.own = { q("Abbrechen"), q("Nome") }; // "Nome" stands in the German table too
    for (const char* language : { "de", "it" }) {
        Words words = german;
        words.language = q(language);
        QWidget window;
        window.resize(500, 200);
        auto* add = new QPushButton(q("AddWhile"), &window);
        add->setObjectName(q("AddWhile"));
        add->setGeometry(10, 10, 150, 30);
        auto* ok = new QPushButton(q("Conferma"), &window);
        ok->setGeometry(170, 10, 150, 30);
        auto* cancel = new QPushButton(q("Abbrechen"), &window);
        cancel->setGeometry(330, 10, 150, 30);
        auto* name = new QLabel(q("Nome"), &window);
        name->setGeometry(10, 50, 100, 20);
        auto* product = new QLabel(q("PostgreSQL"), &window);
        product->setObjectName(q("PostgreSQL"));
        product->setGeometry(10, 80, 150, 20);
        Walker walker;
        walker.words = &words;
        walker.check(window, q("Prova"));
        const QString found = walker.faults.join(u'\n');
        EXPECT_TRUE(found.contains(q("AddWhile")) && found.contains(q("identifier")))
            << language << "\n"
            << found.toStdString();
        EXPECT_EQ(found.contains(q("Conferma")), words.language == q("de")) << language << "\n"
                                                                            << found.toStdString();
        EXPECT_EQ(walker.faults.size(), words.language == q("de") ? 2 : 1) << language << "\n"
                                                                           << found.toStdString();
    }
}

} // namespace screentextstest
