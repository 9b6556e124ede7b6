// The sentence of the rule dialogs: placeholders filled from the field lists and the
// dialog's texts, each at its first occurrence.
#include "rules/core/LabelImportText.h"

#include <gtest/gtest.h>

using labelimport::ListState;

namespace labelimporttest {

namespace {

QString t(const char* s)
{
    return QString::fromUtf8(s);
}

// Items A, B and C of table T. The flags in selected run parallel to the items, and current is the
// row that counts when no flags are given.
ListState origin(std::vector<bool> selected, int current, bool project = true)
{
    ListState s;
    s.items = QStringList { t("A"), t("B"), t("C") };
    s.selected = std::move(selected);
    s.current = current;
    s.hasProject = project;
    s.table = t("T");
    return s;
}

ListState destination(int current)
{
    ListState s;
    s.items = QStringList { t("ID"), t("NOME") };
    s.current = current;
    s.hasProject = true;
    s.table = t("CLIENTI");
    return s;
}

// Fills the first of the four texts and leaves the others empty, so "#L1# #L# #L2#" becomes " 10
// ": the empty texts vanish and their spaces stay.
const labelimport::ItemTexts ten = [](QString& a, QString&, QString&, QString&) { a = t("10"); };

} // namespace

TEST(LabelImport, PlaceholdersAreFilledOnceFromTheListsAndTheTexts)
{
    const ListState d = destination(1);
    // A and C are selected while the current row is A; the caption lists both, so the selection
    // decides and not the current row.
    const ListState o = origin({ true, false, true }, 0);
    struct Row {
        const char* pattern;
        const ListState* org;
        const ListState* dest;
        bool hide;
        bool texts;
        const char* expected;
    };
    // Nothing selected and no current row: both placeholders stay in the text as they are.
    const ListState none = origin({ false, false, false }, -1);
    // No flags and current row 1 give B; without a project the table prefix is left out too.
    const ListState noProject = origin({}, 1, false);
    const Row rows[] = {
        { "Imposta #D# al valore fisso #L#", nullptr, &d, false, true,
            "Imposta [DEST:CLIENTI].NOME al valore fisso 10" },
        { "Imposta #D# al valore fisso #L#", nullptr, &d, true, true,
            "Imposta NOME al valore fisso 10" },
        { "Accetta il record se #O#", &o, nullptr, false, false,
            "Accetta il record se [ORG:.T].A, C" },
        { "#O# e #O#", &o, nullptr, false, false, "[ORG:.T].A, C e #O#" },
        { "#O# #D#", &none, nullptr, false, false, "#O# #D#" },
        { "#O#", &noProject, nullptr, false, false, "B" },
        { "senza testi #L#", nullptr, nullptr, false, false, "senza testi #L#" },
        { "#L1# #L# #L2#", nullptr, nullptr, false, true, " 10 " },
    };
    for (const Row& r : rows)
        EXPECT_EQ(labelimport::caption(
                      t(r.pattern), r.org, r.dest, r.hide, r.texts ? ten : labelimport::ItemTexts())
                      .toStdString(),
            r.expected)
            << r.pattern;
    // A pattern without "#L" does not ask for the texts.
    bool asked = false;
    // The callback would be the only writer of asked, so a false value afterwards proves it was
    // not called.
    labelimport::caption(t("#D#"), nullptr, &d, false,
        [&](QString&, QString&, QString&, QString&) { asked = true; });
    EXPECT_FALSE(asked);
}

} // namespace labelimporttest
