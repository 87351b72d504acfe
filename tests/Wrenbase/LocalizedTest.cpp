/*
 * Checks that text without a translation comes back as it is, and how placeholders take their
 * arguments.
 */
#include "Wrenbase/Localized.h"

#include <gtest/gtest.h>

using namespace Wrenbase;

TEST(Localized, EnglishTextWithoutCatalogue) {
    EXPECT_EQ(localized("Apps", "Disk usage category"), "Apps");
}

TEST(FormatText, FillsPlaceholders) {
    struct Case {
        const char* pattern;
        std::initializer_list<TextArgument> args;
        const char* expected;
    };
    // A number in the placeholder picks the argument by position. A placeholder without an
    // argument, an unsupported one such as `%d` and a lone `%` stay as written, while `%%` gives
    // one percent sign.
    const Case cases[] = {
        {"%@ KB", {std::string("12")}, "12 KB"},
        {"Removed %lld items (%@)", {std::int64_t{3}, std::string("4 MB")}, "Removed 3 items (4 MB)"},
        {"%2$@ before %1$@", {std::string("a"), std::string("b")}, "b before a"},
        {"100%% sure", {}, "100% sure"},
        {"missing %@", {}, "missing %@"},
        {"%d stays", {std::int64_t{1}}, "%d stays"},
        {"trailing %", {}, "trailing %"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatText(c.pattern, c.args), c.expected) << c.pattern;
    }
}
