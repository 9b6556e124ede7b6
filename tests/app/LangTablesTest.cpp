// The shipped tables of the languages after English (data/lang/<code>.lang) against the English
// one: a table that ships has every English identifier and no other, each text keeps the
// English text's placeholders, line breaks, tabs, accelerators and leading or trailing spaces
// (the code joins and formats them), no text is left as its English or its Italian default
// unless it is on the reviewed list below, and the texts are written in the language's script.
// A language whose table has not shipped yet is reported and skipped; one that ships passes
// whole.
//
// The texts other programs read (a settings key, a file's header, generated SQL) are the same
// in every table: those identifiers must keep the English text exactly.

#include "common/ItalianDefaults.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace langtablestest {

namespace {

using testsupport::q;

QString sourceRoot()
{
    return QDir::cleanPath(testsupport::fixturePath(q("app"), q("x")) + q("/../../../.."));
}

// Identifier → raw text (escapes kept as written), read as the program reads the file: the
// identifier runs to the first '=', the text starts after the spaces that follow it, comments
// and lines without an identifier are skipped, a later line wins.
struct Table {
    QMap<QString, QString> texts;
    QStringList duplicates;
};

Table readTable(const QString& path)
{
    Table t;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return t;
    QString all = QString::fromUtf8(f.readAll());
    if (all.startsWith(QChar(0xFEFF)))
        all.remove(0, 1);
    for (QString line : all.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || line.left(eq).trimmed().isEmpty())
            continue;
        const QString id = line.left(eq).trimmed();
        QString text = line.mid(eq + 1);
        qsizetype i = 0;
        while (i < text.size() && text.at(i) == u' ')
            ++i;
        if (t.texts.contains(id))
            t.duplicates << id;
        t.texts.insert(id, text.mid(i));
    }
    return t;
}

// The text as the program shows it (\n, \t, \s and \\ decoded), to compare with the Italian
// defaults of the code.
QString decodedTable(const QString& raw)
{
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == u'\\' && i + 1 < raw.size()) {
            const QChar n = raw.at(i + 1);
            if (n == u'n' || n == u't' || n == u's' || n == u'\\') {
                out += n == u'n' ? u'\n' : n == u't' ? u'\t' : n == u's' ? u' ' : u'\\';
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

using testsupport::italianDefaults;

// What a translation keeps of the English text: %1 … %9 and printf conversions, the rule
// texts' markers (#L#, #O#, #DEST#, …), the count of line breaks, tabs and ampersands
// (accelerators and "&&"), and a leading or trailing space.
QString shape(const QString& raw)
{
    static const QRegularExpression placeholder(q(R"re(%(\d+|[a-zA-Z])|#[A-Z]{1,4}\d?#)re"));
    QStringList holders;
    for (auto m = placeholder.globalMatch(raw); m.hasNext();)
        holders << m.next().captured(0);
    holders.sort();
    const QString shown = decodedTable(raw);
    return holders.join(u' ') + q(" | breaks ") + QString::number(raw.count(q("\\n"))) + q(" tabs ")
        + QString::number(raw.count(q("\\t"))) + q(" & ") + QString::number(raw.count(u'&'))
        + q(" lead ") + QString::number(shown.startsWith(u' ') || shown.startsWith(u'\n'))
        + q(" trail ") + QString::number(shown.endsWith(u' ') || shown.endsWith(u'\n'));
}

// Texts that other programs or files read: every table keeps the English text.
const char* const kForOtherPrograms[] = {
    "TEST_MULTILINE", // the reader's own check of escapes, not a text on screen
    // The sample of the connection parameters the driver reads: its keys are the driver's.
    "TSelectDB_DLG_Server127001Port5432",
    // The syntax of an Oracle connection address, as the client reads it.
    "TConfigDB_OraSrv1521OrclHOSTPORTASERVICENAME",
};

struct Language {
    const char* code;
    const char* name;
    // Entries reviewed as rightly equal to the English or the Italian text in this language:
    // SQL words, units, names of products and formats, codes.
    QSet<QString> reviewed;
    // The script every text with letters is written in; empty for the Latin ones.
    const char* script;
};

QSet<QString> ids(std::initializer_list<const char*> list)
{
    QSet<QString> out;
    for (const char* id : list)
        out.insert(q(id));
    return out;
}

// Shared by every language: product, format and SQL names the tools of every language keep.
QSet<QString> commonReviewed()
{
    return ids({
        "QtUi_Ok", "RST_OK", // "OK"
        "TAddWhileDLG_VarChar", "TCastFieldForm_VarChar", // the SQL type
        "TTableFieldsDlg_COUNTAVGandSUM1", // SQL functions
        "TDefForm_LURL", "TEditorPrg_LURL", // "URL"
        "FTY_GUID", // a code
        "TFirebaseP_Dlg_Firebase", "TInfoDLG_Calpurna", // names of products
        "TFirebaseP_Dlg_NameExampleCom", "TSelectDB_DLG_Http127001", // sample addresses
    });
}

const Language kLanguages[] = {
    { "de", "German",
        ids({
            // German words of the field spelled as in English (or as in Italian).
            "ARE_LFase", "CDE_Name", "TAddWhileDLG_CheckBox1", "MR_S73", "RA_01", "RR_Testo",
            "VF_Testo", "RR_Formato", "TCheckJSONDlg_Element", "TDisegnaDlg_Relational",
            "TTriggWizardDlg_Position", "FTY_VARIANT", "TInfoDLG", "TInfoDLG_Version",
            "TPanelUpdate_Version", "TInfoDLG_Video", "TInfoDLG_Blog", "FTY_BYTE",
            "TStoredProcDlg_SpeedButton2", // the SQL tutor's name
            "DiagramWindow_TabSheet1", "QE_PageSchema", "TDisegnaDlg_TabSchema",
            "TEditorPrg_LSchema", "TSelectDB_DLG_Schema", // "Schema"
            "TPrivateTutor_Cat2", "TUTOR_Cat2", "TREE_Trigger", // "Trigger"
            "IDS_SCHMON4", "IDS_SCHMON8", "IDS_SCHMON9", "IDS_SCHMON11", // months
            "L12", "TDrawRules_In", "TDrawRules_In2", "TDrawRules_In3", // "in"
            "TNewTable_dlg_ColNome", // "Name"
            "TParamRequest_ColVariable", // "Variable"
        }),
        "" },
    { "fr", "French",
        ids({
            "IDS_SCHMON11", // "Novembre", as in Italian
            "TNewTable_dlg_ColTipo", // "Type"
            "TParamRequest_ColVariable", // "Variable"
        }),
        "" },
    { "sp", "Spanish",
        ids({
            // Spanish words spelled as in Italian (or as in English).
            "ACR_B1", "RAV_CB2", "RAV_Falso", "TAddWhileDLG_Falso", // "Falso"
            "Accept_Contains", "B7", "FiltroGridDlg_F15", "R24", "RA_08", "RA_21",
            "TAddWhileDLG_IDF_3", // "contiene"
            "CNR_Field", "TCheckJSONDlg_Element", "TRulesQueryM_Event", "TSeq_dlg_LIncremento",
            "FTY_VARIANT", "TMappingsave_Value", "MR_RadioGroup1", "TDrawRules_Del",
            "TImportManager_StartPhase", "QtUi_No", "TImporter_E74Error", "TWebMemTable_Detail",
            "FTY_BYTE", "TStoredProcDlg_SpeedButton2", "COL_CREAM", "COL_FUCHSIA", "COL_GREEN",
            "COL_MONEY_GREEN", // colours
            "IDS_SCHMON3", "IDS_SCHMON8", // months
            "TNewTable_dlg_ColTipo", // "Tipo"
            "TParamRequest_ColVariable", // "Variable"
        }),
        "" },
    { "ru", "Chinese", {}, "Han" },
    { "ci", "Russian", {}, "Cyrillic" },
};

std::string out(const QStringList& list, QChar sep = u'\n')
{
    return list.join(sep).toStdString();
}

void PrintTo(const Language& lang, std::ostream* os)
{
    *os << lang.code;
}

class LangTables : public ::testing::TestWithParam<Language> { };

} // namespace

TEST_P(LangTables, EveryEnglishEntryIsTranslatedWithItsShapeKept)
{
    const Language& lang = GetParam();
    const QString dir = sourceRoot() + q("/data/lang/");
    const QString path = dir + q(lang.code) + q(".lang");
    if (!QFile::exists(path))
        GTEST_SKIP() << lang.name << " (" << lang.code << ".lang): table not yet present";

    const Table english = readTable(dir + q("en.lang"));
    ASSERT_GT(english.texts.size(), 1000);
    const Table table = readTable(path);
    EXPECT_TRUE(table.duplicates.isEmpty()) << "written twice: " << out(table.duplicates, u',');

    const QHash<QString, QSet<QString>> italian = italianDefaults();
    QSet<QString> reviewed = commonReviewed() + lang.reviewed;
    QSet<QString> forOthers;
    for (const char* id : kForOtherPrograms)
        forOthers.insert(q(id));

    const QRegularExpression letter(q(R"re(\p{L})re"));
    const QRegularExpression script(*lang.script ? q(R"re(\p{%1})re").arg(q(lang.script)) : q("."));

    QStringList missing, extra, shapes, copies, scripts, changedForOthers, staleReviewed;
    for (auto it = english.texts.cbegin(); it != english.texts.cend(); ++it) {
        const QString& id = it.key();
        const QString& en = it.value();
        if (!table.texts.contains(id)) {
            missing << id;
            continue;
        }
        const QString text = table.texts.value(id);
        if (forOthers.contains(id)) {
            if (text != en)
                changedForOthers << id;
            continue;
        }
        if (shape(text) != shape(en))
            shapes << id + q(": ") + shape(en) + q(" -> ") + shape(text);
        const QString shown = decodedTable(text);
        // A text without letters ("+", "/*-+", "?") reads the same in every language.
        const bool same
            = shown.contains(letter) && (text == en || italian.value(id).contains(shown));
        if (same && !reviewed.contains(id))
            copies << id + u'=' + text;
        if (!same && lang.reviewed.contains(id))
            staleReviewed << id;
        if (*lang.script && !reviewed.contains(id) && shown.contains(letter)
            && !shown.contains(script))
            scripts << id + u'=' + text;
    }
    for (auto it = table.texts.cbegin(); it != table.texts.cend(); ++it)
        if (!english.texts.contains(it.key()))
            extra << it.key();

    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " missing: " << out(missing, u',');
    EXPECT_TRUE(extra.isEmpty()) << "not in en.lang: " << out(extra, u',');
    EXPECT_TRUE(shapes.isEmpty()) << "placeholders, breaks or spaces differ:\n" << out(shapes);
    EXPECT_TRUE(copies.isEmpty()) << copies.size() << " left as the English or Italian text:\n"
                                  << out(copies);
    EXPECT_TRUE(scripts.isEmpty()) << "not in the " << lang.script << " script:\n" << out(scripts);
    EXPECT_TRUE(changedForOthers.isEmpty())
        << "texts other programs read must stay as in English: " << out(changedForOthers, u',');
    EXPECT_TRUE(staleReviewed.isEmpty())
        << "reviewed as equal but translated (take them off the list): "
        << out(staleReviewed, u',');
}

// A message that sends the user to a command names it as that table's own menus show it: a
// user reading one language finds no caption of another.
TEST(LangTablesCaptions, TheNoTablesMessageNamesTheCommandsAsEachTableCaptionsThem)
{
    const QString dir = sourceRoot() + q("/data/lang/");
    const char* const captions[] = { "IDS_TW13", "TTreeViewImp_CreaSQLTableConStrutturaTabella",
        "MNU_Destinazione1", "MNU_Modificanometabledest1" };
    for (const char* code : { "en", "de", "fr", "sp", "ru", "ci" }) {
        const QString path = dir + q(code) + q(".lang");
        if (!QFile::exists(path))
            continue;
        const Table table = readTable(path);
        const QString message = decodedTable(table.texts.value(q("DEST_NOTABLES")));
        ASSERT_FALSE(message.isEmpty()) << code;
        for (const char* id : captions) {
            QString caption = decodedTable(table.texts.value(q(id)));
            ASSERT_FALSE(caption.isEmpty()) << code << ": " << id;
            EXPECT_TRUE(message.contains(caption, Qt::CaseInsensitive))
                << code << ": DEST_NOTABLES does not name " << id << " \"" << caption.toStdString()
                << "\": " << message.toStdString();
        }
    }
}

// The checks themselves on a small made-up pair of tables: what they must see.
TEST(LangTablesShape, SeesLostPlaceholdersBreaksAndSpaces)
{
    struct Case {
        const char* english;
        const char* other;
        bool same;
    };
    const Case cases[] = {
        { "Records: %1 of %2", "Datensätze: %2 von %1", true },
        { "Records: %1 of %2", "Datensätze: %1", false },
        { "First\\nSecond", "Erste Zeile Zweite", false },
        { "\\sof ", "\\svon ", true },
        { "\\sof ", "von", false },
        { "&Open", "Ö&ffnen", true },
        { "&Open", "Öffnen", false },
        { "Tab\\there", "Tab\\thier", true },
        { "Replace #O# #L#", "Ersetzen #O# #L#", true },
        { "Replace #O# #L#", "Ersetzen #L#", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(shape(q(c.english)) == shape(QString::fromUtf8(c.other)), c.same)
            << c.english << " / " << c.other;
    EXPECT_EQ(decodedTable(q("a\\sb\\\\n\\n")), q("a b\\n\n"));
}

TEST(LangTablesShape, ReadsTheItalianDefaultsBesideTheirIdentifiers)
{
    // The first entry of the English table, whose Italian default sits beside it in the code.
    EXPECT_TRUE(italianDefaults().value(q("IDS_FO4")).contains(q("Conferma")));
}

INSTANTIATE_TEST_SUITE_P(Shipped, LangTables, ::testing::ValuesIn(kLanguages),
    [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

} // namespace langtablestest
