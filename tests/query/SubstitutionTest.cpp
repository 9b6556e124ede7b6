// Mass substitution without its window: the shipped keyword table, the rows and placeholder
// values proposed for a diagram's tables, the aliases past the letters, and the rows applied
// to a text on whole names only.

#include "query/core/TSostituzioniDLGCore.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace substitutiontest {

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

QStringList rowsText(const TSostituzioniDLGCore& c)
{
    QStringList out;
    for (const SubstitutionRow& r : c.Rows)
        out << r.Search + q(" -> ") + r.Replace;
    return out;
}

} // namespace

TEST(Substitution, TheShippedKeywordTableIsReadInOrder)
{
    const QString file = TSostituzioniDLGCore::DefaultTemplateFile();
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    const QList<SubstitutionTemplate> t = TSostituzioniDLGCore::LoadTemplates(file);
    EXPECT_GE(t.size(), 60);
    QStringList keywords;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const SubstitutionTemplate& r = t[i];
        keywords << r.Keyword;
        // Each template is a placeholder, the keyword and maybe a trailing placeholder; the
        // keywords with a trailing one take the year, the others the company.
        if (r.Template.endsWith(q(">")) && r.Template.count(u'<') == 2)
            EXPECT_EQ(r.Template, q("<ANNO>") + r.Keyword + q("<NUMERO>"));
        else
            EXPECT_EQ(r.Template, q("<DITTA>") + r.Keyword);
        // A keyword holding an earlier one would never be chosen.
        for (qsizetype j = 0; j < i; ++j)
            EXPECT_FALSE(r.Keyword.contains(t[j].Keyword))
                << r.Keyword.toStdString() << " after " << t[j].Keyword.toStdString();
    }
    EXPECT_EQ(keywords.removeDuplicates(), 0);
    const TSostituzioniDLGCore c;
    EXPECT_EQ(c.SecondLeadingPlaceholder(), q("<ANNO>"));
    EXPECT_EQ(c.TrailingPlaceholder(), q("<NUMERO>"));
    // A missing file gives an empty table: names become their own upper-case form.
    EXPECT_TRUE(TSostituzioniDLGCore::LoadTemplates(q("/nonexistent/substitution.txt")).isEmpty());
    EXPECT_EQ(TSostituzioniDLGCore(QList<SubstitutionTemplate>()).TemplateOf(q("clienti.csv")),
        q("CLIENTI"));
}

TEST(Substitution, TemplatesOfNamesAsATable)
{
    const TSostituzioniDLGCore c;
    const struct {
        const char* name;
        const char* templ;
    } cases[] = {
        { "M2024_MOVIMENTI_01", "<ANNO>MOVIMENTI<NUMERO>" }, { "d001_clienti", "<DITTA>CLIENTI" },
        { "D001_PIANOCONTI", "<DITTA>PIANOCONTI" }, // not CONTI: the table's order decides
        { "FATTURE_VENDITA2024", "<ANNO>FATTURE_VENDITA<NUMERO>" },
        { "clienti.csv", "<DITTA>CLIENTI" }, // only the part before the full stop
        { "archivio.clienti", "ARCHIVIO" }, { "LOG_ERRORI", "LOG_ERRORI" }, // no keyword
    };
    for (const auto& k : cases)
        EXPECT_EQ(c.TemplateOf(q(k.name)), q(k.templ)) << k.name;
}

TEST(Substitution, RowsAndPlaceholderValuesOfADiagramAsATable)
{
    const struct {
        const char* what;
        QList<SubstitutionTable> tables;
        const char* text;
        QStringList rows;
        QStringList values;
    } cases[] = {
        { "a keyword with prefix and suffix",
            { { q("M2024_MOVIMENTI_01"), q("M2024_MOVIMENTI_01") } },
            "SELECT * FROM M2024_MOVIMENTI_01",
            { q("M2024_MOVIMENTI_01. -> A."), q("M2024_MOVIMENTI_01 -> <ANNO>MOVIMENTI<NUMERO> A"),
                q("M2024_MOVIMENTI_01 A -> <ANNO>MOVIMENTI<NUMERO> A") },
            { q("<ANNO>=M2024_"), q("<NUMERO>=_01") } },
        // The keyword is searched in the name as written: no values for a lower-case name.
        { "lower case", { { q("d001_clienti"), q("d001_clienti") } }, "SELECT * FROM d001_clienti",
            { q("d001_clienti. -> A."), q("d001_clienti -> <DITTA>CLIENTI A"),
                q("d001_clienti A -> <DITTA>CLIENTI A") },
            {} },
        // A name the text quotes is searched quoted and its template stays quoted.
        { "a quoted name", { { q("D001 CLIENTI"), q("D001 CLIENTI") } },
            "SELECT 'D001 CLIENTI'.NOME FROM 'D001 CLIENTI'",
            { q("'D001 CLIENTI'. -> A."), q("'D001 CLIENTI' -> '<DITTA>CLIENTI' A"),
                q("'D001 CLIENTI' A -> '<DITTA>CLIENTI' A") },
            { q("<DITTA>=D001 ") } },
        // The last window first; the requested name gives the template.
        { "two tables",
            { { q("D001_CLIENTI"), q("D001_CLIENTI") }, { q("ordini"), q("X2024ORDINI.csv") } },
            "SELECT * FROM D001_CLIENTI, ordini",
            { q("ordini. -> A."), q("ordini -> <ANNO>ORDINI<NUMERO> A"),
                q("ordini A -> <ANNO>ORDINI<NUMERO> A"), q("D001_CLIENTI. -> B."),
                q("D001_CLIENTI -> <DITTA>CLIENTI B"), q("D001_CLIENTI B -> <DITTA>CLIENTI B") },
            { q("<DITTA>=D001_") } },
        { "no table windows", {}, "SELECT 1", {}, {} },
    };
    for (const auto& k : cases) {
        TSostituzioniDLGCore c;
        c.AliasCount = 5;
        c.ProposeForTables(k.tables, q(k.text));
        EXPECT_EQ(rowsText(c), k.rows) << k.what;
        EXPECT_EQ(c.Values, k.values) << k.what;
        EXPECT_EQ(c.AliasCount, k.tables.size()) << k.what;
    }
}

TEST(Substitution, PastTheLettersAliasesGoOnAsLetterAndNumber)
{
    EXPECT_EQ(TSostituzioniDLGCore::AliasOf(0), q("A"));
    EXPECT_EQ(TSostituzioniDLGCore::AliasOf(22), q("J"));
    EXPECT_EQ(TSostituzioniDLGCore::AliasOf(23), q("J0"));
    EXPECT_EQ(TSostituzioniDLGCore::AliasOf(24), q("J1"));

    QList<SubstitutionTable> tables;
    QString text = q("SELECT *");
    for (int i = 1; i <= 24; ++i) {
        const QString name = q("T%1").arg(i, 2, 10, QLatin1Char('0'));
        tables << SubstitutionTable { name, name };
        text += (i == 1 ? q(" FROM ") : q(", ")) + name;
    }
    TSostituzioniDLGCore c;
    c.ProposeForTables(tables, text);
    ASSERT_EQ(c.Rows.size(), 72);
    QStringList aliases;
    for (int i = 0; i < 24; ++i)
        aliases << c.Rows[3 * i].Replace.chopped(1);
    EXPECT_EQ(aliases.join(u' '), q("A B C D E F G H I L M N O P Q R S T Z W X K J J0"));
    EXPECT_EQ(c.Rows[69].Search, q("T01.")); // the first window gets the last alias
    EXPECT_EQ(aliases.removeDuplicates(), 0);
    // Every table gets its own alias in the text.
    QString expected = q("SELECT *");
    for (int i = 1; i <= 24; ++i)
        expected += (i == 1 ? q(" FROM ") : q(", ")) + tables[i - 1].TableName + u' '
            + TSostituzioniDLGCore::AliasOf(24 - i);
    EXPECT_EQ(TSostituzioniDLGCore::Apply(text, c.Rows), expected);
    EXPECT_TRUE(expected.contains(q("FROM T01 J0, T02 J, T03 K,"))) << expected.toStdString();
}

TEST(Substitution, RowsAppliedOnWholeNamesAsATable)
{
    const QList<SubstitutionTable> d001 { { q("D001_CLIENTI"), q("D001_CLIENTI") } };
    const QList<SubstitutionTable> bare { { q("CLIENTI"), q("CLIENTI") } };
    const struct {
        const char* what;
        const QList<SubstitutionTable>* tables;
        const char* text;
        int deleteRow; // -1: keep the proposed rows
        const char* result;
    } cases[] = {
        // A table name inside a column's name, a column named as the table and a literal
        // stay; the table's own references take the alias.
        { "whole names", &d001,
            "SELECT D001_CLIENTI.NOME, D001_CLIENTI.D001_CLIENTI_ID, "
            "X.D001_CLIENTI FROM D001_CLIENTI JOIN X ON X.ID = D001_CLIENTI.ID",
            -1,
            "SELECT A.NOME, A.D001_CLIENTI_ID, X.D001_CLIENTI FROM <DITTA>CLIENTI A "
            "JOIN X ON X.ID = A.ID" },
        // The placeholder is written once where the name is its keyword.
        { "the keyword itself", &bare, "SELECT CLIENTI.NOME FROM CLIENTI", -1,
            "SELECT A.NOME FROM <DITTA>CLIENTI A" },
        // Without the second row only the name followed by a blank and the letter changes;
        // "AS" is not the letter.
        { "second row deleted", &d001,
            "SELECT D001_CLIENTI.ID FROM D001_CLIENTI A, D001_CLIENTI B, D001_CLIENTI AS C", 1,
            "SELECT A.ID FROM <DITTA>CLIENTI A, D001_CLIENTI B, D001_CLIENTI AS C" },
        // Case counts.
        { "case", &d001, "SELECT * FROM d001_clienti", -1, "SELECT * FROM d001_clienti" },
    };
    for (const auto& k : cases) {
        TSostituzioniDLGCore c;
        c.ProposeForTables(*k.tables, q(k.text));
        c.DeleteRow(k.deleteRow);
        EXPECT_EQ(TSostituzioniDLGCore::Apply(q(k.text), c.Rows), q(k.result)) << k.what;
    }
}

TEST(Substitution, PlusAddsATableWhoseRepeatedKeyTakesTheFirstValue)
{
    TSostituzioniDLGCore c;
    c.ProposeForTables({ { q("D001_CLIENTI"), q("D001_CLIENTI") } }, q("SELECT 1"));
    c.ProposeForTable(q("ORDINI"));
    c.ProposeForTable(QString()); // an empty combo box adds nothing
    EXPECT_EQ(rowsText(c).mid(3),
        (QStringList {
            q("ORDINI. -> B."), q("ORDINI -> ORDINI B"), q("ORDINI -> <ANNO>ORDINI<NUMERO>") }));
    EXPECT_EQ(c.AliasCount, 2);
    EXPECT_EQ(c.Values, QStringList { q("<DITTA>=D001_") }); // "+" adds no values
    // Both rows of ORDINI use the first one's value, once.
    EXPECT_EQ(TSostituzioniDLGCore::Apply(q("SELECT ORDINI.N FROM ORDINI"), c.Rows),
        q("SELECT B.N FROM ORDINI B"));
}

} // namespace substitutiontest
