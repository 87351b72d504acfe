/*
 * Checks how items are joined into one phrase, with the conjunction given by the caller and the
 * commas decided by the locale.
 */
#include "Platform/ListFormatter.h"

#include <gtest/gtest.h>

using Platform::ListFormatter;

TEST(ListFormatter, JoinsInTheLocalesManner) {
    struct Case {
        const char* locale;
        const char* conjunction;
        std::vector<std::string> items;
        const char* expected;
    };
    // From three items on, en and en_US put a comma before the conjunction; en_GB, de_DE and fr_FR
    // do not. An empty item keeps its place, hence the two spaces in "A,  et C".
    const Case cases[] = {
        {"en_US", "and", {}, ""},
        {"en_US", "and", {"Documents"}, "Documents"},
        {"en_US", "and", {"Documents", "Photos"}, "Documents and Photos"},
        {"en_US", "and", {"Documents", "Movies", "Photos"}, "Documents, Movies, and Photos"},
        {"en", "and", {"A", "B", "C"}, "A, B, and C"},
        {"en_GB", "and", {"A", "B", "C"}, "A, B and C"},
        {"en_GB", "and", {"A", "B", "C", "D"}, "A, B, C and D"},
        {"de_DE", "und", {"Dokumente", "Fotos"}, "Dokumente und Fotos"},
        {"de_DE", "und", {"A", "B", "C"}, "A, B und C"},
        {"fr_FR", "et", {"A", "", "C"}, "A,  et C"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ((ListFormatter{c.locale, c.conjunction}.string(c.items)), c.expected) << c.locale;
    }
}
