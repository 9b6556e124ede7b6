// The column filter's operator lists in Italian and in English, for each class of field: the
// texts the lists show, index by index, as the filter builder reads them by position.

#include "common/ShippedLanguage.h"
#include "grid/core/TFiltroGridCore.h"

#include <gtest/gtest.h>

namespace filteroperatorslanguagetest {

namespace {

// Runs one parameterised test per table row: the row's language is set up first, then the captions
// built for its field class are compared with the expected list.
struct OperatorCase {
    const char* name;
    int fieldClass;
    const char* language;
    QStringList captions;
};

QStringList list(std::initializer_list<const char*> items)
{
    // The blank entry at index 0 stands for no operator, so a caption's index equals its operator
    // code: "Equal to:" is 1, as in the filter conditions.
    QStringList out { QString() };
    for (const char* i : items)
        out << QString::fromUtf8(i);
    return out;
}

// Order matters within each class: "Different from:" is 2 for text but 6 for numbers.
const OperatorCase kCases[] = {
    { "TextItalian", 0, "it",
        list({ "Uguale a:", "Diverso da:", "Inizia con:", "Termina con:", "Contiene:",
            "Non contiene:", "Vuoto:", "Non vuoto:" }) },
    { "TextEnglish", 0, "en",
        list({ "Equal to:", "Different from:", "Begins with:", "End with:", "It Contains:",
            "It does not contain:", "Empty:", "Not empty:" }) },
    { "NumberEnglish", 1, "en",
        list({ "Equal to:", "Greater than:", "Greater than or equal to:", "Less than:",
            "Less than or equal to:", "Different from:", "Empty:", "Not empty:" }) },
    { "BooleanEnglish", 3, "en",
        list({ "Same as True:", "Equal to False:", "Unassigned (empty):",
            "Assigned (not empty):" }) },
};

class FilterOperatorsLanguage : public ::testing::TestWithParam<OperatorCase> { };

TEST_P(FilterOperatorsLanguage, EachClassListsItsOperatorsInTheLanguage)
{
    const OperatorCase& c = GetParam();
    // Must precede the caption call and stay in scope through the comparison.
    const testsupport::ShippedLanguage language(c.language);
    EXPECT_EQ(TFiltroGridCore::OperatorCaptions(c.fieldClass), c.captions);
}

// These names become test name suffixes, so they must be unique, using only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Classes, FilterOperatorsLanguage, ::testing::ValuesIn(kCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace filteroperatorslanguagetest
